// Printing a composite quiz, the real module in the page processor against the embedded store:
// the print form, the printed fragment (and a page including it), the grade database the print
// rebuilds with its answer key, and the names the host refuses.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tags/quiz/quiz_page_fixture.h"

namespace tags::quiz {
namespace {

using host::testing::Errors;

inline constexpr char kPrintForm[] = "UN3VPL";
inline constexpr char kPrintQuiz[] = "TT3LND";

struct BankQuestion {
  std::string key;
  std::string text;
  std::vector<std::string> choices;
  std::string answer;
  std::string image;
};

class PrintPageTest : public QuizPageTest {
 protected:
  // A composite quiz of these databank questions, numbered from 1 in this order. (Keys "c" +
  // number are the fixture's categories'.)
  void MakeQuiz(const std::string& quiz, const std::vector<BankQuestion>& questions) {
    std::vector<Record> records = {Category("Mixed")};
    for (const BankQuestion& q : questions) {
      std::string list;
      for (const std::string& c : q.choices) list += (list.empty() ? "" : "__,__") + c;
      records.push_back({{"Username", "Admin"},
                         {"QuestionID", q.key},
                         {"Category", "Mixed"},
                         {"Question", q.text},
                         {"AnswerList", list},
                         {"Answer", q.answer},
                         {"Difficulty", int64_t{1}},
                         {"DefinitionRecord", int64_t{0}},
                         {"ImageLocation", q.image}});
    }
    AddToBank(records);
    Admin(kCreateComposite, {{"vynQuiz_QuizName", quiz}});
    int number = 1;
    for (const BankQuestion& q : questions) {
      Admin(kAddDatabankQuestion, {{"vynQuiz_QuizName", quiz},
                                   {"vynQuiz_Category", "Mixed"},
                                   {"vynQuiz_QuestionID", q.key},
                                   {"vynQuiz_QuestionNumber", std::to_string(number++)},
                                   {"vynQuiz_PointValue", "1"}});
    }
  }

  // Presses the form's "Print" with its fields; the page processor's answer.
  Response Print(const std::string& quiz, const std::string& file, const Form& options = {}) {
    Form form = {{"vynQuiz_QuizName", quiz}, {"vynQuiz_PrintFileName", file}};
    form.insert(form.end(), options.begin(), options.end());
    form.push_back({"1vynQuizAction=" + std::string(kPrintQuiz), "Print"});
    return Render("<vynQuiz mode=\"admin\">", form);
  }

