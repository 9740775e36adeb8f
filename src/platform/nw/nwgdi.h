// Device contexts and drawing objects of the window layer. A window DC
// draws into the window's retained 32-bit image; a memory DC into the
// bitmap selected into it. The DC model makes no assumption about a
// screen, so other devices can reuse it.
//
// Pixel rules: lines exclude their last point, filled shapes cover the
// pixels whose centres lie inside (right and bottom edges outside), clip
// rectangles hold their left/top edge and exclude their right/bottom one.
#pragma once

#include <cstdint>

#include "platform/nw/nw.h"

struct NWLogPen {
  uint32_t lopnStyle;
  NWPoint lopnWidth;
  NWCOLORREF lopnColor;
};

struct NWLogBrush {
  uint32_t lbStyle;  // NW_BS_SOLID or NW_BS_NULL
  NWCOLORREF lbColor;
  uintptr_t lbHatch;
};

struct NWLogFont {
  int32_t lfHeight;  // negative: character height in pixels; positive: cell height
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[32];
};

struct NWTextMetric {
  int32_t tmHeight;
  int32_t tmAscent;
  int32_t tmDescent;
  int32_t tmInternalLeading;
  int32_t tmExternalLeading;
  int32_t tmAveCharWidth;
  int32_t tmMaxCharWidth;
  int32_t tmWeight;
  int32_t tmOverhang;
  uint8_t tmFirstChar;
  uint8_t tmLastChar;
  uint8_t tmDefaultChar;
  uint8_t tmBreakChar;
  uint8_t tmItalic;
  uint8_t tmUnderlined;
  uint8_t tmStruckOut;
  // TMPF_ bits: set TMPF_FIXED_PITCH means variable pitch, as the
  // toolkit expects.
  uint8_t tmPitchAndFamily;
  uint8_t tmCharSet;
};

struct NWPaletteEntry {
  uint8_t peRed, peGreen, peBlue, peFlags;
};

struct NWLogPalette {
  uint16_t palVersion;
  uint16_t palNumEntries;
  NWPaletteEntry palPalEntry[1];  // palNumEntries entries
};

struct NWRgbQuad {
  uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

struct NWBitmapInfoHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;  // positive: rows bottom-up; negative: top-down
  uint16_t biPlanes;
  uint16_t biBitCount;     // 1, 4, 8, 16, 24 or 32
  uint32_t biCompression;  // NW_BI_RGB, or NW_BI_BITFIELDS at 16 and 32 bits
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};

// With DIB_RGB_COLORS the colour table holds NWRgbQuad entries; with
// DIB_PAL_COLORS it holds 16-bit indices into the DC's palette. Under
// NW_BI_BITFIELDS it starts with the red, green and blue masks (32 bits
// each, little-endian). 16-bit NW_BI_RGB rows are 5-5-5.
struct NWBitmapInfo {
  NWBitmapInfoHeader bmiHeader;
  NWRgbQuad bmiColors[256];
};

struct NWBitmapDesc {
  int32_t bmWidth;
  int32_t bmHeight;
  int32_t bmBitsPixel;
};

enum : uint32_t {
  NW_PS_SOLID = 0,
  NW_PS_DASH = 1,
  NW_PS_DOT = 2,
  NW_PS_DASHDOT = 3,
  NW_PS_DASHDOTDOT = 4,
  NW_PS_NULL = 5,
  NW_PS_INSIDEFRAME = 6,
  NW_PS_STYLE_MASK = 0x0000000F,
  NW_PS_ENDCAP_ROUND = 0x00000000,
  NW_PS_ENDCAP_SQUARE = 0x00000100,
  NW_PS_ENDCAP_FLAT = 0x00000200,
  NW_PS_ENDCAP_MASK = 0x00000F00,
  NW_PS_JOIN_ROUND = 0x00000000,
  NW_PS_JOIN_BEVEL = 0x00001000,
  NW_PS_JOIN_MITER = 0x00002000,
  NW_PS_JOIN_MASK = 0x0000F000,
  NW_PS_COSMETIC = 0x00000000,
  NW_PS_GEOMETRIC = 0x00010000,
  NW_PS_TYPE_MASK = 0x000F0000,

  NW_BS_SOLID = 0,
  NW_BS_NULL = 1,

