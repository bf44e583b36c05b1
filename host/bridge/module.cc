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

VYNCode Module::Send(CallState* state) const {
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
