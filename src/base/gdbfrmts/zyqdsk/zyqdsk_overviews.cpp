// Overviews of ZYQDSK files: reduced copies of channels kept as tiled
// layers of the file itself (or of a ".ovr" container beside any image),
// recorded in the channel's metadata as "_Overview_<level>" with the
// layer number and a validity flag, and handed to the raw engine, which
// computes their pixels and serves reduced reads from them.
#include <strings.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

// The driver's overview list is the raw engine's list itself, so that a
// caller clearing an entry's validity (GDBDeleteOverview) reaches the
// engine that serves reads from it.
static_assert(sizeof(RawOverviewInfo) == sizeof(GDBOverview), "one overview record");
static_assert(offsetof(RawOverviewInfo, file) == offsetof(GDBOverview, file), "one overview record");
static_assert(offsetof(RawOverviewInfo, channel) == offsetof(GDBOverview, channel), "one overview record");
static_assert(offsetof(RawOverviewInfo, baseChannel) == offsetof(GDBOverview, baseChannel), "one overview record");
static_assert(offsetof(RawOverviewInfo, valid) == offsetof(GDBOverview, valid), "one overview record");
static_assert(offsetof(RawOverviewInfo, built) == offsetof(GDBOverview, built), "one overview record");
static_assert(offsetof(RawOverviewInfo, ratio) == offsetof(GDBOverview, level), "one overview record");

namespace {

// The size of an overview of level b: the channel's size divided by b,
// rounded to the nearest.
int OverviewSize(int size, int level) { return static_cast<int>((int64_t{size} + level / 2 - 1) / level); }

// The automatic levels of an image: 3, then 9 and 27 for larger ones.
std::vector<int> LevelsFor(int level, int width, int height) {
  if (level != 0) return {level};
  const int larger = width > height ? width : height;
  std::vector<int> levels = {3};
  if (larger > 512) levels.push_back(9);
  if (larger > 1500) levels.push_back(27);
  return levels;
}

// True when some level gives an overview of at least 3 x 3 pixels; else
// the caller is told that none applies, as building nothing is no success.
bool AnyLevelApplies(FILE* fp, const std::vector<int>& levels, int width, int height) {
  for (int b : levels)
    if (OverviewSize(width, b) >= 3 && OverviewSize(height, b) >= 3) return true;
  IMPError(-1, IMP_WARNING,
           NLSLookup("@NoOverviewLevelApplies_FLN_:No overview level applies to `%s' of %d x %d pixels:\n"
                     "an overview must be at least 3 x 3 pixels.\n"),
           fp2name(fp), width, height);
  return false;
}

// 1 when the file already has an overview of the channel at the level.
bool HasOverview(FILE* fp, int channel, int level, const GDBOverview* list, int count) {
  for (int i = 0; i < count; ++i) {
    const RawOverviewInfo o = {list[i].file,  list[i].channel, list[i].baseChannel,
                               list[i].valid, list[i].built,   list[i].level};
    if (GDBIsCorrespondingOverview(fp, channel, level, &o)) return true;
  }
  return false;
}

// Registers a new overview layer with the raw engine, not yet valid, and
// lets go of the creator's reference (the engine's list keeps its own).
void Register(FILE* fp, int channel, FILE* layer) {
  RawPromote(fp);
  RawSetChanOverview(fp, channel, layer, 1, 0, 0);
  if (fpDereference(layer) <= 0) GDBClose(layer);
}

// The layer number of a tiled layer's handle ("<file>/SIS=<n>").
std::string LayerNumber(FILE* layer) {
  const char* name = fp2filename(layer);
  const char* sis = name ? std::strstr(name, "/SIS=") : nullptr;
  return sis ? sis + 5 : "";
}

// True when no channel has an overview yet at any level that applies.
bool OnlyNewLayers(FILE* fp, int count, const int* channels, const std::vector<int>& levels, int width, int height) {
  int listed = 0;
  const GDBOverview* list = IDBGetOverviews(fp, &listed);
  for (int b : levels) {
    if (OverviewSize(width, b) < 3 || OverviewSize(height, b) < 3) continue;
    for (int i = 0; i < count; ++i)
      if (HasOverview(fp, channels[i], b, list, listed)) return false;
  }
  return true;
}

void BuildLevel(FILE* fp, int count, const int* channels, int level, int secondLevel, const char* resampling,
                GDBProgressFunc progress, void* data) {
  int width = 0, height = 0, bands = 0;
  GDBSizeInfo(fp, &width, &height, &bands);
  const int ow = OverviewSize(width, level), oh = OverviewSize(height, level);
  if (ow < 3 || oh < 3) return;
  for (int i = 0; i < count; ++i) {
    const int channel = channels[i];
    int listed = 0;
    const GDBOverview* list = IDBGetOverviews(fp, &listed);
    if (HasOverview(fp, channel, level, list, listed)) continue;
    // Overviews of a tiled file take its tile size and compression.
    std::string options;
    StringList entries = IDBMetaDataIO(fp, 0, GDB_LAYERTYPE_FILE, 0, nullptr);
    const char* layout = FetchAuxEntry(entries, "_DBLayout");
    if (layout && strncasecmp(layout, "TILED", 5) == 0) options = layout;
    DestroyStringList(entries);
    FILE* layer = GDBCreate(GDB_FORMAT_NATIVE_TILED, fp2filename(fp), ow, oh, 1, GDBChanType(fp, channel),
                            options.empty() ? nullptr : options.c_str());
    if (!layer) IMPErrChar(imp_errno ? imp_errno : 177, IMP_ERROR, "filename", fp2name(fp));
    GDBSetMetaDataEntry(fp, GDB_LAYERTYPE_IMAGE, channel, MkName("_Overview_%d", level),
                        MkName("%s 0", LayerNumber(layer).c_str()));
    DebugOver(2, "<ZYQDSK:Create overview %d for channel %d on %s>\n", level, channel, fp2name(fp));
    Register(fp, channel, layer);
  }
  RawBuildOverviews(fp, count, channels, level, secondLevel, resampling, progress, data);
}

}  // namespace

