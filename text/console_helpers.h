// The console helper routines: the thin layer through which every drawing part
// reaches the one shared screen and keyboard, with pipe colour codes and screen codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/drivers/m_Input.h"
#include "console/drivers/m_Output.h"

namespace vora {

// Module state.
extern TOutput* Screen;
extern TInput* Keyboard;
extern uint8_t ScreenWidth;
extern ScreenImage SavedScreen;
extern const std::string PausePrompt;
extern uint8_t StartAttr;

// Hand the shared objects to this layer (start-up, or a test).
void SetConsoleObjects(TOutput* screen, TInput* keyboard);

void WriteText(const std::string& text);
// WriteText of the count bytes at text, which need not be held in a string.
void WriteBytes(const char* text, std::size_t count);
// One byte as WriteText draws it (CR, LF and BS act as controls).
void WriteChar(char ch);
void WriteLine(const std::string& text);
void NewLine();
void ClearScreen();
void ClearEol();
void GotoXY(uint8_t x, uint8_t y);
void GotoX(uint8_t x);
void GotoY(uint8_t y);
uint8_t WhereX();
uint8_t WhereY();
uint8_t GetAttr();
void SetAttr(uint8_t attr);
void SetTextColor(uint8_t colour);
void WriteXY(uint8_t x, uint8_t y, uint8_t attr, const std::string& text);
void WritePipeXY(uint8_t x, uint8_t y, uint8_t attr, const std::string& text);
void WritePipeHere(const std::string& text);
bool RunScreenCode(const std::string& code);
char ReadCharAt(uint8_t x, uint8_t y);
uint8_t ReadAttrAt(uint8_t x, uint8_t y);
void SaveScreen(ScreenImage& image);
void RestoreScreen(const ScreenImage& image);
// RestoreScreen, and the screen model takes the image's cells too: what a
// window over the screen uses to promise the screen exactly as it was.
void RestoreScreenAndModel(const ScreenImage& image);
void Flush();
uint8_t ReadKey();
// Takes one key from a keyboard object of its own.
char WaitKey();
// Sleeps ms milliseconds on the console's clock (what is drawn goes out first).
void Delay(uint16_t ms);
// Milliseconds on the console's clock, the one every pause and timeout uses.
uint64_t TickCount();
// Sends what is drawn to the terminal now, without waiting.
void SyncConsole();
// Shows or hides the terminal's cursor (it stands at the screen's cursor
// after every send). Hidden while art is drawn, shown where the reader types.
void SetCursorVisible(bool visible);
void ResetTerminal();

}  // namespace vora
