// The element array with its extents, parents that walk their children
// safely while callbacks destroy some, areas with frame, title and client
// size, offsets between parents, the grid layout and the areas' native half.
#include "wux/parent.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "wux/display.h"
#include "wux/events.h"

// --- WUXArray ---------------------------------------------------------------

WUXArray::WUXArray(const WUXArray& other) : XOMObject(other) {
  // With capacity 0 nothing is allocated and elements keeps the null of its initialiser, which Add
  // and free both accept. Otherwise the copy gets the source's full capacity but only its first
  // count pointers, since the slots beyond hold nothing meaningful.
  if (other.capacity > 0) {
    elements = static_cast<WUXElement**>(std::malloc(other.capacity * sizeof(WUXElement*)));
    std::memcpy(elements, other.elements, other.count * sizeof(WUXElement*));
  }
  count = other.count;
  capacity = other.capacity;
}

WUXArray& WUXArray::operator=(const WUXArray& other) {
  // Without this test, assigning an array to itself would set its own count to 0 before the loop
  // reads it, and so empty it.
  if (this == &other) return *this;
  // Only the count is reset. The block already held is filled again, and Add enlarges it when the
  // source is longer.
  count = 0;
  for (int i = 0; i < other.count; ++i) Add(other.elements[i]);
  return *this;
}

WUXArray::~WUXArray() { std::free(elements); }

void WUXArray::Add(WUXElement* element) {
  if (count >= capacity) {
    // Capacities run 0, 4, 12, 28. The extra 4 gets an empty array started, as doubling 0 would
    // stay 0; realloc of the null pointer then acts as malloc.
    int grown = capacity * 2 + 4;
    elements = static_cast<WUXElement**>(std::realloc(elements, grown * sizeof(WUXElement*)));
    capacity = grown;
  }
  elements[count++] = element;
}

void WUXArray::Remove(WUXElement* element) {
  // One pass that closes each gap at once: the element moved into a freed
  // slot is not looked at again, so of two neighbouring copies the second
  // stays.
  int kept = 0;
  // True just after a match was dropped, so that the next entry is kept untested. Removing A from
  // A A A drops the first, keeps the second and drops the third, leaving one A.
  bool skip = false;
  for (int i = 0; i < count; ++i) {
    if (!skip && elements[i] == element) {
      skip = true;
      continue;
    }
    skip = false;
    elements[kept++] = elements[i];
  }
  count = kept;
}

// The range test lets callers index without checking first. A null answer can also mean a null
// entry, which Add accepts.
WUXElement* WUXArray::operator[](int index) const { return index >= 0 && index < count ? elements[index] : nullptr; }

WUXElement* WUXArray::Find(const char* name) const {
  if (!name) return nullptr;
  for (int i = 0; i < count; ++i)
    if (elements[i] && strcasecmp(elements[i]->GetName(), name) == 0) return elements[i];
  return nullptr;
}

int WUXArray::IsMember(const WUXElement* element) const {
  for (int i = 0; i < count; ++i)
    if (elements[i] == element) return 1;
  return 0;
}

int WUXArray::HasClass(const char* className) const {
  for (int i = 0; i < count; ++i)
    if (elements[i] && strcasecmp(elements[i]->GetClassName(), className) == 0) return 1;
  return 0;
}

namespace {
// The largest (or summed) value over the elements; placement at -1000 is
// left out of the extents.
int Extent(WUXElement* const* elements, int count, bool horizontal) {
  // Starting at 0 means an empty array, or one whose elements all end at negative offsets, answers
  // 0. Elements at 10 with size 50 and at 40 with size 30 give max(60, 70) = 70.
  int extent = 0;
  for (int i = 0; i < count; ++i) {
    const int at = horizontal ? elements[i]->GetXOff() : elements[i]->GetYOff();
    const int size = horizontal ? elements[i]->GetXSize() : elements[i]->GetYSize();
    if (at != -1000) extent = std::max(extent, at + size);
  }
  return extent;
}

int SizeOver(WUXElement* const* elements, int count, bool horizontal, bool total) {
  int result = 0;
  for (int i = 0; i < count; ++i) {
    const int size = horizontal ? elements[i]->GetXSize() : elements[i]->GetYSize();
    // A negative size adds nothing to the sum, and cannot win the maximum either because result
    // starts at 0. Sizes 20, -1 and 30 give a total of 50 and a maximum of 30.
    result = total ? result + std::max(0, size) : std::max(result, size);
  }
  return result;
}
}  // namespace

