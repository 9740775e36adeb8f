// Joining and stamping two thematic rasters, and the merged attribute table
// of the result.
#include "base/raster/joinrasters.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chaninfo.h"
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
#include "base/raster/uniqcondition.h"

namespace {

// Marks an input that has no no-data value of its own; GetOutLayerNoData tests for it.
constexpr float kNoValue = 2147483648.0f;

// Ignores case and gives false for a null name, so field names can be passed in unchecked.
bool StartsWith(const char* name, const char* prefix) { return name && strncasecmp(name, prefix, strlen(prefix)) == 0; }

}  // namespace

JoinRasters::JoinRasters() {
  Method_ = EXECUTE_RLE;
  Method = OVERLAY_UNION;
}

JoinRasters::~JoinRasters() = default;

// Only the attribute table is redirected, in AttributeLayerOf; the pixel ranges are still read
// from the file listed in Layers.
void JoinRasters::SetReProject(FILE* replaced, FILE* substitute, int channel) {
  Replaced = replaced;
  Substitute = substitute;
  SubstituteChannel = channel;
}

// Gives the table joined to an input's raster and, in key, the field it is joined by. A key of -1
// means the record id itself is the pixel value. An input outside Layers gives null, so callers
// may ask for 0 and 1 without checking the count.
GDBLayer_t* JoinRasters::AttributeLayerOf(int input, int* key) const {
  *key = -1;
  if (input < 0 || static_cast<size_t>(input) >= Layers.size()) return nullptr;
  const LayerDef& def = Layers[static_cast<size_t>(input)];
  if (Replaced && def.GetFILEPtr() == Replaced) return GDBRasterGetJoinLayer(Substitute, SubstituteChannel, key);
  return GDBRasterGetJoinLayer(def.GetFILEPtr(), def.GetIndex(), key);
}

// The ranges of the data values of both inputs, their no-data values left
// out (a no-data value above the classes must not lift the stamp offset).
void JoinRasters::GetLayerBoundaryData() {
  double* ranges[2][2] = {{&MasterMin, &MasterMax}, {&SecondMin, &SecondMax}};
  const std::vector<float> noData = GetNoDataFromLayers();
  for (size_t k = 0; k < 2 && k < Layers.size(); ++k) {
    FILE* fp = Layers[k].GetFILEPtr();
    const int channel = Layers[k].GetIndex();
    const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
    std::vector<float> line(static_cast<size_t>(std::max(width, 0)));
    // Until the first data value is seen lo and hi mean nothing; an input of nothing but no-data
    // ends with the range 0 to 0.
    bool any = false;
    double lo = 0, hi = 0;
    for (int y = 0; y < height; ++y) {
      GDBRealChanIO(fp, 0, 0, y, width, 1, line.data(), width, 1, 1, &channel);
      for (float v : line) {
        if (v == noData[k]) continue;
        if (!any || v < lo) lo = v;
        if (!any || v > hi) hi = v;
        any = true;
      }
    }
    *ranges[k][0] = lo;
    *ranges[k][1] = hi;
  }
}

