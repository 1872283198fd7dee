#include "viewer/viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "process/program_env.h"
#include "tests/ui/screen_test_fixture.h"

using namespace vora;

namespace {

// A memory device that keeps a copy of the console each time the program takes
// a key, so a test can see the screen between two keys.
class SnapshotDevice : public MemoryDevice {
 public:
  struct Snapshot {
    std::vector<ScreenCell> Cells;
    int CursorX = 0;
    int CursorY = 0;
  };

  bool ReadInputEvent(InputEvent& event) override {
    if (QueuedEvents() > 0) {
      Snapshot s;
      for (int y = 0; y < Rows(); ++y) {
        for (int x = 0; x < 80; ++x) s.Cells.push_back(Cell(x, y));
      }
      s.CursorX = CursorX;
      s.CursorY = CursorY;
      Snapshots.push_back(std::move(s));
    }
    return MemoryDevice::ReadInputEvent(event);
  }

  std::vector<Snapshot> Snapshots;
};

const TestKey kCtrlS = Ch(19);

class ViewerTest : public BasicScreenTest<SnapshotDevice> {
 protected:
  ViewerTest() {
    savedProgramDir_ = ProgramDir;
    ProgramDir = dir.Dir();
  }
  ~ViewerTest() override { ProgramDir = savedProgramDir_; }

  // An article of lines "Line 1" to "Line n", CR LF after each.
  std::string Article(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + "\r\n";
    return dir.Write("article.txt", text);
  }

  // A header screen drawn through the screen (so the model holds it too) on every
  // cell but the very last, whose writing would scroll the screen.
  void DrawHeader() {
    SetAttr(0x1B);
    for (int row = 1; row <= 25; ++row) {
      GotoXY(1, static_cast<uint8_t>(row));
      WriteText(std::string(row == 25 ? 79 : 80, static_cast<char>('A' + row)));
    }
    SetAttr(7);
  }

  // The document line shown on a row, read back from "Line n"; 0 for anything else.
  int LineOn(int row) const {
    const std::string text = dev.RowString(row - 1);
    if (text.rfind("Line ", 0) != 0) return 0;
    return std::stoi(text.substr(5));
  }

  // Filled cells of the bar in row 23: the done attribute 7 among columns 37 to 71.
  int Filled() const {
    int n = 0;
    for (int col = 37; col <= 71; ++col) n += At(col, 23).Attr == 7 ? 1 : 0;
    return n;
  }

  std::vector<std::string> FilesInDir() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Dir())) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;

 private:
  std::string savedProgramDir_;
};

struct PagingCase {
  const char* Name;
  int Lines;
  std::vector<TestKey> Keys;  // ESC follows
  int TopLine;
  int Filled;
};

