/*
 * Exercises the registry of named actions, from definition file to script call. A test writes a
 * small file into a temporary directory, loads it with LoadActionDefinitions, and then finds,
 * binds or lists the actions by name or by object. The registry and the application pointer are
 * shared by the whole process, so the fixture resets both around each test. Handlers have to be
 * bound after loading and before a script runs them. The script test replaces the interpreter's
 * tables with recording ones and calls the script functions directly.
 */
#include "cv/mapmodel/actionregistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "actiontestsupport.h"
#include "base/low/textutil.h"
#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "testsupport.h"

namespace actionregistry_test {

namespace {

// One action subtree of a definition file.
std::string ActionText(const std::string& name, const std::string& classes = "\"\"") {
  // The classes text is pasted in as it stands, so callers supply any quotes themselves. The
  // default is a list with one empty string, and "\"\" TestBase" gives two entries, an empty
  // string and TestBase.
  return "  (TYRNAction SubTree\n    (Name String \"" + name + "\")\n    (InstanceInfo SubTree\n" +
         "      (UserName String \"" + name + " label\")\n      (Classes StringList " + classes + ")\n    )\n  )\n";
}

std::string FileText(const std::string& registryName, int count, const std::string& actions,
                     const std::string& head = "") {
  // The count is written as given and may differ from the number of actions, which the first test
  // uses. The head goes before the tree, where comment lines stand.
  return head + "(TYRNActionRegistry SubTree\n  (Name String \"" + registryName +
         "\")\n  (InstanceInfo SubTree\n    (Version String \"V9.1.0\")\n    (Count Integer " + std::to_string(count) +
         ")\n  )\n" + actions + ")\n";
}

// Takes over the bag and deletes it. The actions in it live on, as the tests list the same ones
// again afterwards.
std::vector<std::string> Names(XOMBag* bag) {
  std::vector<std::string> names;
  XOMIter iter;
  for (XOMObject* object = iter.Start(bag); object; object = iter.Next())
    names.push_back(static_cast<TYRNObject*>(object)->GetNameRef());
  delete bag;
  return names;
}

class ActionRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops what an earlier test loaded; the next GetActionRegistry call supplies a fresh
    // registry.
    GetActionRegistry()->DestroyNow();
    // A single char poses as the application. It serves only as a non-null pointer, and code that
    // used a member through it would read foreign memory.
    formerApp = SetTKVApp(reinterpret_cast<TKVApp*>(&appStandIn));
  }
  void TearDown() override {
    SetTKVApp(formerApp);
    GetActionRegistry()->DestroyNow();
  }
  // The path has no extension, because the loader adds .prf or .cfg itself.
  std::string Path() const { return dir.file("actions"); }

  TempDir dir;
  char appStandIn = 0;
  TKVApp* formerApp = nullptr;
};

TEST_F(ActionRegistryTest, LoadsThePreferredFileWithItsNameAndComments) {
  WriteFile(Path() + ".cfg", FileText("AllActions", 1, ActionText("FromCfg")));
  // Differs from the .cfg file in name, actions and comments, so each check below shows which file
  // was read. Its count of 5 is deliberately wrong for three actions.
  WriteFile(Path() + ".prf", FileText("Other", 5, ActionText("One") + ActionText("Two") + ActionText("Three"),
                                      "# first comment\n! not kept\n#second\n"));
  ASSERT_EQ(LoadActionDefinitions(Path().c_str()), 1);
  TYRNActionRegistry* registry = GetActionRegistry();
  // Checked before the first FindAction, since after that lookup the registry is called
  // "AllActions" whatever name the file gave.
  EXPECT_STREQ(registry->GetNameRef(), "Other");
  EXPECT_STREQ(registry->GetConfigNameRef(), Path().c_str());
  // Lines starting with # are kept exactly as written, with or without a blank after the sign, and
  // the ! line is dropped.
  EXPECT_EQ(ListEntries(registry->GetCommentLinesRef()), (std::vector<std::string>{"# first comment", "#second"}));
  EXPECT_EQ(registry->GetChildCount(), 3);

  // Names are matched without regard to case: "two" finds "Two".
  ASSERT_NE(FindAction("two"), nullptr);
  EXPECT_STREQ(FindAction("two")->GetUserNameRef(), "Two label");
  EXPECT_STREQ(registry->GetNameRef(), "AllActions");
  EXPECT_EQ(FindAction("FromCfg"), nullptr);

  PTNSubTree info("InstanceInfo");
  ASSERT_EQ(registry->Serialize(&info), 1);
  EXPECT_STREQ(info.GetChildAsString("Version"), "V9.1.0");
  // The actions are counted afresh when written, so 3 comes out and not the 5 from the file.
  EXPECT_EQ(info.GetChildAsInteger("Count"), 3);
}

