// Building a mapping in passes (same name and type, then same name between numeric types) and remapping a record.
#include "base/gdb/vector/fieldmapping.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/debug.h"

namespace {

bool SameName(const GDBDefn& a, const GDBDefn& b) {
  return a.pszName && b.pszName && strcasecmp(a.pszName, b.pszName) == 0;
}

bool Compatible(int a, int b) { return GDBIsNumericType(a) && GDBIsNumericType(b); }

// Assigns to each unassigned destination field every free source field
// that matches; like the passes it serves, the scan does not stop at the
// first hit, so the last match feeds the field and the earlier ones are
// used up.
template <typename Match>
void Pass(const GDBDefn* source, int sourceCount, const GDBDefn* destination, int destinationCount, int* mapping,
          bool* used, Match match) {
  for (int d = 0; d < destinationCount; ++d) {
    if (mapping[d] != -1) continue;
    for (int s = 0; s < sourceCount; ++s)
      if (!used[s] && match(source[s], destination[d])) {
        mapping[d] = s;
        used[s] = true;
      }
  }
}

}  // namespace

int* GDBGetDefnStructureMapping(const GDBDefn* source, int sourceCount, const GDBDefn* destination,
                                int destinationCount) {
  if (sourceCount < 0) sourceCount = 0;
  if (destinationCount < 0) destinationCount = 0;
  int* mapping = static_cast<int*>(std::malloc(sizeof(int) * (destinationCount > 0 ? destinationCount : 1)));
  bool* used = static_cast<bool*>(std::calloc(sourceCount > 0 ? sourceCount : 1, sizeof(bool)));
  for (int d = 0; d < destinationCount; ++d) mapping[d] = -1;
  Pass(source, sourceCount, destination, destinationCount, mapping, used,
       [](const GDBDefn& s, const GDBDefn& d) { return SameName(s, d) && s.nType == d.nType; });
  Pass(source, sourceCount, destination, destinationCount, mapping, used,
       [](const GDBDefn& s, const GDBDefn& d) { return SameName(s, d) && Compatible(s.nType, d.nType); });
  // Fields of the same type under another name are only reported: a
  // guess by type could put values in the wrong column.
  for (int d = 0; d < destinationCount; ++d) {
    if (mapping[d] != -1) continue;
    for (int pass = 0; pass < 2; ++pass)
      for (int s = 0; s < sourceCount; ++s) {
        bool fits =
            pass == 0 ? source[s].nType == destination[d].nType : Compatible(source[s].nType, destination[d].nType);
        if (!used[s] && fits)
          Debug("Ignoring type match for fields %s from source and %s from destination.\n",
                source[s].pszName ? source[s].pszName : "", destination[d].pszName ? destination[d].pszName : "");
      }
  }
  std::free(used);
  bool identity = sourceCount == destinationCount;
  for (int d = 0; identity && d < destinationCount; ++d) identity = mapping[d] == d;
  if (identity) {
    std::free(mapping);
    return nullptr;
  }
  return mapping;
}

int* GDBGetLayerStructureMapping(const GDBLayer_t* source, const GDBLayer_t* destination) {
  if (!source || !destination) return nullptr;
  return GDBGetDefnStructureMapping(source->pasFieldDefn, source->nFields, destination->pasFieldDefn,
                                    destination->nFields);
}

void GDBRemapRecord(const GDBLayer_t* source, const GDBLayer_t* destination, const int* mapping, GDBShape* shape) {
  if (!mapping || !source || !destination || !shape) return;
  int count = destination->nFields;
  GDBField* record = count > 0 ? static_cast<GDBField*>(std::calloc(count, sizeof(GDBField))) : nullptr;
  const GDBField* from = shape->pasRecord;
  for (int d = 0; d < count; ++d) {
    const GDBDefn& to = destination->pasFieldDefn[d];
    int s = mapping[d];
    bool fed = s >= 0 && s < source->nFields && from;
    int fromType = fed ? source->pasFieldDefn[s].nType : 0;
    if (!fed) {
      record[d] = GDBFieldCopy(to.nType, &to.uDefault);
    } else if (to.nType == GDB_FIELD_STRING) {
      record[d].s = strdup(fromType == GDB_FIELD_STRING && from[s].s ? from[s].s : "");
    } else if (to.nType == GDB_FIELD_COUNTED_INT) {
      if (fromType == GDB_FIELD_COUNTED_INT && from[s].l) {
        record[d].l = GDBCountedIntListCopy(from[s].l);
      } else {
        record[d].l = static_cast<int32_t*>(std::calloc(1, sizeof(int32_t)));
      }
    } else if (GDBIsNumericType(to.nType)) {
      GDBStoreNumber(to.nType, &record[d], GDBFieldNumber(fromType, from[s]));
    } else {
      record[d] = to.uDefault;
    }
  }
  GDBRecordFree(source, shape->pasRecord);
  shape->pasRecord = record;
}
