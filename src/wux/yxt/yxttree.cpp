// Tree items (construction, children, expand and collapse, check boxes,
// text and icon, each row's drawing and regions) and the tree (its colours,
// root, the drawing of the visible rows, scroll bars and resizing).
#include "wux/yxt/yxttree.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/imperror.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/xom/dispatcher.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/pixmapeditor.h"
#include "wux/region.h"
#include "wux/scrollbar.h"
#include "wux/titlebar.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace {

// A colour's position here is also its index in an item's colors array, so ApplyVariable,
// GetOwnColor and DrawCheckBox, which reads colors[4] directly, depend on this order.
const int kItemColorKeys[5] = {YXTResSelectColor, YXTResValidParentColor, YXTResSelectedTextColor,
                               YXTResNormalTextColor, YXTResCheckMarkColor};

// Returns a strdup copy that the holder must release with free, not delete. Null stays null.
char* Copy(const char* text) { return text ? strdup(text) : nullptr; }

// Gives the caller its own heap copy of the colour in the list, or null when the key is absent.
// Null in an item's slot means that Color falls back to the tree's colour.
XOMColor* NewColor(const WUXResList& list, int key) {
  const auto* c = static_cast<const XOMColor*>(list.GetPtr(key, nullptr));
  return c ? new XOMColor(*c) : nullptr;
}

// Keeps the box odd, so that it has a middle pixel for the lines and the sign, and inside the row.
// With a cell of 21, 12 becomes 11, and 6 becomes 5 and then 13. With a cell of 9, 13 is cut to 7.
// The result stays odd because ApplyVariable keeps the cell height odd and at least 9.
int BoxFrom(int box, int cell) {
  if (box % 2 == 0) --box;
  if (box < 7) box = 13;
  if (box > cell - 2) box = cell - 2;
  return box;
}

// The array comes from calloc and belongs to the caller, who releases it with free; the items in
// it still belong to the tree. The extra zeroed slot ends the list with a null pointer, so an
// empty list gives an array holding just that.
YXTTreeItem** ToArray(const std::vector<YXTTreeItem*>& items, int* count) {
  auto** array = static_cast<YXTTreeItem**>(calloc(items.size() + 1, sizeof(YXTTreeItem*)));
  std::copy(items.begin(), items.end(), array);
  if (count) *count = static_cast<int>(items.size());
  return array;
}

// Walks depth first, so a parent comes before its descendants. With checkedOnly an unchecked child
// is left out, but a deep walk still goes below it and can pick up its checked descendants.
void Collect(const YXTTreeItem* item, std::vector<YXTTreeItem*>* out, bool checkedOnly, bool deep) {
  for (int i = 0; i < item->GetCount(); ++i) {
    YXTTreeItem* child = item->GetItem(i);
    if (!checkedOnly || child->IsChecked()) out->push_back(child);
    if (deep) Collect(child, out, checkedOnly, deep);
  }
}

// -1 and none when the tree shows no check boxes or there are no children.
YXTTreeItem** CheckedChildren(const YXTTreeItem* item, bool deep, int* count) {
  // The count tells two cases apart: -1 with a null pointer when check marks don't apply, and 0
  // with an empty array when there are children but none is checked.
  if (count) *count = -1;
  if (!item->GetTree() || !item->GetTree()->UseCheckMark() || item->GetCount() == 0) return nullptr;
  std::vector<YXTTreeItem*> found;
  Collect(item, &found, true, deep);
  return ToArray(found, count);
}

}  // namespace

// --- items: construction -----------------------------------------------------------

void YXTTreeItem::RegisterKeys() {
  // The keys need registering once per process, so later calls return at once. The tree's keys are
  // registered along with the item's own.
  static int done = 0;
  if (done) return;
  done = 1;
  YXTTree::RegisterKeys();
  WUXResList::RegisterResource(YXTResImageName, WUXResPointer);
  WUXResList::RegisterResource(YXTResDisplayable, WUXResInt);
  WUXResList::RegisterResource(YXTResShowCheckBox, WUXResInt);
  WUXResList::RegisterResource(YXTResInitialState, WUXResInt);
}

// Builds the root item. CommonSetUp comes after tree is set because it looks at the tree's tool
// tip, and the level is set last because it depends on displayable, which SetResources reads.
YXTTreeItem::YXTTreeItem(YXTTree* owner, const char* label, const WUXResList& resources, int) {
  tree = owner;
  container = owner ? owner->GetImageContainer() : nullptr;
  root = 1;
  editable = 0;
  CommonSetUp(label);
  if (tree) tree->SetRoot(this);
  SetResources(resources);
  // A root that isn't displayed gets level -1, so its children come out at level 0 and are drawn
  // without indentation.
  level = displayable ? 0 : -1;
}

// Builds an item below another one, taking over its tree and image container. Both must be set
// before CommonSetUp and SetResources, which use them for the tool tip callbacks and the icon.
YXTTreeItem::YXTTreeItem(YXTTreeItem* owner, const char* label, const WUXResList& resources, int) {
  parent = owner;
  if (owner) {
    tree = owner->GetTree();
    container = owner->container;
    level = owner->level + 1;
  }
  CommonSetUp(label);
  if (!owner) return;
  owner->Add(this, -1);
  // A child of a collapsed owner starts collapsed too. This precedes SetResources so that an
  // explicit YXTResInitialState can still override it.
  if (owner->state == YXTCollapsed) state = YXTCollapsed;
  SetResources(resources);
}

void YXTTreeItem::CommonSetUp(const char* label) {
  // The item keeps its own copy of the looked-up text, which SetText replaces and the destructor
  // frees.
  text = Copy(NLSLookup(label ? label : "@@Unnamed"));
  if (tree && tree->toolTip) {
    AddCallback(WUXPopupEvent::Code, ToolTipManagerCB, EvLow, this, nullptr);
    AddCallback(WUXPopdownEvent::Code, ToolTipManagerCB, EvLow, this, nullptr);
  }
}

void YXTTreeItem::SetResources(const WUXResList& resources) {
  displayable = resources.GetInt(YXTResDisplayable, 1) != 0;
  showCheckBox = resources.GetInt(YXTResShowCheckBox, 1) != 0;
  if (resources.Exist(YXTResInitialState)) state = resources.GetInt(YXTResInitialState, 1) ? YXTExpanded : YXTCollapsed;
  ApplyVariable(resources, 1);
  if (parent && parent->state == YXTExpanded && parent->visible) {
    // SetVisible returns early when the value doesn't change, so the flag is cleared first to make
    // the call do its work. An item that isn't displayable stays invisible, as SetVisible refuses
    // it.
    visible = 0;
    SetVisible(1);
  }
}

// Shared by construction and Change. Colours and gaps are replaced as a whole: one missing from
// the list goes back to null or -1, which means the tree's value. The dormant flag and the icon,
// in contrast, keep their present value when the list doesn't name them.
int YXTTreeItem::ApplyVariable(const WUXResList& resources, int atConstruction) {
  for (int i = 0; i < 5; ++i) {
    delete colors[i];
    colors[i] = NewColor(resources, kItemColorKeys[i]);
  }
  boxToIcon = resources.GetInt(YXTResBoxToIcon, -1);
  iconToText = resources.GetInt(YXTResIconToText, -1);
  if (resources.Exist(YXTResDormant)) dormant = resources.GetInt(YXTResDormant, 0) != 0;
  const auto* name = static_cast<const char*>(resources.GetPtr(YXTResImageName, nullptr));
  if (name && container) ChangeImage(name);
  (void)atConstruction;
  return 1;
}

void YXTTreeItem::Change(const WUXResList& resources) {
  // Only a row now on the page is repainted. Any other row shows the new values when Draw next
  // reaches it.
  if (ApplyVariable(resources, 0) && Visible() && drawn) RedrawFromBox();
}

// Cuts the item's ties in order: editor, the tree's pointers to it, its parent, regions and icon,
// and then its children. Only the item on which the deletion began has the tree rebuilt and
// redrawn, because children are deleted with remakeOnDelete off. After ForgetTree the tree is null
// and those steps are skipped.
YXTTreeItem::~YXTTreeItem() {
  if (tree) {
    if (tree->itemToEdit == this) {
      // The edited item goes: its editor goes with it, nothing is committed.
      DropEditor();
      editFlag = 0;
    } else {
      tree->TerminateEdition();
    }
    tree->ForgetItem(this);
  }
  if (popupMenu) popupMenu->RequestDeferredDelete();
  popupMenu = nullptr;
  HideToolTip(0);
  free(text);
  text = nullptr;
  // The parent must drop its pointer before the rebuild below, which would otherwise walk into
  // this dying item.
  if (parent) parent->Remove(this);
  for (WUXRegion** r : {&boxRegion, &checkRegion, &textRegion}) {
    if (*r) {
      (*r)->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
      if (tree) (*r)->DestroyNow();
    }
    *r = nullptr;
  }
  if (container && image) container->Release(image->GetName());
  image = nullptr;
  // Children go last first, without a rebuild of the tree for each.
  while (!children.empty()) {
    YXTTreeItem* child = children.back();
    // The child leaves the list and loses its parent pointer before it is deleted, so its
    // destructor doesn't call Remove on this item while the loop is running.
    children.pop_back();
    child->remakeOnDelete = 0;
    child->childrenChanged = 0;
    child->parent = nullptr;
    child->level = 0;
    delete child;
  }
  if (tree && selected) tree->RemoveDeletedItemFromSelection(this);
  if (tree && remakeOnDelete) {
    // The tree must lose its root before Draw, or the rebuild would start from an item that is
    // being destroyed.
    if (root) tree->SetRoot(nullptr);
    tree->RemakeTreeCB();
    tree->Draw();
  }
  for (XOMColor*& c : colors) {
    delete c;
    c = nullptr;
  }
  free(imageFile);
}

