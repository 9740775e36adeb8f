/*
 * Loads one MAH map file that holds both sound and broken sections and checks what the project's
 * loader makes of it. Helper functions write the data file, the style table and the surround's
 * lines; the map text then refers to those files by number. After loading, the test compares
 * areas, layers, ports and posted messages with the text, then saves the map to a tree and reads
 * it back. The work runs in a process of its own.
 */
#include "cv/mapmodel/mahmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/stringlist.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rstdriver.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "defaulttablefixture.h"
#include "eventlog.h"
#include "fmtestsupport.h"
#include "postedmessages.h"

namespace mahmap_test {
namespace {

struct MahApp : defaulttabletest::DefaultTableApp {
  MahApp() {
    // The base class is already constructed here, so its temporary directory exists and can serve
    // as the home.
    IMPSetZYQHome(dir.path().c_str());
    TYRNInitialDisplay::Initialize();
    TYRNInstallVectorLayerHooks();
    TKVAppInstallMapModel();
  }
};

// A native file of two image channels and one line segment; answers the
// segment's number.
// A style table file of one empty group.
void WriteStyleFile(const std::string& path) {
  // The RST format has to be registered before a file of it can be created.
  GDBRSTRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_RST, path.c_str(), 10, 10, 0, 1, "");
  ASSERT_NE(fp, nullptr);
  ARTStyleList_t* styles = ARTAllocStyleList();
  ARTAddNewGroup(styles, 0, "Classes");
  GDBSetRepTable(GDBGetLayer(fp, 1), styles);
  // The list still belongs to this function after GDBSetRepTable and is released here.
  ARTDestroyStyleList(styles);
  GDBClose(fp);
}

// Makes two 8 by 8 channels and a vector segment with one line of two vertices, and returns the
// segment's number, or -1 if the file cannot be created. ASSERT macros need a void function, hence
// EXPECT and the explicit return.
int WriteDataFile(const std::string& path) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 2, 1, "BAND");
  EXPECT_NE(fp, nullptr);
  if (!fp) return -1;
  GDBLayer_t* gdb = GDBCreateLayer(fp, "Roads", "Roads", "");
  GDBSetLayerType(gdb, 2);
  const GDBVertex road[] = {{0, 0, 0}, {80, 40, 0}};
  GDBSetVertices(gdb, GDBCreateShape(gdb, -1), 2, road);
  // The number is looked up in the file rather than assumed, because the map text must name the
  // segment exactly.
  const int segment = GDBSegNext(fp, GDB_SEG_VECTOR, 0);
  GDBClose(fp);
  return segment;
}

// A match on part of a text is enough, since the posted messages carry further details.
bool Posted(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& text : texts)
    if (text.find(part) != std::string::npos) return true;
  return false;
}

TYRNMapLayer* LayerNamed(TYRNMap* map, const char* name) {
  // The array is the caller's to delete, but the layers in it belong to the map, so the returned
  // pointer stays good after the array is gone.
  std::unique_ptr<XOMArray> layers(map->GetMapLayers());
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto* layer = static_cast<TYRNMapLayer*>(static_cast<TYRNObject*>((*layers)[i]));
    // A layer may have no name, and a null pointer must not reach std::string.
    if (layer->GetNameRef() && std::string(layer->GetNameRef()) == name) return layer;
  }
  return nullptr;
}

// The layout model's surround of an area, as far as a MAH file reaches it.
class FakeSurround : public TYRNObject {
 public:
  explicit FakeSurround(TYRNObject* parent) : TYRNObject(parent, "Surround") {}
  const char* GetClassName() const override { return "SRDSurround"; }
  // Name and tree are ignored, so the test can tell that a surround was made and under which area,
  // but not what was read into it.
  static TYRNObject* Create(TYRNObject* parent, const char*, PTNSubTree*) { return new FakeSurround(parent); }
};

// The surround's tree as the file holds it: its lines after "AREA=".
std::string SurroundLines() {
  PTNSubTree tree("SRDSurround");
  tree.AddChild(new PTNString("Name", "Surround"));
  std::string text;
  // The list ends with a null entry; HeapList releases it once the lines are joined, one newline
  // after each.
  HeapList lines(tree.GetAsStringList(0));
  for (char** line = lines.get(); line && *line; ++line) text += std::string(*line) + "\n";
  return text;
}

