#include "foundation/object.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

namespace {

// Written while the module initialises, read by every allocation afterwards; relaxed loads are
// enough because the host publishes the context before it sends any other message.
std::atomic<VYNAllocate> g_host_allocate{nullptr};
std::atomic<VYNFree> g_host_free{nullptr};

// Bytes in front of each block handed out. The tag is the last of them, so it sits right before
// the address the caller receives; the rest keep that address aligned for any object (a block
// one byte past an allocator's address would misalign every pointer, count and atomic in it).
constexpr std::size_t kHeader = alignof(std::max_align_t);
static_assert(kHeader >= 1 && (kHeader & (kHeader - 1)) == 0);

}  // namespace

void VYNSetAllocationHooks(VYNAllocate allocate, VYNFree free) {
  g_host_allocate.store(allocate, std::memory_order_release);
  g_host_free.store(free, std::memory_order_release);
}

void* VYNAllocateMemory(std::size_t size) {
  VYNAllocate host_allocate = g_host_allocate.load(std::memory_order_acquire);
  uint8_t* block;
  if (host_allocate != nullptr) {
    // The host's size word is 32 bits; larger requests fail like any refused allocation.
    if (size > 0xFFFFFFFFu - kHeader) return nullptr;
    block = static_cast<uint8_t*>(host_allocate(static_cast<uint32_t>(size + kHeader)));
    if (block == nullptr) return nullptr;
    block[kHeader - 1] = kVYNHostBlockTag;
  } else {
    if (size > SIZE_MAX - kHeader) throw VYNObject::MemoryAllocationFailure();
    block = static_cast<uint8_t*>(std::malloc(size + kHeader));
    if (block == nullptr) throw VYNObject::MemoryAllocationFailure();
    block[kHeader - 1] = kVYNRuntimeBlockTag;
  }
  return block + kHeader;
}

void* VYNAllocateMemoryOrThrow(std::size_t size) {
  void* block = VYNAllocateMemory(size);
  if (block == nullptr) throw VYNObject::MemoryAllocationFailure();
  return block;
}

void VYNFreeMemory(void* block) noexcept {
  if (block == nullptr) return;
  uint8_t* start = static_cast<uint8_t*>(block) - kHeader;
  VYNFree host_free = g_host_free.load(std::memory_order_acquire);
  if (start[kHeader - 1] == kVYNHostBlockTag && host_free != nullptr) {
    host_free(start);
  } else {
    std::free(start);
  }
}

void* VYNObject::operator new(std::size_t size) { return VYNAllocateMemoryOrThrow(size); }

void VYNObject::operator delete(void* block) noexcept { VYNFreeMemory(block); }
