/*
 * Builds a small site in a temporary folder and runs a table of method and path rows through
 * RouteRequest. Each row checks the route kind and the request path afterwards. Reply rows also
 * check the status and Location, static-file rows the descriptor and size, and page rows the text.
 * A POST to a page file is routed as a page, while a POST to a static file is refused.
 */
#include "host/server/routing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/testing/fixture.h"

namespace host::server {
namespace {

TEST(RoutingTest, DecidesHowARequestIsAnswered) {
  testing::TempDir dir;
  testing::WriteFile(dir.path() / "index.html", "<p>home</p>");
  testing::WriteFile(dir.path() / "style.css", "body{}");
  // The docs folder has only index.htm, so "/docs/" is rewritten to "/docs/index.html" and then
  // answered 404.
  testing::WriteFile(dir.path() / "docs" / "index.htm", "no index.html here");
  testing::WriteFile(dir.path() / "polls" / "index.html", "<p>polls</p>");
  bridge::SiteFiles files(dir.path());
  static const struct {
    const char* method;
    const char* path;
    RouteKind kind;
    int status;            // kReply
    const char* location;  // kReply: the Location header or ""
    const char* routed;    // request path afterwards
    const char* text;      // kPage
  } kCases[] = {
      {"GET", "/", RouteKind::kPage, 0, "", "/index.html", "<p>home</p>"},
      {"GET", "/polls/", RouteKind::kPage, 0, "", "/polls/index.html", "<p>polls</p>"},
      {"POST", "/polls/index.html", RouteKind::kPage, 0, "", "/polls/index.html", "<p>polls</p>"},
      {"GET", "/polls", RouteKind::kReply, 301, "/polls/", "/polls", nullptr},
      {"GET", "/docs/", RouteKind::kReply, 404, "", "/docs/index.html", nullptr},
      {"GET", "/style.css", RouteKind::kStaticFile, 0, "", "/style.css", nullptr},
      {"HEAD", "/style.css", RouteKind::kStaticFile, 0, "", "/style.css", nullptr},
      {"POST", "/style.css", RouteKind::kReply, 405, "", "/style.css", nullptr},
      {"GET", "/missing.html", RouteKind::kReply, 404, "", "/missing.html", nullptr},
      {"GET", "/_vyn/preferences", RouteKind::kHostPage, 0, "", "/_vyn/preferences", nullptr},
      {"POST", "/_vyn/action/Quiz", RouteKind::kHostPage, 0, "", "/_vyn/action/Quiz", nullptr},
  };
  // Each row gets a fresh Request because RouteRequest may rewrite its path.
  for (const auto& c : kCases) {
    bridge::Request request;
    request.method = c.method;
    request.path = c.path;
    Route route = RouteRequest(files, &request);
    std::string row = std::string(c.method) + " " + c.path;
    EXPECT_EQ(c.kind, route.kind) << row;
    EXPECT_EQ(c.routed, request.path) << row;
    if (c.kind == RouteKind::kReply) {
      EXPECT_EQ(c.status, route.reply.status) << row;
      std::string location;
      // The location stays "" when no Location header is sent, which matches the rows that expect
      // no redirect.
      for (const auto& h : route.reply.headers) {
        if (h.name == "Location") location = h.value;
      }
      EXPECT_EQ(c.location, location) << row;
    }
    if (c.kind == RouteKind::kStaticFile) {
      // 6 is the length of "body{}", since style.css is the only static file in the table.
      EXPECT_EQ(6u, route.size) << row;
      // The test now owns the descriptor and closes it.
      EXPECT_GE(route.fd, 0) << row;
      ::close(route.fd);
    } else {
      // Every other route kind must leave fd at -1, so its caller has nothing to close.
      EXPECT_EQ(-1, route.fd) << row;
    }
    // Rows with a null text skip the page-text check.
    if (c.text) {
      EXPECT_EQ(c.text, route.text) << row;
    }
  }
}

}  // namespace
}  // namespace host::server
