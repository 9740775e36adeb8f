// Breakpoint nodes spliced into procedure bodies, the step and error stops
// of the executor, the console prompt and the DEBUG statement.
#include "slvorn/vorndebug.h"

#include <strings.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornlexer.h"
#include "slvorn/vornparse.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornstatements.h"
#include "slvorn/vornsymbols.h"

namespace {

// A breakpoint node keeps its state in code and its number in the line of
// its position.
enum { kDisabled = 0, kEnabled = 1, kDeleted = 2 };

// One entry per inserted breakpoint that is not yet cleared. The procedure and node pointers are
// borrowed from the procedure's body, so an entry must leave the list before that body is freed.
struct Breakpoint {
  int number;
  // The source line is kept here because the node's own position.line holds the breakpoint number
  // after the splice.
  int line;
  VORNNode* procedure;
  VORNNode* node;
};

// What a halt must put back in the current context when its prompt ends; halts can nest, so frames
// form a stack.
struct Frame {
  VORNNode* statement;
  VORNNode* procedure;
  int breakOnError;
};

struct DebugState {
  std::vector<Breakpoint> breakpoints;  // newest first
  // Numbers start at 1 and are not reused after a delete, which leaves 0 free to mean "none" in
  // VORNFindBreakpoint.
  int nextNumber = 1;
  int lastHit = 0;
  // Context depth below which VORNDebugStep does not halt; with 3, steps at depths 1 and 2 pass
  // by.
  int floor = 1;
  // Set by the commands that leave the prompt, or at end of input; the prompt loop tests it before
  // each new line and clears it on the way out.
  int continueFlag = 0;
  // The step mode a command asked for, set when the prompt ends (the line
  // run at the prompt would otherwise clear it when it ends).
  int pendingStep = 0;
  std::vector<Frame> frames;
  VORNDebuggerHook hook = VORNDebugPrompt;
};

DebugState& State() {
  static DebugState state;
  return state;
}

// Kind 516 marks a procedure entry, and only then is the cast valid; anything else, null included,
// gives null, so callers test the result before reading path or body.
VORNProcedure* AsProcedure(VORNNode* entry) {
  return entry && entry->kind == 516 ? reinterpret_cast<VORNProcedure*>(entry) : nullptr;
}

const char* NameOf(int id) {
  const char* name = SymbolIdName(id);
  return name ? name : "";
}

bool IsStatement(const VORNNode* node) { return node && node->kind == VORN_KEYWORD; }

// Depth first, a node's blocks before its successors: every statement.
template <class Visit>
bool Walk(VORNNode* first, Visit&& visit) {
  // A visitor that returns true stops the whole walk, and that true travels up through every level
  // of the recursion.
  for (VORNNode* s = first; s; s = s->next) {
    if (IsStatement(s) && visit(s)) return true;
    // A breakpoint node is neither a statement nor a program, so it is passed over; the statement
    // it displaced is its next node and is visited in its place.
    if (!IsStatement(s) && s->kind != VORN_PROGRAM) continue;
    for (VORNNode* c = s->child; c; c = c->next)
      if (c->kind == VORN_PROGRAM && Walk(c->child, visit)) return true;
  }
  return false;
}

VORNNode* Body(VORNNode* procedure) {
  VORNProcedure* entry = AsProcedure(procedure);
  return entry && entry->body ? entry->body->child : nullptr;
}

// The first statement in walk order that starts exactly on the line, or null. Remarks do not
// count. A line that already has a breakpoint still matches through the moved statement, so a
// second insertion there splices another node behind the first.
VORNNode* StatementAt(VORNNode* procedure, int line) {
  VORNNode* found = nullptr;
  Walk(Body(procedure), [&](VORNNode* s) {
    if (s->code == VK_REM || s->value.position.line != line) return false;
    found = s;
    return true;
  });
  return found;
}

bool Spans(VORNNode* procedure, int line) {
  // The inverted start values make a body without statements span no line at all.
  int first = INT_MAX, last = INT_MIN;
  Walk(Body(procedure), [&](VORNNode* s) {
    if (s->code == VK_REM) return false;
    first = std::min(first, s->value.position.line);
    last = std::max(last, s->value.position.line);
    return false;
  });
  return first <= line && line <= last;
}

// The same file: by device and inode when both exist, else by name.
bool SameFile(const char* a, const char* b) {
  if (!a || !b) return false;
  struct stat sa, sb;
  // Comparing inodes lets two spellings of a path, or a link and its target, count as one file.
  if (DKStat(a, &sa) == 1 && DKStat(b, &sb) == 1) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return std::strcmp(a, b) == 0;
}

// The loaded procedures of the file, then the methods of the classes it
// declared.
std::vector<VORNNode*> ProceduresOf(const char* file) {
  // The method callback is a lambda without captures, since it is passed along with a void
  // pointer; the file name and the result list travel through that pointer instead.
  struct Search {
    const char* file;
    std::vector<VORNNode*> found;
  } search{file, {}};
  VORNNode** list = VORNSessionList(VORNCurrentSession(), 11);
  for (VORNNode* at = list ? *list : nullptr; at; at = at->next) {
    VORNProcedure* p = AsProcedure(at);
    if (p && p->path && SameFile(p->path, file)) search.found.push_back(at);
  }
  VORNForEachClassMethod(
      [](VORNNode* method, void* data) {
        auto* s = static_cast<Search*>(data);
        VORNProcedure* p = AsProcedure(method);
        if (p && p->path && SameFile(p->path, s->file)) s->found.push_back(method);
      },
      &search);
  return search.found;
}

// The pointer reaches into the vector and is good only until the next insertion or erasure.
Breakpoint* Find(int number) {
  for (Breakpoint& b : State().breakpoints)
    if (b.number == number) return &b;
  return nullptr;
}

bool SkippedStatement(const VORNNode* s) { return IsStatement(s) && VORNIsInertStatement(s->code); }

void SetStepMode(int mode) { VORNSetStepMode(VORNCurrentSession(), mode); }

// Runs one typed line in the halted context: no context is pushed, so the
// halted procedure's locals are the line's.
void RunPromptLine(const char* text, int depth) {
  char name[64];
  // The depth keeps the entry names of nested prompts apart: the first prompt uses
  // _DEBUG_CommandLine-1, a prompt opened from within it _DEBUG_CommandLine-2.
  std::snprintf(name, sizeof name, "_DEBUG_CommandLine-%d", depth);
  VORNSetSourceText(text);
  VORNNode* entry = ParseProcedure(name);
  if (!entry) return;
  // Taken before the run, so that after a trapped failure exactly the contexts the line had pushed
  // are popped and the halted one is current again.
  const int contexts = VORNContextDepth();
  {
    IMPFatalScope nonFatal;
    if (!IMPTrapCallHere([&] { VORNRunProtected(entry); })) {
      while (VORNContextDepth() > contexts) PopContext();
      const char* error = IMPErrString();
      // The error text is fetched and reported before the error state is reset.
      ScriptError(604, "%s", error && *error ? error : "unknown error");
      IMPSetErrno(0);
    }
  }
  DestroySymbolEntry(entry);
}

// Gives an empty string, not null, for a missing node or one without text, so the result can go
// straight into comparisons and format strings.
const char* WordOf(const VORNNode* node) {
  if (!node) return "";
  if (node->kind == VORN_IDENTIFIER || node->kind == VORN_KEYWORD) return NameOf(node->code);
  if (node->kind == VORN_STRING) return node->value.text ? node->value.text : "";
  return "";
}

// A quoted string does not match: ALL is the word, "ALL" in quotes is not.
bool Is(const VORNNode* node, const char* word) {
  return node && (node->kind == VORN_IDENTIFIER || node->kind == VORN_KEYWORD) && strcasecmp(WordOf(node), word) == 0;
}

// An integer node carries its value in code, which is where the commands read line and breakpoint
// numbers.
bool IsInt(const VORNNode* node) { return node && node->kind == VORN_INTEGER; }

void InsertFailed() { ScriptError(607, "Debugger Error: Failed to insert breakpoint"); }

void BreakCommand(VORNNode* a1, VORNNode* a2) {
  if (a1 && a1->kind == VORN_KEYWORD && a1->code == VK_ONERROR && !a2) {
    VORNSetBreakOnError(1);
    return;
  }
  // A string names a file, where the procedure containing the line has to be found; an identifier
  // names the procedure itself.
  if (a1 && a1->kind == VORN_STRING && IsInt(a2)) {
    if (!VORNBreakAtLine(a1->value.text, a2->code)) InsertFailed();
    return;
  }
  if (a1 && a1->kind == VORN_IDENTIFIER && IsInt(a2)) {
    VORNNode* entry = FindInList(2, a1->code);
    if (!entry) {
      ScriptError(607, "Debugger Error: Can't find target %s of break command", NameOf(a1->code));
      return;
    }
    if (entry->kind != 516) {
      ScriptError(607, "Debugger Error: Invalid target type of break command");
      return;
    }
    if (!VORNInsertBreakpoint(entry, a2->code)) InsertFailed();
    return;
  }
  ScriptError(607, "Debugger Error: Invalid %s command", "BREAK");
}

}  // namespace

