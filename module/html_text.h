// Text that lands in the HTML the module writes (messages, cells, attribute values).
//
// Anything that may have come from a visitor or a page author goes through EscapeHtml: it can
// then neither start a tag, close an attribute in single or double quotes, nor form a braced
// host tag that a later scan of the page would run.
//
// Thread safety: a pure function.
#ifndef VYN_MODULE_HTML_TEXT_H_
#define VYN_MODULE_HTML_TEXT_H_

#include "foundation/byte_string.h"

namespace module {

// & < > " ' { } as character references; every other byte unchanged, so UTF-8 text stays
// readable on the host's UTF-8 pages.
VYNString EscapeHtml(const VYNString& text);

}  // namespace module

#endif  // VYN_MODULE_HTML_TEXT_H_
