/*
 * Exercises the update item, which compiles textual rules over named terms to postfix lists,
 * evaluates them against the program's state and sets the sensitivity or pressed state of
 * interface elements. The fixture builds a project, a viewer window and a Rules item, whose terms
 * a test can force by name; Term reads the item's own value past such forced ones. Changes reach
 * the item through the dispatcher, so tests drain it before looking, or call the item's update
 * methods directly. The workbench tests start the whole program in a process of their own and ask
 * the item of the real viewer window.
 */
#include "cv/viewer/updateitem.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/layoutgrid.h"
#include "cv/editing/pedmode.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/activeobjects.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/mainview.h"
#include "cv/viewer/mapcommands.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/zoomview.h"
#include "gearkit/wpref.h"
#include "guitestsupport.h"
#include "headlessapp.h"
#include "mapmodel/utmrgbfile.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "shapefilefixture.h"
#include "testsupport.h"
#include "windowseams.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

namespace updateitem_test {

namespace {

// An update item whose terms the case may set by name; the others keep
// the item's own values.
class Rules : public TYRNUpdateItem {
 public:
  using TYRNUpdateItem::TYRNUpdateItem;
  // The name must be one the item knows: an unknown one gives the number -1, and the value would
  // be filed under that key.
  void Set(const char* name, int value) { values[GetConditionId(name)] = value; }
  // Rule evaluation reads its operands through this virtual method, which is how a forced value
  // gets into a compiled rule.
  int GetConditionState(int index) const override {
    auto it = values.find(index);
    return it != values.end() ? it->second : TYRNUpdateItem::GetConditionState(index);
  }
  std::map<int, int> values;
};

// Stand-ins for the classes of the layout model and the meta layers,
// which the terms know by name only.
struct Named : TYRNObject {
  Named(TYRNObject* parent, const char* className) : TYRNObject(parent, className), className(className) {}
  // The pointer refers to the object's own string, so it is good for as long as the object lives.
  const char* GetClassName() const override { return className.c_str(); }
  std::string className;
};

int gTests = 0;
// Increments, then passes through the comma operator, so the element stays enabled and gTests
// tells how often an item's extra test was run.
int CountingTest(TYRNAction*, TYRNObject*) { return ++gTests, 1; }
// Greys an element whose rule holds, which separates the effect of the extra test from that of the
// rule.
int Refuse(TYRNAction*, TYRNObject*) { return 0; }

class UpdateItemTest : public HeadlessAppTest {
 protected:
  // The view hooks go in before the first window is made. The final drain consumes what the
  // construction queued, so that it does not mix with the events a test sends.
  void SetUp() override {
    HeadlessAppTest::SetUp();
    formerViewSeams = TYRNSetWUXViewHooks(&kViewSeams);
    project = new TYRNProject(nullptr, "Project");
    window = new TYRNViewWindow(project, "Viewer");
    project->SetViewWindow(window);
    item = new Rules(window);
    OwnDispatcher::Drain();
  }
  // The project goes first, taking the window and its item along while the hooks and the
  // application are still in place. WPrefFree drops the preferences a test has set, which would
  // otherwise reach the next one.
  void TearDown() override {
    project->DestroyNow();
    TYRNSetWUXViewHooks(&formerViewSeams);
    HeadlessAppTest::TearDown();
    WPrefFree();
  }
  TYRNActiveObjectManager* Manager() const {
    return static_cast<TYRNActiveObjectManager*>(project->GetActiveObjectManager());
  }
  // Makes the object the default object (and, inside a map, the active
  // layer) and recomputes the active-object terms.
  void MakeActive(TYRNObject* object, TYRNMap* map = nullptr) {
    // The links are made on the first call and again whenever a map is given, since the map link
    // is what leads to the active layer. Calling StatusChangeActiveObject directly recomputes the
    // terms without waiting for the dispatcher.
    TYRNActiveObjectManager* manager = Manager();
    if (!manager->GetOtherLinkObject() || map)
      manager->SetLinkObjects(new TYRNActiveOtherObjectLink(window, "Other"),
                              map ? TYRNLinkMapToWindow(map, "Viewer") : nullptr);
    manager->SetActiveObject(object);
    item->StatusChangeActiveObject(project);
  }
  // The qualified call skips the override in Rules, so a value forced with Set cannot hide what
  // the item itself computes.
  int Term(const char* name) const { return item->TYRNUpdateItem::GetConditionState(item->GetConditionId(name)); }

