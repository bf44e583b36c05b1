#include "foundation/byte_string.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// The shared representation. A representation and its first buffer are one block (the buffer
// follows the fields); a buffer that outgrows it is a block of its own.
struct VYNString::Rep {
  char* buffer;               // NUL-terminated at length
  uint32_t capacity;          // bytes in buffer; a multiple of 32, greater than length
  uint32_t length;            // bytes in use, without the NUL
  std::atomic<int32_t> refs;  // handles sharing this representation
  uint8_t locked;             // LockBuffer handed the buffer out

  char* InlineBuffer() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

using Rep = VYNString::Rep;

// The longest string: its capacity must still fit in 32 bits.
constexpr uint32_t kMaxLength = 0xFFFFFFFFu - 32u;

// Smallest multiple of 32 greater than length.
inline uint32_t CapacityFor(uint32_t length) { return (length / 32u + 1u) * 32u; }

// ASCII-only case maps; every other byte maps to itself.
struct CaseTables {
  uint8_t upper[256];
  uint8_t lower[256];
  constexpr CaseTables() : upper(), lower() {
    for (int i = 0; i < 256; ++i) {
      upper[i] = static_cast<uint8_t>(i >= 'a' && i <= 'z' ? i - 32 : i);
      lower[i] = static_cast<uint8_t>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    }
  }
};
constexpr CaseTables kCase;

inline uint8_t Upper(char c) { return kCase.upper[static_cast<uint8_t>(c)]; }

// The process-wide empty representation. It lives in static storage (nothing to allocate, so
// it is made on first use without a lock and never freed) and holds one reference of its own,
// so it is always shared and every change made through a handle detaches from it first.
Rep* EmptyRep() {
  static char empty_buffer[32] = {};
  static Rep empty{empty_buffer, 32, 0, {1}, 0};
  return &empty;
}

inline Rep* Share(Rep* rep) {
  rep->refs.fetch_add(1, std::memory_order_relaxed);
  return rep;
}

inline bool IsUnshared(const Rep* rep) { return rep->refs.load(std::memory_order_acquire) == 1; }

void Release(Rep* rep) {
  // The empty representation's own reference keeps it from ever reaching zero.
  if (rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    if (rep->buffer != rep->InlineBuffer()) VYNFreeMemory(rep->buffer);
    rep->~Rep();
    VYNFreeMemory(rep);
  }
}

// A new unshared representation for length bytes (contents undefined, NUL written at length).
Rep* NewRep(uint32_t length) {
  if (length > kMaxLength) throw VYNObject::MemoryAllocationFailure();
  uint32_t capacity = CapacityFor(length);
  void* block = VYNAllocateMemoryOrThrow(sizeof(Rep) + capacity);
  Rep* rep = new (block) Rep;
  rep->buffer = rep->InlineBuffer();
  rep->capacity = capacity;
  rep->length = length;
  rep->refs.store(1, std::memory_order_relaxed);
  rep->locked = 0;
  rep->buffer[length] = '\0';
  return rep;
}

Rep* NewRep(const char* bytes, uint32_t count) {
  if (count == 0) return Share(EmptyRep());
  Rep* rep = NewRep(count);
  std::memcpy(rep->buffer, bytes, count);
  return rep;
}

// Whether bytes point into the representation's buffer (the source of a change may be the
// string itself, and the change may move or free that buffer).
inline bool Overlaps(const Rep* rep, const char* bytes) {
  auto p = reinterpret_cast<uintptr_t>(bytes);
  auto b = reinterpret_cast<uintptr_t>(rep->buffer);
  return p >= b && p < b + rep->capacity;
}

inline uint32_t TextLength(const char* text) {
  if (text == nullptr) return 0;
  size_t n = std::strlen(text);
  if (n > kMaxLength) throw VYNObject::MemoryAllocationFailure();
  return static_cast<uint32_t>(n);
}

// ---- Boyer-Moore-Horspool -------------------------------------------------------------------
//
// The skip table has byte-wide entries. A pattern longer than 255 bytes would overflow them, so
// entries saturate at 255: a shorter skip never passes over a match, so results are unchanged
// (a wrapped entry could be 0, and the search would never move).

inline uint8_t SkipEntry(uint32_t distance) {
  return static_cast<uint8_t>(distance > 255u ? 255u : distance);
}

struct Identity {
  static uint8_t Map(uint8_t c) { return c; }
  static bool Equal(const uint8_t* a, const uint8_t* b, size_t n) {
    return std::memcmp(a, b, n) == 0;
  }
};

struct Folded {
  static uint8_t Map(uint8_t c) { return kCase.upper[c]; }
  static bool Equal(const uint8_t* a, const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (kCase.upper[a[i]] != kCase.upper[b[i]]) return false;
    }
    return true;
  }
};

