// Drives a console program the way a reader at a Windows console would: starts it
// on a console of its own making, puts exact key records into that console's
// input (WriteConsoleInputW) and reads the console's cells back
// (ReadConsoleOutputW). Commands come one a line on standard input; answers go
// to standard output, one a line, ending in "ok" or "fail <reason>".
//
//   key_harness [-e NAME=VALUE]... [-c] <program> [arguments...]
//
// Each -e sets a variable of the program's environment (TMP, for the folder the
// magazine keeps its run's files in). -c starts the program on a console set up
// as a reader's often is: a 100 x 30 window on a buffer of 300 rows, QuickEdit
// and insert mode on, and the Campbell colour table of Windows 10 and 11.
//
//   screen            the 80 x 25 cells as 25 lines of UTF-8, then "ok"
//   wait <text>       until <text> shows anywhere (up to 60 s)
//   gone <text>       until <text> no longer shows (up to 60 s)
//   still             until the screen stands still for 400 ms (up to 60 s)
//   settle            until for 500 ms nothing changes but one row: a menu that
//                     waits for keys animates its highlighted row (up to 60 s)
//   key <name>        one key pressed and released: Enter Esc Up Down Left Right
//                     Home End PgUp PgDn F1 Backspace, Ctrl+<letter>, or one
//                     character (letters, digits, . - _ + * / and Space)
//   type <text>       each character of text as a key (UTF-8; what is not on
//                     the keys above comes as the character alone, as an IME
//                     or a paste gives it)
//   alt <digits>      Alt held while the digits are typed on the keypad (Num Lock
//                     on), then let go: the console's Alt code
//   console           "console in=<input mode> brown=<colour 6> buffer=<W>x<H>
//                     window=<W>x<H>" (hexadecimal, COLORREF), then "ok"
//   break             a Ctrl+Break control event to the program's process group
//   exit              waits for the program to end (up to 60 s): "exit <status>"
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

HANDLE conIn = INVALID_HANDLE_VALUE;
HANDLE conOut = INVALID_HANDLE_VALUE;
HANDLE child = nullptr;

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return "";
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

std::wstring Wide(const std::string& s) {
  if (s.empty()) return L"";
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// The top 25 rows of 80 cells, one string per row.
std::vector<std::wstring> ReadScreen() {
  std::vector<CHAR_INFO> cells(80 * 25);
  SMALL_RECT region{0, 0, 79, 24};
  std::vector<std::wstring> rows(25, std::wstring(80, L' '));
  if (!ReadConsoleOutputW(conOut, cells.data(), COORD{80, 25}, COORD{0, 0}, &region)) return rows;
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) {
      const WCHAR ch = cells[static_cast<std::size_t>(y * 80 + x)].Char.UnicodeChar;
      rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = ch == 0 ? L' ' : ch;
    }
  }
  return rows;
}

bool Shows(const std::vector<std::wstring>& rows, const std::wstring& text) {
  for (const std::wstring& row : rows) {
    if (row.find(text) != std::wstring::npos) return true;
  }
  return false;
}

bool WaitFor(const std::wstring& text, bool present) {
  const ULONGLONG end = GetTickCount64() + 60000;
  while (Shows(ReadScreen(), text) != present) {
    if (GetTickCount64() > end) return false;
    Sleep(50);
  }
  return true;
}

// Keys typed while a screen draws are dropped by design: this waits for stillness.
bool WaitStill() {
  const ULONGLONG end = GetTickCount64() + 60000;
  std::vector<std::wstring> last = ReadScreen();
  ULONGLONG stillSince = GetTickCount64();
  while (GetTickCount64() - stillSince < 400) {
    if (GetTickCount64() > end) return false;
    Sleep(50);
    std::vector<std::wstring> now = ReadScreen();
    if (now != last) {
      last = now;
      stillSince = GetTickCount64();
    }
  }
  return true;
}

bool WaitSettled() {
  const ULONGLONG end = GetTickCount64() + 60000;
  const std::vector<std::wstring> start = ReadScreen();
  std::vector<std::wstring> base = start;
  int movingRow = -1;
  ULONGLONG since = GetTickCount64();
  while (GetTickCount64() - since < 500) {
    if (GetTickCount64() > end) return false;
    Sleep(25);
    const std::vector<std::wstring> now = ReadScreen();
    for (int y = 0; y < 25; ++y) {
      if (now[static_cast<std::size_t>(y)] == base[static_cast<std::size_t>(y)]) continue;
      if (movingRow == -1 || movingRow == y) {
        movingRow = y;
        continue;
      }
      // A second row changed: still drawing. Start over from here.
      base = now;
      movingRow = -1;
      since = GetTickCount64();
      break;
    }
  }
  return true;
}

