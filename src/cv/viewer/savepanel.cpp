// Writing a legacy image window's planes, vectors and tables back into a
// file: the write access every save needs, the image, bitmap, vector,
// lookup-table and pseudo-colour saves, and the script parse-error popup.
#include "cv/viewer/savepanel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "cv/viewer/imagewindow.h"
#include "gearkit/compat.h"
#include "gearkit/wuutil.h"

namespace {

// A file handle the save may write through: the request's own when it is
// open for writing, else a second handle opened for update, closed again
// when the save ends; the request's handle is then synchronised instead.
class WriteAccess {
 public:
  // With `syncAfterClose` the request's handle is synchronised also after
  // a second handle was closed, so that it sees the new layer.
  explicit WriteAccess(FILE* fp, bool syncAfterClose = false) : request_(fp), syncAfterClose_(syncAfterClose) {
    if (fp && fpTestFlag(fp, FPF_WRITE)) {
      work_ = fp;
      return;
    }
    {
      IMPFatalScope quiet(0);
      reopened_ = fp ? GDBReopen(fp) : nullptr;
    }
    if (!reopened_) {
      HeapText text(HSPrintf(NLSLookup("@Vector_cannot_write:Unable to obtain write access to:%s"), fp2name(fp)));
      PopupWarning(text.get(), "VODID|help|errors|write");
      return;
    }
    work_ = reopened_;
  }
  ~WriteAccess() {
    if (reopened_) GDBClose(reopened_);
    if (work_ && (!reopened_ || syncAfterClose_)) GDBSync(request_);
  }
  WriteAccess(const WriteAccess&) = delete;
  WriteAccess& operator=(const WriteAccess&) = delete;

  FILE* file() const { return work_; }

 private:
  FILE* request_;
  bool syncAfterClose_;
  FILE* work_ = nullptr;
  FILE* reopened_ = nullptr;
};

bool IsNative(FILE* fp) { return fp2type(fp) == GDB_FORMAT_NATIVE; }

// The counter of the save that runs: the copy's progress has no user data,
// and one save runs at a time.
Counter_t* gProgressCounter = nullptr;

void Progress(double fraction) {
  if (gProgressCounter) CounterSetValue(gProgressCounter, fraction);
}

// The description as the history record and the segment's description,
// and on a native file the name as the segment's name.
void RecordSegment(FILE* fp, int type, int segment, const char* description, const char* name) {
  char text[sizeof(SavePanel_t::description) + 1] = {};
  std::snprintf(text, sizeof(text), "%s", description);
  GDBWriteHistory(fp, type, segment, text);
  GDBSegDescIO(fp, 1, type, segment, text);
  if (!IsNative(fp) || !name[0]) return;
  char segmentName[sizeof(SavePanel_t::name)] = {};
  std::snprintf(segmentName, sizeof(segmentName), "%s", name);
  IDBSegInfoIO(fp, segment, 1, nullptr, nullptr, segmentName, nullptr, nullptr);
}

// A new layer of the request's name and description; its segment, 0 when
// it could not be made.
int NewLayerSegment(FILE* fp, const SavePanel_t* r) {
  GDBLayer_t* layer = GDBCreateLayer(fp, r->name, r->description, "");
  return layer ? GDBLayer2Segment(layer) : 0;
}

int PlaneCount(const SavePanel_t* r) { return r->window ? static_cast<int>(r->window->planes.size()) : 0; }

// What a plane save writes to: the description as the request had it
// when the save began, the file's size and the region of the file the
// request writes (its own or the whole file).
struct PlaneTarget {
  PlaneTarget(const SavePanel_t* r, FILE* fp) {
    std::snprintf(description, sizeof(description), "%s", r->description);
    int channels = 0;
    GDBSizeInfo(fp, &width, &height, &channels);
    if (r->hasRegion) {
      std::copy(r->region, r->region + 4, region);
      return;
    }
    region[2] = width;
    region[3] = height;
  }
  char description[sizeof(SavePanel_t::description) + 1] = {};
  int width = 0, height = 0;
  int region[4] = {};
};

// The table saves: a new segment when none is named (native files only),
// then the table and its record.
void SaveTable(SavePanel_t* r, int type, int initialSize, const char* missing, const uint8_t* table, bool blankName) {
  WriteAccess access(r->file);
  FILE* fp = access.file();
  if (!fp) return;
  int segment = r->target;
  if (segment < 1 && IsNative(fp)) segment = IDBSegCreate(fp, r->name, r->description, type, initialSize);
  if (segment < 1) {
    Debug("%s", missing);
    return;
  }
  GDBWriteHistory(fp, type, segment, nullptr);
  uint8_t copy[768];
  std::memcpy(copy, table, type == GDB_SEG_LUT ? 256 : 768);
  if (type == GDB_SEG_LUT)
    GDBLutIO(fp, 1, segment, copy);
  else
    GDBPctIO(fp, 1, segment, copy);
  if (blankName && !r->description[0]) std::snprintf(r->description, sizeof(r->description), " ");
  RecordSegment(fp, type, segment, r->description, r->name);
}

}  // namespace

