// The information container's rows built from the map's style tables and layers, its columns and the
// rows' distribution among them, its parts and text width, the layout of its shapes, and its storage.
#include "cv/layout/srdinfocont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srdgenttle.h"
#include "cv/layout/srdlgditem.h"
#include "cv/layout/srdsection.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rstfactory.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// A column or container whose height is no larger than this counts as empty and gets no border.
constexpr double kTiny = 1e-9;

const char* Text(const char* text) { return text ? text : ""; }
// Tells a value that was never stored from one stored as zero, so that CommonDeserialize can keep
// what it has when the child is absent.
int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

// An object without a name yields the bare suffix. Callers pass the temporary's c_str() straight
// into a constructor, so it lives just for that call.
std::string Named(const TYRNObject* object, const char* suffix) {
  return std::string(Text(object->GetNameRef())) + suffix;
}

// A section of a map table's group, or of a layer's table, with the
// container's values for map sections.
SRDSection* NewMapSection(SRDInfoCont* container, SRDSection* under, const char* title) {
  // The numbers are the same as in MakeDefaultRoot; the differences are the parent and that the
  // title is shown.
  return new SRDSection(under, Named(container, "_Section").c_str(), container, title, 1, 1, SRDMillimeters(), 1, 1.5,
                        1.5, 0, 0, 2.0, 2.0, 1.5, 1, 5.0, 5.0, 0, 1, 1, 12.0, 1.0, 1.0, 1.0);
}

void HideTitle(SRDSection* section) {
  if (section->GetSectionTitle()) section->GetSectionTitle()->SetShow(0);
}

// A section per group of the table and an item per entry the filter
// takes; stops at the first empty group when asked.
void AddTableSections(SRDInfoCont* container, RSTAbstract* table, const StringList used, int stopAtEmpty) {
  // Rows are appended in reading order, each section directly followed by its items. A group with
  // two taken entries adds three rows; a group with none still adds its section, with the title
  // hidden. A null filter takes every entry that has a key.
  SRDSection* root = container->GetRootSection();
  if (!root || !table) return;
  for (TKVLutGroup_t* group = table->GetFirstGroup(); group; group = table->GetNextGroup(group)) {
    TKVLutEntry_t* first = table->GetFirstEntryByGroup(group->id);
    // The test comes before the section is made, so the group that ends the walk leaves no row
    // behind.
    if (stopAtEmpty && !first) break;
    SRDSection* section = NewMapSection(container, root, Text(table->GetGroupNameById(group->id)));
    container->AddRowItem(section, -1);
    int made = 0;
    for (TKVLutEntry_t* entry = first; entry; entry = table->GetNextEntryByGroup(entry, group->id)) {
      if (!entry->key || (used && !IsInStringList(used, entry->key))) continue;
      const char* description = table->GetDescriptionByKey(entry->key);
      // The key stands in as the text when the table has no description or an empty one.
      auto* item = new SRDLegendItem(section, description && *description ? description : entry->key, container, table,
                                     entry->key);
      container->AddRowItem(item, -1);
      ++made;
    }
    if (!made) HideTitle(section);
  }
}

// The row subtrees a stored container holds, at any depth.
int CountStoredRows(const PTNSubTree* node) {
  // A row's own subtree is searched too, because sections nest: a section holding two items counts
  // as three. The total becomes the bound for stored row indices in AddRowItem.
  int count = 0;
  const XOMArray& children = node->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* child = dynamic_cast<const PTNSubTree*>(static_cast<const XOMParseTreeNode*>(children[i]));
    if (!child) continue;
    const char* name = child->GetName();
    if (IMPSameName(name, "SRDSection") || IMPSameName(name, "SRDLegendItem")) ++count;
    // Whatever lies under InstanceInfo is left out of the count.
    if (!IMPSameName(name, "InstanceInfo")) count += CountStoredRows(child);
  }
  return count;
}

}  // namespace

// ----------------------------------------------------------- construction

