// The hydrology process functions: the module's ports and parameters turned
// into the raster analysis objects over elevation models, their masks and
// sum rasters, the conditioning passes, the accumulation and its report,
// and the mouth points, river lines and perimeter masks made from them.
#include "model/pf_hydro.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "base/raster/ovrstats.h"
#include "base/raster/ratdem.h"
#include "base/raster/vtran.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_frame.h"
#include "model/pf_portutil.h"
#include "model/sprdistance.h"

namespace {

// A port takes part when the model connected it.
MPort* Given(MModule* module, const char* name) {
  // An input port without layers counts as absent, so callers that go on to read layer 0 through
  // File and Layer find one there. Null covers an unknown name, an unconnected port and an empty
  // one alike.
  MPort* port = module->GetNamedPort(name);
  return port && port->IsConnected() && port->GetLayerCount(kMDefaultLayers) > 0 ? port : nullptr;
}

// An output port counts as given when the model connected it.
MPort* Connected(MModule* module, const char* name) {
  // Unlike Given, this asks for no layer, because an output port may be empty until the process
  // function puts its result there.
  MPort* port = module->GetNamedPort(name);
  return port && port->IsConnected() ? port : nullptr;
}

FILE* File(MPort* port) { return port->GetLayerFile(0, kMDefaultLayers); }
int Layer(MPort* port) { return port->GetLayerNumber(0, kMDefaultLayers); }

// The parameter's text; a missing parameter ends the run with its name.
std::string Text(MModule* module, const char* name) {
  const MParameter* p = module->GetNamedParameter(name);
  if (!p) IMPError(-1, IMP_FATAL, "Cannot get parameter %s.\n", name);
  // A parameter that exists without a value gives an empty text, which the callers take as a
  // request for their default.
  return p->GetValue() ? p->GetValue() : "";
}

int Integer(MModule* module, const char* name, int fallback) {
  const std::string text = Text(module, name);
  // The fallback serves the empty text alone. atoi reads leading digits, so "12x" gives 12, while
  // "abc" gives 0 and not the fallback.
  return text.empty() ? fallback : atoi(text.c_str());
}

// A warning that is also left in the module's log.
void Warn(MModule* module, const char* text) {
  // The text is passed as an argument of "%s", so a percent sign in it is printed and not read as
  // a format.
  IMPError(-1, IMP_WARNING, "%s", text);
  LogFormatted(module, "%s", text);
}

// The elevation model or direction raster the flow runs over, with its
// file's georeferencing.
MPort* FlowInput(MModule* module, ProjInfo_t* georef) {
  MPort* input = Given(module, "RasterIn");
  if (!input) IMPError(-1, IMP_ERROR, "Input direction raster not connected.\n");
  // Flag 0 reads the georeferencing. The same call with 1 writes it, which is how
  // SumRasterDirectionalyPF stamps it on the rasters it creates.
  GDBProjectionIO(File(input), 0, georef);
  return input;
}

// The number of lines a buffer of that percentage of the rows holds.
int BufferLines(FILE* fp, int percent) { return static_cast<int>(GDBChanYSize(fp) * percent * 0.01); }

void Progress(RATImage& image, MModule* module, const char* text) {
  // May be called again on the same image to change the text between phases, as CreateRiversPF
  // does around its statistics.
  image.Prog_SetProgressFunct(MModule::GetProgressFunction(), text, module->GetSelf());
}

// The "MaskIn" bitmap, or a constant image of ones in the elevation
// model's size standing in for it; no-data 0 when the bitmap has none.
std::unique_ptr<RATNeighbor> MakeMask(MModule* module, FILE* dem, int lines) {
  std::unique_ptr<RATNeighbor> mask;
  if (MPort* port = Given(module, "MaskIn")) {
    mask = std::make_unique<RATNeighbor>(File(port), Layer(port), 1, RAT_BUFFER_LINES, lines, nullptr, "RATInputMask");
    // A no-data value already stored with the bitmap is kept, which is why InsideValue has to work
    // out which value means inside.
    if (mask->IsInitialized() && !mask->HasNoDataValue()) mask->SetNoDataValue(0);
  } else {
    ProjInfo_t georef{};
    GDBProjectionIO(dem, 0, &georef);
    // The constant image takes its size and pixel size from the elevation model, so pixel
    // positions agree between the two. Ones with no-data 0 make InsideValue answer 1, and the
    // whole raster counts as inside.
    mask = std::make_unique<RATNeighbor>(GDBChanXSize(dem), GDBChanYSize(dem), georef.pixel_x, georef.pixel_y, 1.0,
                                         nullptr, "RATConstantMask");
    mask->SetNoDataValue(0);
  }
  if (!mask->IsInitialized()) IMPError(-1, IMP_FATAL, "Failed to create mask raster object.\n");
  return mask;
}

// The value a mask pixel has inside the area, taken as the opposite of no-data in a bitmap of
// zeros and ones. No-data 0, or none at all, gives 1; no-data 1 gives 0.
double InsideValue(RATProcessingImage& mask) { return !mask.HasNoDataValue() || mask.GetNoDataValue() == 0 ? 1 : 0; }

// Whether flow leaves the processed area at the pixel: a neighbour off the
// raster or outside the mask.
bool IsOutlet(RATNeighbor& mask, double inside, int pixel, int line) {
  for (int k = 0; k < 8; ++k) {
    double m = 0;
    // A non-zero return means that the neighbour gave no value, as happens past the raster's edge,
    // and counts as leaving. With the constant mask every neighbour on the raster reads 1, so just
    // the border pixels are outlets: 16 of the 25 in a 5 by 5 raster.
    if (mask.GetNeighValue(pixel, line, k, m) || m != inside) return true;
  }
  return false;
}

void RaiseSumCode(int code) {
  static const char* const texts[] = {"Sum Raster Wrong Dimensions\n", "Cumulative Raster Wrong Dimensions\n",
                                      "Sum Raster Wrong Pixel Size\n", "Cumulative Raster Wrong Pixel Size\n"};
  // Codes 1 to 4 pick their message at code - 1. Zero is success, and any other code raises
  // nothing here, so the caller's return of 0 is then the sign of failure.
  if (code >= 1 && code <= 4) IMPError(-1, IMP_ERROR, "%s", texts[code - 1]);
}

// The flow statistics of a run; the average distance is 0 when nothing
// moved rather than 0 / 0.
void ReportFlow(MModule* module, double transfers, double visits, double windows, double deadlocks,
                double circularities, FILE* input) {
  ProjInfo_t georef{};
  GDBProjectionIO(input, 0, &georef);
  LogFormatted(module, "\n");
  LogFormatted(module, "Total number of value transfers (movements): %f.\n", transfers);
  LogFormatted(module, "Total number of pixel checks               : %f.\n", visits);
  LogFormatted(module, "Total number of buffer moves               : %f.\n", windows);
  LogFormatted(module, "Total number of deadlock fixes: %f.\n", deadlocks);
  LogFormatted(module, "Total number of circularities : %f.\n", circularities);
  LogFormatted(module, "\n");
  // The cast comes first so that the product is formed in double; 50000 by 50000 pixels would not
  // fit an int.
  const double pixels = static_cast<double>(GDBChanXSize(input)) * GDBChanYSize(input);
  const double f = pixels > 0 ? transfers / pixels : 0;
  const double k = std::floor(f);
  // The k whole moves per pixel are summed as 1 + 2 + ... + k and divided by f in the last line.
  // 300 transfers over 100 pixels give f = 3, k = 3 and s = 6, thus 2 steps on average. Below one
  // move per pixel s is 0, and so is the distance.
  const double s = f >= 1 ? k * (k + 1) / 2 : 0;
  const double w = georef.pixel_x, h = georef.pixel_y;
  // The mean length of a step to one of the eight neighbours: four diagonals weigh one half, two
  // vertical and two horizontal steps a quarter each. For 30 by 30 pixels that is 0.5 * 42.43 +
  // 7.5 + 7.5 = 36.21, and the 2 steps of the example above make 72.43.
  const double l = 0.5 * std::sqrt(2 * w * w) + 0.25 * h + 0.25 * w;
  LogFormatted(module, "\nTotal distance the average pixel traversed: %f.\n", f > 0 ? l * s / f : 0.0);
}

// A new native file handed to the port as its next layer, tagged as the
// engine's temporary file so that the model removes it, and released so
// the port holds the only reference.
void HandOver(FILE* fp, int number, int type, MPort* port, const char* refused) {
  MMarkTemporaryFile(fp);
  // The current count is the first free index, so the layer is appended. After ClearLayers that is
  // 0, where File and Layer look for it.
  const int index = port->GetLayerCount(kMDefaultLayers);
  const int set = port->SetLayer(fp, number, type, index, kMDefaultLayers);
  // Released before the check, so that a refused file does not stay held. Once the port has
  // accepted it, callers may go on using fp, because the port's reference keeps it open.
  MReleaseLayerFile(fp);
  if (!set) IMPError(-1, IMP_ERROR, "%s", refused);
}

// A new vector layer in a new file of the size, on the port.
GDBLayer_t* NewVectorLayer(MPort* port, int pixels, int lines, const char* name, const char* description,
                           const ProjInfo_t& georef, FILE** file) {
  FILE* fp = MCreateLayerFile(0, nullptr, pixels, lines, 0, 1, "");
  if (!fp) IMPError(-1, IMP_ERROR, "Failed to add layer to vector output pipe.\n");
  const int segment = MAddVectorLayer(fp, name, description, kMPortVector, &georef);
  if (segment < 0) {
    // No port holds the file yet, so this path has to release it itself before raising the error;
    // later failures are left to HandOver.
    MReleaseLayerFile(fp);
    IMPError(-1, IMP_ERROR, "Failed to add layer to vector output pipe.\n");
  }
  GDBLayer_t* layer = GDBGetLayer(fp, segment);
  *file = fp;
  // The caller fills the layer after this hand-over. The port owns the file from here on, so the
  // caller must not release it.
  HandOver(fp, segment, kMPortVector, port, "Failed to add layer to vector output pipe.\n");
  return layer;
}

}  // namespace

