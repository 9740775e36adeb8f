// Services of the rendering library's file object (and of the raw image
// engine) that the channel transfers and the information operations of an
// open data set go through: georeferencing, ground control points,
// histories, descriptions, commits and the tile layers of the channels.
// Those layers install their functions here; until they do, a missing hook
// behaves as described beside it. Layers are named by layer type (2 for an
// image channel) and number, as in gdbseams.h, whose HasLayer tells whether
// the file object has one.
#pragma once

#include <cstdint>
#include <cstdio>

struct ProjInfo_t;

struct GDBFileServiceHooks {
  // Nonzero when the handle has a file object (made on first use).
  // Missing: no handle has one.
  int (*HasFileObject)(FILE* fp);

  // Window transfer through the file object's tile layers when the listed
  // channels have them loaded (sampleKind 1 bytes, 2 32-bit integers, 4
  // 32-bit reals; the other arguments as the channel transfers). 1 when it
  // served the request, 0 to leave it to the driver. Missing: 0.
  int (*TileLayerChanIO)(FILE* fp, int sampleKind, int mode, int xOffset, int yOffset, int xSize, int ySize,
                         void* buffer, int bufferXSize, int bufferYSize, int channelCount, const int* channels);

  // The file's georeferencing: reading copies it out (1 when there is
  // one), writing replaces it. Missing: none is read and writing is lost.
  int (*GetGeoref)(FILE* fp, ProjInfo_t* georef);
  void (*SetGeoref)(FILE* fp, const ProjInfo_t* georef);

  // The GCP set of the GCP layer (type 214) of the segment, in its classic
  // array form: mode 1 takes *count points, mode 0 gives them and sets
  // *count. Selection 0 all, 1 or -1 those with a non-negative id, 2 those
  // with a negative id. Missing: nothing moves.
  void (*ClassicGCPs)(FILE* fp, int segment, int mode, int selection, int* count, char* rasterGeosys,
                      char* groundGeosys, char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel,
                      double* line, double* rasterElevation, double* groundX, double* groundY, double* groundElevation);

  // History record `record` of a layer (owned by the layer), null when the
  // layer is missing; and appending a record. Missing: none / lost.
  const char* (*GetHistory)(FILE* fp, int layerType, int number, int record);
  void (*AddHistory)(FILE* fp, int layerType, int number, const char* text);

  // A layer's description (owned by the layer) and the status its query
  // reports (1 a stored description, 0 a fallback text); and setting it,
  // answering the layer's result. Missing: an empty text with status 0 /
  // 0.
  const char* (*GetLayerDescription)(FILE* fp, int layerType, int number, int* status);
  int (*SetLayerDescription)(FILE* fp, int layerType, int number, const char* text);

  // Commits a layer's pending changes, and drops what it holds read
  // (answering the flush result). Missing: nothing to commit / 0.
  void (*CommitLayer)(FILE* fp, int layerType, int number);
  int (*FlushLayerReadCache)(FILE* fp, int layerType, int number);

  // The tile size of a channel of a file the raw image engine serves: 1
  // when the engine keeps it in tiles. Missing: no raw engine file. Nobody
  // fills it yet: the engine's drivers so far set their own GetTileInfo
  // slot; a raw-engine driver without one would fill this.
  int (*RawTileInfo)(FILE* fp, int channel, int* tileWidth, int* tileHeight);
};

// Install (a copy of) the hooks; null removes them all.
void GDBSetFileServiceHooks(const GDBFileServiceHooks* hooks);
const GDBFileServiceHooks& GDBGetFileServiceHooks();
