/*
 * Builds the status line and header block of an HTTP/1.0 response as one string. Setters fill
 * fields that Reset gives defaults. HeaderText reads the clock once, writes the lines in a fixed
 * order, then adds the trailing text and a blank line. Field values and extra headers pass through
 * AppendValue, which turns CR and LF into spaces.
 */
#include "foundation/http_response.h"

#include "foundation/date_time.h"

namespace {

// Header names and fixed lines of the block.
constexpr char kStatusLine[] = "HTTP/1.0 ";
constexpr char kServer[] = "Server: ";
constexpr char kDate[] = "Date: ";
constexpr char kLastModified[] = "Last-Modified: ";
constexpr char kExpires[] = "Expires: ";
constexpr char kContentEncoding[] = "Content-Encoding: ";
constexpr char kContentType[] = "Content-Type: ";
constexpr char kUri[] = "URI: ";
constexpr char kLocation[] = "Location: ";
constexpr char kContentLength[] = "Content-Length: ";
constexpr char kMimeVersion[] = "MIME-Version: 1.0\r\n";
constexpr char kLineEnd[] = "\r\n";
constexpr char kUnknownServer[] = "unknown";
constexpr char kTextHtml[] = "text/html";

// The codes with a built-in reason.
const struct {
  int32_t code;
  const char* digits;
  const char* reason;
} kStatuses[] = {
    {200, "200", "OK"},
    {401, "401", "Unauthorized"},
    {404, "404", "Not Found"},
};

// Appends value with every CR and LF turned into a space: a field value never ends its line.
void AppendValue(VYNString* block, const VYNString& value) {
  const char* bytes = value.CString();
  const uint32_t length = value.Length();
  uint32_t start = 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      block->Append(bytes + start, i - start);
      block->Append(' ');
      start = i + 1;
    }
  }
  // Writes the tail after the last break. For an empty value nothing is written.
  block->Append(bytes + start, length - start);
}

void AppendLine(VYNString* block, const char* name, const VYNString& value) {
  block->Append(name);
  AppendValue(block, value);
  block->Append(kLineEnd);
}

}  // namespace

// Reset always makes the status text "200 OK", so this code reaches StatusCode but not StatusText
// until SetStatus is called.
VYNHttpResponse::VYNHttpResponse(int32_t status_code) : status_code_(status_code) { Reset(); }

void VYNHttpResponse::Reset() {
  server_name_.Clear();
  uri_.Clear();
  content_type_.Assign(kTextHtml);
  content_encoding_.Clear();
  last_modified_.Clear();
  expires_.Clear();
  header_names_.Clear();
  header_values_.Clear();
  trailing_text_.Clear();
  SetStatus(200);
}

void VYNHttpResponse::SetStatus(int32_t code, const char* reason) {
  for (const auto& status : kStatuses) {
    if (status.code == code) {
      status_text_.Assign(status.digits);
      status_text_.Append(' ');
      status_text_.Append(reason != nullptr ? reason : status.reason);
      return;
    }
  }
  // Codes outside the table are written as signed decimals: -1 with "Odd" gives "-1 Odd", and 500
  // alone gives "500".
  status_text_ = VYNString::FromSignedInteger(code);
  if (reason != nullptr) {
    status_text_.Append(' ');
    status_text_.Append(reason);
  }
}

void VYNHttpResponse::SetContentType(const VYNString& type) { content_type_ = type; }
void VYNHttpResponse::SetServerName(const VYNString& name) { server_name_ = name; }
void VYNHttpResponse::SetUri(const VYNString& uri) { uri_ = uri; }
void VYNHttpResponse::SetContentEncoding(const VYNString& encoding) {
  content_encoding_ = encoding;
}
void VYNHttpResponse::SetLastModified(const VYNString& text) { last_modified_ = text; }
void VYNHttpResponse::SetExpires(const VYNString& text) { expires_ = text; }
void VYNHttpResponse::SetTrailingText(const VYNString& text) { trailing_text_ = text; }

void VYNHttpResponse::AddHeader(const VYNString& name, const VYNString& value) {
  const uint32_t index = header_names_.Count();
  // Writing both arrays at index Count fills one new slot in each, which keeps names and values
  // paired.
  header_names_.At(index) = name;
  header_values_.At(index) = value;
}

VYNString VYNHttpResponse::HeaderText(uint32_t content_length) {
  const VYNString date =
      VYNDateTime::Now().Format(VYNString(VYNDateTime::kHttpDateTemplate), false, VYNDecimal());
  VYNString block;
  AppendLine(&block, kStatusLine, status_text_);
  AppendLine(&block, kServer, server_name_.IsEmpty() ? VYNString(kUnknownServer) : server_name_);
  AppendLine(&block, kDate, date);
  // The field itself is overwritten, so a later call on the same response repeats this first date.
  if (last_modified_.IsEmpty()) last_modified_ = date;
  AppendLine(&block, kLastModified, last_modified_);
  if (!expires_.IsEmpty()) AppendLine(&block, kExpires, expires_);
  if (!content_encoding_.IsEmpty()) AppendLine(&block, kContentEncoding, content_encoding_);
  block.Append(kMimeVersion);
  AppendLine(&block, kContentType, content_type_);
  if (!uri_.IsEmpty()) {
    AppendLine(&block, kUri, uri_);
    // The search covers every line written so far and ignores case, so a server name holding
    // "LOCATION: " also keeps this line out.
    if (!block.Find(kLocation, 0, VYNString::kToEnd, VYNString::kCaseInsensitive)) {
      AppendLine(&block, kLocation, uri_);
    }
  }
  AppendLine(&block, kContentLength, VYNString::FromInteger(content_length));
  for (uint32_t i = 0; i < header_names_.Count(); ++i) {
    // An empty name drops its value too, and the pairs after it keep their order.
    if (header_names_.At(i).IsEmpty()) continue;
    AppendValue(&block, header_names_.At(i));
    block.Append(": ");
    AppendValue(&block, header_values_.At(i));
    block.Append(kLineEnd);
  }
  // The trailing text is not passed through AppendValue, so its own CR LF pairs form further
  // header lines. The CR LF after it is the blank line that ends the block.
  block.Append(trailing_text_);
  block.Append(kLineEnd);
  return block;
}
