// Sessions, the context stack with its name caches, and the reporting of
// script errors.
#include "slvorn/vornsession.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/prmfile.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornlexer.h"
#include "slvorn/vornparse.h"
#include "slvorn/vornsymbols.h"

struct VORNSession {
  VORNSession* next;
  VORNContext* savedTop;
  int savedDepth;
  VORNNode* globals;     // list 10
  VORNNode* classes;     // list 12
  VORNNode* procedures;  // list 11
  int savedState;
  int lastError;
  char* lastText;
  int64_t statements;
  int onErrorCount;
  int tryCount;
  int stepMode;
  int asynchronous;
  char* name;
  FILE* log;
  char* logName;
  int logLevel;
};

struct VORNCacheCell {
  VORNNode* entry;
  VORNCacheCell* next;
};

struct VORNCacheSlot {
  VORNNode* entry;
  VORNCacheCell* overflow;
};

struct VORNContext {
  VORNContext* previous;
  VORNNode* procedure;
  VORNLabel* labels;
  VORNNode* locals;
  VORNNode* statement;
  VORNNode* returnValue;
  int slotCount;
  VORNCacheSlot* slots;
  int varargsCount;
  VORNNode** varargs;
  VORNNode* kept;
  // The TRY handlers, innermost first: jump nodes to their ONERROR parts.
  VORNNode* tries;
};

namespace {

VORNSession* gSessions = nullptr;
VORNSession* gCurrent = nullptr;
VORNContext* gTop = nullptr;
int gDepth = 0;
int gState = 0;
char* gPrompt = nullptr;
VORNReadLineHook gReadLine = nullptr;

void SaveGlobals() {
  if (!gCurrent) return;
  gCurrent->savedTop = gTop;
  gCurrent->savedDepth = gDepth;
  gCurrent->savedState = gState;
}

void LoadGlobals(VORNSession* session) {
  gTop = session ? session->savedTop : nullptr;
  gDepth = session ? session->savedDepth : 0;
  gState = session ? session->savedState : 0;
}

void CacheInsert(VORNContext* context, VORNNode* entry) {
  VORNCacheSlot& slot = context->slots[static_cast<unsigned>(entry->code) % context->slotCount];
  if (!slot.entry) {
    slot.entry = entry;
    return;
  }
  auto* cell = static_cast<VORNCacheCell*>(std::malloc(sizeof(VORNCacheCell)));
  cell->entry = entry;
  cell->next = slot.overflow;
  slot.overflow = cell;
}

// Takes entries out of one slot: a matching direct entry is replaced by
// the first overflow cell's.
void CacheDrop(VORNCacheSlot& slot, bool (*match)(const VORNNode*, const void*), const void* key) {
  for (VORNCacheCell** link = &slot.overflow; *link;) {
    if (match((*link)->entry, key)) {
      VORNCacheCell* gone = *link;
      *link = gone->next;
      std::free(gone);
    } else {
      link = &(*link)->next;
    }
  }
  if (slot.entry && match(slot.entry, key)) {
    slot.entry = nullptr;
    if (VORNCacheCell* first = slot.overflow) {
      slot.entry = first->entry;
      slot.overflow = first->next;
      std::free(first);
    }
  }
}

void FreeCache(VORNContext* context) {
  for (int i = 0; i < context->slotCount; ++i)
    for (VORNCacheCell* cell = context->slots[i].overflow; cell;) {
      VORNCacheCell* next = cell->next;
      std::free(cell);
      cell = next;
    }
  std::free(context->slots);
  context->slots = nullptr;
  context->slotCount = 0;
}

const VORNProcedure* FileProcedure(const VORNContext* context) {
  if (!context || !context->procedure || context->procedure->kind != 516) return nullptr;
  const auto* procedure = reinterpret_cast<const VORNProcedure*>(context->procedure);
  return procedure->path ? procedure : nullptr;
}

}  // namespace

VORNSession* VORNCreateSession(const char* name) {
  auto* session = static_cast<VORNSession*>(std::calloc(1, sizeof(VORNSession)));
  session->asynchronous = 1;
  session->name = strdup(name ? name : "");
  session->next = gSessions;
  gSessions = session;
  return session;
}

VORNSession* VORNSelectSession(VORNSession* session) {
  if (!session || session == gCurrent) return session;
  SaveGlobals();
  gCurrent = session;
  LoadGlobals(session);
  return session;
}

