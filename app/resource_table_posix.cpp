// The resource store on POSIX: a table the build assembles from content/ and links in.
#include "app/resources.h"
#include "text/strings.h"

namespace vora {

namespace {

// The table the build writes: upper-case name, first byte, size; ends with a null name.
struct ResourceEntry {
  const char* Name;
  const uint8_t* Data;
  uint64_t Size;
};

}  // namespace

extern "C" const ResourceEntry vora_resource_table[];

bool FindResource(const std::string& name, ResourceBlock& block) {
  const std::string wanted = UpperStr(name);
  for (const ResourceEntry* e = vora_resource_table; e->Name != nullptr; ++e) {
    if (wanted == e->Name) {
      block.Data = e->Data;
      block.Size = static_cast<std::size_t>(e->Size);
      return true;
    }
  }
  return false;
}

}  // namespace vora
