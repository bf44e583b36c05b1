/*
 * Dispatches the vynAuthenticateDB tag. It reads the mode parameter and opens the user database
 * through a DatabaseCycle, which adds the eight-field schema when the database has none. It then
 * hands a UserDatabase bundle of host, database and handle to the access gate, a user-management
 * mode or the console. The database is opened before the mode is compared, so even an invalid mode
 * is reported only after Begin has succeeded. FindFirst and WipeText are helpers the modes share:
 * one positions the handle on the first record whose field equals a value, the other overwrites a
 * string's bytes before clearing it.
 */
#include "tags/authenticate/authenticate_tag.h"

#include <iterator>

#include "foundation/values.h"
#include "foundation/wipe.h"
#include "module/database.h"
#include "module/html.h"
#include "tags/authenticate/authenticate_internal.h"

namespace tags::authenticate {
namespace {

using module::DatabaseCycle;
using module::FieldDefinition;
using module::Host;

const VYNIdentifier kMode("mode");
// The console's button caption arrives in this form argument; only kImportNow changes how the
// database is opened.
const VYNIdentifier kActionArgument("vynAuthenticateDB_Action");
const char kImportNow[] = "Import Now";

// The modes, in the order they are tried.
const VYNIdentifier kAuthenticate("authenticate");
const VYNIdentifier kAuthenticateIpOnly("authenticateIPOnly");
const VYNIdentifier kAddUser("addUser");
const VYNIdentifier kDeleteUser("deleteUser");
const VYNIdentifier kQueryUser("queryUser");
const VYNIdentifier kChangePassword("changePassword");
const VYNIdentifier kSendPassword("sendPassword");
const VYNIdentifier kAdmin("admin");

// The schema, created in this order the first time the database has no fields.
const FieldDefinition kFields[] = {
    {kUsernameField,
     VYN_FIELD_DESCRIPTOR(VYN_FIELD_INDEXED | VYN_FIELD_UNIQUE, VYN_FIELD_TEXT, 50)},
    {kPasswordField, VYN_FIELD_DESCRIPTOR(VYN_FIELD_INDEXED, VYN_FIELD_TEXT, 90)},
    {kEmailField, VYN_FIELD_DESCRIPTOR(VYN_FIELD_INDEXED, VYN_FIELD_TEXT, 130)},
    {kGroupsField, VYN_FIELD_DESCRIPTOR(VYN_FIELD_INDEXED, VYN_FIELD_TEXT, 250)},
    {kStartDateField, VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_INTEGER, 0)},
    {kEndDateField, VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_INTEGER, 0)},
    {kStartTimeField, VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_INTEGER, 0)},
    {kEndTimeField, VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_INTEGER, 0)},
};

// Reports an unrecognised mode as a message plus a hint listing the valid modes, and returns
// VYN_VIMd, which HandleAuthenticateTag passes straight back.
VYNCode ReportInvalidMode(const Host& host, const VYNIdentifier& mode) {
  // The mode text is shown inside an HTML message, so it is escaped like any other value that may
  // have come from a visitor.
  host.ReportError(
      "The value &quot;" + module::HtmlText(mode.Name()) +
          "&quot; is an invalid vynAuthenticateDB mode value.",
      VYNString("Please set the <b>") + "mode" +
          "</b> parameter equal to a valid mode value.  Valid modes include "
          "&quot;authenticate&quot;, " +
          "&quot;authenticateIPOnly&quot;, " + "&quot;admin&quot;, " + "&quot;addUser&quot;, " +
          "&quot;deleteUser&quot;, " + "&quot;queryUser&quot;, " + "&quot;changePassword&quot;, " +
          " and &quot;sendPassword&quot;.  The default mode is &quot;authenticate&quot;.");
  return VYN_VIMd;
}

}  // namespace

VYNCode HandleAuthenticateTag(const Host& host, VYNString* output) {
  // Identifier comparison ignores case (the tests select addUser with "ADDUSER"), and a missing
  // parameter falls back to "authenticate".
  const VYNIdentifier mode = host.IdentifierParameter(kMode, 0, "authenticate");
  // The console's import defines fields, so it opens the database in the defining mode.
  const VYNString action = host.FormArgument(kActionArgument, 0, "");
  // The comparison ignores case, so "import now" also opens in the defining mode, while "Import"
  // or no posted action opens normally.
  const uint32_t open_mode =
      action.Compare(kImportNow, true) == VYNString::kEqual ? VYN_OPEN_DEFINE : VYN_OPEN_NORMAL;

  DatabaseCycle cycle(host);
  // When the database has no fields, Begin adds kFields in array order; std::size keeps the count
  // tied to the table. Any failure code is returned as is, before any mode runs.
  const VYNCode result = cycle.Begin(kDatabaseName, kFields, std::size(kFields), open_mode);
  if (result != VYN_OK) return result;

  // Every mode works on this one open handle, so a search one step runs replaces the position
  // another left.
  const UserDatabase users{host, cycle.db(), cycle.handle()};
  if (mode == kAuthenticate) return Authenticate(users);
  if (mode == kAuthenticateIpOnly) return IpTest(host, true);
  if (mode == kAddUser) return AddUser(users);
  if (mode == kDeleteUser) return DeleteUser(users);
  if (mode == kQueryUser) return QueryUser(users, output);
  if (mode == kChangePassword) return ChangePassword(users);
  if (mode == kSendPassword) return SendPassword(users, output);
  if (mode == kAdmin) return Console(users, output);
  // Reached only when no mode matched.
  return ReportInvalidMode(host, mode);
}

// ---- helpers shared by the gate and the modes

VYNCode FindFirst(const UserDatabase& users, const char* field, const VYNString& value,
                  bool* found) {
  *found = false;
  // Clears any earlier search on the handle so its criteria cannot narrow this one.
  users.db.ClearSearch(users.handle);
  module::SearchExpression search;
  search.Equals(field, value);
  // A failed search returns its code with *found still false. A search that succeeds but matches
  // nothing returns VYN_OK with *found false, so callers must check both.
  VYNCode result = users.db.Search(users.handle, search.Text());
  if (result != VYN_OK) return result;
  *found = users.db.MoveFirst(users.handle) == VYN_OK;
  return VYN_OK;
}

// Overwrites the text's bytes in place with VYNWipeMemory before clearing it, so they are not
// merely released.
void WipeText(VYNString* text) {
  const uint32_t length = text->Length();
  // An empty string has nothing to wipe and is left untouched.
  if (length == 0) return;
  // length + 1 leaves room for the terminator. If the lock gives no buffer, nothing is wiped but
  // the text is still cleared.
  char* bytes = text->LockBuffer(length + 1);
  if (bytes != nullptr) {
    VYNWipeMemory(bytes, length);
    text->UnlockBuffer(0);
  }
  text->Clear();
}

}  // namespace tags::authenticate
