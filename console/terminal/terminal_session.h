// The terminal session: taking over the process's terminal and giving it back
// on every way out. While a session lives the terminal is in raw mode with the
// start-up modes sent, and signal handlers, a terminate handler and an exit
// handler put it back as it was found. Everything a handler needs (saved
// termios, raw termios, the restore bytes, the self-pipe) is prepared before
// the first handler is installed, and the handlers only use async-signal-safe
// calls and atomic flags, so they may run in any thread at any moment.
//
// One session at a time. Its destructor releases all it took over, so an owner
// whose constructor throws after making one leaves the terminal as it was.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vora {

class TerminalSession {
 public:
  // Takes over the terminal inFd (termios, read) and outFd (written). Throws
  // std::logic_error when another session holds the terminal.
  TerminalSession(int inFd, int outFd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The erase character the terminal was set up with (a control character or
  // DEL), 0 when it has none.
  uint8_t EraseChar() const { return erase_; }
  // Bytes the take-over wrote to the terminal.
  std::size_t BytesWritten() const;
  // The read end of the self-pipe the handlers wake the poll loop through; -1 when none.
  int WakeFd() const;
  // What the handlers reported since the last call: a window size change, a
  // return from a stop (raw mode is back, the cursor shown). Reads the pipe empty.
  struct Wakeups {
    bool Resized = false;
    bool Continued = false;
  };
  Wakeups TakeWakeups();
  // Waits up to ms for a wake-up, then reads the pipe empty.
  void WaitForWakeup(int ms);
  // Switches on a mode after the take-over: enter is written now and again on
  // every return from a stop; restore joins what every way out writes.
  // Precondition: both are short (together with the built-in ones, the
  // prepared buffers hold 96 and 32 bytes); longer ones are not added.
  void AddModes(const char* enter, const char* restore);
  // Writes bytes straight to the terminal (not through any buffer), retrying
  // on EINTR; gives up on an error.
  void WriteRaw(const char* data, std::size_t size) const;

  // Called at exit, before the terminal is restored, while this session lives
  // (the owner sends its pending output). The owner sets it once it is fully
  // made and clears it before it goes.
  void SetExitFlush(void (*flush)(void*), void* context);

  // Puts the terminal back as it was found: attributes reset, cursor visible,
  // saved termios, late input drained. Async-signal-safe; does nothing when
  // nothing is taken over or it already ran. A terminal that takes no output
  // holds it a moment at most: the attribute bytes are then given up.
  static void Restore() noexcept;
  // hook runs in the signal handler of every termination and crash signal,
  // first (before the terminal is restored, which may wait a moment on a
  // terminal that is not reading), then the signal is re-raised. It must be
  // async-signal-safe. Null removes it.
  static void SetSignalCleanup(void (*hook)());
  static void RunSignalCleanup();
  // The termination or crash signal being handled, 0 when none (for the
  // cleanup hook, which runs inside the handler).
  static int CaughtSignal();
  // handler runs when the terminal goes away and must end the program.
  static void SetHangupHandler(void (*handler)());
  // The terminal went away: the hang-up handler (once), else the cleanup
  // hook, restore and exit status 1.
  [[noreturn]] static void HangUp();

 private:
  uint8_t erase_ = 0;
};

}  // namespace vora
