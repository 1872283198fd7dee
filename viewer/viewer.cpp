// The viewer loop, its help window and the save of an article as plain text.
#include "viewer/viewer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/fd_io.h"
#include "base/key_codes.h"
#include "base/windows_names.h"
#include "console/tables/cp437.h"
#include "process/program_env.h"
#include "text/console_helpers.h"
#include "text/strings.h"
#include "ui/boxes.h"
#include "ui/input_line.h"

namespace vora {

namespace {

using namespace keys;

// File names are UTF-8 where the system takes them so: on Windows every path
// goes to the wide-character calls from UTF-8; on POSIX the locale decides.
bool NamesInUtf8() {
#ifdef _WIN32
  return true;
#else
  return LocaleUtf8;
#endif
}

constexpr uint8_t kBarColumn = 37;
constexpr uint8_t kBarRow = 23;

// shown / total * scale rounded to the nearest whole number, a half to the even
// neighbour; exact in integers (0 < shown <= total).
int32_t RoundShare(int32_t shown, int32_t total, int32_t scale) {
  const int64_t num = static_cast<int64_t>(shown) * scale;
  int64_t q = num / total;
  const int64_t twice = (num % total) * 2;
  if (twice > total || (twice == total && q % 2 == 1)) ++q;
  return static_cast<int32_t>(q);
}

int32_t LineCount(const TViewState& view) {
  return view.Doc->LineCount;
}

void PageDown(TViewState& view) {
  // Pages on while a line is still below the page, as Down does; a page that
  // ends one line short of the last would otherwise never reach 100 %.
  if (view.TopLine + view.PageHeight > LineCount(view)) return;
  view.TopLine += view.PageHeight;
  if (view.TopLine + view.PageHeight > LineCount(view)) {
    view.TopLine = LineCount(view) - view.PageHeight + 1;
  }
  DrawPage(view);
}

void PageUp(TViewState& view) {
  if (view.TopLine <= 1) return;
  view.TopLine -= view.PageHeight;
  if (view.TopLine < 1) view.TopLine = 1;
  DrawPage(view);
}

// Puts a saved screen back on the console and into the screen model. The
// screen's own restore leaves the model alone, so the model would still hold
// the help window or the prompt, and the next window's save would bring them
// back; the windows here promise the screen exactly as it was.
void PutScreenBack(const ScreenImage& image) {
  RestoreScreenAndModel(image);
}

void ShowHelp(const TViewState& view) {
  ScreenImage image;
  SaveScreen(image);
  const uint8_t top = view.FirstRow;
  DrawWindowBox(6, static_cast<uint8_t>(top + 2), 70, static_cast<uint8_t>(top + 14), 0);
  WriteXY(8, static_cast<uint8_t>(top + 3), 31, "Help");
  WriteXY(10, static_cast<uint8_t>(top + 5), 112, "CTRL + S : Save file to disk");
  WriteXY(10, static_cast<uint8_t>(top + 12), 112, "Press any key...");
  // One key closes the window; an extended key is taken whole, so that its
  // code byte does not reach the viewer as a key of its own.
  if (ReadKey() == 0) ReadKey();
  PutScreenBack(image);
}

// A window over the band with the saved file's full path (or the reason
// nothing was saved), until a key is pressed.
void ShowSaveResult(const TViewState& view, const SaveResult& result) {
  ScreenImage image;
  SaveScreen(image);
  const uint8_t top = view.FirstRow;
  constexpr std::size_t kWidth = 70;
  // Paths are in the names' encoding; the screen shows code page 437.
  const std::string& said = !result.Message.empty() ? result.Message
                            : result.Saved          ? result.Path
                                                    : result.Error;
  std::string text = NamesInUtf8() && result.Message.empty() ? Utf8ToCp437(said) : said;
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() < 4) {
    lines.push_back(text.substr(0, kWidth));
    text.erase(0, std::min(text.size(), kWidth));
  }
  DrawWindowBox(3, static_cast<uint8_t>(top + 2), 78, static_cast<uint8_t>(top + 11), 0);
  const std::string heading = !result.Heading.empty() ? result.Heading
                              : result.Saved          ? "Saved as"
                                                      : "Not saved";
  WriteXY(5, static_cast<uint8_t>(top + 3), 31, heading);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    WriteXY(6, static_cast<uint8_t>(top + 5 + i), 112, lines[i]);
  }
  WriteXY(6, static_cast<uint8_t>(top + 9), 112, "Press any key...");
  if (ReadKey() == 0) ReadKey();
  PutScreenBack(image);
}

