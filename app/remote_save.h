// A save in a remote session (a BBS door, an SSH session) reaches the caller:
// the text is written into the run's folder and sent to the caller's terminal
// as a ZMODEM download by lrzsz's sz, whose input and output the door relays
// over the caller's connection (through the telnet layer on telnet, as sz
// does not double the byte 255). The file is removed again whatever happens,
// so nothing of the save stays on the host.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/viewer.h"

namespace vora {

class TerminalDevice;

enum class SendOutcome : uint8_t {
  Sent,         // sz ended well: the caller's terminal has the file
  NotAccepted,  // the caller's terminal did not answer in time
  Cancelled,    // the transfer began and ended early (the caller cancelled, or it broke)
  Dropped,      // the connection went away meanwhile
  Failed,       // sz could not be started
};

// From now on the viewer's saves go to the caller of device.
void SendSavesToCaller(TerminalDevice* device);

// The sz to run: the first of "sz" and "lsz" in PATH, "" when there is none.
std::string FindSz();

// Sends the file name (inside the folder dirFd) to the caller with the sz at
// szPath. The caller's terminal must answer within answerMs; otherwise, and
// whenever the transfer does not end well, it is cancelled with the ZMODEM
// cancel sequence. bytes: what went to the caller. The screen is to be
// painted again afterwards (the device is told).
SendOutcome SendFileToCaller(TerminalDevice& device, int dirFd, const std::string& name,
                             const std::string& szPath, uint32_t answerMs, uint64_t& bytes);

// How long a caller's terminal has to answer a download.
constexpr uint32_t kAnswerMs = 5000;

}  // namespace vora
