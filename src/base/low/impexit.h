// Exit functions, the orderly end of a task, and assertions.
#pragma once

#include "platform/export/zyqapi.h"

typedef void (*IMPExitFunc)(void);
typedef int (*IMPExitHook)(int status);

ZYQ_API void _IMPAtExit(IMPExitFunc fn, const char* file, int line);
#define IMPAtExit(fn) _IMPAtExit((fn), __FILE__, __LINE__)

ZYQ_API int IMPRegisteredForExit(IMPExitFunc fn);
// Forgets every registered exit function without running it.
void IMPForgetExitFunctions();
// Runs the exit functions and ends the process through the exit hook (or
// the standard exit); returns only when an installed hook returns.
ZYQ_API int IMPExit(int status);
ZYQ_API IMPExitHook IMPInstallExitFunc(IMPExitHook hook);
// The hook start-up installs: no library clean-up while an error report is
// in progress.
int IMPDefaultExitHook(int status);
ZYQ_API void impcax_();

ZYQ_API int _IMPAssert(const char* expression, const char* file, int line);
ZYQ_API void IMPCheckExpr(const char* expression, const char* file, int line);

#define IMPAssert(expr) ((expr) ? 0 : _IMPAssert(#expr, __FILE__, __LINE__))
