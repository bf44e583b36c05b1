// Test support for the quiz console's page tests: a console button pressed with the fields its
// form carries, the databank filled as an author fills it (or straight through the store, beside
// the tag), and reading a page's hidden fields. Header-only, included by the quiz's
// *_page_test.cc files.
#ifndef VYN_TAGS_QUIZ_QUIZ_PAGE_FIXTURE_H_
#define VYN_TAGS_QUIZ_QUIZ_PAGE_FIXTURE_H_

#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "host/testing/tag_page_test.h"

namespace tags::quiz {

using host::bridge::Response;
using host::testing::Contains;
using host::testing::Form;

inline constexpr char kBankName[] = "__VYNDB__QuizQuestionDB__";
inline constexpr char kStorageName[] = "__VYNDB__Quiz_Storage__";

// The console's buttons, as their base-36 action codes.
inline constexpr char kCategoryList[] = "VQO4ZM";
inline constexpr char kCreateCategory[] = "RAP35V";
inline constexpr char kAskDeleteCategory[] = "VR28N8";
inline constexpr char kDeleteCategory[] = "UWTK5H";
inline constexpr char kCategoryQuestions[] = "RVGAPY";
inline constexpr char kQuestionEditor[] = "S58X8O";
inline constexpr char kSaveQuestion[] = "VQIIPZ";
inline constexpr char kAskDeleteQuestion[] = "S53BRD";
inline constexpr char kDeleteQuestion[] = "TT3PL6";
inline constexpr char kCustomQuizList[] = "S5EIBV";
inline constexpr char kCreateCustomQuiz[] = "TSO9CC";
inline constexpr char kAskDeleteCustomQuiz[] = "WAZZNX";
inline constexpr char kDeleteCustomQuiz[] = "W18W26";
inline constexpr char kCustomQuizEditor[] = "UWXUTR";
inline constexpr char kAddCustomQuestion[] = "S5BRKG";
inline constexpr char kUpdateCustomQuestion[] = "WAT175";
inline constexpr char kAskDeleteCustomQuestion[] = "TT3LN6";
inline constexpr char kDeleteCustomQuestion[] = "TSO5EB";
inline constexpr char kCompositeQuizEditor[] = "UX7M8Q";
inline constexpr char kUpdateCompositeQuestion[] = "V6ULVN";
inline constexpr char kCompositeQuestionView[] = "RVC282";
inline constexpr char kAskDeleteCompositeQuestion[] = "S4QMO4";
inline constexpr char kDeleteCompositeQuestion[] = "W11TTX";
inline constexpr char kCategoryChoice[] = "TT3PL2";
inline constexpr char kDatabankBrowser[] = "RAP35Z";
inline constexpr char kDatabankQuestionView[] = "S4WBBC";
inline constexpr char kAddDatabankQuestion[] = "S4XMBL";
inline constexpr char kHome[] = "S538E9";
inline constexpr char kCompositeList[] = "UXAHCK";
inline constexpr char kCreateComposite[] = "WASZTH";
inline constexpr char kDeleteComposite[] = "RV7XAV";
inline constexpr char kGenerationForm[] = "XOV7T6";
inline constexpr char kGenerate[] = "R17OM0";
inline constexpr char kPopulate[] = "TT3N7V";

inline size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The values of the page's hidden fields of that name, in page order.
inline std::vector<std::string> HiddenValues(const std::string& body, const std::string& name) {
  std::vector<std::string> values;
  const std::regex field("<input type=\"hidden\" name=\"" + name + "\" value=\"([^\"]*)\">");
  for (std::sregex_iterator it(body.begin(), body.end(), field), end; it != end; ++it) {
    values.push_back((*it)[1]);
  }
  return values;
}

class QuizPageTest : public host::testing::TagPageTest {
 protected:
  using Rows = std::vector<std::vector<std::string>>;

  // Presses a console button (none when action is empty, so fields may carry their own); fields
  // travel as the page's form would carry them. attributes are added to the tag (e.g.
  // " displayLimit=\"80\"").
  Response Admin(const std::string& action, const Form& fields = {},
                 const std::string& attributes = "") {
    Form form = fields;
    if (!action.empty()) form.push_back({"1vynQuizAction=" + action, "pressed"});
    Response r = Render("<vynQuiz mode=\"admin\"" + attributes + ">", form);
    EXPECT_FALSE(r.failed) << action << "\n" << host::testing::Errors(r) << r.body;
    return r;
  }

