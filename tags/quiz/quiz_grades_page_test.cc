// A composite quiz's grades in the console and on the printable page, the real module in the page
// processor against SQLite. Quizzes and grade databases are made straight through the store, as
// the console and grading leave them; the printable page is requested through the host's own
// request parsing, as a browser sends the "View Details" form.
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "host/bridge/form.h"
#include "host/server/request_builder.h"
#include "tags/quiz/quiz_page_fixture.h"

namespace tags::quiz {
namespace {

constexpr char kGradeList[] = "V707KC";
constexpr char kGradesPage[] = "WAHPHP";
constexpr char kExportForm[] = "U2L0ZZ";
constexpr char kExportGrades[] = "XOFPSG";

constexpr uint32_t kName = 0x02060032;
constexpr uint32_t kId = 0x06060032;
constexpr uint32_t kGrade = 0x02050004;
constexpr uint32_t kLong = 0x00070000;
constexpr uint32_t kTimedOut = 0x00010000;
constexpr uint32_t kIsKey = 0x02010000;

using Fields = std::vector<std::pair<std::string, uint32_t>>;

const Fields kNamedQuiz = {{"Last Name", kName},
                           {"First Name", kName},
                           {"ID", kId},
                           {"Grade", kGrade},
                           {"Time Limit", kLong},
                           {"Elapsed Time", kLong},
                           {"Timed Out", kTimedOut},
                           {"IsKey", kIsKey},
                           {"Q1", kLong},
                           {"Q2", kLong},
                           {"Q3", kLong}};
const Fields kIdOnlyQuiz = {{"ID", kId}, {"Grade", kGrade}, {"IsKey", kIsKey}, {"Q1", kLong}};

std::string Unescaped(std::string html) {
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    for (size_t at = html.find(from); at != std::string::npos; at = html.find(from, at + 1)) {
      html.replace(at, from.size(), to);
    }
  }
  return html;
}

std::string FormBody(const Form& form) {
  std::string body;
  for (const auto& f : form) {
    if (!body.empty()) body += "&";
    body += host::bridge::PercentEncode(f.name) + "=" + host::bridge::PercentEncode(f.value);
  }
  return body;
}

class GradesPageTest : public QuizPageTest {
 protected:
  // Every database of this test lives in a service of its own, which also knows the data source
  // "gradebook", so that the printable page's credentials decide where it looks.
  void SetUp() override {
    QuizPageTest::SetUp();
    host::store::StoreConfig config;
    config.data_folder = host_.data() / "own";
    std::filesystem::create_directories(config.data_folder);
    config.data_sources.push_back({"gradebook", "sqlite", "gradebook.sqlite"});
    std::string error;
    service_ = host::store::DatabaseService::Open(config, &error);
    ASSERT_NE(service_, nullptr) << error;
    replaced_ = host_.services()->database;
    host_.services()->database = service_.get();
  }
  void TearDown() override { host_.services()->database = replaced_; }

  // Runs fn on a session of source.
  template <class Fn>
  void WithStore(const std::string& source, Fn fn) {
    auto dbs = service_->NewDatabases(host::store::SessionKind::kWrite);
    ASSERT_TRUE(dbs->Start(source).ok());
    fn(*dbs);
    ASSERT_TRUE(dbs->End().ok());
  }

  // A composite quiz's definition record whose grade key is key (the storage made by the
  // console first).
  void MakeQuiz(const std::string& quiz, const std::string& key, const std::string& owner = "Admin",
                const std::string& source = "", const std::string& attributes = "") {
    Admin("UXAHCK", {}, attributes);
    WithStore(source, [&](host::store::Databases& dbs) {
      uint32_t h = 0;
      ASSERT_TRUE(dbs.Open(kStorageName, &h).ok());
      ASSERT_TRUE(dbs.NewRecord(h).ok());
      for (const auto& [field, value] : Record{{"QuizName", quiz},
                                               {"Username", owner},
                                               {"QuestionNumber", "0"},
                                               {"QuestionID", key},
                                               {"PointValue", "0"},
                                               {"DefinitionRecord", int64_t{1}},
                                               {"Type", int64_t{2}}}) {
        ASSERT_TRUE(dbs.SetValue(h, field, value).ok()) << field;
      }
      ASSERT_TRUE(dbs.AddRecord(h).ok());
    });
  }