  TYRNProject* project = nullptr;
  TYRNViewWindow* window = nullptr;
  Rules* item = nullptr;
  TYRNWUXViewHooks formerViewSeams{};
};

// ---------------------------------------------------------------- rules

TEST_F(UpdateItemTest, RulesGroupToTheRightAndATextThatDoesNotCompileLeavesTheElementAlone) {
  // An operand may have 99 characters; the hundredth makes the text fail to compile.
  const std::string long99(99, 'x'), long100(100, 'x');
  std::string many = "ActiveMap";
  // 129 operands and 128 operators make 257 entries, one above the limit of 256. Cutting the first
  // 10 characters, "ActiveMap|", leaves 128 and 127, which is 255 and compiles.
  for (int i = 0; i < 128; ++i) many += "|ActiveMap";  // 129 operands, 128 operators
  // a, b and c are the values of ActiveMap, ActiveArea and AreaExist. With 0, 1, 1 the first rule
  // reads 0 & (1 | 1) and gives 0; the brackets of the second make it (0 & 1) | 1, which gives 1.
  // An unknown name still compiles and counts as false.
  struct Case {
    std::string rule;
    int a, b, c;
    int expected;  // -1: does not compile
    const char* trace;
  } cases[] = {
      {"ActiveMap&ActiveArea|AreaExist", 0, 1, 1, 0, nullptr},
      {"(ActiveMap&ActiveArea)|AreaExist", 0, 1, 1, 1, nullptr},
      {" ( ActiveMap & ActiveArea ) | AreaExist ", 0, 1, 1, 1, nullptr},
      {"!ActiveMap&ActiveArea", 0, 1, 0, 1, nullptr},
      {"!ActiveMap&ActiveArea", 1, 1, 0, 0, nullptr},
      {"!ActiveMap&ActiveArea", 0, 0, 0, 0, nullptr},
      {"!(ActiveMap)", 0, 0, 0, -1, " Blank expression\n"},
      {"!(ActiveMap|ActiveArea)", 0, 0, 0, -1, " Blank expression\n"},
      {"! ActiveMap", 0, 0, 0, -1, " Blank expression\n"},
      {"&ActiveMap", 1, 0, 0, -1, " Unexpected character at position 0\n"},
      {"ActiveMap & (ActiveArea", 1, 1, 0, -1, " Mismatched brackets\n"},
      {"ActiveMap + ActiveArea", 1, 1, 0, -1, " Unrecognised character +\n"},
      {"ActiveMap | ActiveArea", 0, 1, 0, 1, nullptr},
      {"UNDOAVAILABLE|activemap", 1, 0, 0, 1, nullptr},
      {"!ActiveMap!ActiveArea", 0, 1, 0, -1, " Operator ! is a unary operator\n"},
      {"ActiveMap!ActiveArea", 0, 1, 0, -1, " Operator ! is a unary operator\n"},
      {long99 + "|AreaExist", 0, 0, 1, 1, nullptr},
      {long100 + "|AreaExist", 0, 0, 1, -1, " Operand is too long\n"},
      {"Nonsense|ActiveMap", 1, 0, 0, 1, nullptr},
      {"Nonsense|ActiveMap", 0, 0, 0, 0, nullptr},
      {"Nonsense", 1, 1, 1, 0, nullptr},
      {"(ActiveMap|AreaExist", 0, 0, 1, -1, " Mismatched brackets\n"},
      {"ActiveMap)", 1, 0, 0, -1, " Unrecognised character )\n"},
      {"ActiveMap|", 1, 0, 0, -1, " Blank expression\n"},
      {"ActiveMap#", 1, 0, 0, -1, " Unrecognised character #\n"},
      {many, 1, 0, 0, -1, " Expression has more than 256 entries\n"},
      {many.substr(10), 1, 0, 0, 1, nullptr},  // 128 operands: 255 entries
  };
  auto* button = new WUXButton(toplevel, "B", wuxEnd);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule.substr(0, 40));
    item->Set("ActiveMap", c.a);
    item->Set("ActiveArea", c.b);
    item->Set("AreaExist", c.c);
    // Starting from both states tells a rule that sets the element from one that leaves it alone:
    // a text that does not compile must keep whichever value was there before.
    for (int before : {0, 1}) {
      button->SetSensitive(before);
      TraceCapture trace(1);
      item->AddItem(button, c.rule.c_str(), nullptr, nullptr, nullptr);
      EXPECT_EQ(button->IsSensitive(), c.expected < 0 ? before : c.expected);
      // EvaluateCondition has no third answer: a text that does not compile gives 0, just like a
      // rule that is false.
      EXPECT_EQ(item->EvaluateCondition(c.rule.c_str()), c.expected == 1 ? 1 : 0);
      if (c.trace) {
        EXPECT_NE(trace.text().find(c.trace), std::string::npos) << trace.text();
      }
      // The button is shared by the cases, so its record has to go before the next rule, or both
      // rules would act on it.
      item->RemoveItemsOf(button);
    }
  }
}

