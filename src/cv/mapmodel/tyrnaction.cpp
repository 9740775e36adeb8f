// Actions at work: construction from their definition, the sensitivity and validity queries, running a handler
// with its invocation, tracking, and making menu items, check boxes, pop-up items and tool bar buttons.
#include "cv/mapmodel/tyrnaction.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/textutil.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "wux/element.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/yxt/yxtresources.h"

namespace {

// The three tables are borrowed: the setters at the end of the file store the bare pointer, so an
// installed table must stay alive until another replaces it. Null means that nothing is installed.
const TYRNActionItemFactory* gFactory = nullptr;
const TYRNActionTracker* gTracker = nullptr;
const TYRNUserActionHandlers* gUserHandlers = nullptr;

// Menu and pop-up items without an image say so, so that the toolkit
// leaves no room for one.
const int kNoImageKey = 91;
// Both codes lead to ActionItemActivated. Menu items, check boxes and pop-up items are attached
// with the first, tool bar definitions with the second.
const int kSelectCode = 213;
const int kButconSelectCode = 614;

// The old string is freed before the new one is copied, so text must not point into the field's
// present value.
void Replace(char** field, const char* text) {
  std::free(*field);
  *field = IMPCopyText(text);
}

// A non-null answer also proves that gTracker is set; IsSensitiveFor and Track rely on this when
// they follow gTracker without testing it again.
void* CurrentTracker() { return gTracker && gTracker->current ? gTracker->current() : nullptr; }

// Attach installs this for the element's destroy event, which ties the life of the invocation to
// that of its item.
void FreeInvocationCB(XOMEvent* event) { FreeActionInvocation(static_cast<ActionInvocation*>(event->GetUserData())); }

}  // namespace

// ---- construction ----

TYRNAction::TYRNAction(TYRNObject* parent, const char* name, const PTNSubTree* definition) : TYRNObject(parent, name) {
  // No creation function is given here, unlike TYRNMap, which passes its CreateFromTree.
  mcRegisterTYRNClass("TYRNAction", "TYRNObject", nullptr);
  if (definition) ReadDefinition(definition);
}

// A key that is absent leaves its field as it was, so a sparse definition is valid. The user name
// has to be read before the hint falls back to it, and the path, the options and the handler are
// looked at only when the UserDefined key exists.
void TYRNAction::ReadDefinition(const PTNSubTree* node) {
  auto has = [node](const char* key) { return node->GetChild(key) != nullptr; };
  auto text = [&](const char* key, char** field) {
    if (has(key)) Replace(field, node->GetChildAsString(key));
  };
  text("UserName", &pszUserName);
  text("Hint", &pszHintText);
  text("HelpTopic", &pszHelpTopic);
  text("Icon", &pszIcon);
  text("Arguments", &pszArguments);
  text("Precondition", &pszPrecondition);
  text("StateCondition", &mpszStateCondition);
  text("GroupName", &pszGroupName);
  if (has("Classes")) {
    // The action keeps a list of its own, because the destructor destroys it independently of the
    // definition node.
    DestroyStringList(ppszClasses);
    ppszClasses = DuplicateStringList(node->GetChildAsStringList("Classes"));
  }
  if (has("Mnemonic")) cMnemonic = node->GetChildAsChar("Mnemonic");
  if (has("Accelerator")) cAccelerator = node->GetChildAsChar("Accelerator");
  if (has("Modifier")) nModifier = node->GetChildAsInteger("Modifier");
  // The fallback is a second copy, not a shared pointer: both fields are freed separately.
  if (!has("Hint")) Replace(&pszHintText, pszUserName);
  // The presence of the key opens the rest, not its value: a definition with UserDefined 0 still
  // gets its path, its options and possibly a handler.
  if (!has("UserDefined")) return;
  bUserDefined = node->GetChildAsInteger("UserDefined");
  text("FullPath", &pszFullPath);
  text("Options", &pszOptions);
  const char* name = GetNameRef();
  // The handler is chosen once, while the action is built. The application must therefore install
  // its handlers before it reads definitions; actions made earlier stay unbound until SetHandlers
  // is called.
  if (!gUserHandlers || !name) return;
  // Only the first four characters count and case is ignored, so "exec_viewer" gets the external
  // program handler. If that entry is null the action stays unbound, since such a name cannot
  // match the second prefix.
  if (strncasecmp(name, "EXEC", 4) == 0 && gUserHandlers->externalProgram)
    pfnHandler = gUserHandlers->externalProgram;
  else if (strncasecmp(name, "VORN", 4) == 0 && gUserHandlers->scriptFile)
    pfnHandler = gUserHandlers->scriptFile;
}

