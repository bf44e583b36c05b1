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

// ---- the binary form: a coefficient below 2^128 and its count of fraction digits.

__extension__ typedef unsigned __int128 U128;

constexpr int kMaxPow10 = 38;  // 10^38 < 2^128 < 10^39
constexpr U128 kAllOnes = ~static_cast<U128>(0);

struct Pow10Tables {
  U128 pow[kMaxPow10 + 1];
  U128 most[kMaxPow10 + 1];       // the largest v with v x 10^k < 2^128
  U128 most_half[kMaxPow10 + 1];  // the largest v with v x 10^k < 2^127, so two such values add
  constexpr Pow10Tables() : pow(), most(), most_half() {
    pow[0] = 1;
    for (int i = 1; i <= kMaxPow10; ++i) pow[i] = pow[i - 1] * 10;
    for (int i = 0; i <= kMaxPow10; ++i) {
      most[i] = kAllOnes / pow[i];
      most_half[i] = (kAllOnes >> 1) / pow[i];
    }
  }
};
constexpr Pow10Tables kTables;

// a / b, using 64-bit division when both fit (the 128-bit library division is far slower).
inline U128 Quotient(U128 a, U128 b) {
  if ((a >> 64) == 0 && (b >> 64) == 0) return static_cast<uint64_t>(a) / static_cast<uint64_t>(b);
  return a / b;
}

// c / 10^k rounded half away from zero (c is a magnitude).
inline U128 RoundedDivPow10(U128 c, int32_t k) {
  // c < 2^128 < 0.5 x 10^39: beyond 38 places nothing is left, not even a carry.
  if (k > kMaxPow10) return 0;
  const U128 divisor = kTables.pow[k];
  const U128 q = Quotient(c, divisor);
  const U128 rest = c - q * divisor;
  return rest >= divisor - rest ? q + 1 : q;
}

// Number of decimal digits of c (1 for zero).
int32_t DigitCount(U128 c) {
  int32_t n = 1;
  while (n <= kMaxPow10 && c >= kTables.pow[n]) ++n;
  return n;
}

// Writes the decimal digits of c (no leading zeros) so that they end at end; returns the count.
// REQUIRES: 39 bytes before end.
int SmallDigits(U128 c, uint8_t* end) {
  uint8_t* p = end;
  constexpr uint64_t kChunk = 10000000000000000000ull;  // 10^19
  // c may need 39 digits: its quotient by 10^19 may still need 65 bits, so chunks are cut off
  // until the rest fits 64.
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

// Packs digits (most significant first) whose first has the power `exponent` into out (at least
// kMaxPackedBytes) and sets *length. Leading and trailing zeros are dropped; no digits left gives
// "o". Returns false when the packed form would not fit (only possible for values no precision
// allows).
bool EncodeBytes(bool negative, int32_t exponent, const uint8_t* digits, int32_t count, char* out,
                 uint8_t* length) {
  int32_t first = 0;
  while (first < count && digits[first] == 0) ++first;
  while (count > first && digits[count - 1] == 0) --count;
  if (first == count) {
    out[0] = 'o';
    *length = 1;
    return true;
  }
  exponent -= first;
  int32_t bytes = 2 + (count - first + 1) / 2;
  // The exponent byte, and its negation for a negative number, must fit a signed byte.
  if (bytes > VYNDecimal::kMaxPackedBytes || exponent > 117 || exponent < -117) return false;
  int32_t stored_exponent = exponent >= 0 ? exponent + 10 : exponent - 10;
  out[0] = negative ? 'n' : 'p';
  out[1] = static_cast<char>(negative ? -stored_exponent : stored_exponent);
  int32_t n = 2;
  for (int32_t i = first; i < count; i += 2) {
    int32_t v = 10 * digits[i] + (i + 1 < count ? digits[i + 1] : 0) + 10;
    out[n++] = static_cast<char>(negative ? -v : v);
  }
  *length = static_cast<uint8_t>(n);
  return true;
}

}  // namespace

// The arithmetic's view of a VYNDecimal. Operands in binary form take the 128-bit path below;
// whatever does not fit there (packed operands, intermediates beyond 128 bits) takes the word
// arithmetic, which gives the same results for every value.
class VYNDecimalMath {
 public:
  static U128 Coefficient(const VYNDecimal& d) {
    return (static_cast<U128>(d.high_) << 64) | d.low_;
  }

  static void SetBinary(U128 c, int32_t fraction, bool negative, VYNDecimal* d) {
    d->form_ = VYNDecimal::Form::kBinary;
    d->low_ = static_cast<uint64_t>(c);
    d->high_ = static_cast<uint64_t>(c >> 64);
    d->fraction_ = fraction;
    d->negative_ = negative && c != 0;
  }