// The tree tells its items itself when it goes: one registration per item
// on the tree would make building and tearing down a large tree cost the
// square of its size.
void YXTTreeItem::ForgetTree() {
  tree = nullptr;
  container = nullptr;
  image = nullptr;
  boxRegion = checkRegion = textRegion = nullptr;
  for (YXTTreeItem* child : children) child->ForgetTree();
}

void YXTTreeItem::ForgetImageContainer() {
  container = nullptr;
  // The images were the container's.
  image = nullptr;
  for (YXTTreeItem* child : children) child->ForgetImageContainer();
}

// Setting childrenChanged on the parent makes the next rebuild sort this item's siblings again, in
// the drag modes that sort. Use it when something that CompareItems looks at has changed.
void YXTTreeItem::ForceRehashOfTree() {
  if (parent) parent->childrenChanged = 1;
  if (tree) tree->RemakeTreeCB();
}

// --- items: children ------------------------------------------------------------------

void YXTTreeItem::Add(YXTTreeItem* child, int index) {
  // Does nothing without a tree, for a null child, or for a child already in the list, so an item
  // can't be entered twice under the same parent.
  if (!tree || !child || GetIndex(child) >= 0) return;
  // A negative or too large index means append.
  if (index < 0 || index > GetCount()) index = GetCount();
  children.insert(children.begin() + index, child);
  child->parent = this;
  // The next rebuild may sort the children, so the index given here is final only if the
  // comparison finds the siblings equal or the drag mode leaves them unsorted.
  childrenChanged = 1;
  tree->RemakeTreeCB();
}

// Takes the child out of the list without deleting it or clearing its parent pointer. The caller
// decides what becomes of it. An item that isn't a child here is ignored.
void YXTTreeItem::Remove(YXTTreeItem* child) {
  const int index = GetIndex(child);
  if (index < 0) return;
  children.erase(children.begin() + index);
  childrenChanged = 1;
  if (tree) tree->RemakeTreeCB();
}

YXTTreeItem* YXTTreeItem::GetItem(int index) const {
  return index >= 0 && index < GetCount() ? children[index] : nullptr;
}

int YXTTreeItem::GetIndex(const YXTTreeItem* child) const {
  for (int i = 0; i < GetCount(); ++i)
    if (children[i] == child) return i;
  return -1;
}

// Both sides go through NLSLookup and are compared without regard to case. The first match in
// child order wins, and grandchildren aren't searched.
YXTTreeItem* YXTTreeItem::FindImmediateChildByText(const char* wanted) const {
  if (!wanted) return nullptr;
  const char* looked = NLSLookup(wanted);
  for (YXTTreeItem* child : children)
    if (child->text && strcasecmp(NLSLookup(child->text), looked) == 0) return child;
  return nullptr;
}

// Lists the whole subtree without this item, parents before their children, whether visible or
// not. The caller frees the array. With no children the result is null and the count 0.
YXTTreeItem** YXTTreeItem::GetAllChildrenUnderneath(int* count) const {
  if (count) *count = 0;
  if (!tree || children.empty()) return nullptr;
  std::vector<YXTTreeItem*> all;
  Collect(this, &all, false, true);
  return ToArray(all, count);
}

YXTTreeItem** YXTTreeItem::GetAllCheckedChildren(int* count) const { return CheckedChildren(this, true, count); }

YXTTreeItem** YXTTreeItem::GetImmediateCheckedChildren(int* count) const { return CheckedChildren(this, false, count); }

void YXTTreeItem::SortChildren() {
  // Stable: siblings that compare equal keep the order the owner gave them
  // (the base comparison finds every pair equal).
  std::stable_sort(children.begin(), children.end(),
                   [](YXTTreeItem* a, YXTTreeItem* b) { return a->CompareItems(b) < 0; });
  childrenChanged = 0;
}

// --- items: state -------------------------------------------------------------------------

void YXTTreeItem::MarkLastChild() {
  for (YXTTreeItem* child : children) child->last = 0;
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->displayable) {
      (*it)->last = 1;
      break;
    }
}

// Shows the children and adds the rows gained to this item's and its ancestors' totals. It must be
// called on a collapsed item, as SetState and ExpandParents do, because SetVisible returns 0 for a
// child that is already visible and the sum would come out too small.
void YXTTreeItem::Expand() {
  int sum = 0;
  for (YXTTreeItem* child : children) sum += child->SetVisible(1);
  totalVisible = sum;
  for (YXTTreeItem* up = parent; up; up = up->parent) up->totalVisible += sum;
  MarkLastChild();
  state = YXTExpanded;
  ActionWhenExpanded();
}

void YXTTreeItem::Collapse() {
  int deselected = 0, sum = 0;
  // This loop runs before the children are hidden because SetVisible(0) also clears the selection,
  // and then it would no longer be known whether the event below is due.
  for (YXTTreeItem* child : children)
    if (child->selected) {
      child->SetSelected(0, 1);
      deselected = 1;
    }
  for (YXTTreeItem* child : children) sum += child->SetVisible(0);
  totalVisible = 0;
  state = YXTCollapsed;
  ActionWhenCollapsed();
  // The ancestors lose exactly the rows that went out of sight, including those of expanded
  // grandchildren, which SetVisible counts in its result.
  for (YXTTreeItem* up = parent; up; up = up->parent) up->totalVisible -= sum;
  if (deselected && tree) tree->SendEvent(new YXTSelectEvent);
}

// The rows are read at the moment they are right: before Collapse, which sets totalVisible to 0,
// and after Expand, which works it out. Closing an item with 4 visible rows passes 4, and
// RedrawCB, which sees the new state, takes visibleRows from 12 to 8.
void YXTTreeItem::SetState(YXTTreeItemState wanted, int redraw) {
  if (!tree || wanted == state) return;
  int rows;
  if (wanted == YXTCollapsed) {
    rows = totalVisible;
    Collapse();
  } else {
    Expand();
    rows = totalVisible;
    // The page is only moved here, without drawing, because the redraw that follows shows it.
    tree->MakeChildrenVisible(this, 0);
  }
  if (Visible() && redraw)
    tree->RedrawCB(this, rows);
  else
    tree->RemakeTreeCB();
}

// Returns how many rows appeared or disappeared, this one included. An expanded item with three
// leaves returns 4 and keeps 3 as its totalVisible. A collapsed one returns 1, since its children
// weren't showing. An item that isn't displayable, or already has the wanted value, returns 0 and
// its subtree is left alone.
int YXTTreeItem::SetVisible(int v) {
  v = v != 0;
  if (!displayable || visible == v) return 0;
  visible = v;
  if (!v) {
    // An edit under way on this row is ended before the row goes, so that the tree doesn't stay in
    // edit mode on a hidden item.
    if (editFlag) {
      EditTextChangeCB();
      if (tree && tree->itemToEdit == this) {
        tree->itemToEdit = nullptr;
        tree->mode = YXTModeSafe;
      }
    }
    // A hidden row must not go on taking clicks, so its regions are switched off. PlaceRegion
    // switches them on again when the row is next drawn.
    DisableRegions();
    SetSelected(0, 1);
  }
  int result = 1;
  if (state == YXTExpanded)
    for (YXTTreeItem* child : children) result += child->SetVisible(v);
  totalVisible = v ? result - 1 : 0;
  return result;
}

void YXTTreeItem::SetDisplayable(int d) {
  d = d != 0;
  if (!tree || d == displayable) return;
  const int open = parent && parent->state == YXTExpanded && parent->visible;
  int rows = 0;
  // The order differs in the two branches because SetVisible ignores an item that isn't
  // displayable: the flag must be on before the row is shown, and may go off only after the row is
  // hidden.
  if (d) {
    displayable = 1;
    if (open) rows = SetVisible(1);
  } else {
    if (open) SetVisible(0);
    displayable = 0;
  }
  // Which sibling ends the vertical line can change whenever a row joins or leaves the display.
  if (parent) parent->MarkLastChild();
  tree->RemakeTreeCB();
  if (visible && rows > 0) tree->RedrawCB(parent, rows);
}

