// Measuring, extents, layout along a line and the inverted edit marks of
// the text drawing context.
#include "cv/editing/txtdraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/shapes.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/geometry.h"
#include "base/omxrst/repfonts.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/vds.h"
#include "cv/editing/txtconverter.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "gearkit/gdidevice.h"

namespace {

// Measures text on one shared off-screen device, works out extents and positions from those
// widths, and draws the text and its edit marks on the current draw device. SetFont has to succeed
// before widths are other than 0 or anything is drawn. The stored anchor and second point are in
// the drawing frame; their setters and getters go through the converter. The edit marks use the
// mix mode set by PrepareDraw and put mode 1 back when done, as DrawText sets none itself.
const double kTolerance = 1e-9;
VDS_t* gMeasuring = nullptr;

void CloseMeasuringDevice() {
  if (!gMeasuring) return;
  OMXCloseDevice(gMeasuring);
  OMXDestroyVDS(gMeasuring);
  gMeasuring = nullptr;
}

}  // namespace

int TXTNextGlyph(const char* p, char glyph[3]) {
  glyph[0] = p[0];
  glyph[1] = glyph[2] = 0;
  // A lead byte right before the terminator counts as one byte, so a caller stepping by the result
  // does not jump over the end. Callers test for the empty string themselves.
  if (!NLSIsLeadByte(static_cast<unsigned char>(p[0])) || !p[1]) return 1;
  glyph[1] = p[1];
  return 2;
}

// All contexts share the device, so its current font may be another context's; hence the SelectOn
// before each measurement. A failed opening is not remembered, and the next call tries again.
VDS_t* TextDrawContext::MeasuringDevice() {
  static bool exitRegistered = false;
  if (gMeasuring) return gMeasuring;
  VDS_t* v = OMXCreateVDS();
  if (!v) return nullptr;
  if (OMXOpenDevice(v, "GDIMEMDevice", 1, 1, 0, nullptr, nullptr, nullptr) != 1) {
    // The memory device registers with the other GDI devices; a program
    // that has drawn nothing yet may not have them.
    GDIRegisterDevices();
    if (OMXOpenDevice(v, "GDIMEMDevice", 1, 1, 0, nullptr, nullptr, nullptr) != 1) {
      OMXDestroyVDS(v);
      return nullptr;
    }
  }
  gMeasuring = v;
  if (!exitRegistered) {
    exitRegistered = true;
    IMPAtExit(CloseMeasuringDevice);
  }
  return gMeasuring;
}

// Map and converter are borrowed: the destructor frees the font name alone.
TextDrawContext::TextDrawContext(TYRNMap* map, TXTConverter* converter) : map(map), converter(converter) {}

TextDrawContext::~TextDrawContext() { std::free(fontName); }

int TextDrawContext::SetFont(const char* name) {
  VDS_t* v = MeasuringDevice();
  OMXInitFont();
  if (!v || !name || OMXSetFont(v, name) < 0) {
    fontSet = 0;
    live = 0;
    return 0;
  }
  std::free(fontName);
  // The device's own name for the font is kept, so that the comparison in SelectOn matches and
  // does not select it again each time.
  fontName = strdup(v->font && v->font->name ? v->font->name : name);
  fontSet = 1;
  return 1;
}

void TextDrawContext::SelectOn(VDS_t* device) const {
  if (fontName && (!device->font || std::strcmp(device->font->name, fontName) != 0)) OMXSetFont(device, fontName);
}

int TextDrawContext::GetFontKind() const {
  VDS_t* v = MeasuringDevice();
  if (!fontSet || !v) return 0;
  SelectOn(v);
  return v->font ? v->font->kind : 0;
}

