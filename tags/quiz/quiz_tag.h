// The vynQuiz tag: the quiz administration console (mode "admin") and the grading of a submitted
// quiz (mode "grade", the default).
#ifndef VYN_TAGS_QUIZ_QUIZ_TAG_H_
#define VYN_TAGS_QUIZ_QUIZ_TAG_H_

#include "foundation/byte_string.h"
#include "module/host_bridge.h"
#include "vyn/abi.h"

namespace tags::quiz {

VYNCode HandleQuizTag(const module::Host& host, VYNString* output);

}  // namespace tags::quiz

#endif  // VYN_TAGS_QUIZ_QUIZ_TAG_H_