  NW_R2_BLACK = 1,
  NW_R2_NOTMERGEPEN = 2,
  NW_R2_MASKNOTPEN = 3,
  NW_R2_NOTCOPYPEN = 4,
  NW_R2_MASKPENNOT = 5,
  NW_R2_NOT = 6,
  NW_R2_XORPEN = 7,
  NW_R2_NOTMASKPEN = 8,
  NW_R2_MASKPEN = 9,
  NW_R2_NOTXORPEN = 10,
  NW_R2_NOP = 11,
  NW_R2_MERGENOTPEN = 12,
  NW_R2_COPYPEN = 13,
  NW_R2_MERGEPENNOT = 14,
  NW_R2_MERGEPEN = 15,
  NW_R2_WHITE = 16,

  NW_SRCCOPY = 0x00CC0020u,
  NW_SRCPAINT = 0x00EE0086u,
  NW_SRCAND = 0x008800C6u,
  NW_SRCINVERT = 0x00660046u,
  NW_DSTINVERT = 0x00550009u,
  NW_BLACKNESS = 0x00000042u,
  NW_WHITENESS = 0x00FF0062u,
  NW_PATCOPY = 0x00F00021u,

  NW_DIB_RGB_COLORS = 0,
  NW_DIB_PAL_COLORS = 1,
  NW_BI_RGB = 0,
  NW_BI_BITFIELDS = 3,

  // Stretching modes.
  NW_BLACKONWHITE = 1,
  NW_WHITEONBLACK = 2,
  NW_COLORONCOLOR = 3,
  NW_HALFTONE = 4,

  NW_TRANSPARENT = 1,
  NW_OPAQUE = 2,

  NW_ALTERNATE = 1,
  NW_WINDING = 2,

  // Text alignment.
  NW_TA_LEFT = 0,
  NW_TA_TOP = 0,
  NW_TA_RIGHT = 2,
  NW_TA_CENTER = 6,
  NW_TA_BOTTOM = 8,
  NW_TA_BASELINE = 24,

  // DrawText formats.
  NW_DT_LEFT = 0x0000,
  NW_DT_CENTER = 0x0001,
  NW_DT_RIGHT = 0x0002,
  NW_DT_VCENTER = 0x0004,
  NW_DT_BOTTOM = 0x0008,
  NW_DT_WORDBREAK = 0x0010,
  NW_DT_SINGLELINE = 0x0020,
  NW_DT_EXPANDTABS = 0x0040,
  NW_DT_NOCLIP = 0x0100,
  NW_DT_CALCRECT = 0x0400,
  NW_DT_NOPREFIX = 0x0800,

  // Pitch bits of tmPitchAndFamily.
  NW_TMPF_FIXED_PITCH = 0x01,
  NW_TMPF_VECTOR = 0x02,
  NW_TMPF_TRUETYPE = 0x04,

  // Device capabilities.
  NW_HORZRES = 8,
  NW_VERTRES = 10,
  NW_BITSPIXEL = 12,
  NW_PLANES = 14,
  NW_NUMCOLORS = 24,
  NW_RASTERCAPS = 38,
  NW_LOGPIXELSX = 88,
  NW_LOGPIXELSY = 90,
  NW_SIZEPALETTE = 104,
  NW_NUMRESERVED = 106,
  NW_PHYSICALWIDTH = 110,
  NW_PHYSICALHEIGHT = 111,
  NW_PHYSICALOFFSETX = 112,
  NW_PHYSICALOFFSETY = 113,
  NW_RC_BITBLT = 0x0001,
  NW_RC_BITMAP64 = 0x0008,
  NW_RC_DI_BITMAP = 0x0080,
  NW_RC_PALETTE = 0x0100,
  NW_RC_STRETCHDIB = 0x2000,

  // Mapping modes: logical units are device pixels.
  NW_MM_TEXT = 1,

  // Stock objects.
  NW_WHITE_BRUSH = 0,
  NW_LTGRAY_BRUSH = 1,
  NW_GRAY_BRUSH = 2,
  NW_DKGRAY_BRUSH = 3,
  NW_BLACK_BRUSH = 4,
  NW_NULL_BRUSH = 5,
  NW_WHITE_PEN = 6,
  NW_BLACK_PEN = 7,
  NW_NULL_PEN = 8,
  NW_ANSI_FIXED_FONT = 11,
  NW_ANSI_VAR_FONT = 12,
  NW_SYSTEM_FONT = 13,
  NW_DEFAULT_PALETTE = 15,
  NW_SYSTEM_FIXED_FONT = 16,
  NW_DEFAULT_GUI_FONT = 17,

