/*
 * Checks actions: named commands read from a parse tree that decide whether they apply to a
 * target, run a handler and make menu items, check boxes and buttons for themselves. Most tests
 * build an action from tree leaves, give it handlers and then ask, invoke or store it. The item
 * tests put a recording factory in place of the toolkit and send select events to the elements it
 * made. Handlers are plain functions, so they report through static members, which a test has to
 * clear before it counts. Factories, user handlers and error settings are global, and the tests
 * put back what they found.
 */
#include "cv/mapmodel/tyrnaction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../wux/recording.h"
#include "actiontestsupport.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "testsupport.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace tyrnaction_test {

namespace {

// Fixed answers for the sensitivity function, to separate its say from that of the class list and
// the precondition.
int SensitivityOff(TYRNAction*, TYRNObject*) { return 0; }
int SensitivityOn(TYRNAction*, TYRNObject*) { return 1; }

// Validity asks whether the target fits the class list; sensitivity asks for validity and then for
// the precondition and the sensitivity function. So a denied rule gives valid 1 and sensitive 0,
// but no row has 0 and 1.
TEST(TYRNAction, ValidityAndSensitivity) {
  enum Target { kNone, kBase, kDerived };
  struct Case {
    const char* what;
    std::vector<const char*> classes;  // {"-"}: no list at all
    Target target;
    const char* precondition;
    int tracker;  // -1 none, else its answer
    TYRNActionSensitivity sensitivity;
    int valid;
    int sensitive;
  };
  // The empty class name stands for having no target: it admits a null target and refuses an
  // object. Other names match the object's class or a base of it, in any case of letters, so
  // "testbase" admits a TestDerived.
  const Case cases[] = {
      {"only the empty class, no target", {""}, kNone, nullptr, -1, nullptr, 1, 1},
      {"only the empty class, an object", {""}, kBase, nullptr, -1, nullptr, 0, 0},
      {"base class, derived object", {"TestBase"}, kDerived, nullptr, -1, nullptr, 1, 1},
      {"derived class, base object", {"TestDerived"}, kBase, nullptr, -1, nullptr, 0, 0},
      {"a class, no target", {"TestBase"}, kNone, nullptr, -1, nullptr, 0, 0},
      {"later entry matches", {"Other", "testbase"}, kDerived, nullptr, -1, nullptr, 1, 1},
      {"no classes list", {"-"}, kDerived, nullptr, -1, nullptr, 0, 0},
      {"precondition without tracker", {""}, kNone, "HasProject", -1, nullptr, 1, 0},
      {"precondition the tracker denies", {""}, kNone, "HasProject", 0, nullptr, 1, 0},
      {"precondition the tracker grants", {""}, kNone, "HasProject", 1, nullptr, 1, 1},
      {"sensitivity function says no", {""}, kNone, nullptr, -1, SensitivityOff, 1, 0},
      {"sensitivity function says yes", {""}, kNone, nullptr, -1, SensitivityOn, 1, 1},
  };
  TYRNOwned<TestBase> ownedBase(new TestBase);
  TYRNOwned<TestDerived> ownedDerived(new TestDerived);
  TestBase& base = *ownedBase;
  TestDerived& derived = *ownedDerived;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<XOMParseTreeNode*> leaves{new PTNString("UserName", "Label")};
    if (std::strcmp(c.classes[0], "-") != 0) leaves.push_back(Classes(c.classes));
    if (c.precondition) leaves.push_back(new PTNString("Precondition", c.precondition));
    auto info = std::make_unique<PTNSubTree>("InstanceInfo");
    for (auto* leaf : leaves) info->AddChild(leaf);
    TYRNOwned<TYRNAction> action(new TYRNAction(nullptr, "Act", info.get()));
    action->SetHandlers(nullptr, c.sensitivity);
    // The tracker is not passed to the action: it takes effect by existing. It ends with its row,
    // so that the next one starts without a tracker again.
    std::unique_ptr<StandInTracker> tracker;
    if (c.tracker >= 0) {
      tracker = std::make_unique<StandInTracker>();
      tracker->answer = c.tracker;
    }
    TYRNObject* target = c.target == kNone ? nullptr : c.target == kBase ? static_cast<TYRNObject*>(&base) : &derived;
    TraceCapture traces(1);
    EXPECT_EQ(action->IsValidFor(target), c.valid);
    EXPECT_EQ(action->IsSensitiveFor(target), c.sensitive);
    // The message names the action by its label, not by its name "Act".
    const bool traced = traces.text().find("TYRNAction Error: Classes StringList not specified for Label action!\n") !=
                        std::string::npos;
    EXPECT_EQ(traced, std::strcmp(c.classes[0], "-") == 0);
    // One evaluation for the two calls above: asking for validity and for sensitivity together
    // consults the rule a single time.
    if (tracker && c.valid) {
      EXPECT_EQ(tracker->evaluated, std::vector<std::string>{c.precondition});
    }
  }
}

