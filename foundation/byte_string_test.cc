/*
 * Tests VYNString's rules as the header states them: the capacity formula, copy-on-write
 * detaching, the shared empty representation, sources that lie in the string's own buffer,
 * clamping, searching, replacing, comparing, trimming, number conversion, escaping, direct buffer
 * writing, sharing across threads and the allocation hooks. Most tests are tables: each case feeds
 * one call and checks the bytes through Str. Find is also checked against NaiveFind on random
 * input. The hook tests use a fixture that resets HostHeap's static counters before each test and
 * removes the hooks afterwards.
 */
#include "foundation/byte_string.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Copies exactly Length() bytes instead of reading up to the first NUL, so strings with embedded
// NULs such as "a\0b" are compared in full.
std::string Str(const VYNString& s) { return std::string(s.CString(), s.Length()); }

// Unpacks a VYNCode high byte first into four characters and a NUL, so CompareCases can check
// results against readable text such as "Less".
std::string CodeText(VYNCode code) {
  char text[5] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                  static_cast<char>(code >> 8), static_cast<char>(code), '\0'};
  return text;
}

// Capacity is the smallest multiple of 32 above the length, however the length was reached.
TEST(VYNStringTest, CapacityIsNextMultipleOf32AboveLength) {
  // Length 32 must give 64, not 32, because the buffer also holds the NUL at index Length().
  static const struct {
    uint32_t length;
    uint32_t capacity;
  } kCases[] = {{0, 32}, {1, 32}, {31, 32}, {32, 64}, {63, 64}, {64, 96}, {100, 128}};
  for (const auto& c : kCases) {
    std::string text(c.length, 'x');
    VYNString s(text.data(), c.length);
    EXPECT_EQ(c.capacity, s.Capacity()) << "length " << c.length;
    EXPECT_EQ('\0', s.CString()[c.length]);
  }
  VYNString grown;
  // The formula (n / 32 + 1) * 32 gives 32 at n = 31 and 64 at n = 32, so each append across a
  // boundary must regrow to the same rule.
  for (uint32_t n = 1; n <= 200; ++n) {
    grown.Append('a');
    ASSERT_EQ(n, grown.Length());
    ASSERT_EQ((n / 32 + 1) * 32, grown.Capacity()) << "after appending to length " << n;
    ASSERT_EQ('\0', grown.CString()[n]);
  }
}

// Every change made through a copy leaves the original alone, and the other way round.
TEST(VYNStringTest, ChangingACopyLeavesTheOriginal) {
  // Each change must alter "Hello world", because the copy is expected to differ afterwards. For
  // example, TrimLeft("H") drops the leading H, TrimRight(" d") drops the final d, and the
  // LockBuffer case leaves "Q".
  static const struct {
    const char* name;
    std::function<void(VYNString&)> change;
  } kChanges[] = {
      {"SetCharAt", [](VYNString& s) { s.SetCharAt(0, 'X'); }},
      {"Append", [](VYNString& s) { s.Append("!"); }},
      {"Insert", [](VYNString& s) { s.Insert(2, "--"); }},
      {"Remove", [](VYNString& s) { s.Remove(1, 2); }},
      {"Replace", [](VYNString& s) { s.Replace(0, 1, "zz"); }},
      {"ReplaceAll", [](VYNString& s) { s.ReplaceAll("l", "L"); }},
      {"ToUpper", [](VYNString& s) { s.ToUpper(); }},
      {"ToLower", [](VYNString& s) { s.ToLower(); }},
      {"Reverse", [](VYNString& s) { s.Reverse(); }},
      {"TrimLeft", [](VYNString& s) { s.TrimLeft("H"); }},
      {"TrimRight", [](VYNString& s) { s.TrimRight(" d"); }},
      {"StripTrailing", [](VYNString& s) { s.StripTrailing('d'); }},
      {"UrlEscape", [](VYNString& s) { s.UrlEscape(); }},
      {"LockBuffer",
       [](VYNString& s) {
         char* p = s.LockBuffer(4);
         p[0] = 'Q';
         s.UnlockBuffer(1);
       }},
      {"Assign", [](VYNString& s) { s.Assign("other"); }},
      {"Clear", [](VYNString& s) { s.Clear(); }},
  };
  for (const auto& c : kChanges) {
    VYNString original("Hello world");
    VYNString copy(original);
    // Equal pointers prove that the copy really shares the representation, so the check after the
    // change shows a detach and not two separate strings.
    EXPECT_EQ(original.CString(), copy.CString()) << c.name << ": a copy shares the buffer";
    c.change(copy);
    EXPECT_EQ("Hello world", Str(original)) << c.name;
    EXPECT_NE("Hello world", Str(copy)) << c.name;
    // The second pass changes the original while copy2 shares it, so detaching must work from
    // either handle.
    VYNString copy2(original);
    c.change(original);
    EXPECT_EQ("Hello world", Str(copy2)) << c.name << " (through the original)";
  }
}

