// The issue of this run and where its files come from: the executable's own
// resources for the built-in issue, the issue's folder for vora --issue DIR.
#include "app/issue_store.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "app/issue.h"
#include "app/resources.h"

namespace vora {

namespace {

// Owns what the run reads: the issue, the folder it came from, the files of
// that folder by resource name, and the times the music player measured.
struct IssueStore {
  Issue Current;
  bool Loaded = false;
  std::string Folder;                        // "" for the built-in issue
  std::map<std::string, std::string> Paths;  // resource name -> path inside Folder
  std::map<std::size_t, std::string> Times;  // track index -> measured time
};

IssueStore& Store() {
  static IssueStore store;
  return store;
}

std::string ResourceText(const std::string& name) {
  ResourceBlock b;
  if (!FindResource(name, b)) return std::string();
  return std::string(reinterpret_cast<const char*>(b.Data), b.Size);
}

}  // namespace

const Issue& CurrentIssue() {
  IssueStore& s = Store();
  if (!s.Loaded) {
    std::vector<IssueProblem> problems;
    LoadBuiltInIssue(problems);
  }
  return s.Current;
}

const std::string& IssueFolder() {
  return Store().Folder;
}

void SetMeasuredTrackTime(std::size_t track, const std::string& time) {
  Store().Times[track] = time;
}

const std::string& MeasuredTrackTime(std::size_t track) {
  static const std::string none;
  const auto it = Store().Times.find(track);
  return it == Store().Times.end() ? none : it->second;
}

bool LoadBuiltInIssue(std::vector<IssueProblem>& problems) {
  IssueStore& s = Store();
  const std::size_t before = problems.size();
  Issue issue = ParseIssue(ResourceText(kIssueResource), "issue.toml", problems);
  if (problems.size() != before) return false;
  s.Current = std::move(issue);
  s.Folder.clear();
  s.Paths.clear();
  s.Loaded = true;
  return true;
}

bool LoadIssueFolder(const std::string& dir, std::vector<IssueProblem>& problems) {
  std::string summary;
  std::vector<IssueProblem> found = CheckIssue(dir, summary);
  if (!found.empty()) {
    problems.insert(problems.end(), found.begin(), found.end());
    return false;
  }
  std::string text;
  std::string why;
  const std::string folder = FolderWithSeparator(dir);
  if (!ReadWholeFile(folder + "issue.toml", text, why)) {
    problems.push_back(IssueProblem{folder + "issue.toml", 1, why});
    return false;
  }
  std::vector<IssueProblem> parse;
  Issue issue = ParseIssue(text, folder + "issue.toml", parse);
  if (!parse.empty()) {
    problems.insert(problems.end(), parse.begin(), parse.end());
    return false;
  }
  IssueStore& s = Store();
  s.Paths.clear();
  for (const IssueFile* f : issue.Files()) s.Paths[f->Resource] = f->Path;
  s.Current = std::move(issue);
  s.Folder = folder;
  s.Loaded = true;
  return true;
}

bool IsEngineResource(const std::string& name) {
  std::string lower;
  for (char c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower == "bassmodl" || lower == kIssueResource;
}

bool ReadIssueContent(const std::string& name, std::string& bytes, std::string& why) {
  IssueStore& s = Store();
  std::string lower;
  for (char c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  const auto it = s.Paths.find(lower);
  if (it == s.Paths.end()) {
    why = "the issue in " + s.Folder + " names no file " + name;
    return false;
  }
  const std::string path = s.Folder + it->second;
  if (!InsideFolder(s.Folder, path, why)) return false;
  return ReadWholeFile(path, bytes, why);
}

std::size_t IssueContentSize(const std::string& name) {
  if (IssueFolder().empty()) {
    ResourceBlock b;
    return FindResource(name, b) ? b.Size : 0;
  }
  std::string bytes, why;
  return ReadIssueContent(name, bytes, why) ? bytes.size() : 0;
}

std::string FolderWithSeparator(const std::string& dir) {
  if (dir.empty()) return "./";
  const char last = dir.back();
  return last == '/' || last == '\\' ? dir : dir + "/";
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& why) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    why = "cannot read " + path;
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  if (f.bad()) {
    why = "cannot read " + path;
    return false;
  }
  return true;
}

bool InsideFolder(const std::string& folder, const std::string& path, std::string& why) {
#ifdef _WIN32
  char* base = _fullpath(nullptr, folder.c_str(), 0);
  char* full = _fullpath(nullptr, path.c_str(), 0);
#else
  char* base = realpath(folder.c_str(), nullptr);
  char* full = realpath(path.c_str(), nullptr);
#endif
  bool inside = false;
  if (base != nullptr && full != nullptr) {
    std::string b(base);
#ifdef _WIN32
    if (b.empty() || b.back() != '\\') b += '\\';
#else
    if (b.empty() || b.back() != '/') b += '/';
#endif
    inside = std::string(full).rfind(b, 0) == 0;
  }
  if (full == nullptr) {
    why = "cannot read " + path;
  } else if (!inside) {
    why = path + " leads out of the issue folder (a link to " + full + ")";
  }
  std::free(base);
  std::free(full);
  return inside;
}

}  // namespace vora
