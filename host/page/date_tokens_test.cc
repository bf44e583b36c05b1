#include "host/page/date_tokens.h"

#include <gtest/gtest.h>

namespace host::page {
namespace {

TEST(DateTokensTest, Tokens) {
  static const struct {
    LocalTime when;
    const char* token;
    const char* want;
  } kCases[] = {
      {{2002, 3, 7, 17, 5, 9}, "longMonth", "March"},
      {{2002, 3, 7, 17, 5, 9}, "SHORTMONTH", "Mar"},
      {{2002, 3, 7, 17, 5, 9}, "numericMonth", "3"},
      {{2002, 3, 7, 17, 5, 9}, "paddedMonth", "03"},
      {{2002, 3, 7, 17, 5, 9}, "paddedDay", "07"},
      {{2002, 3, 7, 17, 5, 9}, "longDayOfWeek", "Thursday"},
      {{2002, 3, 7, 17, 5, 9}, "shortDayOfWeek", "Thu"},
      {{2002, 3, 7, 17, 5, 9}, "shortYear", "02"},
      {{2002, 3, 7, 17, 5, 9}, "longDate", "March 7, 2002"},
      {{2002, 3, 7, 17, 5, 9}, "hour", "5"},
      {{2002, 3, 7, 17, 5, 9}, "paddedHour", "05"},
      {{2002, 3, 7, 17, 5, 9}, "militaryHour", "17"},
      {{2002, 3, 7, 17, 5, 9}, "amPm", "PM"},
      {{2002, 3, 7, 17, 5, 9}, "time", "17:05:09"},
      {{2002, 3, 7, 17, 5, 9}, "longDateTime", "March 7, 2002  17:05:09"},
      {{2000, 1, 1, 0, 0, 0}, "julianDay", "2451544"},
      {{2000, 1, 1, 0, 0, 0}, "numericDayOfWeek", "7"},
      {{2000, 1, 1, 0, 0, 0}, "hour", "12"},
      {{2000, 1, 1, 0, 0, 0}, "militaryHour", "00"},
      {{2000, 1, 1, 0, 0, 0}, "amPm", "AM"},
      {{2000, 12, 31, 0, 0, 0}, "dayOfYear", "366"},
      {{2000, 2, 3, 0, 0, 0}, "paddedDayOfYear", "034"},
      {{2000, 1, 9, 0, 0, 0}, "paddedWeekOfYear", "02"},
      {{2000, 1, 2, 0, 0, 0}, "weekOfYear", "2"},  // 1 Jan 2000 a Saturday: Sunday starts week 2
      {{2000, 1, 11, 0, 0, 0}, "ordinalSuffix", "th"},
      {{2000, 1, 22, 0, 0, 0}, "ordinalSuffix", "nd"},
      {{2000, 1, 23, 0, 0, 0}, "ordinalSuffix", "rd"},
      {{2000, 1, 31, 0, 0, 0}, "ordinalSuffix", "st"},
  };
  for (const auto& c : kCases) {
    std::string out;
    EXPECT_TRUE(FormatDateToken(c.token, c.when, &out)) << c.token;
    EXPECT_EQ(c.want, out) << c.token << " on " << c.when.year << "-" << c.when.month << "-"
                           << c.when.day;
  }
  std::string out = "x";
  EXPECT_FALSE(FormatDateToken("fortnight", {}, &out));
  EXPECT_EQ("x", out);
}

}  // namespace
}  // namespace host::page
