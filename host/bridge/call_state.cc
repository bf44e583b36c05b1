#include "host/bridge/call_state.h"

namespace host::bridge {

store::Databases* CallState::Database() {
  if (!database_ && services != nullptr && services->database != nullptr) {
    database_ = services->database->NewDatabases();
  }
  return database_.get();
}

}  // namespace host::bridge
