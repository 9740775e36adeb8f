// The vector legend entries below a vector layer's row in the maps tree:
// one per key of the layer's table, checked while the layer draws the
// key's shapes, with a pop-up of the style's part colours and the style
// chooser; a layer without a table shows the placeholder.
#include "cv/viewer/vectorlegenditem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/nls.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rstevents.h"
#include "base/xom/omxcolor.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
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
#include "wux/window.h"
#include "wux/yxt/yxtcolorsel.h"
#include "wux/yxt/yxttree.h"

namespace vectorlegenditem_test {
namespace {

// Walks from the viewer window to its project view, that view's tree 0 and the root item, and lets
// the root search for the object. A missing stage gives null instead of a crash, so callers assert
// on the result.
GenericItem* Row(const TYRNObject* object) {
  TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());
  YXTTree* tree = view ? view->GetTree(0) : nullptr;
  auto* root = tree ? dynamic_cast<GenericItem*>(tree->GetRoot()) : nullptr;
  return root ? root->FindItemFor(object) : nullptr;
}

// The value-initialised struct keeps the bytes not set here at zero.
OMXColor2_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
  OMXColor2_t c{};
  c.space = OMX_RGB;
  c.c.byte[0] = r;
  c.c.byte[1] = g;
  c.c.byte[2] = b;
  return c;
}

// Reads parameter 1 of the part and converts it to RGB before looking at the bytes, so a colour
// held in another colour space still compares correctly. A null part or an unset parameter gives
// an empty vector, which can never equal an expected triple.
std::vector<int> PartRgb(const ARTPart_t* part) {
  const void* value = nullptr;
  if (!part || ARTGetPartParam(part, 1, &value) != 0 || !value) return {};
  OMXColor2_t rgb{};
  OMXConvertColor(static_cast<const OMXColor2_t*>(value), &rgb, OMX_RGB);
  return {rgb.c.byte[0], rgb.c.byte[1], rgb.c.byte[2]};
}

int gStyleChanges = 0, gTableChanges = 0;
// One callback serves two registrations and tells them apart by the event code: RSTModifiedEvent
// counts for the table, any other code for a style.
void CountChange(XOMEvent* event) { ++(event->GetCode() == RSTModifiedEvent::Code ? gTableChanges : gStyleChanges); }

