// Test helpers: a temporary data folder and shorthands over a message's Databases. The slot
// codec and its bounds are tested in host/bridge (database_calls_test.cc); here the store's own
// semantics are tested through its slot-free operations.
#ifndef VYN_HOST_STORE_STORE_TEST_UTIL_H_
#define VYN_HOST_STORE_STORE_TEST_UTIL_H_

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "host/status.h"
#include "host/store/database_service.h"

namespace host::store::testing {

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vynstore.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A Status is checked by its text, so a failure shows the store's message.
#define ASSERT_STORE_OK(expr) ASSERT_EQ("OK", (expr).ToString())
#define EXPECT_STORE_OK(expr) EXPECT_EQ("OK", (expr).ToString())

// Shorthands over one message's Databases for what tests do most: set and read values in each
// form, count, and walk a search.
class Client {
 public:
  explicit Client(Databases* db) : db_(db) {}

  Databases* operator->() const { return db_; }

  Status SetText(uint32_t h, std::string_view field, std::string_view text) {
    return db_->SetValue(h, field, Value(std::string(text)));
  }
  Status SetSigned(uint32_t h, std::string_view field, int32_t n) {
    return db_->SetValue(h, field, Value(int64_t{n}));
  }
  Status SetUnsigned(uint32_t h, std::string_view field, uint32_t n) {
    return db_->SetValue(h, field, Value(int64_t{n}));
  }
  Status SetFloat(uint32_t h, std::string_view field, double d) {
    return db_->SetValue(h, field, Value(d));
  }

  // Reads in a form; the marker when the read fails.
  std::string Text(uint32_t h, std::string_view field) {
    Value v;
    return db_->GetValue(h, field, ValueForm::kText, &v).ok() ? std::get<std::string>(v)
                                                              : "<failed>";
  }
  int32_t Signed(uint32_t h, std::string_view field) {
    Value v;
    return db_->GetValue(h, field, ValueForm::kSigned, &v).ok()
               ? static_cast<int32_t>(std::get<int64_t>(v))
               : -999;
  }
  uint32_t Unsigned(uint32_t h, std::string_view field) {
    Value v;
    return db_->GetValue(h, field, ValueForm::kUnsigned, &v).ok()
               ? static_cast<uint32_t>(std::get<int64_t>(v))
               : 999;
  }
  double Float(uint32_t h, std::string_view field) {
    Value v;
    return db_->GetValue(h, field, ValueForm::kFloat, &v).ok() ? std::get<double>(v) : -999;
  }
  Status GetText(uint32_t h, std::string_view field) {
    Value v;
    return db_->GetValue(h, field, ValueForm::kText, &v);
  }

  // Counts; 0 when the count fails.
  uint32_t FieldCount(uint32_t h) {
    uint32_t n = 0;
    db_->FieldCount(h, &n);
    return n;
  }
  uint32_t RecordCount(uint32_t h) {
    int64_t n = 0;
    db_->RecordCount(h, &n);
    return static_cast<uint32_t>(n);
  }
  uint32_t SearchCount(uint32_t h) {
    int64_t n = 0;
    db_->SearchCount(h, &n);
    return static_cast<uint32_t>(n);
  }

  Status First(uint32_t h) { return db_->Move(h, Direction::kFirst); }
  Status Last(uint32_t h) { return db_->Move(h, Direction::kLast); }
  Status Next(uint32_t h) { return db_->Move(h, Direction::kNext); }
  Status Previous(uint32_t h) { return db_->Move(h, Direction::kPrevious); }

 private:
  Databases* db_;
};

// Runs work(Client) as the bridge runs a module message: in databases whose sessions begin as
// readers and, when that run went stale, once more in databases whose sessions begin as
// writers. Returns what the standing run returned; *runs gets 1 or 2.
template <class Work>
Status RunMessage(DatabaseService* service, Work work, int* runs = nullptr) {
  auto databases = service->NewDatabases(SessionKind::kRead);
  Status s = work(Client(databases.get()));
  if (runs != nullptr) *runs = 1;
  if (!databases->stale()) return s;
  databases.reset();
  databases = service->NewDatabases(SessionKind::kWrite);
  if (runs != nullptr) *runs = 2;
  return work(Client(databases.get()));
}

}  // namespace host::store::testing

#endif  // VYN_HOST_STORE_STORE_TEST_UTIL_H_
