// Reading and writing the mega and batch kinds' library keys, the mega
// module's hand-over to its chosen inner module, and a batch run of a
// process function or of a script function (STOP counting as success).
#include "model/m_modkinds.h"

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/prmfile.h"
#include "base/low/vocabulary.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/shellbase/scriptrun.h"
#include "model/m_keys.h"
#include "model/m_module.h"
#include "model/m_scriptclasses.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornsymbols.h"

namespace {

// The interpreter's error number of a STOP command: the script ended on
// purpose, which is a successful run.
constexpr int kVornStop = 611;
// The session list of user-defined functions.
constexpr int kUserFunctions = 11;

// The caller must have checked that the node is a PTNString. Callers here also allow for a null
// result.
const char* LeafText(const XOMParseTreeNode* node) { return static_cast<const PTNString*>(node)->GetValue(); }

// Runs the named script function with the module as its argument; the
// result follows the rules of a batch run.
int RunScriptFunction(const char* kind, MModule* module, const char* script, const char* function) {
  // The interpreter and the model's script classes are set up before the file is loaded, since the
  // script may rely on them.
  VORNInitInterpreter();
  MRegisterModelScriptClasses();
  // Loading comes before the lookup, because the file may define the function. Without a file, the
  // function has to be known to the session already.
  if (script) LoadProcedureFile(script, 0);
  int id = FindSymbolId(function);
  // An id of 0 means the name is unknown, so the list is not searched.
  VORNNode* entry = id ? FindInList(kUserFunctions, id) : nullptr;
  if (!entry) {
    DebugOver(1, "\nUnable to find requested UFunction (%s)\n\n", function);
    return 0;
  }
  // The name is entered first so that the lookup on the next line finds an id to tag the module
  // pointer with.
  AddSymbolName("MModule", 0);
  VORNNode* argument = NewPointerValue(FindSymbolId("MModule"), 1, module);
  // Cleared right before the call, so that the state read afterwards belongs to this run and not
  // to the loading.
  VORNSetErrorState(0);
  VORNNode* result = CallUFunction(entry, argument);
  int success = 1;
  // Only a numeric zero counts as failure. A function that returns nothing, a text or 1 passes
  // this test.
  if (result && result->kind == VORN_NUMBER && result->value.number == 0) {
    DebugOver(1, "<%s[%s]::Execute() - `%s' returned zero>\n", kind, module->GetShortName(), function);
    success = 0;
  }
  // Both tests must pass: a STOP (611) without a result gives 1, but a returned zero still gives 0
  // whatever the state.
  int state = VORNGetErrorState();
  if (state != 0 && state != kVornStop) {
    DebugOver(1, "<%s[%s]::Execute() - vorn_errno set!>\n", kind, module->GetShortName());
    success = 0;
  }
  // The result is released only after its value has been tested above.
  FreeValueNode(argument);
  FreeValueNode(result);
  // Parameters the script wrote are read from the file from now on.
  IMPOpen(-1);
  return success;
}

}  // namespace

MSProcessKind::~MSProcessKind() = default;

// Called by both constructors. A key that does not match in name and type is reported and skipped,
// so an odd entry does not stop the rest from being read.
void MSProcessKind::ReadKind(const PTNSubTree* subtree, bool mega) {
  const char* kind = mega ? "MSMegaModule" : "MSBatchModule";
  const XOMArray& children = subtree->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* key = node->GetName();
    bool isText = MIsLeaf(node, "PTNString");
    // The common keys sit in a nested subtree of their own and are left to the base class.
    if (IMPSameName(key, "MStaticModule") && MIsLeaf(node, "PTNSubTree")) {
      Initialize(static_cast<const PTNSubTree*>(node));
    } else if (mega && isText && IMPSameName(key, "ModuleList")) {
      // SetMegaModule receives the text even when it is null or empty; that case is only traced.
      const char* list = LeafText(node);
      SetMegaModule(list);
      if (!list || !*list) DebugOver(0, "<MSMegaModule::Initialize - List of Modules not found>\n");
    } else if (isText && IMPSameName(key, "ProcessScript")) {
      // Null becomes empty, which the getter turns back into a null pointer meaning not set.
      script_ = LeafText(node) ? LeafText(node) : "";
    } else if (isText && IMPSameName(key, "ProcessVORNFunc")) {
      vornFunc_ = LeafText(node) ? LeafText(node) : "";
    } else if (isText && IMPSameName(key, "ProcessFunc")) {
      const char* name = LeafText(node) ? LeafText(node) : "";
      // An unknown name leaves process_ null, yet the definition is still built. A batch module
      // with no script function then fails when it is executed.
      process_ = FindProcessFunction(name, "");
      if (!process_)
        DebugOver(0,
                  "*******************************\n%s's ProcessFunc `%s' not found.\n"
                  "*******************************\n",
                  kind, name);
    } else {
      DebugOver(0, "<%s::Initialize - Unknown token in modules.dat>\n", kind);
    }
  }
}

