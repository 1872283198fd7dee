#include "ui/light_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/key_codes.h"
#include "console/drivers/m_Input.h"
#include "console/drivers/m_Output.h"
#include "console/memory/memory_device.h"
#include "text/console_helpers.h"

using namespace vora;

namespace {

// Keys as a test scripts them: a character, or an extended key's code.
struct Key {
  uint8_t Char = 0;
  uint8_t Ext = 0;
};
constexpr Key kHome{0, 71}, kEnd{0, 79}, kUp{0, 72}, kDown{0, 80}, kPgUp{0, 73}, kPgDn{0, 81},
    kLeft{0, 75}, kRight{0, 77};
constexpr Key kEsc{keys::kEsc, 0}, kEnter{keys::kEnter, 0}, kBack{keys::kBackspace, 0},
    kCtrlA{keys::kCtrlA, 0}, kCtrlY{keys::kCtrlY, 0};
Key Ch(char c) {
  return Key{static_cast<uint8_t>(c), 0};
}

std::vector<std::string> g_log;
void LogChange(int32_t i) {
  g_log.push_back("change " + std::to_string(i));
}
void LogSelect(int32_t i) {
  g_log.push_back("select " + std::to_string(i));
}
void LogKey(char k, int32_t i) {
  g_log.push_back("key " + std::to_string(static_cast<uint8_t>(k)) + " " + std::to_string(i));
}

class LightBarTest : public ::testing::Test {
 protected:
  static constexpr uint8_t kX = 10, kY = 5, kWidth = 20;

  LightBarTest() {
    SetConsoleDevice(&dev);
    scr = std::make_unique<TOutput>(true);
    kb = std::make_unique<TInput>();
    SetConsoleObjects(scr.get(), kb.get());
    dev.ClockLimit = 600000;  // a wave that never sees a key ends the test
    // A background the menu must leave alone outside its own cells.
    for (int y = 0; y < 25; ++y)
      WriteXY(1, static_cast<uint8_t>(y + 1), 0x4F, std::string(80, '#'));
    g_log.clear();
  }
  ~LightBarTest() override {
    SetConsoleObjects(nullptr, nullptr);
    SetConsoleDevice(nullptr);
  }

  void AddItems(int n) {
    for (int i = 0; i < n; ++i) bar.AddItem("Item " + std::to_string(i));
  }
  void Push(const std::vector<Key>& keys) {
    for (const Key& k : keys) {
      if (k.Char != 0) {
        dev.PushChar(k.Char);
      } else {
        dev.PushExtended(k.Ext, 0, kEnhancedKey);  // scan code = key code
      }
    }
  }
  int32_t Run(const std::vector<Key>& keys, uint8_t rows = 7, int32_t start = 0) {
    Push(keys);
    return bar.Run(kX, kY, kWidth, rows, start);
  }
  // The menu's cells of screen row `row` (1-based), as the console shows them.
  std::string RowAt(int row) const { return dev.RowText(row - 1).substr(kX - 1, kWidth); }
  // The item index shown in the first row (its text "Item n").
  int TopShown() const { return std::stoi(RowAt(kY).substr(5)); }