// The exact forward search first runs a filter that tests many alignments at once: an
// alignment can only match where the text holds the pattern's first byte and, plen - 1 bytes
// on, its last byte; only those alignments are compared in full, lowest first, so the first
// match found is the one the skip loop would find. The filter returns the offset of a match,
// or -1 with *resume set to the first alignment it did not reach (its wide loads stop short of
// the window's end; the skip loop finishes from there).

#if defined(__SSE2__)

// Compares the candidates of mask (bit k: alignment at + k); the offset of a match or -1.
inline int64_t CheckCandidates(const uint8_t* text, size_t at, uint32_t mask,
                               const uint8_t* pattern, size_t plen) {
  while (mask != 0) {
    const size_t candidate = at + static_cast<size_t>(__builtin_ctz(mask));
    if (std::memcmp(text + candidate + 1, pattern + 1, plen - 2) == 0) {
      return static_cast<int64_t>(candidate);
    }
    mask &= mask - 1;
  }
  return -1;
}

#if defined(__x86_64__) || defined(__i386__)
// Thirty-two alignments a step with 256-bit compares, on processors that have them.
__attribute__((target("avx2"))) int64_t PrefilterAvx2(const uint8_t* text, size_t* at, size_t hi,
                                                      const uint8_t* pattern, size_t plen) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(pattern[0]));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(pattern[plen - 1]));
  size_t i = *at;
  // The last byte read in a step is i + plen - 1 + 31, below hi.
  while (i + plen + 31 <= hi) {
    const __m256i at_first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
    const __m256i at_last =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + plen - 1));
    const auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(at_first, first), _mm256_cmpeq_epi8(at_last, last))));
    const int64_t found = CheckCandidates(text, i, mask, pattern, plen);
    if (found >= 0) return found;
    i += 32;
  }
  *at = i;
  return -1;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

int64_t ExactPrefilter(const uint8_t* text, size_t lo, size_t hi, const uint8_t* pattern,
                       size_t plen, size_t* resume) {
  if (plen < 2) {
    const void* at = std::memchr(text + lo, pattern[0], hi - lo);
    *resume = hi;  // every alignment seen
    return at == nullptr ? -1 : static_cast<const uint8_t*>(at) - text;
  }
  size_t i = lo;
#if defined(__x86_64__) || defined(__i386__)
  if (HasAvx2()) {
    const int64_t found = PrefilterAvx2(text, &i, hi, pattern, plen);
    if (found >= 0) return found;
  }
#endif
  const __m128i first = _mm_set1_epi8(static_cast<char>(pattern[0]));
  const __m128i last = _mm_set1_epi8(static_cast<char>(pattern[plen - 1]));
  auto mask_at = [&](size_t at) {
    const __m128i at_first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const __m128i at_last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + plen - 1));
    return static_cast<uint32_t>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(at_first, first), _mm_cmpeq_epi8(at_last, last))));
  };
  // Thirty-two alignments a step while the loads stay below hi (the last byte read is
  // i + plen - 1 + 31), then sixteen.
  for (size_t width = 32; width >= 16; width -= 16) {
    while (i + plen + width - 1 <= hi) {
      uint32_t mask = mask_at(i);
      if (width == 32) mask |= mask_at(i + 16) << 16;
      const int64_t found = CheckCandidates(text, i, mask, pattern, plen);
      if (found >= 0) return found;
      i += width;
    }
  }
  *resume = i;
  return -1;
}

#else

int64_t ExactPrefilter(const uint8_t*, size_t lo, size_t, const uint8_t*, size_t, size_t* resume) {
  *resume = lo;
  return -1;
}

#endif

// Finds the first match lying in text[lo, hi); returns its offset or -1.
template <typename Fold>
int64_t SearchForward(const uint8_t* text, size_t lo, size_t hi, const uint8_t* pattern,
                      size_t plen) {
  const size_t final_start = hi - plen;
  size_t i = lo;
  if constexpr (std::is_same_v<Fold, Identity>) {
    const int64_t found = ExactPrefilter(text, lo, hi, pattern, plen, &i);
    if (found >= 0) return found;
    if (i > final_start) return -1;
  }
  uint8_t skip[256];
  std::memset(skip, SkipEntry(static_cast<uint32_t>(plen)), sizeof(skip));
  for (size_t j = 0; j + 1 < plen; ++j) {
    skip[Fold::Map(pattern[j])] = SkipEntry(static_cast<uint32_t>(plen - 1 - j));
  }
  const uint8_t last = Fold::Map(pattern[plen - 1]);
  while (i <= final_start) {
    const uint8_t c = Fold::Map(text[i + plen - 1]);
    if (c == last && Fold::Equal(text + i, pattern, plen - 1)) return static_cast<int64_t>(i);
    i += skip[c];
  }
  return -1;
}

