// The spectra extraction configuration window on a started program: the viewer's command opens it,
// a read-only file cannot be chosen, and Accept on a two-channel file with a new 16-bit channel
// makes the grey composite, the region layer, the "ROISession" session and the meta layer.
#include "cv/classification/roieditconfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/roieditpanel.h"
#include "cv/classification/session.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/viewercommands.h"
#include "gearkit/wuevents.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/window.h"
#include "wux/yxt/yxtcombobox.h"

namespace roieditconfig_test {

// Makes a 6 by 4 pixel file in the temporary directory and closes it at once, so that the program
// later opens it by path. A failed creation gives an empty string, which the callers test for
// before they start the program.
std::string MakeFile(const TempDir& dir, const char* name, int channels) {
  const std::string path = dir.file(name);
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 6, 4, channels, 1, "BAND");
  if (fp) GDBClose(fp);
  return fp ? path : std::string();
}

TEST(ROIEditConfigPanel, ReadOnlyRefusedAndTwoChannelsGetAGreyCompositeAndANewTrainingChannel) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ALLRegister();
    const std::string shown = MakeFile(dir, "shown.zyq", 3);
    const std::string two = MakeFile(dir, "two.zyq", 2);
    const std::string locked = MakeFile(dir, "locked.zyq", 2);
    ASSERT_FALSE(shown.empty() || two.empty() || locked.empty());
    // Mode 0444 leaves reading to everyone and writing to nobody. It is set after creation,
    // because making the file needs write access.
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", shown));
    // The window's results go into the current map, so a shown image has to be there before the
    // window is opened.
    ASSERT_NE(programstart::ShownRGBLayer(), nullptr);

    // The viewer's command with no meta layer opens the window.
    ASSERT_NE(TYRNGetClassificationHooks()->roiEditConfig, nullptr);
    TYRNGetClassificationHooks()->roiEditConfig(nullptr);
    programstart::Settle();
    // The window is found by its name on the display. The cast also gives null for an element of
    // another type, so the next assertion covers both a missing and a wrong element.
    auto* window = dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement("ROIEditConfigPanelW"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShowing());
    EXPECT_STREQ(window->GetText(), "Spectra Extraction Configuration");
    // Cancel goes through the button's own event, as a click would, and the events are settled
    // before the panel is opened a second time below.
    window->FindElement("CancelB")->SendEvent(new WUXSelectEvent(window->FindElement("CancelB")));
    programstart::Settle();

    // Opened through the class this time, to have the panel pointer on which the callbacks can be
    // called directly.
    ROIEditConfigPanel* panel = ROIEditConfigPanel::Open(nullptr);
    programstart::Settle();
    panel->FileSelectedCB(locked.c_str());
    EXPECT_EQ(panel->GetFile(), nullptr) << "a read-only file is not taken";
    EXPECT_FALSE(panel->GetControl("ROIEditCfg-ChanLST")->IsSensitive());
    // With no file taken, Accept answers 0. The same panel is used again below, so neither the
    // refused file nor this failed Accept may spoil it for the next choice.
    EXPECT_EQ(panel->AcceptCB(), 0);

    panel->FileSelectedCB(two.c_str());
    ASSERT_NE(panel->GetFile(), nullptr);
    WUXElement* list = panel->GetControl("ROIEditCfg-ChanLST");
    EXPECT_TRUE(list->IsSensitive());
    // The entry for a new channel is preselected, which is why the type menu can be used here. The
    // second case picks an existing channel and finds the menu disabled.
    EXPECT_STREQ(list->GetText(), "New Layer");
    EXPECT_TRUE(panel->GetControl("ROIEditCfg-ChanTypeOM")->IsSensitive());
    EXPECT_STREQ(panel->GetControl("ROIEditCfg-ChanTypeOM")->GetText(), "8 bit unsigned");
    // The choice differs from the preset 8 bit type, so the 16 bit channel found after Accept can
    // only come from this menu.
    panel->GetControl("ROIEditCfg-ChanTypeOM")->SetText("16 bit unsigned", 0);
    // Fetched before Accept, which closes the window. The later checks go through this pointer and
    // no longer ask the panel.
    TYRNFile* file = panel->GetFile();
    ASSERT_EQ(panel->AcceptCB(), 1);
    programstart::Settle();

    // Two channels plus the new one make three. Channels count from 1, so the new one is number 3,
    // and the session must name 3 as its training channel.
    ASSERT_EQ(file->GetChanNum(), 3);
    EXPECT_EQ(GDBChanType(file->GetFilePointer(), 3), GDB_CHAN_16U);
    TYRNMap* map = ViewerCurrentMap();
    TYRNMapArea* area = map ? map->GetCurrentArea() : nullptr;
    ASSERT_NE(area, nullptr);
    auto* meta = dynamic_cast<TYRNClassMetaLayer*>(area->GetNamedChild("Hyperspectral MetaLayer"));
    ASSERT_NE(meta, nullptr);
    // The same type number that the fixture in roieditorfixture.h passes when it builds this meta
    // layer by hand.
    EXPECT_EQ(meta->GetMetaLayerType(), 6);
    auto* training = dynamic_cast<TYRNMapPCTLayer*>(area->FindLayerByName("Training Channel"));
    ASSERT_NE(training, nullptr);
    TYRNSession* session = meta->GetSession();
    ASSERT_NE(session, nullptr);
    EXPECT_STREQ(session->GetName(), "ROISession");
    EXPECT_EQ(session->IsROISession(), 1);
    EXPECT_EQ(session->GetTrainingChannel(), 3);
    EXPECT_STREQ(session->GetMetaLayerName(), "Hyperspectral MetaLayer");
    int count = 0;
    // The caller owns the returned array and frees it with delete[]. Red, green and blue all show
    // channel 1 here, and the list holds that channel once: {1}, not {1, 1, 1}.
    int* inputs = session->GetInputChannels(&count);
    EXPECT_EQ(std::vector<int>(inputs, inputs + count), std::vector<int>{1}) << "one band when red and green agree";
    delete[] inputs;
    EXPECT_STREQ(training->GetDescription(), "Regions of Interest");
    EXPECT_STREQ(training->GetMetaLayerName(), "Hyperspectral MetaLayer");
    int ranges = 0;
    // The list belongs to the caller and is released with DestroyStringList. The assertion on the
    // count comes first, so entry 0 is read only when there is one.
    StringList transparent = training->GetTransparencyRanges(&ranges);
    ASSERT_EQ(ranges, 1);
    EXPECT_STREQ(transparent[0], "0") << "value 0 shows the image below";
    DestroyStringList(transparent);
    ASSERT_NE(meta->GetChannelNames(), nullptr);
    // The order of the names matters: the training channel is slot 0 and the composite slot 1, the
    // order the fixture uses too.
    EXPECT_STREQ(meta->GetChannelNames()[0], "Training Channel");
    EXPECT_STREQ(meta->GetChannelNames()[1], "RGB Slot");
    auto* editor = dynamic_cast<ROIEditPanel*>(ClassChoice::GetInstance());
    ASSERT_NE(editor, nullptr) << "the region editor follows";
    // The editor must work on the very session that the meta layer holds; an equal copy would fail
    // this pointer comparison.
    EXPECT_EQ(editor->GetSession(), session);
    auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(area->FindLayerByName("RGB Slot"));
    ASSERT_NE(rgb, nullptr);
    for (const char* port : {"RedImage", "GreenImage", "BlueImage"}) {
      TYRNMapLayerPort* found = rgb->FindPort(port);
      auto* gun = found ? dynamic_cast<TYRNRasterLayer*>(found->GetObject()) : nullptr;
      ASSERT_NE(gun, nullptr) << port;
      EXPECT_EQ(gun->GetIndex(), 1) << port << ": a grey composite of channel 1";
    }
    // A window that is gone gives a null cast and a hidden one answers false, so the check passes
    // whether closing destroys the window or only hides it.
    EXPECT_EQ(
        dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement("ROIEditConfigPanelW")) &&
            dynamic_cast<WUXWindow*>(WUXDisplay::GetDefaultDisplay()->FindElement("ROIEditConfigPanelW"))->IsShowing(),
        false);
  });
}