int IDBBuildOverviews(FILE* fp, int count, const int* channels, int level, int secondLevel, const char* resampling,
                      GDBProgressFunc progress, void* data) {
  idbRecord(fp, 12, "idb_fp");
  RawPromote(fp);
  if (IDBNeedsCompress(fp)) {
    Debug("Compressing %s.\n", fp2name(fp));
    IDBCompress(fp);
  }
  int width = 0, height = 0, bands = 0;
  GDBSizeInfo(fp, &width, &height, &bands);
  const std::vector<int> levels = LevelsFor(level, width, height);
  if (!AnyLevelApplies(fp, levels, width, height)) return 0;
  // A build that only makes new layers is one change of the file: every
  // tile appended grows the block data segment, and a change of its own
  // for each growth would sync the journal and the file each time. It
  // ends with the file synced, so that the layers, the block maps and the
  // metadata naming them are final together. A build that computes layers
  // already there again writes their tiles in place, which no journal
  // keeps (they are pixels, not structure), so it runs as before.
  std::unique_ptr<IDBChange> change;
  if (OnlyNewLayers(fp, count, channels, levels, width, height)) change = std::make_unique<IDBChange>(fp);
  for (int b : levels) BuildLevel(fp, count, channels, b, secondLevel, resampling, progress, data);
  if (change && !IDBSync(fp)) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
  return 1;
}

GDBOverview* IDBGetOverviews(FILE* fp, int* count) {
  if (count) *count = 0;
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  for (int c = 1; c <= info->channelCount; ++c) {
    IDBInitOverview(fp, c);
    info = idbRecord(fp, 12, "idb_fp");
  }
  if (!RawPromote(fp)) return nullptr;
  return reinterpret_cast<GDBOverview*>(RawGetOverviews(fp, count));
}

