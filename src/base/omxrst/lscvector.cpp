#include "base/omxrst/lscvector.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/gdblayer.h"

char* LSCGenerateUniqueGDBFieldName(const GDBLayer_t* layer) {
  char name[16];
  for (int i = 0;; ++i) {
    std::snprintf(name, sizeof name, "%08d", i);
    if (!layer || GDBGetFieldIndex(layer, name) < 0) return strdup(name);
  }
}

int LSCGetGDBSize(const GDBShape* shape, const GDBLayer_t* layer) {
  if (!shape) return 0;
  int64_t size = int64_t{24} * shape->nVertices;
  if (layer && shape->pasRecord) {
    for (int i = 0; i < layer->nFields; ++i) {
      size += 8;
      const int type = layer->pasFieldDefn[i].nType;
      if (type == GDB_FIELD_STRING && shape->pasRecord[i].s)
        size += static_cast<int64_t>(std::strlen(shape->pasRecord[i].s)) + 1;
      else if (type == GDB_FIELD_COUNTED_INT)
        size += 4;
    }
  }
  return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
}