int WUXArray::GetXExtents() const { return Extent(elements, count, true); }
int WUXArray::GetYExtents() const { return Extent(elements, count, false); }
int WUXArray::GetXSizeMax() const { return SizeOver(elements, count, true, false); }
int WUXArray::GetYSizeMax() const { return SizeOver(elements, count, false, false); }
int WUXArray::GetXSizeTotal() const { return SizeOver(elements, count, true, true); }
int WUXArray::GetYSizeTotal() const { return SizeOver(elements, count, false, true); }

// --- WUXParent --------------------------------------------------------------

WUXParent::WUXParent(WUXParent* parent, const char* name) : WUXElement(parent, name) {}

// The children must go here, while the array is still alive: members are destroyed right after
// this body. The derived part is already gone, so a RecomputeSize reaching this parent now runs
// the empty base version.
WUXParent::~WUXParent() { DestroyChildren(); }

void WUXParent::DestroyChildren() {
  while (children.GetCount() > 0) {
    WUXElement* last = children[children.GetCount() - 1];
    // The count before and after DestroyNow shows whether the child took itself off the array.
    // Removing it by hand otherwise lets the loop come to an end; by then the pointer serves only
    // as an address to compare.
    const int before = children.GetCount();
    last->DestroyNow();
    // A child that answers no parent (the display under the root) does not
    // leave by itself.
    if (children.GetCount() == before) children.Remove(last);
  }
}

namespace {
// Callbacks may destroy siblings while a walk runs: walk a copy, and skip
// what has left the parent meanwhile.
std::vector<WUXElement*> Snapshot(const WUXArray& children) {
  // The walks test each copied pointer with IsMember before using it. That test compares addresses
  // only, so a child destroyed meanwhile is never dereferenced. Children added during the walk are
  // not visited.
  std::vector<WUXElement*> copy;
  copy.reserve(children.GetCount());
  for (int i = 0; i < children.GetCount(); ++i) copy.push_back(children[i]);
  return copy;
}
}  // namespace

void WUXParent::SetSensitive(int flag) {
  sensitive = flag;
  for (WUXElement* child : Snapshot(children))
    if (children.IsMember(child)) child->SetSensitive(flag);
  if (IsRealized()) NTVSetSensitive();
}

void WUXParent::SetVisible(int flag) {
  // Compared before the flag is overwritten. The native call depends on this, while the children
  // and the event below are served even when the flag stays the same.
  const bool changed = flag != visible;
  visible = flag;
  for (WUXElement* child : Snapshot(children))
    if (children.IsMember(child)) child->SetVisible(flag);
  if (IsRealized() && changed) NTVSetVisible();
  SendRecordableEvent(new WUXVisibilityChangeEvent);
}

void WUXParent::RealizeChildren() {
  for (WUXElement* child : Snapshot(children)) {
    if (!children.IsMember(child) || child->IsWindow()) continue;
    // The event goes out before the native half exists, so its callbacks still see the child
    // unrealised.
    child->SendEvent(new WUXRealizeEvent);
    child->NTVRealize();
    // The state calls must follow NTVRealize, because those of an area do nothing until the native
    // record is set. Sensitivity and visibility are passed on only when switched off; the text is
    // passed on each time.
    if (!child->IsSensitive()) child->NTVSetSensitive();
    child->NTVSetText();
    if (!child->IsVisible()) child->NTVSetVisible();
  }
}

WUXElement* WUXParent::FindElement(const char* path) const {
  if (!path) return nullptr;
  // A plain name takes the short way and needs no token list.
  if (!std::strchr(path, '|')) return children.Find(path);
  char** pieces = TokenizeDelim(path, "|");
  const WUXParent* at = this;
  WUXElement* found = nullptr;
  for (int i = 0; pieces && pieces[i]; ++i) {
    found = at ? at->children.Find(pieces[i]) : nullptr;
    if (!found) break;
    // An element that is no parent ends the descent: if another piece follows, at is null and the
    // answer becomes null. For "a|b|c", a and b must both be parents, and a missing b stops the
    // loop with null.
    at = found->IsParent() ? static_cast<const WUXParent*>(found) : nullptr;
  }
  // The loop leaves by break and not by return so that the pieces are freed on each way out.
  DestroyStringList(pieces);
  return found;
}

