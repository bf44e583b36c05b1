// The insides of vynAuthenticateDB shared by its files: the user database's field names, the
// open database a mode works on, the access gate's tests, the user-management modes and the
// console's entry. Only this tag's files and their tests include this header.
//
// Every function works within one tag call and keeps nothing.
#ifndef VYN_TAGS_AUTHENTICATE_AUTHENTICATE_INTERNAL_H_
#define VYN_TAGS_AUTHENTICATE_AUTHENTICATE_INTERNAL_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "foundation/values.h"
#include "module/database_bridge.h"
#include "module/host_bridge.h"
#include "vyn/abi.h"

namespace tags::authenticate {

// The user database and its fields. The names are stored in users' databases: never change them.
inline constexpr char kDatabaseName[] = "__VYNDB__Authentication__";
inline constexpr char kUsernameField[] = "Username";
inline constexpr char kPasswordField[] = "Password";  // EncryptText under the authentication key
inline constexpr char kEmailField[] = "Email Address";
inline constexpr char kGroupsField[] = "Groups";         // separated by ","
inline constexpr char kStartDateField[] = "Start Date";  // day number; 0 = no limit
inline constexpr char kEndDateField[] = "End Date";      // day number; 0 = no limit
inline constexpr char kStartTimeField[] = "Start Time";  // hour x 100 + minute; 0 = no limit
inline constexpr char kEndTimeField[] = "End Time";      // hour x 100 + minute; 0 = no limit
inline constexpr char kRecordIdField[] = "VYNIDFIELD";   // the host's record number

// User names and passwords are accepted up to this many characters.
inline constexpr uint32_t kMaxCredentialLength = 31;

// The open user database of one tag call.
struct UserDatabase {
  const module::Host& host;
  const module::DatabaseHost& db;
  module::DatabaseHandle* handle;
};

// Searches for the records whose field equals value (the value quoted, its quotes doubled) and
// moves to the first. Returns the search's failure code unchanged, else 0 with *found telling
// whether there is a first record.
VYNCode FindFirst(const UserDatabase& users, const char* field, const VYNString& value,
                  bool* found);

// Overwrites a text's bytes with zeros and leaves it empty. For passwords and the plain texts
// that carry them; a text shared with another handle is detached first, so only this handle's
// copy is wiped.
void WipeText(VYNString* text);

// Wipes a text when it goes out of scope, on every way out.
class TextWiper {
 public:
  explicit TextWiper(VYNString* text) : text_(text) {}
  TextWiper(const TextWiper&) = delete;
  TextWiper& operator=(const TextWiper&) = delete;
  ~TextWiper() { WipeText(text_); }

 private:
  VYNString* text_;
};

// ---- the access gate (access_gate.cc)

// The current local time of day as hour x 100 + minute.
uint32_t CurrentClockTime();

// The IP test: the client (REMOTE_ADDR, REMOTE_HOST) against every "deniedIP" and "allowedIP"
// occurrence. Returns 0 when admitted; otherwise reports the address refusal and returns VNAu.
VYNCode IpTest(const module::Host& host, bool ip_only);

// Matches one pattern against the client; adds to (or sets) *score as the pieces match. Exposed
// for the tests of the scores.
bool MatchIpPattern(const VYNString& pattern, const VYNString& address, const VYNString& host_name,
                    uint32_t* score);

// The page's date window ("startDate", "endDate", "startTime", "endTime") and daily window
// ("dailyStartTime", "dailyEndTime") at the current clock.
bool PageDateWindowOpen(const module::Host& host);
bool DailyWindowOpen(const module::Host& host);

// "expires=" + the date and time in the HTTP date template, or empty when the date is not a
// valid M-D-YYYY text; an invalid H:M time is taken as 23:59.
VYNString CookieExpiryText(const VYNString& date, const VYNString& time);

// Checks a user name and password against the database, the page's groups and the account's
// windows, and sends the login cookie when the page asks for it. Returns 0 when admitted, VNAu
// when not, or the search's failure code. Sets *reported when it has reported a refusal.
VYNCode CredentialCheck(const UserDatabase& users, const VYNString& user_name,
                        const VYNString& password, bool* reported);

// Mode "authenticate": every test of the gate in order; 0 or VNAu.
VYNCode Authenticate(const UserDatabase& users);

// ---- user management (user_modes.cc)

VYNCode QueryUser(const UserDatabase& users, VYNString* output);
VYNCode AddUser(const UserDatabase& users);
VYNCode DeleteUser(const UserDatabase& users);
VYNCode ChangePassword(const UserDatabase& users);
VYNCode SendPassword(const UserDatabase& users, VYNString* output);

// ---- the console, mode "admin" (console.cc, console_record.cc, console_files.cc)

// Reads "vynAuthenticateDB_Action", does its one data step and appends its page. Returns 0, or
// the code of the failing step (reported where the step has a message of its own).
VYNCode Console(const UserDatabase& users, VYNString* output);

}  // namespace tags::authenticate

#endif  // VYN_TAGS_AUTHENTICATE_AUTHENTICATE_INTERNAL_H_