class ViewerPagingTest : public ViewerTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(ViewerPagingTest, KeysMoveThePage) {
  const PagingCase& c = GetParam();
  const std::string path = Article(c.Lines);
  Push(c.Keys);
  Push(kEscape);
  ViewFile(path, 7, 22);
  EXPECT_EQ(dev.QueuedEvents(), 0u);
  EXPECT_EQ(LineOn(7), c.TopLine);
  EXPECT_EQ(Filled(), c.Filled);
  // The cursor ends at column 1, row 25.
  EXPECT_EQ(dev.CursorX, 0);
  EXPECT_EQ(dev.CursorY, 24);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ViewerPagingTest,
    ::testing::Values(
        PagingCase{"forty_start", 40, {}, 1, 14}, PagingCase{"forty_pgdn", 40, {kPgDn}, 17, 28},
        PagingCase{"forty_pgdn_twice", 40, {kPgDn, kPgDn}, 25, 35},
        PagingCase{"forty_pgdn_thrice", 40, {kPgDn, kPgDn, kPgDn}, 25, 35},
        PagingCase{"right_is_pgdn", 40, {kRight}, 17, 28},
        PagingCase{"p_is_pgdn", 40, {Ch('p')}, 17, 28},
        PagingCase{"upper_p_is_pgdn", 40, {Ch('P')}, 17, 28},
        PagingCase{"n_below_100_pages_on", 40, {Ch('n')}, 17, 28},
        PagingCase{"enter_below_100_pages_on", 40, {kEnter}, 17, 28},
        PagingCase{"pgup_back", 40, {kPgDn, kPgUp}, 1, 14},
        PagingCase{"left_is_pgup", 40, {kPgDn, kLeft}, 1, 14},
        PagingCase{"pgup_stops_at_1", 40, {kDown, kDown, kPgUp}, 1, 14},
        PagingCase{"end", 40, {kEnd}, 25, 35}, PagingCase{"end_home", 40, {kEnd, kHome}, 1, 14},
        PagingCase{"down_down_up", 40, {kDown, kDown, kUp}, 2, 15},
        PagingCase{"up_at_top", 40, {kUp}, 1, 14},
        // One line short of the end, page down shows the last line, as Down does.
        PagingCase{"pgdn_one_before_end", 40, {kEnd, kUp, kPgDn}, 25, 35},
        PagingCase{"seventeen_pgdn", 17, {kPgDn}, 2, 35},
        PagingCase{"thirty_three_pgdn_twice", 33, {kPgDn, kPgDn}, 18, 35},
        PagingCase{"down_one_before_end", 40, {kEnd, kUp, kDown}, 25, 35},
        PagingCase{"twenty_down_stops_at_5", 20, {kDown, kDown, kDown, kDown, kDown, kDown}, 5, 35},
        PagingCase{"twenty_pgdn", 20, {kPgDn}, 5, 35},
        PagingCase{"sixteen_nothing_moves", 16, {kDown, kPgDn, kEnd, kRight}, 1, 35},
        PagingCase{"ten_lines_full_bar", 10, {kDown}, 1, 35},
        PagingCase{"long_end", 333, {kEnd}, 318, 35},
        PagingCase{"unknown_keys_ignored", 40, {Ch('x'), Ch(1), Ext(60), Ch(' ')}, 1, 14}),
    CaseName());

struct LeaveCase {
  const char* Name;
  int Lines;
  std::vector<TestKey> Keys;  // no ESC: the view must end by itself
  int TopLine;
};

class ViewerLeaveTest : public ViewerTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(ViewerLeaveTest, EnterOrNLeaveOnceTheEndIsShown) {
  const LeaveCase& c = GetParam();
  const std::string path = Article(c.Lines);
  Push(c.Keys);
  EXPECT_NO_THROW(ViewFile(path, 7, 22));
  EXPECT_EQ(dev.QueuedEvents(), 0u);
  EXPECT_EQ(LineOn(7), c.TopLine);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ViewerLeaveTest,
    ::testing::Values(LeaveCase{"short_enter", 16, {kEnter}, 1},
                      LeaveCase{"short_n", 12, {Ch('n')}, 1},
                      LeaveCase{"short_escape", 12, {kEscape}, 1},
                      LeaveCase{"forty_three_enters", 40, {kEnter, kEnter, kEnter}, 25},
                      // 16 n + 1 lines: Enter reaches the last line and leaves.
                      LeaveCase{"thirty_three_three_enters", 33, {kEnter, kEnter, kEnter}, 18},
                      LeaveCase{"seventeen_two_enters", 17, {kEnter, kEnter}, 2},
                      // Line 332 on the last page row is already 100 %: Enter
                      // leaves, after its page down has shown the last line.
                      LeaveCase{"almost_the_end", 333, {kEnd, kUp, kEnter}, 318}),
    CaseName());

TEST_F(ViewerTest, EnterBelowTheEndDoesNotLeave) {
  const std::string path = Article(40);
  Push({kEnter, kEnter});  // 40 % then 80 %: both page on
  EXPECT_THROW(ViewFile(path, 7, 22), InputExhausted);
}

