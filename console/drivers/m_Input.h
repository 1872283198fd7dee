// The keyboard object the system uses: the input driver, adding nothing.
#pragma once

#include "console/drivers/m_Input_Windows.h"

namespace vora {

class TInput : public TInputWindows {
 public:
  using TInputWindows::TInputWindows;
};

}  // namespace vora
