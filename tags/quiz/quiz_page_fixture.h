// Test support for the quiz console's page tests: console buttons pressed as a browser posts them,
// and the quiz databases read and filled straight through the store, beside the tag.
#ifndef VYN_TAGS_QUIZ_QUIZ_PAGE_FIXTURE_H_
#define VYN_TAGS_QUIZ_QUIZ_PAGE_FIXTURE_H_

#include <cstdint>
#include <memory>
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

// Console buttons as their base-36 action numbers.
inline constexpr char kHome[] = "S538E9";
inline constexpr char kCategoryList[] = "VQO4ZM";
inline constexpr char kCompositeList[] = "UXAHCK";
inline constexpr char kCreateComposite[] = "WASZTH";
inline constexpr char kDeleteComposite[] = "RV7XAV";
inline constexpr char kGenerationForm[] = "XOV7T6";
inline constexpr char kGenerate[] = "R17OM0";
inline constexpr char kPopulate[] = "TT3N7V";

class QuizPageTest : public host::testing::TagPageTest {
 protected:
  using Rows = std::vector<std::vector<std::string>>;

  // Presses a console button (none when action is empty) with the given fields.
  Response Admin(const std::string& action, const Form& fields = {},
                 const std::string& attributes = "") {
    Form form;
    if (!action.empty()) form.push_back({"1vynQuizAction=" + action, "pressed"});
    for (const auto& f : fields) form.push_back(f);
    return Render("<vynQuiz mode=\"admin\"" + attributes + ">", form);
  }

  // The named fields (as text) of the records of database that match expression, in its order.
  Rows Read(const std::string& database, const std::string& expression,
            const std::vector<std::string>& fields) {
    Rows rows;
    auto dbs = host_.services()->database->NewDatabases();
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
    auto dbs = host_.services()->database->NewDatabases();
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
