// The pull icon's items and their elements, the button with its drop-down menu and current item, and the
// action and edit-mode flavours, with the registration of the classes.
#include "cv/editing/pullicon.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/iconmanager.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace {

// Runs a toolbar button that stands for one of several tools and drops down a menu to change which
// one. Items live in a tree owned by the icon, and the menu elements are built from them each time
// the menu opens. Choosing an element leads through ItemSelectCB to SelectItem, which moves the
// current item, may run it, and ends in EndSelection; a press on the button itself runs the
// current or the default item through Activate. The edit-mode flavour replaces both steps so that
// the viewer's mode machine returns to its default mode before a tool starts. The button
// definition belongs to the window and may vanish before the icon.
constexpr int kDefaultButton = 3;

// The copy comes from strdup and has to be released with free, as the item's destructor does.
char* Copy(const char* text) { return text ? strdup(text) : nullptr; }

// Names compare without regard to case, and a null name matches nothing, not even another null.
int SameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

JTIconItem* ItemAt(const XOMArray* array, int index) {
  return array && index >= 0 && index < array->GetCount() ? static_cast<JTIconItem*>((*array)[index]) : nullptr;
}

// Destroying an item destroys its children through the item's destructor, so one call at the top
// level clears the whole tree.
void DestroyItems(XOMArray* array) {
  if (!array) return;
  for (int i = 0; i < array->GetCount(); ++i) static_cast<JTIconItem*>((*array)[i])->DestroyNow();
  delete array;
}

// The viewer window that owns the icon, through the icon's owners.
TYRNViewWindow* OwningViewer(const TYRNObject* icon) {
  // The search begins at the icon's parent, and the nearest viewer window upwards wins.
  for (TYRNObject* up = icon ? icon->GetParent() : nullptr; up; up = up->GetParent())
    if (auto* window = dynamic_cast<TYRNViewWindow*>(up)) return window;
  return nullptr;
}

// Ties one menu element to its icon and item. BuildElement allocates it, and the element's destroy
// callback frees it.
struct ItemCall {
  JTPullIcon* icon;
  JTIconItem* item;
};

void ItemSelectCB(XOMEvent* event) {
  auto* call = static_cast<ItemCall*>(event->GetUserData());
  if (call && call->icon) call->icon->SelectItem(call->item, 1);
}

// Runs the action that the item was made of, when its rules allow it.
void* RunAction(void* userData, void*) {
  auto* action = static_cast<TYRNAction*>(userData);
  return action ? TYRNAction::InvokeIfSensitive(action, nullptr, 0, nullptr) : nullptr;
}

JTIconItem* AddAction(JTPullIcon* icon, const char* name, int selectable, int momentary, int makeDefault,
                      int keepButtonUp) {
  TYRNAction* action = name ? FindAction(name) : nullptr;
  // An unknown action adds no item, so callers must be ready for null.
  if (!action) return nullptr;
  const XOMColor cyan(0, 255, 255);
  YXTButconDefn* definition = icon->GetDefinition();
  WUXDisplay* display = definition ? definition->GetDisplay() : nullptr;
  XOMColor menuColour = display ? display->GetMenuColor() : XOMColor(192, 192, 192);
  WUXParent* barParent = definition ? definition->GetParent() : nullptr;
  XOMColor background = barParent ? barParent->GetBackground() : menuColour;
  const char* picture = action->GetIconRef();
  // The picture is prepared twice because the menu and the bar can have different backgrounds, and
  // cyan is the colour to be replaced in both.
  WUXImage* menuImage = picture ? PrepareIconRecolored(picture, &cyan, &menuColour) : nullptr;
  WUXImage* buttonImage = picture ? PrepareIconRecolored(picture, &cyan, &background) : nullptr;
  const char* label = action->GetUserNameRef() ? action->GetUserNameRef() : name;
  // The action travels as the item's user data, which is how RunAction gets it back. Its
  // precondition becomes the item's condition and governs sensitivity in the menu.
  return icon->AddItem(name, menuImage, buttonImage, label, RunAction, action, nullptr, selectable, momentary,
                       makeDefault, keepButtonUp, action->GetPreconditionRef(), nullptr);
}

}  // namespace

// ================================================================ items

