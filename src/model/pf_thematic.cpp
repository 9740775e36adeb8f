// Thematic raster overlays from a module: area reports written to a text
// file closed on every way out, the unique-condition combination of
// several rasters and the join or stamp of two, each into a new channel.
#include "model/pf_thematic.h"

#include <strings.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/raster/areareport.h"
#include "base/raster/joinrasters.h"
#include "base/raster/uniqcondition.h"
#include "base/render/objects/tyrntilemanager.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_frame.h"

namespace {

// A missing parameter and one without a value both give an empty string, so callers can compare
// the result without testing for null.
std::string Text(MModule* module, const char* name) {
  const MParameter* p = module->GetNamedParameter(name);
  return p && p->GetValue() ? p->GetValue() : "";
}

// Appends the raster layers of the input port; refuses, adding nothing,
// an output port, a layer that is no image channel, or a list that would
// then hold more than two layers.
int AddRasterPortLayers(MPort* port, std::vector<LayerDef>& layers) {
  // A missing port counts as success and adds nothing, which makes each input port optional on its
  // own. Callers must look at the number of layers afterwards.
  if (!port) return 1;
  const int n = port->GetLayerCount(kMDefaultLayers);
  // The limit covers both ports together: with one layer already in the list, a port of two would
  // make three and is refused.
  if (port->IsOutput() || layers.size() + static_cast<size_t>(n) > 2) return 0;
  // The types are tested in a pass of their own, before the first append, so that a bad second
  // layer cannot leave the first one in the list.
  for (int k = 0; k < n; ++k)
    if (port->GetLayerType(k, kMDefaultLayers) != kMPortRaster) return 0;
  for (int k = 0; k < n; ++k)
    layers.emplace_back(port->GetLayerFile(k, kMDefaultLayers), LAYERDEF_IMAGE,
                        port->GetLayerNumber(k, kMDefaultLayers), 0);
  return 1;
}

// Called before the run starts, so that a cancel at this point raises the error before any pixel
// is processed. Without a callback it does nothing.
void Started(MModule* module, IMPProgressFunc progress) {
  if (progress && !progress(0.0, "", module)) IMPError(1, IMP_ERROR, "%s", NLSLookup("@UserCancelled:User cancelled"));
}

// A new output channel of the type on the cleared output port, shaped and
// georeferenced like the file; its file and channel, or null.
FILE* OutputChannel(MPort* output, FILE* like, int type, int* channel) {
  // Clearing first makes the new channel layer 0 of the port, which is the one read back below.
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  ProjInfo_t georef{};
  GDBProjectionIO(like, 0, &georef);
  // Operations pass their own output type here; one outside 1 to 4 falls back to a 32-bit real
  // channel.
  if (type < 1 || type > 4) type = GDB_CHAN_32R;
  if (!output->SetupRasterLayers(1, GDBChanXSize(like), GDBChanYSize(like), type, &georef)) return nullptr;
  *channel = output->GetLayerNumber(0, kMDefaultLayers);
  return output->GetLayerFile(0, kMDefaultLayers);
}

// The first layer of the mask port as the operation's mask.
void SetPortMask(LayerOverlay& op, MModule* module, int type) {
  // The mask is optional: without the port or a layer in it the operation runs unmasked. A type of
  // 0 takes the kind of the port's layer, as the area report does; the other callers force a
  // bitmap.
  MPort* mask = module->GetNamedPort("Bitmap");
  if (mask && mask->GetLayerCount(kMDefaultLayers) > 0)
    op.SetMask(mask->GetLayerFile(0, kMDefaultLayers), type ? type : mask->GetLayerType(0, kMDefaultLayers),
               mask->GetLayerNumber(0, kMDefaultLayers), 0);
}

}  // namespace

