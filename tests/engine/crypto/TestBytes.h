#pragma once
// Small helpers shared by the crypto tests.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/crypto/Hex.h"

namespace cryptotest {

inline std::vector<uint8_t> Hex(std::string_view text) {
  std::string clean;
  for (char c : text) {
    if (c != ' ' && c != '\n') clean += c;
  }
  return engine::HexDecode(clean).value();
}

inline std::string ToHex(const std::vector<uint8_t>& v) { return engine::HexEncode(v); }

inline std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Deterministic pseudo-random bytes so a failing case can be reproduced.
inline std::vector<uint8_t> Pseudo(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

}  // namespace cryptotest
