#pragma once
// Cryptographically strong random bytes and random GUIDs (the kernel's generator).
// Game rules take their randomness from the engine's seeded random source instead; these
// are for salts, initialisation vectors, keys and identifiers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

// `n` random bytes. Aborts if the system cannot supply randomness: a salt or key that is not
// random would be worse than stopping.
std::vector<uint8_t> RandomBytes(size_t n);
void RandomFill(uint8_t* out, size_t n);

struct Guid {
  std::array<uint8_t, 16> bytes{};

  // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx": 36 characters, lowercase, the bytes in order.
  std::string ToString() const;
  // The same 32 lowercase hexadecimal digits without hyphens.
  std::string ToStringN() const;
  // A random (version 4, variant 1) GUID.
  static Guid New();
  // Reads either form above (upper- or lowercase digits).
  static Result<Guid> Parse(std::string_view text);

  bool operator==(const Guid&) const = default;
};

}  // namespace engine
