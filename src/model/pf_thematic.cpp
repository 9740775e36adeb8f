// Area reports from a module: the input layers gathered from its ports,
// the report file opened for writing, the report run and the file closed
// on every way out.
#include "model/pf_thematic.h"

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/raster/areareport.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pf_frame.h"

namespace {

std::string Text(MModule* module, const char* name) {
  const MParameter* p = module->GetNamedParameter(name);
  return p && p->GetValue() ? p->GetValue() : "";
}

void AddPortLayers(MModule* module, const char* name, std::vector<LayerDef>& layers) {
  MPort* port = module->GetNamedPort(name);
  if (!port) return;
  for (int k = 0; k < port->GetLayerCount(kMDefaultLayers); ++k) {
    layers.emplace_back(port->GetLayerFile(k, kMDefaultLayers), port->GetLayerType(k, kMDefaultLayers),
                        port->GetLayerNumber(k, kMDefaultLayers), 0);
  }
}

}  // namespace

int AreaRepPF(MModule* module, void* context) {
  (void)context;
  std::vector<LayerDef> layers;
  AddPortLayers(module, "Input1", layers);
  AddPortLayers(module, "Input2", layers);
  if (layers.empty() || layers.size() > 2)
    IMPError(1, IMP_ERROR, "%s", NLSLookup("@MustSpecJust2RasterInputLayers:Must specifiy just 2 raster input layers"));
  const std::string name = Text(module, "Filename");
  FILE* report = DKOpen(name.c_str(), 4, "w");
  if (!report) return 0;
  // Errors unwind through this frame: the guard shuts the file on every
  // way out.
  struct Closer {
    void operator()(FILE* fp) const { DKClose(fp); }
  };
  std::unique_ptr<FILE, Closer> guard(report);
  IMPProgressFunc progress = MModule::GetProgressFunction();
  std::unique_ptr<AreaReportBase> op;
  if (layers.size() == 2)
    op = std::make_unique<AreaCrossTAB>();
  else
    op = std::make_unique<AreaReport>();
  op->SetUnits(Text(module, "Units").c_str());
  op->SetLayers(layers);
  MPort* mask = module->GetNamedPort("Bitmap");
  if (mask && mask->GetLayerCount(kMDefaultLayers) > 0)
    op->SetMask(mask->GetLayerFile(0, kMDefaultLayers), mask->GetLayerType(0, kMDefaultLayers),
                mask->GetLayerNumber(0, kMDefaultLayers), 0);
  if (progress && !progress(0.0, "", module)) IMPError(1, IMP_ERROR, "%s", NLSLookup("@UserCancelled:User cancelled"));
  op->SetOutput(report, 140, -1);
  op->SetOverlayMethod(OVERLAY_UNION);
  op->SetProgress(progress, module);
  if (!op->Run()) return 0;
  if (progress) progress(1.0, "", module);
  return 1;
}