  // Region answers.
  NW_ERROR = 0,
  NW_NULLREGION = 1,
  NW_SIMPLEREGION = 2,
  NW_COMPLEXREGION = 3,

  // Region combinations.
  NW_RGN_AND = 1,
  NW_RGN_OR = 2,
  NW_RGN_XOR = 3,
  NW_RGN_DIFF = 4,
  NW_RGN_COPY = 5,

  NW_CLR_INVALID = 0xFFFFFFFFu,
};

// Presents what was drawn: the screen becomes the composite of the
// windows in z-order.
NW_API int NWGdiFlush();

NW_API NWHDC NWGetDC(NWHWND hwnd);
// An information context of the display: answers questions, draws nowhere.
NW_API NWHDC NWCreateIC(const char* driver);
NW_API int NWReleaseDC(NWHWND hwnd, NWHDC hdc);
NW_API NWHDC NWCreateCompatibleDC(NWHDC hdc);
NW_API int NWDeleteDC(NWHDC hdc);
NW_API int NWSaveDC(NWHDC hdc);
NW_API int NWRestoreDC(NWHDC hdc, int saved);
// Windows and memory DCs are pages the size of the screen at 96 pixels an
// inch, with nothing unprintable around them.
NW_API int NWGetDeviceCaps(NWHDC hdc, int index);
// Only NW_MM_TEXT: other modes fail with NW_ERROR_NOT_SUPPORTED.
NW_API int NWSetMapMode(NWHDC hdc, int mode);
NW_API int NWGetMapMode(NWHDC hdc);

NW_API NWHPEN NWCreatePen(uint32_t style, int width, NWCOLORREF color);
NW_API NWHPEN NWCreatePenIndirect(const NWLogPen* pen);
// A cosmetic pen (width 1) or a geometric one of any width, whose ends and
// joins the style chooses; geometric pens draw solid.
NW_API NWHPEN NWExtCreatePen(uint32_t style, uint32_t width, const NWLogBrush* brush, uint32_t styleCount,
                             const uint32_t* styles);
NW_API NWHBRUSH NWCreateSolidBrush(NWCOLORREF color);
NW_API NWHBITMAP NWCreateCompatibleBitmap(NWHDC hdc, int width, int height);
NW_API NWHBITMAP NWCreateBitmap(int width, int height);
// A bitmap of one plane at 1 (monochrome) or 32 bits a pixel, from rows
// padded to 16 bits (null bits: black).
NW_API NWHBITMAP NWCreateBitmapEx(int width, int height, int planes, int bitsPixel, const void* bits);
// A bitmap whose pixels the caller reads and writes in *bits, in the
// layout info gives; what is drawn reaches the bits by NWGdiFlush, and
// what the caller writes there is seen by the next drawing call after it.
NW_API NWHBITMAP NWCreateDIBSection(NWHDC hdc, const NWBitmapInfo* info, uint32_t usage, void** bits, void* section,
                                    uint32_t offset);
NW_API int NWGetObjectBitmap(NWHBITMAP bitmap, NWBitmapDesc* desc);
// Regions, in device pixels. Polygon regions hold the pixels whose
// centres lie inside, as a filled polygon covers them.
NW_API NWHRGN NWCreateRectRgn(int left, int top, int right, int bottom);
NW_API NWHRGN NWCreatePolygonRgn(const NWPoint* points, int count, int mode);
NW_API NWHRGN NWCreatePolyPolygonRgn(const NWPoint* points, const int* counts, int polygons, int mode);
// Answers NW_NULLREGION, NW_SIMPLEREGION, NW_COMPLEXREGION or NW_ERROR;
// dst may be one of the sources.
NW_API int NWCombineRgn(NWHRGN dst, NWHRGN src1, NWHRGN src2, int mode);
NW_API int NWOffsetRgn(NWHRGN rgn, int dx, int dy);
NW_API int NWGetRgnBox(NWHRGN rgn, NWRect* box);
NW_API int NWPtInRegion(NWHRGN rgn, int x, int y);
// The region's rectangles, banded top to bottom and left to right: copies
// at most max of them and answers how many there are (-1: no region).
NW_API int NWGetRegionRects(NWHRGN rgn, NWRect* rects, int max);
NW_API int NWFillRgn(NWHDC hdc, NWHRGN rgn, NWHBRUSH brush);
NW_API NWHGDIOBJ NWGetStockObject(int index);
NW_API NWHGDIOBJ NWSelectObject(NWHDC hdc, NWHGDIOBJ object);
// Stock objects survive; an object still selected into a DC is kept
// until it is deselected, as the caller still draws with it.
NW_API int NWDeleteObject(NWHGDIOBJ object);

