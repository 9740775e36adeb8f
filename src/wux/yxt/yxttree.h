// Trees: items (text, optional icon and check box, children, expanded or
// collapsed) drawn as rows into one double-buffered pixmap with connecting
// lines and expander boxes. The program's node classes derive from the item
// and learn of the user's actions through its hooks.
#pragma once

#include <cstdint>
#include <vector>

#include "base/xom/color.h"
#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/wuxapi.h"

class ImageContainer;
class ImageInfo;
class WUXDrawContext;
class WUXPixmap;
class WUXRegion;
class WUXPixmapEditor;
class WUXPopupItem;
class WUXScrollBar;
class WUXToolTip;
class YXTTree;

enum YXTTreeResKey : int {
  YXTResSelectColor = 3000,
  YXTResEditColor = 3001,
  YXTResValidParentColor = 3002,
  YXTResBoxColor = 3003,
  YXTResSignColor = 3004,
  YXTResLineColor = 3005,
  YXTResSelectedTextColor = 3006,
  YXTResNormalTextColor = 3007,
  YXTResCellHeight2 = 3008,
  YXTResDragAndDropMode = 3009,
  YXTResBoxToIcon = 3010,
  YXTResIconToText = 3011,
  YXTResBoxSize = 3012,
  YXTResChildIndent = 3013,
  YXTResItemSpacing = 3014,
  YXTResImageName = 3015,
  YXTResDisplayable = 3016,
  YXTResShowCheckBox = 3017,
  YXTResMultiCheckAction = 3018,
  YXTResUseCheckMark = 3019,
  YXTResCheckMarkColor = 3020,
  YXTResInitialState = 3022,
  // Never registered: it reaches an item only through lists built entry by
  // entry.
  YXTResDormant = 3023,
  YXTResDashLine = 3024,
  YXTResReadOnly = 3025,
  YXTResImageAlignment = 3026,
  YXTResImageXSize = 3027,
  YXTResDormantUnfocused = 3028,
  YXTResDormantColor = 3029,
  YXTResDormantTextColor = 3030
};

enum YXTTreeItemState { YXTCollapsed = 0, YXTExpanded = 1 };
// The tree's mouse mode.
enum YXTTreeMode { YXTModeSafe = 0, YXTModeEdit = 1, YXTModeDrag = 2, YXTModeSelect = 3, YXTModeDragSelect = 4 };
typedef int YXTTIRelPosition;

class WUX_API YXTTreeItem : public XOMEvObject {
 public:
  // The root of the tree.
  template <class... A>
  YXTTreeItem(YXTTree* tree, const char* text, A... args) : YXTTreeItem(tree, text, MakeList(args...), 0) {}
  // A child; a null parent leaves the item unattached.
  template <class... A>
  YXTTreeItem(YXTTreeItem* parent, const char* text, A... args) : YXTTreeItem(parent, text, MakeList(args...), 0) {}
  YXTTreeItem(YXTTree* tree, const char* text, const WUXResList& resources, int);
  YXTTreeItem(YXTTreeItem* parent, const char* text, const WUXResList& resources, int);
  ~YXTTreeItem() override;

  const char* GetClassName() const override { return "YXTTreeItem"; }

  // The hooks.
  virtual int DrawOnTopOfIcon(WUXDrawContext*, XOMRect*) { return -1; }
  virtual void ActionWhenNameChanged() {}
  virtual void ActionWhenSelected(YXTTIRelPosition) {}
  virtual void ActionWhenUnSelected() {}
  virtual void ActionWhenCollapsed() {}
  virtual void ActionWhenExpanded() {}
  virtual void ActionWhenChecked() {}
  virtual void ActionWhenUnChecked() {}
  virtual int CompareItems(YXTTreeItem*) { return 0; }
  // Whether the item stands for what the reference points to; the tree's
  // FindItemWithReference asks every item.
  virtual int HasReferenceEqualTo(void*) { return 0; }
  virtual const char* GetEditText() { return text; }
  virtual int IsValidParent(YXTTreeItem*) { return 0; }
  virtual int IsValidLink(YXTTreeItem*) { return 0; }
  virtual int IsValidName(char*&) { return 1; }
  virtual void ActionWhenDragged() {}
  virtual int ActionWhenDropped(YXTTreeItem*) { return 1; }
  virtual void ActionWhenLinked(YXTTreeItem*) {}
  virtual int ActionWhenDroppedInBetween(YXTTreeItem*, YXTTreeItem*) { return 1; }
  virtual void ActionWhenEnterKey() {}
  virtual void ActionWhenDoubleClicked() {}
  virtual void ActionWhenDeleteKey() {}
  // The menu hooks store the menu they build in popupMenu.
  virtual void BuildPopupMenu() {}
  virtual void BuildMultiSelectionPopupMenu() {}
  virtual void BuildDraggingPopupMenu() {}
  virtual void BuildMultiDraggingPopupMenu() {}

