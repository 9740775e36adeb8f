// The transfer run: the request checked and completed with implied layers, the destination created, channels,
// georeferencing, bitmaps, vectors, topologies and segments copied with their metadata and history, and clipping.
#include "base/gdb/core/gdbtransfer.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/core/textread.h"
#include "base/gdb/core/transferhistory.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chanpid.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/multichancopy.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/layerjoins.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/gdb/vector/shapeupkeep.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/nls.h"
#include "base/low/progress.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/tempnames.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"

namespace {

// Each function is tested before its call: without Create a native destination ends in error 338,
// without SegNameSize the target's name comes from the vector layer or a fixed text, and without
// CopySignature a signature's contents are left out.
GDBNativeTransferHooks gNative;

bool IsChannel(const GDBTransferLayerInfo* e) { return e->nLayerType == GDB_LAYERTYPE_IMAGE; }
bool IsVector(const GDBTransferLayerInfo* e) { return e->nLayerType == GDB_SEG_VECTOR; }

// The transfer-in-progress and join suppression switches are process-wide:
// they go back on every way out, a trapped error and a cancel included. A
// transfer copies the layers themselves, never their joined views.
struct TransferSwitch {
  int former = GDBSetTransferInProgress(1);
  int formerJoins = GDBSetJoinSuppression(1);
  // Puts back the values found on entry, in reverse order, so a transfer started inside another
  // one leaves the outer one's switches as they were.
  ~TransferSwitch() {
    GDBSetJoinSuppression(formerJoins);
    GDBSetTransferInProgress(former);
  }
};

// Owns the reference map of one GDBTransferLayers call. It lives outside the error trap, so the
// map is destroyed also when the run ends in an error.
struct LRefMapOwner {
  GDBLRefMap* map = nullptr;
  ~LRefMapOwner() { GDBDestroyLRefMap(map); }
};

// The window of an entry, or the whole channel.
void EntryWindow(const GDBTransferLayerInfo* e, int* window) {
  // A window is x offset, y offset, width and height. A 512 by 256 channel without a window of its
  // own gives {0, 0, 512, 256}.
  if (e->panWindow) {
    std::copy(e->panWindow, e->panWindow + 4, window);
    return;
  }
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(e->fpSrc, &pixels, &lines, &channels);
  window[0] = window[1] = 0;
  window[2] = pixels;
  window[3] = lines;
}

// The vector clipper's rectangle, set for one clipped copy at a time.
struct ClipRect {
  // The minima must not exceed the maxima; CopyVectors puts the corners in order before it stores
  // them.
  double xmin, ymin, xmax, ymax;
};
// CopyVectors fills this just before GDBVectorCp, and ClipShape reads it during that copy. The
// next clipped entry overwrites it.
ClipRect gClip;
// Cuts closed shapes. While it is null, ClipShape raises an error for an area; open lines go
// through GDBClipPolyline and do not need it.
GDBTransferAreaClipFunc gAreaClip = nullptr;

// Declared ahead because CopyVectors uses it as the default shape callback before its definition.
int ClipShape(GDBLayer_t* source, int id, GDBShape* sourceShape, GDBLayer_t* destination, GDBShape* destinationShape,
              int first, void** state, int option);

}  // namespace

// Copies line by line through two text handles. The source is opened first, so a source that gives
// no access leaves the destination segment untouched.
void GDBCopyTextSegment(FILE* source, int sourceSegment, FILE* destination, int destinationSegment) {
  GDBTextHandle reader = {}, writer = {};
  if (!GDBTextAccess(source, &reader, "r", sourceSegment, nullptr)) return;
  if (!GDBTextAccess(destination, &writer, "w", destinationSegment, nullptr)) return;
  char line[2049];
  while (GDBTextRead(&reader, line, static_cast<int>(sizeof line))) GDBTextWrite(&writer, line);
  // A null text follows the last line once, also when the source had no lines at all.
  GDBTextWrite(&writer, nullptr);
}

namespace {

// GDBBitmapCopy is given a plain function that takes just a fraction, so the gate with its text
// and user data is kept here. CopyBitmaps sets it anew before each bitmap.
IMPGatedProgressFunc gGated = nullptr;
void BitmapGate(double fraction) {
  if (gGated) gGated(fraction);
}

// One run over one request. A cancel comes back as false or 0 through the copy methods, while an
// error leaves through IMPError and is caught by the trap in GDBTransferLayers.
class Transfer {
 public:
  Transfer(GDBTransferInfo& request, GDBLRefMap*& map) : r_(request), map_(map) {}
  int Run();

 private:
  // The caller's own request, changed by the run: implied entries are appended, request flags are
  // resolved, target numbers are filled in and fpDst receives a created file.
  GDBTransferInfo& r_;
  // A reference to the owner's pointer, because GDBAddLayerToLRefMap returns the map to use from
  // then on and the owner must destroy that one.
  GDBLRefMap*& map_;
  // Null until CheckDestination accepts the caller's handle or CreateDestination makes a file; the
  // copy steps run after that.
  FILE* dst_ = nullptr;
  // Set when this run made the destination. CopyGeoreferencing then gives a native file its
  // initial georeferencing, which must not overwrite that of a file the caller passed in.
  bool created_ = false;
  // One mark per entry, by its index in papsLayers. Channels and vectors use the marks to avoid a
  // second copy; bitmaps and the other segments are walked once and do not need them.
  std::vector<char> done_;

  const char* Working() const { return r_.pszWorkingText ? r_.pszWorkingText : "Transferring"; }
  const char* Done() const { return r_.pszDoneText ? r_.pszDoneText : "Transferred"; }
  // False means that the progress function returned 0, which is a request to cancel. A missing
  // function is replaced by IMPDummyProgress.
  bool Report(double fraction, const char* text) {
    GDBProgressFunc f = r_.pfnProgress ? r_.pfnProgress : IMPDummyProgress;
    return f(fraction, text, r_.pProgressData) != 0;
  }
  // Before the destination exists this answers the requested format, so that AddImpliedEntries can
  // judge what the coming file will hold.
  int DstFormat() const { return dst_ ? fp2type(dst_) : r_.nDstFormat; }
  GDBInfo_s* DstDriver() const { return GDBGetFormatInfo(DstFormat()); }

