// Stand-ins shared by the action tests: object classes with a base and a
// derived class, the sensitivity tracker and the definition-node builder.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/tyrnaction.h"

// "TestBase" and "TestDerived" (from "TestBase"); Action records its call.
class TestBase : public TYRNObject {
 public:
  explicit TestBase(const char* name = nullptr) : TYRNObject(nullptr, name) {
    GetTYRNRegistry()->RegisterClass(this, "TestBase", "TYRNObject", nullptr);
  }
  const char* GetClassName() const override { return "TestBase"; }
  void* Action(const char* name, int argc, void** argv) override {
    actionName = name ? name : "";
    actionCount = argc;
    actionValues = argv;
    return NewNumberValue(42);
  }
  std::string actionName;
  int actionCount = -1;
  void** actionValues = nullptr;
};

class TestDerived : public TestBase {
 public:
  explicit TestDerived(const char* name = nullptr) : TestBase(name) {
    GetTYRNRegistry()->RegisterClass(this, "TestDerived", "TestBase", nullptr);
  }
  const char* GetClassName() const override { return "TestDerived"; }
};

// A tracker that answers `answer` for every rule and keeps what is
// registered with it, installed while the object lives.
struct StandInTracker {
  struct Registration {
    XOMEvObject* element;
    std::string rule;
    TYRNActionSensitivity sensitivity;
    TYRNAction* action;
    TYRNObject* target;
  };
  static inline StandInTracker* self = nullptr;
  int answer = 1;
  std::vector<std::string> evaluated;
  std::vector<Registration> registered;
  TYRNActionTracker table{[]() -> void* { return self; },
                          [](void* tracker, const char* rule) {
                            auto* t = static_cast<StandInTracker*>(tracker);
                            t->evaluated.push_back(rule);
                            return t->answer;
                          },
                          [](void* tracker, XOMEvObject* element, const char* rule, TYRNActionSensitivity fn,
                             TYRNAction* action, TYRNObject* target) {
                            static_cast<StandInTracker*>(tracker)->registered.push_back(
                                {element, rule ? rule : "(null)", fn, action, target});
                          }};
  const TYRNActionTracker* former;
  StandInTracker() : former(TYRNSetActionTracker(&table)) { self = this; }
  ~StandInTracker() {
    TYRNSetActionTracker(former);
    self = nullptr;
  }
};

// An "InstanceInfo" node holding the leaves.
inline std::unique_ptr<PTNSubTree> Info(std::initializer_list<XOMParseTreeNode*> leaves) {
  auto node = std::make_unique<PTNSubTree>("InstanceInfo");
  for (XOMParseTreeNode* leaf : leaves) node->AddChild(leaf);
  return node;
}

inline PTNStringList* Classes(std::vector<const char*> names) {
  names.push_back(nullptr);
  return new PTNStringList("Classes", const_cast<char**>(names.data()));
}

// An action outside any registry, released with DestroyNow.
inline TYRNOwned<TYRNAction> MakeAction(const char* name, std::initializer_list<XOMParseTreeNode*> leaves) {
  auto info = Info(leaves);
  return TYRNOwned<TYRNAction>(new TYRNAction(nullptr, name, info.get()));
}
