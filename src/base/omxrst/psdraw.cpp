// The PostScript device's drawing: scaling, colours and plates, line
// attributes, paths, areas, images, clips, patterns and the screen that
// stands in for transparency.

#include "base/omxrst/areanest.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/llrprims.h"
#include "base/omxrst/psdevice.h"
#include "base/vector/geometry/polyclip.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Longest path written in one piece, and the size above which a filled
// polygon is cut into strips.
constexpr int kSegments = 1450;
constexpr double kMargin = 10.0;

// State shared by every PostScript device (one document at a time).
struct DrawState {
  // PSGScaleVector returns this buffer and lets it grow but never shrink. Its contents last only
  // until the next scaling call, so callers that need points for longer copy them out first.
  std::vector<GDBVertex> scaled = std::vector<GDBVertex>(50);
  // Meaningful only while the device's colorWritten is set; clearing that flag is enough to force
  // the colour out again.
  OMXColor2_t lastColor{};
  int32_t lastFill = OMX_FILL_SOLID;
  bool haveRect = false;
  // The corners as the caller asked for them, before scaling; valid only while haveRect is true.
  double lastRect[4] = {0, 0, 0, 0};
  char mask[13] = {0};
  // Strips of a large polygon that are still too large are cut again, but
  // only this deep, so that a polygon no cut can shrink still gets drawn.
  int splitDepth = 0;
};
DrawState gDraw;

// The drawing state a pattern's cell replaces while it is defined.
struct SavedState {
  // There is one slot only, filled by PSGSetPattern and read back by PSGEndPattern. The two calls
  // must alternate: a second pattern begun inside the first would overwrite the values that lead
  // back to the page.
  OMXColor2_t color;
  double rep2pix, vec2pixX, vec2pixY, originX, originY;
  int32_t pixHeight, outsideArea;
};
SavedState gSaved;

// The name is compared without regard to case. A match makes PSGScaleVector turn the y axis over
// and subtract the device's offsets.
bool IsGdiDevice(VDS_t* vds) {
  const char* name = OMXGetDevName(vds);
  return name && strcasecmp(name, "GDI PostScript Level 2") == 0;
}

// Tests the bounding box of each segment against the page box widened by kMargin, so a slanted
// segment that only passes near a corner may be kept as well. Fewer than two points have no
// segment and count as not visible. A pattern's cell has coordinates of its own, which the page
// box says nothing about, so there everything passes.
bool Visible(const PSGDevice_t* dev, const GDBVertex* p, int count) {
  if (dev->patternMode) return true;
  const double* b = dev->bbox;
  for (int i = 0; i + 1 < count; ++i) {
    double x0 = std::fmin(p[i].x, p[i + 1].x), x1 = std::fmax(p[i].x, p[i + 1].x);
    double y0 = std::fmin(p[i].y, p[i + 1].y), y1 = std::fmax(p[i].y, p[i + 1].y);
    if (x1 > b[0] - kMargin && y1 > b[1] - kMargin && x0 < b[2] + kMargin && y0 < b[3] + kMargin) return true;
  }
  return false;
}

bool PointVisible(const PSGDevice_t* dev, const GDBVertex& p) {
  const double* b = dev->bbox;
  return dev->patternMode ||
         (p.x > b[0] - kMargin && p.y > b[1] - kMargin && p.x < b[2] + kMargin && p.y < b[3] + kMargin);
}

// Sets the tint to 100 in a copy before converting, which gives the ink of the undiluted colour.
// The tint itself goes to @spot as a separate number.
OMXColor2_t PaletteEntryCmyk(const OMXColor2_t& color) {
  OMXColor2_t full = color, cmyk{};
  full.c.byte[4] = 100;
  OMXConvertColor(&full, &cmyk, OMX_CMYK);
  return cmyk;
}

// The tint is left out on purpose: a spot plate carries every tint of its colour.
bool SamePaletteColor(const OMXColor2_t& a, const OMXColor2_t& b) {
  return a.palette == b.palette && a.c.index[0] == b.c.index[0];
}

// Compares only the components the colour space uses, since the remaining bytes may differ without
// changing what is written. Unknown spaces count as equal because WriteColorLine writes the same
// line for all of them.
bool SameWritten(const OMXColor2_t& a, const OMXColor2_t& b) {
  if (a.space != b.space) return false;
  switch (a.space) {
    case OMX_GREY:
      return a.c.byte[0] == b.c.byte[0];
    case OMX_RGB:
      return std::memcmp(a.c.byte, b.c.byte, 3) == 0;
    case OMX_CMYK:
      return std::memcmp(a.c.byte, b.c.byte, 4) == 0;
    case OMX_HLS:
      return a.c.real[0] == b.c.real[0] && a.c.real[1] == b.c.real[1] && a.c.real[2] == b.c.real[2];
    case OMX_PALETTE:
      return SamePaletteColor(a, b) && a.c.byte[4] == b.c.byte[4];
    default:
      return true;
  }
}

