/*
 * Implements a 64-bit-block Feistel cipher whose state is the round subkeys of one key. SetKey
 * pads the key to 16 bytes and expands it through ScheduleKey into 32 words. It keeps the first 16
 * as masking subkeys and the low five bits of the rest as rotation subkeys. EncipherWords and
 * DecipherWords run the rounds through F1, F2 and F3 over those subkeys and the S-box tables.
 * Encipher and Decipher only convert an 8-byte block to and from two big-endian words around them,
 * and temporary key material is wiped by VYNWiper objects when its scope ends.
 */
#include "foundation/cast128.h"

#include <cstring>

#include "foundation/cast128_sboxes.h"
#include "foundation/wipe.h"

namespace {

using foundation::cast128::kS1;
using foundation::cast128::kS2;
using foundation::cast128::kS3;
using foundation::cast128::kS4;
using foundation::cast128::kS5;
using foundation::cast128::kS6;
using foundation::cast128::kS7;
using foundation::cast128::kS8;

inline uint32_t RotateLeft(uint32_t value, uint32_t count) {
  count &= 31;
  // A zero count returns the value unchanged because shifting a 32-bit value right by 32 is
  // undefined. The mask on the line above maps counts of 32 or more into 0..31, so a count of 33
  // rotates by 1.
  return count == 0 ? value : (value << count) | (value >> (32 - count));
}

// p[0] becomes the most significant byte, so bytes 01 02 03 04 load as 0x01020304 on any host.
inline uint32_t LoadBigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline void StoreBigEndian(uint32_t value, uint8_t* p) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}

// The three round functions; I is split into bytes Ia (most significant) .. Id. Round r
// (0-based) uses F1, F2, F3 for r mod 3 = 0, 1, 2.
inline uint32_t F1(uint32_t d, uint32_t km, uint32_t kr) {
  // The rotated value is split into four bytes that index kS1..kS4, with the most significant byte
  // going to kS1. F2 and F3 differ only in how km and d are combined and in the order of xor, add
  // and subtract.
  uint32_t i = RotateLeft(km + d, kr);
  return ((kS1[i >> 24] ^ kS2[(i >> 16) & 0xFF]) - kS3[(i >> 8) & 0xFF]) + kS4[i & 0xFF];
}

inline uint32_t F2(uint32_t d, uint32_t km, uint32_t kr) {
  uint32_t i = RotateLeft(km ^ d, kr);
  return ((kS1[i >> 24] - kS2[(i >> 16) & 0xFF]) + kS3[(i >> 8) & 0xFF]) ^ kS4[i & 0xFF];
}

inline uint32_t F3(uint32_t d, uint32_t km, uint32_t kr) {
  uint32_t i = RotateLeft(km - d, kr);
  return ((kS1[i >> 24] + kS2[(i >> 16) & 0xFF]) ^ kS3[(i >> 8) & 0xFF]) - kS4[i & 0xFF];
}

// Byte n (0 = most significant byte of word 0, 15 = least significant of word 3) of a
// four-word block: the x0..xF and z0..zF of the key schedule.
inline uint32_t ByteOf(const uint32_t* words, uint32_t n) {
  // n >> 2 picks the word and n & 3 the byte within it; for n = 6 this is words[1] shifted right
  // by 8, giving its second-lowest byte.
  return (words[n >> 2] >> (24 - 8 * (n & 3))) & 0xFF;
}

