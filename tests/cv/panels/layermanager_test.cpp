/*
 * Checks the layer manager panel against a small model: a map with one area, an image and a vector
 * layer. The panel is opened on it and worked through synthetic events, which are delivered before
 * a result is read, so a check sees what the handlers did. Edits stay in the panel's items until
 * OK or Apply writes them to the layers, hence the comparisons of item state with layer state. The
 * confirmation question is replaced by a hook whose scripted answer and record sit in one global
 * that SetUp resets. The last case starts the whole program instead of using the fixture.
 */
#include "cv/panels/layermanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/xom/dispatcher.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/lmitems.h"
#include "elementsearch.h"
#include "gearkit/wpref.h"
#include "programstart.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttable.h"

namespace layermanager_test {

namespace {

using projectfixture::Deliver;

// A vector layer that keeps what Apply writes to its opacity.
class RecordingVector : public TYRNMapVectorLayer {
 public:
  // The name and the description get the same text, so a row reads the same whichever of the two
  // the panel shows.
  explicit RecordingVector(const char* description) : TYRNMapVectorLayer(0) {
    SetName(description);
    SetDescription(description);
  }
  // Returns 1 without calling the base class, so the value is only recorded and the layer's own
  // opacity is left alone.
  int SetOpacity(double value) override {
    written = value;
    return 1;
  }
  // Starts at a value no case expects, so an Apply that writes nothing cannot pass for one that
  // wrote 100.
  double written = -2.0;
};

// What the hook was asked and what it will answer. A case sets the answer before it triggers the
// question: 0 stands for No, 1 for Yes.
struct Warning {
  int asked = 0;
  std::string key;
  int answer = 0;
};
Warning gWarning;

// Answers at once, so no case waits for a person. The count runs on within a case: two questions
// leave asked at 2. A null key is stored as empty text because a std::string must not be made from
// a null pointer.
int AskWarning(const char* key, const char*, const char*, const char*) {
  ++gWarning.asked;
  gWarning.key = key ? key : "";
  return gWarning.answer;
}
// Has static lifetime because SetUp hands over its address, which must stay valid until TearDown
// puts the former hooks back.
const LayerManagerHooks kHooks = {AskWarning};

// SetUp writes True to these keys before each case, so the columns start out shown whatever an
// earlier case stored.
const char* const kColumnPreferences[] = {
    "LyrMgr-VisibleLayerDisplayable", "LyrMgr-VisibleLegendItems", "LyrMgr-VisibleReadOnly",
    "LyrMgr-VisibleLayerPriority",    "LyrMgr-VisibleZoomScale",   "LyrMgr-VisibleSelectable",
    "LyrMgr-VisibleTransparency",     "LyrMgr-VisibleOpacity",     "LyrMgr-VisibleNoDataValue"};

class LayerManagerTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    for (const char* key : kColumnPreferences) WPrefSet(key, "True");
    former = LayerManagerSetHooks(&kHooks);
    gWarning = Warning();
    map = NewMap("Roads");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    rgb = new TYRNMapRGBLayer();
    rgb->SetName("Image");
    rgb->SetDescription("Image");
    // The image goes in first and the vector after it, which puts Streets above Image: the cases
    // count on rows 2 and 3 in that order.
    area->AddLayer(rgb, 0, 1);
    vector = new RecordingVector("Streets");
    area->AddLayer(vector, 0, 1);
    Deliver();
  }
  void TearDown() override {
    // Exists is asked first because Instance is also how Open obtains a panel that is not there
    // yet. The panel goes before the hooks are restored and before the base fixture is torn down.
    if (LayerManager::Exists()) LayerManager::Instance()->DestroyNow();
    Deliver();
    LayerManagerSetHooks(former);
    ProjectFixture::TearDown();
  }
  // Uses EXPECT because ASSERT cannot stand in a function that returns a value. A null panel is
  // passed on, so the callers assert it themselves.
  LayerManager* Open() {
    LayerManager* panel = LayerManager::Instance();
    EXPECT_NE(panel, nullptr);
    if (panel) panel->Popup();
    Deliver();
    return panel;
  }
  LMGenItem* ItemFor(LayerManager* panel, TYRNObject* object) {
    return panel && panel->GetRootItem() ? panel->GetRootItem()->FindItemFor(object) : nullptr;
  }
  // Turns a column and a row into a press at the middle of the cell: a cell at x 100 with width 40
  // is pressed at 120. A failed ASSERT ends only this helper, which has to return void for it.
  void Press(LayerManager* panel, int button, int column, int row) {
    YXTTable* table = panel->GetTable();
    XOMRect r;
    ASSERT_TRUE(table->GetCellRect(column, row, &r)) << table->GetXSize() << "x" << table->GetYSize() << " start "
                                                     << table->GetStartX() << "," << table->GetStartY();
    auto* press = new WUXButtonPressEvent(table->GetPixmap());
    press->x = r.x + r.width / 2;
    press->y = r.y + r.height / 2;
    press->button = button;
    table->GetPixmap()->SendEvent(press);
    Deliver();
  }
  // Finds the button by name and sends it the selection event directly, so its position on the
  // window plays no part.
  void Click(LayerManager* panel, const char* button) {
    WUXElement* element = FindBelow(panel->GetWindow(), button);
    ASSERT_NE(element, nullptr) << button;
    element->SendEvent(new WUXSelectEvent(element));
    Deliver();
  }