  // A grade database as printing makes it, with its answer key and the given grades.
  void MakeGrades(const std::string& key, const Fields& fields, const std::vector<Record>& grades,
                  const std::string& source = "") {
    WithStore(source, [&](host::store::Databases& dbs) {
      uint32_t h = 0;
      ASSERT_TRUE(dbs.Open("__VYNDB__" + key + "__", &h).ok());
      for (const auto& [name, descriptor] : fields)
        ASSERT_TRUE(dbs.AddField(h, name, descriptor).ok());
      std::vector<Record> records = {{{"IsKey", int64_t{1}}, {"Q1", "A"}, {"ID", "~key"}}};
      records.insert(records.end(), grades.begin(), grades.end());
      for (const Record& record : records) {
        ASSERT_TRUE(dbs.NewRecord(h).ok());
        for (const auto& [field, value] : record) {
          host::store::Value v = value;
          dbs.SetValue(h, field, v);  // a field the database lacks is skipped, as printing does
        }
        ASSERT_TRUE(dbs.AddRecord(h).ok());
      }
    });
  }

  bool DatabaseExists(const std::string& name, const std::string& source = "") {
    bool exists = true;
    WithStore(source, [&](host::store::Databases& dbs) {
      // Dropping is the one look that makes nothing; a database that was there is gone after.
      exists = !dbs.DropDatabase(name).IsNotFound();
    });
    return exists;
  }

  static Form Quiz(const std::string& quiz, const std::string& key) {
    return {{"vynQuiz_QuizName", quiz},
            {"vynQuiz_QuizGradeDatabaseName", "__VYNDB__" + key + "__"}};
  }

  // The export file as written, wherever the host's path service put it.
  std::string Exported(const std::string& name) {
    for (const auto& folder : {host_.site(), host_.data() / "files"}) {
      std::ifstream in(folder / name, std::ios::binary);
      if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
      }
    }
    return "<no file>";
  }

  // The printable page's link as the grades page hands it out.
  std::string PrintableLink(const Response& grades_page) {
    std::smatch m;
    const std::regex form("<form action=\"([^\"]*)\" method=\"post\" target=\"printable\">");
    EXPECT_TRUE(std::regex_search(grades_page.body, m, form)) << grades_page.body;
    return m.empty() ? std::string() : Unescaped(m[1]);
  }

  // Sends the "View Details" form as a browser does: a POST to the link's target, through the
  // host's request parsing.
  Response Browse(const std::string& target, const Form& fields) {
    const std::string body = FormBody(fields);
    host::server::RequestFields sent;
    sent.method = "POST";
    sent.target = target;
    sent.headers = {{"Host", "127.0.0.1:8080"},
                    {"Origin", "http://127.0.0.1:8080"},
                    {"Content-Type", "application/x-www-form-urlencoded"}};
    sent.body = body;
    sent.peer = "127.0.0.1";
    sent.local_port = 8080;
    host::bridge::Request request;
    host::server::Reply refusal;
    EXPECT_TRUE(host::server::BuildRequest(sent, {}, &request, &refusal))
        << refusal.status << " " << refusal.message;
    return host_.Handle(request);
  }

  std::string ActionPath() { return host_.module()->registration().action_path; }

  std::unique_ptr<host::store::DatabaseService> service_;
  host::store::DatabaseService* replaced_ = nullptr;
};