  // File, type and number must all match; windows, flags and target numbers are not compared.
  bool HasEntry(FILE* fp, int type, int number) const {
    for (int i = 0; i < r_.nLayerCount; ++i) {
      const GDBTransferLayerInfo* e = r_.papsLayers[i];
      if (e->fpSrc == fp && e->nLayerType == type && e->nSrcLayer == number) return true;
    }
    return false;
  }
  // Resolves the entries from the given index on. Run calls it for the caller's entries, and
  // AddImpliedEntries calls it again for those it appended.
  void ApplyRequestFlags(int from) {
    for (int i = from; i < r_.nLayerCount; ++i) {
      GDBTransferLayerInfo* e = r_.papsLayers[i];
      // The request's flags replace the entry's flags entirely. The marker bit itself is masked
      // out, so a resolved entry is not taken for an unresolved one later.
      if (e->nFlags & GDB_TRANSFER_USE_REQUEST) e->nFlags = r_.nFlags & ~GDB_TRANSFER_USE_REQUEST;
    }
  }
  void CheckDestination();
  void AddImpliedEntries();
  void CheckEntries();
  void CreateDestination();
  bool CopyChannelGroups();
  void CopyGeoreferencing();
  int TargetSegment(GDBTransferLayerInfo* e);
  void Attach(GDBTransferLayerInfo* e);
  void AttachMetadata(GDBTransferLayerInfo* e, int type, int number, int dstNumber);
  void AttachHistory(GDBTransferLayerInfo* e, int type, int number, int dstNumber);
  // Called before contents are copied, with Record as the step after a successful copy; both
  // depend on the entry's transfer history flag.
  void Placeholder(const GDBTransferLayerInfo* e) {
    if (e->nFlags & GDB_TRANSFER_TRANSFER_HISTORY) GDBWriteHistory(dst_, e->nLayerType, e->nDstLayer, nullptr);
  }
  // Needs the final target number in nDstLayer, so it comes after TargetSegment or the channel
  // numbering.
  void Record(const GDBTransferLayerInfo* e) {
    if (!(e->nFlags & GDB_TRANSFER_TRANSFER_HISTORY)) return;
    std::string line = GDBTransferHistoryLine(Done(), e->nSrcLayer, e->fpSrc);
    GDBWriteHistory(dst_, e->nLayerType, e->nDstLayer, line.c_str());
  }
  void CopyBitmaps();
  void CopyLinkedTopologies();
  bool CopyVectors();
  bool CopySegments();
  bool CopySegment(GDBTransferLayerInfo* e);
  void WriteAvhrrDates();
};

// Without a given handle dst_ stays null, which is what makes Run create a file. The handle is
// tested first because the later checks read from it, and dst_ is set after they have passed.
void Transfer::CheckDestination() {
  if (!r_.fpDst) return;
  if (!IMPHandleValid(r_.fpDst) || !fpTestFlag(r_.fpDst, FPF_GDB))
    IMPError(-1, IMP_ERROR,
             NLSLookup("@GDBTansferLayers_FLN_NotValidGDBhandle:GDBTransferLayers(): GDBTransferInfo->fpDst (%p)\nis "
                       "not a valid open GDB file handle.\n"),
             static_cast<void*>(r_.fpDst));
  // For a given file the window must fit into it. For a file still to be created the same window
  // sets the size instead, so there is nothing to check here.
  if (r_.panDBOW) CheckWin(r_.fpDst, "psTI->panDBOW", r_.panDBOW);
  if (!fpTestFlag(r_.fpDst, FPF_WRITE))
    IMPError(46, IMP_ERROR,
             NLSLookup("@GDBTransferLayer_FLN_NotWriteble:GDBTransferLayers(): GDBTransferInfo->fpDst `%s'\nis not "
                       "writable.\n"),
             GDBMaskPassword(fp2filename(r_.fpDst)).c_str());
  dst_ = r_.fpDst;
}

// Appends layers that a listed layer depends on: the companions of a topological layer, the joined
// table of a channel and the channel's default LUT and PCT.
void Transfer::AddImpliedEntries() {
  GDBInfo_s* driver = DstDriver();
  // Zero, also used when there is no driver, does not restrict the topology companions. A limit of
  // 1 does, as the format has no room for a second layer.
  int maxLayers = driver ? driver->Caps.MaxLayers : 0;
  // Fixed before the loop, so that appended entries are not expanded in turn. It is also the index
  // of the first appended entry for the flags at the end.
  int count = r_.nLayerCount;
  for (int i = 0; i < count; ++i) {
    // Appending may move the papsLayers array, but the entries are allocated one by one, so this
    // pointer stays valid through the loop.
    GDBTransferLayerInfo* e = r_.papsLayers[i];
    // An invalid handle is passed over here because the calls below need an open file;
    // CheckEntries then raises the error with the entry's index.
    if (!IMPHandleValid(e->fpSrc)) continue;
    // A clipped layer or one copied as a table loses its topology, so its companions are not
    // brought along.
    if (IsVector(e) && !e->bClipGeo && !(e->nFlags & GDB_TRANSFER_AS_TABLE) && (maxLayers == 0 || maxLayers > 1)) {
      // An error while the layer is looked up does not end the transfer here; a null layer counts
      // as having no topology.
      GDBLayer_t* layer = IMPWithoutFatal([&] { return GDBGetLayer(e->fpSrc, e->nSrcLayer); });
      int kind = layer ? GDBIsTopoLayer(layer) : 0;
      if (kind >= GDB_TOPO_ARCS && kind <= GDB_TOPO_NODES) {
        GDBLayer_t* parts[3] = {};
        // The slots are arcs, nodes, areas, the order in which the two calls below take them. A
        // node layer, for example, goes into slot 1 and the other two start as null.
        parts[kind == GDB_TOPO_ARCS ? 0 : kind == GDB_TOPO_NODES ? 1 : 2] = layer;
        GDBLinkTopoLayers(parts[0], parts[1], parts[2]);
        GDBGetTopoLayers(layer, &parts[0], &parts[1], &parts[2]);
        for (GDBLayer_t* part : parts) {
          if (!part) continue;
          bool listed = false;
          for (int k = 0; k < r_.nLayerCount; ++k) listed = listed || r_.papsLayers[k]->nSrcLayer == part->nSegment;
          if (!listed) GDBAddTransferLayer(&r_, e->fpSrc, GDB_SEG_VECTOR, part->nSegment, nullptr, 0);
        }
      }
    }
    if (IsChannel(e) && !e->bClipGeo) {
      int key = 0;
      GDBLayer_t* join = IMPWithoutFatal([&] { return GDBRasterGetJoinLayer(e->fpSrc, e->nSrcLayer, &key); });
      // The joined table goes along just when it lies in the channel's own file and the
      // destination is native.
      if (join && join->fp == e->fpSrc && DstFormat() == GDB_FORMAT_NATIVE &&
          !HasEntry(e->fpSrc, GDB_SEG_VECTOR, join->nSegment))
        GDBAddTransferLayer(&r_, e->fpSrc, GDB_SEG_VECTOR, join->nSegment, nullptr, 0);
      // The default tables of a channel go along when the destination can
      // hold them; a table in another file than the channel's stays there.
      for (int pct = 0; pct < 2; ++pct) {
        // The first round asks for the LUT, the second for the PCT. The reference belongs to this
        // loop and is destroyed at the end of the round.
        GDBLRef* ref = IMPWithoutFatal(
            [&] { return pct ? GDBDefaultPCT(e->fpSrc, e->nSrcLayer) : GDBDefaultLUT(e->fpSrc, e->nSrcLayer); });
        if (!ref) continue;
        // The reference may name its file by handle or by path; either match counts as the
        // channel's own file.
        bool same = ref->file == e->fpSrc || (ref->path && IMPSameName(ref->path, fp2filename(e->fpSrc)));
        // Tells whether the destination can take the table: a LUT needs the driver's function for
        // its type, a PCT needs that function and a native destination as well.
        bool slot = false;
        if (driver) {
          switch (ref->type) {
            case GDB_SEG_LUT:
              slot = driver->LutIO != nullptr;
              break;
            case GDB_SEG_BREAKPOINT_LUT:
              slot = driver->BreakPointLutIO != nullptr;
              break;
            case GDB_SEG_PCT:
              slot = driver->PctIO != nullptr && DstFormat() == GDB_FORMAT_NATIVE;
              break;
            case GDB_SEG_BREAKPOINT_PCT:
              slot = driver->BreakPointPctIO != nullptr && DstFormat() == GDB_FORMAT_NATIVE;
              break;
            default:
              break;
          }
        }
        if (same && slot && !HasEntry(e->fpSrc, ref->type, ref->number))
          GDBAddTransferLayer(&r_, e->fpSrc, ref->type, ref->number, nullptr, 0);
        GDBDestroyLRef(ref);
      }
    }
  }
  // The caller's entries were resolved before this method ran, so the work starts at the first
  // appended one.
  ApplyRequestFlags(count);
}

// Runs after the implied entries are added and before a destination is created, so that a bad
// entry fails without leaving a new file behind.
void Transfer::CheckEntries() {
  for (int i = 0; i < r_.nLayerCount; ++i) {
    GDBTransferLayerInfo* e = r_.papsLayers[i];
    if (!IMPHandleValid(e->fpSrc) || !fpTestFlag(e->fpSrc, FPF_GDB))
      IMPError(-1, IMP_ERROR,
               NLSLookup("@GDBTransgerLayers_FLN_NotValidGDBfileHandle:GDBTransferLayers(): "
                         "GDBTransferLayerInfo[%d]->fpSrc\n(%p) is not a valid open GDB file handle.\n"),
               i, static_cast<void*>(e->fpSrc));
    // The checks below put this text into their errors, so that the caller can tell which entry is
    // wrong, for example nSrcLayer[2] for the third.
    std::string name = MkName("nSrcLayer[%d]", i);
    if (IsChannel(e)) {
      CheckChan(e->fpSrc, name.c_str(), &e->nSrcLayer, 1);
      if (e->panWindow) CheckWin(e->fpSrc, "WINDOW", e->panWindow);
    } else if (e->nLayerType != GDB_LAYERTYPE_FILE) {
      GDBSegCheck(e->fpSrc, &e->nSrcLayer, 1, e->nLayerType, name.c_str());
    }
    // The flag on a layer other than a vector is reported to the debug output and the run goes on;
    // the copy steps for such layers do not read the rectangle.
    if (e->bClipGeo && !IsVector(e))
      Debug("\nGDBTransferLayers() - bClipGeo set for illegal layer type.\nLayer %d/%s\n\n", e->nSrcLayer,
            GDBLayerTypeToShortName(e->nLayerType));
  }
}

// Sizes and creates the file from the entries, then gives target numbers to channels and to
// segments that the new file already has. Segments still without a number get one in
// TargetSegment.
void Transfer::CreateDestination() {
  int format = r_.nDstFormat;
  bool native = format == GDB_FORMAT_NATIVE;
  // Channel counts by type: 8 bit, 16 bit signed, 16 bit unsigned, and 32 bit real together with
  // other types.
  int counts[4] = {};
  int next = 0;
  const GDBTransferLayerInfo* first = nullptr;
  for (int i = 0; i < r_.nLayerCount; ++i) {
    GDBTransferLayerInfo* e = r_.papsLayers[i];
    if (IsChannel(e)) {
      int type = GDBChanType(e->fpSrc, e->nSrcLayer);
      // Types 1 to 3 go to slots 0 to 2 and the rest to slot 3: type 2 is counted in counts[1],
      // type 7 in counts[3].
      ++counts[type >= 1 && type <= 3 ? type - 1 : 3];
      // Formats other than the native one get targets 1, 2, 3 in request order. In a native file
      // the channels are matched by type once it exists.
      if (!native && e->nDstLayer <= 0) e->nDstLayer = ++next;
    }
    if (!first && (IsChannel(e) || e->nLayerType == GDB_SEG_BITMAP)) first = e;
  }
  // The size when no channel, bitmap or destination window gives one, as in a transfer of vectors
  // alone.
  int width = 512, height = 512;
  if (first) {
    int window[4];
    EntryWindow(first, window);
    width = window[2];
    height = window[3];
  }
  // The destination window overrules the size of the first raster entry.
  if (r_.panDBOW) {
    width = r_.panDBOW[2];
    height = r_.panDBOW[3];
  }
  // A file that is not native is created with one type for its channels, picked in the order real,
  // signed 16 bit, unsigned 16 bit, 8 bit. One 8 bit and one unsigned 16 bit source give unsigned
  // 16 bit.
  int channelType = counts[3] ? GDB_CHAN_32R : counts[1] ? GDB_CHAN_16S : counts[2] ? GDB_CHAN_16U : GDB_CHAN_8U;

  std::string name;
  if (r_.pszDstName) {
    name = r_.pszDstName;
  } else {
    // The temporary name is reserved by an empty file of that name, which
    // the create call must not find.
    name = IMPTempName();
    unlink(name.c_str());
  }
  // Names shown in progress texts and errors pass through the password mask; the create calls get
  // the plain name.
  std::string shown = GDBMaskPassword(name.c_str());
  std::string creating = MkName("Creating %s ...", shown.c_str());
  Report(0.0, creating.c_str());
  USleep(1000);
  Report(0.0, creating.c_str());

  std::string options = r_.pszOptions ? r_.pszOptions : "";
  if (native) {
    if (!gNative.Create) IMPError(338, IMP_ERROR, NLSLookup("@GDBCreateFileType_NUM_:GDBCreate:file_type: %d"), format);
    // The native create call takes a count per type, so its channels keep their different types.
    // NOZERO is added to the caller's options behind a blank.
    FILE* fp = gNative.Create(name.c_str(), width, height, counts[0], counts[1], counts[2], counts[3],
                              (options + " NOZERO").c_str());
    if (!fp) IMPError(imp_errno ? imp_errno : 46, IMP_ERROR, "%s", imp_errstring ? imp_errstring : "");
    // Adopting the handle may raise an error; the guard then closes the new file, which has no
    // other holder yet.
    GDBCloseOnFailure guard;
    guard.fp = fp;
    GDBAdoptHandle(fp);
    // From here on the handle is kept in dst_ and the request. Without this the guard would close
    // the file at the end of the block.
    guard.fp = nullptr;
    dst_ = fp;
  } else {
    // The total may be 0 when the request holds no channels.
    int total = counts[0] + counts[1] + counts[2] + counts[3];
    FILE* fp = GDBCreate(format, name.c_str(), width, height, total, channelType, options.c_str());
    if (!fp) IMPError(imp_errno ? imp_errno : 46, IMP_ERROR, "%s", imp_errstring ? imp_errstring : "");
    dst_ = fp;
  }
  // Hands the new file to the caller at once. This class does not close it, so after a later
  // cancel or error the caller still finds the handle here.
  r_.fpDst = dst_;
  created_ = true;

  if (!native) {
    // Channel 1 stands for the rest, since the file was asked for with a single type. A format may
    // settle for another type, which gives a warning and not an error.
    int made = GDBChanType(dst_, 1);
    const char* text = NLSLookup("@UnableCreateRequestedChanType:Unable to create with requested channel type.\n");
    if (made != channelType) {
      if (made == GDB_CHAN_8U) {
        IMPError(37, IMP_WARNING, "%s", text);
      } else if ((made == GDB_CHAN_16U || made == GDB_CHAN_16S) && channelType == GDB_CHAN_8U) {
        IMPError(-1, IMP_WARNING, "%s%s", NLSLookup("@ChannelChangeType:Creating output channel of "),
                 GDBChanTypeDescriptionRef(made));
      } else if (made == GDB_CHAN_16U) {
        IMPError(39, IMP_WARNING, "%s", text);
      } else if (made == GDB_CHAN_16S) {
        IMPError(38, IMP_WARNING, "%s", text);
      }
    }
  } else {
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(dst_, &pixels, &lines, &channels);
    // Indexed by channel number from 1, hence the extra element.
    std::vector<char> taken(static_cast<size_t>(channels) + 1, 0);
    for (int i = 0; i < r_.nLayerCount; ++i) {
      GDBTransferLayerInfo* e = r_.papsLayers[i];
      if (!IsChannel(e) || e->nDstLayer > 0) continue;
      int type = GDBChanType(e->fpSrc, e->nSrcLayer);
      for (int c = 1; c <= channels; ++c) {
        // Takes the first unused channel of the source's type. With new channels 8 bit, 16 bit, 16
        // bit and sources 16, 8, 16 bit, the targets become 2, 1 and 3.
        if (!taken[c] && GDBChanType(dst_, c) == type) {
          taken[c] = 1;
          e->nDstLayer = c;
          break;
        }
      }
    }
  }
  for (int i = 0; i < r_.nLayerCount; ++i) {
    GDBTransferLayerInfo* e = r_.papsLayers[i];
    if (e->nLayerType == GDB_LAYERTYPE_FILE || IsChannel(e) || e->nDstLayer > 0) continue;
    // The highest number given to an earlier entry of the same type. The search goes on after it,
    // so two entries of one type do not share a segment: if the first got 4, the second looks
    // beyond 4.
    int previous = 0;
    for (int k = 0; k < i; ++k) {
      const GDBTransferLayerInfo* o = r_.papsLayers[k];
      if (o->nLayerType == e->nLayerType && o->nDstLayer > previous) previous = o->nDstLayer;
    }
    int found = GDBSegNext(dst_, e->nLayerType, previous);
    // Zero means that the new file has no such segment yet; TargetSegment then makes one.
    e->nDstLayer = found > 0 ? found : 0;
  }
}

// Copies channels that share a source file and a window in one call. With entries A1, B1, A2 from
// files A and B and equal windows, the groups are A1 with A2, then B1. Returns false on a cancel
// or a failed copy.
bool Transfer::CopyChannelGroups() {
  // The pixel callback and option of the last channel entry in the request are used for each
  // group; those of earlier entries are not read.
  const GDBTransferLayerInfo* last = nullptr;
  for (int i = 0; i < r_.nLayerCount; ++i)
    if (IsChannel(r_.papsLayers[i])) last = r_.papsLayers[i];
  for (;;) {
    int lead = -1;
    for (int i = 0; i < r_.nLayerCount && lead < 0; ++i)
      if (IsChannel(r_.papsLayers[i]) && !done_[i]) lead = i;
    // Each round marks at least its leading entry, so the loop comes to an end here.
    if (lead < 0) return true;
    const GDBTransferLayerInfo* head = r_.papsLayers[lead];
    int window[4];
    EntryWindow(head, window);
    std::vector<GDBTransferLayerInfo*> group;
    // Channels before the leading one are already marked, so the search can start at it.
    for (int i = lead; i < r_.nLayerCount; ++i) {
      GDBTransferLayerInfo* e = r_.papsLayers[i];
      if (!IsChannel(e) || done_[i] || e->fpSrc != head->fpSrc) continue;
      int other[4];
      EntryWindow(e, other);
      if (!std::equal(window, window + 4, other)) continue;
      done_[i] = 1;
      group.push_back(e);
    }
    std::string text = MkName("%s Imagery ...", Working());
    // The leading entry's flags decide for the whole group. Without the contents flag the progress
    // is closed and the next group follows.
    if (!(head->nFlags & GDB_TRANSFER_CONTENTS)) {
      Report(1.0001, text.c_str());
      continue;
    }
    if (!Report(-1.0, text.c_str()) || !Report(0.5, text.c_str())) return false;
    std::vector<int> sources, targets;
    for (GDBTransferLayerInfo* e : group) {
      // Tested for the whole group before GDBMultiChanCopy, so that a channel without a target
      // stops the run before the group's pixels are written.
      if (e->nDstLayer <= 0)
        IMPError(-1, IMP_ERROR,
                 NLSLookup("@UnableIdentifyTargetLayer_EXP_NUM_In_FLN_To_FLN_:Unable to identify target layer to "
                           "copy %s %d on\nfile %s to on file\n%s."),
                 GDBLayerTypeToShortName(e->nLayerType), e->nSrcLayer, GDBMaskPassword(fp2filename(e->fpSrc)).c_str(),
                 GDBMaskPassword(fp2filename(dst_)).c_str());
      Placeholder(e);
      sources.push_back(e->nSrcLayer);
      targets.push_back(e->nDstLayer);
    }
    // The source and target lists run in parallel: sources[k] is written to targets[k]. The option
    // travels in the pointer argument as an integer, not as an address.
    int copied = GDBMultiChanCopy(head->fpSrc, window, sources.data(), dst_, r_.panDBOW, targets.data(),
                                  static_cast<int>(group.size()), 0, last->pfnPixel,
                                  r_.pfnProgress ? r_.pfnProgress : IMPDummyProgress, r_.pProgressData,
                                  reinterpret_cast<void*>(static_cast<intptr_t>(last->nOption)));
    if (!copied) return false;
    for (GDBTransferLayerInfo* e : group) Record(e);
    if (!Report(1.0001, text.c_str())) return false;
  }
}

// Gives a new native file a pixel georeferencing, then copies the projection of one source when
// the request asks for it.
void Transfer::CopyGeoreferencing() {
  if (created_ && DstFormat() == GDB_FORMAT_NATIVE) {
    // A file object keeps the georeferencing until the file is closed,
    // while the georeferencing segment must be the file's first: the
    // driver makes it now, before a copied layer can take that place.
    if (GDBInfo_s* driver = DstDriver(); driver && driver->ProjectionIO) {
      ProjInfo_t pixel;
      InitProjInfo(&pixel, 0);
      Geosys2ProjInfo(&pixel, "PIXEL", 0, 0, 1, 1);
      driver->ProjectionIO(dst_, 1, &pixel);
    }
    // The identity in pixel units: origin 0, 0 and pixel size 1, 1.
    char geosys[] = "PIXEL";
    double x0 = 0, px = 1, y0 = 0, py = 1, r1 = 0, r2 = 0;
    GDBGeorefIO2(dst_, 1, geosys, &x0, &px, &y0, &py, &r1, &r2);
  }
  // The request's own flag decides here; the flags of the entries are not looked at.
  if (!(r_.nFlags & GDB_TRANSFER_GEOREF) || r_.nLayerCount == 0) return;
  // The first channel or bitmap is preferred, since a window on it can be carried over to the
  // destination. Without one, the first entry's file is used.
  const GDBTransferLayerInfo* from = nullptr;
  for (int i = 0; i < r_.nLayerCount && !from; ++i) {
    const GDBTransferLayerInfo* e = r_.papsLayers[i];
    if (IsChannel(e) || e->nLayerType == GDB_SEG_BITMAP) from = e;
  }
  if (!from) from = r_.papsLayers[0];
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  // When the source's projection cannot be read, the destination keeps what it has and the
  // transfer goes on.
  if (!GDBProjectionIO(from->fpSrc, 0, &projection) && imp_errtype == IMP_ERROR) return;
  if (from->panWindow) {
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(dst_, &pixels, &lines, &channels);
    // The corner is moved first, as it needs the source's pixel size. With ul_x 1000, pixel_x 10
    // and a window of offset 100 and width 200 into 100 pixels, ul_x becomes 2000 and pixel_x 10 *
    // 200 / 100 = 20.
    projection.ul_x += from->panWindow[0] * projection.pixel_x;
    projection.ul_y += from->panWindow[1] * projection.pixel_y;
    if (pixels > 0) projection.pixel_x *= static_cast<double>(from->panWindow[2]) / pixels;
    if (lines > 0) projection.pixel_y *= static_cast<double>(from->panWindow[3]) / lines;
  }
  GDBProjectionIO(dst_, 1, &projection);
}

// Finds or makes the segment that an entry is copied to and stores its number in the entry, where
// Attach and Record read it. A number that is already set is kept, so a second call makes nothing
// new.
int Transfer::TargetSegment(GDBTransferLayerInfo* e) {
  if (e->nDstLayer > 0 || !dst_) return e->nDstLayer;
  std::string name;
  // The native hook can name a segment of any type. Without it a name is available for vector
  // layers, and other segments get the text for unknown.
  if (fp2type(e->fpSrc) == GDB_FORMAT_NATIVE && gNative.SegNameSize) {
    char text[64] = {};
    int blocks = 0;
    gNative.SegNameSize(e->fpSrc, e->nSrcLayer, text, &blocks);
    name = text;
  } else {
    GDBLayer_t* layer = IsVector(e) ? IMPWithoutFatal([&] { return GDBGetLayer(e->fpSrc, e->nSrcLayer); }) : nullptr;
    name = layer && layer->pszName ? layer->pszName : NLSLookup("@@Unknown");
  }
  GDBInfo_s* driver = DstDriver();
  int target = 0;
  if (!IsVector(e)) {
    if (driver && driver->SegCreate)
      target =
          GDBSegCreate(dst_, name.c_str(), NLSLookup("@ContentsNotSpecified:Contents Not Specified"), e->nLayerType);
  } else if (driver && driver->CreateLayer) {
    // Vector targets are tried in this order: a layer created by the driver, the format's existing
    // vector segment, a plainly created segment.
    std::string description = MkName("%s Vectors", Done());
    GDBLayer_t* layer = GDBCreateLayer(dst_, name.c_str(), description.c_str(), "");
    target = layer ? layer->nSegment : 0;
  } else if (driver && driver->VectorIO) {
    // Nothing is created on this path: the first vector segment of the file is the target, and a
    // file without one ends in the error below.
    target = GDBSegNext(dst_, GDB_SEG_VECTOR, 0);
  } else if (driver && driver->SegCreate) {
    target =
        GDBSegCreate(dst_, name.c_str(), NLSLookup("@ContentsNotSpecified:Contents Not Specified"), GDB_SEG_VECTOR);
  }
  if (target <= 0)
    IMPError(-1, IMP_ERROR,
             NLSLookup("@UnableIdentifyTargetLayer_EXP_NUM_In_FLN_To_FLN_:Unable to identify target layer to copy "
                       "%s %d on\nfile %s to on file\n%s."),
             GDBLayerTypeToShortName(e->nLayerType), e->nSrcLayer, GDBMaskPassword(fp2filename(e->fpSrc)).c_str(),
             GDBMaskPassword(fp2filename(dst_)).c_str());
  // Reached with a positive number, as the error above leaves the method.
  e->nDstLayer = target;
  return target;
}

// Copies a layer's metadata less the entries that would not hold for the copy, then notes the old
// and new number in the map that Run applies at the end.
void Transfer::AttachMetadata(GDBTransferLayerInfo* e, int type, int number, int dstNumber) {
  // The list functions return the list to use from then on, so ownership is released into the call
  // and taken back from its result.
  HeapList list(GDBMetaDataIO(e->fpSrc, 0, type, number, nullptr));
  for (const char* pattern : {"_*", "Combined<*", "LAYER_CRC", "Histogram_*"})
    list.reset(DeleteAuxEntries(list.release(), pattern, nullptr, 0));
  // A clipped copy covers less ground than its source, and a table has no geometry, so the
  // source's extents would be wrong for either.
  if (e->bClipGeo || (e->nFlags & GDB_TRANSFER_AS_TABLE))
    list.reset(DeleteAuxEntries(list.release(), "Extents", nullptr, 0));
  auto drop = [&](const char* key) { list.reset(DeleteAuxEntries(list.release(), key, nullptr, 0)); };
  if (e->nFlags & GDB_TRANSFER_AS_TABLE) {
    list.reset(SetAuxEntry(list.release(), "LAYER_TYPE", "TABLE"));
    for (const char* key : {"NODE_REF", "ARC_REF", "AREA_REF"}) drop(key);
    for (const char* key : {"Area_FieldId", "Perimeter_FieldId", "Length_FieldId"}) {
      char* value = FetchAuxEntry(list.get(), key);
      if (!value) continue;
      // The value is read before its entry is dropped, because it points into the list. An
      // Area_FieldId of 3 also removes Field_3_ConversionName.
      std::string conversion = MkName("Field_%s_ConversionName", value);
      drop(key);
      drop(conversion.c_str());
    }
  } else {
    GDBInfo_s* driver = DstDriver();
    // One of the three abilities is enough for an unclipped layer to keep its topological type.
    bool topology =
        driver && (driver->CopyTopoLayers || driver->Caps.CreatesTopoLines || driver->Caps.CreatesTopoPolygons);
    const char* layerType = FetchAuxEntry(list.get(), "LAYER_TYPE");
    if ((e->bClipGeo || !topology) && layerType &&
        (IMPSameName(layerType, "TOPO_ARCS") || IMPSameName(layerType, "TOPO_NODES") ||
         IMPSameName(layerType, "TOPO_AREAS"))) {
      // A copy is needed: layerType points into the list, which the next deletions change.
      std::string was = layerType;
      for (const char* key : {"NODE_REF", "ARC_REF", "AREA_REF"}) drop(key);
      if (IMPSameName(was.c_str(), "TOPO_AREAS"))
        list.reset(SetAuxEntry(list.release(), "LAYER_TYPE", "WHOLE_POLYGONS"));
      if (IMPSameName(was.c_str(), "TOPO_ARCS")) list.reset(SetAuxEntry(list.release(), "LAYER_TYPE", "ARCS"));
    }
  }
  if (!list) list.reset(DuplicateStringList(nullptr));
  GDBMetaDataMoveREF(list.get(), e->fpSrc, dst_);
  {
    // The destination layer's own underscore entries join the list before it is written, so that
    // they go back with it; those of the source were removed above.
    HeapList own(GDBMetaDataIO(dst_, 0, type, dstNumber, nullptr));
    for (int i = 0; own && own.get()[i]; ++i)
      if (own.get()[i][0] == '_') list.reset(AddStringToList(list.release(), own.get()[i]));
  }
  GDBMetaDataIO(dst_, 1, type, dstNumber, list.get());
  // Remembered for the end of the run, since a reference may point to a layer that is copied later
  // and has no target number yet.
  map_ = GDBAddLayerToLRefMap(map_, 1, type, fp2filename(e->fpSrc), number, fp2filename(dst_), dstNumber);
}

// Reads the source's records into memory first and writes them afterwards, so reading is finished
// before the destination's history changes.
void Transfer::AttachHistory(GDBTransferLayerInfo* e, int type, int number, int dstNumber) {
  std::vector<std::string> records;
  for (int line = 1;; ++line) {
    // Past the last record a driver may answer with an error: that ends
    // the records, not the transfer.
    const char* text = IMPWithoutFatal([&] { return GDBReadHistory(e->fpSrc, type, number, line); });
    // A missing, empty or blank record, judged by its first ten characters, ends the history.
    if (!text || !*text || std::strncmp(text, "          ", 10) == 0) break;
    records.emplace_back(text);
    // At most 64 records are taken, which also ends the loop for a driver that answers every
    // number.
    if (line >= 64) break;
  }
  // Brings back the program tag in force before this method on every way out; the loop changes it
  // for each tagged record.
  GDBProgramTagScope keep;
  // Written from the last record read to the first, so record 1 is the last one to go in.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    // A record may start with a tag of seven characters and a colon. "PROG   :Created" is written
    // as "Created" under the tag "PROG   "; the length test makes sure that index 7 exists.
    if (it->size() > 7 && (*it)[7] == ':') {
      GDBSetProgramTag(it->substr(0, 7).c_str());
      GDBWriteHistory(dst_, type, dstNumber, it->c_str() + 8);
    } else {
      // A record without a tag is written whole under the caller's tag, not under that of the
      // record before it.
      keep.Restore();
      GDBWriteHistory(dst_, type, dstNumber, it->c_str());
    }
  }
}

