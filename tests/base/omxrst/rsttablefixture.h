// A style table of the tests: its storage operations only count their
// calls, and the events it sends are logged.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/omxrst/artregistry.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/omxcolor.h"

namespace rsttest {

class Table : public RSTAbstract {
 public:
  using RSTAbstract::RSTAbstract;
  int Save(const char*, int) override { return ++saves; }
  int SaveSymbolFileByIndex(int index, int) override {
    symbolSaves.push_back(index);
    return 1;
  }
  int saves = 0;
  std::vector<int> symbolSaves;
};

// Objects of the tree are destroyed through the tree, never deleted.
template <typename T>
class Owned {
 public:
  explicit Owned(T* object) : object_(object) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }
  void reset() {
    if (object_) object_->DestroyNow();
    object_ = nullptr;
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }

 private:
  T* object_;
};

inline const OMXColor2_t* Red() {
  static OMXColor2_t red{};
  red.space = OMX_RGB;
  red.c.byte[0] = 255;
  return &red;
}

// A style of `parts` solid lines of the width, in group 0.
inline ARTStyle_t* Line(int code, double width, int parts = 1) {
  ARTInitSystem();
  ARTStyle_t* style = ARTBuildStyle("line", code, 0, 0, nullptr);
  for (int i = 0; i < parts; ++i) ARTAddPart(style, REPCreateLineSolidPart(1 + i, Red(), width + i, 0, 0, 0));
  return style;
}

// "code key partIndex partPriority" of style events, "code" alone of the
// others.
class Events {
 public:
  explicit Events(XOMEvObject* table) : table_(table) {
    current = this;
    table->AddCallback(-1, Record, EvImmediate, nullptr, nullptr);
  }
  ~Events() {
    table_->RemoveCallback(-1, Record, EvAny, nullptr, nullptr);
    current = nullptr;
  }
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const std::string& line : log) codes.push_back(std::stoi(line));
    return codes;
  }
  std::vector<std::string> log;

 private:
  static void Record(XOMEvent* e) {
    if (!current) return;
    const int code = e->GetCode();
    std::string line = std::to_string(code);
    if (code >= 3001 && code <= 3009 && code != 3003) {
      auto* r = static_cast<REPModifiedEvent*>(e);
      line += " " + std::to_string(r->repCode) + " " + (r->key ? r->key : "(none)") + " " +
              std::to_string(r->partIndex) + " " + std::to_string(r->partPriority);
    }
    current->log.push_back(line);
  }
  static inline Events* current = nullptr;
  XOMEvObject* table_;
};

}  // namespace rsttest
