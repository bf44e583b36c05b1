// The authentication console's record side: the page that shows one user for editing, the page
// for a new user, storing a new or edited user (dates and times entered as month, day, year,
// hour, minute and AM/PM), moving from user to user, and deleting one user or all of them after
// a confirmation page.
#include <cstdint>

#include "foundation/cipher.h"
#include "foundation/date_time.h"
#include "module/database.h"
#include "module/html.h"
#include "tags/authenticate/authenticate_internal.h"
#include "tags/authenticate/console_internal.h"

namespace tags::authenticate {
namespace {

using module::HtmlText;

const char kWebmaster[] = "Contact the system administrator and report this problem.";
const char kDuplicateName[] = "Sorry, but that username already exists in the specified group.";

// The posted parts of one date or time, by the prefix of their argument names.
struct DateParts {
  VYNString month, day, year;
};
struct TimeParts {
  VYNString hour, minute, meridian;
};

DateParts PostedDate(const ConsoleRequest& console, const char* which) {
  const VYNString prefix = VYNString("vynAuthenticateDB_") + which;
  return {console.Posted((prefix + "Month").CString()), console.Posted((prefix + "Day").CString()),
          console.Posted((prefix + "Year").CString())};
}

TimeParts PostedTime(const ConsoleRequest& console, const char* which) {
  const VYNString prefix = VYNString("vynAuthenticateDB_") + which;
  return {console.Posted((prefix + "Hour").CString()),
          console.Posted((prefix + "Minute").CString()),
          console.Posted((prefix + "Meridian").CString())};
}

// A user as posted by the record or new-record page, dates and times already read.
struct PostedUser {
  VYNString name;
  VYNString password;
  VYNString email;
  VYNString groups;
  uint32_t start_date = 0;
  uint32_t end_date = 0;
  uint32_t start_time = 0;
  uint32_t end_time = 0;

