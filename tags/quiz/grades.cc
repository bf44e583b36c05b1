// A composite quiz's grades: the list of quizzes, the grades page, the export form and file, and
// the printable grades page the module's action request answers.
//
// A grade database is only ever reached through the composite quiz it belongs to: the console
// and the printable page both take the quiz's name and the grade database's name from the
// request, and both accept the database only when the quiz's definition record names that very
// database. Opening a database makes it when it is missing, so a grade database found without
// fields (a quiz never printed, or a name that led nowhere) is deleted again at once.
//
// Every name, ID and answer in a grade record was typed by a student; quiz names by an author.
// They are written into pages through module::HtmlText only, and into the export with their
// tabs and line breaks made blanks, so that one value can never become two columns or two lines.
//
// The printable page's link carries the host's database credentials enciphered with the quiz
// link key and escaped twice for the URL. The host decodes a query argument once (its argument
// service hands over the urlencoded value decoded one level), so the action decodes the second
// level itself before deciphering.
#include <vector>

#include "foundation/cipher.h"
#include "foundation/decimal.h"
#include "foundation/http_response.h"
#include "module/console_html.h"
#include "module/constants.h"
#include "module/html.h"
#include "tags/quiz/console_html.h"
#include "tags/quiz/quiz_internal.h"
#include "tags/quiz/quiz_tag.h"

namespace tags::quiz {
namespace {

using module::HiddenInput;
using module::HtmlText;

const char kGradeDatabaseArgument[] = "vynQuiz_QuizGradeDatabaseName";
const char kExportFileArgument[] = "vynQuiz_ExportFileLocation";
const char kAnswersArgument[] = "vynQuiz_Answers";
const char kIsKeyField[] = "IsKey";
const char kContactWebmaster[] = "Please contact the webmaster to report this problem.";

// The printable request's arguments.
const VYNIdentifier kQuizNameLink("quizName");
const VYNIdentifier kDatabaseLink("dbName");
const VYNIdentifier kOwnerLink("username");
const VYNIdentifier kOdbcDataSource("odbcDataSource");
const VYNIdentifier kOdbcUsername("odbcUsername");
const VYNIdentifier kOdbcPassword("odbcPassword");
const VYNIdentifier* const kCredentials[] = {&kOdbcDataSource, &kOdbcUsername, &kOdbcPassword};

// The grade database's own fields, in their order, with the export checkbox and its caption.
struct Column {
  const char* field;
  const char* argument;
  const char* caption;
};
const Column kColumns[] = {
    {"Last Name", "vynQuiz_LastName", "Last Name"},
    {"First Name", "vynQuiz_FirstName", "First Name"},
    {"ID", "vynQuiz_ID", "ID"},
    {"Grade", "vynQuiz_Grade", "Grade"},
    {"Start Date", "vynQuiz_StartDate", "Start Date"},
    {"Start Time", "vynQuiz_StartTime", "Start Time"},
    {"End Date", "vynQuiz_EndDate", "End Date"},
    {"End Time", "vynQuiz_EndTime", "End Time"},
    {"Time Limit", "vynQuiz_TimeLimit", "Time Limit"},
    {"Elapsed Time", "vynQuiz_ElapsedTime", "Elapsed Time"},
    {"Timed Out", "vynQuiz_TimeoutBoolean", "Timeout Boolean"},
};
constexpr uint32_t kColumnCount = sizeof kColumns / sizeof kColumns[0];
constexpr uint32_t kLastNameColumn = 0;
constexpr uint32_t kIdColumn = 2;
constexpr uint32_t kGradeColumn = 3;
constexpr uint32_t kTimedOutColumn = 10;
constexpr uint32_t kLeftAlignedColumns = 3;  // the names and the ID

// True when the storage holds the definition record of the owner's composite quiz of that name
// and its key names the database (exact comparison). The storage's search is left on it.
bool IsGradeDatabaseOf(const module::DatabaseHost& db, module::DatabaseHandle* storage,
                       const VYNString& quiz, const VYNString& owner, const VYNString& database) {
  module::SearchExpression search;
  search.Equals(kQuizNameField, quiz)
      .Equals(kUsernameField, owner)
      .Equals(kTypeField, VYNString::FromSignedInteger(kCompositeQuiz))
      .FlagEquals(kDefinitionRecordField, true);
  db.ClearSearch(storage);
  if (db.Search(storage, search.Text()) != VYN_OK || db.MoveFirst(storage) != VYN_OK) return false;
  do {
    const VYNString key = db.GetText(storage, kQuestionIdField);
    if (!key.IsEmpty() && module::DatabaseName(key).Compare(database) == VYNString::kEqual) {
      return true;
    }
  } while (db.MoveNext(storage) == VYN_OK);
  return false;
}

// One database opened for reading grades; closed when the object goes.
class GradeDatabase {
 public:
  enum State { kFailed, kNeverPrinted, kOpened };

