// The embedded store: module databases in one SQLite file, in WAL mode.
//
// Layout of the file:
//   vyn_databases(id, name, next_column, change_count)  one row per module database; id is
//       AUTOINCREMENT, so a database deleted and made again gets a new table; name compares
//       ignoring ASCII case; next_column numbers internal columns (never reused); change_count
//       grows once in every session that writes the database (the key of the count cache).
//   vyn_fields(database_id, position, name, descriptor, column_name)  the field list.
//   d<id>("id" INTEGER PRIMARY KEY AUTOINCREMENT, "c<k>" ...)  one table per module database.
//       The record identity only grows. Text columns carry COLLATE NOCASE, so comparisons,
//       ordering and unique indexes ignore ASCII case; decimal numbers are text compared through
//       CAST(... AS REAL). Every column is NOT NULL with a default, so a record never holds NULL.
//   d<id>_c<k>  the index of an indexed field (UNIQUE for a unique one).
//
// Sessions and locking. A session is one BEGIN IMMEDIATE transaction: it holds the database's
// write lock from its first database call to VTrm, so sessions run one at a time and a
// read-modify-write can never interleave with another (a deferred transaction that reads first
// could fail at its first write with SQLITE_BUSY_SNAPSHOT after the module already acted on what
// it read). Inside the process sessions queue first on a fair ticket lock, so they wait in order
// without busy polling; other processes on the same file are waited for through the busy timeout.
// Either wait gives up after 10 seconds; the session's first database call then fails.
// Read-only sessions are serialized too, since a session cannot say in advance that it will not
// write; they stay cheap because the lock is taken lazily at the first database call, nothing is
// prepared twice and a page reads only the rows it shows (about 20 us for a guest book page).
// WAL keeps outside readers (a backup, the sqlite3 shell) from blocking sessions or being blocked.
// Durability: synchronous=NORMAL in WAL mode, so a killed process loses no committed session (a
// power failure may lose the last few).
//
// Connections are pooled; each keeps its prepared statements, so a repeated cycle prepares
// nothing. Search counts are cached per (database, condition, change_count). The planner's
// statistics of a database are gathered again (ANALYZE) whenever it has doubled in size, by at
// least 1,000 records, so a search picks the index that narrows it most.
#ifndef VYN_HOST_STORE_SQLITE_STORE_H_
#define VYN_HOST_STORE_SQLITE_STORE_H_

#include <filesystem>
#include <memory>

#include "host/status.h"
#include "host/store/store.h"

namespace host::store {

// Opens (creating when missing) the store in file; its folder must exist.
Status OpenSqliteStore(const std::filesystem::path& file, std::unique_ptr<Store>* store);

}  // namespace host::store

#endif  // VYN_HOST_STORE_SQLITE_STORE_H_
