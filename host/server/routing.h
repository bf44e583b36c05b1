// Deciding how a built request is answered, without a socket: a static file, a page of the site,
// one of the host's own pages under the reserved prefix, or a reply (redirect or error) the host
// writes itself. Reads the site folder through SiteFiles; thread-safe.
#ifndef VYN_HOST_SERVER_ROUTING_H_
#define VYN_HOST_SERVER_ROUTING_H_

#include <cstdint>
#include <string>

#include "host/bridge/request.h"
#include "host/bridge/site_files.h"
#include "host/server/request_builder.h"

namespace host::server {

enum class RouteKind {
  kReply,       // answer with reply; nothing else to do
  kStaticFile,  // send fd (size bytes) as the file request->path names
  kPage,        // process text as the page request->path names
  kHostPage,    // the host's own page (preferences, module action): Processor::Handle
};

struct Route {
  RouteKind kind = RouteKind::kReply;
  Reply reply;        // kReply
  int fd = -1;        // kStaticFile: an open descriptor the caller now owns
  uint64_t size = 0;  // kStaticFile
  std::string text;   // kPage
};

// REQUIRES: request was filled by BuildRequest (its path is a checked site path).
// A folder is answered by its index.html: request->path gains "index.html", or, when the path
// lacks its final "/", a 301 sends the visitor to it (relative links need it). A post to a
// static file is refused (405), a missing file is 404.
Route RouteRequest(const bridge::SiteFiles& files, bridge::Request* request);

}  // namespace host::server

#endif  // VYN_HOST_SERVER_ROUTING_H_
