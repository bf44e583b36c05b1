// Composite quizzes: creation, deletion, and filling them with random databank questions.
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {

VYNCode CreateCompositeQuiz(Console&) { return VYN_OK; }
VYNCode DeleteCompositeQuiz(Console&) { return VYN_OK; }
void GenerationFormPage(Console&) {}
VYNCode Generate(Console&) { return VYN_OK; }
VYNCode Populate(Console&) { return VYN_OK; }

}  // namespace tags::quiz
