/*
 * Reads and edits the metadata of a file's segments through the driver's MetaDataIO slot. Single
 * entries are changed by reading the whole list, editing it in memory and writing it back only if
 * something changed. A format without that slot counts as having no metadata rather than as an
 * error. Errors are trapped in each public call, so none reaches the caller as a jump.
 */
#include "base/gdb/gdbmetadata.h"

#include <cstring>

#include "base/low/fptable.h"
#include "base/gdb/gdbinfo.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace {

GDBInfo_s* MetaDataDriver(FILE* fp) {
  GDBInfo_s* info = GDBHandleInfo(fp, 11);
  return info && info->MetaDataIO ? info : nullptr;
}

bool MayWrite(FILE* fp, const GDBInfo_s* info) {
  return fpTestFlag(fp, FPF_WRITE) || info->Caps.MetadataWhenReadOnly;
}

}  // namespace

// Any mode other than 0 writes. The list stays the caller's and is handed back even when the
// format stores no metadata; null after a write can therefore mean a trapped error.
StringList GDBMetaDataIO(FILE* fp, int mode, int layerType, int number, StringList list) {
  StringList result = nullptr;
  if (!IMPTrap([&] {
        GDBInfo_s* info = MetaDataDriver(fp);
        if (mode != 0 && info && !MayWrite(fp, info))
          IMPError(46, IMP_ERROR, "GDBMetaDataIO(GDB_WRITE) called on read-only file.\nFile = `%s'\n",
                   fp2filename(fp));
        if (!info) {
          result = mode == 0 ? nullptr : list;
          return;
        }
        result = info->MetaDataIO(fp, mode, layerType, number, mode == 0 ? nullptr : list);
        if (mode != 0) result = list;
      }))
    return nullptr;
  return result;
}

const char* GDBFetchMetaDataEntry(FILE* fp, int layerType, int number, const char* key) {
  if (!fp || !fpValidate(fp) || !key) return nullptr;
  const char* value = nullptr;
  if (!IMPTrap([&] {
        GDBInfo_s* info = MetaDataDriver(fp);
        if (!info) return;
        HeapList entries(info->MetaDataIO(fp, 0, layerType, number, nullptr));
        // The list is freed when this block ends, so the text is copied into the formatting buffer
        // first.
        if (const char* v = FetchAuxEntry(entries.get(), key)) value = MkName("%s", v);
      }))
    return nullptr;
  return value;
}

// A result of 0 does not prove a write: a format without metadata, a null key and a read-only file
// also end with 0.
int GDBSetMetaDataEntry(FILE* fp, int layerType, int number, const char* key, const char* value) {
  if (!IMPTrap([&] {
        GDBInfo_s* info = MetaDataDriver(fp);
        if (!info || !key) return;
        if (!MayWrite(fp, info)) {
          Debug("GDBSetMetaDataEntry: File %s not writeable.\n", fp2filename(fp));
          return;
        }
        HeapList entries(info->MetaDataIO(fp, 0, layerType, number, nullptr));
        const char* old = FetchAuxEntry(entries.get(), key);
        if (value && old && std::strcmp(old, value) == 0) return;
        if (!value && !old) return;
        // Ownership leaves the holder before the edit, because the edited list may be a different
        // block, which the holder then takes over.
        entries.reset(SetAuxEntry(entries.release(), key, value));
        info->MetaDataIO(fp, 1, layerType, number, entries.get());
      }))
    return imp_errno;
  return 0;
}

// Gives no sign of failure or of how many entries went.
void GDBDeleteMetaDataEntries(FILE* fp, int layerType, int number, const char* keyPattern,
                              const char* valuePattern, int caseSensitive) {
  IMPTrap([&] {
    GDBInfo_s* info = MetaDataDriver(fp);
    if (!info || !MayWrite(fp, info)) return;
    HeapList entries(info->MetaDataIO(fp, 0, layerType, number, nullptr));
    int before = CountStringList(entries.get());
    entries.reset(DeleteAuxEntries(entries.release(), keyPattern, valuePattern, caseSensitive));
    // Deleting can only shorten the list, so an equal count means nothing matched and the write
    // can be left out.
    if (CountStringList(entries.get()) != before) info->MetaDataIO(fp, 1, layerType, number, entries.get());
  });
}
