/*
 * Appends console page HTML to a caller's string. ConsoleFrameStart and ConsoleFrameEnd bracket a
 * table. ConsoleDataRow adds one striped row whose second cell wraps form_html in a post form, and
 * ConsoleConfirmation builds a whole framed page on its own. Each start needs its matching end,
 * since only the end closes the table and the centre.
 */
#include "module/console_html.h"

#include "module/html.h"

namespace module {

void ConsoleFrameStart(VYNString* out) {
  out->Append("\r\n<center>");
  out->Append(kConsoleTable);
}

void ConsoleFrameEnd(VYNString* out) { out->Append("\r\n</table>\r\n</center>"); }

// Even rows get #cccccc and odd rows #aaaaaa, so rows 0, 1, 2 read light, dark, light.
const char* ConsoleRowColor(uint32_t row) { return row % 2 == 0 ? "#cccccc" : "#aaaaaa"; }

void ConsoleDataRow(uint32_t row, const VYNString& name, const VYNString& form_html,
                    VYNString* out) {
  out->Append(VYNString("\r\n<tr bgcolor=\"") + ConsoleRowColor(row) + "\"><td>" + HtmlText(name) +
              "</td><td>" + kConsoleFormStart + form_html + "</form></td></tr>");
}

void ConsoleConfirmation(const VYNString& question_html, const VYNString& hidden_html,
                         const VYNString& yes_button, const VYNString& no_button, VYNString* out) {
  ConsoleFrameStart(out);
  out->Append("\r\n<tr bgcolor=\"#cccccc\"><td colspan=\"2\" align=\"center\">" + question_html +
              "</td></tr>");
  // hidden_html goes into both forms, so either button posts the same hidden fields.
  out->Append(VYNString("\r\n<tr><td width=\"50%\" align=\"center\">") + kConsoleFormStart +
              hidden_html + yes_button + "</form></td><td width=\"50%\" align=\"center\">" +
              kConsoleFormStart + hidden_html + no_button + "</form></td></tr>");
  ConsoleFrameEnd(out);
}

}  // namespace module
