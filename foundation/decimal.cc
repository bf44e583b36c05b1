#include "foundation/decimal.h"

#include <cstdio>
#include <cstring>

namespace {

// Every intermediate fits in this many 32-bit words: operands hold at most 102 decimal digits
// (precision 100, the rounding digit, the padding digit of an odd count), and the widest
// intermediate, a dividend scaled by up to 10^203, stays below 10^310 < 2^1030.
constexpr int kWords = 36;
constexpr uint32_t kPow10[10] = {1,      10,      100,      1000,      10000,
                                 100000, 1000000, 10000000, 100000000, 1000000000};
constexpr int kMaxDecimalDigits = kWords * 10;  // 2^(32 x 36) has 347 digits

// A non-negative integer in 32-bit words, least significant first; n counts the words in use
// (no leading zero words; zero has n == 0). Operations that would need more than kWords words
// return false; the decimal turns that into an overflow.
struct Wide {
  uint32_t w[kWords];
  int n = 0;

  bool IsZero() const { return n == 0; }
  void Trim() {
    while (n > 0 && w[n - 1] == 0) --n;
  }
  // this = this * m + a
  bool MulAdd(uint32_t m, uint32_t a) {
    uint64_t carry = a;
    for (int i = 0; i < n; ++i) {
      uint64_t t = static_cast<uint64_t>(w[i]) * m + carry;
      w[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) {
      if (n == kWords) return false;
      w[n++] = static_cast<uint32_t>(carry);
    }
    return true;
  }
  bool MulPow10(int32_t k) {
    for (; k >= 9; k -= 9) {
      if (!MulAdd(kPow10[9], 0)) return false;
    }
    return k == 0 || MulAdd(kPow10[k], 0);
  }
  // this = this / d; returns the remainder. REQUIRES: d != 0.
  uint32_t DivSmall(uint32_t d) {
    uint64_t r = 0;
    for (int i = n - 1; i >= 0; --i) {
      uint64_t t = (r << 32) | w[i];
      w[i] = static_cast<uint32_t>(t / d);
      r = t % d;
    }
    Trim();
    return static_cast<uint32_t>(r);
  }
  void DivPow10(int32_t k) {
    for (; k >= 9; k -= 9) DivSmall(kPow10[9]);
    if (k > 0) DivSmall(kPow10[k]);
  }
  bool AddOne() { return MulAdd(1, 1); }
};

int Compare(const Wide& a, const Wide& b) {
  if (a.n != b.n) return a.n < b.n ? -1 : 1;
  for (int i = a.n - 1; i >= 0; --i) {
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  }
  return 0;
}

// a += b
bool AddTo(Wide* a, const Wide& b) {
  int n = a->n > b.n ? a->n : b.n;
  uint64_t carry = 0;
  for (int i = 0; i < n; ++i) {
    uint64_t t = carry + (i < a->n ? a->w[i] : 0) + (i < b.n ? b.w[i] : 0);
    a->w[i] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  a->n = n;
  if (carry != 0) {
    if (n == kWords) return false;
    a->w[a->n++] = static_cast<uint32_t>(carry);
  }
  return true;
}

// a -= b. REQUIRES: a >= b.
void SubtractFrom(Wide* a, const Wide& b) {
  int64_t borrow = 0;
  for (int i = 0; i < a->n; ++i) {
    int64_t t = static_cast<int64_t>(a->w[i]) - (i < b.n ? b.w[i] : 0) - borrow;
    borrow = t < 0 ? 1 : 0;
    a->w[i] = static_cast<uint32_t>(t + (borrow << 32));
  }
  a->Trim();
}

bool Multiply(const Wide& a, const Wide& b, Wide* out) {
  out->n = 0;
  if (a.IsZero() || b.IsZero()) return true;
  if (a.n + b.n > kWords) return false;
  std::memset(out->w, 0, sizeof(uint32_t) * (a.n + b.n));
  for (int i = 0; i < a.n; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < b.n; ++j) {
      uint64_t t = static_cast<uint64_t>(a.w[i]) * b.w[j] + out->w[i + j] + carry;
      out->w[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    out->w[i + b.n] = static_cast<uint32_t>(carry);
  }
  out->n = a.n + b.n;
  out->Trim();
  return true;
}

// q = u / v, truncated (long division on 32-bit digits, normalised so that the estimate of each
// quotient word is at most two too large). REQUIRES: v != 0.
void Divide(const Wide& u, const Wide& v, Wide* q) {
  q->n = 0;
  if (Compare(u, v) < 0) return;
  if (v.n == 1) {
    *q = u;
    q->DivSmall(v.w[0]);
    return;
  }
  const int n = v.n;
  const int m = u.n - v.n;
  const int s = __builtin_clz(v.w[n - 1]);
  uint32_t vn[kWords];
  uint32_t un[kWords + 1];
  for (int i = n - 1; i > 0; --i) {
    vn[i] = (v.w[i] << s) | (s == 0 ? 0 : static_cast<uint32_t>(v.w[i - 1]) >> (32 - s));
  }
  vn[0] = v.w[0] << s;
  un[u.n] = s == 0 ? 0 : u.w[u.n - 1] >> (32 - s);
  for (int i = u.n - 1; i > 0; --i) {
    un[i] = (u.w[i] << s) | (s == 0 ? 0 : u.w[i - 1] >> (32 - s));
  }
  un[0] = u.w[0] << s;
  constexpr uint64_t kBase = 1ull << 32;
  for (int j = m; j >= 0; --j) {
    uint64_t numerator = (static_cast<uint64_t>(un[j + n]) << 32) | un[j + n - 1];
    uint64_t qhat = numerator / vn[n - 1];
    uint64_t rhat = numerator % vn[n - 1];
    while (qhat >= kBase || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
      --qhat;
      rhat += vn[n - 1];
      if (rhat >= kBase) break;
    }
    // Multiply and subtract qhat x v from the current window.
    int64_t borrow = 0;
    uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
      uint64_t p = qhat * vn[i] + carry;
      carry = p >> 32;
      int64_t t = static_cast<int64_t>(un[i + j]) - static_cast<int64_t>(p & 0xFFFFFFFFu) - borrow;
      borrow = t < 0 ? 1 : 0;
      un[i + j] = static_cast<uint32_t>(t + (borrow << 32));
    }
    int64_t t = static_cast<int64_t>(un[j + n]) - static_cast<int64_t>(carry) - borrow;
    un[j + n] = static_cast<uint32_t>(t);
    if (t < 0) {
      // qhat was one too large: add v back.
      --qhat;
      uint64_t c = 0;
      for (int i = 0; i < n; ++i) {
        uint64_t sum = static_cast<uint64_t>(un[i + j]) + vn[i] + c;
        un[i + j] = static_cast<uint32_t>(sum);
        c = sum >> 32;
      }
      un[j + n] = static_cast<uint32_t>(un[j + n] + c);
    }
    q->w[j] = static_cast<uint32_t>(qhat);
  }
  q->n = m + 1;
  q->Trim();
}

// Writes the decimal digits of a (most significant first, no leading zeros; "" for zero) into
// out, which holds kMaxDecimalDigits bytes; returns the count.
int ToDigits(Wide a, uint8_t* out) {
  uint8_t reversed[kMaxDecimalDigits];
  int count = 0;
  while (!a.IsZero()) {
    uint32_t chunk = a.DivSmall(kPow10[9]);
    int width = a.IsZero() ? 0 : 9;  // inner chunks keep their leading zeros
    int written = 0;
    while (chunk != 0 || written < width) {
      reversed[count++] = static_cast<uint8_t>(chunk % 10);
      chunk /= 10;
      ++written;
    }
  }
  for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}

// Rounds c / 10^f half away from zero: keeps `scale` fraction digits of c / 10^f,
// the digit after them deciding (5 or more carries one unit away from zero).
bool RoundTo(Wide* c, int32_t* fraction, int32_t scale) {
  if (*fraction <= scale) return true;
  c->DivPow10(*fraction - scale - 1);
  uint32_t next = c->DivSmall(10);
  *fraction = scale;
  return next < 5 || c->AddOne();
}

constexpr char kFiftyNines[] = "99999999999999999999999999999999999999999999999999";

// ---- the short path: operands and results below 10^38 in one 128-bit integer. It gives the
// same results as the word arithmetic above, which takes over whenever a value might not fit.

__extension__ typedef unsigned __int128 U128;

constexpr int kSmallDigits = 38;  // 10^38 < 2^127, so a sum of two such values still fits

struct Pow10Table {
  U128 p[kSmallDigits + 1];
  constexpr Pow10Table() : p() {
    p[0] = 1;
    for (int i = 1; i <= kSmallDigits; ++i) p[i] = p[i - 1] * 10;
  }
};
constexpr Pow10Table kSmallPow10;

// a / b, using 64-bit division when both fit (the 128-bit library division is far slower).
inline U128 Quotient(U128 a, U128 b) {
  if ((a >> 64) == 0 && (b >> 64) == 0) return static_cast<uint64_t>(a) / static_cast<uint64_t>(b);
  return a / b;
}

// Writes the decimal digits of c (no leading zeros) so that they end at end; returns the count.
// REQUIRES: c < 2 x 10^38 (39 digits) and 40 bytes before end.
int SmallDigits(U128 c, uint8_t* end) {
  uint8_t* p = end;
  constexpr uint64_t kChunk = 10000000000000000000ull;  // 10^19
  // A sum can reach 2 x 10^38: its quotient by 10^19 may still need 65 bits, so chunks are cut
  // off until the rest fits 64.
  while ((c >> 64) != 0) {
    U128 q = c / kChunk;
    uint64_t r = static_cast<uint64_t>(c - q * kChunk);
    for (int i = 0; i < 19; ++i, r /= 10) *--p = static_cast<uint8_t>(r % 10);
    c = q;
  }
  uint64_t v = static_cast<uint64_t>(c);
  while (v >= 100) {
    uint64_t pair = v % 100;
    v /= 100;
    *--p = static_cast<uint8_t>(pair % 10);
    *--p = static_cast<uint8_t>(pair / 10);
  }
  if (v >= 10) {
    *--p = static_cast<uint8_t>(v % 10);
    v /= 10;
  }
  if (v != 0) *--p = static_cast<uint8_t>(v);
  return static_cast<int>(end - p);
}

}  // namespace

// The arithmetic's view of a VYNDecimal: an integer coefficient c and a count of fraction digits
// f, value = (negative ? -1 : 1) x c / 10^f.
class VYNDecimalMath {
 public:
  struct Small {
    U128 c = 0;
    int32_t fraction = 0;
    int32_t digits = 0;  // at least the digit count of c
    bool negative = false;
  };

