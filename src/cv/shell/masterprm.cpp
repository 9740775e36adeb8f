// Writes the installation's master parameter file "PRM.PRM" into the
// folder named by the first argument, with the runtime's own writer.
#include <unistd.h>

#include <cstdio>

#include "base/low/environment.h"
#include "base/low/startup.h"

int main(int argc, char** argv) {
  if (argc != 2 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: %s FOLDER (an existing folder)\n", argc > 0 ? argv[0] : "masterprm");
    return 2;
  }
  std::remove("PRM.PRM");
  char* none[] = {argv[0], nullptr};
  IMPInit("masterprm", 16, 1, none);
  return IMPCreate() ? 0 : 1;
}
