// Element references, the menu, tool-bar and pop-up configurators read from their configuration files, and the
// customizable items with their clones and the applying of an edited clone to the live command.
#include "cv/shellbase/guiconfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shellbase/recentlist.h"
#include "wux/element.h"
#include "wux/parent.h"

namespace {

// Reads a parse-tree configuration file into a configurator object whose children are customizable
// items, then builds toolkit elements from the visible ones. ReadConfigFile validates the file and
// has the registry recreate the objects; each item finds its command by its own name while it is
// deserialized. Editing happens on a clone, which owns a private copy of the command.
// SetValuesFrom works in both directions: it fills a clone from its item, or moves the clone's
// command into the place of the live one. Item and clone point at each other, so whichever goes
// first has to cut both links.
const char* NameOr(const TYRNObject* object, const char* none) {
  return object && object->GetNameRef() ? object->GetNameRef() : none;
}

const char* Text(const char* text) { return text ? text : "(null)"; }

// The create functions of the configurators: (parent, name) checked as the
// kind needs, else the kind's warning and none.
template <class T>
TYRNObject* CreateConfigurator(const char* trace, const char* failure, TYRNObject* parent, const char* name,
                               int needsParent) {
  // The trace comes before the check so that a refused call is logged too; Text and NameOr turn
  // null into printable words for the %s conversions.
  GUITrace(trace, Text(name), NameOr(parent, "No parent"));
  // A name is required in every case, a parent only when needsParent is set: the pop-up kind
  // passes 1, menus and tool bars pass 0.
  if (!name || (needsParent && !parent)) {
    IMPError(-1, IMP_WARNING, "%s", failure);
    return nullptr;
  }
  return new T(parent, name);
}

}  // namespace

void GUITrace(const char* operation, const char* on, const char* parameter) {
  DebugOver(1, "%s called on %s with param %s\n", Text(operation), Text(on), Text(parameter));
}

int ReadIntegerLeaf(const PTNSubTree* tree, const char* name, int* value) {
  // A null tree is treated like an absent leaf: the answer is 1 and *value keeps what the caller
  // put there, which is how defaults survive.
  const XOMParseTreeNode* leaf = tree ? tree->GetChild(name) : nullptr;
  if (!leaf) return 1;
  // The class name is compared before the downcast below; a leaf of another type answers 0 and
  // leaves *value untouched.
  if (std::strcmp(leaf->GetClassName(), "PTNInteger") != 0) return 0;
  *value = static_cast<const PTNInteger*>(leaf)->GetValue();
  return 1;
}

// ---- element references ----

void GUIElementRef::Set(WUXElement* newElement) {
  // Setting the same element again must not register a second callback, because a later Set
  // removes the registration just once.
  if (newElement == element) return;
  // The removal names the same function, watcher and user data as the registration below. Passing
  // this as user data tells apart several references that share one watcher.
  if (element) element->RemoveCallback(WObjectDestroyEvent::Code, GoneCB, EvAny, watcher, this);
  element = newElement;
  if (element) element->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, watcher, this);
}

void GUIElementRef::GoneCB(XOMEvent* event) {
  auto* ref = static_cast<GUIElementRef*>(event->GetUserData());
  // The reference is cleared only if the dying element is the one still held, so a late event from
  // an earlier element cannot wipe a newer one.
  if (ref && ref->element == event->GetSource()) ref->element = nullptr;
}

// ---- configurators ----

GUIConfig::GUIConfig(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("GUIConfig", "TYRNObject", nullptr);
}

GUIConfig::~GUIConfig() {
  std::free(configFile);
  DestroyStringList(comments);
}

void GUIConfig::CreateGUIItems(WUXParent* parent) {
  GUITrace("GUIConfig::CreateGUIItems", GetNameRef(), parent ? parent->GetName() : "(null)");
  if (!parent) return;
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* child = GetChild(i);
    if (!child->IsA("CustomizableItem")) continue;
    auto* item = static_cast<CustomizableItem*>(child);
    // A hidden item is skipped together with everything below it, since its children are built
    // only from its own CreateGUIItem.
    if (item->GetVisible()) item->CreateGUIItem(parent);
  }
}