TEST(VYNStringTest, EmptyStringsShareOneRepresentation) {
  // Default construction, an empty literal, Clear and removing every byte must all end on the same
  // process-wide buffer.
  VYNString a;
  VYNString b("");
  VYNString c("x");
  c.Clear();
  VYNString d("abc");
  d.Remove(0);
  EXPECT_EQ(a.CString(), b.CString());
  EXPECT_EQ(a.CString(), c.CString());
  EXPECT_EQ(a.CString(), d.CString());
  EXPECT_EQ(0u, a.Length());
  EXPECT_EQ('\0', a.CString()[0]);
  a.Append("x");  // detaches; the shared one stays empty
  EXPECT_STREQ("", b.CString());
  VYNString moved(std::move(a));
  EXPECT_EQ("x", Str(moved));
  EXPECT_EQ(b.CString(), a.CString());  // moved-from holds the empty string
}

// A change whose source lies in the string's own buffer reads the source before it moves.
TEST(VYNStringTest, SourceInsideTheStringItself) {
  // Each call below reads bytes that the same call then moves or frees.
  std::string big(40, 'b');
  VYNString s("abcdef");
  s.Append(s);
  EXPECT_EQ("abcdefabcdef", Str(s));
  s.Assign(s.CString() + 6);
  EXPECT_EQ("abcdef", Str(s));
  // "def" is read from offset 3 and inserted at 1: "a" + "def" + "bcdef".
  s.Insert(1, s.CString() + 3, 3);
  EXPECT_EQ("adefbcdef", Str(s));
  VYNString t(big.c_str());
  // Forty bytes have capacity 64, and reaching 80 needs 96, so the source pointer refers to the
  // buffer that is about to be replaced.
  t.Insert(0, t.CString(), t.Length());  // grows while reading itself
  EXPECT_EQ(std::string(80, 'b'), Str(t));
  // Replacing 1 byte of 80 with all 80 gives 80 - 1 + 80 = 159.
  t.Replace(0, 1, t);
  EXPECT_EQ(std::string(159, 'b'), Str(t));
}

TEST(VYNStringTest, PositionsAndCountsAreClampedOrIgnored) {
  VYNString s("hello");
  // Index 5 reads the NUL at Length(); index 99 is past it and returns 0.
  EXPECT_EQ('\0', s.CharAt(5));
  EXPECT_EQ('\0', s.CharAt(99));
  // Position 5 equals the length, so this call and the next three change nothing.
  s.SetCharAt(5, 'X');
  s.Remove(5, 1);
  s.ToUpper(7);
  EXPECT_EQ(0, s.Replace(5, 0, "zz"));
  EXPECT_EQ("hello", Str(s));
  // The position 99 is clamped to the length 5, so the insert appends.
  s.Insert(99, "!");
  EXPECT_EQ("hello!", Str(s));
  s.Remove(4);
  EXPECT_EQ("hell", Str(s));
  // The count 99 is clamped to the 3 bytes left after position 1; the result is 1 + 6 = 7 bytes, 3
  // more than the 4 before.
  EXPECT_EQ(3, s.Replace(1, 99, "ELLOOO"));
  EXPECT_EQ("hELLOOO", Str(s));
  // Three bytes "ELL" become one byte, so the 7-byte string becomes 5 bytes and the result is -2.
  EXPECT_EQ(-2, s.Replace(1, 3, "x"));
  EXPECT_EQ("hxOOO", Str(s));
  EXPECT_EQ("xO", Str(s.Substring(1, 2)));
  EXPECT_EQ("OOO", Str(s.Substring(2)));
  EXPECT_EQ("", Str(s.Substring(5)));
  EXPECT_EQ(s.CString(), s.Substring(0).CString());  // the whole string is shared
  s.ToLower(3, 1);
  EXPECT_EQ("hxOoO", Str(s));
  VYNString bytes("a\0b", 3);
  EXPECT_EQ(3u, bytes.Length());
  EXPECT_EQ("ab+x", Str(VYNString("ab") + "+" + VYNString("x")));
  EXPECT_EQ("1ab", Str("1" + VYNString("ab")));
}

