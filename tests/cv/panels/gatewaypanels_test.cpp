/*
 * Checks that the properties panels of files and their layers show what is stored, and that Apply
 * writes back what was typed. Apart from the text formatting, each case runs in a process of its
 * own: it starts a Scene, asks for a panel with ShowPropertiesPanel and picks it up again through
 * PanelOf. Labels are read with TextOf, edits go in through the widgets and Press, and results are
 * read back from the file or its object rather than from the panel. Settle must run between a
 * change and the check of its effect, since notices are queued.
 */
#include "cv/panels/gatewaypanels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnlayer.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "gearkit/geoedit.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/yxtgeoedit.h"
#include "layerpanelfixture.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttable.h"

namespace gatewaypanels_test {

namespace {

using layerpanelfixture::Find;
using layerpanelfixture::Scene;

// Looks the panel up by its name under the layer, which is how a case gets hold of it, since
// ShowPropertiesPanel is called without using a result. Gives null when there is no such child or
// it is of another type.
TYRNGatewayPropertiesPanel* PanelOf(TYRNLayer* layer) {
  return dynamic_cast<TYRNGatewayPropertiesPanel*>(layer->GetNamedChild("Properties"));
}

// A cell without text reads as "", because a std::string must not be built from a null pointer; a
// missing value and an empty one therefore compare alike.
std::string Cell(YXTTable* table, int column, int row) {
  const char* text = static_cast<const char*>(table->GetCellValue(column, row, wuxText));
  return text ? text : "";
}

// Activates a button of the panel's window and lets the queued work finish, so that the caller can
// look at the outcome at once. A failed assertion leaves this helper alone: the calling case runs
// on, with the button's name in the message.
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
  // The unit steps by 1024: 1572864 / 1048576 = 1.50. Half a kilobyte is still given in kilobytes,
  // the smallest unit tried here, and 3221225472 is past the range of a 32-bit integer, which is
  // why sizes travel as doubles.
  for (const Size& c : {Size{1572864, "1.50 Megabytes (1 572 864 bytes)"}, Size{512, "0.50 Kilobytes (512 bytes)"},
                        Size{3221225472.0, "3.00 Gigabytes (3 221 225 472 bytes)"}}) {
    char text[128];
    EXPECT_STREQ(FormatDiskSize(text, sizeof text, c.bytes), c.shown);
  }
  struct Date {
    const char* field;
    const char* shown;
  };
  // The first field is taken apart into time, day, month and year, and the words after the year
  // are dropped. The second holds "-" and is passed through whole.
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
    // The look-up table segment is made here, so that kind 170 has a layer to ask for alongside
    // the bitmap and vector segments the scene names.
    const int lut = GDBSegCreate(scene.second, "LUT", "Stretch", 170);
    ASSERT_GT(lut, 0);
    TYRNFile* file = fp2TYRNFile(scene.second);
    ASSERT_NE(file, nullptr);
    struct Case {
      TYRNLayer* layer;
      const char* className;
      const char* title;
    };
    // A file is itself a layer, so it stands in the same table as its channel and segments. A null
    // class name means that the title alone is checked.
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
      // The panel is still open at this point, so the second request must find the child
      // "Properties" and leave the same pointer in place.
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
    // The header is read straight from disk, past the library, so the label is held against the
    // file's own bytes.
    std::ifstream in(scene.dir.file("second.zyq"), std::ios::binary);
    char header[512] = {};
    in.read(header, sizeof header);
    char expected[128];
    // The 16 characters at byte 16 are a count of 512-byte blocks. A count of 40, for example, is
    // 20480 bytes and would read "20.00 Kilobytes (20 480 bytes)".
    FormatDiskSize(expected, sizeof expected, ScanDouble(header + 16, 16) * 512.0);
    EXPECT_EQ(panel->TextOf("DiskSizeInfoL"), expected);
    EXPECT_EQ(panel->TextOf("RasterSizeL"), "16P by 12L");
    // Searching backwards from position 0 can match at the very start only, so a result of 0 means
    // that the text begins with "ZYQ"; the cases below test prefixes the same way.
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
    // Fourteen characters are typed for a field of eight, so Apply has to cut the name to
    // "MAINROAD".
    name->SetText("MAINROADSNORTH", 1);
    Press(panel, "ApplyB");
    // Zeroed and twice as long as the name field, so the eight characters end in a null and a
    // longer name would show in the comparison.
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
    // Two of the seven entries are system entries, which gives the row counts 7 and 5 below. The
    // value of Scale holds a colon of its own, so a name ends at the first one. The list stays
    // with the caller after SetMetaData and is destroyed here.
    StringList list = nullptr;
    for (const char* entry : {"_Internal: 7", "FIELD_NAME: text", "Source: survey", "Year: 2003", "Scale: 1:50000",
                              "Datum: WGS84", "Owner: county"})
      list = AddStringToList(list, entry);
    roads->SetMetaData(list);
    DestroyStringList(list);