  PostedUser() = default;
  PostedUser(const PostedUser&) = delete;
  PostedUser& operator=(const PostedUser&) = delete;
  ~PostedUser() { WipeText(&password); }
};

// Reads the posted user; reports the first missing or invalid part and returns VGen then.
// which_user ends the explanations: "this new user" or "this user".
VYNCode ReadPostedUser(const ConsoleRequest& console, const char* which_user, PostedUser* user) {
  const module::Host& host = console.host();
  if (!console.Posted(kUsernameField, 0, &user->name)) {
    host.ReportError("Sorry, but a username is required.",
                     VYNString("Please specify a username for ") + which_user + ".");
    return VYN_VGen;
  }
  if (!console.Posted(kPasswordField, 0, &user->password)) {
    host.ReportError("Sorry, but a password is required.",
                     VYNString("Please specify a password for ") + which_user + ".");
    return VYN_VGen;
  }
  user->email = console.Posted(kEmailField);
  user->groups = console.Posted(kGroupsField);
  const DateParts start_date = PostedDate(console, "Start");
  const DateParts end_date = PostedDate(console, "End");
  const TimeParts start_time = PostedTime(console, "Start");
  const TimeParts end_time = PostedTime(console, "End");
  VYNCode r = ReadDate(host, start_date.month, start_date.day, start_date.year, &user->start_date);
  if (r == VYN_OK) {
    r = ReadDate(host, end_date.month, end_date.day, end_date.year, &user->end_date);
  }
  if (r == VYN_OK) {
    r = ReadTime(host, start_time.hour, start_time.minute, start_time.meridian, &user->start_time);
  }
  if (r == VYN_OK) {
    r = ReadTime(host, end_time.hour, end_time.minute, end_time.meridian, &user->end_time);
  }
  return r;
}

// Reports a duplicate and returns VGen when another user already has the name (letter case
// ignored, as the store compares text); otherwise 0, or the search's code.
VYNCode RefuseDuplicate(const ConsoleRequest& console, const VYNString& name) {
  bool found = false;
  const VYNCode r = FindFirst(console.users(), kUsernameField, name, &found);
  if (r != VYN_OK) return r;
  if (!found) return VYN_OK;
  console.host().ReportError(kDuplicateName, "Please select another username.");
  return VYN_VGen;
}

// Sets the eight fields of the current (or new) record; the password is enciphered afresh.
VYNCode SetFields(const ConsoleRequest& console, const PostedUser& user) {
  const module::DatabaseHost& db = console.db();
  module::DatabaseHandle* h = console.handle();
  VYNString enciphered = EncryptText(VYNAuthenticationKey(), user.password);
  VYNCode r = db.SetText(h, kUsernameField, user.name);
  if (r == VYN_OK) r = db.SetText(h, kPasswordField, enciphered);
  if (r == VYN_OK) r = db.SetText(h, kEmailField, user.email);
  if (r == VYN_OK) r = db.SetText(h, kGroupsField, user.groups);
  if (r == VYN_OK) r = db.SetSigned(h, kStartDateField, static_cast<int32_t>(user.start_date));
  if (r == VYN_OK) r = db.SetSigned(h, kEndDateField, static_cast<int32_t>(user.end_date));
  if (r == VYN_OK) r = db.SetSigned(h, kStartTimeField, static_cast<int32_t>(user.start_time));
  if (r == VYN_OK) r = db.SetSigned(h, kEndTimeField, static_cast<int32_t>(user.end_time));
  return r;
}

// ---- the record page

const char* Checked(bool on) { return on ? " checked" : ""; }

VYNString TextInput(const char* name, const char* size, const char* maxlength,
                    const VYNString& value) {
  VYNString input = VYNString("<input type=\"text\" name=\"") + name + "\" size=\"" + size + "\"";
  if (maxlength != nullptr) input.Append(VYNString(" maxlength=\"") + maxlength + "\"");
  input.Append(" value=\"" + HtmlText(value) + "\">");
  return input;
}

VYNString NameCell(const ConsoleRequest& console, const VYNString& field) {
  return "<td align=\"right\" bgcolor=\"" + HtmlText(console.header_color()) + "\"> " +
         HtmlText(field) + ": </td>";
}

void TextRow(const ConsoleRequest& console, const VYNString& field, const VYNString& control,
             VYNString* out) {
  out->Append("\r\n<tr>" + NameCell(console, field) + "<td colspan=\"5\">" + control +
              "</td></tr>");
}

// which: "Start" or "End"; day_number 0 shows empty inputs.
void DateRow(const ConsoleRequest& console, const char* which, uint32_t day_number,
             VYNString* out) {
  VYNString month, day, year;
  if (day_number != 0) {
    uint32_t m = 0, d = 0, y = 0;
    VYNDateOfDayNumber(day_number, &m, &d, &y);
    month = VYNString::FromInteger(m, 10, 2);
    day = VYNString::FromInteger(d, 10, 2);
    year = VYNString::FromInteger(y);
  }
  const VYNString prefix = VYNString("vynAuthenticateDB_") + which;
  out->Append("\r\n<tr>" + NameCell(console, VYNString(which) + " Date") + "<td> " + which +
              " Month: " + TextInput((prefix + "Month").CString(), "2", "2", month) + "</td><td> " +
              which + " Day: " + TextInput((prefix + "Day").CString(), "2", "2", day) +
              "</td><td colspan=\"3\"> " + which +
              " Year: " + TextInput((prefix + "Year").CString(), "4", "4", year) + "</td></tr>");
}

// which: "Start" or "End"; shown on the 12-hour clock, a stored 0 as 12:00 AM. show_value false:
// empty inputs with AM checked (the new-record page).
void TimeRow(const ConsoleRequest& console, const char* which, bool show_value, uint32_t time,
             VYNString* out) {
  VYNString hour_text, minute_text;
  bool pm = false;
  if (show_value) {
    uint32_t hour = time / 100;
    const uint32_t minute = time % 100;
    pm = hour >= 12 && hour <= 23;
    if (hour > 12) hour -= 12;
    if (hour == 0) hour = 12;
    hour_text = VYNString::FromInteger(hour, 10, 2);
    minute_text = VYNString::FromInteger(minute, 10, 2);
  }
  const VYNString prefix = VYNString("vynAuthenticateDB_") + which;
  const VYNString meridian = prefix + "Meridian";
  out->Append("\r\n<tr>" + NameCell(console, VYNString(which) + " Time") + "<td> " + which +
              " Hour: " + TextInput((prefix + "Hour").CString(), "2", "2", hour_text) +
              "</td><td> " + which +
              " Minute: " + TextInput((prefix + "Minute").CString(), "2", "2", minute_text) +
              "</td><td colspan=\"3\"><input type=\"radio\" name=\"" + meridian +
              "\" value=\"AM\"" + Checked(!pm) + ">AM <input type=\"radio\" name=\"" + meridian +
              "\" value=\"PM\"" + Checked(pm) + ">PM</td></tr>");
}

void OpenTable(const ConsoleRequest& console, const char* heading, VYNString* out) {
  out->Append(VYNString("\r\n<p><b>") + heading + "</b></p>\r\n<dl>\r\n<table border=\"1\">" +
              "\r\n<tr bgcolor=\"" + HtmlText(console.header_color()) +
              "\" align=\"center\"><th>Field</th><th colspan=\"5\">Value</th></tr>");
}

// The rows of the user form; record false gives the empty form of a new user.
void UserRows(const ConsoleRequest& console, bool record, VYNString* out) {
  const module::DatabaseHost& db = console.db();
  module::DatabaseHandle* h = console.handle();
  auto text = [&](const char* field) { return record ? db.GetText(h, field) : VYNString(); };
  const VYNString name = text(kUsernameField);
  VYNString password =
      record ? DecryptText(VYNAuthenticationKey(), db.GetText(h, kPasswordField)) : VYNString();
  TextWiper wipe_password(&password);
  TextRow(console, kUsernameField,
          TextInput(kUsernameField, "30", "31", name) +
              (record ? HiddenInput(kOldUsernameArgument, name) : VYNString()),
          out);
  TextRow(console, kPasswordField, TextInput(kPasswordField, "30", "31", password), out);
  TextRow(console, kEmailField, TextInput(kEmailField, "30", nullptr, text(kEmailField)), out);
  TextRow(console, kGroupsField, TextInput(kGroupsField, "30", nullptr, text(kGroupsField)), out);
  auto number = [&](const char* field) {
    return record ? static_cast<uint32_t>(db.GetSigned(h, field)) : 0u;
  };
  DateRow(console, "Start", number(kStartDateField), out);
  DateRow(console, "End", number(kEndDateField), out);
  TimeRow(console, "Start", record, number(kStartTimeField), out);
  TimeRow(console, "End", record, number(kEndTimeField), out);
  out->Append("\r\n</table>\r\n</dl>");
}

// The confirmation page of a deletion: the question, the hidden state, "Yes" and "No".
VYNCode Confirmation(const ConsoleRequest& console, const char* question, const char* next_action,
                     const VYNString& record_id) {
  console.OpenFrame("Records", false, true, false);
  console.out()->Append(VYNString("\r\n<p>") + question + "</p>");
  VYNString after;
  if (!record_id.IsEmpty()) after.Append("\r\n" + HiddenInput(kRecordIdArgument, record_id));
  after.Append("\r\n" + HiddenInput(kActionArgumentName, next_action));
  after.Append(VYNString("\r\n<p><input type=\"submit\" name=\"") + kConfirmationArgument +
               "\" value=\"Yes\"> <input type=\"submit\" name=\"" + kConfirmationArgument +
               "\" value=\"No\"></p>");
  console.CloseFrame(after);
  return VYN_OK;
}

// Searches everything and moves to the posted record number.
VYNCode MoveToPosted(const ConsoleRequest& console) {
  const int32_t id = console.Posted(kRecordIdArgument, "0").ToInteger(10);
  VYNCode r = console.SearchEverything();
  if (r == VYN_OK) r = console.db().MoveTo(console.handle(), id);
  return r;
}

}  // namespace

VYNCode RecordPage(const ConsoleRequest& console) {
  VYNString* out = console.out();
  const bool fields = console.HasFields();
  const bool records = console.HasRecords();
  console.OpenFrame("Records", true, true, false);
  VYNString after;
  if (!records) {
    console.EmptyDatabaseLine(!fields);
  } else {
    OpenTable(console, "Make any changes and select the &quot;Save&quot; button:", out);
    UserRows(console, true, out);
    after =
        "\r\n" + HiddenInput(kRecordIdArgument, VYNString::FromSignedInteger(console.db().GetSigned(
                                                    console.handle(), kRecordIdField)));
  }
  console.CloseFrame(after +
                     ButtonRow()
                         .Add("Search", kGreen, records)
                         .Add("First", kBlue, records)
                         .Add("&lt;&lt;", kBlue, records)
                         .Add("&gt;&gt;", kBlue, records)
                         .Add("Last", kBlue, records)
                         .Add("Save", kYellow, records)
                         .Add("New", kYellow, fields)
                         .Html() +
                     ButtonRow().Add("Delete", kRed, records).AddWholeDatabase(records).Html());
  return VYN_OK;
}

VYNCode NewRecordPage(const ConsoleRequest& console, bool added) {
  VYNString* out = console.out();
  const bool fields = console.HasFields();
  const bool records = console.HasRecords();
  console.OpenFrame("Records", true, true, false);
  if (!fields) {
    console.EmptyDatabaseLine(true);
  } else {
    if (added) out->Append("\r\nRecord successfully added.<br>");
    OpenTable(
        console,
        "Enter the new record information and select the &quot;Submit Record&quot; button:", out);
    UserRows(console, false, out);
  }
  console.CloseFrame(ButtonRow()
                         .Add("Submit Record", kYellow)
                         .Add("Search", kGreen, records)
                         .Add("First", kBlue, records)
                         .Add("Last", kBlue, records)
                         .Html() +
                     ButtonRow().AddWholeDatabase(records).Html());
  return VYN_OK;
}

VYNCode MoveAndShow(const ConsoleRequest& console, bool forward) {
  VYNCode r = MoveToPosted(console);
  if (r != VYN_OK) return r;
  r = forward ? console.db().MoveNext(console.handle())
              : console.db().MovePrevious(console.handle());
  // At either end the record stays where it was and is shown again.
  if (r != VYN_OK && r != VYN_VBOF && r != VYN_VEOF) return r;
  if (r != VYN_OK) {
    r = MoveToPosted(console);
    if (r != VYN_OK) return r;
  }
  return RecordPage(console);
}

VYNCode SubmitRecord(const ConsoleRequest& console) {
  PostedUser user;
  VYNCode r = ReadPostedUser(console, "this new user", &user);
  if (r == VYN_OK) r = RefuseDuplicate(console, user.name);
  if (r == VYN_OK) r = console.db().CreateRecord(console.handle());
  if (r == VYN_OK) r = SetFields(console, user);
  if (r == VYN_OK) r = console.db().AddRecord(console.handle());
  if (r != VYN_OK) return r;
  return NewRecordPage(console, true);
}

VYNCode SaveRecord(const ConsoleRequest& console) {
  PostedUser user;
  VYNCode r = ReadPostedUser(console, "this user", &user);
  if (r != VYN_OK) return r;
  // A change of letter case only is the same user: no test, or the user would clash with itself.
  if (user.name.Compare(console.Posted(kOldUsernameArgument), true) != VYNString::kEqual) {
    r = RefuseDuplicate(console, user.name);
  }
  if (r == VYN_OK) r = MoveToPosted(console);
  if (r == VYN_OK) r = SetFields(console, user);
  if (r == VYN_OK) r = console.db().UpdateRecord(console.handle());
  if (r != VYN_OK) return r;
  return RecordPage(console);
}

VYNCode AskDeleteRecord(const ConsoleRequest& console) {
  VYNString id;
  if (!console.Posted(kRecordIdArgument, 0, &id)) {
    console.host().ReportError("A record ID was not provided.",
                               "Please select a record for deletion.");
    return VYN_VNtF;
  }
  return Confirmation(console, "Are you sure you want to delete this record?", "DeleteRecord", id);
}

VYNCode DeleteRecordAction(const ConsoleRequest& console) {
  VYNString confirmation;
  const bool yes = console.Posted(kConfirmationArgument, 0, &confirmation) &&
                   confirmation.Compare("Yes") == VYNString::kEqual;
  VYNCode r = MoveToPosted(console);
  if (r != VYN_OK) return r;
  // Without a "Yes" the same record is shown again; a confirmation that was not posted counts as
  // "No", so a lost button never deletes.
  if (!yes) return RecordPage(console);

  const module::DatabaseHost& db = console.db();
  module::DatabaseHandle* h = console.handle();
  r = db.DeleteRecord(h, db.GetSigned(h, kRecordIdField));
  if (r != VYN_OK) {
    const VYNString message = VYNString(
                                  "The database system was unable to delete a record from the "
                                  "&quot;") +
                              kDatabaseName + "&quot; database.";
    console.host().ReportError(message, kWebmaster);
    console.host().WriteLog(message);
    return r;
  }
  if (db.MoveNext(h) == VYN_OK || db.MovePrevious(h) == VYN_OK) return RecordPage(console);
  return SearchPage(console);
}

VYNCode AskDeleteAll(const ConsoleRequest& console) {
  return Confirmation(console, "Are you sure you want to delete all records?", "DeleteAllRecords",
                      VYNString());
}

VYNCode DeleteAllAction(const ConsoleRequest& console) {
  VYNString confirmation;
  if (!console.Posted(kConfirmationArgument, 0, &confirmation)) return SearchPage(console);
  if (confirmation.Compare("Yes") != VYNString::kEqual) {
    const VYNCode r = console.SearchEverything();
    if (r != VYN_OK) return r;
    return SearchPage(console);
  }
  const VYNCode r = console.db().DeleteAllRecords(console.handle());
  if (r != VYN_OK) {
    // A failed deletion must not pass for a done one: the owner sees why, and the log keeps it.
    const VYNString message =
        VYNString("The database system was unable to delete all records from the &quot;") +
        kDatabaseName + "&quot; database.";
    console.host().ReportError(message, kWebmaster);
    console.host().WriteLog(message);
    return r;
  }
  return SearchPage(console);
}

// ---- dates and times

VYNCode ReadDate(const module::Host& host, const VYNString& month_text, const VYNString& day_text,
                 const VYNString& year_text, uint32_t* day_number) {
  // Negative parts become large unsigned numbers and are refused with the part's message.
  const auto month = static_cast<uint32_t>(month_text.ToInteger(10));
  const auto day = static_cast<uint32_t>(day_text.ToInteger(10));
  const auto year = static_cast<uint32_t>(year_text.ToInteger(10));
  *day_number = 0;
  if (month == 0 && day == 0 && year == 0) return VYN_OK;
  if (month == 0 || day == 0 || year == 0) {
    host.ReportError("The specified date was incomplete.", "Please specify all parts of the date.");
    return VYN_VGen;
  }
  VYNCode r = VYN_OK;
  if (month > 12) {
    host.ReportError("The specified numeric month was invalid.",
                     "Please specify a valid numeric month.");
    r = VYN_VGen;
  }
  uint32_t days = 31;
  if (month == 4 || month == 6 || month == 9 || month == 11) days = 30;
  // February takes a 29th in every year, as the form has always accepted.
  if (month == 2) days = 29;
  if (day > days) {
    host.ReportError("The specified numeric day was invalid.",
                     "Please specify a valid numeric day.");
    r = VYN_VGen;
  }
  if (year > 10000) {
    host.ReportError("The specified numeric year was invalid.",
                     "Please specify a valid numeric year.");
    r = VYN_VGen;
  }
  if (r == VYN_OK) *day_number = VYNDayNumber(month, day, year);
  return r;
}

VYNCode ReadTime(const module::Host& host, const VYNString& hour_text, const VYNString& minute_text,
                 const VYNString& meridian, uint32_t* time) {
  auto hour = static_cast<uint32_t>(hour_text.ToInteger(10));
  const auto minute = static_cast<uint32_t>(minute_text.ToInteger(10));
  *time = 0;
  VYNCode r = VYN_OK;
  if (hour > 12) {
    host.ReportError("The specified numeric hour was invalid.",
                     "Please specify a valid numeric hour.");
    r = VYN_VGen;
  }
  if (minute > 59) {
    host.ReportError("The specified numeric minute was invalid.",
                     "Please specify a valid numeric minute.");
    r = VYN_VGen;
  }
  if (r != VYN_OK) return r;
  // An hour and minute left empty mean no limit, whatever the meridian: with "PM" they would
  // otherwise become noon, a limit the owner never typed.
  if (hour == 0 && minute == 0) return VYN_OK;
  if (meridian.Compare("PM", true) == VYNString::kEqual && hour < 12) hour += 12;
  if (meridian.Compare("AM", true) == VYNString::kEqual && hour == 12) hour = 0;
  *time = hour * 100 + minute;
  return VYN_OK;
}

}  // namespace tags::authenticate
