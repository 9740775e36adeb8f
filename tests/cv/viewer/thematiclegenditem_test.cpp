// The thematic legend entry below a thematic layer's row: it keeps its own
// copy of the key (a null key is empty), its check mark follows and sets
// whether the layer shows the class, a rename becomes the code's
// description, and siblings sort by key with numbers by value. The layer's
// row lists one entry per key; an entry's pop-up changes its style's colour,
// and its icon shows the style.
#include "cv/viewer/thematiclegenditem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rstevents.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/maplayerkinditems.h"
#include "cv/viewer/projectview.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtcolorsel.h"
#include "wux/yxt/yxttree.h"

namespace thematiclegenditem_test {
namespace {

GenericItem* Row(const TYRNObject* object) {
  TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());
  YXTTree* tree = view ? view->GetTree(0) : nullptr;
  auto* root = tree ? dynamic_cast<GenericItem*>(tree->GetRoot()) : nullptr;
  return root ? root->FindItemFor(object) : nullptr;
}

TEST(ThematicLegendItem, TheEntryFollowsItsKeyAndTheLayersClasses) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    TYRNMapRGBLayer* grey = programstart::StartOnNewImage(*dir, 8, 8, 1);
    ASSERT_NE(grey, nullptr);
    auto* table = new RST(0, "Classes", 0);
    if (!table->GetGroupById(0)) table->CreateGroup("Group", 0, 0);
    int code = 1;
    for (const char* key : {"1", "2", "10"}) {
      OMXColor2_t colour{};
      ARTPart_t* part = REPCreateRasterFillPart(1, &colour, 100);
      table->AddStyle(ARTBuildStyle(key, code++, 0, 1, &part), key, 0);
    }
    auto* thematic = new TYRNMapThematicLayer(nullptr, table);
    thematic->SetClassVisible(table, "2", 0, 0);
    grey->GetMap()->AddLayer(thematic, grey->GetArea(), 0, 1, 0);
    programstart::Settle();
    GenericItem* row = Row(thematic);
    ASSERT_NE(row, nullptr);
    TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());

    char key[8] = "1";
    auto* one = new TYRNMapLayerThematicLegendTI(view, key, table, row, "tl_red.bmp", 1);
    std::strcpy(key, "2");
    EXPECT_STREQ(one->GetKey(), "1") << "the item's own copy";
    auto* two = new TYRNMapLayerThematicLegendTI(view, key, table, row, "tl_red.bmp", 1);
    auto* ten = new TYRNMapLayerThematicLegendTI(view, "10", table, row, "tl_red.bmp", 1);
    auto* none = new TYRNMapLayerThematicLegendTI(view, nullptr, table, row, "tl_red.bmp", 1);
    EXPECT_STREQ(none->GetKey(), "");
    EXPECT_EQ(none->HasSecondColour(), 0);
    EXPECT_EQ(one->GetItemType(), 14);
    EXPECT_NE(one->GetStylePart(0), nullptr);
    EXPECT_EQ(one->HasSecondColour(), 0) << "a fill has no second colour";
    EXPECT_EQ(one->IsChecked(), 1);
    EXPECT_EQ(two->IsChecked(), 0);

    // The check box shows and hides the class in the layer.
    two->ShowObject();
    EXPECT_EQ(thematic->IsClassValueUsed(table, "2"), 1);
    one->HideObject();
    EXPECT_EQ(thematic->IsClassValueUsed(table, "1"), 0);
    one->ShowObject();
    EXPECT_EQ(thematic->IsClassValueUsed(table, "1"), 1);

    // Numbers in keys compare by value: 2 before 10.
    EXPECT_LT(two->CompareOrder(ten), 0);
    EXPECT_GT(ten->CompareOrder(one), 0);
    EXPECT_EQ(one->CompareOrder(one), 0);

    one->SetText("Forest", 0);
    one->CommitRename();
    EXPECT_STREQ(table->GetDescriptionByKey("1"), "Forest");
    one->SetText("", 0);
    one->UpdateText();
    EXPECT_STREQ(one->GetText(), "Forest");

    // Without a layer item above it the entry has nothing to follow.
    GenericItem* mapRow = Row(grey->GetMap());
    ASSERT_NE(mapRow, nullptr);
    auto* loose = new TYRNMapLayerThematicLegendTI(view, "1", table, mapRow, "tl_red.bmp", 1);
    EXPECT_EQ(loose->IsChecked(), 0);
    EXPECT_EQ(loose->GetStylePart(0), nullptr);
  });
}

OMXColor2_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
  OMXColor2_t c{};
  c.space = OMX_RGB;
  c.c.byte[0] = r;
  c.c.byte[1] = g;
  c.c.byte[2] = b;
  return c;
}

// The RGB of a part's colour parameter.
std::vector<int> PartRgb(const ARTPart_t* part) {
  const void* value = nullptr;
  if (!part || ARTGetPartParam(part, 1, &value) != 0 || !value) return {};
  OMXColor2_t rgb{};
  OMXConvertColor(static_cast<const OMXColor2_t*>(value), &rgb, OMX_RGB);
  return {rgb.c.byte[0], rgb.c.byte[1], rgb.c.byte[2]};
}

int gStyleChanges = 0, gTableChanges = 0;
void CountChange(XOMEvent* event) { ++(event->GetCode() == RSTModifiedEvent::Code ? gTableChanges : gStyleChanges); }

