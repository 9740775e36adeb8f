// The statement loop, calls of user procedures, procedure entries, LOAD
// and the runner hooks through which the shell reaches the interpreter.
#include "slvorn/vornexec.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/paths.h"
#include "cv/shellbase/scriptrun.h"
#include "slvorn/vorndebug.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vorndialogs.h"
#include "slvorn/vornlexer.h"
#include "slvorn/vornmap.h"
#include "slvorn/vornmodel.h"
#include "slvorn/vornparse.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornstatements.h"
#include "slvorn/vornsymbols.h"
#include "slvorn/vorntasks.h"
#include "slvorn/vornwizard.h"

namespace {

// Runs parsed scripts one statement at a time. VORNRunStatements takes the next statement from the
// current context, moves the context on and passes the statement to VORNExecuteStatement, which
// handles a few keywords itself and finds the others in a handler table. Calls evaluate their
// arguments in the caller's context, push a context of their own, run the body through the same
// loop and pop it again. Only the outermost run sets up the trap for runtime errors; nested runs
// rely on it. Procedures loaded from files remember path and time, so a later call can reload
// them.
constexpr int kHandlerBase = VK_ALIAS;
// The table is indexed by keyword minus kHandlerBase, so a keyword outside VK_ALIAS to VK_MATCH
// has no slot and cannot be given a handler.
constexpr int kHandlerCount = VK_MATCH - VK_ALIAS + 1;
VORNStatementHandler gHandlers[kHandlerCount] = {};
VORNStepHook gStepHook = nullptr;
int gBreakOnError = 0;
int gQuit = 0;
// The number of VORNRunProtected calls under way: only the outermost arms
// a ring.
int gRunDepth = 0;

int64_t SteadySeconds() {
  using namespace std::chrono;
  // A steady clock keeps the reload interval right when the system time is changed.
  return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}
VORNClock gClock = SteadySeconds;

int64_t FileTime(const char* path) {
  struct stat status;
  // A file that cannot be examined has time 0, so one that vanished after loading counts as
  // changed.
  if (!path || DKStat(path, &status) != 1) return 0;
  return static_cast<int64_t>(status.st_mtime);
}

VORNProcedure* AsProcedure(VORNNode* entry) {
  return entry && entry->kind == 516 ? reinterpret_cast<VORNProcedure*>(entry) : nullptr;
}

// Marks the statements charged as 1000 against a run's budget instead of 1, so that a slice ends
// soon after one of them.
bool CostsThousand(int code) {
  switch (code) {
    case VK_CALL:
    case VK_RUN:
    case VK_R:
    case VK_STATUS:
    case VK_S:
    case VK_SYSTEM:
    case VK_SYS:
    case VK_LOAD:
    case VK_ASK:
    case VK_INPUT:
    case VK_MODEL:
    case VK_ENDMODEL:
      return true;
    default:
      return false;
  }
}

// Whether a context on the stack runs a procedure of the file.
bool FileIsRunning(const char* path) {
  for (VORNContext* c = VORNCurrentContext(); c; c = VORNContextPrevious(c)) {
    const VORNProcedure* running = AsProcedure(VORNContextProcedure(c));
    if (running && running->path && std::strcmp(running->path, path) == 0) return true;
  }
  return false;
}

// The reload check of a call: the entry to call, or null after an error.
VORNNode* Reloaded(VORNNode* entry) {
  // Entries without a path were not read from a file and are called as they are.
  VORNProcedure* procedure = AsProcedure(entry);
  if (!procedure || !procedure->path) return entry;
  const int64_t now = gClock();
  // The file is looked at no more than once in 3 seconds for each procedure: after a check at 100,
  // calls at 101 and 102 skip it and one at 103 looks again. A clock that returns 0 switches the
  // check off.
  if (now == 0 || now < procedure->lastCheck + 3) return entry;
  procedure->lastCheck = now;
  if (FileTime(procedure->path) == procedure->fileTime) return entry;
  // Reloading frees the bodies of all the file's procedures, and a context on the stack still
  // points into one of them.
  if (FileIsRunning(procedure->path)) {
    DebugOver(1, "InvokeUFunction reloading suppressed:%s\n", procedure->path);
    return entry;
  }
  DebugOver(1, "InvokeUFunction force reloading:%s\n", procedure->path);
  const int id = entry->code;
  // The id and path are copied because the loop below destroys the entry they come from; entry
  // must not be used after it.
  char* path = strdup(procedure->path);
  VORNClearFileBreakpoints(path);
  // Every procedure of the file goes, so that one the file no longer
  // defines is not called in its old form.
  if (VORNNode** list = VORNSessionList(VORNCurrentSession(), 11))
    for (VORNNode** link = list; *link;) {
      VORNProcedure* old = AsProcedure(*link);
      if (old && old->path && std::strcmp(old->path, path) == 0) {
        VORNNode* gone = *link;
        *link = gone->next;
        // Unlinked and detached before it is destroyed, so that nothing reached from the old entry
        // leads back into the live list.
        gone->next = nullptr;
        VORNUncacheEntry(gone);
        DestroySymbolEntry(gone);
      } else {
        link = &(*link)->next;
      }
    }
  LoadProcedureFile(path, 1);
  std::free(path);
  // The file may have dropped or renamed the procedure, so it is looked up again by id instead of
  // being taken from the load's result.
  VORNNode* found = FindInList(2, id);
  if (found && found->kind == 516) return found;
  const char* name = SymbolIdName(id);
  ScriptError(603, "Unable to locate procedure `%s' after reload.\n", name ? name : "");
  return nullptr;
}

VORNVariable* NewLocal(int kind, int id) {
  // Zeroed memory leaves every field that a caller does not set null or 0.
  auto* variable = static_cast<VORNVariable*>(std::calloc(1, sizeof(VORNVariable)));
  variable->head.kind = kind;
  variable->head.code = id;
  return variable;
}

// Binds one evaluated argument to a parameter name as a local; false for a
// value that no local can hold.
bool BindArgument(VORNContext* context, int id, VORNNode* value) {
  VORNVariable* local = nullptr;
  switch (value->kind) {
    case VORN_NUMBER:
    case VORN_INTEGER:
      local = NewLocal(513, id);
      local->number = value->kind == VORN_NUMBER ? value->value.number : value->code;
      break;
    case VORN_STRING:
      local = NewLocal(514, id);
      local->text = strdup(value->value.text ? value->value.text : "");
      break;
    case VORN_VECTOR:
      local = NewLocal(532, id);
      local->typeCode = VT_DOUBLE;
      local->count = value->code;
      local->address = value->value.vector;
      // The local points into the vector's own storage, so the context keeps the value alive for
      // as long as the call runs.
      VORNContextKeep(context, value);
      AddToList(16, &local->head);
      return true;
    case VORN_STRINGLIST:
      local = NewLocal(519, id);
      local->list = value->value.list;
      value->value.list = nullptr;
      // The list has moved to the local; as an empty node the value can be freed below without
      // taking the list with it.
      value->kind = VORN_EMPTY;
      break;
    case VORN_STRINGLIST_REF:
      local = NewLocal(520, id);
      // The list is shared, not copied, so the called procedure works on the caller's own list.
      local->list = value->value.list;
      break;
    case VORN_POINTER:
    case VORN_BUFFER:
    case VORN_CHANNEL_REF:
    case VORN_CHANNEL_BUFFER:
      // Relies on the order of the kinds: of the four cases here, the two channel kinds are those
      // from VORN_CHANNEL_REF upwards.
      local = NewLocal(value->kind >= VORN_CHANNEL_REF ? 534 : 532, id);
      local->typeCode = value->code;
      local->count = value->value.pointer.count;
      local->address = value->value.pointer.address;
      // Buffers own their memory and must outlive the local that points to it; plain references
      // own nothing and are freed below.
      if (value->kind == VORN_BUFFER || value->kind == VORN_CHANNEL_BUFFER) {
        VORNContextKeep(context, value);
        AddToList(16, &local->head);
        return true;
      }
      break;
    default:
      return false;
  }
  FreeValueNode(value);
  AddToList(16, &local->head);
  return true;
}

}  // namespace

