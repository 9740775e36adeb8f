// The VEC intrinsics: shapes, vertices and attribute fields of the vector
// layers of open script files, layer creation, selections, spatial and
// attribute queries, a few topology operations, the layer's projection as
// a GeoInfo structure and the closest point of an arc.
#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topocheck.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbquery.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/low/fptable.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "slvorn/vorndb.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"
#include "slvorn/vornvector.h"

namespace {

// The closest point the last arc search found and its position.
GDBVertex* gClosestPoint = nullptr;
// Both globals are written by VECFindDistanceToArc and read by VECFindClosestOnArc and
// VECFindClosestPositionOnArc, so a script has to ask for the distance first. Until the first
// search the point is null and the position 0.
int gClosestPosition = 0;

// An integer node keeps its number in code, not in the value union, so the two numeric kinds are
// read from different places. A null node or one of another kind counts as 0, with no error
// raised.
double VcNumber(VORNNode* v) {
  if (!v) return 0;
  if (v->kind == VORN_INTEGER) return v->code;
  return v->kind == VORN_NUMBER ? v->value.number : 0;
}
// The cast drops the fraction toward zero: 2.9 becomes 2 and -2.9 becomes -2.
int VcInt(VORNNode* v) { return static_cast<int>(VcNumber(v)); }
// A missing node or one that isn't a string reads as "". The pointer belongs to the node, so it
// must not be used after the node is freed.
const char* VcText(VORNNode* v) { return v && v->kind == VORN_STRING ? v->value.text : ""; }
// Null means either that the node is no pointer or buffer, or that it is one without an address.
// The helpers below build on this and treat both cases alike.
void* VcAddress(VORNNode* v) {
  return v && (v->kind == VORN_POINTER || v->kind == VORN_BUFFER) ? v->value.pointer.address : nullptr;
}
// The count is believed only when there is an address, so a pointer node with a null address has 0
// elements whatever its count field says.
int64_t VcCount(VORNNode* v) { return VcAddress(v) ? v->value.pointer.count : 0; }
// For pointers and buffers, code carries the element type under VORN_TYPE_MASK. An array without
// an address matches no type, so an empty result such as the one from VcNoIds fails this test even
// for VT_INTEGER.
bool VcIsType(VORNNode* v, int type) { return VcAddress(v) && (v->code & VORN_TYPE_MASK) == type; }
GDBVertex* VcVertices(VORNNode* v) { return static_cast<GDBVertex*>(VcAddress(v)); }

// A new array of the script's own memory (EFree, or the interpreter's end,
// frees it) holding count elements of the type from the data-access
// layer's array, which is freed; count 0 and no address for none.
VORNNode* VcScriptArray(int type, void* data, int count) {
  // The script's block is separate from the data-access layer's array because the two are released
  // by different owners. With no data, or a count of 0 or less, nothing is allocated.
  void* block = data && count > 0 ? VORNAllocateScriptBlock(type, count) : nullptr;
  if (block) std::memcpy(block, data, static_cast<size_t>(count * VORNTypeSize(type)));
  // Runs on every path, also when no block was made, so callers hand over ownership in all cases.
  // The array must therefore come from malloc; one that the layer still owns has to be copied
  // first, as VECGetSelection does.
  std::free(data);
  // The count follows the block, not the request: if the allocation gave nothing, the script sees
  // 0 elements and not a count with no memory behind it.
  return NewPointerValue(type, block ? count : 0, block);
}
VORNNode* VcIdArray(int* ids, int count) { return VcScriptArray(VT_INTEGER, ids, count); }
// The empty result of the query and selection intrinsics, also after an error, so a script can
// test the count in either case.
VORNNode* VcNoIds() { return NewPointerValue(VT_INTEGER, 0, nullptr); }

// A field number from 1 of the layer's fields; -1 after error 605.
int VcField(GDBLayer_t* layer, VORNNode* number) {
  const int field = VcInt(number);
  // Scripts count fields from 1, the layer from 0. With three fields, 1 to 3 are accepted and
  // become 0 to 2, while 0 and 4 raise the error. Callers test for a negative result before they
  // index pasFieldDefn.
  if (field < 1 || field > GDBGetNumFields(layer)) {
    ScriptError(605, "Requested field `%d' does not exist.\n", field);
    return -1;
  }
  return field - 1;
}

// The names match those VECAddField accepts, so a type read with VECGetFieldType can be passed
// back to create a field of the same type. Keep this switch and the kTypes table there in step.
const char* VcTypeName(int type) {
  switch (type) {
    case GDB_FIELD_FLOAT:
      return "Float";
    case GDB_FIELD_DOUBLE:
      return "Double";
    case GDB_FIELD_STRING:
      return "String";
    case GDB_FIELD_INTEGER:
      return "Integer";
    case GDB_FIELD_COUNTED_INT:
      return "CountedInt";
    default:
      return "Unknown";
  }
}

// ---- shapes and vertices ----

VORNNode* VECNextShape(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  // Stays -1 when the layer can't be had, which the script receives as the result.
  int next = -1;
  if (layer) VORNQuietly([&] { next = GDBGetNext(layer, VcInt(argv[2])); });
  return NewNumberValue(next);
}
VORNNode* VECCreateShape(int argc, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  int id = -1;
  // Without the optional third argument the id passed on is -1; otherwise the script's own number
  // goes through unchecked by this handler.
  if (layer) VORNQuietly([&] { id = GDBCreateShape(layer, argc >= 3 ? VcInt(argv[2]) : -1); });
  return NewNumberValue(id);
}
VORNNode* VECGetVertices(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  GDBVertex* vertices = nullptr;
  int count = 0;
  // The lambda fills the locals by reference. Whatever array comes back is then copied and freed
  // by VcScriptArray, and a null one gives the script an empty Vertex array.
  if (layer) VORNQuietly([&] { vertices = GDBGetVertices(layer, VcInt(argv[2]), &count); });
  return VcScriptArray(VT_Vertex, vertices, count);
}
VORNNode* VECDeleteShape(int, VORNNode** argv) {
  if (GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]))
    VORNQuietly([&] { GDBDeleteShape(layer, VcInt(argv[2])); });
  return NewNumberValue(0);
}
// A Vertex array of at least count vertices; false after the error.
bool VcVertexList(VORNNode* list, int count, const char* intrinsic) {
  if (!VcIsType(list, VT_Vertex)) {
    ScriptError(600, "Illegal Vertex list passed to %s().\n", intrinsic);
    return false;
  }
  // The count may be smaller than the array, in which case only the leading vertices are used: 3
  // with an array of 10 passes, 11 with an array of 10 does not.
  if (count > VcCount(list)) {
    ScriptError(605, "Vertex count (%d) larger the vertex array (%d).\n", count, static_cast<int>(VcCount(list)));
    return false;
  }
  return true;
}
VORNNode* VECSetVertices(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  // The count is an argument of its own, ahead of the array. A negative one gets past VcVertexList
  // and is turned into 0 in the call below, so the layer is never handed a negative count from
  // here.
  const int count = VcInt(argv[3]);
  if (layer && VcVertexList(argv[4], count, "VECSetVertices"))
    VORNQuietly([&] { GDBSetVertices(layer, VcInt(argv[2]), count < 0 ? 0 : count, VcVertices(argv[4])); });
  return NewNumberValue(0);
}

