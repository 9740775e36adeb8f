// The cost-distance parameter record: its defaults, the readers of the
// method, limit, background, mask, weighting and directioning ports and
// parameters, and the driver that turns the record into rasters, a cost
// model and a run of the spreading engine.
#include "model/sprparams.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/low/imperror.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pf_frame.h"
#include "model/sprdistance.h"

// Turns a module's ports and parameters into a cost-distance run. The record starts here with its
// defaults, the readers overwrite its fields, and SPRCalcDistance builds rasters and a cost model
// from it and runs the engine on them. SPRReadDTMethod settles the method, and the spreading
// argument of the later readers stands for that choice: with 0 they log the mask, weighting and
// directioning inputs they pass over. A null file in the record means a constant raster is used,
// or that an optional mask or output is left out. Everything built for a run is a child of the
// engine and goes with it.
SPRDistanceParams* SPRCreateDistanceParams() {
  // The zeroed memory is itself part of the defaults: null files, both directionings off, no
  // background given, and a maxDistance of 0, which the driver takes as no limit.
  auto* p = static_cast<SPRDistanceParams*>(std::calloc(1, sizeof(SPRDistanceParams)));
  if (!p) return nullptr;
  p->version = 1;
  p->size = static_cast<int16_t>(sizeof(SPRDistanceParams));
  p->method = 1;
  p->startLayer = kSPRNoLayer;
  p->maskLayer = kSPRNoLayer;
  p->constantWeighting = 1.0;
  p->linearMagnitudeLayer = kSPRNoLayer;
  p->linearDirectionLayer = kSPRNoLayer;
  p->aspectLayer = kSPRNoLayer;
  p->slopeLayer = kSPRNoLayer;
  p->capAtMaxCost = 1;
  p->tolerance = 1e-06;
  p->distanceLayer = kSPRNoLayer;
  p->directionLayer = kSPRNoLayer;
  p->theissenLayer = kSPRNoLayer;
  // FLT_MAX is also the value the driver searches for, so replacing unreached pixels without
  // setting another value here changes nothing.
  p->unreachedReplacement = FLT_MAX;
  return p;
}

namespace {

// The port when the model connected it, else null.
MPort* ConnectedPort(MModule* module, const char* name) {
  // A port the module does not have raises an error in MRequirePort; null comes back only for a
  // port that exists but is not connected.
  MPort* port = MRequirePort(module, name);
  return port->IsConnected() ? port : nullptr;
}

FILE* FileOf(MPort* port) { return port->GetLayerFile(0, kMDefaultLayers); }
int LayerOf(MPort* port) { return port->GetLayerNumber(0, kMDefaultLayers); }

void Log(MModule* module, const char* text) { module->WriteToLog(text, 1); }

void RequireMandatoryPorts(MModule* module, const char* text) {
  if (!module->AreMandatoryPortsConnected()) IMPError(-1, IMP_ERROR, "%s", text);
}

}  // namespace

int SPRReadDTMethod(SPRDistanceParams* params, MModule* module) {
  const MParameter* p = MRequireParameter(module, "DTMethod");
  // The two methods are told apart by exact, case-sensitive text: "Euclidean" is cost spreading
  // and gives 1, while any other value gives 0 and the real Euclidean run.
  params->method = std::strcmp(p->GetValue(), "Euclidean") == 0 ? 1 : 0;
  return params->method;
}

void SPRReadMaxDist(SPRDistanceParams* params, MModule* module) {
  const MParameter* p = MRequireParameter(module, "MaxDist");
  // No value becomes 0. The driver hands on only limits above 0, so the engine then keeps its own
  // FLT_MAX; a negative entry ends the same way.
  params->maxDistance = p->HasValue() ? p->GetDoubleValue() : 0;
}

// The background is looked for in the parameter first, then in the start layer's NO_DATA_VALUE
// metadata. If neither has it, backgroundGiven is 0 and the driver asks the start raster for its
// no-data value, with 0 as the last resort.
void SPRReadNoDataValue(SPRDistanceParams* params, MModule* module, FILE* startFile, int startLayer) {
  const MParameter* p = MRequireParameter(module, "NoDataValue");
  if (p->HasValue()) {
    params->backgroundGiven = 1;
    params->backgroundValue = p->GetDoubleValue();
    return;
  }
  const char* entry = startFile ? GDBFetchMetaDataEntry(startFile, 2, startLayer, "NO_DATA_VALUE") : nullptr;
  if (entry && *entry) {
    params->backgroundGiven = 1;
    // Text that does not begin with a number is read by atof as 0, and that still counts as a
    // given background.
    params->backgroundValue = std::atof(entry);
  } else {
    params->backgroundGiven = 0;
    // This -1 never reaches the engine, because the driver reads backgroundValue only when
    // backgroundGiven is set.
    params->backgroundValue = -1.0;
  }
}

