#include "cv/panels/gatewaypanels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "cv/mapmodel/filemanager.h"
#include "layerpanelfixture.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/window.h"
#include "wux/yxt/yxttable.h"

namespace gatewaypanels_test {

namespace {

using layerpanelfixture::Find;
using layerpanelfixture::Scene;

TYRNGatewayPropertiesPanel* PanelOf(TYRNLayer* layer) {
  return dynamic_cast<TYRNGatewayPropertiesPanel*>(layer->GetNamedChild("Properties"));
}

std::string Cell(YXTTable* table, int column, int row) {
  const char* text = static_cast<const char*>(table->GetCellValue(column, row, wuxText));
  return text ? text : "";
}

void Press(TYRNGatewayPropertiesPanel* panel, const char* name) {
  auto* button = dynamic_cast<WUXButton*>(Find(panel->GetWindow(), name));
  ASSERT_NE(button, nullptr) << name;
  button->Activate();
  programstart::Settle();
}

}  // namespace

// Sizes in their largest unit with their digits grouped, and the native
// header's dates spread out; a date holding "-" is shown as it is.
TEST(GatewayPanels, SizesAndHeaderDatesReadAsAPersonWritesThem) {
  struct Size {
    double bytes;
    const char* shown;
  };
  for (const Size& c : {Size{1572864, "1.50 Megabytes (1 572 864 bytes)"}, Size{512, "0.50 Kilobytes (512 bytes)"},
                        Size{3221225472.0, "3.00 Gigabytes (3 221 225 472 bytes)"}}) {
    char text[128];
    EXPECT_STREQ(FormatDiskSize(text, sizeof text, c.bytes), c.shown);
  }
  struct Date {
    const char* field;
    const char* shown;
  };
  for (const Date& c :
       {Date{"14:30 25DEC2003 trailing", "14:30  25 DEC 2003"}, Date{"2003-12-25 14:30", "2003-12-25 14:30"}}) {
    char text[64];
    EXPECT_STREQ(FormatHeaderDate(text, sizeof text, c.field), c.shown);
  }
}

// Each kind of object gets its panel and title, as the object's one child
// "Properties": a second request raises it.
TEST(GatewayPanels, EachObjectGetsOnePanelTitledByItsKind) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    const int lut = GDBSegCreate(scene.second, "LUT", "Stretch", 170);
    ASSERT_GT(lut, 0);
    TYRNFile* file = fp2TYRNFile(scene.second);
    ASSERT_NE(file, nullptr);
    struct Case {
      TYRNLayer* layer;
      const char* className;
      const char* title;
    };
    const std::vector<Case> cases = {
        {file, "TYRNFilePropertiesPanel", "File Properties"},
        {file->GetLayerRef(2, 1), "TYRNImageLayerPropertiesPanel", "Raster Properties"},
        {file->GetLayerRef(101, scene.bitmapSegment), "TYRNBitmapLayerPropertiesPanel", "Bitmap Properties"},
        {file->GetLayerRef(116, scene.vectorSegment), "TYRNVectorLayerPropertiesPanel", "Vector Properties"},
        {file->GetLayerRef(170, lut), nullptr, "Look-Up Table Properties"},
    };
    for (const Case& c : cases) {
      ASSERT_NE(c.layer, nullptr) << c.title;
      SCOPED_TRACE(c.title);
      ShowPropertiesPanel(c.layer);
      TYRNGatewayPropertiesPanel* panel = PanelOf(c.layer);
      ASSERT_NE(panel, nullptr);
      if (c.className) EXPECT_STREQ(panel->GetClassName(), c.className);
      EXPECT_STREQ(panel->GetWindow()->GetText(), c.title);
      EXPECT_TRUE(panel->GetWindow()->IsShowing());
      ShowPropertiesPanel(c.layer);
      EXPECT_EQ(PanelOf(c.layer), panel) << "a second request made another panel";
      panel->DestroyNow();
    }
    programstart::Settle();
  });
}

// The file panel's General page: the native header's size (blocks at byte
// 16, read here on their own) and the raster's size; the vector panel's
// shape count and eight-character segment name.
TEST(GatewayPanels, TheGeneralPageShowsTheHeadersFactsAndCutsALongSegmentName) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNFile* file = fp2TYRNFile(scene.second);
    ShowPropertiesPanel(file);
    TYRNGatewayPropertiesPanel* panel = PanelOf(file);
    ASSERT_NE(panel, nullptr);
    std::ifstream in(scene.dir.file("second.zyq"), std::ios::binary);
    char header[512] = {};
    in.read(header, sizeof header);
    char expected[128];
    FormatDiskSize(expected, sizeof expected, ScanDouble(header + 16, 16) * 512.0);
    EXPECT_EQ(panel->TextOf("DiskSizeInfoL"), expected);
    EXPECT_EQ(panel->TextOf("RasterSizeL"), "16P by 12L");
    EXPECT_EQ(panel->TextOf("TypeInfoL").rfind("ZYQ", 0), 0u) << panel->TextOf("TypeInfoL");
    EXPECT_NE(panel->TextOf("PathInfoL").find("second.zyq"), std::string::npos);
    // Help finds the topic of the tab a person sees: the panel's own for
    // General, the shared one for History.
    EXPECT_EQ(panel->GetHelpTopics().Lookup("TYRNFilePropertiesPanel", "General"),
              "Vezide_Rozezi|Gateway_File_Properties_Panel");
    EXPECT_EQ(panel->GetHelpTopics().Lookup(nullptr, "History"),
              "Vezide_Rozezi|Gateway_Layer_Properties_Panel|History");
    panel->DestroyNow();

    TYRNLayer* roads = file->GetLayerRef(116, scene.vectorSegment);
    ShowPropertiesPanel(roads);
    panel = PanelOf(roads);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->TextOf("EntityCountInfoL"), "0");
    EXPECT_EQ(panel->TextOf("NameInfoL"), "ROADS");
    auto* name = dynamic_cast<WUXTextField*>(Find(panel->GetWindow(), "NameInfoL"));
    ASSERT_NE(name, nullptr);
    name->SetText("MAINROADSNORTH", 1);
    Press(panel, "ApplyB");
    char stored[16] = {};
    IDBSegInfoIO(scene.second, scene.vectorSegment, 0, nullptr, nullptr, stored, nullptr, nullptr);
    EXPECT_STREQ(stored, "MAINROAD") << "the name runs past its field";
    panel->DestroyNow();
    programstart::Settle();
  });
}

