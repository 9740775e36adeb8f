// The key index as an array of key and id entries, sorted exactly and searched within the type's tolerance; for a
// driver that answers attribute queries itself, each lookup becomes a query instead.
#include "base/gdb/vector/keyindex.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdbquery.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/heap.h"
#include "base/low/utilities.h"

namespace {

double Tolerance(int type) { return type == GDB_KEY_FLOAT ? 0.0001 : 1e-7; }

bool IsReal(int type) { return type == GDB_KEY_FLOAT || type == GDB_KEY_DOUBLE; }

double Real(int type, const GDBField& key) { return type == GDB_KEY_FLOAT ? key.f : key.d; }

// Exact order: tolerant equality is not transitive, so the entries are
// sorted exactly and lookups search the tolerance window.
bool Before(int type, const GDBKeyIndexEntry_t& a, const GDBKeyIndexEntry_t& b) {
  switch (type) {
    case GDB_KEY_FLOAT:
      return a.uKey.f < b.uKey.f;
    case GDB_KEY_DOUBLE:
      return a.uKey.d < b.uKey.d;
    case GDB_KEY_STRING:
      return strcasecmp(a.uKey.s ? a.uKey.s : "", b.uKey.s ? b.uKey.s : "") < 0;
    default:
      return a.uKey.i < b.uKey.i;
  }
}

// The key as the index keeps it; null text for a text index without text.
struct Probe {
  double real = 0;
  const char* text = "";
  int32_t integer = 0;
};

Probe MakeProbe(int indexType, const GDBField& key, int keyType) {
  Probe p;
  if (indexType == GDB_KEY_STRING) {
    p.text = key.s ? key.s : "";
  } else if (IsReal(indexType)) {
    p.real = keyType == GDB_KEY_INTEGER ? key.i : keyType == GDB_KEY_FLOAT ? key.f : key.d;
    if (keyType == indexType) p.real = Real(indexType, key);
  } else {
    p.integer = keyType == GDB_KEY_INTEGER ? key.i : static_cast<int32_t>(keyType == GDB_KEY_FLOAT ? key.f : key.d);
  }
  return p;
}

// <0, 0 or >0 as the entry's key lies below, at or above the probe.
int Compare(int type, const GDBKeyIndexEntry_t& e, const Probe& p) {
  if (IsReal(type)) {
    const double v = Real(type, e.uKey);
    if (std::fabs(v - p.real) < Tolerance(type)) return 0;
    return v < p.real ? -1 : 1;
  }
  if (type == GDB_KEY_STRING) return strcasecmp(e.uKey.s ? e.uKey.s : "", p.text);
  return e.uKey.i < p.integer ? -1 : e.uKey.i > p.integer ? 1 : 0;
}

void Append(GDBKeyIndex_t* index, const GDBField& key, int id) {
  if (index->nEntries + 2 >= index->nCapacity) {
    index->nCapacity = index->nCapacity < 10 ? 10 : static_cast<int>(index->nCapacity * 1.3);
    index->pasEntries = static_cast<GDBKeyIndexEntry_t*>(
        std::realloc(index->pasEntries, sizeof(GDBKeyIndexEntry_t) * static_cast<size_t>(index->nCapacity)));
  }
  GDBKeyIndexEntry_t& e = index->pasEntries[index->nEntries++];
  e.uKey = key;
  if (index->nKeyType == GDB_KEY_STRING) e.uKey.s = _HString(key.s);
  e.nShapeId = id;
}

void Sort(GDBKeyIndex_t* index) {
  const int type = index->nKeyType;
  std::stable_sort(index->pasEntries, index->pasEntries + index->nEntries,
                   [type](const GDBKeyIndexEntry_t& a, const GDBKeyIndexEntry_t& b) { return Before(type, a, b); });
  index->bSorted = 1;
}

void ClearEntries(GDBKeyIndex_t* index) {
  if (index->nKeyType == GDB_KEY_STRING)
    for (int i = 0; i < index->nEntries; ++i) std::free(index->pasEntries[i].uKey.s);
  std::free(index->pasEntries);
  index->pasEntries = nullptr;
  index->nEntries = index->nCapacity = 0;
}

// A text put between single quotes so that the query lexer reads it back
// as it is: a quote or a backslash in it cannot end the text early.
std::string Quoted(const char* text) {
  std::string out;
  for (const char* c = text ? text : ""; *c; ++c) {
    if (*c == '\'' || *c == '\\') out.push_back('\\');
    out.push_back(*c);
  }
  return out;
}

int Delegated(GDBKeyIndex_t* index, const GDBField& key, int keyType) {
  std::string query;
  if (index->nKeyType == GDB_KEY_STRING) {
    // The format holds the field name and one quoted %s.
    query = MkName(index->pszQueryFormat, Quoted(key.s).c_str());
  } else if (IsReal(index->nKeyType)) {
    query = MkName(index->pszQueryFormat, MakeProbe(GDB_KEY_DOUBLE, key, keyType).real);
  } else {
    query = MkName(index->pszQueryFormat, MakeProbe(GDB_KEY_INTEGER, key, keyType).integer);
  }
  int count = 0;
  int* ids = GDBQuery(index->psLayer, &count, nullptr, 0, query.c_str());
  const int id = ids && count > 0 ? ids[0] : -1;
  std::free(ids);
  return id;
}

}  // namespace