TEST_F(ViewerTest, TallBandShowsFollowingLinesAndEndKeepsTheRowsBelow) {
  const std::string path = Article(40);
  Push({kEnd, kEscape});
  ViewFile(path, 5, 22);
  ASSERT_EQ(dev.Snapshots.size(), 2u);
  // First page: rows 5 to 22 show lines 1 to 18.
  const auto& first = dev.Snapshots[0].Cells;
  EXPECT_EQ(first[(22 - 1) * 80 + 5].Char, '1');  // "Line 18"
  EXPECT_EQ(first[(22 - 1) * 80 + 6].Char, '8');
  // End: the page height stays 16, so the last line is on row 20.
  EXPECT_EQ(LineOn(5), 25);
  EXPECT_EQ(LineOn(20), 40);
  EXPECT_EQ(LineOn(21), 17);  // rows past the document keep what they showed
  EXPECT_EQ(LineOn(22), 18);
}

TEST_F(ViewerTest, BandDrawsOnlyItsRowsAndTheBar) {
  DrawHeader();
  const std::string path = Article(40);
  Push({kPgDn, kEscape});
  ViewFile(path, 7, 22);
  for (int row : {1, 6, 24, 25}) {
    EXPECT_EQ(TextAt(1, row, 79), std::string(79, static_cast<char>('A' + row))) << row;
  }
  for (int row = 7; row <= 22; ++row) EXPECT_EQ(At(80, row).Char, 'A' + row) << row;
  EXPECT_EQ(TextAt(1, 23, 36), std::string(36, 'A' + 23));
  EXPECT_EQ(TextAt(72, 23, 9), std::string(9, 'A' + 23));
}

TEST_F(ViewerTest, MissingFileDrawsNothing) {
  SetAttr(0x1E);
  ViewFile(dir.File("absent.txt"), 7, 22);
  EXPECT_EQ(GetAttr(), 7);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(dev.RowString(row - 1), "") << row;
  // A directory is not a file either.
  ViewFile(dir.Dir(), 7, 22);
  EXPECT_EQ(dev.RowString(22), "");
}

TEST_F(ViewerTest, BarCoversColumns37To71) {
  const std::string path = Article(40);
  Push(kEscape);
  ViewFile(path, 7, 22);
  for (int col = 37; col <= 50; ++col) EXPECT_EQ(At(col, 23), (ScreenCell{223, 7})) << col;
  for (int col = 51; col <= 71; ++col) EXPECT_EQ(At(col, 23), (ScreenCell{223, 8})) << col;
  EXPECT_EQ(At(36, 23), (ScreenCell{32, 7}));
  EXPECT_EQ(At(72, 23), (ScreenCell{32, 7}));
}

TEST_F(ViewerTest, AsciiFormBar) {
  const std::string path = Article(40);
  Push(kEscape);
  ViewFile(path, 7, 22, ViewForm::Ascii);
  EXPECT_EQ(TextAt(37, 23, 35), std::string(14, '#') + std::string(21, '='));
  for (int col = 37; col <= 71; ++col) EXPECT_EQ(At(col, 23).Attr, 7) << col;
}

struct BarCase {
  const char* Name;
  int32_t Shown, Total;
  int Filled;
  int16_t Percent;
};

class ProgressBarTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(ProgressBarTest, FilledCellsAndPercent) {
  const BarCase& c = GetParam();
  int16_t percent = -1;
  const std::string bar = BuildProgressBar(BlockBarStyle(), c.Shown, c.Total, percent);
  EXPECT_EQ(percent, c.Percent);
  const std::string block(1, '\xDF');
  std::string want = "|07|16";
  for (int i = 0; i < c.Filled; ++i) want += block;
  want += "|08|16";
  for (int i = c.Filled; i < 35; ++i) want += block;
  EXPECT_EQ(bar, want);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, ProgressBarTest,
    ::testing::Values(
        BarCase{"nothing", 0, 0, 0, 0}, BarCase{"none_shown", 0, 40, 0, 0},
        BarCase{"empty_total", 16, 0, 0, 0}, BarCase{"forty_lines", 16, 40, 14, 40},
        BarCase{"all", 40, 40, 35, 100}, BarCase{"more_than_all", 16, 10, 35, 100},
        // Halves go to the even neighbour: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
        BarCase{"half_to_even_down", 1, 70, 0, 1}, BarCase{"half_to_even_up", 3, 70, 2, 4},
        BarCase{"half_to_even_down_2", 5, 70, 2, 7}, BarCase{"percent_half_down", 1, 8, 4, 12},
        BarCase{"percent_half_up", 3, 8, 13, 38}, BarCase{"almost_all", 332, 333, 35, 100}),
    CaseName());

TEST(ProgressBarStyleTest, AsciiStyle) {
  int16_t percent = 0;
  EXPECT_EQ(BuildProgressBar(AsciiBarStyle(), 1, 2, percent),
            "|07|16" + std::string(18, '#') + "|07|16" + std::string(17, '='));
  EXPECT_EQ(percent, 50);
}

TEST_F(ViewerTest, HelpWindowShowsAndPutsTheScreenBackExactly) {
  DrawHeader();
  const std::string path = Article(40);
  Push({kF1, Ch('x'), kEscape});
  ViewFile(path, 7, 22);
  ASSERT_EQ(dev.Snapshots.size(), 3u);
  const auto& before = dev.Snapshots[0];
  const auto& help = dev.Snapshots[1];
  const auto& after = dev.Snapshots[2];

  auto text = [&](const SnapshotDevice::Snapshot& s, int col, int row, int len) {
    std::string t;
    for (int i = 0; i < len; ++i)
      t.push_back(static_cast<char>(s.Cells[(row - 1) * 80 + col - 1 + i].Char));
    return t;
  };
  auto attr = [&](const SnapshotDevice::Snapshot& s, int col, int row) {
    return s.Cells[(row - 1) * 80 + col - 1].Attr;
  };
  // The window from column 6, row 9 to column 70, row 21.
  EXPECT_EQ(text(help, 8, 10, 4), "Help");
  EXPECT_EQ(attr(help, 8, 10), 31);
  EXPECT_EQ(text(help, 10, 12, 28), "CTRL + S : Save file to disk");
  EXPECT_EQ(attr(help, 10, 12), 112);
  EXPECT_EQ(text(help, 10, 19, 16), "Press any key...");
  EXPECT_EQ(attr(help, 10, 19), 112);
  EXPECT_EQ(text(help, 6, 9, 1), "\xDC");
  EXPECT_EQ(text(help, 70, 21, 1), "\xDF");

  // Every cell back as it was, except the last cell of the screen, which the
  // header could not draw into the screen model.
  for (std::size_t i = 0; i + 1 < before.Cells.size(); ++i) {
    EXPECT_EQ(after.Cells[i], before.Cells[i]) << "column " << i % 80 + 1 << " row " << i / 80 + 1;
  }
  EXPECT_EQ(after.CursorX, before.CursorX);
  EXPECT_EQ(after.CursorY, before.CursorY);
}

TEST_F(ViewerTest, SavePromptAfterTheHelpWindowBringsBackThePageNotTheHelp) {
  // The help window's restore must put the model back too, or the save
  // prompt's own save and restore would paint the help window again.
  DrawHeader();
  const std::string path = Article(40);
  Push({kF1, Ch('x'), kCtrlS, kEnter, Ch('n'), kEscape});
  ViewFile(path, 7, 22);
  ASSERT_GE(dev.Snapshots.size(), 4u);
  const auto& before = dev.Snapshots.front();
  const auto& after = dev.Snapshots.back();
  for (std::size_t i = 0; i + 1 < before.Cells.size(); ++i) {
    EXPECT_EQ(after.Cells[i], before.Cells[i]) << "column " << i % 80 + 1 << " row " << i / 80 + 1;
  }
}