TYRNAction::~TYRNAction() {
  ::DebugOver(2, "~TYRNAction( %s )\n\tPrecondition = %s\n", GetNameRef() ? GetNameRef() : "",
              pszPrecondition ? pszPrecondition : "NULL");
  // Each text field the action owns has to be in this list. A new one must be added here as well
  // as in DuplicateAction, or it leaks or is missing from copies.
  for (char** field : {&pszUserName, &pszHintText, &pszHelpTopic, &pszIcon, &pszArguments, &pszPrecondition,
                       &mpszStateCondition, &pszGroupName, &pszFullPath, &pszOptions})
    std::free(*field);
  DestroyStringList(ppszClasses);
}

// The null definition skips ReadDefinition, so the fields of the copy start out null and can be
// assigned without freeing anything. The handler and the sensitivity function are not carried
// over; whoever uses the copy has to call SetHandlers.
TYRNAction* DuplicateAction(const TYRNAction* source) {
  if (!source) return nullptr;
  auto* copy = new TYRNAction(nullptr, MkName("copy_of_%s", source->GetNameRef() ? source->GetNameRef() : ""), nullptr);
  copy->pszUserName = IMPCopyText(source->pszUserName);
  copy->pszHintText = IMPCopyText(source->pszHintText);
  copy->pszHelpTopic = IMPCopyText(source->pszHelpTopic);
  copy->pszIcon = IMPCopyText(source->pszIcon);
  copy->pszArguments = IMPCopyText(source->pszArguments);
  copy->pszPrecondition = IMPCopyText(source->pszPrecondition);
  copy->mpszStateCondition = IMPCopyText(source->mpszStateCondition);
  copy->pszGroupName = IMPCopyText(source->pszGroupName);
  copy->ppszClasses = DuplicateStringList(source->ppszClasses);
  copy->cMnemonic = source->cMnemonic;
  copy->cAccelerator = source->cAccelerator;
  copy->nModifier = source->nModifier;
  copy->bUserDefined = source->bUserDefined;
  if (source->bUserDefined) {
    copy->pszFullPath = IMPCopyText(source->pszFullPath);
    copy->pszOptions = IMPCopyText(source->pszOptions);
  }
  return copy;
}

void TYRNAction::Dump(FILE* file) const {
  if (!file) return;
  std::fprintf(file, "pszUserName: %s\n", pszUserName ? pszUserName : "");
  std::fprintf(file, "pszHintText: %s\n", pszHintText ? pszHintText : "");
  const struct {
    const char* label;
    const char* value;
  } optional[] = {{"pszHelpTopic", pszHelpTopic},
                  {"pszIcon", pszIcon},
                  {"pszArguments", pszArguments},
                  {"pszPrecondition", pszPrecondition},
                  {"mpszStateCondition", mpszStateCondition}};
  // Unlike the user name and the hint, which are printed even when empty, these lines appear only
  // for fields that are set.
  for (const auto& o : optional)
    if (o.value) std::fprintf(file, "%s: %s\n", o.label, o.value);
}

// Writes the keys that ReadDefinition reads, leaving out empty texts and zero numbers. UserName
// and Hint are written even when empty, so a tree made here does not trigger the fallback from
// hint to user name. Handlers are not stored.
int TYRNAction::Serialize(PTNSubTree* node) const {
  node->AddChild(new PTNString("UserName", pszUserName ? pszUserName : ""));
  node->AddChild(new PTNString("Hint", pszHintText ? pszHintText : ""));
  const struct {
    const char* key;
    const char* value;
  } texts[] = {{"HelpTopic", pszHelpTopic},
               {"Icon", pszIcon},
               {"Arguments", pszArguments},
               {"Precondition", pszPrecondition},
               {"StateCondition", mpszStateCondition},
               {"GroupName", pszGroupName}};
  for (const auto& t : texts)
    if (!LSCIsEmptyString(t.value)) node->AddChild(new PTNString(t.key, t.value));
  if (cMnemonic) node->AddChild(new PTNChar("Mnemonic", cMnemonic));
  if (cAccelerator) node->AddChild(new PTNChar("Accelerator", cAccelerator));
  if (nModifier) node->AddChild(new PTNInteger("Modifier", nModifier));
  if (ppszClasses) node->AddChild(new PTNStringList("Classes", ppszClasses));
  // A non-zero flag of whatever value is written as 1. Path and options are dropped for an action
  // that is not user-defined, just as DuplicateAction drops them.
  if (bUserDefined) {
    node->AddChild(new PTNInteger("UserDefined", 1));
    if (!LSCIsEmptyString(pszFullPath)) node->AddChild(new PTNString("FullPath", pszFullPath));
    if (!LSCIsEmptyString(pszOptions)) node->AddChild(new PTNString("Options", pszOptions));
  }
  return 1;
}

