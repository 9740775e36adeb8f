// The project view: the list panel at the side of the main viewer window,
// a tab control with the maps tree (the project, its maps, their areas and
// style tables) and the files tree (the open files and the representation
// files). Every line of both trees is a GenericItem bound to one object of
// the project: it follows the object, dies with it and makes it the active
// object when the user selects it.
#pragma once

#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttree.h"

class FMGDBFile;
class RSTAbstract;
class TYRNMapLayer;
class PTNSubTree;
class TYRNMap;
class TYRNMapArea;
class TYRNProject;
class TYRNProjectView;
class TYRNViewWindow;
class WUXElement;
class WUXParent;
class WUXPopupItem;
class XOMEvent;
class YXTTabControl;

class ZYQ_API GenericItem : public YXTTreeItem {
 public:
  GenericItem(YXTTreeItem* parent, TYRNProject* project, const char* label, const char* icon, int flags);
  GenericItem(YXTTree* tree, TYRNProject* project, const char* label, const char* icon, int flags);
  ~GenericItem() override;
  const char* GetClassName() const override { return "GenericItem"; }

  // ---- the item's own operations; unless overridden they do nothing ----
  virtual void AddChildFor(int mapId, int areaNumber, int layerId, int rstIndex);
  virtual void AddRSTChild(int index);
  virtual void AreaRemoved(int areaNumber);
  virtual void AddAreaChildAndEdit(int areaNumber);
  virtual void MapClosed(int mapId);
  virtual void UpdateLook(int mapId, int areaNumber, int layerId, int rstIndex);
  virtual void Populate() {}
  virtual int GetKind() const = 0;
  virtual TYRNMap* GetMap() const { return nullptr; }
  virtual TYRNMapArea* GetArea() const { return nullptr; }
  virtual int IsCutable() const;
  virtual int IsCopyable() const;
  virtual int IsPastable() const;
  virtual TYRNProjectView* GetProjectView() const { return projectView; }
  virtual TYRNViewWindow* GetViewWindow() const;
  virtual void SetProjectView(TYRNProjectView* view) { projectView = view; }
  virtual void ClosePanels() {}
  // Removes every callback the item holds on others.
  virtual void Detach() {}

  // Rebinds the item; the old object's callbacks on the item go.
  void SetObject(TYRNObject* object);
  TYRNObject* GetObject() const { return object; }
  TYRNProject* GetProject() const { return project; }
  // The two image names, "tl_10x16_dots.bmp" and the item's own icon.
  const std::string& GetIconText() const { return iconText; }
  void SetIconPrefix(const char* name);
  void SetIconSuffix(const char* name);
  // The first item of the subtree (this one included) bound to the object.
  GenericItem* FindItemFor(const TYRNObject* wanted);
  // Brings the item's map into its viewer window when that is the
  // project's current one, with the layout mode where the map itself is
  // chosen; ShowAreaInViewer then brings its area.
  void ShowInViewer();
  void ShowAreaInViewer();

  // The pop-up the item built last.
  WUXPopupItem* GetPopupMenu() const { return popupMenu; }

  // ---- the tree item's hooks ----
  int IsValidName(char*&) override { return 1; }
  int ActionWhenDropped(YXTTreeItem*) override { return 1; }
  int ActionWhenDroppedInBetween(YXTTreeItem*, YXTTreeItem*) override { return 0; }
  void ActionWhenSelected(YXTTIRelPosition position) override;
  void ActionWhenDoubleClicked() override;
  // Dragged onto a style table's row that takes it: the table links the
  // item's layer.
  void ActionWhenLinked(YXTTreeItem* target) override;

