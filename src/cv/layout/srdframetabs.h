// The property tabs of the neatline and the border: the representation
// code, the four distances to the area (or, for the border, to the
// neatline) in a paper unit, and an Advanced window for the reactions to
// the area's moves, resizes and rescales; the neatline's also takes its
// extent typed as a rectangle, from which the distances follow.
#pragma once

#include "cv/layout/srdelementtab.h"
#include "platform/export/zyqapi.h"

class UpdateUnitsWidget;
class WUXArea;
class WUXButton;
class WUXLabel;
class WUXOptionMenu;
class WUXRadioManager;
class WUXTextField;
class WUXWindow;

// What the two tabs share; the kind's names come from the subclass.
class ZYQ_API SRDFrameTab : public SurroundElementTab {
 public:
  // The four distance fields in the order Left, Right, Top, Bottom.
  enum Side { kLeft, kRight, kTop, kBottom };
  // The kind's widget names and texts.
  struct Names {
    const char* styleName;  // the virtual key of the frame's line
    const char* page;
    const char* inner;
    const char* codeLabel;
    const char* codeLabelText;
    const char* codeField;
    const char* browse;
    const char* distanceArea;
    const char* advancedButton;
    double minimum;  // the border keeps off the area; the neatline may overlap it
    int hasMinimum;
  };

  ~SRDFrameTab() override;
  void DestroyRespond() override;

  void LoadValues() override;
  void ApplyToElement(SRDObject* element) override;
  void ResetPendingValues() override;
  void Popdown() override;

  // Distances as shown, converted to millimetres; 0 before the page.
  double GetDistance(Side side) const;
  // Puts millimetres into a field, shown in the page's unit.
  void SetDistance(Side side, double millimetres);
  // Shows the distances in another paper unit, converting them.
  void SetUnits(const char* units);

  WUXTextField* GetCodeField() const { return codeField; }
  WUXTextField* GetDistanceField(Side side) const { return distance[side]; }
  WUXButton* GetBrowseButton() const { return browse; }
  WUXButton* GetAdvancedButton() const { return advancedButton; }
  WUXOptionMenu* GetUnitsMenu() const { return unitsMenu; }
  WUXWindow* GetAdvancedWindow() const { return advanced; }
  // Nothing pending: Apply leaves the element's reactions as they are.
  int HasPendingReactions() const { return !nothingPending; }

  // Selects in the manager the button of the reaction: the value's index
  // in the list, else the last button.
  static void SelectReaction(WUXRadioManager* manager, int value, const int* values, int count);
  static int ReadReaction(WUXRadioManager* manager, const int* values, int count);

  // Opens (again) the Advanced window, filled from the pages.
  virtual void OpenAdvancedWindow() = 0;
  // The Advanced window's OK: takes its values as pending.
  virtual void ReadElementPages() = 0;

 protected:
  SRDFrameTab(const Names& names, TYRNMapArea* area, WUXParent* owner, const char* title, int modal,
              const char* helpTopic, SRDObject* element, SRDQuickStyleManager* manager, int withApply,
              int regenerateOnApply);

  void CreateElementPages() override;
  // The title of the distance frame.
  virtual const char* DistanceTitle() const = 0;
  // Lays the four rows out; the fields, captions and menu exist.
  virtual void ArrangeDistances(WUXArea* frame, WUXLabel* const captions[4], WUXLabel* const units[3]) = 0;

  // A new Advanced window with OK and Cancel around the content that the
  // subclass then adds; the older one goes.
  WUXWindow* NewAdvancedWindow(const char* name, const char* title);
  void CloseAdvancedWindow();
  const char* ShownUnits() const;

  // The reactions Apply writes once the Advanced window was confirmed.
  int nothingPending = 1;
  int movedReaction = 0;
  int resizedReaction = 0;
  int rescaledReaction = 0;

 private:
  static void UnitsCB(XOMEvent* event);
  static void AdvancedCB(XOMEvent* event);
  static void AdvancedButtonCB(XOMEvent* event);
  static void AdvancedGoneCB(XOMEvent* event);

  Names names;
  WUXTextField* codeField = nullptr;
  WUXButton* browse = nullptr;
  WUXButton* advancedButton = nullptr;
  WUXTextField* distance[4] = {};
  WUXOptionMenu* unitsMenu = nullptr;
  WUXLabel* unitCaptions[3] = {};
  UpdateUnitsWidget* units = nullptr;
  WUXWindow* advanced = nullptr;
};

class ZYQ_API SRDNeatlineTab : public SRDFrameTab {
 public:
  SRDNeatlineTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
                 SRDQuickStyleManager* manager, int withApply, int regenerateOnApply);
  ~SRDNeatlineTab() override;
  const char* GetClassName() const override { return "SRDNeatlineTab"; }
  void DestroyRespond() override;
  void ResetPendingValues() override;

  void OpenAdvancedWindow() override;
  void ReadElementPages() override;

  // The extent from the General page's distances: kind 0 on the paper in
  // millimetres, 1 in the area's ground in metres (X min, Y min, X max,
  // Y max); 0 without area.
  int ExtentFromDistances(int kind, double extent[4]) const;
  // The distances (Right, Left, Top, Bottom order of the page aside) from
  // an extent of that kind, in millimetres; 0 without area.
  int DistancesFromExtent(int kind, const double extent[4], double out[4]) const;

  WUXTextField* GetExtentField(int index) const { return extentFields[index]; }
  WUXRadioManager* GetExtentKind() const { return extentKind; }
  WUXRadioManager* GetReactionManager(int which) const { return reactions[which]; }

 protected:
  const char* DistanceTitle() const override { return "@NeatlineGenDistanceA:Distance to area"; }
  void ArrangeDistances(WUXArea* frame, WUXLabel* const captions[4], WUXLabel* const units[3]) override;

 private:
  void ShowExtent(int kind);
  static void ExtentKindCB(XOMEvent* event);
  void ForgetAdvancedWidgets();

  int extentKindValue = 0;
  double extent[4] = {};
  UpdateUnitsWidget* extentUnits = nullptr;
  WUXTextField* extentFields[4] = {};
  WUXOptionMenu* extentUnitsMenu = nullptr;
  WUXRadioManager* extentKind = nullptr;
  // Moves, rescales, resizes.
  WUXRadioManager* reactions[3] = {};
};

class ZYQ_API SRDBorderTab : public SRDFrameTab {
 public:
  SRDBorderTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
               SRDQuickStyleManager* manager, int withApply, int regenerateOnApply);
  const char* GetClassName() const override { return "SRDBorderTab"; }
  void DestroyRespond() override;

  void OpenAdvancedWindow() override;
  void ReadElementPages() override;
  WUXRadioManager* GetReactionManager(int which) const { return reactions[which]; }

 protected:
  // "to neatline" while the area's surround has one.
  const char* DistanceTitle() const override;
  void ArrangeDistances(WUXArea* frame, WUXLabel* const captions[4], WUXLabel* const units[3]) override;

 private:
  WUXRadioManager* reactions[3] = {};
};

// Registers both tabs with the surround element tabs.
ZYQ_API void SRDRegisterFrameTabs();
