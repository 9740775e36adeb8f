// The dip, vertex elevation and contact extension process functions: the
// module's ports and parameters turned into the base library's strike and
// dip, elevation and contact-extension requests.
#include "model/pf_dip.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/imperror.h"
#include "base/low/progress.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"
#include "base/raster/contactext.h"
#include "base/raster/strikedip.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/m_tolv.h"
#include "model/pf_frame.h"

namespace {

constexpr double kRadians = 0.017453292519943295;

// Without a progress function the answer is 1, meaning go on.
int Progress(MModule* module, double fraction) {
  IMPProgressFunc progress = MModule::GetProgressFunction();
  return progress ? progress(fraction, "", module) : 1;
}

FILE* FirstFile(MPort* port) {
  FILE* fp = port->GetLayerFile(0, kMDefaultLayers);
  if (!fp) IMPError(-1, IMP_ERROR, "Port %s holds no layer.\n", port->GetName());
  return fp;
}

// The projection of the port's first vector layer, else of its file.
ProjInfo_t VectorGeoref(MPort* port) {
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  GDBLayer_t* layer = MPortFirstLayer(port);
  // The file's projection is the fallback both when the port has no vector layer and when the
  // layer yields no projection.
  if (!layer || GDBGetProjectionInfo(layer, &georef) <= 0) GDBProjectionIO(FirstFile(port), 0, &georef);
  return georef;
}

// One layer's share of the module's progress, freed with it.
std::unique_ptr<void, void (*)(void*)> LayerShare(MModule* module, int i, int n) {
  // Layer i gets the stretch from i/n, 1/n wide: the second of four runs from 0.25 to 0.5. The
  // caller must hold the result until the layer's work is done, as the callback uses it.
  return {IMPCreateCumulativeProgress(static_cast<double>(i) / n, 1.0 / n, MModule::GetProgressFunction(), module),
          std::free};
}

}  // namespace

// Computes dip and strike from each input layer into the output layer of the same index, all with
// one window length and one elevation unit.
int DIPPF(MModule* module, void*) {
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  int length = 3;
  MParameter* filter = MRequireParameter(module, "FilterLength");
  if (filter->HasValue()) length = filter->GetIntValue();
  // The minimum is applied before the parity test, so the length ends odd and at least 3: 1
  // becomes 3, and 4 becomes 5.
  if (length < 3) length = 3;
  if (length % 2 == 0) ++length;
  char unit[32];
  std::snprintf(unit, sizeof unit, "%.31s", MRequireParameter(module, "ZUnit")->GetValue());
  // Copied before ZUnitType gets the writable buffer, so the error message shows the text as the
  // user gave it.
  const std::string given = unit;
  const int zUnit = ZUnitType(unit);
  if (zUnit < 0) IMPErrChar(43, IMP_ERROR, "ZUNIT", given.c_str());

  const int n = input->GetLayerCount(kMDefaultLayers);
  // Without layers of its own the port gets one point layer per input.
  if (output->GetLayerCount(kMDefaultLayers) < n) {
    FILE* first = FirstFile(input);
    const ProjInfo_t georef = VectorGeoref(input);
    if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
    if (!output->SetupSegmentLayers(n, kMPortVector, GDBChanXSize(first), GDBChanYSize(first), "DIP", "Dip and strike",
                                    &georef, &georef))
      return 0;
  }
  Progress(module, 0);
  for (int i = 0; i < n; ++i) {
    // The braces zero every field that is not set below.
    DipContext c{};
    c.inputFile = input->GetLayerFile(i, kMDefaultLayers);
    c.inputSegment = input->GetLayerNumber(i, kMDefaultLayers);
    c.outputFile = output->GetLayerFile(i, kMDefaultLayers);
    c.outputSegment = output->GetLayerNumber(i, kMDefaultLayers);
    c.windowSize = length;
    c.zUnit = zUnit;
    const auto share = LayerShare(module, i, n);
    // A zero result ends the run at once; layers finished before it stay in the output.
    if (!DipLayer(&c, IMPCumulativeProgress, share.get())) return 0;
  }
  Progress(module, 1.0001);
  return 1;
}

