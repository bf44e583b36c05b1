// The store's cost for one tag-like database cycle, through the operations the bridge makes for
// the module's database calls: start, open, search Name='...' AND Display='1' ORDER BY
// VYNIDFIELD DESC, (count), move to the first record, skip to the page, read 20 text fields,
// close, end.
//
// The guest book holds 501,000 entries: 1,000 under the name 'small', the rest under 'large',
// interleaved. It is built once into $TMPDIR/vyn_store_bench/ and reused by later runs.
//
//   Cycle/<matches>/<count>/<page>   the cycle; count 1 adds VSRC (cached while nothing changes)
//   ColdCount/<matches>              VSRC right after a change made the cached count stale
//   Direct/<matches>/<count>/<page>  the same work with SQLite prepared statements on the same
//                                    file and layout: the floor for this backend
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>

#include "host/store/database_service.h"
#include "host/store/store_test_util.h"

namespace {

using host::store::DatabaseService;
using host::store::StoreConfig;
using host::store::testing::Client;

constexpr int kSmall = 1000;
constexpr int kTotal = 501000;
constexpr int kPageSize = 20;
constexpr char kDatabase[] = "__VYNDB__GuestbookDB__";

std::filesystem::path Folder() {
  return std::filesystem::temp_directory_path() / "vyn_store_bench";
}

DatabaseService* Service() {
  static std::unique_ptr<DatabaseService> service = [] {
    std::filesystem::path folder = Folder();
    bool fresh = !std::filesystem::exists(folder / "complete");
    if (fresh) std::filesystem::remove_all(folder);
    std::string error;
    StoreConfig config;
    config.data_folder = folder;
    auto opened = DatabaseService::Open(config, &error);
    if (!opened) {
      std::fprintf(stderr, "store: %s\n", error.c_str());
      std::abort();
    }
    if (fresh) {
      std::fprintf(stderr, "building the guest book (%d entries)...\n", kTotal);
      auto databases = opened->NewDatabases(host::store::SessionKind::kWrite);
      Client db(databases.get());
      uint32_t h = 0;
      db->Start("");
      db->Open(kDatabase, &h);
      db->AddField(h, "Name", 0x02060019);
      db->AddField(h, "Display", 0x02010000);
      db->AddField(h, "Date", 0x00050004);
      db->AddField(h, "Entry", 0x00070000);
      const std::string entry =
          "<p>A visitor wrote a few kind words about the site, about seventy bytes.</p>";
      for (int i = 0; i < kTotal; ++i) {
        db->NewRecord(h);
        db.SetText(h, "Name", i % (kTotal / kSmall) == 0 ? "small" : "large");
        db.SetSigned(h, "Display", 1);
        db.SetText(h, "Date", "2461000.5");
        db.SetText(h, "Entry", entry);
        if (!db->AddRecord(h).ok()) std::abort();
      }
      db->Close(h);
      if (!db->End().ok()) std::abort();
      std::FILE* done = std::fopen((folder / "complete").c_str(), "w");
      if (done) std::fclose(done);
    }
    return opened;
  }();
  return service.get();
}

const char* NameFor(int matches) { return matches == kSmall ? "small" : "large"; }

void Cycle(benchmark::State& state) {
  const int matches = static_cast<int>(state.range(0));
  const bool count = state.range(1) != 0;
  const int page = static_cast<int>(state.range(2));
  DatabaseService* service = Service();
  const std::string expression =
      std::string("Name='") + NameFor(matches) + "' AND Display='1' ORDER BY VYNIDFIELD DESC";
  size_t bytes = 0;
  for (auto _ : state) {
    auto databases = service->NewDatabases(host::store::SessionKind::kRead);
    Client db(databases.get());
    uint32_t h = 0;
    if (!db->Start("").ok() || !db->Open(kDatabase, &h).ok()) std::abort();
    if (db.FieldCount(h) == 0) std::abort();
    if (!db->Search(h, expression).ok()) std::abort();
    if (count && db.SearchCount(h) != static_cast<uint32_t>(matches)) std::abort();
    if (!db.First(h).ok()) std::abort();
    if (page > 1 && !db->Skip(h, (page - 1) * kPageSize).ok()) std::abort();
    host::store::Value text;
    for (int i = 0; i < kPageSize; ++i) {
      if (!db->GetValue(h, "Entry", host::store::ValueForm::kText, &text).ok()) std::abort();
      bytes += std::get<std::string>(text).size();
      if (!db.Next(h).ok()) break;
    }
    db->Close(h);
    if (!db->End().ok()) std::abort();
  }
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(Cycle)
    ->ArgNames({"matches", "count", "page"})
    ->Args({kSmall, 0, 1})
    ->Args({kTotal - kSmall, 0, 1})
    ->Args({kSmall, 1, 1})
    ->Args({kTotal - kSmall, 1, 1})
    ->Args({kSmall, 0, 50})
    ->Args({kTotal - kSmall, 0, 100})
    ->Unit(benchmark::kMicrosecond);

// A committed change between iterations makes every count stale, so each VSRC counts.
void ColdCount(benchmark::State& state) {
  const int matches = static_cast<int>(state.range(0));
  DatabaseService* service = Service();
  const std::string expression =
      std::string("Name='") + NameFor(matches) + "' AND Display='1' ORDER BY VYNIDFIELD DESC";
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto databases = service->NewDatabases(host::store::SessionKind::kWrite);
      Client db(databases.get());
      uint32_t h = 0;
      db->Start("");
      db->Open(kDatabase, &h);
      db->NewRecord(h);
      db.SetText(h, "Name", "other");
      db->AddRecord(h);
      db->End();
    }
    auto databases = service->NewDatabases(host::store::SessionKind::kRead);
    Client db(databases.get());
    uint32_t h = 0;
    db->Start("");
    db->Open(kDatabase, &h);
    db->Search(h, expression);
    state.ResumeTiming();
    if (db.SearchCount(h) != static_cast<uint32_t>(matches)) std::abort();
    state.PauseTiming();
    db->End();
    state.ResumeTiming();
  }
}
BENCHMARK(ColdCount)
    ->ArgNames({"matches"})
    ->Arg(kSmall)
    ->Arg(kTotal - kSmall)
    ->Unit(benchmark::kMillisecond);