// Finds the last match lying in text[lo, hi); returns its offset or -1.
template <typename Fold>
int64_t SearchBackward(const uint8_t* text, size_t lo, size_t hi, const uint8_t* pattern,
                       size_t plen) {
  uint8_t skip[256];
  std::memset(skip, SkipEntry(static_cast<uint32_t>(plen)), sizeof(skip));
  for (size_t j = plen - 1; j >= 1; --j) {
    skip[Fold::Map(pattern[j])] = SkipEntry(static_cast<uint32_t>(j));
  }
  const uint8_t first = Fold::Map(pattern[0]);
  int64_t i = static_cast<int64_t>(hi - plen);
  const int64_t low = static_cast<int64_t>(lo);
  while (i >= low) {
    const uint8_t c = Fold::Map(text[i]);
    if (c == first && Fold::Equal(text + i + 1, pattern + 1, plen - 1)) return i;
    i -= skip[c];
  }
  return -1;
}

// Find over a string's bytes; see the header for start, range and flags.
bool FindBytes(const char* text_chars, uint32_t length, const char* pattern_chars, uint32_t plen,
               uint32_t start, uint32_t range, uint32_t flags, uint32_t* position) {
  if (plen == 0 || length == 0) return false;
  size_t lo, hi;  // examined bytes: [lo, hi)
  if ((flags & VYNString::kBackward) != 0) {
    size_t last = start >= length ? length - 1 : start;
    hi = last + 1;
    lo = range >= hi ? 0 : hi - range;
  } else {
    if (start >= length) return false;
    lo = start;
    hi = range >= length - start ? length : size_t{start} + range;
  }
  if (plen > hi - lo) return false;
  auto text = reinterpret_cast<const uint8_t*>(text_chars);
  auto pattern = reinterpret_cast<const uint8_t*>(pattern_chars);
  int64_t found;
  if ((flags & VYNString::kBackward) != 0) {
    found = (flags & VYNString::kCaseInsensitive) != 0
                ? SearchBackward<Folded>(text, lo, hi, pattern, plen)
                : SearchBackward<Identity>(text, lo, hi, pattern, plen);
  } else {
    found = (flags & VYNString::kCaseInsensitive) != 0
                ? SearchForward<Folded>(text, lo, hi, pattern, plen)
                : SearchForward<Identity>(text, lo, hi, pattern, plen);
  }
  if (found < 0) return false;
  if (position != nullptr) *position = static_cast<uint32_t>(found);
  return true;
}

VYNCode CompareBytes(const char* a, uint32_t a_length, const char* b, uint32_t b_length,
                     bool case_insensitive) {
  uint32_t n = a_length < b_length ? a_length : b_length;
  for (uint32_t i = 0; i < n; ++i) {
    signed char x = static_cast<signed char>(case_insensitive ? Upper(a[i]) : a[i]);
    signed char y = static_cast<signed char>(case_insensitive ? Upper(b[i]) : b[i]);
    if (x != y) return x < y ? VYNString::kLess : VYNString::kGreater;
  }
  if (a_length == b_length) return VYNString::kEqual;
  return a_length < b_length ? VYNString::kLess : VYNString::kGreater;
}

