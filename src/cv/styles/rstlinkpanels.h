// The two small dialogs of the representation editor window: the
// Advanced Attributes dialog, which picks the fields that give a vector
// layer its codes, texts and angles, and the style-table link dialog,
// which picks another table for the layer from those the project knows or
// from a file.
#pragma once

#include <string>
#include <vector>

#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class TYRNMapLayer;
class WUXButton;
class WUXOptionMenu;
class YXTComboBox;
struct GDBLayer_t;

// The names the field menus list: "@@None" first when asked, "<Shape Id>"
// unless numeric only, then the floating-point, integer and (unless
// numeric only) string fields in field order, the key and the system
// fields left out.
ZYQ_API std::vector<std::string> CREFieldMenuNames(GDBLayer_t* layer, int withNone, int numericOnly);

class ZYQ_API AdvancedFieldSetupPanel : public Panel {
 public:
  AdvancedFieldSetupPanel(WUXParent* parent, TYRNMapLayer* layer, const char* repCodeField, const char* textField,
                          const char* angleField);
  ~AdvancedFieldSetupPanel() override;

  // Each a new heap copy of its menu's text, which the caller frees.
  char* GetREPCodeField() const;
  char* GetTextField() const;
  char* GetAngleField() const;
  void Apply() override;

  WUXOptionMenu* GetMenu(int kind) const { return kind >= 0 && kind < 3 ? menus[kind] : nullptr; }

 private:
  static void ButtonCB(XOMEvent* event);
  TYRNMapLayer* layer = nullptr;
  WUXOptionMenu* menus[3] = {nullptr, nullptr, nullptr};
};

class ZYQ_API CRELinkRSTPanel : public Panel {
 public:
  CRELinkRSTPanel(WUXParent* parent, TYRNMapLayer* layer);
  ~CRELinkRSTPanel() override;

  RSTAbstract* GetSelectedRST() const;
  void Apply() override;
  // The tables of the style-table file at the path, appended as entries.
  void AddTablesOfFile(const char* path);

  YXTComboBox* GetComboBox() const { return combo; }
  const std::vector<std::string>& GetEntries() const { return entries; }
  const std::vector<RSTAbstract*>& GetCandidates() const { return candidates; }

 private:
  void Append(RSTAbstract* table, const char* fileName);
  void FillCombo();
  static void ButtonCB(XOMEvent* event);
  TYRNMapLayer* layer = nullptr;
  YXTComboBox* combo = nullptr;
  WUXButton* browse = nullptr;
  std::vector<RSTAbstract*> candidates;
  std::vector<std::string> entries;
};
