// The page scanner: splits page text into literal text and the tags this host acts on.
//
// A tag is <name attributes> (or <name attributes/>), its name compared ignoring ASCII case; only
// names the classifier knows are tags, everything else stays text byte for byte. A container tag
// runs to its matching end tag (same name, nested occurrences counted). A host tag may also stand
// in braces: {vynGet name="x"} in text or inside an attribute value. Attribute values are in
// double or single quotes or bare; repeated attributes are kept in order.
//
// The scanner never reads past its input and is linear in it: an unterminated tag, a container
// without its end tag, or a tag with more than kMaxAttributes attributes is left as text.
// Pure functions, thread-safe.
#ifndef VYN_HOST_PAGE_SCANNER_H_
#define VYN_HOST_PAGE_SCANNER_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/bridge/request.h"

namespace host::page {

using Attribute = bridge::NamedValue;

inline constexpr size_t kMaxAttributes = 512;
inline constexpr size_t kMaxTagNameBytes = 64;

enum class TagKind { kNone, kStandalone, kContainer };

// Says what a tag name is in the current scan; kNone leaves it as text.
using Classifier = std::function<TagKind(std::string_view name)>;

struct Segment {
  bool is_tag = false;
  std::string text;  // literal text (is_tag false), or the tag's source text
  // A tag:
  std::string name;  // as written
  std::vector<Attribute> attributes;
  bool braced = false;    // {name ...}
  bool has_body = false;  // a container with its end tag
  std::string body;       // raw, not yet processed
};

// Splits text. Braced tags are recognised only for names the classifier calls standalone.
std::vector<Segment> Scan(std::string_view text, const Classifier& classify);

// Finds braced tags inside one attribute value (same rules as Scan, no angle tags).
std::vector<Segment> ScanBraced(std::string_view text, const Classifier& classify);

}  // namespace host::page

#endif  // VYN_HOST_PAGE_SCANNER_H_