// ---- fields ----

VORNNode* VECGetField(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  // A missing layer or field returns no value node at all, whereas a missing shape further down
  // returns the number 0 after its error.
  if (!layer) return nullptr;
  const int field = VcField(layer, argv[3]);
  if (field < 0) return nullptr;
  const int id = VcInt(argv[2]);
  GDBField* value = nullptr;
  VORNQuietly([&] { value = GDBGetFieldValue(layer, id, field); });
  if (!value) {
    ScriptError(608, "Non-existant Shape (%d)\n", id);
    return NewNumberValue(0);
  }
  // The definition's type decides which member of the value holds the data; reading another member
  // would give a meaningless result.
  switch (layer->pasFieldDefn[field].nType) {
    case GDB_FIELD_FLOAT:
      return NewNumberValue(value->f);
    case GDB_FIELD_DOUBLE:
      return NewNumberValue(value->d);
    case GDB_FIELD_STRING:
      return NewStringValue(value->s ? value->s : "");
    case GDB_FIELD_INTEGER:
      return NewNumberValue(value->i);
    case GDB_FIELD_COUNTED_INT: {
      // The first element of a counted list is its length and the items follow. For {3, 10, 11,
      // 12} the script gets a count of 3 and an address at the 10. A null list, or one with length
      // 0, gives count 0 and no address.
      const int count = value->l ? value->l[0] : 0;
      // Unlike the vertices of VECGetVertices, the items are not copied: the address points into
      // the field value itself.
      return NewPointerValue(VT_INTEGER, count, count > 0 ? value->l + 1 : nullptr);
    }
    default:
      return NewNumberValue(0);
  }
}

