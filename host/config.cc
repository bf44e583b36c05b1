#include "host/config.h"

#include <charconv>

#include "host/server/request_builder.h"

#ifdef VYN_HAVE_TOML
#include <toml++/toml.h>
#endif

namespace host {

Status LoadConfigFile(const std::filesystem::path& file, Config* config) {
#ifdef VYN_HAVE_TOML
  toml::table table;
  try {
    table = toml::parse_file(file.string());
  } catch (const toml::parse_error& e) {
    return Status::Invalid("configuration " + file.string() + ": " + std::string(e.description()));
  }
  auto text = [&](const char* key, std::string* out) -> Status {
    if (auto node = table[key]) {
      auto v = node.value<std::string>();
      if (!v) return Status::Invalid(std::string("configuration: ") + key + " must be text");
      *out = *v;
    }
    return Status::Ok();
  };
  auto strings = [](toml::node_view<toml::node> node, const char* key,
                    std::vector<std::string>* out) -> Status {
    if (!node) return Status::Ok();
    auto* arr = node.as_array();
    if (arr == nullptr) return Status::Invalid(std::string("configuration: ") + key + " must be a list");
    out->clear();
    for (auto& item : *arr) {
      auto v = item.value<std::string>();
      if (!v) return Status::Invalid(std::string("configuration: ") + key + " must hold text");
      out->push_back(*v);
    }
    return Status::Ok();
  };
  Status st = text("admin_password", &config->admin_password);
  if (st.ok()) st = text("virtual_host", &config->virtual_host);
  std::string error_template;
  if (st.ok()) st = text("error_template", &error_template);
  if (!error_template.empty()) config->error_template = error_template;
  if (st.ok()) st = strings(table["trusted_proxies"], "trusted_proxies", &config->trusted_proxies);
  if (st.ok()) st = strings(table["trusted_origins"], "trusted_origins", &config->trusted_origins);
  if (st.ok()) st = text("cookie_same_site", &config->cookie_same_site);
  if (!st.ok()) return st;
  for (const auto& origin : config->trusted_origins) {
    std::string normalized;
    if (!server::NormalizeOrigin(origin, &normalized)) {
      return Status::Invalid("configuration: trusted_origins: \"" + origin +
                             "\" is not an origin such as \"https://www.example.org\"");
    }
  }
  const std::string& same_site = config->cookie_same_site;
  if (same_site != "Strict" && same_site != "Lax" && same_site != "None" && !same_site.empty()) {
    return Status::Invalid("configuration: cookie_same_site must be \"Strict\", \"Lax\", \"None\" or \"\"");
  }
  if (auto node = table["cookie_http_only"]) {
    auto v = node.value<bool>();
    if (!v) return Status::Invalid("configuration: cookie_http_only must be true or false");
    config->cookie_http_only = *v;
  }
  if (auto node = table["max_value_bytes"]) {
    auto v = node.value<int64_t>();
    if (!v || *v < 1 || static_cast<uint64_t>(*v) > server::kMaxBodyBytes) {
      return Status::Invalid("configuration: max_value_bytes must be 1.." +
                             std::to_string(server::kMaxBodyBytes));
    }
    config->max_value_bytes = static_cast<size_t>(*v);
  }
  if (auto w = table["workers"].value<int64_t>()) {
    if (*w < 1 || *w > 1024) return Status::Invalid("configuration: workers must be 1..1024");
    config->workers = static_cast<size_t>(*w);
  }
  if (auto d = table["max_include_depth"].value<int64_t>()) {
    if (*d < 0 || *d > 64) return Status::Invalid("configuration: max_include_depth must be 0..64");
    config->max_include_depth = static_cast<int>(*d);
  }
  if (auto* regions = table["region"].as_array()) {
    for (auto& node : *regions) {
      auto* t = node.as_table();
      if (t == nullptr) return Status::Invalid("configuration: [[region]] must be tables");
      page::Region r;
      r.name = (*t)["name"].value_or(std::string());
      if (r.name.empty()) return Status::Invalid("configuration: a region needs a name");
      st = strings((*t)["prefixes"], "prefixes", &r.prefixes);
      if (!st.ok()) return st;
      config->regions.push_back(std::move(r));
    }
  }
  if (auto* sources = table["data_source"].as_array()) {
    for (auto& node : *sources) {
      auto* t = node.as_table();
      if (t == nullptr) return Status::Invalid("configuration: [[data_source]] must be tables");
      store::DataSource s;
      s.name = (*t)["name"].value_or(std::string());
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

Status ParseListen(const std::string& text, std::string* address, uint16_t* port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return Status::Invalid("listen must be HOST:PORT");
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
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

Status PrepareFolders(Config* config) {
  std::error_code ec;
  if (config->site_folder.empty() || !std::filesystem::is_directory(config->site_folder, ec)) {
    return Status::NotFound("no site folder " + config->site_folder.string());
  }
  config->site_folder = std::filesystem::canonical(config->site_folder, ec);
  if (config->data_folder.empty()) return Status::Invalid("no data folder given");
  std::filesystem::create_directories(config->data_folder / "files", ec);
  if (ec) return Status::IoError("cannot create " + config->data_folder.string() + ": " + ec.message());
  config->data_folder = std::filesystem::canonical(config->data_folder, ec);
  std::string site = config->site_folder.string() + "/";
  std::string data = config->data_folder.string() + "/";
  if (data.compare(0, site.size(), site) == 0) {
    return Status::Invalid("the data folder must not be inside the site folder");
  }
  return Status::Ok();
}

}  // namespace host