 protected:
  // The object went: panels close, the item lets go of everything and
  // leaves the tree.
  virtual void ObjectGone();
  // Takes the item out of its parent and its tree and deletes it.
  void Vanish();
  // The window's edit machine in the layout mode, working on the object.
  static void InstallLayout(TYRNViewWindow* window, TYRNObject* given);
  // A plain entry of the item's pop-up; choosing it runs RunCommand.
  WUXElement* AddCommand(WUXParent* menu, const char* name, const char* text, int command);
  virtual void RunCommand(int) {}
  // Follows the active object of the item's viewer window (UpdateLook);
  // while the view has no window yet, the project's current-view change
  // until one comes.
  void WatchActiveObject();
  void StopWatchingActiveObject();
  // The children in their order again, and the tree redrawn.
  void ResortChildren();
  // Selected and highlighted, and the window told to refresh the looks.
  void SelectAfterRemoval();

 private:
  void SetIcons();
  void WatchWindow(TYRNViewWindow* window);
  // UpdateLook with the ids of the project's active object.
  void LookAtActiveObject();
  static void ObjectDestroyedCB(XOMEvent* event);
  static void CommandCB(XOMEvent* event);
  static void ActiveObjectCB(XOMEvent* event);
  static void CurrentViewCB(XOMEvent* event);
  static void WindowGoneCB(XOMEvent* event);

  TYRNObject* object = nullptr;
  TYRNProject* project = nullptr;
  TYRNProjectView* projectView = nullptr;
  TYRNViewWindow* watchedWindow = nullptr;
  TYRNProject* waitingProject = nullptr;
  std::string prefix = "tl_10x16_dots.bmp";
  std::string suffix;
  std::string iconText;
};

// The root of the maps tree: bound to the project, one item per map the
// user may see.
class ZYQ_API ProjectItem : public GenericItem {
 public:
  ProjectItem(YXTTree* tree, TYRNProject* project, TYRNProjectView* view);
  ~ProjectItem() override;
  int GetKind() const override { return 4; }
  void AddChildFor(int mapId, int areaNumber, int layerId, int rstIndex) override;
  void Populate() override;
  void Detach() override;
  int IsValidParent(YXTTreeItem* item) override;
  // The maps tree's own menu.
  void BuildPopupMenu() override;

 private:
  static void MapOpenedCB(XOMEvent* event);
};

class ZYQ_API MapItem : public GenericItem {
 public:
  MapItem(GenericItem* parent, TYRNProject* project, TYRNMap* map);
  ~MapItem() override;
  int GetKind() const override { return 3; }
  TYRNMap* GetMap() const override;
  int GetMapId() const { return mapId; }
  // Area items, then the items of the style tables a user may see.
  void Populate() override;
  void AddChildFor(int mapId, int areaNumber, int layerId, int rstIndex) override;
  // rstIndex: the style table's id in the map.
  void AddRSTChild(int rstIndex) override;
  void MapClosed(int mapId) override;
  void UpdateLook(int mapId, int areaNumber, int layerId, int rstIndex) override;
  void Detach() override;
  // One undo step "@MapName:Map Name", then the map takes the label.
  void ActionWhenNameChanged() override;
  void ActionWhenSelected(YXTTIRelPosition position) override;
  // Removes the map, asking before unsaved work is lost.
  void ActionWhenDeleteKey() override;
  // The map's properties.
  void ActionWhenDoubleClicked() override;
  // "MapItemPopup", with a map and a viewer window only.
  void BuildPopupMenu() override;
  // The rows of this map's areas, to change the areas' drawing order.
  int IsValidParent(YXTTreeItem* item) override;
  // The map moves in the project's order before the map of the row it now
  // stands above, or to the end.
  int ActionWhenDroppedInBetween(YXTTreeItem* before, YXTTreeItem* after) override;
  // The row of an area the user just added, its label open for typing.
  void AddAreaChildAndEdit(int areaNumber) override;

 protected:
  void RunCommand(int command) override;

 private:
  static void MapClosedCB(XOMEvent* event);
  static void MapEventCB(XOMEvent* event);
  int mapId = -1;
};