// Byte components are written as fractions of 255, so 128 becomes 0.502. A change to what is
// written for a space must be matched in SameWritten, or a needed line may be left out.
void WriteColorLine(VDS_t* vds, const PSGDevice_t* dev, const OMXColor2_t& c) {
  auto v = [](uint8_t byte) { return byte / 255.0; };
  switch (c.space) {
    case OMX_GREY:
      PSGOut(vds, "%.3f @sg\n", v(c.c.byte[0]));
      return;
    case OMX_RGB:
      if (c.c.byte[0] == c.c.byte[1] && c.c.byte[1] == c.c.byte[2])
        PSGOut(vds, "%.3f @sg\n", v(c.c.byte[0]));
      else
        PSGOut(vds, "%.3f %.3f %.3f @sr\n", v(c.c.byte[0]), v(c.c.byte[1]), v(c.c.byte[2]));
      return;
    case OMX_CMYK:
      PSGOut(vds, "%.3f %.3f %.3f %.3f @sk\n", v(c.c.byte[0]), v(c.c.byte[1]), v(c.c.byte[2]), v(c.c.byte[3]));
      return;
    case OMX_HLS: {
      OMXColor2_t rgb{};
      OMXConvertColor(&c, &rgb, OMX_RGB);
      PSGOut(vds, "%.3f %.3f %.3f @sr\n", v(rgb.c.byte[0]), v(rgb.c.byte[1]), v(rgb.c.byte[2]));
      return;
    }
    case OMX_PALETTE: {
      const OMXColor2_t k = PaletteEntryCmyk(c);
      const int32_t plate = dev->currentPlate;
      // currentPlate is the index plus one, so 5 is the first spot plate and its entry is
      // plates[4]. A palette colour belonging to another plate is written here as grey 0.
      if (dev->separations && plate >= 5 && dev->plates && !SamePaletteColor(dev->plates[plate - 1].color, c)) {
        PSGOut(vds, "0 @sg\n");
      } else if (dev->separations && dev->spotAsProcess && plate >= 1 && plate <= 4) {
        PSGOut(vds, "%.3f %.3f %.3f %.3f @sk \n", v(k.c.byte[0]), v(k.c.byte[1]), v(k.c.byte[2]), v(k.c.byte[3]));
      } else {
        // The last number is one minus the tint: a tint of 30 is written as 0.700.
        PSGOut(vds, "%.3f %.3f %.3f %.3f (%d Palette) %.3f @spot\n", v(k.c.byte[0]), v(k.c.byte[1]), v(k.c.byte[2]),
               v(k.c.byte[3]), c.c.index[0], 1 - c.c.byte[4] * 0.01);
      }
      return;
    }
    default:
      PSGOut(vds, "0 @sg\n");
  }
}

// Needs at least one point and leaves the path unfinished; the caller must follow it with a
// painting operator.
void WritePath(VDS_t* vds, const GDBVertex* p, int count) {
  PSGOut(vds, "%.2lf %.2lf @m\n", p[0].x, p[0].y);
  for (int i = 1; i < count; ++i) PSGOut(vds, "%.2lf %.2lf @l\n", p[i].x, p[i].y);
}

// The numbering differs from the document's: style 1 is written as 2 and style 2 as 1, while end
// styles go out unchanged. A style outside 0 to 2 writes nothing but is still remembered. Inside a
// pattern nothing is written and the remembered page state stays as it was.
void SetJoinStyle(VDS_t* vds, PSGDevice_t* dev) {
  if (dev->patternMode || (dev->joinWritten && dev->lastJoin == vds->joinStyle)) return;
  static const char* const kJoins[] = {"0 @j\n", "2 @j\n", "1 @j\n"};
  if (vds->joinStyle >= 0 && vds->joinStyle <= 2) PSGOut(vds, "%s", kJoins[vds->joinStyle]);
  dev->lastJoin = vds->joinStyle;
  dev->joinWritten = 1;
}

void SetEndStyle(VDS_t* vds, PSGDevice_t* dev) {
  if (dev->patternMode || (dev->endWritten && dev->lastEnd == vds->endStyle)) return;
  if (vds->endStyle >= 0 && vds->endStyle <= 2) PSGOut(vds, "%d @J\n", vds->endStyle);
  dev->lastEnd = vds->endStyle;
  dev->endWritten = 1;
}

