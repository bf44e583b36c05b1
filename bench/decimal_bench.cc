// VYNDecimal against __int128 fixed point (the value times 10^scale in one 128-bit integer, the
// practical limit for numbers that fit) on the same values: reading text, Add, Multiply and
// Divide, each rounded half away from zero to the scale, at the default 38/8 and at 38/4.
//
// The operands are 1024 pairs with up to six integer digits and a full scale of decimals (fixed
// seed), so that every __int128 product and scaled dividend fits.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "foundation/decimal.h"

namespace {

// __extension__ keeps pedantic builds from warning about the compiler's non-standard 128-bit type.
__extension__ typedef __int128 Int128;

constexpr size_t kPairs = 1024;

// Pow10(38) still fits: 10^38 is below the signed 128-bit maximum of about 1.7 × 10^38.
Int128 Pow10(int n) {
  Int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// n / d rounded half away from zero.
Int128 RoundedQuotient(Int128 n, Int128 d) {
  // Division truncates toward zero, so the quotient steps one unit away from zero when the
  // remainder is at least half the divisor. For example, -7 / 2 gives q = -3 and r = -1; since 2 ≥
  // 2, q becomes -4.
  Int128 q = n / d, r = n % d;
  if (2 * (r < 0 ? -r : r) >= (d < 0 ? -d : d)) q += ((n < 0) != (d < 0)) ? -1 : 1;
  return q;
}

// Reads "[-]digits[.digits]" as a fixed-point integer at the scale, rounding on the next digit.
Int128 ParseFixed(const char* p, int scale) {
  // There is no validation: parsing stops at the first non-digit.
  bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  Int128 value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
  int places = 0;
  if (*p == '.') {
    // Decimals beyond the scale are not read into the value. For example, "1.23456" at scale 4
    // gives 12345, then the next digit '6' rounds it to 12346.
    for (++p; *p >= '0' && *p <= '9' && places < scale; ++p, ++places) {
      value = value * 10 + (*p - '0');
    }
  }
  // Short fractions are scaled up: "2.5" at scale 4 becomes 25000.
  for (; places < scale; ++places) value *= 10;
  // Only the first dropped digit decides rounding. The operands have exactly scale decimals, so *p
  // is '\0' for them and they never round.
  if (*p >= '5' && *p <= '9') ++value;
  return negative ? -value : value;
}

// Index i holds the same number in all three forms, so each pair of benchmarks works on identical
// values.
struct Operands {
  std::vector<std::string> texts[2];
  std::vector<VYNDecimal> decimals[2];
  std::vector<Int128> fixed[2];

  explicit Operands(int scale) {
    // The seed depends on the scale, so the two operand sets differ.
    std::mt19937_64 random(20261212 + scale);
    for (size_t i = 0; i < kPairs; ++i) {
      for (int side = 0; side < 2; ++side) {
        std::string text = (random() & 1) ? "-" : "";
        // The integer part is 1..999999, so magnitudes stay below 10^14 at scale 8. Products then
        // stay below 10^28 and scaled dividends below 10^22. It also means no divisor is ever
        // zero.
        text += std::to_string(1 + random() % 999999);
        text += '.';
        for (int k = 0; k < scale; ++k) text += static_cast<char>('0' + random() % 10);
        texts[side].push_back(text);
        decimals[side].emplace_back(38, scale, text.c_str());
        fixed[side].push_back(ParseFixed(text.c_str(), scale));
      }
    }
  }
};

const Operands& OperandsAt(int scale) {
  // Both sets are built on the first call. Any scale other than 8 gets the scale-4 set.
  static const Operands at8(8), at4(4);
  return scale == 8 ? at8 : at4;
}

const Int128 kLimit = Pow10(38);  // precision 38: the coefficient stays below 10^38

void BM_DecimalParse(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const Operands& ops = OperandsAt(scale);
  size_t i = 0;
  for (auto _ : state) {
    // Constructing d is part of the timed work, which the Int128 side does not have.
    VYNDecimal d(38, scale);
    d.Parse(ops.texts[0][i].c_str());
    benchmark::DoNotOptimize(d);
    // The index cycles through all 1024 operands.
    i = (i + 1) % kPairs;
  }
}

void BM_Int128Parse(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const Operands& ops = OperandsAt(scale);
  size_t i = 0;
  for (auto _ : state) {
    Int128 v = ParseFixed(ops.texts[0][i].c_str(), scale);
    benchmark::DoNotOptimize(v);
    i = (i + 1) % kPairs;
  }
}

void BM_DecimalAdd(benchmark::State& state) {
  const Operands& ops = OperandsAt(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    // The copy of the left operand is timed together with Add.
    VYNDecimal d(ops.decimals[0][i]);
    d.Add(ops.decimals[1][i]);
    benchmark::DoNotOptimize(d);
    i = (i + 1) % kPairs;
  }
}

void BM_Int128Add(benchmark::State& state) {
  const Operands& ops = OperandsAt(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    Int128 v = ops.fixed[0][i] + ops.fixed[1][i];
    // The overflow test mirrors the 38-digit limit. It is kept alive, never acted on.
    bool overflow = v >= kLimit || v <= -kLimit;
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(overflow);
    i = (i + 1) % kPairs;
  }
}

void BM_DecimalMultiply(benchmark::State& state) {
  const Operands& ops = OperandsAt(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    VYNDecimal d(ops.decimals[0][i]);
    d.Multiply(ops.decimals[1][i]);
    benchmark::DoNotOptimize(d);
    i = (i + 1) % kPairs;
  }
}

void BM_Int128Multiply(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const Operands& ops = OperandsAt(scale);
  const Int128 unit = Pow10(scale);
  size_t i = 0;
  for (auto _ : state) {
    // The product carries twice the scale, so it is divided back by 10^scale. At scale 4, 1.5 ×
    // 2.5 gives 15000 × 25000 / 10000 = 37500, which is 3.75.
    Int128 v = RoundedQuotient(ops.fixed[0][i] * ops.fixed[1][i], unit);
    bool overflow = v >= kLimit || v <= -kLimit;
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(overflow);
    i = (i + 1) % kPairs;
  }
}

void BM_DecimalDivide(benchmark::State& state) {
  const Operands& ops = OperandsAt(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    VYNDecimal d(ops.decimals[0][i]);
    d.Divide(ops.decimals[1][i]);
    benchmark::DoNotOptimize(d);
    i = (i + 1) % kPairs;
  }
}

void BM_Int128Divide(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const Operands& ops = OperandsAt(scale);
  const Int128 unit = Pow10(scale);
  size_t i = 0;
  for (auto _ : state) {
    // The dividend is scaled up first so the quotient keeps the scale. At scale 4, 1.5 / 2.5 gives
    // 15000 × 10000 / 25000 = 6000, which is 0.6.
    Int128 v = RoundedQuotient(ops.fixed[0][i] * unit, ops.fixed[1][i]);
    bool overflow = v >= kLimit || v <= -kLimit;
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(overflow);
    i = (i + 1) % kPairs;
  }
}

// Each argument is the scale, with precision fixed at 38.
BENCHMARK(BM_DecimalParse)->Arg(8)->Arg(4);
BENCHMARK(BM_Int128Parse)->Arg(8)->Arg(4);
BENCHMARK(BM_DecimalAdd)->Arg(8)->Arg(4);
BENCHMARK(BM_Int128Add)->Arg(8)->Arg(4);
BENCHMARK(BM_DecimalMultiply)->Arg(8)->Arg(4);
BENCHMARK(BM_Int128Multiply)->Arg(8)->Arg(4);
BENCHMARK(BM_DecimalDivide)->Arg(8)->Arg(4);
BENCHMARK(BM_Int128Divide)->Arg(8)->Arg(4);

}  // namespace

BENCHMARK_MAIN();
