// The vynQuiz tag: the quiz administration console (mode "admin") and the grading of a submitted
// quiz (mode "grade", the default); and the module's action, the printable grades page.
#ifndef VYN_TAGS_QUIZ_QUIZ_TAG_H_
#define VYN_TAGS_QUIZ_QUIZ_TAG_H_

#include "foundation/byte_string.h"
#include "module/host_bridge.h"
#include "vyn/abi.h"

namespace tags::quiz {

VYNCode HandleQuizTag(const module::Host& host, VYNString* output);
// The module's action request ("Quiz"): the printable grades page as a complete HTTP response.
VYNCode HandleQuizAction(const module::Host& host, VYNString* output);

}  // namespace tags::quiz

#endif  // VYN_TAGS_QUIZ_QUIZ_TAG_H_
