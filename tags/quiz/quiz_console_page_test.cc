// The quiz tag inside the host's page processor, against the embedded store: its modes and their
// messages, the console's reading of the button pressed, the home page, and the databases the
// console makes on first use.
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tags/quiz/quiz_page_fixture.h"

namespace tags::quiz {
namespace {

const char kHomePage[] =
    "\r\n<form method=\"post\">\r\n<center>\r\n<table width=\"528\" bgcolor=\"#ffffff\" "
    "cellpadding=\"2\" cellspacing=\"2\">"
    "\r\n<tr><th bgcolor=\"#999999\" colspan=\"2\">Quiz Administration</th></tr>"
    "\r\n<tr><td colspan=\"2\">&nbsp;</td></tr>"
    "\r\n<tr><td><input type=\"submit\" name=\"1vynQuizAction=VQO4ZM\" value=\"Create "
    "Questions\"></td><td align=\"center\"><table width=\"90%\"><tr><td>Select this action to add "
    "questions with answers to the quiz databank.  Questions defined here can be used to create "
    "composite quizzes.</td></tr></table></td></tr>"
    "\r\n<tr><td colspan=\"2\"><hr></td></tr>"
    "\r\n<tr><td><input type=\"submit\" name=\"1vynQuizAction=UXAHCK\" value=\"Edit Composite "
    "Quizzes\"></td><td align=\"center\"><table width=\"90%\"><tr><td>Select this action to create "
    "composite quizzes from questions stored in the quiz databank.</td></tr></table></td></tr>"
    "\r\n<tr><td colspan=\"2\"><hr></td></tr>"
    "\r\n<tr><td><input type=\"submit\" name=\"1vynQuizAction=V707KC\" value=\"Manage Composite "
    "Quizzes\"></td><td align=\"center\"><table width=\"90%\"><tr><td>Select this action to manage "
    "composite quizzes that have been created.</td></tr></table></td></tr>"
    "\r\n<tr><td colspan=\"2\"><hr></td></tr>"
    "\r\n<tr><td><input type=\"submit\" name=\"1vynQuizAction=S5EIBV\" value=\"Edit Custom "
    "Quizzes\"></td><td align=\"center\"><table width=\"90%\"><tr><td>Select this action to create "
    "custom quizzes based on user created forms.</td></tr></table></td></tr>"
    "\r\n<tr><td colspan=\"2\">&nbsp;</td></tr>"
    "\r\n<tr bgcolor=\"#cccccc\"><td colspan=\"2\">&nbsp;</td></tr>"
    "\r\n</table>\r\n</center>\r\n</form>";

TEST_F(QuizPageTest, HomePageIsExact) {
  Response r = Admin("");
  EXPECT_FALSE(r.failed) << host::testing::Errors(r);
  EXPECT_EQ(kHomePage, r.body);
}

TEST_F(QuizPageTest, ModesAndTheirMessages) {
  static const struct {
    const char* tag;
    uint32_t code;        // 0: the page succeeds and shows the home page
    const char* message;  // the reported message
    const char* explanation;
  } kCases[] = {
      {"<vynQuiz mode=\"admin\">", 0, "", ""},
      {"<vynQuiz mode=\"ADMIN\">", 0, "", ""},
      // Without a mode the tag grades, which needs the quiz's name.
      {"<vynQuiz>", VYN_VMRP,
       "An &lt;vynQuiz&gt; tag was found but it is missing its &quot;name&quot; parameter.", ""},
      {"<vynQuiz mode=\"Grade\" type=\"custom\">", VYN_VMRP,
       "An &lt;vynQuiz&gt; tag was found but it is missing its &quot;name&quot; parameter.", ""},
      {"<vynQuiz mode=\"pr<int\">", VYN_VIMd, "The value \"pr&lt;int\" is an invalid mode value.",
       "Please set the \"mode\" parameter equal to a valid mode value.  Valid modes include "
       "\"admin\" and \"grade\".  The default mode is \"grade\"."},
      // A data source the host does not know: the database system cannot start.
      {"<vynQuiz mode=\"admin\" odbcDataSource=\"Nowhere\" odbcUsername=\"u\" "
       "odbcPassword=\"p\">",
       VYN_VGen, "The database system could not be initialized.",
       "Please contact the webmaster to report this problem."},
  };
  for (const auto& c : kCases) {
    Response r = Render(c.tag);
    EXPECT_EQ(c.code, r.fail_code) << c.tag;
    if (c.code == 0) {
      EXPECT_EQ(kHomePage, r.body) << c.tag;
      continue;
    }
    ASSERT_EQ(1u, r.errors.size()) << c.tag;
    EXPECT_EQ(c.message, r.errors[0].message) << c.tag;
    if (*c.explanation != '\0') {
      EXPECT_EQ(c.explanation, r.errors[0].explanation) << c.tag;
    }
  }
}

// The generation form (XOV7T6) stands for any action of the table: it shows the quiz's name.
TEST_F(QuizPageTest, TheLastActionArgumentDecides) {
  static const struct {
    std::vector<std::pair<std::string, std::string>> arguments;  // in posting order
    bool form;  // the generation form, else the home page
  } kCases[] = {
      {{}, false},
      {{{"1vynQuizAction=XOV7T6", "Generate"}}, true},
      {{{"1vynQuizAction=S538E9", "Back"}}, false},
      // The code runs to the next "=", blanks around it and a sign are allowed.
      {{{"1vynQuizAction=XOV7T6=x=y", "Generate"}}, true},
      {{{"1vynQuizAction= \txov7t6\r\n", "Generate"}}, true},
      {{{"1vynQuizAction=+XOV7T6", "Generate"}}, true},
      {{{"1vynQuizAction=S538E9", "a"}, {"1vynQuizAction=XOV7T6", "b"}}, true},
      {{{"1vynQuizAction=XOV7T6", "a"}, {"1vynQuizAction=S538E9", "b"}}, false},
      // Another argument between them does not count.
      {{{"1vynQuizAction=S538E9", "a"}, {"vynQuiz_Other", "XOV7T6"}}, false},
      // The prefix is compared exactly.
      {{{"1vynquizaction=XOV7T6", "a"}}, false},
      {{{"x1vynQuizAction=XOV7T6", "a"}}, false},
      // Codes without a row: the grades page's View Details button, and nonsense.
      {{{"1vynQuizAction=S4S3M6", "View Details"}}, false},
      {{{"1vynQuizAction=ZZZZZZZZZZZZ", "a"}}, false},
      {{{"1vynQuizAction=", "a"}}, false},
  };
  for (const auto& c : kCases) {
    Form form = {{"vynQuiz_QuizName", "Birds"}};
    std::string row;
    for (const auto& [name, value] : c.arguments) {
      form.push_back({name, value});
      row += "[" + name + "]";
    }
    Response r = Admin("", form);
    EXPECT_FALSE(r.failed) << row;
    EXPECT_EQ(c.form, Contains(r.body, "&quot;Birds&quot; Composite Quiz")) << row;
    EXPECT_EQ(!c.form, r.body == kHomePage) << row;
  }
}

TEST_F(QuizPageTest, EachDatabaseIsMadeWithItsFieldsWhenFirstUsed) {
  using Fields = std::vector<std::pair<std::string, uint32_t>>;
  auto fields_of = [this](const std::string& database) {
    auto dbs = host_.services()->database->NewDatabases(host::store::SessionKind::kWrite);
    uint32_t h = 0, descriptor = 0;
    std::string name;
    Fields fields;
    EXPECT_TRUE(dbs->Start("").ok());
    EXPECT_TRUE(dbs->Open(database, &h).ok());
    for (uint32_t i = 0; dbs->FieldInfo(h, i, &name, &descriptor).ok(); ++i) {
      fields.emplace_back(name, descriptor);
    }
    EXPECT_TRUE(dbs->End().ok());
    return fields;
  };
  const Fields bank = {
      {"Username", 0x02060019},   {"QuestionID", 0x06060019},       {"Category", 0x02060019},
      {"Question", 0x00070000},   {"AnswerList", 0x00070000},       {"Answer", 0x00070000},
      {"Difficulty", 0x02020000}, {"DefinitionRecord", 0x02010000}, {"ImageLocation", 0x00070000}};
  const Fields storage = {
      {"QuizName", 0x02060019},   {"Username", 0x02060019},   {"QuestionNumber", 0x02050004},
      {"QuestionID", 0x02060019}, {"Question", 0x00070000},   {"AnswerList", 0x00070000},
      {"Answer", 0x00070000},     {"PointValue", 0x00050004}, {"DefinitionRecord", 0x02010000},
      {"Type", 0x02020000},       {"Difficulty", 0x00020000}, {"ImageLocation", 0x00070000}};

  // The home page needs neither database; the composite list needs only the storage.
  Admin(kHome);
  Admin(kCompositeList);
  EXPECT_EQ(storage, fields_of(kStorageName));
  EXPECT_TRUE(fields_of(kBankName).empty());
  // The databank is made by the first action that needs it, then found with its fields (this
  // test's own open left it empty); the storage keeps its fields.
  Admin(kGenerationForm, {{"vynQuiz_QuizName", "Birds"}});
  EXPECT_EQ(bank, fields_of(kBankName));
  EXPECT_EQ(storage, fields_of(kStorageName));
}

}  // namespace
}  // namespace tags::quiz
