// Custom quizzes: quizzes written as hand-made forms, described question by question. A custom
// question names the form's post argument that carries the answer ("QuestionID"), the value
// posted for a right answer and its points.
#include "module/console_html.h"
#include "module/html.h"
#include "tags/quiz/console_html.h"
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {
namespace {

using module::HiddenInput;
using module::HtmlText;

// The posted fields of one custom question.
struct CustomQuestion {
  // The quiz name. Each search pairs it with the console owner and the custom type.
  VYNString quiz;
  VYNString number;  // as the storage keeps it
  // The name of the form argument that the hand-made quiz form posts this question's answer under.
  // It is stored in the QuestionID field.
  VYNString post_argument;
  // The value posted for a right answer, stored exactly as posted.
  VYNString answer;
  // Points for a right answer. Like number, DecimalText rewrites it before it is stored.
  VYNString points;
};

// Fills q from five posted arguments. The || chain stops at the first one that is absent or empty
// and returns false, leaving the later fields unset. Every caller then returns VYN_OK and writes
// nothing.
bool ReadPostedQuestion(const Console& console, CustomQuestion* q) {
  if (!Required(console, kQuizNameArgument, &q->quiz) ||
      !Required(console, kQuestionNumberArgument, &q->number) ||
      !Required(console, kPostArgumentNameArgument, &q->post_argument) ||
      !Required(console, kAnswerArgument, &q->answer) ||
      !Required(console, kPointValueArgument, &q->points)) {
    return false;
  }
  // Both numbers are rewritten to the decimal text the storage keeps, so the QuestionNumber
  // comparison in NumberedQuestion matches the stored text.
  q->number = DecimalText(q->number);
  q->points = DecimalText(q->points);
  return true;
}

// The question records of that number; definition records never match, so no number posted
// reaches the quiz's own record.
module::SearchExpression NumberedQuestion(const Console& console, const VYNString& quiz,
                                          const VYNString& number) {
  // Starts from this owner's records of the quiz and the custom type, then narrows them to the one
  // question number.
  module::SearchExpression search = QuizRecords(console, quiz, kCustomQuiz);
  search.Equals(kQuestionNumberField, number).FlagEquals(kDefinitionRecordField, false);
  return search;
}

// Finds the question of q's number; a failed search is the result, a missing one *found false.
VYNCode FindQuestion(const Console& console, const CustomQuestion& q, bool* found) {
  // Clearing drops the previous search so that the result holds only this question. On success
  // MoveFirst also makes the match the storage's current record, which UpdateCustomQuestion
  // rewrites in place.
  console.db.ClearSearch(console.storage);
  const VYNCode r =
      console.db.Search(console.storage, NumberedQuestion(console, q.quiz, q.number).Text());
  *found = r == VYN_OK && console.db.MoveFirst(console.storage) == VYN_OK;
  return r;
}

// Sets every field of a custom question on the storage's current record. Each call runs only after
// the previous one succeeded, so the first failing code is returned and the rest are skipped. It
// neither adds nor updates the record; the caller does that afterwards.
VYNCode WriteQuestion(const Console& console, const CustomQuestion& q) {
  const module::DatabaseHost& db = console.db;
  module::DatabaseHandle* storage = console.storage;
  VYNCode r = db.SetText(storage, kQuizNameField, q.quiz);
  if (r == VYN_OK) r = db.SetText(storage, kUsernameField, console.owner);
  if (r == VYN_OK) r = db.SetText(storage, kQuestionNumberField, q.number);
  if (r == VYN_OK) r = db.SetText(storage, kPointValueField, q.points);
  if (r == VYN_OK) r = db.SetText(storage, kQuestionIdField, q.post_argument);
  if (r == VYN_OK) r = db.SetText(storage, kAnswerField, q.answer);
  // The false flag marks the record as a question. That keeps it out of the quiz list's definition
  // search and within reach of NumberedQuestion.
  if (r == VYN_OK) r = db.SetFlag(storage, kDefinitionRecordField, false);
  if (r == VYN_OK) r = db.SetSigned(storage, kTypeField, kCustomQuiz);
  return r;
}

}  // namespace

// Writes the owner's custom quizzes as a list: a header row, a form to create a quiz by name, then
// one row per quiz name with Edit and Delete buttons.
void CustomQuizListPage(Console& console) {
  VYNString* out = console.output;
  const char* wide = " width=\"50%\"";
  module::ConsoleFrameStart(out);
  out->Append("\r\n<tr>" + HeaderCell("Custom Quiz Name", wide) + HeaderCell("Operation", wide) +
              "</tr>");
  out->Append("\r\n<tr bgcolor=\"#ffffff\"><td colspan=\"2\"><form method=\"post\">" +
              TextInput(kQuizNameArgument, 30, 25, "") + " " +
              ActionButton(kActionCreateCustomQuiz, "Create") + ActionButton(kActionHome, "Back") +
              "</form></td></tr>");
  // The definition records of this owner and the custom type are the quizzes themselves. Their
  // question records carry the flag false, so they never show up here.
  module::SearchExpression definitions;
  definitions.Equals(kUsernameField, console.owner)
      .FlagEquals(kDefinitionRecordField, true)
      .Equals(kTypeField, VYNString::FromSignedInteger(kCustomQuiz));
  uint32_t row = 0;
  for (const VYNString& name : SortedNames(console, console.storage, definitions, kQuizNameField)) {
    // Each row's form posts the quiz name back as a hidden field, so the edit or delete step
    // chosen by the button knows which quiz is meant.
    module::ConsoleDataRow(row++, name,
                           HiddenInput(kQuizNameArgument, name) +
                               ActionButton(kActionCustomQuizEditor, "Edit") +
                               ActionButton(kActionAskDeleteCustomQuiz, "Delete"),
                           out);
  }
  module::ConsoleFrameEnd(out);
}

// Returns VYN_OK without writing when the name is absent or empty, or when any record of that quiz
// already exists. Otherwise it adds one definition record.
VYNCode CreateCustomQuiz(Console& console) {
  VYNString quiz;
  if (!Required(console, kQuizNameArgument, &quiz)) return VYN_OK;
  const module::DatabaseHost& db = console.db;
  module::DatabaseHandle* storage = console.storage;
  // QuizRecords does not filter on the definition flag, so a record of either kind, definition or
  // question, makes the name count as taken.
  db.ClearSearch(storage);
  VYNCode r = db.Search(storage, QuizRecords(console, quiz, kCustomQuiz).Text());
  if (r != VYN_OK) return r;
  if (db.SearchResultCount(storage) > 0) return VYN_OK;  // it exists already
  r = db.CreateRecord(storage);
  if (r == VYN_OK) r = db.SetText(storage, kQuizNameField, quiz);
  if (r == VYN_OK) r = db.SetText(storage, kUsernameField, console.owner);
  if (r == VYN_OK) r = db.SetText(storage, kPointValueField, "0");
  if (r == VYN_OK) r = db.SetFlag(storage, kDefinitionRecordField, true);
  if (r == VYN_OK) r = db.SetSigned(storage, kTypeField, kCustomQuiz);
  if (r == VYN_OK) r = db.AddRecord(storage);
  return r;
}

// Asks before deleting. The name is escaped in the message and carried hidden to the Yes button,
// while No returns to the quiz list.
void AskDeleteCustomQuizPage(Console& console) {
  const VYNString quiz = Posted(console, kQuizNameArgument);
  module::ConsoleConfirmation(
      "Are you sure you want to delete the \"" + HtmlText(quiz) + "\" quiz?",
      HiddenInput(kQuizNameArgument, quiz), ActionButton(kActionDeleteCustomQuiz, "Yes"),
      ActionButton(kActionCustomQuizList, "No"), console.output);
}

// QuizRecords matches the definition and every question of the quiz, so one call removes the whole
// quiz.
VYNCode DeleteCustomQuiz(Console& console) {
  VYNString quiz;
  if (!Required(console, kQuizNameArgument, &quiz)) return VYN_OK;
  return DeleteFound(console, console.storage, QuizRecords(console, quiz, kCustomQuiz));
}

// Writes the editor of one custom quiz. It shows an add form, one Update/Delete form per question
// on the posted page and the pager, and finally sets the next-number page variable.
void CustomQuizEditorPage(Console& console) {
  VYNString* out = console.output;
  const module::DatabaseHost& db = console.db;
  module::DatabaseHandle* storage = console.storage;
  const VYNString quiz = Posted(console, kQuizNameArgument);
  // An absent or unreadable page is 0. The page and the quiz ride in state, which is hidden in
  // every row's form, so each button returns to the same page.
  const uint32_t page = PostedPage(console, kPageArgument);
  const VYNString state = HiddenInput(kQuizNameArgument, quiz) +
                          HiddenInput(kPageArgument, VYNString::FromInteger(page));

  module::ConsoleFrameStart(out);
  out->Append("\r\n<tr>" + HeaderCell("Question #") + HeaderCell("Post Argument Name") +
              HeaderCell("Answer") + HeaderCell("Points") +
              HeaderCell("<font color=\"#ffffff\">" + HtmlText(quiz) + "</font>") + "</tr>");
  // The number box offers the number after the last question; the page variable it shows is set
  // once the rows below have been read.
  out->Append("\r\n<tr bgcolor=\"#ffffff\"><form method=\"post\"><td>" + state +
              TextInput(kQuestionNumberArgument, 2, 4,
                        VYNString("{vynGet name=\"") + kNextQuestionNumberVariable +
                            "\" defaultValue=\"1\"}") +
              "</td><td>" + TextInput(kPostArgumentNameArgument, 10, 25, "") + "</td><td>" +
              TextInput(kAnswerArgument, 10, 25, "") + "</td><td>" +
              TextInput(kPointValueArgument, 2, 3, "") + "</td><td>" +
              ActionButton(kActionAddCustomQuestion, "Add") +
              ActionButton(kActionCustomQuizList, "Back") + "</td></form></tr>");

  db.ClearSearch(storage);
  bool more = false;
  // When the search fails no rows are written and more stays false, so the pager can offer at most
  // the "<<" form.
  if (db.Search(storage, QuizQuestions(console, quiz, kCustomQuiz).Text()) == VYN_OK) {
    more = ForEachRowOfPage(console, storage, page, [&](uint32_t row) {
      // The number is shown as text and posted hidden rather than as an input. Update therefore
      // rewrites the question of that number and cannot renumber it.
      const VYNString number = db.GetText(storage, kQuestionNumberField);
      out->Append(
          VYNString("\r\n<tr bgcolor=\"") + module::ConsoleRowColor(row) +
          "\"><form method=\"post\"><td>" + state + HiddenInput(kQuestionNumberArgument, number) +
          HtmlText(number) + "</td><td>" +
          TextInput(kPostArgumentNameArgument, 10, 25,
                    HtmlText(db.GetText(storage, kQuestionIdField))) +
          "</td><td>" +
          TextInput(kAnswerArgument, 10, 25, HtmlText(db.GetText(storage, kAnswerField))) +
          "</td><td>" +
          TextInput(kPointValueArgument, 2, 3, HtmlText(db.GetText(storage, kPointValueField))) +
          "</td><td>" + ActionButton(kActionUpdateCustomQuestion, "Update") +
          ActionButton(kActionAskDeleteCustomQuestion, "Delete") + "</td></form></tr>");
    });
  }
  // Only the quiz name is handed over, because the pager's forms carry their own page - 1 and page
  // + 1.
  PagerRow(5, HiddenInput(kQuizNameArgument, quiz), page, more, kActionCustomQuizEditor, out);
  module::ConsoleFrameEnd(out);

  // LastQuestion runs its own search after the rows have been read. For example, a last question
  // numbered 7 gives "8", and a quiz with no questions gives "1", the same as the vynGet default.
  VYNString next;
  VYNString points;
  LastQuestion(console, quiz, kCustomQuiz, &next, &points);
  console.host.SetPageVariable(kNextQuestionNumberVariable, next);
}

// Adds a question only when all five arguments are posted and no question holds that number. A
// missing argument or a taken number returns VYN_OK with nothing written.
VYNCode AddCustomQuestion(Console& console) {
  CustomQuestion q;
  if (!ReadPostedQuestion(console, &q)) return VYN_OK;
  bool found = false;
  VYNCode r = FindQuestion(console, q, &found);
  if (r != VYN_OK || found) return r;  // a number already taken is left alone
  // CreateRecord starts a new current record for WriteQuestion to fill, and AddRecord then stores
  // it. A failing step stops the rest.
  r = console.db.CreateRecord(console.storage);
  if (r == VYN_OK) r = WriteQuestion(console, q);
  if (r == VYN_OK) r = console.db.AddRecord(console.storage);
  return r;
}

// FindQuestion leaves the matching question current, so WriteQuestion rewrites its fields before
// UpdateRecord. A number with no question returns VYN_OK and changes nothing.
VYNCode UpdateCustomQuestion(Console& console) {
  CustomQuestion q;
  if (!ReadPostedQuestion(console, &q)) return VYN_OK;
  bool found = false;
  VYNCode r = FindQuestion(console, q, &found);
  if (r != VYN_OK || !found) return r;
  r = WriteQuestion(console, q);
  if (r == VYN_OK) r = console.db.UpdateRecord(console.storage);
  return r;
}

// The posted page travels hidden along with the quiz and the number, so the step that follows
// still knows which editor page was showing.
void AskDeleteCustomQuestionPage(Console& console) {
  const VYNString quiz = Posted(console, kQuizNameArgument);
  const VYNString number = Posted(console, kQuestionNumberArgument);
  module::ConsoleConfirmation("Are you sure you want to delete question number " +
                                  HtmlText(number) + " of the \"" + HtmlText(quiz) + "\" quiz?",
                              HiddenInput(kQuizNameArgument, quiz) +
                                  HiddenInput(kQuestionNumberArgument, number) +
                                  HiddenInput(kPageArgument, Posted(console, kPageArgument)),
                              ActionButton(kActionDeleteCustomQuestion, "Yes"),
                              ActionButton(kActionCustomQuizEditor, "No"), console.output);
}

// The number is normalized the same way as when it was added so that it matches the stored text.
// NumberedQuestion's flag test keeps this from deleting the quiz's own definition record.
VYNCode DeleteCustomQuestion(Console& console) {
  VYNString quiz;
  VYNString number;
  if (!Required(console, kQuizNameArgument, &quiz) ||
      !Required(console, kQuestionNumberArgument, &number)) {
    return VYN_OK;
  }
  return DeleteFound(console, console.storage,
                     NumberedQuestion(console, quiz, DecimalText(number)));
}

}  // namespace tags::quiz
