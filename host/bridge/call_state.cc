/*
 * Builds a message's databases from the host service on first use, beginning their sessions as
 * first_session says. StartOver discards the databases, output and held log so a rerun starts
 * clean as a writer, and ReleaseLog writes the held lines out.
 */
#include "host/bridge/call_state.h"

namespace host::bridge {

store::Databases* CallState::Database() {
  if (!database_ && services != nullptr && services->database != nullptr) {
    database_ = services->database->NewDatabases(first_session);
  }
  return database_.get();
}

void CallState::StartOver() {
  database_.reset();
  output.clear();
  held_log.clear();
  first_session = store::SessionKind::kWrite;
}

void CallState::ReleaseLog() {
  for (const auto& [level, line] : held_log) Log(level, line);
  held_log.clear();
}

}  // namespace host::bridge
