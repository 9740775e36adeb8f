// The representation editor's entries, rows and new-style and new-group
// operations; events climb from a group entry through its bags to whoever
// listens to the top bag.
#include "cv/styles/creentries.h"

#include <cstdio>
#include <string>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "cv/editing/layerrsthelpers.h"

namespace {

// Builds the tree of entries, counts the rows it stands for and adds styles and groups to the
// tables behind it. A bag indexes its children by id and registers callbacks on them, then sends
// their invalidation and new-row events on under its own name, so a listener needs only the
// outermost bag. Counts for groups and whole tables come from the table, not from child entries.
// Because bags do not own their children, DestroyEntries has to run before a bag goes if its
// children should go too.
std::string Numbered(const char* text, int number) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, " (%d)", number);
  return std::string(text) + buffer;
}

std::string Decimal(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return buffer;
}

}  // namespace

// ---- CRETableEntry ----

int CRETableEntry::CountRows(int) const { return 1; }

void CRETableEntry::SetValidated(int value) {
  validated = value;
  // Only clearing the flag is announced, and it is announced even when the flag was already 0;
  // setting it is silent.
  if (!value) SendEvent(new CREEntryInvalidatedEvent(this));
}

// ---- CREEntryBag ----

CREEntryBag::CREEntryBag(CRETableEntry* owner, const char* text, RSTAbstract* rst) : CRETableEntry(owner, rst) {
  SetName(text);
  SetDescription(text);
  // Until GetFirst is called the cursor stands at the end, so GetNext gives null.
  cursor = children.end();
}

CREEntryBag::~CREEntryBag() {
  // Children can outlive the bag, so their callbacks aimed at it must go first. The child pointers
  // must still be valid at this point.
  for (auto& child : children) Disconnect(child.second);
}

int CREEntryBag::CountRows(int withContainers) const {
  int rows = 0;
  for (const auto& child : children) {
    rows += child.second->CountRows(withContainers);
    // A plain nested bag gets its container row here, while one that counts its own row would be
    // doubled. A leaf beside a group of 5 styles gives 1 + (1 + 5) = 7 with containers, and 6
    // without.
    if (withContainers && child.second->IsBag() && !child.second->CountsOwnRow()) ++rows;
  }
  return rows;
}

void CREEntryBag::SetEnabled(int value) {
  enabled = value;
  for (auto& child : children) child.second->SetEnabled(value);
}

// The bag's own enabled and validated flags play no part, and an empty bag is valid.
int CREEntryBag::IsValid() const {
  for (const auto& child : children)
    if (!child.second->IsValid()) return 0;
  return 1;
}

void CREEntryBag::SetValidated(int value) {
  for (auto& child : children) child.second->SetValidated(value);
}

// Descendants go straight into this bag's index and stay in their own bag as well, so the result
// is flat. Depth 1 takes the entry and its direct children; with includeBags 0 the bags passed on
// the way are left out but still descended into.
void CREEntryBag::AddEntry(CRETableEntry* entry, int depth, int includeBags) {
  if (!entry) return;
  const int isBag = entry->IsBag();
  if (!isBag || includeBags) {
    children.emplace(entry->GetId(), entry);
    entry->AddCallback(CREEntryInvalidatedEvent::Code, ChildInvalidatedCB, EvLow, this, nullptr);
    // New rows are announced by the group entry they were made under, so only bags are listened to
    // for them.
    if (isBag) entry->AddCallback(CRENewEntryCreatedEvent::Code, ChildNewEntryCB, EvLow, this, nullptr);
  }
  if (isBag && (depth == -1 || depth > 0)) {
    auto* bag = static_cast<CREEntryBag*>(entry);
    const int lower = depth == -1 ? -1 : depth - 1;
    for (auto& child : bag->children) AddEntry(child.second, lower, includeBags);
  }
}

void CREEntryBag::Disconnect(CRETableEntry* child) { child->RemoveCallback(-1, nullptr, EvAny, this, nullptr); }

void CREEntryBag::RemoveEntry(CRETableEntry* entry) {
  for (auto it = children.begin(); it != children.end();) {
    CRETableEntry* child = it->second;
    if (child == entry) {
      // Erasing would invalidate a cursor standing on this child, so it steps on first and a walk
      // with GetNext can continue.
      if (cursor == it) ++cursor;
      it = children.erase(it);
      Disconnect(child);
      // Several children may be the same entry: it dies once, after the
      // last of them is gone.
      bool more = false;
      for (auto rest = it; rest != children.end() && !more; ++rest) more = rest->second == entry;
      if (!more) child->DestroyNow();
      if (!more) return;
      continue;
    }
    if (child->IsBag()) static_cast<CREEntryBag*>(child)->RemoveEntry(entry);
    ++it;
  }
}

