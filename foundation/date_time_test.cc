/*
 * Checks the calendar conversions, the validators, the seconds arithmetic, every Format
 * placeholder, the zone text and the replaceable clock against fixed expected values. ScopedZone
 * sets TZ around the tests that depend on the zone and restores it when it goes out of scope,
 * calling tzset each time so that the C library and VYNStandardOffsetMinutes pick up the change.
 * The clock test installs PinnedNow and restores the previous source before it reads the real
 * clock.
 */
#include "foundation/date_time.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "gtest/gtest.h"

namespace {

// Converts to std::string so that EXPECT_EQ compares contents and not pointers.
std::string S(const VYNString& s) { return s.CString(); }

// Sets TZ for the life of the object and restores the previous zone afterwards.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    const char* old = std::getenv("TZ");
    // had_ tells an unset TZ apart from one that is set, so the destructor can unset it again
    // rather than set it to an empty value.
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    // Without tzset the C library could keep the old zone's offset.
    tzset();
  }
  ~ScopedZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_;
  std::string old_;
};

TEST(VYNDateTimeTest, DayNumbers) {
  // Each row is checked three ways: date to day number, day number to weekday, and day number back
  // to the date.
  static const struct {
    uint32_t month, day, year;
    uint32_t day_number;
    uint32_t weekday;  // 1 Sunday .. 7 Saturday
  } kCases[] = {
      {1, 1, 2000, 2451544, 7}, {2, 29, 2000, 2451603, 3},
      {3, 1, 2000, 2451604, 4}, {3, 7, 2002, 2452340, 5},
      {1, 1, 1970, 2440587, 5}, {10, 15, 1582, 2299160, 6},  // proleptic Gregorian throughout
      {1, 1, 1600, 2305447, 7}, {12, 31, 9999, 5373483, 6},
  };
  for (const auto& c : kCases) {
    const std::string row =
        std::to_string(c.month) + "/" + std::to_string(c.day) + "/" + std::to_string(c.year);
    EXPECT_EQ(c.day_number, VYNDayNumber(c.month, c.day, c.year)) << row;
    EXPECT_EQ(c.weekday, VYNDayOfWeek(c.day_number)) << row;
    uint32_t m, d, y;
    VYNDateOfDayNumber(c.day_number, &m, &d, &y);
    EXPECT_EQ(c.month, m) << row;
    EXPECT_EQ(c.day, d) << row;
    EXPECT_EQ(c.year, y) << row;
  }
  EXPECT_STREQ("Saturday", VYNWeekdayName(VYNDayOfWeek(2451544)));
}

// Every day from 1 January 1600 to 31 December 9999 is one more than the day before, and the
// reverse gives the date back.
TEST(VYNDateTimeTest, DayNumbersRoundTripForEveryDay) {
  // expected advances once per day in the inner loop, so any gap or repeat across a month or year
  // boundary fails, as does any bad reverse conversion.
  uint32_t expected = VYNDayNumber(1, 1, 1600);
  for (uint32_t year = 1600; year <= 9999; ++year) {
    for (uint32_t month = 1; month <= 12; ++month) {
      for (uint32_t day = 1; day <= VYNDaysInMonth(month, year); ++day, ++expected) {
        uint32_t n = VYNDayNumber(month, day, year);
        uint32_t m, d, y;
        VYNDateOfDayNumber(n, &m, &d, &y);
        // FAIL returns at the first mismatch instead of reporting millions of failures.
        if (n != expected || m != month || d != day || y != year) {
          FAIL() << month << "/" << day << "/" << year << " gives " << n << " (expected "
                 << expected << ") and back " << m << "/" << d << "/" << y;
        }
      }
    }
  }
}

TEST(VYNDateTimeTest, CalendarHelpers) {
  static const struct {
    uint32_t year;
    bool leap;
  } kYears[] = {{1900, false}, {2000, true},  {2001, false},
                {2004, true},  {2100, false}, {2400, true}};
  for (const auto& c : kYears) {
    EXPECT_EQ(c.leap, VYNIsLeapYear(c.year)) << c.year;
    EXPECT_EQ(c.leap ? 29u : 28u, VYNDaysInMonth(2, c.year)) << c.year;
  }
  // Months outside 1..12 have 0 days.
  EXPECT_EQ(0u, VYNDaysInMonth(0, 2000));
  EXPECT_EQ(0u, VYNDaysInMonth(13, 2000));
  EXPECT_EQ(366u, VYNDayOfYear(12, 31, 2000));
  EXPECT_EQ(60u, VYNDayOfYear(3, 1, 2001));
  EXPECT_EQ(1u, VYNDayOfYear(1, 1, 2001));
  EXPECT_STREQ("", VYNMonthName(13));
}

