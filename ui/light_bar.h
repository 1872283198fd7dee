// The light-bar menu: a list of entries laid out as rows over a screen somebody
// else drew, one row highlighted and animated by a wave while the menu waits,
// moved with the cursor keys and a type-ahead search. Run returns the reader's
// choice as an index (Enter) or a negative code (see Run).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vora {

// One menu entry.
struct TBItem {
  std::string Text;      // as shown, up to 255 bytes; may carry pipe colour codes
  std::string Reserved;  // set empty by AddItem, read by nothing
};

// Callbacks are plain procedures; they return nothing and cannot end Run.
using TBarIndexProc = void (*)(int32_t index);
using TBarKeyProc = void (*)(char key, int32_t index);

// Results of TBar::Run besides an item index.
inline constexpr int32_t kBarEscape = -998;
inline constexpr int32_t kBarBackspace = -997;  // CommandMode only
inline constexpr int32_t kBarLeft = -996;
inline constexpr int32_t kBarRight = -995;
inline constexpr int32_t kBarPlus = -994;      // CommandMode only
inline constexpr int32_t kBarMinus = -993;     // CommandMode only
inline constexpr int32_t kBarAsterisk = -992;  // CommandMode only
inline constexpr int32_t kBarSlash = -991;     // CommandMode only

class TBar {
 public:
  TBar() = default;

  // Appends an item (its text cut to 255 bytes) and updates Count.
  void AddItem(const std::string& text);

  // Shows the menu with its first row at column x, row y, rows of width visible
  // columns, a page of `rows` rows, item `start` highlighted first, and handles
  // keys until one ends it. Needs at least one item and start >= 0: an empty
  // menu returns kBarEscape at once and a negative start counts as 0.
  int32_t Run(uint8_t x, uint8_t y, uint8_t width, uint8_t rows, int32_t start);

  int32_t Current = 0;  // highlighted item; kept after Run returns
  std::string HighlightCodes = "|23|00";
  std::string NormalCodes = "|07|16";
  int32_t Count = 0;  // always Items.size()
  bool CommandMode = false;
  std::string SearchText;  // type-ahead text, upper case; kept across Run
  bool ShowScrollBar = false;
  char TrackChar = static_cast<char>(176);
  char ThumbChar = static_cast<char>(178);
  uint8_t TrackAttr = 8;
  uint8_t ThumbAttr = 15;
  uint8_t WaveLowerAttr = 15;
  uint8_t WaveUpperAttr = 15;
  uint8_t SearchX = 0;  // 0: no search line
  uint8_t SearchY = 0;
  uint8_t SearchAttr = 7;
  int32_t SearchStart = 0;  // index where the next search begins; kept across Run
  std::vector<TBItem> Items;
  TBarIndexProc OnChange = nullptr;  // after every draw of the highlighted row
  TBarIndexProc OnSelect = nullptr;  // when Enter chooses an item
  TBarKeyProc OnKey = nullptr;       // for every ordinary key, Enter and ESC included
  bool ShowArrows = false;           // the more-above / more-below indicator
  uint8_t ArrowsX = 1;
  uint8_t ArrowsY = 1;
  uint8_t ArrowsAttr = 7;

 private:
  // What one Run keeps besides the fields.
  struct Page {
    int X, Y, Width, Rows;
    int32_t Top = 0;
    int32_t Result = 0;
    bool Done = false;
  };

  void DrawRow(const Page& pg, int32_t index, bool highlighted);
  void DrawPage(const Page& pg);
  void MoveWithinPage(const Page& pg, int32_t index);
  void DrawScrollBar(const Page& pg);
  void HandleExtended(Page& pg, uint8_t code);
  void HandleOrdinary(Page& pg, uint8_t key);
  void Search(Page& pg);
};

// Writes ch at (x, y) three times, in the foreground colours 7, 4 and 12 (the
// background stays), 20 ms each; leaves the foreground at 12 and the cursor
// behind the character.
void FlashChar(uint8_t x, uint8_t y, char ch);
// FlashChar for each character of text, from (x, y) rightwards.
void FlashText(uint8_t x, uint8_t y, const std::string& text);

}  // namespace vora
