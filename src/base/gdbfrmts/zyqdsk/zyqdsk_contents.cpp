// Checks shared by the operations on typed segment contents.
#include "base/gdbfrmts/zyqdsk/zyqdsk_contents.h"

#include <cstdlib>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_orbits.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"

// Guards the operations on typed segment contents. A caller first turns its handle into a record,
// then checks that a write is allowed, then makes the segment's entry current and compares its
// state and type. The checks return no status: a failure is raised through the error functions.
// The last function ties the content operations to the driver record.
IDBFileInfo* idbContentFile(FILE* fp) {
  if (!fp || !fpValidate(fp) || fp2type(fp) != IDB_FORMAT) IMPErrChar(46, IMP_ERROR, "idb_fp", fp2name(fp));
  return idbRecord(fp, 46, "idb_fp");
}

// Func values other than 1 pass, even on a file opened read-only.
void idbRequireUpdate(FILE* fp, const IDBFileInfo* info, int func) {
  if (func == 1 && info->access != 1) IMPErrChar(46, IMP_ERROR, "idb_fp", fp2name(fp));
}

void idbRequireSegment(FILE* fp, int segment, int type, const char* name) {
  idbSegUpdate(fp, segment);
  const IDBFileInfo* info = idbRecord(fp, 46, "idb_fp");
  const bool inUse = info->curSegState == 'A' || info->curSegState == 'L';
  // States 'A' and 'L' both count as in use.
  if (!inUse || info->curSegType != type) IDBSegCheck(fp, &segment, 1, type, name);
  // A type 213 segment passes the check for 214; callers that want 214
  // alone say so themselves.
  if (info->curSegType != type) IMPErrInt(20, IMP_ERROR, name, segment, 1);
}

void idbContentDamaged(FILE* fp, int segment) {
  IMPError(177, IMP_ERROR,
           NLSLookup("@ZYQDSKSegmentDamaged_SEG_FLN_:Segment %d of the ZYQDSK file %s is damaged:\nits contents "
                     "contradict themselves.\n"),
           segment, fp2name(fp));
  // The function is declared noreturn, so control must not run off its end even if IMPError came
  // back.
  std::abort();
}

void idbFillContentSlots(GDBInfo_s* info) {
  info->LutIO = IDBLutIO;
  info->PctIO = IDBPctIO;
  info->BreakPointLutIO = IDBBreakPointLutIO;
  info->BreakPointPctIO = IDBBreakPointPctIO;
  info->GcpIO = IDBGDBGcpIO;
  info->BitmapIO = IDBBitmapIO;
  info->ArrayIO = IDBArrayIO;
  info->SatEphemerisIO = IDBSatEphemerisIO;
}