  template <class... A>
  void Change(int firstKey, A... args) {
    Change(WUXResList(firstKey, args...));
  }
  void Change(const WUXResList& resources);

  void Add(YXTTreeItem* child, int index);
  void Remove(YXTTreeItem* child);
  YXTTreeItem* GetItem(int index) const;
  int GetIndex(const YXTTreeItem* child) const;
  int GetCount() const { return static_cast<int>(children.size()); }
  YXTTreeItem* FindImmediateChildByText(const char* text) const;
  // New null-terminated arrays (free() them).
  YXTTreeItem** GetAllChildrenUnderneath(int* count) const;
  YXTTreeItem** GetAllCheckedChildren(int* count) const;
  YXTTreeItem** GetImmediateCheckedChildren(int* count) const;

  // The item's parent re-sorts its children and the tree rebuilds at its
  // next draw.
  void ForceRehashOfTree();

  void SetState(YXTTreeItemState state, int redraw);
  YXTTreeItemState GetState() const { return state; }
  void BoxRegionCB() { SetState(state == YXTExpanded ? YXTCollapsed : YXTExpanded, 1); }
  void ExpandParents();
  int SetVisible(int v);
  int IsVisible() const { return visible; }
  void SetDisplayable(int d);
  int IsDisplayable() const { return displayable; }
  int GetTotalVisible() const { return totalVisible; }

  void SetChecked(int checked, int notify);
  int IsChecked() const { return checked; }
  void CheckMarkRegionCB();
  void SetSensitive(int on, unsigned mask);
  unsigned IsSensitive(unsigned mask) const { return sensitivity & mask; }

  void LinkToNewImage(const char* name);
  ImageInfo* GetImage() const { return image; }
  const char* GetCurrentImageFile() const { return imageFile; }
  ImageContainer* GetImageContainer() const { return container; }

  void SetText(const char* text, int notify);
  const char* GetText() const { return text; }
  void SetSelected(int selected, YXTTIRelPosition position);
  int IsSelected() const { return selected; }
  // Selects the item as a click with the modifier would, expanding its
  // ancestors first when it is hidden.
  void SelectAndHighligth(int modifier);
  void SetEditable(int on) { editable = on != 0; }
  int IsEditable() const { return editable; }
  // Starts the in-place editor on the item's text.
  void EditText();
  // Ends the edit: commits the editor's text when it is a new, valid name.
  void EditTextChangeCB();
  int MouseInEditRegion(int x, int y);
  WUXPixmapEditor* GetEditor() const { return editor; }
  int GetTreeMode() const { return editFlag; }
  int IsValidParentShown() const { return validParent; }
  int IsValidLinkShown() const { return validLink; }
  int IsInsideBBox() const { return insideBox; }
  // (x, y) in the tree's pixmap.
  void PopupMenu(int x, int y, int dragging, int multiple);

 protected:
  WUXPopupItem* popupMenu = nullptr;

 public:
  YXTTreeItem* GetParent() const { return parent; }
  YXTTree* GetTree() const { return tree; }
  int GetLevel() const { return level; }
  int GetVisibleIndex() const { return visibleIndex; }
  int GetXPos() const { return bbox.x; }
  int GetYPos() const { return bbox.y; }
  int GetXSize() const { return bbox.width; }
  int GetYSize() const { return bbox.height; }
  const XOMRect& GetTextRect() const { return textRect; }
  const XOMRect& GetCheckRect() const { return checkRect; }
  int IsDrawn() const { return drawn; }
  int IsLast() const { return last; }
  int IsRoot() const { return root; }
  int IsDormant() const { return dormant; }
  WUXRegion* GetBoxRegion() const { return boxRegion; }
  WUXRegion* GetCheckRegion() const { return checkRegion; }
  WUXRegion* GetTextRegion() const { return textRegion; }
  unsigned GetSensitivity() const { return sensitivity; }
  int GetBoxToIconGap() const { return boxToIcon; }
  int GetIconToTextGap() const { return iconToText; }
  const XOMColor* GetOwnColor(int key) const;

 protected:
  void SortChildren();

