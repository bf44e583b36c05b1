/*
 * Table-driven check of HtmlText: each input is escaped and compared byte for byte with its
 * expected text.
 */
#include "module/html.h"

#include <string>

#include "gtest/gtest.h"

namespace module {
namespace {

TEST(HtmlTextTest, LeavesNothingThatCanFormMarkupOrAHostTag) {
  static const struct {
    std::string text;
    std::string want;
  } kCases[] = {
      {"plain text", "plain text"},
      {"", ""},
      {"<b>x</b>", "&lt;b&gt;x&lt;/b&gt;"},
      {"a=\"1\" b='2'", "a=&quot;1&quot; b=&#39;2&#39;"},
      {"{vynInclude file=\"x\"}", "&#123;vynInclude file=&quot;x&quot;&#125;"},
      {"&amp;", "&amp;amp;"},          // escaped once more, never taken as already safe
      {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 passes unchanged
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : kCases) {
    // The explicit length keeps the last case's embedded NUL inside the string, and comparing with
    // Length() keeps the bytes after it.
    VYNString escaped = HtmlText(VYNString(c.text.data(), static_cast<uint32_t>(c.text.size())));
    EXPECT_EQ(c.want, std::string(escaped.CString(), escaped.Length())) << c.text;
  }
}

}  // namespace
}  // namespace module