// Collects the layers, opens the report and lets the layer count choose the operation. The inputs
// are checked before the file is opened, so a refused layer list does not touch the report file.
int AreaRepPF(MModule* module, void* context) {
  (void)context;
  std::vector<LayerDef> layers;
  if (!AddRasterPortLayers(module->GetNamedPort("Input1"), layers) ||
      !AddRasterPortLayers(module->GetNamedPort("Input2"), layers))
    return 0;
  // Only an empty list is stopped here; a single layer goes on to the area report.
  if (layers.empty())
    IMPError(1, IMP_ERROR, "%s", NLSLookup("@MustSpecJust2RasterInputLayers:Must specifiy just 2 raster input layers"));
  const std::string name = Text(module, "Filename");
  FILE* report = DKOpen(name.c_str(), 4, "w");
  if (!report) return 0;
  // Errors unwind through this frame: the guard shuts the file on every
  // way out.
  struct Closer {
    void operator()(FILE* fp) const { DKClose(fp); }
  };
  // The guard takes the file directly after the null test, so the early return after a failed run
  // closes it as well as an error does.
  std::unique_ptr<FILE, Closer> guard(report);
  IMPProgressFunc progress = MModule::GetProgressFunction();
  std::unique_ptr<AreaReportBase> op;
  // Both operations are driven through their common base, so the settings below apply to either.
  if (layers.size() == 2)
    op = std::make_unique<AreaCrossTAB>();
  else
    op = std::make_unique<AreaReport>();
  op->SetUnits(Text(module, "Units").c_str());
  op->SetLayers(layers);
  SetPortMask(*op, module, 0);
  Started(module, progress);
  op->SetOutput(report, 140, -1);
  op->SetOverlayMethod(OVERLAY_UNION);
  op->SetProgress(progress, module);
  if (!op->Run()) return 0;
  if (progress) progress(1.0, "", module);
  return 1;
}

// The first input layer sets the size and georeferencing of the output. The attribute table is
// created in the output file and joined to the new channel before the run.
int ThmrCMBPF(MModule* module, void* context) {
  (void)context;
  MPort* input = module->GetNamedPort("Input");
  if (!input || input->IsOutput() || input->GetLayerCount(kMDefaultLayers) < 2) return 0;
  FILE* first = input->GetLayerFile(0, kMDefaultLayers);
  if (!first) return 0;
  // Only the first character counts: "1" and "1 x" switch the selection on, while "0" and a
  // missing parameter leave it off.
  const int selection = Text(module, "UseSelection").rfind('1', 0) == 0;
  std::vector<LayerDef> layers;
  for (int k = 0; k < input->GetLayerCount(kMDefaultLayers); ++k) {
    const int number = input->GetLayerNumber(k, kMDefaultLayers);
    // One layer without a number refuses the whole run, before the output port has been touched.
    if (number == 0) return 0;
    layers.emplace_back(input->GetLayerFile(k, kMDefaultLayers), LAYERDEF_IMAGE, number, selection);
  }
  MPort* output = module->GetNamedPort("Output");
  if (!output || !output->IsOutput()) return 0;
  const std::string method = Text(module, "method");
  OverlayMethod overlay = OVERLAY_UNION;
  // Compares only the leading letters and ignores case, so "UNION" and "Union all" both match.
  // Anything else, an empty method included, is an error and not a default.
  if (strncasecmp(method.c_str(), "Union", 5) == 0)
    overlay = OVERLAY_UNION;
  else if (strncasecmp(method.c_str(), "Intersection", 12) == 0)
    overlay = OVERLAY_INTERSECTION;
  else
    IMPError(1, IMP_ERROR, "No overlay method");
  IMPProgressFunc progress = MModule::GetProgressFunction();
  UniqConditionRaster op;
  op.SetLayers(layers);
  op.SetGeography(1);
  op.SetOverlayMethod(overlay);
  op.SetExecuteMethod(EXECUTE_PIXEL_BY_PIXEL);
  op.SetParameters(1, 1, 1);
  int channel = 0;
  // The operation has its layers and parameters by now, and is asked for its channel type before
  // the channel is made. Keep this order when adding settings.
  FILE* fp = OutputChannel(output, first, op.OutputLayerSubType(), &channel);
  if (!fp) return 0;
  GDBLayer_t* table = GDBCreateLayer(fp, "Attributes", "Raster Attributes", "");
  if (!table) return 0;
  GDBRasterAddJoin(fp, channel, table, -1);
  op.SetOutput(fp, LAYERDEF_IMAGE, channel);
  SetPortMask(op, module, kMPortBitmap);
  Started(module, progress);
  op.SetProgress(progress, module);
  if (!op.Run()) return 0;
  if (progress) progress(1.0, "", module);
  return 1;
}

