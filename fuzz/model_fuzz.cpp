// Model files: loaded into a model made of a small library of module
// kinds, its events dispatched, and freed.
#include <string>

#include "fuzzprogram.h"
#include "model/m_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XOMDispatcher* dispatcher = fuzz::ModelLibrary();
  const std::string path = fuzz::Put("model.mod", data, size);
  {
    MModel model(nullptr, nullptr);
    IMPTrap([&] { model.LoadModel(path.c_str()); });
  }
  dispatcher->DispatchLoop(EvAllButLowest);
  return 0;
}
