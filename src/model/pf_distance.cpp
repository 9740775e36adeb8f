// The distance and buffer process functions: the parameter record filled
// by the readers in their fixed order, the output channels made for the
// connected ports, the features rasterized as start positions, and the
// temporary rasters removed on every way out.
#include "model/pf_distance.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/raster/polygoncover.h"
#include "base/vector/geometry/thiessen.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_classify.h"
#include "model/pf_frame.h"
#include "model/pf_rasterize.h"
#include "model/sprparams.h"

namespace {

// The record comes from SPRCreateDistanceParams and goes back through std::free, so ParamsPtr must
// not fall back on delete. Only the record itself is freed: the files its fields point to stay
// with the ports, FeaturesRaster or ReleaseFile.
struct FreeParams {
  void operator()(SPRDistanceParams* p) const { std::free(p); }
};
typedef std::unique_ptr<SPRDistanceParams, FreeParams> ParamsPtr;

// Makes the record every run here starts from and ties it to the module. A null record raises an
// error, so callers use the result without a test.
ParamsPtr NewParams(MModule* module) {
  ParamsPtr params(SPRCreateDistanceParams());
  if (!params) IMPError(-1, IMP_ERROR, "Out of memory.\n");
  // The module is handed over as the callback's data because the progress function expects it as
  // its last argument, as the call in ReportStart shows.
  params->progress = MModule::GetProgressFunction();
  params->progressData = module;
  params->module = module;
  return params;
}

// The features burned into a temporary raster, closed and deleted when
// the function ends, whichever way it ends.
struct FeaturesRaster {
  // The null defaults of the members below matter: the destructor tests fp and name to learn what
  // there is to close and delete.
  ProjInfo_t georef;
  int32_t width = 0;
  int32_t height = 0;
  int16_t dataType = 0;
  FILE* fp = nullptr;
  char* name = nullptr;

