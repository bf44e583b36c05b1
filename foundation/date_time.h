// Calendar arithmetic and VYNDateTime, the server's local wall-clock date and time.
//
// Dates are proleptic Gregorian and carried as a day number: the Julian Day Number of the date
// minus one, i.e. the integer part of the Julian Date at 00:00 of that date (1 January 2000 is
// 2451544). A VYNDateTime is a day number and the seconds since midnight (0..86399); it gives the
// current local time, arithmetic in seconds, the stamp text that seeds random numbers, and
// formatting by templates whose placeholders are keywords between two bytes of value 1.
//
// The clock is replaceable: VYNSetNowSource installs a function that Now() calls instead of the
// C library's local time, so tests (and anything that must pin "now") get a fixed moment.
//
// Thread safety: values are plain and copied freely. Now() and the offset text read the process
// clock and time zone, and may run on several threads at once; VYNSetNowSource is meant for tests
// and start-up, not for use while other threads call Now().
#ifndef VYN_FOUNDATION_DATE_TIME_H_
#define VYN_FOUNDATION_DATE_TIME_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "foundation/decimal.h"
#include "foundation/object.h"

// ---- calendar

// The day number of a date (month 1-12, day, year), by the integer formula
//   M <= 2: Y -= 1, M += 12;  A = Y / 100;  B = 2 - A + A / 4;
//   D + B + trunc(365.25 (Y + 4716)) + trunc(30.6001 (M + 1)) - 1525.
// Out-of-range fields give whatever the formula gives.
uint32_t VYNDayNumber(uint32_t month, uint32_t day, uint32_t year);
// The reverse: month, day and year of a day number.
void VYNDateOfDayNumber(uint32_t day_number, uint32_t* month, uint32_t* day, uint32_t* year);
// 1 (Sunday) to 7 (Saturday): ((n + 2) mod 7) + 1.
uint32_t VYNDayOfWeek(uint32_t day_number);
// Divisible by 4 and either not by 100 or by 400.
bool VYNIsLeapYear(uint32_t year);
// 31, 28/29, 31, 30, ...; a month outside 1-12 has 0 days.
uint32_t VYNDaysInMonth(uint32_t month, uint32_t year);
// The days of the earlier months of that year plus the day.
uint32_t VYNDayOfYear(uint32_t month, uint32_t day, uint32_t year);

// "January" ... "December" and "Jan" ... "Dec" for 1-12; "" otherwise.
const char* VYNMonthName(uint32_t month);
const char* VYNShortMonthName(uint32_t month);
// "Sunday" ... "Saturday" and "Sun" ... "Sat" for 1-7; "" otherwise.
const char* VYNWeekdayName(uint32_t day_of_week);
const char* VYNShortWeekdayName(uint32_t day_of_week);

// The validators of dates and times typed into forms. Each piece goes through ToFloat and is
// truncated to an integer (a piece beyond the 32-bit range is invalid).
// Month, day and year joined by "-": month 1-12, year 1999-9999, day within that month.
bool IsValidDateText(const VYNString& text);
// Hour and minute joined by ":": hour 0-23, minute 0-59.
bool IsValidTimeText(const VYNString& text);

// ---- date and time

class VYNDateTime : public VYNObject {
 public:
  static constexpr uint32_t kSecondsPerDay = 86400;

  // The built-in templates shared by the tags. ^A stands for the byte 1.
  static const char* const kTimeTemplate;  // ^Ahh^A:^A0m^A:^A0s^A            "17:05:09"
  static const char* const kDateTemplate;  // ^AM^A/^A0D^A/^AYYYY^A           "3/07/2002"
  // "Thu, 07 Mar 2002 17:05:09 -0500": local time, the zone text from the standard-time bias.
  static const char* const kHttpDateTemplate;

  // Day number 0 at midnight; only useful to be assigned.
  VYNDateTime();
  VYNDateTime(uint32_t month, uint32_t day, uint32_t year, uint32_t hour, uint32_t minute,
              uint32_t second);
  // REQUIRES: seconds < 86400.
  static VYNDateTime FromDayNumber(uint32_t day_number, uint32_t seconds);

  // Today's local date and time (or what the installed now source says).
  static VYNDateTime Now();

  uint32_t DayNumber() const { return day_number_; }
  uint32_t Seconds() const { return seconds_; }
  uint32_t Month() const;
  uint32_t Day() const;
  uint32_t Year() const;
  uint32_t Hour() const { return seconds_ / 3600; }
  uint32_t Minute() const { return (seconds_ % 3600) / 60; }
  uint32_t Second() const { return seconds_ % 60; }

  // Whole days go into the day number, the rest into the seconds with a carry or borrow of one
  // day at 86400.
  void AddSeconds(uint32_t seconds);
  void SubtractSeconds(uint32_t seconds);

  // The year in decimal, then month, day, hour, minute, second in two digits each, no separators
  // ("20020307170509").
  VYNString StampText() const;

  // The template with every placeholder replaced, each everywhere it occurs, in this order:
  //   h 0h hh     hour 1-12, the same in two digits, hour 00-23
  //   m 0m s 0s   minute, two digits; second, two digits
  //   AMPM        "PM" from 12:00 on, else "AM"
  //   MN AMN      "January", "Jan"
  //   M 0M D 0D   month, two digits; day, two digits
  //   YYYY YY     year in full; year mod 100, two digits
  //   DW ADW #DW  "Sunday", "Sun", 1-7
  //   DY 0DY      day of year, three digits
  //   WY 0WY      week of year (day of year - 1) / 7 + 1, two digits
  //   JD          the day number
  //   GMTo        the zone text (VYNOffsetText of the server's standard offset)
  // With apply_offset the date is first moved from the server's standard offset to offset_hours
  // and the zone text shows offset_hours; every caller passes false.
  VYNString Format(const VYNString& pattern, bool apply_offset = false,
                   const VYNDecimal& offset_hours = VYNDecimal()) const;

 private:
  uint32_t day_number_;
  uint32_t seconds_;
};

// ---- the clock

// A function giving the current local date and time.
using VYNNowSource = VYNDateTime (*)();
// Installs source as the clock of Now(); null restores the C library's local time. Returns the
// source installed before.
VYNNowSource VYNSetNowSource(VYNNowSource source);

// The server's standard-time offset from UTC in minutes, east positive (daylight saving is not
// applied). On POSIX from tzset() and `timezone`.
int32_t VYNStandardOffsetMinutes();
// The zone text of an offset: sign, two-digit hours and "30" when the offset has exactly half an
// hour beyond its whole hours, else "00"; "+0000" and "-0000" are written "GMT".
VYNString VYNOffsetText(int32_t offset_minutes);

#endif  // VYN_FOUNDATION_DATE_TIME_H_
