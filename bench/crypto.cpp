// Throughput of the course-data and record cipher and its parts.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>

#include "engine/crypto/Base64.h"
#include "engine/crypto/PasswordCipher.h"
#include "engine/crypto/Pbkdf2.h"
#include "engine/crypto/Random.h"
#include "engine/crypto/Rijndael256.h"

namespace {

// Times bulk CBC encryption and decryption, the key schedule alone, key derivation, and whole
// password decryption from raw bytes and from Base64 text. Random keys, salts and messages are
// made before each timed loop, so their cost is not counted. The CBC loops reuse one prepared
// cipher, which leaves the key schedule to its own benchmark.
void BM_Rijndael256CbcEncrypt(benchmark::State& state) {
  const auto key = engine::RandomBytes(32), iv = engine::RandomBytes(32);
  const auto plain = engine::RandomBytes(static_cast<size_t>(state.range(0)));
  auto cipher = engine::Rijndael256::Create(key).value();
  std::array<uint8_t, 32> ivBlock;
  std::copy(iv.begin(), iv.end(), ivBlock.begin());
  for (auto _ : state) {
    auto ct = engine::Rijndael256CbcEncrypt(cipher, ivBlock, plain);
    benchmark::DoNotOptimize(ct.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// 64 KiB is 2048 blocks of 32 bytes, so per-call overhead hardly shows in the bytes per second.
BENCHMARK(BM_Rijndael256CbcEncrypt)->Arg(64 * 1024);

void BM_Rijndael256CbcDecrypt(benchmark::State& state) {
  const auto key = engine::RandomBytes(32), iv = engine::RandomBytes(32);
  // The message is encrypted under the same key and IV that the loop decrypts with, so every pass
  // works on real ciphertext, not random bytes.
  const auto ct = engine::Rijndael256CbcEncrypt(key, iv, engine::RandomBytes(static_cast<size_t>(state.range(0))))
                      .value();
  auto cipher = engine::Rijndael256::Create(key).value();
  std::array<uint8_t, 32> ivBlock;
  std::copy(iv.begin(), iv.end(), ivBlock.begin());
  for (auto _ : state) {
    auto plain = engine::Rijndael256CbcDecrypt(cipher, ivBlock, ct);
    benchmark::DoNotOptimize(plain->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Rijndael256CbcDecrypt)->Arg(64 * 1024);

void BM_Rijndael256KeySchedule(benchmark::State& state) {
  const auto key = engine::RandomBytes(32);
  for (auto _ : state) {
    auto cipher = engine::Rijndael256::Create(key);
    // Passing the address makes the cipher object count as used, so the compiler cannot drop its
    // construction.
    benchmark::DoNotOptimize(&cipher);
  }
}
BENCHMARK(BM_Rijndael256KeySchedule);

void BM_Pbkdf2HmacSha1_1000(benchmark::State& state) {
  const auto salt = engine::RandomBytes(32);
  for (auto _ : state) {
    // HMAC-SHA1 yields 20 bytes a block, so a 32-byte key needs two blocks of 1000 iterations
    // each, 2000 in all.
    auto key = engine::Pbkdf2HmacSha1("Kx7-course-pass-18", salt, 1000, 32);
    benchmark::DoNotOptimize(key.data());
  }
}
BENCHMARK(BM_Pbkdf2HmacSha1_1000)->Unit(benchmark::kMicrosecond);

// OpenSSL's own PBKDF2, for comparison with ours above.
void BM_OpenSslPkcs5Pbkdf2HmacSha1_1000(benchmark::State& state) {
  const auto salt = engine::RandomBytes(32);
  const std::string password = "Kx7-course-pass-18";
  unsigned char key[32];
  for (auto _ : state) {
    // Salt length, iteration count and key size (sizeof key is 32) must match the benchmark above,
    // or the two times cannot be compared.
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                      1000, EVP_sha1(), sizeof key, key);
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(BM_OpenSslPkcs5Pbkdf2HmacSha1_1000)->Unit(benchmark::kMicrosecond);

void BM_PasswordDecrypt2KiB(benchmark::State& state) {
  const auto blob = engine::PasswordEncrypt("Kx7-course-pass-18", engine::RandomBytes(2048));
  for (auto _ : state) {
    auto plain = engine::PasswordDecrypt("Kx7-course-pass-18", blob);
    benchmark::DoNotOptimize(plain->data());
  }
}
BENCHMARK(BM_PasswordDecrypt2KiB)->Unit(benchmark::kMicrosecond);

void BM_PasswordDecryptFromBase64_2KiB(benchmark::State& state) {
  // The message is 2048 bytes, as in the raw benchmark before it, so the gap between the two times
  // is roughly the Base64 decoding.
  const auto line = engine::PasswordEncryptToBase64("Kx7-course-pass-18", engine::RandomBytes(2048));
  for (auto _ : state) {
    auto plain = engine::PasswordDecryptFromBase64("Kx7-course-pass-18", line);
    benchmark::DoNotOptimize(plain->data());
  }
}
BENCHMARK(BM_PasswordDecryptFromBase64_2KiB)->Unit(benchmark::kMicrosecond);

}  // namespace