  // False when the value might not fit below 10^38 (the word arithmetic then takes over).
  static bool UnpackSmall(const VYNDecimal& d, Small* out) {
    if (d.length_ <= 1) {
      *out = Small();
      return true;
    }
    const int32_t bytes = d.length_ - 2;
    if (2 * bytes > kSmallDigits) return false;
    const bool negative = d.packed_[0] == 'n';
    int32_t e = negative ? -d.packed_[1] : d.packed_[1];
    e = e >= 10 ? e - 10 : e + 10;
    // Nine digit bytes fit 64 bits; only longer values need 128-bit steps.
    uint64_t low = 0;
    int32_t i = 2;
    for (; i < d.length_ && i < 11; ++i) {
      low = low * 100 + static_cast<uint32_t>((negative ? -d.packed_[i] : d.packed_[i]) - 10);
    }
    U128 c = low;
    for (; i < d.length_; ++i) {
      c = c * 100 + static_cast<uint32_t>((negative ? -d.packed_[i] : d.packed_[i]) - 10);
    }
    int32_t last_power = e - (2 * bytes - 1);
    out->negative = negative;
    out->digits = 2 * bytes;
    if (last_power >= 0) {
      if (out->digits + last_power > kSmallDigits) return false;
      c *= kSmallPow10.p[last_power];
      out->digits += last_power;
      out->fraction = 0;
    } else {
      out->fraction = -last_power;
    }
    out->c = c;
    return true;
  }

