// The terrain process functions: the visibility function's port checks and
// its refusal to hand on a visible-area raster that nothing has computed,
// and the perspective view of each elevation layer as a vector layer.
#include "model/pf_terrain.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/imperror.h"
#include "base/low/progress.h"
#include "base/proj/projinfo.h"
#include "base/raster/perspective.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_portutil.h"

namespace {

// An input port of the kind holding at least one layer (exactly one when
// single), every layer with a file and a number.
bool Holds(MPort* port, int type, bool single) {
  // A null port is refused here, so callers can pass the result of GetNamedPort straight in
  // without testing it.
  if (!port || port->IsOutput() || port->GetType() != type) return false;
  const int n = port->GetLayerCount(kMDefaultLayers);
  // An empty port fails in both modes. With single set, two layers fail as well; without it, any
  // count from one upwards goes on to the layer checks.
  if (n < 1 || (single && n != 1)) return false;
  // The port's own type is not enough: each layer must carry that type too. One layer with a null
  // file, the number 0 or another type refuses the whole port.
  for (int i = 0; i < n; ++i)
    if (!port->GetLayerFile(i, kMDefaultLayers) || port->GetLayerNumber(i, kMDefaultLayers) == 0 ||
        port->GetLayerType(i, kMDefaultLayers) != type)
      return false;
  return true;
}

}  // namespace

// Returns 0 on every path. The port checks only decide whether the log line is written: a missing
// or wrong port returns silently, and the message about the finder appears once all three ports
// have passed.
int InviewPF(MModule* module, void* context) {
  (void)context;
  IMPProgressFunc progress = MModule::GetProgressFunction();
  // The callback is optional, and a false answer from it means the user has cancelled. It is asked
  // before any port is looked at.
  if (progress && !progress(0.0, "", module->GetSelf())) IMPError(3, IMP_ERROR, "User cancelled");
  if (!Holds(module->GetNamedPort("DEMInputLayer"), kMPortRaster, true)) return 0;
  if (!Holds(module->GetNamedPort("ViewpointInputLayer"), kMPortVector, false)) return 0;
  MPort* output = module->GetNamedPort("DEMOutputLayer");
  if (!output || !output->IsOutput()) return 0;
  LogFormatted(module, "No visible-area finder is available: the visible areas were not computed.\n");
  return 0;
}

namespace {

constexpr double kRadians = 0.017453292519943295;

// The layer at that position of an optional port, else none.
void OptionalLayer(MModule* module, const char* name, int i, FILE** file, int* number) {
  *file = nullptr;
  *number = 0;
  // A missing port and one with too few layers both leave the null file and the number 0 set
  // above. With three elevation layers and one drape layer, views 1 and 2 therefore get no drape.
  MPort* port = module->GetNamedPort(name);
  if (!port || port->GetLayerCount(kMDefaultLayers) <= i) return;
  *file = port->GetLayerFile(i, kMDefaultLayers);
  *number = port->GetLayerNumber(i, kMDefaultLayers);
}

}  // namespace

