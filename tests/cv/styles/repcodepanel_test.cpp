#include "cv/styles/repcodepanel.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "codedlayerfixture.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/rsttreeitems.h"
#include "cv/viewer/mainview.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "panels/layerpanelfixture.h"
#include "programstart.h"
#include "projectfixture.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace repcodepanel_test {

namespace {

using layerpanelfixture::Find;
using projectfixture::Deliver;

// A vector layer over a memory data set of three lines.
struct LineLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  // Each its own data set: a second one of the same name would be the first.
  LineLayer() : TYRNMapVectorLayer(-1, -1, nullptr, 0) {
    static int made = 0;
    const std::string name = "Roads" + std::to_string(++made);
    gdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, name.c_str(), 10, 10, 0, 1, ""), "L", "D", "");
    for (int i = 0; i < 3; ++i) {
      const int id = GDBCreateShape(gdb, -1);
      GDBVertex line[] = {{0.0 + i, 0, 0}, {5.0 + i, 5, 0}};
      GDBSetVertices(gdb, id, 2, line);
    }
  }
  GDBLayer_t* GetGDBLayer() override { return gdb; }
};

// Group 1 "Roads" holds the lines 10 (road A-1) and 20 (road B-7); group 2
// "Towns" the point 30 (town hall).
class RepCodePanelTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    map = NewMap("Roads");
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
    layer = new LineLayer();
    area->AddLayer(layer, 0, 1);
    table = dynamic_cast<RST*>(map->FindRSTById(map->NewRST(1, 0, 1)));
    ASSERT_NE(table, nullptr);
    table->CreateGroup("Roads", 1, 0);
    table->CreateGroup("Towns", 2, 0);
    AddStyle("10", "road A-1", 1, REPCreateLineSolidPart(8, nullptr, 1.0, 0, 0, 0));
    AddStyle("20", "road B-7", 1, REPCreateLineSolidPart(8, nullptr, 1.0, 0, 0, 0));
    AddStyle("30", "town hall", 2, REPCreatePointSymbolPart(7, nullptr, 1.0, nullptr, 0));
    layer->SetRST(table);
    panel = new RepCodeSelection(map, window, "Set Style Attribute", nullptr, 0);
    panel->Popup();
  }
  void TearDown() override {
    if (panel) panel->DestroyNow();
    ProjectFixture::TearDown();
  }
  void AddStyle(const char* key, const char* description, int group, ARTPart_t* part) {
    ASSERT_NE(table->CreateDefaultREPStyle(key, group, -1, 0), nullptr);
    table->ChangeREPCodeDesc(table->GetREPCodeByKey(key), description);
    table->AddPart(table->GetREPCodeByKey(key), part, 0);
  }
  std::string Selected() const {
    YXTTree* tree = panel->GetTree();
    return tree->GetSelectionCount() == 1 ? tree->GetSelection()[0]->GetText() : "";
  }
  // The text of the item of the code's key, or of the group's number.
  std::string Item(const char* key) const {
    int count = 0;
    YXTTreeItem** items = panel->GetTree()->GetChildren(&count);
    for (int i = 0; i < count; ++i)
      if (auto* item = dynamic_cast<RSTGenericItem*>(items[i]))
        if ((item->GetKey() && std::string(item->GetKey()) == key) ||
            (item->GetKind() == RSTItemGroup && std::to_string(item->GetGroupId()) == key))
          return item->GetText();
    return "";
  }
  void Press(const char* name) {
    auto* button = dynamic_cast<WUXButton*>(Find(panel->GetWindow(), name));
    ASSERT_NE(button, nullptr) << name;
    button->SendEvent(new WUXSelectEvent(button));
    Deliver();
  }
  // Selects the item of that text alone.
  void Choose(const std::string& text) {
    YXTTree* tree = panel->GetTree();
    int count = 0;
    YXTTreeItem** items = tree->GetChildren(&count);
    for (int i = 0; i < count && !text.empty(); ++i)
      if (items[i]->GetText() == text) {
        tree->SelectAndHighligth(items[i], 0);
        return;
      }
    FAIL() << "no item " << text;
  }
  std::string Message() const { return panel->GetSearchLabel()->GetText() ? panel->GetSearchLabel()->GetText() : ""; }

  TYRNMap* map = nullptr;
  LineLayer* layer = nullptr;
  RST* table = nullptr;
  RepCodeSelection* panel = nullptr;
};

}  // namespace