// Expected results come from a plain scan, so the skip table is checked against the definition.
int64_t NaiveFind(const std::string& text, const std::string& pattern, uint32_t start,
                  uint32_t range, uint32_t flags) {
  // Defines the expected Find result directly. Bit 1 compares upper-case forms and bit 2 searches
  // backward. A forward window runs from start for range bytes; a backward window ends just after
  // start. A match must lie wholly inside the window.
  const size_t n = text.size(), m = pattern.size();
  if (m == 0 || n == 0) return -1;
  // Maps only 'a' to 'z', so bytes above 127 such as 0xE9 stay as they are, matching the header's
  // ASCII-only case mapping.
  auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  auto match = [&](size_t i) {
    for (size_t j = 0; j < m; ++j) {
      char a = text[i + j], b = pattern[j];
      if ((flags & 1) != 0 ? up(a) != up(b) : a != b) return false;
    }
    return true;
  };
  if ((flags & 2) == 0) {
    if (start >= n) return -1;
    // The range is compared with the bytes left before adding, and the sum is done in size_t, so
    // kToEnd cannot overflow past n.
    size_t hi = range >= n - start ? n : size_t{start} + range;
    for (size_t i = start; i + m <= hi; ++i) {
      if (match(i)) return static_cast<int64_t>(i);
    }
    return -1;
  }
  // A start at or past the end is clamped to the last byte, so a backward kToEnd search covers the
  // whole text. hi is one past the window's last byte; n is not 0 here.
  size_t hi = (start >= n ? n - 1 : start) + 1;
  size_t lo = range >= hi ? 0 : hi - range;
  for (size_t i = hi; i-- > lo;) {
    // With "hello" and start 4, hi = 5 and i = 0 fits. With start 3, hi = 4 and no candidate fits,
    // hence "window ends inside the match".
    if (i + m <= hi && match(i)) return static_cast<int64_t>(i);
  }
  return -1;
}

TEST(VYNStringTest, FindCases) {
  static const struct {
    const char* text;
    const char* pattern;
    uint32_t start, range, flags;
    // Backward "world" with start 10 and range 5 gives hi = 11 and lo = 6, so offset 6 is found;
    // with range 4, lo = 7 excludes it.
    int64_t want;  // -1: not found
  } kCases[] = {
      {"hello world", "o", 0, VYNString::kToEnd, 0, 4},
      {"hello world", "o", 5, VYNString::kToEnd, 0, 7},
      {"hello world", "world", 0, VYNString::kToEnd, 0, 6},
      {"hello world", "world", 0, 10, 0, -1},  // range cuts the match
      {"hello world", "world", 6, 5, 0, 6},
      {"hello world", "WORLD", 0, VYNString::kToEnd, 0, -1},
      {"hello world", "WORLD", 0, VYNString::kToEnd, 1, 6},
      {"hello world", "o", VYNString::kToEnd, VYNString::kToEnd, 2, 7},
      {"hello world", "o", 6, VYNString::kToEnd, 2, 4},
      {"hello world", "hello", 4, VYNString::kToEnd, 2, 0},
      {"hello world", "hello", 3, VYNString::kToEnd, 2, -1},  // window ends inside the match
      {"hello world", "world", 10, 5, 2, 6},
      {"hello world", "world", 10, 4, 2, -1},
      {"hello world", "HeLLo", 99, VYNString::kToEnd, 3, 0},
      {"hello world", "", 0, VYNString::kToEnd, 0, -1},
      {"hello", "hello!", 0, VYNString::kToEnd, 0, -1},
      {"hello", "h", 5, VYNString::kToEnd, 0, -1},  // start at the end
      {"", "a", 0, VYNString::kToEnd, 2, -1},
      {"aaaa", "aa", 1, VYNString::kToEnd, 0, 1},
      {"aaaa", "aa", VYNString::kToEnd, VYNString::kToEnd, 2, 2},
      {"caf\xc9 CAF\xe9", "\xe9", 0, VYNString::kToEnd, 1, 8},  // no case mapping above 127
  };
  for (const auto& c : kCases) {
    VYNString s(c.text);
    // A sentinel value shows whether Find writes the position when it fails.
    uint32_t at = 12345;
    bool found = s.Find(c.pattern, c.start, c.range, c.flags, &at);
    EXPECT_EQ(c.want >= 0, found) << c.text << " / " << c.pattern << " start " << c.start
                                  << " range " << c.range << " flags " << c.flags;
    if (c.want >= 0 && found) {
      EXPECT_EQ(c.want, at) << c.text << " / " << c.pattern;
    }
    if (!found) {
      EXPECT_EQ(12345u, at) << "position untouched when nothing is found";
    }
  }
  VYNString s("a-b");
  uint32_t at = 0;
  EXPECT_TRUE(s.Find('-', 0, VYNString::kToEnd, 0, &at));
  EXPECT_EQ(1u, at);
  // Flag 1 makes the pattern "B" match the lower-case 'b' at offset 2.
  EXPECT_TRUE(s.Find(VYNString("B"), 0, VYNString::kToEnd, 1, &at));
  EXPECT_EQ(2u, at);
}

