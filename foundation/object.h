// Roots of the class library and its allocator.
//
// Every block the library allocates goes through VYNAllocateMemory / VYNFreeMemory. Until the host
// installs its allocate/free pair (at the module's initialise message) blocks come from the
// runtime heap; afterwards from the host. Each block carries one tag byte right in front of the
// address handed out, so a block is always freed by the allocator it came from, whichever pair is
// installed at the time. The tag ends a small header that keeps the address aligned for any
// object (alignof(std::max_align_t)).
//
// Thread safety: the hooks are written while the module initialises and only read afterwards.
#ifndef VYN_FOUNDATION_OBJECT_H_
#define VYN_FOUNDATION_OBJECT_H_

#include <cstddef>
#include <cstdint>

#include "vyn/abi.h"

// Root of the library's classes. Library objects allocate through the hooks.
class VYNObject {
 public:
  virtual ~VYNObject() = default;

  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;

  class MemoryAllocationFailure;
};

// Root of the library's exceptions. Each concrete exception is its own class and carries no data.
class VYNException : public VYNObject {};

// Thrown when the runtime heap is exhausted, and when the host's allocator returns null where the
// caller cannot hand a null block back (a string or buffer that must grow).
class VYNObject::MemoryAllocationFailure : public VYNException {};

// Tag byte stored in front of each block.
inline constexpr uint8_t kVYNHostBlockTag = 0x55;     // came from the host's allocate
inline constexpr uint8_t kVYNRuntimeBlockTag = 0xAA;  // came from the runtime heap

// Installs (or, with nulls, removes) the host's allocate/free pair.
void VYNSetAllocationHooks(VYNAllocate allocate, VYNFree free);

// Allocates size bytes (size + the header are asked for; the tag byte is the header's last).
// With the host's allocator installed a failure returns null; on the runtime heap it throws
// VYNObject::MemoryAllocationFailure.
void* VYNAllocateMemory(std::size_t size);

// Frees a block from VYNAllocateMemory; null does nothing.
void VYNFreeMemory(void* block) noexcept;

// Like VYNAllocateMemory, but never returns null: throws VYNObject::MemoryAllocationFailure.
void* VYNAllocateMemoryOrThrow(std::size_t size);

#endif  // VYN_FOUNDATION_OBJECT_H_
