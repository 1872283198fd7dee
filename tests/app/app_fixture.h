// A memory-device screen and keyboard for the application's tests.
#pragma once

#include <string>

#include "tests/support/screen_fixture.h"

namespace vora {

class AppTest : public ConsoleTest {
 protected:
  // The characters the console shows on row y (1-based), NUL as blank.
  std::string RowText(int y) const { return dev.RowText(y - 1); }
};

}  // namespace vora
