// Renumbering the regions of a thematic raster so that each has a value of
// its own, with one record per region.
#include "base/raster/rasterunique.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnvectorlayer.h"

// Works on the regions that FindRasterGroups collects in RasterGroups. InitializeOperations looks
// up the source table, creates the output table, then gives repeated values new numbers and writes
// a record for each region that is not no-data. Evaluate later answers pixel by pixel from the
// renumbered groups, keeping in ActiveGroups those that cross the current line, and Terminate
// joins the finished table to the output. RasterPoint shares the source lookup and the grouping,
// but leaves the groups' values alone and writes one point per region into an existing vector
// layer.
RasterUnique::RasterUnique() {
  Method_ = EXECUTE_RLE;
  Method = OVERLAY_UNION;
}

RasterUnique::~RasterUnique() { ActiveGroups.clear(); }

int RasterUnique::GetOutLayerNoData(float& value) {
  value = LayerNoData.empty() ? 2147483648.0f : LayerNoData.front();
  return 1;
}

// Runs include both their end columns, hence the + 1: a run from 3 to 5 is 3 pixels.
int64_t RasterUnique::GetPixelCount(const GroupPixels& group) {
  int64_t n = 0;
  for (const auto& line : group.lines)
    for (const PixelRun& run : line) n += run.last - run.first + 1;
  return n;
}

double RasterUnique::GetPixelAreas(const GroupPixels& group) const {
  return static_cast<double>(GetPixelCount(group)) * PixelWidth * PixelHeight;
}

namespace {

// AddFieldsToOutLayer and AddShapeToLayer must both skip by this test, since the second finds its
// target fields by counting the source fields that pass.
bool NotCopied(const char* name) { return !strcasecmp(name, "Area") || !strcasecmp(name, "Perimeter"); }

// A field like the source's under a new name, defaulting to the lowest
// value of its type.
int AddSourceField(GDBLayer_t* source, int field, GDBLayer_t* target, const char* name) {
  const int type = GDBGetFieldType(source, field);
  GDBField low{};
  const GDBField* initial = &low;
  switch (type) {
    case GDB_FIELD_INTEGER:
      low.i = INT32_MIN;
      break;
    case GDB_FIELD_FLOAT:
      low.f = -3.402823466e+38f;
      break;
    case GDB_FIELD_DOUBLE:
      low.d = -1.7976931348623158e+308;
      break;
    default:
      initial = GDBGetFieldDefault(source, field);
  }
  const int index = GDBAddField(target, name, type, initial);
  if (const char* format = GDBGetFieldFormat(source, field)) GDBSetFieldFormat(target, index, format);
  return index;
}

}  // namespace

int RasterUnique::AddFieldsToOutLayer() {
  AttributeLayer = GDBCreateLayer(OutputDef.GetFILEPtr(), "Attributes", "Raster Attributes", "");
  if (!AttributeLayer) return 0;
  ValueField = GDBAddField(AttributeLayer, "PixelValue", GDB_FIELD_INTEGER, nullptr);
  AreaField = GDBAddField(AttributeLayer, "Area", GDB_FIELD_DOUBLE, nullptr);
  GDBSetFieldFormat(AttributeLayer, AreaField, "%.2lf");
  // Counts PixelValue and Area, so it is also the index of the first copied field; a further field
  // added above must raise it.
  FixedFields = 2;
  // Clearing the flag here also switches off the source lookup in AddDataToOutLayer, so records
  // then carry just value and area.
  if (!Source || GDBGetNumFields(Source) == 0) CopyFlag = 0;
  if (!CopyFlag) return 1;
  for (int j = 0; j < GDBGetNumFields(Source); ++j) {
    const char* name = GDBGetFieldName(Source, j);
    if (NotCopied(name)) continue;
    // The prefix keeps copied names apart from the two fixed ones: a source PixelValue becomes
    // SourcePixelValue.
    AddSourceField(Source, j, AttributeLayer, (std::string("Source") + name).c_str());
  }
  return 1;
}

void RasterUnique::AddIdPixelMapping() {
  const LayerDef& input = Layers.front();
  int key = -1;
  Source = GDBRasterGetJoinLayer(input.GetFILEPtr(), input.GetIndex(), &key);
  // With key at -1 the shape's own id serves as the value. emplace leaves an existing entry alone,
  // so of two rows with value 4 the one met first counts.
  SourceIds.clear();
  if (Source)
    for (int id = GDBGetFirst(Source); id != -1; id = GDBGetNext(Source, id))
      SourceIds.emplace(static_cast<float>(key == -1 ? id : GDBGetValue(Source, id, key)), id);
}

