// The spectrum graph: spectra drawn as value-over-wavelength lines, each
// visible one stacked by a vertical offset, the current spectrum at 0,
// hyperspectral spectra broken at bad bands and bridged over interpolated
// ones.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <vector>

#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "wux/yxt/yxtgraph.h"

class TYRNBaseSpectrum;
class TYRNHYSpectrum;
class AtcorSpectrum;
class XOMEvent;
class WUXPopupItem;
class YXTColorPanel;

class ZYQ_API JTHSGraph : public YXTGraph {
 public:
  // One line in graph units.
  struct Segment {
    double x1, y1, x2, y2;
  };

  JTHSGraph(WUXParent* parent, const char* name, const WUXResList& resources);
  ~JTHSGraph() override;
  const char* GetClassName() const override { return "JTHSGraph"; }

  // Every spectrum of the container (null: none), not owned.
  void SetSpectra(XOMContainer* spectra);
  // Drawn in black at offset 0; forgotten when it is destroyed.
  void SetCurrentSpectrum(TYRNBaseSpectrum* spectrum);
  TYRNBaseSpectrum* GetCurrentSpectrum() const { return current; }
  int GetSpectrumCount() const { return count; }
  void SetOffsetStep(int step) { offsetStep = step; }
  int GetOffsetStep() const { return offsetStep; }
  void SetRightAxis(int on) { rightAxis = on; }

  // 1 for a good band (1 or 4), 2 without qualities, else the code.
  static int GetBandQuality(const int32_t* quality, int index);
  // The bands of the visible x range and the step between drawn bands
  // (at most about 256 segments); -1, -1 and 0 with fewer than two bands.
  int GetDrawRange(const TYRNBaseSpectrum* spectrum, int* first, int* last) const;
  // The lines a spectrum is drawn with at the offset.
  std::vector<Segment> HYSpectrumSegments(const TYRNHYSpectrum* spectrum, double offset) const;
  std::vector<Segment> PlainSpectrumSegments(const AtcorSpectrum* spectrum, double offset) const;
  // The offset each visible spectrum of the array is drawn at, in order.
  std::vector<double> Offsets() const;
  void Draw();
  // The menu of the last right press on the graph and the background
  // colour panel; null until first shown.
  WUXPopupItem* GetPopupMenu() const { return menu; }
  YXTColorPanel* GetBackgroundPanel() const { return backgroundPanel; }
  void OpenBackgroundPanel();

 private:
  static void ExposeCB(XOMEvent* event);
  static void PressCB(XOMEvent* event);
  static void MenuCB(XOMEvent* event);
  static void BackgroundCB(XOMEvent* event);
  void ShowPopup(int x, int y);
  static void CurrentGoneCB(XOMEvent* event);
  void DrawSpectrum(TYRNBaseSpectrum* spectrum, const XOMColor& colour, double offset);

  WUXPopupItem* menu = nullptr;
  YXTColorPanel* backgroundPanel = nullptr;
  int pressX = 0, pressY = 0;
  XOMArray spectra;
  int count = 0;
  int rightAxis = 0;
  int offsetStep = 0;
  TYRNBaseSpectrum* current = nullptr;
};