 private:
  friend class YXTTree;
  template <class... A>
  static WUXResList MakeList(A... args) {
    RegisterKeys();
    return WUXResList(wuxKeyFromList, args..., wuxEnd);
  }
  static void RegisterKeys();
  void CommonSetUp(const char* text);
  void SetResources(const WUXResList& resources);
  int ApplyVariable(const WUXResList& resources, int atConstruction);
  int ChangeImage(const char* name);
  void Expand();
  void Collapse();
  void ForgetTree();
  void DisableRegions();
  int Visible() const { return visible && displayable; }
  int TreeBoxToIcon() const;
  int TreeIconToText() const;
  const XOMColor& Color(int key) const;
  // Drawing into the tree's pixmap.
  void Draw(WUXDrawContext* dc, int y, int x, const std::vector<uint32_t>& levels, int indent, int box, int cell,
            int spacing, int sign);
  int DrawExpander(WUXDrawContext* dc, int y, int x, int box, int cell, int spacing, int sign);
  int DrawCheckBox(WUXDrawContext* dc, int y, int x, int box, int cell, int spacing);
  void DrawTick(WUXDrawContext* dc, int x, int top, int box);
  int DrawIcon(WUXDrawContext* dc, int y, int x, int cell, int spacing);
  void DrawTextPart(WUXDrawContext* dc, int y, int x, int cell, int spacing);
  void UpdateText(int clear);
  void CreateSelectionRegion();
  void RedrawFromBox();
  void UpdateImageAndText();
  // Appends the item and its subtree to the tree's flat list.
  void GetChildrenAndAddToTree(std::vector<YXTTreeItem*>* list);
  // The tree's image container went: the item shows no image from now on.
  void ForgetImageContainer();
  void MarkLastChild();
  WUXRegion* PlaceRegion(WUXRegion* region, const char* name, const XOMRect& r, XOMEventCallback cb, int code);
  static void BoxPressCB(XOMEvent* event);
  static void CheckPressCB(XOMEvent* event);
  static void TextRegionCB(XOMEvent* event);
  static void ToolTipManagerCB(XOMEvent* event);
  void HideToolTip(int dropEvents);
  static void EditorDoneCB(XOMEvent* event);
  void StartEditor();
  void DropEditor();

  YXTTreeItem* parent = nullptr;
  YXTTree* tree = nullptr;
  std::vector<YXTTreeItem*> children;
  int32_t totalVisible = 0;
  ImageInfo* image = nullptr;
  ImageContainer* container = nullptr;
  char* imageFile = nullptr;
  WUXRegion* boxRegion = nullptr;
  XOMRect bbox{-1, -1, -1, -1};
  WUXRegion* checkRegion = nullptr;
  XOMRect checkRect{-1, -1, -1, -1};
  int checked = 0;
  int showCheckBox = 1;
  char* text = nullptr;
  XOMRect textRect{-1, -1, -1, -1};
  int32_t rowY = -1, boxX = -1;
  int32_t iconToText = -1, boxToIcon = -1;
  int32_t iconX = -1, iconY = -1;
  int32_t level = 0;
  int32_t visibleIndex = -1;
  int remakeOnDelete = 1;
  YXTTreeItemState state = YXTExpanded;
  int root = 0, displayable = 1, editable = 1, visible = 0;
  int selected = 0, last = 0, drawn = 0, childrenChanged = 0, dormant = 0;
  unsigned sensitivity = 1;
  XOMColor* colors[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};  // 3000, 3002, 3006, 3007, 3020
  WUXRegion* textRegion = nullptr;
  WUXPixmapEditor* editor = nullptr;
  int validParent = 0, validLink = 0, insideBox = 0, editFlag = 0;
  int32_t relX = -1, relY = -1;
};

class WUX_API YXTTree : public WUXArea {
 public:
  template <class... A>
  YXTTree(WUXParent* parent, const char* name, A... args) : YXTTree(parent, name, MakeList(args...), 0) {}
  YXTTree(WUXParent* parent, const char* name, const WUXResList& resources, int);
  ~YXTTree() override;

  const char* GetClassName() const override { return "YXTTree"; }
  int GetClassIndex() const override { return 37; }
  void Resize(int width, int height) override;
  void SetVisible(int on) override;

  template <class... A>
  void Change(int firstKey, A... args) {
    Change(WUXResList(firstKey, args...));
  }
  void Change(const WUXResList& resources);

  void SetRoot(YXTTreeItem* item);
  YXTTreeItem* GetRoot() const { return root; }
  void Draw();
  void Expose();
  void RemakeTree();
  void RemakeTreeCB() { stable = 0; }
  void RedrawCB(const YXTTreeItem* item, int rows);
  void VScrollUntilDrawn(YXTTreeItem* item);
  void MakeChildrenVisible(YXTTreeItem* item, int redraw);

