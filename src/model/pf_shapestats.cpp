// Shape statistics from a module: the parameter pairs that name the
// statistic fields, the shape layers copied to the output port and
// entered in the overlay record, and the overlay run on the copies; for
// the polygon variants the cover and its tags copied, the copy joined to
// the copied tags, and the count, length and statistics blocks saved to
// the polygons.
#include "model/pf_shapestats.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/low/imperror.h"
#include "base/raster/ovrshape.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pf_frame.h"
#include "model/pf_portutil.h"

namespace {

// The parameter's text; a parameter that is missing or empty ends the run
// with its name.
std::string Required(MModule* module, const char* name) {
  const MParameter* p = module->GetNamedParameter(name);
  if (!p) IMPError(-1, IMP_FATAL, "Cannot get parameter %s.\n", name);
  if (!p->HasValue()) IMPError(-1, IMP_FATAL, "Parameter %s does not have value.\n", name);
  return p->GetValue();
}

int RequiredInt(MModule* module, const char* name) {
  Required(module, name);
  return module->GetNamedParameter(name)->GetIntValue();
}

// The names the run writes; they live as long as the run.
struct StatisticNames {
  std::vector<std::unique_ptr<std::string>> held;
  bool any = false;
  // The name of the pair when its Use parameter is set, else null.
  const char* Pair(MModule* module, const char* use, const char* name) {
    if (!RequiredInt(module, use)) return nullptr;
    held.push_back(std::make_unique<std::string>(Required(module, name)));
    any = true;
    return held.back()->c_str();
  }
  void Read(MModule* module, ShapeStatisticNames& n) {
    n.meanName = Pair(module, "UseMeanAttr", "MeanAttr");
    n.minName = Pair(module, "UseMinAttr", "MinAttr");
    n.maxName = Pair(module, "UseMaxAttr", "MaxAttr");
    n.sumName = Pair(module, "UseSumAttr", "SumAttr");
    n.squaredSumName = Pair(module, "UseSquaredSumAttr", "SquaredSumAttr");
    n.pixelCountName = Pair(module, "UsePixelCountAttr", "PixelCountAttr");
    n.stdDevName = Pair(module, "UseStandardDeviationAttr", "StandardDeviationAttr");
    n.countName = Pair(module, "UseShapeCountAttr", "ShapeCountAttr");
  }
};

void Forward(double fraction, const char* message, void* data) {
  if (IMPProgressFunc progress = MModule::GetProgressFunction()) progress(fraction, message, data);
}

MPort* Connected(MModule* module, const char* name) {
  MPort* port = MRequirePort(module, name);
  if (!port->IsConnected() || port->GetLayerCount(kMDefaultLayers) < 1) return nullptr;
  return port;
}

// The raster, the shape layers copied to "ShapesOut" and entered in the
// record: the list ends at the first empty slot, so one slot stays empty.
void ReadCommon(MModule* module, ShapeOverlayParamsHead& head, const char* rasterPort, int copyMetadata) {
  MPort* raster = Connected(module, rasterPort);
  if (!raster) IMPError(-1, IMP_ERROR, "Mandatory ports are not connected.\n");
  head.rasterFile = raster->GetLayerFile(0, kMDefaultLayers);
  head.channel = raster->GetLayerNumber(0, kMDefaultLayers);
  MPort* input = MRequirePort(module, "ShapesIn");
  MPort* output = MRequirePort(module, "ShapesOut");
  if (input->GetLayerCount(kMDefaultLayers) > kOVRMaxLayers - 1)
    IMPError(-1, IMP_ERROR, "At most %d shape layers can be overlaid; %d were given.\n", kOVRMaxLayers - 1,
             input->GetLayerCount(kMDefaultLayers));
  output->ClearLayers(kMDefaultLayers);
  CopyPortShapesEtc(input, output, 1, 1, 1, copyMetadata, copyMetadata);
  for (int k = 0; k < output->GetLayerCount(kMDefaultLayers) && k < kOVRMaxLayers - 1; ++k) {
    head.vecFiles[k] = output->GetLayerFile(k, kMDefaultLayers);
    head.layers[k] = output->GetLayerNumber(k, kMDefaultLayers);
  }
}

void StartRun(MModule* module) {
  if (IMPProgressFunc progress = MModule::GetProgressFunction()) progress(0.0, "", module);
}

}  // namespace