class ZYQ_API AreaItem : public GenericItem {
 public:
  AreaItem(GenericItem* parent, TYRNProject* project, TYRNMap* map, TYRNMapArea* area);
  ~AreaItem() override;
  int GetKind() const override { return 2; }
  TYRNMap* GetMap() const override { return map; }
  TYRNMapArea* GetArea() const override;
  int GetAreaNumber() const { return areaNumber; }
  // The layers of the area (and its meta layers) in child order.
  void Populate() override;
  // The item of the area's layer of that id, when the user may see it.
  void AddChildFor(int mapId, int areaNumber, int layerId, int rstIndex) override;
  void AreaRemoved(int areaNumber) override;
  void UpdateLook(int mapId, int areaNumber, int layerId, int rstIndex) override;
  void Detach() override;
  void ActionWhenNameChanged() override;
  void ActionWhenSelected(YXTTIRelPosition position) override;
  // Before style-table items; among areas the one drawn last (the greater
  // priority, then the later child) first, as the layers are listed.
  int CompareItems(YXTTreeItem* other) override;
  // Dropped on its map's row the area goes to the bottom of the list, drawn
  // first; dropped between rows it is drawn just below the area of the row
  // above it (above every area when there is none).
  int ActionWhenDropped(YXTTreeItem* target) override;
  int ActionWhenDroppedInBetween(YXTTreeItem* before, YXTTreeItem* after) override;
  // The area's properties.
  void ActionWhenDoubleClicked() override;
  // Takes the items of this map's layers (kinds 7 to 12, none inside a
  // meta layer) and of its surround (kind 18).
  int IsValidParent(YXTTreeItem* item) override;
  // Removes the area, asking before unsaved work is lost.
  void ActionWhenDeleteKey() override;
  // "MapItemPopup" of the area.
  void BuildPopupMenu() override;
  // The items of the area's surround and of a meta layer, through the
  // view's seams.
  void AddSurroundChild();
  void AddMetaLayerChild(TYRNObject* metaLayer);
  // Moves the rows of layers that joined a meta layer under its row.
  void AdoptMetaLayerMembers();

 protected:
  void RunCommand(int command) override;

 private:
  static void AreaRemovedCB(XOMEvent* event);
  static void MapGoneCB(XOMEvent* event);
  static void AreaEventCB(XOMEvent* event);
  static void LayerEventCB(XOMEvent* event);
  // Watches a layer of the area for its visibility and style table.
  void WatchLayer(TYRNMapLayer* layer);
  void StopWatchingLayer(TYRNObject* layer);
  GenericItem* ChildFor(const TYRNObject* bound) const;
  TYRNMap* map = nullptr;
  int areaNumber = -1;
  std::vector<TYRNMapLayer*> watchedLayers;
};

class ZYQ_API RstItem : public GenericItem {
 public:
  RstItem(GenericItem* parent, TYRNProject* project, TYRNMap* map, RSTAbstract* rst);
  ~RstItem() override;
  int GetKind() const override { return 5; }
  TYRNMap* GetMap() const override { return map; }
  RSTAbstract* GetRST() const;
  int GetRSTIndex() const { return rstIndex; }
  // Marked "tl_rstlink.bmp" while rstIndex is its own (the style table of
  // the active vector layer).
  void UpdateLook(int mapId, int areaNumber, int layerId, int rstIndex) override;
  void Detach() override;
  void ActionWhenNameChanged() override;
  void ActionWhenSelected(YXTTIRelPosition position) override;
  int CompareItems(YXTTreeItem* other) override;
  // A vector layer's item (kind 11) may be dropped on a vector table only.
  int IsValidParent(YXTTreeItem* item) override;
  int ActionWhenDropped(YXTTreeItem* item) override;
  // Layer rows the table can style when dragged onto it: raster layers'
  // (kinds 7 to 9) on a raster table, kind 11 on a vector table.
  int IsValidLink(YXTTreeItem* item) override;
  // Links the layer of such a row to the table.
  void LinkItem(GenericItem* item);
  // The representation editor, except for a classification table.
  void ActionWhenDoubleClicked() override;
  void ClosePanels() override;
  // The items of the table's symbol files, made again.
  void Populate() override;
  // Removes the table from its map, asking before unsaved work is lost.
  void ActionWhenDeleteKey() override;
  // "RSTItemPopup".
  void BuildPopupMenu() override;

