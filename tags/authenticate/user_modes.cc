// The user-management modes: "queryUser", "addUser", "deleteUser", "changePassword" and
// "sendPassword". Each finds its user by searching the user database and works on the first
// record found.
#include <cstdint>

#include "foundation/cipher.h"
#include "foundation/values.h"
#include "tags/authenticate/authenticate_internal.h"

namespace tags::authenticate {
namespace {

using module::Host;

const VYNIdentifier kUsername("username");
const VYNIdentifier kPassword("password");
const VYNIdentifier kNewPassword("newPassword");
const VYNIdentifier kEmailAddress("emailAddress");
const VYNIdentifier kGroup("group");
const VYNIdentifier kStartDate("startDate");
const VYNIdentifier kEndDate("endDate");
const VYNIdentifier kStartTime("startTime");
const VYNIdentifier kEndTime("endTime");
const VYNIdentifier kFrom("from");
const VYNIdentifier kMailServer("mailServer");
const VYNIdentifier kSubject("subject");
const VYNIdentifier kMessage("message");

// Placeholders of the password mail's body.
const char kUsernamePlaceholder[] = "&vynAuthenticateDBUsername;";
const char kPasswordPlaceholder[] = "&vynAuthenticateDBPassword;";

// A parameter the mode cannot work without. An empty value counts as missing: a registration
// form posted with an empty field must not create a user without a name or password.
bool Required(const Host& host, const VYNIdentifier& name, VYNString* value) {
  if (!host.RequiredParameter(name, value)) return false;
  if (!value->IsEmpty()) return true;
  const VYNString tag = host.TagName().Name();
  host.ReportError("An &lt;" + tag + "&gt; tag was found but it is missing its &quot;" +
                       name.Name() + "&quot; parameter.",
                   "Check the &lt;" + tag + "&gt; tag to see if the &quot;" + name.Name() +
                       "&quot; parameter is missing or misspelled.");
  return false;
}

// A value written into the host tag that sends the password mail. Stored values may have been
// typed by a visitor, and the tag's parameters may carry visitor text too: none may close an
// attribute, start a tag or a braced host tag (a second vynSendMail inside the mail would send
// mail anywhere). Every one is written as character references, "&" first so that a value
// holding "&lt;" stays itself; the host decodes the mail tag's attributes and body, which are
// plain text, once its host tags have run, so the mail gets the values exactly.
VYNString Inert(const VYNString& value) {
  VYNString text = value;
  text.ReplaceAll("&", "&amp;");
  text.ReplaceAll("\"", "&quot;");
  text.ReplaceAll("<", "&lt;");
  text.ReplaceAll(">", "&gt;");
  text.ReplaceAll("{", "&#123;");
  text.ReplaceAll("}", "&#125;");
  return text;
}

}  // namespace

VYNCode QueryUser(const UserDatabase& users, VYNString* output) {
  VYNString user_name;
  if (!users.host.RequiredParameter(kUsername, &user_name)) return VYN_VMRP;
  bool found = false;
  const VYNCode result = FindFirst(users, kUsernameField, user_name, &found);
  if (result != VYN_OK) return result;
  output->Assign(found ? "yes" : "no");
  return VYN_OK;
}

VYNCode AddUser(const UserDatabase& users) {
  const Host& host = users.host;
  VYNString user_name, password;
  TextWiper wipe_password(&password);
  if (!Required(host, kUsername, &user_name)) return VYN_VMRP;
  if (!Required(host, kPassword, &password)) return VYN_VMRP;
  if (user_name.Length() > kMaxCredentialLength) {
    host.ReportError("The specified username is too long.",
                     "Please input a username of 31 characters or less.");
    return VYN_VGen;
  }
  if (password.Length() > kMaxCredentialLength) {
    host.ReportError("The specified password is too long.",
                     "Please input a password of 31 characters or less.");
    return VYN_VGen;
  }
  const VYNString email = host.TextParameter(kEmailAddress, 0, "");
  const VYNString groups = host.TextParameter(kGroup, 0, "");
  const auto start_date = static_cast<int32_t>(host.UnsignedParameter(kStartDate, 0, 0));
  const auto end_date = static_cast<int32_t>(host.UnsignedParameter(kEndDate, 0, 0));
  const auto start_time = static_cast<int32_t>(host.UnsignedParameter(kStartTime, 0, 0));
  const auto end_time = static_cast<int32_t>(host.UnsignedParameter(kEndTime, 0, 0));

  // One user name for the whole database, whatever the groups.
  VYNString exists("no");
  const VYNCode query = QueryUser(users, &exists);
  if (query != VYN_OK) return query;
  if (exists.Compare("yes", true) == VYNString::kEqual) {
    host.ReportError("Sorry, but that username already exists.", "Please select another username.");
    return VYN_VGen;
  }

  const module::DatabaseHost& db = users.db;
  VYNCode result = db.CreateRecord(users.handle);
  if (result == VYN_OK) result = db.SetText(users.handle, kUsernameField, user_name);
  if (result == VYN_OK) {
    result =
        db.SetText(users.handle, kPasswordField, EncryptText(VYNAuthenticationKey(), password));
  }
  if (result == VYN_OK) result = db.SetText(users.handle, kEmailField, email);
  if (result == VYN_OK) result = db.SetText(users.handle, kGroupsField, groups);
  if (result == VYN_OK) result = db.SetSigned(users.handle, kStartDateField, start_date);
  if (result == VYN_OK) result = db.SetSigned(users.handle, kEndDateField, end_date);
  if (result == VYN_OK) result = db.SetSigned(users.handle, kStartTimeField, start_time);
  if (result == VYN_OK) result = db.SetSigned(users.handle, kEndTimeField, end_time);
  if (result == VYN_OK) result = db.AddRecord(users.handle);
  return result;
}

VYNCode DeleteUser(const UserDatabase& users) {
  VYNString user_name;
  if (!users.host.RequiredParameter(kUsername, &user_name)) return VYN_VMRP;
  bool found = false;
  const VYNCode result = FindFirst(users, kUsernameField, user_name, &found);
  if (result != VYN_OK) return result;
  if (!found) {
    users.host.ReportError("The username was not found in the database.",
                           "Please enter a valid username for deletion.");
    return VYN_VNtF;
  }
  return users.db.DeleteRecord(users.handle, users.db.GetSigned(users.handle, kRecordIdField));
}

VYNCode ChangePassword(const UserDatabase& users) {
  const Host& host = users.host;
  VYNString user_name, password, new_password;
  TextWiper wipe_password(&password);
  TextWiper wipe_new_password(&new_password);
  if (!host.RequiredParameter(kUsername, &user_name)) return VYN_VMRP;
  if (!host.RequiredParameter(kPassword, &password)) return VYN_VMRP;
  if (!Required(host, kNewPassword, &new_password)) return VYN_VMRP;
  if (new_password.Length() > kMaxCredentialLength) {
    host.ReportError("The specified new password is too long.",
                     "Please input a new password of 31 characters or less.");
    return VYN_VGen;
  }
  bool found = false;
  VYNCode result = FindFirst(users, kUsernameField, user_name, &found);
  if (result != VYN_OK) return result;
  if (!found) {
    host.ReportError("The username and password were not found in the database.",
                     "Please enter a valid username and password.");
    return VYN_VNtF;
  }
  VYNString stored =
      DecryptText(VYNAuthenticationKey(), users.db.GetText(users.handle, kPasswordField));
  TextWiper wipe_stored(&stored);
  if (stored.Compare(password) != VYNString::kEqual) {
    host.ReportError(
        "You are not authorized to edit this information.  The specified password is invalid.",
        "Please enter a valid password for the specified username.");
    return VYN_VNAu;
  }
  result = users.db.SetText(users.handle, kPasswordField,
                            EncryptText(VYNAuthenticationKey(), new_password));
  if (result == VYN_OK) result = users.db.UpdateRecord(users.handle);
  return result;
}

VYNCode SendPassword(const UserDatabase& users, VYNString* output) {
  const Host& host = users.host;
  VYNString email, from, mail_server, message;
  if (!host.RequiredParameter(kEmailAddress, &email)) return VYN_VMRP;
  if (!host.RequiredParameter(kFrom, &from)) return VYN_VMRP;
  if (!host.RequiredParameter(kMailServer, &mail_server)) return VYN_VMRP;
  if (!host.RequiredParameter(kMessage, &message)) return VYN_VMRP;
  const VYNString subject = host.TextParameter(kSubject, 0, "Forgot your password?");

  // An empty address would find every account that has none.
  bool found = false;
  if (!email.IsEmpty()) {
    const VYNCode result = FindFirst(users, kEmailField, email, &found);
    if (result != VYN_OK) return result;
  }
  if (!found) {
    host.ReportError("Sorry, but that email address does not exist in the authentication database.",
                     "Please input a known email address.");
    return VYN_VGen;
  }

  VYNString password =
      DecryptText(VYNAuthenticationKey(), users.db.GetText(users.handle, kPasswordField));
  TextWiper wipe_password(&password);
  TextWiper wipe_message(&message);
  message.ReplaceAll(kUsernamePlaceholder, users.db.GetText(users.handle, kUsernameField),
                     VYNString::kCaseInsensitive);
  message.ReplaceAll(kPasswordPlaceholder, password, VYNString::kCaseInsensitive);
  VYNString inert_message = Inert(message);
  TextWiper wipe_inert(&inert_message);

  output->Append("<vynSendMail to=\"");
  output->Append(Inert(users.db.GetText(users.handle, kEmailField)));
  output->Append("\" from=\"");
  output->Append(Inert(from));
  output->Append("\" mailServer=\"");
  output->Append(Inert(mail_server));
  output->Append("\" subject=\"");
  output->Append(Inert(subject));
  output->Append("\">");
  output->Append(inert_message);
  output->Append("</vynSendMail>");
  return VYN_OK;
}

}  // namespace tags::authenticate
