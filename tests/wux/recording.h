// Elements whose native half records what it is asked to do, and a
// recorder of the events an element sends.
#pragma once

#include <string>
#include <vector>

#include "wux/display.h"
#include "wux/events.h"
#include "wux/window.h"

// The native calls made on every recording element, in order: "name:call".
inline std::vector<std::string>& NativeCalls() {
  static std::vector<std::string> calls;
  return calls;
}

inline int CountCalls(const std::string& entry) {
  int n = 0;
  for (const std::string& c : NativeCalls()) n += c == entry;
  return n;
}

// A leaf element: index and realised state are the test's to choose.
class RecElement : public WUXElement {
 public:
  RecElement(WUXParent* parent, const char* name, int index = 5) : WUXElement(parent, name), index(index) {}
  int GetClassIndex() const override { return index; }
  int IsRealized() const override { return realized; }
  int IsSelection() const override { return selectable; }
  int VerifySelection(int i) override { return i >= 0 && i < 3; }
  void NTVRealize() override { Note("Realize"); }
  void NTVSetText() override { Note("SetText"); }
  void NTVSetSensitive() override { Note("SetSensitive"); }
  void NTVChangeGeometry() override { Note("ChangeGeometry"); }
  void NTVSetVisible() override { Note("SetVisible"); }
  void NTVSetSelection() override { Note("SetSelection"); }
  void NTVUnsetSelection() override { Note("UnsetSelection"); }
  void SetResizable(int orient) { ownResources.AddInt(wuxResizable, orient); }
  void Note(const char* call) { NativeCalls().push_back(std::string(GetName()) + ":" + call); }

  int index;
  int realized = 0;
  int selectable = 0;
};

// An area that counts its size recomputations.
class RecArea : public WUXArea {
 public:
  template <class... A>
  RecArea(WUXParent* parent, const char* name, A... args) : WUXArea(parent, name, args...) {}
  void RecomputeSize() override {
    ++recomputes;
    WUXArea::RecomputeSize();
  }
  void NTVSetSensitive() override { NativeCalls().push_back(std::string(GetName()) + ":SetSensitive"); }
  int IsRealized() const override { return realized; }

  int recomputes = 0;
  int realized = 0;
};

// A window whose native half records its calls and is realised by
// NTVRealize, as the native layer's would be.
class RecWindow : public WUXWindow {
 public:
  template <class... A>
  RecWindow(WUXParent* parent, const char* name, A... args) : WUXWindow(parent, name, args...) {}
  int IsRealized() const override { return realized; }
  void NTVRealize() override {
    realized = 1;
    Note("Realize");
  }
  void NTVPopup() override { Note("Popup"); }
  void NTVPopdown() override { Note("Popdown"); }
  void NTVEnable() override { Note(enabled ? "Enable" : "Disable"); }
  void NTVChangeGeometry() override { Note("ChangeGeometry"); }
  void Note(const char* call) { NativeCalls().push_back(std::string(GetName()) + ":" + call); }

  int realized = 0;
};

// Collects the codes (and class names) of the events an element sends;
// the watched objects must outlive it.
struct EventLog {
  std::vector<int> codes;
  std::vector<std::string> names;
  std::vector<XOMEvObject*> watched;
  ~EventLog() {
    for (XOMEvObject* o : watched) o->RemoveCallback(-1, Keep, EvAny, nullptr, this);
  }
  static void Keep(XOMEvent* event) {
    auto* log = static_cast<EventLog*>(event->GetUserData());
    log->codes.push_back(event->GetCode());
    log->names.push_back(event->GetClassName());
  }
  void Watch(XOMEvObject* object, int code = -1) {
    object->AddCallback(code, Keep, EvImmediate, nullptr, this);
    watched.push_back(object);
  }
  int Count(int code) const {
    int n = 0;
    for (int c : codes) n += c == code;
    return n;
  }
};

// A display of the given size, opened through a stand-in native opener.
inline WUXDisplay* MakeDisplay(const char* name, int width, int height) {
  static int w, h;
  w = width;
  h = height;
  WUXDisplayOpener former = WUXSetDisplayOpener([](WUXDisplay* d, const char*, int) {
    d->_Move(0, 0);
    d->_Resize(w, h);
  });
  auto* display = new WUXDisplay(name, wuxEnd);
  WUXSetDisplayOpener(former);
  return display;
}
