// The style file chooser of the style and symbol choosers, and their style
// preview with its zoom buttons.
#include "cv/styles/stylechoosers.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "base/low/nls.h"
#include "base/low/pattern.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rsttable.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/rstpreview.h"
#include "cv/mapmodel/stylefilelist.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttree.h"

namespace {

// A check-box item of the chooser's tree; its box is the entry's selected
// flag.
class CREFileItem : public YXTTreeItem {
 public:
  // The item keeps an index and not an Entry pointer, since an insertion may move the entries in
  // memory. An insertion also shifts the indices, so the items are valid only until the list
  // changes and must then be made anew by Rebuild.
  CREFileItem(YXTTreeItem* parent, const char* text, std::vector<CREFileChooserArea::Entry>* list, size_t index)
      : YXTTreeItem(parent, text, WUXResList(wuxEnd), 0), list(list), index(index) {}
  const char* GetClassName() const override { return "YXTTreeItem"; }
  void ActionWhenChecked() override { (*list)[index].selected = 1; }
  void ActionWhenUnChecked() override { (*list)[index].selected = 0; }
  size_t GetIndex() const { return index; }

 private:
  std::vector<CREFileChooserArea::Entry>* list;
  size_t index;
};

// Letter case is ignored, so "A.SYM" and "a.sym" are one file; a null name matches nothing.
bool SameName(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

// Both separators count, so "styles\old/a.sym" gives "a.sym". A path ending in a separator gives
// an empty name, and null gives null.
const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; p && *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

}  // namespace

// ---------------------------------------------------------------- files

CREFileChooserArea::CREFileChooserArea(WUXParent* parent, const char* name, RSTAbstract* editedTable, int wide)
    : WUXArea(parent, name, WUXResList(wuxEnd)), edited(editedTable) {
  auto* title = new WUXLabel(this, "CREFileChooserTitleL", wuxText, NLSLookup("@CREFileChooserTitleL:Files:"), wuxEnd);
  auto* treeArea = new WUXArea(this, "FileChooserTableA", wuxEnd);
  tree = new YXTTree(treeArea, "MainTree", wuxEnd);
  tree->Resize(wide ? 290 : 190, 70);
  auto* buttonArea = new WUXArea(this, "FileChooserTableA", wuxEnd);
  browse = new WUXButton(buttonArea, "FileChooserB", wuxText, NLSLookup("@@Browse..."), wuxEnd);
  remove = new WUXButton(buttonArea, "FileRemoveB", wuxText, NLSLookup("@@Remove"), wuxEnd);
  remove->SetSensitive(0);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, title, wuxElement, treeArea, wuxElement, buttonArea, wuxEnd);
  // The mask setters only send this event, and UpdateCB turns it into a Rebuild. The direct call
  // below fills the tree for the first time.
  AddCallback(YXTUpdateEvent::Code, UpdateCB, EvLow, this, nullptr);
  Rebuild();
}

CREFileChooserArea::~CREFileChooserArea() {
  // The chooser stops listening before its tables are destroyed.
  RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  for (Entry& e : entries)
    if (e.openedHere && e.table) {
      // Only tables opened for this chooser are destroyed; borrowed ones are left to their owner.
      // An RST has to go through DeleteRST, any other table is destroyed directly.
      if (auto* table = dynamic_cast<RST*>(e.table))
        table->DeleteRST();
      else
        e.table->DestroyNow();
    }
}

// A negative layer matches an entry of any layer.
int CREFileChooserArea::Listed(const char* path, int layer) const {
  for (const Entry& e : entries)
    if (SameName(e.name, path) && (layer < 0 || e.layer == layer)) return 1;
  return 0;
}

int CREFileChooserArea::AddStyleFile(const char* path, const char* name, int temporary, int position, int notify,
                                     int isSymbolFile) {
  // A path is listed once whatever its layer, so adding it again answers -1 and leaves the
  // existing entry as it is.
  if (!path || !*path || Listed(path, -1)) return -1;
  Entry entry;
  entry.name = path;
  entry.temporary = temporary;
  if (isSymbolFile) {
    // A symbol file has no style table of its own, so an empty working table is made to carry it.
    // Until the entry takes it over, a failed link must destroy it here.
    RSTWorking* table = RSTMgr::NewEmptyWorkingRST(1, 0);
    if (!table) return -1;
    table->SetName(name ? name : path);
    if (!table->LinkSymbolDataSet(path)) {
      table->DestroyNow();
      return -1;
    }
    entry.table = table;
    entry.openedHere = 1;
    entry.symbolFile = 1;
    entry.kind = kSymbolFile;
  } else {
    int owns = 0;
    // The call reports through owns whether the table has to be released by this chooser; the
    // destructor relies on that flag.
    RSTAbstract* table = TYRNCREFileEntryList::OpenStyleTableOfFile(path, &owns);
    if (!table) return -1;
    auto* rst = dynamic_cast<RST*>(table);
    entry.layer = rst ? rst->GetLayerNumber() : -1;
    entry.table = table;
    entry.openedHere = owns;
    table->SetUserVisible(0);
    // The order decides: a classification table is filed as such even if it would also pass the
    // raster or vector test.
    entry.kind = table->IsClassificationRST() ? kClassification
                 : table->IsRasterRST()       ? kRaster
                 : table->IsVectorRST()       ? kVector
                                              : kOther;
  }
  entry.description = name ? name : entry.table->GetName();
  if (temporary) position = 0;
  // The position is clamped to the list: with three entries, 7 becomes 3 and -2 becomes 0. A
  // temporary entry has already been sent to the top.
  position = std::max(0, std::min(position, static_cast<int>(entries.size())));
  entries.insert(entries.begin() + position, entry);
  // With notify 0 the tree still holds the old indices, so the caller must call Rebuild before the
  // items are used.
  if (notify) Rebuild();
  return position;
}

