#include "host/server/server.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include "host/bridge/form.h"
#include "host/bridge/site_files.h"
#include "host/log.h"
#include "host/page/status_page.h"
#include "host/server/content_types.h"
#include "host/server/routing.h"
#include "host/server/tls.h"
#include "host/waiting.h"

namespace host::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

namespace {

// The Date header, formatted once per second per thread.
std::string HttpDate() {
  thread_local std::time_t cached_at = 0;
  thread_local std::string cached;
  std::time_t now = std::time(nullptr);
  if (now == cached_at) return cached;
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  cached_at = now;
  cached = text;
  return cached;
}

std::string LogTime() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%d/%b/%Y:%H:%M:%S %z", &tm);
  return text;
}

// Visitor text in a log line: quotes and control bytes escaped so a line stays one line.
std::string LogSafe(std::string_view s, size_t max = 512) {
  std::string out;
  for (char c : s.substr(0, max)) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '"' || c == '\\') {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", u);
      out += esc;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

// What the server keeps of a connection to close it when stopping, whatever its stream.
class SessionBase {
 public:
  virtual ~SessionBase() = default;
  // Closes the connection on its own thread if it waits for a request.
  virtual void PostCloseIfIdle() = 0;
};

template <class Stream>
class Session;

namespace {

// What a lane's thread does when a page on it is about to wait.
class LaneRunner final : public WaitHandler {
 public:
  explicit LaneRunner(std::function<bool()> hand_off) : hand_off_(std::move(hand_off)) {}
  void BeforeWaiting() override { handed_off_ = hand_off_(); }
  bool handed_off() const { return handed_off_; }

 private:
  std::function<bool()> hand_off_;
  bool handed_off_ = false;
};

// The runner of the lane the calling thread serves, or null.
thread_local LaneRunner* t_lane = nullptr;

// True when the calling thread gave its lane away during the page it is running.
bool HandedOffDuringPage() { return t_lane != nullptr && t_lane->handed_off(); }

}  // namespace

class Server::Impl {
 public:
  Impl(ServerOptions options, const page::Processor* processor, std::filesystem::path site)
      : options_(std::move(options)),
        processor_(processor),
        site_(std::move(site)),
        files_(site_),
        policy_(PolicyFor(options_)),
        tls_(ssl::context::tls_server),
        io_threads_(options_.io_threads != 0
                        ? options_.io_threads
                        : std::max<size_t>(1, std::thread::hardware_concurrency())),
        iocs_(MakeContexts(io_threads_)),
        acceptor_(*iocs_[0]),
        tls_acceptor_(*iocs_[0]),
        signals_(*iocs_[0]),
        spares_(std::max<size_t>(1, options_.workers)),
        free_spares_(spares_) {
    for (auto& ioc : iocs_) work_.emplace_back(asio::make_work_guard(*ioc));
  }

  // The request policy as configured, with the listen address for requests naming no Host.
  static RequestPolicy PolicyFor(const ServerOptions& options) {
    RequestPolicy policy = options.request;
    if (policy.server_name.empty()) policy.server_name = options.address;
    return policy;
  }

  // One context (a lane) per network thread: a connection stays on its lane, and no lock or
  // wake-up is shared between lanes on the request path. A lane is run by one thread at a time,
  // but not always the same one (see HandOff), so the contexts are not told they have a single
  // thread: a response posted from the thread that gave the lane away must wake the one that
  // took it.
  static std::vector<std::unique_ptr<asio::io_context>> MakeContexts(size_t n) {
    std::vector<std::unique_ptr<asio::io_context>> v;
    for (size_t i = 0; i < n; ++i) v.push_back(std::make_unique<asio::io_context>());
    return v;
  }

  Status Listen() {
    Status st;
    if (options_.https) {
      st = LoadTlsContext(options_.tls_certificate, options_.tls_key, &tls_);
      if (st.ok())
        st = Bind(&tls_acceptor_, options_.https_address, options_.https_port, &https_port_);
      if (!st.ok()) return st;
      if (options_.redirect_to_https) policy_.https_redirect_port = https_port_;
    }
    if (options_.plain) st = Bind(&acceptor_, options_.address, options_.port, &port_);
    if (!st.ok()) {
      beast::error_code ec;
      tls_acceptor_.close(ec);
    }
    return st;
  }

  static Status Bind(tcp::acceptor* acceptor, const std::string& address, uint16_t port,
                     uint16_t* bound) {
    beast::error_code ec;
    auto addr = asio::ip::make_address(address, ec);
    if (ec) return Status::Invalid("bad listen address " + address);
    tcp::endpoint ep(addr, port);
    acceptor->open(ep.protocol(), ec);
    if (!ec) acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor->bind(ep, ec);
    if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      beast::error_code ignored;
      acceptor->close(ignored);
      return Status::IoError("cannot listen on " + address + ":" + std::to_string(port) + ": " +
                             ec.message());
    }
    *bound = acceptor->local_endpoint().port();
    return Status::Ok();
  }

  void WaitForSignal() {
    signals_.async_wait([this](beast::error_code ec, int signal) {
      if (ec) return;
      if (signal == SIGHUP) {
        // logrotate has moved the files away: write on in new ones of the same names.
        if (ReopenLogs().ok()) LogLine("logs reopened");
        return WaitForSignal();
      }
      LogLine("stopping: finishing requests in flight");
      Stop();
    });
  }

  void Run() {
    if (options_.handle_signals) {
      signals_.add(SIGINT);
      signals_.add(SIGTERM);
      signals_.add(SIGHUP);
      WaitForSignal();
    }
    if (acceptor_.is_open()) Accept(&acceptor_, false);
    if (tls_acceptor_.is_open()) Accept(&tls_acceptor_, true);
    std::vector<std::thread> threads;
    for (size_t i = 1; i < iocs_.size(); ++i) {
      threads.emplace_back([this, i] { ThreadMain(i); });
    }
    for (size_t i = 0; i < spares_; ++i) threads.emplace_back([this] { ThreadMain(kNoLane); });
    ThreadMain(0);
    for (auto& t : threads) t.join();
  }

  static constexpr size_t kNoLane = SIZE_MAX;

  // Every server thread: runs its lane until it gives the lane away or the lane has finished,
  // then waits as a spare for a lane whose thread waits in a page. Returns when every lane has
  // finished.
  void ThreadMain(size_t lane) {
    for (;;) {
      if (lane == kNoLane) {
        std::unique_lock<std::mutex> lock(threads_mu_);
        spare_cv_.wait(lock, [&] { return !orphans_.empty() || lanes_finished_ == iocs_.size(); });
        if (orphans_.empty()) return;
        lane = orphans_.front();
        orphans_.pop_front();
      }
      bool finished = Serve(lane);
      std::lock_guard<std::mutex> lock(threads_mu_);
      if (finished) {
        if (++lanes_finished_ == iocs_.size()) spare_cv_.notify_all();
      } else {
        ++free_spares_;  // the page that made this thread give its lane away is answered
      }
      lane = kNoLane;
    }
  }

  // Runs one lane's handlers on this thread. True when the lane has finished (the server has
  // stopped and its last connection is gone); false when this thread gave the lane away.
  bool Serve(size_t lane);

  // Called on a lane's thread by a page about to wait: a spare thread takes the lane over, so its
  // other connections are served meanwhile. False when no spare is free: the lane then waits
  // with the page (at most `workers` pages wait at once without holding up a lane).
  bool HandOff(size_t lane) {
    std::lock_guard<std::mutex> lock(threads_mu_);
    if (free_spares_ == 0) return false;
    --free_spares_;
    orphans_.push_back(lane);
    spare_cv_.notify_one();
    return true;
  }

  void Stop() {
    // Set at once, not on the acceptor's lane, which may be busy with a long page: an answer
    // finished from now on already says the connection closes.
    if (stopping_.exchange(true)) return;
    asio::post(acceptor_.get_executor(), [this] {
      beast::error_code ec;
      acceptor_.close(ec);
      tls_acceptor_.close(ec);
      signals_.cancel(ec);
      CloseIdleSessions();
      MaybeFinish();
    });
  }

  void Accept(tcp::acceptor* acceptor, bool tls);
  void CloseIdleSessions();
  void MaybeFinish();
  void Register(SessionBase* s, std::weak_ptr<SessionBase> w);
  void Unregister(SessionBase* s);

  const ServerOptions options_;
  const page::Processor* processor_;
  const std::filesystem::path site_;
  const bridge::SiteFiles files_;
  RequestPolicy policy_;  // set before Run(), read-only after
  ssl::context tls_;      // loaded by Listen() when HTTPS is on
  const size_t io_threads_;
  std::vector<std::unique_ptr<asio::io_context>> iocs_;
  size_t next_context_ = 0;     // round robin for accepted connections (acceptor's thread only)
  tcp::acceptor acceptor_;      // plain HTTP
  tcp::acceptor tls_acceptor_;  // HTTPS
  asio::signal_set signals_;
  const size_t spares_;  // threads that take over a lane whose thread waits in a page
  std::mutex threads_mu_;
  std::condition_variable spare_cv_;
  std::deque<size_t> orphans_;  // lanes handed off and not yet taken
  size_t free_spares_;          // spare threads serving no lane and promised to none
  size_t lanes_finished_ = 0;
  uint16_t port_ = 0;
  uint16_t https_port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex sessions_mu_;
  std::unordered_map<SessionBase*, std::weak_ptr<SessionBase>> sessions_;
  // Keep every context running until the stop has drained all connections.
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work_;
};

