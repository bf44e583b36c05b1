// VYNString: the library's reference-counted, copy-on-write byte string, and its text operations.
//
// A VYNString is a handle holding one pointer to a shared representation (buffer, capacity,
// length, reference count, lock flag). Copies share the representation; the first change made
// through a handle whose representation is shared detaches it. Capacity is always the smallest
// multiple of 32 greater than the length the representation was made for, and the buffer always
// holds a NUL at index Length(). Bytes are signed chars; case mapping is ASCII only.
//
// Positions and counts are unsigned 32-bit; kToEnd (the count -1) means "up to the end". A
// position at or past the end makes a changing operation do nothing.
//
// Thread safety: a handle is used by one thread at a time, but representations may be shared
// between threads (module-wide constants, the shared empty string), so reference counts are
// atomic. The empty representation is process-wide, made on first use and never freed.
#ifndef VYN_FOUNDATION_BYTE_STRING_H_
#define VYN_FOUNDATION_BYTE_STRING_H_

#include <cstdint>

#include "foundation/object.h"

class VYNString {
 public:
  static constexpr uint32_t kToEnd = 0xFFFFFFFFu;

  // Flags of Find and ReplaceAll.
  static constexpr uint32_t kCaseInsensitive = 1;  // compare the upper-case forms
  static constexpr uint32_t kBackward = 2;         // search from the end toward the start
  static constexpr uint32_t kResumeAtInsert = 4;   // ReplaceAll: next search starts at the insert

  // Results of Compare.
  static constexpr VYNCode kLess = VYN_CODE('L', 'e', 's', 's');
  static constexpr VYNCode kEqual = VYN_CODE('E', 'q', 'u', ' ');
  static constexpr VYNCode kGreater = VYN_CODE('G', 'r', 't', 'r');

  VYNString();  // shares the empty representation
  explicit VYNString(char c);
  VYNString(const char* text);  // NOLINT: NUL-terminated; null is empty
  VYNString(const char* bytes, uint32_t count);
  VYNString(const VYNString& other);             // shares
  VYNString(VYNString&& other) noexcept;         // leaves other empty
  VYNString& operator=(const VYNString& other);  // shares
  VYNString& operator=(VYNString&& other) noexcept;
  ~VYNString();

  uint32_t Length() const;
  uint32_t Capacity() const;
  bool IsEmpty() const { return Length() == 0; }
  const char* CString() const;  // NUL-terminated; valid until the next change

  char CharAt(uint32_t index) const;  // at Length() reads the NUL; past it returns 0
  void SetCharAt(uint32_t index, char c);

  void Assign(char c);
  void Assign(const char* text);
  void Assign(const char* bytes, uint32_t count);
  void Assign(const VYNString& other);  // shares

  void Clear();  // becomes the shared empty string

  void Append(char c);
  void Append(const char* text);
  void Append(const char* bytes, uint32_t count);
  void Append(const VYNString& other);

  // The position is clamped to the length.
  void Insert(uint32_t position, char c);
  void Insert(uint32_t position, const char* text);
  void Insert(uint32_t position, const char* bytes, uint32_t count);
  void Insert(uint32_t position, const VYNString& other);

  void Remove(uint32_t position, uint32_t count = kToEnd);
  VYNString Substring(uint32_t position, uint32_t count = kToEnd) const;

  // Replaces count bytes at position; returns the new length minus the old.
  int32_t Replace(uint32_t position, uint32_t count, const char* replacement);
  int32_t Replace(uint32_t position, uint32_t count, const VYNString& replacement);

  // Replaces every match of pattern; returns the number of replacements.
  uint32_t ReplaceAll(const VYNString& pattern, const VYNString& replacement, uint32_t flags = 0);

