// Two small controls beside a legacy image window: the zoom control (two
// buttons and a menu of zoom factors) and the tracker, a menu of stretch
// kinds that keeps the window's lookup tables stretched to the data shown.
#pragma once

#include <cstdint>
#include <string>

#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

struct ImageWindow_t;
class WUXArea;
class WUXButton;
class WUXOptionMenu;
class WUXParent;

class ZYQ_API ZoomControl_t : public XOMEvObject {
 public:
  // `imageSize` (0 for none) decides how many fractions the menu offers.
  ZoomControl_t(ImageWindow_t* window, WUXParent* parent, int imageSize, int withOff, int withFractions);
  ~ZoomControl_t() override;
  ZoomControl_t(const ZoomControl_t&) = delete;
  ZoomControl_t& operator=(const ZoomControl_t&) = delete;
  const char* GetClassName() const override { return "ZoomControl_t"; }

  WUXArea* GetArea() const { return area; }
  WUXOptionMenu* GetMenu() const { return menu; }
  // The menu's entries, '|' between them.
  static std::string MenuItems(const ImageWindow_t* window, int imageSize, int withOff, int withFractions);

 private:
  static void ZoomCB(XOMEvent* event);
  static void ShowCB(XOMEvent* event);
  void Apply(int factor);
  void ShowFactor();

  ImageWindow_t* window;
  WUXOptionMenu* menu = nullptr;
  WUXButton* down = nullptr;
  WUXButton* up = nullptr;
  WUXArea* area = nullptr;
};

enum {
  TRACK_NONE = 1,
  TRACK_LINEAR = 2,
  TRACK_EQUAL = 3,
  TRACK_ROOT = 4,
  TRACK_HOLD = 6,
  TRACK_SLAVE = 8,
  TRACK_SET_RANGE = 1  // option: a plane's display range follows the data
};

class ZYQ_API Tracker_t : public XOMEvObject {
 public:
  Tracker_t(ImageWindow_t* window, WUXParent* parent, int options, int slaveAllowed);
  ~Tracker_t() override;
  Tracker_t(const Tracker_t&) = delete;
  Tracker_t& operator=(const Tracker_t&) = delete;
  const char* GetClassName() const override { return "Tracker_t"; }

  void SetKind(int kind);
  void SetEnabled(int on);
  int GetKind() const { return kind; }
  int IsEnabled() const { return enabled; }
  WUXOptionMenu* GetMenu() const { return menu; }
  const XOMRect& GetTrackedRect() const { return tracked; }
  // The kind a menu text names (6, Hold, for any other).
  static int KindOfText(const char* text);

 private:
  static void EventCB(XOMEvent* event);
  void OnModeChange();
  void Recompute();
  void SlaveCopy();
  void ReadPlanes();
  void WatchPlane(XOMEvObject* plane, int on);

  ImageWindow_t* window;
  int enabled = 0;
  int kind = TRACK_HOLD;
  int dirty[3] = {1, 1, 1};
  XOMEvObject* planes[3] = {};
  uint32_t histograms[3][256] = {};
  XOMRect tracked;
  int options;
  int slaveAllowed;
  WUXOptionMenu* menu = nullptr;
};
