// The surround element tab's base: target and shown element, Apply and Cancel with their events, the style
// fields' representation-code items, and the table of tab makers by element class.
#include "cv/layout/srdelementtab.h"

#include <strings.h>

#include <cstdint>
#include <map>
#include <string>

#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/layout/srdobject.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdrepcodeitem.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "wux/events.h"
#include "wux/window.h"

namespace {

// Keeps the table of tab makers and the behaviour that the element tabs share. Element kinds enter
// a maker under their class name and factories look it up there. A tab starts with one element as
// both its target and its shown element, and listens for that element's destruction so that Apply
// never writes to a lost one. Apply passes the target through the derived tab's pages, then the
// position, then the optional regeneration, before the base panel takes over. The style field
// items and the Advanced window helpers serve the derived tabs.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// The map is built on the first call, so a registration works however early it runs. Keys compare
// without case: "SRDGrid" and "srdgrid" are one entry.
std::map<std::string, SRDElementTabMaker, NoCase>& Makers() {
  static std::map<std::string, SRDElementTabMaker, NoCase> makers;
  return makers;
}

}  // namespace

SurroundElementTab::SurroundElementTab(TYRNMapArea* area, WUXParent* parent, const char* title, int modal,
                                       const char* helpTopic, SRDObject* element, SRDQuickStyleManager* manager,
                                       int withApply, int regenerateOnApply)
    : PropertiesPanel(parent, title, modal, helpTopic, withApply),
      area(area),
      manager(manager),
      regenerateOnApply(regenerateOnApply) {
  mcRegisterTYRNClass("SurroundElementTab", "PropertiesPanel", nullptr);
  target = shown = element;
  // The tab neither refreshes nor closes by itself when its element
  // changes: its opener decides. It only stops writing to a lost element.
  if (target) target->AddCallback(WObjectDestroyEvent::Code, TargetGoneCB, EvImmediate, this, nullptr);
}

SurroundElementTab::~SurroundElementTab() {
  Unfollow();
  ForgetPages();
}

// Deletes the helpers the tab owns and only clears the widget pointers. It runs from both
// DestroyRespond and the destructor, so each deleted pointer is nulled for the second pass.
void SurroundElementTab::ForgetPages() {
  if (pagesWindow) pagesWindow->RemoveCallback(-1, PagesGoneCB, EvAny, this, nullptr);
  pagesWindow = nullptr;
  CloseBrowser(1);
  CloseAdvancedPosition(1);
  delete referenceFrame;
  delete elementFrame;
  referenceFrame = elementFrame = nullptr;
  delete previewContext;
  previewContext = nullptr;
  delete positionUnits;
  positionUnits = nullptr;
  posX = posY = nullptr;
  positionUnitsMenu = nullptr;
  positionUnitsLabel = nullptr;
  advanceButton = nullptr;
  previewPixmap = nullptr;
  qsBasedOn = nullptr;
  qsAdd = qsRemove = nullptr;
  qsTable = nullptr;
  qsRowsFilled = -1;
  // The working style is the tab's child and goes with it.
  workingStyle = nullptr;
  for (BrowseEntry& entry : browseEntries) entry = BrowseEntry{};
}

// The callback has to come off while the target pointer is still known. A second call finds null
// and skips that step.
void SurroundElementTab::Unfollow() {
  if (target) target->RemoveCallback(-1, TargetGoneCB, EvAny, this, nullptr);
  target = shown = nullptr;
}

void SurroundElementTab::DestroyRespond() {
  Unfollow();
  // The items are the tab's children and go with it.
  for (StyleField& entry : styleFields) entry = StyleField{};
  ForgetPages();
  quickStyles = nullptr;
  PropertiesPanel::DestroyRespond();
}

// The element is going, so both pointers are cleared; a later Apply then skips the writing.
void SurroundElementTab::TargetGoneCB(XOMEvent* event) {
  auto* tab = static_cast<SurroundElementTab*>(event->GetTarget());
  tab->Unfollow();
}

void SurroundElementTab::Cancel() {
  // The order matters: SRDOpenElementProperties destroys the tab on the terminate event, so
  // listeners must have heard of the edits by then.
  SendEvent(new PANApplyEvent(this));
  SendEvent(new PANTerminateEvent(this));
}

void SurroundElementTab::Apply() {
  if (target) {
    ApplyToElement(target);
    ApplyPosition(target);
    // Regenerating after both writes lets one pass take in the pages and the position.
    if (regenerateOnApply) target->Regenerate(1, 1);
    shown = target;
  }
  PropertiesPanel::Apply();
}

