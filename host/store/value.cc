/*
 * Converts the module's values between the three stored shapes (64-bit integer, double, text) and
 * reads numbers out of text. StorageOf maps a descriptor's type to its shape. DefaultValue and
 * ToStorage build on StorageOf, and ToStorage converts through ValueToInteger, ValueToFloat and
 * ValueToText, which parse text with the leading parsers. Every parser finds its number with
 * NumberPrefix (and FloatPrefix for exponents), so the leading and whole parsers agree on where a
 * number ends. No state is shared between calls.
 */
#include "host/store/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace host::store {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only space, tab, CR and LF count as blanks; a vertical tab or form feed stays in the text.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The length of the number at the start of text (sign, digits, optional "." digits), or 0 when
// no digit is there. *has_fraction tells whether a "." with digits followed.
size_t NumberPrefix(std::string_view text, bool* has_fraction) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  *has_fraction = false;
  if (i < text.size() && text[i] == '.') {
    size_t j = i + 1;
    size_t fraction = 0;
    while (j < text.size() && IsDigit(text[j])) ++j, ++fraction;
    // A dot is taken only when a digit stands on one side. "5." gives length 2 with has_fraction
    // false, ".5" gives length 2 with has_fraction true, and "-." gives 0.
    if (digits + fraction > 0) {
      *has_fraction = fraction > 0;
      digits += fraction;
      i = j;
    }
  }
  return digits == 0 ? 0 : i;
}

// The length of the floating-point number at the start of text, given the length of its number
// part: an exponent is taken too when one follows ("1e5").
size_t FloatPrefix(std::string_view text, size_t number_length) {
  size_t end = number_length;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t j = end + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t k = j;
    while (k < text.size() && IsDigit(text[k])) ++k;
    // An exponent needs at least one digit, so "1e" and "1e+" keep the length of "1".
    if (k > j) end = k;
  }
  return end;
}

int64_t ClampToInteger(double d) {
  if (std::isnan(d)) return 0;
  // 9.2e18 lies just below 2^63 (about 9.223e18), so the cast below cannot overflow. Values in
  // between clamp to the limits.
  if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

bool TextIsTrue(std::string_view text) {
  text = Trim(text);
  int64_t n = 0;
  // Numeric text decides by its integer value: "2" is true, and "0.5" truncates to 0, so it is
  // false. Other text is true only for the three words in any case, so "" is false.
  if (ParseLeadingInteger(text, &n)) return n != 0;
  return EqualsIgnoreCase(text, "true") || EqualsIgnoreCase(text, "yes") ||
         EqualsIgnoreCase(text, "on");
}

}  // namespace

Storage StorageOf(uint32_t descriptor) {
  switch (VYN_FIELD_TYPE(descriptor)) {
    case VYN_FIELD_FLOAT: return Storage::kFloat;
    case VYN_FIELD_DECIMAL: return Storage::kDecimal;
    case VYN_FIELD_TEXT:
    case VYN_FIELD_LONG_TEXT: return Storage::kText;
    case VYN_FIELD_BOOLEAN:
    case VYN_FIELD_INTEGER:
    case VYN_FIELD_UINTEGER: return Storage::kInteger;
    default:
      // A type the module never writes: keep whatever it stores, as text.
      return Storage::kText;
  }
}

Value DefaultValue(uint32_t descriptor) {
  switch (StorageOf(descriptor)) {
    case Storage::kInteger: return int64_t{0};
    case Storage::kFloat: return 0.0;
    case Storage::kDecimal: return std::string("0");
    case Storage::kText: break;
  }
  return std::string();
}

Value ToStorage(const Value& value, uint32_t descriptor) {
  switch (StorageOf(descriptor)) {
    case Storage::kInteger: {
      int64_t n;
      // A boolean stores only 0 or 1. Text goes through TextIsTrue, so "Yes" stores 1. Numbers
      // compare their truncated value, so 0.4 stores 0.
      if (VYN_FIELD_TYPE(descriptor) == VYN_FIELD_BOOLEAN) {
        if (const auto* text = std::get_if<std::string>(&value)) {
          n = TextIsTrue(*text) ? 1 : 0;
        } else {
          n = ValueToInteger(value) != 0 ? 1 : 0;
        }
      } else {
        n = ValueToInteger(value);
      }
      return n;
    }
    case Storage::kFloat: {
      // The engine keeps no NaN (it would read back as no value at all).
      double d = ValueToFloat(value);
      return std::isnan(d) ? 0.0 : d;
    }
    case Storage::kDecimal:
      // Text keeps its exact decimal digits ("+1.50" stores "1.50"), while a double goes through
      // ValueToText (1.5 stores "1.5").
      if (const auto* text = std::get_if<std::string>(&value)) return LeadingDecimalText(*text);
      return ValueToText(value);
    case Storage::kText: break;
  }
  return ValueToText(value);
}