void CREEntryBag::DestroyEntries() {
  while (!children.empty()) {
    CRETableEntry* child = children.begin()->second;
    // The child leaves the index and loses its callbacks before it is destroyed, so the bag never
    // holds a pointer to a dead entry.
    children.erase(children.begin());
    Disconnect(child);
    // A nested bag would not destroy its children itself, so it is emptied before it goes.
    if (child->IsBag()) static_cast<CREEntryBag*>(child)->DestroyEntries();
    child->DestroyNow();
  }
  cursor = children.end();
}

CRETableEntry* CREEntryBag::FindByName(const char* text) const {
  if (!text) return nullptr;
  for (const auto& child : children)
    if (child.second->GetName() == std::string(text)) return child.second;
  return nullptr;
}

CRETableEntry* CREEntryBag::GetFirst() {
  cursor = children.begin();
  return GetNext();
}

CRETableEntry* CREEntryBag::GetNext() {
  if (cursor == children.end()) return nullptr;
  // The cursor moves on before the entry is handed out, so the caller may remove that entry and
  // keep walking.
  return (cursor++)->second;
}

void CREEntryBag::ChildInvalidatedCB(XOMEvent* event) {
  // The event sent on names this bag as its source and carries no row, so a listener higher up
  // cannot tell which child changed.
  if (auto* bag = dynamic_cast<CREEntryBag*>(event->GetTarget())) bag->SendEvent(new CREEntryInvalidatedEvent(bag));
}

void CREEntryBag::ChildNewEntryCB(XOMEvent* event) {
  auto* bag = dynamic_cast<CREEntryBag*>(event->GetTarget());
  auto* created = dynamic_cast<CRENewEntryCreatedEvent*>(event);
  // The same shared row is passed up, so it stays alive while the event climbs.
  if (bag && created) bag->SendEvent(new CRENewEntryCreatedEvent(bag, created->GetSharedRow()));
}

// ---- the concrete entries ----

CRERepresentationEntry::CRERepresentationEntry(CRERSTContentTab* tab, RSTAbstract* rst)
    : CREEntryBag(nullptr, "Representation", rst), tab(tab) {}

CRESymbologyEntry::CRESymbologyEntry(CRERSTContentTab* tab, RSTAbstract* rst)
    : CREEntryBag(nullptr, "Symbology", rst), tab(tab) {
  if (!rst) return;
  rst->AddCallback(RSTSymbolFilesModifiedEvent::Code, SymbolFilesModifiedCB, EvLow, this, nullptr);
  rst->AddCallback(WObjectDestroyEvent::Code, TableDestroyedCB, EvImmediate, this, nullptr);
}

