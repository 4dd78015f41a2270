#include "engine/crypto/PasswordCipher.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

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

using Salt = std::array<uint8_t, L::kSaltSize>;

// Keys derived in this process, by password and salt. Deriving one costs 2000 HMAC-SHA1
// rounds (about half a millisecond), more than a hole's data saves otherwise cost, and the
// same pairs come back: the course line a replayed hole decodes again, the record written
// under the process's salt. A handful of entries covers them; the oldest goes first.
// The salts drawn once per password for PasswordEncryptProcessSalt live here too.
class KeyMemo {
 public:
  Bytes Key(std::string_view password, std::span<const uint8_t> salt) {
    {
      std::lock_guard lock(mutex_);
      for (const Entry& e : entries_)
        if (e.password == password && std::equal(salt.begin(), salt.end(), e.salt.begin(), e.salt.end()))
          return e.key;
    }
    Bytes key = Pbkdf2HmacSha1(password, salt, L::kIterations, L::kKeySize);
    std::lock_guard lock(mutex_);
    Entry e{std::string(password), {}, key};
    std::copy(salt.begin(), salt.end(), e.salt.begin());
    entries_.push_front(std::move(e));
    if (entries_.size() > kEntries) entries_.pop_back();
    return key;
  }

  Salt ProcessSalt(std::string_view password) {
    std::lock_guard lock(mutex_);
    for (const auto& [pw, salt] : salts_)
      if (pw == password) return salt;
    const Bytes drawn = RandomBytes(L::kSaltSize);
    Salt salt{};
    std::copy(drawn.begin(), drawn.end(), salt.begin());
    salts_.emplace_back(std::string(password), salt);
    if (salts_.size() > kEntries) salts_.pop_front();
    return salt;
  }

 private:
  static constexpr size_t kEntries = 16;
  struct Entry {
    std::string password;
    Salt salt;
    Bytes key;
  };
  std::mutex mutex_;
  std::deque<Entry> entries_;
  std::deque<std::pair<std::string, Salt>> salts_;
};

KeyMemo& Memo() {
  static KeyMemo memo;
  return memo;
}

Result<Bytes> EncryptUnderKey(const Bytes& key, std::span<const uint8_t> salt, std::span<const uint8_t> iv,
                              std::span<const uint8_t> plain) {
  auto cipherText = Rijndael256CbcEncrypt(key, iv, plain);
  if (!cipherText) return Result<Bytes>::FailFrom(cipherText);
  Bytes blob;
  blob.reserve(L::kHeaderSize + cipherText->size());
  blob.insert(blob.end(), salt.begin(), salt.end());
  blob.insert(blob.end(), iv.begin(), iv.end());
  blob.insert(blob.end(), cipherText->begin(), cipherText->end());
  return Result<Bytes>::Ok(std::move(blob));
}

}  // namespace

Result<Bytes> PasswordEncryptWith(std::string_view password, std::span<const uint8_t> salt,
                                  std::span<const uint8_t> iv, std::span<const uint8_t> plain) {
  if (salt.size() != L::kSaltSize) {
    return Result<Bytes>::Fail("salt must be 32 bytes, got " + std::to_string(salt.size()));
  }
  return EncryptUnderKey(Memo().Key(password, salt), salt, iv, plain);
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

Bytes PasswordEncryptProcessSalt(std::string_view password, std::span<const uint8_t> plain) {
  const Salt salt = Memo().ProcessSalt(password);
  const Bytes iv = RandomBytes(L::kIvSize);
  // Cannot fail: the salt and IV have the right sizes and the derived key is 32 bytes.
  return std::move(PasswordEncryptWith(password, salt, iv, plain)).value();
}

std::string PasswordEncryptProcessSaltToBase64(std::string_view password, std::span<const uint8_t> plain) {
  return Base64Encode(PasswordEncryptProcessSalt(password, plain));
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
  const Bytes key = Memo().Key(password, blob.first(L::kSaltSize));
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
