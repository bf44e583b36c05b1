/*
 * Picks a Content-Type from a file name's last extension by a case-insensitive scan of a fixed
 * table. The same extension helper lets IsPageFile tell page files apart from static ones.
 */
#include "host/server/content_types.h"

#include "host/bridge/request.h"

namespace host::server {
namespace {

// Only the last path segment is searched: "a.d/file" has no extension, "x.tar.gz" gives "gz", and
// "x." gives an empty one.
std::string_view Extension(std::string_view name) {
  size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace

std::string_view ContentTypeFor(std::string_view file_name) {
  static const struct {
    std::string_view ext;
    std::string_view type;
  } kTypes[] = {
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"json", "application/json"},
      {"txt", "text/plain; charset=utf-8"},
      {"xml", "application/xml"},
      {"csv", "text/csv; charset=utf-8"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"svg", "image/svg+xml"},
      {"ico", "image/vnd.microsoft.icon"},
      {"webp", "image/webp"},
      {"pdf", "application/pdf"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"wasm", "application/wasm"},
      {"zip", "application/zip"},
  };
  std::string_view ext = Extension(file_name);
  for (const auto& t : kTypes) {
    // The first match wins, so "LOGO.PNG" gives image/png, and an unlisted extension falls through
    // to the binary default.
    if (bridge::EqualsIgnoreCase(ext, t.ext)) return t.type;
  }
  return "application/octet-stream";
}

bool IsPageFile(std::string_view file_name) {
  std::string_view ext = Extension(file_name);
  // "Index.HTM" counts as a page, as does "x.html" in any letter case.
  return bridge::EqualsIgnoreCase(ext, "html") || bridge::EqualsIgnoreCase(ext, "htm");
}

}  // namespace host::server
