/*
 * Checks VYNDateStamp's token output for one fixed moment, the Sunday-based week numbers, the
 * 12-hour clock and the ordinal suffixes. It also checks that instants are stored as eight-decimal
 * fractions of a day and that reading one back gives the same second or the one before. ForClock
 * stamps keep their own second, and Now follows an installed now source. The last test checks the
 * token names and how tag pieces join.
 */
#include "foundation/date_stamp.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Copies up to the first NUL, which is enough for token text.
std::string S(const VYNString& s) { return s.CString(); }

// 17:05:10 is one of the times that read back exactly from the stored instant (17:05:09 would
// read back as 17:05:08; see StampsReadBackTheSecondOrTheOneBefore).
TEST(VYNDateStampTest, EveryToken) {
  // 7 March 2002, a Thursday: day of year 31 + 28 + 7 = 66; 1 January 2002 falls on weekday 3, so
  // the Sunday-based week is (66 + 3 - 2) / 7 + 1 = 10; 17 on the 12-hour clock is 5 PM.
  const VYNDateStamp stamp(3, 7, 2002, 17, 5, 10);
  static const char* const kWant[VYNDateStamp::kTokenCount] = {
      "March",
      "Mar",
      "3",
      "03",
      "7",
      "07",
      "Thursday",
      "Thu",
      "5",
      "2002",
      "02",
      "10",
      "10",
      "66",
      "066",
      "2452340",
      "March 7, 2002",
      "5",
      "05",
      "17",
      "05",
      "10",
      "PM",
      "17:05:10",
      "th",
      "March 7, 2002  17:05:10",
  };
  for (uint32_t token = 0; token < VYNDateStamp::kTokenCount; ++token) {
    EXPECT_EQ(kWant[token], S(stamp.FormatToken(token))) << VYNDateTokenName(token);
  }
  // A number past the last token formats as kLongDateTime.
  EXPECT_EQ(kWant[VYNDateStamp::kLongDateTime], S(stamp.FormatToken(99)));
  EXPECT_EQ(2452340u, stamp.DayNumber());
}

TEST(VYNDateStampTest, FirstOfJanuary2000AndWeeks) {
  static const struct {
    uint32_t month, day, year;
    uint32_t token;
    const char* want;
  } kCases[] = {
      {1, 1, 2000, VYNDateStamp::kNumericDayOfWeek, "7"},
      {1, 1, 2000, VYNDateStamp::kLongDayOfWeek, "Saturday"},
      {1, 1, 2000, VYNDateStamp::kShortDayOfWeek, "Sat"},
      {1, 1, 2000, VYNDateStamp::kWeekOfYear, "1"},
      {1, 2, 2000, VYNDateStamp::kWeekOfYear, "2"},  // weeks begin on Sunday
      {1, 2, 2000, VYNDateStamp::kPaddedWeekOfYear, "01"},
      {1, 2, 2000, VYNDateStamp::kLongDayOfWeek, "Sunday"},
      {1, 3, 2000, VYNDateStamp::kNumericDayOfWeek, "2"},
      {12, 31, 2000, VYNDateStamp::kDayOfYear, "366"},
      {12, 31, 2000, VYNDateStamp::kWeekOfYear, "54"},  // a Sunday after 52 full weeks and 1 day
      {1, 1, 2005, VYNDateStamp::kShortYear, "05"},
      {1, 1, 2000, VYNDateStamp::kShortYear, "00"},
  };
  for (const auto& c : kCases) {
    // All these stamps are at midnight, so only the calendar tokens matter.
    EXPECT_EQ(c.want, S(VYNDateStamp(c.month, c.day, c.year, 0, 0, 0).FormatToken(c.token)))
        << c.month << "/" << c.day << "/" << c.year << " " << VYNDateTokenName(c.token);
  }
}

