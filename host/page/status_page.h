// The pages the host writes for a status of its own: a refused request, a missing page, a failed
// tag. Every such page has one shape: the status line as title and heading, then its content.
// Pure functions; thread-safe.
#ifndef VYN_HOST_PAGE_STATUS_PAGE_H_
#define VYN_HOST_PAGE_STATUS_PAGE_H_

#include <string>
#include <string_view>

#include "host/bridge/request.h"

namespace host::page {

// The standard reason phrase of a status ("Not Found"); "Unknown" for a status without one.
std::string_view ReasonPhrase(int status);

// The whole HTML page of a status: "404 Not Found" (reason: the phrase to use, empty for the
// standard one; it is escaped) as title and heading, followed by content_html as given.
std::string StatusPageHtml(int status, std::string_view reason, std::string_view content_html);

// Makes *response a status page with the standard phrase and one paragraph of plain text
// (escaped); headers already set are kept.
void SimplePage(bridge::Response* response, int status, std::string_view text);

}  // namespace host::page

#endif  // VYN_HOST_PAGE_STATUS_PAGE_H_