void IDBInitOverview(FILE* fp, int channel) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  if (channel < 1 || channel > info->channelCount) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
  if (info->overviewFlags.size() != static_cast<size_t>(info->channelCount))
    info->overviewFlags.assign(static_cast<size_t>(info->channelCount), 0);
  uint8_t& flag = info->overviewFlags[static_cast<size_t>(channel - 1)];
  if (flag) return;
  flag = 1;
  const bool writable = info->access == 1;
  StringList entries = IDBMetaDataIO(fp, 0, GDB_LAYERTYPE_IMAGE, channel, nullptr);
  struct Free {
    StringList l;
    ~Free() { DestroyStringList(l); }
  } release{entries};
  for (int i = 0; entries && entries[i]; ++i) {
    char* key = nullptr;
    const char* value = nullptr;
    if (!ParseAuxEntry(entries[i], &key, &value) || strncasecmp(key, "_Overview_", 10) != 0) continue;
    StringList words = Tokenize(value);
    const int n = CountStringList(words);
    const std::string layer = n > 0 ? words[0] : "";
    const int valid = n > 1 ? std::atoi(words[1]) : 0;
    DestroyStringList(words);
    if (n != 2) {
      Debug("<Apparently Corrupt Overview (%s)>\n", entries[i]);
      continue;
    }
    const std::string name = MkName("%s/SIS=%s", fp2filename(fp), layer.c_str());
    FILE* overview = IMPWithoutFatal([&] { return GDBOpen(name.c_str(), writable ? "r+" : "r"); });
    if (!overview) continue;
    RawPromote(fp);
    RawSetChanOverview(fp, channel, overview, 1, valid ? 1 : 0, 1);
    if (fpDereference(overview) <= 0) GDBClose(overview);
  }
}

std::string IDBOverviewContainerName(const char* image) {
  std::string name = image ? image : "";
  for (size_t i = name.size(); i-- > 0;) {
    const char c = name[i];
    if (c == ':' || c == '\\' || c == '/') break;
    if (c == '.') {
      name.erase(i);
      break;
    }
  }
  return name + ".ovr";
}

int IDBBuildExternalOverviews(FILE* fp, int count, const int* channels, int level, int secondLevel,
                              const char* resampling, GDBProgressFunc progress, void* data) {
  if (!RawPromote(fp)) IMPErrChar(11, IMP_ERROR, "fp", fp2name(fp));
  int width = 0, height = 0, bands = 0;
  GDBSizeInfo(fp, &width, &height, &bands);
  const std::string container = IDBOverviewContainerName(fp2filename(fp));
  const std::vector<int> levels = LevelsFor(level, width, height);
  if (!AnyLevelApplies(fp, levels, width, height)) return 0;
  for (int b : levels) {
    const int ow = OverviewSize(width, b), oh = OverviewSize(height, b);
    if (ow < 3 || oh < 3) continue;
    for (int i = 0; i < count; ++i) {
      const int channel = channels[i];
      int listed = 0;
      GDBOverview* list = GDBGetOverviews(fp, &listed);
      const bool present = HasOverview(fp, channel, b, list, listed);
      std::free(list);
      if (present) continue;
      FILE* holder = nullptr;
      struct Close {
        FILE*& h;
        ~Close() {
          if (h) GDBClose(h);
        }
      } close{holder};
      if (DKCheck(container.c_str())) {
        holder = GDBOpen(container.c_str(), "r+");
      } else {
        holder = GDBCreate(GDB_FORMAT_NATIVE, container.c_str(), 512, 512, 0, 1, nullptr);
        if (holder) GDBSetMetaDataEntry(holder, GDB_LAYERTYPE_FILE, 0, "_SISFlag", "Container");
      }
      if (!holder) IMPErrChar(177, IMP_ERROR, "filename", container.c_str());
      FILE* layer =
          GDBCreate(GDB_FORMAT_NATIVE_TILED, fp2filename(holder), ow, oh, 1, GDBChanType(fp, channel), nullptr);
      if (!layer) IMPErrChar(177, IMP_ERROR, "filename", container.c_str());
      RawPromote(fp);
      RawMarkOverviewsChanged(fp);
      Register(fp, channel, layer);
    }
    RawBuildOverviews(fp, count, channels, b, secondLevel, resampling, progress, data);
  }
  return 1;
}