TEST_F(GradesPageTest, GradeListIsTheOwnersCompositeQuizzesByGradeDatabase) {
  MakeQuiz("Zoology", "A1");
  MakeQuiz("Botany", "B2");
  MakeQuiz("Other's", "A0", "Someone");
  MakeQuiz("", "A3");
  const Response r = Admin(kGradeList);
  const std::string row =
      "\r\n<tr bgcolor=\"%c\"><td>%n</td><td><form method=\"post\"><input type=\"hidden\" "
      "name=\"vynQuiz_QuizName\" value=\"%n\"><input type=\"hidden\" "
      "name=\"vynQuiz_QuizGradeDatabaseName\" value=\"%d\"><table><tr><td><input type=\"submit\" "
      "name=\"1vynQuizAction=WAHPHP\" value=\"View Grades\"></td><td><input type=\"submit\" "
      "name=\"1vynQuizAction=U2L0ZZ\" value=\"Export\"></td></tr></table></form></td></tr>";
  auto row_of = [&](const std::string& color, const std::string& name, const std::string& db) {
    std::string text = row;
    text.replace(text.find("%c"), 2, color);
    text.replace(text.find("%n"), 2, name);
    text.replace(text.find("%n"), 2, name);
    text.replace(text.find("%d"), 2, db);
    return text;
  };
  EXPECT_EQ(r.body,
            "\r\n<center>\r\n<table border=\"0\" cellpadding=\"2\" cellspacing=\"2\" "
            "width=\"528\">\r\n<tr><th bgcolor=\"#999999\" width=\"50%\">Composite Quiz "
            "Name</th><th bgcolor=\"#999999\" width=\"50%\">Operation</th></tr>\r\n<tr><td "
            "bgcolor=\"#ffffff\" width=\"264\">&nbsp;</td><td align=\"center\"><form "
            "method=\"post\"><input type=\"submit\" name=\"1vynQuizAction=S538E9\" "
            "value=\"Back\"></form></td></tr>" +
                row_of("#cccccc", "Zoology", "__VYNDB__A1__") +
                row_of("#aaaaaa", "Botany", "__VYNDB__B2__") + "\r\n</table>\r\n</center>");
}

// Grades in grade order on the grades page: by last name, or by ID when the quiz asked only for
// the ID; the answer key never shows.
TEST_F(GradesPageTest, GradesPageOrdersByLastNameElseById) {
  MakeQuiz("Named", "N1");
  MakeGrades("N1", kNamedQuiz,
             {{{"Last Name", "Moss"}, {"First Name", "Ann"}, {"ID", "7"}, {"Grade", "2.5"}},
              {{"Last Name", "Ash"}, {"First Name", "Bo"}, {"ID", "9"}, {"Grade", "10"}}});
  MakeQuiz("Numbers", "I1");
  MakeGrades("I1", kIdOnlyQuiz, {{{"ID", "s30"}, {"Grade", "1"}}, {{"ID", "s10"}, {"Grade", "3"}}});

  const std::string named = Admin(kGradesPage, Quiz("Named", "N1")).body;
  EXPECT_TRUE(Contains(named, "&quot;Named&quot; Quiz Grades")) << named;
  EXPECT_TRUE(Contains(named,
                       "<tr bgcolor=\"#cccccc\"><td width=\"143\">Ash</td><td width=\"143\">Bo"
                       "</td><td width=\"142\" align=\"center\">10</td></tr>\r\n<tr "
                       "bgcolor=\"#aaaaaa\"><td width=\"143\">Moss</td><td width=\"143\">Ann</td>"
                       "<td width=\"142\" align=\"center\">2.5</td></tr>"))
      << named;
  const std::string ids = Admin(kGradesPage, Quiz("Numbers", "I1")).body;
  EXPECT_TRUE(Contains(ids,
                       "<td colspan=\"2\" width=\"286\">s10</td><td align=\"center\">3</td></tr>"
                       "\r\n<tr bgcolor=\"#aaaaaa\"><td colspan=\"2\" width=\"286\">s30</td>"))
      << ids;
  EXPECT_FALSE(Contains(named + ids, "~key"));
}

