// The quiz console: reads the button pressed, opens the databases its action needs, runs the
// action's data step and builds the action's page.
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {
namespace {

// Host parameter name read by DisplayLimit, which clamps the stored value before any list uses it.
const VYNIdentifier kDisplayLimit("displayLimit");

// One row per console button: RunConsole opens the databases whose flags are set, runs step if
// there is one, then builds page, so every row needs a page while step may be null.
struct ActionRow {
  // Matched against the code parsed from the pressed button; FindAction takes the first row with
  // this code.
  uint32_t code;
  bool bank;     // opens the question databank
  bool storage;  // opens the quiz storage
  // May be null, in which case RunConsole treats the step as succeeding with VYN_OK.
  DataStep step;
  // Built after the step even when the step returned an error, which RunConsole then passes on.
  Page page;
  // Shown instead of page when the step answers VMRV ("ask again"); the result is then 0.
  Page page_when_asked_again = nullptr;
};

// clang-format off
const ActionRow kActions[] = {
    {kActionHome,                       false, false, nullptr,                 &HomePage},
    {kActionCategoryList,               true,  false, nullptr,                 &CategoryListPage},
    {kActionCreateCategory,             true,  false, &CreateCategory,         &CategoryListPage},
    {kActionAskDeleteCategory,          false, false, nullptr,                 &AskDeleteCategoryPage},
    {kActionDeleteCategory,             true,  false, &DeleteCategory,         &CategoryListPage},
    {kActionCategoryQuestions,          true,  false, nullptr,                 &CategoryQuestionsPage},
    {kActionQuestionEditor,             true,  false, nullptr,                 &QuestionEditorPage},
    {kActionSaveQuestion,               true,  false, &SaveQuestion,           &CategoryQuestionsPage},
    {kActionAskDeleteQuestion,          false, false, nullptr,                 &AskDeleteQuestionPage},
    {kActionDeleteQuestion,             true,  false, &DeleteQuestion,         &CategoryQuestionsPage},
    {kActionCustomQuizList,             false, true,  nullptr,                 &CustomQuizListPage},
    {kActionCreateCustomQuiz,           false, true,  &CreateCustomQuiz,       &CustomQuizListPage},
    {kActionAskDeleteCustomQuiz,        false, false, nullptr,                 &AskDeleteCustomQuizPage},
    {kActionDeleteCustomQuiz,           false, true,  &DeleteCustomQuiz,       &CustomQuizListPage},
    {kActionCustomQuizEditor,           false, true,  nullptr,                 &CustomQuizEditorPage},
    {kActionAddCustomQuestion,          false, true,  &AddCustomQuestion,      &CustomQuizEditorPage},
    {kActionUpdateCustomQuestion,       false, true,  &UpdateCustomQuestion,   &CustomQuizEditorPage},
    {kActionAskDeleteCustomQuestion,    false, false, nullptr,                 &AskDeleteCustomQuestionPage},
    {kActionDeleteCustomQuestion,       false, true,  &DeleteCustomQuestion,   &CustomQuizEditorPage},
    {kActionCompositeQuizList,          false, true,  nullptr,                 &CompositeQuizListPage},
    {kActionCreateCompositeQuiz,        false, true,  &CreateCompositeQuiz,    &CompositeQuizListPage},
    {kActionAskDeleteCompositeQuiz,     false, false, nullptr,                 &AskDeleteCompositeQuizPage},
    {kActionDeleteCompositeQuiz,        false, true,  &DeleteCompositeQuiz,    &CompositeQuizListPage},
    {kActionGenerationForm,             true,  true,  nullptr,                 &GenerationFormPage},
    {kActionGenerate,                   true,  true,  &Generate,               &CompositeQuizListPage},
    {kActionPopulate,                   true,  true,  &Populate,               &CompositeQuizListPage},
    {kActionCompositeQuizEditor,        false, true,  nullptr,                 &CompositeQuizEditorPage},
    {kActionUpdateCompositeQuestion,    false, true,  &UpdateCompositeQuestion, &CompositeQuizEditorPage},
    {kActionCompositeQuestionView,      false, true,  nullptr,                 &CompositeQuestionViewPage},
    {kActionAskDeleteCompositeQuestion, false, false, nullptr,                 &AskDeleteCompositeQuestionPage},
    {kActionDeleteCompositeQuestion,    false, true,  &DeleteCompositeQuestion, &CompositeQuizEditorPage},
    {kActionCategoryChoice,             true,  false, nullptr,                 &CategoryChoicePage},
    {kActionDatabankBrowser,            true,  false, nullptr,                 &DatabankBrowserPage},
    {kActionDatabankQuestionView,       true,  true,  nullptr,                 &DatabankQuestionViewPage},
    {kActionAddDatabankQuestion,        true,  true,  &AddDatabankQuestion,    &DatabankBrowserPage},
    {kActionPrintForm,                  false, true,  nullptr,                 &PrintFormPage},
    {kActionPrintQuiz,                  false, true,  &PrintQuiz,              &CompositeQuizListPage},
    {kActionGradeList,                  false, true,  nullptr,                 &GradeListPage},
    {kActionGradesPage,                 false, true,  nullptr,                 &GradesPage},
    {kActionExportForm,                 false, true,  nullptr,                 &ExportFormPage},
    {kActionExportGrades,               false, true,  &ExportGrades,           &GradeListPage,
     &ExportFormPage},
};
// clang-format on

const ActionRow& FindAction(uint32_t code) {
  // Linear scan over the table; with duplicate codes the earlier row wins.
  for (const ActionRow& row : kActions) {
    if (row.code == code) return row;
  }
  // The fallback relies on the home row staying first in kActions.
  return kActions[0];  // any other code shows the home page
}

// Rows per page of the paged lists: "displayLimit", at most 50; a value below 1 would show no
// rows at all, so it falls back to the default.
uint32_t DisplayLimit(const module::Host& host) {
  // Example: a stored -3 or 0 becomes kDefaultDisplayLimit and 120 becomes kMaxDisplayLimit;
  // values in between pass through unchanged.
  int32_t limit = host.SignedParameter(kDisplayLimit, 0, kDefaultDisplayLimit);
  if (limit < 1) limit = kDefaultDisplayLimit;
  if (limit > kMaxDisplayLimit) limit = kMaxDisplayLimit;
  return static_cast<uint32_t>(limit);
}

// One home-page choice: the button caption, the action code the button posts and the text shown
// beside it.
struct HomeRow {
  const char* caption;
  uint32_t action;
  const char* description;
};

const HomeRow kHomeRows[] = {
    {"Create Questions", kActionCategoryList,
     "Select this action to add questions with answers to the quiz databank.  Questions defined "
     "here can be used to create composite quizzes."},
    {"Edit Composite Quizzes", kActionCompositeQuizList,
     "Select this action to create composite quizzes from questions stored in the quiz databank."},
    {"Manage Composite Quizzes", kActionGradeList,
     "Select this action to manage composite quizzes that have been created."},
    {"Edit Custom Quizzes", kActionCustomQuizList,
     "Select this action to create custom quizzes based on user created forms."},
};

}  // namespace

// Builds the start page as one form, so any of its buttons posts its own action code to
// ReadConsoleAction on the next request.
void HomePage(Console& console) {
  VYNString* out = console.output;
  out->Append(
      "\r\n<form method=\"post\">\r\n<center>\r\n<table width=\"528\" bgcolor=\"#ffffff\" "
      "cellpadding=\"2\" cellspacing=\"2\">"
      "\r\n<tr><th bgcolor=\"#999999\" colspan=\"2\">Quiz Administration</th></tr>"
      "\r\n<tr><td colspan=\"2\">&nbsp;</td></tr>");
  // Separators go only between choices, so four rows give three hr rows and none above the first.
  bool first = true;
  for (const HomeRow& row : kHomeRows) {
    if (!first) out->Append("\r\n<tr><td colspan=\"2\"><hr></td></tr>");
    first = false;
    out->Append("\r\n<tr><td>" + ActionButton(row.action, row.caption) +
                "</td><td align=\"center\"><table width=\"90%\"><tr><td>" + row.description +
                "</td></tr></table></td></tr>");
  }
  out->Append(
      "\r\n<tr><td colspan=\"2\">&nbsp;</td></tr>"
      "\r\n<tr bgcolor=\"#cccccc\"><td colspan=\"2\">&nbsp;</td></tr>"
      "\r\n</table>\r\n</center>\r\n</form>");
}

// The button's name carries the action code in base 36 after kActionPrefix, the form
// ReadConsoleAction decodes; caption goes into the value attribute unescaped, so callers pass
// ready HTML such as "&lt;&lt;".
VYNString ActionButton(uint32_t action, const char* caption) {
  return VYNString("<input type=\"submit\" name=\"") + kActionPrefix +
         VYNString::FromInteger(action, 36) + "\" value=\"" + caption + "\">";
}

// Finds the submit button among the posted arguments and returns its action code, or kActionHome
// when no argument carries the prefix.
uint32_t ReadConsoleAction(const module::Host& host) {
  constexpr uint32_t kPrefixLength = sizeof kActionPrefix - 1;
  bool found = false;
  VYNString code;
  VYNString name;
  VYNString value;
  // Every argument is checked; if several names carry the prefix, the last one decides the code.
  for (uint32_t index = 0; host.FormArgumentAt(index, &name, &value); ++index) {
    if (!name.BeginsWith(kActionPrefix)) continue;
    // The code runs from the prefix's "=" to the next "=" or the end.
    uint32_t end = name.Length();
    name.Find('=', kPrefixLength, VYNString::kToEnd, 0, &end);
    code = name.Substring(kPrefixLength, end - kPrefixLength);
    found = true;
  }
  if (!found) return kActionHome;
  // Whitespace is trimmed so the base-36 parse sees only the digits.
  code.TrimLeft();
  code.TrimRight();
  // Example: a button for action 35 posts the prefix followed by z, which parses back to 35; a
  // code with no matching row later falls back to the home page in FindAction.
  return static_cast<uint32_t>(code.ToInteger(36));
}

// Handles one console request: choose the row for the pressed button, open the databases it flags,
// run its step and append its page to output, returning the step's code.
VYNCode RunConsole(const module::Host& host, module::DatabaseCycle* cycle, const VYNString& owner,
                   VYNString* output) {
  const ActionRow& action = FindAction(ReadConsoleAction(host));
  module::DatabaseHandle* bank = nullptr;
  module::DatabaseHandle* storage = nullptr;
  // An open failure has been reported by the cycle; no page follows it.
  if (action.bank) {
    // Handles stay null for databases a row does not flag, so that row's step and page must not
    // touch them.
    VYNCode r = cycle->Open(kDatabankDatabase, kDatabankFields, kDatabankFieldCount, &bank);
    if (r != VYN_OK) return r;
  }
  if (action.storage) {
    // The databank is opened first, so a row flagging both returns on a databank failure before
    // storage is tried.
    VYNCode r = cycle->Open(kStorageDatabase, kStorageFields, kStorageFieldCount, &storage);
    if (r != VYN_OK) return r;
  }

  // Each request gets a fresh Console carrying the clamped display limit and whichever handles
  // were opened.
  Console console{host, cycle->db(), owner, DisplayLimit(host), bank, storage, output};
  const VYNCode result = action.step != nullptr ? action.step(console) : VYN_OK;
  // Only the ExportGrades row has an alternate page in kActions, so a VMRV from it shows
  // ExportFormPage again instead of GradeListPage.
  if (result == VYN_VMRV && action.page_when_asked_again != nullptr) {
    action.page_when_asked_again(console);
    return VYN_OK;
  }
  // For other rows, including those whose step returned VMRV, the normal page is built and the
  // step's code, error or not, goes back to the caller.
  action.page(console);
  return result;
}

}  // namespace tags::quiz