SRDInfoCont::SRDInfoCont(TYRNObject* parent, const char* name) : SRDPositionable(parent, name) {
  mcRegisterTYRNClass("SRDInfoCont", "SRDPositionable", nullptr);
  InitDefaults();
}

SRDInfoCont::SRDInfoCont(TYRNObject* parent, const char* name, TYRNObject* symbolSource, SRDElementStyleMaker maker,
                         double offsetX, double offsetY, int32_t masterAnchor, int32_t myAnchor, int32_t moved,
                         int32_t resized, int32_t rescaled, int32_t deleted, const char* titleText, int32_t titleShown,
                         int32_t titlePlaceOnTop, double titleDistance, const char* titleUnits, int32_t titleAlignment,
                         int32_t onTop, int32_t border)
    : SRDPositionable(parent, name, nullptr, symbolSource, nullptr, offsetX, offsetY, masterAnchor, myAnchor, moved,
                      resized, rescaled, deleted) {
  mcRegisterTYRNClass("SRDInfoCont", "SRDPositionable", nullptr);
  // The styles come first: the title, root and columns make theirs in the
  // kind's group.
  if (maker && GetRST()) SetRSTGroup(maker(GetRST(), this));
  // The pointer is not stored here; the title member takes a non-null value only through
  // SetGenTitle.
  new SRDGenTitle(this, Named(this, "_SRDGenTitle").c_str(), titleText, titleShown, titlePlaceOnTop, titleDistance,
                  titleUnits, titleAlignment);
  alignOnTop = onTop;
  showBorder = border;
  // SetRootSection does not touch the row list, so the root has to be added as a second step. The
  // list is still empty here, which makes it row 0.
  SetRootSection(MakeDefaultRoot("Base Section", 0));
  AddRowItem(root, -1);
}

SRDInfoCont::SRDInfoCont(TYRNObject* parent, const char* name, SRDInfoCont* source, const char* groupName,
                         RSTAbstract* rst, TYRNObject* symbolSource, int createStyles)
    : SRDPositionable(parent, name, source, groupName, rst, symbolSource, createStyles) {
  mcRegisterTYRNClass("SRDInfoCont", "SRDPositionable", nullptr);
  // Without a source there is nothing to copy, and the container starts with the same defaults as
  // the plain constructor.
  if (!source) {
    InitDefaults();
    return;
  }
  new SRDGenTitle(this, Named(this, "_SRDGenTitle").c_str(), source->title);
  alignOnTop = source->alignOnTop;
  showBorder = source->showBorder;
  // The columns have to exist before their values are copied: CopyColumnValues fills existing
  // columns and makes none.
  SetNumberOfColumns(source->GetColumnCount());
  CopyColumnValues(source->columns);
  if (source->root) SetRootSection(new SRDSection(this, Named(this, "_RootSection").c_str(), source->root, 0));
  if (root) AddRowItem(root, -1);
  committedColumns = GetColumnCount();
}

SRDSection* SRDInfoCont::MakeDefaultRoot(const char* titleText, int shown) {
  // Only makes the section. The caller hands it to SetRootSection and then adds it to the rows.
  return new SRDSection(this, Named(this, "_RootSection").c_str(), this, titleText, shown, 1, SRDMillimeters(), 1, 1.5,
                        1.5, 0, 0, 2.0, 2.0, 1.5, 1, 5.0, 5.0, 0, 1, 1, 12.0, 1.0, 1.0, 1.0);
}

void SRDInfoCont::InitDefaults() {
  // The old rows are let go first, so that the new root lands at index 0.
  ClearRows();
  alignOnTop = showBorder = 1;
  new SRDGenTitle(this, Named(this, "_SRDGenTitle").c_str());
  SetRootSection(MakeDefaultRoot("Base Section", 0));
  AddRowItem(root, -1);
}

