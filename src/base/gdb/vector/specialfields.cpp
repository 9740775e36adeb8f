// Finding the special fields of a layer from its metadata or conventional names, designating them, and reading
// and writing each shape's values through them, with the angle units and their conversions.
#include "base/gdb/vector/specialfields.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Maps attribute roles such as text, angle or area to field indexes kept in the layer, and reads
// and writes shape values through those indexes. LookFor takes a metadata entry or a field name
// and hands the index to GDBSetSystemField, which checks range and type before storing it; the
// setters that take a field name store the index themselves. The value functions go from the
// stored index to the field's type and convert accordingly, so a role has to be designated before
// its values can be reached. Angles lie in the fields in the layer's own unit and pass through
// GDBGetAngle and GDBSetAngle in radians.
const char* const kUnitKeys[4] = {"@@Radian", "@@Degree", "@@Gradient", "@@Mil"};
// Indexed by angle unit in the same order as kUnitKeys, so the two tables must change together.
// After the 1 for radians the factors are pi/180, pi/200 and pi/3200: 90 degrees give 90 *
// 0.0174533 = 1.5708.
const double kRadiansPerUnit[4] = {1.0, 0.017453292519943295, 0.015707963267948967, 0.0009817477042468104};

enum Kind {
  kRepCode,
  kGroup,
  kChildList,
  kRingStart,
  kText,
  kAngle,
  kHeight,
  kX,
  kY,
  kLength,
  kArea,
  kPerimeter,
  kNone
};

struct SystemField {
  const char* name;
  Kind kind;
};
const SystemField kSystemFields[] = {{"REPCode", kRepCode},     {"GroupId", kGroup}, {"ChildList", kChildList},
                                     {"RingStart", kRingStart}, {"Text", kText},     {"Angle", kAngle},
                                     {"Height", kHeight},       {"XCoord", kX},      {"YCoord", kY},
                                     {"Length", kLength},       {"Area", kArea},     {"Perimeter", kPerimeter}};

// Compares without regard to case, first with the fixed names and then with the message text of
// "@@Group", which depends on the language in use. A null or unknown name gives kNone, for which
// MemberOf answers null.
Kind KindOf(const char* name) {
  if (!name) return kNone;
  for (const SystemField& f : kSystemFields)
    if (strcasecmp(f.name, name) == 0) return f.kind;
  if (strcasecmp(NLSLookup("@@Group"), name) == 0) return kGroup;
  return kNone;
}

// Answers a pointer into the layer itself, so that one lookup serves both GDBSetSystemField, which
// writes through it, and GDBGetSystemField, which reads.
int32_t* MemberOf(GDBLayer_t* layer, Kind kind) {
  switch (kind) {
    case kRepCode:
      return &layer->nREPCodeField;
    case kGroup:
      return &layer->nGroupIdField;
    case kChildList:
      return &layer->nChildListField;
    case kRingStart:
      return &layer->nRingStartField;
    case kText:
      return &layer->nTextField;
    case kAngle:
      return &layer->nAngleField;
    case kHeight:
      return &layer->nHeightField;
    case kX:
      return &layer->nXCoordField;
    case kY:
      return &layer->nYCoordField;
    case kLength:
      return &layer->nLengthField;
    case kArea:
      return &layer->nAreaField;
    case kPerimeter:
      return &layer->nPerimeterField;
    default:
      return nullptr;
  }
}

// The type rule for GDBSetSystemField. Text has to be a string field here, whereas GDBSetTextField
// takes a field of any type. Length, area and perimeter fall to the default and are not
// restricted; SetGeometryField makes its own float or double check.
bool Fits(Kind kind, int type) {
  switch (kind) {
    case kRepCode:
      return type != GDB_FIELD_COUNTED_INT;
    case kGroup:
      return type == GDB_FIELD_INTEGER;
    case kChildList:
    case kRingStart:
      return type == GDB_FIELD_COUNTED_INT;
    case kText:
      return type == GDB_FIELD_STRING;
    case kAngle:
    case kHeight:
    case kX:
    case kY:
      return GDBIsNumericType(type);
    default:
      return true;
  }
}