// The elevations are copied to the output port first and the conditioning runs on that copy, so
// "RasterIn" keeps its values. Within a pass potholes are filled before flat areas are removed,
// and each of the two can drop out of the loop on its own.
int ConditionDEMPF(MModule* module, void* context) {
  (void)context;
  MPort* output = Connected(module, "RasterOut");
  if (!output) {
    Warn(module, "No output pipe connected.  Completed trivially.\n");
    return 0;
  }
  MPort* input = Given(module, "RasterIn");
  if (!input) IMPError(-1, IMP_ERROR, "Input direction raster not connected.\n");
  output->ClearLayers(kMDefaultLayers);
  if (MakeTemporaryRasterTwin(input, output, 1, 1, 1, 4) < 1)
    IMPError(-1, IMP_ERROR, "Failed to read input DEM raster.\n");
  RATDEM dem(File(output), Layer(output), RAT_BUFFER_LINES, -1, nullptr, "RATDEMRaster");
  if (!dem.IsInitialized()) IMPError(-1, IMP_ERROR, "Failed to read input DEM raster.\n");
  const int maxIterations = Integer(module, "MaxIterations", 5);
  const int potholes = Integer(module, "EliminatePotholes", 1);
  const int flats = Integer(module, "EliminateFlatAreas", 1);
  std::unique_ptr<RATNeighbor> mask = MakeMask(module, File(input), -1);
  LogFormatted(module, "\n");
  // The copy is already on the output port here, so asking for neither action hands on the
  // elevations unconditioned and counts as success.
  if (!potholes && !flats) {
    Warn(module, "No actions were requested.  Completed trivially.\n");
    return 1;
  }
  // No pass counts -1, so the give-up test for flat areas cannot succeed before three real counts
  // have come in.
  int potholesActive = 1, flatsActive = 1, last = -1, beforeLast = -1, passes = 0;
  // A pass that fails or is cancelled leaves the model half conditioned:
  // the run reports failure rather than handing that on as a success.
  int result = 1;
  do {
    if (potholes && potholesActive) {
      Progress(dem, module, "Filling Potholes");
      int count = 0;
      if (!dem.FillSinglePixelPotholes(count, *mask)) {
        result = 0;
        break;
      }
      // A pass that fills nothing switches filling off for the rest of the run, even when flat
      // areas keep the loop going.
      potholesActive = count > 0;
      LogFormatted(module, "Total number of Potholes Fixed: %d.\n", count);
    }
    if (flats && flatsActive) {
      Progress(dem, module, "Eliminating Flat Areas");
      int count = 0;
      if (!dem.EliminateFlatAreas(count, *mask)) {
        result = 0;
        break;
      }
      // Three equal counts in a row mean that no headway is made. With 12, 9, 9, 9 the third pass
      // still stores last = beforeLast = 9 and the fourth gives up. A steady 0 ends the same way,
      // on the third pass.
      if (count == last && last == beforeLast) {
        LogFormatted(module, "Unable to Fix %d Flat Areas.\n", count);
        flatsActive = 0;
      } else {
        beforeLast = last;
        last = count;
      }
      LogFormatted(module, "Total number of flat areas Fixed: %d.\n", count);
    }
    // Raised before the loop condition reads it: with a limit of 5, passes is 5 after the fifth
    // pass, 5 <= 5 holds and a sixth may run. A limit of 0 still gives one pass.
    ++passes;
  } while (passes <= maxIterations && ((potholes && potholesActive) || (flats && flatsActive)));
  return result;
}

