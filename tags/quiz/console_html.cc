/*
 * Helpers shared by the quiz console pages: reading posted form arguments, building HTML
 * fragments, splitting stored answer lists, adding pager buttons, and searching or deleting quiz
 * storage records by quiz name, owner and type. Pager buttons post back through ActionButton,
 * carrying the page number in kPageArgument beside the caller's hidden fields. Each database
 * helper clears the handle's earlier search before searching, so it walks only its own results.
 */
#include "tags/quiz/console_html.h"

#include <algorithm>

#include "foundation/decimal.h"
#include "module/html.h"

namespace tags::quiz {

using module::HiddenInput;
using module::HtmlText;

VYNString Posted(const Console& console, const char* name) {
  return console.host.FormArgument(VYNIdentifier(name), 0, VYNString());
}

// True only when the argument is present and non-empty, so a blank field counts as missing; value
// may still have been written when this returns false.
bool Required(const Console& console, const char* name, VYNString* value) {
  return console.host.FormArgument(VYNIdentifier(name), 0, value) && !value->IsEmpty();
}

uint32_t PostedPage(const Console& console, const char* name) {
  const int32_t page = Posted(console, name).ToInteger(10);
  // Negative input clamps to the first page: "-2" gives 0.
  return page < 0 ? 0 : static_cast<uint32_t>(page);
}

// attributes follows bgcolor directly, so it must begin with a space, as in " colspan=\"2\""; html
// is inserted unescaped.
VYNString HeaderCell(const VYNString& html, const char* attributes) {
  return VYNString("<th bgcolor=\"#999999\"") + attributes + ">" + html + "</th>";
}

VYNString QuotedName(const VYNString& text) { return "&quot;" + HtmlText(text) + "&quot;"; }

// value_html is inserted as given, so callers escape it first; TextArea, by contrast, escapes its
// text itself.
VYNString TextInput(const char* name, uint32_t size, uint32_t maxlength,
                    const VYNString& value_html) {
  return VYNString("<input type=\"text\" name=\"") + name + "\" size=\"" +
         VYNString::FromInteger(size) + "\" maxlength=\"" + VYNString::FromInteger(maxlength) +
         "\" value=\"" + value_html + "\">";
}

VYNString TextArea(const VYNString& name, uint32_t rows, uint32_t cols, const VYNString& text) {
  return "<textarea name=\"" + name + "\" rows=\"" + VYNString::FromInteger(rows) + "\" cols=\"" +
         VYNString::FromInteger(cols) + "\">" + HtmlText(text) + "</textarea>";
}

// The value cell spans three columns, so tables using LabelRow have four columns in all.
void LabelRow(const char* label, const VYNString& value_html, VYNString* out) {
  out->Append(VYNString("\r\n<tr><td bgcolor=\"#ffffff\" align=\"right\" valign=\"top\"><b>") +
              label + "</b></td><td bgcolor=\"#ffffff\" colspan=\"3\">" + value_html +
              "</td></tr>");
}

void ButtonBar(uint32_t colspan, const VYNString& buttons, VYNString* out) {
  out->Append("\r\n<tr bgcolor=\"#cccccc\"><td colspan=\"" + VYNString::FromInteger(colspan) +
              "\" align=\"center\">" + buttons + "</td></tr>");
}

// i counts from 0: 0 gives A and 2 gives C.
VYNString ChoiceLetter(uint32_t i) { return VYNString(static_cast<char>('A' + i)); }

// Splits at each kAnswerSeparator: an empty list yields no choices, n separators yield n+1
// entries, and a trailing separator gives a last empty one.
std::vector<VYNString> SplitChoices(const VYNString& list) {
  std::vector<VYNString> choices;
  if (list.IsEmpty()) return choices;
  constexpr uint32_t kSeparatorLength = sizeof kAnswerSeparator - 1;
  uint32_t start = 0;
  uint32_t at = 0;
  while (list.Find(kAnswerSeparator, start, VYNString::kToEnd, 0, &at)) {
    choices.push_back(list.Substring(start, at - start));
    start = at + kSeparatorLength;
  }
  choices.push_back(list.Substring(start));
  return choices;
}

void PagerRow(uint32_t colspan, const VYNString& hidden_html, uint32_t page, bool more,
              uint32_t action, VYNString* out) {
  // Example: page 0 with more gives only a >> button posting page 1; page 3 without more gives
  // only << posting page 2.
  if (page == 0 && !more) return;
  out->Append("\r\n<tr><td colspan=\"" + VYNString::FromInteger(colspan) +
              "\" align=\"center\"><table><tr>");
  if (page > 0) {
    // Each button sits in its own form that reposts hidden_html, so the list's context travels
    // with the new page number.
    out->Append("<td><form method=\"post\">" + hidden_html +
                HiddenInput(kPageArgument, VYNString::FromInteger(page - 1)) +
                ActionButton(action, "&lt;&lt;") + "</form></td>");
  }
  if (more) {
    out->Append("<td><form method=\"post\">" + hidden_html +
                HiddenInput(kPageArgument, VYNString::FromInteger(page + 1)) +
                ActionButton(action, "&gt;&gt;") + "</form></td>");
  }
  out->Append("</tr></table></td></tr>");
}

// Returns the non-empty values of field, sorted and deduplicated without regard to case and
// keeping the first spelling seen; a failed search or move gives an empty list.
std::vector<VYNString> SortedNames(const Console& console, module::DatabaseHandle* handle,
                                   const module::SearchExpression& expression, const char* field) {
  std::vector<VYNString> names;
  std::vector<VYNString> lower;  // lower[i] is names[i] in lower case; kept in order
  console.db.ClearSearch(handle);
  if (console.db.Search(handle, expression.Text()) != VYN_OK) return names;
  if (console.db.MoveFirst(handle) != VYN_OK) return names;
  do {
    const VYNString name = console.db.GetText(handle, field);
    // continue in a do-while goes to the condition, so MoveNext still advances past the skipped
    // record.
    if (name.IsEmpty()) continue;
    VYNString key = name;
    key.ToLower();
    auto at = std::lower_bound(
        lower.begin(), lower.end(), key,
        [](const VYNString& a, const VYNString& b) { return a.Compare(b) == VYNString::kLess; });
    // Example: records beta, Alpha, ALPHA give Alpha then beta, since ALPHA's key equals alpha.
    if (at != lower.end() && at->Compare(key) == VYNString::kEqual) continue;
    // names is inserted first because lower.insert invalidates at; both use the same index,
    // keeping the vectors parallel.
    names.insert(names.begin() + (at - lower.begin()), name);
    lower.insert(at, key);
  } while (console.db.MoveNext(handle) == VYN_OK);
  return names;
}

module::SearchExpression QuizRecords(const Console& console, const VYNString& quiz, int32_t type) {
  module::SearchExpression search;
  search.Equals(kQuizNameField, quiz)
      .Equals(kUsernameField, console.owner)
      .Equals(kTypeField, VYNString::FromSignedInteger(type));
  return search;
}

module::SearchExpression QuizQuestions(const Console& console, const VYNString& quiz,
                                       int32_t type) {
  module::SearchExpression search = QuizRecords(console, quiz, type);
  // Drops the definition record and orders by question number, so MoveLast reaches the
  // highest-numbered question.
  search.FlagEquals(kDefinitionRecordField, false).OrderBy(kQuestionNumberField);
  return search;
}

// With no question found, leaves "1" and empty points and returns false; otherwise a last number
// of 4 gives "5" and that question's point value.
bool LastQuestion(const Console& console, const VYNString& quiz, int32_t type,
                  VYNString* next_number, VYNString* points) {
  *next_number = "1";
  *points = "";
  module::DatabaseHandle* storage = console.storage;
  console.db.ClearSearch(storage);
  if (console.db.Search(storage, QuizQuestions(console, quiz, type).Text()) != VYN_OK ||
      console.db.MoveLast(storage) != VYN_OK) {
    return false;
  }
  VYNDecimal number(console.db.GetText(storage, kQuestionNumberField));
  number.Add(VYNDecimal(1));
  *next_number = number.ToText();
  *points = console.db.GetText(storage, kPointValueField);
  return true;
}

// A failed search returns its code, no match returns VYN_OK, and the first failed deletion stops
// the loop, leaving later records in place.
VYNCode DeleteFound(const Console& console, module::DatabaseHandle* handle,
                    const module::SearchExpression& expression) {
  console.db.ClearSearch(handle);
  VYNCode result = console.db.Search(handle, expression.Text());
  if (result != VYN_OK) return result;
  // The identities are collected first, so that no deletion moves the search under the walk.
  std::vector<int32_t> ids;
  if (console.db.MoveFirst(handle) == VYN_OK) {
    do {
      ids.push_back(console.db.GetSigned(handle, kRecordIdField));
    } while (console.db.MoveNext(handle) == VYN_OK);
  }
  for (int32_t id : ids) {
    result = console.db.DeleteRecord(handle, id);
    if (result != VYN_OK) return result;
  }
  return VYN_OK;
}

// Normalises text through VYNDecimal, using "0" when the decimal's text comes out empty.
VYNString DecimalText(const VYNString& text) {
  const VYNString decimal = VYNDecimal(text).ToText();
  return decimal.IsEmpty() ? VYNString("0") : decimal;
}

}  // namespace tags::quiz
