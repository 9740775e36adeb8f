// The colour legend entries below image layers' rows in the maps tree: a
// grey layer's channel entry with the ramp of its stretch (and the
// placeholder in its place), a bitmap layer's colour entry whose pop-up
// opens "Change Bitmap Layer Color" and recolours the layer, and a
// pseudo-colour layer's entries.
#include "cv/viewer/colourlegenditems.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/renderers/tyrncolor.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/colorselect.h"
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

namespace colourlegenditems_test {
namespace {

// Looks up the tree item that stands for `object`, going from the viewer window to its project
// view, that view's first tree and the tree's root. A missing view, tree or root, or a root that
// is no GenericItem, gives null, so the tests assert on the result before they use it.
GenericItem* Row(const TYRNObject* object) {
  TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());
  YXTTree* tree = view ? view->GetTree(0) : nullptr;
  auto* root = tree ? dynamic_cast<GenericItem*>(tree->GetRoot()) : nullptr;
  return root ? root->FindItemFor(object) : nullptr;
}

// Searches depth first and in child order: a child is compared before its own descendants, and
// `parent` itself is not compared. The first match wins where a name occurs twice. Null means that
// nothing was found, which the tests also use to show that a panel has gone.
WUXElement* ElementBelow(const WUXParent* parent, const char* name) {
  for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i) {
    WUXElement* child = parent->GetChildren()[i];
    if (std::string(child->GetName()) == name) return child;
    // A child that is no WUXParent casts to null, and the loop's `parent &&` test then ends that
    // branch at once.
    if (WUXElement* deeper = ElementBelow(dynamic_cast<const WUXParent*>(child), name)) return deeper;
  }
  return nullptr;
}

