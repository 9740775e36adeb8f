// Scripts over the application's project, maps, areas, layers, raster
// export and tree widgets.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/omxrst/mapscale.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/gdidevice.h"
#include "gearkit/wuutil.h"
#include "slvorn/vorndialogs.h"
#include "slvorn/vornmap.h"
#include "slvorn/vornsymbols.h"
#include "vornrun.h"
#include "wux/yxt/yxttree.h"

namespace vornmap_test {

namespace {

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

int Id(const char* name) {
  AddSymbolName(name, 0);
  return FindSymbolId(name);
}

// The ground extents as the area keeps them, into an XYRange.
VORNNode* Ground(int, VORNNode** argv) {
  const ANCRect rect = static_cast<TYRNMapArea*>(argv[0]->value.pointer.address)->GetGroundRect();
  auto* range = static_cast<double*>(argv[1]->value.pointer.address);
  range[0] = rect.x0;
  range[1] = rect.y0;
  range[2] = rect.x1;
  range[3] = rect.y1;
  return nullptr;
}
// The enhancement type an RGB layer was last given.
VORNNode* Enhancement(int, VORNNode** argv) {
  auto* layer = dynamic_cast<TYRNMapRGBLayer*>(static_cast<TYRNObject*>(argv[0]->value.pointer.address));
  return NewNumberValue(layer->GetRequestedEnhancement());
}

// An application with its map model, a project of it reachable from
// scripts as zzP, and an image of three 20 x 10 channels.
struct Maps : vorntest::InFolder {
  void SetUp() override {
    InFolder::SetUp();
    image = dir.file("img.zyq");
  }
  // In the case's own process: the classes, globals and the application
  // the registration takes in must not reach the other suites' cases.
  void Start() {
    WUEnsureDispatcher();
    IDBRegister();
    app = new TKVApp("Test", 1, gArgv);
    former = SetTKVApp(app);
    TKVAppInstallProjectHooks();
    TKVAppInstallMapModel();
    RegisterMapIntrinsics();
    project = app->GetProject(1);
    vorntest::SessionPointer("zzP", Id("TYRNProject"), 1, static_cast<TYRNObject*>(project));
    vorntest::SessionPointer("zzApp", Id("TKVApp"), 1, static_cast<TYRNObject*>(app));
    AddIntrinsic("zzGround", Ground, "RR");
    AddIntrinsic("zzEnhancement", Enhancement, "R");
    AddIntrinsic("zzTyped", vorntest::PointerTypeProbe, "R");
    vorntest::SessionPointer("zzOne", VT_DOUBLE, 1, one);
    FILE* fp = IDBCreate(image.c_str(), 20, 10, 0, 0, 0, 3, "BAND");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    std::vector<float> pixels(200);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<float>(i);
    for (int c = 1; c <= 3; ++c) GDBRealChanIO(fp, 1, 0, 0, 20, 10, pixels.data(), 20, 10, 1, &c);
    GDBClose(fp);
  }
  void Stop() {
    vorntest::CloseScriptFiles();
    SetTKVApp(former);
    app->DestroyNow();
  }
  TKVApp* app = nullptr;
  TKVApp* former = nullptr;
  TYRNProject* project = nullptr;
  std::string image;
  double one[1] = {0};
};

const char* kMapArea =
    "LOCAL TYRNMap PTR m\nLOCAL TYRNMapArea PTR a\nm = zzP.CreateMap(\"Sheet\")\nCALL m.SetPaperSize(200, "
    "100)\na = m.CreateArea(\"Main\")\n";

// A script makes a map with an area and a grey layer over a channel, saves
// the project; the file read back holds the map, its area and the layer.
TEST_F(Maps, ScriptBuildsAMapAndTheSavedProjectReadsBack) {
  IN_FRESH_PROCESS([&] {
    Start();
    const std::string text =
        std::string(kMapArea) + "LOCAL TYRNMapRGBLayer PTR l\nLOCAL f\nf = DBOpen(\"" + image +
        "\", \"r\")\nl = CreateTYRNMapGreyLayer(\"Elevation\", f, 1)\nCALL m.AddLayer(l, a)\n"
        "CALL zzP.WriteToFile(\"" +
        dir.file("saved.gpr") +
        "\")\nPRINT m.GetPaperXSize(), \" \", m.GetPaperYSize(), \" \", a.GetDescription(), \" \", "
        "l.GetDescription(), \" \", l.IsGreyLayer(), \" \", m.GetDefaultArea().GetName()\n";
    std::string error;
    EXPECT_EQ(Printed(text, &error), "200 100 Main Elevation 1 Main\n");
    EXPECT_EQ(error, "");
    const std::string saved = ReadAll(dir.file("saved.gpr"));
    for (const char* part :
         {"(TYRNMap SubTree", "\"Sheet\"", "(TYRNMapArea SubTree", "\"Main\"", "TYRNMapRGBLayer", "\"Elevation\""})
      EXPECT_NE(saved.find(part), std::string::npos) << part << " in\n" << saved;

    const Case cases[] = {
        {"LOCAL TYRNProject PTR pj\nLOCAL TYRNMap PTR mp\npj = ReadTYRNProjectFile(\"@/saved.gpr\")\nmp = "
         "pj.GetDefaultMap()\nPRINT mp.GetName(), \" \", mp.GetPaperXSize(), \" \", mp.GetDefaultArea().GetName()",
         "Sheet 200 Main\n", ""},
        {"PRINT zzTyped(ReadTYRNProjectFile(\"@/none.gpr\"))", "TYRNObject/0\n", ""},
    };
    CheckIn(cases, sizeof cases / sizeof cases[0]);
    Stop();
  });
}

// Scripts see the application's current project as theProject, and the
// variable follows the application when a new project replaces it.
TEST_F(Maps, TheProjectIsTheApplicationsCurrentProject) {
  IN_FRESH_PROCESS([&] {
    Start();
    project->SetName("First", nullptr);
    const Case first[] = {{"PRINT theProject.GetName()", "First\n", ""}};
    CheckIn(first, 1);
    // A project made under the application becomes its current one.
    auto* second = new TYRNProject(app, "Second");
    ASSERT_EQ(app->GetProject(0), second);
    const Case next[] = {{"PRINT theProject.GetName()", "Second\n", ""}};
    CheckIn(next, 1);
    Stop();
  });
}

// The area's methods and their error returns.
TEST_F(Maps, AreaCoordinatesAnchorsAndTheirErrors) {
  IN_FRESH_PROCESS([&] {
    Start();
    const std::string p = kMapArea;
    std::vector<std::string> texts;
    texts.reserve(16);
    auto T = [&texts](std::string text) { return texts.emplace_back(std::move(text)).c_str(); };
    const Case cases[] = {
        {T(p + "LOCAL XYRange r\nCALL a.SetGeoULLR(10, 50, 30, 20)\nCALL zzGround(a, r)\nPRINT r.XMin, \" \", "
               "r.YMin, \" \", r.XMax, \" \", r.YMax"),
         "10 20 30 50\n", ""},
        {T(p + "LOCAL Vertex V\nCALL a.SetGeoULLR(10, 50, 30, 20)\nCALL a.GetAnchorCoord(\"bottomright\", V)\n"
               "PRINT V.X, \" \", V.Y"),
         "30 20\n", ""},
        {T(p + "LOCAL Vertex V\nV.X = 7\nCALL a.GetAnchorCoord(\"Centre\", V)"), "",
         "E608:Unknown anchor id:Centre.  Use one of\nTopLeft, TopCentre, TopRight, MiddleLeft, MiddleCentre,\n"
         "MiddleRight, BottomLeft, BottomCentre or BottomRight.\n"},
        {T(p + "LOCAL DOUBLE x[2]\nLOCAL DOUBLE y[3]\nCALL a.PaperToGeoref(x, y, 3)"), "",
         "E608:TYRNMapArea.PaperToGeoref() ... X argument\n has only 2 entries, while count is 3.\n"},
        {T(p + "LOCAL DOUBLE x[3]\nLOCAL DOUBLE y[2]\nCALL a.GeorefToPaper(x, y, 3)"), "",
         "E608:TYRNMapArea.GeorefToPaper() ... Y argument\n has only 2 entries, while count is 3.\n"},
        {T(p + "PRINT a.PaperToGeoref(zzOne, zzOne, 0)"), "1\n", ""},
        {T(p + "CALL a.SetScale(25000)\nPRINT a.GetScale()"), "25000\n", ""},
        {T(p + "CALL zzApp.GetCursorGeorefPosition(zzOne)"), "",
         "E608:TYRNMap.GetCursorGeorefPosition() ... XY argument\n has only 1 entries but requires 2.\n"},
        {T(p + "PRINT zzP.GetFileLayers(1, \"nosuch\")"), "",
         "E608:Unrecognised segment type `nosuch' in GetFileLayers().\n"},
        {T(p + "LOCAL f\nf = DBOpen(\"" + std::string("@/img.zyq") +
           "\", \"r\")\nPRINT zzP.GetFileLayers(f, "
           "\"nosuch\")"),
         "", "E608:Unrecognised segment type `nosuch' in GetFileLayers().\n"},
        {"PRINT JRCurrentViewChanged, \" \", FMRFileClosed, \" \", JRWysiwygModified", "2810 2823 2844\n", ""},
    };
    CheckIn(cases, sizeof cases / sizeof cases[0]);
    Stop();
  });
}

// Each render method writes the format it names, at a resolution that
// keeps the page within 25600 dots; an old file of that name goes first.
// The files are read by an outside reader.
TEST_F(Maps, RasterExportWritesTheNamedFormat) {
  IN_FRESH_PROCESS([&] {
    Start();
    ALLRegister();
    GDIRegisterDevices();
    struct Render {
      const char* method;
      const char* file;
      const char* format;
    };
    // 200 x 100 mm at 10 dpi: 78.7 x 39.4 dots, each rounded up to a
    // multiple of 8.
    const Render renders[] = {
        {"RenderFileToBITMAP", "out.bmp", "80 40 BMP3"},
        {"RenderFileToJPEG", "out.jpg", "80 40 JPEG"},
    };
    for (const Render& r : renders) {
      const std::string path = dir.file(r.file);
      WriteFile(path, "old");
      std::string error;
      Printed(std::string(kMapArea) + "LOCAL TYRNExportRaster PTR x\nx = m.CreateExportRaster()\nCALL x." + r.method +
                  "(\"" + path + "\", 10)\n",
              &error);
      EXPECT_EQ(error, "") << r.method;
      const std::string seen = CommandOutput("identify -format '%w %h %m' " + ShellWord(path));
      EXPECT_EQ(seen, r.format) << r.method;
    }
    const std::string none = dir.file("none.rtl");
    Printed(std::string(kMapArea) +
            "LOCAL TYRNExportRaster PTR x\nx = m.CreateExportRaster()\nCALL "
            "x.RenderFileToHPRTL(\"" +
            none + "\", 10)\n");
    EXPECT_EQ(ReadAll(none), "");
    Stop();
  });
}

// 1000 dpi on a map 1000 mm wide would be 39370 dots: the page is written
// 25600 dots wide.
TEST_F(Maps, RasterExportLowersTheResolutionOfAWidePage) {
  IN_FRESH_PROCESS([&] {
    Start();
    ALLRegister();
    GDIRegisterDevices();
    const std::string path = dir.file("wide.bmp");
    std::string error;
    Printed(
        "LOCAL TYRNMap PTR m\nLOCAL TYRNExportRaster PTR x\nm = zzP.CreateMap(\"Wide\")\nCALL "
        "m.SetPaperSize(1000, 2)\nx = m.CreateExportRaster()\nCALL x.RenderFileToBITMAP(\"" +
            path + "\", 1000)\n",
        &error);
    EXPECT_EQ(error, "");
    const std::string info = CommandOutput("gdalinfo " + ShellWord(path));
    EXPECT_NE(info.find("Driver: BMP/"), std::string::npos) << info;
    EXPECT_NE(info.find("Size is 25600, "), std::string::npos) << info;
    Stop();
  });
}

// A map layer's flags and priority, the RGB layer's enhancement words,
// and the channels an RGB layer is refused for.
TEST_F(Maps, LayerMethodsEnhancementsAndMissingChannels) {
  IN_FRESH_PROCESS([&] {
    Start();
    const std::string p = "LOCAL TYRNMapRGBLayer PTR ly\nLOCAL f\nf = DBOpen(\"@/img.zyq\", \"r\")\n";
    std::vector<std::string> texts;
    texts.reserve(8);
    auto T = [&texts](std::string text) { return texts.emplace_back(std::move(text)).c_str(); };
    const Case cases[] = {
        {T(p + "ly = CreateTYRNMapRGBLayer(\"Colour\", f, 1, 2, 3)\nCALL ly.SetPriority(7)\nCALL "
               "ly.SetDisplayable(0)\nCALL ly.SetEditable(1)\nPRINT ly.GetPriority(), ly.IsDisplayable(), "
               "ly.IsEditable(), ly.IsGreyLayer()"),
         "7010\n", ""},
        {T(p + "ly = CreateTYRNMapRGBLayer(\"Colour\", f, 1, 5, 9)"), "",
         "E609:Channel 5 is not a valid channel on\n@/img.zyq.\n"},
        {T(p + "ly = CreateTYRNMapGreyLayer(\"Empty\")\nPRINT ly.IsGreyLayer(), \" \", ly.GetName()"), "1 Empty\n", ""},
        {T(p + "ly = CreateTYRNMapGreyLayer(\"Grey\", f, 2)\nCALL ly.Enhance(\"darken\")\nPRINT "
               "zzEnhancement(ly)"),
         "23\n", ""},
        {T(p + "ly = CreateTYRNMapGreyLayer(\"Grey\", f, 2)\nPRINT zzEnhancement(ly)\nCALL ly.Enhance(\"glow\")"),
         "-1\n",
         "E608:TYRNMapRGBLayer.Enhance() called with unknown enhancement\ntype `glow'.  Should be one of LINEAR, "
         "EQUALIZATION, ROOT,\nINVERSION, SQUARE, ADAPTIVE, NORMALIZATION, DEFAULT,\nLESSCONTRAST, MORECONTRAST, "
         "BRIGHTEN, DARKEN.\n"},
    };
    CheckIn(cases, sizeof cases / sizeof cases[0]);
    Stop();
  });
}

// The PCT, bitmap and vector layers a script makes over a file's layers,
// the empty ones made by name alone, and the layers the file lacks.
TEST_F(Maps, PCTBitmapAndVectorLayersAndTheirMissingLayers) {
  IN_FRESH_PROCESS([&] {
    Start();
    const std::string p = "LOCAL TYRNMapLayer PTR ly\nLOCAL f\nf = DBOpen(\"@/img.zyq\", \"r\")\n";
    std::vector<std::string> texts;
    texts.reserve(8);
    auto T = [&texts](std::string text) { return texts.emplace_back(std::move(text)).c_str(); };
    const Case cases[] = {
        {T(p + "PRINT zzTyped(CreateTYRNMapPCTLayer(\"Classes\", f, 3))\nly = CreateTYRNMapPCTLayer(\"Classes\", f, "
               "3)\nPRINT ly.GetName(), \" \", ly.GetDescription()"),
         "TYRNMapPCTLayer/1\nClasses Classes\n", ""},
        {T(p + "ly = CreateTYRNMapPCTLayer(\"Classes\", f, 4)"), "",
         "E609:Channel 4 is not a valid channel on\n@/img.zyq.\n"},
        {T(p + "ly = CreateTYRNMapBitmapLayer(\"Mask\", f, 1)"), "",
         "E609:Channel 1 is not a valid channel on\n@/img.zyq.\n"},
        {T(p + "ly = CreateTYRNMapVectorLayer(\"Roads\", f, 2)"), "",
         "E609:Segment 2 is not a valid vector layer on\n@/img.zyq.\n"},
        {T(p + "PRINT zzTyped(CreateTYRNMapVectorLayer(\"Roads\"))\nPRINT zzTyped(CreateTYRNMapBitmapLayer(\"Mask\"))\n"
               "PRINT zzTyped(CreateTYRNMapPCTLayer(\"Classes\"))\nly = CreateTYRNMapVectorLayer(\"Roads\")\nPRINT "
               "ly.GetName()"),
         "TYRNMapVectorLayer/1\nTYRNMapBitmapLayer/1\nTYRNMapPCTLayer/1\nRoads\n", ""},
        {T(p + "ly = CreateTYRNMapVectorLayer(\"Roads\", 99, 1)"), "",
         "E608:Expecting file specifier as argument 2 of CreateTYRNMapVectorLayer().\n"},
    };
    CheckIn(cases, sizeof cases / sizeof cases[0]);
    Stop();
  });
}

// Dereference lets go of the port's "Uses" link to its object and
// Reference takes it again, across scripts; an object the port made for
// itself goes once the port lets go of it.
TEST_F(Maps, PortReferenceKeepsItsObjectAndDereferenceReleasesIt) {
  IN_FRESH_PROCESS([&] {
    Start();
    auto* layer = new TYRNMapRGBLayer();
    auto* port = dynamic_cast<TYRNMapLayerPort*>(layer->GetNamedChild("PixelOperator"));
    ASSERT_NE(port, nullptr);
    auto* op = new TYRNObject(port, "Operator");
    ASSERT_EQ(port->SetObject(op), 1);
    static int destroyed;
    destroyed = 0;
    op->AddCallback(
        WObjectDestroyEvent::Code, [](XOMEvent*) { ++destroyed; }, EvImmediate, nullptr, nullptr);
    vorntest::SessionPointer("zzLayer", Id("TYRNMapRGBLayer"), 1, static_cast<TYRNObject*>(layer));
    const std::string p = "LOCAL TYRNMapLayerPort PTR pt\npt = zzLayer.GetPortRef(\"PixelOperator\")\n";
    EXPECT_EQ(Printed(p + "CALL pt.Dereference()\nPRINT pt.IsSet()\n"), "1\n");
    EXPECT_FALSE(op->IsReferenced());
    EXPECT_EQ(Printed(p + "CALL pt.Reference()\nCALL pt.Reference()\n"), "");
    EXPECT_TRUE(op->IsReferenced());
    EXPECT_EQ(destroyed, 0);
    // Released and let go by the port, the object goes.
    EXPECT_EQ(Printed(p + "CALL pt.Dereference()\n"), "");
    ASSERT_EQ(port->SetObject(nullptr), 1);
    EXPECT_EQ(destroyed, 1);
    layer->DestroyNow();
    Stop();
  });
}

// Tree items: their text, children and the modifier words of Select.
TEST_F(Maps, TreeItemsAndSelectWords) {
  IN_FRESH_PROCESS([&] {
    Start();
    RegisterWUXIntrinsics();
    RegisterTreeItemIntrinsics();
    auto* tree = new YXTTree(static_cast<WUXParent*>(nullptr), "Tree");
    auto* root = new YXTTreeItem(tree, "Root");
    new YXTTreeItem(root, "First");
    new YXTTreeItem(root, "Second");
    vorntest::SessionPointer("zzTree", Id("YXTTree"), 1, static_cast<XOMEvObject*>(tree));
    const Case cases[] = {
        {"LOCAL YXTTreeItem PTR it\nit = zzTree.GetRoot()\nPRINT it.GetText(), \" \", it.GetCount(), \" \", "
         "it.GetItem(1).GetText()",
         "Root 2 Second\n", ""},
        {"LOCAL YXTTreeItem PTR it\nit = zzTree.GetRoot().GetItem(2)\nPRINT zzTyped(it)\nPRINT it.GetCount()",
         "YXTTreeItem/1\n",
         "E608:Attempt to reference field GetCount from structure of type YXTTreeItem\nthrough a NULL PTR.\n"},
        {"CALL zzTree.GetRoot().GetItem(0).SetChecked(1)\nPRINT zzTree.GetRoot().GetItem(0).IsChecked(), "
         "zzTree.GetRoot().GetItem(1).IsChecked()",
         "10\n", ""},
        {"CALL zzTree.GetRoot().GetItem(0).Select(\"shift\")", "", ""},
        {"CALL zzTree.GetRoot().GetItem(0).Select(\"ALT\")", "", "E607:Unexpected argument\n"},
    };
    Check(cases, sizeof cases / sizeof cases[0]);
    tree->DestroyNow();
    Stop();
  });
}

TEST(ArrowHeadingNames, TheTablesEndWithNull) {
  EXPECT_STREQ(ArrowHeadingAngleName(4), "Custom");
  EXPECT_EQ(ArrowHeadingAngleName(5), nullptr);
  EXPECT_STREQ(ArrowHeadingAlignmentName(5), "Vertical Centre");
  EXPECT_EQ(ArrowHeadingAlignmentName(6), nullptr);
  EXPECT_EQ(ArrowHeadingAlignmentName(-1), nullptr);
}

}  // namespace

}  // namespace vornmap_test