VORNStatementHandler VORNSetStatementHandler(int keyword, VORNStatementHandler handler) {
  // A keyword outside the table is ignored and gives null, the same answer as for a slot that was
  // empty.
  if (keyword < kHandlerBase || keyword >= kHandlerBase + kHandlerCount) return nullptr;
  VORNStatementHandler former = gHandlers[keyword - kHandlerBase];
  gHandlers[keyword - kHandlerBase] = handler;
  return former;
}

VORNStepHook VORNSetStepHook(VORNStepHook hook) {
  VORNStepHook former = gStepHook;
  gStepHook = hook;
  return former;
}

void VORNSetBreakOnError(int on) { gBreakOnError = on; }
int VORNGetBreakOnError() { return gBreakOnError; }

VORNClock VORNSetReloadClock(VORNClock clock) {
  VORNClock former = gClock;
  // Null brings back the built-in clock.
  gClock = clock ? clock : SteadySeconds;
  return former;
}

int VORNRunDepth() { return gRunDepth; }

// Returns the error state after a trapped runtime error and 0 otherwise. A script error that
// caused no trap also returns 0 and has to be read from the error state.
int RunGuarded(int limit) {
  // The outermost run holds the ring, so that a runtime error anywhere
  // below ends this run as a script error and never the program; the
  // contexts of the calls it cut short go with it.
  const int depth = VORNContextDepth();
  int ran;
  // Set before the run, so that calls and expressions below see a run under way and do not set up
  // a trap of their own. A trapped error comes back here too, so the reset below is reached either
  // way.
  gRunDepth = 1;
  {
    IMPFatalScope nonFatal;
    ran = IMPTrapCallBody([limit] { VORNRunStatements(limit); });
  }
  gRunDepth = 0;
  // The interrupt ended this run; the next one starts afresh.
  VORNClearInterrupt();
  if (!ran) {
    while (VORNContextDepth() > depth) PopContext();
    const char* text = IMPErrString();
    ScriptError(604, "%s", text && *text ? text : "unknown error");
    IMPSetErrno(0);
    return VORNGetErrorState();
  }
  IMPSetErrno(0);
  return 0;
}