// The width is in device units: with rep2pix 10, a line width of 0.25 is written as 2.50. Inside a
// pattern it is written for each line, even when it has not changed.
void SetWidth(VDS_t* vds, PSGDevice_t* dev) {
  const double width = vds->rep2pix * vds->lineWidth;
  if (dev->widthWritten && dev->lastWidth == width && !dev->patternMode) return;
  PSGOut(vds, "%.2lf @w\n", width);
  dev->lastWidth = width;
  dev->widthWritten = 1;
}

int PSGLine(VDS_t* vds, const GDBVertex* vertices, int count) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev || !vertices) return 0;
  if (PSGSkippedByOverprint(vds)) return 1;
  const GDBVertex* p = PSGScaleVector(vds, vertices, count);
  PSGInitClipPath(vds);
  SetJoinStyle(vds, dev);
  SetEndStyle(vds, dev);
  PSGSetColor(vds);
  SetWidth(vds, dev);
  // Tested only after the attributes are out, so a line that is off the page still leaves the
  // document and the remembered state in step.
  if (count < 2 || !Visible(dev, p, count)) return 1;
  if (vds->maskOn) PSGOut(vds, " @np\n");
  PSGOut(vds, "%.2lf %.2lf @m\n", p[0].x, p[0].y);
  for (int i = 1; i < count; ++i) {
    PSGOut(vds, "%.2lf %.2lf @l\n", p[i].x, p[i].y);
    // Interpreters limit the length of a path: stroke it in pieces, each
    // starting where the last one ended.
    if (i % kSegments == 0 && i != count - 1) {
      // With 1450 as the limit, the piece ending at point 1450 is stroked and the next one begins
      // at point 1449, repeating that segment so that the line passes through point 1450 with a
      // join. At the very last point nothing would follow, so no new piece is begun.
      PSGOut(vds, " @S\n");
      PSGOut(vds, "%.2lf %.2lf @m\n", p[i - 1].x, p[i - 1].y);
      PSGOut(vds, "%.2lf %.2lf @l\n", p[i].x, p[i].y);
    }
  }
  // Once the line has been cut, the current path no longer starts at p[0]. A long closed line
  // therefore ends with a written segment back to p[0] and @S, and only a short one uses @s.
  const bool closed = std::fabs(p[count - 1].x - p[0].x) < 1e-9 && std::fabs(p[count - 1].y - p[0].y) < 1e-9;
  if (closed && count > kSegments)
    PSGOut(vds, "%.2lf %.2lf @l\n@S\n", p[0].x, p[0].y);
  else
    PSGOut(vds, closed ? " @s\n" : " @S\n");
  return 1;
}

// A polygon too large for one path goes to the strip splitter, whose
// strips come back as areas.
bool Split(VDS_t* vds, const GDBVertex* vertices, const int32_t* markers, int count) {
  // 1450 points still go out as one path and 1451 are split. False tells the caller to write the
  // path itself, which at depth 6 happens whatever the size; true means the drawing is done.
  if (count <= kSegments || gDraw.splitDepth >= 6) return false;
  std::vector<int32_t> zeros;
  // Without markers the polygon is a single contour, which an array of zeros expresses: no point
  // ends a contour early.
  if (!markers) {
    zeros.assign(static_cast<size_t>(count), 0);
    markers = zeros.data();
  }
  ++gDraw.splitDepth;
  // The vertices go in unscaled, because the strips are scaled when they are drawn. This is why
  // callers try Split before PSGScaleVector.
  Vertices1500(vds, vertices, markers, count);
  --gDraw.splitDepth;
  return true;
}

int PSGFilledPolygon(VDS_t* vds, const GDBVertex* vertices, int count) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev || !vertices) return 0;
  if (Split(vds, vertices, nullptr, count)) return 1;
  const GDBVertex* p = PSGScaleVector(vds, vertices, count);
  if (count < 2 || !Visible(dev, p, count)) return 1;
  if (PSGSkippedByOverprint(vds)) return 1;
  PSGSetColor(vds);
  PSGInitClipPath(vds);
  if (vds->maskOn && !dev->patternMode) PSGOut(vds, " @np\n");
  WritePath(vds, p, count);
  PSGOut(vds, " @F\n");
  return 1;
}

int Ellipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry, bool filled) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev || !centre) return 0;
  // Copied by value because the pointer leads into the shared scaling buffer.
  const GDBVertex c = *PSGScaleVector(vds, centre, 1);
  if (!PointVisible(dev, c)) return 1;
  if (PSGSkippedByOverprint(vds)) return 1;
  if (filled) {
    PSGSetColor(vds);
    PSGInitClipPath(vds);
  } else {
    PSGInitClipPath(vds);
    PSGSetColor(vds);
  }
  if (vds->maskOn) PSGOut(vds, " @np\n");
  PSGOut(vds, " @gs %.2lf %.2lf @tr ", c.x, c.y);
  // A circle of radius 1 is scaled to the two radii between @gs and @gr, which confine the changed
  // coordinates to this ellipse. With rep2pix 10, radii 2 and 1 are written as 20.00 and 10.00.
  PSGOut(vds,
         filled ? "%.2lf %.2lf @sc 0 0 @m 0 0 1 0 360 arc @F @gr\n" : "%.2lf %.2lf @sc 0 0 @m 0 0 1 0 360 arc @S @gr\n",
         rx * vds->rep2pix, ry * vds->rep2pix);
  return 1;
}

int PSGEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry) {
  return Ellipse(vds, centre, rx, ry, false);
}

int PSGFilledEllipse(VDS_t* vds, const GDBVertex* centre, double rx, double ry) {
  return Ellipse(vds, centre, rx, ry, true);
}

int PSGManyFilledPolygons(VDS_t* vds, const GDBVertex* vertices, const int32_t* breaks, int count) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev || !vertices || !breaks || count < 1) return 0;
  if (Split(vds, vertices, breaks, count)) return 1;
  if (PSGSkippedByOverprint(vds)) return 1;
  const GDBVertex* p = PSGScaleVector(vds, vertices, count);
  PSGSetColor(vds);
  PSGInitClipPath(vds);
  if (vds->maskOn) PSGOut(vds, " @np\n");
  PSGOut(vds, "%.2lf %.2lf @m\n", p[0].x, p[0].y);
  // A nonzero break marks the last point of a contour, so the point after it starts with @m. With
  // breaks 0 0 1 0 0 0, points 0 to 2 and 3 to 5 form two contours. They share one path and one
  // @F, so that they are filled together.
  for (int k = 1; k < count; ++k) PSGOut(vds, breaks[k - 1] ? "%.2lf %.2lf @m\n" : "%.2lf %.2lf @l\n", p[k].x, p[k].y);
  PSGOut(vds, " @F\n");
  return 1;
}

// One row in the run-length format of the RunLengthDecode filter, as
// lower-case hexadecimal digits.
class RunLengthRow {
 public:
  explicit RunLengthRow(std::string& out) : out_(out) {}
  // literal is the start of the bytes not yet written, run the start of the latest stretch of
  // equal bytes, and literal never passes run. The bytes 07 07 09 come out as ff 07 for the pair
  // and 00 09 for the single byte. An empty row writes nothing.
  void Encode(const uint8_t* b, size_t n) {
    size_t literal = 0, run = 0;
    for (size_t i = 0; i < n; ++i) {
      if (i == run) continue;
      if (b[i] == b[run]) {
        // 128 is the longest repeat one length byte can express. Both starts move past it, so the
        // next byte opens a fresh run.
        if (i - run + 1 == 128) {
          Literal(b, literal, run);
          Repeat(b[run], 128);
          literal = run = i + 1;
        }
        continue;
      }
      const size_t length = i - run, pending = run - literal;
      // A single byte is not worth a repeat and joins the literals. At 127 pending bytes it makes
      // 128, the most a literal block can hold, so the block is written at once.
      if (length >= 2 || pending >= 127) {
        if (length == 1) {
          Literal(b, literal, i);
        } else {
          Literal(b, literal, run);
          Repeat(b[run], length);
        }
        literal = i;
      }
      run = i;
    }
    if (run >= n) {
      Literal(b, literal, n);
    } else if (n - run == 1) {
      Literal(b, literal, n);
    } else {
      Literal(b, literal, run);
      Repeat(b[run], n - run);
    }
  }

 private:
  void Byte(unsigned value) {
    static const char kHex[] = "0123456789abcdef";
    out_ += kHex[(value >> 4) & 15];
    out_ += kHex[value & 15];
  }
  // The length byte is the count less one, 0 to 127. An empty range must return early, or that
  // subtraction would wrap around.
  void Literal(const uint8_t* b, size_t from, size_t to) {
    if (to <= from) return;
    Byte(static_cast<unsigned>(to - from - 1));
    for (size_t i = from; i < to; ++i) Byte(b[i]);
  }
  void Repeat(uint8_t value, size_t length) {
    // Lengths 2 to 128 give 255 down to 129. The value 128 is never produced here, as the filter
    // takes it for the end of the data.
    Byte(static_cast<unsigned>(257 - length));
    Byte(value);
  }
  std::string& out_;
};

