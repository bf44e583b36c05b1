// Grading through the real module in the page processor against the embedded store: totals of
// custom and composite quizzes, the grade record a submission leaves, its times measured by the
// server's clock, one submission per ID, and grade databases grading must never make. Grade
// databases are laid out here as printing lays them out, straight through the store.
#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "tags/quiz/quiz_page_fixture.h"

namespace tags::quiz {
namespace {

using host::testing::Errors;

constexpr uint32_t kText50 = 0x02060032;
constexpr uint32_t kLongText = 0x00070000;

struct Asked {
  std::string id;  // the post argument of its answer
  std::string answer;
  std::string points;
};

// What the print form asked for.
struct Printed {
  bool name = true;
  bool id = false;
  bool start_date = false;
  bool start_time = false;
  bool end_date = false;
  bool end_time = false;
  std::string time_limit = "00:00:00";
};

class GradingPageTest : public QuizPageTest {
 protected:
  // A composite quiz as the console stores it; its grade database key is key.
  void MakeComposite(const std::string& quiz, const std::string& key,
                     const std::vector<Asked>& questions) {
    Admin(kCompositeList);  // makes the quiz storage
    std::vector<Record> records = {{{"QuizName", quiz},
                                    {"Username", "Admin"},
                                    {"QuestionID", key},
                                    {"PointValue", "0"},
                                    {"DefinitionRecord", int64_t{1}},
                                    {"Type", int64_t{2}}}};
    for (size_t i = 0; i < questions.size(); ++i) {
      records.push_back({{"QuizName", quiz},
                         {"Username", "Admin"},
                         {"QuestionNumber", std::to_string(i + 1)},
                         {"QuestionID", questions[i].id},
                         {"Answer", questions[i].answer},
                         {"PointValue", questions[i].points},
                         {"DefinitionRecord", int64_t{0}},
                         {"Type", int64_t{2}}});
    }
    Insert(kStorageName, records);
  }

  // The grade database and answer key record printing makes for the quiz.
  void Print(const std::string& key, const std::vector<Asked>& questions, const Printed& p) {
    auto dbs = host_.services()->database->NewDatabases(host::store::SessionKind::kWrite);
    uint32_t h = 0;
    ASSERT_TRUE(dbs->Start("").ok());
    ASSERT_TRUE(dbs->Open("__VYNDB__" + key + "__", &h).ok());
    std::vector<std::pair<std::string, uint32_t>> fields;
    if (p.name || !p.id) fields = {{"Last Name", kText50}, {"First Name", kText50}};
    if (p.id) fields.push_back({"ID", 0x06060032});
    fields.push_back({"Grade", 0x02050004});
    if (p.start_date) fields.push_back({"Start Date", kLongText});
    if (p.start_time) fields.push_back({"Start Time", kLongText});
    if (p.end_date) fields.push_back({"End Date", kLongText});
    if (p.end_time) fields.push_back({"End Time", kLongText});
    if (p.time_limit != "00:00:00") {
      fields.push_back({"Time Limit", kLongText});
      fields.push_back({"Elapsed Time", kLongText});
      fields.push_back({"Timed Out", 0x00010000});
    }
    fields.push_back({"IsKey", 0x02010000});
    for (const Asked& q : questions) fields.push_back({q.id, kLongText});
    for (const auto& [name, descriptor] : fields) {
      ASSERT_TRUE(dbs->AddField(h, name, descriptor).ok()) << name;
    }
    ASSERT_TRUE(dbs->NewRecord(h).ok());
    for (const Asked& q : questions) ASSERT_TRUE(dbs->SetValue(h, q.id, q.answer).ok());
    if (p.time_limit != "00:00:00") {
      ASSERT_TRUE(dbs->SetValue(h, "Time Limit", p.time_limit).ok());
    }
    ASSERT_TRUE(dbs->SetValue(h, "IsKey", int64_t{1}).ok());
    ASSERT_TRUE(dbs->AddRecord(h).ok());
    ASSERT_TRUE(dbs->End().ok());
  }

  Response Grade(const Form& form, const std::string& attributes = " name=\"Unit 1\"") {
    return Render("[<vynQuiz" + attributes + ">]", form);
  }