// The numbers and lists the rules compile to, and the evaluation of
// lists that no compilation makes.
TEST_F(UpdateItemTest, ConditionNumbersAndPostfixLists) {
  // Names are matched without regard to case, and both an unknown name and a null one give -1.
  const struct {
    const char* name;
    int number;
  } numbers[] = {{"ActiveMap", 0},
                 {"UndoAvailable", 93},
                 {"UNDOAVAILABLE", 93},
                 {"VectorLayerSelection", 61},
                 {"ActiveIndexationItem", 113},
                 {"FMFileIsVEMBLQuad", 144},
                 {"Nonsense", -1},
                 {nullptr, -1}};
  for (const auto& n : numbers) EXPECT_EQ(item->GetConditionId(n.name), n.number) << (n.name ? n.name : "null");
  // Numbers beyond either end of the table read as false, which is what lets a rule with an
  // unknown name, numbered -1, be evaluated at all.
  EXPECT_EQ(item->TYRNUpdateItem::GetConditionState(145 + 1000), 0);
  EXPECT_EQ(item->TYRNUpdateItem::GetConditionState(-1), 0);
  // The map index keeps no active item: always false.
  EXPECT_EQ(item->TYRNUpdateItem::GetConditionState(113), 0);

  // Writes a compiled rule as text, operands as bare numbers and operators with "op" in front: op0
  // is not, op1 is and, op2 is or. The caller owns the array CompileRule returns, hence the
  // unique_ptr; no array means the text did not compile, shown as "null".
  auto list = [&](const char* text) {
    int count = -1;
    std::unique_ptr<TYRNUpdateItem::RuleEntry[]> rule(item->CompileRule(text, &count));
    std::string out;
    for (int i = 0; rule && i < count; ++i) out += (rule[i].kind ? "op" : "") + std::to_string(rule[i].number) + " ";
    return rule ? out : "null";
  };
  EXPECT_EQ(list("ActiveLayer|ActiveArea"), "13 1 op2 ");
  EXPECT_EQ(list("ActiveLayer | ActiveArea"), list("ActiveLayer|ActiveArea"));
  // The right-hand grouping as a list: op2 joins 1 and 2 first, then op1 joins 0 with that result.
  EXPECT_EQ(list("ActiveMap & ActiveArea | AreaExist"), "0 1 2 op2 op1 ");
  EXPECT_EQ(list("!ActiveMap"), "0 op0 ");
  EXPECT_EQ(list("A !B"), "null");

  using Entry = TYRNUpdateItem::RuleEntry;
  // Each entry holds kind, number and value, with kind 1 for an operator. Values 1 and 0 under
  // operator 2 give 1 and under operator 1 give 0. An operator short of operands, an unknown
  // operator and an empty list are refused with a trace, and the result is then not looked at.
  struct Case {
    std::vector<Entry> list;
    int ok, result;
    const char* trace;
  } stacks[] = {
      {{{0, 0, 1}, {0, 1, 0}, {1, 2, 0}}, 1, 1, nullptr},
      {{{0, 0, 1}, {0, 1, 0}, {1, 1, 0}}, 1, 0, nullptr},
      {{{0, 0, 0}, {1, 0, 0}}, 1, 1, nullptr},
      {{{1, 0, 0}}, 0, 0, " Stack is not well formed!\n"},
      {{{0, 0, 1}, {1, 1, 0}}, 0, 0, " Stack is not well formed!\n"},
      {{{0, 0, 1}, {0, 0, 1}, {1, 7, 0}}, 0, 0, " Invalid operator in stack: 7\n"},
      {{}, 0, 0, "Stack is corrupt!\n"},
  };
  for (const Case& c : stacks) {
    TraceCapture trace(1);
    int result = -1;
    EXPECT_EQ(item->EvaluateStack(c.list.data(), static_cast<int>(c.list.size()), &result), c.ok);
    if (c.ok) EXPECT_EQ(result, c.result);
    if (c.trace) EXPECT_NE(trace.text().find(c.trace), std::string::npos) << trace.text();
  }
  // Evaluating a compiled list fills its operands from the conditions.
  item->Set("ActiveMap", 1);
  // The rule becomes ActiveMap, ActiveArea, not, and: 1 & !0 gives 1. The negation works on the
  // stack, not on the list, so the entry of ActiveArea keeps its 0.
  item->Set("ActiveArea", 0);
  int count = 0, result = -1;
  std::unique_ptr<Entry[]> rule(item->CompileRule("ActiveMap & !ActiveArea", &count));
  ASSERT_TRUE(rule);
  ASSERT_EQ(item->EvaluateCompiledRule(rule.get(), count, &result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(rule[0].value, 1);
  EXPECT_EQ(rule[1].value, 0);
}

// ---------------------------------------------------------------- items

TEST_F(UpdateItemTest, ExtraTestsAndPressedRulesActOnTheirElements) {
  auto* button = new WUXButton(toplevel, "B", wuxEnd);
  // The rule holds whatever ActiveMap is, so only the refusing test can grey the button.
  item->AddItem(button, "ActiveMap|!ActiveMap", Refuse, nullptr, nullptr);
  EXPECT_EQ(button->IsSensitive(), 0);

  PTNSubTree info("InstanceInfo");
  // The action brings the pressed rule in its instance info. There is no map yet, so !ActiveMap
  // holds and the elements come up pressed.
  info.AddChild(new PTNString("StateCondition", "!ActiveMap"));
  TYRNOwned<TYRNAction> action(new TYRNAction(nullptr, "Pressing", &info));
  auto* pressed = new WUXButton(toplevel, "P", wuxEnd);
  // Starting greyed shows that an item without a sensitivity rule does not enable its element
  // either.
  pressed->SetSensitive(0);
  auto* check = new WUXCheckBox(toplevel, "C", wuxEnd);
  auto* definition = new YXTButconDefn(toplevel, "D", wuxEnd);
  (new YXTButconBar(toplevel, "Bar", wuxEnd))->AddButcon(definition, 0);
  // A plain window has no pressed state: AddItem traces the unsupported type and goes on.
  auto* other = new WUXWindow(toplevel, "O", wuxEnd);
  TraceCapture trace(1);
  for (XOMEvObject* element : std::initializer_list<XOMEvObject*>{pressed, check, definition, other})
    item->AddItem(element, nullptr, nullptr, action.get(), nullptr);
  // Without a sensitivity rule the pressed rule alone acts.
  EXPECT_EQ(pressed->IsSensitive(), 0);
  EXPECT_EQ(pressed->GetPressed(), 1);
  EXPECT_EQ(check->GetPressed(), 1);
  EXPECT_EQ(definition->IsPressed(nullptr), 1) << "the bar's button of the definition is not pressed";
  EXPECT_NE(trace.text().find("Not a supported type WUXWindow\n"), std::string::npos) << trace.text();
  item->Set("ActiveMap", 1);
  item->UpdateAll();
  EXPECT_EQ(pressed->GetPressed(), 0);
  EXPECT_EQ(check->GetPressed(), 0);
  EXPECT_EQ(definition->IsPressed(nullptr), 0);
  // A destroyed element leaves its record free, and the next item takes it.
  const int records = item->GetItemCount();
  button->DestroyNow();
  // Cleared so that a mention of B in the trace can only come from the update after its
  // destruction.
  trace.clear();
  item->UpdateAll();
  EXPECT_EQ(trace.text().find("element: B."), std::string::npos) << trace.text();
  auto* next = new WUXButton(toplevel, "N", wuxEnd);
  item->AddItem(next, "ActiveMap", nullptr, nullptr, nullptr);
  EXPECT_EQ(item->GetItemCount(), records);
  EXPECT_EQ(next->IsSensitive(), 1);
}

TEST_F(UpdateItemTest, ABurstOfChangesCostsOneUpdateAndOnlyInTheCurrentWindow) {
  auto* button = new WUXButton(toplevel, "B", wuxEnd);
  // The rule holds in either state, so the count depends on the number of updates and not on the
  // terms.
  item->AddItem(button, "ActiveMap|!ActiveMap", CountingTest, nullptr, nullptr);
  auto* second = new TYRNViewWindow(project, "Second");
  auto* secondItem = new TYRNUpdateItem(second);
  auto* secondButton = new WUXButton(toplevel, "S", wuxEnd);
  secondItem->AddItem(secondButton, "ActiveMap|!ActiveMap", CountingTest, nullptr, nullptr);
  // The first window is made current again and the queue emptied before the count starts, so that
  // neither the second window's construction nor this switch is counted.
  project->SetViewWindow(window);
  OwnDispatcher::Drain();
  gTests = 0;
  for (int i = 0; i < 5; ++i) {
    window->SendEvent(new JActiveObjectChangedEvent(window));
    // The flag alternates 1, 0, 1, 0, 1, so each pass brings a real change rather than a repeated
    // value.
    SetModifiedAndNotify(project, i % 2 == 0);
    second->SendEvent(new JActiveObjectChangedEvent(second));
  }
  OwnDispatcher::Drain();
  // Fifteen changes in five passes come to one run. The second window's item carries the same
  // test, so an update there would have made it two.
  EXPECT_EQ(gTests, 1);
  project->SetViewWindow(second);
  gTests = 0;
  // The same item does update once its window is the current one, so it was the window that held
  // it back above.
  secondItem->RequestUpdate();
  OwnDispatcher::Drain();
  EXPECT_EQ(gTests, 1);
  second->DestroyNow();
}

// ---------------------------------------------------------------- terms

// Items of the project tree, known to the terms by their kind numbers.
struct KindItem : GenericItem {
  KindItem(YXTTreeItem* parent, TYRNProject* project, int kind)
      : GenericItem(parent, project, "Item", "tl_noicon.bmp", 0), kind(kind) {}
  KindItem(YXTTree* tree, TYRNProject* project) : GenericItem(tree, project, "Root", "tl_noicon.bmp", 0), kind(4) {}
  int GetKind() const override { return kind; }
  int kind;
};

TEST_F(UpdateItemTest, TheSelectedTreeItemsKindGivesTheTreeTerms) {
  auto* tree = new TYRNMapTree(toplevel, "MapTree", WUXResList(wuxKeyFromList, wuxXSize, 200, wuxYSize, 200, wuxEnd));
  auto* root = new KindItem(tree, project);
  tree->SetRoot(root);
  item->SetTree(tree);
  // Without a selection the kind counts as unknown, so ActiveUnknownItem holds even in an empty
  // tree.
  EXPECT_EQ(Term("TreeSelection"), 0);
  EXPECT_EQ(Term("ActiveUnknownItem"), 1);
  const char* vector = "TreeLayerVectorSelected&TreeLayerSelected&TreeSingleSelection&TreeSelection";
  const char* image = "TreeLayerImageSelected&TreeLayerSelected&TreeSingleSelection";
  const char* area = "TreeAreaSelected&!TreeLayerSelected&!ActiveUnknownItem";
  const char* unknown = "ActiveUnknownItem&!TreeLayerSelected&!TreeAreaSelected&TreeSingleSelection";
  // Kinds 0, 11, 44 and 51 give the vector layer terms, 1, 7 and 10 the image layer terms, and 2
  // the area term. Kind 3 is recognised but is no layer; 52 and 99 are unknown and leave a trace.
  struct Case {
    int kind;
    const char* holds;
    bool traced;
  } cases[] = {{0, vector, false},
               {11, vector, false},
               {44, vector, false},
               {51, vector, false},
               {1, image, false},
               {7, image, false},
               {10, image, false},
               {2, area, false},
               {99, unknown, true},
               {52, unknown, true},
               {3, "!ActiveUnknownItem&!TreeLayerSelected", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto* child = new KindItem(root, project, c.kind);
    tree->RemakeTree();
    // Open across both the selection and the evaluation, so the complaint about an unknown kind is
    // caught whichever of them makes it.
    TraceCapture trace(1);
    tree->SelectAndHighligth(child, 0);
    EXPECT_TRUE(item->EvaluateCondition(c.holds));
    EXPECT_EQ(trace.text().find("Unrecognized tree type\n") != std::string::npos, c.traced) << trace.text();
    // Without this the next child would be judged against a selection left over from this case.
    tree->FlushSelection(nullptr);
    EXPECT_EQ(Term("TreeSelection"), 0);
  }
  // Two selected items: no kind, whatever the items are.
  auto* first = new KindItem(root, project, 0);
  // Both are of kind 0, which alone would give the vector terms; selected together they must still
  // count as unknown.
  auto* second = new KindItem(root, project, 0);
  tree->RemakeTree();
  tree->SelectAndHighligth(first, 0);
  // The control modifier adds to the selection where a plain select has none, which gives the
  // multiple selection.
  tree->SelectAndHighligth(second, WUXModControl);
  EXPECT_TRUE(item->EvaluateCondition("TreeMultiSelection&TreeSelection&!TreeSingleSelection&ActiveUnknownItem"));
  // Without the keyboard input nothing of the tree may be cut or copied.
  EXPECT_EQ(Term("TreeSelectionCopyAvailable"), 0);
  tree->FlushSelection(nullptr);
  // The tree lets go of the root before the root is deleted, and is destroyed afterwards.
  tree->SetRoot(nullptr);
  delete root;
  tree->DestroyNow();
  // The item was given this tree and never told to drop it; the term has to read false once the
  // tree is gone.
  EXPECT_EQ(Term("TreeSelection"), 0);
}

TEST_F(UpdateItemTest, TermsFollowTheProjectTheUndoStackAndTheActiveObject) {
  EXPECT_EQ(Term("ProjectModified"), 0);
  SetModifiedAndNotify(project, 1);
  // The term is read only after the queue has run, since the change of the modified flag is
  // announced through the dispatcher.
  OwnDispatcher::Drain();
  EXPECT_EQ(Term("ProjectModified"), 1);

  TYRNUndoManager* undo = TYRNUndoManager::Get();
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(Term("UndoAvailable"), 0);
  undo->StartNewUndoStep("@Step:Step");
  OwnDispatcher::Drain();
  // Compared with the undo manager first and with 1 afterwards, so a failure tells a term out of
  // step with the manager from a manager without an undo step.
  EXPECT_EQ(Term("UndoAvailable"), undo->CanUndo());
  EXPECT_EQ(Term("UndoAvailable"), 1);

  // The layout terms by the class of the default object: the neatline
  // term for a neatline, the logo term for a logo.
  struct Surround {
    const char* className;
    const char* term;
  } surrounds[] = {{"SRDNeatline", "ActiveNeatlineItem"},
                   {"SRDLogo", "ActiveLogoItem"},
                   {"SRDBorder", "ActiveBorderItem"},
                   {"TYRNAtcorMetaLayer", "ActiveAtcorMetaLayer"},
                   {"Other", nullptr}};
  for (const Surround& s : surrounds) {
    TYRNOwned<Named> object(new Named(nullptr, s.className));
    MakeActive(object.get());
    EXPECT_EQ(Term("ActiveObject"), 1) << s.className;
    // Every object is held against all four terms, so two class names exchanged in the item would
    // show up as one term missing and another wrongly set.
    for (const char* term : {"ActiveNeatlineItem", "ActiveLogoItem", "ActiveBorderItem", "ActiveAtcorMetaLayer"})
      EXPECT_EQ(Term(term), s.term && std::string(term) == s.term) << s.className << " " << term;
    // rfind from position 0 is a test for a prefix: the three SRD classes count as surround items,
    // the meta layer and "Other" do not.
    EXPECT_EQ(Term("ActiveSurroundItem"), std::string(s.className).rfind("SRD", 0) == 0) << s.className;
    // The object is released at the end of this pass, so the manager must stop referring to it
    // before that.
    Manager()->SetActiveObject(nullptr);
  }

  // The same kinds as in the tree test, here as bits: 1 for vector layers, 2 for image layers, 4
  // for an area, and 0 together with a trace for an unknown kind.
  struct Kind {
    int kind, bit;
  } kinds[] = {{0, 1}, {11, 1}, {44, 1}, {51, 1}, {1, 2}, {7, 2}, {10, 2}, {2, 4}, {99, 0}, {52, 0}};
  for (const Kind& k : kinds) {
    TraceCapture trace(1);
    EXPECT_EQ(item->TreeKindBit(k.kind), k.bit) << k.kind;
    EXPECT_EQ(trace.text() == "Unrecognized tree type\n", k.bit == 0) << k.kind;
  }
}

TEST_F(UpdateItemTest, LayerTermsFollowTheActiveLayerAndItsArea) {
  ALLRegister();
  auto* map = new TYRNMap(project, "Map");
  map->SetPaperSize(0, 0, 100, 100);
  auto* area = new TYRNMapArea(map, 0, 0, 100, 100, 0, 0, 100, 100, 1000, "A", 1);
  map->AdoptArea(area);
  // The window shows the area; its georeferencing decides the term.
  window->Build(project, map, area, "Viewer", 200, 150, -1, -1);
  OwnDispatcher::Drain();
  ASSERT_EQ(window->GetArea(), area);
  ProjInfo_t projection;
  struct Geo {
    const char* geosys;
    int unpixel;
  } geos[] = {{"PIXEL", 0}, {"UTM 11 D000", 1}};
  for (const Geo& g : geos) {
    // Fills the projection from the text: "PIXEL" stands for an area without real georeferencing
    // and must leave the term false, a UTM system makes it true.
    Geosys2ProjInfo(&projection, g.geosys, 0, 0, 1, 1);
    area->SetProjection(&projection);
    OwnDispatcher::Drain();
    item->UpdateAll();
    EXPECT_EQ(Term("AreaWithUnpixelGeoref"), g.unpixel) << g.geosys;
    EXPECT_EQ(Term("ActiveMap"), 1);
    EXPECT_EQ(Term("AreaMode"), 1);
  }
  // The map's layout grid, shown and snapping; a map without one is asked
  // without being given one.
  EXPECT_EQ(Term("ShowLayoutGrid"), 0);
  EXPECT_EQ(HasLayoutGrid(map), 0);
  // Unlike HasLayoutGrid, this call provides the grid when the map has none, so the check that
  // asking leaves the map without one has to come first.
  JGOLayoutGrid* grid = GetLayoutGrid(map);
  ASSERT_NE(grid, nullptr);
  for (int on : {1, 0}) {
    // The two flags are set to opposite values, so a term that read the other's flag would fail in
    // both passes.
    grid->SetVisible(on, 0);
    grid->SetSnapToGrid(!on, 0);
    item->UpdateAll();
    EXPECT_EQ(Term("ShowLayoutGrid"), on);
    EXPECT_EQ(Term("SnapToGrid"), !on);
  }
  EXPECT_EQ(Term("SelNodeSelection"), 0);

  GDBLayer_t* gdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, "typed", 10, 10, 0, 1, ""), "L", "D", "");
  auto* layer = new TypedVectorLayer(gdb);
  layer->ChangeParent(area);
  // Type 0 answers to point, line and area at once, 1 and 6 to line, 5 to point and 2 to area.
  // Only 1 and 2 are topological as well.
  struct Type {
    unsigned type;
    int point, line, area, topo;
  } types[] = {{1, 0, 1, 0, 1}, {6, 0, 1, 0, 0}, {0, 1, 1, 1, 0}, {5, 1, 0, 0, 0}, {2, 0, 0, 1, 1}};
  for (const Type& t : types) {
    GDBSetLayerType(gdb, t.type);
    // Repeated after each change of type, because the active-object terms are recomputed here and
    // not when the layer's type is set.
    MakeActive(layer, map);
    ASSERT_EQ(Term("ActiveVectorLayer"), 1) << t.type;
    EXPECT_EQ(Term("ActiveVectorLayerTypeIsPoint"), t.point) << t.type;
    EXPECT_EQ(Term("ActiveVectorLayerTypeIsLine"), t.line) << t.type;
    EXPECT_EQ(Term("ActiveVectorLayerTypeIsArea"), t.area) << t.type;
    EXPECT_EQ(Term("ActiveVectorLayerTypeIsTopo"), t.topo) << t.type;
  }

  // With the constraint set, selection follows the active layer alone;
  // unset or "False", any shown selectable vector layer of the map.
  struct Selection {
    const char* constraint;
    int activeSelectable;
    int expected;
  } selections[] = {{nullptr, 0, 1}, {"True", 1, 1}, {"True", 0, 0}, {"False", 0, 1}};
  auto* otherGdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, "other", 10, 10, 0, 1, ""), "L", "D", "");
  auto* selectable = new TypedVectorLayer(otherGdb);
  selectable->ChangeParent(area);
  // This layer stays selectable throughout, so unconstrained selection is allowed even while the
  // active layer refuses it; only "True" with an unselectable active layer gives 0.
  selectable->StoreSelectable(1);
  for (const Selection& s : selections) {
    // Drops the constraint of the case before; the first case needs the preference to be absent,
    // not merely "False".
    WPrefFree();
    if (s.constraint) WPrefSet("SelectionConstraintToLayer", s.constraint);
    layer->StoreSelectable(s.activeSelectable);
    MakeActive(layer, map);
    EXPECT_EQ(Term("SelectionAllow"), s.expected) << (s.constraint ? s.constraint : "unset");
  }

  // Building shapes ends when the active layer takes no edits, and only
  // then; other modes stay.
  TYRNViewWindowHooks seams = kWindowSeams;
  seams.createEditMachine = [](TYRNViewWindow* owner) { return new FSMPED(owner, "FSMPED"); };
  const TYRNViewWindowHooks* formerSeams = TYRNSetViewWindowHooks(&seams);
  window->CreateEditMachine();
  TYRNSetViewWindowHooks(formerSeams);
  FSMPED* machine = window->GetEditMachine();
  ASSERT_NE(machine, nullptr);
  struct Build {
    const char* mode;
    int writable;
    const char* after;
  } builds[] = {{"PEDBuild", 1, "PEDBuild"}, {"PEDBuild", 0, "PEDDefault"}, {"PEDZoomArea", 0, "PEDZoomArea"}};
  for (const Build& b : builds) {
    layer->SetDisplayable(1);
    layer->SetWritable(b.writable);
    // The mode has to be running before the layer is made active again, since that recomputation
    // is what ends building. On a read-only layer PEDBuild falls back to PEDDefault, while
    // PEDZoomArea stays.
    machine->InstallModeByName(b.mode, 1, 1);
    ASSERT_NE(machine->GetCurrentMode(), nullptr);
    MakeActive(layer, map);
    EXPECT_EQ(Term("ActiveVectorLayerEditable"), b.writable);
    ASSERT_NE(machine->GetCurrentMode(), nullptr) << b.mode;
    EXPECT_STREQ(machine->GetCurrentMode()->GetNameRef(), b.after) << b.mode << " writable " << b.writable;
  }
}

