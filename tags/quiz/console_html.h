// What the quiz console's pages share: reading the posted state, the paged lists and their
// "<<" / ">>" forms, the cells and rows the pages are laid out in, and the look-ups several pages
// make (the sorted names of categories and quizzes, a quiz's last question).
//
// Every text that comes from the database or from a post is written through module::HtmlText
// (hidden fields through module::HiddenInput), so it is shown and posted back exactly as stored
// and can never become a host tag. Only the console's own markup, and the vynGet tags it writes
// on purpose, go into a page unescaped.
//
// Thread safety: works on the objects of one console request.
#ifndef VYN_TAGS_QUIZ_CONSOLE_HTML_H_
#define VYN_TAGS_QUIZ_CONSOLE_HTML_H_

#include <cstdint>
#include <vector>

#include "foundation/byte_string.h"
#include "module/database.h"
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {

// ---- posted state
inline constexpr char kCategoryArgument[] = "vynQuiz_Category";
inline constexpr char kQuestionIdArgument[] = "vynQuiz_QuestionID";
inline constexpr char kQuestionArgument[] = "vynQuiz_Question";
inline constexpr char kAnswerChoiceArgument[] = "vynQuiz_AnswerChoice";  // + "A", "B", ...
inline constexpr char kAnswerCountArgument[] = "vynQuiz_AnswerCount";
inline constexpr char kAnswerArgument[] = "vynQuiz_Answer";
inline constexpr char kDifficultyArgument[] = "vynQuiz_Difficulty";
inline constexpr char kImageLocationArgument[] = "vynQuiz_ImageLocation";
inline constexpr char kSearchNotifierArgument[] = "vynQuiz_SearchNotifier";
inline constexpr char kQuizNameArgument[] = "vynQuiz_QuizName";
inline constexpr char kQuestionNumberArgument[] = "vynQuiz_QuestionNumber";
inline constexpr char kPostArgumentNameArgument[] = "vynQuiz_PostArgumentName";
inline constexpr char kPointValueArgument[] = "vynQuiz_PointValue";
inline constexpr char kPageArgument[] = "vynQuiz_PageNumber";
inline constexpr char kEditorPageArgument[] = "vynQuiz_PageNumber2";

// The page variables the console sets after a page is built and reads back through vynGet.
inline constexpr char kNextQuestionNumberVariable[] = "vynQuiz_NextQuestionNumber";
inline constexpr char kResultCountVariable[] = "vynQuiz_ResultCount";
inline constexpr char kErrorMessageVariable[] = "vynQuiz_ErrorMessage";

// A question has at most one choice per letter of the alphabet.
inline constexpr uint32_t kMaxChoices = 26;

// The posted text, or "" when absent.
VYNString Posted(const Console& console, const char* name);
// True when the argument was posted and is not empty: the data steps need such values.
bool Required(const Console& console, const char* name, VYNString* value);
// A 0-based page number as posted; absent, unreadable or negative is 0.
uint32_t PostedPage(const Console& console, const char* name);

// ---- markup
// <th bgcolor="#999999"[ attributes]>html</th>
VYNString HeaderCell(const VYNString& html, const char* attributes = "");
// "&quot;" + the text escaped + "&quot;": a name shown in double quotes.
VYNString QuotedName(const VYNString& text);
// <input type="text" name size maxlength value>; value_html is written as given.
VYNString TextInput(const char* name, uint32_t size, uint32_t maxlength,
                    const VYNString& value_html);
// <textarea name rows cols>text</textarea>, the text escaped.
VYNString TextArea(const VYNString& name, uint32_t rows, uint32_t cols, const VYNString& text);
// A label cell and a value cell of colspan 3 on white.
void LabelRow(const char* label, const VYNString& value_html, VYNString* out);
// The grey bar of buttons under a form, over colspan columns.
void ButtonBar(uint32_t colspan, const VYNString& buttons, VYNString* out);
// The choice letter of position i: "A", "B", ...
VYNString ChoiceLetter(uint32_t i);
// "AnswerList" split at the separator; an empty list is no choice.
std::vector<VYNString> SplitChoices(const VYNString& list);

// ---- paged lists
// Makes each found record of the page current in turn (page x display_limit records skipped)
// and calls row(i) for it, i counting from 0. Returns whether more records follow the page.
template <class RowFn>
bool ForEachRowOfPage(const Console& console, module::DatabaseHandle* handle, uint32_t page,
                      RowFn row) {
  const uint64_t skip = static_cast<uint64_t>(page) * console.display_limit;
  if (skip > UINT32_MAX || console.db.MoveFirst(handle) != VYN_OK) return false;
  if (skip > 0 && console.db.Skip(handle, static_cast<uint32_t>(skip)) != VYN_OK) return false;
  for (uint32_t i = 0; i < console.display_limit; ++i) {
    row(i);
    if (console.db.MoveNext(handle) != VYN_OK) return false;
  }
  return true;
}
// Below a paged list: a "<<" form to page - 1 when page > 0 and a ">>" form to page + 1 when
// more follow, each carrying hidden_html and pressing action again.
void PagerRow(uint32_t colspan, const VYNString& hidden_html, uint32_t page, bool more,
              uint32_t action, VYNString* out);

// ---- look-ups
// The non-empty values of field in the records expression finds, ordered by their lower-case
// form; a value whose lower-case form is already listed is dropped.
std::vector<VYNString> SortedNames(const Console& console, module::DatabaseHandle* handle,
                                   const module::SearchExpression& expression, const char* field);
// QuizName='quiz' AND Username='owner' AND Type='type'.
module::SearchExpression QuizRecords(const Console& console, const VYNString& quiz, int32_t type);
// The question records of a quiz in number order.
module::SearchExpression QuizQuestions(const Console& console, const VYNString& quiz, int32_t type);
// The quiz's last question (in number order): its number + 1 and its points. False, with "1"
// and "", when the quiz has none.
bool LastQuestion(const Console& console, const VYNString& quiz, int32_t type,
                  VYNString* next_number, VYNString* points);
// Deletes every record expression finds, one by one by its record identity. The first failing
// host call ends the deletion and is the result.
VYNCode DeleteFound(const Console& console, module::DatabaseHandle* handle,
                    const module::SearchExpression& expression);
// A number posted as text, as the decimal text the storage keeps ("" reads as "0").
VYNString DecimalText(const VYNString& text);

}  // namespace tags::quiz

#endif  // VYN_TAGS_QUIZ_CONSOLE_HTML_H_
