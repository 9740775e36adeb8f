// The properties dialog of one symbol file of a style table: the file's
// description, which Apply changes, and its name and modification time.
#pragma once

#include <string>

#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class WUXLabel;
class WUXTextField;
class XOMEvent;

class ZYQ_API SymbolPropertiesPanel : public PropertiesPanel {
 public:
  SymbolPropertiesPanel(RSTAbstract* rst, int index, WUXParent* parent, const char* title);
  ~SymbolPropertiesPanel() override;
  const char* GetClassName() const override { return "SymbolPropertiesPanel"; }
  void DestroyRespond() override;

  void Apply() override;
  void Update(XOMEvent* event) override;
  void BuildPages() override;

  // The file's name as the panel shows it: whole below 25 characters,
  // else "..." and its last 22.
  static std::string ShownFileName(const char* name);

 private:
  void Refresh();
  static void TableGoneCB(XOMEvent* event);

  RSTAbstract* styleTable;
  WUXTextField* descriptionField = nullptr;
  WUXLabel* fileNameLabel = nullptr;
  WUXLabel* dateLabel = nullptr;
  int symbolFileIndex;
};