// --- WUXArea ----------------------------------------------------------------

namespace {
WUXResList* gAreaDefaults = nullptr;

// The frame's thickness on one side, in the units of width and height. Styles without a case of
// their own get 2, among them style 1, which SetResources gives to titled areas.
int FrameWidthOf(int style) {
  switch (style) {
    case 0:
      return 0;
    case 6:
    case 7:
    case 15:
      return 1;
    case 8:
    case 9:
      return 0;
    default:
      return 2;
  }
}

int DisplayMargin(const WUXElement* element) {
  const WUXDisplay* display = element->GetDisplay();
  return display ? display->GetIndent() : 3;
}
}  // namespace

void WUXArea::CleanupDefaults() {
  delete gAreaDefaults;
  // Set to null so that the next area constructed builds the defaults anew and does not attach the
  // deleted list.
  gAreaDefaults = nullptr;
}

WUXArea::WUXArea(WUXParent* parent, const char* name, const WUXResList& resources) : WUXParent(parent, name) {
  // One list serves all areas and is built by the first. It must exist before SetResources, which
  // attaches it. Called from a constructor, SetResources is the WUXArea version even for a derived
  // class.
  if (!gAreaDefaults) gAreaDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxFrame, 0, wuxResizable, 0);
  SetResources(resources);
}

WUXArea::~WUXArea() {
  DebugOver(3, "<Destroy %s>\n", name);
  // The record is cleared only after NTVDestroy, which does nothing on a null one. The children
  // still exist at this point; the base destructor destroys them afterwards.
  if (IsRealized()) NTVDestroy();
  native = nullptr;
}

int WUXArea::GetTitleHeight() {
  WUXStringSize(this, "X", nullptr, &titleHeight, -1);
  return titleHeight;
}

// The cast is needed because measuring also stores the result in titleHeight. Without a title
// nothing is measured and the term is 0.
int WUXArea::TitleTerm() const { return titled ? const_cast<WUXArea*>(this)->GetTitleHeight() : 0; }

// Frame and margin are taken off both sides: width 200 with frame 2 and margin 3 leaves 190.
int WUXArea::GetClientXSize() const { return width - 2 * (frameWidth + margin); }

int WUXArea::GetClientYSize() const {
  // A title takes the place of the upper frame line. With height 100, frame 2 and margin 3, an
  // untitled area has 100 - 6 - 2 - 2 = 90 left, and one with a title of 16 has 100 - 6 - 2 - 16 =
  // 76.
  return height - 2 * margin - frameWidth - TitleTerm() - (titled ? 0 : frameWidth);
}

void WUXArea::ResizeClientRegion(int w, int h) {
  // The exact inverse of GetClientXSize and GetClientYSize, so change all three together. A client
  // height of 76 under a title of 16 gives 76 + 6 + 2 + 16 = 100 again.
  Resize(w + 2 * (frameWidth + margin), h + 2 * margin + frameWidth + (titled ? TitleTerm() : frameWidth));
}

void WUXArea::RecomputeSize() {
  const int title = TitleTerm();
  bool changed = false;
  // A size given explicitly is kept, as is a negative one. Otherwise the width wraps the children:
  // one ending at 90, with frame 2 and margin 3, gives 100.
  if (!ownResources.Exist(wuxXSize) && width >= 0) {
    const int w = children.GetXExtents() + 2 * (frameWidth + margin);
    changed |= w != width;
    width = w;
  }
  // The origins are refreshed even when both sizes are fixed, since they depend on frame, title
  // and margin alone.
  xOrigin = frameWidth + margin;
  if (!ownResources.Exist(wuxYSize) && height >= 0) {
    const int h = children.GetYExtents() + 2 * margin + 2 * frameWidth + title;
    changed |= h != height;
    height = h;
  }
  yOrigin = frameWidth + title + margin;
  // The climb towards the root stops at the first area whose size stays the same.
  if (changed && parent) parent->RecomputeSize();
}

