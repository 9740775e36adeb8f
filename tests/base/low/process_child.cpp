// A program for the process tests. Its first argument says what to do:
//   exit N            end with exit code N
//   sleep             wait until it is killed
//   args FILE ...     write the further arguments to FILE, one a line
//   task              start the runtime on the parameter file and end
//                     without touching "SYSERROR"
//   return            start the runtime and end through IMPReturn
//   monitor STEPS     start the runtime, reach the progress monitor named
//                     in the parameter file and report each step (a
//                     fraction; "die" ends at once without a word,
//                     "sleep" waits until it is killed)
//   syserror N [M]    start the runtime, write N into "SYSERROR" and end
//                     with exit code M; without arguments N and M come
//                     from $ZYQ_TEST_SYSERROR and $ZYQ_TEST_EXIT (a status
//                     run passes none)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/netmonitor.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/low/startup.h"

int main(int argc, char** argv) {
  const char* what = argc > 1 ? argv[1] : "";
  const bool fromEnvironment = argc == 1 && std::getenv("ZYQ_TEST_SYSERROR");
  if (std::strcmp(what, "syserror") == 0 || fromEnvironment) {
    const char* error = fromEnvironment ? std::getenv("ZYQ_TEST_SYSERROR") : argc > 2 ? argv[2] : "0";
    const char* code = fromEnvironment ? std::getenv("ZYQ_TEST_EXIT") : argc > 3 ? argv[3] : "0";
    IMPInit("CHILD", 8 | 16, 1, argv);
    const float values[2] = {static_cast<float>(std::atof(error)), 0};
    IMPPutReal("SYSERROR", values, 2);
    IMPOpen(0);
    return code ? std::atoi(code) : 0;
  }
  if (std::strcmp(what, "exit") == 0) return argc > 2 ? std::atoi(argv[2]) : 0;
  if (std::strcmp(what, "sleep") == 0) {
    for (;;) pause();
  }
  if (std::strcmp(what, "args") == 0 && argc > 2) {
    FILE* f = std::fopen(argv[2], "w");
    if (!f) return 2;
    for (int i = 3; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return 0;
  }
  if (std::strcmp(what, "task") == 0) {
    IMPInit("CHILD", 8 | 16, argc, argv);
    return 0;
  }
  if (std::strcmp(what, "return") == 0) {
    IMPInit("CHILD", 8 | 16, argc, argv);
    IMPReturn();
  }
  if (std::strcmp(what, "monitor") == 0) {
    IMPInit("MONTASK", 8 | 16, argc, argv);
    if (!NCCEstablishLinkPRM()) return 3;
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "die") == 0) _exit(0);
      if (std::strcmp(argv[i], "sleep") == 0) {
        for (;;) pause();
      }
      NCCProgress(std::atof(argv[i]), argv[i]);
    }
    return 0;
  }
  return 1;
}
