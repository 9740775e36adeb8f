// Running script texts, at once or time-sliced, and the ways the program
// starts them: start-up commands and script menu items.
#include "cv/shellbase/scriptrun.h"

#include <strings.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/imptrapcall.h"
#include "base/low/startup.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "cv/mapmodel/tyrnaction.h"
#include "gearkit/compat.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wpref.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/resources.h"

namespace {

const VORNRunnerHooks* gLinks = nullptr;
int gInitialized = 0;
int gRunCount = 0;
int gPrimaryFile = -1;
StringList gMenuCommands = nullptr;

// Local slots of the context every text runs in.
const int kContextSlots = 71;
// Every caller runs its slices on the low queue with this budget.
const int kUnitsPerSlice = 100;
// "RUN %s\n" of a menu command is formatted into this much room.
const size_t kProcedureBufferSize = 512;

const int kStatusRunTimeError = 604;
const int kStatusParseError = 607;
const int kStatusDebuggerQuit = 611;

volatile std::sig_atomic_t gInterrupt = 0;
VORNProgramEnd gProgramEnd = nullptr;
// Set once QUIT asked the program to end: nothing further is started.
int gQuitting = 0;

// A batch run: the command texts in order, the next to start and whether
// one of them failed.
struct BatchRun {
  bool on = false;
  std::vector<std::string> commands;
  size_t next = 0;
  int failed = 0;
} gBatch;

void EndProgram(int status) {
  if (gProgramEnd) gProgramEnd(status);
}

// QUIT ran: the program ends with success, whatever else was to run.
bool HandleQuit(const VORNRunnerHooks* links) {
  if (!links->quitRequested || !links->quitRequested()) return false;
  if (links->clearQuit) links->clearQuit();
  gQuitting = 1;
  EndProgram(0);
  return true;
}

// A message on the standard error, set apart by a line end as the boxes
// that cannot be shown write theirs.
void PrintOnStandardError(const char* text) {
  std::fprintf(stderr, "%s\n", text ? text : "");
  std::fflush(stderr);
}

// The script of a "-cmd -": the standard input to its end.
std::string StandardInputText() {
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) text.append(chunk, got);
  return text;
}

void FreeMenuCommands() {
  DestroyStringList(gMenuCommands);
  gMenuCommands = nullptr;
}

// The runtime's text of the error just trapped, recorded as the script's
// run-time error.
void ReportTrappedError(const char* errorText) {
  VORNScriptError(kStatusRunTimeError, "%s", errorText && *errorText ? errorText : "unknown error");
}

// Pushes the text's context and parses a copy of the text, with an alias
// in its first word expanded; the copy is the caller's to free once the
// parser is done with it. Null after a parse error.
VORNNode* PrepareText(const VORNRunnerHooks* links, const char* text, const char* name, HeapText* buffer) {
  links->pushContext(kContextSlots);
  const size_t length = std::strlen(text);
  const size_t size = 2 * length + 512;
  buffer->reset(static_cast<char*>(std::calloc(size, 1)));
  std::memcpy(buffer->get(), text, length);
  links->expandAlias(buffer->get(), size);
  links->setSourceText(buffer->get());
  return links->parseProcedure(name);
}

void SendRunEvent(MacroThread_t* run, int code) { SendCompatEvent(CreateCompatEvent(code, run)); }

MacroThread_t* RunOf(XOMEvent* event) { return event ? dynamic_cast<MacroThread_t*>(event->GetSource()) : nullptr; }

// Starts the text time-sliced with its error shown through a completion
// callback at the given priority.
MacroThread_t* StartReported(const char* text, EvPriority reportPriority) {
  MacroThread_t* run = RunMacroTimeSliced(text, EvLow, kUnitsPerSlice);
  if (run) run->AddCallback(MACRO_DONE_CODE, ReportMacroError, reportPriority, nullptr, nullptr);
  return run;
}

}  // namespace

// The steps of a run's life that change its private state.
struct MacroRunState {
  // Its statements are done or failed: files released, context popped,
  // completion sent.
  static void Finish(const VORNRunnerHooks* links, MacroThread_t* run) {
    links->releaseFiles();
    links->popContext();
    run->contextPopped = 1;
    run->finished = 1;
    SendRunEvent(run, MACRO_DONE_CODE);
  }