int RasterUnique::InitializeOperations() {
  if (Layers.empty()) return 0;
  const LayerDef& input = Layers.front();
  // Source has to be known before the type test and before fields are created from it, and
  // OutNoData before AddDataToOutLayer, which avoids it when handing out new values.
  AddIdPixelMapping();
  PointFlag = Source && GDBGetLayerType(Source, 1) == GDB_LTYPE_POINTS ? 1 : 0;
  if (!AddFieldsToOutLayer()) return 0;
  GetOutLayerNoData(OutNoData);
  GDBSetMetaDataEntry(OutputDef.GetFILEPtr(), OutputDef.GetType(), OutputDef.GetIndex(), "NO_DATA_VALUE",
                      MkName("%24.15lE", static_cast<double>(OutNoData)));
  if (!FindRasterGroups(input, Diagonal)) return 0;
  return AddDataToOutLayer();
}

void RasterUnique::AddShapeToLayer(int sourceId, float value, const GroupPixels& group) {
  if (!AttributeLayer) return;
  const int id = GDBCreateShape(AttributeLayer, -1);
  GDBShape* shape = GDBShapeAlloc(AttributeLayer);
  if (PointFlag) {
    const GDBVertex point = GetGroupPoint(group);
    shape->pasVertices = GDBVertexCopy(&point, 1);
    shape->nVertices = 1;
  }
  GDBSetShape(AttributeLayer, id, shape);
  GDBShapeFree(AttributeLayer, shape);
  GDBSetValue(AttributeLayer, id, ValueField, static_cast<double>(static_cast<int32_t>(value)));
  if (AreaFlag) GDBSetValue(AttributeLayer, id, AreaField, GetPixelAreas(group));
  if (!CopyFlag || !Source || sourceId < 0) return;
  const GDBField* record = GDBGetRecordRef(Source, sourceId);
  if (!record) return;
  // Walks the source fields in the order AddFieldsToOutLayer created their copies. With ID, Area
  // and Name in the source, ID goes to field 2 and Name to field 3.
  int target = FixedFields;
  for (int j = 0; j < GDBGetNumFields(Source); ++j) {
    if (NotCopied(GDBGetFieldName(Source, j))) continue;
    GDBSetFieldValue(AttributeLayer, id, target++, record[j]);
  }
}

int RasterUnique::AddDataToOutLayer() {
  const float noData = LayerNoData.empty() ? 2147483648.0f : LayerNoData.front();
  auto valueOf = [](const GroupPixels* g) { return g->values.empty() ? g->key : *g->values.begin(); };
  auto sourceOf = [&](float value) {
    if (!CopyFlag) return -1;
    auto found = SourceIds.find(value);
    return found == SourceIds.end() ? -1 : found->second;
  };
  std::map<float, const GroupPixels*> firstOf;
  // First pass: the first group met with a value keeps it, and the largest value is found. New
  // values have to wait until this pass is over, because a later group might already own them.
  // Values 3, 5 and 3 give a largest of 5, and the second 3 becomes 6.
  double largest = -2147483648.0;
  for (const auto& entry : RasterGroups) {
    const GroupPixels* g = entry.second;
    const float v = valueOf(g);
    if (v == noData) continue;
    largest = std::max(largest, static_cast<double>(v));
    if (firstOf.emplace(v, g).second) AddShapeToLayer(sourceOf(v), v, *g);
  }
  const int64_t outNoData = static_cast<int64_t>(OutNoData);
  int64_t next = static_cast<int64_t>(largest + 1);
  // The no-data value is stepped over, here and again in the loop, or a region would vanish into
  // the background.
  if (next == outNoData) next = static_cast<int64_t>(largest + 2);
  for (auto& entry : RasterGroups) {
    GroupPixels* g = entry.second;
    const float v = valueOf(g);
    if (v == noData || firstOf[v] == g) continue;
    if (next == outNoData) ++next;
    const float fresh = static_cast<float>(next);
    // The attributes come from the old value v, the record's own value from fresh; Evaluate then
    // reads the new value from the group.
    AddShapeToLayer(sourceOf(v), fresh, *g);
    g->values = {fresh};
    g->key = fresh;
    ++next;
  }
  if (PointFlag) {
    GDBSetLayerType(AttributeLayer, GDB_LTYPE_POINTS);
    ProjInfo_t projection{};
    GDBGetProjectionInfo(Source, &projection);
    GDBSetProjectionInfo(AttributeLayer, &projection);
  } else {
    GDBSetLayerType(AttributeLayer, GDB_LTYPE_TABLE);
  }
  return 1;
}

