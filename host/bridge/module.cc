#include "host/bridge/module.h"

#include <dlfcn.h>

#include "host/bridge/callbacks.h"
#include "host/bridge/request.h"
#include "host/log.h"

namespace host::bridge {

Status Module::Load(const std::string& path, const HostServices* services,
                    std::unique_ptr<Module>* result) {
  // RTLD_LOCAL: the module's own symbols must not satisfy anyone else's.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    return Status::IoError("cannot load module " + path + ": " + (why ? why : "unknown"));
  }
  auto entry = reinterpret_cast<VYNProcessRequest>(dlsym(handle, VYN_ENTRY_NAME));
  if (entry == nullptr) {
    dlclose(handle);
    return Status::Invalid("module " + path + " does not export " VYN_ENTRY_NAME);
  }
  std::unique_ptr<Module> module(new Module(handle, entry, services));
  CallState state(VYN_VIni, services, nullptr, nullptr);
  state.registering = &module->registration_;
  state.action_prefix = std::string(kActionPrefix);
  VYNCode rc = module->Send(&state);
  if (rc != VYN_OK) LogLine("module " + path + ": VIni answered " + CodeText(rc));
  LogLine("module " + path + ": \"" + module->registration_.name + "\" " +
          module->registration_.version + ", " + std::to_string(module->registration_.tags.size()) +
          " tags");
  *result = std::move(module);
  return Status::Ok();
}

Module::~Module() {
  CallState state(VYN_VTrm, services_, nullptr, nullptr);
  Send(&state);
  dlclose(handle_);
}

const TagRegistration* Module::FindTag(std::string_view name) const {
  for (const auto& tag : registration_.tags) {
    if (EqualsIgnoreCase(tag.name, name)) return &tag;
  }
  return nullptr;
}

// Database sessions of a tag or action begin as readers, so that pages that only read never
// wait for each other or for a writer. A session that read, and then finds at its first change
// that a writer committed in between, is stale: the module has already acted on what it read,
// and may have written output, headers, cookies or page variables from it. So the whole message
// is undone (the store never commits a stale session; the response is put back as it was, the
// output and held log lines dropped) and sent once more with sessions that begin as writers,
// which wait their turn and cannot go stale: a message runs at most twice. Mail is safe without
// more: vynSendMail runs from the output, after the message has stood.
VYNCode Module::Send(CallState* state) const {
  const bool may_rerun = (state->message == VYN_VTag || state->message == VYN_VAct) &&
                         state->response != nullptr && state->services != nullptr &&
                         state->services->database != nullptr;
  if (!may_rerun) return Deliver(state);
  Response before = *state->response;
  state->first_session = store::SessionKind::kRead;
  state->hold_log = true;
  VYNCode rc = Deliver(state);
  if (state->stale()) {
    state->StartOver();
    *state->response = std::move(before);
    rc = Deliver(state);
  }
  state->hold_log = false;
  state->ReleaseLog();
  return rc;
}

VYNCode Module::Deliver(CallState* state) const {
  VYNRequestContext context{};
  context.user_data = state;
  context.message = state->message;
  context.host_callback = &HostCallback;
  context.database_callback = &DatabaseCallback;
  context.allocate = &HostAllocate;
  context.free = &HostFree;
  return entry_(&context);
}

}  // namespace host::bridge
