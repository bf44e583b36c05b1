// HTTPS: a certificate the test makes with the openssl command, the server's TLS listener beside
// a plain one that redirects, cookies marked Secure for visitors who came over HTTPS, and the
// certificate and key files a site owner can get wrong.
#include "host/server/tls.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cstdlib>
#include <thread>

#include "host/instance.h"
#include "host/server/server.h"
#include "host/testing/fixture.h"

namespace host::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// Makes a self-signed certificate and its key (EC P-256: quick to make) named by stem.
bool MakeCertificate(const std::filesystem::path& stem) {
  std::string cmd =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
      " -days 2 -subj /CN=127.0.0.1 -keyout " +
      stem.string() + ".key -out " + stem.string() + ".pem >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

struct Answer {
  int status = 0;
  std::string body;
  std::vector<std::string> cookies;
  std::string location;
};

Answer Read(auto& stream, beast::flat_buffer& buffer) {
  http::response<http::string_body> res;
  http::read(stream, buffer, res);
  Answer a;
  a.status = res.result_int();
  a.body = res.body();
  for (const auto& f : res) {
    if (f.name() == http::field::set_cookie) a.cookies.emplace_back(f.value());
    if (f.name() == http::field::location) a.location = std::string(f.value());
  }
  return a;
}

// A client keeping one TLS connection; the server's certificate is checked against the one the
// test made, so a server presenting another certificate fails the test.
class TlsClient {
 public:
  TlsClient(uint16_t port, const std::filesystem::path& ca)
      : context_(ssl::context::tls_client), stream_(ioc_, context_) {
    context_.load_verify_file(ca.string());
    stream_.set_verify_mode(ssl::verify_peer);
    beast::get_lowest_layer(stream_).connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(20));
    stream_.handshake(ssl::stream_base::client);
  }
  Answer Get(const std::string& target) {
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    asio::write(stream_, asio::buffer(request));
    return Read(stream_, buffer_);
  }

 private:
  asio::io_context ioc_;
  ssl::context context_;
  beast::ssl_stream<beast::tcp_stream> stream_;
  beast::flat_buffer buffer_;
};

Answer PlainGet(uint16_t port, const std::string& target, const std::string& extra = "") {
  asio::io_context ioc;
  beast::tcp_stream stream(ioc);
  stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  stream.expires_after(std::chrono::seconds(20));
  std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\n" + extra + "\r\n";
  asio::write(stream.socket(), asio::buffer(request));
  beast::flat_buffer buffer;
  return Read(stream, buffer);
}

class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeCertificate(dir_.path() / "site-cert")) << "the openssl command failed";
  }
  void TearDown() override {
    if (!server_) return;
    server_->Stop();
    runner_.join();
  }

  void Start(bool redirect) {
    Config config;
    config.site_folder = dir_.path() / "site";
    config.data_folder = dir_.path() / "data";
    config.module_path = VYN_PROBE_MODULE;
    testing::WriteFile(config.site_folder / "index.html", "<h1>index <probeTag p=1></h1>");
    testing::WriteFile(config.site_folder / "style.css", std::string(100000, 'c'));
    testing::WriteFile(config.site_folder / "cookies.html", "<probeTag mode=headers>");
    testing::WriteFile(config.site_folder / "https.html", "<probeTag mode=request cgi=HTTPS>");
    ASSERT_TRUE(PrepareFolders(&config).ok());
    ASSERT_TRUE(
        Instance::Create(config, std::make_unique<testing::RecordingMailer>(), &instance_).ok());
    ServerOptions options;
    options.port = 0;
    options.https = true;
    options.https_port = 0;
    options.tls_certificate = dir_.path() / "site-cert.pem";
    options.tls_key = dir_.path() / "site-cert.key";
    options.redirect_to_https = redirect;
    options.workers = 2;
    options.request.trusted_proxies = {"127.0.0.1"};
    server_ = std::make_unique<Server>(options, instance_->processor(), config.site_folder);
    Status st = server_->Listen();
    ASSERT_TRUE(st.ok()) << st.message();
    runner_ = std::thread([this] { server_->Run(); });
  }

  testing::TempDir dir_;
  testing::LogCapture log_;
  std::unique_ptr<Instance> instance_;
  std::unique_ptr<Server> server_;
  std::thread runner_;
};