JTIconItem::JTIconItem(const char* name, YXTButconDefn* definition, WUXImage* menuImage, WUXImage* buttonImage,
                       const char* label, JTIconCallback callback, void* userData, void* argument, int kind)
    : TYRNObject(nullptr, name),
      definition(definition),
      menuImage(menuImage),
      buttonImage(buttonImage),
      label(Copy(label)),
      callback(callback),
      userData(userData),
      argument(argument),
      kind(kind),
      children(new XOMArray) {
  mcRegisterTYRNClass("JTIconItem", "TYRNObject", nullptr);
}

JTIconItem::~JTIconItem() {
  std::free(label);
  std::free(condition);
  delete menuImage;
  delete buttonImage;
  DestroyItems(children);
}

void JTIconItem::SetValue(int value) {
  // Commands and separators have no state, so a value given to them is ignored.
  if (kind == kCheck || kind == kSubMenu) state = value;
}

void JTIconItem::AddChild(JTIconItem* item) {
  DebugOver(2, "<JTIconItem::AddChild>\n");
  if (!item) return;
  // The child now belongs to this item and is destroyed with it.
  children->Add(item);
  hasChildren = 1;
}

JTIconItem* JTIconItem::GetItemByName(const char* name) {
  DebugOver(2, "<JTIconItem::GetItemByName>\n");
  if (!name) return nullptr;
  // The search goes depth first and tests the item itself before its children, so with duplicate
  // names the outer or earlier one is found.
  if (SameName(GetNameRef(), name)) return this;
  for (int i = 0; i < children->GetCount(); ++i)
    if (JTIconItem* found = ItemAt(children, i)->GetItemByName(name)) return found;
  return nullptr;
}

int JTIconItem::GetChildCount() const { return children->GetCount(); }
JTIconItem* JTIconItem::GetChildItem(int index) const { return ItemAt(children, index); }

WUXElement* JTIconItem::BuildElement(WUXParent* menu, JTPullIcon* icon, int index) {
  DebugOver(2, "<JTIconItem::BuildWUXElement>\n");
  if (!menu) return nullptr;
  // A separator returns before any callback is attached, so it cannot be selected.
  if (kind == kSeparator) return new WUXPopupItem(menu, "SEPARATOR", wuxEnd);
  char name[32];
  // The number is the position within one menu level, so a submenu starts at PI_0 again.
  std::snprintf(name, sizeof name, "PI_%d", index);
  const char* text = label ? label : GetNameRef();
  WUXElement* element = nullptr;
  if (kind == kCheck) {
    auto* box = new WUXCheckBox(menu, name, wuxText, text ? text : "", wuxEnd);
    // A state getter takes precedence over the stored state, so the box shows the live value
    // whenever the menu is built.
    box->SetPressed(stateGetter ? stateGetter(userData, argument) : state, 0);
    element = box;
  } else if (menuImage && kind == kCommand) {
    // The element gets a copy of the picture, because the item keeps its own for the next time the
    // menu is built.
    element = new WUXPopupItem(menu, name, wuxText, text ? text : "", wuxImage, new WUXImage(*menuImage), wuxEnd);
  } else {
    element = new WUXPopupItem(menu, name, wuxText, text ? text : "", wuxEnd);
  }
  // The call lives as long as the element does.
  auto* call = new ItemCall{icon, this};
  element->AddCallback(WUXSelectEvent::Code, ItemSelectCB, EvNormal, element, call);
  element->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent* e) { delete static_cast<ItemCall*>(e->GetUserData()); }, EvImmediate,
      element, call);
  TYRNViewWindow* viewer = OwningViewer(icon);
  TYRNUpdateItem* rules = viewer ? viewer->GetUpdateItem() : nullptr;
  // The condition decides only when there is a viewer to evaluate it; otherwise the item's own
  // enabled flag does.
  element->SetSensitive(condition && rules ? rules->EvaluateCondition(condition) : enabled);
  // Children are built under this element with the same icon, so a choice at any depth ends in the
  // same SelectItem.
  if (kind == kSubMenu && hasChildren)
    if (auto* parent = dynamic_cast<WUXParent*>(element))
      for (int i = 0; i < children->GetCount(); ++i) ItemAt(children, i)->BuildElement(parent, icon, i);
  return element;
}

// ================================================================ the icon