TEST_F(ViewerTest, AnExtendedKeyClosesTheHelpWindowWhole) {
  // Down's code byte (80, "P") must not reach the viewer as a page-down key.
  const std::string path = Article(40);
  Push({kF1, kDown, kEscape});
  ViewFile(path, 7, 22);
  EXPECT_EQ(LineOn(7), 1);
  EXPECT_EQ(Filled(), 14);
}

TEST_F(ViewerTest, SaveWritesThePlainTextAndPutsTheScreenBack) {
  DrawHeader();
  const std::string path =
      dir.Write("article.txt", "|07hello|08 world\r\n\x1b[1;31mred\x1b[0mtext\n");
  Push(kCtrlS);
  Type("saved.txt");
  Push({kEnter, Ch('y'), Ch(' '), kEscape});  // the space closes the report of the save
  ViewFile(path, 7, 22);
  EXPECT_EQ(ReadAll(dir.File("saved.txt")), "hello world\r\nredtext\r\n");

  const auto& snaps = dev.Snapshots;
  ASSERT_GE(snaps.size(), 4u);
  // While the prompt waits for the answer, its picture is on the screen; then
  // the report names the file with its full path.
  EXPECT_EQ(snaps[snaps.size() - 3].Cells[(12 - 1) * 80 + 14].Char, 220);
  const auto rowText = [](const auto& snap, int row) {
    std::string text;
    for (int x = 0; x < 80; ++x) text += static_cast<char>(snap.Cells[(row - 1) * 80 + x].Char);
    return text;
  };
  const auto& report = snaps[snaps.size() - 2];
  EXPECT_NE(rowText(report, 7 + 3).find("Saved as"), std::string::npos);
  EXPECT_NE(rowText(report, 7 + 5).find(dir.File("saved.txt")), std::string::npos)
      << rowText(report, 7 + 5);
  for (std::size_t i = 0; i + 1 < snaps.front().Cells.size(); ++i) {
    EXPECT_EQ(snaps.back().Cells[i], snaps.front().Cells[i]) << "cell " << i;
  }
  EXPECT_EQ(snaps.back().CursorX, snaps.front().CursorX);
  EXPECT_EQ(snaps.back().CursorY, snaps.front().CursorY);
}

// A save delivery (the browser's download) takes the save instead of a file:
// it gets the source and the name typed, and the report shows what it says.
struct DeliveryCall {
  std::string Source;
  std::string Name;
  bool Saved = true;
};
DeliveryCall lastDelivery;

SaveResult RecordingDelivery(const std::string& source, const std::string& name) {
  lastDelivery.Source = source;
  lastDelivery.Name = name;
  SaveResult r;
  r.Saved = lastDelivery.Saved;
  (r.Saved ? r.Path : r.Error) = "delivered " + name;
  return r;
}

TEST_F(ViewerTest, ASaveDeliveryTakesTheSaveAndItsWordIsShown) {
  const auto rowText = [](const auto& snap, int row) {
    std::string text;
    for (int x = 0; x < 80; ++x) text += static_cast<char>(snap.Cells[(row - 1) * 80 + x].Char);
    return text;
  };
  const std::string path = Article(3);
  SetSaveDelivery(RecordingDelivery);
  struct Reset {
    ~Reset() { SetSaveDelivery(nullptr); }
  } reset;
  for (const bool saved : {true, false}) {
    SCOPED_TRACE(saved ? "delivered" : "refused");
    lastDelivery = DeliveryCall{};
    lastDelivery.Saved = saved;
    dev.Snapshots.clear();
    Push(kCtrlS);
    Type("notes.txt");
    Push({kEnter, Ch('y'), Ch(' '), kEscape});
    ViewFile(path, 7, 22);
    EXPECT_EQ(lastDelivery.Source, path);
    EXPECT_EQ(lastDelivery.Name, "notes.txt");
    ASSERT_GE(dev.Snapshots.size(), 2u);
    const auto& report = dev.Snapshots[dev.Snapshots.size() - 2];
    EXPECT_NE(rowText(report, 7 + 3).find(saved ? "Saved as" : "Not saved"), std::string::npos);
    EXPECT_NE(rowText(report, 7 + 5).find("delivered notes.txt"), std::string::npos);
  }
  // Nothing was written where a save would go.
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"article.txt"});
}