// A number as a value of a numeric field; integers round to the nearest.
GDBField NumberAs(int type, double number) {
  // Starts from zero, so a type that is not numeric yields a zero value. For integers lround takes
  // halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  GDBField v = {};
  v.d = 0.0;
  if (type == GDB_FIELD_FLOAT) v.f = static_cast<float>(number);
  if (type == GDB_FIELD_DOUBLE) v.d = number;
  if (type == GDB_FIELD_INTEGER) v.i = static_cast<int32_t>(std::lround(number));
  return v;
}

// The metadata entry of a special field, or the field of that very name.
void LookFor(GDBLayer_t* layer, const char* name, bool metadataOnly) {
  std::string key = std::string(name) + "_FieldId";
  const char* entry =
      layer->fp ? GDBFetchMetaDataEntry(layer->fp, GDB_SEG_VECTOR, layer->nSegment, key.c_str()) : nullptr;
  int index;
  if (!entry) {
    // Without an entry, the roles looked for by metadata only stay unset, even if the layer has a
    // field of that name.
    if (metadataOnly) return;
    index = GDBGetFieldIndex(layer, name);
    if (index == -1) return;
  } else if (std::strtol(entry, nullptr, 10) > 0 || entry[0] == '0') {
    // An entry counts as a number when it parses to more than 0 or starts with '0'. The second
    // test is needed because strtol also gives 0 for plain text: "0" means field 0, "12" field 12,
    // and "Area" goes on to the lookup by name.
    index = static_cast<int>(std::strtol(entry, nullptr, 10));
  } else {
    index = GDBGetFieldIndex(layer, entry);
    if (index == -1) return;
  }
  // The index from a numeric entry is still unchecked at this point; GDBSetSystemField raises the
  // error for one beyond the fields and refuses an unfitting type.
  GDBSetSystemField(layer, name, index);
}

// A missing field leaves the present designation as it was, while a field of another type than
// float or double clears it. On success the entry records the field's name, not its number, and
// LookFor later resolves it from there.
int SetGeometryField(GDBLayer_t* layer, const char* name, int32_t* member, const char* key, const char* unit) {
  int index = GDBGetFieldIndex(layer, name);
  if (index == -1) return 0;
  int type = GDBGetFieldType(layer, index);
  if (type != GDB_FIELD_FLOAT && type != GDB_FIELD_DOUBLE) {
    *member = -1;
    return 0;
  }
  *member = index;
  if (layer->fp) GDBSetMetaDataEntry(layer->fp, GDB_SEG_VECTOR, layer->nSegment, key, name);
  GDBSetFieldConversionName(layer, index, unit);
  return 1;
}

// The layer's angle unit; one outside the four known units counts as
// radians.
int AngleUnitOf(const GDBLayer_t* layer) {
  // Keeps the index inside the four entries of the unit tables, whatever the layer holds.
  return layer->nAngleUnit >= 0 && layer->nAngleUnit <= 3 ? layer->nAngleUnit : 0;
}

// Stands in for a missing list: its only element is the count, 0, so callers can read the count
// without a null test.
const int32_t kEmptyList[1] = {0};

char gUnitText[101];

}  // namespace

void GDBResetSpecialFieldIndexes(GDBLayer_t* layer) {
  // Code, text and angle start from a marker of their own, and GDBInitSpecialFields looks for them
  // only while they hold it. The other nine start at -1, which also means unset, so they are
  // looked for again at each call as long as they have no field.
  layer->nREPCodeField = GDB_FIELD_NOT_LOOKED_FOR;
  layer->nTextField = GDB_FIELD_NOT_LOOKED_FOR;
  layer->nAngleField = GDB_FIELD_NOT_LOOKED_FOR;
  layer->nGroupIdField = layer->nChildListField = layer->nRingStartField = -1;
  layer->nHeightField = layer->nXCoordField = layer->nYCoordField = -1;
  layer->nLengthField = layer->nAreaField = layer->nPerimeterField = -1;
}