void SRDInfoCont::DestroyRespond() {
  // The rows and columns are children and go with the tree; the lists
  // only forget them.
  for (SRDRowItem* row : rows)
    if (row) row->ForgetInfoCont();
  rows.clear();
  columns.clear();
  // Both members are cleared before the parts are destroyed, so a ForgetPart call made while they
  // go finds nothing left to match.
  SRDGenTitle* oldTitle = title;
  SRDSection* oldRoot = root;
  title = nullptr;
  root = nullptr;
  if (oldTitle) oldTitle->DestroyNow();
  if (oldRoot) oldRoot->DestroyNow();
  SRDPositionable::DestroyRespond();
}

// Drops the pointers only. A root that is still listed as a row leaves the list through ForgetRow.
void SRDInfoCont::ForgetPart(TYRNObject* part) {
  if (part == title) title = nullptr;
  if (part == root) root = nullptr;
}

// ------------------------------------------------------------------- rows

SRDRowItem* SRDInfoCont::GetRow(int index) const {
  // Null means either an index out of range or a hole in the list, which can exist while stored
  // rows are being read. Callers have to test the result.
  return index >= 0 && index < GetRowCount() ? rows[static_cast<size_t>(index)] : nullptr;
}

void SRDInfoCont::Renumber(int from) {
  for (size_t i = static_cast<size_t>(std::max(from, 0)); i < rows.size(); ++i)
    if (rows[i]) rows[i]->StoreRowIndex(static_cast<int>(i));
}

// A negative index appends; any other places the row in that slot. Answers 0 for a null row or a
// refused index, and the row is then not attached to this container.
int SRDInfoCont::AddRowItem(SRDRowItem* row, int index) {
  if (!row) return 0;
  if (index < 0) {
    rows.push_back(row);
    row->SetInfoCont(this);
    row->StoreRowIndex(GetRowCount() - 1);
    return 1;
  }
  // A stored index names a row of the stored tree; one beyond them is a
  // broken or hostile file and is not allowed to grow the list.
  const int limit = std::max(storedRowLimit, GetRowCount() + 1);
  // Outside loading the stored limit is -1, so an index may be at most one past the end: with 3
  // rows, 0 to 3 pass and 4 is refused. With 10 stored rows, index 7 passes even while the list
  // holds a single row.
  if (index >= limit) {
    DebugOver(1, "%s: the row index %d of <%s> lies beyond the %d stored rows\n", GetClassName(), index,
              Text(row->GetNameRef()), limit);
    return 0;
  }
  // Stored rows can arrive in any order. The slots skipped over are null until their rows come,
  // and PostDeserializeChildren closes those that stay empty.
  if (static_cast<size_t>(index) >= rows.size()) rows.resize(static_cast<size_t>(index) + 1, nullptr);
  SRDRowItem* old = rows[static_cast<size_t>(index)];
  // A displaced row loses its link to the container but is not destroyed. Placing a row again in
  // its own slot must not cut that link.
  if (old && old != row) old->ForgetInfoCont();
  rows[static_cast<size_t>(index)] = row;
  row->SetInfoCont(this);
  row->StoreRowIndex(index);
  return 1;
}

// The rows behind the gap move up by one and get their new index: taking row 2 out of 5 turns rows
// 3 and 4 into 2 and 3. An unlisted row changes nothing.
void SRDInfoCont::ForgetRow(SRDRowItem* row) {
  auto at = std::find(rows.begin(), rows.end(), row);
  if (at == rows.end()) return;
  const int from = static_cast<int>(at - rows.begin());
  rows.erase(at);
  Renumber(from);
  if (row == root) root = nullptr;
}

// Unlinks the rows without destroying them, and leaves the root pointer as it was.
void SRDInfoCont::ClearRows() {
  for (SRDRowItem* row : rows)
    if (row) row->ForgetInfoCont();
  rows.clear();
}

