// The viewer's bands: the screen rows a text is shown in, under its header.
// Header-only, so that tools and benchmarks show a text where the magazine does.
#pragma once

#include <cstdint>
#include <string_view>

namespace vora {

struct ViewBand {
  uint8_t FirstRow;
  uint8_t LastRow;
};

// The editorial and the about page, under their own headers.
inline constexpr ViewBand kPageBand{5, 22};
// Articles and tutorials, under the article header with its fields.
inline constexpr ViewBand kArticleBand{7, 22};

// The texts shown as pages; every other text is an article or a tutorial.
inline constexpr std::string_view kEditorialText = "editorial";
inline constexpr std::string_view kAboutText = "abouttxt";

// The band the text of that resource name is shown in.
constexpr ViewBand BandForText(std::string_view resource) {
  return resource == kEditorialText || resource == kAboutText ? kPageBand : kArticleBand;
}

}  // namespace vora
