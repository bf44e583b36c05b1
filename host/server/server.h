// The HTTP/1.1 server (plain, TLS, or both): accepts connections, reads requests within the
// limits, serves static files and runs pages, then writes the response and keeps the connection
// for the next request when the client allows.
//
// Connection code only reads, calls and writes; what a request means is decided by the request
// builder, the router and the page processor, none of which sees a socket. One access-log line
// is written per request.
//
// Threading: each connection belongs to one of io_threads lanes, and a lane is run by one thread
// at a time: Run()'s calling thread and io_threads - 1 more start on them. A page runs on its
// connection's thread, so a page whose tags only compute and read the local store crosses no
// thread. A page about to wait (the store's writer lock, a host-name lookup; host/waiting.h)
// first gives its lane to one of `workers` spare threads, so the lane's other connections go on
// being served, and becomes a spare itself once its answer is handed back. Stop() may be called
// from any thread or a signal handler's strand: the listener closes, idle connections close,
// requests in flight finish, then Run() returns.
#ifndef VYN_HOST_SERVER_SERVER_H_
#define VYN_HOST_SERVER_SERVER_H_

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/page/processor.h"
#include "host/server/cookie_policy.h"
#include "host/server/limits.h"
#include "host/server/request_builder.h"
#include "host/status.h"

namespace host::server {

struct ServerOptions {
  bool plain = true;  // listen for plain HTTP on address:port
  std::string address = "127.0.0.1";
  uint16_t port = 8080;  // 0: any free port (see Server::port())
  bool https = false;    // listen for HTTPS on https_address:https_port
  std::string https_address = "127.0.0.1";
  uint16_t https_port = 0;                // 0: any free port (see Server::https_port())
  std::filesystem::path tls_certificate;  // PEM chain, server certificate first
  std::filesystem::path tls_key;          // PEM, without passphrase
  bool redirect_to_https = false;    // plain HTTP answers every request with a redirect to HTTPS
  size_t workers = kDefaultWorkers;  // spare threads for lanes whose thread waits in a page
  size_t io_threads = 0;             // 0: one per processor
  std::chrono::milliseconds header_timeout = kHeaderReadTimeout;
  RequestPolicy request;  // trusted proxies and origins, value size limit
  CookiePolicy cookies;   // attributes added to the module's cookies
  bool access_log = true;
  bool handle_signals = false;  // stop on SIGINT / SIGTERM, reopen the logs on SIGHUP
};

class Server {
 public:
  // REQUIRES: processor outlives the Server.
  Server(ServerOptions options, const page::Processor* processor,
         std::filesystem::path site_folder);
  ~Server();

  // Loads the TLS certificate and key (when HTTPS is on), binds and listens. On failure nothing
  // is listening.
  Status Listen();
  // The ports bound (after Listen).
  uint16_t port() const;
  uint16_t https_port() const;
  // Serves until Stop(). REQUIRES: Listen() succeeded.
  void Run();
  // Graceful stop; thread-safe, idempotent.
  void Stop();

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace host::server

#endif  // VYN_HOST_SERVER_SERVER_H_
