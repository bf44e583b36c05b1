/*
 * Checks the exact block HeaderText builds against a pinned clock. The tests cover the defaults of
 * a fresh response, status texts for known and unknown codes, the order of every optional line,
 * the single Location line and the replacement of line breaks in values. Each test builds its own
 * response, and the fixture swaps the clock source in and puts the old one back.
 */
#include "foundation/http_response.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/date_time.h"

namespace {

// Pins the clock at Thursday 7 March 2002, 17:05:09 local time.
class VYNHttpResponseTest : public testing::Test {
 protected:
  void SetUp() override {
    // VYNSetNowSource returns the source it replaces, and keeping it lets TearDown restore the
    // clock for the tests that run afterwards.
    before_ = VYNSetNowSource([] { return VYNDateTime(3, 7, 2002, 17, 5, 9); });
  }
  void TearDown() override { VYNSetNowSource(before_); }

  // This is the expected Date and Last-Modified text: the pinned time followed by the text of the
  // standard offset.
  static std::string Date() {
    return "Thu, 07 Mar 2002 17:05:09 " +
           std::string(VYNOffsetText(VYNStandardOffsetMinutes()).CString());
  }

 private:
  VYNNowSource before_ = nullptr;
};

TEST_F(VYNHttpResponseTest, FreshResponseBlock) {
  VYNHttpResponse response;
  // With nothing set, Date and Last-Modified carry the same pinned time and the server is
  // "unknown". No Expires, Content-Encoding, URI or Location line appears.
  EXPECT_EQ(
      "HTTP/1.0 200 OK\r\n"
      "Server: unknown\r\n"
      "Date: " +
          Date() +
          "\r\n"
          "Last-Modified: " +
          Date() +
          "\r\n"
          "MIME-Version: 1.0\r\n"
          "Content-Type: text/html\r\n"
          "Content-Length: 10\r\n"
          "\r\n",
      response.HeaderText(10).CString());
}

TEST_F(VYNHttpResponseTest, StatusTexts) {
  static const struct {
    int32_t code;
    const char* reason;  // null: none
    const char* want;
  } kCases[] = {
      {200, nullptr, "200 OK"},        {401, nullptr, "401 Unauthorized"},
      {404, nullptr, "404 Not Found"}, {404, "Gone", "404 Gone"},
      {500, nullptr, "500"},           {302, "Found", "302 Found"},
      {-1, "Odd", "-1 Odd"},
  };
  for (const auto& c : kCases) {
    VYNHttpResponse response(c.code);
    // The constructor's code never reaches the status text, hence this check before SetStatus.
    EXPECT_STREQ("200 OK", response.StatusText().CString()) << "construction resets to 200";
    response.SetStatus(c.code, c.reason);
    EXPECT_STREQ(c.want, response.StatusText().CString())
        << c.code << " " << (c.reason ? c.reason : "(none)");
  }
}

TEST_F(VYNHttpResponseTest, OptionalLinesInOrder) {
  VYNHttpResponse response;
  response.SetStatus(404, "Gone");
  response.SetServerName("annex");
  response.SetLastModified("Mon, 01 Jan 2001 00:00:00 GMT");
  response.SetExpires("Tue, 02 Jan 2001 00:00:00 GMT");
  response.SetContentEncoding("gzip");
  response.SetContentType("text/plain");
  response.SetUri("/x");
  response.AddHeader("X-One", "1");
  // This pair has an empty name, so it must not appear in the block below.
  response.AddHeader("", "skipped");
  response.AddHeader("X-Two", "2");
  response.SetTrailingText("Set-Cookie: a=b\r\n");
  EXPECT_EQ(
      "HTTP/1.0 404 Gone\r\n"
      "Server: annex\r\n"
      "Date: " +
          Date() +
          "\r\n"
          "Last-Modified: Mon, 01 Jan 2001 00:00:00 GMT\r\n"
          "Expires: Tue, 02 Jan 2001 00:00:00 GMT\r\n"
          "Content-Encoding: gzip\r\n"
          "MIME-Version: 1.0\r\n"
          "Content-Type: text/plain\r\n"
          "URI: /x\r\n"
          "Location: /x\r\n"
          "Content-Length: 0\r\n"
          "X-One: 1\r\n"
          "X-Two: 2\r\n"
          "Set-Cookie: a=b\r\n"
          "\r\n",
      response.HeaderText(0).CString());
}

// "Location: " already in the block, in any case, keeps a second one out.
TEST_F(VYNHttpResponseTest, LocationOnlyOnce) {
  VYNHttpResponse response;
  // The server line is written before URI, so its "LOCATION: " is found by the case-insensitive
  // search.
  response.SetServerName("LOCATION: elsewhere");
  response.SetUri("/x");
  std::string block = response.HeaderText(1).CString();
  EXPECT_NE(std::string::npos, block.find("URI: /x\r\n"));
  EXPECT_EQ(std::string::npos, block.find("Location: /x"));
}

// A value cannot end its line: CR and LF in it become spaces.
TEST_F(VYNHttpResponseTest, LineBreaksInValuesAreNeutralised) {
  VYNHttpResponse response;
  response.SetUri("/a\r\nSet-Cookie: evil=1");
  response.AddHeader("X-A\n", "b\rc");
  std::string block = response.HeaderText(2).CString();
  // CR and LF each become one space, hence the two spaces after "/a".
  EXPECT_NE(std::string::npos, block.find("URI: /a  Set-Cookie: evil=1\r\n"));
  EXPECT_NE(std::string::npos, block.find("X-A : b c\r\n"));
  // No break survives in front of Set-Cookie, so the value cannot start a header line of its own.
  EXPECT_EQ(std::string::npos, block.find("\r\nSet-Cookie"));
}

}  // namespace
