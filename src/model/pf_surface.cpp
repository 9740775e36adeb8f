// Surfaces from vector layers: the module's ports and parameters turned
// into the base library's TIN overlay or elevation gridding, their output
// area, their run and the history left on the output channel.
#include "model/pf_surface.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/dem/detdem.h"
#include "base/geomodel/rbf.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/process.h"
#include "base/low/utilities.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/natneighbour.h"
#include "base/raster/tincontour.h"
#include "base/raster/vdem.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pf_frame.h"
#include "model/pf_rasterize.h"

namespace {

// Passed together with the channel number wherever a raster output channel is named, in SetOutput
// and in GDBWriteHistory.
constexpr int kChannelLayer = 2;

// A parameter that is missing or has no value gives an empty text. Callers that pass it to atof or
// atoi therefore get 0 and must treat 0 as not given.
std::string Text(MModule* module, const char* name) {
  const MParameter* p = module->GetNamedParameter(name);
  return p && p->GetValue() ? p->GetValue() : "";
}

// The arrays names and codes run in parallel and must both have count entries. Case is ignored,
// and a text that matches no name gives none.
int Code(const std::string& text, const char* const* names, const int* codes, int count, int none) {
  for (int i = 0; i < count; ++i)
    if (strcasecmp(text.c_str(), names[i]) == 0) return codes[i];
  return none;
}

// The codes do not follow the order of the names: "16U" is 3 and "16S" is 2. An unknown or empty
// text gives 0, which the caller replaces.
int ChannelType(const std::string& text) {
  static const char* const names[] = {"8U", "16U", "16S", "32R"};
  static const int codes[] = {1, 3, 2, 4};
  return Code(text, names, codes, 4, 0);
}

// The output grid: the first file of the mask port, else of the area
// port, else the points' extents at the pixel sizes asked for.
bool OutputArea(MModule* module, GDBLayer_t* points, int* pixels, int* lines, ProjInfo_t* georef) {
  // The first port that holds a layer decides alone. If its file has no usable size the result is
  // false, and neither the next port nor the points are tried.
  for (const char* name : {"Bitmap", "InputArea"}) {
    MPort* port = module->GetNamedPort(name);
    if (!port || port->GetLayerCount(kMDefaultLayers) <= 0) continue;
    FILE* fp = port->GetLayerFile(0, kMDefaultLayers);
    *pixels = GDBChanXSize(fp);
    *lines = GDBChanYSize(fp);
    GDBProjectionIO(fp, 0, georef);
    return *pixels > 0 && *lines > 0;
  }
  const double dx = std::fabs(atof(Text(module, "XPixSize").c_str()));
  const double dy = std::fabs(atof(Text(module, "YPixSize").c_str()));
  // Written as a negated comparison so that a value that is not a number is refused along with 0.
  // Negative sizes have already been made positive by fabs.
  if (!(dx > 0) || !(dy > 0)) return false;
  double x0, y0, x1, y1;
  // The sizes below are rounded up so that the grid covers all points: an extent of 100 at a pixel
  // size of 30 gives 4 pixels, not 3. A single point has an extent of 0 and still gets one pixel
  // and one line.
  if (!VectorLayerExtents(points, &x0, &y0, &x1, &y1)) return false;
  *pixels = std::max(1, static_cast<int>(std::ceil((x1 - x0) / dx)));
  *lines = std::max(1, static_cast<int>(std::ceil((y1 - y0) / dy)));
  ProjInfo_t own{};
  GDBGetProjectionInfo(points, &own);
  *georef = own;
  // The projection comes from the points, while corner and pixel sizes are set anew. The corner is
  // the smallest x and the largest y, and the negative pixel_y makes lines run downwards from
  // there.
  georef->ul_x = x0;
  georef->ul_y = y1;
  georef->pixel_x = dx;
  georef->pixel_y = -dy;
  return true;
}

}  // namespace