// ---- the executor's side -------------------------------------------------

void VORNDebugStep(VORNNode* statement) {
  if (VORNContextDepth() < State().floor) return;
  // The step mode stays armed across inert statements, so the halt falls on the next statement
  // that does something.
  if (SkippedStatement(statement)) return;
  // Disarmed before the hook runs, or statements executed from the prompt would step in turn.
  // VORNDebugPrompt sets the mode again when it ends.
  SetStepMode(0);
  if (State().hook) State().hook();
}

// Does not open the prompt itself: it arms the same step mode as STEP, and the halt then comes
// through VORNDebugStep. Disabled and deleted nodes have no effect.
void VORNBreakpointHit(VORNNode* breakpoint) {
  if (!breakpoint || breakpoint->code != kEnabled) return;
  State().lastHit = breakpoint->value.position.line;
  SetStepMode(-1);
}

// Null brings back the built-in prompt. The former hook is returned so that a caller can reinstate
// it.
VORNDebuggerHook VORNSetDebuggerHook(VORNDebuggerHook hook) {
  VORNDebuggerHook former = State().hook;
  State().hook = hook ? hook : VORNDebugPrompt;
  return former;
}

void VORNSetDebugFloor(int depth) { State().floor = depth; }
int VORNGetDebugFloor() { return State().floor; }