void SPRReadMask(SPRDistanceParams* params, MModule* module, int spreading) {
  RequireMandatoryPorts(module, "Mandatory ports are not connected.\n");
  MPort* mask = ConnectedPort(module, "Mask");
  if (!mask) return;
  if (spreading) {
    params->maskFile = FileOf(mask);
    params->maskLayer = LayerOf(mask);
  } else {
    Log(module, "Transform method is Real Euclidean. Ignoring Mask Image.\n");
  }
}

void SPRReadWeighting(SPRDistanceParams* params, MModule* module, int spreading) {
  RequireMandatoryPorts(module, "Mandatory ports are not connected.\n");
  MPort* weighting = ConnectedPort(module, "Weighting");
  const MParameter* constant = MRequireParameter(module, "ConstantWeighting");
  // The constant is stored for either method and even beside a connected raster; BuildCostModel
  // uses it only when weightingFile is null.
  if (constant->HasValue()) params->constantWeighting = constant->GetDoubleValue();
  if (!weighting) return;
  if (spreading) {
    params->weightingFile = FileOf(weighting);
    params->weightingLayer = LayerOf(weighting);
  } else {
    Log(module, "Transform method is Real Euclidean. Ignoring Weighting Image.\n");
  }
}

// Linear directioning needs a direction and a magnitude, each from a raster or else from a
// constant. linearOn starts at 1 and is cleared when either has neither source. A missing
// magnitude switches it off quietly, even beside a direction raster, but a magnitude raster
// without a direction is an error.
void SPRReadLinearDirectioning(SPRDistanceParams* params, MModule* module, int spreading) {
  RequireMandatoryPorts(module, "Manditory Ports are not connected.");
  MPort* direction = ConnectedPort(module, "LinearDir");
  MPort* magnitude = ConnectedPort(module, "LinearMag");
  if (!spreading) {
    if (direction) Log(module, "Transform method is Real Euclidean. Ignoring Linear Directioning Direction Image.\n");
    if (magnitude) Log(module, "Transform method is Real Euclidean. Ignoring Linear Directioning Magnitude Image.\n");
    return;
  }
  params->linearOn = 1;
  if (direction) {
    params->linearDirectionFile = FileOf(direction);
    params->linearDirectionLayer = LayerOf(direction);
  } else {
    const MParameter* p = MRequireParameter(module, "ConstantLinearDirection");
    if (p->HasValue())
      params->constantLinearDirection = p->GetDoubleValue();
    else
      params->linearOn = 0;
  }
  if (magnitude) {
    // This test relies on the direction having been settled first: at this point linearOn is 0
    // only if no direction was found.
    if (!params->linearOn)
      IMPError(-1, IMP_ERROR, "%s",
               "The magnitude component of Linear directioning was supplied in the form of a magnitude raster, but "
               "no direction component.");
    params->linearMagnitudeFile = FileOf(magnitude);
    params->linearMagnitudeLayer = LayerOf(magnitude);
  } else {
    const MParameter* p = MRequireParameter(module, "ConstantLinearMagnitude");
    if (p->HasValue())
      params->constantLinearMagnitude = p->GetDoubleValue();
    else
      params->linearOn = 0;
  }
  // Two constants of 0 count as no directioning at all. With a raster on either side the test does
  // not apply, so a constant of 0 on the other side is then accepted.
  if (!direction && !magnitude && params->constantLinearDirection == 0 && params->constantLinearMagnitude == 0)
    params->linearOn = 0;
}