void GDBInitSpecialFields(GDBLayer_t* layer) {
  if (!layer) return;
  if (layer->nREPCodeField == GDB_FIELD_NOT_LOOKED_FOR) LookFor(layer, "REPCode", false);
  if (layer->nGroupIdField == -1) LookFor(layer, "GroupId", false);
  if (layer->nGroupIdField == -1) {
    // Second try for the group, under the message text of "@@Group". KindOf compares with the same
    // text, so GDBSetSystemField accepts this name as the group role.
    std::string group = NLSLookup("@@Group");
    LookFor(layer, group.c_str(), false);
  }
  if (layer->nChildListField == -1) LookFor(layer, "ChildList", false);
  if (layer->nRingStartField == -1) LookFor(layer, "RingStart", false);
  if (layer->nTextField == GDB_FIELD_NOT_LOOKED_FOR) LookFor(layer, "Text", false);
  // Reached also when a field named "Text" exists but is not a string, since the refused type
  // leaves the index unchanged. "TextString" is then taken whatever its type.
  if (layer->nTextField == GDB_FIELD_NOT_LOOKED_FOR) GDBSetTextField(layer, "TextString");
  if (layer->nAngleField == GDB_FIELD_NOT_LOOKED_FOR) LookFor(layer, "Angle", false);
  if (layer->nHeightField == -1) LookFor(layer, "Height", false);
  // From here on only a metadata entry counts: a field that merely happens to be called "Length"
  // or "Area" is not taken.
  if (layer->nXCoordField == -1) LookFor(layer, "XCoord", true);
  if (layer->nYCoordField == -1) LookFor(layer, "YCoord", true);
  if (layer->nLengthField == -1) LookFor(layer, "Length", true);
  if (layer->nAreaField == -1) LookFor(layer, "Area", true);
  if (layer->nPerimeterField == -1) LookFor(layer, "Perimeter", true);
}

void GDBReInitSpecialFields(GDBLayer_t* layer) {
  if (!layer) return;
  // The reset has to come first, because the search skips roles that are already set. Choices made
  // by the setters are lost here unless the metadata or the field names lead to them again.
  GDBResetSpecialFieldIndexes(layer);
  GDBInitSpecialFields(layer);
}

void GDBSetSystemField(GDBLayer_t* layer, const char* name, int index) {
  // -1 passes because it is the request to clear. The code below uses index and member without
  // further tests and so relies on the fatal errors not returning.
  if (index < -1 || index >= layer->nFields)
    IMPError(11, IMP_FATAL,
             NLSLookup("@FLDindexOutOfRangeIn_FLD_EXP_Layer_SEG_In_FLN_:Field index out of range in "
                       "GDBSetSystemField(%s,%d).\nLayer = VEC %d on %s"),
             name ? name : "", index, layer->nSegment, layer->fp ? fp2filename(layer->fp) : "");
  Kind kind = KindOf(name);
  int32_t* member = MemberOf(layer, kind);
  if (!member)
    IMPError(11, IMP_FATAL,
             NLSLookup("@GDBSetSystemFieldCalledIllegalSystemFieldName_FLD_:GDBSetSystemField() called with illegal "
                       "system field name\npszSysFieldName = `%s'.\n"),
             name ? name : "");
  // Handled before the type check, as -1 has no field whose type could be asked for.
  if (index == -1) {
    *member = -1;
    return;
  }
  // An unfitting type keeps the earlier designation, unlike the setters for group, child list,
  // angle and height, which drop it.
  if (!Fits(kind, GDBGetFieldType(layer, index))) {
    DebugOver(kind == kGroup ? 2 : 1, "<GDBSetSystemField(%s) to %d ... wrong type>\n", name, index);
    return;
  }
  *member = index;
}

