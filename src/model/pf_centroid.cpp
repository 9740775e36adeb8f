// Centroids from a module: the vector or thematic raster input chosen, the
// point layer made like it, and the points placed inside each polygon or
// region with the attributes copied or joined.
#include "model/pf_centroid.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/fieldmapping.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "base/raster/rasterattributes.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_frame.h"

namespace {

// Makes a point layer with a point inside each usable vector shape or thematic raster region.
// GDBCentrPF settles which input is used, creates the output layer and then takes one of two ways.
// A vector source goes through ComputeCentroids, which carries records or a join along; a raster
// goes through RasterAttributes, whose points hold just the pixel value until CopyClassRecords or
// a join adds the class attributes.
constexpr int kChannelKind = 2;

struct HeapFree {
  void operator()(void* p) const { std::free(p); }
};

// A connected port without layers counts as not given, so the callers may ask for layer 0 as soon
// as this holds.
bool Attached(MPort* port) { return port && port->IsConnected() && port->GetLayerCount(kMDefaultLayers) > 0; }

// The binary search needs the selection list in ascending order. Without a list nothing is
// selected, so a run limited to the selection then yields no points.
bool Selected(GDBLayer_t* layer, int id) {
  const int* ids = GDBGetLayerSelectionRef(layer);
  const int count = GDBGetLayerSelectionCount(layer);
  return ids && std::binary_search(ids, ids + count, id);
}

// Each point's record in the attribute layer's layout, taken from the
// record of its pixel value; the value itself stays in the first field.
void CopyClassRecords(FILE* raster, int channel, GDBLayer_t* attributes, GDBLayer_t* points) {
  GDBCopyLayerStructure(attributes, points);
  std::unique_ptr<int, HeapFree> mapping(GDBGetLayerStructureMapping(attributes, points));
  for (int id = GDBGetFirst(points); id != -1; id = GDBGetNext(points, id)) {
    // The value has to be read before GDBSetRecord below replaces the whole record, the first
    // field included.
    const double value = GDBGetValue(points, id, 0);
    GDBShape* record = GDBRasterGetShape(raster, channel, value);
    if (!record) continue;
    GDBRemapRecord(attributes, points, mapping.get(), record);
    GDBSetRecord(points, id, record->pasRecord);
    GDBField pixel{};
    pixel.d = value;
    // The member filled has to match the field's type: a pixel value of 7.0 goes into an integer
    // field as i = 7, while a double field keeps the d set above.
    if (GDBGetFieldType(points, 0) == GDB_FIELD_INTEGER)
      pixel.i = static_cast<int32_t>(value);
    else if (GDBGetFieldType(points, 0) == GDB_FIELD_FLOAT)
      pixel.f = static_cast<float>(value);
    GDBSetFieldValue(points, id, 0, pixel);
    // The record was remapped to the layout of the points, so it is freed against that layer and
    // not against the attribute layer.
    GDBShapeFree(points, record);
  }
}

}  // namespace

int ComputeCentroids(GDBLayer_t* source, GDBLayer_t* output, int polygonsOnly, int copy, int useSelection, int angle) {
  const int kind = GDBIsTopoLayer(source);
  if (kind == GDB_TOPO_AREAS) GDBLinkTopoLayers(nullptr, nullptr, source);
  GDBSetLayerType(output, 5);
  std::unique_ptr<int, HeapFree> mapping;
  int sourceIdField = -1;
  GDBField zero{};
  if (copy) {
    GDBCopyLayerStructure(source, output);
    mapping.reset(GDBGetLayerStructureMapping(source, output));
  } else {
    sourceIdField = GDBAddField(output, "SrcId", GDB_FIELD_INTEGER, &zero);
  }
  if (angle) GDBAddField(output, "Angle", GDB_FIELD_DOUBLE, &zero);
  const bool polygonLayer = kind == GDB_TOPO_WHOLE || kind == GDB_TOPO_AREAS;
  for (int id = GDBGetFirst(source); id != -1; id = GDBGetNext(source, id)) {
    if (useSelection && !Selected(source, id)) continue;
    GDBShape* shape = GDBGetShape(source, id);
    if (!shape) continue;
    // Shapes of a polygon layer skip the closed test. In other layers an open line, or a shape
    // with fewer than two vertices, gives no point when polygonsOnly is set.
    if (polygonsOnly && !polygonLayer && (shape->nVertices < 2 || !GDBIsShapeClosed(source, shape))) {
      GDBShapeFree(source, shape);
      continue;
    }
    int error = 0;
    std::unique_ptr<GDBVertex, HeapFree> point(GDBGetInteriorPoint(source, id, 0, 0, &error));
    if (!point) {
      GDBShapeFree(source, shape);
      continue;
    }
    // With -1 the layer picks the id. Shapes passed over above leave no gap to mirror, so a
    // point's id need not equal its source id, which is why SrcId records the latter.
    const int made = GDBCreateShape(output, -1);
    if (copy) {
      GDBRemapRecord(source, output, mapping.get(), shape);
      // The outline is dropped so that GDBSetShape carries over the attributes alone. Clearing the
      // pointer keeps GDBShapeFree from freeing the same block again.
      std::free(shape->pasVertices);
      shape->pasVertices = nullptr;
      shape->nVertices = 0;
      GDBSetShape(output, made, shape);
      GDBShapeFree(output, shape);
    } else {
      GDBShapeFree(source, shape);
      GDBField value{};
      value.i = id;
      GDBSetFieldValue(output, made, sourceIdField, value);
    }
    // Set last in both cases: GDBSetShape above writes a shape without vertices and would wipe out
    // a point placed before it.
    GDBSetVertices(output, made, 1, point.get());
  }
  GDBSyncLayer(output);
  // Ties each point to the source shape whose id is in SrcId, so a point with SrcId 12 finds the
  // attributes of shape 12.
  if (!copy) GDBAddJoin(output, sourceIdField, source, GDB_FIELD_SHAPE_ID);
  return 1;
}