void GUIConfig::SetConfigFile(const char* name) {
  GUITrace("GUIConfig::SetConfigFile", GetNameRef(), Text(name));
  // Null leaves the stored name alone. An empty string goes on to free it and store null, so
  // GetConfigFile then answers null and not "".
  if (!name) return;
  std::free(configFile);
  configFile = *name ? _HString(name) : nullptr;
}

GUIConfig* GUIConfig::ReadConfigFile(const char* fileName, const char* className) {
  GUIConfig* config = nullptr;
  // The returns below leave only the lambda. config stays null until an object has passed the
  // class check, so each early exit makes the method answer null.
  IMPTrapCallBody([&] {
    if (!fileName || !*fileName || !className) return;
    GUITrace("GUIConfig::ReadConfigFile", className, fileName);
    HeapText found(IMPFindConfig(fileName, 1));
    if (!found) return;
    FILE* fp = IMPWithoutFatal([&] { return DKOpen(found.get(), 4, "r"); });
    if (!fp) return;
    DKCloser closer(fp);
    IMPSetErrno(0);
    // The file is checked against the expected class name before a tree is built from it.
    if (!PTNSubTree::PTNValidateFile(fp, className)) return;
    PTNSubTree root("Root");
    root.BuildFromFile(fp);
    const auto* node = static_cast<const PTNSubTree*>(root.GetChild(className, "PTNSubTree"));
    TYRNObject* object = GetTYRNRegistry()->RecreateSerializedObjects(node, nullptr);
    if (!object) return;
    // The test must precede the downcast. An object that is no configurator is destroyed here,
    // because the caller receives null and could not release it.
    if (!object->IsA("GUIConfig")) {
      object->DestroyNow();
      return;
    }
    config = static_cast<GUIConfig*>(object);
    config->SetConfigFile(fileName);
    // Parsing has moved the file position, so the comment lines need a second pass from the start.
    // Only lines with # as their very first character are collected; an indented one is not.
    std::rewind(fp);
    while (const char* line = DKReadLine(fp))
      if (line[0] == '#') config->comments = AddStringToList(config->comments, line);
  });
  return config;
}

MenuGUIConfig::MenuGUIConfig(TYRNObject* parent, const char* name) : GUIConfig(parent, name) {
  mcRegisterTYRNClass("MenuGUIConfig", "GUIConfig", CreateConfig);
}

// Gives up the watch on the menu before the base class tears the object down. The reference's
// destructor calls Set(nullptr) again later, which then finds nothing to do.
void MenuGUIConfig::DestroyRespond() {
  GUITrace("DestroyRespond", "MenuGUIConfig", GetNameRef());
  menu.Set(nullptr);
  GUIConfig::DestroyRespond();
}

// This overload starts from a file name and goes through ReadConfigFile; the overload taking a
// parent is the create function handed to the registry, which makes the bare object without
// looking at the node.
GUIConfig* MenuGUIConfig::CreateConfig(const char* fileName) {
  GUITrace("GUIConfig::CreateConfig", "MenuGUIConfig", Text(fileName));
  return fileName ? ReadConfigFile(fileName, "MenuGUIConfig") : nullptr;
}

TYRNObject* MenuGUIConfig::CreateConfig(TYRNObject* parent, const char* name, PTNSubTree*) {
  return CreateConfigurator<MenuGUIConfig>("MenuGUIConfig::CreateConfig", "Unable to create menu configurator\n",
                                           parent, name, 0);
}