TEST(TYRNAction, DefinitionsSerializeAndReadBack) {
  // No hint: the label stands in, and both are written.
  auto plain = MakeAction("Plain", {new PTNString("UserName", "Open"), new PTNString("FullPath", "/bin/true")});
  EXPECT_STREQ(plain->GetHintTextRef(), "Open");
  // A full path counts for user-defined actions. This one has no "UserDefined", so the path is
  // dropped on reading and is not written either.
  EXPECT_EQ(plain->GetFullPathRef(), nullptr);
  PTNSubTree written("InstanceInfo");
  ASSERT_EQ(plain->Serialize(&written), 1);
  EXPECT_STREQ(written.GetChildAsString("UserName"), "Open");
  EXPECT_STREQ(written.GetChildAsString("Hint"), "Open");
  EXPECT_EQ(written.GetChild("FullPath"), nullptr);

  // Every field through Serialize and back into a new action.
  auto full = MakeAction(
      "EXECfull",
      {new PTNString("UserName", "Run"), new PTNString("Hint", "Runs it"), new PTNString("HelpTopic", "run.htm"),
       new PTNString("Icon", "run.xpm"), new PTNString("Arguments", "a b"), new PTNString("Precondition", "A&B"),
       new PTNString("StateCondition", "C"), new PTNString("GroupName", "G"), new PTNChar("Mnemonic", 'R'),
       new PTNChar("Accelerator", 'X'), new PTNInteger("Modifier", 6), Classes({"", "TestBase"}),
       new PTNString("FullPath", "/opt/tool"), new PTNString("Options", "-q"), new PTNInteger("UserDefined", 1)});
  PTNSubTree node("InstanceInfo");
  ASSERT_EQ(full->Serialize(&node), 1);
  TYRNOwned<TYRNAction> back(new TYRNAction(nullptr, "EXECback", &node));
  // Goes through the getters by member pointer, so a text field added to the action needs a line
  // here to be covered.
  for (auto field : {&TYRNAction::GetUserNameRef, &TYRNAction::GetHintTextRef, &TYRNAction::GetGroupNameRef,
                     &TYRNAction::GetPreconditionRef, &TYRNAction::GetStateConditionRef, &TYRNAction::GetIconRef,
                     &TYRNAction::GetArgumentsRef, &TYRNAction::GetFullPathRef, &TYRNAction::GetOptionsRef})
    EXPECT_STREQ((back.get()->*field)(), (full.get()->*field)());
  // The empty entry must survive the round trip, or the action would no longer apply without a
  // target.
  EXPECT_EQ(ListEntries(back->GetValidClassesRef()), (std::vector<std::string>{"", "TestBase"}));
  EXPECT_EQ(back->GetMnemonic(), 'R');
  EXPECT_EQ(back->GetAccelerator(), 'X');
  EXPECT_EQ(back->GetModifier(), 6);
  EXPECT_EQ(back->IsUserDefined(), 1);

  // The copy keeps every field but no handler.
  full->SetHandlers([](TYRNAction*, TYRNObject*, int, VORNNode**) -> VORNNode* { return nullptr; }, SensitivityOn);
  // The copy has no parent, so it belongs to the caller.
  TYRNOwned<TYRNAction> copy(DuplicateAction(full.get()));
  EXPECT_STREQ(copy->GetNameRef(), "copy_of_EXECfull");
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_STREQ(copy->GetFullPathRef(), "/opt/tool");
  EXPECT_STREQ(copy->GetStateConditionRef(), "C");
  EXPECT_EQ(copy->GetModifier(), 6);
  EXPECT_EQ(copy->GetHandler(), nullptr);
  EXPECT_EQ(copy->GetSensitivityFunction(), nullptr);
  EXPECT_EQ(DuplicateAction(nullptr), nullptr);
}