TEST(ColourLegendItems, AGreyLayersChannelEntryHoldsTheRampOfItsStretchOrThePlaceholder) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    // Cleared before the program starts, so that no display named in the environment reaches the
    // code that opens one later.
    unsetenv("DISPLAY");
    TYRNMapRGBLayer* grey = programstart::StartOnNewImage(*dir, 8, 8, 1);
    ASSERT_NE(grey, nullptr);
    TKVAppPreferences::SetShowTreeListLegend(1);
    // The band's stretch: 40 to 200 onto 0 to 255.
    auto* lut = new TYRNLUT(grey, "TYRNLUT");
    // The table gets its entries before it is bound to the port, so the layer does not see it
    // empty.
    const TYRNLUTEntry stretch[2] = {TYRNLUTEntry(40.0, 0.0), TYRNLUTEntry(200.0, 255.0)};
    lut->SetEntries(2, stretch);
    ASSERT_EQ(grey->FindPort("RedLUT")->SetObject(lut), 1);
    auto* row = dynamic_cast<TYRNMapRGBLayerTI*>(Row(grey));
    ASSERT_NE(row, nullptr);
    // Removing first makes the refresh build the entries afresh from the present table and
    // preference, so the count below holds nothing left from the start-up.
    row->RemoveLegendItems();
    row->RefreshLegend();
    ASSERT_EQ(row->GetCount(), 1) << "one channel for a grey layer";
    auto* channel = dynamic_cast<TYRNMapLayerRGBLegendTI*>(row->GetItem(0));
    ASSERT_NE(channel, nullptr);
    // Band 0 is the single entry of a grey layer. Colour bands count from 1: in the three-channel
    // test the entry at index 1 answers 2.
    EXPECT_EQ(channel->GetBand(), 0);
    EXPECT_EQ(channel->IsEditable(), 0);
    ASSERT_EQ(channel->GetCount(), 1);
    auto* ramp = dynamic_cast<TYRNMapLayerRampLegendTI*>(channel->GetItem(0));
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->GetLayer(), grey);

    // The ramp reads the range and follows the table's changes.
    EXPECT_EQ(channel->GetWatchedLUT(), lut);
    // The text joins the boundaries of the first and last entries, 40 and 200. The word between
    // them goes through the same lookup as in the viewer, so the check does not depend on the
    // language.
    EXPECT_EQ(std::string(ramp->GetText()), std::string("40 ") + NLSLookup("@@to") + " 200");
    const TYRNLUTEntry wider[2] = {TYRNLUTEntry(10.0, 0.0), TYRNLUTEntry(250.0, 255.0)};
    lut->SetEntries(2, wider);
    // The range is read only after settling, so an update that reaches the entry through a queued
    // event counts as well.
    programstart::Settle();
    EXPECT_EQ(channel->GetRangeLow(), 10);
    EXPECT_EQ(channel->GetRangeHigh(), 250);
    EXPECT_EQ(std::string(ramp->GetText()), std::string("10 ") + NLSLookup("@@to") + " 250");

    // The layer changed, a new table bound, the view redrawn: the entry
    // follows the new table.
    grey->SendEvent(new LYRModifiedEvent(grey));
    // The modified event is dealt with while the old table is still bound. The new table is bound
    // afterwards, and the refresh event comes last, so the entry has to look at the port again and
    // cannot keep the table it had.
    programstart::Settle();
    auto* rebound = new TYRNLUT(grey, "TYRNLUT");
    const TYRNLUTEntry narrow[2] = {TYRNLUTEntry(0.0, 0.0), TYRNLUTEntry(255.0, 255.0)};
    rebound->SetEntries(2, narrow);
    ASSERT_EQ(grey->FindPort("RedLUT")->SetObject(rebound), 1);
    GetTKVApp()->SendEvent(new JCompletedRefreshEvent(GetTKVApp()));
    programstart::Settle();
    EXPECT_EQ(channel->GetWatchedLUT(), rebound);
    EXPECT_EQ(std::string(ramp->GetText()), std::string("0 ") + NLSLookup("@@to") + " 255");
    ASSERT_EQ(grey->FindPort("RedLUT")->SetObject(lut), 1);
    // Puts the range back to 10 to 250 for the icon check. No refresh event is sent this time, and
    // the assertion below still requires the entry to watch the first table again.
    lut->SetEntries(2, wider);
    programstart::Settle();
    ASSERT_EQ(channel->GetWatchedLUT(), lut);

    // Its icon: 16 grey stripes from the low end's black to the high end's
    // white.

    auto* window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "IconW", wuxEnd);
    auto* cell = new WUXPixmap(window, "Cell", wuxXSize, 60, wuxYSize, 20, wuxXOff, 0, wuxYOff, 0, wuxEnd);
    // The window is popped up and settled before a draw context is made on its pixmap, so that
    // there is something real to draw on and read back.
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    programstart::Settle();
    XOMRect box(0, 0, 60, 16);
    auto* dc = new WUXDrawContext(cell, wuxEnd);
    // The result is the width used, not the width of the box: 16 stripes of 3 pixels make 48 of
    // the 60. The first stripe covers x 0 to 2 and the last x 45 to 47, which is why 1 and 46 are
    // sampled below.
    EXPECT_EQ(ramp->DrawOnTopOfIcon(dc, &box), 48);
    std::unique_ptr<WUXImage> shown(cell->GetImage(WUXImageRGB, 0, 0, 60, 20));
    ASSERT_NE(shown, nullptr);
    // The image keeps red, green and blue in separate arrays, row after row, 60 pixels to a row.
    // The pixel (46, 8) is therefore at 8 * 60 + 46 = 526.
    auto at = [&](int x, int y) {
      const int i = y * 60 + x;
      return std::vector<int>{shown->GetRedData()[i], shown->GetGreenData()[i], shown->GetBlueData()[i]};
    };
    EXPECT_EQ(at(1, 8), (std::vector<int>{0, 0, 0})) << "the first stripe: the low end";
    EXPECT_EQ(at(46, 8), (std::vector<int>{255, 255, 255})) << "the last stripe: the high end";
    EXPECT_EQ(at(25, 8)[0], at(25, 8)[2]) << "grey";
    // x 25 lies in the ninth of the 16 stripes, near the middle of the ramp. The wide limits
    // require a middle grey without fixing how it is rounded.
    EXPECT_GT(at(25, 8)[0], 60);
    EXPECT_LT(at(25, 8)[0], 200);
    // The context goes before the window, because it draws on a pixmap that is the window's child.
    delete dc;
    window->DestroyNow();

    // The placeholder takes the ramp's place; the ramp comes back.
    delete channel->GetItem(0);
    // The ramp was deleted first, so the placeholder is the only child; the same is done in
    // reverse before BuildRamp. A count of 1 after each step shows that neither is added twice.
    channel->AddPlaceholder();
    ASSERT_EQ(row->GetItem(0), channel);
    ASSERT_EQ(channel->GetCount(), 1);
    EXPECT_EQ(std::string(NLSLookup(channel->GetItem(0)->GetText())), "No Legend to Display");
    delete channel->GetItem(0);
    channel->BuildRamp(grey, 0);
    ASSERT_EQ(channel->GetCount(), 1);
    EXPECT_NE(dynamic_cast<TYRNMapLayerRampLegendTI*>(channel->GetItem(0)), nullptr);
    // With the tree-list legend off the channel entry comes without either.
    TKVAppPreferences::SetShowTreeListLegend(0);
    programstart::Settle();
    row->RemoveLegendItems();
    row->RefreshLegend();
    ASSERT_EQ(row->GetCount(), 1);
    // RemoveLegendItems dropped the earlier entry, so the pointer has to be fetched again before
    // use.
    channel = dynamic_cast<TYRNMapLayerRGBLegendTI*>(row->GetItem(0));
    ASSERT_NE(channel, nullptr);
    channel->AddPlaceholder();
    // The call adds nothing here: AddPlaceholder obeys the preference too, and with the legend off
    // the entry stays empty.
    EXPECT_EQ(channel->GetCount(), 0);
  });
}

