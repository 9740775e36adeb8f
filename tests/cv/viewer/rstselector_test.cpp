// The style table selector on the headless screen: its window and buttons,
// the table's tree in it, the tree filling the window when it is resized,
// and one apply event per press with the window left open.

#include "cv/viewer/rstselector.h"

#include <gtest/gtest.h>

#include <string>

#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/rst.h"
#include "cv/styles/rsttreeitems.h"
#include "panels/elementsearch.h"
#include "projectfixture.h"
#include "wux/events.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace rstselector_test {

namespace {

// The callbacks are registered without user data, so their counts have to live at namespace scope;
// SetUp zeroes them before each test.
int gApplied = 0, gPoppedDown = 0;
void CountApply(XOMEvent*) { ++gApplied; }
void CountPopdown(XOMEvent*) { ++gPoppedDown; }

class RSTSelectorTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    rst = new RSTIndirect(1, "Towns", 0);
    rst->CreateGroup("Places", 1, 0);
    ASSERT_NE(rst->CreateDefaultREPStyle("10", 1, -1, 0), nullptr);
    // The part is attached through the code that the key "10" resolves to, so the style must
    // already exist, which the assertion above makes sure of.
    rst->AddPart(rst->GetREPCodeByKey("10"), REPCreatePointSymbolPart(7, nullptr, 1.0, nullptr, 0), 0);
    gApplied = 0;
    gPoppedDown = 0;
  }
  void TearDown() override {
    // The selector goes before the table it shows, and what is still queued is delivered while the
    // table and the project exist. If SetUp stopped early the pointer is null and the delete does
    // nothing.
    delete selector;
    projectfixture::Deliver();
    rst->DestroyNow();
    ProjectFixture::TearDown();
  }
  void Press(const char* name) {
    // The button is looked up afresh at each press, and the queue is delivered before returning,
    // so the caller can check the counts at once.
    WUXElement* button = FindBelow(selector->GetWindow(), name);
    ASSERT_NE(button, nullptr) << name;
    button->SendEvent(new WUXSelectEvent(button));
    projectfixture::Deliver();
  }
  RSTIndirect* rst = nullptr;
  RSTSelector* selector = nullptr;
};

}  // namespace

TEST_F(RSTSelectorTest, TheTableShowsAsATreeThatFillsItsWindowAndEachApplyTellsTheOwner) {
  selector = new RSTSelector(display.get(), rst, 7, 1, 0);
  EXPECT_EQ(selector->GetWindow(), nullptr);
  selector->AddCallback(PANApplyEvent::Code, CountApply, EvImmediate, nullptr, nullptr);
  selector->AddCallback(WUXPopdownEvent::Code, CountPopdown, EvImmediate, nullptr, nullptr);
  selector->Popup();
  WUXWindow* browse = selector->GetWindow();
  ASSERT_NE(browse, nullptr);
  EXPECT_STREQ(browse->GetName(), "BrowseRST");
  for (const char* name : {"PropOkB", "PropApplyB", "PropCancelB", "PropHelpB"})
    EXPECT_NE(FindBelow(browse, name), nullptr) << name;
  ASSERT_NE(selector->GetTree(), nullptr);
  EXPECT_STREQ(selector->GetTree()->GetName(), "MainTree");
  ASSERT_NE(selector->GetRootItem(), nullptr);
  EXPECT_STREQ(selector->GetRootItem()->GetText(), "Towns");
  EXPECT_EQ(selector->GetRootItem()->GetCount(), 1);

  browse->ResizeClientRegion(420, 310);
  // The geometry event is sent by hand and delivered before the sizes are compared, because the
  // tree is fitted in answer to it.
  browse->SendEvent(new WUXGeometryEvent(browse));
  projectfixture::Deliver();
  EXPECT_EQ(selector->GetTree()->GetXSize(), browse->GetClientXSize());
  EXPECT_EQ(selector->GetTree()->GetYSize(), browse->GetClientYSize());
  EXPECT_EQ(selector->GetTreeWidth(), browse->GetClientXSize());

  // The second press finds its button only if the first left the window in place.
  Press("PropApplyB");
  Press("PropApplyB");
  EXPECT_EQ(gApplied, 2);
  EXPECT_EQ(gPoppedDown, 0) << "Apply leaves the window up";
  Press("PropCancelB");
  EXPECT_EQ(gApplied, 2);
  EXPECT_EQ(gPoppedDown, 1);
}

}  // namespace rstselector_test