void VORNPushDebugFrame() {
  VORNContext* context = VORNCurrentContext();
  State().frames.push_back({VORNContextStatement(context), VORNContextProcedure(context), VORNGetBreakOnError()});
}

void VORNPopDebugFrame() {
  DebugState& s = State();
  if (s.frames.empty()) return;
  // Copied, not referenced, because pop_back destroys the element.
  const Frame frame = s.frames.back();
  s.frames.pop_back();
  VORNContext* context = VORNCurrentContext();
  VORNSetContextStatement(context, frame.statement);
  VORNContextSetProcedure(context, frame.procedure);
  VORNSetBreakOnError(frame.breakOnError);
}

int VORNInDebugger() { return State().frames.empty() ? 0 : 1; }

void VORNStepInto() {
  // Does nothing outside a halt, as only a prompt that is ending turns pendingStep into the real
  // step mode.
  if (VORNInDebugger()) State().pendingStep = -1;
}

// Prompt lines run without a context of their own, so the depth taken here is that of the halted
// procedure: halted at depth 3, the mode becomes 3.
void VORNStepOver() { State().pendingStep = VORNContextDepth(); }

void VORNDebugQuit() { ScriptError(611, "Debugger Quit Initiated"); }

// Each out pointer may be null. The two strings are allocated with strdup and belong to the
// caller, who frees them; they are empty when there is no procedure or path, and the line is 0
// without a current statement.
void VORNCurrentPosition(char** file, char** procedure, int* line) {
  VORNContext* context = VORNCurrentContext();
  VORNNode* entry = VORNContextProcedure(context);
  VORNNode* statement = VORNContextStatement(context);
  VORNProcedure* p = AsProcedure(entry);
  if (file) *file = strdup(p && p->path ? p->path : "");
  if (procedure) *procedure = strdup(entry ? NameOf(entry->code) : "");
  if (line) *line = IsStatement(statement) ? statement->value.position.line : 0;
}