// Reads the size, georeferencing and parameters once, then draws one view per elevation layer.
// Layer i of the input, of the optional ports and of the output belong together, so the output is
// set up with exactly as many layers as the input has.
int PerspectiveViewPF(MModule* module, void* context) {
  (void)context;
  MPort* dem = module->GetNamedPort("InputRaster");
  if (!dem || dem->GetLayerCount(kMDefaultLayers) < 1 || !dem->GetLayerFile(0, kMDefaultLayers)) {
    module->WriteToLog("Error: DEM layer is mandatory.\n", 0);
    return 0;
  }
  MPort* output = module->GetNamedPort("OutputVector");
  if (!output) {
    module->WriteToLog("Error: No output vector layer was provided.\n", 0);
    return 0;
  }
  const int n = dem->GetLayerCount(kMDefaultLayers);
  FILE* first = dem->GetLayerFile(0, kMDefaultLayers);
  // The first elevation layer's file gives the size and georeferencing for every output layer, and
  // also the centre used as the target below.
  const int width = GDBChanXSize(first), height = GDBChanYSize(first);
  ProjInfo_t georef{};
  InitProjInfo(&georef, 0);
  // The second argument is the direction: 0 reads the georeferencing from the file, 1 writes it,
  // as the loop further down does.
  GDBProjectionIO(first, 0, &georef);

  // Old layers go first, so that the indices used in the loop refer to the layers made here.
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  if (!output->SetupSegmentLayers(n, kMPortVector, width, height, "Vectors", "Perspective View", &georef, &georef))
    return 0;
  if (MPort* pct = module->GetNamedPort("OutputPCT")) {
    if (pct->GetLayerCount(kMDefaultLayers) > 0) pct->ClearLayers(kMDefaultLayers);
    if (!pct->SetupSegmentLayers(n, 171, width, height, "PCT", "Draping PCT", nullptr, nullptr)) return 0;
  }

  // Each parameter is paired with the log line for its absence. A parameter read further down
  // needs an entry here, because the reading helpers do not test for null.
  static const struct {
    const char* name;
    const char* missing;
  } kRequired[] = {
      {"TargetType", "Error: No target type could be found.\n"},
      {"TargetX", "Error: No target X location could be found.\n"},
      {"TargetY", "Error: No target Y location could be found.\n"},
      {"TargetZ", "Error: No target Z location could be found.\n"},
      {"ViewPoint", "Error: No View Point could be found.\n"},
      {"A_Bearing", "Error: No View Point Azimuthal Bearing could be found.\n"},
      {"A_Height", "Error: No View Point Height angle could be found.\n"},
      {"A_Distance", "Error: No View Point Distance could be found.\n"},
      {"R_X", "Error: No View Point X location could be found.\n"},
      {"R_Y", "Error: No View Point Y location could be found.\n"},
      {"R_Z", "Error: No View Point Z location could be found.\n"},
      {"VertExageration", "Error: No Vertical Exageration could be found.\n"},
      {"NumLines", "Error: No Number of Lines Parameter could be found.\n"},
      {"FlatBorder", "Error: No Flat Border Parameter could be found.\n"},
      {"NoDataValue", "Error: No No Data Value Parameter could be found.\n"},
  };
  // All fifteen must exist, including those the chosen mode does not use: "R_X" is demanded even
  // when the view point is given by bearing and distance.
  for (const auto& r : kRequired)
    if (!module->GetNamedParameter(r.name)) {
      module->WriteToLog(r.missing, 0);
      return 0;
    }
  // These two dereference the parameter directly and rely on the loop above having found it.
  auto real = [&](const char* name) { return module->GetNamedParameter(name)->GetDoubleValue(); };
  auto whole = [&](const char* name) { return module->GetNamedParameter(name)->GetIntValue(); };

  s_PerspectiveParms parms{};
  parms.pszViewPoint = module->GetNamedParameter("ViewPoint")->GetValue();
  parms.dfVertExag = real("VertExageration");
  parms.nLines = whole("NumLines");
  MParameter* noData = module->GetNamedParameter("NoDataValue");
  // A parameter that exists without a value gives INT_MIN, so that an ordinary height such as 0 is
  // not taken for missing data.
  parms.nNoData = noData->HasValue() ? noData->GetIntValue() : INT_MIN;
  parms.bFlatBorder = whole("FlatBorder");
  parms.bTargetCentre = whole("TargetType");
  if (parms.bTargetCentre) {
    // The middle of the raster's extents. With ul_x 1000, 200 columns and pixel_x 10 the right
    // edge is 3000 and the target 2000; a negative pixel_y works the same way downwards.
    parms.dfTargetX = (georef.ul_x + (georef.ul_x + width * georef.pixel_x)) * 0.5;
    parms.dfTargetY = (georef.ul_y + (georef.ul_y + height * georef.pixel_y)) * 0.5;
    parms.dfTargetZ = 0;
  } else {
    parms.dfTargetX = real("TargetX");
    parms.dfTargetY = real("TargetY");
    parms.dfTargetZ = real("TargetZ");
  }
  if (std::strcmp(parms.pszViewPoint, "1") == 0) {
    parms.dfViewX = real("R_X");
    parms.dfViewY = real("R_Y");
    parms.dfViewZ = real("R_Z");
  } else {
    // The bearing is the direction of looking. On a raster with positive pixel_x and negative
    // pixel_y, bearing 0 becomes 90 degrees and puts the viewer at target Y minus h; bearing 90
    // becomes 180 and puts it at target X minus h.
    const double b = std::fmod(real("A_Bearing") + 90, 360) * kRadians;
    const double a = std::fmod(real("A_Height"), 360) * kRadians;
    const double d = real("A_Distance");
    // The angle is measured from the vertical: 0 is straight above the target, 90 level with it.
    // With a distance of 1000 and an angle of 30, h is 500 and eZ about 866.
    const double h = std::sin(a) * d;
    const double eX = std::cos(b) * h, eY = std::sin(b) * h, eZ = std::cos(a) * d;
    // The sign of the pixel size turns the offset round, so that the bearing keeps its meaning
    // whichever way the raster's axes run.
    parms.dfViewX = georef.pixel_x >= 0 ? parms.dfTargetX + eX : parms.dfTargetX - eX;
    parms.dfViewY = georef.pixel_y >= 0 ? parms.dfTargetY + eY : parms.dfTargetY - eY;
    parms.dfViewZ = parms.dfTargetZ + eZ;
  }

  for (int i = 0; i < n; ++i) {
    FILE *vectors = nullptr, *drape = nullptr;
    int vectorLayer = 0, drapeLayer = 0;
    OptionalLayer(module, "InputVectors", i, &vectors, &vectorLayer);
    OptionalLayer(module, "InputDrapeRaster", i, &drape, &drapeLayer);
    FILE* out = output->GetLayerFile(i, kMDefaultLayers);
    const int number = output->GetLayerNumber(i, kMDefaultLayers);
    GDBProjectionIO(out, 1, &georef);
    if (GDBLayer_t* layer = GDBGetLayer(out, number)) GDBSetProjectionInfo(layer, &georef);
    // Each layer starts from the heights given: centring on one layer's
    // terrain moves the target and view heights of the copy.
    s_PerspectiveParms layerParms = parms;
    // The first view that fails ends the run with 0; views finished before it stay in the output.
    if (!PerspectiveView(dem->GetLayerFile(i, kMDefaultLayers), dem->GetLayerNumber(i, kMDefaultLayers), vectors,
                         vectorLayer, out, number, drape, drapeLayer, &layerParms, MModule::GetProgressFunction(),
                         module->GetSelf()))
      return 0;
    GDBWriteHistory(out, kMPortVector, number, "Perspective View");
  }
  return 1;
}
