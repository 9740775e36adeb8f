#include "cv/classification/layerselectionpanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/layerviewer.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "projectfixture.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"

namespace layerselectionpanel_test {
namespace {

// A native file of 8 × 8 channels, with vector segments when asked, in
// UTM zone 11 or in longitude and latitude.
std::string NativeFile(const TempDir& dir, const char* name, int channels, int vectors, bool utm) {
  const std::string path = dir.file(name);
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, channels, 1, "BAND");
  if (!fp) return "";
  ProjInfo_t projection;
  if (utm)
    Geosys2ProjInfo(&projection, "UTM 11 N D000", 500000, 4000000, 30, -30);
  else
    Geosys2ProjInfo(&projection, "LONG/LAT E012", 11, 49, 1.0 / 8, -1.0 / 8);
  GDBProjectionIO(fp, 1, &projection);
  for (int i = 0; i < vectors; ++i) GDBCreateLayer(fp, "Roads", "roads", "");
  GDBClose(fp);
  return path;
}

// The made layers are the caller's: the test lets them go.
void DropAll(XOMArray* made) {
  for (int i = 0; made && i < made->GetCount(); ++i) static_cast<TYRNObject*>((*made)[i])->DestroyNow();
}

std::vector<std::string> gAsked;
int gAnswer = 1;
int Answer(WUXDisplay*, WUXDialogType, const char* title, char**, char**, int) {
  gAsked.push_back(title ? title : "");
  return gAnswer;
}

class LayerSelectionPanelTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    TYRNInstallVectorLayerHooks();
    map = NewMap("Map");
    area = map->FindAreaByIndex(map->NewArea(-1, -1));
    gAsked.clear();
    former = WUXSetDialogShower(Answer);
  }
  void TearDown() override {
    WUXSetDialogShower(former);
    if (panel) panel->DestroyNow();
    map->DestroyNow();
    ProjectFixture::TearDown();
  }
  LayerSelectionPanel* Open(int kinds) {
    panel = new LayerSelectionPanel(window, area, kinds, 0);
    // Shown, as its caller shows it: a list holds several lines only then.
    panel->Popup();
    projectfixture::Deliver();
    return panel;
  }
  void Choose(WUXList* list, int line) { list->SetSelection(line, 1, 1); }
  int Open(const std::string& path) { return Files()->OpenFile(path.c_str(), "r"); }
  // The channel of a composite's colour and the id of its file.
  std::pair<int, int> ColourOf(TYRNMapLayer* layer, const char* port) {
    TYRNMapLayerPort* found = layer->FindPort(port);
    if (!found) return {-1, -1};
    auto* source = found->GetObject();
    return {found->GetLayerIndex(), source ? FileIdOf(source) : -1};
  }
  int FileIdOf(TYRNObject* source) {
    for (int n = 0; n < Files()->GetChildCount(); ++n) {
      const int id = Files()->GetFileIdAt(n);
      for (TYRNObject* up = source; up; up = up->GetParent())
        if (up == reinterpret_cast<TYRNObject*>(Files()->GetTYRNFile(id))) return id;
    }
    return -1;
  }

  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  LayerSelectionPanel* panel = nullptr;
  WUXDialogShower former = nullptr;
};

