// The nearest-neighbour resampling engine: moves pixels between interleaved
// memory buffers and tile layers, converting sample types on the way.
//
// A buffer is described by a start pointer (its first sample), a pixel
// stride and a line stride in bytes, so one channel of a pixel-interleaved
// buffer is addressed by starting at its first sample and giving the stride
// of a whole pixel. For bit data (type 0) the strides are counted in bits
// and the buffer starts at the most significant bit of its first byte.
// Windows of a tile layer are in layer pixels; source windows may have
// fractional origins and sizes.
//
// Output sample k of N drawn from a source extent S (phase 0, integer S)
// takes source sample floor((k + 1/2) * S / N): the source sample under
// its centre. The stepping is done in integers only.
//
// Nothing here reports an error: a request with a non-positive size, or one
// that pairs bit data with another type, does nothing.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

class TYRNTileLayer;

enum TYRNResampleDataType {
  TYRN_RESAMPLE_BIT = 0,
  TYRN_RESAMPLE_8U = 1,
  TYRN_RESAMPLE_16U = 2,
  TYRN_RESAMPLE_16S = 3,
  TYRN_RESAMPLE_32S = 4,
  TYRN_RESAMPLE_32R = 5
};

// The engine type of a tile layer's samples; -1 for a layer of an unknown
// sample type (or no layer).
ZYQ_API int TYRNResampleTypeOfTileLayer(const TYRNTileLayer* layer);

// Units of one sample of the engine type: bytes, or one bit for bit data
// (and 1 for an unknown type).
int64_t TYRNResampleSampleUnits(int type);

// The integer stepping along one axis: the first output sample takes
// source sample `offset`; after each output sample the source position
// grows by `whole`, and by one more when the accumulator, grown by
// `increment`, reaches `limit` (which is then subtracted).
struct TYRNResampleStep {
  int64_t whole = 1;
  int64_t increment = 0;
  int64_t accumulator = 0;
  int64_t limit = 2;
  int64_t offset = 0;
};
// phase in [0, 1), extent > 0, count > 0.
ZYQ_API TYRNResampleStep TYRNResampleSteps(double phase, double extent, int count);

ZYQ_API void TYRNResampleBufferFromBuffer(void* destination, int destinationType, int destinationPixelStride,
                                          int destinationWidth, int destinationHeight, int64_t destinationLineStride,
                                          const void* source, int sourceType, int sourcePixelStride,
                                          double sourceXPhase, double sourceYPhase, double sourceWidth,
                                          double sourceHeight, int64_t sourceLineStride);

// Copies `lines` rows of `rowBytes` bytes, `sourceStride` bytes apart, one
// after another into `destination` (a whole-width part of a tile) with
// stores that pass the caches by where the processor has them: a band of
// tiles filled from a large read is more than the caches hold, and storing
// it through them first reads every line it replaces.
void TYRNCopyRowsToPacked(uint8_t* destination, const uint8_t* source, int64_t sourceStride, int64_t rowBytes,
                          int lines);

// Reads a window of a tile layer, band by band of output lines whose source
// lines lie in one tile row: one data request per band, each tile locked
// only while its part is copied. Tiles that cannot be had leave their part
// of the destination untouched.
ZYQ_API void TYRNResampleBufferFromTileLayer(void* destination, int destinationType, int destinationPixelStride,
                                             int destinationWidth, int destinationHeight, int64_t destinationLineStride,
                                             TYRNTileLayer* layer, double sourceX, double sourceY, double sourceWidth,
                                             double sourceHeight);

// Writes a resampled buffer into a window of a tile layer and marks each
// tile written modified. With fetch set the tiles are loaded first, so the
// written part overlays valid data; without it they are only allocated.
ZYQ_API void TYRNResampleTileLayerFromBuffer(TYRNTileLayer* layer, int destinationX, int destinationY,
                                             int destinationWidth, int destinationHeight, const void* source,
                                             int sourceType, int sourcePixelStride, double sourceXPhase,
                                             double sourceYPhase, double sourceWidth, double sourceHeight,
                                             int64_t sourceLineStride, int fetch);

// Resamples a window of one tile layer into a window of another. The
// destination tiles are neither marked modified nor valid: the caller does
// that. Two bit layers go through TYRNResampleBitTileLayerFromBitTileLayer;
// bit data with any other type does nothing.
ZYQ_API void TYRNResampleTileLayerFromTileLayer(TYRNTileLayer* destination, int destinationX, int destinationY,
                                                int destinationWidth, int destinationHeight, TYRNTileLayer* source,
                                                double sourceX, double sourceY, double sourceWidth,
                                                double sourceHeight);

// Bit to bit between tile layers, destination tile by destination tile: the
// source window of each piece is the piece scaled by source size over
// destination size (the source origin is not used; callers pass windows
// whose origins keep that ratio).
ZYQ_API void TYRNResampleBitTileLayerFromBitTileLayer(TYRNTileLayer* destination, int destinationX, int destinationY,
                                                      int destinationWidth, int destinationHeight,
                                                      TYRNTileLayer* source, double sourceX, double sourceY,
                                                      double sourceWidth, double sourceHeight);

// Fills a packed bit buffer of width x height bits (lines run on without
// padding) from a window of a bit tile layer by nearest neighbour.
ZYQ_API void TYRNResampleBitBufferFromTileLayer(uint8_t* bits, int width, int height, TYRNTileLayer* layer, double x,
                                                double y, double sourceWidth, double sourceHeight);
