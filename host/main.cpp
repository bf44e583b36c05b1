// vynhost: serves a site folder over HTTP and HTTPS and runs the module's tags in its pages.
//
//   vynhost serve --site DIR --data DIR [--listen HOST:PORT] [--module PATH] [--config FILE]
//   vynhost render PAGE --site DIR [--data DIR] [--arg N=V]... [--cookie N=V]... [--cgi N=V]...
//                  [--user NAME --password PW] [--method GET|POST] [--module PATH]
//   vynhost check --config FILE     vynhost --version
//
// The configuration file is read first; flags on the command line win over it.
#include <boost/asio/ssl/context.hpp>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "host/bridge/form.h"
#include "host/config.h"
#include "host/instance.h"
#include "host/log.h"
#include "host/page/status_page.h"
#include "host/server/server.h"
#include "host/server/tls.h"

// Where the module is looked for when neither --module nor the configuration names one: first
// beside an installed vynhost (VYN_INSTALLED_MODULE, relative to the folder holding the
// executable, e.g. "../lib/vynhost/libannex.so"), then where the build put it.
#ifndef VYN_DEFAULT_MODULE
#define VYN_DEFAULT_MODULE "libannex.so"
#endif
#ifndef VYN_INSTALLED_MODULE
#define VYN_INSTALLED_MODULE "../lib/vynhost/libannex.so"
#endif
#ifndef VYN_VERSION
// The version printed by --version and in the start line when the build defines none.
#define VYN_VERSION "0"
#endif

namespace {

// The default module paths are spliced into the text by literal concatenation, so the help shows
// the paths of this build.
const char kUsage[] =
    "usage:\n"
    "  vynhost serve --site DIR --data DIR [options]\n"
    "  vynhost render PAGE --site DIR [options]\n"
    "  vynhost check --config FILE [options]\n"
    "  vynhost --version\n"
    "\n"
    "serve: serves the site folder over HTTP/1.1 (and HTTPS when configured) until SIGINT or\n"
    "       SIGTERM; SIGHUP reopens the log files.\n"
    "render: processes one page of the site without HTTP and prints the response\n"
    "        (status line, headers, blank line, body) on standard output.\n"
    "check: validates the configuration, the folders, the TLS certificate and key, and loads\n"
    "       the module; prints what is wrong and exits non-zero, or prints \"ok\".\n"
    "\n"
    "common options:\n"
    "  --site DIR          the site folder: .html/.htm files are pages, others static files\n"
    "  --data DIR          the data folder (store, preferences, module files); created when\n"
    "                      missing, never inside the site (default for render: ./data)\n"
    "  --module PATH       the module to load (default: " VYN_INSTALLED_MODULE
    " beside\n"
    "                      an installed vynhost, else " VYN_DEFAULT_MODULE
    ");\n"
    "                      --module none runs without one\n"
    "  --config FILE       a TOML configuration file (site, data, listen, module,\n"
    "                      https_listen, tls_certificate, tls_key, redirect_to_https,\n"
    "                      access_log, error_log, log_level, hostname_lookups,\n"
    "                      admin_password, trusted_proxies, trusted_origins,\n"
    "                      max_value_bytes, cookie_http_only, cookie_same_site,\n"
    "                      virtual_host, workers, max_include_depth, error_template,\n"
    "                      [[region]] name/prefixes, [[data_source]] name/kind/location)\n"
    "  --help              this text\n"
    "\n"
    "serve options:\n"
    "  --listen HOST:PORT  the address to listen on (default 127.0.0.1:8080; port 0: any)\n"
    "  --workers N         spare threads for pages that wait (default 8, or the configuration's)\n"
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

// The result of parsing the command line. data_given records whether a data folder came from the
// file or a flag, so that main can default it for render or refuse serve; request collects the
// inputs of render.
struct Args {
  std::string command;
  std::string page;
  host::Config config;
  std::string config_file;
  bool quiet = false;
  bool state = false;
  bool data_given = false;
  host::bridge::Request request;
};

// Splits at the first '=': "a=b=c" gives a and "b=c", and "a=" gives an empty value. A text with
// no '=' or an empty name ("=x") is refused.
bool SplitPair(const std::string& text, host::bridge::NamedValue* out) {
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  out->name = text.substr(0, eq);
  out->value = text.substr(eq + 1);
  return true;
}

// Every failure exits with 2.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vynhost: %s\n", message.c_str());
  return 2;
}

