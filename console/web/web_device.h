// The web device: the console the drivers talk to, shown in the page's
// xterm.js terminal. It keeps the console's cells in a cell grid, sends what
// changed through the screen encoder (UTF-8 glyphs, the VGA palette as 24-bit
// colour) as one write to the page whenever the program waits, and takes the
// terminal's key bytes through the key decoder, as the terminal device does.
//
// Every wait yields to the browser (asyncify): a sleep or a wait for a key
// returns to the page's event loop, so the page draws and reads keys while the
// program's own loop stands still in the middle of a call.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "console/drivers/console_device.h"
#include "console/terminal/cell_grid.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/screen_encoder.h"

namespace vora {

class WebDevice : public ConsoleDevice {
 public:
  static constexpr int kCols = CellGrid::kCols;
  static constexpr int kRows = 25;
  // Key bytes the page may hand over in one call (WebInputBuffer).
  static constexpr std::size_t kInputBufferSize = 4096;

  // The page's terminal is 80 by 25 and stays so: it is scaled, never resized.
  WebDevice();
  ~WebDevice() override;
  WebDevice(const WebDevice&) = delete;
  WebDevice& operator=(const WebDevice&) = delete;

  // The one device the page's key handler feeds; null when none is open.
  static WebDevice* Current();
  // Key bytes (UTF-8, as the terminal sends them) that arrived now.
  void Feed(const uint8_t* data, std::size_t size);

  // --- ConsoleDevice ---
  int BufferHeight() override;
  void SetBufferSize(int cols, int rows) override;
  void SetWindow(const ConsoleRect& window) override;
  void SetCursorInfo(int size, bool visible) override;
  void SetCursorPosition(int x, int y) override;
  void WriteCells(const ScreenCell* cells, int width, int height,
                  const ConsoleRect& target) override;
  void FillAttribute(uint8_t attr, int count, int x, int y) override;
  void FillCharacter(uint8_t ch, int count, int x, int y) override;
  void ScrollRect(const ConsoleRect& scroll, const ConsoleRect& clip, int destX, int destY,
                  ScreenCell fill) override;
  uint8_t ReadAttribute(int x, int y) override;
  void SetInputMode(uint32_t mode) override;
  bool WaitInput(uint32_t timeoutMs) override;
  bool ReadInputEvent(InputEvent& event) override;
  uint32_t PendingEvents() override;
  void Sync() override;
  void Sleep(uint32_t ms) override;
  uint64_t TickCount() override;
  // BEL after what is drawn so far; the page shows it as a short flash.
  void Bell() override;
  void Restore() override;

 private:
  struct Span {
    int Lo = kCols;  // first dirty column, kCols when clean
    int Hi = -1;     // last dirty column
  };
  struct DirtyRows final : RowObserver {
    std::array<Span, kRows> Rows{};
    void RowTouched(int y, int x0, int x1) override {
      if (y < 0 || y >= kRows) return;
      Span& s = Rows[static_cast<std::size_t>(y)];
      s.Lo = std::min(s.Lo, x0);
      s.Hi = std::max(s.Hi, x1);
    }
  };

  void Send();

  CellGrid grid_{kRows};
  std::array<ScreenCell, kCols * kRows> sent_{};  // what the page's terminal shows
  DirtyRows dirty_;
  ScreenEncoder encoder_;
  KeyDecoder decoder_;
  int cursorX_ = 0;
  int cursorY_ = 0;
  bool cursorVisible_ = true;
  bool firstSend_ = true;
};

}  // namespace vora