// System entries ("_..." and "Field_...") show only above trace level 0;
// Add puts its empty row at the current row; Apply drops rows with an
// empty name or value.
TEST(GatewayPanels, TheMetaDataPageHidesSystemEntriesAndApplyDropsEmptyRows) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNLayer* roads = fp2TYRNFile(scene.second)->GetLayerRef(116, scene.vectorSegment);
    StringList list = nullptr;
    for (const char* entry : {"_Internal: 7", "FIELD_NAME: text", "Source: survey", "Year: 2003", "Scale: 1:50000",
                              "Datum: WGS84", "Owner: county"})
      list = AddStringToList(list, entry);
    roads->SetMetaData(list);
    DestroyStringList(list);

    for (int trace : {1, 0}) {
      if (trace) DebugON();
      ShowPropertiesPanel(roads);
      TYRNGatewayPropertiesPanel* panel = PanelOf(roads);
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(panel->GetMetaDataTable()->GetRows(), trace ? 7 : 5) << "trace level " << trace;
      EXPECT_EQ(Cell(panel->GetMetaDataTable(), 0, 0), trace ? "_Internal" : "Source");
      if (trace) {
        panel->DestroyNow();
        DebugOFF();
        continue;
      }
      YXTTable* table = panel->GetMetaDataTable();
      table->SetFocusRect(0, 1);
      Press(panel, "AddB");
      ASSERT_EQ(table->GetRows(), 6);
      EXPECT_EQ(Cell(table, 0, 1), "");
      EXPECT_EQ(Cell(table, 0, 2), "Year") << "the rows from the current one on move down";
      EXPECT_EQ(Cell(table, -1, 5), "6");
      table->SetCellValues(0, 1, wuxText, "Surveyor", wuxEnd);
      table->SetCellValues(1, 3, wuxText, "", wuxEnd);
      Press(panel, "ApplyB");
      StringList back = GDBMetaDataIO(scene.second, 0, 116, scene.vectorSegment, nullptr);
      EXPECT_EQ(ListEntries(back), (std::vector<std::string>{"_Internal: 7", "FIELD_NAME: text", "Source: survey",
                                                             "Year: 2003", "Datum: WGS84", "Owner: county"}))
          << "rows without a value go; the hidden entries stay";
      DestroyStringList(back);
      panel->DestroyNow();
    }
    programstart::Settle();
  });
}

// A channel whose image header holds "W" at byte 200 reads as write
// locked, one without as open for writing.
TEST(GatewayPanels, AChannelsHeaderLockShowsOnItsPanel) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    TYRNLayer* channel = fp2TYRNFile(scene.second)->GetLayerRef(2, 1);
    ASSERT_NE(channel, nullptr);
    for (char lock : {' ', 'W'}) {
      char header[1024] = {};
      ASSERT_EQ(IDBImageHeaderIO(scene.second, 0, 1, header), 1);
      header[200] = lock;
      ASSERT_EQ(IDBImageHeaderIO(scene.second, 1, 1, header), 1);
      ShowPropertiesPanel(channel);
      auto* panel = dynamic_cast<TYRNImageLayerPropertiesPanel*>(PanelOf(channel));
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(panel->TextOf("LockingCheckB"),
                lock == 'W' ? "Write Locked. Read only access" : "Not locked. Read/Write access");
      EXPECT_EQ(panel->GetLockState(), lock == 'W' ? 1 : 0);
      EXPECT_EQ(panel->TextOf("OverviewInfoL"), "No overviews available for this layer");
      panel->DestroyNow();
    }
    programstart::Settle();
  });
}

// A channel with overviews of factors 2, 4 and 8 lists them as fractions.
TEST(GatewayPanels, AChannelsOverviewsReadAsFractions) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    const std::string path = scene.dir.file("large.zyq");
    FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 64, 64, 1, 1, "BAND");
    ASSERT_NE(made, nullptr);
    const int one = 1;
    for (int level : {2, 4, 8}) ASSERT_EQ(IDBBuildOverviews(made, 1, &one, level, 0, "AVERAGE", nullptr, nullptr), 1);
    GDBClose(made);
    const int id = scene.files->OpenFile(path.c_str(), "r");
    ASSERT_GE(id, 0);
    TYRNLayer* channel = fp2TYRNFile(scene.files->GetFileHandle(id))->GetLayerRef(2, 1);
    ASSERT_NE(channel, nullptr);
    ShowPropertiesPanel(channel);
    TYRNGatewayPropertiesPanel* panel = PanelOf(channel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->TextOf("OverviewInfoL"), "1/2 1/4 1/8 ");
    EXPECT_EQ(panel->TextOf("RasterSizeInfoL"), "64P by 64L");
    panel->DestroyNow();
    programstart::Settle();
  });
}

}  // namespace gatewaypanels_test