// Other modes leave boxWidth untouched. In mode 3 the box is at least as wide as the widest
// character, so that wrapping can place one on a line: a font maximum of 900 at size 4 gives 3.6,
// and a requested 2 becomes 3.6.
void TextDrawContext::SetTextBoxMode(int newMode, double width) {
  mode = newMode;
  if (mode != 3) return;
  double widest = 0;
  if (VDS_t* v = MeasuringDevice(); v && fontSet) {
    SelectOn(v);
    widest = OMXGetMaxCharWidth(v) * size * 0.001;
  }
  boxWidth = width > widest ? width : widest;
}

double TextDrawContext::GetCharWidth(int character) const {
  VDS_t* v = MeasuringDevice();
  if (!v || !fontSet) return 0;
  SelectOn(v);
  return REPGetCharWidth(v, size, character);
}

double TextDrawContext::GetStringWidth(const char* text) const {
  VDS_t* v = MeasuringDevice();
  if (!v || !fontSet || !text) return 0;
  SelectOn(v);
  // A lone blank is a width the layout needs, where the style layer
  // answers 0 for blank texts.
  if (text[0] && !text[1]) return REPGetCharWidth(v, size, static_cast<unsigned char>(text[0]));
  return REPGetStringWidth(v, size, text);
}

double TextDrawContext::GetMaxCharWidth(const char* text) const {
  double widest = 0;
  for (const char* p = text; p && *p;) {
    char glyph[3];
    int n = TXTNextGlyph(p, glyph);
    double w = GetStringWidth(glyph);
    if (w > widest) widest = w;
    p += n;
  }
  return widest;
}

int TextDrawContext::IsMultiCharGlyph(int character) const {
  VDS_t* v = MeasuringDevice();
  if (!v || !fontSet) return 0;
  SelectOn(v);
  return v->font && v->font->kind == OMX_FONT_FILLED ? REPIsMultiChar(v, character) : 0;
}

// Takes editing coordinates but stores the drawing position, which DrawCaretLine uses directly.
// Hide the caret before changing the anchor: HideCaret erases by drawing again at the current one.
void TextDrawContext::SetAnchor(double x, double y) {
  if (!converter) return;
  anchor = {x, y, 0};
  converter->EditingToDrawing(anchor);
}

void TextDrawContext::SetSecondPoint(double x, double y) {
  if (!converter) return;
  second = {x, y, 0};
  converter->EditingToDrawing(second);
}

GDBVertex TextDrawContext::GetAnchor() const {
  GDBVertex p = anchor;
  if (converter) converter->DrawingToEditing(p);
  return p;
}

GDBVertex TextDrawContext::GetSecondPoint() const {
  GDBVertex p = second;
  if (converter) converter->DrawingToEditing(p);
  return p;
}

void TextDrawContext::MoveAnchor(double dx, double dy) {
  if (!converter) return;
  // The offset is in the editing frame, so the anchor goes back there first; SetAnchor then
  // justifies it by the line at its new y.
  GDBVertex p = GetAnchor();
  SetAnchor(p.x + dx, p.y + dy);
}

