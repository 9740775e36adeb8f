// The dialog of the rotate tool: an angle in degrees, radians or grads
// by which OK and Apply turn every selected shape of the current map about
// the selection's centre. There is at most one; it goes when popped down,
// when the rotate mode ends and when the project goes.
#pragma once

#include "platform/export/zyqapi.h"
#include "wux/window.h"

class UpdateUnitsWidget;
class WUXOptionMenu;
class WUXTextField;
class XOMEvent;

class ZYQ_API RotationPanel : public WUXWindow {
 public:
  ~RotationPanel() override;
  const char* GetClassName() const override { return "RotationPanel"; }

  // The one panel, made on first use under the current project's viewer
  // window; null when the application, project, window or its element is
  // missing.
  static RotationPanel* GetInstance();
  // The panel there is, or null.
  static RotationPanel* Current();

  // Turns the selection by the angle shown and writes it into the shapes
  // as one undo step.
  void Apply();

  WUXTextField* GetAngleField() const { return angleField; }
  WUXOptionMenu* GetUnitMenu() const { return unitMenu; }
  UpdateUnitsWidget* GetUnits() const { return units; }

 private:
  explicit RotationPanel(WUXParent* parent);
  void Unhook();
  static void PopupCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void UnitCB(XOMEvent* event);
  static void OkCB(XOMEvent* event);
  static void ApplyCB(XOMEvent* event);

  WUXTextField* angleField = nullptr;
  UpdateUnitsWidget* units = nullptr;
  WUXOptionMenu* unitMenu = nullptr;
  // The project whose going and the rotate mode whose end take the panel
  // along.
  XOMEvObject* project = nullptr;
  XOMEvObject* mode = nullptr;
};
