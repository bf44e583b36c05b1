// Grading a submitted quiz.
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {

VYNCode GradeQuiz(const module::Host& host, module::DatabaseCycle*, const VYNString&, bool,
                  VYNString*) {
  VYNString name;
  if (!host.RequiredParameter(kNameParameter, &name)) return VYN_VMRP;
  return VYN_OK;
}

}  // namespace tags::quiz
