// vora-replay: runs the whole magazine on the memory device with a scripted
// list of keys and prints, as JSON, the screen at every mark. The browser tests
// play the same keys into the page and compare its terminal with these screens.
//
//   vora-replay SCRIPT [--silent] [--ascii] [--pace N]
//
// SCRIPT holds one step a line (blank lines and lines from '#' are skipped):
//   pause      the screen when the program next sleeps a second or more
//              with no key to wait for (the logo stands so before the menu)
//   key HEX    the screen once the program waits for a key, then the key's
//              terminal bytes (hex), as the page's terminal sends them
//   end        the screen once the program has ended (the exit banner)
//
// A key goes in only when the program waits for one with nothing queued, which
// is when the screen stands still: keys typed while a screen draws are ignored
// by design, and the page's tests wait for the screen in the same way. A light-bar
// menu never stands fully still (its highlighted row waves letter by letter), so
// a menu's mark holds, for each cell, every look the cell takes during a whole
// wave cycle.
//
// A save is the page's: offered as a download (see SaveAsPageDownload); the
// files the run leaves in its program folder (saved articles) are printed too.
// The program runs silent (the music has no part in what the screen shows),
// in a UTF-8 locale, with its program folder and run folder in a fresh
// temporary folder that is removed at the end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ansi/ansi_player.h"
#include "app/app_state.h"
#include "app/hot_keys.h"
#include "app/main_menu.h"
#include "app/menu_keys.h"
#include "app/save_download.h"
#include "app/startup.h"
#include "app/temp_files.h"
#include "base/colours.h"
#include "console/drivers/m_Input.h"
#include "console/drivers/m_Output.h"
#include "console/memory/memory_device.h"
#include "console/tables/cp437.h"
#include "text/console_helpers.h"
#include "viewer/viewer.h"

namespace vora {
namespace {

enum class StepKind { Pause, Key, End };

struct Step {
  StepKind Kind = StepKind::Key;
  std::string Bytes;  // a key's terminal bytes
};

// A cell's looks at a mark: usually one, several where a menu's wave passes.
using CellLooks = std::set<std::pair<uint16_t, uint8_t>>;

struct Mark {
  StepKind Kind = StepKind::Key;
  std::vector<CellLooks> Cells;  // row-major, 80 a row
};

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The program waited for a key when the script had none left.
struct ScriptExhausted {};

std::string HexBytes(const std::string& hex, int line) {
  if (hex.empty() || hex.size() % 2 != 0) {
    throw ScriptError("line " + std::to_string(line) + ": key needs an even number of hex digits");
  }
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const std::string pair = hex.substr(i, 2);
    char* end = nullptr;
    const long v = std::strtol(pair.c_str(), &end, 16);
    if (end != pair.c_str() + 2) {
      throw ScriptError("line " + std::to_string(line) + ": '" + pair + "' is not hex");
    }
    out += static_cast<char>(v);
  }
  return out;
}

std::vector<Step> ReadScript(std::istream& in) {
  std::vector<Step> steps;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::istringstream words(text);
    std::string word;
    if (!(words >> word)) continue;
    Step s;
    if (word == "pause") {
      s.Kind = StepKind::Pause;
    } else if (word == "end") {
      s.Kind = StepKind::End;
    } else if (word == "key") {
      std::string hex;
      words >> hex;
      s.Kind = StepKind::Key;
      s.Bytes = HexBytes(hex, line);
    } else {
      throw ScriptError("line " + std::to_string(line) + ": unknown step '" + word + "'");
    }
    steps.push_back(std::move(s));
  }
  if (steps.empty() || steps.back().Kind != StepKind::End) {
    throw ScriptError("the script must close with 'end'");
  }
  return steps;
}

// The memory device that types the script's keys once the program waits for them.
class ReplayDevice : public MemoryDevice {
 public:
  explicit ReplayDevice(std::vector<Step> steps) : steps_(std::move(steps)) {}

  bool WaitInput(uint32_t timeoutMs) override {
    if (!inFlight_) {
      if (timeoutMs == kInfinite) {
        AtRest();
      } else {
        // A timed wait with nothing queued: a menu's wave step.
        Gather();
        if (++waveSteps_ >= kWaveSteps) AtRest();
      }
    }
    return MemoryDevice::WaitInput(timeoutMs);
  }

  bool ReadInputEvent(InputEvent& event) override {
    const bool got = MemoryDevice::ReadInputEvent(event);
    if (got && QueuedEvents() == 0 && MemoryDevice::PendingEvents() == 0) inFlight_ = false;
    return got;
  }

  void Sleep(uint32_t ms) override {
    if (!inFlight_ && next_ < steps_.size() && steps_[next_].Kind == StepKind::Pause &&
        ms >= 1000) {
      Gather();
      TakeMark();
      ++next_;
    }
    MemoryDevice::Sleep(ms);
  }

  // The program has ended: the last mark.
  void Finish() {
    if (next_ >= steps_.size() || steps_[next_].Kind != StepKind::End) {
      throw ScriptError("the program ended at step " + std::to_string(next_ + 1) +
                        " of the script, before its 'end'");
    }
    Gather();
    TakeMark();
    ++next_;
  }