// Random texts over a small alphabet (many partial matches) and patterns up to 300 bytes (the
// byte-wide skip entries saturate past 255), in every mode, against the plain scan.
TEST(VYNStringTest, FindAgreesWithAPlainScan) {
  // A fixed seed makes any failure repeat on each run.
  std::mt19937 random(20240611);
  // Both cases of two letters plus a byte above 127 exercise case folding and signed bytes.
  const char alphabet[] = "abAB\xe9";
  for (int round = 0; round < 3000; ++round) {
    // Most rounds are short; the last 500 use texts up to 899 bytes and patterns up to 300 bytes,
    // so skip entries past 255 come into play.
    const size_t n = random() % (round < 2500 ? 64 : 900);
    std::string text(n, ' ');
    for (auto& ch : text) ch = alphabet[random() % 5];
    size_t m = 1 + random() % (round < 2500 ? 6 : 300);
    std::string pattern;
    // Half of the patterns are cut from the text, so matches are frequent; substr near the end
    // yields a shorter pattern, which is why pattern.size() is used later.
    if (n > 0 && random() % 2 == 0) {
      size_t from = random() % n;
      pattern = text.substr(from, m);
    } else {
      pattern.resize(m);
      for (auto& ch : pattern) ch = alphabet[random() % 5];
    }
    // Starts include kToEnd and values at or past the end; flags 0 to 3 cover every mix of
    // case-insensitive and backward.
    const uint32_t start = random() % 3 == 0 ? VYNString::kToEnd : random() % (n + 2);
    const uint32_t range = random() % 2 == 0 ? VYNString::kToEnd : random() % (n + 2);
    const uint32_t flags = random() % 4;
    VYNString s(text.data(), static_cast<uint32_t>(n));
    VYNString p(pattern.data(), static_cast<uint32_t>(pattern.size()));
    uint32_t at = 0;
    const bool found = s.Find(p, start, range, flags, &at);
    const int64_t want = NaiveFind(text, pattern, start, range, flags);
    ASSERT_EQ(want >= 0, found) << "text \"" << text << "\" pattern \"" << pattern << "\" start "
                                << start << " range " << range << " flags " << flags;
    if (found) {
      ASSERT_EQ(want, at) << "text \"" << text << "\" pattern \"" << pattern << "\"";
    }
  }
}

TEST(VYNStringTest, ReplaceAllCases) {
  static const struct {
    const char* text;
    const char* pattern;
    const char* replacement;
    uint32_t flags;
    uint32_t count;
    const char* want;
  } kCases[] = {
      {"a-b-c", "-", "+", 0, 2, "a+b+c"},
      {"a-b-c", "-", "", 0, 2, "abc"},
      {"aaa", "a", "aa", 0, 3, "aaaaaa"},  // the insert is not searched again
      {"Dear &User;, &USER;!", "&user;", "Ann", 1, 2, "Dear Ann, Ann!"},
      {"Dear &User;", "&user;", "Ann", 0, 0, "Dear &User;"},
      {"abab", "ab", "x", 2, 2, "xx"},
      {"aaa", "a", "aa", 2, 3, "aaaaaa"},  // backward too
      {"aaa", "aa", "b", 0, 1, "ba"},
      {"aaa", "aa", "b", 2, 1, "ab"},  // backward finds the last match first
      {"abbb", "ab", "a", 4, 3, "a"},  // resuming at the insert collapses repeatedly
      {"bbba", "ba", "a", 6, 3, "a"},  // ... and backward from the insert's end
      {"abbb", "ab", "a", 0, 1, "abb"},
      {"aaa", "a", "aa", 4, 3, "aaaaaa"},  // an insert containing the pattern: resumes after it
      {"aaa", "a", "aa", 6, 3, "aaaaaa"},
      {"aaa", "", "x", 0, 0, "aaa"},
      {"", "a", "x", 0, 0, ""},
  };
  for (const auto& c : kCases) {
    VYNString s(c.text);
    EXPECT_EQ(c.count, s.ReplaceAll(c.pattern, c.replacement, c.flags))
        << c.text << " " << c.pattern << "->" << c.replacement << " flags " << c.flags;
    EXPECT_EQ(c.want, Str(s)) << c.text << " " << c.pattern << "->" << c.replacement << " flags "
                              << c.flags;
  }
  // The target, the pattern and the replacement are one handle; one match of the whole string
  // leaves it unchanged.
  VYNString self("ab");
  EXPECT_EQ(1u, self.ReplaceAll(self, self));
  EXPECT_EQ("ab", Str(self));
}