SaveDelivery saveDelivery = nullptr;

void SaveFlow(const TViewState& view) {
  std::string name;
  ScreenImage image;
  SaveScreen(image);
  if (InputPrompt(15, 12, 67, 17, " Save Article ", "Enter Filename:", name) && !name.empty()) {
    // The reader is told where the text went, or why it did not.
    const SaveResult result = saveDelivery != nullptr ? saveDelivery(view.FileName, name)
                                                      : SaveArticleAs(view.FileName, name);
    PutScreenBack(image);
    ShowSaveResult(view, result);
  }
  PutScreenBack(image);
}

void HandleExtended(TViewState& view, uint8_t code) {
  switch (code) {
    case kF1:
      ShowHelp(view);
      break;
    case kHome:
      if (view.TopLine > 1) {
        view.TopLine = 1;
        DrawPage(view);
      }
      break;
    case kUp:
      if (view.TopLine > 1) {
        --view.TopLine;
        DrawPage(view);
      }
      break;
    case kPgUp:
    case kLeft:
      PageUp(view);
      break;
    case kRight:
    case kPgDn:
      PageDown(view);
      break;
    case kEnd:
      if (view.TopLine + view.PageHeight <= LineCount(view)) {
        view.TopLine = LineCount(view) - view.PageHeight + 1;
        DrawPage(view);
      }
      break;
    case kDown:
      if (view.TopLine + view.PageHeight <= LineCount(view)) {
        ++view.TopLine;
        DrawPage(view);
      }
      break;
    default:
      break;
  }
}

// Writes all of data, going on after short writes.
bool WriteAll(int fd, const std::string& data) {
  return vora::WriteAll(fd, data.data(), data.size());
}

}  // namespace

BarStyle BlockBarStyle() {
  return BarStyle{35, 223, 8, 223, 7};
}

BarStyle AsciiBarStyle() {
  return BarStyle{35, '=', 7, '#', 7};
}

std::string BuildProgressBar(const BarStyle& style, int32_t shown, int32_t total,
                             int16_t& percent) {
  if (shown > total) shown = total;
  int32_t filled = 0;
  percent = 0;
  if (shown > 0 && total > 0) {
    filled = RoundShare(shown, total, style.BarWidth);
    percent = static_cast<int16_t>(RoundShare(shown, total, 100));
  }
  return AttrToPipe(style.DoneAttr) +
         RepeatChar(static_cast<char>(style.DoneChar), static_cast<uint8_t>(filled)) +
         AttrToPipe(style.RestAttr) +
         RepeatChar(static_cast<char>(style.RestChar),
                    static_cast<uint8_t>(style.BarWidth - filled));
}

void DrawPage(TViewState& view) {
  view.Doc->DrawLines(view.FirstRow, view.LastRow, static_cast<uint16_t>(view.TopLine));
  const std::string bar =
      BuildProgressBar(view.Bar, view.TopLine + view.PageHeight - 1, LineCount(view), view.Percent);
  WritePipeXY(kBarColumn, kBarRow, 7, bar);
}

