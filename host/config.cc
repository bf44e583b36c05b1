/*
 * Loads an optional TOML file over a Config that already holds defaults or command-line values,
 * then offers separate checks that need the whole result. LoadConfigFile first refuses any
 * top-level key missing from the fixed key lists, then applies each key through small helper
 * lambdas; absent keys leave their fields alone, and the first error stops the load. CheckConfig
 * judges how keys combine, so it runs after everything has been merged. ParseListen splits
 * HOST:PORT text for the listeners, and PrepareFolders resolves both folders and keeps the data
 * folder out of the site. A build without VYN_HAVE_TOML can only refuse a file.
 */
#include "host/config.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "host/log.h"
#include "host/server/request_builder.h"

#ifdef VYN_HAVE_TOML
#include <toml++/toml.h>
#endif

namespace host {

namespace {

// Every key the file may hold, top level and in each table kind. A key not listed is refused.
const char* const kTopKeys[] = {"site",
                                "data",
                                "listen",
                                "module",
                                "https_listen",
                                "tls_certificate",
                                "tls_key",
                                "redirect_to_https",
                                "access_log",
                                "error_log",
                                "log_level",
                                "hostname_lookups",
                                "admin_password",
                                "trusted_proxies",
                                "trusted_origins",
                                "max_value_bytes",
                                "cookie_http_only",
                                "cookie_same_site",
                                "virtual_host",
                                "workers",
                                "max_include_depth",
                                "error_template",
                                "region",
                                "data_source"};
// Each [[region]] and [[data_source]] entry is checked against its own list, so a key that is
// valid at the top level is still refused inside a table.
const char* const kRegionKeys[] = {"name", "prefixes"};
const char* const kDataSourceKeys[] = {"name", "kind", "location"};

}  // namespace

#ifdef VYN_HAVE_TOML
namespace {

// Scans the known names linearly for each key and stops at the first unknown one. The where suffix
// names the table in the message, for example "unknown key \"prefix\" in [[region]]". Only the
// table's own keys are checked, not nested ones, and an empty table passes.
template <size_t N>
Status OnlyKnownKeys(const toml::table& table, const char* const (&known)[N], const char* where) {
  for (const auto& [key, node] : table) {
    std::string_view k = key.str();
    if (std::find(std::begin(known), std::end(known), k) == std::end(known)) {
      return Status::Invalid(std::string("configuration: unknown key \"") + std::string(k) + "\"" +
                             where);
    }
  }
  return Status::Ok();
}

}  // namespace
#endif

// Fields are only overwritten for keys present in the file. The two table arrays are appended with
// push_back, so entries already in config are kept.
Status LoadConfigFile(const std::filesystem::path& file, Config* config) {
#ifdef VYN_HAVE_TOML
  toml::table table;
  try {
    // toml++ reports a syntax error by throwing parse_error; it becomes Invalid with the line
    // where the error begins.
    table = toml::parse_file(file.string());
  } catch (const toml::parse_error& e) {
    return Status::Invalid("configuration " + file.string() + ": " + std::string(e.description()) +
                           " (line " + std::to_string(e.source().begin.line) + ")");
  }
  Status st = OnlyKnownKeys(table, kTopKeys, "");
  if (!st.ok()) return st;
  // A present key that holds anything but text is Invalid. An absent key leaves *out as it was.
  auto text = [&](const char* key, std::string* out) -> Status {
    if (auto node = table[key]) {
      auto v = node.value<std::string>();
      if (!v) return Status::Invalid(std::string("configuration: ") + key + " must be text");
      *out = *v;
    }
    return Status::Ok();
  };
  auto path = [&](const char* key, std::filesystem::path* out) -> Status {
    std::string v;
    Status s = text(key, &v);
    // table[key] is tested again so that an absent key does not overwrite the path with the empty
    // string text() left in v. A present "" does set an empty path.
    if (s.ok() && table[key]) *out = v;
    return s;
  };
  auto flag = [&](const char* key, bool* out) -> Status {
    if (auto node = table[key]) {
      // value_exact refuses anything but a real boolean, so 1 or "yes" fail instead of being
      // converted.
      auto v = node.value_exact<bool>();
      if (!v)
        return Status::Invalid(std::string("configuration: ") + key + " must be true or false");
      *out = *v;
    }
    return Status::Ok();
  };
  auto number = [&](const char* key, int64_t low, int64_t high, int64_t* out) -> Status {
    if (auto node = table[key]) {
      // value_exact<int64_t> refuses floats and text, so workers = 2.5 and workers = "8" fail. The
      // bounds are inclusive: workers = 1024 passes and 1025 fails.
      auto v = node.value_exact<int64_t>();
      if (!v || *v < low || *v > high) {
        return Status::Invalid(std::string("configuration: ") + key + " must be a number " +
                               std::to_string(low) + ".." + std::to_string(high));
      }
      *out = *v;
    }
    return Status::Ok();
  };
  // Takes a node_view rather than a key so it can also read keys inside [[region]] tables. A
  // present list replaces the whole contents of *out, and an empty list empties it.
  auto strings = [](toml::node_view<toml::node> node, const char* key,
                    std::vector<std::string>* out) -> Status {
    if (!node) return Status::Ok();
    auto* arr = node.as_array();
    if (arr == nullptr)
      return Status::Invalid(std::string("configuration: ") + key + " must be a list");
    out->clear();
    for (auto& item : *arr) {
      auto v = item.value<std::string>();
      if (!v) return Status::Invalid(std::string("configuration: ") + key + " must hold text");
      out->push_back(*v);
    }
    return Status::Ok();
  };
  // A present "" turns the listener off and leaves its host and port untouched. Any other text
  // turns it on and is parsed, for example "[::]:8080" gives host "::" and port 8080. A parse
  // error is prefixed with the key's name.
  auto address = [&](const char* key, bool* on, std::string* host, uint16_t* port) -> Status {
    std::string v;
    Status s = text(key, &v);
    if (!s.ok() || !table[key]) return s;
    *on = !v.empty();
    if (v.empty()) return Status::Ok();
    s = ParseListen(v, host, port);
    if (!s.ok()) return Status::Invalid(std::string("configuration: ") + key + ": " + s.message());
    return s;
  };
  // Each step runs only while st is ok, so the first failing key, in this order, is the one
  // reported.
  st = path("site", &config->site_folder);
  if (st.ok()) st = path("data", &config->data_folder);
  if (st.ok())
    st = address("listen", &config->listen_plain, &config->listen_address, &config->listen_port);
  if (st.ok()) st = text("module", &config->module_path);
  if (st.ok())
    st =
        address("https_listen", &config->listen_https, &config->https_address, &config->https_port);
  if (st.ok()) st = path("tls_certificate", &config->tls_certificate);
  if (st.ok()) st = path("tls_key", &config->tls_key);
  if (st.ok()) st = flag("redirect_to_https", &config->redirect_to_https);
  if (st.ok()) st = text("access_log", &config->access_log);
  if (st.ok()) st = text("error_log", &config->error_log);
  if (st.ok()) st = text("log_level", &config->log_level);
  if (st.ok()) st = flag("hostname_lookups", &config->hostname_lookups);
  if (st.ok()) st = text("admin_password", &config->admin_password);
  if (st.ok()) st = text("virtual_host", &config->virtual_host);
  if (st.ok()) st = path("error_template", &config->error_template);
  if (st.ok()) st = strings(table["trusted_proxies"], "trusted_proxies", &config->trusted_proxies);
  if (st.ok()) st = strings(table["trusted_origins"], "trusted_origins", &config->trusted_origins);
  if (st.ok()) st = text("cookie_same_site", &config->cookie_same_site);
  if (st.ok()) st = flag("cookie_http_only", &config->cookie_http_only);
  if (!st.ok()) return st;
  // The normalized form is thrown away: this only tests validity, and the origins stay stored as
  // written.
  for (const auto& origin : config->trusted_origins) {
    std::string normalized;
    if (!server::NormalizeOrigin(origin, &normalized)) {
      return Status::Invalid("configuration: trusted_origins: \"" + origin +
                             "\" is not an origin such as \"https://www.example.org\"");
    }
  }
  const std::string& same_site = config->cookie_same_site;
  // The comparison is case-sensitive, so "lax" fails. An empty string is accepted and means no
  // SameSite attribute.
  if (same_site != "Strict" && same_site != "Lax" && same_site != "None" && !same_site.empty()) {
    return Status::Invalid(
        "configuration: cookie_same_site must be \"Strict\", \"Lax\", \"None\" or \"\"");
  }
  // The current values are copied into int64_t so that number() can leave them alone when a key is
  // absent. All three fields are written back only after every range check has passed.
  int64_t max_value = static_cast<int64_t>(config->max_value_bytes);
  int64_t workers = static_cast<int64_t>(config->workers);
  int64_t depth = config->max_include_depth;
  // A form value may not exceed the largest body server::kMaxBodyBytes allows.
  st = number("max_value_bytes", 1, static_cast<int64_t>(server::kMaxBodyBytes), &max_value);
  if (st.ok()) st = number("workers", 1, 1024, &workers);
  if (st.ok()) st = number("max_include_depth", 0, 64, &depth);
  if (!st.ok()) return st;
  config->max_value_bytes = static_cast<size_t>(max_value);
  config->workers = static_cast<size_t>(workers);
  config->max_include_depth = static_cast<int>(depth);
  // A key that is present but not an array, such as region = 1, is refused. Each table in the
  // array appends one region.
  if (auto node = table["region"]) {
    auto* regions = node.as_array();
    if (regions == nullptr)
      return Status::Invalid("configuration: region must be [[region]] tables");
    for (auto& item : *regions) {
      auto* t = item.as_table();
      if (t == nullptr) return Status::Invalid("configuration: [[region]] must be tables");
      st = OnlyKnownKeys(*t, kRegionKeys, " in [[region]]");
      if (!st.ok()) return st;
      page::Region r;
      // value_or yields "" both when the name is missing and when it is not text, so either case
      // fails the empty-name check. A missing prefixes key leaves the list empty.
      r.name = (*t)["name"].value_or(std::string());
      if (r.name.empty()) return Status::Invalid("configuration: a region needs a name");
      st = strings((*t)["prefixes"], "prefixes", &r.prefixes);
      if (!st.ok()) return st;
      config->regions.push_back(std::move(r));
    }
  }
  if (auto node = table["data_source"]) {
    auto* sources = node.as_array();
    if (sources == nullptr) {
      return Status::Invalid("configuration: data_source must be [[data_source]] tables");
    }
    for (auto& item : *sources) {
      auto* t = item.as_table();
      if (t == nullptr) return Status::Invalid("configuration: [[data_source]] must be tables");
      st = OnlyKnownKeys(*t, kDataSourceKeys, " in [[data_source]]");
      if (!st.ok()) return st;
      store::DataSource s;
      s.name = (*t)["name"].value_or(std::string());
      // kind defaults to "sqlite" and location to "". Neither value is checked here; only the name
      // is required.
      s.kind = (*t)["kind"].value_or(std::string("sqlite"));
      s.location = (*t)["location"].value_or(std::string());
      if (s.name.empty()) return Status::Invalid("configuration: a data source needs a name");
      config->data_sources.push_back(std::move(s));
    }
  }
  return Status::Ok();
#else
  (void)config;
  return Status::Invalid("this build reads no configuration file: " + file.string());
#endif
}

Status CheckConfig(const Config& config) {
  LogLevel level;
  // The level is parsed only to validate the text, and the parsed value is discarded. The order of
  // the checks below decides which message is reported.
  Status st = ParseLogLevel(config.log_level, &level);
  if (!st.ok()) return Status::Invalid("configuration: " + st.message());
  bool has_tls_files = !config.tls_certificate.empty() || !config.tls_key.empty();
  // With HTTPS on, both files are required, so a certificate without a key fails here. With HTTPS
  // off, either file alone fails at the next check.
  if (config.listen_https && (config.tls_certificate.empty() || config.tls_key.empty())) {
    return Status::Invalid("configuration: https_listen needs tls_certificate and tls_key");
  }
  if (has_tls_files && !config.listen_https) {
    return Status::Invalid("configuration: tls_certificate and tls_key need https_listen");
  }
  // This happens when listen = "" appears and no https_listen is given.
  if (!config.listen_plain && !config.listen_https) {
    return Status::Invalid(
        "configuration: listen is \"\" and there is no https_listen: "
        "nothing to listen on");
  }
  if (config.redirect_to_https && !config.listen_https) {
    return Status::Invalid("configuration: redirect_to_https needs https_listen");
  }
  return Status::Ok();
}

Status ParseListen(const std::string& text, std::string* address, uint16_t* port) {
  // The last colon is used so that an IPv6 host keeps its own colons: "[::1]:80" splits into
  // "[::1]" and "80". colon == 0 refuses an empty host such as ":8080".
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return Status::Invalid("listen must be HOST:PORT");
  std::string host = text.substr(0, colon);
  // A host of size 2 or less, such as "[]", is kept as written.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  unsigned value = 0;
  const char* begin = text.data() + colon + 1;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || begin == end || value > 65535) {
    return Status::Invalid("bad port in " + text);
  }
  *address = host;
  *port = static_cast<uint16_t>(value);
  return Status::Ok();
}