  explicit GradeDatabase(const module::DatabaseHost& db) : db_(db) {}
  ~GradeDatabase() {
    if (open_) db_.Close(&handle_);
  }
  GradeDatabase(const GradeDatabase&) = delete;
  GradeDatabase& operator=(const GradeDatabase&) = delete;

  // Opens the database. One without fields was made by this open (or never given any): it is
  // closed and deleted again, and the answer is kNeverPrinted. Only "no field at the first
  // position" says so, never a failing call, so a real grade database is never deleted.
  State Open(const VYNString& name) {
    if (db_.Open(name, VYN_OPEN_NORMAL, &handle_) != VYN_OK) return kFailed;
    open_ = true;
    VYNString field;
    uint32_t descriptor = 0;
    const VYNCode r = db_.FieldAt(&handle_, 0, &field, &descriptor);
    if (r == VYN_OK) {
      ReadFields();
      return kOpened;
    }
    db_.Close(&handle_);
    open_ = false;
    if (r != VYN_VNtF) return kFailed;
    db_.Delete(name);
    return kNeverPrinted;
  }

  // Whether the database has the column's field before "IsKey".
  bool Has(uint32_t column) const { return has_[column]; }
  // The field names before "IsKey" in order, and those after it (one per question).
  const std::vector<VYNString>& own_fields() const { return own_fields_; }
  const std::vector<VYNString>& answer_fields() const { return answer_fields_; }

  // Makes the first grade (the answer key left out) current in grade order: by "Last Name" when
  // the database has it, else by "ID" when it has that, else as stored.
  bool FirstGrade() {
    module::SearchExpression search;
    search.FlagEquals(kIsKeyField, false);
    if (Has(kLastNameColumn)) {
      search.OrderBy(kColumns[kLastNameColumn].field);
    } else if (Has(kIdColumn)) {
      search.OrderBy(kColumns[kIdColumn].field);
    }
    db_.ClearSearch(&handle_);
    return db_.Search(&handle_, search.Text()) == VYN_OK && db_.MoveFirst(&handle_) == VYN_OK;
  }
  bool NextGrade() { return db_.MoveNext(&handle_) == VYN_OK; }

  VYNString Text(const char* field) { return db_.GetText(&handle_, field); }
  VYNString Text(const VYNString& field) { return db_.GetText(&handle_, field); }
  VYNString Grade() {
    return VYNDecimal(db_.GetText(&handle_, kColumns[kGradeColumn].field)).ToText();
  }
  bool TimedOut() { return db_.GetFlag(&handle_, kColumns[kTimedOutColumn].field); }

