// The host's database services, as the module's database callback reaches them.
//
// A DatabaseService is made once per host process from the store configuration and is shared by
// every worker thread. Each module message (tag or action) that may use the database gets its own
// DatabaseCalls from NewCalls(); the bridge hands every database-callback call of that message to
// it. A DatabaseCalls is used by one thread at a time and is destroyed when the message ends
// (which ends any database session the module left open, rolling it back).
//
// The host's own result codes (misuse, malformed searches, engine failures) are listed in
// host/store/result_codes.h; sqlite_store.h describes sessions, locking and durability.
#ifndef VYN_HOST_STORE_DATABASE_SERVICE_H_
#define VYN_HOST_STORE_DATABASE_SERVICE_H_

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vyn/abi.h"

namespace host::store {

// A named data source of the configuration, chosen by a tag's odbcDataSource parameter.
struct DataSource {
  std::string name;      // matched as the tag writes it
  std::string kind;      // "sqlite" or "postgresql"
  std::string location;  // sqlite: database file; postgresql: connection string
};

struct StoreConfig {
  std::filesystem::path data_folder;     // the embedded store lives here; never inside the site
  std::vector<DataSource> data_sources;  // named sources; none means only the embedded store
  // Receives the text of engine failures (SQL, paths, the engine's message) for the host's log;
  // the module only ever sees a result code. May be empty. Called from any thread.
  std::function<void(const std::string&)> log;
};

// Answers the database services of one module message.
class DatabaseCalls {
 public:
  virtual ~DatabaseCalls() = default;

  // One call of the database callback: selector and slots exactly as the boundary header
  // describes them. Returns 0 or a result code (VNtF, VUnq, VBOF, VEOF, VBtS or the host's own).
  virtual VYNCode Call(VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3, VYNSlot a4,
                       VYNSlot a5, VYNSlot a6) = 0;
};

class DatabaseService {
 public:
  virtual ~DatabaseService() = default;

  // Opens the store described by config. On failure returns null and sets *error.
  static std::unique_ptr<DatabaseService> Open(const StoreConfig& config, std::string* error);

  // Thread-safe.
  virtual std::unique_ptr<DatabaseCalls> NewCalls() = 0;
};

}  // namespace host::store

#endif  // VYN_HOST_STORE_DATABASE_SERVICE_H_
