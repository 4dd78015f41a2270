/*
 * Enciphers and deciphers 32-byte Rijndael blocks, and whole messages in CBC mode, with lookup
 * tables built at compile time. Create expands the key into both sets of round keys; the block
 * functions only read them, so one object can serve many messages. The CBC functions that take a
 * raw key and IV check their sizes, then pass on to the ones that take an expanded cipher. Tables,
 * round keys and state agree on one layout: a word is a column, with row 0 in its top byte.
 */
#include "engine/crypto/Rijndael256.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace engine {
namespace {

// ---- GF(2^8) arithmetic and tables, built at compile time -------------------------------

constexpr uint8_t XTime(uint8_t x) { return static_cast<uint8_t>(x << 1 ^ (x & 0x80 ? 0x1b : 0)); }

// Shift-and-add multiplication in which addition is XOR: each set bit of b adds a, doubled once
// for every bit passed. GMul(0x80, 2) skips bit 0, doubles 0x80 to 0x1b and returns that.
constexpr uint8_t GMul(uint8_t a, uint8_t b) {
  uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return r;
}

constexpr std::array<uint8_t, 256> MakeSbox() {
  std::array<uint8_t, 256> s{};
  for (int x = 0; x < 256; ++x) {
    // Multiplicative inverse (0 maps to 0), then the affine transform.
    uint8_t inv = 0;
    if (x != 0) {
      for (int y = 1; y < 256; ++y) {
        if (GMul(static_cast<uint8_t>(x), static_cast<uint8_t>(y)) == 1) {
          inv = static_cast<uint8_t>(y);
          break;
        }
      }
    }
    uint8_t b = inv;
    uint8_t r = 0x63;
    // XORs 0x63 with the inverse and its left rotations by 1 to 4 bits. For x = 1 the inverse is
    // 1, the five terms make 0x1f, and the entry is 0x7c.
    for (int i = 0; i < 5; ++i) {
      r ^= b;
      b = static_cast<uint8_t>(b << 1 | b >> 7);
    }
    s[x] = r;
  }
  return s;
}

constexpr std::array<uint8_t, 256> kSbox = MakeSbox();

constexpr std::array<uint8_t, 256> MakeInvSbox() {
  std::array<uint8_t, 256> s{};
  for (int x = 0; x < 256; ++x) s[kSbox[x]] = static_cast<uint8_t>(x);
  return s;
}

constexpr std::array<uint8_t, 256> kInvSbox = MakeInvSbox();

constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return uint32_t{b0} << 24 | uint32_t{b1} << 16 | uint32_t{b2} << 8 | b3;
}
constexpr uint32_t Ror8(uint32_t w) { return w >> 8 | w << 24; }

struct Tables {
  // te[k][x]: SubBytes then MixColumns of byte x placed in row k of a column.
  std::array<std::array<uint32_t, 256>, 4> te{};
  // td[k][x]: InvSubBytes then InvMixColumns of byte x placed in row k.
  std::array<std::array<uint32_t, 256>, 4> td{};
};

constexpr Tables MakeTables() {
  Tables t{};
  for (int x = 0; x < 256; ++x) {
    const uint8_t s = kSbox[x];
    uint32_t e = Word(GMul(s, 2), s, s, GMul(s, 3));
    const uint8_t si = kInvSbox[x];
    uint32_t d = Word(GMul(si, 14), GMul(si, 9), GMul(si, 13), GMul(si, 11));
    // Moving a byte down one row rotates its MixColumns result by a byte, so one product word
    // yields all four tables: (2s, s, s, 3s) for row 0 becomes (3s, 2s, s, s) for row 1.
    for (int k = 0; k < 4; ++k) {
      t.te[k][x] = e;
      t.td[k][x] = d;
      e = Ror8(e);
      d = Ror8(d);
    }
  }
  return t;
}

constexpr Tables kT = MakeTables();

