// The host's configuration: command-line values, optionally completed by a TOML file.
//
// Every setting has a default, so no file is needed; a key the host does not know is an error
// (a misspelt key would otherwise be silently ignored). The file's keys (all optional; the
// command line's --site, --data, --listen, --module and --workers win over the file):
//   site = "/usr/share/vynhost/site"  # the site folder
//   data = "/var/lib/vynhost"         # the data folder
//   listen = "127.0.0.1:8080"         # plain HTTP; "" for none (then https_listen is needed)
//   module = "/usr/lib/vynhost/libannex.so"  # "" for none; default: the installed module
//   https_listen = "0.0.0.0:8443"     # HTTPS, with tls_certificate and tls_key (PEM files)
//   tls_certificate = "/etc/ssl/certs/site.pem"  # the chain, server certificate first
//   tls_key = "/etc/ssl/private/site.key"
//   redirect_to_https = false         # plain HTTP answers every request with a redirect
//   access_log = "/var/log/vynhost/access.log"  # "" or "-": standard error
//   error_log = "/var/log/vynhost/error.log"    # "" or "-": standard error
//   log_level = "info"                # the error log's: "error", "warning" or "info"
//   hostname_lookups = false          # REMOTE_HOST from a forward-confirmed reverse lookup
//   admin_password = "..."            # turns the preferences page on
//   trusted_proxies = ["127.0.0.1"]   # peers whose X-Forwarded-For names the client
//   trusted_origins = ["https://www.example.org"]  # other origins whose posts are accepted
//   max_value_bytes = 65536           # longest form value (or name) taken, once decoded
//   cookie_http_only = true           # add HttpOnly to the module's cookies
//   cookie_same_site = "Lax"          # add SameSite: "Strict", "Lax", "None" or "" (none)
//   virtual_host = "www.example.org"  # VVrH; default: the request's Host
//   workers = 8                       # spare threads for pages that wait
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
  bool listen_plain = true;  // false: HTTPS only
  std::string listen_address = "127.0.0.1";
  uint16_t listen_port = 8080;
  bool listen_https = false;
  std::string https_address;
  uint16_t https_port = 0;
  std::filesystem::path tls_certificate;
  std::filesystem::path tls_key;
  bool redirect_to_https = false;
  std::string access_log;  // "" or "-": standard error
  std::string error_log;
  std::string log_level = "info";
  bool hostname_lookups = false;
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
// not parse, an unknown key, or a key of the wrong type or out of range; the message names the
// key.
Status LoadConfigFile(const std::filesystem::path& file, Config* config);

// Checks what only the whole configuration can tell: HTTPS has its certificate and key (and
// plain HTTP is on, or HTTPS is), a redirect has somewhere to go, the log level is known.
Status CheckConfig(const Config& config);

// Parses "HOST:PORT" (IPv6 in brackets).
Status ParseListen(const std::string& text, std::string* address, uint16_t* port);

// Checks the folders: the site exists; the data folder is created when missing and is neither
// the site nor inside it (it would be served). Makes both absolute and canonical. With create
// false nothing is created (vynhost check): a missing data folder is fine when its parent exists.
Status PrepareFolders(Config* config, bool create = true);

}  // namespace host

#endif  // VYN_HOST_CONFIG_H_
