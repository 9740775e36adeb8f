// The merge of thematic raster polygons from a module: key fields read from
// the parameters, the output channel and its attribute layer made, and the
// raster dissolve run over them.
#include "model/pf_thmmerge.h"

#include <strings.h>

#include <cstdio>
#include <string>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "base/vector/analysis/dissolveraster.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/pf_frame.h"

namespace {

// Merges the pixel polygons of a thematic raster that agree in the chosen key fields. Control runs
// from the port through a DLWindowState: the input layer and its keys are filled in first, then
// the modes, then the output channel and its attribute layer, and last the dissolve reads that one
// state. The input definition must be complete before it is copied as the base of the output
// definition. A missing key field or input raster is reported through IMPError, while a failure to
// make the output ends with 0.
constexpr int kChannelKind = 2;

// Compares a prefix without regard to case, so "adjacent areas" matches "Adjacent". The length
// test rejects a text shorter than the word.
bool StartsWith(const std::string& text, const char* word) {
  const size_t n = std::char_traits<char>::length(word);
  return text.size() >= n && strncasecmp(text.c_str(), word, n) == 0;
}

}  // namespace

int ReadMergeAttributeFields(MModule* module, LayerDef& layer) {
  GDBLayer_t* table = layer.GetGDBLayer();
  int count = 0;
  for (int k = 1; k <= 10; ++k) {
    const std::string name = MParameterText(module, ("FieldName" + std::to_string(k)).c_str());
    if (name.empty()) continue;
    // A channel without an attribute layer gives -1 here, so its first named field fails just as
    // an unknown name does.
    const int field = table ? GDBGetFieldIndex(table, name.c_str()) : -1;
    if (field < 0) return 0;
    layer.SetAttDef(field, AGGR_BASED_ON, -1, nullptr, GDBField{});
    ++count;
  }
  return count > 0 ? 1 : 0;
}

int THMRMerPF(MModule* module, void* context) {
  (void)context;
  MPort* inputPort = MRequirePort(module, "ThematicRaster");
  FILE* in = inputPort->GetLayerCount(kMDefaultLayers) > 0 ? inputPort->GetLayerFile(0, kMDefaultLayers) : nullptr;
  if (!in) IMPError(-1, IMP_ERROR, "Port %s holds no raster.\n", inputPort->GetName());
  const int inChannel = inputPort->GetLayerNumber(0, kMDefaultLayers);
  DLWindowState state;
  state.InputLayer.Set(in, kChannelKind, inChannel, 0);
  if (!ReadMergeAttributeFields(module, state.InputLayer)) IMPError(3, IMP_ERROR, "Cannot find attribute fields");
  // Text that does not begin with "Adjacent", an empty one included, takes mode 2.
  state.DissolveMode = StartsWith(MParameterText(module, "method"), "Adjacent") ? 0 : 2;
  GDBLayer_t* table = state.InputLayer.GetGDBLayer();
  // No parameter decides this: a selection of at least one record on the attribute layer limits
  // the merge to it.
  state.SelectedOnly = table && GDBGetLayerSelectionCount(table) > 0 ? 1 : 0;
  state.DiagonalConnect = StartsWith(MParameterText(module, "JoinAtDiagonal"), "YES") ? 1 : 0;

  MPort* output = MRequirePort(module, "Output");
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  GDBProjectionIO(in, 0, &georef);
  // The output takes the size, pixel type and georeferencing of the input, so its pixels lie on
  // the same grid.
  if (output->SetupRasterLayers(1, GDBChanXSize(in), GDBChanYSize(in), GDBChanType(in, inChannel), &georef) < 1)
    return 0;
  FILE* out = output->GetLayerFile(0, kMDefaultLayers);
  const int outChannel = output->GetLayerNumber(0, kMDefaultLayers);
  state.ExistingOutputLayer = GDBCreateLayer(out, "Attributes", "Attributes", "");
  if (!state.ExistingOutputLayer) return 0;
  state.OutputLayer = state.InputLayer;
  state.OutputLayer.Set(out, kChannelKind, outChannel, 0);

  // The result is declared outside the block so that it outlives the dissolve object, which is
  // destroyed before the description and history are written.
  GDBLayer_t* result = nullptr;
  {
    DLRasterLayer dissolve(&state);
    dissolve.SetModelCalling(1);
    if (!dissolve.IsChannelTreatable())
      IMPError(3, IMP_ERROR,
               "No Metadata for NO_DATA_VALUE 0r pixel value exists without a corresponding attribute "
               "record");
    PMInitialize(1);
    result = dissolve.StartDissolve();
    PMEndProcess();
  }
  if (!result) return 0;
  char description[] = "POLYMERGE result";
  GDBChanDescIO(out, 1, outChannel, description);
  GDBWriteHistory(out, kChannelKind, outChannel, "Created by the POLYMERGE Operation");
  module->SetProgress(1.01, "");
  PMDebugReport();
  fpDumpFiles();
  return 1;
}
