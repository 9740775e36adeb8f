// Small services beside the element classes: hints shown in several
// places, a dump of an element tree, the event log of recordable toolkit
// events and a sleep that keeps the user interface alive.
#pragma once

#include "wux/element.h"
#include "wux/parent.h"
#include "wux/wuxapi.h"

// Sets every text it is given on each element added (not owned); an
// element that is destroyed leaves the list.
class WUX_API WUXHintBroadcaster : public WUXElement {
 public:
  WUXHintBroadcaster(WUXParent* parent, const char* name);
  ~WUXHintBroadcaster() override;

  const char* GetClassName() const override { return "WUXHintBroadcaster"; }
  int GetClassIndex() const override { return 28; }
  int IsRealized() const override { return 1; }
  void NTVRealize() override {}
  void NTVSetText() override;

  void Add(WUXElement* element);
  static void ElementDestroyCB(XOMEvent* event);

 private:
  WUXArray elements;
};

// On Enter the target shows the message, on Leave it is cleared.
WUX_API void WUXAddHintHandler(WUXElement* element, WUXElement* target, const char* message);
WUX_API void WUXDump(WUXElement* element);
// A null path logs to the debug channel only; a second start while a file
// is open changes nothing.
WUX_API void WUXBeginEventLog(const char* path);
WUX_API void WUXEndEventLog();
// Waits actively, running the dispatcher once and the message step, so
// that the user interface answers during scripted pauses.
WUX_API void WUXSleep(int milliseconds);