// Copies what surrounds the contents: metadata, history and description, each under its own flag.
// The target number must be known by now, except for a file entry, which uses number 0 on both
// sides.
void Transfer::Attach(GDBTransferLayerInfo* e) {
  int type = e->nLayerType;
  int number = type == GDB_LAYERTYPE_FILE ? 0 : e->nSrcLayer;
  int dstNumber = type == GDB_LAYERTYPE_FILE ? 0 : e->nDstLayer;
  if (e->nFlags & GDB_TRANSFER_METADATA) AttachMetadata(e, type, number, dstNumber);
  if ((e->nFlags & GDB_TRANSFER_HISTORY) && type != GDB_LAYERTYPE_FILE) AttachHistory(e, type, number, dstNumber);
  if (e->nFlags & GDB_TRANSFER_DESCRIPTION) {
    const GDBFileObjectHooks& objects = GDBGetFileObjectHooks();
    if (objects.GetDescription && objects.SetDescription) {
      const char* text = objects.GetDescription(e->fpSrc, type, number);
      if (text) {
        // The text belongs to the source's layer object, so a copy is held while the destination
        // is changed.
        std::string copy = text;
        objects.SetDescription(dst_, type, dstNumber, copy.c_str());
      }
    }
  }
}

void Transfer::CopyBitmaps() {
  for (int i = 0; i < r_.nLayerCount; ++i) {
    GDBTransferLayerInfo* e = r_.papsLayers[i];
    if (e->nLayerType != GDB_SEG_BITMAP) continue;
    // The target comes before Attach, which writes to it. Both happen also without the contents
    // flag, so an entry can carry over its metadata alone.
    TargetSegment(e);
    Attach(e);
    if (!(e->nFlags & GDB_TRANSFER_CONTENTS)) continue;
    std::string text = MkName("%s Bitmap %d ...", Working(), e->nSrcLayer);
    gGated = IMPProgressCounterGate(r_.pfnProgress ? r_.pfnProgress : IMPDummyProgress, text.c_str(), r_.pProgressData);
    Placeholder(e);
    GDBBitmapCopy(e->fpSrc, e->panWindow, e->nSrcLayer, dst_, r_.panDBOW, e->nDstLayer, e->pfnPixel, BitmapGate,
                  reinterpret_cast<void*>(static_cast<intptr_t>(e->nOption)));
    Record(e);
  }
}

