// Small values of the class library: the byte block, growable arrays, the string splitter, the
// hashed identifier and the IPv4 address. Each is owned by value and used by one thread at a time.
#ifndef VYN_FOUNDATION_VALUES_H_
#define VYN_FOUNDATION_VALUES_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "foundation/object.h"

// A plain byte block: no terminator, no sharing (copies duplicate the bytes).
class VYNBuffer : public VYNObject {
 public:
  static constexpr uint32_t kZeroAdded = 1;  // Resize/construct: added bytes are zero
  static constexpr uint32_t kKeepOld = 2;    // Resize: the old bytes are kept at the start

  explicit VYNBuffer(uint32_t size = 0, uint32_t flags = 0);
  explicit VYNBuffer(const VYNString& bytes);  // its length, no terminator
  VYNBuffer(const VYNBuffer& other);
  VYNBuffer& operator=(const VYNBuffer& other);
  ~VYNBuffer() override;

  // Growing allocates a new block of exactly the new size and frees the old; shrinking only
  // lowers the size.
  void Resize(uint32_t size, uint32_t flags);

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  uint32_t Size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t allocated_ = 0;
};

// A growable array of pointer-sized items with an optional dispose function. Storage is
// reallocated to exactly the new count whenever the count grows.
class VYNArray : public VYNObject {
 public:
  using Item = uintptr_t;
  using DisposeFunction = void (*)(Item item);

  explicit VYNArray(DisposeFunction dispose = nullptr);
  VYNArray(const VYNArray&) = delete;
  VYNArray& operator=(const VYNArray&) = delete;
  ~VYNArray() override;  // Clear()

  uint32_t Count() const { return count_; }
  // An index past the end first grows the array to index + 1 items (new items 0).
  Item& At(uint32_t index);
  // The index is clamped to the count; the items from it shift up by one.
  void InsertAt(Item item, uint32_t index);
  // Disposes every item in index order, frees the storage; the count becomes 0.
  void Clear();

 private:
  void Grow(uint32_t count);

  Item* items_ = nullptr;
  uint32_t count_ = 0;
  DisposeFunction dispose_;
};

// The same shape with VYNString items.
class VYNStringArray : public VYNObject {
 public:
  VYNStringArray() = default;
  VYNStringArray(const VYNStringArray&) = delete;
  VYNStringArray& operator=(const VYNStringArray&) = delete;
  ~VYNStringArray() override;

  uint32_t Count() const { return count_; }
  VYNString& At(uint32_t index);  // grows like VYNArray::At (new items empty)
  void InsertAt(const VYNString& item, uint32_t index);
  void Clear();

 private:
  void Grow(uint32_t count);

  VYNString* items_ = nullptr;
  uint32_t count_ = 0;
};

// Cuts a string at every occurrence of a separator.
class VYNStringSplit : public VYNObject {
 public:
  VYNStringSplit(const VYNString& source, const VYNString& separator,
                 bool case_insensitive = false);

  uint32_t Count() const { return starts_.Count(); }
  // Piece i, without its separator; an index at or past the count gives the empty string.
  VYNString Piece(uint32_t index) const;

 private:
  VYNString source_;
  VYNString separator_;
  bool case_insensitive_;
  mutable VYNArray starts_;
};

// A name and its 32-bit hash. Names are compared by hash.
class VYNIdentifier : public VYNObject {
 public:
  VYNIdentifier();                                                     // empty name
  VYNIdentifier(const VYNString& name, bool case_insensitive = true);  // NOLINT
  VYNIdentifier(const char* name, bool case_insensitive = true);       // NOLINT

  const VYNString& Name() const { return name_; }
  uint32_t Hash() const { return hash_; }
  bool operator==(const VYNIdentifier& other) const { return hash_ == other.hash_; }

  // The modified reflected CRC of the bytes (c starts at 0, result complemented).
  static uint32_t HashBytes(const char* bytes, uint32_t count);

 private:
  VYNString name_;
  uint32_t hash_;
};

// An IPv4 address: the value (first dotted part most significant) and its normalised text.
class VYNIPAddress : public VYNObject {
 public:
  VYNIPAddress() = default;
  explicit VYNIPAddress(const VYNString& text);  // see IsValid()

  bool IsValid() const { return valid_; }
  uint32_t Value() const { return value_; }
  const VYNString& Text() const { return text_; }

 private:
  uint32_t value_ = 0;
  VYNString text_;
  bool valid_ = false;
};

#endif  // VYN_FOUNDATION_VALUES_H_
