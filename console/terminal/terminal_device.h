// The terminal device: the console the drivers talk to, shown on a POSIX
// terminal. It keeps its own grid of what the console shows, sends only what
// changed whenever the program waits, and turns the terminal's key bytes into
// console key events through the key decoder.
//
// It is built from four parts: the cell grid (the console's cells and rules),
// the screen encoder (cells to terminal bytes), the terminal session (raw
// mode, signal handlers, restoring on every way out) and the capability
// detection. One device at a time may take over the terminal; devices made for
// tests write to a sink instead.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/drivers/console_device.h"
#include "console/drivers/session_limits.h"
#include "console/terminal/cell_grid.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/screen_encoder.h"
#include "console/terminal/telnet_filter.h"
#include "console/terminal/terminal_session.h"

namespace vora {

class TerminalDevice : public ConsoleDevice {
 public:
  static constexpr int kCols = CellGrid::kCols;
  static constexpr int kMaxRows = 50;

  struct Config {
    int InFd = -1;   // read, polled, and the one whose termios is changed
    int OutFd = -1;  // written, and asked for the window size
    // Cells go out as UTF-8 through the cp437 glyph table; otherwise as cp437 bytes.
    bool Utf8 = true;
    // Colours as 24-bit VGA values; else, with Colours256, as the nearest of
    // the 256 indexed colours; else the terminal's own 16 ANSI colours.
    bool TrueColor = false;
    bool Colours256 = false;
    // The Linux console: no bright backgrounds (SGR 5 gives them), shift state by ioctl.
    bool LinuxConsole = false;
    // Raw mode, start-up modes, signal handlers and restoring at every exit.
    bool TakeOver = true;
    // The terminal's size when OutFd cannot be asked (not a terminal).
    int Cols = 80;
    int Rows = 25;
    // Where output goes instead of OutFd when set (tests and benchmarks).
    std::function<void(std::string_view)> Sink;
    // Changes held this long without a wait are sent anyway (kInfinite: only
    // when the program waits or syncs).
    uint32_t MaxHoldMs = 50;
    // After taking over, ask the terminal (see terminal_probe.h) whether it
    // decodes UTF-8, which then decides Utf8; and its size, where the system
    // does not know it (a socket, a pipe, a terminal of 0x0).
    bool ProbeEncoding = false;
    bool ProbeSize = false;
    // And whether it has the 256 indexed colours (it answers a palette
    // query), which then sets Colours256.
    bool ProbeColours = false;
    // A BBS caller's terminal: where it takes code page 437 (a BBS terminal
    // such as SyncTERM), bright backgrounds are asked for with ESC[?33h and
    // sent as blink, which is how such terminals show them.
    bool BbsTerminal = false;
    // How long the terminal has to answer.
    int ProbeTimeoutMs = 500;
    // The connection speaks telnet (a BBS's socket): negotiation is taken off
    // the input and answered, NAWS gives the size, output 255 is doubled.
    bool Telnet = false;
    // The time granted and the idle limit; the limit handler ends the program.
    SessionLimits Limits;
  };

  // What the probe found: whether the terminal decodes UTF-8 (1), does not
  // (0), or was not asked or did not say (-1).
  int ProbedUtf8() const { return probedUtf8_; }
  // Whether text goes out as UTF-8 (else code page 437), as finally settled.
  bool SendsUtf8() const { return config_.Utf8; }

  // True when standard input and standard output are both terminals.
  static bool IsTerminal();
  static bool IsTerminal(int fd);

  // The settings for a terminal: encoding from the locale's codeset
  // (LC_CTYPE from the environment), colours from COLORTERM and TERM, the
  // Linux console by TIOCLINUX. TakeOver is set.
  static Config Detect(int inFd, int outFd);

  // Takes over the process's terminal: standard input and output when both are
  // terminals, else the controlling terminal (/dev/tty). Null when there is none.
  // adjust may change the detected settings before the device is made.
  static std::unique_ptr<TerminalDevice> Open(const std::function<void(Config&)>& adjust = {});
  // Takes over a connection that is not the process's terminal: a BBS door's
  // socket or standard streams. Nothing of termios is changed where they are
  // not terminals; the size, the encoding and the 256 colours are asked of the
  // terminal at the other end unless adjust says otherwise (the environment is
  // the server's, so TERM and COLORTERM say nothing of the caller's terminal).
  static std::unique_ptr<TerminalDevice> OpenConnection(
      int inFd, int outFd, const std::function<void(Config&)>& adjust = {});

  // Precondition for TakeOver: no other device has taken over the terminal.
  explicit TerminalDevice(Config config);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // --- restoring ---
  // Puts the terminal back as it was found: attributes reset, cursor visible,
  // saved termios, late input drained. Async-signal-safe (prepared bytes
  // written with write(), then tcsetattr); does nothing when nothing is taken
  // over or it already ran.
  static void RestoreTerminal() noexcept;
  // Sends pending output first, then RestoreTerminal. For a fatal error path.
  void Restore() override;
  // hook runs in the signal handler of every termination and crash signal,
  // before the terminal is restored and the signal re-raised. It must be
  // async-signal-safe (unlink of prepared paths, write). Null removes it.
  static void SetSignalCleanup(void (*hook)());
  // handler runs when the terminal goes away (end of file, hang-up, read error)
  // and must end the program. Without one, or if it returns, the device runs
  // the signal cleanup hook, restores the terminal and ends with status 1.
  static void SetHangupHandler(void (*handler)());
  // handler runs when a limit of Config::Limits is reached while the program
  // waits or sleeps, and must end the program. Without one the device
  // restores the terminal, runs the signal cleanup hook and ends with status 0.
  static void SetLimitHandler(void (*handler)(LimitReached));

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
  // BEL after the pending output, and only to a terminal: output going
  // anywhere else must not collect stray BEL bytes.
  void Bell() override;

