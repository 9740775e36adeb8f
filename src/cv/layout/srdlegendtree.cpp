// The legend tree's items: building them from the live sections, following the sections' and items'
// announcements, and renaming and deleting through the legend's change protocol.
#include "cv/layout/srdlegendtree.h"

#include <vector>

#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/layout/srdgenttle.h"
#include "cv/layout/srdlgditem.h"
#include "cv/layout/srdsection.h"

LegendGenericItem::LegendGenericItem(YXTTreeItem* parent, TYRNObject* owner, const char* text, const char* image)
    : YXTTreeItem(parent, text ? text : ""), owner(owner) {
  if (image) LinkToNewImage(image);
}

LegendGenericItem::LegendGenericItem(YXTTree* tree, TYRNObject* owner, const char* text, const char* image)
    : YXTTreeItem(tree, text ? text : ""), owner(owner) {
  if (image) LinkToNewImage(image);
}

// Deletes the given rows from last to first. Given a section followed by its items A and B, the
// order is B, A, section, so a list in tree order never reaches a child after its parent has taken
// it away. Null entries are skipped, and a count of zero or less deletes nothing.
void LegendGenericItem::DeleteItems(LegendGenericItem* const* items, int count) {
  // Copied first: deleting one may take others' rows with it.
  std::vector<LegendGenericItem*> going(items, items + (count > 0 ? count : 0));
  for (auto it = going.rbegin(); it != going.rend(); ++it)
    if (*it) (*it)->Delete();
}

// ------------------------------------------------------------ sections

std::string SRDSectionTreeItem::TextOf(const SRDSection* section) {
  // A null section and a section without a title both get the fallback text, so the constructor
  // can call this before it checks its section.
  const SRDSectionTitle* title = section ? section->GetSectionTitle() : nullptr;
  return title ? title->GetText() : "Unused Parameter";
}

SRDSectionTreeItem::SRDSectionTreeItem(TYRNObject* owner, YXTTreeItem* parent, SRDSection* section)
    : LegendGenericItem(parent, owner, TextOf(section).c_str(), nullptr) {
  Follow(section);
}

SRDSectionTreeItem::SRDSectionTreeItem(YXTTree* tree, TYRNObject* owner, const char* text, SRDSection* section)
    : LegendGenericItem(tree, owner, text, nullptr) {
  Follow(section);
}

SRDSectionTreeItem::~SRDSectionTreeItem() { Unfollow(); }

// Building the children here makes construction recursive: each subsection's row follows its own
// section in turn, so one root row yields the whole tree. With a null section the row stays
// childless and hears nothing.
void SRDSectionTreeItem::Follow(SRDSection* followed) {
  section = followed;
  if (!section) return;
  Populate();
  // After the children: the rows made now are not announced twice.
  section->AddCallback(SRDLegendElementCreatedEvent::Code, SectionCB, EvImmediate, this, nullptr);
  section->AddCallback(WObjectDestroyEvent::Code, SectionCB, EvImmediate, this, nullptr);
}

void SRDSectionTreeItem::Unfollow() {
  // The code -1 covers both registrations made in Follow. Clearing the pointer afterwards makes a
  // second call harmless, which matters because the destructor calls this again after SectionCB
  // has.
  if (section) section->RemoveCallback(-1, SectionCB, EvAny, this, nullptr);
  section = nullptr;
}

void SRDSectionTreeItem::Populate() {
  for (SRDRowItem* row : section->GetRowChildren()) {
    if (auto* sub = dynamic_cast<SRDSection*>(row))
      new SRDSectionTreeItem(GetOwner(), this, sub);
    else if (auto* item = dynamic_cast<SRDLegendItem*>(row))
      new SRDLegendTreeItem(GetOwner(), this, item);
  }
}