JTPullIcon::JTPullIcon(TYRNObject* owner, WUXParent* barParent, const char* name, const char* label, const char* tip,
                       const char* data, int invokeOnSelect, int flag)
    : TYRNObject(owner, "JTPullIcon"), items(new XOMArray), invokeOnSelect(invokeOnSelect) {
  mcRegisterTYRNClass("JTPullIcon", "TYRNObject", nullptr);
  WUXResList list;
  list.AddPtr(wuxText, const_cast<char*>(label ? label : ""));
  list.AddPtr(wuxHintText, const_cast<char*>(tip ? tip : ""));
  if (data) list.AddPtr(YXTResGroup, const_cast<char*>(data));
  if (flag) list.AddInt(YXTResGapBefore, 1);
  // The definition owns its image.
  if (WUXImage* none = PrepareIcon("cv_noicon.bmp")) list.AddPtr(wuxImage, none);
  list.AddInt(wuxComboMode, 1);
  const char* ownerName = owner && owner->GetNameRef() ? owner->GetNameRef() : "";
  // The owner's name keeps definitions of different viewers apart: an icon named Zoom owned by
  // View1 gives "Zoom-View1". A missing name leaves its side of the hyphen empty.
  const std::string full = std::string(name ? name : "") + "-" + ownerName;
  definition = new YXTButconDefn(barParent, full.c_str(), list);
  definition->AddCallback(YXTButconSelectEvent::Code, ButconSelectCB, EvImmediate, this, nullptr);
  definition->AddCallback(WUXComboPressEvent::Code, ComboPressCB, EvNormal, this, nullptr);
  // The definition goes with its window, which may be torn down before the
  // icon's owner lets the icon go.
  definition->AddCallback(WObjectDestroyEvent::Code, DefinitionGoneCB, EvImmediate, this, nullptr);
}

JTPullIcon::~JTPullIcon() {
  // The menu goes first because its elements still point at the items and at this icon.
  DestroyMenu();
  DestroyItems(items);
  // The definition is not deleted here, since its window owns it. Only the callbacks that name
  // this icon are taken off, and DefinitionGoneCB has cleared the pointer if the window went
  // first.
  if (definition) {
    definition->RemoveCallback(YXTButconSelectEvent::Code, ButconSelectCB, EvAny, this, nullptr);
    definition->RemoveCallback(WUXComboPressEvent::Code, ComboPressCB, EvAny, this, nullptr);
    definition->RemoveCallback(WObjectDestroyEvent::Code, DefinitionGoneCB, EvAny, this, nullptr);
  }
}

void JTPullIcon::DefinitionGoneCB(XOMEvent* event) {
  auto* icon = static_cast<JTPullIcon*>(event->GetTarget());
  if (!icon) return;
  // Its menu lives under the same window.
  icon->menu = nullptr;
  icon->bar = nullptr;
  icon->definition = nullptr;
}

JTIconItem* JTPullIcon::Add(JTIconItem* item, JTIconItem* parent, int makeDefault) {
  if (parent)
    parent->AddChild(item);
  else
    items->Add(item);
  // The first item that is not a separator becomes current, so the button has something to run
  // before the user has chosen. No event is sent for this.
  if (first && item->kind != JTIconItem::kSeparator) {
    first = 0;
    current = item;
  }
  // If several items ask to be the default, the last one added gets it.
  if (makeDefault) defaultItem = item;
  return item;
}

JTIconItem* JTPullIcon::AddItem(const char* name, WUXImage* menuImage, WUXImage* buttonImage, const char* label,
                                JTIconCallback callback, void* userData, void* argument, int selectable, int momentary,
                                int makeDefault, int keepButtonUp, const char* condition, JTIconItem* parent) {
  auto* item = new JTIconItem(name, definition, menuImage, buttonImage, label, callback, userData, argument,
                              JTIconItem::kCommand);
  // The flags are reduced to 0 or 1, and EndSelection hands the momentary flag on as its result.
  item->selectable = selectable ? 1 : 0;
  item->momentary = momentary ? 1 : 0;
  item->keepButtonUp = keepButtonUp ? 1 : 0;
  item->condition = Copy(condition);
  return Add(item, parent, makeDefault);
}

JTIconItem* JTPullIcon::AddCheckItem(const char* name, const char* label, JTIconCallback callback, void* userData,
                                     void* argument, int initialState, int makeDefault, const char* condition,
                                     JTIconItem* parent, JTIconStateGetter stateGetter) {
  auto* item =
      new JTIconItem(name, definition, nullptr, nullptr, label, callback, userData, argument, JTIconItem::kCheck);
  item->state = initialState;
  // A check item does not stand for a running tool, so the edit-mode icon must not press the
  // button for it.
  item->keepButtonUp = 1;
  item->condition = Copy(condition);
  item->stateGetter = stateGetter;
  return Add(item, parent, makeDefault);
}

