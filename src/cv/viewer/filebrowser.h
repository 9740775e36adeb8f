// The File Utility window: the tree of the context's current file, its
// menus, the information view of the selected entry, and the one panel of
// the program that shows them.
#pragma once

#include <cstdio>
#include <vector>

#include "base/xom/events.h"
#include "gearkit/fbpanelviews.h"
#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttree.h"

class Context_t;
class FBNode;
class FBFileNode;
class RFLManager;
class WUXElement;
class WUXLabel;
class WUXMenuItem;
class WUXWindow;
class YXTTViewTable;

class ZYQ_API FBMainPanel : public XOMEvObject, public FBPanelViews {
 public:
  explicit FBMainPanel(WUXParent* parent);
  ~FBMainPanel() override;
  const char* GetClassName() const override { return "FBMainPanel"; }

  void SetContext(Context_t* context);
  Context_t* GetContext() const { return context; }
  WUXWindow* GetWindow() const { return window; }
  YXTTree* GetTree() const { return tree; }
  YXTTViewTable* GetTable() const { return table; }
  FBFileNode* GetFileNode() const { return fileNodes.empty() ? nullptr : fileNodes.front(); }
  const char* GetViewTitle() const;

  // Opens the file for browsing, for update when it can.
  static FILE* OpenFile(const char* name);
  void CloseAllFiles();
  void UpdateWindowTitle();
  void UpdateMenuItemSensitivities();
  // The view of the last selected node (force: even when it is current).
  void UpdateTView(int force);
  void ClearSelections();
  void RefreshHView(int expand);

  void ShowFileTView(FBFileNode* node) override;
  void ShowLayerTypeTView(FBLayerTypeNode* node) override;
  void ShowRasterLayerTView(FBRasterLayerNode* node) override;
  void ShowSegmentLayerTView(FBSegmentLayerNode* node) override;
  void ShowMetaDataTView(FBMetaDataNode* node) override;
  void ShowLUTSegmentDataTView(FBLUTSegmentDataNode* node) override;
  void ShowPCTSegmentDataTView(FBPCTSegmentDataNode* node) override;
  void ShowGCPSegmentDataTView(FBGCPSegmentDataNode* node) override;
  void ShowHistoryTView(FBHistoryNode* node) override;

  // Called by the tree items.
  void ItemSelected();
  // The selected nodes in the order they were selected.
  std::vector<FBNode*> GetSelectedNodes() const;
  // The selected image channel nodes, in selection order.
  void GetSelectedRasterLayerNodes(std::vector<FBRasterLayerNode*>& nodes) const;
  // Shows the channels' overviews as the file now holds them.
  void UpdateHViewRasterInfo();

  // The File and Edit menu operations on the browsed file; each checks
  // its conditions again and does nothing when they fail.
  void FileDelete();
  void HandleDeleteLayers();
  void HandleAddMetaData();
  void HandleDeleteMetaData();
  void DeleteOverviews();
  void HandleCreateNewSegment(int layerType);

  // The write-back of edited view cells into the file.
  void WriteRasterLayerDescInfo();
  void WriteMetaDataInfo(int row);
  void WriteLUTSegmentData(int row);
  void WriteGCPSegmentData(int row);
  void WritePCTSegmentData();

 private:
  static void OpenWindowCB(XOMEvent* event);
  static void CloseWindowCB(XOMEvent* event);
  static void ObjectDestroyCB(XOMEvent* event);
  static void WindowDestroyedCB(XOMEvent* event);
  static void ContextFileChangeCB(XOMEvent* event);
  static void ContextDestroyCB(XOMEvent* event);
  static void ContextDataMappingCB(XOMEvent* event);
  static void MenuCB(XOMEvent* event);
  static void TViewTableCellEditCB(XOMEvent* event);
  static void TViewTableColorChangeCB(XOMEvent* event);
  void BuildWindow();
  void BuildMenus();
  void AddContextCallbacks();
  void RemoveContextCallbacks();
  void HandleNewContextFile();
  void ConstructFileNode(FILE* file);
  void AddItems(FBNode* node, YXTTreeItem* parentItem);
  void DeleteTree();
  void ShowTitle(const char* text);
  void DeleteFile(FBFileNode* node);
  // Rebuilds the tree from the file and shows the node at the metadata
  // address (layer type, number) selected, when there is one.
  void RebuildAndSelect(int layerType, int number, int nodeType);

  WUXParent* parent;
  Context_t* context = nullptr;
  WUXWindow* window = nullptr;
  YXTTree* tree = nullptr;
  YXTTreeItem* rootItem = nullptr;
  WUXLabel* titleLabel = nullptr;
  YXTTViewTable* table = nullptr;
  WUXMenuItem *exportItem = nullptr, *importItem = nullptr, *linkItem = nullptr;
  WUXMenuItem *deleteItem = nullptr, *refreshItem = nullptr, *clearItem = nullptr, *collapseItem = nullptr;
  WUXMenuItem *createLUTItem = nullptr, *createPCTItem = nullptr, *createTextItem = nullptr;
  WUXMenuItem *addMetaItem = nullptr, *deleteMetaItem = nullptr;
  WUXMenuItem *deleteLayersItem = nullptr, *deleteOverviewsItem = nullptr, *pyramidsItem = nullptr;
  std::vector<FBFileNode*> fileNodes;
  FBNode* current = nullptr;
  int showGeoSegments = 0;
  int closing = 0;
};

// A tree item that shows one node and goes when the node goes.
class FBTreeItem : public YXTTreeItem {
 public:
  FBTreeItem(YXTTreeItem* parent, FBMainPanel* panel, FBNode* node);
  FBTreeItem(YXTTree* tree, FBMainPanel* panel, const char* name);
  ~FBTreeItem() override;
  void ActionWhenSelected(YXTTIRelPosition) override;
  int HasReferenceEqualTo(void* reference) override { return node && reference == node; }
  FBNode* GetNode() const { return node; }

 private:
  static void NodeGoneCB(XOMEvent* event);
  FBMainPanel* panel;
  FBNode* node = nullptr;
};

// Whether the selected nodes can all be deleted: channels whose driver can
// delete channels and which are not write-locked, and segments of a native
// file other than georeferencing, all in a file open for update.
ZYQ_API int CanDeleteLayers(const std::vector<FBNode*>& selection);
// Whether every selected node is an overview node of a writable native file.
ZYQ_API int SelectionIsOverviews(const std::vector<FBNode*>& selection);
// Whether the file is native, writable and has at least one overview.
ZYQ_API int FBFileHasOverviews(FILE* file);

// The program's File Utility: made on first use, bound to the context
// (or to "FUtilityDefault" when none is given) and raised.
ZYQ_API FBMainPanel* OpenFileBrowser(Context_t* context);
// The panel while it exists, else null.
ZYQ_API FBMainPanel* GetFileBrowser();
