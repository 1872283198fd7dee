// The resource store on Windows: the executable's own RCDATA resources, compiled
// in by windres under their upper-case names. The resource functions look names
// up ignoring case.
#include <windows.h>

// windows.h names its ANSI/wide pair FindResource; the store's lookup has that name.
#undef FindResource

#include "app/resources.h"
#include "text/strings.h"

namespace vora {

bool FindResource(const std::string& name, ResourceBlock& block) {
  const std::string wanted = UpperStr(name);
  HRSRC info = FindResourceA(nullptr, wanted.c_str(), MAKEINTRESOURCEA(10));  // RCDATA
  if (info == nullptr) return false;
  HGLOBAL loaded = LoadResource(nullptr, info);
  if (loaded == nullptr) return false;
  const void* data = LockResource(loaded);
  if (data == nullptr) return false;
  block.Data = static_cast<const uint8_t*>(data);
  block.Size = SizeofResource(nullptr, info);
  return true;
}

}  // namespace vora