  // An error trapped outside the statements: without an end of its own the
  // run would keep its context and procedure and its callers would wait for
  // a completion that never comes, so it ends as a failed run.
  static void Fail(const VORNRunnerHooks* links, MacroThread_t* run, const char* errorText) {
    if (run->finished) return;
    VORNSession* session = run->session;
    IMPTrapCallBody([&] {
      links->selectSession(session);
      ReportTrappedError(errorText);
    });
    IMPTrapCallBody([&] { links->setStatus(session, kStatusRunTimeError); });
    if (!run->contextPopped) {
      IMPTrapCallBody([&] { links->releaseFiles(); });
      IMPTrapCallBody([&] { links->popContext(); });
      run->contextPopped = 1;
    }
    run->finished = 1;
    SendRunEvent(run, MACRO_DONE_CODE);
  }

  static void Slice(const VORNRunnerHooks* links, MacroThread_t* run) {
    VORNSession* session = run->session;
    if (links->isWaitingForProgram(session)) {
      USleep(1000);
      SendRunEvent(run, MACRO_SLICE_CODE);
      return;
    }
    links->selectSession(session);
    links->clearSliceCounter(session);
    {
      IMPFatalScope nonFatal;
      const int units = run->unitsPerSlice;
      const int ran = IMPTrapCallBody([links, units] { links->executeStatements(units); });
      if (!ran || IMPErrno() != 0) ReportTrappedError(IMPErrString());
    }
    if (HandleQuit(links) || links->getStatus(session) != 0 || !links->hasNextStatement())
      Finish(links, run);
    else
      SendRunEvent(run, MACRO_SLICE_CODE);
  }

  // Frees what the run owns, once: the destroy operation delivers the
  // completion event a second time.
  static int Release(MacroThread_t* run) {
    if (run->released) return 0;
    run->released = 1;
    if (gLinks) gLinks->selectSession(run->session);
    if (run->procedure && gLinks) gLinks->destroySymbolEntry(run->procedure);
    run->procedure = nullptr;
    std::free(run->text);
    run->text = nullptr;
    return 1;
  }
};

MacroThread_t::MacroThread_t(VORNSession* session, int unitsPerSlice, EvPriority priority, VORNNode* procedure,
                             const char* text)
    : session(session),
      unitsPerSlice(unitsPerSlice),
      priority(priority),
      procedure(procedure),
      text(_HString(text ? text : "")) {}

MacroThread_t::~MacroThread_t() { MacroRunState::Release(this); }

const VORNRunnerHooks* VORNSetRunnerHooks(const VORNRunnerHooks* links) {
  const VORNRunnerHooks* former = gLinks;
  gLinks = links;
  return former;
}

const VORNRunnerHooks* VORNGetRunnerHooks() { return gLinks; }

int VORNIsInterpreterInitialized() { return gInitialized; }

int VORNGetPrimaryFileNumber() { return gPrimaryFile; }

int GetTimeSlicedRunCount() { return gRunCount; }

char** GetMenuCommands() { return gMenuCommands; }

void VORNInitInterpreter() {
  if (gInitialized) return;
  const VORNRunnerHooks* links = gLinks;
  if (!links) {
    DebugOver(1, "<VORNInitInterpreter: no interpreter>\n");
    return;
  }
  gInitialized = 1;
  void (*const registrations[])() = {links->registerKeywords,      links->registerVectorIntrinsics,
                                     links->registerContextClass,  links->registerElementClass,
                                     links->registerGUIIntrinsics, links->registerWizardIntrinsics};
  for (auto reg : registrations)
    if (reg) reg();
  links->selectSession(links->createSession("Immediate"));

  if (!links->findContext || !links->findContext("Primary")) return;
  FILE* primary = nullptr;
  {
    IMPFatalScope nonFatal;
    primary = GDBOpen("Primary", "r+");
  }
  if (primary && links->registerScriptFile) gPrimaryFile = links->registerScriptFile(primary);
}

const char* RunMacro(const char* text, VORNSession* session) {
  const VORNRunnerHooks* links = gLinks;
  if (!links || !session) {
    DebugOver(1, "<RunMacro: %s>\n", links ? "no session" : "no interpreter");
    return nullptr;
  }
  VORNInitInterpreter();
  VORNSession* former = links->currentSession();
  if (former != session) links->selectSession(session);

  HeapText buffer;
  if (VORNNode* procedure = PrepareText(links, text ? text : "", "default", &buffer)) {
    if (links->runProtected(procedure) != 0) {
      links->releaseFiles();
      ReportTrappedError(IMPErrString());
    }
    if (links->hasCurrentDatabase(session)) links->releaseFiles();
    links->destroySymbolEntry(procedure);
  }

  HandleQuit(links);
  const int status = links->getStatus(session);
  const char* result = status != 0 && status != kStatusDebuggerQuit ? links->lastErrorText(session) : nullptr;
  links->setStatus(session, 0);
  buffer.reset();
  links->popContext();
  if (former && former != session) links->selectSession(former);
  return result;
}