 protected:
  void RunCommand(int command) override;

 private:
  static void RSTRemovedCB(XOMEvent* event);
  static void LinkingChangedCB(XOMEvent* event);
  static void SymbolFilesChangedCB(XOMEvent* event);
  static void MapGoneCB(XOMEvent* event);
  TYRNMap* map = nullptr;
  int rstIndex = -1;
  int linked = 0;
};

// One symbol file of a style table, under the table's item.
class ZYQ_API SymbolFileItem : public GenericItem {
 public:
  SymbolFileItem(GenericItem* parent, TYRNProject* project, RSTAbstract* rst, int index);
  ~SymbolFileItem() override;
  int GetKind() const override { return 6; }
  RSTAbstract* GetRST() const { return rst; }
  int GetIndex() const { return index; }
  int IsCutable() const override { return 0; }
  int IsCopyable() const override { return 0; }
  int IsPastable() const override { return 0; }
  void ClosePanels() override;
  void Detach() override;
  // The symbol editor on the file.
  void ActionWhenDoubleClicked() override;
  // Unlinks the file from the table.
  void ActionWhenDeleteKey() override;
  void BuildPopupMenu() override;

 private:
  RSTAbstract* rst = nullptr;
  int index = -1;
};

// The root of the files tree.
class ZYQ_API TYRNFileListTI : public GenericItem {
 public:
  TYRNFileListTI(YXTTree* tree, TYRNProject* project, TYRNProjectView* view);
  ~TYRNFileListTI() override;
  const char* GetClassName() const override { return "TYRNFileListTI"; }
  int GetKind() const override { return 16; }
  void Populate() override;
  void Detach() override;
  // Adds the item of one file entry through the file-item factory; null
  // for an entry that gets none.
  GenericItem* AddFileItem(FMGDBFile* entry);
  // The item of a file entry: a direct child, or a child of the
  // "Representation Files" node.
  GenericItem* FindFileItem(const FMGDBFile* entry);
  // The "Representation Files" node, made when asked and missing.
  GenericItem* GetRepresentationFiles(int create);
  // The files tree's own menu.
  void BuildPopupMenu() override;

 private:
  static void FileAddedCB(XOMEvent* event);
  static void FileRemovedCB(XOMEvent* event);
};

// The node of the files tree that gathers the style-table and symbol files.
class ZYQ_API RepresentationFilesItem : public GenericItem {
 public:
  RepresentationFilesItem(GenericItem* parent, TYRNProject* project);
  const char* GetClassName() const override { return "RepresentationFilesItem"; }
  int GetKind() const override { return 52; }
  int CompareItems(YXTTreeItem*) override { return -1; }
  void BuildPopupMenu() override;
};

class ZYQ_API TYRNCVTree : public YXTTree {
 public:
  TYRNCVTree(WUXParent* parent, const char* name, const char* label, const WUXResList& resources);
  ~TYRNCVTree() override;
  const char* GetClassName() const override { return "TYRNCVTree"; }
  const char* GetLabel() const { return label.c_str(); }
  // A tree bound to another project clears its header text.
  void SetProject(TYRNProject* project);
  TYRNProject* GetProject() const { return project; }
  // The project view that holds the tree.
  TYRNProjectView* GetProjectView() const { return view; }
  void SetProjectView(TYRNProjectView* owner) { view = owner; }
  // The inactive selection look, on while the map view holds the input.
  void SetAlternateLook(int on);
  int GetAlternateLook() const { return alternateLook; }
  // The popup the tree built last, for whoever shows it.
  WUXPopupItem* GetPopupMenu() const { return popupMenu; }

 protected:
  // A fresh popup named so in place of the one before.
  WUXPopupItem* NewPopup(const char* name);

 private:
  std::string label;
  TYRNProject* project = nullptr;
  TYRNProjectView* view = nullptr;
  int alternateLook = 0;
};

class ZYQ_API TYRNMapTree : public TYRNCVTree {
 public:
  TYRNMapTree(WUXParent* parent, const char* name, const WUXResList& resources);
  const char* GetClassName() const override { return "TYRNMapTree"; }
  void BuildPopupMenu() override;
};

