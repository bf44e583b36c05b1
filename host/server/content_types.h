// Content types of static files, by file name extension (ASCII case ignored).
#ifndef VYN_HOST_SERVER_CONTENT_TYPES_H_
#define VYN_HOST_SERVER_CONTENT_TYPES_H_

#include <string_view>

namespace host::server {

// The type of a file name; "application/octet-stream" when the extension is unknown.
std::string_view ContentTypeFor(std::string_view file_name);

// True for the pages the processor handles (.html and .htm).
bool IsPageFile(std::string_view file_name);

}  // namespace host::server

#endif  // VYN_HOST_SERVER_CONTENT_TYPES_H_
