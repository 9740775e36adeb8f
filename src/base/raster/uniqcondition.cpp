// The unique condition raster: ids of input combinations in order of first
// appearance, their pixel counts, and the records written after the walk.
#include "base/raster/uniqcondition.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"

// Numbers each distinct tuple of input pixel values and builds the table that describes those
// numbers. InitializeOperations prepares the fields and the join, Evaluate turns one tuple at a
// time into an id while it adds up pixel counts, and Terminate turns the collected conditions into
// records. The cache finds the id of a tuple while Conditions keeps the tuple with its count, so
// both must learn of a new id together. The slots filled with the schema tell the final step which
// input field goes into which output field.
UniqConditionRaster::~UniqConditionRaster() = default;

namespace {

// The number of classes a raster input can hold: its table's records, or
// the span of its values.
double ClassesOf(const LayerDef& def) {
  // An empty table still counts as one class, since a 0 here would wipe out the whole product in
  // OutputLayerSubType.
  if (GDBLayer_t* table = def.GetGDBLayer()) return std::max(GDBGetNumShapes(table), 1);
  FILE* fp = def.GetFILEPtr();
  const int width = GDBChanXSize(fp), height = GDBChanYSize(fp), channel = def.GetIndex();
  std::vector<float> line(static_cast<size_t>(std::max(width, 0)));
  double lo = 0, hi = 0;
  bool any = false;
  for (int y = 0; y < height; ++y) {
    GDBRealChanIO(fp, 0, 0, y, width, 1, line.data(), width, 1, 1, &channel);
    for (float v : line) {
      if (!any || v < lo) lo = v;
      if (!any || v > hi) hi = v;
      any = true;
    }
  }
  // Both ends are classes: the span counts one more than its width.
  return any ? std::floor(hi - lo) + 1 : 1;
}

// What a copied field keeps of its source beside its type, no-data value
// and format: each property only where the source has one.
void CopyFieldProperties(GDBLayer_t* source, int from, GDBLayer_t* target, int to) {
  // The stored entries: the defaults the getters fill in belong to the
  // source's own type and file.
  if (const char* text = GDBGetFieldMetadata(source, from, "Justification")) GDBSetFieldJustification(target, to, text);
  if (const char* text = GDBGetFieldConversionName(source, from)) GDBSetFieldConversionName(target, to, text);
  if (const char* text = GDBGetFieldMetadata(source, from, "AngularUnits")) GDBSetFieldAngularUnits(target, to, text);
  if (const char* text = GDBGetFieldValidationRule(source, from)) GDBSetFieldValidationRule(target, to, text);
  if (const char* text = GDBGetFieldAlias(source, from)) GDBSetFieldAlias(target, to, text);
  if (GDBHasFieldUniqueValues(source, from) == 1) GDBSetFieldUniqueValues(target, to, 1);
  if (GDBIsFieldHidden(source, from) == 1) GDBSetFieldHidden(target, to, 1);
  if (const char* text = GDBGetFieldScientificFormat(source, from)) GDBSetFieldScientificFormat(target, to, text);
}

}  // namespace

// Returns the index in the target, which CreateCombinedSchema stores in a slot. The type goes in
// first because the no-data value, the format and the properties are all set on the index
// GDBAddField returns.
int AddNewFieldToOutLayer(GDBLayer_t* source, int field, GDBLayer_t* target, const char* name) {
  const int type = GDBGetFieldType(source, field);
  const int index = GDBAddField(target, name, type, nullptr);
  const char* noData = GDBGetFieldNoDataValue(source, field);
  if (noData) {
    GDBSetFieldNoDataValue(target, index, noData);
  } else {
    // A source without a no-data value gets the lowest value of its type as text. For the numeric
    // types these are the same values UpdateCombinedRecord writes when an input pixel has no
    // record, so the two places must change together.
    switch (type) {
      case GDB_FIELD_INTEGER:
        GDBSetFieldNoDataValue(target, index, "-2147483648");
        break;
      case GDB_FIELD_FLOAT:
        GDBSetFieldNoDataValue(target, index, "-3.402823466e+38");
        break;
      case GDB_FIELD_DOUBLE:
        GDBSetFieldNoDataValue(target, index, "-1.7976931348623158e+308");
        break;
      case GDB_FIELD_STRING:
        GDBSetFieldNoDataValue(target, index, "NoData");
        break;
      default:
        break;
    }
  }
  if (const char* format = GDBGetFieldFormat(source, field)) GDBSetFieldFormat(target, index, format);
  CopyFieldProperties(source, field, target, index);
  return index;
}