void TextDrawContext::GetTextAlongLineExtents(int type, const GDBVertex* vertices, int count, const char* text,
                                              GDBVertex* min, GDBVertex* max) const {
  if (!vertices || count < 1 || !min || !max) return;
  *min = *max = vertices[0];
  for (int i = 1; i < count; ++i) {
    min->x = std::fmin(min->x, vertices[i].x), max->x = std::fmax(max->x, vertices[i].x);
    min->y = std::fmin(min->y, vertices[i].y), max->y = std::fmax(max->y, vertices[i].y);
  }
  if (!text || !*text) return;
  // The diagonal of size and widest glyph covers a character however the path turns it: size 3 and
  // width 4 give a margin of 5.
  const double diagonal = std::hypot(size, GetMaxCharWidth(text));
  min->x -= diagonal, min->y -= diagonal;
  max->x += diagonal, max->y += diagonal;
  if (count < 2) return;
  // The second half of the text, as far as the path has points for it
  // (a fitted text keeps two per character).
  std::vector<const char*> starts;
  char glyph[3];
  for (const char* p = text; *p; p += TXTNextGlyph(p, glyph)) starts.push_back(p);
  const size_t n = starts.size();
  const size_t end = std::min(n, static_cast<size_t>(count / 2));
  double w = 0;
  for (size_t i = n / 2; i < end; ++i) {
    TXTNextGlyph(starts[i], glyph);
    w += GetStringWidth(glyph);
  }
  const double dx = vertices[count - 1].x - vertices[count - 2].x;
  const double dy = vertices[count - 1].y - vertices[count - 2].y;
  const double l = std::hypot(dx, dy);
  if (l <= 0) return;
  const double ox = dx * w / l;
  const double oy = std::cos(std::atan2(dy, dx)) * diagonal + dy * w / l;
  if (type == 1) {
    min->x -= ox / 2, min->y -= oy / 2;
    max->x -= ox / 2, max->y -= oy / 2;
  } else if (type == 0) {
    max->x += ox, max->y += oy;
  } else if (type == 2) {
    // Towards min as far as the offset reaches.
    if (max->x - ox < min->x) min->x = max->x - ox;
    // Bounds 0 and 10 with an offset of 15 move min to -5; an offset of 4 leaves it at 0.
    if (max->y - oy < min->y) min->y = max->y - oy;
  }
}

// A single vertex is point text; more are a path, with modes from 3 on handled as type 0. The
// optional frame receives the corners after the turn, which the axis-parallel min and max then
// enclose.
void TextDrawContext::GetTextRingExtents(const GDBVertex* ring, int count, const char* text, double turn,
                                         GDBVertex* min, GDBVertex* max, GDBVertex* frame) const {
  if (!ring || count < 1 || !min || !max) return;
  const GDBVertex a = ring[0];
  if (count == 1)
    GetPointTextExtents(a, text, min, max);
  else
    GetTextAlongLineExtents(mode < 3 ? mode : 0, ring, count, text, min, max);
  GDBVertex corners[4] = {{min->x, min->y, 0}, {max->x, min->y, 0}, {max->x, max->y, 0}, {min->x, max->y, 0}};
  if (std::fabs(turn) > 1e-9) {
    const double c = std::cos(turn), s = std::sin(turn);
    for (GDBVertex& v : corners) {
      const double x = v.x - a.x, y = v.y - a.y;
      // Turned about the first vertex: a 4 by 2 box with its lower left corner there, after a
      // quarter turn, spans x from -2 to 0 and y from 0 to 4 relative to it.
      v = {a.x + x * c - y * s, a.y + x * s + y * c, 0};
    }
    *min = *max = corners[0];
    for (const GDBVertex& v : corners) {
      min->x = std::fmin(min->x, v.x), max->x = std::fmax(max->x, v.x);
      min->y = std::fmin(min->y, v.y), max->y = std::fmax(max->y, v.y);
    }
  }
  if (frame)
    for (int i = 0; i < 4; ++i) frame[i] = corners[i];
}

void TextDrawContext::SetShapeTextStyle(RSTAbstract* rst, const ARTStyle_t* style, int part, double scale,
                                        double factor) {
  const ARTPart_t* p = style ? ARTGetPart(style, part) : nullptr;
  if (!p) return;
  const char* font = nullptr;
  if (ARTGetPartParam(p, 16, &font) == 0 && font) SetFont(font);
  double height = 0;
  if (ARTGetPartParam(p, 17, &height) != 0) return;
  // For unit type 2 a height of 50 at scale 10000 becomes 5, before factor is applied. The test of
  // scale keeps the division from zero.
  if (rst && rst->GetRstUnit().type == 2 && scale > 0) height = height / scale * 1000;
  SetSize(height * factor);
}

