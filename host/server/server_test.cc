// vynhost over real HTTP on 127.0.0.1 (port 0), with the probe module.
#include "host/server/server.h"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <future>
#include <thread>

#include "host/instance.h"
#include "host/testing/fixture.h"

namespace host::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// One response as the tests see it. `closed` is set, with `status` left at 0, whenever reading
// failed, so a case that expects a status also fails on a dropped connection.
struct Reply {
  int status = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool closed = false;  // the server closed the connection instead of answering
  // Returns the first header whose name matches without regard to case, or an empty string, so an
  // absent header and an empty one compare the same. Repeated headers such as Set-Cookie must be
  // read from `headers` directly.
  std::string Header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
      if (bridge::EqualsIgnoreCase(n, name)) return v;
    }
    return "";
  }
};

// A client connection that sends raw bytes and reads whole responses.
class Client {
 public:
  // Each Client owns its io_context, so clients run independently and can be driven from separate
  // threads, as in ManyRequestsAtOnceThroughTheModule. connect() without an error_code throws if
  // the server is not listening.
  explicit Client(uint16_t port) : stream_(ioc_) {
    stream_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  }
  // Writes the bytes exactly as given and adds no framing, so a test can send half a request and
  // stop.
  void Send(std::string_view bytes) { asio::write(stream_.socket(), asio::buffer(bytes)); }
  Reply Read(bool head = false) {
    Reply r;
    http::response_parser<http::string_body> parser;
    // 64u << 20 is 67,108,864 bytes, well above the 540,000-byte body of the long quoted-value
    // case.
    parser.body_limit(64u << 20);
    // A HEAD answer declares a Content-Length but carries no body. Without skip the parser would
    // wait for those bytes and swallow the next response.
    parser.skip(head);
    beast::error_code ec;
    // Bounds the whole read to 20 seconds, so a silent server fails the test instead of hanging
    // it.
    stream_.expires_after(std::chrono::seconds(20));
    // buffer_ is a member, so bytes that arrive beyond one response stay there for the next Read
    // on this connection.
    http::read(stream_, buffer_, parser, ec);
    // Any error counts as closed: end of stream, reset, or the 20-second timeout.
    if (ec) {
      r.closed = true;
      return r;
    }
    auto& res = parser.get();
    r.status = res.result_int();
    r.body = res.body();
    // Headers are copied in wire order with duplicates kept.
    for (const auto& f : res)
      r.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    return r;
  }
  // Sends and reads on the same connection, so successive calls test keep-alive.
  Reply Exchange(std::string_view bytes, bool head = false) {
    Send(bytes);
    return Read(head);
  }
  // True when the server closes the connection within the time given.
  bool ClosedWithin(std::chrono::milliseconds limit) {
    char byte;
    stream_.expires_after(limit);
    beast::error_code ec;
    // One byte is enough. If the server sends data, `ec` is clear and the result is false.
    stream_.read_some(asio::buffer(&byte, 1), ec);
    // End of stream or reset counts as closed. A timeout means the connection was still open at
    // the limit.
    return ec && ec != beast::error::timeout;
  }

 private:
  asio::io_context ioc_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
};

// `extra` must be whole header lines, each ending in CRLF. The final CRLF ends the header block.
std::string Get(std::string_view target, std::string_view extra = "") {
  return std::string("GET ") + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
         std::string(extra) + "\r\n";
}

