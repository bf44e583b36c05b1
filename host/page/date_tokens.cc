#include "host/page/date_tokens.h"

#include <ctime>

#include "foundation/date_stamp.h"

namespace host::page {

LocalTime LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// The tokens are the module library's own, so a page's vynDate and a tag's date read alike.
bool FormatDateToken(std::string_view token, const LocalTime& t, std::string* out) {
  int32_t number = VYNDateTokenNumber(token);
  if (number < 0) return false;
  auto u = [](int v) { return static_cast<uint32_t>(v); };
  VYNDateStamp stamp =
      VYNDateStamp::ForClock(u(t.month), u(t.day), u(t.year), u(t.hour), u(t.minute), u(t.second));
  VYNString text = stamp.FormatToken(static_cast<uint32_t>(number));
  out->append(text.CString(), text.Length());
  return true;
}

}  // namespace host::page
