// Text typed on the map from the user's side: the program started on an
// image with a layer of texts in a native file, the viewer's New Text tool
// button pressed, a click in the view, "Road 7" and Return typed, all
// through the X server (XTEST). The text shows in the view where the click
// was, and the file read by a process that never showed it holds the text
// shape.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/openlayers.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/registration.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/tkvlut.h"
#include "base/xom/dispatcher.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedtext.h"
#include "cv/editing/textgui.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/splash.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "shapefilefixture.h"
#include "testsupport.h"
#include "toolbutton.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

// Last: Xlib's macros would clash with the names above.
#include "xtestclick.h"

namespace textmodeend_test {
namespace {

bool OnXServer() {
  const char* backEnd = std::getenv("ZYQ_NW_BACKEND");
  return backEnd && std::string(backEnd) == "x11";
}

// A native file of one empty layer with the fields a text layer keeps.
std::string WriteTextFile(const std::string& folder, int* segment) {
  const std::string path = folder + "/texts.zyq";
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  EXPECT_NE(fp, nullptr);
  if (!fp) return path;
  GDBLayer_t* layer = GDBCreateLayer(fp, "Texts", "D", "");
  GDBSetLayerType(layer, 5);
  GDBAddField(layer, "TextString", GDB_FIELD_STRING, nullptr);
  GDBAddField(layer, "REPCode", GDB_FIELD_STRING, nullptr);
  GDBAddField(layer, "Angle", GDB_FIELD_DOUBLE, nullptr);
  *segment = GDBLayer2Segment(layer);
  GDBClose(fp);
  return path;
}

// The folder both fresh processes of the case share: each is started by
// the test's own process, whose id names it.
std::string SharedFolder() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/textmodeend-" + std::to_string(getppid());
  mkdir(folder.c_str(), 0700);
  return folder;
}

TEST(TextModeEndToEnd, NewTextAClickAndTypingShowTheTextAndPutItInTheFile) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string held = SharedFolder() + "/anchor.txt";
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    ASSERT_NE(programstart::StartOnNewImage(dir, 64, 64, 3), nullptr);
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    TYRNProject* project = ViewerProject();
    TYRNMap* map = ViewerCurrentMap();
    ASSERT_NE(map, nullptr);
    int segment = 0;
    const std::string path = WriteTextFile(SharedFolder(), &segment);
    TYRNMapVectorLayer* layer = shapefilefixture::ShowLayer(project, map, map->GetCurrentArea(), path, segment);
    GDBLayer_t* data = layer->GetGDBLayer();
    GDBSetTextField(data, "TextString");
    LUTSetRepCodeField(data, "REPCode");
    GDBSetAngleField(data, "Angle");
    // A text style in the layer's table, drawn yellow on the black image.
    OMXInitFont();
    const char* font = nullptr;
    for (OMXFont_t* f = OMXGetFirstFont(); f && !font; f = OMXGetNextFont(f))
      if (f->kind == OMX_FONT_SYSTEM) font = f->name;
    ASSERT_NE(font, nullptr) << "no system font";
    OMXColor2_t yellow{};
    yellow.space = OMX_RGB;
    yellow.c.byte[0] = yellow.c.byte[1] = 255;
    // A style table of the map, which the text editing tools show.
    auto* table = dynamic_cast<RST*>(map->FindRSTById(map->NewRST(1, 0, 1)));
    ASSERT_NE(table, nullptr);
    table->CreateGroup("Texts", 1, 0);
    ASSERT_NE(table->CreateDefaultREPStyle("road", 1, -1, 0), nullptr);
    table->AddPart(table->GetREPCodeByKey("road"), REPCreateVectorTextPart(1, &yellow, font, 40, nullptr), 0);
    layer->SetRST(table);
    ASSERT_EQ(layer->GetActiveRST(), table);
    project->SetActiveObject(layer);
    TYRNViewWindow* viewer = ViewerWindow();
    ASSERT_TRUE(programstart::PumpUntil([viewer] {
      return NWTestNativeWindow(static_cast<NWHWND>(viewer->GetToolkitWindow()->GetNTVElement())) != 0 &&
             viewer->GetView() && !viewer->GetView()->IsRasterSizePending();
    }));
    programstart::Settle();

