// Printing a composite quiz: the print form, the form fragment written to a file, and the quiz's
// grade database rebuilt with its answer key.
//
// The fragment is what a quiz author puts inside a form of their own whose target page grades it:
// the student's identification inputs, hidden inputs the host fills with the date and time when
// it serves the page (braced vynDate / vynTime tags, the only host tags the fragment holds on
// purpose), and one input per question named by the question's key. Every text that comes from
// the database is escaped, braces included, so a stored question can never become a host tag
// when a page includes the file.
//
// The grade database is deleted and made again with one field per identification input asked
// for and one per question, and gets the answer key record grading compares with.
//
// Thread safety: works on the objects of one console request.
#include <vector>

#include "foundation/decimal.h"
#include "module/html.h"
#include "tags/quiz/console_html.h"
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {
namespace {

using module::HiddenInput;
using module::HtmlText;

// The print form's fields.
const char kPrintFileNameArgument[] = "vynQuiz_PrintFileName";
const char kLayoutArgument[] = "vynQuiz_PrintFileLayout";
const char kLastNameArgument[] = "vynQuiz_LastName";
const char kFirstNameArgument[] = "vynQuiz_FirstName";
const char kIdArgument[] = "vynQuiz_ID";
const char kStartDateArgument[] = "vynQuiz_StartDate";
const char kStartTimeArgument[] = "vynQuiz_StartTime";
const char kEndDateArgument[] = "vynQuiz_EndDate";
const char kEndTimeArgument[] = "vynQuiz_EndTime";
const char kHoursArgument[] = "vynQuiz_TimeLimitHours";
const char kMinutesArgument[] = "vynQuiz_TimeLimitMinutes";
const char kSecondsArgument[] = "vynQuiz_TimeLimitSeconds";

const char kNoTimeLimit[] = "00:00:00";

// The grade database's own fields; grading and the grades pages read them by these names.
using module::FieldDefinition;
constexpr uint32_t kIndexed = VYN_FIELD_INDEXED;
constexpr uint32_t kUnique = VYN_FIELD_INDEXED | VYN_FIELD_UNIQUE;
constexpr uint32_t kLongText = VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_LONG_TEXT, 0);
const FieldDefinition kLastNameField = {"Last Name",
                                        VYN_FIELD_DESCRIPTOR(kIndexed, VYN_FIELD_TEXT, 50)};
const FieldDefinition kFirstNameField = {"First Name",
                                         VYN_FIELD_DESCRIPTOR(kIndexed, VYN_FIELD_TEXT, 50)};
const FieldDefinition kIdField = {"ID", VYN_FIELD_DESCRIPTOR(kUnique, VYN_FIELD_TEXT, 50)};
const FieldDefinition kGradeField = {"Grade", VYN_FIELD_DESCRIPTOR(kIndexed, VYN_FIELD_DECIMAL, 4)};
const FieldDefinition kStartDateField = {"Start Date", kLongText};
const FieldDefinition kStartTimeField = {"Start Time", kLongText};
const FieldDefinition kEndDateField = {"End Date", kLongText};
const FieldDefinition kEndTimeField = {"End Time", kLongText};
const FieldDefinition kTimeLimitField = {"Time Limit", kLongText};
const FieldDefinition kElapsedTimeField = {"Elapsed Time", kLongText};
const FieldDefinition kTimedOutField = {"Timed Out", VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_BOOLEAN, 0)};
const FieldDefinition kIsKeyField = {"IsKey", VYN_FIELD_DESCRIPTOR(kIndexed, VYN_FIELD_BOOLEAN, 0)};
// After them, one field per question named by its key holds the student's answer (kLongText).

const char kContactWebmaster[] = "Please contact the webmaster to report this problem.";

// The grade database being rebuilt; every call is skipped when there is none (a quiz without a
// definition record still prints, but keeps no grades).
struct GradeDatabase {
  const module::DatabaseHost& db;
  module::DatabaseHandle handle = {};
  bool open = false;

  void AddField(const FieldDefinition& field) {
    if (open) db.AddField(&handle, field.name, field.descriptor);
  }
  void Close() {
    if (open) db.Close(&handle);
    open = false;
  }
};

// The options of the print form, as posted.
struct PrintOptions {
  bool double_column = false;
  bool name = false;
  bool id = false;
  bool start_date = false;
  bool start_time = false;
  bool end_date = false;
  bool end_time = false;
  VYNString time_limit;  // hours:minutes:seconds exactly as posted
};

bool Checked(const Console& console, const char* name) {
  VYNString value;
  return Required(console, name, &value);
}

VYNString TimePart(const Console& console, const char* name) {
  VYNString value;
  return console.host.FormArgument(VYNIdentifier(name), 0, &value) ? value : VYNString("00");
}