MacroThread_t* RunMacroTimeSliced(const char* text, EvPriority priority, int unitsPerSlice) {
  const VORNRunnerHooks* links = gLinks;
  if (!links) {
    DebugOver(1, "<RunMacroTimeSliced: no interpreter>\n");
    return nullptr;
  }
  VORNInitInterpreter();
  char name[32];
  std::snprintf(name, sizeof name, "TimeSliced-%d", ++gRunCount);
  VORNSession* session = links->createSession(name);
  // Its errors reach the user only through the callers' completion
  // callbacks.
  links->addErrorsDeferred(session, 1);
  links->selectSession(session);

  if (!text) text = "";
  HeapText buffer;
  VORNNode* procedure = PrepareText(links, text, name, &buffer);
  buffer.reset();

  auto* run = new MacroThread_t(session, unitsPerSlice, priority, procedure, text);
  run->AddCallback(MACRO_SLICE_CODE, MacroTimeSlice, priority, nullptr, nullptr);
  run->AddCallback(MACRO_DONE_CODE, DestroyThread, EvLow, nullptr, nullptr);
  // The state is set before the first slice is sent, so that even a slice
  // delivered at once finds its statements.
  links->startProcedure(procedure);
  SendRunEvent(run, MACRO_SLICE_CODE);
  return run;
}

void MacroTimeSlice(XOMEvent* event) {
  MacroThread_t* run = RunOf(event);
  const VORNRunnerHooks* links = gLinks;
  if (!run || !links || run->IsFinished()) return;
  if (IMPTrapCallBody([links, run] { MacroRunState::Slice(links, run); })) return;
  HeapText errorText(IMPErrString() ? _HString(IMPErrString()) : nullptr);
  Debug("\nMacroTimeSlice - IMPViolation()\n");
  MacroRunState::Fail(links, run, errorText.get());
}

void ReportMacroError(XOMEvent* event) {
  MacroThread_t* run = RunOf(event);
  const VORNRunnerHooks* links = gLinks;
  // Once the run is being destroyed its completion arrives again; the
  // error was shown already.
  if (!run || !links || run->IsReleased()) return;
  const int status = links->getStatus(run->GetSession());
  if (status == 0 || status == kStatusParseError || status == kStatusDebuggerQuit) return;
  const char* text = links->lastErrorText(run->GetSession());
  // Scripts run in pipelines and timed jobs too, where nobody sees a box.
  if (!WUGetPrimaryDisplay()) {
    PopupWarning(text ? text : "", nullptr);
    return;
  }
  PrintOnStandardError(text);
  if (!gBatch.on) PopupWarning(text ? text : "", nullptr);
}

void DestroyThread(XOMEvent* event) {
  MacroThread_t* run = RunOf(event);
  if (!run || !MacroRunState::Release(run)) return;
  run->Destroy();
  Debug(" DestroyThread ");
}

namespace {

void StartNextBatchCommand();

// The completion of a batch command: the next one starts.
void BatchStep(XOMEvent* event) {
  MacroThread_t* run = RunOf(event);
  if (!run || run->IsReleased() || !gLinks) return;
  const int status = gLinks->getStatus(run->GetSession());
  if (status != 0 && status != kStatusDebuggerQuit) gBatch.failed = 1;
  StartNextBatchCommand();
}

void StartNextBatchCommand() {
  if (gQuitting) return;
  if (gBatch.next >= gBatch.commands.size()) {
    EndProgram(gBatch.failed);
    return;
  }
  // An interrupt meant for the command before must not stop this one.
  VORNClearInterrupt();
  MacroThread_t* run = StartReported(gBatch.commands[gBatch.next++].c_str(), EvNormal);
  if (run) {
    run->AddCallback(MACRO_DONE_CODE, BatchStep, EvNormal, nullptr, nullptr);
  } else {
    gBatch.failed = 1;
    StartNextBatchCommand();
  }
}

}  // namespace