// A false rule greys its element at once; a user data object that goes
// takes its record's test along and leaves the rule.
TEST_F(UpdateItemTest, RecordsTakeTheirRuleAtOnceAndLoseTheTestWithTheirUserData) {
  item->Set("ActiveMap", 0);
  auto* button = new WUXButton(toplevel, "B", wuxEnd);
  button->SetSensitive(1);
  // No UpdateAll follows: adding the item alone has to apply the false rule.
  item->AddItem(button, "ActiveMap", nullptr, nullptr, nullptr);
  EXPECT_EQ(button->IsSensitive(), 0);

  item->Set("ActiveMap", 1);
  // It has no parent, so the test decides when it goes.
  auto* data = new TYRNObject(nullptr, "Data");
  auto* guarded = new WUXButton(toplevel, "G", wuxEnd);
  item->AddItem(guarded, "ActiveMap", Refuse, nullptr, data);
  // ActiveMap is 1 here, so it is the refusing test that greys the button. Once the data object is
  // gone the rule alone enables it, and the last step shows that the rule still acts.
  EXPECT_EQ(guarded->IsSensitive(), 0);
  data->DestroyNow();
  item->UpdateAll();
  EXPECT_EQ(guarded->IsSensitive(), 1);
  item->Set("ActiveMap", 0);
  item->UpdateAll();
  EXPECT_EQ(guarded->IsSensitive(), 0);
}