// Lays the text out in paper coordinates and converts the result back to georeferenced ones. The
// font and size taken from the style stay set in this context afterwards. A result of 0 means min,
// max and frame were not written.
int TextDrawContext::GetStyledTextShapeExtents(const ARTStyle_t* style, int part, int shapeId,
                                               TYRNMapVectorLayer* layer, GDBVertex* min, GDBVertex* max,
                                               GDBVertex* frame) {
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  int count = 0;
  const GDBVertex* stored = area && shapeId >= 0 ? GDBGetVerticesRef(layer->GetGDBLayer(), shapeId, &count) : nullptr;
  if (!stored || count < 1 || !min || !max) return 0;
  SetShapeTextStyle(layer->GetActiveRST(), style, part, area->GetScale(), area->GetScaleFactor());
  if (!fontSet) return 0;
  std::vector<GDBVertex> ring(stored, stored + count);
  for (GDBVertex& v : ring) area->LayerGeorefToPaper(layer, v.x, v.y, &v.x, &v.y);
  double turn = 0;
  if (!layer->GetShapeAngle(shapeId, &turn)) turn = 0;
  const char* text = layer->GetShapeText(shapeId);
  GDBVertex corners[4];
  GetTextRingExtents(ring.data(), count, text ? text : "", turn, min, max, corners);
  for (GDBVertex* v : {min, max}) {
    const double in[3] = {v->x, v->y, 0};
    double out[3] = {0, 0, 0};
    area->PaperVertexToGeoref(in, out);
    *v = {out[0], out[1], 0};
  }
  // The two systems may run y in opposite directions, which would leave min above max.
  if (min->y > max->y) std::swap(min->y, max->y);
  if (frame) {
    double in[12] = {}, out[12] = {};
    for (int i = 0; i < 4; ++i) in[3 * i] = corners[i].x, in[3 * i + 1] = corners[i].y, in[3 * i + 2] = 0;
    area->PaperVerticesToGeoref(in, out, 4);
    for (int i = 0; i < 4; ++i) frame[i] = {out[3 * i], out[3 * i + 1], 0};
  }
  return 1;
}

void TextDrawContext::GetPointTextExtents(const GDBVertex& at, const char* text, GDBVertex* min, GDBVertex* max) const {
  double widest = 0;
  int lines = 1;
  const char* t = text ? text : "";
  if (mode == 3) {
    double line = 0, word = 0;
    int wordsInLine = 0;
    for (const char* p = t; *p;) {
      if (*p == '\n' || *p == '\r') {
        if (line > widest) widest = line;
        line = word = 0;
        wordsInLine = 0;
        ++lines;
        ++p;
        continue;
      }
      char glyph[3];
      int n = TXTNextGlyph(p, glyph);
      double w = GetStringWidth(glyph);
      if (*p == ' ' || *p == '\t') {
        ++wordsInLine;
        word = 0;
      }
      line += w;
      word += w;
      if (line > boxWidth) {
        if (widest < boxWidth) widest = boxWidth;
        line = wordsInLine == 0 ? line - boxWidth : word;
        wordsInLine = 0;
        ++lines;
      }
      p += n;
    }
    if (line > widest) widest = line;
  } else {
    for (const char* p = t;;) {
      const char* end = std::strchr(p, '\n');
      size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
      char* piece = static_cast<char*>(std::malloc(n + 1));
      std::memcpy(piece, p, n);
      piece[n] = 0;
      double w = GetStringWidth(piece);
      std::free(piece);
      if (w > widest) widest = w;
      if (!end) break;
      ++lines;
      p = end + 1;
    }
  }
  // The first line sits on at.y and the others go down from it: three lines of size 5 at y = 100
  // reach from 90 to 105.
  double left = at.x, right = at.x + widest;
  if (mode == 1) left = at.x - widest / 2, right = at.x + widest / 2;
  if (mode == 2) left = at.x - widest, right = at.x;
  if (mode == 3 && placementFonts) left = at.x, right = at.x - widest;
  *min = {left, at.y - (lines - 1) * size, 0};
  *max = {right, at.y + size, 0};
}

