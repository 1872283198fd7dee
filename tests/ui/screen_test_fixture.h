// The shared memory console with scripted keys, for tests of anything that
// draws and reads keys, and a scratch directory. Positions in the helpers here
// are 1-based, as the program uses them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/key_codes.h"
#include "console/drivers/console_device.h"
#include "console/memory/memory_device.h"
#include "tests/support/screen_fixture.h"

namespace vora {

// One scripted key: a character, or an extended key by scan code (with modifiers).
struct TestKey {
  bool Extended = false;
  uint16_t Code = 0;  // the character, or the scan code
  uint32_t State = 0;
};

inline TestKey Ch(uint8_t ch) {
  return TestKey{false, ch, 0};
}
inline TestKey Ext(uint16_t scan, uint32_t state = 0) {
  return TestKey{true, scan, state};
}

// Extended keys by their scan codes.
inline const TestKey kF1 = Ext(59);
inline const TestKey kHome = Ext(71);
inline const TestKey kUp = Ext(72);
inline const TestKey kPgUp = Ext(73);
inline const TestKey kLeft = Ext(75);
inline const TestKey kRight = Ext(77);
inline const TestKey kEnd = Ext(79);
inline const TestKey kDown = Ext(80);
inline const TestKey kPgDn = Ext(81);
inline const TestKey kDel = Ext(83);
inline const TestKey kCtrlLeft = Ext(75, kLeftCtrlPressed);
inline const TestKey kCtrlRight = Ext(77, kLeftCtrlPressed);
inline const TestKey kEnter = Ch(keys::kEnter);
inline const TestKey kEscape = Ch(keys::kEsc);
inline const TestKey kBackspace = Ch(keys::kBackspace);

// Names parameterised cases after their Name field.
struct CaseName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return info.param.Name;
  }
};

// The console fixture with scripted keys and reads of the console and of the
// screen model. Device: MemoryDevice or a test's own subclass of it.
template <class Device>
class BasicScreenTest : public BasicConsoleTest<Device> {
 protected:
  void Push(const TestKey& key) {
    if (key.Extended) {
      this->dev.PushExtended(key.Code, 0, key.State);
    } else {
      this->dev.PushChar(static_cast<uint8_t>(key.Code), key.State);
    }
  }
  void Push(const std::vector<TestKey>& keys) {
    for (const auto& k : keys) Push(k);
  }
  void Type(const std::string& text) { this->dev.PushText(text); }

  // len console characters from a 1-based position.
  std::string TextAt(int col, int row, int len) const {
    return this->dev.RowText(row - 1).substr(static_cast<std::size_t>(col - 1),
                                             static_cast<std::size_t>(len));
  }
  // Model cell at a 1-based column and row.
  const ScreenCell& ModelAt(int col, int row) const {
    return this->screen->Buffer[(row - 1) * 80 + (col - 1)];
  }
};

using ScreenTest = BasicScreenTest<MemoryDevice>;

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vora-test-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory with a trailing separator.
  std::string Dir() const { return (path_ / "").string(); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Writes bytes to a file in the directory and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string p = File(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadAll(const std::string& path) {
  std::string bytes;
#ifdef _WIN32
  // The program's paths are UTF-8 on Windows; the narrow C runtime would read
  // them in the ANSI code page.
  const std::u8string utf8(path.begin(), path.end());
  std::FILE* f = _wfopen(std::filesystem::path(utf8).c_str(), L"rb");
#else
  std::FILE* f = std::fopen(path.c_str(), "rb");
#endif
  if (f != nullptr) {
    char buf[8192];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

}  // namespace vora