TYRNRecentFileList* MenuGUIConfig::GetRecentFileList() const {
  // The list set by hand wins only if it passes the class check; otherwise the application's list
  // is used, and without an application the answer is null.
  if (recentList && recentList->Verify("TYRNRecentFileList")) return recentList;
  TKVApp* app = GetTKVApp();
  return app ? app->GetRecentList() : nullptr;
}

ToolbarGUIConfig::ToolbarGUIConfig(TYRNObject* parent, const char* name) : GUIConfig(parent, name) {
  mcRegisterTYRNClass("ToolbarGUIConfig", "GUIConfig", CreateConfig);
}

GUIConfig* ToolbarGUIConfig::CreateConfig(const char* fileName) {
  GUITrace("GUIConfig::CreateConfig", "ToolbarGUIConfig", Text(fileName));
  return fileName ? ReadConfigFile(fileName, "ToolbarGUIConfig") : nullptr;
}

TYRNObject* ToolbarGUIConfig::CreateConfig(TYRNObject* parent, const char* name, PTNSubTree*) {
  return CreateConfigurator<ToolbarGUIConfig>("ToolbarGUIConfig::CreateConfig",
                                              "Unable to create toolbar configurator\n", parent, name, 0);
}

PopupitemGUIConfig::PopupitemGUIConfig(TYRNObject* parent, const char* name) : GUIConfig(parent, name) {
  mcRegisterTYRNClass("PopupitemGUIConfig", "GUIConfig", nullptr);
}

TYRNObject* PopupitemGUIConfig::CreateConfig(TYRNObject* parent, const char* name, PTNSubTree*) {
  return CreateConfigurator<PopupitemGUIConfig>("PopupItemGUIConfig::CreateConfig",
                                                "Unable to create popupitem configurator\n", parent, name, 1);
}

void RegisterGUIConfigClasses() {
  TYRNRegistry* registry = GetTYRNRegistry();
  registry->RegisterClass(nullptr, "GUIConfig", "TYRNObject", nullptr);
  registry->RegisterClass(nullptr, "MenuGUIConfig", "GUIConfig", MenuGUIConfig::CreateConfig);
  registry->RegisterClass(nullptr, "ToolbarGUIConfig", "GUIConfig", ToolbarGUIConfig::CreateConfig);
  registry->RegisterClass(nullptr, "PopupItemGUIConfig", "GUIConfig", PopupitemGUIConfig::CreateConfig);
  // CustomizableItem has pure virtual methods and cannot be instantiated, hence no create
  // function; the concrete kinds register their own.
  registry->RegisterClass(nullptr, "CustomizableItem", "TYRNObject", nullptr);
}

// ---- customizable items ----

CustomizableItem::CustomizableItem(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("CustomizableItem", "TYRNObject", nullptr);
}

CustomizableItem::~CustomizableItem() = default;

// Climbs through nested items to the configurator, for example entry, cascade, bar, MenuGUIConfig.
// The first ancestor that is neither an item nor a configurator ends the climb with null, as does
// an object without a parent, such as a clone.
GUIConfig* CustomizableItem::GetConfig() const {
  for (TYRNObject* up = GetParent(); up; up = up->GetParent()) {
    if (up->IsA("GUIConfig")) return static_cast<GUIConfig*>(up);
    if (!up->IsA("CustomizableItem")) return nullptr;
  }
  return nullptr;
}

void CustomizableItem::CreateChildrenGUIItems(WUXParent* parent) {
  if (isClone) {
    GUITrace("** Error :: CreateChildrenGUIItem", "Cloned object", GetNameRef());
    return;
  }
  GUITrace("CustomizableItem::CreateChildrenGUIItems", GetClassName(), GetNameRef());
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* child = GetChild(i);
    if (!child->IsA("CustomizableItem")) continue;
    auto* item = static_cast<CustomizableItem*>(child);
    if (item->GetVisible()) item->CreateGUIItem(parent);
  }
}

