// Base64 text of byte blocks: the standard alphabet "A-Z a-z 0-9 + /" with "=" padding. The
// encoder cuts its output into lines of 76 characters; the decoder is lenient (see Base64Decode).
// Both are pure functions of their arguments and safe to call from any thread.
#ifndef VYN_FOUNDATION_BASE64_H_
#define VYN_FOUNDATION_BASE64_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "foundation/values.h"

inline constexpr uint32_t kVYNBase64LineLength = 76;

// The Base64 text of count bytes, cut into lines of exactly 76 characters joined by separator
// (null or "" joins them directly); no separator follows the last line.
VYNString Base64Encode(const uint8_t* bytes, uint32_t count, const char* separator);
VYNString Base64Encode(const VYNBuffer& bytes, const char* separator);

// The bytes of a Base64 text, read in groups of four characters:
// - CR and LF at the start of a group are skipped;
// - "=" in the third place ends the group with one byte, in the fourth place with two;
// - any other character outside the alphabet counts as the value 0;
// - a group cut short by the end of the text ends as if padded with "=" (a lone last character
//   gives no byte).
// Never fails; reads no byte past the text.
VYNBuffer Base64Decode(const VYNString& text);
VYNBuffer Base64Decode(const char* text, uint32_t length);

#endif  // VYN_FOUNDATION_BASE64_H_
