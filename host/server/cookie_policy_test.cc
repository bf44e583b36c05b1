#include "host/server/cookie_policy.h"

#include <gtest/gtest.h>

namespace host::server {
namespace {

TEST(CookiePolicyTest, AddsWhatTheCookieDoesNotState) {
  static const struct {
    bool http_only;
    const char* same_site;
    const char* cookie;
    const char* want;
  } kCases[] = {
      {true, "Lax", "a=1", "a=1; HttpOnly; SameSite=Lax"},
      // The login cookie as the module writes it, with its trailing separator.
      {true, "Lax", "/m/p.html=Zm9v; path=/; domain=example.org; ",
       "/m/p.html=Zm9v; path=/; domain=example.org; HttpOnly; SameSite=Lax"},
      {true, "Lax", "a=1; httponly; samesite=strict", "a=1; httponly; samesite=strict"},
      {true, "Lax", "a=1;SameSite = None;Secure", "a=1;SameSite = None;Secure; HttpOnly"},
      {true, "Lax", "httponly=1", "httponly=1; HttpOnly; SameSite=Lax"},  // the name is no attribute
      {true, "Strict", "a=1; path=/", "a=1; path=/; HttpOnly; SameSite=Strict"},
      {true, "None", "a=1", "a=1; HttpOnly; SameSite=None; Secure"},
      {false, "", "a=1; ", "a=1; "},
      {false, "Lax", "a=1", "a=1; SameSite=Lax"},
  };
  for (const auto& c : kCases) {
    CookiePolicy policy{c.http_only, c.same_site};
    std::vector<bridge::NamedValue> headers = {
        {"Location", "/x"}, {"set-cookie", c.cookie}, {"Set-Cookie", c.cookie}};
    ApplyCookiePolicy(policy, &headers);
    EXPECT_EQ("/x", headers[0].value);
    EXPECT_EQ(c.want, headers[1].value) << c.cookie;
    EXPECT_EQ(c.want, headers[2].value) << c.cookie;
  }
}

}  // namespace
}  // namespace host::server