TEST_F(ActionRegistryTest, FilesThatCannotBeLoaded) {
  struct Case {
    const char* what;
    std::string text;  // "" writes no file
    // Loading returns 0 in all three cases. This is 1 where the "Could not load" message must also
    // appear and 0 where it must not.
    int reported;
  };
  const Case cases[] = {
      {"no file", "", 1},
      {"another tree", "(Something SubTree\n  (Name String \"x\")\n)\n", 1},
      {"malformed tree", "(TYRNActionRegistry SubTree\n  (Name String \"AllActions\")\n  oops\n)\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the previous case's file. The result is ignored, as there is nothing to remove the
    // first time.
    std::remove((Path() + ".cfg").c_str());
    if (!c.text.empty()) WriteFile(Path() + ".cfg", c.text);
    // Created anew for each case and before loading, so it holds the messages of this case only.
    Warnings warnings;
    EXPECT_EQ(LoadActionDefinitions(Path().c_str()), 0);
    std::string shown;
    for (const std::string& w : warnings.seen) shown += w;
    EXPECT_EQ(shown.find("Could not load TYRNAction definition file") != std::string::npos, c.reported == 1) << shown;
    if (c.reported) {
      // With no file found the message shows "(null)" in place of a path. The temporary string
      // behind c_str() lives to the end of the whole expression, so find may still read it.
      EXPECT_NE(shown.find(c.text.empty() ? "(null)" : (Path() + ".cfg").c_str()), std::string::npos) << shown;
    }
  }
}

TEST_F(ActionRegistryTest, ActionsNeedTheApplicationObject) {
  WriteFile(Path() + ".cfg", FileText("AllActions", 1, ActionText("One")));
  SetTKVApp(nullptr);
  // Loading succeeds without the application object, and the lack shows only when an action is
  // looked up.
  EXPECT_EQ(LoadActionDefinitions(Path().c_str()), 1);
  EXPECT_EQ(FindAction("One"), nullptr);
}

// Returns what it was called with as one text: the target's name or "none", then each argument
// after a blank, with "?" for one that is not a string. Target "Obj" and argument "arg" give "Obj
// arg".
VORNNode* BoundHandler(TYRNAction*, TYRNObject* target, int argc, VORNNode** argv) {
  std::string seen = target ? target->GetNameRef() : "none";
  for (int i = 0; i < argc; ++i)
    seen += argv[i] && argv[i]->kind == VORN_STRING ? std::string(" ") + argv[i]->value.text : " ?";
  return NewStringValue(seen.c_str());
}

TEST_F(ActionRegistryTest, BindingAndListingActions) {
  WriteFile(Path() + ".cfg",
            FileText("AllActions", 3,
                     ActionText("App") + ActionText("Layer", "TestBase") + ActionText("Both", "\"\" TestDerived")));
  ASSERT_EQ(LoadActionDefinitions(Path().c_str()), 1);
  // Binding to an unknown name returns nullptr and does not create the action.
  EXPECT_EQ(BindActionHandler("Missing", BoundHandler, nullptr), nullptr);
  TYRNAction* bound = BindActionHandler("layer", BoundHandler, nullptr);
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->GetHandler(), BoundHandler);

  TYRNOwned<TestDerived> derived(new TestDerived("Derived"));
  TYRNOwned<TestBase> base(new TestBase("Base"));
  // Without an object all actions are listed, in file order. With one, only those naming its class
  // or a base class are: "Layer" names TestBase and so also fits the derived object, while "Both"
  // names TestDerived and does not fit the base one.
  EXPECT_EQ(Names(GetActions(nullptr)), (std::vector<std::string>{"App", "Layer", "Both"}));
  EXPECT_EQ(Names(GetActions(derived.get())), (std::vector<std::string>{"Layer", "Both"}));
  EXPECT_EQ(Names(GetActions(base.get())), (std::vector<std::string>{"Layer"}));
}

