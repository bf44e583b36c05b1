// Date and time tokens of the vynDate and vynTime host tags.
//
// The token names are the vocabulary of the module's date stamps ("longMonth", "paddedDay",
// "militaryHour", ...): a page writes <vynDate format="longMonth" text=" " format="numericDay">.
// The texts come from the module library's date stamps (foundation/date_stamp.h), so the host and
// the module share one implementation of them. Pure functions, thread-safe.
#ifndef VYN_HOST_PAGE_DATE_TOKENS_H_
#define VYN_HOST_PAGE_DATE_TOKENS_H_

#include <string>
#include <string_view>

namespace host::page {

// A local wall-clock moment.
struct LocalTime {
  int year = 2000;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;   // 0-23
  int minute = 0;
  int second = 0;
};

// The current local time of the server.
LocalTime LocalNow();

// Appends the text of one token (name compared ignoring ASCII case) to *out.
// Returns false, appending nothing, for an unknown name.
bool FormatDateToken(std::string_view token, const LocalTime& when, std::string* out);

}  // namespace host::page

#endif  // VYN_HOST_PAGE_DATE_TOKENS_H_
