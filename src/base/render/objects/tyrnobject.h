// The object tree of the rendering class library.
//
// A TYRNObject has a name that is unique among its siblings (compared
// without regard to case), a parent and ordered children, named links to
// other objects (each mirrored by a back link on the target), and a
// destroy protocol: Destroy() hands the object to the dispatcher,
// DestroyNow() deletes it at once; both first run DestroyRespond(), which
// breaks every link, leaves the parent and destroys the children. Objects
// are never deleted directly.
//
// Objects serialize into parse trees: a subtree named by the class, holding
// "Name", the class's own "InstanceInfo" and one subtree per serialized
// child. TYRNRegistry recreates them by class name.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>
#include <memory>

#include "base/xom/containers.h"
#include "base/xom/events.h"

class PTNSubTree;
class TYRNObserver;

// One named link: the target (or, in a back link, the linking object), the
// link name and its flags (nonzero: a referencing link).
struct ZYQ_API TYRNLinkInfo {
  class TYRNObject* object;
  char* name;
  int flags;
};

class ZYQ_API TYRNObject : public XOMEvObject {
 public:
  explicit TYRNObject(TYRNObject* parent = nullptr, const char* name = nullptr);
  // Objects have an identity in the tree and in the registry: they are
  // never copied or assigned.
  TYRNObject(const TYRNObject&) = delete;
  TYRNObject& operator=(const TYRNObject&) = delete;
  ~TYRNObject() override;

  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNObject"; }
  void Destroy() override;
  void DestroyNow() override;

  virtual const char* GetSerializationNameRef() const { return name; }
  // 1 when the name was set, 0 when nothing changed. A name that a sibling
  // under parent (or the current parent) already has gets the suffix "_N".
  virtual int SetName(const char* name, TYRNObject* parent = nullptr);
  // A new tree owned by the caller; null when the object is not serializable
  // or its Serialize refuses.
  virtual PTNSubTree* SerializeTree() const;
  virtual int IsSerializable() const { return serializable; }
  // Writes the class's fields into the InstanceInfo node; 0 leaves the
  // object and its subtree out of the serialized tree.
  virtual int Serialize(PTNSubTree* instanceInfo) const;
  virtual void SerializeChildren(PTNSubTree* node) const;
  virtual void PreSerializeChildren(PTNSubTree*) const {}
  virtual void PostSerializeChildren(PTNSubTree*) const {}
  virtual int Deserialize(const PTNSubTree* node);
  virtual void DeserializeChildren(const PTNSubTree* node);
  virtual void PreDeserializeChildren(const PTNSubTree*) {}
  virtual void PostDeserializeChildren(const PTNSubTree*) {}
  virtual void ChangeParent(TYRNObject* newParent);
  virtual void AddChild(TYRNObject* child);
  virtual void RemoveChild(TYRNObject* child);
  // A null name means "Link".
  virtual void MakeLink(TYRNObject* target, const char* name, int flags);
  // A null name matches any link to the target.
  virtual void BreakLink(TYRNObject* target, const char* name);
  virtual void DestroyRespond();
  virtual void DestroyChildren();
  virtual void* Action(const char* name, int argc, void** argv);

  // ---- names and tree ----
  const char* GetNameRef() const { return name; }
  TYRNObject* GetParent() const { return parent; }
  // The container itself: callers iterate it and never change it.
  const XOMArray& GetChildren() const { return children; }
  TYRNObject* GetChild(int index) const;
  int GetChildCount() const { return children.GetCount(); }
  int HasChild(TYRNObject* child) const;
  TYRNObject* GetNamedChild(const char* childName) const;
  // Children whose names match the pattern (IMPRegex, without regard to
  // case) and that are of the class; a null filter is not applied, but both
  // null give 0 (and null from GetChildrenMatching, whose array the caller
  // owns).
  int GetChildCount(const char* pattern, const char* className) const;
  XOMArray* GetChildrenMatching(const char* pattern, const char* className) const;
  // The names from the root down, joined by "|"; the caller frees it.
  char* GetFullName(TYRNObject** out = nullptr) const;
  TYRNObject* GetRoot() const;
  // 1 when other is an ancestor of this object.
  int IsDescendant(const TYRNObject* other) const;
  TYRNObject* FindAncestorMatchingClassName(const char* className) const;
  // Takes the children in the order of the container, which must hold each
  // child exactly once; 0 (and a trace) otherwise.
  int ReorderChildren(XOMContainer* order);

  // ---- classes and liveness ----
  int IsA(const char* className) const;
  // Alternatives separated by "|", each a list of classes joined by "&".
  int IsAmong(const char* expression) const;
  int Verify(const char* className = nullptr) const;

  // ---- links ----
  TYRNObject* GetLink(const char* linkName, int n, int* flags = nullptr) const;
  TYRNObject* GetBackLink(const char* linkName, int n, int* flags = nullptr) const;
  const TYRNLinkInfo* GetLinksRef(int* count) const;
  const TYRNLinkInfo* GetBackLinksRef(int* count) const;
  int IsReferenced() const;

  // ---- serialization ----
  void SetSerializable(int on) { serializable = on; }
  PTNSubTree* CreateRootSerializationNode() const;

  // ---- traces, gated by the global and the class debug level ----
  void Debug(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void DebugOver(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));

  // ---- observers ----
  void Attach(TYRNObserver* observer, int eventCode, EvPriority priority);
  void Detach(TYRNObserver* observer, int eventCode);
  void Notify(XOMEvent* event);
  static void ObserverCB(XOMEvent* event);

 protected:
  int IsDestroyed() const { return destroyed; }

 private:
  void BreakAllLinks();
  void RunDestroyProtocol();
  int ClassDebugLevel() const;
  char* UniqueNameAmong(const TYRNObject* siblings, const char* wanted) const;
  // The children by name (without regard to case) and by identity, kept
  // with `children`, so that a parent of many children finds one by name
  // without reading every name.
  struct ChildIndex;
  void IndexChild(TYRNObject* child);
  void UnindexChild(TYRNObject* child);

  char* name = nullptr;
  TYRNObject* parent = nullptr;
  XOMArray children;
  std::unique_ptr<ChildIndex> childIndex;
  int destroyed = 0;
  int linkCount = 0;
  int linkCapacity = 0;
  TYRNLinkInfo* links = nullptr;
  int backLinkCount = 0;
  int backLinkCapacity = 0;
  TYRNLinkInfo* backLinks = nullptr;
  int serializable = 1;
};

// Returns the object unchanged; the check is left to TYRNRegistry.
ZYQ_API const TYRNObject* _AssertVerify(const TYRNObject* object, const char* className, const char* file, int line);

// An object told of the events of a subject through Update.
class ZYQ_API TYRNObserver : public TYRNObject {
 public:
  TYRNObserver(TYRNObject* parent, const char* name, TYRNObject* subject);
  ~TYRNObserver() override;
  const char* GetClassName() const override { return "TYRNObserver"; }

  virtual void Update(TYRNObject* subject, XOMEvent* event) = 0;

  TYRNObject* GetSubject() const { return subject; }

 private:
  TYRNObject* subject;
};

// Owns a tree object outside the tree: releases it with DestroyNow, the
// only way an object may go.
struct TYRNDestroyNow {
  void operator()(TYRNObject* object) const {
    if (object) object->DestroyNow();
  }
};
template <class T>
using TYRNOwned = std::unique_ptr<T, TYRNDestroyNow>;