// One file of the sections the loader meets, read through the project's
// map-file loader: areas by their own rules, only sections with REPCODE
// make vector layers, a broken layer posts its message and leaves the
// others, the grey raster shows its one channel on all guns, a class
// raster with a style table shows its classes, and the map
// saved to the project tree comes back as a plain map.
void LoadEverySection() {
  {
    // The inner block ends the app's life before the function returns.
    MahApp app;
    TYRNProject* project = styletabletest::gCurrent;
    const int segment = WriteDataFile(app.dir.file("data.zyq"));
    ASSERT_GT(segment, 0);
    const std::string seg = std::to_string(segment);
    // Data that opens only for reading still takes its place in the table.
    WriteStyleFile(app.dir.file("classes.rst"));
    // Registers the format that recognises the "FMRO" file written below, which opens for reading
    // but not for writing.
    FakeFormat::Register();
    // The creator function lets the registry build a FakeSurround when the loader meets the class
    // name.
    GetTYRNRegistry()->RegisterClass(nullptr, "SRDSurround", "TYRNObject", FakeSurround::Create);
    WriteFile(app.dir.file("readonly.fmf"), "FMRO");
    const std::string mah = app.dir.file("sheet.MAH");
    // Of the five VECTOR sections one is complete; the others lack REPCODE, name an absent file,
    // ask for segment 99 or refer to area 7. The four RASTER sections are numbered 0 to 3 in file
    // order: grey, RGB with a channel the file lacks, a read-only file, and classes with a style
    // table.
    WriteFile(mah,
              "[map]\nNAME=\nPAPERRANGE=0,0,300,200\nSCALE=50000\n"
              "[FILES]\nFILE1=data.zyq\nFILE2=absent.zyq\nFILE3=readonly.fmf\nFILE4=classes.rst\nDEFAULTRST=NONE\n"
              "[AREA]\nINDEX=1\n# a comment\nPAPERRANGE=10, 10, 10, 20\nRWRANGE=0,0,1000,10000\nPRIORITY=2\n"
              "[AREA]\nINDEX=2\nPAPERRANGE=0,0,200,100\nRWRANGE=0,0,400000,100000\nSHOWB=TRUE\n"
              "[VECTOR]\nLAYER=FILE1:" +
                  seg +
                  "\nPAPERRANGE=AREA1\nREPCODE=REPCode\nRESERVED_NAME=Roads\n"
                  "[VECTOR]\nLAYER=FILE1:" +
                  seg +
                  "\nPAPERRANGE=AREA1\n"
                  "[VECTOR]\nLAYER=FILE2:1\nPAPERRANGE=AREA1\nREPCODE=REPCode\n"
                  "[VECTOR]\nLAYER=FILE1:99\nPAPERRANGE=AREA1\nREPCODE=REPCode\n"
                  "[VECTOR]\nLAYER=FILE1:" +
                  seg +
                  "\nPAPERRANGE=AREA7\nREPCODE=REPCode\n"
                  "[RASTER]\nTYPE=GREYSCALE\nCHANNEL1=FILE1:2\nPAPERRANGE=AREA2\nRESERVED_NAME=Mine\n"
                  "[RASTER]\nTYPE=RGB\nCHANNEL1=FILE1:1\nCHANNEL2=FILE1:5\nCHANNEL3=FILE1:1\nPAPERRANGE=AREA2\n"
                  "[RASTER]\nTYPE=8BITS\nCHANNEL1=FILE3:1\nDESC=Read only\nPAPERRANGE=AREA2\n"
                  "[RASTER]\nTYPE=8BITS\nCHANNEL1=FILE1:1\nRST=FILE4:1\nPAPERRANGE=AREA2\n"
                  "[SURROUND3]\nAREA=2\n" +
                  SurroundLines() + "[UNKNOWN]\nX=1\n");
    // Empties the message centre, so that the texts checked later come from this load.
    GetMessageCentre()->ClearMessages();
    auto* map = dynamic_cast<TYRNMap*>(project->LoadMapFile(mah.c_str()));
    ASSERT_NE(map, nullptr) << "a file with broken layers still loads";
    EXPECT_STREQ(map->GetClassName(), "MahMap");
    // An empty NAME falls back to this text, and DEFAULTRST=NONE gives the index -1.
    EXPECT_STREQ(map->GetDescription(), "Map Name");
    EXPECT_EQ(map->GetDefaultRSTIndex(), -1);
    EXPECT_EQ(map->GetDefaultScale(), 50000);

    ASSERT_EQ(map->GetAreaCount(), 2);
    // INDEX counts from 1 in the file but the child names count from 0, so INDEX=1 is MapArea_0.
    TYRNMapArea* first = dynamic_cast<TYRNMapArea*>(map->GetNamedChild("MapArea_0"));
    ASSERT_NE(first, nullptr);
    const ANCRect paper = first->GetPaperRect();
    EXPECT_NEAR(paper.x0, 10, 1e-6);
    EXPECT_NEAR(paper.y0, 10, 1e-6);
    // The range 10, 10, 10, 20 has no width; the loader widens it to 1, from 10 to 11, and leaves
    // the height of 10 alone.
    EXPECT_NEAR(paper.x1, 11, 1e-6);
    EXPECT_NEAR(paper.y1, 20, 1e-6);
    EXPECT_EQ(first->GetPriority(), 2);
    TYRNMapArea* second = dynamic_cast<TYRNMapArea*>(map->GetNamedChild("MapArea_1"));
    ASSERT_NE(second, nullptr);
    // Across, 400000 m on 200 mm is 2000 m per mm, or 1:2000000. Upwards, 100000 m on 100 mm would
    // give 1:1000000, so the larger figure decides.
    EXPECT_NEAR(second->GetScale(), 2000000, 1e-3);
    EXPECT_EQ(second->IsBorderShown(), 1);
    int surrounds = 0;
    // Counting over both areas shows that the surround was made once. AREA=2 picks its owner, not
    // the 3 in the section's name.
    for (TYRNMapArea* area : {first, second})
      for (int i = 0; i < area->GetChildCount(); ++i) surrounds += area->GetChild(i)->IsA("SRDSurround") ? 1 : 0;
    EXPECT_EQ(surrounds, 1);
    EXPECT_NE(dynamic_cast<FakeSurround*>(second->GetNamedChild("Surround")), nullptr) << "area 2 has the surround";

    EXPECT_EQ(map->GetVectorLayerCount(), 1) << "without REPCODE no layer; broken ones none";
    EXPECT_NE(LayerNamed(map, "Roads"), nullptr) << "a vector layer keeps its reserved name";
    EXPECT_EQ(LayerNamed(map, "Mine"), nullptr);
    auto* grey = dynamic_cast<TYRNMapRGBLayer*>(LayerNamed(map, "LayerImage_0"));
    ASSERT_NE(grey, nullptr) << "a raster's reserved name gives way to its number";
    EXPECT_EQ(grey->GetArea(), second);
    // CHANNEL1=FILE1:2 is the one channel given, and the same image object must sit on the three
    // ports.
    TYRNObject* red = grey->FindPort("RedImage")->GetObject();
    EXPECT_NE(red, nullptr);
    EXPECT_EQ(grey->FindPort("GreenImage")->GetObject(), red);
    EXPECT_EQ(grey->FindPort("BlueImage")->GetObject(), red);
    EXPECT_EQ(LayerNamed(map, "LayerImage_1"), nullptr) << "channel 5 of 2 makes no layer";
    // A class raster with a style table is drawn by its classes.
    auto* classes = dynamic_cast<TYRNMapThematicLayer*>(LayerNamed(map, "LayerImage_3"));
    ASSERT_NE(classes, nullptr);
    ASSERT_NE(classes->GetRST(0), nullptr);
    // The style table is attached to the layer but not shown to the user as an item of its own.
    EXPECT_EQ(classes->GetRST(0)->IsUserVisible(), 0);
    EXPECT_NE(classes->FindPort("PCTImage")->GetObject(), nullptr);

    const std::vector<std::string> texts = PostedTexts();
    for (const char* part : {"File for vector layer not found", "Segment for vector layer not found",
                             "Unable to access Area for vector layer", "Unable to read raster layer"})
      EXPECT_TRUE(Posted(texts, part)) << part;
    EXPECT_TRUE(Posted(texts, "Description : Read only\nChannel     : 1"));
    // The raster sections name files that were found, so their failures must be reported as
    // reading errors instead.
    EXPECT_FALSE(Posted(texts, "File for raster layer not found"));

    // Saved with the project and read back: an ordinary map with the same
    // areas and layers.
    std::unique_ptr<PTNSubTree> tree(map->SerializeTree());
    ASSERT_NE(tree, nullptr);
    auto* back = dynamic_cast<TYRNMap*>(GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), project));
    ASSERT_NE(back, nullptr);
    // The saved tree carries the plain class name, so reading it back needs neither the MAH file
    // nor its loader.
    EXPECT_STREQ(back->GetClassName(), "TYRNMap");
    EXPECT_EQ(back->GetAreaCount(), 2);
    EXPECT_EQ(back->GetVectorLayerCount(), 1);
    // Both maps go while the project still exists, and the pump clears the events they leave.
    back->DestroyNow();
    map->DestroyNow();
    Pump();
  }
}

TEST(MahMap, AFileOfEverySectionOpensThroughTheProjectLoader) {
  // Format registrations, the home directory and the installed hooks are process-wide, so a
  // separate process keeps them away from other tests.
  IN_FRESH_PROCESS([] { LoadEverySection(); });
}

}  // namespace
}  // namespace mahmap_test
