// Point-layer surfaces: the module's ports and parameters turned into one
// of the base library's point overlays, its output grid and mask, its run
// and the history left on the output channel.
#include "model/pf_pointsurf.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/raster/pointmodel.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/pf_frame.h"
#include "model/pf_rasterize.h"

namespace {

// Turns a module's ports and parameters into a run of one of the library's point overlays. Each
// process function has Begin fill a PointFrame with the point layer and output grid, names the
// attribute field where one is used, lets Prepare create the output channel and tie it to the
// operation, and ends in Finish, which runs it and writes the history. Begin must come first,
// because Distance and Prepare need the grid it finds. Finish relies on the file and channel that
// Prepare stored in the frame.
constexpr int kChannelLayer = 2;

// Text that does not start with a number reads as 0 without an error, here and in Integer.
double Number(MModule* module, const char* name) { return std::atof(MParameterText(module, name).c_str()); }
int Integer(MModule* module, const char* name) { return std::atoi(MParameterText(module, name).c_str()); }

// Looks the text up without regard to case in two arrays paired by position. 0 means no match, so
// no entry may use it as its code; TypeOr depends on that.
int Code(const std::string& text, const char* const* names, const int* codes, int count) {
  for (int i = 0; i < count; ++i)
    if (strcasecmp(text.c_str(), names[i]) == 0) return codes[i];
  return 0;
}

int ChannelType(MModule* module) {
  static const char* const names[] = {"8U", "16U", "16S", "32R"};
  // The codes follow the names by position and do not rise: "16U" gives 3 and "16S" gives 2.
  static const int codes[] = {1, 3, 2, 4};
  return Code(MParameterText(module, "OutputChanType"), names, codes, 4);
}

int SurfaceFunction(MModule* module) {
  static const char* const names[] = {"Weighted Average", "Slope %",      "Slope (deg)",     "Aspect (deg)",
                                      "X-Derivative",     "Y-Derivative", "Incidence Angle", "Sum"};
  static const int codes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  return Code(MParameterText(module, "Function"), names, codes, 8);
}

int StatisticsFunction(MModule* module) {
  // These texts are compared whole with the parameter's value, so changing a spelling here makes
  // the old value yield 0.
  static const char* const names[] = {"Sum",
                                      "Sum of Squared Deviations",
                                      "Variance",
                                      "Standard Deviation",
                                      "Coefficent of variance",
                                      "Standard Error of Mean"};
  // Sum has code 8 here as in SurfaceFunction, and the other statistics continue from it.
  static const int codes[] = {8, 9, 10, 11, 12, 13};
  return Code(MParameterText(module, "Function"), names, codes, 6);
}

// What every member shares: the point layer's definition, the output grid
// and the progress callback.
struct PointFrame {
  MModule* module = nullptr;
  // RequireAttribute sets the field on this definition, which is then handed to the operation.
  LayerDef def;
  // Taken from def and not released here; it can be null, which several functions test for.
  GDBLayer_t* points = nullptr;
  ProjInfo_t georef{};
  // Elements 2 and 3 are the width and height given to the output layer.
  int window[4] = {0, 0, 0, 0};
  IMPProgressFunc progress = nullptr;
  // Null until Prepare has created the output, and so is channel still 0.
  FILE* out = nullptr;
  int channel = 0;

