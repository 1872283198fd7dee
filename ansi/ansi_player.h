// The screen file player: streams a file through the ANSI interpreter in blocks
// of 4096 bytes, turns pipe colour codes into colour sequences, pauses every
// Pace bytes so the art builds up visibly, and lets the reader change the pace
// or stop with the keyboard.
#pragma once

#include <cstdint>
#include <string>

namespace vora {

inline constexpr int32_t kPlayBlockSize = 4096;

// The file side of one play: the block being played and the bytes given back.
struct AnsiPlay {
  AnsiPlay() = default;
  explicit AnsiPlay(int fd) : File(fd) {}
  AnsiPlay(const AnsiPlay&) = delete;
  AnsiPlay& operator=(const AnsiPlay&) = delete;

  int File = -1;  // open for reading; the play's owner closes it
  char BlockBuf[kPlayBlockSize] = {};
  int32_t BlockLen = 0;   // bytes the last read delivered
  uint16_t BlockPos = 0;  // 1-based position in BlockBuf of the byte read last; 0 after a read
  uint16_t LastPos = 0;   // position in its block of the byte ReadChar returned last
  bool AtEnd = false;     // the file has no more bytes (or could not be read further)
  bool Done = false;      // end of file reached, or the stop key
  int32_t Pace = 0;

  // Bytes given back by a pipe test that found no code, each with the position
  // it had in its block, so a code split across two blocks reads as if whole.
  struct Pushed {
    char Ch;
    uint16_t Pos;
  };
  Pushed Back[2] = {};
  int BackCount = 0;  // Back[BackCount - 1] is returned next
};

// Plays the file at the given pace (pause 6 ms whenever the position of a
// step's first byte in its block is a multiple of pace; 0 or less: never).
// Ends at a Ctrl-Z, the end of the file or ESC. A file that cannot be opened
// shows "File <name> not found." and nothing else.
void PlayAnsiFile(const std::string& FileName, int32_t Pace);
// The pace the "/" key sets during a play (0 until set: no pauses).
void SetSlashPace(int32_t pace);

// Reads the next block (or meets the end of the file) and takes its first byte.
char ReadBlock(AnsiPlay& play);

// The next byte of the file; the end of the file reads as Ctrl-Z and sets Done.
// Inline: it runs once for every byte of every screen.
inline char ReadChar(AnsiPlay& play) {
  if (play.BackCount > 0) {
    const AnsiPlay::Pushed& b = play.Back[--play.BackCount];
    play.LastPos = b.Pos;
    return b.Ch;
  }
  if (play.BlockPos >= play.BlockLen) return ReadBlock(play);
  ++play.BlockPos;
  play.LastPos = play.BlockPos;
  return play.BlockBuf[play.BlockPos - 1];
}
// Gives a byte back: the next ReadChar returns it (at most two are held).
void UnreadChar(AnsiPlay& play, char ch, uint16_t pos);

// The ANSI colour text for pipe code n (0 to 23), made from the screen's current
// attribute so that a foreground code keeps the background.
std::string PipeToSgr(uint8_t n);

}  // namespace vora
