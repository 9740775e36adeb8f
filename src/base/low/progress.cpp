// The task's progress counter on the terminal (one line redrawn in place) or to the network monitor, cumulative and
// gated progress functions, nested counter levels that narrow the range, and the asynchronous key reader.
#include "base/low/progress.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/console.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/netmonitor.h"

int IMPDummyProgress(double, const char*, void*) { return 1; }

// ---- the task's counter ----

namespace {

// 200: nothing shown yet.
int gLastPercent = 200;
char* gLastMessage = nullptr;
int gMonitorTried = 0;

void FreeLastMessage() {
  std::free(gLastMessage);
  gLastMessage = nullptr;
}

void CursorUp() {
  // VT52-style terminals take their own short form, which is no ANSI
  // sequence; it only makes sense on a terminal.
  if (IMPInfo.terminalKind == 1 || IMPInfo.terminalKind == 8) {
    if (isatty(fileno(stdout))) {
      std::fputs("\033A", stdout);
      std::fflush(stdout);
    }
    return;
  }
  AParse("\033[1A");
}

}  // namespace

int IMPTermProgressCounter(double fraction, const char* message, int) {
  if (!message) message = "";
  if (IMPInfo.monitorMode == 0) {
    Debug("%s\n", message);
    return 1;
  }
  if (IMPInfo.monitorMode == 2112) {
    // One attempt per task: a monitor that cannot be reached is not asked
    // again for every report.
    if (!gMonitorTried) {
      gMonitorTried = 1;
      NCCEstablishLinkPRM();
    }
    return NCCProgress(fraction, message);
  }
  double shown = std::min(1.0, std::max(0.0, fraction));
  int percent = static_cast<int>(shown * 100);
  if (percent == gLastPercent && (!gLastMessage || strcasecmp(gLastMessage, message) == 0)) return 1;
  if (gLastPercent != 200 && !(fraction < 0)) CursorUp();
  gLastPercent = percent;
  if (!gLastMessage) IMPAtExit(FreeLastMessage);
  std::free(gLastMessage);
  gLastMessage = _HString(message);
  HeapText line(*message ? HSPrintf("(%-7s %3d%%) - %s\n", IMPInfo.taskName, percent, message)
                         : HSPrintf("(%-7s %3d%%)\n", IMPInfo.taskName, percent));
  AParse(line.get());
  return 1;
}

void IMPCounter(double fraction) { IMPTermProgressCounter(fraction, "", 0); }

// ---- cumulative counters ----

namespace {

double gCumulativeOffset = 0;
double gCumulativeScale = 1;
IMPCumulativeFunc gCumulativeFunc = nullptr;

}  // namespace

void IMPSetCumulativeParms(double offset, double scale, IMPCumulativeFunc func) {
  gCumulativeOffset = offset;
  gCumulativeScale = scale;
  gCumulativeFunc = func;
}

void IMPCumulativeCounter(double fraction) {
  if (gCumulativeFunc) gCumulativeFunc(gCumulativeScale * fraction + gCumulativeOffset);
}

void* IMPCreateCumulativeProgress(double offset, double scale, IMPProgressFunc func, void* data) {
  auto* record = static_cast<IMPCumulativeProgressInfo*>(std::malloc(sizeof(IMPCumulativeProgressInfo)));
  if (!record) return nullptr;
  record->tag = IMP_CUMULATIVE_TAG;
  record->func = func ? func : IMPDummyProgress;
  record->data = data;
  record->offset = offset;
  record->scale = scale;
  return record;
}

int IMPCumulativeProgress(double fraction, const char* message, void* data) {
  auto* record = static_cast<IMPCumulativeProgressInfo*>(data);
  // Only a record made by IMPCreateCumulativeProgress says where to go.
  if (!record || record->tag != IMP_CUMULATIVE_TAG) return 1;
  // A negative fraction (a start or an end of the display) goes on as it is.
  if (fraction >= 0) fraction = std::max(0.0, std::min(1.01, fraction * record->scale + record->offset));
  return record->func(fraction, message, record->data);
}

// ---- the gate ----

