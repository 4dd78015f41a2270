#pragma once
// The password-based cipher of course data lines and the player record.
//
//   blob = salt (32 random bytes) | iv (32 random bytes) | Rijndael-256-CBC-PKCS7(key, iv, plain)
//   key  = PBKDF2-HMAC-SHA1(password as UTF-8 bytes, salt, 1000 iterations, 32 bytes)
//
// Every encryption draws a fresh salt and IV, so the same plain text never gives the same blob.
// Keys are derived once per process for each password and salt (a small memo), so decrypting
// the same blob again, or a blob written under PasswordEncryptProcessSalt, skips PBKDF2.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Result.h"

namespace engine {

struct PasswordCipherLayout {
  static constexpr size_t kSaltSize = 32;
  static constexpr size_t kIvSize = 32;
  static constexpr size_t kHeaderSize = kSaltSize + kIvSize;  // cipher text starts here
  static constexpr int kIterations = 1000;
  static constexpr size_t kKeySize = 32;
};

std::vector<uint8_t> PasswordEncrypt(std::string_view password, std::span<const uint8_t> plain);
std::vector<uint8_t> PasswordEncrypt(std::string_view password, std::string_view plain);

// For data saved again and again under one password (the player record): the salt is drawn
// once per process and password, the IV afresh each time, so the key is derived once per
// process and two encryptions of the same text still differ. The blob has the same layout and
// decrypts with PasswordDecrypt.
std::vector<uint8_t> PasswordEncryptProcessSalt(std::string_view password, std::span<const uint8_t> plain);
std::string PasswordEncryptProcessSaltToBase64(std::string_view password, std::span<const uint8_t> plain);

// Fails on a blob shorter than the 64-byte header plus one block, a cipher text that is not
// whole blocks, or bad padding (wrong password or damaged data).
Result<std::vector<uint8_t>> PasswordDecrypt(std::string_view password,
                                             std::span<const uint8_t> blob);

// The blob as one line of standard padded Base64, and back.
std::string PasswordEncryptToBase64(std::string_view password, std::span<const uint8_t> plain);
std::string PasswordEncryptToBase64(std::string_view password, std::string_view plain);
Result<std::vector<uint8_t>> PasswordDecryptFromBase64(std::string_view password,
                                                       std::string_view text);

// Encryption with a given salt and IV, for known-answer tests and reproducible tools.
// Fails unless both are 32 bytes.
Result<std::vector<uint8_t>> PasswordEncryptWith(std::string_view password,
                                                 std::span<const uint8_t> salt,
                                                 std::span<const uint8_t> iv,
                                                 std::span<const uint8_t> plain);

}  // namespace engine