void SRDSectionTreeItem::SectionCB(XOMEvent* event) {
  auto* self = static_cast<SRDSectionTreeItem*>(event->GetTarget());
  if (event->GetSource() != self->section) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // The row stays in the tree but lets go of the dying section. Rename, delete and new section
    // all test the pointer and then do nothing.
    self->Unfollow();
    return;
  }
  auto* change = static_cast<SRDLegendElementCreatedEvent*>(event);
  switch (change->ChangeKind) {
    case SRDLegendElementCreatedEvent::SectionAdded:
      if (auto* added = dynamic_cast<SRDSection*>(change->Element))
        new SRDSectionTreeItem(self->GetOwner(), self, added);
      break;
    case SRDLegendElementCreatedEvent::ItemAdded:
      if (auto* added = dynamic_cast<SRDLegendItem*>(change->Element))
        new SRDLegendTreeItem(self->GetOwner(), self, added);
      break;
    case SRDLegendElementCreatedEvent::SectionRemoved:
      // Only the row of the removed section itself reacts; a removal naming another element is
      // ignored.
      if (change->Element == self->section) {
        self->Unfollow();
        // Deleted here and now: the item's end takes it out of its parent.
        delete self;
      }
      // This must return, not break: self may be deleted by now, and the code after the switch
      // reads it.
      return;
    default:
      return;
  }
  if (self->GetTree()) self->GetTree()->RemakeTree();
}

// The new title is written to what Clone returns, not to the followed section. A section without a
// title ignores the rename, and null text becomes an empty title.
void SRDSectionTreeItem::RenameDone(const char* text) {
  auto* clone = section ? dynamic_cast<SRDSection*>(section->Clone()) : nullptr;
  if (SRDSectionTitle* title = clone ? clone->GetSectionTitle() : nullptr) title->SetText(text ? text : "");
}

// Asks the section to remove itself and leaves the row alone. The row goes when SectionCB hears
// SectionRemoved, possibly before this call returns, so nothing here may touch members afterwards.
void SRDSectionTreeItem::Delete() {
  if (section) section->RemoveSection(section);
}

// No row is made here; it comes from SectionCB when the section announces SectionAdded.
void SRDSectionTreeItem::NewSection() {
  if (section) section->AddNewDfltSection("Default Section", 1);
}

SRDLegendTree::SRDLegendTree(TYRNObject* owner, YXTTree* tree, const char* text, SRDSection* root)
    : SRDSectionTreeItem(tree, owner, text, root) {}

// Unlike other section rows, the root deletes only itself and its hold on the section, which stays
// in the legend. It must therefore be allocated with new.
void SRDLegendTree::Delete() { delete this; }

// --------------------------------------------------------- legend items

SRDLegendTreeItem::SRDLegendTreeItem(TYRNObject* owner, YXTTreeItem* parent, SRDLegendItem* item)
    : LegendGenericItem(parent, owner, item ? item->GetDescription().c_str() : "", nullptr), item(item) {
  if (!item) return;
  item->AddCallback(SRDLegendElementCreatedEvent::Code, ItemCB, EvImmediate, this, nullptr);
  item->AddCallback(WObjectDestroyEvent::Code, ItemCB, EvImmediate, this, nullptr);
}

SRDLegendTreeItem::~SRDLegendTreeItem() { Unfollow(); }

void SRDLegendTreeItem::Unfollow() {
  if (item) item->RemoveCallback(-1, ItemCB, EvAny, this, nullptr);
  item = nullptr;
}

void SRDLegendTreeItem::ItemCB(XOMEvent* event) {
  auto* self = static_cast<SRDLegendTreeItem*>(event->GetTarget());
  if (event->GetSource() != self->item) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    self->Unfollow();
    return;
  }
  auto* change = static_cast<SRDLegendElementCreatedEvent*>(event);
  if (change->ChangeKind != SRDLegendElementCreatedEvent::ItemRemoved || change->Element != self->item) return;
  // The destructor's own Unfollow then finds a null item and does nothing.
  self->Unfollow();
  delete self;
}

void SRDLegendTreeItem::RenameDone(const char* text) {
  if (auto* clone = item ? dynamic_cast<SRDLegendItem*>(item->Clone()) : nullptr)
    clone->SetDescription(text ? text : "");
}

// An item is removed through the section of its parent row, and ItemCB deletes this row on
// ItemRemoved. Without a parent section or an item, nothing happens.
void SRDLegendTreeItem::Delete() {
  auto* parent = dynamic_cast<LegendGenericItem*>(GetParent());
  SRDSection* section = parent ? parent->GetSection() : nullptr;
  if (section && item) section->RemoveLegendItem(item);
}