// Chooses the output channel type, from the input types when Mode is 1 and otherwise from the
// value ranges. In the second case it also sets StampOffset, which Evaluate and
// SetRecalculatedField add to the second input's values, so it has to run before them.
int JoinRasters::OutputLayerSubType() {
  if (Layers.size() != 2) return 1;
  GetLayerBoundaryData();
  if (Mode == 1) {
    const int t1 = GDBChanType(Layers[0].GetFILEPtr(), Layers[0].GetIndex());
    const int t2 = GDBChanType(Layers[1].GetFILEPtr(), Layers[1].GetIndex());
    const std::vector<float> noData = GetNoDataFromLayers();
    switch (t1) {
      case 1:
        if (noData[0] != kNoValue && noData[1] != kNoValue && noData[0] != noData[1]) return 3;
        return t2;
      case 2:
        if (t2 == 1) return 2;
        // Type 2 reaches up to 32767 and type 3 starts at 0. A master of -5 to 100 with a second
        // input reaching 40000 fits neither, so type 4 is taken; case 3 below is the mirror image.
        if (t2 == 3) return SecondMax < 32768 ? 2 : (MasterMin < 0 ? 4 : 3);
        return t2;
      case 3:
        if (t2 == 1) return 3;
        if (t2 == 2) return MasterMax < 32768 ? 2 : (SecondMin < 0 ? 4 : 3);
        return t2;
      default:
        return 4;
    }
  }
  const double spread = SecondMax - SecondMin;
  if (MasterMin >= 0) {
    // The second input's classes are moved above the master's: with a master of 0 to 10 and a
    // second input of 1 to 5 the offset is 10, the stamped values are 11 to 15 and top is 15,
    // which gives type 1.
    StampOffset = static_cast<int32_t>(MasterMax);
    if (SecondMin < 0) StampOffset -= static_cast<int32_t>(SecondMin);
    const double top = MasterMax + spread + 1;
    // The limit itself is shut out because GetOutLayerNoData uses 65535 as the no-data value of
    // type 3.
    if (top >= 65535) return 4;
    if (top >= 255) return 3;
    return 1;
  }
  // With a negative master an offset is computed only when the second range does not already start
  // above the master's. Type 2 is taken only if the values stay below 32767, its no-data value.
  if (MasterMax >= SecondMin) {
    StampOffset = static_cast<int32_t>(MasterMax - SecondMin);
    if (MasterMax + spread < 32767 && MasterMin > -32767) return 2;
  } else if (SecondMax < 32767 && MasterMin > -32767) {
    return 2;
  }
  return 4;
}

// The master must have a no-data value, or an error is raised. A value common to both inputs is
// reused; otherwise it depends on the type of the output channel, which must therefore exist by
// then. The result is 0 in the cases where value is merely 0.
int JoinRasters::GetOutLayerNoData(float& value) {
  const std::vector<float> noData = GetNoDataFromLayers();
  if (noData.empty() || noData[0] == kNoValue)
    IMPError(1, IMP_ERROR, "%s",
             NLSLookup("@MasterLayerMustHaveaNoDataValue:Master layer must have a \"No Data Value\""));
  if (noData.size() > 1 && noData[0] == noData[1]) {
    value = noData[0];
    return 1;
  }
  if ((noData.size() < 2 || noData[1] == kNoValue) && MaskDef.GetIndex() >= 0) {
    value = 0.0f;
    return 0;
  }
  switch (GDBChanType(OutputDef.GetFILEPtr(), OutputDef.GetIndex())) {
    case 1:
      value = 0.0f;
      return 0;
    case 2:
      value = 32767.0f;
      return 1;
    case 3:
      value = 65535.0f;
      return 1;
    case 4:
      value = 2147483648.0f;
      return 1;
    default:
      value = -2147483648.0f;
      return 1;
  }
}

// A raster without a table adds nothing. A total of 0 switches off the whole attribute side:
// Evaluate then only overlays values and Terminate creates no table.
int JoinRasters::GetTotalOutputFields() const {
  int total = 0;
  for (int k = 0; k < 2; ++k) {
    int key = -1;
    if (GDBLayer_t* table = AttributeLayerOf(k, &key)) total += GDBGetNumFields(table);
  }
  return total;
}

// Must run before Evaluate and Terminate, since both depend on TotalSlots and the layout of
// Combinations. Anything but two inputs is refused with 0.
int JoinRasters::InitializeOperations() {
  InputCount = static_cast<int32_t>(Layers.size());
  if (InputCount != 2) return 0;
  Combinations.SetLayout(2, false);
  TotalSlots = GetTotalOutputFields();
  for (int k = 0; k < 2; ++k) {
    int key = -1;
    GDBLayer_t* table = AttributeLayerOf(k, &key);
    for (int j = 0; table && j < GDBGetNumFields(table); ++j)
      if (StartsWith(GDBGetFieldName(table, j), "Perimeter")) GeneratePerimeter = 1;
  }
  if (TotalSlots == 0) return 1;
  // Room for the two computed fields added after the inputs' own.
  FieldMap.assign(static_cast<size_t>(TotalSlots) + 2, Slot{-1, -1, -1, 0});
  return 1;
}

