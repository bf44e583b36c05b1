// A loaded module: the shared object, its entry point and what it registered at VIni.
//
// Load() opens the shared object by path, sends VIni once and records the registrations; the
// destructor sends VTrm and closes it. Send() delivers one message with a CallState as the
// context's user data and may be called from many threads at once (the module's contract).
// The registration data is read-only after Load().
#ifndef VYN_HOST_BRIDGE_MODULE_H_
#define VYN_HOST_BRIDGE_MODULE_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/bridge/call_state.h"
#include "host/status.h"
#include "vyn/abi.h"

namespace host::bridge {

struct TagRegistration {
  std::string name;
  uint32_t flags = 0;
  bool container() const { return (flags & VYN_TAG_CONTAINER) != 0; }
};

struct Registration {
  std::string name;
  std::string version;
  std::string author;
  std::string tracking_url;
  std::vector<TagRegistration> tags;
  std::string action_name;  // as the module registered it
  std::string action_path;  // the URL path written back (under the reserved prefix)
};

// The reserved URL prefix of the host's own pages: the action and the preferences page.
inline constexpr std::string_view kReservedPrefix = "/_vyn/";
inline constexpr std::string_view kActionPrefix = "/_vyn/action/";

class Module {
 public:
  // Loads the module at path and initialises it with services (which must outlive the Module).
  // A VIni answered non-zero is logged, not fatal: the registrations made are kept.
  static Status Load(const std::string& path, const HostServices* services,
                     std::unique_ptr<Module>* result);
  ~Module();

  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const Registration& registration() const { return registration_; }
  // The registered tag of that name, letter case ignored; null when none.
  const TagRegistration* FindTag(std::string_view name) const;

  // Sends one message; REQUIRES: state outlives the call. Returns the module's result.
  // A tag or action whose database session went stale is sent a second time, as if the first
  // had never happened; a call site whose last call wrote begins its sessions as writers, so
  // that it is not (see the comment in module.cc, which says why both are sound).
  VYNCode Send(CallState* state) const;

  // Tag and action calls sent since Load, and how many of them ran twice (their first run went
  // stale).
  uint64_t calls() const { return calls_.load(std::memory_order_relaxed); }
  uint64_t reruns() const { return reruns_.load(std::memory_order_relaxed); }

 private:
  Module(void* handle, VYNProcessRequest entry, const HostServices* services)
      : handle_(handle), entry_(entry), services_(services) {}

  VYNCode Deliver(CallState* state) const;
  // The number of a tag's or action's call site (see module.cc), never 0.
  static uint64_t CallSite(const CallState& state);

  void* handle_;
  VYNProcessRequest entry_;
  const HostServices* services_;
  Registration registration_;
  // Call sites whose last call wrote: a site's number sits in the slot its number picks, until
  // a call there that does not write clears it or another writing site takes the slot.
  static constexpr size_t kWriterSites = 4096;
  mutable std::array<std::atomic<uint64_t>, kWriterSites> writer_sites_{};
  mutable std::atomic<uint64_t> calls_{0};
  mutable std::atomic<uint64_t> reruns_{0};
};

}  // namespace host::bridge

#endif  // VYN_HOST_BRIDGE_MODULE_H_
