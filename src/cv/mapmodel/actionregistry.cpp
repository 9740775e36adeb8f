// The action registry's making, its reading of the definition file, the look-ups and handler binding, and the
// script class through which scripts invoke and query actions.
#include "cv/mapmodel/actionregistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/textutil.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "base/xom/parsetree.h"
#include "cv/app/tkvapp.h"

namespace {

// The one registry in use. The constructor sets it, and DestroyRespond, the destructor and the
// exit function clear it, so a registry destroyed early can be followed by a new one.
TYRNActionRegistry* gRegistry = nullptr;
const char kRegistryName[] = "AllActions";

void DestroyRegistryAtExit() {
  if (gRegistry) gRegistry->DestroyNow();
  gRegistry = nullptr;
}

// Called when the definition file's root object is recreated. An existing registry is reused, so
// actions already in it are kept, but it takes the name given in the file. That is why
// NamedRegistry may have to restore the expected name. A new registry needs no assignment here, as
// its constructor stores itself.
TYRNObject* CreateRegistry(TYRNObject* parent, const char* name, PTNSubTree*) {
  if (!gRegistry) new TYRNActionRegistry(parent, name);
  gRegistry->SetName(name);
  return gRegistry;
}

// An action is made from its definition node and within a running application; if either is
// missing the object is left out.
TYRNObject* CreateAction(TYRNObject* parent, const char* name, PTNSubTree* definition) {
  if (!parent || !name || !definition || !GetTKVApp()) return nullptr;
  return new TYRNAction(parent, name, definition);
}

// Has to run before a file is read, since the objects in it are recreated by class name. The flag
// keeps repeated loads from registering the classes again.
void RegisterCreateFunctions() {
  static int registered = 0;
  if (registered) return;
  registered = 1;
  GetTYRNRegistry()->RegisterClass(nullptr, "TYRNActionRegistry", "TYRNObject", CreateRegistry);
  GetTYRNRegistry()->RegisterClass(nullptr, "TYRNAction", "TYRNObject", CreateAction);
}

// The registry under its own name, as every look-up expects it.
TYRNActionRegistry* NamedRegistry() {
  TYRNActionRegistry* registry = GetActionRegistry();
  const char* name = registry->GetNameRef();
  if (!name || std::strcmp(name, kRegistryName) != 0) registry->SetName(kRegistryName);
  return registry;
}

// Reads the definitions into the registry; 0 when the file is not one.
int ReadDefinitions(const char* path, const char* configName) {
  DebugOver(1, "Loading Actions\n");
  if (LSCIsEmptyString(path) || !DKCheck(path)) return 0;
  // A file that cannot be opened gives null here and a plain 0 to the caller, instead of a fatal
  // error.
  FILE* fp = IMPWithoutFatal([&] { return DKOpen(path, 4, "r"); });
  if (!fp) return 0;
  // Closes the file on the early returns below as well as at the end.
  DKCloser closer(fp);
  IMPSetErrno(0);
  if (!PTNSubTree::PTNValidateFile(fp, "TYRNActionRegistry")) return 0;
  PTNSubTree root("Root");
  root.BuildFromFile(fp);
  const auto* node = static_cast<const PTNSubTree*>(root.GetChild("TYRNActionRegistry", "PTNSubTree"));
  TYRNObject* object = GetTYRNRegistry()->RecreateSerializedObjects(node, nullptr);
  if (!object || !object->Verify("TYRNActionRegistry")) return 0;
  auto* registry = static_cast<TYRNActionRegistry*>(object);
  registry->SetConfigName(configName);
  // The comments are gathered in a second pass over the same file, taking lines whose very first
  // character is '#'; an indented one is not taken. They are added to those already held, so
  // loading again adds them again.
  std::rewind(fp);
  while (const char* line = DKReadLine(fp))
    if (line[0] == '#') registry->AddCommentLine(line);
  return 1;
}

// ---- script arguments ----

TYRNObject* ObjectArgument(const VORNNode* value) {
  // A script can hold on to an address after its object is gone. The address is therefore looked
  // up among the live objects before it is used, and an unknown one counts as no object.
  if (!value || value->kind != VORN_POINTER) return nullptr;
  void* address = value->value.pointer.address;
  return GetTYRNRegistry()->Verify(address, nullptr) ? static_cast<TYRNObject*>(address) : nullptr;
}

TYRNAction* ReceivingAction(int argc, VORNNode** argv) {
  TYRNObject* object = argc > 0 && argv ? ObjectArgument(argv[0]) : nullptr;
  return object && object->Verify("TYRNAction") ? static_cast<TYRNAction*>(object) : nullptr;
}

// Runs the action with fresh copies of the values, freed after the call.
VORNNode* InvokeWithCopies(TYRNAction* action, TYRNObject* target, int argc, VORNNode** argv) {
  // The handler works on copies, so the script's own argument nodes are left as they were. Because
  // the copies are freed before the result is handed back, a handler must not return one of them
  // or anything inside it.
  std::vector<VORNNode*> copies;
  for (int i = 0; i < argc; ++i) copies.push_back(CopyValueNode(argv[i]));
  VORNNode* result = TYRNAction::InvokeIfSensitive(action, target, argc, argc > 0 ? copies.data() : nullptr);
  for (VORNNode* copy : copies) FreeValueNode(copy);
  return result;
}

}  // namespace

