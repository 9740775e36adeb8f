// The properties dialog of one style table: its name, the units its sizes
// are measured in and the file it comes from; and the small dialog that
// converts the table between paper and ground units at a map scale.
#pragma once

#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class WUXLabel;
class WUXOptionMenu;
class WUXTextField;
class XOMEvent;

class RSTUnitsPanel;

class ZYQ_API RSTPropertiesPanel : public PropertiesPanel {
 public:
  RSTPropertiesPanel(RSTAbstract* rst, WUXParent* parent, const char* title);
  ~RSTPropertiesPanel() override;
  const char* GetClassName() const override { return "RSTPropertiesPanel"; }
  void DestroyRespond() override;

  // A non-empty name becomes the table's name.
  void Apply() override;
  void Update(XOMEvent* event) override;
  void BuildPages() override;

  // withName 1: the name and unit shown again; the file facts always.
  void Refresh(int withName);
  // Opens the units dialog, or raises the open one.
  void OpenUnitsPanel();
  RSTUnitsPanel* GetUnitsPanel() const { return unitsPanel; }
  RSTAbstract* GetStyleTable() const { return styleTable; }

 private:
  void CloseUnitsPanel();
  static void TableGoneCB(XOMEvent* event);
  static void ModifyCB(XOMEvent* event);
  static void UnitsPanelGoneCB(XOMEvent* event);

  RSTAbstract* styleTable;
  WUXTextField* nameField = nullptr;
  WUXLabel* fileNameLabel = nullptr;
  WUXLabel* dateLabel = nullptr;
  WUXLabel* unitsLabel = nullptr;
  RSTUnitsPanel* unitsPanel = nullptr;
};

class ZYQ_API RSTUnitsPanel : public Panel {
 public:
  RSTUnitsPanel(WUXParent* parent, const char* name, RSTAbstract* rst);
  ~RSTUnitsPanel() override;
  const char* GetClassName() const override { return "RSTUnitsPanel"; }
  void DestroyRespond() override;

  // Converts the table at the chosen scale and gives it the chosen unit.
  void Apply() override;

  // The unit record a "Paper (mm)"-like text names, ignoring case.
  static void ParseUnitText(const char* text, int* kind, int* unit);
  // The scale the menu and field give: 20000 for a custom scale not above 0.
  double ChosenScale() const;
  WUXLabel* GetFromLabel() const { return fromLabel; }
  WUXOptionMenu* GetToMenu() const { return toMenu; }
  WUXOptionMenu* GetScaleMenu() const { return scaleMenu; }
  WUXTextField* GetScaleField() const { return scaleField; }

 private:
  void ForgetTable();
  static void ScaleChosenCB(XOMEvent* event);
  static void OkCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);
  static void TableGoneCB(XOMEvent* event);

  WUXLabel* fromLabel = nullptr;
  WUXOptionMenu* toMenu = nullptr;
  WUXOptionMenu* scaleMenu = nullptr;
  WUXTextField* scaleField = nullptr;
  RSTAbstract* styleTable;
};
