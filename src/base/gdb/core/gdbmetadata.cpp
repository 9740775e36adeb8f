// Reading and writing whole lists, single entries, deletions by pattern and transfers between layers, through the
// layer objects or straight to the driver, with values read past the layer objects kept for the caller a while.
#include "base/gdb/core/gdbmetadata.h"

#include <cstring>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

const int kWaveletFormat = 134;

GDBInfo_s* MetaDataDriver(FILE* fp) {
  GDBInfo_s* info = GDBHandleInfo(fp, 11);
  return info && info->MetaDataIO ? info : nullptr;
}

bool MayWrite(FILE* fp, const GDBInfo_s* info) {
  return fpTestFlag(fp, FPF_WRITE) || (info && info->Caps.MetadataWhenReadOnly);
}

// Who holds a layer's list.
enum Holder {
  kNoLayer,      // the file object has no such layer
  kLayerObject,  // the layer object of this handle
  kDriver,       // a layer object of another handle: this handle's driver
  kNoFormat      // a layer object of a handle without format
};

Holder HolderOf(FILE* fp, int layerType, int number) {
  // Channel numbers outside the image name no layer (the file object
  // would take them for its first channel).
  if (layerType == GDB_LAYERTYPE_IMAGE && (number < 1 || number > GDBChanNum(fp))) return kNoLayer;
  const GDBFileObjectHooks& hooks = GDBGetFileObjectHooks();
  if (!hooks.MetaDataLayerHandle || !hooks.GetLayerMetaData) return kDriver;
  FILE* handle = hooks.MetaDataLayerHandle(fp, layerType, number);
  if (!handle) return kNoLayer;
  if (handle == fp) return kLayerObject;
  return fpValidate(handle) && fp2type(handle) > 0 ? kDriver : kNoFormat;
}

void WarnNoLayer(const char* key, FILE* fp, int layerType, int number) {
  const char* shortName = GDBLayerTypeToShortName(layerType);
  IMPError(372, IMP_WARNING, NLSLookup(key), number, layerType, shortName ? shortName : "", fp2filename(fp));
}

// A value read past the layer object, for the caller to use until 32
// further reads: short ones in the formatting ring, longer ones (which
// the ring would cut) in a ring of their own.
const char* KeptValue(const char* value) {
  if (std::strlen(value) < 1000) return MkName("%s", value);
  static std::string ring[32];
  static int next = 0;
  std::string& slot = ring[next];
  next = (next + 1) % 32;
  slot = value;
  return slot.c_str();
}

void Announce(FILE* fp, int layerType, int number, const char* key) {
  const GDBFileObjectHooks& hooks = GDBGetFileObjectHooks();
  if (hooks.MetaDataChanged) hooks.MetaDataChanged(fp, layerType, number, key);
}

}  // namespace

StringList GDBMetaDataIO(FILE* fp, int mode, int layerType, int number, StringList list) {
  StringList result = nullptr;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBHandleInfo(fp, 11);
        if (mode != 0 && !MayWrite(fp, info))
          IMPError(46, IMP_ERROR, "%s",
                   MkName(NLSLookup("@GDBMetaDataIOCalledOnReadOnly_FLN_:GDBMetaDataIO(GDB_WRITE) called on "
                                    "read-only file.\nFile = `%s'\n"),
                          fp2filename(fp)));
        const GDBFileObjectHooks& hooks = GDBGetFileObjectHooks();
        switch (HolderOf(fp, layerType, number)) {
          case kNoLayer:
            WarnNoLayer(
                "@GDBMetaDataIOLayer_NUM_OfType_NUM_EXP_In_FLN_:GDBMetaDataIO(): Layer %d of type %d/%s "
                "not found\non file `%s'.\n",
                fp, layerType, number);
            result = list;
            return;
          case kLayerObject:
            if (mode == 0) {
              result = DuplicateStringList(hooks.GetLayerMetaData(fp, layerType, number));
            } else {
              hooks.SetLayerMetaData(fp, layerType, number, list);
              result = list;
            }
            return;
          case kNoFormat:
            return;
          case kDriver:
            if (!info || !info->MetaDataIO) {
              result = mode == 0 ? nullptr : list;
              return;
            }
            result = info->MetaDataIO(fp, mode, layerType, number, mode == 0 ? nullptr : list);
            if (mode != 0) result = list;
            return;
        }
      }))
    return nullptr;
  return result;
}

