#include "host/page/scanner.h"

#include "host/bridge/request.h"

namespace host::page {
namespace {

using bridge::EqualsIgnoreCase;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':';
}

class Parser {
 public:
  Parser(std::string_view text, const Classifier& classify, bool angle)
      : text_(text), classify_(classify), angle_(angle), search_budget_(16 * text.size() + 4096) {}

  std::vector<Segment> Run() {
    size_t text_start = 0;
    size_t i = 0;
    while (i < text_.size()) {
      char c = text_[i];
      if ((c != '<' || !angle_) && c != '{') {
        ++i;
        continue;
      }
      Segment tag;
      size_t end = c == '<' ? ParseAngle(i, &tag) : ParseBraced(i, &tag);
      if (end == 0) {
        ++i;
        continue;
      }
      if (i > text_start) AddText(text_.substr(text_start, i - text_start));
      tag.is_tag = true;
      tag.text = std::string(text_.substr(i, end - i));
      out_.push_back(std::move(tag));
      i = text_start = end;
    }
    if (text_start < text_.size()) AddText(text_.substr(text_start));
    return std::move(out_);
  }

 private:
  void AddText(std::string_view t) {
    if (!out_.empty() && !out_.back().is_tag) {
      out_.back().text.append(t);
      return;
    }
    Segment s;
    s.text = std::string(t);
    out_.push_back(std::move(s));
  }

  // Reads a tag name at i; returns its end or i when there is none.
  size_t ReadName(size_t i) const {
    if (i >= text_.size() || !IsNameStart(text_[i])) return i;
    size_t j = i;
    while (j < text_.size() && IsNameChar(text_[j]) && j - i <= kMaxTagNameBytes) ++j;
    return j - i > kMaxTagNameBytes ? i : j;
  }

  // A braced host tag at i ("{"): returns the index past "}", or 0 when it is not one.
  size_t ParseBraced(size_t i, Segment* tag) const {
    size_t name_end = ReadName(i + 1);
    if (name_end == i + 1) return 0;
    std::string_view name = text_.substr(i + 1, name_end - i - 1);
    if (classify_(name) != TagKind::kStandalone) return 0;
    if (name_end < text_.size() && !IsSpace(text_[name_end]) && text_[name_end] != '}') return 0;
    tag->name = std::string(name);
    tag->braced = true;
    size_t end = ParseAttributes(name_end, '}', &tag->attributes, nullptr);
    return end;
  }

  // A tag at i ("<"): an open tag of a known name, or a stray end tag of one (dropped).
  size_t ParseAngle(size_t i, Segment* tag) {
    bool closing = i + 1 < text_.size() && text_[i + 1] == '/';
    size_t name_start = i + (closing ? 2 : 1);
    size_t name_end = ReadName(name_start);
    if (name_end == name_start) return 0;
    std::string_view name = text_.substr(name_start, name_end - name_start);
    TagKind kind = classify_(name);
    if (kind == TagKind::kNone) return 0;
    if (name_end < text_.size() && !IsSpace(text_[name_end]) && text_[name_end] != '>' &&
        text_[name_end] != '/') {
      return 0;
    }
    if (closing) {
      // An end tag without its start: not page text the author meant to show.
      size_t gt = text_.find('>', name_end);
      if (gt == std::string_view::npos) return 0;
      tag->name = std::string(name);
      return gt + 1;
    }
    bool self_closed = false;
    size_t end = ParseAttributes(name_end, '>', &tag->attributes, &self_closed);
    if (end == 0) return 0;
    tag->name = std::string(name);
    if (kind != TagKind::kContainer || self_closed) return end;
    size_t body_end = 0;
    size_t after = FindEndTag(end, name, &body_end);
    if (after == 0) return end;  // no end tag: the tag stands alone with no body
    tag->has_body = true;
    tag->body = std::string(text_.substr(end, body_end - end));
    return after;
  }

