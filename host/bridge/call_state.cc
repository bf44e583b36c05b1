#include "host/bridge/call_state.h"

namespace host::bridge {

store::DatabaseCalls* CallState::Database() {
  if (!database_ && services != nullptr && services->database != nullptr) {
    database_ = services->database->NewCalls();
  }
  return database_.get();
}

}  // namespace host::bridge
