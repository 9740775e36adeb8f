// The public channel transfers of the data access layer as they run once
// the rendering library is loaded: a request whose window holds unsaved
// edits in the channels' tile layers is served from and to those tile
// layers, so that callers see and change the edited data; any other goes
// straight to the data set. A direct write drops the tiles it made stale.
//
// Also the other services that the raster layers install: the maker of
// image layers for the file object and the tile layers made at open.
#include <cstdint>
#include <cstdio>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnresample.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/rect.h"

namespace {

// The transfer's arguments.
struct Request {
  FILE* fp;
  int mode, x, y, w, h;
  void* buffer;
  int bw, bh, count;
  const int* channels;
};

// 0 for a zero-sized request, which ends the call without transfer; 1 to
// go on. Errors unwind to the call's trap.
int GDBCheckChanIORequest(const Request& r) {
  if (r.w == 0 || r.h == 0 || r.bw == 0 || r.bh == 0) {
    Debug("<GDBXXXChanIO(%d,%d,%d,%d -> %d,%d)> Zero Request>\n", r.x, r.y, r.w, r.h, r.bw, r.bh);
    return 0;
  }
  if (!r.fp || !fpValidate(r.fp)) IMPErrChar(11, IMP_ERROR, "fp", "");
  if (!r.buffer) IMPErrChar(62, IMP_ERROR, "imgbuf", "");
  int width = 0, height = 0, channelCount = 0;
  GDBSizeInfo(r.fp, &width, &height, &channelCount);
  if (r.x < 0 || r.x >= width) IMPErrInt(62, IMP_ERROR, "idbxof", r.x, -1);
  if (r.w < 0 || int64_t{r.x} + r.w > width) IMPErrInt(133, IMP_ERROR, "idbxsz", r.w, -1);
  if (r.y < 0 || r.y >= height) IMPErrInt(62, IMP_ERROR, "idbyof", r.y, -1);
  if (r.h < 0 || int64_t{r.y} + r.h > height) IMPErrInt(133, IMP_ERROR, "idbysz", r.h, -1);
  if (r.count < 0) IMPErrInt(49, IMP_ERROR, "bufchn", r.count, -1);
  if (r.count > 0 && !r.channels) IMPErrChar(62, IMP_ERROR, "chnmap", "");
  for (int i = 0; i < r.count; ++i)
    if (r.channels[i] < -1 || r.channels[i] > channelCount) IMPErrInt(21, IMP_ERROR, "chnmap", r.channels[i], i + 1);
  if (r.mode == 1 && !fpTestFlag(r.fp, FPF_WRITE)) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(r.fp));
  if (!GDBGetFormatInfo(fp2type(r.fp))) IMPErrChar(338, IMP_ERROR, "GDBXXXChanIO", fp2filename(r.fp));
  return 1;
}

// The raster layer of a listed channel, null when it has none.
TYRNRasterLayer* ChannelLayer(TYRNFile* file, int channel) {
  TYRNLayer* layer = file->GetLayerRef(2, channel);
  return layer && layer->IsA("TYRNRasterLayer") ? static_cast<TYRNRasterLayer*>(layer) : nullptr;
}

// The tile path serves the request when any listed channel holds modified
// tiles in the window: unsaved edits are never missed, and channels
// without edits read the same data through their tile layers.
bool GDBChanIOUsesTileLayers(const Request& r, TYRNFile* file) {
  if (!file || !file->HasSomeTileLayers()) return false;
  bool edited = false;
  for (int i = 0; i < r.count; ++i) {
    if (r.channels[i] < 1) continue;
    TYRNRasterLayer* layer = ChannelLayer(file, r.channels[i]);
    if (!layer) return false;
    if (layer->HasTileLayer() && layer->GetTileLayerRef(-1, -1)->IsIntersectModifiedTiles(r.x, r.y, r.w, r.h))
      edited = true;
  }
  return edited;
}

void GDBChanIOThroughTileLayers(const Request& r, TYRNFile* file, int engineType) {
  const int g = engineType == TYRN_RESAMPLE_8U ? 1 : 4;
  const int pixelStride = r.count * g;
  const int64_t lineStride = int64_t{r.bw} * g * r.count;
  uint8_t* buffer = static_cast<uint8_t*>(r.buffer);
  for (int i = 0; i < r.count; ++i) {
    if (r.channels[i] < 1) continue;
    TYRNRasterLayer* layer = ChannelLayer(file, r.channels[i]);
    if (!layer) continue;
    TYRNTileLayer* tiles = layer->GetTileLayerRef(-1, -1);
    if (r.mode == 1) {
      tiles->SendEvent(new JTileModifiedEvent(nullptr));
      TYRNResampleTileLayerFromBuffer(tiles, r.x, r.y, r.w, r.h, buffer + i * g, engineType, pixelStride, 0, 0, r.bw,
                                      r.bh, lineStride, 1);
    } else if (engineType == TYRN_RESAMPLE_8U && r.count == 1 && r.bw == r.w && r.bh == r.h) {
      // The common strip read: one channel's bytes at full size.
      TYRNReadByteRowsThroughTiles(layer, r.x, r.y, r.w, r.h, buffer);
    } else {
      TYRNResampleBufferFromTileLayer(buffer + i * g, engineType, pixelStride, r.bw, r.bh, lineStride, tiles, r.x, r.y,
                                      r.w, r.h);
    }
  }
}