// The two do the same and are told apart by their addresses alone, as the test compares handler
// pointers.
VORNNode* ExternalStandIn(TYRNAction*, TYRNObject*, int, VORNNode**) { return nullptr; }
VORNNode* ScriptStandIn(TYRNAction*, TYRNObject*, int, VORNNode**) { return nullptr; }

// User-defined actions get the application's handler by the prefix of
// their name; the same names without "UserDefined" get none.
TEST(TYRNAction, UserDefinedActionsGetTheirHandlerByPrefix) {
  const TYRNUserActionHandlers handlers{ExternalStandIn, ScriptStandIn};
  // The table is a local of this test, so the former one has to be back before the test returns.
  const TYRNUserActionHandlers* former = TYRNSetUserActionHandlers(&handlers);
  struct Case {
    const char* name;
    int userDefined;
    TYRNActionHandler expected;
  };
  // "EXEC" selects the first handler in any case of letters and "VORN" the second. Other prefixes
  // get none, but the last check shows that such an action, if user-defined, still keeps its full
  // path.
  const Case cases[] = {{"EXECtool", 1, ExternalStandIn}, {"exectool", 1, ExternalStandIn}, {"EXECtool", 0, nullptr},
                        {"VORNscript", 1, ScriptStandIn}, {"MODLmodel", 1, nullptr},        {"Other", 1, nullptr}};
  for (const Case& c : cases) {
    auto info = Info({new PTNString("UserName", c.name), new PTNString("FullPath", "/bin/tool")});
    if (c.userDefined) info->AddChild(new PTNInteger("UserDefined", 1));
    TYRNOwned<TYRNAction> action(new TYRNAction(nullptr, c.name, info.get()));
    EXPECT_EQ(action->GetHandler(), c.expected) << c.name << " " << c.userDefined;
    EXPECT_EQ(action->GetFullPathRef() != nullptr, c.userDefined == 1) << c.name;
  }
  TYRNSetUserActionHandlers(former);
}

// The modifier is a sum of bits: 1 for Shift, 4 for Ctrl and 2 for Alt, written in that order. So
// 5 gives "Shift+Ctrl" and 6 gives "Ctrl+Alt"; with neither modifier nor key there is no text.
TEST(TYRNAction, AcceleratorTexts) {
  struct Get {
    int modifier;
    char key;
    const char* text;
  };
  for (const Get& g : {Get{5, 'S', "Shift+Ctrl+S"}, Get{4, 0, "Ctrl"}, Get{0, 0, nullptr}, Get{6, 'Q', "Ctrl+Alt+Q"},
                       Get{0, 'K', "K"}}) {
    auto action = MakeAction("A", {new PTNInteger("Modifier", g.modifier), new PTNChar("Accelerator", g.key)});
    const char* text = action->GetAcceleratorText();
    if (g.text)
      EXPECT_STREQ(text, g.text) << g.modifier;
    else
      EXPECT_EQ(text, nullptr);
  }
  struct Set {
    const char* text;
    int modifier;
    char key;
  };
  // Each starts from modifier 5 and key 'Z'.
  for (const Set& s : {Set{"Ctrl+P", 4, 'P'}, Set{"Alt", 2, 'Z'}, Set{"Shift+Alt+K", 1, 'A'}, Set{"ctrl+q", 4, 'q'},
                       Set{"Meta+M", 5, 'M'}, Set{"Ctrl+", 4, 'Z'}}) {
    auto action = MakeAction("A", {new PTNInteger("Modifier", 5), new PTNChar("Accelerator", 'Z')});
    action->SetAcceleratorText(s.text);
    EXPECT_EQ(action->GetModifier(), s.modifier) << s.text;
    EXPECT_EQ(action->GetAccelerator(), s.key) << s.text;
  }
}