TEST(VectorLegendItem, TheRowListsItsKeysWhoseChecksAndColoursReachTheLayerAndTable) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    TYRNMapRGBLayer* grey = programstart::StartOnNewImage(*dir, 8, 8, 1);
    ASSERT_NE(grey, nullptr);
    TKVAppPreferences::SetShowTreeListLegend(1);
    TYRNMap* map = grey->GetMap();
    auto* roads = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
    grey->GetArea()->AddLayer(roads, 0, 1);
    programstart::Settle();

    // Without a table the row shows the placeholder alone.
    auto* row = dynamic_cast<TYRNMapVectorLayerTI*>(Row(roads));
    ASSERT_NE(row, nullptr);
    // The legend is torn down and rebuilt by hand, so the count below reflects the layer's present
    // state and not what an earlier refresh left.
    row->RemoveLegendItems();
    row->RefreshLegend();
    ASSERT_EQ(row->GetCount(), 1);
    EXPECT_EQ(std::string(NLSLookup(row->GetItem(0)->GetText())), "No Legend to Display");
    EXPECT_EQ(row->GetLegendState(), TYRNMapLayerTI::kPlaceholderLegend);

    // NewRST hands back an id, which the map then resolves to the table.
    auto* table = dynamic_cast<RST*>(map->FindRSTById(map->NewRST(1, 0, 1)));
    ASSERT_NE(table, nullptr);
    if (!table->GetGroupById(0)) table->CreateGroup("Group", 0, 0);
    int code = 101;
    // The styles get the codes 101 and 102. Both parts of both styles start in the same colour, so
    // a difference found later can only come from the colour change made on one part.
    for (const char* key : {"Main", "Lane"}) {
      const OMXColor2_t colour = Rgb(200, 30, 40);
      ARTPart_t* parts[2] = {REPCreateLineSolidPart(1, &colour, 2.0, 0, 0, 0.0),
                             REPCreateLineSolidPart(2, &colour, 1.0, 0, 0, 0.0)};
      table->AddStyle(ARTBuildStyle(key, code++, 0, 2, parts), key, 0);
    }
    // Lane alone gets a description that differs from its key, which shows that the entry's text
    // comes from the description.
    table->ChangeREPCodeDesc("Lane", table->GetStyleByKey("Lane"), "Back lane");
    roads->SetRST(table);
    // Main is switched off and Lane left alone, so the rebuilt entries cover both check states.
    roads->SetRepCodeInUse(table, "Main", 0, 0);
    programstart::Settle();
    row->RemoveLegendItems();
    row->RefreshLegend();
    ASSERT_EQ(row->GetCount(), 2);
    TYRNMapLayerVectorLegendTI* main = nullptr;
    TYRNMapLayerVectorLegendTI* lane = nullptr;
    for (int i = 0; i < 2; ++i) {
      // The entries are told apart by key, not by position, so the test does not depend on their
      // order in the row.
      auto* entry = dynamic_cast<TYRNMapLayerVectorLegendTI*>(row->GetItem(i));
      ASSERT_NE(entry, nullptr);
      (std::string(entry->GetKey()) == "Main" ? main : lane) = entry;
    }
    // Had both entries carried the same key, one of the two pointers would still be null here.
    ASSERT_TRUE(main && lane);
    EXPECT_STREQ(lane->GetText(), "Back lane");
    EXPECT_STREQ(lane->GetEditText(), "Back lane");
    EXPECT_EQ(main->IsChecked(), 0) << "the layer does not draw the key's shapes";
    EXPECT_EQ(lane->IsChecked(), 1);

    // The check box switches the key in the layer, and back.
    lane->ActionWhenUnChecked();
    EXPECT_EQ(roads->IsRepCodeInUse(table, "Lane"), 0);
    main->ActionWhenChecked();
    EXPECT_EQ(roads->IsRepCodeInUse(table, "Main"), 1);
    lane->ActionWhenChecked();
    EXPECT_EQ(roads->IsRepCodeInUse(table, "Lane"), 1);

    // Renaming changes the code's description.
    lane->SetText("Alley", 0);
    // The action takes no argument, so the new text has to be in the item before it runs.
    lane->ActionWhenNameChanged();
    EXPECT_STREQ(table->GetDescriptionByKey("Lane"), "Alley");

    // The pop-up: rename, one colour entry per part, "Select Style...".
    lane->BuildPopupMenu();
    WUXPopupItem* menu = lane->GetPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->GetName(), "VectorLegendItemPopup");
    std::vector<std::string> names;
    std::vector<WUXElement*> entries;
    for (int i = 0; i < menu->GetChildren().GetCount(); ++i) {
      entries.push_back(menu->GetChildren()[i]);
      names.push_back(entries.back()->GetName());
    }
    // Rename, a separator, two parts, a separator and the style chooser make six. The count is
    // asserted first because the lines below index into the list.
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[0], "RenamePI");
    EXPECT_EQ(names[1], "SEPARATOR");
    // A find from the end limited to position 0 is a prefix test; the rest of the name is left
    // open and printed on failure.
    EXPECT_EQ(names[2].rfind("Part 1 : ", 0), 0u) << names[2];
    EXPECT_EQ(names[3].rfind("Part 2 : ", 0), 0u) << names[3];
    EXPECT_EQ(names[4], "SEPARATOR");
    EXPECT_EQ(names[5], "Properties");
    EXPECT_EQ(std::string(NLSLookup(dynamic_cast<WUXPopupItem*>(entries[5])->GetText())), "Select Style...");
    EXPECT_EQ(std::string(NLSLookup(dynamic_cast<WUXPopupItem*>(entries[3])->GetText())), "Color...");

    // The second part's entry: a changed colour becomes that part's alone,
    // the table announces the changed style; the same colour again changes
    // nothing.
    table->AddCallback(RSTModifiedStyleEvent::Code, CountChange, EvImmediate, nullptr, nullptr);
    // Registered this late, the counters miss the table set-up and the renaming above, so the
    // counts start at zero for the colour change.
    table->AddCallback(RSTModifiedEvent::Code, CountChange, EvImmediate, nullptr, nullptr);
    WUXMenuCommand(entries[3]);
    programstart::Settle();
    YXTColorPanel* panel = lane->GetColourPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetName(), "LayerColorPanel");
    EXPECT_EQ(std::string(NLSLookup(panel->GetText())), "Change Vector Entry Color");
    // The panel opens on the part's present colour.
    EXPECT_EQ(XOMColorEx(panel->GetColorRef()).GetXOMColor(), XOMColor(200, 30, 40));
    const XOMColorEx chosen(0, 90, 180);
    panel->SetColorRef(&chosen);
    // The event stands in for the user's pick. Sending it again below without a new colour must
    // leave the style count at 1.
    panel->SendEvent(new WUXValueChangedEvent(panel));
    programstart::Settle();
    // The menu numbers parts from 1 and GetStylePart from 0, so "Part 2" is index 1 here.
    EXPECT_EQ(PartRgb(lane->GetStylePart(1)), (std::vector<int>{0, 90, 180}));
    EXPECT_EQ(PartRgb(lane->GetStylePart(0)), (std::vector<int>{200, 30, 40}));
    EXPECT_EQ(PartRgb(main->GetStylePart(1)), (std::vector<int>{200, 30, 40})) << "only the entry's own code";
    EXPECT_EQ(gStyleChanges, 1);
    // A colour change is announced as one changed style, not as a changed table.
    EXPECT_EQ(gTableChanges, 0);
    panel->SendEvent(new WUXValueChangedEvent(panel));
    programstart::Settle();
    EXPECT_EQ(gStyleChanges, 1) << "an unchanged colour";

    // The icon shows the style: the changed line colour in the cell.
    auto* window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "IconW", wuxEnd);
    auto* cell = new WUXPixmap(window, "Cell", wuxXSize, 40, wuxYSize, 20, wuxXOff, 0, wuxYOff, 0, wuxEnd);
    // The window is brought up and its events run before anything is drawn into the cell.
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    programstart::Settle();
    XOMRect box(4, 2, 24, 16);
    auto* dc = new WUXDrawContext(cell, wuxEnd);
    EXPECT_EQ(lane->DrawOnTopOfIcon(dc, &box), 24);
    std::unique_ptr<WUXImage> shown(cell->GetImage(WUXImageRGB, 0, 0, 40, 20));
    ASSERT_NE(shown, nullptr);
    int drawn = 0;
    // Checks all 800 pixels of the cell; one counts when its red, green and blue are exactly 0, 90
    // and 180.
    for (int i = 0; i < 40 * 20; ++i)
      drawn += shown->GetRedData()[i] == 0 && shown->GetGreenData()[i] == 90 && shown->GetBlueData()[i] == 180;
    EXPECT_GT(drawn, 0) << "the second part's line colour";
    // The draw context was made on the window's pixmap, so it goes before the window does.
    delete dc;
    window->DestroyNow();

    // Entries of one table sort by key.
    EXPECT_LT(lane->CompareItems(main), 0);
    EXPECT_GT(main->CompareItems(lane), 0);
  });
}