// The key schedule: 32 words K1..K32 from the 16 key bytes x0..xF. Each half runs the same four
// steps: z from x, four subkeys from z, x from z, four subkeys from x, twice over. The second half
// continues from the x the first one left.
void ScheduleKey(const uint32_t key_words[4], uint32_t k[32]) {
  // These are working copies, so the caller's key_words stay untouched; the wipers clear both
  // arrays however the function returns.
  uint32_t x[4] = {key_words[0], key_words[1], key_words[2], key_words[3]};
  uint32_t z[4];
  VYNWiper wipe_x(x, sizeof(x));
  VYNWiper wipe_z(z, sizeof(z));
  auto xb = [&x](uint32_t n) { return ByteOf(x, n); };
  auto zb = [&z](uint32_t n) { return ByteOf(z, n); };

  // Statement order matters here: z[1] reads bytes of the z[0] written one line above, and z[2]
  // and z[3] read earlier z words in the same way. x_from_z has the same dependency on freshly
  // written x words.
  auto z_from_x = [&]() {
    z[0] = x[0] ^ kS5[xb(0xD)] ^ kS6[xb(0xF)] ^ kS7[xb(0xC)] ^ kS8[xb(0xE)] ^ kS7[xb(0x8)];
    z[1] = x[2] ^ kS5[zb(0x0)] ^ kS6[zb(0x2)] ^ kS7[zb(0x1)] ^ kS8[zb(0x3)] ^ kS8[xb(0xA)];
    z[2] = x[3] ^ kS5[zb(0x7)] ^ kS6[zb(0x6)] ^ kS7[zb(0x5)] ^ kS8[zb(0x4)] ^ kS5[xb(0x9)];
    z[3] = x[1] ^ kS5[zb(0xA)] ^ kS6[zb(0x9)] ^ kS7[zb(0xB)] ^ kS8[zb(0x8)] ^ kS6[xb(0xB)];
  };
  auto x_from_z = [&]() {
    x[0] = z[2] ^ kS5[zb(0x5)] ^ kS6[zb(0x7)] ^ kS7[zb(0x4)] ^ kS8[zb(0x6)] ^ kS7[zb(0x0)];
    x[1] = z[0] ^ kS5[xb(0x0)] ^ kS6[xb(0x2)] ^ kS7[xb(0x1)] ^ kS8[xb(0x3)] ^ kS8[zb(0x2)];
    x[2] = z[1] ^ kS5[xb(0x7)] ^ kS6[xb(0x6)] ^ kS7[xb(0x5)] ^ kS8[xb(0x4)] ^ kS5[zb(0x1)];
    x[3] = z[3] ^ kS5[xb(0xA)] ^ kS6[xb(0x9)] ^ kS7[xb(0xB)] ^ kS8[xb(0x8)] ^ kS6[zb(0x3)];
  };

  // There are two passes. o = 0 fills k[0..15], later the masking subkeys, and o = 16 fills
  // k[16..31], later the rotations; x and z carry over from the first pass into the second.
  for (uint32_t o = 0; o < 32; o += 16) {
    z_from_x();
    k[o + 0] = kS5[zb(0x8)] ^ kS6[zb(0x9)] ^ kS7[zb(0x7)] ^ kS8[zb(0x6)] ^ kS5[zb(0x2)];
    k[o + 1] = kS5[zb(0xA)] ^ kS6[zb(0xB)] ^ kS7[zb(0x5)] ^ kS8[zb(0x4)] ^ kS6[zb(0x6)];
    k[o + 2] = kS5[zb(0xC)] ^ kS6[zb(0xD)] ^ kS7[zb(0x3)] ^ kS8[zb(0x2)] ^ kS7[zb(0x9)];
    k[o + 3] = kS5[zb(0xE)] ^ kS6[zb(0xF)] ^ kS7[zb(0x1)] ^ kS8[zb(0x0)] ^ kS8[zb(0xC)];
    x_from_z();
    k[o + 4] = kS5[xb(0x3)] ^ kS6[xb(0x2)] ^ kS7[xb(0xC)] ^ kS8[xb(0xD)] ^ kS5[xb(0x8)];
    k[o + 5] = kS5[xb(0x1)] ^ kS6[xb(0x0)] ^ kS7[xb(0xE)] ^ kS8[xb(0xF)] ^ kS6[xb(0xD)];
    k[o + 6] = kS5[xb(0x7)] ^ kS6[xb(0x6)] ^ kS7[xb(0x8)] ^ kS8[xb(0x9)] ^ kS7[xb(0x3)];
    k[o + 7] = kS5[xb(0x5)] ^ kS6[xb(0x4)] ^ kS7[xb(0xA)] ^ kS8[xb(0xB)] ^ kS8[xb(0x7)];
    z_from_x();
    k[o + 8] = kS5[zb(0x3)] ^ kS6[zb(0x2)] ^ kS7[zb(0xC)] ^ kS8[zb(0xD)] ^ kS5[zb(0x9)];
    k[o + 9] = kS5[zb(0x1)] ^ kS6[zb(0x0)] ^ kS7[zb(0xE)] ^ kS8[zb(0xF)] ^ kS6[zb(0xC)];
    k[o + 10] = kS5[zb(0x7)] ^ kS6[zb(0x6)] ^ kS7[zb(0x8)] ^ kS8[zb(0x9)] ^ kS7[zb(0x2)];
    k[o + 11] = kS5[zb(0x5)] ^ kS6[zb(0x4)] ^ kS7[zb(0xA)] ^ kS8[zb(0xB)] ^ kS8[zb(0x6)];
    x_from_z();
    k[o + 12] = kS5[xb(0x8)] ^ kS6[xb(0x9)] ^ kS7[xb(0x7)] ^ kS8[xb(0x6)] ^ kS5[xb(0x3)];
    k[o + 13] = kS5[xb(0xA)] ^ kS6[xb(0xB)] ^ kS7[xb(0x5)] ^ kS8[xb(0x4)] ^ kS6[xb(0x7)];
    k[o + 14] = kS5[xb(0xC)] ^ kS6[xb(0xD)] ^ kS7[xb(0x3)] ^ kS8[xb(0x2)] ^ kS7[xb(0x8)];
    k[o + 15] = kS5[xb(0xE)] ^ kS6[xb(0xF)] ^ kS7[xb(0x1)] ^ kS8[xb(0x0)] ^ kS8[xb(0xD)];
  }
}

}  // namespace

