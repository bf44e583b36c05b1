/*
 * Encodes bytes as Base64 text and decodes them back, using kAlphabet and a reverse table built
 * from it at compile time. The encoder first works out the exact output size. It then writes
 * four-character groups straight into a locked string buffer, putting the separator before any
 * group that would start a new 76-character line, and unlocks at the written length. The decoder
 * allocates an upper bound and takes a fast path for whole unpadded groups. A slow path handles
 * line breaks, padding and short final groups, and the buffer is then shrunk to the bytes
 * produced.
 */
#include "foundation/base64.h"

#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each byte in the alphabet; every other byte is worth 0.
struct DecodeTable {
  uint8_t value[256] = {};
  constexpr DecodeTable() {
    for (uint32_t i = 0; i < 64; ++i)
      value[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  }
};
constexpr DecodeTable kDecode;

}  // namespace

VYNString Base64Encode(const uint8_t* bytes, uint32_t count, const char* separator) {
  const uint32_t separator_length =
      separator == nullptr ? 0 : static_cast<uint32_t>(std::strlen(separator));
  // Each started group of three bytes gives four characters, computed in 64 bits so a count near
  // 2^32 cannot overflow; e.g. 58 bytes give 80 characters, (80 - 1) / 76 = 1 break, so 82 in
  // total with "\r\n".
  const uint64_t chars = (uint64_t{count} + 2) / 3 * 4;
  const uint64_t breaks = chars == 0 ? 0 : (chars - 1) / kVYNBase64LineLength;
  const uint64_t total = chars + breaks * separator_length;
  VYNString text;
  if (total == 0) return text;
  // A total at or above kToEnd cannot be a string length, so it is reported as an allocation
  // failure.
  if (total >= VYNString::kToEnd) throw VYNObject::MemoryAllocationFailure();
  char* out = text.LockBuffer(static_cast<uint32_t>(total) + 1);
  if (out == nullptr) return text;
  char* p = out;
  // 76 is a whole number of four-character groups, so a line only ever breaks between groups.
  static_assert(kVYNBase64LineLength % 4 == 0);
  uint32_t line = 0;
  auto put_group = [&](char a, char b, char c, char d) {
    // The separator is written only before a group that opens a new line, so none ever follows the
    // last line.
    if (line == kVYNBase64LineLength) {
      if (separator_length != 0) std::memcpy(p, separator, separator_length);
      p += separator_length;
      line = 0;
    }
    p[0] = a;
    p[1] = b;
    p[2] = c;
    p[3] = d;
    p += 4;
    line += 4;
  };
  uint32_t i = 0;
  // Written as count - i so the test cannot overflow when count is near the 32-bit limit.
  for (; count - i >= 3; i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    put_group(kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63],
              kAlphabet[v & 63]);
  }
  // One or two leftover bytes: the missing bits are zero and "=" stands for each missing byte,
  // e.g. "f" gives "Zg==".
  if (i < count) {
    const bool two = i + 1 < count;
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
    put_group(kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], two ? kAlphabet[(v >> 6) & 63] : '=',
              '=');
  }
  // p - out is the number of characters written, which equals total.
  text.UnlockBuffer(static_cast<uint32_t>(p - out));
  return text;
}

VYNString Base64Encode(const VYNBuffer& bytes, const char* separator) {
  return Base64Encode(bytes.Data(), bytes.Size(), separator);
}

VYNBuffer Base64Decode(const char* text, uint32_t length) {
  // Every group of four characters gives at most three bytes.
  VYNBuffer out((length / 4 + 1) * 3, 0);
  uint8_t* o = out.Data();
  uint32_t produced = 0;
  uint32_t i = 0;
  const auto* in = reinterpret_cast<const uint8_t*>(text);
  while (i < length) {
    // The common case first: a whole group that neither starts with a line break nor holds "=".
    if (length - i >= 4 && in[i] != '\r' && in[i] != '\n' && in[i + 2] != '=' && in[i + 3] != '=') {
      const uint32_t v = (uint32_t{kDecode.value[in[i]]} << 18) |
                         (uint32_t{kDecode.value[in[i + 1]]} << 12) |
                         (uint32_t{kDecode.value[in[i + 2]]} << 6) | kDecode.value[in[i + 3]];
      o[produced] = static_cast<uint8_t>(v >> 16);
      o[produced + 1] = static_cast<uint8_t>(v >> 8);
      o[produced + 2] = static_cast<uint8_t>(v);
      produced += 3;
      i += 4;
      continue;
    }
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    // available is 1 to 4 here; e.g. "Zm9" gives 3 available and two bytes, while a lone "Z" gives
    // none.
    const uint32_t available = length - i < 4 ? length - i : 4;
    // Characters that the group lacks at the end of the text count as padding.
    uint32_t bytes = available == 4 ? 3 : (available == 1 ? 0 : available - 1);
    // "=" in the third place is checked first, so it wins over "=" in the fourth.
    if (available >= 3 && text[i + 2] == '=') {
      bytes = 1;
    } else if (available == 4 && text[i + 3] == '=') {
      bytes = 2;
    }
    uint32_t v = 0;
    // Missing characters, and "=" (which is outside the alphabet), add zero bits, keeping the
    // shifts aligned to a full group.
    for (uint32_t k = 0; k < 4; ++k) {
      const uint8_t ch = k < available ? static_cast<uint8_t>(text[i + k]) : 0;
      v = (v << 6) | (k < available ? kDecode.value[ch] : 0);
    }
    if (bytes >= 1) o[produced++] = static_cast<uint8_t>(v >> 16);
    if (bytes >= 2) o[produced++] = static_cast<uint8_t>(v >> 8);
    if (bytes >= 3) o[produced++] = static_cast<uint8_t>(v);
    i += available;
  }
  // Drops the slack left by the upper-bound allocation.
  out.Resize(produced, 0);
  return out;
}

VYNBuffer Base64Decode(const VYNString& text) {
  return Base64Decode(text.CString(), text.Length());
}
