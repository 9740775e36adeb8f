// Both sides of the monitor: the task's link and its whole-percent reports, and the monitor's listener on this
// machine only, its poll (a broken link reads as finished), and the poller that ends only tasks it started itself.
#include "base/low/netmonitor.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/netlink.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/low/vocabulary.h"
#include "base/low/xdr.h"
#include "platform/process/process.h"

namespace {

const char kEstablish[] = "<client_pid>";
const size_t kEstablishLength = sizeof kEstablish - 1;

// Task side: the link to the monitor and the last whole percent sent.
FILE* gMonitorLink = nullptr;
int gLastPercent = -120;

// Monitor side.
FILE* gListener = nullptr;
int gPort = 0;
int gMonitorPid = 0;
int gClientPid = -1;
char* gTaskName = nullptr;
char gText[256];
void* gPoller = nullptr;
bool gHadDispatcher = false;
NCSPollerFunc gCallback = nullptr;
void* gUser = nullptr;
NCSPollerHooks gHooks = {};

void NCCCleanup() {
  DebugOver(2, "<NCCCleanup>\n");
  if (gMonitorLink) NETClose(gMonitorLink);
  gMonitorLink = nullptr;
}

// Writing a parameter may raise errors (a file without the key); the
// monitor is an extra and must never end the task over it.
void PutCharQuietly(const char* key, const char* value) {
  IMPTrapHere([&] { IMPPutChar(key, value); });
}

}  // namespace

int NCCEstablishLinkPRM() {
  if (gMonitorLink) return 1;
  int numbers[2] = {0, 0};
  char host[65] = "";
  FILE* link = nullptr;
  if (IMPGetNumeric("NCPORT", "I", numbers, 2) == 2 && IMPGetChar("NCHOST", host, 64) == 0)
    link = NETOpen(host, numbers[0], numbers[1]);
  Debug("<NCCEstablishLink() -> %p>\n", static_cast<void*>(link));
  if (!link) {
    PutCharQuietly("MONITOR", "ON");
    return 0;
  }
  NCCEstablishLink(link);
  return 1;
}

void NCCEstablishLink(FILE* link) {
  gMonitorLink = link;
  if (!IMPRegisteredForExit(NCCCleanup)) IMPAtExit(NCCCleanup);
  int pid = IMPGetPID();
  DebugOver(2, "<NCCEstablishLink() ... send pid (%d)>\n", pid);
  double value = pid;
  XDRSend(link, XDR_DOUBLE, 1, &value);
  std::string text = std::string(kEstablish) + std::string(IMPInfo.taskName).substr(0, 15);
  XDRSend(link, XDR_STRING, 0, text.c_str());
}

int NCCProgress(double fraction, const char* text) {
  if (!gMonitorLink) return 1;
  int percent = static_cast<int>(fraction * 100);
  if (percent == gLastPercent) return 1;
  gLastPercent = percent;
  DebugOver(2, "<NCCProgress(%f) ... send message>\n", fraction);
  XDRSend(gMonitorLink, XDR_DOUBLE, 1, &fraction);
  XDRSend(gMonitorLink, XDR_STRING, 0, text ? text : "");
  return 1;
}

int NCSSetupMonitor() {
  if (!gListener) {
    // Only tasks on this machine report here: the listener takes no
    // connections from other hosts.
    gListener = NETAdvertiseLocal("NCS", &gPort, &gMonitorPid);
    if (!IMPRegisteredForExit(NCSCleanup)) IMPAtExit(NCSCleanup);
  }
  PutCharQuietly("MONITOR", "NET");
  PutCharQuietly("NCHOST", "localhost");
  const float address[2] = {static_cast<float>(gPort), static_cast<float>(gMonitorPid)};
  return IMPPutReal("NCPORT", address, 2);
}

int NCSPoll(double* fraction, char** text) {
  if (text) *text = gText;
  double value = 0;
  for (;;) {
    if (!gListener) return 0;
    FILE* link = NETSelect(gListener, 0);
    if (!link) return 0;
    bool received = !(NETFlags(link) & NET_DEAD);
    if (received) {
      gText[0] = '\0';
      XDRAccept(link, XDR_DOUBLE, 1, &value);
      XDRAccept(link, XDR_STRING, sizeof gText, gText);
      received = !(NETFlags(link) & NET_DEAD);
    }
    // A task that went away (its link broke, also in the middle of a
    // message) is reported as finished.
    if (!received) {
      NETClose(link);
      if (fraction) *fraction = 1.0;
      gClientPid = -1;
      return 1;
    }
    if (fraction) *fraction = value;
    DebugOver(2, "<NCSPoll(%f) ... accept message>\n", value);
    if (strncasecmp(gText, kEstablish, kEstablishLength) == 0) {
      Debug("<NCSPoll: EstablishLink message recieved (%d:%s)>\n", static_cast<int>(value), gText);
      gClientPid = static_cast<int>(value);
      std::free(gTaskName);
      gTaskName = IMPCopyText(gText + kEstablishLength);
      std::printf("Stored task name: %s\n", gTaskName);
      continue;
    }
    if (value == 1.0) NETClose(link);
    return 1;
  }
}

void NCSInstallPoller(NCSPollerFunc callback, void* user) {
  gHadDispatcher = gHooks.DispatcherExists && gHooks.DispatcherExists();
  if (gHadDispatcher && !gPoller && gHooks.CreatePoller) gPoller = gHooks.CreatePoller();
  gCallback = callback;
  gUser = user;
  if (gHadDispatcher && gPoller) gHooks.SendPoll(gPoller, 0);
}

void NCSPollCB(void*) {
  if (!gCallback || !gListener) return;
  double fraction = 0;
  char* text = nullptr;
  while (NCSPoll(&fraction, &text)) {
    if (gCallback(fraction, text, gUser) != 0) continue;
    Debug("\nNCSPollCB(): Request to terminate client received, calling IMPKillTask(%d)\n\n", gClientPid);
    if (gClientPid == -1) continue;
    // The pid came over the link: end it only when it is a task this
    // program started, never some other process that a peer named.
    if (PLTIsOwnChild(gClientPid))
      IMPKillTask(gClientPid);
    else
      Debug("<NCSPollCB(): pid %d is no task of this program; not ended>\n", gClientPid);
  }
  if (gHadDispatcher && gPoller) gHooks.SendPoll(gPoller, 0.5);
}

int NCSGetTaskInfo(int* pid, char* name) {
  if (!gListener || gClientPid == -1) return 0;
  if (pid) *pid = gClientPid;
  if (name) std::snprintf(name, 244, "%s", gTaskName ? gTaskName : "");
  return 1;
}

void NCSCleanup() {
  DebugOver(2, "<NCSCleanup>\n");
  if (gListener) NETClose(gListener);
  gListener = nullptr;
  std::free(gTaskName);
  gTaskName = nullptr;
}

void NCSInstallPollerHooks(const NCSPollerHooks* hooks) { gHooks = hooks ? *hooks : NCSPollerHooks{}; }