  bool DatabaseExists(const std::string& name) {
    auto dbs = host_.services()->database->NewDatabases(host::store::SessionKind::kWrite);
    EXPECT_TRUE(dbs->Start("").ok());
    // Dropping is the store's only question that does not make the database.
    const bool exists = dbs->DropDatabase(name).ok();
    EXPECT_TRUE(dbs->End().ok());
    return exists;
  }
};

const std::vector<Asked> kThree = {
    {"2452345.1", "Paris", "2.5"}, {"2452345.2", "B", "2.5"}, {"2452345.3", "c", "1.25"}};

TEST_F(GradingPageTest, CompositeAnswersMatchIgnoringCaseOnlyAndTotalsAreExact) {
  MakeComposite("Unit 1", "K1", kThree);
  Print("K1", kThree, {});
  static const struct {
    const char* a1;
    const char* a2;
    const char* a3;  // nullptr: not posted
    const char* total;
  } kCases[] = {
      {"Paris", "B", "c", "6.25"},  {"pARIS", "b", "C", "6.25"},   // case alone never matters
      {"Paris ", "B", "c", "3.75"},                                // a blank does
      {" Paris", "", nullptr, "0"}, {"Paris", "B", nullptr, "5"},  // 2.5 + 2.5
  };
  for (const auto& c : kCases) {
    Form form = {{"2452345.1", c.a1}, {"2452345.2", c.a2}, {"vynQuiz_LastName", c.a1}};
    if (c.a3 != nullptr) form.push_back({"2452345.3", c.a3});
    Response r = Grade(form);
    EXPECT_FALSE(r.failed) << Errors(r);
    EXPECT_EQ("[" + std::string(c.total) + "]", r.body) << c.a1 << "|" << c.a2;
  }
  // Each submission is kept with the answers exactly as typed.
  Rows rows =
      Read("__VYNDB__K1__", "Last Name=' Paris'", {"Grade", "2452345.1", "2452345.2", "2452345.3"});
  EXPECT_EQ((Rows{{"0", " Paris", "", ""}}), rows);
  EXPECT_EQ(5u, Read("__VYNDB__K1__", "IsKey='0'", {"Grade"}).size());
}

TEST_F(GradingPageTest, CustomQuizTotalsAndStoresNothing) {
  Admin(kCustomQuizList);
  Insert(kStorageName, {{{"QuizName", "Poll"},
                         {"Username", "Admin"},
                         {"QuestionID", "colour"},
                         {"Answer", "Blue"},
                         {"PointValue", "1.5"},
                         {"DefinitionRecord", int64_t{0}},
                         {"Type", int64_t{1}}},
                        {{"QuizName", "Poll"},
                         {"Username", "Admin"},
                         {"QuestionID", "size"},
                         {"Answer", "L"},
                         {"PointValue", "0.25"},
                         {"DefinitionRecord", int64_t{0}},
                         {"Type", int64_t{1}}}});
  const std::string tag = " name=\"Poll\" type=\"custom\"";
  EXPECT_EQ("[1.75]", Grade({{"colour", "BLUE"}, {"size", "l"}}, tag).body);
  EXPECT_EQ("[0.25]", Grade({{"colour", "Blue "}, {"size", "L"}}, tag).body);
  EXPECT_EQ("[0]", Grade({{"other", "x"}}, tag).body);
  // Another owner's quiz of that name is not graded: the output stays as it was.
  EXPECT_EQ("[]", Grade({{"colour", "Blue"}}, tag + " username=\"someone\"").body);
}

// The clock of the module is the machine's: a submission is made again when the second changed
// while it was graded, so that the end it recorded is known exactly.
struct Timed {
  Response response;
  VYNDateTime end;
};

TEST_F(GradingPageTest, GradeRecordKeepsWhatWasPostedAndTheServersEnd) {
  MakeComposite("Unit 1", "K2", kThree);
  Printed all;
  all.id = all.start_date = all.start_time = all.end_date = all.end_time = true;
  all.time_limit = "00:30:00";
  Print("K2", kThree, all);

  // start_offset: seconds from the start to the moment of grading (negative: a start after it).
  const auto submit = [&](const std::string& id, int64_t start_offset, bool send_start_time) {
    for (int attempt = 0;; ++attempt) {
      const VYNDateTime before = VYNDateTime::Now();
      VYNDateTime start = before;
      if (start_offset >= 0) {
        start.SubtractSeconds(static_cast<uint32_t>(start_offset));
      } else {
        start.AddSeconds(static_cast<uint32_t>(-start_offset));
      }
      Form form = {{"vynQuiz_LastName", "O'Brien <b>"},
                   {"vynQuiz_FirstName", "{Ann}"},
                   {"vynQuiz_ID", id + std::to_string(attempt)},
                   {"vynQuiz_StartDate", start.Format(VYNDateTime::kDateTemplate).CString()},
                   {"2452345.1", "paris"},
                   {"2452345.3", "x"}};
      if (send_start_time) {
        form.push_back({"vynQuiz_StartTime", start.Format(VYNDateTime::kTimeTemplate).CString()});
      }
      Response r = Grade(form);
      const VYNDateTime after = VYNDateTime::Now();
      if ((before.DayNumber() == after.DayNumber() && before.Seconds() == after.Seconds()) ||
          attempt == 5) {
        return std::make_pair(r, id + std::to_string(attempt));
      }
    }
  };
  const std::vector<std::string> fields = {"Last Name",  "First Name",   "ID",        "Grade",
                                           "Start Date", "Start Time",   "End Date",  "End Time",
                                           "Time Limit", "Elapsed Time", "Timed Out", "IsKey",
                                           "2452345.1",  "2452345.2",    "2452345.3"};

  static const struct {
    const char* what;
    int64_t start_offset;
    bool send_start_time;
    const char* elapsed;  // nullptr: the end time itself (a start at 00:00:00)
    const char* timed_out;
  } kCases[] = {
      {"within the limit", 20 * 60, true, "00:20:00", "0"},
      {"over the limit", 35 * 60, true, "00:35:00", "1"},
      {"on the limit", 30 * 60, true, "00:30:00", "0"},
      {"from the day before", 86400 + 120, true, "24:02:00", "1"},
      {"an end before the start", -600, true, "00:00:00", "1"},
      {"no start time", 0, false, nullptr, nullptr},
  };
  for (const auto& c : kCases) {
    const auto [r, id] = submit(c.what, c.start_offset, c.send_start_time);
    ASSERT_FALSE(r.failed) << c.what << Errors(r);
    EXPECT_EQ("[2.5]", r.body) << c.what;
    Rows rows = Read("__VYNDB__K2__", "ID='" + id + "'", fields);
    ASSERT_EQ(1u, rows.size()) << c.what;
    const std::vector<std::string>& row = rows[0];
    const std::string end_time = row[7];
    EXPECT_EQ("O'Brien <b>", row[0]) << c.what;
    EXPECT_EQ("{Ann}", row[1]) << c.what;
    EXPECT_EQ("2.5", row[3]) << c.what;
    EXPECT_EQ("00:30:00", row[8]) << c.what;
    EXPECT_EQ("0", row[11]) << c.what;
    EXPECT_EQ((std::vector<std::string>{"paris", "", "x"}),
              std::vector<std::string>(row.begin() + 12, row.end()))
        << c.what;
    EXPECT_EQ(c.send_start_time ? 8u : 0u, row[5].size()) << c.what;
    // The end is the server's local date and time in the built-in templates.
    EXPECT_TRUE(std::regex_match(row[6], std::regex("[1-9][0-2]?/[0-3][0-9]/[0-9]{4}"))) << row[6];
    EXPECT_TRUE(std::regex_match(end_time, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
        << end_time;
    EXPECT_EQ(c.elapsed != nullptr ? c.elapsed : end_time, row[9]) << c.what;
    if (c.timed_out != nullptr) {
      EXPECT_EQ(c.timed_out, row[10]) << c.what;
    }
  }
}

TEST_F(GradingPageTest, OneSubmissionPerId) {
  MakeComposite("Unit 1", "K3", kThree);
  Printed id_only;
  id_only.name = false;
  id_only.id = true;
  Print("K3", kThree, id_only);

  Response first = Grade({{"vynQuiz_ID", "s-1"}, {"2452345.1", "Paris"}});
  ASSERT_FALSE(first.failed) << Errors(first);
  EXPECT_EQ("[2.5]", first.body);

  Response again = Grade({{"vynQuiz_ID", "s-1"}, {"2452345.1", "Paris"}, {"2452345.2", "B"}});
  ASSERT_TRUE(again.failed);
  ASSERT_EQ(1u, again.errors.size());
  EXPECT_EQ("You may only submit a quiz one time.", again.errors[0].message);
  EXPECT_EQ("This action cannot be bypassed.", again.errors[0].explanation);

  EXPECT_EQ((Rows{{"2.5", "Paris", ""}}),
            Read("__VYNDB__K3__", "ID='s-1'", {"Grade", "2452345.1", "2452345.2"}));
  // Another ID is still welcome.
  EXPECT_EQ("[5]", Grade({{"vynQuiz_ID", "s-2"}, {"2452345.1", "Paris"}, {"2452345.2", "b"}}).body);
}

TEST_F(GradingPageTest, GradingNeverMakesAGradeDatabase) {
  MakeComposite("Unit 1", "K4", kThree);  // never printed
  Response r = Grade({{"vynQuiz_LastName", "A"}, {"2452345.1", "Paris"}});
  EXPECT_FALSE(r.failed) << Errors(r);
  EXPECT_EQ("[]", r.body);
  EXPECT_FALSE(DatabaseExists("__VYNDB__K4__"));

  // A name no quiz has opens no database at all.
  EXPECT_EQ("[]", Grade({{"2452345.1", "Paris"}}, " name=\"No such quiz\"").body);
  EXPECT_FALSE(DatabaseExists("__VYNDB____"));
}

TEST_F(GradingPageTest, GradingWithoutANameIsRefused) {
  Response r = Grade({{"2452345.1", "Paris"}}, "");
  ASSERT_TRUE(r.failed);
  EXPECT_EQ(VYN_VMRP, r.fail_code);
  EXPECT_EQ(1u, r.errors.size()) << Errors(r);
}

}  // namespace
}  // namespace tags::quiz
