// Text from a form or a database, made safe to write into a page the module builds.
//
// The host scans the module's output again for host tags, so a stored "{vynInclude ...}" written
// as it is would run; and a stored quote would end an attribute value. HtmlText turns every byte
// that could do either into a character reference, so a browser shows (and posts back from a
// hidden field) exactly the text that was stored. Bytes from 128 up are left alone: the pages are
// UTF-8 and a name typed with accents must come back as it was typed.
//
// Thread safety: a pure function.
#ifndef VYN_MODULE_HTML_H_
#define VYN_MODULE_HTML_H_

#include "foundation/byte_string.h"

namespace module {

// text with & < > " ' { } replaced by &amp; &lt; &gt; &quot; &#39; &#123; &#125;; safe in HTML
// text and inside a double- or single-quoted attribute value.
VYNString HtmlText(const VYNString& text);

// <input type="hidden" name="name" value="value">, both escaped by HtmlText: a console carries
// its state from page to page in these, and the browser posts back exactly the text given.
VYNString HiddenInput(const VYNString& name, const VYNString& value);

}  // namespace module

#endif  // VYN_MODULE_HTML_H_