// A quiz never printed has no grade database: both pages say so, and the database the look made
// is gone again. A grade database that is not the posted quiz's own is never opened.
TEST_F(GradesPageTest, NeverPrintedAndForeignGradeDatabases) {
  MakeQuiz("Fresh", "F1");
  const std::string view = Admin(kGradesPage, Quiz("Fresh", "F1")).body;
  EXPECT_TRUE(Contains(
      view, "*This quiz has not been printed yet, and therefore has no grades to view.</font>"));
  EXPECT_TRUE(Contains(view, "name=\"1vynQuizAction=V707KC\" value=\"Back\""));
  const std::string exporting = Admin(kExportForm, Quiz("Fresh", "F1")).body;
  EXPECT_TRUE(Contains(
      exporting, "*This quiz has not been printed yet, and therefore has no grades to export."));
  EXPECT_FALSE(DatabaseExists("__VYNDB__F1__"));

  // The storage itself, or another quiz's grades, posted beside a quiz name: the list instead.
  MakeQuiz("Named", "N1");
  MakeGrades("N1", kNamedQuiz, {{{"Last Name", "Moss"}, {"Grade", "1"}}});
  const Form foreign = {{"vynQuiz_QuizName", "Fresh"},
                        {"vynQuiz_QuizGradeDatabaseName", "__VYNDB__N1__"}};
  const std::string listed = Admin(kGradesPage, foreign).body;
  EXPECT_TRUE(Contains(listed, "Composite Quiz Name")) << listed;
  EXPECT_FALSE(Contains(listed, "Moss"));
  EXPECT_EQ(Admin(kExportForm, foreign).body, "");
}

TEST_F(GradesPageTest, ExportFormOffersTheDatabasesColumns) {
  MakeQuiz("Numbers", "I1");
  MakeGrades("I1", kIdOnlyQuiz, {});
  const std::string ids = Admin(kExportForm, Quiz("Numbers", "I1")).body;
  std::vector<std::string> boxes;
  const std::regex box("<input type=\"checkbox\" name=\"([^\"]*)\" value=\"yes\">([^<]*)</td>");
  for (std::sregex_iterator it(ids.begin(), ids.end(), box), end; it != end; ++it) {
    boxes.push_back((*it)[1].str() + "=" + (*it)[2].str());
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"vynQuiz_ID=ID", "vynQuiz_Grade=Grade",
                                             "vynQuiz_Answers=Answers"}));
  EXPECT_TRUE(Contains(ids, "Answers</td><td width=\"50%\">&nbsp;</td></tr>")) << ids;
  EXPECT_TRUE(Contains(ids, "&quot;Numbers&quot; Composite Quiz"));
  EXPECT_TRUE(Contains(ids, "name=\"vynQuiz_ExportFileLocation\" size=\"30\" maxlength=\"29\""));

  MakeQuiz("Named", "N1");
  MakeGrades("N1", kNamedQuiz, {});
  const std::string named = Admin(kExportForm, Quiz("Named", "N1")).body;
  EXPECT_EQ(CountOf(named, "type=\"checkbox\""), 8u);
  EXPECT_TRUE(Contains(named, "name=\"vynQuiz_TimeoutBoolean\" value=\"yes\">Timeout Boolean"));
  EXPECT_FALSE(Contains(named, "Answers</td><td width=\"50%\">&nbsp;"));
}

TEST_F(GradesPageTest, ExportWritesTheTickedColumns) {
  MakeQuiz("Named", "N1");
  MakeGrades("N1", kNamedQuiz,
             {{{"Last Name", "Moss"},
               {"ID", "1"},
               {"Grade", "2.5"},
               {"Timed Out", int64_t{1}},
               {"Q1", "B"},
               {"Q3", "C"}},
              {{"Last Name", "Ash\tTab"},
               {"ID", "2"},
               {"Grade", "1"},
               {"Timed Out", int64_t{0}},
               {"Q1", "A"},
               {"Q2", "line\r\nbreak"}}});
  struct Case {
    Form ticked;
    std::string file;
  } cases[] = {
      {{{"vynQuiz_TimeoutBoolean", "yes"}}, "Timed Out\r\nfalse\r\ntrue\r\n"},
      {{{"vynQuiz_Answers", "yes"}}, "Q1\tQ2\tQ3\r\nA\tline  break\r\nB\t\tC\r\n"},
      {{{"vynQuiz_Grade", "yes"}, {"vynQuiz_LastName", "yes"}},
       "Last Name\tGrade\r\nAsh Tab\t1\r\nMoss\t2.5\r\n"},
  };
  for (const Case& c : cases) {
    Form form = Quiz("Named", "N1");
    form.insert(form.end(), c.ticked.begin(), c.ticked.end());
    form.push_back({"vynQuiz_ExportFileLocation", "grades.txt"});
    const Response r = Admin(kExportGrades, form);
    EXPECT_TRUE(Contains(r.body, "Composite Quiz Name")) << c.ticked[0].name;
    EXPECT_EQ(Exported("grades.txt"), c.file) << c.ticked[0].name;
  }

  // Without a file name the form comes again and nothing is written.
  Form unnamed = Quiz("Named", "N1");
  unnamed.push_back({"vynQuiz_Grade", "yes"});
  std::filesystem::remove(host_.site() / "grades.txt");
  std::filesystem::remove(host_.data() / "files" / "grades.txt");
  const Response again = Admin(kExportGrades, unnamed);
  EXPECT_TRUE(Contains(again.body, "&quot;Named&quot; Composite Quiz")) << again.body;
  EXPECT_TRUE(again.errors.empty()) << host::testing::Errors(again);
  EXPECT_EQ(Exported("grades.txt"), "<no file>");
}