float RasterUnique::Evaluate(int, float*) {
  if (CurrentLine != LastLine) {
    for (auto it = ActiveGroups.begin(); it != ActiveGroups.end();)
      if (it->second->firstLine + static_cast<int>(it->second->lines.size()) <= CurrentLine)
        it = ActiveGroups.erase(it);
      else
        ++it;
    auto [from, to] = RasterGroups.equal_range(CurrentLine);
    for (auto it = from; it != to; ++it) ActiveGroups.emplace(it->first, it->second);
    LastLine = CurrentLine;
  }
  for (const auto& entry : ActiveGroups) {
    const GroupPixels* g = entry.second;
    for (const PixelRun& run : g->lines[static_cast<size_t>(CurrentLine - g->firstLine)])
      if (run.first <= CurrentPixel && CurrentPixel <= run.last) return g->values.empty() ? g->key : *g->values.begin();
  }
  return OutNoData;
}

int RasterUnique::Terminate() {
  if (!AttributeLayer) return 0;
  GDBSyncLayer(AttributeLayer);
  GDBSetAreaField(AttributeLayer, "Area");
  GDBRasterAddJoin(OutputDef.GetFILEPtr(), OutputDef.GetIndex(), AttributeLayer, ValueField);
  return 1;
}

int RasterPoint::InitializeOperations() {
  if (Layers.empty()) return 0;
  const LayerDef& input = Layers.front();
  Points = GDBGetLayer(OutputDef.GetFILEPtr(), OutputDef.GetIndex());
  if (!Points) return 0;
  AddIdPixelMapping();
  const int value = GDBAddField(Points, "PixelValue", GDB_FIELD_INTEGER, nullptr);
  // Copied values are written from field 1 on, so PixelValue must be the layer's first field, at
  // index 0.
  FixedFields = 1;
  if (!Source || GDBGetNumFields(Source) == 0) CopyPoints = 0;
  std::vector<int> copied;
  if (CopyPoints == 1)
    for (int j = 0; j < GDBGetNumFields(Source); ++j) {
      const char* name = GDBGetFieldName(Source, j);
      // Points already has a PixelValue of its own. The list of copied fields lets the values
      // follow later in the order the fields were added.
      if (strcasecmp(name, "PixelValue") == 0) continue;
      AddSourceField(Source, j, Points, name);
      copied.push_back(j);
    }
  if (!FindRasterGroups(input, Diagonal)) return 0;
  const float noData = LayerNoData.empty() ? 2147483648.0f : LayerNoData.front();
  std::vector<const GroupPixels*> groups;
  for (const auto& entry : RasterGroups)
    if (entry.second->key != noData && !entry.second->values.empty() && *entry.second->values.begin() != noData)
      groups.push_back(entry.second);
  auto valueOf = [](const GroupPixels* g) { return *g->values.begin(); };
  // Points come out by rising value; the stable sort leaves regions of equal value in group order.
  std::stable_sort(groups.begin(), groups.end(),
                   [&](const GroupPixels* a, const GroupPixels* b) { return valueOf(a) < valueOf(b); });
  for (const GroupPixels* g : groups) {
    const float v = valueOf(g);
    const int id = GDBCreateShape(Points, -1);
    GDBShape* shape = GDBShapeAlloc(Points);
    const GDBVertex point = GetGroupPoint(*g);
    shape->pasVertices = GDBVertexCopy(&point, 1);
    shape->nVertices = 1;
    GDBSetShape(Points, id, shape);
    GDBShapeFree(Points, shape);
    GDBSetValue(Points, id, value, static_cast<double>(static_cast<int32_t>(v)));
    auto found = SourceIds.find(v);
    if (CopyPoints != 1 || found == SourceIds.end()) continue;
    const GDBField* record = GDBGetRecordRef(Source, found->second);
    if (!record) continue;
    int target = FixedFields;
    for (int j : copied) GDBSetFieldValue(Points, id, target++, record[j]);
  }
  if (Source) {
    const int key = GetLinkedKeyField(input);
    // With CopyPoints at 0 the attributes stay in the source table and are reached through a join
    // on PixelValue.
    if (CopyPoints == 0 && key >= 0) GDBAddJoin(Points, value, Source, key);
    ProjInfo_t projection{};
    GDBGetProjectionInfo(Source, &projection);
    GDBSetProjectionInfo(Points, &projection);
  }
  GDBSetLayerType(Points, GDB_LTYPE_POINTS);
  return 1;
}