// The isClone flag of the receiver picks the direction. Position, visibility and setting are
// copied either way; only the handling of the command differs.
void CustomizableItem::SetValuesFrom(CustomizableItem* other) {
  GUITrace("SetValuesFrom", GetClassName(), GetNameRef());
  if (!other) return;
  position = other->position;
  visible = other->visible;
  setting = other->setting;
  if (isClone) {
    // A clone owns its command, so the former copy is destroyed before a new duplicate replaces
    // it.
    if (command) command->DestroyNow();
    command = DuplicateAction(other->command);
    return;
  }
  // Applying a clone: its command, edited in the panel, takes the place of
  // the live one under the registry, so that every item made later shows
  // the edit.
  if (!command || !other->command || !command->GetParent()) return;
  TYRNObject* registry = command->GetParent();
  // The name is copied first because destroying the command below also ends the life of the string
  // it returns.
  HeapText name(_HString(command->GetNameRef()));
  command->DestroyNow();
  command = other->command;
  // Clearing the clone's pointer hands over ownership; otherwise the clone's DestroyRespond would
  // destroy the command that is now live. A second apply from the same clone finds no command
  // there and carries over the plain values only.
  other->command = nullptr;
  command->ChangeParent(registry);
  // The old name is put back because Deserialize finds commands by item name; an edited command
  // under another name would not be found.
  command->SetName(name.get());
}

void CustomizableItem::SetClone(CustomizableItem* copy) {
  if (isClone) {
    GUITrace("** Error :: SetClone", "Cloned object", GetNameRef());
    return;
  }
  // A different clone held before is destroyed, so SetClone(nullptr) also destroys the one held,
  // while setting the same clone again keeps it.
  if (clone && clone != copy) DestroyClone();
  clone = copy;
  if (clone) clone->source = this;
}

void CustomizableItem::DestroyClone() {
  GUITrace("DestroyClone", GetClassName(), GetNameRef());
  if (!clone) return;
  CustomizableItem* going = clone;
  // Both links are cut before the destruction, so the clone's DestroyRespond finds no source and
  // does not write back into this item.
  clone = nullptr;
  going->source = nullptr;
  going->DestroyNow();
}

CustomizableItem* CustomizableItem::AdoptClone(CustomizableItem* copy) {
  // The mark has to be set before SetValuesFrom: without it the copy would take the applying
  // branch and, having no command yet, return without one.
  copy->isClone = 1;
  SetClone(copy);
  copy->SetValuesFrom(this);
  return copy;
}

int CustomizableItem::Serialize(PTNSubTree* tree) const {
  if (isClone) {
    GUITrace("** Error :: Serialize", "Cloned object", GetNameRef());
    return 0;
  }
  GUITrace("Serialize", GetClassName(), GetNameRef());
  // The command is not written, since reading the item back looks it up by name.
  tree->AddChild(new PTNInteger("Position", position));
  tree->AddChild(new PTNInteger("Visible", visible));
  return 1;
}

int CustomizableItem::Deserialize(const PTNSubTree* tree) {
  GUITrace("Deserialize", GetClassName(), GetNameRef());
  // A name without a registered command is no failure here; the return value reflects only the two
  // leaves. If Position has the wrong type, Visible is not read at all.
  command = FindAction(GetNameRef());
  return ReadIntegerLeaf(tree, "Position", &position) && ReadIntegerLeaf(tree, "Visible", &visible);
}

void CustomizableItem::DestroyRespond() {
  GUITrace("DestroyRespond", GetClassName(), GetNameRef());
  DestroyClone();
  // A clone owns its copy of the command; a live item's command belongs
  // to the registry.
  if (isClone && command) command->DestroyNow();
  // Covers a clone destroyed on its own: the source forgets it, unless it already holds a
  // different clone.
  if (source && source->clone == this) source->clone = nullptr;
  source = nullptr;
  isClone = 0;
  position = -1;
  command = nullptr;
  visible = 0;
  setting = 0;
  element.Set(nullptr);
  TYRNObject::DestroyRespond();
}