// Schedules a zero-filled key of kMaxKeyBytes, so key_bits_ becomes 128 and 16 rounds run.
VYNCipher::VYNCipher() {
  static const uint8_t kZeroKey[kMaxKeyBytes] = {};
  SetKey(kZeroKey, kMaxKeyBytes);
}

VYNCipher::VYNCipher(const uint8_t* key, std::size_t key_bytes) { SetKey(key, key_bytes); }

// Only the key-derived arrays are cleared; key_bits_ and rounds_ keep their values.
VYNCipher::~VYNCipher() {
  VYNWipeMemory(key_words_, sizeof(key_words_));
  VYNWipeMemory(masking_, sizeof(masking_));
  VYNWipeMemory(rotation_, sizeof(rotation_));
}

void VYNCipher::SetKey(const uint8_t* key, std::size_t key_bytes) {
  // Longer keys are silently cut to their first 16 bytes.
  if (key_bytes > kMaxKeyBytes) key_bytes = kMaxKeyBytes;
  uint8_t padded[kMaxKeyBytes] = {};
  uint32_t k[32];
  VYNWiper wipe_padded(padded, sizeof(padded));
  VYNWiper wipe_k(k, sizeof(k));
  // With key_bytes 0 nothing is copied and key is not read, so padded stays all zero.
  if (key_bytes > 0) std::memcpy(padded, key, key_bytes);
  // Raising the count after the copy changes only the recorded length: a 3-byte key is used as
  // those 3 bytes plus zeros but counts as 40 bits.
  if (key_bytes < 5) key_bytes = 5;
  key_bits_ = static_cast<uint32_t>(key_bytes * 8);
  // For example, 10 bytes give 80 bits and 12 rounds, while 11 bytes give 88 bits and 16 rounds.
  rounds_ = key_bits_ <= 80 ? 12 : 16;
  for (uint32_t i = 0; i < 4; ++i) key_words_[i] = LoadBigEndian(padded + 4 * i);
  ScheduleKey(key_words_, k);
  for (uint32_t i = 0; i < 16; ++i) {
    masking_[i] = k[i];
    // Five bits are enough because RotateLeft only uses counts 0..31.
    rotation_[i] = static_cast<uint8_t>(k[16 + i] & 31);
  }
}

