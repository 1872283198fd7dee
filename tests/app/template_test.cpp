// Header fields: runs of markers found on the screen, blanked, and filled.
#include <string>

#include "app/app_state.h"
#include "app/catalogues.h"
#include "app_fixture.h"

using namespace vora;

namespace {

class TemplateTest : public AppTest {
 protected:
  // Draws text at (x, y) through the screen, so the model holds it.
  void Draw(uint8_t x, uint8_t y, uint8_t attr, const std::string& text) {
    GotoXY(x, y);
    SetAttr(attr);
    WriteText(text);
  }
  std::string Cells(int x, int y, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(dev.Cell(x - 1 + i, y - 1).Char);
    return s;
  }
};

TEST_F(TemplateTest, FiveMarkerRunCutsLongTextAndFillsShortTextWithNul) {
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {{"abcdefg", "abcde"}, {"abc", std::string("abc\0\0", 5)}};
  for (const Case& c : cases) {
    ClearScreen();
    Draw(10, 3, 0x1E, "!!!!!");
    ScanTemplateFields('!', ' ');
    ASSERT_EQ(App.TemplateFields.size(), 1u);
    EXPECT_EQ(App.TemplateFields[0].X, 10);
    EXPECT_EQ(App.TemplateFields[0].Y, 3);
    EXPECT_EQ(App.TemplateFields[0].Attr, 0x1E);
    EXPECT_EQ(App.TemplateFields[0].Length, 5);
    EXPECT_EQ(Cells(10, 3, 5), "     ");  // the scan blanks the markers
    WriteTemplateField(0, c.text);
    EXPECT_EQ(Cells(10, 3, 5), c.shown) << c.text;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dev.Cell(9 + i, 2).Attr, 0x1E);
    EXPECT_EQ(dev.Cell(14, 2).Char, 32) << "nothing written past the field";
  }
}

TEST_F(TemplateTest, OneCellFieldTakesTextOfAnyLength) {
  Draw(5, 2, 0x0F, "Article!");
  ScanTemplateFields('!', ' ');
  ASSERT_EQ(App.TemplateFields.size(), 1u);
  const std::string title(40, 'T');
  WriteTemplateField(0, title);
  EXPECT_EQ(Cells(12, 2, 40), title);
  EXPECT_EQ(dev.Cell(11, 1).Attr, 0x0F);
}

TEST_F(TemplateTest, RunAcrossRowEndIsOneFieldAndRunTakesFirstCellsColour) {
  Draw(78, 4, 0x4F, "!!!");  // columns 78 to 80 of row 4
  Draw(1, 5, 0x07, "!!x!");  // goes on at column 1 of row 5, then a separate marker
  ScanTemplateFields('!', ' ');
  ASSERT_EQ(App.TemplateFields.size(), 2u);
  EXPECT_EQ(App.TemplateFields[0].X, 78);
  EXPECT_EQ(App.TemplateFields[0].Y, 4);
  EXPECT_EQ(App.TemplateFields[0].Length, 5);
  EXPECT_EQ(dev.Cell(0, 4).Attr, 0x4F) << "the whole run takes its first cell's colour";
  EXPECT_EQ(App.TemplateFields[1].X, 4);
  EXPECT_EQ(App.TemplateFields[1].Length, 1);
}

TEST_F(TemplateTest, MissingFieldNumberWritesNothingAndScanRebuildsTheList) {
  Draw(1, 1, 7, "!");
  ScanTemplateFields('!', ' ');
  ASSERT_EQ(App.TemplateFields.size(), 1u);
  WriteTemplateField(1, "nowhere");
  WriteTemplateField(255, "nowhere");
  for (int y = 0; y < 25; ++y) EXPECT_EQ(dev.RowString(y).find("nowhere"), std::string::npos);
  ScanTemplateFields('!', ' ');  // the scan blanked the marker in the model too
  EXPECT_TRUE(App.TemplateFields.empty());
  ClearTemplateFields();
  EXPECT_TRUE(App.TemplateFields.empty());
}

TEST_F(TemplateTest, RunLongerThan255CellsIsOneFieldOf255) {
  // 300 markers from column 1 of row 5: the length must not wrap to 44.
  Draw(1, 5, 0x1F, std::string(300, '!'));
  Draw(1, 10, 0x07, "!");
  ScanTemplateFields('!', ' ');
  ASSERT_EQ(App.TemplateFields.size(), 2u) << "the long run stays one field";
  EXPECT_EQ(App.TemplateFields[0].X, 1);
  EXPECT_EQ(App.TemplateFields[0].Y, 5);
  EXPECT_EQ(App.TemplateFields[0].Length, 255);
  EXPECT_EQ(App.TemplateFields[1].Y, 10);
  EXPECT_EQ(dev.Cell(59, 7).Char, 32) << "the 300th marker is blanked too";
  EXPECT_EQ(dev.Cell(59, 7).Attr, 0x1F);
  WriteTemplateField(0, "title");
  EXPECT_EQ(Cells(1, 5, 6), std::string("title\0", 6));
}

TEST_F(TemplateTest, FilledFieldsSurviveASaveAndRestoreOfTheScreen) {
  Draw(5, 2, 0x0F, "Article!");
  ScanTemplateFields('!', ' ');
  WriteTemplateField(0, "news from the scene");
  EXPECT_EQ(ReadCharAt(12, 2), 'n') << "the model holds the field's text";
  ScreenImage image;
  SaveScreen(image);
  ClearScreen();
  RestoreScreen(image);
  EXPECT_EQ(Cells(5, 2, 26), "Articlenews from the scene");
}

}  // namespace