int GDBGetSystemField(const GDBLayer_t* layer, const char* name) {
  // The const_cast only lets the getter share MemberOf with the setter; nothing is written. The
  // answer can also be one of the special markers instead of a real field index.
  int32_t* member = layer ? MemberOf(const_cast<GDBLayer_t*>(layer), KindOf(name)) : nullptr;
  if (!member) {
    Debug("GDBGetSystemField() called with illegal system field name\npszSysFieldName = `%s'.\n", name ? name : "");
    return -1;
  }
  return *member;
}

// ---- designating fields ----

int GDBSetRepCodeField(GDBLayer_t* layer, const char* name) {
  int index = GDBGetFieldIndex(layer, name);
  // A counted list cannot be read as one code, so such a field leaves the layer without a code
  // field. Strings and numbers are both accepted, and GDBGetRepCode converts them.
  if (index != -1 && GDBGetFieldType(layer, index) == GDB_FIELD_COUNTED_INT) index = GDB_FIELD_NONE;
  layer->nREPCodeField = index;
  return index == GDB_FIELD_NONE ? 0 : 1;
}

int GDBSetGroupIdField(GDBLayer_t* layer, const char* name) {
  int index = GDBGetFieldIndex(layer, name);
  if (index == -1) {
    layer->nGroupIdField = -1;
    return 0;
  }
  // Naming the field that is already designated succeeds at once, without asking for its type
  // again.
  if (index == layer->nGroupIdField) return 1;
  layer->nGroupIdField = GDBGetFieldType(layer, index) == GDB_FIELD_INTEGER ? index : -1;
  return layer->nGroupIdField >= 0 ? 1 : 0;
}

int GDBSetChildListField(GDBLayer_t* layer, const char* name) {
  int index = GDBGetFieldIndex(layer, name);
  layer->nChildListField = index >= 0 && GDBGetFieldType(layer, index) == GDB_FIELD_COUNTED_INT ? index : -1;
  return layer->nChildListField >= 0 ? 1 : 0;
}

int GDBSetTextField(GDBLayer_t* layer, const char* name) {
  // The index is stored unchecked, so a missing field removes the designation even though the
  // answer is 1. Any type will do because GDBGetTextFromAnyField formats numbers as text.
  layer->nTextField = GDBGetFieldIndex(layer, name);
  return 1;
}

int GDBSetAngleField(GDBLayer_t* layer, const char* name) {
  int index = GDBGetFieldIndex(layer, name);
  // A failure stores GDB_FIELD_NONE, not the starting marker, so a later GDBInitSpecialFields does
  // not look for "Angle" again.
  layer->nAngleField = index >= 0 && GDBIsNumericType(GDBGetFieldType(layer, index)) ? index : GDB_FIELD_NONE;
  return layer->nAngleField == GDB_FIELD_NONE ? 0 : 1;
}

int GDBSetHeightField(GDBLayer_t* layer, const char* name) {
  int index = GDBGetFieldIndex(layer, name);
  // Here a failure stores -1, which is also the starting value, so the next GDBInitSpecialFields
  // may find a "Height" field again.
  layer->nHeightField = index >= 0 && GDBIsNumericType(GDBGetFieldType(layer, index)) ? index : -1;
  return layer->nHeightField == -1 ? 0 : 1;
}

int GDBSetAreaField(GDBLayer_t* layer, const char* name) {
  return SetGeometryField(layer, name, &layer->nAreaField, "Area_FieldId", "Square Meters");
}

int GDBSetPerimeterField(GDBLayer_t* layer, const char* name) {
  return SetGeometryField(layer, name, &layer->nPerimeterField, "Perimeter_FieldId", "Meters");
}

int GDBSetLengthField(GDBLayer_t* layer, const char* name) {
  return SetGeometryField(layer, name, &layer->nLengthField, "Length_FieldId", "Meters");
}

