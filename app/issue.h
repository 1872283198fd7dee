// An issue of the magazine as data: what the menus list, which screen, text or
// module each row opens, and the lines the program writes around a run. The
// built-in issue is the embedded "issue" resource (content/issue.toml); a maker's
// issue is an issue.toml in a folder beside its files (vora --issue DIR).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vora {

// A file the issue names, where it is named (for the maker's messages) and the
// resource it is read as: its name without folder and extension.
struct IssueFile {
  std::string Path;      // as written in issue.toml, relative to the issue folder
  std::string Resource;  // lower case, the name the content store knows it by
  int Line = 0;          // line of issue.toml that names it
};

// A screen in its block-graphics form and, where it has one, its plain-ASCII form.
struct IssueScreen {
  IssueFile Block;
  IssueFile Ascii;  // empty Path: the same screen in both forms
  // The resource for the reader's form.
  const std::string& For(bool ascii) const {
    return ascii && !Ascii.Path.empty() ? Ascii.Resource : Block.Resource;
  }
};

// Where a light-bar menu stands.
struct MenuPlace {
  uint8_t X = 1;
  uint8_t Y = 1;
  uint8_t Width = 20;
  uint8_t Rows = 5;
};

// The colours of a light-bar menu in one form.
struct BarLook {
  std::string Highlight = "|15|16";
  std::string Normal = "|07|16";
  uint8_t Wave = 15;
  uint8_t ArrowsX = 40;
  uint8_t ArrowsAttr = 7;
};

// What a main menu row opens.
enum class MainAction { Editorial, Articles, Tutorials, About, Exit };

struct MainMenuItem {
  std::string Text;
  MainAction Opens = MainAction::Exit;
};

// A header screen with a text under it: the editorial and the about page.
struct IssuePage {
  IssueScreen Header;
  IssueFile Text;
};

struct CatalogueEntry {
  std::string MenuText;
  std::string Key;  // the text's resource; also names the article's temporary files
  IssueFile Text;
  std::string Title;
  std::string Author;
  std::string Category;
  int Line = 0;
};

struct IssueCatalogue {
  IssueScreen Background;
  IssueScreen Header;  // its first three marker runs take title, author and category
  MenuPlace Place{18, 14, 44, 7};
  uint8_t ArrowsY = 21;
  BarLook Block;
  BarLook Ascii;
  std::string BackText = "[ b a c k ]";
  std::vector<CatalogueEntry> Rows;
};

struct IssueTrack {
  std::string Title;
  IssueFile Module;
  int SizeKb = -1;   // -1: from the module file's size
  std::string Time;  // "": measured by the music player when it plays
  int Line = 0;
};

struct IssueTracks {
  MenuPlace Place{6, 2, 45, 6};
  BarLook Look{"|14|20", "|12|20", 78, 40, 7};
  std::string CloseText = "[ c l o s e ]";
  std::vector<IssueTrack> List;
};

struct Issue {
  std::string Name;
  IssueScreen Logo;
  std::string LogoCredit;
  IssueScreen Help;
  IssueScreen MainBackground;
  MenuPlace MainPlace{53, 10, 17, 7};
  BarLook MainBlock{"|15|16", "|08|16", 15, 40, 7};
  BarLook MainAscii{"|15|16", "|07|16", 15, 40, 7};
  std::vector<MainMenuItem> MainItems;
  IssuePage Editorial;
  IssuePage About;
  IssueCatalogue Tutorials;
  IssueCatalogue Articles;
  IssueTracks Tracks;
  std::vector<std::string> UsageLines;
  std::vector<std::string> BannerLines;

  // Every file the issue names, in the order of issue.toml.
  std::vector<const IssueFile*> Files() const;
};

// One thing wrong with an issue, at a line of a file.
struct IssueProblem {
  std::string File;
  int Line = 0;
  std::string What;
};

// Reads an issue description. fileName is what the problems name. Every
// problem of the description itself (TOML syntax, unknown or misspelt keys,
// values of the wrong kind or out of range, file names that leave the issue
// folder) goes into problems; the issue is usable only when none was found.
Issue ParseIssue(const std::string& text, const std::string& fileName,
                 std::vector<IssueProblem>& problems);

// The row a track shows in the tracks menu: the title, blanks up to 25
// characters, "- ", the size right-aligned in 3 digits and "kb", two blanks,
// "- " and the time (left off while unknown).
std::string TrackRowText(const IssueTrack& track, int sizeKb);

// The issue this run reads: the built-in one unless start-up loaded a folder.
const Issue& CurrentIssue();
// The folder the content comes from ("" for the built-in issue), with a
// trailing separator.
const std::string& IssueFolder();
// Times the music player measured for tracks the issue gives none, by track.
void SetMeasuredTrackTime(std::size_t track, const std::string& time);
const std::string& MeasuredTrackTime(std::size_t track);

// Reads the built-in issue; false with problems when it cannot be read.
bool LoadBuiltInIssue(std::vector<IssueProblem>& problems);
// Reads and checks DIR/issue.toml and makes it the issue of this run (its files
// are then read from DIR, none from the executable). False with every problem
// found when the issue cannot be used.
bool LoadIssueFolder(const std::string& dir, std::vector<IssueProblem>& problems);

// Checks an issue without starting: the description, then every file it names
// (present, readable, inside the folder), every header's fields against what the
// rows write into them, every text's size, every module through the music
// player. dir "" checks the built-in issue. Returns the problems found; summary
// says what was checked when there are none. Called before the console is set
// up (it draws the headers on a memory console of its own).
std::vector<IssueProblem> CheckIssue(const std::string& dir, std::string& summary);

// "FILE:LINE: what is wrong", one problem a line.
std::string FormatProblems(const std::vector<IssueProblem>& problems);

}  // namespace vora
