#include "foundation/decimal.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

std::string Text(const VYNDecimal& d) { return d.ToText().CString(); }

std::vector<int> Packed(const VYNDecimal& d) {
  VYNString packed = d.PackedDigits();
  std::vector<int> bytes;
  for (uint32_t i = 0; i < packed.Length(); ++i) bytes.push_back(packed.CharAt(i));
  return bytes;
}

// Reading keeps one digit past the scale when it would round up; the next operation rounds it.
TEST(VYNDecimalTest, ParsesAtScaleTwo) {
  static const struct {
    const char* text;
    const char* want;  // ToText(); "" is no value
    int32_t code;
  } kCases[] = {
      {"12.341", "12.34", 0},
      {"12.346", "12.346", 0},
      {"12.3449", "12.34", 0},  // only the first digit past the scale counts
      {"12.3491", "12.349", 0},
      {"12.3461abc", "12.346", 0},  // the rest of the text is ignored once reading stops
      {"  -0012.50  ", "-12.5", 0},
      {"+7", "7", 0},
      {"1..2", "0", VYNDecimal::kSecondPoint},
      {"12a", "", VYNDecimal::kInvalidCharacter},
      {"1 2", "", VYNDecimal::kInvalidCharacter},
      {"1.2x", "", VYNDecimal::kInvalidCharacter},
      {"1e5", "", VYNDecimal::kInvalidCharacter},
      {"1-", "", VYNDecimal::kSignAfterDigits},
      {"--1", "", VYNDecimal::kSignAfterDigits},
      {"0", "0", 0},
      {"-0", "0", 0},
      {".", "0", 0},
      {"   ", "0", 0},
      {"", "", 0},
      {"0.004", "0", 0},
      {"0.005", "0.005", 0},
      {".05", "0.05", 0},
      {"100", "100", 0},
      {"-100.10", "-100.1", 0},
  };
  for (const auto& c : kCases) {
    VYNDecimal d(38, 2);
    EXPECT_EQ(c.code, d.Parse(c.text)) << "text \"" << c.text << "\"";
    EXPECT_EQ(c.want, Text(d)) << "text \"" << c.text << "\"";
  }
  VYNDecimal null_text(38, 2, static_cast<const char*>(nullptr));
  EXPECT_FALSE(null_text.HasValue());
}

TEST(VYNDecimalTest, IntegerDigitsAreLimitedToPrecisionMinusScale) {
  const std::string thirty(30, '7');
  VYNDecimal ok(thirty.c_str());
  EXPECT_EQ(thirty, Text(ok));
  VYNDecimal too_long((thirty + "7").c_str());
  EXPECT_FALSE(too_long.HasValue());
  EXPECT_EQ(VYNDecimal::kOverflow, too_long.Parse((thirty + "7.5").c_str()));
  // Leading zeros are not integer digits.
  EXPECT_EQ(thirty, Text(VYNDecimal(("0000" + thirty).c_str())));
  // Scale 0 still keeps a rounding digit; a 2/2 value has no integer places at all.
  EXPECT_EQ("12.7", Text(VYNDecimal(10, 0, "12.7")));
  EXPECT_EQ("0.99", Text(VYNDecimal(2, 2, "0.99")));
  EXPECT_FALSE(VYNDecimal(2, 2, "1").HasValue());
}

// 38 digits and the rounding digit make 39, which fit 128 bits only below 2^128; values either
// side of that limit read, print and round alike.
TEST(VYNDecimalTest, FullLengthValuesKeepTheirRoundingDigit) {
  static const struct {
    const char* text;     // at 38/8
    const char* rounded;  // after RoundToDecimals(8); "" is the overflow
  } kCases[] = {
      {"100000000000000000000000000000.000000005", "100000000000000000000000000000.00000001"},
      {"340282366920938463463374607431.768211455", "340282366920938463463374607431.76821146"},
      {"340282366920938463463374607431.768211465", "340282366920938463463374607431.76821147"},
      {"-340282366920938463463374607431.768211465", "-340282366920938463463374607431.76821147"},
      {"999999999999999999999999999999.999999995", ""},
  };
  for (const auto& c : kCases) {
    VYNDecimal d(38, 8, c.text);
    EXPECT_EQ(c.text, Text(d));
    EXPECT_EQ(c.rounded[0] == '\0' ? VYNDecimal::kOverflow : 0, d.RoundToDecimals(8)) << c.text;
    EXPECT_EQ(c.rounded, Text(d)) << c.text;
  }
}

