// The host's configuration: command-line values, optionally completed by a TOML file.
//
// Every setting has a default, so no file is needed. The file's keys (all optional):
//   admin_password = "..."            # turns the preferences page on
//   trusted_proxies = ["127.0.0.1"]   # peers whose X-Forwarded-For names the client
//   trusted_origins = ["https://www.example.org"]  # other origins whose posts are accepted
//   max_value_bytes = 65536           # longest form value (or name) taken, once decoded
//   cookie_http_only = true           # add HttpOnly to the module's cookies
//   cookie_same_site = "Lax"          # add SameSite: "Strict", "Lax", "None" or "" (none)
//   virtual_host = "www.example.org"  # VVrH; default: the request's Host
//   workers = 8                       # page worker threads
//   max_include_depth = 8
//   error_template = "/path/error.html"
//   [[region]]       name = "polls"  prefixes = ["/polls/"]
//   [[data_source]]  name = "main"   kind = "sqlite"  location = "/path/main.db"
#ifndef VYN_HOST_CONFIG_H_
#define VYN_HOST_CONFIG_H_

#include <filesystem>
#include <string>
#include <vector>

#include "host/page/processor.h"
#include "host/server/limits.h"
#include "host/status.h"
#include "host/store/database_service.h"

namespace host {

struct Config {
  std::filesystem::path site_folder;
  std::filesystem::path data_folder;
  std::string listen_address = "127.0.0.1";
  uint16_t listen_port = 8080;
  std::string module_path;
  std::string admin_password;
  std::vector<std::string> trusted_proxies;
  std::vector<std::string> trusted_origins;  // checked by server::NormalizeOrigin
  size_t max_value_bytes = server::kDefaultMaxValueBytes;
  bool cookie_http_only = true;
  std::string cookie_same_site = "Lax";
  std::string virtual_host;
  size_t workers = 8;
  int max_include_depth = page::kDefaultMaxIncludeDepth;
  std::filesystem::path error_template;
  std::vector<page::Region> regions;
  std::vector<store::DataSource> data_sources;
};

// Reads the TOML file into *config (keys absent keep their values). Invalid for a file that does
// not parse or a key of the wrong type.
Status LoadConfigFile(const std::filesystem::path& file, Config* config);

// Parses "HOST:PORT" (IPv6 in brackets).
Status ParseListen(const std::string& text, std::string* address, uint16_t* port);

// Checks the folders: the site exists; the data folder is created when missing and is neither
// the site nor inside it (it would be served). Makes both absolute and canonical.
Status PrepareFolders(Config* config);

}  // namespace host

#endif  // VYN_HOST_CONFIG_H_
