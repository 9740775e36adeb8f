/*
 * Checks the class registry and the object trees that it finds, recreates from text and destroys.
 * The class tests register small hierarchies and ask for ancestry, subclasses, create functions
 * and debug levels. The serialization tests turn text into parse nodes with ReadTree, hand these
 * to the registry with a parent object, and compare the objects, names and events that result.
 * Registered classes are not taken out again, so a test uses class names of its own or repeats a
 * registration that agrees. The veto name, the event hook and the program arguments are shared as
 * well, and a test that changes them puts them back.
 */
#include "base/render/objects/tyrnregistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/stringlist.h"
#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/parsetree.h"
#include "render_testutil.h"

namespace tyrnregistry_test {

using rendertest::EventLog;
using rendertest::TestNode;

namespace {

// Sorting frees the comparisons from the order in which the registry happens to list its classes.
std::vector<std::string> Sorted(StringList list) {
  std::vector<std::string> v = TakeList(list);
  std::sort(v.begin(), v.end());
  return v;
}

// Reads parse-tree text back into a tree (the first node of the text).
PTNSubTree* ReadTree(const std::string& text, PTNSubTree& holder) {
  // The node returned is still a child of holder, so holder has to outlive every use of it.
  StringList lines = BufferToStringList(text.c_str());
  int count = 0;
  // The parse runs inside a trap, and a result of 1 means that it ended without an error.
  EXPECT_EQ(IMPTrap([&] { holder.AddChildrenFromStringList(lines, "t", &count); }), 1);
  DestroyStringList(lines);
  return static_cast<PTNSubTree*>(holder.GetChildren()[0]);
}

TEST(TYRNRegistryClasses, IsAAndClassLists) {
  TYRNRegistry* r = GetTYRNRegistry();
  // The hierarchy is TYRNObject, then TstUndo, then TstLut and TstPct side by side, with TstTile
  // below TstLut. That gives one class with two direct subclasses and one that lies two levels
  // down.
  r->RegisterClass(nullptr, "TstUndo", "TYRNObject", nullptr);
  r->RegisterClass(nullptr, "TstLut", "TstUndo", nullptr);
  r->RegisterClass(nullptr, "TstPct", "TstUndo", nullptr);
  r->RegisterClass(nullptr, "TstTile", "TstLut", nullptr);
  struct Case {
    const char* cls;
    const char* base;
    int expected;
  };
  // The base is compared without regard to case, but the class must be spelled exactly: "tstlut"
  // finds no entry and so no ancestors. A name always matches itself, even when it was never
  // registered, and a null base matches nothing.
  const Case cases[] = {
      {"TstLut", "tstundo", 1},  {"TstTile", "TYRNOBJECT", 1}, {"TstTile", "XOMObject", 1},
      {"TstUndo", "TstLut", 0},  {"tstlut", "TstUndo", 0},     {"Unknown", "TYRNObject", 0},
      {"Unknown", "Unknown", 1}, {"Unknown", "UNKNOWN", 1},    {"TstLut", nullptr, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(r->IsA(c.cls, c.base), c.expected) << c.cls << " / " << (c.base ? c.base : "(null)");

  // With 0 the list holds direct subclasses only, so TstTile is absent. With 1 it holds all
  // descendants and the class itself, under its registered spelling even if the request was in
  // lower case.
  EXPECT_EQ(Sorted(r->GetClassList("TstUndo", 0)), (std::vector<std::string>{"TstLut", "TstPct"}));
  EXPECT_EQ(Sorted(r->GetClassList("tstundo", 1)),
            (std::vector<std::string>{"TstLut", "TstPct", "TstTile", "TstUndo"}));
  // A class without subclasses gives null, not an empty list.
  EXPECT_EQ(r->GetClassList("TstTile", 0), nullptr);
  // A null base asks for classes without naming a root. Other tests add classes of their own, so
  // only the presence of a built-in one is checked.
  StringList all = r->GetClassList(nullptr, 0);
  EXPECT_GE(FindEntryInStringList(all, "XOMEvObject"), 0);
  DestroyStringList(all);
  EXPECT_STREQ(r->GetSuperClassRef("TstTile"), "TstLut");
  EXPECT_EQ(r->GetSuperClassRef("TYRNObjectX"), nullptr);
  EXPECT_EQ(r->IsClassRegistered("TstPct"), 1);
  EXPECT_EQ(r->IsClassRegistered("tstpct"), 0) << "class names are looked up exactly";
}

// The two create functions have the same body on purpose: only their addresses differ, and that is
// how the next test tells which one the registry kept.
TYRNObject* CreateOne(TYRNObject* p, const char* n, PTNSubTree*) { return new TYRNObject(p, n); }
TYRNObject* CreateTwo(TYRNObject* p, const char* n, PTNSubTree*) { return new TYRNObject(p, n); }

TEST(TYRNRegistryClasses, LaterRegistrationsCompleteButNeverChangeAClass) {
  TYRNRegistry* r = GetTYRNRegistry();
  TraceCapture trace(1);
  // A null super class and create function leave the entry open. The second call fills both gaps
  // and, since nothing disagrees, writes no trace.
  r->RegisterClass(nullptr, "TstLate", nullptr, nullptr);
  EXPECT_EQ(r->GetSuperClassRef("TstLate"), nullptr);
  r->RegisterClass(nullptr, "TstLate", "TYRNObject", CreateOne);
  EXPECT_STREQ(r->GetSuperClassRef("TstLate"), "TYRNObject");
  EXPECT_EQ(r->GetCreateFunc("TstLate"), CreateOne);
  EXPECT_EQ(trace.text(), "");
  // Both the super class and the create function now differ from what is stored. Each conflict
  // gets a message of its own, and the first values stay in force.
  r->RegisterClass(nullptr, "TstLate", "XOMEvObject", CreateTwo);
  EXPECT_STREQ(r->GetSuperClassRef("TstLate"), "TYRNObject");
  EXPECT_EQ(r->GetCreateFunc("TstLate"), CreateOne);
  EXPECT_EQ(trace.text(),
            "<TYRNRegistry.RegisterClass(TstLate,XOMEvObject) ... super class conflicts with previously "
            "registered `TYRNObject'.>\n<TYRNRegistry.RegisterClass(TstLate)... conflicting create "
            "functions.>\n");

  // A super class named before its own registration is completed by it; a
  // loop of super classes is refused.
  r->RegisterClass(nullptr, "TstChild", "TstParentLater", nullptr);
  // TstParentLater has no entry yet, so the walk up from TstChild ends there and cannot reach
  // TYRNObject.
  EXPECT_EQ(r->IsA("TstChild", "TYRNObject"), 0);
  r->RegisterClass(nullptr, "TstParentLater", "TYRNObject", nullptr);
  EXPECT_EQ(r->IsA("TstChild", "TYRNObject"), 1);
  r->RegisterClass(nullptr, "TstLoopA", "TstLoopB", nullptr);
  // TstLoopA already names TstLoopB as its super class, so accepting this one would make the walk
  // up the chain endless. TstLoopB is left without a super class instead.
  r->RegisterClass(nullptr, "TstLoopB", "TstLoopA", nullptr);
  EXPECT_EQ(r->GetSuperClassRef("TstLoopB"), nullptr);
  EXPECT_EQ(r->IsA("TstLoopB", "TYRNObject"), 0);
}

TEST(TYRNRegistryClasses, DebugLevelsFromArgumentsAndEnvironment) {
  TYRNRegistry* r = GetTYRNRegistry();
  IMPInfo_t* info = IMPGetInfo();
  StringList savedArgs = info->args;
  int savedArgc = info->argc;
  // The first option is in lower case although the class is TstLutLevel, so option names match
  // without regard to case. The last option ends the list with no number behind it.
  const char* args[] = {"prog", "-DEBUG_tstlutlevel", "5", "-debug_TstTail", nullptr};
  info->args = const_cast<StringList>(args);
  info->argc = 4;
  setenv("DEBUG_TSTENVLEVEL", "4", 1);
  {
    TraceCapture trace(1);
    r->RegisterClass(nullptr, "TstLutLevel", "TYRNObject", nullptr);
    r->RegisterClass(nullptr, "TstEnvLevel", "TYRNObject", nullptr);
    r->RegisterClass(nullptr, "TstTail", "TYRNObject", nullptr);
    r->RegisterClass(nullptr, "TstPlainLevel", "TYRNObject", nullptr);
    // Only the two classes that got a level are reported, in order of registration. TstTail and
    // TstPlainLevel leave no line.
    EXPECT_EQ(trace.text(), "<TstLutLevel.nDebugMode set to 5>\n<TstEnvLevel.nDebugMode set to 4>\n");
    EXPECT_EQ(r->GetDebugMode("TstLutLevel"), 5);
    EXPECT_EQ(r->GetDebugMode("TstEnvLevel"), 4);
    EXPECT_EQ(r->GetDebugMode("TstTail"), 0) << "an option without a level is ignored";
    // A name that is not registered, the empty one included, gives 1 here and not 0, which is what
    // a registered class without a level of its own gives.
    EXPECT_EQ(r->GetDebugMode("NotAClass"), 1);
    EXPECT_EQ(r->GetDebugMode(""), 1);
  }
  // Without a global level the options are not read.
  r->RegisterClass(nullptr, "TstQuiet", "TstLutLevel", nullptr);
  // The chain holds -3 for TstQuiet and 5 for TstLutLevel, so the maximum is 5: a low level on a
  // subclass cannot hide a higher one above it.
  r->SetDebugMode("TstQuiet", -3);
  EXPECT_EQ(r->GetDebugMode("TstQuiet"), 5) << "the highest level on the chain";
  unsetenv("DEBUG_TSTENVLEVEL");
  // The argument array lives on this function's stack, so the saved pointer must be back in place
  // before the function returns.
  info->args = savedArgs;
  info->argc = savedArgc;
}

TEST(TYRNRegistryObjects, LivenessAndSearches) {
  TYRNRegistry* r = GetTYRNRegistry();
  TYRNObject* root = new TYRNObject(nullptr, "SearchRoot");
  TestNode* a = new TestNode(root, "Needle");
  TYRNObject* b = new TYRNObject(root, "Other");
  TestNode* c = new TestNode(b, "needle");
  EXPECT_EQ(r->Verify(a, "TestNode"), 1);
  EXPECT_EQ(r->Verify(b, "TestNode"), 0);
  // A null class name accepts a live object of any class.
  EXPECT_EQ(r->Verify(b, nullptr), 1);
  // This is the address of the local pointer variable, not of the object it points to, so the
  // registry must answer from its own records without reading the memory as an object.
  EXPECT_EQ(r->Verify(&root, nullptr), 0) << "not an object";
  // A full name lists the names from the root down, joined by bars, and case does not count. It
  // therefore picks out the deeper node, although its sibling branch holds one with the same name.
  EXPECT_EQ(r->GetMatchingObjectByFullName("searchroot|other|NEEDLE", nullptr), c);
  EXPECT_EQ(r->GetMatchingObject("Other", "TestNode"), nullptr);
  // Both nodes match in spite of their different case and depth. The bag belongs to the caller,
  // who deletes it.
  XOMBag* bag = r->GetMatchingObjects("NEEDLE", "TestNode");
  EXPECT_EQ(bag->GetCount(), 2);
  EXPECT_TRUE(bag->IsMember(a) && bag->IsMember(c));
  delete bag;
  root->DestroyNow();
  EXPECT_EQ(r->Verify(a, nullptr), 0) << "a deleted object is looked up, not touched";
  EXPECT_EQ(r->GetMatchingObject("Needle", nullptr), nullptr);
}

TEST(TYRNRegistrySerialization, TreesRoundTripThroughTheirText) {
  TestNode* root = new TestNode(nullptr, "Project");
  root->count = -42;
  root->scale = 1234.5625;
  // The line break, quotes and backslashes must all be escaped in the text and restored on
  // reading. The other values test the range: an empty label, a negative fraction with no exact
  // binary form, and the largest 32-bit integer.
  root->label = "line one\nline \"two\" \\ end";
  TestNode* first = new TestNode(root, "First");
  first->count = 7;
  first->label = "";
  TestNode* second = new TestNode(root, "Second");
  second->scale = -0.001;
  TestNode* deep = new TestNode(second, "Deep");
  deep->count = 2147483647;

  PTNSubTree* tree = root->SerializeTree();
  std::string text = rendertest::TreeText(tree);
  // The tree goes before its text is read back, so the copies can draw on nothing but the text.
  delete tree;
  PTNSubTree holder("Holder");
  PTNSubTree* read = ReadTree(text, holder);
  ASSERT_NE(read, nullptr);

  TYRNObject* parent = new TYRNObject(nullptr, "Parent");
  // Takes the name Project under the new parent, which forces the recreated root to be given a
  // suffix.
  new TYRNObject(parent, "Project");
  EventLog log;
  log.Watch(parent);
  TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(read, parent);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetNameRef(), "Project_1") << "a new child of a parent that has the name";
  EXPECT_EQ(made->GetParent(), parent);
  auto* copy = static_cast<TestNode*>(made);
  EXPECT_EQ(copy->deserialized, 0) << "the create function reads the instance info";
  ASSERT_EQ(copy->GetChildCount(), 2);
  auto* copyFirst = static_cast<TestNode*>(copy->GetChild(0));
  auto* copySecond = static_cast<TestNode*>(copy->GetChild(1));
  ASSERT_EQ(copySecond->GetChildCount(), 1);
  auto* copyDeep = static_cast<TestNode*>(copySecond->GetChild(0));
  struct Pair {
    const TestNode* original;
    const TestNode* copy;
  };
  // The root is left out of the name comparison because its copy is now Project_1. The loop after
  // this one compares the values of all four pairs.
  for (const Pair& p : {Pair{first, copyFirst}, Pair{second, copySecond}, Pair{deep, copyDeep}})
    EXPECT_STREQ(p.copy->GetNameRef(), p.original->GetNameRef());
  for (const Pair& p : {Pair{root, copy}, Pair{first, copyFirst}, Pair{second, copySecond}, Pair{deep, copyDeep}}) {
    EXPECT_EQ(p.copy->count, p.original->count) << p.original->GetNameRef();
    EXPECT_EQ(p.copy->scale, p.original->scale) << p.original->GetNameRef();
    EXPECT_EQ(p.copy->label, p.original->label) << p.original->GetNameRef();
  }
  // Four objects were made below the parent, yet this entry is logged just once, not once for each
  // of them.
  EXPECT_EQ(log.Count("Parent:700"), 1);

  // The other form lets each object read its node, and refuse it.
  TYRNObject* second_parent = new TYRNObject(nullptr, "SecondParent");
  TYRNObject* again = GetTYRNRegistry()->DeserializeObjects(read, second_parent);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(static_cast<TestNode*>(again)->deserialized, 1);
  EXPECT_EQ(again->GetChildCount(), 2);
  root->DestroyNow();
  parent->DestroyNow();
  second_parent->DestroyNow();
}

std::vector<std::string> gCompleted;

// The hook is a plain function with no state of its own, so it collects the names in a global that
// the test clears before each run.
void RecordCompletion(XOMEvent* e) {
  if (e->GetCode() == JCreateCompleteEvent::Code)
    gCompleted.push_back(static_cast<TYRNObject*>(e->GetSource())->GetNameRef());
}

TEST(TYRNRegistrySerialization, VetoesAndCreateCompleteEvents) {
  rendertest::RegisterTestNode();
  PTNSubTree holder("Holder");
  PTNSubTree* node = ReadTree(
      "(TestNode SubTree\n  (Name String \"Top\")\n  (TestNode SubTree\n"
      "    (Name String \"Inner\")\n  )\n  (TestNode SubTree\n"
      "    (Name String \"Vetoed\")\n  )\n)",
      holder);
  TYRNObject* parent = new TYRNObject(nullptr, "VetoParent");
  // One creation is refused, and nothing may be left under the parent. The same node is recreated
  // successfully below without resetting the switch, so it holds for a single creation.
  TestNode::refuseNextCreate = 1;
  EXPECT_EQ(GetTYRNRegistry()->RecreateSerializedObjects(node, parent), nullptr);
  EXPECT_EQ(parent->GetChildCount(), 0);

  // Children are complete before their parent; the object is told last.
  gCompleted.clear();
  XOMEventHook former = InstallEventHook(RecordCompletion);
  TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(node, parent);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetChildCount(), 2);
  EXPECT_EQ(gCompleted, (std::vector<std::string>{"Inner", "Vetoed", "Top"}));

  // Deserialize may refuse an object: it goes, with what would be its subtree.
  gCompleted.clear();
  TestNode::vetoName = "Vetoed";
  TYRNObject* read = GetTYRNRegistry()->DeserializeObjects(node, parent);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetChildCount(), 1);
  EXPECT_STREQ(read->GetChild(0)->GetNameRef(), "Inner");
  // The refused node sends no completion event. The suffix on Top_1 appears because the Top made
  // earlier is still a child of the same parent.
  EXPECT_EQ(gCompleted, (std::vector<std::string>{"Inner", "Top_1"}));
  TestNode::vetoName = "Top";
  // The name Top is still free under a new parent, so the object gets no suffix and the veto meets
  // the plain name.
  TYRNObject* fresh = new TYRNObject(nullptr, "FreshParent");
  EXPECT_EQ(GetTYRNRegistry()->DeserializeObjects(node, fresh), nullptr);
  EXPECT_EQ(fresh->GetChildCount(), 0);
  // The veto name is static and would otherwise refuse nodes in later tests.
  TestNode::vetoName.clear();
  InstallEventHook(former);
  fresh->DestroyNow();
  parent->DestroyNow();
}

TEST(TYRNRegistrySerialization, UnknownClassesAndCorruptNodes) {
  // An error unwinds to the outermost trap: the whole recreation gives
  // null, and what it made before the error stays in the tree.
  struct Case {
    const char* what;
    const char* text;
    const char* error;  // part of the trapped error text, or null
    int left;           // children of the parent afterwards
  };
  // The count in the last column shows how far the work got. With an unknown class at the top
  // nothing is made and it is 0. With Nope below y, y already exists and stays, so it is 1, but
  // the valid sibling after Nope is never reached.
  const Case cases[] = {
      {"unknown class", "(NoSuchClass SubTree\n  (Name String \"x\")\n)", "the class is unknown", 0},
      {"class without create function", "(TstUndo SubTree\n)", "doesn't have a CreateFunc()", 0},
      {"leaf among the children", "(TestNode SubTree\n  (Name String \"x\")\n  (Stray Integer 3)\n)",
       "Node Stray/PTNInteger appears as a\nsubnode of object x/TestNode", 1},
      {"unknown class deeper down",
       "(TestNode SubTree\n  (Name String \"y\")\n  (Nope SubTree\n  )\n  (TestNode SubTree\n  )\n)",
       "the class is unknown", 1},
      {"entries of the object itself are no children", "(TestNode SubTree\n  (InstanceInfo SubTree\n  )\n)", nullptr,
       1},
  };
  // Registered again with a null create function, so that this test does not depend on another one
  // having run first.
  GetTYRNRegistry()->RegisterClass(nullptr, "TstUndo", "TYRNObject", nullptr);
  rendertest::RegisterTestNode();
  for (const Case& c : cases) {
    PTNSubTree holder("Holder");
    PTNSubTree* node = ReadTree(c.text, holder);
    TYRNObject* parent = new TYRNObject(nullptr, "CorruptParent");
    TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(node, parent);
    if (c.error) {
      EXPECT_EQ(made, nullptr) << c.what;
      ASSERT_NE(IMPErrString(), nullptr) << c.what;
      EXPECT_NE(std::string(IMPErrString()).find(c.error), std::string::npos) << c.what << ": " << IMPErrString();
    } else {
      EXPECT_NE(made, nullptr) << c.what;
    }
    EXPECT_EQ(parent->GetChildCount(), c.left) << c.what;
    if (c.left) {
      // Whatever was left has no children: the error came before the first child was made, or
      // there was none to make.
      EXPECT_EQ(parent->GetChild(0)->GetChildCount(), 0) << c.what;
    }
    parent->DestroyNow();
  }

  // Without a Name entry the object is named by its constructor's rule.
  PTNSubTree holder("Holder");
  // The null parent makes this object a root, so it has to be destroyed by hand below.
  TYRNObject* anon = GetTYRNRegistry()->CreateSerializedObject(ReadTree("(TestNode SubTree\n)", holder), nullptr);
  ASSERT_NE(anon, nullptr);
  EXPECT_EQ(std::string(anon->GetNameRef()).rfind("Anon_", 0), 0u);
  anon->DestroyNow();
}

TEST(TYRNRegistryObjects, DumpListsClasses) {
  std::string s = rendertest::DumpText(GetTYRNRegistry());
  // XOMObject heads the hierarchy, and its missing super class is printed as (nil).
  EXPECT_NE(s.find("<Class XOMObject, is a (nil), DebugMode="), std::string::npos);
  EXPECT_NE(s.find("<Class TYRNObject, is a XOMEvObject, "), std::string::npos);
}

// Counts its live objects and says so when the last one goes.
class Counted : public CLPBDExternalizable {
 public:
  Counted(TYRNObject* parent, const char* name) : CLPBDExternalizable(parent, name) { ++alive; }
  ~Counted() override {
    // The message appears only when the count falls to zero, so a single object left alive at exit
    // keeps it from being written and makes the test below fail.
    if (--alive == 0) std::fputs("every counted object is gone\n", stderr);
  }
  static inline int alive = 0;
};

// The statement runs in a child process, whose exit code and stderr are then checked, so IMPExit
// does not end the test program. App is made first and is not destroyed by the statement itself,
// so the count can reach zero only during the exit. Until then there is a tree of three, a second
// root linked into it, a clipboard copy, an object with Destroy already called and an undo step
// just started.
TEST(TYRNRegistryExit, ExitDestroysEveryRootWithItsTree) {
  EXPECT_EXIT(
      {
        Counted* app = new Counted(nullptr, "App");
        CLPBDClipboard::InitializeClass(app, "Clipboard");
        CLPBDFlavourRegistry::InitializeClass(app);
        CLPBDNativeFlavour::InitializeClass();
        Counted* sheet = new Counted(app, "Sheet");
        new Counted(sheet, "Shape");
        Counted* loose = new Counted(nullptr, "Loose");
        loose->MakeLink(sheet, "Shows", 1);
        CLPBDClipboard::Instance()->Copy(sheet);
        (new Counted(nullptr, "Pending"))->Destroy();
        TYRNUndoManager::Get()->StartNewUndoStep("@S:S");
        IMPExit(0);
      },
      ::testing::ExitedWithCode(0), "every counted object is gone");
}

}  // namespace

}  // namespace tyrnregistry_test
