// ASCII letter case, in one place for the whole host. Tag, attribute, header, variable, field and
// preference names ignore ASCII case, and text values in searches compare the same way; bytes
// outside A-Z and a-z (UTF-8 included) always compare as they are. Header-only, so that the
// store library and the rest of the host share it; pure functions.
#ifndef VYN_HOST_ASCII_H_
#define VYN_HOST_ASCII_H_

#include <string>
#include <string_view>

namespace host {

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace host

#endif  // VYN_HOST_ASCII_H_
