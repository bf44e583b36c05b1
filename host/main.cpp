// vynhost: serves a site folder over HTTP and runs the module's tags in its pages.
//
//   vynhost serve --site DIR --data DIR [--listen HOST:PORT] [--module PATH] [--config FILE]
//   vynhost render PAGE --site DIR [--data DIR] [--arg N=V]... [--cookie N=V]... [--cgi N=V]...
//                  [--user NAME --password PW] [--method GET|POST] [--module PATH]
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "host/config.h"
#include "host/instance.h"
#include "host/bridge/form.h"
#include "host/log.h"
#include "host/page/status_page.h"
#include "host/server/server.h"

#ifndef VYN_DEFAULT_MODULE
#define VYN_DEFAULT_MODULE "libannex.so"
#endif

namespace {

const char kUsage[] =
    "usage:\n"
    "  vynhost serve --site DIR --data DIR [options]\n"
    "  vynhost render PAGE --site DIR [options]\n"
    "\n"
    "serve: serves the site folder over HTTP/1.1 until SIGINT or SIGTERM.\n"
    "render: processes one page of the site without HTTP and prints the response\n"
    "        (status line, headers, blank line, body) on standard output.\n"
    "\n"
    "common options:\n"
    "  --site DIR          the site folder: .html/.htm files are pages, others static files\n"
    "  --data DIR          the data folder (store, preferences, module files); created when\n"
    "                      missing, never inside the site (default for render: ./data)\n"
    "  --module PATH       the module to load (default: " VYN_DEFAULT_MODULE ");\n"
    "                      --module none runs without one\n"
    "  --config FILE       a TOML configuration file (admin_password, trusted_proxies,\n"
    "                      trusted_origins, max_value_bytes, cookie_http_only,\n"
    "                      cookie_same_site, virtual_host, workers, max_include_depth,\n"
    "                      error_template,\n"
    "                      [[region]] name/prefixes, [[data_source]] name/kind/location)\n"
    "  --help              this text\n"
    "\n"
    "serve options:\n"
    "  --listen HOST:PORT  the address to listen on (default 127.0.0.1:8080; port 0: any)\n"
    "  --workers N         page worker threads (default 8, or the configuration's)\n"
    "  --quiet             no access log\n"
    "\n"
    "render options (PAGE is a site path such as /index.html?a=1):\n"
    "  --method M          GET (default), HEAD or POST\n"
    "  --arg NAME=VALUE    a form argument, after those of PAGE's query (repeatable)\n"
    "  --cookie NAME=VALUE a cookie (repeatable)\n"
    "  --cgi NAME=VALUE    a CGI variable, overriding the host's own (repeatable)\n"
    "  --remote-addr ADDR  the client address (default 127.0.0.1)\n"
    "  --user NAME         Basic credentials: the user name\n"
    "  --password PW       Basic credentials: the password\n"
    "  --state             also print the page variables, reported errors and mails sent\n";

struct Args {
  std::string command;
  std::string page;
  host::Config config;
  std::string config_file;
  bool quiet = false;
  bool state = false;
  bool module_given = false;
  bool data_given = false;
  bool workers_given = false;
  host::bridge::Request request;
};

bool SplitPair(const std::string& text, host::bridge::NamedValue* out) {
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  out->name = text.substr(0, eq);
  out->value = text.substr(eq + 1);
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "vynhost: %s\n", message.c_str());
  return 2;
}

int ParseArgs(int argc, char** argv, Args* a) {
  if (argc < 2) return Fail(std::string("no command\n") + kUsage);
  a->command = argv[1];
  if (a->command == "--help" || a->command == "-h" || a->command == "help") {
    std::fputs(kUsage, stdout);
    return 1;
  }
  if (a->command != "serve" && a->command != "render") return Fail("unknown command " + a->command);
  std::vector<host::bridge::NamedValue> extra_args;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    host::bridge::NamedValue pair;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 1;
    } else if (arg == "--site" && value(&v)) {
      a->config.site_folder = v;
    } else if (arg == "--data" && value(&v)) {
      a->config.data_folder = v;
      a->data_given = true;
    } else if (arg == "--module" && value(&v)) {
      a->config.module_path = v == "none" ? "" : v;
      a->module_given = true;
    } else if (arg == "--config" && value(&v)) {
      a->config_file = v;
    } else if (arg == "--listen" && value(&v)) {
      host::Status st = host::ParseListen(v, &a->config.listen_address, &a->config.listen_port);
      if (!st.ok()) return Fail(st.message());
    } else if (arg == "--workers" && value(&v)) {
      int n = std::atoi(v.c_str());
      if (n < 1 || n > 1024) return Fail("--workers must be 1..1024");
      a->config.workers = static_cast<size_t>(n);
      a->workers_given = true;
    } else if (arg == "--quiet") {
      a->quiet = true;
    } else if (arg == "--state") {
      a->state = true;
    } else if (arg == "--method" && value(&v)) {
      a->request.method = v;
    } else if (arg == "--arg" && value(&v) && SplitPair(v, &pair)) {
      extra_args.push_back(pair);
    } else if (arg == "--cookie" && value(&v) && SplitPair(v, &pair)) {
      a->request.cookies.push_back(pair);
    } else if (arg == "--cgi" && value(&v) && SplitPair(v, &pair)) {
      a->request.cgi.push_back(pair);
    } else if (arg == "--remote-addr" && value(&v)) {
      a->request.remote_addr = v;
    } else if (arg == "--user" && value(&v)) {
      a->request.user = v;
      a->request.has_credentials = true;
    } else if (arg == "--password" && value(&v)) {
      a->request.password = v;
      a->request.has_credentials = true;
    } else if (a->command == "render" && a->page.empty() && !arg.empty() && arg[0] == '/') {
      a->page = arg;
    } else {
      return Fail("bad argument " + arg + " (see --help)");
    }
  }
  a->request.form.insert(a->request.form.end(), extra_args.begin(), extra_args.end());
  return 0;
}

