// The quiz tag's parameters and the schemas of its two shared databases, in creation order.
#include <iterator>

#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {

const VYNIdentifier kNameParameter("name");
const VYNIdentifier kUsernameParameter("username");

namespace {

constexpr uint32_t kIndexed = VYN_FIELD_INDEXED;
constexpr uint32_t kUnique = VYN_FIELD_INDEXED | VYN_FIELD_UNIQUE;

}  // namespace

// clang-format off
const module::FieldDefinition kDatabankFields[] = {
    {kUsernameField,         VYN_FIELD_DESCRIPTOR(kIndexed, VYN_FIELD_TEXT, 25)},
    {kQuestionIdField,       VYN_FIELD_DESCRIPTOR(kUnique, VYN_FIELD_TEXT, 25)},
    {kCategoryField,         VYN_FIELD_DESCRIPTOR(kIndexed, VYN_FIELD_TEXT, 25)},
    {kQuestionField,         VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_LONG_TEXT, 0)},
    {kAnswerListField,       VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_LONG_TEXT, 0)},
    {kAnswerField,           VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_LONG_TEXT, 0)},
    {kDifficultyField,       VYN_FIELD_DESCRIPTOR(kIndexed, VYN_FIELD_INTEGER, 0)},
    {kDefinitionRecordField, VYN_FIELD_DESCRIPTOR(kIndexed, VYN_FIELD_BOOLEAN, 0)},
    {kImageLocationField,    VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_LONG_TEXT, 0)},
};

const module::FieldDefinition kStorageFields[] = {
    {kQuizNameField,         VYN_FIELD_DESCRIPTOR(kIndexed, VYN_FIELD_TEXT, 25)},
    {kUsernameField,         VYN_FIELD_DESCRIPTOR(kIndexed, VYN_FIELD_TEXT, 25)},
    {kQuestionNumberField,   VYN_FIELD_DESCRIPTOR(kIndexed, VYN_FIELD_DECIMAL, 4)},
    {kQuestionIdField,       VYN_FIELD_DESCRIPTOR(kIndexed, VYN_FIELD_TEXT, 25)},
    {kQuestionField,         VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_LONG_TEXT, 0)},
    {kAnswerListField,       VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_LONG_TEXT, 0)},
    {kAnswerField,           VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_LONG_TEXT, 0)},
    {kPointValueField,       VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_DECIMAL, 4)},
    {kDefinitionRecordField, VYN_FIELD_DESCRIPTOR(kIndexed, VYN_FIELD_BOOLEAN, 0)},
    {kTypeField,             VYN_FIELD_DESCRIPTOR(kIndexed, VYN_FIELD_INTEGER, 0)},
    {kDifficultyField,       VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_INTEGER, 0)},
    {kImageLocationField,    VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_LONG_TEXT, 0)},
};
// clang-format on

const uint32_t kDatabankFieldCount = static_cast<uint32_t>(std::size(kDatabankFields));
const uint32_t kStorageFieldCount = static_cast<uint32_t>(std::size(kStorageFields));

}  // namespace tags::quiz