// ---- queries ----

int TYRNAction::IsValidFor(TYRNObject* target) {
  // An empty entry in the class list is what permits running without a target. With the list {"",
  // "TYRNMapArea"} the action is valid both for no target and for a map area.
  if (!target) return FindEntryInStringList(ppszClasses, "") >= 0;
  if (!ppszClasses) {
    ::Debug("TYRNAction Error: Classes StringList not specified for %s action!\n", pszUserName ? pszUserName : "");
    return 0;
  }
  // The list ends with a null pointer. Empty entries are skipped, since they speak only for the
  // missing target, and one matching class is enough.
  for (char** entry = ppszClasses; *entry; ++entry)
    if (**entry && target->Verify(*entry)) return 1;
  return 0;
}

// Three gates must all open: the class list, the precondition text and the bound function. A
// precondition without a current tracker counts as not met. The function runs last, so it may
// count on a target that is null or passed the class list.
int TYRNAction::IsSensitiveFor(TYRNObject* target) {
  if (!IsValidFor(target)) return 0;
  if (pszPrecondition) {
    void* tracker = CurrentTracker();
    if (!tracker || !gTracker->evaluate || !gTracker->evaluate(tracker, pszPrecondition)) return 0;
  }
  if (pfnSensitivity && !pfnSensitivity(this, target)) return 0;
  return 1;
}

const char* TYRNAction::GetAcceleratorText() const {
  // The index is a sum of Shift 1, Alt 2 and Ctrl 4. Modifier 5 with key 'S' gives "Shift+Ctrl+S";
  // values outside 1 to 6 show no modifier.
  static const char* const kModifiers[] = {nullptr, "Shift", "Alt", "Shift+Alt", "Ctrl", "Shift+Ctrl", "Ctrl+Alt"};
  const char* modifier = nModifier > 0 && nModifier < 7 ? kModifiers[nModifier] : nullptr;
  if (!cAccelerator) return modifier;
  if (!modifier) return MkName("%c", cAccelerator);
  return MkName("%s+%c", modifier, cAccelerator);
}

// "Ctrl+S" sets modifier 4 and key 'S'; "Alt" sets modifier 2 and keeps the key. A text without a
// plus does not change the key. The modifier is replaced, not combined with the former one.
void TYRNAction::SetAcceleratorText(const char* text) {
  if (!text) return;
  const char* plus = std::strchr(text, '+');
  const std::string first(text, plus ? static_cast<size_t>(plus - text) : std::strlen(text));
  if (!first.empty()) {
    static const struct {
      const char* name;
      int value;
    } kNames[] = {{"Shift", 1}, {"Alt", 2}, {"Ctrl", 4}};
    for (const auto& n : kNames)
      if (IMPSameName(first.c_str(), n.name)) nModifier = n.value;
  }
  // A plus at the end of the text, or one followed by another plus, leaves the key as it was.
  if (plus && plus[1] && plus[1] != '+') cAccelerator = plus[1];
}

const char* TYRNAction::SetHintText(const char* text) {
  Replace(&pszHintText, text);
  return pszHintText;
}

// The pointer handed back belongs to the action and is good until the next set or the action's
// end. Like its neighbours, this setter sends no event and does not touch items already made.
const char* TYRNAction::SetUserName(const char* text) {
  Replace(&pszUserName, text);
  return pszUserName;
}

const char* TYRNAction::SetArguments(const char* text) {
  Replace(&pszArguments, text);
  return pszArguments;
}

const char* TYRNAction::SetIcon(const char* text) {
  Replace(&pszIcon, text);
  return pszIcon;
}

// ---- running ----