void SRDInfoCont::ReplaceRowItems(SRDRowItem* const* given, int count) {
  // Applying may destroy rows (deleted ones), which takes them out of the
  // list: walk a copy.
  const std::vector<SRDRowItem*> current = rows;
  // Goes from the last row to the first. A pointer in the copy may belong to a row already
  // destroyed in this loop, so it is looked up in the live list before it is used.
  for (auto it = current.rbegin(); it != current.rend(); ++it)
    if (*it && std::find(rows.begin(), rows.end(), *it) != rows.end()) (*it)->ApplyAllChanges();
  ClearRows();
  // The deleted state is read after the changes have been applied. A null array leaves the list
  // empty.
  for (int i = 0; given && i < count; ++i)
    if (given[i] && given[i]->GetChangeState() != SRDCloneItem::kDeleted) AddRowItem(given[i], -1);
  SetChanged();
  SetNeedsRegeneration();
}

// The new root is in place before the old one is destroyed, so ForgetPart or ForgetRow, called for
// the old section, cannot clear the new pointer.
void SRDInfoCont::SetRootSection(SRDSection* section) {
  if (section == root) return;
  SRDSection* old = root;
  root = section;
  if (old) old->DestroyNow();
  if (root) root->SetIsRoot(1);
}

void SRDInfoCont::BuildFromMap() {
  // Only the root stays.
  while (GetRowCount() > 1) {
    // The loop relies on a destroyed row leaving the list, as ForgetRow does. A hole or the root
    // at the end is popped without being destroyed.
    SRDRowItem* row = rows.back();
    if (!row || row == root) {
      rows.pop_back();
      continue;
    }
    row->DestroyNow();
  }
  TYRNMap* map = GetMap();
  TYRNMapArea* area = GetApplyArea();
  // With nothing to build from, the container keeps just its root row, and the columns keep their
  // first rows.
  if (!map || !area || area->GetChildCount() == 0 || map->GetRSTCount() == 0) return;
  // Slots can be empty, so the single table is searched for over the slot count, not the table
  // count.
  if (map->GetRSTCount() == 1 && title) {
    for (int i = 0; i < map->GetRSTSlotCount(); ++i)
      if (RSTAbstract* only = map->GetRST(i); only && only->IsClassificationRST())
        title->SetText(NLSLookup("@ThematicLegend:Thematic Legend"));
  }
  for (int n = 0; n < map->GetRSTSlotCount(); ++n) {
    RSTAbstract* table = map->GetRST(n);
    // A classification table is taken even when it is not visible to the user.
    if (!table || (!table->IsUserVisible() && !table->IsClassificationRST())) continue;
    HeapList used(nullptr);
    StringList keys = nullptr;
    for (int i = 0; i < area->GetChildCount(); ++i) {
      auto* layer = dynamic_cast<TYRNMapVectorLayer*>(area->GetChild(i));
      // Only layers that have this table as their first one add to its used keys.
      if (!layer || layer->GetRST(0) != table) continue;
      keys = RSTFactory::CollectUsedKeys(layer, table, keys, 0);
    }
    // Each call takes the list so far and answers the list to go on with, so only the final
    // pointer is handed over.
    used.reset(keys);
    // A table whose keys no layer uses gets no section at all.
    if (!keys || !*keys || !table->GetFirstGroup()) continue;
    // The items copy their styles across paper and ground units
    // themselves; the map's table is left as it is.
    AddTableSections(this, table, keys, 0);
  }
  for (int i = 0; i < area->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i));
    if (!layer || !layer->IsUserVisible() || !layer->IsDisplayable()) continue;
    if (!dynamic_cast<TYRNMapPCTLayer*>(layer) && !dynamic_cast<TYRNMapThematicLayer*>(layer) &&
        !dynamic_cast<TYRNMapBitmapLayer*>(layer))
      continue;
    // This table is made for the layer and destroyed as soon as its rows exist, so the rows must
    // not depend on it afterwards.
    RSTAbstract* made = RSTFactory::CreateRST(layer, -1, 0);
    if (!made) continue;
    AddTableSections(this, made, nullptr, 0);
    made->DestroyNow();
  }
  // The order of the two calls is the order of their rows: those of kind 8 come before those of
  // kind 1.
  AddVectorRST(area, 8);
  AddVectorRST(area, 1);
  // Runs last because the first rows are worked out from the final row count.
  DistributeRows();
}

