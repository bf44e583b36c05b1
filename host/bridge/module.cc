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
  if (reruns() > 0) {
    LogLine("module: " + std::to_string(reruns()) + " of " + std::to_string(calls()) +
            " tag and action calls ran twice");
  }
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
//
// Under concurrent writers most readers that go on to write find themselves stale, and a vote or
// a guest book entry would run twice. So a call site whose last call wrote begins its next call
// with writer sessions: it waits once for the lock instead of running twice. A call site is the
// request's method, whether it carried form arguments, the page's path, the tag's place among
// the page's module tags, its name, attributes and body as expanded (an action: its path); a
// submission (a POST) and the page shown after it are different sites. A predicted writer that
// did not write clears the prediction, so its next call reads without the lock again. The
// prediction only ever chooses how the sessions begin: a writer session never goes stale, and a
// reader still goes stale and runs again whenever its snapshot is old at its first change, so a
// wrong guess (a forgotten site, two sites in one slot, a shared slot overwritten by another
// thread) costs time and never correctness.
VYNCode Module::Send(CallState* state) const {
  const bool may_rerun = (state->message == VYN_VTag || state->message == VYN_VAct) &&
                         state->response != nullptr && state->services != nullptr &&
                         state->services->database != nullptr;
  if (!may_rerun) return Deliver(state);
  calls_.fetch_add(1, std::memory_order_relaxed);
  const uint64_t site = CallSite(*state);
  std::atomic<uint64_t>& slot = writer_sites_[site % kWriterSites];
  const bool predicted = slot.load(std::memory_order_relaxed) == site;
  Response before = *state->response;
  state->first_session = predicted ? store::SessionKind::kWrite : store::SessionKind::kRead;
  state->hold_log = true;
  VYNCode rc = Deliver(state);
  if (state->stale()) {
    reruns_.fetch_add(1, std::memory_order_relaxed);
    state->StartOver();
    *state->response = std::move(before);
    rc = Deliver(state);
  }
  state->hold_log = false;
  state->ReleaseLog();
  if (state->wrote()) {
    slot.store(site, std::memory_order_relaxed);
  } else if (predicted) {
    uint64_t expected = site;
    slot.compare_exchange_strong(expected, 0, std::memory_order_relaxed);
  }
  return rc;
}

uint64_t Module::CallSite(const CallState& state) {
  // FNV-1a over the parts, each closed by a byte no part holds.
  uint64_t h = 14695981039346656037ull;
  auto add = [&h](std::string_view text) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;
  };
  add(state.request->method);
  add(state.request->form.empty() ? "-" : "+");
  if (state.tag == nullptr) {
    add(state.action_name);
  } else {
    add(state.request->path);
    add(std::to_string(state.tag_place));
    add(state.tag->name);
    for (const NamedValue& p : state.tag->parameters) {
      add(p.name);
      add(p.value);
    }
    add(state.tag->has_body ? state.tag->body : std::string_view());
  }
  return h == 0 ? 1 : h;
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
