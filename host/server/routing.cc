/*
 * Decides how a request is answered from its path and the site folder alone. Reserved-prefix paths
 * go to the host's own pages, a folder falls back to its index.html, page files come back as text,
 * other files as an open descriptor, and anything else as a status reply.
 */
#include "host/server/routing.h"

#include <unistd.h>

#include "host/bridge/module.h"
#include "host/page/processor.h"
#include "host/server/content_types.h"
#include "host/server/target.h"

namespace host::server {
namespace {

Route Answer(int status, std::vector<bridge::NamedValue> headers = {}) {
  Route route;
  route.reply.status = status;
  route.reply.headers = std::move(headers);
  return route;
}

}  // namespace

Route RouteRequest(const bridge::SiteFiles& files, bridge::Request* request) {
  std::string& path = request->path;
  // This is a prefix match at position 0, and such paths never touch the site folder.
  if (path.compare(0, bridge::kReservedPrefix.size(), bridge::kReservedPrefix) == 0) {
    Route route;
    route.kind = RouteKind::kHostPage;
    return route;
  }
  int fd = -1;
  uint64_t size = 0;
  bridge::SiteFiles::Kind kind = files.Open(path, &fd, &size);
  if (kind == bridge::SiteFiles::Kind::kDirectory) {
    // For example, "/polls" gets a 301 to "/polls/" and its path is left as is.
    if (path.back() != '/') return Answer(301, {{"Location", EncodeTarget(path + "/", "")}});
    path += "index.html";
    // If index.html is missing, the path stays rewritten and the check below gives 404.
    kind = files.Open(path, &fd, &size);
  }
  if (kind != bridge::SiteFiles::Kind::kFile) return Answer(404);
  if (!IsPageFile(path)) {
    // Only a static-file route hands fd to the caller, so refusing it closes fd here.
    if (request->method == "POST") {
      ::close(fd);
      return Answer(405, {{"Allow", "GET, HEAD"}});
    }
    Route route;
    route.kind = RouteKind::kStaticFile;
    route.fd = fd;
    route.size = size;
    return route;
  }
  ::close(fd);
  Route route;
  route.kind = RouteKind::kPage;
  // Page files are read again by name, capped at kMaxPageBytes; a failed read is also 404.
  if (!files.Read(path, page::kMaxPageBytes, &route.text)) return Answer(404);
  return route;
}

}  // namespace host::server