// Innermost procedure first; contexts without a procedure are left out. The caller frees the list
// with FreeValueNode.
VORNNode* VORNCallStack() {
  std::vector<std::string> names;
  for (VORNContext* c = VORNCurrentContext(); c; c = VORNContextPrevious(c)) {
    VORNNode* entry = VORNContextProcedure(c);
    if (entry) names.push_back(NameOf(entry->code));
  }
  std::vector<char*> texts;
  // Pointers are taken only once names is complete, since a growing vector moves its strings and
  // would leave earlier pointers dangling.
  for (std::string& n : names) texts.push_back(&n[0]);
  texts.push_back(nullptr);
  return NewStringListValue(texts.data());
}

// ---- the prompt ----------------------------------------------------------

void VORNDebugPrompt() {
  DebugState& s = State();
  VORNPushDebugFrame();
  // Must follow the push, which saves the flag's former value for the pop; while it is off, errors
  // in typed lines do not count as error stops.
  VORNSetBreakOnError(0);
  // The count includes this halt, so the outermost prompt reads "VORN DEBUG 1>".
  const int depth = static_cast<int>(s.frames.size());
  char* file = nullptr;
  char* procedure = nullptr;
  int line = 0;
  VORNCurrentPosition(&file, &procedure, &line);
  DKPrintf("Halted at function %s, line %d,\nfile %s:\n", procedure, line, file);
  char source[1024] = {};
  if (*file) ReadSourceLine(source, sizeof source, file, line);
  DKPrintf("%s\n", source);
  std::free(file);
  std::free(procedure);
  s.pendingStep = 0;
  while (!s.continueFlag && !VORNQuitRequested()) {
    // Both are reset before every line, so a failed command does not spoil the next one. After the
    // last line the error state is left standing for the check below the loop.
    SetStepMode(0);
    VORNSetErrorState(0);
    char prompt[32];
    std::snprintf(prompt, sizeof prompt, "VORN DEBUG %d>", depth);
    char text[2048] = {};
    if (!VORNReadLine(prompt, text, sizeof text)) {
      // End of input resumes the script like CONTINUE instead of asking forever.
      s.continueFlag = 1;
      break;
    }
    // Cuts at the first line end, so "step over\r\n" becomes "step over" before aliases are
    // expanded; the parser's newline is added back afterwards.
    text[std::strcspn(text, "\r\n")] = 0;
    VORNExpandAlias(text, sizeof text);
    std::string program = std::string(text) + "\n";
    RunPromptLine(program.c_str(), depth);
    // What the line ran may have ended the halted context's statement
    // list: the frame restores it at the end.
  }
  const int error = VORNGetErrorState();
  // Cleared here because a nested prompt shares the flag: left set, it would end the enclosing
  // prompt too.
  s.continueFlag = 0;
  VORNPopDebugFrame();
  // An error typed at the prompt stays there; EXIT's 611 ends the script.
  VORNSetErrorState(error == 611 ? 611 : 0);
  // Comes last, after everything the prompt itself runs. CONTINUE leaves pendingStep at 0, so the
  // script runs on freely.
  SetStepMode(s.pendingStep);
  s.pendingStep = 0;
}

// ---- breakpoints ---------------------------------------------------------

int VORNInsertBreakpoint(VORNNode* procedure, int line) {
  VORNNode* statement = StatementAt(procedure, line);
  if (!statement) return 0;
  // The statement's content moves to a new node behind it, so that every
  // reference to the statement reaches the breakpoint first.
  VORNNode* moved = NewBlankNode();
  *moved = *statement;
  DebugState& s = State();
  const int number = s.nextNumber++;
  statement->kind = VORN_BREAKPOINT;
  statement->code = kEnabled;
  statement->child = nullptr;
  statement->next = moved;
  statement->value.position.line = number;
  statement->value.position.column = moved->value.position.line;
  s.breakpoints.insert(s.breakpoints.begin(), {number, moved->value.position.line, procedure, statement});
  return 1;
}

