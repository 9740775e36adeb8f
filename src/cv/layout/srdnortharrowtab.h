// The property tab of a north arrow: one page for each of its true,
// magnetic and grid north arrows (shown or not, angle, heading text and
// the codes of symbol and heading) and an Advanced window for the
// heading's distance, angle and alignment, whose values wait for Apply.
#pragma once

#include <string>

#include "cv/layout/srdelementtab.h"
#include "platform/export/zyqapi.h"

class SRDBaseArrow;
class SRDNorthArrow;
class UpdateUnitsWidget;
class WUXArea;
class WUXButton;
class WUXCheckBox;
class WUXOptionMenu;
class WUXRadioManager;
class WUXTextField;
class WUXWindow;

class ZYQ_API SRDNorthArrowTab : public SurroundElementTab {
 public:
  // The arrows in page order.
  enum Arrow { kTrue, kMagnetic, kGrid, kArrows };

  SRDNorthArrowTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                   SRDQuickStyleManager* manager, int withApply, int regenerateOnApply);
  ~SRDNorthArrowTab() override;
  const char* GetClassName() const override { return "SRDNorthArrowTab"; }
  void DestroyRespond() override;

  void CreateContents() override;
  void LoadValues() override;
  void ApplyToElement(SRDObject* element) override;
  void ResetPendingValues() override;
  // The Advanced window's OK: its values wait for Apply, for the arrow of
  // the selected page.
  void ReadElementPages();
  void OpenAdvancedWindow();
  // The arrow of the selected page.
  Arrow SelectedArrow() const;

  WUXCheckBox* GetIncludeBox(Arrow arrow) const { return pages[arrow].include; }
  WUXCheckBox* GetDisplayBox(Arrow arrow) const { return pages[arrow].display; }
  WUXTextField* GetHeadingField(Arrow arrow) const { return pages[arrow].heading; }
  WUXTextField* GetAngleField(Arrow arrow) const { return pages[arrow].angle; }
  WUXArea* GetFramedArea(Arrow arrow) const { return pages[arrow].frame; }
  WUXButton* GetBrowseButton(Arrow arrow, int which) const { return pages[arrow].browse[which]; }
  WUXWindow* GetAdvancedWindow() const { return advanced; }
  WUXTextField* GetDistanceField() const { return distanceField; }
  WUXTextField* GetCustomAngleField() const { return customAngleField; }
  WUXRadioManager* GetAngleKind() const { return angleKind; }
  WUXRadioManager* GetAlignment() const { return alignment; }
  WUXOptionMenu* GetDegreeMenu() const { return degreeMenu; }

 protected:
  void CreateElementPages() override;

 private:
  struct Page {
    WUXCheckBox* include = nullptr;
    WUXArea* frame = nullptr;
    WUXCheckBox* display = nullptr;
    WUXTextField* heading = nullptr;
    WUXTextField* angle = nullptr;
    WUXOptionMenu* units = nullptr;
    WUXTextField* codes[2] = {};
    WUXButton* browse[2] = {};
    UpdateUnitsWidget* group = nullptr;
  };
  // The Advanced window's values for one arrow, waiting for Apply.
  struct Pending {
    int fromElement = 1;
    double distance = 0.0;
    std::string distanceUnits;
    double customAngle = 0.0;
    std::string angleUnits;
    int angleKind = 4;
    int alignment = 0;
  };

  void CreateArrowPage(Arrow arrow);
  void LoadArrowPage(Arrow arrow, int fromElement);
  void ApplyArrow(Arrow arrow, SRDNorthArrow* element);
  void ApplyHeading(Arrow arrow, SRDBaseArrow* target);
  void ResetHeadingValues(Arrow arrow);
  void LoadAdvancedWindow(int fromValues);
  void CloseAdvancedWindow();
  static void CheckAngleRange(WUXTextField* field, UpdateUnitsWidget* group);
  static SRDBaseArrow* ArrowOf(const SRDNorthArrow* element, Arrow arrow);
  SRDNorthArrow* Shown() const;

  static void PageCB(XOMEvent* event);
  static void AngleCB(XOMEvent* event);
  static void AdvancedButtonCB(XOMEvent* event);
  static void AdvancedCB(XOMEvent* event);
  static void AdvancedChangeCB(XOMEvent* event);

  Page pages[kArrows];
  Pending pending[kArrows];
  int checking = 0;
  WUXWindow* advanced = nullptr;
  Arrow advancedArrow = kTrue;
  WUXTextField* distanceField = nullptr;
  WUXOptionMenu* distanceMenu = nullptr;
  WUXTextField* customAngleField = nullptr;
  WUXOptionMenu* degreeMenu = nullptr;
  WUXRadioManager* angleKind = nullptr;
  WUXRadioManager* alignment = nullptr;
  UpdateUnitsWidget* distanceGroup = nullptr;
  UpdateUnitsWidget* angleGroup = nullptr;
};

// Registers the tab with the surround element tabs.
ZYQ_API void SRDRegisterNorthArrowTab();