void YXTTreeItem::ExpandParents() {
  if (!tree) return;
  int sum = 0;
  YXTTreeItem* top = nullptr;
  for (YXTTreeItem* up = parent; up; up = up->parent)
    if (up->state == YXTCollapsed) {
      up->Expand();
      sum += up->totalVisible;
      top = up;
    }
  if (top && visible) tree->RedrawCB(top, sum);
}

// Switches the regions off but keeps them, so that a row scrolling in and out of the page reuses
// the same three objects.
void YXTTreeItem::DisableRegions() {
  for (WUXRegion* r : {boxRegion, checkRegion, textRegion})
    if (r && r->IsSensitive()) r->SetSensitive(0);
}

// Changes the flag and calls the matching action, and does nothing if the value is the same, so
// the actions run on real changes only.
void YXTTreeItem::SetSelected(int on, YXTTIRelPosition position) {
  on = on != 0;
  if (on == selected) return;
  selected = on;
  if (on)
    ActionWhenSelected(position);
  else
    ActionWhenUnSelected();
}

// --- items: check box, sensitivity, text, icon -----------------------------------------

void YXTTreeItem::SetChecked(int value, int notify) {
  value = value != 0;
  if (!showCheckBox || !(sensitivity & 1u) || !tree || value == checked || !tree->GetDrawingContext()) return;
  checked = value;
  if (Visible() && drawn && checkRect.x >= 0) {
    WUXDrawContext* dc = tree->GetDrawingContext();
    dc->ClearArea(checkRect.x, checkRect.y, checkRect.width, checkRect.height);
    // DrawCheckBox moves its cursor right by 1 before it draws, so it is given checkRect.x - 1 to
    // land on the same place. For a rectangle at 40 it gets 39 and draws from 40 again.
    DrawCheckBox(dc, checkRect.y, checkRect.x - 1, tree->boxSize, tree->cellHeight, tree->spacing);
    tree->GetPixmap()->BackToFront(checkRect.x, checkRect.y, checkRect.x, checkRect.y, checkRect.width,
                                   checkRect.height);
    tree->SetInCheckMarkRegion(1);
  } else {
    // The row isn't on the page, so its old rectangle is invalidated. The next DrawCheckBox sets a
    // new one.
    checkRect.Set(-1, -1, -1, -1);
  }
  if (notify) checked ? ActionWhenChecked() : ActionWhenUnChecked();
}

// Toggles this box and then carries the change to selected siblings under the same parent. Action
// 0 stops here, 1 gives them this item's new value, 2 flips each one, and other values set only
// siblings that are visible. If this box becomes checked and two siblings are off and on, action 1
// makes them on and on, action 2 on and off.
void YXTTreeItem::CheckMarkRegionCB() {
  if (!tree || !tree->GetDrawingContext()) return;
  SetChecked(!checked, 1);
  const int action = tree->GetMultiCheckAction();
  if (!selected || action == 0 || !parent) return;
  for (YXTTreeItem* other : parent->children) {
    if (other == this || !other->selected) continue;
    if (action == 2)
      other->SetChecked(!other->checked, 1);
    else if (action == 1 || other->Visible())
      other->SetChecked(checked, 1);
  }
}

// Turns the bits in mask on or off and leaves the others: 3 with mask 1 switched off becomes 2.
// Bit 0 governs the check box. The row is repainted only if the value really changed.
void YXTTreeItem::SetSensitive(int on, unsigned mask) {
  const unsigned before = sensitivity;
  sensitivity = on ? (sensitivity | mask) : (sensitivity & ~mask);
  if (sensitivity != before && Visible() && drawn) RedrawFromBox();
}

// Replaces the text and repaints just that part of the row. The rectangles are adjusted by the
// difference in text width, so the 4 pixels of padding survive: a 40 pixel text has a 44 wide
// rectangle, and a new one of 60 makes it 64.
void YXTTreeItem::SetText(const char* newText, int notify) {
  if (!newText || !tree || !tree->GetPixmap() || (text && strcmp(text, newText) == 0)) return;
  WUXPixmap* pixmap = tree->GetPixmap();
  if (drawn && text && textRect.x >= 0) {
    int w = 0;
    WUXStringSize(pixmap, text, &w, nullptr, WUXFNormal);
    // Clears to the right edge of the pixmap while the old rectangle is still known, so that no
    // end of a longer old text stays behind.
    tree->GetDrawingContext()->ClearArea(textRect.x, textRect.y, pixmap->GetXSize() - textRect.x, textRect.height);
    textRect.width -= w;
    bbox.width -= w;
  }
  free(text);
  text = Copy(NLSLookup(newText));
  if (drawn && textRect.x >= 0) {
    int w = 0;
    WUXStringSize(pixmap, text, &w, nullptr, WUXFNormal);
    textRect.width += w;
    bbox.width += w;
    UpdateText(1);
    // The region over the row has to follow the new width.
    CreateSelectionRegion();
  }
  if (notify) ActionWhenNameChanged();
}

// Returns 1 when another name was taken up, even if its image couldn't be loaded, and 0 when there
// is no container, the name is the same apart from case, or the name is null, which removes the
// icon.
int YXTTreeItem::ChangeImage(const char* name) {
  if (!container) return 0;
  if (!name) {
    if (image) container->Release(imageFile ? imageFile : image->GetName());
    image = nullptr;
    free(imageFile);
    imageFile = nullptr;
    return 0;
  }
  if (imageFile && strcasecmp(imageFile, name) == 0) return 0;
  // The old image is released under the name it was acquired with, so this must happen before
  // imageFile is freed.
  if (image) container->Release(imageFile ? imageFile : image->GetName());
  free(imageFile);
  imageFile = nullptr;
  image = container->Acquire(name);
  if (image && !image->GetImage()) {
    // Nothing could be loaded: the row is laid out as without an icon.
    container->Release(name);
    image = nullptr;
  }
  // The name is kept only for an image that loaded. After a failure it stays null, so asking for
  // the same name again makes another attempt.
  if (image) imageFile = Copy(name);
  return 1;
}

void YXTTreeItem::LinkToNewImage(const char* name) {
  // ChangeImage also returns 0 when it removes an icon, so whether there was one is noted first.
  // Otherwise a removal would go unpainted.
  const int had = image != nullptr;
  if (ChangeImage(name) || (had && !image))
    if (drawn && Visible()) UpdateImageAndText();
}

// --- items: colours and gaps ---------------------------------------------------------

const XOMColor* YXTTreeItem::GetOwnColor(int key) const {
  // Null means either that the key isn't an item colour or that the item has no colour of its own;
  // Color treats both as a reason to ask the tree.
  for (int i = 0; i < 5; ++i)
    if (kItemColorKeys[i] == key) return colors[i];
  return nullptr;
}

const XOMColor& YXTTreeItem::Color(int key) const {
  const XOMColor* own = GetOwnColor(key);
  return own ? *own : tree->GetTreeColor(key);
}

// A negative gap means that the tree's is used, while 0 is a real value and puts the parts next to
// each other.
int YXTTreeItem::TreeBoxToIcon() const { return boxToIcon >= 0 ? boxToIcon : tree->boxToIcon; }
int YXTTreeItem::TreeIconToText() const { return iconToText >= 0 ? iconToText : tree->iconToText; }

// --- items: drawing ------------------------------------------------------------------

WUXRegion* YXTTreeItem::PlaceRegion(WUXRegion* region, const char* name, const XOMRect& r, XOMEventCallback cb,
                                    int code) {
  // The region is created at the first drawing and afterwards only moved and resized. The callback
  // is added at creation alone, since adding it at each drawing would make one press call it many
  // times.
  if (!region) {
    region = new WUXRegion(tree->GetPixmap(), name, wuxXOff, r.x, wuxYOff, r.y, wuxXSize, r.width, wuxYSize, r.height,
                           wuxEnd);
    // The text region's Enter and Leave belong to the mouse logic.
    if (cb) region->AddCallback(code, cb, EvUrgent, this, nullptr);
    return region;
  }
  // The region may have been switched off while the row was off the page, so it is made sensitive
  // again each time it is placed.
  if (!region->IsSensitive()) region->SetSensitive(1);
  if (region->GetXOff() != r.x || region->GetYOff() != r.y) region->Move(r.x, r.y);
  if (region->GetXSize() != r.width || region->GetYSize() != r.height) region->Resize(r.width, r.height);
  return region;
}

// The item was registered as the target of the callback, so the static function can hand the press
// to the right item.
void YXTTreeItem::BoxPressCB(XOMEvent* event) { static_cast<YXTTreeItem*>(event->GetTarget())->BoxRegionCB(); }

void YXTTreeItem::CheckPressCB(XOMEvent* event) { static_cast<YXTTreeItem*>(event->GetTarget())->CheckMarkRegionCB(); }