void SRDInfoCont::AddVectorRST(TYRNMapArea* area, int kind) {
  DebugOver(2, "<SRDInfoCont::AddVectorRST>\n");
  if (!area) return;
  for (int i = 0; i < area->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(area->GetChild(i));
    if (!layer || !layer->IsUserVisible() || !layer->IsDisplayable()) continue;
    RSTAbstract* made = RSTFactory::CreateRST(layer, kind, 0);
    if (!made) continue;
    // The layer's own table needs no key filter. The last argument ends the walk at the first
    // group without entries.
    AddTableSections(this, made, nullptr, 1);
    made->DestroyNow();
  }
}

// ---------------------------------------------------------------- columns

SRDColumn* SRDInfoCont::GetColumn(int index) const {
  return index >= 0 && index < GetColumnCount() ? columns[static_cast<size_t>(index)] : nullptr;
}

void SRDInfoCont::SetNumberOfColumns(int count) {
  // A negative count is treated as zero.
  count = std::max(count, 0);
  const int before = GetColumnCount();
  while (GetColumnCount() < count) {
    const int had = GetColumnCount();
    new SRDColumn(this, Named(this, "_Column").c_str(), 0);
    // The loop counts on a new column entering the list by itself. If one does not, this ends the
    // loop instead of making columns forever.
    if (GetColumnCount() == had) break;
  }
  while (GetColumnCount() > count) {
    SRDColumn* last = columns.back();
    last->DestroyNow();
    // The destroyed column may already have left through RemoveColumn, so it is popped only if it
    // is still the last. Only the pointer is compared.
    if (!columns.empty() && columns.back() == last) columns.pop_back();
  }
  if (before != GetColumnCount()) {
    SetChanged();
    SetNeedsRegeneration();
  }
  // AppendColumn has raised the editor's count for each new column; both counts are set to the
  // real number here, even when nothing changed.
  editorColumns = committedColumns = GetColumnCount();
}

void SRDInfoCont::AddColumns(int count) {
  if (count < 0) {
    editorColumns = 0;
    return;
  }
  // Columns past the count stay until a commit or a cancel decides.
  const int have = GetColumnCount();
  // Columns are added but never removed here: with 3 columns and a count of 2, all 3 stay and only
  // the editor's count becomes 2. The committed count is not touched.
  for (int i = have; i < count; ++i) new SRDColumn(this, GetNameRef(), 0);
  editorColumns = count;
}

void SRDInfoCont::SyncColumnCount() {
  // Takes back what AddColumns left uncommitted: with 2 committed columns and 4 present, the last
  // two are destroyed.
  if (committedColumns != GetColumnCount()) SetNumberOfColumns(committedColumns);
}

void SRDInfoCont::DistributeRows() {
  if (columns.empty() || rows.empty()) return;
  // The division drops the remainder, and later columns start one row further on, which leaves an
  // extra row for the first. With 9 rows in 3 columns the starts are 0, 4 and 7, so the columns
  // hold 4, 3 and 2 rows.
  const int per = GetRowCount() / GetColumnCount();
  for (size_t i = 0; i < columns.size(); ++i) columns[i]->SetFirstRow(i == 0 ? 0 : static_cast<int>(i) * per + 1);
}

void SRDInfoCont::CopyColumnValues(const std::vector<SRDColumn*>& source) {
  // Columns are paired by position up to the shorter list; surplus ones keep their values.
  for (size_t i = 0; i < columns.size() && i < source.size(); ++i) {
    SRDColumn* from = source[i];
    if (!from) continue;
    // Where a column has a clone, the clone's values are copied in place of its own.
    if (auto* clone = dynamic_cast<SRDColumn*>(from->GetClone())) from = clone;
    SRDColumn* to = columns[i];
    to->SetWidth(from->GetWidth());
    to->SetKeepMarginEqual(from->GetKeepMarginEqual());
    to->SetMarginLeft(from->GetMarginLeft());
    to->SetMarginRight(from->GetMarginRight());
    to->SetShowBorder(from->GetShowBorder());
    to->SetFirstRow(from->GetFirstRow());
    to->SetUnits(from->GetUnits().c_str());
    if (from->GetStyleTable()) to->SetRSTAndKey(from->GetStyleTable(), from->GetKey().c_str());
  }
}