struct Key {
  WORD Vk = 0;
  WORD Scan = 0;
  WCHAR Ch = 0;
  DWORD State = 0;
};

bool NamedKey(const std::string& name, Key& k) {
  struct Named {
    const char* Name;
    WORD Vk, Scan;
    WCHAR Ch;
    DWORD State;
  };
  static const Named table[] = {
      {"Enter", VK_RETURN, 28, 13, 0},          {"Esc", VK_ESCAPE, 1, 27, 0},
      {"Backspace", VK_BACK, 14, 8, 0},         {"Up", VK_UP, 72, 0, ENHANCED_KEY},
      {"Down", VK_DOWN, 80, 0, ENHANCED_KEY},   {"Left", VK_LEFT, 75, 0, ENHANCED_KEY},
      {"Right", VK_RIGHT, 77, 0, ENHANCED_KEY}, {"Home", VK_HOME, 71, 0, ENHANCED_KEY},
      {"End", VK_END, 79, 0, ENHANCED_KEY},     {"PgUp", VK_PRIOR, 73, 0, ENHANCED_KEY},
      {"PgDn", VK_NEXT, 81, 0, ENHANCED_KEY},   {"F1", VK_F1, 59, 0, 0},
      {"Space", VK_SPACE, 57, L' ', 0},
  };
  for (const Named& n : table) {
    if (name == n.Name) {
      k = Key{n.Vk, n.Scan, n.Ch, n.State};
      return true;
    }
  }
  return false;
}

// Scan codes of a US keyboard.
WORD LetterScan(char upper) {
  static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const WORD first[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    const char* p = std::strchr(rows[r], upper);
    if (p != nullptr) return static_cast<WORD>(first[r] + (p - rows[r]));
  }
  return 0;
}

bool CharKey(char c, Key& k) {
  if (c >= 'a' && c <= 'z') {
    k = Key{static_cast<WORD>(c - 'a' + 'A'), LetterScan(static_cast<char>(c - 'a' + 'A')),
            static_cast<WCHAR>(c), 0};
  } else if (c >= 'A' && c <= 'Z') {
    k = Key{static_cast<WORD>(c), LetterScan(c), static_cast<WCHAR>(c), SHIFT_PRESSED};
  } else if (c >= '1' && c <= '9') {
    k = Key{static_cast<WORD>(c), static_cast<WORD>(c - '1' + 2), static_cast<WCHAR>(c), 0};
  } else if (c == '0') {
    k = Key{'0', 11, L'0', 0};
  } else if (c == '.') {
    k = Key{VK_OEM_PERIOD, 52, L'.', 0};
  } else if (c == '-') {
    k = Key{VK_OEM_MINUS, 12, L'-', 0};
  } else if (c == '_') {
    k = Key{VK_OEM_MINUS, 12, L'_', SHIFT_PRESSED};
  } else if (c == '+') {
    k = Key{VK_OEM_PLUS, 13, L'+', SHIFT_PRESSED};
  } else if (c == '*') {
    k = Key{VK_MULTIPLY, 55, L'*', 0};
  } else if (c == '/') {
    k = Key{VK_OEM_2, 53, L'/', 0};
  } else if (c == ' ') {
    k = Key{VK_SPACE, 57, L' ', 0};
  } else {
    return false;
  }
  return true;
}

// The Campbell scheme, colour by colour in the console's order (COLORREF: 0x00BBGGRR).
constexpr COLORREF kCampbell[16] = {0x0C0C0C, 0xDA3700, 0x0EA113, 0xDD963A, 0x1F0FC5, 0x981788,
                                    0x009CC1, 0xCCCCCC, 0x767676, 0xFF783B, 0x0CC616, 0xD6D661,
                                    0x5648E7, 0x9E00B4, 0xA5F1F9, 0xF2F2F2};