void GDBUnSetGeometryFields(GDBLayer_t* layer, const char* name) {
  int index = GDBGetFieldIndex(layer, name);
  struct {
    int32_t* member;
    const char* key;
  } fields[] = {{&layer->nAreaField, "Area_FieldId"},
                {&layer->nLengthField, "Length_FieldId"},
                {&layer->nPerimeterField, "Perimeter_FieldId"}};
  // One field can serve as area, length and perimeter at once, so the loop goes on after a match.
  // The metadata entry goes together with the index; otherwise the next search would restore the
  // designation.
  for (auto& f : fields) {
    if (*f.member != index) continue;
    *f.member = -1;
    if (layer->fp) GDBDeleteMetaDataEntries(layer->fp, GDB_SEG_VECTOR, layer->nSegment, f.key, nullptr, 0);
  }
}

int GDBGetAreaFieldIndex(const GDBLayer_t* layer) { return layer->nAreaField; }
int GDBGetPerimeterFieldIndex(const GDBLayer_t* layer) { return layer->nPerimeterField; }
int GDBGetLengthFieldIndex(const GDBLayer_t* layer) { return layer->nLengthField; }

// ---- values ----

int GDBGetRepCode(GDBLayer_t* layer, int id) {
  int field = layer->nREPCodeField;
  // Tested before the sign, so that the marker answers the shape's own id and is not taken for a
  // missing field.
  if (field == GDB_FIELD_SHAPE_ID) return id;
  if (field < 0) return -1;
  const GDBField* value = GDBGetFieldValue(layer, id, field);
  if (!value) return -1;
  int type = GDBGetFieldType(layer, field);
  // Only the leading number of a text counts: "12a" gives 12, and a text without one gives 0.
  // Float and double values are cut toward zero further down, so 7.9 reads as 7.
  if (type == GDB_FIELD_STRING) return value->s ? static_cast<int>(std::strtol(value->s, nullptr, 10)) : -1;
  if (type == GDB_FIELD_INTEGER) return value->i;
  return static_cast<int>(GDBFieldNumber(type, *value));
}

void GDBSetRepCode(GDBLayer_t* layer, int id, int code) {
  int field = layer->nREPCodeField;
  if (field < 0) return;
  int old = GDBGetRepCode(layer, id);
  if (old == code) return;
  // Both texts are copied out of MkName's rotating buffer, as they are needed until the owner call
  // at the end. The old code must be read before the write replaces it.
  std::string newText = MkName("%d", code);
  std::string oldText = MkName("%d", old);
  int type = GDBGetFieldType(layer, field);
  {
    // The inner block ends batch mode before RepCodeModified is sent, so the owner gets that call
    // in the mode it had before.
    GDBBatchScope batch(layer);
    if (type == GDB_FIELD_STRING) {
      GDBField value;
      value.s = const_cast<char*>(newText.c_str());
      GDBSetFieldValue(layer, id, field, value);
    } else {
      GDBSetFieldValue(layer, id, field, NumberAs(type, code));
    }
  }
  GDB_OWNER_CALL(RepCodeModified, layer, id, oldText.c_str(), newText.c_str());
}

int GDBGetGroupId(GDBLayer_t* layer, int id) {
  if (layer->nGroupIdField < 0) return -1;
  const GDBField* value = GDBGetFieldValue(layer, id, layer->nGroupIdField);
  // Read as an integer without a type check, which holds because both ways of designating the
  // group field accept integer fields only. -1 means no group field, 0 a shape without a value.
  return value ? value->i : 0;
}

int GDBSetGroupId(GDBLayer_t* layer, int id, int group) {
  // Answers the group the shape has afterwards, or the negative field index when there is no group
  // field.
  if (layer->nGroupIdField < 0) return layer->nGroupIdField;
  int old = GDBGetGroupId(layer, id);
  if (old == group) return old;
  GDBField value;
  value.d = 0;
  value.i = group;
  GDBSetFieldValue(layer, id, layer->nGroupIdField, value);
  return group;
}

const int32_t* GDBGetChildList(GDBLayer_t* layer, int id) {
  if (layer->nChildListField < 0) return kEmptyList;
  const GDBField* value = GDBGetFieldValue(layer, id, layer->nChildListField);
  return value && value->l ? value->l : kEmptyList;
}

