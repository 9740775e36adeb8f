// The process-wide register of the object tree's classes and live objects.
//
// For classes: name, super class, create function and debug level, which
// give class tests by name, per-class traces and the recreation of object
// trees from parse trees. For objects: the set of every live TYRNObject, so
// that any pointer can be tested for liveness and class before it is used.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/xom/containers.h"
#include "base/xom/events.h"

class PTNSubTree;
class TYRNObject;

typedef char** StringList;
typedef TYRNObject* (*TYRNCreateFunc)(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo);

struct CCHCache;
class TYRNAddressSet;

class ZYQ_API TYRNRegistry : public XOMEvObject {
 public:
  ~TYRNRegistry() override;
  const char* GetClassName() const override { return "TYRNRegistry"; }
  void Dump(FILE* file) const override;

  // Registers or completes a class; the first registration that gives a
  // super class or a create function fixes it, later ones are checked
  // against it. caller is not used.
  void RegisterClass(XOMObject* caller, const char* className, const char* superClassName, TYRNCreateFunc create);
  int IsClassRegistered(const char* className) const;
  const char* GetSuperClassRef(const char* className) const;
  TYRNCreateFunc GetCreateFunc(const char* className) const;
  // 1 when className is baseName or derives from it (names compared
  // without regard to case; className is looked up exactly).
  int IsA(const char* className, const char* baseName) const;
  // A new list (the caller frees it), or null when empty: every class for a
  // null base; with deep 0 the direct subclasses of the base, otherwise
  // every class that IsA the base, the base included.
  StringList GetClassList(const char* baseName, int deep) const;
  int GetDebugMode(const char* className) const;
  void SetDebugMode(const char* className, int level);

  // Called by the TYRNObject constructor and destructor only.
  void RegisterObject(TYRNObject* object);
  void UnregisterObject(TYRNObject* object);
  // Called with every object as it leaves the register (null: none), so
  // that a table of outside handles can forget an address before another
  // object may come to live there. Answers the former one.
  typedef void (*ObjectGoneHook)(TYRNObject* object);
  static ObjectGoneHook SetObjectGoneHook(ObjectGoneHook hook);
  // 0 unless the pointer is a live object (of the class, when one is
  // given). Safe on dangling pointers: the address is looked up first.
  int Verify(const void* pointer, const char* className) const;
  const void* _AssertVerify(const void* pointer, const char* className, const char* file, int line) const;

  TYRNObject* GetMatchingObject(const char* name, const char* className) const;
  TYRNObject* GetMatchingObjectByFullName(const char* fullName, const char* className) const;
  // A new bag (the caller's; the objects are not).
  XOMBag* GetMatchingObjects(const char* name, const char* className) const;

  // Each arms its own error trap; a trapped error gives null.
  TYRNObject* CreateSerializedObject(const PTNSubTree* node, TYRNObject* parent);
  // Creates the object and its subtree through the create functions.
  TYRNObject* RecreateSerializedObjects(const PTNSubTree* node, TYRNObject* parent);
  void RecreateSerializedChildren(const PTNSubTree* node, TYRNObject* parent);
  // As RecreateSerializedObjects, but each object's Deserialize reads its
  // node and may refuse it (the object is then destroyed).
  TYRNObject* DeserializeObjects(const PTNSubTree* node, TYRNObject* parent);
  void DeserializeChildren(const PTNSubTree* node, TYRNObject* parent);

 private:
  friend TYRNRegistry* GetTYRNRegistry();
  struct ClassRecord;

  TYRNRegistry();
  ClassRecord* FindRecord(const char* className) const;
  ClassRecord* NewRecord(const char* className, TYRNCreateFunc create);
  TYRNObject* CreateUnprotected(const PTNSubTree* node, TYRNObject* parent);
  // Calls fn for every subtree child of node other than Name and
  // InstanceInfo; any other leaf is a corrupt source.
  template <class F>
  void ForEachChildObjectNode(const PTNSubTree* node, TYRNObject* parent, F&& fn);
  template <class F>
  TYRNObject* FindObject(const char* className, F&& matches) const;

  CCHCache* classes;
  TYRNAddressSet* objects;
};

// The registry, made on first use; never null.
ZYQ_API TYRNRegistry* GetTYRNRegistry();
// The registry when it exists, without making one (null once it is gone
// at exit).
TYRNRegistry* TYRNRegistryIfAny();

// Registers the class of the constructor it stands in, once per process.
#define mcRegisterTYRNClass(className, superClassName, createFunc)                         \
  do {                                                                                     \
    static int tyrnClassRegistered_ = 0;                                                   \
    if (!tyrnClassRegistered_) {                                                           \
      tyrnClassRegistered_ = 1;                                                            \
      GetTYRNRegistry()->RegisterClass(this, (className), (superClassName), (createFunc)); \
    }                                                                                      \
  } while (0)
