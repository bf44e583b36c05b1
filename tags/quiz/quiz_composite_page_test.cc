// Composite quizzes' pages in the console, the real module in the page processor against the
// embedded store: adding databank questions to a quiz, the quiz's editor and a question's view.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tags/quiz/quiz_page_fixture.h"

namespace tags::quiz {
namespace {

class CompositePageTest : public QuizPageTest {
 protected:
  // A category "Birds" of three questions; returns their keys.
  std::vector<std::string> MakeBank() {
    MakeCategory("Birds");
    MakeCategory("Apes");
    SaveNewQuestion("Birds", "Can a penguin fly?", {"yes", "no"}, "B", "3");
    SaveNewQuestion("Birds", "Name a <b>bird</b> & {its} \"nest\"", {"tit"}, "A", "5");
    SaveNewQuestion("Birds", "Owls hunt at?", {"day", "night", "dusk"}, "B", "4");
    return QuestionIds("Birds");
  }
  // Add To Quiz as the databank view's form posts it.
  void AddToQuiz(const std::string& quiz, const std::string& id, const std::string& number,
                 const std::string& points) {
    Admin(kAddDatabankQuestion, {{"vynQuiz_QuizName", quiz},
                                 {"vynQuiz_Category", "Birds"},
                                 {"vynQuiz_PageNumber", "0"},
                                 {"vynQuiz_PageNumber2", "0"},
                                 {"vynQuiz_QuestionID", id},
                                 {"vynQuiz_QuestionNumber", number},
                                 {"vynQuiz_PointValue", points}});
  }
  Response Editor(const std::string& quiz, const std::string& attributes = "") {
    return Admin(kCompositeQuizEditor, {{"vynQuiz_QuizName", quiz}}, attributes);
  }
};

// Category choice, browser, question view and Add To Quiz, as an author goes through them.
TEST_F(CompositePageTest, AddingQuestionsFromTheDatabank) {
  const std::vector<std::string> ids = MakeBank();
  ASSERT_EQ(3u, ids.size());
  // From the editor's page 2: every step on the way carries it back.
  const std::string choice =
      Admin(kCategoryChoice, {{"vynQuiz_QuizName", "Final"}, {"vynQuiz_PageNumber", "2"}}).body;
  EXPECT_EQ(std::vector<std::string>({"Apes", "Birds"}), HiddenValues(choice, "vynQuiz_Category"));
  EXPECT_EQ(std::vector<std::string>({"2", "2"}), HiddenValues(choice, "vynQuiz_PageNumber2"));
  EXPECT_TRUE(Contains(choice,
                       "value=\"2\"><input type=\"submit\" name=\"1vynQuizAction=UX7M8Q\" "
                       "value=\"Back\">"))
      << choice;

  const std::string browser = Admin(kDatabankBrowser, {{"vynQuiz_QuizName", "Final"},
                                                       {"vynQuiz_Category", "Birds"},
                                                       {"vynQuiz_PageNumber2", "2"}})
                                  .body;
  EXPECT_EQ(ids, HiddenValues(browser, "vynQuiz_QuestionID"));
  EXPECT_TRUE(Contains(browser, "&quot;Birds&quot; Questions"));
  EXPECT_TRUE(
      Contains(browser, "Name a &lt;b&gt;bird&lt;/b&gt; &amp; &#123;its&#125; &quot;nest&quot;"));

  static const struct {
    size_t question;
    const char* number;  // the view's preset number and points
    const char* points;
    const char* add_points;
  } kSteps[] = {
      {1, "1", "", ""},  // a new quiz has no points to preset: the empty box adds 0 points
      {0, "2", "0", "2.5"},
      {1, "3", "2.5", "5"},  // already in the quiz: not added twice
  };
  for (const auto& s : kSteps) {
    const std::string view = Admin(kDatabankQuestionView, {{"vynQuiz_QuizName", "Final"},
                                                           {"vynQuiz_Category", "Birds"},
                                                           {"vynQuiz_PageNumber2", "2"},
                                                           {"vynQuiz_QuestionID", ids[s.question]}})
                                 .body;
    EXPECT_TRUE(Contains(view, std::string("name=\"vynQuiz_QuestionNumber\" size=\"3\" "
                                           "maxlength=\"4\" value=\"") +
                                   s.number + "\">"))
        << s.number << "\n"
        << view;
    EXPECT_TRUE(Contains(view, std::string("name=\"vynQuiz_PointValue\" size=\"3\" maxlength=\"4\" "
                                           "value=\"") +
                                   s.points + "\">"))
        << s.number;
    EXPECT_EQ(std::vector<std::string>({"2"}), HiddenValues(view, "vynQuiz_PageNumber2"));
    AddToQuiz("Final", ids[s.question], s.number, s.add_points);
  }
  Response editor = Editor("Final");
  EXPECT_EQ(std::vector<std::string>({ids[1], ids[0]}),
            HiddenValues(editor.body, "vynQuiz_QuestionID"));
  EXPECT_TRUE(
      Contains(editor.body, "name=\"vynQuiz_PointValue\" size=\"3\" maxlength=\"4\" value=\"0\""))
      << editor.body;
  // The count is the page variable, shown where the console wrote the host's vynGet tag.
  ASSERT_NE(nullptr, editor.PageVariable("vynQuiz_ResultCount"));
  EXPECT_EQ("2", *editor.PageVariable("vynQuiz_ResultCount"));
  EXPECT_TRUE(Contains(editor.body, "<td align=\"center\">2</td>")) << editor.body;
  EXPECT_FALSE(Contains(editor.body, "vynGet"));
  // Another author's quiz of the same name is another quiz.
  EXPECT_TRUE(HiddenValues(Editor("Final", " username=\"jo\"").body, "vynQuiz_QuestionID").empty());

  // The copy keeps the databank's texts: the one-choice question's answer is its text.
  const std::string question =
      Admin(kCompositeQuestionView, {{"vynQuiz_QuizName", "Final"}, {"vynQuiz_QuestionID", ids[1]}})
          .body;
  for (const char* part :
       {"<th bgcolor=\"#999999\" colspan=\"4\">&quot;Final&quot; Quiz Question</th>",
        "colspan=\"3\">Name a &lt;b&gt;bird&lt;/b&gt; &amp; &#123;its&#125; &quot;nest&quot;</td>",
        "<b>Answer A:</b></td><td bgcolor=\"#ffffff\" colspan=\"3\">tit</td>",
        "<b>Correct Answer:</b></td><td bgcolor=\"#ffffff\" colspan=\"3\">tit</td>",
        "<b>Difficulty:</b></td><td bgcolor=\"#ffffff\" colspan=\"3\">5</td>",
        "<b>Question Number:</b></td><td bgcolor=\"#ffffff\" colspan=\"3\">1</td>",
        "<b>Point Value:</b></td><td bgcolor=\"#ffffff\" colspan=\"3\">0</td>", "value=\"Accept\"",
        "value=\"Delete\""}) {
    EXPECT_TRUE(Contains(question, part)) << part << "\n" << question;
  }
}

TEST_F(CompositePageTest, EditorUpdatesAndDeletesQuestions) {
  const std::vector<std::string> ids = MakeBank();
  for (size_t i = 0; i < ids.size(); ++i) AddToQuiz("Final", ids[i], std::to_string(i + 1), "5");
  AddToQuiz("Other", ids[0], "1", "5");

  // Renumbering moves a question in the editor's order; its points change with it.
  Admin(kUpdateCompositeQuestion, {{"vynQuiz_QuizName", "Final"},
                                   {"vynQuiz_QuestionID", ids[0]},
                                   {"vynQuiz_QuestionNumber", "9"},
                                   {"vynQuiz_PointValue", "1.5"}});
  std::string editor = Editor("Final").body;
  EXPECT_EQ(std::vector<std::string>({ids[1], ids[2], ids[0]}),
            HiddenValues(editor, "vynQuiz_QuestionID"));
  EXPECT_TRUE(Contains(editor,
                       "value=\"9\"></td><td>Can a penguin fly?</td><td><input "
                       "type=\"text\" name=\"vynQuiz_PointValue\" size=\"3\" "
                       "maxlength=\"4\" value=\"1.5\">"))
      << editor;

  // Paged like every list: one question a page here, ">>" to the next.
  editor = Editor("Final", " displayLimit=\"1\"").body;
  EXPECT_EQ(std::vector<std::string>({ids[1]}), HiddenValues(editor, "vynQuiz_QuestionID"));
  EXPECT_TRUE(Contains(editor, "<td align=\"center\">3</td>")) << editor;
  EXPECT_TRUE(Contains(editor, "value=\"&gt;&gt;\""));

  EXPECT_TRUE(Contains(Admin(kAskDeleteCompositeQuestion, {{"vynQuiz_QuizName", "Final"},
                                                           {"vynQuiz_QuestionID", ids[2]},
                                                           {"vynQuiz_QuestionNumber", "3"}})
                           .body,
                       "Are you sure you want to delete question number 3 of the \"Final\" quiz?"));
  Admin(kDeleteCompositeQuestion, {{"vynQuiz_QuizName", "Final"}, {"vynQuiz_QuestionID", ids[2]}});
  EXPECT_EQ(std::vector<std::string>({ids[1], ids[0]}),
            HiddenValues(Editor("Final").body, "vynQuiz_QuestionID"));
  // The same databank question in another quiz stays there.
  EXPECT_EQ(std::vector<std::string>({ids[0]}),
            HiddenValues(Editor("Other").body, "vynQuiz_QuestionID"));
}

}  // namespace
}  // namespace tags::quiz
