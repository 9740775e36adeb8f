/*
 * Opens the properties panel of map layers in a running scene, changes its widgets as a user
 * would, and compares the layer, its ports and the undo list before and after Apply. Widget
 * changes stay in the panel until PropApplyB is pressed, so the cases look at the layer on both
 * sides of that press. Settle() comes before checks that depend on queued events, while checks of
 * immediate effects stand ahead of it. Each body runs in a process of its own, so the application,
 * its undo steps and its open files start afresh.
 */
#include "cv/panels/maplayerpanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/dispatcher.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/imagelayerpanel.h"
#include "cv/viewer/maplayertreeitems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewercommands.h"
#include "layerpanelfixture.h"
#include "platform/nw/nw.h"
#include "programstart.h"
#include "styletablefixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/window.h"

namespace maplayerpanel_test {

namespace {

using layerpanelfixture::Entries;
using layerpanelfixture::Find;
using layerpanelfixture::Press;
using layerpanelfixture::Scene;
using layerpanelfixture::Widget;

TEST(MapLayerPanel, TheGeneralPageLoadsChecksAndAppliesInOneUndoStepEach) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapLayer* vector = scene.Add(scene.Factory()->CreateVectorLayer(scene.second, scene.vectorSegment));
    ASSERT_NE(vector, nullptr);
    ASSERT_NE(vector->GetGDBLayer(), nullptr);

    // Only a layer with a GDB layer is offered the selectable box, under
    // a name of its own.
    TYRNMapLayerPropertiesPanel* raster = OpenMapLayerProperties(scene.rgb, nullptr);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(Widget<WUXCheckBox>(raster, "SelectableCB"), nullptr);
    EXPECT_EQ(raster->GetSelectableBox(), nullptr);
    raster->DestroyNow();

    // These values are the opposite of what Apply writes later, so a field that is not loaded, not
    // written or not undone shows up. Priority goes from 7 to 12, for example, and writable from 0
    // to 1.
    vector->SetDescription("Roads of the valley");
    vector->SetPriority(7, 1);
    vector->SetWritable(0);
    vector->SetDisplayable(0);
    vector->SetSelectable(1);
    TYRNMapLayerPropertiesPanel* panel = OpenMapLayerProperties(vector, nullptr);
    ASSERT_NE(panel, nullptr);
    auto* selectable = Widget<WUXCheckBox>(panel, "SelectableCB");
    ASSERT_NE(selectable, nullptr);
    // The label is compared with the result of the same look-up instead of a fixed English word,
    // so the check follows whatever text the look-up yields.
    EXPECT_STREQ(selectable->GetText(), NLSLookup("@SelectableL:Selectable:"));
    auto* visible = Widget<WUXCheckBox>(panel, "VisibleCB");
    ASSERT_NE(visible, nullptr);
    EXPECT_STREQ(visible->GetText(), NLSLookup("@VisibleL:Visible:"));
    auto* description = Widget<WUXTextField>(panel, "DescTF");
    auto* priority = Widget<WUXTextField>(panel, "PriorityTF");
    auto* readOnly = Widget<WUXCheckBox>(panel, "ReadOnlyCB");
    ASSERT_TRUE(description && priority && readOnly);
    EXPECT_STREQ(description->GetText(), "Roads of the valley");
    EXPECT_STREQ(priority->GetText(), "7");
    EXPECT_EQ(visible->GetPressed(), 0);
    // The box shows the inverse of the layer's flag: writable 0 gives a pressed box, and releasing
    // it below gives writable 1 after Apply.
    EXPECT_EQ(readOnly->GetPressed(), 1);
    EXPECT_EQ(selectable->GetPressed(), 1);
    // Help follows the page shown.
    panel->SelectTab("Imagery");
    EXPECT_STREQ(panel->GetHelpTopic(), "Layer_Properties|Source");
    panel->SelectTab("GeneralA");
    EXPECT_STREQ(panel->GetHelpTopic(), "Layer_Properties|General");