// Typed text is found whatever its blanks and letter case; a later Find
// Next that finds nothing says so and keeps both the selection and the
// place the next search starts from.
TEST_F(RepCodePanelTest, TypedTextIsFoundIgnoringBlanksAndCaseAndAMissKeepsItsPlace) {
  ASSERT_NE(panel->GetLookField(), nullptr);
  panel->GetLookField()->SetText("  ROAD   a", 1);
  Deliver();

  EXPECT_EQ(Selected(), Item("10"));
  EXPECT_EQ(Message(), "");
  const int after = panel->GetSearchPosition();
  Press("FindNextB");
  EXPECT_EQ(Selected(), Item("10"));
  EXPECT_EQ(Message(), NLSLookup("@NoText:Specified text cannot be found"));
  EXPECT_EQ(panel->GetSearchPosition(), after);
  Press("FindNextB");
  EXPECT_EQ(Message(), NLSLookup("@NoText:Specified text cannot be found"));

  // "road" matches the group and both lines, one after the other.
  panel->GetLookField()->SetText("road", 1);
  Deliver();
  EXPECT_EQ(Selected(), Item("1"));
  Press("FindNextB");
  EXPECT_EQ(Selected(), Item("10"));
  Press("FindNextB");
  EXPECT_EQ(Selected(), Item("20"));
  EXPECT_EQ(Message(), "");

  // An empty text selects the first item and clears the message.
  Press("ClearB");
  EXPECT_EQ(panel->GetLookField()->GetText() ? std::string(panel->GetLookField()->GetText()) : "", "");
  EXPECT_EQ(Selected(), "RST");
  EXPECT_EQ(Message(), "");
}

// The line filter rebuilds the tree with line codes only and selects again
// the item that was selected.
TEST_F(RepCodePanelTest, TheLineFilterRebuildsTheTreeAndReselectsTheFormerItem) {
  Choose(Item("20"));
  WUXOptionMenu* menu = panel->GetRepresentationMenu();
  ASSERT_NE(menu, nullptr);
  const int line = menu->GetOptionItemIndex(NLSLookup("@@Line"));
  ASSERT_GE(line, 0);
  menu->SetSelection(line, 0, 0);
  menu->SendEvent(new WUXSelectEvent(menu));
  Deliver();
  EXPECT_EQ(panel->GetRepresentationFilter(), 2);
  EXPECT_EQ(Selected(), Item("20"));
  int count = 0;
  YXTTreeItem** items = panel->GetTree()->GetChildren(&count);
  for (int i = 0; i < count; ++i)
    if (std::string(items[i]->GetText()) == Item("2")) EXPECT_FALSE(items[i]->IsDisplayable());
  // A code added to the table rebuilds the tree and restarts the search.
  panel->GetLookField()->SetText("road", 1);
  Deliver();
  ASSERT_GT(panel->GetSearchPosition(), 1);
  panel->GetTree()->FlushSelection(nullptr);
  AddStyle("40", "road C", 1, REPCreateLineSolidPart(8, nullptr, 1.0, 0, 0, 0));
  table->SendEvent(new RSTAddREPCodeEvent(table->GetREPCodeByKey("40"), "40", 1, -1, nullptr));
  Deliver();
  EXPECT_EQ(panel->GetSearchPosition(), 1);
  EXPECT_NE(Item("40"), "");
}

// Apply changes nothing unless exactly one code is selected; with one, the
// code becomes the layer's drawing code and the selected shapes' code, and
// the shapes' own style parts go.
TEST_F(RepCodePanelTest, ApplyGivesOneChosenCodeToTheLayerAndTheSelectedShapes) {
  GDBLayer_t* gdb = layer->GetGDBLayer();
  const int first = GDBGetNext(gdb, -1);
  layer->GetSelection()->SetShapes(&first, 1);
  if (!layer->GetRST(1)) layer->CreateDirectRST(gdb);
  RSTAbstract* own = layer->GetRST(1);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(own->CreateDefaultREPStyle("own", own->GetFirstGroup() ? own->GetFirstGroup()->id : 0, first, 0), nullptr);
  own->AddPart(first, REPCreateLineSolidPart(3, nullptr, 2.0, 0, 0, 0), 0);
  ASSERT_EQ(own->GetNumOfParts(own->GetStyleById(first)), 1);

  const std::string drawing = layer->GetDrawingRepCode() ? layer->GetDrawingRepCode() : "";
  for (const std::string& group : {Item("1"), std::string("RST")}) {
    SCOPED_TRACE(group);
    Choose(group);
    Press("PropApplyB");
    EXPECT_EQ(layer->GetDrawingRepCode() ? std::string(layer->GetDrawingRepCode()) : "", drawing);
    EXPECT_EQ(own->GetNumOfParts(own->GetStyleById(first)), 1) << "nothing was stripped";
  }
  Choose(Item("20"));
  Press("PropApplyB");
  EXPECT_STREQ(layer->GetDrawingRepCode(), "20");
  EXPECT_EQ(layer->GetShapeRepCode(first), table);
  ARTStyle_t* stripped = own->GetStyleById(first);
  EXPECT_TRUE(!stripped || own->GetNumOfParts(stripped) == 0);
}