// Sets up four rasters of the same run, namely flow, sum, mask and cumulative, and leaves the
// moving of amounts to the flow object's SumRaster. Which ports are connected decides whether a
// raster is a port's layer or lives just for this call.
int SumRasterDirectionalyPF(MModule* module, void* context) {
  (void)context;
  ProjInfo_t georef{};
  MPort* input = FlowInput(module, &georef);
  FILE* inputFile = File(input);
  // With the default of 5 percent, 2000 rows give a buffer of 100 lines. The fraction is cut off,
  // so 50 rows give 2 lines and not 2.5.
  const int lines = BufferLines(inputFile, Integer(module, "BufferSize", 5));
  const int isDEM = Integer(module, "InputIsDEM", 1);
  std::unique_ptr<RATDEM> dem;
  std::unique_ptr<RATDirection> directions;
  RATNeighbor* flow = nullptr;
  if (isDEM) {
    dem = std::make_unique<RATDEM>(inputFile, Layer(input), RAT_BUFFER_LINES, lines, nullptr, "RATDEMRaster");
    if (!dem->IsInitialized()) IMPError(-1, IMP_ERROR, "Failed to read input DEM raster.\n");
    flow = dem.get();
  } else {
    directions = std::make_unique<RATDirection>(inputFile, Layer(input), RAT_DEGREES, RAT_BUFFER_LINES, lines, nullptr,
                                                "RATDirectionRaster");
    if (!directions->IsInitialized()) IMPError(-1, IMP_ERROR, "Failed to read input direction raster.\n");
    flow = directions.get();
  }
  // Set through the shared base pointer, so it reaches the elevation model and the direction
  // raster alike. It keeps whatever the run changes in the object out of the input file.
  flow->noWriteBack = 1;
  Progress(*flow, module, "Iterating");

  const int pixels = GDBChanXSize(inputFile), rows = GDBChanYSize(inputFile);
  MPort* sumIn = Given(module, "SumRasterIn");
  MPort* sumOut = Connected(module, "SumRasterOut");
  // The constant sum file made here lives until the objects over it are
  // gone: declared before them, released after them.
  struct Released {
    FILE* fp = nullptr;
    ~Released() {
      if (fp) MReleaseLayerFile(fp);
    }
  } constantSum;
  // The run works on the amounts in place, so their home depends on the ports: a copy on the
  // output port when both are connected, the input itself without write-back when there is no
  // output, and a new raster of ones when there is no input.
  std::unique_ptr<RATNeighbor> sum;
  if (sumIn && sumOut) {
    sumOut->ClearLayers(kMDefaultLayers);
    const int n = MakeTemporaryRasterTwin(sumIn, sumOut, 1, 1, 1, 0);
    if (n < 1) IMPError(-1, IMP_ERROR, "Did not find anything in the SumRasterIn port\n");
    if (n > 1)
      IMPError(-1, IMP_WARNING, "Found more than one raster in SumRasterIn port.  Ignoring all but the first one.\n");
    sum =
        std::make_unique<RATNeighbor>(File(sumOut), Layer(sumOut), 0, RAT_BUFFER_LINES, lines, nullptr, "RATSumRaster");
  } else if (sumIn) {
    sum = std::make_unique<RATNeighbor>(File(sumIn), Layer(sumIn), 0, RAT_BUFFER_LINES, lines, nullptr, "RATSumRaster");
    // This object sits directly on the input file, so write-back must be off, or the moved amounts
    // would replace the caller's raster.
    sum->noWriteBack = 1;
  } else {
    // Every pixel contributes one unit.
    FILE* fp = MCreateLayerFile(0, nullptr, pixels, rows, 1, 4, "BAND");
    if (!fp) IMPError(-1, IMP_ERROR, "Failed to create sum output raster.\n");
    GDBProjectionIO(fp, 1, &georef);
    // Handed over before an object works on it, so that a refusal leaves
    // no object over a released file.
    if (sumOut) {
      sumOut->ClearLayers(kMDefaultLayers);
      HandOver(fp, 1, kMPortRaster, sumOut, "Failed to create sum output raster.\n");
    } else {
      MMarkTemporaryFile(fp);
      constantSum.fp = fp;
    }
    sum = std::make_unique<RATNeighbor>(fp, 1, 0, RAT_BUFFER_LINES, lines, nullptr, "RATSumRaster");
    if (sum->IsInitialized()) sum->FillTheImage(1.0);
  }
  if (!sum->IsInitialized()) IMPError(-1, IMP_ERROR, "Failed to create sum output raster.\n");
  std::unique_ptr<RATNeighbor> mask = MakeMask(module, inputFile, lines);

  std::unique_ptr<RATNeighbor> cumulative;
  if (MPort* out = Connected(module, "CumulativeRasterOut")) {
    FILE* fp = MCreateLayerFile(0, nullptr, pixels, rows, 1, 4, "BAND");
    if (!fp) IMPError(-1, IMP_ERROR, "Failed to create Cumulative output raster.\n");
    GDBProjectionIO(fp, 1, &georef);
    out->ClearLayers(kMDefaultLayers);
    HandOver(fp, 1, kMPortRaster, out, "Failed to create Cumulative output raster.\n");
    cumulative = std::make_unique<RATNeighbor>(fp, 1, 0, RAT_BUFFER_LINES, lines, nullptr, "RATCumulativeRaster");
  } else {
    // SumRaster needs somewhere to keep the totals even when no port asks for them, so this object
    // serves for the length of the call.
    cumulative = std::make_unique<RATNeighbor>(4, pixels, rows, georef.pixel_x, georef.pixel_y, RAT_BUFFER_LINES, lines,
                                               nullptr, "RATCumulativeRaster");
  }
  if (!cumulative->IsInitialized()) IMPError(-1, IMP_ERROR, "Failed to create Cumulative output raster.\n");

  int code = 0;
  if (dem) {
    // Each pixel starts with its own amount in the totals. This happens once: the second SumRaster
    // below carries on with both rasters as the steps before it left them.
    cumulative->CopyValues(*sum);
    dem->SumRaster(*sum, *cumulative, *mask);
    int bumped = 0;
    // Works from what the first run left in sum, so it has to come after that run. The second run
    // then moves on what the bump has freed, and its code decides the result.
    dem->RandomlyBumpDeadlockedPixelsDownHill(*sum, *mask, 10, bumped);
    LogFormatted(module, " Number Of Deadlocks Bumped: %d.\n", bumped);
    code = dem->SumRaster(*sum, *cumulative, *mask);
  } else {
    code = directions->SumRaster(*sum, *cumulative, *mask);
  }
  // The deadlock and circularity counters are read from the direction object alone. An elevation
  // run passes 0 for both and has its bumped pixels logged above.
  if (dem)
    ReportFlow(module, dem->transfers, dem->visits, dem->windows, 0, 0, inputFile);
  else
    ReportFlow(module, directions->transfers, directions->visits, directions->windows, directions->deadlocksRepaired,
               directions->blocked, inputFile);
  // Comes after the report, so that the statistics are in the log even when an error is raised
  // here.
  RaiseSumCode(code);
  return code == 0 ? 1 : 0;
}