// The credentials reach the printable page enciphered in its link and come back exactly: the
// grades live only in the data source they name, so the page shows them only when all three
// survive the link's escaping and the host's decoding.
TEST_F(GradesPageTest, PrintablePageThroughTheHostWithEncipheredCredentials) {
  // 45 bytes: its cipher text's Base64 runs over one 76-character line.
  const std::string attributes =
      " odbcDataSource=\"gradebook\" odbcUsername=\"t+a/c h=er%20~\" "
      "odbcPassword=\"p%2F+/=?#:;~ 0123456789abcdefghijklmnopqrstuvwx\"";
  MakeQuiz("Final Exam", "K9", "Admin", "gradebook", attributes);
  MakeGrades("K9", kNamedQuiz,
             {{{"Last Name", "Moss"},
               {"First Name", "Ann"},
               {"ID", "7"},
               {"Grade", "2.5"},
               {"Time Limit", "00:30:00"},
               {"Elapsed Time", "00:35:00"},
               {"Timed Out", int64_t{1}}},
              {{"Last Name", "Ash"}, {"Grade", "10"}, {"Timed Out", int64_t{0}}}},
             "gradebook");

  const Response grades = Admin(kGradesPage, Quiz("Final Exam", "K9"), attributes);
  const std::string link = PrintableLink(grades);
  ASSERT_EQ(link.rfind(ActionPath() + "?quizName=Final%20Exam&dbName=__VYNDB__K9__&", 0), 0u)
      << link;
  EXPECT_TRUE(Contains(grades.body, "name=\"1vynQuizAction=S4S3M6\" value=\"View Details\""));
  const Form posted = {{"vynQuiz_QuizName", "Final Exam"},
                       {"vynQuiz_QuizGradeDatabaseName", "__VYNDB__K9__"},
                       {"1vynQuizAction=S4S3M6", "View Details"}};

  const Response page = Browse(link, posted);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, "text/html");
  EXPECT_TRUE(page.errors.empty()) << host::testing::Errors(page);
  EXPECT_EQ(page.body.rfind("<html>\r\n<head><title>\r\n&quot;Final Exam&quot; Quiz Grades", 0), 0u)
      << page.body;
  EXPECT_TRUE(Contains(page.body,
                       "<tr><th>Last Name</th><th>First Name</th><th>ID</th><th>Grade</th><th>"
                       "Time Limit</th><th>Elapsed Time</th><th>Timed Out</th></tr>"))
      << page.body;
  EXPECT_TRUE(Contains(
      page.body,
      "\r\n<tr><td align=\"left\">Ash</td><td align=\"left\"></td><td align=\"left\"></td><td "
      "align=\"center\">10</td><td align=\"center\"></td><td align=\"center\"></td><td "
      "align=\"center\">&nbsp;</td></tr>\r\n<tr><td align=\"left\">Moss</td><td "
      "align=\"left\">Ann</td><td align=\"left\">7</td><td align=\"center\">2.5</td><td "
      "align=\"center\">00:30:00</td><td align=\"center\">00:35:00</td><td align=\"center\"><font "
      "color=\"#ff0000\">True</font></td></tr>\r\n</table>\r\n\r\n</body>\r\n</html>"))
      << page.body;
  EXPECT_FALSE(Contains(page.body, "~key"));

  // A damaged password deciphers to nothing: the default store is searched, which holds no such
  // quiz, and nothing is made there.
  std::string damaged = link;
  const size_t from = damaged.find("odbcPassword=") + 13;
  damaged.replace(from, damaged.find('&', from) - from, "QUJDREVGR0hJSktMTU5PUFFSU1RVVldY");
  const Response empty = Browse(damaged, posted);
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, "");
  EXPECT_FALSE(DatabaseExists(kStorageName));
  EXPECT_FALSE(DatabaseExists("__VYNDB__K9__"));
}