TEST(ColourLegendItems, ABitmapLayersColourEntryOpensItsColourPanelWhoseOKRecoloursTheLayer) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    TYRNMapRGBLayer* grey = programstart::StartOnNewImage(*dir, 8, 8, 1);
    ASSERT_NE(grey, nullptr);
    TKVAppPreferences::SetShowTreeListLegend(1);
    auto* bitmap = new TYRNMapBitmapLayer();
    grey->GetArea()->AddLayer(bitmap, 0, 1);
    // The description is set before the legend is rebuilt, since the entry takes its text from it.
    bitmap->SetBitmapDescription("Burnt area");
    programstart::Settle();
    auto* row = dynamic_cast<TYRNMapBitmapLayerTI*>(Row(bitmap));
    ASSERT_NE(row, nullptr);
    row->RemoveLegendItems();
    row->RefreshLegend();
    ASSERT_EQ(row->GetCount(), 1);
    auto* entry = dynamic_cast<TYRNMapLayerBitmapLegendTI*>(row->GetItem(0));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->GetText(), "Burnt area");

    // Renaming renames the layer's label.
    entry->SetText("Fire scar", 0);
    // Called by hand in place of the end of an edit in the tree. It carries the item's new text to
    // the layer, whose description is read only afterwards.
    entry->ActionWhenNameChanged();
    EXPECT_STREQ(bitmap->GetBitmapDescription(), "Fire scar");

    // The menu has to be built before GetPopupMenu is asked for it.
    entry->BuildPopupMenu();
    WUXPopupItem* menu = entry->GetPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->GetName(), "BitmapLegendItemPopup");
    WUXElement* colourEntry = ElementBelow(menu, "Popup2");
    ASSERT_NE(colourEntry, nullptr);
    // Both words are looked up as the menu does it, so only the number and the spacing are fixed
    // here.
    EXPECT_EQ(std::string(dynamic_cast<WUXPopupItem*>(colourEntry)->GetText()),
              std::string(NLSLookup("@BIT_SolidFill:Solid Fill")) + " #1 " + NLSLookup("@ColorDotted:Color..."));

    // The panel opens on the window that has the focus.
    auto* top = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "Top", wuxEnd);
    top->Popup(0, static_cast<const WUXArray*>(nullptr));
    // No user gives this window the focus, so the event is sent by hand, and it is settled before
    // the menu command that needs to know the window.
    top->SendEvent(new WUXGainFocusEvent(top));
    programstart::Settle();
    WUXMenuCommand(colourEntry);
    programstart::Settle();
    auto* panel = dynamic_cast<YXTColorPanel*>(ElementBelow(top, "TYRNColorPanelW"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(NLSLookup(panel->GetText())), "Change Bitmap Layer Color");
    const XOMColorEx teal(0, 128, 128);
    panel->SetColorRef(&teal);
    // Setting the colour is followed by the event that a user's choice would raise, and then by
    // OK. The layer's colour is read only after OK, so this does not tell whether it changed
    // earlier.
    panel->SendEvent(new WUXValueChangedEvent(panel));
    WUXElement* ok = ElementBelow(panel, "OkB");
    ASSERT_NE(ok, nullptr);
    ok->SendEvent(new WUXSelectEvent(ok));
    programstart::Settle();
    ASSERT_NE(bitmap->GetColor(), nullptr);
    EXPECT_EQ(bitmap->GetColor()->GetXOMColor(), XOMColor(0, 128, 128));
    EXPECT_EQ(ElementBelow(top, "TYRNColorPanelW"), nullptr) << "the panel goes";
    top->DestroyNow();
  });
}

