// The input line draws with WriteXY (console only), so the screen model, and with
// it every saved screen, never keeps what was typed.
#include "ui/input_line.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <utility>

#include "base/key_codes.h"
#include "text/console_helpers.h"
#include "text/strings.h"

namespace vora {

std::string ExitKeys = "\r";
std::string ExtExitKeys;
uint8_t LastExitKey = 0;
bool Changed = false;

namespace {

constexpr std::size_t kMaxText = 80;

using namespace keys;

uint8_t Upper(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch;
}

// A full text refuses the next character visibly: the field flashes once in
// its colours reversed, and a note, where the caller has room for one, says
// how much the field holds until there is room again.
constexpr uint16_t kFlashMs = 120;

uint8_t Reversed(uint8_t attr) {
  return static_cast<uint8_t>(((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
}

struct LimitNote {
  uint8_t X = 0, Y = 0;  // 0: no note
  std::string Text;
  uint8_t Attr = 0;
  uint8_t BlankAttr = 0;  // blanks in this colour take it away
};

// The editing state of one EditField call; positions are 1-based as on screen.
class LineEditor {
 public:
  LineEditor(uint8_t x, uint8_t y, uint8_t field, uint8_t maxLen, uint8_t mode, uint8_t textAttr,
             uint8_t fillAttr, uint8_t fillChar, std::string text, LimitNote note)
      : note_(std::move(note)),
        x_(x),
        y_(y),
        field_(field < 1 ? 1 : field),
        maxLen_(maxLen > kMaxText ? static_cast<int>(kMaxText) : maxLen),
        mode_(mode),
        textAttr_(textAttr),
        fillAttr_(fillAttr),
        fillChar_(fillChar),
        text_(std::move(text)) {
    curPos_ = Len() + 1;
    firstShown_ = Len() - field_ + 1;
    if (firstShown_ < 1) firstShown_ = 1;
    Recompute();
  }

  const std::string& Text() const { return text_; }

  void Start() {
    GotoXY(x_, y_);
    SetAttr(textAttr_);
    DrawAll();
  }

  // Takes the note away once the text has room again.
  void AfterKey() {
    if (limitShown_ && Len() < maxLen_) {
      limitShown_ = false;
      if (note_.X != 0) {
        WriteXY(note_.X, note_.Y, note_.BlankAttr, std::string(note_.Text.size(), ' '));
      }
    }
  }

  // Handles one ordinary key; true when it ends the input.
  bool OrdinaryKey(uint8_t key) {
    if (key == kBackspace) {
      Backspace();
    } else if (key == kCtrlY) {
      text_.clear();
      curPos_ = firstShown_ = fieldPos_ = 1;
      DrawAll();
    } else if (key >= 32 && key <= 254) {
      Typed(key);
    } else {
      return ExitKeys.find(static_cast<char>(key)) != std::string::npos;
    }
    return false;
  }

  // Handles one extended key code; true when it ends the input.
  bool ExtendedKey(uint8_t code) {
    switch (code) {
      case kHome:
        if (curPos_ > 1) {
          curPos_ = firstShown_ = fieldPos_ = 1;
          DrawAll();
        }
        break;
      case kEnd:
        curPos_ = Len() + 1;
        firstShown_ = Len() - field_ + 1;
        if (firstShown_ < 1) firstShown_ = 1;
        Recompute();
        DrawAll();
        break;
      case kLeft:
        if (curPos_ > 1) {
          StepLeft();
          PlaceCursor();
        }
        break;
      case kRight:
        if (curPos_ <= Len()) {
          StepRight();
          PlaceCursor();
        }
        break;
      case kDelete:
        if (curPos_ <= Len()) {
          text_.erase(static_cast<std::size_t>(curPos_ - 1), 1);
          DrawFromCursor();
        }
        break;
      case kCtrlLeft:
        WordLeft();
        break;
      case kCtrlRight:
        WordRight();
        break;
      default:
        return ExtExitKeys.find(static_cast<char>(code)) != std::string::npos;
    }
    return false;
  }

 private:
  int Len() const { return static_cast<int>(text_.size()); }
  // A position past the end counts as not holding a space.
  bool SpaceAt(int pos) const { return pos >= 1 && pos <= Len() && text_[pos - 1] == ' '; }
  void Recompute() { fieldPos_ = curPos_ - firstShown_ + 1; }
  void PlaceCursor() { GotoXY(static_cast<uint8_t>(x_ + fieldPos_ - 1), y_); }

  // Writes part of the text from column col and fills the field up to its end.
  void DrawSpan(int col, int from, int room, bool reversed = false) {
    std::string part;
    if (from <= Len() && room > 0)
      part = text_.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(room));
    const int shown = static_cast<int>(part.size());
    if (!part.empty()) {
      WriteXY(static_cast<uint8_t>(col), y_, reversed ? Reversed(textAttr_) : textAttr_, part);
    }
    if (room - shown > 0) {
      WriteXY(static_cast<uint8_t>(col + shown), y_, reversed ? Reversed(fillAttr_) : fillAttr_,
              RepeatChar(static_cast<char>(fillChar_), static_cast<uint8_t>(room - shown)));
    }
  }

  void DrawAll() {
    DrawSpan(x_, firstShown_, field_);
    PlaceCursor();
  }

  // A character the full text cannot take: the first of a run flashes the
  // field and shows the note; the rest (a long paste) change nothing more.
  void Refused() {
    if (limitShown_) return;
    limitShown_ = true;
    if (note_.X != 0) WriteXY(note_.X, note_.Y, note_.Attr, note_.Text);
    DrawSpan(x_, firstShown_, field_, true);
    PlaceCursor();
    Delay(kFlashMs);
    DrawAll();
  }

  void DrawFromCursor() {
    DrawSpan(x_ + fieldPos_ - 1, curPos_, field_ - fieldPos_ + 1);
    PlaceCursor();
  }

  void ScrollLeft() {
    if (firstShown_ <= 1) return;
    --firstShown_;
    Recompute();
    DrawAll();
  }

  void ScrollRight() {
    ++firstShown_;
    if (firstShown_ > Len()) firstShown_ = Len();
    if (firstShown_ > maxLen_) firstShown_ = maxLen_;
    if (firstShown_ < 1) firstShown_ = 1;
    Recompute();
    DrawAll();
  }

  void StepLeft() {
    if (fieldPos_ == 1) ScrollLeft();
    --curPos_;
    --fieldPos_;
  }

  void StepRight() {
    if (fieldPos_ == field_ && curPos_ < Len()) ScrollRight();
    ++curPos_;
    ++fieldPos_;
  }

  void Backspace() {
    if (curPos_ <= 1) return;
    --curPos_;
    text_.erase(static_cast<std::size_t>(curPos_ - 1), 1);
    if (fieldPos_ == 1) {
      ScrollLeft();
    } else {
      --fieldPos_;
      PlaceCursor();
      DrawFromCursor();
    }
  }

  void AddChar(uint8_t ch) {
    if (Len() >= maxLen_) {
      Refused();
      return;
    }
    if (fieldPos_ >= field_ && field_ != maxLen_) ScrollRight();
    text_.insert(text_.begin() + (curPos_ - 1), static_cast<char>(ch));
    if (curPos_ < Len()) DrawFromCursor();
    ++curPos_;
    ++fieldPos_;
    WriteXY(static_cast<uint8_t>(x_ + fieldPos_ - 2), y_, textAttr_,
            std::string(1, static_cast<char>(ch)));
    PlaceCursor();
  }

  void Typed(uint8_t ch) {
    switch (mode_) {
      case 0:
        if (ch == '-' || (ch >= '0' && ch <= '9')) AddChar(ch);
        break;
      case 1:
        AddChar(ch);
        break;
      case 2:
        AddChar(Upper(ch));
        break;
      case 3:
        if (ch < '0' || ch > '9') break;
        if (curPos_ == 2 || curPos_ == 5) {
          AddChar(ch);
          AddChar('/');
        } else if (curPos_ == 3 || curPos_ == 6) {
          AddChar('/');
          AddChar(ch);
        } else {
          AddChar(ch);
        }
        break;
      default:
        break;
    }
  }

  void WordLeft() {
    if (curPos_ > 1 && (SpaceAt(curPos_) || SpaceAt(curPos_ - 1))) {
      StepLeft();
      while (curPos_ > 1 && SpaceAt(curPos_)) StepLeft();
    }
    while (curPos_ > 1 && !SpaceAt(curPos_)) StepLeft();
    if (curPos_ > 1 && SpaceAt(curPos_)) {
      ++curPos_;
      ++fieldPos_;
    }
    DrawAll();
  }

  void WordRight() {
    while (curPos_ <= Len()) {
      StepRight();
      if (SpaceAt(curPos_)) {
        if (curPos_ <= Len()) StepRight();
        break;
      }
    }
    PlaceCursor();
  }

  LimitNote note_;
  bool limitShown_ = false;
  uint8_t x_, y_;
  int field_;
  int maxLen_;
  uint8_t mode_, textAttr_, fillAttr_, fillChar_;
  std::string text_;
  int curPos_ = 1;
  int firstShown_ = 1;
  int fieldPos_ = 1;
};

// The prompt picture: 5 rows of 55 cells; Keep marks a cell left as the screen shows it.
struct ArtCell {
  uint8_t Char = 0;
  uint8_t Attr = 0;
  bool Keep = false;
};

constexpr int kArtWidth = 55;
constexpr int kArtRows = 5;
using ArtRow = std::array<ArtCell, kArtWidth>;

class ArtBuilder {
 public:
  explicit ArtBuilder(ArtRow& row) : row_(row) {}
  // Cells of (character, repeat) pairs in one attribute.
  ArtBuilder& Add(std::initializer_list<std::pair<uint8_t, int>> runs, uint8_t attr) {
    for (const auto& [ch, count] : runs) {
      for (int i = 0; i < count && pos_ < kArtWidth; ++i) row_[pos_++] = ArtCell{ch, attr, false};
    }
    return *this;
  }
  ArtBuilder& Keep() {
    if (pos_ < kArtWidth) row_[pos_++] = ArtCell{0, 0, true};
    return *this;
  }

 private:
  ArtRow& row_;
  int pos_ = 0;
};

const std::array<ArtRow, kArtRows>& PromptArt() {
  static const std::array<ArtRow, kArtRows> art = [] {
    std::array<ArtRow, kArtRows> a{};
    ArtBuilder(a[0])
        .Add({{220, 1}, {219, 1}, {223, 2}}, 15)
        .Add({{223, 1}}, 7)
        .Add({{223, 1}}, 15)
        .Add({{223, 1}, {178, 1}, {223, 4}}, 7)
        .Add({{223, 1}}, 8)
        .Add({{223, 1}}, 7)
        .Add({{223, 23}}, 8)
        .Add({{223, 1}}, 7)
        .Add({{223, 4}, {32, 1}, {223, 3}, {177, 2}, {223, 5}, {219, 1}, {220, 1}}, 8);
    ArtBuilder(a[1])
        .Add({{178, 1}}, 7)
        .Keep()
        .Add({{220, 1}, {219, 13}}, 7)
        .Add({{32, 16}}, 112)
        .Add({{219, 20}, {220, 1}}, 7)
        .Keep()
        .Add({{219, 1}}, 8);
    ArtBuilder(a[2])
        .Add({{219, 1}}, 8)
        .Keep()
        .Add({{32, 50}}, 112)
        .Add({{219, 1}}, 7)
        .Keep()
        .Add({{223, 1}}, 127);
    ArtBuilder(a[3])
        .Add({{219, 1}}, 8)
        .Keep()
        .Add({{223, 1}, {219, 49}, {223, 1}}, 7)
        .Keep()
        .Add({{219, 1}}, 15);
    ArtBuilder(a[4])
        .Add({{223, 1}, {219, 1}, {220, 4}, {32, 1}, {220, 1}, {178, 2}, {220, 28}}, 8)
        .Add({{220, 1}}, 7)
        .Add({{220, 2}}, 8)
        .Add({{220, 1}}, 7)
        .Add({{220, 1}}, 8)
        .Add({{220, 1}}, 7)
        .Add({{176, 2}}, 112)
        .Add({{220, 2}}, 7)
        .Add({{220, 2}}, 15)
        .Add({{220, 1}}, 7)
        .Add({{220, 2}}, 15)
        .Add({{176, 1}}, 112)
        .Add({{223, 1}}, 15);
    return a;
  }();
  return art;
}

// Writes cells [from, to) of a picture row at (x + from, y), one WriteXY per
// run of one attribute; the characters come from text when it is given.
void WriteArtRun(uint8_t x, uint8_t y, const ArtRow& row, int from, int to,
                 const std::string* text) {
  int i = from;
  while (i < to) {
    if (row[i].Keep) {
      ++i;
      continue;
    }
    std::string run;
    const uint8_t attr = row[i].Attr;
    const int start = i;
    while (i < to && !row[i].Keep && row[i].Attr == attr) {
      run.push_back(text ? (*text)[i - from] : static_cast<char>(row[i].Char));
      ++i;
    }
    WriteXY(static_cast<uint8_t>(x + start), y, attr, run);
  }
}

// The note for a full field: on the prompt's row, after the prompt text, on
// the light grey of the picture (offsets 16 to 31 of its second row), in red.
LimitNote PromptLimitNote(uint8_t x1, uint8_t y1, const std::string& prompt, uint8_t width) {
  constexpr int kGreyEnd = 31;
  constexpr uint8_t kGrey = 112;
  const int from =
      std::max<int>(16, 3 + static_cast<int>(std::min<std::size_t>(prompt.size(), 255)) + 1);
  const int room = kGreyEnd - from + 1;
  const std::string count = std::to_string(width);
  for (std::string text : {"(" + count + " at most)", "(" + count + " max)"}) {
    if (static_cast<int>(text.size()) <= room && x1 + kGreyEnd <= 255) {
      return LimitNote{static_cast<uint8_t>(x1 + from), static_cast<uint8_t>(y1 + 1),
                       std::move(text), static_cast<uint8_t>(kGrey | 0x04), kGrey};
    }
  }
  return LimitNote{};
}

void DrawButtons(uint8_t mid, uint8_t row) {
  WriteXY(static_cast<uint8_t>(mid - 5), row, 120, " YES ");
  WriteXY(static_cast<uint8_t>(mid + 5), row, 120, " NO ");
}

// EditField with a note for a full text.
void EditFieldNoted(uint8_t x, uint8_t y, uint8_t field, uint8_t maxLen, uint8_t mode,
                    uint8_t textAttr, uint8_t fillAttr, uint8_t fillChar,
                    const std::string& defaultText, std::string& result, const LimitNote& note) {
  const std::string start = defaultText.substr(0, kMaxText);
  Changed = false;
  LineEditor editor(x, y, field, maxLen, mode, textAttr, fillAttr, fillChar, start, note);
  editor.Start();
  // The one place the reader types: the terminal's cursor shows here only.
  SetCursorVisible(true);
  for (;;) {
    const uint8_t key = ReadKey();
    uint8_t exitKey = key;
    bool done = false;
    if (key == 0) {
      exitKey = ReadKey();
      done = editor.ExtendedKey(exitKey);
    } else {
      done = editor.OrdinaryKey(key);
    }
    if (done) {
      SetCursorVisible(false);
      LastExitKey = exitKey;
      Changed = editor.Text() != start;
      result = editor.Text();
      return;
    }
    editor.AfterKey();
  }
}

}  // namespace

void EditField(uint8_t x, uint8_t y, uint8_t field, uint8_t maxLen, uint8_t mode, uint8_t textAttr,
               uint8_t fillAttr, uint8_t fillChar, const std::string& defaultText,
               std::string& result) {
  EditFieldNoted(x, y, field, maxLen, mode, textAttr, fillAttr, fillChar, defaultText, result,
                 LimitNote{});
}

void DrawPromptArt(uint8_t x, uint8_t y) {
  const auto& art = PromptArt();
  for (int r = 0; r < kArtRows; ++r) {
    WriteArtRun(x, static_cast<uint8_t>(y + r), art[r], 0, kArtWidth, nullptr);
  }
}

bool InputPrompt(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const std::string& title,
                 const std::string& prompt, std::string& text) {
  bool yes = false;
  const auto mid = static_cast<uint8_t>(x1 + (x2 - x1) / 2);
  const uint8_t oldX = WhereX();
  const uint8_t oldY = WhereY();
  const uint8_t oldAttr = GetAttr();

  DrawPromptArt(x1, y1);
  // The title sits centred on the picture's top edge, each of its characters in
  // the colour the picture has there.
  if (!title.empty()) {
    const std::string shown = title.substr(0, kArtWidth);
    const int from = (kArtWidth - static_cast<int>(shown.size())) / 2;
    WriteArtRun(x1, y1, PromptArt()[0], from, from + static_cast<int>(shown.size()), &shown);
  }
  WriteXY(static_cast<uint8_t>(x1 + 3), static_cast<uint8_t>(y1 + 1), 127, ShortStr(prompt));
  const auto buttonRow = static_cast<uint8_t>(y2 - 2);
  DrawButtons(mid, buttonRow);

  const auto width = static_cast<uint8_t>(x2 - x1 - 3);
  EditFieldNoted(static_cast<uint8_t>(x1 + 3), static_cast<uint8_t>(y1 + 2), width, width, 1, 112,
                 120, 176, text.substr(0, kMaxText), text, PromptLimitNote(x1, y1, prompt, width));

  for (bool choosing = true; choosing;) {
    DrawButtons(mid, buttonRow);
    if (yes) {
      WriteXY(static_cast<uint8_t>(mid - 5), buttonRow, 63, " YES ");
    } else {
      WriteXY(static_cast<uint8_t>(mid + 5), buttonRow, 79, " NO ");
    }
    const uint8_t key = Upper(ReadKey());
    if (key == 0) {
      const uint8_t code = ReadKey();
      if (code == kLeft) yes = true;
      if (code == kRight) yes = false;
    } else if (key == kEnter) {
      choosing = false;
    } else if (key == ' ') {
      yes = !yes;
    } else if (key == 'N') {
      yes = false;
      choosing = false;
    } else if (key == 'Y') {
      yes = true;
      choosing = false;
    }
  }

  GotoXY(oldX, oldY);
  SetAttr(oldAttr);
  return yes;
}

}  // namespace vora