VORNSession* VORNDestroySession(VORNSession* session) {
  if (!session) return nullptr;
  if (session != gCurrent) {
    VORNSession* former = gCurrent;
    VORNSelectSession(session);
    VORNDestroySession(session);
    if (former) VORNSelectSession(former);
    return nullptr;
  }
  while (gTop) PopContext();
  for (int list : {10, 11, 12}) DestroyEntireList(list);
  VORNSetLog(session, nullptr, nullptr);
  gCurrent = nullptr;
  LoadGlobals(nullptr);
  for (VORNSession** link = &gSessions; *link; link = &(*link)->next)
    if (*link == session) {
      *link = session->next;
      break;
    }
  std::free(session->lastText);
  std::free(session->name);
  std::free(session);
  return nullptr;
}

void VORNDestroyAllSessions() {
  while (gSessions) VORNDestroySession(gSessions);
}

int VORNSessionErrorState(const VORNSession* session) {
  if (!session) return 0;
  return session == gCurrent ? gState : session->savedState;
}
void VORNSetSessionErrorState(VORNSession* session, int state) {
  if (!session) return;
  if (session == gCurrent)
    gState = state;
  else
    session->savedState = state;
}
const char* VORNSessionName(const VORNSession* session) { return session ? session->name : nullptr; }
int VORNGetErrorState() { return gState; }
void VORNSetErrorState(int state) { gState = state; }
const char* VORNLastErrorText(const VORNSession* session) { return session ? session->lastText : nullptr; }
int VORNLastErrorNumber(const VORNSession* session) { return session ? session->lastError : 0; }
int64_t VORNStatementCount(const VORNSession* session) { return session ? session->statements : 0; }
void VORNSetStatementCount(VORNSession* session, int64_t count) {
  if (session) session->statements = count;
}
void VORNAddErrorNesting(VORNSession* session, int onError, int tryCount) {
  if (!session) return;
  session->onErrorCount += onError;
  session->tryCount += tryCount;
}
int VORNGetStepMode(const VORNSession* session) { return session ? session->stepMode : 0; }
void VORNSetStepMode(VORNSession* session, int mode) {
  if (session) session->stepMode = mode;
}

VORNSession* VORNCurrentSession() { return gCurrent; }
VORNSession* VORNFirstSession() { return gSessions; }
VORNSession* VORNNextSession(VORNSession* session) { return session ? session->next : nullptr; }

void VORNMoveSessionToFront(VORNSession* session) {
  for (VORNSession** link = &gSessions; *link; link = &(*link)->next)
    if (*link == session) {
      *link = session->next;
      session->next = gSessions;
      gSessions = session;
      return;
    }
}

VORNNode** VORNSessionList(VORNSession* session, int list) {
  if (list == 16) return gTop ? &gTop->locals : nullptr;
  if (!session) return nullptr;
  switch (list) {
    case 10:
      return &session->globals;
    case 11:
      return &session->procedures;
    case 12:
      return &session->classes;
    default:
      return nullptr;
  }
}

void PushContext(int slots) {
  auto* context = static_cast<VORNContext*>(std::calloc(1, sizeof(VORNContext)));
  context->slotCount = slots > 0 ? slots : 1;
  context->slots = static_cast<VORNCacheSlot*>(std::calloc(context->slotCount, sizeof(VORNCacheSlot)));
  context->previous = gTop;
  gTop = context;
  ++gDepth;
}

void PopContext() {
  if (!gTop) {
    ScriptError(604, "PopContext(): Attempt to pop from empty context.");
    return;
  }
  --gDepth;
  DestroyEntireList(16);
  VORNContext* context = gTop;
  gTop = context->previous;
  FreeValueNode(context->returnValue);
  for (int i = 0; i < context->varargsCount; ++i) FreeValueNode(context->varargs[i]);
  std::free(context->varargs);
  FreeValueNode(context->kept);
  // A handler left behind by a RETURN or an unwound run no longer guards
  // anything: errors must not stay hidden after it.
  while (VORNPopErrorHandler(context)) {
  }
  FreeLabels(context->labels);
  FreeCache(context);
  std::free(context);
}