TYRNMapArea* SurroundElementTab::GetApplyArea() const { return target ? target->GetApplyArea() : nullptr; }

void SurroundElementTab::SetQuickStyleList(SRDQuickStyleList* list) {
  if (list) quickStyles = list;
}

// Without a target, or when the area's parent is not a TYRNMap, map stays null and the answer is
// 0.
int SurroundElementTab::HasUserStyleTables() const {
  TYRNMapArea* applied = GetApplyArea();
  auto* map = applied ? dynamic_cast<TYRNMap*>(applied->GetParent()) : nullptr;
  for (int i = 0; map && i < map->GetRSTCount(); ++i)
    if (RSTAbstract* rst = map->GetRST(i); rst && rst->IsUserVisible()) return 1;
  return 0;
}

std::string SurroundElementTab::GetRepCodeDescription(const SRDObject* element, const char* virtualKey) {
  if (!element || !virtualKey || !element->GetRST()) return "";
  std::string key;
  if (!element->GetREPStyleKey(virtualKey, &key) || key.empty()) return "";
  const char* description = element->GetRST()->GetREPCodeDescByKey(key.c_str());
  // A std::string must not be built from a null pointer, hence the empty text.
  return description ? description : "";
}

SRDRepCodeRSTItem* SurroundElementTab::GetRepCodeItem(const WUXElement* field) const {
  for (const StyleField& entry : styleFields)
    if (entry.item && entry.field == field) return entry.item;
  return nullptr;
}

// Reuses the field's item if there is one, otherwise takes the first free slot. There are 16
// slots, so a seventeenth distinct field gets null and no item.
SRDRepCodeRSTItem* SurroundElementTab::SetStylePreview(WUXElement* field, const char* code, RSTAbstract* table) {
  if (SRDRepCodeRSTItem* item = GetRepCodeItem(field)) {
    item->Update(code, table);
    return item;
  }
  for (StyleField& entry : styleFields)
    if (!entry.item) {
      entry = StyleField{field, new SRDRepCodeRSTItem(this, code, table)};
      return entry.item;
    }
  return nullptr;
}

WUXWindow* SurroundElementTab::MakeAdvancedWindow(const char* name, const char* title, XOMEventCallback buttons,
                                                  XOMEventCallback gone) {
  if (!GetWindow()) return nullptr;
  auto* window = new WUXWindow(GetWindow(), name, wuxTitle, title, wuxEnd);
  // The number travels as a pointer, so the callback has to cast the user data back through
  // intptr_t.
  window->AddActionButton("AdvOkB", wuxText, "@@OK", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                          buttons, wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(intptr_t(1)),
                          wuxEnd);
  window->AddActionButton("AdvCancelB", wuxText, "@@Cancel", wuxCallbackCode, int(WUXSelectEvent::Code),
                          wuxCallbackFunction, buttons, wuxCallbackTarget, this, wuxCallbackData,
                          reinterpret_cast<void*>(intptr_t(2)), wuxEnd);
  // Pop-down and destruction reach the same callback, which must tell them apart by the event
  // code.
  window->AddCallback(WUXPopdownEvent::Code, gone, EvImmediate, this, nullptr);
  window->AddCallback(WObjectDestroyEvent::Code, gone, EvImmediate, this, nullptr);
  return window;
}

// The caller clears its own pointer to the window first, as SRDFrameTab::CloseAdvancedWindow does.
void SurroundElementTab::DestroyAdvancedWindow(WUXWindow* going) {
  if (!going) return;
  // Must precede Popdown, whose event would otherwise call back into the tab in the middle of the
  // closing.
  going->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (going->IsShowing()) going->Popdown();
  // Closed from one of its own buttons: the button outlives its callback.
  going->Destroy();
}

void SRDRegisterElementTab(const char* elementClass, SRDElementTabMaker maker) {
  if (!elementClass) return;
  if (maker)
    Makers()[elementClass] = maker;
  else
    Makers().erase(elementClass);
}

// Uses find, not the index operator, so that asking for an unknown class does not add an empty
// entry.
SRDElementTabMaker SRDFindElementTab(const char* elementClass) {
  if (!elementClass) return nullptr;
  auto found = Makers().find(elementClass);
  return found == Makers().end() ? nullptr : found->second;
}
