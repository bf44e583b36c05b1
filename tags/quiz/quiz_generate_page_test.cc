// Composite quizzes made, deleted and filled from the databank through the console, against the
// embedded store: which questions the criteria select, that each is drawn once, how the new ones
// are numbered, the message for too few questions, and the generation form.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tags/quiz/quiz_page_fixture.h"

namespace tags::quiz {
namespace {

const char kQuizRecords[] = "QuizName='Birds' AND Username='Admin' AND Type='2'";
const char kQuestionsInOrder[] =
    "QuizName='Birds' AND Username='Admin' AND Type='2' AND DefinitionRecord='0' "
    "ORDER BY QuestionNumber";

class QuizGeneratePageTest : public QuizPageTest {
 protected:
  // Ten questions of "Birds" with difficulties 1 to 10 (keys b1..b10), four of "Fish" (f2, f4,
  // f6, f8 with those difficulties), and one of another owner.
  void FillBank() {
    std::vector<Record> records = {Category("Birds"), Category("Fish")};
    for (int d = 1; d <= 10; ++d) records.push_back(Question("b" + std::to_string(d), "Birds", d));
    for (int d = 2; d <= 8; d += 2) records.push_back(Question("f" + std::to_string(d), "Fish", d));
    records.push_back(Question("x1", "Birds", 5, "jo"));
    AddToBank(records);
  }

  Response Draw(const char* action, const std::string& count, const Form& criteria = {},
                const std::string& quiz = "Birds") {
    Form form = {
        {"vynQuiz_QuizName", quiz}, {"vynQuiz_QuestionCount", count}, {"vynQuiz_PointValue", "5"}};
    for (const auto& c : criteria) form.push_back(c);
    return Admin(action, form);
  }

  // The quiz's questions in number order: number, databank key.
  Rows Questions() {
    return Read(kStorageName, kQuestionsInOrder, {"QuestionNumber", "QuestionID"});
  }