// A form post to Host "x" (port 80).
std::string Post(std::string_view target, std::string_view body, std::string_view extra = "") {
  // Content-Length is computed from body.size(), and `extra` lines go ahead of Content-Type.
  return std::string("POST ") + std::string(target) + " HTTP/1.1\r\nHost: x\r\n" +
         std::string(extra) +
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// Each test gets a fresh site, instance and server on a free port. SetUp starts them and TearDown
// stops them.
class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { StopServer(); }

  // Can be called again after StopServer with another timeout or address. It reuses dir_, so files
  // are rewritten and existing links are kept.
  void Start(std::chrono::milliseconds header_timeout = kHeaderReadTimeout,
             std::string address = "127.0.0.1") {
    Config config;
    config.site_folder = dir_.path() / "site";
    config.data_folder = dir_.path() / "data";
    config.module_path = VYN_PROBE_MODULE;
    config.admin_password = "secret";
    // Maps the region "polls" to /polls/, which PreferencesSwitchATagOffInARegion relies on.
    config.regions = {{"polls", {"/polls/"}}};
    std::filesystem::create_directories(config.site_folder / "polls");
    testing::WriteFile(config.site_folder / "index.html", "<h1>index <probeTag p=1></h1>");
    testing::WriteFile(config.site_folder / "style.css", "body{}");
    testing::WriteFile(config.site_folder / "plain.html", "[{vynArg name=a}]");
    testing::WriteFile(config.site_folder / "img.png", std::string("\x89PNG\r\n", 6));
    testing::WriteFile(config.site_folder / "data.bin", "x");
    testing::WriteFile(config.site_folder / ".hidden", "secret");
    testing::WriteFile(config.site_folder / "args.html", "<probeTag mode=args>|{vynArg name=a}");
    testing::WriteFile(config.site_folder / "cookies.html", "<probeTag mode=headers>");
    testing::WriteFile(config.site_folder / "client.html",
                       "<probeTag mode=request cgi=REMOTE_ADDR cgi=REMOTE_USER cgi=AUTH_TYPE>");
    testing::WriteFile(config.site_folder / "slow.html", "<probeTag mode=sleep ms=300>");
    testing::WriteFile(config.site_folder / "fail.html",
                       "<probeTag mode=fail code=VNAu status=401 challenge='Basic realm=\"r\"'>");
    testing::WriteFile(config.site_folder / "polls" / "index.html", "[<probeTag p=on>]");
    testing::WriteFile(dir_.path() / "outside.html", "outside");
    std::error_code ec;  // a restarted server finds the links made the first time
    // The absolute links pointing outside the site are the escape cases expected to answer 404.
    std::filesystem::create_symlink(dir_.path() / "outside.html",
                                    config.site_folder / "escape.html", ec);
    std::filesystem::create_symlink(dir_.path() / "outside.html", config.site_folder / "escape.txt",
                                    ec);
    // A relative link that stays inside the site is served (absolute links are refused).
    std::filesystem::create_symlink("style.css", config.site_folder / "alias.css", ec);
    ASSERT_TRUE(PrepareFolders(&config).ok());
    ASSERT_TRUE(
        Instance::Create(config, std::make_unique<testing::RecordingMailer>(), &instance_).ok());
    ServerOptions options;
    options.address = address;
    // Port 0 makes the server pick a free port, which is read back into port_ after Listen.
    options.port = 0;
    // Four spare threads. SlowClientIsCutOffAndHoldsNoWorker opens eight slow clients so that they
    // outnumber these.
    options.workers = 4;
    options.header_timeout = header_timeout;
    // The test client connects from loopback and so counts as a proxy. Its X-Forwarded-For
    // therefore becomes REMOTE_ADDR.
    options.request.trusted_proxies = {"127.0.0.1"};
    server_ = std::make_unique<Server>(options, instance_->processor(), config.site_folder);
    ASSERT_TRUE(server_->Listen().ok());
    port_ = server_->port();
    // Run blocks until Stop, so it gets its own thread, and StopServer joins it.
    runner_ = std::thread([this] { server_->Run(); });
  }

  // The null check lets TearDown do nothing after a test has already stopped and reset the server
  // itself. The server is reset before the instance because the Server requires its processor to
  // outlive it.
  void StopServer() {
    if (!server_) return;
    server_->Stop();
    runner_.join();
    server_.reset();
    instance_.reset();
  }

  // Declared first, so it is destroyed after everything that uses its files.
  testing::TempDir dir_;
  // Captures log output so BadInput can look for the access-log line.
  testing::LogCapture log_;
  std::unique_ptr<Instance> instance_;
  std::unique_ptr<Server> server_;
  // Must be joined before destruction, or std::thread terminates the process. StopServer does the
  // join.
  std::thread runner_;
  uint16_t port_ = 0;
};

