// Raster layers' members: the tile layer and its filling from the file (tile by tile, or a band in one read shared
// among threads), writing modified tiles back, georeferencing and metadata changes, no-data value, display range,
// histograms, and the image-channel layer.

#include "base/render/objects/tyrnrasterlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/diskparts.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/rasterseams.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnresample.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/xom/containers.h"
#include "base/xom/rect.h"

namespace {

// Stands in on each axis when the caller passes -1 and the channel reports no tile size of its
// own.
const int kDefaultTileSize = 127;
// Marks "no no-data value". FetchScaling compares float samples with it, and a finite float ends
// near 3.4e38, so with this value no finite sample is skipped there.
const double kNoNoData = 1e300;

// Tiles of a wide band that one thread copies before it takes more: small
// enough that a helper that starts late still takes its share.
const size_t kSharedTiles = 8;

// Starts with null pointers, so each caller here tests the pointer it needs first and does without
// the service when it is null.
TYRNRasterServiceHooks gRasterServices = {};

// The tolerance lets a scale that came out of a division, such as 0.9999999999, still count as
// full resolution.
bool NearOne(double scale) { return std::fabs(scale - 1.0) < 1e-9; }

// The samples the file transfers give for a data type.
int BufferTypeOf(int dataType) {
  // Types 2 and 3 both travel as 32-bit integers, wider than the file's samples may be in a tile,
  // which is why the fills and WriteTile convert whenever this answers TYRN_RESAMPLE_32S. A type
  // not listed, 0 included, travels as floats.
  switch (dataType) {
    case 1:
      return TYRN_RESAMPLE_8U;
    case 2:
    case 3:
      return TYRN_RESAMPLE_32S;
    case 10:
      return TYRN_RESAMPLE_BIT;
    default:
      return TYRN_RESAMPLE_32R;
  }
}

// Bytes that hold count samples of the engine type.
size_t BytesFor(int engineType, int64_t count) {
  // Bits are packed, so the count is rounded up to a whole byte: 9 samples give (9 + 7) / 8 = 2
  // bytes.
  if (engineType == TYRN_RESAMPLE_BIT) return static_cast<size_t>((count + 7) / 8);
  return static_cast<size_t>(count * TYRNResampleSampleUnits(engineType));
}

// The read buffer of the tile fills is kept between fills, so that reading
// a channel band by band does not allocate and clear a band each time. A
// fill takes it over while it reads (a read may fill the tiles of another
// layer on the way) and gives it back when it is not too large to keep.
const size_t kKeptScratch = size_t{16} << 20;

// The size describes data and moves with it: 0 means that there is nothing to lend, whether
// nothing was kept yet or a fill has it at the moment.
struct KeptScratch {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
} gScratch;

// Holds a buffer of at least the asked size for one fill. The bytes are not cleared, so the holder
// must read nothing that it has not stored first.
class ScratchLease {
 public:
  explicit ScratchLease(size_t bytes) {
    if (gScratch.size >= bytes) {
      data = std::move(gScratch.data);
      size = gScratch.size;
      // With the size at 0, a fill that starts while this one reads finds nothing to take and
      // allocates its own buffer instead of sharing this one.
      gScratch.size = 0;
    } else {
      data.reset(new uint8_t[bytes]);
      size = bytes;
    }
  }
  ~ScratchLease() {
    // Of nested fills the larger buffer is kept: if an inner fill gave back 4 MB and this one
    // holds 10 MB, the 10 MB replace them. A buffer over the limit is freed with the lease.
    if (size <= kKeptScratch && size > gScratch.size) {
      gScratch.data = std::move(data);
      gScratch.size = size;
    }
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  uint8_t* get() const { return data.get(); }

 private:
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
};

// Moves a window of one channel (or bitmap segment) between the file and a
// buffer of the data type's transfer samples, straight through the driver.
// Errors unwind to the caller's trap.
void FileWindow(FILE* fp, int layerType, int index, int dataType, int mode, int x, int y, int width, int height,
                void* buffer, int bufferWidth, int bufferHeight) {
  // Bitmaps do not go through the channel calls but through the driver's own function, which a
  // driver may lack; that raises error 338 rather than returning.
  if (layerType == 101 || dataType == 10) {
    GDBInfo_s* info = GDBHandleInfo(fp, 11);
    if (!info || !info->BitmapIO) IMPErrChar(338, IMP_ERROR, "GDBBitmapIO", fp2filename(fp));
    info->BitmapIO(fp, mode, index, x, y, width, height, static_cast<uint8_t*>(buffer), bufferWidth, bufferHeight);
    return;
  }
  // Mode 0 reads and 1 writes, as the callers here use it. The buffer's type must be the one
  // BufferTypeOf gives, since the pointer is cast without a check. When the window and buffer
  // sizes differ, as for an overview, the transfer does the scaling.
  switch (BufferTypeOf(dataType)) {
    case TYRN_RESAMPLE_8U:
      GDBByteChanIOLow(fp, mode, x, y, width, height, static_cast<uint8_t*>(buffer), bufferWidth, bufferHeight, 1,
                       &index);
      break;
    case TYRN_RESAMPLE_32S:
      GDBIntChanIOLow(fp, mode, x, y, width, height, static_cast<int32_t*>(buffer), bufferWidth, bufferHeight, 1,
                      &index);
      break;
    default:
      GDBRealChanIOLow(fp, mode, x, y, width, height, static_cast<float*>(buffer), bufferWidth, bufferHeight, 1,
                       &index);
      break;
  }
}

// The callbacks get the layer as a plain pointer that may outlive it, so the registry is asked
// before the cast. Callers must expect null and then do nothing.
TYRNRasterLayer* LayerOf(XOMEvent* event) {
  void* self = event->GetUserData();
  return GetTYRNRegistry()->Verify(self, "TYRNRasterLayer") ? static_cast<TYRNRasterLayer*>(self) : nullptr;
}

// The no-data value that an image channel's metadata names; none for
// other layers or without the entry.
double MetaDataNoData(const TYRNRasterLayer* layer) {
  if (layer->GetType() == 2)
    if (const char* text = layer->GetMetaDataEntryRef("NO_DATA_VALUE")) return std::atof(text);
  return kNoNoData;
}

TYRNObject* AsObject(TYRNHistogram* histogram) {
  return histogram && gRasterServices.HistogramObject ? gRasterServices.HistogramObject(histogram) : nullptr;
}

// The tiles of a container as a vector, so that writing may change it.
std::vector<TYRNTile*> TilesOf(XOMContainer* tiles) {
  std::vector<TYRNTile*> out;
  XOMIter it;
  for (XOMObject* o = it.Start(tiles); o; o = it.Next()) out.push_back(static_cast<TYRNTile*>(o));
  return out;
}

}  // namespace

// The table is copied, so the caller's need not live on. Null clears it, which switches the
// optional services off again.
void TYRNSetRasterServiceHooks(const TYRNRasterServiceHooks* hooks) {
  gRasterServices = hooks ? *hooks : TYRNRasterServiceHooks{};
}

const TYRNRasterServiceHooks& TYRNGetRasterServiceHooks() { return gRasterServices; }

// ---- construction and destruction -------------------------------------------------------

TYRNRasterLayer::TYRNRasterLayer(FILE* handle, TYRNObject* parent, const char* name, int index, int type, double xs,
                                 double ys, TYRNTileLayer* full)
    : TYRNLayer(handle, parent, name, index, type) {
  mcRegisterTYRNClass("TYRNRasterLayer", "TYRNLayer", nullptr);
  // The answer decides how FillTiles reads and rules out ReadBandStraight. It is asked once, so it
  // holds for the life of the layer.
  if (type == 2 && IMPHandleValid(handle)) {
    IMPFatalScope cleared;
    int w = 0, h = 0;
    tiled = GDBGetTileInfo(handle, index, &w, &h) ? 1 : 0;
  }
  xScale = xs;
  yScale = ys;
  SetFullResTileLayer(full);
  if (full) {
    Debug("Creating a raster layer with a full res layer %p.\n", static_cast<void*>(full));
    Debug("  Scaling factor (%f, %f).\n", xScale, yScale);
  }
  // A scaled layer follows the file's georeferencing from the start, and the file is remembered so
  // that DestroyRespond can unregister. A full-resolution layer registers with the file only when
  // GetTileLayerRef makes its tiles; here it listens to its own overview changes.
  if (xScale != 1.0 || yScale != 1.0) {
    if (TYRNFile* file = GetTYRNFile()) {
      georefSource = file;
      file->AddCallback(JGeorefChangedEvent::Code, GeorefChangedCB, EvImmediate, this, this);
    }
  } else {
    AddCallback(JOverviewChangedEvent::Code, OverviewChangedCB, EvImmediate, this, this);
  }
  AddCallback(JMetaDataChangedEvent::Code, MetaDataChangedCB, EvUrgent, this, this);
}

TYRNRasterLayer::~TYRNRasterLayer() = default;

// The order matters: callbacks go first, so that nothing calls into a half-destroyed layer, then
// lost edits are counted while the tile layer still exists, and only then does the base class tear
// down.
void TYRNRasterLayer::DestroyRespond() {
  RemoveJoin();
  RemoveCallback(JOverviewChangedEvent::Code, OverviewChangedCB, EvAny, this, this);
  RemoveCallback(JMetaDataChangedEvent::Code, MetaDataChangedCB, EvAny, this, this);
  // The file may have gone before its layer, hence the check. It may hold GeorefChangedCB or
  // FileGeorefChangedCB for this layer, depending on the scale, so no particular function is
  // named.
  if (georefSource && GetTYRNRegistry()->Verify(georefSource, nullptr))
    georefSource->RemoveCallback(JGeorefChangedEvent::Code, nullptr, EvAny, this, this);
  georefSource = nullptr;
  // A layer going away writes nothing more: its channel may already have
  // another number (channel deletion) or its file may be closing. Edits
  // that were never committed are not dropped without a word.
  RemoveTileLayerCallbacks();
  // Only tiles both modified and valid are counted, the same test WriteTiles uses for what is due.
  if (tileLayer && GetTYRNRegistry()->Verify(tileLayer, "TYRNTileLayer") && tileLayer->GetModifiedRect()) {
    int unsaved = 0;
    XOMContainer* tiles = tileLayer->GetValidTiles();
    for (TYRNTile* tile : TilesOf(tiles)) unsaved += tile->IsModified() && tile->IsValid();
    delete tiles;
    if (unsaved)
      IMPError(-1, IMP_WARNING,
               NLSLookup("@RasterLayerChangesDiscarded:Layer %s goes away with %d modified tiles that were not "
                         "committed; those changes are discarded.\n"),
               GetNameRef(), unsaved);
  }
  // Takes this layer's callbacks off the full-resolution tiles, which belong to another layer and
  // may go on sending events after this one is gone.
  SetFullResTileLayer(nullptr);
  TYRNLayer::DestroyRespond();
  // These were made with this layer as their parent, so they are not destroyed here, only
  // forgotten once the base class has finished.
  tileLayer = nullptr;
  transparency = nullptr;
  localGeoref = nullptr;
}

bool TYRNRasterLayer::IsFullResolution() const { return NearOne(xScale) && NearOne(yScale); }

bool TYRNRasterLayer::CannotWrite() const { return !IsEditable(); }

// Asks the tile layer to lock modified tiles while edits must wait for a commit or cannot be
// written at all. It has to run again whenever the hold, the lock or the tile layer itself
// changes.
void TYRNRasterLayer::UpdateTileLocking() {
  if (tileLayer) tileLayer->SetLockedIfModified(GetHoldTillCommit() || CannotWrite() ? 1 : 0);
}

// Called before the tile layer is destroyed, so that its going away cannot reach DataCommitCB and
// write. DataFetchCB is registered under two event codes and therefore removed twice.
void TYRNRasterLayer::RemoveTileLayerCallbacks() {
  if (!tileLayer || !GetTYRNRegistry()->Verify(tileLayer, "TYRNTileLayer")) return;
  tileLayer->RemoveCallback(JDataFetchEvent::Code, DataFetchCB, EvAny, this, this);
  tileLayer->RemoveCallback(JDataRequestEvent::Code, DataFetchCB, EvAny, this, this);
  tileLayer->RemoveCallback(JTileModifiedEvent::Code, DataModifiedCB, EvAny, this, this);
  tileLayer->RemoveCallback(JCommitTileEvent::Code, DataCommitCB, EvAny, this, this);
}

// ---- geometry --------------------------------------------------------------------------

TYRNGeoref* TYRNRasterLayer::GetFileGeorefRef() const {
  TYRNFile* file = GetTYRNFile();
  return file ? file->GetGeorefRef() : nullptr;
}

int TYRNRasterLayer::GetXSize() const {
  // A scaled layer has its reduced size only once GetTileLayerRef has made localGeoref. With scale
  // 4 and a file 1000 pixels wide it answers 250 afterwards, but 1000 before. Without
  // georeferencing the channel's size is used, and 0 without a valid handle.
  if ((xScale != 1.0 || yScale != 1.0) && localGeoref) return static_cast<int>(localGeoref->GetXSize());
  if (TYRNGeoref* georef = GetFileGeorefRef()) return static_cast<int>(georef->GetXSize());
  return IMPHandleValid(GetFilePointer()) ? GDBChanXSize(GetFilePointer()) : 0;
}

int TYRNRasterLayer::GetYSize() const {
  // The same order of sources as in GetXSize, so that both sizes come from the same place.
  if ((xScale != 1.0 || yScale != 1.0) && localGeoref) return static_cast<int>(localGeoref->GetYSize());
  if (TYRNGeoref* georef = GetFileGeorefRef()) return static_cast<int>(georef->GetYSize());
  return IMPHandleValid(GetFilePointer()) ? GDBChanYSize(GetFilePointer()) : 0;
}

// Answers 0 and leaves the outputs alone for layers that are not image channels, for an invalid
// handle, and when the driver reports no tiles.
int TYRNRasterLayer::GetNTVTileInfo(int* xSize, int* ySize) const {
  if (GetType() != 2 || !IMPHandleValid(GetFilePointer())) return 0;
  int w = 0, h = 0;
  const int result = GDBGetTileInfo(GetFilePointer(), GetIndex(), &w, &h);
  if (result) {
    if (xSize) *xSize = w;
    if (ySize) *ySize = h;
  }
  return result;
}

int TYRNRasterLayer::IsRotated(double* angle) {
  if (TYRNFile* file = GetTYRNFile()) return file->IsRotated(angle);
  if (angle) *angle = 0;
  return 0;
}

// ---- the tile layer --------------------------------------------------------------------

TYRNTileLayer* TYRNRasterLayer::GetTileLayerRef(int tileXSize, int tileYSize) {
  // The tile sizes count only in the call that makes the layer; later calls get the existing one
  // whatever they ask for.
  if (tileLayer) return tileLayer;
  int nativeX = kDefaultTileSize, nativeY = kDefaultTileSize;
  int w = 0, h = 0;
  // A reported size of zero on either axis is ignored, since the tile size is used as a divisor
  // elsewhere.
  if (GetNTVTileInfo(&w, &h) && w > 0 && h > 0) {
    nativeX = w;
    nativeY = h;
  }
  if (tileXSize == -1) tileXSize = nativeX;
  if (tileYSize == -1) tileYSize = nativeY;

  TYRNFile* file = GetTYRNFile();
  TYRNGeoref* fileGeoref = file ? file->GetGeorefRef() : nullptr;
  // A layer without a file object (or georeferencing) covers the channel.
  TYRNGeoref* plain = nullptr;
  if (!fileGeoref) {
    plain = new TYRNGeoref(nullptr, "ChannelGeoref");
    FILE* fp = GetFilePointer();
    // Without a valid handle the raster is one pixel, so that the tile layer is still made with a
    // size above zero.
    plain->SetXYSize(IMPHandleValid(fp) ? GDBChanXSize(fp) : 1, IMPHandleValid(fp) ? GDBChanYSize(fp) : 1);
    fileGeoref = plain;
  }
  // Full-resolution tiles use the file's georeferencing and are rebuilt by FileGeorefChangedCB
  // when the raster size changes. A scaled layer gets its own reduced copy instead.
  if (IsFullResolution()) {
    if (file) file->SetHasSomeTileLayers();
    tileLayer = new TYRNTileLayer(this, "TYRNTileLayer", fileGeoref, GetDataType(), 3, 0, tileXSize, tileYSize);
    if (file) {
      georefSource = file;
      file->AddCallback(JGeorefChangedEvent::Code, FileGeorefChangedCB, EvImmediate, this, this);
    }
  } else {
    localGeoref = new TYRNGeoref(this, "LocalGeoref");
    // The copy comes first, because it would overwrite the scaled transform and the reduced size
    // set after it.
    localGeoref->SetFrom(fileGeoref);
    if (TYRNAffineTransform* affine = localGeoref->GetAffineTransformRef()) affine->Scale(xScale, yScale);
    // Rounded up so that the last file pixels are still covered: 1001 columns at scale 2 give 501,
    // the last one standing for a single file column.
    localGeoref->SetXYSize(std::ceil(fileGeoref->GetXSize() / xScale), std::ceil(fileGeoref->GetYSize() / yScale));
    tileLayer = new TYRNTileLayer(this, "TYRNTileLayer", localGeoref, GetDataType(), 3, 0, tileXSize, tileYSize);
  }
  if (plain) plain->DestroyNow();

  // Both ways of asking for tiles end in DataFetchCB; they differ only in priority, at once for a
  // fetch and low for a request.
  tileLayer->AddCallback(JDataFetchEvent::Code, DataFetchCB, EvImmediate, this, this);
  tileLayer->AddCallback(JDataRequestEvent::Code, DataFetchCB, EvLow, this, this);
  tileLayer->AddCallback(JTileModifiedEvent::Code, DataModifiedCB, EvImmediate, this, this);
  tileLayer->AddCallback(JCommitTileEvent::Code, DataCommitCB, EvImmediate, this, this);

  // The no-data value is read from the metadata here, which is why ResetNoDataValue may do nothing
  // as long as there is no tile layer.
  const double noData = MetaDataNoData(this);
  ImageNoDataValue* holder = FactoryGetNoDataValue(GetDataType(), noData, 0);
  ImageRangeTransparency* set = FactoryGetRangeTransparency(GetDataType(), holder, nullptr, nullptr);
  transparency = new TYRNTransparencyNoDataValue(this, "NO_DATA_VALUE_TRANS", holder, set);
  tileLayer->SetTileBGValue2(transparency);
  DebugOver(1, "RAW << TYRNTransparencyNoDataValue %p\n >> ", static_cast<void*>(transparency));

  // Undo and locking may have been switched on before the tiles existed; the new tile layer has to
  // catch up with both.
  if (IsUndoEnabled()) tileLayer->EnableUndo(1);
  UpdateTileLocking();
  return tileLayer;
}

void TYRNRasterLayer::SetFullResTileLayer(TYRNTileLayer* tiles) {
  // The earlier layer may already be destroyed, so it is checked before it is called. Passing null
  // just detaches.
  if (fullRes && GetTYRNRegistry()->Verify(fullRes, "TYRNTileLayer")) {
    fullRes->RemoveCallback(WObjectDestroyEvent::Code, FullResEventHandlerCB, EvAny, this, this);
    fullRes->RemoveCallback(JTileInvalidatedEvent::Code, FullResEventHandlerCB, EvAny, this, this);
  }
  fullRes = tiles;
  if (!fullRes) return;
  fullRes->AddCallback(WObjectDestroyEvent::Code, FullResEventHandlerCB, EvImmediate, this, this);
  fullRes->AddCallback(JTileInvalidatedEvent::Code, FullResEventHandlerCB, EvImmediate, this, this);
}

void TYRNRasterLayer::FullResEventHandlerCB(XOMEvent* event) {
  TYRNRasterLayer* self = LayerOf(event);
  if (!self) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // The full-resolution layer is on its way out: forget it.
    self->fullRes = nullptr;
  } else if (self->tileLayer) {
    // The whole overview is dropped, not only the part under the invalidated tiles, so no area has
    // to be converted between the two resolutions.
    self->tileLayer->Invalidate(nullptr);
  }
}

