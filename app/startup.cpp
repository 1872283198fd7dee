#include "app/startup.h"

// The terminal platform (POSIX): a BBS door, the terminal probe and the session
// limits are its terminal device's; the Windows console and the page have none.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define VORA_TERMINAL_PLATFORM 1
#else
#define VORA_TERMINAL_PLATFORM 0
#endif

#include <csignal>
#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "ansi/ansi_player.h"
#include "app/app_state.h"
#include "app/catalogues.h"
#include "app/command_line.h"
#ifndef _WIN32
#include "app/call_log.h"
#include "app/remote_save.h"
#endif
#include "app/door32.h"
#include "app/fatal.h"
#include "app/hot_keys.h"
#include "app/issue.h"
#include "app/main_menu.h"
#include "app/menu_keys.h"
#include "app/music.h"
#include "app/platform_files.h"
#include "app/resources.h"
#ifdef __EMSCRIPTEN__
#include "app/save_download.h"
#endif
#include "app/temp_files.h"
#include "console/drivers/platform.h"
#if VORA_TERMINAL_PLATFORM
#include "console/terminal/terminal_caps.h"
#include "console/terminal/terminal_device.h"
#endif
#include "text/console_helpers.h"
#include "text/strings.h"
#include "viewer/viewer.h"

namespace vora {

namespace {

// What this run was started with, the terminal it runs on, and why a call
// ended. One instance: the signal, hang-up and fatal-error paths are plain
// functions that reach it.
struct MagazineRun {
  std::unique_ptr<ConsoleDevice> Terminal;
  CommandLine Options;
  DoorInfo Door;
  // A line shutdown writes before the banner: why the call ended, when it was
  // not the reader's choice.
  std::string EndLine;
};

MagazineRun run;

bool SshSession() {
  const char* v = std::getenv("SSH_CONNECTION");
  return v != nullptr && *v != '\0';
}

#if !VORA_TERMINAL_PLATFORM
// Doors are the POSIX terminal build's: the Windows console build and the page
// refuse the switch.
bool ReadDoor() {
  if (!run.Options.Door) return true;
#ifdef _WIN32
  std::fputs("vora: --door is not available in the Windows build\n", stderr);
#else
  std::fputs("vora: --door is not available in the browser\n", stderr);
#endif
  return false;
}
#else
// Reads the drop file a door was started with. A file that is missing or
// malformed, or that names a connection this process does not hold, ends the
// run before anything is made: a line on standard error and status 1.
bool ReadDoor() {
  if (run.Options.Telnet && !run.Options.Door) {
    std::fputs("vora: --telnet is for a door's connection: use it with --door\n", stderr);
    return false;
  }
  std::string why;
  std::string where = run.Options.DoorPath;
  if (run.Options.Door && run.Options.DoorPath != "-") {
    const DoorFileResult r = ReadDropFile(run.Options.DoorPath);
    why = r.Error;
    if (r.Ok && r.Info.Comm != DoorComm::Local && !r.Info.OnStandardStreams &&
        !DoorHandleUsable(r.Info.Comm, r.Info.Handle, why)) {
      why = "line 2 (comm handle): " + why;
    } else if (r.Ok) {
      run.Door = r.Info;
    }
  }
  // A telnet connection on standard input must be a caller's socket too.
  if (why.empty() && run.Options.Door && run.Options.Telnet &&
      (run.Options.DoorPath == "-" || run.Door.OnStandardStreams ||
       run.Door.Comm == DoorComm::Local) &&
      !DoorHandleUsable(DoorComm::Telnet, STDIN_FILENO, why)) {
    where = "--telnet";
    why = "standard input " + why.substr(why.find(' ', 7) + 1);
  }
  if (why.empty()) return true;
  std::fprintf(stderr, "vora: %s: %s\n", where.c_str(), why.c_str());
  return false;
}
#endif

#if VORA_TERMINAL_PLATFORM
uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

// The settings the command line and the door add to what the device detects.
void AdjustDevice(TerminalDevice::Config& c) {
  c.Telnet = run.Options.Door && (run.Options.Telnet || (run.Options.DoorPath != "-" &&
                                                         run.Door.Comm == DoorComm::Telnet &&
                                                         !run.Door.OnStandardStreams));
  // A BBS caller's terminal that does not answer the question is a code
  // page 437 terminal, whatever the host's locale says.
  if (run.Options.Door && run.Options.Output == Charset::Detect) c.Utf8 = false;
  switch (run.Options.Output) {
    case Charset::Cp437:
      c.Utf8 = false;
      c.ProbeEncoding = false;
      break;
    case Charset::Utf8:
      c.Utf8 = true;
      c.ProbeEncoding = false;
      break;
    case Charset::Detect:
      // A UTF-8 locale is taken at its word; in any other the terminal is
      // asked, since it may decode UTF-8 all the same. The plain-ASCII form
      // sends nothing else, not even the question.
      if (!c.Utf8) c.ProbeEncoding = true;
      if (run.Options.Ascii || (run.Options.Door && run.Door.WantsAscii())) c.ProbeEncoding = false;
      break;
  }
  // A caller whose drop file says ASCII may have a terminal that takes no OSC:
  // it keeps the 16 colours unasked.
  if (run.Options.Door && run.Door.WantsAscii()) c.ProbeColours = false;
  const int idle = IdleMinutesFor(run.Options);
  if (idle > 0) c.Limits.IdleMs = static_cast<uint32_t>(idle) * 60000u;
  c.BbsTerminal = run.Options.Door;
  if (run.Options.Door && run.Options.DoorPath != "-") {
    c.Limits.EndMs = MonotonicMs() + static_cast<uint64_t>(run.Door.MinutesLeft) * 60000u;
  }
}

// Opens the caller's terminal: the door's connection (its socket or serial
// line, or standard input and output), else the process's terminal.
std::unique_ptr<TerminalDevice> OpenDevice() {
  if (!run.Options.Door || run.Options.Help) return TerminalDevice::Open(AdjustDevice);
  int in = STDIN_FILENO, out = STDOUT_FILENO;
  if (run.Options.DoorPath != "-" && run.Door.Comm != DoorComm::Local &&
      !run.Door.OnStandardStreams) {
    in = out = run.Door.Handle;
  }
  // A dropped connection must end the program through its hang-up path
  // (shutdown, files removed), not by SIGPIPE from the next write.
  std::signal(SIGPIPE, SIG_IGN);
  return TerminalDevice::OpenConnection(in, out, AdjustDevice);
}

// A terminal that shows code page 437 as it is: a BBS caller's, the Linux
// console (its default font is the code page's), and the ANSI terminals that
// name themselves so.
bool Cp437Terminal() {
  if (run.Options.Door || DetectTerminalCaps(STDOUT_FILENO).LinuxConsole) return true;
  const char* term = std::getenv("TERM");
  if (term == nullptr) return false;
  for (const char* name : {"ansi", "pcansi", "syncterm", "cons25", "scoansi"}) {
    if (std::strncmp(term, name, std::strlen(name)) == 0) return true;
  }
  return false;
}

// A caller who is not at this machine: a door, or an SSH session.
bool RemoteSession() {
  return run.Options.Door || SshSession();
}

// Whether standard error reaches the caller (an SSH session's terminal, a
// door's socket handed over as every standard stream): the log line must not.
bool StderrIsCaller() {
  if (isatty(STDERR_FILENO) == 1) return true;
  struct stat err {
  }, conn{};
  if (fstat(STDERR_FILENO, &err) != 0) return false;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, run.Door.Handle}) {
    if (fd >= 0 && fstat(fd, &conn) == 0 && conn.st_dev == err.st_dev &&
        conn.st_ino == err.st_ino) {
      return true;
    }
  }
  return false;
}