TEST(VYNDateStampTest, ClockTokens) {
  static const struct {
    uint32_t hour, minute, second;
    const char* hour12;
    const char* padded12;
    const char* military;
    const char* am_pm;
  } kCases[] = {
      {0, 0, 0, "12", "12", "00", "AM"},   {0, 30, 0, "12", "12", "00", "AM"},
      {1, 0, 0, "1", "01", "01", "AM"},    {11, 59, 0, "11", "11", "11", "AM"},
      {12, 0, 0, "12", "12", "12", "PM"},  {13, 0, 0, "1", "01", "13", "PM"},
      {23, 30, 0, "11", "11", "23", "PM"},  // 23:00:00 itself reads back as 22:59:59
  };
  for (const auto& c : kCases) {
    VYNDateStamp stamp(1, 1, 2000, c.hour, c.minute, c.second);
    EXPECT_EQ(c.hour12, S(stamp.FormatToken(VYNDateStamp::kHour))) << c.hour;
    EXPECT_EQ(c.padded12, S(stamp.FormatToken(VYNDateStamp::kPaddedHour))) << c.hour;
    EXPECT_EQ(c.military, S(stamp.FormatToken(VYNDateStamp::kMilitaryHour))) << c.hour;
    EXPECT_EQ(c.am_pm, S(stamp.FormatToken(VYNDateStamp::kAmPm))) << c.hour;
  }
}

TEST(VYNDateStampTest, OrdinalSuffixes) {
  static const struct {
    uint32_t day;
    const char* want;
  } kCases[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {11, "th"}, {12, "th"},
                {13, "th"}, {21, "st"}, {22, "nd"}, {23, "rd"}, {30, "th"}, {31, "st"}};
  for (const auto& c : kCases) {
    EXPECT_EQ(c.want,
              S(VYNDateStamp(1, c.day, 2001, 0, 0, 0).FormatToken(VYNDateStamp::kOrdinalSuffix)))
        << c.day;
  }
}

// Each stamp must show its instant's text, precision 38 and scale 8, and must then be rebuilt from
// that text and formatted again.
TEST(VYNDateStampTest, InstantAsADecimalOfDays) {
  static const struct {
    uint32_t hour, minute, second;
    const char* instant;
    const char* read_back;  // the time token of a stamp made from the instant's text
  } kCases[] = {
      {0, 0, 0, "2451544", "00:00:00"},    {0, 0, 1, "2451544.00001157", "00:00:00"},
      {12, 0, 0, "2451544.5", "12:00:00"}, {23, 59, 59, "2451544.99998843", "23:59:59"},
      {6, 0, 0, "2451544.25", "06:00:00"},
  };
  for (const auto& c : kCases) {
    VYNDateStamp made(1, 1, 2000, c.hour, c.minute, c.second);
    EXPECT_EQ(c.instant, S(made.AsDecimal().ToText())) << c.instant;
    EXPECT_EQ(38, made.AsDecimal().Precision());
    EXPECT_EQ(8, made.AsDecimal().Scale());
    // Rebuilt from the text alone, as a stamp read from a database would be, so every field comes
    // from ComputeFields.
    VYNDateStamp stored(VYNDecimal(made.AsDecimal().ToText()));
    EXPECT_EQ(2451544u, stored.DayNumber()) << c.instant;
    EXPECT_EQ(c.read_back, S(stored.FormatToken(VYNDateStamp::kTime))) << c.instant;
    EXPECT_EQ("January 1, 2000", S(stored.FormatToken(VYNDateStamp::kLongDate))) << c.instant;
  }
  // A whole-day instant has no decimal point, so the clock fields stay zero.
  VYNDateStamp day_only(2451544u);
  EXPECT_EQ("2451544", S(day_only.AsDecimal().ToText()));
  EXPECT_EQ("00:00:00", S(day_only.FormatToken(VYNDateStamp::kTime)));
}

