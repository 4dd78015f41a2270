#include "engine/crypto/PasswordCipher.h"

#include <algorithm>

#include "engine/crypto/Base64.h"
#include "engine/crypto/Pbkdf2.h"
#include "engine/crypto/Random.h"
#include "engine/crypto/Rijndael256.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;
using L = PasswordCipherLayout;

std::span<const uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

Result<Bytes> PasswordEncryptWith(std::string_view password, std::span<const uint8_t> salt,
                                  std::span<const uint8_t> iv, std::span<const uint8_t> plain) {
  if (salt.size() != L::kSaltSize) {
    return Result<Bytes>::Fail("salt must be 32 bytes, got " + std::to_string(salt.size()));
  }
  const Bytes key = Pbkdf2HmacSha1(password, salt, L::kIterations, L::kKeySize);
  auto cipherText = Rijndael256CbcEncrypt(key, iv, plain);
  if (!cipherText) return Result<Bytes>::FailFrom(cipherText);
  Bytes blob;
  blob.reserve(L::kHeaderSize + cipherText->size());
  blob.insert(blob.end(), salt.begin(), salt.end());
  blob.insert(blob.end(), iv.begin(), iv.end());
  blob.insert(blob.end(), cipherText->begin(), cipherText->end());
  return Result<Bytes>::Ok(std::move(blob));
}

Bytes PasswordEncrypt(std::string_view password, std::span<const uint8_t> plain) {
  const Bytes saltIv = RandomBytes(L::kHeaderSize);
  const std::span<const uint8_t> all(saltIv);
  // Cannot fail: the salt and IV have the right sizes and the derived key is 32 bytes.
  return std::move(PasswordEncryptWith(password, all.first(L::kSaltSize),
                                       all.subspan(L::kSaltSize), plain))
      .value();
}

Bytes PasswordEncrypt(std::string_view password, std::string_view plain) {
  return PasswordEncrypt(password, AsBytes(plain));
}

Result<Bytes> PasswordDecrypt(std::string_view password, std::span<const uint8_t> blob) {
  if (blob.size() < L::kHeaderSize + Rijndael256::kBlockSize) {
    return Result<Bytes>::Fail("encrypted data of " + std::to_string(blob.size()) +
                               " bytes is shorter than salt, IV and one block (96 bytes)");
  }
  const auto cipherText = blob.subspan(L::kHeaderSize);
  if (cipherText.size() % Rijndael256::kBlockSize != 0) {
    return Result<Bytes>::Fail("encrypted data: cipher text of " +
                               std::to_string(cipherText.size()) +
                               " bytes is not a whole number of 32-byte blocks");
  }
  const Bytes key = Pbkdf2HmacSha1(password, blob.first(L::kSaltSize), L::kIterations, L::kKeySize);
  return Rijndael256CbcDecrypt(key, blob.subspan(L::kSaltSize, L::kIvSize), cipherText);
}

std::string PasswordEncryptToBase64(std::string_view password, std::span<const uint8_t> plain) {
  return Base64Encode(PasswordEncrypt(password, plain));
}

std::string PasswordEncryptToBase64(std::string_view password, std::string_view plain) {
  return PasswordEncryptToBase64(password, AsBytes(plain));
}

Result<Bytes> PasswordDecryptFromBase64(std::string_view password, std::string_view text) {
  auto blob = Base64Decode(text);
  if (!blob) return Result<Bytes>::FailFrom(blob);
  return PasswordDecrypt(password, *blob);
}

}  // namespace engine