// Static members, because a handler has no argument through which a test could hand it a place to
// report to.
struct HandlerLog {
  static inline int calls = 0;
  static inline int fatalSeen = -1;
  static inline int errnoToSet = 0;
  static VORNNode* Handler(TYRNAction*, TYRNObject*, int, VORNNode**) {
    ++calls;
    // IMPFatal gives the setting back only while changing it, so the handler sets 0 to learn the
    // current value and then restores it.
    fatalSeen = IMPFatal(0);
    IMPFatal(fatalSeen);
    if (errnoToSet) IMPSetErrno(errnoToSet);
    return NewNumberValue(1);
  }
  // Raises an error instead of giving a result. Under a trap IMPError does not come back, so the
  // return is not reached.
  static VORNNode* Failing(TYRNAction*, TYRNObject*, int, VORNNode**) {
    IMPError(77, IMP_ERROR, "handler failed");
    return nullptr;
  }
};

TEST(TYRNAction, InvokeRunsTheHandlerOrTheTargetsAction) {
  auto action = MakeAction("DoIt", {new PTNString("UserName", "Do"), Classes({"", "TestBase"})});
  TYRNOwned<TestDerived> owned(new TestDerived);
  TestDerived& target = *owned;
  // The values stay the caller's: Invoke hands on this very array, as the pointer comparison below
  // shows, and the test frees the node at its end.
  VORNNode* values[] = {NewNumberValue(3)};

  // No handler: the target's own Action gets the name and the values.
  VORNNode* result = action->Invoke(&target, 1, values);
  EXPECT_EQ(target.actionName, "DoIt");
  EXPECT_EQ(target.actionCount, 1);
  EXPECT_EQ(target.actionValues, reinterpret_cast<void**>(values));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->value.number, 42);
  FreeValueNode(result);
  // With neither a handler nor a target there is no one to ask, and the result is null.
  EXPECT_EQ(action->Invoke(nullptr, 0, nullptr), nullptr);

  // Insensitive: nothing is called.
  HandlerLog::calls = 0;
  action->SetHandlers(HandlerLog::Handler, SensitivityOff);
  int flag = -1;
  EXPECT_EQ(action->Invoke(nullptr, 0, nullptr, &flag), nullptr);
  EXPECT_EQ(HandlerLog::calls, 0);
  // The flag keeps its -1: an action that is not sensitive returns before it touches the caller's
  // flag.
  EXPECT_EQ(flag, -1);

  // With the error flag: errors are trappable while the handler runs, the
  // former setting comes back, and the flag tells of the handler's error.
  action->SetHandlers(HandlerLog::Handler, nullptr);
  for (int errorNumber : {0, 12}) {
    HandlerLog::errnoToSet = errorNumber;
    // If Invoke did not clear the number before the handler runs, the pass with 0 would report
    // this 99 as the handler's error.
    IMPSetErrno(99);  // left from earlier work: not the handler's
    // Errors are made fatal for the call. The handler must see 0, and the later IMPFatal(former)
    // must give 1, which proves that Invoke restored the setting, and puts back the test's own in
    // the same step.
    const int former = IMPFatal(1);
    FreeValueNode(action->Invoke(nullptr, 0, nullptr, &flag));
    EXPECT_EQ(HandlerLog::fatalSeen, 0);
    EXPECT_EQ(IMPFatal(former), 1);
    EXPECT_EQ(flag, errorNumber ? 1 : 0);
  }
  HandlerLog::errnoToSet = 0;
  FreeValueNode(values[0]);
}

