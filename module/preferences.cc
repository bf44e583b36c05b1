/*
 * Builds the region preferences form as nested tables of checkboxes, three to a row, and applies a
 * posted form back to the host's stored preferences. Both functions walk the tag table in its
 * order, one tag per row.
 */
#include "module/preferences.h"

namespace module {
namespace {

constexpr uint32_t kCellsPerRow = 3;

VYNString Cell(const Host& host, const VYNString& tag) {
  VYNString cell = "<input type=\"checkbox\" name=\"" + tag + "\" value=\"yes\"";
  // A missing preference reads as "yes". The compare is case-sensitive, so a stored "YES" leaves
  // the box unticked.
  if (host.Preference(tag, "yes").Compare("yes") == VYNString::kEqual) cell.Append(" CHECKED");
  cell.Append(">");
  cell.Append(tag);
  return cell;
}

}  // namespace

VYNString BuildPreferencesForm(const Host& host, const TagTable& table) {
  const uint32_t count = table.tag_count;
  VYNString form =
      "<table width=\"100%\" border=\"2\" cellspacing=\"1\" cellpadding=\"4\" align=\"center\">"
      "\r\n<tr>\r\n<td>"
      "\r\n<table width=\"95%\" border=\"0\" cellspacing=\"0\" cellpadding=\"1\" "
      "align=\"center\">"
      "\r\n<tr><td colspan=\"3\">Deselect any VYN tags that should be disabled for this "
      "region.<br><br></td></tr>";
  // With four tags the rows start at 0 and 3, and the second row holds the fourth tag plus two
  // &nbsp; padding cells. With no tags only the header row is written.
  for (uint32_t first = 0; first < count; first += kCellsPerRow) {
    form.Append("\r\n<tr><td width=\"33%\">");
    for (uint32_t i = first; i < first + kCellsPerRow; ++i) {
      if (i != first) form.Append("</td><td width=\"33%\">");
      form.Append(i < count ? Cell(host, table.tags[i].name.Name()) : VYNString("&nbsp;"));
    }
    form.Append("</td></tr>");
  }
  form.Append("\r\n</table>\r\n</td>\r\n</tr>\r\n</table>");
  return form;
}

void ApplyPreferencesForm(const Host& host, const TagTable& table) {
  for (uint32_t i = 0; i < table.tag_count; ++i) {
    const VYNString& tag = table.tags[i].name.Name();
    // An absent box and an empty value both end up as "no"; any other value, "on" included, clears
    // the preference.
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
