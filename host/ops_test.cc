// Operating the vynhost binary as a site owner does: `vynhost check` on good and bad
// configurations, --version, and a server whose logs are rotated (renamed, then SIGHUP) while it
// answers requests.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "host/testing/command.h"
#include "host/testing/fixture.h"

namespace host {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// Standard output and error of a shell command; its exit code in *status.
std::string RunCommand(const std::string& command, int* status) {
  return testing::RunCommand(command + " 2>&1", status);
}

size_t CountLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

TEST(OpsTest, VersionAndCheck) {
  int status = -1;
  std::string out = RunCommand(std::string(VYN_HOST_BINARY) + " --version", &status);
  EXPECT_EQ(0, status);
  EXPECT_EQ(0u, out.find("vynhost ")) << out;

  testing::TempDir dir;
  std::filesystem::path d = dir.path();
  testing::WriteFile(d / "site" / "index.html", "hello");
  ASSERT_EQ(0, std::system(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1"
                            " -nodes -days 2 -subj /CN=127.0.0.1 -keyout " +
                            (d / "k.pem").string() + " -out " + (d / "c.pem").string() +
                            " >/dev/null 2>&1")
                               .c_str()));
  testing::WriteFile(d / "bad.key",
                     "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
  std::string folders =
      "site = \"" + (d / "site").string() + "\"\ndata = \"" + (d / "data").string() + "\"\n";
  std::string base = folders + "module = \"" + VYN_ANNEX_MODULE + "\"\n";
  std::string tls =
      "https_listen = \"127.0.0.1:0\"\ntls_certificate = \"" + (d / "c.pem").string() + "\"\n";
  static const struct {
    const char* name;
    std::string text;
    const char* message;  // part of the output; the exit code is 0 only for "ok"
  } kCases[] = {
      {"good", base, "ok: configuration and module"},
      {"good with HTTPS", base + tls + "tls_key = \"" + (d / "k.pem").string() + "\"\n", "ok"},
      {"missing certificate",
       base + "https_listen = \"127.0.0.1:0\"\ntls_certificate = \"" + (d / "none.pem").string() +
           "\"\ntls_key = \"" + (d / "k.pem").string() + "\"\n",
       "cannot read the certificate"},
      {"unreadable key", base + tls + "tls_key = \"" + (d / "bad.key").string() + "\"\n",
       "is not a PEM private key"},
      {"key missing from the file", base + tls, "https_listen needs tls_certificate and tls_key"},
      {"unknown key word", base + "hostname_lookup = true\n", "unknown key \"hostname_lookup\""},
      {"no site", "site = \"/nonexistent/site\"\ndata = \"/tmp/x\"\n", "no site folder"},
      {"data inside the site",
       "site = \"" + (d / "site").string() + "\"\ndata = \"" + (d / "site" / "data").string() +
           "\"\n",
       "must not be inside the site"},
      {"no module", folders + "module = \"/nonexistent/libannex.so\"\n", "libannex.so"},
      {"not TOML", base + "listen = [\n", "configuration"},
  };
  for (const auto& c : kCases) {
    testing::WriteFile(d / "vynhost.toml", c.text);
    out = RunCommand(
        std::string(VYN_HOST_BINARY) + " check --config " + (d / "vynhost.toml").string(), &status);
    bool good = std::string(c.message).rfind("ok", 0) == 0;
    EXPECT_EQ(good ? 0 : 2, status) << c.name << ": " << out;
    EXPECT_NE(std::string::npos, out.find(c.message)) << c.name << ": " << out;
  }
  EXPECT_FALSE(std::filesystem::exists(d / "data")) << "check created the data folder";
  out = RunCommand(std::string(VYN_HOST_BINARY) + " check", &status);
  EXPECT_EQ(2, status);
  EXPECT_NE(std::string::npos, out.find("check needs --config FILE")) << out;
}

// A vynhost serve process, stopped by its PID.
class ServeProcess {
 public:
  explicit ServeProcess(const std::filesystem::path& config) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      execl(VYN_HOST_BINARY, VYN_HOST_BINARY, "serve", "--config", config.c_str(), nullptr);
      _exit(127);
    }
    close(fds[1]);
    // "vynhost: serving SITE at http://127.0.0.1:PORT/"
    FILE* out = fdopen(fds[0], "r");
    char line[1024];
    if (out != nullptr && fgets(line, sizeof line, out) != nullptr) {
      std::string text = line;
      size_t colon = text.rfind(':');
      if (colon != std::string::npos)
        port_ = static_cast<uint16_t>(std::atoi(text.c_str() + colon + 1));
    }
    if (out != nullptr) fclose(out);
  }
  ~ServeProcess() { Stop(); }
  int Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t pid() const { return pid_; }
  uint16_t port() const { return port_; }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

