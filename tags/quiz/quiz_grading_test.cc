// How long a quiz attempt took, from the texts the printed form posts and the server's end:
// across midnight and month ends, the limit itself, and starts a clock change or a forged form
// put after the end.
#include <string>

#include "gtest/gtest.h"
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {
namespace {

TEST(MeasureAttemptTest, ElapsedTimeAndTimeOut) {
  static const struct {
    const char* start_date;
    const char* start_time;
    const char* end_date;
    const char* end_time;
    const char* limit;
    const char* elapsed;
    bool timed_out;
  } kCases[] = {
      {"3/07/2002", "10:50:00", "3/07/2002", "11:10:00", "00:30:00", "00:20:00", false},
      {"3/07/2002", "10:50:00", "3/07/2002", "11:25:00", "00:30:00", "00:35:00", true},
      {"3/07/2002", "10:50:00", "3/07/2002", "11:20:00", "00:30:00", "00:30:00", false},
      {"3/31/2002", "23:59:00", "4/01/2002", "00:01:00", "00:30:00", "00:02:00", false},
      {"12/31/2001", "23:00:00", "1/01/2002", "01:00:05", "01:00:00", "02:00:05", true},
      {"3/7/2002", "9:5:1", "3/07/2002", "09:05:02", "00:00:01", "00:00:01", false},
      {"3/07/2002", "", "3/07/2002", "01:02:03", "00:30:00", "01:02:03", true},
      // No start date on the form: the day it ended, not the calendar's first day.
      {"", "10:50:00", "3/07/2002", "11:10:00", "00:30:00", "00:20:00", false},
      {"3/05/2002", "10:00:00", "3/07/2002", "10:00:00", "99:00:00", "48:00:00", false},
      // Ends before the start: nothing to show, and not within the limit.
      {"3/07/2002", "11:10:00", "3/07/2002", "10:50:00", "00:30:00", "00:00:00", true},
      {"4/01/2002", "00:01:00", "3/31/2002", "23:59:00", "00:30:00", "00:00:00", true},
      {"3/07/2002", "99999999999:00:00", "3/07/2002", "11:10:00", "00:30:00", "00:00:00", true},
      {"3/07/2002", "-5:00:00", "3/07/2002", "00:00:00", "00:30:00", "05:00:00", true},
  };
  for (const auto& c : kCases) {
    const AttemptTime t =
        MeasureAttempt(c.start_date, c.start_time, c.end_date, c.end_time, c.limit);
    EXPECT_STREQ(c.elapsed, t.elapsed.CString())
        << c.start_date << " " << c.start_time << " -> " << c.end_date << " " << c.end_time;
    EXPECT_EQ(c.timed_out, t.timed_out) << c.start_time << " -> " << c.end_time;
  }
}

}  // namespace
}  // namespace tags::quiz
