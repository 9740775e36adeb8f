// The unit conversions of records in both directions, the read-only field guard, the measure fields set from the
// geometry, and the flag that marks a transfer in progress.
#include "base/gdb/vector/shapeupkeep.h"

#include <cstring>

#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// Nonzero makes the read-only check and the measure fields return early; the unit conversions
// don't look at it and run during a transfer too.
int gTransferInProgress = 0;

// Moves the text without its outer blanks to the start of its own buffer.
void Trim(char* text) {
  if (!text) return;
  const char* start = text;
  while (*start == ' ') ++start;
  // All-blank text leaves start on the terminator, so length is 0 and the result is the empty
  // string.
  size_t length = std::strlen(start);
  while (length > 0 && start[length - 1] == ' ') --length;
  // Source and target overlap in the same buffer, which memmove allows and memcpy does not.
  std::memmove(text, start, length);
  text[length] = '\0';
}

// The record needs an entry for each of the layer's nFields definitions, in the same order. With a
// factor of 0.5, a stored 10 becomes 5 for the user, and 5 / 0.5 gives 10 again on the way back.
void Convert(GDBLayer_t* layer, GDBField* record, bool toUser) {
  if (!layer || !record) return;
  _GDBLoadFieldProperties(layer);
  for (int i = 0; i < layer->nFields; ++i) {
    const GDBDefn& defn = layer->pasFieldDefn[i];
    double factor = defn.dfConversionFactor;
    GDBField& value = record[i];
    if (defn.nType == GDB_FIELD_STRING) {
      Trim(value.s);
      continue;
    }
    // A factor of 0 is skipped only toward stored units, where it would be a divisor; toward the
    // user it still multiplies, so the value reads as 0.
    if (!GDBIsNumericType(defn.nType) || factor == 1.0 || (!toUser && factor == 0.0)) continue;
    double number = GDBFieldNumber(defn.nType, value);
    GDBStoreNumber(defn.nType, &value, toUser ? number * factor : number / factor);
  }
}

bool IsMeasureField(const GDBLayer_t* layer, int i) {
  return i == layer->nLengthField || i == layer->nAreaField || i == layer->nPerimeterField;
}

// A measure into its field: no-data for 0, else times the field's factor.
void StoreMeasure(GDBLayer_t* layer, GDBField* record, int field, double measure) {
  if (measure == 0) {
    GDBSetFieldAsNoData(layer, record, field);
    return;
  }
  int type = GDBGetFieldType(layer, field);
  // Multiplies as the conversion to user units does: an area of 2500 with factor 0.0001 is stored
  // as 0.25.
  GDBStoreNumber(type, &record[field], measure * layer->pasFieldDefn[field].dfConversionFactor);
}

// Guards the indexing of the record and the definitions by a system field's number; a negative one
// means the layer lacks that field.
bool HasField(const GDBLayer_t* layer, int field) { return field >= 0 && field < layer->nFields; }

}  // namespace

void GDBRecordToUserUnits(GDBLayer_t* layer, GDBField* record) { Convert(layer, record, true); }

void GDBRecordToStoredUnits(GDBLayer_t* layer, GDBField* record) { Convert(layer, record, false); }

void GDBCheckReadOnlyFields(GDBLayer_t* layer, int id, const GDBShape* shape) {
  if (!layer || !shape || !shape->pasRecord || gTransferInProgress || (layer->nFlags & GDB_LAYER_ALL_WRITABLE)) return;
  _GDBLoadFieldProperties(layer);
  const GDBShape* stored = nullptr;
  bool fetched = false;
  for (int i = 0; i < layer->nFields; ++i) {
    const GDBDefn& defn = layer->pasFieldDefn[i];
    if (!defn.bReadOnly || IsMeasureField(layer, i)) continue;
    // The stored shape is fetched at the first read-only field, so layers without one skip the
    // lookup; the flag keeps a null result from being asked for again.
    if (!fetched) {
      stored = GDBGetShapeRef(layer, id);
      fetched = true;
    }
    // With no stored record there is nothing to compare against, so a new shape passes.
    if (!stored || !stored->pasRecord) return;
    if (GDBFieldValueIdentical(defn.nType, &shape->pasRecord[i], &stored->pasRecord[i])) continue;
    // Reports only: the loop goes on, each changed field raises its own error, and the caller gets
    // no result to stop on.
    IMPError(46, IMP_ERROR,
             NLSLookup("@GDBSetShapeCalledReadOnly_FLD_Layer_EXP_In_FLN_:GDBSetShape() called on read-only field "
                       "'%s'\nin layer '%s' in file '%s'."),
             defn.pszName ? defn.pszName : "", layer->pszName ? layer->pszName : "",
             layer->fp ? fp2filename(layer->fp) : "");
  }
}

void GDBSetGeometryFields(GDBLayer_t* layer, GDBShape* shape) {
  if (!layer || !shape || !shape->pasRecord || gTransferInProgress) return;
  bool area = HasField(layer, layer->nAreaField), length = HasField(layer, layer->nLengthField),
       perimeter = HasField(layer, layer->nPerimeterField);
  if (!area && !length && !perimeter) return;
  unsigned type = GDBGetLayerType(layer, 0);
  if (type == GDB_LTYPE_POINTS || type == GDB_LTYPE_TABLE) return;
  _GDBLoadFieldProperties(layer);
  double measured = 0;
  if (area) {
    measured = GDBComputeShapeArea(layer, shape);
    StoreMeasure(layer, shape->pasRecord, layer->nAreaField, measured);
  }
  // Without an area field measured is still 0, so the length is written whatever the shape
  // encloses.
  if (length && measured == 0)
    StoreMeasure(layer, shape->pasRecord, layer->nLengthField,
                 GDBCompute2DLength(shape->pasVertices, shape->nVertices));
  if (perimeter) StoreMeasure(layer, shape->pasRecord, layer->nPerimeterField, GDBComputeShapePerimeter(layer, shape));
}

// Handing back the former value lets nested transfers restore it instead of clearing the switch
// too early.
int GDBSetTransferInProgress(int on) {
  int was = gTransferInProgress;
  gTransferInProgress = on;
  return was;
}

int GDBGetTransferInProgress() { return gTransferInProgress; }