const char* GDBFetchMetaDataEntry(FILE* fp, int layerType, int number, const char* key) {
  if (!fp || !fpValidate(fp) || !key) return nullptr;
  const char* value = nullptr;
  if (!IMPTrap([&] {
        switch (HolderOf(fp, layerType, number)) {
          case kNoLayer:
            WarnNoLayer(
                "@GDBFetchMetaDataEntryLayer_NUM_Type_EXP_On_FLN_:GDBFetchMetaDataEntry(): Layer %d of "
                "type %d/%s not found\non file `%s'.\n",
                fp, layerType, number);
            return;
          case kLayerObject:
            value = GDBGetFileObjectHooks().GetLayerMetaDataEntry(fp, layerType, number, key);
            return;
          default: {
            GDBInfo_s* info = MetaDataDriver(fp);
            if (!info) return;
            HeapList entries(info->MetaDataIO(fp, 0, layerType, number, nullptr));
            if (const char* v = FetchAuxEntry(entries.get(), key)) value = KeptValue(v);
            return;
          }
        }
      }))
    return nullptr;
  return value;
}

int GDBSetMetaDataEntry(FILE* fp, int layerType, int number, const char* key, const char* value) {
  int result = 0;
  if (!IMPTrap([&] {
        GDBInfo_s* info = GDBHandleInfo(fp, 11);
        if (!key) return;
        if (!MayWrite(fp, info)) {
          // Many callers record entries in passing and go on quietly on
          // read-only files; the answer still tells that nothing was kept.
          Debug("GDBSetMetaDataEntry: File %s not writeable.\n", fp2filename(fp));
          result = 46;
          return;
        }
        switch (HolderOf(fp, layerType, number)) {
          case kNoLayer:
            WarnNoLayer(
                "@GDBSetMetaDataEntryLayer_NUM_OfType_EXP_On_FLN_:GDBSetMetaDataEntry(): Layer %d of "
                "type %d/%s not found\non file `%s'.\n",
                fp, layerType, number);
            return;
          case kLayerObject:
            GDBGetFileObjectHooks().SetLayerMetaDataEntry(fp, layerType, number, key, value);
            return;
          default: {
            if (!info || !info->MetaDataIO) return;
            HeapList entries(info->MetaDataIO(fp, 0, layerType, number, nullptr));
            const char* old = FetchAuxEntry(entries.get(), key);
            if (value && old && std::strcmp(old, value) == 0) return;
            if (!value && !old) return;
            entries.reset(SetAuxEntry(entries.release(), key, value));
            info->MetaDataIO(fp, 1, layerType, number, entries.get());
            Announce(fp, layerType, number, key);
            return;
          }
        }
      }))
    return imp_errno;
  return result;
}

void GDBDeleteMetaDataEntries(FILE* fp, int layerType, int number, const char* keyPattern, const char* valuePattern,
                              int caseSensitive) {
  IMPTrap([&] {
    if (!MayWrite(fp, GDBHandleInfo(fp, 11))) return;
    HeapList entries(GDBMetaDataIO(fp, 0, layerType, number, nullptr));
    int before = CountStringList(entries.get());
    entries.reset(DeleteAuxEntries(entries.release(), keyPattern, valuePattern, caseSensitive));
    if (CountStringList(entries.get()) != before) GDBMetaDataIO(fp, 1, layerType, number, entries.get());
  });
}

int GDBTransferMetaData(int layerType, FILE* source, int sourceNumber, FILE* destination, int destinationNumber,
                        int flags) {
  if (destination && fpValidate(destination) && fp2type(destination) == kWaveletFormat) flags |= GDB_MD_DROP_DERIVED;
  HeapList entries(GDBMetaDataIO(source, 0, layerType, sourceNumber, nullptr));
  entries.reset(DeleteAuxEntries(entries.release(), "_*", nullptr, 0));
  {
    HeapList own(GDBMetaDataIO(destination, 0, layerType, destinationNumber, nullptr));
    for (int i = 0; own && own.get()[i]; ++i)
      if (own.get()[i][0] == '_') entries.reset(AddStringToList(entries.release(), own.get()[i]));
  }
  if (flags & GDB_MD_DROP_REFS) entries.reset(DeleteAuxEntries(entries.release(), "*_REF", nullptr, 0));
  if (flags & 6) entries.reset(DeleteAuxEntries(entries.release(), "Extents", nullptr, 0));
  if (flags & GDB_MD_DROP_DERIVED) {
    entries.reset(DeleteAuxEntries(entries.release(), "Histogram_*", nullptr, 0));
    entries.reset(DeleteAuxEntries(entries.release(), "LAYER_CRC", nullptr, 0));
  }
  // An empty list is still written: the destination then has no entries
  // but its own system ones.
  if (!entries) entries.reset(DuplicateStringList(nullptr));
  GDBMetaDataIO(destination, 1, layerType, destinationNumber, entries.get());
  return 1;
}