// Works on an upper bound, as if every class of one input met every class of the others. Inputs
// with 20 and 12 classes give 240 and type 1, while 20 and 13 give 260 and type 3. The product is
// a double, so many large inputs cannot overflow it as they would an integer.
int UniqConditionRaster::OutputLayerSubType() {
  if (Layers.empty()) return 1;
  double product = 1;
  for (const LayerDef& def : Layers) product *= ClassesOf(def);
  if (product <= 255) return 1;
  if (product <= 65535) return 3;
  return 4;
}

// An error raised in the body unwinds to the trap here and becomes a plain 0, the same answer as a
// missing output table.
int UniqConditionRaster::InitializeOperations() {
  int ok = 0;
  if (!IMPTrapHere([&] { ok = InitializeBody(); })) return 0;
  return ok;
}

int UniqConditionRaster::InitializeBody() {
  // Evaluate casts the values to 32-bit integers for the key, so a 32-bit real channel would have
  // values such as 1.2 and 1.7 fall into one condition. Such an input is refused before any field
  // is made.
  for (const LayerDef& def : Layers)
    if (GDBChanType(def.GetFILEPtr(), def.GetIndex()) == 4)
      IMPError(-1, IMP_ERROR, "%s", NLSLookup("@ChanTypeMismatch:Channel type mismatch."));
  Conditions.SetLayout(static_cast<int>(Layers.size()), true);
  Key.assign(Layers.size(), 0);
  GDBLayer_t* out = OutputDef.GetGDBLayer();
  if (!out) return 0;
  GDBSetLayerType(out, GDB_LTYPE_POINTS);
  PixelValueField = GDBAddField(out, "PixelValue", GDB_FIELD_INTEGER, nullptr);
  AreaField = GDBAddField(out, "Area", GDB_FIELD_DOUBLE, nullptr);
  GDBSetAreaField(out, "Area");
  if (Combine) CreateCombinedSchema(out);
  // A join left on the channel by an earlier table is dropped first, then the new table is joined
  // through its PixelValue field, the one Terminate fills with the ids.
  GDBRasterRemoveJoin(OutputDef.GetFILEPtr(), OutputDef.GetIndex(), 1);
  GDBRasterAddJoin(OutputDef.GetFILEPtr(), OutputDef.GetIndex(), out, PixelValueField);
  return 1;
}

// Each slot ties an input, counted from 1, and its source field to the output field made for it.
// Inputs without a table add no slots and so no fields.
void UniqConditionRaster::CreateCombinedSchema(GDBLayer_t* out) {
  for (size_t k = 0; k < Layers.size(); ++k) {
    GDBLayer_t* table = Layers[k].GetGDBLayer();
    if (!table) continue;
    const int ordinal = static_cast<int>(k) + 1;
    if (CopyMode == 1) {
      for (int j = 0; j < GDBGetNumFields(table); ++j) {
        // The input's ordinal keeps equal field names apart: a field Code in the first and second
        // inputs becomes Code_1 and Code_2.
        const std::string name = MkName("%s_%d", GDBGetFieldName(table, j), ordinal);
        Slots.push_back({ordinal, j, AddNewFieldToOutLayer(table, j, out, name.c_str())});
      }
      continue;
    }
    for (const AttAggrDef& def : Layers[k].GetAttDefs()) {
      const char* name = def.GetOutputName();
      int index;
      // Source -1 stands for the pixel value itself, which has no field to copy from, so a plain
      // integer field is made and the -1 is kept in the slot for UpdateCombinedRecord to
      // recognise.
      if (def.GetFieldIndex() == -1) {
        index = GDBAddField(out, name, GDB_FIELD_INTEGER, nullptr);
        GDBSetFieldNoDataValue(out, index, "-2147483648");
      } else {
        index = AddNewFieldToOutLayer(table, def.GetFieldIndex(), out, name);
      }
      Slots.push_back({ordinal, def.GetFieldIndex(), index});
    }
  }
}

float UniqConditionRaster::Evaluate(int count, float* values) {
  // The cache is set up on the first call, when Width and Height are known, with a size of a fifth
  // of the pixels: 200000 for a raster of 1000 x 1000. The product is formed in 64 bits so that a
  // large raster does not overflow it.
  if (!CacheReady) {
    Cache.Initialize(PIXELKEY_INT_ID, static_cast<int>(Layers.size()), static_cast<int64_t>(Width) * Height / 5);
    CacheReady = true;
  }
  for (size_t k = 0; k < Key.size(); ++k) Key[k] = static_cast<int32_t>(values[k]);
  const double found = Cache.Find(Key.data());
  if (found != pixelCache::kNotFound) {
    const int id = static_cast<int>(found);
    Conditions.AddCount(id, count);
    return static_cast<float>(id);
  }
  // A tuple not seen before gets its id from the cache, and the condition is added under that same
  // id. AddCount above relies on this pairing when the tuple comes up again.
  const int32_t id = Cache.InsertNext(Key.data());
  Conditions.Add(Key.data(), count, &id, 0);
  return static_cast<float>(id);
}

