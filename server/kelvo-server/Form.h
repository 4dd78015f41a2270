#pragma once
// Ordered application/x-www-form-urlencoded bodies: the request signature covers the field
// values in the order they were sent, so the fields are kept as a list, not a map.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvo::server {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Decodes one component ('+' is a space, %XX a byte). Nothing on a broken escape.
std::optional<std::string> FormDecode(std::string_view text);
// Splits and decodes a body. Nothing when any component is malformed.
std::optional<FormFields> ParseForm(std::string_view body);
// Encodes fields the way the game's client does (for tests and tools).
std::string EncodeForm(const FormFields& fields);

}  // namespace kelvo::server
