// The tally: a poll's counts drawn as bar graphs of nested tables, for the whole poll, one post
// argument, one response, or the voters who gave a post argument no response.
//
// The markup is fixed byte for byte (sites style it and tests compare it); CRLF in the comments
// below is "\r\n". Every name and colour comes from the console and is escaped where it lands.
#include "foundation/decimal.h"
#include "module/html.h"
#include "tags/poll/poll_internal.h"

namespace tags::poll {
namespace {

using module::HtmlText;

const VYNIdentifier kPostArgumentName("postArgumentName");
const VYNIdentifier kResponseName("responseName");
const VYNIdentifier kColor("color");
const VYNIdentifier kResponseNameCellWidth("responseNameCellWidth");
const char kNoResponse[] = "No Response";
const char kCrlf[] = "\r\n";

// The colours in turn: eight 4-bit steps of ColorCycle, step 1 lowest, 0 a skipped step.
class ColorCycle {
 public:
  explicit ColorCycle(const Poll& poll)
      : poll_(poll), steps_(poll.color_cycle == 0 ? 0x11111111u : poll.color_cycle) {}

  // The colour of the next used step after the current one (the first call starts at step 1).
  VYNString Next() {
    for (int tries = 0; tries < 8; ++tries) {
      step_ = step_ % 8 + 1;
      if (Value(step_) != 0) break;
    }
    return Color(Value(step_));
  }
  // The colour of the first used step from step (1-8) on.
  VYNString From(uint32_t step) {
    step_ = step == 1 ? 8 : step - 1;
    return Next();
  }

 private:
  uint32_t Value(uint32_t step) const { return (steps_ >> (4 * (step - 1))) & 0xFu; }
  // Steps 9-15 name no field of their own; they wrap onto the eight colours.
  VYNString Color(uint32_t value) const { return poll_.colors[(value + 7) % 8]; }

  const Poll& poll_;
  uint32_t steps_;
  uint32_t step_ = 0;  // 0: before step 1
};

struct Graph {
  const Poll& poll;
  VotesDatabase* votes;
  uint32_t vote_count;
  uint32_t maximum;
  bool vertical;
  bool percentage;
  VYNString color;       // the color parameter, escaped; empty: the cycle
  VYNString cell_width;  // responseNameCellWidth, escaped
  VYNString* out;

  VYNString Length(uint32_t n) const {
    VYNDecimal length(n);
    length.Divide(VYNDecimal(percentage ? vote_count : maximum));
    length.Multiply(VYNDecimal(vertical ? poll.bar_graph_width : poll.bar_graph_length));
    return length.ToText();
  }
  VYNString Number(uint32_t n) const {
    if (!percentage) return VYNString::FromInteger(n);
    VYNDecimal share(n);
    share.Divide(VYNDecimal(vote_count));
    share.Multiply(VYNDecimal(100u));
    return share.ToFixedText(1, true) + "%";
  }
  // <td width="W" height="H" bgcolor="C"><table><tr><td></td></tr></table>
  void BarCell(const VYNString& width, const VYNString& height, const VYNString& c) const {
    out->Append("<td width=\"" + width + "\" height=\"" + height + "\" bgcolor=\"" + c +
                "\"><table><tr><td></td></tr></table>");
  }
  // CRLF <table><tr>(bar cell)</td></tr></table>
  void Bar(uint32_t n, const VYNString& c) const {
    out->Append(kCrlf);
    out->Append("<table><tr>");
    const VYNString length = Length(n);
    if (vertical) {
      BarCell(VYNString::FromInteger(poll.bar_graph_length), length, c);
    } else {
      BarCell(length, VYNString::FromInteger(poll.bar_graph_width), c);
    }
    out->Append("</td></tr></table>");
  }
  // The number in its centred cell with the bar below it, closed up to the enclosing cell.
  void VerticalNumberAndBar(uint32_t n, const VYNString& c) const {
    out->Append("\r\n<table><tr><td align=\"center\">");
    out->Append(Number(n));
    out->Append("\r\n</td></tr>\r\n<tr><td align=\"center\">");
    Bar(n, c);
    out->Append("\r\n</td></tr></table>");
  }

