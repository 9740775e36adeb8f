// Polygon rasters: the join to the tag layer, records and tags of a pixel
// or an id, field texts and numbers read and written, and the pixel
// extent of the polygons a query selects.
#include "base/raster/ratpolygon.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbquery.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/render/objects/tyrnregistry.h"

// Reads and writes the attributes of polygons through the pixels of a channel whose values are
// polygon ids. A pixel goes through IdAt to an id, the id through the join to a record or shape,
// and a field index to one value. IsInitalized guards the join, and tags_ may be used only after
// it has returned 1. Records from GetRecord are released with RecordFree, while those from
// GetRecordRef are not released here. The constructor already tries the join once.
RATPolygon::RATPolygon(FILE* fp, int channel, TYRNObject* parent, const char* name, int slots)
    : RATProcessingImage(fp, channel, 0, RAT_BUFFER_LINES, slots, parent, name) {
  mcRegisterTYRNClass("RATPolygon", "RATProcessingImage", nullptr);
  IsInitalized();
}

// The join is looked up again on each call as long as keyField_ is -1, so a raster without one at
// construction can still gain it later.
int RATPolygon::IsInitalized() {
  if (keyField_ == -1 && file_) {
    int key = -1;
    tags_ = GDBRasterGetJoinLayer(file_, channel_, &key);
    keyField_ = tags_ ? key : -1;
  }
  return keyField_ != -1;
}

// The comparison is exact, and a raster without a no-data value rejects no id.
bool RATPolygon::NamesNone(double id) const { return HasNoDataValue() && id == GetNoDataValue(); }

// id may have been overwritten even when the result is false, so callers use it only on true.
bool RATPolygon::IdAt(int pixel, int line, double& id) {
  return GetValue(pixel, line, id) == PIE_NO_ERROR && !NamesNone(id);
}

GDBField* RATPolygon::GetRecordRef(double id) {
  if (!IsInitalized() || NamesNone(id)) return nullptr;
  return GDBRasterGetRecordRef(file_, channel_, id);
}

// The join is not checked here: the overload taking an id does that, after the pixel has been
// read.
GDBField* RATPolygon::GetRecordRef(int pixel, int line) {
  double id = 0;
  return IdAt(pixel, line, id) ? GetRecordRef(id) : nullptr;
}

GDBField* RATPolygon::GetRecord(double id) {
  if (!IsInitalized() || NamesNone(id)) return nullptr;
  return GDBRasterGetRecord(file_, channel_, id);
}

GDBField* RATPolygon::GetRecord(int pixel, int line) {
  double id = 0;
  return IdAt(pixel, line, id) ? GetRecord(id) : nullptr;
}

// Null is accepted, so StoreNumber can release on its failure path without telling a missing
// record from a wrong field type.
void RATPolygon::RecordFree(GDBField* record) {
  if (record && IsInitalized()) GDBRecordFree(tags_, record);
}

void RATPolygon::SetRecord(const GDBField* record) {
  if (record && IsInitalized()) GDBRasterSetRecord(file_, channel_, record);
}

GDBShape* RATPolygon::GetTagRef(int pixel, int line) {
  double id = 0;
  if (!IsInitalized() || !IdAt(pixel, line, id)) return nullptr;
  return GDBRasterGetShapeRef(file_, channel_, id);
}

GDBShape* RATPolygon::GetTag(double id) {
  if (!IsInitalized() || NamesNone(id)) return nullptr;
  return GDBRasterGetShape(file_, channel_, id);
}

GDBShape* RATPolygon::GetTag(int pixel, int line) {
  double id = 0;
  return IdAt(pixel, line, id) ? GetTag(id) : nullptr;
}

void RATPolygon::FreeTag(GDBShape* shape) {
  if (shape && IsInitalized()) GDBShapeFree(tags_, shape);
}

void RATPolygon::SetTag(const GDBShape* shape) {
  if (shape && IsInitalized()) GDBRasterSetShape(file_, channel_, shape);
}

GDBDefn* RATPolygon::GetFieldDefn(int index) { return IsInitalized() ? GDBGetFieldDefn(tags_, index) : nullptr; }

