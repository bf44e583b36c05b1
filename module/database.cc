/*
 * Runs the database calls around one tag message and builds query text. DatabaseCycle starts the
 * system, opens up to four databases into fixed slots and makes the fields of any database that
 * has none. Its destructor closes the open slots in reverse order, then ends the system only if
 * Start succeeded. SearchExpression collects comparisons in text_, joins them with " AND " and
 * quotes every value.
 */
#include "module/database.h"

#include "foundation/values.h"

namespace module {
namespace {

const VYNIdentifier kOdbcDataSource("odbcDataSource");
const VYNIdentifier kOdbcUsername("odbcUsername");
const VYNIdentifier kOdbcPassword("odbcPassword");

const char kContactWebmaster[] = "Please contact the webmaster to report this problem.";

}  // namespace

VYNString DatabaseName(const VYNString& name) { return "__VYNDB__" + name + "__"; }

DatabaseCycle::DatabaseCycle(const Host& host) : host_(host), db_(host.Database()) {}

DatabaseCycle::~DatabaseCycle() {
  // slot counts down from slots_used_ to 0, so the last database opened closes first; open_ skips
  // slots whose open failed or that schema creation left closed.
  for (uint32_t slot = slots_used_; slot-- > 0;) {
    if (open_[slot]) db_.Close(&handles_[slot]);
  }
  // A cycle whose Start failed never sends an end.
  if (started_) db_.End();
}

VYNCode DatabaseCycle::Begin(const VYNString& database_name, const FieldDefinition* fields,
                             uint32_t field_count, uint32_t open_mode) {
  VYNCode result = Start();
  if (result != VYN_OK) return result;
  // Begin drops this pointer; on a fresh cycle Open takes slot 0, which is what handle() returns.
  DatabaseHandle* handle = nullptr;
  return Open(database_name, fields, field_count, &handle, open_mode);
}

VYNCode DatabaseCycle::Start() {
  VYNString source = host_.TextParameter(kOdbcDataSource, 0, "");
  VYNString user = host_.TextParameter(kOdbcUsername, 0, "");
  VYNString password = host_.TextParameter(kOdbcPassword, 0, "");
  VYNString connection;
  // Partial credentials are dropped: connection stays empty, and DatabaseHost::Start then sends no
  // text at all.
  if (!source.IsEmpty() && !user.IsEmpty() && !password.IsEmpty()) {
    connection = source + "," + user + "," + password;
  }
  if (db_.Start(connection) != VYN_OK) {
    host_.ReportError("The database system could not be initialized.", kContactWebmaster);
    return VYN_VGen;
  }
  started_ = true;
  return VYN_OK;
}

VYNCode DatabaseCycle::Open(const VYNString& database_name, const FieldDefinition* fields,
                            uint32_t field_count, DatabaseHandle** handle, uint32_t open_mode) {
  // A tag opens a few databases at most; running out of slots is a programming error, refused
  // like a database that cannot be opened.
  if (slots_used_ == kMaxOpen) {
    host_.ReportError("The database could not be opened.", kContactWebmaster);
    return VYN_VGen;
  }
  const uint32_t slot = slots_used_++;
  *handle = &handles_[slot];
  if (db_.Open(database_name, open_mode, &handles_[slot]) != VYN_OK) {
    host_.ReportError("The database could not be opened.", kContactWebmaster);
    return VYN_VGen;
  }
  open_[slot] = true;

  // FieldCount answers 0 both for a database with no fields and for a failed count, so either case
  // goes on to create the fields.
  if (db_.FieldCount(&handles_[slot]) == 0)
    return CreateSchema(database_name, fields, field_count, open_mode, slot);
  return VYN_OK;
}

VYNCode DatabaseCycle::ReportNotCreated() {
  host_.ReportError("The database could not be created.", kContactWebmaster);
  return VYN_VGen;
}

VYNCode DatabaseCycle::CreateSchema(const VYNString& database_name, const FieldDefinition* fields,
                                    uint32_t field_count, uint32_t open_mode, uint32_t slot) {
  DatabaseHandle* handle = &handles_[slot];
  // Each close clears open_ before the next open, so the destructor closes only handles that are
  // really open; after a refused reopen the slot stays marked closed.
  db_.Close(handle);
  open_[slot] = false;
  // Fields can only be added in the defining mode. Going on without them would leave the tag
  // working on a database that has none, so a refused open is a database not created.
  if (db_.Open(database_name, VYN_OPEN_DEFINE, handle) != VYN_OK) return ReportNotCreated();
  open_[slot] = true;
  for (uint32_t i = 0; i < field_count; ++i) {
    // The handle stays open; the destructor closes it.
    if (db_.AddField(handle, fields[i].name, fields[i].descriptor) != VYN_OK) {
      return ReportNotCreated();
    }
  }
  db_.Close(handle);
  open_[slot] = false;
  // The last reopen returns to open_mode, so after Begin the handle is in the caller's mode
  // whether or not fields were made.
  if (db_.Open(database_name, open_mode, handle) != VYN_OK) return ReportNotCreated();
  open_[slot] = true;
  return VYN_OK;
}

// ---- search expressions

VYNString SearchExpression::Quote(const VYNString& value) {
  VYNString quoted = value;
  // For example O'Brien becomes 'O''Brien'.
  quoted.ReplaceAll("'", "''");
  return "'" + quoted + "'";
}

void SearchExpression::Join() {
  // The first comparison gets no separator; each later one is preceded by " AND ".
  if (!text_.IsEmpty()) text_.Append(" AND ");
}

SearchExpression& SearchExpression::Compare(const VYNString& field, const char* op,
                                            const VYNString& value) {
  Join();
  text_.Append(field);
  text_.Append(op);
  text_.Append(Quote(value));
  return *this;
}

SearchExpression& SearchExpression::Equals(const VYNString& field, const VYNString& value) {
  return Compare(field, "=", value);
}

SearchExpression& SearchExpression::AtMost(const VYNString& field, const VYNString& value) {
  return Compare(field, "<=", value);
}

SearchExpression& SearchExpression::AtLeast(const VYNString& field, const VYNString& value) {
  return Compare(field, ">=", value);
}

SearchExpression& SearchExpression::FlagEquals(const VYNString& field, bool value) {
  return Equals(field, value ? "1" : "0");
}

SearchExpression& SearchExpression::SpacedEquals(const VYNString& field, const VYNString& value,
                                                 bool negated) {
  Join();
  // Unlike Compare, spaces surround the equals sign; negated gives, for example, " NOT Name =
  // 'x'".
  if (negated) text_.Append(" NOT ");
  text_.Append(field);
  text_.Append(" = ");
  text_.Append(Quote(value));
  return *this;
}

SearchExpression& SearchExpression::OrderBy(const VYNString& field, bool descending) {
  // No Join here: the clause follows the comparisons directly, as in "Name='x' ORDER BY Date
  // DESC".
  text_.Append(" ORDER BY ");
  text_.Append(field);
  if (descending) text_.Append(" DESC");
  return *this;
}

}  // namespace module