void PrintResponse(const host::bridge::Response& r, bool state) {
  std::string reason = r.reason.empty() ? std::string(host::page::ReasonPhrase(r.status)) : r.reason;
  std::cout << "HTTP/1.1 " << r.status << " " << reason << "\r\n";
  std::cout << "Content-Type: " << r.content_type << "\r\n";
  for (const auto& h : r.headers) std::cout << h.name << ": " << h.value << "\r\n";
  std::cout << "\r\n" << r.body;
  if (state) {
    std::cout << "\n--- page variables\n";
    for (const auto& v : r.page_variables) std::cout << v.name << "=" << v.value << "\n";
    std::cout << "--- errors\n";
    for (const auto& e : r.errors) std::cout << e.tag << ": " << e.message << " / " << e.explanation << "\n";
    std::cout << "--- mails\n";
    for (const auto& m : r.mails) {
      std::cout << "to " << m.to << " via " << m.server << ": " << m.subject
                << (m.delivered ? " (sent)" : " (not sent: " + m.error + ")") << "\n";
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  a.config.module_path = VYN_DEFAULT_MODULE;
  int rc = ParseArgs(argc, argv, &a);
  if (rc != 0) return rc == 1 ? 0 : rc;
  if (!a.config_file.empty()) {
    size_t workers = a.config.workers;
    host::Status st = host::LoadConfigFile(a.config_file, &a.config);
    if (!st.ok()) return Fail(st.message());
    if (a.workers_given) a.config.workers = workers;
  }
  if (a.command == "render" && !a.data_given) a.config.data_folder = "data";
  if (a.command == "serve" && !a.data_given) return Fail("serve needs --data DIR");
  host::Status st = host::PrepareFolders(&a.config);
  if (!st.ok()) return Fail(st.message());
  std::unique_ptr<host::Instance> instance;
  st = host::Instance::Create(a.config, nullptr, &instance);
  if (!st.ok()) return Fail(st.message());

  if (a.command == "render") {
    if (a.page.empty()) return Fail("render needs a PAGE such as /index.html");
    host::bridge::Request& req = a.request;
    std::string target = a.page;
    size_t q = target.find('?');
    req.path = target.substr(0, q);
    if (q != std::string::npos) {
      req.query = target.substr(q + 1);
      std::vector<host::bridge::NamedValue> query_args;
      st = host::bridge::ParseUrlEncoded(req.query, &query_args);
      if (!st.ok()) return Fail(st.message());
      req.form.insert(req.form.begin(), query_args.begin(), query_args.end());
    }
    if (!req.path.empty() && req.path.back() == '/') req.path += "index.html";
    host::bridge::Response response;
    instance->processor()->Handle(req, &response);
    // The cookies as a browser would receive them from `serve`.
    host::server::ApplyCookiePolicy({a.config.cookie_http_only, a.config.cookie_same_site},
                                    &response.headers);
    PrintResponse(response, a.state);
    return response.status < 400 ? 0 : 1;
  }

  host::server::ServerOptions options;
  options.address = a.config.listen_address;
  options.port = a.config.listen_port;
  options.workers = a.config.workers;
  options.request.trusted_proxies = a.config.trusted_proxies;
  options.request.trusted_origins = a.config.trusted_origins;
  options.request.max_value_bytes = a.config.max_value_bytes;
  options.cookies.http_only = a.config.cookie_http_only;
  options.cookies.same_site = a.config.cookie_same_site;
  options.access_log = !a.quiet;
  options.handle_signals = true;
  host::server::Server server(options, instance->processor(), a.config.site_folder);
  st = server.Listen();
  if (!st.ok()) return Fail(st.message());
  std::printf("vynhost: serving %s at http://%s:%u/\n", a.config.site_folder.c_str(),
              options.address.c_str(), static_cast<unsigned>(server.port()));
  std::fflush(stdout);
  server.Run();
  host::LogLine("vynhost: stopped");
  return 0;
}