VORNNode* VECSetField(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  if (!layer) return NewNumberValue(0);
  const int field = VcField(layer, argv[3]);
  if (field < 0) return NewNumberValue(0);
  // The value arrives as an unevaluated expression, since its signature position has no fixed type
  // and the type wanted depends on the field. Layer and field are checked before this, so a wrong
  // field number means the expression never runs. The resulting node is ours and every path from
  // here on frees it.
  VORNNode* value = EvalExpressionProtected(argv[4]);
  // An evaluation can leave an error set and still return a node, so both are tested, and nothing
  // is stored in either case.
  if (!value || VORNGetErrorState()) {
    FreeValueNode(value);
    return NewNumberValue(0);
  }
  const GDBDefn& defn = layer->pasFieldDefn[field];
  const char* name = defn.pszName ? defn.pszName : "";
  const bool number = value->kind == VORN_NUMBER || value->kind == VORN_INTEGER;
  GDBField stored{};
  // Declared outside the switch because stored.l points into it and must stay valid until
  // GDBSetFieldValue has run.
  std::vector<int32_t> list;
  bool ok = true;
  switch (defn.nType) {
    case GDB_FIELD_FLOAT:
    case GDB_FIELD_DOUBLE:
    case GDB_FIELD_INTEGER:
      if (!number) {
        ScriptError(600, "Field `%s' has an unexpected value.\n", name);
        ok = false;
      } else if (defn.nType == GDB_FIELD_FLOAT) {
        stored.f = static_cast<float>(VcNumber(value));
      } else if (defn.nType == GDB_FIELD_DOUBLE) {
        stored.d = VcNumber(value);
      } else {
        // The fraction is dropped, so 3.7 is stored as 3.
        stored.i = static_cast<int32_t>(VcNumber(value));
      }
      break;
    case GDB_FIELD_STRING:
      // Buffers are accepted as well as strings: the call converts the node in place, after which
      // value.text can be read.
      if (!CoerceBufferToString(value)) {
        ScriptError(600, "Field `%s' requires a string value.\n", name);
        ok = false;
      } else {
        // Borrowed from the node, not duplicated, which is why the node is freed only after the
        // store.
        stored.s = value->value.text;
      }
      break;
    case GDB_FIELD_COUNTED_INT:
      if (number) {
        // A single number becomes a list of one: 7 is stored as {1, 7}. An array has its length
        // put in front in the same way, so 4, 5, 6 becomes {3, 4, 5, 6}, the layout VECGetField
        // reads back.
        list = {1, static_cast<int32_t>(VcNumber(value))};
      } else if (VcIsType(value, VT_INTEGER)) {
        const auto* ids = static_cast<const int32_t*>(VcAddress(value));
        list.assign(1, static_cast<int32_t>(VcCount(value)));
        list.insert(list.end(), ids, ids + VcCount(value));
      } else {
        ScriptError(600, "Field `%s' requires an array-of-integers value.\n", name);
        ok = false;
      }
      // Taken only once the list is complete, as growing the vector may move its elements. After
      // the type error the list is empty, but ok then keeps the pointer from being used.
      stored.l = list.data();
      break;
    default:
      ScriptError(600, "Unrecognized field type.\n");
      ok = false;
  }
  // The layer copies what it stores; the text and the list stay ours.
  if (ok) VORNQuietly([&] { GDBSetFieldValue(layer, VcInt(argv[2]), field, stored); });
  FreeValueNode(value);
  return NewNumberValue(0);
}

VORNNode* VECGetLayerName(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  // A missing layer and a layer without a name both give "", so the script always gets a string
  // node.
  return NewStringValue(layer && layer->pszName ? layer->pszName : "");
}
VORNNode* VECGetLayerDesc(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  return NewStringValue(layer && layer->pszDescription ? layer->pszDescription : "");
}
VORNNode* VECGetFieldName(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  // The field is looked up only if there is a layer, because VcField asks the layer for its field
  // count. The other field getters below use the same pattern, and -1 leads each of them to an
  // empty string.
  const int field = layer ? VcField(layer, argv[2]) : -1;
  const char* name = field >= 0 ? GDBGetFieldName(layer, field) : nullptr;
  return NewStringValue(name ? name : "");
}
VORNNode* VECGetFieldDesc(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  const int field = layer ? VcField(layer, argv[2]) : -1;
  const char* text = field >= 0 ? GDBGetFieldDesc(layer, field) : nullptr;
  return NewStringValue(text ? text : "");
}
VORNNode* VECGetFieldType(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  const int field = layer ? VcField(layer, argv[2]) : -1;
  return NewStringValue(field >= 0 ? VcTypeName(layer->pasFieldDefn[field].nType) : "");
}
VORNNode* VECGetFieldCount(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  return NewNumberValue(layer ? GDBGetNumFields(layer) : 0);
}
VORNNode* VECGetFieldFormat(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  const int field = layer ? VcField(layer, argv[2]) : -1;
  const GDBDefn* defn = field >= 0 ? GDBGetFieldDefn(layer, field) : nullptr;
  return NewStringValue(defn && defn->pszFormat ? defn->pszFormat : "");
}