// The same page read with hand-written prepared statements: one connection, BEGIN IMMEDIATE,
// optional count(*), SELECT ... LIMIT 20 OFFSET skip, COMMIT.
void Direct(benchmark::State& state) {
  const int matches = static_cast<int>(state.range(0));
  const bool count = state.range(1) != 0;
  const int page = static_cast<int>(state.range(2));
  Service();  // builds the file
  sqlite3* db = nullptr;
  if (sqlite3_open((Folder() / "store.sqlite3").c_str(), &db) != SQLITE_OK) std::abort();
  sqlite3_busy_timeout(db, 10000);
  // The guest book is the first database of the file: d1, fields c1..c4 in order.
  sqlite3_stmt *begin, *commit, *counter, *select;
  sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
  sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
  sqlite3_prepare_v2(db, "SELECT count(*) FROM d1 WHERE c1=? AND c2=?", -1, &counter, nullptr);
  if (sqlite3_prepare_v2(db,
                         "SELECT id, c4 FROM d1 WHERE c1=? AND c2=? ORDER BY id DESC "
                         "LIMIT ? OFFSET ?",
                         -1, &select, nullptr) != SQLITE_OK) {
    std::abort();
  }
  size_t bytes = 0;
  for (auto _ : state) {
    sqlite3_step(begin);
    sqlite3_reset(begin);
    if (count) {
      sqlite3_bind_text(counter, 1, NameFor(matches), -1, SQLITE_STATIC);
      sqlite3_bind_int(counter, 2, 1);
      sqlite3_step(counter);
      if (sqlite3_column_int(counter, 0) < matches) std::abort();
      sqlite3_reset(counter);
    }
    sqlite3_bind_text(select, 1, NameFor(matches), -1, SQLITE_STATIC);
    sqlite3_bind_int(select, 2, 1);
    sqlite3_bind_int(select, 3, kPageSize);
    sqlite3_bind_int(select, 4, (page - 1) * kPageSize);
    while (sqlite3_step(select) == SQLITE_ROW) {
      std::string text(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                       sqlite3_column_bytes(select, 1));
      bytes += text.size();
    }
    sqlite3_reset(select);
    sqlite3_step(commit);
    sqlite3_reset(commit);
  }
  benchmark::DoNotOptimize(bytes);
  for (sqlite3_stmt* s : {begin, commit, counter, select}) sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(Direct)
    ->ArgNames({"matches", "count", "page"})
    ->Args({kSmall, 0, 1})
    ->Args({kTotal - kSmall, 0, 1})
    ->Args({kSmall, 1, 1})
    ->Args({kTotal - kSmall, 1, 1})
    ->Args({kSmall, 0, 50})
    ->Args({kTotal - kSmall, 0, 100})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