// ---- filling tiles ---------------------------------------------------------------------

void TYRNRasterLayer::DataFetchCB(XOMEvent* event) {
  TYRNRasterLayer* self = LayerOf(event);
  // The two events are separate types, each with a region member of its own, so the code has to be
  // looked at before the cast.
  TYRNTileRegion* region = event->GetCode() == JDataFetchEvent::Code ? static_cast<JDataFetchEvent*>(event)->region
                                                                     : static_cast<JDataRequestEvent*>(event)->region;
  if (!self || !region) return;
  PMStartTiming("DataFetchCB");
  self->Debug("DataFetchCB()\n");
  self->FillTiles(region);
  PMEndTiming("DataFetchCB");
}

// Chooses the way of reading: bitmaps and channels stored in tiles go tile by tile, others as one
// window around the tiles that are wanted. Both ways leave every tile of the region valid.
void TYRNRasterLayer::FillTiles(TYRNTileRegion* region) {
  TYRNTileLayer* layer = region->GetTileLayerRef();
  if (!layer) return;
  layer->SetTileBGValue2(transparency);
  if (GetType() == 101 || tiled)
    FillTilesOneByOne(region);
  else
    FillTilesInOneRead(region);
  // Has to follow the fill: it lays edits not yet in the file over the samples just read, and a
  // later fill would cover them again.
  ResampleCachedEdits(region);
}

