#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/platform_files.h"
#include "app/save_download.h"
#include "app/temp_files.h"
#include "process/program_env.h"

// The page offers the bytes as a download named name (web/page.js).
EM_JS(void, vora_page_download, (const char* name, const uint8_t* data, int size),
      { Module.voraDownload(UTF8ToString(name), HEAPU8.slice(data, data + size)); });

namespace vora {

namespace {

// What the save window shows under "Saved as": the name on lines of its own
// (the window's lines are 70 characters), then what became of it.
std::string Offered(const std::string& name) {
  constexpr std::size_t kLine = 70;
  std::string text = name;
  if (text.size() % kLine != 0) text.append(kLine - text.size() % kLine, ' ');
  return text + "offered as a download: the browser asks where or puts it in Downloads";
}

}  // namespace

SaveResult SaveAsDownload(const std::string& source, const std::string& name) {
  SaveResult result;
  if (!IsSafeSaveName(name)) {
    result.Error = SaveNameRefusal(name, LocaleUtf8);
    return result;
  }
  const std::string shown = Cp437ToUtf8(name);
  // The text is made by the same routine as a saved file, in this run's folder,
  // read back and removed again.
  const std::string file = RunDir + "download.txt";
  RemoveFile(file);
  RegisterTemporaryFile(file);
  int error = 0;
  std::vector<uint8_t> bytes;
  bool ok = SaveAsText(source, file, true, &error);
  if (ok) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ok = f != nullptr;
    if (f != nullptr) {
      uint8_t block[65536];
      std::size_t n = 0;
      while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        bytes.insert(bytes.end(), block, block + n);
      if (std::ferror(f) != 0) ok = false;
      std::fclose(f);
    }
    if (!ok) error = errno != 0 ? errno : EIO;
  }
  RemoveFile(file);
  ForgetTemporaryFile(file);
  if (!ok) {
    result.Error = shown + ": " + std::strerror(error);
    return result;
  }
  vora_page_download(shown.c_str(), bytes.data(), static_cast<int>(bytes.size()));
  result.Saved = true;
  result.Path = Offered(shown);
  return result;
}

}  // namespace vora
