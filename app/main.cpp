// vora: a disk magazine for the terminal.
#include "app/startup.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// In the page, main returns to the browser at its first wait, and its real
// return later ends nothing by itself: the page is told the status here (an
// exit elsewhere, a fatal error's, reaches it through the runtime's onExit).
EM_JS(void, vora_page_ended, (int status), { Module.onExit(status); });
#endif

int main(int argc, char** argv) {
  const int status = vora::RunMagazine(argc, argv);
#ifdef __EMSCRIPTEN__
  vora_page_ended(status);
#endif
  return status;
}