PrintOptions ReadOptions(const Console& console) {
  PrintOptions o;
  VYNString layout;
  o.double_column = console.host.FormArgument(VYNIdentifier(kLayoutArgument), 0, &layout) &&
                    layout.Compare("DoubleColumn", true) == VYNString::kEqual;
  o.name = Checked(console, kLastNameArgument);
  o.id = Checked(console, kIdArgument);
  o.start_date = Checked(console, kStartDateArgument);
  o.start_time = Checked(console, kStartTimeArgument);
  o.end_date = Checked(console, kEndDateArgument);
  o.end_time = Checked(console, kEndTimeArgument);
  o.time_limit = TimePart(console, kHoursArgument) + ":" + TimePart(console, kMinutesArgument) +
                 ":" + TimePart(console, kSecondsArgument);
  return o;
}

// A label cell aligned right and a text input of size 30 beside it.
VYNString IdentificationRow(const char* label, const char* input) {
  return VYNString("\r\n<tr><td align=\"right\">\r\n") + label +
         "</td><td align=\"left\"><input type=\"text\" name=\"" + input +
         "\" size=\"30\"></td></tr>";
}

// A hidden input holding a braced host tag, which the host replaces when it serves the page.
VYNString ServedInput(const char* input, const char* host_tag) {
  return VYNString("\r\n<input type=\"hidden\" name=\"") + input + "\" value=\"{" + host_tag +
         "}\">";
}

// The inputs that identify the student and time the attempt, adding their grade fields.
VYNString IdentificationBlock(const PrintOptions& o, GradeDatabase* grades) {
  VYNString html = "<table>";
  if (o.name || !o.id) {
    grades->AddField(kLastNameField);
    html.Append(IdentificationRow("Last Name:", kLastNameArgument));
    grades->AddField(kFirstNameField);
    html.Append(IdentificationRow("First Name:", kFirstNameArgument));
  }
  if (o.id) {
    grades->AddField(kIdField);
    html.Append(IdentificationRow("ID:", kIdArgument));
  }
  grades->AddField(kGradeField);
  if (o.start_date) {
    grades->AddField(kStartDateField);
    html.Append(ServedInput(kStartDateArgument,
                            "vynDate format=\"numericMonth\" text=\"/\" format=\"paddedDay\" "
                            "text=\"/\" format=\"longYear\""));
  }
  if (o.start_time) {
    grades->AddField(kStartTimeField);
    html.Append(ServedInput(kStartTimeArgument,
                            "vynTime format=\"militaryHour\" text=\":\" format=\"minute\" "
                            "text=\":\" format=\"second\""));
  }
  if (o.end_date) grades->AddField(kEndDateField);
  if (o.end_time) grades->AddField(kEndTimeField);
  if (o.time_limit.Compare(kNoTimeLimit, true) != VYNString::kEqual) {
    grades->AddField(kTimeLimitField);
    grades->AddField(kElapsedTimeField);
    grades->AddField(kTimedOutField);
  }
  grades->AddField(kIsKeyField);
  html.Append("\r\n</table><p>");
  return html;
}

// A new line indented by tabs tab characters, then html.
void Line(uint32_t tabs, const VYNString& html, VYNString* out) {
  out->Append("\r\n");
  for (uint32_t i = 0; i < tabs; ++i) out->Append('\t');
  out->Append(html);
}

struct Question {
  VYNString number;  // as decimal text
  VYNString key;     // the name of the post argument that carries the answer
  VYNString text;
  std::vector<VYNString> choices;
  VYNString image;
};