int PSGPutImage(VDS_t* vds, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int width, int height,
                double x0, double x1, double y0, double y1) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev || !red || !green || !blue || width < 1 || height < 1) return 0;
  const GDBVertex corners[2] = {{x0, y0, 0}, {x1, y1, 0}};
  const GDBVertex* c = PSGScaleVector(vds, corners, 2);
  const GDBVertex a = c[0], b = c[1];
  PSGInitClipPath(vds);
  PSGOut(vds, " @gs ");
  PSGOut(vds, "%.4f %.4f @tr ", a.x, a.y);
  PSGOut(vds, "%.4f %.4f @sc\n", b.x - a.x, b.y - a.y);
  PSGOut(vds, "userdict /ImageLine %d string put\n", 3 * width);
  PSGOut(vds, "userdict /MyFilter currentfile /ASCIIHexDecode filter /RunLengthDecode filter put\n");
  // The matrix maps the image onto the unit square with its first row at the top; the translation
  // and scale above stretch that square over the two corners.
  PSGOut(vds, "%d %d 8 [%d 0 0 -%d 0 %d]\n", width, height, width, height, height);
  PSGOut(vds, dev->separations ? "{MyFilter ImageLine readstring pop } false 1\n"
                               : "{MyFilter ImageLine readstring pop } false 3\n");
  PSGOut(vds, "colorimage\n");
  const int plate = dev->currentPlate - 1;
  // Holds also when no plate is current, where plate is -1. The sample loop is skipped then, so
  // that cmy is indexed only by process plates.
  const bool spot = dev->separations && (plate < 0 || plate > 3);
  std::vector<uint8_t> row;
  std::string text;
  for (int y = 0; y < height; ++y) {
    row.clear();
    const size_t first = static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width && !spot; ++x) {
      const size_t i = first + static_cast<size_t>(x);
      if (!dev->separations) {
        row.push_back(red[i]);
        row.push_back(green[i]);
        row.push_back(blue[i]);
        continue;
      }
      const int cmy[3] = {255 - red[i], 255 - green[i], 255 - blue[i]};
      // The ink common to all three colours moves to the black plate. Red 200, green 150 and blue
      // 100 give inks 55, 105 and 155, hence 55 of black and 0, 50 and 100 on the colour plates.
      // Magenta is then written as 205, or as 50 on a negative.
      const int k = std::min({cmy[0], cmy[1], cmy[2]});
      const int value = plate == 3 ? k : std::max(0, cmy[plate] - k);
      row.push_back(static_cast<uint8_t>(dev->negative ? value : 255 - value));
    }
    text.clear();
    // Runs end with the row. The line break added after it is white space, which the hexadecimal
    // filter ignores.
    RunLengthRow(text).Encode(row.data(), row.size());
    text += '\n';
    PSGOut(vds, "%s", text.c_str());
  }
  // 80 is the run-length filter's end mark, 128, and > ends the hexadecimal data. Both are needed
  // for the interpreter to resume reading commands after the samples.
  PSGOut(vds, "80>\n");
  PSGOut(vds, " @gr\n");
  return 1;
}

int PSGRectClip(VDS_t* vds, double x0, double y0, double x1, double y1) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev) return 0;
  const double asked[4] = {x0, y0, x1, y1};
  if (gDraw.haveRect && std::memcmp(asked, gDraw.lastRect, sizeof asked) == 0) return 1;
  const GDBVertex corners[2] = {{x0, y0, 0}, {x1, y1, 0}};
  const GDBVertex* c = PSGScaleVector(vds, corners, 2);
  const GDBVertex a = c[0], b = c[1];
  // rectclip can only narrow the current clip, so the old one has to be reset first. This also
  // clears haveRect, and so the new rectangle is recorded after it.
  PSGInitClip(vds);
  const double* box = dev->bbox;
  PSGOut(vds, "%.2f %.2f %.2f %.2f rectclip\n", box[0], box[1], box[2] - box[0], box[3] - box[1]);
  PSGOut(vds, "%.2f %.2f %.2f %.2f rectclip\n", a.x, a.y, b.x - a.x, b.y - a.y);
  std::memcpy(gDraw.lastRect, asked, sizeof asked);
  gDraw.haveRect = true;
  return 1;
}

// Writes nothing. The clip is gathered in device units, and maskOn makes later drawing calls send
// it through PSGInitClipPath while clipWritten is still 0.
int PSGClip(VDS_t* vds, const GDBVertex* vertices, int count, int operation) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev || !vertices || count <= 2) return 0;
  GDBVertex* p = PSGScaleVector(vds, vertices, count);
  vds->maskOn = 1;
  gpc_contour contour{count, p};
  gpc_polygon shape{0, nullptr, nullptr};
  gpc_add_contour(&shape, &contour, 0);
  if (!dev->clip) {
    // The first shape is stored as it is, whatever the operation. The device takes over its
    // contours, so shape must not be freed on this path.
    dev->clip = static_cast<gpc_polygon*>(std::calloc(1, sizeof(gpc_polygon)));
    *dev->clip = shape;
    return 1;
  }
  // Operation 2 and any unlisted number mean union. Of these operations only the difference
  // depends on the order of the two operands below.
  gpc_op op = operation == 1   ? GPC_INTERSECTION
              : operation == 3 ? GPC_XOR
              : operation == 4 ? GPC_DIFFERENCE
                               : GPC_UNION;
  gpc_polygon result{0, nullptr, nullptr};
  gpc_polygon_clip(op, &shape, dev->clip, &result);
  gpc_free_polygon(&shape);
  gpc_free_polygon(dev->clip);
  *dev->clip = result;
  return 1;
}

