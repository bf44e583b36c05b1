// Composite quizzes' pages: the list, the editor, and adding questions from the databank.
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {

void CompositeQuizListPage(Console&) {}
void AskDeleteCompositeQuizPage(Console&) {}
void CompositeQuizEditorPage(Console&) {}
VYNCode UpdateCompositeQuestion(Console&) { return VYN_OK; }
void CompositeQuestionViewPage(Console&) {}
void AskDeleteCompositeQuestionPage(Console&) {}
VYNCode DeleteCompositeQuestion(Console&) { return VYN_OK; }
void CategoryChoicePage(Console&) {}
void DatabankBrowserPage(Console&) {}
void DatabankQuestionViewPage(Console&) {}
VYNCode AddDatabankQuestion(Console&) { return VYN_OK; }

}  // namespace tags::quiz
