// Calling a native function from a textual signature (the script
// interpreter's bridge to library entry points).
#pragma once

#include "platform/export/zyqapi.h"

// Calls the function with the arguments the signature names, one letter
// each: "I" or "L" a 32-bit integer, "P" a pointer, "D" a double; at most
// four. Argument i is read from the address arguments[i]. The return
// letter is "V" (none), "I" or "L" (int), "P" (pointer) or "D" (double);
// the result is stored in the cell when one is given. 1, or 0 when an
// error was trapped (error 11 for an unknown letter or more than four
// arguments).
ZYQ_API int IMPInvokeFunction(void* function, const char* signature, void* const* arguments, char returnType,
                              void* result);