// However small the window is made, the tree keeps 100 pixels; its width
// stays the first one.
TEST_F(RepCodePanelTest, TheTreeIsNeverLowerThanAHundredPixels) {
  WUXWindow* window = panel->GetWindow();
  ASSERT_NE(window, nullptr);
  const int width = window->GetXSize();
  window->Resize(width, 20);
  Deliver();
  EXPECT_GE(panel->GetTreeArea()->GetYSize(), 100);
  EXPECT_GE(panel->GetTree()->GetYSize(), 100);
  window->Resize(width + 200, window->GetYSize() + 50);
  Deliver();
  EXPECT_EQ(window->GetXSize(), width);
}

// The map's going takes the panel with it.
TEST_F(RepCodePanelTest, TheMapsGoingEndsThePanel) {
  bool gone = false;
  panel->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent* event) { *static_cast<bool*>(event->GetUserData()) = true; }, EvImmediate,
      nullptr, &gone);
  map->DestroyNow();
  map = nullptr;
  EXPECT_TRUE(gone);
  if (gone) panel = nullptr;
}

// The view's pop-up entry "SetRepCode" opens the chooser on the current
// layer's table, one per map; its Apply gives the chosen code to the
// layer's selected shapes alone.
TEST(RepCodeSelectionInTheWorkbench, TheViewPopupOpensTheChooserAndItsApplyCodesTheSelectedShapes) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 12, 3), nullptr);
    auto* window = dynamic_cast<TYRNMainView*>(ViewerWindow());
    ASSERT_NE(window, nullptr);
    codedlayerfixture::CodedLayer coded;
    coded.Make(dir, ViewerCurrentMap(), {{"10", "Road"}}, 1);
    if (::testing::Test::HasFatalFailure()) return;
    TYRNMapVectorLayer* layer = coded.layer;

    auto choose = [&] {
      WUXPopupItem* popup = window->BuildViewPopup();
      ASSERT_NE(popup, nullptr);
      WUXElement* entry = popup->FindElement("SetRepCodePI");
      ASSERT_NE(entry, nullptr);
      entry->SendEvent(new WUXSelectEvent(entry));
      programstart::Settle();
    };
    choose();
    const std::string title = NLSLookup("@SetStyleAttribute:Set Style Attribute");
    auto* shown = dynamic_cast<WUXWindow*>(Find(GetTKVApp()->GetDisplay(), (title + "W").c_str()));
    if (!shown) shown = dynamic_cast<WUXWindow*>(Find(window->GetToolkitWindow(), (title + "W").c_str()));
    ASSERT_NE(shown, nullptr) << title;
    EXPECT_TRUE(shown->IsShowing());
    EXPECT_STREQ(shown->GetText(), title.c_str());
    choose();
    int windows = 0;
    for (WUXParent* parent :
         {static_cast<WUXParent*>(GetTKVApp()->GetDisplay()), static_cast<WUXParent*>(window->GetToolkitWindow())})
      for (int i = 0; i < parent->GetNumChildren(); ++i)
        windows += parent->GetChildren()[i]->GetName() && title + "W" == parent->GetChildren()[i]->GetName();
    EXPECT_EQ(windows, 1) << "a second request made another chooser";

    auto* tree = dynamic_cast<YXTTree*>(Find(shown, "MainTree"));
    ASSERT_NE(tree, nullptr);
    int count = 0;
    YXTTreeItem** items = tree->GetChildren(&count);
    YXTTreeItem* code = nullptr;
    for (int i = 0; i < count; ++i)
      if (auto* item = dynamic_cast<RSTGenericItem*>(items[i]))
        if (item->GetKey() && std::string(item->GetKey()) == "10") code = item;
    ASSERT_NE(code, nullptr);
    tree->SelectAndHighligth(code, 0);
    auto* apply = dynamic_cast<WUXButton*>(Find(shown, "PropApplyB"));
    ASSERT_NE(apply, nullptr);
    apply->Activate();
    programstart::Settle();
    EXPECT_STREQ(layer->GetDrawingRepCode(), "10");
    EXPECT_EQ(coded.CodeOf(1), "10");
    EXPECT_NE(coded.CodeOf(0), "10") << "an unselected shape took the code";
  });
}

}  // namespace repcodepanel_test
