#include "foundation/cast128.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const uint8_t kRfcKey[16] = {0x01, 0x23, 0x45, 0x67, 0x12, 0x34, 0x56, 0x78,
                             0x23, 0x45, 0x67, 0x89, 0x34, 0x56, 0x78, 0x9A};
const uint8_t kRfcPlain[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

std::string Hex(const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// The published single-block vectors: one plain block under the first 5, 10 and 16 bytes of one
// key. The 40- and 80-bit keys run 12 rounds, the 128-bit key 16.
TEST(VYNCipherTest, SingleBlockVectors) {
  static const struct {
    size_t key_bytes;
    const char* cipher;
  } kCases[] = {
      {16, "238B4FE5847E44B2"},
      {10, "EB6A711A2C02271B"},
      {5, "7AC816D16E9B302E"},
  };
  for (const auto& c : kCases) {
    VYNCipher cipher(kRfcKey, c.key_bytes);
    EXPECT_EQ(c.key_bytes * 8, cipher.KeyBits());
    uint8_t block[8];
    std::memcpy(block, kRfcPlain, 8);
    cipher.Encipher(block);
    EXPECT_EQ(c.cipher, Hex(block, 8)) << "key of " << c.key_bytes << " bytes";
    cipher.Decipher(block);
    EXPECT_EQ(Hex(kRfcPlain, 8), Hex(block, 8)) << "key of " << c.key_bytes << " bytes";
  }
}

// The published maintenance test: a million rounds of each 16-byte value enciphering the halves
// of the other. It drives every entry of all eight S-boxes through the schedule and the rounds.
TEST(VYNCipherTest, MaintenanceVector) {
  uint8_t a[16];
  uint8_t b[16];
  std::memcpy(a, kRfcKey, 16);
  std::memcpy(b, kRfcKey, 16);
  VYNCipher cipher;
  for (int i = 0; i < 1000000; ++i) {
    cipher.SetKey(b, 16);
    cipher.Encipher(a);
    cipher.Encipher(a + 8);
    cipher.SetKey(a, 16);
    cipher.Encipher(b);
    cipher.Encipher(b + 8);
  }
  EXPECT_EQ("EEA9D0A249FD3BA6B3436FB89D6DCA92", Hex(a, 16));
  EXPECT_EQ("B2C95EB00C31AD7180AC05B8E83D696E", Hex(b, 16));
}

// Keys longer than 16 bytes are cut; the words API and the byte API agree.
TEST(VYNCipherTest, LongKeyIsCutAndWordFormMatchesBytes) {
  uint8_t long_key[20];
  std::memcpy(long_key, kRfcKey, 16);
  std::memset(long_key + 16, 0xEE, 4);
  VYNCipher cipher(long_key, sizeof(long_key));
  EXPECT_EQ(128u, cipher.KeyBits());
  uint32_t left = 0x01234567;
  uint32_t right = 0x89ABCDEF;
  cipher.EncipherWords(&left, &right);
  EXPECT_EQ(0x238B4FE5u, left);
  EXPECT_EQ(0x847E44B2u, right);
  cipher.DecipherWords(&left, &right);
  EXPECT_EQ(0x01234567u, left);
  EXPECT_EQ(0x89ABCDEFu, right);
}

}  // namespace
