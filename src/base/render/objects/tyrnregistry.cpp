// The register's members: class records with super classes, create functions and debug levels, the set of live
// objects and their look-up by name, the recreation of object trees from parse trees, and the dump.

#include "base/render/objects/tyrnregistry.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/low/cchcache.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/startup.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnaddressset.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnobject.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"

struct TYRNRegistry::ClassRecord {
  char* name;
  ClassRecord* super;
  int superGiven;
  int debugLevel;
  TYRNCreateFunc create;
};

namespace {

TYRNRegistry* gRegistry = nullptr;

using HeapArray = std::unique_ptr<void*, HeapFree>;

void DestroyRegistryAtExit() {
  if (gRegistry) gRegistry->DestroyNow();
  gRegistry = nullptr;
}

// Raises an error that unwinds to the innermost trap.
template <class... Args>
void RaiseError(const char* key, Args... args) {
  HeapText text(HSPrintf(NLSLookup(key), args...));
  IMPError(-1, IMP_ERROR, "%s", text.get());
}

}  // namespace

TYRNRegistry* GetTYRNRegistry() {
  if (!gRegistry) gRegistry = new TYRNRegistry;
  return gRegistry;
}

TYRNRegistry* TYRNRegistryIfAny() { return gRegistry; }

TYRNRegistry::TYRNRegistry() {
  if (!gpoDispatcher) new XOMDispatcher;
  classes = CCHCreateCache(111, CCH_KEY_TEXT | CCH_KEEP_VALUES, nullptr, nullptr);
  objects = new TYRNAddressSet;
  RegisterClass(this, "XOMObject", nullptr, nullptr);
  RegisterClass(this, "XOMEvObject", "XOMObject", nullptr);
  RegisterClass(this, "TYRNObject", "XOMEvObject", nullptr);
  IMPAtExit(DestroyRegistryAtExit);
}

TYRNRegistry::~TYRNRegistry() {
  DebugOver(1, "<~TYRNRegistry>\n");
  for (void* address : objects->All()) {
    // Destroying a root removes its descendants from the set: look each
    // address up before touching the object behind it.
    if (!objects->Contains(address)) continue;
    TYRNObject* object = static_cast<TYRNObject*>(address);
    if (object->GetParent() || static_cast<XOMEvObject*>(object) == this) continue;
    Debug("<~TYRNRegistry destroying %s/%s/%p>\n", object->GetClassName(), object->GetNameRef(),
          static_cast<void*>(object));
    if (gpoDispatcher && gpoDispatcher->IsObjectMarkedForDeletion(object)) {
      gpoDispatcher->RemoveObjectMarkedForDeletion(object);
      object->DecReferenceCount();
    }
    object->DestroyNow();
  }
  HeapArray records(CCHGetAll(classes));
  for (void** p = records.get(); *p; ++p) {
    ClassRecord* record = static_cast<ClassRecord*>(*p);
    std::free(record->name);
    delete record;
  }
  CCHDeleteCache(classes);
  delete objects;
  classes = nullptr;
  objects = nullptr;
  if (gRegistry == this) gRegistry = nullptr;
}

// ---- classes ----

TYRNRegistry::ClassRecord* TYRNRegistry::FindRecord(const char* className) const {
  if (!className) return nullptr;
  return static_cast<ClassRecord*>(CCHFind(classes, className));
}

