#include "text/console_helpers.h"

#ifndef _WIN32
#include <sys/utsname.h>
#endif

#include <string>

#include "base/pipe_code.h"
#include "text/strings.h"

namespace vora {

TOutput* Screen = nullptr;
TInput* Keyboard = nullptr;
uint8_t ScreenWidth = 80;
ScreenImage SavedScreen{};
const std::string PausePrompt = "Press a Key to continue...";
// A terminal starts in its default colours, which is attribute 7.
uint8_t StartAttr = 7;

namespace {

// The cursor's height, in percent of a cell, whenever it is shown or hidden.
constexpr int kCursorSize = 25;

void ApplyPipeColour(int n) {
  const uint8_t a = GetAttr();
  if (n <= 15) {
    SetAttr(static_cast<uint8_t>(n | (a & 0x70)));
  } else {
    SetAttr(static_cast<uint8_t>(((n - 16) << 4) | (a & 0x0F)));
  }
}

#ifdef _WIN32
std::string SystemName() {
  return "Windows";
}
#elif defined(__EMSCRIPTEN__)
// The page runs on whatever the reader's browser runs on.
std::string SystemName() {
  return "Web";
}
#else
// The kernel's name as uname gives it.
std::string SystemName() {
  utsname info{};
  if (uname(&info) != 0 || info.sysname[0] == '\0') return "Unix";
  return info.sysname;
}
#endif

// The bell goes through the console, after what is drawn so far.
void RingBell() {
  Console().Bell();
}

}  // namespace

void SetConsoleObjects(TOutput* screen, TInput* keyboard) {
  Screen = screen;
  Keyboard = keyboard;
}

void WriteText(const std::string& text) {
  Screen->WriteText(text);
}

void WriteBytes(const char* text, std::size_t count) {
  Screen->WriteBytes(text, count);
}

void WriteChar(char ch) {
  Screen->WriteChar(static_cast<uint8_t>(ch));
}

void WriteLine(const std::string& text) {
  Screen->WriteLine(text);
}

void NewLine() {
  Screen->WriteText("\r\n");
}

void ClearScreen() {
  Screen->ClearScreen();
}

void ClearEol() {
  Screen->ClearEol();
}

void GotoXY(uint8_t x, uint8_t y) {
  Screen->GotoXY(x, y);
}

void GotoX(uint8_t x) {
  GotoXY(x, WhereY());
}

void GotoY(uint8_t y) {
  GotoXY(WhereX(), y);
}

uint8_t WhereX() {
  return Screen->WhereX();
}

uint8_t WhereY() {
  return Screen->WhereY();
}

uint8_t GetAttr() {
  return Screen->TextAttr;
}

void SetAttr(uint8_t attr) {
  Screen->TextAttr = attr;
}

void SetTextColor(uint8_t colour) {
  SetAttr(static_cast<uint8_t>((GetAttr() & 0xF0) | (colour % 16)));
}

void WriteXY(uint8_t x, uint8_t y, uint8_t attr, const std::string& text) {
  Screen->WriteXY(x, y, attr, text);
}

void WritePipeXY(uint8_t x, uint8_t y, uint8_t attr, const std::string& text) {
  const uint8_t oldAttr = GetAttr();
  const uint8_t oldX = WhereX();
  const uint8_t oldY = WhereY();
  GotoXY(x, y);
  SetAttr(attr);

  const char pipe = Screen->PipeChar;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == pipe) {
      const std::string pair = text.substr(i + 1, 2);
      // At the very end of a text the pair is a single character.
      const int colour = pair.empty() ? -1 : PipeColour(pair, PipeRule::Text);
      if (colour >= 0) {
        ApplyPipeColour(colour);
        i += 1 + pair.size();
        continue;
      }
      if (pair.size() == 2 && RunScreenCode(pair)) {
        i += 3;
        continue;
      }
    }
    // One character at a time, so the screen wraps and scrolls as it goes.
    WriteChar(text[i]);
    ++i;
  }

  SetAttr(oldAttr);
  GotoXY(oldX, oldY);
}

void WritePipeHere(const std::string& text) {
  WritePipeXY(WhereX(), WhereY(), StartAttr, text);
}

bool RunScreenCode(const std::string& code) {
  if (code.empty()) return false;
  switch (code[0]) {
    case 'B':
    case 'C':
    case 'D':
    case 'O':
    case 'P':
    case 'R':
    case 'S':
    case 'T':
    case 'X':
    case '[':
      break;
    default:
      return false;
  }
  // A pair with a code letter that names no action is still consumed.
  if (code == "BE") {
    RingBell();
  } else if (code == "CL") {
    ClearScreen();
  } else if (code == "CP") {
    ClearEol();
  } else if (code == "CR") {
    NewLine();
  } else if (code == "DE") {
    Delay(500);
  } else if (code == "DM") {
    Delay(70);
  } else if (code == "DS") {
    Delay(1000);
  } else if (code == "OS") {
    WriteText(SystemName());
  } else if (code == "PA") {
    ReadKey();
  } else if (code == "PI") {
    WriteText(std::string(1, Screen->PipeChar));
  } else if (code == "PM") {
    Screen->WritePipe(PausePrompt);
    ReadKey();
  } else if (code == "RS") {
    RestoreScreen(SavedScreen);
  } else if (code == "SS") {
    SaveScreen(SavedScreen);
  } else if (code == "TD" || code == "TT") {
    DateTime now;
    GetDateTime(now);
    WriteText(FormatDate(now, code == "TD" ? "dd/mm/yyyy" : "hh:II"));
  } else if (code == "XX") {
    WriteText(" ");
  } else if (code == "[C") {
    GotoX(static_cast<uint8_t>(ScreenWidth / 2));
  } else if (code == "[D") {
    GotoY(static_cast<uint8_t>(WhereY() + 1));
  } else if (code == "[L") {
    GotoX(static_cast<uint8_t>(WhereX() - 1));
  } else if (code == "[R") {
    GotoX(static_cast<uint8_t>(WhereX() + 1));
  } else if (code == "[S") {
    GotoX(1);
  } else if (code == "[U") {
    GotoY(static_cast<uint8_t>(WhereY() - 1));
  }
  return true;
}

char ReadCharAt(uint8_t x, uint8_t y) {
  if (x < 1 || x > 80 || y < 1 || y > 25) return ' ';
  return static_cast<char>(Screen->Buffer[(y - 1) * 80 + (x - 1)].Char);
}

uint8_t ReadAttrAt(uint8_t x, uint8_t y) {
  return Screen->ReadAttrAt(x, y);
}

void SaveScreen(ScreenImage& image) {
  Screen->SaveScreen(image);
}

void RestoreScreen(const ScreenImage& image) {
  Screen->RestoreScreen(image);
}

void RestoreScreenAndModel(const ScreenImage& image) {
  Screen->RestoreScreenWithModel(image);
}

void Flush() {
  Screen->Flush();
}

uint8_t ReadKey() {
  return Keyboard->ReadKey();
}

char WaitKey() {
  TInput keyboard;
  return static_cast<char>(keyboard.ReadKey());
}

void Delay(uint16_t ms) {
  // The device brings the terminal up to date before it sleeps.
  Console().Sleep(ms);
}

uint64_t TickCount() {
  return Console().TickCount();
}

void SyncConsole() {
  Console().Sync();
}

void SetCursorVisible(bool visible) {
  Console().SetCursorInfo(kCursorSize, visible);
}

void ResetTerminal() {
  SetAttr(7);
}

}  // namespace vora
