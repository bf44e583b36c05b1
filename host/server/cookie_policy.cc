/*
 * Appends HttpOnly, SameSite and Secure to Set-Cookie values in place, each only when the cookie
 * does not already name it. HasAttribute walks the ';'-separated attributes after the name=value
 * pair and compares names without case or surrounding blanks.
 */
#include "host/server/cookie_policy.h"

#include <string_view>

namespace host::server {
namespace {

using bridge::EqualsIgnoreCase;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Whether the attributes after the cookie's name=value include one named name.
bool HasAttribute(std::string_view cookie, std::string_view name) {
  // Starting after the first ';' skips the name=value pair, so a cookie named "httponly" is not
  // taken for the attribute.
  size_t semi = cookie.find(';');
  while (semi != std::string_view::npos) {
    std::string_view rest = cookie.substr(semi + 1);
    size_t next = rest.find(';');
    std::string_view attr = rest.substr(0, next);
    // Only the part before '=' names the attribute: "SameSite = None" yields "SameSite".
    attr = attr.substr(0, attr.find('='));
    while (!attr.empty() && IsSpace(attr.front())) attr.remove_prefix(1);
    while (!attr.empty() && IsSpace(attr.back())) attr.remove_suffix(1);
    if (EqualsIgnoreCase(attr, name)) return true;
    // next counts from rest, so semi + 1 + next maps it back to an offset in cookie.
    semi = next == std::string_view::npos ? next : semi + 1 + next;
  }
  return false;
}

}  // namespace

void ApplyCookiePolicy(const CookiePolicy& policy, bool secure,
                       std::vector<bridge::NamedValue>* headers) {
  for (auto& header : *headers) {
    if (!EqualsIgnoreCase(header.name, "Set-Cookie")) continue;
    std::string& cookie = header.value;
    std::string added;
    if (policy.http_only && !HasAttribute(cookie, "HttpOnly")) added += "; HttpOnly";
    if (!policy.same_site.empty() && !HasAttribute(cookie, "SameSite")) {
      added += "; SameSite=" + policy.same_site;
      if (EqualsIgnoreCase(policy.same_site, "None")) secure = true;
    }
    if (secure && !HasAttribute(cookie, "Secure")) added += "; Secure";
    if (added.empty()) continue;
    // The module ends its cookies with "; ": the attributes follow the last one written.
    while (!cookie.empty() && (IsSpace(cookie.back()) || cookie.back() == ';')) cookie.pop_back();
    cookie += added;
  }
}

}  // namespace host::server