// Lets the driver copy linked arcs, nodes and areas in one call. The entries covered are marked
// done, so CopyVectors passes over them.
void Transfer::CopyLinkedTopologies() {
  GDBInfo_s* driver = DstDriver();
  if (!driver || !driver->CopyTopoLayers) return;
  for (int i = 0; i < r_.nLayerCount; ++i) {
    GDBTransferLayerInfo* e = r_.papsLayers[i];
    // An entry with a target number is left to CopyVectors, because the driver's call makes new
    // layers.
    if (!IsVector(e) || e->nDstLayer > 0 || done_[i]) continue;
    GDBLayer_t* layer = GDBGetLayer(e->fpSrc, e->nSrcLayer);
    GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
    if (!layer || !GDBIsTopoLayerLinked(layer) || !GDBGetTopoLayers(layer, &arcs, &nodes, &areas) || !arcs) continue;
    GDBLayer_t *newArcs = nullptr, *newNodes = nullptr, *newAreas = nullptr;
    // A failed joint copy is no error here: the entries stay unmarked and CopyVectors copies them
    // one by one.
    if (!GDBCopyTopoLayers(dst_, arcs, &newArcs, "", nodes, &newNodes, "", areas, &newAreas, "", nullptr)) continue;
    const std::pair<GDBLayer_t*, GDBLayer_t*> copies[3] = {{arcs, newArcs}, {nodes, newNodes}, {areas, newAreas}};
    // Marks the entries of the same file whose segment is one of the copied parts. Companions that
    // AddImpliedEntries appended are found here as well.
    for (int k = i; k < r_.nLayerCount; ++k) {
      GDBTransferLayerInfo* o = r_.papsLayers[k];
      if (!IsVector(o) || o->fpSrc != e->fpSrc || done_[k]) continue;
      for (const auto& copy : copies) {
        if (copy.first && copy.second && copy.first->nSegment == o->nSrcLayer) {
          done_[k] = 1;
          o->nDstLayer = copy.second->nSegment;
          Record(o);
        }
      }
    }
  }
}