// The directions come from a spread over costs that starts at the outlets. The flow-carrying
// pixels of the sum raster are reduced to numbered outlets, and SPRDistance spreads from those
// over the cost model of the elevations, writing the directions as it is told by the unit.
int CreateFlowDirectionRasterPF(MModule* module, void* context) {
  (void)context;
  MPort* output = Connected(module, "RasterOut");
  if (!output) {
    Warn(module, "No output pipe connected.  Completed trivially.\n");
    return 0;
  }
  const std::string type = Text(module, "RasterType");
  DirectionType unit = RAT_NEIGHBOR;
  int channelType = 1;
  // Case is ignored, and any other text, the empty one included, keeps neighbour codes in channel
  // type 1. Bitmasked codes share that type, while degrees and radians change it. Unit and channel
  // type have to be chosen together, since the file is created with one and written through the
  // other.
  if (strcasecmp(type.c_str(), "Degrees") == 0) {
    unit = RAT_DEGREES;
    channelType = 3;
  } else if (strcasecmp(type.c_str(), "Radians") == 0) {
    unit = RAT_RADIANS;
    channelType = 4;
  } else if (strcasecmp(type.c_str(), "Bitmasked") == 0) {
    unit = RAT_BITMASKED;
  }
  MPort* input = Given(module, "RasterIn");
  if (!input) IMPError(-1, IMP_ERROR, "Input DEM raster pipe not connected.\n");
  output->ClearLayers(kMDefaultLayers);
  if (MakeTemporaryRasterTwin(input, output, 0, 0, 1, channelType) < 1)
    IMPError(-1, IMP_ERROR, "Failed to creat output direction raster.\n");
  RATDirection direction(File(output), Layer(output), unit, RAT_BUFFER_LINES, nullptr, "RATDirection");
  direction.newImage = 1;
  if (!direction.IsInitialized()) IMPError(-1, IMP_ERROR, "Failed to creat output direction raster.\n");
  RATDEM dem(File(input), Layer(input), RAT_BUFFER_LINES, nullptr, "RATDEMRaster");
  dem.noWriteBack = 1;
  dem.writeThrough = 1;
  if (!dem.IsInitialized()) IMPError(-1, IMP_ERROR, "Failed to read input DEM raster.\n");
  Progress(dem, module, "Creating Flow Direction Raster");
  std::unique_ptr<RATNeighbor> mask = MakeMask(module, File(input), -1);
  mask->noWriteBack = 1;
  mask->writeThrough = 1;
  MPort* sumPort = Given(module, "SumRasterIn");
  if (!sumPort) IMPError(-1, IMP_FATAL, "No sum raster found on input port.\n");
  // Read-only: the outlet numbers below stay in the object, not the file.
  RATNeighbor sum(File(sumPort), Layer(sumPort), 0, RAT_BUFFER_LINES, -1, nullptr, "poSumRaster");
  sum.noWriteBack = 1;
  if (!sum.IsInitialized()) IMPError(-1, IMP_FATAL, "Failed to create mask raster object.\n");
  if (!sum.HasNoDataValue()) sum.SetNoDataValue(0);
  const double inside = InsideValue(*mask);
  double outlet = 1.0;
  for (int y = 0; y < sum.ChanYSize(); ++y)
    for (int x = 0; x < sum.ChanXSize(); ++x) {
      double v = 0;
      // Pixels that give no value or carry no flow are passed over and keep what they hold.
      if (sum.GetValue(x, y, v) || v == 0) continue;
      const bool leaves = IsOutlet(*mask, inside, x, y);
      // Outlets are numbered 1, 2, 3 in row order, and flow-carrying pixels further inside are set
      // to 0 so that they do not act as starts. Overwriting in place does not disturb later
      // pixels, because IsOutlet looks at the mask alone.
      sum.SetValue(x, y, leaves ? outlet : 0);
      if (leaves) outlet += 1;
    }
  RATDEMCost cost(dem, nullptr, "oCostImageIn");
  SPRDistance engine(nullptr, "oSPRDistance");
  // The engine is given plain pointers, so the rasters, the mask and the cost model must outlive
  // Run; all of them are locals declared before it.
  engine.startPositions = &sum;
  engine.costModel = &cost;
  engine.mask = mask.get();
  engine.directionOut = &direction;
  engine.capAtMaxDistance = 0;
  engine.method = 1;
  engine.maxExtraSweeps = 5;
  engine.progress = MModule::GetProgressFunction();
  engine.progressData = module->GetSelf();
  const int result = engine.Run();
  if (!result) LogFormatted(module, "\nError encountered in spreading phase.\n");
  return result;
}

