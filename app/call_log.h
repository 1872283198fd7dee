// The sysop's record of a remote call (a BBS door or an SSH session): one line
// when the call ends, with the node, the caller's alias, when it started, how
// long it lasted, the bytes sent to the caller and why it ended.
//
//   vora: call node=3 alias="ada" start=2027-01-03T12:49:34Z duration=75s sent=48213 end=exit key
//
// The line goes to a file (--log), else to standard error where that is not
// the caller's own connection, else to the system log. It is written with
// one write() from storage prepared when the call starts, so a termination
// signal can write it from its handler.
#pragma once

#include <cstdint>
#include <string>

namespace vora {

enum class CallEnd : uint8_t { ExitKey, TimeUp, Idle, Dropped, Signal };

// Where the line goes: path when not empty (appended to, made with mode
// 0600), else standard error unless stderrIsCaller, else the system log.
// Returns "" or why path cannot be opened.
std::string OpenCallLog(const std::string& path, bool stderrIsCaller);

// The call starts now. bytesSent is read when the line is written.
void BeginCall(long node, const std::string& alias, const uint64_t* bytesSent);

// Writes the line, once; later calls do nothing. Async-signal-safe. signal
// names the signal for CallEnd::Signal.
void EndCall(CallEnd why, int signal = 0);

// The line EndCall would write, for tests: the duration and bytes given.
std::string FormatCallLine(long node, const std::string& alias, int64_t startEpochSeconds,
                           uint64_t durationSeconds, uint64_t bytes, CallEnd why, int signal);

}  // namespace vora
