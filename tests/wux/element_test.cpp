#include "wux/element.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/xom/dispatcher.h"
#include "recording.h"
#include "testsupport.h"

namespace element_test {

namespace {

TEST(WUXElement, TheFirstParentlessElementMakesTheHiddenRoot) {
  IN_FRESH_PROCESS([] {
    auto* lonely = new RecElement(nullptr, "ROOT");
    EXPECT_EQ(lonely->GetParent(), nullptr);
    EXPECT_EQ(WUXGetRoot(), nullptr);

    auto* first = new RecElement(nullptr, "First");
    WUXParent* root = WUXGetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(first->GetParent(), root);
    EXPECT_STREQ(root->GetName(), "Root");
    EXPECT_STREQ(root->GetClassName(), "WUXRoot");
    EXPECT_EQ(root->GetClassIndex(), 19);
    EXPECT_EQ(root->GetParent(), nullptr);
    auto* second = new RecElement(nullptr, "Second");
    EXPECT_EQ(second->GetParent(), root);
    EXPECT_EQ(root->GetNumChildren(), 2);
    lonely->DestroyNow();
    root->DestroyNow();
  });
}

TEST(WUXElement, ResizeAndSetRegionFollowTheResizableDirections) {
  RecArea parent(nullptr, "P", wuxEnd);
  struct Case {
    int orient, fromW, fromH, toW, toH, wantW, wantH;
  } cases[] = {
      {WUXOBoth, 0, 0, 0, 0, 0, 0},           {WUXOBoth, 10, 10, 0, 0, 1, 1},
      {WUXONone, 10, 10, 0, 0, 10, 10},       {WUXOHorizontal, 10, 10, 30, 40, 30, 10},
      {WUXOVertical, 10, 10, -5, 40, 10, 40},
  };
  for (const Case& c : cases) {
    RecElement e(&parent, "E");
    e.SetResizable(c.orient);
    e._Resize(c.fromW, c.fromH);
    e.Resize(c.toW, c.toH);
    EXPECT_EQ(e.GetXSize(), c.wantW) << c.orient << " " << c.toW;
    EXPECT_EQ(e.GetYSize(), c.wantH) << c.orient << " " << c.toH;
  }

  // A realised element that cannot follow still reports the request.
  RecElement fixed(&parent, "Fixed");
  fixed._Resize(10, 10);
  fixed.realized = 1;
  EventLog log;
  log.Watch(&fixed, WUXGeometryEvent::Code);
  fixed.Resize(0, 0);
  EXPECT_EQ(fixed.GetXSize(), 10);
  EXPECT_EQ(log.codes.size(), 1u);

  struct Region {
    int vertical, horizontal, wantX, wantY;
  } regions[] = {{0, 1, 0, 10}, {0, 2, 60, 10}, {3, 0, 30, 20}, {4, 5, 30, 0}};
  for (const Region& r : regions) {
    RecElement e(&parent, "R");
    e._Resize(40, 10);
    e.SetRegion(0, 0, 100, 30, r.vertical, r.horizontal);
    EXPECT_EQ(e.GetXOff(), r.wantX) << r.vertical << "/" << r.horizontal;
    EXPECT_EQ(e.GetYOff(), r.wantY) << r.vertical << "/" << r.horizontal;
    EXPECT_EQ(e.GetXSize(), 40);
    EXPECT_EQ(e.GetYSize(), 10);
  }
}

TEST(WUXElement, GeometryChangesGoNativeOnlyOnceRealised) {
  RecArea parent(nullptr, "P", wuxMargin, 0, wuxEnd);
  RecElement e(&parent, "E");
  e._Resize(20, 10);
  EventLog log;
  log.Watch(&e);
  NativeCalls().clear();
  const int before = parent.recomputes;
  e.Move(30, 5);
  EXPECT_EQ(parent.recomputes, before + 1);
  EXPECT_TRUE(log.codes.empty());
  EXPECT_TRUE(NativeCalls().empty());
  EXPECT_EQ(parent.GetXSize(), 50);  // the parent grew around the child

  e.realized = 1;
  e.Move(31, 5);
  EXPECT_EQ(parent.recomputes, before + 1);
  EXPECT_EQ(log.codes, (std::vector<int>{212}));
  EXPECT_EQ(NativeCalls(), (std::vector<std::string>{"E:ChangeGeometry"}));
}

TEST(WUXElement, TextAndSelectionChangesNotifyOnlyWhenSomethingChanged) {
  RecElement e(nullptr, "E");
  e.realized = 1;
  EventLog log;
  log.Watch(&e);
  NativeCalls().clear();
  e.SetText("Hello", 1);
  e.SetText("Hello", 1);
  e.SetText(nullptr, 0);
  EXPECT_EQ(log.codes, (std::vector<int>{214}));
  EXPECT_EQ(NativeCalls(), (std::vector<std::string>{"E:SetText", "E:SetText"}));
  EXPECT_STREQ(e.GetText(), "");

  // A plain element takes no selection.
  log.codes.clear();
  e.SetSelection(1, 1, 0);
  EXPECT_EQ(e.GetSelection(), -1);
  EXPECT_TRUE(log.codes.empty());

  e.selectable = 1;
  NativeCalls().clear();
  e.SetSelection(7, 1, 0);  // rejected by VerifySelection
  EXPECT_TRUE(log.codes.empty());
  e.SetSelection(1, 1, 0);
  EXPECT_EQ(e.GetSelection(), 1);
  EXPECT_EQ(NativeCalls(), (std::vector<std::string>{"E:UnsetSelection", "E:SetSelection"}));
  EXPECT_EQ(log.codes, (std::vector<int>{214, 213}));
  log.codes.clear();
  e.SetSelection(1, 1, 1);
  EXPECT_EQ(log.codes, (std::vector<int>{213}));

  // A change recorded from the native side calls nothing native.
  NativeCalls().clear();
  log.codes.clear();
  e._SetSelection(2, 1);
  e._SetText("typed", 1);
  EXPECT_TRUE(NativeCalls().empty());
  EXPECT_EQ(log.codes, (std::vector<int>{214, 213, 214}));
}

TEST(WUXElement, FullNamesRunFromTheDisplayDown) {
  WUXDisplay* display = MakeDisplay("Main", 800, 600);
  auto* window = new RecWindow(display, "MainWindow", wuxEnd);
  auto* button = new RecElement(window, "OkB", 3);
  EXPECT_EQ(TakeText(button->GetFullName()), "Main|MainWindow|OkB");

  // Past the old limit of 1023 characters the name still comes back whole.
  std::string expect = "Main|MainWindow";
  WUXParent* at = window;
  for (int i = 0; i < 40; ++i) {
    std::string piece(40, static_cast<char>('a' + i % 26));
    at = new RecArea(at, piece.c_str(), wuxEnd);
    expect += "|" + piece;
  }
  auto* deep = new RecElement(at, "Leaf");
  EXPECT_EQ(TakeText(deep->GetFullName()), expect + "|Leaf");
  display->DestroyNow();
}

TEST(WUXElement, PlaceReportsStretchKeysAndSavesTheSettings) {
  RecArea parent(nullptr, "P", wuxMargin, 4, wuxEnd);
  RecElement e(&parent, "E");
  e._Resize(10, 10);
  TraceCapture trace(1);
  e.Place(wuxRightStretch, 1, wuxXOff, 7, wuxYOff, 3, wuxEnd);
  EXPECT_EQ(trace.text(), "Illegal resource (wuxRightStretch) used.\n");
  EXPECT_EQ(e.GetXOff(), 7);
  EXPECT_EQ(e.GetYOff(), 3);
  EXPECT_EQ(e._GetResList()->GetInt(wuxRightStretch, 0), 1);
}

TEST(WUXElement, ALeaveClearsTheOldHintBeforeAnEnterShowsTheNewOne) {
  XOMDispatcher dispatcher;
  RecArea panel(nullptr, "Panel", wuxEnd);
  RecElement shower(&panel, "Hint");
  shower.realized = 1;
  panel.SetHintElement(&shower);
  RecElement a(&panel, "A"), b(&panel, "B");
  a.SetHintText("about A");
  b.SetHintText("about B");
  a.SendEvent(new WUXEnterEvent);
  dispatcher.DispatchLoop(EvLow);
  EXPECT_STREQ(shower.GetText(), "about A");

  NativeCalls().clear();
  b.SendEvent(new WUXEnterEvent);
  a.SendEvent(new WUXLeaveEvent);
  std::vector<std::string> texts;
  while (dispatcher.Dispatch(EvLow)) texts.push_back(shower.GetText());
  EXPECT_EQ(texts, (std::vector<std::string>{"", "about B"}));
  EXPECT_EQ(CountCalls("Hint:SetText"), 2);
}

}  // namespace

}  // namespace element_test