CRESymbologyEntry::~CRESymbologyEntry() {
  // After TableDestroyedCB has run rst is null, which keeps this from touching a table that is
  // gone.
  if (rst) rst->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void CRESymbologyEntry::SymbolFilesModifiedCB(XOMEvent* event) {
  if (auto* entry = dynamic_cast<CRESymbologyEntry*>(event->GetTarget())) entry->SendEvent(new CREUpdateEvent(entry));
}

void CRESymbologyEntry::TableDestroyedCB(XOMEvent* event) {
  auto* entry = dynamic_cast<CRESymbologyEntry*>(event->GetTarget());
  if (!entry || !entry->rst) return;
  entry->rst->RemoveCallback(-1, nullptr, EvAny, entry, nullptr);
  entry->rst = nullptr;
}

CREDefaultRSTEntry::CREDefaultRSTEntry(CRETableEntry* owner, RSTAbstract* rst)
    : CREEntryBag(owner, "DefaultRST", rst) {}

// Works without any child entries: groups of 3 and 4 styles give 7 rows, or 8 with the container
// row. Without a table only the container row is left.
int CREDefaultRSTEntry::CountRows(int withContainers) const {
  int rows = withContainers ? 1 : 0;
  if (rst)
    for (TKVLutGroup_t* group = rst->GetFirstGroup(); group; group = rst->GetNextGroup(group))
      rows += group->entryCount;
  return rows;
}

CREGroupEntry::CREGroupEntry(CRETableEntry* owner, RSTAbstract* rst, TKVLutGroup_t* group)
    : CREEntryBag(owner, "Group", rst), group(group) {
  // Inside the constructor this call reaches CREGroupEntry's own SetId, which reads the group
  // member, already set by then. A null group keeps id -1 and the name "Group".
  if (group) SetId(group->id);
}

void CREGroupEntry::SetId(int value) {
  id = value;
  // An unnamed group is shown by its number, so id 7 reads "7".
  const std::string text = group && group->name ? std::string(group->name) : Decimal(value);
  SetName(text.c_str());
  SetDescription(text.c_str());
}

int CREGroupEntry::CountRows(int withContainers) const {
  return (withContainers ? 1 : 0) + (group ? group->entryCount : 0);
}

CRESymbolFileEntry::CRESymbolFileEntry(CRETableEntry* owner, RSTAbstract* rst, int index)
    : CREEntryBag(owner, "SymbolFile", rst) {
  SetId(index);
}

void CRESymbolFileEntry::SetId(int value) {
  id = value;
  const char* file = rst ? rst->GetSymbolFileName(value) : nullptr;
  if (!file || !*file) {
    SetName(Decimal(value).c_str());
    SetDescription(Decimal(value).c_str());
    return;
  }
  SetName(file);
  // The description stays empty when the layer is not found or the read below does not return 1.
  SetDescription("");
  GDBLayer_t* layer = rst->GetSymbolGDBLayer(file);
  if (!layer) return;
  char text[GDB_DESCRIPTION_SIZE + 1] = "";
  const int read = IMPWithoutFatal([&] { return GDBSegDescIO(GDBLayer2fp(layer), 0, 116, layer->nSegment, text); });
  if (read == 1) SetDescription(text);
}

// ---- new styles and groups ----

std::shared_ptr<CREStyleRow> CRECreateNewStyleUnderEntry(CRETableEntry* groupEntry, int primitiveKind, int notify) {
  RSTAbstract* rst = groupEntry ? groupEntry->GetRST() : nullptr;
  // The user is asked before anything is created, so declining leaves the table as it was.
  if (!rst || !ConfirmSharedRSTChange(rst)) return nullptr;
  const char* base = NLSLookup("@NewValue:New Value");
  std::string key = base;
  // The bare text is tried first, then "New Value (1)", "New Value (2)" and so on until a key is
  // free.
  for (int counter = 1; rst->StyleExists(key.c_str()); ++counter) key = Numbered(base, counter);

  ARTStyle_t* style = rst->CreateStyle(-1, "", groupEntry->GetId());
  const int code = style ? rst->AddStyle(style, key.c_str(), 1) : -1;
  if (code < 0) {
    // The table refused the style, which stays ours to drop.
    if (style) ARTDestroyStyle(style);
    return nullptr;
  }
  ARTPart_t* part = nullptr;
  // A raster table gets a raster fill whatever the primitive kind; for vector tables, kinds 2 and
  // 6 both end up with the solid line.
  if (!rst->IsVectorRST())
    part = REPCreateRasterFillPart(1000, nullptr, 100.0);
  else if (primitiveKind == 1)
    part = REPCreatePointSymbolPart(1000, nullptr, 0.0, nullptr, 0.0);
  else if (primitiveKind == 3)
    part = REPCreatePolygonFillPart(1000, nullptr, 100.0);
  else
    part = REPCreateLineSolidPart(1000, nullptr, 0.0, 0, 0, 0.0);
  // The table takes the part over, whether it keeps it or not.
  if (part) rst->AddPart(code, part, 1);

  auto row = std::make_shared<CREStyleRow>();
  row->rst = rst;
  row->repCode = code;
  row->lutEntry = rst->GetEntryByKey(key.c_str());
  // Listeners and the caller share one row record; its count is left at 0.
  if (notify) groupEntry->SendEvent(new CRENewEntryCreatedEvent(groupEntry, row));
  return row;
}

void CRECreateNewGroupUnderEntry(void*, CRETableEntry* entry) {
  RSTAbstract* rst = entry ? entry->GetRST() : nullptr;
  if (!rst || !ConfirmSharedRSTChange(rst)) return;
  const char* base = NLSLookup("@NewGroup:New Group");
  std::string name = base;
  for (int counter = 1; rst->GetGroupByName(name.c_str()); ++counter) name = Numbered(base, counter);
  rst->CreateGroup(name.c_str(), -1, 1);
}