TEST(VYNStringTest, CompareCases) {
  static const struct {
    const char* a;
    const char* b;
    bool case_insensitive;
    const char* want;
  } kCases[] = {
      {"ab", "abc", false, "Less"}, {"abc", "ab", false, "Grtr"}, {"abc", "abc", false, "Equ "},
      {"", "", false, "Equ "},      {"", "a", false, "Less"},     {"abc", "ABC", false, "Grtr"},
      {"abc", "ABC", true, "Equ "}, {"abd", "ABC", true, "Grtr"}, {"[", "a", true, "Grtr"},
      {"\xe9", "a", false, "Less"},  // signed bytes: 0xE9 is negative
      {"a", "\x7f", false, "Less"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.want, CodeText(VYNString(c.a).Compare(c.b, c.case_insensitive)))
        << "\"" << c.a << "\" vs \"" << c.b << "\" ci " << c.case_insensitive;
    EXPECT_EQ(c.want, CodeText(VYNString(c.a).Compare(VYNString(c.b), c.case_insensitive)))
        << "\"" << c.a << "\" vs \"" << c.b << "\" as strings";
  }
  VYNString s("x");
  VYNString copy(s);
  EXPECT_EQ(VYNString::kEqual, s.Compare(copy));
  // The unsigned literal makes the count overload an exact match, rather than converting 3 to the
  // bool flag, so the bytes after the NUL are compared.
  EXPECT_EQ(VYNString::kLess, VYNString("a\0a", 3).Compare("a\0b", 3u));
  EXPECT_TRUE(VYNString("Hello").BeginsWith("he", true));
  EXPECT_FALSE(VYNString("Hello").BeginsWith("he"));
  EXPECT_FALSE(VYNString("Hello").BeginsWith(""));
  EXPECT_FALSE(VYNString("He").BeginsWith("Hello"));
  EXPECT_TRUE(VYNString("Hello").EndsWith(VYNString("LLO"), true));
  EXPECT_FALSE(VYNString("Hello").EndsWith(VYNString()));
  EXPECT_FALSE(VYNString("lo").EndsWith("Hello"));
}

TEST(VYNStringTest, TrimAndStrip) {
  VYNString s(" \t x y \r\n");
  // The default set removes " \t " on the left and " \r\n" on the right, three bytes each.
  EXPECT_EQ(3u, s.TrimLeft());
  EXPECT_EQ(3u, s.TrimRight());
  EXPECT_EQ("x y", Str(s));
  VYNString blank(" \r\n\t ");
  EXPECT_EQ(5u, blank.TrimRight());
  EXPECT_EQ(0u, blank.Length());
  VYNString nul("a\0\0", 3);
  // The set is read as a C string, so NUL bytes in the string are never trimmed.
  EXPECT_EQ(0u, nul.TrimRight(" "));  // the set's terminator is not a member
  VYNString zeros("100000");
  EXPECT_EQ(3u, zeros.StripTrailing('0', 3));
  EXPECT_EQ("100", Str(zeros));
  EXPECT_EQ(2u, zeros.StripTrailing('0'));
  EXPECT_EQ("1", Str(zeros));
  VYNString r("abc");
  r.Reverse();
  EXPECT_EQ("cba", Str(r));
}