SavePanel_t::SavePanel_t(int kind, ImageWindow_t* window)
    : kind(kind), window(window), file(window ? window->file : nullptr), name("NONAME") {
  switch (kind) {
    case SAVE_IMAGE_PLANE:
      save = SavePanelImage;
      break;
    case SAVE_BITMAP_PLANE:
      save = SavePanelBitmap;
      break;
    case SAVE_VECTORS:
      save = SavePanelVectors;
      break;
    case SAVE_LUT:
      save = SavePanelLUT;
      break;
    case SAVE_PCT:
      save = SavePanelPCT;
      break;
    default:
      save = nullptr;
  }
}

SavePanel_t* CreateSavePanel(ImageWindow_t* context, int kind) { return new SavePanel_t(kind, context); }

void SavePanelImage(SavePanel_t* r) {
  // An item past the window's planes would read a plane that is not there.
  if (r->item < 1 || r->item > PlaneCount(r) || r->target < 1) {
    Debug(" NothingToSave ");
    return;
  }
  const int channel = r->target;
  if (IsNative(r->file)) {
    int locked = 0;
    IMPTrapCallHere([&] { locked = IDBLockCheck(r->file, 1, &channel, nullptr); });
    if (locked) {
      HeapText text(HSPrintf(NLSLookup("@Vector_locked:Channel %d of file %s\nis write locked.  Save aborted."),
                             channel, fp2name(r->file)));
      PopupWarning(text.get(), "VODID|help|errors|locked");
      return;
    }
  }
  WriteAccess access(r->file);
  FILE* fp = access.file();
  if (!fp) return;
  PlaneTarget t(r, fp);
  char* description = t.description;
  const int* region = t.region;
  if (IsNative(fp)) IMPTrapCallHere([&] { IDBChanAbortHis(fp, channel); });
  FILE* context = OpenContextFile(r->window->name.c_str(), "r");
  if (context) {
    gProgressCounter = r->monitor;
    GDBChanCopy(context, nullptr, r->item, fp, region, channel, r->window->planes[r->item - 1].pixelType, nullptr,
                Progress, nullptr);
    gProgressCounter = nullptr;
    GDBClose(context);
  }
  if (!description[0]) {
    GDBWriteHistory(fp, GDB_LAYERTYPE_IMAGE, channel, "Saved image");
    return;
  }
  GDBWriteHistory(fp, GDB_LAYERTYPE_IMAGE, channel, description);
  GDBChanDescIO(fp, 1, channel, description);
}

