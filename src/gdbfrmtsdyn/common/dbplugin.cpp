// The pieces both database plug-ins use on the data access layer's records.
#include "gdbfrmtsdyn/common/dbplugin.h"

#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

// Small helpers that keep layer-record texts on the malloc heap, test for fields by name and pass
// a projection's georeferencing string through DecodeGeosys.
char* DBHeapCopy(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void DBSetText(GDBField* field, const std::string& text) {
  std::free(field->s);
  field->s = DBHeapCopy(text);
}

bool DBHasFields(const GDBLayer_t* layer, const char* a, const char* b) {
  return GDBGetFieldIndex(layer, a) >= 0 && (!b || GDBGetFieldIndex(layer, b) >= 0);
}

int DBNormaliseGeosys(ProjInfo_t* projection) {
  // Eight bytes longer than the record's string and zero-filled; the copy back takes the string's
  // size less one, and the terminator is set by hand.
  char normalised[sizeof projection->geosys + 8] = {};
  const int code = DecodeGeosys(projection->geosys, normalised);
  std::memcpy(projection->geosys, normalised, sizeof projection->geosys - 1);
  projection->geosys[sizeof projection->geosys - 1] = '\0';
  return code;
}