  explicit FeaturesRaster(MModule* module) {
    InitProjInfo(&georef, 0);
    RasterizeFeaturesPort(module, &georef, &width, &height, &dataType, &fp, &name);
  }
  // The file is closed before it is deleted, and the name is freed last because GDBDelete still
  // reads it.
  ~FeaturesRaster() {
    if (fp) GDBClose(fp);
    if (name) GDBDelete(GDB_FORMAT_NATIVE, name);
    std::free(name);
  }
  // A copy would close the same file and free the same name a second time, so copying is ruled
  // out.
  FeaturesRaster(const FeaturesRaster&) = delete;
  FeaturesRaster& operator=(const FeaturesRaster&) = delete;
};

// A temporary layer file of the engine, released (and so deleted) when the
// function ends.
struct ReleaseFile {
  void operator()(FILE* fp) const { MReleaseLayerFile(fp); }
};

// Turns an unconnected port into null, so a caller can look the port up and test it in one
// condition and skip the output.
MPort* ConnectedOutput(MModule* module, const char* name) {
  MPort* port = MRequirePort(module, name);
  return port->IsConnected() ? port : nullptr;
}

// One new channel of the size and type on the port, entered as an output
// of the record.
void SetupOutput(MPort* port, int width, int height, int type, const ProjInfo_t& georef, FILE** file, int32_t* layer) {
  // Old layers go first, so that the one new channel is layer 0 of the port, which is the layer
  // read back below into the record.
  port->ClearLayers(kMDefaultLayers);
  if (!port->SetupRasterLayers(1, width, height, type, &georef))
    IMPError(-1, IMP_ERROR, "Cannot create the output raster of port %s.\n", port->GetName());
  *file = port->GetLayerFile(0, kMDefaultLayers);
  *layer = port->GetLayerNumber(0, kMDefaultLayers);
}

// One tag per zone of the Thiessen raster, with its area and perimeter,
// on a new layer of the port; 1, or 0 when the tags cannot be written.
int WriteZoneTags(MPort* port, FILE* zones, int channel, double background, int width, int height,
                  const ProjInfo_t& georef) {
  if (port->GetLayerCount(kMDefaultLayers) > 0) port->ClearLayers(kMDefaultLayers);
  if (!port->SetupSegmentLayers(1, kMPortVector, width, height, "RasterJoinLayer", "ThiessenPolyDBTags", &georef,
                                nullptr))
    return 0;
  GDBLayer_t* tags = MPortFirstLayer(port);
  if (!tags) return 0;
  // Ties the cover to the scope, so that both the failed read and the normal return destroy it.
  struct Cover {
    PolygonCover* cover = RP_FormPolygon::AllocatePolygonCoverFormationObject();
    ~Cover() { RP_FormPolygon::DestroyPolygonCoverFormationObject(cover); }
  } owned;
  RP_FormPolygon former;
  // The cover has to be filled from the zone raster before CreatePolygonTags can use it, so a
  // failed read ends the function before any tag is made.
  if (!former.ReadPolygonCover(zones, channel, background, 1, owned.cover)) return 0;
  return former.CreatePolygonTags(zones, channel, tags, 1, owned.cover) ? 1 : 0;
}

// Each reader takes the spreading method, so SPRReadDTMethod must have run on the same record
// before this is called.
void ReadCostModel(SPRDistanceParams* params, MModule* module, int spreading) {
  SPRReadMask(params, module, spreading);
  SPRReadWeighting(params, module, spreading);
  SPRReadLinearDirectioning(params, module, spreading);
  SPRReadNonLinearDirectioning(params, module, spreading);
}

// Both parameters are optional. Without "MissingDistance" the replacement is switched off
// explicitly; without "CapPixelValuesAtMaxCost" the field keeps the value the record was created
// with. BuffersAroundVectors and ThiessenPolygons do not call this and set both switches to 0
// themselves.
void ReadUnreachedAndCap(SPRDistanceParams* params, MModule* module) {
  const MParameter* missing = module->GetNamedParameter("MissingDistance");
  if (missing && missing->HasValue()) {
    params->unreachedReplacement = missing->GetDoubleValue();
    params->replaceUnreached = 1;
  } else {
    params->replaceUnreached = 0;
  }
  const MParameter* cap = module->GetNamedParameter("CapPixelValuesAtMaxCost");
  if (cap && cap->HasValue()) params->capAtMaxCost = cap->GetIntValue();
}

// The three outputs of the distance functions, each only when connected.
void SetupDistanceOutputs(SPRDistanceParams* params, MModule* module, int width, int height, int otherType,
                          const ProjInfo_t& georef) {
  // The distance is made as type 4, 32-bit real, whatever the caller's type, while direction and
  // area of influence take otherType. A port that is not connected leaves its file and layer
  // fields untouched.
  if (MPort* p = ConnectedOutput(module, "DistanceRaster"))
    SetupOutput(p, width, height, 4, georef, &params->distanceFile, &params->distanceLayer);
  if (MPort* p = ConnectedOutput(module, "DirectionRaster"))
    SetupOutput(p, width, height, otherType, georef, &params->directionFile, &params->directionLayer);
  if (MPort* p = ConnectedOutput(module, "AreaInfluenceRaster"))
    SetupOutput(p, width, height, otherType, georef, &params->theissenFile, &params->theissenLayer);
}

// Tells the caller at fraction 0 that the run has begun, before ports are checked or features
// rasterized. The progress function may be null, in which case nothing is reported.
void ReportStart(MModule* module) {
  if (IMPProgressFunc progress = MModule::GetProgressFunction()) progress(0.0, "", module);
}

}  // namespace

namespace {

// The record filled in the readers' order around the start raster, the
// outputs made in its size, and the spreading run.
int SpreadFrom(MModule* module, FILE* startFile, int startLayer, int width, int height, int otherType,
               const ProjInfo_t& georef) {
  ParamsPtr params = NewParams(module);
  // Read first because the four cost readers in ReadCostModel need its result.
  const int spreading = SPRReadDTMethod(params.get(), module);
  SPRReadMaxDist(params.get(), module);
  params->startFile = startFile;
  params->startLayer = startLayer;
  // The reader is given the start raster itself, so the file and layer have to be known at this
  // point.
  SPRReadNoDataValue(params.get(), module, startFile, startLayer);
  ReadCostModel(params.get(), module, spreading);
  SetupDistanceOutputs(params.get(), module, width, height, otherType, georef);
  ReadUnreachedAndCap(params.get(), module);
  // The engine's result is passed on unchanged. The record is freed on return, while the start
  // file remains the caller's to close.
  return SPRCalcDistance(params.get());
}

}  // namespace

int CalcDistance(MModule* module, void* context) {
  (void)context;
  ReportStart(module);
  if (!module->AreMandatoryPortsConnected()) return 0;
  MPort* start = MRequirePort(module, "StartPositions");
  FILE* startFile = start->GetLayerFile(0, kMDefaultLayers);
  // A port without a file in its first layer ends the run with 0 before any output is made.
  if (!startFile) return 0;
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  // The second argument 0 reads the georeferencing from the file; the calls with 1 further down
  // write it. The outputs then lie where the start raster lies.
  GDBProjectionIO(startFile, 0, &georef);
  // The outputs take the size of the start raster, and the 4 makes direction and area of influence
  // 32-bit real as well.
  return SpreadFrom(module, startFile, start->GetLayerNumber(0, kMDefaultLayers), GDBChanXSize(startFile),
                    GDBChanYSize(startFile), 4, georef);
}