  // Rounds to the receiver's scale and stores, like Store. REQUIRES: c < 2 x 10^38.
  static int32_t StoreSmall(U128 c, int32_t fraction, bool negative, VYNDecimal* d) {
    if (fraction > d->scale_) {
      c = Quotient(c, kSmallPow10.p[fraction - d->scale_ - 1]);
      const U128 rest = Quotient(c, 10);
      const uint32_t next = static_cast<uint32_t>(c - rest * 10);
      c = next >= 5 ? rest + 1 : rest;
      fraction = d->scale_;
    }
    if (c == 0) {
      d->SetZero();
      return 0;
    }
    if ((c >> 64) == 0 && static_cast<uint64_t>(c) < kSmallPow10.p[18]) {
      return StorePairs(static_cast<uint64_t>(c), fraction, negative, d);
    }
    uint8_t buffer[kSmallDigits + 2];
    uint8_t* end = buffer + sizeof(buffer);
    const int32_t count = SmallDigits(c, end);
    if (count - fraction > d->precision_ - d->scale_) return d->Fail(VYNDecimal::kOverflow);
    if (!Encode(negative, count - 1 - fraction, end - count, count, d)) {
      return d->Fail(VYNDecimal::kOverflow);
    }
    return 0;
  }

  // StoreSmall for 0 < c < 10^18: the digit bytes come straight from c in base 100, c x 10 when
  // the digit count is odd, so that the pairs start at the first digit.
  static int32_t StorePairs(uint64_t c, int32_t fraction, bool negative, VYNDecimal* d) {
    // Digit count: log10 from the bit length, corrected by one comparison.
    const int32_t estimate = ((64 - __builtin_clzll(c)) * 1233) >> 12;
    const int32_t count = estimate + (c >= static_cast<uint64_t>(kSmallPow10.p[estimate]) ? 1 : 0);
    if (count - fraction > d->precision_ - d->scale_) return d->Fail(VYNDecimal::kOverflow);
    const int32_t exponent = count - 1 - fraction;
    if (exponent > 117 || exponent < -117) return d->Fail(VYNDecimal::kOverflow);
    uint64_t pairs = (count & 1) != 0 ? c * 10 : c;
    while (pairs % 100 == 0) pairs /= 100;  // trailing 00 pairs are dropped
    char bytes[10];
    int32_t n = 0;
    for (; pairs != 0; pairs /= 100) bytes[n++] = static_cast<char>(pairs % 100 + 10);
    const int32_t stored_exponent = exponent >= 0 ? exponent + 10 : exponent - 10;
    d->packed_[0] = negative ? 'n' : 'p';
    d->packed_[1] = static_cast<char>(negative ? -stored_exponent : stored_exponent);
    for (int32_t i = 0; i < n; ++i) {
      const char v = bytes[n - 1 - i];
      d->packed_[2 + i] = negative ? static_cast<char>(-v) : v;
    }
    d->length_ = static_cast<uint8_t>(2 + n);
    return 0;
  }