void WUXArea::SetResources(const WUXResList& resources) {
  resources.SetupCallbacks(this);
  ownResources.AttachResList(gAreaDefaults);
  // The origins start at the bare margin; RecomputeSize later adds the frame and title.
  margin = xOrigin = yOrigin = resources.GetInt(wuxMargin, DisplayMargin(this));
  titled = 0;
  frameWidth = 0;
  ownResources.CopyInt(resources, wuxResizable);
  ownResources.CopyInt(resources, wuxXSize);
  ownResources.CopyInt(resources, wuxYSize);
  int nx, ny;
  resources.SetupGeometry(this, &nx, &ny, &width, &height);
  x = nx;
  y = ny;
  ownResources.SaveGeometry(resources);
  if (resources.Exist(wuxXSize)) width = resources.GetInt(wuxXSize, 0);
  if (resources.Exist(wuxYSize)) height = resources.GetInt(wuxYSize, 0);
  if (resources.Exist(wuxTitle)) {
    frameStyle = 1;
    _SetText(static_cast<const char*>(resources.GetPtr(wuxTitle, nullptr)), 0);
    titled = 1;
  }
  if (resources.Exist(wuxHintText))
    SetHintText(NLSLookup(static_cast<const char*>(resources.GetPtr(wuxHintText, nullptr))));
  if (resources.Exist(wuxText)) {
    // Text is handled after the title, so when both are given the text replaces it and titled ends
    // as 0.
    frameStyle = 0;
    _SetText(static_cast<const char*>(resources.GetPtr(wuxText, nullptr)), 0);
    titled = 0;
  }
  // This choice overrides the styles set in the branches above. With only a title it yields 0,
  // which the next test raises to 1.
  if (resources.Exist(wuxFrameStyle))
    frameStyle = resources.GetInt(wuxFrameStyle, 0);
  else
    frameStyle = resources.GetInt(wuxFrame, 0) ? 1 : 0;
  if (resources.Exist(wuxTitle) && frameStyle == 0) frameStyle = 1;
  // An explicit style has the last word. Style 0 together with a title is first raised to 1, then
  // set back to 0, and the title is dropped. Styles 8 and 9 keep the title although their frame
  // width is 0.
  if (resources.Exist(wuxFrameStyle)) {
    frameStyle = resources.GetInt(wuxFrameStyle, 0);
    if (frameStyle == 0) titled = 0;
  }
  // Derived only now, when the style is final. The parent is told last, because its extents read
  // this area's finished position and size.
  frameWidth = FrameWidthOf(frameStyle);
  resources.SetupColors(this);
  if (parent) parent->RecomputeSize();
}

void WUXArea::ComputeGeometry() {
  // The area settles its own geometry first, as the children are computed against it.
  WUXElement::ComputeGeometry();
  for (WUXElement* child : Snapshot(children))
    if (children.IsMember(child)) child->ComputeGeometry();
}

void WUXArea::ChangeGeometry() {
  for (WUXElement* child : Snapshot(children)) {
    if (!children.IsMember(child)) continue;
    // The title bar is picked by its exact class name and resized whether realised or not, keeping
    // its height. Other children are passed over until they are realised.
    if (std::strcmp(child->GetClassName(), "WUXTitleBar") == 0)
      child->Resize(0, child->GetYSize());
    else if (child->IsRealized())
      child->NTVChangeGeometry();
  }
}

// --- free functions ---------------------------------------------------------

int WUXConvertXOff(const WUXParent* from, const WUXParent* to, int x) {
  // Goes through window coordinates, and a null parent stands for the window itself. With origin 5
  // and window offset 100, x = 10 becomes 115; a target with origin 5 and window offset 20 then
  // turns that into 90.
  if (from) x += from->GetXOrigin() + from->GetWinXOff();
  if (to) x -= to->GetXOrigin() + to->GetWinXOff();
  return x;
}

int WUXConvertYOff(const WUXParent* from, const WUXParent* to, int y) {
  if (from) y += from->GetYOrigin() + from->GetWinYOff();
  if (to) y -= to->GetYOrigin() + to->GetWinYOff();
  return y;
}