TEST(VYNDecimalTest, PackedDigitString) {
  static const struct {
    const char* text;
    std::vector<int> want;
  } kCases[] = {
      {"", {}},
      {"0", {'o'}},
      {"12.34", {'p', 11, 22, 44}},
      {"-12.34", {'n', -11, -22, -44}},
      {"1.5", {'p', 10, 25}},
      {"100", {'p', 12, 20}},    // the pair 00 is dropped
      {"0.05", {'p', -12, 60}},  // exponent -2, an odd last digit pairs with 0
      {"-0.05", {'n', 12, -60}},
      {"99.99", {'p', 11, 109, 109}},
      {"1000000.01", {'p', 16, 20, 10, 10, 10, 20}},  // 10 00 00 00 10
      // 39 digits either side of 2^128 (30 integer digits, 8 decimals and the rounding digit).
      {"340282366920938463463374607431.768211455",
       {'p', 39, 44, 12, 92, 46, 79, 30, 103, 94, 73, 56, 43, 84, 70, 84, 41, 86, 92, 21, 55, 60}},
      {"-340282366920938463463374607431.768211465",
       {'n', -39, -44, -12, -92, -46, -79, -30, -103, -94, -73,
        -56, -43, -84, -70, -84, -41, -86, -92, -21,  -56, -60}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.want, Packed(VYNDecimal(c.text))) << "text \"" << c.text << "\"";
  }
}

TEST(VYNDecimalTest, Arithmetic) {
  enum Op { kAdd, kSubtract, kMultiply, kDivide };
  static const struct {
    const char* a;
    Op op;
    const char* b;
    int32_t precision, scale;  // of the receiver
    const char* want;
    int32_t code;
  } kCases[] = {
      {"10", kDivide, "3", 38, 8, "3.33333333", 0},
      {"2", kDivide, "3", 38, 8, "0.66666667", 0},
      {"-2", kDivide, "3", 38, 8, "-0.66666667", 0},
      {"1", kDivide, "-8", 38, 2, "-0.13", 0},  // -0.125: half away from zero
      {"7", kDivide, "0", 38, 8, "", VYNDecimal::kDivisionByZero},
      {"7", kDivide, "", 38, 8, "", VYNDecimal::kDivisionByZero},
      {"0", kDivide, "0", 38, 8, "0", 0},  // a zero receiver stays
      {"0", kAdd, "5", 38, 8, "5", 0},
      {"", kAdd, "5", 38, 8, "5", 0},  // no value adds like zero
      {"5", kAdd, "", 38, 8, "5", 0},
      {"", kAdd, "", 38, 8, "", 0},
      {"0", kAdd, "1.23456", 38, 2, "1.23", 0},  // the copy is rounded to the receiver's scale
      {"1.00", kAdd, "0.005", 38, 2, "1.01", 0},
      {"-1.00", kAdd, "-0.005", 38, 2, "-1.01", 0},
      {"5", kAdd, "-7", 38, 8, "-2", 0},
      {"-5", kAdd, "7", 38, 8, "2", 0},
      {"5", kAdd, "-5", 38, 8, "0", 0},
      {"0.1", kAdd, "0.2", 38, 8, "0.3", 0},
      {"99.5", kAdd, "0.5", 38, 8, "100", 0},
      {"5", kSubtract, "7", 38, 8, "-2", 0},
      {"0", kSubtract, "3", 38, 8, "-3", 0},
      {"", kSubtract, "3", 38, 8, "-3", 0},
      {"3", kSubtract, "0", 38, 8, "3", 0},
      {"-3", kSubtract, "-3", 38, 8, "0", 0},
      {"5", kMultiply, "0", 38, 8, "0", 0},
      {"5", kMultiply, "", 38, 8, "0", 0},
      {"0", kMultiply, "5", 38, 8, "0", 0},
      {"", kMultiply, "5", 38, 8, "", 0},
      {"1.5", kMultiply, "1.5", 38, 1, "2.3", 0},
      {"-1.5", kMultiply, "1.5", 38, 1, "-2.3", 0},
      {"-1.5", kMultiply, "-1.5", 38, 1, "2.3", 0},
      {"0.0001", kMultiply, "0.0001", 38, 8, "0.00000001", 0},
      {"0.0001", kMultiply, "0.00004", 38, 8, "0", 0},
      {"123456789012345", kMultiply, "123456789012345", 38, 8, "15241578753238669120562399025", 0},
      // Results with more integer digits than precision - scale have no value.
      {"999999999999999999999999999999", kAdd, "1", 38, 8, "", VYNDecimal::kOverflow},
      {"999999999999999999999999999999", kAdd, "0.999999999", 38, 8, "",
       VYNDecimal::kOverflow},  // the carry comes from the rounding
      {"99", kMultiply, "2", 3, 1, "", VYNDecimal::kOverflow},
      {"1", kDivide, "0.00000001", 10, 2, "", VYNDecimal::kOverflow},
      // A zero divisor sets fifty nines, which only a wide enough value can hold.
      {"7", kDivide, "0", 60, 2, "99999999999999999999999999999999999999999999999999",
       VYNDecimal::kDivisionByZero},
  };
  for (const auto& c : kCases) {
    VYNDecimal a(c.precision, c.scale, c.a);
    VYNDecimal b(38, 8, c.b);
    int32_t code = 0;
    switch (c.op) {
      case kAdd: code = a.Add(b); break;
      case kSubtract: code = a.Subtract(b); break;
      case kMultiply: code = a.Multiply(b); break;
      case kDivide: code = a.Divide(b); break;
    }
    EXPECT_EQ(c.want, Text(a)) << c.a << " op" << c.op << " " << c.b;
    EXPECT_EQ(c.code, code) << c.a << " op" << c.op << " " << c.b;
  }
}