  // --- inspection and control, for tests and benchmarks ---
  // A cell of the console grid (0-based, inside 80 x BufferHeight).
  const ScreenCell& Cell(int x, int y) const;
  // Bytes sent to the terminal since the device was made.
  uint64_t BytesWritten() const { return bytesWritten_; }
  // The same count, to be read later (a log line written at the very end).
  const uint64_t* BytesWrittenCounter() const { return &bytesWritten_; }
  // At the tick atMs (TickCount), text is shown as a notice (ShowNotice) for
  // a while: the time granted is about to run out. 0 removes it.
  void SetTimeWarning(uint64_t atMs, const std::string& text);
  int TerminalCols() const { return termCols_; }
  int TerminalRows() const { return termRows_; }
  // Whether the too-small notice is on the terminal's first row.
  bool NoticeShown() const { return noticeActive_; }
  // Reads the window size again and repaints everything, as on SIGWINCH.
  void HandleResize();
  // Shows text on the first row for ms milliseconds over whatever is there,
  // without taking a key (the too-small notice, when up, stays first).
  void ShowNotice(const std::string& text, uint32_t ms);

  // --- the connection itself, for a file transfer that takes it over ---
  // The descriptor to poll for what the caller sends.
  int InputFd() const { return config_.InFd; }
  // Sends what is pending, so the connection carries nothing of the screen
  // while a transfer has it.
  void Flush() { SendAll(false); }
  // Reads what the caller sent, with the telnet layer taken off (a NAWS is a
  // resize, as always). False when the connection is gone.
  bool ReadConnection(std::string& data);
  // Writes bytes to the caller as they are, 255 doubled on telnet, waiting
  // as long as ms for a connection that does not take them. False when the
  // connection is gone or stays full.
  bool WriteConnection(std::string_view data, int ms = 10000);
  // After a transfer: what the caller's terminal shows is unknown; the next
  // send clears it and paints everything. Counts as input for the idle limit.
  void Repaint();

 private:
  struct Span {
    int Lo = kCols;  // first dirty column, kCols when clean
    int Hi = -1;     // last dirty column
  };
  // The columns of each row changed since the last send.
  struct DirtyRows final : RowObserver {
    std::array<Span, kMaxRows> Rows{};
    void RowTouched(int y, int x0, int x1) override {
      Span& s = Rows[static_cast<std::size_t>(y)];
      s.Lo = std::min(s.Lo, x0);
      s.Hi = std::max(s.Hi, x1);
    }
  };

  static void FlushAtExit(void* device);
  int Rows() const { return grid_.Rows(); }
  // The terminal is exactly the console's size: nothing of it lies outside
  // the console's cells, so erases and scrolls may leave the console's black.
  bool ExactSize() const { return termCols_ == kCols && termRows_ == Rows(); }
  void ReadWindowSize();
  void UpdateNotice();
  void InvalidateAll();
  void MarkAllUnsent();
  void MarkDirty(int y, int x0, int x1) { dirty_.RowTouched(y, x0, x1); }
  void NoteChanged(int cells);
  void NoteScroll(int top, int bottom, int count);
  void SendScroll();
  void SendShifts();
  bool RowShownAs(int y, int sentRow) const;
  void ComposeRow(int y, Span span);
  void FlushOut();
  // Sync; leaving: the terminal is about to be given back, so the cursor is
  // placed even while hidden.
  void SendAll(bool leaving);
  void ProcessSignals();
  void ReadInput();
  uint32_t HeldState() const;
  [[noreturn]] void HangUp();
  void Probe();
  EncoderOptions Encoding() const;
  void CheckLimits();
  // Writes bytes the device composed (or a telnet answer) to OutFd; false when it is gone.
  bool WriteOut(const char* data, std::size_t size, int waitMs, uint64_t& written);
  // Takes bytes from the connection through the telnet layer, answering its negotiation.
  void FromConnection(const uint8_t* buf, std::size_t n, std::string& data);

  Config config_;
  bool ownsFd_ = false;
  int termCols_ = 80;
  int termRows_ = 25;

  CellGrid grid_{25};
  std::array<ScreenCell, kCols * kMaxRows> sent_{};  // as last sent; Char 0xFFFF unknown
  DirtyRows dirty_;
  int changedSinceCheck_ = 0;
  uint64_t lastSendMs_ = 0;
  // Whole-width scrolls of one row range since the last send, sent as a
  // terminal scroll so only the rows it uncovers are painted. Count -1: the
  // scrolls seen cannot be sent that way.
  int scrollTop_ = 0;
  int scrollBottom_ = 0;
  int scrollCount_ = 0;

  int cursorX_ = 0;
  int cursorY_ = 0;
  bool cursorVisible_ = true;
  bool clearPending_ = true;

  bool noticeActive_ = false;
  bool noticeDismissed_ = false;
  std::string noticeText_;
  // The short notice of ShowNotice, and the tick it goes at (0: none).
  std::string shortNotice_;
  uint64_t shortNoticeEndMs_ = 0;
  TelnetFilter telnet_;
  uint64_t warnAtMs_ = 0;
  std::string warnText_;

  ScreenEncoder encoder_;
  uint64_t bytesWritten_ = 0;
  bool outputBroken_ = false;

  KeyDecoder decoder_;
  uint64_t lastInputMs_ = 0;
  int probedUtf8_ = -1;
  std::string probeInput_;  // keys that came in with the probe's answers
  // Last: made when the terminal is taken over, and on any later throw in the
  // constructor (or in the destructor) it gives the terminal back first.
  std::unique_ptr<TerminalSession> session_;
};

}  // namespace vora