void Direct(const Request& r, int sampleKind) {
  switch (sampleKind) {
    case 1:
      GDBByteChanIOLow(r.fp, r.mode, r.x, r.y, r.w, r.h, static_cast<uint8_t*>(r.buffer), r.bw, r.bh, r.count,
                       r.channels);
      break;
    case 2:
      GDBIntChanIOLow(r.fp, r.mode, r.x, r.y, r.w, r.h, static_cast<int32_t*>(r.buffer), r.bw, r.bh, r.count,
                      r.channels);
      break;
    default:
      GDBRealChanIOLow(r.fp, r.mode, r.x, r.y, r.w, r.h, static_cast<float*>(r.buffer), r.bw, r.bh, r.count,
                       r.channels);
      break;
  }
}

// Tiles already read from the window no longer hold what the data set
// holds once a direct write changed it: they are read again when next
// used.
void DropStaleTiles(const Request& r, TYRNFile* file) {
  if (!file || !file->HasSomeTileLayers()) return;
  XOMRect window(r.x, r.y, r.w, r.h);
  for (int i = 0; i < r.count; ++i) {
    if (r.channels[i] < 1) continue;
    TYRNRasterLayer* layer = ChannelLayer(file, r.channels[i]);
    if (layer && layer->HasTileLayer()) layer->GetTileLayerRef(-1, -1)->InvalidatePix(&window);
  }
}

// sampleKind: 1 bytes, 2 32-bit integers, 4 32-bit reals. Always serves
// the request: errors end it without transfer (imp_errno tells).
int TileLayerChanIO(FILE* fp, int sampleKind, int mode, int xOffset, int yOffset, int xSize, int ySize, void* buffer,
                    int bufferXSize, int bufferYSize, int channelCount, const int* channels) {
  const Request r{fp, mode, xOffset, yOffset, xSize, ySize, buffer, bufferXSize, bufferYSize, channelCount, channels};
  const int engineType = sampleKind == 1 ? TYRN_RESAMPLE_8U : sampleKind == 2 ? TYRN_RESAMPLE_32S : TYRN_RESAMPLE_32R;
  IMPTrap([&] {
    if (!GDBCheckChanIORequest(r)) return;
    // A data set without a file object has no tile layers: none is made
    // here.
    TYRNFile* file = TYRNFindFileObject(fp);
    if (GDBChanIOUsesTileLayers(r, file)) {
      GDBChanIOThroughTileLayers(r, file, engineType);
      return;
    }
    Direct(r, sampleKind);
    if (mode == 1) DropStaleTiles(r, file);
  });
  return 1;
}

TYRNLayer* MakeImageLayer(int index, FILE* fp, TYRNObject* parent, const char* name) {
  return new TYRNImageLayer(index, fp, parent, name, 1.0, 1.0, nullptr);
}

void CreateTileLayer(FILE* fp, int layerType, int number) {
  if (!fp || !fpValidate(fp)) return;
  TYRNFile* file = fp2TYRNFile(fp);
  TYRNLayer* layer = file ? file->GetLayerRef(layerType, number) : nullptr;
  if (layer && layer->IsA("TYRNRasterLayer")) static_cast<TYRNRasterLayer*>(layer)->GetTileLayerRef(-1, -1);
}

}  // namespace

void TYRNFillRasterLayerHooks(GDBFileObjectHooks& objects, GDBFileServiceHooks& services) {
  TYRNRegisterLayerMaker("TYRNImageLayer", MakeImageLayer);
  TYRNRegisterLayerMaker("TYRNBitmapLayer", TYRNMakeBitmapLayer);
  services.TileLayerChanIO = TileLayerChanIO;
  objects.CreateTileLayer = CreateTileLayer;
}

void TYRNInstallRasterLayerHooks() {
  GDBFileObjectHooks objects = GDBGetFileObjectHooks();
  GDBFileServiceHooks services = GDBGetFileServiceHooks();
  TYRNFillRasterLayerHooks(objects, services);
  GDBSetFileObjectHooks(&objects);
  GDBSetFileServiceHooks(&services);
}