VORNNode* TYRNAction::Invoke(TYRNObject* target, int argc, VORNNode** argv, int* errorFlag) {
  // A refused call returns before the error flag is written, so the caller must give the flag a
  // value beforehand.
  if (!IsSensitiveFor(target)) return nullptr;
  auto run = [&]() -> VORNNode* {
    // A bound handler wins. Without one the target is asked to carry out the action by its name,
    // and with neither the result is null.
    if (pfnHandler) return pfnHandler(this, target, argc, argv);
    if (target) return static_cast<VORNNode*>(target->Action(GetNameRef(), argc, reinterpret_cast<void**>(argv)));
    return nullptr;
  };
  if (!errorFlag) return run();
  // Put back by hand rather than by a scoped owner: when the handler's
  // error unwinds to an outer trap, releasing that trap already gives the
  // flag its value outside it, which a restore on the way out would undo.
  const int former = IMPFatal(0);
  // Clears a number left by earlier work, which would otherwise be reported as this handler's
  // error.
  IMPSetErrno(0);
  VORNNode* result = run();
  IMPFatal(former);
  *errorFlag = IMPErrno() != 0 ? 1 : 0;
  return result;
}

// Invoke repeats the sensitivity check, so a bound sensitivity function runs twice for one
// selection and must not have side effects. No error flag is passed: errors follow the setting of
// the surrounding code.
VORNNode* TYRNAction::InvokeIfSensitive(TYRNAction* action, TYRNObject* target, int argc, VORNNode** argv) {
  if (!action || !action->IsSensitiveFor(target)) return nullptr;
  return action->Invoke(target, argc, argv);
}

// ---- items ----

ActionInvocation* MakeActionInvocation(const char* actionName, TYRNObject* target, int argc, VORNNode** argv) {
  // The name is only tested, not kept. A negative count is taken as zero, and zeroed memory makes
  // the values pointer null in that case.
  if (!actionName) return nullptr;
  auto* invocation = static_cast<ActionInvocation*>(std::calloc(1, sizeof(ActionInvocation)));
  invocation->target = target;
  invocation->count = argc > 0 ? argc : 0;
  if (invocation->count)
    invocation->values =
        static_cast<VORNNode**>(std::calloc(static_cast<size_t>(invocation->count), sizeof(VORNNode*)));
  for (int i = 0; i < invocation->count; ++i) {
    const VORNNode* value = argv ? argv[i] : nullptr;
    // A string list leaves its slot null instead of closing the gap, so later values keep their
    // positions: 5, a list and "a" become 5, null and "a".
    if (value && value->kind != VORN_STRINGLIST) invocation->values[i] = CopyValueNode(value);
  }
  return invocation;
}

// Releases the copied values but not the target, which the invocation merely refers to.
void FreeActionInvocation(ActionInvocation* invocation) {
  if (!invocation) return;
  for (int i = 0; i < invocation->count; ++i) FreeValueNode(invocation->values[i]);
  std::free(invocation->values);
  std::free(invocation);
}

void ActionItemActivated(XOMEvent* event) {
  TYRNRegistry* registry = GetTYRNRegistry();
  // The item may outlive its action too, so the registry is asked before the pointer is used as
  // one.
  if (!registry->Verify(event->GetTarget(), "TYRNAction")) return;
  auto* action = static_cast<TYRNAction*>(static_cast<TYRNObject*>(event->GetTarget()));
  const auto* invocation = static_cast<const ActionInvocation*>(event->GetUserData());
  TYRNObject* target = invocation ? invocation->target : nullptr;
  // An item may outlive the object it was made for; it then runs nothing.
  if (target && !registry->Verify(target, nullptr)) return;
  VORNNode* copies[TYRN_ACTION_MAX_ARGS] = {};
  const int count = invocation ? invocation->count : 0;
  // The handler gets copies, so the item offers the same values at its next selection. The count
  // stays within the fixed array because item making refuses longer lists. The invocation is not
  // read after the run, as a handler that destroys the item frees it.
  for (int i = 0; i < count; ++i) copies[i] = CopyValueNode(invocation->values[i]);
  // Nothing takes the result of a command started from an item, and by the handler's contract the
  // caller has to free it.
  FreeValueNode(TYRNAction::InvokeIfSensitive(action, target, count, count ? copies : nullptr));
  for (int i = 0; i < count; ++i) FreeValueNode(copies[i]);
}