// The interpreter's tables, recording what is declared in them and the
// errors raised.
struct ScriptTables {
  // The lambdas in the table capture nothing and reach the recorder through this pointer, so only
  // one ScriptTables may be in use at a time.
  static inline ScriptTables* self = nullptr;
  std::vector<std::string> declared;
  std::vector<std::string> errors;
  VORNIntrinsicHandler objectAction = nullptr;
  // TYRNAction is 6001 in both functions, but any other name is 6000 in the first and 6002 in the
  // second. A recorded number therefore tells which one was asked: the base in "class 6001 6000"
  // came from the first.
  VORNScriptTables table{[](const char* name, int) { return std::strcmp(name, "TYRNAction") == 0 ? 6001 : 6000; },
                         [](const char* name) { return std::strcmp(name, "TYRNAction") == 0 ? 6001 : 6002; },
                         [](int id, int base, int flags, int kind) {
                           self->declared.push_back("class " + std::to_string(id) + " " + std::to_string(base) + " " +
                                                    std::to_string(flags) + " " + std::to_string(kind));
                         },
                         [](int id, const char* name, VORNIntrinsicHandler, const char* signature) {
                           self->declared.push_back("method " + std::to_string(id) + " " + name + " " + signature);
                         },
                         [](const char* name, VORNIntrinsicHandler, const char* signature) {
                           self->declared.push_back(std::string("intrinsic ") + name + " " + signature);
                         },
                         [](VORNIntrinsicHandler handler) { self->objectAction = handler; },
                         [](int number, const char* text) { self->errors.push_back(std::to_string(number) + text); },
                         nullptr};
  const VORNScriptTables* former;
  // The table is declared before former and is therefore complete when its address is passed on
  // here.
  ScriptTables() : former(VORNSetScriptTables(&table)) { self = this; }
  ~ScriptTables() { VORNSetScriptTables(former); }
};

