#include "tags/quiz/quiz_tag.h"

#include "module/database.h"
#include "module/html.h"
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {
namespace {

const VYNIdentifier kMode("mode");
const VYNIdentifier kType("type");
const VYNIdentifier kAdmin("admin");
const VYNIdentifier kGrade("grade");
const VYNIdentifier kCustom("Custom");

}  // namespace

VYNCode HandleQuizTag(const module::Host& host, VYNString* output) {
  const VYNIdentifier mode = host.IdentifierParameter(kMode, 0, "grade");
  const VYNString owner = host.TextParameter(kUsernameParameter, 0, kDefaultOwner);

  // The console opens the databases its action needs, grading the quiz's own; the cycle ends the
  // database system (and closes whatever is still open) on every way out.
  module::DatabaseCycle cycle(host);
  VYNCode result = cycle.Start();
  if (result != VYN_OK) return result;

  if (mode == kAdmin) return RunConsole(host, &cycle, owner, output);
  if (mode == kGrade) {
    const VYNIdentifier type = host.IdentifierParameter(kType, 0, "Composite");
    return GradeQuiz(host, &cycle, owner, type == kCustom, output);
  }
  // The mode may come from a visitor's argument; it is shown inside an HTML message.
  host.ReportError("The value \"" + module::HtmlText(mode.Name()) + "\" is an invalid mode value.",
                   "Please set the \"mode\" parameter equal to a valid mode value.  Valid modes "
                   "include \"admin\" and \"grade\".  The default mode is \"grade\".");
  return VYN_VIMd;
}

}  // namespace tags::quiz