namespace {

IMPProgressFunc gGateFunc = nullptr;
std::string gGateMessage;
bool gGateHasMessage = false;
void* gGateData = nullptr;
bool gGateTraced = false;

int GatedProgress(double fraction) {
  if (!gGateFunc) return 1;
  if (gGateFunc(fraction, gGateHasMessage ? gGateMessage.c_str() : nullptr, gGateData) == 0 && !gGateTraced) {
    gGateTraced = true;
    Debug("<IMPTermProgressViaCounter: Terminate requested & ignored>\n");
  }
  return 1;
}

}  // namespace

IMPGatedProgressFunc IMPProgressCounterGate(IMPProgressFunc func, const char* message, void* data) {
  gGateFunc = func;
  gGateHasMessage = message != nullptr;
  gGateMessage = message ? message : "";
  gGateData = data;
  gGateTraced = false;
  return GatedProgress;
}

// ---- nested levels ----

namespace {

const int kMaxLevels = 10;

struct CounterLevels {
  int level = 1;
  double start[kMaxLevels + 1] = {};
  double range[kMaxLevels + 1] = {};
  char message[64] = "";
  size_t longest = 0;
  IMPProgressFunc func = IMPDummyProgress;
  void* data = nullptr;
};
CounterLevels gLevels;

double Clamp01(double v) { return std::max(0.0, std::min(1.0, v)); }

}  // namespace

int CumuCounterInit(IMPProgressFunc func, void* data) {
  gLevels = CounterLevels();
  gLevels.start[1] = 0;
  gLevels.range[1] = 1;
  gLevels.func = func ? func : IMPDummyProgress;
  gLevels.data = data;
  return gLevels.func(-1, nullptr, gLevels.data);
}

int CumuCounterNewLevel() {
  if (gLevels.level < kMaxLevels) {
    gLevels.start[gLevels.level + 1] = gLevels.start[gLevels.level];
    gLevels.range[gLevels.level + 1] = gLevels.range[gLevels.level];
    ++gLevels.level;
  }
  return gLevels.level;
}

int CumuCounterExitLevel() {
  if (gLevels.level > 1) --gLevels.level;
  return gLevels.level;
}

void CumuCounterSetRange(double start, double range) {
  // Level 1 is the whole operation; a range always narrows a level below it.
  if (gLevels.level == 1) CumuCounterNewLevel();
  start = Clamp01(start);
  range = std::max(0.0, std::min(1.0 - start, range));
  int up = gLevels.level - 1;
  gLevels.start[gLevels.level] = gLevels.start[up] + start * gLevels.range[up];
  gLevels.range[gLevels.level] = gLevels.range[up] * range;
}

void CumuCounterSetMessage(const char* message) {
  std::snprintf(gLevels.message, sizeof gLevels.message, "%s", message ? message : "");
  size_t n = std::strlen(gLevels.message);
  // Blanks up to the longest message so far overwrite the rest of a longer
  // one on a redrawn terminal line.
  if (n < gLevels.longest) {
    std::memset(gLevels.message + n, ' ', gLevels.longest - n);
    gLevels.message[gLevels.longest] = '\0';
  }
  gLevels.longest = std::max(gLevels.longest, n);
}

int CumuCounterProgress(double fraction) {
  double value = gLevels.start[gLevels.level] + Clamp01(fraction) * gLevels.range[gLevels.level];
  return gLevels.func(value, gLevels.message, gLevels.data);
}

// ---- asynchronous keys ----

namespace {

int gKeyReader = -1;

}  // namespace

int IMPAsyncGetChar() {
  if (gKeyReader < 0) {
    int unit = 0;
    int value = 0;
    inatrm_(&unit, &value);
    gKeyReader = unit;
    if (!IMPRegisteredForExit(IMPAsyncDisable)) IMPAtExit(IMPAsyncDisable);
  }
  int unit = gKeyReader;
  int key = 0;
  int flag = 0;
  inasyc_(&unit, &key, &flag);
  return flag ? key : 0;
}

void IMPAsyncDisable() {
  if (gKeyReader < 0) return;
  int unit = gKeyReader;
  inaend_(&unit);
  gKeyReader = -1;
}
