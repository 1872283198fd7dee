// Checking an issue before a reader meets it: the description, then every file
// it names, each problem at the line of the file where it is.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include "ansi/ansi_player.h"
#include "app/app_state.h"
#include "app/catalogues.h"
#include "app/issue.h"
#include "app/issue_store.h"
#include "app/library_loader.h"
#include "app/platform_files.h"
#include "app/resources.h"
#include "app/temp_files.h"
#include "console/drivers/console_device.h"
#include "console/memory/memory_device.h"
#include "musiclib/voramusic.h"
#include "process/program_env.h"
#include "text/console_helpers.h"

namespace vora {

namespace {

constexpr int kMaxTextLines = 5000;
constexpr int kMaxTextColumns = 80;

// The files of the issue being checked: from its folder, or from the resources.
class CheckedIssue {
 public:
  CheckedIssue(const std::string& dir, std::string tomlName, std::vector<IssueProblem>& problems)
      : folder_(dir.empty() ? std::string() : FolderWithSeparator(dir)),
        toml_(std::move(tomlName)),
        problems_(problems) {}

  void Problem(const std::string& file, int line, const std::string& what) {
    problems_.push_back(IssueProblem{file, line, what});
  }
  void Problem(const IssueFile& f, const std::string& what) { Problem(toml_, f.Line, what); }

  // The bytes of a file the issue names; false (and reported) when it cannot be had.
  bool Read(const IssueFile& f, std::string& bytes) {
    if (folder_.empty()) {
      ResourceBlock b;
      if (!FindResource(f.Resource, b)) {
        Problem(f, f.Path + " is not among the built-in resources");
        return false;
      }
      bytes.assign(reinterpret_cast<const char*>(b.Data), b.Size);
      return true;
    }
    const std::string path = folder_ + f.Path;
    if (!IsExistingFile(path)) {
      Problem(f, f.Path + " is missing");  // nothing there, or a folder
      return false;
    }
    std::string why;
    if (!InsideFolder(folder_, path, why)) {
      Problem(f, f.Path + ": " + why);
      return false;
    }
    if (!ReadWholeFile(path, bytes, why)) {
      Problem(f, f.Path + " is unreadable");
      return false;
    }
    return true;
  }

  // Where a problem inside a file is reported.
  std::string Shown(const IssueFile& f) const { return folder_ + f.Path; }

