// The quiz tag against the scripted host: the action codes as sites' pages hold them, databases
// that cannot be opened or made, and grade database keys the store already holds.
#include "tags/quiz/quiz_tag.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "module/fake_host.h"
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {
namespace {

using module::Host;
using module::testing::CodeText;
using module::testing::FakeHost;

// Every console code: its four characters, and the base-36 text its buttons carry.
TEST(QuizActionTest, CodesAndTheirButtonNames) {
  static const struct {
    uint32_t code;
    const char* chars;
    const char* base36;
  } kCases[] = {
      {kActionHome, "elbA", "S538E9"},
      {kActionCategoryList, "reeB", "VQO4ZM"},
      {kActionCreateCategory, "barC", "RAP35V"},
      {kActionAskDeleteCategory, "rooD", "VR28N8"},
      {kActionDeleteCategory, "ohcE", "UWTK5H"},
      {kActionCategoryQuestions, "dueF", "RVGAPY"},
      {kActionQuestionEditor, "epoH", "S58X8O"},
      {kActionSaveQuestion, "raeG", "VQIIPZ"},
      {kActionAskDeleteQuestion, "elsI", "S53BRD"},
      {kActionDeleteQuestion, "knuJ", "TT3PL6"},
      {kActionCustomQuizList, "etiK", "S5EIBV"},
      {kActionCreateCustomQuiz, "kcuL", "TSO9CC"},
      {kActionAskDeleteCustomQuiz, "tniM", "WAZZNX"},
      {kActionDeleteCustomQuiz, "stuN", "W18W26"},
      {kActionCustomQuizEditor, "okrO", "UWXUTR"},
      {kActionAddCustomQuestion, "eruP", "S5BRKG"},
      {kActionUpdateCustomQuestion, "tiuQ", "WAT175"},
      {kActionAskDeleteCustomQuestion, "knaR", "TT3LN6"},
      {kActionDeleteCustomQuestion, "kcaS", "TSO5EB"},
      {kActionCompositeQuizList, "otoT", "UXAHCK"},
      {kActionCreateCompositeQuiz, "tinU", "WASZTH"},
      {kActionAskDeleteCompositeQuiz, "esaV", "S5D26U"},
      {kActionDeleteCompositeQuiz, "dooW", "RV7XAV"},
      {kActionGenerationForm, "yluJ", "XOV7T6"},
      {kActionGenerate, "aneX", "R17OM0"},
      {kActionPopulate, "kniK", "TT3N7V"},
      {kActionCompositeQuizEditor, "oreZ", "UX7M8Q"},
      {kActionUpdateCompositeQuestion, "pilC", "V6ULVN"},
      {kActionCompositeQuestionView, "draB", "RVC282"},
      {kActionAskDeleteCompositeQuestion, "eciD", "S4QMO4"},
      {kActionDeleteCompositeQuestion, "sonE", "W11TTX"},
      {kActionCategoryChoice, "knuF", "TT3PL2"},
      {kActionDatabankBrowser, "barG", "RAP35Z"},
      {kActionDatabankQuestionView, "eguH", "S4WBBC"},
      {kActionAddDatabankQuestion, "ehcA", "S4XMBL"},
      {kActionPrintForm, "norI", "UN3VPL"},
      {kActionPrintQuiz, "knaY", "TT3LND"},
      {kActionGradeList, "pmiL", "V707KC"},
      {kActionGradesPage, "taeM", "WAHPHP"},
      {kActionExportForm, "larO", "U2L0ZZ"},
      {kActionExportGrades, "yalP", "XOFPSG"},
      {kActionViewDetails, "eduN", "S4S3M6"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.chars, CodeText(c.code)) << c.base36;
    EXPECT_EQ(std::string("<input type=\"submit\" name=\"1vynQuizAction=") + c.base36 +
                  "\" value=\"Go\">",
              ActionButton(c.code, "Go").CString())
        << c.chars;
  }
}

// A scripted host in mode "admin" whose databases exist.
void AdminHost(FakeHost* fake) {
  fake->tag_name = "vynQuiz";
  fake->parameters["mode"] = {"admin"};
  fake->db_field_count = 12;
  fake->cgi["REMOTE_ADDR"] = "10.1.2.3";
}

// Presses a button given by its base-36 text, for the quiz "Birds".
VYNCode Press(FakeHost* fake, const std::string& action, VYNString* output) {
  fake->positional_form = {{"1vynQuizAction=" + action, "pressed"}};
  fake->form["vynQuiz_QuizName"] = "Birds";
  return HandleQuizTag(Host(fake->Context(VYN_VTag)), output);
}

// The first texts of the calls of a selector, in order.
std::vector<std::string> TextsOf(const FakeHost& fake, VYNCode selector) {
  std::vector<std::string> texts;
  for (const auto& call : fake.calls) {
    if (call.selector == selector && !call.texts.empty()) texts.push_back(call.texts[0]);
  }
  return texts;
}

TEST(QuizTagTest, ADatabaseThatCannotBeOpenedOrMadeShowsNoPage) {
  static const struct {
    const char* action;
    VYNCode failing;
    std::vector<VYNCode> results;
    uint32_t field_count;
    const char* message;
  } kCases[] = {
      {"VQO4ZM", VYN_VDOp, {VYN_VUnk}, 12, "The database could not be opened."},
      // The generation form opens the databank, then the storage.
      {"XOV7T6", VYN_VDOp, {VYN_OK, VYN_VUnk}, 12, "The database could not be opened."},
      {"XOV7T6", VYN_VFAd, {VYN_OK, VYN_VUnk}, 0, "The database could not be created."},
      {"UXAHCK", VYN_VDOp, {VYN_OK, VYN_VNAu}, 0, "The database could not be created."},
  };
  for (const auto& c : kCases) {
    const std::string row = std::string(c.action) + " failing at " + CodeText(c.failing);
    FakeHost fake;
    AdminHost(&fake);
    fake.db_field_count = c.field_count;
    fake.db_results[c.failing] = c.results;
    VYNString output;
    EXPECT_EQ(VYN_VGen, Press(&fake, c.action, &output)) << row;
    ASSERT_EQ(1u, fake.errors.size()) << row;
    EXPECT_EQ(c.message, fake.errors[0].first) << row;
    EXPECT_EQ("Please contact the webmaster to report this problem.", fake.errors[0].second);
    EXPECT_TRUE(output.IsEmpty()) << row;
    size_t opened = fake.CountOf(VYN_VDOp);
    for (VYNCode r : c.results) opened -= c.failing == VYN_VDOp && r != VYN_OK;
    EXPECT_EQ(opened, fake.CountOf(VYN_VDCl)) << row << ": every open database is closed";
    EXPECT_EQ(1u, fake.CountOf(VYN_VTrm)) << row;
  }
}

// Creating a quiz: the search for the quiz finds none (VEOF), then each drawn key is looked for
// among the quiz definitions and as a grade database; the last VEOF is the quiz list's.
TEST(QuizTagTest, AKeyTheStoreHoldsIsDrawnAgain) {
  VYNString output;
  {
    // The first key is a quiz definition's already.
    FakeHost fake;
    AdminHost(&fake);
    fake.db_results[VYN_VMFR] = {VYN_VEOF, VYN_OK, VYN_VEOF, VYN_VEOF};
    fake.db_results[VYN_VFII] = {VYN_VNtF};
    EXPECT_EQ(VYN_OK, Press(&fake, "WASZTH", &output));
    std::vector<std::string> searches = TextsOf(fake, VYN_VSEc);
    ASSERT_EQ(4u, searches.size());  // the last one lists the quizzes
    EXPECT_EQ("QuizName='Birds' AND Username='Admin' AND Type='2'", searches[0]);
    EXPECT_EQ(0u, searches[1].find("QuestionID='")) << searches[1];
    EXPECT_NE(searches[1], searches[2]);
    std::string key = searches[2].substr(12, searches[2].find('\'', 12) - 12);
    EXPECT_EQ(searches[2], "QuestionID='" + key + "' AND DefinitionRecord='1'");
    // Only the free key's database is opened, and the empty one that opening made is deleted.
    EXPECT_EQ((std::vector<std::string>{"__VYNDB__Quiz_Storage__", "__VYNDB__" + key + "__"}),
              TextsOf(fake, VYN_VDOp));
    EXPECT_EQ((std::vector<std::string>{"__VYNDB__" + key + "__"}), TextsOf(fake, VYN_VDDl));
    EXPECT_EQ(1u, fake.CountOf(VYN_VRAd));
  }
  {
    // The first key names a grade database with fields (a deleted quiz's grades): kept, unused.
    FakeHost fake;
    AdminHost(&fake);
    fake.db_results[VYN_VMFR] = {VYN_VEOF, VYN_VEOF, VYN_VEOF, VYN_VEOF};
    fake.db_results[VYN_VFII] = {VYN_OK, VYN_VNtF};
    EXPECT_EQ(VYN_OK, Press(&fake, "WASZTH", &output));
    std::vector<std::string> opened = TextsOf(fake, VYN_VDOp);
    ASSERT_EQ(3u, opened.size());
    EXPECT_NE(opened[1], opened[2]);
    EXPECT_EQ((std::vector<std::string>{opened[2]}), TextsOf(fake, VYN_VDDl));
    EXPECT_EQ(1u, fake.CountOf(VYN_VRAd));
  }
}

TEST(QuizTagTest, AKeyThatCannotBeCheckedMakesNoQuiz) {
  static const struct {
    VYNCode failing;
    std::vector<VYNCode> results;
  } kCases[] = {
      {VYN_VSEc, {VYN_OK, VYN_VUnk}},  // the search for the key among the definitions
      {VYN_VDOp, {VYN_OK, VYN_VUnk}},  // the grade database's open
      {VYN_VFII, {VYN_VUnk}},          // its fields: nothing is deleted on a mere failure
      {VYN_VDDl, {VYN_VUnk}},
  };
  for (const auto& c : kCases) {
    FakeHost fake;
    AdminHost(&fake);
    fake.db_results = {{VYN_VMFR, {VYN_VEOF, VYN_VEOF, VYN_VEOF}}, {c.failing, c.results}};
    if (c.failing != VYN_VFII) fake.db_results[VYN_VFII] = {VYN_VNtF};
    VYNString output;
    EXPECT_EQ(VYN_VUnk, Press(&fake, "WASZTH", &output)) << CodeText(c.failing);
    EXPECT_EQ(0u, fake.CountOf(VYN_VRAd)) << CodeText(c.failing);
    EXPECT_EQ(c.failing == VYN_VDDl, fake.CountOf(VYN_VDDl) == 1) << CodeText(c.failing);
    // Every database opened is closed (the grade database's failed open has nothing to close).
    EXPECT_EQ(fake.CountOf(VYN_VDOp) - (c.failing == VYN_VDOp), fake.CountOf(VYN_VDCl))
        << CodeText(c.failing);
  }
}

}  // namespace
}  // namespace tags::quiz