// Lets one unit per pixel run downhill as in the accumulation, then scans the raster for pixels
// that still hold water where the area ends. The rasters for sums and totals are working storage;
// the points are the one result.
int FindRiverMouthsPF(MModule* module, void* context) {
  (void)context;
  ProjInfo_t georef{};
  MPort* input = FlowInput(module, &georef);
  FILE* inputFile = File(input);
  MPort* output = Connected(module, "RiversMouthsOut");
  if (!output) IMPError(-1, IMP_ERROR, "Output pipe RiversMouthsOut not connected.\n");
  const int pixels = GDBChanXSize(inputFile), rows = GDBChanYSize(inputFile);
  output->ClearLayers(kMDefaultLayers);
  FILE* file = nullptr;
  GDBLayer_t* layer = NewVectorLayer(output, pixels, rows, "RiverMouths", "Created from DEM.", georef, &file);
  const int lines = BufferLines(inputFile, Integer(module, "BufferSize", 5));
  RATDEM dem(inputFile, Layer(input), RAT_BUFFER_LINES, lines, nullptr, "RATDEMRaster");
  if (!dem.IsInitialized()) IMPError(-1, IMP_ERROR, "Failed to read input DEM raster.\n");
  dem.noWriteBack = 1;
  Progress(dem, module, "Iterating");
  RATNeighbor sum(4, pixels, rows, georef.pixel_x, georef.pixel_y, RAT_BUFFER_LINES, lines, nullptr,
                  "TempRATSumRaster");
  if (!sum.IsInitialized()) IMPError(-1, IMP_ERROR, "Failed to create sum output raster.\n");
  // Each pixel brings one unit of water, as the accumulation does without
  // a sum raster: from zeros nothing would move and no mouth be found.
  sum.FillTheImage(1.0);
  std::unique_ptr<RATNeighbor> mask = MakeMask(module, inputFile, lines);
  RATNeighbor cumulative(4, pixels, rows, georef.pixel_x, georef.pixel_y, RAT_BUFFER_LINES, lines, nullptr,
                         "RATCumulativeRaster");
  if (!cumulative.IsInitialized()) IMPError(-1, IMP_ERROR, "Failed to create Cumulative output raster.\n");
  cumulative.CopyValues(sum);
  const int code = dem.SumRaster(sum, cumulative, *mask);

  // The first field of a new layer, hence the index 0 under which the volume is stored below.
  GDBAddField(layer, "Water Volume", 2, nullptr);
  VTranInfo transform{};
  // Both sides get the elevation model's georeferencing, so the points come out in its own
  // coordinate system.
  if (!VTranSetup(&georef, &georef, &transform))
    IMPError(-1, IMP_FATAL, "Error: Could not convert vector coordinates into raster coordinates.\n");
  const double inside = InsideValue(*mask);
  // A failed accumulation skips the scan and leaves the layer without points; its code is raised
  // after the report.
  for (int l = 0; code == 0 && l < rows; ++l)
    for (int p = 0; p < pixels; ++p) {
      double amount = 0;
      // The volume is what sum holds after the run, not the total in cumulative. Pixels without a
      // value, without water or with all eight neighbours inside are passed over.
      if (sum.GetValue(p, l, amount) || amount == 0 || !IsOutlet(*mask, inside, p, l)) continue;
      const int id = GDBCreateShape(layer, -1);
      if (id < 0) IMPError(-1, IMP_FATAL, "Failed to create new shape on output layer\n");
      GDBVertex vertex{};
      VTranFromPixel(&transform, p, l, &vertex.x, &vertex.y);
      double z = 0;
      if (dem.GetValue(p, l, z)) continue;
      vertex.z = z;
      GDBSetVertices(layer, id, 1, &vertex);
      GDBSetValue(layer, id, 0, amount);
    }
  ReportFlow(module, dem.transfers, dem.visits, dem.windows, 0, 0, inputFile);
  RaiseSumCode(code);
  return code == 0 ? 1 : 0;
}