TYRNRegistry::ClassRecord* TYRNRegistry::NewRecord(const char* className, TYRNCreateFunc create) {
  ClassRecord* record = new ClassRecord{_HString(className), nullptr, 0, DebugMode - 1, create};
  CCHUpdate(classes, className, record);
  if (DebugMode <= 0) return record;
  int count = 0;
  StringList args = IMPGetArgs(&count);
  for (int i = 0; args && i + 1 < count && args[i + 1]; ++i) {
    if (strncasecmp(args[i], "-debug_", 7) == 0 && strcasecmp(args[i] + 7, className) == 0) {
      record->debugLevel = std::atoi(args[i + 1]);
      Debug("<%s.nDebugMode set to %d>\n", className, record->debugLevel);
      break;
    }
  }
  std::string variable = std::string("DEBUG_") + className;
  const char* value = IMPGetEnv(variable.c_str());
  if (!value) {
    for (char& c : variable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    value = IMPGetEnv(variable.c_str());
  }
  if (value) {
    record->debugLevel = std::atoi(value);
    Debug("<%s.nDebugMode set to %d>\n", className, record->debugLevel);
  }
  return record;
}

void TYRNRegistry::RegisterClass(XOMObject*, const char* className, const char* superClassName, TYRNCreateFunc create) {
  if (!className) return;
  ClassRecord* record = FindRecord(className);
  if (!record) record = NewRecord(className, create);
  if (superClassName) {
    if (!record->super) {
      // A super class not seen yet gets a record of its own, which its own
      // registration completes later.
      ClassRecord* super = FindRecord(superClassName);
      if (!super) super = NewRecord(superClassName, nullptr);
      bool loop = false;
      for (ClassRecord* r = super; r && !loop; r = r->super) loop = r == record;
      if (loop) {
        Debug("<TYRNRegistry.RegisterClass(%s,%s) ... the super class derives from the class.>\n", className,
              superClassName);
      } else {
        record->super = super;
        record->superGiven = 1;
      }
    }
    if (record->super && strcasecmp(record->super->name, superClassName) != 0)
      Debug(
          "<TYRNRegistry.RegisterClass(%s,%s) ... super class conflicts with previously registered "
          "`%s'.>\n",
          className, superClassName, record->super->name);
  }
  if (!record->create)
    record->create = create;
  else if (create && create != record->create)
    Debug("<TYRNRegistry.RegisterClass(%s)... conflicting create functions.>\n", className);
}

int TYRNRegistry::IsClassRegistered(const char* className) const { return FindRecord(className) != nullptr; }

const char* TYRNRegistry::GetSuperClassRef(const char* className) const {
  ClassRecord* record = FindRecord(className);
  return record && record->super ? record->super->name : nullptr;
}

TYRNCreateFunc TYRNRegistry::GetCreateFunc(const char* className) const {
  ClassRecord* record = FindRecord(className);
  return record ? record->create : nullptr;
}

int TYRNRegistry::IsA(const char* className, const char* baseName) const {
  if (className == baseName || IMPSameName(className, baseName)) return 1;
  if (!baseName) return 0;
  for (ClassRecord* r = FindRecord(className); r; r = r->super)
    if (IMPSameName(r->name, baseName)) return 1;
  return 0;
}

StringList TYRNRegistry::GetClassList(const char* baseName, int deep) const {
  StringList list = nullptr;
  HeapArray records(CCHGetAll(classes));
  for (void** p = records.get(); *p; ++p) {
    const ClassRecord* record = static_cast<ClassRecord*>(*p);
    bool take;
    if (!baseName)
      take = true;
    else if (deep)
      take = IsA(record->name, baseName) != 0;
    else
      take = record->super && IMPSameName(record->super->name, baseName);
    if (take) list = AddStringToList(list, record->name);
  }
  return list;
}

int TYRNRegistry::GetDebugMode(const char* className) const {
  if (!className || !*className) return DebugMode;
  ClassRecord* record = FindRecord(className);
  if (!record) return DebugMode;
  int level = 0;
  for (ClassRecord* r = record; r; r = r->super)
    if (r->debugLevel > level) level = r->debugLevel;
  return level;
}

void TYRNRegistry::SetDebugMode(const char* className, int level) {
  if (ClassRecord* record = FindRecord(className)) record->debugLevel = level;
}

// ---- objects ----

void TYRNRegistry::RegisterObject(TYRNObject* object) {
  if (!object) return;
  if (objects && !objects->Insert(object))
    Debug("<Attempt to register %s object %s/%p twice>\n", object->GetClassName(), object->GetNameRef(),
          static_cast<void*>(object));
  const char* className = object->GetClassName();
  ClassRecord* record = FindRecord(className);
  if (!record)
    RegisterClass(this, className, nullptr, nullptr);
  else if (!record->superGiven)
    Debug(
        "<Attempt to register a second object (%s) before\n the class %s is properly defined.  Is "
        "the\nmcRegisterTYRNClass() call missing from the constructor?\n",
        object->GetNameRef(), className);
}

namespace {
TYRNRegistry::ObjectGoneHook gObjectGone = nullptr;
}  // namespace

TYRNRegistry::ObjectGoneHook TYRNRegistry::SetObjectGoneHook(ObjectGoneHook hook) {
  ObjectGoneHook former = gObjectGone;
  gObjectGone = hook;
  return former;
}

void TYRNRegistry::UnregisterObject(TYRNObject* object) {
  if (objects) objects->Erase(object);
  if (gObjectGone) gObjectGone(object);
}

int TYRNRegistry::Verify(const void* pointer, const char* className) const {
  if (!pointer || !objects || !objects->Contains(pointer)) return 0;
  if (!className) return 1;
  return IsA(static_cast<const TYRNObject*>(pointer)->GetClassName(), className);
}

const void* TYRNRegistry::_AssertVerify(const void* pointer, const char*, const char*, int) const { return pointer; }

template <class F>
TYRNObject* TYRNRegistry::FindObject(const char* className, F&& matches) const {
  for (void* address : objects->All()) {
    TYRNObject* object = static_cast<TYRNObject*>(address);
    if (className && !object->IsA(className)) continue;
    if (matches(object)) return object;
  }
  return nullptr;
}

TYRNObject* TYRNRegistry::GetMatchingObject(const char* name, const char* className) const {
  return FindObject(className, [&](TYRNObject* o) { return !name || IMPSameName(o->GetNameRef(), name); });
}

TYRNObject* TYRNRegistry::GetMatchingObjectByFullName(const char* fullName, const char* className) const {
  return FindObject(className, [&](TYRNObject* o) {
    if (!fullName) return true;
    HeapText full(o->GetFullName());
    return IMPSameName(full.get(), fullName);
  });
}

XOMBag* TYRNRegistry::GetMatchingObjects(const char* name, const char* className) const {
  XOMBag* bag = new XOMBag;
  FindObject(className, [&](TYRNObject* o) {
    if (!name || IMPSameName(o->GetNameRef(), name)) bag->Add(o);
    return false;
  });
  return bag;
}

// ---- recreating trees ----

TYRNObject* TYRNRegistry::CreateUnprotected(const PTNSubTree* node, TYRNObject* parent) {
  const char* className = node->GetName();
  const char* name = nullptr;
  if (const XOMParseTreeNode* child = node->GetChild("Name", "PTNString"))
    name = static_cast<const PTNString*>(child)->GetValue();
  ClassRecord* record = FindRecord(className);
  if (!record)
    RaiseError(
        "@UnableToCreateObjectOfClass_EXP_FromInput:Unable to create object of class `%s'\nfrom "
        "serialized input ... the class is unknown.\n",
        className);
  if (!record->create)
    RaiseError(
        "@UnableToCreateObjectOfClass_EXP_FromInputNoCreateFunc:Unable to create object of class "
        "`%s'\nfrom serialized input ... the class exists,\nbut doesn't have a CreateFunc() "
        "function.\n",
        className);
  PTNSubTree* info = static_cast<PTNSubTree*>(node->GetChild("InstanceInfo", "PTNSubTree"));
  std::unique_ptr<PTNSubTree> empty;
  if (!info) {
    empty.reset(new PTNSubTree("InstanceInfo"));
    info = empty.get();
  }
  TYRNObject* object = record->create(parent, name, info);
  if (!object) Debug("<TYRNRegistry - The %s named %s was not created>\n", className, name ? name : "(null)");
  return object;
}

TYRNObject* TYRNRegistry::CreateSerializedObject(const PTNSubTree* node, TYRNObject* parent) {
  if (!node) return nullptr;
  TYRNObject* object = nullptr;
  if (!IMPTrap([&] { object = CreateUnprotected(node, parent); })) return nullptr;
  return object;
}

template <class F>
void TYRNRegistry::ForEachChildObjectNode(const PTNSubTree* node, TYRNObject* parent, F&& fn) {
  const XOMArray& children = node->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    const XOMParseTreeNode* child = static_cast<const XOMParseTreeNode*>(children[i]);
    if (!child) continue;
    if (IMPSameName(child->GetName(), "Name") || IMPSameName(child->GetName(), "InstanceInfo")) continue;
    if (std::strcmp(child->GetClassName(), "PTNSubTree") != 0)
      RaiseError(
          "@SourceFileCorruptNode_EXP_EXP_AppearsAs_EXP_EXP_:Source file corrupt.\nNode %s/%s "
          "appears as a\nsubnode of object %s/%s,\nbut it isn't a SubTree.",
          child->GetName(), child->GetClassName(), parent ? parent->GetNameRef() : "",
          parent ? parent->GetClassName() : "");
    fn(static_cast<const PTNSubTree*>(child));
  }
}