// The site folder must already be a directory and is made canonical. With create set, data/files
// and every missing parent are created before the data folder is made canonical. Without create,
// weakly_canonical accepts a missing folder as long as the folder or its parent is a directory.
Status PrepareFolders(Config* config, bool create) {
  std::error_code ec;
  if (config->site_folder.empty() || !std::filesystem::is_directory(config->site_folder, ec)) {
    return Status::NotFound("no site folder " + config->site_folder.string());
  }
  config->site_folder = std::filesystem::canonical(config->site_folder, ec);
  if (config->data_folder.empty()) return Status::Invalid("no data folder given");
  if (create) {
    std::filesystem::create_directories(config->data_folder / "files", ec);
    if (ec)
      return Status::IoError("cannot create " + config->data_folder.string() + ": " + ec.message());
    config->data_folder = std::filesystem::canonical(config->data_folder, ec);
  } else {
    config->data_folder = std::filesystem::weakly_canonical(config->data_folder, ec);
    if (!std::filesystem::is_directory(config->data_folder, ec) &&
        !std::filesystem::is_directory(config->data_folder.parent_path(), ec)) {
      return Status::NotFound("no data folder " + config->data_folder.string() +
                              " and no folder to create it in");
    }
  }
  // The trailing "/" keeps "/srv/site2" from matching "/srv/site". It also makes equal folders
  // match, so data equal to the site is refused just like "/srv/site/data".
  std::string site = config->site_folder.string() + "/";
  std::string data = config->data_folder.string() + "/";
  if (data.compare(0, site.size(), site) == 0) {
    return Status::Invalid("the data folder must not be inside the site folder");
  }
  return Status::Ok();
}

}  // namespace host
