// The PostScript Level 2 device: a map written as a document with
// structuring comments, one page per plate when colour separations are
// asked for. The printer's own PostScript device builds the same record
// and writes through a callback, so the record's layout and the functions
// below are shared with it.
#pragma once

#include "base/omxrst/vds.h"
#include "base/xom/omxcolor.h"
#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

struct gpc_polygon;
typedef char** StringList;

// One separation plate. Entries 0 to 3 are cyan, magenta, yellow and
// black; later entries are spot plates of a palette colour.
struct ZYQ_API PSGPlate_t {
  char* name;
  OMXColor2_t color;
  int32_t enabled;  // printed only when exactly 1
  float frequency;  // screen, lines per inch
  float angle;      // screen, degrees
  int32_t overprint;
};

// Hands a written text to the printer: the buffer and its capacity.
typedef int (*PSGWriteFunc)(VDS_t* vds, char* buffer, int capacity);

struct ZYQ_API PSGDevice_t {
  char* fileName;  // owned
  FILE* fp;
  double bbox[4];  // xmin, ymin, xmax, ymax in millimetres
  StringList usedFonts;
  double imageRes;  // dots per millimetre
  int32_t landscape;
  int32_t colorWritten;
  int32_t joinWritten;
  int32_t lastJoin;
  int32_t endWritten;
  int32_t lastEnd;
  int32_t widthWritten;
  double lastWidth;
  int32_t fontWritten;
  char fontName[128];
  int32_t pageCount;
  int32_t patternMode;
  int32_t pageStarted;
  int32_t separations;
  PSGPlate_t* plates;  // the caller's
  int32_t negative;
  int32_t registrationMarks;
  int32_t cropMarks;
  int32_t plateLabels;
  int32_t spotAsProcess;
  int32_t mirror;
  int32_t honourOverprint;
  int32_t currentPlate;  // plate index plus one while a page is drawn
  int32_t lastPlate;     // index of the last plate of the table
  int32_t printer[2];
  double offsetX;
  double offsetY;
  PSGWriteFunc write;
  int32_t callbackMode;
  int32_t clipWritten;
  gpc_polygon* clip;
};

// Writes one formatted text to the document (the file, or the callback in
// callback mode, in pieces of at most 1999 characters); inside a pattern it
// splits the painting procedure into named pieces. The callback's answer
// in callback mode, else 1; 0 when nothing could be written.
ZYQ_API int PSGOut(VDS_t* vds, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes the bytes as they are, null bytes included (font programs).
int PSGOutBytes(VDS_t* vds, const char* bytes, size_t size);
// The procedures of the prolog dictionary.
ZYQ_API void SetDictForDevice(VDS_t* vds);
ZYQ_API PSGDevice_t* PSGGetPostScriptDevice(VDS_t* vds);
ZYQ_API double* PSGGetBBox(VDS_t* vds);
ZYQ_API int PSGGetLandScape(VDS_t* vds);
ZYQ_API StringList PSGGetUsedFont(VDS_t* vds);
ZYQ_API StringList PSGSetUsedFont(VDS_t* vds, StringList list);
ZYQ_API double PSGGetImageRes(VDS_t* vds);

// The vertices in device units, in a buffer the next call overwrites (the
// input itself when the context does not scale).
ZYQ_API GDBVertex* PSGScaleVector(VDS_t* vds, const GDBVertex* vertices, int count);
ZYQ_API void PSGSetColor(VDS_t* vds);
// 1 when the context's colour is drawn on the current plate, 0 when the
// plate is left as it is.
ZYQ_API int PSGSetOverprint(VDS_t* vds);
// The 6 by 6 screen of a transparency level 0 (opaque) to 36 as twelve
// hexadecimal digits, in a buffer the next call overwrites.
ZYQ_API const char* _PSGGenTransMask(int level);

// Slots of the device's function table, shared by the two source files.
int PSGRedraw(VDS_t* vds);
int PSGInitClip(VDS_t* vds);
void PSGInitClipPath(VDS_t* vds);
// Forgets the drawing state shared by all PostScript devices that a new
// page or device must write again.
void PSGForgetSharedState();
// With separations and overprint honoured, a colour without ink on this
// plate that another plate overprints is left out here.
bool PSGSkippedByOverprint(VDS_t* vds);
// Ends a pattern in which nothing was drawn with a painting procedure that
// paints nothing, so that the pattern's dictionary stays complete.
void PSGWriteEmptyPaintProc(VDS_t* vds);
void PSGFillDrawingSlots(OMXDeviceFuncs_t* table);