struct SaveFlowCase {
  const char* Name;
  std::string Typed;
  std::vector<TestKey> Answer;
  bool Told = false;  // a report says why nothing was saved, until a key
};

class ViewerSaveFlowTest : public ViewerTest, public ::testing::WithParamInterface<SaveFlowCase> {};

TEST_P(ViewerSaveFlowTest, NothingIsWritten) {
  const std::string path = Article(3);
  Push(kCtrlS);
  Type(GetParam().Typed);
  Push(kEnter);
  Push(GetParam().Answer);
  if (GetParam().Told) Push(Ch(' '));
  Push(kEscape);
  ViewFile(path, 7, 22);
  EXPECT_EQ(dev.QueuedEvents(), 0u);
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"article.txt"});
  EXPECT_FALSE(std::filesystem::exists(dir.File("../evil.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ViewerSaveFlowTest,
    ::testing::Values(SaveFlowCase{"answered_no", "saved.txt", {kEnter}},
                      SaveFlowCase{"answered_n", "saved.txt", {Ch('n')}},
                      SaveFlowCase{"empty_name", "", {Ch('y')}},
                      SaveFlowCase{"path_refused", "../evil.txt", {Ch('y')}, true},
                      SaveFlowCase{"dot_dot_refused", "..", {Ch('y')}, true},
                      SaveFlowCase{"existing_source_name", "article.txt", {Ch('y')}, true}),
    CaseName());

TEST_F(ViewerTest, SaveUnderAnExistingNameLeavesItUntouched) {
  const std::string path = Article(3);
  dir.Write("keep.txt", "precious");
  Push(kCtrlS);
  Type("keep.txt");
  Push({kEnter, Ch('y'), Ch(' '), kEscape});
  ViewFile(path, 7, 22);
  EXPECT_EQ(ReadAll(dir.File("keep.txt")), "precious");
  EXPECT_EQ(dev.QueuedEvents(), 0u);
}

// Bad files through the whole viewer: nothing crashes, nothing is drawn outside
// the band and the bar.
struct BadFileCase {
  const char* Name;
  std::string Bytes;
};

class ViewerBadFileTest : public ViewerTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(ViewerBadFileTest, StaysInsideTheBand) {
  DrawHeader();
  const std::string path = dir.Write("bad.bin", GetParam().Bytes);
  Push({kEnd, kPgDn, kPgUp, kDown, kHome, kEscape});
  ViewFile(path, 7, 22);
  for (int row : {1, 6, 24}) {
    EXPECT_EQ(TextAt(1, row, 80), std::string(80, static_cast<char>('A' + row))) << row;
  }
  for (int row = 7; row <= 22; ++row) EXPECT_EQ(At(80, row).Char, 'A' + row) << row;
}

std::string Noise(std::size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (auto& ch : s) {
    x = x * 1103515245u + 12345u;
    ch = static_cast<char>(x >> 24);
  }
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ViewerBadFileTest,
    ::testing::Values(BadFileCase{"binary", Noise(300000)},
                      BadFileCase{"nul_bytes", std::string(100000, '\0')},
                      BadFileCase{"ten_megabytes", std::string(10 << 20, '\xDB')},
                      BadFileCase{"unterminated_sequence", "text\x1b[" + std::string(100000, '1')},
                      BadFileCase{"pipe_cut_by_end", "text|"},
                      BadFileCase{"pipe_half_cut_by_end", "text|0"}, BadFileCase{"empty", ""}),
    CaseName());

}  // namespace
