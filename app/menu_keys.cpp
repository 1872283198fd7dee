#include "app/menu_keys.h"

namespace vora {

namespace {
TBarKeyProc g_handler = nullptr;
}  // namespace

void SetMenuKeyHandler(TBarKeyProc handler) {
  g_handler = handler;
}

TBarKeyProc MenuKeyHandler() {
  return g_handler;
}

}  // namespace vora
