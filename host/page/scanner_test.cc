#include "host/page/scanner.h"

#include <gtest/gtest.h>

namespace host::page {
namespace {

TagKind Classify(std::string_view name) {
  if (bridge::EqualsIgnoreCase(name, "box")) return TagKind::kContainer;
  if (bridge::EqualsIgnoreCase(name, "one") || bridge::EqualsIgnoreCase(name, "vynGet")) {
    return TagKind::kStandalone;
  }
  return TagKind::kNone;
}

// Renders segments compactly: text as is, a tag as [name a=v ...|body].
std::string Show(const std::vector<Segment>& segments) {
  std::string s;
  for (const auto& seg : segments) {
    if (!seg.is_tag) {
      s += seg.text;
      continue;
    }
    s += (seg.braced ? "{" : "[") + seg.name;
    for (const auto& a : seg.attributes) s += " " + a.name + "=" + a.value;
    if (seg.has_body) s += "|" + seg.body;
    s += seg.braced ? "}" : "]";
  }
  return s;
}

TEST(ScannerTest, Cases) {
  static const struct {
    const char* text;
    const char* want;
  } kCases[] = {
      {"plain <b>text</b>", "plain <b>text</b>"},
      {"<ONE a=1 b='2 3' c=\"4>5\" d>", "[ONE a=1 b=2 3 c=4>5 d=]"},
      {"<one a=1 a=2 A=3/>", "[one a=1 a=2 A=3]"},
      {"<one a = \"x\"\n\tb=y/>z", "[one a=x b=y]z"},
      {"<box x=1>in<one>side</box>after", "[box x=1|in<one>side]after"},
      {"<box>a<BOX>b</box>c</Box>d", "[box|a<BOX>b</box>c]d"},
      {"<box/>x", "[box]x"},
      {"<box>no end", "[box]no end"},  // no end tag: no body
      {"<one a=\"unterminated", "<one a=\"unterminated"},
      {"<one a=1", "<one a=1"},
      {"<oneself>", "<oneself>"},  // a longer name is not the tag
      {"</one>x</box>", "x"},      // stray end tags are dropped
      {"< one>", "< one>"},
      {"a{vynGet name=x}b{nope}c{vynGet", "a{vynGet name=x}b{nope}c{vynGet"},
      {"<one v=\"{vynGet name=\"q\" defaultValue=\"}\"}\">",
       "[one v={vynGet name=\"q\" defaultValue=\"}\"}]"},
      {"<one v={vynGet name=x}>", "[one v={vynGet name=x}]"},
      {"{VYNGET name='a b'}", "{VYNGET name=a b}"},
      {"\xff<one \xfe=\x80>\x00z", "\xff[one \xfe=\x80]"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.want, Show(Scan(c.text, Classify))) << "text: " << c.text;
  }
  // An embedded NUL is just a byte.
  std::string with_nul("a\0<one>b", 8);
  EXPECT_EQ(std::string("a\0[one]b", 8), Show(Scan(with_nul, Classify)));
}

TEST(ScannerTest, ThousandsOfAttributesAreRefusedNotSlow) {
  std::string tag = "<one";
  for (int i = 0; i < 5000; ++i) tag += " a" + std::to_string(i) + "=v";
  tag += ">";
  std::vector<Segment> segs = Scan(tag, Classify);
  ASSERT_EQ(1u, segs.size());
  EXPECT_FALSE(segs[0].is_tag);  // left as text
  std::string ok = "<one";
  for (size_t i = 0; i < kMaxAttributes; ++i) ok += " a=v";
  ok += ">";
  segs = Scan(ok, Classify);
  ASSERT_EQ(1u, segs.size());
  EXPECT_EQ(kMaxAttributes, segs[0].attributes.size());
}

TEST(ScannerTest, ManyContainersWithoutEndTagsStayLinear) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "<box>";  // 1 MB, no end tag anywhere
  text += "<box>last</box>";
  // Without a bound each tag would search the whole megabyte for its end (minutes, not ms).
  std::vector<Segment> segs = Scan(text, Classify);
  size_t tags = 0;
  for (const auto& s : segs) tags += s.is_tag;
  EXPECT_EQ(200001u, tags);
}

}  // namespace
}  // namespace host::page
