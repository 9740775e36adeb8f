// Linking and importing any data set into a new native file, and the
// native operations the layer transfers use.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_import.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_signatures.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/progress.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"

namespace {

// ---- the native operations of the transfers ----

FILE* CreateWithoutGeoref(const char* path, int width, int height, int count8U, int count16S, int count16U,
                          int count32R, const char* options) {
  int former = gbSuppressIDBCreateGeoref;
  gbSuppressIDBCreateGeoref = 1;
  FILE* fp = IDBCreate(path, width, height, count8U, count16S, count16U, count32R, options);
  gbSuppressIDBCreateGeoref = former;
  return fp;
}

void SegNameSize(FILE* fp, int segment, char* name, int* blocks) {
  char state[2] = {};
  int type = 0, start = 0;
  // The outputs are emptied first, so a lookup that fills nothing leaves an empty name and 0
  // blocks.
  name[0] = '\0';
  *blocks = 0;
  IDBSegInfo(fp, segment, state, &type, name, &start, blocks);
  // Names are stored blank-padded.
  for (int n = static_cast<int>(std::strlen(name)); n > 0 && name[n - 1] == ' '; --n) name[n - 1] = '\0';
}

void ReadHistory(FILE* fp, int layerType, int number, int line, char* out) {
  out[0] = '\0';
  if (layerType == GDB_LAYERTYPE_IMAGE)
    IDBChanReadHis(fp, number, line, out);
  else
    IDBSegReadHis(fp, number, line, out);
}

// A null text writes the aborted record, which a later record may replace. A text that already
// begins with the program's name padded to 7 characters and a colon is stored as the whole record;
// other text gets that prefix and the date.
void WriteHistory(FILE* fp, int layerType, int number, const char* text) {
  if (layerType == GDB_LAYERTYPE_IMAGE)
    IDBChanWriteHis(fp, number, text);
  else
    IDBSegWriteHis(fp, number, text);
}

void CopySignature(FILE* source, int sourceSegment, FILE* destination, int destinationSegment) {
  struct Owned {
    SigRecord* record = SigCreate();
    ~Owned() { SigFree(record); }
  } signature;
  // The destination is written only after the read succeeded. The error already recorded is raised
  // again with its number and text; 20 stands in when none was recorded.
  if (!IDBSignatureIO(source, 0, sourceSegment, signature.record) ||
      !IDBSignatureIO(destination, 1, destinationSegment, signature.record))
    IMPError(imp_errno ? imp_errno : 20, IMP_ERROR, "%s", imp_errstring ? imp_errstring : "");
}

// ---- linking and importing ----

struct TransferOwner {
  GDBTransferInfo* request = GDBCreateTransfer();
  ~TransferOwner() { GDBDestroyTransfer(request); }
};

// A new native file made by this call, closed (and removed) unless it is
// handed out.
struct NewFile {
  FILE* fp = nullptr;
  std::string path;
  ~NewFile() {
    // A null handle means nothing is owned: creation failed or the file was released. The close
    // has to come before the delete, and both run when an error leaves the scope.
    if (!fp) return;
    GDBClose(fp);
    DKDelete(path.c_str());
  }
  // Clearing the handle disarms the destructor, so call this only once nothing more can fail.
  FILE* Release() {
    FILE* out = fp;
    fp = nullptr;
    return out;
  }
};

void AdoptNative(NewFile& made, FILE* fp, const char* path) {
  if (!fp) IMPError(imp_errno ? imp_errno : 46, IMP_ERROR, "%s", imp_errstring ? imp_errstring : "");
  // Ownership passes in two steps: the guard holds the handle while GDBAdoptHandle may fail, and
  // only then does the NewFile take it, with the path it needs for the removal.
  GDBCloseOnFailure guard;
  guard.fp = fp;
  GDBAdoptHandle(fp);
  guard.fp = nullptr;
  made.fp = fp;
  made.path = path;
}

// Every segment of the source of every type the transfer knows, the
// georeferencing and the hidden system segments excepted.
void AddSegments(GDBTransferInfo* request, FILE* source, const int* window) {
  std::vector<int> added;
  for (const GDBLayerTypeEntry* t = gasTypeTable; t->type != -1; ++t) {
    // The file and image layers are skipped because both callers queue these themselves.
    if (t->type == GDB_LAYERTYPE_FILE || t->type == GDB_LAYERTYPE_IMAGE || t->type == GDB_SEG_GEOREF ||
        t->type == GDB_SEG_SYSTEM || t->type > 0xffff)
      continue;
    // The walk starts from 0 and passes each number found back in to get the next; a result of 0
    // or less ends it.
    for (int s = GDBSegNext(source, t->type, 0); s > 0; s = GDBSegNext(source, t->type, s)) {
      // One segment can answer to two types (the GCP kinds).
      bool seen = false;
      for (int a : added) seen = seen || a == s;
      if (seen) continue;
      // A segment is kept under the first table type that finds it: if segment 5 answers to two
      // types, the second pass skips it and it is copied once.
      added.push_back(s);
      GDBAddTransferLayer(request, source, t->type, s, window, 0);
    }
  }
}

void WholeWindow(FILE* source, const int* given, int* window) {
  if (given) {
    std::memcpy(window, given, 4 * sizeof(int));
    return;
  }
  int channels = 0;
  window[0] = window[1] = 0;
  GDBSizeInfo(source, &window[2], &window[3], &channels);
}

// The source's window checked (whole source when none is given); answers
// the source's channel count.
int SourceWindow(FILE* source, const int* given, int* window) {
  GDBRequireHandleInfo(source, 12);
  WholeWindow(source, given, window);
  CheckWin(source, "DBIW", window);
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(source, &pixels, &lines, &channels);
  // This counts the channels of the whole source; the window limits only pixels and lines.
  return channels;
}

// The request's shared members: the new file, the texts of its progress
// and history, the history-copy flag and the progress function.
void PrepareTransfer(GDBTransferInfo* r, FILE* made, const char* working, const char* done, GDBProgressFunc progress,
                     void* data) {
  r->fpDst = made;
  r->pszWorkingText = working;
  r->pszDoneText = done;
  // The flag is added to those the request was created with, so the defaults stay.
  r->nFlags |= GDB_TRANSFER_HISTORY;
  r->pfnProgress = progress;
  r->pProgressData = data;
}

// The progress function's last report, then the transfer; its failure is
// the caller's.
void RunTransfer(GDBTransferInfo* r, GDBProgressFunc progress, void* data) {
  progress(-1.0, nullptr, data);
  // Raising the failure here lets the trap in the caller answer null while NewFile removes the
  // file.
  if (!GDBTransferLayers(r)) IMPError(imp_errno ? imp_errno : -1, IMP_ERROR, "%s", imp_errstring ? imp_errstring : "");
}

void Creating(GDBProgressFunc progress, void* data, const char* path) {
  // The path is masked before it reaches the progress text. The string is local, so a progress
  // function that keeps the text must copy it.
  std::string text = MkName("Creating %s ...", GDBMaskPassword(path).c_str());
  progress(0.0, text.c_str(), data);
  USleep(1000);
  progress(0.0, text.c_str(), data);
}

FILE* Import(FILE* source, const int* givenWindow, const char* path, const char* options, const char* resampling,
             const IDBImportOptions* record, bool extended, GDBProgressFunc progress, void* data) {
  if (!progress) progress = IMPDummyProgress;
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    int window[4];
    int channels = SourceWindow(source, givenWindow, window);
    // This test comes before NewFile exists, so a file refused here is not one its destructor
    // deletes.
    if (!path || DKCheck(path)) IMPErrChar(2, IMP_ERROR, "NewFile", path ? path : "");
    // 8U first, then 16S, 16U and 32R, each in source order.
    int counts[4] = {};
    // Element i is the source channel that becomes channel i + 1. Source types 32R, 8U, 16S, 8U
    // give the order 2, 4, 3, 1 and the counts 2, 1, 0, 1.
    std::vector<int> order;
    for (int type : {GDB_CHAN_8U, GDB_CHAN_16S, GDB_CHAN_16U, GDB_CHAN_32R}) {
      for (int c = 1; c <= channels; ++c) {
        int t = GDBChanType(source, c);
        // 32R also collects each type that is none of the three integer ones, so no channel is
        // left out.
        bool is = type == GDB_CHAN_32R ? (t != GDB_CHAN_8U && t != GDB_CHAN_16S && t != GDB_CHAN_16U) : t == type;
        if (!is) continue;
        order.push_back(c);
        // The index relies on the four type constants being 1 to 4 in the order in which IDBCreate
        // takes its counts.
        ++counts[type - 1];
      }
    }
    Creating(progress, data, path);
    NewFile made;
    // The leading blank keeps the added word apart from the caller's last option.
    std::string createOptions = std::string(options ? options : "") + " NOZERO";
    AdoptNative(
        made, IDBCreate(path, window[2], window[3], counts[0], counts[1], counts[2], counts[3], createOptions.c_str()),
        path);

    TransferOwner transfer;
    GDBTransferInfo* r = transfer.request;
    PrepareTransfer(r, made.fp, "Importing", "Imported", progress, data);
    // This replaces the flags outright, including the history flag just set, so a record that
    // wants history must carry that flag itself. Zero keeps the defaults.
    if (extended && record && record->nTransferFlags) r->nFlags = record->nTransferFlags;
    GDBAddTransferLayer(r, source, GDB_LAYERTYPE_FILE, 0, nullptr, 0);
    for (size_t i = 0; i < order.size(); ++i)
      GDBAddTransferLayer(r, source, GDB_LAYERTYPE_IMAGE, order[i], window, static_cast<int>(i) + 1);
    AddSegments(r, source, window);

    RunTransfer(r, progress, data);
    // A null method skips the call: an extended import without a record, or a plain one with null
    // resampling.
    const char* method = extended ? (record ? "OFF" : nullptr) : resampling;
    if (method && channels > 0) GDBBuildOverviews(made.fp, -1, nullptr, 0, 0, method, progress, data);
    // An error anywhere before this, even while building overviews, discards the new file.
    return made.Release();
  });
}

}  // namespace