// A handler's error that unwinds to the caller's trap leaves the error
// setting as that trap gives it, so that later traps still arm.
TEST(TYRNAction, AHandlerErrorUnwindsToTheCallersTrap) {
  auto action = MakeAction("Fail", {Classes({""})});
  action->SetHandlers(HandlerLog::Failing, nullptr);
  const int before = IMPFatal(0);
  int flag = -1;
  // IMPTrap gives 0 when an error unwinds to it. The unwinding skips the rest of Invoke, so the
  // setting left behind is the one the trap leaves, checked as 0 below.
  EXPECT_EQ(IMPTrap([&] { action->Invoke(nullptr, 0, nullptr, &flag); }), 0);
  EXPECT_EQ(IMPErrno(), 77);
  EXPECT_EQ(IMPFatal(0), 0);
  // A second trap must still catch: were errors left fatal, this one could not be trapped.
  EXPECT_EQ(IMPTrap([] { IMPError(5, IMP_ERROR, "later error"); }), 0);
  IMPFatal(before);
}

// Items: stand-in toolkit elements that keep their resources.
struct Made {
  std::string name;
  WUXResList resources;
  XOMEvObject* item;
};
std::vector<Made>& MadeItems() {
  static std::vector<Made> made;
  return made;
}
class StandInDefn : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "StandInDefn"; }
};
int gIconsReleased = 0;

// Serves as the factory's maker for menu items, check boxes and pop-up items alike. The suffix of
// the name, such as "MI" or "CB", tells them apart.
WUXElement* MakeStandIn(WUXParent* parent, const char* name, const WUXResList& resources) {
  auto* element = new RecElement(parent, name);
  MadeItems().push_back({name, resources, element});
  return element;
}

// An image is a copy of the icon's name, so it can be released with free, and "missing.xpm" plays
// an icon that cannot be loaded. The bar's name "Bar" becomes the front part of a button
// definition's name, as in "Bar-Print".
const TYRNActionItemFactory kFactory{
    MakeStandIn,
    MakeStandIn,
    MakeStandIn,
    [](YXTButconBar*, const char* name, const WUXResList& resources) -> XOMEvObject* {
      auto* defn = new StandInDefn;
      MadeItems().push_back({name, resources, defn});
      return defn;
    },
    nullptr,
    [](YXTButconBar*) { return "Bar"; },
    [](const char* name, int) -> void* { return std::strcmp(name, "missing.xpm") ? strdup(name) : nullptr; },
    [](void* image) {
      ++gIconsReleased;
      std::free(image);
    }};

// The records are emptied for each test, since they are static and would keep pointers to items
// that an earlier test destroyed.
class TYRNActionItems : public ::testing::Test {
 protected:
  void SetUp() override {
    MadeItems().clear();
    former = TYRNSetActionItemFactory(&kFactory);
  }
  void TearDown() override { TYRNSetActionItemFactory(former); }
  const TYRNActionItemFactory* former = nullptr;
};

// Keeps the values of each activation as text, because the nodes themselves are the item's and
// need not outlast the call.
struct Received {
  static inline std::vector<std::vector<std::string>> calls;
  static inline std::vector<TYRNObject*> targets;
  // An integer is kept in the node's code field, a number or text in its value. std::to_string
  // writes six decimals, so 1.5 reads "number 1.500000".
  static std::string Describe(const VORNNode* v) {
    if (!v) return "null";
    switch (v->kind) {
      case VORN_INTEGER:
        return "int " + std::to_string(v->code);
      case VORN_NUMBER:
        return "number " + std::to_string(v->value.number);
      case VORN_STRING:
        return std::string("string ") + v->value.text;
      case VORN_POINTER:
        return "pointer";
    }
    return "kind " + std::to_string(v->kind);
  }
  static VORNNode* Handler(TYRNAction*, TYRNObject* target, int argc, VORNNode** argv) {
    std::vector<std::string> seen;
    for (int i = 0; i < argc; ++i) seen.push_back(Describe(argv[i]));
    calls.push_back(seen);
    targets.push_back(target);
    // The handler may do what it likes with its copies.
    for (int i = 0; i < argc; ++i)
      if (argv[i] && argv[i]->kind == VORN_STRING) argv[i]->value.text[0] = 'X';
    return NewStringValue("result");
  }
};