void GDBSetChildList(GDBLayer_t* layer, int id, const int32_t* list) {
  if (layer->nChildListField < 0) return;
  GDBField value;
  value.l = const_cast<int32_t*>(list);
  GDBSetFieldValue(layer, id, layer->nChildListField, value);
}

const char* GDBGetTextFromAnyField(const GDBLayer_t* layer, const GDBField* value, int field) {
  if (!layer || !value || field < 0) return nullptr;
  switch (GDBGetFieldType(layer, field)) {
    case GDB_FIELD_FLOAT:
      // "%f" keeps six decimals, so 1.5 becomes "1.500000" and 0.0000001 becomes "0.000000".
      // Numbers come back in MkName's buffer, a string as the value's own pointer.
      return MkName("%f", static_cast<double>(value->f));
    case GDB_FIELD_DOUBLE:
      return MkName("%f", value->d);
    case GDB_FIELD_STRING:
      return value->s;
    case GDB_FIELD_INTEGER:
      return MkName("%d", value->i);
    default:
      return nullptr;
  }
}

void GDBSetTextInAnyField(const GDBLayer_t* layer, const char* text, GDBField* value, int field) {
  if (!layer || !value || field < 0) return;
  switch (GDBGetFieldType(layer, field)) {
    case GDB_FIELD_FLOAT:
      // A null or unreadable text gives 0 in the numeric types, and parsing stops at the first
      // character that does not fit.
      value->f = static_cast<float>(std::strtod(text ? text : "", nullptr));
      break;
    case GDB_FIELD_DOUBLE:
      value->d = std::strtod(text ? text : "", nullptr);
      break;
    case GDB_FIELD_INTEGER:
      value->i = static_cast<int32_t>(std::strtol(text ? text : "", nullptr, 10));
      break;
    case GDB_FIELD_STRING:
      // The value only borrows the text, so the caller must keep it alive as long as the value is
      // in use.
      value->s = const_cast<char*>(text);
      break;
    default:
      break;
  }
}

const char* GDBGetText(GDBLayer_t* layer, int id) {
  int field = layer->nTextField;
  if (field == GDB_FIELD_SHAPE_ID) return MkName("%d", id);
  if (field < 0) return "";
  const char* text = GDBGetTextFromAnyField(layer, GDBGetFieldValue(layer, id, field), field);
  return text ? text : "";
}

void GDBSetText(GDBLayer_t* layer, int id, const char* text) {
  if (layer->nTextField >= 0) GDBSetTextInField(layer, id, text, layer->nTextField);
}

void GDBSetTextInField(GDBLayer_t* layer, int id, const char* text, int field) {
  if (!layer || !text || id == -1 || field < 0) return;
  const char* current = GDBGetTextFromAnyField(layer, GDBGetFieldValue(layer, id, field), field);
  // The comparison is between texts: a double of 1.5 reads as "1.500000", so setting "1.5" counts
  // as a change and is written and reported.
  if (current && std::strcmp(current, text) != 0) {
    // Copied before the write, because current may point into the shape's own value or into the
    // rotating buffer.
    std::string old = current;
    GDBField value;
    value.d = 0;
    GDBSetTextInAnyField(layer, text, &value, field);
    {
      GDBBatchScope batch(layer);
      GDBSetFieldValue(layer, id, field, value);
    }
    GDB_OWNER_CALL(TextModified, layer, id, old.c_str(), text);
  }
  // Joined layers pass the text on even when it equals the current one and nothing was written
  // above.
  if (GDBLayer2Type(layer) == GDB_FORMAT_JOIN) GDBSetTextInJoinedField(layer, id, field, text);
}

int GDBGetAngle(GDBLayer_t* layer, int id, double* angle) {
  int field = layer->nAngleField;
  if (field < 0 || !angle) return 0;
  const GDBField* value = GDBGetFieldValue(layer, id, field);
  // A shape without a value has the angle 0, and the function still answers 1; 0 is kept for a
  // missing field or a null pointer.
  double stored = value ? GDBFieldNumber(GDBGetFieldType(layer, field), *value) : 0.0;
  int unit = AngleUnitOf(layer);
  *angle = stored * kRadiansPerUnit[unit];
  return 1;
}