int IsBatchRun(int argc, char** argv) {
  for (int i = 1; argv && i < argc && argv[i]; ++i) {
    if (strcasecmp(argv[i], "-batch") == 0) return 1;
    // A script read from a pipe is a batch job of itself.
    if (strcasecmp(argv[i], "-cmd") == 0 && ++i < argc && argv[i] && std::strcmp(argv[i], "-") == 0) return 1;
  }
  return 0;
}

void RunStartupCommands() {
  int count = 0;
  StringList args = IMPGetArgs(&count);
  std::vector<std::string> commands;
  for (int i = 0; args && i < count && args[i]; ++i) {
    // The walk moves on by one, so a command text "-cmd" is itself an
    // option again.
    if (strcasecmp(args[i], "-cmd") == 0 && i + 1 < count && args[i + 1])
      commands.push_back(std::strcmp(args[i + 1], "-") == 0 ? StandardInputText() : std::string(args[i + 1]));
  }
  for (const char* value = WPrefFetch("LaunchCommand"); value; value = WPrefFetchNext("LaunchCommand", value))
    commands.push_back(value);
  if (IsBatchRun(count, args)) {
    gBatch.on = true;
    gBatch.commands = commands;
    gBatch.next = 0;
    StartNextBatchCommand();
    return;
  }
  for (const std::string& command : commands) StartReported(command.c_str(), EvNormal);
}

void VORNRequestInterrupt() { gInterrupt = 1; }
int VORNInterruptRequested() { return gInterrupt; }
void VORNClearInterrupt() { gInterrupt = 0; }

void VORNSetProgramEnd(VORNProgramEnd end) { gProgramEnd = end; }

void VORNReportSyntaxErrorsOnStandardError() {
  if (gLinks && gLinks->setSyntaxErrorHook) gLinks->setSyntaxErrorHook(PrintOnStandardError);
}

void TKVAppRunStartupCommands(TKVApp*) { RunStartupCommands(); }

void AddMenubarEntry(WUXParent* menuBar, const char* line) {
  HeapList tokens(Tokenize(line));
  char** token = tokens.get();
  const int count = CountStringList(token);
  if (count < 3) {
    const std::string text = std::string("Deformed line in AddMenubarEntry()\n") + (line ? line : "");
    PopupMessage(text.c_str(), nullptr);
    return;
  }
  WUXParent* parent = menuBar;
  for (int i = 2; i < count - 1; ++i) {
    WUXElement* found = parent ? parent->FindElement(token[i]) : nullptr;
    parent = found && found->IsParent() ? static_cast<WUXParent*>(found) : nullptr;
    if (!parent) {
      const std::string text = std::string("Entry not found in AddMenubarEntry():") + token[i];
      PopupMessage(text.c_str(), nullptr);
      return;
    }
  }
  const char* itemName = token[count - 1];
  if (!parent || parent->FindElement(itemName)) return;
  const TYRNActionItemFactory* factory = TYRNGetActionItemFactory();
  if (!factory || !factory->menuItem) {
    DebugOver(1, "<AddMenubarEntry: no menu items>\n");
    return;
  }
  WUXResList resources;
  resources.AddPtr(wuxText, token[1]);
  WUXElement* item = factory->menuItem(parent, itemName, resources);
  if (!item || !*token[0]) return;
  if (!gMenuCommands) IMPAtExit(FreeMenuCommands);
  char* command = _HString(token[0]);
  gMenuCommands = AddStringRefToList(gMenuCommands, command);
  item->AddCallback(WUXSelectEvent::Code, Menu2Procedure, EvImmediate, nullptr, command);
}

void Menu2Procedure(XOMEvent* event) {
  const char* command = event ? static_cast<const char*>(event->GetUserData()) : nullptr;
  if (!command) return;
  char procedure[kProcedureBufferSize];
  const char* text = command;
  if (!std::strpbrk(command, " =\t")) {
    // A cut name would run another procedure.
    const int length = std::snprintf(procedure, sizeof procedure, "RUN %s\n", command);
    if (length < 0 || static_cast<size_t>(length) >= sizeof procedure) {
      Debug("<Menu2Procedure: procedure name too long: %.40s...>\n", command);
      PopupWarning("Procedure name too long in Menu2Procedure()", nullptr);
      return;
    }
    text = procedure;
  }
  Debug("<Menu2Procedure(%s)>\n", text);
  StartReported(text, EvImmediate);
}
