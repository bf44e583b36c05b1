#include "tags/poll/poll_tag.h"

#include "module/database.h"
#include "module/html.h"
#include "tags/poll/poll_internal.h"

namespace tags::poll {
namespace {

const VYNIdentifier kMode("mode");
const VYNIdentifier kAdmin("admin");
const VYNIdentifier kCollect("collect");
const VYNIdentifier kTally("tally");

}  // namespace

VYNCode HandlePollTag(const module::Host& host, VYNString* output) {
  const VYNIdentifier mode = host.IdentifierParameter(kMode, 0, "collect");
  const VYNString owner = host.TextParameter(kUsernameParameter, 0, kDefaultOwner);

  // Every mode works on the definitions; the cycle starts the database system, opens them (making
  // the schema on first use) and closes and ends everything on every way out.
  module::DatabaseCycle cycle(host);
  VYNCode result = cycle.Begin(kDefinitionsDatabase, kDefinitionFields, kDefinitionFieldCount);
  if (result != VYN_OK) return result;

  const Definitions defs{host, cycle.db(), cycle.handle(), owner};
  if (mode == kAdmin) return Console(defs, output);
  if (mode == kCollect) return Collect(defs);
  if (mode == kTally) return Tally(defs, output);
  // The mode may come from a visitor's argument; it is shown inside an HTML message.
  host.ReportError("The value \"" + module::HtmlText(mode.Name()) + "\" is an invalid mode value.",
                   "Please set the \"mode\" parameter equal to a valid mode value.  Valid modes "
                   "include \"admin\", \"collect\", and \"tally\".  The default mode is "
                   "\"collect\".");
  return VYN_VIMd;
}

}  // namespace tags::poll