// An existing channel chosen in the list: no type to choose, no channel
// added, that channel the training channel and channels 1, 2, 3 the
// composite of a file of more than two.
TEST(ROIEditConfigPanel, AnExistingChannelBecomesTheTrainingChannel) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ALLRegister();
    const std::string shown = MakeFile(dir, "shown.zyq", 3);
    const std::string four = MakeFile(dir, "four.zyq", 4);
    ASSERT_FALSE(shown.empty() || four.empty());
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", shown));
    ASSERT_NE(programstart::ShownRGBLayer(), nullptr);
    ROIEditConfigPanel* panel = ROIEditConfigPanel::Open(nullptr);
    programstart::Settle();
    panel->FileSelectedCB(four.c_str());
    auto* list = dynamic_cast<YXTComboBox*>(panel->GetControl("ROIEditCfg-ChanLST"));
    ASSERT_NE(list, nullptr);
    // One entry for the new layer plus four channels makes five.
    ASSERT_EQ(list->GetListSize(), 5) << "New Layer and the four channels";
    // The new layer entry is at index 0, so channel n is at index n and index 4 is channel 4. The
    // events are settled before the type menu is checked, as it has to react to the selection.
    list->SetSelection(4, 1, 0);
    programstart::Settle();
    EXPECT_FALSE(panel->GetControl("ROIEditCfg-ChanTypeOM")->IsSensitive());
    TYRNFile* file = panel->GetFile();
    ASSERT_EQ(panel->AcceptCB(), 1);
    programstart::Settle();
    // Still four channels: taking an existing one must not add another.
    EXPECT_EQ(file->GetChanNum(), 4);
    TYRNMapArea* area = ViewerCurrentMap()->GetCurrentArea();
    auto* meta = dynamic_cast<TYRNClassMetaLayer*>(area->GetNamedChild("Hyperspectral MetaLayer"));
    ASSERT_NE(meta, nullptr);
    ASSERT_NE(meta->GetSession(), nullptr);
    EXPECT_EQ(meta->GetSession()->GetTrainingChannel(), 4);
    auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(area->FindLayerByName("RGB Slot"));
    ASSERT_NE(rgb, nullptr);
    // Raised after each port, so red expects channel 1, green 2 and blue 3. Training channel 4
    // stays out of the composite.
    int expected = 1;
    for (const char* port : {"RedImage", "GreenImage", "BlueImage"}) {
      TYRNMapLayerPort* found = rgb->FindPort(port);
      auto* gun = found ? dynamic_cast<TYRNRasterLayer*>(found->GetObject()) : nullptr;
      ASSERT_NE(gun, nullptr) << port;
      EXPECT_EQ(gun->GetIndex(), expected++) << port;
    }
  });
}

}  // namespace roieditconfig_test
