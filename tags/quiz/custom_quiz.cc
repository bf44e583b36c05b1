// Custom quizzes: quizzes written as hand-made forms, described question by question.
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {

void CustomQuizListPage(Console&) {}
VYNCode CreateCustomQuiz(Console&) { return VYN_OK; }
void AskDeleteCustomQuizPage(Console&) {}
VYNCode DeleteCustomQuiz(Console&) { return VYN_OK; }
void CustomQuizEditorPage(Console&) {}
VYNCode AddCustomQuestion(Console&) { return VYN_OK; }
VYNCode UpdateCustomQuestion(Console&) { return VYN_OK; }
void AskDeleteCustomQuestionPage(Console&) {}
VYNCode DeleteCustomQuestion(Console&) { return VYN_OK; }

}  // namespace tags::quiz
