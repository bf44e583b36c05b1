/*
 * Implements the conversions between month/day/year and day numbers, the form validators, the
 * replaceable clock, the zone text, and VYNDateTime's field access, second arithmetic and template
 * formatting. Date fields are recomputed from day_number_ by VYNDateOfDayNumber each time they are
 * asked for, while hour, minute and second come straight from seconds_. Now() loads the atomic
 * g_now_source and falls back to SystemNow, which builds a value from localtime_r. Format works on
 * a copy, may first shift it to a requested offset, computes every field once, and then
 * substitutes each keyword enclosed in byte-1 delimiters.
 */
#include "foundation/date_time.h"

#include <atomic>
#include <ctime>

#include "foundation/values.h"

namespace {

// Each table is indexed by the value minus one, so month 1 reads entry 0; the name functions below
// check the range first.
const char* const kMonthNames[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
const char* const kShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
const char* const kShortWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Held atomically so that VYNSetNowSource's exchange and Now's load of the pointer never race;
// null means the system clock.
std::atomic<VYNNowSource> g_now_source{nullptr};

VYNDateTime SystemNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's tm instead of a shared static buffer, so Now() can run on
  // several threads at once.
  localtime_r(&now, &local);
  // A leap second (tm_sec 60) would make 86400 seconds of the day.
  uint32_t second = local.tm_sec > 59 ? 59 : static_cast<uint32_t>(local.tm_sec);
  // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900.
  return VYNDateTime(static_cast<uint32_t>(local.tm_mon + 1), static_cast<uint32_t>(local.tm_mday),
                     static_cast<uint32_t>(local.tm_year + 1900),
                     static_cast<uint32_t>(local.tm_hour), static_cast<uint32_t>(local.tm_min),
                     second);
}

// A piece of a date or time text as the validators read it: ToFloat, truncated. Pieces that
// would not fit an int (huge, infinite, not a number) are refused instead of converted.
bool PieceValue(const VYNString& piece, int32_t* value) {
  double v = piece.ToFloat();
  // A NaN fails both comparisons and is refused, like huge or infinite values; the cast below
  // therefore always fits int32_t.
  if (!(v > -2147483648.0 && v < 2147483648.0)) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

// A nonzero width pads with zeros: the tests expect 5 at width 2 to become "05".
VYNString Number(uint32_t value, uint32_t width = 0) {
  return VYNString::FromInteger(value, 10, width);
}

// 0 becomes 12 and 13..23 become 1..11, so 00:xx reads as 12 AM and 12:xx as 12 PM.
uint32_t TwelveHour(uint32_t hour) {
  if (hour == 0) return 12;
  return hour > 12 ? hour - 12 : hour;
}

}  // namespace

// ---- calendar

uint32_t VYNDayNumber(uint32_t month, uint32_t day, uint32_t year) {
  // Signed 64-bit intermediates let y drop below zero for January of year 0 and keep 1461 * (y +
  // 4716) from overflowing.
  int64_t m = month, y = year;
  // January and February count as months 13 and 14 of the previous year, so the leap day falls at
  // the end of the counted year.
  if (m == 1 || m == 2) {
    y -= 1;
    m += 12;
  }
  int64_t a = y / 100;
  int64_t b = 2 - a + a / 4;
  // trunc(365.25 x) and trunc(30.6001 x) in exact integers (C++ division truncates toward 0).
  int64_t n =
      static_cast<int64_t>(day) + b + (1461 * (y + 4716)) / 4 + (306001 * (m + 1)) / 10000 - 1525;
  return static_cast<uint32_t>(n);
}

void VYNDateOfDayNumber(uint32_t day_number, uint32_t* month, uint32_t* day, uint32_t* year) {
  // Integer inverse of VYNDayNumber; the test walks every day from 1600 to 9999 and checks that
  // both directions agree.
  int64_t l = static_cast<int64_t>(day_number) + 68570;
  int64_t n = 4 * l / 146097;
  l = l - (146097 * n + 3) / 4;
  int64_t i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  int64_t j = 80 * l / 2447;
  *day = static_cast<uint32_t>(l - 2447 * j / 80);
  int64_t k = j / 11;
  *month = static_cast<uint32_t>(j + 2 - 12 * k);
  *year = static_cast<uint32_t>(100 * (n - 49) + i + k);
}

// Example: 2451544 gives (2451546 mod 7)+1 = 6+1 = 7, a Saturday.
uint32_t VYNDayOfWeek(uint32_t day_number) { return (day_number + 2u) % 7u + 1u; }

bool VYNIsLeapYear(uint32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

uint32_t VYNDaysInMonth(uint32_t month, uint32_t year) {
  static const uint32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Returning 0 outside 1..12 also guards the kDays index below.
  if (month < 1 || month > 12) return 0;
  if (month == 2 && VYNIsLeapYear(year)) return 29;
  return kDays[month - 1];
}

uint32_t VYNDayOfYear(uint32_t month, uint32_t day, uint32_t year) {
  uint32_t total = day;
  // Example for 3/1/2001: 31+28+1 = 60. The m <= 12 bound stops a month above 12 from summing more
  // than one full year.
  for (uint32_t m = 1; m < month && m <= 12; ++m) total += VYNDaysInMonth(m, year);
  return total;
}

const char* VYNMonthName(uint32_t month) {
  return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
}
const char* VYNShortMonthName(uint32_t month) {
  return month >= 1 && month <= 12 ? kShortMonthNames[month - 1] : "";
}
const char* VYNWeekdayName(uint32_t day_of_week) {
  return day_of_week >= 1 && day_of_week <= 7 ? kWeekdayNames[day_of_week - 1] : "";
}
const char* VYNShortWeekdayName(uint32_t day_of_week) {
  return day_of_week >= 1 && day_of_week <= 7 ? kShortWeekdayNames[day_of_week - 1] : "";
}

bool IsValidDateText(const VYNString& text) {
  if (text.IsEmpty()) return false;
  VYNStringSplit pieces(text, "-");
  // The date must have exactly three pieces, so "1-1" and "1-1-2000-1" both fail.
  if (pieces.Count() != 3) return false;
  int32_t month, day, year;
  if (!PieceValue(pieces.Piece(0), &month) || !PieceValue(pieces.Piece(1), &day) ||
      !PieceValue(pieces.Piece(2), &year)) {
    return false;
  }
  // Year range 1999..9999; the month is checked first so that VYNDaysInMonth gets a real month.
  if (month < 1 || month > 12 || year < 1999 || year > 9999) return false;
  return day >= 1 && static_cast<uint32_t>(day) <= VYNDaysInMonth(month, year);
}

bool IsValidTimeText(const VYNString& text) {
  if (text.IsEmpty()) return false;
  VYNStringSplit pieces(text, ":");
  if (pieces.Count() != 2) return false;
  int32_t hour, minute;
  if (!PieceValue(pieces.Piece(0), &hour) || !PieceValue(pieces.Piece(1), &minute)) return false;
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

// ---- the clock and the zone

VYNNowSource VYNSetNowSource(VYNNowSource source) { return g_now_source.exchange(source); }

int32_t VYNStandardOffsetMinutes() {
  // tzset makes the C library reread TZ, so a zone change made after start-up is seen here.
  tzset();
  // `timezone` is the standard time's distance west of UTC in seconds.
  return static_cast<int32_t>(-(timezone / 60));
}

VYNString VYNOffsetText(int32_t offset_minutes) {
  bool negative = offset_minutes < 0;
  // Negating in unsigned arithmetic gives the magnitude even for INT32_MIN, where a signed
  // negation would overflow.
  uint32_t magnitude =
      negative ? 0u - static_cast<uint32_t>(offset_minutes) : static_cast<uint32_t>(offset_minutes);
  uint32_t hours = magnitude / 60;
  // An offset under an hour is written "GMT" unless it is exactly 30 minutes, so -15 gives "GMT"
  // and -30 gives "-0030".
  if (hours == 0 && magnitude % 60 != 30) return VYNString("GMT");
  VYNString text(negative ? "-" : "+");
  text.Append(Number(hours, 2));
  // Only an exact half hour is written: +345 (Kathmandu) has 45 left over and is written "+0500".
  text.Append(magnitude % 60 == 30 ? "30" : "00");
  return text;
}

// ---- VYNDateTime

const char* const VYNDateTime::kTimeTemplate =
    "\x01hh\x01:\x01"
    "0m\x01:\x01"
    "0s\x01";
// The literals are split after \x01 because a hex escape takes every following hex digit, so \x010
// or \x01A would become a single wrong byte.
const char* const VYNDateTime::kDateTemplate =
    "\x01M\x01/\x01"
    "0D\x01/\x01YYYY\x01";
const char* const VYNDateTime::kHttpDateTemplate =
    "\x01"
    "ADW\x01, \x01"
    "0D\x01 \x01"
    "AMN\x01 \x01YYYY\x01 \x01hh\x01:\x01"
    "0m\x01:\x01"
    "0s\x01 \x01GMTo\x01";

VYNDateTime::VYNDateTime() : day_number_(0), seconds_(0) {}

// No range check is made; the fields just go through VYNDayNumber and hour*3600+minute*60+second.
VYNDateTime::VYNDateTime(uint32_t month, uint32_t day, uint32_t year, uint32_t hour,
                         uint32_t minute, uint32_t second)
    : day_number_(VYNDayNumber(month, day, year)), seconds_(hour * 3600 + minute * 60 + second) {}

// Sets both fields directly and skips the calendar, which is why the caller must keep seconds
// below 86400.
VYNDateTime VYNDateTime::FromDayNumber(uint32_t day_number, uint32_t seconds) {
  VYNDateTime t;
  t.day_number_ = day_number;
  t.seconds_ = seconds;
  return t;
}

VYNDateTime VYNDateTime::Now() {
  VYNNowSource source = g_now_source.load();
  return source != nullptr ? source() : SystemNow();
}

// Each date accessor runs the whole day-number conversion; a caller that needs all three fields
// can call VYNDateOfDayNumber once instead.
uint32_t VYNDateTime::Month() const {
  uint32_t month, day, year;
  VYNDateOfDayNumber(day_number_, &month, &day, &year);
  return month;
}

uint32_t VYNDateTime::Day() const {
  uint32_t month, day, year;
  VYNDateOfDayNumber(day_number_, &month, &day, &year);
  return day;
}

uint32_t VYNDateTime::Year() const {
  uint32_t month, day, year;
  VYNDateOfDayNumber(day_number_, &month, &day, &year);
  return year;
}

// Relies on seconds_ < 86400 beforehand, so at most one carry is needed: 86399 + 1 reaches 86400
// and becomes 0 of the next day.
void VYNDateTime::AddSeconds(uint32_t seconds) {
  day_number_ += seconds / kSecondsPerDay;
  seconds_ += seconds % kSecondsPerDay;
  if (seconds_ >= kSecondsPerDay) {
    seconds_ -= kSecondsPerDay;
    ++day_number_;
  }
}

// Borrows a day when the remainder exceeds the time of day: 00:00:00 minus 1 moves to the previous
// day at 86399.
void VYNDateTime::SubtractSeconds(uint32_t seconds) {
  day_number_ -= seconds / kSecondsPerDay;
  uint32_t rest = seconds % kSecondsPerDay;
  if (rest > seconds_) {
    seconds_ += kSecondsPerDay;
    --day_number_;
  }
  seconds_ -= rest;
}

// The year is written without a width, so year 2002 takes four digits while every other field
// takes two.
VYNString VYNDateTime::StampText() const {
  uint32_t month, day, year;
  VYNDateOfDayNumber(day_number_, &month, &day, &year);
  VYNString text = Number(year);
  text.Append(Number(month, 2));
  text.Append(Number(day, 2));
  text.Append(Number(Hour(), 2));
  text.Append(Number(Minute(), 2));
  text.Append(Number(Second(), 2));
  return text;
}

VYNString VYNDateTime::Format(const VYNString& pattern, bool apply_offset,
                              const VYNDecimal& offset_hours) const {
  // Works on a copy so that shifting for an offset leaves *this unchanged.
  VYNDateTime t(*this);
  // Always read, because GMTo needs it even when no offset is applied.
  int32_t offset_minutes = VYNStandardOffsetMinutes();
  if (apply_offset) {
    VYNDecimal minutes(offset_hours);
    minutes.Multiply(VYNDecimal(60));
    int32_t wanted = minutes.ToInteger();
    // Example: with the server at +330 and offset_hours -2, move = (-120-330)*60 = -27000 seconds,
    // so 17:05:09 becomes 09:35:09.
    int64_t move = (static_cast<int64_t>(wanted) - offset_minutes) * 60;
    if (move >= 0) {
      t.AddSeconds(static_cast<uint32_t>(move));
    } else {
      t.SubtractSeconds(static_cast<uint32_t>(-move));
    }
    offset_minutes = wanted;
  }
  uint32_t month, day, year;
  VYNDateOfDayNumber(t.day_number_, &month, &day, &year);
  const uint32_t hour = t.Hour(), minute = t.Minute(), second = t.Second();
  const uint32_t weekday = VYNDayOfWeek(t.day_number_);
  const uint32_t day_of_year = VYNDayOfYear(month, day, year);
  // Example: day of year 66 gives (65/7)+1 = 10.
  const uint32_t week = (day_of_year - 1) / 7 + 1;

  // Each placeholder is replaced everywhere, in this order.
  enum Kind { kText, kNumber };
  // Every value is computed before any substitution, including names for keywords that the pattern
  // never uses.
  const struct {
    const char* keyword;
    Kind kind;
    uint32_t value;
    uint32_t width;
    const char* text;
  } kPlaceholders[] = {
      {"h", kNumber, TwelveHour(hour), 0, nullptr},
      {"0h", kNumber, TwelveHour(hour), 2, nullptr},
      {"hh", kNumber, hour, 2, nullptr},
      {"m", kNumber, minute, 0, nullptr},
      {"0m", kNumber, minute, 2, nullptr},
      {"s", kNumber, second, 0, nullptr},
      {"0s", kNumber, second, 2, nullptr},
      {"AMPM", kText, 0, 0, hour >= 12 ? "PM" : "AM"},
      {"MN", kText, 0, 0, VYNMonthName(month)},
      {"AMN", kText, 0, 0, VYNShortMonthName(month)},
      {"M", kNumber, month, 0, nullptr},
      {"0M", kNumber, month, 2, nullptr},
      {"D", kNumber, day, 0, nullptr},
      {"0D", kNumber, day, 2, nullptr},
      {"YYYY", kNumber, year, 0, nullptr},
      {"YY", kNumber, year % 100, 2, nullptr},
      {"DW", kText, 0, 0, VYNWeekdayName(weekday)},
      {"ADW", kText, 0, 0, VYNShortWeekdayName(weekday)},
      {"#DW", kNumber, weekday, 0, nullptr},
      {"DY", kNumber, day_of_year, 0, nullptr},
      {"0DY", kNumber, day_of_year, 3, nullptr},
      {"WY", kNumber, week, 0, nullptr},
      {"0WY", kNumber, week, 2, nullptr},
      {"JD", kNumber, t.day_number_, 0, nullptr},
      {"GMTo", kText, 0, 0, nullptr},
  };
  VYNString result(pattern);
  // A pattern without any byte 1 cannot hold a placeholder and is returned as is.
  if (!result.Find('\x01')) return result;
  // Keywords are matched together with their delimiters, so the h entry never touches an hh
  // placeholder, and a text with unknown keywords keeps them.
  for (const auto& p : kPlaceholders) {
    VYNString keyword("\x01");
    keyword.Append(p.keyword);
    keyword.Append('\x01');
    if (!result.Find(keyword)) continue;
    VYNString replacement;
    if (p.kind == kNumber) {
      replacement = Number(p.value, p.width);
    } else if (p.text != nullptr) {
      replacement = p.text;
    } else {
      replacement = VYNOffsetText(offset_minutes);
    }
    result.ReplaceAll(keyword, replacement);
  }
  return result;
}
