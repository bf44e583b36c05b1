#include "module/preferences.h"

#include "module/constants.h"

namespace module {
namespace {

constexpr uint32_t kCellsPerRow = 3;

VYNString Cell(const Host& host, const VYNString& tag) {
  VYNString cell = "<input type=\"checkbox\" name=\"" + tag + "\" value=\"yes\"";
  if (host.Preference(tag, "yes").Compare("yes") == VYNString::kEqual) cell.Append(" CHECKED");
  cell.Append(">");
  cell.Append(tag);
  return cell;
}

}  // namespace

VYNString BuildPreferencesForm(const Host& host) {
  const ModuleConstants& constants = Constants();
  VYNString form =
      "<table width=\"100%\" border=\"2\" cellspacing=\"1\" cellpadding=\"4\" align=\"center\">"
      "\r\n<tr>\r\n<td>"
      "\r\n<table width=\"95%\" border=\"0\" cellspacing=\"0\" cellpadding=\"1\" "
      "align=\"center\">"
      "\r\n<tr><td colspan=\"3\">Deselect any VYN tags that should be disabled for this "
      "region.<br><br></td></tr>";
  for (uint32_t first = 0; first < kTagCount; first += kCellsPerRow) {
    form.Append("\r\n<tr><td width=\"33%\">");
    for (uint32_t i = first; i < first + kCellsPerRow; ++i) {
      if (i != first) form.Append("</td><td width=\"33%\">");
      form.Append(i < kTagCount ? Cell(host, constants.tag_name_texts[i]) : VYNString("&nbsp;"));
    }
    form.Append("</td></tr>");
  }
  form.Append("\r\n</table>\r\n</td>\r\n</tr>\r\n</table>");
  return form;
}

void ApplyPreferencesForm(const Host& host) {
  const ModuleConstants& constants = Constants();
  for (uint32_t i = 0; i < kTagCount; ++i) {
    const VYNString& tag = constants.tag_name_texts[i];
    VYNString value = host.FormArgument(VYNIdentifier(tag), 0, "no");
    if (value.IsEmpty()) value = "no";
    if (value.Compare("no") == VYNString::kEqual) {
      host.SetPreference(tag, "no");
    } else {
      host.ClearPreference(tag);
    }
  }
}

}  // namespace module