  const LayerManagerHooks* former = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  TYRNMapRGBLayer* rgb = nullptr;
  RecordingVector* vector = nullptr;
};

// The window, its buttons and the rows a person sees: a map, its area and two layers still take five rows,
// and the name column is eight times its heading.
TEST_F(LayerManagerTest, TheWindowShowsOneRowPerItemAndAtLeastFive) {
  LayerManager* panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(LayerManager::Exists());
  EXPECT_STREQ(panel->GetWindow()->GetName(), "LayerManager");
  for (const char* b : {"LayerManagerOkB", "LayerManagerCancelB", "LayerManagerApplyB", "LayerManagerHelpB"})
    EXPECT_NE(FindBelow(panel->GetWindow(), b), nullptr) << b;
  YXTTable* table = panel->GetTable();
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->GetName(), "LayerMgrTBL");
  EXPECT_EQ(table->GetColumns(), 15);
  EXPECT_EQ(panel->GetRowCount(), 4);
  EXPECT_EQ(table->GetRows(), 5);
  EXPECT_EQ(table->GetContentWidth(0), 8 * panel->TextWidth("@Name_:Name ", nullptr));
  // Rows follow the tree, topmost layer first.
  const char* names[] = {"Roads", nullptr, "Streets", "Image"};
  // The null name stands for the area in row 1: the fixture gives it none, so only its presence is
  // checked.
  for (int row = 0; row < 4; ++row) {
    LMGenItem* item = panel->GetRootItem()->ItemOfRow(row);
    ASSERT_NE(item, nullptr) << row;
    if (names[row]) EXPECT_STREQ(item->GetItemName(), names[row]) << row;
  }
  // The fifth table row is filler: the table has it, but no item belongs to it.
  EXPECT_EQ(panel->GetRootItem()->ItemOfRow(4), nullptr);
}

TEST_F(LayerManagerTest, AFalsePreferenceHidesItsColumnsOnly) {
  WPrefSet("LyrMgr-VisibleZoomScale", "False");
  LayerManager* panel = Open();
  ASSERT_NE(panel, nullptr);
  panel->UpdateColumnVisibility();
  // One preference governs the three adjacent columns 5 to 7. Column 6 is expected hidden, 4 and 8
  // shown, so a neighbour hidden by mistake fails as well.
  for (int column = 0; column < 15; ++column)
    EXPECT_EQ(panel->GetTable()->IsColumnVisible(column) != 0, column < 5 || column > 7) << column;
  // The lower-case spelling switches the option off too.
  WPrefSet("LyrMgr-VisibleZoomScale", "false");
  EXPECT_FALSE(LayerManagerOptions::IsZoomScaleShown());
  WPrefSet("LyrMgr-VisibleZoomScale", "True");
  panel->UpdateColumnVisibility();
  for (int column = 0; column < 15; ++column) EXPECT_TRUE(panel->GetTable()->IsColumnVisible(column)) << column;
}