// Works only while the mask asks for symbol files. Files of the edited table that are already
// listed are ticked and marked as linked, the others are added as temporary entries. Rebuild runs
// once at the end and not for each file.
void CREFileChooserArea::AddSymbolFilesOfRST() {
  if (!(kindMask & 8) || !edited) return;
  for (int i = 0; i < edited->GetNumberOfSymbolFiles(); ++i) {
    const char* file = edited->GetSymbolFileName(i);
    if (!file) continue;
    bool found = false;
    for (Entry& e : entries)
      if (SameName(e.name, file)) {
        e.selected = 1;
        e.linked = 1;
        found = true;
      }
    if (found) continue;
    const int at = AddStyleFile(file, nullptr, 1, 0, 0, 1);
    // The index is used at once, because the next file is inserted at the top too and pushes this
    // entry down.
    if (at >= 0) entries[at].linked = 1;
  }
  Rebuild();
}

// The tests run from strongest to weakest: a temporary entry always shows, bit 8 then leaves only
// symbol files, and a table of unknown kind passes without a look at its styles.
int CREFileChooserArea::IsShown(const Entry& e) const {
  if (e.temporary) return 1;
  if ((kindMask & 8) != 0) return e.symbolFile;
  if (e.symbolFile) return 0;
  if (e.kind == kOther) return 1;
  bool admitted = false;
  // One style of an admitted type is enough. Type 3 needs bit 4 of the mask (1 << 2), and the
  // default of 31 admits types 1 to 5. A table without styles is not admitted.
  for (ARTStyle_t* s = e.table ? e.table->GetFirstStyle() : nullptr; s && !admitted; s = e.table->GetNextStyle(s)) {
    const int type = ARTGetStyleType(s, 0);
    admitted = type >= 1 && type <= 5 && (styleTypeMask & (1 << (type - 1)));
  }
  if (!admitted) return 0;
  // The mask bit is not the Kind value: kClassification is 3 but its bit is 4. The default mask of
  // 7 admits all three kinds.
  const int bit = e.kind == kVector ? 1 : e.kind == kRaster ? 2 : 4;
  return (kindMask & bit) != 0;
}

void CREFileChooserArea::Rebuild() {
  if (YXTTreeItem* old = tree->GetRoot()) old->DestroyNow();
  // The items run parallel to the entries, with null for an entry that is not shown, so one index
  // serves both lists. The old pointers are dropped here because the old tree has just been
  // destroyed.
  items.assign(entries.size(), nullptr);
  auto* root = new YXTTreeItem(tree, "RootTree", wuxEnd);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!IsShown(entries[i])) continue;
    const Entry& e = entries[i];
    auto* item = new CREFileItem(root, e.symbolFile ? e.name.c_str() : e.description.c_str(), &entries, i);
    // The tick comes from the entry, so it survives a rebuild and a spell of being filtered out.
    item->SetChecked(e.selected, 0);
    items[i] = item;
  }
  tree->Draw();
  // Whoever offers the listed tables' styles follows the list.
  SendEvent(new WUXValueChangedEvent(this));
}

// An entry without an item in the tree cannot be ticked. The flag is also set directly, so it
// agrees with the box whether or not the item's own action has run.
void CREFileChooserArea::SetTicked(int index, int ticked) {
  if (index < 0 || index >= static_cast<int>(items.size()) || !items[index]) return;
  items[index]->SetChecked(ticked, 1);
  entries[index].selected = ticked;
}

std::vector<RSTAbstract*> CREFileChooserArea::GetTickedRSTs() const {
  std::vector<RSTAbstract*> ticked;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] && items[i]->IsChecked() && entries[i].table) ticked.push_back(entries[i].table);
  if (!ticked.empty()) return ticked;
  // This pass reads the entries' flags and not the tree, so it can also find entries added without
  // a rebuild.
  for (const Entry& e : entries)
    if (e.selected && IsShown(e) && e.table) ticked.push_back(e.table);
  return ticked;
}