  MemoryDevice dev;
  std::unique_ptr<TOutput> scr;
  std::unique_ptr<TInput> kb;
  TBar bar;
};

TEST_F(LightBarTest, CreateDefaultsAndAddItem) {
  EXPECT_EQ(bar.HighlightCodes, "|23|00");
  EXPECT_EQ(bar.NormalCodes, "|07|16");
  EXPECT_EQ(static_cast<uint8_t>(bar.TrackChar), 176);
  EXPECT_EQ(static_cast<uint8_t>(bar.ThumbChar), 178);
  bar.AddItem(std::string(300, 'x'));
  bar.AddItem("two");
  EXPECT_EQ(bar.Count, 2);
  EXPECT_EQ(bar.Items[0].Text.size(), 255u);
  EXPECT_TRUE(bar.Items[1].Reserved.empty());
}

struct FirstPageCase {
  int count;
  int32_t start;
  int top, current;
};
void PrintTo(const FirstPageCase& c, std::ostream* os) {
  *os << c.count << " items, start " << c.start;
}

class FirstPage : public LightBarTest, public ::testing::WithParamInterface<FirstPageCase> {};

TEST_P(FirstPage, TopAndCurrentFromStart) {
  const FirstPageCase& c = GetParam();
  AddItems(c.count);
  EXPECT_EQ(Run({kEsc}, 7, c.start), kBarEscape);
  EXPECT_EQ(bar.Current, c.current);
  EXPECT_EQ(TopShown(), c.top);
  // The highlighted row, black on light grey, sits where Current is.
  EXPECT_EQ(dev.Cell(kX - 1, kY - 1 + c.current - c.top).Attr, 0x70);
  if (c.current != c.top) {
    EXPECT_EQ(dev.Cell(kX - 1, kY - 1).Attr, 0x07);
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, FirstPage,
                         ::testing::Values(FirstPageCase{10, 8, 3, 8}, FirstPageCase{10, 12, 0, 0},
                                           FirstPageCase{10, 10, 0, 0}, FirstPageCase{10, 9, 3, 9},
                                           FirstPageCase{10, 3, 3, 3}, FirstPageCase{10, 4, 3, 4},
                                           FirstPageCase{10, 2, 2, 2}, FirstPageCase{3, 2, 0, 2},
                                           FirstPageCase{3, 1, 0, 1}));

TEST_F(LightBarTest, ShortMenuBlanksTheRestOfThePage) {
  AddItems(3);
  Run({kPgDn, kEnd, kEsc});
  EXPECT_EQ(bar.Current, 2);
  EXPECT_EQ(TopShown(), 0);  // PgDn did nothing, End did not scroll
  for (int r = 3; r < 7; ++r) {
    EXPECT_EQ(RowAt(kY + r), std::string(kWidth, ' ')) << r;
    EXPECT_EQ(dev.Cell(kX - 1, kY - 1 + r).Attr, 7);
    EXPECT_EQ(dev.Cell(kX - 1 + kWidth, kY - 1 + r).Char, '#');  // not one column more
  }
  EXPECT_EQ(dev.Cell(kX - 1, kY + 7 - 1).Char, '#');  // nor one row more
}

struct MoveCase {
  const char* name;
  int count;
  int32_t start;
  std::vector<Key> keys;
  int top, current;
};
void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}

class Moves : public LightBarTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, KeysMoveTopAndCurrent) {
  const MoveCase& c = GetParam();
  AddItems(c.count);
  std::vector<Key> keys = c.keys;
  keys.push_back(kEsc);
  EXPECT_EQ(Run(keys, 7, c.start), kBarEscape);
  EXPECT_EQ(bar.Current, c.current);
  EXPECT_EQ(TopShown(), c.top);
  EXPECT_EQ(dev.Cell(kX - 1, kY - 1 + c.current - c.top).Attr, 0x70);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Moves,
    ::testing::Values(MoveCase{"PgDn", 10, 0, {kPgDn}, 7, 7},
                      MoveCase{"PgDnTwice", 10, 0, {kPgDn, kPgDn}, 3, 9},
                      MoveCase{"PgUpKeepsPlaceInPage", 10, 0, {kPgDn, kDown, kPgUp}, 0, 1},
                      MoveCase{"PgUpNearTop", 10, 2, {kDown, kDown, kPgUp}, 0, 0},
                      MoveCase{"UpAtFirst", 10, 0, {kUp}, 0, 0},
                      MoveCase{"DownAtLast", 10, 0, {kEnd, kDown}, 3, 9},
                      MoveCase{"UpScrollsAtTopRow", 10, 3, {kUp}, 2, 2},
                      MoveCase{"DownScrollsAtBottomRow",
                               10,
                               0,
                               {kDown, kDown, kDown, kDown, kDown, kDown, kDown},
                               1,
                               7},
                      MoveCase{"DownWithinPage", 10, 0, {kDown, kDown}, 0, 2},
                      MoveCase{"EndThenHome", 10, 0, {kEnd, kHome}, 0, 0},
                      MoveCase{"End", 10, 0, {kEnd}, 3, 9},
                      MoveCase{"UnknownExtendedIgnored", 10, 0, {Key{0, 59}, Key{0, 83}}, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LightBarTest, MoveWithinPageRedrawsOnlyTwoRows) {
  AddItems(10);
  bar.OnChange = LogChange;
  Run({kDown, kEsc});
  // One page draw at the start, then just the new highlight.
  EXPECT_EQ(g_log, (std::vector<std::string>{"change 0", "change 1"}));
  EXPECT_EQ(dev.Cell(kX - 1, kY - 1).Attr, 0x07);
  EXPECT_EQ(dev.Cell(kX - 1, kY).Attr, 0x70);
}

TEST_F(LightBarTest, EndingKeysKeepCurrent) {
  struct Case {
    Key key;
    int32_t result;
  };
  AddItems(10);
  for (const Case c :
       {Case{kEsc, kBarEscape}, Case{kLeft, kBarLeft}, Case{kRight, kBarRight}, Case{kEnter, 5}}) {
    bar.SearchStart = 4;
    EXPECT_EQ(Run({c.key}, 7, 5), c.result);
    EXPECT_EQ(bar.Current, 5);
    if (c.key.Ext != 0) {
      EXPECT_EQ(bar.SearchStart, 0);  // Left and Right reset it
    }
  }
}

TEST_F(LightBarTest, IndicatorNeedsTwoHiddenItems) {
  struct Case {
    int32_t start;
    std::vector<Key> keys;
    std::string marks;
  };
  const std::string down = std::string(" ") + static_cast<char>(245);
  const std::string up = std::string(1, static_cast<char>(244)) + " ";
  AddItems(10);
  bar.ShowArrows = true;
  bar.ArrowsX = 60;
  bar.ArrowsY = 20;
  bar.ArrowsAttr = 0x1E;
  for (const Case& c : {Case{0, {}, down}, Case{1, {}, down}, Case{2, {}, up}, Case{0, {kPgDn}, up},
                        Case{0, {kDown, kUp}, down}}) {
    std::vector<Key> keys = c.keys;
    keys.push_back(kEsc);
    Run(keys, 7, c.start);
    EXPECT_EQ(dev.RowText(19).substr(59, 2), c.marks) << c.start;
    EXPECT_EQ(dev.Cell(59, 19).Attr, 0x1E);
  }
}

TEST_F(LightBarTest, IndicatorChangesWithinRunAndDrawsNothingWhenNotNeeded) {
  AddItems(10);
  bar.ShowArrows = true;
  bar.ArrowsX = 60;
  bar.ArrowsY = 20;
  Run({kPgDn, kEsc});  // both marks never needed at once; top 0 then top 7
  EXPECT_EQ(static_cast<uint8_t>(dev.Cell(59, 19).Char), 244);
  EXPECT_EQ(dev.Cell(60, 19).Char, ' ');

  TBar small;
  small.AddItem("one");
  small.ShowArrows = true;
  small.ArrowsX = 70;
  small.ArrowsY = 22;
  dev.PushChar(27);
  small.Run(kX, kY, kWidth, 7, 0);
  EXPECT_EQ(dev.Cell(69, 21).Char, '#');
  EXPECT_EQ(dev.Cell(70, 21).Char, '#');
}

class SearchTest : public LightBarTest {
 protected:
  SearchTest() {
    for (const char* t : {"Intro", "Bananas", "Arrows", "Credits", "Arty", "Warp"}) bar.AddItem(t);
  }
  // Index shown in the first row.
  int Top() const {
    const std::string row = RowAt(kY);
    for (int i = 0; i < bar.Count; ++i) {
      if (row.rfind(bar.Items[i].Text, 0) == 0) return i;
    }
    return -1;
  }
};

TEST_F(SearchTest, TypeAheadFromFirstItemMatchingAnywhereKeptAcrossRun) {
  struct Step {
    Key key;
    std::string text;
    int current;
    int32_t searchStart;
    bool found;  // the match became the first visible row
  };
  // Each key in a Run of its own: the search state carries over.
  for (const Step& s : {
           Step{Ch('a'), "A", 1, 1, true},     // Bananas: a match inside the text
           Step{Ch('r'), "AR", 2, 2, true},    // again from the first item: Arrows
           Step{kCtrlA, "AR", 4, 4, true},     // the next match, Arty
           Step{kCtrlA, "AR", 5, 5, true},     // Warp
           Step{kCtrlA, "AR", 2, 2, true},     // past the last index to 0: Arrows again
           Step{Ch('z'), "ARZ", 2, 0, false},  // no match: nothing moves
           Step{kBack, "AR", 2, 2, true},      // the shorter text searches again
           Step{kCtrlY, "", 2, 0, false},      // forgotten; no search
           Step{Ch('c'), "C", 3, 3, true},     // Credits
           Step{Ch(static_cast<char>(129)), "C", 3, 3, false},  // beyond 128: ignored
       }) {
    Push({s.key, kEsc});
    bar.Run(kX, kY, kWidth, 3, bar.Current);
    EXPECT_EQ(bar.SearchText, s.text);
    EXPECT_EQ(bar.Current, s.current) << s.text;
    EXPECT_EQ(bar.SearchStart, s.searchStart) << s.text;
    if (s.found) {
      EXPECT_EQ(Top(), s.current) << s.text;
    }
  }
}

TEST_F(SearchTest, FoundItemTopsThePageEvenNearTheEnd) {
  Run({Ch('w'), Ch('a'), kEsc}, 3, 0);  // "WA": Warp, the last item
  EXPECT_EQ(bar.Current, 5);
  EXPECT_EQ(Top(), 5);
  EXPECT_EQ(RowAt(kY + 1), std::string(kWidth, ' '));
}

TEST_F(SearchTest, SearchTextStopsGrowingAt255) {
  bar.SearchText = std::string(254, 'Q');
  Run({Ch('q'), Ch('q'), kEsc}, 3, 0);
  EXPECT_EQ(bar.SearchText, std::string(255, 'Q'));
}

TEST_F(SearchTest, BackspaceAndCtrlYDrawNothingWithSearchLineOff) {
  Run({kEsc}, 3, 0);
  std::vector<std::string> before;
  for (int y = 0; y < 25; ++y) before.push_back(dev.RowText(y));
  const int cx = dev.CursorX, cy = dev.CursorY;

  bar.SearchText = "QQ";  // matches nothing, so no search redraws the page
  Run({kBack, kCtrlY, kEsc}, 3, 0);
  EXPECT_EQ(bar.SearchText, "");
  for (int y = 0; y < 25; ++y) EXPECT_EQ(dev.RowText(y), before[y]) << y;
  EXPECT_EQ(dev.CursorX, cx);
  EXPECT_EQ(dev.CursorY, cy);
}

TEST_F(SearchTest, SearchLineShowsAndErasesTheText) {
  bar.SearchX = 30;
  bar.SearchY = 20;
  bar.SearchAttr = 0x1F;
  Run({Ch('q'), Ch('q'), Ch('q'), Ch('q'), kEsc}, 3, 0);
  // The line is drawn at the start of each cycle, so the last key's text shows.
  EXPECT_EQ(dev.RowText(19).substr(29, 6), "QQQQ##");
  EXPECT_EQ(dev.Cell(29, 19).Attr, 0x1F);

  Run({kBack, kEsc}, 3, 0);  // the removed character is blanked at once
  EXPECT_EQ(dev.RowText(19).substr(29, 6), "QQQ ##");

  SetAttr(0x2A);
  Run({kCtrlY, kEsc}, 3, 0);
  EXPECT_EQ(dev.RowText(19).substr(29, 6), "    ##");
  EXPECT_EQ(dev.Cell(29, 19).Attr, 0x2A);  // in the current attribute
  EXPECT_EQ(bar.SearchText, "");
}

TEST_F(LightBarTest, ScrollBarThumbRows) {
  struct Case {
    int32_t start;
    int thumbRow;  // from Y
  };
  AddItems(10);
  bar.ShowScrollBar = true;
  bar.TrackAttr = 0x08;
  bar.ThumbAttr = 0x0F;
  const int col = kX + kWidth - 2;  // 0-based last column of the rows
  for (const Case c : {Case{0, 0}, Case{5, 3}, Case{9, 6}, Case{1, 0}, Case{8, 5}}) {
    Run({kEsc}, 7, c.start);
    for (int r = 0; r < 7; ++r) {
      const ScreenCell cell = dev.Cell(col, kY - 1 + r);
      if (r == c.thumbRow) {
        EXPECT_EQ(cell, (ScreenCell{178, 0x0F})) << c.start;
      } else {
        EXPECT_EQ(cell, (ScreenCell{176, 0x08})) << c.start << " row " << r;
      }
    }
    EXPECT_EQ(dev.Cell(col, kY - 1 + 7).Char, '#');
  }
}

TEST_F(LightBarTest, CallbackOrder) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int32_t result;
    std::vector<std::string> log;
  };
  AddItems(10);
  bar.OnChange = LogChange;
  bar.OnSelect = LogSelect;
  bar.OnKey = LogKey;
  for (const Case& c : {
           Case{"enter", {kEnter}, 0, {"change 0", "select 0", "key 13 0", "change 0"}},
           Case{"esc", {kEsc}, kBarEscape, {"change 0", "key 27 0", "change 0"}},
           // Extended keys never reach OnKey; a typed key does, before its search.
           Case{"keys",
                {kDown, Ch('5'), kEsc},
                kBarEscape,
                {"change 0", "change 1", "key 53 1", "change 1", "change 5", "key 27 5",
                 "change 5"}},
       }) {
    g_log.clear();
    bar.SearchText.clear();
    EXPECT_EQ(Run(c.keys, 7, 0), c.result) << c.name;
    EXPECT_EQ(g_log, c.log) << c.name;
  }
}