  // this += other (signed) on the short path; false when it does not apply.
  static bool AddSmall(VYNDecimal* d, const VYNDecimal& other, int32_t* code) {
    Small a, b;
    if (!UnpackSmall(*d, &a) || !UnpackSmall(other, &b)) return false;
    const int32_t fraction = a.fraction > b.fraction ? a.fraction : b.fraction;
    if (a.digits + fraction - a.fraction > kSmallDigits ||
        b.digits + fraction - b.fraction > kSmallDigits) {
      return false;
    }
    const U128 ca = a.c * kSmallPow10.p[fraction - a.fraction];
    const U128 cb = b.c * kSmallPow10.p[fraction - b.fraction];
    U128 c;
    bool negative;
    if (a.negative == b.negative) {
      c = ca + cb;
      negative = a.negative;
    } else if (ca >= cb) {
      c = ca - cb;
      negative = a.negative;
    } else {
      c = cb - ca;
      negative = b.negative;
    }
    *code = StoreSmall(c, fraction, negative && c != 0, d);
    return true;
  }

  static bool MultiplySmall(VYNDecimal* d, const VYNDecimal& other, int32_t* code) {
    Small a, b;
    if (!UnpackSmall(*d, &a) || !UnpackSmall(other, &b)) return false;
    if (a.digits + b.digits > kSmallDigits) return false;
    *code = StoreSmall(a.c * b.c, a.fraction + b.fraction, a.negative != b.negative, d);
    return true;
  }