// The kinds asked for decide the list shown, the rows and the layers made:
// the composite drops every other kind.
TEST_F(LayerSelectionPanelTest, TheKindsDecideTheListAndTheLayersMade) {
  const int id = Open(NativeFile(dir, "scene.zyq", 3, 1, true));
  ASSERT_GE(id, 0);
  LayerSelectionPanel* rgb = Open(LayerSelectionPanel::kRGBComposite | LayerSelectionPanel::kVectorLayers);
  EXPECT_EQ(rgb->GetKinds(), LayerSelectionPanel::kRGBComposite);
  EXPECT_TRUE(rgb->GetSingleList()->IsVisible());
  EXPECT_TRUE(rgb->GetMappingArea()->IsVisible());
  EXPECT_FALSE(rgb->GetMultipleList()->IsVisible());
  EXPECT_EQ(rgb->GetChannelList(), rgb->GetSingleList());
  EXPECT_EQ(rgb->GetCurrentFileId(), id);
  EXPECT_EQ(rgb->GetItems().size(), 3u) << "no vector rows in the composite's list";
  EXPECT_EQ(rgb->CreateLayers(), nullptr) << "no channel assigned yet";
  rgb->DestroyNow();

  LayerSelectionPanel* list = Open(LayerSelectionPanel::kVectorLayers | LayerSelectionPanel::kGreyLayers);
  EXPECT_FALSE(list->GetSingleList()->IsVisible());
  EXPECT_TRUE(list->GetMultipleList()->IsVisible());
  ASSERT_EQ(list->GetItems().size(), 4u);
  EXPECT_EQ(list->GetItems()[0].kind, GDB_SEG_VECTOR) << "vector rows come first";
  EXPECT_EQ(CountStringList(list->GetChannelList()->GetList()), 4);
  EXPECT_EQ(list->CreateLayers(), nullptr) << "nothing selected";
  // Without a realized window the list holds one line at a time.
  const struct {
    int row;
    bool vector;
  } rows[] = {{0, true}, {2, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    Choose(list->GetChannelList(), r.row);
    std::unique_ptr<XOMArray> made(list->CreateLayers());
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetCount(), 1);
    auto* layer = static_cast<TYRNMapLayer*>((*made)[0]);
    EXPECT_EQ(dynamic_cast<TYRNMapVectorLayer*>(layer) != nullptr, r.vector);
    if (!r.vector) {
      auto* grey = dynamic_cast<TYRNMapRGBLayer*>(layer);
      ASSERT_NE(grey, nullptr);
      EXPECT_TRUE(grey->IsGreyLayer());
      EXPECT_EQ(ColourOf(grey, "RedImage"), std::make_pair(2, id));
    }
    DropAll(made.get());
  }
}

// One red channel fills all three colours; channels picked from two files
// keep each colour's own file; the colour buttons choose the next slot.
TEST_F(LayerSelectionPanelTest, CompositeSlotsFillInTurnAndTakeTheirOwnFiles) {
  const int first = Open(NativeFile(dir, "first.zyq", 3, 0, true));
  const int second = Open(NativeFile(dir, "second.zyq", 2, 0, true));
  ASSERT_GE(second, 0);
  LayerSelectionPanel* p = Open(LayerSelectionPanel::kRGBComposite);
  ASSERT_EQ(CountStringList(p->GetFileList()->GetList()), 2);
  Choose(p->GetChannelList(), 1);
  EXPECT_EQ(p->GetSlot(0).channel, 2);
  EXPECT_EQ(p->GetActiveSlot(), 1);
  {
    std::unique_ptr<XOMArray> made(p->CreateLayers());
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetCount(), 1);
    for (const char* port : {"RedImage", "GreenImage", "BlueImage"})
      EXPECT_EQ(ColourOf(static_cast<TYRNMapLayer*>((*made)[0]), port), std::make_pair(2, first)) << port;
    DropAll(made.get());
  }
  Choose(p->GetFileList(), 1);
  EXPECT_EQ(p->GetCurrentFileId(), second);
  Choose(p->GetChannelList(), 0);
  WUXElement* red = p->GetColourButton(0);
  red->SendEvent(new WUXSelectEvent(red));
  EXPECT_EQ(p->GetActiveSlot(), 0);
  p->SetActiveSlot(nullptr);
  EXPECT_EQ(p->GetActiveSlot(), 0) << "another element changes nothing";
  Choose(p->GetChannelList(), 1);
  EXPECT_EQ(p->GetActiveSlot(), 1);
  std::unique_ptr<XOMArray> made(p->CreateLayers());
  ASSERT_NE(made, nullptr);
  auto* composite = static_cast<TYRNMapLayer*>((*made)[0]);
  EXPECT_EQ(ColourOf(composite, "RedImage"), std::make_pair(2, second));
  EXPECT_EQ(ColourOf(composite, "GreenImage"), std::make_pair(1, second));
  EXPECT_EQ(ColourOf(composite, "BlueImage"), std::make_pair(2, second)) << "unset: the first slot's file and channel";
  DropAll(made.get());
  EXPECT_TRUE(gAsked.empty()) << "an area without layers never asks";
}

