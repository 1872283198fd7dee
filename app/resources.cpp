#include "app/resources.h"

#include "ansi/ansi_player.h"
#include "app/app_state.h"
#include "app/fatal.h"
#include "app/issue.h"
#include "app/issue_store.h"
#include "app/platform_files.h"
#include "app/temp_files.h"
#include "text/console_helpers.h"
#include "text/strings.h"

namespace vora {

void ExtractResource(const std::string& name, const std::string& fileName) {
  // An issue read from a folder takes its content from there, none from the
  // executable.
  if (!IssueFolder().empty() && !IsEngineResource(name)) {
    std::string bytes, why;
    if (!ReadIssueContent(name, bytes, why)) FatalError(why);
    const std::string reason =
        WriteFileReplacing(fileName, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!reason.empty()) FatalError("cannot write " + fileName + ": " + reason);
    return;
  }
  ResourceBlock block;
  if (!FindResource(name, block)) FatalError("resource " + name + " not found");
  const std::string reason = WriteFileReplacing(fileName, block.Data, block.Size);
  if (!reason.empty()) FatalError("cannot write " + ShownPath(fileName) + ": " + reason);
}

void DeleteIfExists(const std::string& fileName) {
  if (IsExistingFile(fileName)) RemoveFile(fileName);
  ForgetTemporaryFile(fileName);
}

void ShowResourceScreen(const std::string& name) {
  SetTextColor(7);
  ClearScreen();
  const std::string path = RunDir + "tmp.ans";
  ExtractResource(name, path);
  PlayAnsiFile(path, App.Pace);
  DeleteIfExists(path);
}

}  // namespace vora
