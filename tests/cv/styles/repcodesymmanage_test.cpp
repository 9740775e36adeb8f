// The code manager of the symbol editor: pending edits stored on a change
// of selection, refused widths keeping the window open, new codes by
// group name, and the variant that gives a code to a layer.
#include "cv/styles/repcodesymmanage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"
#include "panels/layerpanelfixture.h"
#include "platform/nw/nw.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace repcodesymmanage_test {

namespace {

using layerpanelfixture::Find;
using projectfixture::Deliver;

struct LineLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  LineLayer() : TYRNMapVectorLayer(-1, -1, nullptr, 0) {
    static int made = 0;
    const std::string name = "Symbols" + std::to_string(++made);
    gdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, name.c_str(), 10, 10, 0, 1, ""), "L", "D", "");
    for (int i = 0; i < 3; ++i) {
      const int id = GDBCreateShape(gdb, -1);
      GDBVertex line[] = {{0.0 + i, 0, 0}, {5.0 + i, 5, 0}};
      GDBSetVertices(gdb, id, 2, line);
    }
  }
  GDBLayer_t* GetGDBLayer() override { return gdb; }
};

double Width(RSTAbstract* table, const char* key) {
  double width = -1;
  ARTGetStyleParam(table->GetStyleByKey(key), 0, ART_PARAM_WIDTH, &width);
  return width;
}

// Group 1 "Lines 2" holds the lines 10 and 20, group 2 "Symbols" the
// point 30, group 3 "Texts" the text 40.
class RepCodeSymMangeTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    map = NewMap("Symbols");
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
    layer = new LineLayer();
    area->AddLayer(layer, 0, 1);
    table = dynamic_cast<RST*>(map->FindRSTById(map->NewRST(1, 0, 1)));
    ASSERT_NE(table, nullptr);
    table->CreateGroup("Lines 2", 1, 0);
    table->CreateGroup("Symbols", 2, 0);
    table->CreateGroup("Texts", 3, 0);
    AddStyle("10", "road", 1, REPCreateLineSolidPart(8, nullptr, 0.5, 0, 0, 0));
    AddStyle("20", "path", 1, REPCreateLineSolidPart(8, nullptr, 0.25, 0, 0, 0));
    AddStyle("30", "town", 2, REPCreatePointSymbolPart(7, nullptr, 1.0, nullptr, 0));
    AddStyle("40", "label", 3, REPCreateVectorTextPart(7, nullptr, "ZYQ Roman", 1.5, nullptr));
    layer->SetRST(table);
  }
  void TearDown() override {
    delete manager;
    Deliver();
    ProjectFixture::TearDown();
  }
  void AddStyle(const char* key, const char* description, int group, ARTPart_t* part) {
    ASSERT_NE(table->CreateDefaultREPStyle(key, group, -1, 0), nullptr);
    table->ChangeREPCodeDesc(table->GetREPCodeByKey(key), description);
    table->AddPart(table->GetREPCodeByKey(key), part, 0);
  }
  template <class Manager>
  void Open() {
    // On the screen itself: a window under an unshown one is never
    // realised, and could not be popped down.
    manager = new Manager(layer, table, display.get());
    manager->Show(nullptr);
    Deliver();
  }
  // Selects the code's item, or the group's by its number.
  void Choose(const char* key, int kind = RSTItemREPCode) {
    YXTTree* tree = manager->GetTree();
    int count = 0;
    YXTTreeItem** items = tree->GetChildren(&count);
    for (int i = 0; i < count; ++i)
      if (auto* item = dynamic_cast<RSTGenericItem*>(items[i]))
        if (item->GetKind() == kind && (kind == RSTItemREPCode ? item->GetKey() && std::string(item->GetKey()) == key
                                                               : std::to_string(item->GetGroupId()) == key)) {
          tree->SelectAndHighligth(item, 0);
          Deliver();
          return;
        }
    FAIL() << "no item " << key;
  }
  void Press(const char* name) {
    WUXElement* button = Find(manager->GetWindow(), name);
    ASSERT_NE(button, nullptr) << name;
    button->SendEvent(new WUXSelectEvent(button));
    Deliver();
  }
  // The text of the field check's warning ("" for none), which is closed.
  std::string Warning(WUXDisplay* screen) {
    WUXElement* text = screen->FindElement("ErrorWindowW|AreaA|LabelL");
    std::string shown = text && text->GetText() ? text->GetText() : "";
    auto* warning = dynamic_cast<WUXParent*>(screen->FindElement("ErrorWindowW"));
    if (WUXElement* ok = warning ? Find(warning, "OkB") : nullptr) ok->SendEvent(new WUXSelectEvent(ok));
    Deliver();
    return shown;
  }

  TYRNMap* map = nullptr;
  LineLayer* layer = nullptr;
  RST* table = nullptr;
  RepCodeSymMange* manager = nullptr;
};

}  // namespace

