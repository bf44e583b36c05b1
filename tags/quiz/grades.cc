// A composite quiz's grades: the list of quizzes, the grades page, the export form and file, and
// the printable grades page the module's action request answers.
#include "tags/quiz/quiz_internal.h"
#include "tags/quiz/quiz_tag.h"

namespace tags::quiz {

void GradeListPage(Console&) {}
void GradesPage(Console&) {}
void ExportFormPage(Console&) {}
VYNCode ExportGrades(Console&) { return VYN_OK; }
VYNCode HandleQuizAction(const module::Host&, VYNString*) { return VYN_OK; }

}  // namespace tags::quiz
