// The unique-panel registry's entries and lookups, and the callbacks that drop every entry of a panel or of
// an object as soon as either is destroyed.
#include "cv/app/uniquepanel.h"

#include <strings.h>
#include <cstdlib>

#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnregistry.h"

namespace {

int SameQualifier(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return !strcasecmp(a, b);
}

}  // namespace

UniqueLayerList::UniqueLayerList(XOMEvObject* panel, TYRNObject* object, const char* qualifier)
    : TYRNObject(nullptr, "Unique Panel"), pPanel(panel), pObject(object), pszQualifier(IMPCopyText(qualifier)) {
  mcRegisterTYRNClass("UniqueLayerList", "TYRNObject", nullptr);
}

UniqueLayerList::~UniqueLayerList() { std::free(pszQualifier); }

UniquePanel::UniquePanel() : TYRNObject(nullptr, "Unique Panel") {
  mcRegisterTYRNClass("UniquePanel", "TYRNObject", nullptr);
}

UniquePanel::~UniquePanel() {
  for (int i = nSlots - 1; i >= 0; --i) {
    if (ppEntries[i]) Drop(i)->DestroyNow();
  }
  std::free(ppEntries);
}

int UniquePanel::Add(XOMEvObject* panel, TYRNObject* object, const char* qualifier) {
  if (!panel || !object) return 0;
  for (int i = 0; i < nSlots; ++i) {
    const UniqueLayerList* entry = ppEntries[i];
    if (entry && entry->pPanel == panel && entry->pObject == object && SameQualifier(entry->pszQualifier, qualifier))
      return 0;
  }
  auto** grown = static_cast<UniqueLayerList**>(std::realloc(ppEntries, sizeof(*ppEntries) * (nSlots + 1)));
  if (!grown) return 0;
  ppEntries = grown;
  ppEntries[nSlots++] = new UniqueLayerList(panel, object, qualifier);
  ++nLive;
  // The panel rides along as user data so that the object's destruction
  // can tell which of its panels' entries to drop.
  object->AddCallback(WObjectDestroyEvent::Code, ObjectGoneCB, EvImmediate, this, panel);
  panel->AddCallback(WObjectDestroyEvent::Code, PanelGoneCB, EvImmediate, this, nullptr);
  panel->AddCallback(XOMGoodbyeEvent::Code, PanelGoneCB, EvImmediate, this, nullptr);
  return 1;
}

XOMEvObject* UniquePanel::Find(const char* panelClass, TYRNObject* object, const char* qualifier) const {
  if (!panelClass) return nullptr;
  for (int i = 0; i < nSlots; ++i) {
    const UniqueLayerList* entry = ppEntries[i];
    if (entry && entry->pObject == object && !strcasecmp(entry->pPanel->GetClassName(), panelClass) &&
        SameQualifier(entry->pszQualifier, qualifier))
      return entry->pPanel;
  }
  return nullptr;
}

UniqueLayerList* UniquePanel::Remove(XOMEvObject* panel) {
  for (int i = 0; i < nSlots; ++i) {
    if (ppEntries[i] && ppEntries[i]->pPanel == panel) return Drop(i);
  }
  return nullptr;
}

UniqueLayerList* UniquePanel::Drop(int slot) {
  UniqueLayerList* entry = ppEntries[slot];
  ppEntries[slot] = nullptr;
  --nLive;
  // The registrations are shared by every entry of the same panel (and
  // object), so they stay while another such entry is left.
  int panelLeft = 0;
  int pairLeft = 0;
  for (int i = 0; i < nSlots; ++i) {
    if (!ppEntries[i] || ppEntries[i]->pPanel != entry->pPanel) continue;
    panelLeft = 1;
    if (ppEntries[i]->pObject == entry->pObject) pairLeft = 1;
  }
  if (!pairLeft) entry->pObject->RemoveCallback(WObjectDestroyEvent::Code, ObjectGoneCB, EvAny, this, entry->pPanel);
  if (!panelLeft) entry->pPanel->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  return entry;
}

void UniquePanel::DropMatching(XOMEvObject* panel, const TYRNObject* object) {
  for (int i = 0; i < nSlots; ++i) {
    const UniqueLayerList* entry = ppEntries[i];
    if (entry && entry->pPanel == panel && (!object || entry->pObject == object)) Drop(i)->DestroyNow();
  }
}

// One panel may be registered for several objects, and one object under
// several qualifiers: every entry that refers to what is going must go, or
// a later removal would reach an object that no longer exists.
void UniquePanel::ObjectGoneCB(XOMEvent* event) {
  auto* registry = static_cast<UniquePanel*>(event->GetTarget());
  registry->DropMatching(static_cast<XOMEvObject*>(event->GetUserData()), static_cast<TYRNObject*>(event->GetSource()));
}

void UniquePanel::PanelGoneCB(XOMEvent* event) {
  static_cast<UniquePanel*>(event->GetTarget())->DropMatching(event->GetSource(), nullptr);
}