// The caller's name for the log and the greeting: the drop file's alias, else
// the account an SSH caller logged in as.
std::string CallerAlias() {
  if (run.Options.Door && !run.Door.Alias.empty()) return run.Door.Alias;
  if (const passwd* pw = getpwuid(getuid())) return pw->pw_name;
  return "";
}

std::string DoorGreeting(const TerminalDevice& caller) {
  std::string line = "vora door";
  if (run.Door.Node > 0) line += ", node " + std::to_string(run.Door.Node);
  const std::string alias = CallerAlias();
  if (!alias.empty()) line += ", for " + alias.substr(0, 30);
  line += ": ";
  if (!App.AsciiSuffix.empty()) {
    line += "plain ASCII screens";
  } else if (caller.SendsUtf8()) {
    line += "UTF-8";
  } else {
    line += caller.ProbedUtf8() == -1 && run.Options.Output == Charset::Detect
                ? "code page 437 (terminal silent)"
                : "code page 437";
  }
  return line.substr(0, 79);
}

// The cleanup of a termination signal: the call's line first, then the files.
void SignalCleanup() {
  EndCall(CallEnd::Signal, TerminalSession::CaughtSignal());
  RemoveTemporaryFilesNow();
}
#endif

void WriteUsagePlain() {
  for (const std::string& line : CurrentIssue().UsageLines) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
  }
  for (const char* line : kMoreUsageLines) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
  }
}