  YXTTreeItem* GetItem(int index) const;
  int GetIndex(const YXTTreeItem* item) const;
  YXTTreeItem** GetChildren(int* count);
  // The first item, root first and each item before its children, whose
  // HasReferenceEqualTo accepts the reference; none for a null reference.
  YXTTreeItem* FindItemWithReference(void* reference) const;
  int GetMaxLength() const { return widest; }

  WUXPixmap* GetPixmap() const { return pixmap; }
  WUXDrawContext* GetDrawingContext() const { return context; }
  ImageContainer* GetImageContainer() const { return container; }
  WUXScrollBar* GetVScrollBar() const { return vBar; }
  WUXScrollBar* GetHScrollBar() const { return hBar; }
  int GetCellHeigth() const { return cellHeight; }
  int GetItemSpacing() const { return spacing; }
  int GetChildIndent() const { return indent; }
  int GetIconToText() const { return iconToText; }
  int GetBoxToIcon() const { return boxToIcon; }
  int GetBoxSize() const { return boxSize; }
  int GetImageAlignment() const { return imageAlign; }
  int GetImageXSize() const { return imageXSize; }
  int GetMultiCheckAction() const { return multiCheck; }
  int UseCheckMark() const { return useCheckMark; }
  int UseDashLine() const { return dashLine; }
  int GetRowsPerPage() const { return rowsPerPage; }
  int GetVisibleRows() const { return visibleRows; }
  int GetFirstRow() const { return firstRow; }
  int GetRedrawCount() const { return redraws; }
  void SetInCheckMarkRegion(int in) { inCheckRegion = in; }
  XOMColor GetBackground() const;
  const XOMColor& GetTreeColor(int key) const;
  // The selected items in the order selected, null-terminated; none when
  // nothing is selected.
  YXTTreeItem** GetSelection();
  int GetSelectionCount() const { return static_cast<int>(selection.size()); }
  YXTTreeItem* GetCurrentItem() const { return current; }
  void FlushSelection(YXTTreeItem* except);
  void RemoveDeletedItemFromSelection(YXTTreeItem* item);
  void SelectAndHighligth(YXTTreeItem* item, int modifier);
  void SetAlternateSelectionLook(int on);
  // The mouse and keyboard state machine: pointer codes 200-202 and 223
  // with the pixmap position, 208 with the key in place of x, 205 and 209
  // from an item's text region.
  void MouseEventCB(int code, int rightPress, int x, int y, int modifier, YXTTreeItem* item);
  YXTTreeMode GetMode() const { return mode; }
  YXTTreeItem* GetDropTarget() const { return dropTarget; }
  int GetDropPosition() const { return dropPosition; }
  void PrepareToEdit(YXTTreeItem* item);
  void TerminateEdition();
  YXTTreeItem* GetItemToEdit() const { return itemToEdit; }
  YXTTreeItem* IsMouseInsideItem(int x, int y);
  void CopySelection();
  // The tree's own menu at (x, y) of the pixmap.
  void PopupMenu(int x, int y);
  virtual void BuildPopupMenu() {}
  // Auto-scrolling while a drag or a rubber band reaches an edge of the
  // pixmap; the code is the edge region's Enter or Leave.
  void TopRegionCB(int code, int) { EdgeScroll(0, code); }
  void BottomRegionCB(int code, int) { EdgeScroll(1, code); }
  void LeftRegionCB(int code, int) { EdgeScroll(2, code); }
  void RightRegionCB(int code, int) { EdgeScroll(3, code); }
  WUXToolTip* GetToolTip() const { return toolTip; }
  WUXRegion* GetEdgeRegion(int edge) const { return edge >= 0 && edge < 4 ? edges[edge] : nullptr; }
  int GetHorizontalOffset() const { return hOffset; }

 protected:
  WUXPopupItem* popupMenu = nullptr;
  void AddToSelection(YXTTreeItem* item, YXTTIRelPosition position);
  void RemoveFromSelection(YXTTreeItem* item);
  void UpdateSelection(int modifier, YXTTreeItem* item);
  void SetItemToEdit(YXTTreeItem* item);

