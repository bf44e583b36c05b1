#include "module/html.h"

namespace module {

VYNString HtmlText(const VYNString& text) {
  VYNString out;
  const uint32_t length = text.Length();
  const char* bytes = text.CString();
  for (uint32_t i = 0; i < length; ++i) {
    switch (bytes[i]) {
      case '&': out.Append("&amp;"); break;
      case '<': out.Append("&lt;"); break;
      case '>': out.Append("&gt;"); break;
      case '"': out.Append("&quot;"); break;
      case '\'': out.Append("&#39;"); break;
      case '{': out.Append("&#123;"); break;
      case '}': out.Append("&#125;"); break;
      default: out.Append(bytes[i]); break;
    }
  }
  return out;
}

VYNString HiddenInput(const VYNString& name, const VYNString& value) {
  return "<input type=\"hidden\" name=\"" + HtmlText(name) + "\" value=\"" + HtmlText(value) +
         "\">";
}

}  // namespace module
