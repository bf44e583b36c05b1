// Feeds hostile bytes to the string library's parsers, search and escaping, and checks each
// result against a plain reference: number round trips, strtod, the splitter rejoined, the IP
// address re-read, Find against a byte-by-byte scan, ReplaceAll against a plain rebuild, and
// both escapes decoded back to the input.
//
// Input: byte 0 chooses start/range/flags, byte 1 the pattern length, byte 2 the radix; the rest
// is the pattern followed by the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "foundation/byte_string.h"
#include "foundation/values.h"

namespace {

// Prints a label to stderr before aborting, so the fuzzer's report names the property that failed.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

// Copies Length bytes rather than stopping at the first NUL, so embedded zero bytes survive.
std::string Str(const VYNString& s) { return std::string(s.CString(), s.Length()); }

// ASCII-only upper-casing for the reference matchers; bytes outside a-z are left as they are.
char Up(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The caller must ensure i + pattern.size() <= text.size(); nothing here checks the bounds.
bool MatchAt(const std::string& text, size_t i, const std::string& pattern, bool fold) {
  for (size_t j = 0; j < pattern.size(); ++j) {
    if (fold ? Up(text[i + j]) != Up(pattern[j]) : text[i + j] != pattern[j]) return false;
  }
  return true;
}

// Reference for VYNString::Find. Forward, a match must lie wholly inside [start, start+range),
// clamped to the text: with n=10, start=4 and range=3, a 2-byte pattern may begin only at 4 or 5.
// Backward, the window ends just after start, clamped to the last byte, and reaches range bytes
// back; the highest match that fits before the window's end wins.
int64_t NaiveFind(const std::string& text, const std::string& pattern, uint32_t start,
                  uint32_t range, uint32_t flags) {
  const size_t n = text.size(), m = pattern.size();
  const bool fold = (flags & VYNString::kCaseInsensitive) != 0;
  // An empty pattern or an empty text never matches.
  if (m == 0 || n == 0) return -1;
  if ((flags & VYNString::kBackward) == 0) {
    if (start >= n) return -1;
    // range is compared with what is left after start, so any range, kToEnd included, ends the
    // window at n at most.
    const size_t hi = range >= n - start ? n : size_t{start} + range;
    for (size_t i = start; i + m <= hi; ++i) {
      if (MatchAt(text, i, pattern, fold)) return static_cast<int64_t>(i);
    }
    return -1;
  }
  // For example, n=10 and start=20 give hi=10; with range=4, lo=6, so positions 9 down to 6 are
  // tried.
  const size_t hi = (start >= n ? n - 1 : start) + 1;
  const size_t lo = range >= hi ? 0 : hi - range;
  for (size_t i = hi; i-- > lo;) {
    if (i + m <= hi && MatchAt(text, i, pattern, fold)) return static_cast<int64_t>(i);
  }
  return -1;
}

void FuzzFind(const VYNString& text, const VYNString& pattern, uint8_t control) {
  const std::string t = Str(text), p = Str(pattern);
  const uint32_t n = text.Length();
  // The starts cover the first byte, the last byte, one past the end and kToEnd; n-1 is guarded
  // against an empty text.
  const uint32_t starts[] = {0, n / 3, n == 0 ? 0 : n - 1, n, VYNString::kToEnd};
  const uint32_t ranges[] = {VYNString::kToEnd, n / 2, static_cast<uint32_t>(p.size()), 1};
  const uint32_t start = starts[control % 5];
  const uint32_t range = ranges[(control / 5) % 4];
  // Flag values 0 through 3 are all tried with the same start and range.
  for (uint32_t flags = 0; flags < 4; ++flags) {
    uint32_t at = 0;
    const bool found = text.Find(pattern, start, range, flags, &at);
    const int64_t want = NaiveFind(t, p, start, range, flags);
    Check(found == (want >= 0), "Find found");
    Check(!found || static_cast<int64_t>(at) == want, "Find position");
  }
}

void FuzzReplaceAll(const VYNString& text, const VYNString& pattern) {
  const std::string t = Str(text), p = Str(pattern);
  // The replacement holds the pattern's first three bytes, so it can contain the pattern itself;
  // for example "ab" becomes "<ab>". The reference never rescans inserted text, so ReplaceAll must
  // not either.
  const std::string with = "<" + p.substr(0, 3) + ">";
  // fold is passed as the flags argument: 0 matches exactly, 1 ignores case.
  for (uint32_t fold = 0; fold < 2; ++fold) {
    VYNString s(text);
    const uint32_t count = s.ReplaceAll(pattern, VYNString(with.data(), with.size()), fold);
    std::string want;
    uint32_t want_count = 0;
    size_t i = 0;
    // Matching runs left to right without overlap and resumes after each match; "aaa" with pattern
    // "aa" gives one replacement and a trailing "a".
    while (!p.empty() && i + p.size() <= t.size()) {
      if (MatchAt(t, i, p, fold != 0)) {
        want += with;
        i += p.size();
        ++want_count;
      } else {
        want += t[i++];
      }
    }
    want += t.substr(i);
    // An empty pattern replaces nothing and leaves the text unchanged.
    if (p.empty()) want = t;
    Check(count == want_count, "ReplaceAll count");
    Check(Str(s) == want, "ReplaceAll text");
    // s was copied from text, so changing s must leave text as it was.
    Check(Str(text) == t, "ReplaceAll changed a copy");
  }
  // The other modes must end and keep the string sound.
  for (uint32_t flags : {2u, 4u, 6u, 7u}) {
    VYNString s(text);
    s.ReplaceAll(pattern, VYNString(p.substr(0, p.size() / 2).c_str()), flags);
    Check(s.CString()[s.Length()] == '\0', "ReplaceAll terminator");
  }
}

void FuzzNumbers(const VYNString& text, uint8_t radix_byte) {
  // radix_byte % 40 gives 0 to 39, so radixes outside 2..36 (0, 1 and 37 to 39) are tried as well.
  const uint32_t radix = radix_byte % 40;
  const int32_t value = text.ToInteger(radix);
  if (radix >= 2 && radix <= 36) {
    // Writing a number and reading it back gives the number.
    VYNString written = VYNString::FromSignedInteger(value, radix);
    Check(written.ToInteger(radix) == value, "ToInteger round trip");
    // Width 5 forces padding. The cast turns a negative value into its two's-complement bits, and
    // ToInteger must read those same 32 bits back.
    VYNString unsigned_text = VYNString::FromInteger(static_cast<uint32_t>(value), radix, 5);
    Check(unsigned_text.Length() >= 5, "FromInteger width");
    Check(static_cast<uint32_t>(unsigned_text.ToInteger(radix)) == static_cast<uint32_t>(value),
          "FromInteger round trip");
  } else if (radix > 36) {
    // Radixes above 36 must yield 0; radixes 0 and 1 are not checked.
    Check(value == 0, "ToInteger radix above 36");
  }
  const double got = text.ToFloat();
  // std::string built from a C string stops at the first NUL, so ToFloat must stop there too.
  const double want = std::strtod(std::string(text.CString()).c_str(), nullptr);
  // NaN on both sides counts as a match, since NaN never equals itself.
  Check((got == want) || (got != got && want != want), "ToFloat");
  // The precision is 0 to 7, and the result must be at least four characters long unless it is
  // NaN.
  VYNString formatted = VYNString::FormatFloat(got, radix_byte % 8);
  Check(formatted.Length() >= 4 || got != got, "FormatFloat width");
}

void FuzzSplit(const VYNString& text, const VYNString& separator) {
  VYNStringSplit split(text, separator);
  // An empty text or an empty separator must give no pieces.
  if (text.IsEmpty() || separator.IsEmpty()) {
    Check(split.Count() == 0, "Split of nothing");
    return;
  }
  std::string joined;
  for (uint32_t i = 0; i < split.Count(); ++i) {
    if (i != 0) joined += Str(separator);
    joined += Str(split.Piece(i));
  }
  Check(joined == Str(text), "Split pieces rejoined");
  // Asking for the piece one past the last must yield an empty string.
  Check(split.Piece(split.Count()).IsEmpty(), "Split past the count");
}

void FuzzIPAddress(const VYNString& text) {
  VYNIPAddress ip(text);
  if (!ip.IsValid()) {
    // A rejected address must keep the value 0 and empty text.
    Check(ip.Value() == 0 && ip.Text().IsEmpty(), "invalid address keeps nothing");
    return;
  }
  // The text of a valid address must read back to the same value and print identically.
  VYNIPAddress again(ip.Text());
  Check(again.IsValid() && again.Value() == ip.Value(), "address text re-read");
  Check(again.Text().Compare(ip.Text()) == VYNString::kEqual, "address text stable");
}

// Decodes the escape by the table the escape itself gives for each single byte.
void FuzzEscapes(const VYNString& text) {
  // Built once: each of the 256 single bytes is escaped, and every byte that becomes more than one
  // byte maps its reference back to that byte.
  static const std::map<std::string, char> references = [] {
    std::map<std::string, char> m;
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      std::string e = Str(VYNString(&c, 1).HtmlEscape());
      if (e.size() > 1) m[e] = c;
    }
    return m;
  }();
  const std::string escaped = Str(text.HtmlEscape());
  std::string decoded;
  for (size_t i = 0; i < escaped.size();) {
    const unsigned char c = static_cast<unsigned char>(escaped[i]);
    // Every output byte must be ASCII, and none of <, > or " may appear raw.
    Check(c < 128 && c != '<' && c != '>' && c != '"', "HtmlEscape left a raw byte");
    if (c != '&') {
      decoded += escaped[i++];
      continue;
    }
    size_t end = escaped.find(';', i);
    std::string reference;
    // Numeric references are taken as exactly five bytes; named ones run up to the next ';'.
    if (escaped.compare(i, 2, "&#") == 0) {
      reference = escaped.substr(i, 5);
    } else {
      Check(end != std::string::npos, "HtmlEscape reference unterminated");
      reference = escaped.substr(i, end - i + 1);
    }
    auto found = references.find(reference);
    Check(found != references.end(), "HtmlEscape unknown reference");
    decoded += found->second;
    i += reference.size();
  }
  Check(decoded == Str(text), "HtmlEscape decoded");

  VYNString url(text);
  // Even text lengths pass true and odd lengths pass false, so both modes get exercised.
  const bool changed = url.UrlEscape(text.Length() % 2 == 0);
  const std::string u = Str(url);
  std::string back;
  for (size_t i = 0; i < u.size(); ++i) {
    if (u[i] == '%') {
      // Each '%' must be followed by two more bytes.
      Check(i + 2 < u.size(), "UrlEscape short escape");
      // The two bytes after '%' are decoded as hex with strtol.
      back += static_cast<char>(std::strtol(u.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      back += u[i];
    }
  }
  Check(back == Str(text), "UrlEscape decoded");
  // The return value must be true exactly when escaping changed the length.
  Check(changed == (u.size() != text.Length()), "UrlEscape result");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs under three bytes lack the header, and inputs over 4096 bytes are skipped.
  if (size < 3 || size > 4096) return 0;
  const uint8_t control = data[0];
  // The pattern length is data[1] % 64, clamped to the bytes after the header. With size 10 and
  // data[1]=20, 20 exceeds 7, so the pattern takes all 7 bytes and the text is empty.
  const size_t pattern_length = data[1] % 64 <= size - 3 ? data[1] % 64 : size - 3;
  const uint8_t radix = data[2];
  const char* bytes = reinterpret_cast<const char*>(data + 3);
  const VYNString pattern(bytes, static_cast<uint32_t>(pattern_length));
  const VYNString text(bytes + pattern_length, static_cast<uint32_t>(size - 3 - pattern_length));

  // text and pattern are const; each check works on its own copies.
  FuzzFind(text, pattern, control);
  FuzzReplaceAll(text, pattern);
  FuzzNumbers(text, radix);
  FuzzSplit(text, pattern);
  FuzzIPAddress(text);
  FuzzEscapes(text);
  return 0;
}
