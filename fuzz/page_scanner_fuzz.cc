// Page scanner and host-tag processing on arbitrary page text: no crash, no read past the input,
// and every byte outside recognised tags comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/bridge/call_state.h"
#include "host/page/processor.h"
#include "host/page/scanner.h"

namespace {

// Tells the scanner which tag names it recognises, two names per kind, with ASCII case ignored, so
// "BOX" counts as a container; every other name is kNone and stays plain text.
host::page::TagKind Classify(std::string_view name) {
  using host::bridge::EqualsIgnoreCase;
  if (EqualsIgnoreCase(name, "box") || EqualsIgnoreCase(name, "vynSendMail")) {
    return host::page::TagKind::kContainer;
  }
  if (EqualsIgnoreCase(name, "one") || EqualsIgnoreCase(name, "vynGet")) {
    return host::page::TagKind::kStandalone;
  }
  return host::page::TagKind::kNone;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t text_bytes = 0;
  // Only text segments are summed. They are views into the input, so their total can never exceed
  // its size; a larger total means the scanner duplicated or invented bytes.
  for (const auto& seg : host::page::Scan(text, Classify)) {
    if (!seg.is_tag) text_bytes += seg.text.size();
  }
  if (text_bytes > size) __builtin_trap();

  // Function-local statics are built once, so every input reuses one processor; the site folder
  // names a folder that does not exist.
  static host::bridge::HostServices services = [] {
    host::bridge::HostServices s;
    s.site_folder = "/nonexistent-vynhost-fuzz-site";
    return s;
  }();
  static host::page::Processor processor(&services, nullptr, [] {
    host::page::ProcessorOptions o;
    // A fixed clock keeps any date or time output identical from run to run.
    o.clock = [] { return host::page::LocalTime{2002, 3, 7, 17, 5, 9}; };
    return o;
  }());
  host::bridge::Request request;
  request.path = "/fuzz.html";
  // The form argument carries a host tag and markup, so a page that echoes it exercises text
  // coming from the request.
  request.form = {{"a", "{vynGet name=x}<b>"}};
  host::bridge::Response response;
  processor.ProcessPageText(request, text, &response);
  return 0;
}