int OverSurfOnShapes(MModule* module, void* context) {
  (void)context;
  StartRun(module);
  if (!module->AreMandatoryPortsConnected()) return 0;
  std::unique_ptr<RasterShapeOverlayParams, void (*)(RasterShapeOverlayParams*)> params(
      CreateRasterShapeOverlayParams(), [](RasterShapeOverlayParams* p) { DestroyRasterShapeOverlayParams(p); });
  params->create = RequiredInt(module, "CreateAttributes");
  const int copyMetadata = RequiredInt(module, "CopyMetadata");
  params->diffLevel = static_cast<int16_t>(RequiredInt(module, "DerivativeNumber"));
  params->absoluteValues = RequiredInt(module, "AbsValue");
  StatisticNames names;
  names.Read(module, params->names);
  ReadCommon(module, *params, "RasterIn", copyMetadata);
  if (!names.any) IMPError(-1, IMP_FATAL, "No attributes were specified on input.\n");
  params->progress = Forward;
  params->progressData = module;
  return OverlayRasterOnShapes(*params);
}

int OverDEMOnShapes(MModule* module, void* context) {
  (void)context;
  const time_t start = time(nullptr);
  StartRun(module);
  if (!module->AreMandatoryPortsConnected()) return 0;
  std::unique_ptr<DEMShapeOverlayParams, void (*)(DEMShapeOverlayParams*)> params(
      CreateDEMShapeOverlayParams(), [](DEMShapeOverlayParams* p) { DestroyDEMShapeOverlayParams(p); });
  params->create = RequiredInt(module, "CreateAttributes");
  const int copyMetadata = RequiredInt(module, "CopyMetadata");
  StatisticNames names;
  params->surfaceLengthName = names.Pair(module, "UseSlopeDistanceAttr", "SlopeDistanceAttr");
  params->diffLevel = static_cast<int16_t>(RequiredInt(module, "DerivativeNumber"));
  params->absoluteValues = RequiredInt(module, "AbsValue");
  names.Read(module, params->names);
  ReadCommon(module, *params, "DEMIn", copyMetadata);
  if (!names.any) IMPError(-1, IMP_FATAL, "No attributes were specified on input.\n");
  params->progress = Forward;
  params->progressData = module;
  const int result = OverlayDEMOnShapes(*params);
  LogFormatted(module, "\nTotal time elapsed: %ld seconds\n", static_cast<long>(time(nullptr) - start));
  return result;
}

