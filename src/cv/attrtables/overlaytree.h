// The check tree of the overlay wizard's input pages: the open files and
// the layers of theirs that an overlay can take, checked by the user, with
// the layers that cannot be overlaid with the checked ones shown red and
// greyed.
#pragma once

#include <string>

#include "base/gdb/core/layerdef.h"
#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttree.h"

class FMGDBFile;
class FMLayerInfo;
class YXTCompatibleFileSelector;
struct GDBLayer_t;

class ZYQ_API FileLayerT : public YXTTree {
 public:
  FileLayerT(WUXParent* parent, const char* name, const WUXResList& resources, YXTCompatibleFileSelector* owner);
  const char* GetClassName() const override { return "FileLayerT"; }

  YXTCompatibleFileSelector* GetOwner() const { return owner; }
  // The index of the owner's input page (1 spatial, 6 suitability), -1
  // when the owner stands on no overlay page.
  int PageIndex() const;

  // A file item for the entry under the parent with the layers the page
  // can take; none taken: the item goes again and, with warn, the user is
  // told why.
  void AddFile(YXTTreeItem* parent, FMGDBFile* entry, int pageIndex, int warn);
  // Layers compatible with the reference sensitive, the others red and
  // greyed; without one all sensitive with enableAll, else all greyed.
  // File items follow their layers' states and checks.
  void MarkCompatible(const LayerDef* reference, int enableAll);
  int CheckedLayerCount() const;
  // Unchecks everything (without notification) and empties the reference.
  void ClearAll();
  // The tree's own menu: Browse... for a file to add, Clear All.
  void BuildPopupMenu() override;
  // Asks for files in the formats the page can use; each chosen one is
  // opened for display and added (with a warning when the page cannot use
  // it).
  void Browse();

  const LayerDef& GetReference() const { return reference; }
  int HasReference() const { return hasReference; }
  void SetReference(const LayerDef* def);

 private:
  YXTCompatibleFileSelector* owner;
  LayerDef reference;
  int hasReference = 0;
};

// A file of the tree: titled with the file's name, holding its entry.
class ZYQ_API FileTI : public YXTTreeItem {
 public:
  FileTI(YXTTreeItem* parent, FMGDBFile* entry);
  const char* GetClassName() const override { return "FileTI"; }
  FMGDBFile* GetEntry() const { return entry; }
  void ActionWhenSelected(YXTTIRelPosition) override;
  void ActionWhenUnSelected() override;
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;
  void BuildPopupMenu() override;
  // Checked look: normal when every layer is checked, grey when some are.
  void ShowCheckState();
  // The file's properties panel.
  void ShowProperties();
  void ActionWhenDoubleClicked() override;

 private:
  FMGDBFile* entry;
};

// A layer of a file item, titled with the layer's full description, by
// which the layer is found again.
class ZYQ_API LayerTI : public YXTTreeItem {
 public:
  LayerTI(FileTI* parent, FMLayerInfo* info);
  const char* GetClassName() const override { return "LayerTI"; }
  // The layer behind the item, found again by the title; null when the
  // file or the layer has gone.
  FMLayerInfo* FindLayer() const;
  // File, number and kind of the layer (kind -1 when gone).
  LayerDef GetLayerDef() const;
  GDBLayer_t* GetGDBLayer() const;
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;
  void BuildPopupMenu() override;
  // The layer's properties panel.
  void ShowProperties();
  void ActionWhenDoubleClicked() override;
};

// Fills the compatible file selector's tree hooks with this tree.
ZYQ_API void InstallOverlayTree();
