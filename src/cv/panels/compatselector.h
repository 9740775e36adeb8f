// The compatible file selector: a tree of the available files and their
// layers, Browse and Remove, and a summary of the reference georeferencing
// that every chosen layer must match. The tree and its file and layer
// items, which decide which layers qualify, are installed through hooks by
// the attribute tables.
#pragma once

#include <string>

#include "platform/export/zyqapi.h"
#include "wux/parent.h"

class FMGDBFile;
class TYRNGeoref;
class WUXButton;
class WizardPanel;
class XOMEvent;
class YXTCompatibleFileSelector;
class YXTTree;
class YXTTreeItem;

// The file tree ("FileTree") and its file items (class "FileTI").
struct YXTCompatibleTreeHooks {
  YXTTree* (*create)(WUXParent* parent, const char* name, const WUXResList& resources,
                     YXTCompatibleFileSelector* selector);
  // Adds the file under the root as a file item with its qualifying
  // layers; with warn the user hears when none qualifies.
  void (*addFile)(YXTCompatibleFileSelector* selector, YXTTreeItem* root, FMGDBFile* entry, int warn);
  // How many layers are checked in the tree.
  int (*checkedCount)(YXTCompatibleFileSelector* selector);
};
// Answers the hooks installed before; null removes them.
ZYQ_API const YXTCompatibleTreeHooks* YXTSetCompatibleTreeHooks(const YXTCompatibleTreeHooks* hooks);

class ZYQ_API YXTCompatibleFileSelector : public WUXArea {
 public:
  YXTCompatibleFileSelector(WUXParent* parent, const char* name, const char* title, const WUXResList& resources);
  ~YXTCompatibleFileSelector() override;
  const char* GetClassName() const override { return "YXTCompatibleFileSelector"; }

  // Once: every file of the project's file manager, in order.
  void FillFromProject();
  void SetRemoveSensitive(int flag);
  // Kind 2 (an image channel) also shows the raster extents and pixel size.
  void ShowSummary(TYRNGeoref* georef, int kind);
  // Empties the raster values, and the projection too without a georef.
  void ClearSummary(TYRNGeoref* georef);
  // Takes the first selected file item out of the tree (the file stays
  // open in the project).
  void Remove();
  // Adds the file (opened for display when the project lacks it).
  void AddFile(const char* path);
  int GetCheckedCount();

  void SetOwnerPage(WizardPanel* page) { ownerPage = page; }
  WizardPanel* GetOwnerPage() const { return ownerPage; }
  YXTTree* GetTree() const { return tree; }
  YXTTreeItem* GetRoot() const { return root; }
  WUXButton* GetRemoveButton() const { return removeButton; }
  WUXButton* GetBrowseButton() const { return browseButton; }
  const std::string& GetFilter() const { return filter; }
  // The text of a summary field: "Project", "ULX", "ULY", "LRX", "LRY",
  // "PSX" or "PS".
  const char* GetSummaryText(const char* field) const;

 private:
  WUXElement* Field(const char* field) const;
  void SetField(const char* field, const char* text);
  static void BrowseCB(XOMEvent* event);
  static void RemoveCB(XOMEvent* event);
  static void ChosenCB(const char* path, XOMEvObject* selector);

  std::string filter;
  YXTTreeItem* root = nullptr;
  WUXButton* browseButton = nullptr;
  WUXButton* removeButton = nullptr;
  WUXArea* treeArea = nullptr;
  YXTTree* tree = nullptr;
  WUXArea* summaryArea = nullptr;
  WizardPanel* ownerPage = nullptr;
  int filled = 0;
};