    // The pass with tracing on merely looks and leaves the entries as they are; the pass with
    // tracing off then edits the same entries. The level is set before the panel is asked for,
    // because the panel's rows depend on it.
    for (int trace : {1, 0}) {
      if (trace) DebugON();
      ShowPropertiesPanel(roads);
      TYRNGatewayPropertiesPanel* panel = PanelOf(roads);
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(panel->GetMetaDataTable()->GetRows(), trace ? 7 : 5) << "trace level " << trace;
      EXPECT_EQ(Cell(panel->GetMetaDataTable(), 0, 0), trace ? "_Internal" : "Source");
      if (trace) {
        panel->DestroyNow();
        // Has to come before the next pass, which expects the system entries to be hidden.
        DebugOFF();
        continue;
      }
      YXTTable* table = panel->GetMetaDataTable();
      // Row 1 is Year. The empty row goes in at that place, and the table then reads Source,
      // empty, Year, Scale, Datum, Owner.
      table->SetFocusRect(0, 1);
      Press(panel, "AddB");
      ASSERT_EQ(table->GetRows(), 6);
      EXPECT_EQ(Cell(table, 0, 1), "");
      EXPECT_EQ(Cell(table, 0, 2), "Year") << "the rows from the current one on move down";
      // Column -1 holds the row titles, which count from 1, so the row at index 5 is titled "6".
      EXPECT_EQ(Cell(table, -1, 5), "6");
      // One row of each kind to drop: the new row gets a name but no value, and Scale, now at row
      // 3, keeps its name but loses its value.
      table->SetCellValues(0, 1, wuxText, "Surveyor", wuxEnd);
      table->SetCellValues(1, 3, wuxText, "", wuxEnd);
      Press(panel, "ApplyB");
      // Read from the segment itself, where the two hidden entries must still be: Apply has to
      // keep what the table did not show.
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
      // The header is read, changed in one byte and written back, so its other fields stay as they
      // were. This is done before the panel is asked for, since the panel takes the lock from the
      // header.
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
    // The three levels are built and the file closed before the file manager opens it for reading.
    // A channel 64 pixels wide gets overviews 32, 16 and 8 wide.
    for (int level : {2, 4, 8}) ASSERT_EQ(IDBBuildOverviews(made, 1, &one, level, 0, "AVERAGE", nullptr, nullptr), 1);
    GDBClose(made);
    const int id = scene.files->OpenFile(path.c_str(), "r");
    ASSERT_GE(id, 0);
    TYRNLayer* channel = fp2TYRNFile(scene.files->GetFileHandle(id))->GetLayerRef(2, 1);
    ASSERT_NE(channel, nullptr);
    ShowPropertiesPanel(channel);
    TYRNGatewayPropertiesPanel* panel = PanelOf(channel);
    ASSERT_NE(panel, nullptr);
    // A blank follows each fraction, the last one too, so the expected text ends in one.
    EXPECT_EQ(panel->TextOf("OverviewInfoL"), "1/2 1/4 1/8 ");
    EXPECT_EQ(panel->TextOf("RasterSizeInfoL"), "64P by 64L");
    panel->DestroyNow();
    programstart::Settle();
  });
}

