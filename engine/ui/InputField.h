#pragma once
// A one-line text entry. Pressing it focuses it; typed text (from the window's text input)
// goes in, filtered by content type and capped by characterLimit; Backspace deletes, Enter
// or pressing elsewhere ends the edit (onEndEdit), Escape restores the text it had.
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <string>

namespace engine {

enum class InputContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password };

class InputField : public Selectable, public IPointerClickHandler, public ISelectHandler, public IDeselectHandler {
 public:
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  int characterLimit = 0;  // characters, 0 = no limit
  InputContentType contentType = InputContentType::Standard;
  Signal<const std::string&> onValueChanged;
  Signal<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Filters and caps like typing does; notifies when it changes.
  void SetText(const std::string& t);
  void SetTextWithoutNotify(const std::string& t);
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& d) override;
  void OnSelect() override;
  void OnDeselect() override;
  void Update() override;
  void LateUpdate() override;

 private:
  bool Accept(const std::u32string& current, char32_t c) const;
  std::string Filter(const std::string& in) const;
  void Refresh();
  std::string text_;
  std::string original_;
  bool focused_ = false;
};

}  // namespace engine