  // Parses attributes from i up to the closing character; returns the index past it, or 0 when
  // the input ends first or there are too many attributes.
  size_t ParseAttributes(size_t i, char close, std::vector<Attribute>* attrs,
                         bool* self_closed) const {
    while (true) {
      while (i < text_.size() && IsSpace(text_[i])) ++i;
      if (i >= text_.size()) return 0;
      char c = text_[i];
      if (c == close) return i + 1;
      if (c == '/' && close == '>' && i + 1 < text_.size() && text_[i + 1] == '>') {
        if (self_closed) *self_closed = true;
        return i + 2;
      }
      size_t n = i;
      while (n < text_.size() && !IsSpace(text_[n]) && text_[n] != '=' && text_[n] != close &&
             !(text_[n] == '/' && n + 1 < text_.size() && text_[n + 1] == close)) {
        ++n;
      }
      if (n == i) {  // a lone "=" or "/": skip it
        ++i;
        continue;
      }
      Attribute attr;
      attr.name = std::string(text_.substr(i, n - i));
      i = n;
      while (i < text_.size() && IsSpace(text_[i])) ++i;
      if (i < text_.size() && text_[i] == '=') {
        ++i;
        while (i < text_.size() && IsSpace(text_[i])) ++i;
        if (i >= text_.size()) return 0;
        size_t value_end = ReadValue(i, close, &attr.value);
        if (value_end == 0) return 0;
        i = value_end;
      }
      if (attrs->size() >= kMaxAttributes) return 0;
      attrs->push_back(std::move(attr));
    }
  }

  // Reads one attribute value at i; returns the index past it, or 0 at the end of input.
  size_t ReadValue(size_t i, char close, std::string* value) const {
    // A braced host tag inside a value may itself hold quotes, spaces or the closing character:
    // step over it whole. True when *j was moved past one.
    auto skip_braced = [this](size_t* j) {
      if (text_[*j] != '{') return false;
      Segment inner;
      size_t past = ParseBraced(*j, &inner);
      if (past == 0) return false;
      *j = past;
      return true;
    };
    char q = text_[i];
    if (q == '"' || q == '\'') {
      size_t j = i + 1;
      while (j < text_.size() && text_[j] != q) {
        if (!skip_braced(&j)) ++j;
      }
      if (j >= text_.size()) return 0;
      *value = std::string(text_.substr(i + 1, j - i - 1));
      return j + 1;
    }
    size_t j = i;
    while (j < text_.size() && !IsSpace(text_[j]) && text_[j] != close) {
      if (skip_braced(&j)) continue;
      if (close == '>' && text_[j] == '/' && j + 1 < text_.size() && text_[j + 1] == '>') break;
      ++j;
    }
    *value = std::string(text_.substr(i, j - i));
    return j;
  }

  // From i (just past the open tag) finds the matching </name>; returns the index past it and
  // sets *body_end to its start, or returns 0.
  size_t FindEndTag(size_t i, std::string_view name, size_t* body_end) const {
    int depth = 1;
    while (i < text_.size()) {
      size_t lt = text_.find('<', i);
      if (lt == std::string_view::npos) lt = text_.size();
      // Many containers without end tags would each search to the end of the text; past a
      // budget proportional to the text, such tags simply have no body.
      size_t cost = lt - i + 1;
      if (cost > search_budget_) {
        search_budget_ = 0;
        return 0;
      }
      search_budget_ -= cost;
      if (lt == text_.size()) return 0;
      bool closing = lt + 1 < text_.size() && text_[lt + 1] == '/';
      size_t ns = lt + (closing ? 2 : 1);
      size_t ne = ReadName(ns);
      if (ne > ns && EqualsIgnoreCase(text_.substr(ns, ne - ns), name) &&
          (ne >= text_.size() || IsSpace(text_[ne]) || text_[ne] == '>' || text_[ne] == '/')) {
        if (closing) {
          size_t gt = text_.find('>', ne);
          if (gt == std::string_view::npos) return 0;
          if (--depth == 0) {
            *body_end = lt;
            return gt + 1;
          }
          i = gt + 1;
          continue;
        }
        // A nested open tag of the same name, unless it closes itself.
        size_t gt = text_.find('>', ne);
        if (gt == std::string_view::npos) return 0;
        if (text_[gt - 1] != '/') ++depth;
        i = gt + 1;
        continue;
      }
      i = lt + 1;
    }
    return 0;
  }

  std::string_view text_;
  const Classifier& classify_;
  bool angle_;
  mutable size_t search_budget_;  // bytes FindEndTag may still look at
  std::vector<Segment> out_;
};

}  // namespace

std::vector<Segment> Scan(std::string_view text, const Classifier& classify) {
  std::vector<Segment> segments = Parser(text, classify, true).Run();
  // A stray end tag of a known name (its start tag missing) is dropped from the page.
  std::vector<Segment> out;
  out.reserve(segments.size());
  for (auto& s : segments) {
    if (s.is_tag && s.text.size() > 1 && s.text[0] == '<' && s.text[1] == '/') continue;
    if (!s.is_tag && !out.empty() && !out.back().is_tag) {
      out.back().text += s.text;
      continue;
    }
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<Segment> ScanBraced(std::string_view text, const Classifier& classify) {
  return Parser(text, classify, false).Run();
}

}  // namespace host::page