// Draws one row from left to right: each part returns the x where the next begins. The lines of
// the upper levels come first, then the expander, check box, icon and text, and last the region
// that covers icon and text.
void YXTTreeItem::Draw(WUXDrawContext* dc, int y, int x, const std::vector<uint32_t>& levels, int indent, int box,
                       int cell, int spacing, int sign) {
  // Must be set before the text is drawn, because UpdateText does nothing for a row that isn't
  // marked as drawn.
  drawn = 1;
  int cursor = x;
  const int rowH = cell + spacing;
  if (!root)
    for (int d = 0; d < level; ++d)
      if (static_cast<size_t>(d / 32) < levels.size() && (levels[d / 32] >> (d % 32) & 1u))
        tree->Line(YXTResLineColor, cursor + d * indent, y, cursor + d * indent, y + rowH);
  // Level 2 with an indent of 17 and a start of 10 puts the expander at 44. A root at level -1
  // counts as 0 and isn't shifted left.
  cursor += std::max(0, level) * indent;
  cursor = DrawExpander(dc, y, cursor, box, cell, spacing, sign);
  cursor = DrawCheckBox(dc, y, cursor, box, cell, spacing);
  cursor = DrawIcon(dc, y, cursor, cell, spacing);
  DrawTextPart(dc, y, cursor, cell, spacing);
  CreateSelectionRegion();
}

// Draws the connecting lines and, for an item with displayable children, the box with its sign.
// The cursor is the x of the vertical line and of the middle of the box. The row's place is stored
// for RedrawFromBox.
int YXTTreeItem::DrawExpander(WUXDrawContext*, int y, int cursor, int box, int cell, int spacing, int sign) {
  const int rowH = cell + spacing;
  // Half the box, one pixel and the gap to the icon. A box of 13 and a gap of 5 give 12.
  const int gap = TreeBoxToIcon() + box / 2 + 1;
  rowY = y;
  boxX = cursor;
  // An item whose children are all undisplayed counts as a leaf, since opening it would show
  // nothing.
  const bool leaf = std::none_of(children.begin(), children.end(), [](YXTTreeItem* c) { return c->displayable; });
  if (leaf) {
    const int m = y + rowH / 2;
    tree->Line(YXTResLineColor, cursor, y, cursor, m);
    tree->Line(YXTResLineColor, cursor + 1, m, cursor + gap, m);
    if (!last) tree->Line(YXTResLineColor, cursor, m, cursor, y + rowH);
    // The item may have had a box before it lost its last displayable child, and that spot must no
    // longer react to presses.
    if (boxRegion && boxRegion->IsSensitive()) boxRegion->SetSensitive(0);
    return cursor + gap;
  }
  // Centres the box in the row. A row of 23 and a box of 13 give 5, so the middle line runs 5 + 6
  // = 11 pixels below the top.
  const int off = box < rowH ? (rowH - box) / 2 : 0;
  WUXDrawContext* dc = tree->GetDrawingContext();
  dc->Change(wuxDrawColor, &tree->GetTreeColor(YXTResBoxColor), wuxEnd);
  dc->DrawRectangle(cursor - box / 2, y + off, box, box);
  char name[64];
  snprintf(name, sizeof name, "Box%d_%.40s", 0, text ? text : "");
  boxRegion =
      PlaceRegion(boxRegion, name, XOMRect(cursor - box / 2, y + off, box, box), BoxPressCB, WUXButtonPressEvent::Code);
  const int mid = y + off + box / 2;
  tree->Line(YXTResLineColor, cursor + box / 2 + 1, mid, cursor + gap, mid);
  if (!root) tree->Line(YXTResLineColor, cursor, y, cursor, y + off - 1);
  // Line leaves its own colour in the context, so the sign's colour is set after the connecting
  // lines drawn above.
  dc->Change(wuxDrawColor, &tree->GetTreeColor(YXTResSignColor), wuxEnd);
  dc->DrawLine(cursor - sign / 2, mid, cursor + sign / 2, mid);
  // The horizontal stroke alone is a minus. A collapsed item gets the vertical stroke as well,
  // making it a plus.
  if (state == YXTCollapsed) dc->DrawLine(cursor, mid - sign / 2, cursor, mid + sign / 2);
  if (!last && !root) tree->Line(YXTResLineColor, cursor, y + off + box, cursor, y + rowH);
  return cursor + gap;
}

// Returns the cursor unchanged when no box is shown. Otherwise, from a cursor of 40 and a box of
// 13, checkRect starts at 41 and is 15 wide, the box stands at 42 and the next part begins at 57.
int YXTTreeItem::DrawCheckBox(WUXDrawContext* dc, int y, int cursor, int box, int cell, int spacing) {
  if (!tree->UseCheckMark() || !showCheckBox) return cursor;
  cursor += 1;
  const int rowH = cell + spacing;
  XOMColor color(180, 180, 180);
  // An insensitive box stays grey, whatever colour the item or the tree has for check marks.
  if (sensitivity & 1u) color = colors[4] ? *colors[4] : tree->GetTreeColor(YXTResCheckMarkColor);
  checkRect.Set(cursor, y, box + 2, rowH);
  const int off = box < rowH ? (rowH - box) / 2 : 0;
  dc->Change(wuxDrawColor, &color, wuxEnd);
  dc->DrawRectangle(cursor + 1, y + off, box, box);
  char name[64];
  snprintf(name, sizeof name, "CMBox%d_%.40s", level, text ? text : "");
  checkRegion =
      PlaceRegion(checkRegion, name, XOMRect(cursor + 1, y + off, box, box), CheckPressCB, WUXButtonPressEvent::Code);
  // PlaceRegion has just made the region sensitive, so a disabled box has to be switched off after
  // it. The double negation reduces both sides to 0 or 1 before they are compared.
  if (!!(sensitivity & 1u) != !!checkRegion->IsSensitive()) checkRegion->SetSensitive(sensitivity & 1u ? 1 : 0);
  if (checked) DrawTick(dc, cursor, y + off, box);
  return cursor + box + 3;
}

// Fills a check mark whose size follows the box. For a box of 13 at left 41 and top 20, the points
// are (41,25), (45,32), (55,19) and (45,28), with the first repeated to close the shape.
// Horizontally it ends just inside the 15 pixel checkRect, which is what SetChecked clears.
void YXTTreeItem::DrawTick(WUXDrawContext* dc, int left, int top, int box) {
  const double x = box - 1;
  WUXPoint p[5];
  p[0].x = static_cast<int>((box - 1.3 * x) * 0.5 + left + 2);
  p[0].y = static_cast<int>(top + 0.43 * x);
  p[1].x = static_cast<int>(p[0].x + 0.4 * x);
  p[1].y = top + box - 1;
  p[2].x = static_cast<int>(p[0].x + 1.2 * x);
  p[2].y = top - 1;
  p[3].x = p[1].x;
  p[3].y = static_cast<int>(top + 0.67 * x);
  p[4] = p[0];
  dc->FillPolygon(p, 5);
}

// Draws the icon and sets bbox to its place, which DrawTextPart later widens by the text. Returns
// the x from which the text is laid out.
int YXTTreeItem::DrawIcon(WUXDrawContext* dc, int y, int cursor, int cell, int spacing) {
  const int a = y + spacing / 2;
  const int columnKey = tree->GetImageXSize();
  WUXImage* picture = image ? image->GetImage() : nullptr;
  int cw = columnKey;
  if (picture) {
    const int w = picture->GetXSize(), ih = picture->GetYSize();
    // An icon taller than the cell is cut to the cell's height, so it can't run into the next row.
    const int h = std::min(ih, cell);
    // A column width of -1 lets each icon take its own width. Any other value is used for all
    // rows, so that their texts line up.
    cw = columnKey == -1 ? w : columnKey;
    const int fx = std::max(0, w - cw), fy = std::max(0, ih - cell);
    int ix = cursor, iy = a, sx = 0, sy = 0;
    const int align = tree->GetImageAlignment();
    if (align < -1 || align > 7) {
      IMPError(11, IMP_WARNING, "Not yet implemented\n");
    } else {
      // An alignment of 3 gives column 1 and row 0: a 16 wide icon in a column of 32 then starts 8
      // pixels in, halfway down the cell.
      const int column = (align + 1) / 3;  // -1..1 left, 2..4 centre, 5..7 right
      const int row = (align + 3) % 3;     // -1, 2, 5 top; 0, 3, 6 middle; 1, 4, 7 bottom
      if (column == 1) ix = cursor + cw / 2 - w / 2, sx = fx / 2, sy = fx / 4;
      if (column == 2) ix = cursor + cw - w, sx = fx, sy = fy;
      if (row == 0) iy = a + cell / 2 - h / 2;
      if (row == 1) iy = a + cell - h;
    }
    dc->DrawImage(picture, sx, sy, ix, iy, std::min(cw, w), h);
    // An icon pushed right by its alignment would leave a hole in the connecting line, which this
    // closes.
    if (ix > cursor) tree->Line(YXTResLineColor, cursor, a + cell / 2, ix, a + cell / 2);
    bbox.Set(ix, iy, std::min(cw, w), h);
  } else if (cw == -1) {
    // A negative x marks an empty box, and DrawTextPart then builds the row's box from the text
    // alone.
    bbox.Set(-1, -1, -1, -1);
  } else {
    bbox.Set(cursor, a, cw, cell);
  }
  const int taken = DrawOnTopOfIcon(dc, &bbox);
  // A result of 0 or more from the hook decides where the text starts, even if it is narrower than
  // the icon, but bbox only grows.
  if (taken > bbox.width && bbox.x >= 0) bbox.width = taken;
  iconX = cursor;
  // Stored for UpdateImageAndText, which repaints from here. It includes half the spacing, which
  // that method takes off again to get back to the row's top.
  iconY = a;
  if (taken >= 0) return bbox.x + taken;
  return picture ? cursor + cw : cursor;
}

