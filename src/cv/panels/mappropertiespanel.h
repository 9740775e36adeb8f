// The properties dialog of one map: its description and file facts, the
// page it is laid out on (size, orientation and the unit the size is shown
// in) and which of its style tables new vector layers take by default.
// Apply changes only the page shown, as one undo step.
#pragma once

#include <vector>

#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class RSTAbstract;
class SelectFilePanel;
class TYRNMap;
class WUXImage;
class WUXLabel;
class WUXList;
class WUXOptionMenu;
class WUXPixmap;
class WUXRadioManager;
class WUXTextField;
class XOMEvent;

class ZYQ_API MapPropertiesPanel : public PropertiesPanel {
 public:
  enum { kPortrait = 0, kLandscape = 1 };

  MapPropertiesPanel(TYRNMap* map, WUXParent* parent, const char* title);
  ~MapPropertiesPanel() override;
  const char* GetClassName() const override { return "MapPropertiesPanel"; }
  void DestroyRespond() override;

  void Apply() override;
  // Null: fill every page from the map (before each popup); the map's
  // style-table events refill the default list.
  void Update(XOMEvent* event) override;
  void BuildPages() override;

  // fromMap 1: the page size, orientation and unit as the map has them;
  // 0: the fields follow the orientation, size and unit the user chose.
  void UpdatePageSetup(int fromMap);
  void FillDefaultRSTList();
  // Opens the file for the project and adds its style tables to the map;
  // tells the user when it cannot be opened or holds none.
  void AddStyleTableFile(const char* path);
  void DrawOrientationPictures();

  TYRNMap* GetMap() const { return map; }
  double GetUnitFactor() const { return unitFactor; }
  double GetPaperWidth() const { return paperWidth; }
  double GetPaperHeight() const { return paperHeight; }
  // The tables the default list shows, entry 0 (for "None") null.
  const std::vector<RSTAbstract*>& GetListedStyleTables() const { return listedStyleTables; }

 private:
  void BuildGeneralTab();
  void BuildPageSetupTab();
  void BuildDefaultRSTTab();
  // The list without a table that is going.
  void FillDefaultRSTListWithout(const RSTAbstract* leaving);
  void StopListeningToTables();
  void Browse();
  static void PageSetupChangedCB(XOMEvent* event);
  static void TableChangedCB(XOMEvent* event);
  static void TableGoneCB(XOMEvent* event);
  static void BrowseCB(XOMEvent* event);
  static void FileChosenCB(XOMEvent* event);
  static void FilePanelGoneCB(XOMEvent* event);
  static void TabHelpCB(XOMEvent* event);
  static void ExposeCB(XOMEvent* event);

  TYRNMap* map;
  double paperWidth = 0;
  double paperHeight = 0;
  double unitFactor = 1.0;
  WUXLabel* fileNameLabel = nullptr;
  WUXLabel* createDateLabel = nullptr;
  WUXTextField* descriptionField = nullptr;
  WUXRadioManager* orientationRadio = nullptr;
  WUXOptionMenu* paperSizeMenu = nullptr;
  WUXTextField* widthField = nullptr;
  WUXTextField* heightField = nullptr;
  WUXOptionMenu* unitsMenu = nullptr;
  WUXLabel* unitsLabel = nullptr;
  WUXPixmap* portraitPixmap = nullptr;
  WUXPixmap* landscapePixmap = nullptr;
  WUXImage* portraitImage = nullptr;
  WUXImage* landscapeImage = nullptr;
  WUXList* defaultRSTList = nullptr;
  SelectFilePanel* filePanel = nullptr;
  std::vector<RSTAbstract*> listedStyleTables;
};