// A zoom scale switched on without limits leaves two red-framed cells; OK asks, and No keeps the window and
// the layers as they were; Yes switches the zoom scale off and applies the rest.
TEST_F(LayerManagerTest, AnEmptyMandatoryCellAsksBeforeApplying) {
  LayerManager* panel = Open();
  ASSERT_NE(panel, nullptr);
  LMGenItem* item = ItemFor(panel, rgb);
  ASSERT_NE(item, nullptr);
  const int row = 3;
  ASSERT_EQ(panel->GetRootItem()->ItemOfRow(row), item);
  Press(panel, 1, LM_ZOOM, row);
  EXPECT_EQ(item->GetState(LM_ZOOM), LM_ON);
  EXPECT_TRUE(item->IsIncomplete());
  YXTCell_t* cell = panel->GetTable()->GetYXTCell(LM_MINSCALE, row);
  ASSERT_NE(cell, nullptr);
  EXPECT_NE(cell->drawFunction, nullptr);
  EXPECT_TRUE(cell->editable);
  // A second edit in the same row tells later whether OK applied anything: the item is off now,
  // while the layer stays displayable until the edits are written.
  Press(panel, 1, LM_VISIBLE, row);
  EXPECT_EQ(item->GetState(LM_VISIBLE), LM_OFF);

  gWarning.answer = 0;
  Click(panel, "LayerManagerOkB");
  EXPECT_EQ(gWarning.asked, 1);
  EXPECT_EQ(gWarning.key, "DDAWARNING_LAYER_MANAGER_PREFERENCE");
  ASSERT_TRUE(LayerManager::Exists());
  EXPECT_TRUE(rgb->IsDisplayable());
  EXPECT_FALSE(rgb->GetDisplayWithinZoomScale());

  gWarning.answer = 1;
  Click(panel, "LayerManagerOkB");
  EXPECT_EQ(gWarning.asked, 2);
  EXPECT_FALSE(rgb->IsDisplayable());
  EXPECT_FALSE(rgb->GetDisplayWithinZoomScale());
  Deliver();
  EXPECT_FALSE(LayerManager::Exists());
}

TEST_F(LayerManagerTest, ARightClickOpensTheColumnPopupAndItsEntryTheColumnWindow) {
  LayerManager* panel = Open();
  ASSERT_NE(panel, nullptr);
  Press(panel, 3, 2, 1);
  WUXPopupItem* popup = panel->GetColumnPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_STREQ(popup->GetName(), "LyrMgr-MainColumnVisiblePI");
  ASSERT_EQ(popup->GetChildren().GetCount(), 1);
  // The popup and its one entry bear the same name, so the entry is taken from the children and
  // not looked up by name.
  auto* entry = static_cast<WUXElement*>(popup->GetChildren()[0]);
  EXPECT_STREQ(entry->GetName(), "LyrMgr-MainColumnVisiblePI");
  entry->SendEvent(new WUXSelectEvent(entry));
  Deliver();
  WUXWindow* columns = panel->GetColumnWindow();
  ASSERT_NE(columns, nullptr);
  EXPECT_STREQ(columns->GetName(), "LyrMgr-ColumnVisibleW");
  // Unticking the zoom scale there and OK hides its three columns.
  auto* zoom = dynamic_cast<WUXCheckBox*>(FindBelow(columns, "ShowZoomScaleCB"));
  ASSERT_NE(zoom, nullptr);
  // The ticks start from the stored preferences, which SetUp set to True.
  EXPECT_TRUE(zoom->GetPressed());
  auto* name = dynamic_cast<WUXCheckBox*>(FindBelow(columns, "ShowNameCB"));
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->GetPressed());
  zoom->SetPressed(0, 0);
  WUXElement* ok = FindBelow(columns, "LyrMgr-ColumnVisibleOkB");
  ASSERT_NE(ok, nullptr);
  // OK does three things checked below: it closes the column window, stores the preference and
  // updates the table of the open panel.
  ok->SendEvent(new WUXSelectEvent(ok));
  Deliver();
  EXPECT_EQ(panel->GetColumnWindow(), nullptr);
  EXPECT_STREQ(WPrefFetch("LyrMgr-VisibleZoomScale"), "False");
  EXPECT_FALSE(panel->GetTable()->IsColumnVisible(LM_MINSCALE));
  EXPECT_TRUE(panel->GetTable()->IsColumnVisible(LM_SELECTABLE));
}