void GDBSetAngle(GDBLayer_t* layer, int id, double angle) {
  double current = 0;
  if (layer->nAngleField < 0 || !GDBGetAngle(layer, id, &current)) return;
  // Both angles are in radians here, whatever the field's unit. A difference below 1e-9 causes
  // neither a write nor an event.
  if (std::fabs(angle - current) < 1e-9) return;
  int unit = AngleUnitOf(layer);
  int field = layer->nAngleField;
  {
    GDBBatchScope batch(layer);
    // Dividing takes the angle back to the layer's unit. An integer field rounds it: 1 radian on a
    // layer in degrees is 57.2958, stored as 57 and read back as 0.99484. AngleModified still
    // reports the angle that was asked for.
    GDBSetFieldValue(layer, id, field, NumberAs(GDBGetFieldType(layer, field), angle / kRadiansPerUnit[unit]));
  }
  GDB_OWNER_CALL(AngleModified, layer, id, current, angle);
}

double GDBGetHeight(GDBLayer_t* layer, int id) {
  int field = layer->nHeightField;
  if (field < 0) return -1.0;
  const GDBField* value = GDBGetFieldValue(layer, id, field);
  // 0.0 stands for a shape without a value, -1.0 for a layer without a height field.
  return value ? GDBFieldNumber(GDBGetFieldType(layer, field), *value) : 0.0;
}

void GDBSetHeight(GDBLayer_t* layer, int id, double height) {
  int field = layer->nHeightField;
  if (field < 0 || std::fabs(height - GDBGetHeight(layer, id)) < 1e-9) return;
  GDBSetFieldValue(layer, id, field, NumberAs(GDBGetFieldType(layer, field), height));
}

int GDBSetAngleUnit(GDBLayer_t* layer, int unit) {
  // A unit outside 0 to 3 is ignored, yet it is returned like a valid one, so the answer does not
  // tell whether it was set. Stored angles are not converted; they are merely read in the new
  // unit.
  if (unit >= 0 && unit <= 3) layer->nAngleUnit = unit;
  return unit;
}

void GDBSetAngleUnitStr(GDBLayer_t* layer, const char* name) {
  if (!name) return;
  // Both sides go through NLSLookup, so a key such as "@@Degree" matches its own unit. An unknown
  // name leaves the unit unchanged.
  std::string wanted = NLSLookup(name);
  for (int unit = 0; unit < 4; ++unit)
    if (strcasecmp(NLSLookup(kUnitKeys[unit]), wanted.c_str()) == 0) {
      layer->nAngleUnit = unit;
      return;
    }
}

// Without an angle field the answer is radians, whatever the layer holds. With one, the stored
// unit is returned as it is, while GDBGetAngleUnitStr limits it to the table first.
int GDBGetAngleUnit(const GDBLayer_t* layer) { return layer->nAngleField < 0 ? 0 : layer->nAngleUnit; }

const char* GDBGetAngleUnitStr(const GDBLayer_t* layer) {
  int unit = layer->nAngleField < 0 ? 0 : AngleUnitOf(layer);
  std::snprintf(gUnitText, sizeof gUnitText, "%s", kUnitKeys[unit]);
  return gUnitText;
}

StringList GDBGetAngleUnitsList() {
  StringList list = nullptr;
  for (const char* key : kUnitKeys) list = AddStringToList(list, key);
  return list;
}

void GDBConvertAngle(int fromUnit, int toUnit, double* value) {
  // Goes by way of radians: 100 gradients are 1.5708 radians, which is 90 degrees. A unit outside
  // the table leaves the value untouched.
  if (!value || fromUnit == toUnit || fromUnit < 0 || fromUnit > 3 || toUnit < 0 || toUnit > 3) return;
  *value = *value * kRadiansPerUnit[fromUnit] / kRadiansPerUnit[toUnit];
}
