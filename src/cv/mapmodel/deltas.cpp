// The delta records of texts, symbols, shapes, shape sets, fields, burnt pixels and shape id lists, with
// their memory sizes, and the sequences and steps that hold them.
#include "cv/mapmodel/deltas.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/mat3d.h"
#include "base/gdb/vector/undoshapesets.h"
#include "base/xom/parsetree.h"

namespace {

// Holds the saved values from which edits can be undone, each kind in a record that keeps its own
// copy of texts, vertices, field values or id lists, so later changes to the layer do not reach
// it. Each GetMemSize is an estimate by fixed formula, not a measurement of the heap.
// DeltaSequence and DeltaStep collect the records as entries in the order they were appended, add
// up their sizes and delete the entries from the last to the first. Append takes over the record
// it is given, even when it fails.
char* CopyText(const char* text) { return text ? strdup(text) : nullptr; }

int64_t TextSize(const char* text) { return text ? static_cast<int64_t>(std::strlen(text)) : 0; }

// Frees the entries newest first, as they were recorded the other way.
void FreeEntries(DeltaEntry** entries, int count) {
  for (int i = count - 1; i >= 0; --i) delete entries[i];
  std::free(entries);
}

// An entry may have no delta, and then it adds nothing to the sum.
int64_t SumDeltaSizes(DeltaEntry* const* entries, int count) {
  int64_t total = 0;
  for (int i = 0; i < count; ++i)
    if (entries[i]->delta) total += entries[i]->delta->GetMemSize();
  return total;
}

}  // namespace

// ---- texts ----

DeltaString::DeltaString(const char* text) : text(CopyText(text)) {}
DeltaString::~DeltaString() { std::free(text); }
// The 1 is for the terminator, so "road" counts 5 and a null text counts 1.
int64_t DeltaString::GetMemSize() const { return TextSize(text) + 1; }

DeltaGDBText::DeltaGDBText(int shapeId, const char* text) : shapeId(shapeId), text(CopyText(text)) {}
DeltaGDBText::~DeltaGDBText() { std::free(text); }
int64_t DeltaGDBText::GetMemSize() const { return TextSize(text) + 5; }

DeltaSymbol::DeltaSymbol(int index, const char* name) : index(index), name(CopyText(name)) {}
DeltaSymbol::~DeltaSymbol() { std::free(name); }

void DeltaXYRange::Get(double* x1, double* y1, double* x2, double* y2) const {
  *x1 = values[0];
  *y1 = values[1];
  *x2 = values[2];
  *y2 = values[3];
}

// ---- shapes ----

DeltaGDBShape::DeltaGDBShape(const GDBShape* source, int shapeId, GDBLayer_t* layer) : shapeId(shapeId), layer(layer) {
  // Without a layer or its field definitions no attribute values can be kept, because their types
  // would be unknown; fieldCount then stays unset here and the record part below is skipped.
  if (layer && layer->nFields > 0 && layer->pasFieldDefn) {
    // The copy keeps what types the saved values: names and types.
    fieldCount = layer->nFields;
    defns = static_cast<GDBDefn*>(std::calloc(fieldCount, sizeof(GDBDefn)));
    for (int i = 0; i < fieldCount; ++i) {
      defns[i].pszName = CopyText(layer->pasFieldDefn[i].pszName);
      defns[i].nType = layer->pasFieldDefn[i].nType;
      defns[i].dfConversionFactor = layer->pasFieldDefn[i].dfConversionFactor;
    }
  }
  // A null source leaves shape null, which GetMemSize tells apart from a shape without vertices.
  if (!source) return;
  // Zeroed memory matters here: vertices and record stay null unless they are filled below, and
  // the destructor relies on that.
  shape = static_cast<GDBShape*>(std::calloc(1, sizeof(GDBShape)));
  if (source->nVertices > 0 && source->pasVertices) {
    shape->nVertices = source->nVertices;
    shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * source->nVertices));
    std::memcpy(shape->pasVertices, source->pasVertices, sizeof(GDBVertex) * source->nVertices);
  }
  if (source->pasRecord && fieldCount > 0) {
    shape->pasRecord = static_cast<GDBField*>(std::calloc(fieldCount, sizeof(GDBField)));
    // Values are copied by type rather than as raw bytes, so that strings and counted lists get
    // storage of their own.
    for (int i = 0; i < fieldCount; ++i) shape->pasRecord[i] = GDBFieldCopy(defns[i].nType, &source->pasRecord[i]);
  }
}

// Saves geometry alone: the record pointer stays null. Null vertices count as none, whatever count
// says.
DeltaGDBShape::DeltaGDBShape(const GDBVertex* vertices, int count, int shapeId) : shapeId(shapeId) {
  GDBShape bare{const_cast<GDBVertex*>(vertices), vertices ? count : 0, nullptr};
  shape = static_cast<GDBShape*>(std::calloc(1, sizeof(GDBShape)));
  if (bare.nVertices > 0) {
    shape->nVertices = bare.nVertices;
    shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * bare.nVertices));
    std::memcpy(shape->pasVertices, vertices, sizeof(GDBVertex) * bare.nVertices);
  }
}

