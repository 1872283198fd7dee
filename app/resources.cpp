#include "app/resources.h"

#include "ansi/ansi_player.h"
#include "app/app_state.h"
#include "app/fatal.h"
#include "app/platform_files.h"
#include "app/temp_files.h"
#include "text/console_helpers.h"
#include "text/strings.h"

namespace vora {

void ExtractResource(const std::string& name, const std::string& fileName) {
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