char* GDBKeyIndexQueryFormat(const char* fieldName, const char* displayFormat, int isText) {
  std::string conversion = "%";
  const char* f = displayFormat ? displayFormat : (isText ? "%s" : "%d");
  if (*f == '%') ++f;
  for (; *f && *f != '.'; ++f)
    if (*f != '-' && !(*f >= '0' && *f <= '9')) conversion.push_back(*f);
  conversion += f;
  // The field name is put in as it is; a literal "%" in it is doubled so
  // the one conversion stays the only one.
  std::string name;
  for (const char* c = fieldName ? fieldName : ""; *c; ++c) {
    name.push_back(*c);
    if (*c == '%') name.push_back('%');
  }
  std::string format = name + (isText ? " = '" + conversion + "'" : " = " + conversion);
  return _HString(format.c_str());
}

GDBKeyIndex_t* GDBKeyIndexInit() {
  GDBKeyIndex_t* index = static_cast<GDBKeyIndex_t*>(std::calloc(1, sizeof(GDBKeyIndex_t)));
  index->nKeyType = GDB_KEY_INTEGER;
  return index;
}

int GDBKeyIndexCreateFromLayer(GDBKeyIndex_t* index, GDBLayer_t* layer, int field, int sort) {
  if (!index || !layer) return 0;
  int type = GDB_KEY_INTEGER;
  if (field != -1) {
    type = GDBGetFieldType(layer, field);
    if (type == 0 || type == GDB_FIELD_COUNTED_INT) return 0;
  }
  ClearEntries(index);
  std::free(index->pszQueryFormat);
  index->pszQueryFormat = nullptr;
  index->psLayer = nullptr;
  index->bSorted = 0;
  index->nKeyType = type;

  const GDBInfo_s* driver = layer->psInfo;
  if (driver && driver->Caps.QueryPushDown && driver->AttributeQuery) {
    index->psLayer = layer;
    // Shape-id keys are asked for under the name the queries know them by.
    const char* name = GDBGetFieldName(layer, field);
    index->pszQueryFormat =
        GDBKeyIndexQueryFormat(name, field == -1 ? "%d" : GDBGetFieldFormat(layer, field), type == GDB_KEY_STRING);
    return 1;
  }

  int skipped = 0;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    GDBField key;
    key.d = 0;
    if (field == -1) {
      key.i = id;
    } else {
      // A shape without a record is not accounted for: the index is then
      // incomplete and its users search for themselves.
      const GDBField* value = GDBGetFieldValue(layer, id, field);
      if (!value) continue;
      key = *value;
      bool noData;
      switch (type) {
        case GDB_KEY_FLOAT:
          noData = key.f == GDBGetQuickFieldNoDataFloat(layer, field);
          break;
        case GDB_KEY_DOUBLE:
          noData = key.d == GDBGetQuickFieldNoDataDouble(layer, field);
          break;
        case GDB_KEY_STRING: {
          const char* none = GDBGetQuickFieldNoDataString(layer, field);
          noData = key.s && none && strcasecmp(key.s, none) == 0;
          break;
        }
        default:
          noData = key.i == GDBGetQuickFieldNoDataInteger(layer, field);
      }
      if (noData) {
        ++skipped;
        continue;
      }
    }
    Append(index, key, id);
  }
  if (sort) Sort(index);
  return skipped + index->nEntries == GDBGetNumShapes(layer) ? 1 : 0;
}

int GDBKeyIndexAddShapeId(GDBKeyIndex_t* index, const GDBField* key, int id, int sort) {
  if (!index || !key) return 0;
  Append(index, *key, id);
  if (sort) Sort(index);
  return 1;
}

int GDBKeyIndexGetShapeId(GDBKeyIndex_t* index, const GDBField* key, int keyType, int* unique) {
  if (!index || !key) return -1;
  if (index->pszQueryFormat) return Delegated(index, *key, keyType);
  const int type = index->nKeyType;
  const Probe probe = MakeProbe(type, *key, keyType);
  const GDBKeyIndexEntry_t* begin = index->pasEntries;
  const GDBKeyIndexEntry_t* end = begin + index->nEntries;
  if (!index->bSorted) {
    for (const GDBKeyIndexEntry_t* e = begin; e != end; ++e)
      if (Compare(type, *e, probe) == 0) return e->nShapeId;
    return -1;
  }
  const GDBKeyIndexEntry_t* first = std::lower_bound(
      begin, end, probe, [type](const GDBKeyIndexEntry_t& e, const Probe& p) { return Compare(type, e, p) < 0; });
  if (first == end || Compare(type, *first, probe) != 0) return -1;
  if (unique) *unique = first + 1 == end || Compare(type, first[1], probe) != 0 ? 1 : 0;
  return first->nShapeId;
}

int GDBKeyIndexType(const GDBKeyIndex_t* index) { return index ? index->nKeyType : 0; }

int GDBKeyIndexNumOfShapes(const GDBKeyIndex_t* index) {
  if (!index || index->pszQueryFormat) return -1;
  return index->nEntries;
}

void GDBKeyIndexFree(GDBKeyIndex_t* index) {
  if (!index) return;
  ClearEntries(index);
  std::free(index->pszQueryFormat);
  std::free(index);
}