void ViewFile(const std::string& fileName, uint8_t firstRow, uint8_t lastRow, ViewForm form) {
  SetAttr(7);
  if (!FileExists(fileName)) return;

  TViewState view;
  view.FileName = fileName;
  view.FirstRow = firstRow;
  view.LastRow = lastRow;
  view.Bar = form == ViewForm::Block ? BlockBarStyle() : AsciiBarStyle();
  view.Doc = std::make_unique<TMsgBaseAnsi>();
  view.Doc->Clear();
  LoadFromFile(*view.Doc, fileName);  // a failed load shows what was read, if anything

  view.PageHeight = 16;
  view.TopLine = 1;
  DrawPage(view);

  while (!view.Done) {
    uint8_t key = ReadKey();
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
    switch (key) {
      case 0:
        HandleExtended(view, ReadKey());
        break;
      case kEnter:
      case 'N':
        if (view.Percent == 100) view.Done = true;
        PageDown(view);
        break;
      case 'P':
        PageDown(view);
        break;
      case kCtrlS:
        SaveFlow(view);
        break;
      case kEsc:
        view.Done = true;
        break;
      default:
        break;
    }
  }
  view.Doc.reset();
  GotoXY(1, 25);
}

#ifdef _WIN32
const char* const kSaveNameRules =
    "(none of \\ / : * ? \" < > |, no device name such as CON or NUL, no dot or blank at "
    "the end)";
#else
const char* const kSaveNameRules = "(no '/', no control characters, not blank)";
#endif

std::string SaveNameRefusal(const std::string& name, bool utf8) {
  return "\"" + (utf8 ? Cp437ToUtf8(name) : name) + "\" cannot be a file name here " +
         kSaveNameRules;
}

bool IsSafeSaveName(const std::string& name) {
#ifdef _WIN32
  // Windows has rules of its own: reserved device names, drive colons, backslashes.
  return IsWindowsFileName(name);
#else
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_not_of(' ') == std::string::npos) return false;  // only blanks
  for (const char ch : name) {
    const auto b = static_cast<uint8_t>(ch);
    if (b == '/' || b < 32 || b == 127) return false;
  }
  return true;
#endif
}

std::string Cp437ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 128) {
      out.push_back(ch);
    } else {
      char bytes[4];
      out.append(bytes, EncodeUtf8(Cp437ToUnicode(b), bytes));
    }
  }
  return out;
}

std::string Utf8ToCp437(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    std::size_t length = 1;
    const bool ok = DecodeUtf8(p + i, text.size() - i, cp, length) == Utf8Status::Ok;
    const int byte = ok ? UnicodeToCp437(cp) : -1;
    out.push_back(byte >= 32 ? static_cast<char>(byte) : '?');
    i += ok && length > 0 ? length : 1;
  }
  return out;
}