TEST_F(UpdateItemTest, TheActiveLayersKindGreyAndBandFiles) {
  // Static so that the hook, a lambda without captures, can hand out the project.
  static TYRNProject* current = nullptr;
  current = project;
  TYRNProjectAppHooks links{};
  links.getProject = [](TKVApp*) { return current; };
  const TYRNProjectAppHooks* formerLinks = TYRNSetProjectAppHooks(&links);
  TempDir dir;
  FMFileManager* files = project->GetFileManager();
  ASSERT_NE(files, nullptr);
  int ids[3];
  for (int f = 0; f < 3; ++f) {
    const std::string path = dir.file("rgb" + std::to_string(f) + ".zyq");
    ASSERT_TRUE(WriteUTMRGBFile(path, 4, 4, 4000400, 100, [](int c, int, int) { return static_cast<uint8_t>(c); }));
    ids[f] = files->OpenFile(path.c_str(), "r");
    ASSERT_GE(ids[f], 0);
  }
  // Fetches layer c of file f by the id the file manager gave. The cast is unchecked, so c has to
  // name a raster layer of the file.
  auto channel = [&](int f, int c) {
    return static_cast<TYRNRasterLayer*>(files->GetTYRNFile(ids[f])->GetLayerRef(2, c));
  };
  auto* map = new TYRNMap(project, "Map");
  map->SetPaperSize(0, 0, 100, 100);
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  auto* single = new TYRNMapRGBLayer(channel(0, 1), channel(0, 2), channel(0, 3), -1);
  // Takes its three guns from three files, while the layer above takes them all from one; the
  // count is of distinct files, not of guns, and is 0 for no layer.
  auto* mixed = new TYRNMapRGBLayer(channel(0, 1), channel(1, 1), channel(2, 1), -1);
  map->AddLayer(single, area, 0, 0, 0);
  map->AddLayer(mixed, area, 0, 0, 0);
  EXPECT_EQ(TYRNUpdateItem::CountBandFiles(single), 1);
  EXPECT_EQ(TYRNUpdateItem::CountBandFiles(mixed), 3);
  EXPECT_EQ(TYRNUpdateItem::CountBandFiles(nullptr), 0);

  MakeActive(single, map);
  EXPECT_EQ(item->GetActiveRGBLayer(), single);
  EXPECT_EQ(item->GetActiveBitmapLayer(), nullptr);
  EXPECT_EQ(item->GetActiveGreyRGBLayer(), nullptr);
  EXPECT_EQ(Term("ActiveRGBLayer"), 1);
  EXPECT_EQ(Term("ActiveGreyLayer"), 0);
  // Grey is a matter of the layer's colour mode, not its class: the same object is now also
  // returned as the grey layer. The terms notice after the next recomputation, hence the second
  // MakeActive.
  single->SetLayerColourMode(1);
  MakeActive(single, map);
  EXPECT_EQ(item->GetActiveGreyRGBLayer(), single);
  EXPECT_EQ(item->IsGreyScale(), 1);
  EXPECT_EQ(Term("ActiveGreyLayer"), 1);
  MakeActive(nullptr, map);
  EXPECT_EQ(item->GetActiveRGBLayer(), nullptr);
  EXPECT_EQ(Term("ActiveRGBLayer"), 0);
  // links is a local of this test, so the former hooks have to be back before it goes out of
  // scope.
  TYRNSetProjectAppHooks(formerLinks);
}

