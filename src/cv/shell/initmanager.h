// The staged start-up: named stages with prerequisite names, run one per
// dispatched stage event, so that the window system is served between
// stages. Among the stages whose prerequisites have all run, the one added
// first runs next; a stage may add further stages while it runs.
#pragma once

#include <cstdint>

#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

typedef char** StringList;
typedef void (*InitStageFunction)(void* data);

class ZYQ_API InitFunction : public XOMObject {
 public:
  // The prerequisite text is split at blanks (a double-quoted part is one
  // name); the name is not copied and must live as long as the stage.
  InitFunction(const char* prerequisites, const char* name, void* data, InitStageFunction function);
  ~InitFunction() override;
  InitFunction(const InitFunction&) = delete;
  InitFunction& operator=(const InitFunction&) = delete;
  const char* GetClassName() const override { return "InitFunction"; }

  StringList prerequisites;
  const char* name;
  void* data;
  InitStageFunction function;
};

class ZYQ_API InitManager : public XOMEvObject {
 public:
  InitManager();
  ~InitManager() override;
  const char* GetClassName() const override { return "InitManager"; }

  void AddStep(const char* prerequisites, const char* name, void* data, InitStageFunction function);
  // Queues the first stage event, unless a sequence is under way.
  void Start();
  // Runs the first runnable stage, then queues the next stage event;
  // reports a deadlock when stages are left and none can run.
  void RunNextStep(XOMEvent* event);
  void RemoveStep(InitFunction* step);
  int IsStarted() const { return started != 0; }

 private:
  static void StageEventCB(XOMEvent* event);
  bool Runnable(const InitFunction* step) const;

  XOMArray steps;
  StringList done;
  intptr_t started = 0;
};