// The output area is settled before any layer is made, so points without usable extents or pixel
// sizes end the run with the ports unchanged. The history is written only after the overlay has
// succeeded.
int TININTPF(MModule* module, void* context) {
  (void)context;
  IMPProgressFunc progress = MModule::GetProgressFunction();
  // A progress function that answers 0 to this first call cancels the run before any port is read.
  if (progress && !progress(0.0, "", module)) IMPError(3, IMP_ERROR, "%s", NLSLookup("@UserCancelled:User cancelled"));
  MPort* input = MRequirePort(module, "InputPoints");
  MPort* output = MRequirePort(module, "Output");
  FILE* pointsFile = input->GetLayerFile(0, kMDefaultLayers);
  const int segment = input->GetLayerNumber(0, kMDefaultLayers);
  LayerDef def(pointsFile, LAYERDEF_VECTOR, segment, 0);
  GDBLayer_t* points = def.GetGDBLayer();
  if (!points) return 0;
  // The height field is not checked: without it the vertices' z serve.
  if (!def.SetAttDef(Text(module, "NumericFieldName1").c_str()))
    def.SetAttDef(ATTAGGR_Z_COORD, AGGR_NONE, -1, nullptr, GDBField{});

  int pixels = 0, lines = 0;
  ProjInfo_t georef{};
  if (!OutputArea(module, points, &pixels, &lines, &georef)) return 0;

  static const char* const functions[] = {"Weighted Average", "Slope (%)",    "Slope (deg)",    "Aspect (deg)",
                                          "X-Derivative",     "Y-Derivative", "Incidence Angle"};
  static const int functionCodes[] = {1, 2, 3, 4, 5, 6, 7};
  static const char* const filters[] = {"Average", "Minimum", "Maximum", "All Points"};
  static const int filterCodes[] = {0, 1, 2, 3};
  // An unknown function name gives 0, which is none of the codes above, and an unknown filter
  // gives 0, which is "Average".
  const int function = Code(Text(module, "Function"), functions, functionCodes, 7, 0);
  const int filter = Code(Text(module, "Filtering"), filters, filterCodes, 4, 0);
  // This comparison is exact, case included, unlike the lookups made through Code; "linear" in
  // small letters gives 0.
  const int linear = Text(module, "Linear") == "Linear" ? 1 : 0;
  // Searching backwards from position 0 tests only the first character, so "1" and "10" switch
  // this on while "01" and an empty text do not.
  const int insideHull = Text(module, "InsideHull").rfind('1', 0) == 0 ? 1 : 0;
  const float back = static_cast<float>(atof(Text(module, "BackValue").c_str()));
  int type = ChannelType(Text(module, "OutputChanType"));
  // Code 4 is "32R", so a missing or unknown channel type gives a channel of 32-bit reals.
  if (type == 0) type = 4;

  TinContour op;
  // OutputArea looks at this same port first, so whenever a mask is set the output grid has the
  // size and georeferencing of the mask's file.
  if (MPort* mask = module->GetNamedPort("Bitmap"))
    if (mask->GetLayerCount(kMDefaultLayers) > 0)
      op.SetMask(mask->GetLayerFile(0, kMDefaultLayers), mask->GetLayerType(0, kMDefaultLayers),
                 mask->GetLayerNumber(0, kMDefaultLayers), 0);
  if (output->SetupRasterLayers(1, pixels, lines, type, &georef) < 1) return 0;
  FILE* out = output->GetLayerFile(0, kMDefaultLayers);
  const int channel = output->GetLayerNumber(0, kMDefaultLayers);
  op.SetOutput(out, kChannelLayer, channel);
  op.SetProgress(progress, module);
  // Code 7 is "Incidence Angle", the one function for which the two angles are handed over.
  if (function == 7) op.SetAngle(atof(Text(module, "Zenith").c_str()), atof(Text(module, "Azimuth").c_str()));
  // The network's edges go to a layer of their own, never into one the
  // port already held.
  if (MPort* arcs = module->GetNamedPort("OutputArcs"))
    if (arcs->IsConnected()) {
      arcs->ClearLayers(kMDefaultLayers);
      if (!arcs->SetupSegmentLayers(1, LAYERDEF_VECTOR, 512, 512, "TINLines", "Tin Lines", &georef, nullptr)) return 0;
      op.SetOutArcFile(arcs->GetLayerFile(0, kMDefaultLayers), LAYERDEF_VECTOR,
                       arcs->GetLayerNumber(0, kMDefaultLayers));
    }
  op.SetParameters(def, filter, function, linear, insideHull, back);
  // A failed run returns 0 without a history entry and without the final progress report.
  if (!op.Run()) return 0;
  GDBWriteHistory(out, kChannelLayer, channel, "Created by the TININT Operation");
  if (progress) progress(1.0, "", module);
  return 1;
}

