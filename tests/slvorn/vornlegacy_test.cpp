// Scripts over the legacy image layer: a context with two planes and its
// image window, the vector data loaded into it, the window's georeference,
// the launchers and the preference list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuutil.h"
#include "slvorn/vornlegacy.h"
#include "slvorn/vornsymbols.h"
#include "vornrun.h"

namespace vornlegacy_test {

namespace {

int Id(const char* name) {
  AddSymbolName(name, 0);
  return FindSymbolId(name);
}

// A context "Scene" of two 512 x 512 planes whose primary window shows
// plane 1 in red and plane 2 in green and blue; zzC and zzW to scripts.
struct Legacy : vorntest::InFolder {
  void Start() {
    WUEnsureDispatcher();
    ALLRegister();
    RegisterLegacyWindowIntrinsics();
    context = CreateNamedContext("Scene", 512, 512, 2);
    window = new ImageWindow_t;
    ImageWindowInit(window, "SceneW", 512, 512);
    context->imageWindow = window;
    TieImageToGun(window, context->planes[0], nullptr, 1);
    TieImageToGun(window, context->planes[1], nullptr, 2);
    TieImageToGun(window, context->planes[1], nullptr, 3);
    vorntest::SessionPointer("zzC", Id("Context_t"), 1, static_cast<XOMEvObject*>(context));
    vorntest::SessionPointer("zzW", Id("ImageWindow_t"), 1, static_cast<XOMEvObject*>(window));
    vorntest::SessionPointer("zzInfo", VT_GeoInfo, 1, info);
    AddIntrinsic("zzTyped", vorntest::PointerTypeProbe, "R");
    AddIntrinsic(
        "zzShown", [](int, VORNNode**) { return NewNumberValue(double(gWindow->vecData.size())); }, "");
    gWindow = window;
  }
  static inline ImageWindow_t* gWindow = nullptr;
  // A file of one line of ten vertices; the script text that loads it
  // into the context and puts its shape's id twice into ids.
  std::string LoadLines() {
    const std::string path = dir.file("lines.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    if (!fp) return "";
    GDBLayer_t* layer = GDBCreateLayer(fp, "Lines", "Lines", "");
    std::vector<GDBVertex> line;
    for (int i = 0; i < 10; ++i) line.push_back({1.0 + i * 0.5, 1.0 + i * 0.25, 0});
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, 10, line.data());
    const int segment = layer->nSegment;
    GDBClose(fp);
    return "LOCAL f\nLOCAL INTEGER ids[2]\nf = DBOpen(\"@/lines.zyq\", \"r\")\nCALL zzC.LoadVector(f, " +
           std::to_string(segment) + ")\nids[1] = " + std::to_string(id) + "\nids[2] = ids[1]\n";
  }
  Context_t* context = nullptr;
  ImageWindow_t* window = nullptr;
  double info[64] = {};
};

const char* kXSize = "E608:The window x-size divided by the view x-size must be a power of 2 in SetView().\n";

// The view's width must divide the window's by a power of two; the view
// must lie in the image; a zoom level is a power of two up to 128 or 0,
// the whole image, and a new one centres the view on the cursor.
TEST_F(Legacy, ViewAndZoomLevels) {
  IN_FRESH_PROCESS([&] {
    Start();
    struct View {
      const char* call;
      const char* error;
      XOMRect view;
    } const views[] = {
        {"SetView(0, 0, 128, 128)", "", XOMRect(0, 0, 128, 128)},
        {"SetView(0, 0, 96, 128)", kXSize, XOMRect(0, 0, 128, 128)},
        {"SetView(0, 0, 48, 128)", kXSize, XOMRect(0, 0, 128, 128)},
        {"SetView(0, 0, 0, 128)", kXSize, XOMRect(0, 0, 128, 128)},
        {"SetView(0, 0, 128, 0)",
         "E608:The window y-size divided by the view y-size must be a power of 2 in SetView().\n",
         XOMRect(0, 0, 128, 128)},
        {"SetView(400, 0, 128, 128)", "E608:Invalid view rectangle specified in SetView().\n", XOMRect(0, 0, 128, 128)},
        {"SetView(0, 0, 512, 512)", "", XOMRect(0, 0, 512, 512)},
        {"SetZoom(3)", "E608:The zoom level must be one of 0, 1, 2, 4, 8, 16, 32, 64, or 128 in SetZoom().\n",
         XOMRect(0, 0, 512, 512)},
        {"SetZoom(256)", "E608:The zoom level must be one of 0, 1, 2, 4, 8, 16, 32, 64, or 128 in SetZoom().\n",
         XOMRect(0, 0, 512, 512)},
        {"SetZoom(1)", "", XOMRect(0, 0, 512, 512)},
        {"SetZoom(4)", "", XOMRect(136, 236, 128, 128)},
        {"SetZoom(0)", "", XOMRect(0, 0, 512, 512)},
    };
    window->cursor[0] = 200;
    window->cursor[1] = 300;
    for (const View& v : views) {
      std::string error;
      EXPECT_EQ(Printed(std::string("CALL zzW.") + v.call + "\n", &error), "") << v.call;
      EXPECT_EQ(error, v.error) << v.call;
      const XOMRect& r = window->view;
      EXPECT_TRUE(r.x == v.view.x && r.y == v.view.y && r.width == v.view.width && r.height == v.view.height)
          << v.call << ": " << r.x << " " << r.y << " " << r.width << " " << r.height;
    }
    const Case cases[] = {
        {"PRINT zzW.GetXSize(), \" \", zzW.GetYSize(), \" \", zzW.MoveCursor(200, 300), zzW.MoveCursor(7, 9), \" \", "
         "zzW.GetCursorX(), \" \", zzW.GetCursorY()",
         "512 512 01 7 9\n", ""},
    };
    Check(cases, sizeof cases / sizeof cases[0]);
  });
}

// Modes by name in any case: one plane modes show the red gun's plane on
// all three guns; a mapping names planes the context has, equal ones in
// black and white.
TEST_F(Legacy, ModesAndImageMappings) {
  IN_FRESH_PROCESS([&] {
    Start();
    const Case cases[] = {
        {"CALL zzW.SetMode(\"glow\")", "", "E600:Expecting one of RGB, PCT, BW, or OFF in SetMode().\n"},
        {"CALL zzW.SetImageMapping(1, 2, 3, zzC)", "",
         "E608:The specified image plane(s) are out of bounds in SetImageMapping().\n"},
        {"CALL zzW.SetImageMapping(1, 2, 2, 5)", "",
         "E607:Expecting memory location as argument 5 of ImageWindow_t.SetImageMapping()\n"},
        {"CALL zzW.SetImageMapping(2, 1, 1, zzC)\nPRINT zzW.GetMode()", "1\n", ""},
        {"CALL zzW.SetMode(\"pct\")\nPRINT zzW.GetMode()", "2\n", ""},
    };
    Check(cases, sizeof cases / sizeof cases[0]);
    EXPECT_EQ(window->guns[0], context->planes[1]);
    EXPECT_EQ(window->guns[1], context->planes[1]);
    EXPECT_EQ(window->guns[2], context->planes[1]);
    const Case bw[] = {
        {"CALL zzW.SetMode(\"BW\")\nCALL zzW.SetImageMapping(1, 1, 2, zzC)", "",
         "E608:In BW mode the red, green, and blue image planes should have the same value in SetImageMapping().\n"},
        {"CALL zzW.SetImageMapping(1, 1, 1)", "", "E608:Invalid context in SetImageMapping().\n"},
        {"CALL zzW.SetImageMapping(1, 1, 1, GetContext(\"nosuch\"))", "",
         "E608:Invalid context in SetImageMapping().\n"},
        {"CALL zzW.SetImageMapping(1, 1, 1, zzC)\nPRINT zzW.GetMode()", "3\n", ""},
    };
    Check(bw, sizeof bw / sizeof bw[0]);
    EXPECT_EQ(window->guns[2], context->planes[0]);
  });
}

// Vector data loaded into the context: selected by its place, its shape
// by id, and the current vertex clamped to the shape's vertices; untied,
// it is selected no more.
TEST_F(Legacy, VectorDataSelectionAndCurrentVertex) {
  IN_FRESH_PROCESS([&] {
    Start();
    const std::string p = LoadLines();
    std::vector<std::string> texts;
    texts.reserve(8);
    auto T = [&texts](std::string text) { return texts.emplace_back(std::move(text)).c_str(); };
    const Case cases[] = {
        {T(p + "PRINT zzC.GetSelectedLayer(), \" \", zzC.GetCurrentVertex(), \" \", zzTyped(zzC.GetVecData(1)), \" \", "
               "zzTyped(zzC.GetVecData(2))"),
         "-1 -1 XOMEvObject/1 XOMEvObject/0\n", ""},
        // A count past the buffer takes the ids the buffer holds.
        {T(p +
           "CALL zzC.SetSelectedLayer(1)\nCALL zzC.SetSelectedShapes(ids, 5)\nPRINT zzTyped(zzC.GetSelectedShapes())\n"
           "CALL zzC.SetCurrentVertex(4)\nCALL zzC.SetSelectedShapes(ids, 1)\nPRINT zzC.GetSelectedLayer(), \" \", "
           "zzTyped(zzC.GetSelectedShapes()), \" \", zzC.GetCurrentVertex()\nCALL zzC.SetCurrentVertex(99)\nPRINT "
           "zzC.GetCurrentVertex()\nCALL "
           "zzC.SetCurrentVertex(3)\nPRINT zzC.GetCurrentVertex()\nCALL zzC.SetCurrentVertex(0)\nPRINT "
           "zzC.GetCurrentVertex()"),
         "INTEGER/2\n1 INTEGER/1 0\n10\n3\n0\n", ""},
        {T(p + "CALL zzC.SetSelectedLayer(1)\nCALL zzC.UntieVecData(zzC.GetVecData(1))\nPRINT zzC.GetSelectedLayer(), "
               "\" \", zzTyped(zzC.GetSelectedShapes())\nCALL zzC.SetSelectedLayer(7)"),
         "-1 INTEGER/0\n", ""},
    };
    CheckIn(cases, sizeof cases / sizeof cases[0]);
    vorntest::CloseScriptFiles();
  });
}

// Vector data is shown in a window while tied to it, and listed by the
// context while tied to that.
TEST_F(Legacy, VectorDataTiesToTheWindowAndTheContext) {
  IN_FRESH_PROCESS([&] {
    Start();
    const Case cases[] = {
        {"LOCAL XOMEvObject PTR v\nv = zzC.GetVecData(1)\nPRINT zzShown()\nCALL zzW.UntieVecData(v)\nPRINT "
         "zzShown()\nCALL zzW.TieVecData(v)\nCALL zzW.TieVecData(v)\nPRINT zzShown()\nCALL zzC.UntieVecData(v)\nPRINT "
         "zzTyped(zzC.GetVecData(1))\nCALL zzC.TieVecData(v)\nPRINT zzTyped(zzC.GetVecData(1))",
         "1\n0\n1\nXOMEvObject/0\nXOMEvObject/1\n", ""},
    };
    const std::string text = LoadLines() + cases[0].text;
    const Case filled[] = {{text.c_str(), cases[0].printed, ""}};
    CheckIn(filled, 1);
    vorntest::CloseScriptFiles();
  });
}

// The window's georeference converts a point of two doubles in place;
// other arrays are refused. The window and context are found by name and
// by the context.
TEST_F(Legacy, GeoreferenceAndLookups) {
  IN_FRESH_PROCESS([&] {
    Start();
    SetGeorefUnits(window->georef, "METRE", nullptr);
    GeorefSetTransform(window->georef, 100, 2, 50, -2, 0, 0, 0);
    window->georef->lock = 1;
    const Case cases[] = {
        {"LOCAL DOUBLE xy[2]\nLOCAL Georef_t PTR g\ng = zzW.GetGeoref()\nxy[1] = 200\nxy[2] = 30\nCALL "
         "g.GeorefToData(xy)\nPRINT xy[1], \" \", xy[2]\nCALL g.DataToGeoref(xy)\nPRINT xy[1], \" \", xy[2]",
         "50 10\n200 30\n", ""},
        {"LOCAL DOUBLE xy[3]\nLOCAL Georef_t PTR g\ng = zzW.GetGeoref()\nCALL g.GeorefToData(xy)", "",
         "E600:Expecting array of double[2] in GeorefToData().\n"},
        {"LOCAL DOUBLE xy[1]\nLOCAL Georef_t PTR g\ng = zzW.GetGeoref()\nCALL g.DataToGeoref(xy)", "",
         "E600:Expecting array of double[2] in DataToGeoref().\n"},
        {"LOCAL GeoInfo gi\nCALL zzW.GetGeoInfo(gi)\nPRINT gi.Units, \" \", gi.ULX, \" \", gi.ULY, \" \", gi.LRX, \" "
         "\", "
         "gi.LRY",
         "METRE            100 50 1124 -974\n", ""},
        {"CALL zzW.GetGeoInfo(zzC)", "", "E600:Expecting GeoInfo structure in GetGeoInfo().\n"},
        {"CALL zzW.SetGeoInfo(zzC)", "", "E600:Expecting GeoInfo structure in SetGeoInfo().\n"},
        {"LOCAL Context_t PTR c\nLOCAL ImageWindow_t PTR w\nc = GetContext(\"scene\")\nw = c.GetIWindow()\nPRINT "
         "zzTyped(c), \" \", zzTyped(w), \" \", w.GetXSize(), \" \", zzTyped(GetContext(\"none\")), \" \", "
         "zzTyped(GetIWindowForPixmap(zzC))",
         "Context_t/1 ImageWindow_t/1 512 Context_t/1 ImageWindow_t/1\n", ""},
    };
    Check(cases, sizeof cases / sizeof cases[0]);
  });
}

// A channel of a file fills the plane it is loaded into, resampled to the
// plane's size from the whole channel or the part given.
TEST_F(Legacy, LoadImageFillsThePlane) {
  IN_FRESH_PROCESS([&] {
    Start();
    const std::string path = dir.file("four.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 4, 4, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    std::vector<float> pixels(16);
    for (int i = 0; i < 16; ++i) pixels[i] = static_cast<float>(10 * i);
    int channel = 1;
    GDBRealChanIO(fp, 1, 0, 0, 4, 4, pixels.data(), 4, 4, 1, &channel);
    GDBClose(fp);
    const Case cases[] = {
        {"LOCAL f\nf = DBOpen(\"@/four.zyq\", \"r\")\nCALL zzC.LoadImage(f, 1, 2)", "", ""},
    };
    CheckIn(cases, sizeof cases / sizeof cases[0]);
    const uint8_t* plane = context->planes[1]->pixels;
    EXPECT_EQ(plane[0], 0);
    EXPECT_EQ(plane[511], 30);
    EXPECT_EQ(plane[511 * 512 + 511], 150);
    EXPECT_EQ(context->planes[0]->pixels[511], 0) << "the other plane took the channel";
    const Case part[] = {
        {"LOCAL f\nf = DBOpen(\"@/four.zyq\", \"r\")\nCALL LoadContextImage(zzC, f, 1, 1, 2, 2, 2, 2)", "", ""},
    };
    CheckIn(part, 1);
    EXPECT_EQ(context->planes[0]->pixels[0], 100);
    EXPECT_EQ(context->planes[0]->pixels[511 * 512 + 511], 150);
    vorntest::CloseScriptFiles();
  });
}

// The launchers of windows and panels the program lacks answer none, the
// size manager wants its GeoInfo, the task panels' event codes are
// globals, and a repeated preference is walked value by value, repeated
// values included.
TEST_F(Legacy, LaunchersAndPreferences) {
  IN_FRESH_PROCESS([&] {
    Start();
    const Case cases[] = {
        {"PRINT zzTyped(LaunchFileViewer(\"x.zyq\")), \" \", zzTyped(QRLaunchTaskPanel(\"Ortho\")), \" \", "
         "QRRunEvent, \" \", QRFinishEvent, \" \", WRVecDataChange",
         "XOMEvObject/0 XOMEvObject/1 100 106 39\n", ""},
        {"PRINT zzTyped(CreateSizeManager(zzW, 10, 10, zzInfo)), \" \", GetSizeManagerXSize(zzW)", "XOMEvObject/0 0\n",
         ""},
        {"CALL CreateSizeManager(zzW, 10, 10, zzC)", "",
         "E600:Expecting GeoInfo structure in CreateSizeManager() call.\n"},
        {"CALL GetSizeManagerRegion(zzW, zzC)", "", "E600:Expecting GeoInfo structure in GetSizeManagerRegion().\n"},
        {"CALL WRKAddPreference(\"zzWalk\", \"a\")\nCALL WRKAddPreference(\"zzWalk\", \"b\")\nCALL "
         "WRKAddPreference(\"zzWalk\", \"a\")\nCALL WRKAddPreference(\"zzWalk\", \"c\")\nPRINT "
         "WRKGetPreference(\"zzWalk\"), WRKGetNextPreference(\"zzWalk\", \"a\"), WRKGetNextPreference(\"zzWalk\", "
         "\"b\"), WRKGetNextPreference(\"zzWalk\", \"A\"), \"/\", WRKGetNextPreference(\"zzWalk\", \"c\"), \"/\", "
         "WRKGetNextPreference(\"zzWalk\", \"q\"), \"/\", WRKGetNextPreference(\"zzWalk\", \"a\")",
         "abac///b\n", ""},
        {"CALL WRKSetPreference(\"zzOne\", \"x\")\nPRINT WRKGetPreference(\"zzOne\"), \"/\", "
         "WRKGetPreference(\"zzNone\"), \"/\"",
         "x//\n", ""},
    };
    Check(cases, sizeof cases / sizeof cases[0]);
  });
}

}  // namespace

}  // namespace vornlegacy_test
