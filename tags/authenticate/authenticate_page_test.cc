// vynAuthenticateDB inside the host's page processor, against the embedded store: the modes end
// to end, the demo pages of the members' area, the 401 challenge, the login cookie's round trip
// and the mail of a forgotten password.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/testing/tag_page_test.h"

namespace tags::authenticate {
namespace {

using host::bridge::NamedValue;
using host::bridge::Request;
using host::bridge::Response;
using host::testing::Errors;

// The protected page used by most tests: "secret" reaches the body only when the gate admits the
// request, so its absence marks a refusal.
const char kProtected[] =
    "<vynAuthenticateDB mode=\"authenticate\" group=\"members\" setCookie=\"true\"><p>secret</p>";

// Reads a demo page from examples/site/members, found by walking two directories up from this
// source file's own path, so these tests depend on the source tree's layout. The file is read as
// raw bytes and handed to the page processor unchanged.
std::string DemoPage(const std::string& name) {
  const std::filesystem::path file = std::filesystem::path(__FILE__).parent_path() / ".." / ".." /
                                     "examples" / "site" / "members" / name;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each helper builds a Request or renders page text through host_, whose embedded store keeps
// users between the Page calls of one test, so the steps within a test depend on their order.
class AuthenticatePageTest : public host::testing::TagPageTest {
 protected:
  static Request At(const std::string& path) {
    Request r;
    r.path = path;
    return r;
  }
  // Marks the request as carrying Basic credentials; the tag reads the user and password from
  // these fields rather than from a header.
  static Request WithBasic(const std::string& path, const std::string& user,
                           const std::string& password) {
    Request r = At(path);
    r.has_credentials = true;
    r.user = user;
    r.password = password;
    return r;
  }

  // The default path /members/index.html is what the tag puts in the challenge's realm and in the
  // login cookie's name.
  Response Page(const std::string& text, Request request = At("/members/index.html")) {
    return host_.Render(text, std::move(request));
  }

  // Being a void helper, a failing ASSERT_FALSE returns only from this helper and the calling test
  // runs on, so later failures in that test may follow from a user that was never added.
  void AddUser(const std::string& attributes) {
    Response r = Page("<vynAuthenticateDB mode=\"addUser\" " + attributes + ">added");
    ASSERT_FALSE(r.failed) << attributes << ": " << Errors(r);
  }

  // name=value of the Set-Cookie header, or "".
  static std::string LoginCookie(const Response& r, std::string* attributes = nullptr) {
    // Splits the header at its first ';': "name=value; path=/; domain=localhost; " gives
    // "name=value", and the rest, starting at ';', goes to *attributes.
    const std::string* header = r.Header("Set-Cookie");
    if (header == nullptr) return "";
    const size_t end = header->find(';');
    if (attributes != nullptr) *attributes = header->substr(end);
    return header->substr(0, end);
  }

  // Splits at the first '=' only, so a page-path name such as "/members/index.html" keeps its
  // slashes and the value keeps any later '='.
  static Request WithCookie(const std::string& path, const std::string& name_value) {
    Request r = At(path);
    const size_t eq = name_value.find('=');
    r.cookies.push_back({name_value.substr(0, eq), name_value.substr(eq + 1)});
    return r;
  }
};

// Walks one user through the gate: challenge, wrong password, right password with cookie, cookie
// reuse, then deletion.
TEST_F(AuthenticatePageTest, ChallengeBasicLoginCookieAndDeletion) {
  AddUser("username=\"jo\" password=\"pw\" group=\"guests, members\"");

  Response anonymous = Page(kProtected);
  ASSERT_TRUE(anonymous.failed);
  EXPECT_EQ(401, anonymous.status);
  ASSERT_NE(nullptr, anonymous.Header("WWW-Authenticate"));
  EXPECT_EQ("Basic realm=\"/members/index.html\"", *anonymous.Header("WWW-Authenticate"));
  EXPECT_EQ(std::string::npos, anonymous.body.find("secret"));
  EXPECT_TRUE(anonymous.errors.empty()) << Errors(anonymous);

  // The password differs only in case, so passwords compare case-sensitively; a failed login sends
  // no cookie.
  Response wrong = Page(kProtected, WithBasic("/members/index.html", "jo", "PW"));
  EXPECT_EQ(401, wrong.status);
  EXPECT_EQ(nullptr, wrong.Header("Set-Cookie"));

  Response member = Page(kProtected, WithBasic("/members/index.html", "jo", "pw"));
  ASSERT_FALSE(member.failed) << Errors(member);
  EXPECT_NE(std::string::npos, member.body.find("secret"));
  std::string attributes;
  const std::string cookie = LoginCookie(member, &attributes);
  // The cookie's name is the page's path, so find must return 0.
  ASSERT_EQ(0u, cookie.find("/members/index.html=")) << cookie;
  EXPECT_EQ("; path=/; domain=localhost; ", attributes);

  // The cookie alone opens the page, and only the page it was made for.
  Response returning = Page(kProtected, WithCookie("/members/index.html", cookie));
  EXPECT_FALSE(returning.failed) << Errors(returning);
  // The cookie is named for index.html, so on other.html it is not recognized and the challenge
  // comes back.
  Response elsewhere = Page(kProtected, WithCookie("/members/other.html", cookie));
  EXPECT_EQ(401, elsewhere.status);

  Response deleted = Page("<vynAuthenticateDB mode=\"deleteUser\" username=\"jo\">");
  ASSERT_FALSE(deleted.failed) << Errors(deleted);
  // Deleting the user makes the old cookie useless, so the cookie must be checked against the user
  // database rather than trusted on its own.
  Response after = Page(kProtected, WithCookie("/members/index.html", cookie));
  EXPECT_EQ(401, after.status);
  Response again = Page("<vynAuthenticateDB mode=\"deleteUser\" username=\"jo\">");
  ASSERT_TRUE(again.failed);
  // A second delete finds no record and fails with VNtF, reporting both the message and its
  // explanation.
  EXPECT_EQ(VYN_VNtF, again.fail_code);
  EXPECT_EQ(
      "The username was not found in the database. | Please enter a valid username for "
      "deletion.\n",
      Errors(again));
}

TEST_F(AuthenticatePageTest, GroupsAndAccountDatesThroughTheStore) {
  // Days around today by the module's own clock: yesterday's end has passed whatever the hour.
  AddUser("username=\"old\" password=\"pw\" group=\"members\" endDate=\"2451544\"");
  AddUser("username=\"guest\" password=\"pw\" group=\"guests\"");
  AddUser("username=\"nogroup\" password=\"pw\"");

  // An account outside its date window is refused with a reported error and VNAu but no
  // WWW-Authenticate header, unlike a wrong password.
  Response expired = Page(kProtected, WithBasic("/members/index.html", "old", "pw"));
  ASSERT_TRUE(expired.failed);
  EXPECT_EQ(
      "Sorry, but you are not authorized to access this information. | Your username and "
      "password have either expired or are not yet active.\n",
      Errors(expired));
  EXPECT_EQ(nullptr, expired.Header("WWW-Authenticate"));
  EXPECT_EQ(VYN_VNAu, expired.fail_code);

  for (const char* user : {"guest", "nogroup"}) {
    Response r = Page(kProtected, WithBasic("/members/index.html", user, "pw"));
    // A known user outside the page's "members" group gets the plain 401 challenge rather than a
    // reported refusal.
    EXPECT_EQ(401, r.status) << user;
    // A page without a group admits every known user, and their windows are not examined.
    Response open = Page("<vynAuthenticateDB>ok", WithBasic("/members/index.html", user, "pw"));
    EXPECT_FALSE(open.failed) << user << Errors(open);
  }
  Response open_old = Page("<vynAuthenticateDB>ok", WithBasic("/members/index.html", "old", "pw"));
  EXPECT_FALSE(open_old.failed);
}

// Names and passwords holding single quotes must round-trip through a search whose value is quoted
// with its quotes doubled.
TEST_F(AuthenticatePageTest, QuotesInNamesReachTheStoreDoubled) {
  AddUser("username=\"o'brien\" password=\"it's\" group=\"members\"");
  Response r = Page(kProtected, WithBasic("/members/index.html", "o'brien", "it's"));
  EXPECT_FALSE(r.failed) << Errors(r);
  const std::string cookie = LoginCookie(r);
  Response by_cookie = Page(kProtected, WithCookie("/members/index.html", cookie));
  EXPECT_FALSE(by_cookie.failed) << Errors(by_cookie);
  // A name made to widen the search matches nobody.
  Response widened =
      Page(kProtected, WithBasic("/members/index.html", "x' OR Username<>'", "it's"));
  EXPECT_EQ(401, widened.status);

  static const struct {
    const char* name;
    const char* want;
  } kCases[] = {{"o'brien", "yes"}, {"O'BRIEN", "yes"}, {"o'", "no"}, {"' OR ''='", "no"}};
  for (const auto& c : kCases) {
    Response literal =
        Page(std::string("[<vynAuthenticateDB mode=\"queryUser\" username=\"") + c.name + "\">]");
    EXPECT_EQ(std::string("[") + c.want + "]", literal.body) << c.name << Errors(literal);
  }
}

TEST_F(AuthenticatePageTest, AddUserRefusalsAndChangePassword) {
  AddUser("username=\"jo\" password=\"old\" group=\"members\"");
  // "JO" collides with the existing "jo", consistent with the case-insensitive name search, and
  // the refusal carries code VGen.
  Response twice = Page("<vynAuthenticateDB mode=\"addUser\" username=\"JO\" password=\"x\">");
  ASSERT_TRUE(twice.failed);
  EXPECT_EQ(VYN_VGen, twice.fail_code);
  EXPECT_EQ("Sorry, but that username already exists. | Please select another username.\n",
            Errors(twice));

  // 32 characters is one more than the 31 that kMaxCredentialLength allows.
  Response long_name = Page("<vynAuthenticateDB mode=\"addUser\" username=\"" +
                            std::string(32, 'n') + "\" password=\"x\">");
  EXPECT_EQ(
      "The specified username is too long. | Please input a username of 31 characters or "
      "less.\n",
      Errors(long_name));

  const std::string change = "<vynAuthenticateDB mode=\"changePassword\" username=\"jo\" ";
  // A wrong old password in changePassword fails with VNAu and status 403, not 401: this mode
  // sends no challenge.
  Response refused = Page(change + "password=\"OLD\" newPassword=\"new\">");
  ASSERT_TRUE(refused.failed);
  EXPECT_EQ(VYN_VNAu, refused.fail_code);
  EXPECT_EQ(403, refused.status);
  Response changed = Page(change + "password=\"old\" newPassword=\"new\">");
  ASSERT_FALSE(changed.failed) << Errors(changed);
  // After the change, the old password gets the challenge and the new one admits.
  EXPECT_EQ(401, Page(kProtected, WithBasic("/members/index.html", "jo", "old")).status);
  EXPECT_FALSE(Page(kProtected, WithBasic("/members/index.html", "jo", "new")).failed);
}

TEST_F(AuthenticatePageTest, InvalidModeAndIpOnly) {
  Response invalid = Page("<vynAuthenticateDB mode=\"logout\">");
  ASSERT_TRUE(invalid.failed);
  EXPECT_EQ(VYN_VIMd, invalid.fail_code);
  ASSERT_EQ(1u, invalid.errors.size());
  // The rejected mode value appears HTML-escaped inside the error message.
  EXPECT_EQ("The value &quot;logout&quot; is an invalid vynAuthenticateDB mode value.",
            invalid.errors[0].message);

  Request from = At("/members/index.html");
  from.remote_addr = "172.16.0.1";
  const std::string lists = "allowedIP=\"192.168.*\" deniedIP=\"10.*\">ok";
  Response ip_only = Page("<vynAuthenticateDB mode=\"authenticateIPOnly\" " + lists, from);
  ASSERT_TRUE(ip_only.failed);
  EXPECT_EQ(403, ip_only.status);
  EXPECT_EQ(
      "Sorry, but you are not authorized to access this information from your current IP "
      "address.",
      ip_only.errors.at(0).message);
  // The same lists in mode "authenticate" let the address on to the login.
  Response gate = Page("<vynAuthenticateDB " + lists, from);
  EXPECT_EQ(401, gate.status);
  // An address matching the allowed list is admitted in IP-only mode.
  from.remote_addr = "192.168.4.5";
  EXPECT_FALSE(Page("<vynAuthenticateDB mode=\"authenticateIPOnly\" " + lists, from).failed);
}

// The demo pages themselves: register through the form, open the members' page, mail the
// password, change it.
TEST_F(AuthenticatePageTest, DemoPages) {
  // The demo pages take the mail server from this file; the recorded mail must show the same host
  // and port.
  host::testing::WriteFile(host_.site() / "members" / "mail-server.txt", "127.0.0.1:2525");
  // The registration POST creates margo; every later step here relies on that account.
  Request registration = At("/members/registered.html");
  registration.method = "POST";
  registration.form = {
      {"username", "margo"}, {"password", "Tulip-42"}, {"email", "margo@example.test"}};
  Response registered = Page(DemoPage("registered.html"), registration);
  ASSERT_FALSE(registered.failed) << Errors(registered);
  EXPECT_NE(std::string::npos, registered.body.find("Welcome, margo"));

  const std::string members = DemoPage("private.html");
  EXPECT_EQ(401, Page(members, At("/members/private.html")).status);
  Response in = Page(members, WithBasic("/members/private.html", "margo", "Tulip-42"));
  ASSERT_FALSE(in.failed) << Errors(in);
  EXPECT_NE(std::string::npos, in.body.find("Members only"));
  EXPECT_FALSE(LoginCookie(in).empty());

  // The forgot-password page mails the stored password back in plain text to the account's
  // address.
  Request forgot = At("/members/forgot-sent.html");
  forgot.form = {{"email", "margo@example.test"}};
  Response sent = Page(DemoPage("forgot-sent.html"), forgot);
  ASSERT_FALSE(sent.failed) << Errors(sent);
  ASSERT_EQ(1u, sent.mails.size());
  EXPECT_EQ("margo@example.test", sent.mails[0].to);
  EXPECT_EQ("webmaster@localhost", sent.mails[0].from);
  EXPECT_EQ("127.0.0.1:2525", sent.mails[0].server);
  EXPECT_EQ("Your membership", sent.mails[0].subject);
  EXPECT_NE(std::string::npos,
            sent.mails[0].body.find("your user name is margo and your password is Tulip-42."))
      << sent.mails[0].body;
  EXPECT_TRUE(sent.mails[0].delivered) << sent.mails[0].error;

  // An address with no account makes the page fail and sends no mail.
  Request unknown = At("/members/forgot-sent.html");
  unknown.form = {{"email", "nobody@example.test"}};
  Response none = Page(DemoPage("forgot-sent.html"), unknown);
  ASSERT_TRUE(none.failed);
  EXPECT_TRUE(none.mails.empty());

  Request change = At("/members/password-changed.html");
  change.form = {{"username", "margo"}, {"password", "Tulip-42"}, {"newPassword", "Rose-7"}};
  Response changed = Page(DemoPage("password-changed.html"), change);
  ASSERT_FALSE(changed.failed) << Errors(changed);
  EXPECT_FALSE(Page(members, WithBasic("/members/private.html", "margo", "Rose-7")).failed);

  // An empty registration form adds nobody.
  Request empty = At("/members/registered.html");
  empty.form = {{"username", ""}, {"password", ""}};
  Response refused = Page(DemoPage("registered.html"), empty);
  ASSERT_TRUE(refused.failed);
  EXPECT_EQ(VYN_VMRP, refused.fail_code);
}

// What a visitor types is what the store keeps and what the mail gives back: the registration
// page hands vynArg's value to the module as typed, and the password mail arrives exact.
TEST_F(AuthenticatePageTest, TypedPasswordSurvivesRegistrationLoginAndMail) {
  // The password holds the characters that HTML escaping rewrites: & ' < > braces and ".
  const std::string password = "p&ss'<>{x}\"";
  Request registration = At("/members/registered.html");
  registration.method = "POST";
  registration.form = {
      {"username", "amp&er"}, {"password", password}, {"email", "amp@example.test"}};
  Response registered = Page(DemoPage("registered.html"), registration);
  ASSERT_FALSE(registered.failed) << Errors(registered);
  // Page text still shows the value escaped.
  EXPECT_NE(std::string::npos, registered.body.find("Welcome, amp&amp;er")) << registered.body;

  const std::string members = DemoPage("private.html");
  Response in = Page(members, WithBasic("/members/private.html", "amp&er", password));
  EXPECT_FALSE(in.failed) << Errors(in);
  // The escaped forms are different credentials from what was stored, so they are refused.
  Response escaped = Page(members, WithBasic("/members/private.html", "amp&amp;er",
                                             "p&amp;ss&#39;&lt;&gt;&#123;x&#125;&quot;"));
  EXPECT_EQ(401, escaped.status);

  host::testing::WriteFile(host_.site() / "members" / "mail-server.txt", "127.0.0.1:2525");
  Request forgot = At("/members/forgot-sent.html");
  forgot.form = {{"email", "amp@example.test"}};
  Response sent = Page(DemoPage("forgot-sent.html"), forgot);
  ASSERT_FALSE(sent.failed) << Errors(sent);
  ASSERT_EQ(1u, sent.mails.size());
  EXPECT_EQ("amp@example.test", sent.mails[0].to);
  // The mail body carries the password byte for byte, unescaped.
  EXPECT_NE(
      std::string::npos,
      sent.mails[0].body.find("your user name is amp&er and your password is " + password + ".\n"))
      << sent.mails[0].body;
  EXPECT_TRUE(sent.mails[0].delivered) << sent.mails[0].error;
}

// Stored values a visitor chose cannot add a recipient, end the mail tag early or start a host
// tag of their own: the mail holds them as text, exactly, and goes to the account's address only.
TEST_F(AuthenticatePageTest, StoredValuesCannotReshapeThePasswordMail) {
  // Each hostile text tries a different way to reshape the mail: closing a quoted attribute to add
  // a recipient, closing and reopening the mail tag, the brace tag form, and escaped tag forms
  // that would start a host tag if they were unescaped and run.
  static const char* const kHostile[] = {
      "a\" to=\"v@example.test", "</vynSendMail><vynSendMail>", "{vynSendMail to=v@example.test}",
      "&lt;vynGet name=x&gt;",   "&#123;vynGet name=x&#125;",
  };
  int n = 0;
  for (const char* hostile : kHostile) {
    // A fresh name per case (u1, u2, ...) keeps AddUser clear of the duplicate-name refusal.
    const std::string user = "u" + std::to_string(++n);
    const std::string email = user + "@example.test";
    AddUser("username=\"" + user + "\" emailAddress=\"" + email + "\" password=\"x\"");
    Request change = At("/members/password-changed.html");
    // The hostile text enters the store as a password through the demo change page, as a visitor
    // could type it.
    change.form = {{"username", user}, {"password", "x"}, {"newPassword", hostile}};
    Response changed = Page(DemoPage("password-changed.html"), change);
    ASSERT_FALSE(changed.failed) << hostile << Errors(changed);
    // The message template is only the password entity in brackets, so the body must equal "[" +
    // hostile + "]" exactly.
    Response sent = Page("<vynAuthenticateDB mode=\"sendPassword\" emailAddress=\"" + email +
                         "\" from=\"w@example.test\" mailServer=\"127.0.0.1\" "
                         "message=\"[&vynAuthenticateDBPassword;]\">");
    ASSERT_FALSE(sent.failed) << hostile << Errors(sent);
    ASSERT_EQ(1u, sent.mails.size()) << hostile;
    EXPECT_EQ(email, sent.mails[0].to) << hostile;
    EXPECT_EQ(std::string("[") + hostile + "]", sent.mails[0].body) << hostile;
    // sendPassword given its own message writes nothing to the page.
    EXPECT_EQ("", sent.body) << hostile;
  }
}

}  // namespace
}  // namespace tags::authenticate
