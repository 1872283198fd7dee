// The issue description: any bytes read as issue.toml. Reading must never
// fail in any other way than with problems, each at a line of the file; an
// issue read without problems names only files inside its folder, under plain
// resource names, and has a way out of its main menu.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/issue.h"
#include "tests/fuzz/fuzz_support.h"

using namespace vora;

namespace {

// A path as the reader may accept it: relative, no empty, "." or ".." part.
bool StaysInside(const std::string& path) {
  if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return path.find(':') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<IssueProblem> problems;
  const Issue issue = ParseIssue(text, "issue.toml", problems);
  const std::string report = FormatProblems(problems);
  std::size_t lines = 0;
  for (const IssueProblem& p : problems) {
    FUZZ_CHECK(p.File == "issue.toml");
    FUZZ_CHECK(p.Line >= 1);
    FUZZ_CHECK(!p.What.empty());
    ++lines;
  }
  FUZZ_CHECK(static_cast<std::size_t>(std::count(report.begin(), report.end(), '\n')) >= lines);
  // What was read is kept also beside problems: it must be safe all the same.
  for (const IssueFile* f : issue.Files()) {
    FUZZ_CHECK(StaysInside(f->Path));
    FUZZ_CHECK(!f->Resource.empty() && f->Resource.size() <= 40);
    for (char c : f->Resource) FUZZ_CHECK(c < 'A' || c > 'Z');
  }
  for (const IssueCatalogue* c : {&issue.Tutorials, &issue.Articles}) {
    for (const CatalogueEntry& e : c->Rows) {
      FUZZ_CHECK(e.MenuText.size() <= 255 && e.Title.size() <= 255);
      if (!e.Key.empty() && problems.empty()) {
        FUZZ_CHECK(e.Key.find('/') == std::string::npos && e.Key.find('.') == std::string::npos);
      }
    }
  }
  for (const IssueTrack& t : issue.Tracks.List) {
    const std::string row = TrackRowText(t, t.SizeKb);
    FUZZ_CHECK(row.size() <= 255 + 16 + 8);
  }
  if (problems.empty()) {
    bool exit = false;
    for (const MainMenuItem& item : issue.MainItems) exit = exit || item.Opens == MainAction::Exit;
    FUZZ_CHECK(exit);
    FUZZ_CHECK(!issue.Tracks.List.empty());
    FUZZ_CHECK(!issue.Articles.Rows.empty() && !issue.Tutorials.Rows.empty());
  }
  return 0;
}