bool Transfer::CopyVectors() {
  for (int i = 0; i < r_.nLayerCount; ++i) {
    GDBTransferLayerInfo* e = r_.papsLayers[i];
    if (!IsVector(e) || done_[i]) continue;
    done_[i] = 1;
    TargetSegment(e);
    Attach(e);
    if (!(e->nFlags & GDB_TRANSFER_CONTENTS)) continue;
    std::string text = MkName("%s Vector Layer %d ...", Working(), e->nSrcLayer);
    if (!Report(-1.0, text.c_str())) return false;
    Placeholder(e);
    // The entry's own callbacks steer the copy; progress and its user data come from the request.
    GDBVectorCpOps ops = {};
    ops.StructureCallback = e->pfnStructure;
    ops.CopyStructure = e->pfnCopyStructure;
    ops.ShapeCallback = e->pfnShape;
    ops.Progress = r_.pfnProgress;
    ops.UserData = r_.pProgressData;
    if (e->bClipGeo) {
      // A rectangle may be given with negative sizes: x 10 and width -4 become xmin 6 and xmax 10.
      gClip = {std::min(e->dfClipX, e->dfClipX + e->dfClipWidth), std::min(e->dfClipY, e->dfClipY + e->dfClipHeight),
               std::max(e->dfClipX, e->dfClipX + e->dfClipWidth), std::max(e->dfClipY, e->dfClipY + e->dfClipHeight)};
      // A shape callback supplied by the caller takes precedence, and the clipping is then up to
      // that callback.
      if (!ops.ShapeCallback) ops.ShapeCallback = ClipShape;
    }
    int copied = GDBVectorCp(e->fpSrc, e->nSrcLayer, dst_, e->nDstLayer, &ops, e->nOption);
    // Zero ends the run as a cancel does, without a new error. No history line is recorded for a
    // layer whose copy did not finish.
    if (copied <= 0) {
      // The copy traps its own errors: pass the reason on to the caller.
      if (copied < 0 && imp_errtype <= IMP_ERROR) IMPError(imp_errno, IMP_ERROR, "%s", imp_errstring);
      return false;
    }
    Record(e);
  }
  return true;
}

