// The files the quiz console writes (a printed quiz, a grade export), at the place the host's
// path service approves.
#include <memory>

#include "foundation/file_system.h"
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {
namespace {

const char kCheckLocation[] = "Make sure the location is correct and try again.";

}  // namespace

VYNCode WriteQuizFile(Console& console, const VYNString& name, const VYNString& text) {
  VYNString path = name;
  // The host decides where a name may lead; a refusal is answered without a message.
  if (path.IsEmpty() || !console.host.ResolvePath(&path)) return VYN_VNAu;

  VYNFileSpecification file(path);
  std::unique_ptr<VYNFileStream> stream;
  try {
    if (file.Exists() && !file.Delete()) {
      console.host.ReportError("The existing file could not be deleted due to an unknown error.",
                               kCheckLocation);
      return VYN_VUnk;
    }
    if (!file.CreateEmpty()) {
      console.host.ReportError("The file could not be created due to an unknown error.",
                               kCheckLocation);
      return VYN_VUnk;
    }
    stream = file.Open(VYNFileSpecification::kWriteOnly);
  } catch (const VYNFileSystemItem::IsNotAFile&) {
    // A folder of that name cannot be replaced by the file.
    console.host.ReportError("The existing file could not be deleted due to an unknown error.",
                             kCheckLocation);
    return VYN_VUnk;
  }
  if (stream == nullptr) {
    console.host.ReportError("The file could not be opened due to an unknown error.",
                             kCheckLocation);
    return VYN_VUnk;
  }
  // A short write (a full disk) must not pass for a written quiz or export: the file was not
  // made as asked.
  if (stream->Write(text.Length(), text.CString()) != text.Length()) {
    console.host.ReportError("The file could not be created due to an unknown error.",
                             kCheckLocation);
    return VYN_VUnk;
  }
  return VYN_OK;
}

}  // namespace tags::quiz
