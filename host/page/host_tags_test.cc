// The host-tag table as the processor relies on it, and the mail tag's reference decoding.
#include "host/page/host_tags.h"

#include <gtest/gtest.h>

namespace host::page {
namespace {

// The rows as the rest of the host relies on them: lookups ignore case, only the two tags that
// read visitor text or site files are kept from module output.
TEST(HostTagsTest, Rows) {
  static const struct {
    const char* name;
    TagKind kind;  // kNone: not a host tag
    bool in_attributes;
    bool in_module_output;
  } kCases[] = {
      {"vynGet", TagKind::kStandalone, true, true},
      {"VYNGET", TagKind::kStandalone, true, true},
      {"vynArg", TagKind::kStandalone, true, false},
      {"vyndate", TagKind::kStandalone, true, true},
      {"vynTime", TagKind::kStandalone, true, true},
      {"vynInclude", TagKind::kStandalone, true, false},
      {"VynSendMail", TagKind::kContainer, false, true},
      {"vynGetx", TagKind::kNone, false, false},
      {"vynArg ", TagKind::kNone, false, false},
      {"vyn", TagKind::kNone, false, false},
      {"", TagKind::kNone, false, false},
      {"vynAuthenticateDB", TagKind::kNone, false, false},  // the module's, not the host's
  };
  for (const auto& c : kCases) {
    const HostTag* tag = FindHostTag(c.name);
    if (c.kind == TagKind::kNone) {
      EXPECT_EQ(nullptr, tag) << "name \"" << c.name << "\"";
      continue;
    }
    ASSERT_NE(nullptr, tag) << "name \"" << c.name << "\"";
    EXPECT_EQ(c.kind, tag->kind) << c.name;
    EXPECT_EQ(c.in_attributes, tag->in_attributes) << c.name;
    EXPECT_EQ(c.in_module_output, tag->in_module_output) << c.name;
    EXPECT_NE(nullptr, tag->handler) << c.name;
  }
  EXPECT_EQ(6u, HostTags().size()) << "a new row needs its line above";
  // A container has a body up to its end tag, so it never stands braced inside a value.
  for (const HostTag& tag : HostTags()) {
    EXPECT_FALSE(tag.kind == TagKind::kContainer && tag.in_attributes) << tag.name;
  }
}

TEST(HostTagsTest, DecodesCharacterReferences) {
  static const struct {
    const char* text;
    const char* want;
  } kCases[] = {
      {"p&amp;ss&#39;&lt;&gt;&#123;x&#125;&quot;&apos;", "p&ss'<>{x}\"'"},
      {"&#x7b;&#X7D;&#x41;&#65;&#0065;", "{}AAA"},
      {"&amp;lt;", "&lt;"},  // one pass
      {"&#233;&#x20AC;&#x1F600;", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"&#10;&#13;", "\n\r"},  // a mail's header fields refuse these later
      // Kept as written: no ";", unknown or upper-case names, no digits, NUL, surrogates, past
      // U+10FFFF, too many digits, a lone "&".
      {"&amp &#65 &#x41", "&amp &#65 &#x41"},
      {"&nbsp; &AMP; &Lt;", "&nbsp; &AMP; &Lt;"},
      {"&#; &#x; &#-1; &#x-1;", "&#; &#x; &#-1; &#x-1;"},
      {"&#0; &#x0;", "&#0; &#x0;"},
      {"&#xD800; &#57343;", "&#xD800; &#57343;"},
      {"&#x110000; &#1114112; &#x10FFFF;", "&#x110000; &#1114112; \xF4\x8F\xBF\xBF"},
      {"&#000000065; &#x0000000041;", "&#000000065; &#x0000000041;"},
      {"&#99999999999999999999;", "&#99999999999999999999;"},
      {"a & b &", "a & b &"},
      {"&&amp;&", "&&&"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.want, DecodeCharacterReferences(c.text)) << "text \"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace host::page