int CreateRiversPF(MModule* module, void* context) {
  (void)context;
  const int percent = Integer(module, "BufferSize", 25);
  MPort* input = Given(module, "RasterIn");
  if (!input) IMPError(-1, IMP_ERROR, "Input raster not connected.\n");
  FILE* inputFile = File(input);
  // The cap keeps the buffer small on tall rasters: 25 percent of 3000 rows would be 750 lines and
  // becomes 100, while 200 rows give 50.
  const int lines = std::min(100, BufferLines(inputFile, percent));
  RATNeighbor raster(inputFile, Layer(input), 0, RAT_BUFFER_LINES, lines, nullptr, "RATInputRaster");
  if (!raster.IsInitialized()) IMPError(-1, IMP_ERROR, "Failed to read input direction raster.\n");
  raster.noWriteBack = 1;
  Progress(raster, module, "Creating Rivers");
  const std::string given = Text(module, "ThresholdValue");
  double threshold = 0, low = 0, high = 0;
  if (!given.empty()) {
    threshold = atof(given.c_str());
  } else if (raster.GetSCALING_MAX(high) && raster.GetSCALING_MIN(low)) {
    // The presence of both stored scaling limits selects this fixed threshold and saves collecting
    // statistics.
    threshold = 300.0;
  } else {
    Progress(raster, module, "Collecting Raster Statistics");
    OVRStatsObj statistics(0);
    raster.GetStatsObj(statistics);
    // Puts the threshold nine tenths of the way up the value range: a minimum of 100 and a maximum
    // of 1100 give 100 + 0.9 * 1000 = 1000.
    threshold = statistics.minimum + 0.9 * (statistics.maximum - statistics.minimum);
    Progress(raster, module, "Creating Rivers");
  }
  MPort* output = Connected(module, "RiversOut");
  if (!output) IMPError(-1, IMP_ERROR, "Output pipe not connected.\n");
  ProjInfo_t georef{};
  raster.GetProjection(georef);
  output->ClearLayers(kMDefaultLayers);
  FILE* file = nullptr;
  GDBLayer_t* layer = NewVectorLayer(output, GDBChanXSize(inputFile), GDBChanYSize(inputFile), "Rivers",
                                     "Created from Raster.", georef, &file);
  return raster.CreateVectors(layer, threshold);
}