 private:
  void ReadFields() {
    VYNString name;
    uint32_t descriptor = 0;
    bool after_key = false;
    for (uint32_t i = 0; db_.FieldAt(&handle_, i, &name, &descriptor) == VYN_OK; ++i) {
      if (after_key) {
        answer_fields_.push_back(name);
        continue;
      }
      if (name.Compare(kIsKeyField, true) == VYNString::kEqual) {
        after_key = true;
        continue;
      }
      own_fields_.push_back(name);
      for (uint32_t c = 0; c < kColumnCount; ++c) {
        if (name.Compare(kColumns[c].field, true) == VYNString::kEqual) has_[c] = true;
      }
    }
  }

  const module::DatabaseHost& db_;
  module::DatabaseHandle handle_ = 0;
  bool open_ = false;
  bool has_[kColumnCount] = {};
  std::vector<VYNString> own_fields_;
  std::vector<VYNString> answer_fields_;
};

// The quiz and grade database a console form posted, when the database is the owner's quiz's.
bool PostedGradeDatabase(const Console& console, VYNString* quiz, VYNString* database) {
  return Required(console, kQuizNameArgument, quiz) &&
         Required(console, kGradeDatabaseArgument, database) &&
         IsGradeDatabaseOf(console.db, console.storage, *quiz, console.owner, *database);
}

VYNString QuizState(const VYNString& quiz, const VYNString& database) {
  return HiddenInput(kQuizNameArgument, quiz) + HiddenInput(kGradeDatabaseArgument, database);
}

// The page for a quiz that was never printed: there is nothing to show or export.
void NeverPrintedPage(const VYNString& quiz, const char* text, VYNString* out) {
  out->Append(
      "\r\n<form method=\"post\">\r\n<center>\r\n<table border=\"0\" bgcolor=\"#ffffff\" "
      "cellpadding=\"2\" cellspacing=\"2\" width=\"528\">");
  out->Append("\r\n<tr>" + HeaderCell(QuotedName(quiz) + " Quiz Grades") + "</tr>");
  out->Append("\r\n<tr><td>&nbsp;</td></tr>");
  out->Append(VYNString("\r\n<tr><td align=\"center\"><font color=\"#ff0000\">") + text +
              "</font></td></tr>");
  out->Append("\r\n<tr><td>&nbsp;</td></tr>");
  out->Append("\r\n<tr bgcolor=\"#cccccc\"><td align=\"center\">" +
              ActionButton(kActionGradeList, "Back") + "</td></tr>");
  out->Append("\r\n</table>\r\n</center>\r\n</form>");
}

// ---- the printable page's link

// Escapes text for a query value: UrlEscape with the separators, then every control byte and
// every byte from 127 up, which UrlEscape leaves as they are. The Base64 of a long credential
// holds CR LF, and a browser drops line breaks from a URL.
VYNString QueryValue(const VYNString& text) {
  VYNString escaped = text;
  escaped.UrlEscape(true);
  static const char kHex[] = "0123456789ABCDEF";
  VYNString out;
  for (uint32_t i = 0; i < escaped.Length(); ++i) {
    const uint8_t c = static_cast<uint8_t>(escaped.CString()[i]);
    if (c <= 0x20 || c >= 0x7F) {
      out.Append(VYNString('%') + VYNString(kHex[c >> 4]) + VYNString(kHex[c & 0x0F]));
    } else {
      out.Append(VYNString(static_cast<char>(c)));
    }
  }
  return out;
}

// One level of %XX escapes undone; false for a "%" without two hex digits after it.
bool PercentDecoded(const VYNString& text, VYNString* out) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  const char* p = text.CString();
  const uint32_t n = text.Length();
  *out = VYNString();
  for (uint32_t i = 0; i < n; ++i) {
    if (p[i] != '%') {
      out->Append(VYNString(p[i]));
      continue;
    }
    if (i + 2 >= n) return false;
    const int high = hex(p[i + 1]);
    const int low = high < 0 ? -1 : hex(p[i + 2]);
    if (low < 0) return false;
    out->Append(VYNString(static_cast<char>(high * 16 + low)));
    i += 2;
  }
  return true;
}

// The printable grades page's address: the action's route and the quiz, its grade database, its
// owner and the tag's database credentials (enciphered, then escaped twice).
VYNString PrintableLink(const Console& console, const VYNString& quiz, const VYNString& database) {
  VYNString link = module::Constants().action_route.Name() + "?" + kQuizNameLink.Name() + "=" +
                   QueryValue(quiz) + "&" + kDatabaseLink.Name() + "=" + QueryValue(database);
  for (const VYNIdentifier* name : kCredentials) {
    const VYNString value = console.host.TextParameter(*name, 0, "");
    VYNString link_value;
    if (!value.IsEmpty()) link_value = QueryValue(EncryptText(VYNQuizLinkKey(), value));
    link.Append("&" + name->Name() + "=" + QueryValue(link_value));
  }
  link.Append("&" + kOwnerLink.Name() + "=" + QueryValue(console.owner));
  return link;
}

// ---- the export

// A value as one export cell: its tabs and line breaks would start a new cell or line.
VYNString CellText(const VYNString& value) {
  VYNString cell = value;
  cell.ReplaceAll("\t", " ");
  cell.ReplaceAll("\r", " ");
  cell.ReplaceAll("\n", " ");
  return cell;
}

void EndLine(VYNString* line, VYNString* text) {
  line->TrimRight(" \t\r\n");
  text->Append(*line + "\r\n");
}

VYNString ExportText(const Console& console, const VYNString& database) {
  GradeDatabase grades(console.db);
  if (grades.Open(database) != GradeDatabase::kOpened) return VYNString();
  bool ticked[kColumnCount] = {};
  for (uint32_t c = 0; c < kColumnCount; ++c) {
    VYNString value;
    ticked[c] =
        grades.Has(c) && console.host.FormArgument(VYNIdentifier(kColumns[c].argument), 0, &value);
  }
  VYNString value;
  const bool answers = console.host.FormArgument(VYNIdentifier(kAnswersArgument), 0, &value);

  VYNString text;
  VYNString line;
  for (uint32_t c = 0; c < kColumnCount; ++c) {
    if (ticked[c]) line.Append(VYNString(kColumns[c].field) + "\t");
  }
  if (answers) {
    for (const VYNString& field : grades.answer_fields()) line.Append(CellText(field) + "\t");
  }
  EndLine(&line, &text);

  if (!grades.FirstGrade()) return text;
  do {
    line = VYNString();
    for (uint32_t c = 0; c < kColumnCount; ++c) {
      if (!ticked[c]) continue;
      if (c == kGradeColumn) {
        line.Append(grades.Grade() + "\t");
      } else if (c == kTimedOutColumn) {
        line.Append(grades.TimedOut() ? "true\t" : "false\t");
      } else {
        line.Append(CellText(grades.Text(kColumns[c].field)) + "\t");
      }
    }
    if (answers) {
      for (const VYNString& field : grades.answer_fields()) {
        line.Append(CellText(grades.Text(field)) + "\t");
      }
    }
    EndLine(&line, &text);
  } while (grades.NextGrade());
  return text;
}

// ---- the printable page

// The grades of the quiz the request names, as a whole HTML page; empty when the request does
// not name an existing composite quiz and its printed grade database. Returns VGen (reported)
// when the database system cannot be started.
VYNCode PrintableGrades(const module::Host& host, VYNString* page) {
  const VYNString quiz = host.ActionArgument(kQuizNameLink, 0, "");
  const VYNString database = host.ActionArgument(kDatabaseLink, 0, "");
  if (quiz.IsEmpty() || database.IsEmpty()) return VYN_OK;
  const VYNString owner = host.ActionArgument(kOwnerLink, 0, kDefaultOwner);

  // Each credential arrives decoded once by the host; the second escape of the link is undone
  // here. A damaged value deciphers to the empty text.
  VYNString credentials[3];
  for (uint32_t i = 0; i < 3; ++i) {
    VYNString escaped = host.ActionArgument(*kCredentials[i], 0, "");
    VYNString cipher;
    if (!escaped.IsEmpty() && PercentDecoded(escaped, &cipher)) {
      credentials[i] = DecryptText(VYNQuizLinkKey(), cipher);
    }
  }
  VYNString connection;
  if (!credentials[0].IsEmpty() && !credentials[1].IsEmpty() && !credentials[2].IsEmpty()) {
    connection = credentials[0] + "," + credentials[1] + "," + credentials[2];
  }
  const module::DatabaseHost db = host.Database();
  if (db.Start(connection) != VYN_OK) {
    host.ReportError("The database system could not be initialized.", kContactWebmaster);
    return VYN_VGen;
  }

  {
    // The quiz storage is looked into, never made: a store without it has no quiz to show.
    module::DatabaseHandle storage = 0;
    bool quiz_found = false;
    if (db.Open(kStorageDatabase, VYN_OPEN_NORMAL, &storage) == VYN_OK) {
      VYNString field;
      uint32_t descriptor = 0;
      const VYNCode r = db.FieldAt(&storage, 0, &field, &descriptor);
      if (r == VYN_OK) quiz_found = IsGradeDatabaseOf(db, &storage, quiz, owner, database);
      db.Close(&storage);
      if (r == VYN_VNtF) db.Delete(kStorageDatabase);
    }

    GradeDatabase grades(db);
    if (quiz_found && grades.Open(database) == GradeDatabase::kOpened) {
      const VYNString title = QuotedName(quiz) + " Quiz Grades";
      page->Append("<html>\r\n<head><title>\r\n" + title + "\r\n</title></head>\r\n<body>");
      page->Append(
          "\r\n\r\n<table border=\"0\" cellpadding=\"2\" cellspacing=\"2\" width=\"80%\">"
          "\r\n<tr><th colspan=\"3\">" +
          title + "</th></tr>\r\n<tr><td colspan=\"3\">&nbsp;</td></tr>\r\n</table>");
      page->Append(
          "\r\n\r\n<table border=\"1\" cellpadding=\"3\" cellspacing=\"3\" width=\"80%\">\r\n<tr>");
      for (const VYNString& field : grades.own_fields()) {
        page->Append("<th>" + HtmlText(field) + "</th>");
      }
      page->Append("</tr>");
      if (grades.FirstGrade()) {
        do {
          page->Append("\r\n<tr>");
          for (uint32_t c = 0; c < kColumnCount; ++c) {
            if (!grades.Has(c)) continue;
            VYNString cell;
            if (c == kGradeColumn) {
              cell = grades.Grade();
            } else if (c == kTimedOutColumn) {
              cell = grades.TimedOut() ? "<font color=\"#ff0000\">True</font>" : "&nbsp;";
            } else {
              cell = HtmlText(grades.Text(kColumns[c].field));
            }
            page->Append(VYNString("<td align=\"") + (c < kLeftAlignedColumns ? "left" : "center") +
                         "\">" + cell + "</td>");
          }
          page->Append("</tr>");
        } while (grades.NextGrade());
      }
      page->Append("\r\n</table>\r\n\r\n</body>\r\n</html>");
    }
  }
  db.End();
  return VYN_OK;
}

}  // namespace