// A null or already listed column is ignored, so the editor's count rises once per column. The
// committed count is raised by CountStoredColumn instead.
void SRDInfoCont::AppendColumn(SRDColumn* column) {
  if (!column || FindColumn(column) >= 0) return;
  columns.push_back(column);
  ++editorColumns;
}

// Only takes the column off the list; it neither destroys it nor changes the two counts. Null
// stands for the last column.
void SRDInfoCont::RemoveColumn(SRDColumn* column) {
  if (columns.empty()) return;
  if (!column) {
    columns.pop_back();
    return;
  }
  const int at = FindColumn(column);
  if (at >= 0) columns.erase(columns.begin() + at);
}

int SRDInfoCont::FindColumn(const SRDColumn* column) const {
  auto at = std::find(columns.begin(), columns.end(), column);
  return at == columns.end() ? -1 : static_cast<int>(at - columns.begin());
}

// ---------------------------------------------------------- flags, parts

void SRDInfoCont::SetAlignOnTop(int32_t value) {
  // An equal value returns early, so that it does not mark the container changed or due for
  // regeneration.
  if (value == alignOnTop) return;
  alignOnTop = value;
  SetChanged();
  SetNeedsRegeneration();
}

void SRDInfoCont::SetShowBorder(int32_t value) {
  if (value == showBorder) return;
  showBorder = value;
  SetChanged();
  SetNeedsRegeneration();
}

void SRDInfoCont::SetGenTitle(SRDGenTitle* value) {
  if (value == title) return;
  SRDGenTitle* old = title;
  // Stored before the old title is destroyed, so that ForgetPart for the old one leaves the new
  // pointer alone.
  title = value;
  if (old) old->DestroyNow();
  SetChanged();
  SetNeedsRegeneration();
}

void SRDInfoCont::SetValuesFrom(SRDInfoCont* other) {
  if (!other) return;
  if (other->title) {
    if (title)
      title->SetValuesFromClone(other->title);
    else
      new SRDGenTitle(this, Named(this, "_SRDGenTitle").c_str(), other->title);
  }
  SetNumberOfColumns(other->GetColumnCount());
  CopyColumnValues(other->columns);
  // The first rows just copied belong to the other container's list, so they are worked out again
  // for the rows held here.
  DistributeRows();
  SetAlignOnTop(other->alignOnTop);
  SetShowBorder(other->showBorder);
  if (!other->root) return;
  if (root) {
    root->SetValuesFromClone(other->root);
  } else {
    SetRootSection(new SRDSection(this, Named(this, "_RootSection").c_str(), other->root, 0));
    AddRowItem(root, -1);
  }
}

void SRDInfoCont::SetTextWidth(const char* key, double millimetres) {
  // Negative widths are stored as zero, and a null or empty key is ignored.
  if (key && *key) textWidths[key] = std::max(millimetres, 0.0);
}

double SRDInfoCont::GetTextWidth(const char* key) const {
  auto at = key ? textWidths.find(key) : textWidths.end();
  // An unknown key and a stored zero give the same answer.
  return at == textWidths.end() ? 0.0 : at->second;
}

double SRDInfoCont::LayerToMillimetres(double length) const {
  double one = 0;
  TYRNMapArea* area = GetGenerationArea() ? GetGenerationArea() : GetApplyArea();
  // Here one is the layer length of a millimetre: if that is 25, a length of 100 gives 4 mm. A
  // failed or non-positive scale answers 0 and avoids the division.
  if (!SRDLegendLength(area, SRDMillimeters(), 1.0, &one) || one <= 0) return 0;
  return length / one;
}

