#include "foundation/wipe.h"

#include <cstring>

void VYNWipeMemory(void* block, std::size_t size) noexcept {
  if (block == nullptr || size == 0) return;
  std::memset(block, 0, size);
  // The empty asm takes the block as an input and clobbers memory, so the stores above are
  // observable and survive dead-store elimination (the block is usually freed right after).
  __asm__ __volatile__("" : : "r"(block) : "memory");
}
