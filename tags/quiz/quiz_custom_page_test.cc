// Custom quizzes in the console, the real module in the page processor against the embedded
// store: the list, the editor with its number box, and the question steps.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tags/quiz/quiz_page_fixture.h"

namespace tags::quiz {
namespace {

// Two helpers over the shared page fixture; each posts a form the way the console's own buttons
// would, so the tests drive the real module through its actions.
class CustomPageTest : public QuizPageTest {
 protected:
  // Posts one question's form. The same fields serve adding and updating, and action chooses
  // between them (adding by default). The page number is always posted as 0.
  void AddQuestion(const std::string& quiz, const std::string& number, const std::string& name,
                   const std::string& answer, const std::string& points,
                   const char* action = kAddCustomQuestion) {
    Admin(action, {{"vynQuiz_QuizName", quiz},
                   {"vynQuiz_PageNumber", "0"},
                   {"vynQuiz_QuestionNumber", number},
                   {"vynQuiz_PostArgumentName", name},
                   {"vynQuiz_Answer", answer},
                   {"vynQuiz_PointValue", points}});
  }
  // Renders the custom quiz editor for quiz. The attributes are appended to the tag, e.g. a
  // username or a displayLimit.
  Response Editor(const std::string& quiz, const std::string& attributes = "") {
    return Admin(kCustomQuizEditor, {{"vynQuiz_QuizName", quiz}}, attributes);
  }
};

TEST_F(CustomPageTest, QuizListKeepsOneQuizPerName) {
  // Five creates leave two quizzes. The repeated "Week 2" and "Week 1" (the same name as "week 1"
  // in other letters) are not listed again, and the empty name is not listed. The list keeps the
  // first spelling, "week 1".
  for (const char* name : {"Week 2", "week 1", "Week 1", "Week 2", ""}) {
    Admin(kCreateCustomQuiz, {{"vynQuiz_QuizName", name}});
  }
  // This quiz is listed only under its own username, with the apostrophe escaped as &#39;.
  Admin(kCreateCustomQuiz, {{"vynQuiz_QuizName", "Jo's"}}, " username=\"jo\"");
  const std::string list = Admin(kCustomQuizList).body;
  EXPECT_EQ(std::vector<std::string>({"week 1", "Week 2"}), HiddenValues(list, "vynQuiz_QuizName"))
      << list;
  EXPECT_TRUE(Contains(list, "<th bgcolor=\"#999999\" width=\"50%\">Custom Quiz Name</th>"));
  EXPECT_TRUE(Contains(list, "name=\"1vynQuizAction=UWXUTR\" value=\"Edit\">"));
  EXPECT_EQ(std::vector<std::string>({"Jo&#39;s"}),
            HiddenValues(Admin(kCustomQuizList, {}, " username=\"jo\"").body, "vynQuiz_QuizName"));

  EXPECT_TRUE(Contains(Admin(kAskDeleteCustomQuiz, {{"vynQuiz_QuizName", "week 1"}}).body,
                       "Are you sure you want to delete the \"week 1\" quiz?"));
  // Giving the quiz a question before deleting it lets the re-creation below show that the
  // questions went with it.
  AddQuestion("week 1", "1", "q1", "b", "5");
  Admin(kDeleteCustomQuiz, {{"vynQuiz_QuizName", "week 1"}});
  EXPECT_EQ(std::vector<std::string>({"Week 2"}),
            HiddenValues(Admin(kCustomQuizList).body, "vynQuiz_QuizName"));
  // Its questions went with it: a quiz made again under the name starts empty.
  Admin(kCreateCustomQuiz, {{"vynQuiz_QuizName", "week 1"}});
  EXPECT_TRUE(HiddenValues(Editor("week 1").body, "vynQuiz_QuestionNumber").empty());
}

// The number box shows the page variable as the host evaluates it after the module returned.
TEST_F(CustomPageTest, EditorOffersTheNextQuestionNumber) {
  Admin(kCreateCustomQuiz, {{"vynQuiz_QuizName", "Form"}});
  const std::string box =
      "<input type=\"text\" name=\"vynQuiz_QuestionNumber\" size=\"2\" maxlength=\"4\" value=\"";
  // An empty quiz offers 1 both in the box and in the page variable.
  Response empty = Editor("Form");
  EXPECT_TRUE(Contains(empty.body, box + "1\">")) << empty.body;
  ASSERT_NE(nullptr, empty.PageVariable("vynQuiz_NextQuestionNumber"));
  EXPECT_EQ("1", *empty.PageVariable("vynQuiz_NextQuestionNumber"));

  // Numbers 2 and 10 leave a gap, so the next number offered is one past the highest, 11. Posting
  // number 2 again stores nothing, so "taken" never shows.
  AddQuestion("Form", "2", "colour", "blue", "5");
  AddQuestion("Form", "10", "size", "L", "2.5");
  AddQuestion("Form", "2", "taken", "x", "1");  // an existing number is left alone
  // With displayLimit 1 only question 2 is on the page, yet the box still offers 11.
  Response r = Editor("Form", " displayLimit=\"1\"");
  EXPECT_TRUE(Contains(r.body, box + "11\">")) << r.body;  // after the last, not the page's
  // The host replaced the variable's tag with its value, so no vynGet is left in the body.
  EXPECT_FALSE(Contains(r.body, "vynGet"));
  r = Editor("Form");
  EXPECT_EQ(std::vector<std::string>({"2", "10"}),
            HiddenValues(r.body, "vynQuiz_QuestionNumber"));  // in number order
  EXPECT_TRUE(
      Contains(r.body,
               "value=\"2\">2</td><td><input type=\"text\" name=\"vynQuiz_PostArgumentName\" "
               "size=\"10\" maxlength=\"25\" value=\"colour\">"))
      << r.body;
  EXPECT_TRUE(Contains(r.body, "value=\"2.5\">")) << r.body;
  EXPECT_FALSE(Contains(r.body, "taken"));
}

TEST_F(CustomPageTest, UpdatingAndDeletingQuestions) {
  Admin(kCreateCustomQuiz, {{"vynQuiz_QuizName", "Form"}});
  AddQuestion("Form", "1", "colour", "blue", "5");
  // The update replaces question 1's name and answer; the editor must show both escaped. Updating
  // number 7, which does not exist, creates nothing, so the editor keeps a single question.
  AddQuestion("Form", "1", "colour & \"hue\"", "{red}", "3", kUpdateCustomQuestion);
  AddQuestion("Form", "7", "ghost", "x", "1", kUpdateCustomQuestion);  // no question 7
  std::string editor = Editor("Form").body;
  EXPECT_EQ(std::vector<std::string>({"1"}), HiddenValues(editor, "vynQuiz_QuestionNumber"));
  EXPECT_TRUE(Contains(editor, "value=\"colour &amp; &quot;hue&quot;\">")) << editor;
  EXPECT_TRUE(Contains(editor, "value=\"&#123;red&#125;\">")) << editor;

  EXPECT_TRUE(Contains(Admin(kAskDeleteCustomQuestion,
                             {{"vynQuiz_QuizName", "Form"}, {"vynQuiz_QuestionNumber", "1"}})
                           .body,
                       "Are you sure you want to delete question number 1 of the \"Form\" quiz?"));
  // The quiz's own record is no question: number 0 deletes nothing.
  Admin(kDeleteCustomQuestion, {{"vynQuiz_QuizName", "Form"}, {"vynQuiz_QuestionNumber", "0"}});
  // The quiz is still listed after the delete of number 0.
  EXPECT_EQ(std::vector<std::string>({"Form"}),
            HiddenValues(Admin(kCustomQuizList).body, "vynQuiz_QuizName"));
  // Deleting number 1 removes the quiz's only question, so the editor lists none.
  Admin(kDeleteCustomQuestion, {{"vynQuiz_QuizName", "Form"}, {"vynQuiz_QuestionNumber", "1"}});
  EXPECT_TRUE(HiddenValues(Editor("Form").body, "vynQuiz_QuestionNumber").empty());
}

}  // namespace
}  // namespace tags::quiz
