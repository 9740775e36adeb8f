// The save-filter panel on the headless screen: the destinations a colour
// and a grey layer offer, what Save records for an existing channel and a
// new one, and the panel going with its layer.
#include "cv/styles/savefilterpanel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/renderers/layerrenderers.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/panels/fmcombos.h"
#include "cv/panels/layerchooser.h"
#include "projectfixture.h"
#include "testsupport.h"

namespace savefilterpanel_test {

namespace {

class SaveFilterPanelTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    projectfixture::ProjectFixture::SetUp();
    TYRNInstallDataAccessHooks();
    TYRNInstallRasterLayerHooks();
    TYRNInstallHistogramHooks();
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    path = dir.file("three.zyq");
    FILE* fp = IDBCreate(path.c_str(), 8, 6, 3, 0, 0, 0, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    file = Files()->GetTYRNFile(Files()->OpenFile(path.c_str(), "r+"));
    ASSERT_NE(file, nullptr);
  }
  TYRNRasterLayer* Channel(int n) { return static_cast<TYRNRasterLayer*>(file->GetLayerRef(2, n)); }

  std::string path;
  TYRNFile* file = nullptr;
};

int gTerminated = 0;
void Terminated(XOMEvent*) { ++gTerminated; }

TEST_F(SaveFilterPanelTest, AColourLayerOffersThreeDestinationsAndAGreyOneOne) {
  auto* colour = new TYRNMapRGBLayer(Channel(1), Channel(2), Channel(3), -1);
  auto* panel = new TYRNSaveFilterPanel(window, colour);
  ASSERT_NE(panel->GetWindow(), nullptr);
  EXPECT_EQ(panel->GetSourceCount(), 3);
  auto* blue = dynamic_cast<WUXParent*>(panel->GetWindow()->FindElement("BlueA"));
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->FindElement("LayerDescL"), panel->GetChannelCombo(2));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(panel->GetFileSelector(i)->GetText()), path);
    // Each source's own channel is chosen.
    EXPECT_EQ(std::string(panel->GetChannelCombo(i)->GetText()).rfind("  " + std::to_string(i + 1) + " [", 0), 0u)
        << panel->GetChannelCombo(i)->GetText();
  }
  colour->DestroyNow();

  auto* grey = new TYRNMapRGBLayer(Channel(2), Channel(2), Channel(2), -1);
  grey->SetLayerColourMode(1);
  panel = new TYRNSaveFilterPanel(window, grey);
  EXPECT_EQ(panel->GetSourceCount(), 1);
  EXPECT_EQ(panel->GetWindow()->FindElement("GreenA"), nullptr);
  panel->DestroyNow();
  grey->DestroyNow();
}

TEST_F(SaveFilterPanelTest, SaveRecordsAnExistingChannelByNumberAndANewOneByItsDescription) {
  auto* colour = new TYRNMapRGBLayer(Channel(1), Channel(2), Channel(3), -1);
  auto* panel = new TYRNSaveFilterPanel(window, colour);
  panel->AddCallback(PANTerminateEvent::Code, Terminated, EvImmediate, nullptr, nullptr);
  gTerminated = 0;

  // A blank file name keeps the panel open.
  panel->GetFileSelector(1)->SetText("  ", 0);
  EXPECT_EQ(panel->Save(), 0);
  EXPECT_EQ(gTerminated, 0);
  panel->GetFileSelector(1)->SetText(path.c_str(), 0);

  // The third channel's entry picked for the first source, in other case;
  // a name of no channel for the second; the third keeps its own.
  std::string third = panel->GetChannelCombo(2)->GetText();
  for (char& c : third) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  panel->GetChannelCombo(0)->SetText(third.c_str(), 0);
  panel->GetChannelCombo(1)->SetText("Smoothed", 0);
  ASSERT_EQ(panel->Save(), 1);
  EXPECT_EQ(gTerminated, 1);
  struct Case {
    int layer;
    const char* description;
  } const expected[] = {{3, ""}, {-1, "Smoothed"}, {3, ""}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(panel->GetDestination(i).fileName, path);
    EXPECT_EQ(panel->GetDestination(i).layerNumber, expected[i].layer);
    EXPECT_EQ(panel->GetDestination(i).description, expected[i].description);
  }
  // The panel goes with its layer.
  colour->DestroyNow();
  projectfixture::Deliver();
}

}  // namespace

}  // namespace savefilterpanel_test
