// Grading a submitted quiz: the points of the answers that match the stored ones, and for a
// composite quiz one grade record in the quiz's grade database.
//
// Answers match when they equal the stored answer ignoring letter case, as a whole (no
// trimming). Totals are exact decimals at precision 38, scale 4. The grade database belongs to
// printing: grading only adds records to one that printing made, so a quiz that was never
// printed, or a name a visitor made up, leaves nothing behind. The database's "ID" field is
// unique, which is what limits a student to one submission.
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/date_time.h"
#include "foundation/decimal.h"
#include "module/decimal_readers.h"
#include "tags/quiz/console_html.h"
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {
namespace {

constexpr int32_t kPointsPrecision = 38;
constexpr int32_t kPointsScale = 4;

// Post arguments of the printed form.
constexpr char kLastNameArgument[] = "vynQuiz_LastName";
constexpr char kFirstNameArgument[] = "vynQuiz_FirstName";
constexpr char kIdArgument[] = "vynQuiz_ID";
constexpr char kStartDateArgument[] = "vynQuiz_StartDate";
constexpr char kStartTimeArgument[] = "vynQuiz_StartTime";

// Fields of a grade database.
constexpr char kLastNameField[] = "Last Name";
constexpr char kFirstNameField[] = "First Name";
constexpr char kIdField[] = "ID";
constexpr char kGradeField[] = "Grade";
constexpr char kStartDateField[] = "Start Date";
constexpr char kStartTimeField[] = "Start Time";
constexpr char kEndDateField[] = "End Date";
constexpr char kEndTimeField[] = "End Time";
constexpr char kTimeLimitField[] = "Time Limit";
constexpr char kElapsedTimeField[] = "Elapsed Time";
constexpr char kTimedOutField[] = "Timed Out";
constexpr char kIsKeyField[] = "IsKey";

// The first three pieces of text split at separator, each read as a number truncated toward
// zero; missing pieces are 0. Pieces are bounded so that forged values cannot overflow the sums
// made of them.
void ClockPieces(const VYNString& text, char separator, int64_t pieces[3]) {
  constexpr double kBound = 1e9;
  uint32_t at = 0;
  for (int i = 0; i < 3; ++i) {
    pieces[i] = 0;
    if (at > text.Length()) continue;
    uint32_t end = text.Length();
    text.Find(separator, at, VYNString::kToEnd, 0, &end);
    const double value = std::trunc(text.Substring(at, end - at).ToFloat());
    if (!std::isnan(value))
      pieces[i] = static_cast<int64_t>(std::fmax(-kBound, std::fmin(kBound, value)));
    at = end + 1;
  }
}

int64_t SecondsOfClock(const VYNString& text) {
  int64_t p[3];
  ClockPieces(text, ':', p);
  return p[0] * 3600 + p[1] * 60 + p[2];
}

int64_t DayNumberOf(const VYNString& date) {
  int64_t p[3];
  ClockPieces(date, '/', p);
  for (int64_t& piece : p) piece = piece < 0 ? 0 : (piece > 999999 ? 999999 : piece);
  return VYNDayNumber(static_cast<uint32_t>(p[0]), static_cast<uint32_t>(p[1]),
                      static_cast<uint32_t>(p[2]));
}

VYNString TwoDigits(uint64_t value) {
  return (value < 10 ? "0" : "") + VYNString::FromInteger(static_cast<uint32_t>(value));
}

// Closes the grade database on every way out of composite grading.
class GradeDatabase {
 public:
  explicit GradeDatabase(const module::DatabaseHost& db) : db_(db) {}
  ~GradeDatabase() { Close(); }
  GradeDatabase(const GradeDatabase&) = delete;
  GradeDatabase& operator=(const GradeDatabase&) = delete;

  // Opens an existing grade database. The host's open makes a missing database, so one that
  // comes back without fields was made just now: it is deleted again and counts as absent.
  bool Open(const VYNString& name) {
    if (db_.Open(name, VYN_OPEN_NORMAL, &handle_) != VYN_OK) return false;
    open_ = true;
    if (db_.FieldCount(&handle_) != 0) return true;
    Close();
    db_.Delete(name);
    return false;
  }
  void Close() {
    if (open_) db_.Close(&handle_);
    open_ = false;
  }
  bool Has(const char* field) {
    uint32_t index = 0;
    return db_.FieldIndex(&handle_, field, &index) == VYN_OK;
  }
  module::DatabaseHandle* handle() { return &handle_; }

 private:
  const module::DatabaseHost& db_;
  module::DatabaseHandle handle_ = 0;
  bool open_ = false;
};

// The question records of the quiz (definition false), in the storage's order.
module::SearchExpression QuestionRecords(const Console& console, const VYNString& quiz,
                                         int32_t type) {
  module::SearchExpression search = QuizRecords(console, quiz, type);
  search.FlagEquals(kDefinitionRecordField, false);
  return search;
}

// The submitted answer to the current question record: false when its argument was not posted.
bool SubmittedAnswer(const Console& console, VYNString* post_argument, VYNString* value) {
  *post_argument = console.db.GetText(console.storage, kQuestionIdField);
  return !post_argument->IsEmpty() &&
         console.host.FormArgument(VYNIdentifier(*post_argument), 0, value);
}

// Adds the current question's points to total when value is its answer.
void Score(const Console& console, const VYNString& value, VYNDecimal* total) {
  const VYNString answer = console.db.GetText(console.storage, kAnswerField);
  if (value.Compare(answer, true) != VYNString::kEqual) return;
  total->Add(module::DecimalField(console.db, console.storage, kPointValueField, kPointsPrecision,
                                  kPointsScale));
}

VYNCode GradeCustom(Console& console, const VYNString& quiz) {
  const module::DatabaseHost& db = console.db;
  db.ClearSearch(console.storage);
  if (db.Search(console.storage, QuestionRecords(console, quiz, kCustomQuiz).Text()) != VYN_OK ||
      db.MoveFirst(console.storage) != VYN_OK) {
    return VYN_OK;
  }
  VYNDecimal total(kPointsPrecision, kPointsScale, "0");
  do {
    VYNString post_argument, value;
    if (SubmittedAnswer(console, &post_argument, &value)) Score(console, value, &total);
  } while (db.MoveNext(console.storage) == VYN_OK);
  *console.output = total.ToText();
  return VYN_OK;
}

// The name of the quiz's grade database, from its definition record; false when the quiz has
// none (no such composite quiz).
bool GradeDatabaseName(Console& console, const VYNString& quiz, VYNString* name) {
  module::SearchExpression search = QuizRecords(console, quiz, kCompositeQuiz);
  search.FlagEquals(kDefinitionRecordField, true);
  console.db.ClearSearch(console.storage);
  if (console.db.Search(console.storage, search.Text()) != VYN_OK ||
      console.db.MoveFirst(console.storage) != VYN_OK) {
    return false;
  }
  const VYNString key = console.db.GetText(console.storage, kQuestionIdField);
  if (key.IsEmpty()) return false;
  *name = module::DatabaseName(key);
  return true;
}

// The time limit text of the answer key record, or "" when there is none.
VYNString TimeLimit(const module::DatabaseHost& db, GradeDatabase* grades) {
  module::SearchExpression search;
  search.FlagEquals(kIsKeyField, true);
  if (db.Search(grades->handle(), search.Text()) != VYN_OK ||
      db.MoveFirst(grades->handle()) != VYN_OK || !grades->Has(kTimeLimitField)) {
    return VYNString();
  }
  return db.GetText(grades->handle(), kTimeLimitField);
}

// Fills the new record's identification, times and grade, each field only when the database
// has it (the grade always; the elapsed time and time-out whenever the time limit is kept).
void FillGradeRecord(const Console& console, GradeDatabase* grades, const VYNString& time_limit,
                     const VYNDecimal& total) {
  const module::DatabaseHost& db = console.db;
  module::DatabaseHandle* h = grades->handle();
  const auto copy_posted = [&](const char* field, const char* argument, VYNString* read) {
    VYNString value;
    if (!grades->Has(field) || !console.host.FormArgument(VYNIdentifier(argument), 0, &value)) {
      return;
    }
    db.SetText(h, field, value);
    if (read != nullptr) *read = value;
  };
  copy_posted(kLastNameField, kLastNameArgument, nullptr);
  copy_posted(kFirstNameField, kFirstNameArgument, nullptr);
  copy_posted(kIdField, kIdArgument, nullptr);
  VYNString start_date, start_time;
  copy_posted(kStartDateField, kStartDateArgument, &start_date);
  copy_posted(kStartTimeField, kStartTimeArgument, &start_time);

  const VYNDateTime now = VYNDateTime::Now();
  const VYNString end_date = now.Format(VYNDateTime::kDateTemplate);
  const VYNString end_time = now.Format(VYNDateTime::kTimeTemplate);
  if (grades->Has(kEndDateField)) db.SetText(h, kEndDateField, end_date);
  if (grades->Has(kEndTimeField)) db.SetText(h, kEndTimeField, end_time);

  if (grades->Has(kTimeLimitField)) {
    db.SetText(h, kTimeLimitField, time_limit);
    const AttemptTime attempt =
        MeasureAttempt(start_date, start_time, end_date, end_time, time_limit);
    db.SetText(h, kElapsedTimeField, attempt.elapsed);
    db.SetFlag(h, kTimedOutField, attempt.timed_out);
  }
  db.SetText(h, kGradeField, total.ToText());
}

VYNCode GradeComposite(Console& console, const VYNString& quiz) {
  const module::DatabaseHost& db = console.db;
  VYNString grades_name;
  if (!GradeDatabaseName(console, quiz, &grades_name)) return VYN_OK;

  db.ClearSearch(console.storage);
  if (db.Search(console.storage, QuestionRecords(console, quiz, kCompositeQuiz).Text()) != VYN_OK) {
    return VYN_OK;
  }
  GradeDatabase grades(db);
  if (!grades.Open(grades_name)) return VYN_OK;

  const VYNString time_limit = TimeLimit(db, &grades);
  db.CreateRecord(grades.handle());
  VYNDecimal total(kPointsPrecision, kPointsScale, "0");
  if (db.MoveFirst(console.storage) == VYN_OK) {
    do {
      VYNString post_argument, value;
      if (!SubmittedAnswer(console, &post_argument, &value)) continue;
      Score(console, value, &total);
      // Ignored when it fails: a quiz printed before this question was added has no field
      // for it.
      db.SetText(grades.handle(), post_argument, value);
    } while (db.MoveNext(console.storage) == VYN_OK);
  }
  FillGradeRecord(console, &grades, time_limit, total);

  const VYNCode result = db.AddRecord(grades.handle());
  if (result == VYN_VUnq) {
    // A refused submission shows no grade: answering again under a stored ID would otherwise
    // let a student try answers out without the teacher ever seeing the attempts.
    console.host.ReportError("You may only submit a quiz one time.",
                             "This action cannot be bypassed.");
    return VYN_VGen;
  }
  *console.output = total.ToText();
  return result;
}

}  // namespace

AttemptTime MeasureAttempt(const VYNString& start_date, const VYNString& start_time,
                           const VYNString& end_date, const VYNString& end_time,
                           const VYNString& time_limit) {
  int64_t end = SecondsOfClock(end_time);
  // Without a start date the attempt is taken to have begun on the day it ended: a form that
  // records the start time alone must not count the days since the calendar's epoch.
  if (!start_date.IsEmpty() && start_date.Compare(end_date, true) != VYNString::kEqual) {
    end += (DayNumberOf(end_date) - DayNumberOf(start_date)) * 86400;
  }
  const int64_t elapsed = end - SecondsOfClock(start_time);
  AttemptTime attempt;
  if (elapsed < 0) {
    // An end before the start (a changed clock, a forged start) has no elapsed time to show; it
    // is not trusted to be within the limit either.
    attempt.elapsed = "00:00:00";
    attempt.timed_out = true;
    return attempt;
  }
  const uint64_t e = elapsed > UINT32_MAX ? UINT32_MAX : static_cast<uint64_t>(elapsed);
  attempt.elapsed =
      TwoDigits(e / 3600) + ":" + TwoDigits((e % 3600) / 60) + ":" + TwoDigits(e % 60);
  attempt.timed_out = elapsed > SecondsOfClock(time_limit);
  return attempt;
}

VYNCode GradeQuiz(const module::Host& host, module::DatabaseCycle* cycle, const VYNString& owner,
                  bool custom, VYNString* output) {
  VYNString quiz;
  if (!host.RequiredParameter(kNameParameter, &quiz)) return VYN_VMRP;

  module::DatabaseHandle* storage = nullptr;
  const VYNCode opened =
      cycle->Open(kStorageDatabase, kStorageFields, kStorageFieldCount, &storage);
  if (opened != VYN_OK) return opened;

  Console console{host, cycle->db(), owner, kDefaultDisplayLimit, nullptr, storage, output};
  return custom ? GradeCustom(console, quiz) : GradeComposite(console, quiz);
}

}  // namespace tags::quiz
