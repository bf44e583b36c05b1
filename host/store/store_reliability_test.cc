// Sessions under concurrency and crashes: no lost update, no duplicate past a unique field, no
// half session after a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/store/database_service.h"
#include "host/store/store_test_util.h"

namespace host::store {
namespace {

using testing::Client;
using testing::TempFolder;

std::unique_ptr<DatabaseService> OpenService(const std::filesystem::path& folder) {
  std::string error;
  StoreConfig config;
  config.data_folder = folder;
  auto service = DatabaseService::Open(config, &error);
  EXPECT_NE(nullptr, service) << error;
  return service;
}

// A vote count: each session reads the counter and writes it + 1.
TEST(StoreReliabilityTest, ConcurrentReadModifyWriteLosesNoUpdate) {
  TempFolder folder;
  auto service = OpenService(folder.path());
  {
    auto databases = service->NewDatabases();
    Client db(databases.get());
    uint32_t h = 0;
    ASSERT_STORE_OK(db->Start(""));
    ASSERT_STORE_OK(db->Open("__VYNDB__Counter__", &h));
    ASSERT_STORE_OK(db->AddField(h, "Count", 0x00030000));
    ASSERT_STORE_OK(db->NewRecord(h));
    ASSERT_STORE_OK(db->AddRecord(h));
    ASSERT_STORE_OK(db->End());
  }
  constexpr int kSessions = 64;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kSessions; ++i) {
    threads.emplace_back([&] {
      auto databases = service->NewDatabases();
      Client db(databases.get());
      uint32_t h = 0;
      bool ok = db->Start("").ok() && db->Open("__VYNDB__Counter__", &h).ok() && db.First(h).ok();
      uint32_t count = ok ? db.Unsigned(h, "Count") : 0;
      std::this_thread::yield();  // give another session the chance to interleave, if it could
      ok = ok && db.SetUnsigned(h, "Count", count + 1).ok() && db->UpdateRecord(h).ok() &&
           db->Close(h).ok() && db->End().ok();
      if (!ok) ++failures;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(0, failures.load());
  auto databases = service->NewDatabases();
  Client db(databases.get());
  uint32_t h = 0;
  ASSERT_STORE_OK(db->Start(""));
  ASSERT_STORE_OK(db->Open("__VYNDB__Counter__", &h));
  ASSERT_STORE_OK(db.First(h));
  EXPECT_EQ(static_cast<uint32_t>(kSessions), db.Unsigned(h, "Count"));
  EXPECT_STORE_OK(db->End());
}

// Two people submit the same quiz at once: exactly one grade record is stored.
TEST(StoreReliabilityTest, RacingUniqueValuesStoreOnlyOne) {
  TempFolder folder;
  auto service = OpenService(folder.path());
  {
    auto databases = service->NewDatabases();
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
      auto databases = service->NewDatabases();
      Client db(databases.get());
      uint32_t h = 0;
      if (!db->Start("").ok() || !db->Open("__VYNDB__Grades__", &h).ok()) return;
      db->NewRecord(h);
      db.SetText(h, "ID", i % 2 ? "student-7" : "STUDENT-7");
      Status s = db->AddRecord(h);
      if (s.ok()) ++stored;
      if (s.kind() == Status::Kind::kUnique) ++refused;
      db->End();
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
      auto databases = service->NewDatabases();
      Client db(databases.get());
      uint32_t h = 0;
      if (!db->Start("").ok() || !db->Open("__VYNDB__Guestbook__", &h).ok()) _exit(3);
      if (db.FieldCount(h) == 0 && !db->AddField(h, "Entry", 0x00070000).ok()) _exit(4);
      if (!db->NewRecord(h).ok() || !db.SetText(h, "Entry", "committed").ok() ||
          !db->AddRecord(h).ok() || !db->End().ok()) {
        _exit(5);
      }
    }
    auto databases = service->NewDatabases();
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
  auto databases = service->NewDatabases();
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