// The file's Projection page edits a copy: a change made elsewhere while
// the panel is open replaces what it shows, a typed corner marks the panel
// changed without touching the file, and Apply writes the corner into the
// file, where a fresh open and gdalinfo find it.
TEST(GatewayPanels, TheFilesProjectionPageWritesTheTypedCornerOnApply) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    const std::string path = scene.dir.file("scene.hdr");
    FILE* made = GDBCreate(NVI_FORMAT, path.c_str(), 16, 12, 1, 1, "");
    ASSERT_NE(made, nullptr);
    GDBClose(made);
    const int id = scene.files->OpenFile(path.c_str(), "r+");
    ASSERT_GE(id, 0);
    TYRNFile* file = fp2TYRNFile(scene.files->GetFileHandle(id));
    ASSERT_NE(file, nullptr);
    Georef_t utm;
    SetGeorefUnits(&utm, "UTM    11 S D000", nullptr);
    // The upper left corner is at 500000, 4000000 with pixels of 30 m; the height is negative
    // because y falls from one row to the next. With 16 columns the right edge lies at 500480.
    GeorefSetTransform(&utm, 500000, 30, 4000000, -30, 0, 0, 0);
    utm.CopyToTYRNGeoref(file->GetGeorefRef());
    ShowPropertiesPanel(file);
    TYRNGatewayPropertiesPanel* panel = PanelOf(file);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetGeorefEditor(), nullptr);
    EXPECT_EQ(panel->GetHelpTopics().Lookup("TYRNFilePropertiesPanel", "Projection"),
              "Vezide_Rozezi|Gateway_File_Properties_Panel|Projection");
    EXPECT_NE(Find(panel->GetWindow(), "GELDescRotTF"), nullptr) << "a writable file's editor offers the rotation";
    EXPECT_EQ(panel->TextOf("GEULXTF").rfind("500000", 0), 0u) << panel->TextOf("GEULXTF");

    // The file's own georeference is changed behind the open panel. Settle then delivers the
    // notice, after which the editor's copy must equal the file's and the panel must still count
    // as unmodified.
    GeorefSetTransform(&utm, 400000, 30, 4000000, -30, 0, 0, 0);
    utm.CopyToTYRNGeoref(file->GetGeorefRef());
    programstart::Settle();
    EXPECT_TRUE(EqualsTYRNGeoref(panel->GetGeorefEditor()->GetGeorefRecord(), file->GetGeorefRef()));
    EXPECT_EQ(panel->TextOf("GEULXTF").rfind("400000", 0), 0u) << panel->TextOf("GEULXTF");
    EXPECT_EQ(panel->IsModified(), 0) << "a change made elsewhere is not the user's edit";

    auto* corner = dynamic_cast<WUXTextField*>(Find(panel->GetWindow(), "GEULXTF"));
    ASSERT_NE(corner, nullptr);
    corner->SetText("400240", 1);
    programstart::Settle();
    EXPECT_EQ(panel->IsModified(), 1);
    double a = 0, b = 0, x0 = 0, d = 0, e = 0, y0 = 0;
    file->GetGeorefRef()->GetAffineTransformRef()->GetTransform(&a, &b, &x0, &d, &e, &y0);
    // The typed corner lives in the editor's copy so far, so the file still answers with the
    // 400000 set above although the panel is already marked modified.
    EXPECT_DOUBLE_EQ(x0, 400000) << "the file changes on Apply only";
    Press(panel, "ApplyB");
    file->GetGeorefRef()->GetAffineTransformRef()->GetTransform(&a, &b, &x0, &d, &e, &y0);
    // The lower right corner stays where it was: 16 pixels now span 240 m.
    EXPECT_NEAR(x0, 400240, 1e-6);
    // The right edge was 400000 + 16 * 30 = 400480. From the new corner that leaves 400480 -
    // 400240 = 240 m for 16 columns, or 15 m each. The y corner was not touched, so the row height
    // keeps its -30.
    EXPECT_NEAR(a, 15, 1e-9);
    EXPECT_NEAR(y0, 4000000, 1e-6);
    EXPECT_NEAR(e, -30, 1e-9);
    panel->DestroyNow();
    programstart::Settle();

    // Closing first means that the open below reads what reached the disk, not what the file
    // manager still holds.
    ASSERT_EQ(scene.files->CloseFile(id, 1), 1);
    FILE* again = GDBOpen(path.c_str(), "r");
    ASSERT_NE(again, nullptr);
    char geosys[64] = {};
    double ulx = 0, width = 0, uly = 0, height = 0;
    GDBGeorefIO(again, 0, geosys, &ulx, &width, &uly, &height);
    GDBClose(again);
    EXPECT_EQ(std::string(geosys).rfind("UTM", 0), 0u) << geosys;
    EXPECT_NEAR(ulx, 400240, 1e-6);
    EXPECT_NEAR(width, 15, 1e-9);
    EXPECT_NEAR(uly, 4000000, 1e-6);
    int status = 0;
    // The name without ".hdr" is the raster that the header describes. ShellWord makes the path
    // one word for the shell, and the error output is joined in so that a failed check can show
    // it.
    const std::string info = CommandOutput("gdalinfo " + ShellWord(scene.dir.file("scene")) + " 2>&1", &status);
    // A shell returns 127 when it can't find the command, and the check by an outside reader is
    // then skipped without failing the case.
    if (status == 127) {
      std::fprintf(stderr, "gdalinfo is not installed: the outside check is left out\n");
    } else {
      EXPECT_NE(info.find("Origin = (400240.000000000000000,4000000.000000000000000)"), std::string::npos) << info;
      EXPECT_NE(info.find("Pixel Size = (15.000000000000000,-30.000000000000000)"), std::string::npos) << info;
    }
  });
}

