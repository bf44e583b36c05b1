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
// Sessions and locking. Most sessions only read (a guest book page, a poll's tally, a login
// check), and a session cannot say in advance that it will not write, so every session of a
// page begins as a reader: a deferred transaction whose WAL snapshot is taken at its first read.
// Readers take no lock, never wait for a writer or for each other, and see one consistent state
// throughout. Changes stay one writer at a time: the first change of a session makes it a
// writer, which queues on a fair ticket lock (sessions of this process wait in order, without
// busy polling) and then claims SQLite's write lock. That claim fails with SQLITE_BUSY_SNAPSHOT
// when anyone, in this process or another, committed since the session's snapshot was taken;
// the session is then stale: every later change and its commit fail with Stale, so a decision
// made on old data is never written. A reader that so far read only databases and their field
// lists (it opened a database to add to it), no records, searches or counts, is not stale but
// begins again: it keeps its turn as the writer, drops its snapshot and takes the newest one,
// provided the file's schema version is still the one it read. Every change of a database or a
// field list changes that version too, so what the session decided on is still true and nothing
// it read is out of date; were the version different, the session is stale as above. That is what
// keeps read-modify-write exact (no lost update, no torn read), and the cost lands only on a
// session that read, lost a race to another writer and then wrote. The store cannot redo what the
// module decided, so its caller (the bridge, for a tag or action) throws away everything that
// message did and runs it again in a session begun as a writer (BEGIN IMMEDIATE under the ticket
// lock), which waits its turn and cannot go stale. A writer waits for other processes through the
// busy timeout; either wait gives up after 10 seconds, and the call that waited fails. WAL keeps
// outside readers (a backup, the sqlite3 shell) from blocking sessions or being blocked.
// Durability: synchronous=NORMAL in WAL mode, so a killed process loses no committed session (a
// power failure may lose the last few).
//
// Connections are pooled; each keeps its prepared statements, so a repeated cycle prepares
// nothing. Search counts are cached per (database, condition, change_count): a reader counts
// and reads change_count in the same snapshot, so an old snapshot only ever stores a count under
// the older change_count it belongs to. The planner's statistics of a database are gathered
// again (ANALYZE) whenever it has doubled in size, by at least 1,000 records, so a search picks
// the index that narrows it most.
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