// One connection. Stream is beast::tcp_stream (plain HTTP) or TlsStream (HTTPS): the two differ
// only in the handshake before the first request and the close_notify after the last.
template <class Stream>
class Session : public SessionBase, public std::enable_shared_from_this<Session<Stream>> {
 public:
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

  template <class... Context>
  Session(tcp::socket socket, Server::Impl* server, Context&... context)
      : stream_(std::move(socket), context...), server_(server) {
    beast::error_code ec;
    auto peer = Lowest().socket().remote_endpoint(ec);
    peer_ = ec ? std::string("-") : peer.address().to_string();
    auto local = Lowest().socket().local_endpoint(ec);
    local_port_ = ec ? 0 : local.port();
  }
  ~Session() override { server_->Unregister(this); }

  void Start() {
    server_->Register(this, this->weak_from_this());
    asio::dispatch(stream_.get_executor(),
                   beast::bind_front_handler(&Session::Handshake, this->shared_from_this()));
  }

  void PostCloseIfIdle() override {
    asio::post(stream_.get_executor(), [self = this->shared_from_this()] { self->CloseIfIdle(); });
  }

  auto executor() { return stream_.get_executor(); }

 private:
  beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }

  // Runs on the session's strand.
  void CloseIfIdle() {
    if (idle_) {
      beast::error_code ec;
      Lowest().socket().shutdown(tcp::socket::shutdown_both, ec);
      Lowest().close();
    }
  }

  void Handshake() {
    if constexpr (kTls) {
      idle_ = true;  // a stop may close a connection that never finished its handshake
      Lowest().expires_after(server_->options_.header_timeout);
      stream_.async_handshake(ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                self->idle_ = false;
                                // A client that gives up or speaks no TLS: nothing to answer.
                                if (ec) return self->Lowest().close();
                                self->ReadHeader();
                              });
    } else {
      ReadHeader();
    }
  }

  void ReadHeader() {
    if (server_->stopping_) return Close();
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    parser_->body_limit(kMaxBodyBytes);
    idle_ = true;
    Lowest().expires_after(server_->options_.header_timeout);
    http::async_read_header(
        stream_, buffer_, *parser_,
        beast::bind_front_handler(&Session::OnHeader, this->shared_from_this()));
  }

  void OnHeader(beast::error_code ec, size_t) {
    idle_ = false;
    if (ec) return ReadFailed(ec);
    started_ = std::chrono::steady_clock::now();
    // Most requests have no body: go on at once instead of through another read.
    if (parser_->is_done()) return OnRequest(ec, 0);
    Lowest().expires_after(kBodyReadTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     beast::bind_front_handler(&Session::OnRequest, this->shared_from_this()));
  }

  void ReadFailed(beast::error_code ec) {
    // A client that closes, or that the timer cut off, gets no answer: there is no one to read it.
    if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
        ec == asio::error::eof || ec == asio::error::bad_descriptor ||
        ec == ssl::error::stream_truncated) {
      return Close();
    }
    int status = 400;
    if (ec == http::error::header_limit) status = 431;
    if (ec == http::error::body_limit) status = 413;
    method_ = "-";
    target_ = "-";
    SendSimple(status, false);
  }

  void OnRequest(beast::error_code ec, size_t) {
    if (ec) return ReadFailed(ec);
    http::request<http::string_body>& req = parser_->get();
    method_ = std::string(req.method_string());
    target_ = std::string(req.target());
    version_ = req.version();
    keep_alive_ = req.keep_alive();
    head_ = req.method() == http::verb::head;

    RequestFields fields;
    fields.method = req.method_string();
    fields.target = req.target();
    fields.body = req.body();
    fields.peer = peer_;
    fields.local_port = local_port_;
    fields.tls = kTls;
    for (const auto& field : req) {
      fields.headers.push_back({std::string(field.name_string()), std::string(field.value())});
    }
    bridge::Request page;
    Reply refusal;
    if (!BuildRequest(std::move(fields), server_->policy_, &page, &refusal)) {
      return SendReply(refusal);
    }
    user_ = page.has_credentials ? page.user : "-";
    https_ = page.https;

    Route route = RouteRequest(server_->files_, &page);
    switch (route.kind) {
      case RouteKind::kReply: return SendReply(route.reply);
      case RouteKind::kStaticFile: return SendFile(route.fd, route.size, page.path);
      case RouteKind::kHostPage: return RunPage(page, nullptr);
      case RouteKind::kPage: return RunPage(page, &route.text);
    }
  }

  // Pages run here, on the connection's thread: a page is answered without crossing threads.
  // A page that has to wait gives this thread's other connections to a spare thread first
  // (host/waiting.h); its answer then goes back to the thread that serves the connection now.
  // text: the page already read, or null for the host's own pages.
  void RunPage(const bridge::Request& page, const std::string* text) {
    bridge::Response response;
    try {
      if (text != nullptr) {
        server_->processor_->ProcessPageText(page, *text, &response);
      } else {
        server_->processor_->Handle(page, &response);
      }
    } catch (const std::exception& e) {
      LogError(std::string("page failed: ") + e.what());
      response = bridge::Response();
      page::SimplePage(&response, 500, "The page could not be processed.");
    }
    if (HandedOffDuringPage()) {
      asio::post(executor(),
                 [self = this->shared_from_this(), response = std::move(response)]() mutable {
                   self->SendPage(std::move(response));
                 });
      return;
    }
    SendPage(std::move(response));
  }

  void SendPage(bridge::Response r) {
    ApplyCookiePolicy(server_->options_.cookies, https_, &r.headers);
    http::response<http::string_body> res;
    res.version(version_);
    res.result(static_cast<unsigned>(r.status));
    if (!r.reason.empty()) res.reason(r.reason);
    res.set(http::field::server, "vynhost");
    res.set(http::field::date, HttpDate());
    res.set(http::field::content_type, r.content_type);
    for (const auto& h : r.headers) res.insert(h.name, h.value);
    res.body() = std::move(r.body);
    Send(std::move(res));
  }

  void SendReply(const Reply& reply) {
    SendSimple(reply.status, keep_alive_, reply.headers, reply.message);
  }

  // A short page of the host's own: the status, and a message when there is one.
  void SendSimple(int status, bool keep_alive, const std::vector<bridge::NamedValue>& headers = {},
                  std::string_view message = {}) {
    keep_alive_ = keep_alive;
    http::response<http::string_body> res;
    res.version(version_);
    res.result(static_cast<unsigned>(status));
    res.set(http::field::server, "vynhost");
    res.set(http::field::date, HttpDate());
    res.set(http::field::content_type, "text/html; charset=utf-8");
    for (const auto& h : headers) res.set(h.name, h.value);
    bridge::Response page;
    page::SimplePage(&page, status, message);
    res.body() = std::move(page.body);
    Send(std::move(res));
  }

  void Send(http::response<http::string_body> res) {
    bool keep = keep_alive_ && !server_->stopping_;
    res.keep_alive(keep);
    res.prepare_payload();
    status_ = res.result_int();
    bytes_ = res.body().size();
    if (head_) {
      // A HEAD answer announces the length it would have sent and sends no body.
      http::response<http::empty_body> head{res.result(), res.version()};
      head.base() = res.base();
      head.content_length(bytes_);
      bytes_ = 0;
      Write(http::message_generator(std::move(head)), keep);
      return;
    }
    Write(http::message_generator(std::move(res)), keep);
  }

  // Takes ownership of fd.
  void SendFile(int fd, uint64_t size, const std::string& name) {
    beast::error_code ec;
    beast::file_posix file;
    file.native_handle(fd);
    http::file_body::value_type body;
    body.reset(std::move(file), ec);
    if (ec) return SendSimple(404, keep_alive_);
    bool keep = keep_alive_ && !server_->stopping_;
    status_ = 200;
    if (head_) {
      http::response<http::empty_body> res{http::status::ok, version_};
      res.set(http::field::server, "vynhost");
      res.set(http::field::date, HttpDate());
      res.set(http::field::content_type, ContentTypeFor(name));
      res.content_length(size);
      res.keep_alive(keep);
      bytes_ = 0;
      return Write(http::message_generator(std::move(res)), keep);
    }
    http::response<http::file_body> res{std::piecewise_construct, std::make_tuple(std::move(body)),
                                        std::make_tuple(http::status::ok, version_)};
    res.set(http::field::server, "vynhost");
    res.set(http::field::date, HttpDate());
    res.set(http::field::content_type, ContentTypeFor(name));
    res.content_length(size);
    res.keep_alive(keep);
    bytes_ = size;
    Write(http::message_generator(std::move(res)), keep);
  }

  void Write(http::message_generator msg, bool keep) {
    Lowest().expires_after(kWriteTimeout);
    beast::async_write(stream_, std::move(msg),
                       [self = this->shared_from_this(), keep](beast::error_code ec, size_t) {
                         self->OnWrite(ec, keep);
                       });
  }

  void OnWrite(beast::error_code ec, bool keep) {
    if (server_->options_.access_log) {
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - started_)
                    .count();
      LogAccess(peer_ + " - " + LogSafe(user_, 64) + " [" + LogTime() + "] \"" +
                LogSafe(method_, 16) + " " + LogSafe(target_) + " HTTP/" +
                std::to_string(version_ / 10) + "." + std::to_string(version_ % 10) + "\" " +
                std::to_string(status_) + " " + std::to_string(bytes_) + " " + std::to_string(ms) +
                "ms");
    }
    if (ec || !keep) return Close();
    user_ = "-";
    https_ = false;
    ReadHeader();
  }

  void Close() {
    if constexpr (kTls) {
      // close_notify tells the client the response was whole; a client that never reads it
      // is cut off by the timer.
      Lowest().expires_after(kWriteTimeout);
      stream_.async_shutdown(
          [self = this->shared_from_this()](beast::error_code) { self->Lowest().close(); });
    } else {
      beast::error_code ec;
      Lowest().socket().shutdown(tcp::socket::shutdown_send, ec);
      Lowest().close();
    }
  }

  Stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Server::Impl* server_;
  std::string peer_;
  uint16_t local_port_ = 0;
  bool idle_ = false;
  bool keep_alive_ = false;
  bool head_ = false;
  bool https_ = false;  // the request in hand came over HTTPS (directly or through a proxy)
  unsigned version_ = 11;
  std::string method_ = "-";
  std::string target_ = "-";
  std::string user_ = "-";
  unsigned status_ = 0;
  uint64_t bytes_ = 0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