  const std::vector<Mark>& Marks() const { return marks_; }

  // Writes: the cells they reach are noted, so that a mark knows which cells
  // still show what they showed at the mark before.
  void WriteCells(const ScreenCell* cells, int width, int height,
                  const ConsoleRect& target) override {
    MemoryDevice::WriteCells(cells, width, height, target);
    for (int y = target.Top; y <= target.Bottom && y < target.Top + height; ++y) {
      Touch(target.Left, y, std::min<int>(target.Right - target.Left + 1, width));
    }
  }
  void FillAttribute(uint8_t attr, int count, int x, int y) override {
    MemoryDevice::FillAttribute(attr, count, x, y);
    TouchRun(count, x, y);
  }
  void FillCharacter(uint8_t ch, int count, int x, int y) override {
    MemoryDevice::FillCharacter(ch, count, x, y);
    TouchRun(count, x, y);
  }
  void ScrollRect(const ConsoleRect& scroll, const ConsoleRect& clip, int destX, int destY,
                  ScreenCell fill) override {
    MemoryDevice::ScrollRect(scroll, clip, destX, destY, fill);
    for (int y = clip.Top; y <= clip.Bottom; ++y) Touch(clip.Left, y, clip.Right - clip.Left + 1);
  }

 private:
  // Enough wave steps for a whole cycle of the longest row a menu has (each
  // letter twice: lower case, then upper case).
  static constexpr int kWaveSteps = 2 * 80 + 4;

  void Touch(int x, int y, int count) {
    if (touched_.size() != static_cast<std::size_t>(CellGrid::kCols * Rows())) {
      touched_.assign(static_cast<std::size_t>(CellGrid::kCols * Rows()), true);
    }
    if (y < 0 || y >= Rows()) return;
    for (int i = std::max(x, 0); i < std::min(x + count, CellGrid::kCols); ++i) {
      touched_[static_cast<std::size_t>(y * CellGrid::kCols + i)] = true;
    }
  }
  // A run of count cells from (x, y), row-major across row ends.
  void TouchRun(int count, int x, int y) {
    for (int at = y * CellGrid::kCols + x; count > 0 && at < CellGrid::kCols * Rows();
         ++at, --count) {
      Touch(at % CellGrid::kCols, at / CellGrid::kCols, 1);
    }
  }

  void Gather() {
    if (looks_.empty()) looks_.resize(static_cast<std::size_t>(CellGrid::kCols * Rows()));
    for (int y = 0; y < Rows(); ++y) {
      for (int x = 0; x < CellGrid::kCols; ++x) {
        const ScreenCell& c = Cell(x, y);
        looks_[static_cast<std::size_t>(y * CellGrid::kCols + x)].insert(
            {c.Char, static_cast<uint8_t>(c.Attr & 0xFF)});
      }
    }
  }

  void TakeMark() {
    // A cell nobody wrote since the last mark may still show any look it had
    // there (a menu's wave stopped where the key found it).
    if (!marks_.empty() && touched_.size() == looks_.size()) {
      const std::vector<CellLooks>& before = marks_.back().Cells;
      for (std::size_t i = 0; i < looks_.size() && i < before.size(); ++i) {
        if (!touched_[i]) looks_[i].insert(before[i].begin(), before[i].end());
      }
    }
    touched_.assign(looks_.size(), false);
    marks_.push_back({steps_[next_].Kind, std::move(looks_)});
    looks_.clear();
    waveSteps_ = 0;
  }

  // The program waits for a key: mark the screen, then type the step's key.
  void AtRest() {
    if (next_ >= steps_.size() || steps_[next_].Kind != StepKind::Key) {
      Gather();
      TakeMark();
      throw ScriptExhausted{};
    }
    Gather();
    TakeMark();
    PushBytesAt(Clock, steps_[next_].Bytes);
    inFlight_ = true;
    ++next_;
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::vector<CellLooks> looks_;
  std::vector<bool> touched_;  // cells written since the last mark
  std::vector<Mark> marks_;
  int waveSteps_ = 0;
  bool inFlight_ = false;
};

const char* KindName(StepKind k) {
  switch (k) {
    case StepKind::Pause:
      return "pause";
    case StepKind::Key:
      return "key";
    case StepKind::End:
      return "end";
  }
  return "?";
}

// A JSON string of the glyph's UTF-8 bytes (all of them printable or escaped).
void WriteJsonString(std::ostream& out, std::string_view s) {
  out << '"';
  for (const char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out << '\\' << ch;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out << buf;
    } else {
      out << ch;
    }
  }
  out << '"';
}

// A file the run left in the program folder (a saved article).
struct SavedFile {
  std::string Name;
  std::string Bytes;
};

std::vector<SavedFile> ReadSaved(const std::string& folder) {
  std::vector<SavedFile> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files.push_back({entry.path().filename().string(), bytes.str()});
  }
  return files;
}

