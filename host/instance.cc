/*
 * Builds one Instance step by step: the store, the preferences, optional host-name lookups, the
 * optional module, the mailer, and finally the processor, which is given pointers to all of them.
 * Any failure returns early, and the unique_ptr destroys the partly built instance. The destructor
 * releases the processor, then the module, then the store.
 */
#include "host/instance.h"

#include <random>
#include <string>

#include "host/log.h"
#include "host/mail/outbox.h"

namespace host {

Status Instance::Create(const Config& config, std::unique_ptr<mail::Mailer> mailer,
                        std::unique_ptr<Instance>* result) {
  // The constructor is private, so make_unique cannot be used here.
  std::unique_ptr<Instance> in(new Instance());
  std::string error;
  store::StoreConfig store_config;
  store_config.data_folder = config.data_folder;
  store_config.data_sources = config.data_sources;
  store_config.log = [](const std::string& line) { LogLine("store: " + line); };
  in->database_ = store::DatabaseService::Open(store_config, &error);
  // The early return drops in, which frees everything built so far.
  if (!in->database_) return Status::IoError("store: " + error);
  Status st = bridge::Preferences::Open(config.data_folder / "preferences.txt", &in->preferences_);
  if (!st.ok()) return st;
  in->services_.site_folder = config.site_folder;
  in->services_.files_folder = config.data_folder / "files";
  in->services_.virtual_host = config.virtual_host;
  in->services_.preferences = in->preferences_.get();
  in->services_.database = in->database_.get();
  if (config.hostname_lookups) {
    in->host_names_ = std::make_unique<bridge::HostNames>(bridge::HostNames::Options());
    in->services_.host_names = in->host_names_.get();
  }
  std::random_device rd;
  // Each Instance draws its own random host_id.
  in->services_.host_id = static_cast<uint32_t>(rd());
  if (!config.module_path.empty()) {
    st = bridge::Module::Load(config.module_path, &in->services_, &in->module_);
    if (!st.ok()) return st;
  }
  // Pages never wait for the mail server: its mail goes out from the outbox's own thread.
  in->mailer_ = mailer ? std::move(mailer)
                       : std::make_unique<mail::Outbox>(std::make_unique<mail::SmtpMailer>());
  page::ProcessorOptions options;
  options.regions = config.regions;
  options.max_include_depth = config.max_include_depth;
  options.mailer = in->mailer_.get();
  options.admin_password = config.admin_password;
  options.error_template = config.error_template;
  // The processor keeps raw pointers to services_, the module and the mailer, which is why it is
  // released first in the destructor.
  in->processor_ =
      std::make_unique<page::Processor>(&in->services_, in->module_.get(), std::move(options));
  *result = std::move(in);
  return Status::Ok();
}

Instance::~Instance() {
  // The processor goes before the module it points to, and the module is unloaded while the store
  // is still open.
  processor_.reset();
  module_.reset();  // VTrm while the store is still open
  database_.reset();
}

}  // namespace host