int VORNContextDepth() { return gDepth; }
VORNContext* VORNCurrentContext() { return gTop; }
VORNNode* VORNContextProcedure(const VORNContext* context) { return context ? context->procedure : nullptr; }
VORNNode* VORNContextStatement(const VORNContext* context) { return context ? context->statement : nullptr; }
void VORNSetContextStatement(VORNContext* context, VORNNode* statement) {
  if (context) context->statement = statement;
}
void VORNSetReturnValue(VORNContext* context, VORNNode* value) {
  if (!context) return;
  FreeValueNode(context->returnValue);
  context->returnValue = value;
}
int VORNVarargsCount(const VORNContext* context) { return context ? context->varargsCount : 0; }
VORNNode* VORNVarargsValue(const VORNContext* context, int index) {
  return context && index >= 0 && index < context->varargsCount ? context->varargs[index] : nullptr;
}

// What the executor keeps in a context besides its public fields.
void VORNContextSetProcedure(VORNContext* context, VORNNode* procedure) { context->procedure = procedure; }
VORNNode* VORNContextTakeReturn(VORNContext* context) {
  VORNNode* value = context->returnValue;
  context->returnValue = nullptr;
  return value;
}
void VORNContextSetVarargs(VORNContext* context, VORNNode** values, int count) {
  context->varargs = values;
  context->varargsCount = count;
}
void VORNContextKeep(VORNContext* context, VORNNode* value) {
  value->next = context->kept;
  context->kept = value;
}
void VORNPushTry(VORNContext* context, VORNNode* target) {
  if (!context) return;
  VORNNode* handler = NewNode(VORN_JUMP, 0);
  handler->value.target = target;
  handler->next = context->tries;
  context->tries = handler;
  VORNAddErrorNesting(gCurrent, 0, 1);
}
int VORNPopErrorHandler(VORNContext* context, VORNNode** target) {
  if (!context || !context->tries) return 0;
  VORNNode* handler = context->tries;
  context->tries = handler->next;
  handler->next = nullptr;
  if (target) *target = handler->value.target;
  FreeValueNode(handler);
  VORNAddErrorNesting(gCurrent, 0, -1);
  return 1;
}
int VORNHasTry(const VORNContext* context) { return context && context->tries; }

FILE* VORNLogFile(const VORNSession* session) { return session ? session->log : nullptr; }
const char* VORNLogName(const VORNSession* session) { return session ? session->logName : nullptr; }
int VORNLogLevel(const VORNSession* session) { return session ? session->logLevel : 0; }
void VORNSetLogLevel(VORNSession* session, int level) {
  if (session) session->logLevel = level;
}
void VORNSetLog(VORNSession* session, FILE* file, const char* name) {
  if (!session) return;
  if (session->log) std::fclose(session->log);
  std::free(session->logName);
  session->log = file;
  session->logName = file && name ? strdup(name) : nullptr;
}

VORNContext* VORNContextPrevious(const VORNContext* context) { return context ? context->previous : nullptr; }

VORNLabel** VORNContextLabels() { return gTop ? &gTop->labels : nullptr; }

void ClearNameCache() {
  if (!gTop) return;
  FreeCache(gTop);
  gTop->slotCount = 29;
  gTop->slots = static_cast<VORNCacheSlot*>(std::calloc(gTop->slotCount, sizeof(VORNCacheSlot)));
}

VORNNode* LookupName(int id) {
  VORNContext* context = gTop;
  if (context) {
    VORNCacheSlot& slot = context->slots[static_cast<unsigned>(id) % context->slotCount];
    if (slot.entry && slot.entry->code == id) return slot.entry;
    for (VORNCacheCell **link = &slot.overflow, *cell = slot.overflow; cell; link = &cell->next, cell = cell->next) {
      if (cell->entry->code != id) continue;
      *link = cell->next;
      VORNNode* hit = cell->entry;
      cell->entry = slot.entry;
      cell->next = slot.overflow;
      slot.overflow = cell;
      slot.entry = hit;
      if (!cell->entry) {
        slot.overflow = cell->next;
        std::free(cell);
      }
      return hit;
    }
  }
  VORNNode* found = nullptr;
  for (int list : {16, 1, 2, 3})
    if ((found = FindInList(list, id))) break;
  if (!found) found = FindParameter(id);
  if (found && context) CacheInsert(context, found);
  return found;
}

VORNNode* LookupAssignTarget(int id, int deep) {
  if (deep > 0) return LookupName(id);
  for (int list : {16, 1})
    if (VORNNode* found = FindInList(list, id)) return found;
  return FindParameter(id);
}

