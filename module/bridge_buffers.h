// Buffers that carry texts across the bridge, shared by the host and database wrappers.
//
// InText passes a string's own bytes (or an exact-size copy) with a size word counting the NUL.
// OutText is a growable receive buffer: its capacity word goes to the host, and Grow() follows a
// VBtS answer. Both allocate through the library's allocator, so after VIni the blocks come from
// and go back to the host.
#ifndef VYN_MODULE_BRIDGE_BUFFERS_H_
#define VYN_MODULE_BRIDGE_BUFFERS_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "vyn/abi.h"

namespace module {

// Initial capacities of out-text buffers.
inline constexpr uint32_t kDefaultOutCapacity = 32;
inline constexpr uint32_t kTagBodyOutCapacity = 63;
inline constexpr uint32_t kActionNameOutCapacity = 64;
inline constexpr uint32_t kFilesFolderOutCapacity = 256;

}  // namespace module

namespace module::detail {

class InText {
 public:
  // copy: the host receives an exact-size heap copy instead of the string's own buffer.
  InText(const VYNString& text, bool copy);
  ~InText();
  InText(const InText&) = delete;
  InText& operator=(const InText&) = delete;

  VYNSlot bytes() const { return reinterpret_cast<VYNSlot>(bytes_); }
  VYNSlot size() const { return reinterpret_cast<VYNSlot>(&size_); }

 private:
  char* bytes_;
  char* copy_ = nullptr;
  uint32_t size_;
};

class OutText {
 public:
  explicit OutText(uint32_t capacity);
  ~OutText();
  OutText(const OutText&) = delete;
  OutText& operator=(const OutText&) = delete;

  VYNSlot buffer() const { return reinterpret_cast<VYNSlot>(buffer_); }
  VYNSlot size() const { return reinterpret_cast<VYNSlot>(&size_); }
  char* data() { return buffer_; }
  uint32_t capacity() const { return capacity_; }

  // Before a call: the size word holds the capacity.
  void Reset() { size_ = capacity_; }
  // After VBtS: grows to exactly the size the host asked for (never shrinks), then Reset().
  void Grow();
  // After success: the value, never more bytes than the buffer holds.
  VYNString Value() const;

 private:
  char* buffer_;
  uint32_t capacity_;
  uint32_t size_;
};

}  // namespace module::detail

#endif  // VYN_MODULE_BRIDGE_BUFFERS_H_
