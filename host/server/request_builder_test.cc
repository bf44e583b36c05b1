/*
 * Tests BuildRequest, ParseHost and NormalizeOrigin on fixed inputs, with no socket. Policy() and
 * Fields() give every case the same start: one trusted proxy, one trusted partner origin, an
 * 8-byte value limit, a listen address as server name and an untrusted peer. The refusal table
 * runs its cases in the order the builder checks them and compares each status and any Location.
 * The HTTPS table does the same for the visitor's scheme and the redirect to HTTPS.
 */
#include "host/server/request_builder.h"

#include <gtest/gtest.h>

namespace host::server {
namespace {

using bridge::NamedValue;

// Writes each pair as "[name=value]" so order and repeats show in one string, e.g. "[q=1][q={]".
std::string Join(const std::vector<NamedValue>& values) {
  std::string s;
  for (const auto& v : values) s += "[" + v.name + "=" + v.value + "]";
  return s;
}

RequestPolicy Policy() {
  RequestPolicy policy;
  policy.trusted_proxies = {"10.0.0.1"};
  policy.trusted_origins = {"https://partner.example"};
  // Kept small so short bodies reach it: "v=12345678" is at the limit, and nine x's are one byte
  // over.
  policy.max_value_bytes = 8;
  policy.server_name = "127.0.0.1";
  return policy;
}

RequestFields Fields(std::string_view method, std::string_view target,
                     std::vector<NamedValue> headers, std::string_view body = "",
                     std::string_view peer = "192.0.2.1") {
  RequestFields f;
  f.method = method;
  f.target = target;
  f.headers = std::move(headers);
  f.body = body;
  f.peer = peer;
  f.local_port = 8080;
  return f;
}

// The charset parameter follows the type, and only the type's prefix is compared, so this body
// type is accepted.
const NamedValue kForm{"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"};

TEST(RequestBuilderTest, FillsTheRequest) {
  bridge::Request r;
  Reply refusal;
  ASSERT_TRUE(BuildRequest(Fields("POST", "/a%20b/page.html?q=1&q=%7B",
                                  {{"Host", "Example.org:8080"},
                                   {"Cookie", "s=1; t=\"2\""},
                                   {"Authorization", "Basic dXNlcjpwYXNz"},
                                   {"X-Forwarded-For", "203.0.113.5"},
                                   {"Origin", "http://example.org:8080"},
                                   kForm},
                                  "b=x+y&q=3", "::ffff:10.0.0.1"),
                           Policy(), &r, &refusal));
  EXPECT_EQ("POST", r.method);
  // The path is decoded ("%20" to a space) while the query stays as sent.
  EXPECT_EQ("/a b/page.html", r.path);
  EXPECT_EQ("q=1&q=%7B", r.query);
  EXPECT_EQ("[q=1][q={][b=x y][q=3]", Join(r.form)) << "query first, then body, repeats kept";
  EXPECT_EQ("[s=1][t=2]", Join(r.cookies));
  EXPECT_TRUE(r.has_credentials);
  EXPECT_EQ("user", r.user);
  EXPECT_EQ("pass", r.password);
  EXPECT_EQ("203.0.113.5", r.remote_addr) << "the mapped peer is the trusted proxy";
  EXPECT_EQ("Example.org", r.server_name);
  EXPECT_EQ("8080", r.server_port);
  // All six fields are passed on, Cookie and Authorization included.
  EXPECT_EQ(6u, r.headers.size());

  bridge::Request bare;
  // With no Host and an untrusted mapped peer, the policy's server name is used and the peer's
  // IPv4 form becomes remote_addr.
  ASSERT_TRUE(
      BuildRequest(Fields("GET", "/", {}, "", "::ffff:192.0.2.9"), Policy(), &bare, &refusal));
  EXPECT_EQ("127.0.0.1", bare.server_name) << "no Host: the listen address";
  EXPECT_EQ("192.0.2.9", bare.remote_addr);
  EXPECT_FALSE(bare.has_credentials);
}

// Every refusal, in the order the builder checks them; 0 is a request built.
TEST(RequestBuilderTest, Refusals) {
  // Nine bytes, one over the limit of eight.
  std::string long_value = "v=" + std::string(9, 'x');
  std::string quotes = "v=%22%22%22%22%22%22%22%22";  // 24 bytes sent, 8 once decoded
  static const NamedValue kHost{"Host", "example.org"};
  const struct {
    const char* name;
    RequestFields fields;
    // 0 means built. "empty Host" builds because an empty value skips the Host parse. "Origin
    // without a Host" is refused because the own origin stays empty and the Origin is not trusted.
    int status;
    // Repeated slashes collapse and the target is re-encoded: "//x.html?a=1" goes to
    // "/x.html?a=1", and "/d/%2F/x.html" goes to "/d/x.html".
    const char* location;  // the Location header, or nullptr for none
  } kCases[] = {
      {"GET", Fields("GET", "/x.html", {kHost}), 0, nullptr},
      {"DELETE", Fields("DELETE", "/x.html", {kHost}), 405, nullptr},
      {"lower-case method", Fields("get", "/x.html", {kHost}), 405, nullptr},
      {"empty Host", Fields("GET", "/x.html", {{"Host", ""}}), 0, nullptr},
      {"Host with an attribute", Fields("GET", "/x.html", {{"Host", "a.example; HttpOnly"}}), 400,
       nullptr},
      {"two Hosts", Fields("GET", "/x.html", {kHost, kHost}), 400, nullptr},
      {"target not a path", Fields("GET", "x.html", {kHost}), 400, nullptr},
      {"dot segment", Fields("GET", "/a/%2E%2E/x.html", {kHost}), 400, nullptr},
      {"hidden file", Fields("GET", "/.git/config", {kHost}), 404, nullptr},
      {"malformed escape", Fields("GET", "/x.html?a=%4", {kHost}), 400, nullptr},
      {"raw braces in the query", Fields("GET", "/x.html?a={b}|[c]", {kHost}), 0, nullptr},
      {"repeated slashes", Fields("GET", "//x.html?a=1", {kHost}), 301, "/x.html?a=1"},
      {"encoded repeated slashes", Fields("HEAD", "/d/%2F/x.html", {kHost}), 301, "/d/x.html"},
      {"escaped path redirected", Fields("GET", "/%3F%25 //x", {kHost}), 301, "/%3F%25%20/x"},
      {"repeated slashes in a post", Fields("POST", "/d//x.html", {kHost}), 308, "/d/x.html"},
      // Unsafe requests from other origins.
      {"post, no provenance", Fields("POST", "/x.html", {kHost}), 0, nullptr},
      {"same-origin", Fields("POST", "/x.html", {kHost, {"Sec-Fetch-Site", "same-origin"}}), 0,
       nullptr},
      {"none", Fields("POST", "/x.html", {kHost, {"Sec-Fetch-Site", "none"}}), 0, nullptr},
      {"same-site", Fields("POST", "/x.html", {kHost, {"Sec-Fetch-Site", "same-site"}}), 403,
       nullptr},
      {"cross-site", Fields("POST", "/x.html", {kHost, {"Sec-Fetch-Site", "cross-site"}}), 403,
       nullptr},
      {"Sec-Fetch-Site decides over a matching Origin",
       Fields("POST", "/x.html",
              {kHost, {"Sec-Fetch-Site", "cross-site"}, {"Origin", "http://example.org"}}),
       403, nullptr},
      {"trusted origin, cross-site",
       Fields("POST", "/x.html",
              {kHost, {"Sec-Fetch-Site", "cross-site"}, {"Origin", "https://PARTNER.example:443"}}),
       0, nullptr},
      {"own origin", Fields("POST", "/x.html", {kHost, {"Origin", "http://example.org:80"}}), 0,
       nullptr},
      {"other origin", Fields("POST", "/x.html", {kHost, {"Origin", "http://evil.example"}}), 403,
       nullptr},
      {"other port", Fields("POST", "/x.html", {kHost, {"Origin", "http://example.org:81"}}), 403,
       nullptr},
      {"https without a proxy",
       Fields("POST", "/x.html", {kHost, {"Origin", "https://example.org"}}), 403, nullptr},
      {"https through a trusted proxy",
       Fields("POST", "/x.html",
              {kHost, {"Origin", "https://example.org"}, {"X-Forwarded-Proto", "https"}}, "",
              "10.0.0.1"),
       0, nullptr},
      {"https claimed by anyone",
       Fields("POST", "/x.html",
              {kHost, {"Origin", "https://example.org"}, {"X-Forwarded-Proto", "https"}}),
       403, nullptr},
      {"opaque origin", Fields("POST", "/x.html", {kHost, {"Origin", "null"}}), 403, nullptr},
      {"Origin without a Host", Fields("POST", "/x.html", {{"Origin", "http://127.0.0.1"}}), 403,
       nullptr},
      {"GET from another site", Fields("GET", "/x.html", {kHost, {"Sec-Fetch-Site", "cross-site"}}),
       0, nullptr},
      // The body.
      {"text body", Fields("POST", "/x.html", {kHost, {"Content-Type", "text/plain"}}, "a=1"), 415,
       nullptr},
      {"no type", Fields("POST", "/x.html", {kHost}, "a=1"), 415, nullptr},
      {"malformed body", Fields("POST", "/x.html", {kHost, kForm}, "a=%zz"), 400, nullptr},
      {"value at the limit", Fields("POST", "/x.html", {kHost, kForm}, "v=12345678"), 0, nullptr},
      {"value over the limit", Fields("POST", "/x.html", {kHost, kForm}, long_value), 413, nullptr},
      {"name over the limit", Fields("POST", "/x.html", {kHost, kForm}, "123456789=v"), 413,
       nullptr},
      {"query value over the limit", Fields("GET", "/x.html?v=123456789", {kHost}), 413, nullptr},
      {"escapes count decoded", Fields("POST", "/x.html", {kHost, kForm}, quotes), 0, nullptr},
  };
  for (const auto& c : kCases) {
    bridge::Request r;
    Reply refusal;
    // A fresh policy is built for each case.
    bool built = BuildRequest(c.fields, Policy(), &r, &refusal);
    // A built request maps to 0, so one column holds both outcomes.
    EXPECT_EQ(c.status, built ? 0 : refusal.status) << c.name;
    const std::string* location = nullptr;
    // If there are several Location headers, the last one is compared.
    for (const auto& h : refusal.headers) {
      if (h.name == "Location") location = &h.value;
    }
    if (c.location) {
      ASSERT_NE(nullptr, location) << c.name;
      EXPECT_EQ(c.location, *location) << c.name;
    } else if (!built) {
      EXPECT_EQ(nullptr, location) << c.name;
    }
  }
}

// Whether the visitor came over HTTPS (cookies get Secure), and the redirect of plain requests
// when HTTPS is asked for: only a trusted proxy may say the visitor used HTTPS.
TEST(RequestBuilderTest, HttpsAndRedirect) {
  // X-Forwarded-Proto "https" counts only from a trusted proxy, and capitals in its value are
  // accepted too.
  static const NamedValue kProto{"X-Forwarded-Proto", "https"};
  static const struct {
    const char* name;
    bool tls;
    std::vector<NamedValue> headers;
    const char* peer;
    uint16_t redirect_port;  // 0: no redirect asked
    int status;              // 0: built
    bool https;              // when built
    const char* location;    // when redirected
  } kCases[] = {
      {"plain", false, {{"Host", "example.org"}}, "192.0.2.1", 0, 0, false, nullptr},
      {"tls", true, {{"Host", "example.org"}}, "192.0.2.1", 0, 0, true, nullptr},
      {"trusted proxy", false, {{"Host", "example.org"}, kProto}, "10.0.0.1", 0, 0, true, nullptr},
      {"proxy says HTTPS in capitals",
       false,
       {{"Host", "example.org"}, {"X-Forwarded-Proto", "HTTPS"}},
       "::ffff:10.0.0.1",
       0,
       0,
       true,
       nullptr},
      {"anyone else", false, {{"Host", "example.org"}, kProto}, "192.0.2.1", 0, 0, false, nullptr},
      {"redirected",
       false,
       {{"Host", "example.org:8080"}},
       "192.0.2.1",
       8443,
       301,
       false,
       "https://example.org:8443/a%20b.html?q=1"},
      {"redirected to the default port",
       false,
       {{"Host", "example.org"}},
       "192.0.2.1",
       443,
       301,
       false,
       "https://example.org/a%20b.html?q=1"},
      {"IPv6 host",
       false,
       {{"Host", "[::1]:8080"}},
       "192.0.2.1",
       8443,
       301,
       false,
       "https://[::1]:8443/a%20b.html?q=1"},
      {"no Host",
       false,
       {},
       "192.0.2.1",
       8443,
       301,
       false,
       "https://127.0.0.1:8443/a%20b.html?q=1"},
      {"not redirected over tls",
       true,
       {{"Host", "example.org"}},
       "192.0.2.1",
       8443,
       0,
       true,
       nullptr},
      {"not redirected behind a TLS proxy",
       false,
       {{"Host", "example.org"}, kProto},
       "10.0.0.1",
       8443,
       0,
       true,
       nullptr},
      {"claimed HTTPS still redirected",
       false,
       {{"Host", "example.org"}, kProto},
       "192.0.2.1",
       8443,
       301,
       false,
       "https://example.org:8443/a%20b.html?q=1"},
  };
  for (const auto& c : kCases) {
    RequestPolicy policy = Policy();
    policy.https_redirect_port = c.redirect_port;
    // The target carries an escape, so every Location shows the path re-encoded as
    // "/a%20b.html?q=1".
    RequestFields fields = Fields("GET", "/a%20b.html?q=1", c.headers, "", c.peer);
    fields.tls = c.tls;
    bridge::Request r;
    Reply refusal;
    bool built = BuildRequest(fields, policy, &r, &refusal);
    // ASSERT, so a wrong status stops the test before refusal.headers[0] is read.
    ASSERT_EQ(c.status, built ? 0 : refusal.status) << c.name;
    if (built) {
      EXPECT_EQ(c.https, r.https) << c.name;
    } else {
      ASSERT_EQ(1u, refusal.headers.size()) << c.name;
      EXPECT_EQ(c.location, refusal.headers[0].value) << c.name;
    }
  }
  // With no Origin or Sec-Fetch-Site this post would pass the origin check, but the HTTPS redirect
  // is checked first, so it gets a 308.
  RequestFields post = Fields("POST", "/f.html", {{"Host", "example.org"}});
  RequestPolicy policy = Policy();
  policy.https_redirect_port = 443;
  bridge::Request r;
  Reply refusal;
  ASSERT_FALSE(BuildRequest(post, policy, &r, &refusal));
  EXPECT_EQ(308, refusal.status) << "a post keeps its method and body";
}

// "x:" passes with an empty port, because the plain reading refuses empty digits but the URL
// grammar allows them. "[v1.x]" is a future-format address, "::1" lacks brackets and ":80" has no
// name, so each is refused.
TEST(RequestBuilderTest, ParseHost) {
  static const struct {
    const char* value;
    // nullptr means ParseHost returns false.
    const char* host;  // nullptr: refused
    const char* port;
  } kCases[] = {
      {"example.org", "example.org", ""},
      {"Example.org:8080", "Example.org", "8080"},
      {"127.0.0.1:80", "127.0.0.1", "80"},
      {"[::1]:8080", "[::1]", "8080"},
      {"[2001:db8::7]", "[2001:db8::7]", ""},
      {"under_score.example", "under_score.example", ""},
      {"x:", "x", ""},
      {"x:65535", "x", "65535"},
      {"x:65536", nullptr, nullptr},
      {"x:8x", nullptr, nullptr},
      {"evil.example; HttpOnly", nullptr, nullptr},
      {"evil.example;HttpOnly", nullptr, nullptr},
      {"a,b", nullptr, nullptr},
      {"a=b", nullptr, nullptr},
      {"ex%41mple.org", nullptr, nullptr},
      {"user@example.org", nullptr, nullptr},
      {"a b", nullptr, nullptr},
      {"[::1", nullptr, nullptr},
      {"[v1.x]", nullptr, nullptr},
      {"::1", nullptr, nullptr},
      {"", nullptr, nullptr},
      {":80", nullptr, nullptr},
  };
  for (const auto& c : kCases) {
    std::string host, port;
    bool ok = ParseHost(c.value, &host, &port);
    EXPECT_EQ(c.host != nullptr, ok) << "\"" << c.value << "\"";
    // Host and port are compared only when the value is accepted.
    if (ok && c.host) {
      EXPECT_EQ(c.host, host) << c.value;
      EXPECT_EQ(c.port, port) << c.value;
    }
  }
}

TEST(RequestBuilderTest, NormalizeOrigin) {
  static const struct {
    const char* origin;
    const char* want;  // nullptr: not an origin
  } kCases[] = {
      {"http://example.org", "http://example.org:80"},
      {"HTTPS://Example.ORG", "https://example.org:443"},
      {"http://127.0.0.1:08080", "http://127.0.0.1:8080"},
      {"http://[::1]:81", "http://[::1]:81"},
      {"null", nullptr},
      {"http://example.org/", nullptr},
      {"http://example.org?x", nullptr},
      {"http://u@example.org", nullptr},
      {"ftp://example.org", nullptr},
      {"http://exa mple.org", nullptr},
      {"http://example.org;x", nullptr},
      {"", nullptr},
  };
  for (const auto& c : kCases) {
    std::string normalized;
    bool ok = NormalizeOrigin(c.origin, &normalized);
    // Acceptance is checked for every case, and the spelling only for accepted origins.
    EXPECT_EQ(c.want != nullptr, ok) << c.origin;
    if (ok && c.want) {
      EXPECT_EQ(c.want, normalized) << c.origin;
    }
  }
}

}  // namespace
}  // namespace host::server