// Takes the first procedure of the file in which the insertion succeeds, so one call sets at most
// one breakpoint.
int VORNBreakAtLine(const char* file, int line) {
  for (VORNNode* p : ProceduresOf(file))
    if (Spans(p, line) && VORNInsertBreakpoint(p, line)) return 1;
  return 0;
}

// The dry run of VORNBreakAtLine: the line itself if a statement starts there, else -1, with
// nothing changed.
int VORNBreakableLine(const char* file, int line) {
  for (VORNNode* p : ProceduresOf(file))
    if (StatementAt(p, line)) return line;
  return -1;
}

int VORNDeleteBreakpoint(int number) {
  std::vector<Breakpoint>& list = State().breakpoints;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].number != number) continue;
    // The node stays linked in the body, marked so that VORNBreakpointHit ignores it; the moved
    // statement behind it still runs, and pointers to the node remain valid.
    list[i].node->code = kDeleted;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    return 1;
  }
  return 0;
}

void VORNDeleteAllBreakpoints() {
  while (!State().breakpoints.empty()) VORNDeleteBreakpoint(State().breakpoints.front().number);
}

void VORNDropBreakpoints() {
  for (Breakpoint& b : State().breakpoints) b.node->code = kDeleted;
  State().breakpoints.clear();
}

// An unknown number is silently ignored, here and in the disabling counterpart.
void VORNEnableBreakpoint(int number) {
  if (Breakpoint* b = Find(number)) b->node->code = kEnabled;
}
void VORNDisableBreakpoint(int number) {
  if (Breakpoint* b = Find(number)) b->node->code = kDisabled;
}
void VORNEnableAllBreakpoints() {
  for (Breakpoint& b : State().breakpoints) b.node->code = kEnabled;
}
void VORNDisableAllBreakpoints() {
  for (Breakpoint& b : State().breakpoints) b.node->code = kDisabled;
}
int VORNBreakpointLine(int number) {
  const Breakpoint* b = Find(number);
  return b ? b->line : -1;
}
int VORNBreakpointEnabled(int number) {
  const Breakpoint* b = Find(number);
  return b && b->node->code == kEnabled ? 1 : 0;
}
int VORNBreakpointCount() { return static_cast<int>(State().breakpoints.size()); }

// The list runs newest first, so of several breakpoints on one line the latest is reported; 0
// means there is none.
int VORNFindBreakpoint(const char* file, int line) {
  for (const Breakpoint& b : State().breakpoints) {
    VORNProcedure* p = AsProcedure(b.procedure);
    if (b.line == line && p && p->path && SameFile(p->path, file)) return b.number;
  }
  return 0;
}

void VORNClearFileBreakpoints(const char* file) {
  std::vector<Breakpoint>& list = State().breakpoints;
  bool removed = false;
  // The index moves on only when nothing was erased, because an erasure shifts the next entry into
  // the same slot.
  for (size_t i = 0; i < list.size();) {
    VORNProcedure* p = AsProcedure(list[i].procedure);
    if (p && p->path && SameFile(p->path, file)) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    } else {
      ++i;
    }
  }
  if (removed) DKPrintf("Cleared breakpoints in %s\n", file);
}

