// The one progress monitor of the process, through which long operations
// of the rendering library report progress (progress events sent from the
// monitor) and learn that the user wants them stopped (the quit flag,
// polled by the operation).
#pragma once

#include "platform/export/zyqapi.h"

#include "base/xom/events.h"

class ZYQ_API TYRNProgressMonitor : public XOMEvObject {
 public:
  TYRNProgressMonitor();
  const char* GetClassName() const override { return "TYRNProgressMonitor"; }

  void SetQuitFlag(int flag);
  // 1, clearing the flag, when a stop was requested: each request is
  // answered once.
  int WasQuitRequested();

 private:
  int quitFlag = 0;
};

// The monitor, made on the first call; never null afterwards.
ZYQ_API TYRNProgressMonitor* GetTYRNProgressMonitor();

// The progress callback that long operations take: fraction done (0 to 1)
// and a text. Sends a progress event from the monitor and answers 1 to go
// on; when a stop was requested, sends "Processing Interrupted" instead and
// answers 0.
ZYQ_API int TYRNMonitorProgress(double fraction, const char* text, void* unused);
