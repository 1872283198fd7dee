// The telnet side of a caller's connection. A telnet client keeps talking
// telnet after the BBS hands its connection to a door: option negotiation
// (IAC DO, DONT, WILL, WONT), subnegotiation (IAC SB ... IAC SE) and the data
// byte 255 sent as IAC IAC. The filter takes all of that off the input so
// that only the caller's keys reach the key decoder, answers the negotiation,
// and reads the window size from NAWS (RFC 1073), which a client sends again
// on every resize.
//
// It is a pure state machine over bytes: a sequence cut anywhere, across any
// number of reads, gives the same result as the sequence whole. CR NUL and
// CR LF pass through untouched (the key decoder reads both as Enter).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vora {

namespace telnet {
constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;
constexpr uint8_t kBinary = 0;
constexpr uint8_t kEcho = 1;
constexpr uint8_t kSga = 3;
constexpr uint8_t kNaws = 31;
}  // namespace telnet

class TelnetFilter {
 public:
  // What the door offers when it starts: it echoes, go-ahead is suppressed
  // both ways (the client sends every key at once) and it asks for the window
  // size. A client that agreed to these before (with the BBS) ignores them.
  std::string Greeting();

  // Takes bytes from the connection; the caller's data bytes are appended to data.
  void Feed(const uint8_t* bytes, std::size_t size, std::string& data);
  void Feed(std::string_view bytes, std::string& data) {
    Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), data);
  }

  // Answers to the client's negotiation, to be sent as they are (not escaped).
  std::string TakeReplies();

  // True once for each window size a NAWS gave that differs from the last
  // one taken; a size of 0 in either direction (the client does not know) is
  // not taken.
  bool TakeSize(int& cols, int& rows);

  // data as telnet sends it: every byte 255 doubled.
  static void Escape(std::string_view data, std::string& out);
  static std::string Escape(std::string_view data);

 private:
  enum class State : uint8_t { Data, Iac, Option, Sub, SubIac };
  // Each side of an option: No, Yes, or WantYes (asked, no answer yet).
  enum class Side : uint8_t { No, Yes, WantYes };

  void AfterIac(uint8_t b, std::string& data);
  void Negotiate(uint8_t command, uint8_t option);
  void EndSub();
  static bool WantHim(uint8_t option);
  static bool WantUs(uint8_t option);
  void Reply(uint8_t command, uint8_t option);

  State state_ = State::Data;
  uint8_t command_ = 0;
  // The subnegotiation being read: its option and up to kSubMax bytes after it.
  static constexpr std::size_t kSubMax = 64;
  std::string sub_;
  bool subTooLong_ = false;
  Side him_[256] = {};  // the client's options (it WILL)
  Side us_[256] = {};   // ours (we WILL)
  std::string replies_;
  int cols_ = 0, rows_ = 0;
  int takenCols_ = 0, takenRows_ = 0;
};

}  // namespace vora