    // A decimal priority is taken at its integer part; one out of range is
    // refused and the layer's own shown again.
    priority->SetText("12.7", 0);
    priority->ReturnPressed();
    EXPECT_STREQ(priority->GetText(), "12");
    // The field must fall back to the layer's 7 and not to the 12 it accepted a moment ago. That
    // 12 was never applied, so the layer still holds 7.
    priority->SetText("40000", 0);
    priority->ReturnPressed();
    EXPECT_STREQ(priority->GetText(), "7");
    // Shown again selected, for the next value to replace it.
    uint32_t from = 99, to = 99;
    NWSendMessage(static_cast<NWHWND>(priority->GetNTVElement()), NW_EM_GETSEL, reinterpret_cast<NWWPARAM>(&from),
                  reinterpret_cast<NWLPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 1u);
    priority->SetText("abc", 0);
    priority->ReturnPressed();
    EXPECT_STREQ(priority->GetText(), "7");
    // Queued events are run first, so a write that was merely delayed would be caught as well.
    programstart::Settle();
    EXPECT_EQ(vector->GetPriority(), 7) << "the priority reached the layer before Apply";

    description->SetText("Main roads", 0);
    priority->SetText("12", 0);
    visible->SetPressed(1, 1);
    readOnly->SetPressed(0, 1);
    selectable->SetPressed(0, 1);
    // The visible box is pressed by now, yet the layer must still be hidden, because Apply has not
    // been pressed.
    EXPECT_EQ(vector->IsDisplayable(), 0);
    Press(panel, "PropApplyB");
    EXPECT_STREQ(vector->GetDescription(), "Main roads");
    EXPECT_EQ(vector->GetPriority(), 12);
    EXPECT_EQ(vector->IsDisplayable(), 1);
    EXPECT_EQ(vector->IsWritable(), 1);
    EXPECT_EQ(vector->IsSelectable(), 0);
    TYRNUndoManager* undo = TYRNUndoManager::Get();
    // The list belongs to the caller, who frees it with DestroyStringList. The count is therefore
    // taken before the list goes, and a new list is fetched after the second Apply.
    StringList steps = undo->GetUndoList();
    ASSERT_NE(steps, nullptr);
    EXPECT_NE(std::string(steps[0]).find("Layer Properties"), std::string::npos) << steps[0];
    const int count = CountStringList(steps);
    DestroyStringList(steps);
    priority->SetText("20", 0);
    Press(panel, "PropApplyB");
    EXPECT_EQ(vector->GetPriority(), 20);
    steps = undo->GetUndoList();
    EXPECT_EQ(CountStringList(steps), count + 1) << "each Apply is a step of its own";
    DestroyStringList(steps);

    // The first undo takes back the change from 12 to 20 alone. The second takes back the whole
    // first Apply, so description, priority, visibility and the writable flag return together.
    ASSERT_TRUE(undo->Undo());
    EXPECT_EQ(vector->GetPriority(), 12);
    ASSERT_TRUE(undo->Undo());
    EXPECT_STREQ(vector->GetDescription(), "Roads of the valley");
    EXPECT_EQ(vector->GetPriority(), 7);
    EXPECT_EQ(vector->IsDisplayable(), 0);
    EXPECT_EQ(vector->IsWritable(), 0);
    panel->DestroyNow();
    programstart::Settle();
  });
}

