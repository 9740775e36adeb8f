// The executor: sessions and their switching, execution contexts with
// their name caches, the statement loop, calls of user procedures, the
// evaluator, parameters and assignment, script errors, and LOAD.
#pragma once

#include <cstdint>
#include <cstdio>

#include "cv/mapmodel/scriptvalues.h"

struct VORNSession;
struct VORNContext;
struct VORNVariable;

// Sessions. A new one is put at the front of the list and is not current.
VORNSession* VORNCreateSession(const char* name);
// Null or the current session change nothing and are given back.
VORNSession* VORNSelectSession(VORNSession* session);
VORNSession* VORNDestroySession(VORNSession* session);
void VORNDestroyAllSessions();
const char* VORNSessionName(const VORNSession* session);
int VORNGetErrorState();
// The error state of any session (saved while it is not current).
int VORNSessionErrorState(const VORNSession* session);
void VORNSetSessionErrorState(VORNSession* session, int state);
void VORNSetErrorState(int state);
const char* VORNLastErrorText(const VORNSession* session);
int VORNLastErrorNumber(const VORNSession* session);
int64_t VORNStatementCount(const VORNSession* session);
void VORNSetStatementCount(VORNSession* session, int64_t count);
// The ONERROR and TRY nesting counts, which turn shown errors into traces.
void VORNAddErrorNesting(VORNSession* session, int onError, int tryCount);
int VORNGetStepMode(const VORNSession* session);
// Whether RUN starts programs without waiting for them (on in a new session).
int VORNSessionAsynchronous(const VORNSession* session);
void VORNSetSessionAsynchronous(VORNSession* session, int on);
void VORNSetStepMode(VORNSession* session, int mode);

// Contexts of the current session.
int VORNContextDepth();
VORNContext* VORNCurrentContext();
VORNNode* VORNContextProcedure(const VORNContext* context);
VORNNode* VORNContextStatement(const VORNContext* context);
void VORNSetContextStatement(VORNContext* context, VORNNode* statement);
// The context's return value; setting one frees the former.
void VORNSetReturnValue(VORNContext* context, VORNNode* value);
int VORNVarargsCount(const VORNContext* context);
VORNNode* VORNVarargsValue(const VORNContext* context, int index);
void ClearNameCache();
VORNNode* LookupName(int id);
VORNNode* LookupAssignTarget(int id, int deep);

// Running.
int VORNRunProtected(VORNNode* entry);
// Runs the current context's statements from its next one; a budget above
// 0 ends the run before the statement at which the session's statement
// weights reach it.
void VORNRunStatements(int budget);
void VORNExecuteStatement(VORNNode* node);
// Hands the statement to the debugger, which may change what runs next.
void VORNDebugStop(VORNNode* statement);
// The statements that do nothing when run (status display and comments).
int VORNIsInertStatement(int code);
VORNNode* InvokeUFunction(VORNNode* entry, VORNNode* arguments, void* object, int classId);
VORNNode* CallUFunction(VORNNode* entry, VORNNode* arguments);
// "%s()" or "%s.%s()"; the text lives until the next call.
const char* ProcedureDisplayName(const VORNNode* entry);
// Set by QUIT, BYE and EXIT.
int VORNQuitRequested();
void VORNSetQuitRequested(int quit);

// A statement handler takes the keyword node; the later statement parts
// register theirs. Gives the former handler.
typedef void (*VORNStatementHandler)(VORNNode* statement);
VORNStatementHandler VORNSetStatementHandler(int keyword, VORNStatementHandler handler);
// Called before a statement when the session's step mode asks for it, and
// after an error with the break-on-error flag set.
typedef void (*VORNStepHook)(VORNNode* statement);
VORNStepHook VORNSetStepHook(VORNStepHook hook);
void VORNSetBreakOnError(int on);
int VORNGetBreakOnError();
// The intrinsic call of an intrinsic entry with its argument chain; without
// one an intrinsic answers nothing.
typedef VORNNode* (*VORNIntrinsicCaller)(VORNNode* entry, VORNNode* arguments);
VORNIntrinsicCaller VORNSetIntrinsicCaller(VORNIntrinsicCaller caller);
// The clock of the reload check, in seconds; a steady one by default.
typedef int64_t (*VORNClock)();
VORNClock VORNSetReloadClock(VORNClock clock);

