#include "app/hot_keys.h"

#include <limits>

#include "app/app_state.h"
#include "app/main_menu.h"
#include "app/music.h"
#include "text/console_helpers.h"
#include "text/strings.h"
#include "viewer/viewer.h"

namespace vora {

namespace {
constexpr int32_t kPaceStep = 20;  // what "-" and "+" change the content pace by
}  // namespace

void ApplyAsciiSuffix() {
  if (Screen != nullptr) Screen->AsciiGlyphs = !App.AsciiSuffix.empty();
}

void HotKeyHandler(char key, int32_t /*index*/) {
  switch (UpperStr(std::string(1, key))[0]) {
    case 'X':
      throw QuitRequested{};
    case 'T':
    case 'M':
      if (!App.InTracksMenu) TracksMenu();
      break;
    case 'P':
      ToggleMusic();
      break;
    case 'H':
      if (!App.InTracksMenu) ShowHelp();
      break;
    case 'A':
      App.AsciiSuffix = App.AsciiSuffix.empty() ? "_asc" : "";
      break;
    case '-':
      // Slower: a pause every 20 bytes fewer, down to the slowest step. A pace of
      // 0 or less would mean no pauses at all, the fastest there is.
      if (App.Pace > kPaceStep) App.Pace -= kPaceStep;
      break;
    case '+':
      if (App.Pace <= std::numeric_limits<int32_t>::max() - kPaceStep) App.Pace += kPaceStep;
      break;
    default:
      break;
  }
  ApplyAsciiSuffix();
}

}  // namespace vora
