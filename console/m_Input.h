// The keyboard object the system uses: the input driver, adding nothing.
#pragma once

#include "console/m_Input_Windows.h"

class TInput : public TInputWindows {
 public:
  using TInputWindows::TInputWindows;
};
