#include "host/page/host_tags.h"

#include <array>
#include <cstdint>

#include "host/bridge/form.h"
#include "host/log.h"

namespace host::page {
namespace {

using bridge::EqualsIgnoreCase;

const Attribute* FindAttr(const std::vector<Attribute>& attrs, std::string_view name) {
  for (const auto& a : attrs) {
    if (EqualsIgnoreCase(a.name, name)) return &a;
  }
  return nullptr;
}

std::string AttrOr(const std::vector<Attribute>& attrs, std::string_view name,
                   std::string_view fallback) {
  const Attribute* a = FindAttr(attrs, name);
  return a ? a->value : std::string(fallback);
}

// {vynGet name defaultValue}: a page variable a module set earlier in the page.
std::string GetTag(const std::vector<Attribute>& attrs, const std::string*, HostTagContext* cx) {
  const std::string* v = cx->response()->PageVariable(AttrOr(attrs, "name", ""));
  return v ? *v : AttrOr(attrs, "defaultValue", "");
}

// {vynArg name default}: the first non-empty posted or query argument of that name. The
// default is the page author's own text and is given unchanged.
std::string ArgTag(const std::vector<Attribute>& attrs, const std::string*, HostTagContext* cx) {
  std::string name = AttrOr(attrs, "name", "");
  for (const auto& a : cx->request().form) {
    if (!a.value.empty() && EqualsIgnoreCase(a.name, name)) {
      return cx->arguments_as_typed() ? a.value : bridge::HtmlEscape(a.value);
    }
  }
  const Attribute* d = FindAttr(attrs, "default");
  if (d == nullptr) d = FindAttr(attrs, "defaultValue");
  return d ? d->value : std::string();
}

// The "format" tokens and "text" pieces in the order written; none of either gives the
// fallback token.
std::string Dated(const std::vector<Attribute>& attrs, std::string_view fallback,
                  HostTagContext* cx) {
  std::string out;
  bool any = false;
  for (const auto& a : attrs) {
    if (EqualsIgnoreCase(a.name, "format")) {
      any = true;
      if (!FormatDateToken(a.value, cx->now(), &out)) {
        LogLine("unknown date token \"" + a.value.substr(0, 64) + "\" in " + cx->request().path);
      }
    } else if (EqualsIgnoreCase(a.name, "text")) {
      any = true;
      out += a.value;
    }
  }
  if (!any) FormatDateToken(fallback, cx->now(), &out);
  return out;
}

std::string DateTag(const std::vector<Attribute>& attrs, const std::string*, HostTagContext* cx) {
  return Dated(attrs, "longDate", cx);
}

std::string TimeTag(const std::vector<Attribute>& attrs, const std::string*, HostTagContext* cx) {
  return Dated(attrs, "time", cx);
}

std::string IncludeTag(const std::vector<Attribute>& attrs, const std::string*,
                       HostTagContext* cx) {
  return cx->Include(AttrOr(attrs, "file", ""));
}

// <vynSendMail to from mailServer subject>body</vynSendMail>: the body, its host tags expanded,
// is the mail. A mail is plain text, so references are decoded only now: a module writes stored
// values escaped to keep them from closing an attribute or forming a tag, and they arrive as
// typed; what decoding yields is never scanned. Nothing is written into the page.
std::string SendMailTag(const std::vector<Attribute>& attrs, const std::string* body,
                        HostTagContext* cx) {
  std::string text = body != nullptr ? cx->ExpandBody(*body) : std::string();
  auto decoded = [&attrs](std::string_view name) {
    return DecodeCharacterReferences(AttrOr(attrs, name, ""));
  };
  cx->SendMail({decoded("mailServer"), decoded("from"), decoded("to"), decoded("subject"),
                DecodeCharacterReferences(text)});
  return std::string();
}

// One row per host tag; the columns are HostTag's. vynArg and vynInclude are the two a module
// may not write: the first reads visitor text, the second a site file, and a module's output may
// copy visitor text.
constexpr std::array<HostTag, 6> kHostTags = {{
    {"vynGet", TagKind::kStandalone, true, true, &GetTag},
    {"vynArg", TagKind::kStandalone, true, false, &ArgTag},
    {"vynDate", TagKind::kStandalone, true, true, &DateTag},
    {"vynTime", TagKind::kStandalone, true, true, &TimeTag},
    {"vynInclude", TagKind::kStandalone, true, false, &IncludeTag},
    {"vynSendMail", TagKind::kContainer, false, true, &SendMailTag},
}};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The reference at text[i] ("&"): appends what it stands for and returns its length, or 0 when
// it is not one this decoder knows.
size_t DecodeOne(std::string_view text, size_t i, std::string* out) {
  static const struct {
    std::string_view name;  // with "&" and ";"
    char c;
  } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string_view rest = text.substr(i);
  for (const auto& n : kNamed) {
    if (rest.substr(0, n.name.size()) == n.name) {
      out->push_back(n.c);
      return n.name.size();
    }
  }
  if (rest.size() < 4 || rest[1] != '#') return 0;
  const bool hex = rest[2] == 'x' || rest[2] == 'X';
  const int base = hex ? 16 : 10;
  size_t j = hex ? 3 : 2;
  const size_t digits_start = j;
  uint32_t cp = 0;
  // Eight digits at most: more never name a character, and eight cannot overflow.
  while (j < rest.size() && j - digits_start < 8) {
    int d = HexValue(rest[j]);
    if (d < 0 || d >= base) break;
    cp = cp * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    ++j;
  }
  if (j == digits_start || j >= rest.size() || rest[j] != ';') return 0;
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  AppendUtf8(cp, out);
  return j + 1;
}

}  // namespace

std::span<const HostTag> HostTags() { return kHostTags; }

const HostTag* FindHostTag(std::string_view name) {
  for (const HostTag& tag : kHostTags) {
    if (EqualsIgnoreCase(tag.name, name)) return &tag;
  }
  return nullptr;
}

std::string DecodeCharacterReferences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) amp = text.size();
    out.append(text.substr(i, amp - i));
    if (amp == text.size()) break;
    size_t used = DecodeOne(text, amp, &out);
    if (used == 0) {
      out.push_back('&');
      used = 1;
    }
    i = amp + used;
  }
  return out;
}

}  // namespace host::page
