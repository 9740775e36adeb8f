// The text drawing context: measures characters and strings of the text
// being edited on one shared off-screen memory device, computes the
// extents of point texts by justification, lays text along a line and
// draws the edit marks (caret, selection band, frames, handles) inverted
// on the view's device.
#pragma once

#include <cstdint>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct ARTStyle_t;
struct VDS_t;
class RSTAbstract;
class TXTConverter;
class TYRNMap;
class TYRNMapVectorLayer;

// Copies the displayed character at p (a lead byte and its trail byte
// together) into glyph and answers its byte count.
ZYQ_API int TXTNextGlyph(const char* p, char glyph[3]);

class ZYQ_API TextDrawContext {
 public:
  explicit TextDrawContext(TYRNMap* map = nullptr, TXTConverter* converter = nullptr);
  ~TextDrawContext();
  TextDrawContext(const TextDrawContext&) = delete;
  TextDrawContext& operator=(const TextDrawContext&) = delete;

  // The process-wide measuring device, opened on first use.
  static VDS_t* MeasuringDevice();

  // The font by its name in the font list; 0 when there is no font at all
  // (the context is then not live).
  int SetFont(const char* name);
  int HasFont() const { return fontSet; }
  void SetSize(double paperSize) { size = paperSize; }
  double GetSize() const { return size; }
  void SetAngle(double radians) { angle = radians; }
  double GetAngle() const { return angle; }
  // Mode 3 wraps to the width, but never narrower than the widest glyph.
  void SetTextBoxMode(int mode, double width);
  int GetMode() const { return mode; }
  double GetBoxWidth() const { return boxWidth; }
  int IsPlacementFont() const { return placementFonts; }
  void SetPlacementFont(int on) { placementFonts = on; }
  int GetFontKind() const;
  int IsLive() const { return live; }
  void SetLive(int on) { live = on; }
  TXTConverter* GetConverter() const { return converter; }
  TYRNMap* GetMap() const { return map; }

  // Paper widths.
  double GetCharWidth(int character) const;
  double GetStringWidth(const char* text) const;
  double GetMaxCharWidth(const char* text) const;
  int IsMultiCharGlyph(int character) const;

  // Editing-frame points kept converted to the drawing frame.
  void SetAnchor(double x, double y);
  void SetSecondPoint(double x, double y);
  GDBVertex GetAnchor() const;
  GDBVertex GetSecondPoint() const;
  void ResetAnchor() { anchor = second; }
  void MoveAnchor(double dx, double dy);
  const GDBVertex& DrawnAnchor() const { return anchor; }

  // The paper extent of a point text at the anchor in the current mode:
  // lines at "\n", the height of n lines reaching one size above the anchor
  // and n - 1 sizes below it.
  void GetPointTextExtents(const GDBVertex& anchor, const char* text, GDBVertex* min, GDBVertex* max) const;
  // The paper extent of a text along the path of paper points: the path's
  // box widened by the diagonal of a size and the widest glyph, then
  // carried along the last segment by the width of the text's second half
  // (type 0 left, 1 centred, 2 right justified).
  void GetTextAlongLineExtents(int type, const GDBVertex* vertices, int count, const char* text, GDBVertex* min,
                               GDBVertex* max) const;
  // The paper extent of a text on a ring of paper points: a point text
  // (one point) by the current mode, a text along a line by its type
  // (modes 0 to 2), both turned by the angle about the first point. The
  // frame, when asked, gets the box's four corners so turned.
  void GetTextRingExtents(const GDBVertex* ring, int count, const char* text, double angle, GDBVertex* min,
                          GDBVertex* max, GDBVertex* frame = nullptr) const;
  // The font and size of the style's text part for one shape: a table in
  // ground units gives sizes at the scale, on paper; then times the
  // factor. The style is not kept.
  void SetShapeTextStyle(RSTAbstract* rst, const ARTStyle_t* style, int part, double scale, double factor);
  // The extent of a text shape of the layer drawn in the style's part, in
  // the layer area's georeferenced coordinates (min y below max y), and
  // its turned frame when asked. 0 without a shape, its area or a font.
  int GetStyledTextShapeExtents(const ARTStyle_t* style, int part, int shapeId, TYRNMapVectorLayer* layer,
                                GDBVertex* min, GDBVertex* max, GDBVertex* frame = nullptr);
  // Two points per glyph along the path: its start and a point one step
  // on in its direction. Answers the points; count gets their number. With
  // smooth the path is first replaced by a Bezier curve through it.
  std::vector<GDBVertex> LayoutTextAlongLine(const GDBVertex* vertices, int vertexCount, const char* text, int* count,
                                             double step, double* spacing = nullptr, int smooth = 0) const;

  // Edit marks, inverted on the device the context draws on: the active
  // view's screen device, given by the viewer. Positions are paper units;
  // the device maps paper to pixels through its own origin and scales.
  // The conversion of paper points to the device's coordinates, none for
  // a device that takes paper units.
  typedef void (*ToDeviceFunc)(void* user, double x, double y, double* dx, double* dy);
  void SetDrawDevice(VDS_t* device, ToDeviceFunc toDevice = nullptr, void* user = nullptr) {
    drawDevice = device;
    this->toDevice = toDevice;
    toDeviceUser = user;
  }
  // The device asked for at each drawing, for a view that may go while the
  // context lives: the active view's, or none.
  typedef VDS_t* (*DeviceSourceFunc)();
  void SetDeviceSource(DeviceSourceFunc source) { deviceSource = source; }
  VDS_t* GetDrawDevice() const { return deviceSource ? deviceSource() : drawDevice; }
  void ShowCaret();
  void HideCaret();
  int IsCaretShown() const { return caretShown; }
  void DrawSelectionBand(const GDBVertex corners[4]);
  void DrawFrame(const GDBVertex corners[4]);
  void DrawTextHandle(double x, double y, int square);
  // The text itself, drawn in the current font and colour at the anchor.
  void DrawText(const char* text, const GDBVertex& at);
  void SetColor(uint8_t r, uint8_t g, uint8_t b) { red = r, green = g, blue = b; }

 private:
  int PrepareDraw(VDS_t** device) const;
  void DrawCaretLine();
  GDBVertex ToDevice(const GDBVertex& paper) const;
  void SelectOn(VDS_t* device) const;

  TYRNMap* map;
  int live = 1;
  int caretShown = 0;
  int fontSet = 0;
  char* fontName = nullptr;
  uint8_t red = 0, green = 0, blue = 0;
  int mode = 0;
  double boxWidth = 0;
  GDBVertex anchor{0, 0, 0};
  GDBVertex second{0, 0, 0};
  double size = 1;
  double angle = 0;
  int placementFonts = 0;
  TXTConverter* converter;
  VDS_t* drawDevice = nullptr;
  DeviceSourceFunc deviceSource = nullptr;
  ToDeviceFunc toDevice = nullptr;
  void* toDeviceUser = nullptr;
};
