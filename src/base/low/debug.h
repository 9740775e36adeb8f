// Diagnostic traces gated by one process-wide level, heap formatting and
// a small performance monitor.
#pragma once

typedef char** StringList;
typedef void (*DebugHandler)(const char* text);

extern int DebugMode;

void Debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugOver(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
DebugHandler InstallDebugHandler(DebugHandler handler);
int DebugON();
int DebugOFF();
int DebugRESTORE();
int GetDebugMode();

// Formats into a new heap text of fitting size; the caller frees it.
char* HSPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

void PMInitialize(int enable);
void PMStartTiming(const char* action);
void PMEndTiming(const char* action);
void PMStartProcess();
void PMEndProcess();
StringList PMGetActions();
double PMGetAverageActionTime(const char* action);
int PMGetErrors(const char* action);
void PMDebugReport();