void TYRNRasterLayer::FillTilesOneByOne(TYRNTileRegion* region) {
  Debug("Filling from tiled dataset.\n");
  TYRNTileLayer* layer = region->GetTileLayerRef();
  FILE* fp = GetFilePointer();
  const int dataType = GetDataType();
  const int bufferType = BufferTypeOf(dataType);
  const int tileType = TYRNResampleTypeOfTileLayer(layer);
  const int tw = layer->GetTileXSize(), th = layer->GetTileYSize();
  const int width = static_cast<int>(layer->GetXSize()), height = static_cast<int>(layer->GetYSize());
  const int channelWidth = IMPHandleValid(fp) ? GDBChanXSize(fp) : 0;
  const int channelHeight = IMPHandleValid(fp) ? GDBChanYSize(fp) : 0;
  const int64_t tileUnits = TYRNResampleSampleUnits(tileType), bufferUnits = TYRNResampleSampleUnits(bufferType);
  std::vector<uint8_t> temporary;

  for (TYRNTile* tile : TilesOf(const_cast<XOMArray*>(region->GetTilesRef()))) {
    // A valid tile may hold edits that the file does not have, so it is never read over.
    if (tile->IsValid()) continue;
    const int x = tile->GetCol() * tw, y = tile->GetRow() * th;
    // Tiles at the right and bottom edges are only partly used: with 127-pixel tiles and a layer
    // 300 wide, column 2 starts at 254 and keeps 46 pixels.
    const int cutW = std::max(1, std::min(tw, width - x)), cutH = std::max(1, std::min(th, height - y));
    // The same tile in file pixels, cut at the channel's edge. At scale 2 on a channel 599 wide, x
    // = 254 and 46 columns become fx = 508 and 92 columns, cut to 599 - 508 = 91.
    const int fx = static_cast<int>(x * xScale), fy = static_cast<int>(y * yScale);
    const int fw = std::min(static_cast<int>(cutW * xScale), channelWidth - fx);
    const int fh = std::min(static_cast<int>(cutH * yScale), channelHeight - fy);
    const bool reading = IMPHandleValid(fp) && fw > 0 && fh > 0;
    // A whole tile read straight into its buffer stores every byte of it,
    // which need not be cleared first; a read that fails clears it then.
    const bool whole = reading && cutW == tw && cutH == th && bufferType == tileType &&
                       bufferType != TYRN_RESAMPLE_BIT && bufferType != TYRN_RESAMPLE_32S &&
                       tile->GetMemSize() == int64_t{tw} * th * tileUnits;
    // Taken before the buffer is asked for, because after a failed read it is the byte the buffer
    // must be filled with; a negative value means that no fill was waiting.
    const int pending = tile->pendingFill;
    uint8_t* data = whole ? tile->GetDataRefToOverwrite() : tile->GetDataRef();
    if (data && reading) {
      // A temporary buffer is needed in two cases: 32-bit integers must be converted to the tile's
      // type, and a narrow tile arrives with lines of cutW samples while the tile keeps lines of
      // tw. A tile that is only short in height needs none, as its lines already lie where they
      // belong.
      if (bufferType == TYRN_RESAMPLE_32S || cutW != tw) {
        temporary.assign(BytesFor(bufferType, int64_t{tw} * th), 0);
        // When the read fails, nothing is copied and the tile keeps what GetDataRef gave.
        if (IMPTrapHere([&] {
              FileWindow(fp, GetType(), GetIndex(), dataType, 0, fx, fy, fw, fh, temporary.data(), cutW, cutH);
            })) {
          Debug("Resampling from temporary buffer.\n");
          TYRNResampleBufferFromBuffer(data, tileType, static_cast<int>(tileUnits), cutW, cutH, tw * tileUnits,
                                       temporary.data(), bufferType, static_cast<int>(bufferUnits), 0, 0, cutW, cutH,
                                       cutW * bufferUnits);
        }
      } else if (!IMPTrapHere(
                     [&] { FileWindow(fp, GetType(), GetIndex(), dataType, 0, fx, fy, fw, fh, data, cutW, cutH); }) &&
                 whole) {
        // As the buffer would have been had it been cleared first.
        if (pending >= 0) std::memset(data, pending, static_cast<size_t>(tile->GetMemSize()));
      }
    }
    // The mask is derived from the samples, so it follows the read. The tile becomes valid even
    // when the read failed, otherwise each use would try the same read again.
    tile->SetMaskByBGValue(0);
    tile->SetValid(1);
  }
}