bool JoinRasters::IsAlreadyAddedToLayer(float value) const {
  for (const ConditionRecord& record : Combinations.records)
    if (!record.realValues.empty() && record.realValues[0] == value) return true;
  return false;
}

// Gives the output value for a run of count pixels sharing one pair of input values. The master
// wins wherever it has data, and the second input shows through elsewhere. If there are tables, it
// also counts the pixels of each class, from which Terminate makes the records and areas.
float JoinRasters::Evaluate(int count, float* values) {
  const float m = values[0], s = values[1];
  const float dm = LayerNoData[0], ds = LayerNoData[1];
  const float offset = Mode == 1 ? 0.0f : static_cast<float>(StampOffset);
  if (TotalSlots == 0) {
    if (m != dm) return m;
    if (s != ds) return s + offset;
    return OutNoData;
  }
  if (m == dm && s == ds) return OutNoData;
  // Created at the first pixel that needs it, so Width and Height must be set by then. The cast
  // comes first so that the product is formed in 64 bits.
  if (Cache.BucketCount() == 0) Cache.Initialize(PIXELKEY_FLOAT, 2, static_cast<int64_t>(Width) * Height / 5);
  // Where both inputs have data the second value is replaced by its no-data value, so master 3
  // over 7 and master 3 over 8 share one key and one record.
  const float key[2] = {m, m != dm && s != ds ? ds : s};
  const double found = Cache.Find(key);
  // A pair seen before only adds to its count; the steps below run once per distinct key.
  if (found != pixelCache::kNotFound) {
    Combinations.AddCountById(static_cast<float>(found), count);
    return static_cast<float>(found);
  }
  const float id = m != dm ? m : s + offset;
  Cache.Set(key, &id);
  bool both = false;
  float other = 0;
  if (m != dm && m == (s != ds ? s : ds)) {
    both = true;
    other = id;
  } else {
    // Asks whether the same value has already come from the other input alone. If second value 7
    // was met first and master 7 comes now, the key of no-data and 7 is found and both records are
    // flagged. Terminate uses the flag in mode 1 to write a single row for 7.
    const float look[2] = {m != dm ? dm : s, m != dm ? m : ds};
    const double met = Cache.Find(look);
    if (met != pixelCache::kNotFound) {
      both = true;
      other = static_cast<float>(met);
      Combinations.SetFlagById(other, 1);
    }
  }
  // A combination that cannot be recorded returns -1.0e9 in place of a class value.
  if (!Combinations.Add(key, count, &id, both ? 1 : 0)) return -1.0e9f;
  return id;
}

// Gives the index of the master's matching field, or -1. Names are compared in full without case,
// but area and perimeter fields match by prefix, so "Area_1" finds "AREA".
int JoinRasters::IsFieldExisted(const char* name) const {
  int key = -1;
  GDBLayer_t* master = AttributeLayerOf(0, &key);
  if (!master) return -1;
  const char* prefix = StartsWith(name, "Area") ? "Area" : StartsWith(name, "Perimeter") ? "Perimeter" : nullptr;
  for (int j = 0; j < GDBGetNumFields(master); ++j) {
    const char* other = GDBGetFieldName(master, j);
    if (prefix ? StartsWith(other, prefix) : strcasecmp(other, name) == 0) return j;
  }
  return -1;
}