// Returns two vertices per glyph, its start and a point step further along its segment. When the
// path or text gives no glyphs, count is 0 and spacingOut stays untouched.
std::vector<GDBVertex> TextDrawContext::LayoutTextAlongLine(const GDBVertex* v, int n, const char* text, int* count,
                                                            double step, double* spacingOut, int smooth) const {
  std::vector<GDBVertex> out;
  if (count) *count = 0;
  if (!v || n < 2 || !text) return out;
  if (smooth) {
    GDBVertex* curve = nullptr;
    int curveCount = 0;
    LSCBezierCurve(v, n, &curve, &curveCount);
    std::vector<GDBVertex> smoothed(curve, curve + (curve ? curveCount : 0));
    free(curve);
    if (smoothed.size() < 2) return out;
    return LayoutTextAlongLine(smoothed.data(), static_cast<int>(smoothed.size()), text, count, step, spacingOut, 0);
  }
  std::vector<double> widths;
  for (const char* p = text; *p;) {
    char glyph[3];
    int bytes = TXTNextGlyph(p, glyph);
    // Such bytes get no width and no vertices, so the result can hold fewer pairs than the text
    // has characters.
    if (bytes == 1 && IsMultiCharGlyph(static_cast<unsigned char>(p[0]))) {
      ++p;
      continue;
    }
    widths.push_back(GetStringWidth(glyph));
    p += bytes;
  }
  int glyphs = static_cast<int>(widths.size());
  if (count) *count = 2 * glyphs;
  if (!glyphs) return out;
  int closed = std::fabs(v[0].x - v[n - 1].x) < kTolerance && std::fabs(v[0].y - v[n - 1].y) < kTolerance;
  double length = 0, sum = 0;
  for (int i = 1; i < n; ++i) length += std::hypot(v[i].x - v[i - 1].x, v[i].y - v[i - 1].y);
  for (double w : widths) sum += w;
  // On a closed path the gap after the last glyph leads back to the first. Length 100 with four
  // glyphs of 10 gives 60 / 4 = 15 closed and 60 / 3 = 20 open; the factor 0.9999 then takes a
  // little off, which keeps rounding from pushing the last glyph past the end.
  int gaps = closed ? glyphs : glyphs - 1;
  double spacing = gaps > 0 ? (length - sum) / gaps * 0.9999 : 0;
  // Glyphs close up by at most a quarter of the size; a text still too long runs on beyond the
  // path in the last segment's direction.
  if (spacing < -0.25 * size) spacing = -0.25 * size;
  if (spacingOut) *spacingOut = spacing;
  double at = 0;
  for (double w : widths) {
    // The segment holding the distance, or the last one past the end.
    double walked = 0;
    int seg = 1;
    for (; seg < n; ++seg) {
      double l = std::hypot(v[seg].x - v[seg - 1].x, v[seg].y - v[seg - 1].y);
      // Stopping at n - 1 keeps seg a valid index for distances past the end.
      if (at <= walked + l || seg == n - 1) break;
      walked += l;
    }
    double dx = v[seg].x - v[seg - 1].x, dy = v[seg].y - v[seg - 1].y;
    double l = std::hypot(dx, dy);
    double ux = l > kTolerance ? dx / l : 1, uy = l > kTolerance ? dy / l : 0;
    GDBVertex start{v[seg - 1].x + ux * (at - walked), v[seg - 1].y + uy * (at - walked), 0};
    out.push_back(start);
    out.push_back({start.x + ux * step, start.y + uy * step, 0});
    at += w + spacing;
  }
  return out;
}

// On 0 the device must not be drawn on; on 1 the caller has to set mix mode 1 again after drawing.
int TextDrawContext::PrepareDraw(VDS_t** device) const {
  *device = GetDrawDevice();
  if (!*device || !fontSet) return 0;
  OMXSetMixMode(*device, 0);
  OMXSetRgbColor(*device, 0, 0, 0);
  return 1;
}

