/*
 * Implements the slot codec, where every read checks for a null slot before touching the module's
 * memory and every in-text length is capped at kMaxInTextBytes. All out-texts go through WriteOut,
 * which either copies the value or stores the size needed and answers VBtS, so the module can
 * reallocate and repeat the same call. WriteTwoOutTexts checks both pairs before writing either,
 * so a retry sees consistent needs for both.
 */
#include "host/bridge/text_io.h"

#include <cstring>

namespace host::bridge {

bool ReadWord(VYNSlot slot, uint32_t* out) {
  if (slot == 0) return false;
  std::memcpy(out, reinterpret_cast<const void*>(slot), sizeof *out);
  return true;
}

uint32_t WordAt(VYNSlot slot) {
  uint32_t word = 0;
  // A null slot leaves the word at its initial 0, so optional words read as 0.
  ReadWord(slot, &word);
  return word;
}

bool SetWord(VYNSlot slot, uint32_t value) {
  if (slot == 0) return false;
  std::memcpy(reinterpret_cast<void*>(slot), &value, sizeof value);
  return true;
}

bool ReadInText(VYNSlot bytes, VYNSlot size_word, std::string_view* out) {
  uint32_t size = 0;
  if (bytes == 0 || !ReadWord(size_word, &size)) return false;
  // The size counts the NUL, so 0 is refused because size - 1 would wrap around; size 1 gives an
  // empty text, and size 3 over "abc" gives "ab".
  if (size == 0 || size > kMaxInTextBytes) return false;
  *out = std::string_view(reinterpret_cast<const char*>(bytes), size - 1);
  return true;
}

bool ReadInText(VYNSlot bytes, VYNSlot size_word, std::string* out) {
  std::string_view view;
  if (!ReadInText(bytes, size_word, &view)) return false;
  out->assign(view);
  return true;
}

bool ReadCountedText(VYNSlot bytes, VYNSlot length_word, std::string_view* out) {
  uint32_t length = 0;
  // The length carries no NUL here, so 0 is a valid empty text.
  if (bytes == 0 || !ReadWord(length_word, &length) || length > kMaxInTextBytes) return false;
  *out = std::string_view(reinterpret_cast<const char*>(bytes), length);
  return true;
}

bool ReadInBytes(VYNSlot bytes, VYNSlot size_word, void* out, size_t n) {
  uint32_t size = 0;
  // A size word larger than n is accepted, but only n bytes are copied.
  if (bytes == 0 || !ReadWord(size_word, &size) || size < n) return false;
  std::memcpy(out, reinterpret_cast<const void*>(bytes), n);
  return true;
}

std::string ReadBoundedText(VYNSlot bytes, uint32_t capacity) {
  if (bytes == 0 || capacity == 0) return std::string();
  const char* p = reinterpret_cast<const char*>(bytes);
  size_t n = 0;
  while (n < capacity && p[n] != '\0') ++n;
  return std::string(p, n);
}

bool ReadInOutText(VYNSlot buffer, VYNSlot capacity_word, std::string* out) {
  uint32_t capacity = 0;
  if (buffer == 0 || !ReadWord(capacity_word, &capacity)) return false;
  *out = ReadBoundedText(buffer, capacity);
  return true;
}

namespace {

VYNCode WriteOut(VYNSlot buffer, VYNSlot capacity_word, const void* bytes, size_t size, bool nul,
                 VYNCode unusable) {
  uint32_t capacity = 0;
  if (!ReadWord(capacity_word, &capacity)) return unusable;
  // Sizes that cannot be stored in the 32-bit word are refused as unusable.
  if (size > UINT32_MAX - 1) return unusable;
  uint32_t need = static_cast<uint32_t>(size);
  // With capacity 4 and "hello", need 5 exceeds 4, so the word becomes 5 and nothing is copied.
  if (need > capacity || (buffer == 0 && need > 0)) {
    SetWord(capacity_word, need);
    return VYN_VBtS;
  }
  // A null buffer gets here only with nothing to write: the count alone answers.
  if (buffer != 0) {
    char* out = reinterpret_cast<char*>(buffer);
    if (need > 0) std::memcpy(out, bytes, need);
    // A NUL when there is room, for modules that look for one; the count is what binds.
    if (nul && need < capacity) out[need] = '\0';
  }
  // The word ends up holding the byte count rather than the capacity, so capacity 16 with "hello"
  // becomes 5.
  SetWord(capacity_word, need);
  return VYN_OK;
}

}  // namespace

VYNCode WriteOutText(VYNSlot buffer, VYNSlot capacity_word, std::string_view value,
                     VYNCode unusable) {
  return WriteOut(buffer, capacity_word, value.data(), value.size(), true, unusable);
}

VYNCode WriteOutBytes(VYNSlot buffer, VYNSlot capacity_word, const void* bytes, uint32_t n,
                      VYNCode unusable) {
  return WriteOut(buffer, capacity_word, bytes, n, false, unusable);
}

VYNCode WriteTwoOutTexts(std::string_view first, VYNSlot b1, VYNSlot s1, std::string_view second,
                         VYNSlot b2, VYNSlot s2) {
  if (s1 == 0 || s2 == 0) return VYN_VUnk;
  // The comparison excludes the NUL, matching WriteOut. For example, a 27-byte name against
  // capacity 4 stores 27 and 1 and writes nothing, so the module can grow both buffers and retry.
  if (first.size() > WordAt(s1) || second.size() > WordAt(s2)) {
    SetWord(s1, static_cast<uint32_t>(first.size()));
    SetWord(s2, static_cast<uint32_t>(second.size()));
    return VYN_VBtS;
  }
  // Each pair is then written on its own; if the first write fails, the second pair is left
  // untouched.
  VYNCode rc = WriteOutText(b1, s1, first);
  if (rc != VYN_OK) return rc;
  return WriteOutText(b2, s2, second);
}

}  // namespace host::bridge
