#include "host/bridge/text_io.h"

#include <cstring>

namespace host::bridge {

bool ReadInText(VYNSlot bytes, VYNSlot size_word, std::string* out) {
  if (bytes == 0 || size_word == 0) return false;
  uint32_t size;
  std::memcpy(&size, reinterpret_cast<const void*>(size_word), sizeof size);
  if (size == 0 || size > kMaxInTextBytes) return false;
  out->assign(reinterpret_cast<const char*>(bytes), size - 1);
  return true;
}

std::string ReadBoundedText(VYNSlot bytes, uint32_t capacity) {
  if (bytes == 0 || capacity == 0) return std::string();
  const char* p = reinterpret_cast<const char*>(bytes);
  size_t n = 0;
  while (n < capacity && p[n] != '\0') ++n;
  return std::string(p, n);
}

VYNCode WriteOutText(VYNSlot buffer, VYNSlot capacity_word, std::string_view value) {
  if (capacity_word == 0) return VYN_VUnk;
  uint32_t capacity;
  std::memcpy(&capacity, reinterpret_cast<const void*>(capacity_word), sizeof capacity);
  if (value.size() > UINT32_MAX - 1) return VYN_VUnk;
  uint32_t need = static_cast<uint32_t>(value.size());
  if (need > capacity || (buffer == 0 && need > 0)) {
    std::memcpy(reinterpret_cast<void*>(capacity_word), &need, sizeof need);
    return VYN_VBtS;
  }
  char* out = reinterpret_cast<char*>(buffer);
  if (need > 0) std::memcpy(out, value.data(), need);
  // A NUL when there is room, for modules that look for one; the count is what binds.
  if (need < capacity) out[need] = '\0';
  std::memcpy(reinterpret_cast<void*>(capacity_word), &need, sizeof need);
  return VYN_OK;
}

}  // namespace host::bridge