void MSProcessKind::AddProcessKeys(PTNSubTree* tree) const {
  // The name is looked up from the pointer, so a function that was not found on reading is not
  // written back either.
  if (const char* name = process_ ? GetProcessFunctionName(process_) : nullptr)
    tree->AddChild(new PTNString("ProcessFunc", name));
  if (!script_.empty()) tree->AddChild(new PTNString("ProcessScript", script_.c_str()));
  if (!vornFunc_.empty()) tree->AddChild(new PTNString("ProcessVORNFunc", vornFunc_.c_str()));
}

MSMegaModule::MSMegaModule(const PTNSubTree* subtree) { ReadKind(subtree, true); }
MSMegaModule::~MSMegaModule() = default;

int MSMegaModule::Validate() const {
  DebugOver(3, "<MSMegaModule::Validate>\n");
  return MStaticModule::Validate();
}

PTNSubTree* MSMegaModule::Serialize() const {
  auto* tree = new PTNSubTree("MSMegaModule");
  AddProcessKeys(tree);
  return tree;
}

int MSMegaModule::Execute(MModule* module) {
  DebugOver(1, "<MSMegaModule[%s]::Execute>\n", GetShortName());
  // The present index is applied again before the current module is asked for. Only index 0 with
  // no inner modules skips this.
  if (module->GetCurrentIndex() != 0 || !module->GetInnerModules().IsEmpty())
    module->SetCurrentIndex(module->GetCurrentIndex());
  MModule* current = module->GetCurrentModule();
  // Without an inner module to hand over to, running the module itself
  // again would never end.
  if (current == module || !current->GetDefinition()) {
    DebugOver(1, "<MSMegaModule[%s]::Execute - no inner module to run>\n", GetShortName());
    return 0;
  }
  // The inner module is passed on, not the outer one, so the definition works on the module it
  // belongs to.
  return current->GetDefinition()->Execute(current);
}

MSBatchModule::MSBatchModule(const PTNSubTree* subtree) { ReadKind(subtree, false); }
MSBatchModule::~MSBatchModule() = default;

int MSBatchModule::Validate() const {
  DebugOver(3, "<MSBatchModule::Validate>\n");
  return MStaticModule::Validate();
}

PTNSubTree* MSBatchModule::Serialize() const {
  auto* tree = new PTNSubTree("MSBatchModule");
  AddProcessKeys(tree);
  // The common keys go in as a nested subtree. The class name in front of the call matters:
  // without it the function would call itself without end.
  tree->AddChild(MStaticModule::Serialize());
  return tree;
}

int MSBatchModule::Execute(MModule* module) {
  const char* name = GetShortName();
  DebugOver(1, "<MSBatchModule[%s]::Execute>\n", name);
  // Stays 0 when neither a script function nor a process function is set, so an empty definition
  // fails.
  int success = 0;
  // A script function has priority, and the process function is not tried when the script fails.
  // The script file may be null here.
  if (const char* function = GetProcessVORNFunc()) {
    success = RunScriptFunction("MSBatchModule", module, GetProcessScript(), function);
  } else if (GetProcessFunction()) {
    success = PFTExecute(GetProcessFunction(), module, nullptr);
  } else {
    DebugOver(1, "<MSBatchModule[%s]: Execute - pfnProcess == NULL>\n", name);
  }
  // A pending error number is only traced; the returned value depends on success alone.
  if (IMPErrno()) DebugOver(1, "<MSBatchModule[%s]: Execute - imp_errno = %d>\n", name, IMPErrno());
  if (!success) DebugOver(1, "<MSBatchModule[%s]: Execute - bSuccess = FALSE>\n", name);
  return success;
}

// Both readers return a new object and keep no pointer to it, so it belongs to the caller.
MStaticModule* MReadMegaModule(const PTNSubTree* subtree) { return new MSMegaModule(subtree); }
MStaticModule* MReadBatchModule(const PTNSubTree* subtree) { return new MSBatchModule(subtree); }