void CampbellConsole() {
  SetConsoleScreenBufferSize(conOut, COORD{100, 300});
  SMALL_RECT window{0, 0, 99, 29};
  SetConsoleWindowInfo(conOut, TRUE, &window);
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (GetConsoleScreenBufferInfoEx(conOut, &info)) {
    for (int i = 0; i < 16; ++i) info.ColorTable[i] = kCampbell[i];
    // Windows takes the window's edges as exclusive here, wine as inclusive.
    ++info.srWindow.Right;
    ++info.srWindow.Bottom;
    if (!SetConsoleScreenBufferInfoEx(conOut, &info)) {
      info.srWindow = window;
      SetConsoleScreenBufferInfoEx(conOut, &info);
    }
    SetConsoleWindowInfo(conOut, TRUE, &window);
  }
  SetConsoleMode(conIn, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                            ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE |
                            ENABLE_EXTENDED_FLAGS);
}

std::string Hex(unsigned long v) {
  char text[16];
  std::snprintf(text, sizeof text, "%lx", v);
  return text;
}

std::string ConsoleState() {
  DWORD mode = 0;
  GetConsoleMode(conIn, &mode);
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  GetConsoleScreenBufferInfoEx(conOut, &info);
  return "console in=" + Hex(mode) + " brown=" + Hex(info.ColorTable[6]) +
         " buffer=" + std::to_string(info.dwSize.X) + "x" + std::to_string(info.dwSize.Y) +
         " window=" + std::to_string(info.srWindow.Right - info.srWindow.Left + 1) + "x" +
         std::to_string(info.srWindow.Bottom - info.srWindow.Top + 1);
}

bool ParseKey(const std::string& name, Key& k) {
  if (NamedKey(name, k)) return true;
  if (name.size() == 6 && name.compare(0, 5, "Ctrl+") == 0) {
    const char letter = name[5];
    if (letter < 'A' || letter > 'Z') return false;
    k = Key{static_cast<WORD>(letter), LetterScan(letter), static_cast<WCHAR>(letter - 'A' + 1),
            LEFT_CTRL_PRESSED};
    return true;
  }
  return name.size() == 1 && CharKey(name[0], k);
}

bool Send(const Key& k) {
  INPUT_RECORD records[2] = {};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& e = records[i].Event.KeyEvent;
    e.bKeyDown = i == 0 ? TRUE : FALSE;
    e.wRepeatCount = 1;
    e.wVirtualKeyCode = k.Vk;
    e.wVirtualScanCode = k.Scan;
    e.uChar.UnicodeChar = k.Ch;
    e.dwControlKeyState = k.State;
  }
  DWORD written = 0;
  return WriteConsoleInputW(conIn, records, 2, &written) && written == 2;
}

// One key record, down or up.
bool SendOne(WORD vk, WORD scan, WCHAR ch, DWORD state, bool down) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& e = record.Event.KeyEvent;
  e.bKeyDown = down ? TRUE : FALSE;
  e.wRepeatCount = 1;
  e.wVirtualKeyCode = vk;
  e.wVirtualScanCode = scan;
  e.uChar.UnicodeChar = ch;
  e.dwControlKeyState = state;
  DWORD written = 0;
  return WriteConsoleInputW(conIn, &record, 1, &written) && written == 1;
}

// Alt and keypad digits as a keyboard gives them; the console here composes no
// character of its own, so the release carries none.
bool SendAltCode(const std::string& digits) {
  static const WORD kKeypadScan[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
  const DWORD alt = LEFT_ALT_PRESSED | NUMLOCK_ON;
  bool ok = SendOne(VK_MENU, 56, 0, alt, true);
  for (const char d : digits) {
    if (d < '0' || d > '9') return false;
    const WORD vk = static_cast<WORD>(VK_NUMPAD0 + (d - '0'));
    ok = ok && SendOne(vk, kKeypadScan[d - '0'], 0, alt, true) &&
         SendOne(vk, kKeypadScan[d - '0'], 0, alt, false);
  }
  return ok && SendOne(VK_MENU, 56, 0, NUMLOCK_ON, false);
}

std::wstring QuoteArg(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring q = L"\"";
  for (const wchar_t c : arg) {
    if (c == L'"') q += L'\\';
    q += c;
  }
  return q + L"\"";
}

void Answer(const std::string& line) {
  std::cout << line << "\n" << std::flush;
}

}  // namespace