// The arrays layers, kinds and fields run in parallel, one entry per input layer. The first layer
// alone gives the projection and the extents of the output, so it must exist; a later one may be
// null and then gets no field.
int VDEMINTPF(MModule* module, void* context) {
  (void)context;
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  const int count = input->GetLayerCount(kMDefaultLayers);
  std::vector<GDBLayer_t*> layers;
  for (int k = 0; k < count; ++k)
    layers.push_back(GDBGetLayer(input->GetLayerFile(k, kMDefaultLayers), input->GetLayerNumber(k, kMDefaultLayers)));
  if (layers.empty() || !layers[0]) return 0;
  std::vector<int32_t> kinds;
  {
    std::string list = Text(module, "VecType");
    // Commas and semicolons become blanks so that the stream can read the numbers one by one.
    // Reading stops at the first piece that is not an integer.
    for (char& c : list)
      if (c == ',' || c == ';') c = ' ';
    std::istringstream in(list);
    int kind = 0;
    while (in >> kind) kinds.push_back(kind);
  }
  // Layers without a number in the list get -1, and surplus numbers are dropped: "1;0" with three
  // layers gives 1, 0 and -1.
  kinds.resize(layers.size(), -1);
  const std::string field = Text(module, "FieldName");
  std::vector<int32_t> fields;
  for (size_t k = 0; k < layers.size(); ++k) {
    // A field is looked up only for kinds 0 and 1 and only when a name was given. In all other
    // cases, and when the layer lacks the field, the entry is -1.
    const int index = layers[k] && (kinds[k] == 0 || kinds[k] == 1) && !field.empty()
                          ? GDBGetFieldIndex(layers[k], field.c_str())
                          : -1;
    fields.push_back(index < 0 ? -1 : index);
  }
  int pixels = atoi(Text(module, "Pixels").c_str()), lines = atoi(Text(module, "Lines").c_str());
  const double dx = std::fabs(atof(Text(module, "PixelXSize").c_str()));
  const double dy = std::fabs(atof(Text(module, "PixelYSize").c_str()));
  // The pixel sizes are needed even when Pixels and Lines are given, because they also go into the
  // georeferencing.
  if (!(dx > 0) || !(dy > 0)) return 0;
  ProjInfo_t georef{};
  GDBGetProjectionInfo(layers[0], &georef);
  double x0, y0, x1, y1;
  if (!VectorLayerExtents(layers[0], &x0, &y0, &x1, &y1)) return 0;
  georef.ul_x = x0;
  georef.ul_y = y1;
  georef.pixel_x = dx;
  georef.pixel_y = -dy;
  // A size left out or not above 0 is derived from the extents and rounded down here: 100 at a
  // pixel size of 30 gives 3. An extent smaller than one pixel gives 0 and ends the run below.
  if (pixels <= 0) pixels = static_cast<int>((x1 - x0) / dx);
  if (lines <= 0) lines = static_cast<int>((y1 - y0) / dy);
  if (pixels <= 0 || lines <= 0) return 0;
  if (output->SetupRasterLayers(1, pixels, lines, 4, &georef) < 1) return 0;
  FILE* out = output->GetLayerFile(0, kMDefaultLayers);
  const int channel = output->GetLayerNumber(0, kMDefaultLayers);
  VDEMParams_t p;
  VDEMParamInit(&p);
  p.nLayers = static_cast<int32_t>(layers.size());
  // The parameter block borrows the memory of the three vectors, so they must not be resized or go
  // out of scope before VDEM returns.
  p.layerList = layers.data();
  p.fieldList = fields.data();
  p.kindList = kinds.data();
  p.outFile = out;
  p.outChannel = channel;
  p.xOff = p.yOff = 0;
  p.xSize = pixels;
  p.ySize = lines;
  p.maxIter = atoi(Text(module, "MAXITER").c_str());
  const int mega = atoi(Text(module, "MemSize").c_str());
  // The shift turns mebibytes into bytes, 64 into 67108864. The limit is there because 2048 would
  // give 2 to the power of 31, too large for a 32-bit int. A value outside the range leaves the
  // amount set by VDEMParamInit.
  if (mega > 0 && mega < 2048) p.memBytes = mega << 20;
  p.progressFn = MModule::GetProgressFunction();
  p.progressData = module;
  VDEM(&p);
  GDBWriteHistory(
      out, kChannelLayer, channel,
      MkName("Grid DEM from Vector Layers, file %s", MLayerFileName(input->GetLayerFile(0, kMDefaultLayers)).c_str()));
  return 1;
}