// Without a terminal only the usage text can be given, as plain lines.
int RunWithoutTerminal() {
  if (run.Options.Help) {
    WriteUsagePlain();
    return 0;
  }
  std::fprintf(stderr, "vora: needs a %s to run in (standard output is not one)\n",
               kPlatformConsoleName);
  return 1;
}

// A fatal error: the cursor goes below the art so that the message stands on a
// clean line, the terminal is given back, and every file of this run goes.
void RestoreForFatal() {
  // The files first: a terminal that has stopped reading could hold the
  // restore's write, and nothing of this run may stay behind then.
  RemoveTemporaryFilesNow();
  if (run.Terminal) {
    if (Screen != nullptr) Screen->GotoXY(1, Screen->Rows);
    run.Terminal->Restore();
  }
  RestoreProgramStderr();  // the message must be seen
}

#if VORA_TERMINAL_PLATFORM
// The time granted ran out, or the caller left the keyboard too long: the
// magazine ends as on exit, banner and all.
void LimitReachedHandler(LimitReached reached) {
  const bool timeUp = reached == LimitReached::TimeUp;
  run.EndLine = timeUp ? "Your time is up: the call ends here."
                       : "No key for " + std::to_string(IdleMinutesFor(run.Options)) +
                             (IdleMinutesFor(run.Options) == 1 ? " minute" : " minutes") +
                             ": the call ends here.";
  ShutDown();
  EndCall(timeUp ? CallEnd::TimeUp : CallEnd::Idle);
  RemoveTemporaryFilesNow();
  if (run.Terminal) run.Terminal->Restore();
  std::_Exit(0);
}
#endif

// The terminal went away (end of file, hang-up): shut down as on exit; there is
// nobody left to show the banner to, but the temporary files still go. Shutdown
// removes the files it knows by name; the screen or article that was open keeps
// its own (tmp.ans, an article's text and header), which its caller would have
// removed on return, so every file still registered goes as well.
void TerminalLost() {
#if VORA_TERMINAL_PLATFORM
  EndCall(CallEnd::Dropped);
#endif
  ShutDown();
  RemoveTemporaryFilesNow();
  RestorePlatformConsole();
  std::_Exit(0);
}

