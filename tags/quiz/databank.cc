// The question databank's categories and questions.
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {

void CategoryListPage(Console&) {}
VYNCode CreateCategory(Console&) { return VYN_OK; }
void AskDeleteCategoryPage(Console&) {}
VYNCode DeleteCategory(Console&) { return VYN_OK; }
void CategoryQuestionsPage(Console&) {}
void QuestionEditorPage(Console&) {}
VYNCode SaveQuestion(Console&) { return VYN_OK; }
void AskDeleteQuestionPage(Console&) {}
VYNCode DeleteQuestion(Console&) { return VYN_OK; }

}  // namespace tags::quiz