// The attribute values go before the definitions, because the type in each definition decides
// whether its value has storage to free.
DeltaGDBShape::~DeltaGDBShape() {
  if (shape) {
    std::free(shape->pasVertices);
    if (shape->pasRecord) {
      for (int i = 0; i < fieldCount; ++i) {
        int type = defns[i].nType;
        if (type == GDB_FIELD_STRING || type == GDB_FIELD_COUNTED_INT) GDBFieldFree(type, &shape->pasRecord[i]);
      }
      std::free(shape->pasRecord);
    }
    std::free(shape);
  }
  for (int i = 0; i < fieldCount; ++i) std::free(defns[i].pszName);
  std::free(defns);
}

// A shape of 10 vertices and 3 fields counts 52 + 240 + 24 = 316; a record without a shape counts
// 40. The text of string fields is not included.
int64_t DeltaGDBShape::GetMemSize() const {
  if (!shape) return 40;
  int64_t size = 40 + 12;
  if (shape->nVertices > 0) size += int64_t{24} * shape->nVertices;
  if (shape->pasRecord) size += int64_t{8} * fieldCount;
  return size;
}

// ---- undo shape sets ----

DeltaGDBUndoShapeSet::DeltaGDBUndoShapeSet(const GDBUndoShapeSet* source) : set(GDBUndoShapeSetCopy(source)) {}

DeltaGDBUndoShapeSet::~DeltaGDBUndoShapeSet() { GDBUndoShapeSetFree(set); }

// A set of 3 entries counts 40 + 48 = 88, and a missing set counts 40.
int64_t DeltaGDBUndoShapeSet::GetMemSize() const { return 40 + int64_t{16} * (set ? set->nCount : 0); }

// The set is allocated before the layer is checked, so a null layer or one without undo data gives
// an empty set. For a topological layer the sets of all its related layers are joined into one,
// whichever of them was passed.
DeltaLayerUndoInfo::DeltaLayerUndoInfo(GDBLayer_t* layer) {
  set = GDBUndoShapeSetAlloc();
  if (!layer) return;
  int kind = GDBIsTopoLayer(layer);
  if (kind >= 1 && kind <= 3) {
    // The slots start as null so that a layer the call does not supply is skipped in the loop.
    GDBLayer_t* returned[3] = {nullptr, nullptr, nullptr};
    GDBGetTopoLayers(layer, &returned[0], &returned[1], &returned[2]);
    // Nodes, then arcs, then areas: the order in which the topology's
    // replay expects them.
    for (GDBLayer_t* topo : {returned[1], returned[0], returned[2]})
      if (topo && topo->psUndoShapeSet) GDBUndoShapeSetCat(set, topo->psUndoShapeSet);
  } else if (layer->psUndoShapeSet) {
    GDBUndoShapeSetCat(set, layer->psUndoShapeSet);
  }
  GDBUndoShapeSetDebug(set);
}

// ---- attribute values ----

DeltaGDBField::DeltaGDBField(int shapeId, int fieldIndex, const GDBField* source, GDBLayer_t* layer)
    : shapeId(shapeId), fieldIndex(fieldIndex), value(0) {
  // An index outside the layer's fields leaves fieldType at its initial value instead of looking
  // up a definition.
  const GDBDefn* defn =
      layer && fieldIndex >= 0 && fieldIndex < layer->nFields ? GDBGetFieldDefn(layer, fieldIndex) : nullptr;
  if (defn) fieldType = defn->nType;
  GDBField copy{};
  if (source) copy = GDBFieldCopy(fieldType, source);
  // The field's bytes are kept in value and read back through GetValue. A null source stores zero
  // bytes.
  std::memcpy(&value, &copy, sizeof value);
}

// Must use the same type as the copy in the constructor, since the type decides what the stored
// bytes point to.
DeltaGDBField::~DeltaGDBField() { GDBFieldFree(fieldType, reinterpret_cast<GDBField*>(&value)); }

// The pointer refers into this record and is valid only as long as the record lives.
const GDBField* DeltaGDBField::GetValue() const { return reinterpret_cast<const GDBField*>(&value); }

// The string "road" counts 48 + 4 + 1 = 53. A counted list holds its length in element 0, so a
// length of 3 counts 52 + 12 = 64.
int64_t DeltaGDBField::GetMemSize() const {
  const GDBField* field = GetValue();
  if (fieldType == GDB_FIELD_STRING) return 48 + TextSize(field->s) + 1;
  if (fieldType == GDB_FIELD_COUNTED_INT) return 52 + int64_t{4} * (field->l ? field->l[0] : 0);
  return 48;
}

// ---- pixels ----