// Places the text with 2 pixels of room on each side and centres it in the cell: a cell of 21 and
// a text height of 13 leave (21 - 13 - 4) / 2 = 2 above it.
void YXTTreeItem::DrawTextPart(WUXDrawContext*, int y, int cursor, int cell, int spacing) {
  const int a = y + spacing / 2;
  if (!text) {
    // Without text the row has no bounding box, and so CreateSelectionRegion places nothing for
    // it.
    bbox.Set(-1, -1, -1, -1);
    textRect.Set(-1, -1, -1, -1);
    return;
  }
  int tw = 0, th = 0;
  WUXStringSize(tree->GetPixmap(), text, &tw, &th, WUXFNormal);
  const int g = TreeIconToText();
  textRect.Set(cursor + g, a + (cell - th - 4) / 2, tw + 4, th + 4);
  UpdateText(0);
  if (bbox.x < 0) {
    bbox = textRect;
    bbox.width = g + tw + 4;
  } else {
    // The row's box becomes the smallest rectangle that holds both icon and text.
    const int x1 = std::min(bbox.x, textRect.x), y1 = std::min(bbox.y, textRect.y);
    const int x2 = std::max(bbox.x + bbox.width, textRect.x + textRect.width);
    const int y2 = std::max(bbox.y + bbox.height, textRect.y + textRect.height);
    bbox.Set(x1, y1, x2 - x1, y2 - y1);
  }
}

void YXTTreeItem::CreateSelectionRegion() {
  if (!Visible() || bbox.x < 0 || !tree) return;
  XOMRect r = bbox;
  // A tall text may exceed the row, so the height is limited to keep the region from covering a
  // whole neighbouring row.
  r.height = std::min<int32_t>(r.height, tree->spacing + tree->cellHeight);
  char name[64];
  snprintf(name, sizeof name, "SelRegion%d_%.40s", level, text ? text : "");
  // Noted before PlaceRegion creates the region, so that the two tool tip callbacks are added once
  // and not at every redraw.
  const bool fresh = !textRegion;
  textRegion = PlaceRegion(textRegion, name, r, nullptr, 0);
  if (fresh && tree->toolTip) {
    textRegion->AddCallback(WUXEnterEvent::Code, TextRegionCB, EvNormal, this, nullptr);
    textRegion->AddCallback(WUXLeaveEvent::Code, TextRegionCB, EvUrgent, this, nullptr);
  }
}

// Paints the text in the item's present state. Being a valid parent or link goes before being
// selected, and a dormant selection gets its own colours and no frame.
void YXTTreeItem::UpdateText(int clear) {
  if (!text || !visible || !drawn || !tree || !tree->GetPixmap() || !tree->GetDrawingContext()) return;
  WUXDrawContext* dc = tree->GetDrawingContext();
  const XOMRect& r = textRect;
  // DrawTextPart passes 0 because its callers have already cleared the area.
  if (clear) dc->ClearArea(r.x, r.y, r.width, r.height);
  const XOMColor* textColor;
  if (validParent || validLink) {
    dc->Change(wuxDrawColor, &tree->GetTreeColor(YXTResBoxColor), wuxEnd);
    dc->DrawRectangle(r.x, r.y, r.width, r.height);
    dc->Change(wuxDrawColor, &Color(YXTResValidParentColor), wuxEnd);
    // The fill is one pixel smaller on each side, so that the frame drawn before it stays visible.
    dc->FillRectangle(r.x + 1, r.y + 1, r.width - 2, r.height - 2);
    textColor = &Color(YXTResSelectedTextColor);
  } else if (selected) {
    if (dormant) {
      dc->Change(wuxDrawColor, &tree->GetTreeColor(YXTResDormantColor), wuxEnd);
      dc->FillRectangle(r.x + 1, r.y + 1, r.width - 2, r.height - 2);
      textColor = &tree->GetTreeColor(YXTResDormantTextColor);
    } else {
      dc->Change(wuxDrawColor, &tree->GetTreeColor(YXTResBoxColor), wuxEnd);
      dc->DrawRectangle(r.x, r.y, r.width, r.height);
      dc->Change(wuxDrawColor, &Color(YXTResSelectColor), wuxEnd);
      dc->FillRectangle(r.x + 1, r.y + 1, r.width - 2, r.height - 2);
      textColor = &Color(YXTResSelectedTextColor);
    }
  } else {
    textColor = &Color(YXTResNormalTextColor);
  }
  dc->Change(wuxDrawColor, textColor, wuxEnd);
  dc->DrawText(r.x + 2, r.y + r.height - 2, text);
  dc->Change(wuxDrawColor, &tree->foreground, wuxEnd);
}

// Repaints the row from its expander on, at the place stored by the last drawing, and leaves the
// upper levels' lines to the left as they are. Callers check that the row is drawn, since the
// stored place is out of date for one that has left the page.
void YXTTreeItem::RedrawFromBox() {
  if (!tree || !tree->GetDrawingContext() || boxX < 0) return;
  WUXDrawContext* dc = tree->GetDrawingContext();
  WUXPixmap* pixmap = tree->GetPixmap();
  const int rowH = tree->cellHeight + tree->spacing;
  dc->ClearArea(boxX, rowY, pixmap->GetXSize() - boxX, rowH);
  int cursor =
      DrawExpander(dc, rowY, boxX, tree->boxSize, tree->cellHeight, tree->spacing, 2 * (tree->boxSize / 4) + 1);
  cursor = DrawCheckBox(dc, rowY, cursor, tree->boxSize, tree->cellHeight, tree->spacing);
  cursor = DrawIcon(dc, rowY, cursor, tree->cellHeight, tree->spacing);
  DrawTextPart(dc, rowY, cursor, tree->cellHeight, tree->spacing);
  CreateSelectionRegion();
  pixmap->BackToFront(boxX, rowY, boxX, rowY, pixmap->GetXSize() - boxX, rowH);
}

// Repaints from the icon to the right edge, leaving the expander and check box alone. It is for a
// changed icon, whose width can also move the text.
void YXTTreeItem::UpdateImageAndText() {
  if (!drawn || !Visible() || !tree || !tree->GetDrawingContext()) return;
  if (bbox.x < 0 && iconX < 0) return;
  WUXDrawContext* dc = tree->GetDrawingContext();
  WUXPixmap* pixmap = tree->GetPixmap();
  const int top = textRect.y >= 0 ? std::min(iconY, textRect.y) : iconY;
  // The text's rectangle can be taller than the cell, so the larger height is cleared and copied.
  const int height = std::max<int>(textRect.height, tree->cellHeight);
  dc->ClearArea(iconX, top, pixmap->GetXSize() - iconX, height);
  const int cursor = DrawIcon(dc, iconY - tree->spacing / 2, iconX, tree->cellHeight, tree->spacing);
  DrawTextPart(dc, iconY - tree->spacing / 2, cursor, tree->cellHeight, tree->spacing);
  CreateSelectionRegion();
  pixmap->BackToFront(iconX, top, iconX, top, pixmap->GetXSize() - iconX, height);
}

// Appends this item and its subtree to the list, parents first, including items that aren't
// visible. On the way it renews levels, last-child flags and row totals, so none of these has to
// be right before a rebuild.
void YXTTreeItem::GetChildrenAndAddToTree(std::vector<YXTTreeItem*>* list) {
  totalVisible = 0;
  list->push_back(this);
  // Sorting happens in drag modes -1 and 1, and only after the children changed, so that an
  // ordinary rebuild doesn't sort every level again.
  if (children.size() > 1 && childrenChanged && (tree->dragMode == -1 || tree->dragMode == 1)) SortChildren();
  for (YXTTreeItem* child : children) {
    child->level = level + 1;
    child->last = 0;
    // The recursion must come before the child's total is read. An expanded child with 2 visible
    // rows then adds 3, a collapsed one adds 1.
    child->GetChildrenAndAddToTree(list);
    if (child->visible && child->displayable)
      totalVisible += 1 + (child->state == YXTExpanded ? child->totalVisible : 0);
  }
  MarkLastChild();
}

// --- the tree ---------------------------------------------------------------------------

