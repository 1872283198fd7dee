// The issue description: the built-in issue reads back as the magazine has
// always shown it, file names that leave the folder are refused, and every
// problem comes with its line.
#include "app/issue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/resources.h"

using namespace vora;

namespace {

std::string BuiltInText() {
  ResourceBlock b;
  EXPECT_TRUE(FindResource("issue", b));
  return std::string(reinterpret_cast<const char*>(b.Data), b.Size);
}

// A small issue with one value to be filled in: the help screen's file name.
std::string WithHelp(const std::string& help) {
  return "[logo]\nscreen = \"logo.ans\"\n"
         "[help]\nscreen = \"" +
         help +
         "\"\n"
         "[main_menu]\nbackground = \"menu.ans\"\nitems = [ { text = \"x\", opens = \"exit\" } ]\n"
         "[editorial]\nheader = \"eh.ans\"\ntext = \"e.txt\"\n"
         "[about]\nheader = \"ah.ans\"\ntext = \"a.txt\"\n"
         "[tutorials]\nbackground = \"t.ans\"\nheader = \"h.ans\"\n"
         "rows = [ { menu = \"m\", key = \"k1\", title = \"t\" } ]\n"
         "[articles]\nbackground = \"r.ans\"\nheader = \"h.ans\"\n"
         "rows = [ { menu = \"m\", key = \"k2\", title = \"t\" } ]\n"
         "[tracks]\nlist = [ { title = \"t\", module = \"m.xm\" } ]\n"
         "[texts]\nusage = [\"u\"]\nexit_banner = [\"b\"]\n";
}

TEST(Issue, TheBuiltInIssueIsWhatTheMagazineShows) {
  std::vector<IssueProblem> problems;
  const Issue issue = ParseIssue(BuiltInText(), "issue.toml", problems);
  ASSERT_TRUE(problems.empty()) << FormatProblems(problems);
  ASSERT_EQ(issue.Tutorials.Rows.size(), 9u);
  ASSERT_EQ(issue.Articles.Rows.size(), 10u);
  EXPECT_EQ(issue.Tutorials.Rows[8].MenuText, "[avg] \"webapps\" with mystic bbs");
  EXPECT_EQ(issue.Tutorials.Rows[8].Title, issue.Tutorials.Rows[8].MenuText.substr(6));
  EXPECT_EQ(issue.Articles.Rows[8].Category, "k0da");
  EXPECT_EQ(issue.Articles.Header.For(true), "article_hdr_asc");
  EXPECT_EQ(issue.Help.For(true), "help");  // one form for both
  EXPECT_EQ(issue.MainItems[2].Text, "t u t o r s     ");
  EXPECT_EQ(issue.UsageLines.size(), 11u);
  EXPECT_EQ(issue.BannerLines.size(), 4u);
  const char* const rows[] = {
      "blinded monarch          -  36kb  - 3:12", "chip party               -  87kb  - 4:18",
      "sparta external remix    -  54kb  - 1:50", "aryx                     -  21kb  - 2:20",
      "mechanism eight          - 746kb  - 6:25"};
  ASSERT_EQ(issue.Tracks.List.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const IssueTrack& t = issue.Tracks.List[i];
    EXPECT_EQ(TrackRowText(t, t.SizeKb), rows[i]);
    EXPECT_EQ(t.Module.Resource, "music" + std::to_string(i + 1));
  }
}

TEST(Issue, FileNamesThatLeaveTheFolderAreRefused) {
  struct Case {
    const char* Path;
    bool Taken;
  } cases[] = {
      {"help.ans", true},
      {"screens/help.ans", true},
      {"a-b_c.d.ans", true},
      {"../help.ans", false},
      {"screens/../../x", false},
      {"/etc/passwd", false},
      {"C:help.ans", false},
      {"a\\\\b.ans", false},
      {"./help.ans", false},
      {"a//b.ans", false},
      {"a/", false},
      {"", false},
      {"with space", false},
      {"%2e%2e/x", false},
      {"screens/..", false},
  };
  // A key that is no plain name names no file either, not even key.txt
  // (found by the fuzz target: the check would have read "../../x.txt").
  for (const char* key : {"../../x", "/etc/passwd", "a b"}) {
    std::string text = WithHelp("help.ans");
    text.replace(text.find("key = \"k1\""), 10, std::string("key = \"") + key + "\"");
    std::vector<IssueProblem> problems;
    const Issue issue = ParseIssue(text, "issue.toml", problems);
    EXPECT_FALSE(problems.empty()) << key;
    for (const IssueFile* f : issue.Files()) EXPECT_EQ(f->Path.find(key), std::string::npos) << key;
  }
  for (const Case& c : cases) {
    std::vector<IssueProblem> problems;
    const Issue issue = ParseIssue(WithHelp(c.Path), "issue.toml", problems);
    EXPECT_EQ(problems.empty(), c.Taken) << c.Path << "\n" << FormatProblems(problems);
    if (!c.Taken) {
      ASSERT_FALSE(problems.empty()) << c.Path;
      EXPECT_EQ(problems[0].Line, 4) << c.Path;
      EXPECT_TRUE(issue.Help.Block.Path.empty()) << c.Path;
    }
  }
}

TEST(Issue, EveryProblemIsReportedAtItsLine) {
  std::string text = WithHelp("help.ans");
  text.replace(text.find("[about]"), 7, "[about]\ncolour = 3");
  text.replace(text.find("title = \"t\" } ]\n[articles]"), 13, "titel = \"t\" }");
  std::vector<IssueProblem> problems;
  ParseIssue(text, "x/issue.toml", problems);
  const std::string report = FormatProblems(problems);
  EXPECT_NE(report.find("x/issue.toml:12: unknown key \"colour\" in about"), std::string::npos)
      << report;
  EXPECT_NE(report.find("x/issue.toml:18: unknown key \"titel\" in a row of tutorials"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("x/issue.toml:18: tutorials.rows has no title"), std::string::npos)
      << report;

  problems.clear();
  ParseIssue("[logo\nscreen = 1\n", "issue.toml", problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].Line, 1);

  problems.clear();
  std::string noExit = WithHelp("help.ans");
  noExit.replace(noExit.find("opens = \"exit\""), 14, "opens = \"quit\"");
  ParseIssue(noExit, "issue.toml", problems);
  EXPECT_NE(FormatProblems(problems).find("opens = \"quit\""), std::string::npos);
  EXPECT_NE(FormatProblems(problems).find("no row that opens exit"), std::string::npos);
}

TEST(Issue, TextsComeInCodePage437AndWithinBounds) {
  std::string text = WithHelp("help.ans");
  text.replace(text.find("menu = \"m\""), 10, "menu = \"caf\xC3\xA9 \xE2\x96\x88\"");
  std::vector<IssueProblem> problems;
  Issue issue = ParseIssue(text, "issue.toml", problems);
  ASSERT_TRUE(problems.empty()) << FormatProblems(problems);
  EXPECT_EQ(issue.Tutorials.Rows[0].MenuText, "caf\x82 \xDB");

  for (const char* bad : {"menu = \"\\u0007\"", "menu = \"\xE2\x82\xAC\""}) {
    std::string t = WithHelp("help.ans");
    t.replace(t.find("menu = \"m\""), 10, bad);
    problems.clear();
    ParseIssue(t, "issue.toml", problems);
    EXPECT_FALSE(problems.empty()) << bad;
  }
  std::string t = WithHelp("help.ans");
  t.replace(t.find("module = \"m.xm\""), 15, "module = \"m.xm\", size_kb = 1000");
  problems.clear();
  ParseIssue(t, "issue.toml", problems);
  EXPECT_NE(FormatProblems(problems).find("size_kb must be from 0 to 999"), std::string::npos);
}

TEST(Issue, NonAsciiOutsideQuotesIsRefusedBeforeTheParserSeesIt) {
  // toml++ 3.3 reaches an unreachable point on U+0353 where white space may stand.
  // In single quotes too, which have no escapes.
  for (const char* text :
       {"[\xCD\x93o[oee]ee]n%", "a = 1 \xC2\xA1\n", "\n\n\xE3\x80\x80= 2", "a = '\xC3\xA9'\n"}) {
    std::vector<IssueProblem> problems;
    ParseIssue(text, "issue.toml", problems);
    ASSERT_EQ(problems.size(), 1u) << text;
    EXPECT_NE(problems[0].What.find("ASCII"), std::string::npos) << text;
  }
  std::vector<IssueProblem> problems;
  ParseIssue("\n\n\xE3\x80\x80= 2", "issue.toml", problems);
  EXPECT_EQ(problems[0].Line, 3);
  // Where an invalid document leaves unclear what toml++ takes for a string
  // (found by the fuzz target), it sees an escape, never the character itself:
  // one problem, its own.
  problems.clear();
  ParseIssue("[ndsue]\nname = 1979-05-27T07:32:00Z\"\x01 7\\\"\xC3\xA9\"\n", "issue.toml",
             problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].Line, 2);
  // In strings and comments such characters are text, and a multi-line
  // string's closing quotes may be four or five.
  for (const char* text : {"# caf\xC3\xA9\n[issue]\nname = \"caf\xC3\xA9\"\n",
                           "[issue]\nname = \"\"\"a\"\"\"\"\n# \xC3\xA9\n",
                           "[issue]\nname = '''a''''' # \xC3\xA9\n"}) {
    problems.clear();
    ParseIssue(text, "issue.toml", problems);
    for (const IssueProblem& p : problems) {
      EXPECT_EQ(p.What.find("outside quotes"), std::string::npos) << text << ": " << p.What;
    }
  }
}

TEST(Issue, ATrackWithoutSizeOrTimeLeavesThemToTheFile) {
  IssueTrack t;
  t.Title = "night shift";
  EXPECT_EQ(TrackRowText(t, 124), "night shift              - 124kb");
  t.Time = "0:34";
  EXPECT_EQ(TrackRowText(t, 3), "night shift              -   3kb  - 0:34");
}

}  // namespace