void GradeListPage(Console& console) {
  VYNString* out = console.output;
  struct Quiz {
    VYNString name;
    VYNString database;
  };
  std::vector<Quiz> quizzes;
  module::SearchExpression search;
  search.Equals(kUsernameField, console.owner)
      .FlagEquals(kDefinitionRecordField, true)
      .Equals(kTypeField, VYNString::FromSignedInteger(kCompositeQuiz));
  module::DatabaseHandle* storage = console.storage;
  console.db.ClearSearch(storage);
  if (console.db.Search(storage, search.Text()) == VYN_OK &&
      console.db.MoveFirst(storage) == VYN_OK) {
    do {
      Quiz quiz{console.db.GetText(storage, kQuizNameField),
                module::DatabaseName(console.db.GetText(storage, kQuestionIdField))};
      if (quiz.name.IsEmpty()) continue;
      // Ordered by the grade database's name; a second quiz naming the same one is dropped.
      auto at = quizzes.begin();
      while (at != quizzes.end() && at->database.Compare(quiz.database) == VYNString::kLess) ++at;
      if (at != quizzes.end() && at->database.Compare(quiz.database) == VYNString::kEqual) {
        continue;
      }
      quizzes.insert(at, quiz);
    } while (console.db.MoveNext(storage) == VYN_OK);
  }

  module::ConsoleFrameStart(out);
  out->Append("\r\n<tr>" + HeaderCell("Composite Quiz Name", " width=\"50%\"") +
              HeaderCell("Operation", " width=\"50%\"") + "</tr>");
  out->Append(VYNString("\r\n<tr><td bgcolor=\"#ffffff\" width=\"264\">&nbsp;</td>"
                        "<td align=\"center\">") +
              module::kConsoleFormStart + ActionButton(kActionHome, "Back") + "</form></td></tr>");
  for (uint32_t i = 0; i < quizzes.size(); ++i) {
    module::ConsoleDataRow(i, quizzes[i].name,
                           QuizState(quizzes[i].name, quizzes[i].database) + "<table><tr><td>" +
                               ActionButton(kActionGradesPage, "View Grades") + "</td><td>" +
                               ActionButton(kActionExportForm, "Export") + "</td></tr></table>",
                           out);
  }
  VYNString message;
  if (console.host.PageVariable(kErrorMessageVariable, &message)) {
    out->Append("\r\n<tr><td colspan=\"2\" align=\"center\"><font size=\"-1\" color=\"#ff0000\">*" +
                HtmlText(message) + "</font></td></tr>");
  }
  module::ConsoleFrameEnd(out);
}