// Creates the output fields and fills FieldMap, which tells UpdateJoinStampRecord where each input
// field goes. The master's fields come first, then those of the second input that the master
// lacks.
int JoinRasters::CreateJoinStampSchema() {
  std::vector<int> masterOutput;
  for (int k = 0; k < 2; ++k) {
    int key = -1;
    GDBLayer_t* table = AttributeLayerOf(k, &key);
    for (int j = 0; table && j < GDBGetNumFields(table); ++j) {
      const char* name = GDBGetFieldName(table, j);
      Slot& slot = FieldMap[static_cast<size_t>(SlotsUsed++)];
      slot.input = k + 1;
      slot.source = j;
      const int match = k == 1 ? IsFieldExisted(name) : -1;
      // Each master field pushed its output index in order, so the master's field number serves
      // directly as the index here. The shared slot points to the same output field and no new one
      // is made.
      if (match >= 0 && static_cast<size_t>(match) < masterOutput.size()) {
        slot.output = masterOutput[static_cast<size_t>(match)];
        slot.shared = 1;
        continue;
      }
      slot.output = AddNewFieldToOutLayer(table, j, OutAttributes, name);
      if (slot.output < 0) return 0;
      if (k == 0) masterOutput.push_back(slot.output);
      if (strcasecmp(name, "Area") == 0) AreaPresent = 1;
      if (strcasecmp(name, "PixelValue") == 0) PixelValuePresent = 1;
    }
  }
  // This field is needed whatever the inputs hold, because Terminate joins the raster to the table
  // through it.
  if (!PixelValuePresent) {
    ComputedField = GDBAddField(OutAttributes, "PixelValue", GDB_FIELD_DOUBLE, nullptr);
    if (ComputedField < 0) return 0;
    // Input -1 matches neither input, so the copying loop passes this slot by and only
    // SetRecalculatedField fills it.
    FieldMap[static_cast<size_t>(SlotsUsed++)] = Slot{-1, -1, ComputedField, 0};
  }
  if (!AreaPresent) {
    ComputedField = GDBAddField(OutAttributes, "Area", GDB_FIELD_DOUBLE, nullptr);
    if (ComputedField < 0) return 0;
    GDBSetAreaField(OutAttributes, "Area");
    FieldMap[static_cast<size_t>(SlotsUsed++)] = Slot{-1, -1, ComputedField, 0};
  }
  return 1;
}

// Builds the lookup from pixel value to record id for the second table. RecordOf and
// IsCurrValueNodata rely on it and do not build it themselves, so it must run before any record is
// written.
void JoinRasters::AddIdPixelMapping() {
  SecondRecords.clear();
  int key = -1;
  GDBLayer_t* table = AttributeLayerOf(1, &key);
  if (!table) return;
  for (int id = GDBGetFirst(table); id != -1; id = GDBGetNext(table, id))
    SecondRecords.emplace(static_cast<float>(key == -1 ? id : GDBGetValue(table, id, key)), id);
}

// The record of the input's table for a value: its join key's value, or
// the record id when the join is by id; -1 for none.
int JoinRasters::RecordOf(int input, float value) {
  if (input == 1) {
    auto found = SecondRecords.find(value);
    return found == SecondRecords.end() ? -1 : found->second;
  }
  // The master's lookup is built on first use. The flag is set even when there is no table, so the
  // attempt is made only once.
  if (!RecordMapsBuilt[0]) {
    int key = -1;
    if (GDBLayer_t* table = AttributeLayerOf(0, &key))
      for (int id = GDBGetFirst(table); id != -1; id = GDBGetNext(table, id))
        RecordMaps[0].emplace(static_cast<float>(key == -1 ? id : GDBGetValue(table, id, key)), id);
    RecordMapsBuilt[0] = true;
  }
  auto found = RecordMaps[0].find(value);
  return found == RecordMaps[0].end() ? -1 : found->second;
}

