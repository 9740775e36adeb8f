// Actions: the named user commands of the application. An action carries
// what menus, tool bars, pop-up menus, scripts and automation clients need
// to show and run a command (label, hint, icon, accelerator, the classes
// of objects it applies to, its sensitivity and pressed-state rules) and,
// once the application has bound one, the handler that does the work.
// Items never call handlers themselves: they are made through the action
// and run it when selected, after the action has checked that it is
// sensitive for the item's target.
#pragma once

#include <cstdio>

#include "base/render/objects/tyrnobject.h"
#include "cv/mapmodel/scriptvalues.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class TYRNAction;
class WUXElement;
class WUXParent;
class WUXResList;
class XOMBag;
class YXTButconBar;

typedef char** StringList;

// Runs the command: (action, target or null, count, values) -> a new value
// or null, which the caller frees with FreeValueNode.
typedef VORNNode* (*TYRNActionHandler)(TYRNAction* action, TYRNObject* target, int argc, VORNNode** argv);
// Non-zero when the action may run now for the target.
typedef int (*TYRNActionSensitivity)(TYRNAction* action, TYRNObject* target);

// The most values an item made by an action carries.
enum { TYRN_ACTION_MAX_ARGS = 256 };

class ZYQ_API TYRNAction : public TYRNObject {
 public:
  // From a definition node (its "InstanceInfo"); a null node gives an
  // action with no fields set.
  TYRNAction(TYRNObject* parent, const char* name, const PTNSubTree* definition);
  ~TYRNAction() override;

  const char* GetClassName() const override { return "TYRNAction"; }
  void Dump(FILE* file) const override;
  int Serialize(PTNSubTree* instanceInfo) const override;

  int IsValidFor(TYRNObject* target);
  int IsSensitiveFor(TYRNObject* target);

  StringList GetValidClassesRef() const { return ppszClasses; }
  const char* GetUserNameRef() const { return pszUserName; }
  const char* GetHintTextRef() const { return pszHintText; }
  const char* GetGroupNameRef() const { return pszGroupName; }
  const char* GetPreconditionRef() const { return pszPrecondition; }
  const char* GetStateConditionRef() const { return mpszStateCondition; }
  const char* GetIconRef() const { return pszIcon; }
  const char* GetArgumentsRef() const { return pszArguments; }
  const char* GetFullPathRef() const { return pszFullPath; }
  const char* GetOptionsRef() const { return pszOptions; }
  int IsUserDefined() const { return bUserDefined; }
  char GetMnemonic() const { return cMnemonic; }
  void SetMnemonic(char mnemonic) { cMnemonic = mnemonic; }
  char GetAccelerator() const { return cAccelerator; }
  int GetModifier() const { return nModifier; }
  TYRNActionHandler GetHandler() const { return pfnHandler; }
  TYRNActionSensitivity GetSensitivityFunction() const { return pfnSensitivity; }
  void SetHandlers(TYRNActionHandler handler, TYRNActionSensitivity sensitivity) {
    pfnHandler = handler;
    pfnSensitivity = sensitivity;
  }

  // The modifier's name and, with a key, "+" and the key; null when
  // neither is set. Key-only texts are the key alone.
  const char* GetAcceleratorText() const;
  // Reads a text of that form: the first part sets the modifier ("Shift",
  // "Alt", "Ctrl", case ignored; others leave it), the first character of
  // a second part the key.
  void SetAcceleratorText(const char* text);
  // Each replaces the stored copy and answers the new one.
  const char* SetHintText(const char* text);
  // The caption the action's items show.
  const char* SetUserName(const char* text);
  const char* SetArguments(const char* text);
  const char* SetIcon(const char* text);

  // Null, calling nothing, when the action is not sensitive for the
  // target. With an error flag, errors are trappable while the handler
  // runs and the flag tells whether the handler left an error number.
  VORNNode* Invoke(TYRNObject* target, int argc, VORNNode** argv, int* errorFlag = nullptr);
  static VORNNode* InvokeIfSensitive(TYRNAction* action, TYRNObject* target, int argc, VORNNode** argv);

  // Items that run the action when selected; the caller places and owns
  // them. Null when the toolkit cannot make the item or more than
  // TYRN_ACTION_MAX_ARGS values are given.
  WUXElement* CreateMenuItem(WUXParent* parent, TYRNObject* target, int argc = 0, VORNNode** argv = nullptr);
  WUXElement* CreateCheckBox(WUXParent* parent, TYRNObject* target, int argc = 0, VORNNode** argv = nullptr);
  WUXElement* CreatePopupItem(WUXParent* parent, TYRNObject* target, int argc = 0, VORNNode** argv = nullptr);
  // The bar's definition "<bar>-<action>"; resources come first.
  XOMEvObject* CreateButtonDefinition(YXTButconBar* bar, const WUXResList* resources, int argc = 0,
                                      VORNNode** argv = nullptr);
  XOMEvObject* FindButtonDefinition(YXTButconBar* bar) const;

