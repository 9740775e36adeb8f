// Diagnostic traces gated by one process-wide level, heap formatting and
// a small performance monitor.
#pragma once

#include "platform/export/zyqapi.h"

typedef char** StringList;
typedef void (*DebugHandler)(const char* text);

extern int DebugMode;

ZYQ_API void Debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
ZYQ_API void DebugOver(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
ZYQ_API DebugHandler InstallDebugHandler(DebugHandler handler);
ZYQ_API int DebugON();
ZYQ_API int DebugOFF();
ZYQ_API int DebugRESTORE();
ZYQ_API int GetDebugMode();

// Formats into a new heap text of fitting size; the caller frees it.
ZYQ_API char* HSPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

ZYQ_API void PMInitialize(int enable);
ZYQ_API void PMStartTiming(const char* action);
ZYQ_API void PMEndTiming(const char* action);
ZYQ_API void PMStartProcess();
ZYQ_API void PMEndProcess();
ZYQ_API StringList PMGetActions();
ZYQ_API double PMGetAverageActionTime(const char* action);
ZYQ_API int PMGetErrors(const char* action);
ZYQ_API void PMDebugReport();
