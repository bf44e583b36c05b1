// Logins against user records kept in memory, at a pinned clock: groups, the account's date and
// time windows, cookie and Basic logins, user names with quotes, and the login cookie sent.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/cipher.h"
#include "foundation/date_time.h"
#include "gtest/gtest.h"
#include "module/fake_host.h"
#include "tags/authenticate/authenticate_internal.h"
#include "tags/authenticate/user_table_fake.h"

namespace tags::authenticate {
namespace {

using module::Host;
using module::testing::FakeHost;
using testing::UserTable;

// The page path goes in SCRIPT_NAME, and it is also the name of the login cookie, which is why the
// cookie maps below are keyed by it.
const char kPage[] = "/members/index.html";

// A function-local static, so the captureless lambda installed as the clock source can read it
// without capturing anything.
VYNDateTime& PinnedNow() {
  static VYNDateTime now;
  return now;
}

// Every test here runs with the clock pinned at noon. Each Run builds a fresh Host over the same
// in-memory table, so records and fake_ state carry over between calls within a test.
class CredentialCheckTest : public ::testing::Test {
 protected:
  // The fixture saves the previous clock source and the destructor puts it back, so the pinned
  // clock never leaks into other tests.
  CredentialCheckTest() : table_(&fake_) {
    fake_.tag_name = "vynAuthenticateDB";
    fake_.cgi = {{"REMOTE_ADDR", "10.0.0.1"}, {"SCRIPT_NAME", kPage}};
    PinnedNow() = VYNDateTime(3, 7, 2002, 12, 0, 0);
    previous_ = VYNSetNowSource([] { return PinnedNow(); });
  }
  ~CredentialCheckTest() override { VYNSetNowSource(previous_); }

  // Encrypts with the module's own authentication key. Stored passwords and cookie values made
  // here therefore decrypt just as the code under test expects.
  static std::string Cipher(const std::string& text) {
    return EncryptText(VYNAuthenticationKey(), text.c_str()).CString();
  }

  // A zero date or time stores "0", which the window cases below treat as no limit on that side.
  void AddUser(const std::string& name, const std::string& password, const std::string& groups,
               int32_t start_date = 0, int32_t end_date = 0, int32_t start_time = 0,
               int32_t end_time = 0) {
    table_.Add({{"Username", name},
                {"Password", Cipher(password)},
                {"Email Address", name + "@example.test"},
                {"Groups", groups},
                {"Start Date", std::to_string(start_date)},
                {"End Date", std::to_string(end_date)},
                {"Start Time", std::to_string(start_time)},
                {"End Time", std::to_string(end_time)}});
  }

  // The tests rely on the login reading the Basic user from REMOTE_USER and the password from
  // AUTH_TYPE.
  void Basic(const std::string& user, const std::string& password) {
    fake_.cgi["REMOTE_USER"] = user;
    fake_.cgi["AUTH_TYPE"] = password;
  }

  // The handle value 1 is only what the in-memory table is opened with. Each call builds a new
  // Host, so headers and errors accumulate in fake_ until a test clears them.
  VYNCode Run() {
    Host host(table_.Context());
    module::DatabaseHost db = host.Database();
    module::DatabaseHandle handle = 1;
    return Authenticate(UserDatabase{host, db, &handle});
  }

  // The fake keeps the last status set, so loops clear status_digits before each case, or an
  // earlier 401 would show through.
  bool Challenged() const { return fake_.status_digits == "401"; }

  // Returns the first header with this exact name, or nullptr when none was sent.
  const std::string* Header(const std::string& name) const {
    for (const auto& [n, v] : fake_.headers) {
      if (n == name) return &v;
    }
    return nullptr;
  }