// ---- projection ----

VORNNode* VECReadGeoInfo(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  if (!layer) return NewNumberValue(0);
  // The structure belongs to the script and is written through its address, so its type has to be
  // certain before the conversion touches it.
  if (!VcIsType(argv[2], VT_GeoInfo)) {
    ScriptError(600, "Expecting GeoInfo structure in VECReadGeoInfo call.");
    return NewNumberValue(0);
  }
  // Zeroed first, so the conversion never reads indeterminate memory even if the layer fills in
  // nothing.
  ProjInfo_t projection{};
  VORNQuietly([&] { GDBGetProjectionInfo(layer, &projection); });
  ProjInfoToGeoInfo(&projection, VcAddress(argv[2]), 1, 1);
  return NewNumberValue(0);
}
VORNNode* VECWriteGeoInfo(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  if (!layer) return NewNumberValue(0);
  if (!VcIsType(argv[2], VT_GeoInfo)) {
    ScriptError(600, "Expecting GeoInfo structure in VECWriteGeoInfo call.");
    return NewNumberValue(0);
  }
  // The reverse path of VECReadGeoInfo: the script's structure is converted into a local
  // ProjInfo_t, which is then given to the layer.
  ProjInfo_t projection{};
  GeoInfoToProjInfo(VcAddress(argv[2]), &projection, 1, 1);
  VORNQuietly([&] { GDBSetProjectionInfo(layer, &projection); });
  return NewNumberValue(0);
}

// ---- layers ----

VORNNode* VECClearLayer(int, VORNNode** argv) {
  if (GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1])) VORNQuietly([&] { GDBClearLayer(layer); });
  return NewNumberValue(0);
}
VORNNode* VECAddField(int argc, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  if (!layer) return NewNumberValue(0);
  static const struct {
    const char* name;
    int type;
  } kTypes[] = {{"Integer", GDB_FIELD_INTEGER},
                {"Float", GDB_FIELD_FLOAT},
                {"Double", GDB_FIELD_DOUBLE},
                {"String", GDB_FIELD_STRING},
                {"CountedInt", GDB_FIELD_COUNTED_INT}};
  // 0 stands for "no match", which works only as long as none of the GDB_FIELD constants in the
  // table is 0. The comparison ignores case, so "countedint" is accepted too.
  int type = 0;
  for (const auto& t : kTypes)
    if (strcasecmp(VcText(argv[3]), t.name) == 0) type = t.type;
  if (!type) {
    ScriptError(608, "Unrecognised field type `%s'.\n", VcText(argv[3]));
    return NewNumberValue(0);
  }
  int index = -1;
  VORNQuietly([&] { index = GDBAddField(layer, VcText(argv[2]), type, nullptr); });
  // The format is optional and applies only to a field that was really added; the index is checked
  // against the layer before its definition is changed.
  if (index >= 0 && argc >= 5 && index < layer->nFields) {
    GDBDefn& defn = layer->pasFieldDefn[index];
    std::free(defn.pszFormat);
    // The format is released with free, so the new one must be a malloc copy. The argument's own
    // text belongs to its node and can't be stored directly.
    defn.pszFormat = strdup(VcText(argv[4]));
  }
  // Back to the script's numbering from 1. A failed add leaves index at -1 and so returns 0, which
  // VcField would reject as a field number.
  return NewNumberValue(index + 1);
}
VORNNode* VECCreateLayer(int argc, VORNNode** argv) {
  FILE* fp = EvalFileSpecifier(argv[0], -1);
  if (!fp) return NewNumberValue(-1);
  const char* name = argc >= 2 ? VcText(argv[1]) : "NONAME";
  GDBLayer_t* layer = nullptr;
  // Omitted trailing arguments become empty strings, while a missing name becomes "NONAME".
  VORNQuietly(
      [&] { layer = GDBCreateLayer(fp, name, argc >= 3 ? VcText(argv[2]) : "", argc >= 4 ? VcText(argv[3]) : ""); });
  if (!layer) {
    const char* file = fp2filename(fp);
    ScriptError(608, "Unable to create layer `%s' on DataSet `%s'.\n", name, file ? file : "");
    return NewNumberValue(-1);
  }
  // GDBCreateLayer returns a layer, but scripts address layers by segment number. The number is
  // found by walking the segments and comparing pointers, so this relies on GDBGetLayer returning
  // the same object for the new layer. If no segment matches, the result is -1.
  int found = -1;
  VORNQuietly([&] {
    for (int segment = GDBSegNext(fp, 116, 0); segment > 0 && found < 0; segment = GDBSegNext(fp, 116, segment))
      if (GDBGetLayer(fp, segment) == layer) found = segment;
  });
  return NewNumberValue(found);
}