// Pixel counts become areas here, 50 pixels of 30 by 30 giving 45000. It needs the final counts,
// so it comes after the last Evaluate and before the first record.
void JoinRasters::CalculateJoinStampAreas() {
  AreaList.clear();
  for (const ConditionRecord& record : Combinations.records)
    AreaList.push_back(
        {record.realValues[0], record.realValues[1], static_cast<double>(record.count) * PixelWidth * PixelHeight});
}

// Returns the sum of the areas belonging to one output class. In mode 1 a value means the same
// class in both inputs, so 100 for master 7 and 50 for second 7 give 150. Otherwise only the input
// that supplied the value is compared, as equal numbers are then different classes.
double JoinRasters::SetAreaField(float master, float second) const {
  const float dm = LayerNoData[0];
  const float g = master != dm ? master : second;
  double sum = 0;
  for (const Areas& a : AreaList) {
    if (Mode == 1) {
      if (a.master == g || a.second == g) sum += a.area;
    } else if (master == dm ? a.second == g : a.master == g) {
      sum += a.area;
    }
  }
  return sum;
}

void JoinRasters::SetRecalculatedField(int id, const Slot& slot, float master, float second) {
  const char* name = GDBGetFieldName(OutAttributes, slot.output);
  const float dm = LayerNoData[0];
  // Has to equal the id that Evaluate gave the pixels, offset included, or the join through
  // PixelValue would not find the record.
  const double value = master != dm ? master : static_cast<double>(second) + (Mode == 1 ? 0 : StampOffset);
  if (StartsWith(name, "Area"))
    GDBSetValue(OutAttributes, id, slot.output, SetAreaField(master, second));
  else if (StartsWith(name, "Perimeter"))
    GDBSetValue(OutAttributes, id, slot.output, Perimeter ? Perimeter->GetPerimeter(static_cast<float>(value)) : 0.0);
  else if (name && strcasecmp(name, "PixelValue") == 0)
    GDBSetValue(OutAttributes, id, slot.output, value);
}

namespace {

// Area, perimeter and pixel value describe the output class, so they are
// always recomputed, never copied from an input.
bool IsComputedName(const char* name) {
  return StartsWith(name, "Area") || StartsWith(name, "Perimeter") || (name && strcasecmp(name, "PixelValue") == 0);
}

}  // namespace

// Tells whether the second table's record for this value holds the field's no-data value. The
// lookup goes through SecondRecords, so layer must be the second input's table.
bool JoinRasters::IsCurrValueNodata(GDBLayer_t* layer, float value, const Slot& slot) {
  const char* text = GDBGetFieldNoDataValueRaw(layer, slot.source);
  if (!text) return false;
  auto found = SecondRecords.find(value);
  if (found == SecondRecords.end()) return false;
  const GDBField* record = GDBGetRecordRef(layer, found->second);
  if (!record) return false;
  const GDBField& f = record[slot.source];
  switch (GDBGetFieldType(layer, slot.source)) {
    case GDB_FIELD_FLOAT:
      // The text is compared both as a double and narrowed to float: "0.1" as a double differs
      // from the stored float 0.1 and would never match otherwise.
      return static_cast<double>(f.f) == std::atof(text) || f.f == static_cast<float>(std::atof(text));
    case GDB_FIELD_DOUBLE:
      return f.d == std::atof(text);
    case GDB_FIELD_STRING:
      return f.s && strcasecmp(f.s, text) == 0;
    case GDB_FIELD_INTEGER:
      return f.i == static_cast<int32_t>(std::atof(text));
    default:
      return false;
  }
}