// Takes the smallest block of tiles that holds all those not yet valid, reads it in one or up to
// three pieces, and hands each wanted tile its part. One read for a row of tiles saves reading the
// same file lines once for each tile.
void TYRNRasterLayer::FillTilesInOneRead(TYRNTileRegion* region) {
  Debug("Reading scanline of tiles.\n");
  TYRNTileLayer* layer = region->GetTileLayerRef();
  // The caller's rows are for this fill only: a fill of other tiles that
  // the read may start must not take them.
  StraightRows* straight = layer == tileLayer ? std::exchange(straightRows, nullptr) : nullptr;
  std::vector<TYRNTile*> wanted;
  for (TYRNTile* tile : TilesOf(const_cast<XOMArray*>(region->GetTilesRef())))
    if (!tile->IsValid()) wanted.push_back(tile);
  // An offered band then stays undelivered, and its caller reads through the tiles.
  if (wanted.empty()) return;
  int c0 = wanted.front()->GetCol(), c1 = c0, r0 = wanted.front()->GetRow(), r1 = r0;
  // Valid tiles inside the block are read along with the rest but not stored, since only the
  // wanted ones are copied to.
  for (TYRNTile* tile : wanted) {
    c0 = std::min(c0, tile->GetCol());
    c1 = std::max(c1, tile->GetCol());
    r0 = std::min(r0, tile->GetRow());
    r1 = std::max(r1, tile->GetRow());
  }
  const int tw = layer->GetTileXSize(), th = layer->GetTileYSize();
  const int width = static_cast<int>(layer->GetXSize()), height = static_cast<int>(layer->GetYSize());
  const int x0 = c0 * tw, y0 = r0 * th;
  // The last column ends at the layer's edge and not at the tile's: columns 0 to 2 of 127 pixels
  // in a layer 300 wide give 300, not 381.
  const int x1 = c1 == layer->GetNumCols() - 1 ? width : (c1 + 1) * tw;
  const int y1 = r1 == layer->GetNumRows() - 1 ? height : (r1 + 1) * th;
  const int ww = x1 - x0, wh = y1 - y0;
  FILE* fp = GetFilePointer();
  const int dataType = GetDataType();
  const int bufferType = BufferTypeOf(dataType);
  const int tileType = TYRNResampleTypeOfTileLayer(layer);
  const int64_t cell = TYRNResampleSampleUnits(bufferType), tileUnits = TYRNResampleSampleUnits(tileType);
  // The window's lines as pieces, each in a buffer of window-wide lines:
  // all in the scratch buffer, or, for a band of the caller's rows, that
  // band in the caller's rows and the lines above and below it in the
  // scratch buffer.
  struct Piece {
    // Lines of the layer, top included and bottom not, so a piece with both equal is empty.
    int top, bottom;
    uint8_t* lines;
  };
  Piece pieces[3];
  int pieceCount = 0;
  std::unique_ptr<ScratchLease> lease;
  bool read = false;
  if (ww > 0 && wh > 0 && IMPHandleValid(fp)) {
    const int fx = static_cast<int>(x0 * xScale), fy = static_cast<int>(y0 * yScale);
    const int fw = std::min(static_cast<int>(ww * xScale), GDBChanXSize(fp) - fx);
    const int fh = std::min(static_cast<int>(wh * yScale), GDBChanYSize(fp) - fy);
    // The caller's rows take the band only when they are the whole width
    // of these tiles, the tiles are the band's all, and the file gives
    // every sample unscaled in the tiles' own type.
    if (straight && bufferType == TYRN_RESAMPLE_8U && tileType == TYRN_RESAMPLE_8U && IsFullResolution() && fw == ww &&
        fh == wh && r0 == r1 && straight->x == x0 && straight->width == ww && straight->y >= y0 &&
        straight->y + straight->height <= y1 && static_cast<int>(wanted.size()) == c1 - c0 + 1) {
      const int above = straight->y - y0, below = y1 - (straight->y + straight->height);
      uint8_t* scratch = nullptr;
      // A band that fills the row of tiles needs no scratch buffer; the outer pieces are then
      // empty and are skipped by the read and the copy.
      if (above + below > 0) {
        lease.reset(new ScratchLease(BytesFor(bufferType, int64_t{ww} * (above + below))));
        scratch = lease->get();
      }
      // The pieces join without a gap from y0 to y1. The lines below the band follow those above
      // it in the scratch buffer; the offset is in bytes because this branch takes 8-bit samples
      // only.
      pieces[0] = Piece{y0, straight->y, scratch};
      pieces[1] = Piece{straight->y, straight->y + straight->height, straight->rows};
      pieces[2] = Piece{straight->y + straight->height, y1, scratch + int64_t{above} * ww};
      pieceCount = 3;
    } else {
      // Forgetting the band leaves its delivered flag false. The tiles are filled all the same, so
      // the caller's second way finds them ready.
      straight = nullptr;
      lease.reset(new ScratchLease(BytesFor(bufferType, int64_t{ww} * wh)));
      pieces[0] = Piece{y0, y1, lease->get()};
      pieceCount = 1;
    }
    Debug("Fetching data window (%d, %d), (%d, %d) to data window size (%d, %d).\n", fx, fy, fw, fh, ww, wh);
    if (fw > 0 && fh > 0) {
      read = true;
      // A piece that fails ends the read: the tiles then start as a failed
      // read of the whole window leaves them.
      for (int p = 0; p < pieceCount && read; ++p) {
        const Piece& piece = pieces[p];
        const int lines = piece.bottom - piece.top;
        if (lines <= 0) continue;
        // A single piece may be scaled, fh file lines into wh buffer lines. The three pieces exist
        // only at full resolution, where both counts are the same.
        const int64_t bufferLines = pieceCount == 1 ? wh : lines;
        const int readLines = pieceCount == 1 ? fh : lines;
        read = IMPTrapHere([&] {
                 FileWindow(fp, GetType(), GetIndex(), dataType, 0, fx, static_cast<int>(piece.top * yScale), fw,
                            readLines, piece.lines, ww, static_cast<int>(bufferLines));
               }) != 0;
      }
    }
  }
  // True only when every piece was read, so the caller never takes a partly filled band for a good
  // one.
  if (straight) straight->delivered = read;
  Debug("Fetch complete.  Copying to target tiles.\n");
  // Every tile's buffer is had first (the region keeps them locked), so
  // that a wide band can be copied into them by two threads side by side.
  std::vector<uint8_t*> buffers;
  buffers.reserve(wanted.size());
  for (TYRNTile* tile : wanted) {
    const int tx = tile->GetCol() * tw, ty = tile->GetRow() * th;
    const int cw = std::min(tw, x1 - tx), ch = std::min(th, y1 - ty);
    // A whole tile of samples (bit tiles keep padding bits) is stored over
    // every byte of the buffer, which need not be cleared first.
    const bool whole = read && cw == tw && ch == th && tileType != TYRN_RESAMPLE_BIT && bufferType != TYRN_RESAMPLE_BIT;
    // Fetched on this thread and in the order of the wanted tiles, as the copy finds a tile's
    // buffer under the same index. A buffer may be null, which the copy tests.
    buffers.push_back(whole ? tile->GetDataRefToOverwrite() : tile->GetDataRef());
  }
  // The caller's rows of a band larger than a core's caches go to tiles of
  // the read's own samples as plain bytes, past the caches: the caller has
  // them already, where the lines of the scratch buffer are read from the
  // tiles next.
  const uint8_t* streamed = read && straight && tileType == bufferType && tileType != TYRN_RESAMPLE_BIT &&
                                    int64_t{ww} * wh * cell >= kDKSharedFrom
                                ? straight->rows
                                : nullptr;
  // Copies a run of tiles and may run on several threads at once: it only reads the shared pieces
  // and writes just the buffers of its own run.
  const auto copy = [&](size_t begin, size_t end) {
    for (size_t t = begin; t < end; ++t) {
      const TYRNTile* tile = wanted[t];
      uint8_t* data = buffers[t];
      const int tx = tile->GetCol() * tw, ty = tile->GetRow() * th;
      const int cw = std::min(tw, x1 - tx), ch = std::min(th, y1 - ty);
      for (int p = 0; read && data && cw > 0 && p < pieceCount; ++p) {
        const int top = std::max(ty, pieces[p].top), bottom = std::min(ty + ch, pieces[p].bottom);
        if (bottom <= top) continue;
        // The piece's lines are as wide as the window, not as a tile, so a line down is ww samples
        // and the tile's first column lies tx - x0 samples in.
        const uint8_t* from = pieces[p].lines + ((int64_t{top} - pieces[p].top) * ww + (tx - x0)) * cell;
        // The plain copy packs its rows one after another, which matches the tile's layout only
        // when the tile is used over its full width; a cut tile takes the general way.
        if (streamed && pieces[p].lines == streamed && cw == tw) {
          TYRNCopyRowsToPacked(data + int64_t{top - ty} * tw * tileUnits, from, ww * cell, cw * cell, bottom - top);
          continue;
        }
        TYRNResampleBufferFromBuffer(data + int64_t{top - ty} * tw * tileUnits, tileType, static_cast<int>(tileUnits),
                                     cw, bottom - top, tw * tileUnits, from, bufferType, static_cast<int>(cell), 0, 0,
                                     cw, bottom - top, ww * cell);
      }
    }
  };
  // Each tile has a buffer of its own: the runs never share a byte.
  if (read && int64_t{ww} * wh * cell >= kDKSharedFrom) {
    DKRunShared(wanted.size(), kSharedTiles, copy);
  } else {
    copy(0, wanted.size());
  }
  // Done after all copying and on one thread. Tiles are marked valid after a failed read too, as
  // in FillTilesOneByOne.
  for (TYRNTile* tile : wanted) {
    tile->SetMaskByBGValue(0);
    tile->SetValid(1);
  }
}