// The window opens with its tree of the table, the modify area following
// the kind of the selected code: width for lines, size and font for texts,
// nothing for a point.
TEST_F(RepCodeSymMangeTest, TheModifyAreaFollowsTheSelectedCodesKind) {
  Open<RepCodeSymMange>();
  WUXWindow* shown = manager->GetWindow();
  ASSERT_NE(shown, nullptr);
  EXPECT_STREQ(shown->GetName(), "RST WindowW");
  EXPECT_TRUE(shown->IsShowing());
  for (const char* name : {"RSTSYMOkB", "RSTSYMCancelB", "RSTSYMApplyB", "QBNewRepCodeBBD", "QBDeleteMapBBD"})
    EXPECT_NE(Find(shown, name), nullptr) << name;
  EXPECT_FALSE(manager->GetModifyArea()->IsSensitive()) << "nothing selected";

  Choose("10");
  EXPECT_TRUE(manager->GetModifyArea()->IsSensitive());
  EXPECT_STREQ(manager->GetWidthField()->GetText(), "0.500");
  EXPECT_STREQ(manager->GetDescriptionField()->GetText(), "road");
  EXPECT_FALSE(manager->GetModifyButton()->IsSensitive());

  Choose("40");
  EXPECT_STREQ(manager->GetWidthField()->GetText(), "1.500");
  EXPECT_STREQ(manager->GetFontField()->GetText(), "ZYQ Roman");
  EXPECT_TRUE(manager->GetModifyButton()->IsSensitive());

  Choose("30");
  EXPECT_FALSE(manager->GetModifyArea()->IsSensitive());
}

// A width typed and then another code selected is stored on the first
// code, which the table announces; the second is left alone.
TEST_F(RepCodeSymMangeTest, SelectingAnotherCodeStoresTheWidthTypedForTheFirst) {
  Open<RepCodeSymMange>();
  Choose("10");
  int modified = 0;
  table->AddCallback(
      RSTModifiedStyleEvent::Code, [](XOMEvent* event) { ++*static_cast<int*>(event->GetUserData()); }, EvImmediate,
      nullptr, &modified);
  table->SetModifiedFlag(0);
  manager->GetWidthField()->SetText("1.25", 1);
  Choose("20");
  EXPECT_DOUBLE_EQ(Width(table, "10"), 1.25);
  EXPECT_DOUBLE_EQ(Width(table, "20"), 0.25);
  EXPECT_EQ(modified, 1);
  EXPECT_TRUE(table->IsModified());
  EXPECT_STREQ(manager->GetWidthField()->GetText(), "0.250");
  table->RemoveCallback(-1, nullptr, EvAny, nullptr, &modified);
}

