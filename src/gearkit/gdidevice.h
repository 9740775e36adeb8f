// The program's own output devices drawn through the window layer's GDI:
// the record every open GDI device keeps, the conversion of drawing
// vertices into device pixels, the shared drawing primitives and the
// registration of the nine devices with the output-device layer.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "base/omxrst/psdevice.h"
#include "base/omxrst/vds.h"
#include "platform/nw/nw.h"

class WUXDisplay;
class WUXElement;
struct gpc_polygon;
struct GDIPrintJob_t;
class GDIPlusRenderer;
struct NWPrinterHandle;
struct NWDevMode;

struct GDIBrushCache_t {
  OMXColor2_t color;
  NWHBRUSH brush;
};

struct GDIPenCache_t {
  OMXColor2_t color;
  double width;  // device pixels
  NWHPEN pen;
  int32_t endStyle;
  int32_t joinStyle;
};

// One per open GDI device (the memory device on caller planes shares one
// per context it opens with its own DIB, see gdiscreen.cpp).
struct GDIDevice_t {
  WUXDisplay* display;
  WUXElement* topLevel;
  WUXElement* element;
  void* nativeElement;
  NWHDC workDC;
  NWHBITMAP workBitmap;
  NWHGDIOBJ workPrevious;
  NWHDC tileDC;
  NWHBITMAP tileBitmap;
  NWHGDIOBJ tilePrevious;
  int32_t windowFlag;  // 0 only for the printer
  GDIPrintJob_t* printJob;
  uint8_t* currentRGB;  // three bytes: red, green, blue
  gpc_polygon* clipPolygon;
  GDIBrushCache_t* brushCache;
  GDIPenCache_t* penCache;
  GDIPlusRenderer* renderer;
  // Drawing goes into the pattern tile between SetPattern and EndPattern.
  int32_t tileFlag;
  // The DIB section's pixels of a memory device and its row length.
  uint8_t* dibBits;
  int32_t dibStride;
};

// The settings of one print job, owned by the print view; the set-up step
// and the printer devices fill in what the printer answers.
typedef PSGPlate_t GDIPlate_t;
struct GDIPrintJob_t {
  int32_t separateColors;  // one page per colour plate, PostScript only
  int32_t negativeImage;
  int32_t registrationMarks;
  int32_t cropMarks;
  int32_t labelMarks;
  int32_t convertToCMYK;  // only the four process plates
  int32_t mirror;
  char* outputFile;  // malloc; set when printing to a file
  NWHDC printerDC;
  GDIPlate_t* plates;    // ended by an entry without a name
  double resolution;     // dots per inch
  int32_t printQuality;  // 75, 150 or -1 (the printer's own)
  int32_t printToFile;
  int32_t scaling;  // 0 actual size, 1 fit to page, 2 print screen
  int32_t overlap;
  int32_t fullWysiwyg;
  int32_t postScript;   // the printer takes PostScript through escapes
  int32_t orientation;  // 1 portrait, 2 landscape
  int32_t copies;       // -1 once the job was cancelled
  int32_t scale;        // percent
  double paperWidth;    // millimetres, -1 unknown
  double paperHeight;
  int32_t colorMode;  // 1 monochrome, 2 colour
  double offsetX;     // device pixels the printer cannot print on
  double offsetY;
  int32_t patternDeclined;
  int32_t transparencyDeclined;
  NWPrinterHandle* printer;
  char printerName[256];  // the printer the set-up step chose; "" unknown
};

// Registers the nine devices in their order; called once at start-up.
void GDIRegisterDevices();

// The raster-file devices: a map drawn band by band into a 24-bit DIB
// section of the page width and band height, each band written to the file
// at its flush. "GDIGDB file" makes a file of any writable format of the
// data access layer, "GDITIFF file" the same with the compression text as
// its only options, "GDIZYQDSK file" a native file of three 8-bit channels
// and "GDI HPRTL" a native file of three one-bit bitmap segments. Open
// arguments are the banded printer layer's; each answers 1 (a file that
// could not be made shows as no file, and the bands write nothing).
int GDIGDBFileOpen(VDS_t* vds, va_list* args);
int GDITIFFFileOpen(VDS_t* vds, va_list* args);
int GDIZYQDSKFileOpen(VDS_t* vds, va_list* args);
int GDIHPRTLFileOpen(VDS_t* vds, va_list* args);
// Fills the whole band with the background colour.
int GDIFileRedraw(VDS_t* vds);