// Fills one output record: computed fields first, then the copies from the master's record and
// from the second input's. As the second input comes last it would overwrite shared fields, which
// the tests in the loop prevent where the master's value must stay.
void JoinRasters::UpdateJoinStampRecord(int id, float master, float second, int) {
  const float dm = LayerNoData[0], ds = LayerNoData[1];
  // In mode 1 the tables are joined by class value, so the second table is searched for the
  // master's value, whatever the second raster holds there.
  if (Mode == 1 && master != dm) second = master;
  for (int k = 0; k < SlotsUsed; ++k) {
    const Slot& slot = FieldMap[static_cast<size_t>(k)];
    if (IsComputedName(GDBGetFieldName(OutAttributes, slot.output))) SetRecalculatedField(id, slot, master, second);
  }
  const float values[2] = {master, second};
  const float noData[2] = {dm, ds};
  for (int input = 0; input < 2; ++input) {
    if (values[input] == noData[input]) continue;
    int key = -1;
    GDBLayer_t* table = AttributeLayerOf(input, &key);
    if (!table) continue;
    const int source = RecordOf(input, values[input]);
    if (source < 0) continue;
    const GDBField* record = GDBGetRecordRef(table, source);
    if (!record) continue;
    for (int k = 0; k < SlotsUsed; ++k) {
      const Slot& slot = FieldMap[static_cast<size_t>(k)];
      if (slot.input != input + 1 || IsComputedName(GDBGetFieldName(OutAttributes, slot.output))) continue;
      if (input == 1) {
        // Where the master has data its own value of a shared field stands.
        if (Mode == 1 && master != dm && slot.shared) continue;
        // A no-data value of the second table is held back outright in mode 0; in mode 1 only for
        // shared fields of a class that the master does not have.
        const bool guarded = Mode == 0 || (master == dm && slot.shared);
        if (guarded && IsCurrValueNodata(table, values[input], slot)) continue;
      }
      GDBSetFieldValue(OutAttributes, id, slot.output, record[slot.source]);
    }
  }
}

// Runs after the last Evaluate. The order matters: the fields must exist before records are
// written, and the value lookup and the area list must be ready because UpdateJoinStampRecord
// reads both.
int JoinRasters::Terminate() {
  FILE* out = OutputDef.GetFILEPtr();
  if (TotalSlots > 0) {
    OutAttributes = GDBCreateLayer(out, "Attributes", "Raster Attributes", "");
    if (!OutAttributes) return 0;
    GDBSetLayerType(OutAttributes, GDB_LTYPE_TABLE);
    if (!CreateJoinStampSchema()) return 0;
    AddIdPixelMapping();
    CalculateJoinStampAreas();
    const float dm = LayerNoData[0];
    // The maps put the records in ascending order of value, with all classes of the master ahead
    // of those found only in the second input.
    std::map<float, const ConditionRecord*> byMaster, bySecond;
    for (const ConditionRecord& record : Combinations.records) {
      if (record.realValues[0] != dm)
        byMaster.emplace(record.realValues[0], &record);
      else
        bySecond.emplace(record.realValues[1], &record);
    }
    for (const auto& [value, record] : byMaster)
      UpdateJoinStampRecord(GDBCreateShape(OutAttributes, -1), value, record->realValues[1], 0);
    int key = -1;
    if (AttributeLayerOf(1, &key))
      for (const auto& [value, record] : bySecond) {
        // A flagged value also occurs in the master, so its row was written in the loop above; a
        // second one would make the join key ambiguous.
        if (Mode == 1 && record->flag) continue;
        // Classes unknown to the second table get no row, unlike those of the master, which always
        // get one.
        if (SecondRecords.find(value) == SecondRecords.end()) continue;
        UpdateJoinStampRecord(GDBCreateShape(OutAttributes, -1), dm, value, record->flag);
      }
    GDBSyncLayer(OutAttributes);
    GDBRasterAddJoin(out, OutputDef.GetIndex(), OutAttributes, GDBGetFieldIndex(OutAttributes, "PixelValue"));
  }
  // The output channel takes over the master's description; the zeroed buffer makes it an empty
  // string if nothing is read.
  char description[1024] = {};
  GDBChanDescIO(Layers[0].GetFILEPtr(), 0, Layers[0].GetIndex(), description);
  GDBChanDescIO(out, 1, OutputDef.GetIndex(), description);
  GDBSync(out);
  return 1;
}