void TYRNRegistry::RecreateSerializedChildren(const PTNSubTree* node, TYRNObject* parent) {
  if (!node) return;
  ForEachChildObjectNode(node, parent, [&](const PTNSubTree* child) { RecreateSerializedObjects(child, parent); });
}

TYRNObject* TYRNRegistry::RecreateSerializedObjects(const PTNSubTree* node, TYRNObject* parent) {
  if (!node) return nullptr;
  TYRNObject* object = nullptr;
  int ok = IMPTrap([&] {
    object = CreateSerializedObject(node, parent);
    if (!object) return;
    object->PreDeserializeChildren(node);
    RecreateSerializedChildren(node, object);
    object->PostDeserializeChildren(node);
    object->SendEvent(new JCreateCompleteEvent(nullptr));
  });
  return ok ? object : nullptr;
}

void TYRNRegistry::DeserializeChildren(const PTNSubTree* node, TYRNObject* parent) {
  if (!node) return;
  ForEachChildObjectNode(node, parent, [&](const PTNSubTree* child) { DeserializeObjects(child, parent); });
}

TYRNObject* TYRNRegistry::DeserializeObjects(const PTNSubTree* node, TYRNObject* parent) {
  if (!node) return nullptr;
  TYRNObject* result = nullptr;
  int ok = IMPTrap([&] {
    TYRNObject* object = CreateSerializedObject(node, parent);
    if (!object) return;
    if (!object->Deserialize(node)) {
      object->DestroyNow();
      return;
    }
    object->PreDeserializeChildren(node);
    object->DeserializeChildren(node);
    object->PostDeserializeChildren(node);
    object->SendEvent(new JCreateCompleteEvent(nullptr));
    result = object;
  });
  return ok ? result : nullptr;
}

// ---- dump ----

void TYRNRegistry::Dump(FILE* file) const {
  HeapArray records(CCHGetAll(classes));
  for (void** p = records.get(); *p; ++p) {
    const ClassRecord* record = static_cast<ClassRecord*>(*p);
    std::fprintf(file, "<Class %s, is a %s, DebugMode=%d, pfnCreateFunc=%p>\n", record->name,
                 record->super ? record->super->name : "(nil)", record->debugLevel,
                 reinterpret_cast<void*>(record->create));
  }
  if (DebugMode < 2) return;
  for (void* address : objects->All()) {
    const TYRNObject* object = static_cast<TYRNObject*>(address);
    int links = 0, backLinks = 0;
    object->GetLinksRef(&links);
    object->GetBackLinksRef(&backLinks);
    std::fprintf(file, "<%p, is a %s, Parent=%p, %d/%d Links, %d Children,\n     Name=%s",
                 static_cast<const void*>(object), object->GetClassName(), static_cast<void*>(object->GetParent()),
                 links, backLinks, object->GetChildCount(), object->GetRoot()->GetNameRef());
    HeapText full(object->GetFullName());
    if (full && *full) std::fprintf(file, "|%s", full.get());
    std::fputs(">\n", file);
  }
}
