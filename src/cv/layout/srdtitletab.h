// The property tab of a title: the title and subtitle texts, their
// alignment, the spacing between them, and the text style of each, which
// Apply sets for all three alignments at once.
#pragma once

#include "cv/layout/srdelementtab.h"
#include "platform/export/zyqapi.h"

class UpdateUnitsWidget;
class WUXButton;
class WUXOptionMenu;
class WUXRadioManager;
class WUXTextField;

class ZYQ_API SRDTitleTab : public SurroundElementTab {
 public:
  SRDTitleTab(TYRNMapArea* area, WUXParent* owner, const char* title, int modal, SRDObject* element,
              SRDQuickStyleManager* manager, int withApply, int regenerateOnApply);
  ~SRDTitleTab() override;
  const char* GetClassName() const override { return "SRDTitleTab"; }
  void DestroyRespond() override;

  void LoadValues() override;
  void ApplyToElement(SRDObject* element) override;

  // Shows the spacing in another paper unit, converting it.
  void SetUnits(const char* units);
  // Records a chosen style for the title (which 0) or the subtitle (1)
  // field and shows its description.
  void ChooseStyle(int which, const char* code, RSTAbstract* table);

  WUXTextField* GetTitleField() const { return titleField; }
  WUXTextField* GetSubtitleField() const { return subtitleField; }
  WUXRadioManager* GetAlignment() const { return alignment; }
  WUXTextField* GetSpacingField() const { return spacingField; }
  WUXTextField* GetStyleField(int which) const { return styleFields[which]; }

  // Sets the code of the table for the three alignment keys at once.
  static void SetTextREPStyle(SRDObject* element, const char* const keys[3], const char* code, RSTAbstract* table);

 protected:
  void CreateElementPages() override;

 private:
  static void UnitsCB(XOMEvent* event);
  const char* ShownUnits() const;

  WUXTextField* titleField = nullptr;
  WUXTextField* subtitleField = nullptr;
  WUXRadioManager* alignment = nullptr;
  WUXTextField* spacingField = nullptr;
  WUXOptionMenu* unitsMenu = nullptr;
  WUXTextField* styleFields[2] = {};
  WUXButton* browse[2] = {};
  UpdateUnitsWidget* units = nullptr;
};

// Registers the tab with the surround element tabs.
ZYQ_API void SRDRegisterTitleTab();