RSTAbstract* SRDInfoCont::FindMapRST(const char* file, int segment) const {
  TYRNMap* map = GetMap();
  return map && file && *file ? map->FindRSTByFileName(file, segment) : nullptr;
}

// ----------------------------------------------------------------- layout

int SRDInfoCont::NextFirstRow(size_t column) const {
  // Answers the row after the column's last. The last column runs to the end of the list, and so
  // does one whose next column is unused (first row -1).
  if (column + 1 >= columns.size() || !columns[column + 1]) return GetRowCount();
  const int next = columns[column + 1]->GetFirstRow();
  return next == -1 ? GetRowCount() : next;
}

void SRDInfoCont::AdjustRepresentationBBox(double* low, double* high) { SRDWidenByTextBoxes(this, low, high); }

int SRDInfoCont::CreateObjectShapes() {
  DebugOver(1, "%s::CreateObjectShapes() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  TYRNMapArea* area = GetGenerationArea();
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  if (!area || !layer) return 0;
  double one = 0;
  // One millimetre in layer units, used below as the gap between the reference edge and the first
  // row.
  if (!SRDLegendLength(area, SRDMillimeters(), 1.0, &one)) return 0;
  const ANCRect paper = area->GetPaperRect();
  GDBVertex reference{0, 0, 0};
  // The smaller x and larger y pick the paper's upper left corner. Columns run right from it, and
  // rows run down when aligned on top, up otherwise.
  area->PaperToGeoref(std::min(paper.x0, paper.x1), std::max(paper.y0, paper.y1), &reference.x, &reference.y);
  GDBVertex cursor = reference;
  double tallest = 0, total = 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    SRDColumn* column = columns[c];
    if (!column || column->GetFirstRow() == -1) continue;
    const char* units = column->GetUnits().c_str();
    double left = 0, right = 0, width = 0;
    if (!SRDLegendLength(area, units, column->GetMarginLeft(), &left) ||
        !SRDLegendLength(area, units, column->GetMarginRight(), &right) ||
        !SRDLegendLength(area, units, column->GetWidth(), &width))
      return 0;
    const double inner = width - left - right;
    cursor.x += left;
    cursor.y += alignOnTop ? -one : one;
    const int first = column->GetFirstRow();
    int end = NextFirstRow(c);
    // When the next column starts before this one, just one row is drawn: first row 5 with a next
    // start of 3 gives an end of 6. Equal starts leave the column empty.
    if (end < first) end = first + 1;
    double height = 0;
    for (int step = 0; step < end - first; ++step) {
      // Growing upwards, the rows are drawn last to first, so they still read from top to bottom:
      // rows 4 to 6 are drawn as 6, 5, 4.
      const int index = alignOnTop ? first + step : end - 1 - step;
      SRDRowItem* row = GetRow(index);
      if (!row) continue;
      double rowHeight = 0;
      if (!row->CreateObjectShapes(layer, &cursor, inner, &rowHeight, alignOnTop)) return 0;
      height += rowHeight;
      cursor.y += alignOnTop ? -rowHeight : rowHeight;
    }
    tallest = std::max(tallest, height);
    cursor.x -= left;
    // A column without height gets no border and does not move the cursor right, so it takes up no
    // width in the total either.
    if (std::fabs(height) > kTiny) {
      // The cursor now stands at the far end of the rows, so the border runs back towards the
      // reference; hence the inverted flag. The added millimetre covers the gap before the first
      // row.
      if (!column->DrawBorder(layer, cursor, height + one, !alignOnTop)) return 0;
      cursor.y = reference.y;
      cursor.x += width;
      total += width;
    }
  }
  cursor = reference;
  if (title && title->GetShow()) {
    // The title moves only when it belongs on the side the rows grow towards. With the reference
    // at 100 and a tallest column of 40, it goes to 140 above or 60 below; otherwise it stays at
    // the reference.
    if (title->GetPlaceOnTop() && !alignOnTop) cursor.y = reference.y + tallest;
    if (!title->GetPlaceOnTop() && alignOnTop) cursor.y = reference.y - tallest;
    if (!title->CreateTitleShapes(layer, GetTitleLeftKey(), GetTitleCentreKey(), GetTitleRightKey(),
                                  GetTitleJustifiedKey(), cursor, total))
      return 0;
  }
  if (showBorder && !rows.empty() && std::fabs(tallest) > kTiny) {
    std::string key;
    GetREPStyleKey(GetBorderKey(), &key);
    // The frame starts at the reference itself, so it takes the alignment flag as it is, unlike
    // the column borders.
    GDBVertex* ring = CreateRectangle(&reference, total, tallest + one, alignOnTop);
    if (!ring) return 0;
    const int id = SRDAddGeneratedShape(layer, 5, ring, key.empty() ? nullptr : key.c_str());
    // The ring belongs to this method and is freed before the result is tested, so a failure does
    // not leak it.
    std::free(ring);
    if (id < 0) return 0;
  }
  return 1;
}

