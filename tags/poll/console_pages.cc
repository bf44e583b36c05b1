// The poll console's pages. Every page is one centred table; each row of buttons is a form that
// posts back to the same page with the current names in hidden fields. Names come from the
// database or the previous form and are escaped wherever they are written, so they come back
// exactly as stored.
#include "module/console_html.h"
#include "module/html.h"
#include "tags/poll/console_internal.h"

namespace tags::poll {
namespace {

using module::ConsoleDataRow;
using module::HiddenInput;
using module::HtmlText;
using module::kConsoleFormStart;

// Shared opening of each of the two header cells; each cell takes half the table width.
const char kHeaderCell[] = "<td width=\"50%\" bgcolor=\"#999999\">";
// Opening of the white row that holds a page's entry form.
const char kEntryRow[] = "\r\n<tr bgcolor=\"#ffffff\">";

VYNString Button(uint32_t action, const char* label) {
  // The action number is written in base 36, which ReadAction reads back. Example: action 71 gives
  // the name "1vynPollAction=1z".
  return "<input type=\"submit\" name=\"1vynPollAction=" + VYNString::FromInteger(action, 36) +
         "\" value=\"" + label + "\">";
}

void OpenFrame(const VYNString& notice, VYNString* out) {
  out->Append("\r\n<center>");
  // The notice is written as HTML without escaping. Separable escapes the name it puts into its
  // notice.
  if (!notice.IsEmpty()) out->Append("\r\n<p><b>" + notice + "</b></p>");
  out->Append(module::kConsoleTable);
}

void CloseFrame(VYNString* out) { module::ConsoleFrameEnd(out); }

// A header row of two cells; the second may be shown in white type.
void Header(const char* first, const VYNString& second, bool white, VYNString* out) {
  // first and second are written as given, so callers pass HTML. Names are escaped with HtmlText
  // before they reach this.
  out->Append(VYNString("\r\n<tr>") + kHeaderCell + "<b>" + first + "</b></td>" + kHeaderCell +
              "<b>");
  out->Append(white ? "<font color=\"#ffffff\">" + second + "</font>" : second);
  out->Append("</b></td></tr>");
}

// The question row, then "Yes" and "No" each in its half-width cell.
void Question(const VYNString& text, const VYNString& hidden, uint32_t yes, uint32_t no,
              VYNString* out) {
  // The Yes and No buttons each post their own action with the same hidden names.
  module::ConsoleConfirmation(text, hidden, Button(yes, "Yes"), Button(no, "No"), out);
}

// Escapes the name and wraps it in literal quotes for the question text.
VYNString Quoted(const VYNString& name) { return "\"" + HtmlText(name) + "\""; }

// The leading space lets the result follow an input's last attribute directly.
const char* Checked(bool on) { return on ? " checked" : ""; }

// A label cell and a control cell.
void OptionRow(uint32_t row, const char* label, const VYNString& control, VYNString* out) {
  // ConsoleRowColor(row) picks each row's background from its running count.
  out->Append(VYNString("\r\n<tr bgcolor=\"") + module::ConsoleRowColor(row) +
              "\"><td width=\"50%\"><b>" + label + "</b></td><td width=\"50%\">" + control +
              "</td></tr>");
}

void Spacer(VYNString* out) { out->Append("\r\n<tr><td colspan=\"2\">&nbsp;</td></tr>"); }

VYNString Radio(const VYNString& name, uint32_t value, bool checked, const char* label) {
  // name and label go in unescaped. The callers pass fixed names and labels.
  return "<input type=\"radio\" name=\"" + name + "\" value=\"" + VYNString::FromInteger(value) +
         "\"" + Checked(checked) + ">" + label;
}

// maxlength limits how many digits can be typed.
VYNString NumberField(const char* name, uint32_t value, const char* maxlength) {
  return VYNString("<input type=\"text\" name=\"") + name + "\" size=\"3\" maxlength=\"" +
         maxlength + "\" value=\"" + VYNString::FromInteger(value) + "\">";
}

}  // namespace

void PollListPage(const Definitions& defs, const VYNString& notice, VYNString* out) {
  OpenFrame(notice, out);
  Header("Poll Name", "Operation", false, out);
  // The Create button posts the typed name as vynPoll_PollName. At most 25 characters are
  // accepted.
  out->Append(VYNString(kEntryRow) + "<td colspan=\"2\">" + kConsoleFormStart +
              "<input type=\"text\" name=\"vynPoll_PollName\" size=\"30\" maxlength=\"25\"> " +
              Button(kActionCreatePoll, "Create") + "</form></td></tr>");

  // Clearing the search moves the shared handle. An effect that runs later must search for its
  // poll again, as FindCurrent does.
  defs.db.ClearSearch(defs.handle);
  module::SearchExpression search;
  search.Equals(kUsernameField, defs.owner).OrderBy(kPollNameField);
  if (defs.db.Search(defs.handle, search.Text()) == VYN_OK &&
      defs.db.MoveFirst(defs.handle) == VYN_OK) {
    uint32_t row = 0;
    do {
      const VYNString name = defs.db.GetText(defs.handle, kPollNameField);
      const bool active = defs.db.GetFlag(defs.handle, kActiveField);
      // Each row is its own form, so its buttons post only that poll's name. The activation button
      // offered is the opposite of the poll's current state.
      const VYNString form = HiddenInput(kPollNameArgument, name) +
                             (active ? Button(kActionDeactivatePoll, "Deactivate")
                                     : Button(kActionActivatePoll, "Activate")) +
                             Button(kActionEditPostArguments, "Edit") +
                             Button(kActionShowOptions, "Options") +
                             Button(kActionAskDeletePoll, "Delete");
      ConsoleDataRow(row++, name, form, out);
    } while (defs.db.MoveNext(defs.handle) == VYN_OK);
  }
  CloseFrame(out);
}

void PostArgumentPage(const Poll& poll, const VYNString& notice, VYNString* out) {
  OpenFrame(notice, out);
  Header("Post Argument Name", HtmlText(poll.name), true, out);
  const VYNString poll_field = HiddenInput(kPollNameArgument, poll.name);
  // Back posts kActionNone, which leads to the poll list.
  out->Append(VYNString(kEntryRow) + "<td colspan=\"2\">" + kConsoleFormStart +
              "<input type=\"text\" name=\"vynPoll_PostArgumentName\" size=\"30\" "
              "maxlength=\"35\"> " +
              poll_field + Button(kActionAddPostArgument, "Add") + Button(kActionNone, "Back") +
              "</form></td></tr>");
  VYNStringArray post_arguments;
  VYNStringArray groups;
  const uint32_t count = SplitPoll(poll, &post_arguments, &groups);
  for (uint32_t i = 0; i < count; ++i) {
    const VYNString& name = post_arguments.At(i);
    // Each row carries both the poll name and its post argument name, which the response actions
    // need.
    ConsoleDataRow(i, name,
                   poll_field + HiddenInput(kPostArgumentNameArgument, name) +
                       Button(kActionEditResponses, "Edit Responses") +
                       Button(kActionAskDeletePostArgument, "Delete"),
                   out);
  }
  CloseFrame(out);
}

void ResponsePage(const Poll& poll, const VYNString& post_argument, const VYNString& notice,
                  VYNString* out) {
  VYNStringArray post_arguments;
  VYNStringArray groups;
  const uint32_t count = SplitPoll(poll, &post_arguments, &groups);
  const int32_t at = FindInList(&post_arguments, count, post_argument);
  // An unknown post argument gives an empty group.
  const VYNString group = at >= 0 ? groups.At(static_cast<uint32_t>(at)) : VYNString();

  OpenFrame(notice, out);
  Header("Response Name", HtmlText(poll.name) + "&nbsp;-&gt;&nbsp;" + HtmlText(post_argument), true,
         out);
  const VYNString names = HiddenInput(kPollNameArgument, poll.name) +
                          HiddenInput(kPostArgumentNameArgument, post_argument);
  // This text field has no maxlength, unlike the poll and post argument fields. Back posts
  // kActionEditPostArguments with the poll name.
  out->Append(VYNString(kEntryRow) + "<td colspan=\"2\">" + kConsoleFormStart +
              "<input type=\"text\" name=\"vynPoll_ResponseName\" size=\"30\"> " + names +
              Button(kActionAddResponse, "Add") + Button(kActionEditPostArguments, "Back") +
              "</form></td></tr>");
  VYNStringArray responses;
  const uint32_t n = SplitList(group, kGroupSeparator, &responses);
  for (uint32_t i = 0; i < n; ++i) {
    const VYNString& response = responses.At(i);
    ConsoleDataRow(i, response,
                   names + HiddenInput(kResponseNameArgument, response) +
                       Button(kActionAskDeleteResponse, "Delete"),
                   out);
  }
  CloseFrame(out);
}

void DeletePollQuestion(const ConsoleNames& names, VYNString* out) {
  // No posts kActionNone, which returns to the poll list.
  Question("Are you sure you want to delete the " + Quoted(names.poll) + " poll?",
           HiddenInput(kPollNameArgument, names.poll), kActionDeletePoll, kActionNone, out);
}

void DeletePostArgumentQuestion(const ConsoleNames& names, VYNString* out) {
  Question("Are you sure you want to delete the " + Quoted(names.post_argument) +
               " post argument of the " + Quoted(names.poll) + " poll?",
           HiddenInput(kPollNameArgument, names.poll) +
               HiddenInput(kPostArgumentNameArgument, names.post_argument),
           kActionDeletePostArgument, kActionEditPostArguments, out);
}

void DeleteResponseQuestion(const ConsoleNames& names, VYNString* out) {
  Question("Are you sure you want to delete the " + Quoted(names.response) + " response of the " +
               Quoted(names.post_argument) + " post argument of the " + Quoted(names.poll) +
               " poll?",
           HiddenInput(kPollNameArgument, names.poll) +
               HiddenInput(kPostArgumentNameArgument, names.post_argument) +
               HiddenInput(kResponseNameArgument, names.response),
           kActionDeleteResponse, kActionEditResponses, out);
}

void OptionsPage(const Poll& poll, VYNString* out) {
  out->Append("\r\n<center>\r\n");
  // One form wraps the whole table, so Save posts every option field together with the hidden poll
  // name.
  out->Append(kConsoleFormStart);
  out->Append(HiddenInput(kPollNameArgument, poll.name));
  out->Append("\r\n<table border=\"0\" cellpadding=\"2\" cellspacing=\"2\" width=\"528\">");
  out->Append("\r\n<tr><td colspan=\"2\" bgcolor=\"#999999\"><b>&quot;" + HtmlText(poll.name) +
              "&quot; Poll</b></td></tr>");
  uint32_t row = 0;
  // Radio value 1 is checked for percentage tallies and value 0 otherwise. SaveOptions stores the
  // posted value as it is.
  const bool percentage = poll.tally_method == kPercentageOfTotalVotes;
  OptionRow(row++, "Tally Method",
            Radio("vynPoll_TallyMethod", 0, !percentage, "Total Votes") + "<br>" +
                Radio("vynPoll_TallyMethod", 1, percentage, "Percentage Of Total Votes"),
            out);
  Spacer(out);
  OptionRow(row++, "Bar Graph Dimensions",
            NumberField("vynPoll_MaxBarGraphLength", poll.bar_graph_length, "4") + "&nbsp;X&nbsp;" +
                NumberField("vynPoll_BarGraphWidth", poll.bar_graph_width, "4"),
            out);
  Spacer(out);
  OptionRow(row++, "Poll Protection",
            VYNString("<input type=\"checkbox\" name=\"vynPoll_IPProtection\" value=\"yes\"") +
                Checked(poll.ip_protection) + ">IP Retention Count " +
                NumberField("vynPoll_MaximumIPsRetained", poll.maximum_ips_retained, "4") +
                "<br><input type=\"checkbox\" name=\"vynPoll_CookieProtection\" value=\"yes\"" +
                Checked(poll.cookie_protection) + ">Cookie Protection In Days " +
                NumberField("vynPoll_CookieExpiration", poll.cookie_expiration, "5"),
            out);
  Spacer(out);
  // Value 0 is checked for per-post-argument cycling and value 1 for anything else.
  const bool per_argument = poll.color_cycle_method == kPerPostArgument;
  OptionRow(row++, "Color Cycle Method",
            Radio("vynPoll_ColorCycleMethod", 0, per_argument, "Per Post Argument") + "<br>" +
                Radio("vynPoll_ColorCycleMethod", 1, !per_argument, "Per Response"),
            out);
  Spacer(out);
  // One line per colour number k: the j-th radio button chooses k for cycle step j.
  VYNString cycle("<table>");
  // Rows are colour numbers k and columns are steps j. The radio group for each step is named per
  // column, so each step picks one colour.
  for (uint32_t k = 1; k <= kColorCount; ++k) {
    cycle.Append("<tr>");
    for (uint32_t j = 1; j <= 8; ++j) {
      // A step's button is checked when its 4-bit group equals k. Example: a cycle of 0x53 checks
      // row 3 in column 1 and row 5 in column 2. A group of 0 checks nothing in that column.
      const bool on = ((poll.color_cycle >> (4 * (j - 1))) & 0xFu) == k;
      cycle.Append("<td>" + Radio("vynPoll_ColorCycle" + VYNString::FromInteger(j), k, on, "") +
                   "</td>");
    }
    // The colour boxes use the same vynPoll_Color<k> names that SaveOptions reads, and their
    // values are escaped.
    cycle.Append("<td><input type=\"text\" name=\"vynPoll_Color" + VYNString::FromInteger(k) +
                 "\" value=\"" + HtmlText(poll.colors[k - 1]) + "\"></td></tr>");
  }
  cycle.Append("</table>");
  OptionRow(row++, "Color Cycle", cycle, out);
  Spacer(out);
  out->Append(VYNString("\r\n<tr><td colspan=\"2\" align=\"center\">") +
              Button(kActionSaveOptions, "Save") + Button(kActionNone, "Cancel") + "</td></tr>");
  out->Append("\r\n</table>\r\n</form>\r\n</center>");
}

}  // namespace tags::poll
