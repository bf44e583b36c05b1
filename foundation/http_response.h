// VYNHttpResponse: the status line and header block of a complete HTTP/1.0 response, for the
// places where the module answers a request itself (the printable-grades action) and puts this
// block in front of the page it built.
//
// A response is a plain value used by one thread. HeaderText reads the clock (VYNDateTime::Now,
// replaceable for tests with VYNSetNowSource).
#ifndef VYN_FOUNDATION_HTTP_RESPONSE_H_
#define VYN_FOUNDATION_HTTP_RESPONSE_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "foundation/object.h"
#include "foundation/values.h"

class VYNHttpResponse : public VYNObject {
 public:
  // Stores the code, then resets: every text empty, content type "text/html", no extra headers,
  // the status text of SetStatus(200).
  explicit VYNHttpResponse(int32_t status_code = 200);
  VYNHttpResponse(const VYNHttpResponse&) = delete;
  VYNHttpResponse& operator=(const VYNHttpResponse&) = delete;

  // The status text: 200, 401 and 404 give "200 OK", "401 Unauthorized", "404 Not Found", or the
  // code and the given reason; any other code gives "<code> <reason>", or the bare number when
  // reason is null.
  void SetStatus(int32_t code, const char* reason = nullptr);
  void SetContentType(const VYNString& type);
  void SetServerName(const VYNString& name);  // "unknown" when empty
  void SetUri(const VYNString& uri);          // adds "URI:" and "Location:"
  void SetContentEncoding(const VYNString& encoding);
  void SetLastModified(const VYNString& text);  // the date when empty
  void SetExpires(const VYNString& text);
  // One more "name: value" line after Content-Length; a pair with an empty name is skipped.
  void AddHeader(const VYNString& name, const VYNString& value);
  // Text put before the final CR LF (empty: the blank line that ends the block). Written as it
  // is, so it may carry further header lines of its own; it must never hold visitor text.
  void SetTrailingText(const VYNString& text);

  int32_t StatusCode() const { return status_code_; }
  const VYNString& StatusText() const { return status_text_; }

  // The header block for a body of content_length bytes, every line ending in CR LF, the last
  // one blank. An empty last-modified text is set to the current date first. CR and LF inside a
  // field value or an extra header are written as spaces, so none of them can end the block or
  // add a header line.
  VYNString HeaderText(uint32_t content_length);

 private:
  void Reset();

  int32_t status_code_;
  VYNString server_name_;
  VYNString status_text_;
  VYNString uri_;
  VYNString content_type_;
  VYNString content_encoding_;
  VYNString last_modified_;
  VYNString expires_;
  VYNStringArray header_names_;  // paired with header_values_ by index
  VYNStringArray header_values_;
  VYNString trailing_text_;
};

#endif  // VYN_FOUNDATION_HTTP_RESPONSE_H_
