/*
 * Holds the edited text and mirrors it into a Text component with a mask, caret and placeholder.
 * Typed characters and text set from code pass the same Accept test, which judges each character
 * against what was accepted before it. Update applies keys only while the field is focused.
 */
#include "engine/ui/InputField.h"

#include "engine/render/Input.h"
#include "engine/time/Time.h"

#include <cmath>

namespace engine {

bool InputField::Accept(const std::u32string& cur, char32_t c) const {
  if (c < 0x20 || c == 0x7f) return false;
  const bool digit = c >= U'0' && c <= U'9';
  const bool letter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
  switch (contentType) {
    case InputContentType::IntegerNumber: return digit || (c == U'-' && cur.empty());
    case InputContentType::DecimalNumber:
      // Since the test sees the text so far, "1.5.2" filters to "1.52": the second point is
      // dropped and the digit after it kept.
      return digit || (c == U'-' && cur.empty()) || (c == U'.' && cur.find(U'.') == std::u32string::npos);
    case InputContentType::Alphanumeric: return digit || letter;
    case InputContentType::EmailAddress: return c != U' ';
    default: return true;
  }
}

std::string InputField::Filter(const std::string& in) const {
  std::u32string out;
  for (char32_t c : DecodeUtf8(in)) {
    if (characterLimit > 0 && int(out.size()) >= characterLimit) break;
    if (Accept(out, c)) out.push_back(c);
  }
  return EncodeUtf8(out);
}

void InputField::SetText(const std::string& t) {
  const std::string f = Filter(t);
  // Compares after filtering, so input that filters down to the current text sends no signal.
  if (f == text_) return;
  text_ = f;
  Refresh();
  onValueChanged.Emit(text_);
}

void InputField::SetTextWithoutNotify(const std::string& t) {
  text_ = Filter(t);
  Refresh();
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  original_ = text_;
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the signal, so a handler that deactivates the field again returns early and
  // onEndEdit is not sent twice.
  focused_ = false;
  Refresh();
  onEndEdit.Emit(text_);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }
void InputField::OnSelect() { ActivateInputField(); }
void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::Update() {
  Selectable::Update();
  if (!focused_) return;
  if (Input::GetKeyDown(Key::Escape)) {
    // Restored before the edit ends, so onEndEdit carries the old text.
    SetText(original_);
    DeactivateInputField();
    return;
  }
  std::u32string cur = DecodeUtf8(text_);
  bool changed = false;
  if (Input::GetKeyDown(Key::Backspace) && !cur.empty()) cur.pop_back(), changed = true;
  for (char32_t c : DecodeUtf8(Input::inputString())) {
    if (characterLimit > 0 && int(cur.size()) >= characterLimit) break;
    if (Accept(cur, c)) cur.push_back(c), changed = true;
  }
  if (changed) SetText(EncodeUtf8(cur));
  if (Input::GetKeyDown(Key::Enter)) DeactivateInputField();
}

void InputField::LateUpdate() { Refresh(); }

void InputField::Refresh() {
  Text* t = textComponent.Get();
  if (!t) return;
  std::string shown = text_;
  if (contentType == InputContentType::Password) shown = std::string(DecodeUtf8(text_).size(), '*');
  // The caret shows for the first 0.55 of each second, on unscaled time.
  if (focused_ && std::fmod(Time::unscaledTime(), 1.0f) < 0.55f) shown += "|";
  t->text = shown;
  if (Graphic* p = placeholder.Get()) p->tint.a = text_.empty() && !focused_ ? 1.0f : 0.0f;
}

}  // namespace engine