int GDBCentrPF(MModule* module, void* context) {
  (void)context;
  MPort* vector = module->GetNamedPort("Input");
  MPort* thematic = module->GetNamedPort("InputTHMR");
  // What follows counts on a fatal error not returning: past these checks exactly one input is
  // attached and its layer 0 is used without another test.
  if (Attached(vector) && Attached(thematic))
    IMPError(-1, IMP_FATAL, "\nCan not specify both a vector and thematic raster layer\n");
  MPort* input = Attached(vector) ? vector : thematic;
  if (!Attached(input)) IMPError(-1, IMP_FATAL, "\nNo vector or thematic raster layer specified\n");
  const bool isVector = input == vector;
  FILE* fp = input->GetLayerFile(0, kMDefaultLayers);
  const int number = input->GetLayerNumber(0, kMDefaultLayers);
  ProjInfo_t georef, projection;
  InitProjInfo(&georef, 0);
  InitProjInfo(&projection, 0);
  GDBProjectionIO(fp, 0, &georef);
  GDBLayer_t* source = nullptr;
  GDBLayer_t* attributes = nullptr;
  int joinField = -1;
  std::string name;
  if (isVector) {
    source = GDBGetLayer(fp, number);
    if (!source) IMPError(-1, IMP_FATAL, "\nNo vector or thematic raster layer specified\n");
    GDBGetProjectionInfo(source, &projection);
    name = source->pszDescription ? source->pszDescription : "";
  } else {
    char description[GDB_DESCRIPTION_SIZE] = "";
    GDBChanDescIO(fp, 0, number, description);
    name = description;
    // Also fills joinField, the field of the attribute layer that the pixel values are matched
    // with when a join is made below.
    attributes = GDBRasterGetJoinLayer(fp, number, &joinField);
  }
  MPort* output = module->GetNamedPort("OutputPoints");
  if (!output) IMPError(-1, IMP_FATAL, "Couldn't get Output port.\n");
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  const std::string description = name + " - Points";
  if (!output->SetupSegmentLayers(1, kMPortVector, GDBChanXSize(fp), GDBChanYSize(fp), "Centroids", description.c_str(),
                                  &georef, isVector ? &projection : nullptr))
    return 0;
  FILE* pointsFile = output->GetLayerFile(0, kMDefaultLayers);
  const int segment = output->GetLayerNumber(0, kMDefaultLayers);
  GDBLayer_t* points = GDBGetLayer(pointsFile, segment);
  const int polygonsOnly = strcasecmp(MParameterText(module, "method").c_str(), "Polygons only") == 0;
  const MParameter* attributeMethod = module->GetNamedParameter("AttributeMethod");
  // Copying is the default when the module has no such parameter; any text other than "Copy" leads
  // to a join. The method and the selection switch affect the vector branch only.
  const int copy = !attributeMethod || strcasecmp(MParameterText(module, "AttributeMethod").c_str(), "Copy") == 0;
  const int useSelection = MParameterText(module, "UseSelection")[0] == '1';
  if (isVector) {
    ComputeCentroids(source, points, polygonsOnly, copy, useSelection, 0);
  } else {
    RasterAttributes op;
    op.SetLayer(fp, kChannelKind, number, 0);
    op.SetOutput(pointsFile, kMPortVector, segment);
    // Leaves the pixel value as field 0 of the points, the key that both CopyClassRecords and the
    // join below look up.
    op.SetGenerateOnlyPixelValueField(1);
    op.SetProgress(MModule::GetProgressFunction(), module);
    if (!op.Run()) return 0;
    if (attributes && copy)
      CopyClassRecords(fp, number, attributes, points);
    else if (attributes)
      GDBAddJoin(points, 0, attributes, joinField);
    GDBSyncLayer(points);
  }
  if (GDBGetNumShapes(points) <= 0) IMPError(-1, IMP_ERROR, "No centroids generated.\n");
  return 1;
}
