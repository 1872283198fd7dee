#include "ui/boxes.h"

#include <gtest/gtest.h>

#include "tests/ui/screen_test_fixture.h"

using namespace vora;

namespace {

using BoxesTest = ScreenTest;

// The attribute of each frame piece, with the four box attributes set to 1 to 4
// so that every piece tells which one it took.
struct PieceCase {
  const char* Name;
  bool Sunken;
  bool Box3D;
  uint8_t Top, TopRight, Left, Right, BottomLeft, Bottom;
};

class BoxPiecesTest : public ScreenTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(BoxPiecesTest, FramePiecesTakeTheirAttributes) {
  const PieceCase& c = GetParam();
  TMenuBox box;
  box.BoxType = 1;
  box.Shadow = false;
  box.Sunken = c.Sunken;
  box.Box3D = c.Box3D;
  box.BoxAttr = 1;
  box.BoxAttr2 = 2;
  box.BoxAttr3 = 3;
  box.BoxAttr4 = 4;
  box.Open(10, 5, 20, 8);

  // Characters: single line, nine-wide inside.
  EXPECT_EQ(TextAt(10, 5, 11), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  for (int row : {6, 7}) EXPECT_EQ(TextAt(10, row, 11), "\xB3         \xB3");
  EXPECT_EQ(TextAt(10, 8, 11), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");

  for (int col = 10; col <= 19; ++col) EXPECT_EQ(At(col, 5).Attr, c.Top) << "top col " << col;
  EXPECT_EQ(At(20, 5).Attr, c.TopRight);
  for (int row : {6, 7}) {
    for (int col = 10; col <= 19; ++col) EXPECT_EQ(At(col, row).Attr, c.Left) << col;
    EXPECT_EQ(At(20, row).Attr, c.Right);
  }
  EXPECT_EQ(At(10, 8).Attr, c.BottomLeft);
  for (int col = 11; col <= 20; ++col) EXPECT_EQ(At(col, 8).Attr, c.Bottom) << col;
  // Nothing outside the frame.
  EXPECT_EQ(At(9, 5), (ScreenCell{32, 7}));
  EXPECT_EQ(At(21, 8), (ScreenCell{32, 7}));
  EXPECT_EQ(At(10, 9), (ScreenCell{32, 7}));
}

INSTANTIATE_TEST_SUITE_P(Arrangements, BoxPiecesTest,
                         ::testing::Values(PieceCase{"raised", false, true, 1, 4, 1, 2, 3, 2},
                                           PieceCase{"sunken", true, true, 4, 1, 2, 1, 2, 3},
                                           PieceCase{"flat", false, false, 1, 1, 1, 1, 1, 1},
                                           PieceCase{"flat_sunken", true, false, 1, 1, 1, 1, 1, 1}),
                         CaseName());

TEST_F(BoxesTest, EachStyleHasItsEightCharacters) {
  const std::string styles[8] = {
      "\xDA\xC4\xBF\xB3\xB3\xC0\xC4\xD9",
      "\xC9\xCD\xBB\xBA\xBA\xC8\xCD\xBC",
      "\xD6\xC4\xB7\xBA\xBA\xD3\xC4\xBD",
      "\xD5\xCD\xB8\xB3\xB3\xD4\xCD\xBE",
      "\xDB\xDF\xDB\xDB\xDB\xDB\xDC\xDB",
      "\xDB\xDF\xDC\xDB\xDB\xDF\xDC\xDB",
      "        ",
      ".-.||`-'",
  };
  for (uint8_t type = 1; type <= 8; ++type) {
    TMenuBox box;
    box.BoxType = type;
    box.Shadow = false;
    box.Open(1, 1, 3, 3);
    const std::string& s = styles[type - 1];
    const std::string got = TextAt(1, 1, 3) + TextAt(1, 2, 1) + TextAt(3, 2, 1) + TextAt(1, 3, 3);
    const std::string want = s.substr(0, 3) + s[3] + s[4] + s.substr(5, 3);
    EXPECT_EQ(got, want) << "BoxType " << int(type);
    EXPECT_EQ(At(2, 2).Char, ' ');
  }
}

struct HeaderCase {
  const char* Name;
  uint8_t HeadType;
  std::string Header;
  uint8_t X1, X2;
  int Start;         // first column of the header, 0 for none
  std::string Text;  // what the header shows from Start
};

class BoxHeaderTest : public ScreenTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(BoxHeaderTest, HeaderIsPlacedOnTheTopRow) {
  const HeaderCase& c = GetParam();
  TMenuBox box;
  box.BoxType = 8;  // plain ASCII: the top edge is '.' and '-'
  box.Shadow = false;
  box.Header = c.Header;
  box.HeadType = c.HeadType;
  box.HeadAttr = 0x1E;
  box.Open(c.X1, 5, c.X2, 8);

  for (int col = c.X1; col <= c.X2; ++col) {
    const bool inHeader =
        c.Start != 0 && col >= c.Start && col < c.Start + static_cast<int>(c.Text.size());
    if (inHeader) {
      EXPECT_EQ(At(col, 5).Char, static_cast<uint8_t>(c.Text[col - c.Start])) << "col " << col;
      EXPECT_EQ(At(col, 5).Attr, 0x1E) << "col " << col;
    } else {
      EXPECT_NE(At(col, 5).Attr, 0x1E) << "col " << col;
      EXPECT_EQ(At(col, 5).Char, col == c.X1 || col == c.X2 ? '.' : '-') << "col " << col;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Placements, BoxHeaderTest,
    ::testing::Values(HeaderCase{"centred", 0, "ABCD", 10, 30, 18, "ABCD"},
                      HeaderCase{"centred_odd_rest", 0, "ABC", 10, 30, 19, "ABC"},
                      HeaderCase{"after_corner", 1, "ABCD", 10, 30, 11, "ABCD"},
                      HeaderCase{"before_corner", 2, "ABCD", 10, 30, 26, "ABCD"},
                      // (5 - 8) / 2 rounds toward zero to -1: over the top-left corner.
                      HeaderCase{"wider_than_inside", 0, "ABCDEFGH", 10, 16, 10, "ABCDEFG"},
                      HeaderCase{"none_type_3", 3, "ABCD", 10, 30, 0, ""},
                      HeaderCase{"none_type_7", 7, "ABCD", 10, 30, 0, ""},
                      HeaderCase{"empty", 0, "", 10, 30, 0, ""},
                      HeaderCase{"centre_padded", 4, "ABC", 10, 15, 10, " ABC  "},
                      HeaderCase{"right_padded", 5, "AB", 10, 15, 10, "AB    "},
                      HeaderCase{"left_padded", 6, "AB", 10, 15, 10, "    AB"},
                      HeaderCase{"left_padded_cut", 6, "ABCDEFGHIJ", 10, 15, 10, "ABCDEF"},
                      // Left of column 1 is cut off rather than wrapped around.
                      HeaderCase{"clipped_at_screen_edge", 0, "ABCDEFGHIJ", 1, 5, 1, "CDEFG"}),
    CaseName());

TEST_F(BoxesTest, ShadowKeepsCharactersAndTakesShadowAttr) {
  // Characters in the model under where the shadow falls.
  for (int row = 5; row <= 10; ++row) {
    GotoXY(1, static_cast<uint8_t>(row));
    WriteText(std::string(30, static_cast<char>('a' + row)));
  }
  TMenuBox box;
  box.BoxType = 1;
  box.ShadowAttr = 0x11;
  box.Open(10, 5, 20, 8);

  for (int row = 6; row <= 9; ++row) {
    for (int col : {21, 22}) {
      EXPECT_EQ(At(col, row), (ScreenCell{static_cast<uint16_t>('a' + row), 0x11}))
          << col << "," << row;
    }
  }
  for (int col = 12; col <= 22; ++col) {
    EXPECT_EQ(At(col, 9), (ScreenCell{static_cast<uint16_t>('a' + 9), 0x11})) << col;
  }
  // The cells just outside keep the text's own attribute.
  EXPECT_EQ(At(21, 5).Attr, 7);
  EXPECT_EQ(At(23, 6).Attr, 7);
  EXPECT_EQ(At(11, 9).Attr, 7);
  EXPECT_EQ(At(21, 10).Attr, 7);
}

TEST_F(BoxesTest, ShadowAtTheRightEdgeReadsOffScreenCellsAsBlanks) {
  TMenuBox box;
  box.BoxType = 1;
  box.ShadowAttr = 0x11;
  box.Open(70, 5, 80, 8);
  for (int col = 72; col <= 80; ++col) EXPECT_EQ(At(col, 9).Attr, 0x11) << col;
  // Row 6 of column 1 is not where the off-screen columns 81 and 82 land.
  EXPECT_EQ(At(1, 6), (ScreenCell{32, 7}));
  EXPECT_EQ(At(1, 7), (ScreenCell{32, 7}));
  EXPECT_EQ(At(80, 6).Char, 179);
}

TEST_F(BoxesTest, OnlyTheFirstOpenSavesTheScreen) {
  GotoXY(1, 1);
  WriteText("first");
  TMenuBox box;
  box.Shadow = false;
  box.Open(10, 5, 20, 8);
  ASSERT_TRUE(box.WasOpened);
  EXPECT_EQ(box.Image.Cells[0].Char, 'f');
  GotoXY(1, 1);
  WriteText("other");
  box.Open(10, 5, 20, 8);
  EXPECT_EQ(box.Image.Cells[0].Char, 'f');
}

TEST_F(BoxesTest, DrawWindowBoxPanelAndSunkenFrame) {
  DrawWindowBox(5, 2, 69, 14, 0);

  // Outline of the panel: half blocks.
  for (int col = 5; col <= 69; ++col) {
    EXPECT_EQ(At(col, 2), (ScreenCell{220, 15})) << col;
    EXPECT_EQ(At(col, 14), (ScreenCell{223, 8})) << col;
  }
  for (int row = 4; row <= 13; ++row) {
    EXPECT_EQ(At(5, row), (ScreenCell{221, 127})) << row;
    EXPECT_EQ(At(69, row), (ScreenCell{222, 120})) << row;
  }
  // The blue title bar on row 3.
  EXPECT_EQ(At(5, 3), (ScreenCell{221, 31}));
  EXPECT_EQ(At(69, 3), (ScreenCell{222, 24}));
  for (int col = 6; col <= 68; ++col) EXPECT_EQ(At(col, 3), (ScreenCell{32, 24})) << col;

  // The frame from (6, 4) to (68, 13): dark top and left, white right and bottom.
  EXPECT_EQ(At(6, 4), (ScreenCell{218, 120}));
  EXPECT_EQ(At(37, 4), (ScreenCell{196, 120}));
  EXPECT_EQ(At(68, 4), (ScreenCell{191, 127}));
  EXPECT_EQ(At(6, 8), (ScreenCell{179, 120}));
  EXPECT_EQ(At(37, 8), (ScreenCell{32, 120}));
  EXPECT_EQ(At(68, 8), (ScreenCell{179, 127}));
  EXPECT_EQ(At(6, 13), (ScreenCell{192, 120}));
  EXPECT_EQ(At(37, 13), (ScreenCell{196, 127}));
  EXPECT_EQ(At(68, 13), (ScreenCell{217, 127}));
  // No shadow.
  EXPECT_EQ(At(70, 5), (ScreenCell{32, 7}));
  EXPECT_EQ(At(7, 15), (ScreenCell{32, 7}));

  EXPECT_EQ(GetAttr(), 7);
  // The panel is in the screen model; the frame, drawn with WriteXY, only on the console.
  EXPECT_EQ(ModelAt(5, 2).Char, 220);
  EXPECT_EQ(ModelAt(6, 4).Char, ' ');
}

TEST_F(BoxesTest, DrawWindowColourIsTheOuterBackground) {
  DrawWindow(10, 5, 30, 10, 1);
  EXPECT_EQ(At(10, 5), (ScreenCell{220, 0x1F}));
  EXPECT_EQ(At(30, 10), (ScreenCell{223, 0x18}));
  EXPECT_EQ(At(20, 8), (ScreenCell{32, 112}));
  EXPECT_EQ(GetAttr(), 7);
}

}  // namespace