void GradesPage(Console& console) {
  VYNString quiz;
  VYNString database;
  if (!PostedGradeDatabase(console, &quiz, &database)) return GradeListPage(console);
  GradeDatabase grades(console.db);
  switch (grades.Open(database)) {
    case GradeDatabase::kFailed: return GradeListPage(console);
    case GradeDatabase::kNeverPrinted:
      return NeverPrintedPage(
          quiz, "*This quiz has not been printed yet, and therefore has no grades to view.",
          console.output);
    case GradeDatabase::kOpened: break;
  }

  VYNString* out = console.output;
  module::ConsoleFrameStart(out);
  out->Append("\r\n<tr>" + HeaderCell(QuotedName(quiz) + " Quiz Grades", " colspan=\"3\"") +
              "</tr>");
  out->Append(
      "\r\n<tr><td colspan=\"3\" align=\"right\" bgcolor=\"#ffffff\"><table><tr><td>"
      "<form action=\"" +
      HtmlText(PrintableLink(console, quiz, database)) +
      "\" method=\"post\" target=\"printable\">" + QuizState(quiz, database) +
      ActionButton(kActionViewDetails, "View Details") + "</form></td><td>" +
      module::kConsoleFormStart + ActionButton(kActionGradeList, "Back") +
      "</form></td></tr></table></td></tr>");
  const bool by_name = grades.Has(kLastNameColumn);
  if ((by_name || grades.Has(kIdColumn)) && grades.FirstGrade()) {
    uint32_t row = 0;
    do {
      out->Append(VYNString("\r\n<tr bgcolor=\"") + module::ConsoleRowColor(row++) + "\">");
      if (by_name) {
        out->Append("<td width=\"143\">" + HtmlText(grades.Text(kColumns[0].field)) +
                    "</td><td width=\"143\">" + HtmlText(grades.Text(kColumns[1].field)) +
                    "</td><td width=\"142\" align=\"center\">");
      } else {
        out->Append("<td colspan=\"2\" width=\"286\">" +
                    HtmlText(grades.Text(kColumns[kIdColumn].field)) +
                    "</td><td align=\"center\">");
      }
      out->Append(grades.Grade() + "</td></tr>");
    } while (grades.NextGrade());
  }
  module::ConsoleFrameEnd(out);
}