  void Entry(const VYNString& name, uint32_t n, const VYNString& c) const {
    const VYNString shown = HtmlText(name);
    if (vertical) {
      out->Append("\r\n<td valign=\"bottom\">\r\n<table width=\"" + cell_width + "\">");
      out->Append("\r\n<tr>\r\n<td align=\"center\">");
      VerticalNumberAndBar(n, c);
      out->Append("\r\n</td>\r\n</tr>");
      out->Append("\r\n<tr>\r\n<td align=\"center\">" + shown + "\r\n</td>\r\n</tr>");
      out->Append("\r\n</table>\r\n</td>");
    } else {
      out->Append("\r\n<tr>\r\n<td width=\"" + cell_width + "\">" + shown + "\r\n</td>");
      out->Append("\r\n<td>\r\n<table><tr><td>");
      Bar(n, c);
      out->Append("\r\n</td><td>");
      out->Append(Number(n));
      out->Append("\r\n</td></tr></table>");
      out->Append("\r\n</td>\r\n</tr>");
    }
  }

  // The count of a response, when its field exists; *index is the field's position.
  bool Count(const VYNString& post_argument, const VYNString& response, uint32_t* n,
             uint32_t* index) const {
    const VYNString field = ResponseFieldName(post_argument, response);
    if (votes->db().FieldIndex(votes->handle(), field, index) != VYN_OK) return false;
    *n = votes->db().GetUnsigned(votes->handle(), field);
    return true;
  }

  // The entries of one post argument: its responses in group order, then "No Response" for the
  // submissions that named none of them. per_argument_color is the colour of every entry under
  // "Per Post Argument".
  void PostArgumentEntries(const VYNString& post_argument, const VYNString& group,
                           ColorCycle* cycle, const VYNString& per_argument_color) const {
    const bool per_response = poll.color_cycle_method != kPerPostArgument;
    VYNStringArray responses;
    const uint32_t count = SplitList(group, kGroupSeparator, &responses);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t n = 0;
      uint32_t index = 0;
      if (!Count(post_argument, responses.At(i), &n, &index)) continue;
      sum += n;
      Entry(responses.At(i), n, EntryColor(cycle, per_response, per_argument_color));
    }
    if (vote_count > sum) {
      Entry(kNoResponse, vote_count - sum, EntryColor(cycle, per_response, per_argument_color));
    }
  }

  VYNString EntryColor(ColorCycle* cycle, bool per_response, const VYNString& fixed) const {
    if (!color.IsEmpty()) return color;
    return HtmlText(per_response ? cycle->Next() : fixed);
  }

  void Open() const { out->Append(vertical ? "<table><tr>" : "<table>"); }
  void Close() const {
    if (vertical) out->Append("</tr>");
    out->Append("\r\n</table>");
  }

  // One bar on its own, with the number beside it (horizontal) or above it (vertical).
  void SingleBar(uint32_t n, const VYNString& c) const {
    if (vertical) {
      out->Append("\r\n<table>\r\n<tr>\r\n<td align=\"center\">");
      VerticalNumberAndBar(n, c);
      out->Append("\r\n</td>\r\n</tr>\r\n</table>");
      return;
    }
    out->Append("\r\n<table>\r\n\t<tr>\r\n\t\t<td>\r\n\t\t\t<table>\r\n\t\t\t\t<tr>\r\n\t\t\t\t\t");
    BarCell(Length(n), VYNString::FromInteger(poll.bar_graph_width), c);
    out->Append("\r\n\t\t\t\t\t</td>\r\n\t\t\t\t</tr>\r\n\t\t\t</table>\r\n\t\t</td>");
    out->Append("\r\n\t\t<td>\r\n\t\t\t");
    out->Append(Number(n));
    out->Append("\r\n\t\t</td>\r\n\t</tr>\r\n</table>");
  }
};

}  // namespace

