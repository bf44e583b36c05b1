/*
 * Table test of ApplyCookiePolicy. Each case gives a policy, whether the visitor came over HTTPS,
 * a Set-Cookie value and the exact value wanted. Each case runs on three headers, so the
 * non-cookie header must stay untouched and both spellings of the header name must get the same
 * result.
 */
#include "host/server/cookie_policy.h"

#include <gtest/gtest.h>

namespace host::server {
namespace {

TEST(CookiePolicyTest, AddsWhatTheCookieDoesNotState) {
  // want fixes the order attributes are added in: HttpOnly, then SameSite, then Secure.
  static const struct {
    bool http_only;
    const char* same_site;
    bool secure;  // the visitor came over HTTPS
    const char* cookie;
    const char* want;
  } kCases[] = {
      {true, "Lax", false, "a=1", "a=1; HttpOnly; SameSite=Lax"},
      // The login cookie as the module writes it, with its trailing separator.
      {true, "Lax", false, "/m/p.html=Zm9v; path=/; domain=example.org; ",
       "/m/p.html=Zm9v; path=/; domain=example.org; HttpOnly; SameSite=Lax"},
      {true, "Lax", false, "a=1; httponly; samesite=strict", "a=1; httponly; samesite=strict"},
      {true, "Lax", false, "a=1;SameSite = None;Secure", "a=1;SameSite = None;Secure; HttpOnly"},
      {true, "Lax", false, "httponly=1",
       "httponly=1; HttpOnly; SameSite=Lax"},  // the name is no attribute
      {true, "Strict", false, "a=1; path=/", "a=1; path=/; HttpOnly; SameSite=Strict"},
      {true, "None", false, "a=1", "a=1; HttpOnly; SameSite=None; Secure"},
      {false, "", false, "a=1; ", "a=1; "},
      {false, "Lax", false, "a=1", "a=1; SameSite=Lax"},
      // Over HTTPS every cookie gets Secure, once.
      {true, "Lax", true, "a=1", "a=1; HttpOnly; SameSite=Lax; Secure"},
      {true, "Lax", true, "a=1; SECURE; path=/", "a=1; SECURE; path=/; HttpOnly; SameSite=Lax"},
      {false, "", true, "a=1; ", "a=1; Secure"},
      {true, "None", true, "a=1", "a=1; HttpOnly; SameSite=None; Secure"},
  };
  for (const auto& c : kCases) {
    // same_site converts to std::string, and "" asks for no SameSite.
    CookiePolicy policy{c.http_only, c.same_site};
    // The lower-case name checks that Set-Cookie is matched in any case.
    std::vector<bridge::NamedValue> headers = {
        {"Location", "/x"}, {"set-cookie", c.cookie}, {"Set-Cookie", c.cookie}};
    ApplyCookiePolicy(policy, c.secure, &headers);
    // Location is not a cookie header and keeps its value.
    EXPECT_EQ("/x", headers[0].value);
    EXPECT_EQ(c.want, headers[1].value) << c.cookie << (c.secure ? " (https)" : "");
    EXPECT_EQ(c.want, headers[2].value) << c.cookie << (c.secure ? " (https)" : "");
  }
}

}  // namespace
}  // namespace host::server