 private:
  std::string folder_;
  std::string toml_;
  std::vector<IssueProblem>& problems_;
};

// A file in the run's folder holding bytes, removed when done with.
class ScratchFile {
 public:
  ScratchFile(const std::string& folder, const std::string& name, const std::string& bytes)
      : path_(folder + name) {
    ok_ = WriteFileReplacing(path_, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())
              .empty();
  }
  ~ScratchFile() { DeleteIfExists(path_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  bool Ok() const { return ok_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool ok_ = false;
};

// The number of marker runs a header screen shows once drawn: it is played
// onto a memory console, as the article display plays it onto the reader's.
// The check runs before start-up opens the reader's console, so the memory
// console is the only one there is while it runs.
int HeaderFields(const std::string& folder, const std::string& bytes) {
  ScratchFile file(folder, "check_hdr.ans", bytes);
  if (!file.Ok()) return -1;
  MemoryDevice device;
  SetConsoleDevice(&device);
  auto screen = std::make_unique<TOutput>(true);
  auto keyboard = std::make_unique<TInput>();
  SetConsoleObjects(screen.get(), keyboard.get());
  ClearScreen();
  PlayAnsiFile(file.Path(), 0);
  ScanTemplateFields('!', ' ');
  const int fields = static_cast<int>(App.TemplateFields.size());
  ClearTemplateFields();
  SetConsoleObjects(nullptr, nullptr);
  keyboard.reset();
  screen.reset();
  SetConsoleDevice(nullptr);
  return fields;
}

// Reports the lines of a text that the viewer cannot show whole: past the
// 5,000th, or wider than 80 columns. Pipe colour codes and ANSI sequences take
// no columns; a cursor-forward sequence takes its count.
void CheckText(CheckedIssue& issue, const IssueFile& f, const std::string& bytes) {
  int line = 1;
  int column = 0;
  bool wideReported = false;
  std::size_t i = 0;
  auto endLine = [&]() {
    if (column > kMaxTextColumns && !wideReported) {
      issue.Problem(issue.Shown(f), line,
                    "line is " + std::to_string(column) + " columns wide, more than 80");
      wideReported = true;  // one report a text: the maker fixes the tool that wrapped it
    }
    ++line;
    column = 0;
  };
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 26) break;  // the end of the text for the viewer
    if (c == '\r') {
      endLine();
      i += (i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (c == '\n') {
      endLine();
      ++i;
      continue;
    }
    if (c == '|' && i + 2 < bytes.size() && isdigit(static_cast<unsigned char>(bytes[i + 1])) &&
        isdigit(static_cast<unsigned char>(bytes[i + 2]))) {
      i += 3;
      continue;
    }
    if (c == 27 && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t j = i + 2;
      int n = 0;
      bool digits = false;
      while (j < bytes.size() && (isdigit(static_cast<unsigned char>(bytes[j])) ||
                                  bytes[j] == ';' || bytes[j] == '?')) {
        if (isdigit(static_cast<unsigned char>(bytes[j])) && n < 1000) {
          n = n * 10 + (bytes[j] - '0');
          digits = true;
        }
        ++j;
      }
      if (j < bytes.size() && bytes[j] == 'C') column += digits ? n : 1;
      i = j + 1;
      continue;
    }
    if (c >= 32 || c == 9) ++column;
    ++i;
  }
  if (column > 0) endLine();
  const int lines = line - 1;
  if (lines > kMaxTextLines) {
    issue.Problem(issue.Shown(f), kMaxTextLines + 1,
                  "text has " + std::to_string(lines) + " lines, more than 5,000");
  }
}

// Loads every module through the music player the magazine plays them with
// (libopenmpt inside it), with no sound output; notes the length of each.
void CheckModules(CheckedIssue& issue, const Issue& desc, const std::string& runDir,
                  std::vector<std::string>& times) {
  if (desc.Tracks.List.empty()) return;
  std::string message;
  ResourceBlock lib;
  if (!FindResource("bassmodl", lib)) {
    issue.Problem(desc.Tracks.List.front().Module,
                  "cannot check the modules: this build carries no music player");
    return;
  }
  const std::string libPath = runDir + kLibraryFileName;
  if (!WriteFileReplacing(libPath, lib.Data, lib.Size).empty()) return;
  void* handle = LoadLibraryFile(libPath, message);
  if (handle == nullptr) {
    DeleteIfExists(libPath);
    issue.Problem(desc.Tracks.List.front().Module,
                  "cannot check the modules: the music player does not load: " + message);
    return;
  }
  auto init = reinterpret_cast<BassModInitFn>(LibraryEntry(handle, "BASSMOD_Init", message));
  auto freeAll = reinterpret_cast<BassModFreeFn>(LibraryEntry(handle, "BASSMOD_Free", message));
  auto load =
      reinterpret_cast<BassModMusicLoadFn>(LibraryEntry(handle, "BASSMOD_MusicLoad", message));
  auto info = reinterpret_cast<int (*)(char*, int, char*, int, double*)>(
      LibraryEntry(handle, "VoraMusic_Info", message));
  if (init != nullptr && freeAll != nullptr && load != nullptr && init(-2, 44100, 0) != 0) {
    for (const IssueTrack& t : desc.Tracks.List) {
      std::string bytes;
      if (t.Module.Path.empty() || !issue.Read(t.Module, bytes)) {
        times.emplace_back();
        continue;
      }
      ScratchFile module(runDir, "check.mod", bytes);
      double seconds = 0;
      if (!module.Ok() || load(0, module.Path().c_str(), 0, 0, 774) == 0) {
        issue.Problem(t.Module, t.Module.Path +
                                    " is not a module the player can open (XM, IT, "
                                    "S3M, MOD and the other formats of libopenmpt)");
        times.emplace_back();
      } else if (info != nullptr && info(nullptr, 0, nullptr, 0, &seconds) != 0) {
        const long s = static_cast<long>(seconds + 0.5);
        char text[32];
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
        times.emplace_back(text);
      } else {
        times.emplace_back();
      }
    }
    freeAll();
  } else {
    issue.Problem(desc.Tracks.List.front().Module, "cannot check the modules: " + message);
  }
  UnloadLibraryFile(handle);
  DeleteIfExists(libPath);
}

}  // namespace

std::vector<IssueProblem> CheckIssue(const std::string& dir, std::string& summary) {
  std::vector<IssueProblem> problems;
  const std::string folder = dir.empty() ? std::string() : FolderWithSeparator(dir);
  const std::string tomlName = dir.empty() ? std::string("issue.toml") : folder + "issue.toml";
  std::string text;
  std::string why;
  if (dir.empty()) {
    ResourceBlock b;
    if (FindResource(kIssueResource, b)) text.assign(reinterpret_cast<const char*>(b.Data), b.Size);
  } else if (!IsExistingFile(tomlName)) {
    problems.push_back(IssueProblem{tomlName, 1, "missing: an issue is described in issue.toml"});
    return problems;
  } else if (!InsideFolder(folder, tomlName, why) || !ReadWholeFile(tomlName, text, why)) {
    problems.push_back(IssueProblem{tomlName, 1, why});
    return problems;
  }
  // The files are checked also when the description has problems: the maker
  // gets the whole list at once. A reference the reading refused is skipped.
  const Issue desc = ParseIssue(text, tomlName, problems);

  CheckedIssue issue(dir, tomlName, problems);
  // The check's own scratch files live in a private folder of their own.
  std::string folderError;
  const std::string savedRunDir = RunDir;
  const std::string runDir = MakeRunFolder(folderError);
  if (runDir.empty()) {
    problems.push_back(IssueProblem{tomlName, 1, "cannot check: " + folderError});
    return problems;
  }

  std::set<std::string> seen;
  int screens = 0, texts = 0;
  std::vector<const IssueFile*> textFiles = {&desc.Editorial.Text, &desc.About.Text};
  for (const IssueCatalogue* c : {&desc.Tutorials, &desc.Articles}) {
    for (const CatalogueEntry& e : c->Rows) textFiles.push_back(&e.Text);
  }
  std::set<const IssueFile*> moduleFiles;
  for (const IssueTrack& t : desc.Tracks.List) moduleFiles.insert(&t.Module);
  for (const IssueFile* f : desc.Files()) {
    if (!seen.insert(f->Path).second || moduleFiles.count(f) != 0) continue;
    std::string bytes;
    if (!issue.Read(*f, bytes)) continue;
    if (std::find(textFiles.begin(), textFiles.end(), f) != textFiles.end()) {
      ++texts;
      CheckText(issue, *f, bytes);
    } else {
      ++screens;
    }
  }
  // Plain-ASCII forms are what a reader gets who asked for nothing but ASCII.
  for (const IssueScreen* s :
       {&desc.Logo, &desc.MainBackground, &desc.Editorial.Header, &desc.About.Header,
        &desc.Tutorials.Background, &desc.Tutorials.Header, &desc.Articles.Background,
        &desc.Articles.Header}) {
    std::string bytes;
    if (s->Ascii.Path.empty() || !issue.Read(s->Ascii, bytes)) continue;
    const std::string body = bytes.substr(0, bytes.find('\x1a'));
    if (std::any_of(body.begin(), body.end(),
                    [](char c) { return c == '\x1b' || static_cast<unsigned char>(c) >= 128; })) {
      issue.Problem(s->Ascii, s->Ascii.Path +
                                  " is the plain-ASCII form but holds escape "
                                  "sequences or bytes above 127");
    }
  }
  // Each header needs a field for every line its rows write: title, author, category.
  std::set<std::string> headersSeen;
  for (const IssueCatalogue* c : {&desc.Tutorials, &desc.Articles}) {
    int need = 1;
    for (const CatalogueEntry& e : c->Rows) {
      if (!e.Category.empty()) need = std::max(need, 3);
      if (!e.Author.empty()) need = std::max(need, 2);
    }
    for (const IssueFile* f : {&c->Header.Block, &c->Header.Ascii}) {
      std::string bytes;
      if (f->Path.empty() || !headersSeen.insert(f->Path).second || !issue.Read(*f, bytes)) {
        continue;
      }
      const int fields = HeaderFields(runDir, bytes);
      if (fields >= 0 && fields < need) {
        issue.Problem(*f, f->Path + " has " + std::to_string(fields) +
                              (fields == 1 ? " field" : " fields") +
                              " (runs of !) where its rows need " + std::to_string(need) +
                              " (title, author, category)");
      }
    }
  }
  std::vector<std::string> times;
  CheckModules(issue, desc, runDir, times);
  RemoveTemporaryFilesNow();
  RunDir = savedRunDir;

  if (problems.empty()) {
    std::string tracks;
    for (std::size_t i = 0; i < times.size(); ++i) {
      tracks += (i == 0 ? " (" : ", ") + (times[i].empty() ? std::string("?") : times[i]);
    }
    if (!tracks.empty()) tracks += ")";
    summary = (dir.empty() ? std::string("built-in issue") : tomlName) + ": " +
              (desc.Name.empty() ? std::string() : "\"" + desc.Name + "\", ") +
              std::to_string(screens) + " screens, " + std::to_string(texts) + " texts, " +
              std::to_string(desc.Articles.Rows.size()) + " articles, " +
              std::to_string(desc.Tutorials.Rows.size()) + " tutorials, " +
              std::to_string(desc.Tracks.List.size()) + " tracks" + tracks + ": all well";
  }
  return problems;
}

}  // namespace vora
