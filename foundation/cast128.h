// VYNCipher: the CAST-128 block cipher (64-bit blocks, keys of 40 to 128 bits).
//
// A VYNCipher holds the key schedule of one key: sixteen 32-bit masking subkeys and sixteen 5-bit
// rotation subkeys. Keys of 80 bits or fewer run 12 rounds, longer keys 16; the module's password
// cipher always uses 128-bit keys. The schedule is wiped when the object is destroyed.
//
// Blocks are 8 bytes, read and written as two big-endian 32-bit words (L, R); the output block is
// (R16, L16). Encipher and Decipher work in place and may be called on the same object from
// several threads (they only read the schedule); SetKey may not run concurrently with them.
#ifndef VYN_FOUNDATION_CAST128_H_
#define VYN_FOUNDATION_CAST128_H_

#include <cstddef>
#include <cstdint>

#include "foundation/object.h"

class VYNCipher : public VYNObject {
 public:
  static constexpr std::size_t kBlockSize = 8;
  static constexpr std::size_t kMaxKeyBytes = 16;

  VYNCipher();  // the all-zero 128-bit key
  // REQUIRES: 5 <= key_bytes <= 16. The key is zero-padded to 16 bytes.
  VYNCipher(const uint8_t* key, std::size_t key_bytes);
  VYNCipher(const VYNCipher&) = delete;
  VYNCipher& operator=(const VYNCipher&) = delete;
  ~VYNCipher() override;

  // REQUIRES: 5 <= key_bytes <= 16 (more is cut to 16; fewer than 5 is padded to 40 bits).
  void SetKey(const uint8_t* key, std::size_t key_bytes);

  uint32_t KeyBits() const { return key_bits_; }

  // One block in place.
  void Encipher(uint8_t block[kBlockSize]) const;
  void Decipher(uint8_t block[kBlockSize]) const;

  // The same on the two words of a block (left = the first four bytes, big-endian).
  void EncipherWords(uint32_t* left, uint32_t* right) const;
  void DecipherWords(uint32_t* left, uint32_t* right) const;

 private:
  uint32_t key_words_[4];  // the padded key, big-endian words
  uint32_t key_bits_;      // 40..128
  uint32_t rounds_;        // 12 for keys of 80 bits or fewer, else 16
  uint32_t masking_[16];   // Km1..Km16
  uint8_t rotation_[16];   // Kr1..Kr16, each the low five bits of K17..K32
};

#endif  // VYN_FOUNDATION_CAST128_H_
