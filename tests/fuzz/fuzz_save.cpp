// Saving an article as plain text: the input as the source file, saved to a
// fresh target. The target must hold one CR LF line per source line (a line
// ends at CR, LF or CR LF; the text ends at Ctrl-Z), none longer than 255 bytes,
// with no ESC left; each line is its source line cut at 255 bytes without its
// pipe codes and colour sequences. A second save to the same name must fail and
// leave the file as it was.
//
// Input (option byte from the end):
//   byte      below 224 the source is the rest; from 224 on the rest repeated
//             2 to 33 times, so that line ends also fall on the saver's
//             block boundaries
//   the rest  the source text
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "text/strings.h"
#include "viewer/viewer.h"

namespace {

// The source's lines as a text reader sees them, each cut to 255 bytes.
std::vector<std::string> SourceLines(const std::string& source) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char ch = source[i];
    if (ch == 26) break;
    if (ch == '\r' || ch == '\n') {
      lines.push_back(line.substr(0, kShortMax));
      line.clear();
      open = false;
      if (ch == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ++i;
    } else {
      line.push_back(ch);
      open = true;
    }
  }
  if (open) lines.push_back(line.substr(0, kShortMax));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // Mostly the text once; an eighth of the inputs 2 to 33 times.
  const uint8_t repeat = in.ConsumeIntegral<uint8_t>();
  const std::size_t copies = repeat < 224 ? 1 : std::size_t{repeat} - 222u;
  const std::string once = in.ConsumeRemainingBytesAsString();
  std::string source;
  for (std::size_t i = 0; i < copies; ++i) source += once;

  const std::string dir = FuzzScratchDir();
  const std::string src = dir + "source.txt";
  const std::string dst = dir + "saved.txt";
  WriteWholeFile(src, reinterpret_cast<const uint8_t*>(source.data()), source.size());
  unlink(dst.c_str());

  FUZZ_CHECK(SaveAsText(src, dst));
  const std::string saved = ReadWholeFile(dst);

  // Split the target at CR LF: no other CR or LF, no ESC, every line cut.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < saved.size()) {
    const std::size_t cr = saved.find("\r\n", start);
    FUZZ_CHECK(cr != std::string::npos);  // the last line ends in CR LF too
    const std::string line = saved.substr(start, cr - start);
    FUZZ_CHECK(line.size() <= kShortMax);
    FUZZ_CHECK(line.find_first_of("\r\n\x1b\x1a") == std::string::npos);
    lines.push_back(line);
    start = cr + 2;
  }
  const std::vector<std::string> expected = SourceLines(source);
  FUZZ_CHECK(lines.size() == expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    FUZZ_CHECK(lines[i] == StripAnsiColors(StripPipe(expected[i])));
  }

  // An existing target is never written over.
  struct stat first {};
  FUZZ_CHECK(stat(dst.c_str(), &first) == 0);
  FUZZ_CHECK(!SaveAsText(src, dst));
  struct stat second {};
  FUZZ_CHECK(stat(dst.c_str(), &second) == 0);
  FUZZ_CHECK(first.st_ino == second.st_ino && first.st_size == second.st_size);
  FUZZ_CHECK(ReadWholeFile(dst) == saved);
  return 0;
}
