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
      {"100", {'p', 12, 20}},          // the pair 00 is dropped
      {"0.05", {'p', -12, 60}},        // exponent -2, an odd last digit pairs with 0
      {"-0.05", {'n', 12, -60}},
      {"99.99", {'p', 11, 109, 109}},
      {"1000000.01", {'p', 16, 20, 10, 10, 10, 20}},  // 10 00 00 00 10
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
      {"1", kDivide, "-8", 38, 2, "-0.13", 0},   // -0.125: half away from zero
      {"7", kDivide, "0", 38, 8, "", VYNDecimal::kDivisionByZero},
      {"7", kDivide, "", 38, 8, "", VYNDecimal::kDivisionByZero},
      {"0", kDivide, "0", 38, 8, "0", 0},        // a zero receiver stays
      {"0", kAdd, "5", 38, 8, "5", 0},
      {"", kAdd, "5", 38, 8, "5", 0},            // no value adds like zero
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
      {"123456789012345", kMultiply, "123456789012345", 38, 8,
       "15241578753238669120562399025", 0},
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
      {20, 4, "12345678", true, 20, 4},
      {-1, 5, "123", true, 10, 5},
      {12, -1, "", true, 12, 2},
      {0, 0, "", false, 10, 2},
      {101, 2, "", false, 10, 2},
      {10, 11, "", false, 10, 2},
      {-1, 11, "", false, 10, 2},
      {5, -2, "", false, 10, 2},
      {5, 2, "123", true, 5, 2},        // three integer places still hold 123
      {5, 2, "1234", false, 10, 2},     // 1234 would not fit three places
      {5, 2, "-1234", false, 10, 2},
      {5, 2, "0.5", true, 5, 2},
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
      {38, 2, "1.006", 5, "1.01"},   // beyond the scale means the scale
      {38, 8, "7", 2, "7"},
      {3, 1, "99.95", 1, ""},        // the carry makes a third integer digit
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
      {8, "0.5", 2, false, "0.50"},
      {8, "3", 2, false, "3.00"},
      {8, "-3", 1, false, "-3.0"},
      {2, "12.346", 2, true, "12.35"},
      {2, "12.346", 2, false, "12.346"},
      {8, "0.66666667", 1, true, "0.7"},
      {8, "1.5", 0, false, "1.5"},
      {8, "1.5", 0, true, "2"},
      {8, "", 2, false, "0.00"},
      {8, "0.001", 4, false, "0.0010"},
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

// ---- the arithmetic against __int128 fixed point

__extension__ typedef __int128 Int128;

std::string FixedText(Int128 coefficient, int scale) {
  bool negative = coefficient < 0;
  if (negative) coefficient = -coefficient;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(coefficient % 10)));
    coefficient /= 10;
  } while (coefficient != 0);
  while (static_cast<int>(digits.size()) <= scale) digits.insert(digits.begin(), '0');
  std::string text = digits.substr(0, digits.size() - scale);
  std::string fraction = digits.substr(digits.size() - scale);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  if (text == "0") return text;
  return (negative ? "-" : "") + text;
}

Int128 Pow10(int n) {
  Int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// n / d rounded half away from zero.
Int128 RoundedQuotient(Int128 n, Int128 d) {
  Int128 q = n / d, r = n % d;
  Int128 twice = r < 0 ? -2 * r : 2 * r;
  if (twice >= (d < 0 ? -d : d)) q += ((n < 0) != (d < 0)) ? -1 : 1;
  return q;
}

TEST(VYNDecimalTest, ArithmeticAgreesWithInt128) {
  std::mt19937_64 random(20260101);
  auto operand = [&](int max_scale, Int128* coefficient, int* scale) {
    // Up to 15 digits, so that every product has at most 30 integer digits.
    int digits = 1 + static_cast<int>(random() % 15);
    int64_t magnitude = static_cast<int64_t>(random() % static_cast<uint64_t>(Pow10(digits)));
    *coefficient = (random() & 1) ? -magnitude : magnitude;
    *scale = static_cast<int>(random() % (max_scale + 1));
  };
  for (int receiver_scale : {8, 4}) {
    for (int i = 0; i < 20000; ++i) {
      Int128 a, b;
      int sa, sb;
      operand(receiver_scale, &a, &sa);
      operand(8, &b, &sb);
      const std::string ta = FixedText(a, sa), tb = FixedText(b, sb);
      const VYNDecimal da(38, receiver_scale, ta.c_str());
      const VYNDecimal db(38, 8, tb.c_str());
      ASSERT_EQ(ta, Text(da));
      // Exact results in fixed point, rounded half away from zero to the receiver's scale.
      const int s = receiver_scale;
      const int common = sa > sb ? sa : sb;
      Int128 sum = a * Pow10(common - sa) + b * Pow10(common - sb);
      Int128 difference = a * Pow10(common - sa) - b * Pow10(common - sb);
      std::string want_sum = FixedText(RoundedQuotient(sum * Pow10(s), Pow10(common)), s);
      std::string want_difference =
          FixedText(RoundedQuotient(difference * Pow10(s), Pow10(common)), s);
      std::string want_product =
          sa + sb >= s ? FixedText(RoundedQuotient(a * b, Pow10(sa + sb - s)), s)
                       : FixedText(a * b * Pow10(s - sa - sb), s);
      const std::string row = ta + " , " + tb + " at scale " + std::to_string(s);
      EXPECT_EQ(want_sum, Text(da + db)) << row;
      EXPECT_EQ(want_difference, Text(da - db)) << row;
      EXPECT_EQ(want_product, Text(da * db)) << row;
      if (b != 0) {
        // a / 10^sa / (b / 10^sb) at s places: a x 10^(s + sb - sa) / b.
        Int128 n = a * Pow10(s + sb), d = b * Pow10(sa);
        EXPECT_EQ(FixedText(RoundedQuotient(n, d), s), Text(da / db)) << row;
      }
      if (HasFailure()) return;
    }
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
