// VYNDecimal: an exact decimal number with a precision (total significant digits, 1-100) and a
// scale (digits after the point). The tags keep numeric database values, vote tallies, points and
// grades in it; its arithmetic works on decimal digits only, never on floating-point values.
//
// The value is held as a packed digit string, one byte each:
//   ""          no value (its text is empty);
//   "o"         zero;
//   sign byte   'p' positive or 'n' negative, then
//   exponent    the power of ten of the first significant digit, stored +10 when it is 0 or more
//               and -10 when negative (so 1.5 -> 10, 0.15 -> -11);
//   digits      the significant digits from the first non-zero one, two per byte, each byte
//               10 x first + second + 10 (10..109; an odd last digit pairs with 0).
// For a negative number the exponent byte and every digit byte are negated. Trailing bytes that
// hold the pair 00 are dropped.
//
// Inside the object a value whose digits, down to its last fraction digit, fit 128 bits (as any
// of up to 38 digits do) is held in binary: a coefficient, a count of fraction digits and a sign,
// so that the arithmetic works on machine words and never unpacks or repacks base-100 digits.
// Only longer values keep the packed bytes themselves; PackedDigits() gives the same bytes for
// either form.
// Reading and arithmetic never allocate; only the text forms build a VYNString.
//
// Reading text keeps one digit past the scale when it would round up ("12.346" at scale 2 stays
// 12.346); the next rounding (any arithmetic, RoundToDecimals, ToFixedText with rounding) settles
// it. Arithmetic is exact and then rounded half away from zero to the receiver's scale. Bad text
// and overflows are absorbed into the value: it becomes no value or zero (see Parse).
//
// Thread safety: a plain value; use one object from one thread at a time.
#ifndef VYN_FOUNDATION_DECIMAL_H_
#define VYN_FOUNDATION_DECIMAL_H_

#include <cstdint>
#include <cstring>

#include "foundation/byte_string.h"
#include "foundation/object.h"

class VYNDecimal : public VYNObject {
 public:
  static constexpr int32_t kDefaultPrecision = 38;
  static constexpr int32_t kDefaultScale = 8;
  static constexpr int32_t kMaxPrecision = 100;
  // Sign, exponent and the digit bytes of precision + 1 digits (the digit kept past the scale).
  static constexpr int32_t kMaxPackedBytes = 2 + (kMaxPrecision + 2) / 2;

  // Outcomes of Parse and of the arithmetic (process-wide codes; 0 is success).
  static constexpr int32_t kSecondPoint = -2044;       // a second "." (the value becomes zero)
  static constexpr int32_t kInvalidCharacter = -2045;  // a byte that is no digit, sign or blank
  static constexpr int32_t kDivisionByZero = -2046;
  static constexpr int32_t kOverflow = -2053;  // more integer digits than precision - scale
  static constexpr int32_t kSignAfterDigits = -2054;