void SavePanelBitmap(SavePanel_t* r) {
  WriteAccess access(r->file);
  FILE* fp = access.file();
  if (!fp) return;
  PlaneTarget t(r, fp);
  char* description = t.description;
  const int* region = t.region;
  const int width = t.width, height = t.height;
  int segment = r->target;
  if (segment == 0 && IsNative(fp)) {
    segment = IDBSegCreate(fp, r->name, description, GDB_SEG_BITMAP, 0);
    if (segment > 0) {
      // The bitmap's size sits in its header as three 16-wide numbers; the
      // last one's terminator stays in the header.
      char header[224];
      std::memset(header, ' ', sizeof(header));
      std::snprintf(header + 32, 17, "%16ld", static_cast<long>(width));
      std::snprintf(header + 48, 17, "%16ld", static_cast<long>(height));
      std::snprintf(header + 64, 17, "%16ld", -1L);
      IDBSegDep(fp, segment, header, 1);
      const bool whole = region[0] == 0 && region[1] == 0 && region[2] == width && region[3] == height;
      if (!whole) {
        // A part of the file is written: what lies outside it must read
        // as clear, not as whatever the new blocks held.
        const int64_t blocks = (int64_t{width} * height + 4095) / 4096;
        std::vector<uint8_t> zeros(512 * 64, 0);
        for (int64_t first = 1; first <= blocks; first += 64) {
          const int count = static_cast<int>(std::min<int64_t>(64, blocks - first + 1));
          IDBSegIO(fp, segment, static_cast<int>(first), count, zeros.data(), 1);
        }
      }
    }
  }
  if (r->item < 1 || !r->window || r->item > r->window->bitmapPlanes || segment < 1 || region[2] < 1 || region[3] < 1) {
    Debug(" NothingToSave ");
    return;
  }
  GDBWriteHistory(fp, GDB_SEG_BITMAP, segment, nullptr);
  gProgressCounter = r->monitor;
  Progress(0);
  ImageWindow_t* w = r->window;
  WUSetScratchBufferSize((w->width + 7) / 8);
  uint8_t* row = WUGetScratchBuffer();
  OverlayDeferredRedraw(1);
  const float scale = static_cast<float>(w->height) / static_cast<float>(region[3]);
  int current = region[1];
  for (int i = 0; i < w->height; ++i) {
    GetBitmapRow(w, r->item, i, w->width, row);
    int rows = static_cast<int>(static_cast<float>(i + 1) / scale - static_cast<float>(current - region[1]));
    if (i == w->height - 1) rows = region[1] + region[3] - current;
    GDBBitmapIO(fp, 1, segment, region[0], current, region[2], std::max(rows, 1), row, w->width, 1);
    current += rows;
    Progress(static_cast<double>(i) / w->height);
  }
  OverlayDeferredRedraw(0);
  RecordSegment(fp, GDB_SEG_BITMAP, segment, description, r->name);
  Progress(100.1);
  gProgressCounter = nullptr;
}

void SavePanelVectors(SavePanel_t* r) {
  if (r->flags & SAVE_FLAG_VECTOR_SET) {
    SavePanelLegacyVectors(r);
    return;
  }
  WriteAccess access(r->file, true);
  FILE* fp = access.file();
  if (!fp) return;
  // Item 0 takes the first layer as 1 does; one past the list has none.
  const int item = r->item == 0 ? 1 : r->item;
  const int refs = r->window ? static_cast<int>(r->window->vectorRefs.size()) : 0;
  if (item < 1 || item > refs) {
    Debug("Zero vectors written, Nothing to save.\n");
    return;
  }
  const VectorRef_t& source = r->window->vectorRefs[static_cast<size_t>(item - 1)];
  int segment = r->target;
  if (segment == 0) segment = NewLayerSegment(fp, r);
  if (segment < 1) {
    Debug("Zero vectors written, Nothing to save.\n");
    return;
  }
  gProgressCounter = CreateCounter(r->monitorParent, "Saving Vectors ...");
  Progress(0);
  GDBVectorCopy(source.file, source.layer, fp, segment, nullptr, nullptr, Progress);
  Progress(1.01);
  gProgressCounter = nullptr;
  RecordSegment(fp, GDB_SEG_VECTOR, segment, r->description, "");
}

