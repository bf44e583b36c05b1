// What the quiz tag's console and grading share: the three kinds of database and their schemas,
// the console's actions, the request a console action works on, and the pages and data steps the
// console dispatches to.
//
// The question databank ("__VYNDB__QuizQuestionDB__") holds one record per question and one
// definition record per category. The quiz storage ("__VYNDB__Quiz_Storage__") holds every quiz
// of both kinds: one definition record per quiz and one record per quiz question. A composite
// quiz's grades live in "__VYNDB__" + key + "__", the key being the "QuestionID" of the quiz's
// definition record. Every record carries its owner ("Username", the tag's username) and every
// search is restricted to it, so several authors share the databases without seeing each other.
//
// Thread safety: everything here works on the objects of one message, except the two
// process-wide generators (keys.cc), which guard themselves.
#ifndef VYN_TAGS_QUIZ_QUIZ_INTERNAL_H_
#define VYN_TAGS_QUIZ_QUIZ_INTERNAL_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "foundation/values.h"
#include "module/database.h"
#include "module/host_bridge.h"
#include "vyn/abi.h"

namespace tags::quiz {

// ---- parameters
extern const VYNIdentifier kNameParameter;      // "name"
extern const VYNIdentifier kUsernameParameter;  // "username"
inline constexpr char kDefaultOwner[] = "Admin";
inline constexpr int32_t kDefaultDisplayLimit = 10;
inline constexpr int32_t kMaxDisplayLimit = 50;

// ---- the question databank
inline constexpr char kDatabankDatabase[] = "__VYNDB__QuizQuestionDB__";
extern const module::FieldDefinition kDatabankFields[];
extern const uint32_t kDatabankFieldCount;

// ---- the quiz storage
inline constexpr char kStorageDatabase[] = "__VYNDB__Quiz_Storage__";
extern const module::FieldDefinition kStorageFields[];
extern const uint32_t kStorageFieldCount;

// Field names (the databank and the storage share the names they have in common).
inline constexpr char kUsernameField[] = "Username";
inline constexpr char kQuestionIdField[] = "QuestionID";
inline constexpr char kCategoryField[] = "Category";
inline constexpr char kQuestionField[] = "Question";
inline constexpr char kAnswerListField[] = "AnswerList";
inline constexpr char kAnswerField[] = "Answer";
inline constexpr char kDifficultyField[] = "Difficulty";
inline constexpr char kDefinitionRecordField[] = "DefinitionRecord";
inline constexpr char kImageLocationField[] = "ImageLocation";
inline constexpr char kQuizNameField[] = "QuizName";
inline constexpr char kQuestionNumberField[] = "QuestionNumber";
inline constexpr char kPointValueField[] = "PointValue";
inline constexpr char kTypeField[] = "Type";
inline constexpr char kRecordIdField[] = "VYNIDFIELD";

// "Type" values of the quiz storage.
inline constexpr int32_t kCustomQuiz = 1;
inline constexpr int32_t kCompositeQuiz = 2;

// The answer choices of a question, joined in "AnswerList".
inline constexpr char kAnswerSeparator[] = "__,__";

// ---- console actions. A console button is a submit input named kActionPrefix + the action's
// code in base 36; the codes are stored in sites' pages and bookmarks.
inline constexpr char kActionPrefix[] = "1vynQuizAction=";

enum ConsoleAction : uint32_t {
  kActionHome = 0x656C6241,                        // elbA
  kActionCategoryList = 0x72656542,                // reeB
  kActionCreateCategory = 0x62617243,              // barC
  kActionAskDeleteCategory = 0x726F6F44,           // rooD
  kActionDeleteCategory = 0x6F686345,              // ohcE
  kActionCategoryQuestions = 0x64756546,           // dueF
  kActionQuestionEditor = 0x65706F48,              // epoH
  kActionSaveQuestion = 0x72616547,                // raeG
  kActionAskDeleteQuestion = 0x656C7349,           // elsI
  kActionDeleteQuestion = 0x6B6E754A,              // knuJ
  kActionCustomQuizList = 0x6574694B,              // etiK
  kActionCreateCustomQuiz = 0x6B63754C,            // kcuL
  kActionAskDeleteCustomQuiz = 0x746E694D,         // tniM
  kActionDeleteCustomQuiz = 0x7374754E,            // stuN
  kActionCustomQuizEditor = 0x6F6B724F,            // okrO
  kActionAddCustomQuestion = 0x65727550,           // eruP
  kActionUpdateCustomQuestion = 0x74697551,        // tiuQ
  kActionAskDeleteCustomQuestion = 0x6B6E6152,     // knaR
  kActionDeleteCustomQuestion = 0x6B636153,        // kcaS
  kActionCompositeQuizList = 0x6F746F54,           // otoT
  kActionCreateCompositeQuiz = 0x74696E55,         // tinU
  kActionAskDeleteCompositeQuiz = 0x65736156,      // esaV
  kActionDeleteCompositeQuiz = 0x646F6F57,         // dooW
  kActionGenerationForm = 0x796C754A,              // yluJ
  kActionGenerate = 0x616E6558,                    // aneX
  kActionPopulate = 0x6B6E694B,                    // kniK
  kActionCompositeQuizEditor = 0x6F72655A,         // oreZ
  kActionUpdateCompositeQuestion = 0x70696C43,     // pilC
  kActionCompositeQuestionView = 0x64726142,       // draB
  kActionAskDeleteCompositeQuestion = 0x65636944,  // eciD
  kActionDeleteCompositeQuestion = 0x736F6E45,     // sonE
  kActionCategoryChoice = 0x6B6E7546,              // knuF
  kActionDatabankBrowser = 0x62617247,             // barG
  kActionDatabankQuestionView = 0x65677548,        // eguH
  kActionAddDatabankQuestion = 0x65686341,         // ehcA
  kActionPrintForm = 0x6E6F7249,                   // norI
  kActionPrintQuiz = 0x6B6E6159,                   // knaY
  kActionGradeList = 0x706D694C,                   // pmiL
  kActionGradesPage = 0x7461654D,                  // taeM
  kActionExportForm = 0x6C61724F,                  // larO
  kActionExportGrades = 0x79616C50,                // yalP
  kActionViewDetails = 0x6564754E,                 // eduN: no row of its own; the home page
};

// A console button: <input type="submit" name="1vynQuizAction=<code>" value="caption">.
VYNString ActionButton(uint32_t action, const char* caption);

// ---- one console request
struct Console {
  const module::Host& host;
  const module::DatabaseHost& db;
  const VYNString& owner;           // the tag's "username"
  uint32_t display_limit;           // rows per page of the paged lists, 1 to 50
  module::DatabaseHandle* bank;     // the databank when the action opened it, else null
  module::DatabaseHandle* storage;  // the quiz storage when the action opened it, else null
  VYNString* output;                // the page is appended here
};

// A data step changes the databases before the action's page is built; its result is the tag's.
using DataStep = VYNCode (*)(Console& console);
// A page appends the action's HTML to console.output.
using Page = void (*)(Console& console);

// ---- the console (console.cc)
VYNCode RunConsole(const module::Host& host, module::DatabaseCycle* cycle, const VYNString& owner,
                   VYNString* output);
// The action named by the post arguments: the last argument named kActionPrefix + code wins;
// kActionHome when there is none.
uint32_t ReadConsoleAction(const module::Host& host);
void HomePage(Console& console);

// ---- keys (keys.cc)
// A grade database key no grade database and no quiz definition already uses.
VYNCode NewGradeKey(Console& console, VYNString* key);
// A databank "QuestionID" (the current date stamp's text) no databank record already uses.
VYNCode NewQuestionId(Console& console, VYNString* key);

// ---- categories and databank questions (databank.cc)
void CategoryListPage(Console& console);
VYNCode CreateCategory(Console& console);
void AskDeleteCategoryPage(Console& console);
VYNCode DeleteCategory(Console& console);
void CategoryQuestionsPage(Console& console);
void QuestionEditorPage(Console& console);
VYNCode SaveQuestion(Console& console);
void AskDeleteQuestionPage(Console& console);
VYNCode DeleteQuestion(Console& console);

// ---- custom quizzes (custom_quiz.cc)
void CustomQuizListPage(Console& console);
VYNCode CreateCustomQuiz(Console& console);
void AskDeleteCustomQuizPage(Console& console);
VYNCode DeleteCustomQuiz(Console& console);
void CustomQuizEditorPage(Console& console);
VYNCode AddCustomQuestion(Console& console);
VYNCode UpdateCustomQuestion(Console& console);
void AskDeleteCustomQuestionPage(Console& console);
VYNCode DeleteCustomQuestion(Console& console);

// ---- composite quiz pages (composite_pages.cc)
void CompositeQuizListPage(Console& console);
void AskDeleteCompositeQuizPage(Console& console);
void CompositeQuizEditorPage(Console& console);
VYNCode UpdateCompositeQuestion(Console& console);
void CompositeQuestionViewPage(Console& console);
void AskDeleteCompositeQuestionPage(Console& console);
VYNCode DeleteCompositeQuestion(Console& console);
void CategoryChoicePage(Console& console);
void DatabankBrowserPage(Console& console);
void DatabankQuestionViewPage(Console& console);
VYNCode AddDatabankQuestion(Console& console);

// ---- composite quiz creation and generation (generate.cc)
VYNCode CreateCompositeQuiz(Console& console);
VYNCode DeleteCompositeQuiz(Console& console);
void GenerationFormPage(Console& console);
VYNCode Generate(Console& console);  // delete, create, then draw numbering from 1
VYNCode Populate(Console& console);  // draw, numbering after the quiz's questions

// ---- printing (print.cc)
void PrintFormPage(Console& console);
VYNCode PrintQuiz(Console& console);
// Writes text to the file the host's path service approves for name: VNAu when it refuses, VUnk
// after reporting a file error, else 0. Printing and the grade export both write through it.
VYNCode WriteQuizFile(Console& console, const VYNString& name, const VYNString& text);

// ---- grades (grades.cc)
void GradeListPage(Console& console);
void GradesPage(Console& console);
void ExportFormPage(Console& console);
// Returns VMRV when no file name was given: the console then shows the export form again.
VYNCode ExportGrades(Console& console);

// ---- grading (grading.cc)
VYNCode GradeQuiz(const module::Host& host, module::DatabaseCycle* cycle, const VYNString& owner,
                  bool custom, VYNString* output);

// How long an attempt took, as a grade record keeps it.
struct AttemptTime {
  VYNString elapsed;  // hours:minutes:seconds, two digits at least each
  bool timed_out = false;
};
// The attempt from start to end: dates are month/day/year, times and the limit hours:minutes:
// seconds. Days between differing dates count 24 hours each; an empty start date is the end's
// day. An end before the start is "00:00:00" and timed out.
AttemptTime MeasureAttempt(const VYNString& start_date, const VYNString& start_time,
                           const VYNString& end_date, const VYNString& end_time,
                           const VYNString& time_limit);

}  // namespace tags::quiz

#endif  // VYN_TAGS_QUIZ_QUIZ_INTERNAL_H_