// ---- the registry object ----

TYRNActionRegistry::TYRNActionRegistry(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNActionRegistry", "TYRNObject", nullptr);
  // The first registry made stays the current one; a later instance does not replace it.
  if (!gRegistry) gRegistry = this;
  // Tested first because a registry may be destroyed and made again within one run, and the exit
  // function should be entered once.
  if (!IMPRegisteredForExit(DestroyRegistryAtExit)) IMPAtExit(DestroyRegistryAtExit);
}

TYRNActionRegistry::~TYRNActionRegistry() {
  if (gRegistry == this) gRegistry = nullptr;
  std::free(pszConfigName);
  DestroyStringList(ppszCommentLines);
}

// Sets the freed fields to null so that the destructor, which frees them too, does not free them a
// second time.
void TYRNActionRegistry::DestroyRespond() {
  std::free(pszConfigName);
  pszConfigName = nullptr;
  DestroyStringList(ppszCommentLines);
  ppszCommentLines = nullptr;
  if (gRegistry == this) gRegistry = nullptr;
  TYRNObject::DestroyRespond();
}

void TYRNActionRegistry::SetConfigName(const char* name) {
  // The old text is freed before the new one is copied, so the name passed in must not be the text
  // held here.
  std::free(pszConfigName);
  pszConfigName = IMPCopyText(name);
}

void TYRNActionRegistry::AddCommentLine(const char* line) {
  ppszCommentLines = AddStringToList(ppszCommentLines, line);
}

int TYRNActionRegistry::Serialize(PTNSubTree* node) const {
  // Counts just the children that are actions, skipping null entries and children of other
  // classes, so the written number can be lower than the child count.
  int count = 0;
  for (int i = 0; i < GetChildCount(); ++i)
    if (GetChild(i) && GetChild(i)->Verify("TYRNAction")) ++count;
  node->AddChild(new PTNString("Version", IMPGetReleaseText()));
  node->AddChild(new PTNInteger("Count", count));
  return 1;
}

TYRNActionRegistry* GetActionRegistry() {
  // The result is not stored here: the constructor puts itself into gRegistry, which the next line
  // returns.
  if (!gRegistry) new TYRNActionRegistry(nullptr, kRegistryName);
  return gRegistry;
}

