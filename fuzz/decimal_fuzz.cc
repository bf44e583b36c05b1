// Feeds hostile bytes to the decimal reader and the arithmetic: nothing may crash, overflow a
// buffer or loop, and every value that comes out must read back to itself (ToText -> Parse gives
// the same packed digits), including the results of Add, Subtract, Multiply, Divide and
// RoundToDecimals, against a second operand at 38/8 and again at 100 and any scale.
//
// Input: byte 0 chooses the precision, byte 1 the scale, byte 2 where the text splits into the
// two operands; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/byte_string.h"
#include "foundation/decimal.h"

namespace {

void Check(bool ok, const char* what, const VYNDecimal& d) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s (value \"%s\", %d/%d)\n", what, d.ToText().CString(),
                 d.Precision(), d.Scale());
    std::abort();
  }
}

std::string Packed(const VYNDecimal& d) {
  VYNString p = d.PackedDigits();
  return std::string(p.CString(), p.Length());
}

// The value's text read again under its own precision and scale gives the same value.
void CheckStable(const VYNDecimal& d, const char* what) {
  VYNDecimal again(d.Precision(), d.Scale());
  VYNString text = d.ToText();
  Check(again.Parse(text) == 0, what, d);
  Check(Packed(again) == Packed(d), what, d);
  Check(again.ToText().Compare(text) == VYNString::kEqual, what, d);
  // The fixed text is always a readable number.
  VYNDecimal fixed(d.Precision(), d.Scale());
  fixed.Parse(d.ToFixedText(d.Scale(), true));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int32_t precision = 1 + data[0] % VYNDecimal::kMaxPrecision;
  const int32_t scale = data[1] % (precision + 1);
  const char* text = reinterpret_cast<const char*>(data + 3);
  const uint32_t length = static_cast<uint32_t>(size - 3);
  const uint32_t split = length == 0 ? 0 : data[2] % (length + 1);

  VYNDecimal whole(precision, scale);
  whole.Parse(text, length);
  CheckStable(whole, "parse");

  VYNDecimal a(precision, scale), b(VYNDecimal::kDefaultPrecision, VYNDecimal::kDefaultScale);
  a.Parse(text, split);
  b.Parse(text + split, length - split);
  CheckStable(a, "operand a");
  CheckStable(b, "operand b");

  VYNDecimal sum(a), difference(a), product(a), quotient(a), rounded(a);
  sum.Add(b);
  CheckStable(sum, "add");
  difference.Subtract(b);
  CheckStable(difference, "subtract");
  product.Multiply(b);
  CheckStable(product, "multiply");
  quotient.Divide(b);
  CheckStable(quotient, "divide");
  rounded.RoundToDecimals(data[2] % 12);
  CheckStable(rounded, "round");

  // The other operand again at precision 100 and any scale, so that a product or quotient can
  // carry far more fraction digits than the receiver keeps.
  VYNDecimal wide(VYNDecimal::kMaxPrecision, data[1] % (VYNDecimal::kMaxPrecision + 1));
  wide.Parse(text + split, length - split);
  CheckStable(wide, "operand b, wide");
  VYNDecimal wide_sum(a), wide_product(a), wide_quotient(a);
  wide_sum.Add(wide);
  CheckStable(wide_sum, "add wide");
  wide_product.Multiply(wide);
  CheckStable(wide_product, "multiply wide");
  wide_quotient.Divide(wide);
  CheckStable(wide_quotient, "divide wide");

  // a + b - b gives a back when nothing is rounded on the way: a holds no digit past its scale
  // and b (at most nine decimals) fits in it.
  VYNDecimal a_rounded(a);
  a_rounded.RoundToDecimals(scale);
  if (scale >= 9 && a.HasValue() && b.HasValue() && sum.HasValue() &&
      Packed(a) == Packed(a_rounded)) {
    VYNDecimal back(sum);
    back.Subtract(b);
    Check(Packed(back) == Packed(a), "a + b - b", a);
  }
  (void)a.ToInteger();
  return 0;
}
