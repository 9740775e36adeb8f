// The script debugger: breakpoints on lines of procedure files, stepping,
// stopping on errors, and the prompt at which DEBUG commands and any other
// statements run in the halted procedure's context.
#pragma once

#include "cv/mapmodel/scriptvalues.h"

// The executor's actions: before a statement that the step mode or a
// pending error asks to stop at, and at a breakpoint node.
void VORNDebugStep(VORNNode* statement);
void VORNBreakpointHit(VORNNode* breakpoint);

// The function that holds the user while a script is halted; the console
// prompt by default. Gives the former.
typedef void (*VORNDebuggerHook)();
VORNDebuggerHook VORNSetDebuggerHook(VORNDebuggerHook hook);
void VORNDebugPrompt();

void VORNSetDebugFloor(int depth);
int VORNGetDebugFloor();
void VORNPushDebugFrame();
void VORNPopDebugFrame();
int VORNInDebugger();
void VORNStepInto();
void VORNStepOver();
void VORNDebugQuit();

// Breakpoints: 1 when inserted; the line when a statement that can take a
// breakpoint starts there, else -1.
int VORNBreakAtLine(const char* file, int line);
int VORNBreakableLine(const char* file, int line);
int VORNInsertBreakpoint(VORNNode* procedure, int line);
int VORNDeleteBreakpoint(int number);
void VORNDeleteAllBreakpoints();
void VORNDropBreakpoints();
void VORNEnableBreakpoint(int number);
void VORNDisableBreakpoint(int number);
void VORNEnableAllBreakpoints();
void VORNDisableAllBreakpoints();
int VORNBreakpointLine(int number);
int VORNBreakpointEnabled(int number);
int VORNFindBreakpoint(const char* file, int line);
int VORNBreakpointCount();
void VORNClearFileBreakpoints(const char* file);
// Forgets the records of a procedure or method about to be destroyed (its
// breakpoint nodes go with its body).
void VORNForgetBreakpointsOf(const VORNNode* procedure);

// The halted procedure's file, name (new texts the caller frees) and the
// current statement's line (0 when none).
void VORNCurrentPosition(char** file, char** procedure, int* line);
// A string list: the halted procedure, then each enclosing one outwards.
VORNNode* VORNCallStack();
void VORNDebugList();

// DEBUG; registered with the other statement handlers of the debugger.
void VORNDebugCommand(VORNNode* statement);
void VORNRegisterDebugger();