// An unchanged mask sends nothing. After a change the tree follows once the event has been handled
// by UpdateCB.
void CREFileChooserArea::SetKindMask(int mask) {
  if (mask == kindMask) return;
  kindMask = mask;
  SendEvent(new YXTUpdateEvent(this));
}

void CREFileChooserArea::SetStyleTypeMask(int mask) {
  if (mask == styleTypeMask) return;
  styleTypeMask = mask;
  SendEvent(new YXTUpdateEvent(this));
}

void CREFileChooserArea::BrowseChosen(const char* path) {
  if (!path || !*path) return;
  // Only the last part of the path is matched, so a folder name cannot make a file count as a
  // symbol file.
  AddStyleFile(path, nullptr, 1, 0, 1, IMPRegex("*.sym", BaseName(path), 0) ? 1 : 0);
}

void CREFileChooserArea::UpdateCB(XOMEvent* event) {
  if (auto* chooser = dynamic_cast<CREFileChooserArea*>(event->GetTarget())) chooser->Rebuild();
}

// -------------------------------------------------------------- preview

CREStylePreviewArea::CREStylePreviewArea(WUXParent* parent, const char* name, RSTAbstract* rst, int code, int partIndex,
                                         int width, int height)
    : WUXArea(parent, name, WUXResList(wuxEnd)), table(rst), repCode(code), part(partIndex) {
  auto* frame = new WUXArea(this, "PreviewA", wuxText, NLSLookup("@@Preview"), wuxEnd);
  auto* display = new WUXArea(frame, "DisplayA", wuxEnd);
  pixmap = new WUXPixmap(display, "PreviewP", wuxEnd);
  // Integer arithmetic with a floor: 400 by 300 gives 232 by 102, while a width of 100 would give
  // 22 and is raised to 40.
  pixmap->Resize(std::max(40, width * 7 / 10 - 48), std::max(30, height / 2 - 48));
  auto* buttons = new WUXArea(frame, "AreaTB", wuxEnd);
  zoomIn = new WUXButton(buttons, "PreviewZoomInB", wuxText, NLSLookup("@Zoom_In:ZoomIn"), wuxEnd);
  zoomOut = new WUXButton(buttons, "PreviewZoomOutB", wuxText, NLSLookup("@Zoom_Out:ZoomOut"), wuxEnd);
  // Each button passes itself as user data, by which ButtonCB tells the two apart.
  zoomIn->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, zoomIn);
  zoomOut->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, zoomOut);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, display, wuxElement, buttons, wuxEnd);
}

CREStylePreviewArea::~CREStylePreviewArea() {
  if (zoomIn) zoomIn->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (zoomOut) zoomOut->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (preview) preview->DestroyNow();
}

// A null table keeps the present one, so the style can be changed within the same table. The zoom
// is kept as well.
void CREStylePreviewArea::SetStyle(int code, int partIndex, RSTAbstract* rst) {
  if (rst) table = rst;
  repCode = code;
  part = partIndex;
  Draw();
}

void CREStylePreviewArea::Draw() {
  // The first drawing of a whole style sets the scale; the zoom buttons
  // change it from there.
  if (scale <= 0.0) scale = 8.0;
  // An unrealized pixmap is skipped, so a style set early appears only with a later Draw. The
  // scale has been given its start value by then.
  if (!table || repCode < 0 || !pixmap || !pixmap->IsRealized()) return;
  // Made at the first real drawing, when the pixmap's size can be read, and reused afterwards with
  // that size.
  if (!preview) preview = new RSTPreview(pixmap, pixmap->GetXSize(), pixmap->GetYSize());
  preview->DrawStyle(table, scale, repCode, part, nullptr, 0.0, nullptr, 0, 6);
}

void CREStylePreviewArea::ZoomIn() {
  // A scale of 0 would stay 0 when doubled, so the start value is put in first: the first click
  // gives 16, the next 32.
  if (scale <= 0.0) scale = 8.0;
  scale *= 2.0;
  Draw();
}

void CREStylePreviewArea::ZoomOut() {
  if (scale <= 0.0) scale = 8.0;
  // Halving exactly undoes one ZoomIn; from the start value of 8 the first click gives 4.
  scale *= 0.5;
  Draw();
}

void CREStylePreviewArea::ButtonCB(XOMEvent* event) {
  auto* area = dynamic_cast<CREStylePreviewArea*>(event->GetTarget());
  if (!area) return;
  if (event->GetUserData() == area->zoomIn)
    area->ZoomIn();
  else
    area->ZoomOut();
}