// Returns 1 when there is nothing to define, and 0 when the dictionary has been opened and waits
// for the cell's drawing and then PSGEndPattern.
int PSGSetPattern(VDS_t* vds, OMXPattern_t* pattern) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev || !pattern) return 1;
  double* e = pattern->extent;
  double k = 1;
  const double w = e[2] - e[0], h = e[3] - e[1];
  // The extent becomes a unit square, changed in the caller's record. A 4 by 2 extent keeps its
  // lower corner and gets k = 0.25; a smaller one keeps its centre, so 0 to 0.4 becomes -0.3 to
  // 0.7.
  if (w > 1 || h > 1) {
    k = 1 / std::max(w, h);
    e[2] = e[0] + 1;
    e[3] = e[1] + 1;
  } else {
    e[0] = e[2] - w / 2 - 0.5;
    e[1] = e[3] - h / 2 - 0.5;
    e[2] = e[0] + 1;
    e[3] = e[1] + 1;
  }
  const OMXPattern_t* current = vds->pattern;
  // Compared only after the extent has been made a unit square, since the current pattern's extent
  // has that form once it has passed through here.
  if (current && current->id == pattern->id &&
      std::memcmp(current->offset, pattern->offset, sizeof current->offset) == 0 &&
      std::memcmp(current->extent, e, sizeof current->extent) == 0 &&
      std::memcmp(current->spacing, pattern->spacing, sizeof current->spacing) == 0 && current->scale == pattern->scale)
    return 1;
  const double s = pattern->scale, r = vds->rep2pix;
  // Must come before the assignments below, which replace these fields with the cell's values.
  gSaved = {vds->color,   vds->rep2pix, vds->vec2pixX,  vds->vec2pixY,
            vds->originX, vds->originY, vds->pixHeight, vds->outsideArea};
  vds->outsideArea = 1;
  pattern->cellState[LLR_CELL_WIDTH] = static_cast<int32_t>(std::ceil((e[2] - e[0]) * r * s));
  pattern->cellState[LLR_CELL_HEIGHT] = static_cast<int32_t>(std::ceil(s * (e[3] - e[1]) * r));
  vds->pixHeight = pattern->cellState[LLR_CELL_HEIGHT];
  vds->originX = e[0];
  vds->originY = e[1];
  // k shrinks the original extent into the cell. For a width of 4 with rep2pix 10 and scale 2, the
  // factor is 5, and 4 times 5 is the cell width of 20.
  vds->vec2pixX = vds->vec2pixY = vds->rep2pix = k * r * s;
  const double rr = vds->rep2pix;
  if (std::fabs(pattern->offset[0]) >= 1e-9 || std::fabs(pattern->offset[1]) >= 1e-9)
    PSGOut(vds, "%.2f %.2f @tr\n", pattern->offset[0], pattern->offset[1]);
  PSGOut(vds, "<< /PaintType 2 /PatternType 1 /TilingType 1\n");
  PSGOut(vds, "/BBox [ 0.0 0.0 %.2f %.2f ]\n", (e[2] - e[0]) * rr * s, s * (rr * (e[3] - e[1])));
  PSGOut(vds, "/XStep %.2f /YStep %.2f\n", s + pattern->spacing[0], s + pattern->spacing[1]);
  // Set only after the dictionary's opening entries, because from here on PSGOut treats text as
  // part of the painting procedure.
  dev->patternMode = 1;
  return 0;
}

int PSGEndPattern(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev || !dev->patternMode) return 0;
  // Cleared first, so that the closing text below is written as plain document text.
  dev->patternMode = 0;
  OMXSetColor2(vds, &gSaved.color);
  vds->rep2pix = gSaved.rep2pix;
  vds->vec2pixX = gSaved.vec2pixX;
  vds->vec2pixY = gSaved.vec2pixY;
  vds->originX = gSaved.originX;
  vds->originY = gSaved.originY;
  vds->pixHeight = gSaved.pixHeight;
  vds->outsideArea = gSaved.outsideArea;
  PSGWriteEmptyPaintProc(vds);
  PSGOut(vds, ">> @CP\n");
  const OMXPattern_t* pattern = vds->pattern;
  // Takes back the shift written before the dictionary. The offset comes from vds->pattern, which
  // must by now be the pattern given to PSGSetPattern.
  if (pattern && (std::fabs(pattern->offset[0]) >= 1e-9 || std::fabs(pattern->offset[1]) >= 1e-9))
    PSGOut(vds, "%.2f %.2f @tr\n", -pattern->offset[0], -pattern->offset[1]);
  return 1;
}