  // Rounds c / 10^fraction to the receiver's scale, checks the integer places and stores it.
  static int32_t StoreBinary(U128 c, int32_t fraction, bool negative, VYNDecimal* d) {
    if (fraction > d->scale_) {
      c = RoundedDivPow10(c, fraction - d->scale_);
      fraction = d->scale_;
    }
    if (c == 0) {
      d->SetZero();
      return 0;
    }
    // More than precision - scale integer digits means c >= 10^(precision - scale + fraction);
    // beyond 10^38 no coefficient reaches the limit.
    const int32_t places = d->precision_ - d->scale_ + fraction;
    if (places <= kMaxPow10 && c >= kTables.pow[places]) return d->Fail(VYNDecimal::kOverflow);
    SetBinary(c, fraction, negative, d);
    return 0;
  }

  // d += other, other negated when `negate` is set, on the 128-bit path; false when it does not
  // apply. REQUIRES: other is not zero.
  static bool AddBinary(VYNDecimal* d, const VYNDecimal& other, bool negate, int32_t* code) {
    if (d->form_ == VYNDecimal::Form::kPacked || other.form_ != VYNDecimal::Form::kBinary) {
      return false;
    }
    // A no-value receiver adds like zero.
    const bool has_a = d->form_ == VYNDecimal::Form::kBinary;
    U128 a = has_a ? Coefficient(*d) : 0;
    const int32_t fa = has_a ? d->fraction_ : 0;
    const bool na = has_a && d->negative_;
    U128 b = Coefficient(other);
    const int32_t fb = other.fraction_;
    const bool nb = other.negative_ != negate;
    // Both are brought to the larger count of fraction digits and kept below 2^127, so that
    // the sum cannot wrap.
    int32_t fraction = fa;
    if (fa < fb) {
      const int32_t k = fb - fa;
      if (k > kMaxPow10 || a > kTables.most_half[k] || (b >> 127) != 0) return false;
      a *= kTables.pow[k];
      fraction = fb;
    } else {
      const int32_t k = fa - fb;
      if (k > kMaxPow10 || b > kTables.most_half[k] || (a >> 127) != 0) return false;
      b *= kTables.pow[k];
    }
    U128 c;
    bool negative;
    if (na == nb) {
      c = a + b;
      negative = na;
    } else if (a >= b) {
      c = a - b;
      negative = na;
    } else {
      c = b - a;
      negative = nb;
    }
    *code = StoreBinary(c, fraction, negative, d);
    return true;
  }

  // REQUIRES: neither operand is zero or no value.
  static bool MultiplyBinary(VYNDecimal* d, const VYNDecimal& other, int32_t* code) {
    if (d->form_ != VYNDecimal::Form::kBinary || other.form_ != VYNDecimal::Form::kBinary) {
      return false;
    }
    U128 c;
    if ((d->high_ | other.high_) == 0) {
      c = static_cast<U128>(d->low_) * other.low_;  // two 64-bit halves never overflow
    } else if (__builtin_mul_overflow(Coefficient(*d), Coefficient(other), &c)) {
      return false;
    }
    *code = StoreBinary(c, d->fraction_ + other.fraction_, d->negative_ != other.negative_, d);
    return true;
  }

  // REQUIRES: neither operand is zero or no value.
  static bool DivideBinary(VYNDecimal* d, const VYNDecimal& other, int32_t* code) {
    if (d->form_ != VYNDecimal::Form::kBinary || other.form_ != VYNDecimal::Form::kBinary) {
      return false;
    }
    // a/10^fa / (b/10^fb) at `scale` places is a x 10^(fb + scale - fa) / b; the remainder
    // decides the rounding (at least half the divisor carries one unit away from zero).
    U128 numerator = Coefficient(*d), denominator = Coefficient(other);
    const int32_t shift = other.fraction_ + d->scale_ - d->fraction_;
    if (shift >= 0) {
      if (shift > kMaxPow10 || numerator > kTables.most[shift]) return false;
      numerator *= kTables.pow[shift];
    } else {
      if (-shift > kMaxPow10 || denominator > kTables.most[-shift]) return false;
      denominator *= kTables.pow[-shift];
    }
    U128 q = Quotient(numerator, denominator);
    const U128 rest = numerator - q * denominator;
    if (rest >= denominator - rest) ++q;
    *code = StoreBinary(q, d->scale_, d->negative_ != other.negative_, d);
    return true;
  }