// Requests answered on one keep-alive connection until told to stop; counts the answers.
void Fetch(uint16_t port, const std::string& target, std::atomic<bool>* stop,
           std::atomic<int>* done, std::string* last_body) {
  asio::io_context ioc;
  beast::tcp_stream stream(ioc);
  stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  beast::flat_buffer buffer;
  do {
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    stream.expires_after(std::chrono::seconds(20));
    asio::write(stream.socket(), asio::buffer(request));
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    ASSERT_EQ(200, res.result_int());
    if (last_body) *last_body = res.body();
    ++*done;
  } while (!*stop);
}

TEST(OpsTest, LogsReopenedOnHangupLoseNoLine) {
  testing::TempDir dir;
  std::filesystem::path d = dir.path();
  testing::WriteFile(d / "site" / "index.html", "<p>hello</p>");
  testing::WriteFile(d / "site" / "who.html", "<probeTag mode=request cgi=REMOTE_HOST>");
  testing::WriteFile(d / "site" / "log.html", "<probeTag mode=services path=index.html>");
  testing::WriteFile(d / "vynhost.toml",
                     "site = \"" + (d / "site").string() + "\"\ndata = \"" + (d / "data").string() +
                         "\"\nlisten = \"127.0.0.1:0\"\nmodule = \"" + VYN_PROBE_MODULE +
                         "\"\naccess_log = \"" + (d / "access.log").string() +
                         "\"\nerror_log = \"" + (d / "error.log").string() +
                         "\"\nhostname_lookups = true\n");
  ServeProcess server(d / "vynhost.toml");
  ASSERT_GT(server.pid(), 0);
  ASSERT_NE(0, server.port()) << "the server did not start";

  std::atomic<bool> stop{false};
  std::atomic<int> done{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < 3; ++i) {
    clients.emplace_back(Fetch, server.port(), i == 0 ? "/who.html" : "/", &stop, &done, nullptr);
  }
  std::vector<std::filesystem::path> logs;
  for (int r = 0; r < 4; ++r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    logs.push_back(d / ("access.log." + std::to_string(r)));
    std::filesystem::rename(d / "access.log", logs.back());
    kill(server.pid(), SIGHUP);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  stop = true;
  for (auto& c : clients) c.join();
  std::atomic<bool> once{true};
  std::atomic<int> one{0};
  std::string who;
  Fetch(server.port(), "/who.html", &once, &one, &who);
  std::string module_log;
  Fetch(server.port(), "/log.html", &once, &one, &module_log);
  EXPECT_EQ(0, server.Stop());
  logs.push_back(d / "access.log");
  size_t lines = 0;
  for (const auto& f : logs) lines += CountLines(f);
  EXPECT_EQ(static_cast<size_t>(done + one), lines) << "access lines lost or doubled";
  EXPECT_GT(CountLines(d / "access.log"), 0u) << "nothing written after the last reopen";

  std::ifstream error_log(d / "error.log");
  std::string errors((std::istreambuf_iterator<char>(error_log)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, errors.find("] [info] logs reopened")) << errors;
  EXPECT_NE(std::string::npos, errors.find("] [error] module error [/log.html]: probe log line"))
      << "module lines go to the error log, at their level";

  // hostname_lookups: the name the machine gives 127.0.0.1.
  sockaddr_in in{};
  in.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &in.sin_addr);
  char name[NI_MAXHOST];
  if (getnameinfo(reinterpret_cast<sockaddr*>(&in), sizeof in, name, sizeof name, nullptr, 0,
                  NI_NAMEREQD) == 0) {
    EXPECT_EQ("[c absent][REMOTE_HOST=" + std::string(name) + "]", who);
  }
}

}  // namespace
}  // namespace host
