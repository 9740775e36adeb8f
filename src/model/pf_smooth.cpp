// The three line smoothing process functions: the checks they share, the
// one output layer they make, and the call of the smoother.
#include "model/pf_smooth.h"

#include <cstdio>
#include <cstdlib>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/linesmooth.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_frame.h"

namespace {

// Text that does not begin with a number reads as 0. RunSmoothing refuses that for the tolerance
// but passes it on for the second parameter.
double Number(MModule* module, const char* name) { return std::atof(MParameterText(module, name).c_str()); }

int Refuse(MModule* module, const char* text) {
  module->WriteToLog(text, 0);
  return 0;
}

// What differs between the smoothers, so that RunSmoothing can serve all three. The first two
// members are parameter names, not values.
struct Family {
  const char* tolerance;
  const char* second;
  const char* outputDescription;
  // Used as a printf format with the source layer's description as its only argument, so it must
  // hold exactly one %s.
  const char* layerDescription;
  double finished;
  // The smoother, given the two parameters as read.
  void (*smooth)(GDBLayer_t* in, GDBLayer_t* out, double tolerance, double second, MModule* module);
};

// Reads and checks come first and the output port is changed only afterwards. The smoother then
// writes into a new layer that already has its projection and description.
int RunSmoothing(MModule* module, const Family& family) {
  MPort* input = MRequirePort(module, "InputA");
  MPort* output = MRequirePort(module, "OutputA");
  GDBLayer_t* from = MPortFirstLayer(input);
  if (!from) return Refuse(module, "\n\nNo data to smooth");
  FILE* fp = GDBLayer2fp(from);
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  GDBGetProjectionInfo(from, &projection);
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  GDBProjectionIO(fp, 0, &georef);
  char description[GDB_DESCRIPTION_SIZE] = "";
  GDBSegDescIO(fp, 0, 116, GDBLayer2Segment(from), description);
  // Only a tolerance above zero goes on; 0, a negative number and unreadable text all end here,
  // with the output port still untouched.
  const double tolerance = Number(module, family.tolerance);
  if (tolerance <= 0) return Refuse(module, "\n\nPlease set Distance Tolerance > 0.");
  const unsigned type = GDBGetLayerType(from, 1);
  // Points and tables have no lines to smooth, so they get the same message as a missing layer.
  if (type == GDB_LTYPE_POINTS || type == GDB_LTYPE_TABLE) return Refuse(module, "\n\nNo data to smooth");
  // Old layers have to go first, because the code below takes layer 0 of the port to be the one
  // just made.
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  if (!output->SetupSegmentLayers(1, kMPortVector, GDBChanXSize(fp), GDBChanYSize(fp), "Vectors",
                                  family.outputDescription, &georef, nullptr))
    return Refuse(module, "Failed to add layer to vector output pipe.");
  FILE* outFile = output->GetLayerFile(0, kMDefaultLayers);
  GDBLayer_t* to = GDBGetLayer(outFile, output->GetLayerNumber(0, kMDefaultLayers));
  if (!to) return Refuse(module, "Failed to add layer to vector output pipe.");
  // The port was set up with the georeferencing of the input file; the layer itself gets the
  // projection of the source layer, which was read separately.
  GDBSetProjectionInfo(to, &projection);
  char text[GDB_DESCRIPTION_SIZE + 64];
  std::snprintf(text, sizeof text, family.layerDescription, description);
  // The buffer has 64 bytes to spare for the prefix, the longest being the 31 characters of
  // "McMaster Smoothed Layer : from ". The result is then cut to the size a description may have,
  // so a long source description loses its end.
  text[GDB_DESCRIPTION_SIZE - 1] = '\0';
  GDBSegDescIO(outFile, 1, 116, GDBLayer2Segment(to), text);
  const double second = Number(module, family.second);
  module->SetProgress(0, "");
  family.smooth(from, to, tolerance, second, module);
  module->SetProgress(family.finished, "Finished");
  return 1;
}

}  // namespace

int SmMcMastPF(MModule* module, void* context) {
  (void)context;
  static const Family family{"mcmaster1",
                             "mcmaster2",
                             "McMaster Smoothed Vector",
                             "McMaster Smoothed Layer : from %s",
                             1.001,
                             [](GDBLayer_t* in, GDBLayer_t* out, double t, double s, MModule* m) {
                               // The second parameter is a whole number for this smoother, so its
                               // fraction is dropped: 2.9 becomes 2.
                               VCTSmoothMcMaster(in, out, t, static_cast<int>(s), nullptr, 0,
                                                 MModule::GetProgressFunction(), m);
                             }};
  return RunSmoothing(module, family);
}

int SmBoylePF(MModule* module, void* context) {
  (void)context;
  static const Family family{"boyle1",
                             "boyle2",
                             "Boyle Smoothed Vector",
                             "Boyle Smoothed Layer : from %s",
                             1.0001,
                             [](GDBLayer_t* in, GDBLayer_t* out, double t, double s, MModule* m) {
                               // The look-ahead is cut to a whole number in the same way.
                               VCTSmoothBoyle(in, out, t, static_cast<int>(s), nullptr, 0,
                                              MModule::GetProgressFunction(), m);
                             }};
  return RunSmoothing(module, family);
}

int SmChaikPF(MModule* module, void* context) {
  (void)context;
  static const Family family{"chaiken1",
                             "chaiken2",
                             "Chaiken Smoothed Vector",
                             "Chaiken Smoothed Layer : from %s",
                             1.0001,
                             [](GDBLayer_t* in, GDBLayer_t* out, double t, double s, MModule* m) {
                               // The split goes on as a double, since a cast to int would turn a
                               // value such as 0.25 into 0.
                               VCTSmoothChaiken(in, out, t, s, nullptr, 0, MModule::GetProgressFunction(), m);
                             }};
  return RunSmoothing(module, family);
}