// Returns 0 to go on, 1 when help or the version was printed (main turns this into exit 0), or 2
// from Fail.
int ParseArgs(int argc, char** argv, Args* a) {
  if (argc < 2) return Fail(std::string("no command\n") + kUsage);
  a->command = argv[1];
  if (a->command == "--help" || a->command == "-h" || a->command == "help") {
    std::fputs(kUsage, stdout);
    return 1;
  }
  if (a->command == "--version" || a->command == "version") {
    std::fputs("vynhost " VYN_VERSION "\n", stdout);
    return 1;
  }
  if (a->command != "serve" && a->command != "render" && a->command != "check") {
    return Fail("unknown command " + a->command);
  }
  // The file first, so that the flags below win over what it says.
  for (int i = 2; i + 1 < argc; ++i) {
    // Only the last --config given is used. The flag is read again in the loop below, where it is
    // skipped.
    if (std::strcmp(argv[i], "--config") == 0) a->config_file = argv[i + 1];
  }
  if (!a->config_file.empty()) {
    host::Status st = host::LoadConfigFile(a->config_file, &a->config);
    if (!st.ok()) return Fail(st.message());
    // A data folder named in the file counts as given, so render does not replace it with ./data.
    a->data_given = !a->config.data_folder.empty();
  }
  std::vector<host::bridge::NamedValue> extra_args;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument as the flag's value and steps past it; at the end of the list it
    // returns false, so the flag falls through to "bad argument".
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
      // "none" empties the path, so no module is loaded.
      a->config.module_path = v == "none" ? "" : v;
    } else if (arg == "--config" && value(&v)) {
      // read above
    } else if (arg == "--listen" && value(&v)) {
      host::Status st = host::ParseListen(v, &a->config.listen_address, &a->config.listen_port);
      if (!st.ok()) return Fail(st.message());
      // Naming an address turns plain HTTP on, whatever the file said.
      a->config.listen_plain = true;
    } else if (arg == "--workers" && value(&v)) {
      // atoi gives 0 for text that is not a number, so "x" is refused here, while "8x" reads as 8.
      int n = std::atoi(v.c_str());
      if (n < 1 || n > 1024) return Fail("--workers must be 1..1024");
      a->config.workers = static_cast<size_t>(n);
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
  // The --arg values go after any others; main later puts the query's arguments in front of them.
  a->request.form.insert(a->request.form.end(), extra_args.begin(), extra_args.end());
  if (a->command == "check" && a->config_file.empty()) return Fail("check needs --config FILE");
  return 0;
}

// The module an installed vynhost ships with, found from the executable's own place, else the
// one the build made.
std::string DefaultModule() {
  std::error_code ec;
  // Reads the executable's path from /proc; when that fails, or nothing exists at the installed
  // path, the build's default is used.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::filesystem::path installed = self.parent_path() / VYN_INSTALLED_MODULE;
    // lexically_normal folds the "..": "/usr/bin/../lib/vynhost/libannex.so" becomes
    // "/usr/lib/vynhost/libannex.so".
    if (std::filesystem::exists(installed, ec)) return installed.lexically_normal().string();
  }
  return VYN_DEFAULT_MODULE;
}

// vynhost check: everything serve would refuse at start, without binding a port, creating a
// folder or opening the store (run as root, it would leave files the service cannot write).
int Check(host::Config config) {
  host::Status st = host::CheckConfig(config);
  // Called with false, unlike the call in main, since check must not create folders.
  if (st.ok()) st = host::PrepareFolders(&config, false);
  if (st.ok() && config.listen_https) {
    // A throwaway context, used only to prove that the certificate and key load.
    boost::asio::ssl::context tls(boost::asio::ssl::context::tls_server);
    st = host::server::LoadTlsContext(config.tls_certificate, config.tls_key, &tls);
  }
  if (st.ok() && !config.module_path.empty()) {
    host::bridge::HostServices services;  // no store: VIni needs none
    services.site_folder = config.site_folder;
    services.files_folder = config.data_folder / "files";
    std::unique_ptr<host::bridge::Module> module;
    // Log lines written while the module loads and unloads are swallowed, and the previous sink is
    // kept so that it can be restored.
    host::LogSink quiet = host::SetLogSink([](std::string_view) {});
    st = host::bridge::Module::Load(config.module_path, &services, &module);
    // A module that loads but registers no tag is reported as invalid.
    if (st.ok() && module->registration().tags.empty()) {
      st = host::Status::Invalid("the module " + config.module_path + " registered no tag");
    }
    // The module is released before the sink is restored, so any lines written during its
    // unloading are swallowed too.
    module.reset();
    host::SetLogSink(std::move(quiet));
  }
  if (!st.ok()) return Fail(st.message());
  std::printf("ok: %s\n", config.module_path.empty() ? "configuration (no module)"
                                                     : "configuration and module");
  return 0;
}