// ---------------------------------------------------------------- the workbench

TEST(UpdateItemInTheWorkbench, ZoomOneToOneIsOfferedWhileTheCursorIsOverTheImage) {
  // Starting the workbench and changing the environment affect the whole process, so this runs in
  // one of its own and leaves the other tests as they were.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 40, 30, 3), nullptr);
    auto* window = dynamic_cast<TYRNMainView*>(ViewerWindow());
    ASSERT_NE(window, nullptr);
    TYRNMap* map = ViewerCurrentMap();
    TYRNMapArea* area = map->GetCurrentArea();
    ASSERT_NE(area, nullptr);
    // The sheet is larger than the image: the cursor may go beside it.
    const ANCRect image = area->GetPaperRect();
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    // Makes sure there is sheet to the right of the image; without it the point computed below
    // would not lie beside the image.
    ASSERT_GT(paper.x + paper.width, image.x1 + 1);
    const double width = image.x1 - image.x0, height = image.y1 - image.y0;
    // Halfway between the right edges of image and sheet: with edges at 40 and 100 it would be 70,
    // off the image but still on the paper.
    const double beside = (image.x1 + paper.x + paper.width) / 2;
    // Over, beside, over again: the third case shows that the command comes back after it has been
    // withdrawn.
    struct Case {
      double x, y;
      int offered;
    } cases[] = {{image.x0 + width / 4, image.y0 + height / 4, 1},
                 {beside, image.y0 + height / 2, 0},
                 {image.x0 + width / 2, image.y0 + height / 2, 1}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.offered ? "over the image" : "beside it");
      GetTKVApp()->SetCursorPosition(c.x, c.y);
      double x = 0, y = 0;
      ASSERT_EQ(GetTKVApp()->GetCursorPosition(&x, &y), 1);
      ASSERT_DOUBLE_EQ(x, c.x);
      // Several rounds, since work done in one round may queue more for the next, and low-priority
      // events are dispatched separately from the window system's.
      for (int i = 0; i < 4; ++i) {
        NWTestPumpUntilIdle(1000);
        gpoDispatcher->DispatchLoop(EvLow);
      }
      TYRNUpdateItem* terms = window->GetUpdateItem();
      EXPECT_EQ(terms->EvaluateCondition("CursorIsOverImage&CursorIsOverImageAndRGBImage"), c.offered);
      // Built anew after each move of the cursor, so the sensitivity checked belongs to the
      // present position.
      WUXPopupItem* popup = window->BuildViewPopup();
      ASSERT_NE(popup, nullptr);
      WUXElement* one = popup->FindElement("ZoomViewToPI|ZoomOneToOnePI");
      ASSERT_NE(one, nullptr);
      EXPECT_EQ(one->IsSensitive(), c.offered);
    }
    // The zoom window's own menu offers it by the same cursor.
    auto* zoom = dynamic_cast<TYRNZoomView*>(OpenZoomWindow(ViewerProject(), 0));
    ASSERT_NE(zoom, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.offered ? "zoom window, over the image" : "zoom window, beside it");
      // The zoom window follows the main window's cursor.
      window->GetCursor()->SetPosition(c.x, c.y);
      for (int i = 0; i < 4; ++i) {
        NWTestPumpUntilIdle(1000);
        gpoDispatcher->DispatchLoop(EvLow);
      }
      WUXPopupItem* popup = zoom->BuildPopupMenu();
      ASSERT_NE(popup, nullptr);
      WUXElement* one = popup->FindElement("ZoomOneToOnePI");
      ASSERT_NE(one, nullptr);
      EXPECT_EQ(one->IsSensitive(), c.offered);
    }
  });
}