int DeltaBurn::IsRecordable(int channels, int width, int height) {
  if (channels <= 0 || width <= 0 || height <= 0) return 0;
  // Starting with a 64-bit 8, the size of a double, keeps the product out of int arithmetic: 3
  // channels of 1000 by 1000 need 24,000,000 bytes.
  return int64_t{8} * channels * width * height <= kMaxBytes;
}

DeltaBurn::DeltaBurn(const XOMRect& rect, int channels) : rect(rect), channels(channels > 0 ? channels : 0) {
  int64_t pixels = int64_t{rect.width > 0 ? rect.width : 0} * (rect.height > 0 ? rect.height : 0);
  // The parameter hides the member of the same name; this-> picks the member, where a negative
  // count has already become 0.
  buffers = new double*[this->channels > 0 ? this->channels : 1]();
  for (int c = 0; c < this->channels; ++c)
    buffers[c] = static_cast<double*>(std::calloc(pixels ? pixels : 1, sizeof(double)));
}

DeltaBurn::~DeltaBurn() {
  for (int c = 0; c < channels; ++c) std::free(buffers[c]);
  delete[] buffers;
}

// Three channels of 100 by 50 pixels count (40,000 + 4) * 3 + 48 = 120,060.
int64_t DeltaBurn::GetMemSize() const { return (int64_t{rect.width} * rect.height * 8 + 4) * channels + 48; }

// ---- shape lists ----

DeltaShapeLists::DeltaShapeLists(const Mat3D* source, int mode, const double point[3], double parameter)
    : matrix(source ? new Mat3D(*source) : nullptr), mode(mode), parameter(parameter) {
  if (point) std::memcpy(anchor, point, sizeof anchor);
}

DeltaShapeLists::~DeltaShapeLists() {
  for (int i = 0; i < listCount; ++i) std::free(lists[i].ids);
  std::free(lists);
  delete matrix;
}

void DeltaShapeLists::AddIdList(const int32_t* ids, int count, int key) {
  // Input that does not fit together is recorded as an empty list, so its key can still be found.
  if (count < 0 || (count > 0 && !ids)) count = 0;
  // The result goes to a separate pointer so that the existing lists survive a failed realloc; the
  // new list is then dropped.
  auto* grown = static_cast<IdList*>(std::realloc(lists, sizeof(IdList) * (listCount + 1)));
  if (!grown) return;
  lists = grown;
  IdList& list = lists[listCount++];
  list.key = key;
  list.count = count;
  // Room for at least one id is requested, so an empty list does not depend on what malloc(0)
  // returns.
  list.ids = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (count ? count : 1)));
  if (count) std::memcpy(list.ids, ids, sizeof(int32_t) * count);
}

// When a key was added more than once, the first list wins, here and in FindIdCount. The ids
// remain the record's property.
const int32_t* DeltaShapeLists::FindIdList(int key) const {
  for (int i = 0; i < listCount; ++i)
    if (lists[i].key == key) return lists[i].ids;
  return nullptr;
}

int DeltaShapeLists::FindIdCount(int key) const {
  for (int i = 0; i < listCount; ++i)
    if (lists[i].key == key) return lists[i].count;
  // -1 means an unknown key, while 0 is a list that was recorded empty.
  return -1;
}

// Lists of 3 and 5 ids count 272 + 32 = 304.
int64_t DeltaShapeLists::GetMemSize() const {
  int64_t ids = 0;
  for (int i = 0; i < listCount; ++i) ids += lists[i].count;
  return 272 + 4 * ids;
}

// ---- steps ----

DeltaSequence::~DeltaSequence() { FreeEntries(entries, count); }

void DeltaSequence::Append(int kind, Delta* delta) {
  if (count == capacity) {
    // The added 10 lets growth start from a capacity of 0; a capacity of 10 becomes 24. Growing by
    // a factor keeps reallocations rare in long sequences.
    int grown = static_cast<int>(capacity * 1.4 + 10);
    auto** larger = static_cast<DeltaEntry**>(std::realloc(entries, sizeof(DeltaEntry*) * grown));
    if (!larger) {
      delete delta;
      return;
    }
    entries = larger;
    capacity = grown;
  }
  entries[count++] = new DeltaEntry(kind, delta);
}

int64_t DeltaSequence::DeltaMemSize() const { return SumDeltaSizes(entries, count); }

LayerUndoState::~LayerUndoState() { delete tree; }

DeltaStep::~DeltaStep() { FreeEntries(entries, count); }

void DeltaStep::Append(int kind, Delta* delta) {
  // One entry more each time: most steps hold one or two. The allocator
  // usually extends the block in place, so long steps stay cheap.
  auto** larger = static_cast<DeltaEntry**>(std::realloc(entries, sizeof(DeltaEntry*) * (count + 1)));
  // The old array is still valid after a failed realloc, so the step keeps its earlier entries and
  // only the new delta is lost.
  if (!larger) {
    delete delta;
    return;
  }
  entries = larger;
  entries[count++] = new DeltaEntry(kind, delta);
}

int64_t DeltaStep::DeltaMemSize() const { return SumDeltaSizes(entries, count); }