// ---------------------------------------------------------------- storage

int SRDInfoCont::CommonSerialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNInteger("Srd_IC_Align_On_Top", alignOnTop));
  tree->AddChild(new PTNInteger("Srd_IC_Show_Border", showBorder));
  return SRDPositionable::CommonSerialize(tree);
}

int SRDInfoCont::CommonDeserialize(const PTNSubTree* tree) {
  if (!SRDPositionable::CommonDeserialize(tree)) return 0;
  // Drops the columns the constructor may have made and sets the committed count to 0, from which
  // CountStoredColumn counts up.
  SetNumberOfColumns(0);
  // The flags are assigned directly, as their setters would mark the container changed.
  if (HasKey(tree, "Srd_IC_Show_Border")) showBorder = tree->GetChildAsInteger("Srd_IC_Show_Border");
  if (HasKey(tree, "Srd_IC_Align_On_Top")) alignOnTop = tree->GetChildAsInteger("Srd_IC_Align_On_Top");
  if (!root) {
    SetRootSection(MakeDefaultRoot("Base Section", 0));
    AddRowItem(root, -1);
  }
  return 1;
}

void SRDInfoCont::PreDeserializeChildren(const PTNSubTree* node) {
  // Has to be set before the children are read, since their stored indices are checked against it
  // in AddRowItem.
  storedRowLimit = node ? CountStoredRows(node) : -1;
  SRDPositionable::PreDeserializeChildren(node);
}

void SRDInfoCont::PostDeserializeChildren(const PTNSubTree* node) {
  // From here on, an index is again bounded by the rows actually present.
  storedRowLimit = -1;
  // Holes left by a broken file are closed up.
  rows.erase(std::remove(rows.begin(), rows.end(), nullptr), rows.end());
  // Closing a hole shifts the rows behind it, so their stored indices have to follow.
  Renumber(0);
  // A tree that kept no column would leave a legend that shows nothing:
  // it gets one, without counting as a change.
  if (columns.empty()) {
    // SetNumberOfColumns marks the container as changed and due for regeneration; the earlier
    // state is kept so that only marks set here are cleared.
    const int wasChanged = IsChanged(), wasMarked = NeedsRegeneration();
    SetNumberOfColumns(1);
    DistributeRows();
    if (!wasChanged) ClearChanged();
    if (!wasMarked) ClearNeedsRegeneration();
  }
  SRDPositionable::PostDeserializeChildren(node);
}

int SRDInfoCont::QuickStyleSerialize(PTNSubTree* tree) const {
  if (!SRDPositionable::QuickStyleSerialize(tree)) return 0;
  // Of the container's own parts only the root section goes into a quick style; without a root,
  // the base's success is the answer.
  return root ? root->Serialize(tree) : 1;
}

int SRDInfoCont::QuickStyleDeserialize(const PTNSubTree* tree) {
  if (!SRDPositionable::QuickStyleDeserialize(tree)) return 0;
  if (root) root->Deserialize(tree);
  return 1;
}