VYNCode Tally(const Definitions& defs, VYNString* output) {
  const module::Host& host = defs.host;
  VYNString name;
  if (!host.RequiredParameter(kNameParameter, &name)) return VYN_VMRP;
  const VYNString post_argument = host.TextParameter(kPostArgumentName, 0, "");
  const VYNString response = host.TextParameter(kResponseName, 0, "");
  const VYNString color = host.TextParameter(kColor, 0, "");
  const VYNString cell_width = host.TextParameter(kResponseNameCellWidth, 0, "125");

  bool found = false;
  if (FindPoll(defs, name, &found) != VYN_OK) return VYN_OK;
  if (!found) {
    host.ReportError("The specified poll is undefined.",
                     "Please verify the poll name is spelled properly.");
    return VYN_VGen;
  }
  Poll poll;
  ReadPoll(defs, &poll);

  VotesDatabase votes(defs.db, VotesDatabaseName(poll.id), VYN_OPEN_NORMAL);
  if (votes.open_result() != VYN_OK) return VYN_OK;
  bool searched = false;
  // The counts are on the definition record, wherever address records put it.
  const VYNCode result = FindDefinitionRecord(&votes, poll.name, defs.owner, &searched);
  if (!searched) return VYN_OK;

  const Graph graph{poll,
                    &votes,
                    votes.db().GetUnsigned(votes.handle(), kVoteCountField),
                    votes.db().GetUnsigned(votes.handle(), kMaximumFieldValueField),
                    poll.bar_graph_width > poll.bar_graph_length,
                    poll.tally_method == kPercentageOfTotalVotes,
                    HtmlText(color),
                    HtmlText(cell_width),
                    output};
  ColorCycle cycle(poll);
  VYNStringArray post_arguments;
  VYNStringArray groups;
  const uint32_t count = SplitPoll(poll, &post_arguments, &groups);
  const bool per_argument = poll.color_cycle_method == kPerPostArgument;

  if (post_argument.IsEmpty()) {
    graph.Open();
    for (uint32_t i = 0; i < count; ++i) {
      if (i > 0) {
        output->Append(graph.vertical ? "<td width=\"35\">&nbsp;</td>"
                                      : "<tr><td colspan=\"2\">&nbsp;</td></tr>");
      }
      const VYNString fixed = per_argument ? cycle.Next() : VYNString();
      graph.PostArgumentEntries(post_arguments.At(i), groups.At(i), &cycle, fixed);
    }
    graph.Close();
    return result;
  }

  const int32_t at = FindInList(&post_arguments, count, post_argument);
  const VYNString group = at >= 0 ? groups.At(static_cast<uint32_t>(at)) : VYNString();
  const VYNString stored_argument =
      at >= 0 ? post_arguments.At(static_cast<uint32_t>(at)) : post_argument;
  if (response.IsEmpty()) {
    graph.Open();
    graph.PostArgumentEntries(stored_argument, group, &cycle,
                              per_argument ? cycle.From(1) : VYNString());
    graph.Close();
    return result;
  }

  if (response.Compare(kNoResponse, true) == VYNString::kEqual) {
    VYNStringArray responses;
    const uint32_t n = SplitList(group, kGroupSeparator, &responses);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t c = 0;
      uint32_t index = 0;
      if (graph.Count(stored_argument, responses.At(i), &c, &index)) sum += c;
    }
    const uint32_t none = graph.vote_count > sum ? graph.vote_count - sum : 0;
    graph.SingleBar(none, color.IsEmpty() ? HtmlText(cycle.From(1)) : graph.color);
    return result;
  }

  VYNStringArray responses;
  const uint32_t n = SplitList(group, kGroupSeparator, &responses);
  const int32_t which = at >= 0 ? FindInList(&responses, n, response) : -1;
  if (which < 0) {
    host.ReportError("The &quot;" + HtmlText(response) + "&quot; response of the &quot;" +
                         HtmlText(post_argument) + "&quot; post argument could not be found.",
                     "Please verify that both values are spelled properly.");
    return VYN_VGen;
  }
  // A response without its count field shows an empty bar.
  uint32_t c = 0;
  uint32_t index = 0;
  graph.Count(stored_argument, responses.At(static_cast<uint32_t>(which)), &c, &index);
  graph.SingleBar(c, color.IsEmpty() ? HtmlText(cycle.From((index + 7) % 8 + 1)) : graph.color);
  return result;
}

}  // namespace tags::poll