void WriteJson(std::ostream& out, const std::vector<Mark>& marks, const std::string& note,
               const std::vector<SavedFile>& saved) {
  out << "{\"palette\":[";
  for (int i = 0; i < 16; ++i) {
    const Rgb c = kVgaPalette[i];
    out << (i ? "," : "") << ((c.R << 16) | (c.G << 8) | c.B);
  }
  out << "],\"note\":";
  WriteJsonString(out, note);
  out << ",\"saved\":[";
  for (std::size_t i = 0; i < saved.size(); ++i) {
    out << (i ? "," : "") << "{\"name\":";
    WriteJsonString(out, saved[i].Name);
    out << ",\"hex\":\"";
    for (const char ch : saved[i].Bytes) {
      static const char* const kHex = "0123456789abcdef";
      const auto u = static_cast<unsigned char>(ch);
      out << kHex[u >> 4] << kHex[u & 15];
    }
    out << "\"}";
  }
  out << "]";
  out << ",\"marks\":[";
  for (std::size_t m = 0; m < marks.size(); ++m) {
    out << (m ? ",\n" : "\n") << "{\"kind\":\"" << KindName(marks[m].Kind) << "\",\"cells\":[";
    for (std::size_t i = 0; i < marks[m].Cells.size(); ++i) {
      out << (i ? "," : "") << '[';
      bool first = true;
      for (const auto& [ch, attr] : marks[m].Cells[i]) {
        out << (first ? "" : ",") << '[';
        WriteJsonString(out, Cp437GlyphUtf8(static_cast<uint8_t>(ch & 0xFF)));
        out << ',' << static_cast<int>(attr) << ']';
        first = false;
      }
      out << ']';
    }
    out << "]}";
  }
  out << "\n]}\n";
}

// The page's save: the text offered as a download, and the save window saying
// so in the page's words. Here the text is written to the program folder
// instead, where the run's end collects it for the tests.
SaveResult SaveAsPageDownload(const std::string& source, const std::string& name) {
  if (!IsSafeSaveName(name)) {
    SaveResult refused;
    refused.Error = SaveNameRefusal(name, LocaleUtf8);
    return refused;
  }
  SaveResult result = SaveArticleAs(source, name);
  if (result.Saved) result.Path = OfferedAsDownload(Cp437ToUtf8(name));
  return result;
}

struct Options {
  std::string Script;
  bool Silent = false;
  bool Ascii = false;
  int32_t Pace = 0;
};

Options ReadOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--silent") {
      o.Silent = true;
    } else if (a == "--ascii") {
      o.Ascii = true;
    } else if (a == "--pace" && i + 1 < argc) {
      o.Pace = static_cast<int32_t>(std::strtol(argv[++i], nullptr, 10));
    } else if (o.Script.empty() && a[0] != '-') {
      o.Script = a;
    } else {
      throw ScriptError("usage: vora-replay SCRIPT [--silent] [--ascii] [--pace N]");
    }
  }
  if (o.Script.empty())
    throw ScriptError("usage: vora-replay SCRIPT [--silent] [--ascii] [--pace N]");
  return o;
}

// The start-up of the magazine on the given device, as the program does it
// on a terminal, up to the exit banner.
std::string RunMagazineOn(ReplayDevice& dev, const Options& o, const std::string& folder) {
  SetConsoleDevice(&dev);
  SetConsoleObjects(new TOutput(true), new TInput());
  Console().SetCursorInfo(25, false);
  Screen->ClearScreen();
  ResetTerminal();
  ProgramDir = folder;
  LocaleUtf8 = true;
  std::string error;
  RunDir = MakeRunFolder(error);
  if (RunDir.empty()) throw ScriptError(error);
  SetSlashPace(o.Pace);
  if (o.Ascii) App.AsciiSuffix = "_asc";
  App.Silent = true;
  SetMenuKeyHandler(HotKeyHandler);
  SetSaveDelivery(SaveAsPageDownload);
  ApplyAsciiSuffix();
  std::string note;
  try {
    ShowLogo();
    Delay(1000);
    MainMenu();
  } catch (const QuitRequested&) {
    // X somewhere: every menu has closed on the way here.
  }
  ShutDown();
  dev.Finish();
  SetConsoleDevice(nullptr);
  return note;
}

}  // namespace
}  // namespace vora

int main(int argc, char** argv) {
  using namespace vora;
  try {
    const Options o = ReadOptions(argc, argv);
    std::ifstream in(o.Script);
    if (!in) throw ScriptError("cannot read " + o.Script);
    ReplayDevice dev(ReadScript(in));

    std::string tmpl = (std::filesystem::temp_directory_path() / "vora-replay-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw ScriptError("cannot make a temporary folder");
    const std::string folder = tmpl + "/";
    std::string note;
    int status = 0;
    try {
      note = RunMagazineOn(dev, o, folder);
    } catch (const ScriptExhausted&) {
      note = "the program waited for a key after the script's last one";
      status = 2;
    }
    RemoveTemporaryFilesNow();
    const std::vector<SavedFile> saved = ReadSaved(folder);
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    WriteJson(std::cout, dev.Marks(), note, saved);
    if (status != 0) std::cerr << "vora-replay: " << note << "\n";
    return status;
  } catch (const std::exception& e) {
    std::cerr << "vora-replay: " << e.what() << "\n";
    return 1;
  }
}
