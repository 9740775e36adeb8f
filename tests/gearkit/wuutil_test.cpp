#include "gearkit/wuutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../wux/recording.h"
#include "gearkit/wuevents.h"
#include "testsupport.h"
#include "wux/parent.h"

namespace wuutil_test {

namespace {

TEST(WURect, IntersectionOfTable) {
  struct Case {
    XOMRect a, b;
    int result;
    XOMRect overlap;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 0, 5, 5}, 0, {10, 0, 0, 5}},  // touching edges
      {{0, 0, 10, 10}, {5, 5, 10, 10}, 1, {5, 5, 5, 5}},
      {{0, 0, 4, 4}, {10, 10, 2, 2}, 0, {10, 10, 0, 0}},  // apart: no negative size
      {{2, 3, 4, 5}, {0, 0, 100, 100}, 1, {2, 3, 4, 5}},
  };
  // The overlap is filled in even when the result is 0. For the touching pair, x is max(0, 10) =
  // 10 and the width 10 - 10 = 0, while the height is still min(10, 5) - 0 = 5.
  for (const Case& c : cases) {
    XOMRect r;
    EXPECT_EQ(WURectIntersect(&c.a, &c.b, &r), c.result);
    EXPECT_EQ(r.x, c.overlap.x);
    EXPECT_EQ(r.y, c.overlap.y);
    EXPECT_EQ(r.width, c.overlap.width);
    EXPECT_EQ(r.height, c.overlap.height);
  }
  // The output rectangle is optional: with a null pointer only the yes-or-no result is given.
  EXPECT_EQ(WURectIntersect(&cases[1].a, &cases[1].b, nullptr), 1);
}

TEST(WUScratch, GrowsNeverShrinksAndFreesAtZero) {
  TraceCapture trace(1);
  // The trace line checked below says "from 0 to 200", so the scratch buffer must still be
  // unallocated when this test starts.
  WUSetScratchBufferSize(200);
  unsigned char* buffer = WUGetScratchBuffer();
  ASSERT_NE(buffer, nullptr);
  WUSetScratchBufferSize(100);
  EXPECT_EQ(WUGetScratchBuffer(), buffer);
  EXPECT_EQ(WUGetScratchBufferSize(), 200);
  // Writes the full 200 bytes, since the smaller request must leave the whole buffer usable.
  std::memset(buffer, 1, 200);
  EXPECT_NE(trace.text().find("Reallocating BufferSze from 0 to 200.\n"), std::string::npos);
  // Zero is the one smaller size that takes effect: it releases the buffer instead of keeping it.
  WUSetScratchBufferSize(0);
  EXPECT_EQ(WUGetScratchBuffer(), nullptr);
  EXPECT_EQ(WUGetScratchBufferSize(), 0);
}

// Menus and labels made as plain areas, their resource lists kept.
struct MadeElement {
  std::string parent, name, text;
  WUXResList resources;
};
// The factories are plain functions without a context argument, so they log into this one list; it
// lasts for the whole process.
std::vector<MadeElement>& Made() {
  static std::vector<MadeElement> made;
  return made;
}
WUXElement* MakeItem(WUXParent* parent, const char* name, const WUXResList& resources) {
  Made().push_back({parent->GetName(), name, static_cast<const char*>(resources.GetPtr(wuxText, nullptr)), resources});
  return new WUXArea(parent, name, wuxEnd);
}
// Logs like MakeItem but returns a parent type, so that the code under test can put further items
// inside the result.
WUXParent* MakeCascade(WUXParent* parent, const char* name, const WUXResList& resources) {
  Made().push_back({parent->GetName(), name, static_cast<const char*>(resources.GetPtr(wuxText, nullptr)), resources});
  return new WUXArea(parent, name, wuxEnd);
}
const WUElementFactories kStandIns = {MakeItem, MakeCascade, MakeItem, nullptr, nullptr};

class WUMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    Made().clear();
    // The installer hands back the previous factories, which TearDown needs to restore them.
    former = WUSetElementFactories(&kStandIns);
    dispatcher = new XOMDispatcher;
    display = MakeDisplay("Screen", 800, 600);
    bar = new WUXArea(display, "MenuBar", wuxEnd);
  }
  void TearDown() override {
    WUSetElementFactories(former);
    // The display goes while the dispatcher still exists, the reverse of the order in SetUp.
    display->DestroyNow();
    delete dispatcher;
  }
  std::vector<std::string> Children(const WUXParent* parent) {
    std::vector<std::string> names;
    for (int i = 0; i < parent->GetChildren().GetCount(); ++i) names.push_back(parent->GetChildren()[i]->GetName());
    return names;
  }

  const WUElementFactories* former = nullptr;
  XOMDispatcher* dispatcher = nullptr;
  WUXDisplay* display = nullptr;
  WUXArea* bar = nullptr;
};

TEST_F(WUMenus, DisableMenuRemovesOnlyTheNamedElementOrWarns) {
  struct Case {
    // The first word names a menu on the bar and an optional second word an element inside it.
    // With one word the whole menu goes; a warning quotes the word that was not found.
    const char* value;
    std::vector<std::string> fileItems;
    std::vector<std::string> menus;
    const char* warning;
  } cases[] = {
      {"FileM CloseMI", {"OpenMI"}, {"FileM", "EditM"}, nullptr},
      {"EditM", {"OpenMI", "CloseMI"}, {"FileM"}, nullptr},
      {"ViewM CloseMI",
       {"OpenMI", "CloseMI"},
       {"FileM", "EditM"},
       "Menu not found for disable-menu preference.\nViewM\n"},
      {"FileM SaveMI",
       {"OpenMI", "CloseMI"},
       {"FileM", "EditM"},
       "Menu not found for disable-menu preference.\nSaveMI\n"},
      {"   ", {"OpenMI", "CloseMI"}, {"FileM", "EditM"}, "Deformed disable-menu preference.\n   \n"},
  };
  for (const Case& c : cases) {
    // The menus are built anew for each case because the call destroys widgets. The file pointer
    // is read again afterwards, so no case may remove FileM itself.
    auto* file = new WUXArea(bar, "FileM", wuxEnd);
    new WUXArea(file, "OpenMI", wuxEnd);
    new WUXArea(file, "CloseMI", wuxEnd);
    new WUXArea(bar, "EditM", wuxEnd);
    testing::internal::CaptureStderr();
    ApplyDisableMenuPreference(bar, c.value);
    const std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warned, c.warning ? c.warning : "") << c.value;
    EXPECT_EQ(Children(bar), c.menus) << c.value;
    EXPECT_EQ(Children(file), c.fileItems) << c.value;
    while (bar->GetNumChildren()) bar->GetChildren()[0]->DestroyNow();
  }
}

TEST_F(WUMenus, DebugMenuOnlyAboveLevelZero) {
  {
    // The inner scope ends the level 0 capture before the level 1 capture begins. The same bar is
    // used for both, so the exact list below also relies on the first call adding nothing.
    TraceCapture level(0);
    WUAddDebugMenu(bar);
    EXPECT_EQ(bar->GetNumChildren(), 0);
  }
  TraceCapture level(1);
  WUAddDebugMenu(bar);
  EXPECT_EQ(Children(bar), (std::vector<std::string>{
                               "SEPARATOR", "MemoryTestMI", "MemoryReportMI", "MemoryReportByFileMI", "MarkMemoryMI",
                               "CheckMemoryMI", "SnifferMI", "DumpFilesMI", "UndoViewerMI", "GDBTestMI", "PerfMonMI"}));
  auto* perf = static_cast<WUXParent*>(bar->FindElement("PerfMonMI"));
  EXPECT_EQ(Children(perf), (std::vector<std::string>{"InitOnMI", "InitOffMI", "ReportMI"}));
  // The item's text is not kept by the plain area that stands in for it, so it is looked up in the
  // factory log.
  const auto report =
      std::find_if(Made().begin(), Made().end(), [](const MadeElement& m) { return m.name == "ReportMI"; });
  ASSERT_NE(report, Made().end());
  EXPECT_EQ(report->text, "PMDebugReport");
}