TEST_F(LightBarTest, CommandMode) {
  struct Case {
    std::vector<Key> keys;
    int32_t result;
    std::vector<std::string> log;
  };
  AddItems(10);
  bar.CommandMode = true;
  bar.OnKey = LogKey;
  for (const Case& c : {
           Case{{Ch('+')}, kBarPlus, {"key 43 0"}},
           Case{{Ch('-')}, kBarMinus, {"key 45 0"}},
           Case{{Ch('*')}, kBarAsterisk, {"key 42 0"}},
           Case{{Ch('/')}, kBarSlash, {"key 47 0"}},
           Case{{kBack}, kBarBackspace, {"key 8 0"}},
           // Other keys reach OnKey twice and never search; PgUp and PgDn give
           // the bracket keys to OnKey instead of paging.
           Case{{Ch('i'), kPgDn, kPgUp, Ch('+')},
                kBarPlus,
                {"key 105 0", "key 105 0", "key 93 0", "key 91 0", "key 43 0"}},
       }) {
    g_log.clear();
    EXPECT_EQ(Run(c.keys, 7, 0), c.result);
    EXPECT_EQ(g_log, c.log);
    EXPECT_EQ(bar.Current, 0);
    EXPECT_EQ(bar.SearchText, "");
  }
}

TEST_F(LightBarTest, PipeCodedRowsArePaddedByVisibleLength) {
  bar.AddItem("Top");
  bar.AddItem("|12Red|14X");
  Run({kEsc}, 2, 0);
  EXPECT_EQ(RowAt(kY + 1), "RedX" + std::string(kWidth - 4, ' '));
  EXPECT_EQ(dev.Cell(kX - 1 + kWidth, kY).Char, '#');  // exactly Width columns
  EXPECT_EQ(dev.Cell(kX - 1, kY).Attr, 0x0C);
  EXPECT_EQ(dev.Cell(kX + 2, kY).Attr, 0x0E);
  EXPECT_EQ(dev.Cell(kX + 3, kY).Attr, 0x0E);  // the padding keeps the last colour

  // Highlighted, the same row takes the highlight background.
  Run({kDown, kEsc}, 2, 0);
  EXPECT_EQ(dev.Cell(kX - 1, kY).Attr, 0x7C);
}