// A record ties one port to a file menu and a layer menu. Its fileIds run parallel to the file
// entries and its layers to the layer entries, so a menu selection is used as an index into them.
// The case follows these menus through choosing, applying, a port changed from elsewhere, a table
// without a file, and a file closed under the open panel.
TEST(MapLayerPanel, SourcePagesListTheProjectsFilesAndRebindThePorts) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    // Neither a style table file nor a symbol file is a source.
    const std::string styles = scene.dir.file("rivers.rst");
    styletabletest::WriteRiversStyleFile(styles);
    ASSERT_GE(scene.files->OpenFile(styles.c_str(), "r"), 0);
    // Confirms that the file manager took the file for the type the menus must leave out; its
    // absence from them would otherwise prove little.
    ASSERT_EQ(scene.files->GetEntry(scene.files->FindFileIdByName(styles.c_str()))->GetFileType(), 62);
    const std::string symbols = scene.dir.file("marks.sym");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, symbols.c_str(), 4, 4, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    // The symbol file has to open properly, so that its absence from the menu is due to its kind
    // and not to a failed open.
    ASSERT_GE(scene.files->OpenFile(symbols.c_str(), "r"), 0);

    TYRNMapLayer* grey = scene.Add(scene.Factory()->CreateGreyLayer(scene.second, 1));
    auto* greyRGB = dynamic_cast<TYRNMapRGBLayer*>(grey);
    ASSERT_NE(greyRGB, nullptr);
    ASSERT_TRUE(greyRGB->IsGreyLayer());
    TYRNMapLayerPropertiesPanel* panel = OpenMapLayerProperties(grey, nullptr);
    ASSERT_NE(panel, nullptr);
    auto* images = dynamic_cast<TYRNMLPSourceTab*>(panel->GetNamedChild("TYRNMLPSourceTab"));
    ASSERT_NE(images, nullptr);
    // A single record serves all three guns of a grey layer. Its section keeps the name of the red
    // port but carries the grey title.
    ASSERT_EQ(images->GetRecordCount(), 1);
    auto* section = dynamic_cast<WUXArea*>(Find(panel->GetWindow(), "RedImage"));
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->GetText(), NLSLookup("@@GrayImage"));
    const TYRNMLPSourceTab::Record& record = images->GetRecord(0);
    std::vector<std::string> listed = Entries(record.fileMenu);
    ASSERT_EQ(listed.size(), 2u) << "only the two images are sources";
    for (const std::string& entry : listed) {
      EXPECT_EQ(entry.find("rivers"), std::string::npos) << entry;
      EXPECT_EQ(entry.find("marks"), std::string::npos) << entry;
    }
    // The file of the bound channel is chosen, with its channel.
    EXPECT_EQ(record.fileIds[static_cast<size_t>(record.fileMenu->GetSelection())], scene.secondId);
    ASSERT_EQ(record.layers.size(), 1u);

    // The scene's first channel: all three guns take it, at Apply only.
    int first = record.fileIds[0] == scene.secondId ? 1 : 0;
    record.fileMenu->SetSelection(first, 1, 1);
    // Choosing the file refills the layers of the record, which is held by reference: from the one
    // channel of the second image to the three of the first.
    ASSERT_EQ(record.layers.size(), 3u);
    record.layerMenu->SetSelection(0, 1, 1);
    TYRNObject* channel = record.layers[0]->GetLayer();
    TYRNObject* before = grey->FindPort("RedImage")->GetObject();
    // The chosen channel must differ from the bound one, or the checks before and after Apply
    // could not tell whether anything was bound.
    EXPECT_NE(channel, before);
    programstart::Settle();
    EXPECT_EQ(grey->FindPort("RedImage")->GetObject(), before) << "the port was bound before Apply";
    Press(panel, "PropApplyB");
    for (const char* gun : {"RedImage", "GreenImage", "BlueImage"})
      EXPECT_EQ(grey->FindPort(gun)->GetObject(), channel) << gun;

    // The port's change refills the layer menu, the bound channel chosen.
    record.layerMenu->SetSelection(2, 0, 0);
    grey->FindPort("RedImage")->SetObject(record.layers[1]->GetLayer());
    programstart::Settle();
    EXPECT_EQ(record.layerMenu->GetSelection(), 1);

    // A closed file is inaccessible; a file of no layer the port takes has
    // none to offer.
    const TYRNMLPSourceTab::Record* luts = nullptr;
    // The table page is of the same class as the image page, so the class alone does not tell them
    // apart. It is found as another tab with a single record, and its port name is checked
    // afterwards.
    for (int i = 0; i < panel->GetChildCount(); ++i)
      if (auto* tab = dynamic_cast<TYRNMLPSourceTab*>(panel->GetChild(i)))
        if (tab != images && tab->GetRecordCount() == 1) luts = &tab->GetRecord(0);
    ASSERT_NE(luts, nullptr);
    EXPECT_EQ(luts->port, "RedLUT");
    EXPECT_EQ(Entries(luts->fileMenu).back(), NLSLookup("@no_file_selected:<no file selected>"));
    luts->fileMenu->SetSelection(0, 1, 1);
    EXPECT_EQ(Entries(luts->layerMenu),
              std::vector<std::string>{NLSLookup("@maplayer_nolayers:<no appropriate layers>")});
    // The entry for no file comes last and has no id, so its index equals the number of ids. With
    // ids at 0 and 1, for example, it stands at 2.
    luts->fileMenu->SetSelection(static_cast<int>(luts->fileIds.size()), 1, 1);
    EXPECT_EQ(Entries(luts->layerMenu), std::vector<std::string>{NLSLookup("@maplayer_none:<None Selected>")});
    panel->DestroyNow();

    // A working table belongs to no file.
    TYRNMapLayerPort* lutPort = grey->FindPort("RedLUT");
    // The table is made in memory with the port as its owner. With no file behind it the port
    // reports file id -1, and the layer menu shows the custom entry in place of a list.
    lutPort->SetObject(new TYRNLUT(lutPort, "Working LUT"));
    ASSERT_EQ(grey->FindPort("RedLUT")->GetFileId(), -1);
    ASSERT_NE(grey->FindPort("RedLUT")->GetObject(), nullptr);
    panel = OpenMapLayerProperties(grey, nullptr);
    for (int i = 0; i < panel->GetChildCount(); ++i)
      if (auto* tab = dynamic_cast<TYRNMLPSourceTab*>(panel->GetChild(i)))
        if (tab->GetRecord(0).port == "RedLUT")
          EXPECT_EQ(Entries(tab->GetRecord(0).layerMenu),
                    std::vector<std::string>{NLSLookup("@maplayer_custom:<Custom>")});
    panel->DestroyNow();
    grey->DestroyNow();
    programstart::Settle();

    // A file closed under an open panel is inaccessible when its menu is
    // filled again.
    panel = OpenMapLayerProperties(scene.rgb, nullptr);
    ASSERT_NE(panel, nullptr);
    const TYRNMLPSourceTab::Record* red = nullptr;
    for (int i = 0; i < panel->GetChildCount(); ++i)
      if (auto* tab = dynamic_cast<TYRNMLPSourceTab*>(panel->GetChild(i)))
        if (tab->GetRecord(0).port == "RedLUT") red = &tab->GetRecord(0);
    ASSERT_NE(red, nullptr);
    int at = -1;
    for (size_t i = 0; i < red->fileIds.size(); ++i)
      if (red->fileIds[i] == scene.secondId) at = static_cast<int>(i);
    ASSERT_GE(at, 0);
    red->fileMenu->SetSelection(at, 1, 1);
    // The red gun offered the closed file's channel: Apply leaves the gun
    // as it is rather than reach a layer that went with the file.
    auto* rgbImages = dynamic_cast<TYRNMLPSourceTab*>(panel->GetNamedChild("TYRNMLPSourceTab"));
    ASSERT_NE(rgbImages, nullptr);
    const TYRNMLPSourceTab::Record& gun = rgbImages->GetRecord(0);
    ASSERT_EQ(gun.port, "RedImage");
    // The index was found in the table page's file list. The check for a single layer confirms
    // that the image page has the second image, with its one channel, at the same place.
    gun.fileMenu->SetSelection(at, 1, 1);
    ASSERT_EQ(gun.layers.size(), 1u);
    // Noted before the file is closed, to compare after Apply. The gun must keep this channel even
    // though its menu still points at the closed file.
    TYRNObject* shown = scene.rgb->FindPort("RedImage")->GetObject();
    scene.files->CloseFile(scene.secondId, 1);
    Press(panel, "PropApplyB");
    EXPECT_EQ(scene.rgb->FindPort("RedImage")->GetObject(), shown);
    TYRNMapLayerPort* port = scene.rgb->FindPort("RedLUT");
    // The modified event makes the page fill the port's menus again, and that is when the closed
    // file is noticed.
    port->SendEvent(new LYRModifiedEvent(port));
    programstart::Settle();
    EXPECT_EQ(Entries(red->layerMenu),
              std::vector<std::string>{NLSLookup("@maplayer_inaccessable:<File Inaccessable>")});
    // Nothing is compared after this second Apply. It has to run to its end while both menus still
    // refer to the closed file.
    Press(panel, "PropApplyB");
    panel->DestroyNow();
    programstart::Settle();
  });
}