int main() {
  // The arguments as the system holds them (UTF-16): a path outside the ANSI
  // code page survives only so.
  int argc = 0;
  LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(Utf8(wargv[i]));
  std::vector<const char*> pointers;
  for (const std::string& a : args) pointers.push_back(a.c_str());
  const char* const* argv = pointers.data();
  int first = 1;
  bool campbell = false;
  for (;;) {
    if (first + 1 < argc && std::strcmp(argv[first], "-e") == 0) {
      const std::wstring setting = Wide(argv[first + 1]);
      const std::size_t eq = setting.find(L'=');
      if (eq != std::wstring::npos) {
        SetEnvironmentVariableW(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str());
      }
      first += 2;
    } else if (first < argc && std::strcmp(argv[first], "-c") == 0) {
      campbell = true;
      ++first;
    } else {
      break;
    }
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: key_harness [-e NAME=VALUE]... [-c] <program> [arguments...]\n");
    return 2;
  }
  // A console of our own, shared with the program: its input is ours to fill.
  // Control events sent to the console are for the program, not for us.
  FreeConsole();
  if (!AllocConsole()) {
    Answer("fail no console");
    return 1;
  }
  SetConsoleCtrlHandler(nullptr, TRUE);
  conIn = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
  conOut = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  COORD size{80, 25};
  SetConsoleScreenBufferSize(conOut, size);
  SMALL_RECT window{0, 0, 79, 24};
  SetConsoleWindowInfo(conOut, TRUE, &window);
  if (campbell) CampbellConsole();

  std::wstring command;
  for (int i = first; i < argc; ++i) {
    if (i > first) command += L' ';
    command += QuoteArg(Wide(argv[i]));
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE childIn =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE childOut =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = childIn;
  si.hStdOutput = childOut;
  si.hStdError = childOut;
  PROCESS_INFORMATION pi{};
  // A process group of its own, so that a control event can be sent to it alone.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP,
                      nullptr, nullptr, &si, &pi)) {
    Answer("fail cannot start the program: error " + std::to_string(GetLastError()));
    return 1;
  }
  CloseHandle(pi.hThread);
  child = pi.hProcess;
  Answer("started");

  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (verb == "screen") {
      for (const std::wstring& row : ReadScreen()) Answer(std::string(1, '|').append(Utf8(row)));
      Answer("ok");
    } else if (verb == "wait" || verb == "gone") {
      Answer(WaitFor(Wide(rest), verb == "wait") ? "ok" : "fail timed out");
    } else if (verb == "still") {
      Answer(WaitStill() ? "ok" : "fail never still");
    } else if (verb == "settle") {
      Answer(WaitSettled() ? "ok" : "fail never settled");
    } else if (verb == "break") {
      // The event goes to the console of the caller's standard input.
      HANDLE commands = GetStdHandle(STD_INPUT_HANDLE);
      SetStdHandle(STD_INPUT_HANDLE, conIn);
      const bool sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pi.dwProcessId) != 0;
      const DWORD error = GetLastError();
      SetStdHandle(STD_INPUT_HANDLE, commands);
      Answer(sent ? "ok" : "fail no control event: error " + std::to_string(error));
    } else if (verb == "key") {
      Key k;
      if (!ParseKey(rest, k)) {
        Answer("fail unknown key " + rest);
      } else {
        Answer(Send(k) ? "ok" : "fail cannot write the key");
      }
    } else if (verb == "type") {
      bool ok = true;
      for (const wchar_t c : Wide(rest)) {
        Key k;
        if (c >= 128 || !CharKey(static_cast<char>(c), k)) k = Key{VK_PACKET, 0, c, 0};
        ok = ok && Send(k);
      }
      Answer(ok ? "ok" : "fail cannot type " + rest);
    } else if (verb == "alt") {
      Answer(SendAltCode(rest) ? "ok" : "fail cannot send Alt+" + rest);
    } else if (verb == "console") {
      Answer(ConsoleState());
      Answer("ok");
    } else if (verb == "exit") {
      if (WaitForSingleObject(child, 60000) != WAIT_OBJECT_0) {
        Answer("fail still running");
        continue;
      }
      DWORD status = 0;
      GetExitCodeProcess(child, &status);
      Answer("exit " + std::to_string(status));
    } else {
      Answer("fail unknown command " + verb);
    }
  }
  // Standard input closed: a program still running is ended.
  if (WaitForSingleObject(child, 0) != WAIT_OBJECT_0) TerminateProcess(child, 1);
  return 0;
}