int NNINTPF(MModule* module, void* context) {
  (void)context;
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  FILE* pointsFile = input->GetLayerFile(0, kMDefaultLayers);
  const int segment = input->GetLayerNumber(0, kMDefaultLayers);
  GDBLayer_t* points = GDBGetLayer(pointsFile, segment);
  if (!points) return 0;
  int pixels = 0, lines = 0;
  ProjInfo_t georef{};
  if (!OutputArea(module, points, &pixels, &lines, &georef)) return 0;
  // The raster has to be made before the points are read, because ReadXYZ is given the output file
  // as well.
  if (output->SetupRasterLayers(1, pixels, lines, 4, &georef) < 1) return 0;
  FILE* out = output->GetLayerFile(0, kMDefaultLayers);
  const int channel = output->GetLayerNumber(0, kMDefaultLayers);
  const std::string field = Text(module, "FieldName");
  // Starts zeroed and is freed on each way out below, after a failed read too. An empty field name
  // selects "zcoord" in the call that fills it.
  XYZPoints xyz{};
  if (!ReadXYZ(out, &xyz, pointsFile, segment, field.empty() ? "zcoord" : field.c_str(), 1)) {
    XYZPointsFree(&xyz);
    return 0;
  }
  IMPProgressFunc progress = MModule::GetProgressFunction();
  if (progress) progress(0.0, "", module);
  // Offsets first, then sizes: the whole output grid is interpolated.
  const int window[4] = {0, 0, pixels, lines};
  const int extrapolate = strcasecmp(Text(module, "EXTRAP").c_str(), "ON") == 0 ? 1 : 0;
  const int ok = NNInterpolate(out, &xyz, channel, window, extrapolate, progress, module);
  // Freed before the result is tested, so success and failure share one release.
  XYZPointsFree(&xyz);
  if (!ok) return 0;
  if (progress) progress(1.0001, "", module);
  GDBWriteHistory(out, kChannelLayer, channel,
                  MkName("NNInterpolate,Field Name %s,layer, %d, file %s", field.c_str(), segment,
                         MLayerFileName(pointsFile).c_str()));
  return 1;
}

