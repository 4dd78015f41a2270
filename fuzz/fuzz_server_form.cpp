// Form bodies and the server's text cleaning: a parsed form re-encodes to the same fields, and
// a cleaned text is valid UTF-8 of at most the asked number of characters, without controls.
#include <cstdlib>
#include <string_view>

#include "server/kelvo-server/Api.h"
#include "server/kelvo-server/Form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto fields = kelvo::server::ParseForm(text)) {
    auto again = kelvo::server::ParseForm(kelvo::server::EncodeForm(*fields));
    if (!again || *again != *fields) std::abort();
  }
  const std::string clean = kelvo::server::CleanText(text, 16);
  std::size_t chars = 0;
  for (std::size_t i = 0; i < clean.size(); ++chars) {
    const unsigned char c = static_cast<unsigned char>(clean[i]);
    const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > clean.size() || (len == 1 && (c < 0x20 || c == 0x7f))) std::abort();
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(clean[i + k]) >> 6) != 2) std::abort();
    }
    i += len;
  }
  if (chars > 16) std::abort();
  return 0;
}
