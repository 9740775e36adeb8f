// The docking-station manager of a window: the stations of its four sides
// (0 north, 1 west, 2 south, 3 east), in the order they were added, and
// their layout.
#pragma once

#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class TBDockingStation;
class TBToolbar;
class TYRNViewWindow;
class WUXArea;

class ZYQ_API TBDSManager : public XOMEvObject {
 public:
  explicit TBDSManager(TYRNViewWindow* owner);
  ~TBDSManager() override;
  const char* GetClassName() const override { return "TBDSManager"; }

  void SetOwner(TYRNViewWindow* window);
  TYRNViewWindow* GetOwner() const { return owner; }
  // A null station is ignored.
  TBDockingStation* AddStation(TBDockingStation* station);
  TBDockingStation* FindStation(int position) const;
  WUXArea* GetStationArea(int position) const;
  // The first tool bar of the stations, in order, whose looked-up label is
  // the looked-up name, case ignored.
  TBToolbar* FindToolbar(const char* name) const;
  // The stations of positions 0 to 3, in this order.
  void LayoutStations();
  // And then a geometry event to the owner's window.
  void Relayout();
  void SetAllVisible(int flag);
  int IsStationVisible(int position) const;

 private:
  static void GoneCB(XOMEvent* event);
  TYRNViewWindow* owner = nullptr;
  XOMArray stations;
};