// The instant keeps eight decimals of a day, so reading it back gives the second it was made
// for or the one before, never a later one.
TEST(VYNDateStampTest, StampsReadBackTheSecondOrTheOneBefore) {
  // A step of 7 seconds samples times across the whole day, about 12343 of them.
  for (uint32_t s = 0; s < VYNDateTime::kSecondsPerDay; s += 7) {
    VYNDateStamp made(6, 15, 2010, s / 3600, (s % 3600) / 60, s % 60);
    VYNDateStamp stored(made.AsDecimal());
    VYNString time = stored.FormatToken(VYNDateStamp::kTime);
    uint32_t h = static_cast<uint32_t>(time.Substring(0, 2).ToInteger());
    uint32_t m = static_cast<uint32_t>(time.Substring(3, 2).ToInteger());
    uint32_t sec = static_cast<uint32_t>(time.Substring(6, 2).ToInteger());
    uint32_t back = h * 3600 + m * 60 + sec;
    // The value read back is never later than the second it was made for, and never more than one
    // second earlier.
    ASSERT_TRUE(back == s || back + 1 == s) << s << " read back as " << S(time);
  }
}

TEST(VYNDateStampTest, ClockStampsShowTheirOwnSecond) {
  // 17:05:09 would read back as 17:05:08 from the instant; ForClock's cached fields show it as
  // given.
  VYNDateStamp stamp = VYNDateStamp::ForClock(3, 7, 2002, 17, 5, 9);
  EXPECT_EQ("17:05:09", S(stamp.FormatToken(VYNDateStamp::kTime)));
  EXPECT_EQ("March 7, 2002  17:05:09", S(stamp.FormatToken(VYNDateStamp::kLongDateTime)));
  // The instant is the same as any other stamp's for that moment.
  EXPECT_EQ(S(VYNDateStamp(3, 7, 2002, 17, 5, 9).AsDecimal().ToText()),
            S(stamp.AsDecimal().ToText()));
}

TEST(VYNDateStampTest, NowFollowsTheDateTimeClock) {
  // The now source is swapped for a fixed noon, and the previous one is put back straight after
  // the call, before any assertion can stop the test.
  VYNNowSource previous = VYNSetNowSource([] { return VYNDateTime(3, 7, 2002, 12, 0, 0); });
  VYNDateStamp now = VYNDateStamp::Now();
  VYNSetNowSource(previous);
  // Noon on day 2452340 is 2452340 + 0.5.
  EXPECT_EQ("2452340.5", S(now.AsDecimal().ToText()));
  EXPECT_EQ("March 7, 2002  12:00:00", S(now.FormatToken(VYNDateStamp::kLongDateTime)));
}

TEST(VYNDateStampTest, TokenNamesAndTagPieces) {
  for (uint32_t token = 0; token < VYNDateStamp::kTokenCount; ++token) {
    // Each name must map back to its own number.
    EXPECT_EQ(static_cast<int32_t>(token), VYNDateTokenNumber(VYNDateTokenName(token)));
  }
  EXPECT_EQ(VYNDateStamp::kAmPm, VYNDateTokenNumber("AMPM"));
  EXPECT_EQ(-1, VYNDateTokenNumber("amPmm"));
  EXPECT_EQ(-1, VYNDateTokenNumber(""));
  // kTokenCount itself is already out of range.
  EXPECT_EQ(nullptr, VYNDateTokenName(VYNDateStamp::kTokenCount));

  const VYNDateStamp stamp(3, 7, 2002, 17, 5, 10);
  // <vynDate format="paddedMonth" text="-" format="paddedDay" text="-" format="longYear">
  const std::vector<VYNDatePiece> date = {
      {true, "paddedMonth"}, {false, "-"}, {true, "PADDEDDAY"}, {false, "-"}, {true, "longYear"}};
  EXPECT_EQ("03-07-2002", S(FormatDateTokens(stamp, date)));
  // The empty text piece and the unknown token add nothing, and the pieces around them still join
  // in order.
  const std::vector<VYNDatePiece> odd = {{true, "numericDay"}, {true, "ordinalSuffix"},
                                         {false, ""},          {true, "noSuchToken"},
                                         {false, " at "},      {true, "time"}};
  EXPECT_EQ("7th at 17:05:10", S(FormatDateTokens(stamp, odd)));
  // An empty span of pieces gives the empty text.
  EXPECT_EQ("", S(FormatDateTokens(stamp, {})));
}

}  // namespace