void Server::Impl::Accept(tcp::acceptor* acceptor, bool tls) {
  asio::io_context& target = *iocs_[next_context_++ % iocs_.size()];
  acceptor->async_accept(target, [this, acceptor, tls](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      if (!stopping_ && ec != asio::error::operation_aborted) Accept(acceptor, tls);
      return;
    }
    bool full;
    {
      std::lock_guard<std::mutex> lock(sessions_mu_);
      full = sessions_.size() >= kMaxConnections;
    }
    if (!full && tls) {
      std::make_shared<Session<TlsStream>>(std::move(socket), this, tls_)->Start();
    } else if (!full) {
      std::make_shared<Session<beast::tcp_stream>>(std::move(socket), this)->Start();
    }
    if (!stopping_) Accept(acceptor, tls);
  });
}

bool Server::Impl::Serve(size_t lane) {
  asio::io_context& ioc = *iocs_[lane];
  LaneRunner runner([this, lane] { return HandOff(lane); });
  for (;;) {
    t_lane = &runner;
    t_wait_handler = &runner;
    size_t ran = ioc.run_one();
    t_wait_handler = nullptr;
    t_lane = nullptr;
    if (runner.handed_off()) return false;
    if (ran == 0) return true;
  }
}

void Server::Impl::Register(SessionBase* s, std::weak_ptr<SessionBase> w) {
  std::lock_guard<std::mutex> lock(sessions_mu_);
  sessions_[s] = std::move(w);
}