  // Boyer-Moore-Horspool search over range bytes from start (backward: ending at start).
  // On a match stores the offset of its first byte in *position (when not null).
  bool Find(char pattern, uint32_t start = 0, uint32_t range = kToEnd, uint32_t flags = 0,
            uint32_t* position = nullptr) const;
  bool Find(const char* pattern, uint32_t start = 0, uint32_t range = kToEnd, uint32_t flags = 0,
            uint32_t* position = nullptr) const;
  bool Find(const VYNString& pattern, uint32_t start = 0, uint32_t range = kToEnd,
            uint32_t flags = 0, uint32_t* position = nullptr) const;

  // An empty pattern gives false.
  bool BeginsWith(const char* text, bool case_insensitive = false) const;
  bool BeginsWith(const VYNString& text, bool case_insensitive = false) const;
  bool EndsWith(const char* text, bool case_insensitive = false) const;
  bool EndsWith(const VYNString& text, bool case_insensitive = false) const;

  // kLess, kEqual or kGreater, comparing signed bytes (upper-case forms when case-insensitive).
  VYNCode Compare(const char* text, bool case_insensitive = false) const;
  VYNCode Compare(const char* bytes, uint32_t count, bool case_insensitive = false) const;
  VYNCode Compare(const VYNString& other, bool case_insensitive = false) const;

  // Remove leading / trailing bytes found in set; return the count removed.
  uint32_t TrimLeft(const char* set = " \t\r\n");
  uint32_t TrimRight(const char* set = " \t\r\n");
  // Removes up to max_count trailing copies of c; returns the count removed.
  uint32_t StripTrailing(char c, uint32_t max_count = kToEnd);

  void ToUpper(uint32_t position = 0, uint32_t count = kToEnd);
  void ToLower(uint32_t position = 0, uint32_t count = kToEnd);
  void Reverse();

  // Direct writing: LockBuffer returns the buffer grown to at least minimum_size bytes, or null
  // if it is already locked. UnlockBuffer sets the length (kToEnd: up to the first NUL), writes
  // the NUL and clears the lock; it does nothing when the buffer is not locked.
  char* LockBuffer(uint32_t minimum_size);
  void UnlockBuffer(uint32_t length = kToEnd);

  // Digits "0-9A-Z", padded with "0" to min_width (0 counts as 1). Radix 0 or above 36: empty.
  static VYNString FromInteger(uint32_t value, uint32_t radix = 10, uint32_t min_width = 0);
  static VYNString FromSignedInteger(int32_t value, uint32_t radix = 10, uint32_t min_width = 0);
  // Never fails: unusable text gives 0. Radix 10 skips "," (thousands separators).
  int32_t ToInteger(uint32_t radix = 10) const;
  double ToFloat() const;
  // printf("%*.<decimals>f", 4, value).
  static VYNString FormatFloat(double value, uint32_t decimals);
  // "true", "t", "yes", "y", "on" or "1", ignoring case.
  bool IsTrue() const;

  // A new string with '"', '&', '<', '>' and bytes 128-255 replaced by their references.
  VYNString HtmlEscape() const;
  // In place, from the last byte to the first; returns whether anything was replaced.
  bool UrlEscape(bool escape_separators = false);

  // The shared representation; opaque outside byte_string.cc.
  struct Rep;

 private:
  explicit VYNString(Rep* rep) : rep_(rep) {}

  // Makes the representation this handle's own and able to hold length bytes, keeping the bytes
  // that fit; with set_length the length becomes length (NUL written), otherwise it is kept.
  void Resize(uint32_t length, bool set_length);
  // Makes the representation this handle's own, keeping everything.
  void Detach();
  // Replaces count bytes at position (both within the string) by n bytes (which may lie in this
  // string's own buffer).
  void Splice(uint32_t position, uint32_t count, const char* bytes, uint32_t n);
  int32_t ReplaceBytes(uint32_t position, uint32_t count, const char* bytes, uint32_t n);

  Rep* rep_;
};

VYNString operator+(const VYNString& a, const VYNString& b);
VYNString operator+(const char* a, const VYNString& b);
VYNString operator+(const VYNString& a, const char* b);

#endif  // VYN_FOUNDATION_BYTE_STRING_H_