NW_API int NWSetROP2(NWHDC hdc, int rop);
NW_API int NWGetROP2(NWHDC hdc);
NW_API NWCOLORREF NWSetTextColor(NWHDC hdc, NWCOLORREF color);
NW_API NWCOLORREF NWSetBkColor(NWHDC hdc, NWCOLORREF color);
NW_API int NWSetBkMode(NWHDC hdc, int mode);
NW_API int NWSetPolyFillMode(NWHDC hdc, int mode);
NW_API uint32_t NWSetTextAlign(NWHDC hdc, uint32_t align);
NW_API int NWSetViewportOrgEx(NWHDC hdc, int x, int y, NWPoint* old);

// Clipping: the DC's clip region, a copy of the region selected (device
// coordinates); rectangles and the clip box are logical coordinates.
NW_API int NWIntersectClipRect(NWHDC hdc, int left, int top, int right, int bottom);
NW_API int NWSelectClipRgn(NWHDC hdc, NWHRGN region);
// Combines the clip region with rgn (the whole surface when the DC has
// none); a null rgn with NW_RGN_COPY removes the clip region.
NW_API int NWExtSelectClipRgn(NWHDC hdc, NWHRGN rgn, int mode);
// Copies the clip region into rgn: 1, 0 when the DC has none, -1 on error.
NW_API int NWGetClipRgn(NWHDC hdc, NWHRGN rgn);
NW_API int NWGetClipBox(NWHDC hdc, NWRect* rect);

// Copies the text of a code NWGetLastError answers (never empty) and
// answers its length.
NW_API int NWGetErrorText(uint32_t code, char* text, int size);

NW_API int NWMoveToEx(NWHDC hdc, int x, int y, NWPoint* old);
NW_API int NWLineTo(NWHDC hdc, int x, int y);
NW_API int NWPolyline(NWHDC hdc, const NWPoint* points, int count);
NW_API int NWPolygon(NWHDC hdc, const NWPoint* points, int count);
// Polygons filled together under the DC's fill rule, each outlined.
NW_API int NWPolyPolygon(NWHDC hdc, const NWPoint* points, const int* counts, int polygons);
// Lines from the current position through the points, which it ends at.
NW_API int NWPolylineTo(NWHDC hdc, const NWPoint* points, int count);
NW_API int NWRectangle(NWHDC hdc, int left, int top, int right, int bottom);
NW_API int NWEllipse(NWHDC hdc, int left, int top, int right, int bottom);
NW_API int NWFillRect(NWHDC hdc, const NWRect* rect, NWHBRUSH brush);
// A dotted rectangle inverted into the pixels, so that drawing it twice
// takes it away.
NW_API int NWDrawFocusRect(NWHDC hdc, const NWRect* rect);
NW_API int NWSetBrushOrgEx(NWHDC hdc, int x, int y, NWPoint* old);
NW_API int NWFrameRect(NWHDC hdc, const NWRect* rect, NWHBRUSH brush);
NW_API NWCOLORREF NWSetPixel(NWHDC hdc, int x, int y, NWCOLORREF color);
NW_API int NWSetPixelV(NWHDC hdc, int x, int y, NWCOLORREF color);
NW_API NWCOLORREF NWGetPixel(NWHDC hdc, int x, int y);

// Paths: between BeginPath and EndPath the line and polygon calls record
// figures instead of drawing; filling, stroking or making a region of the
// path uses it up.
NW_API int NWBeginPath(NWHDC hdc);
NW_API int NWEndPath(NWHDC hdc);
NW_API int NWAbortPath(NWHDC hdc);
NW_API int NWCloseFigure(NWHDC hdc);
NW_API int NWFillPath(NWHDC hdc);
NW_API int NWStrokePath(NWHDC hdc);
NW_API int NWStrokeAndFillPath(NWHDC hdc);
NW_API NWHRGN NWPathToRegion(NWHDC hdc);

