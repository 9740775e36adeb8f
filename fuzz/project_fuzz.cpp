// Project files: loaded under the program's application object with the
// map model's classes and links installed as the program installs them,
// then dropped again (the application's project goes with it).
#include "cv/mapmodel/project.h"
#include "fuzzprogram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TKVApp* app = fuzz::ProgramApp();
  const std::string path = fuzz::Put("project.gpr", data, size);
  IMPTrap([&] { LoadProject(path.c_str()); });
  IMPTrap([&] { app->SetProject(nullptr); });
  return 0;
}