int VORNQuitRequested() { return gQuit; }
void VORNSetQuitRequested(int quit) { gQuit = quit; }

const char* ProcedureDisplayName(const VORNNode* entry) {
  // The text lives in one static buffer: the next call overwrites it, so two results cannot be
  // used in the same message.
  static char text[512];
  const char* name = entry ? SymbolIdName(entry->code) : nullptr;
  const VORNProcedure* procedure =
      entry && entry->kind == 516 ? reinterpret_cast<const VORNProcedure*>(entry) : nullptr;
  const char* className = procedure && procedure->classId ? SymbolIdName(procedure->classId) : nullptr;
  if (className)
    std::snprintf(text, sizeof text, "%s.%s()", className, name ? name : "");
  else
    std::snprintf(text, sizeof text, "%s()", name ? name : "");
  return text;
}

// Runs the procedure in the current context, which the caller must have pushed. An entry that is
// no procedure, or has an empty body, does nothing and returns 0.
int VORNRunProtected(VORNNode* entry) {
  VORNProcedure* procedure = AsProcedure(entry);
  if (!procedure || !procedure->body || !procedure->body->child) return 0;
  VORNContext* context = VORNCurrentContext();
  if (!context) return 0;
  VORNContextSetProcedure(context, entry);
  VORNSetContextStatement(context, procedure->body->child);
  if (gRunDepth > 0) {
    // An error in a nested run unwinds to the outermost trap, which pops the contexts in between.
    // Budget 0 means no limit.
    VORNRunStatements(0);
    return 0;
  }
  // A command that fails inside a model, or leaves one open, ends it.
  const int state = RunGuarded(0);
  VORNEndModel();
  return state;
}

void VORNDebugStop(VORNNode* statement) {
  if (gStepHook) gStepHook(statement);
}