int LoadActionDefinitions(const char* configName) {
  HeapText path(IMPFindConfig(configName, 1));
  RegisterCreateFunctions();
  // The trap call takes a plain function and one pointer, so the arguments and the outcome travel
  // in this structure. The outcome starts at 0 and changes only when ReadDefinitions returns.
  struct Load {
    const char* path;
    const char* configName;
    int loaded;
  } load{path.get(), configName, 0};
  {
    // Armed here even when the caller runs with a trap of its own, so that
    // a file that cannot be read ends only the loading.
    IMPFatalScope cleared;
    // A fatal error while reading lands here and returns 0 without the warning below. That warning
    // is for a file that is missing or turned down in the ordinary way.
    if (!IMPTrapCall(
            [](void* p) {
              auto* l = static_cast<Load*>(p);
              l->loaded = ReadDefinitions(l->path, l->configName);
            },
            &load))
      return 0;
  }
  if (load.loaded) return 1;
  Debug("ERROR: Couldn't load action file!\n");
  HeapText text(HSPrintf(NLSLookup("@ActionFileNotLoaded:Could not load TYRNAction definition file:\n\n%s\nThis "
                                   "file is absolutely necessary!\nHas it been deleted or somehow corrupted?"),
                         path ? path.get() : "(null)"));
  IMPError(-1, IMP_WARNING, "%s", text.get());
  return 0;
}

TYRNAction* FindAction(const char* name) {
  TYRNObject* child = name ? NamedRegistry()->GetNamedChild(name) : nullptr;
  return child && child->Verify("TYRNAction") ? static_cast<TYRNAction*>(child) : nullptr;
}

// Answers null when no such action is defined. The handler is not remembered for later, so binding
// before LoadActionDefinitions has no effect.
TYRNAction* BindActionHandler(const char* name, TYRNActionHandler handler, TYRNActionSensitivity sensitivity) {
  TYRNAction* action = FindAction(name);
  if (action) action->SetHandlers(handler, sensitivity);
  return action;
}

// A null target asks for all actions, otherwise just those valid for it. The bag is new at each
// call and passes to the caller, while the actions in it stay the registry's.
XOMBag* GetActions(TYRNObject* target) {
  TYRNActionRegistry* registry = NamedRegistry();
  auto* bag = new XOMBag;
  for (int i = 0; i < registry->GetChildCount(); ++i) {
    TYRNObject* child = registry->GetChild(i);
    if (!child || !child->Verify("TYRNAction")) continue;
    if (!target || static_cast<TYRNAction*>(child)->IsValidFor(target)) bag->Add(child);
  }
  return bag;
}

// ---- scripts ----

VORNNode* ActionScriptInvoke(int argc, VORNNode** argv) {
  TYRNAction* action = ReceivingAction(argc, argv);
  if (!action) return nullptr;
  // The arguments are the action, the target and then the values. With four of them, two values
  // are passed on, starting at argv[2]; with one or two, none are.
  TYRNObject* target = argc > 1 ? ObjectArgument(argv[1]) : nullptr;
  return InvokeWithCopies(action, target, argc > 2 ? argc - 2 : 0, argv + 2);
}

namespace {
// A number 1 or 0 from the test of the receiving action on the argument.
VORNNode* TestAnswer(int argc, VORNNode** argv, int (TYRNAction::*test)(TYRNObject*)) {
  TYRNAction* action = ReceivingAction(argc, argv);
  // Null, not 0, when the first argument is no live action, so a script can tell a wrong receiver
  // from a negative answer. A missing second argument is tested as a null target.
  if (!action) return nullptr;
  return NewNumberValue((action->*test)(argc > 1 ? ObjectArgument(argv[1]) : nullptr) ? 1 : 0);
}

// A string value copied from a text of the receiving action.
VORNNode* TextAnswer(int argc, VORNNode** argv, const char* (TYRNAction::*text)() const) {
  TYRNAction* action = ReceivingAction(argc, argv);
  return action ? NewStringValue((action->*text)()) : nullptr;
}
}  // namespace

VORNNode* ActionScriptIsValidFor(int argc, VORNNode** argv) { return TestAnswer(argc, argv, &TYRNAction::IsValidFor); }

VORNNode* ActionScriptIsSensitiveFor(int argc, VORNNode** argv) {
  return TestAnswer(argc, argv, &TYRNAction::IsSensitiveFor);
}

VORNNode* ActionScriptGetValidClasses(int argc, VORNNode** argv) {
  TYRNAction* action = ReceivingAction(argc, argv);
  return action ? NewStringListValue(action->GetValidClassesRef()) : nullptr;
}

