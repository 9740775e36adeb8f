// Reprojection and vector buffering in a model: the ports' layers handed
// to the warper, to the vector copy that moves vertices between systems
// and to the buffer burner, whose results decide the module's.
#include "model/pf_reproject.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/geomodel/warp.h"
#include "base/low/imperror.h"
#include "base/low/progress.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/raster/warpoptions.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/vecbuffer.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pf_frame.h"
#include "model/pf_portutil.h"

namespace {

// Three module runs share one shape: fetch the required ports, fill an options structure or a
// per-layer state, hand the work to a library call and turn its result into 1 or 0. The vector run
// needs more, because its vertex filter and progress callback receive no context. It loads
// file-level globals before each layer's copy, and those callbacks read them while the copy runs.
// Progress reaches the host through the module class's installed function, called directly or
// through a gate that scales each layer's share.
int Progress(MModule* module, double fraction, const char* text) {
  // With no progress function installed the call does nothing and yields 1.
  IMPProgressFunc progress = MModule::GetProgressFunction();
  return progress ? progress(fraction, text, module) : 1;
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
  // Input layer i is paired with output layer i. Output layers beyond the input count are never
  // passed to the warper.
  std::vector<int32_t> in, out;
  for (int i = 0; i < n; ++i) {
    in.push_back(input->GetLayerNumber(i, kMDefaultLayers));
    out.push_back(output->GetLayerNumber(i, kMDefaultLayers));
  }
  WarpOptions options;
  InitWarpOptions(&options);
  options.inputFile = MRequireFirstFile(input);
  options.outputFile = MRequireFirstFile(output);
  options.channelCount = n;
  // The options hold plain pointers into the two vectors, so neither vector may grow or go out of
  // scope before WarpImage returns.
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
  FILE* source = MRequireFirstFile(raster);
  FILE* target = MRequireFirstFile(result);
  FILE* vectors = MRequireFirstFile(features);
  const int sourceChannel = raster->GetLayerNumber(0, kMDefaultLayers);
  const int targetChannel = result->GetLayerNumber(0, kMDefaultLayers);
  double width = MRequireParameter(module, "BufferWidth")->GetDoubleValue();
  const double burn = MRequireParameter(module, "BurnValue")->GetDoubleValue();

  Progress(module, 0, "Copy InputRaster to Result");
  // The copy traps its own errors; a failure shows as a trapped error.
  IMPSetErrno(0);
  GDBChanCopy(source, nullptr, sourceChannel, target, nullptr, targetChannel, 0, nullptr, nullptr, nullptr);
  // The error number was cleared just before the copy, so a nonzero value here comes from the copy
  // and not from earlier work.
  if (IMPErrno() != 0) {
    module->WriteToLog("The input raster could not be copied to the result.\n", 0);
    return 0;
  }

  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  GDBProjectionIO(target, 0, &georef);
  if (strncasecmp(georef.geosys, "LONG", 4) == 0) width *= 111111;
  // Dividing by the pixel height turns the width into pixels. The sign may be negative and is
  // dropped later by fabs: 60 over a pixel_y of -30 gives -2, burnt as 2. A zero pixel_y leaves
  // the width undivided.
  if (georef.pixel_y != 0) width /= georef.pixel_y;

  // Only the first layer of the port is buffered. The options take its address as a one-element
  // array, so the variable must outlive the buffering call.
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

namespace {

// What the vertex filter of one layer's copy moves between: the copy
// callbacks take no data of their own, and a copy runs on the GUI thread.
struct VertexMove {
  ProjInfo_t from;
  ProjInfo_t to;
  // Set when both systems are compatible; the filter then copies vertices without calling the
  // transform.
  bool same;
  // Clear when the source layer yields neither projection information nor a system name; the
  // filter then refuses every shape.
  bool known;
};
VertexMove gMove;
// Non-null only while a layer copy runs, so GatedProgress does nothing at other times.
IMPGatedProgressFunc gGate = nullptr;

// Fills the target's existing vertex array in place and never enlarges it, hence the check that it
// has room for every source vertex. Empty shapes are answered with 0 as well.
int MoveVertices(GDBLayer_t*, GDBShape* source, GDBLayer_t*, GDBShape* target) {
  if (!gMove.known || !source || source->nVertices <= 0 || !target || target->nVertices < source->nVertices) return 0;
  for (int k = 0; k < source->nVertices; ++k) {
    GDBVertex& v = target->pasVertices[k];
    // The whole vertex is copied first so that anything it holds besides x and y survives; the
    // transform then replaces only those two.
    v = source->pasVertices[k];
    if (gMove.same) continue;
    double x = 0, y = 0;
    // One vertex that cannot be transformed ends the shape with 0, with the vertices before it
    // already moved.
    if (!GCTPTransform(&gMove.from, source->pasVertices[k].x, source->pasVertices[k].y, &gMove.to, &x, &y)) return 0;
    v.x = x;
    v.y = y;
  }
  return 1;
}

void GatedProgress(double fraction) {
  if (gGate) gGate(fraction);
}

}  // namespace

int VECPROPF(MModule* module, void*) {
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  const char* text = MRequireParameter(module, "Projection")->GetValue();
  ProjInfo_t parsed;
  InitProjInfo(&parsed, 0);
  int width = 0, height = 0;
  // The text is parsed before the output port is touched, so an unusable value leaves the layers
  // already there in place.
  if (!ParseGeoEditValue(text, &parsed, &width, &height)) {
    module->WriteToLog(
        "The parameter Projection does not name a georeferencing system with the width and height of the layers.\n", 0);
    module->SetFailed(1);
    return 0;
  }
  // The system of the text with unit pixel sizes.
  ProjInfo_t projection = parsed;
  projection.ul_x = projection.ul_y = 0;
  projection.pixel_x = projection.pixel_y = 1;
  projection.rot_x = projection.rot_y = 0;
  const int n = input->GetLayerCount(kMDefaultLayers);
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  // A size that is not positive falls back to 512 on its own: a width of 0 with a height of 300
  // gives 512 by 300.
  if (!output->SetupSegmentLayers(n, 116, width > 0 ? width : 512, height > 0 ? height : 512, "VECPRO", "Reprojected",
                                  &projection, &projection))
    return 0;
  Progress(module, 0, "");
  for (int i = 0; i < n; ++i) {
    FILE* source = input->GetLayerFile(i, kMDefaultLayers);
    const int sourceSegment = input->GetLayerNumber(i, kMDefaultLayers);
    FILE* target = output->GetLayerFile(i, kMDefaultLayers);
    const int targetSegment = output->GetLayerNumber(i, kMDefaultLayers);
    GDBLayer_t* from = source ? GDBGetLayer(source, sourceSegment) : nullptr;
    GDBLayer_t* to = target ? GDBGetLayer(target, targetSegment) : nullptr;
    if (!from || !to) return 0;
    InitProjInfo(&gMove.from, 0);
    // Either a positive result or a system name that was filled in counts as known.
    gMove.known = GDBGetProjectionInfo(from, &gMove.from) > 0 || gMove.from.geosys[0] != '\0';
    gMove.to = projection;
    gMove.same = ProjCompatible(&gMove.from, &projection) != 0;
    // Each layer gets an equal slice of the bar: with four layers, the third starts at 0.5 and
    // spans 0.25.
    void* share =
        IMPCreateCumulativeProgress(static_cast<double>(i) / n, 1.0 / n, MModule::GetProgressFunction(), module);
    gGate = IMPProgressCounterGate(IMPCumulativeProgress, "VECPROJ", share);
    const int copied =
        GDBVectorCopy(source, sourceSegment, target, targetSegment, MoveVertices, nullptr, GatedProgress);
    // The gate is dropped before its share is freed, so no callback can reach freed memory. Both
    // steps come before the result check, so a failed copy also releases the share.
    gGate = nullptr;
    std::free(share);
    if (copied <= 0) return 0;
    GDBSetProjectionInfo(to, &projection);
  }
  Progress(module, 1.0001, "");
  // The file's own georeferencing is written through layer 0, which exists only when there was at
  // least one input layer.
  if (n > 0) GDBProjectionIO(output->GetLayerFile(0, kMDefaultLayers), 1, &projection);
  return 1;
}