// Offers the caller's rows to the fill of the same band, so that the file is read straight into
// them while the tiles are filled as usual. False means that the rows are not to be relied on and
// must be read through the tiles.
bool TYRNRasterLayer::ReadBandStraight(int x, int y, int width, int height, uint8_t* rows) {
  TYRNTileLayer* layer = tileLayer;
  // With a full-resolution layer behind it, cached edits could be laid over the tiles after the
  // read, and the rows would miss them; hence fullRes rules this way out.
  if (!layer || GetType() != 2 || tiled || fullRes || !IsFullResolution() || GetDataType() != 1) return false;
  const int tw = layer->GetTileXSize(), th = layer->GetTileYSize();
  const int layerWidth = static_cast<int>(layer->GetXSize());
  if (x % tw != 0 || (x + width != layerWidth && (x + width) % tw != 0) || y / th != (y + height - 1) / th)
    return false;
  const int row = y / th;
  // An allocated tile may hold edits or samples already read, which the file alone would not show,
  // so one such tile is enough to give up.
  for (int column = x / tw; column <= (x + width - 1) / tw; ++column)
    if (layer->IsTileAllocated(column, row)) return false;
  // The band lives on this stack frame, so straightRows must not point to it after the return.
  StraightRows band{rows, x, y, width, height, false};
  straightRows = &band;
  // Withdrawn however the request ends, an error unwinding through it too.
  struct Withdraw {
    // A reference to the member itself, so that clearing it here clears the layer's pointer. The
    // fill has normally taken the offer already; this covers a request that never reached it.
    StraightRows*& offered;
    ~Withdraw() { offered = nullptr; }
  } withdraw{straightRows};
  // The same request the general path makes for the band.
  XOMRect window(x, y, width, height);
  // Asking for the region is what starts the fill, through DataFetchCB. The region is not used
  // itself and is let go at once.
  if (TYRNTileRegion* region = layer->GetTileRegionPix(&window, 1)) region->DestroyNow();
  return band.delivered;
}

// Gives rows of width bytes without padding. Each band tries the direct way first and falls back
// to a copy from the tiles, so edited and already loaded tiles are respected.
void TYRNReadByteRowsThroughTiles(TYRNRasterLayer* layer, int x, int y, int width, int height, uint8_t* rows) {
  TYRNTileLayer* tiles = layer->GetTileLayerRef();
  if (!tiles || width <= 0 || height <= 0) return;
  const int th = tiles->GetTileYSize();
  for (int top = y; top < y + height;) {
    const int bottom = std::min(y + height, (top / th + 1) * th);
    uint8_t* band = rows + int64_t{top - y} * width;
    if (!layer->ReadBandStraight(x, top, width, bottom - top, band))
      TYRNResampleBufferFromTileLayer(band, TYRN_RESAMPLE_8U, 1, width, bottom - top, width, tiles, x, top, width,
                                      bottom - top);
    top = bottom;
  }
}

// An overview is read from the file, which lacks the uncommitted edits of the full-resolution
// layer. This finds the modified tiles under the region and resamples just those parts into it.
void TYRNRasterLayer::ResampleCachedEdits(TYRNTileRegion* region) {
  if (!fullRes || !region || !gRasterServices.ResampleFullResToOverview) return;
  TYRNTileLayer* layer = region->GetTileLayerRef();
  if (!layer) return;
  // The region's rectangle in the full-resolution layer's pixels, by way
  // of map coordinates.
  double xs[2] = {static_cast<double>(region->GetStartCol()) * layer->GetTileXSize(),
                  static_cast<double>(region->GetStartCol()) * layer->GetTileXSize() + region->GetXSize()};
  double ys[2] = {static_cast<double>(region->GetStartRow()) * layer->GetTileYSize(),
                  static_cast<double>(region->GetStartRow()) * layer->GetTileYSize() + region->GetYSize()};
  // If either conversion fails, the region cannot be placed in the other layer and keeps what the
  // file gave.
  if (!layer->GetGeorefRef()->RasterToGeoref(xs, ys, 2)) return;
  if (!fullRes->GetGeorefRef()->GeorefToRaster(xs, ys, 2)) return;
  // The smaller corner is rounded down and the larger up, so partly covered pixels are included.
  // The minimum is taken because the conversion may swap the corners.
  const int rx = static_cast<int>(std::floor(std::min(xs[0], xs[1])));
  const int ry = static_cast<int>(std::floor(std::min(ys[0], ys[1])));
  const XOMRect converted(rx, ry, static_cast<int>(std::ceil(std::max(xs[0], xs[1]))) - rx,
                          static_cast<int>(std::ceil(std::max(ys[0], ys[1]))) - ry);
  XOMContainer* all = fullRes->GetValidTiles();
  int n = 0;
  for (TYRNTile* tile : TilesOf(all)) {
    if (n++ % 100 == 0)
      Debug("Examining tile %d %p, tilelayer %p\n", n, static_cast<void*>(tile), static_cast<void*>(fullRes));
    // Unmodified tiles add nothing that the file does not already have.
    if (!tile->IsModified()) continue;
    Debug("Found a modified tile in the full resolution layer.\n");
    XOMRect* rect = tile->GetTileRect();
    XOMRect piece = rect->RectIntersect(converted);
    delete rect;
    if (piece.width > 0 && piece.height > 0) {
      Debug("Found a modified tile to resample into overview.\n");
      gRasterServices.ResampleFullResToOverview(fullRes, layer, &piece, 1);
    }
  }
  delete all;
}