// ------------------------------------------------------------------ items

TEST_F(LayerManagerTest, AStatePushedDownReachesEveryChildAndComesBackMixed) {
  LayerManager* panel = Open();
  ASSERT_NE(panel, nullptr);
  LMGenItem* mapItem = ItemFor(panel, map);
  LMGenItem* areaItem = ItemFor(panel, area);
  LMGenItem* rgbItem = ItemFor(panel, rgb);
  LMGenItem* vectorItem = ItemFor(panel, vector);
  ASSERT_TRUE(mapItem && areaItem && rgbItem && vectorItem);
  EXPECT_EQ(mapItem->GetState(LM_VISIBLE), LM_ON);
  mapItem->SetVisibleState(LM_OFF);
  for (LMGenItem* item : {mapItem, areaItem, rgbItem, vectorItem}) EXPECT_EQ(item->GetState(LM_VISIBLE), LM_OFF);
  // One layer on and one off make the area mixed, and a mixed area makes the map mixed: a change
  // travels up through every parent, but not sideways to the image.
  vectorItem->SetVisibleState(LM_ON);
  EXPECT_EQ(areaItem->GetState(LM_VISIBLE), LM_MIXED);
  EXPECT_EQ(mapItem->GetState(LM_VISIBLE), LM_MIXED);
  EXPECT_EQ(rgbItem->GetState(LM_VISIBLE), LM_OFF);

  // A vector layer's transparency is off and not to be changed: pushing it on from the map leaves it, and
  // the area counts only the image.
  EXPECT_TRUE(vectorItem->IsCellDisabled(LM_TRANSPARENCY));
  mapItem->SetTransparency(LM_ON, nullptr);
  EXPECT_EQ(vectorItem->GetState(LM_TRANSPARENCY), LM_OFF);
  EXPECT_EQ(rgbItem->GetState(LM_TRANSPARENCY), LM_ON);
  // The vector's disabled cell is left out of the count; otherwise one on and one off would give
  // mixed here.
  EXPECT_EQ(areaItem->GetState(LM_TRANSPARENCY), LM_ON);
  EXPECT_EQ(mapItem->GetState(LM_TRANSPARENCY), LM_ON);
  // Switched on for itself, an image of three channels starts with a zero per channel.
  rgbItem->SetTransparency(LM_OFF, nullptr);
  // Read while the transparency is off: the values outlast the switch, written as channel letter
  // and value in turn.
  EXPECT_EQ(rgbItem->JoinTransparentValues(), "R0G0B0");
  EXPECT_EQ(areaItem->GetState(LM_TRANSPARENCY), LM_OFF);
}

