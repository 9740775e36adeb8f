// The named regions window: the tree of the project's maps, areas and
// named regions, and the buttons that add, copy, rename and remove regions,
// final only on Apply or OK.
#pragma once

#include <vector>

#include "platform/export/zyqapi.h"
#include "wux/window.h"

class TYRNNamedRegion;
class TYRNObject;
class TYRNViewWindow;
class TYRNWUXView;
class VNRGenericTI;
class VNRProjectTI;
class WUXElement;
class XOMEvent;
class YXTTree;

class ZYQ_API VNRPanel : public WUXWindow {
 public:
  // The one panel, made on first use over the current project's viewer
  // window, which it serves; null without one.
  static VNRPanel* Instance();
  // The panel when there is one, without making it.
  static VNRPanel* Current();
  // The viewer's "ViewNamedRegions": the panel, popped up.
  static void Open();
  ~VNRPanel() override;

  TYRNViewWindow* GetViewWindow() const { return viewWindow; }
  TYRNWUXView* GetView() const;
  YXTTree* GetTree() const { return tree; }
  // The tree's first selected item, else the current one.
  VNRGenericTI* GetSelectedItem() const;
  // The coordinate fields follow the selection (none are shown here).
  void RefreshCoordinates() {}

  void AddRegion();
  void RemoveRegion();
  void Apply();
  void Ok();
  void CommitPending();
  void DiscardPending();
  void RebuildTree();
  void SelectionChanged();

 private:
  explicit VNRPanel(WUXWindow* parent, TYRNViewWindow* window);
  // The displayed window's corners in paper, clamped into the map or the
  // area of the item; false when there is no view.
  bool DisplayedBounds(VNRGenericTI* item, double* corners) const;
  static void ButtonCB(XOMEvent* event);
  static void SelectCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);
  static void WindowGoneCB(XOMEvent* event);

  TYRNViewWindow* viewWindow = nullptr;
  YXTTree* tree = nullptr;
  VNRProjectTI* root = nullptr;
  WUXElement* addButton = nullptr;
  WUXElement* removeButton = nullptr;
  TYRNObject* followed = nullptr;
  std::vector<TYRNNamedRegion*> added;
  std::vector<TYRNNamedRegion*> removed;
};
