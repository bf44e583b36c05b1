#include "host/page/date_tokens.h"

#include <ctime>

#include "host/bridge/request.h"

namespace host::page {
namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Indexed by day number mod 7 (day number 0 fell on a Tuesday).
const char* const kDays[] = {"Tuesday", "Wednesday", "Thursday", "Friday",
                             "Saturday", "Sunday",   "Monday"};
const char* const kDayNumbers[] = {"3", "4", "5", "6", "7", "1", "2"};

// Julian Day Number minus one: 1 January 2000 is 2451544.
long DayNumber(int year, int month, int day) {
  long y = year;
  long m = month;
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  long a = y / 100;
  long b = 2 - a + a / 4;
  return day + b + static_cast<long>(365.25 * static_cast<double>(y + 4716)) +
         static_cast<long>(30.6001 * static_cast<double>(m + 1)) - 1525;
}

bool IsLeap(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int DayOfYear(const LocalTime& t) {
  static const int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int n = t.day;
  for (int m = 1; m < t.month && m <= 12; ++m) n += kDaysIn[m - 1] + (m == 2 && IsLeap(t.year));
  return n;
}

std::string Padded(long v, int width) {
  std::string s = std::to_string(v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

std::string MonthName(int month) {
  return month >= 1 && month <= 12 ? kMonths[month - 1] : "";
}

int Hour12(int h) { return h % 12 == 0 ? 12 : h % 12; }

std::string TimeText(const LocalTime& t) {
  return Padded(t.hour, 2) + ":" + Padded(t.minute, 2) + ":" + Padded(t.second, 2);
}

std::string LongDate(const LocalTime& t) {
  return MonthName(t.month) + " " + std::to_string(t.day) + ", " + std::to_string(t.year);
}

}  // namespace

LocalTime LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool FormatDateToken(std::string_view token, const LocalTime& t, std::string* out) {
  using bridge::EqualsIgnoreCase;
  long day_number = DayNumber(t.year, t.month, t.day);
  int dow = static_cast<int>(((day_number % 7) + 7) % 7);
  auto is = [&](std::string_view name) { return EqualsIgnoreCase(token, name); };
  std::string s;
  if (is("longMonth")) {
    s = MonthName(t.month);
  } else if (is("shortMonth")) {
    s = MonthName(t.month).substr(0, 3);
  } else if (is("numericMonth")) {
    s = std::to_string(t.month);
  } else if (is("paddedMonth")) {
    s = Padded(t.month, 2);
  } else if (is("numericDay")) {
    s = std::to_string(t.day);
  } else if (is("paddedDay")) {
    s = Padded(t.day, 2);
  } else if (is("longDayOfWeek")) {
    s = kDays[dow];
  } else if (is("shortDayOfWeek")) {
    s = std::string(kDays[dow]).substr(0, 3);
  } else if (is("numericDayOfWeek")) {
    s = kDayNumbers[dow];
  } else if (is("longYear")) {
    s = std::to_string(t.year);
  } else if (is("shortYear")) {
    s = Padded(t.year % 100, 2);
  } else if (is("weekOfYear")) {
    long jan1 = DayNumber(t.year, 1, 1);
    int jan1_dow = std::stoi(kDayNumbers[((jan1 % 7) + 7) % 7]);
    s = std::to_string((DayOfYear(t) + jan1_dow - 2) / 7 + 1);
  } else if (is("paddedWeekOfYear")) {
    s = Padded((DayOfYear(t) - 1) / 7 + 1, 2);
  } else if (is("dayOfYear")) {
    s = std::to_string(DayOfYear(t));
  } else if (is("paddedDayOfYear")) {
    s = Padded(DayOfYear(t), 3);
  } else if (is("julianDay")) {
    s = std::to_string(day_number);
  } else if (is("longDate")) {
    s = LongDate(t);
  } else if (is("hour")) {
    s = std::to_string(Hour12(t.hour));
  } else if (is("paddedHour")) {
    s = Padded(Hour12(t.hour), 2);
  } else if (is("militaryHour")) {
    s = Padded(t.hour, 2);
  } else if (is("minute")) {
    s = Padded(t.minute, 2);
  } else if (is("second")) {
    s = Padded(t.second, 2);
  } else if (is("amPm")) {
    s = t.hour < 12 ? "AM" : "PM";
  } else if (is("time")) {
    s = TimeText(t);
  } else if (is("ordinalSuffix")) {
    int d = t.day;
    s = (d == 1 || d == 21 || d == 31) ? "st" : (d == 2 || d == 22) ? "nd"
        : (d == 3 || d == 23)            ? "rd"
                                         : "th";
  } else if (is("longDateTime")) {
    s = LongDate(t) + "  " + TimeText(t);
  } else {
    return false;
  }
  out->append(s);
  return true;
}

}  // namespace host::page
