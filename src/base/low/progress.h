// Progress reporting of long operations.
#pragma once

#include "platform/export/zyqapi.h"

// A progress function gets the fraction done (0 to 1), a message (may be
// null) and the caller's data; it returns 0 to ask the operation to stop.
typedef int (*IMPProgressFunc)(double fraction, const char* message, void* data);

// The progress function used where a caller passes none: shows nothing and
// never asks to stop.
ZYQ_API int IMPDummyProgress(double fraction, const char* message, void* data);

// The task's own counter: with the monitor off ("MONITOR;" in the parameter
// file) the message goes to the trace; for the network monitor the report
// is sent there (its answer is returned); otherwise one line "(task  nn%) -
// message" is redrawn in place on the console whenever the whole
// percentage or the message changes. 1 otherwise.
ZYQ_API int IMPTermProgressCounter(double fraction, const char* message, int value);
// The task's counter without a message.
ZYQ_API void IMPCounter(double fraction);

// One process-wide mapping of a fraction onto scale * fraction + offset of
// an outer counter.
typedef void (*IMPCumulativeFunc)(double fraction);
ZYQ_API void IMPSetCumulativeParms(double offset, double scale, IMPCumulativeFunc func);
ZYQ_API void IMPCumulativeCounter(double fraction);

// A record that maps a sub-operation's progress onto a slice of an outer
// progress function; the caller frees it with free(). IMPCumulativeProgress
// is the progress function to hand on, with the record as its data.
struct IMPCumulativeProgressInfo {
  int tag;  // IMP_CUMULATIVE_TAG in a live record
  IMPProgressFunc func;
  void* data;
  double offset;
  double scale;
};
enum { IMP_CUMULATIVE_TAG = 4660 };
ZYQ_API void* IMPCreateCumulativeProgress(double offset, double scale, IMPProgressFunc func, void* data);
ZYQ_API int IMPCumulativeProgress(double fraction, const char* message, void* record);

// A progress function taking the fraction only, which runs the given one
// with the message and data and never passes on a request to stop (the
// first one is traced). A new gate replaces the former one.
typedef int (*IMPGatedProgressFunc)(double fraction);
ZYQ_API IMPGatedProgressFunc IMPProgressCounterGate(IMPProgressFunc func, const char* message, void* data);

// Nested progress levels (1 to 10), process-wide: each level is a slice of
// the one above, set by CumuCounterSetRange relative to that one.
ZYQ_API int CumuCounterInit(IMPProgressFunc func, void* data);
ZYQ_API int CumuCounterNewLevel();
ZYQ_API int CumuCounterExitLevel();
ZYQ_API void CumuCounterSetRange(double start, double range);
ZYQ_API void CumuCounterSetMessage(const char* message);
ZYQ_API int CumuCounterProgress(double fraction);

// The key pressed on the console since the last call, or 0 at once. The
// console is switched to single keys without echo on first use and back at
// exit or by IMPAsyncDisable.
ZYQ_API int IMPAsyncGetChar();
ZYQ_API void IMPAsyncDisable();
