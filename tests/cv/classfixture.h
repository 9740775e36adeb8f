// A stand-in classification session for the class and class-list cases:
// a plain object that the session hooks answer for, with a file, a key
// channel and counters of what the list asked of it.
#pragma once

#include <cstdio>

#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnpct.h"
#include "cv/classification/classlist.h"

namespace classfixture {

class FakeSession : public TYRNObject {
 public:
  FakeSession() : TYRNObject(nullptr, "FakeSession") {}
  const char* GetClassName() const override { return "FakeSession"; }
  FILE* fp = nullptr;
  int keyChannel = 1;
  int supervised = 1;
  int sigCalcs = 0;
  int monitorAsks = 0;
  int pctAsks = 0;
  TYRNPCT* pct = nullptr;
};

inline FakeSession*& Current() {
  static FakeSession* session = nullptr;
  return session;
}

// Installs the hooks for the session for its lifetime and puts the former
// ones back.
class SessionScope {
 public:
  explicit SessionScope(FakeSession* session) : saved(*TYRNGetClassSessionHooks()) {
    Current() = session;
    TYRNClassSessionHooks& h = *TYRNGetClassSessionHooks();
    h = TYRNClassSessionHooks{};
    h.IsSession = [](TYRNObject* o) { return o && o == Current() ? 1 : 0; };
    h.GetFile = [](TYRNObject* o) { return static_cast<FakeSession*>(o)->fp; };
    h.GetKeyChannel = [](TYRNObject* o) { return static_cast<FakeSession*>(o)->keyChannel; };
    h.GetTrainingChannel = [](TYRNObject* o) { return static_cast<FakeSession*>(o)->keyChannel; };
    h.IsSupervised = [](TYRNObject* o) { return static_cast<FakeSession*>(o)->supervised; };
    h.IsROISession = [](TYRNObject*) { return 0; };
    h.GetMonitor = [](TYRNObject* o, int) -> WUXMonitor* {
      ++static_cast<FakeSession*>(o)->monitorAsks;
      return nullptr;
    };
    h.GetClassPCT = [](TYRNObject* o) {
      auto* s = static_cast<FakeSession*>(o);
      ++s->pctAsks;
      return s->pct;
    };
    h.OpenSigCalc = [](TYRNObject* o, TYRNClassInfo*, int) { ++static_cast<FakeSession*>(o)->sigCalcs; };
  }
  ~SessionScope() {
    *TYRNGetClassSessionHooks() = saved;
    Current() = nullptr;
  }
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;

 private:
  TYRNClassSessionHooks saved;
};

}  // namespace classfixture