// Runs until the current context has no statement left or something stops it: QUIT, an interrupt,
// an uncaught error or the budget. The checks stand before the statement is taken, so a run that
// stops can be resumed at that statement.
void VORNRunStatements(int budget) {
  VORNSession* session = VORNCurrentSession();
  for (;;) {
    // Read afresh on each round, since a statement may have pushed or popped contexts.
    VORNContext* context = VORNCurrentContext();
    VORNNode* statement = VORNContextStatement(context);
    if (!statement) break;
    // QUIT and an interrupt end the script at every depth of calls,
    // loops and loaded files, before its next statement.
    if (gQuit) break;
    if (VORNInterruptRequested()) {
      if (!VORNGetErrorState()) ScriptError(610, "Execution terminated/aborted");
      break;
    }
    if (VORNGetErrorState()) {
      if (!gBreakOnError) break;
      VORNDebugStop(statement);
      // The prompt may have moved the context elsewhere, so the statement taken before it may be
      // out of date.
      statement = VORNContextStatement(context);
      // The prompt may have ended the script (EXIT, QUIT).
      if (!statement || gQuit) break;
    }
    // The count runs on from the last time it was cleared and is compared between statements, so a
    // run can overshoot: with budget 500 and count 499, a CALL still runs and brings the count to
    // at least 1499.
    if (budget > 0 && VORNStatementCount(session) >= budget) break;
    const int step = VORNGetStepMode(session);
    // Step mode -1 stops at each statement; a positive mode stops while the call depth is no
    // greater: mode 2 stops at depth 2 but runs through a call at depth 3. Breakpoint nodes are
    // left out, since executing them makes their own stop.
    if ((step == -1 || (step > 0 && step >= VORNContextDepth())) && statement->kind != VORN_BREAKPOINT) {
      VORNDebugStop(statement);
      statement = VORNContextStatement(context);
      if (!statement || gQuit) break;
    }
    // A finished task's exit function takes the place of a statement.
    if (!VORNRunLatestTaskExit()) {
      // The context moves on before the statement runs, because a jump or loop sets its own next
      // statement; done afterwards, this would undo the jump.
      VORNSetContextStatement(context, statement->next);
      VORNExecuteStatement(statement);
    }
    const int state = VORNGetErrorState();
    VORNNode* handler = nullptr;
    // No TRY catches an interrupt: the person wants the script stopped.
    if (state && state != 611 && !VORNInterruptRequested() && VORNPopErrorHandler(context, &handler)) {
      VORNSetContextStatement(context, handler);
      VORNSetErrorState(0);
    }
  }
  // Stepping ends with the outermost script.
  if (VORNContextDepth() == 1) VORNSetStepMode(session, 0);
}

int VORNIsInertStatement(int code) {
  switch (code) {
    case VK_STATUS_SHOW:
    case VK_STATUS_S:
    case VK_STATUS_TITLE:
    case VK_STATUS_END:
    case VK_DOC:
    case VK_DOC_END:
    case VK_REM:
      return 1;
    default:
      return 0;
  }
}

// Jumps, breakpoints and inert statements return early and are not charged to the budget.
// Everything else adds its cost after it has run, on top of what the statements it called added.
void VORNExecuteStatement(VORNNode* node) {
  if (!node) return;
  if (node->kind == VORN_JUMP) {
    VORNSetContextStatement(VORNCurrentContext(), node->value.target);
    return;
  }
  if (node->kind == VORN_BREAKPOINT) {
    VORNBreakpointHit(node);
    return;
  }
  if (node->kind != VORN_KEYWORD) return;
  // Set before anything is carried out, so that an error raised by the statement is reported at
  // its position.
  VORNSetCurrentPosition(node->value.position.line, node->value.position.column);
  const int code = node->code;
  if (VORNIsInertStatement(code)) return;
  switch (code) {
    case VK_STOP:
      ScriptError(611, "Encountered STOP Command");
      break;
    case VK_GOTO:
      // Jumps run as VORN_JUMP nodes, handled above; a GOTO that is still a keyword here has no
      // target to go to.
      ScriptError(604, "Unexpected GOTO statement encountered.");
      break;
    case VK_QUIT:
      // This only sets the flag; the statement loops see it before their next statement and end
      // one after another.
      gQuit = 1;
      FlushParameters();
      break;
    case VK_RESET:
      MarkParametersStale();
      VORNOpenParameterFile();
      VORNLoadPrompt();
      VORNReadTerminalType();
      break;
    case VK_LOAD:
      VORNLoad(node);
      break;
    default: {
      VORNStatementHandler handler =
          code >= kHandlerBase && code < kHandlerBase + kHandlerCount ? gHandlers[code - kHandlerBase] : nullptr;
      if (handler) {
        handler(node);
      } else {
        const char* name = SymbolIdName(code);
        // An unknown statement is printed, not raised as an error, so the script goes on with the
        // next one.
        DKPrintf("Currently unsupported statement:%s\n", name ? name : "");
      }
    }
  }
  VORNSession* session = VORNCurrentSession();
  VORNSetStatementCount(session, VORNStatementCount(session) + (CostsThousand(code) ? 1000 : 1));
}

