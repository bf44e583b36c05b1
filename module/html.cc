/*
 * Escapes text for HTML by copying each run of unchanged bytes and splicing in a character
 * reference for each listed character. HiddenInput puts two escaped strings into a hidden input
 * element.
 */
#include "module/html.h"

#include <cstdint>

namespace module {
namespace {

// Returns null for every byte not in the switch, including NUL and bytes from 128 up.
const char* Reference(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    case '{': return "&#123;";
    case '}': return "&#125;";
    default: return nullptr;
  }
}

}  // namespace

VYNString HtmlText(const VYNString& text) {
  const char* bytes = text.CString();
  const uint32_t length = text.Length();
  VYNString out;
  uint32_t plain = 0;  // start of the run of bytes not yet copied
  for (uint32_t i = 0; i < length; ++i) {
    const char* reference = Reference(bytes[i]);
    if (reference == nullptr) continue;
    // For "a<b": at i=1 this copies "a", then "&lt;" is appended and plain becomes 2. The tail "b"
    // is appended after the loop.
    out.Append(bytes + plain, i - plain);
    out.Append(reference);
    plain = i + 1;
  }
  // After any match plain is i + 1, so 0 means no byte matched and the input comes back uncopied.
  if (plain == 0) return text;  // nothing to replace
  out.Append(bytes + plain, length - plain);
  return out;
}

VYNString HiddenInput(const VYNString& name, const VYNString& value) {
  return "<input type=\"hidden\" name=\"" + HtmlText(name) + "\" value=\"" + HtmlText(value) +
         "\">";
}

}  // namespace module