JTIconItem* JTPullIcon::AddSubMenu(const char* name, const char* label, JTIconCallback callback, void* userData,
                                   void* argument, int makeDefault, const char* condition, JTIconItem* parent) {
  auto* item =
      new JTIconItem(name, definition, nullptr, nullptr, label, callback, userData, argument, JTIconItem::kSubMenu);
  item->condition = Copy(condition);
  return Add(item, parent, makeDefault);
}

JTIconItem* JTPullIcon::AddSeparator(const char* name, const char* label, JTIconCallback callback, void* userData,
                                     void* argument, JTIconItem* parent) {
  auto* item =
      new JTIconItem(name, definition, nullptr, nullptr, label, callback, userData, argument, JTIconItem::kSeparator);
  // A separator is added without the default flag, and Add skips it when picking the first current
  // item.
  return Add(item, parent, 0);
}

int JTPullIcon::GetItemCount() const { return items->GetCount(); }
JTIconItem* JTPullIcon::GetItem(int index) const { return ItemAt(items, index); }

void JTPullIcon::AttachToBar(YXTButconBar* target) {
  // The bar is remembered because MakeCurrent needs it to find the button whose picture it
  // changes. The button starts with the picture of the first item, if that has one.
  bar = target;
  JTIconItem* firstItem = ItemAt(items, 0);
  YXTButcon* button = bar && definition ? definition->FindButcon(bar) : nullptr;
  if (button && firstItem && firstItem->buttonImage) button->SetImage(firstItem->buttonImage, 1, 0);
}

// This search reaches into submenus, whereas SelectByName and SetCurrentByName look at the top
// level alone.
JTIconItem* JTPullIcon::FindItem(const char* name) const {
  if (!name) return nullptr;
  for (int i = 0; i < items->GetCount(); ++i)
    if (JTIconItem* found = ItemAt(items, i)->GetItemByName(name)) return found;
  return nullptr;
}

void JTPullIcon::SelectByName(const char* name, int notify) {
  for (int i = 0; name && i < items->GetCount(); ++i)
    if (SameName(ItemAt(items, i)->GetNameRef(), name)) {
      SelectItem(ItemAt(items, i), notify);
      return;
    }
}

int JTPullIcon::SetCurrentByName(const char* name) {
  for (int i = 0; name && i < items->GetCount(); ++i)
    if (SameName(ItemAt(items, i)->GetNameRef(), name)) {
      // With notify 0 the item's callback is not run and no mapping event is sent. The result 1
      // says that the name was found, and a momentary item still hands the current place back.
      SelectItem(ItemAt(items, i), 0);
      return 1;
    }
  return 0;
}

int JTPullIcon::IsPressed() const { return definition ? definition->IsPressed(nullptr) : 0; }

void JTPullIcon::SetPressed(int pressed, const char* data) {
  if (definition) definition->SetPressed(pressed, data);
}

char* JTPullIcon::ConditionList() const {
  std::string rules;
  for (int i = 0; i < items->GetCount(); ++i) {
    const char* rule = ItemAt(items, i)->condition;
    if (!rule) continue;
    if (!rules.empty()) rules += "|";
    // Each rule gets its own parentheses so that operators inside it cannot bind across the bar.
    // Rules a&b and c give "(a&b)|(c)", and no rules give an empty string. The caller frees the
    // result.
    rules += "(" + std::string(rule) + ")";
  }
  return strdup(rules.c_str());
}

void JTPullIcon::MakeCurrent(JTIconItem* item, int notify) {
  // The item becomes current even when it is not selectable, so listeners of the event below see
  // what was chosen. EndSelection puts the earlier item back afterwards.
  current = item;
  YXTButcon* button = bar && definition ? definition->FindButcon(bar) : nullptr;
  if (item->selectable && button) {
    if (item->buttonImage)
      button->SetImage(item->buttonImage, 1, 0);
    else if (item->label)
      button->SetText(item->label, 1);
  }
  if (notify) SendEvent(new JDataMappingEvent(this));
}

int JTPullIcon::EndSelection(JTIconItem* item, JTIconItem* previous) {
  // An item that does not stay chosen gives its place back to the one SelectItem remembered. The
  // menu is taken down only now, after the item has run.
  if (!item->selectable || item->momentary) current = previous;
  DestroyMenu();
  return item->selectable == 0 ? 0 : item->momentary;
}