  static bool DivideSmall(VYNDecimal* d, const VYNDecimal& other, int32_t* code) {
    Small a, b;
    if (!UnpackSmall(*d, &a) || !UnpackSmall(other, &b)) return false;
    const int32_t shift = b.fraction + d->scale_ + 1 - a.fraction;
    U128 numerator = a.c, denominator = b.c;
    if (shift >= 0) {
      if (a.digits + shift > kSmallDigits) return false;
      numerator *= kSmallPow10.p[shift];
    } else {
      if (b.digits - shift > kSmallDigits) return false;
      denominator *= kSmallPow10.p[-shift];
    }
    *code = StoreSmall(Quotient(numerator, denominator), d->scale_ + 1,
                       a.negative != b.negative, d);
    return true;
  }

  struct Number {
    Wide c;
    int32_t fraction = 0;
    bool negative = false;
  };

  // Digits of a packed value. REQUIRES: d has a value that is not zero.
  static void Decode(const VYNDecimal& d, bool* negative, int32_t* exponent, uint8_t* digits,
                     int32_t* count) {
    *negative = d.packed_[0] == 'n';
    int32_t e = d.packed_[1];
    if (*negative) e = -e;
    *exponent = e >= 10 ? e - 10 : e + 10;
    int32_t n = 0;
    for (int i = 2; i < d.length_; ++i) {
      int32_t v = d.packed_[i];
      if (*negative) v = -v;
      v -= 10;
      digits[n++] = static_cast<uint8_t>(v / 10);
      digits[n++] = static_cast<uint8_t>(v % 10);
    }
    *count = n;
  }

  // REQUIRES: d has a value (zero gives c = 0).
  static bool Unpack(const VYNDecimal& d, Number* out) {
    out->c.n = 0;
    out->fraction = 0;
    out->negative = false;
    if (d.length_ <= 1) return true;
    out->negative = d.packed_[0] == 'n';
    int32_t e = d.packed_[1];
    if (out->negative) e = -e;
    e = e >= 10 ? e - 10 : e + 10;
    // Four digit bytes (eight digits) per multiply keep the word loop short.
    uint32_t group = 0;
    int in_group = 0;
    for (int i = 2; i < d.length_; ++i) {
      int32_t v = d.packed_[i];
      if (out->negative) v = -v;
      group = group * 100 + static_cast<uint32_t>(v - 10);
      if (++in_group == 4) {
        if (!out->c.MulAdd(kPow10[8], group)) return false;
        group = 0;
        in_group = 0;
      }
    }
    if (in_group > 0 && !out->c.MulAdd(kPow10[2 * in_group], group)) return false;
    // The last digit has the power e - (digit count - 1).
    int32_t last_power = e - (2 * (d.length_ - 2) - 1);
    if (last_power >= 0) {
      if (!out->c.MulPow10(last_power)) return false;
    } else {
      out->fraction = -last_power;
    }
    return true;
  }

  // Packs digits (most significant first) whose first has the power `exponent`. Leading and
  // trailing zeros are dropped; no digits left gives zero. Returns false when the packed form
  // would not fit (only possible for values no precision allows).
  static bool Encode(bool negative, int32_t exponent, const uint8_t* digits, int32_t count,
                     VYNDecimal* d) {
    int32_t first = 0;
    while (first < count && digits[first] == 0) ++first;
    while (count > first && digits[count - 1] == 0) --count;
    if (first == count) {
      d->SetZero();
      return true;
    }
    exponent -= first;
    int32_t bytes = 2 + (count - first + 1) / 2;
    // The exponent byte, and its negation for a negative number, must fit a signed byte.
    if (bytes > VYNDecimal::kMaxPackedBytes || exponent > 117 || exponent < -117) return false;
    int32_t stored_exponent = exponent >= 0 ? exponent + 10 : exponent - 10;
    d->packed_[0] = negative ? 'n' : 'p';
    d->packed_[1] = static_cast<char>(negative ? -stored_exponent : stored_exponent);
    int32_t out = 2;
    for (int32_t i = first; i < count; i += 2) {
      int32_t v = 10 * digits[i] + (i + 1 < count ? digits[i + 1] : 0) + 10;
      d->packed_[out++] = static_cast<char>(negative ? -v : v);
    }
    d->length_ = static_cast<uint8_t>(out);
    return true;
  }

