// The editable graph of a lookup table: the input and output histograms,
// the table's curve and breakpoints, the mouse edits of the breakpoints
// (trace, bump, shift, add, move, delete), thinning, and the four marker
// handles that pick a value range and an output range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNHistogram;
class TYRNLUT;
class WUXDrawContext;
class WUXParent;
class WUXPixmap;
class XOMEvent;

class ZYQ_API JLUTGraph : public TYRNObject {
 public:
  struct Point {
    double x, y;
  };
  enum Marker { kLeft = 0, kRight = 1, kBottom = 2, kTop = 3 };

  JLUTGraph(TYRNObject* owner, WUXParent* parent, TYRNLUT* table, TYRNHistogram* histogram, int width, int height,
            int handles, const char* colourName);
  ~JLUTGraph() override;
  const char* GetClassName() const override { return "JLUTGraph"; }

  void ShowInput(int on);
  void ShowOutput(int on);
  void ShowCurve(int on);
  void ShowBreakpoints(int on);
  int InputShown() const { return showInput; }
  int OutputShown() const { return showOutput; }
  int BreakpointsShown() const { return showBreakpoints; }
  void SetMode(int m) { mode = m; }
  int GetMode() const { return mode; }
  // The graph's table takes the other's entries.
  void SetLUT(TYRNLUT* other);
  TYRNLUT* GetLUT() const { return table; }
  void SetHistogram(TYRNHistogram* histogram, int redraw);
  WUXPixmap* GetPixmap() const { return pixmap; }

  // ---- values and pixels ----
  double FirstValue() const { return first; }
  double LastValue() const { return last; }
  int ValueToPixel(double v) const;
  int OutputToPixel(double y) const;
  double PixelToValue(int px) const;
  double PixelToOutput(int py) const;
  int Margin() const { return margin; }
  int PlotWidth() const { return plotW; }
  int PlotHeight() const { return plotH; }
  const int64_t* InputCounts() const { return inCounts.empty() ? nullptr : inCounts.data(); }
  int InputBinCount() const { return static_cast<int>(inCounts.size()); }
  double InputBinWidth() const { return binWidth; }

  // ---- markers (pixels) ----
  int GetMarker(int which) const { return markers[which]; }
  void SetMarker(int which, int pixel) { markers[which] = pixel; }
  int DefaultMarker(int which) const;
  void EraseHandles();
  void DrawHandles();

  // ---- breakpoints ----
  const std::vector<Point>& Breakpoints() const { return points; }
  // The index of the new breakpoint: after every one of equal x.
  int Insert(double x, double y);
  void Delete(int index);
  // Removes those strictly between the two; answers the second's index.
  int RemoveBetween(int a, int b);
  // -1 without one; side -1 left, 1 right, 0 either.
  int Nearest(double v, int side) const;
  // The last breakpoint at or left of v, the first at or right of it.
  int AtOrLeft(double v) const;
  int AtOrRight(double v) const;
  void Thin(double lo, double hi);
  // Back inside the graph's range after a shift.
  void ClipToRange();
  // The table takes the list; 0 when it refused it.
  int Commit();
  void Rebuild();

  // ---- the mouse, in pixmap pixels ----
  void Press(int button, int x, int y);
  void Motion(int x, int y);
  void Release(int button, int x, int y);

  void Redraw();

 private:
  bool InPlot(int x, int y) const;
  int HitAt(int x, int y) const;
  double TableAt(double v) const;
  void GuideLine();
  static void PixmapCB(XOMEvent* event);
  static void InternalLUTChangedCB(XOMEvent* event);
  void Draw();
  void DrawHistogram(const std::vector<int64_t>& counts, const char* colour);

  TYRNLUT* table = nullptr;
  std::vector<Point> points;
  double first = 0, last = 255, binWidth = 1;
  std::vector<int64_t> inCounts;
  std::vector<int64_t> outCounts;
  int outStale = 1;
  int width = 0, height = 0, margin = 1, plotW = 0, plotH = 0, handles = 0;
  int showInput = 0, showOutput = 0, showCurve = 1, showBreakpoints = 1;
  std::string colour;
  int markers[4] = {};
  int mode = 0;
  int traced = -1, held = -1, heldPrev = -1, heldNext = -1;
  int lastX = 0;
  WUXPixmap* pixmap = nullptr;
  WUXDrawContext* context = nullptr;
};
