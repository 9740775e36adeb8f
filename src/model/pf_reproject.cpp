// Reprojection and vector buffering in a model: the ports' layers handed
// to the warper and to the buffer burner, whose results decide the
// module's.
#include "model/pf_reproject.h"

#include <strings.h>

#include <cmath>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/geomodel/warp.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "base/raster/warpoptions.h"
#include "base/vector/geometry/vecbuffer.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pf_frame.h"

namespace {

int Progress(MModule* module, double fraction, const char* text) {
  IMPProgressFunc progress = MModule::GetProgressFunction();
  return progress ? progress(fraction, text, module) : 1;
}

FILE* FirstFile(MPort* port) {
  FILE* fp = port->GetLayerFile(0, kMDefaultLayers);
  if (!fp) IMPError(-1, IMP_ERROR, "Port %s holds no layer.\n", port->GetName());
  return fp;
}

}  // namespace

int ReprojectImagePF(MModule* module, void*) {
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  const int n = input->GetLayerCount(kMDefaultLayers);
  if (n <= 0) IMPError(-1, IMP_ERROR, "Port Input holds no layer.\n");
  if (output->GetLayerCount(kMDefaultLayers) < n)
    IMPError(-1, IMP_ERROR, "Port Output holds %d layers for %d input layers.\n",
             output->GetLayerCount(kMDefaultLayers), n);
  std::vector<int32_t> in, out;
  for (int i = 0; i < n; ++i) {
    in.push_back(input->GetLayerNumber(i, kMDefaultLayers));
    out.push_back(output->GetLayerNumber(i, kMDefaultLayers));
  }
  WarpOptions options;
  InitWarpOptions(&options);
  options.inputFile = FirstFile(input);
  options.outputFile = FirstFile(output);
  options.channelCount = n;
  options.inputChannels = in.data();
  options.outputChannels = out.data();
  options.resampling = 3;
  options.transform = IdentityTransform;
  options.transformData = nullptr;
  return WarpImage(&options) ? 1 : 0;
}

int MVBufferPF(MModule* module, void*) {
  MPort* raster = MRequirePort(module, "InputRaster");
  MPort* features = MRequirePort(module, "VecFeatures");
  MPort* result = MRequirePort(module, "Result1");
  FILE* source = FirstFile(raster);
  FILE* target = FirstFile(result);
  FILE* vectors = FirstFile(features);
  const int sourceChannel = raster->GetLayerNumber(0, kMDefaultLayers);
  const int targetChannel = result->GetLayerNumber(0, kMDefaultLayers);
  double width = MRequireParameter(module, "BufferWidth")->GetDoubleValue();
  const double burn = MRequireParameter(module, "BurnValue")->GetDoubleValue();

  Progress(module, 0, "Copy InputRaster to Result");
  // The copy traps its own errors; a failure shows as a trapped error.
  IMPSetErrno(0);
  GDBChanCopy(source, nullptr, sourceChannel, target, nullptr, targetChannel, 0, nullptr, nullptr, nullptr);
  if (IMPErrno() != 0) {
    module->WriteToLog("The input raster could not be copied to the result.\n", 0);
    return 0;
  }

  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  GDBProjectionIO(target, 0, &georef);
  if (strncasecmp(georef.geosys, "LONG", 4) == 0) width *= 111111;
  if (georef.pixel_y != 0) width /= georef.pixel_y;

  int layer = features->GetLayerNumber(0, kMDefaultLayers);
  VecBufferOptions_t options;
  InitVecBufferOptions(&options);
  options.vectorFile = vectors;
  options.layerCount = 1;
  options.layers = &layer;
  options.rasterFile = target;
  options.channel = targetChannel;
  options.bandWidth = std::fabs(width);
  options.burnValue = burn;
  Progress(module, 0, "Perform Vector Buffering");
  if (!VectorBufferToRaster(&options)) return 0;
  Progress(module, 1.0001, "");
  return 1;
}