// Operands of different scales: a product or quotient may carry far more fraction digits than
// the receiver keeps, and all of them must round away (a 128-bit path once read past its table of
// powers of ten here).
TEST(VYNDecimalTest, ArithmeticAcrossScales) {
  enum Op { kAdd, kMultiply, kDivide };
  const std::string tiny = "0." + std::string(60, '0') + "5";   // 5 x 10^-61, at 100/100
  const std::string small = "0." + std::string(37, '0') + "9";  // 9 x 10^-38, at 100/100
  const std::string big = "6" + std::string(37, '0');           // 6 x 10^37
  const struct {
    std::string a;
    int32_t precision, scale;  // of the receiver a
    Op op;
    std::string b;  // at 100/100 unless it is "5" (38/0)
    std::string want;
  } kCases[] = {
      {"5", 100, 0, kMultiply, tiny, "0"},
      {"5", 100, 60, kMultiply, tiny, "0." + std::string(59, '0') + "3"},  // 2.5 x 10^-60
      {"5", 100, 0, kMultiply, small, "0"},
      {big, 100, 0, kMultiply, small, "5"},  // 5.4
      {big, 100, 1, kMultiply, small, "5.4"},
      {"5", 100, 0, kAdd, tiny, "5"},
      {"5", 100, 61, kAdd, tiny, "5." + std::string(60, '0') + "5"},
      {tiny, 100, 100, kDivide, "5", "0." + std::string(60, '0') + "1"},
      {"5", 100, 0, kDivide, tiny, "1" + std::string(61, '0')},
      {"5", 60, 0, kDivide, tiny, ""},  // 62 integer digits
  };
  for (const auto& c : kCases) {
    VYNDecimal x(c.precision, c.scale, c.a.c_str());
    const VYNDecimal y = c.b == "5" ? VYNDecimal(38, 0, "5") : VYNDecimal(100, 100, c.b.c_str());
    ASSERT_TRUE(x.HasValue() && y.HasValue()) << c.a << " or " << c.b;
    switch (c.op) {
      case kAdd: x.Add(y); break;
      case kMultiply: x.Multiply(y); break;
      case kDivide: x.Divide(y); break;
    }
    EXPECT_EQ(c.want, Text(x)) << c.a << " op" << c.op << " " << c.b << " at " << c.precision << "/"
                               << c.scale;
  }
}

TEST(VYNDecimalTest, AddingZeroLeavesAnUnroundedDigit) {
  VYNDecimal d(38, 2, "12.346");
  d.Add(VYNDecimal("0"));
  EXPECT_EQ("12.346", Text(d));
  d.Add(VYNDecimal("0.001"));
  EXPECT_EQ("12.35", Text(d));
}

