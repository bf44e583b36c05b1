// The state of one module message (VIni, VTag, VAct, VGPr, VSPr, VTrm) while the module runs.
//
// The bridge passes a CallState as the context's user data; every callback the module makes
// during that message reads and writes it. A CallState lives on the stack of the thread that
// sends the message and is never shared, so it needs no lock; what it points at that is shared
// (HostServices, Preferences, the database service) is thread-safe or read-only.
#ifndef VYN_HOST_BRIDGE_CALL_STATE_H_
#define VYN_HOST_BRIDGE_CALL_STATE_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/bridge/host_names.h"
#include "host/bridge/preferences.h"
#include "host/bridge/request.h"
#include "host/log.h"
#include "host/store/database_service.h"
#include "vyn/abi.h"

namespace host::bridge {

struct Registration;

// What the host offers every message; made once at start, read-only afterwards.
struct HostServices {
  std::filesystem::path site_folder;   // absolute, canonical
  std::filesystem::path files_folder;  // absolute; inside the data folder (VUPF)
  uint32_t host_id = 0;                // VGID: unique to this host instance
  std::string virtual_host;            // VVrH; empty: the request's server name
  Preferences* preferences = nullptr;
  store::DatabaseService* database = nullptr;  // null: every database service fails
  HostNames* host_names = nullptr;             // null: REMOTE_HOST is empty (no lookups)
};

// The module tag being processed (VTag message).
struct TagCall {
  std::string name;                    // as written in the page
  std::vector<NamedValue> parameters;  // attributes in order, host tags already expanded
  bool has_body = false;               // a container tag with its end tag
  std::string body;                    // host tags already expanded
};

struct CallState {
  CallState(VYNCode message, const HostServices* services, const Request* request,
            Response* response)
      : message(message), services(services), request(request), response(response) {}

  // The databases of this message, made on first use; destroyed with the state (which rolls back
  // a session the module left open). Null when the host has no store.
  store::Databases* Database();

  // True when a database session of this message read data that changed before it wrote: the
  // message decided on old data and must be run again (Module::Send does).
  bool stale() const { return database_ != nullptr && database_->stale(); }
  // True when a database session of this message changed data (or tried to).
  bool wrote() const { return database_ != nullptr && database_->wrote(); }
  // Forgets what a stale run did here: its databases (rolled back), output and held log lines.
  // The next run's sessions begin as writers.
  void StartOver();
  // Writes the held log lines to the host log.
  void ReleaseLog();

  VYNCode message;
  const HostServices* services;
  const Request* request;         // null for VIni / VTrm
  Response* response;             // null for VIni / VTrm
  const TagCall* tag = nullptr;   // VTag only
  uint32_t tag_place = 0;         // VTag only: how many module tags the page called before it
  std::string action_name;        // VAct only: the action path requested
  std::string region;             // region of the page (VGPr/VSPr/VRPr)
  std::string page_folder = "/";  // site path of the page's folder, ends in "/" (VRCP)
  std::string output;             // everything VWtS wrote

  // How this message's database sessions begin. Module::Send makes a tag or action begin as a
  // reader, for it can run the message again; every other message writes from its start.
  store::SessionKind first_session = store::SessionKind::kWrite;
  // While a run may still be undone, the module's log lines wait here (true), so that a run
  // thrown away leaves no line behind.
  bool hold_log = false;
  std::vector<std::pair<LogLevel, std::string>> held_log;

  // VIni only: where registrations are recorded, and the prefix under which the action path is
  // written back at VRfA.
  Registration* registering = nullptr;
  std::string action_prefix;
  bool action_retry = false;  // the last VRfA was answered VBtS
  std::string pending_action;

 private:
  std::unique_ptr<store::Databases> database_;
};

}  // namespace host::bridge

#endif  // VYN_HOST_BRIDGE_CALL_STATE_H_
