// Shape statistics from a module: the parameter pairs that name the
// statistic fields, the shape layers copied to the output port and
// entered in the overlay record, and the overlay run on the copies; for
// the polygon variants the cover and its tags copied and the copy joined
// to the copied tags before the overlay saves to its polygons.
#include "model/pf_shapestats.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/low/imperror.h"
#include "base/raster/ovrpoly.h"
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
  // The code after each check uses the pointer without another test, so it relies on IMPError not
  // returning. A parameter without a value stops the run here and never reaches an overlay record.
  const MParameter* p = module->GetNamedParameter(name);
  if (!p) IMPError(-1, IMP_FATAL, "Cannot get parameter %s.\n", name);
  if (!p->HasValue()) IMPError(-1, IMP_FATAL, "Parameter %s does not have value.\n", name);
  return p->GetValue();
}

// Required is called only for its checks and its text is dropped. A missing or empty parameter
// thus ends the run before the integer is read; there is no default.
int RequiredInt(MModule* module, const char* name) {
  Required(module, name);
  return module->GetNamedParameter(name)->GetIntValue();
}

// The names the run writes; they live as long as the run.
struct StatisticNames {
  // The overlay records take plain char pointers into these strings. Each string has a heap block
  // of its own, so a pointer handed out earlier stays valid when the vector grows; strings held by
  // value would move and could leave such pointers dangling. The object must outlive the overlay
  // call.
  std::vector<std::unique_ptr<std::string>> held;
  // Becomes true with the first pair that is switched on, whichever method asked for it. The shape
  // variants test it to refuse a run that names no output field.
  bool any = false;
  // The name of the pair when its Use parameter is set, else null.
  const char* Pair(MModule* module, const char* use, const char* name) {
    // The name parameter is read only when the switch is not zero, so it may stay empty while the
    // switch is off. With the switch on, Required makes the name mandatory.
    if (!RequiredInt(module, use)) return nullptr;
    held.push_back(std::make_unique<std::string>(Required(module, name)));
    any = true;
    return held.back()->c_str();
  }
  // A null from Pair marks a statistic that was not asked for. All eight switches need a value,
  // even those set to 0, because Pair reads each one through RequiredInt.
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

// Here data is the module pointer stored as progress data. The progress function is looked up at
// each call, so nothing happens while none is set.
void Forward(double fraction, const char* message, void* data) {
  if (IMPProgressFunc progress = MModule::GetProgressFunction()) progress(fraction, message, data);
}

// A port that is connected but holds no layer counts as unconnected. ReadCommon turns the null
// into an error, while ReadPolygonOverlay accepts it and goes on without a raster.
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
  // Tested before ShapesOut is cleared, so a refused run leaves that port as it was. With room for
  // 16 slots, for instance, 15 layers would pass and 16 would be refused.
  if (input->GetLayerCount(kMDefaultLayers) > kOVRMaxLayers - 1)
    IMPError(-1, IMP_ERROR, "At most %d shape layers can be overlaid; %d were given.\n", kOVRMaxLayers - 1,
             input->GetLayerCount(kMDefaultLayers));
  output->ClearLayers(kMDefaultLayers);
  CopyPortShapesEtc(input, output, 1, 1, 1, copyMetadata, copyMetadata);
  // Files and layer numbers come from the output port, so the overlay gets the copies and not the
  // input layers. The second bound keeps k inside the array whatever the port holds after the
  // copy.
  for (int k = 0; k < output->GetLayerCount(kMDefaultLayers) && k < kOVRMaxLayers - 1; ++k) {
    head.vecFiles[k] = output->GetLayerFile(k, kMDefaultLayers);
    head.layers[k] = output->GetLayerNumber(k, kMDefaultLayers);
  }
}

void StartRun(MModule* module) {
  if (IMPProgressFunc progress = MModule::GetProgressFunction()) progress(0.0, "", module);
}

}  // namespace

// The names are read into the record first, ReadCommon then fills the part both shape records
// share, and the overlay runs last. The strings in names have to live until it returns.
int OverSurfOnShapes(MModule* module, void* context) {
  (void)context;
  StartRun(module);
  if (!module->AreMandatoryPortsConnected()) return 0;
  // The library's create and destroy functions belong together; the deleter calls the second one
  // when the function returns.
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
  // Goes through the same StatisticNames object as the other fields, so a run that asks for the
  // slope distance alone still passes the test of any below.
  params->surfaceLengthName = names.Pair(module, "UseSlopeDistanceAttr", "SlopeDistanceAttr");
  params->diffLevel = static_cast<int16_t>(RequiredInt(module, "DerivativeNumber"));
  params->absoluteValues = RequiredInt(module, "AbsValue");
  names.Read(module, params->names);
  ReadCommon(module, *params, "DEMIn", copyMetadata);
  if (!names.any) IMPError(-1, IMP_FATAL, "No attributes were specified on input.\n");
  params->progress = Forward;
  params->progressData = module;
  const int result = OverlayDEMOnShapes(*params);
  // The clock counts whole seconds, so a run shorter than one second logs 0 or 1.
  LogFormatted(module, "\nTotal time elapsed: %ld seconds\n", static_cast<long>(time(nullptr) - start));
  return result;
}