// Compares the procedure pointer without reading through it or through the nodes.
void VORNForgetBreakpointsOf(const VORNNode* procedure) {
  std::vector<Breakpoint>& list = State().breakpoints;
  for (size_t i = 0; i < list.size();) {
    if (list[i].procedure == procedure)
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

void VORNDebugList() {
  const std::vector<Breakpoint>& list = State().breakpoints;
  DKPrintf("%d breakpoints are defined:\n", static_cast<int>(list.size()));
  for (const Breakpoint& b : list) {
    VORNProcedure* p = AsProcedure(b.procedure);
    DKPrintf("Breakpoint: %d, function: %s, file: %s, line: %d, status: %s", b.number,
             b.procedure ? NameOf(b.procedure->code) : "", p && p->path ? p->path : "", b.line,
             b.node->code == kEnabled ? "enabled\n" : "disabled\n");
  }
  VORNNode* stack = VORNCallStack();
  for (int i = 0; i < stack->value.list->count; ++i)
    DKPrintf(i == 0 ? "Current function: %s\n" : "   Called from: %s\n", stack->value.list->texts[i]);
  FreeValueNode(stack);
}

// ---- DEBUG ---------------------------------------------------------------

void VORNDebugCommand(VORNNode* statement) {
  VORNNode* command = statement->child;
  VORNNode* a1 = command ? command->next : nullptr;
  VORNNode* a2 = a1 ? a1->next : nullptr;
  const std::string word = WordOf(command);
  DebugState& s = State();
  if (GetDebugMode() >= 3)
    Debug("Debug Command Parse: %s, subcmd1 %s, subcmd2 %s, string_const %s, int_const %d\n", word.c_str(),
          a1 && a1->kind != VORN_STRING ? WordOf(a1) : "", a2 && a2->kind != VORN_STRING ? WordOf(a2) : "",
          a1 && a1->kind == VORN_STRING ? WordOf(a1) : "",
          IsInt(a2)   ? a2->code
          : IsInt(a1) ? a1->code
                      : 0);
  auto invalid = [&] { ScriptError(607, "Debugger Error: Invalid %s command", word.c_str()); };
  const char* w = word.c_str();
  if (strcasecmp(w, "STEP") == 0) {
    if (!a1) {
      VORNStepInto();
      s.continueFlag = 1;
    } else if (Is(a1, "OVER") && !a2) {
      VORNStepOver();
      s.continueFlag = 1;
    } else {
      ScriptError(607, "Debugger Error: Invalid STEP command");
    }
  } else if (strcasecmp(w, "CONTINUE") == 0) {
    if (a1)
      ScriptError(607, "Debugger Error: invalid %s command", w);
    else
      s.continueFlag = 1;
  } else if (strcasecmp(w, "BREAK") == 0) {
    BreakCommand(a1, a2);
  } else if (strcasecmp(w, "CLEAR") == 0) {
    if (a1 && a1->kind == VORN_KEYWORD && a1->code == VK_ONERROR && !a2) {
      VORNSetBreakOnError(0);
    } else if (Is(a1, "ALL") && !a2) {
      VORNDeleteAllBreakpoints();
      DKPrintf("All breakpoints cleared.\n");
    } else if (IsInt(a1) && !a2) {
      if (VORNDeleteBreakpoint(a1->code))
        DKPrintf("Breakpoint %d deleted\n", a1->code);
      else
        DKPrintf("Breakpoint %d could not be deleted\n", a1->code);
    } else {
      invalid();
    }
  } else if (strcasecmp(w, "ENABLE") == 0 || strcasecmp(w, "DISABLE") == 0) {
    const bool enable = strcasecmp(w, "ENABLE") == 0;
    if (Is(a1, "ALL") && !a2) {
      enable ? VORNEnableAllBreakpoints() : VORNDisableAllBreakpoints();
    } else if (IsInt(a1) && !a2) {
      enable ? VORNEnableBreakpoint(a1->code) : VORNDisableBreakpoint(a1->code);
    } else if (enable) {
      invalid();
    } else {
      ScriptError(607, "Debugger Error: Invalid DISABLE Command");
    }
  } else if (strcasecmp(w, "LIST") == 0) {
    if (a1)
      invalid();
    else
      VORNDebugList();
  } else if (strcasecmp(w, "TEST") == 0 && a1 && a1->kind == VORN_STRING && IsInt(a2)) {
    // TEST with other arguments fails this condition and ends up in the unsupported command error.
    DKPrintf("Test insertion returned: %d\n", VORNBreakableLine(a1->value.text, a2->code));
  } else if ((strcasecmp(w, "EXIT") == 0 || (command->kind == VORN_KEYWORD && command->code == VK_QUIT)) && !a1) {
    // EXIT is read as the QUIT keyword, whose spellings all end the script.
    VORNDebugQuit();
    s.continueFlag = 1;
  } else {
    ScriptError(607, "Unsupported Debugger Command: %s", w);
  }
}

// Until this has run, the DEBUG statement is not routed to VORNDebugCommand and an armed step mode
// does not reach VORNDebugStep.
void VORNRegisterDebugger() {
  VORNSetStatementHandler(VK_DEBUG, VORNDebugCommand);
  VORNSetStepHook(VORNDebugStep);
}