int RATPolygon::GetNumFields() { return IsInitalized() ? GDBGetNumFields(tags_) : 0; }

int RATPolygon::GetAttributeIndex(const char* name) {
  if (!name || !IsInitalized()) return -1;
  return GDBGetFieldIndex(tags_, name);
}

// A field that already has this name is returned as it is, and the type and default asked for are
// then ignored.
int RATPolygon::CreateAttribute(const char* name, int type, const GDBField* defaultValue) {
  if (!name || !IsInitalized()) return -1;
  const int existing = GDBGetFieldIndex(tags_, name);
  return existing >= 0 ? existing : GDBAddField(tags_, name, type, defaultValue);
}

GDBLayer_t* RATPolygon::GetTagLayer() { return IsInitalized() ? tags_ : nullptr; }

int RATPolygon::GetFirstTag() { return IsInitalized() ? GDBGetFirst(tags_) : -1; }

int RATPolygon::GetNextTag(int id) { return IsInitalized() ? GDBGetNext(tags_, id) : -1; }

// An index out of range gives 0, and so does a raster without a join, because GetNumFields is then
// 0. GetAttrValueString and SetAttrValueString rely on this: a type within 1 to 5 proves the index
// valid before record[field] is touched.
int RATPolygon::FieldType(int field) {
  const GDBDefn* defn = field >= 0 && field < GetNumFields() ? GDBGetFieldDefn(tags_, field) : nullptr;
  return defn ? defn->nType : 0;
}

const char* RATPolygon::GetAttrValueString(int pixel, int line, int field) {
  if (!IsInitalized()) return "";
  const GDBField* record = GetRecordRef(pixel, line);
  const int type = FieldType(field);
  if (!record || type < 1 || type > 5) return nullptr;
  const GDBField& v = record[field];
  // Only a format the field was given counts, not the type's default.
  const GDBDefn* defn = GDBGetFieldDefn(tags_, field);
  const char* format = defn->pszFormat && *defn->pszFormat ? GDBGetFieldFormat(tags_, field) : nullptr;
  switch (type) {
    case GDB_FIELD_FLOAT:
    case GDB_FIELD_DOUBLE:
    case GDB_FIELD_INTEGER:
      // The display format comes with the file: it is used only when it
      // fits the number.
      text_ = GDBFormatNumber(format, type, GDBFieldNumber(type, v));
      break;
    case GDB_FIELD_STRING: {
      const char* s = v.s ? v.s : "";
      text_ = s;
      // Of a file's own format only a plain padding ("%-24s") is taken.
      const int width = GDBGetFieldWidth(tags_, field, nullptr, nullptr);
      // In "%-24s" the dash and digits make up 3 of the 5 characters, so the format is accepted,
      // and with a field width of 24 the text "abc" gets 21 blanks after it; "%24s" puts them in
      // front. A precision such as "%.5s" fails the span test. A text wider than the field is not
      // cut.
      const bool left = format && std::strncmp(format, "%-", 2) == 0;
      if (format && std::strchr(format, '%') == format && format[std::strlen(format) - 1] == 's' &&
          std::strspn(format + 1, "-0123456789") == std::strlen(format) - 2 && width > 0 && width <= 999 &&
          text_.size() < static_cast<size_t>(width))
        text_.insert(left ? text_.size() : 0, static_cast<size_t>(width) - text_.size(), ' ');
      break;
    }
    default:
      text_.clear();
      // l[0] holds the number of entries, which follow from l[1], so {3, 7, 8, 9} reads "7,8,9"
      // and a null list gives an empty text.
      if (v.l)
        for (int k = 1; k <= v.l[0]; ++k) text_ += (k == 1 ? "" : ",") + std::to_string(v.l[k]);
      break;
  }
  return text_.c_str();
}

int RATPolygon::GetAttrValueNumeric(int pixel, int line, int field, double& value) {
  if (!IsInitalized()) return 0;
  const GDBField* record = GetRecordRef(pixel, line);
  if (!record) return 0;
  const int type = FieldType(field);
  value = GDBFieldNumber(type, record[field]);
  return GDBIsNumericType(type) ? 1 : 0;
}