GDBVertex TextDrawContext::ToDevice(const GDBVertex& paper) const {
  GDBVertex out = paper;
  if (toDevice) toDevice(toDeviceUser, paper.x, paper.y, &out.x, &out.y);
  return out;
}

// The caret is its own eraser: the same inverted line drawn again.
void TextDrawContext::DrawCaretLine() {
  VDS_t* d = nullptr;
  if (!PrepareDraw(&d)) return;
  GDBVertex line[2] = {anchor, {anchor.x, anchor.y + size, 0}};
  // Turned by the text angle: at a quarter turn the top lies at anchor.x - size, level with the
  // anchor.
  if (std::fabs(angle) >= kTolerance)
    line[1] = {anchor.x - std::sin(angle) * size, anchor.y + std::cos(angle) * size, 0};
  OMXSetWidth(d, 3);
  OMXLine(d, line, 2);
  OMXSetMixMode(d, 1);
}

void TextDrawContext::ShowCaret() {
  if (caretShown || !GetDrawDevice() || !fontSet) return;
  DrawCaretLine();
  caretShown = 1;
}

void TextDrawContext::HideCaret() {
  if (!caretShown) return;
  DrawCaretLine();
  caretShown = 0;
}

// Takes corners in the editing frame, unlike DrawFrame, whose corners go to the device mapping as
// they are. Calling it again with the same corners removes the band, which TXTChar::Highlight
// builds on.
void TextDrawContext::DrawSelectionBand(const GDBVertex corners[4]) {
  VDS_t* d = nullptr;
  if (!PrepareDraw(&d)) return;
  GDBVertex q[4];
  for (int i = 0; i < 4; ++i) {
    q[i] = corners[i];
    if (converter) converter->EditingToDrawing(q[i]);
    q[i] = ToDevice(q[i]);
  }
  OMXSetRgbColor(d, 192, 192, 192);
  OMXSetWidth(d, 0);
  OMXFilledPolygon(d, q, 4);
  OMXSetMixMode(d, 1);
}

void TextDrawContext::DrawFrame(const GDBVertex corners[4]) {
  VDS_t* d = nullptr;
  if (!PrepareDraw(&d)) return;
  GDBVertex ring[5] = {ToDevice(corners[0]), ToDevice(corners[1]), ToDevice(corners[2]), ToDevice(corners[3]),
                       ToDevice(corners[0])};
  OMXSetWidth(d, 1);
  OMXLine(d, ring, 5);
  OMXSetMixMode(d, 1);
}

void TextDrawContext::DrawTextHandle(double x, double y, int square) {
  VDS_t* d = nullptr;
  if (!PrepareDraw(&d)) return;
  OMXSetWidth(d, 1);
  // Mapped before the 6 is applied, so the handle measures 12 device units across whatever the
  // mapping.
  GDBVertex at = ToDevice({x, y, 0});
  x = at.x;
  y = at.y;
  if (square) {
    GDBVertex ring[5] = {{x - 6, y - 6, 0}, {x + 6, y - 6, 0}, {x + 6, y + 6, 0}, {x - 6, y + 6, 0}, {x - 6, y - 6, 0}};
    OMXLine(d, ring, 5);
  } else {
    GDBVertex centre{x, y, 0};
    OMXEllipse(d, &centre, 6, 6);
  }
  OMXSetMixMode(d, 1);
}

void TextDrawContext::DrawText(const char* text, const GDBVertex& at) {
  VDS_t* device = GetDrawDevice();
  if (!device || !fontSet || !text) return;
  // The draw device has its own current font, so a selection made on the measuring device does not
  // help here.
  SelectOn(device);
  OMXSetFontSize(device, size);
  OMXSetAngle(device, angle);
  OMXSetRgbColor(device, red, green, blue);
  GDBVertex position = ToDevice(at);
  OMXDrawText(device, text, &position);
}