// A topological polygon segment shows the node segment it refers to and,
// its "ARC_REF" entry gone, hides the line and polygon rows; a plain
// segment shows neither, also after the General tab is chosen again.
TEST(GatewayPanels, AVectorSegmentShowsTheTopologyItRefersTo) {
  IN_FRESH_PROCESS([] {
    Scene scene;
    ASSERT_TRUE(scene.Start());
    const std::string path = scene.dir.file("topology.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* arcs = GDBCreateTopoLayers(fp, "", 1, "", 1, "");
    ASSERT_NE(arcs, nullptr);
    GDBLayer_t *found = nullptr, *nodes = nullptr, *areas = nullptr;
    ASSERT_EQ(GDBGetTopoLayers(arcs, &found, &nodes, &areas), 1);
    // The segment numbers are taken while the file is open, because the layer pointers belong to
    // that open file and can't be used after GDBClose.
    const int nodeSegment = GDBLayer2Segment(nodes), areaSegment = GDBLayer2Segment(areas);
    ASSERT_NE(GDBFetchMetaDataEntry(fp, 116, areaSegment, "NODE_REF"), nullptr);
    // A null value removes the entry. With "NODE_REF" left in place, the polygon segment refers to
    // its nodes alone when the panel reads it after the reopening.
    GDBSetMetaDataEntry(fp, 116, areaSegment, "ARC_REF", nullptr);
    GDBClose(fp);
    const int id = scene.files->OpenFile(path.c_str(), "r+");
    ASSERT_GE(id, 0);
    TYRNFile* file = fp2TYRNFile(scene.files->GetFileHandle(id));
    ASSERT_NE(file, nullptr);

    TYRNLayer* polygons = file->GetLayerRef(116, areaSegment);
    ASSERT_NE(polygons, nullptr);
    ShowPropertiesPanel(polygons);
    auto* panel = dynamic_cast<TYRNVectorLayerPropertiesPanel*>(PanelOf(polygons));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->IsTopological(), 1);
    // Takes the panel by reference, so after the pointer is set to the second panel the same check
    // looks into that one. A widget that was never made counts as not shown, just like a hidden
    // one.
    const auto shown = [&](const char* name) {
      WUXElement* element = Find(panel->GetWindow(), name);
      return element && element->IsVisible();
    };
    FMLayerInfo* nodeInfo = scene.files->FindLayer(id, 116, nodeSegment);
    ASSERT_NE(nodeInfo, nullptr);
    EXPECT_TRUE(shown("NodeRefHeadL"));
    EXPECT_EQ(panel->TextOf("NodeRefInfoL"), nodeInfo->GetFullDescription());
    for (const char* hidden : {"ArcRefHeadL", "ArcRefInfoL", "AreaRefHeadL", "AreaRefInfoL"})
      EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_NE(Find(panel->GetWindow(), "GESystemTF"), nullptr);
    EXPECT_EQ(Find(panel->GetWindow(), "GEULXTF"), nullptr) << "a segment's editor shows its system alone";
    panel->DestroyNow();

    TYRNLayer* roads = fp2TYRNFile(scene.second)->GetLayerRef(116, scene.vectorSegment);
    ShowPropertiesPanel(roads);
    panel = dynamic_cast<TYRNVectorLayerPropertiesPanel*>(PanelOf(roads));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->IsTopological(), 0);
    // Leaving General and coming back shows its page anew, which must not bring back the reference
    // rows hidden for a plain segment, while the rows for type and count must be visible.
    panel->GetTabControl()->SelectTab(3);
    panel->GetTabControl()->SelectTab(0);
    programstart::Settle();
    EXPECT_TRUE(shown("LayerTypeHeadL") && shown("EntityCountHeadL"));
    for (const char* hidden : {"NodeRefHeadL", "NodeRefInfoL", "ArcRefHeadL", "ArcRefInfoL", "AreaRefHeadL"})
      EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_EQ(panel->GetHelpTopics().Lookup("TYRNVectorLayerPropertiesPanel", "Projection"),
              "Vezide_Rozezi|Gateway_Vector_Layer_Properties_Panel|Projection");
    // A system typed on the Projection page reaches the segment on Apply.
    auto* system = dynamic_cast<WUXTextField*>(Find(panel->GetWindow(), "GESystemTF"));
    ASSERT_NE(system, nullptr);
    system->SetText("UTM    11 S D000", 1);
    programstart::Settle();
    EXPECT_EQ(panel->IsModified(), 1);
    Press(panel, "ApplyB");
    // The record is initialised before it is filled. It comes from the segment in the scene's
    // file, so a system that had stayed in the editor alone would fail the check.
    ProjInfo_t stored;
    InitProjInfo(&stored, 0);
    GDBGetProjectionInfo(GDBGetLayer(scene.second, scene.vectorSegment), &stored);
    EXPECT_EQ(std::string(stored.geosys).rfind("UTM", 0), 0u) << stored.geosys;
    panel->DestroyNow();
    programstart::Settle();
  });
}

}  // namespace gatewaypanels_test