void Server::Impl::Unregister(SessionBase* s) {
  {
    std::lock_guard<std::mutex> lock(sessions_mu_);
    sessions_.erase(s);
  }
  if (stopping_) asio::post(acceptor_.get_executor(), [this] { MaybeFinish(); });
}

void Server::Impl::CloseIdleSessions() {
  // Collected under the lock, used after it: the last reference to a session may be dropped
  // here, and its destructor takes the lock again.
  std::vector<std::shared_ptr<SessionBase>> live;
  {
    std::lock_guard<std::mutex> lock(sessions_mu_);
    for (auto& [ptr, weak] : sessions_) {
      if (auto s = weak.lock()) live.push_back(std::move(s));
    }
  }
  for (auto& s : live) s->PostCloseIfIdle();
}

// Runs on the acceptor's strand once stopping: when no connection is left, let Run() return.
void Server::Impl::MaybeFinish() {
  bool empty;
  {
    std::lock_guard<std::mutex> lock(sessions_mu_);
    empty = sessions_.empty();
  }
  if (empty) {
    for (auto& w : work_) w.reset();
  }
}

Server::Server(ServerOptions options, const page::Processor* processor,
               std::filesystem::path site_folder)
    : impl_(std::make_unique<Impl>(std::move(options), processor, std::move(site_folder))) {}

Server::~Server() = default;

Status Server::Listen() { return impl_->Listen(); }
uint16_t Server::port() const { return impl_->port_; }
uint16_t Server::https_port() const { return impl_->https_port_; }
void Server::Run() { impl_->Run(); }
void Server::Stop() { impl_->Stop(); }

}  // namespace host::server