    Display* peer = XOpenDisplay(nullptr);
    ASSERT_NE(peer, nullptr);
    YXTButcon* button = ToolButton("NewText");
    ASSERT_NE(button, nullptr) << "no New Text button";
    NWPoint at{button->GetXOff() + button->GetXSize() / 2, button->GetYOff() + button->GetYSize() / 2};
    NWClientToScreen(static_cast<NWHWND>(button->GetBar()->GetPixmap()->GetNTVElement()), &at);
    programstart::Pause();
    ClickThroughServer(peer, at.x, at.y);
    ASSERT_TRUE(programstart::PumpUntil([viewer] {
      PEDMode* mode = viewer->GetEditMachine() ? viewer->GetEditMachine()->GetCurrentMode() : nullptr;
      return mode && !strcmp(mode->GetClassName(), "PEDText");
    })) << "the button started no text mode";
    // The text editing tools come up with the table's text style picked,
    // its size shown, and the style taken for the texts to come.
    auto* manager = dynamic_cast<TextMgr*>(viewer->GetNamedChild("TextEditingManager"));
    ASSERT_NE(manager, nullptr);
    TextGui* panel = manager->GetPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(programstart::PumpUntil([panel, manager] {
      return panel->GetWindow() && panel->GetSelectedCount() == 1 && manager->GetRepCode() == "road";
    })) << "no text editing tools with the text style picked: "
        << manager->LastMessage();
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Text Editing Tools");
    EXPECT_STREQ(panel->GetSizeLabel()->GetText(), "40.000");
    EXPECT_STREQ(panel->GetAlignmentLabel()->GetText(), "Left");
    // Moved aside, as a user would, so that the view takes the click.
    panel->GetWindow()->Move(900, 0);
    programstart::Settle();
    TYRNWUXView* view = viewer->GetView();
    auto* hwnd = static_cast<NWHWND>(view->GetPixmap()->GetNTVElement());
    const int clickX = view->GetPixmap()->GetXSize() / 3, clickY = view->GetPixmap()->GetYSize() / 2;
    // Around the click and right of it, where the text shape is drawn.
    auto region = [&] {
      std::vector<uint32_t> pixels;
      for (int y = clickY - 40; y <= clickY + 6; ++y)
        for (int x = clickX - 6; x < clickX + 120; ++x)
          pixels.push_back(x >= 0 && y >= 0 && x < view->GetPixmap()->GetXSize() ? NWTestWindowPixel(hwnd, x, y) : 0);
      return pixels;
    };
    const std::vector<uint32_t> before = region();
    NWPoint place{clickX, clickY};
    NWClientToScreen(hwnd, &place);
    programstart::Pause();
    ClickThroughServer(peer, place.x, place.y);
    ASSERT_TRUE(programstart::PumpUntil([data] { return GDBGetNumShapes(data) == 1; })) << "the click made no text";
    const int id = GDBGetFirst(data);
    TypeThroughServer(peer, "Road 7");
    KeyThroughServer(peer, XK_Return);
    ASSERT_TRUE(programstart::PumpUntil([layer, id] {
      const char* t = layer->GetShapeText(id);
      return t && std::string(t).rfind("Road 7", 0) == 0;
    })) << "typed: "
        << (layer->GetShapeText(id) ? layer->GetShapeText(id) : "(none)");
    programstart::Settle();
    SendFullRefreshRequest(view);
    programstart::Settle();
    const std::vector<uint32_t> after = region();
    int ink = 0;
    for (size_t i = 0; i < after.size(); ++i) ink += after[i] != before[i];
    EXPECT_GT(ink, 4) << "nothing new shows where the click was";
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(data, id, &count);
    ASSERT_EQ(count, 1);
    std::ofstream(held) << std::to_string(v[0].x) << " " << std::to_string(v[0].y) << "\n";
    XCloseDisplay(peer);
    EXPECT_EQ(layer->Commit(), 1);
    // Closed as when the program ends, which writes the file out; the
    // case's own style table is not offered for saving.
    table->SetModifiedFlag(0);
    project->DestroyNow();
    programstart::Settle();
  });
  // The file as a process that never showed it reads it.
  IN_FRESH_PROCESS([] {
    ALLRegister();
    const std::string folder = SharedFolder();
    const std::string held = folder + "/anchor.txt";
    FILE* fp = GDBOpen((folder + "/texts.zyq").c_str(), "r");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* gdb = GDBGetLayer(fp, GDBSegNext(fp, GDB_SEG_VECTOR, 0));
    ASSERT_NE(gdb, nullptr);
    ASSERT_EQ(GDBGetNumShapes(gdb), 1);
    const int id = GDBGetFirst(gdb);
    const int field = GDBGetFieldIndex(gdb, "TextString");
    GDBSetTextField(gdb, "TextString");
    ASSERT_GE(field, 0);
    const char* text = GDBGetText(gdb, id);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text).substr(0, 6), "Road 7");
    double x = 0, y = 0;
    std::ifstream(held) >> x >> y;
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(gdb, id, &count);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(v[0].x, x, 1e-5);
    EXPECT_NEAR(v[0].y, y, 1e-5);
    GDBClose(fp);
    std::remove((folder + "/texts.zyq").c_str());
    std::remove(held.c_str());
    rmdir(folder.c_str());
  });
}

}  // namespace
}  // namespace textmodeend_test
