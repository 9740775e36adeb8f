/*
 * Checks the opener of the layer selection panel by two routes. The first puts substitute hooks
 * behind it that make plain objects and count pop-ups, so reuse by name shows without a window;
 * the second installs the real panel and lets its window go up and down. There Open() calls the
 * opener and attaches listeners, whose counts the cases compare. The hooks outlast a single call,
 * so both routes set them back to null at the end.
 */
#include "cv/panels/layerselect.h"

#include <gtest/gtest.h>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/dispatcher.h"
#include "elementsearch.h"
#include "guitestsupport.h"
#include "platform/nw/nw.h"
#include "programstart.h"
#include "projectfixture.h"
#include "wux/events.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace layerselect_test {

namespace {

int gPopups = 0;

const TYRNLayerSelectPanelHooks kStandIn = {
    [](WUXParent*, TYRNObject* owner, const char* name, const char*, const char* const*, int, int) {
      return new TYRNObject(owner, name);
    },
    [](TYRNObject*, int) { ++gPopups; },
};

TEST(FindOrCreateLayerSelectPanel, TheSameNameGivesTheSamePanelUntilItPopsDown) {
  TYRNObject owner(nullptr, "Owner");
  TYRNSetLayerSelectPanelHooks(nullptr);
  EXPECT_EQ(FindOrCreateLayerSelectPanel(nullptr, &owner, "Layers", "Title", nullptr, 0, 0), nullptr);
  TYRNSetLayerSelectPanelHooks(&kStandIn);
  gPopups = 0;
  TYRNObject* panel = FindOrCreateLayerSelectPanel(nullptr, &owner, "Layers", "Title", nullptr, 0, 0);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetParent(), &owner);
  EXPECT_EQ(FindOrCreateLayerSelectPanel(nullptr, &owner, "Layers", "Title", nullptr, 0, 0), panel);
  // The creating call and the reusing call each pop the panel up, which gives 2. The call made
  // without hooks came before the reset and returned null.
  EXPECT_EQ(gPopups, 2);
  panel->SendEvent(new WUXPopdownEvent(panel));
  gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
  // The queue is run before the child is looked up, so the panel's removal may be queued by the
  // popdown instead of done inside it.
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  EXPECT_EQ(owner.GetNamedChild("Layers"), nullptr);
  TYRNSetLayerSelectPanelHooks(nullptr);
}

int gPopdowns = 0;
int gChosen = 0;

class LayerSelectPanelTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    // Windows really pop up and down; each case has a process of its own.
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    ProjectFixture::SetUp();
    TYRNInstallLayerSelectPanel();
    gPopdowns = gChosen = 0;
  }
  void TearDown() override {
    TYRNSetLayerSelectPanelHooks(nullptr);
    ProjectFixture::TearDown();
  }
  TYRNLayerSelectPanel* Open() {
    // The list ends with a null pointer. Its second entry names an icon that is not there, which
    // is why the cases expect no pixmap.
    const char* const texts[] = {"Layer:", "no such icon.bmp", "*.zyq", "Vezide_Rozezi|Layer_Select", nullptr};
    auto* panel = dynamic_cast<TYRNLayerSelectPanel*>(
        FindOrCreateLayerSelectPanel(window, owner, "Pick", "Pick a layer", texts, 0, 0));
    if (panel && !panel->GetWindow()->IsShowing()) return panel;
    if (panel) {
      // A second Open() reaches a panel that already has listeners. Removing those tagged with the
      // address of gPopdowns keeps one of each; otherwise one popdown after two calls would count
      // 2.
      panel->RemoveCallback(-1, nullptr, EvAny, nullptr, &gPopdowns);
      panel->AddCallback(
          WUXPopdownEvent::Code, [](XOMEvent*) { ++gPopdowns; }, EvImmediate, nullptr, &gPopdowns);
      panel->AddCallback(
          WUXValueChangedEvent::Code, [](XOMEvent*) { ++gChosen; }, EvImmediate, nullptr, &gPopdowns);
    }
    return panel;
  }
  OwnDispatcher dispatcher;
  ProgramWidgets widgets;
};

}  // namespace

// The opener reuses the panel that is up; OK tells its listeners and the
// panel goes, so that the next request builds a new one.
TEST_F(LayerSelectPanelTest, TheOpenerReusesThePanelThatIsUpAndOkEndsIt) {
  TYRNLayerSelectPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_STREQ(panel->GetWindow()->GetName(), "Pick:MainW");
  EXPECT_STREQ(panel->GetWindow()->GetText(), "Pick a layer");
  EXPECT_NE(panel->GetChooser(), nullptr);
  EXPECT_EQ(panel->GetIconPixmap(), nullptr) << "neither the named icon nor the panel's own is installed here";
  EXPECT_EQ(panel->GetLayer(), nullptr);
  EXPECT_EQ(Open(), panel);
  WUXElement* ok = FindBelow(panel->GetWindow(), "OkB");
  ASSERT_NE(ok, nullptr);
  ok->SendEvent(new WUXSelectEvent(ok));
  projectfixture::Deliver();
  EXPECT_EQ(gChosen, 1);
  EXPECT_EQ(gPopdowns, 1) << "one popdown for OK and the window going down";
  EXPECT_EQ(owner->GetNamedChild("Pick"), nullptr);
  TYRNLayerSelectPanel* again = Open();
  ASSERT_NE(again, nullptr);
  // The new panel is not compared with the old pointer, since a freed address may be handed out
  // again. The null child above already shows that the first one went.
  EXPECT_EQ(owner->GetNamedChild("Pick"), again);
}

// A panel whose window is down already still tells one popdown.
TEST_F(LayerSelectPanelTest, APopdownOfAPanelThatIsDownStillTellsOne) {
  const int kinds[] = {116};
  auto* panel =
      new TYRNLayerSelectPanel(window, owner, "Quiet", "Quiet", nullptr, nullptr, nullptr, nullptr, kinds, 1, 0, 0);
  panel->AddCallback(
      WUXPopdownEvent::Code, [](XOMEvent*) { ++gPopdowns; }, EvImmediate, nullptr, nullptr);
  EXPECT_EQ(panel->GetIconPixmap(), nullptr);
  panel->Popdown();
  EXPECT_EQ(gPopdowns, 1);
  // No events are delivered in this case, so the panel is destroyed by hand before the fixture is
  // torn down.
  panel->DestroyNow();
}

}  // namespace layerselect_test