uint32_t SubWord(uint32_t w) {
  return Word(kSbox[w >> 24], kSbox[w >> 16 & 0xff], kSbox[w >> 8 & 0xff], kSbox[w & 0xff]);
}

// InvMixColumns of one key word; the tables apply InvSubBytes first, so feed them S[x].
uint32_t InvMixColumn(uint32_t w) {
  return kT.td[0][kSbox[w >> 24]] ^ kT.td[1][kSbox[w >> 16 & 0xff]] ^
         kT.td[2][kSbox[w >> 8 & 0xff]] ^ kT.td[3][kSbox[w & 0xff]];
}

inline uint32_t Load(const uint8_t* p) { return Word(p[0], p[1], p[2], p[3]); }
inline void Store(uint32_t w, uint8_t* p) {
  p[0] = static_cast<uint8_t>(w >> 24);
  p[1] = static_cast<uint8_t>(w >> 16);
  p[2] = static_cast<uint8_t>(w >> 8);
  p[3] = static_cast<uint8_t>(w);
}

constexpr size_t kNb = 8;
// ShiftRows offsets for an 8-column state: rows 1, 2, 3 move left by 1, 3 and 4 columns.
constexpr size_t kC1 = 1, kC2 = 3, kC3 = 4;

using Bytes = std::vector<uint8_t>;

}  // namespace

Result<Rijndael256> Rijndael256::Create(std::span<const uint8_t> key) {
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) {
    return Result<Rijndael256>::Fail("Rijndael key must be 16, 24 or 32 bytes, got " +
                                     std::to_string(key.size()));
  }
  Rijndael256 r;
  const size_t nk = key.size() / 4;
  auto& w = r.enc_;
  for (size_t i = 0; i < nk; ++i) w[i] = Load(key.data() + 4 * i);
  uint8_t rcon = 1;
  // The schedule has the same length for every key size: 15 round keys of 8 words. A 16-byte key
  // therefore takes 29 rcon steps, past 0x80, where XTime carries on with 0x1b.
  for (size_t i = nk; i < kWords; ++i) {
    uint32_t temp = w[i - 1];
    if (i % nk == 0) {
      temp = SubWord(temp << 8 | temp >> 24) ^ uint32_t{rcon} << 24;
      rcon = XTime(rcon);
    } else if (nk > 6 && i % nk == 4) {
      temp = SubWord(temp);
    }
    w[i] = w[i - nk] ^ temp;
  }
  // Decryption keys: the rounds in reverse, with InvMixColumns folded into the middle ones.
  for (int round = 0; round <= kRounds; ++round) {
    for (size_t c = 0; c < kNb; ++c) {
      // Round 0 takes encryption words 112 to 119 and round 14 words 0 to 7. InvMixColumns is
      // linear, so applying it to a key here lets DecryptBlock add that key after the table
      // lookups, in the same order as encryption.
      const uint32_t k = w[(kRounds - round) * kNb + c];
      r.dec_[round * kNb + c] = (round == 0 || round == kRounds) ? k : InvMixColumn(k);
    }
  }
  return Result<Rijndael256>::Ok(r);
}

// One round column: the bytes of output column c come from columns c, c+C1, c+C2, c+C3
// (encryption) or c-C1, c-C2, c-C3 (decryption), modulo 8.
#define KELVO_ENC_COL(t, s, rk, c)                                                       \
  t[c] = kT.te[0][s[c] >> 24] ^ kT.te[1][s[(c + kC1) & 7] >> 16 & 0xff] ^                 \
         kT.te[2][s[(c + kC2) & 7] >> 8 & 0xff] ^ kT.te[3][s[(c + kC3) & 7] & 0xff] ^ rk[c]