// Fills a box of the DC with the context's background colour.
void GDIFillBackground(VDS_t* vds, NWHDC dc, const NWRect* box);
// The bytes of one row of a 24-bit DIB: 3 a pixel, padded to 4.
int GDIDibStride(int width);
// A memory DC with a top-down 24-bit DIB section of the context's size.
void GDIMakeWorkDIB(VDS_t* vds, GDIDevice_t* d);
// The context's device record (window flag 1) with its work DIB and its
// clipping reset.
void GDIOpenWorkRecord(VDS_t* vds);
// Copies DIB rows (blue, green, red) into red, green and blue outputs that
// advance by step bytes a pixel (1 for planes, 3 for an interleaved
// buffer); under the context's clipping mask only its set pixels.
void GDIDibToRGB(VDS_t* vds, const uint8_t* bits, int stride, int width, int rows, uint8_t* red, uint8_t* green,
                 uint8_t* blue, int step);
// The 8 x 8 ordered-dither matrix, by row then column.
extern const uint8_t GDIBayer[8][8];
// The HP RTL planes of DIB rows: one bit a pixel, most significant first,
// set for ink. Dithering 0 is ordered, 1 clustered; with any other type the
// planes stay cleared (no ink). The planes hold ceil(width x rows / 8)
// bytes each.
void GDIDitherPlanes(const uint8_t* bits, int stride, int width, int rows, int blackWhite, int dithering,
                     uint8_t* const planes[3]);

GDIDevice_t* GDICreateDevice(VDS_t* vds);
void GDIDestroyDevice(VDS_t* vds);
void GDIReleaseTile(VDS_t* vds);
void GDIReleaseWorkDC(VDS_t* vds);
GDIDevice_t* GDIRecord(VDS_t* vds);
NWHDC GDIDrawingDC(VDS_t* vds);
// The vertices in device pixels, in a buffer valid until the next call;
// *count becomes the number of points. flags, when given, are the ring
// flags of an area and are compacted to stay parallel to the points.
NWPoint* GDIVertsToPoints(VDS_t* vds, const GDBVertex* vertices, int* count, int32_t* flags = nullptr);
// The room of the point buffer, for tests of its growth.
int GDIPointCapacity();
double GDIGetResolution(VDS_t* vds);
void GDIReportLastError();
// A printing failure the user must hear of: the warning of the key, with
// the job's printer and the reason on a line below.
void GDIWarnPrinterFailure(const char* key, const GDIPrintJob_t* job);
// A document the printer did not take: nothing of it was printed.
void GDIWarnDocumentLost(const GDIPrintJob_t* job);
// The width and height in millimetres of a Windows paper code; 0 for a
// code without a size.
int GDIPaperSizeMM(int code, double* width, double* height);
int GDIGetHWND(VDS_t* vds);

// Shared primitives.
NWCOLORREF GDIGetRGB(VDS_t* vds);
NWHGDIOBJ GDISelectPen(VDS_t* vds, NWHDC dc, double width, const OMXColor2_t* color = nullptr);
NWHGDIOBJ GDISelectBrush(VDS_t* vds, NWHDC dc, const OMXColor2_t* color = nullptr);
int GDIPutImageDIB(VDS_t* vds, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int width, int height,
                   double xmin, double xmax, double ymin, double ymax);
int GDIPutImagePixmap(VDS_t* vds, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int width, int height,
                      double xmin, double xmax, double ymin, double ymax);
int GDIInitClip(VDS_t* vds);
int GDIRectClip(VDS_t* vds, double x0, double y0, double x1, double y1);
int GDIClip(VDS_t* vds, const GDBVertex* vertices, int count, int mode);
int GDISetPixel(VDS_t* vds, double x, double y);
int GDILine(VDS_t* vds, const GDBVertex* vertices, int count);
int GDIFilledPolygon(VDS_t* vds, const GDBVertex* vertices, int count);
int GDIManyFilledPolygons(VDS_t* vds, const GDBVertex* vertices, const int32_t* flags, int count);
int GDIEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry);
int GDIFilledEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry);
int GDISetPattern(VDS_t* vds, OMXPattern_t* pattern);
int GDIEndPattern(VDS_t* vds);
void GDITransparentFill(VDS_t* vds, const NWPoint* points, int count);
void GDIPatternFill(VDS_t* vds, const NWPoint* points, int count);
NWHRGN GDIClipRegion(VDS_t* vds, const NWPoint* points, int count);
void GDITransparentBlt(NWHDC target, NWHDC source, NWHBITMAP bitmap, int x, int y, NWCOLORREF key);
void GDIAttachRenderer(VDS_t* vds);
void GDIDetachRenderer(VDS_t* vds);
// Puts the drawing slots every GDI device shares into a table.
void GDIFillSharedSlots(OMXDeviceFuncs_t* table);