// Calls a procedure and returns its value, or a blank node if it set none. Order matters
// throughout: reload, check the count, evaluate the arguments in the caller's context, push, bind,
// run, take the result, pop. With a classId above 0 the object becomes the local "this".
VORNNode* InvokeUFunction(VORNNode* entry, VORNNode* arguments, void* object, int classId) {
  // Kept so that after the call errors are again reported at the caller's statement.
  const int line = VORNGetCurrentLine();
  const int column = VORNGetCurrentColumn();
  // Comes first, because a reload replaces the entry and may change its parameters.
  entry = Reloaded(entry);
  VORNProcedure* procedure = AsProcedure(entry);
  if (!procedure) return NewNumberValue(0);
  // Several arguments arrive below one comma node, a single one arrives directly.
  if (arguments && arguments->kind == VORN_KEYWORD && arguments->code == ',') arguments = arguments->child;

  int count = 0;
  for (VORNNode* a = arguments; a; a = a->next)
    if (a->kind != VORN_EMPTY) ++count;
  const int parameters = procedure->parameterCount;
  const bool varargs = parameters > 0 && procedure->parameterTypes[parameters - 1] == VK_VARARGS;
  // A trailing VK_VARARGS takes any number of arguments, including none: with 3 declared
  // parameters of which the last is varargs, 2 arguments are enough.
  if (varargs ? count < parameters - 1 : count != parameters) {
    ScriptError(607, "Wrong number of arguments to %s.\nGot %d arguments, and expected %d\n",
                ProcedureDisplayName(entry), count, parameters);
    return NewNumberValue(0);
  }
  std::vector<VORNNode*> values;
  for (VORNNode* a = arguments; a; a = a->next) {
    if (a->kind == VORN_EMPTY) continue;
    // Evaluated before the new context is pushed, so that names are looked up among the caller's
    // variables and not the procedure's.
    VORNNode* value = EvalExpressionProtected(a);
    values.push_back(value ? value : NewNumberValue(0));
  }
  PushContext(29);
  VORNContext* context = VORNCurrentContext();
  const int fixed = varargs ? parameters - 1 : parameters;
  if (varargs) {
    const int extra = count - fixed;
    auto** extras = static_cast<VORNNode**>(std::calloc(extra > 0 ? extra : 1, sizeof(VORNNode*)));
    // With 3 declared parameters and 5 arguments, 2 are fixed and the other 3 go into this array,
    // which passes to the context.
    for (int i = 0; i < extra; ++i) extras[i] = values[fixed + i];
    VORNContextSetVarargs(context, extras, extra);
  }
  for (int i = fixed - 1; i >= 0; --i) {
    if (BindArgument(context, procedure->parameterTypes[i], values[i])) {
      values[i] = nullptr;
      continue;
    }
    ScriptError(608, "Unrecognised node type in InvokeUFunction().");
    // Binding runs from last to first, so the values above i have already been consumed and 0 to i
    // are the ones left to free. The extra arguments went to the context.
    for (int j = 0; j <= i; ++j) FreeValueNode(values[j]);
    PopContext();
    VORNSetCurrentPosition(line, column);
    return NewNumberValue(0);
  }
  if (classId > 0) {
    VORNVariable* self = NewLocal(532, FindSymbolId("this"));
    self->typeCode = classId;
    self->count = 1;
    self->address = object;
    // An id of 0 means the name "this" is not known as a symbol, so no statement could refer to
    // the local.
    if (self->head.code)
      AddToList(16, &self->head);
    else
      std::free(self);
  }
  VORNRunProtected(entry);
  VORNNode* result = VORNContextTakeReturn(context);
  // A returned list may be a reference to one of the procedure's locals, which go with the
  // context. It has to be copied before the pop.
  if (result) OwnStringList(result);
  PopContext();
  VORNSetCurrentPosition(line, column);
  return result ? result : NewBlankNode();
}

VORNNode* CallUFunction(VORNNode* entry, VORNNode* arguments) { return InvokeUFunction(entry, arguments, nullptr, 0); }

