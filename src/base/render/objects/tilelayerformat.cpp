// The tile layer format: the probe and the slots look the layer up by its full name in the object registry,
// answer its size, type and projection, and resample windows between it and the caller's buffer.
#include "base/render/objects/tilelayerformat.h"

#include <cmath>
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnresample.h"
#include "base/render/objects/tyrntilelayer.h"

namespace {

// The static_cast is unchecked, so it relies on the class name given to the registry to restrict
// the match to tile layers. A null name or a missing registry gives null.
TYRNTileLayer* LayerNamed(const char* name) {
  TYRNRegistry* registry = name ? GetTYRNRegistry() : nullptr;
  return registry ? static_cast<TYRNTileLayer*>(registry->GetMatchingObjectByFullName(name, "TYRNTileLayer")) : nullptr;
}

// Resolves the layer from the file's name on each slot call; no layer pointer is kept with the
// handle, so callers must handle null every time.
TYRNTileLayer* LayerOf(FILE* fp) { return IMPHandleValid(fp) ? LayerNamed(fp2filename(fp)) : nullptr; }

int Probe(const GDBTestInfo* probe) { return probe && LayerNamed(probe->path) ? 1 : 0; }

// Does not look the layer up: a handle can exist for a name the registry lacks, and the slots then
// answer zero.
FILE* Open(const char* path, const char*) {
  FILE* fp = nullptr;
  IMPTrapHere([&] {
    fp = static_cast<FILE*>(fpAlloc(path, TILE_LAYER_FORMAT, nullptr));
    TileLayerFormatRegister();
    if (fp) fpSETflag(fp, 2);
  });
  return fp;
}

int Close(FILE* fp) {
  IMPTrapHere([&] { fpDealloc(fp); });
  return 0;
}

// All three outputs are written even on failure, as zeros, so none of the pointers may be null.
// The casts drop any fraction of the georef's size.
int SizeInfo(FILE* fp, int* pixels, int* lines, int* channels) {
  TYRNTileLayer* layer = LayerOf(fp);
  const TYRNGeoref* georef = layer ? layer->GetGeorefRef() : nullptr;
  *pixels = georef ? static_cast<int>(georef->GetXSize()) : 0;
  *lines = georef ? static_cast<int>(georef->GetYSize()) : 0;
  *channels = georef ? 1 : 0;
  return georef ? 1 : 0;
}

int ChanType(FILE* fp, int) {
  TYRNTileLayer* layer = LayerOf(fp);
  return layer ? layer->GetDataType() : 0;
}

// Mode 1 writes the buffer into the layer; any other mode reads. Both windows get the same xSize
// and ySize, so a 256 by 256 request moves samples without scaling.
int ByteChanIO(FILE* fp, int mode, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferWidth,
               int, int, const int*) {
  TYRNTileLayer* layer = LayerOf(fp);
  if (!layer || !buffer) return 0;
  if (mode == 1)
    // The buffer's own window starts at its first sample.
    TYRNResampleTileLayerFromBuffer(layer, xOffset, yOffset, xSize, ySize, buffer, 1, 1, 0, 0, xSize, ySize,
                                    bufferWidth, 1);
  else
    TYRNResampleBufferFromTileLayer(buffer, 1, 1, xSize, ySize, bufferWidth, layer, xOffset, yOffset, xSize, ySize);
  return 0;
}

int ProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  TYRNTileLayer* layer = LayerOf(fp);
  TYRNGeoref* georef = layer ? layer->GetGeorefRef() : nullptr;
  if (!georef || !projection || (mode != 0 && mode != 1)) return 0;
  // The transfer comes first because the return value decodes projection->geosys, which in mode 0
  // has only just been filled in.
  if (mode == 0)
    georef->GetProjectionRef(projection);
  else
    georef->SetProjection(projection);
  return DecodeGeosys(projection->geosys, nullptr);
}

}  // namespace

// Open runs this on every call, so it must stay repeatable: it only assigns the same constants
// again.
void TileLayerFormatRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(TILE_LAYER_FORMAT);
    if (!info) return;
    info->Test = Probe;
    info->Open = Open;
    info->Close = Close;
    info->SizeInfo = SizeInfo;
    info->ChanType = ChanType;
    info->ByteChanIO = ByteChanIO;
    info->Hint = RawHint;
    info->ProjectionIO = ProjectionIO;
    // Copied into the record, which needs four bytes with the terminator.
    std::strcpy(info->ShortName, "TIL");
    info->Description = "TYRNTileLayer format";
    // Words 30 and 31 counted from 1: never offered for new files.
    info->Caps.NoCreateList = 1;
    info->Caps.NoFileMask = 1;
  });
}

void TYRNInstallTileLayerFormat() { SetTileLayerFormatRegister(TileLayerFormatRegister); }
