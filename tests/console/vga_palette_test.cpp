// The 256-colour form of the PC colours: each lands on the cube or grey-ramp
// entry a reader would pick by eye, brown stays brown, and none of them uses
// the terminal's own first 16 colours.
#include "console/vga_palette.h"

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

TEST(VgaPalette, PcColoursToNearestIndices) {
  // Worked out by hand: 0xAA is nearest the cube level 175, 0x55 nearest 95;
  // the two greys are closer to the ramp (168, 88) than to the cube.
  constexpr uint8_t kExpected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                     240, 63, 83, 87, 203, 207, 227, 231};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(kPcTo256[i], kExpected[i]) << "PC colour " << i;
}

}  // namespace
