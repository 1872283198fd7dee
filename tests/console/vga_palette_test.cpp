// The 256-colour form of the PC colours: each lands on the cube or grey-ramp
// entry that looks nearest, brown stays brown, the 16 stay told apart, and
// none of them uses the terminal's own first 16 colours.
#include "console/tables/vga_palette.h"

#include <gtest/gtest.h>

using namespace vora;

namespace {

TEST(VgaPalette, XtermColoursOfTheFixedPart) {
  const struct {
    int Index;
    Rgb Colour;
  } rows[] = {{16, {0, 0, 0}},        {21, {0, 0, 255}},      {196, {255, 0, 0}},
              {130, {175, 95, 0}},    {231, {255, 255, 255}}, {232, {8, 8, 8}},
              {244, {128, 128, 128}}, {255, {238, 238, 238}}};
  for (const auto& r : rows) {
    const Rgb c = Xterm256Colour(r.Index);
    EXPECT_EQ(c.R, r.Colour.R) << r.Index;
    EXPECT_EQ(c.G, r.Colour.G) << r.Index;
    EXPECT_EQ(c.B, r.Colour.B) << r.Index;
  }
}

TEST(VgaPalette, DeltaE2000OfPublishedPairs) {
  // Pairs and differences from Sharma, Wu and Dalal's test data for the
  // formula: the hue turn near blue, an achromatic colour, a large difference,
  // the green region and a pair near black.
  const struct {
    Lab X, Y;
    double Expected;
  } rows[] = {
      {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
      {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
      {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
      {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
  };
  for (const auto& r : rows) {
    EXPECT_NEAR(DeltaE2000(r.X, r.Y), r.Expected, 5e-5);
    EXPECT_NEAR(DeltaE2000(r.Y, r.X), r.Expected, 5e-5) << "symmetric";
  }
}

TEST(VgaPalette, LabOfWhiteAndBrown) {
  const Lab white = ToLab({255, 255, 255});
  EXPECT_NEAR(white.L, 100.0, 1e-3);
  EXPECT_NEAR(white.A, 0.0, 1e-3);
  EXPECT_NEAR(white.B, 0.0, 1e-3);
  const Lab brown = ToLab(kVgaPalette[6]);
  EXPECT_NEAR(brown.L, 45.70, 0.01);
  EXPECT_NEAR(brown.A, 30.61, 0.01);
  EXPECT_NEAR(brown.B, 54.87, 0.01);
}

TEST(VgaPalette, PcColoursToNearestIndices) {
  // 0xAA lands on the cube level 175 and 0x55 on 95; the two greys on the
  // ramp (168 and 88), which is nearer than the cube's 175 and 95; brown on
  // 175,95,0, not on a yellow.
  constexpr uint8_t kExpected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                     240, 63, 83, 87, 203, 207, 227, 231};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(PcTo256()[i], kExpected[i]) << "PC colour " << i;
}

TEST(VgaPalette, TheSixteenStayApartAndNearTheirOwn) {
  for (int i = 0; i < 16; ++i) {
    const Lab own = ToLab(kVgaPalette[i]);
    const Lab shown = ToLab(Xterm256Colour(PcTo256()[i]));
    EXPECT_GE(PcTo256()[i], 16) << "the reader's own palette is not used";
    // Close to the colour it stands for...
    EXPECT_LT(DeltaE2000(own, shown), 6.0) << "PC colour " << i;
    for (int j = 0; j < 16; ++j) {
      if (j == i) continue;
      // ...and closer to it than to any other PC colour, and far from the others' forms.
      EXPECT_LT(DeltaE2000(own, shown), DeltaE2000(ToLab(kVgaPalette[j]), shown))
          << i << " shown as " << int{PcTo256()[i]} << " looks like " << j;
      if (j > i) {
        EXPECT_GT(DeltaE2000(shown, ToLab(Xterm256Colour(PcTo256()[j]))), 10.0)
            << i << " and " << j;
      }
    }
  }
}

}  // namespace