TEST(MapLayerPanel, NoFileForThePCTPortGivesTheLayerADefaultTable) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    auto* pct = dynamic_cast<TYRNMapPCTLayer*>(scene.Add(scene.Factory()->CreatePCTLayer(scene.second, 1, 3)));
    ASSERT_NE(pct, nullptr);
    TYRNObject* former = pct->FindPort("PCT")->GetObject();
    TYRNMapLayerPropertiesPanel* panel = OpenMapLayerProperties(pct, nullptr);
    ASSERT_NE(panel, nullptr);
    auto* tab = dynamic_cast<TYRNMLPSourceTab*>(panel->GetNamedChild("TYRNMLPSourceTab"));
    ASSERT_NE(tab, nullptr);
    // The image port and the table port share one page here, the image first, so the table is
    // record 1.
    ASSERT_EQ(tab->GetRecordCount(), 2);
    const TYRNMLPSourceTab::Record& table = tab->GetRecord(1);
    ASSERT_EQ(table.port, "PCT");
    table.fileMenu->SetText("@no_file_selected:<no file selected>", 1);
    EXPECT_STREQ(table.layerMenu->GetText(), NLSLookup("@maplayer_none:<None Selected>"));
    Press(panel, "PropApplyB");
    // With no file chosen, Apply does not leave the port empty: it must hold a table named
    // DefaultPCT instead of the one it had.
    TYRNObject* made = pct->FindPort("PCT")->GetObject();
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetNameRef(), "DefaultPCT");
    EXPECT_TRUE(made != former || former == nullptr);
    panel->DestroyNow();
    programstart::Settle();
  });
}