TEST(VYNDecimalTest, OperatorsCopyTheLeftOperand) {
  const VYNDecimal a(38, 2, "10");
  const VYNDecimal b("3");
  EXPECT_EQ("3.33", Text(a / b));
  EXPECT_EQ("13", Text(a + b));
  EXPECT_EQ("7", Text(a - b));
  EXPECT_EQ("30", Text(a * b));
  EXPECT_EQ("10", Text(a));
  VYNDecimal c(a);
  c /= b;
  EXPECT_EQ(2, c.Scale());
  EXPECT_EQ("3.33", Text(c));
}

TEST(VYNDecimalTest, NegateAndIsZero) {
  VYNDecimal d("-12.5");
  d.Negate();
  EXPECT_EQ("12.5", Text(d));
  EXPECT_EQ(Packed(VYNDecimal("12.5")), Packed(d));
  VYNDecimal zero("0"), none;
  zero.Negate();
  none.Negate();
  EXPECT_EQ("0", Text(zero));
  EXPECT_EQ("", Text(none));
  EXPECT_TRUE(zero.IsZero());
  EXPECT_TRUE(none.IsZero());
  EXPECT_FALSE(VYNDecimal("0.00000001").IsZero());
}

TEST(VYNDecimalTest, SetPrecisionAndScale) {
  static const struct {
    int32_t precision, scale;
    const char* value;  // held before the change, at 10/2
    bool accepted;
    int32_t want_precision, want_scale;
  } kCases[] = {
      {20, 4, "12345678", true, 20, 4}, {-1, 5, "123", true, 10, 5},
      {12, -1, "", true, 12, 2},        {0, 0, "", false, 10, 2},
      {101, 2, "", false, 10, 2},       {10, 11, "", false, 10, 2},
      {-1, 11, "", false, 10, 2},       {5, -2, "", false, 10, 2},
      {5, 2, "123", true, 5, 2},     // three integer places still hold 123
      {5, 2, "1234", false, 10, 2},  // 1234 would not fit three places
      {5, 2, "-1234", false, 10, 2},    {5, 2, "0.5", true, 5, 2},
  };
  for (const auto& c : kCases) {
    VYNDecimal d(10, 2, c.value);
    EXPECT_EQ(c.accepted, d.SetPrecisionAndScale(c.precision, c.scale))
        << c.precision << "/" << c.scale << " holding " << c.value;
    EXPECT_EQ(c.want_precision, d.Precision()) << c.precision << "/" << c.scale;
    EXPECT_EQ(c.want_scale, d.Scale()) << c.precision << "/" << c.scale;
    EXPECT_EQ(Text(VYNDecimal(10, 2, c.value)), Text(d)) << "the digits are kept";
  }
  // A constructor with an unusable precision keeps 0/0.
  VYNDecimal bad(0, 0, "0.4");
  EXPECT_EQ(0, bad.Precision());
  EXPECT_EQ("0", Text(bad));
}

TEST(VYNDecimalTest, RoundToDecimals) {
  static const struct {
    int32_t precision, scale;
    const char* value;
    int32_t decimals;
    const char* want;
  } kCases[] = {
      {38, 8, "2.345", 2, "2.35"},
      {38, 8, "-2.345", 2, "-2.35"},
      {38, 8, "2.3449", 2, "2.34"},  // only the next digit decides
      {38, 8, "9.995", 2, "10"},
      {38, 8, "0.4", 0, "0"},
      {38, 8, "0.5", 0, "1"},
      {38, 8, "0.5", -3, "1"},
      {38, 2, "1.006", 5, "1.01"},  // beyond the scale means the scale
      {38, 8, "7", 2, "7"},
      {3, 1, "99.95", 1, ""},  // the carry makes a third integer digit
  };
  for (const auto& c : kCases) {
    VYNDecimal d(c.precision, c.scale, c.value);
    d.RoundToDecimals(c.decimals);
    EXPECT_EQ(c.want, Text(d)) << c.value << " to " << c.decimals;
  }
}