int DistanceFromFeatures(MModule* module, void* context) {
  (void)context;
  ReportStart(module);
  // Declared before everything that reads it, so the temporary raster outlives the spreading and
  // is also removed by the early return below.
  FeaturesRaster features(module);
  if (!module->AreMandatoryPortsConnected()) return 0;
  // The burned features are in channel 1 of the temporary raster, and their data type carries over
  // to the direction and area outputs.
  return SpreadFrom(module, features.fp, 1, features.width, features.height, features.dataType, features.georef);
}

int BuffersAroundVectors(MModule* module, void* context) {
  (void)context;
  ReportStart(module);
  FeaturesRaster features(module);
  MPort* output = ConnectedOutput(module, "OutputRaster");
  // The classified raster is the only result, so a missing connection is a failure here, unlike in
  // ThiessenPolygons, which returns 1.
  if (!output) return 0;
  FILE* outFile = nullptr;
  int32_t outLayer = 0;
  SetupOutput(output, features.width, features.height, features.dataType, features.georef, &outFile, &outLayer);
  ClassRangeMap map;
  MPort* table = module->GetNamedPort("InputLookUpTable");
  // An attached lookup table with at least one layer takes precedence over the module's own
  // boundary parameters, and a table that cannot be read fails the run instead of falling back on
  // them.
  if (table && table->IsConnected() && table->GetLayerCount(kMDefaultLayers) > 0) {
    if (!FillClassRangeMap(map, module, table)) return 0;
  } else {
    FillClassRangeMap(map, module);
  }
  // Without a bound the spreading would have no end and every pixel would
  // fall beyond the last zone.
  if (map.empty()) {
    module->WriteToLog("No buffer boundaries or lookup table were given.\n", 0);
    return 0;
  }
  const MParameter* back = module->GetNamedParameter("BackGround");
  // Pixels outside the zones get 0 unless "BackGround" has a value.
  const double background = back && back->HasValue() ? back->GetDoubleValue() : 0;

  ParamsPtr params = NewParams(module);
  const int spreading = SPRReadDTMethod(params.get(), module);
  ReadCostModel(params.get(), module, spreading);
  // The last key of the ordered map is the farthest bound, so spreading goes no further than the
  // zones need: with bounds 100, 250 and 500 it stops at 500.
  params->maxDistance = map.rbegin()->first;
  // Replacement and capping are both off, so that ClassifyRaster gets the distances as the engine
  // wrote them.
  params->replaceUnreached = 0;
  params->capAtMaxCost = 0;
  params->startFile = features.fp;
  params->startLayer = 1;

  // The distances are only an intermediate result, kept as one 32-bit real channel in a file that
  // goes away on each return below.
  std::unique_ptr<FILE, ReleaseFile> distance(
      MCreateLayerFile(GDB_FORMAT_NATIVE, nullptr, features.width, features.height, 1, 4, "BAND"));
  if (!distance) return 0;
  MMarkTemporaryFile(distance.get());
  GDBProjectionIO(distance.get(), 1, &features.georef);
  params->distanceFile = distance.get();
  params->distanceLayer = 1;
  const int spread = SPRCalcDistance(params.get());
  // The record is no longer needed after the spreading. Dropping it leaves the distance file open,
  // since that belongs to the smart pointer and is read next.
  params.reset();
  if (!spread) return 0;
  return ClassifyRaster(distance.get(), 1, outFile, outLayer, map, MModule::GetProgressFunction(), module, background)
             ? 1
             : 0;
}