// Takes over parameters and body, and frees both if the class is unknown. A plain procedure
// replaces an earlier one of the same name; a method is handed to its class instead.
VORNNode* DefineProcedure(int nameId, VORNNode* parameters, VORNNode* body, int classId) {
  if (classId) {
    if (!FindInList(6, classId)) {
      const char* method = SymbolIdName(nameId);
      const char* name = SymbolIdName(classId);
      if (!method) method = "";
      if (!name) name = "";
      ScriptError(601, "Attempt to define method %s on class %s, but\nclass %s is not yet defined.\n", method, name,
                  name);
      FreeValueNode(parameters);
      FreeValueNode(body);
      return nullptr;
    }
  } else {
    DestroyInList(11, nameId);
  }
  auto* entry = static_cast<VORNProcedure*>(std::calloc(1, sizeof(VORNProcedure)));
  entry->head.kind = 516;
  entry->head.code = nameId;
  entry->classId = classId;
  entry->body = body;
  // A source file is set only while one is being loaded. Procedures defined otherwise get no path,
  // and Reloaded leaves them alone.
  if (FILE* source = VORNGetSourceFile()) {
    const char* path = fp2filename(source);
    if (path) {
      entry->path = strdup(path);
      entry->fileTime = FileTime(path);
    }
  }
  int count = 0;
  for (VORNNode* p = parameters; p; p = p->next) ++count;
  entry->parameterCount = count;
  entry->parameterTypes = static_cast<int32_t*>(std::calloc(count > 0 ? count : 1, sizeof(int32_t)));
  count = 0;
  // Despite the field's name these are the codes of the parameters' names, to which
  // InvokeUFunction binds the arguments; a last one may be VK_VARARGS.
  for (VORNNode* p = parameters; p; p = p->next) entry->parameterTypes[count++] = p->code;
  FreeValueNode(parameters);
  // A method lives in its class's table, which owns it.
  if (classId)
    return VORNAddMethod(classId, &entry->head) ? &entry->head : nullptr;
  else
    AddToList(11, &entry->head);
  return &entry->head;
}

void VORNLoad(VORNNode* statement) {
  VORNNode* value = EvalExpressionProtected(statement ? statement->child : nullptr);
  if (value) CoerceBufferToString(value);
  // An error in the expression has been reported already, so the type message below is skipped.
  if (VORNGetErrorState()) {
    FreeValueNode(value);
    return;
  }
  if (!value || value->kind != VORN_STRING) {
    ScriptError(600, "LOAD argument expression not of type string.");
    FreeValueNode(value);
    return;
  }
  LoadProcedureFile(value->value.text, 0);
  FreeValueNode(value);
}

// Parses the file as the procedure named after it, without directory and last extension:
// "tools/scale.pro" defines scale. Returns null if nothing was loaded, which is no error when the
// procedure exists and replace is 0.
VORNNode* LoadProcedureFile(const char* path, int replace) {
  if (!path) return nullptr;
  char name[256] = {};
  if (IMPGlob* glob = IMPFile2Glob(path, 3)) {
    const char* base = IMPGetFilenameRef(glob);
    std::snprintf(name, sizeof name, "%s", base ? base : "");
    IMPDestroyGlob(glob);
  }
  if (char* dot = std::strrchr(name, '.')) *dot = 0;
  if (!*name) return nullptr;
  const int id = FindSymbolId(name);
  // An id of 0 means the name has not been met before, so no procedure can bear it.
  if (id) {
    VORNNode** procedures = VORNSessionList(VORNCurrentSession(), 11);
    for (VORNNode* at = procedures ? *procedures : nullptr; at; at = at->next) {
      if (at->code != id) continue;
      // Loading the same name a second time leaves the existing procedure in place.
      if (!replace) return nullptr;
      if (VORNProcedure* old = reinterpret_cast<VORNProcedure*>(at); at->kind == 516 && old->path)
        VORNClearFileBreakpoints(old->path);
      DestroyInList(11, id);
      break;
    }
  }
  char found[256];
  struct stat status;
  // The path as given comes first, if it is a regular file; a directory or a missing file leads to
  // the search under "pro".
  if (DKStat(path, &status) == 1 && S_ISREG(status.st_mode)) {
    std::snprintf(found, sizeof found, "%s", path);
  } else {
    char* located = IMPFindFile("pro", path);
    if (!located) {
      ScriptError(603, "Unable to find requested file (%s) to LOAD.", path);
      return nullptr;
    }
    std::snprintf(found, sizeof found, "%s", located);
    std::free(located);
  }
  FILE* file = DKOpen(found, 4, "r");
  if (!file) {
    ScriptError(603, "Unable to find requested file (%s) to LOAD.", path);
    return nullptr;
  }
  // Set around the parse so that DefineProcedure can record path and time, and cleared before the
  // file is closed so that no later definition refers to a closed file.
  VORNSetSourceFile(file);
  VORNNode* entry = ParseProcedure(name);
  VORNSetSourceFile(nullptr);
  DKClose(file);
  return entry;
}