namespace {

// A radial basis surface through the points of the first input layer.
int RadialSurface(MModule* module, bool thinPlate) {
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  FILE* pointsFile = input->GetLayerFile(0, kMDefaultLayers);
  const int segment = input->GetLayerNumber(0, kMDefaultLayers);
  if (!pointsFile) IMPError(-1, IMP_ERROR, "Port Input holds no layer.\n");
  int window[4];
  FILE* out = nullptr;
  int channel = 0;
  if (!SetupVectorAreaRaster(module, input, output, &out, &channel, window)) return 0;
  const std::string field = Text(module, "FieldName");
  XYZPoints xyz{};
  if (!ReadXYZ(out, &xyz, pointsFile, segment, field.empty() ? "zcoord" : field.c_str(), 0)) {
    XYZPointsFree(&xyz);
    return 0;
  }
  const int64_t n = xyz.count;
  if (thinPlate) {
    int known = 0;
    int64_t memory = IMPGetMemory(&known);
    // When the memory size cannot be learned, 256 mebibytes are assumed.
    if (memory <= 0) memory = 268435456;
    // Room for a square matrix of doubles with n + 3 rows: 4000 points need 4003 x 4003 x 8 =
    // 128192072 bytes. Computed in double so that a large n cannot overflow.
    const double bytes = static_cast<double>(n + 3) * static_cast<double>(n + 3) * 8;
    // Two limits apply, a fixed one of 4000 points and 40 percent of the memory. With the assumed
    // 256 mebibytes the second is tighter: 3660 points pass and 3661 are refused.
    if (n > 4000 || bytes > 0.4 * static_cast<double>(memory)) {
      module->WriteToLog(NLSLookup("@TooManyDataPointsForInterpolation:Too many terms (data points) for interpolation"),
                         0);
      XYZPointsFree(&xyz);
      return 0;
    }
  }
  // The solver counts its points from 1.
  std::vector<double> x(static_cast<size_t>(n) + 1), y(static_cast<size_t>(n) + 1), z(static_cast<size_t>(n) + 1);
  // Element 0 of each array stays unused, which is why they are one longer than the number of
  // points.
  for (int64_t k = 0; k < n; ++k) {
    x[static_cast<size_t>(k) + 1] = xyz.x[k];
    y[static_cast<size_t>(k) + 1] = xyz.y[k];
    z[static_cast<size_t>(k) + 1] = xyz.value[k];
  }
  // Only the two sizes of window are used; the area starts at 0, 0 and covers the whole output.
  int32_t area[4] = {0, 0, window[2], window[3]};
  RBFParams p{};
  MQCoeffs options{};
  TPSCoeffs thinCoefficients{};
  p.outputFile = out;
  p.pixelWidth = xyz.xPixelSize;
  p.pixelHeight = xyz.yPixelSize;
  // Half a pixel is added to get from the corner to the centre of the first pixel: a corner at
  // 1000 with pixels of 30 gives 1015.
  p.firstX = xyz.upperLeftX + xyz.xPixelSize / 2;
  p.firstY = xyz.upperLeftY + xyz.yPixelSize / 2;
  p.x = x.data();
  p.y = y.data();
  p.z = z.data();
  p.n = static_cast<int32_t>(n);
  p.outputChannel = channel;
  p.window = area;
  IMPProgressFunc progress = MModule::GetProgressFunction();
  p.progressData = module;
  // The coefficient record and the four functions must come from the same method, since the record
  // is passed as one pointer for both. Only the thin plate branch sets a progress function.
  if (thinPlate) {
    p.progress = progress;
    p.coefficients = &thinCoefficients;
    p.prepare = TPSTransformXYZ;
    p.create = TPSCreateCoeffs;
    p.destroy = TPSDestroyCoeffs;
    p.interpolate = TPSInterpolateAtPoint;
  } else {
    options.Flatness = MRequireParameter(module, "Flatness")->GetDoubleValue();
    p.coefficients = &options;
    p.prepare = MQTransformXYZ;
    p.create = MQCreateCoeffs;
    p.destroy = MQDestroyCoeffs;
    p.interpolate = MQInterpolateAtPoint;
  }
  // The solver works on the copies in x, y and z, and the pixel sizes and the corner have been
  // taken over, so the point record is no longer needed.
  XYZPointsFree(&xyz);
  if (thinPlate && progress) progress(0.0, "", module);
  if (!RBFInterpolation(&p)) return 0;
  if (thinPlate && progress) progress(1.0001, "", module);
  GDBWriteHistory(out, kChannelLayer, channel,
                  MkName("%s,Field Name %s, layer %d, file %s", thinPlate ? "TPSINT" : "MQSINT", field.c_str(), segment,
                         MLayerFileName(pointsFile).c_str()));
  return 1;
}

}  // namespace