  std::string FileText(const std::string& name) {
    std::ifstream in(host_.site() / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string GradeDatabase(const std::string& quiz) {
    Rows key =
        Read(kStorageName, "QuizName='" + quiz + "' AND DefinitionRecord='1'", {"QuestionID"});
    EXPECT_EQ(1u, key.size());
    return key.empty() ? "" : "__VYNDB__" + key[0][0] + "__";
  }

  // The database's fields in creation order, each as name:descriptor in hexadecimal.
  std::vector<std::string> Fields(const std::string& database) {
    std::vector<std::string> fields;
    auto dbs = host_.services()->database->NewDatabases(host::store::SessionKind::kWrite);
    uint32_t h = 0;
    EXPECT_TRUE(dbs->Start("").ok());
    EXPECT_TRUE(dbs->Open(database, &h).ok());
    uint32_t count = 0;
    EXPECT_TRUE(dbs->FieldCount(h, &count).ok());
    for (uint32_t i = 0; i < count + 1; ++i) {
      std::string name;
      uint32_t descriptor = 0;
      if (!dbs->FieldInfo(h, i, &name, &descriptor).ok() || name == "VYNIDFIELD") continue;
      char hex[16];
      std::snprintf(hex, sizeof hex, "%08X", descriptor);
      fields.push_back(name + ":" + hex);
    }
    EXPECT_TRUE(dbs->End().ok());
    return fields;
  }
};

const std::vector<BankQuestion> kSmallQuiz = {
    {"k1", "Type the capital of Japan.", {"Tokyo"}, "Tokyo", ""},
    {"k2", "Is it raining?", {"yes", "no"}, "B", "/img/rain.png"},
};

TEST_F(PrintPageTest, PrintForm) {
  const std::string page = Admin(kPrintForm, {{"vynQuiz_QuizName", "Final"}}).body;
  std::string times;
  for (const char* name : {"Hours", "Minutes", "Seconds"}) {
    if (!times.empty()) times += "&nbsp;:&nbsp;";
    times += std::string("<select name=\"vynQuiz_TimeLimit") + name + "\">";
    for (int i = 0; i <= (name[0] == 'H' ? 24 : 59); ++i) {
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      times += "<option value=\"" + n + "\">" + n + "</option>";
    }
    times += "</select>";
  }
  const std::string row = "\r\n<tr><td width=\"264\" bgcolor=\"#ffffff\">";
  const std::string cell = "</td><td width=\"264\" bgcolor=\"#ffffff\">";
  const std::string spacer = "\r\n<tr><td colspan=\"2\">&nbsp;</td></tr>";
  EXPECT_EQ(
      "\r\n<center>\r\n<form method=\"post\"><input type=\"hidden\" name=\"vynQuiz_QuizName\" "
      "value=\"Final\">\r\n<table bgcolor=\"#ffffff\" border=\"0\" cellpadding=\"2\" "
      "cellspacing=\"2\" width=\"528\">\r\n<tr><th bgcolor=\"#999999\" colspan=\"2\">&quot;Final"
      "&quot; Composite Quiz</th></tr>" +
          row +
          "<input type=\"radio\" name=\"vynQuiz_PrintFileLayout\" value=\"SingleColumn\" "
          "checked> Single Column Layout" +
          cell +
          "<table border=\"1\" width=\"100%\"><tr><td>&nbsp;1</td></tr><tr><td>&nbsp;2</td></tr>"
          "<tr><td>&nbsp;3</td></tr><tr><td>&nbsp;4</td></tr></table></td></tr>" +
          spacer + row +
          "<input type=\"radio\" name=\"vynQuiz_PrintFileLayout\" value=\"DoubleColumn\"> "
          "Double Column Layout" +
          cell +
          "<table border=\"1\" width=\"100%\"><tr><td>&nbsp;1</td><td>&nbsp;2</td></tr>"
          "<tr><td>&nbsp;3</td><td>&nbsp;4</td></tr><tr><td>&nbsp;5</td><td>&nbsp;6</td></tr>"
          "<tr><td>&nbsp;7</td><td>&nbsp;8</td></tr></table></td></tr>" +
          spacer + row + "Optional Inputs" + cell +
          "<table><tr><td><input type=\"checkbox\" name=\"vynQuiz_LastName\" value=\"yes\" "
          "checked> Name</td><td><input type=\"checkbox\" name=\"vynQuiz_ID\" value=\"yes\"> "
          "ID</td></tr><tr><td><input type=\"checkbox\" name=\"vynQuiz_StartDate\" "
          "value=\"yes\"> Start Date</td><td><input type=\"checkbox\" name=\"vynQuiz_StartTime\" "
          "value=\"yes\"> Start Time</td></tr><tr><td><input type=\"checkbox\" "
          "name=\"vynQuiz_EndDate\" value=\"yes\"> End Date</td><td><input type=\"checkbox\" "
          "name=\"vynQuiz_EndTime\" value=\"yes\"> End Time</td></tr></table></td></tr>" +
          spacer + row + "Time Limit" + cell + times + "</td></tr>" + spacer + row +
          "Output File Name" + cell +
          "<input type=\"text\" name=\"vynQuiz_PrintFileName\" size=\"30\" maxlength=\"29\" "
          "value=\"Final.txt\"></td></tr>" +
          spacer +
          "\r\n<tr><td colspan=\"2\" align=\"center\"><font size=\"-1\" color=\"#ff0000\">*Note:  "
          "If you print over an existing quiz, the existing quiz and its corresponding database "
          "of grades will be deleted.</font></td></tr>" +
          spacer +
          "\r\n<tr bgcolor=\"#cccccc\"><td colspan=\"2\" align=\"center\"><input type=\"submit\" "
          "name=\"1vynQuizAction=TT3LND\" value=\"Print\"><input type=\"submit\" "
          "name=\"1vynQuizAction=UXAHCK\" value=\"Cancel\"></td></tr>\r\n</table>\r\n</form>"
          "\r\n</center>",
      page);
  EXPECT_EQ("", Admin(kPrintForm).body);  // no quiz named: an empty page
}

// The whole fragment of a small quiz, the grade database's fields and its answer key.
TEST_F(PrintPageTest, SmallQuizFragmentAndGradeDatabase) {
  MakeQuiz("Mini", kSmallQuiz);
  const Response r = Print("Mini", "mini.txt", {{"vynQuiz_LastName", "yes"}});
  ASSERT_FALSE(r.failed) << Errors(r);
  EXPECT_TRUE(Contains(r.body, "<td>Mini</td>")) << r.body;  // the composite quiz list follows
  EXPECT_EQ(
      "<table>"
      "\r\n<tr><td align=\"right\">\r\nLast Name:</td><td align=\"left\"><input type=\"text\" "
      "name=\"vynQuiz_LastName\" size=\"30\"></td></tr>"
      "\r\n<tr><td align=\"right\">\r\nFirst Name:</td><td align=\"left\"><input type=\"text\" "
      "name=\"vynQuiz_FirstName\" size=\"30\"></td></tr>"
      "\r\n</table><p>"
      "\r\n<table width=\"90%\">"
      "\r\n\t<tr>"
      "\r\n\t\t<td valign=\"top\">"
      "\r\n\t\t\t\t\t\t<table><tr><td valign=\"top\"><b>1)</b></td><td><b>Type the capital of "
      "Japan.</b></td></tr>"
      "\r\n\t\t\t\t\t<tr><td>&nbsp;</td><td><input type=\"text\" name=\"k1\" "
      "size=\"30\"></td></tr></table>"
      "\r\n\t\t</td>"
      "\r\n\t</tr>"
      "\r\n\t<tr><td>&nbsp;</td></tr>"
      "\r\n\t<tr>"
      "\r\n\t\t<td valign=\"top\">"
      "\r\n\t\t\t<table width=\"100%\">"
      "\r\n\t\t\t\t<tr>"
      "\r\n\t\t\t\t\t<td align=\"left\">"
      "\r\n\t\t\t\t\t\t<table><tr><td valign=\"top\"><b>2)</b></td><td><b>Is it "
      "raining?</b></td></tr>"
      "\r\n\t\t\t\t\t<tr><td>&nbsp;</td><td><input type=\"radio\" name=\"k2\" "
      "value=\"A\">yes</td></tr>"
      "\r\n\t\t\t\t\t<tr><td>&nbsp;</td><td><input type=\"radio\" name=\"k2\" "
      "value=\"B\">no</td></tr></table>"
      "\r\n\t\t\t\t\t</td>"
      "\r\n\t\t\t\t\t<td align=\"right\">"
      "\r\n\t\t\t\t\t\t<img src=\"/img/rain.png\">"
      "\r\n\t\t\t\t\t</td>"
      "\r\n\t\t\t\t</tr>"
      "\r\n\t\t\t</table>"
      "\r\n\t\t</td>"
      "\r\n\t</tr>"
      "\r\n\t<tr><td>&nbsp;</td></tr>"
      "\r\n</table>",
      FileText("mini.txt"));

  const std::string grades = GradeDatabase("Mini");
  EXPECT_EQ(std::vector<std::string>({"Last Name:02060032", "First Name:02060032", "Grade:02050004",
                                      "IsKey:02010000", "k1:00070000", "k2:00070000"}),
            Fields(grades));
  EXPECT_EQ(Rows({{"1", "Tokyo", "B"}}), Read(grades, "", {"IsKey", "k1", "k2"}));
}

// Which identification inputs and grade fields each choice of options makes.
TEST_F(PrintPageTest, IdentificationOptions) {
  MakeQuiz("Opts", {kSmallQuiz[0]});
  static const struct {
    Form options;
    std::vector<std::string> fields;  // before the question's
    std::vector<std::string> inputs;  // the identification block's, in order
    std::string time_limit;           // in the answer key; "-" when there is no such field
  } kCases[] = {
      {{},
       {"Last Name", "First Name", "Grade", "IsKey"},
       {"vynQuiz_LastName", "vynQuiz_FirstName"},
       "-"},
      {{{"vynQuiz_LastName", ""}, {"vynQuiz_ID", "yes"}},  // an empty box is not checked
       {"ID", "Grade", "IsKey"},
       {"vynQuiz_ID"},
       "-"},
      {{{"vynQuiz_LastName", "yes"},
        {"vynQuiz_ID", "yes"},
        {"vynQuiz_StartDate", "yes"},
        {"vynQuiz_StartTime", "yes"},
        {"vynQuiz_EndDate", "yes"},
        {"vynQuiz_EndTime", "yes"},
        {"vynQuiz_TimeLimitMinutes", "30"}},
       {"Last Name", "First Name", "ID", "Grade", "Start Date", "Start Time", "End Date",
        "End Time", "Time Limit", "Elapsed Time", "Timed Out", "IsKey"},
       {"vynQuiz_LastName", "vynQuiz_FirstName", "vynQuiz_ID", "vynQuiz_StartDate",
        "vynQuiz_StartTime"},
       "00:30:00"},
      {{{"vynQuiz_TimeLimitHours", "00"},
        {"vynQuiz_TimeLimitMinutes", "00"},
        {"vynQuiz_TimeLimitSeconds", "00"}},
       {"Last Name", "First Name", "Grade", "IsKey"},
       {"vynQuiz_LastName", "vynQuiz_FirstName"},
       "-"},
      {{{"vynQuiz_ID", "yes"}, {"vynQuiz_TimeLimitHours", "1"}},  // taken as posted
       {"ID", "Grade", "Time Limit", "Elapsed Time", "Timed Out", "IsKey"},
       {"vynQuiz_ID"},
       "1:00:00"},
  };
  int row = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE("row " + std::to_string(row++));
    ASSERT_FALSE(Print("Opts", "opts.txt", c.options).failed);
    std::vector<std::string> fields;
    for (const std::string& f : Fields(GradeDatabase("Opts"))) {
      fields.push_back(f.substr(0, f.find(':')));
    }
    std::vector<std::string> expected = c.fields;
    expected.push_back("k1");
    EXPECT_EQ(expected, fields);

    const std::string text = FileText("opts.txt");
    const std::string block = text.substr(0, text.find("</table>"));
    std::vector<std::string> inputs;
    const std::regex input("name=\"(vynQuiz_[A-Za-z]+)\"");
    for (std::sregex_iterator it(block.begin(), block.end(), input), end; it != end; ++it) {
      inputs.push_back((*it)[1]);
    }
    EXPECT_EQ(c.inputs, inputs);
    if (c.time_limit != "-") {
      EXPECT_EQ(Rows({{c.time_limit}}), Read(GradeDatabase("Opts"), "IsKey='1'", {"Time Limit"}));
    }
  }
}

// A page that includes the printed file gets the date and time the host serves it at.
TEST_F(PrintPageTest, IncludedFormCarriesTheServedDateAndTime) {
  MakeQuiz("Timed", {kSmallQuiz[0]});
  ASSERT_FALSE(
      Print("Timed", "timed.txt", {{"vynQuiz_StartDate", "yes"}, {"vynQuiz_StartTime", "yes"}})
          .failed);
  EXPECT_TRUE(Contains(FileText("timed.txt"),
                       "\r\n<input type=\"hidden\" name=\"vynQuiz_StartDate\" value=\"{vynDate "
                       "format=\"numericMonth\" text=\"/\" format=\"paddedDay\" text=\"/\" "
                       "format=\"longYear\"}\">\r\n<input type=\"hidden\" "
                       "name=\"vynQuiz_StartTime\" value=\"{vynTime format=\"militaryHour\" "
                       "text=\":\" format=\"minute\" text=\":\" format=\"second\"}\">"));
  const std::string page = Render("<form><vynInclude file=\"timed.txt\"></form>").body;
  EXPECT_TRUE(Contains(page,
                       "<input type=\"hidden\" name=\"vynQuiz_StartDate\" value=\"3/07/2002\">"
                       "\r\n<input type=\"hidden\" name=\"vynQuiz_StartTime\" "
                       "value=\"17:05:09\">"))
      << page;
}

TEST_F(PrintPageTest, ChoiceCounts) {
  const std::vector<std::string> seven = {"a", "b", "c", "d", "e", "f", "g"};
  std::vector<std::string> eight = seven;
  eight.push_back("h");
  MakeQuiz("Counts", {{"n1", "One?", {"only"}, "only", ""},
                      {"n7", "Seven?", seven, "G", ""},
                      {"n8", "Eight?", eight, "H", ""}});
  ASSERT_FALSE(Print("Counts", "counts.txt").failed);
  const std::string text = FileText("counts.txt");
  EXPECT_TRUE(Contains(text, "<input type=\"text\" name=\"n1\" size=\"30\">")) << text;
  EXPECT_EQ(0u, CountOf(text, "name=\"n1\" value="));
  EXPECT_EQ(7u, CountOf(text, "<input type=\"radio\" name=\"n7\""));
  EXPECT_TRUE(Contains(text, "<input type=\"radio\" name=\"n7\" value=\"G\">g</td></tr></table>"));
  std::string list = "\r\n\t\t\t\t\t<tr><td>&nbsp;</td><td><select name=\"n8\">";
  for (char letter = 'A'; letter <= 'H'; ++letter) {
    list += std::string("\r\n\t\t\t\t\t<option value=\"") + letter + "\"" +
            (letter == 'A' ? " selected" : "") + ">" + static_cast<char>(letter - 'A' + 'a');
  }
  list += "\r\n\t\t\t\t\t</select></td></tr></table>";
  EXPECT_TRUE(Contains(text, list)) << text;
  EXPECT_EQ(1u, CountOf(text, "selected"));
}

// Two questions a row; an odd count leaves the last row open, as the layout has it.
TEST_F(PrintPageTest, DoubleColumnWithAnOddCount) {
  MakeQuiz("Two", {{"d1", "A?", {"x", "y"}, "A", ""},
                   {"d2", "B?", {"x", "y"}, "A", ""},
                   {"d3", "C?", {"x", "y"}, "A", ""}});
  ASSERT_FALSE(Print("Two", "two.txt", {{"vynQuiz_PrintFileLayout", "doublecolumn"}}).failed);
  // The layout's own lines: those indented by one or two tabs.
  std::vector<std::string> layout;
  const std::string text = FileText("two.txt");
  for (size_t at = 0; (at = text.find("\r\n\t", at)) != std::string::npos;) {
    at += 2;
    const size_t end = text.find("\r\n", at);
    const std::string line = text.substr(at, end - at);
    if (line.rfind("\t\t\t", 0) != 0) layout.push_back(line);
  }
  EXPECT_EQ(std::vector<std::string>({"\t<tr>", "\t\t<td valign=\"top\">", "\t\t</td>",
                                      "\t\t<td valign=\"top\">", "\t\t</td>", "\t</tr>",
                                      "\t<tr><td>&nbsp;</td></tr>", "\t<tr>",
                                      "\t\t<td valign=\"top\">", "\t\t</td>"}),
            layout);
  EXPECT_TRUE(text.size() >= 17 && text.substr(text.size() - 17) == "\t\t</td>\r\n</table>");
}

TEST_F(PrintPageTest, PrintingAgainDeletesTheGrades) {
  MakeQuiz("Again", kSmallQuiz);
  ASSERT_FALSE(Print("Again", "again.txt", {{"vynQuiz_ID", "yes"}}).failed);
  const std::string grades = GradeDatabase("Again");
  Insert(grades, {{{"ID", "s1"}, {"Grade", "2"}, {"IsKey", int64_t{0}}, {"k1", "Tokyo"}}});
  ASSERT_EQ(2u, Read(grades, "", {"IsKey"}).size());

  ASSERT_FALSE(Print("Again", "again.txt").failed);  // now with names, not the ID
  EXPECT_EQ(Rows({{"1", "Tokyo", "B"}}), Read(grades, "", {"IsKey", "k1", "k2"}));
  EXPECT_EQ("Last Name:02060032", Fields(grades).front());
}

// The host refuses names outside the site; nothing changes, the grades included.
TEST_F(PrintPageTest, RefusedFileNames) {
  MakeQuiz("Safe", kSmallQuiz);
  ASSERT_FALSE(Print("Safe", "safe.txt", {{"vynQuiz_ID", "yes"}}).failed);
  const std::string grades = GradeDatabase("Safe");
  Insert(grades, {{{"ID", "s1"}, {"Grade", "1"}, {"IsKey", int64_t{0}}}});
  const std::string outside = (host_.data() / "outside.txt").string();
  for (const std::string& name :
       {std::string("../outside.txt"), std::string("quiz/../../outside.txt"), outside}) {
    SCOPED_TRACE(name);
    const Response r = Print("Safe", name);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(static_cast<uint32_t>(VYN_VNAu), r.fail_code);
    EXPECT_TRUE(r.errors.empty()) << Errors(r);
  }
  EXPECT_FALSE(std::filesystem::exists(host_.data() / "outside.txt"));
  EXPECT_FALSE(std::filesystem::exists(host_.site().parent_path() / "outside.txt"));
  EXPECT_EQ(2u, Read(grades, "", {"IsKey"}).size());
}

// Texts from the database are shown, never run: not as HTML, not as host tags.
TEST_F(PrintPageTest, StoredTextsAreEscaped) {
  std::ofstream(host_.site() / "secret.txt") << "SECRET";
  MakeQuiz("<i>{x}</i>", {{"e1",
                           "<script>alert(1)</script>",
                           {"{vynInclude file=\"secret.txt\"}", "\"quoted\" & more"},
                           "A",
                           "x\" onerror=\"alert(1)"}});
  const std::string form = Admin(kPrintForm, {{"vynQuiz_QuizName", "<i>{x}</i>"}}).body;
  EXPECT_TRUE(Contains(form, "&quot;&lt;i&gt;&#123;x&#125;&lt;/i&gt;&quot; Composite Quiz"));
  EXPECT_TRUE(Contains(form, "value=\"&lt;i&gt;&#123;x&#125;&lt;/i&gt;.txt\">"));
  EXPECT_FALSE(Contains(form, "<i>"));

  ASSERT_FALSE(Print("<i>{x}</i>", "escaped.txt", {{"vynQuiz_StartDate", "yes"}}).failed);
  const std::string text = FileText("escaped.txt");
  EXPECT_TRUE(Contains(text, "<b>&lt;script&gt;alert(1)&lt;/script&gt;</b>")) << text;
  EXPECT_TRUE(Contains(text, "value=\"A\">&#123;vynInclude file=&quot;secret.txt&quot;&#125;"));
  EXPECT_TRUE(Contains(text, "value=\"B\">&quot;quoted&quot; &amp; more"));
  EXPECT_TRUE(Contains(text, "<img src=\"x&quot; onerror=&quot;alert(1)\">"));

  const std::string page = Render("<vynInclude file=\"escaped.txt\">").body;
  EXPECT_FALSE(Contains(page, "SECRET")) << page;
  EXPECT_FALSE(Contains(page, "<script>"));
  EXPECT_TRUE(Contains(page, "value=\"3/07/2002\">"));  // the printer's own tag still runs
}

}  // namespace
}  // namespace tags::quiz