  // The grade database key of the quiz's definition record(s).
  std::vector<std::string> Keys(const std::string& quiz = "Birds") {
    std::vector<std::string> keys;
    for (const auto& row :
         Read(kStorageName, "QuizName='" + quiz + "' AND DefinitionRecord='1'", {"QuestionID"})) {
      keys.push_back(row[0]);
    }
    return keys;
  }
};

TEST_F(QuizGeneratePageTest, CriteriaSelectTheQuestionsAndEachIsDrawnOnce) {
  FillBank();
  static const struct {
    Form criteria;
    std::set<std::string> keys;  // all matching questions; the quiz asks for all of them
  } kCases[] = {
      // An unreadable maximum ("Ignore", empty) has no upper bound.
      {{{"vynQuiz_Category", "Birds"},
        {"vynQuiz_MinimumDifficulty", "3"},
        {"vynQuiz_MaximumDifficulty", "Ignore"}},
       {"b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10"}},
      {{{"vynQuiz_Category", "Birds"},
        {"vynQuiz_MinimumDifficulty", ""},
        {"vynQuiz_MaximumDifficulty", "2.9"}},
       {"b1", "b2"}},
      // "All": every category of the owner.
      {{{"vynQuiz_Category", ""}, {"vynQuiz_MinimumDifficulty", "7"}},
       {"b7", "b8", "b9", "b10", "f8"}},
      {{{"vynQuiz_Category", "Fish"}}, {"f2", "f4", "f6", "f8"}},
      // Absent criteria: all categories, difficulties 0 to 11.
      {{}, {"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10", "f2", "f4", "f6", "f8"}},
  };
  bool some_order_was_shuffled = false;
  for (const auto& c : kCases) {
    std::string row;
    for (const auto& f : c.criteria) row += f.name + "=" + f.value + " ";
    Response r = Draw(kGenerate, std::to_string(c.keys.size()), c.criteria);
    EXPECT_FALSE(r.failed) << row << host::testing::Errors(r);
    EXPECT_EQ(nullptr, r.PageVariable("vynQuiz_ErrorMessage")) << row;

    const Rows questions = Questions();
    std::vector<std::string> drawn;
    for (size_t i = 0; i < questions.size(); ++i) {
      EXPECT_EQ(std::to_string(i + 1), questions[i][0]) << row;
      drawn.push_back(questions[i][1]);
    }
    EXPECT_EQ(c.keys, std::set<std::string>(drawn.begin(), drawn.end())) << row;
    EXPECT_EQ(c.keys.size(), drawn.size()) << row << "(a question drawn twice)";
    // The databank's order is that of the difficulties; draws are in random order.
    std::vector<std::string> in_bank_order = drawn;
    std::sort(in_bank_order.begin(), in_bank_order.end(), [](const auto& a, const auto& b) {
      return std::stoi(a.substr(1)) + (a[0] == 'f') * 100 <
             std::stoi(b.substr(1)) + (b[0] == 'f') * 100;
    });
    some_order_was_shuffled |= drawn != in_bank_order;
  }
  EXPECT_TRUE(some_order_was_shuffled);
}

TEST_F(QuizGeneratePageTest, AQuestionIsCopiedWhole) {
  FillBank();
  Draw(kGenerate, "1", {{"vynQuiz_Category", "Fish"}, {"vynQuiz_MinimumDifficulty", "8"}});
  const Rows rows = Read(kStorageName, std::string(kQuizRecords) + " AND DefinitionRecord='0'",
                         {"Username", "QuestionNumber", "QuestionID", "Question", "AnswerList",
                          "Answer", "PointValue", "Type", "Difficulty", "ImageLocation"});
  EXPECT_EQ((Rows{{"Admin", "1", "f8", "Qf8", "yes__,__no", "A", "5", "2", "8", "/img/f8.png"}}),
            rows);
}

TEST_F(QuizGeneratePageTest, TooFewOrNoQuestionsAddNothing) {
  FillBank();
  Draw(kGenerate, "2", {{"vynQuiz_Category", "Fish"}});
  const std::vector<std::string> key = Keys();
  const Rows before = Questions();
  ASSERT_EQ(2u, before.size());
  static const struct {
    const char* action;
    const char* count;
    const char* category;
    const char* message;  // null: no message
  } kCases[] = {
      {kGenerate, "5", "Fish",
       "There were not enough questions matching the given criteria to generate a quiz "
       "containing 5 questions."},
      {kPopulate, "1", "Whales",
       "There were not enough questions matching the given criteria to generate a quiz "
       "containing 1 questions."},
      // A count of 0 or below asks for nothing, also where nothing matches.
      {kGenerate, "0", "Whales", nullptr},
      {kPopulate, "-3", "Fish", nullptr},
      {kGenerate, "abc", "Fish", nullptr},
      {kGenerate, "1e99", "Fish",
       "There were not enough questions matching the given criteria to generate a quiz "
       "containing 2147483647 questions."},
  };
  for (const auto& c : kCases) {
    const std::string row = std::string(c.action) + " " + c.count + " " + c.category;
    Response r = Draw(c.action, c.count, {{"vynQuiz_Category", c.category}});
    EXPECT_FALSE(r.failed) << row;
    const std::string* message = r.PageVariable("vynQuiz_ErrorMessage");
    if (c.message == nullptr) {
      EXPECT_EQ(nullptr, message) << row;
    } else {
      ASSERT_NE(nullptr, message) << row;
      EXPECT_EQ(c.message, *message) << row;
    }
    // The quiz is left as it was: Generate replaces it only when it can fill it.
    EXPECT_EQ(before, Questions()) << row;
    EXPECT_EQ(key, Keys()) << row;
  }
}

TEST_F(QuizGeneratePageTest, PopulateNumbersAfterTheQuizsQuestions) {
  std::vector<Record> records = {Category("Birds")};
  for (int i = 1; i <= 20; ++i) records.push_back(Question("q" + std::to_string(i), "Birds", 1));
  AddToBank(records);
  Draw(kGenerate, "12");
  const std::vector<std::string> key = Keys();
  ASSERT_EQ(1u, key.size());
  Draw(kPopulate, "3");
  Rows questions = Questions();
  ASSERT_EQ(15u, questions.size());
  for (size_t i = 0; i < questions.size(); ++i) EXPECT_EQ(std::to_string(i + 1), questions[i][0]);
  EXPECT_EQ(key, Keys());  // Populate leaves the definition record alone

  // With question 5 removed the quiz has 14 questions numbered up to 15: the next is 16.
  auto dbs = host_.services()->database->NewDatabases(host::store::SessionKind::kWrite);
  uint32_t h = 0;
  ASSERT_TRUE(dbs->Start("").ok());
  ASSERT_TRUE(dbs->Open(kStorageName, &h).ok());
  ASSERT_TRUE(dbs->Search(h, std::string(kQuizRecords) + " AND QuestionNumber='5'").ok());
  ASSERT_TRUE(dbs->Move(h, host::store::Direction::kFirst).ok());
  host::store::Value id;
  ASSERT_TRUE(dbs->GetValue(h, "VYNIDFIELD", host::store::ValueForm::kSigned, &id).ok());
  ASSERT_TRUE(dbs->DeleteRecord(h, std::get<int64_t>(id)).ok());
  ASSERT_TRUE(dbs->End().ok());
  Draw(kPopulate, "1");
  questions = Questions();
  ASSERT_EQ(15u, questions.size());
  EXPECT_EQ("16", questions.back()[0]);
}

TEST_F(QuizGeneratePageTest, CreateGenerateAndDeleteTheQuiz) {
  FillBank();
  const Form birds = {{"vynQuiz_QuizName", "Birds"}};
  Admin(kCreateComposite, birds);
  const std::vector<std::string> first = Keys();
  ASSERT_EQ(1u, first.size());
  EXPECT_FALSE(first[0].empty());
  // An existing quiz is left alone; a name with a quote is its own quiz; an empty name none.
  Admin(kCreateComposite, birds);
  Admin(kCreateComposite, {{"vynQuiz_QuizName", "Bird's"}});
  Admin(kCreateComposite, {{"vynQuiz_QuizName", ""}});
  EXPECT_EQ(first, Keys());
  const std::vector<std::string> quoted = Keys("Bird''s");
  ASSERT_EQ(1u, quoted.size());
  EXPECT_NE(first[0], quoted[0]);  // two keys made in the same second differ
  EXPECT_EQ(2u, Read(kStorageName, "DefinitionRecord='1'", {"QuizName"}).size());

  // Generate replaces the definition record: a new grade database key.
  Draw(kGenerate, "3");
  const std::vector<std::string> second = Keys();
  ASSERT_EQ(1u, second.size());
  EXPECT_NE(first[0], second[0]);
  EXPECT_EQ(3u, Questions().size());
  Draw(kGenerate, "2");
  EXPECT_EQ(2u, Questions().size());

  Admin(kDeleteComposite, birds);
  EXPECT_TRUE(Read(kStorageName, kQuizRecords, {"QuizName"}).empty());
  EXPECT_EQ(1u, Keys("Bird''s").size());
}

TEST_F(QuizGeneratePageTest, GenerationFormIsExact) {
  AddToBank({Category("birds"), Category("Animals"), Category("ANIMALS"), Category(""),
             Category("<i>\"{x}\"&'"), Category("Whales", "jo")});
  const std::string options =
      "<option value=\"\">Ignore</option><option value=\"1\">1</option>"
      "<option value=\"2\">2</option><option value=\"3\">3</option><option value=\"4\">4</option>"
      "<option value=\"5\">5</option><option value=\"6\">6</option><option value=\"7\">7</option>"
      "<option value=\"8\">8</option><option value=\"9\">9</option>"
      "<option value=\"10\">10</option></select>";
  const std::string row_start = "\r\n<tr><td align=\"right\" width=\"264\">";
  const std::string cell = "</td><td align=\"left\" width=\"264\">";
  const std::string spacer = "</td></tr>\r\n<tr><td colspan=\"2\">&nbsp;</td></tr>";
  EXPECT_EQ(
      "\r\n<center>\r\n<form method=\"post\">"
      "<input type=\"hidden\" name=\"vynQuiz_QuizName\" value=\"&lt;b&gt;Tom&#39;s &#123;"
      "quiz&#125;\">"
      "\r\n<table bgcolor=\"#ffffff\" border=\"0\" cellpadding=\"2\" cellspacing=\"2\" "
      "width=\"528\">"
      "\r\n<tr><th bgcolor=\"#999999\" colspan=\"2\">&quot;&lt;b&gt;Tom&#39;s &#123;quiz&#125;"
      "&quot; Composite Quiz</th></tr>"
      "\r\n<tr><td colspan=\"2\">&nbsp;</td></tr>" +
          row_start + "Question Count:&nbsp;" + cell +
          "<input type=\"text\" name=\"vynQuiz_QuestionCount\" size=\"3\" maxlength=\"3\" "
          "value=\"20\">" +
          spacer + row_start + "Question Point Value:&nbsp;" + cell +
          "<input type=\"text\" name=\"vynQuiz_PointValue\" size=\"3\" maxlength=\"3\" "
          "value=\"5\">" +
          spacer + row_start + "Category:&nbsp;" + cell +
          "<select name=\"vynQuiz_Category\"><option value=\"\">All</option>"
          "<option value=\"&lt;i&gt;&quot;&#123;x&#125;&quot;&amp;&#39;\">"
          "&lt;i&gt;&quot;&#123;x&#125;&quot;&amp;&#39;</option>"
          "<option value=\"Animals\">Animals</option><option value=\"birds\">birds</option>"
          "</select>" +
          spacer + row_start + "Minimum Difficulty:&nbsp;" + cell +
          "<select name=\"vynQuiz_MinimumDifficulty\">" + options + spacer + row_start +
          "Maximum Difficulty:&nbsp;" + cell + "<select name=\"vynQuiz_MaximumDifficulty\">" +
          options + spacer +
          "\r\n<tr><td colspan=\"2\" align=\"center\"><font size=\"-1\" color=\"#ff0000\">*Note:  "
          "If you generate a quiz over an existing quiz, the existing quiz will be deleted."
          "</font></td></tr>"
          "\r\n<tr bgcolor=\"#cccccc\"><td colspan=\"2\" align=\"center\"><table><tr><td>"
          "<input type=\"submit\" name=\"1vynQuizAction=R17OM0\" value=\"Generate\"></td><td>"
          "<input type=\"submit\" name=\"1vynQuizAction=TT3N7V\" value=\"Populate\"></td><td>"
          "<input type=\"submit\" name=\"1vynQuizAction=UXAHCK\" value=\"Cancel\">"
          "</td></tr></table></td></tr>"
          "\r\n</table>\r\n</form>\r\n</center>",
      Admin(kGenerationForm, {{"vynQuiz_QuizName", "<b>Tom's {quiz}"}}).body);
  // Without a quiz name there is no form.
  EXPECT_EQ("", Admin(kGenerationForm).body);
}

}  // namespace
}  // namespace tags::quiz