// ---- queries ----

// The optional list of shapes to search among: argument at and its count
// after it; false after an error.
bool VcOldList(int argc, VORNNode** argv, int at, const char* intrinsic, const int** ids, int* count) {
  *ids = nullptr;
  *count = 0;
  // An omitted list and one without an address are the same here: ids stays null, count stays 0
  // and the call succeeds. An empty result of an earlier query therefore counts as no list given.
  if (argc <= at || !VcAddress(argv[at])) return true;
  const int size = static_cast<int>(VcCount(argv[at]));
  *ids = static_cast<const int*>(VcAddress(argv[at]));
  *count = argc > at + 1 ? VcInt(argv[at + 1]) : size;
  // The message counts arguments from 1. With at = 3 the list is argv[3] and its count argv[4],
  // which the user knows as argument 5, hence at + 2.
  if (*count < 0) {
    ScriptError(608, "Old shape count (%d) is negative in argument %d\nto %s().\n", *count, at + 2, intrinsic);
    return false;
  }
  // A smaller count is fine and limits the search to the first ids of the array; a larger one
  // would read past its end.
  if (*count > size) {
    ScriptError(608, "Old shape count (%d) is larger than the size of the\npassed array (%d) in %s().\n", *count, size,
                intrinsic);
    return false;
  }
  return true;
}

// Runs a query that returns an array and writes its length through the pointer it is given. The
// array passes to VcIdArray, which copies it into script memory and frees it, so the callable must
// return malloc memory or null.
template <class F>
VORNNode* VcQuery(GDBLayer_t* layer, F query) {
  int* found = nullptr;
  int count = 0;
  VORNQuietly([&] { found = query(&count); });
  return VcIdArray(found, count);
}

VORNNode* VECQueryAttribute(int argc, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  const int* old = nullptr;
  int oldCount = 0;
  // The layer is tested first, so a call without a layer doesn't raise a second error about its
  // list.
  if (!layer || !VcOldList(argc, argv, 3, "VECQueryAttribute", &old, &oldCount)) return VcNoIds();
  const char* text = VcText(argv[2]);
  return VcQuery(layer, [&](int* count) { return GDBQuery(layer, count, old, oldCount, text); });
}

// The position is only for the message and counts from 1, so argv[2] is reported as argument 3.
// Arrays with more than one vertex pass too.
bool VcPoint(VORNNode* v, int position, const char* intrinsic) {
  if (VcIsType(v, VT_Vertex) && VcCount(v) > 0) return true;
  ScriptError(605, "At least one Vertex needed in argument %d to %s().", position, intrinsic);
  return false;
}