  // Rounds n to the receiver's scale and stores it, checking the integer places.
  static int32_t Store(Number* n, VYNDecimal* d) {
    if (!RoundTo(&n->c, &n->fraction, d->scale_)) return d->Fail(VYNDecimal::kOverflow);
    uint8_t digits[kMaxDecimalDigits];
    int32_t count = ToDigits(n->c, digits);
    if (count - n->fraction > d->precision_ - d->scale_) return d->Fail(VYNDecimal::kOverflow);
    if (!Encode(n->negative, count - 1 - n->fraction, digits, count, d)) {
      return d->Fail(VYNDecimal::kOverflow);
    }
    return 0;
  }

  // a += b (signed), both first brought to the larger count of fraction digits.
  static bool Sum(Number* a, Number* b) {
    if (a->fraction < b->fraction) {
      if (!a->c.MulPow10(b->fraction - a->fraction)) return false;
      a->fraction = b->fraction;
    } else if (b->fraction < a->fraction) {
      if (!b->c.MulPow10(a->fraction - b->fraction)) return false;
    }
    if (a->negative == b->negative) return AddTo(&a->c, b->c);
    if (Compare(a->c, b->c) >= 0) {
      SubtractFrom(&a->c, b->c);
    } else {
      Wide larger = b->c;
      SubtractFrom(&larger, a->c);
      a->c = larger;
      a->negative = b->negative;
    }
    if (a->c.IsZero()) a->negative = false;
    return true;
  }
};

// ---- construction

VYNDecimal::VYNDecimal() : length_(0), precision_(kDefaultPrecision), scale_(kDefaultScale) {}

VYNDecimal::VYNDecimal(int32_t precision, int32_t scale) : length_(0), precision_(0), scale_(0) {
  SetPrecisionAndScale(precision, scale);
}

VYNDecimal::VYNDecimal(int32_t precision, int32_t scale, const char* text)
    : VYNDecimal(precision, scale) {
  Parse(text);
}

VYNDecimal::VYNDecimal(int32_t precision, int32_t scale, const VYNString& text)
    : VYNDecimal(precision, scale) {
  Parse(text);
}

VYNDecimal::VYNDecimal(int32_t value) : VYNDecimal() {
  char text[16];
  std::snprintf(text, sizeof(text), "%d", value);
  Parse(text);
}

VYNDecimal::VYNDecimal(uint32_t value) : VYNDecimal() {
  char text[16];
  std::snprintf(text, sizeof(text), "%u", value);
  Parse(text);
}

VYNDecimal::VYNDecimal(double value) : VYNDecimal() {
  // The largest double prints with 309 integer digits, a sign, a point and six decimals.
  char text[400];
  int n = std::snprintf(text, sizeof(text), "%Lf", static_cast<long double>(value));
  if (n < 0 || n >= static_cast<int>(sizeof(text))) return;
  Parse(text, static_cast<uint32_t>(n));
}

VYNDecimal::VYNDecimal(const char* text) : VYNDecimal() { Parse(text); }

VYNDecimal::VYNDecimal(const VYNString& text) : VYNDecimal() { Parse(text); }

// ---- reading text

int32_t VYNDecimal::Parse(const char* text) {
  return Parse(text, text == nullptr ? 0 : static_cast<uint32_t>(std::strlen(text)));
}

int32_t VYNDecimal::Parse(const char* bytes, uint32_t count) {
  if (bytes == nullptr || count == 0) {
    SetNoValue();
    return 0;
  }
  const char* p = bytes;
  const char* const end = bytes + count;
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  while (p < end && *p == '0') ++p;

  // Integer digits are at most precision - scale, fraction digits scale + 1.
  uint8_t digits[kMaxPrecision + 2];
  int32_t count_digits = 0;
  int32_t integer_digits = 0;
  int32_t fraction_places = 0;
  int32_t first_fraction_place = 0;  // place of the first significant fraction digit
  bool in_fraction = false;
  for (; p < end; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      const uint8_t digit = static_cast<uint8_t>(c - '0');
      if (!in_fraction) {
        if (++integer_digits > precision_ - scale_) return Fail(kOverflow);
        digits[count_digits++] = digit;
        continue;
      }
      ++fraction_places;
      if (fraction_places > scale_) {
        // The digit past the scale is kept only when it would round up; reading stops here.
        if (digit >= 5) {
          if (count_digits == 0) first_fraction_place = fraction_places;
          digits[count_digits++] = digit;
        }
        break;
      }
      if (count_digits == 0) {
        if (digit == 0) continue;  // zeros before the first digit only move the exponent
        first_fraction_place = fraction_places;
      }
      digits[count_digits++] = digit;
      continue;
    }
    if (c == '.') {
      if (in_fraction) return Fail(kSecondPoint);
      in_fraction = true;
      continue;
    }
    while (p < end && *p == ' ') ++p;
    if (p == end) break;
    if (*p == '+' || *p == '-') return Fail(kSignAfterDigits);
    return Fail(kInvalidCharacter);
  }
  if (count_digits == 0) {
    SetZero();
    return 0;
  }
  int32_t exponent = integer_digits > 0 ? integer_digits - 1 : -first_fraction_place;
  if (!VYNDecimalMath::Encode(negative, exponent, digits, count_digits, this)) {
    return Fail(kOverflow);
  }
  return 0;
}

int32_t VYNDecimal::Fail(int32_t code) {
  SetNoValue();
  switch (code) {
    case kInvalidCharacter:
    case kOverflow:
    case kSignAfterDigits:
      break;
    case kDivisionByZero:
      Parse(kFiftyNines);
      break;
    default:  // kSecondPoint and any other code
      SetZero();
      break;
  }
  return code;
}

// ---- arithmetic

int32_t VYNDecimal::Add(const VYNDecimal& other) {
  if (other.IsZero()) return 0;
  int32_t code;
  if (VYNDecimalMath::AddSmall(this, other, &code)) return code;
  VYNDecimalMath::Number a, b;
  // A zero (or no-value) receiver unpacks as 0, so the sum is the other operand, rounded.
  if (!VYNDecimalMath::Unpack(*this, &a) || !VYNDecimalMath::Unpack(other, &b) ||
      !VYNDecimalMath::Sum(&a, &b)) {
    return Fail(kOverflow);
  }
  return VYNDecimalMath::Store(&a, this);
}

int32_t VYNDecimal::Subtract(const VYNDecimal& other) {
  if (other.IsZero()) return 0;
  VYNDecimal negated(other);
  negated.Negate();
  return Add(negated);
}

int32_t VYNDecimal::Multiply(const VYNDecimal& other) {
  if (IsZero()) return 0;
  if (other.IsZero()) {
    SetZero();
    return 0;
  }
  int32_t code;
  if (VYNDecimalMath::MultiplySmall(this, other, &code)) return code;
  VYNDecimalMath::Number a, b, product;
  if (!VYNDecimalMath::Unpack(*this, &a) || !VYNDecimalMath::Unpack(other, &b) ||
      !::Multiply(a.c, b.c, &product.c)) {
    return Fail(kOverflow);
  }
  product.fraction = a.fraction + b.fraction;
  product.negative = a.negative != b.negative;
  return VYNDecimalMath::Store(&product, this);
}

int32_t VYNDecimal::Divide(const VYNDecimal& other) {
  if (IsZero()) return 0;
  if (other.IsZero()) return Fail(kDivisionByZero);
  int32_t code;
  if (VYNDecimalMath::DivideSmall(this, other, &code)) return code;
  VYNDecimalMath::Number a, b, quotient;
  if (!VYNDecimalMath::Unpack(*this, &a) || !VYNDecimalMath::Unpack(other, &b)) {
    return Fail(kOverflow);
  }
  // a/10^fa / (b/10^fb), with one digit past the scale for the rounding:
  // floor(a x 10^(fb + scale + 1 - fa) / b), then read as scale + 1 fraction digits.
  int32_t shift = b.fraction + scale_ + 1 - a.fraction;
  bool ok = shift >= 0 ? a.c.MulPow10(shift) : b.c.MulPow10(-shift);
  if (!ok) return Fail(kOverflow);
  ::Divide(a.c, b.c, &quotient.c);
  quotient.fraction = scale_ + 1;
  quotient.negative = a.negative != b.negative;
  return VYNDecimalMath::Store(&quotient, this);
}

void VYNDecimal::Negate() {
  if (length_ <= 1) return;
  packed_[0] = packed_[0] == 'p' ? 'n' : 'p';
  for (int i = 1; i < length_; ++i) packed_[i] = static_cast<char>(-packed_[i]);
}

int32_t VYNDecimal::RoundToDecimals(int32_t decimals) {
  if (IsZero()) return 0;
  if (decimals > scale_) decimals = scale_;
  if (decimals < 0) decimals = 0;
  VYNDecimalMath::Number n;
  if (!VYNDecimalMath::Unpack(*this, &n)) return Fail(kOverflow);
  if (n.fraction <= decimals) return 0;
  // Store rounds to the receiver's scale; round to the requested places first.
  if (!RoundTo(&n.c, &n.fraction, decimals)) return Fail(kOverflow);
  return VYNDecimalMath::Store(&n, this);
}

// ---- precision and scale

int32_t VYNDecimal::IntegerDigits() const {
  if (length_ <= 1) return 0;
  int32_t e = packed_[1];
  if (packed_[0] == 'n') e = -e;
  return e >= 10 ? e - 10 + 1 : 0;
}

bool VYNDecimal::SetPrecisionAndScale(int32_t precision, int32_t scale) {
  int32_t new_precision = precision == -1 ? precision_ : precision;
  int32_t new_scale = scale == -1 ? scale_ : scale;
  if (new_precision < 1 || new_precision > kMaxPrecision) return false;
  if (new_scale < 0 || new_scale > new_precision) return false;
  int32_t places = new_precision - new_scale;
  if (places < precision_ - scale_ && IntegerDigits() > places) return false;
  precision_ = new_precision;
  scale_ = new_scale;
  return true;
}

// ---- text

VYNString VYNDecimal::ToText() const {
  if (length_ == 0) return VYNString();
  if (length_ == 1) return VYNString("0");
  bool negative;
  int32_t exponent, count;
  uint8_t digits[2 * kMaxPackedBytes];
  VYNDecimalMath::Decode(*this, &negative, &exponent, digits, &count);
  while (count > 0 && digits[count - 1] == 0) --count;  // the padding digit of an odd count
  // Sign, up to 118 zeros before a small value or 118 integer digits, the point, the digits.
  char text[2 * kMaxPackedBytes + 128 + 4];
  int32_t out = 0;
  if (negative) text[out++] = '-';
  if (exponent < 0) {
    text[out++] = '0';
    text[out++] = '.';
    for (int32_t i = 0; i < -exponent - 1; ++i) text[out++] = '0';
    for (int32_t i = 0; i < count; ++i) text[out++] = static_cast<char>('0' + digits[i]);
  } else {
    for (int32_t i = 0; i <= exponent; ++i) {
      text[out++] = static_cast<char>('0' + (i < count ? digits[i] : 0));
    }
    if (count > exponent + 1) {
      text[out++] = '.';
      for (int32_t i = exponent + 1; i < count; ++i) {
        text[out++] = static_cast<char>('0' + digits[i]);
      }
    }
  }
  return VYNString(text, static_cast<uint32_t>(out));
}

VYNString VYNDecimal::ToFixedText(int32_t decimals, bool round) const {
  VYNString text;
  if (round) {
    VYNDecimal rounded(*this);
    rounded.RoundToDecimals(decimals);
    text = rounded.ToText();
  } else {
    text = ToText();
  }
  if (decimals > 0) {
    uint32_t point = 0;
    int32_t have = 0;
    if (text.Find('.', 0, VYNString::kToEnd, 0, &point)) {
      have = static_cast<int32_t>(text.Length() - point - 1);
    } else {
      text.Append('.');
    }
    for (; have < decimals; ++have) text.Append('0');
  }
  if (text.CharAt(0) == '.') text.Insert(0, '0');
  return text;
}

int32_t VYNDecimal::ToInteger() const { return ToText().ToInteger(10); }

VYNString VYNDecimal::PackedDigits() const { return VYNString(packed_, length_); }

// ---- operators

VYNDecimal operator+(const VYNDecimal& a, const VYNDecimal& b) {
  VYNDecimal result(a);
  result.Add(b);
  return result;
}

VYNDecimal operator-(const VYNDecimal& a, const VYNDecimal& b) {
  VYNDecimal result(a);
  result.Subtract(b);
  return result;
}

VYNDecimal operator*(const VYNDecimal& a, const VYNDecimal& b) {
  VYNDecimal result(a);
  result.Multiply(b);
  return result;
}

VYNDecimal operator/(const VYNDecimal& a, const VYNDecimal& b) {
  VYNDecimal result(a);
  result.Divide(b);
  return result;
}
