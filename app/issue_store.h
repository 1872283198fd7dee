// Where the content of this run's issue is read from: the executable's own
// resources (the built-in issue), or the folder given with --issue, in which
// case nothing of the embedded content is read.
#pragma once

#include <cstddef>
#include <string>

namespace vora {

// The built-in issue's description among the resources (content/issue.toml).
constexpr const char* kIssueResource = "issue";

// The engine's own resources, read from the executable whatever the issue: the
// music library and the built-in description.
bool IsEngineResource(const std::string& name);

// The bytes of the file the folder issue knows as resource name. False with
// why set when the issue names no such file, when it cannot be read, or when
// it leads out of the issue folder (a link).
bool ReadIssueContent(const std::string& name, std::string& bytes, std::string& why);

// The size of a content resource of this run's issue, 0 when absent.
std::size_t IssueContentSize(const std::string& name);

// dir with a trailing separator ("./" for "").
std::string FolderWithSeparator(const std::string& dir);

// Reads a whole file; false with why set.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& why);

// Whether path, with every link followed, lies inside folder; false with why
// set (missing, or a link that leads out).
bool InsideFolder(const std::string& folder, const std::string& path, std::string& why);

}  // namespace vora