// One question's cell (and its row's start or end, by the layout): a text input for a single
// choice, radio buttons up to seven, a selection list from eight.
void QuestionHtml(const Question& q, uint32_t k, bool single, VYNString* out) {
  const VYNString name = HtmlText(q.key);
  const size_t c = q.choices.size();
  if (single || k % 2 == 0) Line(1, "<tr>", out);
  Line(2, "<td valign=\"top\">", out);
  if (!q.image.IsEmpty()) {
    Line(3, "<table width=\"100%\">", out);
    Line(4, "<tr>", out);
    Line(5, "<td align=\"left\">", out);
  }
  Line(6,
       "<table><tr><td valign=\"top\"><b>" + HtmlText(q.number) + ")</b></td><td><b>" +
           HtmlText(q.text) + "</b></td></tr>",
       out);
  if (c == 0) {
    // No choice to answer with: the question's table is still closed.
    Line(5, "</table>", out);
  } else if (c == 1) {
    Line(5,
         "<tr><td>&nbsp;</td><td><input type=\"text\" name=\"" + name +
             "\" size=\"30\"></td></tr></table>",
         out);
  } else if (c <= 7) {
    for (uint32_t j = 0; j < c; ++j) {
      Line(5,
           "<tr><td>&nbsp;</td><td><input type=\"radio\" name=\"" + name + "\" value=\"" +
               ChoiceLetter(j) + "\">" + HtmlText(q.choices[j]) + "</td></tr>" +
               (j + 1 == c ? "</table>" : ""),
           out);
    }
  } else {
    Line(5, "<tr><td>&nbsp;</td><td><select name=\"" + name + "\">", out);
    for (uint32_t j = 0; j < c; ++j) {
      Line(5,
           "<option value=\"" + ChoiceLetter(j) + "\"" + (j == 0 ? " selected" : "") + ">" +
               HtmlText(q.choices[j]),
           out);
    }
    Line(5, "</select></td></tr></table>", out);
  }
  if (!q.image.IsEmpty()) {
    Line(5, "</td>", out);
    Line(5, "<td align=\"right\">", out);
    Line(6, "<img src=\"" + HtmlText(q.image) + "\">", out);
    Line(5, "</td>", out);
    Line(4, "</tr>", out);
    Line(3, "</table>", out);
  }
  if (single || k % 2 == 1) {
    Line(2, "</td>", out);
    Line(1, "</tr>", out);
    Line(1, "<tr><td>&nbsp;</td></tr>", out);
  } else {
    Line(2, "</td>", out);
  }
}

// Deletes the quiz's grade database and opens it anew, empty. False after reporting when it
// cannot be made.
bool RebuildGrades(const Console& console, const VYNString& key, GradeDatabase* grades) {
  const VYNString name = module::DatabaseName(key);
  console.db.Delete(name);  // a quiz printed for the first time has none
  if (console.db.Open(name, VYN_OPEN_DEFINE, &grades->handle) != VYN_OK) {
    console.host.ReportError("The database could not be created.", kContactWebmaster);
    return false;
  }
  grades->open = true;
  // Fields still there mean the old database survived the deletion: its grades and answer key
  // would be mixed with the new ones, so it is not printed over.
  if (console.db.FieldCount(&grades->handle) != 0) {
    grades->Close();
    console.host.ReportError("The database could not be created.", kContactWebmaster);
    return false;
  }
  return true;
}

void Spacer(VYNString* out) { out->Append("\r\n<tr><td colspan=\"2\">&nbsp;</td></tr>"); }

// A row of the print form: a white cell of half the width on each side.
void FormRow(const VYNString& left, const VYNString& right, VYNString* out) {
  out->Append("\r\n<tr><td width=\"264\" bgcolor=\"#ffffff\">" + left +
              "</td><td width=\"264\" bgcolor=\"#ffffff\">" + right + "</td></tr>");
}

VYNString Checkbox(const char* name, const char* caption, bool checked) {
  return VYNString("<input type=\"checkbox\" name=\"") + name + "\" value=\"yes\"" +
         (checked ? " checked" : "") + "> " + caption;
}

// A select of the two-digit numbers 00 to last.
VYNString NumberSelect(const char* name, uint32_t last) {
  VYNString html = VYNString("<select name=\"") + name + "\">";
  for (uint32_t i = 0; i <= last; ++i) {
    const VYNString number = VYNString::FromInteger(i, 10, 2);
    html.Append("<option value=\"" + number + "\">" + number + "</option>");
  }
  html.Append("</select>");
  return html;
}

}  // namespace