// vora --check-issue DIR: every problem as FILE:LINE: what, or one line saying
// all is well.
int CheckIssueAndReport(const std::string& dir) {
  std::string summary;
  const std::vector<IssueProblem> problems = CheckIssue(dir, summary);
  if (!problems.empty()) {
    std::fputs(FormatProblems(problems).c_str(), stdout);
    std::fprintf(stdout, "%zu problem%s found\n", problems.size(), problems.size() == 1 ? "" : "s");
    std::fflush(stdout);
    return 1;
  }
  std::fprintf(stdout, "%s\n", summary.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// The built-in issue, or the folder given with --issue; a report on standard
// error when it cannot be used.
bool LoadTheIssue() {
  std::vector<IssueProblem> problems;
  const bool ok = run.Options.IssueDir.empty() ? LoadBuiltInIssue(problems)
                                               : LoadIssueFolder(run.Options.IssueDir, problems);
  if (ok) return true;
  std::fputs(FormatProblems(problems).c_str(), stderr);
  std::fprintf(stderr, "vora: the issue cannot be read (%zu problem%s)\n", problems.size(),
               problems.size() == 1 ? "" : "s");
  return false;
}

}  // namespace

int32_t SlashPaceFromArguments(const std::vector<std::string>& args) {
  return args.size() >= 2 ? StrToInt(args[1]) : 0;
}

void ShowUsage() {
  for (const std::string& line : CurrentIssue().UsageLines) WriteLine(line);
  for (const char* line : kMoreUsageLines) WriteLine(line);
  RemoveTemporaryFilesNow();  // the run's folder
  std::exit(0);
}

void ShowExitBanner() {
  for (const std::string& line : CurrentIssue().BannerLines) WriteLine(line);
}

void ShutDown() {
  SetCursorVisible(true);
  SetTextColor(7);
  ClearScreen();
  if (MusicAvailable()) ReleaseMusic();
  if (!run.EndLine.empty()) WriteLine(run.EndLine);
  ShowExitBanner();
  ClearTemplateFields();
  if (!App.LibraryFile.empty()) DeleteIfExists(App.LibraryFile);
  for (const char* name : {"music.mod", "articles.ans", "tutors.ans", "menu1.ans"}) {
    DeleteIfExists(RunDir + name);
  }
  RemoveTemporaryFilesNow();  // the run's folder, now empty
  SyncConsole();
  TOutput* screen = Screen;
  TInput* keyboard = Keyboard;
  SetConsoleObjects(nullptr, nullptr);
  delete screen;
  delete keyboard;
}

int RunMagazine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) ProgramArgs.emplace_back(argv[i]);
  run.Options = ReadCommandLine(ProgramArgs);
  // "--version" anywhere on the line prints the version and ends, terminal or not.
  if (run.Options.Version) {
    std::fputs("vora " VORA_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!run.Options.Help && !run.Options.Error.empty()) {
    std::fprintf(stderr, "vora: %s\n", run.Options.Error.c_str());
    return 1;
  }
  // The issue is read and checked before the terminal is touched: a bad one
  // ends here with its report, the terminal as it was.
  if (!run.Options.CheckIssueDir.empty()) return CheckIssueAndReport(run.Options.CheckIssueDir);
  if (!LoadTheIssue()) return 1;
  if (!run.Options.Help) {
    if (!ReadDoor()) return 1;
#if VORA_TERMINAL_PLATFORM
    if (RemoteSession()) {
      const std::string logError = OpenCallLog(run.Options.LogPath, StderrIsCaller());
      if (!logError.empty()) {
        std::fprintf(stderr, "vora: --log: %s\n", logError.c_str());
        return 1;
      }
    }
#endif
  }
  // A door's connection need not be a terminal; the usage text goes out plainly anyway.
  if ((!run.Options.Door || run.Options.Help) && !PlatformHasConsole()) {
    return RunWithoutTerminal();
  }
  std::string whyNot = "cannot open the terminal";
#if !VORA_TERMINAL_PLATFORM
  run.Terminal = OpenPlatformConsole(whyNot);
#else
  std::unique_ptr<TerminalDevice> device = OpenDevice();
  TerminalDevice* const caller = device.get();
  run.Terminal = std::move(device);
#endif
  if (!run.Terminal) {
    std::fprintf(stderr, "vora: %s\n", whyNot.c_str());
    return 1;
  }
  SetConsoleDevice(run.Terminal.get());
#if !VORA_TERMINAL_PLATFORM
  SetPlatformSignalCleanup(RemoveTemporaryFilesNow);
#else
  SetPlatformSignalCleanup(SignalCleanup);
#endif
  SetPlatformUnloadHook(UnloadMusicNow);
  SetConsoleLostHandler(TerminalLost);
#if VORA_TERMINAL_PLATFORM
  TerminalDevice::SetLimitHandler(LimitReachedHandler);
#endif
#ifdef __EMSCRIPTEN__
  // A save in the page is offered as a download.
  SetSaveDelivery(SaveAsDownload);
#endif
  SetFatalRestore(RestoreForFatal);

  SetConsoleObjects(new TOutput(true), new TInput());
  // The cursor would only sit in the art: it shows in the input line alone,
  // and again on every way out.
  SetCursorVisible(false);
  Screen->ClearScreen();
  ResetTerminal();
  ProgramDir = ExecutableDirectory();
  LocaleUtf8 = EnvironmentIsUtf8();
  std::string folderError;
  // A door's folder carries its node, so a sysop sees whose it is.
  const std::string label = run.Options.Door && run.Door.Node > 0
                                ? "node" + std::to_string(run.Door.Node)
                                : std::string();
  RunDir = MakeRunFolder(folderError, label);
  if (RunDir.empty()) FatalError(folderError);
  // The folder by its handle from here on: what is read and loaded from it
  // (screens, texts, the music library) comes from the folder made, even if
  // another is put in its place.
  if (const std::string held = RunFolderViaHandle(); !held.empty()) RunDir = held;
  SetSlashPace(SlashPaceFromArguments(ProgramArgs));
  if (run.Options.Ascii || (run.Options.Door && run.Door.WantsAscii())) App.AsciiSuffix = "_asc";
  App.Silent = StartsSilent(run.Options, SshSession());
  if (run.Options.Help) ShowUsage();
#if VORA_TERMINAL_PLATFORM
  const bool remote = RemoteSession();
  if (remote) {
    BeginCall(run.Options.Door ? run.Door.Node : 0, CallerAlias(), caller->BytesWrittenCounter());
    // Saves go to the caller, never into a folder of the host.
    SendSavesToCaller(caller);
    if (run.Options.Door && run.Options.DoorPath != "-" && run.Door.MinutesLeft > 0) {
      caller->SetTimeWarning(
          caller->TickCount() + static_cast<uint64_t>(run.Door.MinutesLeft - 1) * 60000u,
          "One minute left: the call ends in a minute.");
    }
  }
#endif
  SetMenuKeyHandler(HotKeyHandler);
  ApplyAsciiSuffix();
  try {
    if (!App.Silent) StartMusic();
    const std::string notice = PlatformConsoleNotice();
    if (!notice.empty()) {
      WriteLine(notice);
      Delay(3000);
    }
#if VORA_TERMINAL_PLATFORM
    if (!LocaleUtf8 && caller->ProbedUtf8() == 0 && run.Options.Output == Charset::Detect &&
        !Cp437Terminal()) {
      WriteLine("Terminal shows neither UTF-8 nor CP437: try --utf8, --cp437 or a UTF-8 locale");
      Delay(3000);
    } else if (run.Options.Door) {
      // The door's own greeting: whom it serves and what it sends.
      WriteLine(DoorGreeting(*caller));
      Delay(1500);
    }
#endif
    ShowLogo();
    Delay(1000);
    MainMenu();
  } catch (const QuitRequested&) {
    // The reader pressed X somewhere: every menu has closed on the way here.
  }
  ShutDown();
#if VORA_TERMINAL_PLATFORM
  EndCall(CallEnd::ExitKey);
#endif
  return 0;
}

}  // namespace vora