void UniqConditionRaster::UpdateCombinedRecord(GDBLayer_t* out, int id, const int32_t* values) {
  for (size_t k = 0; k < Layers.size(); ++k) {
    const int ordinal = static_cast<int>(k) + 1;
    GDBLayer_t* table = GDBRasterGetJoinLayer(Layers[k].GetFILEPtr(), Layers[k].GetIndex(), nullptr);
    if (!table) continue;
    const int32_t v = values[k];
    // The input's pixel value selects the joined record, once per input, and all slots of that
    // input read from it. The result may be null, in which case the type's lowest value is written
    // instead.
    GDBShape* record = GDBRasterGetShapeRef(Layers[k].GetFILEPtr(), Layers[k].GetIndex(), v);
    for (const Slot& slot : Slots) {
      if (slot.input != ordinal) continue;
      GDBField value{};
      const int type = GDBGetFieldType(out, slot.output);
      if (slot.source == -1) {
        // An input pixel equal to its layer's no-data value is stored as INT32_MIN, the no-data
        // value given to this field in CreateCombinedSchema.
        value.i = static_cast<float>(v) == LayerNoData[k] ? INT32_MIN : v;
      } else if (record && record->pasRecord) {
        value = record->pasRecord[slot.source];
      } else if (type == GDB_FIELD_INTEGER) {
        value.i = INT32_MIN;
      } else if (type == GDB_FIELD_FLOAT) {
        value.f = -3.402823466e+38f;
      } else if (type == GDB_FIELD_DOUBLE) {
        value.d = -1.7976931348623158e+308;
      } else {
        // Fields of other types, strings among them, are left as the new record has them when
        // there is no source record.
        continue;
      }
      GDBSetFieldValue(out, id, slot.output, value);
    }
  }
}

int UniqConditionRaster::Terminate() {
  GDBLayer_t* out = OutputDef.GetGDBLayer();
  if (!out) return 0;
  // One output value can form several separate pixel groups, hence a multimap: GetMaxGroup then
  // picks from the groups of one id the one that supplies the label point.
  std::multimap<float, GroupPixels*> byValue;
  if (Geography) {
    if (!FindRasterGroups(OutputDef, 1)) return 0;
    const float noData = LayerNoData.empty() ? 2147483648.0f : LayerNoData.front();
    for (const auto& entry : RasterGroups)
      if (entry.second->key != noData) byValue.emplace(entry.second->key, entry.second);
  }
  std::vector<int32_t> values(Layers.size());
  for (const ConditionRecord& record : Conditions.records) {
    if (record.id.i < 0) continue;
    const int id = GDBCreateShape(out, -1);
    GDBShape* shape = GDBShapeAlloc(out);
    if (Geography)
      if (GroupPixels* group = GetMaxGroup(byValue, static_cast<float>(record.id.i))) {
        const GDBVertex point = GetGroupPoint(*group);
        // The point is a local of this block, so the shape is given a copy of its own. Without
        // Geography, or without a group for the id, the shape stays without vertices but its
        // record is still written.
        shape->pasVertices = GDBVertexCopy(&point, 1);
        shape->nVertices = 1;
      }
    GDBSetShape(out, id, shape);
    GDBShapeFree(out, shape);
    GDBSetValue(out, id, PixelValueField, record.id.i);
    // Area is the pixel count times the size of one pixel: 50 pixels of 30 x 30 give 45000.
    // Converting the count first keeps the product in floating point.
    GDBSetValue(out, id, AreaField, static_cast<double>(record.count) * PixelWidth * PixelHeight);
    if (Combine) {
      record.GetValues(values.data(), static_cast<int>(values.size()));
      UpdateCombinedRecord(out, id, values.data());
    }
  }
  GDBSyncLayer(out);
  // A layer object of the output channel (a view showing it) must not
  // keep the no-data value or the join it read before the run.
  if (auto* raster = dynamic_cast<TYRNRasterLayer*>(
          TYRNExistingLayerOfHandle(OutputDef.GetFILEPtr(), LAYERDEF_IMAGE, OutputDef.GetIndex()))) {
    raster->ResetNoDataValue(static_cast<double>(OutNoData));
    raster->RemoveJoin();
  }
  // The join made in InitializeBody dates from when the table had no records, so it is removed and
  // made again once they are written and synced.
  GDBRasterRemoveJoin(OutputDef.GetFILEPtr(), OutputDef.GetIndex(), 1);
  GDBRasterAddJoin(OutputDef.GetFILEPtr(), OutputDef.GetIndex(), out, PixelValueField);
  GDBSync(OutputDef.GetFILEPtr());
  return 1;
}
