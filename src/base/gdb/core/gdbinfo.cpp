// The format table: registration with the default capability words, lookup by format number or open handle, and
// the release of the records at exit.
#include "base/gdb/core/gdbinfo.h"

#include <cstdlib>

#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"

namespace {

GDBInfo_s* gFormats[GDB_MAX_FORMATS];
bool gInitialised = false;

void FreeFormats() {
  gInitialised = false;
  for (GDBInfo_s*& record : gFormats) {
    std::free(record);
    record = nullptr;
  }
}

}  // namespace

GDBInfo_s* GDBRegister(int format) {
  if (!gInitialised) {
    if (!IMPRegisteredForExit(FreeFormats)) IMPAtExit(FreeFormats);
    for (GDBInfo_s*& record : gFormats) record = nullptr;
    gInitialised = true;
  }
  if (format < 0 || format >= GDB_MAX_FORMATS) return nullptr;
  if (gFormats[format]) return nullptr;
  auto* record = static_cast<GDBInfo_s*>(std::calloc(1, sizeof(GDBInfo_s)));
  record->ShortName[0] = '\0';
  record->Description = "";
  GDBCaps_t& caps = record->Caps;
  caps.HasGeometry = 1;
  caps.HasAttributes = 1;
  caps.CapWord6 = 1;
  caps.CapWord16 = 1;
  caps.MaxChannels = -1;
  caps.CapWord23 = 1;
  caps.MetadataWhenReadOnly = 1;
  gFormats[format] = record;
  return record;
}

GDBInfo_s* GDBGetFormatInfo(int format) {
  if (!gInitialised) return nullptr;
  if (format < 0 || format >= GDB_MAX_FORMATS)
    IMPError(11, IMP_ERROR,
             NLSLookup("@GDBGetFormatInfoFor_NUM_OutRangeTblSize_NUM_:Call to GDBGetFormatInfo() for an FL_ code "
                       "(%d) that is\noutside the range of the current table size (%d).\n"),
             format, static_cast<int>(GDB_MAX_FORMATS));
  return gFormats[format];
}

GDBInfo_s* GDBHandleInfo(FILE* fp, int badHandleError) {
  if (!fp || !fpValidate(fp)) IMPErrChar(badHandleError, IMP_ERROR, "fp", "");
  int format = fp2type(fp);
  if (format < 0 || format >= GDB_MAX_FORMATS) return nullptr;
  return GDBGetFormatInfo(format);
}

GDBInfo_s* GDBRequireHandleInfo(FILE* fp, int badHandleError) {
  GDBInfo_s* info = GDBHandleInfo(fp, badHandleError);
  if (!info) IMPErrChar(11, IMP_ERROR, "fp", fp2name(fp));
  return info;
}
