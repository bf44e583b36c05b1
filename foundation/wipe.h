// Wiping secrets: key material, key schedules and plain texts are overwritten with zeros before
// their memory is given back, on every way out of the code that held them.
//
// VYNWipeMemory is a store the compiler may not drop as dead. VYNWiper wipes a block when it goes
// out of scope, so a function that fills a secret buffer registers it once, next to the buffer,
// and every return or exception after that point wipes it.
#ifndef VYN_FOUNDATION_WIPE_H_
#define VYN_FOUNDATION_WIPE_H_

#include <cstddef>

// Overwrites size bytes at block with zeros; null or 0 does nothing.
void VYNWipeMemory(void* block, std::size_t size) noexcept;

// Wipes [block, block + size) when destroyed. The block must outlive the wiper.
class VYNWiper {
 public:
  VYNWiper(void* block, std::size_t size) noexcept : block_(block), size_(size) {}
  VYNWiper(const VYNWiper&) = delete;
  VYNWiper& operator=(const VYNWiper&) = delete;
  ~VYNWiper() { VYNWipeMemory(block_, size_); }

  // Points the wiper at a block that replaced the first one (for example after it grew); the old
  // block is the caller's to wipe before it is freed.
  void Reset(void* block, std::size_t size) noexcept {
    block_ = block;
    size_ = size;
  }

 private:
  void* block_;
  std::size_t size_;
};

#endif  // VYN_FOUNDATION_WIPE_H_
