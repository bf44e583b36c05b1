#include "host/server/target.h"

#include <boost/url/encode.hpp>
#include <boost/url/rfc/pchars.hpp>

#include "host/bridge/form.h"

namespace host::server {

Status ParseTarget(std::string_view target, Target* out) {
  if (target.empty() || target.front() != '/') return Status::Invalid("target is not a path");
  size_t q = target.find('?');
  std::string_view raw_path = target.substr(0, q);
  out->query = q == std::string_view::npos ? std::string() : std::string(target.substr(q + 1));
  size_t hash = out->query.find('#');
  if (hash != std::string::npos) out->query.resize(hash);
  if (!bridge::PercentDecode(raw_path, false, &out->path)) {
    return Status::Invalid("malformed escape in path");
  }
  if (out->path.find('\0') != std::string::npos || out->path.find('\\') != std::string::npos) {
    return Status::Invalid("NUL or backslash in path");
  }
  // Collapsed after decoding, so an encoded "%2F%2F" names the same page as "/".
  out->collapsed = false;
  size_t w = 1;
  for (size_t r = 1; r < out->path.size(); ++r) {
    if (out->path[r] == '/' && out->path[w - 1] == '/') {
      out->collapsed = true;
      continue;
    }
    out->path[w++] = out->path[r];
  }
  out->path.resize(w);
  // Checked after decoding, so "%2e%2e" and "%2F" cannot smuggle a step out of the site.
  size_t start = 1;
  while (start <= out->path.size()) {
    size_t slash = out->path.find('/', start);
    if (slash == std::string::npos) slash = out->path.size();
    std::string_view seg(out->path.data() + start, slash - start);
    if (seg == "." || seg == "..") return Status::Invalid("dot segment in path");
    if (!seg.empty() && seg.front() == '.') return Status::NotFound("hidden file");
    start = slash + 1;
  }
  out->arguments.clear();
  return bridge::ParseUrlEncoded(out->query, &out->arguments);
}

std::string EncodeTarget(std::string_view path, std::string_view query) {
  namespace urls = boost::urls;
  std::string out = urls::encode(path, urls::pchars + '/');
  if (!query.empty()) {
    out += '?';
    out += query;
  }
  return out;
}

}  // namespace host::server
