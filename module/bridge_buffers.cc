#include "module/bridge_buffers.h"

#include <cstring>

#include "foundation/object.h"

namespace module::detail {

InText::InText(const VYNString& text, bool copy) : size_(text.Length() + 1) {
  if (copy) {
    copy_ = static_cast<char*>(VYNAllocateMemoryOrThrow(size_));
    std::memcpy(copy_, text.CString(), size_);
    bytes_ = copy_;
  } else {
    // The host only reads an in-text; the string's buffer stays valid for the call.
    bytes_ = const_cast<char*>(text.CString());
  }
}

InText::~InText() { VYNFreeMemory(copy_); }

OutText::OutText(uint32_t capacity)
    : buffer_(static_cast<char*>(VYNAllocateMemoryOrThrow(capacity == 0 ? 1 : capacity))),
      capacity_(capacity == 0 ? 1 : capacity),
      size_(capacity_) {
  // Zeroed so that a host which writes a NUL-terminated text without a count is still read
  // correctly by the in/out services (VRfA, VRCP).
  std::memset(buffer_, 0, capacity_);
}

OutText::~OutText() { VYNFreeMemory(buffer_); }

void OutText::Grow() {
  if (size_ > capacity_) {
    char* grown = static_cast<char*>(VYNAllocateMemoryOrThrow(size_));
    std::memset(grown, 0, size_);
    VYNFreeMemory(buffer_);
    buffer_ = grown;
    capacity_ = size_;
  }
  Reset();
}

VYNString OutText::Value() const {
  return VYNString(buffer_, size_ < capacity_ ? size_ : capacity_);
}

}  // namespace module::detail