TEST(VYNDecimalTest, TextForms) {
  static const struct {
    int32_t scale;
    const char* value;
    int32_t decimals;
    bool round;
    const char* want;
  } kCases[] = {
      {8, "0.5", 2, false, "0.50"},      {8, "3", 2, false, "3.00"},
      {8, "-3", 1, false, "-3.0"},       {2, "12.346", 2, true, "12.35"},
      {2, "12.346", 2, false, "12.346"}, {8, "0.66666667", 1, true, "0.7"},
      {8, "1.5", 0, false, "1.5"},       {8, "1.5", 0, true, "2"},
      {8, "", 2, false, "0.00"},         {8, "0.001", 4, false, "0.0010"},
  };
  for (const auto& c : kCases) {
    VYNDecimal d(38, c.scale, c.value);
    EXPECT_STREQ(c.want, d.ToFixedText(c.decimals, c.round).CString())
        << c.value << " " << c.decimals << (c.round ? " rounded" : "");
  }
  EXPECT_EQ("1000000", Text(VYNDecimal("1000000")));
  EXPECT_EQ("0.00000001", Text(VYNDecimal("0.00000001")));
  EXPECT_EQ(12, VYNDecimal("12.9").ToInteger());
  EXPECT_EQ(-12, VYNDecimal("-12.9").ToInteger());
  EXPECT_EQ(0, VYNDecimal().ToInteger());
}

TEST(VYNDecimalTest, ConstructsFromNumbers) {
  EXPECT_EQ("-5", Text(VYNDecimal(-5)));
  EXPECT_EQ("-2147483648", Text(VYNDecimal(INT32_MIN)));
  EXPECT_EQ("4294967295", Text(VYNDecimal(UINT32_MAX)));
  EXPECT_EQ("0.1", Text(VYNDecimal(0.1)));
  EXPECT_EQ("0.333333", Text(VYNDecimal(1.0 / 3)));  // "%Lf" prints six decimals
  EXPECT_EQ("-2.5", Text(VYNDecimal(-2.5)));
  EXPECT_FALSE(VYNDecimal(1e300).HasValue());
  EXPECT_FALSE(VYNDecimal(0.0 / 0.0).HasValue());
  EXPECT_EQ(38, VYNDecimal(1.0).Precision());
  EXPECT_EQ(8, VYNDecimal(1.0).Scale());
}

// ---- the arithmetic against 128-bit fixed point

__extension__ typedef unsigned __int128 U128;

// A fixed-point number: (negative ? -1 : 1) x magnitude / 10^scale. Magnitudes use the whole
// unsigned range, so two 38-digit operands add without wrapping.
struct Fixed {
  U128 magnitude;
  bool negative;
  int scale;
};