int ThiessenPolygons(MModule* module, void* context) {
  (void)context;
  ReportStart(module);
  FeaturesRaster features(module);
  ParamsPtr params = NewParams(module);
  params->startFile = features.fp;
  params->startLayer = 1;
  const int spreading = SPRReadDTMethod(params.get(), module);
  SPRReadMaxDist(params.get(), module);
  SPRReadNoDataValue(params.get(), module, features.fp, 1);
  ReadCostModel(params.get(), module, spreading);
  // Set after the readers have run, so that these two values are the ones the engine sees.
  params->capAtMaxCost = 0;
  params->replaceUnreached = 0;

  MPort* zones = ConnectedOutput(module, "ThiessenRaster");
  // With no zone raster wanted there is nothing to compute, which counts as success. This also
  // means that connected distance or tag ports stay unfilled.
  if (!zones) return 1;
  SetupOutput(zones, features.width, features.height, features.dataType, features.georef, &params->theissenFile,
              &params->theissenLayer);
  // The engine needs a distance raster to spread in; without the port one
  // is made and deleted when the function ends.
  std::unique_ptr<FILE, ReleaseFile> scratch;
  if (MPort* distance = ConnectedOutput(module, "DistanceRaster")) {
    SetupOutput(distance, features.width, features.height, 4, features.georef, &params->distanceFile,
                &params->distanceLayer);
  } else {
    scratch.reset(MCreateLayerFile(GDB_FORMAT_NATIVE, nullptr, features.width, features.height, 1, 4, "BAND"));
    if (!scratch) return 0;
    MMarkTemporaryFile(scratch.get());
    GDBProjectionIO(scratch.get(), 1, &features.georef);
    params->distanceFile = scratch.get();
    params->distanceLayer = 1;
  }
  // The zones must be complete before the tags are formed, because WriteZoneTags reads them back
  // from the port's raster.
  if (!SPRCalcDistance(params.get())) return 0;
  MPort* tags = module->GetNamedPort("ThiessenPolygonTags");
  if (!tags || !tags->IsConnected()) return 1;
  return WriteZoneTags(tags, params->theissenFile, params->theissenLayer, params->backgroundValue, features.width,
                       features.height, features.georef);
}

int ThiessenPF(MModule* module, void* context) {
  (void)context;
  GDBLayer_t* points = MPortFirstLayer(MRequirePort(module, "InputPoints"));
  MPort* output = MRequirePort(module, "Output");
  if (!points || !output->IsConnected()) {
    module->WriteToLog(points ? "The output port is not connected.\n" : "There is no point layer.\n", 0);
    return 0;
  }
  // An error raised inside the body comes back as 0, so the text can be logged below and the
  // module gets an ordinary failure.
  const int ok = IMPTrapCallBody([&] {
    ProjInfo_t georef;
    InitProjInfo(&georef, 0);
    GDBVertex lo{0, 0, 0}, hi{0, 0, 0};
    MPort* area = module->GetNamedPort("InputArea");
    // The area raster counts only when the port exists, is connected and holds a layer; in every
    // other case the null sends the code to the points' own extent.
    FILE* areaFile = area && area->IsConnected() && area->GetLayerCount(kMDefaultLayers) > 0
                         ? area->GetLayerFile(0, kMDefaultLayers)
                         : nullptr;
    if (areaFile) {
      GDBProjectionIO(areaFile, 0, &georef);
      // The corner opposite the upper left one. Pixel sizes may be negative, so the minimum and
      // maximum sort the corners: ul_y 5000 with 200 rows of -10 gives 3000, hence lo.y 3000 and
      // hi.y 5000.
      const double x2 = georef.ul_x + GDBChanXSize(areaFile) * georef.pixel_x;
      const double y2 = georef.ul_y + GDBChanYSize(areaFile) * georef.pixel_y;
      lo = GDBVertex{std::fmin(georef.ul_x, x2), std::fmin(georef.ul_y, y2), 0};
      hi = GDBVertex{std::fmax(georef.ul_x, x2), std::fmax(georef.ul_y, y2), 0};
    } else {
      GDBGetProjectionInfo(points, &georef);
      GDBGetExtents(points, &lo, &hi);
    }
    if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
    if (!output->SetupSegmentLayers(1, kMPortVector, 512, 512, "Thiessen", "Thiessen", &georef, nullptr))
      IMPError(-1, IMP_ERROR, "%s", "Failed to add layer to vector output pipe.");
    GDBLayer_t* polygons = MPortFirstLayer(output);
    // Without the parameter nothing asks for a copy: the polygons are
    // joined to the points.
    const int copy = strcasecmp(MParameterText(module, "AttributeMethod").c_str(), "Copy") == 0;
    GDBGetThiessenLayer(points, polygons, &lo, &hi, copy, MModule::GetProgressFunction(), module);
    // Done inside the trapped body, so that an error while writing out the polygons also ends in 0
    // and a log entry.
    GDBSyncLayer(polygons);
  });
  if (!ok && IMPErrString()) module->WriteToLog(MkName("%s\n", IMPErrString()), 0);
  return ok;
}