namespace {

// A folder's refusal to take a new file: the next folder is tried then.
bool FolderRefused(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

std::string WorkingFolder() {
  std::string dir = CurrentFolder();
  if (dir.empty()) return dir;
  if (dir.back() != '/' && dir.back() != kPathSeparator) dir.push_back(kPathSeparator);
  return dir;
}

}  // namespace

void SetSaveDelivery(SaveDelivery delivery) {
  saveDelivery = delivery;
}

SaveResult SaveArticleAs(const std::string& source, const std::string& name) {
  SaveResult result;
  const std::string named = NamesInUtf8() ? Cp437ToUtf8(name) : name;
  if (!IsSafeSaveName(name)) {
    result.Error = SaveNameRefusal(name, NamesInUtf8());
    return result;
  }
  // The program's folder first; a folder that refuses new files (read-only, or
  // not the reader's, as an installed copy's is) sends the save to the working
  // folder. Whether a folder takes a file is found by creating it: no test of
  // permissions beforehand tells it right everywhere (Windows' access() says
  // yes to every folder, and access lists are not permission bits).
  std::vector<std::string> folders;
  if (!ProgramDir.empty()) folders.push_back(ProgramDir);
  const std::string work = WorkingFolder();
  if (!work.empty() && (folders.empty() || work != folders.front())) folders.push_back(work);
  int error = ENOENT;
  for (const std::string& folder : folders) {
    result.Path = folder + named;
    result.Saved = SaveAsText(source, result.Path, LocaleUtf8, &error);
    if (result.Saved || !FolderRefused(error)) break;
  }
  if (!result.Saved) {
    result.Error = result.Path + ": " +
                   (error == EEXIST ? "a file of that name exists already" : std::strerror(error));
  }
  return result;
}

bool SaveArticle(const std::string& source, const std::string& name) {
  return SaveArticleAs(source, name).Saved;
}

std::string StripAnsiColors(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  int state = 0;
  for (const char ch : text) {
    if (ch == static_cast<char>(kEsc)) {
      state = 1;
    } else if (ch == 'm' && state == 1) {
      state = 2;
    }
    if (state == 0) result.push_back(ch);
    if (state == 2) state = 0;
  }
  return result;
}

namespace {
// Copies the text of in to out as a save does, blockSize bytes at a time;
// closes both. why: errno on failure.
bool CopyAsText(int in, int out, bool utf8, std::size_t blockSize, int& why);
}  // namespace

bool SaveAsText(const std::string& source, const std::string& target, bool utf8, int* error,
                std::size_t blockSize) {
  int ignored = 0;
  int& why = error != nullptr ? *error : ignored;
  why = 0;
  if (!FileExists(source)) {
    why = ENOENT;
    return false;
  }
  if (FileExists(target)) {
    why = EEXIST;
    return false;
  }

  const int in = OpenRetrying(source.c_str(), O_RDONLY | kOpenRaw);
  if (in < 0) {
    why = errno;
    return false;
  }

  // Exclusive creation: an existing file, or a link, is never opened, even one
  // that appeared after the test above.
  const int out =
      OpenRetrying(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenNoFollow | kOpenRaw, 0644);
  if (out < 0) {
    why = errno;
    close(in);
    return false;
  }
  const bool ok = CopyAsText(in, out, utf8, blockSize, why);
  if (!ok) RemovePath(target.c_str());  // no partial copy is left behind
  return ok;
}

bool SaveAsTextTo(const std::string& source, int out, bool utf8, int* error) {
  int ignored = 0;
  int& why = error != nullptr ? *error : ignored;
  why = 0;
  const int in = OpenRetrying(source.c_str(), O_RDONLY | kOpenRaw);
  if (in < 0) {
    why = errno;
    close(out);
    return false;
  }
  return CopyAsText(in, out, utf8, kSaveBlockSize, why);
}

namespace {

bool CopyAsText(int in, int out, bool utf8, std::size_t blockSize, int& why) {
  std::string pending;  // output gathered before it is written
  std::string line;     // the current line, at most 255 characters
  bool lineOpen = false;
  bool skipLf = false;  // the byte before was a CR: an LF now is part of that line end
  bool ok = true;
  bool atEnd = false;

  auto endLine = [&]() {
    const std::string plain = StripAnsiColors(StripPipe(line));
    pending += utf8 ? Cp437ToUtf8(plain) : plain;
    pending += "\r\n";
    line.clear();
    lineOpen = false;
  };

  char block[kSaveBlockSize];
  blockSize = std::clamp<std::size_t>(blockSize, 1, sizeof block);
  while (ok && !atEnd) {
    const ssize_t got = ReadRetrying(in, block, blockSize);
    if (got < 0) {
      why = errno;
      ok = false;
      break;
    }
    if (got == 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      const char ch = block[i];
      if (skipLf) {
        skipLf = false;
        if (ch == '\n') continue;
      }
      if (ch == static_cast<char>(kCtrlZ)) {
        atEnd = true;  // Ctrl-Z ends a text file
        break;
      }
      if (ch == '\r' || ch == '\n') {
        endLine();
        skipLf = ch == '\r';
      } else {
        lineOpen = true;
        if (line.size() < kShortMax) line.push_back(ch);
      }
    }
    if (pending.size() >= blockSize) {
      ok = WriteAll(out, pending);
      if (!ok) why = errno;
      pending.clear();
    }
  }
  if (ok && lineOpen) endLine();  // a last line without a line end
  if (ok) {
    ok = WriteAll(out, pending);
    if (!ok) why = errno;
  }
  close(in);
  if (close(out) != 0 && ok) {
    why = errno;
    ok = false;
  }
  return ok;
}

}  // namespace

bool FileExists(const std::string& name) {
  return IsFileNotFolder(name.c_str());
}

}  // namespace vora