// Nearest pixel (NW_BLACKONWHITE, NW_WHITEONBLACK, NW_COLORONCOLOR) or the
// average of the source area each pixel covers (NW_HALFTONE).
NW_API int NWSetStretchBltMode(NWHDC hdc, int mode);
NW_API int NWGetStretchBltMode(NWHDC hdc);
// From or to a monochrome bitmap, white is the DC's background colour and
// black its text colour; a colour source turns into a monochrome one
// white where it has its background colour, black elsewhere.
NW_API int NWBitBlt(NWHDC dst, int x, int y, int width, int height, NWHDC src, int sx, int sy, uint32_t rop);
NW_API int NWStretchDIBits(NWHDC hdc, int x, int y, int width, int height, int sx, int sy, int swidth, int sheight,
                           const void* bits, const NWBitmapInfo* info, uint32_t usage, uint32_t rop);
NW_API int NWSetDIBits(NWHDC hdc, NWHBITMAP bitmap, int startScan, int scans, const void* bits,
                       const NWBitmapInfo* info, uint32_t usage);
NW_API int NWGetDIBits(NWHDC hdc, NWHBITMAP bitmap, int startScan, int scans, void* bits, NWBitmapInfo* info,
                       uint32_t usage);

// Palettes: the display reports 256 entries of which 20 are reserved.
NW_API NWHPALETTE NWCreatePalette(const NWLogPalette* palette);
NW_API NWHPALETTE NWSelectPalette(NWHDC hdc, NWHPALETTE palette, int background);
NW_API int NWRealizePalette(NWHDC hdc);
NW_API int NWGetPaletteEntries(NWHPALETTE palette, int start, int count, NWPaletteEntry* entries);
NW_API int NWGetSystemPaletteEntries(NWHDC hdc, int start, int count, NWPaletteEntry* entries);

// A cursor (or icon) from a mask bitmap (white: transparent) and a colour
// bitmap of the same size.
struct NWIconInfo {
  int32_t fIcon;
  uint32_t xHotspot;
  uint32_t yHotspot;
  NWHBITMAP hbmMask;
  NWHBITMAP hbmColor;
};
NW_API NWHICON NWCreateIconIndirect(const NWIconInfo* info);

// Text. Bytes are read in the code page of the font's character set
// (Windows-1252 for the Western ones).
NW_API NWHFONT NWCreateFontIndirect(const NWLogFont* font);
NW_API int NWGetTextMetrics(NWHDC hdc, NWTextMetric* tm);
NW_API int NWGetTextExtentPoint32(NWHDC hdc, const char* text, int count, NWSize* size);
// How many characters fit in maxExtent (fit), and the extent after each.
NW_API int NWGetTextExtentExPoint(NWHDC hdc, const char* text, int count, int maxExtent, int* fit, int* extents,
                                  NWSize* size);
NW_API int NWGetCharWidth(NWHDC hdc, uint32_t first, uint32_t last, int* widths);
NW_API int NWTextOut(NWHDC hdc, int x, int y, const char* text, int count);
NW_API int NWDrawText(NWHDC hdc, const char* text, int count, NWRect* rect, uint32_t format);
// Draws the text greyed (in the grey-text colour) when the colour differs
// from the background; the output procedure is not supported.
NW_API int NWGrayString(NWHDC hdc, NWHBRUSH brush, void* outputProc, NWLPARAM data, int count, int x, int y, int width,
                        int height);

// The alpha drawing facade: translucent solid fills and thin outlines on a
// DC, composited source-over, without antialiasing. It must be started
// (and is shut down) with a token; its calls answer an NWGpStatus.
struct NWGpGraphics;
struct NWGpBrush;
struct NWGpPen;
struct NWGpPath;

struct NWGpStartupInput {
  uint32_t version;  // 1
  void* debugCallback;
  int32_t suppressBackgroundThread;
  int32_t suppressExternalCodecs;
};

enum NWGpStatus {
  NW_GP_OK = 0,
  NW_GP_GENERIC_ERROR = 1,
  NW_GP_INVALID_PARAMETER = 2,
  NW_GP_OUT_OF_MEMORY = 3,
  NW_GP_NOT_IMPLEMENTED = 6,
  NW_GP_UNSUPPORTED_VERSION = 17,
  NW_GP_NOT_INITIALIZED = 18,
};