// The channel entries of a colour layer over three channels: each band's
// pop-up lists the file's channels, and a choice binds that band alone; in
// a grey layer it binds all three.
TEST(ColourLegendItems, AChannelEntrysPopupListsTheFilesChannelsAndBindsTheChosenOne) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    TYRNMapRGBLayer* rgb = programstart::StartOnNewImage(*dir, 8, 8, 3);
    ASSERT_NE(rgb, nullptr);
    TKVAppPreferences::SetShowTreeListLegend(1);
    // Mode 0 gives one entry for each of the three bands; mode 1, further down, gives a single
    // entry for the same layer.
    rgb->SetLayerColourMode(0);
    programstart::Settle();
    auto* row = dynamic_cast<TYRNMapRGBLayerTI*>(Row(rgb));
    ASSERT_NE(row, nullptr);
    row->RemoveLegendItems();
    row->RefreshLegend();
    ASSERT_EQ(row->GetCount(), 3);
    auto* green = dynamic_cast<TYRNMapLayerRGBLegendTI*>(row->GetItem(1));
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->GetBand(), 2);
    green->BuildPopupMenu();
    WUXPopupItem* menu = green->GetPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->GetName(), "ImagePortPM");
    ASSERT_EQ(menu->GetChildren().GetCount(), 3);
    auto* first = dynamic_cast<WUXPopupItem*>(menu->GetChildren()[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "LayerTI");
    // With a start position of 0, rfind can match only at the very beginning, so this is a test of
    // the prefix. What follows the channel's number and type is left open.
    EXPECT_EQ(std::string(first->GetText()).rfind("  1 [ 8U] ", 0), 0u) << first->GetText();

    // The objects in the red and blue ports are kept before the choice, so that the checks can
    // tell that only the green band changed.
    TYRNObject* red = rgb->FindPort("RedImage")->GetObject();
    TYRNObject* blue = rgb->FindPort("BlueImage")->GetObject();
    // Index 2 is the file's third channel, which the blue band already shows. Green must therefore
    // end up with the same object as blue.
    WUXMenuCommand(menu->GetChildren()[2]);
    programstart::Settle();
    TYRNObject* third = rgb->FindPort("BlueImage")->GetObject();
    EXPECT_EQ(rgb->FindPort("GreenImage")->GetObject(), third) << "the third channel in the green band";
    EXPECT_EQ(rgb->FindPort("RedImage")->GetObject(), red);
    EXPECT_EQ(third, blue);

    // A grey layer shows the chosen channel in all three bands.
    rgb->SetLayerColourMode(1);
    programstart::Settle();
    row->RemoveLegendItems();
    row->RefreshLegend();
    ASSERT_EQ(row->GetCount(), 1);
    auto* grey = dynamic_cast<TYRNMapLayerRGBLegendTI*>(row->GetItem(0));
    ASSERT_NE(grey, nullptr);
    // Sets the channel directly, without the menu, through the entry of the grey layer.
    grey->SetChannel(blue);
    for (const char* port : {"RedImage", "GreenImage", "BlueImage"})
      EXPECT_EQ(rgb->FindPort(port)->GetObject(), blue) << port;
  });
}

