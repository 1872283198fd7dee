// The ASCII mode over the whole magazine's content: every screen played and
// every text shown with the mode on reaches the console as printable ASCII
// alone, while the screen model keeps the real bytes; the "a" hot key and the
// tracks window and menus go the same way.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ansi/ansi_player.h"
#include "app/app_state.h"
#include "app/hot_keys.h"
#include "app/music.h"
#include "tests/support/screen_fixture.h"
#include "ui/light_bar.h"
#include "viewer/viewer.h"

using namespace vora;

namespace {

// A memory device that also checks every character handed to it: a cell
// write, a fill or a scroll's fill outside printable ASCII is recorded.
class WatchedDevice : public MemoryDevice {
 public:
  void WriteCells(const ScreenCell* cells, int width, int height,
                  const ConsoleRect& target) override {
    for (int i = 0; i < width * height; ++i) Check(cells[i].Char);
    MemoryDevice::WriteCells(cells, width, height, target);
  }
  void FillCharacter(uint8_t ch, int count, int x, int y) override {
    Check(ch);
    MemoryDevice::FillCharacter(ch, count, x, y);
  }
  void ScrollRect(const ConsoleRect& scroll, const ConsoleRect& clip, int destX, int destY,
                  ScreenCell fill) override {
    Check(fill.Char);
    MemoryDevice::ScrollRect(scroll, clip, destX, destY, fill);
  }

  void Check(uint16_t ch) {
    ++Sent;
    if (ch < 32 || ch > 126) {
      if (Offenders.size() < 8) Offenders.push_back(ch);
      ++Bad;
    }
  }

  long Sent = 0;
  long Bad = 0;
  std::vector<uint16_t> Offenders;
};

class AsciiModeTest : public BasicConsoleTest<WatchedDevice> {
 protected:
  AsciiModeTest() {
    App.AsciiSuffix = "_asc";
    ApplyAsciiSuffix();
  }
  ~AsciiModeTest() override {
    App.AsciiSuffix.clear();
    App.BackgroundFile.clear();
  }

  // Fails with the offending characters, if any reached the console.
  void ExpectOnlyAscii(const std::string& what) {
    EXPECT_GT(dev.Sent, 0) << what << ": nothing was drawn";
    std::string list;
    for (uint16_t ch : dev.Offenders) {
      list += ' ';
      list += std::to_string(ch);
    }
    EXPECT_EQ(dev.Bad, 0) << what << " sent" << list;
    dev.Sent = dev.Bad = 0;
    dev.Offenders.clear();
  }

  bool ModelHoldsHighBytes() const {
    return std::any_of(screen->Buffer, screen->Buffer + 4000,
                       [](const ScreenCell& c) { return c.Char >= 128; });
  }
};

std::vector<std::string> ContentFiles(const std::string& extension) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(VORA_CONTENT_DIR)) {
    if (entry.path().extension() == extension) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(AsciiModeTest, EveryScreenOfBothFormsDrawsOnlyAscii) {
  const std::vector<std::string> screens = ContentFiles(".ans");
  ASSERT_GE(screens.size(), 20u);
  int withBlocks = 0;
  for (const std::string& path : screens) {
    ClearScreen();
    PlayAnsiFile(path, 1000);
    ExpectOnlyAscii(path);
    // The block forms keep their bytes in the model (a template scan, a saved
    // image and ReadCharAt see the art as it is).
    if (path.find("_asc.") == std::string::npos && ModelHoldsHighBytes()) ++withBlocks;
  }
  EXPECT_GE(withBlocks, 10);
}

TEST_F(AsciiModeTest, EveryTextPageByPageWithTheHelpWindowDrawsOnlyAscii) {
  const std::vector<std::string> texts = ContentFiles(".txt");
  ASSERT_GE(texts.size(), 20u);
  for (const std::string& path : texts) {
    ClearScreen();
    dev.PushExtended(59, 0x70);  // F1: the help window, closed by the next key
    dev.PushChar(' ');
    // Enter pages on and leaves on the last page: enough for the longest text.
    for (int i = 0; i < 5000 / 16 + 2; ++i) dev.PushChar(13);
    ViewFile(path, 7, 22, ViewForm::Ascii);
    EXPECT_EQ(dev.Cell(36, 22).Char, '#') << path << ": the bar is full";
    ExpectOnlyAscii(path);
    while (dev.QueuedEvents() > 0) {
      InputEvent ignored;
      dev.ReadInputEvent(ignored);
    }
  }
}

TEST_F(AsciiModeTest, TracksWindowAndMenuIndicatorDrawOnlyAscii) {
  App.Silent = true;  // the tracks menu without music: the close row ends it
  for (int i = 0; i < 5; ++i) dev.PushExtended(80, 0x28);
  dev.PushChar(13);
  TracksMenu();
  ExpectOnlyAscii("the tracks window");
  App.Silent = false;

  // A catalogue's light bar with its more-above and more-below marks.
  TBar bar;
  for (int i = 0; i < 11; ++i) bar.AddItem("row " + std::to_string(i));
  bar.ShowArrows = true;
  bar.ArrowsX = 37;
  bar.ArrowsY = 21;
  for (int i = 0; i < 10; ++i) dev.PushExtended(80, 0x28);
  dev.PushChar(13);
  bar.Run(18, 14, 44, 7, 0);
  EXPECT_EQ(dev.Cell(36, 20).Char, '^') << "the more-above mark";
  ExpectOnlyAscii("the indicator");
}

TEST_F(AsciiModeTest, TheHotKeySwitchesTheModeAndTheViewerForm) {
  HotKeyHandler('a', 0);
  EXPECT_TRUE(App.AsciiSuffix.empty());
  EXPECT_FALSE(screen->AsciiGlyphs);
  WriteText("\xDB");
  EXPECT_EQ(dev.Cell(0, 0).Char, 0xDB);
  HotKeyHandler('A', 0);
  EXPECT_EQ(App.AsciiSuffix, "_asc");
  EXPECT_TRUE(screen->AsciiGlyphs);
  WriteText("\xDB");
  EXPECT_EQ(dev.Cell(1, 0).Char, '#');
  HotKeyHandler('x' + 1, 0);  // any other key keeps the mode
  EXPECT_TRUE(screen->AsciiGlyphs);
}

}  // namespace