int NoPixels(VDS_t*, int, int) { return 0; }
int NoPixelBox(VDS_t*, int, int, int, int) { return 0; }

}  // namespace

// Makes the next PSGRectClip write its rectangle even if it is the same as before. Colour, width
// and the other flags belong to the device record and are not touched.
void PSGForgetSharedState() { gDraw.haveRect = false; }

bool PSGSkippedByOverprint(VDS_t* vds) {
  const PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  return dev && dev->separations && dev->honourOverprint && !dev->patternMode && PSGSetOverprint(vds) == 0;
}

GDBVertex* PSGScaleVector(VDS_t* vds, const GDBVertex* vertices, int count) {
  // Here the result is the caller's own array with const removed, so the returned points must not
  // be written to.
  if (!vds->scaling) return const_cast<GDBVertex*>(vertices);
  if (count < 0) count = 0;
  if (gDraw.scaled.size() < static_cast<size_t>(count)) gDraw.scaled.resize(static_cast<size_t>(count));
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  const bool gdi = IsGdiDevice(vds);
  const bool offsets = gdi && dev && !dev->patternMode;
  for (int i = 0; i < count; ++i) {
    GDBVertex& out = gDraw.scaled[static_cast<size_t>(i)];
    out.x = vds->vec2pixX * (vertices[i].x - vds->originX);
    out.y = vds->vec2pixY * (vertices[i].y - vds->originY);
    out.z = 0;
    // The flip comes before the offsets, which count in flipped coordinates. With vec2pixY 10,
    // origin 2 and y 5 the value is 30; a pixHeight of 100 turns it into 70, and an offset of 4
    // into 66.
    if (gdi) out.y = vds->pixHeight - out.y;
    if (offsets) {
      out.x -= dev->offsetX;
      out.y -= dev->offsetY;
    }
  }
  return gDraw.scaled.data();
}

void PSGSetColor(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  // The cell is declared with PaintType 2, an uncoloured pattern, whose painting procedure must
  // not set a colour.
  if (!dev || dev->patternMode) return;
  // A pattern or a mask replaces the plain colour in the interpreter, so the colour line is
  // repeated before each such fill and once more on returning to solid.
  if (vds->fillKind != OMX_FILL_SOLID || gDraw.lastFill != OMX_FILL_SOLID) dev->colorWritten = 0;
  // The conversion is done in place: the context's colour stays CMYK afterwards.
  if (dev->separations && (vds->color.space == OMX_RGB || vds->color.space == OMX_HLS))
    OMXConvertColor(&vds->color, &vds->color, OMX_CMYK);
  const OMXColor2_t& c = vds->color;
  if (!(dev->colorWritten && SameWritten(gDraw.lastColor, c))) WriteColorLine(vds, dev, c);
  gDraw.lastColor = c;
  gDraw.lastFill = vds->fillKind;
  dev->colorWritten = 1;
  if (vds->fillKind == OMX_FILL_PATTERN) {
    PSGOut(vds, " @sp\n");
  } else if (vds->fillKind == OMX_FILL_TRANSPARENT) {
    PSGOut(vds, "<%s> @MT\n", _PSGGenTransMask(static_cast<int>(vds->transparency * 36)));
  }
}

int PSGSetOverprint(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev || !dev->plates) return 1;
  const OMXColor2_t& c = vds->color;
  const int plate = dev->currentPlate;
  const bool processPlate = plate >= 1 && plate <= 4;
  const PSGPlate_t* plates = dev->plates;
  auto overprinting = [&](int i) { return plates[i].enabled && plates[i].overprint; };
  const bool plain = c.space == OMX_GREY || c.space == OMX_RGB || c.space == OMX_CMYK || c.space == OMX_HLS;
  if (plain || (c.space == OMX_PALETTE && dev->spotAsProcess && processPlate)) {
    OMXColor2_t cmyk{};
    OMXConvertColor(&c, &cmyk, OMX_CMYK);
    // Ink on this plate settles it. Without any, the plate is left alone if another plate carrying
    // the colour overprints; otherwise the shape is drawn and knocks out what lies below. Pure
    // magenta on the cyan plate thus returns 0 only if magenta is enabled and overprints.
    if (processPlate && cmyk.c.byte[plate - 1] != 0) return 1;
    for (int i = 0; i < 4; ++i)
      if (cmyk.c.byte[i] != 0 && overprinting(i)) return 0;
    return 1;
  }
  if (c.space != OMX_PALETTE) return 1;
  // A spot plate leaves out colours of other palettes and draws its own. Another colour of the
  // same palette goes on to the loop, which looks for an overprinting plate of that colour.
  if (!processPlate && plate >= 5 && plate - 1 <= dev->lastPlate) {
    const OMXColor2_t& own = plates[plate - 1].color;
    if (own.palette != c.palette) return 0;
    if (SamePaletteColor(own, c)) return 1;
  }
  for (int i = 4; i <= dev->lastPlate; ++i)
    if (i != plate - 1 && overprinting(i) && SamePaletteColor(plates[i].color, c)) return 0;
  return 1;
}