// Shared by the 2D and 3D searches, which differ in the kind and in the name shown in errors.
// Unlike the other queries it returns a single id rather than an array, and -1 covers both an
// error and nothing found.
VORNNode* Nearest(int argc, VORNNode** argv, int kind, const char* intrinsic) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  const int* old = nullptr;
  int oldCount = 0;
  if (!layer || !VcPoint(argv[2], 3, intrinsic) || !VcOldList(argc, argv, 3, intrinsic, &old, &oldCount))
    return NewNumberValue(-1);
  int* found = nullptr;
  int count = 0;
  VORNQuietly([&] { found = GDBQueryLayer(layer, &count, old, oldCount, kind, VcVertices(argv[2])); });
  const int id = found && count > 0 ? found[0] : -1;
  // Only the first id goes to the script as a number, so the array is released here instead of
  // through VcScriptArray.
  std::free(found);
  return NewNumberValue(id);
}
VORNNode* VECQueryNearest(int argc, VORNNode** argv) {
  return Nearest(argc, argv, GDB_SEARCH_NEAREST, "GDBQueryNearest");
}
VORNNode* VECQueryNearest3D(int argc, VORNNode** argv) {
  return Nearest(argc, argv, GDB_SEARCH_NEAREST_3D, "GDBQueryNearest3D");
}
VORNNode* VECQueryRadius(int argc, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  const int* old = nullptr;
  int oldCount = 0;
  if (!layer || !VcPoint(argv[2], 3, "VECQueryRadius") || !VcOldList(argc, argv, 4, "VECQueryRadius", &old, &oldCount))
    return VcNoIds();
  const double radius = VcNumber(argv[3]);
  // The arguments of GDBQueryLayer after the kind depend on that kind: a vertex for the nearest
  // search, a vertex and a radius here, two vertices for the rectangle, vertices and their count
  // for the polygon. They must agree in order and type when a kind is changed.
  return VcQuery(layer, [&](int* count) {
    return GDBQueryLayer(layer, count, old, oldCount, GDB_SEARCH_RADIUS, VcVertices(argv[2]), radius);
  });
}
VORNNode* VECQueryRect(int argc, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  const int* old = nullptr;
  int oldCount = 0;
  if (!layer || !VcPoint(argv[2], 3, "VECQueryRect") || !VcPoint(argv[3], 4, "VECQueryRect") ||
      !VcOldList(argc, argv, 4, "VECQueryRect", &old, &oldCount))
    return VcNoIds();
  return VcQuery(layer, [&](int* count) {
    return GDBQueryLayer(layer, count, old, oldCount, GDB_SEARCH_RECTANGLE, VcVertices(argv[2]), VcVertices(argv[3]));
  });
}
VORNNode* VECQueryRadiusNotInList(int argc, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  // Read by the same helper as the other lists but with the opposite meaning: these ids are left
  // out of the search. They therefore go at the end of the call, count before ids, while the usual
  // list of shapes to search among is passed as null and 0.
  const int* excluded = nullptr;
  int excludedCount = 0;
  if (!layer || !VcPoint(argv[2], 3, "VECQueryRadius") ||
      !VcOldList(argc, argv, 4, "VECQueryRadiusnotInList", &excluded, &excludedCount))
    return VcNoIds();
  const double radius = VcNumber(argv[3]);
  return VcQuery(layer, [&](int* count) {
    // Comes before the search and inside the same quiet section, so it is covered by the same
    // error handling.
    GDBEnquadLayer(layer);
    return GDBQueryLayer(layer, count, nullptr, 0, GDB_SEARCH_RADIUS_EXCLUDING, VcVertices(argv[2]), radius,
                         excludedCount, excluded);
  });
}
VORNNode* VECQueryPolygon(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  // The count precedes the vertices in the argument list, and VcVertexList makes sure that the
  // array holds at least that many.
  const int count = VcInt(argv[2]);
  if (!layer || !VcVertexList(argv[3], count, "VECQueryPolygon")) return VcNoIds();
  return VcQuery(layer, [&](int* found) {
    return GDBQueryLayer(layer, found, nullptr, 0, GDB_SEARCH_POLYGON, VcVertices(argv[3]), count);
  });
}

// ---- selections ----

// The ids and their count; false after the error.
bool VcIdList(int argc, VORNNode** argv, const char* intrinsic, const int** ids, int* count) {
  // An array without an address gives size 0 and null ids, which is valid as long as no larger
  // count is asked for.
  const int size = static_cast<int>(VcCount(argv[2]));
  *ids = static_cast<const int*>(VcAddress(argv[2]));
  *count = argc >= 4 ? VcInt(argv[3]) : size;
  // A negative count is treated as 0 here, whereas VcOldList reports it as an error.
  if (*count < 0) *count = 0;
  if (*count > size) {
    ScriptError(608, "Shape id count (%d) is larger than the size of the\npassed array (%d) in %s().\n", *count, size,
                intrinsic);
    return false;
  }
  return true;
}
VORNNode* VECSetSelection(int argc, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  const int* ids = nullptr;
  int count = 0;
  if (layer && VcIdList(argc, argv, "VECSetSelection", &ids, &count))
    VORNQuietly([&] { GDBSetLayerSelection(layer, ids, count); });
  // No value node is returned on any path: this intrinsic is called for its effect alone, as is
  // VECRemoveSelection.
  return nullptr;
}
VORNNode* VECRemoveSelection(int argc, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  const int* ids = nullptr;
  int count = 0;
  // The count's error names the setter, as users know it from there.
  if (layer && VcIdList(argc, argv, "VECSetSelection", &ids, &count))
    VORNQuietly([&] { GDBRemoveLayerSelection(layer, ids, count); });
  return nullptr;
}
VORNNode* VECGetSelection(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  if (!layer) return VcNoIds();
  const int count = GDBGetLayerSelectionCount(layer);
  const int* selected = GDBGetLayerSelectionRef(layer);
  if (count <= 0 || !selected) return VcNoIds();
  // The selection belongs to the layer, and VcIdArray frees what it is given. This intermediate
  // malloc copy keeps the layer's own array from being freed.
  auto* copy = static_cast<int*>(std::malloc(static_cast<size_t>(count) * sizeof(int)));
  if (!copy) return VcNoIds();
  std::memcpy(copy, selected, static_cast<size_t>(count) * sizeof(int));
  return VcIdArray(copy, count);
}

// ---- topology and arcs ----