enum : int {
  // Page units: world coordinates in pixels, points, inches, 1/300 inch
  // (document) or millimetres, at the DC's resolution.
  NW_GP_UNIT_WORLD = 0,
  NW_GP_UNIT_DISPLAY = 1,
  NW_GP_UNIT_PIXEL = 2,
  NW_GP_UNIT_POINT = 3,
  NW_GP_UNIT_INCH = 4,
  NW_GP_UNIT_DOCUMENT = 5,
  NW_GP_UNIT_MILLIMETER = 6,

  NW_GP_FILL_ALTERNATE = 0,
  NW_GP_FILL_WINDING = 1,

  NW_GP_COMPOSITING_SOURCE_OVER = 0,
  NW_GP_COMPOSITING_SOURCE_COPY = 1,

  NW_GP_SMOOTHING_DEFAULT = 0,
  NW_GP_SMOOTHING_NONE = 3,
};

NW_API int NWGpStartup(uintptr_t* token, const NWGpStartupInput* input, void* output);
NW_API void NWGpShutdown(uintptr_t token);
NW_API int NWGpCreateFromHDC(NWHDC hdc, NWGpGraphics** graphics);
// On a printer's DC, with its printer handle.
NW_API int NWGpCreateFromHDC2(NWHDC hdc, void* printer, NWGpGraphics** graphics);
NW_API int NWGpDeleteGraphics(NWGpGraphics* graphics);
NW_API int NWGpSetPageUnit(NWGpGraphics* graphics, int unit);
NW_API int NWGpSetPageScale(NWGpGraphics* graphics, float scale);
NW_API int NWGpSetSmoothingMode(NWGpGraphics* graphics, int mode);
NW_API int NWGpSetCompositingMode(NWGpGraphics* graphics, int mode);
NW_API int NWGpGetCompositingMode(NWGpGraphics* graphics, int* mode);
// Colours are 0xAARRGGBB.
NW_API int NWGpCreateSolidFill(uint32_t argb, NWGpBrush** brush);
NW_API int NWGpDeleteBrush(NWGpBrush* brush);
NW_API int NWGpCreatePen1(uint32_t argb, float width, int unit, NWGpPen** pen);
NW_API int NWGpDeletePen(NWGpPen* pen);
NW_API int NWGpFillPolygonI(NWGpGraphics* graphics, NWGpBrush* brush, const NWPoint* points, int count, int fillMode);
NW_API int NWGpDrawPolygonI(NWGpGraphics* graphics, NWGpPen* pen, const NWPoint* points, int count);
NW_API int NWGpCreatePath(int fillMode, NWGpPath** path);
NW_API int NWGpDeletePath(NWGpPath* path);
NW_API int NWGpAddPathPolygonI(NWGpPath* path, const NWPoint* points, int count);
// All the path's polygons at once, under the path's fill mode.
NW_API int NWGpFillPath(NWGpGraphics* graphics, NWGpBrush* brush, NWGpPath* path);
NW_API int NWGpDrawPath(NWGpGraphics* graphics, NWGpPen* pen, NWGpPath* path);

// Character sets of a logical font: which code page its bytes are read in.
enum : uint8_t {
  NW_ANSI_CHARSET = 0,
  NW_DEFAULT_CHARSET = 1,
  NW_SYMBOL_CHARSET = 2,
  NW_SHIFTJIS_CHARSET = 128,
  NW_HANGUL_CHARSET = 129,
  NW_GB2312_CHARSET = 134,
  NW_CHINESEBIG5_CHARSET = 136,
  NW_GREEK_CHARSET = 161,
  NW_TURKISH_CHARSET = 162,
  NW_VIETNAMESE_CHARSET = 163,
  NW_HEBREW_CHARSET = 177,
  NW_ARABIC_CHARSET = 178,
  NW_BALTIC_CHARSET = 186,
  NW_RUSSIAN_CHARSET = 204,
  NW_THAI_CHARSET = 222,
  NW_EASTEUROPE_CHARSET = 238,
  NW_OEM_CHARSET = 255,
};

enum : uint32_t {
  NW_ETO_OPAQUE = 0x0002,
  NW_ETO_CLIPPED = 0x0004,
  NW_ETO_RTLREADING = 0x0080,

  // Placement flags, also what NWGetFontLanguageInfo answers.
  NW_GCP_DBCS = 0x0001,
  NW_GCP_REORDER = 0x0002,
  NW_GCP_USEKERNING = 0x0008,
  NW_GCP_GLYPHSHAPE = 0x0010,
  NW_GCP_LIGATE = 0x0020,
  NW_GCP_DIACRITIC = 0x0100,
  NW_GCP_MAXEXTENT = 0x00100000u,
  NW_FLI_MASK = 0x103B,