// The direction and magnitude pair up as in the linear reader, but more strictly: a constant
// magnitude without a direction is an error too, and once both are there all six impedances must
// have values. ReadMagAsSlope and AlwaysSlopeDistance need a value in every spreading run, even
// with non-linear directioning off.
void SPRReadNonLinearDirectioning(SPRDistanceParams* params, MModule* module, int spreading) {
  RequireMandatoryPorts(module, "Mandatory ports are not connected.\n");
  MPort* aspect = ConnectedPort(module, "Aspect");
  MPort* slope = ConnectedPort(module, "Slope");
  static const char* const kNames[6] = {"_FlatImpedance", "_0Impedance",   "_45Impedance",
                                        "_90Impedance",   "_135Impedance", "_180Impedance"};
  const MParameter* impedances[6];
  // The lookup comes before the method is tested, so a module lacking one of these parameters
  // fails under either method.
  for (int k = 0; k < 6; ++k) impedances[k] = MRequireParameter(module, kNames[k]);
  if (!spreading) {
    if (aspect) Log(module, "Transform method is Real Euclidean. Ignoring Aspect Image.\n");
    if (slope) Log(module, "Transform method is Real Euclidean. Ignoring Slope Image.\n");
    // One log line stands for all the impedances, hence the break at the first that has a value.
    for (const MParameter* p : impedances)
      if (p->HasValue()) {
        Log(module, "Transform method is Real Euclidean. Ignoring Impedance Value(s).\n");
        break;
      }
    return;
  }
  static const char* const kNoDirection =
      "The magnitude component of Non-Linear directioning was supplied in the form of a magnitude raster, but no "
      "direction component.";
  params->nonLinearOn = 1;
  if (aspect) {
    params->aspectFile = FileOf(aspect);
    params->aspectLayer = LayerOf(aspect);
  } else {
    const MParameter* p = MRequireParameter(module, "ConstantNonLinearDirection");
    if (p->HasValue())
      params->constantNonLinearDirection = p->GetDoubleValue();
    else
      params->nonLinearOn = 0;
  }
  if (slope) {
    if (!params->nonLinearOn) IMPError(-1, IMP_ERROR, "%s", kNoDirection);
    params->slopeFile = FileOf(slope);
    params->slopeLayer = LayerOf(slope);
  } else {
    const MParameter* p = MRequireParameter(module, "ConstantNonLinearMagnitude");
    if (p->HasValue()) {
      if (!params->nonLinearOn) IMPError(-1, IMP_ERROR, "%s", kNoDirection);
      params->constantNonLinearMagnitude = p->GetDoubleValue();
    } else {
      params->nonLinearOn = 0;
    }
  }
  const MParameter* asSlope = MRequireParameter(module, "ReadMagAsSlope");
  if (!asSlope->HasValue()) IMPError(-1, IMP_ERROR, "Parameter ReadMagAsSlope does not have value.\n");
  params->readMagAsSlope = asSlope->GetIntValue();
  // This is only a notice. readMagAsSlope keeps its value, but BuildCostModel looks at it only
  // when nonLinearOn is set.
  if (!params->nonLinearOn && params->readMagAsSlope)
    Log(module,
        "User requested 'Interpret Non-linear Magnitude as Slope', where no non-linear magnitude provided. Ignoreing "
        "and continueing.\n");
  static const char* const kMissing[6] = {
      "You opted to use Non-Linear Directioning but did not supply a Flat Impedance value.",
      "You opted to use Non-Linear Directioning but did not supply a 0 Degree Impedance value",
      "You opted to use Non-Linear Directioning but did not supply a 45 Degree Impedance value",
      "You opted to use Non-Linear Directioning but did not supply a 90 Degree Impedance value",
      "You opted to use Non-Linear Directioning but did not supply a 135 Degree Impedance value",
      "You opted to use Non-Linear Directioning but did not supply a 180 Degree Impedance value"};
  // Index 0 is the flat impedance and 1 to 5 are the angles from 0 to 180 degrees, so k = 3 fills
  // impedance[2], the one for 90 degrees. Values present are stored even when directioning is off;
  // a missing one is an error only when it is on.
  for (int k = 0; k < 6; ++k) {
    double* slot = k == 0 ? &params->flatImpedance : &params->impedance[k - 1];
    if (impedances[k]->HasValue()) {
      *slot = impedances[k]->GetDoubleValue();
    } else if (params->nonLinearOn) {
      params->nonLinearOn = 0;
      IMPError(-1, IMP_ERROR, "%s", kMissing[k]);
    }
  }
  const MParameter* always = MRequireParameter(module, "AlwaysSlopeDistance");
  if (!always->HasValue()) IMPError(-1, IMP_ERROR, "Parameter AlwaysSlopeDistance does not have value.\n");
  params->alwaysSlopeDistance = always->GetIntValue();
  // A slope distance is built only when the magnitude is read as slope. Without that flag the
  // other cost terms have none to share, so the request is dropped.
  if (!params->readMagAsSlope && params->alwaysSlopeDistance) {
    Log(module, "Slope distance not being calculated. Ignoring 'Use Slope Distance In All Cost Calculations'\n");
    params->alwaysSlopeDistance = 0;
  }
}