// Copies the contents by type, reading from the source and writing to the target number. The GCPs
// are handled in CopySegments and do not come here.
bool Transfer::CopySegment(GDBTransferLayerInfo* e) {
  FILE* src = e->fpSrc;
  int s = e->nSrcLayer;
  int d = e->nDstLayer;
  switch (e->nLayerType) {
    case GDB_SEG_PCT: {
      uint8_t table[768];
      GDBPctIO(src, 0, s, table);
      GDBPctIO(dst_, 1, d, table);
      break;
    }
    case GDB_SEG_LUT: {
      uint8_t table[256];
      GDBLutIO(src, 0, s, table);
      GDBLutIO(dst_, 1, d, table);
      break;
    }
    case GDB_SEG_BREAKPOINT_PCT: {
      int kind = 0, count = 0;
      GDBPctBreakPoint* points = nullptr;
      GDBBreakPointPctIO(src, 0, s, &kind, &count, &points);
      // Owns the array that the read call allocated, also if the write below raises an error. The
      // cast just fits the pointer to the holder; the elements are not used as text.
      HeapText own(reinterpret_cast<char*>(points));
      GDBBreakPointPctIO(dst_, 1, d, &kind, &count, &points);
      break;
    }
    case GDB_SEG_BREAKPOINT_LUT: {
      int kind = 0, count = 0;
      GDBLutBreakPoint* points = nullptr;
      GDBBreakPointLutIO(src, 0, s, &kind, &count, &points);
      HeapText own(reinterpret_cast<char*>(points));
      GDBBreakPointLutIO(dst_, 1, d, &kind, &count, &points);
      break;
    }
    case GDB_SEG_BINARY: {
      int64_t length = GDBGetBinaryLength(src, s);
      // A negative length is taken as 0, since it would turn into a huge size in the cast.
      std::vector<uint8_t> data(static_cast<size_t>(std::max<int64_t>(length, 0)));
      if (length > 0) {
        GDBBinaryIO(src, 0, s, 0, length, data.data());
        GDBBinaryIO(dst_, 1, d, 0, length, data.data());
      }
      break;
    }
    case GDB_SEG_ARRAY: {
      int dimensions = 0;
      // Room for 16 dimensions.
      int sizes[16] = {};
      double* values = nullptr;
      GDBArrayIO(src, 0, s, &dimensions, sizes, &values);
      HeapText own(reinterpret_cast<char*>(values));
      GDBArrayIO(dst_, 1, d, &dimensions, sizes, &values);
      break;
    }
    case GDB_SEG_ORBIT: {
      GDBSatEphemeris record = {};
      int error = GDBSatEphemerisIO(src, 0, s, &record);
      if (!error) error = GDBSatEphemerisIO(dst_, 1, d, &record);
      // Freed before the error is raised, because IMPError leaves the method. The read error and
      // the write error share this path.
      GDBSatEphemerisFree(&record);
      if (error) IMPError(error, IMP_ERROR, "%s", imp_errstring ? imp_errstring : "");
      break;
    }
    case GDB_SEG_SIGNATURE:
      if (gNative.CopySignature) gNative.CopySignature(src, s, dst_, d);
      break;
    case 140:
      GDBCopyTextSegment(src, s, dst_, d);
      break;
    default:
      break;
  }
  return true;
}

// Goes through the types in a fixed order, whatever the order of the request: PCTs first, text
// last. Entries of one pass keep their request order. Returns false on a cancel.
bool Transfer::CopySegments() {
  struct Pass {
    int types[2];
    const char* text;
  };
  const Pass passes[] = {{{GDB_SEG_PCT, GDB_SEG_BREAKPOINT_PCT}, "%s PCT %d ..."},
                         {{GDB_SEG_LUT, GDB_SEG_BREAKPOINT_LUT}, "%s LUT %d ..."},
                         {{GDB_SEG_GCP, 0}, "%s GCP %d ..."},
                         {{GDB_SEG_BINARY, 0}, "%s Binary Info %d ..."},
                         {{GDB_SEG_ARRAY, 0}, "%s Array Info %d ..."},
                         {{GDB_SEG_ORBIT, 0}, "%s Orbital Info %d ..."},
                         {{GDB_SEG_SIGNATURE, 0}, "%s Signature %d ..."},
                         {{140, 0}, "%s Text %d ..."}};
  for (const Pass& pass : passes) {
    for (int i = 0; i < r_.nLayerCount; ++i) {
      GDBTransferLayerInfo* e = r_.papsLayers[i];
      if (e->nLayerType != pass.types[0] && e->nLayerType != pass.types[1]) continue;
      std::string text = MkName(pass.text, Working(), e->nSrcLayer);
      // GCPs are read before anything is made, so that a bad segment
      // fails before the destination changes.
      std::vector<double> gcp;
      int gcpCount = 256;
      std::vector<int> ids(256);
      char geosys[4][17] = {};
      if (e->nLayerType == GDB_SEG_GCP) {
        // One block holds six columns of 256 values, so the fourth column starts at 3 * 256 = 768.
        // gcpCount starts at that capacity.
        gcp.assign(6 * 256, 0.0);
        GDBGcpIO(e->fpSrc, 0, 0, e->nSrcLayer, &gcpCount, geosys[0], geosys[1], geosys[2], geosys[3], ids.data(),
                 &gcp[0], &gcp[256], &gcp[512], &gcp[768], &gcp[1024], &gcp[1280]);
      }
      TargetSegment(e);
      if (!Report(-1.0, text.c_str()) || !Report(0.5, text.c_str())) return false;
      Attach(e);
      if (e->nFlags & GDB_TRANSFER_CONTENTS) {
        Placeholder(e);
        if (e->nLayerType == GDB_SEG_GCP)
          GDBGcpIO(dst_, 1, 0, e->nDstLayer, &gcpCount, geosys[0], geosys[1], geosys[2], geosys[3], ids.data(), &gcp[0],
                   &gcp[256], &gcp[512], &gcp[768], &gcp[1024], &gcp[1280]);
        else
          CopySegment(e);
        Record(e);
      }
      if (!Report(1.0, text.c_str())) return false;
    }
  }
  return true;
}

