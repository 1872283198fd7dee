// Saving an article as plain text: the input as the source file, saved to a
// fresh target. The target must hold one CR LF line per source line (a line
// ends at CR, LF or CR LF; the text ends at Ctrl-Z), none longer than 255 bytes,
// with no ESC left; each line is its source line cut at 255 bytes without its
// pipe codes and colour sequences. A second save to the same name must fail and
// leave the file as it was.
//
// Input (option byte from the end):
//   byte      bit 7 clear: the saver reads and writes in its usual 64 KB blocks;
//             set: in blocks of 1 to 1024 bytes (bits 0-4 pick from a table of
//             sizes around the powers of two), so that line ends, Ctrl-Z, codes
//             and the 255-byte cut fall on block boundaries in short texts;
//             bit 6: saved for a UTF-8 terminal (bytes from 128 up as UTF-8)
//   the rest  the source text
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "text/strings.h"
#include "viewer/viewer.h"

using namespace vora;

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
  static constexpr std::size_t kBlocks[32] = {1,   2,   3,   4,   5,   6,   7,   8,   9,   13,  15,
                                              16,  17,  31,  32,  33,  63,  64,  65,  127, 128, 129,
                                              254, 255, 256, 257, 258, 511, 512, 513, 767, 1024};
  const uint8_t option = in.ConsumeIntegral<uint8_t>();
  const std::size_t blockSize = option < 128 ? kSaveBlockSize : kBlocks[option & 31];
  const bool utf8 = (option & 0x40) != 0;
  const std::string source = in.ConsumeRemainingBytesAsString();

  // The source in memory; the target in the scratch directory (on a memory
  // file system where there is one), made fresh for every input.
  static FuzzMemFile sourceFile("source.txt");
  const std::string& src = sourceFile.Hold(source.data(), source.size());
  const std::string dst = FuzzScratchDir() + "saved.txt";
  unlink(dst.c_str());

  FUZZ_CHECK(SaveAsText(src, dst, utf8, nullptr, blockSize));
  const std::string saved = ReadWholeFile(dst);

  // Split the target at CR LF: no other CR or LF, no ESC, every line cut (a
  // line of 255 characters takes up to three bytes for each in UTF-8).
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < saved.size()) {
    const std::size_t cr = saved.find("\r\n", start);
    FUZZ_CHECK(cr != std::string::npos);  // the last line ends in CR LF too
    const std::string line = saved.substr(start, cr - start);
    FUZZ_CHECK(line.size() <= (utf8 ? 3 * kShortMax : kShortMax));
    FUZZ_CHECK(line.find_first_of("\r\n\x1b\x1a") == std::string::npos);
    lines.push_back(line);
    start = cr + 2;
  }
  const std::vector<std::string> expected = SourceLines(source);
  FUZZ_CHECK(lines.size() == expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string plain = StripAnsiColors(StripPipe(expected[i]));
    FUZZ_CHECK(lines[i] == (utf8 ? Cp437ToUtf8(plain) : plain));
  }

  // An existing target is never written over.
  struct stat first {};
  FUZZ_CHECK(stat(dst.c_str(), &first) == 0);
  int error = 0;
  FUZZ_CHECK(!SaveAsText(src, dst, utf8, &error, blockSize));
  FUZZ_CHECK(error == EEXIST);
  struct stat second {};
  FUZZ_CHECK(stat(dst.c_str(), &second) == 0);
  FUZZ_CHECK(first.st_ino == second.st_ino && first.st_size == second.st_size);
  FUZZ_CHECK(ReadWholeFile(dst) == saved);
  return 0;
}
