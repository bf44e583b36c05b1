// VYNString against the C library and the standard library: Find on a 1 MiB text against
// memmem and std::string_view::find (4- and 32-byte patterns, matched near the end or not at
// all), and copying and appending short strings against std::string.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "foundation/byte_string.h"

namespace {

constexpr size_t kTextSize = 1 << 20;

// Text-like bytes: lower-case letters, spaces and a little punctuation, fixed seed.
struct Corpus {
  std::string text;
  std::string found[2];      // 4 and 32 bytes, first occurring near the end
  std::string not_found[2];  // 4 and 32 bytes, absent
  Corpus() {
    std::mt19937 random(7);
    const char alphabet[] = "abcdefghijklmnopqrstuvwxyz      ,.";
    auto word = [&](size_t n) {
      std::string s(n, ' ');
      for (auto& c : s) c = alphabet[random() % (sizeof(alphabet) - 1)];
      return s;
    };
    text = word(kTextSize);
    const size_t lengths[2] = {4, 32};
    for (int i = 0; i < 2; ++i) {
      do {
        not_found[i] = word(lengths[i]);
      } while (text.find(not_found[i]) != std::string::npos);
      do {
        found[i] = word(lengths[i]);
      } while (text.find(found[i]) != std::string::npos);
    }
    // Plant the found patterns in the last kilobyte.
    text.replace(kTextSize - 1000, 4, found[0]);
    text.replace(kTextSize - 600, 32, found[1]);
  }
};

const Corpus& TheCorpus() {
  static const Corpus corpus;
  return corpus;
}

const std::string& Pattern(const benchmark::State& state) {
  const Corpus& c = TheCorpus();
  const int which = state.range(0) == 4 ? 0 : 1;
  return state.range(1) != 0 ? c.found[which] : c.not_found[which];
}

void Label(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTextSize);
  state.SetLabel(state.range(1) != 0 ? "found" : "not found");
}

void BM_VYNStringFind(benchmark::State& state) {
  const VYNString text(TheCorpus().text.data(), kTextSize);
  const std::string& p = Pattern(state);
  const VYNString pattern(p.data(), static_cast<uint32_t>(p.size()));
  for (auto _ : state) {
    uint32_t at = 0;
    bool found = text.Find(pattern, 0, VYNString::kToEnd, 0, &at);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(at);
  }
  Label(state);
}

void BM_VYNStringFindCaseInsensitive(benchmark::State& state) {
  const VYNString text(TheCorpus().text.data(), kTextSize);
  const std::string& p = Pattern(state);
  const VYNString pattern(p.data(), static_cast<uint32_t>(p.size()));
  for (auto _ : state) {
    uint32_t at = 0;
    bool found = text.Find(pattern, 0, VYNString::kToEnd, VYNString::kCaseInsensitive, &at);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(at);
  }
  Label(state);
}

void BM_VYNStringFindBackward(benchmark::State& state) {
  const VYNString text(TheCorpus().text.data(), kTextSize);
  const std::string& p = Pattern(state);
  const VYNString pattern(p.data(), static_cast<uint32_t>(p.size()));
  for (auto _ : state) {
    uint32_t at = 0;
    // Backward from the start of the last kilobyte, so "found" still crosses the whole text.
    bool found = text.Find(pattern, kTextSize - 1100, VYNString::kToEnd, VYNString::kBackward, &at);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(at);
  }
  Label(state);
}

void BM_Memmem(benchmark::State& state) {
  const std::string& text = TheCorpus().text;
  const std::string& p = Pattern(state);
  for (auto _ : state) {
    const void* at = memmem(text.data(), text.size(), p.data(), p.size());
    benchmark::DoNotOptimize(at);
  }
  Label(state);
}

void BM_StringViewFind(benchmark::State& state) {
  const std::string_view text = TheCorpus().text;
  const std::string_view p = Pattern(state);
  for (auto _ : state) {
    size_t at = text.find(p);
    benchmark::DoNotOptimize(at);
  }
  Label(state);
}

void FindArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"len", "found"});
  for (int64_t len : {4, 32}) {
    for (int64_t found : {1, 0}) b->Args({len, found});
  }
}

BENCHMARK(BM_VYNStringFind)->Apply(FindArgs);
BENCHMARK(BM_Memmem)->Apply(FindArgs);
BENCHMARK(BM_StringViewFind)->Apply(FindArgs);
BENCHMARK(BM_VYNStringFindCaseInsensitive)->Apply(FindArgs);
BENCHMARK(BM_VYNStringFindBackward)->Apply(FindArgs);

// Short strings: 11 bytes (inside std::string's inline buffer) and 40 bytes (outside it).
const char* ShortText(const benchmark::State& state) {
  return state.range(0) == 11 ? "hello world" : "a forty byte string, longer than inline.";
}

void BM_VYNStringCopy(benchmark::State& state) {
  const VYNString source(ShortText(state));
  for (auto _ : state) {
    VYNString copy(source);
    benchmark::DoNotOptimize(copy.CString());
  }
}

void BM_StdStringCopy(benchmark::State& state) {
  const std::string source(ShortText(state));
  for (auto _ : state) {
    std::string copy(source);
    benchmark::DoNotOptimize(copy.data());
  }
}

// Builds a 128-byte line from sixteen 8-byte pieces, the way tags assemble HTML.
void BM_VYNStringAppend(benchmark::State& state) {
  const VYNString piece("<td>ab, ");
  for (auto _ : state) {
    VYNString line;
    for (int i = 0; i < 16; ++i) line.Append(piece);
    benchmark::DoNotOptimize(line.CString());
  }
}

void BM_StdStringAppend(benchmark::State& state) {
  const std::string piece("<td>ab, ");
  for (auto _ : state) {
    std::string line;
    for (int i = 0; i < 16; ++i) line.append(piece);
    benchmark::DoNotOptimize(line.data());
  }
}

BENCHMARK(BM_VYNStringCopy)->Arg(11)->Arg(40);
BENCHMARK(BM_StdStringCopy)->Arg(11)->Arg(40);
BENCHMARK(BM_VYNStringAppend);
BENCHMARK(BM_StdStringAppend);

}  // namespace

BENCHMARK_MAIN();
