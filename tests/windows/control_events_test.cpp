// The abnormal ways out of the Windows console device, each called the way the
// system calls it: a console control event on a thread of its own, the
// unhandled-exception filter, std::terminate. Each runs in a child process of
// its own (a death test), since every one of them ends the process.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "console/windows/windows_console_device.h"

using namespace vora;

namespace {

// What the hooks did, in order, on standard error (which the death test reads).
void Say(const char* what) {
  std::fputs(what, stderr);
  std::fflush(stderr);
}

void LogUnload() {
  Say("unload,");
}

void LogCleanup() {
  Say("cleanup,");
}

void SetHooks(void (*quit)()) {
  WindowsConsoleDevice::SetUnload(LogUnload);
  WindowsConsoleDevice::SetCleanup(LogCleanup);
  WindowsConsoleDevice::SetQuitHandler(quit);
  WindowsConsoleDevice::InstallHandlers();
}

void RaiseFromAThread(DWORD event) {
  std::thread([event] { WindowsConsoleDevice::ControlHandler()(event); }).detach();
}

TEST(ControlEventDeathTest, CloseAndBreakAreShutDownOnTheProgramsThread) {
  for (const DWORD event :
       {static_cast<DWORD>(CTRL_CLOSE_EVENT), static_cast<DWORD>(CTRL_BREAK_EVENT)}) {
    EXPECT_EXIT(
        {
          SetHooks([] {
            Say("shutdown on the program's thread,");
            std::_Exit(3);
          });
          RaiseFromAThread(event);
          // The program's thread sleeps and waits as the magazine does.
          for (;;) WindowsConsoleDevice::PauseOrQuit(50);
        },
        ::testing::ExitedWithCode(3), "^shutdown on the program's thread,$")
        << "event " << event;
  }
}

TEST(ControlEventDeathTest, AProgramThatDoesNotAnswerIsCleanedUpWithinTheBudget) {
  EXPECT_EXIT(
      {
        SetHooks([] {
          Say("never,");
          std::_Exit(4);
        });
        // The program's thread never waits: the event's thread falls back.
        const ULONGLONG start = GetTickCount64();
        BOOL answer = TRUE;
        std::thread([&answer] {
          answer = WindowsConsoleDevice::ControlHandler()(CTRL_CLOSE_EVENT);
        }).join();
        const ULONGLONG took = GetTickCount64() - start;
        // Windows ends the process about 5 s after a close; the fallback is done by then.
        std::_Exit(answer == FALSE && took < 4500 ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "^unload,cleanup,$");
}

TEST(ControlEventDeathTest, AnUnhandledExceptionUnloadsBeforeItCleansUp) {
  EXPECT_EXIT(
      {
        SetHooks(nullptr);
        const LONG answer = WindowsConsoleDevice::ExceptionFilter()(nullptr);
        // The system's own handling (the crash report) follows.
        std::_Exit(answer == EXCEPTION_CONTINUE_SEARCH ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "^unload,cleanup,$");
}

TEST(ControlEventDeathTest, TerminateUnloadsBeforeItCleansUp) {
  EXPECT_DEATH(
      {
        SetHooks(nullptr);
        std::terminate();
      },
      "^unload,cleanup,");
}

TEST(ControlEventDeathTest, WithoutAQuitHandlerTheEventThreadDoesTheFallbackAtOnce) {
  EXPECT_EXIT(
      {
        SetHooks(nullptr);
        const ULONGLONG start = GetTickCount64();
        BOOL answer = TRUE;
        std::thread([&answer] {
          answer = WindowsConsoleDevice::ControlHandler()(CTRL_BREAK_EVENT);
        }).join();
        // No program thread to wait for: no budget spent.
        std::_Exit(answer == FALSE && GetTickCount64() - start < 2000 ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "^unload,cleanup,$");
}

}  // namespace