void PrintFormPage(Console& console) {
  VYNString quiz;
  if (!console.host.FormArgument(VYNIdentifier(kQuizNameArgument), 0, &quiz)) return;
  VYNString* out = console.output;
  out->Append("\r\n<center>\r\n<form method=\"post\">" + HiddenInput(kQuizNameArgument, quiz) +
              "\r\n<table bgcolor=\"#ffffff\" border=\"0\" cellpadding=\"2\" cellspacing=\"2\" "
              "width=\"528\">\r\n<tr>" +
              HeaderCell(QuotedName(quiz) + " Composite Quiz", " colspan=\"2\"") + "</tr>");

  FormRow(VYNString("<input type=\"radio\" name=\"") + kLayoutArgument +
              "\" value=\"SingleColumn\" checked> Single Column Layout",
          "<table border=\"1\" width=\"100%\"><tr><td>&nbsp;1</td></tr><tr><td>&nbsp;2</td></tr>"
          "<tr><td>&nbsp;3</td></tr><tr><td>&nbsp;4</td></tr></table>",
          out);
  Spacer(out);
  FormRow(VYNString("<input type=\"radio\" name=\"") + kLayoutArgument +
              "\" value=\"DoubleColumn\"> Double Column Layout",
          "<table border=\"1\" width=\"100%\"><tr><td>&nbsp;1</td><td>&nbsp;2</td></tr>"
          "<tr><td>&nbsp;3</td><td>&nbsp;4</td></tr><tr><td>&nbsp;5</td><td>&nbsp;6</td></tr>"
          "<tr><td>&nbsp;7</td><td>&nbsp;8</td></tr></table>",
          out);
  Spacer(out);
  FormRow("Optional Inputs",
          "<table><tr><td>" + Checkbox(kLastNameArgument, "Name", true) + "</td><td>" +
              Checkbox(kIdArgument, "ID", false) + "</td></tr><tr><td>" +
              Checkbox(kStartDateArgument, "Start Date", false) + "</td><td>" +
              Checkbox(kStartTimeArgument, "Start Time", false) + "</td></tr><tr><td>" +
              Checkbox(kEndDateArgument, "End Date", false) + "</td><td>" +
              Checkbox(kEndTimeArgument, "End Time", false) + "</td></tr></table>",
          out);
  Spacer(out);
  FormRow("Time Limit",
          NumberSelect(kHoursArgument, 24) + "&nbsp;:&nbsp;" + NumberSelect(kMinutesArgument, 59) +
              "&nbsp;:&nbsp;" + NumberSelect(kSecondsArgument, 59),
          out);
  Spacer(out);
  FormRow("Output File Name", TextInput(kPrintFileNameArgument, 30, 29, HtmlText(quiz + ".txt")),
          out);
  Spacer(out);
  out->Append(
      "\r\n<tr><td colspan=\"2\" align=\"center\"><font size=\"-1\" color=\"#ff0000\">*Note:  If "
      "you print over an existing quiz, the existing quiz and its corresponding database of "
      "grades will be deleted.</font></td></tr>");
  Spacer(out);
  ButtonBar(
      2, ActionButton(kActionPrintQuiz, "Print") + ActionButton(kActionCompositeQuizList, "Cancel"),
      out);
  out->Append("\r\n</table>\r\n</form>\r\n</center>");
}

VYNCode PrintQuiz(Console& console) {
  VYNString quiz;
  VYNString file_name;
  if (!Required(console, kQuizNameArgument, &quiz) ||
      !Required(console, kPrintFileNameArgument, &file_name)) {
    return VYN_OK;
  }
  // A name the host refuses would end the print after the grades were deleted; it is checked
  // before anything changes.
  VYNString approved = file_name;
  if (!console.host.ResolvePath(&approved)) return VYN_VNAu;

  const PrintOptions options = ReadOptions(console);
  const module::DatabaseHost& db = console.db;
  module::DatabaseHandle* storage = console.storage;

  GradeDatabase grades{db};
  module::SearchExpression definition = QuizRecords(console, quiz, kCompositeQuiz);
  definition.FlagEquals(kDefinitionRecordField, true);
  db.ClearSearch(storage);
  if (db.Search(storage, definition.Text()) == VYN_OK && db.MoveFirst(storage) == VYN_OK &&
      !RebuildGrades(console, db.GetText(storage, kQuestionIdField), &grades)) {
    return VYN_VGen;
  }

  VYNString text;
  std::vector<VYNString> keys;
  std::vector<VYNString> answers;
  db.ClearSearch(storage);
  if (db.Search(storage, QuizQuestions(console, quiz, kCompositeQuiz).Text()) == VYN_OK) {
    text = IdentificationBlock(options, &grades) + "\r\n<table width=\"90%\">";
    uint32_t k = 0;
    if (db.MoveFirst(storage) == VYN_OK) {
      do {
        Question q;
        q.number = VYNDecimal(db.GetText(storage, kQuestionNumberField)).ToText();
        q.key = db.GetText(storage, kQuestionIdField);
        q.text = db.GetText(storage, kQuestionField);
        q.choices = SplitChoices(db.GetText(storage, kAnswerListField));
        q.image = db.GetText(storage, kImageLocationField);
        grades.AddField({q.key.CString(), kLongText});
        keys.push_back(q.key);
        answers.push_back(db.GetText(storage, kAnswerField));
        QuestionHtml(q, k++, !options.double_column, &text);
      } while (db.MoveNext(storage) == VYN_OK);
    }
    text.Append("\r\n</table>");
  }

  // The answer key: the right answer in each question's field, and the time limit grading
  // measures against. A database that lacks a field simply keeps no value for it.
  if (grades.open) {
    db.CreateRecord(&grades.handle);
    for (size_t i = 0; i < keys.size(); ++i) db.SetText(&grades.handle, keys[i], answers[i]);
    db.SetText(&grades.handle, kTimeLimitField.name, options.time_limit);
    db.SetFlag(&grades.handle, kIsKeyField.name, true);
    db.AddRecord(&grades.handle);
    grades.Close();
  }
  return WriteQuizFile(console, file_name, text);
}

}  // namespace tags::quiz