namespace {

// Destroys the engine, and with it every raster and cost object made as
// its child, on every way out.
struct EngineDeleter {
  void operator()(SPRDistance* engine) const { engine->DestroyNow(); }
};

// A raster of the given file and layer, or a constant one of the start
// raster's shape.
template <class Image>
Image* Layer(FILE* fp, int layer, const RATImage& shape, double constant, SPRDistance* owner, const char* name) {
  // The file wins over the constant. The constant raster takes its size and pixel size from the
  // start raster, so that both cover the same grid.
  if (fp) return new Image(fp, layer, 0, RAT_BUFFER_LINES, -1, owner, name);
  return new Image(shape.ChanXSize(), shape.ChanYSize(), shape.PixelXSize(), shape.PixelYSize(), constant, owner, name);
}

RATDirection* DirectionLayer(FILE* fp, int layer, const RATImage& shape, double constant, SPRDistance* owner,
                             const char* name) {
  // The same choice as in Layer, written separately because the RATDirection constructors also
  // take the angle unit, here degrees.
  if (fp) return new RATDirection(fp, layer, RAT_DEGREES, RAT_BUFFER_LINES, owner, name);
  return new RATDirection(shape.ChanXSize(), shape.ChanYSize(), shape.PixelXSize(), shape.PixelYSize(), RAT_DEGREES,
                          constant, owner, name);
}

// With no weighting raster and no directioning a single constant cost is enough. Otherwise a net
// cost collects up to three terms, and the weighting term is always one of them: with linear
// directioning alone, the net holds the linear term and a weighting over a constant raster of
// constantWeighting.
RATCost* BuildCostModel(const SPRDistanceParams& p, const RATImage& start, SPRDistance* owner) {
  // Each call makes a new distance object owned by the engine, so terms that do not share a
  // measure each get their own.
  auto planimetric = [&] {
    return new RATPlanimetricDistance(start.ChanXSize(), start.ChanYSize(), start.PixelXSize(), start.PixelYSize(),
                                      owner, "Planimetric Distance");
  };
  if (!p.weightingFile && !p.linearOn && !p.nonLinearOn) {
    auto* cost = new RATConstCost(*planimetric(), owner, "Constant Cost");
    cost->SetConstantCost(p.constantWeighting);
    return cost;
  }
  auto* net = new RATNetCost(owner, "Net Cost");
  // Stays null unless alwaysSlopeDistance is on. Then the linear and weighting terms measure with
  // the same object as the non-linear term instead of a planimetric distance.
  RATDistance* shared = nullptr;
  if (p.nonLinearOn) {
    RATDirection* aspect =
        DirectionLayer(p.aspectFile, p.aspectLayer, start, p.constantNonLinearDirection, owner, "Aspect");
    RATProcessingImage* magnitude =
        Layer<RATProcessingImage>(p.slopeFile, p.slopeLayer, start, p.constantNonLinearMagnitude, owner, "Magnitude");
    RATDistance* measure = nullptr;
    if (p.readMagAsSlope)
      measure = new RATSlopeAspectDistance(*aspect, *magnitude, owner, "Slope Aspect Distance");
    else
      measure = new RATMultiplierDistance(*aspect, *magnitude, owner, "Multiplier Distance");
    // The entries go round the circle in steps of 45 degrees, with flat last. Only 0 to 180
    // degrees are supplied, so the other half mirrors them: entry 5 (225) repeats 135, entry 6
    // (270) repeats 90 and entry 7 (315) repeats 45.
    const double table[9] = {p.impedance[0], p.impedance[1], p.impedance[2], p.impedance[3], p.impedance[4],
                             p.impedance[3], p.impedance[2], p.impedance[1], p.flatImpedance};
    net->AddCostImage(new RATNonLinearDirectioning(table, *measure, owner, "Non-Linear Directioning"));
    if (p.alwaysSlopeDistance) shared = measure;
  }
  if (p.linearOn) {
    RATDirection* direction = DirectionLayer(p.linearDirectionFile, p.linearDirectionLayer, start,
                                             p.constantLinearDirection, owner, "Linear Direction");
    RATProcessingImage* magnitude = Layer<RATProcessingImage>(p.linearMagnitudeFile, p.linearMagnitudeLayer, start,
                                                              p.constantLinearMagnitude, owner, "Linear Magnitude");
    net->AddCostImage(new RATLinearDirectioning(*direction, *magnitude, shared ? *shared : *planimetric(), owner,
                                                "Linear Directioning"));
  }
  RATNeighbor* weights =
      Layer<RATNeighbor>(p.weightingFile, p.weightingLayer, start, p.constantWeighting, owner, "Weighting Raster");
  net->AddCostImage(new RATWeighting(*weights, shared ? *shared : *planimetric(), owner, "Weighting"));
  return net;
}

}  // namespace