void VORNUncacheEntry(VORNNode* entry) {
  // An entry is only ever cached in the slot of its id, so one slot per
  // context is all there is to look at: every local freed by a return
  // passes here.
  for (VORNContext* c = gTop; c; c = c->previous)
    if (c->slotCount > 0)
      CacheDrop(
          c->slots[static_cast<unsigned>(entry->code) % c->slotCount],
          [](const VORNNode* e, const void* key) { return e == key; }, entry);
}

void VORNUncacheName(int id) {
  if (!gTop) return;
  CacheDrop(
      gTop->slots[static_cast<unsigned>(id) % gTop->slotCount],
      [](const VORNNode* e, const void* key) { return e->code == *static_cast<const int*>(key); }, &id);
}

void VORNSetSessionError(int number, const char* text) {
  if (!gCurrent) return;
  std::free(gCurrent->lastText);
  gCurrent->lastText = strdup(text ? text : "");
  gCurrent->lastError = number;
  gState = number;
}

VORNSession* ScriptError(int number, const char* format, ...) {
  constexpr size_t kRoom = 1536;
  char text[kRoom];
  int used = std::snprintf(text, kRoom, "E%03d:", number);
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text + used, kRoom - used, format ? format : "", ap);
  va_end(ap);
  size_t length = std::strlen(text);
  if (length == 0 || text[length - 1] != '\n') {
    if (length + 1 >= kRoom) length = kRoom - 2;
    text[length++] = '\n';
    text[length] = 0;
  }
  if (const VORNProcedure* procedure = FileProcedure(gTop)) {
    const int line = VORNGetCurrentLine();
    const int added = std::snprintf(text + length, kRoom - length, "\nLine %d of file `%s':\n", line, procedure->path);
    if (added > 0 && length + added < kRoom) {
      length += added;
      char source[1025];
      ReadSourceLine(source, sizeof source, procedure->path, line);
      if (*source && length + std::strlen(source) + 3 < kRoom)
        std::snprintf(text + length, kRoom - length, "\"%s\"\n", source);
    } else {
      text[length] = 0;
    }
  }
  return VORNSetError(number, text);
}

VORNSession* VORNSetError(int number, const char* text) {
  if (!text) text = "";
  if (gCurrent) {
    if (gCurrent->onErrorCount == 0 && gCurrent->tryCount == 0) {
      if (number != 611) IMPError(-1, IMP_WARNING, "%s", text);
    } else if (!(number == 606 && std::strstr(text, "DELETE command failed"))) {
      Debug("<Trapped VORNSetError(%d,%s)>\n", number, text);
    }
  }
  VORNSetSessionError(number, text);
  return gCurrent;
}

void VORNFatalError(int number, const char* text) {
  if (!text) text = "";
  if (const VORNProcedure* procedure = FileProcedure(gTop))
    DKPrintf("%s:%d:E%03d:%s\n", procedure->path, VORNGetCurrentLine(), number, text);
  else
    DKPrintf("E%03d:%s\n", number, text);
  IMPViolation(number, IMP_ERROR, text);
  // No ring was armed: ending the program for a broken argument would lose
  // the user's work, so it stays a script error.
  ScriptError(604, "%s", text);
}

void VORNLoadPrompt() {
  std::free(gPrompt);
  char prompt[65] = {};
  int failed = 1;
  {
    IMPFatalScope nonFatal;
    failed = IMPGetChar("E_PROMPT", prompt, 64);
  }
  gPrompt = strdup(failed ? "VORN>" : prompt);
}

const char* VORNGetPrompt() {
  if (!gPrompt) VORNLoadPrompt();
  return gPrompt;
}

VORNReadLineHook VORNSetReadLineHook(VORNReadLineHook hook) {
  VORNReadLineHook former = gReadLine;
  gReadLine = hook;
  return former;
}

int VORNReadLine(const char* prompt, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (gReadLine) return gReadLine(prompt, buffer, size);
  DKPrintf("%s", prompt ? prompt : "");
  if (!std::fgets(buffer, size, stdin)) return 0;
  buffer[std::strcspn(buffer, "\r\n")] = 0;
  return 1;
}

void VORNFreePrompt() {
  std::free(gPrompt);
  gPrompt = nullptr;
}

int VORNSessionAsynchronous(const VORNSession* session) { return session ? session->asynchronous : 0; }
void VORNSetSessionAsynchronous(VORNSession* session, int on) {
  if (session) session->asynchronous = on;
}
