// What the drawing calls hand to a printer DC: shapes in device pixels,
// written into the page as vectors rather than drawn into pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/nw/gdi/gdiint.h"
#include "platform/nw/nwprint.h"

namespace nw {

bool IsPrinterDC(NWHDC hdc);
// Each returns what the drawing call answers.
int PrintPolyPolygon(NWHDC hdc, const NWPoint* points, const int* counts, int polygons);
int PrintLines(NWHDC hdc, const NWPoint* points, int count);
int PrintRectangle(NWHDC hdc, NWRect r);
int PrintFillRect(NWHDC hdc, NWRect r, NWHBRUSH brush);
// An ellipse inside the device rectangle r, filled with the brush and
// outlined inside its edge with the pen, as on the screen.
int PrintEllipse(NWHDC hdc, NWRect r);
// Device rectangles filled with one colour (0x00RRGGBB).
int PrintFillColour(NWHDC hdc, const std::vector<NWRect>& rects, uint32_t px);
// Rings of device coordinates filled with the brush under the fill rule.
void PrintFillRings(NWHDC hdc, const Rings& rings);
// Device points stroked with the pen.
void PrintStrokeDevice(NWHDC hdc, const NWPoint* dev, int n, bool closed);
Rings RectRings(NWRect r);
// An image of w x h pixels (0x00RRGGBB, rows top first) over the device
// rectangle r.
int PrintImage(NWHDC hdc, NWRect r, int w, int h, const uint32_t* px);
// A fill of 0xAARRGGBB, blended with what lies below.
void PrintFillAlpha(NWHDC hdc, const Rings& rings, bool winding, uint32_t argb);
// A straight run of glyphs of one font face (its file and index in it) at
// a size in device pixels to the em, each glyph with its outline (device
// pixels from its origin, filled by the winding rule), its advance and its
// origin on the baseline, with the characters it shows (UTF-8, one piece a
// glyph), in one opaque colour (0x00RRGGBB).
struct GlyphRun {
  std::string path;
  int faceIndex = 0;
  double size = 0;
  std::vector<unsigned long> glyphs;
  std::vector<Rings> outlines;
  std::vector<double> advances;
  std::vector<DPoint> origins;
  std::vector<std::string> characters;
  uint32_t rgb = 0;
};
// True when the page took the run as text; false when it takes no text
// and the glyphs are to be filled as outlines instead.
bool PrintGlyphRun(NWHDC hdc, const GlyphRun& run);
// True when the index is a printer's capability; its value in *value.
bool PrintDeviceCaps(NWHDC hdc, int index, int* value);
// The print server's destinations ("name" or "name/instance") and, in
// *defaultName when asked, the user's default one ("" without one).
std::vector<std::string> CupsDestinations(std::string* defaultName);
// Whether a test has switched the two file printers off.
bool BuiltInPrintersHidden();
// What a print server's queue offers, asked when its DC is made.
struct QueueCaps {
  NWDevMode mode;  // its defaults
  int margins[4];  // left, top, right, bottom, hundredths of a millimetre
  bool takesPdf;   // false where it takes PostScript only
};
// False, with the error set, when the queue is unknown or the server
// cannot be reached.
bool CupsQueueCaps(const std::string& dest, QueueCaps* caps);

// Where a finished document goes, piece by piece. Each call answers false
// with the error set when the document cannot go on.
class SpoolSink {
 public:
  virtual ~SpoolSink() = default;
  virtual bool Write(const char* data, size_t n) = 0;
  virtual bool Finish() = 0;
  // Nothing of the document remains: a job already handed over is
  // cancelled.
  virtual void Cancel() = 0;
};
struct SpoolJob {
  std::string dest, title;
  bool pdf;
  NWDevMode mode;
  int dpi;
  bool raw = false;  // bytes the queue passes to the printer untouched
};
// A job on the print server's queue, or null with the error set.
std::unique_ptr<SpoolSink> OpenCupsJob(const SpoolJob& job);

// The size of a paper code, in tenths of a millimetre; false for a code
// that is not known.
bool PaperDimensions(int code, int* width, int* length);

// A document printed to a file: written beside it and put in its place
// when finished. Null, with access denied, when it cannot be made.
std::unique_ptr<SpoolSink> OpenFileSink(const std::string& path);

// A printer DC deleted: its job, if any, is abandoned and leaves no file.
void PrintDrop(NWHDC hdc);

}  // namespace nw