int JTPullIcon::SelectItem(JTIconItem* item, int notify) {
  if (!item) return 0;
  // The state flips before the item runs, so its callback sees the new value.
  if (item->kind == JTIconItem::kCheck) item->state = !item->state;
  // The earlier item is remembered only when this one will not stay. For an ordinary selectable
  // item it is null, and EndSelection does not use it.
  JTIconItem* previous = !item->selectable || item->momentary ? current : nullptr;
  // Choosing this item while it is already current starts its own action instead of the item's
  // callback. The same holds for the next case.
  if (item == current && SameName(item->GetNameRef(), "WithinDistance")) {
    if (TYRNAction* action = FindAction("SQ_WithinDistance"))
      TYRNAction::InvokeIfSensitive(action, nullptr, 0, nullptr);
    return EndSelection(item, previous);
  }
  if (item == current && SameName(item->GetNameRef(), "FullyWithinDistance")) {
    if (TYRNAction* action = FindAction("SQ_FullyWithinDistance"))
      TYRNAction::InvokeIfSensitive(action, nullptr, 0, nullptr);
    return EndSelection(item, previous);
  }
  if (item != current) MakeCurrent(item, notify);
  // Without notify the choice only moves the current item. With it, a momentary item runs even if
  // the icon does not invoke on selection, and listeners are told once more after the run.
  if (notify && (invokeOnSelect || item->momentary)) {
    item->Run();
    if (item->momentary) SendEvent(new JDataMappingEvent(this));
  }
  return EndSelection(item, previous);
}

void* JTPullIcon::Activate(XOMEvent* event) {
  auto* button = dynamic_cast<WUXBaseButtonEvent*>(event);
  // Only button 3 reaches the default item, and only if one was set. Other buttons, and events
  // that are not button events, run the current item.
  JTIconItem* chosen = button && button->button == kDefaultButton && defaultItem ? defaultItem : current;
  return chosen ? chosen->Run() : nullptr;
}

void JTPullIcon::ShowMenu(int x, int y) {
  // The menu is built anew at each opening, so check marks and sensitivity are worked out for that
  // moment.
  DestroyMenu();
  WUXParent* parent = definition ? definition->GetParent() : nullptr;
  if (!parent) return;
  // The entries show the tools' pictures: the menu leaves room for them.
  menu = new WUXPopupItem(parent, "ParentPI", WUXMenuItem::MenuHasImageKey, 1, wuxEnd);
  menu->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvNormal, this, nullptr);
  for (int i = 0; i < items->GetCount(); ++i) ItemAt(items, i)->BuildElement(menu, this, i);
  menu->Popup(x, y, 1);
}

void JTPullIcon::DestroyMenu() {
  if (!menu) return;
  WUXPopupItem* gone = menu;
  // The member is cleared and the popdown callback removed before the menu is destroyed, so a
  // popdown during destruction cannot lead back here for the same menu.
  menu = nullptr;
  gone->RemoveCallback(WUXPopdownEvent::Code, PopdownCB, EvAny, this, nullptr);
  gone->Destroy();
}

void JTPullIcon::ButconSelectCB(XOMEvent* event) {
  if (auto* icon = static_cast<JTPullIcon*>(event->GetTarget())) icon->Activate(event);
}

void JTPullIcon::ComboPressCB(XOMEvent* event) {
  auto* icon = static_cast<JTPullIcon*>(event->GetTarget());
  auto* press = dynamic_cast<WUXButtonEvent*>(event);
  // The menu opens at the position of the press, or at 0, 0 when the event carries none.
  if (icon) icon->ShowMenu(press ? press->GetXPos() : 0, press ? press->GetYPos() : 0);
}

void JTPullIcon::PopdownCB(XOMEvent* event) {
  auto* icon = static_cast<JTPullIcon*>(event->GetTarget());
  if (!icon) return;
  // The combo part of every button in the bar is released, not just this icon's, before the menu
  // goes.
  if (icon->bar)
    for (int i = 0; i < icon->bar->GetButcons().GetCount(); ++i)
      static_cast<YXTButcon*>(icon->bar->GetButcons()[i])->SetComboPressed(0);
  icon->DestroyMenu();
}

// ================================================================ flavours