class ZYQ_API TYRNFileTree : public TYRNCVTree {
 public:
  TYRNFileTree(WUXParent* parent, const char* name, const WUXResList& resources);
  const char* GetClassName() const override { return "TYRNFileTree"; }
  void BuildPopupMenu() override;
};

class ZYQ_API TYRNProjectView : public TYRNObject {
 public:
  enum { kMapsTab = 0, kFilesTab = 1, kTreeCount = 2 };
  TYRNProjectView(TYRNObject* mainView, WUXParent* parent, int width, int height, TYRNProject* project);
  ~TYRNProjectView() override;
  const char* GetClassName() const override { return "TYRNProjectView"; }

  void SetProject(TYRNProject* project);
  TYRNProject* GetProject() const { return project; }
  YXTTabControl* GetTabControl() const { return tabControl; }
  TYRNCVTree* GetTree(int index) const;
  TYRNCVTree* GetCurrentTree() const;
  int GetCurrentTab() const;
  // The window that holds the view (its parent object).
  TYRNViewWindow* GetViewWindow() const;
  void SetViewHasInput(int flag);
  int IsViewHoldingInput() const;
  void RedrawCurrentTree();
  // Selects the item of the object in the current tree.
  void SelectObject(TYRNObject* object);
  // A new "ProjectViewState" node (the caller's).
  PTNSubTree* SaveState() const;
  void RestoreState(const PTNSubTree* state);

 private:
  void BuildTrees();
  void DestroyRoots();
  static void ProjectGoneCB(XOMEvent* event);
  static void TabSelectedCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void ParentPopupCB(XOMEvent* event);
  static void WidgetGoneCB(XOMEvent* event);

  YXTTabControl* tabControl = nullptr;
  TYRNCVTree* trees[kTreeCount] = {nullptr, nullptr};
  TYRNProject* project = nullptr;
  XOMEvObject* watchedParent = nullptr;
};

// What the view asks of pieces built elsewhere: the items of files and of
// layers. A null entry leaves those items out.
struct TYRNProjectViewHooks {
  // The item of one file entry under the files tree's root, by kind: 62 a
  // style-table file and 3 a symbol file (both file themselves under
  // root->GetRepresentationFiles(1)), 19 any other file.
  GenericItem* (*makeFileItem)(TYRNFileListTI* root, FMGDBFile* entry, int kind);
  // The item of a map layer under its area's item (kinds 7 to 12).
  GenericItem* (*makeLayerItem)(AreaItem* area, TYRNMapLayer* layer);
  // The item of the area's surround (kind 18) and of a meta layer of the
  // area, under the area's item.
  GenericItem* (*makeSurroundItem)(AreaItem* area, TYRNObject* surround);
  GenericItem* (*makeMetaLayerItem)(AreaItem* area, TYRNObject* metaLayer);
  // The tree was told that the window switched to the tree (or back).
  void (*treeSwitched)(TYRNViewWindow* window, TYRNCVTree* tree);
};
// Answers the table installed before; null empties it.
ZYQ_API const TYRNProjectViewHooks* TYRNSetProjectViewHooks(const TYRNProjectViewHooks* hooks);
// The table in use; never null.
const TYRNProjectViewHooks& TYRNProjectViewSeams();

// The project view of a viewer window, or null.
ZYQ_API TYRNProjectView* TYRNGetProjectView(TYRNViewWindow* window);
// The kinds of map-layer rows (7, 8, 10, 11, 12); the saved tree state
// skips them, though they keep their place in the numbering.
bool TYRNIsLayerItemKind(int kind);
// Fills the viewer window's project-view seams.
ZYQ_API void TYRNInstallProjectViewSeams();

// Creates an empty style-table file (kind 62, extension "rst") or symbol
// file (kind 3, extension "sym") at the path: 1 on success, 0 on failure,
// leaving no broken file behind.
ZYQ_API int CreateRepresentationFile(const char* path, int kind);
