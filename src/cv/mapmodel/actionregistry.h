// The registry of all actions: one object "AllActions" whose children are
// the actions in the order of the definition file "actions", the loading of
// that file, the look-ups by name, the binding of handlers, and the
// functions through which scripts reach actions.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class XOMBag;

typedef char** StringList;

class ZYQ_API TYRNActionRegistry : public TYRNObject {
 public:
  TYRNActionRegistry(TYRNObject* parent, const char* name);
  ~TYRNActionRegistry() override;

  const char* GetClassName() const override { return "TYRNActionRegistry"; }
  int Serialize(PTNSubTree* instanceInfo) const override;
  void DestroyRespond() override;

  const char* GetConfigNameRef() const { return pszConfigName; }
  StringList GetCommentLinesRef() const { return ppszCommentLines; }
  // What the loader learnt of the file: its configuration name (replaced)
  // and its comment lines (appended).
  void SetConfigName(const char* name);
  void AddCommentLine(const char* line);

 private:
  char* pszConfigName = nullptr;
  StringList ppszCommentLines = nullptr;
};

// The one registry, made on first use (and destroyed at exit).
TYRNActionRegistry* GetActionRegistry();

// 1 when the file "<name>.prf" or "<name>.cfg" of the configuration
// directories was read into the registry.
ZYQ_API int LoadActionDefinitions(const char* configName);
ZYQ_API TYRNAction* FindAction(const char* name);
// Stores the handler and the sensitivity test (either may be null) in the
// action of that name; null, binding nothing, when there is none.
ZYQ_API TYRNAction* BindActionHandler(const char* name, TYRNActionHandler handler, TYRNActionSensitivity sensitivity);
// A new bag (the caller's; the actions are not): those valid for the
// target, or all for null.
ZYQ_API XOMBag* GetActions(TYRNObject* target);

// Declares the script class "TYRNAction", its methods, the intrinsics
// "TYRNGetAction" and "TYRNGetActions" and the handler of every object's
// "Action" method in the interpreter's tables.
ZYQ_API void RegisterActionScriptClass();

// The script side, argument values in, a new value (or null) out; the
// receiving action or object comes first.
VORNNode* ActionScriptInvoke(int argc, VORNNode** argv);
VORNNode* ActionScriptIsValidFor(int argc, VORNNode** argv);
VORNNode* ActionScriptIsSensitiveFor(int argc, VORNNode** argv);
VORNNode* ActionScriptGetValidClasses(int argc, VORNNode** argv);
VORNNode* ActionScriptGetUserName(int argc, VORNNode** argv);
VORNNode* ActionScriptGetHintText(int argc, VORNNode** argv);
VORNNode* ActionScriptGetGroupName(int argc, VORNNode** argv);
VORNNode* ScriptTYRNGetAction(int argc, VORNNode** argv);
VORNNode* ScriptTYRNGetActions(int argc, VORNNode** argv);
VORNNode* ScriptObjectAction(int argc, VORNNode** argv);