void YXTTree::RegisterKeys() {
  static int done = 0;
  if (done) return;
  done = 1;
  YXTRegisterResources();
  for (int key : {3000, 3001, 3002, 3003, 3004, 3005, 3006, 3007, 3020, 3029, 3030})
    WUXResList::RegisterResource(key, WUXResPointer);
  for (int key : {3008, 3009, 3010, 3011, 3012, 3013, 3014, 3018, 3019, 3024, 3025, 3026, 3027, 3028})
    WUXResList::RegisterResource(key, WUXResInt);
}

YXTTree::YXTTree(WUXParent* parentElement, const char* treeName, const WUXResList& resources, int)
    : WUXArea(parentElement, treeName, resources) {
  RegisterKeys();
  const struct {
    int key;
    XOMColor color;
  } defaults[] = {{3000, {255, 255, 0}},   {3001, {0, 0, 0}},       {3002, {55, 255, 200}}, {3003, {0, 0, 0}},
                  {3004, {0, 0, 0}},       {3005, {195, 195, 195}}, {3006, {0, 0, 0}},      {3007, {0, 0, 0}},
                  {3020, {195, 195, 195}}, {3029, {195, 195, 195}}, {3030, {0, 0, 0}}};
  // A tree colour is kept at its key minus 3000, and GetTreeColor and Line index the array in the
  // same way without a range check. They must be given colour keys only.
  for (const auto& d : defaults) colors[d.key - 3000] = d.color;
  barPolicy = resources.GetInt(wuxHasScrollBar, 2);
  editing = resources.GetInt(wuxIsEditable, 1);
  selectPolicy = resources.GetInt(wuxListStyle, 1);
  resizePolicy = resources.GetInt(wuxResizable, 3);
  dragMode = resources.GetInt(YXTResDragAndDropMode, -1);
  multiCheck = resources.GetInt(YXTResMultiCheckAction, 1);
  useCheckMark = resources.GetInt(YXTResUseCheckMark, 0) != 0;
  // Read-only comes after the editing and drag settings because it overrides both.
  if (resources.GetInt(YXTResReadOnly, 0)) editing = 0, dragMode = 2;
  imageAlign = resources.GetInt(YXTResImageAlignment, 0);
  if (resources.Exist(YXTResImageAlignment)) imageXSize = resources.GetInt(YXTResImageXSize, -1);
  dormantUnfocused = resources.GetInt(YXTResDormantUnfocused, 0);
  const int w = resources.GetInt(wuxXSize, 100), h = resources.GetInt(wuxYSize, 100);
  // The size must be set before ApplyVariable, which works out the rows per page from it. Neither
  // side may be less than 100.
  _Resize(w < 100 ? 100 : w, h < 100 ? 100 : h);
  ApplyVariable(resources);
  margin = 0;
  container = new ImageContainer(this);
  container->SetBackground(&background);
  // One registration for the whole tree: the items learn from it.
  container->AddCallback(WObjectDestroyEvent::Code, ImageContainerDeletedCB, EvImmediate, this, nullptr);
  pixmap = new WUXPixmap(this, "YXTTreeP", wuxBackingStore, 1, wuxDoubleBuffer, 1, wuxResizable, 3, wuxXOff, 0, wuxYOff,
                         0, wuxXSize, GetXSize(), wuxYSize, GetYSize(), wuxBackground, &background, wuxEnd);
  pixmap->AddCallback(WUXExposeEvent::Code, ExposeCB, EvLow, this, nullptr);
  for (int code : {int(WUXButtonMotionEvent::Code), int(WUXButtonPressEvent::Code), int(WUXButtonReleaseEvent::Code),
                   int(WUXDoubleButtonPressEvent::Code)})
    pixmap->AddCallback(code, PixmapMouseCB, EvUrgent, this, nullptr);
  pixmap->AddCallback(WUXKeyPressEvent::Code, PixmapKeyCB, EvUrgent, this, nullptr);
  pixmap->AddCallback(WUXLoseFocusEvent::Code, FocusCB, EvLow, this, nullptr);
  pixmap->AddCallback(WUXGainFocusEvent::Code, FocusCB, EvLow, this, nullptr);
  lastKeyTime = std::atof(IMPTime(nullptr, 14));
  // The context draws into the pixmap, so the pixmap has to exist first.
  context = new WUXDrawContext(pixmap, wuxDrawColor, &foreground, wuxEnd);
  if (parentElement) parentElement->AddCallback(WUXPopupEvent::Code, PopupCB, EvUrgent, this, nullptr);
  // Scroll bars aren't made here but once the tree is realized, in MakeScrollBars.
  AddCallback(WUXRealizeEvent::Code, RealizedCB, EvImmediate, this, nullptr);
  if (GetDisplay() && GetDisplay()->CanShowToolTip()) {
    char tipName[128];
    snprintf(tipName, sizeof tipName, "YXTTree_ToolTip_%.100s", GetName());
    toolTip = new WUXToolTip(this, tipName, wuxMaxChars, 30, wuxEnd);
    // The tip is the tree's child and may go first with it.
    toolTip->AddCallback(WObjectDestroyEvent::Code, ToolTipGoneCB, EvImmediate, this, nullptr);
  }
}

YXTTree::~YXTTree() {
  if (itemToEdit) itemToEdit->DropEditor();
  itemToEdit = nullptr;
  if (root) {
    YXTTreeItem* item = root;
    // The items lose their pointer to the tree before they are deleted, so that no item's
    // destructor asks this half-destroyed tree for a rebuild or a redraw.
    item->ForgetTree();
    item->remakeOnDelete = 0;
    delete item;
    root = nullptr;
  }
  flat.clear();
  if (GetParent()) GetParent()->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (toolTip) toolTip->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // The pixmap and the bars may live on after this destructor has run, so their callbacks to this
  // tree are taken back.
  for (XOMEvObject* source :
       {static_cast<XOMEvObject*>(pixmap), static_cast<XOMEvObject*>(hBar), static_cast<XOMEvObject*>(vBar)})
    if (source) source->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  for (WUXRegion* edge : edges)
    if (edge) {
      edge->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
      DestroyMatchingEvents(EvAny, -1, edge, nullptr, nullptr, nullptr);
    }
  // Events already queued for this tree must go too, since they would be delivered to a dead
  // object.
  DestroyMatchingEvents(EvAny, -1, nullptr, this, nullptr, nullptr);
  if (popupMenu) popupMenu->DestroyNow();
  popupMenu = nullptr;
  free(typed);
  typed = nullptr;
  delete context;
  context = nullptr;
  // Removed before the container is deleted, because its destroy event would otherwise call
  // ImageContainerDeletedCB during the teardown.
  if (container) container->RemoveCallback(WObjectDestroyEvent::Code, ImageContainerDeletedCB, EvAny, this, nullptr);
  delete container;
  container = nullptr;
}

void YXTTree::ImageContainerDeletedCB(XOMEvent* event) {
  auto* tree = static_cast<YXTTree*>(event->GetTarget());
  if (!tree) return;
  // The container went first, so the tree and all its items drop their pointers to it and to its
  // images instead of releasing them later.
  tree->container = nullptr;
  if (tree->root) tree->root->ForgetImageContainer();
}

namespace {

// Searches depth first, so when several items hold the same reference, the topmost on a branch and
// then the earliest branch wins.
YXTTreeItem* FirstWithReference(YXTTreeItem* item, void* reference) {
  if (item->HasReferenceEqualTo(reference)) return item;
  for (int i = 0; i < item->GetCount(); ++i)
    if (YXTTreeItem* found = FirstWithReference(item->GetItem(i), reference)) return found;
  return nullptr;
}

}  // namespace

YXTTreeItem* YXTTree::FindItemWithReference(void* reference) const {
  return reference && root ? FirstWithReference(root, reference) : nullptr;
}

// Takes over just the resources that are present, so a partial list leaves the other settings as
// they were. The order matters: cell height limits the box, the box limits the indent, and height
// and spacing give the rows per page.
void YXTTree::ApplyVariable(const WUXResList& resources) {
  if (const auto* c = static_cast<const XOMColor*>(resources.GetPtr(wuxBackground, nullptr))) background = *c;
  if (const auto* c = static_cast<const XOMColor*>(resources.GetPtr(wuxForeground, nullptr))) foreground = *c;
  for (int key = 3000; key <= 3030; ++key)
    if (const auto* c = static_cast<const XOMColor*>(resources.GetPtr(key, nullptr)))
      if (key <= 3007 || key == 3020 || key == 3029 || key == 3030) colors[key - 3000] = *c;
  if (resources.Exist(YXTResCellHeight2)) {
    cellHeight = resources.GetInt(YXTResCellHeight2, 21);
    // An odd cell has a middle pixel: 20 becomes 19. Spacing is kept even below, 3 becoming 2, so
    // a row's total height stays odd and an odd box is centred in it exactly.
    if (cellHeight % 2 == 0) --cellHeight;
    if (cellHeight < 9) cellHeight = 9;
  }
  if (resources.Exist(YXTResItemSpacing)) {
    spacing = resources.GetInt(YXTResItemSpacing, 2);
    if (spacing < 0) spacing = 2;
    if (spacing > 0 && spacing % 2) --spacing;
  }
  // Runs even when no box size is given, because a smaller cell height may force the present box
  // to shrink.
  boxSize = BoxFrom(resources.Exist(YXTResBoxSize) ? resources.GetInt(YXTResBoxSize, 13) : boxSize, cellHeight);
  if (resources.Exist(YXTResChildIndent)) indent = resources.GetInt(YXTResChildIndent, 17);
  // The box reaches half its size to the left of its own line, so the indent must exceed that or
  // it would cover the line one level up. A box of 13 needs at least 7.
  indent = std::max(indent, boxSize / 2 + 1);
  if (resources.Exist(YXTResIconToText)) iconToText = resources.GetInt(YXTResIconToText, 5);
  if (iconToText < 0) iconToText = 5;
  if (resources.Exist(YXTResBoxToIcon)) boxToIcon = resources.GetInt(YXTResBoxToIcon, 5);
  if (boxToIcon < 0) boxToIcon = 5;
  if (resources.Exist(YXTResDashLine)) dashLine = resources.GetInt(YXTResDashLine, 1) != 0;
  // The first row starts 10 pixels down. A height of 200 with rows of 23 gives 190 / 23 = 8 rows.
  // The minimum of 1 keeps paging sensible in a very low window.
  rowsPerPage = std::max(1, (GetYSize() - 10) / (spacing + cellHeight));
}