// Evaluation.
VORNNode* EvaluateExpression(VORNNode* node);
VORNNode* EvalExpressionProtected(VORNNode* node);
int64_t EvalInteger(VORNNode* node);
// The element size of a basic or pointer type in typed storage.
int64_t VORNElementSize(int typeCode);
// Without regard to case over the shorter length, the rest blank.
int VORNTextEquals(const char* a, const char* b);

// Parameters of the parameter file and assignment.
VORNNode* FindParameter(int id);
void FlushParameters();
void MarkParametersStale();
// Opens the parameter file unless it was opened once already.
void VORNOpenParameterFile();
void VORNAssign(VORNNode* target, VORNNode* value);
// Appends the text to a string variable's own text, in place.
void VORNAppendToStringVariable(VORNVariable* variable, const char* piece);
// The value of a parameter entry for an identifier node (its subscript and
// member chain as the node has them).
VORNNode* VORNParameterValue(VORNNode* entry, VORNNode* node);
// The number of runs of procedures under way.
int VORNRunDepth();
// The statement loop under the run's ring: 0, or the error state after a
// runtime error it caught (reported as 604).
int RunGuarded(int limit);

// Errors, the prompt and line input.
VORNSession* VORNSetError(int number, const char* text);
void VORNFatalError(int number, const char* text);
void VORNLoadPrompt();
const char* VORNGetPrompt();
typedef int (*VORNReadLineHook)(const char* prompt, char* buffer, int size);
VORNReadLineHook VORNSetReadLineHook(VORNReadLineHook hook);
int VORNReadLine(const char* prompt, char* buffer, int size);

// Procedure files.
void VORNLoad(VORNNode* statement);
VORNNode* LoadProcedureFile(const char* path, int replace);

// The executor's access to a context's private fields.
void VORNContextSetProcedure(VORNContext* context, VORNNode* procedure);
VORNNode* VORNContextTakeReturn(VORNContext* context);
void VORNContextSetVarargs(VORNContext* context, VORNNode** values, int count);
// Values the context frees when it is popped (arrays its locals point at).
void VORNContextKeep(VORNContext* context, VORNNode* value);
VORNContext* VORNContextPrevious(const VORNContext* context);
// The context's TRY handlers (each counted in the session's TRY nesting):
// a pop gives the innermost handler's target.
void VORNPushTry(VORNContext* context, VORNNode* target);
int VORNPopErrorHandler(VORNContext* context, VORNNode** target = nullptr);
int VORNHasTry(const VORNContext* context);

// The session log: the open file (owned) and its name, and the level.
FILE* VORNLogFile(const VORNSession* session);
const char* VORNLogName(const VORNSession* session);
int VORNLogLevel(const VORNSession* session);
void VORNSetLogLevel(VORNSession* session, int level);
// Closes the open log and takes the file (null: none).
void VORNSetLog(VORNSession* session, FILE* file, const char* name);
void VORNLogLine(const char* text, int level);
void VORNFreePrompt();

// The handlers of the control-flow and input and output statements.
void VORNRegisterStatementHandlers();
void VORNRegisterFlowHandlers();
// After a statement with an ONERROR clause: a pending error is cleared and
// the clause's statement runs.
void VORNOnError(VORNNode* clause);
// The PRINTF formatter over values whose first is the format: a new text
// (freed by the caller) or null after an error.
char* VORNFormatArguments(int count, VORNNode** arguments);
// The printed form of an expression's value as a string list, or null
// after an error.
VORNNode* VORNValueLines(VORNNode* expression);
// The escape sequence that moves the cursor; it lives until the next call.
const char* VORNCursorPosition(int row, int column);
// The terminal type of the escape sequences (from "TERMINAL;").
void VORNSetTerminalType(int type);
void VORNReadTerminalType();
// The last line INPUT or ASK read (empty before the first).
const char* VORNLastInputLine();
// One input item (up to its comma) as a number: any expression.
int VORNParseNumber(const char* text, double* number);
// A parameter entry's description, and a numeric one's limits and default.
const char* VORNParameterDescription(const VORNNode* entry);
int VORNParameterLimits(const VORNNode* entry, double* lower, double* upper, double* standard);

// Installs the runner hooks of the shell (done once the executor is part
// of the program).
void VORNInstallRunnerHooks();
