// The access gate's decisions against a scripted host: IP scores and the decision rule, the
// page's date and daily windows at a pinned clock, the cookie's expiry text, and the 401
// challenge. Logins against real user records are tested through the host in
// authenticate_page_test.cc.
#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "gtest/gtest.h"
#include "module/fake_host.h"
#include "tags/authenticate/authenticate_internal.h"

namespace tags::authenticate {
namespace {

using module::Host;
using module::testing::FakeHost;

// Pins VYNDateTime::Now() for one test.
class PinnedClock {
 public:
  explicit PinnedClock(const VYNDateTime& now) {
    Now() = now;
    previous_ = VYNSetNowSource([] { return Now(); });
  }
  ~PinnedClock() { VYNSetNowSource(previous_); }
  static VYNDateTime& Now() {
    static VYNDateTime now;
    return now;
  }

 private:
  VYNNowSource previous_;
};

const char kIpRefusal[] =
    "Sorry, but you are not authorized to access this information from your current IP address.";
const char kIpRefusalWhy[] =
    "Your current IP address is not allowed to view the requested page.  The only way to "
    "circumvent this protection is to access the page from an authorizied IP address.";

TEST(IpPatternTest, ScoresAndMatches) {
  static const struct {
    const char* pattern;
    const char* host_name;
    uint32_t start;  // the list's score before this pattern
    bool matches;
    uint32_t score;
  } kCases[] = {
      {"", "", 3, true, 3},           // empty: matches, adds nothing
      {"10.0.0.1", "", 7, true, 4},   // the whole address: set to 4, not added
      {"10.0.0.2", "", 0, false, 0},  // no wildcard, not the address
      {"10.*", "", 0, true, 1},       // a trailing wildcard adds nothing
      {"10.0.*", "", 0, true, 2},
      {"*.*.*.1", "", 0, true, 4},  // literal after three wildcards weighs 4
      {"*.0.0.1", "", 0, true, 6},  // each literal after one wildcard weighs 2
      {"*", "", 0, true, 0},
      {"10.0.5.*", "", 1, false, 3},  // what matched before the failure stays
      {"11.*", "", 0, false, 0},
      {"gw.EXAMPLE.com", "gw.example.com", 0, true, 4},  // the host name as a whole
      {"*.example.com", "gw.example.com", 0, true, 4},   // host pieces by position
      {"*.example.org", "gw.example.com", 0, false, 2},
  };
  for (const auto& c : kCases) {
    uint32_t score = c.start;
    EXPECT_EQ(c.matches, MatchIpPattern(c.pattern, "10.0.0.1", c.host_name, &score))
        << "pattern \"" << c.pattern << "\"";
    EXPECT_EQ(c.score, score) << "pattern \"" << c.pattern << "\"";
  }
}

TEST(IpTestTest, DecisionRuleInBothModes) {
  static const struct {
    std::vector<std::string> denied, allowed;
    const char* address;
    bool admitted;          // mode "authenticate"
    bool admitted_ip_only;  // mode "authenticateIPOnly"
  } kCases[] = {
      {{}, {}, "10.0.0.1", true, true},
      {{"*"}, {}, "10.0.0.1", true, true},  // matches with score 0; nothing is allowed-only
      {{"192.*"}, {}, "10.0.0.1", true, true},
      {{"10.*"}, {}, "10.0.0.1", false, false},
      {{"10.*"}, {"10.1.*"}, "10.1.2.3", true, true},  // denied 1, allowed 2
      {{}, {"192.168.*"}, "10.0.0.1", false, false},
      {{"10.*"}, {"192.168.*"}, "172.16.0.1", true, false},
      {{"10.0.0.1"}, {"10.*"}, "10.0.0.1", false, false},  // denied 4 beats allowed 1
      {{"10.0.*"}, {"*.*.*.1"}, "10.0.0.1", true, true},   // allowed 4 beats denied 2
      // The first denied pattern fails after two pieces but its score stays: 2 against 1.
      {{"10.0.5.*", "192.*"}, {"10.*"}, "10.0.0.1", false, false},
      // The allowed list stops at its first match: "10.*" scores 1, "10.0.0.1" is never read.
      {{"10.0.*"}, {"10.*", "10.0.0.1"}, "10.0.0.1", false, false},
  };
  for (const auto& c : kCases) {
    for (bool ip_only : {false, true}) {
      FakeHost fake;
      fake.tag_name = "vynAuthenticateDB";
      fake.cgi["REMOTE_ADDR"] = c.address;
      if (!c.denied.empty()) fake.parameters["deniedIP"] = c.denied;
      if (!c.allowed.empty()) fake.parameters["allowedIP"] = c.allowed;
      const bool want = ip_only ? c.admitted_ip_only : c.admitted;
      const VYNCode result = IpTest(Host(fake.Context(VYN_VTag)), ip_only);
      const std::string row = std::string(c.address) + " ip_only=" + (ip_only ? "1" : "0") +
                              " denied " + std::to_string(c.denied.size()) + " allowed " +
                              std::to_string(c.allowed.size()) + " first allowed " +
                              (c.allowed.empty() ? "" : c.allowed[0]);
      EXPECT_EQ(want ? VYN_OK : VYN_VNAu, result) << row;
      if (want) {
        EXPECT_TRUE(fake.errors.empty()) << row;
      } else {
        ASSERT_EQ(1u, fake.errors.size()) << row;
        EXPECT_EQ(kIpRefusal, fake.errors[0].first);
        EXPECT_EQ(kIpRefusalWhy, fake.errors[0].second);
      }
    }
  }
}

// 7 March 2002, 12:00.
const uint32_t kToday = VYNDayNumber(3, 7, 2002);
std::string Day(int32_t offset) { return std::to_string(static_cast<int32_t>(kToday) + offset); }

TEST(PageWindowTest, DateWindowAtNoon) {
  PinnedClock clock(VYNDateTime(3, 7, 2002, 12, 0, 0));
  static const struct {
    std::string start_date, end_date, start_time, end_time;
    bool open;
  } kCases[] = {
      {"", "", "", "", true},
      {"", "", "1300", "1100", true},  // times without dates are ignored
      {"0", "0", "1300", "", true},
      {Day(0), "", "", "", true},  // opens on the start date and stays open
      {Day(-100), "", "", "", true},
      {Day(1), "", "", "", false},
      {Day(0), "", "1300", "", false},  // the start day, before the start time
      {Day(0), "", "1200", "", true},   // at the start time
      {Day(-1), "", "1300", "", true},  // the start time binds on the start day only
      {"", Day(0), "", "", true},       // start 0: only the end binds
      {"", Day(-1), "", "", false},
      {Day(-1), Day(0), "", "1159", false},
      {Day(-1), Day(0), "", "1200", true},
      {Day(-1), Day(1), "", "1100", true},  // the end time binds on the end day only
      {Day(-2), Day(-1), "", "", false},
      {Day(0) + ".9", "", "", "", true},  // numbers are truncated
  };
  for (const auto& c : kCases) {
    FakeHost fake;
    auto set = [&](const char* name, const std::string& value) {
      if (!value.empty()) fake.parameters[name] = {value};
    };
    set("startDate", c.start_date);
    set("endDate", c.end_date);
    set("startTime", c.start_time);
    set("endTime", c.end_time);
    EXPECT_EQ(c.open, PageDateWindowOpen(Host(fake.Context(VYN_VTag))))
        << c.start_date << " " << c.end_date << " " << c.start_time << " " << c.end_time;
  }
}

TEST(PageWindowTest, DailyWindowAtNoonDoesNotWrap) {
  PinnedClock clock(VYNDateTime(3, 7, 2002, 12, 0, 0));
  static const struct {
    const char* start;  // nullptr: absent
    const char* end;
    bool open;
  } kCases[] = {
      {nullptr, nullptr, true}, {"2200", "600", false},   {"900", "1700", true},
      {"1300", nullptr, false}, {nullptr, "1100", false}, {nullptr, "1200", true},
      {"1200", "1200", true},   {"1201", "0", false},     {"", "", true},
  };
  for (const auto& c : kCases) {
    FakeHost fake;
    if (c.start != nullptr) fake.parameters["dailyStartTime"] = {c.start};
    if (c.end != nullptr) fake.parameters["dailyEndTime"] = {c.end};
    EXPECT_EQ(c.open, DailyWindowOpen(Host(fake.Context(VYN_VTag))))
        << (c.start ? c.start : "-") << " " << (c.end ? c.end : "-");
  }
  // The window closes a minute after its end.
  PinnedClock later(VYNDateTime(3, 7, 2002, 17, 1, 0));
  FakeHost fake;
  fake.parameters = {{"dailyStartTime", {"900"}}, {"dailyEndTime", {"1700"}}};
  EXPECT_FALSE(DailyWindowOpen(Host(fake.Context(VYN_VTag))));
}

TEST(LoginCookieTest, ExpiryText) {
  const std::string zone = VYNOffsetText(VYNStandardOffsetMinutes()).CString();
  static const struct {
    const char* date;
    const char* time;
    std::string want;  // without the zone; "" is no expiry
  } kCases[] = {
      {"3-7-2002", "17:05", "expires=Thu, 07 Mar 2002 17:05:00"},
      {"3-7-2002", "25:00", "expires=Thu, 07 Mar 2002 23:59:00"},  // invalid time: 23:59
      {"3-7-2002", "noon", "expires=Thu, 07 Mar 2002 23:59:00"},
      {"12-31-2099", "0:0", "expires=Thu, 31 Dec 2099 00:00:00"},
      {"2-29-2004", "1:02", "expires=Sun, 29 Feb 2004 01:02:00"},
      {"2-29-2003", "1:02", ""},  // not a day of that month
      {"3-7-1998", "10:00", ""},  // before 1999
      {"13-1-2002", "10:00", ""},
      {"2002-03-07", "10:00", ""},
  };
  for (const auto& c : kCases) {
    const std::string want = c.want.empty() ? "" : c.want + " " + zone;
    EXPECT_EQ(want, CookieExpiryText(c.date, c.time).CString()) << c.date << " " << c.time;
  }
}

class AuthenticateModeTest : public ::testing::Test {
 protected:
  AuthenticateModeTest() {
    fake_.tag_name = "vynAuthenticateDB";
    fake_.cgi = {{"REMOTE_ADDR", "10.0.0.1"}, {"SCRIPT_NAME", "/members/index.html"}};
  }
  VYNCode Run() { return Run(fake_); }
  static VYNCode Run(FakeHost& fake) {
    Host host(fake.Context(VYN_VTag));
    module::DatabaseHost db = host.Database();
    module::DatabaseHandle handle = 7;
    return Authenticate(UserDatabase{host, db, &handle});
  }
  FakeHost fake_;
};

TEST_F(AuthenticateModeTest, NoCredentialsGetTheChallenge) {
  EXPECT_EQ(VYN_VNAu, Run());
  EXPECT_TRUE(fake_.errors.empty());
  ASSERT_EQ(1u, fake_.headers.size());
  EXPECT_EQ("WWW-Authenticate", fake_.headers[0].first);
  EXPECT_EQ("Basic realm=\"/members/index.html\"", fake_.headers[0].second);
  EXPECT_EQ("401", fake_.status_digits);
  EXPECT_EQ("401 Unauthorized", fake_.status_text);
}

TEST_F(AuthenticateModeTest, ASearchFailureIsARefusalWithTheChallenge) {
  fake_.cgi["REMOTE_USER"] = "jo";
  fake_.cgi["AUTH_TYPE"] = "pw";
  fake_.db_results[VYN_VSEc] = {VYN_VGen};
  EXPECT_EQ(VYN_VNAu, Run());
  EXPECT_EQ("401", fake_.status_digits);
  ASSERT_EQ(1u, fake_.CountOf(VYN_VSEc));
}

TEST_F(AuthenticateModeTest, ClosedWindowsAreReportedWithoutAChallenge) {
  PinnedClock clock(VYNDateTime(3, 7, 2002, 12, 0, 0));
  static const struct {
    const char* parameter;
    std::string value;
    const char* message;
    const char* explanation;
  } kCases[] = {
      {"startDate", Day(1),
       "Sorry, but you are not authorized to access this information on the current date.",
       "No one is allowed to view this information on the current date.  The only way to "
       "circumvent this protection is to access the page on an authorized date."},
      {"dailyStartTime", "1300",
       "Sorry, but you are not authorized to access this information at the current time.",
       "No one is allowed to view this information at the current time.  The only way to "
       "circumvent this protection is to access the page during authorized hours."},
      {"allowedIP", "192.168.*", kIpRefusal, kIpRefusalWhy},
  };
  for (const auto& c : kCases) {
    FakeHost fake;
    fake.tag_name = "vynAuthenticateDB";
    fake.cgi = {{"REMOTE_ADDR", "10.0.0.1"}, {"SCRIPT_NAME", "/p.html"}};
    fake.parameters[c.parameter] = {c.value};
    EXPECT_EQ(VYN_VNAu, Run(fake)) << c.parameter;
    ASSERT_EQ(1u, fake.errors.size()) << c.parameter;
    EXPECT_EQ(c.message, fake.errors[0].first);
    EXPECT_EQ(c.explanation, fake.errors[0].second);
    EXPECT_TRUE(fake.headers.empty()) << c.parameter;
    EXPECT_EQ(0u, fake.CountOf(VYN_VSEc)) << c.parameter;  // no login was tried
  }
}

}  // namespace
}  // namespace tags::authenticate
