// Range classification: the range map from a lookup table segment or the
// boundary parameters, the row loop that writes each pixel's class, and
// "Classify", which makes the output channel and runs them.
#include "model/pf_classify.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "base/raster/ratimage.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlut.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"

namespace {

// Replaces each pixel value by the class of the first upper bound at or above it. Classify
// prepares the output raster and fills the range map through one of the two FillClassRangeMap
// overloads, from a lookup table if one is connected and otherwise from the boundary parameters.
// It then settles the background value and passes all of it to ClassifyRaster, which does the
// pixel work.
const MParameter* Valued(MModule* module, const char* name) {
  const MParameter* p = module->GetNamedParameter(name);
  return p && p->HasValue() ? p : nullptr;
}

}  // namespace

int FillClassRangeMap(ClassRangeMap& map, MModule* module, MPort* lookupTable) {
  // Each lookup leans on the one before it, and a break anywhere in the chain ends in a null table
  // and the result 0.
  FILE* fp = lookupTable ? lookupTable->GetLayerFile(0, kMDefaultLayers) : nullptr;
  TYRNFile* file = fp ? fp2TYRNFile(fp) : nullptr;
  auto* layer =
      file ? dynamic_cast<TYRNLUTLayer*>(file->GetLayerRef(170, lookupTable->GetLayerNumber(0, kMDefaultLayers)))
           : nullptr;
  const TYRNLUT* table = layer ? layer->GetLUTRef() : nullptr;
  if (!table) return 0;
  if (table->GetSize() < 1) {
    module->WriteToLog("The LUT that was provided is empty.\n", 1);
    return 0;
  }
  const TYRNLUTEntry* entries = table->GetEntriesRef();
  if (!entries) {
    const std::string text = "The LUT that was provided was supposed to have " + std::to_string(table->GetSize()) +
                             " entries, but appears to be empty.\n";
    module->WriteToLog(text.c_str(), 1);
    return 0;
  }
  // The map sorts by bound, so the order of the entries does not matter, except that the last of
  // several entries with the same bound wins.
  for (int k = 0; k < table->GetSize(); ++k) map[entries[k].dfBoundary] = entries[k].dfValue;
  return 1;
}

int FillClassRangeMap(ClassRangeMap& map, MModule* module) {
  for (int n = 1; n <= 5; ++n) {
    const std::string name = "Buffer" + std::to_string(n) + "Boundary";
    // Unset boundaries leave gaps without renumbering: with Buffer1Boundary 10 and Buffer3Boundary
    // 50, a pixel of 30 gets class 3. If two boundaries are equal, the higher number stays.
    if (const MParameter* p = Valued(module, name.c_str())) map[p->GetDoubleValue()] = n;
  }
  return 1;
}

int ClassifyRaster(FILE* input, int inputChannel, FILE* output, int outputChannel, const ClassRangeMap& map,
                   IMPProgressFunc progress, void* monitor, double background) {
  auto in =
      std::make_unique<RATProcessingImage>(input, inputChannel, 0, RAT_BUFFER_LINES, -1, nullptr, "ClassifyImageIn");
  auto out =
      std::make_unique<RATProcessingImage>(output, outputChannel, 0, RAT_BUFFER_LINES, -1, nullptr, "ClassifyImageOut");
  if (!in->IsInitialized() || !out->IsInitialized()) return 0;
  if (!progress) progress = IMPDummyProgress;
  const int width = in->ChanXSize(), height = in->ChanYSize();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double v = 0;
      in->GetValue(x, y, v);
      // With bounds 10 to class 1 and 20 to class 2, a value of 10 gives 1, 10.5 gives 2 and 25
      // gives the background. The lowest range has no lower limit, so -100 gives 1 as well.
      const auto at = map.lower_bound(v);
      out->SetValue(x, y, at == map.end() ? background : at->second);
    }
    if (!progress(static_cast<double>(y + 1) / height, "Classifying", monitor))
      IMPError(3, IMP_ERROR, "User cancelled");
  }
  // Both images are closed before the end is reported and before the caller goes on with the
  // output file.
  in.reset();
  out.reset();
  progress(1.0, "Finished", monitor);
  return 1;
}

int Classify(MModule* module, void* context) {
  (void)context;
  IMPProgressFunc progress = MModule::GetProgressFunction();
  if (progress) progress(0.0, "", module);
  if (!module->AreMandatoryPortsConnected()) return 0;
  MPort* input = module->GetNamedPort("InputRaster");
  MPort* table = module->GetNamedPort("InputLookUpTable");
  MPort* output = module->GetNamedPort("OutputRaster");
  const bool haveInput = input && input->IsConnected() && input->GetLayerFile(0, kMDefaultLayers);
  FILE* in = haveInput ? input->GetLayerFile(0, kMDefaultLayers) : nullptr;
  const int channel = haveInput ? input->GetLayerNumber(0, kMDefaultLayers) : 0;
  if (output) output->ClearLayers(kMDefaultLayers);
  if (!output || !output->IsConnected()) return 0;
  if (!haveInput) {
    module->WriteToLog("The raster to be classified was not provided.\n", 1);
    return 0;
  }
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  GDBProjectionIO(in, 0, &georef);
  // The output takes over the input's size, channel type and georeferencing, so the class values
  // have to fit the input's type.
  if (!output->SetupRasterLayers(1, GDBChanXSize(in), GDBChanYSize(in), GDBChanType(in, channel), &georef)) return 0;
  ClassRangeMap map;
  if (table && table->IsConnected() && table->GetLayerCount(kMDefaultLayers) > 0) {
    // A table that cannot be used ends the run; the boundary parameters are not tried in its
    // place.
    if (!FillClassRangeMap(map, module, table)) return 0;
  } else {
    FillClassRangeMap(map, module);
  }
  // The BackGround parameter comes first, then the channel's NO_DATA_VALUE entry, then 0. An entry
  // that is not a number also becomes 0 through atof.
  double background = 0;
  if (const MParameter* p = Valued(module, "BackGround")) {
    background = p->GetDoubleValue();
  } else if (const char* entry = GDBFetchMetaDataEntry(in, 2, channel, "NO_DATA_VALUE")) {
    if (*entry) background = std::atof(entry);
  }
  FILE* out = output->GetLayerFile(0, kMDefaultLayers);
  const int outChannel = output->GetLayerNumber(0, kMDefaultLayers);
  const int result = ClassifyRaster(in, channel, out, outChannel, map, progress, module, background);
  char description[] = "Classified Raster";
  GDBChanDescIO(out, 1, outChannel, description);
  return result;
}