TEST_F(LightBarTest, LongRowIsCutToWidth) {
  bar.AddItem("Top");
  bar.AddItem(std::string(30, 'L'));
  Run({kEsc}, 2, 0);
  EXPECT_EQ(RowAt(kY + 1), std::string(kWidth, 'L'));
  EXPECT_EQ(dev.Cell(kX - 1 + kWidth, kY).Char, '#');
}

TEST_F(LightBarTest, WaveWritesLowerThenUpperPassPastWidth) {
  bar.AddItem("ABCDEFGHIJ");
  bar.WaveLowerAttr = 0x1E;
  bar.WaveUpperAttr = 0x4F;
  constexpr uint8_t kNarrow = 4;
  // Twelve steps of 60 ms: the ten letters in lower case, then two in upper case.
  dev.PushCharAt(11 * 60 + 30, 27);
  EXPECT_EQ(bar.Run(kX, kY, kNarrow, 1, 0), kBarEscape);
  EXPECT_EQ(dev.RowText(kY - 1).substr(kX - 1, 11), "ABcdefghij#");
  EXPECT_EQ(dev.Cell(kX - 1, kY - 1).Attr, 0x4F);
  EXPECT_EQ(dev.Cell(kX + 1, kY - 1).Attr, 0x1E);
  EXPECT_EQ(dev.Cell(kX + 8, kY - 1).Attr, 0x1E);  // beyond the row's Width
}