 private:
  friend class YXTTreeItem;
  template <class... A>
  static WUXResList MakeList(A... args) {
    RegisterKeys();
    return WUXResList(wuxKeyFromList, args..., wuxEnd);
  }
  static void RegisterKeys();
  void ApplyVariable(const WUXResList& resources);
  void UpdateVSB(int value);
  void UpdateHSB();
  void MakeScrollBars();
  void FitBars();
  void DashedLine(int x1, int y1, int x2, int y2);
  void Line(int key, int x1, int y1, int x2, int y2);
  static void RealizedCB(XOMEvent* event);
  static void ImageContainerDeletedCB(XOMEvent* event);
  static void ExposeCB(XOMEvent* event);
  static void BarCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);
  static void PixmapMouseCB(XOMEvent* event);
  static void PixmapKeyCB(XOMEvent* event);
  static void FocusCB(XOMEvent* event);
  void RebuildSelection();
  void SelectFromTo(int first, int last, YXTTreeItem* item);
  void HighlightItemsInBBox(int x0, int y0, int x1, int y1, int modifier);
  void SelectTheCorrectItem(int key, int modifier);
  void SelectItem(int up, int modifier, int count);
  void SelectFirstItem(int first, int modifier);
  void OpenParentOrMove(int right);
  void TypeAhead(char c);
  YXTTreeItem* FindItemWithFirstLetter(char c);
  void VerifyIndex(YXTTreeItem* item);
  void Press(int x, int y, int modifier, YXTTreeItem* item);
  void Motion(int x, int y, int modifier);
  void Release(int x, int y, int modifier, YXTTreeItem* item);
  void DoublePress(int x, int y, int modifier);
  void RightRelease(int x, int y);
  // The menu a right click would open, asked for from the keyboard: shown
  // below the selected item, or at the top of the tree without one.
  void KeyboardPopupMenu();
  void ClearDropDisplay();
  void ForgetItem(YXTTreeItem* item);
  void FitEdgeRegions();
  static void EdgeRegionCB(XOMEvent* event);
  void EdgeScroll(int edge, int code);
  void EnterItem(YXTTreeItem* item);
  void LeaveItem(YXTTreeItem* item);
  void PrepareDragging(int x, int y);
  void DrawSelectionBBox(int x, int y);
  void MoveSelection(int x, int y);
  void DrawDropLine(YXTTreeItem* item, int y, int force);
  void DrawDraggingBBox(int x, int y);
  void Invert(int on);
  void SetHighlight(YXTTreeItem* item, int parentOn, int linkOn);

  YXTTreeItem* root = nullptr;
  std::vector<YXTTreeItem*> flat;
  int32_t visibleRows = 0;
  std::vector<YXTTreeItem*> selection;
  std::vector<YXTTreeItem*> terminated;  // what GetSelection hands out
  int selectionMade = 0, dormantLook = 0;
  YXTTreeItem* current = nullptr;
  YXTTreeItem* dropTarget = nullptr;
  YXTTreeItem* underPointer = nullptr;
  YXTTreeItem* itemToEdit = nullptr;
  YXTTreeItem* lineItem = nullptr;      // the item the drop line stands at
  YXTTreeItem* pressHandled = nullptr;  // a programmatic press already selected it
  YXTTreeItem* hovered = nullptr;       // under the pointer during a drag
  int32_t lineY = -1;
  WUXRegion* edges[4] = {nullptr, nullptr, nullptr, nullptr};  // top, bottom, left, right
  WUXToolTip* toolTip = nullptr;
  static void ToolTipGoneCB(XOMEvent* event);
  // The screen point of a pixmap point.
  void ToScreen(int* x, int* y) const;
  YXTTreeMode mode = YXTModeSafe;
  int32_t lastX = 0, lastY = 0, bandX = 0, bandY = 0, dropPosition = -1;
  int inItem = 0, rightButton = 0;
  char* typed = nullptr;
  double lastKeyTime = 0;
  WUXPixmap* pixmap = nullptr;
  WUXDrawContext* context = nullptr;
  ImageContainer* container = nullptr;
  XOMColor colors[31];  // by key - 3000; key 1 and 14 kept apart
  XOMColor background{255, 255, 255};
  XOMColor foreground{0, 0, 0};
  WUXScrollBar* hBar = nullptr;
  WUXScrollBar* vBar = nullptr;
  int32_t firstRow = 0, lastDrawn = -1, rowsPerPage = 1, widest = 100;
  int stable = 0, barsHidden = 0, inCheckRegion = 0, inBox = 0, exposed = 0;
  int dragMode = -1;
  int32_t cellHeight = 21, boxSize = 13, indent = 17, spacing = 2, iconToText = 5, boxToIcon = 5, hOffset = 0;
  int32_t yCursor = 10;
  int resizePolicy = 3, barPolicy = 2, selectPolicy = 1, editing = 1;
  int useCheckMark = 0, dashLine = 1, imageXSize = -1, imageAlign = 0, multiCheck = 1, dormantUnfocused = 0;
  int hasCheckColor = 1;
  std::vector<uint32_t> levels;  // grows with the deepest level drawn
  int redraws = 0;
};