TEST(VYNStringTest, FromInteger) {
  static const struct {
    uint32_t value, radix, width;
    const char* want;
  } kCases[] = {
      {5, 10, 3, "005"},       {0, 10, 0, "0"},    {4294967295u, 10, 0, "4294967295"},
      {1295, 36, 0, "ZZ"},     {255, 16, 0, "FF"}, {5, 2, 8, "00000101"},
      {12345, 10, 2, "12345"}, {5, 0, 0, ""},      {5, 37, 0, ""},
      {5, 1, 0, ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.want, Str(VYNString::FromInteger(c.value, c.radix, c.width)))
        << c.value << " radix " << c.radix << " width " << c.width;
  }
  EXPECT_EQ("-7", Str(VYNString::FromSignedInteger(-7)));
  EXPECT_EQ("-007", Str(VYNString::FromSignedInteger(-7, 10, 3)));
  // The magnitude of INT32_MIN does not fit in int32_t, yet all ten digits are expected.
  EXPECT_EQ("-2147483648", Str(VYNString::FromSignedInteger(INT32_MIN)));
  EXPECT_EQ("42", Str(VYNString::FromSignedInteger(42)));
}

TEST(VYNStringTest, ToInteger) {
  static const struct {
    const char* text;
    uint32_t radix;
    int32_t want;
  } kCases[] = {
      {" 1,234 ", 10, 1234},
      {"12abc", 10, 12},
      {"-7", 10, -7},
      {"", 10, 0},
      {" \t\r\n", 10, 0},
      {"+15", 10, 15},
      {"zz", 36, 1295},
      {"1.5", 36, 1},
      {"1,5", 36, 1},
      {"ff", 16, 255},
      {"9", 8, 0},
      {"-", 10, 0},
      {"4294967295", 10, -1},
      {"4294967296", 10, 0},
      {"2147483648", 10, INT32_MIN},
      {"- 5", 10, 0},
      {"12", 37, 0},
      {"1 2", 10, 1},
      {"\t-0012\n", 10, -12},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.want, VYNString(c.text).ToInteger(c.radix))
        << "\"" << c.text << "\" radix " << c.radix;
  }
}

TEST(VYNStringTest, FloatsAndTruth) {
  static const struct {
    const char* text;
    double want;
  } kFloats[] = {{"3.25", 3.25}, {"  -1e3x", -1000.0}, {"abc", 0.0}, {"", 0.0}, {".5.", 0.5}};
  for (const auto& c : kFloats) EXPECT_EQ(c.want, VYNString(c.text).ToFloat()) << c.text;

  static const struct {
    double value;
    uint32_t decimals;
    const char* want;
  } kFormats[] = {{3.14159, 2, "3.14"},  {1.5, 0, "   2"},        {2.5, 1, " 2.5"},
                  {-0.125, 3, "-0.125"}, {123456.0, 0, "123456"}, {7, 2, "7.00"}};
  for (const auto& c : kFormats) {
    EXPECT_EQ(c.want, Str(VYNString::FormatFloat(c.value, c.decimals)))
        << c.value << " with " << c.decimals;
  }

  for (const char* yes : {"true", "TRUE", "t", "YES", "y", "On", "1"}) {
    EXPECT_TRUE(VYNString(yes).IsTrue()) << yes;
  }
  // "yes " fails, so the text must equal a word of the list exactly, with no trimming.
  for (const char* no : {"no", "2", "", "yes ", "truth", "0", "off"}) {
    EXPECT_FALSE(VYNString(no).IsTrue()) << no;
  }
}

TEST(VYNStringTest, HtmlEscape) {
  static const struct {
    const char* text;
    const char* want;
  } kCases[] = {
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c'"},
      {"\xe9", "&eacute;"},
      {"\x96", "&#150"},
      {"\x80\x9f", "&#128&#159"},
      {"\xa0\xbc\xd7\xff", "&nbsp;&frac14;&times;&yuml;"},
      {"line\n", "line\n"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.want, Str(VYNString(c.text).HtmlEscape())) << c.text;
  }
  // Every byte of 128-255 becomes a reference, none is copied.
  for (int b = 128; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    std::string out = Str(VYNString(&byte, 1).HtmlEscape());
    ASSERT_EQ('&', out[0]) << b;
    // Bytes 128-159 become numeric references with no trailing ";", and bytes from 160 up become
    // named references that end in ";".
    if (b < 160) {
      EXPECT_EQ("&#" + std::to_string(b), out) << b;
    } else {
      EXPECT_EQ(';', out.back()) << b;
      EXPECT_GE(out.size(), 4u) << b;
    }
  }
  VYNString embedded("a\0<", 3);
  // The NUL is copied, and escaping continues past it.
  EXPECT_EQ(std::string("a\0&lt;", 6), Str(embedded.HtmlEscape()));
}