// The action travels as the callback's target and the invocation as its data, as
// ActionItemActivated expects. An action without a name gets no invocation and runs without target
// and values.
int TYRNAction::Attach(XOMEvObject* element, int code, TYRNObject* target, int argc, VORNNode** argv) {
  ActionInvocation* invocation = MakeActionInvocation(GetNameRef(), target, argc, argv);
  element->AddCallback(code, ActionItemActivated, EvImmediate, this, invocation);
  if (invocation) element->AddCallback(WObjectDestroyEvent::Code, FreeInvocationCB, EvImmediate, nullptr, invocation);
  return 1;
}

namespace {

// An item with neither a handler nor a target to ask would do nothing at
// all when chosen: it is greyed until a handler is bound.
int RunnableAndSensitive(TYRNAction* action, TYRNObject* target) {
  if (!action->GetHandler() && !target) return 0;
  // Asked for at each check, so handlers bound after the item was made take effect. An item that
  // was bound from the start is registered with the function it had then.
  TYRNActionSensitivity own = action->GetSensitivityFunction();
  return !own || own(action, target);
}

}  // namespace

void TYRNAction::Track(XOMEvObject* element, int withState, TYRNObject* target) {
  // An action without a rule text that can tell whether it may run greys
  // its items while it may not; one that could do nothing at all greys
  // them for good, or while its rules are followed.
  const bool unbound = !pfnHandler && !target;
  // A state rule counts only for elements that show a pressed state: with nothing but a
  // StateCondition a check box is registered and a menu item is not.
  if (!pszPrecondition && !(withState && mpszStateCondition) && !pfnSensitivity) {
    if (auto* item = dynamic_cast<WUXElement*>(element); item && unbound) item->SetSensitive(0);
    return;
  }
  // Registration is tried once. An item made while there is no current tracker is not registered
  // later.
  void* tracker = CurrentTracker();
  if (!tracker || !gTracker->registerItem) return;
  // The rule may be null when a state rule or a function alone caused the registration. The state
  // rule is not passed; it can be read from the action.
  gTracker->registerItem(tracker, element, pszPrecondition, unbound ? RunnableAndSensitive : pfnSensitivity, this,
                         target);
}

namespace {

// An item's values are copied into a fixed array when it is selected, so
// more than that array holds are refused when the item is made.
int TooManyValues(const TYRNAction* action, int argc) {
  if (argc <= TYRN_ACTION_MAX_ARGS) return 0;
  DebugOver(1, "<TYRNAction[%s]> %d values refused, at most %d\n", action->GetNameRef(), argc, TYRN_ACTION_MAX_ARGS);
  return 1;
}

void AddKeys(WUXResList* resources, const char* label, int modifier, char accelerator, char mnemonic) {
  resources->AddPtr(wuxText, const_cast<char*>(label));
  if (modifier) resources->AddInt(wuxAcceleratorModifiers, modifier);
  if (accelerator) resources->AddInt(wuxAccelerator, accelerator);
  if (mnemonic) resources->AddInt(wuxMnemonic, mnemonic);
}

}  // namespace

WUXElement* TYRNAction::CreateItem(int kind, WUXParent* parent, TYRNObject* target, int argc, VORNNode** argv) {
  if (!gFactory || TooManyValues(this, argc)) return nullptr;
  // Menu and pop-up items show the icon, check boxes never do; check boxes
  // follow the pressed-state rule as well.
  static const struct {
    WUXElement* (*TYRNActionItemFactory::*maker)(WUXParent*, const char*, const WUXResList&);
    const char* suffix;
    int withImage;
  } kKinds[] = {{&TYRNActionItemFactory::menuItem, "MI", 1},
                {&TYRNActionItemFactory::checkBox, "CB", 0},
                {&TYRNActionItemFactory::popupItem, "PI", 1}};
  // The kind is used as an index, so the rows above must keep the order of the enumeration
  // kMenuItem, kCheckBox, kPopupItem.
  const auto& k = kKinds[kind];
  if (!(gFactory->*k.maker)) return nullptr;
  WUXResList resources;
  AddKeys(&resources, pszUserName, nModifier, cAccelerator, cMnemonic);
  void* image = nullptr;
  if (k.withImage) {
    if (pszIcon && gFactory->loadIcon) image = gFactory->loadIcon(pszIcon, 0);
    if (image)
      resources.AddPtr(wuxImage, image);
    else
      resources.AddInt(kNoImageKey, 1);
  }
  // The suffix keeps the names apart: an action "Open" gives "OpenMI", "OpenCB" and "OpenPI".
  WUXElement* item = (gFactory->*k.maker)(parent, MkName("%s%s", GetNameRef(), k.suffix), resources);
  // The item keeps its own copy of the image.
  if (image && gFactory->releaseIcon) gFactory->releaseIcon(image);
  if (!item) return nullptr;
  // Only pop-up items get the full check, class list included, when they are made. For the others
  // Track sets up the greying, and each selection is checked again anyway.
  if (kind == kPopupItem) item->SetSensitive(IsSensitiveFor(target));
  Attach(item, kSelectCode, target, argc, argv);
  Track(item, kind == kCheckBox, target);
  return item;
}

