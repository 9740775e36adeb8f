// The progress monitor: the quit flag, the process's one monitor released at exit, and the progress function that
// sends a progress event, or on a quit request an interruption event and a stop.

#include "base/render/objects/tyrnprogress.h"

#include "base/low/debug.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnevents.h"

namespace {

TYRNProgressMonitor* gMonitor = nullptr;

void DestroyMonitorAtExit() {
  // Forgotten as it goes, so that nothing running later at exit reaches a
  // deleted monitor.
  TYRNProgressMonitor* monitor = gMonitor;
  gMonitor = nullptr;
  if (monitor) monitor->DestroyNow();
}

}  // namespace

TYRNProgressMonitor::TYRNProgressMonitor() { Debug("Building TYRNProgressMonitor.\n"); }

void TYRNProgressMonitor::SetQuitFlag(int flag) {
  quitFlag = flag;
  Debug("PROG: SetQuitFlag() to %d.\n", flag);
}

int TYRNProgressMonitor::WasQuitRequested() {
  if (!quitFlag) return 0;
  quitFlag = 0;
  return 1;
}

TYRNProgressMonitor* GetTYRNProgressMonitor() {
  if (!gMonitor) {
    gMonitor = new TYRNProgressMonitor;
    if (!IMPRegisteredForExit(DestroyMonitorAtExit)) IMPAtExit(DestroyMonitorAtExit);
  }
  return gMonitor;
}

int TYRNMonitorProgress(double fraction, const char* text, void*) {
  JProgressEvent* progress = new JProgressEvent(nullptr);
  progress->SetAttributes(NLSLookup(MkName("@_EXP_:%s", text ? text : "")), fraction * 100.0, 100.0, 0.0, 1.0);
  TYRNProgressMonitor* monitor = GetTYRNProgressMonitor();
  Debug("PROG: TYRNMonitorProgress() - Quit Flag = ");
  if (monitor->WasQuitRequested()) {
    Debug("True.\n");
    delete progress;
    monitor->SetQuitFlag(0);
    JProcessProgressEvent* interrupted = new JProcessProgressEvent(nullptr);
    interrupted->SetAttributes("Processing Interrupted", 100.0, 100.0, 0.0, 1.0);
    monitor->SendEvent(interrupted);
    return 0;
  }
  Debug("FALSE.\n");
  monitor->SendEvent(progress);
  return 1;
}
