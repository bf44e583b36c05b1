// How text crosses the boundary in the host's direction.
//
// In-text: (bytes, &size) where size counts the terminating NUL; the host copies size - 1 bytes
// and never reads further (VWtS alone passes the length without the NUL). Out-text:
// (buffer, &capacity): the value is copied when it fits and its byte count stored in the word;
// otherwise the word receives the size needed and the answer is VBtS. Nothing here keeps state.
#ifndef VYN_HOST_BRIDGE_TEXT_IO_H_
#define VYN_HOST_BRIDGE_TEXT_IO_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "vyn/abi.h"

namespace host::bridge {

// The largest text the host accepts from the module in one slot; a bigger size is refused rather
// than trusted (a size word the module never set would otherwise make the host read far away).
inline constexpr uint32_t kMaxInTextBytes = 64u << 20;

// Reads an in-text pair. False when a slot is null or the size is 0 or beyond kMaxInTextBytes.
bool ReadInText(VYNSlot bytes, VYNSlot size_word, std::string* out);

// Reads a NUL-terminated text from a buffer of the given capacity, never past it.
std::string ReadBoundedText(VYNSlot bytes, uint32_t capacity);

// Answers an out-text pair with value: 0 when written, VBtS with the need stored, VUnk when a
// slot is null.
VYNCode WriteOutText(VYNSlot buffer, VYNSlot capacity_word, std::string_view value);

}  // namespace host::bridge

#endif  // VYN_HOST_BRIDGE_TEXT_IO_H_