 private:
  friend ZYQ_API TYRNAction* DuplicateAction(const TYRNAction* source);
  enum { kMenuItem, kCheckBox, kPopupItem };
  void ReadDefinition(const PTNSubTree* node);
  WUXElement* CreateItem(int kind, WUXParent* parent, TYRNObject* target, int argc, VORNNode** argv);
  // Registers the item with the tracker when a rule applies.
  void Track(XOMEvObject* element, int withState, TYRNObject* target);
  // Installs the activation and the release of the invocation.
  int Attach(XOMEvObject* element, int code, TYRNObject* target, int argc, VORNNode** argv);

  char* pszUserName = nullptr;
  char* pszHintText = nullptr;
  char* pszHelpTopic = nullptr;
  char* pszIcon = nullptr;
  char* pszArguments = nullptr;
  char* pszPrecondition = nullptr;
  char* mpszStateCondition = nullptr;
  char* pszGroupName = nullptr;
  StringList ppszClasses = nullptr;
  char cMnemonic = 0;
  char cAccelerator = 0;
  int nModifier = 0;
  int bUserDefined = 0;
  char* pszFullPath = nullptr;
  char* pszOptions = nullptr;
  TYRNActionHandler pfnHandler = nullptr;
  TYRNActionSensitivity pfnSensitivity = nullptr;
};

// A parentless copy named "copy_of_<name>" without handlers; null for null.
ZYQ_API TYRNAction* DuplicateAction(const TYRNAction* source);

// What an item made by an action keeps for its life: the target and
// copies of the values (entries may be null).
struct ZYQ_API ActionInvocation {
  TYRNObject* target;
  int count;
  VORNNode** values;
};
// Null when the action name is missing. Values other than integers,
// numbers, strings and object pointers become null entries.
ZYQ_API ActionInvocation* MakeActionInvocation(const char* actionName, TYRNObject* target, int argc, VORNNode** argv);
ZYQ_API void FreeActionInvocation(ActionInvocation* invocation);
// The activation callback of every item: the action as the callback's
// target, the invocation as its data.
ZYQ_API void ActionItemActivated(XOMEvent* event);

// The toolkit's menu items, check boxes, pop-up items and tool-button
// definitions, installed by the widget layer; an entry left null makes
// nothing. loadIcon answers a new image recoloured for a menu (forButton
// 0) or a button bar, or null when the icon cannot be loaded.
struct TYRNActionItemFactory {
  WUXElement* (*menuItem)(WUXParent* parent, const char* name, const WUXResList& resources);
  WUXElement* (*checkBox)(WUXParent* parent, const char* name, const WUXResList& resources);
  WUXElement* (*popupItem)(WUXParent* parent, const char* name, const WUXResList& resources);
  XOMEvObject* (*buttonDefinition)(YXTButconBar* bar, const char* name, const WUXResList& resources);
  XOMEvObject* (*findButtonDefinition)(YXTButconBar* bar, const char* name);
  const char* (*barName)(YXTButconBar* bar);
  void* (*loadIcon)(const char* name, int forButton);
  void (*releaseIcon)(void* image);
};
ZYQ_API const TYRNActionItemFactory* TYRNSetActionItemFactory(const TYRNActionItemFactory* factory);
// The installed factory, or null; other item makers of the program share it.
const TYRNActionItemFactory* TYRNGetActionItemFactory();

// The sensitivity tracker of the current project's main viewer window,
// installed by the viewer; without one, rules are never met and items are
// not registered.
struct TYRNActionTracker {
  // The current tracker, or null.
  void* (*current)();
  int (*evaluate)(void* tracker, const char* rule);
  void (*registerItem)(void* tracker, XOMEvObject* element, const char* rule, TYRNActionSensitivity sensitivity,
                       TYRNAction* action, TYRNObject* target);
};
ZYQ_API const TYRNActionTracker* TYRNSetActionTracker(const TYRNActionTracker* tracker);

// The handlers that user-defined actions get by the prefix of their name:
// "EXEC" an external program, "VORN" a script file. Installed by the
// application; null entries bind nothing.
struct TYRNUserActionHandlers {
  TYRNActionHandler externalProgram;
  TYRNActionHandler scriptFile;
};
ZYQ_API const TYRNUserActionHandlers* TYRNSetUserActionHandlers(const TYRNUserActionHandlers* handlers);