// 2.5 is refused with the check's warning and OK keeps the window open;
// the description typed with it is stored all the same, and the popdown
// is told in every case. On a screen of the native layer, so that the
// window is realised and truly pops down.
TEST_F(RepCodeSymMangeTest, AWidthAboveTwoKeepsTheWindowOpenAndStoresTheDescription) {
  IN_FRESH_PROCESS([&] {
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    std::unique_ptr<WUXDisplay> screen(new WUXDisplay("Screen", wuxEnd));
    manager = new RepCodeSymMange(layer, table, screen.get());
    manager->Show(nullptr);
    Deliver();
    int popdowns = 0;
    manager->AddCallback(
        WUXPopdownEvent::Code, [](XOMEvent* event) { ++*static_cast<int*>(event->GetUserData()); }, EvImmediate,
        nullptr, &popdowns);
    Choose("10");
    manager->GetWidthField()->SetText("2.5", 1);
    manager->GetDescriptionField()->SetText("main road", 1);
    Press("RSTSYMOkB");
    EXPECT_NE(Warning(screen.get()).find("2.5"), std::string::npos);
    EXPECT_TRUE(manager->GetWindow()->IsShowing());
    EXPECT_DOUBLE_EQ(Width(table, "10"), 0.5);
    EXPECT_STREQ(table->GetDescriptionByKey("10"), "main road");
    EXPECT_EQ(popdowns, 1);

    manager->GetWidthField()->SetText("2.0", 1);
    Press("RSTSYMOkB");
    EXPECT_FALSE(manager->GetWindow()->IsShowing());
    EXPECT_DOUBLE_EQ(Width(table, "10"), 2.0);
    EXPECT_EQ(popdowns, 2);
    delete manager;
    manager = nullptr;
    Deliver();
  });
}

// "New" adds a code only to a group named for lines, texts or polygons,
// with the part its name asks for; "Delete" removes the selected code and
// its item.
TEST_F(RepCodeSymMangeTest, NewAddsACodeByTheGroupsNameAndDeleteRemovesOne) {
  Open<RepCodeSymMange>();
  const int before = table->GetNumREPStyles();
  Choose("2", RSTItemGroup);
  Press("QBNewRepCodeBBD");
  EXPECT_EQ(table->GetNumREPStyles(), before) << "a symbols group gets nothing";

  Choose("1", RSTItemGroup);
  Press("QBNewRepCodeBBD");
  ASSERT_EQ(table->GetNumREPStyles(), before + 1);
  ARTStyle_t* made = nullptr;
  for (ARTStyle_t* s = table->GetFirstStyle(); s; s = table->GetNextStyle(s))
    if (s->name && std::string(s->name) == "New RepCode") made = s;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->group, 1);
  ARTPart_t* part = ARTGetPart(made, 0);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(ARTGetPrimType(part->primitive), ART_PRIM_LINE);
  EXPECT_EQ(part->priority, 100);
  double width = -1;
  ARTGetPartParam(part, ART_PARAM_WIDTH, &width);
  EXPECT_DOUBLE_EQ(width, 0.0);
  const std::string key = table->GetKeyByREPCode(made->id);

  Choose(key.c_str());
  Press("QBDeleteMapBBD");
  EXPECT_EQ(table->GetStyleByKey(key.c_str()), nullptr);
  int count = 0;
  YXTTreeItem** items = manager->GetTree()->GetChildren(&count);
  for (int i = 0; i < count; ++i)
    if (auto* item = dynamic_cast<RSTGenericItem*>(items[i]))
      EXPECT_FALSE(item->GetKey() && key == item->GetKey()) << "the deleted code's item stayed";
}

// With no shape selected the code becomes the layer's drawing code and no
// shape changes; with shapes selected each takes it and the layer is
// marked modified.
TEST_F(RepCodeSymMangeTest, SettingACodeWithoutSelectedShapesChangesTheDrawingCodeOnly) {
  Open<SYMRSTSetRepCode>();
  EXPECT_EQ(Find(manager->GetWindow(), "QBNewRepCodeBBD"), nullptr);
  EXPECT_EQ(manager->GetModifyArea(), nullptr);
  GDBLayer_t* gdb = layer->GetGDBLayer();
  const int first = GDBGetNext(gdb, -1);
  const RSTAbstract* before = layer->GetShapeRepCode(first);
  Choose("20");
  Press("RSTSYMApplyB");
  EXPECT_STREQ(layer->GetDrawingRepCode(), "20");
  EXPECT_EQ(layer->GetShapeRepCode(first), before);

  gdb->nFlags &= ~GDB_LAYER_MODIFIED;
  layer->GetSelection()->SetShapes(&first, 1);
  Choose("10");
  Press("RSTSYMApplyB");
  EXPECT_STREQ(layer->GetDrawingRepCode(), "20");
  EXPECT_EQ(layer->GetShapeRepCode(first), table);
  EXPECT_TRUE(gdb->nFlags & GDB_LAYER_MODIFIED);
}

}  // namespace repcodesymmanage_test
