// The records of the output-device layer: the drawing context every caller
// draws through, the function table every device implements, the fill
// pattern, the text anchor and the font record.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/xom/omxcolor.h"
#include "platform/export/zyqapi.h"

#include <cstdarg>
#include <cstdint>

struct VDS_t;
struct PMHPreferPixmap;
struct OMXRingList_t;

// An RGB colour where no space is needed.
struct ZYQ_API OMXColor_t {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// Capability bits of a device.
enum : uint32_t {
  OMX_CAPS_SCREEN = 1,
  OMX_CAPS_HARDCOPY = 2,
  OMX_CAPS_MEMORY = 4,   // memory raster device; accepts a clipping mask
  OMX_CAPS_OWNFILE = 8,  // the device creates its own output file
  OMX_CAPS_NATIVE = 16,  // system graphics: multi-ring areas and text itself
};

// Bits of the context's speed word.
enum : uint32_t {
  OMX_SPEED_WIDE = 1,     // lines with their width, filled polygons
  OMX_SPEED_PATTERN = 2,  // patterns and transparency, nested areas
  OMX_SPEED_TEXT = 4,     // Type 1 text as glyphs, not as the outline of its box
  OMX_SPEED_IMAGE = 8,    // images through PutImage on raster devices
};

// Fill kinds of a context.
enum : int32_t { OMX_FILL_SOLID = 0, OMX_FILL_PATTERN = 1, OMX_FILL_TRANSPARENT = 2 };

// Raster device hooks: the pixel writers read the device's shared pixel
// cursor and take no arguments, since they run once per pixel.
typedef void (*OMXPixelFunc)();
typedef void (*OMXClearFunc)(int x0, int y0, int x1, int y1);
typedef void (*OMXPutImageFunc)(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn,
                                int sourceRow, int rowLength, int rowCount, int x0, int y0, int x1, int y1,
                                double xStep, double yStep);
// Polled by devices during long output; non-zero asks them to stop.
typedef int (*OMXAbortFunc)(void* userData);

// A point in the toolkit's integer device pixels.
struct OMXPointWUX_t {
  int32_t x;
  int32_t y;
};

// The fill pattern of a context; the context owns it and its cell.
struct ZYQ_API OMXPattern_t {
  int32_t id;  // symbol whose shapes form the cell
  double scale;
  double extent[4];  // xmin, ymin, xmax, ymax of the cell in symbol units
  double offset[2];  // 1 minus the caller's x and y offsets
  double deviceValue1;
  double spacing[2];
  double deviceValue2;
  uint8_t* cell;  // the device's rendering of the cell (malloc)
  int32_t cellState[12];
  double origin[2];
  double roundedOrigin[2];
  int32_t word;
};

// The text anchor: 0 text starts at the position, 1 centred on it, 2 ends
// at it, 3 wrapped into a box of the given width.
struct ZYQ_API OMXAnchor2_t {
  int32_t code;
  double value;
};

// The stroke glyphs of a kind-1 font: a table of 256 glyphs, each a list of
// shapes that own their vertices.
struct OMXGlyphShape_t {
  GDBVertex* vertices;  // owned (malloc)
  int32_t count;
};
struct OMXGlyph_t {
  int32_t count;
  OMXGlyphShape_t* shapes;  // owned (malloc)
};
struct OMXGlyphTable_t {
  int32_t segment;
  void* file;
  int32_t loaded;
  OMXGlyph_t* glyphs[256];  // each owned (malloc), null for no glyph
};

// Font kinds.
enum : int32_t { OMX_FONT_OUTLINE = 0, OMX_FONT_FILLED = 1, OMX_FONT_STROKED = 2, OMX_FONT_SYSTEM = 3 };
// Scripts of a font.
enum : int32_t {
  OMX_SCRIPT_WESTERN = 0,
  OMX_SCRIPT_THAI = 1,
  OMX_SCRIPT_SHIFTJIS = 2,
  OMX_SCRIPT_BIG5 = 3,
  OMX_SCRIPT_HEBREW = 4,
  OMX_SCRIPT_ARABIC = 5
};

// One font of the process-wide font list.
struct ZYQ_API OMXFont_t {
  char* name;      // owned; system fonts end in a tab and the script name
  char* path;      // owned or null
  char* faceName;  // owned or null
  int32_t kind;
  void* data;  // owned: kind 0 the rasterizer's record, kind 1 an OMXGlyphTable_t, kind 3 a copy of the logical font
  int32_t loaded;
  int32_t combining;
  int32_t widths[256];  // thousandths of the font size
  int32_t widest;
  int32_t value;
  int32_t script;
  int32_t bad;  // a Type 1 font whose file could not be read: never tried again
  OMXFont_t* next;
};

// The device information of a context.
struct ZYQ_API OMXDevInfo_t {
  char* name;  // owned copy of the registered name
  uint32_t caps;
  void* priv;  // device-private record
};

// The function table of a device, in slot order. Every slot may be empty.
struct ZYQ_API OMXDeviceFuncs_t {
  char* name;  // the device's internal name, owned by the table (malloc)
  int (*Open)(VDS_t*, va_list* args);
  int (*Close)(VDS_t*);
  int (*SetMedia)(VDS_t*, va_list* args);
  double (*GetResolution)(VDS_t*);
  int (*Redraw)(VDS_t*);
  int (*Flush)(VDS_t*);
  int (*PutImage)(VDS_t*, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int width, int height,
                  double xmin, double xmax, double ymin, double ymax);
  int (*InitClip)(VDS_t*);
  int (*RectClip)(VDS_t*, double xmin, double ymin, double xmax, double ymax);
  int (*Clip)(VDS_t*, const GDBVertex* vertices, int count, int mode);
  int (*SetPixel)(VDS_t*, double x, double y);
  int (*Line)(VDS_t*, const GDBVertex* vertices, int count);
  int (*FilledPolygon)(VDS_t*, const GDBVertex* vertices, int count);
  int (*Ellipse)(VDS_t*, const GDBVertex* centre, double rx, double ry);
  int (*FilledEllipse)(VDS_t*, const GDBVertex* centre, double rx, double ry);
  int (*FilledArea)(VDS_t*, const GDBVertex* vertices, const int32_t* ringStarts, int count);
  int (*PointWUX)(VDS_t*, int x, int y);
  int (*LineWUX)(VDS_t*, int x1, int y1, int x2, int y2);
  int (*EllipseWUX)(VDS_t*, int a, int b, int c, int d);
  int (*FillPolygonWUX)(VDS_t*, const OMXPointWUX_t* points, int count);
  int (*FillRectangleWUX)(VDS_t*, int a, int b, int c, int d);
  int (*RectangleWUX)(VDS_t*, int a, int b, int c, int d);
  int (*SetPattern)(VDS_t*, OMXPattern_t* pattern);
  int (*EndPattern)(VDS_t*);
  int (*DrawText)(VDS_t*, const char* text, const GDBVertex* position);
  int (*DrawTextWUX)(VDS_t*, intptr_t a, intptr_t b, intptr_t c);
  int (*GetTextBox)(VDS_t*, const char* text, int32_t* width, int32_t* height);
};

typedef void (*OMXFillFunc)(OMXDeviceFuncs_t* table);

// One registered device.
struct ZYQ_API OMXDevice_t {
  char* name;
  uint32_t caps;
  OMXDeviceFuncs_t* funcs;  // owned
  OMXDevice_t* next;
};

// The drawing context. The caller owns it; everything it points to except
// the function table and the current font belongs to it.
struct ZYQ_API VDS_t {
  uint32_t speed;
  OMXDevInfo_t* devInfo;
  OMXDeviceFuncs_t* funcs;
  void* printerState;
  // Raster device hooks, installed by raster devices on open.
  OMXPixelFunc ppNormal;
  OMXPixelFunc ppPattern;
  OMXPixelFunc ppPatternCell;
  OMXPixelFunc ppTransparent;
  OMXPixelFunc convert;
  OMXClearFunc clear;
  OMXPixelFunc clipAnd;
  OMXPixelFunc clipOr;
  OMXPixelFunc clipXOr;
  OMXPixelFunc clipDiff;
  OMXPutImageFunc putImage;
  uint8_t pixel[4];  // the current colour as the device stores it
  OMXPixelFunc pp;   // current pixel writer
  OMXPixelFunc cc;   // current converter
  OMXColor2_t color;
  OMXColor2_t backColor;
  int32_t recolor;
  OMXAbortFunc abortProc;
  void* abortData;
  int32_t fillKind;
  OMXPattern_t* pattern;
  double transparency;
  int32_t ditherX;
  int32_t ditherY;
  int32_t mixMode;
  int32_t clipX0, clipY0, clipX1, clipY1;  // device pixels, x1 and y1 exclusive
  int32_t maskOn;
  uint8_t* mask;  // one bit per device pixel (malloc)
  // The rows of the mask where bits may be set, [maskRow0, maskRow1);
  // empty when maskRow0 >= maskRow1.
  int32_t maskRow0, maskRow1;
  int32_t cellMode;
  int32_t endStyle;
  int32_t joinStyle;
  double lineWidth;     // representation units
  int32_t outsideArea;  // 0 while an area is being collected
  GDBVertex* areaVertices;
  int32_t* areaMarkers;
  int32_t areaCount;
  OMXRingList_t* rings;
  PMHPreferPixmap* preferred;
  int32_t ownBuffers;
  int32_t pixHeight;
  int32_t pixWidth;
  int32_t stride;
  uint8_t* firstRow;
  uint8_t* planes[3];
  int32_t psWord1;
  double angle;     // radians
  double fontSize;  // representation units
  OMXAnchor2_t* anchor;
  OMXFont_t* font;
  int32_t scaling;
  int32_t psWord2;
  double rep2pix;
  double vec2pixX;
  double vec2pixY;
  double originX;
  double originY;
};