TEST(VYNStringTest, UrlEscape) {
  static const struct {
    const char* text;
    bool separators;
    bool changed;
    const char* want;
  } kCases[] = {
      {"plain-text_1.0", false, false, "plain-text_1.0"},
      {"a b&c=d", false, true, "a%20b%26c%3Dd"},
      {"\"#$%+;<>?[\\]^`{|}@", false, true,
       "%22%23%24%25%2B%3B%3C%3E%3F%5B%5C%5D%5E%60%7B%7C%7D%40"},
      {"/a:b~", false, false, "/a:b~"},
      {"/a:b~", true, true, "%2Fa%3Ab%7E"},
      {"", true, false, ""},
  };
  for (const auto& c : kCases) {
    VYNString s(c.text);
    EXPECT_EQ(c.changed, s.UrlEscape(c.separators)) << c.text;
    EXPECT_EQ(c.want, Str(s)) << c.text;
  }
  std::string many(40, ' ');
  VYNString grown(many.c_str());
  grown.UrlEscape();
  // Each space becomes "%20", so 40 bytes become 120, and the capacity is the next multiple of 32
  // above that.
  EXPECT_EQ(120u, grown.Length());
  EXPECT_EQ(128u, grown.Capacity());
}

TEST(VYNStringTest, LockBuffer) {
  VYNString s("abc");
  VYNString copy(s);
  char* p = s.LockBuffer(100);
  ASSERT_NE(nullptr, p);
  // The capacity follows the multiple-of-32 rule, so it is larger than the requested 100.
  EXPECT_GT(s.Capacity(), 100u);
  EXPECT_EQ(nullptr, s.LockBuffer(10)) << "already locked";
  std::memcpy(p, "0123456789", 11);
  VYNString taken(s);  // a copy made while locked does not share the buffer being written
  s.UnlockBuffer();
  EXPECT_EQ("0123456789", Str(s));
  EXPECT_EQ("abc", Str(copy));
  s.UnlockBuffer(3);  // not locked: nothing happens
  EXPECT_EQ(10u, s.Length());
  // A minimum size of 0 still returns the buffer, and the bytes already there are kept.
  p = s.LockBuffer(0);
  s.UnlockBuffer(4);
  EXPECT_EQ("0123", Str(s));
  // A writer that leaves no NUL, or claims more than the buffer holds, stays inside it.
  VYNString t;
  p = t.LockBuffer(40);
  // Every byte up to the capacity is filled with no NUL, so UnlockBuffer must stop at Capacity() -
  // 1 to leave room for the terminator.
  std::memset(p, 'z', t.Capacity());
  t.UnlockBuffer();
  EXPECT_EQ(t.Capacity() - 1, t.Length());
  p = t.LockBuffer(1);
  // The claimed length 1000 is cut to Capacity() - 1, as before.
  t.UnlockBuffer(1000);
  EXPECT_EQ(t.Capacity() - 1, t.Length());
  EXPECT_EQ('\0', t.CString()[t.Length()]);
}

// Module-wide constants and the empty string are copied and dropped from many threads at once;
// run under TSan/ASan this catches a count that is not atomic or a representation freed early.
TEST(VYNStringTest, SharedStringsAcrossThreads) {
  const VYNString constant("module-wide constant name");
  const VYNString empty;
  std::atomic<bool> go{false};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread spins until all are created, so the copies and releases overlap as much as
      // possible.
      while (!go.load()) {
      }
      for (int i = 0; i < 20000; ++i) {
        VYNString a(constant);
        VYNString b;
        VYNString c = a;
        c.Append(static_cast<char>('0' + t));  // detaches from the shared one
        // Assigning the empty string shares the process-wide empty representation, whose count is
        // touched by every thread.
        b = empty;
        b.Append("x");
        if (a.Compare(constant) != VYNString::kEqual || c.Length() != constant.Length() + 1 ||
            b.Length() != 1) {
          mismatches.fetch_add(1);
        }
      }
    });
  }
  go.store(true);
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(0, mismatches.load());
  EXPECT_EQ("module-wide constant name", Str(constant));
  EXPECT_EQ(0u, empty.Length());
}

// ---- Allocation hooks -----------------------------------------------------------------------

