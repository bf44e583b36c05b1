#include "foundation/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Bytes(const VYNBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

std::string Encode(const std::string& bytes, const char* separator = "\r\n") {
  VYNString text = Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                static_cast<uint32_t>(bytes.size()), separator);
  return std::string(text.CString(), text.Length());
}

std::string Decode(const std::string& text) {
  return Bytes(Base64Decode(text.data(), static_cast<uint32_t>(text.size())));
}

TEST(Base64Test, StandardVectorsBothWays) {
  static const struct {
    const char* bytes;
    const char* text;
  } kCases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF", "+/+/"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.text, Encode(c.bytes)) << "bytes \"" << c.bytes << "\"";
    EXPECT_EQ(c.bytes, Decode(c.text)) << "text \"" << c.text << "\"";
  }
}

// Lines hold exactly 76 characters; the separator goes between lines, never after the last.
TEST(Base64Test, CutsLinesOfSeventySixCharacters) {
  static const struct {
    size_t bytes;
    const char* separator;
    std::vector<size_t> lines;  // the length of each line
  } kCases[] = {
      {57, "\r\n", {76}},
      {58, "\r\n", {76, 4}},
      {114, "\r\n", {76, 76}},
      {115, "\n", {76, 76, 4}},
  };
  for (const auto& c : kCases) {
    const std::string text = Encode(std::string(c.bytes, '\x5A'), c.separator);
    std::vector<size_t> lines;
    size_t start = 0;
    for (;;) {
      size_t end = text.find(c.separator, start);
      lines.push_back((end == std::string::npos ? text.size() : end) - start);
      if (end == std::string::npos) break;
      start = end + std::string(c.separator).size();
    }
    EXPECT_EQ(c.lines, lines) << c.bytes << " bytes";
  }
  // Without a separator the lines run together.
  EXPECT_EQ(std::string(116, 'W').size(), Encode(std::string(87, '\x5A'), "").size());
  EXPECT_EQ(Encode(std::string(87, '\x5A'), ""), Encode(std::string(87, '\x5A'), nullptr));
}

TEST(Base64Test, DecodesLeniently) {
  static const struct {
    const char* text;
    std::string bytes;
  } kCases[] = {
      {"Zm9v\r\nYmFy", "foobar"},  // a line break between groups
      {"\r\n\n\rZg==", "f"},       // any run of CR and LF at a group's start
      {"Zg=x", "f"},               // "=" in the third place: one byte
      {"Zm8=Zm8=", "fofo"},        // decoding goes on after a padded group
      {"Zm9", "fo"},               // cut short: as if padded
      {"Zm", "f"},
      {"Z", ""},                       // one character makes no byte
      {"Z!==", "d"},                   // "!" is worth 0
      {"====", std::string(1, '\0')},  // "=" in the first places is worth 0
      {"Zm9v\r", "foo"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.bytes, Decode(c.text)) << "text \"" << c.text << "\"";
  }
}

TEST(Base64Test, RoundTripsEveryByteValue) {
  std::mt19937 rng(7);
  for (size_t length : {0u, 1u, 2u, 3u, 56u, 57u, 58u, 256u, 1000u}) {
    std::string bytes(length, '\0');
    for (char& b : bytes) b = static_cast<char>(rng());
    EXPECT_EQ(bytes, Decode(Encode(bytes))) << length << " bytes";
  }
}

}  // namespace