TEST(ThematicLegendItem, TheLayersRowListsItsKeysWhoseColoursTheirPopupChanges) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    TYRNMapRGBLayer* grey = programstart::StartOnNewImage(*dir, 8, 8, 1);
    ASSERT_NE(grey, nullptr);
    auto* table = new RST(0, "Classes", 0);
    if (!table->GetGroupById(0)) table->CreateGroup("Group", 0, 0);
    int code = 1;
    for (const char* key : {"1", "2"}) {
      OMXColor2_t colour = Rgb(200, 30, 40);
      ARTPart_t* part = REPCreateRasterFillPart(1, &colour, 100);
      table->AddStyle(ARTBuildStyle(key, code++, 0, 1, &part), key, 0);
    }
    table->ChangeREPCodeDesc("2", table->GetStyleByKey("2"), "Water");
    auto* thematic = new TYRNMapThematicLayer(nullptr, table);
    grey->GetMap()->AddLayer(thematic, grey->GetArea(), 0, 1, 0);
    programstart::Settle();
    auto* row = dynamic_cast<TYRNMapThematicLayerTI*>(Row(thematic));
    ASSERT_NE(row, nullptr);

    // The row's legend: one entry per key, with the code's description.
    row->RemoveLegendItems();
    row->RefreshLegend();
    ASSERT_EQ(row->GetCount(), 2);
    auto* one = dynamic_cast<TYRNMapLayerThematicLegendTI*>(row->GetItem(0));
    auto* two = dynamic_cast<TYRNMapLayerThematicLegendTI*>(row->GetItem(1));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_STREQ(one->GetKey(), "1");
    EXPECT_STREQ(two->GetText(), "Water");
    EXPECT_EQ(row->GetLegendState(), TYRNMapLayerTI::kBuiltLegend);

    // The pop-up: rename, one colour entry for the fill's one part with its
    // colour as picture, properties.
    one->BuildPopupMenu();
    WUXPopupItem* menu = one->GetPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->GetName(), "ThematicLegendItemPopup");
    std::vector<std::string> names;
    WUXPopupItem* colourEntry = nullptr;
    const WUXArray& entries = menu->GetChildren();
    for (int i = 0; i < entries.GetCount(); ++i) {
      names.push_back(entries[i]->GetName());
      if (std::string(entries[i]->GetName()).rfind("Part 1 : ", 0) == 0)
        colourEntry = dynamic_cast<WUXPopupItem*>(entries[i]);
    }
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "RenamePI");
    EXPECT_EQ(names[1], "SEPARATOR");
    EXPECT_EQ(names[3], "SEPARATOR");
    EXPECT_EQ(names[4], "Properties");
    ASSERT_NE(colourEntry, nullptr) << names[2];
    EXPECT_EQ(std::string(NLSLookup(colourEntry->GetText())), "Color...");
    ASSERT_NE(colourEntry->GetImage(), nullptr);
    EXPECT_EQ(colourEntry->GetImage()->GetRedData()[0], 200);
    EXPECT_EQ(colourEntry->GetImage()->GetGreenData()[0], 30);

    // Choosing it opens the colour panel on the part's colour; the chosen
    // colour becomes the part's and the table announces both changes.
    table->AddCallback(RSTModifiedStyleEvent::Code, CountChange, EvImmediate, nullptr, nullptr);
    table->AddCallback(RSTModifiedEvent::Code, CountChange, EvImmediate, nullptr, nullptr);
    WUXMenuCommand(colourEntry);
    programstart::Settle();
    YXTColorPanel* panel = one->GetColourPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetName(), "LayerColorPanel");
    EXPECT_EQ(std::string(NLSLookup(panel->GetText())), "Change Thematic Entry Color");
    EXPECT_EQ(XOMColorEx(panel->GetColorRef()).GetXOMColor(), XOMColor(200, 30, 40));
    const XOMColorEx chosen(10, 120, 250);
    panel->SetColorRef(&chosen);
    panel->SendEvent(new WUXValueChangedEvent(panel));
    programstart::Settle();
    EXPECT_EQ(PartRgb(one->GetStylePart(0)), (std::vector<int>{10, 120, 250}));
    EXPECT_EQ(PartRgb(two->GetStylePart(0)), (std::vector<int>{200, 30, 40})) << "only the entry's own code";
    EXPECT_EQ(gStyleChanges, 1);
    EXPECT_EQ(gTableChanges, 1);

    // The icon shows the style: the entry draws its new fill colour into a
    // picture cell.
    auto* window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "IconW", wuxEnd);
    auto* cell = new WUXPixmap(window, "Cell", wuxXSize, 40, wuxYSize, 20, wuxXOff, 0, wuxYOff, 0, wuxEnd);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    programstart::Settle();
    XOMRect box(4, 2, 24, 16);
    auto* dc = new WUXDrawContext(cell, wuxEnd);
    EXPECT_EQ(one->DrawOnTopOfIcon(dc, &box), 24);
    std::unique_ptr<WUXImage> shown(cell->GetImage(WUXImageRGB, 0, 0, 40, 20));
    ASSERT_NE(shown, nullptr);
    int filled = 0;
    for (int i = 0; i < 40 * 20; ++i)
      filled += shown->GetRedData()[i] == 10 && shown->GetGreenData()[i] == 120 && shown->GetBlueData()[i] == 250;
    EXPECT_GT(filled, 24 * 16 / 4) << "the fill colour in the cell";
    delete dc;
    window->DestroyNow();
  });
}

}  // namespace
}  // namespace thematiclegenditem_test