// Takes exactly two layers, notes which ports need reprojecting, and makes the output on the grid
// of one of the two. The output port is cleared only after the layers and the method have been
// accepted.
int RflovrPF(MModule* module, void* context) {
  (void)context;
  std::vector<LayerDef> layers;
  MPort* inputs[2] = {module->GetNamedPort("Input1"), module->GetNamedPort("Input2")};
  bool reproject[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    MPort* port = inputs[i];
    // A port may hold an internal and an external version of its layer. Reprojection is wanted
    // when they differ in file or number; the same channel in both lists needs none.
    if (port && port->GetLayerCount(kMInternalLayers) > 0)
      reproject[i] = port->GetLayerFile(0, kMInternalLayers) != port->GetLayerFile(0, kMExternalLayers) ||
                     port->GetLayerNumber(0, kMInternalLayers) != port->GetLayerNumber(0, kMExternalLayers);
    if (!AddRasterPortLayers(port, layers)) return 0;
  }
  // The two may come from one port: "Input1" with two layers and no "Input2" passes.
  if (layers.size() != 2) return 0;
  // The layer picked here lends the output its size and georeferencing, through OutputChannel
  // below.
  const LayerDef grid = RasterOverlay::GetMinSizeLayer(layers);
  const std::string method = Text(module, "method");
  int join = 1;
  // The whole word must match apart from case, unlike the prefix test in ThmrCMBPF: "Joined" is an
  // error here.
  if (strcasecmp(method.c_str(), "Join") == 0)
    join = 1;
  else if (strcasecmp(method.c_str(), "Stamp") == 0)
    join = 0;
  else
    IMPError(1, IMP_ERROR, "No overlay method");
  IMPProgressFunc progress = MModule::GetProgressFunction();
  JoinRasters op;
  for (const LayerDef& def : layers) op.SetLayer(def.GetFILEPtr(), LAYERDEF_IMAGE, def.GetIndex(), 0);
  SetPortMask(op, module, kMPortBitmap);
  Started(module, progress);
  op.SetParameters(join);
  op.SetExecuteMethod(EXECUTE_RLE);
  // A flag is set only for a port that exists and has an internal layer, so the pointers need no
  // further test.
  for (int i = 0; i < 2; ++i)
    if (reproject[i])
      op.SetReProject(inputs[i]->GetLayerFile(0, kMInternalLayers), inputs[i]->GetLayerFile(0, kMExternalLayers),
                      inputs[i]->GetLayerNumber(0, kMExternalLayers));
  MPort* output = module->GetNamedPort("Output");
  if (!output || !output->IsOutput()) return 0;
  int channel = 0;
  FILE* fp = OutputChannel(output, grid.GetFILEPtr(), op.OutputLayerSubType(), &channel);
  if (!fp) return 0;
  op.SetOutput(fp, LAYERDEF_IMAGE, channel);
  op.SetOverlayMethod(OVERLAY_UNION);
  op.SetProgress(progress, module);
  // A default manager that already exists is kept; one is set up only when there is none, and this
  // has to happen before the run.
  if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
  if (!op.Run()) return 0;
  // Written after the run has succeeded, so a failed overlay gets no history entry.
  MWriteHistoryOnce(fp, kMPortRaster, channel, "Created by the THMROVL operation");
  if (progress) progress(1.0, "", module);
  return 1;
}
