#include "engine/crypto/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/crypto/Hex.h"

namespace engine {

// The kernel's generator (getrandom, the source OpenSSL seeds its own from). Setting up
// OpenSSL's generator costs most of a millisecond at the first call of every process, more
// than a short tool run spends on everything else it draws.
void RandomFill(uint8_t* out, size_t n) {
  while (n > 0) {
    const ssize_t got = getrandom(out, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "engine::RandomBytes: the system random generator failed: %s\n", std::strerror(errno));
      std::abort();
    }
    out += got;
    n -= static_cast<size_t>(got);
  }
}

std::vector<uint8_t> RandomBytes(size_t n) {
  std::vector<uint8_t> out(n);
  if (n > 0) RandomFill(out.data(), n);
  return out;
}

std::string Guid::ToStringN() const { return HexEncode(bytes); }

std::string Guid::ToString() const {
  const std::string n = ToStringN();
  return n.substr(0, 8) + '-' + n.substr(8, 4) + '-' + n.substr(12, 4) + '-' + n.substr(16, 4) +
         '-' + n.substr(20, 12);
}

Guid Guid::New() {
  Guid g;
  RandomFill(g.bytes.data(), g.bytes.size());
  g.bytes[6] = static_cast<uint8_t>((g.bytes[6] & 0x0f) | 0x40);  // version 4
  g.bytes[8] = static_cast<uint8_t>((g.bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  return g;
}

Result<Guid> Guid::Parse(std::string_view text) {
  std::string digits;
  if (text.size() == 36) {
    for (size_t i = 0; i < text.size(); ++i) {
      const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
      if (hyphenPlace != (text[i] == '-')) {
        return Result<Guid>::Fail("GUID text has a misplaced hyphen");
      }
      if (!hyphenPlace) digits += text[i];
    }
  } else if (text.size() == 32) {
    digits = text;
  } else {
    return Result<Guid>::Fail("GUID text must have 32 digits or 36 characters, got " +
                              std::to_string(text.size()));
  }
  auto bytes = HexDecode(digits);
  if (!bytes) return Result<Guid>::FailFrom(bytes, "GUID text: ");
  Guid g;
  std::copy(bytes->begin(), bytes->end(), g.bytes.begin());
  return Result<Guid>::Ok(g);
}

}  // namespace engine
