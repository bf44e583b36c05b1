/*
 * Turns a VYNDateStamp's day number and decimal instant into calendar and clock fields, and
 * formats them as the numbered date tokens. The constructors set the day number and the instant.
 * ComputeFields derives month, day and year from the day number, and hour, minute and second from
 * the instant's fractional text, then caches them; FormatToken calls it first on every call.
 * VYNDateTokenNumber maps a token name to its number, ignoring ASCII case, and FormatDateTokens
 * uses it to join the token and text pieces of a vynDate or vynTime tag.
 */
#include "foundation/date_stamp.h"

namespace {

// Indexed by VYNDateStamp::Token.
// clang-format off
const char* const kTokenNames[VYNDateStamp::kTokenCount] = {
    "longMonth",      "shortMonth",       "numericMonth",     "paddedMonth",
    "numericDay",     "paddedDay",        "longDayOfWeek",    "shortDayOfWeek",
    "numericDayOfWeek", "longYear",       "shortYear",        "weekOfYear",
    "paddedWeekOfYear", "dayOfYear",      "paddedDayOfYear",  "julianDay",
    "longDate",       "hour",             "paddedHour",       "militaryHour",
    "minute",         "second",           "amPm",             "time",
    "ordinalSuffix",  "longDateTime",
};
// clang-format on

VYNString Number(uint32_t value, uint32_t width = 0) {
  // Decimal digits; a nonzero width pads with leading zeros, which gives the two-digit and
  // three-digit forms.
  return VYNString::FromInteger(value, 10, width);
}

// Maps 0 to 12, 13 to 1 and 23 to 11; 12 stays 12, so noon shows as 12 PM.
uint32_t TwelveHour(uint32_t hour) {
  if (hour == 0) return 12;
  return hour > 12 ? hour - 12 : hour;
}

// day number + seconds / 86400, the division done in VYNDecimal at scale 8 (half away from zero).
VYNDecimal Instant(uint32_t day_number, uint32_t seconds) {
  // For 17:05:10, the fraction is 61510 / 86400, kept at eight decimals, and it is added to the
  // day number.
  VYNDecimal fraction(seconds);
  fraction.Divide(VYNDecimal(VYNDateTime::kSecondsPerDay));
  VYNDecimal instant(day_number);
  instant.Add(fraction);
  return instant;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Delegates to the day-number constructor, so the instant is the whole number 0.
VYNDateStamp::VYNDateStamp() : VYNDateStamp(0u) {}

VYNDateStamp::VYNDateStamp(uint32_t month, uint32_t day, uint32_t year, uint32_t hour,
                           uint32_t minute, uint32_t second)
    : day_number_(VYNDayNumber(month, day, year)),
      instant_(Instant(day_number_, hour * 3600 + minute * 60 + second)) {}

// The instant is the whole day number, so its text has no point and ComputeFields leaves the clock
// at 00:00:00.
VYNDateStamp::VYNDateStamp(uint32_t day_number) : day_number_(day_number), instant_(day_number) {}

// The day number is the instant's integer part, and the clock fields are worked out later from its
// fractional text.
VYNDateStamp::VYNDateStamp(const VYNDecimal& instant)
    : day_number_(static_cast<uint32_t>(instant.ToInteger())), instant_(instant) {}

VYNDateStamp::VYNDateStamp(const VYNDateTime& time)
    : day_number_(time.DayNumber()), instant_(Instant(time.DayNumber(), time.Seconds())) {}

VYNDateStamp VYNDateStamp::Now() { return VYNDateStamp(VYNDateTime::Now()); }

VYNDateStamp VYNDateStamp::ForClock(uint32_t month, uint32_t day, uint32_t year, uint32_t hour,
                                    uint32_t minute, uint32_t second) {
  // Built through the normal constructor, so the instant is the same as that of any other stamp
  // for this moment; only the cached fields differ.
  VYNDateStamp stamp(month, day, year, hour, minute, second);
  // Overwrites the cache with the given clock fields, and marks it valid so that ComputeFields
  // never derives them again from the truncated instant.
  VYNDateOfDayNumber(stamp.day_number_, &stamp.month_, &stamp.day_, &stamp.year_);
  stamp.hour_ = hour;
  stamp.minute_ = minute;
  stamp.second_ = second;
  stamp.fields_valid_ = true;
  return stamp;
}

// The cache is filled once; after that, FormatToken calls cost nothing here.
void VYNDateStamp::ComputeFields() const {
  if (fields_valid_) return;
  VYNDateOfDayNumber(day_number_, &month_, &day_, &year_);
  uint32_t seconds = 0;
  VYNString text = instant_.ToText();
  uint32_t point = 0;
  // Only the digits after the point are used: "0" plus ".00001157" gives 0.00001157 of a day;
  // times 86400 that is 0.9996, which truncates to 0 s, so 00:00:01 reads back as 00:00:00.
  if (text.Find('.', 0, VYNString::kToEnd, 0, &point)) {
    VYNString fraction("0");
    fraction.Append(text.Substring(point));
    VYNDecimal of_day(fraction);
    of_day.Multiply(VYNDecimal(VYNDateTime::kSecondsPerDay));
    // Keeps the whole seconds only: 23:00:00 is stored as 0.95833333, which gives 82799.9997 and
    // so 22:59:59.
    seconds = static_cast<uint32_t>(of_day.ToInteger());
  }
  hour_ = seconds / 3600;
  minute_ = (seconds % 3600) / 60;
  second_ = seconds % 60;
  fields_valid_ = true;
}

VYNString VYNDateStamp::FormatToken(uint32_t token) const {
  ComputeFields();
  // The weekday number runs from 1 (Sunday) to 7 (Saturday), as the token list states.
  const uint32_t weekday = VYNDayOfWeek(day_number_);
  switch (token) {
    case kLongMonth: return VYNMonthName(month_);
    case kShortMonth: return VYNShortMonthName(month_);
    case kNumericMonth: return Number(month_);
    case kPaddedMonth: return Number(month_, 2);
    case kNumericDay: return Number(day_);
    case kPaddedDay: return Number(day_, 2);
    case kLongDayOfWeek: return VYNWeekdayName(weekday);
    case kShortDayOfWeek: return VYNShortWeekdayName(weekday);
    case kNumericDayOfWeek: return Number(weekday);
    case kLongYear: return Number(year_);
    case kShortYear: return Number(year_ % 100, 2);
    case kWeekOfYear: {
      // Shifts the day of year by the weekday of 1 January, so weeks break on Sundays: if 1
      // January 2000 is a Saturday (7), 1 January gives (1 + 5) / 7 + 1 = 1, 2 January gives (2 +
      // 5) / 7 + 1 = 2, and day 366 gives 371 / 7 + 1 = 54.
      uint32_t first_weekday = VYNDayOfWeek(VYNDayNumber(1, 1, year_));
      return Number((VYNDayOfYear(month_, day_, year_) + first_weekday - 2) / 7 + 1);
    }
    // Counts plain seven-day runs from 1 January and ignores the weekday, so 2 January 2000 is
    // week 01 here but week 2 above.
    case kPaddedWeekOfYear: return Number((VYNDayOfYear(month_, day_, year_) - 1) / 7 + 1, 2);
    case kDayOfYear: return Number(VYNDayOfYear(month_, day_, year_));
    case kPaddedDayOfYear: return Number(VYNDayOfYear(month_, day_, year_), 3);
    case kJulianDay: return Number(day_number_);
    case kLongDate: {
      VYNString text(VYNMonthName(month_));
      text.Append(' ');
      text.Append(Number(day_));
      text.Append(", ");
      text.Append(Number(year_));
      return text;
    }
    case kHour: return Number(TwelveHour(hour_));
    case kPaddedHour: return Number(TwelveHour(hour_), 2);
    case kMilitaryHour: return Number(hour_, 2);
    case kMinute: return Number(minute_, 2);
    case kSecond: return Number(second_, 2);
    case kAmPm: return hour_ < 12 ? "AM" : "PM";
    case kTime: {
      VYNString text = Number(hour_, 2);
      text.Append(':');
      text.Append(Number(minute_, 2));
      text.Append(':');
      text.Append(Number(second_, 2));
      return text;
    }
    case kOrdinalSuffix:
      switch (day_) {
        case 1:
        case 21:
        // Only 1, 21 and 31 take "st"; 11, 12 and 13 fall through to "th".
        case 31: return "st";
        case 2:
        case 22: return "nd";
        case 3:
        case 23: return "rd";
        default: return "th";
      }
    // Builds its text from two recursive calls, both of which take the cached fields.
    default: {  // kLongDateTime and every number above it
      VYNString text = FormatToken(kLongDate);
      text.Append("  ");
      text.Append(FormatToken(kTime));
      return text;
    }
  }
}

const char* VYNDateTokenName(uint32_t token) {
  // A range check before indexing; numbers at or above kTokenCount give null instead.
  return token < VYNDateStamp::kTokenCount ? kTokenNames[token] : nullptr;
}

int32_t VYNDateTokenNumber(std::string_view name) {
  for (uint32_t i = 0; i < VYNDateStamp::kTokenCount; ++i) {
    std::string_view candidate(kTokenNames[i]);
    // Names of different lengths are skipped before any character is compared, so "amPmm" and ""
    // match nothing.
    if (candidate.size() != name.size()) continue;
    bool same = true;
    // Only the ASCII letters are folded, so "AMPM" finds amPm.
    for (size_t k = 0; k < name.size() && same; ++k) same = Upper(candidate[k]) == Upper(name[k]);
    if (same) return static_cast<int32_t>(i);
  }
  return -1;
}

VYNString FormatDateTokens(const VYNDateStamp& stamp, std::span<const VYNDatePiece> pieces) {
  VYNString text;
  for (const VYNDatePiece& piece : pieces) {
    if (!piece.is_token) {
      // A text piece with no characters adds nothing.
      if (!piece.text.empty()) {
        text.Append(piece.text.data(), static_cast<uint32_t>(piece.text.size()));
      }
      continue;
    }
    int32_t token = VYNDateTokenNumber(piece.text);
    // A token name that is not known is dropped silently, and the text pieces around it are still
    // joined.
    if (token >= 0) text.Append(stamp.FormatToken(static_cast<uint32_t>(token)));
  }
  return text;
}