// Each round: L(i) = R(i-1); R(i) = L(i-1) ^ f(R(i-1)). Writing the rounds out with alternating
// halves saves the swap, and lets the compiler keep both halves and the subkeys in registers.
void VYNCipher::EncipherWords(uint32_t* left, uint32_t* right) const {
  const uint32_t* km = masking_;
  const uint8_t* kr = rotation_;
  uint32_t l = *left;
  uint32_t r = *right;
  // Each step xors one half with an F of the other half, cycling F1, F2, F3 by round index. The
  // halves are stored swapped at the end.
  l ^= F1(r, km[0], kr[0]);
  r ^= F2(l, km[1], kr[1]);
  l ^= F3(r, km[2], kr[2]);
  r ^= F1(l, km[3], kr[3]);
  l ^= F2(r, km[4], kr[4]);
  r ^= F3(l, km[5], kr[5]);
  l ^= F1(r, km[6], kr[6]);
  r ^= F2(l, km[7], kr[7]);
  l ^= F3(r, km[8], kr[8]);
  r ^= F1(l, km[9], kr[9]);
  l ^= F2(r, km[10], kr[10]);
  r ^= F3(l, km[11], kr[11]);
  // With 12 rounds, masking_[12..15] and rotation_[12..15] are computed but not used.
  if (rounds_ > 12) {
    l ^= F1(r, km[12], kr[12]);
    r ^= F2(l, km[13], kr[13]);
    l ^= F3(r, km[14], kr[14]);
    r ^= F1(l, km[15], kr[15]);
  }
  *left = r;
  *right = l;
}

// The rounds in reverse order on the swapped block.
void VYNCipher::DecipherWords(uint32_t* left, uint32_t* right) const {
  const uint32_t* km = masking_;
  const uint8_t* kr = rotation_;
  uint32_t l = *left;
  uint32_t r = *right;
  // The first step must undo the last step of enciphering. With 16 rounds that is F1 with subkey
  // 15; with 12 rounds it skips to F3 with subkey 11. Because enciphering swapped the halves on
  // output, l here holds enciphering's final r.
  if (rounds_ > 12) {
    l ^= F1(r, km[15], kr[15]);
    r ^= F3(l, km[14], kr[14]);
    l ^= F2(r, km[13], kr[13]);
    r ^= F1(l, km[12], kr[12]);
  }
  l ^= F3(r, km[11], kr[11]);
  r ^= F2(l, km[10], kr[10]);
  l ^= F1(r, km[9], kr[9]);
  r ^= F3(l, km[8], kr[8]);
  l ^= F2(r, km[7], kr[7]);
  r ^= F1(l, km[6], kr[6]);
  l ^= F3(r, km[5], kr[5]);
  r ^= F2(l, km[4], kr[4]);
  l ^= F1(r, km[3], kr[3]);
  r ^= F3(l, km[2], kr[2]);
  l ^= F2(r, km[1], kr[1]);
  r ^= F1(l, km[0], kr[0]);
  *left = r;
  *right = l;
}

// Works in place on kBlockSize bytes, and the big-endian load and store keep the byte layout
// independent of host byte order.
void VYNCipher::Encipher(uint8_t block[kBlockSize]) const {
  uint32_t left = LoadBigEndian(block);
  uint32_t right = LoadBigEndian(block + 4);
  EncipherWords(&left, &right);
  StoreBigEndian(left, block);
  StoreBigEndian(right, block + 4);
}

// Mirrors Encipher, so deciphering an enciphered block under the same schedule restores the
// original bytes.
void VYNCipher::Decipher(uint8_t block[kBlockSize]) const {
  uint32_t left = LoadBigEndian(block);
  uint32_t right = LoadBigEndian(block + 4);
  DecipherWords(&left, &right);
  StoreBigEndian(left, block);
  StoreBigEndian(right, block + 4);
}
