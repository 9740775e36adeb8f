// The start-up benchmark's baseline: a program linking the same shared
// libraries as the main program that returns from main at once.
#include "base/low/environment.h"
#include "platform/nw/nw.h"
#include "wux/win/winmain.h"

int main() {
  // Referenced so that the linker keeps every library as the program does.
  volatile auto keepToolkit = &WUXProcessEvent;
  volatile auto keepCore = &IMPGetMajorRev;
  volatile auto keepWindows = &NWGetModuleHandle;
  (void)keepToolkit;
  (void)keepCore;
  (void)keepWindows;
  return 0;
}