VORNNode* VECTopoConsistencyCheck(int argc, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  if (!layer) return nullptr;
  double tolerance = 0;
  // The default is always fetched first and then replaced if the script names a tolerance, so the
  // check never runs with the initial 0 unless that is what was asked for or supplied as the
  // default.
  GDBDefaultTopoTol(&tolerance);
  if (argc >= 3) tolerance = VcNumber(argv[2]);
  // An anonymous file: the report leaves nothing on disk.
  FILE* report = std::tmpfile();
  if (!report) return NewStringListValue(nullptr);
  // Starts as failed, so the report is handed out only if the check ran and returned success.
  int failed = 1;
  VORNQuietly([&] { failed = GDBTopoConsistencyCheck(layer, 1, &tolerance, report, nullptr) ? 0 : 1; });
  std::vector<std::string> lines;
  // The check has just written to this stream; going back to the start is also what makes it legal
  // to switch from writing to reading.
  std::rewind(report);
  char buffer[1024];
  // Each read takes at most 1023 characters, so a longer report line arrives as several list
  // entries. Only the piece that ends in a newline has it removed.
  while (std::fgets(buffer, sizeof buffer, report)) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  std::fclose(report);
  // Holds pointers into the strings of lines, so lines must not change from here until the list
  // value has been made. A blank report line is a pointer to an empty string, not null, and so
  // doesn't end the list early.
  std::vector<char*> texts;
  if (!failed)
    for (std::string& l : lines) texts.push_back(&l[0]);
  // The null marks the end of the list. After a failed check it is the only entry, and the script
  // gets an empty list.
  texts.push_back(nullptr);
  return NewStringListValue(texts.data());
}
VORNNode* VECCopyWholePolygonLayer(int argc, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  // The destination is evaluated only when the source layer exists; without either of them no
  // value is returned.
  FILE* destination = layer ? EvalFileSpecifier(argv[2], -1) : nullptr;
  if (!destination) return nullptr;
  int result = 0;
  VORNQuietly([&] {
    // The source is named by its file and segment rather than by the layer pointer. The optional
    // fourth argument is 0 when omitted.
    result = GDBCopyWholePolygonLayer(layer->fp, layer->nSegment, destination, argc >= 4 ? VcInt(argv[3]) : 0, nullptr);
  });
  return NewNumberValue(result);
}
VORNNode* VECCreateNodeLayer(int, VORNNode** argv) {
  GDBLayer_t* arcs = GetScriptVectorLayer(argv[0], argv[1]);
  // The second layer is looked up only after the first was found, so one bad call gives one error,
  // and testing nodes alone is enough to know that both exist.
  GDBLayer_t* nodes = arcs ? GetScriptVectorLayer(argv[2], argv[3]) : nullptr;
  if (!nodes) return nullptr;
  VORNQuietly([&] { GDBCreateNodesForIntrinsic(arcs, nodes); });
  return NewNumberValue(0);
}
VORNNode* VECSplitShape(int, VORNNode** argv) {
  GDBLayer_t* layer = GetScriptVectorLayer(argv[0], argv[1]);
  if (!layer) return nullptr;
  if (!VcIsType(argv[4], VT_Vertex)) {
    ScriptError(600, "Illegal Vertex passed to VECSplitShape().\n");
    return nullptr;
  }
  // Exactly one is required, since GDBSplitShape gets a bare pointer with no count beside it.
  if (VcCount(argv[4]) != 1) {
    ScriptError(605, "Vertex count (%d) should be 1 for VECSplitShape().\n", static_cast<int>(VcCount(argv[4])));
    return nullptr;
  }
  int result = 0;
  VORNQuietly([&] { result = GDBSplitShape(layer, VcInt(argv[2]), VcInt(argv[3]), VcVertices(argv[4])); });
  return NewNumberValue(result);
}
VORNNode* VECFindDistanceToArc(int, VORNNode** argv) {
  // Works on plain Vertex arrays, without a file or layer. An argument error returns 0 and leaves
  // the closest point and position of the previous search as they were.
  if (!VcIsType(argv[0], VT_Vertex)) {
    ScriptError(600, "Illegal Vertex passed to VECFindDistanceToArc().\n");
    return NewNumberValue(0);
  }
  if (VcCount(argv[0]) != 1) {
    ScriptError(605, "Vertex count (%d) should be 1 for first arg to VECFindDistanceToArc().\n",
                static_cast<int>(VcCount(argv[0])));
    return NewNumberValue(0);
  }
  if (!VcIsType(argv[1], VT_Vertex)) {
    ScriptError(600, "Illegal Vertex array passed to VECFindDistanceToArc().\n");
    return NewNumberValue(0);
  }
  // The starting value is returned if the search sets no distance, which tells it apart from a
  // real distance of 0.
  double distance = -1;
  int vertex = -1;
  // Stores the point and its position for the two intrinsics below, replacing those of the search
  // before. The vertex index the search also reports is not kept.
  gClosestPoint = GDBFindClosestFromArray(*VcVertices(argv[0]), VcVertices(argv[1]), static_cast<int>(VcCount(argv[1])),
                                          &gClosestPosition, &distance, &vertex);
  return NewNumberValue(distance);
}
// Hands out the stored pointer itself, not a copy, as an array of one vertex.
VORNNode* VECFindClosestOnArc(int, VORNNode**) { return NewPointerValue(VT_Vertex, 1, gClosestPoint); }
VORNNode* VECFindClosestPositionOnArc(int, VORNNode**) { return NewNumberValue(gClosestPosition); }

}  // namespace

