// Helpers of the rendering class library's tests: an event log, a
// serializable object class, and a run of the dispatcher's deferred
// deletions.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "testsupport.h"

namespace rendertest {

// "<source name>:<code>" of every event an object sends while it is
// watched.
struct EventLog {
  std::vector<std::string> entries;
  std::vector<TYRNObject*> watched;

  static void Record(XOMEvent* e) {
    auto* log = static_cast<EventLog*>(e->GetUserData());
    auto* source = static_cast<TYRNObject*>(e->GetSource());
    log->entries.push_back(std::string(source->GetNameRef()) + ":" + std::to_string(e->GetCode()));
  }
  void Watch(TYRNObject* o) {
    o->AddCallback(-1, Record, EvImmediate, nullptr, this);
    watched.push_back(o);
  }
  void Unwatch(TYRNObject* o) { o->RemoveCallback(-1, Record, EvAny, nullptr, this); }
  // Objects that outlive the log stop reporting to it.
  ~EventLog() {
    for (TYRNObject* o : watched)
      if (GetTYRNRegistry()->Verify(o, nullptr)) Unwatch(o);
  }
  int Count(const std::string& entry) const {
    int n = 0;
    for (const auto& e : entries) n += e == entry;
    return n;
  }
  void Clear() { entries.clear(); }
};

// Deletes what waits for deferred deletion, without idle sleeps.
inline void RunDeferredDeletions() {
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}

// A serializable object with one field of each common kind. serializeResult
// says what Serialize answers; with writeFields 0 it writes nothing.
class TestNode : public TYRNObject {
 public:
  TestNode(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
    mcRegisterTYRNClass("TestNode", "TYRNObject", Create);
  }
  const char* GetClassName() const override { return "TestNode"; }

  int Serialize(PTNSubTree* info) const override {
    if (!serializeResult || !writeFields) return serializeResult;
    info->AddChild(new PTNInteger("Count", count));
    info->AddChild(new PTNDouble("Scale", scale));
    info->AddChild(new PTNString("Label", label.c_str()));
    return 1;
  }
  int Deserialize(const PTNSubTree*) override {
    deserialized = 1;
    return vetoName != GetNameRef();
  }

  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* info) {
    TestNode* node = new TestNode(parent, name);
    node->count = info->GetChildAsInteger("Count");
    node->scale = info->GetChildAsDouble("Scale");
    node->label = info->GetChildAsString("Label");
    if (refuseNextCreate) {
      refuseNextCreate = 0;
      node->DestroyNow();
      return nullptr;
    }
    return node;
  }

  int count = 0;
  double scale = 0;
  std::string label;
  int serializeResult = 1;
  int writeFields = 1;
  int deserialized = 0;
  static inline int refuseNextCreate = 0;
  // Deserialize refuses the object of this name.
  static inline std::string vetoName;
};

// Registers TestNode and its create function, as its first object does.
inline void RegisterTestNode() { (new TestNode(nullptr, "Registering"))->DestroyNow(); }

// What Dump writes.
inline std::string DumpText(const XOMObject* o) {
  return WrittenText([o](FILE* f) { o->Dump(f); });
}

inline std::string TreeText(const PTNSubTree* tree) {
  char* text = tree->GetAsString();
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

}  // namespace rendertest
