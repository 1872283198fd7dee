// The telnet layer: bytes from a caller's connection in, the caller's data,
// the door's answers and the window size out. Cut into pieces anywhere, the
// stream must give exactly what it gives whole; the answers are well-formed
// three-byte commands, never more than one per command read; and what
// Escape makes of any data reads back as that data.
//
// Input (option bytes from the end):
//   8 bytes   where the bytes are cut into pieces
//   the rest  the connection's bytes
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/terminal/telnet_filter.h"
#include "tests/fuzz/fuzz_support.h"

using namespace vora;

namespace {

struct Outcome {
  std::string Data;
  std::string Replies;
  std::vector<std::pair<int, int>> Sizes;
};

Outcome Run(const std::vector<std::string>& pieces) {
  TelnetFilter f;
  Outcome o;
  for (const std::string& p : pieces) {
    f.Feed(p, o.Data);
    o.Replies += f.TakeReplies();
    int cols = 0, rows = 0;
    if (f.TakeSize(cols, rows)) {
      FUZZ_CHECK(cols > 0 && rows > 0 && cols <= 65535 && rows <= 65535);
      o.Sizes.emplace_back(cols, rows);
    }
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider fdp(data, size);
  uint8_t cuts[8] = {};
  for (uint8_t& c : cuts) c = fdp.ConsumeIntegral<uint8_t>();
  const std::string bytes = fdp.ConsumeRemainingBytesAsString();

  const Outcome whole = Run({bytes});
  // Each answer is IAC, a negotiation command and the option.
  FUZZ_CHECK(whole.Replies.size() % 3 == 0);
  for (std::size_t i = 0; i < whole.Replies.size(); i += 3) {
    FUZZ_CHECK(static_cast<uint8_t>(whole.Replies[i]) == telnet::kIac);
    const auto cmd = static_cast<uint8_t>(whole.Replies[i + 1]);
    FUZZ_CHECK(cmd >= telnet::kWill && cmd <= telnet::kDont);
  }
  FUZZ_CHECK(whole.Data.size() <= bytes.size());

  std::vector<std::string> pieces;
  std::size_t at = 0;
  for (const uint8_t c : cuts) {
    if (at >= bytes.size()) break;
    const std::size_t n = std::min<std::size_t>(c, bytes.size() - at);
    pieces.push_back(bytes.substr(at, n));
    at += n;
  }
  pieces.push_back(bytes.substr(at));
  const Outcome cut = Run(pieces);
  FUZZ_CHECK(cut.Data == whole.Data);
  FUZZ_CHECK(cut.Replies == whole.Replies);
  // The last size is the same; pieces may only see sizes whole does not
  // skip (whole takes the last of one read).
  FUZZ_CHECK(cut.Sizes.empty() == whole.Sizes.empty());
  if (!whole.Sizes.empty()) FUZZ_CHECK(cut.Sizes.back() == whole.Sizes.back());

  TelnetFilter back;
  std::string read;
  back.Feed(TelnetFilter::Escape(bytes), read);
  FUZZ_CHECK(read == bytes);
  FUZZ_CHECK(back.TakeReplies().empty());
  return 0;
}