// The memory and screen devices.
void GDIMemFunctions(OMXDeviceFuncs_t* table);
void GDIScreenFunctions(OMXDeviceFuncs_t* table);
void ScreenFunctions(OMXDeviceFuncs_t* table);
// The pixel mode "Screen" draws in for a preferred layout: 1 to 5 a packed
// layout, 0 three planes.
int ScreenPixelMode(const PMHPreferPixmap* preferred);
NWHBITMAP GDICreateDibSection(NWHDC dc, int width, int height, int bitCount, void** bits);

// Text.
int GDIDrawText(VDS_t* vds, const char* text, const GDBVertex* position);
int GDIGetTextBox(VDS_t* vds, const char* text, int32_t* width, int32_t* height);
int GDIDrawWindowsText(NWHDC dc, VDS_t* vds, const char* text, NWCOLORREF colour, double x, double y);
// Fills the current font's width table (thousandths of the font size).
int GDICharWidths(VDS_t* vds, NWHDC dc);
// The placement width of the whole text (index -1) or of one byte.
int GDIPlacementWidth(VDS_t* vds, NWHDC dc, const char* text, int index, int32_t* width, int32_t* height);
int GDIDrawWrappedText(VDS_t* vds, NWHDC dc, const char* text, NWCOLORREF colour, double x, double y);

// The lines of a right-to-left text wrapped into a box: per-byte widths
// in pixels in, words with the spaces after them out. Every space is a
// gap of its own, so that a run of spaces widens its gap as many times.
struct GDIWrapWord {
  int start;
  int length;
  double width;
  int spacesAfter;
};
struct GDIWrapLine {
  std::vector<GDIWrapWord> words;
  double wordsWidth = 0;
  int spaces = 0;
  double extra = 0;   // added to each space when the line is justified
  bool last = false;  // the last line of its paragraph, not justified
};
std::vector<GDIWrapLine> GDIWrapLines(const char* text, const std::vector<double>& widths, double spaceWidth,
                                      double boxWidth);

// The printer devices. Setup shows the print set-up dialog, makes the
// printer DC and starts the document; 1 when the document has started.
int GDIPrinterSetup(VDS_t* vds, GDIPrintJob_t* job, WUXElement* owner);
// The job's orientation, copies, scale, paper size and resolution from a
// printer's device mode.
void GDIReadDevMode(GDIPrintJob_t* job, const NWDevMode* mode);
// Starts the document on the job's printer DC; 1 when it has started.
int GDIStartDocument(VDS_t* vds, GDIPrintJob_t* job, NWHWND owner);
void GDIPrinterFunctions(OMXDeviceFuncs_t* table);
void GDIPSGFunctions(OMXDeviceFuncs_t* table);
// Sends PostScript through the drawing DC, in as many escapes as its
// length needs.
int GDIPassThrough(VDS_t* vds, const char* text, int length);
// Formats and sends one line through GDIPassThrough.
int GDIPSPrintf(VDS_t* vds, const char* format, ...) __attribute__((format(printf, 2, 3)));
void GDIPSClipPath(VDS_t* vds);
void GDIPSPatternFill(VDS_t* vds, const NWPoint* points, int count, const int32_t* flags);
void _GDIDrawTransparentPatternPrintPolygon(VDS_t* vds, const NWPoint* points, int count);
void GDIPSTransparentFill(VDS_t* vds, const NWPoint* points, int count);
int GDIPrinterFilledPolygon(VDS_t* vds, const GDBVertex* vertices, int count);
int GDIPrinterManyFilledPolygons(VDS_t* vds, const GDBVertex* vertices, const int32_t* flags, int count);
// The pattern (pattern != 0) or transparency warning; nonzero: skip.
int GDIPrinterWarn(VDS_t* vds, int pattern);
// Whether a document is printing, and its end: the flag cleared and the
// abort dialog gone.
int GDIPrintingActive();
void GDIEndPrinting();
// The abort dialog of the document printing, or null.
NWHWND GDIAbortDialog();

// Help topics of the print dialogs go to the toolkit's help through this
// seam; until the toolkit installs its own, topics are traced.
typedef void (*GDIHelpTopicFunc)(const char* topic);
void GDISetHelpTopicFunc(GDIHelpTopicFunc func);
void GDIShowHelpTopic(const char* topic);
// The set-up dialog's hook and the two option dialogs, modal, on the job.
uintptr_t GDIPrintSetupHook(NWHWND dialog, uint32_t message, NWWPARAM wParam, NWLPARAM lParam);
int GDIPrintOptionDialog(NWHWND owner, GDIPrintJob_t* job);
int GDIColorSeparationDialog(NWHWND owner, GDIPrintJob_t* job);
