// Where an ANSI interpreter stands in its input: the screen interpreter and the
// document interpreter read control sequences through the same three states.
#pragma once

#include <cstdint>

namespace vora {

enum class EscapeState : uint8_t {
  Text,      // plain text: bytes are drawn or act as controls
  AfterEsc,  // an ESC was read; a "[" starts a control sequence
  Sequence,  // collecting ESC "[" parameters up to the final byte
};

}  // namespace vora
