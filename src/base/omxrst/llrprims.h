// The per-pixel members of the raster devices, one set per pixel layout:
// writers, clears, image copies, colour converters and the clip-mask
// combinators. Writers take no arguments because they run once per pixel:
// they read the shared pixel cursor, which the geometric routines
// (llrgeometry.h) set before each call, and do no clipping of their own.
//
// Layouts: planar 24-bit (three byte planes, rows top down, no padding),
// native 32, 24, 16 and 8 (packed pixels at first row + y * stride), 3-bit
// (three bit planes) and 1-bit (one bit plane at the first row). Bit planes
// and the clip mask hold pixel k at bit 7 - k % 8 of byte k / 8; the
// pattern cell holds it at bit k % 8.
#pragma once

#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

#include <cstdint>

// The ordered-dither threshold of a pixel: 0 to 252 in steps of 4, every
// value once in each 8 x 8 block.
ZYQ_API int LLRDitherValue(int x, int y);

ZYQ_API void LLRPP24();
ZYQ_API void LLRPPNative32();
ZYQ_API void LLRPPNative24();
ZYQ_API void LLRPPNative16();
ZYQ_API void LLRPPNative8();
ZYQ_API void LLRPP3();
ZYQ_API void LLRPP1();

ZYQ_API void LLRPPPattern24();
ZYQ_API void LLRPPPatternNative32();
ZYQ_API void LLRPPPatternNative24();
ZYQ_API void LLRPPPatternNative16();
ZYQ_API void LLRPPPatternNative8();
ZYQ_API void LLRPPPattern3();

ZYQ_API void LLRPPTransp24();
ZYQ_API void LLRPPTranspNative32();
ZYQ_API void LLRPPTranspNative24();
ZYQ_API void LLRPPTranspNative16();
ZYQ_API void LLRPPTranspNative8();
ZYQ_API void LLRPPTransp3();

// Sets the cursor's bit in the cell of the pattern being defined.
ZYQ_API void LLRPPPatternCell();

// Fill the inclusive rectangle, already clamped by the caller, with the
// current pixel value.
ZYQ_API void LLRClear24(int x0, int y0, int x1, int y1);
ZYQ_API void LLRClearNative32(int x0, int y0, int x1, int y1);
ZYQ_API void LLRClearNative24(int x0, int y0, int x1, int y1);
ZYQ_API void LLRClearNative16(int x0, int y0, int x1, int y1);
ZYQ_API void LLRClearNative8(int x0, int y0, int x1, int y1);
ZYQ_API void LLRClear3(int x0, int y0, int x1, int y1);
ZYQ_API void LLRClear1(int x0, int y0, int x1, int y1);

// Nearest-neighbour copies of three source planes into the destination
// rectangle x0..x1, y0..y1 (exclusive ends), clipped to the clip rectangle.
ZYQ_API void LLRPutImage24(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn,
                           int sourceRow, int rowLength, int rowCount, int x0, int y0, int x1, int y1, double xStep,
                           double yStep);
ZYQ_API void LLRPutImageNative32(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn,
                                 int sourceRow, int rowLength, int rowCount, int x0, int y0, int x1, int y1,
                                 double xStep, double yStep);
ZYQ_API void LLRPutImageNative24(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn,
                                 int sourceRow, int rowLength, int rowCount, int x0, int y0, int x1, int y1,
                                 double xStep, double yStep);
ZYQ_API void LLRPutImageNative16(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn,
                                 int sourceRow, int rowLength, int rowCount, int x0, int y0, int x1, int y1,
                                 double xStep, double yStep);
ZYQ_API void LLRPutImageNative8(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn,
                                int sourceRow, int rowLength, int rowCount, int x0, int y0, int x1, int y1,
                                double xStep, double yStep);
ZYQ_API void LLRPutImage3(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn,
                          int sourceRow, int rowLength, int rowCount, int x0, int y0, int x1, int y1, double xStep,
                          double yStep);

// Convert the drawing colour of the current context into its pixel value.
ZYQ_API void LLRCC2RGB();
ZYQ_API void LLRCCRgb2Grey();
ZYQ_API void LLRCC2CMY();
ZYQ_API void LLRCC2Bit();
ZYQ_API void LLRCC2RGBNative();
ZYQ_API void LLRCC2RGBNative16();
ZYQ_API void LLRCC2Pseudo();

// Change the clip-mask bit of the cursor's pixel: intersection and
// difference clear it, union sets it, exclusive or inverts it.
ZYQ_API void LLRClipAnd();
ZYQ_API void LLRClipOr();
ZYQ_API void LLRClipXOr();
ZYQ_API void LLRClipDiff();

// ---- inside the raster devices ----

// The pixel cursor the writers read. One for the process: raster drawing
// runs on the GUI thread only.
struct LLRCursor_t {
  VDS_t* vds;
  int x;
  int y;
  int phaseX;  // last pattern position inside the cell, thousandths
  int phaseY;
  OMXPattern_t* cell;  // the pattern whose cell is being defined, or null
};
LLRCursor_t& LLRCursor();

// Makes the context current and converts a changed drawing colour.
void LLRMakeCurrent(VDS_t* vds);

// Where the pattern record keeps what a raster device made of it.
enum : int {
  LLR_CELL_WIDTH = 0,  // pixels
  LLR_CELL_HEIGHT = 1,
  LLR_CELL_WIDTH1000 = 2,  // thousandths of a pixel
  LLR_CELL_HEIGHT1000 = 3,
  LLR_PHASE_X = 4,  // thousandths of a pixel
  LLR_PHASE_Y = 5,
};

// The members of one layout as a device installs them.
struct LLRPixelSet {
  OMXPixelFunc plain;
  OMXPixelFunc pattern;
  OMXPixelFunc transparent;
  OMXPixelFunc cell;
  OMXPixelFunc convert;
  OMXClearFunc clear;
  OMXPutImageFunc putImage;
};
extern const LLRPixelSet kLLRPlanar24;
extern const LLRPixelSet kLLRNative32;
extern const LLRPixelSet kLLRNative24;
extern const LLRPixelSet kLLRNative16;
extern const LLRPixelSet kLLRNative8;
extern const LLRPixelSet kLLRBit3;
extern const LLRPixelSet kLLRBit1;

// Puts the set into the context's slots, with its plain writer active and
// its converter pending; withClip also installs the four combinators.
void LLRInstallSet(VDS_t* vds, const LLRPixelSet& set, bool withClip);

// 1 when the mask bit of pixel (x, y) is set.
inline bool LLRMaskBit(const VDS_t* vds, int x, int y) {
  const int64_t k = int64_t{x} + int64_t{y} * vds->pixWidth;
  return (vds->mask[k >> 3] >> (7 - (k & 7))) & 1;
}
