// Function channels and tiled channels of files the raw engine knows.
//
// A function channel reads and writes whole lines through two callbacks;
// a tiled channel reads and writes whole tiles through two callbacks and
// keeps the tiles in use in a small cache per channel: every tile of an
// image of at most 16 tiles, else one row of tiles, the least recently used
// tile making room. Window transfers over both resample to the caller's
// buffer as the engine's own transfers do.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/gdbfrmts/raw/rawengine.h"

struct RawTileCache {
  int64_t clock = 1;  // advanced on every use
  int32_t tileWidth = 0;
  int32_t tileHeight = 0;
  int32_t tilesAcross = 0;
  int32_t tilesDown = 0;
  int32_t sampleSize = 1;
  // Per slot: 0 empty, else the clock of the last use, negative while the
  // tile is modified and not written; the tile's key (column + row * 65536,
  // -1 when empty); its buffer (none for an empty or absent tile).
  std::vector<int64_t> stamps;
  std::vector<int64_t> keys;
  std::vector<std::unique_ptr<uint8_t[]>> buffers;
  FCNTileFunc read = nullptr;
  FCNTileFunc write = nullptr;
  intptr_t data = 0;

  int SlotCount() const { return static_cast<int>(stamps.size()); }
};

// Makes a channel a function channel (its start offset becomes -1). Errors
// 11 about "fp" (not a raw file) and 21 about "channel".
ZYQ_API void FCNSetChanInfo(FILE* fp, int channel, int dataType, int byteSwapped, FCNLineFunc read, FCNLineFunc write,
                            intptr_t data);
// Makes a channel a tiled channel; answers the slot count. Errors as
// FCNSetChanInfo; tile sizes below 1, or more than 65536 tiles across, are
// error 11 about "tile".
ZYQ_API int FCNSetTileInfo(FILE* fp, int channel, int dataType, int byteSwapped, int tileWidth, int tileHeight,
                           FCNTileFunc read, FCNTileFunc write, intptr_t data);

// Window transfers, with the arguments of RawChanIO_1 but a pixel step
// (elements from one pixel of the channel to the next in the buffer).
ZYQ_API void FCNChanIO_1(FILE* fp, int func, int code, int xOffset, int yOffset, int xSize, int ySize, void* position,
                         int bufferWidth, int bufferHeight, int channel, int pixelStep);
ZYQ_API void FCNChanIO_Tiled(FILE* fp, int func, int code, int xOffset, int yOffset, int xSize, int ySize,
                             void* position, int bufferWidth, int bufferHeight, int channel, int pixelStep);
// All listed function channels at once: 1 done, 0 when a listed channel is
// not a function channel (nothing done).
ZYQ_API int FCNChanIO_N(FILE* fp, int func, int code, int xOffset, int yOffset, int xSize, int ySize, void* buffer,
                        int bufferWidth, int bufferHeight, const int* channels, int count);

// The cached tile (null when the tile holds no data); the tile to modify
// (zeros for an absent tile), marked modified.
ZYQ_API uint8_t* RawGetTile(FILE* fp, int channel, int column, int row);
ZYQ_API uint8_t* RawUpdateTile(FILE* fp, int channel, int column, int row);
// Writes the modified tiles and empties the cache / writes and drops the
// modified tiles only. Both answer the slot count (0 for a channel that is
// not tiled).
ZYQ_API int RawSyncTiles(FILE* fp, int channel);
ZYQ_API int RawWriteSyncTiles(FILE* fp, int channel);
// 1 with the tile size for a tiled channel, else 0. Either output may be
// null.
ZYQ_API int RawGetTileInfo(FILE* fp, int channel, int* tileWidth, int* tileHeight);