  // Valid only after Begin, since the conversion uses the grid's position and its number of lines.
  double Distance(const char* name) const {
    return ConvertDistanceToLayerUnits(Number(module, name), georef, window[3]);
  }
};

// Checks for cancelling, the point layer and the output area in that order. Problems are reported
// through IMPError and not by a return value, so the callers have nothing to test.
void Begin(PointFrame& f, MModule* module) {
  f.module = module;
  f.progress = MModule::GetProgressFunction();
  if (f.progress && !f.progress(0.0, "", module))
    IMPError(3, IMP_ERROR, "%s", NLSLookup("@UserCancelled:User cancelled"));
  MPort* input = MRequirePort(module, "InputPoints");
  FILE* fp = input->GetLayerFile(0, kMDefaultLayers);
  if (!fp) IMPError(-1, IMP_ERROR, "Port InputPoints holds no layer.\n");
  f.def = LayerDef(fp, LAYERDEF_VECTOR, input->GetLayerNumber(0, kMDefaultLayers), 0);
  f.points = f.def.GetGDBLayer();
  // A layer that cannot be had counts as type 1, which the next test refuses, so both cases end in
  // the same message.
  const unsigned type = f.points ? GDBGetLayerType(f.points, 1) : 1;
  if (type != 0 && type != 3 && type != 5)
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@LayerMustBePointOrUnstructured:Layer must be a point or unstructured layer\n"));
  // Fills the georeferencing and window that Distance and Prepare use later.
  if (!GetOutputRasterArea(module, "InputPoints", "InputArea", "Bitmap", &f.georef, f.window))
    IMPError(-1, IMP_ERROR,
             "The output area cannot be found from Bitmap, InputArea or the points at XPixSize by YPixSize.\n");
}

// Changes f.def itself, so it has to run before SetParameters passes the definition on.
void RequireAttribute(PointFrame& f, const char* parameter) {
  const std::string name = MParameterText(f.module, parameter);
  if (!f.def.SetAttDef(name.c_str()))
    IMPError(-1, IMP_ERROR, NLSLookup("@AttributeNotFound:Attribute \"%s\" not found\n"), name.c_str());
}

// The mask, a new "Output" channel of the type and the progress callback
// on the operation.
bool Prepare(PointFrame& f, RasterOverlay& op, int channelType) {
  MPort* mask = f.module->GetNamedPort("Bitmap");
  // The mask is optional: without a Bitmap port, or with one that holds no layer, the operation
  // gets none.
  if (mask && mask->GetLayerCount(kMDefaultLayers) > 0)
    op.SetMask(mask->GetLayerFile(0, kMDefaultLayers), mask->GetLayerType(0, kMDefaultLayers),
               mask->GetLayerNumber(0, kMDefaultLayers), 0);
  MPort* output = MRequirePort(f.module, "Output");
  if (output->SetupRasterLayers(1, f.window[2], f.window[3], channelType, &f.georef) < 1) return false;
  // The file and channel can be read from the port only now that its layer has been set up.
  f.out = output->GetLayerFile(0, kMDefaultLayers);
  f.channel = output->GetLayerNumber(0, kMDefaultLayers);
  if (!f.out) return false;
  op.SetOutput(f.out, kChannelLayer, f.channel);
  op.SetProgress(f.progress, f.module);
  return true;
}

// Needs the file and channel from Prepare. The history is written only after a successful run, so
// a failed one leaves no such entry.
int Finish(PointFrame& f, LayerOverlay& op, const char* history) {
  if (!op.Run()) return 0;
  GDBWriteHistory(f.out, kChannelLayer, f.channel, history);
  if (f.progress) f.progress(1.0, "", f.module);
  return 1;
}

// The channel type asked for, else the operation's own.
int TypeOr(MModule* module, int own) {
  // A missing or unknown type comes back as 0 and gives way to the operation's own.
  const int type = ChannelType(module);
  return type ? type : own;
}

}  // namespace

double ConvertDistanceToLayerUnits(double metres, const ProjInfo_t& georef, int lines) {
  if (DecodeGeosys(georef.geosys, nullptr) != 3) return metres;
  // The signed line height carries the sum from the upper edge to the lower one: 1000 lines of
  // -0.01 from 50 end at 40, so the mean latitude is 45 degrees, turned into radians for the
  // cosine.
  const double upper = georef.ul_y, lower = georef.ul_y + lines * georef.pixel_y;
  const double latitude = (upper + lower) / 2 * 3.14159265358979323846 / 180;
  return metres * 9.00900900900901e-6 * std::fabs(std::cos(latitude));
}

// The operation is given the address of f.def and not the object, so the frame has to outlive the
// run; as a local of this function it does.
int MapSurPF(MModule* module, void*) {
  PointFrame f;
  Begin(f, module);
  RequireAttribute(f, "NumericFieldName1");
  PotentialMappingSurface op;
  if (!Prepare(f, op, TypeOr(module, op.OutputLayerSubType()))) return 0;
  op.SetParameters(&f.def, SurfaceFunction(module), Number(module, "BackValue"), Integer(module, "Neighbors"),
                   Number(module, "DecayRate"), f.Distance("InnerRadius"), f.Distance("OuterRadius"),
                   Number(module, "Zenith"), Number(module, "Azimuth"));
  return Finish(f, op, "Created by the POTMAPSUR Operation");
}