std::string ValueToText(const Value& value) {
  if (const auto* n = std::get_if<int64_t>(&value)) return std::to_string(*n);
  if (const auto* d = std::get_if<double>(&value)) {
    char buffer[64];
    // Without a format, to_chars writes the shortest text that reads back as the same double,
    // which fits easily in 64 bytes.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, *d);
    return std::string(buffer, result.ptr);
  }
  return std::get<std::string>(value);
}

int64_t ValueToInteger(const Value& value) {
  if (const auto* n = std::get_if<int64_t>(&value)) return *n;
  if (const auto* d = std::get_if<double>(&value)) return ClampToInteger(*d);
  int64_t n = 0;
  ParseLeadingInteger(std::get<std::string>(value), &n);
  return n;
}

double ValueToFloat(const Value& value) {
  if (const auto* n = std::get_if<int64_t>(&value)) return static_cast<double>(*n);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  double d = 0;
  ParseLeadingFloat(std::get<std::string>(value), &d);
  return d;
}

bool ParseLeadingInteger(std::string_view text, int64_t* out) {
  *out = 0;
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  bool has_fraction;
  size_t length = NumberPrefix(text, &has_fraction);
  if (length == 0) return false;
  // A fraction, a trailing dot or an exponent sends the text through the float parser and
  // truncates toward zero: "1e3" gives 1000, "-2.9" gives -2, "5." gives 5.
  bool exponent = length < text.size() && (text[length] == 'e' || text[length] == 'E');
  if (has_fraction || text[length - 1] == '.' || exponent) {
    double d = 0;
    ParseLeadingFloat(text, &d);
    *out = ClampToInteger(d);
    return true;
  }
  std::string_view digits = text.substr(0, length);
  bool negative = false;
  if (digits.front() == '+' || digits.front() == '-') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // Accumulate negatively so that the most negative value fits; clamp on overflow.
  int64_t n = 0;
  for (char c : digits) {
    int digit = c - '0';
    // The next step n*10-digit stays at or above min only while n is at least (min+digit)/10.
    // Otherwise the value clamps, so "99999999999999999999" ends at min.
    if (n < (std::numeric_limits<int64_t>::min() + digit) / 10) {
      n = std::numeric_limits<int64_t>::min();
      break;
    }
    n = n * 10 - digit;
  }
  if (!negative) {
    // Negating min would overflow, so a positive text that reached min reads as max:
    // "9223372036854775808" gives max.
    n = (n == std::numeric_limits<int64_t>::min()) ? std::numeric_limits<int64_t>::max() : -n;
  }
  *out = n;
  return true;
}

bool ParseLeadingFloat(std::string_view text, double* out) {
  *out = 0;
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  bool has_fraction;
  size_t length = NumberPrefix(text, &has_fraction);
  if (length == 0) return false;
  size_t end = FloatPrefix(text, length);
  // from_chars takes no "+".
  size_t sign = text.front() == '+' ? 1 : 0;
  std::string_view full = text.substr(sign, end - sign);
  double d = 0;
  auto result = std::from_chars(full.data(), full.data() + full.size(), d);
  // from_chars leaves d untouched when the value is out of range, so strtod recomputes it.
  if (result.ec == std::errc::result_out_of_range) {
    // Too large is infinite, too small is zero, as strtod has it.
    d = std::strtod(std::string(full).c_str(), nullptr);
  } else if (result.ec != std::errc()) {
    return false;
  }
  *out = d;
  return true;
}

bool ParseWholeInteger(std::string_view text, int64_t* out) {
  text = Trim(text);
  bool has_fraction;
  size_t length = NumberPrefix(text, &has_fraction);
  // Rejects a trailing dot, a fraction, an exponent or trailing text: "5.", "1.5", "1e3" and
  // "12ab" all fail, while " 12 " gives 12.
  if (length == 0 || length != text.size() || has_fraction || text.back() == '.') return false;
  return ParseLeadingInteger(text, out);
}

bool ParseWholeFloat(std::string_view text, double* out) {
  text = Trim(text);
  bool has_fraction;
  size_t length = NumberPrefix(text, &has_fraction);
  if (length == 0) return false;
  size_t end = FloatPrefix(text, length);
  // Unlike the integer form, an exponent is allowed: "1e3" passes, while "1e" fails because its
  // end (1) falls short of its size (2).
  if (end != text.size()) return false;
  return ParseLeadingFloat(text, out);
}

std::string LeadingDecimalText(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  bool has_fraction;
  size_t length = NumberPrefix(text, &has_fraction);
  if (length == 0) return "0";
  std::string_view number = text.substr(0, length);
  if (number.front() == '+') number.remove_prefix(1);
  std::string out(number);
  // Normalises the edges: "5." becomes "5", ".5" becomes "0.5", "-.5" becomes "-0.5". Trailing
  // zeros such as "1.50" are kept.
  if (out.back() == '.') out.pop_back();
  if (out.front() == '.') out.insert(out.begin(), '0');
  if (out.size() > 1 && out[0] == '-' && out[1] == '.') out.insert(out.begin() + 1, '0');
  return out;
}

}  // namespace host::store