JTIconItem* JTActionPullIcon::AddActionItem(const char* name, int selectable, int momentary, int makeDefault,
                                            int keepButtonUp) {
  return AddAction(this, name, selectable, momentary, makeDefault, keepButtonUp);
}

JTIconItem* JTPEDActionPullIcon::AddActionItem(const char* name, int selectable, int momentary, int makeDefault,
                                               int keepButtonUp) {
  // The work is the same as in JTActionPullIcon. The difference lies in the base class, whose
  // SelectItem and Activate drive the edit modes.
  return AddAction(this, name, selectable, momentary, makeDefault, keepButtonUp);
}

namespace {

FSMPED* ViewerMachine(const TYRNObject* icon) {
  TYRNViewWindow* viewer = OwningViewer(icon);
  return viewer ? viewer->GetEditMachine() : nullptr;
}

const char* ModeName(FSMPED* machine) {
  PEDMode* mode = machine ? machine->GetCurrentMode() : nullptr;
  // The result is null both without a machine and without a mode, and SelectItem treats that as
  // the default mode.
  return mode ? mode->GetNameRef() : nullptr;
}

}  // namespace

int JTPEDPullIcon::SelectItem(JTIconItem* item, int notify) {
  if (!item) return 0;
  if (item->GetKind() == JTIconItem::kCheck) item->SetValue(!item->GetState());
  JTIconItem* previous = !item->IsSelectable() || item->IsMomentary() ? GetCurrentItem() : nullptr;
  if (item != GetCurrentItem()) MakeCurrent(item, notify);
  if (notify && (item->IsMomentary() || IsInvokingOnSelect())) {
    FSMPED* machine = ViewerMachine(this);
    // The mode is only compared with the later one and never dereferenced, as it may be gone by
    // then.
    PEDMode* before = machine ? machine->GetCurrentMode() : nullptr;
    // The running tool is ended before the new one starts, so the item's mode is entered from the
    // default mode. The button is pressed only after the item has run.
    if (machine) machine->InstallDefault(1, 1);
    item->Run();
    if (item->IsMomentary()) SendEvent(new JDataMappingEvent(this));
    if (!item->KeepsButtonUp()) SetPressed(1, nullptr);
    // A momentary tool that ended in the default mode gives the previous
    // tool back.
    const char* after = ModeName(machine);
    // Only the first 10 characters count, without regard to case, so any mode whose name begins
    // with PEDDefault is taken as the default.
    const bool backToDefault = !after || strncasecmp(after, "PEDDefault", 10) == 0;
    // The earlier tool is restarted only if the mode really changed. For an item that stays
    // selected previous is null, so nothing is restarted.
    if (before && machine && machine->GetCurrentMode() != before && backToDefault && previous) previous->Run();
  }
  return EndSelection(item, previous);
}

void* JTPEDPullIcon::Activate(XOMEvent* event) {
  auto* button = dynamic_cast<WUXBaseButtonEvent*>(event);
  JTIconItem* chosen =
      button && button->button == kDefaultButton && GetDefaultItem() ? GetDefaultItem() : GetCurrentItem();
  FSMPED* machine = ViewerMachine(this);
  // A press on a button that is already down switches the tool off: the default mode is installed
  // and no item runs.
  if (IsPressed()) {
    if (machine) machine->InstallDefault(1, 1);
    return nullptr;
  }
  if (machine) machine->InstallDefault(1, 1);
  void* result = chosen ? chosen->Run() : nullptr;
  // The button is pressed last, after the default mode has been installed and the tool started,
  // and items marked to keep it up are left out.
  if (chosen && !chosen->KeepsButtonUp()) SetPressed(1, nullptr);
  return result;
}

void RegisterPullIcons() {
  // Each icon class is registered after the class it derives from. The null creator means that the
  // registry is given no way to make these objects by name.
  TYRNRegistry* registry = GetTYRNRegistry();
  registry->RegisterClass(nullptr, "JTPullIcon", "TYRNObject", nullptr);
  registry->RegisterClass(nullptr, "JTActionPullIcon", "JTPullIcon", nullptr);
  registry->RegisterClass(nullptr, "JTPEDPullIcon", "JTPullIcon", nullptr);
  registry->RegisterClass(nullptr, "JTPEDActionPullIcon", "JTPEDPullIcon", nullptr);
  registry->RegisterClass(nullptr, "JTIconItem", "TYRNObject", nullptr);
}
