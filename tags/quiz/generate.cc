// Composite quizzes: creation, deletion, and filling them with random databank questions.
//
// A composite quiz is its definition record in the quiz storage (holding the key of its grade
// database) and one record per question, copied from the databank. Generation draws distinct
// positions in the databank's search result at random and copies the question at each; only the
// draw itself is serialised (the process-wide question generator), never the copying.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/random.h"
#include "module/database.h"
#include "module/html.h"
#include "tags/quiz/console_html.h"
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {
namespace {

using module::HtmlText;
using module::SearchExpression;

const char kQuestionCountArgument[] = "vynQuiz_QuestionCount";
const char kMinimumDifficultyArgument[] = "vynQuiz_MinimumDifficulty";
const char kMaximumDifficultyArgument[] = "vynQuiz_MaximumDifficulty";

// A maximum difficulty that reads as 0 ("Ignore", empty) stands for no upper bound.
constexpr int32_t kNoMaximumDifficulty = 11;

// The quiz name of the request. A form posts an empty box as an empty name; a quiz of that name
// could be neither listed nor deleted, so it counts as no name.
bool ReadQuizName(const Console& console, VYNString* name) {
  return Required(console, kQuizNameArgument, name);
}

// A number typed into the form: its leading decimal value, truncated, held within 32 bits so
// that no text can make the conversion overflow.
int32_t TruncatedNumber(const VYNString& text) {
  const double value = std::trunc(text.ToFloat());
  if (!(value == value)) return 0;  // NaN
  if (value <= INT32_MIN) return INT32_MIN;
  if (value >= INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// What one generation run draws from and adds.
struct Request {
  VYNString quiz;
  int32_t count = 0;       // questions to add
  VYNString point_value;   // of every added question, as decimal text
  uint32_t available = 0;  // questions matching the criteria (the databank's search result)
};

// Reads the form and searches the databank for the matching questions. *ready stays false when
// nothing is to be added: a required argument is missing, the count is 0 or below, the search
// fails, or there are too few matching questions (then the list page says so).
VYNCode PrepareDraws(Console& console, Request* request, bool* ready) {
  *ready = false;
  const module::Host& host = console.host;
  VYNString count_text;
  VYNString point_text;
  if (!ReadQuizName(console, &request->quiz) ||
      !host.FormArgument(VYNIdentifier(kQuestionCountArgument), 0, &count_text) ||
      !host.FormArgument(VYNIdentifier(kPointValueArgument), 0, &point_text)) {
    return VYN_OK;
  }
  request->count = TruncatedNumber(count_text);
  request->point_value = VYNString::FromSignedInteger(TruncatedNumber(point_text));
  // Nothing to draw; drawing would also take a remainder by a count of 0 when nothing matches.
  if (request->count <= 0) return VYN_OK;

  const VYNString category = Posted(console, kCategoryArgument);
  // Absent bounds read as 0: no lower bound, and (below) no upper bound.
  const int32_t minimum = TruncatedNumber(Posted(console, kMinimumDifficultyArgument));
  int32_t maximum = TruncatedNumber(Posted(console, kMaximumDifficultyArgument));
  if (maximum == 0) maximum = kNoMaximumDifficulty;

  SearchExpression e;
  e.Equals(kUsernameField, console.owner)
      .FlagEquals(kDefinitionRecordField, false)
      .AtMost(kDifficultyField, VYNString::FromSignedInteger(maximum))
      .AtLeast(kDifficultyField, VYNString::FromSignedInteger(minimum));
  if (!category.IsEmpty()) e.Equals(kCategoryField, category);
  // Any fixed order of the found questions serves the draws. Ordered by difficulty, the host can
  // walk the difficulty index to a drawn position; in record order it sorts every match again for
  // each of the two moves of every draw.
  e.OrderBy(kDifficultyField);
  console.db.ClearSearch(console.bank);
  if (console.db.Search(console.bank, e.Text()) != VYN_OK) return VYN_OK;

  request->available = console.db.SearchResultCount(console.bank);
  if (request->available < static_cast<uint32_t>(request->count)) {
    host.SetPageVariable(kErrorMessageVariable,
                         "There were not enough questions matching the given criteria to generate "
                         "a quiz containing " +
                             VYNString::FromInteger(static_cast<uint32_t>(request->count)) +
                             " questions.");
    return VYN_OK;
  }
  *ready = true;
  return VYN_OK;
}

// The first number after the quiz's questions: one more than both their count and their highest
// number, so that a quiz whose numbering has a gap (a question deleted) gets no number twice.
uint32_t NextQuestionNumber(Console& console, const VYNString& quiz) {
  SearchExpression e;
  e.Equals(kQuizNameField, quiz)
      .Equals(kTypeField, VYNString::FromInteger(kCompositeQuiz))
      .Equals(kUsernameField, console.owner)
      .FlagEquals(kDefinitionRecordField, false)
      .OrderBy(kQuestionNumberField);
  console.db.ClearSearch(console.storage);
  if (console.db.Search(console.storage, e.Text()) != VYN_OK) return 1;
  uint32_t next = console.db.SearchResultCount(console.storage);
  if (console.db.MoveLast(console.storage) == VYN_OK) {
    const int32_t last = TruncatedNumber(console.db.GetText(console.storage, kQuestionNumberField));
    if (last > 0 && static_cast<uint32_t>(last) > next) next = static_cast<uint32_t>(last);
  }
  return next + 1;
}

// Copies the databank's current question into the quiz as question number.
VYNCode CopyQuestion(Console& console, const Request& request, uint32_t number) {
  const module::DatabaseHost& db = console.db;
  module::DatabaseHandle* bank = console.bank;
  module::DatabaseHandle* storage = console.storage;
  VYNCode r = db.CreateRecord(storage);
  if (r == VYN_OK) r = db.SetText(storage, kQuizNameField, request.quiz);
  if (r == VYN_OK) r = db.SetText(storage, kUsernameField, console.owner);
  if (r == VYN_OK) r = db.SetText(storage, kQuestionNumberField, VYNString::FromInteger(number));
  for (const char* field : {kQuestionIdField, kQuestionField, kAnswerListField, kAnswerField}) {
    if (r == VYN_OK) r = db.SetText(storage, field, db.GetText(bank, field));
  }
  if (r == VYN_OK) r = db.SetText(storage, kPointValueField, request.point_value);
  if (r == VYN_OK) r = db.SetFlag(storage, kDefinitionRecordField, false);
  if (r == VYN_OK) r = db.SetSigned(storage, kTypeField, kCompositeQuiz);
  if (r == VYN_OK)
    r = db.SetSigned(storage, kDifficultyField, db.GetSigned(bank, kDifficultyField));
  if (r == VYN_OK)
    r = db.SetText(storage, kImageLocationField, db.GetText(bank, kImageLocationField));
  if (r == VYN_OK) r = db.AddRecord(storage);
  return r;
}

// Adds request.count questions drawn from the databank's search, numbered from first_number in
// the order drawn. No position is drawn twice.
VYNCode DrawQuestions(Console& console, const Request& request, uint32_t first_number) {
  const uint32_t available = request.available;
  const uint32_t wanted = static_cast<uint32_t>(request.count);
  std::vector<uint32_t> taken;  // positions already drawn, sorted
  taken.reserve(wanted);
  uint32_t number = first_number;
  uint32_t added = 0;
  // Every position can be drawn once; when all are taken and some could not be reached (records
  // deleted meanwhile under a host that lets that happen), drawing again would never end.
  while (added < wanted && taken.size() < available) {
    const uint32_t position = VYNQuizQuestionRandom().Next() % available;
    auto at = std::lower_bound(taken.begin(), taken.end(), position);
    if (at != taken.end() && *at == position) continue;
    taken.insert(at, position);

    if (console.db.MoveFirst(console.bank) != VYN_OK) continue;
    if (position > 0 && console.db.Skip(console.bank, position) != VYN_OK) continue;
    VYNCode r = CopyQuestion(console, request, number);
    if (r != VYN_OK) return r;
    ++number;
    ++added;
  }
  return VYN_OK;
}

// One labelled field row and the spacer row after it.
void FieldRow(const char* label, const VYNString& control, VYNString* out) {
  out->Append(VYNString("\r\n<tr><td align=\"right\" width=\"264\">") + label +
              "</td><td align=\"left\" width=\"264\">" + control + "</td></tr>");
  out->Append("\r\n<tr><td colspan=\"2\">&nbsp;</td></tr>");
}

VYNString Option(const VYNString& value, const VYNString& label) {
  return "<option value=\"" + HtmlText(value) + "\">" + HtmlText(label) + "</option>";
}

VYNString DifficultySelect(const char* name) {
  VYNString select = VYNString("<select name=\"") + name + "\">" + Option("", "Ignore");
  for (uint32_t level = 1; level <= 10; ++level) {
    select.Append(Option(VYNString::FromInteger(level), VYNString::FromInteger(level)));
  }
  select.Append("</select>");
  return select;
}

}  // namespace

VYNCode CreateCompositeQuiz(Console& console) {
  VYNString name;
  if (!ReadQuizName(console, &name)) return VYN_OK;
  const module::DatabaseHost& db = console.db;
  module::DatabaseHandle* storage = console.storage;
  db.ClearSearch(storage);
  VYNCode r = db.Search(storage, QuizRecords(console, name, kCompositeQuiz).Text());
  if (r != VYN_OK) return r;
  if (db.MoveFirst(storage) == VYN_OK) return VYN_OK;  // the quiz exists

  // The key is made before the record: checking it searches the same database.
  VYNString key;
  r = NewGradeKey(console, &key);
  if (r == VYN_OK) r = db.CreateRecord(storage);
  if (r == VYN_OK) r = db.SetText(storage, kQuizNameField, name);
  if (r == VYN_OK) r = db.SetText(storage, kUsernameField, console.owner);
  if (r == VYN_OK) r = db.SetText(storage, kQuestionIdField, key);
  if (r == VYN_OK) r = db.SetText(storage, kPointValueField, "0");
  if (r == VYN_OK) r = db.SetFlag(storage, kDefinitionRecordField, true);
  if (r == VYN_OK) r = db.SetSigned(storage, kTypeField, kCompositeQuiz);
  if (r == VYN_OK) r = db.AddRecord(storage);
  return r;
}

VYNCode DeleteCompositeQuiz(Console& console) {
  VYNString name;
  if (!ReadQuizName(console, &name)) return VYN_OK;
  return DeleteFound(console, console.storage, QuizRecords(console, name, kCompositeQuiz));
}

VYNCode Generate(Console& console) {
  // The criteria are checked before the quiz is replaced: a request that can add nothing (too
  // few matching questions, a count of 0) leaves the existing quiz as it was.
  Request request;
  bool ready = false;
  VYNCode r = PrepareDraws(console, &request, &ready);
  if (r != VYN_OK || !ready) return r;
  r = DeleteCompositeQuiz(console);
  if (r == VYN_OK) r = CreateCompositeQuiz(console);
  if (r == VYN_OK) r = DrawQuestions(console, request, 1);
  return r;
}

VYNCode Populate(Console& console) {
  Request request;
  bool ready = false;
  VYNCode r = PrepareDraws(console, &request, &ready);
  if (r != VYN_OK || !ready) return r;
  return DrawQuestions(console, request, NextQuestionNumber(console, request.quiz));
}

void GenerationFormPage(Console& console) {
  VYNString name;
  if (!ReadQuizName(console, &name)) return;
  SearchExpression definitions;
  definitions.Equals(kUsernameField, console.owner).FlagEquals(kDefinitionRecordField, true);
  const std::vector<VYNString> categories =
      SortedNames(console, console.bank, definitions, kCategoryField);

  VYNString* out = console.output;
  out->Append("\r\n<center>\r\n<form method=\"post\">" +
              module::HiddenInput(kQuizNameArgument, name) +
              "\r\n<table bgcolor=\"#ffffff\" border=\"0\" cellpadding=\"2\" cellspacing=\"2\" "
              "width=\"528\">\r\n<tr><th bgcolor=\"#999999\" colspan=\"2\">" +
              QuotedName(name) + " Composite Quiz</th></tr>");
  out->Append("\r\n<tr><td colspan=\"2\">&nbsp;</td></tr>");
  FieldRow("Question Count:&nbsp;", TextInput(kQuestionCountArgument, 3, 3, "20"), out);
  FieldRow("Question Point Value:&nbsp;", TextInput(kPointValueArgument, 3, 3, "5"), out);
  VYNString select = VYNString("<select name=\"") + kCategoryArgument + "\">" + Option("", "All");
  for (const VYNString& category : categories) select.Append(Option(category, category));
  select.Append("</select>");
  FieldRow("Category:&nbsp;", select, out);
  FieldRow("Minimum Difficulty:&nbsp;", DifficultySelect(kMinimumDifficultyArgument), out);
  FieldRow("Maximum Difficulty:&nbsp;", DifficultySelect(kMaximumDifficultyArgument), out);
  out->Append(
      "\r\n<tr><td colspan=\"2\" align=\"center\"><font size=\"-1\" color=\"#ff0000\">*Note:  If "
      "you generate a quiz over an existing quiz, the existing quiz will be deleted.</font>"
      "</td></tr>");
  out->Append("\r\n<tr bgcolor=\"#cccccc\"><td colspan=\"2\" align=\"center\"><table><tr><td>" +
              ActionButton(kActionGenerate, "Generate") + "</td><td>" +
              ActionButton(kActionPopulate, "Populate") + "</td><td>" +
              ActionButton(kActionCompositeQuizList, "Cancel") + "</td></tr></table></td></tr>");
  out->Append("\r\n</table>\r\n</form>\r\n</center>");
}

}  // namespace tags::quiz