// Letters in a signature stand in argv order: F for a file, N for a number, S for a string and
// R(...) for an array or structure of the named type. Arguments after "!" may be left out, so the
// handlers test argc before they read them. Change a signature and its handler's indexes together.
void RegisterVectorIntrinsics() {
  static const struct {
    const char* name;
    VORNIntrinsicHandler handler;
    const char* signature;
  } kList[] = {{"VECNextShape", VECNextShape, "FNN"},
               {"VECCreateShape", VECCreateShape, "FN!N"},
               {"VECGetVertices", VECGetVertices, "FNN"},
               {"VECDeleteShape", VECDeleteShape, "FNN"},
               {"VECSetVertices", VECSetVertices, "FNNNR(Vertex)"},
               {"VECGetField", VECGetField, "FNNN"},
               {"VECSetField", VECSetField, "FNNN "},
               {"VECGetLayerName", VECGetLayerName, "FN"},
               {"VECGetLayerDesc", VECGetLayerDesc, "FN"},
               {"VECGetFieldName", VECGetFieldName, "FNN"},
               {"VECGetFieldDesc", VECGetFieldDesc, "FNN"},
               {"VECGetFieldType", VECGetFieldType, "FNN"},
               {"VECGetFieldCount", VECGetFieldCount, "FN"},
               {"VECReadGeoInfo", VECReadGeoInfo, "FNR(Geoinfo)"},
               {"VECWriteGeoInfo", VECWriteGeoInfo, "FNR(Geoinfo)"},
               {"VECClearLayer", VECClearLayer, "FN"},
               {"VECAddField", VECAddField, "FNSS!S "},
               {"VECCreateLayer", VECCreateLayer, "F!SSS"},
               {"VECGetFieldFormat", VECGetFieldFormat, "FNN"},
               {"VECQueryAttribute", VECQueryAttribute, "FNS!R(integer)N"},
               {"VECAttributeQuery", VECQueryAttribute, "FNS!R(integer)N"},
               {"VECQueryNearest", VECQueryNearest, "FNR(Vertex)!R(integer)N"},
               {"VECQueryNearest3D", VECQueryNearest3D, "FNR(Vertex)!R(integer)N"},
               {"VECQueryRadius", VECQueryRadius, "FNR(Vertex)N!R(integer)N"},
               {"VECQueryRect", VECQueryRect, "FNR(Vertex)R(Vertex)!R(integer)N"},
               {"VECQueryRadiusNotInList", VECQueryRadiusNotInList, "FNR(Vertex)NR(integer)N"},
               {"VECQueryPolygon", VECQueryPolygon, "FNNR(Vertex)"},
               {"VECSetSelection", VECSetSelection, "FNR(integer)!N"},
               {"VECRemoveSelection", VECRemoveSelection, "FNR(integer)!N"},
               {"VECGetSelection", VECGetSelection, "FN"},
               {"VECTopoConsistencyCheck", VECTopoConsistencyCheck, "FN!N"},
               {"VECCopyWholePolygonLayer", VECCopyWholePolygonLayer, "FNF!N"},
               {"VECCreateNodeLayer", VECCreateNodeLayer, "FNFN"},
               {"VECSplitShape", VECSplitShape, "FNNNR(Vertex)"},
               {"VECFindDistanceToArc", VECFindDistanceToArc, "R(Vertex)R(Vertex)"},
               {"VECFindClosestOnArc", VECFindClosestOnArc, ""},
               {"VECFindClosestPositionOnArc", VECFindClosestPositionOnArc, ""}};
  // Two names may share a handler: VECAttributeQuery and VECQueryAttribute both run the same one,
  // and its errors use the latter name.
  for (const auto& e : kList) AddIntrinsic(e.name, e.handler, e.signature);
}