namespace {

int HookStatus(VORNSession* session) { return VORNSessionErrorState(session); }
void HookSetStatus(VORNSession* session, int status) { VORNSetSessionErrorState(session, status); }
int HookSlice(VORNSession* session) { return static_cast<int>(VORNStatementCount(session)); }
void HookClearSlice(VORNSession* session) { VORNSetStatementCount(session, 0); }
void HookDeferred(VORNSession* session, int delta) { VORNAddErrorNesting(session, delta, 0); }
int HookNo(VORNSession*) { return 0; }
const char* HookLastError(VORNSession* session) { return VORNLastErrorText(session); }
void HookSelect(VORNSession* session) { VORNSelectSession(session); }
// Sets the procedure up without running it; HookRun then works through it in slices, and
// HookHasNext tells whether statements remain.
void HookStart(VORNNode* procedure) {
  VORNProcedure* entry = AsProcedure(procedure);
  VORNContext* context = VORNCurrentContext();
  if (!context) return;
  VORNContextSetProcedure(context, procedure);
  VORNSetContextStatement(context, entry && entry->body ? entry->body->child : nullptr);
}
// Like VORNRunProtected, a slice sets up the trap only when no run is under way.
void HookRun(int budget) {
  if (gRunDepth > 0)
    VORNRunStatements(budget);
  else
    RunGuarded(budget);
}
int HookHasNext() { return VORNContextStatement(VORNCurrentContext()) != nullptr; }
void HookNothing() {}

// The shell's runners reach the interpreter through these once the
// executor is part of the program.
struct InstallAtStart {
  // Runs as a static object is constructed, before main, so the program need not call the
  // installer itself.
  InstallAtStart() { VORNInstallRunnerHooks(); }
} gInstallAtStart;

}  // namespace

void VORNInstallRunnerHooks() {
  // Static, because the runners keep using the table through the pointer after this function
  // returns; a second call passes the same table again.
  static const VORNRunnerHooks hooks = [] {
    VORNRunnerHooks h{};
    h.registerKeywords = InitSymbolTable;
    h.registerGUIIntrinsics = VORNRegisterGUIIntrinsics;
    h.registerWizardIntrinsics = VORNRegisterWizardIntrinsics;
    h.createSession = VORNCreateSession;
    h.currentSession = VORNCurrentSession;
    h.selectSession = HookSelect;
    h.getStatus = HookStatus;
    h.setStatus = HookSetStatus;
    h.lastErrorText = HookLastError;
    h.sliceCounter = HookSlice;
    h.clearSliceCounter = HookClearSlice;
    h.addErrorsDeferred = HookDeferred;
    h.isWaitingForProgram = VORNSessionWaitsForProgram;
    h.hasCurrentDatabase = HookNo;
    h.pushContext = PushContext;
    h.popContext = PopContext;
    h.expandAlias = VORNExpandAlias;
    h.setSourceText = VORNSetSourceText;
    h.parseProcedure = ParseProcedure;
    h.destroySymbolEntry = DestroySymbolEntry;
    h.runProtected = VORNRunProtected;
    h.startProcedure = HookStart;
    h.executeStatements = HookRun;
    h.hasNextStatement = HookHasNext;
    h.releaseFiles = HookNothing;
    h.destroySession = [](VORNSession* session) { VORNDestroySession(session); };
    h.quitRequested = VORNQuitRequested;
    h.clearQuit = [] { gQuit = 0; };
    h.setSyntaxErrorHook = SetSyntaxErrorHook;
    h.setReadLineHook = VORNSetReadLineHook;
    h.registerApplicationBindings = [] {
      RegisterMapIntrinsics();
      RegisterTreeItemIntrinsics();
    };
    return h;
  }();
  VORNSetRunnerHooks(&hooks);
}
