// The resource store: every file of content/ built into the executable, looked up
// by name ignoring case, and the routines that write a resource out to a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vora {

struct ResourceBlock {
  const uint8_t* Data = nullptr;
  std::size_t Size = 0;
};

// The resource of that name (case ignored); false when the store has none.
bool FindResource(const std::string& name, ResourceBlock& block);

// Writes the bytes of resource name to fileName, replacing the file (a fresh
// name first, then renamed into place, so a link under that name is replaced,
// never followed). A missing resource or a file that cannot be written ends the
// program: message naming it and the reason, terminal restored, status 1.
void ExtractResource(const std::string& name, const std::string& fileName);

// Shows a resource as a full screen at the current pace through "tmp.ans" in the
// run's folder, removed afterwards.
void ShowResourceScreen(const std::string& name);

// Deletes fileName when it is an existing file that is not a directory.
void DeleteIfExists(const std::string& fileName);

}  // namespace vora