// ---- modification and writing back -------------------------------------------------------------

void TYRNRasterLayer::DataModifiedCB(XOMEvent* event) {
  TYRNRasterLayer* self = LayerOf(event);
  // Only the first change after a commit or discard marks the layer and reports it; later ones
  // return here until the flag is cleared, which spares an event for each tile touched.
  if (!self || (self->GetModified() & kModified)) return;
  self->SetModified(1);
  self->SendEvent(new JOverviewChangedEvent(nullptr));
}

void TYRNRasterLayer::DataCommitCB(XOMEvent* event) {
  TYRNRasterLayer* self = LayerOf(event);
  TYRNTile* tile = static_cast<JCommitTileEvent*>(event)->tile;
  if (!self || !tile) return;
  self->DebugOver(1, "<TYRNRasterLayer::DataCommitCB(%s/%s)>\n", self->GetNameRef(), self->GetClassName());
  // One tile goes the same way as a full commit, so the checks, the progress event and the warning
  // are shared. If the write fails, the tile stays modified.
  XOMBag one;
  one.Add(tile);
  self->WriteTiles(&one);
}

// Writes the used part of one tile and answers whether the file took it. The buffer must hold a
// whole tile of transfer samples, up to 4 bytes each.
bool TYRNRasterLayer::WriteTile(TYRNTile* tile, void* buffer) {
  TYRNTileLayer* layer = tile->GetTileLayerRef() ? tile->GetTileLayerRef() : tileLayer;
  const int tw = tile->GetXSize(), th = tile->GetYSize();
  const int width = static_cast<int>(layer->GetXSize()), height = static_cast<int>(layer->GetYSize());
  const int x = tile->GetXOff(), y = tile->GetYOff();
  const int cutW = std::min(tw, width - x), cutH = std::min(th, height - y);
  // A tile wholly outside the raster has nothing to store; true lets the caller clear its modified
  // mark.
  if (cutW <= 0 || cutH <= 0) return true;
  const int dataType = GetDataType();
  const int bufferType = BufferTypeOf(dataType);
  const int tileType = TYRNResampleTypeOfTileLayer(layer);
  const int64_t tileUnits = TYRNResampleSampleUnits(tileType), bufferUnits = TYRNResampleSampleUnits(bufferType);
  void* source = tile->GetDataRef();
  // The reverse of the conversion in the fill: integers are widened, and the lines of a tile cut
  // at the right edge are packed to cutW samples. Other tiles are written straight from their own
  // buffer.
  if (bufferType == TYRN_RESAMPLE_32S || cutW != tw) {
    TYRNResampleBufferFromBuffer(buffer, bufferType, static_cast<int>(bufferUnits), cutW, cutH, cutW * bufferUnits,
                                 tile->GetDataRef(), tileType, static_cast<int>(tileUnits), 0, 0, cutW, cutH,
                                 tw * tileUnits);
    source = buffer;
  }
  FILE* fp = GetFilePointer();
  return IMPTrapHere([&] { FileWindow(fp, GetType(), GetIndex(), dataType, 1, x, y, cutW, cutH, source, cutW, cutH); });
}

// Answers how many modified tiles did not reach the file; 0 also when there was nothing to write.
// Commit clears the modified marks only on 0.
int TYRNRasterLayer::WriteTiles(XOMContainer* tiles) {
  const std::vector<TYRNTile*> all = TilesOf(tiles);
  std::vector<TYRNTile*> due;
  for (TYRNTile* tile : all)
    if (tile->IsModified() && tile->IsValid() && tile->GetDataRef()) due.push_back(tile);
  if (due.empty()) return 0;
  FILE* fp = GetFilePointer();
  // All that is due counts as failed and stays modified. No warning is given here; that is left to
  // the caller.
  if (!IMPHandleValid(fp) || CannotWrite()) return static_cast<int>(due.size());
  const int tw = due.front()->GetXSize(), th = due.front()->GetYSize();
  // Four bytes for each sample hold any of the 8-bit, integer and float transfer types.
  std::vector<uint32_t> buffer(static_cast<size_t>(tw) * th + 1);
  int failed = 0, count = 0;
  for (TYRNTile* tile : all) {
    ++count;
    // Tested again at the tile's turn, since the writes before it may have changed its state. The
    // progress count still includes skipped tiles, as its total is the size of the whole list.
    if (!tile->IsModified() || !tile->IsValid() || !tile->GetDataRef()) continue;
    JRasterCommitProgressEvent* progress = new JRasterCommitProgressEvent(nullptr);
    progress->SetAttributes("Saving changes back to file", count, static_cast<double>(all.size()), 0, 1);
    GetTYRNProgressMonitor()->SendEvent(progress);
    // The mark goes only after a successful write, so a failed tile is tried again by the next
    // commit.
    if (WriteTile(tile, buffer.data()))
      tile->SetModified(0, nullptr);
    else
      ++failed;
  }
  if (failed)
    IMPError(-1, IMP_WARNING,
             NLSLookup("@RasterLayerTilesNotWritten:%d modified tiles of %s could not be written to %s; the "
                       "changes are kept.\n"),
             failed, GetNameRef(), GetFilename() ? GetFilename() : "");
  return failed;
}

// Writes tiles first, then the histogram, then the metadata. An edit that cannot be written keeps
// its mark and stays in memory.
void TYRNRasterLayer::Commit() {
  if (tileLayer) {
    if (CannotWrite()) {
      // The edits stay in memory, still modified, for a commit once the
      // layer can write.
      if (tileLayer->GetModifiedRect())
        IMPError(-1, IMP_WARNING,
                 NLSLookup("@RasterLayerCannotCommit:Layer %s of %s is locked or not writable: its changes cannot "
                           "be committed.\n"),
                 GetNameRef(), GetFilename() ? GetFilename() : "");
    } else {
      // The tile layer commits first; what is still modified among its valid tiles afterwards is
      // written below.
      tileLayer->Commit();
      XOMContainer* tiles = tileLayer->GetValidTiles();
      const int failed = WriteTiles(tiles);
      delete tiles;
      // After a partial failure the layer must go on counting as modified, or the kept tiles would
      // be forgotten.
      if (!failed) {
        SetModified(0);
        tileLayer->SetModified(0, nullptr);
      }
    }
  }
  // Must come before the metadata is committed below, because the histogram is stored as metadata
  // entries.
  if (TYRNHistogram* histogram = GetActualHistogram())
    if (gRasterServices.WriteToMetaData) gRasterServices.WriteToMetaData(histogram, this);
  // Kept edits leave the layer modified.
  if (tileLayer && tileLayer->GetModifiedRect() && CannotWrite())
    CommitMetaData();
  else
    TYRNLayer::Commit();
}

void TYRNRasterLayer::DiscardChanges() {
  TYRNLayer::DiscardChanges();
  if (tileLayer) {
    // Marks go first and tiles second; the next use then reads the file's samples again.
    tileLayer->SetModified(0, nullptr);
    tileLayer->Invalidate(nullptr);
  }
  SetModified(0);
}

void TYRNRasterLayer::SetHoldTillCommit(int hold) {
  TYRNLayer::SetHoldTillCommit(hold);
  // The tiles are made now, so that the lock has something to apply to before the first edit.
  if (hold) GetTileLayerRef();
  UpdateTileLocking();
}