TEST_F(LayerManagerTest, UnsetScaleLimitsStayUnsetAndOpacityOffWritesFull) {
  // The limits are set before the panel opens, so its items start from them. A limit of 0 is read
  // as -1, meaning unset, while 1000 and 50 come through unchanged and are not swapped although
  // the minimum is the larger number.
  vector->SetMinimumZoomScale(0.0);
  vector->SetMaximumZoomScale(0.0);
  rgb->SetMinimumZoomScale(1000.0);
  rgb->SetMaximumZoomScale(50.0);
  LayerManager* panel = Open();
  ASSERT_NE(panel, nullptr);
  LMGenItem* vectorItem = ItemFor(panel, vector);
  LMGenItem* rgbItem = ItemFor(panel, rgb);
  ASSERT_TRUE(vectorItem && rgbItem);
  EXPECT_DOUBLE_EQ(vectorItem->GetMinScale(), -1.0);
  EXPECT_DOUBLE_EQ(vectorItem->GetMaxScale(), -1.0);
  EXPECT_DOUBLE_EQ(rgbItem->GetMinScale(), 1000.0);
  EXPECT_DOUBLE_EQ(rgbItem->GetMaxScale(), 50.0);
  EXPECT_EQ(vectorItem->GetState(LM_OPACITY), LM_OFF);
  EXPECT_EQ(panel->Apply(), 1);
  // Opacity switched off is still written, as 100, so the recorder no longer holds its starting
  // value.
  EXPECT_DOUBLE_EQ(vector->written, 100.0);
}

TEST_F(LayerManagerTest, IconsFollowTheKindOfItem) {
  auto* grey = new TYRNMapRGBLayer();
  // The colour mode alone sets this layer apart from the fixture's image: both are of the same
  // class, yet the icon and IsColour differ.
  grey->SetLayerColourMode(1);
  grey->SetName("Grey");
  area->AddLayer(grey, 0, 1);
  Deliver();
  LayerManager* panel = Open();
  ASSERT_NE(panel, nullptr);
  const struct {
    TYRNObject* object;
    const char* icon;
  } cases[] = {
      {map, "tl_map.bmp"}, {area, "tl_area.bmp"}, {rgb, "tl_rgb.bmp"}, {grey, "tl_bw.bmp"}, {vector, "tl_vector.bmp"}};
  for (const auto& c : cases) {
    LMGenItem* item = ItemFor(panel, c.object);
    ASSERT_NE(item, nullptr) << c.icon;
    EXPECT_STREQ(item->GetIconName(), c.icon);
  }
  EXPECT_EQ(ItemFor(panel, grey)->IsColour(), 0);
  EXPECT_EQ(ItemFor(panel, rgb)->IsColour(), 1);
}

}  // namespace

}  // namespace layermanager_test

namespace layermanager_test {

namespace {

// The viewer's command opens the window on the program's own project.
TEST(LayerManagerInTheProgram, TheCommandOpensTheWindowOnTheShownImage) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    // Removed before the program starts, so that it comes up without an X server even where the
    // environment names one.
    unsetenv("DISPLAY");
    TYRNMapRGBLayer* shown = programstart::StartOnNewImage(dir, 16, 16, 3);
    ASSERT_NE(shown, nullptr);
    TYRNAction* action = FindAction("OpenLayerManager");
    ASSERT_NE(action, nullptr);
    action->Invoke(nullptr, 0, nullptr);
    // The window is looked for only after the events raised by the command have been worked off.
    programstart::Settle();
    ASSERT_TRUE(LayerManager::Exists());
    LayerManager* panel = LayerManager::Instance();
    LMGenItem* item = panel->GetRootItem()->FindItemFor(shown);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->GetIconName(), "tl_rgb.bmp");
    // Unticking the image's visible cell and OK hide it.
    item->ToggleCell(LM_VISIBLE);
    WUXElement* ok = FindBelow(panel->GetWindow(), "LayerManagerOkB");
    ASSERT_NE(ok, nullptr);
    ok->SendEvent(new WUXSelectEvent(ok));
    programstart::Settle();
    EXPECT_FALSE(shown->IsDisplayable());
    EXPECT_FALSE(LayerManager::Exists());
  });
}

}  // namespace

}  // namespace layermanager_test