// The panel goes at once with its layer and leaves nothing registered on
// the layer, its ports or its sources.
TEST(MapLayerPanel, ThePanelGoesWithItsLayerAndLeavesNoHandlerBehind) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapLayer* grey = scene.Add(scene.Factory()->CreateGreyLayer(scene.second, 1));
    ASSERT_NE(grey, nullptr);
    auto* channel = dynamic_cast<TYRNObject*>(grey->FindPort("RedImage")->GetObject());
    ASSERT_NE(channel, nullptr);
    // The order matters: the counts are kept in the same order, so before[0] belongs to the layer
    // and before[1] to its red channel. The ports follow.
    std::vector<TYRNObject*> watched = {grey, channel};
    for (int i = 0; i < grey->GetChildCount(); ++i)
      if (auto* port = dynamic_cast<TYRNMapLayerPort*>(grey->GetChild(i))) watched.push_back(port);
    // A first panel lets the file and the layer build what they keep for
    // any later one (the file's layer list, the set-ups of the guns).
    TYRNMapLayerPropertiesPanel* panel = OpenMapLayerProperties(grey, nullptr);
    ASSERT_NE(panel, nullptr);
    panel->DestroyNow();
    programstart::Settle();
    // The baseline is taken once the first panel has gone and the queue is empty, so what the
    // layer and file keep for good is already counted.
    std::vector<int> before;
    for (TYRNObject* object : watched) before.push_back(object->CountRegistrations());
    panel = OpenMapLayerProperties(grey, nullptr);
    ASSERT_NE(panel, nullptr);
    // The open panel must raise these counts; if it registered nothing, finding them back at the
    // baseline later would prove nothing.
    EXPECT_GT(grey->CountRegistrations(), before[0]);
    EXPECT_GT(channel->CountRegistrations(), before[1]);
    panel->DestroyNow();
    programstart::Settle();
    for (size_t i = 0; i < watched.size(); ++i)
      EXPECT_EQ(watched[i]->CountRegistrations(), before[i]) << watched[i]->GetNameRef();

    // Gone with the layer, at once: a queued change of a source finds no
    // panel (the sanitiser would see one).
    panel = OpenMapLayerProperties(grey, nullptr);
    ASSERT_NE(panel, nullptr);
    // Static, so that the callback can reach it without a capture.
    static int gone = 0;
    panel->AddCallback(
        WObjectDestroyEvent::Code, [](XOMEvent*) { ++gone; }, EvImmediate, nullptr, nullptr);
    // Both events are sent while the panel is still open, and the queue is not run before the
    // layer is destroyed. Settle() at the end then delivers whatever is waiting, with the panel
    // already gone.
    channel->SendEvent(new LYRModifiedEvent(channel));
    grey->FindPort("RedImage")->SendEvent(new LYRModifiedEvent(grey->FindPort("RedImage")));
    scene.rgb->GetArea()->RemoveLayer(grey->GetLayerId());
    grey->DestroyNow();
    // Checked ahead of Settle(), so a panel whose end was merely queued would fail here.
    EXPECT_EQ(gone, 1) << "the panel outlived its layer";
    programstart::Settle();
  });
}

}  // namespace

}  // namespace maplayerpanel_test

