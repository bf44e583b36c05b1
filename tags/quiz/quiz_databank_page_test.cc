// The question databank in the console, the real module in the page processor against the
// embedded store: categories, the questions of a category, the question editor and its steps.
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tags/quiz/quiz_page_fixture.h"

namespace tags::quiz {
namespace {

using DatabankPageTest = QuizPageTest;

TEST_F(DatabankPageTest, CategoryListAndDeletionQuestion) {
  MakeCategory("Zoo");
  MakeCategory("apple");
  MakeCategory("Apple");  // the same name in other letters is not listed twice
  MakeCategory("Zoo");    // an existing category is left alone
  MakeCategory("");       // nothing to create
  Admin(kCreateCategory, {{"vynQuiz_Category", "Other's"}}, " username=\"jo\"");
  const std::string row =
      "<td><form method=\"post\"><input type=\"hidden\" name=\"vynQuiz_Category\" value=\"";
  EXPECT_EQ(
      "\r\n<center>\r\n<table border=\"0\" cellpadding=\"2\" cellspacing=\"2\" width=\"528\">"
      "\r\n<tr><th bgcolor=\"#999999\" width=\"50%\">Category Name</th><th bgcolor=\"#999999\" "
      "width=\"50%\">Operation</th></tr>"
      "\r\n<tr bgcolor=\"#ffffff\"><td colspan=\"2\"><form method=\"post\"><input type=\"text\" "
      "name=\"vynQuiz_Category\" size=\"30\" maxlength=\"25\" value=\"\"> <input type=\"submit\" "
      "name=\"1vynQuizAction=RAP35V\" value=\"Create\"><input type=\"submit\" "
      "name=\"1vynQuizAction=S538E9\" value=\"Back\"></form></td></tr>"
      "\r\n<tr bgcolor=\"#cccccc\"><td>apple</td>" +
          row +
          "apple\"><input type=\"submit\" "
          "name=\"1vynQuizAction=RVGAPY\" value=\"Edit\"><input type=\"submit\" "
          "name=\"1vynQuizAction=VR28N8\" value=\"Delete\"></form></td></tr>"
          "\r\n<tr bgcolor=\"#aaaaaa\"><td>Zoo</td>" +
          row +
          "Zoo\"><input type=\"submit\" "
          "name=\"1vynQuizAction=RVGAPY\" value=\"Edit\"><input type=\"submit\" "
          "name=\"1vynQuizAction=VR28N8\" value=\"Delete\"></form></td></tr>"
          "\r\n</table>\r\n</center>",
      Admin(kCategoryList).body);
  EXPECT_TRUE(Contains(Admin(kCategoryList, {}, " username=\"jo\"").body, "<td>Other&#39;s</td>"));

  const std::string zoo = "<input type=\"hidden\" name=\"vynQuiz_Category\" value=\"Zoo\">";
  EXPECT_EQ(
      "\r\n<center>\r\n<table border=\"0\" cellpadding=\"2\" cellspacing=\"2\" width=\"528\">"
      "\r\n<tr bgcolor=\"#cccccc\"><td colspan=\"2\" align=\"center\">Are you sure you want to "
      "delete the \"Zoo\" category?</td></tr>"
      "\r\n<tr><td width=\"50%\" align=\"center\"><form method=\"post\">" +
          zoo +
          "<input type=\"submit\" name=\"1vynQuizAction=UWTK5H\" value=\"Yes\"></form></td>"
          "<td width=\"50%\" align=\"center\"><form method=\"post\">" +
          zoo +
          "<input type=\"submit\" name=\"1vynQuizAction=VQO4ZM\" value=\"No\"></form></td></tr>"
          "\r\n</table>\r\n</center>",
      Admin(kAskDeleteCategory, {{"vynQuiz_Category", "Zoo"}}).body);

  // Deleting a category takes its questions with it, and only the owner's.
  SaveNewQuestion("Zoo", "Lions?", {"yes", "no"});
  Admin(kDeleteCategory, {{"vynQuiz_Category", "Zoo"}});
  const std::string after = Admin(kCategoryList).body;
  EXPECT_FALSE(Contains(after, "<td>Zoo</td>")) << after;
  EXPECT_TRUE(Contains(after, "<td>apple</td>")) << after;
  EXPECT_TRUE(QuestionIds("Zoo").empty());
}

TEST_F(DatabankPageTest, KeysMadeInTheSameSecondAreAllStored) {
  // Each of these is saved within milliseconds of the last, so several share a second of the
  // date stamp their keys are made from.
  for (const char* name : {"c1", "c2", "c3", "c4"}) MakeCategory(name);
  for (const char* q : {"q1", "q2", "q3", "q4"}) SaveNewQuestion("c1", q, {"a", "b"});
  const std::string list = Admin(kCategoryList).body;
  for (const char* name : {"c1", "c2", "c3", "c4"}) {
    EXPECT_TRUE(Contains(list, std::string("<td>") + name + "</td>")) << name;
  }
  const std::vector<std::string> ids = QuestionIds("c1");
  ASSERT_EQ(4u, ids.size());
  EXPECT_EQ(4u, std::set<std::string>(ids.begin(), ids.end()).size());
  // The keys keep the form of a date stamp: day number, point, the fraction of the day.
  for (const auto& id : ids)
    EXPECT_TRUE(std::regex_match(id, std::regex("24[0-9]{5}\\.[0-9]{1,8}"))) << id;
}

// The editor's choice boxes after a button, and what Save stores for them.
TEST_F(DatabankPageTest, EditorChoicesAndTheAnswerSaved) {
  static const struct {
    const char* count;    // posted "vynQuiz_AnswerCount"; null: not posted
    const char* caption;  // the button pressed
    size_t boxes;
  } kEditorCases[] = {
      {nullptr, "New", 4},       {"4", "Add Answer", 5},    {"3", "add answer", 4},
      {"3", "Remove Answer", 2}, {"1", "Remove Answer", 1}, {"0", "New", 1},
      {"26", "Add Answer", 26},
  };
  for (const auto& c : kEditorCases) {
    Form form = {{"vynQuiz_Category", "Maths"}};
    if (c.count != nullptr) form.push_back({"vynQuiz_AnswerCount", c.count});
    form.push_back({"1vynQuizAction=S58X8O", c.caption});
    const std::string body = Render("<vynQuiz mode=\"admin\">", form).body;
    EXPECT_EQ(c.boxes, CountOf(body, "<textarea name=\"vynQuiz_AnswerChoice"))
        << (c.count ? c.count : "-") << " " << c.caption;
    EXPECT_TRUE(Contains(body, "name=\"vynQuiz_AnswerCount\" value=\"" + std::to_string(c.boxes)))
        << c.caption;
  }

  static const struct {
    std::vector<std::string> choices;
    const char* answer;
    const char* stored;  // "Correct Answer:" as the databank view shows it
  } kSaveCases[] = {
      {{"7"}, "A", "7"},  // one choice: the text the student must type
      {{"3", "4", "5"}, "C", "C"},
      {{"x & y", "z"}, "B", "B"},
  };
  MakeCategory("Maths");
  for (const auto& c : kSaveCases) {
    SaveNewQuestion("Maths", "Q" + c.choices[0], c.choices, c.answer, "7");
    const std::string id = QuestionIds("Maths").back();
    const std::string view =
        Admin(kDatabankQuestionView, {{"vynQuiz_QuestionID", id}, {"vynQuiz_Category", "Maths"}})
            .body;
    EXPECT_TRUE(Contains(view, std::string("<b>Correct Answer:</b></td><td bgcolor=\"#ffffff\" "
                                           "colspan=\"3\">") +
                                   c.stored + "</td>"))
        << c.choices[0] << "\n"
        << view;
    EXPECT_TRUE(Contains(view, "colspan=\"3\">7</td>")) << "difficulty";
  }
  // Without the question text or the category nothing is stored.
  Admin(kSaveQuestion, {{"vynQuiz_Category", "Maths"}, {"vynQuiz_AnswerChoiceA", "1"}});
  Admin(kSaveQuestion, {{"vynQuiz_Question", "lost"}});
  EXPECT_EQ(3u, QuestionIds("Maths").size());
}

// A question holding markup, quotes, "&" and braces is shown escaped everywhere and comes back
// unchanged through the editor's Save.
TEST_F(DatabankPageTest, QuestionTextsSurviveTheEditorUnchanged) {
  const std::string text = "Is </textarea><b>x</b> \"quoted\" & 'single' {vynGet name=v}?";
  const std::string escaped =
      "Is &lt;/textarea&gt;&lt;b&gt;x&lt;/b&gt; &quot;quoted&quot; &amp; &#39;single&#39; "
      "&#123;vynGet name=v&#125;?";
  MakeCategory("Tricky");
  SaveNewQuestion("Tricky", text, {"a </textarea>", "{b}"});
  const std::string id = QuestionIds("Tricky").at(0);
  for (int round = 0; round < 2; ++round) {
    const std::string list = Admin(kCategoryQuestions, {{"vynQuiz_Category", "Tricky"}}).body;
    EXPECT_TRUE(Contains(list, "<td align=\"center\">" + escaped + "</td>")) << list;
    const std::string editor = Admin(kQuestionEditor, {{"vynQuiz_Category", "Tricky"},
                                                       {"vynQuiz_QuestionID", id},
                                                       {"vynQuiz_SearchNotifier", "true"}})
                                   .body;
    EXPECT_TRUE(Contains(editor, "rows=\"4\" cols=\"50\">" + escaped + "</textarea>")) << editor;
    EXPECT_TRUE(Contains(editor, ">a &lt;/textarea&gt;</textarea>")) << editor;
    EXPECT_TRUE(Contains(editor, ">&#123;b&#125;</textarea>")) << editor;
    EXPECT_FALSE(Contains(editor, "{")) << editor;
    // Save as the browser posts the editor back: the boxes hold the texts as typed.
    Admin(kSaveQuestion, {{"vynQuiz_Category", "Tricky"},
                          {"vynQuiz_QuestionID", id},
                          {"vynQuiz_Question", text},
                          {"vynQuiz_AnswerChoiceA", "a </textarea>"},
                          {"vynQuiz_AnswerChoiceB", "{b}"},
                          {"vynQuiz_Answer", "B"},
                          {"vynQuiz_Difficulty", "2"}});
  }
  EXPECT_EQ(std::vector<std::string>{id}, QuestionIds("Tricky"));
}

TEST_F(DatabankPageTest, PagedQuestionLists) {
  MakeCategory("Many");
  for (int i = 0; i < 51; ++i) SaveNewQuestion("Many", "question " + std::to_string(i), {"a", "b"});
  static const struct {
    const char* attributes;
    const char* page;  // null: not posted
    size_t rows;
    bool previous, next;
  } kCases[] = {
      {"", nullptr, 10, false, true},
      {"", "1", 10, true, true},
      {"", "5", 1, true, false},
      {"", "-3", 10, false, true},  // a negative page is the first
      {"", "9", 0, true, false},
      {" displayLimit=\"80\"", nullptr, 50, false, true},
      {" displayLimit=\"80\"", "1", 1, true, false},
      {" displayLimit=\"0\"", nullptr, 10, false, true},
      {" displayLimit=\"-4\"", nullptr, 10, false, true},
  };
  for (const auto& c : kCases) {
    Form form = {{"vynQuiz_Category", "Many"}};
    if (c.page != nullptr) form.push_back({"vynQuiz_PageNumber", c.page});
    const std::string body = Admin(kCategoryQuestions, form, c.attributes).body;
    const std::string label = std::string(c.attributes) + " page " + (c.page ? c.page : "-");
    EXPECT_EQ(c.rows, HiddenValues(body, "vynQuiz_QuestionID").size()) << label;
    EXPECT_EQ(c.previous, Contains(body, "value=\"&lt;&lt;\"")) << label;
    EXPECT_EQ(c.next, Contains(body, "value=\"&gt;&gt;\"")) << label;
  }
  // The pager's forms carry the category and the neighbouring pages.
  const std::string body =
      Admin(kCategoryQuestions, {{"vynQuiz_Category", "Many"}, {"vynQuiz_PageNumber", "2"}}).body;
  EXPECT_TRUE(Contains(body,
                       "<td><form method=\"post\"><input type=\"hidden\" name=\"vynQuiz_Category\" "
                       "value=\"Many\"><input type=\"hidden\" name=\"vynQuiz_PageNumber\" "
                       "value=\"1\"><input type=\"submit\" name=\"1vynQuizAction=RVGAPY\" "
                       "value=\"&lt;&lt;\"></form></td><td><form method=\"post\"><input "
                       "type=\"hidden\" name=\"vynQuiz_Category\" value=\"Many\"><input "
                       "type=\"hidden\" name=\"vynQuiz_PageNumber\" value=\"3\">"))
      << body;
}

TEST_F(DatabankPageTest, DeletingAQuestion) {
  MakeCategory("Pets");
  SaveNewQuestion("Pets", "Cats?", {"a", "b"});
  SaveNewQuestion("Pets", "Dogs?", {"a", "b"});
  const std::vector<std::string> ids = QuestionIds("Pets");
  ASSERT_EQ(2u, ids.size());
  const std::string ask =
      Admin(kAskDeleteQuestion, {{"vynQuiz_Category", "Pets"}, {"vynQuiz_QuestionID", ids[0]}})
          .body;
  EXPECT_TRUE(Contains(
      ask, "Are you sure you want to delete question " + ids[0] + " of the \"Pets\" category?"))
      << ask;
  // Another author cannot delete it; its owner can.
  Admin(kDeleteQuestion, {{"vynQuiz_Category", "Pets"}, {"vynQuiz_QuestionID", ids[0]}},
        " username=\"jo\"");
  EXPECT_EQ(2u, QuestionIds("Pets").size());
  Admin(kDeleteQuestion, {{"vynQuiz_Category", "Pets"}, {"vynQuiz_QuestionID", ids[0]}});
  EXPECT_EQ(std::vector<std::string>{ids[1]}, QuestionIds("Pets"));
}

}  // namespace
}  // namespace tags::quiz
