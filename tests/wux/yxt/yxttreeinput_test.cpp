/*
 * Drives a tree widget with mouse, key, focus and edge-region events and checks what follows: the
 * selection, the mode, the item hooks, the item order, the pixels and the scroll position. Test
 * items write their hooks to one shared log, so a test can compare the calls and their order with
 * a list. Two clocks stand still until a test moves them, which makes search pauses, scroll
 * repeats and tip delays exact. In the fixture Build has to run before the mouse helpers, because
 * they aim at positions that exist only once the tree is drawn.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "testsupport.h"
#include "treefixture.h"
#include "wux/pixmapeditor.h"
#include "wux/region.h"
#include "wux/scrollbar.h"
#include "wux/titlebar.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttree.h"

namespace yxttreeinput_test {

namespace {

// Holds one "item:hook" entry per call, in call order, shared by the items and the tree. SetUp
// empties it, and tests clear it again where they want to see one step alone.
std::vector<std::string> gLog;
// Microseconds, like gMono. The two are separate so that a test can move one and leave the other
// still, which shows which clock a feature reads. Plain functions return them because the clock
// sources are installed as function pointers.
int64_t gWall = 0;
int64_t Wall() { return gWall; }
int64_t gMono = 0;
int64_t Mono() { return gMono; }

std::string Name(const YXTTreeItem* item) { return item ? item->GetText() : "-"; }

// An item that logs its hooks; what it accepts is set per item.
class Node : public YXTTreeItem {
 public:
  // The parent is a template parameter because a root is built on the tree and other nodes on an
  // item.
  template <class P, class... A>
  Node(P parent, const char* text, A... args) : YXTTreeItem(parent, text, args...) {}
  int IsValidParent(YXTTreeItem*) override { return acceptChildren; }
  int IsValidLink(YXTTreeItem*) override { return acceptLinks; }
  // The hook may replace the caller's text through the reference. Here it refuses by freeing the
  // buffer and nulling the pointer, so the caller is left with no name and no dangling one.
  int IsValidName(char*& name) override {
    if (clearName) {
      free(name);
      name = nullptr;
      return 0;
    }
    return 1;
  }
  void ActionWhenNameChanged() override { Log("named"); }
  // The comma operator logs first and then yields 1 as the return value.
  int ActionWhenDropped(YXTTreeItem* into) override { return Log("dropped>" + Name(into)), 1; }
  void ActionWhenLinked(YXTTreeItem* to) override { Log("linked>" + Name(to)); }
  int ActionWhenDroppedInBetween(YXTTreeItem* before, YXTTreeItem* after) override {
    return Log("between " + Name(before) + " " + Name(after)), 1;
  }
  void ActionWhenEnterKey() override { Log("enter"); }
  void ActionWhenDoubleClicked() override { Log("double"); }
  void ActionWhenDeleteKey() override { Log("delete"); }
  void BuildPopupMenu() override { Log("menu"); }
  void BuildMultiSelectionPopupMenu() override { Log("multimenu"); }
  void BuildDraggingPopupMenu() override { Log("dragmenu"); }
  // Reads the item's text at the time of the call, so an entry also tells whether a new name was
  // already in place when the hook ran.
  void Log(const std::string& what) { gLog.push_back(Name(this) + ":" + what); }
  // With zeros an item refuses children and links, so a drop succeeds only where a test has opened
  // the target.
  int acceptChildren = 0, acceptLinks = 0, clearName = 0;
};

class Tree : public YXTTree {
 public:
  template <class... A>
  Tree(WUXParent* parent, const char* name, A... args) : YXTTree(parent, name, args...) {}
  void BuildPopupMenu() override { gLog.push_back("tree:menu"); }
};

// The fill behind the text of an item that is hovered in a drag and accepts the drop; compared
// with TextFill.
const uint32_t kValidParent = 0x37FFC8u;

class InputTest : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    gLog.clear();
    // The LL suffix makes the product 64 bits wide; as plain ints it would overflow.
    gWall = 1000000000LL * 1000000;
    oldWall = PLTInstallWallClockSource(Wall);
    gMono = 5000000;
    oldMono = PLTInstallMonotonicSource(Mono);
  }
  // The base is torn down first, so whatever it destroys still sees the virtual clocks. The saved
  // sources go back afterwards, or later tests would run on clocks that stand still.
  void TearDown() override {
    TreeTest::TearDown();
    PLTInstallWallClockSource(oldWall);
    PLTInstallMonotonicSource(oldMono);
  }
  // Moves the virtual clock on and serves what fell due.
  void Advance(double seconds) {
    // The clock moves before the dispatching, so work due within the step is already due when the
    // queue is looked at. Advance(0.05) adds 50000 microseconds.
    gMono += static_cast<int64_t>(seconds * 1e6);
    // Every round of 26 looks at the delayed queue; no idle wait.
    for (int i = 0; i < 26; ++i) dispatcher_.Dispatch(EvLow);
    dispatcher_.DispatchLoop(EvLow);
  }
  // Root with A (children A1, A2), B, C, D, E; shown and drawn.
  template <class... A>
  void Build(int height, A... args) {
    // Reads tips, so a test that wants tool tips sets it before calling Build. Extra arguments
    // reach the tree's constructor as further resource and value pairs.
    OpenDisplay();
    display_->SetShowToolTip(tips);
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    tree_ = new Tree(window_, "T", wuxXOff, 0, wuxYOff, 0, wuxXSize, 300, wuxYSize, height, args...);
    Show();
    root = new Node(tree_, "Root");
    // Appends to top without clearing it, so a test that builds twice has to empty the vector in
    // between.
    for (const char* t : {"A", "B", "C", "D", "E"}) top.push_back(new Node(root, t));
    a1 = new Node(top[0], "A1");
    a2 = new Node(top[0], "A2");
    // Lays the items out; the mouse helpers read their positions and sizes.
    tree_->Draw();
  }
  // Aims 4 pixels inside the item's left edge at half its height, or at the background point (250,
  // 5) when item is null. The position is read anew on each call, so it follows an item that has
  // moved since the last one.
  void Mouse(int code, const YXTTreeItem* item, int dx = 0, int dy = 0, int modifier = 0, int right = 0) {
    const int x = item ? item->GetXPos() + 4 : 250, y = item ? item->GetYPos() + item->GetYSize() / 2 : 5;
    tree_->MouseEventCB(code, right, x + dx, y + dy, modifier, nullptr);
  }
  void Click(const YXTTreeItem* item, int modifier = 0, int right = 0) {
    Mouse(WUXButtonPressEvent::Code, item, 0, 0, modifier, right);
    Mouse(WUXButtonReleaseEvent::Code, item, 0, 0, modifier, right);
  }
  // Press on from, move to (to, dy) and release there.
  void Drag(const YXTTreeItem* from, const YXTTreeItem* to, int dy = 0) {
    Mouse(WUXButtonPressEvent::Code, from);
    const int y0 = from->GetYPos() + from->GetYSize() / 2;
    const int y1 = to->GetYPos() + to->GetYSize() / 2 + dy;
    // The first move goes only 4 pixels towards the target, enough to pass the 3 pixels that start
    // a drag. The next one then arrives at the target with the drag already running.
    tree_->MouseEventCB(WUXButtonMotionEvent::Code, 0, from->GetXPos() + 4, y0 + (y1 > y0 ? 4 : -4), 0, nullptr);
    Mouse(WUXButtonMotionEvent::Code, to, 0, dy);
    Mouse(WUXButtonReleaseEvent::Code, to, 0, dy);
  }
  // Keys travel as events through the pixmap, unlike Mouse, which calls the tree's handler
  // directly. Settle has to run before a test looks at the result.
  void Key(int key, int modifier = 0) {
    auto* event = new WUXKeyPressEvent;
    event->key = key;
    event->modifier = modifier;
    tree_->GetPixmap()->SendEvent(event);
    Settle();
  }
  // Joins the names in the order of the selection array, which ends with a null entry. A null
  // array gives an empty string, the same as no selection.
  std::string Selected() {
    std::string names;
    YXTTreeItem** s = tree_->GetSelection();
    for (int i = 0; s && s[i]; ++i) names += Name(s[i]);
    return names;
  }
  // Samples one pixel inside the corner of the text rectangle, to meet the background rather than
  // a letter.
  uint32_t TextFill(const YXTTreeItem* item) { return At(item->GetTextRect().x + 1, item->GetTextRect().y + 1); }

  PLTMicrosSource oldWall = nullptr, oldMono = nullptr;
  int tips = 0;
  Node* root = nullptr;
  std::vector<Node*> top;
  Node *a1 = nullptr, *a2 = nullptr;
};

TEST_F(InputTest, ClicksWithModifiersKeepOneParent) {
  Build(300);
  EventCopies events(tree_, YXTSelectEvent::Code);
  top[2]->SelectAndHighligth(WUXModShift);  // nothing selected: A, B and C
  EXPECT_EQ(Selected(), "ABC");
  // The checks below compare counts with a snapshot, because the selecting above has already sent
  // events of its own.
  const size_t before = events.events.size();
  a1->SelectAndHighligth(WUXModControl);  // another parent: no change, one event
  EXPECT_EQ(Selected(), "ABC");
  EXPECT_EQ(events.events.size(), before + 1);
  // Control toggles: E joins A, B and C, then B leaves, which gives A, C, E.
  top[4]->SelectAndHighligth(WUXModControl);
  top[1]->SelectAndHighligth(WUXModControl);
  EXPECT_EQ(Selected(), "ACE");
  // Destroying a selected item takes it out silently.
  const size_t quiet = events.events.size();
  // From here on top[2] points to a destroyed item and must not be used.
  top[2]->DestroyNow();
  EXPECT_EQ(Selected(), "AE");
  EXPECT_EQ(events.events.size(), quiet);
  Key(WUXKeyEscape);
  EXPECT_EQ(Selected(), "");
  const size_t flushed = events.events.size();
  Key(WUXKeyEscape);  // nothing selected: nothing to tell
  EXPECT_EQ(events.events.size(), flushed);
}

// With list style 0 a click with Shift or Control leaves B selected. A background drag still
// enters the drag-select mode, but it draws no band and only clears the selection, without a
// counted redraw.
TEST_F(InputTest, UnderSinglePolicyModifiersAndBandsDoNothing) {
  Build(300, wuxListStyle, 0);
  Click(top[1]);
  Click(top[3], WUXModShift);
  Click(top[2], WUXModControl);
  EXPECT_EQ(Selected(), "B");
  const int draws = tree_->GetRedrawCount();
  // A drag over the background: no band, nothing selected.
  tree_->MouseEventCB(WUXButtonPressEvent::Code, 0, 250, 5, 0, nullptr);
  tree_->MouseEventCB(WUXButtonMotionEvent::Code, 0, 200, 60, 0, nullptr);
  EXPECT_EQ(tree_->GetMode(), YXTModeDragSelect);
  tree_->MouseEventCB(WUXButtonMotionEvent::Code, 0, 10, 120, 0, nullptr);
  // A band would start at the first move, (200, 60), and reach x 10, so its top edge would cover
  // the 191 pixels from 10 to 200.
  EXPECT_FALSE(Shows(10, 60, 191, 1, kBlack));
  tree_->MouseEventCB(WUXButtonReleaseEvent::Code, 0, 10, 120, 0, nullptr);
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(tree_->GetRedrawCount(), draws);
}

TEST_F(InputTest, RubberBandsTakeSiblingsOfTheFirstItem) {
  Build(300);
  a1->SetState(YXTCollapsed, 1);  // leaves
  // Lies left of A's text, so a band drawn from x 280 to here crosses the rows' whole text.
  const int x = top[0]->GetXPos() - 4;
  // From above A1 down past B: A, A1 and A2 are inside, only A's siblings count.
  const int yTop = top[0]->GetYPos() + 3, yEnd = top[1]->GetYPos() + 3;
  tree_->MouseEventCB(WUXButtonPressEvent::Code, 0, 280, yTop, 0, nullptr);
  // The band starts here, 8 pixels into A's row, so A is the first item it touches. It ends 3
  // pixels into B, past A1 and A2, whose parent is A and not the root.
  tree_->MouseEventCB(WUXButtonMotionEvent::Code, 0, 280, yTop + 5, 0, nullptr);
  ASSERT_EQ(tree_->GetMode(), YXTModeDragSelect);
  tree_->MouseEventCB(WUXButtonMotionEvent::Code, 0, x, yEnd, 0, nullptr);
  EXPECT_EQ(Selected(), "AB");
  EXPECT_TRUE(Shows(x, yEnd, 280 - x, 1, kBlack));  // the band's bottom edge
  tree_->MouseEventCB(WUXButtonReleaseEvent::Code, 0, x, yEnd, 0, nullptr);
  EXPECT_EQ(Selected(), "AB");
  // Control over B and C toggles them.
  const int yC = top[2]->GetYPos() + 3;
  // B was selected and C was not, so toggling both turns A, B into A, C.
  tree_->MouseEventCB(WUXButtonPressEvent::Code, 0, 280, top[1]->GetYPos() + 3, WUXModControl, nullptr);
  tree_->MouseEventCB(WUXButtonMotionEvent::Code, 0, 280, top[1]->GetYPos() + 8, WUXModControl, nullptr);
  tree_->MouseEventCB(WUXButtonMotionEvent::Code, 0, x, yC, WUXModControl, nullptr);
  tree_->MouseEventCB(WUXButtonReleaseEvent::Code, 0, x, yC, WUXModControl, nullptr);
  EXPECT_EQ(Selected(), "AC");
}

TEST_F(InputTest, KeysMoveExpandCollapseAndCallTheHooks) {
  Build(300);
  Key(WUXKeyDown);  // no current item: the last one
  EXPECT_EQ(Selected(), "E");
  top[4]->DestroyNow();  // forgets the current item
  Key(WUXKeyUp);         // and the first
  EXPECT_EQ(Selected(), "A");
  Key(WUXKeyEscape);
  Key(WUXKeyHome);
  EXPECT_EQ(Selected(), "A");
  Key(WUXKeyLeft);  // expanded: collapses
  EXPECT_EQ(top[0]->GetState(), YXTCollapsed);
  Key(WUXKeyRight);  // collapsed: expands
  EXPECT_EQ(top[0]->GetState(), YXTExpanded);
  Key(WUXKeyRight);  // expanded: first child
  EXPECT_EQ(Selected(), "A1");
  Key(WUXKeyLeft);  // a leaf: its parent
  EXPECT_EQ(Selected(), "A");
  // The first Left collapses A, the second finds nowhere to go. With A collapsed, the Down that
  // follows lands on B instead of A1.
  Key(WUXKeyLeft);
  Key(WUXKeyLeft);  // A's parent is the root: stays
  EXPECT_EQ(Selected(), "A");
  Key(WUXKeyDown);
  Key(WUXKeyDown, WUXModShift);
  EXPECT_EQ(Selected(), "BC");
  // Return reaches only B, the first of the two selected items. Delete reaches both, the last one
  // first, and since the hook only logs, B and C stay in the tree.
  Key(WUXKeyReturn);
  Key(WUXKeyDelete);
  EXPECT_EQ(gLog, (std::vector<std::string>{"B:enter", "C:delete", "B:delete"}));
  // The current item is C, where Shift and Down left it, so Up selects B alone.
  Key(WUXKeyUp);
  EXPECT_EQ(Selected(), "B");

  // Page Down moves by a page less one row.
  tree_->Resize(300, 10 + 23 * 4 + 5);  // 4 rows
  ASSERT_EQ(tree_->GetRowsPerPage(), 4);
  // A was collapsed above; it has to be open for the page to hold A, A1, A2 and B. Four rows less
  // one is three steps, from A to B.
  top[0]->SetState(YXTExpanded, 1);
  Key(WUXKeyHome);
  Key(WUXKeyPageDown);
  EXPECT_EQ(Selected(), "B");  // A, A1, A2, B
  Key(WUXKeyF2);
  EXPECT_EQ(tree_->GetMode(), YXTModeEdit);
  ASSERT_NE(top[1]->GetEditor(), nullptr);
}

// The search begins after the current item and wraps around. From Alpha, "a" finds Apple, and "ab"
// then finds ABc. After a pause, "a" goes on to Avocado, Alpha and Apple.
TEST_F(InputTest, TypingFindsItemsOnTheWallClock) {
  OpenDisplay();
  window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  tree_ = new YXTTree(window_, "T", wuxXOff, 0, wuxYOff, 0, wuxXSize, 300, wuxYSize, 300);
  Show();
  auto* r = new Node(tree_, "Root");
  for (const char* t : {"Alpha", "Beta", "Apple", "ABc", "Avocado"}) new Node(r, t);
  tree_->Draw();
  // Moves only the wall clock. Half a second still extends the typed text, while a second and a
  // half starts a new one.
  auto step = [&](double seconds) { gWall += static_cast<int64_t>(seconds * 1e6); };
  Key(WUXKeyHome);
  Key('a');
  EXPECT_EQ(Selected(), "Apple");
  step(0.5);
  Key('b');  // "ab" after Apple, any case
  EXPECT_EQ(Selected(), "ABc");
  step(1.5);  // a pause: a new search, then the same letter cycles
  Key('a');
  EXPECT_EQ(Selected(), "Avocado");
  step(0.2);
  Key('a');
  EXPECT_EQ(Selected(), "Alpha");
  step(0.2);
  Key('a');
  EXPECT_EQ(Selected(), "Apple");
  Key('b', WUXModControl);  // Control searches nothing
  EXPECT_EQ(Selected(), "Apple");
  // A text past 300 characters is dropped: the next letter starts afresh.
  step(2);
  // No time passes between these keys and the "b", so only the length limit can end the old text.
  // If the text were kept, "b" would extend a run of z that matches nothing.
  for (int i = 0; i < 301; ++i) Key('z');
  Key('b');
  EXPECT_EQ(Selected(), "Beta");
}

TEST_F(InputTest, LosingTheFocusShowsTheDormantLook) {
  // Runs with the dormant look on and off. Both rounds expect one event per focus change, even
  // where the colour stays yellow.
  for (int dormant : {1, 0}) {
    Build(300, YXTResDormantUnfocused, dormant);
    Click(top[1]);
    {
      // The inner block ends the copying before the window and its tree are destroyed below.
      EventCopies events(tree_, -1);
      tree_->GetPixmap()->SendEvent(new WUXLoseFocusEvent);
      Settle();
      EXPECT_EQ(TextFill(top[1]), dormant ? kGrey : kYellow);
      tree_->GetPixmap()->SendEvent(new WUXGainFocusEvent);
      Settle();
      EXPECT_EQ(TextFill(top[1]), kYellow);
      EXPECT_EQ(events.Of(WUXLoseFocusEvent::Code).size(), 1u) << dormant;
      EXPECT_EQ(events.Of(WUXGainFocusEvent::Code).size(), 1u) << dormant;
    }
    window_->DestroyNow();
    window_ = nullptr;
    // Without this, top[1] would still be the destroyed B of the first round when the second
    // clicks it.
    top.clear();
  }
}

TEST_F(InputTest, APressOnTheSelectionStartsEditingAndMovesStartDrags) {
  Build(300);
  Click(top[1]);  // unselected: only selected
  EXPECT_EQ(Selected(), "B");
  EXPECT_EQ(tree_->GetMode(), YXTModeSafe);
  EXPECT_EQ(top[1]->GetEditor(), nullptr);
  Click(top[1]);  // selected: the editor opens with the whole text highlighted
  ASSERT_EQ(tree_->GetMode(), YXTModeEdit);
  WUXPixmapEditor* editor = top[1]->GetEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_STREQ(editor->GetText(), "B");
  EXPECT_EQ(editor->GetHighlight(), 1);
  tree_->FlushSelection(nullptr);
  EXPECT_EQ(tree_->GetMode(), YXTModeSafe);

  // Two pixels on both axes at once still count as a click; three on either axis alone start a
  // drag. The wanted modes are filled in below the table.
  struct Case {
    int dx, dy;
    YXTTreeMode want;
  } cases[] = {{2, 2}, {-2, 2}, {3, 0}, {0, -3}};
  cases[0].want = cases[1].want = YXTModeSelect;
  cases[2].want = cases[3].want = YXTModeDrag;
  for (const Case& c : cases) {
    Mouse(WUXButtonPressEvent::Code, top[2]);
    Mouse(WUXButtonMotionEvent::Code, top[2], c.dx, c.dy);
    EXPECT_EQ(tree_->GetMode(), c.want) << c.dx << " " << c.dy;
    Mouse(WUXButtonReleaseEvent::Code, top[2], c.dx, c.dy);
    // Deselects C, so each case begins with a press on an unselected item. A click on a selected
    // one would open the editor, as it did for B.
    tree_->FlushSelection(nullptr);
  }
  EXPECT_EQ(tree_->GetMode(), YXTModeSafe);
}

// In a read-only tree a 5 pixel move on an item stays a selection, and moving on into the
// background ends in the safe mode instead of starting a band.
TEST_F(InputTest, ReadOnlyTreesNeitherDragNorBand) {
  Build(300, YXTResReadOnly, 1);
  Mouse(WUXButtonPressEvent::Code, top[1]);
  Mouse(WUXButtonMotionEvent::Code, top[1], 0, 5);
  EXPECT_EQ(tree_->GetMode(), YXTModeSelect);
  const int y = top[1]->GetYPos() + 5;
  tree_->MouseEventCB(WUXButtonMotionEvent::Code, 0, 280, y, 0, nullptr);
  EXPECT_EQ(tree_->GetMode(), YXTModeSafe);
  tree_->MouseEventCB(WUXButtonMotionEvent::Code, 0, 200, y + 40, 0, nullptr);
  // Looks along x 200, where the left edge of a band from (280, y) to (200, y + 40) would stand.
  EXPECT_FALSE(Shows(200, y, 1, 40, kBlack));
  // Nor edit, by key or by a click on the selection.
  Mouse(WUXButtonReleaseEvent::Code, nullptr);
  Click(top[1]);
  Key(WUXKeyF2);
  Click(top[1]);
  EXPECT_EQ(tree_->GetMode(), YXTModeSafe);
  EXPECT_EQ(top[1]->GetEditor(), nullptr);
}

TEST_F(InputTest, DropsOntoItemsMoveLinkOrRefuse) {
  Build(300);
  top[3]->acceptChildren = 1;
  top[4]->acceptLinks = 1;
  // A parent onto its own child: only the selection goes.
  a1->acceptChildren = 1;
  Click(top[0]);
  Drag(top[0], a1);
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(top[0]->GetParent(), root);
  EXPECT_TRUE(gLog.empty());

  // Hovering a valid parent shows it; the drop moves B under D.
  Click(top[1]);
  Mouse(WUXButtonPressEvent::Code, top[1]);
  Mouse(WUXButtonMotionEvent::Code, top[1], 0, 5);
  Mouse(WUXButtonMotionEvent::Code, top[3]);
  EXPECT_EQ(tree_->GetDropTarget(), top[3]);
  EXPECT_EQ(TextFill(top[3]), kValidParent);
  Mouse(WUXButtonReleaseEvent::Code, top[3]);
  EXPECT_EQ(top[1]->GetParent(), top[3]);
  EXPECT_NE(TextFill(top[3]), kValidParent);
  Click(top[2]);
  // E takes links but no children: C stays under the root and only its link hook runs.
  Drag(top[2], top[4]);
  EXPECT_EQ(top[2]->GetParent(), root);
  EXPECT_EQ(gLog, (std::vector<std::string>{"B:dropped>D", "C:linked>E"}));

  // Nobody accepts: nothing moves, the selection goes, the tree redraws.
  gLog.clear();
  Click(top[2]);
  const int draws = tree_->GetRedrawCount();
  // A2 accepts neither children nor links.
  Drag(top[2], a2);
  EXPECT_EQ(top[2]->GetParent(), root);
  EXPECT_EQ(Selected(), "");
  EXPECT_GT(tree_->GetRedrawCount(), draws);
  EXPECT_TRUE(gLog.empty());
}

TEST_F(InputTest, DropsBetweenSiblingsKeepTheSelectionOrder) {
  Build(300, YXTResDragAndDropMode, 0);
  top[0]->acceptChildren = 1;
  // The dropped items become the root's children, so the root has to accept them.
  root->acceptChildren = 1;
  // A1 and A2 between C and D (the pointer in D's upper half).
  Click(a2);
  Click(a1, WUXModControl);
  Drag(a1, top[3], -6);
  EXPECT_EQ(gLog, (std::vector<std::string>{"A2:between C D", "A1:between A2 D"}));
  std::string order;
  for (int i = 0; i < root->GetCount(); ++i) order += root->GetItem(i)->GetText();
  EXPECT_EQ(order, "ABCA2A1DE");
  // Within one parent: E and B after C (the lower half of C).
  gLog.clear();
  Click(top[4]);
  Click(top[1], WUXModControl);
  // The lower half of C means after C, where A2 is now the next sibling. E goes between C and A2,
  // then B between E and A2, which leaves B's old place before C empty.
  Drag(top[1], top[2], 6);
  order.clear();
  for (int i = 0; i < root->GetCount(); ++i) order += root->GetItem(i)->GetText();
  EXPECT_EQ(order, "ACEBA2A1D");
  EXPECT_EQ(gLog, (std::vector<std::string>{"E:between C A2", "B:between E A2"}));
}

// A right click keeps the selection. One selected item gets its own menu hook; with several, the
// hook of their common parent, here the root, is called instead.
TEST_F(InputTest, RightClicksOpenMenusAndDoublePressesTellTheItem) {
  Build(300);
  Click(top[1]);
  Click(top[1], 0, 1);
  Click(top[2], WUXModControl);
  Click(top[2], 0, 1);
  EXPECT_EQ(Selected(), "BC");
  Click(nullptr, 0, 1);  // the background: the tree's own menu, nothing selected
  EXPECT_EQ(Selected(), "");
  Click(top[3]);
  Mouse(WUXDoubleButtonPressEvent::Code, top[3]);
  EXPECT_EQ(gLog, (std::vector<std::string>{"B:menu", "Root:multimenu", "tree:menu", "D:double"}));
}

TEST_F(InputTest, EditsCommitOnlyNewValidNames) {
  Build(300);
  // Selects the item, opens its editor, replaces the text and ends the edit, which commits it. A
  // failed ASSERT returns from the lambda only, not from the test.
  auto edit = [&](Node* item, const char* text) {
    item->SelectAndHighligth(0);
    item->EditText();
    ASSERT_NE(item->GetEditor(), nullptr);
    item->GetEditor()->SetText(text, 0);
    tree_->TerminateEdition();
  };
  struct Case {
    const char* typed;
    int clear;
    const char* want;
    size_t hooks;
  } cases[] = {{"", 0, "B", 0}, {"  \t ", 0, "B", 0}, {"New", 1, "B", 0}, {"  New ", 0, "New", 1}};
  for (const Case& c : cases) {
    gLog.clear();
    top[1]->clearName = c.clear;
    edit(top[1], c.typed);
    EXPECT_STREQ(top[1]->GetText(), c.want) << c.typed;
    EXPECT_EQ(gLog.size(), c.hooks) << c.typed;
    EXPECT_EQ(top[1]->GetEditor(), nullptr);
    EXPECT_EQ(tree_->GetMode(), YXTModeSafe);
  }
  // A rebuild and a flush each commit.
  top[1]->clearName = 0;
  top[2]->EditText();
  top[2]->GetEditor()->SetText("C2", 0);
  tree_->RemakeTree();
  EXPECT_STREQ(top[2]->GetText(), "C2");
  top[2]->EditText();
  top[2]->GetEditor()->SetText("C3", 0);
  tree_->FlushSelection(nullptr);
  EXPECT_STREQ(top[2]->GetText(), "C3");
  tree_->Resize(300, 10 + 23 * 4 + 5);
  Settle();
  ASSERT_TRUE(tree_->GetVScrollBar() && tree_->GetVScrollBar()->IsVisible());
  top[0]->EditText();
  top[0]->GetEditor()->SetText("A2", 0);
  // Scrolling ends the edit and commits it, as the rebuild and the flush did.
  tree_->GetVScrollBar()->SetValue(3, 1);
  Settle();
  EXPECT_STREQ(top[0]->GetText(), "A2");
  EXPECT_EQ(tree_->GetMode(), YXTModeSafe);
  // Scrolls back up so that the first item can be edited again.
  tree_->GetVScrollBar()->SetValue(1, 1);
  Settle();
  // Return ends the edit and is not the tree's Return as well.
  gLog.clear();
  top[0]->EditText();
  ASSERT_NE(top[0]->GetEditor(), nullptr);
  top[0]->GetEditor()->SetText("A3", 0);
  Key(WUXKeyReturn);
  EXPECT_STREQ(top[0]->GetText(), "A3");
  // The single entry shows that the item's Return hook did not run, and that the new name was in
  // place before the naming hook was called.
  EXPECT_EQ(gLog, (std::vector<std::string>{"A3:named"}));
  // Destroying the edited item ends the edit.
  top[0]->EditText();
  ASSERT_EQ(tree_->GetMode(), YXTModeEdit);
  top[0]->DestroyNow();
  EXPECT_EQ(tree_->GetMode(), YXTModeSafe);
  // The tree must forget the item here, or a later commit would reach a destroyed one.
  EXPECT_EQ(tree_->GetItemToEdit(), nullptr);
  Settle();
}

TEST_F(InputTest, DragsScrollAtTheEdgesOnTheVirtualClock) {
  Build(10 + 23 * 4 + 6, wuxHasScrollBar, 3);  // 4 rows of 7
  for (int i = 0; i < 3; ++i) new Node(top[4], "E1");
  // The long text makes the content wider than the tree, which brings up the horizontal scroll bar
  // needed for the sideways part.
  a1->SetText("A rather long text that runs well past the right edge", 0);
  tree_->Draw();
  Settle();
  WUXScrollBar* v = tree_->GetVScrollBar();
  ASSERT_TRUE(v && v->IsVisible());
  ASSERT_TRUE(tree_->GetHScrollBar() && tree_->GetHScrollBar()->IsVisible());
  const int row = tree_->GetFirstRow();
  Click(top[0]);
  // Noted before the scrolling, which moves A itself but not the outline that follows the pointer.
  const int ox = top[0]->GetXPos(), oy = top[0]->GetYPos();
  Mouse(WUXButtonPressEvent::Code, top[0]);
  Mouse(WUXButtonMotionEvent::Code, top[0], 0, 4);
  ASSERT_EQ(tree_->GetMode(), YXTModeDrag);
  WUXRegion* bottom = tree_->GetEdgeRegion(1);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->GetYOff(), tree_->GetPixmap()->GetYSize() - 8);
  bottom->SendEvent(new WUXEnterEvent);
  Settle();
  // Entering the strip scrolls one row at once. The next row comes between 0.05 and 0.11 seconds
  // later. The max treats a first row of 0 like 1.
  EXPECT_EQ(tree_->GetFirstRow(), std::max(row, 1) + 1);
  Advance(0.05);
  EXPECT_EQ(tree_->GetFirstRow(), std::max(row, 1) + 1);
  Advance(0.06);
  EXPECT_EQ(tree_->GetFirstRow(), std::max(row, 1) + 2);
  bottom->SendEvent(new WUXLeaveEvent);
  Settle();
  Advance(0.2);
  EXPECT_EQ(tree_->GetFirstRow(), std::max(row, 1) + 2);
  // The outlines stand again where the pointer left them.
  EXPECT_EQ(At(ox, oy + 4), kBlack);
  WUXRegion* right = tree_->GetEdgeRegion(3);
  right->SendEvent(new WUXEnterEvent);
  Settle();
  // Sideways the step is 5 pixels, again at once, and it repeats within 0.05 seconds.
  EXPECT_EQ(tree_->GetHorizontalOffset(), 5);
  Advance(0.05);
  EXPECT_EQ(tree_->GetHorizontalOffset(), 10);
  right->SendEvent(new WUXLeaveEvent);
  Settle();
  Mouse(WUXButtonReleaseEvent::Code, nullptr);

  // A rubber band's origin moves with the content.
  tree_->GetEdgeRegion(2)->SendEvent(new WUXEnterEvent);  // no drag: nothing
  Settle();
  EXPECT_EQ(tree_->GetHorizontalOffset(), 10);
  tree_->MouseEventCB(WUXButtonPressEvent::Code, 0, 250, 5, 0, nullptr);
  // The band starts at this first move, at y 9, and not at the press at y 5.
  tree_->MouseEventCB(WUXButtonMotionEvent::Code, 0, 250, 9, 0, nullptr);
  tree_->MouseEventCB(WUXButtonMotionEvent::Code, 0, 4, 40, 0, nullptr);
  ASSERT_EQ(tree_->GetMode(), YXTModeDragSelect);
  EXPECT_FALSE(Shows(246, 5, 6, 1, kBlack));  // above the band
  EXPECT_EQ(At(150, 9), kBlack);              // its top edge
  tree_->GetEdgeRegion(1)->SendEvent(new WUXEnterEvent);
  Settle();
  tree_->GetEdgeRegion(1)->SendEvent(new WUXLeaveEvent);
  Settle();
  // One row scrolled: the band now starts a row higher, off the page.
  EXPECT_TRUE(Shows(246, 5, 6, 1, kBlack));
  EXPECT_EQ(At(150, 9), kWhite);
  EXPECT_NE(Selected(), "");
  tree_->MouseEventCB(WUXButtonReleaseEvent::Code, 0, 4, 40, 0, nullptr);
}

// The delay before a tip lies between 0.9 and 1.1 seconds, and the tip then stays for about 5
// seconds. Items whose text fits get none.
TEST_F(InputTest, CutOffItemsShowTheirWholeTextForAWhile) {
  tips = 1;
  Build(300);
  a1->SetText("A text long enough to run past the right edge of the tree", 0);
  WUXToolTip* tip = tree_->GetToolTip();
  ASSERT_NE(tip, nullptr);
  // The tip's window exists before the tip is first shown, so one handle serves all the checks
  // below.
  auto hwnd = static_cast<NWHWND>(tip->GetNTVElement());
  ASSERT_NE(hwnd, nullptr);
  auto shown = [&] { return NWIsWindowVisible(hwnd) != 0; };
  top[1]->GetTextRegion()->SendEvent(new WUXEnterEvent);  // B fits
  Settle();
  Advance(1.1);
  EXPECT_FALSE(shown());
  a1->GetTextRegion()->SendEvent(new WUXEnterEvent);
  Settle();
  Advance(0.9);
  EXPECT_FALSE(shown());
  Advance(0.2);
  ASSERT_TRUE(shown());
  EXPECT_STREQ(tip->GetText(), a1->GetText());
  NWRect r{};
  NWGetWindowRect(hwnd, &r);
  // The tip lies exactly over the item's own text, so the corner of the text rectangle is
  // converted to screen coordinates for the comparison.
  const NWPoint at = Screen(tree_->GetPixmap(), a1->GetTextRect().x, a1->GetTextRect().y);
  EXPECT_EQ(r.left, at.x);
  EXPECT_EQ(r.top, at.y);
  Advance(4.9);
  EXPECT_TRUE(shown());
  Advance(0.2);
  EXPECT_FALSE(shown());
  // Leaving the item drops the pending tip.
  a1->GetTextRegion()->SendEvent(new WUXEnterEvent);
  Settle();
  NWTestMouseMove(0, 0);
  a1->GetTextRegion()->SendEvent(new WUXLeaveEvent);
  Settle();
  Advance(1.5);
  EXPECT_FALSE(shown());
  // A pending tip never reaches an item that went.
  a2->GetTextRegion()->SendEvent(new WUXEnterEvent);
  Settle();
  a2->DestroyNow();
  Advance(1.5);
  EXPECT_FALSE(shown());
}

}  // namespace

}  // namespace yxttreeinput_test
