// The start-up stages and their manager: adding stages, choosing the next runnable one and running one per stage
// event.
#include "cv/shell/initmanager.h"

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "cv/app/appevents.h"

InitFunction::InitFunction(const char* prerequisiteText, const char* stageName, void* stageData,
                           InitStageFunction stageFunction)
    : prerequisites(prerequisiteText ? Tokenize(prerequisiteText) : nullptr),
      name(stageName),
      data(stageData),
      function(stageFunction) {}

InitFunction::~InitFunction() { DestroyStringList(prerequisites); }

InitManager::InitManager() : done(nullptr) {
  AddCallback(JInitFunctionCompleteEvent::Code, StageEventCB, EvLow, this, nullptr);
}

InitManager::~InitManager() {
  steps.DestroyContents();
  DestroyStringList(done);
}

void InitManager::AddStep(const char* prerequisites, const char* name, void* data, InitStageFunction function) {
  steps.Add(new InitFunction(prerequisites, name, data, function));
}

void InitManager::Start() {
  if (started) return;
  started = 1;
  SendEvent(new JInitFunctionCompleteEvent(nullptr));
}

void InitManager::StageEventCB(XOMEvent* event) {
  if (auto* manager = static_cast<InitManager*>(event->GetTarget())) manager->RunNextStep(event);
}

bool InitManager::Runnable(const InitFunction* step) const {
  for (char** name = step->prerequisites; name && *name; ++name)
    if (FindEntryInStringList(done, *name) < 0) return false;
  return true;
}

void InitManager::RunNextStep(XOMEvent*) {
  int seen = 0;
  InitFunction* next = nullptr;
  XOMIter it;
  for (XOMObject* o = it.Start(&steps); o; o = it.Next()) {
    ++seen;
    auto* step = static_cast<InitFunction*>(o);
    if (Runnable(step)) {
      next = step;
      break;
    }
  }
  if (!seen) {
    Debug("All functions executed in init sequence.\n");
    started = 0;
    return;
  }
  if (!next) {
    IMPError(-1, IMP_FATAL, "Deadlock state encountered in initialization manager.\n");
    return;
  }
  // A stage that raises an error unwinds from here: it stays in the list
  // and, with no stage event queued, the sequence stops at it.
  next->function(next->data);
  Debug("InitManager satisfied dependency %s.\n", next->name);
  done = AddStringToList(done, next->name);
  RemoveStep(next);
  SendEvent(new JInitFunctionCompleteEvent(nullptr));
}

void InitManager::RemoveStep(InitFunction* step) {
  if (steps.Remove(step)) delete step;
}