// Every input layer gets a file of its own with one bitmap, appended to "MaskOut" in input order,
// so layer i of the output belongs to layer i of the input.
int MaskPerimeterPF(MModule* module, void* context) {
  (void)context;
  const std::string noDataText = Text(module, "NoDataValue");
  const double noData = noDataText.empty() ? 0 : atof(noDataText.c_str());
  const int override = Integer(module, "OverrideNoDataValueStoredinRaster", 0);
  MPort* input = Given(module, "RasterIn");
  if (!input) IMPError(-1, IMP_FATAL, "RasterIn port not connected.\n");
  MPort* output = Connected(module, "MaskOut");
  if (output) output->ClearLayers(kMDefaultLayers);
  for (int i = 0; i < input->GetLayerCount(kMDefaultLayers); ++i) {
    FILE* source = input->GetLayerFile(i, kMDefaultLayers);
    RATProcessingImage raster(source, input->GetLayerNumber(i, kMDefaultLayers), 0, RAT_BUFFER_LINES, -1, nullptr,
                              "RATInputRaster");
    if (!raster.IsInitialized()) IMPError(-1, IMP_FATAL, "Failed to create raster object on input port.\n");
    raster.noWriteBack = 1;
    Progress(raster, module, "Creating Perimeter Mask");
    if (!output) {
      // A missing output counts as success here, where ConditionDEMPF and
      // CreateFlowDirectionRasterPF return 0.
      LogFormatted(module, "No output pipe connected.  Function completed trivially.");
      return 1;
    }
    FILE* fp = MCreateLayerFile(0, nullptr, GDBChanXSize(source), GDBChanYSize(source), 1, 1, "BAND");
    if (!fp) IMPError(-1, IMP_ERROR, "Could not create bitmap\n");
    ProjInfo_t georef{};
    raster.GetProjection(georef);
    GDBProjectionIO(fp, 1, &georef);
    const int segment = GDBSegCreate(fp, "Mask", "Perimeter Mask", kMPortBitmap);
    if (segment < 0) {
      // The file is on no port yet, so it is released by hand before the error is raised.
      MReleaseLayerFile(fp);
      IMPError(-1, IMP_ERROR, "Could not create bitmap\n");
    }
    MMarkTemporaryFile(fp);
    const int set =
        output->SetLayer(fp, segment, kMPortBitmap, output->GetLayerCount(kMDefaultLayers), kMDefaultLayers);
    // From here the port's reference keeps the file open for the mask object and the history entry
    // below.
    MReleaseLayerFile(fp);
    if (!set) IMPError(-1, IMP_ERROR, "Could not create bitmap on output port.\n");
    RATProcessingImage mask(fp, segment, 1, RAT_BUFFER_LINES, -1, nullptr, "RATInputMask");
    if (!mask.IsInitialized()) IMPError(-1, IMP_FATAL, "Failed to create mask raster object.\n");
    mask.SetNoDataValue(0);
    mask.newImage = 1;
    GDBWriteHistory(fp, kMPortBitmap, segment, "Created.");
    // The raster's own no-data value wins unless the override is set. With -9999 stored, override
    // 0 gives -9999, and override 1 with an empty "NoDataValue" gives 0. A raster without one
    // takes the parameter's value in either case.
    const double background = override || !raster.HasNoDataValue() ? noData : raster.GetNoDataValue();
    const ProcImageError code = raster.MaskPerimeter(mask, background);
    if (code) {
      char text[256];
      // The reason goes to the log first, because the fatal error below carries no detail.
      GetErrorMsg(code, text, sizeof text);
      LogFormatted(module, "MaskPerimeter failed due to error: ");
      LogFormatted(module, "%s", text);
      IMPError(-1, IMP_FATAL, "MaskPerimeter failed.\n");
    }
  }
  return 1;
}