  // Per-character classes of the placement.
  NW_GCPCLASS_LATIN = 1,
  NW_GCPCLASS_HEBREW = 2,
  NW_GCPCLASS_ARABIC = 2,
  NW_GCPCLASS_NEUTRAL = 3,
  NW_GCPCLASS_LOCALNUMBER = 4,
  NW_GCPCLASS_LATINNUMBER = 5,
  NW_GCPCLASS_LATINNUMERICTERMINATOR = 6,
  NW_GCPCLASS_LATINNUMERICSEPARATOR = 7,
  NW_GCPCLASS_NUMERICSEPARATOR = 8,
};

struct NWABC {
  int32_t abcA;   // from the pen to the ink
  uint32_t abcB;  // the ink
  int32_t abcC;   // from the ink to the next pen position
};

// What character placement answers; any array may be null. The per-byte
// arrays (order, caret positions, classes) hold count entries; a trail
// byte repeats its lead byte. Order entries are positions of glyph
// clusters in display order, so the characters of a ligature share one;
// lpDx and lpGlyphs are in display order, one entry per cluster, and
// nGlyphs (on entry the room in lpGlyphs) receives the number of clusters.
struct NWGcpResults {
  uint32_t lStructSize;
  char* lpOutString;
  uint32_t* lpOrder;
  int32_t* lpDx;
  int32_t* lpCaretPos;
  char* lpClass;
  uint16_t* lpGlyphs;
  uint32_t nGlyphs;
  int32_t nMaxFit;
};

// Text through the font's character set. A font's escapement (tenths of a
// degree, counter-clockwise) turns the baseline of NWTextOut and
// NWExtTextOut, its orientation each glyph. Hebrew and Arabic fonts are
// laid out in display order and shaped.
NW_API int NWGetCharABCWidths(NWHDC hdc, uint32_t first, uint32_t last, NWABC* abc);
// dx, when given, holds each byte's advance in logical order.
NW_API int NWExtTextOut(NWHDC hdc, int x, int y, uint32_t options, const NWRect* rect, const char* text, int count,
                        const int* dx);
NW_API uint32_t NWGetFontLanguageInfo(NWHDC hdc);
// The extent (low word) and height (high word) of the laid-out text; 0 on
// failure.
NW_API uint32_t NWGetCharacterPlacement(NWHDC hdc, const char* text, int count, int maxExtent, NWGcpResults* results,
                                        uint32_t flags);

// Recording metafiles, held in memory: a metafile DC writes down what is
// drawn on it, and the closed metafile plays it back onto any DC. Records
// start with their type and size in bytes (a multiple of 4); points are in
// the recording DC's logical coordinates, bounds in its device pixels
// (right and bottom edges outside).
struct NWEnhMetaRec;
typedef NWEnhMetaRec* NWHENHMETAFILE;

enum : uint32_t {
  NW_EMR_HEADER = 1,
  NW_EMR_POLYGON = 3,
  NW_EMR_POLYLINE = 4,
  NW_EMR_POLYLINETO = 6,
  NW_EMR_EOF = 14,
  NW_EMR_SETBKMODE = 18,
  NW_EMR_SETPOLYFILLMODE = 19,
  NW_EMR_SETTEXTALIGN = 22,
  NW_EMR_SETTEXTCOLOR = 24,
  NW_EMR_SETBKCOLOR = 25,
  NW_EMR_MOVETOEX = 27,
  NW_EMR_SELECTOBJECT = 37,
  NW_EMR_CREATEPEN = 38,
  NW_EMR_CREATEBRUSHINDIRECT = 39,
  NW_EMR_DELETEOBJECT = 40,
  NW_EMR_LINETO = 54,
  NW_EMR_BEGINPATH = 59,
  NW_EMR_ENDPATH = 60,
  NW_EMR_FILLPATH = 62,
  NW_EMR_STROKEANDFILLPATH = 63,
  NW_EMR_STROKEPATH = 64,
  NW_EMR_EXTCREATEFONTINDIRECTW = 82,
  NW_EMR_EXTTEXTOUTW = 84,
  NW_EMR_POLYGON16 = 86,
  NW_EMR_POLYLINE16 = 87,
  NW_EMR_POLYLINETO16 = 89,
  NW_EMR_EXTCREATEPEN = 95,