// Only this variant is subject to the limit on the number of points, and it does not read
// "Flatness".
int TPSINTPF(MModule* module, void*) { return RadialSurface(module, true); }
// Here the "Flatness" parameter is read, and neither start nor end is reported as progress.
int MQSINTPF(MModule* module, void*) { return RadialSurface(module, false); }

namespace {

// The parameter's value, or the default with the parameter's message in
// the log.
double ValueOrDefault(MModule* module, const char* name, double fallback, const char* message) {
  // The parameter itself must exist; only its value may be missing.
  MParameter* p = MRequireParameter(module, name);
  if (p->HasValue()) return p->GetDoubleValue();
  module->WriteToLog(message, 0);
  return fallback;
}

}  // namespace

// Reads up to 256 points, replaces their elevations with values from the model and writes them all
// to a new segment. A point outside the model or on background keeps the elevation it came with
// and is only noted in the log.
int GCPELEVPF(MModule* module, void*) {
  MPort* dem = MRequirePort(module, "InputDEM");
  MPort* input = MRequirePort(module, "InputGCP");
  MPort* output = MRequirePort(module, "OutputGCP");
  const double scale = ValueOrDefault(
      module, "Scale", 1, "\n\nThe parameter 'Scale' was not specified and the\ndefaultvalue was used instead.");
  const double offset = ValueOrDefault(
      module, "Offset", 0, "\n\nThe parameter 'Offset' was not specified and the\ndefault value was used instead.");
  const double back = ValueOrDefault(module, "BackElev", -979956771.893,
                                     "\n\nThe parameter 'BackElev' was not specified and the\ndefault value was used "
                                     "instead.");
  FILE* model = dem->GetLayerFile(0, kMDefaultLayers);
  FILE* points = input->GetLayerFile(0, kMDefaultLayers);
  if (!model || !points) IMPError(-1, IMP_ERROR, "Ports InputDEM and InputGCP must hold layers.\n");
  const int channel = dem->GetLayerNumber(0, kMDefaultLayers);
  constexpr int kMaxPoints = 256;
  int count = kMaxPoints;
  char rasterSystem[21] = "", groundSystem[21] = "", rasterUnit[21] = "", groundUnit[21] = "";
  std::vector<int> ids(kMaxPoints);
  std::vector<double> pixel(kMaxPoints), line(kMaxPoints), rasterZ(kMaxPoints), x(kMaxPoints), y(kMaxPoints),
      z(kMaxPoints);
  GDBGcpIO(points, 0, 0, input->GetLayerNumber(0, kMDefaultLayers), &count, rasterSystem, groundSystem, rasterUnit,
           groundUnit, ids.data(), pixel.data(), line.data(), rasterZ.data(), x.data(), y.data(), z.data());
  // Keeps the count within the arrays in both directions, as the loop and the later write both
  // trust it.
  count = std::max(0, std::min(count, kMaxPoints));
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  GDBProjectionIO(model, 0, &georef);
  ProjInfo_t ground;
  InitProjInfo(&ground, 0);
  Geosys2ProjInfo(&ground, groundSystem, 0, 0, 1, 1);
  // The points are compared with the model's extents as they stand, without any conversion, so the
  // two systems must agree. This comes before the output port is cleared, so a mismatch leaves it
  // as it was.
  if (!ProjCompatible(&ground, &georef)) return 0;

  const int width = GDBChanXSize(model), height = GDBChanYSize(model);
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  if (!output->SetupSegmentLayers(1, 214, width, height, "", "", &georef, nullptr)) return 0;
  FILE* out = output->GetLayerFile(0, kMDefaultLayers);
  const int segment = output->GetLayerNumber(0, kMDefaultLayers);

  // Only the first five letters count, in either case. In such a model the points' x and y are
  // taken as pixel and line numbers, not as ground coordinates.
  const bool pixelUnits = strncasecmp(georef.geosys, "PIXEL", 5) == 0;
  const int stride = width + 2;
  // Holds two rows of width + 2 values: a width of 1000 gives a stride of 1002 and 2004 values in
  // all.
  std::vector<float> cache(static_cast<size_t>(stride) + width + 2);
  // These two and the cache are declared outside the loop so that what DetDem leaves in them
  // carries over from one point to the next.
  int reload = 1, cached = -1;
  const double x0 = georef.ul_x, y0 = georef.ul_y;
  const double x1 = x0 + width * georef.pixel_x, y1 = y0 + height * georef.pixel_y;
  for (int k = 0; k < count; ++k) {
    const double px = x[k], py = y[k];
    if (!pixelUnits) {
      // With a negative pixel_y the far corner lies below the first: y0 = 5000, 100 lines and -30
      // give y1 = 2000. Taking minimum and maximum makes the test work for either sign, and points
      // exactly on the edge are accepted.
      if (px < std::min(x0, x1) || px > std::max(x0, x1) || py < std::min(y0, y1) || py > std::max(y0, y1)) {
        module->WriteToLog(MkName(" GCP no.  %d  position (%f13.3),(%f13.3) outside DEM database.", k, px, py), 0);
        continue;
      }
      // Starting from the background value makes a point for which DetDem sets nothing count as
      // background.
      double elevation = back;
      DetDem(model, px, py, &elevation, x0, y0, georef.pixel_x, georef.pixel_y, width, height, channel, &reload,
             cache.data(), stride, back, &cached);
      // A model of 32-bit reals holds the background as the nearest float,
      // which the default background is far from at 1e-4.
      const double stored = static_cast<float>(back);
      // Both comparisons are needed: as a float the default becomes -979956800, about 28 away from
      // the double, so the first test alone would take a background cell for a real elevation.
      if (std::fabs(elevation - back) >= 0.0001 && std::fabs(elevation - stored) >= 0.0001)
        z[k] = (elevation + offset) * scale;
      else
        module->WriteToLog(MkName(" GCP no.  %d  position (%f13.3),(%f13.3) has background elevation.", k, px, py), 0);
    } else {
      // Pixel and line numbers count from 1 here, so both 1 and the full width or height are
      // valid.
      if (px < 1 || px > width || py < 1 || py > height) {
        module->WriteToLog(MkName(" GCP no.  %d  position (%f13.3),(%f13.3) outside DEM database.", k, px, py), 0);
        continue;
      }
      float value = 0;
      int c = channel;
      // Rounds to the nearest pixel and changes to counting from 0: 12.4 becomes 11 and 12.5
      // becomes 12. The range test above keeps the result between 0 and width - 1, and likewise
      // for lines.
      GDBRealChanIO(model, 0, static_cast<int>(std::lround(px)) - 1, static_cast<int>(std::lround(py)) - 1, 1, 1,
                    &value, 1, 1, 1, &c);
      z[k] = (value + offset) * scale;
    }
  }
  // Writes back the same arrays that were read, with the same count, so ids, image positions and
  // units pass through and only z can differ.
  GDBGcpIO(out, 1, 0, segment, &count, rasterSystem, groundSystem, rasterUnit, groundUnit, ids.data(), pixel.data(),
           line.data(), rasterZ.data(), x.data(), y.data(), z.data());
  char description[1024];
  std::snprintf(description, sizeof description, "GCPElevations from a DEM, file %s", MLayerFileName(model).c_str());
  GDBSegDescIO(out, 1, 214, segment, description);
  return 1;
}