void WUXArrangeGrid(int orientation, int cells, int equalWidths, int equalHeights, const WUXResList& resources) {
  const int n = resources.Count(wuxElement);
  if (n <= 0 || cells <= 0) return;
  WUXElement** elements = resources.GetElements();
  WUXElement* first = elements[0];
  // The first entry must be present: it supplies the default spacing and is the element the
  // placement keys are resolved for. Later null entries merely leave their cell empty.
  if (!first) {
    std::free(elements);
    return;
  }
  // Rounded up, so a partly filled last line still gets its place: 7 elements in 3 cells need (7 +
  // 2) / 3 = 3 lines.
  const int across = (n + cells - 1) / cells;
  const bool byRows = orientation == WUXOHorizontal;
  const int columns = byRows ? cells : across;
  const int rows = byRows ? across : cells;
  // With 3 cells, element 5 lands in row 1, column 2 when filling by rows, and in row 2, column 1
  // otherwise.
  auto rowOf = [&](int i) { return byRows ? i / columns : i % rows; };
  auto columnOf = [&](int i) { return byRows ? i % columns : i / rows; };
  const int spacing = resources.GetInt(wuxMargin, DisplayMargin(first));
  std::vector<int> rowHeight(rows, 0), columnWidth(columns, 0);
  for (int i = 0; i < n; ++i) {
    if (!elements[i]) continue;
    rowHeight[rowOf(i)] = std::max(rowHeight[rowOf(i)], elements[i]->GetYSize());
    columnWidth[columnOf(i)] = std::max(columnWidth[columnOf(i)], elements[i]->GetXSize());
  }
  // Both vectors hold at least one entry, since n and cells are positive here, so max_element has
  // something to point at.
  if (equalHeights)
    std::fill(rowHeight.begin(), rowHeight.end(), *std::max_element(rowHeight.begin(), rowHeight.end()));
  if (equalWidths)
    std::fill(columnWidth.begin(), columnWidth.end(), *std::max_element(columnWidth.begin(), columnWidth.end()));
  // Each offset is the previous one plus that line's size and the spacing. Widths 40, 60 and 30
  // with spacing 3 give offsets 0, 43 and 106, and a total of 136 without spacing after the last
  // column.
  std::vector<int> rowOffset(rows, 0), columnOffset(columns, 0);
  for (int r = 1; r < rows; ++r) rowOffset[r] = rowOffset[r - 1] + rowHeight[r - 1] + spacing;
  for (int c = 1; c < columns; ++c) columnOffset[c] = columnOffset[c - 1] + columnWidth[c - 1] + spacing;
  const int totalWidth = columnOffset[columns - 1] + columnWidth[columns - 1];
  const int totalHeight = rowOffset[rows - 1] + rowHeight[rows - 1];
  int originX, originY;
  // The grid is placed as if it were a single element of the total size; the resulting origin is
  // then added to each cell's offset.
  resources.SetupGeometry(first, &originX, &originY, &totalWidth, &totalHeight);
  for (int i = 0; i < n; ++i) {
    if (!elements[i]) continue;
    elements[i]->SetRegion(originX + columnOffset[columnOf(i)], originY + rowOffset[rowOf(i)], columnWidth[columnOf(i)],
                           rowHeight[rowOf(i)], WUXJCenter, WUXJLeft);
  }
  std::free(elements);
}

// --- the native half of areas ---------------------------------------------------

namespace {
// One table serves all areas. Only the pointer is kept, so the table must outlive its use.
const WUXAreaHooks* gAreaNative = nullptr;
}  // namespace

// Returns the previous table so that a caller can put it back later.
const WUXAreaHooks* WUXSetAreaHooks(const WUXAreaHooks* native) {
  const WUXAreaHooks* former = gAreaNative;
  gAreaNative = native;
  return former;
}

void WUXArea::NTVRealize() {
  // The one hook called without testing native, as the record is still null before realisation.
  // The hook is expected to set it through SetNativeRecord.
  if (gAreaNative && gAreaNative->realize) gAreaNative->realize(this);
}
void WUXArea::NTVDestroy() {
  if (native && gAreaNative && gAreaNative->destroy) gAreaNative->destroy(this);
}
void WUXArea::NTVChangeGeometry() {
  if (native && gAreaNative && gAreaNative->changeGeometry) gAreaNative->changeGeometry(this);
}
void WUXArea::NTVSetVisible() {
  if (native && gAreaNative && gAreaNative->setVisible) gAreaNative->setVisible(this);
}
void WUXArea::NTVSetText() {
  if (native && gAreaNative && gAreaNative->setText) gAreaNative->setText(this);
}
void WUXArea::NTVSetSensitive() {
  if (native && gAreaNative && gAreaNative->setSensitive) gAreaNative->setSensitive(this);
}