// All cases share one keep-alive connection, so a response with a wrong length would throw every
// later case off.
TEST_F(HttpTest, StaticFilesAndPages) {
  Client c(port_);
  static const struct {
    const char* target;
    int status;
    const char* type;
    const char* body;  // nullptr: not checked
  } kCases[] = {
      {"/", 200, "text/html; charset=utf-8", "<h1>index [p=1]</h1>"},
      {"/index.html", 200, "text/html; charset=utf-8", "<h1>index [p=1]</h1>"},
      {"/style.css", 200, "text/css; charset=utf-8", "body{}"},
      {"/plain.html?a=%3Cb%3E", 200, "text/html; charset=utf-8", "[&lt;b&gt;]"},  // no worker
      {"/img.png", 200, "image/png", nullptr},
      {"/data.bin", 200, "application/octet-stream", "x"},
      {"/polls", 301, nullptr, nullptr},
      {"/nope.html", 404, nullptr, nullptr},
      {"/.hidden", 404, nullptr, nullptr},
      {"/escape.html", 404, nullptr, nullptr},                   // a link out of the site: page
      {"/escape.txt", 404, nullptr, nullptr},                    // and static file
      {"/alias.css", 200, "text/css; charset=utf-8", "body{}"},  // a link within it is fine
      {"/_vyn/nothing", 404, nullptr, nullptr},
  };
  for (const auto& k : kCases) {
    Reply r = c.Exchange(Get(k.target));  // one keep-alive connection for all
    // Stops at the first closed connection, because every later case on this client would fail
    // too.
    ASSERT_FALSE(r.closed) << k.target;
    EXPECT_EQ(k.status, r.status) << k.target;
    if (k.type) {
      EXPECT_EQ(k.type, r.Header("Content-Type")) << k.target;
    }
    if (k.body) {
      EXPECT_EQ(k.body, r.body) << k.target;
    }
  }
  Reply head = c.Exchange("HEAD /style.css HTTP/1.1\r\nHost: x\r\n\r\n", true);
  EXPECT_EQ(200, head.status);
  // "6" is the size of "body{}", the same length a GET would report.
  EXPECT_EQ("6", head.Header("Content-Length"));
  EXPECT_EQ("", head.body);
  // Shows that no body bytes from the HEAD answer were left on the connection.
  Reply after = c.Exchange(Get("/style.css"));
  EXPECT_EQ("body{}", after.body) << "the HEAD answer carried a body";
  // A folder without its trailing slash is redirected to the path with one.
  EXPECT_EQ("/polls/", c.Exchange(Get("/polls")).Header("Location"));
}

