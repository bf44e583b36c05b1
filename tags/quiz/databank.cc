// The question databank's categories and questions: the category list, the questions of a
// category, the question editor, and the steps that store and delete them.
//
// A category is a definition record (DefinitionRecord true, no question); its questions are the
// records of the same owner and "Category". Every record has a "QuestionID" no other record holds.
#include <algorithm>
#include <vector>

#include "foundation/date_stamp.h"
#include "foundation/decimal.h"
#include "module/console_html.h"
#include "module/html.h"
#include "tags/quiz/console_html.h"
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {
namespace {

using module::HiddenInput;
using module::HtmlText;

// The number of choices the editor shows when no answer count is posted.
constexpr int32_t kDefaultAnswerCount = 4;
// The difficulty select offers every whole value from 1 up to this one.
constexpr int32_t kMaxDifficulty = 10;
// How many later values of the stamp's last decimal place a new key may take: a second holds
// about 1157 of them, so keys stay within the second they were made in.
constexpr uint32_t kMaxKeyTries = 1000;

// The width attribute given to both header cells of the two-column lists.
const char kWideHeader[] = " width=\"50%\"";

// The caption of the button pressed (the value of the last action argument).
VYNString PressedCaption(const Console& console) {
  // Walks every form argument in order and keeps the value of the last one whose name starts with
  // kActionPrefix; with none the caption is empty. QuestionEditorPage needs this because Add
  // Answer and Remove Answer press the same action and differ only in caption.
  VYNString caption;
  VYNString name;
  VYNString value;
  for (uint32_t index = 0; console.host.FormArgumentAt(index, &name, &value); ++index) {
    if (name.BeginsWith(kActionPrefix)) caption = value;
  }
  return caption;
}

// Every record of the category for this owner: its definition and all its questions.
// DeleteCategory removes all of them through this search.
module::SearchExpression CategoryRecords(const Console& console, const VYNString& category) {
  module::SearchExpression search;
  search.Equals(kCategoryField, category).Equals(kUsernameField, console.owner);
  return search;
}

// A key is only found among the owner's own records, so this search never edits or deletes a
// question held by another owner.
module::SearchExpression OwnQuestion(const Console& console, const VYNString& key) {
  module::SearchExpression search;
  search.Equals(kQuestionIdField, key).Equals(kUsernameField, console.owner);
  return search;
}

// A question as the editor shows it and the databank stores it.
struct Question {
  // The QuestionID. It is empty in the editor for a question that has not been saved yet.
  VYNString key;
  VYNString text;
  // The choice texts in letter order, A first. They are stored joined by kAnswerSeparator.
  std::vector<VYNString> choices;
  // The letter of the right choice, or the choice's own text when the question has exactly one
  // choice.
  VYNString answer;
  // Held as text for the form; the bank stores it as a signed integer.
  VYNString difficulty;
  VYNString image;
};

// Finds the owner's question of that key and makes it the bank's current record.
bool FindQuestion(const Console& console, const VYNString& key) {
  // Clears the previous search so that only this key is matched. The result is false when the
  // search fails or finds nothing.
  console.db.ClearSearch(console.bank);
  return console.db.Search(console.bank, OwnQuestion(console, key).Text()) == VYN_OK &&
         console.db.MoveFirst(console.bank) == VYN_OK;
}

// Reads whatever record is current on the bank, so a successful FindQuestion must come first. The
// stored integer difficulty is turned back into text.
Question ReadQuestion(const Console& console) {
  Question q;
  q.key = console.db.GetText(console.bank, kQuestionIdField);
  q.text = console.db.GetText(console.bank, kQuestionField);
  q.choices = SplitChoices(console.db.GetText(console.bank, kAnswerListField));
  q.answer = console.db.GetText(console.bank, kAnswerField);
  q.difficulty = VYNString::FromSignedInteger(console.db.GetSigned(console.bank, kDifficultyField));
  q.image = console.db.GetText(console.bank, kImageLocationField);
  return q;
}

// The value is written unescaped; the callers pass only choice letters and difficulty numbers.
// selected marks the option the select starts on.
VYNString Option(const VYNString& value, bool selected) {
  return "<option value=\"" + value + "\"" + (selected ? " selected" : "") + ">" + value +
         "</option>";
}

// Sets the question's fields on the bank's current (or new) record; the first failing call is
// the result.
VYNCode WriteQuestion(const Console& console, const VYNString& category, const Question& q) {
  const module::DatabaseHost& db = console.db;
  module::DatabaseHandle* bank = console.bank;
  VYNString list;
  // The separator goes only between choices. For example, choices x, y and z give x, separator, y,
  // separator, z, and a single choice is stored with no separator.
  for (size_t i = 0; i < q.choices.size(); ++i) {
    if (i > 0) list.Append(kAnswerSeparator);
    list.Append(q.choices[i]);
  }
  VYNCode r = db.SetText(bank, kUsernameField, console.owner);
  if (r == VYN_OK) r = db.SetText(bank, kQuestionIdField, q.key);
  if (r == VYN_OK) r = db.SetText(bank, kCategoryField, category);
  if (r == VYN_OK) r = db.SetText(bank, kQuestionField, q.text);
  if (r == VYN_OK) r = db.SetText(bank, kAnswerListField, list);
  if (r == VYN_OK) r = db.SetText(bank, kAnswerField, q.answer);
  // The difficulty text is parsed in base 10.
  if (r == VYN_OK) r = db.SetSigned(bank, kDifficultyField, q.difficulty.ToInteger(10));
  if (r == VYN_OK) r = db.SetFlag(bank, kDefinitionRecordField, false);
  if (r == VYN_OK) r = db.SetText(bank, kImageLocationField, q.image);
  return r;
}

}  // namespace

// Each try searches the whole bank, across all owners, for the candidate key and returns it as
// soon as no record holds it. A failed search returns its code. Once kMaxKeyTries steps have been
// taken, the key reached is returned without any further check.
VYNCode NewQuestionId(Console& console, VYNString* key) {
  // The stamp keeps whole seconds; a key already taken in this second (a second author, a quick
  // double click) moves on to the next free value of the stamp's last decimal place.
  VYNDecimal stamp = VYNDateStamp::Now().AsDecimal();
  // The step is one unit of the eighth decimal place at the stamp's own scale. It is added to the
  // stamp each time a key turns out to be taken.
  const VYNDecimal step(VYNDecimal::kDefaultPrecision, stamp.Scale(), "0.00000001");
  for (uint32_t tries = 0;; ++tries) {
    *key = stamp.ToText();
    module::SearchExpression search;
    search.Equals(kQuestionIdField, *key);
    console.db.ClearSearch(console.bank);
    const VYNCode r = console.db.Search(console.bank, search.Text());
    if (r != VYN_OK) return r;
    if (console.db.SearchResultCount(console.bank) == 0 || tries == kMaxKeyTries) return VYN_OK;
    stamp.Add(step);
  }
}

// Lists this owner's categories by name. Edit opens the category's questions and Delete asks
// before removing the category.
void CategoryListPage(Console& console) {
  VYNString* out = console.output;
  module::ConsoleFrameStart(out);
  out->Append("\r\n<tr>" + HeaderCell("Category Name", kWideHeader) +
              HeaderCell("Operation", kWideHeader) + "</tr>");
  out->Append("\r\n<tr bgcolor=\"#ffffff\"><td colspan=\"2\"><form method=\"post\">" +
              TextInput(kCategoryArgument, 30, 25, "") + " " +
              ActionButton(kActionCreateCategory, "Create") + ActionButton(kActionHome, "Back") +
              "</form></td></tr>");
  module::SearchExpression definitions;
  // Only definition records are listed. Unlike the custom quiz list, this search has no type
  // filter.
  definitions.Equals(kUsernameField, console.owner).FlagEquals(kDefinitionRecordField, true);
  uint32_t row = 0;
  for (const VYNString& name : SortedNames(console, console.bank, definitions, kCategoryField)) {
    module::ConsoleDataRow(row++, name,
                           HiddenInput(kCategoryArgument, name) +
                               ActionButton(kActionCategoryQuestions, "Edit") +
                               ActionButton(kActionAskDeleteCategory, "Delete"),
                           out);
  }
  module::ConsoleFrameEnd(out);
}

// A name already held by any record of the owner's category returns VYN_OK with nothing written.
// Otherwise a definition record is added, with its own fresh QuestionID like every other record.
VYNCode CreateCategory(Console& console) {
  VYNString category;
  if (!Required(console, kCategoryArgument, &category)) return VYN_OK;
  const module::DatabaseHost& db = console.db;
  db.ClearSearch(console.bank);
  VYNCode r = db.Search(console.bank, CategoryRecords(console, category).Text());
  if (r != VYN_OK) return r;
  if (db.SearchResultCount(console.bank) > 0) return VYN_OK;  // it exists already
  VYNString key;
  // NewQuestionId runs searches on the bank, so it runs before CreateRecord starts the new record.
  r = NewQuestionId(console, &key);
  if (r == VYN_OK) r = db.CreateRecord(console.bank);
  if (r == VYN_OK) r = db.SetText(console.bank, kCategoryField, category);
  if (r == VYN_OK) r = db.SetText(console.bank, kUsernameField, console.owner);
  if (r == VYN_OK) r = db.SetFlag(console.bank, kDefinitionRecordField, true);
  if (r == VYN_OK) r = db.SetText(console.bank, kQuestionIdField, key);
  if (r == VYN_OK) r = db.AddRecord(console.bank);
  return r;
}

// The category name is escaped in the message and carried hidden to the Yes button, while No
// returns to the category list.
void AskDeleteCategoryPage(Console& console) {
  const VYNString category = Posted(console, kCategoryArgument);
  module::ConsoleConfirmation(
      "Are you sure you want to delete the \"" + HtmlText(category) + "\" category?",
      HiddenInput(kCategoryArgument, category), ActionButton(kActionDeleteCategory, "Yes"),
      ActionButton(kActionCategoryList, "No"), console.output);
}

// Removes the category's definition together with every question in it, one record at a time.
VYNCode DeleteCategory(Console& console) {
  VYNString category;
  if (!Required(console, kCategoryArgument, &category)) return VYN_OK;
  return DeleteFound(console, console.bank, CategoryRecords(console, category));
}

// Lists one page of a category's questions. Each row's form posts the key, the page and a
// SearchNotifier of "true", which makes the editor load the stored question instead of reading
// posted fields.
void CategoryQuestionsPage(Console& console) {
  VYNString* out = console.output;
  const VYNString category = Posted(console, kCategoryArgument);
  const uint32_t page = PostedPage(console, kPageArgument);
  const VYNString page_text = VYNString::FromInteger(page);
  const VYNString category_field = HiddenInput(kCategoryArgument, category);

  module::ConsoleFrameStart(out);
  out->Append("\r\n<tr>" + HeaderCell(QuotedName(category) + " Questions", kWideHeader) +
              HeaderCell("Operation", kWideHeader) + "</tr>");
  out->Append("\r\n<tr bgcolor=\"#ffffff\"><td colspan=\"2\"><form method=\"post\">" +
              category_field + HiddenInput(kPageArgument, page_text) +
              ActionButton(kActionQuestionEditor, "New") +
              ActionButton(kActionCategoryList, "Back") + "</form></td></tr>");

  module::SearchExpression questions = CategoryRecords(console, category);
  // Leaving out the definition record keeps the category's own record off the list.
  questions.FlagEquals(kDefinitionRecordField, false);
  console.db.ClearSearch(console.bank);
  bool more = false;
  if (console.db.Search(console.bank, questions.Text()) == VYN_OK) {
    more = ForEachRowOfPage(console, console.bank, page, [&](uint32_t row) {
      const VYNString key = console.db.GetText(console.bank, kQuestionIdField);
      out->Append(VYNString("\r\n<tr bgcolor=\"") + module::ConsoleRowColor(row) +
                  "\"><td align=\"center\">" +
                  HtmlText(console.db.GetText(console.bank, kQuestionField)) +
                  "</td><td align=\"center\"><form method=\"post\">" + category_field +
                  HiddenInput(kQuestionIdArgument, key) + HiddenInput(kPageArgument, page_text) +
                  HiddenInput(kSearchNotifierArgument, "true") +
                  ActionButton(kActionQuestionEditor, "Edit") +
                  ActionButton(kActionAskDeleteQuestion, "Delete") + "</form></td></tr>");
    });
  }
  // The pager's forms carry the category, so paging keeps showing the same category.
  PagerRow(2, category_field, page, more, kActionCategoryQuestions, out);
  module::ConsoleFrameEnd(out);
}

// The editor posts back to itself for Add Answer and Remove Answer. Its fields therefore come
// either from the stored question or from the form just posted.
void QuestionEditorPage(Console& console) {
  VYNString category;
  if (!Required(console, kCategoryArgument, &category)) return;

  // Starts from the hidden count posted by the editor's last form, or 4 when none was posted;
  // values below 1 become 1. For example, a posted 4 gives 5 with Add Answer and 3 with Remove
  // Answer, while at 1 Remove Answer leaves 1.
  int32_t count = console.host
                      .FormArgument(VYNIdentifier(kAnswerCountArgument), 0,
                                    VYNString::FromSignedInteger(kDefaultAnswerCount))
                      .ToInteger(10);
  if (count < 1) count = 1;
  const VYNString caption = PressedCaption(console);
  if (caption.Compare("Add Answer", true) == VYNString::kEqual) {
    ++count;
  } else if (caption.Compare("Remove Answer", true) == VYNString::kEqual && count > 1) {
    --count;
  }

  Question q;
  q.key = Posted(console, kQuestionIdArgument);
  VYNString notifier;
  // The stored question is loaded only when a notifier was posted and the key is found. The list's
  // Edit forms post the notifier but the editor's own form does not, so an edit in progress is
  // never overwritten by the stored text.
  const bool loaded =
      console.host.FormArgument(VYNIdentifier(kSearchNotifierArgument), 0, &notifier) &&
      FindQuestion(console, q.key);
  if (loaded) {
    q = ReadQuestion(console);
    // A loaded question shows as many choices as it stores, but never fewer than 1.
    count = std::max<int32_t>(1, static_cast<int32_t>(q.choices.size()));
  } else {
    q.text = Posted(console, kQuestionArgument);
    q.answer = console.host.FormArgument(VYNIdentifier(kAnswerArgument), 0, "A");
    q.difficulty = console.host.FormArgument(VYNIdentifier(kDifficultyArgument), 0, "1");
    q.image = Posted(console, kImageLocationArgument);
  }
  // Capped at kMaxChoices so that every choice has a letter. resize pads with empty choices or
  // drops those past the cap.
  const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(count), kMaxChoices);
  q.choices.resize(n);
  // For an edit in progress, each choice is read back from its lettered argument, e.g.
  // vynQuiz_AnswerChoiceB for i = 1; an absent one is "".
  if (!loaded) {
    for (uint32_t i = 0; i < n; ++i) {
      q.choices[i] = Posted(console, (kAnswerChoiceArgument + ChoiceLetter(i)).CString());
    }
  }

  VYNString* out = console.output;
  out->Append(
      "\r\n<center>\r\n<form method=\"post\">" + HiddenInput(kCategoryArgument, category) +
      HiddenInput(kPageArgument, VYNString::FromInteger(PostedPage(console, kPageArgument))));
  // Only a saved question carries its key, so SaveQuestion can tell an update from a new question
  // by its presence.
  if (!q.key.IsEmpty()) out->Append(HiddenInput(kQuestionIdArgument, q.key));
  out->Append(module::kConsoleTable);
  out->Append("\r\n<tr>" +
              HeaderCell(QuotedName(category) + " Databank Question", " colspan=\"4\"") + "</tr>");
  LabelRow("Question:", TextArea(kQuestionArgument, 4, 50, q.text), out);
  for (uint32_t i = 0; i < n; ++i) {
    const VYNString letter = ChoiceLetter(i);
    LabelRow(("Answer " + letter + ":").CString(),
             TextArea(kAnswerChoiceArgument + letter, 1, 50, q.choices[i]), out);
  }
  // One letter is offered per choice shown. A posted answer beyond the last of them leaves no
  // option marked.
  VYNString answers = VYNString("<select name=\"") + kAnswerArgument + "\">";
  for (uint32_t i = 0; i < n; ++i) {
    answers.Append(Option(ChoiceLetter(i), ChoiceLetter(i).Compare(q.answer) == VYNString::kEqual));
  }
  answers.Append("</select>");
  LabelRow("Correct Answer:", answers, out);
  // A difficulty outside 1 to kMaxDifficulty leaves no option marked.
  const int32_t difficulty = q.difficulty.ToInteger(10);
  VYNString difficulties = VYNString("<select name=\"") + kDifficultyArgument + "\">";
  for (int32_t d = 1; d <= kMaxDifficulty; ++d) {
    difficulties.Append(Option(VYNString::FromSignedInteger(d), d == difficulty));
  }
  difficulties.Append("</select>");
  LabelRow("Difficulty:", difficulties, out);
  LabelRow("Image Location: ", TextArea(kImageLocationArgument, 1, 50, q.image), out);
  // The count kept here is n after the cap, and it is what the next Add Answer or Remove Answer
  // starts from.
  ButtonBar(4,
            HiddenInput(kAnswerCountArgument, VYNString::FromInteger(n)) +
                ActionButton(kActionQuestionEditor, "Add Answer") +
                ActionButton(kActionQuestionEditor, "Remove Answer") +
                ActionButton(kActionSaveQuestion, "Save") +
                ActionButton(kActionCategoryQuestions, "Cancel"),
            out);
  out->Append("\r\n</table>\r\n</form>\r\n</center>");
}