// The parts of a conjunction that do not hold.
std::string Failing(TYRNUpdateItem* terms, const std::string& rule) {
  std::string failing;
  for (size_t at = 0; at <= rule.size();) {
    // The last part has no '&' after it; the minimum turns npos into the length. For "A&!B" the
    // parts end at 1 and 4, then at becomes 5 and the loop stops.
    const size_t end = std::min(rule.find('&', at), rule.size());
    const std::string part = rule.substr(at, end - at);
    if (!terms->EvaluateCondition(part.c_str())) failing += part + " ";
    at = end + 1;
  }
  return failing;
}

TEST(UpdateItemInTheWorkbench, FileTermsFollowTheFileBehindTheDefaultObject) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    TYRNMapRGBLayer* rgb = programstart::StartOnNewImage(dir, 8, 8, 3);
    ASSERT_NE(rgb, nullptr);
    TYRNProject* project = ViewerProject();
    TYRNMap* map = ViewerCurrentMap();
    FMFileManager* files = project->GetFileManager();
    TYRNUpdateItem* terms = ViewerWindow()->GetUpdateItem();
    const std::string single = dir.file("single.zyq");
    // Created and closed at once, so that the file is complete on disk before the file manager
    // opens it.
    GDBClose(GDBCreate(GDB_FORMAT_NATIVE, single.c_str(), 8, 8, 1, 1, "BAND"));
    const int singleId = files->OpenFile(single.c_str(), "r");
    ASSERT_GE(singleId, 0);
    std::vector<int> segments;
    // Two segments are written, the first with one square and the second without shapes, which
    // tells the term for existing shapes from the one for an active vector layer.
    const std::string shapes =
        shapefilefixture::WriteShapeFile(dir, "shapes.zyq", {{shapefilefixture::Square(0)}, {}}, &segments);
    TYRNMapVectorLayer* filled = shapefilefixture::ShowLayer(project, map, map->GetCurrentArea(), shapes, segments[0]);
    TYRNMapVectorLayer* empty = shapefilefixture::ShowLayer(project, map, map->GetCurrentArea(), shapes, segments[1]);
    struct Case {
      const char* what;
      TYRNObject* active;
      const char* holds;
    } cases[] = {
        {"the image", rgb,
         "FMFileAsLayerImage&FMFileAsOver3ImageChannel&FMFileIsZYQDSK&SingleSourceActiveRGBLayer&!FMFileIsActive&"
         "!FMFileIsVEMBLQuad&!ActiveRST&!FMFileHasOverView"},
        {"a layer with a shape", filled,
         "ActiveVectorLayerHasShapes&FMFileIsWritable&FMFileIsZYQDSK&VectorLayerValidForDirectRST&!FMFileIsActive"},
        {"a layer without", empty, "!ActiveVectorLayerHasShapes&FMFileIsWritable"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      ASSERT_NE(c.active, nullptr);
      project->SetActiveObject(c.active);
      // Called directly, so the terms are those of this object when they are evaluated on the next
      // line.
      terms->StatusChangeActiveObject(project);
      EXPECT_EQ(Failing(terms, c.holds), "");
    }
    // A gun from another file: the layer no longer has one source.
    TYRNLayer* channel = TYRNLayerOfHandle(files->GetFileHandle(singleId), GDB_LAYERTYPE_IMAGE, 1);
    ASSERT_NE(channel, nullptr);
    // Red and green still come from the first image and blue now comes from the other file. The
    // layer stays an RGB layer on a ZYQDSK file, but the term for a single source must fall.
    ASSERT_EQ(rgb->FindPort("BlueImage")->SetObject(channel), 1);
    project->SetActiveObject(rgb);
    terms->StatusChangeActiveObject(project);
    EXPECT_FALSE(terms->EvaluateCondition("SingleSourceActiveRGBLayer"));
    EXPECT_TRUE(terms->EvaluateCondition("ActiveRGBLayer&FMFileIsZYQDSK"));
  });
}