TEST_F(TlsTest, ServesPagesFilesAndSecureCookies) {
  Start(false);
  TlsClient c(server_->https_port(), dir_.path() / "site-cert.pem");
  // One connection: keep-alive over TLS, a page through the worker pool, a large static file.
  Answer page = c.Get("/");
  EXPECT_EQ(200, page.status);
  EXPECT_EQ("<h1>index [p=1]</h1>", page.body);
  Answer file = c.Get("/style.css");
  EXPECT_EQ(200, file.status);
  EXPECT_EQ(100000u, file.body.size());
  Answer cookies = c.Get("/cookies.html");
  EXPECT_EQ((std::vector<std::string>{"a=1; HttpOnly; SameSite=Lax; Secure",
                                      "b=2; HttpOnly; SameSite=Lax; Secure"}),
            cookies.cookies);
  EXPECT_EQ("[c absent][HTTPS=on]", c.Get("/https.html").body);

  // Plain HTTP, not redirected: no Secure, unless the trusted proxy says the visitor used HTTPS.
  uint16_t plain = server_->port();
  EXPECT_EQ(200, PlainGet(plain, "/").status);
  EXPECT_EQ(
      (std::vector<std::string>{"a=1; HttpOnly; SameSite=Lax", "b=2; HttpOnly; SameSite=Lax"}),
      PlainGet(plain, "/cookies.html").cookies);
  EXPECT_EQ((std::vector<std::string>{"a=1; HttpOnly; SameSite=Lax; Secure",
                                      "b=2; HttpOnly; SameSite=Lax; Secure"}),
            PlainGet(plain, "/cookies.html", "X-Forwarded-Proto: https\r\n").cookies);
  EXPECT_EQ("[c absent][HTTPS absent]", PlainGet(plain, "/https.html").body);
}

TEST_F(TlsTest, PlainHttpRedirects) {
  Start(true);
  uint16_t plain = server_->port();
  std::string https = "https://127.0.0.1:" + std::to_string(server_->https_port());
  Answer a = PlainGet(plain, "/cookies.html?x=1");
  EXPECT_EQ(301, a.status);
  EXPECT_EQ(https + "/cookies.html?x=1", a.location);
  EXPECT_TRUE(a.cookies.empty()) << "the page did not run";
  // Behind a TLS proxy the visitor already used HTTPS: served, not sent in a circle.
  EXPECT_EQ(302, PlainGet(plain, "/cookies.html", "X-Forwarded-Proto: https\r\n").status);
  TlsClient c(server_->https_port(), dir_.path() / "site-cert.pem");
  EXPECT_EQ(200, c.Get("/").status);
}

// What a site owner can get wrong, each with a message naming the file and the fault.
TEST_F(TlsTest, BadCertificateOrKey) {
  std::filesystem::path good_cert = dir_.path() / "site-cert.pem";
  std::filesystem::path good_key = dir_.path() / "site-cert.key";
  ASSERT_TRUE(MakeCertificate(dir_.path() / "other"));
  testing::WriteFile(dir_.path() / "garbage.key", "-----BEGIN PRIVATE KEY-----\nnot a key\n");
  testing::WriteFile(dir_.path() / "garbage.pem", "hello");
  static const struct {
    const char* name;
    const char* cert;  // relative to the test folder
    const char* key;
    const char* message;  // part of the message
  } kCases[] = {
      {"missing certificate", "nothing.pem", "site-cert.key", "cannot read the certificate"},
      {"missing key", "site-cert.pem", "nothing.key", "cannot read the key"},
      {"key is a folder", "site-cert.pem", ".", "is a folder"},
      {"not a certificate", "garbage.pem", "site-cert.key", "is not a PEM certificate"},
      {"not a key", "site-cert.pem", "garbage.key", "is not a PEM private key"},
      {"another certificate's key", "site-cert.pem", "other.key",
       "does not belong to the certificate"},
  };
  for (const auto& c : kCases) {
    ssl::context context(ssl::context::tls_server);
    Status st = LoadTlsContext(dir_.path() / c.cert, dir_.path() / c.key, &context);
    ASSERT_FALSE(st.ok()) << c.name;
    EXPECT_NE(std::string::npos, st.message().find(c.message)) << c.name << ": " << st.message();
  }
  ssl::context context(ssl::context::tls_server);
  EXPECT_TRUE(LoadTlsContext(good_cert, good_key, &context).ok());
  if (geteuid() != 0) {  // root reads any file
    std::filesystem::permissions(good_key, std::filesystem::perms::none);
    Status st = LoadTlsContext(good_cert, good_key, &context);
    EXPECT_NE(std::string::npos, st.message().find("Permission denied")) << st.message();
  }
  // A server that cannot load them listens on nothing.
  ServerOptions options;
  options.port = 0;
  options.https = true;
  options.tls_certificate = dir_.path() / "garbage.pem";
  options.tls_key = good_key;
  page::Processor* none = nullptr;
  Server server(options, none, dir_.path());
  EXPECT_FALSE(server.Listen().ok());
}

}  // namespace
}  // namespace host::server