bool EqualBytes(const char* a, const char* b, uint32_t n, bool case_insensitive) {
  if (!case_insensitive) return std::memcmp(a, b, n) == 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Named references of bytes 160-255, in byte order.
// clang-format off
constexpr const char* kHtmlNames[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
// clang-format on

// The replacement text of each byte ("" where the byte is copied unchanged).
struct HtmlTable {
  char text[256][10];
  uint8_t length[256];
  HtmlTable() : text(), length() {
    auto set = [this](int c, const char* s) {
      const size_t n = std::strlen(s);  // at most 8 ("&frac14;")
      std::memcpy(text[c], s, n < sizeof(text[c]) ? n : sizeof(text[c]) - 1);
      length[c] = static_cast<uint8_t>(n < sizeof(text[c]) ? n : sizeof(text[c]) - 1);
    };
    set('"', "&quot;");
    set('&', "&amp;");
    set('<', "&lt;");
    set('>', "&gt;");
    char numeric[8];
    for (int c = 128; c < 160; ++c) {
      std::snprintf(numeric, sizeof(numeric), "&#%03d", c);
      set(c, numeric);
    }
    char named[12];
    for (int c = 160; c < 256; ++c) {
      std::snprintf(named, sizeof(named), "&%s;", kHtmlNames[c - 160]);
      set(c, named);
    }
  }
};

const HtmlTable& Html() {
  static const HtmlTable table;
  return table;
}

bool IsUrlReserved(uint8_t c, bool escape_separators) {
  switch (c) {
    // clang-format off
    case ' ': case '"': case '#': case '$': case '%': case '&': case '+': case ';': case '<':
    case '=': case '>': case '?': case '[': case '\\': case ']': case '^': case '`': case '{':
    case '|': case '}': case '@':
      return true;
    case '/': case ':': case '~':
      return escape_separators;
    // clang-format on
    default: return false;
  }
}

}  // namespace

// ---- Construction and sharing ---------------------------------------------------------------

VYNString::VYNString() : rep_(Share(EmptyRep())) {}

VYNString::VYNString(char c) : rep_(NewRep(&c, 1)) {}

VYNString::VYNString(const char* text) : rep_(NewRep(text, TextLength(text))) {}

VYNString::VYNString(const char* bytes, uint32_t count)
    : rep_(NewRep(bytes, bytes == nullptr ? 0 : count)) {}

VYNString::VYNString(const VYNString& other)
    : rep_(other.rep_->locked != 0 ? NewRep(other.rep_->buffer, other.rep_->length)
                                   : Share(other.rep_)) {}

VYNString::VYNString(VYNString&& other) noexcept : rep_(other.rep_) {
  other.rep_ = Share(EmptyRep());
}

VYNString& VYNString::operator=(const VYNString& other) {
  Assign(other);
  return *this;
}

VYNString& VYNString::operator=(VYNString&& other) noexcept {
  if (this != &other) {
    Rep* old = rep_;
    rep_ = other.rep_;
    other.rep_ = Share(EmptyRep());
    Release(old);
  }
  return *this;
}

VYNString::~VYNString() { Release(rep_); }

uint32_t VYNString::Length() const { return rep_->length; }
uint32_t VYNString::Capacity() const { return rep_->capacity; }
const char* VYNString::CString() const { return rep_->buffer; }

char VYNString::CharAt(uint32_t index) const {
  return index <= rep_->length ? rep_->buffer[index] : '\0';
}

// ---- Ownership and growth -------------------------------------------------------------------

// Makes this handle the only owner of a representation able to hold length bytes; keeps the
// first min(old length, length) bytes. Sets the length and writes the NUL when set_length.
void VYNString::Resize(uint32_t length, bool set_length) {
  if (length > kMaxLength) throw VYNObject::MemoryAllocationFailure();
  Rep* rep = rep_;
  if (IsUnshared(rep)) {
    if (length >= rep->capacity) {
      uint32_t capacity = CapacityFor(length);
      char* buffer = static_cast<char*>(VYNAllocateMemoryOrThrow(capacity));
      std::memcpy(buffer, rep->buffer, size_t{rep->length} + 1);
      if (rep->buffer != rep->InlineBuffer()) VYNFreeMemory(rep->buffer);
      rep->buffer = buffer;
      rep->capacity = capacity;
    }
  } else {
    const uint32_t new_length = set_length ? length : rep->length;
    const uint32_t keep = rep->length < new_length ? rep->length : new_length;
    Rep* fresh = NewRep(length > new_length ? length : new_length);  // capacity above both
    std::memcpy(fresh->buffer, rep->buffer, keep);
    fresh->length = keep;
    fresh->buffer[keep] = '\0';
    rep_ = fresh;
    Release(rep);
    rep = fresh;
  }
  if (set_length) {
    rep->length = length;
    rep->buffer[length] = '\0';
  }
}

void VYNString::Detach() {
  if (!IsUnshared(rep_)) Resize(rep_->length, true);
}

// Replaces count bytes at position (both already within the string) by n bytes.
void VYNString::Splice(uint32_t position, uint32_t count, const char* bytes, uint32_t n) {
  if (n != 0 && Overlaps(rep_, bytes)) {
    VYNString copy(bytes, n);  // the source lives in the buffer about to change
    Splice(position, count, copy.rep_->buffer, n);
    return;
  }
  Rep* rep = rep_;
  const uint32_t old_length = rep->length;
  const uint64_t wanted = uint64_t{old_length} - count + n;
  if (wanted > kMaxLength) throw VYNObject::MemoryAllocationFailure();
  const uint32_t new_length = static_cast<uint32_t>(wanted);
  const uint32_t tail = old_length - position - count;
  if (IsUnshared(rep) && new_length < rep->capacity) {
    std::memmove(rep->buffer + position + n, rep->buffer + position + count, tail);
    if (n != 0) std::memcpy(rep->buffer + position, bytes, n);
    rep->length = new_length;
    rep->buffer[new_length] = '\0';
    return;
  }
  // A new buffer (of a new representation when shared) assembled from the three pieces.
  if (IsUnshared(rep)) {
    uint32_t capacity = CapacityFor(new_length);
    char* buffer = static_cast<char*>(VYNAllocateMemoryOrThrow(capacity));
    std::memcpy(buffer, rep->buffer, position);
    if (n != 0) std::memcpy(buffer + position, bytes, n);
    std::memcpy(buffer + position + n, rep->buffer + position + count, tail);
    buffer[new_length] = '\0';
    if (rep->buffer != rep->InlineBuffer()) VYNFreeMemory(rep->buffer);
    rep->buffer = buffer;
    rep->capacity = capacity;
    rep->length = new_length;
    return;
  }
  if (new_length == 0) {
    Clear();
    return;
  }
  Rep* fresh = NewRep(new_length);
  std::memcpy(fresh->buffer, rep->buffer, position);
  if (n != 0) std::memcpy(fresh->buffer + position, bytes, n);
  std::memcpy(fresh->buffer + position + n, rep->buffer + position + count, tail);
  rep_ = fresh;
  Release(rep);
}

// ---- Changing operations --------------------------------------------------------------------

void VYNString::SetCharAt(uint32_t index, char c) {
  if (index >= rep_->length) return;
  Detach();
  rep_->buffer[index] = c;
}

void VYNString::Assign(char c) { Assign(&c, 1); }

void VYNString::Assign(const char* text) { Assign(text, TextLength(text)); }

void VYNString::Assign(const char* bytes, uint32_t count) {
  if (bytes == nullptr || count == 0) {
    Clear();
    return;
  }
  Splice(0, rep_->length, bytes, count);
}

void VYNString::Assign(const VYNString& other) {
  if (rep_ == other.rep_) return;
  Rep* old = rep_;
  rep_ =
      other.rep_->locked != 0 ? NewRep(other.rep_->buffer, other.rep_->length) : Share(other.rep_);
  Release(old);
}

void VYNString::Clear() {
  Rep* old = rep_;
  rep_ = Share(EmptyRep());
  Release(old);
}

void VYNString::Append(char c) { Append(&c, 1); }
void VYNString::Append(const char* text) { Append(text, TextLength(text)); }
void VYNString::Append(const char* bytes, uint32_t count) {
  if (bytes == nullptr || count == 0) return;
  if (rep_->length == 0 && !Overlaps(rep_, bytes)) {
    Assign(bytes, count);
    return;
  }
  Splice(rep_->length, 0, bytes, count);
}
void VYNString::Append(const VYNString& other) {
  if (rep_->length == 0 && other.rep_->locked == 0) {
    Assign(other);  // appending to nothing shares
    return;
  }
  Append(other.rep_->buffer, other.rep_->length);
}

void VYNString::Insert(uint32_t position, char c) { Insert(position, &c, 1); }
void VYNString::Insert(uint32_t position, const char* text) {
  Insert(position, text, TextLength(text));
}
void VYNString::Insert(uint32_t position, const char* bytes, uint32_t count) {
  if (bytes == nullptr || count == 0) return;
  if (position > rep_->length) position = rep_->length;
  Splice(position, 0, bytes, count);
}
void VYNString::Insert(uint32_t position, const VYNString& other) {
  Insert(position, other.rep_->buffer, other.rep_->length);
}

void VYNString::Remove(uint32_t position, uint32_t count) {
  const uint32_t length = rep_->length;
  if (position >= length || count == 0) return;
  if (count > length - position) count = length - position;
  if (count == length) {
    Clear();
    return;
  }
  Splice(position, count, nullptr, 0);
}

VYNString VYNString::Substring(uint32_t position, uint32_t count) const {
  const uint32_t length = rep_->length;
  if (position >= length) return VYNString();
  if (count > length - position) count = length - position;
  if (position == 0 && count == length) return *this;
  return VYNString(rep_->buffer + position, count);
}

int32_t VYNString::Replace(uint32_t position, uint32_t count, const char* replacement) {
  return ReplaceBytes(position, count, replacement, TextLength(replacement));
}

int32_t VYNString::Replace(uint32_t position, uint32_t count, const VYNString& replacement) {
  return ReplaceBytes(position, count, replacement.rep_->buffer, replacement.rep_->length);
}

int32_t VYNString::ReplaceBytes(uint32_t position, uint32_t count, const char* bytes, uint32_t n) {
  const uint32_t length = rep_->length;
  if (position >= length) return 0;
  if (count > length - position) count = length - position;
  if (bytes == nullptr) n = 0;
  Splice(position, count, bytes, n);
  return static_cast<int32_t>(static_cast<int64_t>(rep_->length) - length);
}

uint32_t VYNString::ReplaceAll(const VYNString& pattern, const VYNString& replacement,
                               uint32_t flags) {
  // Hold both by value: either may be this string.
  const VYNString what(pattern);
  const VYNString with(replacement);
  const uint32_t plen = what.Length();
  if (plen == 0) return 0;
  const uint32_t find_flags = flags & (kCaseInsensitive | kBackward);
  const bool backward = (flags & kBackward) != 0;
  // Resuming at the insert can only end when the insert cannot match again by itself; when it
  // contains the pattern, the search resumes after the insert instead.
  const bool resume_at_insert = (flags & kResumeAtInsert) != 0 &&
                                !with.Find(what, 0, kToEnd, flags & kCaseInsensitive, nullptr);
  const uint32_t rlen = with.Length();
  uint32_t count = 0;
  uint32_t start = backward ? kToEnd : 0;
  uint32_t at;
  while (Find(what, start, kToEnd, find_flags, &at)) {
    Splice(at, plen, with.rep_->buffer, rlen);
    ++count;
    if (backward) {
      // Backward the search runs toward the start: "after the insert" is just before it, and
      // resuming at the insert examines it again from its last byte.
      if (resume_at_insert && rlen != 0) {
        start = at + rlen - 1;
      } else {
        if (at == 0) break;
        start = at - 1;
      }
    } else {
      start = resume_at_insert ? at : at + rlen;
    }
  }
  return count;
}

// ---- Searching and comparing ----------------------------------------------------------------

bool VYNString::Find(char pattern, uint32_t start, uint32_t range, uint32_t flags,
                     uint32_t* position) const {
  return FindBytes(rep_->buffer, rep_->length, &pattern, 1, start, range, flags, position);
}

bool VYNString::Find(const char* pattern, uint32_t start, uint32_t range, uint32_t flags,
                     uint32_t* position) const {
  return FindBytes(rep_->buffer, rep_->length, pattern, TextLength(pattern), start, range, flags,
                   position);
}

bool VYNString::Find(const VYNString& pattern, uint32_t start, uint32_t range, uint32_t flags,
                     uint32_t* position) const {
  return FindBytes(rep_->buffer, rep_->length, pattern.rep_->buffer, pattern.rep_->length, start,
                   range, flags, position);
}

bool VYNString::BeginsWith(const char* text, bool case_insensitive) const {
  uint32_t n = TextLength(text);
  return n != 0 && n <= rep_->length && EqualBytes(rep_->buffer, text, n, case_insensitive);
}

bool VYNString::BeginsWith(const VYNString& text, bool case_insensitive) const {
  uint32_t n = text.rep_->length;
  return n != 0 && n <= rep_->length &&
         EqualBytes(rep_->buffer, text.rep_->buffer, n, case_insensitive);
}

bool VYNString::EndsWith(const char* text, bool case_insensitive) const {
  uint32_t n = TextLength(text);
  return n != 0 && n <= rep_->length &&
         EqualBytes(rep_->buffer + rep_->length - n, text, n, case_insensitive);
}

bool VYNString::EndsWith(const VYNString& text, bool case_insensitive) const {
  uint32_t n = text.rep_->length;
  return n != 0 && n <= rep_->length &&
         EqualBytes(rep_->buffer + rep_->length - n, text.rep_->buffer, n, case_insensitive);
}

VYNCode VYNString::Compare(const char* text, bool case_insensitive) const {
  return Compare(text, TextLength(text), case_insensitive);
}

VYNCode VYNString::Compare(const char* bytes, uint32_t count, bool case_insensitive) const {
  if (bytes == nullptr) count = 0;
  return CompareBytes(rep_->buffer, rep_->length, bytes, count, case_insensitive);
}

VYNCode VYNString::Compare(const VYNString& other, bool case_insensitive) const {
  if (rep_ == other.rep_) return kEqual;
  return CompareBytes(rep_->buffer, rep_->length, other.rep_->buffer, other.rep_->length,
                      case_insensitive);
}

// ---- Trimming, case, order ------------------------------------------------------------------

namespace {

// Membership of each byte in a NUL-terminated set (the terminator is not a member).
struct ByteSet {
  bool has[256] = {};
  explicit ByteSet(const char* set) {
    if (set == nullptr) return;
    for (; *set != '\0'; ++set) has[static_cast<uint8_t>(*set)] = true;
  }
  bool operator()(char c) const { return has[static_cast<uint8_t>(c)]; }
};

}  // namespace

uint32_t VYNString::TrimLeft(const char* set) {
  ByteSet in_set(set);
  uint32_t n = 0;
  while (n < rep_->length && in_set(rep_->buffer[n])) ++n;
  Remove(0, n);
  return n;
}

uint32_t VYNString::TrimRight(const char* set) {
  ByteSet in_set(set);
  const uint32_t length = rep_->length;
  uint32_t n = 0;
  while (n < length && in_set(rep_->buffer[length - 1 - n])) ++n;
  Remove(length - n, n);
  return n;
}

uint32_t VYNString::StripTrailing(char c, uint32_t max_count) {
  const uint32_t length = rep_->length;
  uint32_t n = 0;
  while (n < length && n < max_count && rep_->buffer[length - 1 - n] == c) ++n;
  Remove(length - n, n);
  return n;
}

void VYNString::ToUpper(uint32_t position, uint32_t count) {
  const uint32_t length = rep_->length;
  if (position >= length) return;
  if (count > length - position) count = length - position;
  Detach();
  char* p = rep_->buffer + position;
  for (uint32_t i = 0; i < count; ++i) p[i] = static_cast<char>(Upper(p[i]));
}

void VYNString::ToLower(uint32_t position, uint32_t count) {
  const uint32_t length = rep_->length;
  if (position >= length) return;
  if (count > length - position) count = length - position;
  Detach();
  char* p = rep_->buffer + position;
  for (uint32_t i = 0; i < count; ++i) {
    p[i] = static_cast<char>(kCase.lower[static_cast<uint8_t>(p[i])]);
  }
}

void VYNString::Reverse() {
  if (rep_->length < 2) return;
  Detach();
  char* p = rep_->buffer;
  for (uint32_t i = 0, j = rep_->length - 1; i < j; ++i, --j) {
    char t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
}

// ---- Direct writing -------------------------------------------------------------------------

char* VYNString::LockBuffer(uint32_t minimum_size) {
  if (rep_->locked != 0) return nullptr;
  Resize(minimum_size, false);  // unshared, capacity above minimum_size
  rep_->locked = 1;
  return rep_->buffer;
}

void VYNString::UnlockBuffer(uint32_t length) {
  Rep* rep = rep_;
  if (rep->locked == 0) return;
  // The writer may have left no NUL, or named more bytes than the buffer holds: never read or
  // write past the buffer.
  const uint32_t limit = rep->capacity - 1;
  if (length == kToEnd) {
    const void* nul = std::memchr(rep->buffer, '\0', limit);
    length =
        nul == nullptr ? limit : static_cast<uint32_t>(static_cast<const char*>(nul) - rep->buffer);
  } else if (length > limit) {
    length = limit;
  }
  rep->length = length;
  rep->buffer[length] = '\0';
  rep->locked = 0;
}

// ---- Numbers --------------------------------------------------------------------------------

VYNString VYNString::FromInteger(uint32_t value, uint32_t radix, uint32_t min_width) {
  // Radix 1 has no digits to write with; it gives the empty string like 0 and 37.
  if (radix < 2 || radix > 36) return VYNString();
  if (min_width == 0) min_width = 1;
  char digits[32];
  uint32_t n = 0;
  do {
    digits[n++] = kDigits[value % radix];
    value /= radix;
  } while (value != 0);
  const uint32_t width = n > min_width ? n : min_width;
  VYNString result;
  char* out = result.LockBuffer(width);
  uint32_t pad = width - n;
  std::memset(out, '0', pad);
  for (uint32_t i = 0; i < n; ++i) out[pad + i] = digits[n - 1 - i];
  result.UnlockBuffer(width);
  return result;
}

VYNString VYNString::FromSignedInteger(int32_t value, uint32_t radix, uint32_t min_width) {
  if (value >= 0) return FromInteger(static_cast<uint32_t>(value), radix, min_width);
  VYNString digits = FromInteger(0u - static_cast<uint32_t>(value), radix, min_width);
  if (digits.IsEmpty()) return digits;
  digits.Insert(0, '-');
  return digits;
}

int32_t VYNString::ToInteger(uint32_t radix) const {
  if (radix > 36) return 0;
  const char* p = rep_->buffer;
  uint32_t begin = 0;
  uint32_t end = rep_->length;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (begin < end && blank(p[begin])) ++begin;
  while (end > begin && blank(p[end - 1])) --end;
  if (begin == end) return 0;
  bool negative = false;
  if (p[begin] == '-' || p[begin] == '+') {
    negative = p[begin] == '-';
    ++begin;
  }
  uint32_t value = 0;
  for (uint32_t i = begin; i < end; ++i) {
    const uint8_t c = Upper(p[i]);
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'Z') {
      digit = c - 'A' + 10u;
    } else if (c == ',' && radix == 10) {
      continue;
    } else {
      break;
    }
    if (digit >= radix) break;
    value = value * radix + digit;
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

double VYNString::ToFloat() const { return std::strtod(rep_->buffer, nullptr); }

VYNString VYNString::FormatFloat(double value, uint32_t decimals) {
  // "%*.<decimals>f" with width 4; "%*.*f" is the same with the precision passed as a value.
  const int precision = decimals > INT_MAX ? INT_MAX : static_cast<int>(decimals);
  const int needed = std::snprintf(nullptr, 0, "%*.*f", 4, precision, value);
  if (needed <= 0) return VYNString();
  VYNString result;
  char* out = result.LockBuffer(static_cast<uint32_t>(needed));
  std::snprintf(out, static_cast<size_t>(needed) + 1, "%*.*f", 4, precision, value);
  result.UnlockBuffer(static_cast<uint32_t>(needed));
  return result;
}

bool VYNString::IsTrue() const {
  static constexpr const char* kTrue[] = {"true", "t", "yes", "y", "on", "1"};
  for (const char* word : kTrue) {
    if (Compare(word, true) == kEqual) return true;
  }
  return false;
}

// ---- Escaping -------------------------------------------------------------------------------

VYNString VYNString::HtmlEscape() const {
  const HtmlTable& table = Html();
  const auto* p = reinterpret_cast<const uint8_t*>(rep_->buffer);
  const uint32_t length = rep_->length;
  uint64_t size = 0;
  for (uint32_t i = 0; i < length; ++i) size += table.length[p[i]] != 0 ? table.length[p[i]] : 1;
  if (size == length) return *this;  // nothing to replace
  if (size > kMaxLength) throw VYNObject::MemoryAllocationFailure();
  VYNString result;
  char* out = result.LockBuffer(static_cast<uint32_t>(size));
  for (uint32_t i = 0; i < length; ++i) {
    const uint8_t n = table.length[p[i]];
    if (n == 0) {
      *out++ = static_cast<char>(p[i]);
    } else {
      std::memcpy(out, table.text[p[i]], n);
      out += n;
    }
  }
  result.UnlockBuffer(static_cast<uint32_t>(size));
  return result;
}

bool VYNString::UrlEscape(bool escape_separators) {
  const uint32_t length = rep_->length;
  uint32_t escapes = 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (IsUrlReserved(static_cast<uint8_t>(rep_->buffer[i]), escape_separators)) ++escapes;
  }
  if (escapes == 0) return false;
  const uint64_t wanted = uint64_t{length} + 2u * escapes;
  if (wanted > kMaxLength) throw VYNObject::MemoryAllocationFailure();
  const uint32_t new_length = static_cast<uint32_t>(wanted);
  Resize(new_length, true);
  // From the last byte to the first, so every byte moves once and no byte is overwritten before
  // it has been read.
  char* p = rep_->buffer;
  uint32_t to = new_length;
  for (uint32_t from = length; from-- > 0;) {
    const uint8_t c = static_cast<uint8_t>(p[from]);
    if (IsUrlReserved(c, escape_separators)) {
      p[--to] = kDigits[c & 0x0F];
      p[--to] = kDigits[c >> 4];
      p[--to] = '%';
    } else {
      p[--to] = static_cast<char>(c);
    }
  }
  return true;
}

// ---- Concatenation --------------------------------------------------------------------------

VYNString operator+(const VYNString& a, const VYNString& b) {
  VYNString result(a);
  result.Append(b);
  return result;
}

VYNString operator+(const char* a, const VYNString& b) {
  VYNString result(a);
  result.Append(b);
  return result;
}

VYNString operator+(const VYNString& a, const char* b) {
  VYNString result(a);
  result.Append(b);
  return result;
}
