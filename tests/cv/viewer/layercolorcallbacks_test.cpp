/*
 * Tests the layer colour callbacks by choosing menu entries bound to them and looking at what they
 * leave behind. The fixture builds a map with one layer and puts recording handlers behind the
 * action "ChangeLayerColorByColor", so a recolouring shows up as text in gInvoked instead of a
 * changed layer. A chosen entry sends a select event, the callback opens a panel below the focused
 * window, and the panel's button leads on to the action. Style panels are recorded in gPanels
 * through a replaced hook table. Both lists are globals, so they are cleared before they are
 * compared.
 */
#include "cv/viewer/layercolorcallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/stylepanels.h"
#include "projectfixture.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtcolorsel.h"

namespace layercolorcallbacks_test {
namespace {

using projectfixture::Deliver;
using projectfixture::PlainLayer;

// The arguments "ChangeLayerColorByColor" was invoked with, one text per
// invocation.
std::vector<std::string> gInvoked;
// Joins the target's name and each argument, cut to an int, with spaces: the layer "Streets" with
// 255, 128 and 0 gives "Streets 255 128 0". A missing target is written as "none".
VORNNode* RecordColour(TYRNAction*, TYRNObject* target, int argc, VORNNode** argv) {
  std::string text = target ? target->GetNameRef() : "none";
  for (int i = 0; i < argc; ++i) text += " " + std::to_string(static_cast<int>(argv[i]->value.number));
  gInvoked.push_back(text);
  return nullptr;
}

// The panels the style-panel table was asked to make.
std::vector<std::string> gPanels;
// Keeps just the class name and returns null, so a request for a panel is noted without one being
// built.
TYRNObject* RecordPanel(const char* panelClass, WUXParent*, TYRNObject*, const char*, int, const char*) {
  gPanels.push_back(panelClass);
  return nullptr;
}

// Searches depth first: a child is compared before its own descendants, and the first match wins.
// A child that is no WUXParent becomes null in the cast, which ends the recursion through the
// loop's condition; a null parent finds nothing in the same way.
WUXElement* ElementBelow(const WUXParent* parent, const char* name) {
  for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i) {
    WUXElement* child = parent->GetChildren()[i];
    if (std::string(child->GetName()) == name) return child;
    if (WUXElement* deeper = ElementBelow(dynamic_cast<const WUXParent*>(child), name)) return deeper;
  }
  return nullptr;
}

class LayerColorCallbacksTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    // The base class is registered first, as the next line names it as the parent of TYRNMapLayer.
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNBaseLayer", "TYRNUndo", nullptr);
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMapLayer", "TYRNBaseLayer", nullptr);
    map = NewMap("Roads");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    layer = new PlainLayer("Streets");
    area->AddLayer(layer, 0, 1);
    // The shipped action acts on map layers.
    PTNSubTree info("InstanceInfo");
    const char* layers[] = {"TYRNMapLayer", nullptr};
    info.AddChild(new PTNStringList("Classes", const_cast<char**>(layers)));
    colour = new TYRNAction(GetActionRegistry(), "ChangeLayerColorByColor", &info);
    colour->SetHandlers(RecordColour, nullptr);
    // The panel opens on the window that has the focus, made on the
    // screen's native layer as the program's windows are.
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    top = new WUXWindow(display.get(), "Top", wuxEnd);
    top->Popup(0, static_cast<const WUXArray*>(nullptr));
    // The window is popped up first and then told that it has the focus; without this event the
    // callbacks would have no focused window to open the panel on.
    top->SendEvent(new WUXGainFocusEvent(top));
    Deliver();
    gInvoked.clear();
  }
  void TearDown() override {
    // The window stands on the fixture's display, so it and the action are destroyed before the
    // base class tears down.
    top->DestroyNow();
    colour->DestroyNow();
    ProjectFixture::TearDown();
  }
  // An entry of a menu bound to the callback, chosen.
  void Choose(XOMEventCallback callback, XOMEvObject* target, void* data) {
    // Each choice gets a menu of its own. The callback is bound before the event is sent, and the
    // menu is destroyed after Deliver, so the entry still exists while events are being handled.
    auto* menu = new WUXPopupItem(top, "Menu", wuxEnd);
    auto* entry = new WUXPopupItem(menu, "Entry", wuxText, "Entry", wuxEnd);
    LayerColorCallbacks::Bind(entry, callback, target, data);
    entry->SendEvent(new WUXSelectEvent(entry));
    Deliver();
    menu->DestroyNow();
  }
  // Looked up afresh on each call, since the panel is destroyed when it closes; null means that no
  // such panel is below the window.
  YXTColorPanel* Panel() const { return dynamic_cast<YXTColorPanel*>(ElementBelow(top, "TYRNColorPanelW")); }

  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  PlainLayer* layer = nullptr;
  TYRNAction* colour = nullptr;
  WUXWindow* top = nullptr;
};

TEST_F(LayerColorCallbacksTest, OKOnTheMoreColoursPanelRecoloursTheLayerAndCancelChangesNothing) {
  struct Case {
    const char* button;
    std::vector<std::string> invoked;
  };
  for (const Case& c : {Case{"CloseB", {}}, Case{"OkB", {"Streets 255 128 0"}}}) {
    SCOPED_TRACE(c.button);
    gInvoked.clear();
    Choose(LayerColorCallbacks::OpenLayerColorPanel, nullptr, layer);
    YXTColorPanel* panel = Panel();
    ASSERT_NE(panel, nullptr) << "no colour panel opened";
    EXPECT_STREQ(panel->GetText(), "Change Color");
    // The colour is set in both cases, so the empty result for CloseB shows that a changed colour
    // is dropped, not that there was nothing to apply.
    const XOMColorEx orange(255, 128, 0);
    panel->SetColorRef(&orange);
    WUXElement* button = ElementBelow(panel, c.button);
    ASSERT_NE(button, nullptr);
    button->SendEvent(new WUXSelectEvent(button));
    Deliver();
    EXPECT_EQ(gInvoked, c.invoked);
    // The panel goes either way.
    EXPECT_EQ(Panel(), nullptr);
  }
}

TEST_F(LayerColorCallbacksTest, TheEntriesDoNothingWithoutTheirValuesOrOnALayerWithoutAClassificationTable) {
  TYRNStylePanelHooks hooks{};
  hooks.createPanel = RecordPanel;
  // The former table is put back at the end, because hooks is a local of this test.
  const TYRNStylePanelHooks* former = TYRNSetStylePanelHooks(&hooks);
  gPanels.clear();
  // The layer cannot be linked to a classification table: no editor.
  Choose(LayerColorCallbacks::LinkNewClassificationRST, nullptr, layer);
  EXPECT_TRUE(gPanels.empty());
  // Without a layer there is no panel either.
  Choose(LayerColorCallbacks::OpenLayerColorPanel, nullptr, nullptr);
  EXPECT_EQ(Panel(), nullptr);
  Choose(LayerColorCallbacks::RemoveMapCommand, nullptr, nullptr);
  EXPECT_EQ(map->GetParent(), project);
  // The map's properties panel is asked for its map.
  Choose(LayerColorCallbacks::OpenMapPropertiesPanel, top, map);
  // Comparing the whole list also shows that the earlier choices asked for no style panel.
  EXPECT_EQ(gPanels, std::vector<std::string>{"MapPropertiesPanel"});
  TYRNSetStylePanelHooks(former);
}

}  // namespace
}  // namespace layercolorcallbacks_test
