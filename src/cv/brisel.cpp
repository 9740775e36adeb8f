// The program's entry on this host: the arguments go to the toolkit's
// start entry word for word, then to the program's main.
#include <cstdio>
#include <cstdlib>

#include "cv/shell/startup.h"
#include "cv/shell/usage.h"
#include "platform/nw/nw.h"
#include "wux/win/winmain.h"

int main(int argc, char** argv) {
  // Asked what it takes, the program answers and ends before it touches a
  // window system, a parameter file or the user's preferences.
  if (BriselAsksForHelp(argc, argv)) {
    BriselPrintUsage(stdout);
    return 0;
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) std::fputs("brisel: DISPLAY is not set; running without a window system.\n", stderr);
  WuxWinMain(NWGetModuleHandle(), argc, argv);
  return BriselMain(argc, argv);
}