void YXTTree::Change(const WUXResList& resources) {
  ApplyVariable(resources);
  const int w = resources.GetInt(wuxXSize, GetXSize()), h = resources.GetInt(wuxYSize, GetYSize());
  // A new size with a side under 100 is ignored, and the rest of the change still applies.
  if (w >= 100 && h >= 100 && (w != GetXSize() || h != GetYSize())) Resize(w, h);
  if (pixmap) pixmap->SetColor(nullptr, &background);
  if (container) container->SetBackground(&background);
  Draw();
}

const XOMColor& YXTTree::GetTreeColor(int key) const { return colors[key - 3000]; }
XOMColor YXTTree::GetBackground() const { return background; }

// Takes the new root without deleting the old one. A null root also clears the pointers to items,
// since those may be going away. Clearing stable makes the next Draw rebuild the flat list.
void YXTTree::SetRoot(YXTTreeItem* item) {
  root = item;
  if (item) {
    item->visible = 1;
    firstRow = 0;
  } else {
    selection.clear();
    current = dropTarget = underPointer = lineItem = hovered = pressHandled = nullptr;
  }
  stable = 0;
}

// The index counts all items of the last rebuild in tree order, including those that aren't
// visible.
YXTTreeItem* YXTTree::GetItem(int index) const {
  return index >= 0 && index < static_cast<int>(flat.size()) ? flat[index] : nullptr;
}

int YXTTree::GetIndex(const YXTTreeItem* item) const {
  for (size_t i = 0; i < flat.size(); ++i)
    if (flat[i] == item) return static_cast<int>(i);
  return -1;
}

// Hands out the tree's own array, unlike the item methods that return a copy. The caller must not
// free it, and it is out of date after the next rebuild.
YXTTreeItem** YXTTree::GetChildren(int* count) {
  if (count) *count = static_cast<int>(flat.size());
  return flat.empty() ? nullptr : flat.data();
}

// Rebuilds the flat list and the row count from the items. The bars are updated after the count
// because they depend on it, and stable is set last to say that list and items agree.
void YXTTree::RemakeTree() {
  TerminateEdition();
  flat.clear();
  visibleRows = 0;
  if (root) {
    root->visible = 1;
    root->GetChildrenAndAddToTree(&flat);
    // The root's total covers the rows below it, so the root itself is added only if it is
    // displayed.
    visibleRows = root->totalVisible + (root->displayable ? 1 : 0);
  }
  UpdateVSB(-1);
  UpdateHSB();
  RebuildSelection();
  underPointer = nullptr;
  stable = 1;
}

// Sets the context's colour and leaves it set, so callers that draw something else afterwards must
// choose their colour again.
void YXTTree::Line(int key, int x1, int y1, int x2, int y2) {
  context->Change(wuxDrawColor, &colors[key - 3000], wuxEnd);
  if (!dashLine) {
    context->DrawLine(x1, y1, x2, y2);
    return;
  }
  DashedLine(x1, y1, x2, y2);
}

// Dashes are single points on even coordinates, so that lines of
// neighbouring rows join into one even pattern.
void YXTTree::DashedLine(int x1, int y1, int x2, int y2) {
  if (x1 == x2) {
    // From 3 to 8 this puts points at 4, 6 and 8. The next row carries on from the same even
    // coordinates. Slanted lines are drawn solid.
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
      if (y % 2 == 0) context->DrawPoint(x1, y);
  } else if (y1 == y2) {
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
      if (x % 2 == 0) context->DrawPoint(x, y1);
  } else {
    context->DrawLine(x1, y1, x2, y2);
  }
}

// Rebuilds the list if needed, draws one page of rows into the back buffer and copies it to the
// front at once. It also renews each row's visibleIndex, drawn flag and regions, on which the
// mouse handling and partial repaints rely.
void YXTTree::Draw() {
  if (!stable) RemakeTree();
  if (!IsVisible() || !pixmap) return;
  if (!pixmap->IsRealized()) {
    // There is nothing to draw on yet, so the bars are hidden, once, and shown later by the update
    // methods.
    if (!barsHidden) {
      barsHidden = 1;
      if (hBar) hBar->SetVisible(0);
      if (vBar) vBar->SetVisible(0);
    }
    return;
  }
  ++redraws;
  // Comes before the pixmap's size is read, because showing or hiding the bar resizes it.
  UpdateVSB(firstRow);
  // The page is composed out of sight to avoid flicker. Afterwards the context is set to both
  // buffers, so that repaints of single rows reach both.
  context->Change(wuxDrawBuffer, WUXDrawBack, wuxEnd);
  const int W = pixmap->GetXSize(), H = pixmap->GetYSize();
  if (flat.empty()) {
    context->ClearArea(0, 0, W, H);
    pixmap->BackToFront(0, 0, 0, 0, W, H);
    context->Change(wuxDrawBuffer, WUXDrawFront | WUXDrawBack, wuxEnd);
    return;
  }
  context->Change(wuxDrawColor, &foreground, wuxEnd);
  context->ClearArea(0, 0, W, H);
  if (rowsPerPage >= visibleRows) {
    int hidden = 0;
    while (hidden < static_cast<int>(flat.size()) && !(flat[hidden]->visible && flat[hidden]->displayable)) ++hidden;
    firstRow = hidden;
  }
  const int sign = 2 * (boxSize / 4) + 1;
  int drawnRows = 0, index = 0;
  yCursor = 10;
  for (size_t i = 0; i < flat.size(); ++i) {
    YXTTreeItem* item = flat[i];
    const bool room = drawnRows < rowsPerPage;
    // A set bit means that the latest item at that level has siblings to come, so its line runs on
    // through the rows below. Rows above the page are recorded too, since their lines can reach
    // into it. In tree order the latest item at each lower level is the row's own ancestor. Level
    // 33 uses word 1, bit 1.
    if (room && item->displayable && item->level >= 0) {
      const size_t word = item->level / 32;
      if (levels.size() <= word) levels.resize(word + 1, 0);
      const uint32_t bit = 1u << (item->level % 32);
      if (!item->last && !item->root)
        levels[word] |= bit;
      else
        levels[word] &= ~bit;
    }
    if (!item->visible || !item->displayable) continue;
    // The page starts at the first-row-th visible item (the top for 0 and 1).
    item->visibleIndex = index++;
    if (room && index >= firstRow) {
      item->Draw(context, yCursor, 10 - hOffset, levels, indent, boxSize, cellHeight, spacing, sign);
      yCursor += spacing + cellHeight;
      lastDrawn = static_cast<int>(i);
      ++drawnRows;
      // The scroll offset is added back because bbox is in pixmap coordinates. With an offset of
      // 30, a row ending at 200 needs a width of 230. The value only grows here.
      if (item->bbox.x >= 0) widest = std::max<int>(widest, item->bbox.x + item->bbox.width + hOffset);
    } else {
      // Rows off the page give up their regions, which would otherwise react at the places of
      // other rows.
      item->DisableRegions();
      item->drawn = 0;
    }
  }
  yCursor = 10;
  // Runs after the rows because the widest one is known only now.
  UpdateHSB();
  FitEdgeRegions();
  pixmap->BackToFront(0, 0, 0, 0, W, H);
  context->Change(wuxDrawBuffer, WUXDrawFront | WUXDrawBack, wuxEnd);
}

// Hides both bars first because the update methods size and place a bar only when it goes from
// hidden to shown.
void YXTTree::Expose() {
  if (hBar) hBar->SetVisible(0);
  if (vBar) vBar->SetVisible(0);
  UpdateVSB(-1);
  UpdateHSB();
  Draw();
}