// The handler spoils the first letter of each text it gets. The second activation must still see
// "string text", which it can only if the item copies its stored values each time. The string list
// has no form that is passed on and arrives as null.
TEST_F(TYRNActionItems, ItemsPassFreshCopiesOfTheirValuesOnEveryActivation) {
  auto action = MakeAction("Go", {new PTNString("UserName", "Go"), Classes({"", "TestBase"})});
  action->SetHandlers(Received::Handler, nullptr);
  TYRNOwned<TestBase> ownedTarget(new TestBase);
  TestBase& target = *ownedTarget;
  char* list[] = {const_cast<char*>("a"), nullptr};
  VORNNode* values[] = {NewNode(VORN_INTEGER, 5), NewNumberValue(1.5), NewStringValue("text"),
                        NewStringListValue(list)};
  WUXElement* item = action->CreateMenuItem(nullptr, &target, 4, values);
  for (VORNNode* v : values) FreeValueNode(v);  // the item keeps its own
  ASSERT_NE(item, nullptr);
  Received::calls.clear();
  Received::targets.clear();
  item->SendEvent(new WUXSelectEvent);
  item->SendEvent(new WUXSelectEvent);
  const std::vector<std::string> expected{"int 5", "number 1.500000", "string text", "null"};
  EXPECT_EQ(Received::calls, (std::vector<std::vector<std::string>>{expected, expected}));
  EXPECT_EQ(Received::targets, (std::vector<TYRNObject*>{&target, &target}));
  item->DestroyNow();  // frees the invocation (the leak checker watches)

  // More values than an activation can hold are refused.
  std::vector<VORNNode*> many(TYRN_ACTION_MAX_ARGS + 1, nullptr);
  EXPECT_EQ(action->CreateCheckBox(nullptr, nullptr, static_cast<int>(many.size()), many.data()), nullptr);
  WUXElement* most = action->CreateCheckBox(nullptr, nullptr, TYRN_ACTION_MAX_ARGS, many.data());
  ASSERT_NE(most, nullptr);
  most->DestroyNow();

  // A button definition runs on its own select event, without a target.
  XOMEvObject* defn = action->CreateButtonDefinition(nullptr, nullptr);
  ASSERT_NE(defn, nullptr);
  Received::targets.clear();
  defn->SendEvent(new YXTButconSelectEvent);
  EXPECT_EQ(Received::targets, (std::vector<TYRNObject*>{nullptr}));
  defn->DestroyNow();

  // An item outliving its target runs nothing.
  auto* gone = new TestBase;
  WUXElement* orphan = action->CreatePopupItem(nullptr, gone);
  gone->DestroyNow();
  Received::calls.clear();
  orphan->SendEvent(new WUXSelectEvent);
  EXPECT_TRUE(Received::calls.empty());
  orphan->DestroyNow();
}

