// oralink: tables and views of a spatial database reached by "ORA:" names.
// The stub driver of format 70 loads this module and calls ORAFULLRegister
// with its record; ORATableExists is its probe of table names.
#include "gdbfrmtsdyn/ora/orarecords.h"

extern "C" __attribute__((visibility("default"))) GDBInfo_s* ORAFULLRegister(GDBInfo_s* record) {
  if (!record) return record;
  record->QuerySlotB = reinterpret_cast<GDBGenericSlot>(ORALayerList);
  record->ListFieldNames = ORAListFieldsNames;
  return record;
}

extern "C" __attribute__((visibility("default"))) int ORATableExists(const char* name) {
  return ORATableExistsBody(name);
}