// The item must already have its new state: expanded adds the rows, anything else, including a
// null item, takes them away. If the list is marked unstable, Draw counts the rows afresh.
void YXTTree::RedrawCB(const YXTTreeItem* item, int rows) {
  TerminateEdition();
  if (item && item->state == YXTExpanded)
    visibleRows += rows;
  else
    visibleRows -= rows;
  inBox = 1;
  Draw();
}

// Shows or hides the vertical bar and gives its width to the pixmap or takes it away. It acts for
// policies 2 and 3; policies 1 and 3 have the horizontal bar.
void YXTTree::UpdateVSB(int value) {
  if (!pixmap || !vBar || (barPolicy != 2 && barPolicy != 3)) return;
  if (rowsPerPage >= visibleRows) {
    if (vBar->IsVisible()) {
      vBar->SetVisible(0);
      pixmap->Resize(GetXSize(), pixmap->GetYSize());
    }
    firstRow = 0;
    return;
  }
  if (!IsVisible()) return;
  if (pixmap->GetXSize() < 2 || pixmap->GetYSize() < 2) {
    vBar->SetVisible(0);
    return;
  }
  if (!vBar->IsVisible()) {
    pixmap->Resize(GetXSize() - vBar->GetXSize(), pixmap->GetYSize());
    vBar->Resize(vBar->GetXSize(), pixmap->GetYSize());
    vBar->Move(GetXSize() - vBar->GetXSize(), 0);
    vBar->SetVisible(1);
  }
  // The horizontal bar may have changed the pixmap's height, so the rows per page are counted
  // again before the bar gets its values.
  rowsPerPage = std::max(1, (pixmap->GetYSize() - 10) / (spacing + cellHeight));
  vBar->SetValues(1, visibleRows + 1, 1, rowsPerPage, value, 0);
}

void YXTTree::UpdateHSB() {
  if (!pixmap || !hBar || (barPolicy != 1 && barPolicy != 3)) return;
  if (pixmap->GetXSize() >= widest) {
    if (hBar->IsVisible()) {
      hBar->SetVisible(0);
      pixmap->Resize(pixmap->GetXSize(), GetYSize());
    }
    if (hOffset) {
      // Cleared before Draw, which calls this method again at its end and would otherwise recurse
      // without stopping.
      hOffset = 0;
      if (IsVisible()) Draw();
    }
    return;
  }
  if (!IsVisible()) return;
  if (!hBar->IsVisible()) {
    pixmap->Resize(pixmap->GetXSize(), GetYSize() - hBar->GetYSize());
    hBar->Resize(pixmap->GetXSize(), hBar->GetYSize());
    hBar->Move(0, GetYSize() - hBar->GetYSize());
    hBar->SetVisible(1);
  }
  // The range is the width of the widest row drawn so far, and the page is what the pixmap shows
  // of it.
  hBar->SetValues(0, widest, 5, pixmap->GetXSize(), hOffset, 0);
}

// Makes the bars that the policy asks for, hidden at first. UpdateVSB and UpdateHSB show them when
// the content doesn't fit.
void YXTTree::MakeScrollBars() {
  char barName[128];
  if ((barPolicy == 1 || barPolicy == 3) && !hBar) {
    snprintf(barName, sizeof barName, "%.100s_HSB", GetName());
    hBar = new WUXScrollBar(this, barName, wuxOrientation, 1, wuxResizable, 1, wuxSize, GetXSize(), wuxEnd);
    hBar->SetVisible(0);
  }
  if ((barPolicy == 2 || barPolicy == 3) && !vBar) {
    snprintf(barName, sizeof barName, "%.100s_VSB", GetName());
    vBar = new WUXScrollBar(this, barName, wuxOrientation, 2, wuxResizable, 2, wuxSize, GetYSize(), wuxEnd);
    vBar->SetVisible(0);
  }
  for (WUXScrollBar* bar : {hBar, vBar})
    if (bar) {
      bar->AddCallback(WUXSelectEvent::Code, BarCB, EvImmediate, this, nullptr);
      bar->AddCallback(WUXValueChangedEvent::Code, BarCB, EvImmediate, this, nullptr);
    }
}

void YXTTree::RealizedCB(XOMEvent* event) { static_cast<YXTTree*>(event->GetTarget())->MakeScrollBars(); }

void YXTTree::BarCB(XOMEvent* event) {
  auto* self = static_cast<YXTTree*>(event->GetTarget());
  auto* bar = static_cast<WUXScrollBar*>(event->GetSource());
  const int value = bar->GetValue();
  // The editor is closed before the rows move, so that it doesn't stay behind where its row used
  // to be.
  self->TerminateEdition();
  int* member = bar == self->hBar ? &self->hOffset : &self->firstRow;
  if (*member != value) {
    *member = value;
    self->Draw();
  }
  // A burst of scroll events costs one redraw.
  for (int code : {int(WUXSelectEvent::Code), int(WUXValueChangedEvent::Code)})
    DestroyMatchingEvents(EvAny, code, bar, self, BarCB, nullptr);
}

// Handles the first expose only: the flag stops a second run, queued exposes are thrown away, and
// the callback is removed.
void YXTTree::ExposeCB(XOMEvent* event) {
  auto* self = static_cast<YXTTree*>(event->GetTarget());
  if (self->exposed) return;
  self->exposed = 1;
  self->Expose();
  DestroyMatchingEvents(EvAny, WUXExposeEvent::Code, self->pixmap, self, ExposeCB, nullptr);
  self->pixmap->RemoveCallback(WUXExposeEvent::Code, ExposeCB, EvAny, self, nullptr);
}

void YXTTree::PopupCB(XOMEvent* event) { static_cast<YXTTree*>(event->GetTarget())->Draw(); }

// Resizes the tree and fits the pixmap into what the visible bars leave over. A resize policy of 0
// ignores the call.
void YXTTree::Resize(int width, int height) {
  if (!pixmap || (width == GetXSize() && height == GetYSize()) || resizePolicy == 0) return;
  const int barH = hBar && hBar->IsRealized() && hBar->IsVisible() ? hBar->GetYSize() : 0;
  const int barW = vBar && vBar->IsRealized() && vBar->IsVisible() ? vBar->GetXSize() : 0;
  WUXElement::Resize(width, height);
  // A tree smaller than its bars would give 0 or less, so each side is kept at 1 or more.
  pixmap->Resize(std::max(1, width - barW), std::max(1, height - barH));
  // Must be right before UpdateVSB, which compares it with the number of visible rows to decide
  // whether a bar is needed.
  rowsPerPage = std::max(1, (pixmap->GetYSize() - 10) / (spacing + cellHeight));
  if (pixmap->IsRealized()) {
    UpdateVSB(-1);
    UpdateHSB();
  }
  if (IsVisible()) Draw();
}

void YXTTree::SetVisible(int on) {
  if ((on != 0) == (IsVisible() != 0)) return;
  WUXArea::SetVisible(on);
  if (on && IsRealized()) {
    // Hiding the bars makes the updates inside Draw place them anew for the present size.
    if (hBar) hBar->SetVisible(0);
    if (vBar) vBar->SetVisible(0);
    Draw();
  }
}

// Scrolls down after an item was opened, so that its rows come into view. An item without a
// visibleIndex hasn't been placed by Draw and is ignored.
void YXTTree::MakeChildrenVisible(YXTTreeItem* item, int redraw) {
  if (!item || item->visibleIndex < 0) return;
  const int v = item->visibleIndex;
  const int bottom = std::max(firstRow, 1) + rowsPerPage - 1;
  if (v + item->totalVisible > bottom) {
    // The first value puts the last descendant on the bottom row, and the second keeps the item
    // itself on the page. With 8 rows, an item at 5 and 6 rows below it, min(5, 6) = 5 shows rows
    // 4 to 11. With 20 rows below it, min(19, 6) = 6 puts the item at the top.
    firstRow = std::min(v + item->totalVisible - rowsPerPage + 2, v + 1);
    if (redraw) Draw();
  }
}

// Scrolls just far enough to show the item. The rebuild and Draw come first because the row counts
// and the drawn flag must be current before they are tested.
void YXTTree::VScrollUntilDrawn(YXTTreeItem* item) {
  RemakeTree();
  Draw();
  if (!item || item->drawn) return;
  const int old = firstRow;
  const int target = GetIndex(item);
  if (target < 0) return;
  int visibleBefore = 0;
  for (int i = 0; i < target; ++i)
    if (flat[i]->visible && flat[i]->displayable) ++visibleBefore;
  // Scrolling can't reveal an item that is hidden, for example inside a collapsed parent, so the
  // old position is kept.
  if (!(item->visible && item->displayable)) {
    firstRow = old;
    Draw();
    return;
  }
  // Row r (1-based) at the top shows visible items r-1 .. r-2+rowsPerPage.
  for (int r = 0; r <= visibleRows; ++r) {
    const int top = r <= 1 ? 0 : r - 1;
    if (visibleBefore >= top && visibleBefore < top + rowsPerPage) {
      firstRow = r;
      Draw();
      return;
    }
  }
  firstRow = old;
  Draw();
}