U128 Pow10(int n) {
  U128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// v x 10^n; false when that does not fit 128 bits (the case is then not checked).
bool ScaleUp(U128* v, int n) {
  while (n-- > 0) {
    if (__builtin_mul_overflow(*v, static_cast<U128>(10), v)) return false;
  }
  return true;
}

std::string FixedText(const Fixed& v) {
  U128 m = v.magnitude;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  while (static_cast<int>(digits.size()) <= v.scale) digits.insert(digits.begin(), '0');
  std::string text = digits.substr(0, digits.size() - v.scale);
  std::string fraction = digits.substr(digits.size() - v.scale);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  if (text == "0") return text;
  return (v.negative ? "-" : "") + text;
}

// n / d rounded half away from zero (on magnitudes).
U128 RoundedQuotient(U128 n, U128 d) {
  U128 q = n / d, r = n % d;
  return r >= d - r ? q + 1 : q;
}

struct Outcome {
  std::string text;  // ToText(); "" is no value
  int32_t code;
};

// What a value at precision/scale holds after an exact result: rounded half away from zero to the
// scale, and no value (kOverflow) when the integer part needs more than precision - scale digits.
Outcome Expected(Fixed exact, int precision, int scale) {
  if (exact.scale > scale) {
    exact.magnitude = RoundedQuotient(exact.magnitude, Pow10(exact.scale - scale));
    exact.scale = scale;
  }
  const int places = precision - scale + exact.scale;  // digits below the integer limit
  if (places <= 38 && exact.magnitude >= Pow10(places)) return {"", VYNDecimal::kOverflow};
  return {FixedText(exact), 0};
}

// a + b exactly; false when the reference does not fit 128 bits.
bool Sum(Fixed a, Fixed b, Fixed* out) {
  const int common = a.scale > b.scale ? a.scale : b.scale;
  if (!ScaleUp(&a.magnitude, common - a.scale) || !ScaleUp(&b.magnitude, common - b.scale)) {
    return false;
  }
  out->scale = common;
  if (a.negative == b.negative) {
    out->negative = a.negative;
    return !__builtin_add_overflow(a.magnitude, b.magnitude, &out->magnitude);
  }
  const bool a_larger = a.magnitude >= b.magnitude;
  out->magnitude = a_larger ? a.magnitude - b.magnitude : b.magnitude - a.magnitude;
  out->negative = a_larger ? a.negative : b.negative;
  return true;
}

bool Product(const Fixed& a, const Fixed& b, Fixed* out) {
  out->scale = a.scale + b.scale;
  out->negative = a.negative != b.negative;
  return !__builtin_mul_overflow(a.magnitude, b.magnitude, &out->magnitude);
}

// a / b rounded half away from zero to `scale` places: a x 10^(scale + b.scale - a.scale) / b.
// REQUIRES: b is not zero.
bool Quotient(const Fixed& a, const Fixed& b, int scale, Fixed* out) {
  U128 n = a.magnitude, d = b.magnitude;
  const int shift = scale + b.scale - a.scale;
  if (!(shift >= 0 ? ScaleUp(&n, shift) : ScaleUp(&d, -shift))) return false;
  out->magnitude = RoundedQuotient(n, d);
  out->scale = scale;
  out->negative = a.negative != b.negative;
  return true;
}

// One pair through Add, Subtract, Multiply and Divide, each against the 128-bit reference where
// the reference fits. Returns false after the first mismatch.
bool AgreesWithReference(const Fixed& a, const Fixed& b, int precision, int scale,
                         int other_scale) {
  const std::string ta = FixedText(a), tb = FixedText(b);
  const VYNDecimal da(precision, scale, ta.c_str());
  const VYNDecimal db(precision, other_scale, tb.c_str());
  const std::string row = ta + " , " + tb + " at " + std::to_string(precision) + "/" +
                          std::to_string(scale) + " and /" + std::to_string(other_scale);
  EXPECT_EQ(ta, Text(da)) << row;
  EXPECT_EQ(tb, Text(db)) << row;
  enum Op { kAdd, kSubtract, kMultiply, kDivide };
  for (Op op : {kAdd, kSubtract, kMultiply, kDivide}) {
    Fixed exact;
    Fixed negated_b = b;
    negated_b.negative = !b.negative;
    bool fits = false;
    VYNDecimal result(da);
    int32_t code = 0;
    switch (op) {
      case kAdd:
        fits = Sum(a, b, &exact);
        code = result.Add(db);
        break;
      case kSubtract:
        fits = Sum(a, negated_b, &exact);
        code = result.Subtract(db);
        break;
      case kMultiply:
        fits = Product(a, b, &exact);
        code = result.Multiply(db);
        break;
      case kDivide:
        if (b.magnitude == 0 || a.magnitude == 0) continue;  // covered by the table above
        fits = Quotient(a, b, scale, &exact);
        code = result.Divide(db);
        break;
    }
    if (!fits) continue;
    const Outcome want = Expected(exact, precision, scale);
    EXPECT_EQ(want.text, Text(result)) << row << " op" << op;
    EXPECT_EQ(want.code, code) << row << " op" << op;
  }
  return !::testing::Test::HasFailure();
}

// "[-]digits[.digits]" as a fixed-point number. REQUIRES: at most 38 digits.
Fixed FromText(const char* p) {
  Fixed v{0, *p == '-', 0};
  if (v.negative) ++p;
  bool in_fraction = false;
  for (; *p != '\0'; ++p) {
    if (*p == '.') {
      in_fraction = true;
      continue;
    }
    v.magnitude = v.magnitude * 10 + static_cast<U128>(*p - '0');
    if (in_fraction) ++v.scale;
  }
  return v;
}

// Operands of up to 38 digits, the full width of precision 38, so that sums reach 2 x 10^38 and
// carry past 64 and 127 bits. Lengths favour the longest ones, where the faults live.
TEST(VYNDecimalTest, ArithmeticAgreesWithInt128) {
  static const struct {
    const char* a;
    const char* b;
    int scale;  // of both operands, precision 38
  } kBoundaries[] = {
      {"99999999999999999999999999999999999999", "90000000000000000000000000000000000000", 0},
      {"-99999999999999999999999999999999999999", "-90000000000000000000000000000000000000", 0},
      {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999", 0},
      {"99999999999999999999999999999999999999", "1", 0},
      {"99999999999999999999999999999999999998", "1", 0},
      {"-99999999999999999999999999999999999999", "99999999999999999999999999999999999999", 0},
      {"85070591730234615865843651857942052864", "85070591730234615865843651857942052864", 0},
      {"18446744073709551616", "18446744073709551615", 0},  // 2^64 and 2^64 - 1
      {"999999999999999999999999999999.99999999", "0.00000001", 8},
      {"999999999999999999999999999999.99999999", "999999999999999999999999999999.99999999", 8},
      {"9999999999999999999.9999999999999999999", "0.0000000000000000001", 19},
      {"0.99999999999999999999999999999999999999", "0.00000000000000000000000000000000000001", 38},
  };
  for (const auto& c : kBoundaries) {
    ASSERT_TRUE(AgreesWithReference(FromText(c.a), FromText(c.b), 38, c.scale, c.scale))
        << c.a << " , " << c.b;
  }

  std::mt19937_64 random(20260101);
  // A random operand readable at 38/scale: up to 38 - scale integer digits and scale decimals.
  auto operand = [&](int scale) {
    auto length = [&](int most) {
      return random() % 3 == 0 ? most : static_cast<int>(random() % (most + 1));
    };
    const int integer_digits = length(38 - scale);
    const int decimals = length(scale);
    Fixed v{0, (random() & 1) != 0, decimals};
    for (int i = 0; i < integer_digits + decimals; ++i) {
      // A full-length integer part starts with a non-zero digit.
      const int digit = i == 0 && integer_digits > 0 ? 1 + static_cast<int>(random() % 9)
                                                     : static_cast<int>(random() % 10);
      v.magnitude = v.magnitude * 10 + static_cast<U128>(digit);
    }
    if (v.magnitude == 0) v.negative = false;
    return v;
  };
  static const struct {
    int scale, other_scale;
  } kScales[] = {{8, 8}, {4, 8}, {0, 0}, {0, 8}, {19, 19}, {38, 38}};
  for (const auto& s : kScales) {
    for (int i = 0; i < 20000; ++i) {
      const Fixed a = operand(s.scale), b = operand(s.other_scale);
      if (!AgreesWithReference(a, b, 38, s.scale, s.other_scale)) return;
    }
  }
}

// Operands too long for 128 bits, against results worked out with an arbitrary-precision decimal
// library (rounded half away from zero to the scale; "" where the integer places overflow).
TEST(VYNDecimalTest, WideOperandsAgreeWithALongArithmeticReference) {
  enum Op { kAdd, kSubtract, kMultiply, kDivide };
  static const struct {
    int32_t precision, scale;  // of both operands
    const char* a;
    Op op;
    const char* b;
    const char* want;
  } kCases[] = {
      {100, 30, "6807302157368193036426212997220033224538.323640562241549909514547527720", kAdd,
       "-1560865690702931375858471.95406135895254814542",
       "6807302157368191475560522294288657366066.36957920328900176409454752772"},
      {100, 30, "3472019860395476200753292612652064279287.757447621682752174888515904584",
       kSubtract, "5452907845474855456527558.28235741629986498403",
       "3472019860395470747845447137796607751729.475090205382887190858515904584"},
      {100, 30, "-8923207320215273806756919335056461850894.148859452669857229697329150615",
       kMultiply, "9259666374766299447460547.42701973402607884370",
       "-82625922778065870148686896369812971585782178091440443258476136144."
       "389101861326750044301008435206"},
      {100, 30, "-5244797891024485948075592004871830669976.763471406947422787582698013411", kDivide,
       "1561670113912472292621930.81614099169206159775",
       "-3358454416396959.853376927223980832342140282842"},
      {100, 10, "602429848893418344823576220519011897367751808.6026311732", kAdd,
       "753459566254658099326110023307.75067496",
       "602429848893419098283142475177111223477775116.3533061332"},
      {100, 10, "-813221567284142430705550077215473203093196542.7541723230", kSubtract,
       "740707620088951137170307600467.40032863",
       "-813221567284143171413170166166610373400797010.154500953"},
      {100, 10, "251182913907857696820473812471465228173169340.7303451165", kMultiply,
       "-904290720064168251422475401880.01025649",
       "-227142378085552618687997380681438534186401037849444203496116679668941553134.0444263974"},
      {100, 10, "-962535502992148922766155737962702877901260300.9375673343", kDivide,
       "-953553097652237601261435778913.60189992", "1009419932001717.6638165476"},
      {60, 20, "1509486878679808265908344.10159964043101459983", kAdd,
       "-21358660662839565185.31344491216231998663",
       "1509465520019145426343158.7881547282686946132"},
      {60, 20, "-9934641952602149899263591.51072815376397103211", kSubtract,
       "-69197528915113355271.36876019520765174017",
       "-9934572755073234785908320.14196795855631929194"},
      {60, 20, "4562471914651860363412418.76286317521025004876", kMultiply,
       "20337078149780026869.99030666602524361536", ""},
      {60, 20, "-5275401271160623075972731.59002614255324881411", kDivide,
       "64578973924080623700.03638934083065084771", "-81689.14664643653427888863"},
      {38, 8, "698499664291703896184856275170.99397001", kAdd, "-355447214404.62349729",
       "698499664291703895829409060766.37047272"},
      {38, 8, "-158107097009616897993811910174.88141644", kSubtract, "-505877623459.37125167",
       "-158107097009616897487934286715.51016477"},
      {38, 8, "723272879502649788383268454913.46584711", kMultiply, "251149208625.41651414", ""},
      {38, 8, "761141201861761360984185517612.31981186", kDivide, "-548760382623.58124074",
       "-1387019227267835436.25835703"},
      {100, 50, "-9442477691.29371732321749727149450881305997789495042864652430", kAdd,
       "-3464697588.590297087750380713228361663403391856943158987",
       "-12907175279.8840144109678779847228704764633697518935876335243"},
      {100, 50, "1480260703.31277774810997999930783153185123600604366216332672", kSubtract,
       "-1478341366.873359403825196524208261087517250095749759862",
       "2958602070.18613715193517652351609261936848610179342202532672"},
      {100, 50, "-9703741818.73195115625504181107873742649791834194164612561535", kMultiply,
       "8517507093.444788588189763966121750456991207240919011444",
       "-82651689774006227862.84362698189442256999580599532316308284142459286842"},
      {100, 50, "-4067425889.67970257591174551667422875422606543926987146033637", kDivide,
       "9018415595.200370478303553570013141311955462441623704730",
       "-0.45101335669697896794576371761918243233282325065676"},
      {100, 0, "936914704072113553970095865543947209933094133369342321999973", kAdd,
       "5419297815978040829246479952378831907248",
       "936914704072113553975515163359925250762340613321721153907221"},
      {100, 0, "-524641541930934674176726780699038458256992639990436778277779", kSubtract,
       "-4532117780207921016721056885327878509507",
       "-524641541930934674172194662918830537240271583105108899768272"},
      {100, 0, "438444337197735643560512354353418741884021174283552066601486", kMultiply,
       "2054872258441668077471481361193896837885",
       "9009471053784713018586549845825789227521016725799321080170507321552762883400184899822310538"
       "42097110"},
      {100, 0, "-101966075835743377414199846070203689235318623779272571741755", kDivide,
       "4184548055523686594663920501368971635361", "-24367285184154147996"},
  };
  for (const auto& c : kCases) {
    VYNDecimal a(c.precision, c.scale, c.a);
    const VYNDecimal b(c.precision, c.scale, c.b);
    ASSERT_TRUE(a.HasValue() && b.HasValue()) << c.a << " or " << c.b;
    switch (c.op) {
      case kAdd: a.Add(b); break;
      case kSubtract: a.Subtract(b); break;
      case kMultiply: a.Multiply(b); break;
      case kDivide: a.Divide(b); break;
    }
    EXPECT_EQ(c.want, Text(a)) << c.a << " op" << c.op << " " << c.b << " at " << c.precision << "/"
                               << c.scale;
  }
}

// Wide operands, beyond __int128: (a x b) / b gives a back when nothing was rounded away.
TEST(VYNDecimalTest, WideOperandsRoundTripThroughMultiplyAndDivide) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    std::string a, b;
    for (int k = 0; k < 45; ++k) a += static_cast<char>('0' + random() % 10);
    for (int k = 0; k < 40; ++k) b += static_cast<char>('0' + random() % 10);
    a[0] = a[0] == '0' ? '1' : a[0];
    b[0] = b[0] == '0' ? '3' : b[0];
    a.insert(20, ".");  // 20 integer digits, 25 decimals
    b.insert(15, ".");
    VYNDecimal x(100, 25, a.c_str()), y(100, 25, b.c_str());
    VYNDecimal product(100, 50, x.ToText());
    product.Multiply(y);
    product.Divide(y);
    product.SetPrecisionAndScale(-1, 25);
    product.RoundToDecimals(25);
    ASSERT_EQ(Text(x), Text(product)) << a << " x " << b;
  }
}

}  // namespace