VORNNode* ActionScriptGetUserName(int argc, VORNNode** argv) {
  return TextAnswer(argc, argv, &TYRNAction::GetUserNameRef);
}

VORNNode* ActionScriptGetHintText(int argc, VORNNode** argv) {
  return TextAnswer(argc, argv, &TYRNAction::GetHintTextRef);
}

VORNNode* ActionScriptGetGroupName(int argc, VORNNode** argv) {
  return TextAnswer(argc, argv, &TYRNAction::GetGroupNameRef);
}

VORNNode* ScriptTYRNGetAction(int argc, VORNNode** argv) {
  const char* name = argc > 0 && argv[0] && argv[0]->kind == VORN_STRING ? argv[0]->value.text : nullptr;
  TYRNAction* action = FindAction(name);
  // An unknown name still gives a pointer value, with a count of 0 and a null address, rather than
  // no value at all.
  return NewPointerValue(VORNFindSymbolId("TYRNAction"), action ? 1 : 0, action);
}

VORNNode* ScriptTYRNGetActions(int argc, VORNNode** argv) {
  // Filters only when there is exactly one argument. If that argument is not a live object it
  // becomes null, and the script gets the full list, as it does without arguments.
  XOMBag* bag = GetActions(argc == 1 ? ObjectArgument(argv[0]) : nullptr);
  return NewPointerValue(VORNFindSymbolId("XOMContainer"), 1, bag);
}

VORNNode* ScriptObjectAction(int argc, VORNNode** argv) {
  // The order differs from ActionScriptInvoke: here the object comes first and the action's name
  // second, with the values again from argv[2] on. A null object is accepted and passed on as the
  // target.
  TYRNObject* object = argc > 0 ? ObjectArgument(argv[0]) : nullptr;
  const char* name = argc > 1 && argv[1] && argv[1]->kind == VORN_STRING ? argv[1]->value.text : nullptr;
  TYRNAction* action = FindAction(name);
  if (!action) {
    VORNScriptError(603, "\nCannot find the requested action %s.", name ? name : "");
    return nullptr;
  }
  return InvokeWithCopies(action, object, argc > 2 ? argc - 2 : 0, argv + 2);
}

void RegisterActionScriptClass() {
  const VORNScriptTables* tables = VORNGetScriptTables();
  // These four entries are needed together, so nothing is registered if one is absent and no
  // half-defined class is left behind. SetObjectActionHandler is tested separately at the end
  // because the rest works without it.
  if (!tables || !tables->AddSymbolName || !tables->DefineScriptClass || !tables->AddIntrinsicMethod ||
      !tables->AddIntrinsic) {
    DebugOver(1, "<RegisterActionScriptClass> no interpreter\n");
    return;
  }
  const int id = tables->AddSymbolName("TYRNAction", 0);
  tables->DefineScriptClass(id, tables->AddSymbolName("TYRNObject", 0), 16, 9);
  static const struct {
    const char* name;
    VORNIntrinsicHandler handler;
    const char* signature;
  } kMethods[] = {{"Invoke", ActionScriptInvoke, "J!JV"},
                  {"IsValidFor", ActionScriptIsValidFor, "JJ"},
                  {"IsSensitiveFor", ActionScriptIsSensitiveFor, "JJ"},
                  {"GetValidClassesRef", ActionScriptGetValidClasses, "J"},
                  {"GetUserNameRef", ActionScriptGetUserName, "J"},
                  {"GetHintTextRef", ActionScriptGetHintText, "J"},
                  {"GetGroupNameRef", ActionScriptGetGroupName, "J"}};
  for (const auto& m : kMethods) tables->AddIntrinsicMethod(id, m.name, m.handler, m.signature);
  tables->AddIntrinsic("TYRNGetAction", ScriptTYRNGetAction, "S");
  tables->AddIntrinsic("TYRNGetActions", ScriptTYRNGetActions, "!J");
  if (tables->SetObjectActionHandler) tables->SetObjectActionHandler(ScriptObjectAction);
}