  void MakeCategory(const std::string& category) {
    Admin(kCreateCategory, {{"vynQuiz_Category", category}});
  }

  // Saves a new question as the editor posts it: one box per choice, letters from "A".
  void SaveNewQuestion(const std::string& category, const std::string& question,
                       const std::vector<std::string>& choices, const std::string& answer = "A",
                       const std::string& difficulty = "1") {
    Form form = {{"vynQuiz_Category", category},
                 {"vynQuiz_PageNumber", "0"},
                 {"vynQuiz_Question", question}};
    for (size_t i = 0; i < choices.size(); ++i) {
      form.push_back(
          {std::string("vynQuiz_AnswerChoice") + static_cast<char>('A' + i), choices[i]});
    }
    form.push_back({"vynQuiz_Answer", answer});
    form.push_back({"vynQuiz_Difficulty", difficulty});
    form.push_back({"vynQuiz_ImageLocation", ""});
    form.push_back({"vynQuiz_AnswerCount", std::to_string(choices.size())});
    Admin(kSaveQuestion, form);
  }

  // The keys of a category's questions, as its (first) list page carries them.
  std::vector<std::string> QuestionIds(const std::string& category,
                                       const std::string& attributes = "") {
    return HiddenValues(
        Admin(kCategoryQuestions, {{"vynQuiz_Category", category}}, attributes).body,
        "vynQuiz_QuestionID");
  }

  // The named fields (as text) of the records of database that match expression, in its order.
  Rows Read(const std::string& database, const std::string& expression,
            const std::vector<std::string>& fields) {
    Rows rows;
    auto dbs = host_.services()->database->NewDatabases(host::store::SessionKind::kWrite);
    uint32_t h = 0;
    EXPECT_TRUE(dbs->Start("").ok());
    EXPECT_TRUE(dbs->Open(database, &h).ok());
    EXPECT_TRUE(dbs->Search(h, expression).ok()) << expression;
    for (auto d = host::store::Direction::kFirst; dbs->Move(h, d).ok();
         d = host::store::Direction::kNext) {
      std::vector<std::string> row;
      for (const auto& field : fields) {
        host::store::Value v;
        EXPECT_TRUE(dbs->GetValue(h, field, host::store::ValueForm::kText, &v).ok()) << field;
        row.push_back(std::get<std::string>(v));
      }
      rows.push_back(std::move(row));
    }
    EXPECT_TRUE(dbs->End().ok());
    return rows;
  }

  using Record = std::vector<std::pair<std::string, host::store::Value>>;

  // Adds records to a database the console has already made (its fields exist).
  void Insert(const std::string& database, const std::vector<Record>& records) {
    auto dbs = host_.services()->database->NewDatabases(host::store::SessionKind::kWrite);
    uint32_t h = 0;
    ASSERT_TRUE(dbs->Start("").ok());
    ASSERT_TRUE(dbs->Open(database, &h).ok());
    for (const Record& record : records) {
      ASSERT_TRUE(dbs->NewRecord(h).ok());
      for (const auto& [field, value] : record) ASSERT_TRUE(dbs->SetValue(h, field, value).ok());
      ASSERT_TRUE(dbs->AddRecord(h).ok());
    }
    ASSERT_TRUE(dbs->End().ok());
  }

  // A databank question as the question editor stores it; its text is "Q" + key.
  static Record Question(const std::string& key, const std::string& category, int64_t difficulty,
                         const std::string& owner = "Admin") {
    return {{"Username", owner},
            {"QuestionID", key},
            {"Category", category},
            {"Question", "Q" + key},
            {"AnswerList", "yes__,__no"},
            {"Answer", "A"},
            {"Difficulty", difficulty},
            {"DefinitionRecord", int64_t{0}},
            {"ImageLocation", "/img/" + key + ".png"}};
  }
  // A category's definition record (keys compare ignoring case, so they are numbered).
  static Record Category(const std::string& name, const std::string& owner = "Admin") {
    static int made = 0;
    return {{"Username", owner},
            {"QuestionID", "c" + std::to_string(++made)},
            {"Category", name},
            {"DefinitionRecord", int64_t{1}}};
  }
  // Makes the databank through the console, then fills it.
  void AddToBank(const std::vector<Record>& records) {
    Admin(kCategoryList);
    Insert(kBankName, records);
  }
};

}  // namespace tags::quiz

#endif  // VYN_TAGS_QUIZ_QUIZ_PAGE_FIXTURE_H_
