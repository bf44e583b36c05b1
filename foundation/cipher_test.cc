/*
 * Tests the password cipher end to end: fixed-prefix cipher texts against known answers, the sizes
 * of cipher and Base64 texts, round trips of random texts under both module keys, the loss of
 * trailing NULs, and how DecryptText and DecryptBytes report a wrong key, damaged text and short
 * input. EncryptWithPrefix pins the otherwise random 8-byte prefix so that exact cipher texts can
 * be compared; the other tests go through EncryptText and EncryptBytes and so check only sizes or
 * round trips.
 */
#include "foundation/cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "foundation/base64.h"

namespace {

// The fixed prefix for every deterministic cipher text here; with one key, the first 10 cipher
// bytes depend only on it, so every known answer under that key begins with the same characters.
const uint8_t kPrefix[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// The length is passed explicitly, so embedded and trailing NUL bytes reach the cipher instead of
// ending the text.
VYNString Text(const std::string& bytes) {
  return VYNString(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Copies by Length rather than up to the first NUL, so the NULs that DecryptText keeps inside a
// text can be compared.
std::string Std(const VYNString& text) { return std::string(text.CString(), text.Length()); }

// EncryptText's Base64 form with CR LF line breaks, but with kPrefix in place of the random
// prefix, so the result is the same on every run.
VYNString EncryptWithPrefix(const VYNString& key, const std::string& plain) {
  VYNBuffer cipher = EncryptBytesWithPrefix(key, reinterpret_cast<const uint8_t*>(plain.data()),
                                            static_cast<uint32_t>(plain.size()), kPrefix);
  return Base64Encode(cipher, "\r\n");
}

// Cipher texts computed with an independent CAST5 CFB-64 implementation: the prefix block and
// check bytes as one 10-byte stream under the zero IV, then the zero-padded text under C[2..9].
TEST(CipherTest, KnownAnswers) {
  static const struct {
    const char* plain;
    const char* base64;
  } kCases[] = {
      {"", "XgPCvXGGCgM5cg=="},
      {"password", "XgELiPEDYkI9qe2/XjldqXtm"},
      {"a 9-byte!", "XgPCvXGGCgM5csy+TMS/atDxvSjaZ5GmmfM="},
      {"The quick brown fox jumps over the lazy dog",
       "XgPCvXGGCgM5cvn2EMmsZs33rr1TO7Uhrd23BL9/6dDk21RLT+JwCRBOKhS5KKeu+1tMVF3Uuki+\r\nug=="},
  };
  // Each case must give its exact Base64 text and must also decipher back to the plain text it
  // came from.
  for (const auto& c : kCases) {
    VYNString base64 = EncryptWithPrefix(VYNAuthenticationKey(), c.plain);
    EXPECT_STREQ(c.base64, base64.CString()) << "plain \"" << c.plain << "\"";
    EXPECT_STREQ(c.plain, DecryptText(VYNAuthenticationKey(), base64).CString());
  }
}

// Worked example: 9 plain bytes give 10 + 8 x 2 = 26 cipher bytes, and ceil(26 / 3) x 4 = 36
// Base64 characters; 60 bytes give 74 cipher bytes, 100 characters and one CR LF, so 102.
TEST(CipherTest, CipherTextSizes) {
  static const struct {
    uint32_t plain;
    uint32_t cipher;
    uint32_t base64;  // characters, line breaks included
  } kCases[] = {{0, 10, 16}, {1, 18, 24}, {8, 18, 24}, {9, 26, 36}, {60, 74, 102}};
  for (const auto& c : kCases) {
    const std::string plain(c.plain, 'p');
    VYNBuffer cipher = EncryptBytes(VYNAuthenticationKey(),
                                    reinterpret_cast<const uint8_t*>(plain.data()), c.plain);
    EXPECT_EQ(c.cipher, cipher.Size()) << c.plain << " bytes";
    VYNString base64 = EncryptText(VYNAuthenticationKey(), Text(plain));
    EXPECT_EQ(c.base64, base64.Length()) << c.plain << " bytes";
  }
  // 74 bytes make 100 characters: a 76-character line, CR LF, then 24.
  std::string base64 = Std(EncryptText(VYNQuizLinkKey(), Text(std::string(60, 'x'))));
  ASSERT_EQ(102u, base64.size());
  // The only line break comes after the 76th character.
  EXPECT_EQ("\r\n", base64.substr(76, 2));
  EXPECT_EQ(std::string::npos, base64.find('\r', 78));
}

// Both cipher texts come from the random prefix, so they differ, yet each one must still decipher
// to the same text.
TEST(CipherTest, RandomPrefixMakesEachCipherTextDifferent) {
  const VYNString plain("s3cret pass");
  VYNString first = EncryptText(VYNAuthenticationKey(), plain);
  VYNString second = EncryptText(VYNAuthenticationKey(), plain);
  EXPECT_NE(Std(first), Std(second));
  EXPECT_STREQ("s3cret pass", DecryptText(VYNAuthenticationKey(), first).CString());
  EXPECT_STREQ("s3cret pass", DecryptText(VYNAuthenticationKey(), second).CString());
}

TEST(CipherTest, RoundTripsRandomTexts) {
  // A fixed seed, so a failing length can be reproduced.
  std::mt19937 rng(2144);
  for (const VYNString* key : {&VYNAuthenticationKey(), &VYNQuizLinkKey()}) {
    for (uint32_t length = 0; length <= 100; ++length) {
      std::string plain(length, 'x');
      for (char& b : plain) b = static_cast<char>(rng() % 255 + 1);  // no NUL: it would be lost
      VYNString back = DecryptText(*key, EncryptText(*key, Text(plain)));
      ASSERT_EQ(plain, Std(back)) << "length " << length;
    }
  }
}

TEST(CipherTest, TrailingNulsAreLostInnerOnesKept) {
  const VYNString& key = VYNAuthenticationKey();
  // Both the zero padding and the text's own trailing NULs are stripped, so "abc\0\0" comes back
  // as "abc", while the NUL inside "a\0b" stays.
  EXPECT_EQ("abc", Std(DecryptText(key, EncryptText(key, Text(std::string("abc\0\0", 5))))));
  EXPECT_EQ(std::string("a\0b", 3),
            Std(DecryptText(key, EncryptText(key, Text(std::string("a\0b\0", 4))))));
  // A text made only of NULs comes back empty, which looks the same as a failed check.
  EXPECT_EQ("", Std(DecryptText(key, EncryptText(key, Text(std::string(8, '\0'))))));
}

// The other key fails the check (for this prefix; by chance one in 65536 prefixes passes).
TEST(CipherTest, WrongKeyOrDamageGivesTheEmptyText) {
  VYNString base64 = EncryptWithPrefix(VYNAuthenticationKey(), "password");
  EXPECT_STREQ("", DecryptText(VYNQuizLinkKey(), base64).CString());
  // A key that differs only in its last character also fails the check.
  EXPECT_STREQ("", DecryptText(VYNString("qR7#mZ2;kP4!wX9!"), base64).CString());

  // A key longer than 16 characters is cut to 16.
  EXPECT_STREQ("password", DecryptText(VYNString("qR7#mZ2;kP4!wX9?and more"), base64).CString());

  // A damaged check byte.
  std::string damaged = Std(base64);
  // Base64 character 12 carries the top six bits of cipher byte 9, one of the two check bytes, so
  // swapping 'A' and 'B' changes one bit of that byte.
  damaged[12] = damaged[12] == 'A' ? 'B' : 'A';
  EXPECT_STREQ("", DecryptText(VYNAuthenticationKey(), Text(damaged)).CString());

  // "XgPCvXGGCgM5" decodes to 9 bytes, and "XgPCvXGGCgM5cg==" is the full 10-byte cipher text of
  // the empty text; both are at most 10 bytes, so DecryptBytes returns false and the result is
  // empty.
  for (const char* junk : {"", "XgPCvXGGCgM5", "XgPCvXGGCgM5cg==", "!!!!", "=\r\n="}) {
    EXPECT_STREQ("", DecryptText(VYNAuthenticationKey(), VYNString(junk)).CString())
        << "cipher text \"" << junk << "\"";
  }
}

TEST(CipherTest, DecryptBytesReportsFailureAndKeepsSizes) {
  const VYNString& key = VYNAuthenticationKey();
  // Starts with 4 bytes, so the test shows that DecryptBytes resizes the output buffer rather than
  // keeping its old size.
  VYNBuffer plain(4, VYNBuffer::kZeroAdded);

  VYNBuffer too_short(10, VYNBuffer::kZeroAdded);
  // Exactly 10 bytes is still too short: the result is false and the output is emptied.
  EXPECT_FALSE(DecryptBytes(key, too_short, &plain));
  EXPECT_EQ(0u, plain.Size());

  const std::string text = "sixteen bytes!!!";
  VYNBuffer cipher =
      EncryptBytesWithPrefix(key, reinterpret_cast<const uint8_t*>(text.data()), 16, kPrefix);
  // 16 plain bytes fill two blocks: 10 + 16 = 26.
  ASSERT_EQ(26u, cipher.Size());

  // A trailing partial block is ignored: its bytes of the output stay zero.
  VYNBuffer longer(29, 0);
  std::memcpy(longer.Data(), cipher.Data(), 26);
  std::memset(longer.Data() + 26, 0x77, 3);
  // 29 - 10 = 19 output bytes; the loop stops when fewer than 8 cipher bytes remain, so the last 3
  // output bytes stay zero, and the 0x77 bytes never reach the output.
  ASSERT_TRUE(DecryptBytes(key, longer, &plain));
  EXPECT_EQ(text + std::string(3, '\0'),
            std::string(reinterpret_cast<const char*>(plain.Data()), plain.Size()));

  // A failed check gives m - 10 zero bytes.
  cipher.Data()[9] ^= 1;
  // The output keeps its size of 26 - 10 = 16 bytes, but every byte is zero.
  EXPECT_FALSE(DecryptBytes(key, cipher, &plain));
  EXPECT_EQ(std::string(16, '\0'),
            std::string(reinterpret_cast<const char*>(plain.Data()), plain.Size()));
}

}  // namespace