  // Digits of a value (most significant first, at least one, possibly with trailing zeros) and
  // the power of ten of the first. REQUIRES: d has a value that is not zero; digits holds
  // 2 x kMaxPackedBytes bytes.
  static void Decode(const VYNDecimal& d, bool* negative, int32_t* exponent, uint8_t* digits,
                     int32_t* count) {
    if (d.form_ == VYNDecimal::Form::kBinary) {
      uint8_t buffer[kMaxPow10 + 1];
      const int32_t n = SmallDigits(Coefficient(d), buffer + sizeof(buffer));
      std::memcpy(digits, buffer + sizeof(buffer) - n, n);
      *negative = d.negative_;
      *exponent = n - 1 - d.fraction_;
      *count = n;
      return;
    }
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

  // ---- the word arithmetic, for everything the binary form cannot hold.

  struct Number {
    Wide c;
    int32_t fraction = 0;
    bool negative = false;
  };

  // No value and zero give c = 0.
  static bool Unpack(const VYNDecimal& d, Number* out) {
    out->c.n = 0;
    out->fraction = 0;
    out->negative = false;
    if (d.form_ == VYNDecimal::Form::kNoValue) return true;
    if (d.form_ == VYNDecimal::Form::kBinary) {
      const uint64_t halves[2] = {d.low_, d.high_};
      for (int i = 0; i < 4; ++i) {
        out->c.w[i] = static_cast<uint32_t>(halves[i / 2] >> (32 * (i % 2)));
      }
      out->c.n = 4;
      out->c.Trim();
      out->fraction = d.fraction_;
      out->negative = d.negative_;
      return true;
    }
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

  // Packs digits into d's packed form (zero when none is left); false when they would not fit.
  static bool Encode(bool negative, int32_t exponent, const uint8_t* digits, int32_t count,
                     VYNDecimal* d) {
    if (!EncodeBytes(negative, exponent, digits, count, d->packed_, &d->length_)) return false;
    if (d->length_ == 1) {
      d->SetZero();
    } else {
      d->form_ = VYNDecimal::Form::kPacked;
    }
    return true;
  }

  // Rounds n to the receiver's scale and stores it, checking the integer places; a result that
  // fits 128 bits goes back to the binary form.
  static int32_t Store(Number* n, VYNDecimal* d) {
    if (!RoundTo(&n->c, &n->fraction, d->scale_)) return d->Fail(VYNDecimal::kOverflow);
    if (n->c.n <= 4) {
      U128 c = 0;
      for (int i = n->c.n - 1; i >= 0; --i) c = (c << 32) | n->c.w[i];
      return StoreBinary(c, n->fraction, n->negative, d);
    }
    uint8_t digits[kMaxDecimalDigits];
    int32_t count = ToDigits(n->c, digits);
    if (count - n->fraction > d->precision_ - d->scale_) return d->Fail(VYNDecimal::kOverflow);
    if (!Encode(n->negative, count - 1 - n->fraction, digits, count, d)) {
      return d->Fail(VYNDecimal::kOverflow);
    }
    return 0;
  }

  // a += b (signed), both first brought to the larger count of fraction digits.
  static bool SumWide(Number* a, Number* b) {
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

  // d += other, or d -= other when `negate` is set. REQUIRES: other is not zero.
  static int32_t Sum(VYNDecimal* d, const VYNDecimal& other, bool negate) {
    int32_t code;
    if (AddBinary(d, other, negate, &code)) return code;
    Number a, b;
    // A zero (or no-value) receiver unpacks as 0, so the sum is the other operand, rounded.
    if (!Unpack(*d, &a) || !Unpack(other, &b)) return d->Fail(VYNDecimal::kOverflow);
    if (negate) b.negative = !b.negative;
    if (!SumWide(&a, &b)) return d->Fail(VYNDecimal::kOverflow);
    return Store(&a, d);
  }
};

// ---- construction

VYNDecimal::VYNDecimal() : precision_(kDefaultPrecision), scale_(kDefaultScale) {}

VYNDecimal::VYNDecimal(int32_t precision, int32_t scale) : precision_(0), scale_(0) {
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
  // The first nineteen digits as a number (they fit 64 bits), built while reading: after the
  // loop the same sum would be one long chain of dependent steps.
  uint64_t head = 0;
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
        if (count_digits < 19) head = head * 10 + digit;
        digits[count_digits++] = digit;
        continue;
      }
      ++fraction_places;
      if (fraction_places > scale_) {
        // The digit past the scale is kept only when it would round up; reading stops here.
        if (digit >= 5) {
          if (count_digits == 0) first_fraction_place = fraction_places;
          if (count_digits < 19) head = head * 10 + digit;
          digits[count_digits++] = digit;
        }
        break;
      }
      if (count_digits == 0) {
        if (digit == 0) continue;  // zeros before the first digit only move the exponent
        first_fraction_place = fraction_places;
      }
      if (count_digits < 19) head = head * 10 + digit;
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
  const int32_t exponent = integer_digits > 0 ? integer_digits - 1 : -first_fraction_place;
  if (count_digits <= kMaxPow10 + 1) {
    // The first digit is not zero, so the coefficient is not either. Only a 39th digit can
    // outgrow 128 bits (38 digits and the one kept for rounding).
    int32_t i = count_digits < 19 ? count_digits : 19;
    U128 c = head;
    for (; i < count_digits && i < kMaxPow10; ++i) c = c * 10 + digits[i];
    if (i == count_digits || (!__builtin_mul_overflow(c, static_cast<U128>(10), &c) &&
                              !__builtin_add_overflow(c, static_cast<U128>(digits[i]), &c))) {
      VYNDecimalMath::SetBinary(c, count_digits - 1 - exponent, negative, this);
      return 0;
    }
  }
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
    case kSignAfterDigits: break;
    case kDivisionByZero: Parse(kFiftyNines); break;
    default:  // kSecondPoint and any other code
      SetZero();
      break;
  }
  return code;
}

// ---- arithmetic

int32_t VYNDecimal::Add(const VYNDecimal& other) {
  if (other.IsZero()) return 0;
  return VYNDecimalMath::Sum(this, other, false);
}

int32_t VYNDecimal::Subtract(const VYNDecimal& other) {
  if (other.IsZero()) return 0;
  return VYNDecimalMath::Sum(this, other, true);
}

int32_t VYNDecimal::Multiply(const VYNDecimal& other) {
  if (IsZero()) return 0;
  if (other.IsZero()) {
    SetZero();
    return 0;
  }
  int32_t code;
  if (VYNDecimalMath::MultiplyBinary(this, other, &code)) return code;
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
  if (VYNDecimalMath::DivideBinary(this, other, &code)) return code;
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
  if (IsZero()) return;
  if (form_ == Form::kBinary) {
    negative_ = !negative_;
    return;
  }
  packed_[0] = packed_[0] == 'p' ? 'n' : 'p';
  for (int i = 1; i < length_; ++i) packed_[i] = static_cast<char>(-packed_[i]);
}

int32_t VYNDecimal::RoundToDecimals(int32_t decimals) {
  if (IsZero()) return 0;
  if (decimals > scale_) decimals = scale_;
  if (decimals < 0) decimals = 0;
  if (form_ == Form::kBinary) {
    if (fraction_ <= decimals) return 0;
    const U128 c = RoundedDivPow10(VYNDecimalMath::Coefficient(*this), fraction_ - decimals);
    return VYNDecimalMath::StoreBinary(c, decimals, negative_, this);
  }
  VYNDecimalMath::Number n;
  if (!VYNDecimalMath::Unpack(*this, &n)) return Fail(kOverflow);
  if (n.fraction <= decimals) return 0;
  // Store rounds to the receiver's scale; round to the requested places first.
  if (!RoundTo(&n.c, &n.fraction, decimals)) return Fail(kOverflow);
  return VYNDecimalMath::Store(&n, this);
}

// ---- precision and scale

int32_t VYNDecimal::IntegerDigits() const {
  if (IsZero()) return 0;
  if (form_ == Form::kBinary) {
    const int32_t digits = DigitCount(VYNDecimalMath::Coefficient(*this)) - fraction_;
    return digits > 0 ? digits : 0;
  }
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
  if (form_ == Form::kNoValue) return VYNString();
  if (IsZero()) return VYNString("0");
  bool negative;
  int32_t exponent, count;
  uint8_t digits[2 * kMaxPackedBytes];
  VYNDecimalMath::Decode(*this, &negative, &exponent, digits, &count);
  while (count > 0 && digits[count - 1] == 0) --count;  // trailing zeros, the padding digit too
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

VYNString VYNDecimal::PackedDigits() const {
  switch (form_) {
    case Form::kNoValue: return VYNString();
    case Form::kPacked: return VYNString(packed_, length_);
    case Form::kBinary: break;
  }
  bool negative;
  int32_t exponent, count;
  uint8_t digits[2 * kMaxPackedBytes];
  char bytes[kMaxPackedBytes];
  uint8_t length = 0;
  if (IsZero()) {
    bytes[0] = 'o';
    length = 1;
  } else {
    VYNDecimalMath::Decode(*this, &negative, &exponent, digits, &count);
    // A binary value has at most 39 digits and an exponent within the byte's range.
    EncodeBytes(negative, exponent, digits, count, bytes, &length);
  }
  return VYNString(bytes, length);
}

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
