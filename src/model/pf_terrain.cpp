// The visibility process function: its port checks, and the refusal to
// hand on a visible-area raster that nothing has computed.
#include "model/pf_terrain.h"

#include "base/low/imperror.h"
#include "base/low/progress.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_portutil.h"

namespace {

// An input port of the kind holding at least one layer (exactly one when
// single), every layer with a file and a number.
bool Holds(MPort* port, int type, bool single) {
  if (!port || port->IsOutput() || port->GetType() != type) return false;
  const int n = port->GetLayerCount(kMDefaultLayers);
  if (n < 1 || (single && n != 1)) return false;
  for (int i = 0; i < n; ++i)
    if (!port->GetLayerFile(i, kMDefaultLayers) || port->GetLayerNumber(i, kMDefaultLayers) == 0 ||
        port->GetLayerType(i, kMDefaultLayers) != type)
      return false;
  return true;
}

}  // namespace

int InviewPF(MModule* module, void* context) {
  (void)context;
  IMPProgressFunc progress = MModule::GetProgressFunction();
  if (progress && !progress(0.0, "", module->GetSelf())) IMPError(3, IMP_ERROR, "User cancelled");
  if (!Holds(module->GetNamedPort("DEMInputLayer"), kMPortRaster, true)) return 0;
  if (!Holds(module->GetNamedPort("ViewpointInputLayer"), kMPortVector, false)) return 0;
  MPort* output = module->GetNamedPort("DEMOutputLayer");
  if (!output || !output->IsOutput()) return 0;
  LogFormatted(module, "No visible-area finder is available: the visible areas were not computed.\n");
  return 0;
}