  // A selected stock object: this bit with the stock index.
  NW_ENHMETA_STOCK_OBJECT = 0x80000000u,
};

struct NWEnhMetaRecord {
  uint32_t iType;
  uint32_t nSize;
  uint32_t dParm[1];
};

struct NWEnhMetaHeader {
  uint32_t iType;  // NW_EMR_HEADER
  uint32_t nSize;
  NWRect rclBounds;  // what was drawn, device pixels
  NWRect rclFrame;   // hundredths of a millimetre
  uint32_t nBytes;
  uint32_t nRecords;
  uint32_t nHandles;  // entries of the handle table, the first reserved
  NWSize szlDevice;   // the reference device in pixels
  NWSize szlMillimeters;
  NWSize szlMicrometers;  // the same, finer, for exact pixel frames
};

// The record bodies after iType and nSize.
struct NWEmrPoly {  // POLYGON, POLYLINE, POLYLINETO; the 16 forms hold int16 pairs
  uint32_t iType, nSize;
  NWRect rclBounds;
  uint32_t cpts;
  // cpts points follow
};
struct NWEmrPoint {  // MOVETOEX, LINETO
  uint32_t iType, nSize;
  NWPoint ptl;
};
struct NWEmrValue {  // the SET records, SELECTOBJECT and DELETEOBJECT
  uint32_t iType, nSize;
  uint32_t value;
};
struct NWEmrCreatePen {
  uint32_t iType, nSize;
  uint32_t ihPen;
  NWLogPen lopn;
};
struct NWEmrExtCreatePen {
  uint32_t iType, nSize;
  uint32_t ihPen;
  uint32_t elpPenStyle;
  uint32_t elpWidth;
  NWCOLORREF elpColor;
};
struct NWEmrCreateBrush {
  uint32_t iType, nSize;
  uint32_t ihBrush;
  uint32_t lbStyle;  // 0 solid, 1 null
  NWCOLORREF lbColor;
};
struct NWLogFontW {
  int32_t lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
  uint8_t lfItalic, lfUnderline, lfStrikeOut, lfCharSet;
  uint8_t lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily;
  uint16_t lfFaceName[32];
};
struct NWEmrCreateFont {
  uint32_t iType, nSize;
  uint32_t ihFont;
  NWLogFontW elfw;
};
struct NWEmrExtTextOutW {
  uint32_t iType, nSize;
  NWRect rclBounds;
  NWPoint ptlReference;
  uint32_t fOptions;
  NWRect rcl;
  uint32_t nChars;
  uint32_t offString;  // from the record's start: nChars UTF-16 units
  uint32_t offDx;      // 0, or nChars advances
};

struct NWHandleTable {
  NWHGDIOBJ objectHandle[1];  // nHandles entries
};
typedef int (*NWENHMFENUMPROC)(NWHDC hdc, NWHandleTable* table, const NWEnhMetaRecord* record, int nHandles,
                               NWLPARAM data);

// The reference DC (null: the screen) gives the device size; the frame
// (null: the bounds of the drawing) is in hundredths of a millimetre. Only
// memory metafiles are made: a file name fails.
NW_API NWHDC NWCreateEnhMetaFile(NWHDC ref, const char* fileName, const NWRect* frame, const char* description);
// Ends the recording and frees the DC; null when it failed (too large).
NW_API NWHENHMETAFILE NWCloseEnhMetaFile(NWHDC hdc);
NW_API int NWDeleteEnhMetaFile(NWHENHMETAFILE mf);
// Copies at most size bytes of the header; answers its size (with a null
// header, the size alone).
NW_API uint32_t NWGetEnhMetaFileHeader(NWHENHMETAFILE mf, uint32_t size, NWEnhMetaHeader* header);
// Hands every record in order to proc until it answers 0. With a DC and a
// rectangle, records played from proc map the frame onto the rectangle.
NW_API int NWEnumEnhMetaFile(NWHDC hdc, NWHENHMETAFILE mf, NWENHMFENUMPROC proc, NWLPARAM data, const NWRect* rect);
NW_API int NWPlayEnhMetaFileRecord(NWHDC hdc, NWHandleTable* table, const NWEnhMetaRecord* record, int nHandles);
// Plays the whole metafile with its frame mapped onto rect; the DC's state
// is as before afterwards.
NW_API int NWPlayEnhMetaFile(NWHDC hdc, NWHENHMETAFILE mf, const NWRect* rect);
