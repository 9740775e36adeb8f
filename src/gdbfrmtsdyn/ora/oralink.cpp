// oralink: tables and views of a spatial database reached by "ORA:" names.
// The stub driver of format 70 loads this module and calls ORAFULLRegister
// with its record; ORATableExists is its probe of table names.
#include "gdbfrmtsdyn/ora/orarecords.h"

namespace {

// The Delete slot: the failure of a deletion is reported on its way.
int DeleteTable(const char* path) {
  ORADeleteTable(path);
  return 1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) GDBInfo_s* ORAFULLRegister(GDBInfo_s* record) {
  if (!record) return record;
  record->Open = ORAOpen;
  record->Close = ORAClose;
  record->SegNext = ORASegNext;
  record->GetLayer = ORAGetLayer;
  record->MetaDataIO = ORAMetaDataIO;
  record->QuerySlotB = reinterpret_cast<GDBGenericSlot>(ORALayerList);
  record->ListFieldNames = ORAListFieldsNames;
  record->Delete = DeleteTable;
  record->GetNextShapeId = ORAGetNextShapeId;
  record->GetShape = ORAGetShape;
  record->GetProjectionInfo = ORAGetProjectionInfo;
  record->ProjectionIO = ORAProjectionIO;
  record->CreateShape = ORACreateShape;
  record->SetShape = ORASetShape;
  record->ClearLayer = ORAClearLayer;
  record->Create = ORACreate;
  record->AddField = ORAAddField;
  record->Sync = ORASync;
  return record;
}

extern "C" __attribute__((visibility("default"))) int ORATableExists(const char* name) {
  return ORATableExistsBody(name);
}