void ExportFormPage(Console& console) {
  VYNString quiz;
  VYNString database;
  if (!PostedGradeDatabase(console, &quiz, &database)) return;
  GradeDatabase grades(console.db);
  switch (grades.Open(database)) {
    case GradeDatabase::kFailed: return;
    case GradeDatabase::kNeverPrinted:
      return NeverPrintedPage(
          quiz, "*This quiz has not been printed yet, and therefore has no grades to export.",
          console.output);
    case GradeDatabase::kOpened: break;
  }

  // The checkboxes follow the database's own fields in their order.
  std::vector<const Column*> boxes;
  for (const VYNString& field : grades.own_fields()) {
    for (const Column& column : kColumns) {
      if (field.Compare(column.field, true) == VYNString::kEqual) boxes.push_back(&column);
    }
  }
  static const Column kAnswers = {"", kAnswersArgument, "Answers"};
  boxes.push_back(&kAnswers);

  VYNString* out = console.output;
  out->Append("\r\n<center>\r\n<form method=\"post\">" + QuizState(quiz, database));
  out->Append(
      "\r\n<table bgcolor=\"#ffffff\" border=\"0\" cellpadding=\"2\" cellspacing=\"2\" "
      "width=\"528\">");
  out->Append("\r\n<tr>" + HeaderCell(QuotedName(quiz) + " Composite Quiz", " colspan=\"2\"") +
              "</tr>");
  out->Append(
      "\r\n<tr><td width=\"264\" valign=\"top\"><b>Export Options</b></td><td><table "
      "width=\"100%\">");
  for (uint32_t i = 0; i < boxes.size(); ++i) {
    if (i % 2 == 0) out->Append("\r\n<tr>");
    out->Append(VYNString("<td width=\"50%\"><input type=\"checkbox\" name=\"") +
                boxes[i]->argument + "\" value=\"yes\">" + boxes[i]->caption + "</td>");
    if (i % 2 == 1) out->Append("</tr>");
  }
  if (boxes.size() % 2 == 1) out->Append("<td width=\"50%\">&nbsp;</td></tr>");
  out->Append("\r\n</table></td></tr>");
  out->Append("\r\n<tr><td width=\"264\"><b>Export File Name</b></td><td>" +
              TextInput(kExportFileArgument, 30, 29, "") + "</td></tr>");
  ButtonBar(
      2,
      ActionButton(kActionExportGrades, "Export") + " " + ActionButton(kActionGradeList, "Cancel"),
      out);
  out->Append("\r\n</table>\r\n</form>\r\n</center>");
}

VYNCode ExportGrades(Console& console) {
  VYNString quiz;
  VYNString database;
  if (!Required(console, kQuizNameArgument, &quiz) ||
      !Required(console, kGradeDatabaseArgument, &database)) {
    return VYN_OK;
  }
  VYNString file;
  if (!Required(console, kExportFileArgument, &file)) return VYN_VMRV;
  // Only the owner's quiz's own grade database is read; any other name exports nothing.
  if (!IsGradeDatabaseOf(console.db, console.storage, quiz, console.owner, database)) {
    return VYN_OK;
  }
  return WriteQuizFile(console, file, ExportText(console, database));
}

VYNCode HandleQuizAction(const module::Host& host, VYNString* output) {
  VYNString page;
  const VYNCode result = PrintableGrades(host, &page);
  if (result != VYN_OK) return result;
  VYNHttpResponse response(200);
  response.SetContentType("text/html");
  output->Append(response.HeaderText(page.Length()) + page);
  return VYN_OK;
}

}  // namespace tags::quiz
