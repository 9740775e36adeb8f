// The progress monitor: a top-level window with a message line, a bar
// drawn in a pixmap and an optional Quit button. Long operations report
// through it (usually by passing WUXMonitorProgress as their progress
// callback); each update runs the pending toolkit messages, so the Quit
// button works in the middle of a computation.
#pragma once

#include "wux/window.h"
#include "wux/wuxapi.h"

class WUXButton;
class WUXDrawContext;
class WUXLabel;
class WUXPixmap;

class WUX_API WUXMonitor : public WUXWindow {
 public:
  // Key of the option flags; bit 0 gives the monitor a Quit button.
  enum { OptionsKey = 79 };

  template <class... A>
  WUXMonitor(WUXParent* parent, const char* name, A... args)
      : WUXMonitor(parent, name, WUXResList(wuxKeyFromList, args...)) {}
  WUXMonitor(WUXParent* parent, const char* name, const WUXResList& resources);
  ~WUXMonitor() override;

  const char* GetClassName() const override { return "WUXMonitor"; }
  int GetClassIndex() const override { return 8; }
  void NTVPopup() override;
  void NTVPopdown() override;
  void NTVSetText() override;
  XOMColor NTVGetBackground() override;
  XOMColor NTVGetForeground() override;

  // The fraction done, 0 to 1 (clamped).
  void SetValue(double fraction);
  // Shown in the message line instead of the message; null restores it.
  void SetOverrideText(const char* overrideText);
  // 1 once after a Quit press.
  int WasQuitRequested();
  void SetQuit(int flag) { quitRequested = flag != 0; }
  // The last value shown, in thousandths; -1 before the first.
  int GetShownValue() const { return shown; }
  WUXLabel* GetLabel() const { return label; }
  WUXPixmap* GetBarPixmap() const { return bar; }
  WUXButton* GetQuitButton() const { return quit; }

 private:
  static void PixmapCB(XOMEvent* event);
  static void QuitCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void ProcessPending();
  static double WholeSecondsNow();

  WUXLabel* label = nullptr;
  WUXPixmap* bar = nullptr;
  WUXDrawContext* context = nullptr;
  int shown = -1;
  int options = 0;
  WUXButton* quit = nullptr;
  int quitRequested = 0;
  double poppedUpAt = 0;
};

// The toolkit's standard progress callback, the monitor as its data: 1 to
// go on, 0 when the user asked to quit.
WUX_API int WUXMonitorProgress(double fraction, const char* text, void* monitor);
