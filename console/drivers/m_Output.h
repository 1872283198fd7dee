// The screen object the system uses: the output driver, adding nothing.
#pragma once

#include "console/drivers/m_Output_Windows.h"

namespace vora {

class TOutput : public TOutputWindows {
 public:
  using TOutputWindows::TOutputWindows;
};

}  // namespace vora