// Adding kNb first keeps the subtraction from going below zero: for c = 0, row 1 comes from column
// 7 and row 3 from column 4.
#define KELVO_DEC_COL(t, s, rk, c)                                                       \
  t[c] = kT.td[0][s[c] >> 24] ^ kT.td[1][s[(c + kNb - kC1) & 7] >> 16 & 0xff] ^           \
         kT.td[2][s[(c + kNb - kC2) & 7] >> 8 & 0xff] ^                                   \
         kT.td[3][s[(c + kNb - kC3) & 7] & 0xff] ^ rk[c]
// Expands to eight separate statements, so it needs braces as the body of an if or loop. t and s
// must be different arrays, since each new column reads four old ones.
#define KELVO_ROUND(COL, t, s, rk) \
  COL(t, s, rk, 0);                \
  COL(t, s, rk, 1);                \
  COL(t, s, rk, 2);                \
  COL(t, s, rk, 3);                \
  COL(t, s, rk, 4);                \
  COL(t, s, rk, 5);                \
  COL(t, s, rk, 6);                \
  COL(t, s, rk, 7)

// Loads all of the input into s before writing any output, which is what lets in and out be the
// same buffer.
void Rijndael256::EncryptBlock(const uint8_t in[32], uint8_t out[32]) const {
  uint32_t s[kNb], t[kNb];
  for (size_t c = 0; c < kNb; ++c) s[c] = Load(in + 4 * c) ^ enc_[c];
  const uint32_t* rk = enc_.data() + kNb;
  // Rounds 1..13 in pairs (t <- s, s <- t), the last of them alone.
  for (int round = 1; round < kRounds - 1; round += 2, rk += 2 * kNb) {
    KELVO_ROUND(KELVO_ENC_COL, t, s, rk);
    KELVO_ROUND(KELVO_ENC_COL, s, t, (rk + kNb));
  }
  // Six passes of the loop did rounds 1 to 12 and left the state in s; rk now points at word 104,
  // the key of round 13.
  KELVO_ROUND(KELVO_ENC_COL, t, s, rk);
  rk += kNb;
  for (size_t c = 0; c < kNb; ++c) {
    // The last round has no MixColumns, so it takes plain S-box bytes instead of the te tables.
    const uint32_t v = Word(kSbox[t[c] >> 24], kSbox[t[(c + kC1) & 7] >> 16 & 0xff],
                            kSbox[t[(c + kC2) & 7] >> 8 & 0xff], kSbox[t[(c + kC3) & 7] & 0xff]) ^
                       rk[c];
    Store(v, out + 4 * c);
  }
}

void Rijndael256::DecryptBlock(const uint8_t in[32], uint8_t out[32]) const {
  uint32_t s[kNb], t[kNb];
  for (size_t c = 0; c < kNb; ++c) s[c] = Load(in + 4 * c) ^ dec_[c];
  const uint32_t* rk = dec_.data() + kNb;
  for (int round = 1; round < kRounds - 1; round += 2, rk += 2 * kNb) {
    KELVO_ROUND(KELVO_DEC_COL, t, s, rk);
    KELVO_ROUND(KELVO_DEC_COL, s, t, (rk + kNb));
  }
  KELVO_ROUND(KELVO_DEC_COL, t, s, rk);
  rk += kNb;
  for (size_t c = 0; c < kNb; ++c) {
    const uint32_t v =
        Word(kInvSbox[t[c] >> 24], kInvSbox[t[(c + kNb - kC1) & 7] >> 16 & 0xff],
             kInvSbox[t[(c + kNb - kC2) & 7] >> 8 & 0xff], kInvSbox[t[(c + kNb - kC3) & 7] & 0xff]) ^
        rk[c];
    Store(v, out + 4 * c);
  }
}

#undef KELVO_ROUND
#undef KELVO_DEC_COL
#undef KELVO_ENC_COL

// ---- CBC with PKCS #7 ---------------------------------------------------------------------