// ---------------------------------------------------------------- commands

TEST_F(UpdateItemTest, SaveProjectRunsOnlyInAModifiedProject) {
  ASSERT_EQ(LoadActionDefinitions(ZYQ_SOURCE_SHARE "/etc/actions"), 1);
  TYRNAction* save = FindAction("SaveProject");
  ASSERT_NE(save, nullptr);
  static int runs = 0;
  // Reset here because a static keeps its value if the test is repeated in the same process.
  runs = 0;
  // The action belongs to the registry and outlives this test, so both of its functions are kept
  // for putting back at the end.
  const TYRNActionHandler formerHandler = save->GetHandler();
  const TYRNActionSensitivity formerSensitivity = save->GetSensitivityFunction();
  // The handler only counts its calls. Passing no sensitivity function leaves the action's own
  // condition, answered by the update item, to decide whether it runs.
  save->SetHandlers([](TYRNAction*, TYRNObject*, int, VORNNode**) -> VORNNode* { return ++runs, nullptr; }, nullptr);
  static TYRNProject* current = nullptr;
  current = project;
  TYRNProjectAppHooks links{};
  links.getProject = [](TKVApp*) { return current; };
  const TYRNProjectAppHooks* formerLinks = TYRNSetProjectAppHooks(&links);
  // Setting null and then putting the result back is a way to read the present hooks. They are
  // needed for the end of the test, since TYRNInstallUpdateItems changes them.
  const TYRNViewWindowHooks* formerHooks = TYRNSetViewWindowHooks(nullptr);
  TYRNSetViewWindowHooks(formerHooks);
  TYRNInstallUpdateItems();

  // The window the program builds makes its update item, which the
  // actions ask.
  auto* built = new TYRNViewWindow(project, "Built");
  built->Build(project, nullptr, nullptr, "Built", 120, 90, -1, -1);
  ASSERT_NE(built->GetUpdateItem(), nullptr);
  EXPECT_EQ(project->GetViewWindow(), built);
  for (int modified : {0, 1, 0}) {
    SetModifiedAndNotify(project, modified);
    // The item has to learn of the changed flag before the action asks it.
    OwnDispatcher::Drain();
    // The value returned by Invoke belongs to the caller. Of the three calls only the middle one,
    // with the project modified, reaches the handler.
    FreeValueNode(save->Invoke(nullptr, 0, nullptr));
  }
  EXPECT_EQ(runs, 1);

  built->DestroyNow();
  // The installation also made the actions ask the update items; this ends that before the hooks
  // are put back.
  TYRNSetActionTracker(nullptr);
  TYRNSetViewWindowHooks(formerHooks);
  TYRNSetProjectAppHooks(formerLinks);
  save->SetHandlers(formerHandler, formerSensitivity);
  // The project is destroyed in TearDown, while this static lives on.
  current = nullptr;
}

}  // namespace

}  // namespace updateitem_test
