#include "host/store/database_service.h"

namespace host::store {
namespace {

// Until the embedded store is built every database service fails as the boundary allows.
class UnavailableCalls : public DatabaseCalls {
 public:
  VYNCode Call(VYNCode, VYNSlot, VYNSlot, VYNSlot, VYNSlot, VYNSlot, VYNSlot) override {
    return VYN_VUnk;
  }
};

class UnavailableService : public DatabaseService {
 public:
  std::unique_ptr<DatabaseCalls> NewCalls() override { return std::make_unique<UnavailableCalls>(); }
};

}  // namespace

std::unique_ptr<DatabaseService> DatabaseService::Open(const StoreConfig&, std::string*) {
  return std::make_unique<UnavailableService>();
}

}  // namespace host::store