Bytes Rijndael256CbcEncrypt(const Rijndael256& cipher, const std::array<uint8_t, 32>& iv,
                            std::span<const uint8_t> plain) {
  constexpr size_t B = Rijndael256::kBlockSize;
  // A message that fills its last block gets a whole block more, so the last byte always tells the
  // padding: 32 bytes give pad 32, 33 give 31, none give 32.
  const size_t pad = B - plain.size() % B;
  Bytes out(plain.size() + pad);
  if (!plain.empty()) std::memcpy(out.data(), plain.data(), plain.size());
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(plain.size()), out.end(),
            static_cast<uint8_t>(pad));
  const uint8_t* prev = iv.data();
  for (size_t off = 0; off < out.size(); off += B) {
    uint8_t* block = out.data() + off;
    for (size_t i = 0; i < B; ++i) block[i] ^= prev[i];
    cipher.EncryptBlock(block, block);
    prev = block;
  }
  return out;
}

Result<Bytes> Rijndael256CbcDecrypt(const Rijndael256& cipher, const std::array<uint8_t, 32>& iv,
                                    std::span<const uint8_t> cipherText) {
  constexpr size_t B = Rijndael256::kBlockSize;
  if (cipherText.empty() || cipherText.size() % B != 0) {
    return Result<Bytes>::Fail("cipher text of " + std::to_string(cipherText.size()) +
                               " bytes is not a whole number of 32-byte blocks");
  }
  Bytes out(cipherText.size());
  const uint8_t* prev = iv.data();
  for (size_t off = 0; off < cipherText.size(); off += B) {
    const uint8_t* in = cipherText.data() + off;
    uint8_t* block = out.data() + off;
    cipher.DecryptBlock(in, block);
    for (size_t i = 0; i < B; ++i) block[i] ^= prev[i];
    // Chaining goes by the cipher text, not by the plain text just written to out.
    prev = in;
  }
  // Check the whole last block without early exits, so the time taken does not tell how
  // many padding bytes were right.
  const uint8_t pad = out.back();
  const uint8_t* last = out.data() + out.size() - B;
  unsigned bad = (pad == 0) | (pad > B);
  // For pad = 3 the bytes with i = 29, 30 and 31 have B - i of 3, 2 and 1 and must each equal 3;
  // the others are masked out.
  for (size_t i = 0; i < B; ++i) {
    const unsigned inPad = (B - i) <= pad;  // the final `pad` bytes
    bad |= inPad & (last[i] != pad);
  }
  if (bad) return Result<Bytes>::Fail("bad padding (wrong key or damaged data)");
  // pad is 1 to 32 here and out holds at least 32 bytes, so the size cannot wrap; pad 32 on a
  // single block leaves an empty result.
  out.resize(out.size() - pad);
  return Result<Bytes>::Ok(std::move(out));
}

Result<Bytes> Rijndael256CbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                    std::span<const uint8_t> plain) {
  auto cipher = Rijndael256::Create(key);
  if (!cipher) return Result<Bytes>::FailFrom(cipher);
  if (iv.size() != Rijndael256::kBlockSize) {
    return Result<Bytes>::Fail("IV must be 32 bytes, got " + std::to_string(iv.size()));
  }
  std::array<uint8_t, 32> ivBlock;
  // The copy is bounded only by the size check above, as ivBlock holds exactly 32 bytes.
  std::copy(iv.begin(), iv.end(), ivBlock.begin());
  return Result<Bytes>::Ok(Rijndael256CbcEncrypt(*cipher, ivBlock, plain));
}

Result<Bytes> Rijndael256CbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                    std::span<const uint8_t> cipherText) {
  auto cipher = Rijndael256::Create(key);
  if (!cipher) return Result<Bytes>::FailFrom(cipher);
  if (iv.size() != Rijndael256::kBlockSize) {
    return Result<Bytes>::Fail("IV must be 32 bytes, got " + std::to_string(iv.size()));
  }
  std::array<uint8_t, 32> ivBlock;
  std::copy(iv.begin(), iv.end(), ivBlock.begin());
  return Rijndael256CbcDecrypt(*cipher, ivBlock, cipherText);
}

}  // namespace engine