const char* _PSGGenTransMask(int level) {
  // Holds each number from 1 to 36 once, so level n clears exactly n of the 36 dots. At level 18
  // the first row keeps all six dots and gives fc, while the fourth keeps only the last and gives
  // 04.
  static const int kThresholds[6][6] = {{34, 25, 24, 23, 33, 36}, {26, 16, 11, 15, 22, 32}, {17, 7, 3, 6, 14, 27},
                                        {12, 4, 1, 2, 10, 28},    {18, 8, 5, 9, 21, 29},    {30, 19, 13, 20, 31, 35}};
  static const char kHex[] = "0123456789abcdef";
  for (int row = 0; row < 6; ++row) {
    unsigned byte = 0;
    for (int col = 0; col < 6; ++col)
      if (level < kThresholds[row][col]) byte |= 0x80u >> col;
    gDraw.mask[2 * row] = kHex[byte >> 4];
    gDraw.mask[2 * row + 1] = kHex[byte & 15];
  }
  gDraw.mask[12] = '\0';
  return gDraw.mask;
}

int PSGInitClip(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev) return 0;
  // Before a page has started there is no clip in the document to reset, but the stored state
  // below is cleared all the same.
  if (dev->pageStarted) PSGOut(vds, "initclip\n");
  if (dev->clip) {
    gpc_free_polygon(dev->clip);
    std::free(dev->clip);
    dev->clip = nullptr;
  }
  vds->maskOn = 0;
  dev->clipWritten = 0;
  // A rectangle asked again after a reset must be written again.
  gDraw.haveRect = false;
  return 1;
}

void PSGInitClipPath(VDS_t* vds) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  // Drawing calls come here each time, but the path goes out once until PSGInitClip clears
  // clipWritten.
  if (!dev || dev->patternMode || !vds->maskOn || dev->clipWritten) return;
  if (dev->clip) {
    PSGOut(vds, " @np\n");
    for (int i = 0; i < dev->clip->count; ++i) {
      const gpc_contour& contour = dev->clip->contours[i];
      if (contour.count < 1) continue;
      // Coordinates are cut to whole device units towards zero, so 12.9 becomes 12.
      PSGOut(vds, "%d %d @m\n", static_cast<int>(contour.vertices[0].x), static_cast<int>(contour.vertices[0].y));
      for (int j = 1; j < contour.count; ++j)
        PSGOut(vds, "%d %d @l\n", static_cast<int>(contour.vertices[j].x), static_cast<int>(contour.vertices[j].y));
      PSGOut(vds, " @cp\n");
    }
    // The even-odd rule makes inner contours holes whichever way they run.
    PSGOut(vds, "eoclip\n");
  }
  dev->clipWritten = 1;
}

void PSGFillDrawingSlots(OMXDeviceFuncs_t* t) {
  // Fills in only the drawing entries; all other slots of the table keep what they held.
  t->PutImage = PSGPutImage;
  t->InitClip = PSGInitClip;
  t->RectClip = PSGRectClip;
  t->Clip = PSGClip;
  t->Line = PSGLine;
  t->FilledPolygon = PSGFilledPolygon;
  t->Ellipse = PSGEllipse;
  t->FilledEllipse = PSGFilledEllipse;
  t->FilledArea = PSGManyFilledPolygons;
  t->SetPattern = PSGSetPattern;
  t->EndPattern = PSGEndPattern;
  // Toolkit pixel coordinates mean nothing on paper.
  t->PointWUX = NoPixels;
  t->LineWUX = NoPixelBox;
  t->EllipseWUX = NoPixelBox;
  t->FillPolygonWUX = [](VDS_t*, const OMXPointWUX_t*, int) { return 0; };
  t->FillRectangleWUX = NoPixelBox;
  t->RectangleWUX = NoPixelBox;
  t->DrawTextWUX = [](VDS_t*, intptr_t, intptr_t, intptr_t) { return 0; };
}