// Copies each vector layer to the output port and sets the elevations on the copy, so the input is
// not the layer changed. The first DEM layer serves all of them.
int SETELEVPF(MModule* module, void*) {
  MPort* input = MRequirePort(module, "InputVec");
  MPort* model = MRequirePort(module, "InputDem");
  MPort* output = MRequirePort(module, "OutputVec");
  FILE* dem = FirstFile(model);
  const int demChannel = model->GetLayerNumber(0, kMDefaultLayers);
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  const int n = input->GetLayerCount(kMDefaultLayers);
  const ProjInfo_t georef = VectorGeoref(input);
  // The new layers take their size from the DEM but their projection from the input vectors.
  if (!output->SetupSegmentLayers(n, kMPortVector, GDBChanXSize(dem), GDBChanYSize(dem), "SETELEV",
                                  "Extracted Elevations", &georef, &georef))
    return 0;
  Progress(module, 0);
  for (int i = 0; i < n; ++i) {
    const auto share = LayerShare(module, i, n);
    FILE* target = output->GetLayerFile(i, kMDefaultLayers);
    const int copied = PMCopyLayer(input, i, target, output->GetLayerNumber(i, kMDefaultLayers));
    // A negative number means the copy failed; otherwise it is the segment the copy ended up in.
    if (copied < 0) return 0;
    // When the copy lies in another segment than the one set up, the port is pointed at it, so
    // that the history loop below finds the right layer.
    if (copied != output->GetLayerNumber(i, kMDefaultLayers))
      output->SetLayer(target, copied, kMPortVector, i, kMDefaultLayers);
    if (!SetElev(target, dem, copied, demChannel, IMPCumulativeProgress, share.get())) return 0;
  }
  Progress(module, 1.0001);
  // The layer numbers are read from the port again, because the loop above may have changed them.
  for (int i = 0; i < n; ++i)
    GDBWriteHistory(output->GetLayerFile(i, kMDefaultLayers), output->GetLayerType(i, kMDefaultLayers),
                    output->GetLayerNumber(i, kMDefaultLayers), "Generated by SETELEV module");
  return 1;
}

// Extends contacts of the first input layer over the first DEM layer. The parameters are gathered
// first, the output layer is created next, and the extension runs last, since it needs that
// layer's file and handle.
int CONTACTXPF(MModule* module, void*) {
  MPort* input = MRequirePort(module, "InputVec");
  MPort* elevation = MRequirePort(module, "InputElev");
  MPort* output = MRequirePort(module, "OutputVec");
  ContactParms p{};
  p.demFile = FirstFile(elevation);
  p.demChannel = elevation->GetLayerNumber(0, kMDefaultLayers);
  p.inputFile = FirstFile(input);
  p.inputSegment = input->GetLayerNumber(0, kMDefaultLayers);
  MParameter* back = MRequireParameter(module, "BackValue");
  // Without a value of its own the DEM background is taken as -1e20.
  p.background = back->HasValue() ? MParameterFloatOrZero(back) : -1e20f;
  MParameter* radius = MRequireParameter(module, "Radius");
  // The flag tells a radius given as 0 from one not given, which also reads as 0; the dip has a
  // flag for the same reason.
  p.radiusFlag = radius->HasValue();
  p.radius = MParameterFloatOrZero(radius);
  MParameter* dip = MRequireParameter(module, "Dip");
  p.dipFlag = dip->HasValue();
  // Dip and strike are given in degrees and passed on in radians: 45 becomes about 0.785.
  p.dip = MParameterFloatOrZero(dip) * kRadians;
  p.strike = MParameterFloatOrZero(MRequireParameter(module, "Strike")) * kRadians;
  p.shapeNumber = MRequireParameter(module, "ShapeNumber")->GetIntValue();
  // The window's origin stays 0, 0 from the initialisation, so the whole DEM is covered.
  p.window[2] = GDBChanXSize(p.demFile);
  p.window[3] = GDBChanYSize(p.demFile);
  IMPProgressFunc progress = MModule::GetProgressFunction();
  // The counter gate is only built around an existing progress function; otherwise the extension
  // gets a null one.
  IMPGatedProgressFunc gate = progress ? IMPProgressCounterGate(progress, "Contactx", module) : nullptr;
  Progress(module, 0);
  // The traces go to a new layer of the port's own, georeferenced as the
  // DEM is by the extension itself.
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  GDBProjectionIO(p.demFile, 0, &georef);
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  if (!output->SetupSegmentLayers(1, kMPortVector, p.window[2], p.window[3], "CONTACTX", "Extended contacts", &georef,
                                  &georef))
    return 0;
  // The file and the layer handle can only be fetched now, after SetupSegmentLayers has made the
  // layer.
  p.outputFile = output->GetLayerFile(0, kMDefaultLayers);
  p.outputLayer = MPortFirstLayer(output);
  if (!p.outputLayer) return 0;
  if (!ContactExtension(&p, gate)) {
    // A shape id of -1 after a failure means the requested shape was not found, and that is
    // logged; other failures return 0 without a message here.
    if (p.shapeId == -1) module->WriteToLog(MkName("The input layer has no shape %d.\n", p.shapeNumber), 0);
    return 0;
  }
  Progress(module, 1.0001);
  return 1;
}