// The printable page shows only a printed grade database of an existing composite quiz of that
// name and owner; anything else is an empty page, and no database is left behind.
TEST_F(GradesPageTest, PrintablePageRefusesWhatIsNotAQuizsGrades) {
  MakeQuiz("Exam", "E1");
  MakeGrades("E1", kNamedQuiz, {{{"Last Name", "Moss"}, {"Grade", "1"}}});
  MakeQuiz("Unprinted", "U1");
  MakeQuiz("Custom", "C1");
  WithStore("", [](host::store::Databases& dbs) {
    uint32_t h = 0;
    ASSERT_TRUE(dbs.Open("__VYNDB__Quiz_Storage__", &h).ok());
    ASSERT_TRUE(dbs.Search(h, "QuizName='Custom'").ok());
    ASSERT_TRUE(dbs.Move(h, host::store::Direction::kFirst).ok());
    ASSERT_TRUE(dbs.SetValue(h, "Type", int64_t{1}).ok());
    ASSERT_TRUE(dbs.UpdateRecord(h).ok());
  });
  struct Case {
    std::string query;
    std::string made;  // a database the request must not leave behind
  } cases[] = {
      {"quizName=Exam&dbName=__VYNDB__Quiz_Storage__", ""},
      {"quizName=Exam&dbName=__VYNDB__QuizQuestionDB__", "__VYNDB__QuizQuestionDB__"},
      {"quizName=Nobody&dbName=__VYNDB__NEW__", "__VYNDB__NEW__"},
      {"quizName=Exam&dbName=__VYNDB__E1__&username=Someone", ""},
      {"quizName=Custom&dbName=__VYNDB__C1__", "__VYNDB__C1__"},
      {"quizName=Unprinted&dbName=__VYNDB__U1__", "__VYNDB__U1__"},
      {"quizName=Exam", ""},
  };
  for (const Case& c : cases) {
    const Response r = Browse(ActionPath() + "?" + c.query, {});
    EXPECT_EQ(r.status, 200) << c.query;
    EXPECT_EQ(r.body, "") << c.query;
    if (!c.made.empty()) {
      EXPECT_FALSE(DatabaseExists(c.made)) << c.query;
    }
  }
  EXPECT_TRUE(Contains(Browse(ActionPath() + "?quizName=Exam&dbName=__VYNDB__E1__", {}).body,
                       "<td align=\"left\">Moss</td>"));
}

// A student's name and a quiz's name are shown as text wherever they appear.
TEST_F(GradesPageTest, VisitorTextIsEscapedEverywhere) {
  const std::string quiz = "Q<b>\"{x}\"";
  MakeQuiz(quiz, "S1");
  MakeGrades("S1", kNamedQuiz,
             {{{"Last Name", "<script>alert(1)</script>"},
               {"First Name", "{vynInclude}"},
               {"Grade", "1"}}});
  const Response grades = Admin(kGradesPage, Quiz(quiz, "S1"));
  const std::string pages[] = {Admin(kGradeList).body, grades.body,
                               Admin(kExportForm, Quiz(quiz, "S1")).body,
                               Browse(PrintableLink(grades), {}).body};
  for (const std::string& page : pages) {
    EXPECT_FALSE(Contains(page, "<script>")) << page;
    EXPECT_FALSE(Contains(page, "Q<b>")) << page;
    EXPECT_FALSE(Contains(page, "{")) << page;
    EXPECT_TRUE(Contains(page, "Q&lt;b&gt;&quot;&#123;x&#125;&quot;")) << page;
  }
  EXPECT_TRUE(Contains(grades.body, "&lt;script&gt;alert(1)&lt;/script&gt;"));
  EXPECT_TRUE(Contains(pages[3], "&lt;script&gt;alert(1)&lt;/script&gt;"));
}

}  // namespace
}  // namespace tags::quiz