  // No value, precision 38, scale 8.
  VYNDecimal();
  // Starts from precision 0 and scale 0, then applies SetPrecisionAndScale(precision, scale), so
  // values out of range leave 0/0 (a value that can hold only zero and a rounding digit).
  VYNDecimal(int32_t precision, int32_t scale);
  VYNDecimal(int32_t precision, int32_t scale, const char* text);
  VYNDecimal(int32_t precision, int32_t scale, const VYNString& text);
  // Under the default precision and scale.
  explicit VYNDecimal(int32_t value);
  explicit VYNDecimal(uint32_t value);
  explicit VYNDecimal(double value);  // printed with "%Lf" (six decimals), then parsed
  explicit VYNDecimal(const char* text);
  explicit VYNDecimal(const VYNString& text);
  VYNDecimal(const VYNDecimal& other) : VYNObject(other) { CopyFrom(other); }
  // Copies precision, scale and digits.
  VYNDecimal& operator=(const VYNDecimal& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  ~VYNDecimal() override = default;

  int32_t Precision() const { return precision_; }
  int32_t Scale() const { return scale_; }

  // Replaces the value by text read under this value's precision and scale; returns 0 or the
  // error code. Errors: the value first becomes no value; kSecondPoint (and any unlisted code)
  // then makes it zero; kDivisionByZero sets it from fifty "9" digits (no value unless precision
  // - scale allows 50 integer digits); the other codes leave no value.
  // Null or empty text gives no value; text without digits ("0", "-0", ".", "  ") gives zero.
  int32_t Parse(const char* text);
  int32_t Parse(const char* bytes, uint32_t count);
  int32_t Parse(const VYNString& text) { return Parse(text.CString(), text.Length()); }

  // In place; each returns 0 or the error code, which has been applied as Parse describes.
  // Add: a zero (or no-value) operand is the identity; adding to zero copies the other operand.
  int32_t Add(const VYNDecimal& other);
  int32_t Subtract(const VYNDecimal& other);
  // A zero (or no-value) receiver stays as it is; a zero other operand makes the receiver zero.
  int32_t Multiply(const VYNDecimal& other);
  // A zero (or no-value) receiver stays; a zero divisor is kDivisionByZero.
  int32_t Divide(const VYNDecimal& other);

  VYNDecimal& operator+=(const VYNDecimal& other) {
    Add(other);
    return *this;
  }
  VYNDecimal& operator-=(const VYNDecimal& other) {
    Subtract(other);
    return *this;
  }
  VYNDecimal& operator*=(const VYNDecimal& other) {
    Multiply(other);
    return *this;
  }
  VYNDecimal& operator/=(const VYNDecimal& other) {
    Divide(other);
    return *this;
  }

  // Swaps the sign; zero and no value stay.
  void Negate();
  // True for zero and for no value.
  bool IsZero() const {
    return form_ == Form::kNoValue || (form_ == Form::kBinary && (low_ | high_) == 0);
  }
  bool HasValue() const { return form_ != Form::kNoValue; }

  // precision 1..100 or -1 (keep); scale 0..the new precision or -1 (keep); anything else changes
  // nothing and returns false. A change that leaves fewer integer places (precision - scale) is
  // refused while the value holds more integer digits than that. The digits are kept as they are:
  // a smaller scale takes effect at the next rounding.
  bool SetPrecisionAndScale(int32_t precision, int32_t scale);

  // Rounds half away from zero to n decimals (n beyond the scale means the scale; below 0 means
  // 0). Returns 0 or kOverflow (the value then has no value).
  int32_t RoundToDecimals(int32_t decimals);

  // "" for no value, "0" for zero; otherwise "-", the digits and the point where needed, with no
  // trailing fraction zeros ("-12.5", "0.001", "1200").
  VYNString ToText() const;
  // ToText (after rounding a copy to decimals when round is set), padded with "0" to exactly
  // decimals places when decimals > 0 ("0.50", "3.00").
  VYNString ToFixedText(int32_t decimals, bool round) const;
  // The integer part as VYNString::ToInteger reads ToText (32-bit, wrapping).
  int32_t ToInteger() const;

  // The packed digit string described at the top of this file.
  VYNString PackedDigits() const;

 private:
  // Where the value lives.
  enum class Form : uint8_t {
    kNoValue,
    kBinary,  // low_, high_, fraction_, negative_; zero is a zero coefficient
    kPacked,  // packed_ and length_: values whose digits do not fit 128 bits
  };

  void SetNoValue() { form_ = Form::kNoValue; }
  void SetZero() {
    form_ = Form::kBinary;
    low_ = 0;
    high_ = 0;
    fraction_ = 0;
    negative_ = false;
  }
  // Copies everything but the packed bytes of a binary value, which mean nothing.
  void CopyFrom(const VYNDecimal& other) {
    low_ = other.low_;
    high_ = other.high_;
    fraction_ = other.fraction_;
    negative_ = other.negative_;
    form_ = other.form_;
    length_ = other.length_;
    precision_ = other.precision_;
    scale_ = other.scale_;
    if (form_ == Form::kPacked) std::memcpy(packed_, other.packed_, length_);
  }
  // Applies the outcome of a failed operation as Parse describes.
  int32_t Fail(int32_t code);
  // Number of integer digits the value holds (0 below one).
  int32_t IntegerDigits() const;

  friend class VYNDecimalMath;

  // Binary form: value = (negative_ ? -1 : 1) x (high_ x 2^64 + low_) / 10^fraction_. The
  // coefficient may carry trailing zeros; fraction_ >= 0; negative_ is never set for zero.
  uint64_t low_ = 0;
  uint64_t high_ = 0;
  int32_t fraction_ = 0;
  bool negative_ = false;
  Form form_ = Form::kNoValue;
  uint8_t length_ = 0;  // packed form: bytes in use in packed_
  int32_t precision_;
  int32_t scale_;
  char packed_[kMaxPackedBytes];
};

// Each copies the left operand, applies the in-place operation and returns the copy.
VYNDecimal operator+(const VYNDecimal& a, const VYNDecimal& b);
VYNDecimal operator-(const VYNDecimal& a, const VYNDecimal& b);
VYNDecimal operator*(const VYNDecimal& a, const VYNDecimal& b);
VYNDecimal operator/(const VYNDecimal& a, const VYNDecimal& b);

#endif  // VYN_FOUNDATION_DECIMAL_H_
