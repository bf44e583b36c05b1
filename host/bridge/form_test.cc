/*
 * Checks the parsers and encoders declared in form.h with tables of cases: each input goes through
 * one function, and the test compares a flattened rendering of the output with the expected text,
 * or expects a refusal. The cases cover urlencoded decoding (repeated and empty names, malformed
 * escapes and the kMaxArguments bound), cookie splitting, Basic credentials, client addresses
 * behind trusted proxies in IPv4 and IPv4-mapped forms, HTML escaping, and a round trip of percent
 * encoding and decoding.
 */
#include "host/bridge/form.h"

#include <gtest/gtest.h>

namespace host::bridge {
namespace {

// Renders each pair as "[name=value]" in order, so one string comparison checks order, repeated
// names and empty names together; an empty list gives "".
std::string Join(const std::vector<NamedValue>& args) {
  std::string s;
  for (const auto& a : args) s += "[" + a.name + "=" + a.value + "]";
  return s;
}

TEST(FormTest, UrlEncoded) {
  static const struct {
    const char* text;
    const char* want;  // nullptr: refused
  } kCases[] = {
      {"a=1&b=2&a=3", "[a=1][b=2][a=3]"},
      {"a=x+y%20z&%41=%2b", "[a=x y z][A=+]"},
      {"flag&&=v&e=", "[flag=][=v][e=]"},
      {"a=%", nullptr},
      {"a=%4", nullptr},
      {"a=%zz", nullptr},
      {"%g1=1", nullptr},
      {"a=%00b", "[a=\0b]"},
      {"a={b}|[c]^`&\xC3\xA9=%C3%A9", "[a={b}|[c]^`][\xC3\xA9=\xC3\xA9]"},  // as browsers send
      {"a=%2B+%2b%25", "[a=+ +%]"},
      {"", ""},
  };
  // A case with a null want must be refused as Invalid. For every other case ASSERT stops the test
  // before Join runs on a failed parse.
  for (const auto& c : kCases) {
    std::vector<NamedValue> args;
    Status st = ParseUrlEncoded(c.text, &args);
    if (c.want == nullptr) {
      EXPECT_TRUE(st.IsInvalid()) << c.text;
    } else {
      ASSERT_TRUE(st.ok()) << c.text;
      // The want field is a C string, so "[a=\0b]" would end at the NUL after "[a="; this case
      // rebuilds it with an explicit length of 6 so the decoded NUL byte is compared too.
      std::string want = c.text == std::string("a=%00b") ? std::string("[a=\0b]", 6) : c.want;
      EXPECT_EQ(want, Join(args)) << c.text;
    }
  }
  std::string many;
  // i runs from 0 to kMaxArguments inclusive, so the text holds 1001 "a=1" pieces, one more than
  // the bound.
  for (size_t i = 0; i <= kMaxArguments; ++i) many += "a=1&";
  std::vector<NamedValue> args;
  EXPECT_TRUE(ParseUrlEncoded(many, &args).IsTooLarge());
}

TEST(FormTest, Cookies) {
  static const struct {
    const char* header;
    const char* want;
  } kCases[] = {
      {"a=1; b=2", "[a=1][b=2]"},
      {" a = \"quoted\" ;;noeq; =x; c=", "[a=quoted][c=]"},
      {"", ""},
  };
  // Cookie parsing has no failure result, so only the collected pairs are compared.
  for (const auto& c : kCases) {
    std::vector<NamedValue> cookies;
    ParseCookieHeader(c.header, &cookies);
    EXPECT_EQ(c.want, Join(cookies)) << c.header;
  }
}

TEST(FormTest, BasicCredentials) {
  static const struct {
    const char* header;
    bool ok;
    const char* user;
    const char* password;
  } kCases[] = {
      {"Basic dXNlcjpwYXNz", true, "user", "pass"},
      {"basic   dXNlcjpwYTpzcw==", true, "user", "pa:ss"},
      {"Basic OnB3", true, "", "pw"},
      {"Bearer dXNlcjpwYXNz", false, "", ""},
      {"Basic dXNlcg==", false, "", ""},  // no colon
      {"Basic *&^%", false, "", ""},
      {"Basic", false, "", ""},
  };
  for (const auto& c : kCases) {
    std::string user, password;
    EXPECT_EQ(c.ok, ParseBasicCredentials(c.header, &user, &password)) << c.header;
    // user and password are checked only on success; after a refusal their contents are not
    // examined.
    if (c.ok) {
      EXPECT_EQ(c.user, user) << c.header;
      EXPECT_EQ(c.password, password) << c.header;
    }
  }
}

TEST(FormTest, ClientAddressBehindTrustedProxies) {
  std::vector<std::string> trusted = {"127.0.0.1", "10.0.0.2"};
  static const struct {
    const char* peer;
    const char* forwarded;
    const char* want;
  } kCases[] = {
      {"192.0.2.1", "203.0.113.9", "192.0.2.1"},  // peer not trusted: header ignored
      {"127.0.0.1", "203.0.113.9", "203.0.113.9"},
      {"127.0.0.1", "6.6.6.6, 203.0.113.9, 10.0.0.2", "203.0.113.9"},  // spoofed left entry
      {"127.0.0.1", "", "127.0.0.1"},
      {"127.0.0.1", "<script>", "127.0.0.1"},  // not an address
      {"127.0.0.1", "2001:db8::1", "2001:db8::1"},
      // A dual-stack listener sees IPv4 peers mapped into IPv6: compared and given as IPv4.
      {"::ffff:192.0.2.1", "203.0.113.9", "192.0.2.1"},
      {"::ffff:127.0.0.1", "203.0.113.9", "203.0.113.9"},
      {"::FFFF:127.0.0.1", "::ffff:203.0.113.9, ::ffff:10.0.0.2", "203.0.113.9"},
      {"::1", "203.0.113.9", "::1"},
      {"::ffff:7f00:1", "", "127.0.0.1"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.want, ClientAddress(c.peer, c.forwarded, trusted)) << c.peer << " " << c.forwarded;
  }
}

TEST(FormTest, HtmlEscapeCoversBraces) {
  EXPECT_EQ("&lt;a href=&quot;x&quot; &#39;&amp;&gt;&#123;vynSendMail&#125;",
            HtmlEscape("<a href=\"x\" '&>{vynSendMail}"));
}

// Region names in the preferences form's URL and the module's action path use this one encoder:
// unreserved bytes stay, every other byte (a second "/", "?", "&", UTF-8) is escaped, and the
// result decodes back to the name.
TEST(FormTest, PercentEncodeKeepsOnlyUnreservedBytes) {
  static const struct {
    const char* text;
    const char* want;
  } kCases[] = {
      {"Quiz", "Quiz"},
      {"a-b.c_d~e", "a-b.c_d~e"},
      {"members area/2?x=1&y", "members%20area%2F2%3Fx%3D1%26y"},
      {"caf\xC3\xA9", "caf%C3%A9"},
      {"100%", "100%25"},
  };
  // Each case must match the expected encoding and also decode back to the input byte for byte,
  // for example "100%" -> "100%25" -> "100%".
  for (const auto& c : kCases) {
    std::string encoded = PercentEncode(c.text);
    EXPECT_EQ(c.want, encoded) << c.text;
    std::string decoded;
    ASSERT_TRUE(PercentDecode(encoded, false, &decoded)) << c.text;
    EXPECT_EQ(c.text, decoded);
  }
}

}  // namespace
}  // namespace host::bridge
