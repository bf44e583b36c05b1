/*
 * Implements the value types: a byte block, two growable arrays, a splitter, a hashed name and a
 * dotted IPv4 parser. The byte block and both arrays reallocate to exactly the new size whenever
 * they grow. The raw array zero-fills new items and can dispose of items on Clear, while the
 * string array constructs its items in place. The splitter records each piece's start offset in a
 * VYNArray and cuts the pieces out only when they are asked for. The identifier's hash is a
 * table-driven reflected CRC, and equality compares only that hash.
 */
#include "foundation/values.h"

#include <cstring>
#include <new>
#include <utility>

// ---- VYNBuffer ------------------------------------------------------------------------------

VYNBuffer::VYNBuffer(uint32_t size, uint32_t flags) { Resize(size, flags & kZeroAdded); }

// With a zero length Resize returns at once and nothing is copied, so data_ stays null.
VYNBuffer::VYNBuffer(const VYNString& bytes) {
  Resize(bytes.Length(), 0);
  if (size_ != 0) std::memcpy(data_, bytes.CString(), size_);
}

VYNBuffer::VYNBuffer(const VYNBuffer& other) {
  Resize(other.size_, 0);
  if (size_ != 0) std::memcpy(data_, other.data_, size_);
}

// Copy-and-swap: the new bytes are allocated in copy before anything here changes, so a failed
// allocation leaves this buffer as it was, and the old block is freed when copy is destroyed.
VYNBuffer& VYNBuffer::operator=(const VYNBuffer& other) {
  if (this != &other) {
    VYNBuffer copy(other);
    std::swap(data_, copy.data_);
    std::swap(size_, copy.size_);
    std::swap(allocated_, copy.allocated_);
  }
  return *this;
}

VYNBuffer::~VYNBuffer() { VYNFreeMemory(data_); }

// Shrinking keeps the block and its bytes, and allocated_ keeps the old figure; a later growth
// still allocates a fresh block even if the old one was large enough.
void VYNBuffer::Resize(uint32_t size, uint32_t flags) {
  if (size <= size_) {
    size_ = size;
    return;
  }
  // For example, 8 bytes grown to 12 with kKeepOld | kZeroAdded copies 8 and zeroes 4; without
  // kKeepOld, kept is 0, so with kZeroAdded all 12 bytes are zeroed.
  uint8_t* data = static_cast<uint8_t*>(VYNAllocateMemoryOrThrow(size));
  const uint32_t kept = (flags & kKeepOld) != 0 ? size_ : 0;
  if (kept != 0) std::memcpy(data, data_, kept);
  if ((flags & kZeroAdded) != 0) std::memset(data + kept, 0, size - kept);
  VYNFreeMemory(data_);
  data_ = data;
  size_ = size;
  allocated_ = size;
}

// ---- VYNArray -------------------------------------------------------------------------------

namespace {

// An index past the end grows the array to index + 1 items; the last index has no such count.
uint32_t CountThrough(uint32_t index) {
  // 0xFFFFFFFF + 1 would wrap to 0, so that index is reported as an allocation failure instead of
  // growing to nothing.
  if (index == 0xFFFFFFFFu) throw VYNObject::MemoryAllocationFailure();
  return index + 1;
}

}  // namespace

VYNArray::VYNArray(DisposeFunction dispose) : dispose_(dispose) {}

VYNArray::~VYNArray() { Clear(); }

// Callers pass a count above count_; old items are copied bitwise and the added tail is zeroed, so
// every slot that At adds past the end reads 0.
void VYNArray::Grow(uint32_t count) {
  Item* items = static_cast<Item*>(VYNAllocateMemoryOrThrow(size_t{count} * sizeof(Item)));
  if (count_ != 0) std::memcpy(items, items_, size_t{count_} * sizeof(Item));
  std::memset(items + count_, 0, size_t{count - count_} * sizeof(Item));
  VYNFreeMemory(items_);
  items_ = items;
  count_ = count;
}

VYNArray::Item& VYNArray::At(uint32_t index) {
  if (index >= count_) Grow(CountThrough(index));
  return items_[index];
}

// Grow raises count_ by one first, so count_ - 1 - index counts the items from index to the old
// end; for example, count 3 and index 1 grow to 4 and move 2 items up one slot.
void VYNArray::InsertAt(Item item, uint32_t index) {
  if (index > count_) index = count_;
  Grow(CountThrough(count_));
  std::memmove(items_ + index + 1, items_ + index, size_t{count_ - 1 - index} * sizeof(Item));
  items_[index] = item;
}

void VYNArray::Clear() {
  // Items are disposed in index order before the storage is freed; afterwards the array is empty
  // and can be used again.
  if (dispose_ != nullptr) {
    for (uint32_t i = 0; i < count_; ++i) dispose_(items_[i]);
  }
  VYNFreeMemory(items_);
  items_ = nullptr;
  count_ = 0;
}

// ---- VYNStringArray -------------------------------------------------------------------------

VYNStringArray::~VYNStringArray() { Clear(); }

// Strings are not moved bitwise: each old item is move-constructed into the new storage and then
// destroyed, and the added slots are default-constructed.
void VYNStringArray::Grow(uint32_t count) {
  auto* items =
      static_cast<VYNString*>(VYNAllocateMemoryOrThrow(size_t{count} * sizeof(VYNString)));
  for (uint32_t i = 0; i < count_; ++i) {
    new (items + i) VYNString(std::move(items_[i]));
    items_[i].~VYNString();
  }
  for (uint32_t i = count_; i < count; ++i) new (items + i) VYNString();
  VYNFreeMemory(items_);
  items_ = items;
  count_ = count;
}