// The day of the year of a "YYYY MM DD..." date text.
int DayOfYear(const char* date) {
  // Copies the digits out before the conversion, so that the number ends at its width and not at
  // the next character that is no digit.
  auto number = [&](int at, int width) {
    return std::atoi(std::string(date + at, static_cast<size_t>(width)).c_str());
  };
  // Must come before the fields are read: the day ends at offset 10, beyond the end of a shorter
  // text.
  if (std::strlen(date) < 10) return 0;
  int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // With a month out of range there is no table entry to read, and the day is returned as it
  // stands.
  if (month < 1 || month > 12) return day;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The extra day counts from March on: 2000 03 01 gives 59 + 1 + 1 = 61, and 2001 03 01 gives 60.
  return before[month - 1] + day + (leap && month > 2 ? 1 : 0);
}

// Adds date and orientation entries to the destination's file metadata when a file entry comes
// from an AVHRR source. They are read from the destination's orbit record, so this runs after
// CopySegments.
void Transfer::WriteAvhrrDates() {
  const GDBTransferLayerInfo* from = nullptr;
  for (int i = 0; i < r_.nLayerCount && !from; ++i) {
    const GDBTransferLayerInfo* e = r_.papsLayers[i];
    if (e->nLayerType == GDB_LAYERTYPE_FILE && fp2type(e->fpSrc) == GDB_FORMAT_AVHRR) from = e;
  }
  if (!from) return;
  GDBSatEphemeris record = {};
  // Frees what the read call put into the record, on the early returns below as well.
  struct Free {
    GDBSatEphemeris* r;
    ~Free() { GDBSatEphemerisFree(r); }
  } release{&record};
  // A destination without a readable orbit record is no error; the dates are then left out.
  int error = IMPWithoutFatal([&] { return GDBSatEphemerisIO(dst_, 0, 0, &record); });
  if (error || record.Type != GDB_ORBIT_AVHRR || !record.OrbitLine || !record.OrbitLine->AvhrrSegment) return;
  const AvhrrSeg* avhrr = record.OrbitLine->AvhrrSegment;
  if (avhrr->AvhNumScanlineRecords <= 0 || !avhrr->Line) return;
  double smallest = 86400000.0;
  for (int i = 0; i < avhrr->AvhNumScanlineRecords; ++i) {
    // Start times are milliseconds of the day. Records of 0 or less are passed over, as they would
    // win the search for the earliest.
    int32_t t = avhrr->Line[i].StartScanTimeGMTMsec;
    if (t > 0 && t < smallest) smallest = t;
  }
  // The fraction is the part of the day gone by: 2000 03 01 with an earliest start of 43200000
  // gives 61 + 0.5, written as 61.500000000.
  double day = DayOfYear(record.DateImageTaken) + smallest / 86400000.0;
  GDBSetMetaDataEntry(dst_, GDB_LAYERTYPE_FILE, 0, "AVHRR_ImageDate", record.DateImageTaken);
  GDBSetMetaDataEntry(dst_, GDB_LAYERTYPE_FILE, 0, "AVHRR_ImageDayOfYear", MkName("%.9f", day));
  GDBSetMetaDataEntry(dst_, GDB_LAYERTYPE_FILE, 0, "AVHRR_ImageYSize", MkName("%d", avhrr->AvhImageYSize));
  GDBSetMetaDataEntry(dst_, GDB_LAYERTYPE_FILE, 0, "AVHRR_IsAscending",
                      avhrr->AvhIsAscending ? "ASCENDING" : "DESCENDING");
  GDBSetMetaDataEntry(dst_, GDB_LAYERTYPE_FILE, 0, "AVHRR_IsImageRotated",
                      avhrr->AvhIsImageRotated ? "ROTATED" : "NOT ROTATED");
}

// The order matters: checks come before creation, linked topologies before single vectors, orbit
// data before the AVHRR dates. Returns 1 when done and 0 on a cancel or a failed copy.
int Transfer::Run() {
  CheckDestination();
  // Must precede AddImpliedEntries, which reads the table flag of the resolved entries.
  ApplyRequestFlags(0);
  AddImpliedEntries();
  CheckEntries();
  if (!dst_) CreateDestination();
  // Sized after the implied entries are in, since the marks go by entry index.
  done_.assign(static_cast<size_t>(r_.nLayerCount), 0);
  if (!CopyChannelGroups()) return 0;
  CopyGeoreferencing();
  // File entries go first, then channels. Bitmaps, vectors and other segments are attached in
  // their own copy steps.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < r_.nLayerCount; ++i) {
      GDBTransferLayerInfo* e = r_.papsLayers[i];
      if (e->nLayerType == (pass == 0 ? GDB_LAYERTYPE_FILE : GDB_LAYERTYPE_IMAGE)) Attach(e);
    }
  }
  CopyBitmaps();
  CopyLinkedTopologies();
  if (!CopyVectors()) return 0;
  if (!CopySegments()) return 0;
  WriteAvhrrDates();
  // Needs the map complete, so it comes last; after a cancel it is not reached.
  GDBApplyLRefMapToFile(dst_, map_);
  return 1;
}

// ---- clipping ----

// The rings of an area cut to the window go into the destination shape
// when the destination keeps ring starts, else each ring becomes a shape
// of its own with the record; 1 when the destination shape is to be
// written.
int WriteClippedArea(GDBLayer_t* source, GDBLayer_t* destination, GDBShape* destinationShape, GDBShape* clipped,
                     bool rings) {
  // Takes over the clipped shape, which is then released on each return below.
  GDBOwnedShape owned(source, clipped);
  if (!clipped || clipped->nVertices == 0) return 0;
  int count = GDBGetRingCount(source, clipped, nullptr);
  for (int ring = 0; ring < count; ++ring) {
    int first = 0, last = -1;
    if (!GDBGetRingInfo(source, clipped, ring, &first, &last, nullptr)) continue;
    if (rings) {
      // The last index is inclusive: a ring from 5 to 9 has 5 vertices.
      GDBAddRingToShape(destination, destinationShape, clipped->pasVertices + first, last - first + 1);
      continue;
    }
    // Borrows the vertices of the clipped shape and the record of the destination shape, so it
    // must not be freed itself.
    GDBShape piece = {clipped->pasVertices + first, last - first + 1, destinationShape->pasRecord};
    GDBSetShape(destination, GDBCreateShape(destination, -1), &piece);
  }
  // Without ring starts the pieces are already written as shapes of their own, and 0 keeps the
  // caller from writing the now empty destination shape too.
  return rings && destinationShape->nVertices > 0;
}

// Shape callback of GDBVectorCp: replaces the destination shape's geometry by the part inside
// gClip. Returns 1 when that shape is to be written, 0 when nothing is left or the pieces were
// written here.
int ClipShape(GDBLayer_t* source, int, GDBShape* sourceShape, GDBLayer_t* destination, GDBShape* destinationShape, int,
              void**, int) {
  // A shape without vertices has nothing to cut and is passed on, so its record is kept.
  if (!sourceShape || sourceShape->nVertices == 0) return 1;
  // The old vertices are dropped first, as GDBAddRingToShape adds to what the shape holds.
  std::free(destinationShape->pasVertices);
  destinationShape->pasVertices = nullptr;
  destinationShape->nVertices = 0;
  // Rings can be kept together just when the layer has a field for ring starts and the shape has a
  // record to hold them.
  bool rings = destination->nRingStartField >= 0 && destinationShape->pasRecord;
  if (rings) {
    int32_t*& list = destinationShape->pasRecord[destination->nRingStartField].l;
    std::free(list);
    // Replaces the old ring starts by a single zero, so that the added rings do not mix with those
    // of the uncut shape.
    list = static_cast<int32_t*>(std::calloc(1, sizeof(int32_t)));
  }
  // Closed shapes need the polygon clipper: cut as lines they would stay open along the window's
  // edge. In an arc layer a closed line is still a line and takes the path below.
  if (GDBGetLayerType(source, 0) != GDB_LTYPE_ARCS && GDBIsShapeClosed(source, sourceShape)) {
    if (!gAreaClip)
      IMPError(-1, IMP_ERROR, "%s",
               NLSLookup("@ClipAreasUnavailable:Areas cannot be clipped to a window: the polygon clipper is not "
                         "available.\n"));
    return WriteClippedArea(source, destination, destinationShape,
                            gAreaClip(source, sourceShape, gClip.xmin, gClip.ymin, gClip.xmax, gClip.ymax), rings);
  }
  const int32_t* list = _GDBGetRingStartList(source, sourceShape);
  int ringCount = GDBGetRingCount(source, sourceShape, list);
  std::vector<std::vector<GDBVertex>> pieces;
  for (int ring = 0; ring < ringCount; ++ring) {
    int first = 0, last = -1;
    if (!GDBGetRingInfo(source, sourceShape, ring, &first, &last, list)) continue;
    GDBVertex** cut = nullptr;
    int* counts = nullptr;
    // Each ring is cut separately, so no line is drawn from the end of one ring to the start of
    // the next.
    int n = GDBClipPolyline(sourceShape->pasVertices + first, last - first + 1, gClip.xmin, gClip.ymin, gClip.xmax,
                            gClip.ymax, &cut, &counts);
    for (int k = 0; k < n; ++k) {
      // Copied into a vector so that the malloc'ed pieces can be freed at once. Without pieces,
      // both arrays are null and the loop does not run.
      pieces.emplace_back(cut[k], cut[k] + counts[k]);
      std::free(cut[k]);
    }
    std::free(cut);
    std::free(counts);
  }
  if (rings) {
    for (const auto& piece : pieces)
      GDBAddRingToShape(destination, destinationShape, piece.data(), static_cast<int>(piece.size()));
    return destinationShape->nVertices > 0;
  }
  for (size_t k = 0; k < pieces.size(); ++k) {
    int id = GDBCreateShape(destination, -1);
    Debug("Clipped   hShapeId %d  i %d\n", id, static_cast<int>(k));
    // The pieces share the record of the destination shape, so a line cut in two becomes two
    // shapes with the same attributes.
    GDBShape piece = {pieces[k].data(), static_cast<int32_t>(pieces[k].size()), destinationShape->pasRecord};
    GDBSetShape(destination, id, &piece);
  }
  return 0;
}