namespace {

// What the polygon variants read: the shape layers as they come, the
// statistic names, the copied cover and its tags.
struct PolygonOverlay {
  // Slots past the last shape layer, and the raster fields when no raster is connected, keep the
  // initial values given here.
  ShapeOverlayParamsHead head{};
  ShapeStatisticNames names{};
  const char* totalLength = nullptr;
  const char* sumAttrShape = nullptr;
  const char* sumAttrPoly = nullptr;
  const char* weightedSumShape = nullptr;
  const char* weightedSumPoly = nullptr;
  FILE* polygonFile = nullptr;
  int polygonChannel = 0;
  // Owns the texts that names and the pointers above refer to, so the record has to live until the
  // overlay returns. RunPolygonVariant holds it as a local variable for that time.
  StatisticNames held;
};

// Numbers and names are read first, then the shape layers, then the tags and the cover are copied.
// Moving the join comes last because it needs both copies to exist.
void ReadPolygonOverlay(MModule* module, PolygonOverlay& r) {
  // The raster may be absent here, unlike in ReadCommon, and the run then goes on without one.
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
  // One switch governs two names, the attribute on the shapes and the field on the polygons. Pair
  // reads the switch again for each, and both names need a value when it is on.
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
  // The shapes are taken straight from the input port without a copy, since the results go to the
  // polygons. The check above keeps k at kOVRMaxLayers - 2 or less, which leaves the last slot
  // free.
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
  // A null polygonFile is caught first, so an output port without a file ends in the same error as
  // a cover without a join.
  GDBJoinInfo_t* joins = r.polygonFile ? GDBRasterReadJoins(r.polygonFile, r.polygonChannel) : nullptr;
  if (!joins) IMPError(-1, IMP_ERROR, "Input raster polygon is missing tag layer join \n");
  // The key has to be saved before the join information is freed; the join to the copied tags is
  // made with the same key.
  const int key = joins[0].nForeignKey;
  GDBDestroyJoinInfo(joins);
  // The statistics go to the copied tags, not to the input's.
  GDBRasterRemoveJoin(r.polygonFile, r.polygonChannel, 1);
  GDBLayer_t* tags =
      GDBGetLayer(tagsOut->GetLayerFile(0, kMDefaultLayers), tagsOut->GetLayerNumber(0, kMDefaultLayers));
  GDBRasterAddJoin(r.polygonFile, r.polygonChannel, tags, key);
}

// The library's overlay of shapes on the copied cover, from the record.
int RunPolygonBlocks(const PolygonOverlay& r, bool dem, MModule* module) {
  RasterPolyOverlayParams* made = CreateRasterPolyOverlayParams();
  if (!made) IMPError(-1, IMP_ERROR, "Out of memory.\n");
  // Copying the record by value lets the library's own be destroyed at once. Fields that are not
  // set below keep what the create function gave them.
  RasterPolyOverlayParams params = *made;
  DestroyRasterPolyOverlayParams(made);
  // Copies all slots, the unused ones too, so that the empty slot that ends the list goes along.
  for (int k = 0; k < kOVRMaxLayers; ++k) {
    params.VecFiles[k] = r.head.vecFiles[k];
    params.VecSegments[k] = r.head.layers[k];
  }
  params.ImageFile = r.head.rasterFile;
  params.ImageChannel = r.head.channel;
  params.PolyFile = r.polygonFile;
  params.PolyChannel = r.polygonChannel;
  params.CreateAttributes = r.head.create;
  params.DiffLevel = r.head.diffLevel;
  params.AbsoluteValues = r.head.absoluteValues;
  params.MeanName = r.names.meanName;
  params.MinName = r.names.minName;
  params.MaxName = r.names.maxName;
  params.SumName = r.names.sumName;
  params.SquaredSumName = r.names.squaredSumName;
  params.PixelCountName = r.names.pixelCountName;
  params.StdDevName = r.names.stdDevName;
  params.ShapeCountName = r.names.countName;
  params.LengthName = r.totalLength;
  // The Source members take the attribute names on the shapes, the Name members the polygon fields
  // for the results. Swapping the two would compile without complaint.
  params.PolyValueSource = r.sumAttrShape;
  params.PolyValueName = r.sumAttrPoly;
  params.LengthValueSource = r.weightedSumShape;
  params.LengthValueName = r.weightedSumPoly;
  params.Progress = Forward;
  params.ProgressData = module;
  // The library functions share their names with the module functions below; the single record
  // argument selects the library's overloads.
  return dem ? ::OverlayShapesDEMOnPoly(params) : ::OverlayShapesRasterOnPoly(params);
}

// Both polygon entry points run through here, and dem matters only for the final call in
// RunPolygonBlocks. With a mandatory port unconnected the result is 0 before any output port is
// cleared.
int RunPolygonVariant(MModule* module, bool dem) {
  const time_t start = time(nullptr);
  StartRun(module);
  if (!module->AreMandatoryPortsConnected()) return 0;
  PolygonOverlay record;
  ReadPolygonOverlay(module, record);
  const int result = RunPolygonBlocks(record, dem, module);
  LogFormatted(module, "\nTotal time elapsed: %ld seconds\n", static_cast<long>(time(nullptr) - start));
  return result;
}

}  // namespace

int OverlayShapesRasterOnPoly(MModule* module, void* context) {
  (void)context;
  return RunPolygonVariant(module, false);
}

// The elevation model also comes from "RasterIn", because ReadPolygonOverlay reads that port for
// both variants.
int OverlayShapesDEMOnPoly(MModule* module, void* context) {
  (void)context;
  return RunPolygonVariant(module, true);
}
