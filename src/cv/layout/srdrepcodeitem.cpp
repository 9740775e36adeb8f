// The representation-code item of the element tabs: the chosen and the original code and style table, followed
// for destruction, and the modified flag.
#include "cv/layout/srdrepcodeitem.h"

#include <strings.h>

#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"

// Holds a representation code and style table beside the values they started with, to tell whether
// the user's choice differs. SetCode compares against the original code and sets the modified
// flag; SetStyleTable only records a table change, which the next SetCode with a non-null code
// takes into account. The tables are not owned: a destroy callback clears the pointers when one
// goes away.
SRDRepCodeRSTItem::SRDRepCodeRSTItem(TYRNObject* parent, const char* startCode, RSTAbstract* styleTable)
    : TYRNObject(parent, "SRDRepCodeRSTItem") {
  mcRegisterTYRNClass("SRDRepCodeRSTItem", "TYRNObject", nullptr);
  if (startCode) {
    // The separate flags tell an empty code from none at all.
    code = original = startCode;
    hasCode = hasOriginal = true;
  }
  table = originalTable = styleTable;
  Follow(table);
}

SRDRepCodeRSTItem::~SRDRepCodeRSTItem() {
  Unfollow(table);
  Unfollow(originalTable);
}

// Clears the pointers after unfollowing, so the destructor's own Unfollow calls then do nothing.
void SRDRepCodeRSTItem::DestroyRespond() {
  Unfollow(table);
  Unfollow(originalTable);
  table = originalTable = nullptr;
  TYRNObject::DestroyRespond();
}

void SRDRepCodeRSTItem::Follow(RSTAbstract* object) {
  if (!object) return;
  // Removing first keeps a single registration when the same table is followed again, as when
  // SetStyleTable follows a current table that is also the original.
  object->RemoveCallback(-1, TableGoneCB, EvAny, this, nullptr);
  object->AddCallback(WObjectDestroyEvent::Code, TableGoneCB, EvImmediate, this, nullptr);
}

void SRDRepCodeRSTItem::Unfollow(RSTAbstract* object) {
  if (object) object->RemoveCallback(-1, TableGoneCB, EvAny, this, nullptr);
}

void SRDRepCodeRSTItem::TableGoneCB(XOMEvent* event) {
  auto* item = static_cast<SRDRepCodeRSTItem*>(event->GetTarget());
  XOMEvObject* going = event->GetSource();
  // Both pointers are tested because one table may be in both places.
  if (item->table && going == item->table) item->table = nullptr;
  if (item->originalTable && going == item->originalTable) item->originalTable = nullptr;
}

void SRDRepCodeRSTItem::SetCode(const char* newCode) {
  if (!newCode) {
    modified = 0;
    hasCode = false;
    code.clear();
    return;
  }
  // Case is ignored: with "ab1" held, "AB1" leaves the old spelling.
  if (!hasCode || strcasecmp(code.c_str(), newCode) != 0) {
    code = newCode;
    hasCode = true;
  }
  // Going back to the original code clears the difference; without an original, any code counts as
  // different.
  const bool differs = !hasOriginal || strcasecmp(code.c_str(), original.c_str()) != 0;
  modified = tableChanged || differs ? 1 : 0;
}

void SRDRepCodeRSTItem::SetStyleTable(RSTAbstract* styleTable) {
  // The original stays followed while it is also the current one.
  if (table != originalTable) Unfollow(table);
  // The first table given to an item without one is not counted as a change.
  if (!table) {
    table = styleTable;
    tableChanged = 0;
  } else if (styleTable && styleTable != table) {
    table = styleTable;
    tableChanged = 1;
  } else {
    tableChanged = 0;
  }
  Follow(table);
  Follow(originalTable);
}

int SRDRepCodeRSTItem::GetStyleTableId() const { return table ? table->GetUniqueId() : -1; }

int SRDRepCodeRSTItem::GetRepCodeNumber() const {
  if (!table || !hasCode) return -1;
  return table->GetREPCodeByKey(code.c_str());
}
