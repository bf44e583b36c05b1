// Composite quizzes' pages: the list, the editor, a question's view, and adding questions from
// the databank (category choice, the category's questions, one question, Add To Quiz). Creating,
// deleting and generating a composite quiz are generate.cc's.
//
// While the author browses the databank, "vynQuiz_PageNumber2" remembers the editor's page so
// that "Back" returns to it.
#include "module/console_html.h"
#include "module/html.h"
#include "tags/quiz/console_html.h"
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {
namespace {

using module::HiddenInput;
using module::HtmlText;

// Header-cell attribute used by the two-column pages (list, category choice, browser) so that each
// column takes half the table's width.
const char kWideHeader[] = " width=\"50%\"";

// A composite quiz's question of that databank key; the definition record, whose "QuestionID" is
// the grade key, never matches.
module::SearchExpression QuizQuestion(const Console& console, const VYNString& quiz,
                                      const VYNString& key) {
  // QuizRecords limits the search to this quiz's records of the composite type; the next line adds
  // the databank key and drops the definition record, all in the one expression.
  module::SearchExpression search = QuizRecords(console, quiz, kCompositeQuiz);
  search.Equals(kQuestionIdField, key).FlagEquals(kDefinitionRecordField, false);
  return search;
}

// Drops the handle's previous search, runs the new one and moves to its first result. Returns true
// only when both calls succeed, so callers read fields of the current record only after true.
bool FindFirst(const Console& console, module::DatabaseHandle* handle,
               const module::SearchExpression& search) {
  console.db.ClearSearch(handle);
  return console.db.Search(handle, search.Text()) == VYN_OK &&
         console.db.MoveFirst(handle) == VYN_OK;
}

// The owner's databank question of that key, made the bank's current record.
bool FindBankQuestion(const Console& console, const VYNString& key) {
  // The key is matched together with the owner, so a question of another owner with the same key
  // is never used.
  module::SearchExpression search;
  search.Equals(kQuestionIdField, key).Equals(kUsernameField, console.owner);
  return FindFirst(console, console.bank, search);
}

// The rows every question view shows: the text, each choice, the answer, difficulty and image.
void QuestionRows(const Console& console, module::DatabaseHandle* handle, const char* image_label,
                  VYNString* out) {
  const module::DatabaseHost& db = console.db;
  LabelRow("Question:", HtmlText(db.GetText(handle, kQuestionField)), out);
  // Only the first kMaxChoices choices are shown even if the stored list holds more; each gets its
  // letter from ChoiceLetter by its index.
  const std::vector<VYNString> choices = SplitChoices(db.GetText(handle, kAnswerListField));
  for (uint32_t i = 0; i < choices.size() && i < kMaxChoices; ++i) {
    LabelRow(("Answer " + ChoiceLetter(i) + ":").CString(), HtmlText(choices[i]), out);
  }
  LabelRow("Correct Answer:", HtmlText(db.GetText(handle, kAnswerField)), out);
  // Difficulty is a signed field and is shown as plain digits, so it needs no escaping.
  LabelRow("Difficulty:", VYNString::FromSignedInteger(db.GetSigned(handle, kDifficultyField)),
           out);
  // The caller supplies the label so that each view keeps its own wording.
  LabelRow(image_label, HtmlText(db.GetText(handle, kImageLocationField)), out);
}

// A view's frame: "<center>", the form with its hidden state, the table and its header.
void OpenView(const VYNString& state, const VYNString& header, VYNString* out) {
  // state is already HTML made of hidden inputs and goes in unescaped; the header spans four
  // columns, matching the ButtonBar(4, ...) both views end with.
  out->Append("\r\n<center>\r\n<form method=\"post\">" + state);
  out->Append(module::kConsoleTable);
  out->Append("\r\n<tr>" + HeaderCell(header, " colspan=\"4\"") + "</tr>");
}

// Closes, in reverse order, what OpenView opened.
void CloseView(VYNString* out) { out->Append("\r\n</table>\r\n</form>\r\n</center>"); }

// The editor's page: "vynQuiz_PageNumber2" while browsing the databank, else the page posted
// from the editor itself.
VYNString EditorPage(const Console& console) {
  // Only the presence of "vynQuiz_PageNumber2" decides the branch, whatever its value. Example:
  // the editor on page 3 posts "Add" with page 3; the category choice has no PageNumber2 and
  // returns 3; its "Select" buttons post PageNumber2=3; the browser then pages through the bank
  // with its own page argument while this still returns 3.
  VYNString page;
  if (console.host.FormArgument(VYNIdentifier(kEditorPageArgument), 0, &page)) {
    return VYNString::FromInteger(PostedPage(console, kEditorPageArgument));
  }
  return VYNString::FromInteger(PostedPage(console, kPageArgument));
}

}  // namespace

void CompositeQuizListPage(Console& console) {
  VYNString* out = console.output;
  module::ConsoleFrameStart(out);
  out->Append("\r\n<tr>" + HeaderCell("Composite Quiz Name", kWideHeader) +
              HeaderCell("Operation", kWideHeader) + "</tr>");
  // The create row: a quiz-name box whose name is posted with "Create", plus "Back" to the console
  // home.
  out->Append("\r\n<tr bgcolor=\"#ffffff\"><td colspan=\"2\"><form method=\"post\">" +
              TextInput(kQuizNameArgument, 30, 25, "") + " " +
              ActionButton(kActionCreateCompositeQuiz, "Create") +
              ActionButton(kActionHome, "Back") + "</form></td></tr>");
  // Only the owner's definition records of composite quizzes are listed, one row per quiz.
  module::SearchExpression definitions;
  definitions.Equals(kUsernameField, console.owner)
      .FlagEquals(kDefinitionRecordField, true)
      .Equals(kTypeField, VYNString::FromSignedInteger(kCompositeQuiz));
  uint32_t row = 0;
  for (const VYNString& name : SortedNames(console, console.storage, definitions, kQuizNameField)) {
    // Each row's buttons share a hidden input with that row's quiz name, so whichever button is
    // pressed acts on that quiz.
    module::ConsoleDataRow(row++, name,
                           HiddenInput(kQuizNameArgument, name) +
                               ActionButton(kActionCompositeQuizEditor, "Edit") +
                               ActionButton(kActionAskDeleteCompositeQuiz, "Delete") +
                               ActionButton(kActionGenerationForm, "Generate") +
                               ActionButton(kActionPrintForm, "Print"),
                           out);
  }
  VYNString message;
  // The error message is shown escaped, in red, under the rows, only when that page variable has
  // been set.
  if (console.host.PageVariable(kErrorMessageVariable, &message)) {
    out->Append("\r\n<tr><td colspan=\"2\"><font size=\"-1\" color=\"#ff0000\">*" +
                HtmlText(message) + "</font></td></tr>");
  }
  module::ConsoleFrameEnd(out);
}

void AskDeleteCompositeQuizPage(Console& console) {
  const VYNString quiz = Posted(console, kQuizNameArgument);
  // "Yes" posts the delete with the quiz name; "No" goes back to the list unchanged.
  module::ConsoleConfirmation(
      "Are you sure you want to delete the \"" + HtmlText(quiz) + "\" quiz?",
      HiddenInput(kQuizNameArgument, quiz), ActionButton(kActionDeleteCompositeQuiz, "Yes"),
      ActionButton(kActionCompositeQuizList, "No"), console.output);
}

void CompositeQuizEditorPage(Console& console) {
  VYNString* out = console.output;
  const module::DatabaseHost& db = console.db;
  module::DatabaseHandle* storage = console.storage;
  const VYNString quiz = Posted(console, kQuizNameArgument);
  const uint32_t page = PostedPage(console, kPageArgument);
  // Every form on the page carries the quiz name and current page, so each action returns the
  // editor to the same page.
  const VYNString state = HiddenInput(kQuizNameArgument, quiz) +
                          HiddenInput(kPageArgument, VYNString::FromInteger(page));

  module::ConsoleFrameStart(out);
  out->Append("\r\n<tr>" + HeaderCell("Question #") + HeaderCell("Question") +
              HeaderCell("Point Value") +
              HeaderCell("<font color=\"#ffffff\">" + HtmlText(quiz) + "</font>") + "</tr>");
  // The count is shown through the page variable set once the questions have been counted.
  out->Append("\r\n<tr bgcolor=\"#ffffff\"><td colspan=\"4\"><form method=\"post\">" + state +
              "<table width=\"100%\"><tr><td align=\"center\"><vynGet name=\"" +
              kResultCountVariable + "\" defaultValue=\"0\"></td><td align=\"center\">" +
              ActionButton(kActionCategoryChoice, "Add") +
              ActionButton(kActionCompositeQuizList, "Back") +
              "</td></tr></table></form></td></tr>");

  db.ClearSearch(storage);
  bool more = false;
  uint32_t count = 0;
  // QuizQuestions matches all question records of the quiz; count is the whole result count, not
  // just the rows on this page, and stays 0 if the search fails.
  if (db.Search(storage, QuizQuestions(console, quiz, kCompositeQuiz).Text()) == VYN_OK) {
    count = db.SearchResultCount(storage);
    // The row index passed to the callback picks the alternating row colour; the returned flag
    // goes to PagerRow as more.
    more = ForEachRowOfPage(console, storage, page, [&](uint32_t row) {
      // Each row is its own form carrying the question's databank key, so "Update" posts that
      // row's number and point value boxes and "View" and "Delete" act on that question.
      out->Append(
          VYNString("\r\n<tr bgcolor=\"") + module::ConsoleRowColor(row) +
          "\"><form method=\"post\"><td>" + state +
          HiddenInput(kQuestionIdArgument, db.GetText(storage, kQuestionIdField)) +
          TextInput(kQuestionNumberArgument, 3, 4,
                    HtmlText(db.GetText(storage, kQuestionNumberField))) +
          "</td><td>" + HtmlText(db.GetText(storage, kQuestionField)) + "</td><td>" +
          TextInput(kPointValueArgument, 3, 4, HtmlText(db.GetText(storage, kPointValueField))) +
          "</td><td>" + ActionButton(kActionCompositeQuestionView, "View") +
          ActionButton(kActionUpdateCompositeQuestion, "Update") +
          ActionButton(kActionAskDeleteCompositeQuestion, "Delete") + "</td></form></tr>");
    });
  }
  PagerRow(4, HiddenInput(kQuizNameArgument, quiz), page, more, kActionCompositeQuizEditor, out);
  module::ConsoleFrameEnd(out);
  console.host.SetPageVariable(kResultCountVariable, VYNString::FromInteger(count));
}

VYNCode UpdateCompositeQuestion(Console& console) {
  VYNString quiz;
  VYNString key;
  VYNString number;
  VYNString points;
  // A missing argument returns VYN_OK and changes nothing.
  if (!Required(console, kQuizNameArgument, &quiz) ||
      !Required(console, kQuestionIdArgument, &key) ||
      !Required(console, kQuestionNumberArgument, &number) ||
      !Required(console, kPointValueArgument, &points)) {
    return VYN_OK;
  }
  const module::DatabaseHost& db = console.db;
  module::DatabaseHandle* storage = console.storage;
  db.ClearSearch(storage);
  VYNCode r = db.Search(storage, QuizQuestion(console, quiz, key).Text());
  // A failed search returns its code; a search that succeeds but has no first record returns
  // VYN_OK with nothing updated.
  if (r != VYN_OK || db.MoveFirst(storage) != VYN_OK) return r;
  // Each write runs only if the one before succeeded, so the first failing code is returned and
  // UpdateRecord stores the changes only when every field was set.
  r = db.SetText(storage, kQuestionNumberField, DecimalText(number));
  if (r == VYN_OK) r = db.SetText(storage, kPointValueField, points);
  if (r == VYN_OK) r = db.UpdateRecord(storage);
  return r;
}

void CompositeQuestionViewPage(Console& console) {
  VYNString quiz;
  VYNString key;
  // Missing arguments or no matching question write nothing to the output.
  if (!Required(console, kQuizNameArgument, &quiz) ||
      !Required(console, kQuestionIdArgument, &key) ||
      !FindFirst(console, console.storage, QuizQuestion(console, quiz, key))) {
    return;
  }
  VYNString* out = console.output;
  const module::DatabaseHost& db = console.db;
  const VYNString number = db.GetText(console.storage, kQuestionNumberField);
  // The number goes along so that "Delete" can name it in its question.
  OpenView(HiddenInput(kPageArgument, VYNString::FromInteger(PostedPage(console, kPageArgument))) +
               HiddenInput(kQuestionIdArgument, key) + HiddenInput(kQuizNameArgument, quiz) +
               HiddenInput(kQuestionNumberArgument, number),
           QuotedName(quiz) + " Quiz Question", out);
  QuestionRows(console, console.storage, "ImageLocation:", out);
  LabelRow("Question Number:", HtmlText(number), out);
  LabelRow("Point Value:", HtmlText(db.GetText(console.storage, kPointValueField)), out);
  // "Accept" returns to the editor page named by the hidden page input without changing the
  // question.
  ButtonBar(4,
            ActionButton(kActionCompositeQuizEditor, "Accept") +
                ActionButton(kActionAskDeleteCompositeQuestion, "Delete"),
            out);
  CloseView(out);
}

void AskDeleteCompositeQuestionPage(Console& console) {
  const VYNString quiz = Posted(console, kQuizNameArgument);
  const VYNString number = Posted(console, kQuestionNumberArgument);
  // The page and question key go along so that "Yes" deletes the right question and both buttons
  // return to the same editor page.
  module::ConsoleConfirmation(
      "Are you sure you want to delete question number " + HtmlText(number) + " of the \"" +
          HtmlText(quiz) + "\" quiz?",
      HiddenInput(kQuizNameArgument, quiz) +
          HiddenInput(kQuestionIdArgument, Posted(console, kQuestionIdArgument)) +
          HiddenInput(kPageArgument, Posted(console, kPageArgument)),
      ActionButton(kActionDeleteCompositeQuestion, "Yes"),
      ActionButton(kActionCompositeQuizEditor, "No"), console.output);
}

VYNCode DeleteCompositeQuestion(Console& console) {
  VYNString quiz;
  VYNString key;
  if (!Required(console, kQuizNameArgument, &quiz) ||
      !Required(console, kQuestionIdArgument, &key)) {
    return VYN_OK;
  }
  // The search names exactly one question of this quiz by its databank key.
  return DeleteFound(console, console.storage, QuizQuestion(console, quiz, key));
}

void CategoryChoicePage(Console& console) {
  VYNString* out = console.output;
  const VYNString quiz = Posted(console, kQuizNameArgument);
  const VYNString editor_page = EditorPage(console);
  module::ConsoleFrameStart(out);
  out->Append("\r\n<tr>" + HeaderCell("Category Name", kWideHeader) +
              HeaderCell("<font color=\"#ffffff\">" + HtmlText(quiz) + "</font>", kWideHeader) +
              "</tr>");
  // "Back" posts the remembered editor page as the editor's own page argument, ending the databank
  // browsing.
  out->Append("\r\n<tr bgcolor=\"#ffffff\"><td colspan=\"2\"><form method=\"post\">" +
              HiddenInput(kQuizNameArgument, quiz) + HiddenInput(kPageArgument, editor_page) +
              ActionButton(kActionCompositeQuizEditor, "Back") + "</form></td></tr>");
  module::SearchExpression definitions;
  // The owner's definition records in the bank name the categories; their category field gives the
  // sorted names.
  definitions.Equals(kUsernameField, console.owner).FlagEquals(kDefinitionRecordField, true);
  uint32_t row = 0;
  for (const VYNString& name : SortedNames(console, console.bank, definitions, kCategoryField)) {
    // "Select" carries the editor page as "vynQuiz_PageNumber2" so the browser can hand it back
    // later.
    module::ConsoleDataRow(row++, name,
                           HiddenInput(kCategoryArgument, name) +
                               HiddenInput(kQuizNameArgument, quiz) +
                               HiddenInput(kEditorPageArgument, editor_page) +
                               ActionButton(kActionDatabankBrowser, "Select"),
                           out);
  }
  module::ConsoleFrameEnd(out);
}

void DatabankBrowserPage(Console& console) {
  VYNString* out = console.output;
  const module::DatabaseHost& db = console.db;
  module::DatabaseHandle* bank = console.bank;
  const VYNString quiz = Posted(console, kQuizNameArgument);
  const VYNString category = Posted(console, kCategoryArgument);
  // page is the browser's own page within the category's questions, separate from editor_page.
  const uint32_t page = PostedPage(console, kPageArgument);
  const VYNString page_text = VYNString::FromInteger(page);
  const VYNString editor_page = EditorPage(console);
  // The quiz, category and editor page go into every form of the page, so browsing never loses the
  // way back to the editor.
  const VYNString state = HiddenInput(kQuizNameArgument, quiz) +
                          HiddenInput(kCategoryArgument, category) +
                          HiddenInput(kEditorPageArgument, editor_page);

  module::ConsoleFrameStart(out);
  out->Append("\r\n<tr>" + HeaderCell(QuotedName(category) + " Questions", kWideHeader) +
              HeaderCell("<font color=\"#ffffff\">" + HtmlText(quiz) + "</font>", kWideHeader) +
              "</tr>");
  // "Back" goes to the category choice with only the quiz and editor page; the category is chosen
  // again there.
  out->Append("\r\n<tr bgcolor=\"#ffffff\"><td colspan=\"2\"><form method=\"post\">" +
              HiddenInput(kQuizNameArgument, quiz) + HiddenInput(kEditorPageArgument, editor_page) +
              ActionButton(kActionCategoryChoice, "Back") + "</form></td></tr>");
  module::SearchExpression questions;
  // The category's questions are the owner's non-definition records of that category.
  questions.Equals(kCategoryField, category)
      .Equals(kUsernameField, console.owner)
      .FlagEquals(kDefinitionRecordField, false);
  db.ClearSearch(bank);
  bool more = false;
  if (db.Search(bank, questions.Text()) == VYN_OK) {
    // Each "View Question" form also carries the browser page, so "Cancel" in the view returns to
    // the same page of questions.
    more = ForEachRowOfPage(console, bank, page, [&](uint32_t row) {
      out->Append(VYNString("\r\n<tr bgcolor=\"") + module::ConsoleRowColor(row) +
                  "\"><td align=\"center\">" + HtmlText(db.GetText(bank, kQuestionField)) +
                  "</td><td align=\"center\"><form method=\"post\">" + state +
                  HiddenInput(kPageArgument, page_text) +
                  HiddenInput(kQuestionIdArgument, db.GetText(bank, kQuestionIdField)) +
                  ActionButton(kActionDatabankQuestionView, "View Question") + "</form></td></tr>");
    });
  }
  PagerRow(2, state, page, more, kActionDatabankBrowser, out);
  module::ConsoleFrameEnd(out);
}

void DatabankQuestionViewPage(Console& console) {
  VYNString key;
  if (!Required(console, kQuestionIdArgument, &key)) return;
  const VYNString quiz = Posted(console, kQuizNameArgument);
  const VYNString category = Posted(console, kCategoryArgument);
  VYNString next;
  VYNString points;
  // Fills next and points, which preset the question number and point value boxes of the view.
  LastQuestion(console, quiz, kCompositeQuiz, &next, &points);
  // An unknown key writes nothing; on success the bank question is the bank's current record,
  // which QuestionRows reads.
  if (!FindBankQuestion(console, key)) return;

  VYNString* out = console.output;
  // The key, category, browser page and editor page are carried so that "Add To Quiz" knows the
  // question and "Cancel" returns to the same browser page.
  OpenView(
      HiddenInput(kQuizNameArgument, quiz) + HiddenInput(kCategoryArgument, category) +
          HiddenInput(kPageArgument, VYNString::FromInteger(PostedPage(console, kPageArgument))) +
          HiddenInput(kEditorPageArgument, EditorPage(console)) +
          HiddenInput(kQuestionIdArgument, key),
      QuotedName(category) + " Databank Question", out);
  QuestionRows(console, console.bank, "Image Location:", out);
  // Unlike the composite question view, number and points are editable here, preset from the
  // quiz's last question.
  LabelRow("Question Number:", TextInput(kQuestionNumberArgument, 3, 4, HtmlText(next)), out);
  LabelRow("Point Value:", TextInput(kPointValueArgument, 3, 4, HtmlText(points)), out);
  ButtonBar(4,
            ActionButton(kActionAddDatabankQuestion, "Add To Quiz") +
                ActionButton(kActionDatabankBrowser, "Cancel"),
            out);
  CloseView(out);
}

VYNCode AddDatabankQuestion(Console& console) {
  VYNString quiz;
  VYNString key;
  VYNString number;
  // The point value is not required; see the comment below.
  if (!Required(console, kQuizNameArgument, &quiz) ||
      !Required(console, kQuestionIdArgument, &key) ||
      !Required(console, kQuestionNumberArgument, &number)) {
    return VYN_OK;
  }
  // The view presets the points to the quiz's last question's, and a new quiz has none: an empty
  // box would otherwise make "Add To Quiz" do nothing at all for a quiz's first question.
  const VYNString points = DecimalText(Posted(console, kPointValueArgument));
  const module::DatabaseHost& db = console.db;
  module::DatabaseHandle* bank = console.bank;
  module::DatabaseHandle* storage = console.storage;
  // Makes the bank question current, so the copies below read its fields.
  if (!FindBankQuestion(console, key)) return VYN_OK;
  // A question already in the quiz is not added twice.
  db.ClearSearch(storage);
  VYNCode r = db.Search(storage, QuizQuestion(console, quiz, key).Text());
  // A matching record already in the quiz returns VYN_OK without adding anything.
  if (r != VYN_OK || db.SearchResultCount(storage) > 0) return r;

  // CreateRecord starts the new record; each field is set only while the calls succeed, and
  // AddRecord stores it only if every one did, so a failure returns its code and no partial record
  // is added.
  r = db.CreateRecord(storage);
  if (r == VYN_OK) r = db.SetText(storage, kQuizNameField, quiz);
  if (r == VYN_OK) r = db.SetText(storage, kUsernameField, console.owner);
  if (r == VYN_OK) r = db.SetText(storage, kQuestionNumberField, DecimalText(number));
  if (r == VYN_OK) r = db.SetText(storage, kPointValueField, points);
  if (r == VYN_OK) r = db.SetText(storage, kQuestionIdField, key);
  // The question text, choices, answer and image location are copied from the bank's current
  // record.
  for (const char* field : {kQuestionField, kAnswerListField, kAnswerField, kImageLocationField}) {
    if (r == VYN_OK) r = db.SetText(storage, field, db.GetText(bank, field));
  }
  // Marking it as a question, not a definition, is what lets QuizQuestion and the editor's search
  // find it.
  if (r == VYN_OK) r = db.SetFlag(storage, kDefinitionRecordField, false);
  if (r == VYN_OK) r = db.SetSigned(storage, kTypeField, kCompositeQuiz);
  // Difficulty is copied as a signed value, the same way the views read it.
  if (r == VYN_OK)
    r = db.SetSigned(storage, kDifficultyField, db.GetSigned(bank, kDifficultyField));
  if (r == VYN_OK) r = db.AddRecord(storage);
  return r;
}

}  // namespace tags::quiz
