// Regions: windowless rectangles of a pixmap with their own image, text
// and pointer tracking, and the two widgets drawn on them by the toolkit
// itself, the message area (a sunken one-line status text) and the pixmap
// monitor (a progress bar of coloured cells).
#pragma once

#include "wux/drawcontext.h"
#include "wux/image.h"
#include "wux/parent.h"
#include "wux/wuxapi.h"

class WUXPixmap;

class WUX_API WUXRegion : public WUXParent {
 public:
  template <class... A>
  WUXRegion(WUXParent* parent, const char* name, A... args)
      : WUXRegion(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXRegion(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXRegion() override;

  const char* GetClassName() const override { return "WUXRegion"; }
  int GetClassIndex() const override { return 24; }
  int IsRealized() const override { return parent ? parent->IsRealized() : 0; }
  void NTVRealize() override {}
  void NTVChangeGeometry() override { Redraw(); }
  XOMColor NTVGetForeground() override;

  // The first pixmap up the parents; null when there is none.
  WUXPixmap* GetPixmap() const;
  // The region's offsets inside its pixmap.
  int GetPixmapXOff() const;
  int GetPixmapYOff() const;
  // Asks the pixmap's owner to draw the region (an Expose event).
  void Redraw();
  virtual void SetImage(WUXImage* image, int resize, int redraw);
  WUXImage* GetImage() const { return image; }
  // The pixmap's image of the rectangle, in region coordinates.
  WUXImage* GetImage(WUXImageFormat format, int x, int y, int width, int height);
  int GetJustify() const { return justify; }
  int IsPointerInside() const { return pointerInside; }
  // Non-zero when the event was taken.
  virtual int PropogateWUXEvents(XOMEvent* event);

 protected:
  // The region without resources: what widgets built on it start from.
  WUXRegion(WUXParent* parent, const char* name, int width, int height);
  static const WUXResList* ClassDefaults();

  WUXImage* image = nullptr;
  int unused = 0;
  int justify = 0;
  int pointerInside = 0;
  int trackInsensitive = 0;

 private:
  static void CleanupDefaults();
};

class WUX_API WUXMessageArea : public WUXRegion {
 public:
  // The parent must be the pixmap; the resources are not read.
  template <class... A>
  WUXMessageArea(WUXParent* parent, const char* name, A...) : WUXMessageArea(parent, name) {}
  WUXMessageArea(WUXParent* parent, const char* name);
  ~WUXMessageArea() override;

  const char* GetClassName() const override { return "WUXMessageArea"; }
  int GetClassIndex() const override { return 26; }
  void NTVSetText() override { RenderMessageText(); }
  void Resize(int width, int height) override;

 protected:
  void RenderMessageBorder();
  void RenderMessageText();

 private:
  static void ExposeCB(XOMEvent* event);

  int oldWidth = 0;
  int oldHeight = 0;
  XOMColor dark;
  XOMColor light;
  XOMColor textColor;
  XOMColor unsetColor;
  WUXDrawContext* context = nullptr;
};

class WUX_API WUXPixmapMonitor : public WUXRegion {
 public:
  template <class... A>
  WUXPixmapMonitor(WUXParent* parent, const char* name, A... args)
      : WUXPixmapMonitor(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXPixmapMonitor(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXPixmapMonitor() override;

  const char* GetClassName() const override { return "WUXPixmapMonitor"; }
  int GetClassIndex() const override { return 27; }
  void NTVSetColor() override;
  void NTVChangeGeometry() override;
  void NTVSetVisible() override;

  // Draws the cells still missing for the fraction done (0 to 1), then
  // lets the queue run dry so the bar shows during long work.
  void UpdateMonitor(double fraction);
  void ResetMonitor();
  int GetCellsDrawn() const { return cellsDrawn; }
  int GetCellCount() const { return static_cast<int>(cellScale * 100 + 0.5); }
  int GetSideMargin() const { return sideMargin; }

 protected:
  void RenderSliderBorders();
  void RenderSliderBackground();
  void RenderRect(int x, int y);
  void RenderCompleteSliderContent();
  void RenderRemainingSliderContent();

 private:
  static void ExposeCB(XOMEvent* event);
  int Margin() const { return sideMargin < 0 ? 0 : sideMargin; }

  int cellsDrawn = 0;
  double cellScale = 0;
  double fraction = 0;
  int sideMargin = 0;
  XOMColor dark;
  XOMColor light;
  WUXDrawContext* context = nullptr;
};