void PrintResponse(const host::bridge::Response& r, bool state) {
  std::string reason =
      r.reason.empty() ? std::string(host::page::ReasonPhrase(r.status)) : r.reason;
  std::cout << "HTTP/1.1 " << r.status << " " << reason << "\r\n";
  // Content-Type is always printed first, before the other headers.
  std::cout << "Content-Type: " << r.content_type << "\r\n";
  for (const auto& h : r.headers) std::cout << h.name << ": " << h.value << "\r\n";
  std::cout << "\r\n" << r.body;
  // The extra sections follow the body, each behind a "---" line.
  if (state) {
    std::cout << "\n--- page variables\n";
    for (const auto& v : r.page_variables) std::cout << v.name << "=" << v.value << "\n";
    std::cout << "--- errors\n";
    for (const auto& e : r.errors)
      std::cout << e.tag << ": " << e.message << " / " << e.explanation << "\n";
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
  // Set before the arguments are parsed, so that a later assignment of module_path, such as
  // --module, replaces it.
  a.config.module_path = DefaultModule();
  int rc = ParseArgs(argc, argv, &a);
  // ParseArgs' 1 (help or version shown) becomes exit 0; 2 stays 2.
  if (rc != 0) return rc == 1 ? 0 : rc;
  if (a.command == "check") return Check(a.config);
  // A relative path, so render uses ./data under the current folder.
  if (a.command == "render" && !a.data_given) a.config.data_folder = "data";
  if (a.command == "serve" && !a.data_given) return Fail("serve needs --data DIR");
  host::Status st = host::CheckConfig(a.config);
  if (!st.ok()) return Fail(st.message());
  // Only serve opens the log files; render and check leave the logs as they are.
  if (a.command == "serve") {
    host::LogTargets logs;
    logs.access_file = a.config.access_log;
    logs.error_file = a.config.error_log;
    // The level text is checked before any file is opened, so a bad level leaves the logs
    // unchanged.
    st = host::ParseLogLevel(a.config.log_level, &logs.level);
    if (st.ok()) st = host::OpenLogs(logs);
    if (!st.ok()) return Fail(st.message());
  }
  // Called without the false that Check passes.
  st = host::PrepareFolders(&a.config);
  if (!st.ok()) return Fail(st.message());
  std::unique_ptr<host::Instance> instance;
  // render says whether each mail reached its server, so it sends them itself; a server queues
  // them (Instance's default).
  std::unique_ptr<host::mail::Mailer> mailer;
  if (a.command == "render") mailer = std::make_unique<host::mail::SmtpMailer>();
  // For serve, mailer is null and Instance chooses how mail is sent.
  st = host::Instance::Create(a.config, std::move(mailer), &instance);
  if (!st.ok()) return Fail(st.message());

  if (a.command == "render") {
    if (a.page.empty()) return Fail("render needs a PAGE such as /index.html");
    host::bridge::Request& req = a.request;
    std::string target = a.page;
    size_t q = target.find('?');
    // substr with npos keeps the whole target when there is no query.
    req.path = target.substr(0, q);
    if (q != std::string::npos) {
      req.query = target.substr(q + 1);
      std::vector<host::bridge::NamedValue> query_args;
      st = host::bridge::ParseUrlEncoded(req.query, &query_args);
      if (!st.ok()) return Fail(st.message());
      // The query's arguments go before the --arg values in the form.
      req.form.insert(req.form.begin(), query_args.begin(), query_args.end());
    }
    // "/" becomes "/index.html", and "/docs/" becomes "/docs/index.html".
    if (!req.path.empty() && req.path.back() == '/') req.path += "index.html";
    host::bridge::Response response;
    instance->processor()->Handle(req, &response);
    // The cookies as a browser would receive them from `serve`.
    host::server::ApplyCookiePolicy({a.config.cookie_http_only, a.config.cookie_same_site}, false,
                                    &response.headers);
    PrintResponse(response, a.state);
    // Exit 1 for a status of 400 or more, else 0.
    return response.status < 400 ? 0 : 1;
  }

  // The server's options are copied from the configuration after the flags have been applied to
  // it.
  host::server::ServerOptions options;
  options.plain = a.config.listen_plain;
  options.address = a.config.listen_address;
  options.port = a.config.listen_port;
  options.https = a.config.listen_https;
  options.https_address = a.config.https_address;
  options.https_port = a.config.https_port;
  options.tls_certificate = a.config.tls_certificate;
  options.tls_key = a.config.tls_key;
  options.redirect_to_https = a.config.redirect_to_https;
  options.workers = a.config.workers;
  options.request.trusted_proxies = a.config.trusted_proxies;
  options.request.trusted_origins = a.config.trusted_origins;
  options.request.max_value_bytes = a.config.max_value_bytes;
  options.cookies.http_only = a.config.cookie_http_only;
  options.cookies.same_site = a.config.cookie_same_site;
  options.access_log = !a.quiet;
  // Per the usage text, SIGINT or SIGTERM stops Run, and SIGHUP reopens the log files.
  options.handle_signals = true;
  host::server::Server server(options, instance->processor(), a.config.site_folder);
  st = server.Listen();
  if (!st.ok()) return Fail(st.message());
  // Bracketed IPv6 addresses, so the URL printed can be pasted.
  auto url = [](const char* scheme, const std::string& address, uint16_t port) {
    std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    return std::string(scheme) + "://" + host + ":" + std::to_string(port) + "/";
  };
  std::string where;
  if (options.plain) where += " at " + url("http", options.address, server.port());
  if (options.https)
    where += (where.empty() ? " at " : " and ") +
             url("https", options.https_address, server.https_port());
  std::printf("vynhost: serving %s%s\n", a.config.site_folder.c_str(), where.c_str());
  // Flushed so that a process reading the pipe sees the line before Run blocks.
  std::fflush(stdout);
  host::LogLine("vynhost " VYN_VERSION ": serving " + a.config.site_folder.string() + where);
  // Returns only once the server has stopped.
  server.Run();
  host::LogLine("vynhost: stopped");
  return 0;
}
