// `vynhost render`: one page processed from the command line, no HTTP.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/testing/command.h"
#include "host/testing/fixture.h"

namespace host {
namespace {

using testing::RunCommand;

// Runs the built binary through a shell against a temporary site, then checks the raw HTTP it
// prints, its exit status and its help text.
TEST(RenderCommandTest, ArgumentsCookiesCgiAndCredentials) {
  testing::TempDir dir;
  testing::WriteFile(
      dir.path() / "site" / "p.html",
      "<probeTag mode=request cgi=REMOTE_ADDR cgi=REMOTE_USER cgi=AUTH_TYPE cgi=X_EXTRA>"
      "<probeTag mode=args>");
  testing::WriteFile(dir.path() / "site" / "fail.html", "<probeTag mode=fail code=VNAu>");
  std::string base = std::string(VYN_HOST_BINARY) + " render --site " +
                     (dir.path() / "site").string() + " --data " + (dir.path() / "data").string() +
                     " --module " + VYN_PROBE_MODULE;
  int status = -1;
  // stderr is dropped so out holds only the response, and the quotes keep the space inside the
  // password.
  std::string out = RunCommand(base +
                                   " '/p.html?a=1' --arg a=2 --arg b= --cookie c=yum"
                                   " --cgi X_EXTRA=x --remote-addr 10.0.0.9"
                                   " --user ann --password 'pw d' 2>/dev/null",
                               &status);
  EXPECT_EQ(0, status);
  EXPECT_EQ(0u, out.find("HTTP/1.1 200 OK\r\n")) << out;
  // Cookies come first, then the CGI variables in tag order, then the query's a=1 before the --arg
  // a=2, in both tag modes.
  EXPECT_NE(std::string::npos,
            out.find("\r\n\r\n[c=yum][REMOTE_ADDR=10.0.0.9][REMOTE_USER=ann][AUTH_TYPE=pw d]"
                     "[X_EXTRA=x][a=1][a=2](a=1)(a=2)"))
      << out;
  out = RunCommand(base + " /fail.html 2>/dev/null", &status);
  // A failing tag makes the run exit 1 while it still prints a 403 response.
  EXPECT_EQ(1, status);
  EXPECT_EQ(0u, out.find("HTTP/1.1 403 Forbidden\r\n")) << out;
  out = RunCommand(std::string(VYN_HOST_BINARY) + " --help", &status);
  EXPECT_EQ(0, status);
  // Each flag must appear somewhere in the help output.
  for (const char* flag :
       {"--site", "--data", "--module", "--config", "--listen", "--workers", "--quiet", "--method",
        "--arg", "--cookie", "--cgi", "--remote-addr", "--user", "--password", "--state"}) {
    EXPECT_NE(std::string::npos, out.find(flag)) << flag << " is not documented";
  }
}

}  // namespace
}  // namespace host
