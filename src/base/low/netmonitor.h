// The network progress monitor. A program that starts a task listens with
// NCSSetupMonitor and writes where into the parameter file ("MONITOR",
// "NCHOST", "NCPORT"); the task connects from there (NCCEstablishLinkPRM),
// announces its pid and name, and reports each whole percent of progress
// (NCCProgress). The monitor takes the reports with NCSPoll, or from its
// poller object every half second once NCSInstallPoller has run.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

// Task side.
ZYQ_API int NCCEstablishLinkPRM();
ZYQ_API void NCCEstablishLink(FILE* link);
ZYQ_API int NCCProgress(double fraction, const char* text);

// Monitor side. The callback answers 0 to ask for the task's end.
typedef int (*NCSPollerFunc)(double fraction, const char* text, void* user);
ZYQ_API int NCSSetupMonitor();
ZYQ_API int NCSPoll(double* fraction, char** text);
ZYQ_API void NCSInstallPoller(NCSPollerFunc callback, void* user);
// The poller object's callback; the event is not looked at.
ZYQ_API void NCSPollCB(void* event);
// `name` holds at least 244 bytes.
ZYQ_API int NCSGetTaskInfo(int* pid, char* name);
ZYQ_API void NCSCleanup();

// What the poller needs of the layers above: whether a dispatcher runs,
// an event object whose message events call NCSPollCB, and sending it
// such an event now (delay 0) or later.
struct NCSPollerHooks {
  int (*DispatcherExists)();
  void* (*CreatePoller)();
  void (*SendPoll)(void* poller, double delaySeconds);
};
void NCSInstallPollerHooks(const NCSPollerHooks* hooks);
