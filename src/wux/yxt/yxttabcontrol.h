// The tab control: a notebook whose pages are the child elements created
// inside it. It draws its own three-dimensional frame and the strip of tabs
// in four thin pixmaps around the client area, shows the chosen page and
// hides the others, and tells its listeners of a choice with TabSelect.
#pragma once

#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/object.h"
#include "base/xom/rect.h"
#include "wux/parent.h"
#include "wux/wuxapi.h"
#include "wux/yxt/yxtresources.h"

class WUXDrawContext;
class WUXPixmap;
class XOMEvent;

// One tab of the strip, kept per page once the page has appeared.
class YXTTab : public XOMObject {
 public:
  const char* GetClassName() const override { return "YXTTab"; }

  WUXElement* element = nullptr;  // the page; not owned
  XOMRect tabRect;
  XOMRect labelRect;
  int shown = 0;  // 1 when the tab was drawn in the strip this time
};

class WUX_API YXTTabControl : public WUXArea {
 public:
  // The area's own resources and YXTResTabsAtBottom (1027).
  template <class... A>
  YXTTabControl(WUXParent* parent, const char* name, A... args)
      : YXTTabControl(parent, name, ParseResources(args...)) {}
  YXTTabControl(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTTabControl() override;

  const char* GetClassName() const override { return "YXTTabControl"; }
  int GetClassIndex() const override { return 32; }
  void SetVisible(int flag) override;
  void ComputeGeometry() override;
  void NTVRealize() override;
  int GetClientXSize() const override;
  int GetClientYSize() const override;
  void ResizeClientRegion(int w, int h) override;
  void RecomputeSize() override;
  void ChangeGeometry() override;
  void SetResources(const WUXResList& resources) override;

  int GetNumTabs() const { return numTabs; }
  int GetSelectedTabIndex() const { return chosenTab; }
  // Null when there is no page.
  WUXElement* GetSelectedTabElement() const;
  // Null out of range.
  WUXElement* GetTabElement(int index) const;
  // The page whose element name matches in any letter case; null or -1.
  WUXElement* GetTabElement(const char* name) const;
  int GetTabElementIndex(const char* name) const;
  // The sum of the tab widths.
  int GetTabsWidth() const;
  // An index in range other than the chosen one is chosen, unless its page
  // is insensitive.
  void SelectTab(int index);
  void SelectTab(const char* name);
  void SetTabSensitive(int sensitive, int index);

 private:
  // Key 1027 must be known before the list is parsed.
  template <class... A>
  static WUXResList ParseResources(A... args) {
    YXTRegisterResources();
    return WUXResList(wuxKeyFromList, args...);
  }
  XOMColor GetShadeColor(const XOMColor& color, int amount) const;
  YXTTab* Tab(int index) const;
  void UpdateTabs();
  void AdjustTabYSize();
  void SetChosenTab(int index);
  void AdjustTabElementVisibility();
  void AdjustTabElementColor();
  int StripHeight() const;
  void ResizePixmaps();
  void Arrange();
  void ComputeControlSize(int withPages, int* w, int* h);
  void Draw(int clear);
  void DrawLeft();
  void DrawRight();
  void DrawTop();
  void DrawBottom();
  void DrawTabSection();
  void DrawTab(const YXTTab* tab, int tx, int ty, int tw, int th, int selected, int fill);
  void Line(WUXDrawContext* dc, const XOMColor& color, int x1, int y1, int x2, int y2);
  void Point(WUXDrawContext* dc, const XOMColor& color, int px, int py);
  static void StripPressCB(XOMEvent* event);
  static void ExposeCB(XOMEvent* event);

  int tabsAtBottom = 0;
  int ownChildren = 4;
  WUXPixmap* leftPixmap = nullptr;
  WUXPixmap* rightPixmap = nullptr;
  WUXPixmap* topPixmap = nullptr;
  WUXPixmap* bottomPixmap = nullptr;
  WUXPixmap* stripPixmap = nullptr;
  WUXDrawContext* leftContext = nullptr;
  WUXDrawContext* rightContext = nullptr;
  WUXDrawContext* topContext = nullptr;
  WUXDrawContext* bottomContext = nullptr;
  WUXDrawContext* stripContext = nullptr;
  XOMColor backColor;
  XOMColor ctrlColor;
  XOMColor lightColor{255, 255, 255};
  XOMColor shadowColor{130, 130, 130};
  XOMColor darkColor{70, 70, 70};
  int border = 0;
  int edge = 2;
  int minTabWidth = 40;
  int tabHeight = 20;
  int stripGap1 = 2;
  int stripGap2 = 0;
  int labelMarginX = 7;
  int labelMarginY = 4;
  XOMArray tabs;
  int numTabs = 0;
  int chosenTab = 0;
  int firstShowing = 0;
  int building = 0;  // set while the constructor makes the pixmaps
};