void SavePanelLegacyVectors(SavePanel_t* r) {
  WriteAccess access(r->file);
  FILE* fp = access.file();
  if (!fp) return;
  const int item = r->item == 0 ? 1 : r->item;
  const int sets = r->window ? static_cast<int>(r->window->vectorSets.size()) : 0;
  VectorData_t* set = item >= 1 && item <= sets ? r->window->vectorSets[static_cast<size_t>(item - 1)] : nullptr;
  if (!set) {
    Debug(" Vector: NothingToSave ");
    return;
  }
  int segment = r->target;
  if (IsNative(fp) && segment > 0) {
    // The vectors must fit in the segment unless it may grow into the
    // space after it.
    int64_t vectors = 0, vertices = 0;
    for (int k = 0; k < set->count; ++k) {
      if (set->vertexCounts[k] <= 0) continue;
      ++vectors;
      vertices += set->vertexCounts[k];
    }
    int blocks = 0;
    char next = ' ';
    IDBSegInfoIO(fp, segment, 0, nullptr, nullptr, nullptr, nullptr, &blocks);
    IDBSegInfoIO(fp, segment + 1, 0, &next, nullptr, nullptr, nullptr, nullptr);
    if ((int64_t{blocks} - 2) * 512 < (vertices + 2 * vectors) * 8 + 8 && next != ' ' && next != 'E') {
      PopupWarning(NLSLookup("@Vector_big:The vector layer is to big to fit in the selected segment"),
                   "VODID|help|error|segment too");
      return;
    }
  } else if (IsNative(fp) && segment == 0) {
    segment = IDBSegCreate(fp, r->name, r->description, GDB_SEG_VECTOR, 3);
  } else if (segment == 0 && DriverCanCreateLayers(fp)) {
    segment = NewLayerSegment(fp, r);
  }
  if (segment < 1) {
    Debug(" Vector: NothingToSave ");
    return;
  }
  GDBVecInfo info{};
  std::snprintf(info.geosys, sizeof(info.geosys), "%s", set->georef.units);
  GDBVectorInfo(fp, 1, segment, &info);
  const int compacted =
      CompactVectorArrays(&set->count, set->vertices, set->vertexCounts, set->types, set->groups, set->attributes);
  if (compacted) {
    FreeVectorTree(set->tree);
    set->tree = nullptr;
  }
  // The file takes map coordinates; the window keeps its pixel ones, so a
  // failed write leaves its vectors as they were.
  std::vector<double> xy;
  for (int k = 0; k < set->count; ++k) {
    if (!set->vertices[k]) continue;
    for (int v = 0; v < set->vertexCounts[k]; ++v) {
      double x = 0, y = 0;
      DataToGeoref(&set->georef, set->vertices[k][2 * v], set->vertices[k][2 * v + 1], &x, &y);
      xy.push_back(x);
      xy.push_back(y);
    }
  }
  GDBVectorIO(&info, 1, 0, set->count, set->vertexCounts, set->types, set->groups, set->attributes, nullptr, xy.data(),
              static_cast<int>(xy.size()));
  if (compacted) RebuildVectorTree(set);
  RecordSegment(fp, GDB_SEG_VECTOR, segment, r->description, "");
}

void SavePanelLUT(SavePanel_t* r) {
  if (r->item < 1 || r->item > PlaneCount(r)) {
    Debug(" NothingToSave ");
    return;
  }
  SaveTable(r, GDB_SEG_LUT, 4, " <No LUT to Save> ", r->window->planes[r->item - 1].lut, true);
}

void SavePanelPCT(SavePanel_t* r) {
  if (!r->window) return;
  SaveTable(r, GDB_SEG_PCT, 8, " <No PCT to Save> ", r->window->pct, false);
}

int DriverCanCreateLayers(FILE* file) {
  if (!file) return 0;
  const GDBInfo_s* info = GDBGetFormatInfo(fp2type(file));
  return info && info->CreateLayer ? 1 : 0;
}

void ShowScriptErrorMessage(const char* text) {
  HeapText line(HSPrintf("%s\n", text ? text : ""));
  PopupWarning(line.get(), nullptr);
}