// Two actions cover the cases: one with an icon, an accelerator and a precondition, and one whose
// icon cannot be loaded and which has just a state condition.
TEST_F(TYRNActionItems, ItemResourcesNamesAndTracking) {
  auto action = MakeAction(
      "Print", {new PTNString("UserName", "Print"), new PTNString("Hint", "Prints"), new PTNString("Icon", "print.xpm"),
                new PTNString("GroupName", "Files"), new PTNChar("Mnemonic", 'P'), new PTNChar("Accelerator", 'P'),
                new PTNInteger("Modifier", 4), new PTNString("Precondition", "HasMap"), Classes({""})});
  auto noIcon = MakeAction("Toggle", {new PTNString("UserName", "Toggle"), new PTNString("Icon", "missing.xpm"),
                                      new PTNString("StateCondition", "IsOn"), Classes({""})});
  StandInTracker tracker;
  tracker.answer = 0;
  gIconsReleased = 0;
  WUXResList callers;
  callers.AddInt(wuxXSize, 24);
  // The entries of a braced list are evaluated from left to right, so the items are made in this
  // order. The indices used below rely on it: 0 to 3 belong to Print, 4 to 6 to Toggle.
  std::vector<XOMEvObject*> items{
      action->CreateMenuItem(nullptr, nullptr),  action->CreateCheckBox(nullptr, nullptr),
      action->CreatePopupItem(nullptr, nullptr), action->CreateButtonDefinition(nullptr, &callers),
      noIcon->CreateMenuItem(nullptr, nullptr),  noIcon->CreateCheckBox(nullptr, nullptr)};
  // Captured from here on, so the trace that names the missing icon comes from the button
  // definition and not from the items before it.
  TraceCapture traces(1);
  items.push_back(noIcon->CreateButtonDefinition(nullptr, nullptr));
  EXPECT_NE(traces.text().find("missing.xpm"), std::string::npos);

  std::vector<std::string> names;
  for (const Made& m : MadeItems()) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"PrintMI", "PrintCB", "PrintPI", "Bar-Print", "ToggleMI", "ToggleCB",
                                             "Bar-Toggle"}));
  const auto& r = MadeItems();
  for (int i : {0, 1, 2, 3}) {
    EXPECT_STREQ(static_cast<const char*>(r[i].resources.GetPtr(wuxText, nullptr)), "Print") << i;
    EXPECT_EQ(r[i].resources.GetInt(wuxAcceleratorModifiers, 0), 4) << i;
    EXPECT_EQ(r[i].resources.GetInt(wuxAccelerator, 0), 'P') << i;
    EXPECT_EQ(r[i].resources.GetInt(wuxMnemonic, 0), 'P') << i;
  }
  // Menu and pop-up items show the icon (their own copy), check boxes none,
  // items without an icon say so; the button definition owns its image.
  for (int i : {0, 2, 3}) EXPECT_TRUE(r[i].resources.Exist(wuxImage)) << i;
  EXPECT_FALSE(r[1].resources.Exist(wuxImage));
  EXPECT_EQ(r[4].resources.GetInt(91, 0), 1);
  EXPECT_FALSE(r[1].resources.Exist(91));
  EXPECT_FALSE(r[6].resources.Exist(wuxImage));
  // Two releases: the menu item's image and the pop-up item's. The definition keeps its own, which
  // is why the test frees that one itself further down.
  EXPECT_EQ(gIconsReleased, 2);
  // The definition: the caller's resources first, then hint and group.
  EXPECT_EQ(r[3].resources.GetInt(wuxXSize, 0), 24);
  EXPECT_STREQ(static_cast<const char*>(r[3].resources.GetPtr(wuxHintText, nullptr)), "Prints");
  EXPECT_STREQ(static_cast<const char*>(r[3].resources.GetPtr(YXTResGroup, nullptr)), "Files");
  std::free(r[3].resources.GetPtr(wuxImage, nullptr));
  // The pop-up item took its sensitivity from the tracker's answer.
  EXPECT_EQ(static_cast<WUXElement*>(items[2])->IsSensitive(), 0);

  // Registered: every item of the action with a precondition; of the one
  // with only a state rule, the check box and the definition.
  std::vector<std::string> tracked;
  for (const auto& reg : tracker.registered) {
    // A registration holds the item's pointer, so the name is found by looking for the record with
    // the same pointer.
    for (const Made& m : MadeItems())
      if (m.item == reg.element) tracked.push_back(m.name + " " + reg.rule);
  }
  EXPECT_EQ(tracked, (std::vector<std::string>{"PrintMI HasMap", "PrintCB HasMap", "PrintPI HasMap", "Bar-Print HasMap",
                                               "ToggleCB (null)", "Bar-Toggle (null)"}));
  // Destroyed while the tracker they are registered with still exists; it goes at the end of the
  // test.
  for (XOMEvObject* item : items) item->DestroyNow();
}

// Without a tracker nothing is registered and an action with a
// precondition never runs from its items.
TEST_F(TYRNActionItems, WithoutATrackerItemsRunNothingThatNeedsARule) {
  // The class list admits a null target, so the precondition is all that can hold the handler
  // back: without a tracker to grant it, it counts as denied.
  auto action = MakeAction("Ruled", {new PTNString("Precondition", "HasMap"), Classes({""})});
  action->SetHandlers(Received::Handler, nullptr);
  WUXElement* item = action->CreateMenuItem(nullptr, nullptr);
  Received::calls.clear();
  item->SendEvent(new WUXSelectEvent);
  EXPECT_TRUE(Received::calls.empty());
  item->DestroyNow();
}

}  // namespace

}  // namespace tyrnaction_test