// A null record answers 0 before anything is built. The start raster has to come first, because
// constant rasters and planimetric distances take their shape from it. An error raised while
// building is not caught here, whereas one inside Run comes back as a result of 0.
int SPRCalcDistance(SPRDistanceParams* params) {
  if (!params) return 0;
  std::unique_ptr<SPRDistance, EngineDeleter> engine(new SPRDistance(nullptr, "oSPRDistance by SPRCalcDistance"));
  SPRDistance* e = engine.get();
  auto* start = new RATNeighbor(params->startFile, params->startLayer, 0, RAT_BUFFER_LINES, -1, e, "Start Positions");
  if (!start->IsInitialized()) IMPError(-1, IMP_ERROR, "\nError in input. No start positions were found.\n");
  e->startPositions = start;
  if (params->backgroundGiven)
    e->startBackground = params->backgroundValue;
  else
    e->startBackground = start->HasNoDataValue() ? start->GetNoDataValue() : 0;
  if (params->maskFile) {
    int layer = params->maskLayer;
    // The check works on a local copy of the layer number, so the record keeps the caller's value
    // whatever happens to the copy.
    GDBSegCheck(params->maskFile, &layer, 1, 101, "Bitmap");
    e->mask = new RATNeighbor(params->maskFile, layer, 1, RAT_BUFFER_LINES, -1, e, "Mask");
  }
  if (params->distanceFile)
    e->distanceOut =
        new RATNeighbor(params->distanceFile, params->distanceLayer, 0, RAT_BUFFER_LINES, -1, e, "Distance Output");
  if (params->directionFile)
    e->directionOut = new RATDirection(params->directionFile, params->directionLayer, RAT_DEGREES, RAT_BUFFER_LINES, e,
                                       "Direction Output");
  if (params->theissenFile)
    e->theissenOut =
        new RATNeighbor(params->theissenFile, params->theissenLayer, 0, RAT_BUFFER_LINES, -1, e, "Theissen Output");
  if (params->maxDistance > 0) e->maxDistance = params->maxDistance;
  e->capAtMaxDistance = params->capAtMaxCost;
  e->tolerance = params->tolerance;
  // Without a callback the engine keeps its default IMPDummyProgress, so its function pointer is
  // not overwritten with null.
  if (params->progress) {
    e->progress = params->progress;
    e->progressData = params->progressData;
  }
  // The model is built for both methods. After a real Euclidean read the weighting file is null
  // and both directionings are off, as the defaults left them, so it comes out as the constant
  // cost.
  e->costModel = BuildCostModel(*params, *start, e);
  e->method = params->method;
  const int result = e->Run();
  if (!result) {
    // The engine's own trap caught the error: the module's log is where the
    // user learns why nothing was spread.
    const std::string text = IMPErrString() ? IMPErrString() : "";
    const int number = IMPErrno();
    // The error number is cleared only once the module has reported it. With no module or an empty
    // text it stays set for the caller to find.
    if (params->module && !text.empty()) {
      params->module->ReportIMPError(number, text.c_str(), nullptr);
      params->module->SetFailed(1);
      IMPSetErrno(0);
    }
  } else {
    // The engine's unreachedValue is left at its default of FLT_MAX, and this search depends on
    // that. It has to happen before the return, which destroys the raster along with the engine.
    if (params->replaceUnreached && e->distanceOut)
      e->distanceOut->SearchAndReplace(FLT_MAX, params->unreachedReplacement, nullptr, nullptr);
    struct Output {
      RATProcessingImage* image;
      FILE* fp;
      int layer;
      const char* text;
    };
    // History goes only to outputs that were asked for, and only after a successful run; an output
    // without a file has a null image as well and is skipped.
    for (const Output& o : {Output{e->distanceOut, params->distanceFile, params->distanceLayer, "Distance Raster"},
                            Output{e->directionOut, params->directionFile, params->directionLayer, "Direction Raster"},
                            Output{e->theissenOut, params->theissenFile, params->theissenLayer, "Theissen Raster"}})
      if (o.image && o.fp) MWriteHistoryOnce(o.fp, 2, o.layer, o.text);
  }
  return result;
}
