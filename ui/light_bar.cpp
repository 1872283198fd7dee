#include "ui/light_bar.h"

#include <algorithm>

#include "base/key_codes.h"
#include "console/drivers/m_Input.h"
#include "text/console_helpers.h"
#include "text/strings.h"

namespace vora {

namespace {

using namespace keys;

constexpr uint32_t kWaveStepMs = 60;
constexpr char kUpMark = static_cast<char>(244);
constexpr char kDownMark = static_cast<char>(245);

uint8_t Pos(int v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

void TBar::AddItem(const std::string& text) {
  Items.push_back(TBItem{ShortStr(text), std::string()});
  Count = static_cast<int32_t>(Items.size());
}

void TBar::DrawRow(const Page& pg, int32_t index, bool highlighted) {
  const std::string& text = Items[static_cast<std::size_t>(index)].Text;
  // Padded to the coded width, so the row shows exactly Width visible columns.
  const std::string row = PadRight(text, CodedWidth(text, Pos(pg.Width)), ' ');
  WritePipeXY(Pos(pg.X), Pos(pg.Y + index - pg.Top), 7,
              (highlighted ? HighlightCodes : NormalCodes) + row);
  if (highlighted && OnChange != nullptr) OnChange(Current);
}

void TBar::DrawPage(const Page& pg) {
  for (int r = 0; r < pg.Rows; ++r) {
    if (pg.Top + r <= Count - 1) {
      DrawRow(pg, pg.Top + r, false);
    } else {
      WriteXY(Pos(pg.X), Pos(pg.Y + r), 7, RepeatChar(' ', Pos(pg.Width)));
    }
  }
  DrawRow(pg, Current, true);
}

void TBar::MoveWithinPage(const Page& pg, int32_t index) {
  DrawRow(pg, Current, false);
  Current = index;
  DrawRow(pg, Current, true);
}

void TBar::DrawScrollBar(const Page& pg) {
  if (Count == 0) return;
  const uint8_t col = Pos(pg.X + pg.Width - 1);
  for (int r = 0; r < pg.Rows; ++r) {
    WriteXY(col, Pos(pg.Y + r), TrackAttr, std::string(1, TrackChar));
  }
  int t;
  if (Current == 0) {
    t = 0;
  } else if (Current == Count - 1) {
    t = pg.Rows - 1;
  } else {
    t = static_cast<int>(static_cast<int64_t>(pg.Rows) * Current / Count);
  }
  WriteXY(col, Pos(pg.Y + t), ThumbAttr, std::string(1, ThumbChar));
}

void TBar::Search(Page& pg) {
  if (Count == 0 || SearchStart > Count - 1 || SearchText.empty()) return;
  for (int32_t i = std::max(SearchStart, 0); i < Count; ++i) {
    if (UpperStr(Items[static_cast<std::size_t>(i)].Text).find(SearchText) != std::string::npos) {
      pg.Top = i;
      Current = i;
      SearchStart = i;
      DrawPage(pg);
      return;
    }
  }
}

void TBar::HandleExtended(Page& pg, uint8_t code) {
  switch (code) {
    case kHome:
      pg.Top = 0;
      Current = 0;
      SearchStart = 0;
      DrawPage(pg);
      break;
    case kEnd:
      Current = Count - 1;
      if (pg.Rows < Count) pg.Top = Count - pg.Rows;
      SearchStart = 0;
      DrawPage(pg);
      break;
    case kUp:
      SearchStart = 0;
      if (Current > pg.Top) {
        MoveWithinPage(pg, Current - 1);
      } else if (pg.Top > 0) {
        --pg.Top;
        --Current;
        DrawPage(pg);
      }
      break;
    case kDown:
      SearchStart = 0;
      if (Current < Count - 1) {
        if (Current < pg.Top + pg.Rows - 1) {
          MoveWithinPage(pg, Current + 1);
        } else {
          ++pg.Top;
          ++Current;
          DrawPage(pg);
        }
      }
      break;
    case kPgUp:  // keeps the highlight's place in the page
      if (CommandMode) {
        if (OnKey != nullptr) OnKey('[', Current);
        DrawPage(pg);
        break;
      }
      SearchStart = 0;
      if (pg.Top - pg.Rows >= 0) {
        pg.Top -= pg.Rows;
        Current -= pg.Rows;
      } else {
        pg.Top = 0;
        Current = 0;
      }
      DrawPage(pg);
      break;
    case kPgDn:  // the highlight goes to the first row of the new page
      if (CommandMode) {
        if (OnKey != nullptr) OnKey(']', Current);
        DrawPage(pg);
        break;
      }
      SearchStart = 0;
      if (pg.Rows < Count) {
        if (pg.Top + pg.Rows < Count - 1) {
          pg.Top += pg.Rows;
          Current = pg.Top;
        } else {
          pg.Top = Count - pg.Rows;
          Current = Count - 1;
        }
        DrawPage(pg);
      }
      break;
    case kLeft:
      SearchStart = 0;
      pg.Result = kBarLeft;
      pg.Done = true;
      break;
    case kRight:
      SearchStart = 0;
      pg.Result = kBarRight;
      pg.Done = true;
      break;
    default:
      break;
  }
}

void TBar::HandleOrdinary(Page& pg, uint8_t key) {
  if (key == kEsc) {
    pg.Result = kBarEscape;
    pg.Done = true;
  } else if (key == kEnter) {
    pg.Result = Current;
    pg.Done = true;
    if (OnSelect != nullptr) OnSelect(Current);
  }
  if (OnKey != nullptr) {
    OnKey(static_cast<char>(key), Current);
    DrawPage(pg);
  }

  if (CommandMode) {
    int32_t result = 0;
    switch (key) {
      case '+':
        result = kBarPlus;
        break;
      case '-':
        result = kBarMinus;
        break;
      case '*':
        result = kBarAsterisk;
        break;
      case '/':
        result = kBarSlash;
        break;
      case kBackspace:
        result = kBarBackspace;
        break;
      default:
        break;
    }
    if (result != 0) {
      pg.Result = result;
      pg.Done = true;
    } else if (OnKey != nullptr) {
      OnKey(static_cast<char>(key), Current);
      DrawPage(pg);
    }
    return;
  }

  const bool searchLine = SearchX != 0;
  if (key == kCtrlA) {  // the next match
    SearchStart = (SearchStart + 1 > Count - 1) ? 0 : SearchStart + 1;
    Search(pg);
  } else if (key >= 32 && key <= 128) {
    if (SearchText.size() < kShortMax)
      SearchText += UpperStr(std::string(1, static_cast<char>(key)));
    SearchStart = 0;
    Search(pg);
  } else if (key == kBackspace) {
    if (!SearchText.empty()) SearchText.pop_back();
    if (searchLine) WriteXY(SearchX, SearchY, SearchAttr, SearchText + " ");
    SearchStart = 0;
    Search(pg);
  } else if (key == kCtrlY) {  // forget the search text
    if (searchLine) {
      GotoXY(SearchX, SearchY);
      WriteText(RepeatChar(' ', static_cast<uint8_t>(SearchText.size())));
    }
    SearchText.clear();
    SearchStart = 0;
  }
}

int32_t TBar::Run(uint8_t x, uint8_t y, uint8_t width, uint8_t rows, int32_t start) {
  if (Count == 0) return kBarEscape;
  start = std::max(start, 0);
  TInput kb;
  Page pg{x, y, width, rows};

  if (start > Count - 1) {
    pg.Top = 0;
    Current = 0;
  } else if (start > Count - pg.Rows) {
    pg.Top = std::max(Count - pg.Rows, 0);
    Current = start;
  } else {
    pg.Top = start;
    Current = start;
  }
  DrawPage(pg);

  int arrowsDrawn = 0;
  while (!pg.Done) {
    if (ShowArrows) {
      const bool up = pg.Top >= 2;
      const bool down = pg.Top + pg.Rows + 1 < Count;
      const int state = (up ? 1 : 0) + (down ? 2 : 0);
      if (state != arrowsDrawn) {
        GotoXY(ArrowsX, ArrowsY);
        WriteXY(ArrowsX, ArrowsY, ArrowsAttr,
                std::string{up ? kUpMark : ' ', down ? kDownMark : ' '});
        arrowsDrawn = state;
      }
    }
    if (SearchX != 0) WriteXY(SearchX, SearchY, SearchAttr, SearchText);
    if (ShowScrollBar) DrawScrollBar(pg);

    // The wave: the highlighted text turns lower case letter by letter, then
    // upper case, one letter a step. The pause between steps ends as soon as a
    // key arrives, so the key is handled at once.
    std::size_t p = 1;
    bool lowerPass = true;
    while (!kb.KeyPressed()) {
      const std::string& text = Items[static_cast<std::size_t>(Current)].Text;
      if (!text.empty()) {
        const std::string one(1, text[p - 1]);
        const int col = pg.X + static_cast<int>(p) - 1;
        if (col <= 255) {  // beyond that no screen column exists
          WriteXY(static_cast<uint8_t>(col), Pos(pg.Y + Current - pg.Top),
                  lowerPass ? WaveLowerAttr : WaveUpperAttr,
                  lowerPass ? LowerStr(one) : UpperStr(one));
        }
        if (++p > text.size()) {
          p = 1;
          lowerPass = !lowerPass;
        }
      }
      kb.WaitForKey(kWaveStepMs);
    }

    const uint8_t key = kb.ReadKey();
    if (key == 0) {
      HandleExtended(pg, kb.ReadKey());
    } else {
      HandleOrdinary(pg, key);
    }
  }
  return pg.Result;
}

void FlashChar(uint8_t x, uint8_t y, char ch) {
  for (int colour : {7, 4, 12}) {
    GotoXY(x, y);
    SetTextColor(static_cast<uint8_t>(colour));
    WriteText(std::string(1, ch));
    Delay(20);
  }
}

void FlashText(uint8_t x, uint8_t y, const std::string& text) {
  const std::string t = ShortStr(text);
  for (std::size_t i = 0; i < t.size(); ++i) {
    FlashChar(static_cast<uint8_t>(std::min<std::size_t>(x + i, 255)), y, t[i]);
  }
}

}  // namespace vora