void TYRNRasterLayer::SetLocked(int lock) {
  TYRNLayer::SetLocked(lock);
  UpdateTileLocking();
}

void TYRNRasterLayer::EnableUndo(int on) {
  // Compared as truth values, so that switching on twice does nothing. A tile layer made later
  // takes the state over in GetTileLayerRef.
  if ((IsUndoEnabled() != 0) == (on != 0)) return;
  TYRNUndo::EnableUndo(on);
  if (tileLayer) tileLayer->EnableUndo(on);
}

void TYRNRasterLayer::UndoMark() {
  TYRNUndo::UndoMark();
  // Makes the tile layer if there is none yet, so that edits after the mark have a state to go
  // back to.
  if (IsUndoEnabled()) GetTileLayerRef()->UndoMark();
}

void TYRNRasterLayer::FlushReadCache() {
  TYRNLayer::FlushReadCache();
  if (!tileLayer) return;
  // Without edits the whole cache can go in one call; otherwise it is dropped tile by tile below.
  if (!tileLayer->GetModifiedRect()) {
    tileLayer->Invalidate(nullptr);
    return;
  }
  // Only what was read goes; tiles holding edits stay.
  XOMContainer* tiles = tileLayer->GetValidTiles();
  for (TYRNTile* tile : TilesOf(tiles)) {
    if (tile->IsModified()) continue;
    // The rectangle counts tiles, not pixels: the tile in column 2 and row 1 gives (2, 1) with
    // size 1 by 1.
    XOMRect one(tile->GetCol(), tile->GetRow(), 1, 1);
    tileLayer->Invalidate(&one);
  }
  delete tiles;
}

// ---- change of georeferencing, overviews, metadata -------------------------------------------

void TYRNRasterLayer::FileGeorefChangedCB(XOMEvent* event) {
  TYRNRasterLayer* self = LayerOf(event);
  if (!self || !self->tileLayer) return;
  TYRNGeoref* georef = self->GetFileGeorefRef();
  // Tiles holding edits are not thrown away for a change that keeps the
  // raster size: the tile layer takes the new georeferencing.
  if (georef && self->tileLayer->GetModifiedRect() && georef->GetXSize() == self->tileLayer->GetXSize() &&
      georef->GetYSize() == self->tileLayer->GetYSize()) {
    self->tileLayer->SetGeoref(georef);
    return;
  }
  // Kept from the old tile layer, so that the new one is cut the same way; the defaults could give
  // another size.
  const int tw = self->tileLayer->GetTileXSize(), th = self->tileLayer->GetTileYSize();
  // The callbacks must go before the tile layer does, so that destroying it cannot start a write
  // of tiles that no longer fit the raster.
  self->RemoveTileLayerCallbacks();
  self->tileLayer->DestroyNow();
  self->tileLayer = nullptr;
  // Made along with the old tile layer; GetTileLayerRef makes a new one and would otherwise leave
  // this one behind.
  if (self->transparency) self->transparency->DestroyNow();
  self->transparency = nullptr;
  self->GetTileLayerRef(tw, th);
}

void TYRNRasterLayer::GeorefChangedCB(XOMEvent* event) {
  TYRNRasterLayer* self = LayerOf(event);
  if (!self || !self->tileLayer || !self->IsFullResolution()) return;
  if (TYRNGeoref* georef = self->GetFileGeorefRef()) self->tileLayer->SetGeoref(georef);
}

void TYRNRasterLayer::OverviewChangedCB(XOMEvent* event) {
  if (TYRNRasterLayer* self = LayerOf(event)) self->overviews = 1;
}

void TYRNRasterLayer::MetaDataChangedCB(XOMEvent* event) {
  TYRNRasterLayer* self = LayerOf(event);
  if (!self || !self->GetFilePointer()) return;
  self->ResetNoDataValue(MetaDataNoData(self));
  // Bit 0x20 drops the actual histogram and 0x40 the approximate one; TYRNImageLayer::SetMetaData
  // sends 0x60 for both when a no-data value is about to go.
  const int operations = static_cast<JMetaDataChangedEvent*>(event)->GetOperations();
  if (operations & 0x20)
    if (TYRNObject* histogram = self->GetNamedChild("ActualHistogram")) histogram->DestroyNow();
  if (operations & 0x40)
    if (TYRNObject* histogram = self->GetNamedChild("ApproxHistogram")) histogram->DestroyNow();
  // SetMetaData sends its event before it clears the list, so the entry read above may still be
  // the old one; this sets the value back to none.
  if (operations & 0x60) self->ResetNoDataValue(kNoNoData);
}

// ---- no-data value ---------------------------------------------------------------------------

void TYRNRasterLayer::ResetNoDataValue(double value) {
  // An unchanged value stops here, which spares dropping the histogram and sending an event for
  // nothing.
  if (!transparency || transparency->IsNoDataValue(value)) return;
  ResetNoDataValue(FactoryGetNoDataValue(GetDataType(), value, 0));
}

void TYRNRasterLayer::ResetNoDataValue(ImageNoDataValue* noData) {
  if (!transparency) return;
  transparency->ResetNoDataValue(noData);
  // The histogram was counted under the old no-data value, so it is dropped and made again when
  // next asked for.
  if (TYRNObject* histogram = GetNamedChild("ActualHistogram")) histogram->DestroyNow();
  SendEvent(new JNoDataValueChangedEvent(nullptr));
}

void TYRNRasterLayer::ResetTransparency(ImageRangeTransparency*) {}

// ---- display range -------------------------------------------------------------------------

void TYRNRasterLayer::FetchScaling() {
  if (scalingFetched) return;
  const char* minText = GetMetaDataEntryRef("SCALING_MIN");
  const char* maxText = minText ? GetMetaDataEntryRef("SCALING_MAX") : nullptr;
  if (minText && maxText) {
    scalingMin = std::atof(minText);
    scalingMax = std::atof(maxText);
    scalingFetched = 1;
    return;
  }
  const int dataType = GetDataType();
  if (dataType == 1 || dataType == 10) {
    scalingMin = 0;
    scalingMax = 255;
    scalingFetched = 1;
    return;
  }
  Debug("<TYRNRasterLayer::Computing Scaling min/max the hard way>\n");
  FILE* fp = GetFilePointer();
  const double noData = transparency ? transparency->GetNoDataValue() : kNoNoData;
  double lo = 1.7976931348623157e308, hi = -1.7976931348623157e308;
  if (IMPHandleValid(fp)) {
    const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
    // Reads about as many lines as the square root of the height: of 10000 lines every 100th, so
    // 100 in all.
    const int step = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(height))));
    std::vector<float> line(static_cast<size_t>(std::max(width, 1)));
    int channel = GetIndex();
    for (int y = 0; width > 0 && y < height; y += step) {
      GDBRealChanIO(fp, 0, 0, y, width, 1, line.data(), width, 1, 1, &channel);
      for (float v : line) {
        if (std::fabs(v - noData) < 1e-9) continue;
        lo = std::min(lo, static_cast<double>(v));
        hi = std::max(hi, static_cast<double>(v));
      }
    }
  }
  // Still crossed when no sample counted, as with no valid handle or a file of no-data only; the
  // histogram's limits serve then.
  if (lo > hi) {
    lo = GetMinValue();
    hi = GetMaxValue();
  }
  // Half a unit on each side keeps the range from being empty: an image of 7 throughout gets 6.5
  // to 7.5. The call also stores the range in the metadata where the file can be written.
  SetScalingMinMax(lo - 0.5, hi + 0.5);
}

double TYRNRasterLayer::GetScalingMin() {
  FetchScaling();
  return scalingMin;
}

double TYRNRasterLayer::GetScalingMax() {
  FetchScaling();
  return scalingMax;
}