// A layer's own (direct) table: entries read "key - description" (the key
// twice without one) and can be renamed in place only while the layer is
// writable.
TEST(VectorLegendItem, ADirectTablesEntriesShowTheirKeyAndAreEditableWhileTheLayerIsWritable) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    TYRNMapRGBLayer* grey = programstart::StartOnNewImage(*dir, 8, 8, 1);
    ASSERT_NE(grey, nullptr);
    const std::string path = dir->file("parcels.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    // The segment number is kept because the file is closed next and opened afresh by the file
    // manager, which finds the layer by that number.
    const int segment = GDBLayer2Segment(GDBCreateLayer(fp, "Parcels", "D", ""));
    GDBClose(fp);
    TYRNProject* project = TYRNGetCurrentProject();
    auto* parcels =
        new TYRNMapVectorLayer(project->GetFileManager()->OpenFile(path.c_str(), "r+"), segment, nullptr, 1);
    grey->GetMap()->AddLayer(parcels, grey->GetArea(), 1, 0, 0);
    // Starts from a known read-only state for the first editability check.
    parcels->SetWritable(0);
    programstart::Settle();
    RST* direct = parcels->GetDirectRST();
    ASSERT_NE(direct, nullptr);
    ASSERT_TRUE(direct->IsA("RSTDirect"));
    if (!direct->GetGroupById(0)) direct->CreateGroup("Group", 0, 0);
    const OMXColor2_t colour = Rgb(10, 20, 30);
    for (const char* key : {"K7", "K9"}) {
      ARTPart_t* part = REPCreatePolygonFillPart(1, &colour, 1.0);
      // The key's digit becomes the style's code: "K7" gives '7' - '0' = 7, and "K9" gives 9.
      direct->AddStyle(ARTBuildStyle(key, key[1] - '0', 0, 1, &part), key, 0);
    }
    // K7 stays without a description, so its entry has to fall back on the key.
    direct->ChangeREPCodeDesc("K9", direct->GetStyleByKey("K9"), "Meadow");
    GenericItem* row = Row(parcels);
    ASSERT_NE(row, nullptr);
    TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());
    // These entries are built directly instead of through the row's refresh, so RefreshText is
    // called on each to fill in its text.
    auto* bare = new TYRNMapLayerVectorLegendTI(view, "K7", direct, row, "tl_red.bmp", 1);
    auto* meadow = new TYRNMapLayerVectorLegendTI(view, "K9", direct, row, "tl_red.bmp", 1);
    bare->RefreshText();
    meadow->RefreshText();
    EXPECT_STREQ(bare->GetText(), "K7 - K7");
    EXPECT_STREQ(meadow->GetText(), "K9 - Meadow");
    EXPECT_EQ(meadow->IsEditable(), 0) << "a read-only layer";
    parcels->SetWritable(1);
    programstart::Settle();
    // The same item answers 0, then 1, then 0 again as the layer's state changes, without being
    // rebuilt.
    EXPECT_EQ(meadow->IsEditable(), 1);
    // The bare description is typed in, without the key. The refresh after the action must put "K9
    // - " back in front, which shows that the text is composed anew from the table.
    meadow->SetText("Pasture", 0);
    meadow->ActionWhenNameChanged();
    meadow->RefreshText();
    EXPECT_STREQ(meadow->GetText(), "K9 - Pasture");
    parcels->SetWritable(0);
    programstart::Settle();
    EXPECT_EQ(meadow->IsEditable(), 0);
  });
}

}  // namespace
}  // namespace vectorlegenditem_test
