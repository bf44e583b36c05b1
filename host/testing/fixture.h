// Test support: a temporary site and data folder, the probe module loaded behind a Processor,
// and a recording mailer. Header-only so that it stays out of the host library.
#ifndef VYN_HOST_TESTING_FIXTURE_H_
#define VYN_HOST_TESTING_FIXTURE_H_

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "host/bridge/module.h"
#include "host/bridge/preferences.h"
#include "host/log.h"
#include "host/mail/mailer.h"
#include "host/page/processor.h"
#include "host/store/database_service.h"

namespace host::testing {

// A folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("vynhost-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
    path_ = std::filesystem::canonical(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class RecordingMailer : public mail::Mailer {
 public:
  Status Send(const mail::MailMessage& m) override {
    std::lock_guard<std::mutex> lock(mu_);
    sent_.push_back(m);
    return Status::Ok();
  }
  std::vector<mail::MailMessage> sent() {
    std::lock_guard<std::mutex> lock(mu_);
    return sent_;
  }

 private:
  std::mutex mu_;
  std::vector<mail::MailMessage> sent_;
};

// Captures the host log while alive.
class LogCapture {
 public:
  LogCapture() {
    old_ = SetLogSink([this](std::string_view line) {
      std::lock_guard<std::mutex> lock(mu_);
      lines_.emplace_back(line);
    });
  }
  ~LogCapture() { SetLogSink(std::move(old_)); }
  // Safe while servers still write to the log.
  bool Contains(std::string_view text) const {
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& l : lines_) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  LogSink old_;
  mutable std::mutex mu_;
  std::vector<std::string> lines_;  // guarded by mu_
};

// A module behind a Processor, over a temporary site, with the embedded store in its data
// folder (the probe module by default; tag tests pass the real one).
class ProbeHost {
 public:
  explicit ProbeHost(page::ProcessorOptions options = {},
                     const char* module_path = VYN_PROBE_MODULE) {
    site_ = dir_.path() / "site";
    data_ = dir_.path() / "data";
    std::filesystem::create_directories(site_);
    std::filesystem::create_directories(data_ / "files");
    bridge::Preferences::Open(data_ / "preferences.txt", &prefs_);
    services_.site_folder = site_;
    services_.files_folder = data_ / "files";
    services_.host_id = 4242;
    services_.preferences = prefs_.get();
    store::StoreConfig store_config;
    store_config.data_folder = data_;
    std::string error;
    database_ = store::DatabaseService::Open(store_config, &error);
    services_.database = database_.get();
    status_ = bridge::Module::Load(module_path, &services_, &module_);
    options.clock = [] { return page::LocalTime{2002, 3, 7, 17, 5, 9}; };
    options.mailer = &mailer_;
    processor_ = std::make_unique<page::Processor>(&services_, module_.get(), std::move(options));
  }

  bridge::Response Render(const std::string& text, bridge::Request request = {}) {
    if (request.path == "/") request.path = "/page.html";
    bridge::Response response;
    processor_->ProcessPageText(request, text, &response);
    return response;
  }

  bridge::Response Handle(const bridge::Request& request) {
    bridge::Response response;
    processor_->Handle(request, &response);
    return response;
  }

  const Status& load_status() const { return status_; }
  const std::filesystem::path& site() const { return site_; }
  const std::filesystem::path& data() const { return data_; }
  bridge::Module* module() { return module_.get(); }
  bridge::Preferences* prefs() { return prefs_.get(); }
  bridge::HostServices* services() { return &services_; }
  page::Processor* processor() { return processor_.get(); }
  RecordingMailer& mailer() { return mailer_; }

 private:
  TempDir dir_;
  std::filesystem::path site_;
  std::filesystem::path data_;
  std::unique_ptr<bridge::Preferences> prefs_;
  std::unique_ptr<store::DatabaseService> database_;
  bridge::HostServices services_;
  Status status_;
  std::unique_ptr<bridge::Module> module_;
  RecordingMailer mailer_;
  std::unique_ptr<page::Processor> processor_;
};

}  // namespace host::testing

#endif  // VYN_HOST_TESTING_FIXTURE_H_