// Requires the category and the question text. Choices are read in letter order up to the first
// letter that was not posted, at most kMaxChoices of them.
VYNCode SaveQuestion(Console& console) {
  VYNString category;
  Question q;
  if (!Required(console, kCategoryArgument, &category) ||
      !Required(console, kQuestionArgument, &q.text)) {
    return VYN_OK;
  }
  q.answer = console.host.FormArgument(VYNIdentifier(kAnswerArgument), 0, "A");
  q.difficulty = console.host.FormArgument(VYNIdentifier(kDifficultyArgument), 0, "1");
  q.image = Posted(console, kImageLocationArgument);
  VYNString choice;
  for (uint32_t i = 0; i < kMaxChoices; ++i) {
    const VYNIdentifier name(kAnswerChoiceArgument + ChoiceLetter(i));
    if (!console.host.FormArgument(name, 0, &choice)) break;
    q.choices.push_back(choice);
  }
  // A question with one choice is answered by typing that choice's text.
  if (q.choices.size() == 1) q.answer = q.choices[0];

  const module::DatabaseHost& db = console.db;
  VYNCode r = VYN_OK;
  // A posted, non-empty key updates the owner's question of that key. An unknown key saves nothing
  // and returns VYN_OK.
  if (console.host.FormArgument(VYNIdentifier(kQuestionIdArgument), 0, &q.key) &&
      !q.key.IsEmpty()) {
    if (!FindQuestion(console, q.key)) return VYN_OK;
    r = WriteQuestion(console, category, q);
    if (r == VYN_OK) r = db.UpdateRecord(console.bank);
    return r;
  }
  // With no key, a new record is added under a fresh QuestionID. NewQuestionId searches the bank,
  // so it runs before CreateRecord.
  r = NewQuestionId(console, &q.key);
  if (r == VYN_OK) r = db.CreateRecord(console.bank);
  if (r == VYN_OK) r = WriteQuestion(console, category, q);
  if (r == VYN_OK) r = db.AddRecord(console.bank);
  return r;
}

// The page travels hidden along with the category and the key, so the step that follows still
// knows which list page was showing.
void AskDeleteQuestionPage(Console& console) {
  const VYNString category = Posted(console, kCategoryArgument);
  const VYNString key = Posted(console, kQuestionIdArgument);
  module::ConsoleConfirmation("Are you sure you want to delete question " + HtmlText(key) +
                                  " of the \"" + HtmlText(category) + "\" category?",
                              HiddenInput(kCategoryArgument, category) +
                                  HiddenInput(kQuestionIdArgument, key) +
                                  HiddenInput(kPageArgument, Posted(console, kPageArgument)),
                              ActionButton(kActionDeleteQuestion, "Yes"),
                              ActionButton(kActionCategoryQuestions, "No"), console.output);
}

// OwnQuestion limits the deletion to the owner's record of that key.
VYNCode DeleteQuestion(Console& console) {
  VYNString key;
  if (!Required(console, kQuestionIdArgument, &key)) return VYN_OK;
  return DeleteFound(console, console.bank, OwnQuestion(console, key));
}

}  // namespace tags::quiz
