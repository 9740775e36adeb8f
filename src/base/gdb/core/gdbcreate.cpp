// Creating and deleting data sets through the format's driver, each check in a fixed order, and the format's
// creation option lists.
#include "base/gdb/core/gdbcreate.h"

#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"

namespace {

// Null for a number outside the table as well as for one without a driver, so callers need only
// one test.
GDBInfo_s* RecordOf(int format) { return format >= 0 && format < GDB_MAX_FORMATS ? GDBGetFormatInfo(format) : nullptr; }

// The creation itself, inside the caller's trap. The checks come in a
// fixed order and each is fatal, so only the first fault is reported.
FILE* CreateDataSet(int format, const char* name, int pixels, int lines, int bands, int dataType, const char* options) {
  GDBInfo_s* info = RecordOf(format);
  // The code below uses info without a further test; it relies on a fatal IMPError leaving the
  // function for the trap in GDBCreate.
  if (!info || !info->Create)
    IMPError(338, IMP_FATAL, NLSLookup("@GDBCreateFileType_NUM_:GDBCreate:file_type: %d"), format);
  if (pixels < 1) IMPError(162, IMP_FATAL, NLSLookup("@GDBCreatePixel_NUM_:GDBCreate:pixels: %d"), pixels);
  if (lines < 1) IMPError(163, IMP_FATAL, NLSLookup("@GDBCreateLines_NUM_:GDBCreate:lines: %d"), lines);
  // Zero passes, unlike for pixels and lines. A call with 0 pixels, 0 lines and -1 bands reports
  // error 162 only.
  if (bands < 0) IMPError(49, IMP_FATAL, NLSLookup("@GDBCreateBands_NUM_:GDBCreate:bands: %d"), bands);
  if (dataType < 1 || dataType > 4)
    IMPError(22, IMP_FATAL, NLSLookup("@GDBCreateDataType_NUM_:GDBCreate:data_type: %d"), dataType);

  // Data-source names may carry a password: traces and messages show it
  // hidden.
  std::string shown = GDBMaskPassword(name);
  Debug("<GDBCreate(%s,%s,%d,%d,%d,%d,%s)>\n", info->ShortName, shown.c_str(), pixels, lines, bands, dataType, options);
  // The driver gets the real name; the masked copy serves only the trace and the error message.
  FILE* fp = info->Create(name, pixels, lines, bands, dataType, options);
  if (!fp || !fpValidate(fp))
    IMPError(46, IMP_FATAL,
             NLSLookup("@GDBCreate_FLN_NotValidPointer:GDBCreate(%s) did not return a valid file pointer\n"),
             shown.c_str());

  // Until GDBAdoptHandle is through, the guard owns the new handle and closes it if an error is
  // raised. Clearing guard.fp then passes the handle to the caller still open.
  GDBCloseOnFailure guard;
  guard.fp = fp;
  GDBAdoptHandle(fp);
  guard.fp = nullptr;
  return fp;
}

void DeleteDataSet(int format, const char* path) {
  GDBInfo_s* info = RecordOf(format);
  // The Delete slot takes precedence, and an error it raises ends the call with the side file
  // still in place.
  if (info && info->Delete) {
    info->Delete(path);
  } else if (DKCheck(path)) {
    // A file that cannot be deleted keeps its side file. A path with no file at all skips this
    // branch, and its side file is still looked for.
    if (!DKDelete(path)) return;
  }
  // HeapText frees the name that FindAuxFile returns; an empty one means there is no side file to
  // delete.
  HeapText side(FindAuxFile(path));
  if (side) DKDelete(side.get());
}

}  // namespace

FILE* GDBCreate(int format, const char* name, int pixels, int lines, int bands, int dataType, const char* options) {
  // Nulls become empty strings, so the trace and the driver's Create slot are handed real strings.
  if (!name) name = "";
  if (!options) options = "";
  FILE* fp = nullptr;
  // An error anywhere in the creation, the driver's own included, ends here as a null handle.
  if (!IMPTrap([&] { fp = CreateDataSet(format, name, pixels, lines, bands, dataType, options); })) return nullptr;
  return fp;
}

void GDBDelete(int format, const char* path) {
  if (!path) return;
  IMPTrap([&] { DeleteDataSet(format, path); });
}

StringList GDBGetOptionKeywords(int format) {
  GDBInfo_s* info = RecordOf(format);
  return info && info->GetOptionKeywords ? info->GetOptionKeywords() : nullptr;
}

// The keyword is passed to the driver as given; the answer for one it does not know is the
// driver's choice.
StringList GDBGetOptionKeywordValues(int format, const char* keyword) {
  GDBInfo_s* info = RecordOf(format);
  return info && info->GetOptionKeywordValues ? info->GetOptionKeywordValues(keyword) : nullptr;
}

const char* GDBGetOptionKeywordDefaultValue(int format, const char* keyword) {
  GDBInfo_s* info = RecordOf(format);
  return info && info->GetOptionKeywordDefault ? info->GetOptionKeywordDefault(keyword) : nullptr;
}