VYNString& VYNStringArray::At(uint32_t index) {
  if (index >= count_) Grow(CountThrough(index));
  return items_[index];
}

void VYNStringArray::InsertAt(const VYNString& item, uint32_t index) {
  VYNString copy(item);  // item may be one of this array's own items, which move below
  if (index > count_) index = count_;
  Grow(CountThrough(count_));
  // The shift runs from the new last slot down to index + 1, each slot taking its left neighbour,
  // so the slot at index is overwritten last.
  for (uint32_t i = count_ - 1; i > index; --i) items_[i] = std::move(items_[i - 1]);
  items_[index] = std::move(copy);
}

// Items are destroyed one by one because the storage is raw memory filled by placement new.
void VYNStringArray::Clear() {
  for (uint32_t i = 0; i < count_; ++i) items_[i].~VYNString();
  VYNFreeMemory(items_);
  items_ = nullptr;
  count_ = 0;
}

// ---- VYNStringSplit -------------------------------------------------------------------------

VYNStringSplit::VYNStringSplit(const VYNString& source, const VYNString& separator,
                               bool case_insensitive)
    : source_(source), separator_(separator), case_insensitive_(case_insensitive) {
  // An empty source or separator leaves starts_ empty, so Count is 0: no pieces rather than one
  // empty piece.
  const uint32_t length = source_.Length();
  const uint32_t step = separator_.Length();
  if (length == 0 || step == 0) return;
  const uint32_t flags = case_insensitive_ ? VYNString::kCaseInsensitive : 0;
  uint32_t start = 0;
  starts_.InsertAt(start, 0);
  uint32_t found;
  // Each search resumes just past the last match, so matches never overlap: "a--b---c" at "--"
  // records starts 0, 3 and 6, and a separator at the very end records a start equal to the
  // length, which gives an empty last piece.
  while (source_.Find(separator_, start, VYNString::kToEnd, flags, &found)) {
    start = found + step;
    starts_.InsertAt(start, starts_.Count());
  }
}

VYNString VYNStringSplit::Piece(uint32_t index) const {
  const uint32_t count = starts_.Count();
  if (index >= count) return VYNString();
  const auto start = static_cast<uint32_t>(starts_.At(index));
  // A piece ends where the separator before the next start begins: for "a,,b" at "," the starts
  // are 0, 2 and 3, so piece 1 runs from 2 to 3 - 1 = 2 and is empty, and the last piece runs to
  // the end of the source.
  const uint32_t end = index + 1 < count
                           ? static_cast<uint32_t>(starts_.At(index + 1)) - separator_.Length()
                           : source_.Length();
  return source_.Substring(start, end - start);
}

// ---- VYNIdentifier --------------------------------------------------------------------------

namespace {

// The CRC-32 table (reflected polynomial 0xEDB88320) with the three entries this hash has always
// used in their place. Stored field names carry hashes, so the table must never change.
struct HashTable {
  uint32_t entry[256];
  // The table is built at compile time: each entry is the bytewise reflected CRC step taken over
  // eight bits, and then the three listed entries are overwritten.
  constexpr HashTable() : entry() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entry[i] = c;
    }
    entry[28] = 0x14045C4Fu;
    entry[40] = 0x35B5A9FAu;
    entry[177] = 0xBC66B31Au;
  }
};
constexpr HashTable kHashTable;

// Case-insensitive names hash a lower-cased copy, so "ABC" and "abc" hash alike while Name keeps
// the original spelling.
uint32_t HashName(const VYNString& name, bool case_insensitive) {
  if (!case_insensitive) return VYNIdentifier::HashBytes(name.CString(), name.Length());
  VYNString lower(name);
  lower.ToLower();
  return VYNIdentifier::HashBytes(lower.CString(), lower.Length());
}

}  // namespace

// c starts at 0, so no bytes give ~0 = 0xFFFFFFFF, and a single byte b gives ~entry[b].
uint32_t VYNIdentifier::HashBytes(const char* bytes, uint32_t count) {
  uint32_t c = 0;
  for (uint32_t i = 0; i < count; ++i) {
    c = kHashTable.entry[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFFu] ^ (c >> 8);
  }
  return ~c;
}

VYNIdentifier::VYNIdentifier() : hash_(HashBytes("", 0)) {}

VYNIdentifier::VYNIdentifier(const VYNString& name, bool case_insensitive)
    : name_(name), hash_(HashName(name, case_insensitive)) {}

// name_ is declared before hash_, so it is already constructed when HashName reads it here.
VYNIdentifier::VYNIdentifier(const char* name, bool case_insensitive)
    : name_(name), hash_(HashName(name_, case_insensitive)) {}

// ---- VYNIPAddress ---------------------------------------------------------------------------

VYNIPAddress::VYNIPAddress(const VYNString& text) {
  // Exactly four dot-separated pieces are required; any early return leaves the value 0, the empty
  // text and valid_ false.
  VYNStringSplit parts(text, ".");
  if (parts.Count() != 4) return;
  uint32_t value = 0;
  VYNString normal;
  for (uint32_t i = 0; i < 4; ++i) {
    const double part = parts.Piece(i).ToFloat();
    // Truncated toward zero the part must lie in 0-255; the test on the double also turns away
    // NaN and values no integer type could hold.
    if (!(part > -1.0 && part < 256.0)) return;
    const auto byte = static_cast<uint32_t>(part);
    value = value << 8 | byte;
    if (i != 0) normal.Append('.');
    normal.Append(VYNString::FromInteger(byte));
  }
  // The fields are set only after all four parts pass, so a rejected address never holds a partial
  // value.
  value_ = value;
  text_ = normal;
  valid_ = true;
}