TEST_F(ActionRegistryTest, ScriptBindings) {
  WriteFile(Path() + ".cfg", FileText("AllActions", 2, ActionText("App") + ActionText("Layer", "\"\" TestBase")));
  ASSERT_EQ(LoadActionDefinitions(Path().c_str()), 1);
  BindActionHandler("Layer", BoundHandler, nullptr);
  ScriptTables tables;
  RegisterActionScriptClass();
  EXPECT_EQ(tables.declared,
            (std::vector<std::string>{"class 6001 6000 16 9", "method 6001 Invoke J!JV", "method 6001 IsValidFor JJ",
                                      "method 6001 IsSensitiveFor JJ", "method 6001 GetValidClassesRef J",
                                      "method 6001 GetUserNameRef J", "method 6001 GetHintTextRef J",
                                      "method 6001 GetGroupNameRef J", "intrinsic TYRNGetAction S",
                                      "intrinsic TYRNGetActions !J"}));
  EXPECT_EQ(tables.objectAction, ScriptObjectAction);

  TYRNOwned<TestBase> object(new TestBase("Obj"));
  // Frees the arguments once the function has returned, so a node can be used for one call only.
  // The result belongs to the caller, who has to free it.
  auto call = [](VORNIntrinsicHandler fn, std::vector<VORNNode*> args) {
    VORNNode* result = fn(static_cast<int>(args.size()), args.data());
    for (VORNNode* a : args) FreeValueNode(a);
    return result;
  };
  // Copies the text out before freeing the node that holds it. A null or non-string result reads
  // "(none)".
  auto text = [](VORNNode* v) {
    std::string s = v && v->kind == VORN_STRING ? v->value.text : "(none)";
    FreeValueNode(v);
    return s;
  };

  // "Action" on an object: runs the named action for it, or raises 603.
  EXPECT_EQ(text(call(ScriptObjectAction,
                      {NewPointerValue(6002, 1, object.get()), NewStringValue("layer"), NewStringValue("arg")})),
            "Obj arg");
  // An unknown action gives a null result and exactly one error, recorded as its number directly
  // followed by its text.
  EXPECT_EQ(call(ScriptObjectAction, {NewPointerValue(6002, 1, object.get()), NewStringValue("Nope")}), nullptr);
  EXPECT_EQ(tables.errors, std::vector<std::string>{"603\nCannot find the requested action Nope."});

  // The action's own methods.
  TYRNAction* layer = FindAction("Layer");
  // The nodes are the action, then the target, then the handler's arguments.
  EXPECT_EQ(text(call(ActionScriptInvoke,
                      {NewPointerValue(6001, 1, layer), NewPointerValue(6002, 1, object.get()), NewStringValue("x")})),
            "Obj x");
  // Without a target node the handler gets a null target and answers "none".
  EXPECT_EQ(text(call(ActionScriptInvoke, {NewPointerValue(6001, 1, layer)})), "none");
  VORNNode* valid = call(ActionScriptIsValidFor,
                         {NewPointerValue(6001, 1, FindAction("App")), NewPointerValue(6002, 1, object.get())});
  ASSERT_NE(valid, nullptr);
  EXPECT_EQ(valid->kind, VORN_NUMBER);
  // "App" has only the empty string in its classes, so it is valid for no object of class
  // TestBase.
  EXPECT_EQ(valid->value.number, 0);
  FreeValueNode(valid);
  VORNNode* classes = call(ActionScriptGetValidClasses, {NewPointerValue(6001, 1, layer)});
  ASSERT_EQ(classes->kind, VORN_STRINGLIST);
  // The empty string counts as an entry, which puts TestBase at index 1.
  EXPECT_EQ(classes->value.list->count, 2);
  EXPECT_STREQ(classes->value.list->texts[1], "TestBase");
  FreeValueNode(classes);
  EXPECT_EQ(text(call(ActionScriptGetUserName, {NewPointerValue(6001, 1, layer)})), "Layer label");

  // The intrinsics.
  VORNNode* found = call(ScriptTYRNGetAction, {NewStringValue("app")});
  EXPECT_EQ(found->code, 6001);
  EXPECT_EQ(found->value.pointer.count, 1);
  EXPECT_EQ(found->value.pointer.address, FindAction("App"));
  FreeValueNode(found);
  VORNNode* missing = call(ScriptTYRNGetAction, {NewStringValue("nope")});
  // An unknown name still yields a node, and only its pointer count of 0 says that nothing was
  // found. Callers must check the count before using the address.
  EXPECT_EQ(missing->value.pointer.count, 0);
  FreeValueNode(missing);
  for (const auto& [args, expected] : std::vector<std::pair<std::vector<VORNNode*>, std::vector<std::string>>>{
           {{}, {"App", "Layer"}}, {{NewPointerValue(6002, 1, object.get())}, {"Layer"}}}) {
    VORNNode* bag = call(ScriptTYRNGetActions, args);
    EXPECT_EQ(bag->value.pointer.count, 1);
    // Names deletes the bag, which leaves just the node to free.
    EXPECT_EQ(Names(static_cast<XOMBag*>(bag->value.pointer.address)), expected);
    FreeValueNode(bag);
  }
}

// The installation's own definitions load and every action has a label
// and a classes list.
TEST_F(ActionRegistryTest, TheShippedDefinitionsLoad) {
  // The macro has to be a string literal, as the path is joined to it at compile time.
  ASSERT_EQ(LoadActionDefinitions(ZYQ_SOURCE_SHARE "/etc/actions"), 1);
  XOMBag* all = GetActions(nullptr);
  std::vector<std::string> names;
  XOMIter iter;
  // Walks the bag itself instead of using Names, because it needs the actions and not only their
  // names, and so it must also delete the bag.
  for (XOMObject* object = iter.Start(all); object; object = iter.Next()) {
    auto* action = static_cast<TYRNAction*>(object);
    names.push_back(action->GetNameRef());
    EXPECT_FALSE(LSCIsEmptyString(action->GetUserNameRef())) << names.back();
    EXPECT_NE(action->GetValidClassesRef(), nullptr) << names.back();
  }
  delete all;
  // Only these names are required; further actions in the shipped file do not fail the test.
  for (const char* name : {"OpenMessageCentre", "OpenProject", "MemoryTest", "MemoryReport", "MemoryReportByFile",
                           "MarkMemory", "CheckMemory", "LaunchSniffer"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace

}  // namespace actionregistry_test
