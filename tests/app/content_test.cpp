// The magazine's content: every resource the program asks for exists in the
// forms it is asked for, plain-ASCII screens are plain, the article header
// carries its five markers, and every text fits the viewer.
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ansi/ansi_player.h"
#include "app/app_state.h"
#include "app/catalogues.h"
#include "app/issue.h"
#include "app/resources.h"
#include "app_fixture.h"
#include "viewer/document.h"

using namespace vora;

namespace {

const char* const kScreensWithAscii[] = {"logo",     "menu",   "edit",        "about",
                                         "articles", "tutors", "article_hdr", "ansi"};
const char* const kScreensBlockOnly[] = {"help", "article", "tracks", "dummy"};
const char* const kWithSauce[] = {"logo", "help", "edit", "article_hdr", "article", "tracks"};
const char* const kModules[] = {"music1", "music2", "music3", "music4", "music5"};

std::vector<std::string> TextKeys() {
  std::vector<std::string> keys = {"editorial", "abouttxt"};
  for (const CatalogueEntry& r : CurrentIssue().Tutorials.Rows) keys.push_back(r.Key);
  for (const CatalogueEntry& r : CurrentIssue().Articles.Rows) keys.push_back(r.Key);
  return keys;
}

std::string Bytes(const std::string& name) {
  ResourceBlock b;
  EXPECT_TRUE(FindResource(name, b)) << name;
  return b.Data ? std::string(reinterpret_cast<const char*>(b.Data), b.Size) : std::string();
}

TEST(Resources, LookupIgnoresCaseAndGivesTheExactBytes) {
  for (const char* name : {"logo", "LOGO", "Logo"}) {
    ResourceBlock b;
    ASSERT_TRUE(FindResource(name, b)) << name;
    std::ifstream f(std::string(VORA_CONTENT_DIR) + "/logo.ans", std::ios::binary);
    const std::string disk((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data), b.Size), disk);
  }
  ResourceBlock none;
  EXPECT_FALSE(FindResource("no_such_thing", none));
  EXPECT_FALSE(FindResource("", none));
}

TEST(Resources, EveryNameTheProgramAsksForExists) {
  ResourceBlock b;
  for (const char* s : kScreensWithAscii) {
    EXPECT_TRUE(FindResource(s, b)) << s;
    EXPECT_TRUE(FindResource(std::string(s) + "_asc", b)) << s << "_asc";
  }
  for (const char* s : kScreensBlockOnly) EXPECT_TRUE(FindResource(s, b)) << s;
  for (const std::string& k : TextKeys()) EXPECT_TRUE(FindResource(k, b)) << k;
  for (const char* m : kModules) EXPECT_TRUE(FindResource(m, b)) << m;
  EXPECT_TRUE(FindResource("bassmodl", b));
  EXPECT_GT(b.Size, 1000u);
}

TEST(Resources, PlainAsciiScreensHoldNoEscapeNoPipeCodeAndNoHighBytes) {
  for (const char* s : kScreensWithAscii) {
    const std::string bytes = Bytes(std::string(s) + "_asc");
    const std::string body = bytes.substr(0, bytes.find('\x1a'));
    EXPECT_EQ(body.find('\x1b'), std::string::npos) << s;
    for (std::size_t i = 0; i + 2 < body.size(); ++i) {
      if (body[i] == '|' && isdigit(static_cast<unsigned char>(body[i + 1])) &&
          isdigit(static_cast<unsigned char>(body[i + 2]))) {
        ADD_FAILURE() << s << "_asc has a pipe code at " << i;
      }
    }
    for (unsigned char c : body) {
      if (c >= 128) {
        ADD_FAILURE() << s << "_asc has byte " << int(c);
        break;
      }
    }
  }
}

TEST(Resources, SauceRecordsFollowCtrlZWhereTheyBelong) {
  for (const char* s : kWithSauce) {
    const std::string bytes = Bytes(s);
    ASSERT_GE(bytes.size(), 129u) << s;
    EXPECT_EQ(bytes.substr(bytes.size() - 128, 7), "SAUCE00") << s;
    EXPECT_NE(bytes.rfind('\x1a', bytes.size() - 128), std::string::npos) << s;
  }
}

TEST(Resources, MissingResourceEndsTheProgramNamingIt) {
  EXPECT_EXIT(ExtractResource("no_such_thing", "/tmp/vora-never-written"),
              ::testing::ExitedWithCode(1), "no_such_thing");
  EXPECT_EXIT(ExtractResource("logo", "/nonexistent-dir/x.ans"), ::testing::ExitedWithCode(1),
              "/nonexistent-dir/x.ans");
}

class HeaderTest : public AppTest {};

TEST_F(HeaderTest, ArticleHeaderHasExactlyTheFiveMarkersInBothForms) {
  for (const std::string form : {"", "_asc"}) {
    const std::string bytes = Bytes("article_hdr" + form);
    const std::string body = bytes.substr(0, bytes.find('\x1a'));
    EXPECT_EQ(std::count(body.begin(), body.end(), '!'), 5) << form;

    char path[] = "/tmp/vora-hdr-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    ClearScreen();
    PlayAnsiFile(path, 0);
    unlink(path);
    ScanTemplateFields('!', ' ');
    ASSERT_EQ(App.TemplateFields.size(), 5u) << form;
    const char* labels[] = {"Article", "Author", "Category"};
    for (int i = 0; i < 3; ++i) {
      const TCoord& f = App.TemplateFields[i];
      EXPECT_EQ(f.Y, 2 + i) << form;
      EXPECT_EQ(f.Length, 1) << form;
      EXPECT_NE(RowText(f.Y).substr(0, f.X - 1).find(labels[i]), std::string::npos)
          << form << " row " << int(f.Y) << ": " << RowText(f.Y);
      // Room for a long title to the right of the marker.
      EXPECT_LE(f.X, 45) << form;
    }
    EXPECT_EQ(App.TemplateFields[3].X, 1);
    EXPECT_EQ(App.TemplateFields[3].Y, 7);
    EXPECT_EQ(App.TemplateFields[4].X, 79);
    EXPECT_EQ(App.TemplateFields[4].Y, 22);
  }
}

TEST(Texts, EveryTextFitsTheViewer) {
  for (const std::string& key : TextKeys()) {
    const std::string bytes = Bytes(key);
    auto doc = std::make_unique<TMsgBaseAnsi>();
    doc->ProcessBlock(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_LT(doc->LineCount, 5000) << key;
    EXPECT_GE(doc->LineCount, 40) << key << " is too short to be an article";
    for (uint16_t line = 1; line <= doc->LineCount; ++line) {
      // Column 80 is never shown: a line that reaches it was too wide.
      const DocCell& c = doc->Cell(80, line);
      EXPECT_TRUE(c.Char == 0 && c.Attr == 0) << key << " line " << line << " is wider than 79";
    }
  }
}

}  // namespace
