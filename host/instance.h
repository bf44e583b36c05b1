// One running host: the store, the preferences, the loaded module, the mailer and the page
// processor, built from a Config in the right order and torn down in reverse (VTrm before the
// store closes). `vynhost serve`, `vynhost render` and the HTTP tests all start one.
#ifndef VYN_HOST_INSTANCE_H_
#define VYN_HOST_INSTANCE_H_

#include <memory>

#include "host/bridge/call_state.h"
#include "host/bridge/module.h"
#include "host/bridge/preferences.h"
#include "host/config.h"
#include "host/mail/mailer.h"
#include "host/page/processor.h"
#include "host/store/database_service.h"

namespace host {

class Instance {
 public:
  // REQUIRES: PrepareFolders(config) succeeded. mailer: null for SMTP through libcurl, sent in
  // the background (mail/outbox.h); a mailer given is called by the page itself.
  static Status Create(const Config& config, std::unique_ptr<mail::Mailer> mailer,
                       std::unique_ptr<Instance>* result);
  ~Instance();

  const page::Processor* processor() const { return processor_.get(); }
  bridge::Preferences* preferences() { return preferences_.get(); }
  const bridge::Module* module() const { return module_.get(); }
  store::DatabaseService* database() { return database_.get(); }

 private:
  Instance() = default;

  std::unique_ptr<store::DatabaseService> database_;
  std::unique_ptr<bridge::Preferences> preferences_;
  std::unique_ptr<bridge::HostNames> host_names_;
  bridge::HostServices services_;
  std::unique_ptr<bridge::Module> module_;
  std::unique_ptr<mail::Mailer> mailer_;
  std::unique_ptr<page::Processor> processor_;
};

}  // namespace host

#endif  // VYN_HOST_INSTANCE_H_