TEST_F(WUMenus, PromptPanelPutsOneLabelPerLineEachBelowThePrevious) {
  // The entry with a null label ends the button array, so this prompt has two buttons.
  PromptPanel::Button buttons[3] = {{"Yes", nullptr, nullptr}, {"No", nullptr, nullptr}, {nullptr, nullptr, nullptr}};
  auto* panel = new PromptPanel(display, "first\nsecond\nthird", buttons, "Question", nullptr);
  std::vector<std::string> names;
  const WUXElement* previous = nullptr;
  // Walks the labels in the order they were made. The first must have no top attachment, and each
  // later one must be attached to the element found under the name before it.
  for (const MadeElement& m : Made()) {
    names.push_back(m.name);
    EXPECT_EQ(m.parent, "PromptDialog");
    EXPECT_EQ(m.resources.GetPtr(wuxTopAttach, nullptr), previous) << m.name;
    // The default of -1 makes a label without a vertical offset stand out from one with the
    // expected quarter indent.
    EXPECT_EQ(m.resources.GetInt(wuxYOff, -1), display->GetIndent() / 4) << m.name;
    previous = panel->GetWindow()->FindElement(m.name.c_str());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Line-1L", "Line-2L", "Line-3L"}));
  EXPECT_EQ(Made()[1].text, "second");
  delete panel;
  gpoDispatcher->DispatchLoop(EvAllButLowest);
}

TEST(PopupWarningF, CutsTheTextAt9999Characters) {
  const std::string longText(20000, 'x');
  testing::internal::CaptureStderr();
  // The key has no message, so the text after the colon serves as the format. The 20000 characters
  // are cut to 9999 and the newline is added after the cut.
  PopupWarningF("@NoSuchKey:%s", longText.c_str());
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown, std::string(9999, 'x') + "\n");
}

TEST(WUDisplayState, CopiesOnlyWhatDiffers) {
  char one[] = "One";
  WUDisplayState source{one, 2, {1, 2, 3, 4}, {5, 6, 7, 8}};
  // The target's text is on the heap because a copy may replace it; the test frees whatever it
  // holds at the end.
  WUDisplayState target{strdup("one"), 2, {1, 2, 3, 4}, {0, 0, 0, 0}};
  // Same text ignoring case: only the differing second rectangle moves.
  EXPECT_EQ(WUCopyDisplayState(&source, &target), 1);
  EXPECT_STREQ(target.text, "one");
  EXPECT_EQ(target.second.width, 7);
  EXPECT_EQ(WUCopyDisplayState(&source, &target), 0);
  // Another kind takes the source's kind and text.
  source.kind = 1;
  EXPECT_EQ(WUCopyDisplayState(&source, &target), 1);
  EXPECT_EQ(target.kind, 1);
  EXPECT_STREQ(target.text, "One");
  // Equal kinds other than 2 copy nothing.
  source.text = nullptr;
  EXPECT_EQ(WUCopyDisplayState(&source, &target), 0);
  free(target.text);
}

TEST(WEvents, DuplicatesKeepRectanglesVerticesAndObject) {
  WButtonUpEvent fresh;
  EXPECT_EQ(fresh.value, 0);
  EXPECT_EQ(fresh.rect.x, -1);
  EXPECT_EQ(fresh.rect.y, -1);
  EXPECT_EQ(fresh.rect.width, -1);
  EXPECT_EQ(fresh.rect.height, -1);

  WRepaintEvent repaint;
  repaint.rect.Set(3, 4, 50, 60);
  repaint.value = 9;
  std::unique_ptr<XOMEvent> r(repaint.Duplicate());
  auto* rc = static_cast<WRepaintEvent*>(r.get());
  EXPECT_EQ(rc->rect.x, 3);
  EXPECT_EQ(rc->rect.height, 60);
  EXPECT_EQ(rc->value, 9);

  WVecDataChangeEvent change;
  EXPECT_EQ(change.second.x, 0);
  // Only the address of this array matters: the duplicate must point to the same object and not to
  // a copy.
  XOMArray owner;
  change.object = &owner;
  // Six different coordinates, so that a swapped vertex or axis in the duplicate would show.
  change.first = {1.5, 2.5, 3.5};
  change.second = {4.5, 5.5, 6.5};
  std::unique_ptr<XOMEvent> v(change.Duplicate());
  auto* vc = static_cast<WVecDataChangeEvent*>(v.get());
  EXPECT_EQ(vc->object, &owner);
  EXPECT_EQ(vc->first.y, 2.5);
  EXPECT_EQ(vc->second.z, 6.5);
  EXPECT_EQ(vc->GetCode(), 39);
}

}  // namespace

}  // namespace wuutil_test
