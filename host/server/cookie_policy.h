// The attributes the host adds to cookies the module sets: HttpOnly keeps a login cookie from
// scripts a visitor slipped into a page, SameSite keeps it off requests other sites start.
// Applied to every response with Set-Cookie headers before it is written. Thread-safe.
#ifndef VYN_HOST_SERVER_COOKIE_POLICY_H_
#define VYN_HOST_SERVER_COOKIE_POLICY_H_

#include <string>
#include <vector>

#include "host/bridge/request.h"

namespace host::server {

struct CookiePolicy {
  bool http_only = true;
  std::string same_site = "Lax";  // "Strict", "Lax", "None", or "" to add none
};

// Appends "; HttpOnly" and "; SameSite=..." to every Set-Cookie header that does not state that
// attribute itself (any letter case). secure (the visitor came over HTTPS) adds "; Secure", so a
// login cookie set over HTTPS never travels over plain HTTP; SameSite=None also gets it, since
// browsers drop a SameSite=None cookie without it.
void ApplyCookiePolicy(const CookiePolicy& policy, bool secure,
                       std::vector<bridge::NamedValue>* headers);

}  // namespace host::server

#endif  // VYN_HOST_SERVER_COOKIE_POLICY_H_