TEST(VYNDateTimeTest, Validators) {
  static const struct {
    const char* text;
    bool valid;
  } kDates[] = {
      {"02-29-2000", true}, {"2-29-2001", false}, {"2-29-1900", false},  {"1-1-1998", false},
      {"1-1-1999", true},   {"12-31-9999", true}, {"1-1-10000", false},  {"13-1-2000", false},
      {"0-1-2000", false},  {"4-31-2000", false}, {"4-30-2000", true},   {"4-0-2000", false},
      {"", false},          {"1-1", false},       {"1-1-2000-1", false}, {"1.9-1-2000", true},
      {"a-1-2000", false},  {"1-1-1e30", false},  {"1--2000", false},
  };
  for (const auto& c : kDates) EXPECT_EQ(c.valid, IsValidDateText(c.text)) << c.text;
  static const struct {
    const char* text;
    bool valid;
  } kTimes[] = {
      {"23:59", true}, {"24:00", false}, {"12:60", false},   {"7:5", true},
      {"0:0", true},   {"-1:00", false}, {"12:-1", false},   {"", false},
      {"12", false},   {"1:2:3", false}, {"1e99:00", false},
  };
  for (const auto& c : kTimes) EXPECT_EQ(c.valid, IsValidTimeText(c.text)) << c.text;
}

TEST(VYNDateTimeTest, FieldsAndSecondsArithmetic) {
  VYNDateTime t(3, 7, 2002, 17, 5, 9);
  EXPECT_EQ(3u, t.Month());
  EXPECT_EQ(7u, t.Day());
  EXPECT_EQ(2002u, t.Year());
  EXPECT_EQ(17u, t.Hour());
  EXPECT_EQ(5u, t.Minute());
  EXPECT_EQ(9u, t.Second());
  EXPECT_EQ("20020307170509", S(t.StampText()));

  static const struct {
    bool add;
    uint32_t seconds;
    const char* want;  // StampText
  } kCases[] = {
      {true, 0, "20021231235959"},
      {true, 1, "20030101000000"},
      {true, 86400, "20030101235959"},
      {true, 86401, "20030102000000"},
      {true, 3 * 86400 + 3600, "20030104005959"},
      {false, 86399, "20021231000000"},
      {false, 86400 + 86399, "20021230000000"},
      {false, 86400 * 365, "20011231235959"},
  };
  for (const auto& c : kCases) {
    VYNDateTime u(12, 31, 2002, 23, 59, 59);
    if (c.add) {
      u.AddSeconds(c.seconds);
    } else {
      u.SubtractSeconds(c.seconds);
    }
    EXPECT_EQ(c.want, S(u.StampText())) << (c.add ? "+" : "-") << c.seconds;
  }
  // Midnight minus one second must borrow across a year boundary.
  VYNDateTime midnight(1, 1, 2000, 0, 0, 0);
  midnight.SubtractSeconds(1);
  EXPECT_EQ("19991231235959", S(midnight.StampText()));
}

TEST(VYNDateTimeTest, FormatPlaceholders) {
  // New York is fixed so that GMTo and the HTTP template give the standard -0500 even in March.
  ScopedZone zone("America/New_York");
  const VYNDateTime t(3, 7, 2002, 17, 5, 9);
  static const struct {
    const char* pattern;
    const char* want;
  } kCases[] = {
      {"\x01h\x01|\x01"
       "0h\x01|\x01hh\x01",
       "5|05|17"},
      {"\x01m\x01|\x01"
       "0m\x01|\x01s\x01|\x01"
       "0s\x01",
       "5|05|9|09"},
      {"\x01"
       "AMPM\x01",
       "PM"},
      {"\x01MN\x01|\x01"
       "AMN\x01|\x01M\x01|\x01"
       "0M\x01",
       "March|Mar|3|03"},
      {"\x01"
       "D\x01|\x01"
       "0D\x01|\x01YYYY\x01|\x01YY\x01",
       "7|07|2002|02"},
      {"\x01"
       "DW\x01|\x01"
       "ADW\x01|\x01#DW\x01",
       "Thursday|Thu|5"},
      {"\x01"
       "DY\x01|\x01"
       "0DY\x01|\x01WY\x01|\x01"
       "0WY\x01",
       "66|066|10|10"},
      {"\x01JD\x01", "2452340"},
      {"\x01GMTo\x01", "-0500"},
      {"\x01hh\x01\x01hh\x01 twice", "1717 twice"},
      {"\x01unknown\x01 and no placeholders", "\x01unknown\x01 and no placeholders"},
      {"", ""},
  };
  // The last cases show that a keyword used twice is replaced twice, that an unknown keyword is
  // left untouched, and that an empty pattern stays empty.
  for (const auto& c : kCases) EXPECT_EQ(c.want, S(t.Format(c.pattern))) << c.want;

  EXPECT_EQ("3/07/2002", S(t.Format(VYNDateTime::kDateTemplate)));
  EXPECT_EQ("17:05:09", S(t.Format(VYNDateTime::kTimeTemplate)));
  EXPECT_EQ("Thu, 07 Mar 2002 17:05:09 -0500", S(t.Format(VYNDateTime::kHttpDateTemplate)));
  const VYNDateTime midnight(1, 5, 2002, 0, 0, 0);
  EXPECT_EQ("00:00:00", S(midnight.Format(VYNDateTime::kTimeTemplate)));
  // At midnight h gives 12 with AM, and 5 January lies in week 01.
  EXPECT_EQ("12 AM 01", S(midnight.Format("\x01h\x01 \x01"
                                          "AMPM\x01 \x01"
                                          "0WY\x01")));
  EXPECT_EQ("12 PM", S(VYNDateTime(1, 5, 2002, 12, 0, 0)
                           .Format("\x01h\x01 \x01"
                                   "AMPM\x01")));
}