void TYRNRasterLayer::SetScalingMinMax(double minimum, double maximum) {
  scalingMin = minimum;
  scalingMax = maximum;
  // Set before the file is looked at, so that the range holds in memory even when it cannot be
  // stored.
  scalingFetched = 1;
  FILE* fp = GetFilePointer();
  if (!fp || !fpTestFlag(fp, FPF_WRITE)) {
    Debug("<TYRNRasterLayer::SetScalingMinMax() ...\n file is not writable ... not preserving scanling>\n");
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%24.15lE", minimum);
  // Both entries are written, since FetchScaling ignores one without the other.
  SetMetaDataEntry("SCALING_MIN", text);
  std::snprintf(text, sizeof text, "%24.15lE", maximum);
  SetMetaDataEntry("SCALING_MAX", text);
}

// ---- histograms ----------------------------------------------------------------------------

double TYRNRasterLayer::GetMinValue() {
  // May compute a histogram of the whole layer on the first call. Without one, the value last
  // known is answered.
  if (TYRNHistogram* histogram = BuildActualHistogram())
    if (gRasterServices.GetMinDataValue) minValue = gRasterServices.GetMinDataValue(histogram);
  return minValue;
}

double TYRNRasterLayer::GetMaxValue() {
  if (TYRNHistogram* histogram = BuildActualHistogram())
    if (gRasterServices.GetMaxDataValue) maxValue = gRasterServices.GetMaxDataValue(histogram);
  return maxValue;
}

TYRNHistogram* TYRNRasterLayer::GetHistogram(const char* name) const {
  TYRNObject* child = name ? GetNamedChild(name) : nullptr;
  return child && gRasterServices.AsHistogram ? gRasterServices.AsHistogram(child) : nullptr;
}

TYRNHistogram* TYRNRasterLayer::GetApproxHistogram() const { return GetHistogram("ApproxHistogram"); }

// Never counts samples: it answers the kept histogram or one read from the metadata, else null.
// BuildActualHistogram is the one that computes.
TYRNHistogram* TYRNRasterLayer::GetActualHistogram() {
  if (TYRNHistogram* kept = GetHistogram("ActualHistogram")) return kept;
  const TYRNRasterServiceHooks& hooks = gRasterServices;
  if (!TYRNTileManager::GetDefaultManager() || !hooks.NewHistogram || !hooks.HistogramObject) return nullptr;
  TYRNTileLayer* layer = GetTileLayerRef();
  if (!layer) return nullptr;
  // Made without a parent, so that GetHistogram cannot find it until it has proved usable.
  TYRNHistogram* histogram = hooks.NewHistogram(nullptr, "ActualHistogram", layer->GetDataType());
  TYRNObject* object = AsObject(histogram);
  if (!object) return nullptr;
  const int read = hooks.ReadFromMetaData ? hooks.ReadFromMetaData(histogram, this, 1) : 0;
  const XOMRect whole(0, 0, static_cast<int>(layer->GetXSize()), static_cast<int>(layer->GetYSize()));
  // A stored histogram describes the file's samples, so any modified tile makes it out of date and
  // it is thrown away.
  if (!read || layer->IsIntersectModifiedTiles(&whole)) {
    object->DestroyNow();
    return nullptr;
  }
  // From now on it is a child of the layer, found by name and returned by later calls.
  object->ChangeParent(this);
  return histogram;
}

TYRNHistogram* TYRNRasterLayer::BuildActualHistogram() {
  if (TYRNHistogram* kept = GetHistogram("ActualHistogram")) return kept;
  if (!gRasterServices.TileHistogram) return nullptr;
  TYRNTileLayer* layer = GetTileLayerRef();
  TYRNHistogram* histogram = layer ? gRasterServices.TileHistogram(layer, nullptr, 0, nullptr, nullptr, 1) : nullptr;
  // Handing it to the layer ties its life to the layer's and lets other methods look it up as a
  // child.
  if (TYRNObject* object = AsObject(histogram)) object->ChangeParent(this);
  return histogram;
}

void TYRNRasterLayer::DestroyHistogram(const char* name) {
  if (!name) {
    DestroyHistogram("ApproxHistogram");
    // GetActualHistogram may load it from the metadata just for this, so that stored entries are
    // cleaned up even when no histogram was in memory.
    if (TYRNHistogram* actual = GetActualHistogram()) {
      if (gRasterServices.CleanUpMetaData) gRasterServices.CleanUpMetaData(actual, this);
      if (TYRNObject* object = AsObject(actual)) object->DestroyNow();
    }
    return;
  }
  TYRNHistogram* histogram = GetHistogram(name);
  if (!histogram) return;
  // The clean-up needs the histogram alive, so it comes before the destruction.
  if (gRasterServices.CleanUpMetaData) gRasterServices.CleanUpMetaData(histogram, this);
  if (TYRNObject* object = AsObject(histogram)) object->DestroyNow();
}

TYRNHistogram* TYRNRasterLayer::ComputeApproximateHistogram(int (*)(double, const char*, void*), void*) {
  IMPError(-1, IMP_ERROR,
           NLSLookup("@ThisFunctionGenerHistogramBasedOnFile:This function, for generating a histogram based on "
                     "the file, must be implemented properly in the new TYRNHistogram class.\n"));
  return nullptr;
}

// ---- image layers ----------------------------------------------------------------------------

namespace {

// The native file's lock byte of the channel; 0 when it cannot be read.
char NativeLockByte(FILE* fp, int channel) {
  char lock = 0;
  IMPTrapHere([&] { lock = IDBChanLockByte(fp, channel); });
  return lock;
}

}  // namespace

TYRNImageLayer::TYRNImageLayer(int channel, FILE* handle, TYRNObject* parent, const char* name, double xs, double ys,
                               TYRNTileLayer* full)
    : TYRNRasterLayer(handle, parent, name, channel, 2, xs, ys, full) {
  mcRegisterTYRNClass("TYRNImageLayer", "TYRNRasterLayer", nullptr);
  int locked = 0;
  if (IMPHandleValid(handle)) {
    // A file opened without write access locks its channels in any format; in the native format a
    // lock byte of 'W' does so too.
    const bool writable = fpTestFlag(handle, FPF_WRITE) != 0;
    if (fp2type(handle) == GDB_FORMAT_NATIVE)
      locked = !writable || NativeLockByte(handle, channel) == 'W';
    else
      locked = !writable;
  }
  // The base version is called by name because this class's SetLocked would write the lock byte
  // back to the file.
  TYRNRasterLayer::SetLocked(locked);
}

int TYRNImageLayer::GetDataType() const {
  FILE* fp = GetFilePointer();
  return IMPHandleValid(fp) ? GDBChanType(fp, GetIndex()) : 0;
}

int TYRNImageLayer::GetPID(unsigned* pid) const {
  GDBInfo_s* info = GetGDBInfo();
  if (!info || !info->GetChanPID) return 0;
  uint32_t value = 0;
  const int result = info->GetChanPID(GetFilePointer(), GetIndex(), &value);
  // Stored whatever the driver answered; it is 0 when the driver did not set it, so the result has
  // to be looked at first.
  if (pid) *pid = value;
  return result;
}

void TYRNImageLayer::SetMetaData(char** list) {
  GDBInfo_s* info = GetGDBInfo();
  // A null list clears the metadata. The event is prepared beforehand, since after the clearing
  // nothing would show which entries had been there.
  if (info && info->MetaDataIO && !list) {
    int operations = 0;
    if (GetMetaDataEntryRef("NO_DATA_VALUE")) operations |= 0x60;
    if (GetMetaDataEntryRef("Histogram_Status")) operations |= 0x20;
    if (operations) SendEvent(new JMetaDataChangedEvent(nullptr, operations));
  }
  TYRNLayer::SetMetaData(list);
}

void TYRNImageLayer::SetLocked(int lock) {
  FILE* fp = GetFilePointer();
  lock = lock ? 1 : 0;
  // Only native channels have a lock byte to change; for other formats the state set at
  // construction stays.
  if (!IMPHandleValid(fp) || fp2type(fp) != GDB_FORMAT_NATIVE || lock == IsLocked()) return;
  const int channel = GetIndex();
  const int written = IMPTrapHere([&] { IDBSetChanLockByte(fp, channel, lock); });
  // When the byte cannot be written the lock in memory stays as it was, so that it does not differ
  // from the file.
  if (!written) return;
  TYRNRasterLayer::SetLocked(lock);
  SendEvent(new JMiscChangedEvent(nullptr));
}
