/*
 * Turns a form body into an ordered list of decoded fields and back. ParseForm cuts the raw text
 * at '&' and '=' first and decodes the parts afterwards, so an escaped %26 or %3D stays data. One
 * malformed part rejects the whole body.
 */
#include "server/kelvo-server/Form.h"

#include "engine/net/HttpClient.h"

namespace kelvo::server {

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<std::string> FormDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      // Both digits must be present: "%4" is refused, while "%41" gives 4 * 16 + 1 = 65, 'A'.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::optional<FormFields> ParseForm(std::string_view body) {
  FormFields fields;
  // An empty body is a form with no fields; the loop would refuse it for lacking '='.
  if (body.empty()) return fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t amp = body.find('&', start);
    const std::string_view part = body.substr(start, amp == std::string_view::npos ? body.npos : amp - start);
    const std::size_t eq = part.find('=');
    // A value may be empty but a key may not; "a=1&" fails on its empty last part.
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    auto key = FormDecode(part.substr(0, eq));
    auto value = FormDecode(part.substr(eq + 1));
    if (!key || !value) return std::nullopt;
    fields.emplace_back(std::move(*key), std::move(*value));
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return fields;
}

// The same encoding the game's HTTP client posts with, so the two can never drift apart.
std::string EncodeForm(const FormFields& fields) { return engine::HttpClient::EncodeForm(fields); }

}  // namespace kelvo::server