struct HostHeap {
  // Counts blocks handed out and released through the hooks; refuse makes Allocate return null,
  // which lets a test force a failed allocation.
  static inline std::atomic<int> allocations{0};
  static inline std::atomic<int> frees{0};
  static inline bool refuse = false;
  static void* Allocate(uint32_t size) {
    if (refuse) return nullptr;
    allocations.fetch_add(1);
    return std::malloc(size);
  }
  static void Free(void* block) {
    if (block != nullptr) frees.fetch_add(1);
    std::free(block);
  }
};

class VYNStringHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostHeap::allocations = 0;
    HostHeap::frees = 0;
    HostHeap::refuse = false;
  }
  // Clearing the hooks sends later tests back to the runtime heap, since HostHeap's counters and
  // flag are static.
  void TearDown() override { VYNSetAllocationHooks(nullptr, nullptr); }
};

TEST_F(VYNStringHooksTest, BlocksGoBackToTheAllocatorTheyCameFrom) {
  VYNString before("made on the runtime heap, long enough to own a block of its own");
  VYNString grown_before("short");
  void* runtime_block = VYNAllocateMemory(8);
  // The byte before each block is a tag recording which allocator made it; VYNFreeMemory reads the
  // tag to choose the free function.
  EXPECT_EQ(kVYNRuntimeBlockTag, static_cast<uint8_t*>(runtime_block)[-1]);
  VYNSetAllocationHooks(&HostHeap::Allocate, &HostHeap::Free);
  void* raw = VYNAllocateMemory(8);
  EXPECT_EQ(kVYNHostBlockTag, static_cast<uint8_t*>(raw)[-1]);
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(raw) % alignof(std::max_align_t));
  VYNFreeMemory(raw);
  VYNFreeMemory(runtime_block);
  // Both blocks are freed after the hooks are set, yet only the host-tagged one reaches
  // HostHeap::Free.
  EXPECT_EQ(1, HostHeap::frees.load()) << "only the host's block reaches the host's free";
  {
    VYNString s("host");
    s.Append(std::string(100, 'h').c_str());  // a separate, grown buffer
    VYNString copy(s);
    copy.Append("!");
    // The representation came from the runtime heap, while the grown buffer comes from the host,
    // so each part must be freed through its own allocator.
    grown_before.Append(std::string(50, 'g').c_str());  // runtime rep, host buffer
  }
  EXPECT_GT(HostHeap::allocations.load(), 1);
  const int frees_before = HostHeap::frees.load();
  before.Clear();  // a runtime block must not reach the host's free
  EXPECT_EQ(frees_before, HostHeap::frees.load());
  grown_before.Clear();
  // Once every string using host blocks is gone, each host allocation has been freed exactly once.
  EXPECT_EQ(HostHeap::allocations.load(), HostHeap::frees.load());
}

TEST_F(VYNStringHooksTest, RefusedGrowthThrowsAndKeepsTheString) {
  VYNString s("kept");
  VYNString spaced(std::string(40, ' ').c_str());
  VYNSetAllocationHooks(&HostHeap::Allocate, &HostHeap::Free);
  HostHeap::refuse = true;
  // "kept" fits in 32 bytes, and 68 bytes need 96, so growing requires the refused allocation; the
  // string keeps its bytes.
  EXPECT_THROW(s.Append(std::string(64, 'x').c_str()), VYNObject::MemoryAllocationFailure);
  EXPECT_EQ("kept", Str(s));
  {
    VYNString shared(s);
    // The representation is shared, so changing even one byte needs a private copy, and the
    // refused allocation throws before anything changes.
    EXPECT_THROW(shared.SetCharAt(0, 'K'), VYNObject::MemoryAllocationFailure);
    EXPECT_EQ("kept", Str(shared));
  }
  EXPECT_THROW(VYNString("new"), VYNObject::MemoryAllocationFailure);
  // Forty spaces grow to 120 bytes, so the escape needs new space and the length stays 40.
  EXPECT_THROW(spaced.UrlEscape(), VYNObject::MemoryAllocationFailure);
  EXPECT_EQ(40u, spaced.Length());
  // Five bytes still fit in capacity 32, so no allocation is attempted.
  s.Append("!");  // fits in the capacity it has: no allocation needed
  EXPECT_EQ("kept!", Str(s));
  VYNString empty;  // the shared empty string needs no block
  EXPECT_EQ(0u, empty.Length());
}

}  // namespace