  FakeHost fake_;
  UserTable table_;
  VYNNowSource previous_;
};

// The day number of the pinned clock's date, used to place the account windows one day either side
// of it.
const uint32_t kToday = VYNDayNumber(3, 7, 2002);

TEST_F(CredentialCheckTest, BasicLoginChecksThePasswordExactly) {
  AddUser("jo", "Secret", "");
  static const struct {
    const char* user;
    const char* password;
    bool admitted;
  } kCases[] = {
      {"jo", "Secret", true},   {"JO", "Secret", true},  // the host finds names ignoring case
      {"jo", "secret", false},  {"jo", "Secret ", false}, {"jo", "", false},
      {"ann", "Secret", false}, {"", "", false},
  };
  for (const auto& c : kCases) {
    // Without this reset, a refused row would leave "401" behind and make the next admitted row
    // look challenged.
    fake_.status_digits.clear();
    Basic(c.user, c.password);
    EXPECT_EQ(c.admitted ? VYN_OK : VYN_VNAu, Run()) << c.user << "/" << c.password;
    EXPECT_EQ(!c.admitted, Challenged()) << c.user << "/" << c.password;
    // A wrong password is answered with a challenge, not a reported error, so errors stay empty
    // even for refused rows.
    EXPECT_TRUE(fake_.errors.empty());
  }
}

TEST_F(CredentialCheckTest, AnEmptyUserNameNeverLogsIn) {
  // A record with an empty name and password must not admit a visitor who sent nothing.
  AddUser("", "", "");
  EXPECT_EQ(VYN_VNAu, Run());
  EXPECT_TRUE(Challenged());
}

TEST_F(CredentialCheckTest, Groups) {
  static const struct {
    const char* page_group;
    std::vector<std::string> record_groups;  // one record per entry, all named "jo"
    bool admitted;
  } kCases[] = {
      {"", {""}, true},                   // no page group: every known user
      {"staff", {""}, false},             // no groups: refused on grouped pages
      {"staff", {"guest, staff"}, true},  // trimmed
      {" staff\t,admin", {"admin"}, true},
      {"staff", {"Staff"}, false},          // letter case counts
      {"staff,", {"guest,"}, false},        // an empty piece is nobody's group
      {"staff", {"guest", "staff"}, true},  // a later record of the same name
      {"staff", {"guest", ""}, false},      // ... stops at one without groups
      {"staff", {"guest", "admin"}, false},
  };
  for (const auto& c : kCases) {
    table_.records.clear();
    for (const auto& g : c.record_groups) AddUser("jo", "pw", g);
    // An empty page group removes the parameter entirely, so the page has no group at all rather
    // than an empty one.
    if (*c.page_group != '\0') {
      fake_.parameters["group"] = {c.page_group};
    } else {
      fake_.parameters.erase("group");
    }
    Basic("jo", "pw");
    fake_.status_digits.clear();
    // The row label for failure messages. It shows only the first record's groups, which is enough
    // to tell the cases apart.
    const std::string row = std::string(c.page_group) + " / " + c.record_groups[0];
    EXPECT_EQ(c.admitted ? VYN_OK : VYN_VNAu, Run()) << row;
    EXPECT_EQ(!c.admitted, Challenged()) << row;
  }
}

// The password is taken from the first "jo" record, while its groups ("guest") still let the
// second record's "staff" admit. So "second" is refused and "first" is admitted.
TEST_F(CredentialCheckTest, PasswordIsCheckedOnTheFirstRecordOnly) {
  AddUser("jo", "first", "guest");
  AddUser("jo", "second", "staff");
  fake_.parameters["group"] = {"staff"};
  Basic("jo", "second");
  EXPECT_EQ(VYN_VNAu, Run());
  Basic("jo", "first");
  EXPECT_EQ(VYN_OK, Run());
}

TEST_F(CredentialCheckTest, AccountWindowsAtNoon) {
  const char* kDates = "Sorry, but you are not authorized to access this information.";
  const char* kTimes =
      "Sorry, but you are not authorized to access this information at the current time.";
  // Example: with d as today, {d - 5, d} admits because the end date is inclusive, while {0, d -
  // 1} refuses as expired.
  const int32_t d = static_cast<int32_t>(kToday);
  static const struct {
    int32_t start_date, end_date, start_time, end_time;
    const char* refusal;  // nullptr: admitted
  } kCases[] = {
      {0, 0, 0, 0, nullptr},      {d, 0, 0, 0, nullptr},       {d - 5, d, 0, 0, nullptr},
      {0, d - 1, 0, 0, kDates},  // expired yesterday
      {d + 1, 0, 0, 0, kDates},  // not yet active
      {0, 0, 1200, 0, nullptr},   {0, 0, 1201, 0, kTimes},     {0, 0, 0, 1159, kTimes},
      {0, 0, 800, 1200, nullptr}, {0, d - 1, 1300, 0, kDates},  // dates first
  };
  for (const auto& c : kCases) {
    // Each row uses a fresh host and table, so errors and headers from one row cannot reach the
    // next.
    FakeHost fake;
    fake.tag_name = "vynAuthenticateDB";
    fake.cgi = {{"REMOTE_ADDR", "10.0.0.1"},
                {"SCRIPT_NAME", kPage},
                {"REMOTE_USER", "jo"},
                {"AUTH_TYPE", "pw"}};
    // A page group is set because windows are only examined on grouped pages, as
    // WindowsAreNotExaminedOnPagesWithoutGroups shows.
    fake.parameters["group"] = {"staff"};
    UserTable table(&fake);
    table.Add({{"Username", "jo"},
               {"Password", Cipher("pw")},
               {"Groups", "staff"},
               {"Start Date", std::to_string(c.start_date)},
               {"End Date", std::to_string(c.end_date)},
               {"Start Time", std::to_string(c.start_time)},
               {"End Time", std::to_string(c.end_time)}});
    Host host(table.Context());
    module::DatabaseHost db = host.Database();
    module::DatabaseHandle handle = 1;
    const VYNCode result = Authenticate(UserDatabase{host, db, &handle});
    // Start dates are printed relative to today so a failing row is readable. The label is used
    // only in failure messages.
    const std::string row = std::to_string(c.start_date - d) + " " + std::to_string(c.end_date) +
                            " " + std::to_string(c.start_time) + " " + std::to_string(c.end_time);
    if (c.refusal == nullptr) {
      EXPECT_EQ(VYN_OK, result) << row;
      EXPECT_TRUE(fake.errors.empty()) << row;
    } else {
      EXPECT_EQ(VYN_VNAu, result) << row;
      // A refused window is reported as exactly one error carrying the case's message, rather than
      // a 401 challenge.
      ASSERT_EQ(1u, fake.errors.size()) << row;
      EXPECT_EQ(c.refusal, fake.errors[0].first) << row;
      EXPECT_TRUE(fake.headers.empty()) << row;  // reported: no challenge
    }
  }
}

TEST_F(CredentialCheckTest, WindowsAreNotExaminedOnPagesWithoutGroups) {
  // The account expired yesterday, yet it is admitted because the page names no group.
  AddUser("jo", "pw", "staff", 0, static_cast<int32_t>(kToday) - 1);
  Basic("jo", "pw");
  EXPECT_EQ(VYN_OK, Run());
  EXPECT_TRUE(fake_.errors.empty());
}

TEST_F(CredentialCheckTest, CookieLogin) {
  AddUser("jo", "pw", "");
  static const struct {
    std::string cookie;  // "" : none
    bool admitted;
  } kCases[] = {
      {Cipher("jo__,__pw"), true},  {Cipher("jo__,__PW"), false},
      {Cipher("jo"), false},  // no separator: the password is empty
      {"not a cipher text", false}, {"", false},
  };
  for (const auto& c : kCases) {
    fake_.cookies.clear();
    if (!c.cookie.empty()) fake_.cookies[kPage] = c.cookie;
    fake_.status_digits.clear();
    EXPECT_EQ(c.admitted ? VYN_OK : VYN_VNAu, Run()) << c.cookie;
    EXPECT_EQ(!c.admitted, Challenged()) << c.cookie;
  }
}

TEST_F(CredentialCheckTest, QuotesInUserNamesAreDoubledInTheSearch) {
  AddUser("o'brien", "pw", "");
  Basic("o'brien", "pw");
  EXPECT_EQ(VYN_OK, Run());
  // The single quote is doubled inside the quoted search value, so the name reaches the table as
  // one literal.
  EXPECT_EQ("Username='o''brien'", table_.searches.back());

  // A name built to widen the search finds nobody.
  Basic("x' OR Username<>'", "pw");
  EXPECT_EQ(VYN_VNAu, Run());
  EXPECT_EQ("Username='x'' OR Username<>'''", table_.searches.back());

  // Once REMOTE_USER is removed, the cookie is the only source of credentials, and its name is
  // quoted the same way.
  fake_.cgi.erase("REMOTE_USER");
  fake_.cookies[kPage] = Cipher("o'brien__,__pw");
  EXPECT_EQ(VYN_OK, Run());
  EXPECT_EQ("Username='o''brien'", table_.searches.back());
}

TEST_F(CredentialCheckTest, LoginCookieIsSentAfterALogin) {
  AddUser("jo", "pw", "");
  fake_.parameters = {{"setCookie", {"yes"}},
                      {"cookieExpirationDate", {"3-8-2002"}},
                      {"cookieExpirationTime", {"9:30"}}};
  Basic("jo", "pw");
  ASSERT_EQ(VYN_OK, Run());
  const std::string* cookie = Header("Set-Cookie");
  ASSERT_NE(nullptr, cookie);
  // The header starts with the page path, then "=", then the cipher text.
  const std::string prefix = std::string(kPage) + "=";
  ASSERT_EQ(prefix, cookie->substr(0, prefix.size()));
  const size_t end = cookie->find(';');
  // The value runs up to the first ';', where the attributes begin.
  const std::string value = cookie->substr(prefix.size(), end - prefix.size());
  // The cipher text must fit the cookie as one token, with no line breaks or spaces.
  EXPECT_EQ(std::string::npos, value.find_first_of("\r\n "));
  EXPECT_STREQ("jo__,__pw", DecryptText(VYNAuthenticationKey(), value.c_str()).CString());
  // The expiry is printed with the standard zone offset, so the expected text follows the test
  // machine's zone instead of a fixed one.
  const std::string zone = VYNOffsetText(VYNStandardOffsetMinutes()).CString();
  // Expiry parameters "3-8-2002" and "9:30" are read as month-day-year and hours:minutes, and the
  // weekday is derived from them.
  EXPECT_EQ("; path=/; domain=www.example.test; expires=Fri, 08 Mar 2002 09:30:00 " + zone,
            cookie->substr(end));

  // The cookie logs in on its own and is sent again.
  fake_.headers.clear();
  // With Basic credentials removed, the returned cookie alone must log in, and a successful login
  // sends it again.
  fake_.cgi.erase("REMOTE_USER");
  fake_.cookies[kPage] = value;
  EXPECT_EQ(VYN_OK, Run());
  EXPECT_NE(nullptr, Header("Set-Cookie"));
}

TEST_F(CredentialCheckTest, LongCredentialsMakeACookieOfOneLine) {
  // 31 + 5 + 31 plain bytes give 112 Base64 characters, which the cipher breaks after 76.
  const std::string name(31, 'u'), password(31, 'p');
  AddUser(name, password, "");
  fake_.parameters = {{"setCookie", {"1"}}};
  Basic(name, password);
  ASSERT_EQ(VYN_OK, Run());
  const std::string* cookie = Header("Set-Cookie");
  ASSERT_NE(nullptr, cookie);
  EXPECT_EQ(std::string::npos, cookie->find_first_of("\r\n"));
  const std::string value =
      cookie->substr(std::strlen(kPage) + 1, cookie->find(';') - std::strlen(kPage) - 1);
  // The 112 characters match the length the cipher produces before its break, so the break was
  // removed and nothing was cut off.
  EXPECT_EQ(112u, value.size());

  fake_.cgi.erase("REMOTE_USER");
  fake_.cookies[kPage] = value;
  EXPECT_EQ(VYN_OK, Run());
}

TEST_F(CredentialCheckTest, LoginCookieWithoutExpiryLastsTheSession) {
  AddUser("jo", "pw", "");
  fake_.parameters = {{"setCookie", {"true"}}};
  Basic("jo", "pw");
  ASSERT_EQ(VYN_OK, Run());
  const std::string* cookie = Header("Set-Cookie");
  ASSERT_NE(nullptr, cookie);
  const std::string tail = "; path=/; domain=www.example.test; ";
  // Without expiry parameters the header ends right after the domain, with no expires attribute,
  // so the cookie lasts only the browser session.
  EXPECT_EQ(tail, cookie->substr(cookie->size() - tail.size()));
  EXPECT_TRUE(fake_.errors.empty());

  // A refused login sends no cookie.
  fake_.headers.clear();
  // Only a successful login sends the cookie, so refused credentials leave no Set-Cookie behind.
  Basic("jo", "wrong");
  EXPECT_EQ(VYN_VNAu, Run());
  EXPECT_EQ(nullptr, Header("Set-Cookie"));
}

}  // namespace
}  // namespace tags::authenticate
