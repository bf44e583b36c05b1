// VYNDateStamp: a moment as the tags store and compare it in the host's databases, and the
// numbered date tokens it formats through.
//
// A stamp holds a day number (see date_time.h) and the same instant as an exact VYNDecimal count
// of days (precision 38, scale 8): day number + seconds since midnight / 86400. Its calendar and
// clock fields are worked out from the instant on the first FormatToken and then cached, so a
// stamp read back from its decimal text formats like the one that was stored (to the second,
// rounding down: 00:00:01 is held as 0.00001157 of a day and reads back as 00:00:00).
//
// The token vocabulary (numbers are what callers pass, names are what page authors write) is
// shared with the host's vynDate and vynTime tags through FormatDateTokens below.
//
// Thread safety: a plain value; FormatToken fills the cache of a const stamp, so one stamp must
// not be formatted from two threads at once.
#ifndef VYN_FOUNDATION_DATE_STAMP_H_
#define VYN_FOUNDATION_DATE_STAMP_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/byte_string.h"
#include "foundation/date_time.h"
#include "foundation/decimal.h"
#include "foundation/object.h"

class VYNDateStamp : public VYNObject {
 public:
  // FormatToken's tokens. Two-digit and three-digit forms pad with leading zeros.
  enum Token : uint32_t {
    kLongMonth = 0,          // "January" ... "December" ("" outside 1-12)
    kShortMonth = 1,         // "Jan" ... "Dec"
    kNumericMonth = 2,       // 1-12
    kPaddedMonth = 3,        // 01-12
    kNumericDay = 4,         // 1-31
    kPaddedDay = 5,          // 01-31
    kLongDayOfWeek = 6,      // "Sunday" ... "Saturday"
    kShortDayOfWeek = 7,     // "Sun" ... "Sat"
    kNumericDayOfWeek = 8,   // 1 (Sunday) - 7
    kLongYear = 9,           // the year in full
    kShortYear = 10,         // year mod 100, two digits
    kWeekOfYear = 11,        // weeks begin on Sunday; week 1 holds 1 January
    kPaddedWeekOfYear = 12,  // (day of year - 1) / 7 + 1, two digits
    kDayOfYear = 13,         // 1-366
    kPaddedDayOfYear = 14,   // three digits
    kJulianDay = 15,         // the day number
    kLongDate = 16,          // "March 7, 2002"
    kHour = 17,              // 12-hour clock, 1-12
    kPaddedHour = 18,        // 12-hour clock, two digits
    kMilitaryHour = 19,      // 00-23
    kMinute = 20,            // two digits
    kSecond = 21,            // two digits
    kAmPm = 22,              // "AM" before 12:00, else "PM"
    kTime = 23,              // "17:05:09"
    kOrdinalSuffix = 24,     // "st", "nd", "rd" or "th" for the day
    kLongDateTime = 25,      // "March 7, 2002  17:05:09"; also every number above 25
  };
  static constexpr uint32_t kTokenCount = 26;

  // Day number 0 at midnight.
  VYNDateStamp();
  VYNDateStamp(uint32_t month, uint32_t day, uint32_t year, uint32_t hour, uint32_t minute,
               uint32_t second);
  // Midnight of that day.
  explicit VYNDateStamp(uint32_t day_number);
  // The day number is the integer part of the instant's text.
  explicit VYNDateStamp(const VYNDecimal& instant);
  explicit VYNDateStamp(const VYNDateTime& time);

  // VYNDateTime::Now() as a stamp (so it follows the installed now source).
  static VYNDateStamp Now();
  // A stamp whose tokens show exactly the clock fields given, as a clock display needs: the
  // fields are cached as they are instead of being worked out again from the instant (which keeps
  // eight decimals of a day and reads back the second before for about half of all times).
  static VYNDateStamp ForClock(uint32_t month, uint32_t day, uint32_t year, uint32_t hour,
                               uint32_t minute, uint32_t second);

  uint32_t DayNumber() const { return day_number_; }
  const VYNDecimal& AsDecimal() const { return instant_; }

  // The text of one token; numbers above 25 give kLongDateTime. Never changes the value.
  VYNString FormatToken(uint32_t token) const;

 private:
  void ComputeFields() const;

  uint32_t day_number_;
  VYNDecimal instant_;
  // Worked out from the instant on first use.
  mutable uint32_t month_ = 0, day_ = 0, year_ = 0, hour_ = 0, minute_ = 0, second_ = 0;
  mutable bool fields_valid_ = false;
};

// ---- the token vocabulary, for the module's tags and the host's vynDate / vynTime tags

// The name of token n ("longMonth" ... "longDateTime"), or null for n >= kTokenCount.
const char* VYNDateTokenName(uint32_t token);
// The number of a token name, ignoring ASCII case; -1 when the name is not a token.
int32_t VYNDateTokenNumber(std::string_view name);

// One attribute of a vynDate / vynTime tag, in the order written: a "format" attribute names a
// token, a "text" attribute is copied as it is.
struct VYNDatePiece {
  bool is_token;
  std::string_view text;
};
// The pieces joined: each token piece as FormatToken gives it (a name that is not a token gives
// nothing), each text piece unchanged. The stamp is usually VYNDateStamp::Now().
VYNString FormatDateTokens(const VYNDateStamp& stamp, std::span<const VYNDatePiece> pieces);

#endif  // VYN_FOUNDATION_DATE_STAMP_H_
