// Sessions under concurrency and crashes: no lost update, no duplicate past a unique field, no
// change from a stale reader, no reader held up by a writer, no half session after a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/store/database_service.h"
#include "host/store/store_test_util.h"

namespace host::store {
namespace {

using testing::Client;
using testing::RunMessage;
using testing::TempFolder;

std::unique_ptr<DatabaseService> OpenService(const std::filesystem::path& folder) {
  std::string error;
  StoreConfig config;
  config.data_folder = folder;
  auto service = DatabaseService::Open(config, &error);
  EXPECT_NE(nullptr, service) << error;
  return service;
}

constexpr char kCounter[] = "__VYNDB__Counter__";
constexpr uint32_t kUnsignedField = 0x00030000;

// The counter database: one record whose Count is 0.
void MakeCounter(DatabaseService* service) {
  auto databases = service->NewDatabases(SessionKind::kWrite);
  Client db(databases.get());
  uint32_t h = 0;
  ASSERT_STORE_OK(db->Start(""));
  ASSERT_STORE_OK(db->Open(kCounter, &h));
  ASSERT_STORE_OK(db->AddField(h, "Count", kUnsignedField));
  ASSERT_STORE_OK(db->NewRecord(h));
  ASSERT_STORE_OK(db->AddRecord(h));
  ASSERT_STORE_OK(db->End());
}

// Count + 1, as a vote does: read the counter, then write what was read plus one.
Status Increment(Client db) {
  uint32_t h = 0;
  Status s = db->Start("");
  if (s.ok()) s = db->Open(kCounter, &h);
  if (s.ok()) s = db.First(h);
  if (!s.ok()) return s;
  uint32_t count = db.Unsigned(h, "Count");
  std::this_thread::yield();  // give another session the chance to interleave, if it could
  s = db.SetUnsigned(h, "Count", count + 1);
  if (s.ok()) s = db->UpdateRecord(h);
  if (s.ok()) s = db->End();
  return s;
}

// What a reader begun now finds: "records/fields/count", or the failure.
std::string CounterNow(DatabaseService* service) {
  auto databases = service->NewDatabases(SessionKind::kRead);
  Client db(databases.get());
  uint32_t h = 0;
  Status s = db->Start("");
  if (s.ok()) s = db->Open(kCounter, &h);
  if (!s.ok()) return s.ToString();
  std::string found = std::to_string(db.RecordCount(h)) + "/" + std::to_string(db.FieldCount(h));
  found += "/" + (db.First(h).ok() ? std::to_string(db.Unsigned(h, "Count")) : "none");
  s = db->End();
  return s.ok() ? found : s.ToString();
}

// The number of module databases, read past the store.
int64_t DatabaseCount(const std::filesystem::path& folder) {
  sqlite3* raw = nullptr;
  int64_t n = -1;
  if (sqlite3_open((folder / "store.sqlite3").c_str(), &raw) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw, "SELECT count(*) FROM vyn_databases", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      n = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(raw);
  return n;
}

// 64 votes at once on one counter: sessions that read a count another one changed are run again,
// and no vote is lost.
TEST(StoreReliabilityTest, ConcurrentReadModifyWriteLosesNoUpdate) {
  TempFolder folder;
  auto service = OpenService(folder.path());
  MakeCounter(service.get());
  constexpr int kSessions = 64;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kSessions; ++i) {
    threads.emplace_back([&] {
      if (!RunMessage(service.get(), Increment).ok()) ++failures;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(0, failures.load());
  EXPECT_EQ("1/1/" + std::to_string(kSessions), CounterNow(service.get()));
}

// A session reads, someone else commits, then the session changes something: whatever the
// change, it is refused, never lands, and the session answers Stale from then on. The retry, in
// a session begun as a writer, is what lands.
TEST(StoreReliabilityTest, AStaleSessionsChangeNeverLands) {
  static const struct {
    const char* name;
    std::function<Status(Client&, uint32_t)> change;
  } kChanges[] = {
      {"add a record",
       [](Client& db, uint32_t h) {
         Status s = db->NewRecord(h);
         return s.ok() ? db->AddRecord(h) : s;
       }},
      {"update the record",
       [](Client& db, uint32_t h) {
         Status s = db.SetUnsigned(h, "Count", 100);
         return s.ok() ? db->UpdateRecord(h) : s;
       }},
      {"delete the record", [](Client& db, uint32_t h) { return db->DeleteRecord(h, 1); }},
      {"delete every record", [](Client& db, uint32_t h) { return db->DeleteAll(h); }},
      {"add a field", [](Client& db, uint32_t h) { return db->AddField(h, "More", 0x00020000); }},
      {"delete a field", [](Client& db, uint32_t h) { return db->DeleteField(h, "Count"); }},
      {"delete the database", [](Client& db, uint32_t) { return db->DropDatabase(kCounter); }},
      {"make a database",
       [](Client& db, uint32_t) {
         uint32_t other = 0;
         return db->Open("__VYNDB__Other__", &other);
       }},
  };
  // The commit in between: a session of this store, or a connection outside it (another
  // process, the sqlite3 shell), which knows nothing of the store's own writer lock.
  static const struct {
    const char* name;
    const char* counter_after;
  } kWriters[] = {{"a session of the store", "1/1/1"}, {"a connection outside the store", "1/1/0"}};

  for (const auto& change : kChanges) {
    for (const auto& writer : kWriters) {
      SCOPED_TRACE(std::string(change.name) + " after " + writer.name);
      TempFolder folder;
      auto service = OpenService(folder.path());
      MakeCounter(service.get());

      auto databases = service->NewDatabases(SessionKind::kRead);
      Client db(databases.get());
      uint32_t h = 0;
      ASSERT_STORE_OK(db->Start(""));
      ASSERT_STORE_OK(db->Open(kCounter, &h));
      ASSERT_STORE_OK(db.First(h));
      ASSERT_EQ(0u, db.Unsigned(h, "Count"));

      if (writer.name == kWriters[0].name) {
        ASSERT_STORE_OK(Increment(Client(service->NewDatabases(SessionKind::kWrite).get())));
      } else {
        sqlite3* raw = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open((folder.path() / "store.sqlite3").c_str(), &raw));
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(raw, "UPDATE vyn_databases SET change_count=7", nullptr,
                                          nullptr, nullptr));
        sqlite3_close(raw);
      }

      EXPECT_EQ(Status::Kind::kStale, change.change(db, h).kind());
      EXPECT_TRUE(db->stale());
      EXPECT_EQ(Status::Kind::kStale, db.First(h).kind());
      EXPECT_EQ(Status::Kind::kStale, db->End().kind());
      EXPECT_EQ(Status::Kind::kStale, db->Start("").kind());
      databases.reset();
      auto state = [&] {
        return CounterNow(service.get()) + " in " + std::to_string(DatabaseCount(folder.path()));
      };
      const std::string unchanged = std::string(writer.counter_after) + " in 1";
      EXPECT_EQ(unchanged, state());

      auto again = service->NewDatabases(SessionKind::kWrite);
      Client retry(again.get());
      ASSERT_STORE_OK(retry->Start(""));
      ASSERT_STORE_OK(retry->Open(kCounter, &h));
      ASSERT_STORE_OK(retry.First(h));
      EXPECT_STORE_OK(change.change(retry, h));
      EXPECT_STORE_OK(retry->End());
      EXPECT_NE(unchanged, state());
    }
  }
}

// A reader that read only a database's field list, not its records, does not go stale at its
// first change when someone else committed meanwhile: it begins again at the newest state, and
// its change lands, with the counts right. Unless the databases or field lists it read have
// changed since: then it is stale as any other, and nothing of it lands.
TEST(StoreReliabilityTest, AReaderOfFieldListsOnlyBeginsAgainAtItsFirstChange) {
  static const struct {
    const char* name;
    std::function<void(DatabaseService*, const std::filesystem::path&)> commit;
    Status::Kind result;
    const char* counter_after;  // records/fields/Count of the first record
  } kCases[] = {
      {"a vote through the store",
       [](DatabaseService* service, const std::filesystem::path&) {
         ASSERT_STORE_OK(Increment(Client(service->NewDatabases(SessionKind::kWrite).get())));
       },
       Status::Kind::kOk, "2/1/1"},
      {"a change outside the store",
       [](DatabaseService*, const std::filesystem::path& folder) {
         sqlite3* raw = nullptr;
         ASSERT_EQ(SQLITE_OK, sqlite3_open((folder / "store.sqlite3").c_str(), &raw));
         EXPECT_EQ(SQLITE_OK, sqlite3_exec(raw, "UPDATE vyn_databases SET change_count=7", nullptr,
                                           nullptr, nullptr));
         sqlite3_close(raw);
       },
       Status::Kind::kOk, "2/1/0"},
      {"a field added through the store",
       [](DatabaseService* service, const std::filesystem::path&) {
         auto databases = service->NewDatabases(SessionKind::kWrite);
         Client db(databases.get());
         uint32_t h = 0;
         ASSERT_STORE_OK(db->Start(""));
         ASSERT_STORE_OK(db->Open(kCounter, &h));
         ASSERT_STORE_OK(db->AddField(h, "More", kUnsignedField));
         ASSERT_STORE_OK(db->End());
       },
       Status::Kind::kStale, "1/2/0"},
      {"a database made through the store",
       [](DatabaseService* service, const std::filesystem::path&) {
         auto databases = service->NewDatabases(SessionKind::kWrite);
         Client db(databases.get());
         uint32_t h = 0;
         ASSERT_STORE_OK(db->Start(""));
         ASSERT_STORE_OK(db->Open("__VYNDB__Other__", &h));
         ASSERT_STORE_OK(db->End());
       },
       Status::Kind::kStale, "1/1/0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    auto service = OpenService(folder.path());
    MakeCounter(service.get());

    auto databases = service->NewDatabases(SessionKind::kRead);
    Client db(databases.get());
    uint32_t h = 0;
    ASSERT_STORE_OK(db->Start(""));
    ASSERT_STORE_OK(db->Open(kCounter, &h));
    ASSERT_EQ(1u, db.FieldCount(h));
    c.commit(service.get(), folder.path());

    Status s = db->NewRecord(h);
    if (s.ok()) s = db->AddRecord(h);
    ASSERT_EQ(c.result, s.kind()) << s.ToString();
    if (s.ok()) {
      EXPECT_EQ(2u, db.RecordCount(h));
      EXPECT_STORE_OK(db->End());
    } else {
      EXPECT_EQ(Status::Kind::kStale, db->End().kind());
    }
    databases.reset();
    EXPECT_EQ(c.counter_after, CounterNow(service.get()));
  }
}

// A message that has committed a change cannot be run again, so its later sessions begin as
// writers: a commit elsewhere between their read and their write leaves them standing (were they
// readers, the rerun would repeat the first session's vote).
TEST(StoreReliabilityTest, SessionsAfterACommittedChangeBeginAsWriters) {
  TempFolder folder;
  auto service = OpenService(folder.path());
  MakeCounter(service.get());
  const std::string file = (folder.path() / "store.sqlite3").string();
  int runs = 0;
  Status s = RunMessage(
      service.get(),
      [&file](Client db) {
        Status s = Increment(db);
        uint32_t h = 0;
        if (s.ok()) s = db->Start("");
        if (s.ok()) s = db->Open(kCounter, &h);
        if (s.ok()) s = db.First(h);
        if (!s.ok()) return s;
        // A writer outside the store: refused while this session writes, as it should be.
        sqlite3* raw = nullptr;
        if (sqlite3_open(file.c_str(), &raw) == SQLITE_OK) {
          sqlite3_exec(raw, "UPDATE vyn_databases SET change_count=change_count+1", nullptr,
                       nullptr, nullptr);
        }
        sqlite3_close(raw);
        s = db.SetUnsigned(h, "Count", db.Unsigned(h, "Count") + 1);
        if (s.ok()) s = db->UpdateRecord(h);
        return s.ok() ? db->End() : s;
      },
      &runs);
  EXPECT_STORE_OK(s);
  EXPECT_EQ(1, runs);
  EXPECT_EQ("1/1/2", CounterNow(service.get()));
}

// A writer in the middle of its session (lock held, changes not committed) holds up no reader:
// each reads the last committed state and ends while the writer is still open.
TEST(StoreReliabilityTest, ReadersGoOnWhileAWriterHoldsItsSession) {
  TempFolder folder;
  auto service = OpenService(folder.path());
  MakeCounter(service.get());
  for (SessionKind kind : {SessionKind::kRead, SessionKind::kWrite}) {
    auto writing = service->NewDatabases(kind);
    Client writer(writing.get());
    uint32_t w = 0;
    ASSERT_STORE_OK(writer->Start(""));
    ASSERT_STORE_OK(writer->Open(kCounter, &w));
    ASSERT_STORE_OK(writer.First(w));
    uint32_t before = writer.Unsigned(w, "Count");
    ASSERT_STORE_OK(writer.SetUnsigned(w, "Count", before + 1));
    ASSERT_STORE_OK(writer->UpdateRecord(w));

    // Two readers open at once, on this thread: a reader that waited would fail after the
    // lock's time limit.
    auto first = service->NewDatabases(SessionKind::kRead);
    auto second = service->NewDatabases(SessionKind::kRead);
    for (Databases* reading : {first.get(), second.get()}) {
      Client reader(reading);
      uint32_t r = 0;
      ASSERT_STORE_OK(reader->Start(""));
      ASSERT_STORE_OK(reader->Open(kCounter, &r));
      ASSERT_STORE_OK(reader.First(r));
      EXPECT_EQ(before, reader.Unsigned(r, "Count"));
      EXPECT_EQ(1u, reader.RecordCount(r));
    }
    EXPECT_STORE_OK(first->End());
    EXPECT_STORE_OK(second->End());
    EXPECT_STORE_OK(writer->End());
    EXPECT_EQ("1/1/" + std::to_string(before + 1), CounterNow(service.get()));
  }
}

// Counts are cached by the change count they hold for. A reader on an older snapshot counts
// what it sees, and that count must never be handed to a session that sees the newer state.
TEST(StoreReliabilityTest, AnOldSnapshotsCountsStayWithItsSnapshot) {
  TempFolder folder;
  auto service = OpenService(folder.path());
  MakeCounter(service.get());
  auto older = service->NewDatabases(SessionKind::kRead);
  Client old_reader(older.get());
  uint32_t h = 0;
  ASSERT_STORE_OK(old_reader->Start(""));
  ASSERT_STORE_OK(old_reader->Open(kCounter, &h));
  ASSERT_STORE_OK(old_reader.First(h));

  ASSERT_STORE_OK(RunMessage(service.get(), [](Client db) {
    uint32_t w = 0;
    Status s = db->Start("");
    if (s.ok()) s = db->Open(kCounter, &w);
    if (s.ok()) s = db->NewRecord(w);
    if (s.ok()) s = db->AddRecord(w);
    return s.ok() ? db->End() : s;
  }));

  EXPECT_EQ(1u, old_reader.RecordCount(h));
  ASSERT_STORE_OK(old_reader->Search(h, "Count='0'"));
  EXPECT_EQ(1u, old_reader.SearchCount(h));
  auto newer = service->NewDatabases(SessionKind::kRead);
  Client new_reader(newer.get());
  ASSERT_STORE_OK(new_reader->Start(""));
  ASSERT_STORE_OK(new_reader->Open(kCounter, &h));
  EXPECT_EQ(2u, new_reader.RecordCount(h));
  ASSERT_STORE_OK(new_reader->Search(h, "Count='0'"));
  EXPECT_EQ(2u, new_reader.SearchCount(h));
  EXPECT_STORE_OK(new_reader->End());
  EXPECT_STORE_OK(old_reader->End());
}

// Two people submit the same quiz at once: exactly one grade record is stored.
TEST(StoreReliabilityTest, RacingUniqueValuesStoreOnlyOne) {
  TempFolder folder;
  auto service = OpenService(folder.path());
  {
    auto databases = service->NewDatabases(SessionKind::kWrite);
    Client db(databases.get());
    uint32_t h = 0;
    ASSERT_STORE_OK(db->Start(""));
    ASSERT_STORE_OK(db->Open("__VYNDB__Grades__", &h));
    ASSERT_STORE_OK(db->AddField(h, "ID", 0x06060019));
    ASSERT_STORE_OK(db->End());
  }
  constexpr int kRacers = 16;
  std::atomic<int> stored{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kRacers; ++i) {
    threads.emplace_back([&, i] {
      Status s = RunMessage(service.get(), [i](Client db) {
        uint32_t h = 0;
        Status s = db->Start("");
        if (s.ok()) s = db->Open("__VYNDB__Grades__", &h);
        if (s.ok()) s = db->NewRecord(h);
        if (s.ok()) s = db.SetText(h, "ID", i % 2 ? "student-7" : "STUDENT-7");
        if (s.ok()) s = db->AddRecord(h);
        Status ended = db->End();
        return s.ok() ? ended : s;
      });
      if (s.ok()) ++stored;
      if (s.kind() == Status::Kind::kUnique) ++refused;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(1, stored.load());
  EXPECT_EQ(kRacers - 1, refused.load());
}

// A process killed in the middle of a session: what was committed is there, the half session
// is not, and the file is sound.
TEST(StoreReliabilityTest, KilledProcessKeepsCommittedSessionsOnly) {
  TempFolder folder;
  constexpr int kCommitted = 20;
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    std::string error;
    StoreConfig config;
    config.data_folder = folder.path();
    auto service = DatabaseService::Open(config, &error);
    if (!service) _exit(2);
    for (int i = 0; i < kCommitted; ++i) {
      auto databases = service->NewDatabases(SessionKind::kRead);
      Client db(databases.get());
      uint32_t h = 0;
      if (!db->Start("").ok() || !db->Open("__VYNDB__Guestbook__", &h).ok()) _exit(3);
      if (db.FieldCount(h) == 0 && !db->AddField(h, "Entry", 0x00070000).ok()) _exit(4);
      if (!db->NewRecord(h).ok() || !db.SetText(h, "Entry", "committed").ok() ||
          !db->AddRecord(h).ok() || !db->End().ok()) {
        _exit(5);
      }
    }
    auto databases = service->NewDatabases(SessionKind::kRead);
    Client db(databases.get());
    uint32_t h = 0;
    if (!db->Start("").ok() || !db->Open("__VYNDB__Guestbook__", &h).ok()) _exit(6);
    // Enough to spill uncommitted pages into the log before the kill.
    const std::string entry(4096, 'h');
    for (int i = 0; i < 2000; ++i) {
      if (!db->NewRecord(h).ok() || !db.SetText(h, "Entry", entry).ok() || !db->AddRecord(h).ok()) {
        _exit(7);
      }
    }
    if (!db->AddField(h, "Half", 0x00020000).ok()) _exit(8);
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(9);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ssize_t got = read(ready[0], &byte, 1);
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(1, got) << "the child stopped early: " << WEXITSTATUS(status);
  ASSERT_TRUE(WIFSIGNALED(status));

  auto service = OpenService(folder.path());
  auto databases = service->NewDatabases(SessionKind::kRead);
  Client db(databases.get());
  uint32_t h = 0;
  ASSERT_STORE_OK(db->Start(""));
  ASSERT_STORE_OK(db->Open("__VYNDB__Guestbook__", &h));
  EXPECT_EQ(1u, db.FieldCount(h));
  EXPECT_EQ(static_cast<uint32_t>(kCommitted), db.RecordCount(h));
  ASSERT_STORE_OK(db->Search(h, "Entry<>'committed'"));
  EXPECT_EQ(0u, db.SearchCount(h));
  ASSERT_STORE_OK(db->End());

  sqlite3* raw = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open((folder.path() / "store.sqlite3").c_str(), &raw));
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr));
  ASSERT_EQ(SQLITE_ROW, sqlite3_step(check));
  EXPECT_STREQ("ok", reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
  sqlite3_finalize(check);
  sqlite3_close(raw);
}

}  // namespace
}  // namespace host::store