TEST_F(LightBarTest, WaveWritesPipeCodesLiterally) {
  bar.AddItem("|12Red");
  dev.PushCharAt(2 * 60 + 30, 27);  // three steps
  bar.Run(kX, kY, kWidth, 1, 0);
  EXPECT_EQ(dev.RowText(kY - 1).substr(kX - 1, 4), "|12 ");
  EXPECT_EQ(dev.Cell(kX - 1, kY - 1).Attr, 15);
}

TEST_F(LightBarTest, KeyEndsTheWavePauseAtOnce) {
  AddItems(3);
  dev.PushCharAt(100, 27);  // in the middle of the second step's pause
  EXPECT_EQ(bar.Run(kX, kY, kWidth, 3, 0), kBarEscape);
  EXPECT_EQ(dev.Clock, 100u);
  EXPECT_TRUE(dev.Sleeps.empty());  // waited for the key, never slept blindly
}

TEST_F(LightBarTest, NestedMenuFromOnKeyUsesTheSameQueue) {
  AddItems(3);
  static TBar* inner = nullptr;
  static int32_t innerResult = 0;
  TBar sub;
  sub.AddItem("inner 0");
  sub.AddItem("inner 1");
  inner = &sub;
  bar.OnKey = [](char key, int32_t) {
    if (key == 'm') innerResult = inner->Run(40, 2, 10, 2, 0);
  };
  Push({Ch('m'), kDown, kEnter, kDown, kEnter});
  EXPECT_EQ(bar.Run(kX, kY, kWidth, 3, 0), 1);
  EXPECT_EQ(innerResult, 1);
  EXPECT_EQ(sub.Current, 1);
}

TEST_F(LightBarTest, FlashText) {
  SetAttr(0x17);
  FlashText(3, 24, "twenty characters!!!");
  EXPECT_EQ(dev.Sleeps.size(), 60u);
  EXPECT_EQ(dev.SleptMs, 1200u);
  for (uint32_t ms : dev.Sleeps) EXPECT_EQ(ms, 20u);
  EXPECT_EQ(dev.RowText(23).substr(2, 20), "twenty characters!!!");
  EXPECT_EQ(dev.Cell(2, 23).Attr, 0x1C);
  EXPECT_EQ(GetAttr(), 0x1C);
  EXPECT_EQ(WhereX(), 23);
  EXPECT_EQ(WhereY(), 24);

  dev.Sleeps.clear();
  FlashText(3, 24, "");
  EXPECT_TRUE(dev.Sleeps.empty());
}

}  // namespace