FILE* IDBLink(FILE* source, const char* path, const int* givenWindow, int, GDBProgressFunc progress, void* data) {
  if (!progress) progress = IMPDummyProgress;
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    int window[4];
    int channels = SourceWindow(source, givenWindow, window);
    std::string shown = GDBMaskPassword(fp2filename(source));
    if (channels < 1)
      IMPError(7, IMP_ERROR,
               NLSLookup("@AttemptToLinkTo_FLN_NoImageData:Attempt to link to file `%s'\nwhich has no image "
                         "data.\n"),
               shown.c_str());
    char name[2048];
    int64_t offset = 0, pixelStep = 0, lineStep = 0;
    int swapped = 0;
    // This probe of channel 1 only decides whether to log the warning; the link goes on either
    // way.
    if (!GDBGetChanInfo(source, 1, name, sizeof name, &offset, &pixelStep, &lineStep, &swapped))
      Debug(
          "Unable to determine the organization of the image data on\nfile `%s'.\n\nA linked database will be "
          "created anyway; however, this\ndatabase can't be used with most TOLV programs.\n",
          shown.c_str());

    NewFile made;
    // All channels are requested as 8U in source order; the loop below then passes each one's real
    // type.
    AdoptNative(made, IDBCreate(path, window[2], window[3], channels, 0, 0, 0, "FILENOCREATE"), path);
    for (int c = 1; c <= channels; ++c) {
      int type = GDBChanType(source, c);
      // The offset moves to the window's first sample while the steps stay the source's. With
      // offset 512, line step 1000, pixel step 2 and a window at x 10, y 20 it becomes 512 + 20000
      // + 20 = 20532. A channel without a known layout is linked through the source data set and
      // the window instead.
      if (GDBGetChanInfo(source, c, name, sizeof name, &offset, &pixelStep, &lineStep, &swapped))
        IDBSetChanFile(made.fp, c, name, type, offset + window[1] * lineStep + window[0] * pixelStep, pixelStep,
                       lineStep, swapped);
      else
        IDBSetGDBChanFile(made.fp, c, fp2filename(source), type, window, c);
    }
    ProjInfo_t projection;
    InitProjInfo(&projection, 0);
    // A record with a geosys string counts even when the read answers 0. AddSegments leaves
    // georeferencing out, so it is carried over here, with the corner moved to the window: ul_x
    // 500000, pixel_x 30 and window x 10 give 500300.
    if (GDBProjectionIO(source, 0, &projection) || projection.geosys[0]) {
      projection.ul_x += window[0] * projection.pixel_x;
      projection.ul_y += window[1] * projection.pixel_y;
      GDBProjectionIO(made.fp, 1, &projection);
    }

    TransferOwner transfer;
    GDBTransferInfo* r = transfer.request;
    PrepareTransfer(r, made.fp, "Linking", "Linked", progress, data);
    GDBAddTransferLayer(r, source, GDB_LAYERTYPE_FILE, 0, nullptr, 0);
    for (int c = 1; c <= channels; ++c) {
      GDBTransferLayerInfo* e = GDBAddTransferLayer(r, source, GDB_LAYERTYPE_IMAGE, c, window, c);
      // The channels already point at the source's samples, so the contents flag is dropped for
      // them; the history flag set by PrepareTransfer stays.
      e->nFlags = r->nFlags & ~(GDB_TRANSFER_CONTENTS | GDB_TRANSFER_USE_REQUEST);
    }
    AddSegments(r, source, window);
    RunTransfer(r, progress, data);
    return made.Release();
  });
}

FILE* IDBImport(FILE* source, const int* window, int, int, int, const char* path, const char* options,
                const char* resampling, GDBProgressFunc progress, void* data) {
  return Import(source, window, path, options, resampling, nullptr, false, progress, data);
}

FILE* IDBImportEx(FILE* source, const int* window, int, int, int, const char* path, const char* options,
                  const IDBImportOptions* record, GDBProgressFunc progress, void* data) {
  // The resampling is null because the extended form takes its overview method from the record
  // alone.
  return Import(source, window, path, options, nullptr, record, true, progress, data);
}

void IDBInstallTransferHooks() {
  // Zeroing the structure leaves any slot not set below null.
  GDBNativeTransferHooks hooks = {};
  // Files the transfers create take the variant that sets the suppress flag, unlike those Import
  // and IDBLink create directly.
  hooks.Create = CreateWithoutGeoref;
  hooks.SegCreate = IDBSegCreate;
  hooks.SegNameSize = SegNameSize;
  hooks.ReadHistory = ReadHistory;
  hooks.WriteHistory = WriteHistory;
  hooks.CopySignature = CopySignature;
  GDBSetNativeTransferHooks(&hooks);
}
