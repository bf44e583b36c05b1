// Printing a composite quiz: the print form, the form fragment written to a file, and the quiz's
// grade database rebuilt with its answer key.
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {

void PrintFormPage(Console&) {}
VYNCode PrintQuiz(Console&) { return VYN_OK; }

}  // namespace tags::quiz