namespace {

// What the polygon variants read: the shape layers as they come, the
// statistic names, the copied cover and its tags.
struct PolygonOverlay {
  ShapeOverlayParamsHead head{};
  ShapeStatisticNames names{};
  const char* totalLength = nullptr;
  const char* sumAttrShape = nullptr;
  const char* sumAttrPoly = nullptr;
  const char* weightedSumShape = nullptr;
  const char* weightedSumPoly = nullptr;
  FILE* polygonFile = nullptr;
  int polygonChannel = 0;
  StatisticNames held;
};

void ReadPolygonOverlay(MModule* module, PolygonOverlay& r) {
  if (MPort* raster = Connected(module, "RasterIn")) {
    r.head.rasterFile = raster->GetLayerFile(0, kMDefaultLayers);
    r.head.channel = raster->GetLayerNumber(0, kMDefaultLayers);
  }
  r.head.create = RequiredInt(module, "CreateAttributes");
  const int copyMetadata = RequiredInt(module, "CopyMetadata");
  r.head.diffLevel = static_cast<int16_t>(RequiredInt(module, "DerivativeNumber"));
  r.head.absoluteValues = RequiredInt(module, "AbsValue");
  r.held.Read(module, r.names);
  r.totalLength = r.held.Pair(module, "UseTotalLengthAttr", "TotalLengthAttr");
  if (RequiredInt(module, "UseSumAttrPolyAttr")) {
    r.sumAttrPoly = r.held.Pair(module, "UseSumAttrPolyAttr", "SumAttrPolyAttr");
    r.sumAttrShape = r.held.Pair(module, "UseSumAttrPolyAttr", "SumAttrShapeAttr");
  }
  if (RequiredInt(module, "UseWeightedSumPolyAttr")) {
    r.weightedSumPoly = r.held.Pair(module, "UseWeightedSumPolyAttr", "WeightedSumPolyAttr");
    r.weightedSumShape = r.held.Pair(module, "UseWeightedSumPolyAttr", "WeightedSumShapeAttr");
  }
  MPort* shapes = MRequirePort(module, "ShapesIn");
  if (shapes->GetLayerCount(kMDefaultLayers) > kOVRMaxLayers - 1)
    IMPError(-1, IMP_ERROR, "At most %d shape layers can be overlaid; %d were given.\n", kOVRMaxLayers - 1,
             shapes->GetLayerCount(kMDefaultLayers));
  for (int k = 0; k < shapes->GetLayerCount(kMDefaultLayers); ++k) {
    r.head.vecFiles[k] = shapes->GetLayerFile(k, kMDefaultLayers);
    r.head.layers[k] = shapes->GetLayerNumber(k, kMDefaultLayers);
  }
  MPort* tagsOut = MRequirePort(module, "PolyTagOut");
  MPort* rasterOut = MRequirePort(module, "PolyRasterOut");
  tagsOut->ClearLayers(kMDefaultLayers);
  rasterOut->ClearLayers(kMDefaultLayers);
  CopyPortShapesEtc(MRequirePort(module, "PolyTagIn"), tagsOut, 1, 1, 1, copyMetadata, copyMetadata);
  MakeTemporaryRasterTwin(MRequirePort(module, "PolyRasterIn"), rasterOut, 1, copyMetadata, copyMetadata, 0);
  r.polygonFile = rasterOut->GetLayerFile(0, kMDefaultLayers);
  r.polygonChannel = rasterOut->GetLayerNumber(0, kMDefaultLayers);
  GDBJoinInfo_t* joins = r.polygonFile ? GDBRasterReadJoins(r.polygonFile, r.polygonChannel) : nullptr;
  if (!joins) IMPError(-1, IMP_ERROR, "Input raster polygon is missing tag layer join \n");
  const int key = joins[0].nForeignKey;
  GDBDestroyJoinInfo(joins);
  // The statistics go to the copied tags, not to the input's.
  GDBRasterRemoveJoin(r.polygonFile, r.polygonChannel, 1);
  GDBLayer_t* tags =
      GDBGetLayer(tagsOut->GetLayerFile(0, kMDefaultLayers), tagsOut->GetLayerNumber(0, kMDefaultLayers));
  GDBRasterAddJoin(r.polygonFile, r.polygonChannel, tags, key);
}

// Each polygon statistic of each shape gets the value the function gives
// from the shape and the statistic.
template <class Value>
void SetMiscValues(OVRShapeImageOverlayObj& overlay, Value value) {
  for (auto& shape : overlay.shapes)
    for (auto& [key, stats] : shape->stats) stats->miscValue = value(*shape, *stats);
}

// The shape's value of the named field; a missing field counts 0, with a
// warning when asked.
double ShapeValue(const OVRShapeObj& shape, const char* name, bool warn) {
  const int field = GDBGetFieldIndex(shape.GetLayer(), name);
  if (field < 0) {
    if (warn) IMPError(-1, IMP_WARNING, "Attribute '%s' does not exist, assumeing value of 0.0.\n", name);
    return 0.0;
  }
  return GDBGetValue(shape.GetLayer(), shape.GetShapeId(), field);
}

void Save(OVRShapeImageOverlayObj& overlay, RATPolygon& polygons, int create, int16_t level) {
  if (!overlay.SaveToPolyAttributes(polygons, create, level, 1))
    IMPError(-1, IMP_ERROR, "The statistics could not be saved to the polygons.\n");
}

// The three blocks over the copied cover: counts and attribute sums,
// lengths with weighted sums, and the statistics of the raster or of the
// slope; each saved on its own.
void RunPolygonBlocks(PolygonOverlay& r, bool dem, MModule* module) {
  OVRShapeImageOverlayObj overlay(
      nullptr, dem ? "OverlayDEMOnShapes OVRShapeImageOverlayObj" : "OverlayRasterOnShapes OVRShapeImageOverlayObj");
  overlay.SetProgress(Forward, module);
  RATPolygon polygons(r.polygonFile, r.polygonChannel, nullptr, "Overlay Polygon", 900);
  std::unique_ptr<RATNeighbor> raster;
  if (r.head.rasterFile)
    raster = std::make_unique<RATNeighbor>(r.head.rasterFile, r.head.channel, 0, RAT_BUFFER_LINES, 900, nullptr,
                                           "oOverlayImage");
  if (dem && !raster) IMPError(-1, IMP_ERROR, "Mandatory ports are not connected.\n");
  ProjInfo_t projection{};
  polygons.GetProjection(projection);
  for (int k = 0; k < kOVRMaxLayers && r.head.vecFiles[k]; ++k)
    overlay.AddShapeSegment(GDBGetLayer(r.head.vecFiles[k], r.head.layers[k]), projection);
  if (dem) {
    int shapes = 0, segments = 0;
    overlay.ReportOutOfBoundsShapes(polygons, shapes, segments);
  }
  ShapeStatisticNames& n = r.names;
  if (n.countName || n.pixelCountName || r.sumAttrPoly) {
    overlay.DestroyStats();
    overlay.OverlayPolygons(polygons);
    overlay.ResetAttributeNames();
    overlay.pixelCountName = n.pixelCountName;
    overlay.countName = n.countName;
    if (r.sumAttrPoly) {
      SetMiscValues(overlay,
                    [&](const OVRShapeObj& s, const OVRStatsObj&) { return ShapeValue(s, r.sumAttrShape, true); });
      overlay.miscName = r.sumAttrPoly;
    }
    Save(overlay, polygons, r.head.create, 0);
    n.countName = n.pixelCountName = r.sumAttrPoly = r.sumAttrShape = nullptr;
  }
  if (r.weightedSumPoly || r.totalLength) {
    std::unique_ptr<RATDistance> distance;
    if (dem)
      distance = std::make_unique<RATDEMDistance>(*raster, nullptr, "RATDEMDistance1");
    else
      distance = std::make_unique<RATPlanimetricDistance>(polygons, nullptr, "poRATDistance");
    const RATImage& shape = dem ? static_cast<const RATImage&>(*raster) : polygons;
    RATNeighbor ones(shape.ChanXSize(), shape.ChanYSize(), shape.PixelXSize(), shape.PixelYSize(), 1.0, nullptr,
                     "ConstantImageOfOne");
    RATWeighting weighting(ones, *distance, nullptr, "oRATWeighting");
    if (dem) overlay.DestroyStats();
    overlay.OverlayCostObject(weighting, &polygons, 0, 0);
    overlay.ResetAttributeNames();
    if (r.weightedSumPoly) {
      SetMiscValues(overlay, [&](const OVRShapeObj& s, const OVRStatsObj& stats) {
        return ShapeValue(s, r.weightedSumShape, false) * stats.sum;
      });
      overlay.miscName = r.weightedSumPoly;
    }
    overlay.sumName = r.totalLength;
    Save(overlay, polygons, r.head.create, 0);
    r.weightedSumPoly = r.weightedSumShape = r.totalLength = nullptr;
  }
  if (n.meanName || n.minName || n.maxName || n.sumName || n.squaredSumName || n.stdDevName) {
    if (!raster) IMPError(-1, IMP_ERROR, "Mandatory ports are not connected.\n");
    overlay.DestroyStats();
    std::unique_ptr<RATSlopeCost> slope;
    if (dem) {
      slope = std::make_unique<RATSlopeCost>(*raster, nullptr, "oRATSlopeCost");
      overlay.OverlayCostObject(*slope, &polygons, r.head.diffLevel, r.head.absoluteValues);
    } else {
      overlay.OverlaySurface(*raster, &polygons, r.head.diffLevel, r.head.absoluteValues);
    }
    overlay.ResetAttributeNames();
    overlay.meanName = n.meanName;
    overlay.minName = n.minName;
    overlay.maxName = n.maxName;
    overlay.sumName = n.sumName;
    overlay.squaredSumName = n.squaredSumName;
    overlay.stdDevName = n.stdDevName;
    Save(overlay, polygons, r.head.create, r.head.diffLevel);
    n.meanName = n.minName = n.maxName = n.sumName = n.squaredSumName = n.stdDevName = nullptr;
  }
  if (r.totalLength || r.sumAttrShape || r.sumAttrPoly || r.weightedSumShape || n.countName || n.pixelCountName)
    IMPError(-1, IMP_ERROR, "We didn't write out all the stats we said we would.\n");
}

int RunPolygonVariant(MModule* module, bool dem) {
  const time_t start = time(nullptr);
  StartRun(module);
  if (!module->AreMandatoryPortsConnected()) return 0;
  PolygonOverlay record;
  ReadPolygonOverlay(module, record);
  RunPolygonBlocks(record, dem, module);
  LogFormatted(module, "\nTotal time elapsed: %ld seconds\n", static_cast<long>(time(nullptr) - start));
  return 1;
}

}  // namespace

int OverlayShapesRasterOnPoly(MModule* module, void* context) {
  (void)context;
  return RunPolygonVariant(module, false);
}

int OverlayShapesDEMOnPoly(MModule* module, void* context) {
  (void)context;
  return RunPolygonVariant(module, true);
}