// z at (x, y) along the segment from a to b.
double InterpolateZ(const GDBVertex& a, const GDBVertex& b, double x, double y) {
  // Goes by x where it changes and by y on a vertical segment, which avoids a division by zero.
  // From z 10 at x 0 to z 20 at x 10, the point at x 4 gets 14.
  if (a.x != b.x) return a.z + (b.z - a.z) * (x - a.x) / (b.x - a.x);
  if (a.y != b.y) return a.z + (b.z - a.z) * (y - a.y) / (b.y - a.y);
  return a.z;
}

}  // namespace

// Cuts a line to the window and returns the number of pieces. The caller frees each piece and both
// arrays with free; with no piece the result is 0 and both are null.
int GDBClipPolyline(const GDBVertex* vertices, int count, double xmin, double ymin, double xmax, double ymax,
                    GDBVertex*** pieces, int** counts) {
  std::vector<std::vector<GDBVertex>> out;
  // A single point is tested as a segment of zero length and kept whole, with its own z.
  if (count == 1) {
    double x1 = vertices[0].x, y1 = vertices[0].y, x2 = x1, y2 = y1;
    if (ClipVector(&x1, &y1, &x2, &y2, xmin, xmax, ymin, ymax)) out.push_back({vertices[0]});
  }
  // True while the last piece ends at a vertex inside the window, so that the next segment
  // continues it.
  bool open = false;
  for (int i = 0; count > 1 && i + 1 < count; ++i) {
    const GDBVertex& a = vertices[i];
    const GDBVertex& b = vertices[i + 1];
    // ClipVector moves these copies; the original ends are still needed for z and for the test
    // whether the segment was cut at its end.
    double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    if (!ClipVector(&x1, &y1, &x2, &y2, xmin, xmax, ymin, ymax)) continue;
    if (!open) {
      out.emplace_back();
      open = true;
    }
    out.back().push_back({x1, y1, InterpolateZ(a, b, x1, y1)});
    out.back().push_back({x2, y2, InterpolateZ(a, b, x2, y2)});
    // An uncut end means that the line goes on. In a window from 0 to 10, the points (5,5), (8,5),
    // (15,5) give one piece (5,5), (8,5), (10,5); the cut at 10 closes it.
    if (x2 == b.x && y2 == b.y) {
      // The next segment starts at this vertex and appends it again.
      if (i + 2 < count) out.back().pop_back();
    } else {
      open = false;
    }
  }
  *pieces = nullptr;
  *counts = nullptr;
  if (out.empty()) return 0;
  *pieces = static_cast<GDBVertex**>(std::malloc(out.size() * sizeof(GDBVertex*)));
  *counts = static_cast<int*>(std::malloc(out.size() * sizeof(int)));
  for (size_t k = 0; k < out.size(); ++k) {
    (*pieces)[k] = static_cast<GDBVertex*>(std::malloc(out[k].size() * sizeof(GDBVertex)));
    std::copy(out[k].begin(), out[k].end(), (*pieces)[k]);
    (*counts)[k] = static_cast<int>(out[k].size());
  }
  return static_cast<int>(out.size());
}

// The memory starts zeroed, so there are no entries, no destination and no name, and a run on it
// would create a native file under a temporary name.
GDBTransferInfo* GDBCreateTransfer() {
  auto* r = static_cast<GDBTransferInfo*>(std::calloc(1, sizeof(GDBTransferInfo)));
  r->nDstFormat = GDB_FORMAT_NATIVE;
  // The default texts are literals. GDBDestroyTransfer does not free the request's texts, so a
  // caller who sets others keeps owning them.
  r->pszOptions = "";
  r->pszWorkingText = "Transferring";
  r->pszDoneText = "Transferred";
  r->nFlags = GDB_TRANSFER_DEFAULT_FLAGS;
  r->pfnProgress = IMPDummyProgress;
  return r;
}

GDBTransferLayerInfo* GDBAddTransferLayer(GDBTransferInfo* request, FILE* source, int layerType, int sourceLayer,
                                          const int* window, int destinationLayer) {
  if (!request) return nullptr;
  auto* e = static_cast<GDBTransferLayerInfo*>(std::calloc(1, sizeof(GDBTransferLayerInfo)));
  e->fpSrc = source;
  e->nLayerType = layerType;
  e->nSrcLayer = sourceLayer;
  if (window) {
    // The window is copied into the entry, so the caller's array may go away; panWindow then
    // points into the entry itself. Null stands for the whole layer.
    std::copy(window, window + 4, e->anWindow);
    e->panWindow = e->anWindow;
  }
  e->nDstLayer = destinationLayer;
  // The entry follows the request's flags as they are when the run starts, unless the caller sets
  // flags of its own before that.
  e->nFlags = GDB_TRANSFER_USE_REQUEST;
  request->papsLayers = static_cast<GDBTransferLayerInfo**>(
      std::realloc(request->papsLayers, sizeof(GDBTransferLayerInfo*) * static_cast<size_t>(request->nLayerCount + 1)));
  request->papsLayers[request->nLayerCount++] = e;
  return e;
}

// Returns 1 when the transfer is complete and 0 on a cancel, a trapped error or a null request.
int GDBTransferLayers(GDBTransferInfo* request) {
  if (!request) return 0;
  TransferSwitch inProgress;
  // Declared before the trap, like the switches above, so that both are cleaned up after an error
  // has been caught.
  LRefMapOwner map;
  GDBSetVectorCpClipCallback(ClipShape);
  return IMPTrapValue<int>(0, [&] { return Transfer(*request, map.map).Run(); });
}

void GDBDestroyTransfer(GDBTransferInfo* request) {
  if (!request) return;
  // An entry's window lies inside the entry and goes with it. The source and destination files
  // stay open.
  for (int i = 0; i < request->nLayerCount; ++i) std::free(request->papsLayers[i]);
  std::free(request->papsLayers);
  std::free(request);
}

// Deletes from the destination the shapes that are not selected in the source. It goes by shape
// id, so both layers must number their shapes alike. The result is -1 on each path.
int GDBDelExtraCopyTopoShape(GDBLayer_t* source, GDBLayer_t* destination) {
  if (!source || !destination) return -1;
  // The ids are collected first, so the walk over the source is finished before shapes are
  // deleted.
  std::vector<int> drop;
  for (int id = GDBGetFirst(source); id != -1; id = GDBGetNext(source, id))
    if (!GDBIsShapeSelected(source, id)) drop.push_back(id);
  for (int id : drop) GDBDeleteTopoShape(destination, id);
  return -1;
}

// Keeps a copy of the hooks, so the caller's structure need not outlive the call; null removes
// them.
void GDBSetNativeTransferHooks(const GDBNativeTransferHooks* hooks) {
  gNative = hooks ? *hooks : GDBNativeTransferHooks{};
}
const GDBNativeTransferHooks& GDBGetNativeTransferHooks() { return gNative; }

GDBTransferAreaClipFunc GDBSetTransferAreaClipFunc(GDBTransferAreaClipFunc clip) {
  // The former function is returned, so that a caller can put it back later.
  GDBTransferAreaClipFunc before = gAreaClip;
  gAreaClip = clip;
  return before;
}