namespace maplayerpanel_test {

namespace {

using layerpanelfixture::Find;
using layerpanelfixture::Scene;

// The panel's window, looked for where panels of the tree stand.
WUXWindow* PanelWindow(WUXParent* tree, const std::string& title) {
  // The window's name is its title with a W added, as in "RGB Layer PropertiesW". The tree is
  // searched first and then the display; null means that neither has it, which is how the case
  // below sees that Cancel worked.
  const std::string name = title + "W";
  if (auto* window = dynamic_cast<WUXWindow*>(Find(tree, name.c_str()))) return window;
  return dynamic_cast<WUXWindow*>(Find(GetTKVApp()->GetDisplay(), name.c_str()));
}

// The row's Properties entry, as a person chooses it in the maps tree,
// opens the panel of the layer's kind; Cancel closes it.
TEST(MapLayerPanel, TheLayerRowsPropertiesEntryOpensThePanelOfItsKind) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNMapLayer* vector = scene.Add(scene.Factory()->CreateVectorLayer(scene.second, scene.vectorSegment));
    ASSERT_NE(vector, nullptr);
    vector->SetDescription("Roads");
    // Lets the queued changes reach the maps tree, so that the new layer has its row before it is
    // looked up.
    programstart::Settle();
    TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());
    ASSERT_NE(view, nullptr);
    YXTTree* tree = view->GetTree(0);
    auto* root = tree ? dynamic_cast<GenericItem*>(tree->GetRoot()) : nullptr;
    ASSERT_NE(root, nullptr);
    // The cast gives both elements the same pointer type, which the list needs for its own type to
    // be deduced.
    for (TYRNMapLayer* layer : {static_cast<TYRNMapLayer*>(scene.rgb), vector}) {
      SCOPED_TRACE(layer->GetClassName());
      auto* row = dynamic_cast<TYRNMapLayerTI*>(root->FindItemFor(layer));
      ASSERT_NE(row, nullptr);
      // No mouse click opens the menu here, so the row is told to build it before the entry is
      // looked up by name.
      row->BuildPopupMenu();
      ASSERT_NE(row->GetPopupMenu(), nullptr);
      WUXElement* entry = row->GetPopupMenu()->GetChildren().Find("PropertiesPI");
      ASSERT_NE(entry, nullptr);
      entry->SendEvent(new WUXSelectEvent);
      programstart::Settle();
      // An RGB and a vector layer each have a panel of their own.
      const bool raster = layer == scene.rgb;
      const std::string title = raster ? std::string(NLSLookup("@RGBPropRGBLayerProp:RGB Layer Properties"))
                                       : std::string(NLSLookup("@VectorProp:Vector Layer Properties"));
      WUXWindow* window = PanelWindow(tree, title);
      ASSERT_NE(window, nullptr) << title;
      EXPECT_TRUE(window->IsShowing());
      // The two panels name their description fields differently, so the name is chosen by the
      // layer's kind. A panel of the wrong kind would fail to have it.
      auto* description = dynamic_cast<WUXTextField*>(Find(window, raster ? "DescTF" : "VLYRPropGeneralDescTF"));
      ASSERT_NE(description, nullptr);
      EXPECT_STREQ(description->GetText(), layer->GetDescription());
      // Each of these widgets belongs to one of the two panels, so both checks must agree with the
      // kind: the display tab for RGB, the selectable box for vector.
      EXPECT_EQ(Find(window, "DisplayTabA") != nullptr, raster);
      EXPECT_EQ(Find(window, "VLYRPropGeneralSelectableCB") != nullptr, !raster);
      auto* cancel = dynamic_cast<WUXButton*>(Find(window, "PropCancelB"));
      ASSERT_NE(cancel, nullptr);
      cancel->Activate();
      programstart::Settle();
      EXPECT_EQ(PanelWindow(tree, title), nullptr) << "the panel stayed after Cancel";
    }
  });
}

}  // namespace

}  // namespace maplayerpanel_test
