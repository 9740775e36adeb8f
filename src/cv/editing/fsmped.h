// The edit-mode machine of a viewer window: it follows the mouse and key
// events of the window's view cursor, recognises button gestures with a
// state machine (a press and release with no motion of more than 3 pixels
// in between is a click, anything more while a button is held a drag) and
// hands each gesture to the installed interaction modes. It owns the modes
// the window can use, as its children, and falls back to "PEDDefault".
#pragma once

#include "cv/editing/fsm.h"

class PEDMode;
struct XOMRect;

class ZYQ_API FSMPED : public FSMMachine {
 public:
  FSMPED(TYRNObject* parent, const char* name);
  ~FSMPED() override;
  const char* GetClassName() const override { return "FSMPED"; }
  void DestroyRespond() override;

  // A new source of another view resets the mode to "PEDDefault", except
  // for "PEDLayout", which stays across views.
  void SetEventSource(XOMEvObject* source);
  void BindEventSource(XOMEvObject* source);
  XOMEvObject* GetEventSource() const { return source; }

  void InstallMode(PEDMode* mode, int notify, int notifyRemoved);
  void InstallModeByName(const char* name, int notify, int notifyRemoved);
  void RemoveMode(PEDMode* mode, int notify);
  PEDMode* GetCurrentMode() const;
  void RemoveCurrentMode(int notify = 1);
  void InstallDefault(int notify = 1, int notifyRemoved = 1);
  int GetInstalledCount() const { return installed->GetCount(); }

  void BroadcastImpendingRefresh(XOMRect* rect);
  void BroadcastCompletedRefresh(XOMRect* rect);
  void BroadcastViewportChanged(double dx, double dy);

  double GetPressX() const { return pressX; }
  double GetPressY() const { return pressY; }
  // One gesture state entered: its handler on every installed mode, then
  // "Complete".
  void RunGesture(int state, void* event);

 private:
  static void SourceCB(XOMEvent* event);
  void HandleKey(XOMEvent* event);

  XOMEvObject* source = nullptr;
  XOMArray* installed = nullptr;
  double pressX = 0.0;
  double pressY = 0.0;
  double lastX = 0.0;
  double lastY = 0.0;
};