// A pseudo-colour layer over a channel whose metadata describe class 3.
TEST(ColourLegendItems, APseudoColourLayersEntriesShowTheirLabelsOrTheClassMetadataAndFollowTheTable) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    unsetenv("DISPLAY");
    const std::string path = dir->file("classes.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    // The first call starts a list from null, and each call returns the list to go on with, so the
    // result has to be kept. The two keys differ on purpose: one class has a description, the
    // other a name.
    StringList meta = AddAuxEntry(nullptr, "Class_3_Desc", "Marsh");
    meta = AddAuxEntry(meta, "Class_4_Name", "Dune");
    GDBMetaDataIO(fp, 1, 2, 1, meta);
    StringListFree()(meta);
    // The list is freed once it has been written, and the file is closed before the program opens
    // the same path.
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(*dir, "DefaultEnhancement: 1\n", path, nullptr));
    TYRNMapRGBLayer* grey = programstart::ShownRGBLayer();
    ASSERT_NE(grey, nullptr);
    auto* image = dynamic_cast<TYRNRasterLayer*>(grey->FindPort("RedImage")->GetObject());
    ASSERT_NE(image, nullptr);
    auto* layer = new TYRNMapPCTLayer(image);
    grey->GetArea()->AddLayer(layer, 0, 1);
    auto* pct = new TYRNPCT(layer, "PCT");
    TYRNPCTEntry entries[5];
    // The five values cover the cases of the text: 1 gets a label of its own, 2.5 is no whole
    // class number, 3 and 4 have metadata, and 7 has none.
    const double values[5] = {1, 2.5, 3, 4, 7};
    for (int i = 0; i < 5; ++i) {
      entries[i].dfBoundary = values[i];
      entries[i].red = static_cast<unsigned char>(40 * i);
    }
    entries[0].SetLabel("Water");
    entries[4].visibility = 0;
    pct->SetEntries(5, entries);
    ASSERT_EQ(layer->FindPort("PCT")->SetObject(pct), 1);
    programstart::Settle();
    auto* row = dynamic_cast<TYRNMapPCTLayerTI*>(Row(layer));
    ASSERT_NE(row, nullptr);
    row->RemoveLegendItems();
    row->RefreshLegend();
    ASSERT_EQ(row->GetCount(), 5);
    std::vector<std::string> texts;
    std::vector<int> checks;
    for (int i = 0; i < 5; ++i) {
      texts.push_back(row->GetItem(i)->GetText());
      checks.push_back(row->GetItem(i)->IsChecked());
    }
    // A label in the table comes first, then the class's metadata, then the bare number: "Water"
    // is the label, "Marsh" and "Dune" come from classes 3 and 4, and 2.5 and 7 find neither. The
    // check marks follow the visibility, so only the last is off.
    EXPECT_EQ(texts, (std::vector<std::string>{"Water", "2.5", "Marsh", "Dune", "7"}));
    EXPECT_EQ(checks, (std::vector<int>{1, 1, 1, 1, 0}));
    EXPECT_STREQ(pct->GetEntryRef(2)->label, "Marsh") << "the text becomes the entry's label";

    auto* marsh = dynamic_cast<TYRNMapLayerPCTLegendTI*>(row->GetItem(2));
    ASSERT_NE(marsh, nullptr);
    // The tick actions are called directly, and each writes through to the visibility of entry 2
    // in the table.
    marsh->ActionWhenUnChecked();
    EXPECT_EQ(pct->GetEntryVisibility(2), 0);
    marsh->ActionWhenChecked();
    EXPECT_EQ(pct->GetEntryVisibility(2), 1);
    marsh->SetText("Salt marsh", 0);
    marsh->ActionWhenNameChanged();
    EXPECT_STREQ(pct->GetEntryRef(2)->label, "Salt marsh");

    marsh->BuildPopupMenu();
    WUXPopupItem* menu = marsh->GetPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->GetName(), "PCTLegendItemPopup");
    ASSERT_NE(ElementBelow(menu, "Delete"), nullptr);
    ASSERT_NE(ElementBelow(menu, "Popup2"), nullptr);

    // The colour entry: OK writes the chosen colour into the entry.
    auto* top = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "Top", wuxEnd);
    top->Popup(0, static_cast<const WUXArray*>(nullptr));
    top->SendEvent(new WUXGainFocusEvent(top));
    programstart::Settle();
    WUXMenuCommand(ElementBelow(menu, "Popup2"));
    programstart::Settle();
    auto* panel = dynamic_cast<YXTColorPanel*>(ElementBelow(top, "TYRNColorPanelW"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetText()), "Change PCT Entry Color");
    const XOMColorEx olive(128, 128, 0);
    panel->SetColorRef(&olive);
    panel->SendEvent(new WUXValueChangedEvent(panel));
    WUXElement* ok = ElementBelow(panel, "OkB");
    ASSERT_NE(ok, nullptr);
    ok->SendEvent(new WUXSelectEvent(ok));
    programstart::Settle();
    // The entry is fetched again after the change, and not through a pointer taken before it.
    const TYRNPCTEntry* recoloured = pct->GetEntryRef(2);
    EXPECT_EQ((std::vector<int>{recoloured->red, recoloured->green, recoloured->blue}),
              (std::vector<int>{128, 128, 0}));
    EXPECT_EQ(ElementBelow(top, "TYRNColorPanelW"), nullptr) << "the panel goes";

    // "Delete" removes the entry from the table.
    marsh = dynamic_cast<TYRNMapLayerPCTLegendTI*>(row->GetItem(2));
    ASSERT_NE(marsh, nullptr);
    // The item was looked up again because recolouring changes the table, and the legend may have
    // been rebuilt since. Its menu is built anew for the same reason.
    marsh->BuildPopupMenu();
    WUXMenuCommand(ElementBelow(marsh->GetPopupMenu(), "Delete"));
    programstart::Settle();
    // One of the five entries is gone.
    EXPECT_EQ(pct->GetSize(), 4);
    top->DestroyNow();
  });
}

}  // namespace
}  // namespace colourlegenditems_test