// Takes over the record: it is freed on success and on failure, so callers must not touch it
// afterwards. The change is made in this copy and reaches the layer only through SetRecord.
int RATPolygon::StoreNumber(GDBField* record, int field, double& value) {
  const int type = FieldType(field);
  if (!record || !GDBIsNumericType(type)) {
    RecordFree(record);
    return 0;
  }
  if (type == GDB_FIELD_INTEGER) {
    // Whole numbers round half up, and the caller learns what was stored.
    record[field].i = GDBDoubleToInt32(value + 0.5);
    value = record[field].i;
  } else {
    GDBStoreNumber(type, &record[field], value);
  }
  SetRecord(record);
  RecordFree(record);
  return 1;
}

// A failed store sets value to 0 here, while the overload taking an id leaves it as it was;
// without a join neither touches it.
int RATPolygon::SetAttrValueNumeric(int pixel, int line, int field, double& value) {
  if (!IsInitalized()) return 0;
  GDBField* record = GetRecord(pixel, line);
  const int done = StoreNumber(record, field, value);
  if (!done) value = 0;
  return done;
}

int RATPolygon::SetAttrValueNumeric(double id, int field, double& value) {
  if (!IsInitalized()) return 0;
  return StoreNumber(GetRecord(id), field, value);
}

int RATPolygon::SetAttrValueString(int pixel, int line, int field, const char* text) {
  if (!IsInitalized()) return 0;
  const int type = FieldType(field);
  if (type < 1 || type > 5) return 0;
  if (type == GDB_FIELD_STRING || type == GDB_FIELD_COUNTED_INT) {
    GDBField* record = GetRecord(pixel, line);
    if (!record) return 0;
    // A list is split at ':', ',' and blanks.
    GDBFieldFree(type, &record[field]);
    GDBSetFieldValueString(&record[field], type, text ? text : "");
    SetRecord(record);
    RecordFree(record);
    return 1;
  }
  // strtod stops where the number ends: "12abc" stores 12, and a null or empty text stores 0.
  double value = std::strtod(text ? text : "", nullptr);
  return SetAttrValueNumeric(pixel, line, field, value);
}

int RATPolygon::GetExtentsWithQuerry(int& firstPixel, int& firstLine, int& lastPixel, int& lastLine,
                                     const char* query) {
  // The extent starts inverted so that the first hit replaces all four values. It stays inverted
  // when nothing matches, even though the result is then 1 after a full scan, so callers compare
  // first with last.
  firstPixel = firstLine = INT_MAX;
  lastPixel = lastLine = -2147483647;
  if (!IsInitalized()) return 0;
  int count = 0;
  int* ids = GDBQuery(tags_, &count, nullptr, 0, query);
  if (!ids || count <= 0) {
    std::free(ids);
    return 0;
  }
  const int keyType = FieldType(keyField_);
  if (!GDBIsNumericType(keyType)) {
    std::free(ids);
    return 0;
  }
  // The query yields shape ids, but pixels hold values of the key field, so each selected shape is
  // translated to its key before the scan.
  std::set<double> keys;
  for (int k = 0; k < count; ++k) {
    GDBShape* shape = GDBGetShapeRef(tags_, ids[k]);
    if (shape && shape->pasRecord) keys.insert(GDBFieldNumber(keyType, shape->pasRecord[keyField_]));
  }
  std::free(ids);
  for (int l = 0; l < height_; ++l) {
    bool hit = false;
    double previous = 0;
    for (int p = 0; p < width_; ++p) {
      double v = 0;
      // An unreadable pixel ends the scan with 0, and the extent then covers only the hits found
      // so far.
      if (GetValue(p, l, v)) return 0;
      if (p == 0 || v != previous) hit = keys.count(v) > 0;
      previous = v;
      if (!hit) continue;
      firstPixel = std::min(firstPixel, p);
      lastPixel = std::max(lastPixel, p);
      firstLine = std::min(firstLine, l);
      lastLine = std::max(lastLine, l);
    }
  }
  return 1;
}