// Style tables and symbol files are not listed: with nothing else open no
// file is, and OK's layers are none.
TEST_F(LayerSelectionPanelTest, StyleTablesAndSymbolFilesAreNotListed) {
  const std::string rst = dir.file("Rivers.rst");
  styletabletest::WriteRiversStyleFile(rst);
  ASSERT_GE(Open(rst), 0);
  ASSERT_GE(Open(NativeFile(dir, "marks.SYM", 2, 0, true)), 0);
  LayerSelectionPanel* p = Open(LayerSelectionPanel::kGreyLayers);
  EXPECT_EQ(CountStringList(p->GetFileList()->GetList()), 0);
  EXPECT_EQ(p->GetCurrentFileId(), -1);
  EXPECT_FALSE(p->GetChannelList()->IsSensitive());
  EXPECT_EQ(p->CreateLayers(), nullptr);
}

// A layer in another projection than the area's layers asks first: No
// makes no layer of that row and no composite at all.
TEST_F(LayerSelectionPanelTest, AnotherProjectionAsksAndNoRefuses) {
  const int utm = Open(NativeFile(dir, "utm.zyq", 3, 0, true));
  const int geographic = Open(NativeFile(dir, "geographic.zyq", 3, 0, false));
  ASSERT_GE(geographic, 0);
  TYRNProject* project = TYRNGetCurrentProject();
  FILE* utmFile = Files()->GetFileHandle(utm);
  TYRNMapLayer* shown = TYRNMapLayerFactory::Instance(project)->CreateRGBLayer(utmFile, 1, 2, 3);
  ASSERT_NE(shown, nullptr);
  TYRNLayerViewer::GetInstance(project)->AddLayerToMap(utmFile, shown, map, area);
  ASSERT_GT(area->GetLayerCount(), 0);
  ASSERT_NE(area->GetGeorefRef(), nullptr);

  LayerSelectionPanel* p = Open(LayerSelectionPanel::kGreyLayers);
  ASSERT_EQ(p->GetCurrentFileId(), utm);
  Choose(p->GetChannelList(), 0);
  std::unique_ptr<XOMArray> same(p->CreateLayers());
  ASSERT_NE(same, nullptr);
  EXPECT_TRUE(gAsked.empty()) << "the same projection asks nothing";
  DropAll(same.get());

  Choose(p->GetFileList(), 1);
  ASSERT_EQ(p->GetCurrentFileId(), geographic);
  Choose(p->GetChannelList(), 1);
  LayerSelectionPanel* composite = new LayerSelectionPanel(window, area, LayerSelectionPanel::kRGBComposite, 0);
  composite->FillFileList(Files()->FindById(geographic));
  Choose(composite->GetChannelList(), 0);
  const struct {
    int answer;
    bool made;
  } cases[] = {{2, false}, {1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    gAsked.clear();
    gAnswer = c.answer;
    std::unique_ptr<XOMArray> made(p->CreateLayers());
    EXPECT_EQ(gAsked, std::vector<std::string>{"Warning"});
    EXPECT_EQ(made != nullptr, c.made);
    DropAll(made.get());
    // The composite asks once per colour until one is refused.
    gAsked.clear();
    std::unique_ptr<XOMArray> rgb(composite->CreateLayers());
    EXPECT_EQ(gAsked.size(), c.made ? 3u : 1u);
    EXPECT_EQ(rgb != nullptr, c.made);
    DropAll(rgb.get());
  }
  composite->DestroyNow();
  gAnswer = 1;
}

// Cancel pops the panel down, and down it goes at once.
TEST_F(LayerSelectionPanelTest, CancelEndsThePanel) {
  ASSERT_GE(Open(NativeFile(dir, "scene.zyq", 1, 0, true)), 0);
  LayerSelectionPanel* p = Open(LayerSelectionPanel::kGreyLayers);
  ASSERT_TRUE(p->GetWindow()->IsShowing());
  bool gone = false;
  p->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent* event) { *static_cast<bool*>(event->GetUserData()) = true; }, EvImmediate,
      nullptr, &gone);
  p->Cancel();
  projectfixture::Deliver();
  EXPECT_TRUE(gone);
  if (gone) panel = nullptr;
}

}  // namespace
}  // namespace layerselectionpanel_test
