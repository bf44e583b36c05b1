// The pieces every tag console's pages are made of: the centred table, the alternating data rows
// and the yes-or-no question before a deletion. The poll and quiz consoles build their pages from
// them, so their pages look alike.
//
// Thread safety: pure functions.
#ifndef VYN_MODULE_CONSOLE_HTML_H_
#define VYN_MODULE_CONSOLE_HTML_H_

#include <cstdint>

#include "foundation/byte_string.h"

namespace module {

// The table every console page is drawn in; ConsoleFrameEnd closes it and its "<center>".
inline constexpr char kConsoleTable[] =
    "\r\n<table border=\"0\" cellpadding=\"2\" cellspacing=\"2\" width=\"528\">";
inline constexpr char kConsoleFormStart[] = "<form method=\"post\">";

// "<center>" and the console table.
void ConsoleFrameStart(VYNString* out);
void ConsoleFrameEnd(VYNString* out);

// Data rows alternate two greys, "#cccccc" for the first (row 0).
const char* ConsoleRowColor(uint32_t row);

// A data row: the name (escaped here) in the first cell, then a form holding form_html (hidden
// fields and buttons) in the second.
void ConsoleDataRow(uint32_t row, const VYNString& name, const VYNString& form_html,
                    VYNString* out);

// A whole page asking before a deletion: question_html centred on one line, then the two buttons
// each in a half-width cell and each in a form carrying hidden_html.
void ConsoleConfirmation(const VYNString& question_html, const VYNString& hidden_html,
                         const VYNString& yes_button, const VYNString& no_button, VYNString* out);

}  // namespace module

#endif  // VYN_MODULE_CONSOLE_HTML_H_
