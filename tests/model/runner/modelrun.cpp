// Loads a model file and runs it, the way the editor's run button does,
// with one process function of the tests registered under "RunnerInvertPF":
//   modelrun <installation> <module definitions> <model file>
// Exit code 0 when every module ran, 1 when one failed (its log on the
// standard error), 2 when the model could not be loaded.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/environment.h"
#include "base/low/startup.h"
#include "base/xom/dispatcher.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/pfuncman.h"

namespace {

// Every 8-bit value v of the input layers becomes 255 - v in the output
// layer of the same position.
int InvertPF(MModule* module, void*) {
  MPort* in = module->GetNamedPort("In1");
  MPort* out = module->GetNamedPort("Out1");
  if (!in || !out) return 0;
  for (int i = 0; i < in->GetLayerCount(kMDefaultLayers); ++i) {
    FILE* source = in->GetLayerFile(i, kMDefaultLayers);
    FILE* target = out->GetLayerFile(i, kMDefaultLayers);
    int from = in->GetLayerNumber(i, kMDefaultLayers), to = out->GetLayerNumber(i, kMDefaultLayers);
    if (!source || !target) return 0;
    int width = GDBChanXSize(source);
    std::vector<uint8_t> line(width);
    for (int y = 0; y < GDBChanYSize(source); ++y) {
      GDBByteChanIO(source, 0, 0, y, width, 1, line.data(), width, 1, 1, &from);
      for (uint8_t& v : line) v = static_cast<uint8_t>(255 - v);
      GDBByteChanIO(target, 1, 0, y, width, 1, line.data(), width, 1, 1, &to);
    }
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: modelrun <installation> <module definitions> <model file>\n");
    return 2;
  }
  char* args[] = {argv[0], const_cast<char*>("-loadmodules"), argv[2], nullptr};
  IMPInit("modelrun", 0, 3, args);
  IMPSetZYQHome(argv[1]);
  ALLRegister();
  int rc = 0;
  {
    XOMDispatcher dispatcher;
    dispatcher.InstallAppDispatcher([](int) { return 0; });
    RegisterProcessFunction("RunnerInvertPF", "", InvertPF);
    MStaticModule::GetStaticModuleList();
    {
      MModel model(nullptr, nullptr);
      if (!model.LoadModel(argv[3])) return 2;
      model.Execute();
      for (int i = 0; i < model.GetModuleCount(); ++i) {
        MModule* module = model.GetModuleAt(i, 0);
        if (!module->IsFailed() && !module->IsDirty()) continue;
        std::fprintf(stderr, "module %s did not run:%s\n", module->GetShortName(), module->GetLog());
        rc = 1;
      }
    }
    dispatcher.DispatchLoop(EvAllButLowest);
  }
  return rc;
}
