// The slot codec: how words and texts cross the boundary, for every callback of the host.
//
// Both callbacks (the general one in callbacks.cc and the database one in database_calls.cc)
// read and answer their slots through these functions and nothing else, so the bounds below hold
// for every selector. A slot is a pointer-sized number that the module says points at its memory;
// the host never trusts more of it than the size words allow.
//
// Words: 32-bit values behind a slot, read and written with memcpy (the module's words need not
// be aligned). In-text: (bytes, &size) where size counts the terminating NUL; the host copies
// size - 1 bytes and never reads further (VWtS alone passes the length without the NUL). Out-text:
// (buffer, &capacity): the value is copied when it fits and its byte count stored in the word;
// otherwise the word receives the size needed and the answer is VBtS. Nothing here keeps state;
// every function is safe to call from any thread on slots that thread owns.
#ifndef VYN_HOST_BRIDGE_TEXT_IO_H_
#define VYN_HOST_BRIDGE_TEXT_IO_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vyn/abi.h"

namespace host::bridge {

// The largest text the host accepts from the module in one slot; a bigger size is refused rather
// than trusted (a size word the module never set would otherwise make the host read far away).
inline constexpr uint32_t kMaxInTextBytes = 64u << 20;

// The word behind a slot. False when the slot is null (*out is left alone).
bool ReadWord(VYNSlot slot, uint32_t* out);
// The word behind a slot, 0 when the slot is null: for optional words (indexes, flags).
uint32_t WordAt(VYNSlot slot);
// Stores a word. False when the slot is null (nothing is written).
bool SetWord(VYNSlot slot, uint32_t value);

// Reads an in-text pair. False when a slot is null or the size is 0 or beyond kMaxInTextBytes.
// The view points into the module's memory and is valid only while the call lasts.
bool ReadInText(VYNSlot bytes, VYNSlot size_word, std::string_view* out);
bool ReadInText(VYNSlot bytes, VYNSlot size_word, std::string* out);
// Reads a text whose word holds its length without a NUL (VWtS). False when a slot is null or
// the length is beyond kMaxInTextBytes.
bool ReadCountedText(VYNSlot bytes, VYNSlot length_word, std::string_view* out);
// Reads a fixed-size value (a number) of n bytes. False when a slot is null or the size word
// says fewer than n bytes.
bool ReadInBytes(VYNSlot bytes, VYNSlot size_word, void* out, size_t n);

// Reads a NUL-terminated text from a buffer of the given capacity, never past it.
std::string ReadBoundedText(VYNSlot bytes, uint32_t capacity);
// Reads the text an in-out buffer holds (VRfA, VRCP): NUL-terminated within the capacity its word
// gives. False when a slot is null.
bool ReadInOutText(VYNSlot buffer, VYNSlot capacity_word, std::string* out);

// Answers an out-text pair with value: 0 when written, VBtS with the need stored (also when the
// buffer is null and the value is not empty), `unusable` when the capacity slot is null. A NUL
// follows the value when there is room.
VYNCode WriteOutText(VYNSlot buffer, VYNSlot capacity_word, std::string_view value,
                     VYNCode unusable = VYN_VUnk);
// The same for a value of n bytes that takes no NUL (a number).
VYNCode WriteOutBytes(VYNSlot buffer, VYNSlot capacity_word, const void* bytes, uint32_t n,
                      VYNCode unusable = VYN_VUnk);
// Answers two out-text pairs at once: when either is too small both words receive their need,
// nothing is written, and the answer is VBtS. VUnk when a capacity slot is null.
VYNCode WriteTwoOutTexts(std::string_view first, VYNSlot b1, VYNSlot s1, std::string_view second,
                         VYNSlot b2, VYNSlot s2);

}  // namespace host::bridge

#endif  // VYN_HOST_BRIDGE_TEXT_IO_H_
