/*
 * Looks up and converts request fields and cleans text for the endpoint handlers. A handler asks
 * for a field by name: Int goes through Str and ParseInt32, and User adds a lookup in the users
 * table, so a bad field leaves the handler as an ApiError before it has a value to work with.
 * CleanText and BoardName both walk UTF-8 one character at a time, but the first quietly stops at
 * broken input while the second refuses it.
 */
#include <charconv>
#include <limits>

#include "server/kelvo-server/Api.h"

namespace kelvo::server {

const std::string& ApiRequest::Str(std::string_view key) const {
  for (const auto& f : fields_) {
    if (f.first == key) return f.second;
  }
  throw ApiError{kBadRequest, "missing field " + std::string(key)};
}

std::int32_t ApiRequest::Int(std::string_view key) const {
  std::int32_t v = 0;
  if (!ParseInt32(Str(key), &v)) throw ApiError{kBadRequest, "field " + std::string(key) + " is not an integer"};
  return v;
}

// Text that is no number counts as an unknown user here, not as a bad request; a missing field is
// still kBadRequest, from Str. The range test comes first, so the query runs for positive ids
// alone.
std::int64_t ApiRequest::User(ApiContext& ctx) const {
  const std::string& diu = Str("diu");
  std::int32_t uid = 0;
  if (!ParseInt32(diu, &uid) || uid <= 0 ||
      ctx.db.QueryInt("SELECT COUNT(*) FROM users WHERE uid = ?", {std::int64_t{uid}}) == 0) {
    throw ApiError{kUnknownUser, "unknown user"};
  }
  return uid;
}

json Ok() { return json{{"errcd", 0}}; }

bool ParseInt32(std::string_view text, std::int32_t* out) {
  // Eleven characters hold "-2147483648", the longest value in range, and keep the 64-bit parse
  // from overflowing.
  if (text.empty() || text.size() > 11) return false;
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // "12a" stops at the "a" and is refused; *out is written on success alone.
  if (ec != std::errc() || p != end) return false;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = text.find(sep, start);
    // Empty parts are kept: "1,,2" gives three parts, and an empty text gives one empty part.
    out.emplace_back(text.substr(start, pos == std::string_view::npos ? text.npos : pos - start));
    if (pos == std::string_view::npos) break;
    start = pos + 1;
  }
  return out;
}

std::string CleanText(std::string_view text, std::size_t maxChars) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size() && chars < maxChars;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) break;  // broken UTF-8 ends the text
    bool valid = true;
    for (std::size_t k = 1; k < len; ++k) valid = valid && (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
    if (!valid) break;
    // Dropped control characters do not count towards maxChars.
    if (!(len == 1 && (c < 0x20 || c == 0x7f))) {
      out.append(text.substr(i, len));
      ++chars;
    }
    i += len;
  }
  return out;
}

std::string BoardName(std::string_view text, std::size_t maxUnits) {
  std::string out;
  std::size_t units = 0;
  bool cut = false;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) throw ApiError{kBadRequest, "the name is not valid UTF-8"};
    std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
    for (std::size_t k = 1; k < len; ++k) {
      const unsigned char b = static_cast<unsigned char>(text[i + k]);
      if ((b >> 6) != 2) throw ApiError{kBadRequest, "the name is not valid UTF-8"};
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // Indexed by sequence length: C0 80 decodes to 0, below the 0x80 a two-byte form must reach,
    // so it is refused as overlong.
    static constexpr std::uint32_t kMinOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinOfLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      throw ApiError{kBadRequest, "the name is not valid UTF-8"};
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
      i += len;  // control characters are dropped
      continue;
    }
    // A character from 0x10000 up is a surrogate pair in UTF-16. With 15 of 16 units used it no
    // longer fits, and after that cut a later one-unit character is not taken either, so the
    // result has no gaps.
    const std::size_t need = cp >= 0x10000 ? 2 : 1;
    if (!cut && units + need <= maxUnits) {
      out.append(text.substr(i, len));
      units += need;
    } else {
      cut = true;  // the rest is still checked, so a broken tail is refused too
    }
    i += len;
  }
  return out;
}

}  // namespace kelvo::server