TEST(VYNDateTimeTest, OffsetTextFollowsTheStandardTimeOfTheZone) {
  // Each zone is set in turn; the comments mark the two rules about daylight saving and half hours
  // that these rows exercise.
  static const struct {
    const char* zone;
    const char* want;
  } kCases[] = {
      {"Asia/Kolkata", "+0530"},
      {"America/New_York", "-0500"},  // daylight saving is never applied
      {"America/St_Johns", "-0330"},
      {"Asia/Kathmandu", "+0500"},  // +05:45: only exactly half an hour is written
      {"UTC", "GMT"},
      {"Europe/London", "GMT"},
  };
  for (const auto& c : kCases) {
    ScopedZone zone(c.zone);
    EXPECT_EQ(c.want, S(VYNOffsetText(VYNStandardOffsetMinutes()))) << c.zone;
  }
  // -15 minutes has no whole hours and no exact half hour, so it falls to "GMT".
  EXPECT_EQ("GMT", S(VYNOffsetText(-15)));  // "-0000"
  EXPECT_EQ("-0030", S(VYNOffsetText(-30)));
  EXPECT_EQ("+1400", S(VYNOffsetText(14 * 60)));

  ScopedZone kolkata("Asia/Kolkata");
  const VYNDateTime t(3, 7, 2002, 17, 5, 9);
  // With apply_offset the +05:30 server time moves 7.5 hours back to -02:00, and the zone text
  // follows.
  EXPECT_EQ("Thu, 07 Mar 2002 17:05:09 +0530", S(t.Format(VYNDateTime::kHttpDateTemplate)));
  // With the offset applied the time moves from +05:30 to -02:00 and the zone text follows.
  EXPECT_EQ("Thu, 07 Mar 2002 09:35:09 -0200",
            S(t.Format(VYNDateTime::kHttpDateTemplate, true, VYNDecimal("-2"))));
}

// A leap day one second before midnight, so the pinned stamp is easy to tell apart from the real
// clock.
VYNDateTime PinnedNow() { return VYNDateTime(2, 29, 2004, 23, 59, 59); }

TEST(VYNDateTimeTest, NowFollowsTheInstalledSource) {
  // The returned source is restored straight after the check so that the system-clock part below
  // reads the real time.
  VYNNowSource previous = VYNSetNowSource(&PinnedNow);
  EXPECT_EQ("20040229235959", S(VYNDateTime::Now().StampText()));
  VYNSetNowSource(previous);

  // The system clock: the local time of the C library, read around the call.
  ScopedZone zone("Asia/Kolkata");
  std::time_t before = std::time(nullptr);
  VYNDateTime now = VYNDateTime::Now();
  std::time_t after = std::time(nullptr);
  bool matched = false;
  // The clock may tick between the calls, so every second from before to after is tried until one
  // matches.
  for (std::time_t s = before; s <= after && !matched; ++s) {
    std::tm local{};
    localtime_r(&s, &local);
    matched = now.Year() == static_cast<uint32_t>(local.tm_year + 1900) &&
              now.Month() == static_cast<uint32_t>(local.tm_mon + 1) &&
              now.Day() == static_cast<uint32_t>(local.tm_mday) &&
              now.Seconds() ==
                  static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  }
  EXPECT_TRUE(matched) << S(now.StampText());
}

}  // namespace
