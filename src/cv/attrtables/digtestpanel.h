// The tablet connection test window: while it is up, every report of the
// puck shows as X, Y and button (and, for a tablet on a serial line, the
// record it came in); the program's own tablet digitizer is closed
// meanwhile and reopened, if it was open, when the window goes.
#pragma once

#include <memory>
#include <string>

#include "wux/window.h"

class DIGTablet;
class WUXTextField;
class XOMEvent;
struct Tablet;

class DIGTestConnectionPanel : public WUXWindow {
 public:
  // The panel that is up, else a new one for the device and a copy of the
  // definition (both null: the system's tablet driver).
  static DIGTestConnectionPanel* Get(WUXParent* parent, const char* tabletName, const Tablet* tabletDescription);
  static DIGTestConnectionPanel* Current();
  // How the panel finds and sets the program's tablet digitizer: installed
  // by the program's shell, which owns the digitizer.
  static void SetDigitizerState(int (*isOpen)(), void (*setOpen)(int));
  ~DIGTestConnectionPanel() override;
  const char* GetClassName() const override { return "DIGTestConnectionPanel"; }

  DIGTablet* GetTablet() const { return tablet.get(); }

 private:
  DIGTestConnectionPanel(WUXParent* parent, const char* tabletName, const Tablet* tabletDescription);
  void MakeTablet();
  void Poll();
  void StopPolling();
  static void RealizeCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void PollCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);

  int deviceStringMode = 0;
  std::string tabletName;
  Tablet* description = nullptr;
  std::unique_ptr<DIGTablet> tablet;
  WUXTextField* deviceString = nullptr;
  WUXTextField* xField = nullptr;
  WUXTextField* yField = nullptr;
  WUXTextField* buttonField = nullptr;
  int digitizerWasOpen = 0;
  int polling = 0;
};
