// The quiz tag's two process-wide generators: grade database keys and composite draws.
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {

VYNCode NewGradeKey(Console&, VYNString* key) {
  *key = "";
  return VYN_OK;
}

}  // namespace tags::quiz
