// The model editor's script intrinsics, and the table through which the
// program's start-up and its "LaunchModeller" command reach the editor.
#include "base/low/imptrapcall.h"
#include "cv/cvbase/scriptvalues.h"
#include "cv/scriptrun.h"
#include "cv/tkvapp.h"
#include "modelgui/modelapp.h"

namespace {

VORNNode* LaunchModellerIntrinsic(int, VORNNode**) {
  StartModelEditor(nullptr);
  return nullptr;
}

// A menu command runs outside every script: an error of the start is
// shown and ends here rather than unwinding through the dispatcher.
void StartFromCommand() {
  IMPTrapCallHere([] { StartModelEditor(nullptr); });
}

const TKVModelEditorHooks kHooks = {RegisterModellerIntrinsics, StartFromCommand};

// The program's shell finds the editor through this table as soon as the
// editor is part of the program.
struct InstallAtStart {
  InstallAtStart() {
    if (!TKVGetModelEditorHooks()) TKVSetModelEditorHooks(&kHooks);
  }
} gInstallAtStart;

}  // namespace

void RegisterModellerIntrinsics() {
  static int registered = 0;
  if (registered) return;
  VORNInitInterpreter();
  const VORNScriptTables* tables = VORNGetScriptTables();
  if (!tables || !tables->AddIntrinsic) return;
  registered = 1;
  for (const char* name : {"LaunchModeller", "LaunchModeler"}) tables->AddIntrinsic(name, LaunchModellerIntrinsic, "");
}