TEST_F(HttpTest, FormsCookiesCredentialsAndHeaders) {
  Client c(port_);
  // Two values for a (the second with + standing for a space) and an empty b.
  std::string body = "a=2&b=&a=3+3";
  Reply post = c.Exchange(
      "POST /args.html?a=1&z=%3Cz%3E HTTP/1.1\r\nHost: x\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_EQ(200, post.status);
  // Per the expected string, the query's a=1 comes before the posted values, %3C%3E and + are
  // decoded, and the empty b appears in neither list.
  EXPECT_EQ("[a=1][a=2][a=3 3](a=1)(z=<z>)(a=2)(a=3 3)|1", post.body);
  Reply cookies = c.Exchange(Get("/cookies.html"));
  EXPECT_EQ(302, cookies.status);
  std::vector<std::string> set_cookies;
  // Compared by exact name because Header() would return only the first Set-Cookie.
  for (const auto& [n, v] : cookies.headers) {
    if (n == "Set-Cookie") set_cookies.push_back(v);
  }
  // Cookies the module sets are kept from scripts and from other sites' requests.
  EXPECT_EQ(
      (std::vector<std::string>{"a=1; HttpOnly; SameSite=Lax", "b=2; HttpOnly; SameSite=Lax"}),
      set_cookies);
  EXPECT_EQ("/elsewhere", cookies.Header("Location"));
  // Expected absent or empty in the response.
  EXPECT_EQ("", cookies.Header("X-Bad"));
  Reply who = c.Exchange(
      Get("/client.html", "Authorization: Basic dXNlcjpwYXNz\r\nX-Forwarded-For: 203.0.113.7\r\n"));
  // REMOTE_ADDR takes the forwarded address because the peer is a trusted proxy.
  EXPECT_EQ("[c absent][REMOTE_ADDR=203.0.113.7][REMOTE_USER=user][AUTH_TYPE=pass]", who.body);
  Reply fail = c.Exchange(Get("/fail.html"));
  EXPECT_EQ(401, fail.status);
  // The page's challenge attribute reaches the client as WWW-Authenticate.
  EXPECT_EQ("Basic realm=\"r\"", fail.Header("WWW-Authenticate"));
}

TEST_F(HttpTest, BadInput) {
  // A 20,001-byte target, expected to be refused with 431.
  std::string long_target = "/" + std::string(20000, 'a');
  std::string many_headers;
  // 10 lines of 68 bytes, 90 of 69 and 300 of 70: 27,890 bytes of headers, answered with 431.
  for (int i = 0; i < 400; ++i)
    many_headers += "X-H" + std::to_string(i) + ": " + std::string(60, 'v') + "\r\n";
  static const struct {
    const char* name;
    std::string request;
    int status;
  } kCases[] = {
      {"long request line", Get(long_target), 431},
      {"headers too large", Get("/", many_headers), 431},
      {"body too large",
       "POST /args.html HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Content-Length: 5000000\r\n\r\n",
       413},
      {"malformed escape in path", Get("/in%zzdex.html"), 400},
      {"truncated escape in path", Get("/index.html%2"), 400},
      {"malformed escape in query", Get("/args.html?a=%G0"), 400},
      {"dot-dot", Get("/../outside.html"), 400},
      {"encoded dot-dot", Get("/%2e%2e/outside.html"), 400},
      {"encoded slash dot-dot", Get("/polls%2f..%2f..%2foutside.html"), 400},
      {"backslash", Get("/polls\\..\\..\\outside.html"), 400},
      {"NUL", Get("/index.html%00.css"), 400},
      {"absolute form", Get("http://evil/index.html"), 400},
      {"unknown method", "DELETE /index.html HTTP/1.1\r\nHost: x\r\n\r\n", 405},
      {"post to a static file",
       "POST /style.css HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
       "Content-Length: 3\r\n\r\na=1",
       405},
      {"other body type",
       "POST /args.html HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\nContent-Length: "
       "3\r\n\r\na=1",
       415},
      {"garbage", "\x01\x02 nonsense\r\n\r\n", 400},
      // The Host names cookie domains and the virtual host: nothing but a host and a port.
      {"Host with a cookie attribute", "GET / HTTP/1.1\r\nHost: evil.example; HttpOnly\r\n\r\n",
       400},
      {"Host with a semicolon", "GET / HTTP/1.1\r\nHost: evil.example;HttpOnly\r\n\r\n", 400},
      {"Host with a comma", "GET / HTTP/1.1\r\nHost: a,b\r\n\r\n", 400},
      {"Host with user info", "GET / HTTP/1.1\r\nHost: user@example.org\r\n\r\n", 400},
      {"Host with a bad port", "GET / HTTP/1.1\r\nHost: example.org:8x\r\n\r\n", 400},
      {"Host with a huge port", "GET / HTTP/1.1\r\nHost: example.org:99999\r\n\r\n", 400},
      {"Host with an open bracket", "GET / HTTP/1.1\r\nHost: [::1\r\n\r\n", 400},
      {"two Host headers", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
      {"posted value too large", Post("/args.html", "a=" + std::string(64 * 1024 + 1, 'v')), 413},
      {"posted name too large", Post("/args.html", std::string(64 * 1024 + 1, 'n') + "=v"), 413},
      // Unsafe requests from other sites carry the visitor's credentials: refused.
      {"cross-site post", Post("/args.html", "a=1", "Sec-Fetch-Site: cross-site\r\n"), 403},
      {"same-site post", Post("/args.html", "a=1", "Sec-Fetch-Site: same-site\r\n"), 403},
      {"cross-site post with a matching Origin",
       Post("/args.html", "a=1", "Sec-Fetch-Site: cross-site\r\nOrigin: http://x\r\n"), 403},
      {"post from another origin", Post("/args.html", "a=1", "Origin: http://evil.example\r\n"),
       403},
      {"post from another port", Post("/args.html", "a=1", "Origin: http://x:8081\r\n"), 403},
      {"post from another scheme", Post("/args.html", "a=1", "Origin: https://x\r\n"), 403},
      {"post from an opaque origin", Post("/args.html", "a=1", "Origin: null\r\n"), 403},
      {"post with a malformed origin", Post("/args.html", "a=1", "Origin: http://x/path\r\n"), 403},
  };
  for (const auto& k : kCases) {
    // A new connection per case, because the server may close after an error answer.
    Client c(port_);
    Reply r = c.Exchange(k.request);
    // Only the status is checked. A dropped connection reads as status 0 and fails.
    EXPECT_EQ(k.status, r.status) << k.name;
  }
  // The access log quotes the request line as sent, before any decoding, followed by the status.
  EXPECT_TRUE(log_.Contains("\"GET /../outside.html HTTP/1.1\" 400")) << "access log line";
}

// Requests a page answers although they look unusual: same-origin posts in all their forms, and
// values that are large only before decoding.
TEST_F(HttpTest, SameOriginPostsAndValuesWithinTheLimit) {
  static const struct {
    const char* name;
    std::string request;
    const char* body;
  } kCases[] = {
      {"no Origin, no Sec-Fetch-Site", Post("/args.html", "a=1"), "[a=1](a=1)|1"},
      {"same-origin", Post("/args.html", "a=1", "Sec-Fetch-Site: same-origin\r\n"), "[a=1](a=1)|1"},
      {"typed by the visitor", Post("/args.html", "a=1", "Sec-Fetch-Site: none\r\n"),
       "[a=1](a=1)|1"},
      {"Origin of the Host", Post("/args.html", "a=1", "Origin: http://x\r\n"), "[a=1](a=1)|1"},
      {"Origin with the default port", Post("/args.html", "a=1", "Origin: HTTP://X:80\r\n"),
       "[a=1](a=1)|1"},
      {"a GET from anywhere", Get("/args.html?a=1", "Sec-Fetch-Site: cross-site\r\n"),
       "[a=1](a=1)|1"},
  };
  // A fresh connection per case, as in BadInput.
  for (const auto& k : kCases) {
    Client c(port_);
    Reply r = c.Exchange(k.request);
    EXPECT_EQ(200, r.status) << k.name;
    EXPECT_EQ(k.body, r.body) << k.name;
  }
  // 60000 quotes are 180000 bytes on the wire: the limit counts what is stored.
  std::string quotes;
  // 60,000 decoded bytes is below the 65,537-byte value refused in BadInput, though the encoded
  // body is larger.
  for (int i = 0; i < 60000; ++i) quotes += "%22";
  Client c(port_);
  Reply r = c.Exchange(Post("/args.html", "a=" + quotes));
  EXPECT_EQ(200, r.status);
  std::string raw(60000, '"');
  std::string escaped;
  // vynArg output escapes each quote to six bytes: 360,000 in all.
  for (int i = 0; i < 60000; ++i) escaped += "&quot;";
  // EXPECT_TRUE with the size keeps a failure from printing hundreds of kilobytes.
  EXPECT_TRUE(r.body == "[a=" + raw + "](a=" + raw + ")|" + escaped) << r.body.size() << " bytes";
}

// "//" would name another page path, hence another login cookie and realm: the visitor is sent
// to the one path (the method and body kept for a post).
TEST_F(HttpTest, RepeatedSlashesRedirectToTheOnePath) {
  // GET gets 301 and POST gets 308. The query string is carried over unchanged, encoded slashes
  // collapse like plain ones, and %20 stays encoded.
  static const struct {
    std::string request;
    int status;
    const char* location;
  } kCases[] = {
      {Get("//index.html"), 301, "/index.html"},
      {Get("/polls//index.html?a=1&b=%20"), 301, "/polls/index.html?a=1&b=%20"},
      {Get("/polls///"), 301, "/polls/"},
      {Get("/polls%2F%2Findex.html"), 301, "/polls/index.html"},
      {Get("//a%20b//c.html"), 301, "/a%20b/c.html"},
      {Post("//args.html", "a=1"), 308, "/args.html"},
  };
  // One connection for all cases, so each redirect must leave the connection usable.
  Client c(port_);
  for (const auto& k : kCases) {
    Reply r = c.Exchange(k.request);
    EXPECT_EQ(k.status, r.status) << k.request;
    EXPECT_EQ(k.location, r.Header("Location")) << k.request;
  }
}

// A listener on an IPv6 socket sees IPv4 visitors as ::ffff:a.b.c.d; the module is given the
// IPv4 form, so allowedIP / deniedIP patterns written for IPv4 still match, and the peer is
// recognised as a trusted proxy.
TEST_F(HttpTest, DualStackListenerGivesIPv4Addresses) {
  StopServer();
  // Restarts on an IPv4-mapped IPv6 address while keeping the same site folder.
  Start(kHeaderReadTimeout, "::ffff:127.0.0.1");  // IPv6 socket, loopback only
  Client c(port_);
  Reply direct = c.Exchange(Get("/client.html"));
  // REMOTE_ADDR arrives in IPv4 form, without the ::ffff: prefix.
  EXPECT_EQ("[c absent][REMOTE_ADDR=127.0.0.1][REMOTE_USER absent][AUTH_TYPE absent]", direct.body);
  // A mapped address in X-Forwarded-For is also reduced to IPv4, and the mapped peer is still
  // recognised as a trusted proxy.
  Reply forwarded = c.Exchange(Get("/client.html", "X-Forwarded-For: ::ffff:203.0.113.7\r\n"));
  EXPECT_EQ("[c absent][REMOTE_ADDR=203.0.113.7][REMOTE_USER absent][AUTH_TYPE absent]",
            forwarded.body);
}

TEST_F(HttpTest, SlowClientIsCutOffAndHoldsNoWorker) {
  StopServer();
  // A 300 ms header timeout, so the slow clients are cut off quickly.
  Start(std::chrono::milliseconds(300));
  std::vector<std::unique_ptr<Client>> slow;
  for (int i = 0; i < 8; ++i) {  // more slow clients than workers
    slow.push_back(std::make_unique<Client>(port_));
    // The headers are never finished, so only the header timeout can end these connections.
    slow.back()->Send("GET /index.html HTTP/1.1\r\nHo");
  }
  Client fast(port_);
  // The fast client must be answered while the eight stalled requests are still pending.
  EXPECT_EQ(200, fast.Exchange(Get("/index.html")).status);
  // Each slow connection must be closed by the server, well within 5 seconds of the 300 ms
  // timeout.
  for (auto& s : slow) EXPECT_TRUE(s->ClosedWithin(std::chrono::seconds(5)));
}

TEST_F(HttpTest, ManyRequestsAtOnceThroughTheModule) {
  // 16 connections times 20 requests is 320 requests in all.
  constexpr int kClients = 16;
  constexpr int kRequests = 20;
  std::vector<std::future<int>> done;
  for (int i = 0; i < kClients; ++i) {
    done.push_back(std::async(std::launch::async, [this, i] {
      Client c(port_);
      int ok = 0;
      for (int k = 0; k < kRequests; ++k) {
        // The value is unique per request: client 3's eighth request uses 3007. A response
        // delivered to the wrong connection or request would not match.
        std::string want = "[a=" + std::to_string(i * 1000 + k) +
                           "](a=" + std::to_string(i * 1000 + k) + ")|" +
                           std::to_string(i * 1000 + k);
        Reply r = c.Exchange(Get("/args.html?a=" + std::to_string(i * 1000 + k)));
        // Adds one for each fully correct response, so every client must return exactly kRequests.
        ok += r.status == 200 && r.body == want;
      }
      return ok;
    }));
  }
  for (auto& f : done) EXPECT_EQ(kRequests, f.get());
}

TEST_F(HttpTest, PreferencesSwitchATagOffInARegion) {
  Client c(port_);
  // Before any preference change, the tag inside the region renders.
  EXPECT_EQ("[[p=on]]", c.Exchange(Get("/polls/index.html")).body);
  EXPECT_EQ(401, c.Exchange(Get("/_vyn/preferences")).status);
  std::string auth = "Authorization: Basic YWRtaW46c2VjcmV0\r\n";  // admin:secret
  // The form shows probeTag as enabled for the region.
  Reply form = c.Exchange(Get("/_vyn/preferences?region=polls", auth));
  EXPECT_EQ(200, form.status);
  EXPECT_NE(std::string::npos, form.body.find("name=\"probeTag\" value=\"yes\" CHECKED"));
  // Only probeContainer is posted, so probeTag is switched off in the region.
  std::string body = "probeContainer=yes";
  Reply saved = c.Exchange("POST /_vyn/preferences?region=polls HTTP/1.1\r\nHost: x\r\n" + auth +
                           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_EQ(200, saved.status);
  // The region's page now renders nothing for the tag, while the page outside the region is
  // unchanged.
  EXPECT_EQ("[]", c.Exchange(Get("/polls/index.html")).body);
  EXPECT_EQ("<h1>index [p=1]</h1>", c.Exchange(Get("/index.html")).body) << "other region";
}

TEST_F(HttpTest, ActionRequest) {
  Client c(port_);
  // The expected body shows the query value decoded to x=A.
  Reply r = c.Exchange(Get("/_vyn/action/Probe?x=%41"));
  EXPECT_EQ(200, r.status);
  EXPECT_EQ("text/plain", r.Header("Content-Type"));
  EXPECT_EQ("action /_vyn/action/Probe x=A", r.body);
}

TEST_F(HttpTest, StopFinishesRequestsInFlight) {
  Client busy(port_);
  Client idle(port_);
  // Completes one exchange so that the idle connection is open and waiting for a second request
  // when Stop is called.
  EXPECT_EQ(200, idle.Exchange(Get("/style.css")).status);
  busy.Send(Get("/slow.html"));
  // Gives the server time to start the 300 ms slow page, so the request is in flight when Stop is
  // called.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server_->Stop();
  Reply r = busy.Read();
  EXPECT_EQ(200, r.status);
  EXPECT_EQ("slept", r.body);
  // The in-flight response is finished but marked Connection: close.
  EXPECT_EQ("close", r.Header("Connection"));
  EXPECT_TRUE(idle.ClosedWithin(std::chrono::seconds(5)));
  runner_.join();
  // Leaves server_ null, so TearDown's StopServer returns at once.
  server_.reset();
}

// A page that waits for the store's writer lock holds up nobody else: its thread hands the other
// connections of its lane to a spare thread before it waits. The test holds the lock with a
// session of its own while a guest book entry is signed, and every other request must be
// answered meanwhile; without the hand-off they would wait on the signing page's thread until
// its lock wait gave up, and the entry would be refused.
TEST(WaitingPageTest, APageWaitingForTheWriterLockHoldsUpNoOtherVisitor) {
  testing::TempDir dir;
  Config config;
  config.site_folder = dir.path() / "site";
  config.data_folder = dir.path() / "data";
  config.module_path = VYN_ANNEX_MODULE;
  std::filesystem::create_directories(config.site_folder);
  testing::WriteFile(
      config.site_folder / "sign.html",
      "<vynGuestbookDB name=\"Book\" mode=\"submit\"><p>signed</p></vynGuestbookDB>");
  testing::WriteFile(config.site_folder / "book.html",
                     "<vynGuestbookDB name=\"Book\" mode=\"display\"></vynGuestbookDB>");
  testing::WriteFile(config.site_folder / "date.html", "<p>{vynDate format=\"%Y\"}</p>");
  testing::WriteFile(config.site_folder / "style.css", "body{}");
  ASSERT_TRUE(PrepareFolders(&config).ok());
  std::unique_ptr<Instance> instance;
  ASSERT_TRUE(Instance::Create(config, nullptr, &instance).ok());
  ServerOptions options;
  options.port = 0;
  // Two lanes and a single spare thread, so one lane must be handed over while the signing page
  // waits.
  options.io_threads = 2;
  options.workers = 1;
  // No log capture is set up in this test.
  options.access_log = false;
  Server server(options, instance->processor(), config.site_folder);
  ASSERT_TRUE(server.Listen().ok());
  std::thread runner([&] { server.Run(); });

  // Creating a database is a write: the session holds the writer lock until it ends.
  std::unique_ptr<store::Databases> holder =
      instance->database()->NewDatabases(store::SessionKind::kWrite);
  uint32_t handle = 0;
  ASSERT_TRUE(holder->Start("").ok());
  ASSERT_TRUE(holder->Open("Held", &handle).ok());

  Client signer(server.port());
  // The request is sent but not read; its page blocks on the writer lock.
  signer.Send(Get("/sign.html"));
  // Connections go to the lanes in turn, so these share the signer's lane as well as the other.
  std::vector<std::unique_ptr<Client>> others;
  for (int i = 0; i < 3; ++i) others.push_back(std::make_unique<Client>(server.port()));
  // 18 responses in total must arrive while the lock is still held.
  for (int round = 0; round < 3; ++round) {
    for (auto& c : others) {
      Reply file = c->Exchange(Get("/style.css"));
      EXPECT_EQ("body{}", file.body) << "round " << round;
      Reply page = c->Exchange(Get("/date.html"));
      EXPECT_EQ(200, page.status) << "round " << round;
    }
  }
  ASSERT_TRUE(holder->End().ok());  // the lock is free: the signer goes on
  // The signer's answer must now arrive, within Read's 20-second limit.
  Reply signed_page = signer.Read();
  EXPECT_EQ(200, signed_page.status) << signed_page.body;
  Reply book = others[0]->Exchange(Get("/book.html"));
  // The entry is shown, so the signing page's write succeeded after its wait rather than being
  // refused.
  EXPECT_NE(std::string::npos, book.body.find("<p>signed</p>")) << book.body;

  // Stop and join before the locals go out of scope. The server is declared after the instance, so
  // it is destroyed first.
  server.Stop();
  runner.join();
}

}  // namespace
}  // namespace host::server