WUXElement* TYRNAction::CreateMenuItem(WUXParent* parent, TYRNObject* target, int argc, VORNNode** argv) {
  return CreateItem(kMenuItem, parent, target, argc, argv);
}

WUXElement* TYRNAction::CreateCheckBox(WUXParent* parent, TYRNObject* target, int argc, VORNNode** argv) {
  return CreateItem(kCheckBox, parent, target, argc, argv);
}

WUXElement* TYRNAction::CreatePopupItem(WUXParent* parent, TYRNObject* target, int argc, VORNNode** argv) {
  return CreateItem(kPopupItem, parent, target, argc, argv);
}

XOMEvObject* TYRNAction::CreateButtonDefinition(YXTButconBar* bar, const WUXResList* resources, int argc,
                                                VORNNode** argv) {
  if (!gFactory || !gFactory->buttonDefinition || TooManyValues(this, argc)) return nullptr;
  WUXResList list;
  // The caller's resources go in first and the action's own entries follow them.
  if (resources) list.AddResList(*resources);
  AddKeys(&list, pszUserName, nModifier, cAccelerator, cMnemonic);
  if (pszHintText) list.AddPtr(wuxHintText, pszHintText);
  if (pszGroupName) list.AddPtr(YXTResGroup, pszGroupName);
  if (pszIcon) {
    // The definition owns the image from here on.
    void* image = gFactory->loadIcon ? gFactory->loadIcon(pszIcon, 1) : nullptr;
    if (image)
      list.AddPtr(wuxImage, image);
    else
      ::Debug("<TYRNAction[%s]> %s: %s\n", GetNameRef(), NLSLookup("@TYRNAction-MissingIcon:List of Missing Icons"),
              pszIcon);
  }
  // FindButtonDefinition builds the same "<bar>-<action>" name; the two must change together or
  // definitions are no longer found.
  const char* barName = gFactory->barName ? gFactory->barName(bar) : nullptr;
  XOMEvObject* definition =
      gFactory->buttonDefinition(bar, MkName("%s-%s", barName ? barName : "", GetNameRef()), list);
  if (!definition) return nullptr;
  // Buttons carry no target, so an action runs from a bar only if its class list has an empty
  // entry.
  Attach(definition, kButconSelectCode, nullptr, argc, argv);
  Track(definition, 1, nullptr);
  return definition;
}

XOMEvObject* TYRNAction::FindButtonDefinition(YXTButconBar* bar) const {
  if (!bar || !gFactory || !gFactory->findButtonDefinition) return nullptr;
  const char* barName = gFactory->barName ? gFactory->barName(bar) : nullptr;
  return gFactory->findButtonDefinition(bar, MkName("%s-%s", barName ? barName : "", GetNameRef()));
}

// ---- seams ----

const TYRNActionItemFactory* TYRNSetActionItemFactory(const TYRNActionItemFactory* factory) {
  // The former table is handed back so that a caller can put it back later. Items already made are
  // not affected.
  const TYRNActionItemFactory* former = gFactory;
  gFactory = factory;
  return former;
}

const TYRNActionItemFactory* TYRNGetActionItemFactory() { return gFactory; }

// Takes effect at once for precondition checks, while items registered earlier are not moved to
// the new tracker.
const TYRNActionTracker* TYRNSetActionTracker(const TYRNActionTracker* tracker) {
  const TYRNActionTracker* former = gTracker;
  gTracker = tracker;
  return former;
}

const TYRNUserActionHandlers* TYRNSetUserActionHandlers(const TYRNUserActionHandlers* handlers) {
  const TYRNUserActionHandlers* former = gUserHandlers;
  gUserHandlers = handlers;
  return former;
}