int AreasInfPF(MModule* module, void*) {
  PointFrame f;
  Begin(f, module);
  RequireAttribute(f, "NumericFieldName1");
  AreasOfInfluence op;
  // Without the parameter nothing asks for a copy.
  const int copy = strcasecmp(MParameterText(module, "AttributeMethod").c_str(), "Copy") == 0 ? 1 : 0;
  // The parameters go in before Prepare here, unlike in the other functions, so the output type is
  // asked of an operation that already has them.
  op.SetParameters(f.def, Number(module, "Exponent"), copy);
  if (!Prepare(f, op, op.OutputLayerSubType())) return 0;
  return Finish(f, op, "Created by the AREAOFINF Operation");
}

// With "Shape ID" as the source the shape is named by ShapeId and must exist; any other source
// uses the layer's current selection.
int AreaProbPF(MModule* module, void*) {
  PointFrame f;
  Begin(f, module);
  int target = -1;
  if (strcasecmp(MParameterText(module, "Source").c_str(), "Shape ID") == 0) {
    target = Integer(module, "ShapeId");
    if (!f.points || !GDBGetShapeRef(f.points, target))
      IMPError(-1, IMP_ERROR, NLSLookup("@ShapeIdNotFound:Shape id %d not found\n"), target);
  } else {
    const int* selection = GDBGetLayerSelectionRef(f.points);
    if (!selection || GDBGetLayerSelectionCount(f.points) < 1)
      IMPError(-1, IMP_ERROR, "%s", NLSLookup("@NoCurrentSelection:No current selection\n"));
    // Only the first selected shape is used: a selection of 7 and 3 gives 7. The test above keeps
    // an empty selection from being indexed.
    target = selection[0];
  }
  RequireAttribute(f, "NumericFieldName1");
  AreaProbablity op;
  if (!Prepare(f, op, op.OutputLayerSubType())) return 0;
  op.SetParameters(target, f.def, Number(module, "Exponent"));
  return Finish(f, op, "Created by the AREAPROB Operation");
}

int DensityPF(MModule* module, void*) {
  PointFrame f;
  Begin(f, module);
  // For any other density type no field is set on the definition, and the points count without a
  // value.
  if (strcasecmp(MParameterText(module, "DensityType").c_str(), "Attribute") == 0)
    RequireAttribute(f, "NumericFieldName1");
  PointDensity op;
  if (!Prepare(f, op, op.OutputLayerSubType())) return 0;
  char description[GDB_DESCRIPTION_SIZE];
  std::snprintf(description, sizeof description, "Density for layer %s", f.points ? f.points->pszName : "");
  // Has to follow Prepare, which supplies the file and channel; snprintf has already cut a long
  // layer name to the description's size.
  GDBChanDescIO(f.out, 1, f.channel, description);
  op.SetParameters(f.def, Integer(module, "MaxNeighbors"), f.Distance("SamplingRadius"),
                   MParameterText(module, "Units").c_str());
  return Finish(f, op, "Created by the DENSITY Operation");
}

// "Statistic" decides whether an attribute is read at all, and "Function" which figure is made of
// it. The channel type can be chosen by the user, as in MapSurPF.
int MapStatsPF(MModule* module, void*) {
  PointFrame f;
  Begin(f, module);
  if (strcasecmp(MParameterText(module, "Statistic").c_str(), "Attribute") == 0)
    RequireAttribute(f, "NumericFieldName1");
  PotentialMappingStatistics op;
  if (!Prepare(f, op, TypeOr(module, op.OutputLayerSubType()))) return 0;
  op.SetParameters(f.def, StatisticsFunction(module), f.Distance("SamplingRadius"), Integer(module, "MaxNeighbors"),
                   Number(module, "BackValue"));
  return Finish(f, op, "Created by the MAPSTAT Operation");
}
