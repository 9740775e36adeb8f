// The cube viewer as the program opens it from the viewer's "CubeViewer"
// command on an RGB layer: one window per layer, the background at the
// corners and the layer's image on the top face of what OpenGL drew, the
// texture-size question, and an excavation value out of range.
#include "cv/rastertools/cubeviewer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/render/objects/tyrnlut.h"
#include "cubekit/gl3dexcube.h"
#include "cubekit/glviewer.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/panels/colorselect.h"
#include "cv/panels/layerchooser.h"
#include "cv/panels/layerselect.h"
#include "cv/printing/cubeexport.h"
#include "cv/printing/exportpanel.h"
#include "cv/rastertools/pcteditor.h"
#include "gearkit/wpref.h"
#include "panels/elementsearch.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/glpixmap.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/opengl.h"
#include "wux/scrollbar.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"

namespace cubeviewer_test {

namespace {

// A 200 x 150 file of three 8-bit channels: red on the left half, blue on
// the right, no green.
std::string MakeScene(const TempDir& dir) {
  const std::string path = dir.file("scene.zyq");
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 200, 150, 3, 1, "BAND");
  if (!fp) return "";
  std::vector<uint8_t> line(200 * 3);
  for (int x = 0; x < 200; ++x) {
    line[x * 3] = x < 100 ? 255 : 0;
    line[x * 3 + 2] = x < 100 ? 0 : 255;
  }
  const int chans[3] = {1, 2, 3};
  for (int y = 0; y < 150; ++y) GDBByteChanIO(fp, 1, 0, y, 200, 1, line.data(), 200, 1, 3, chans);
  GDBClose(fp);
  return path;
}

void Command(const char* name, TYRNObject* target) {
  if (TYRNAction* action = FindAction(name)) action->Invoke(target, 0, nullptr);
  programstart::Settle();
}

int Viewers(TYRNObject* layer) {
  int n = 0;
  for (int i = 0; i < layer->GetChildCount(); ++i) n += dynamic_cast<TYRNCubeViewer*>(layer->GetChild(i)) != nullptr;
  return n;
}

uint32_t At(const WUXImage* image, int x, int y) {
  const size_t i = static_cast<size_t>(y) * image->GetXSize() + x;
  return (uint32_t(image->GetRedData()[i]) << 16) | (uint32_t(image->GetGreenData()[i]) << 8) | image->GetBlueData()[i];
}

// What the layer's tables make of a red, green and blue value.
uint32_t Coloured(TYRNMapRGBLayer* layer, int r, int g, int b) {
  const char* names[3] = {"RedLUT", "GreenLUT", "BlueLUT"};
  const int values[3] = {r, g, b};
  uint32_t rgb = 0;
  for (int c = 0; c < 3; ++c) {
    TYRNMapLayerPort* port = layer->FindPort(names[c]);
    TYRNLUT* lut = TYRNCubeViewer::AsLUT(port ? port->GetObject() : nullptr);
    int v = lut ? static_cast<int>(lut->LookUp(values[c])) : values[c];
    rgb = (rgb << 8) | uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  return rgb;
}

std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}

int Answer(WUXDisplay*, WUXDialogType, const char* title, char** lines, char** buttons, int) {
  std::string text = title ? title : "";
  for (char** l = lines; l && *l; ++l) text += std::string("|") + *l;
  for (char** b = buttons; b && *b; ++b) text += std::string("|") + *b;
  Shown().push_back(text);
  return 2;
}

// A button of the mouse over the display: pressed, moved or released at a
// point of the display (y downwards), as the toolkit reports it.
template <class Event>
void Mouse(TYRNCubeViewer* viewer, int button, int x, int y) {
  auto* event = new Event(nullptr);
  event->button = button;
  event->x = x;
  event->y = y;
  viewer->GetDisplayPixmap()->SendEvent(event);
}

void Tool(TYRNCubeViewer* viewer, int index) { viewer->GetTool(index)->SendEvent(new YXTButconSelectEvent(nullptr)); }

// The viewer opened by the command on a new scene; null when it did not
// open.
TYRNCubeViewer* OpenOnScene(const TempDir& dir, TYRNMapRGBLayer** shown = nullptr) {
  const std::string scene = MakeScene(dir);
  if (scene.empty() || !programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", scene)) return nullptr;
  TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
  if (!layer) return nullptr;
  if (shown) *shown = layer;
  Command("CubeViewer", layer);
  return dynamic_cast<TYRNCubeViewer*>(layer->GetNamedChild("TYRNCubeViewer"));
}

// The colour drawn at a point of the top face (fractions of its width and
// depth), as the display shows it now.
uint32_t TopFace(TYRNCubeViewer* viewer, double fx, double fy) {
  WUXGLPixmap* display = viewer->GetDisplayPixmap();
  const int w = display->GetXSize(), h = display->GetYSize();
  viewer->Draw();
  std::unique_ptr<WUXImage> image(display->GetImage(WUXImagePacked, 0, 0, w, h));
  GL3DExCube* cube = viewer->GetCube();
  double ox, oy, oz, wx, wy, wz;
  cube->GetOrigin(&ox, &oy, &oz);
  display->MakeCurrent();
  viewer->GetViewer()->ModelToWindow(ox + fx * cube->GetXSize(), oy + fy * cube->GetYSize(), oz + cube->GetZSize(), &wx,
                                     &wy, &wz);
  const int px = static_cast<int>(wx), py = h - 1 - static_cast<int>(wy);
  if (!image || px < 0 || px >= w || py < 0 || py >= h) return 0xff000000u;
  return At(image.get(), px, py);
}

bool Grey(uint32_t rgb) { return (rgb >> 16) == ((rgb >> 8) & 0xff) && ((rgb >> 8) & 0xff) == (rgb & 0xff); }

void Select(WUXElement* entry) {
  ASSERT_NE(entry, nullptr);
  entry->SendEvent(new WUXSelectEvent);
  programstart::Settle();
}

}  // namespace

// A file of one band gives a flat cube; its longest side is 1.
TEST(CubeViewerProgram, OneBandGivesAFlatCube) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("flat.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 64, 32, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    Command("CubeViewer", layer);
    auto* viewer = dynamic_cast<TYRNCubeViewer*>(layer->GetNamedChild("TYRNCubeViewer"));
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->IsOpened());
    EXPECT_EQ(viewer->GetCube()->GetXSize(), 1.0);
    EXPECT_EQ(viewer->GetCube()->GetYSize(), 0.5);
    EXPECT_EQ(viewer->GetCube()->GetZSize(), 1.0 / 64);
  });
}

TEST(CubeViewerProgram, DragsTheSecondButtonAndTheZoomWindowsReturn) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNCubeViewer* viewer = OpenOnScene(dir);
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    ASSERT_NE(viewer, nullptr);
    GL3DViewer* camera = viewer->GetViewer();
    double a0, b0, a, b;
    camera->GetRotate(&a0, &b0);
    // A second button during a rotation cancels it at the release.
    Tool(viewer, 6);
    ASSERT_EQ(viewer->GetTransformMode(), TYRNCubeViewer::kRotate);
    Mouse<WUXButtonPressEvent>(viewer, 1, 100, 100);
    Mouse<WUXButtonMotionEvent>(viewer, 1, 160, 140);
    camera->GetRotate(&a, &b);
    EXPECT_NE(a, a0);
    Mouse<WUXButtonPressEvent>(viewer, 3, 160, 140);
    Mouse<WUXButtonReleaseEvent>(viewer, 1, 160, 140);
    camera->GetRotate(&a, &b);
    EXPECT_EQ(a, a0);
    EXPECT_EQ(b, b0);
    Mouse<WUXButtonReleaseEvent>(viewer, 3, 160, 140);
    // Without the second button the turn stays.
    Mouse<WUXButtonPressEvent>(viewer, 1, 100, 100);
    Mouse<WUXButtonMotionEvent>(viewer, 1, 160, 140);
    Mouse<WUXButtonReleaseEvent>(viewer, 1, 160, 140);
    camera->GetRotate(&a, &b);
    EXPECT_NE(a, a0);
    EXPECT_EQ(viewer->GetTransformMode(), TYRNCubeViewer::kRotate);

    // A zoom window of one pixel changes nothing and ends the tool.
    const double zoom = camera->GetZoom();
    Tool(viewer, 1);
    ASSERT_EQ(viewer->GetTransformMode(), TYRNCubeViewer::kZoomWindow);
    Mouse<WUXButtonPressEvent>(viewer, 1, 200, 200);
    Mouse<WUXButtonMotionEvent>(viewer, 1, 201, 201);
    Mouse<WUXButtonReleaseEvent>(viewer, 1, 201, 201);
    EXPECT_EQ(camera->GetZoom(), zoom);
    EXPECT_EQ(viewer->GetTransformMode(), TYRNCubeViewer::kNone);
    // A real one zooms in; a right click then returns once.
    Tool(viewer, 1);
    Mouse<WUXButtonPressEvent>(viewer, 1, 100, 100);
    Mouse<WUXButtonMotionEvent>(viewer, 1, 228, 196);
    Mouse<WUXButtonReleaseEvent>(viewer, 1, 228, 196);
    EXPECT_NEAR(camera->GetZoom(), zoom * 512 / 128, 1e-9);
    Mouse<WUXButtonPressEvent>(viewer, 3, 10, 10);
    EXPECT_NEAR(camera->GetZoom(), zoom, 1e-12);
    camera->Zoom(2, 1);
    Mouse<WUXButtonPressEvent>(viewer, 3, 10, 10);
    EXPECT_NEAR(camera->GetZoom(), 2 * zoom, 1e-12);

    // The excavated zone seen with X and Y flipped, as the viewer opens.
    GL3DExCube* cube = viewer->GetCube();
    ASSERT_TRUE(cube->GetFlip(1) && cube->GetFlip(0) && !cube->GetFlip(2));
    viewer->SetFaceView(6);
    camera->GetRotate(&a, &b);
    EXPECT_EQ(a, 360 - 45);
    EXPECT_EQ(b, 360 - 315);
  });
}

TEST(CubeViewerProgram, MenuCommandsKeepOneColourPanelAndHideTheImageLayer) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMapRGBLayer* layer = nullptr;
    TYRNCubeViewer* viewer = OpenOnScene(dir, &layer);
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    ASSERT_NE(viewer, nullptr);
    WUXElement* background = viewer->GetMenuEntry("BackgroundColorMI");
    ASSERT_NE(background, nullptr);
    background->SendEvent(new WUXSelectEvent);
    ColorPanel* panel = viewer->GetColorPanel();
    ASSERT_NE(panel, nullptr);
    background->SendEvent(new WUXSelectEvent);
    EXPECT_EQ(viewer->GetColorPanel(), panel);
    int panels = 0;
    for (int i = 0; i < viewer->GetChildCount(); ++i)
      panels += viewer->GetChild(i)->GetNameRef() &&
                std::string(viewer->GetChild(i)->GetNameRef()) == "TYRNCubeViewer:BackgroundColorP";
    EXPECT_EQ(panels, 1);

    // Without the image layer the top face shows the first band in the
    // sides' colours, no longer the layer's red.
    auto* box = dynamic_cast<WUXCheckBox*>(viewer->GetMenuEntry("ImageLayerCB"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetPressed());
    box->SetPressed(0, 1);
    EXPECT_FALSE(viewer->GetCube()->IsImageLayerShown());
    box->SetPressed(1, 1);
    EXPECT_TRUE(viewer->GetCube()->IsImageLayerShown());
    viewer->GetMenuEntry("ZoomInMI")->SendEvent(new WUXSelectEvent);
    EXPECT_NEAR(viewer->GetViewer()->GetZoom(), 1.2, 1e-12);
    viewer->GetMenuEntry("Zoom200MI")->SendEvent(new WUXSelectEvent);
    EXPECT_NEAR(viewer->GetViewer()->GetZoom(), 2 * viewer->GetViewer()->Get100PercentZoom(), 1e-12);
    viewer->GetMenuEntry("ExitMI")->SendEvent(new WUXSelectEvent);
    programstart::Settle();
    EXPECT_EQ(Viewers(layer), 0);
  });
}

TEST(CubeViewerProgram, TheCommandOpensOneWindowShowingTheLayerOnTheTopFace) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string scene = MakeScene(dir);
    ASSERT_FALSE(scene.empty());
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", scene));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    // The red gun's table, as an enhancement leaves it: halves the values.
    TYRNMapLayerPort* port = layer->FindPort("RedLUT");
    ASSERT_NE(port, nullptr);
    auto* red = new TYRNLUT(port, "RedLUT");
    TYRNLUTEntry half[2] = {TYRNLUTEntry(0, 0), TYRNLUTEntry(255, 128)};
    red->SetEntries(2, half);
    port->SetObject(red);
    Command("CubeViewer", layer);
    auto* viewer = dynamic_cast<TYRNCubeViewer*>(layer->GetNamedChild("TYRNCubeViewer"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->IsOpened());
    EXPECT_STREQ(WPrefFetch("TextureSize"), "Auto");  // a missing size is written
    YXTButcon* rotate = viewer->GetTool(6)->FindButcon(viewer->GetViewBar());
    ASSERT_NE(rotate, nullptr);
    EXPECT_GT(rotate->GetXSize(), 0);
    Command("CubeViewer", layer);
    EXPECT_EQ(Viewers(layer), 1);
    EXPECT_EQ(layer->GetNamedChild("TYRNCubeViewer"), viewer);
    ASSERT_TRUE(viewer->IsOpened());

    WUXGLPixmap* display = viewer->GetDisplayPixmap();
    ASSERT_TRUE(display && display->IsRealized());
    const int w = display->GetXSize(), h = display->GetYSize();
    viewer->Draw();
    std::unique_ptr<WUXImage> image(display->GetImage(WUXImagePacked, 0, 0, w, h));
    ASSERT_TRUE(image);
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) EXPECT_EQ(At(image.get(), x, y), 0u);
    // Points of the top face over the left (red) and right (blue) halves,
    // where the viewer puts them in the window.
    GL3DExCube* cube = viewer->GetCube();
    double ox, oy, oz;
    cube->GetOrigin(&ox, &oy, &oz);
    const double top = oz + cube->GetZSize();
    struct Case {
      double fx;
      uint32_t rgb;
    } cases[] = {{0.25, Coloured(layer, 255, 0, 0)}, {0.75, Coloured(layer, 0, 0, 255)}};
    ASSERT_NE(cases[0].rgb, cases[1].rgb);
    for (const Case& c : cases) {
      double wx, wy, wz;
      display->MakeCurrent();
      viewer->GetViewer()->ModelToWindow(ox + c.fx * cube->GetXSize(), oy + 0.8 * cube->GetYSize(), top, &wx, &wy, &wz);
      const int px = static_cast<int>(wx), py = h - 1 - static_cast<int>(wy);
      ASSERT_TRUE(px >= 0 && px < w && py >= 0 && py < h) << px << ", " << py;
      EXPECT_EQ(At(image.get(), px, py), c.rgb) << "at " << c.fx;
    }
    EXPECT_EQ(cases[0].rgb >> 16, 128u);
    // Editing the layer's red table in the main viewer recolours the top
    // face at once: red now shows as nothing.
    ASSERT_EQ(TYRNCubeViewer::AsLUT(port->GetObject()), red);
    TYRNLUTEntry dark[2] = {TYRNLUTEntry(0, 0), TYRNLUTEntry(255, 0)};
    red->SetEntries(2, dark);
    programstart::Settle();
    viewer->Draw();
    std::unique_ptr<WUXImage> after(display->GetImage(WUXImagePacked, 0, 0, w, h));
    double wx, wy, wz;
    display->MakeCurrent();
    viewer->GetViewer()->ModelToWindow(ox + 0.25 * cube->GetXSize(), oy + 0.8 * cube->GetYSize(), top, &wx, &wy, &wz);
    EXPECT_EQ(At(after.get(), static_cast<int>(wx), h - 1 - static_cast<int>(wy)), Coloured(layer, 255, 0, 0));
    EXPECT_EQ(Coloured(layer, 255, 0, 0) >> 16, 0u);
  });
}

TEST(CubeViewerProgram, AValueOutsideTheExcavationRangeIsRefusedAndTheSizeQuestionCanSayNo) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string scene = MakeScene(dir);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", scene));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    Command("CubeViewer", layer);
    auto* viewer = dynamic_cast<TYRNCubeViewer*>(layer->GetNamedChild("TYRNCubeViewer"));
    ASSERT_NE(viewer, nullptr);
    WUXTextField* z = viewer->GetExcavateField(2);
    ASSERT_NE(z, nullptr);
    EXPECT_STREQ(z->GetText(), "1");
    WUXDialogShower former = WUXSetDialogShower(Answer);
    z->SetText("9999", 1);
    EXPECT_EQ(Shown(), std::vector<std::string>({"Illegal Value|Value outside the acceptable range!|Ok"}));
    EXPECT_STREQ(z->GetText(), "1");
    EXPECT_NEAR(viewer->GetCube()->GetExcavate(2), 1.0 / 3, 1e-12);

    // A window of 3000 x 1000 does not fit a texture of 1024: the viewer
    // asks, and "No" leaves no viewer.
    Shown().clear();
    WPrefSet("TextureSize", "1024");
    const int window[4] = {0, 0, 3000, 1000};
    EXPECT_EQ(TYRNCubeViewer::Open(nullptr, layer, window, 0, nullptr, nullptr, 0), nullptr);
    programstart::Settle();
    WUXSetDialogShower(former);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find("subsampling rate of 3 and 1 will be applied"), std::string::npos) << Shown()[0];
    EXPECT_EQ(Viewers(layer), 0);
  });
}

// The sides' table is that of a hidden pseudo-colour layer over the cube's
// values: "Edit PCT ..." opens the table editor on it, and what the editor
// does recolours the sides (seen on the top face without the image layer).
TEST(CubeViewerProgram, TheSidesTableIsEditedAndLoadedThroughItsTemporaryLayer) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNCubeViewer* viewer = OpenOnScene(dir);
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    ASSERT_NE(viewer, nullptr);
    TYRNMapPCTLayer* sides = viewer->GetSidesLayer();
    ASSERT_NE(sides, nullptr);
    EXPECT_STREQ(sides->GetDescription(), "Temporary PCT Layer");
    EXPECT_FALSE(sides->IsDisplayable());
    EXPECT_FALSE(sides->IsUserVisible());
    ASSERT_NE(viewer->GetEditBar(), nullptr);
    EXPECT_NE(viewer->GetPCTTool()->FindButcon(viewer->GetEditBar()), nullptr);
    EXPECT_NE(viewer->GetSaveTool()->FindButcon(viewer->GetFileBar()), nullptr);

    auto* box = dynamic_cast<WUXCheckBox*>(viewer->GetMenuEntry("ImageLayerCB"));
    ASSERT_NE(box, nullptr);
    box->SetPressed(0, 1);
    // The red half of the first band is at the top of the stretch, the
    // blue half at its bottom: the smooth ramp's white and black ends.
    EXPECT_EQ(TopFace(viewer, 0.25, 0.8), 0xffffffu);
    EXPECT_EQ(TopFace(viewer, 0.75, 0.8), 0u);

    Select(viewer->GetMenuEntry("PCTMI"));
    auto* editor = dynamic_cast<PCTEditPanel*>(sides->GetNamedChild("PCTEditor"));
    ASSERT_NE(editor, nullptr);
    // The top entry typed red in the editor's table.
    const int row = editor->RowOfValue(255);
    editor->EditCell(3, row, "0");
    editor->EditCell(4, row, "0");
    programstart::Settle();
    EXPECT_EQ(TopFace(viewer, 0.25, 0.8), 0xff0000u);
    EXPECT_EQ(TopFace(viewer, 0.75, 0.8), 0u);
    editor->Close();
    programstart::Settle();

    // A loaded table replaces the sides' colours and is the one the
    // temporary layer (and so the editor) holds from then on.
    TYRNPCT loaded(nullptr, "Loaded");
    loaded.SetKnownPCT(kSteppedPCT, 0, 510);
    Select(viewer->GetMenuEntry("LoadPCTMI"));
    auto* panel = dynamic_cast<TYRNLayerSelectPanel*>(viewer->GetNamedChild("LoadPCTPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Select PCT Layer");
    Select(viewer->GetMenuEntry("LoadPCTMI"));
    EXPECT_EQ(viewer->GetNamedChild("LoadPCTPanel"), panel);
    panel->Popdown();
    programstart::Settle();
    EXPECT_EQ(viewer->GetNamedChild("LoadPCTPanel"), nullptr);
    viewer->SetLoadedPCT(&loaded);
    const uint32_t top = TopFace(viewer, 0.25, 0.8);
    unsigned char r, g, b;
    int visible;
    loaded.LookUp(255, &r, &g, &b, &visible, nullptr);
    EXPECT_EQ(top, (uint32_t(r) << 16) | (uint32_t(g) << 8) | b);
    EXPECT_FALSE(Grey(top)) << std::hex << top;
    EXPECT_NE(TYRNCubeViewer::AsPCT(sides->FindPort("PCT")->GetObject()), nullptr);
    EXPECT_EQ(sides->GetPCT(), TYRNCubeViewer::AsPCT(sides->FindPort("PCT")->GetObject()));

    // Closing the viewer takes the temporary layer with it.
    TYRNProject* project = TYRNGetCurrentProject();
    ASSERT_NE(project, nullptr);
    auto temporary = [&] {
      int n = 0;
      for (int i = 0; i < project->GetChildCount(); ++i)
        if (auto* l = dynamic_cast<TYRNMapPCTLayer*>(project->GetChild(i)))
          n += l->GetDescription() && std::string(l->GetDescription()) == "Temporary PCT Layer";
      return n;
    };
    EXPECT_EQ(temporary(), 1);
    Select(viewer->GetMenuEntry("ExitMI"));
    EXPECT_EQ(temporary(), 0);
  });
}

// "Export image ..." writes what the display shows; an outside reader
// finds the same pixels in the bitmap.
TEST(CubeViewerProgram, ExportImageWritesTheDisplayAsABitmap) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNCubeViewer* viewer = OpenOnScene(dir);
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    ASSERT_NE(viewer, nullptr);
    Select(viewer->GetMenuEntry("SaveMI"));
    TKVExportPanel* panel = TKVCubeExportPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Export Image");
    EXPECT_EQ(panel->GetManager()->FormatCount(), 3);
    ASSERT_STREQ(panel->GetManager()->GetExtension(), "bmp");
    const std::string file = dir.file("cube view.bmp");
    panel->GetFileField()->SetText(file.c_str(), 0);
    panel->Ok();
    programstart::Settle();
    EXPECT_EQ(TKVCubeExportPanel(), nullptr) << "the panel goes when it pops down";

    WUXGLPixmap* display = viewer->GetDisplayPixmap();
    const int w = display->GetXSize(), h = display->GetYSize();
    viewer->Draw();
    std::unique_ptr<WUXImage> image(display->GetImage(WUXImagePacked, 0, 0, w, h));
    ASSERT_TRUE(image);
    const std::string raw = dir.file("raw.bin");
    const std::string out = GdalPython(dir, "d = gdal.Open(" + ShellWord(file) +
                                                ")\nprint(d.RasterXSize, d.RasterYSize, d.RasterCount)\n"
                                                "open(" +
                                                ShellWord(raw) +
                                                ", 'wb').write(d.ReadRaster(band_list=[1, 2, 3], "
                                                "buf_pixel_space=3, buf_line_space=3 * d.RasterXSize, "
                                                "buf_band_space=1))\n");
    ASSERT_EQ(out, std::to_string(w) + " " + std::to_string(h) + " 3\n");
    const std::string bytes = ReadFile(raw);
    ASSERT_EQ(bytes.size(), size_t(w) * h * 3);
    int differing = 0, drawn = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = (size_t(y) * w + x) * 3;
        const uint32_t written =
            (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        differing += written != At(image.get(), x, y);
        drawn += written != 0;
      }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, w * h / 20) << "the cube is in the picture";
  });
}

// The wheel moves the planes picked under the pointer, or those whose box
// is pressed; the slider, the field and the excavation move together.
TEST(CubeViewerProgram, TheWheelMovesThePickedOrChosenPlanes) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNCubeViewer* viewer = OpenOnScene(dir);
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    ASSERT_NE(viewer, nullptr);
    GL3DExCube* cube = viewer->GetCube();
    const int planes[3] = {1, 0, 2};
    const int sizes[3] = {200, 150, 3};
    auto excavated = [&](int axis) { return cube->GetExcavate(planes[axis]) * sizes[axis]; };
    for (int axis = 0; axis < 3; ++axis) {
      ASSERT_NE(viewer->GetSlider(axis), nullptr);
      EXPECT_EQ(viewer->GetSlider(axis)->GetValue(), sizes[axis] / 2);
      EXPECT_EQ(viewer->GetSlider(axis)->GetMax(), sizes[axis]);
    }
    auto wheel = [&](int towards) {
      auto* event = new WUXMouseWheelMotionEvent;
      event->direction = towards;
      viewer->GetDisplayPixmap()->SendEvent(event);
    };
    // No box and nothing picked: the wheel moves nothing.
    wheel(0);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(excavated(axis), sizes[axis] / 2, 1e-9) << axis;

    // A click off the cube picks no plane.
    Mouse<WUXButtonPressEvent>(viewer, 1, 2, 2);
    Mouse<WUXButtonReleaseEvent>(viewer, 1, 2, 2);
    EXPECT_EQ(viewer->GetPickFlags(), 0);
    // A click on the excavated corner picks the planes bordering it there.
    double ox, oy, oz, wx, wy, wz;
    cube->GetOrigin(&ox, &oy, &oz);
    WUXGLPixmap* display = viewer->GetDisplayPixmap();
    const int h = display->GetYSize();
    int picked = 0;
    for (double f : {0.55, 0.6, 0.7, 0.8, 0.9}) {
      display->MakeCurrent();
      viewer->GetViewer()->ModelToWindow(ox + f * cube->GetXSize(), oy + f * cube->GetYSize(),
                                         oz + cube->GetExcavate(2) * cube->GetZSize(), &wx, &wy, &wz);
      viewer->PickExcavationPlanes(static_cast<int>(wx), static_cast<int>(wy));
      if ((picked = viewer->GetPickFlags()) != 0) break;
    }
    (void)h;
    ASSERT_NE(picked, 0);
    double before[3];
    for (int axis = 0; axis < 3; ++axis) before[axis] = excavated(axis);
    wheel(1);  // a notch towards the user
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_NEAR(excavated(axis), before[axis] - ((picked >> axis) & 1), 1e-9) << "axis " << axis;

    // A pressed box wins over the pick: only Z moves, and its field shows
    // the new value.
    auto* zBox = dynamic_cast<WUXCheckBox*>(viewer->GetWheelBox(2));
    ASSERT_NE(zBox, nullptr);
    zBox->SetPressed(1, 0);
    for (int axis = 0; axis < 3; ++axis) before[axis] = excavated(axis);
    wheel(0);
    EXPECT_NEAR(excavated(0), before[0], 1e-9);
    EXPECT_NEAR(excavated(1), before[1], 1e-9);
    EXPECT_NEAR(excavated(2), before[2] + 1, 1e-9);
    EXPECT_EQ(std::string(viewer->GetExcavateField(2)->GetText()), std::to_string(int(before[2] + 1)));
    // Past the end the slider stops at its maximum.
    wheel(0);
    wheel(0);
    EXPECT_NEAR(excavated(2), 3, 1e-9);
    EXPECT_STREQ(viewer->GetExcavateField(2)->GetText(), "3");
  });
}

// Pointing the layer's red gun at another channel reads the image plane
// again: its left half, red in the file, shows the blue channel's nothing;
// a viewer on a window of the file keeps to that window.
TEST(CubeViewerProgram, AChannelChangeOfTheLayerRebuildsTheImagePlane) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNMapRGBLayer* layer = nullptr;
    TYRNCubeViewer* viewer = OpenOnScene(dir, &layer);
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(TopFace(viewer, 0.25, 0.8), Coloured(layer, 255, 0, 0));
    TYRNObject* blue = layer->FindPort("BlueImage")->GetObject();
    ASSERT_NE(blue, nullptr);
    layer->FindPort("RedImage")->SetObject(blue);
    programstart::Settle();
    ASSERT_TRUE(viewer->IsOpened());
    EXPECT_EQ(TopFace(viewer, 0.25, 0.8), Coloured(layer, 0, 0, 0));
    EXPECT_EQ(TopFace(viewer, 0.75, 0.8), Coloured(layer, 255, 0, 255));

    // A viewer on a window of the file reads the same window again: the
    // right (blue) half stays the whole top face.
    layer->FindPort("RedImage")->SetObject(layer->FindPort("GreenImage")->GetObject());
    const int window[4] = {100, 0, 100, 150};
    viewer = TYRNCubeViewer::Open(nullptr, layer, window, 0, nullptr, nullptr, 0);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(TopFace(viewer, 0.25, 0.8), Coloured(layer, 0, 0, 255));
    layer->FindPort("RedImage")->SetObject(blue);
    programstart::Settle();
    EXPECT_EQ(TopFace(viewer, 0.25, 0.8), Coloured(layer, 255, 0, 255));
  });
}

// The pop-up menus' entries: zoom presets of the one-to-one zoom and the
// face views.
TEST(CubeViewerProgram, PopupEntriesZoomAndTurnToAFace) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNCubeViewer* viewer = OpenOnScene(dir);
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    ASSERT_NE(viewer, nullptr);
    GL3DViewer* camera = viewer->GetViewer();
    for (auto [name, factor] : {std::pair{"Zoom50PI", 0.5}, {"Zoom400PI", 4.0}}) {
      Select(viewer->GetPopupEntry(name));
      EXPECT_NEAR(camera->GetZoom(), factor * camera->Get100PercentZoom(), 1e-12) << name;
    }
    struct Case {
      const char* name;
      double a, b;
    } cases[] = {{"TopFacePI", 0, 0}, {"BottomFacePI", 180, 0}, {"LeftFacePI", 270, 90}, {"BackFacePI", 270, 180}};
    for (const Case& c : cases) {
      Select(viewer->GetPopupEntry(c.name));
      double a, b;
      camera->GetRotate(&a, &b);
      EXPECT_EQ(a, c.a) << c.name;
      EXPECT_EQ(b, c.b) << c.name;
    }
  });
}

// "Load PCT ..." offers the pseudo-colour tables of the open files; the one
// chosen colours the sides: the red half, at the top of the stretch, takes
// the table's last colour.
TEST(CubeViewerProgram, LoadPCTColoursTheSidesWithTheChosenTable) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string scene = MakeScene(dir);
    ASSERT_FALSE(scene.empty());
    FILE* fp = GDBOpen(scene.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    const int segment = GDBSegCreate(fp, "GREENTOP", "Green at the top", GDB_SEG_PCT);
    ASSERT_GT(segment, 0);
    uint8_t table[768];
    for (int v = 0; v < 256; ++v) table[v] = table[256 + v] = table[512 + v] = 10;
    table[256 + 255] = 200;
    table[255] = table[512 + 255] = 0;
    GDBPctIO(fp, 1, segment, table);
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", scene));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    Command("CubeViewer", layer);
    auto* viewer = dynamic_cast<TYRNCubeViewer*>(layer->GetNamedChild("TYRNCubeViewer"));
    ASSERT_NE(viewer, nullptr);
    dynamic_cast<WUXCheckBox*>(viewer->GetMenuEntry("ImageLayerCB"))->SetPressed(0, 1);
    EXPECT_EQ(TopFace(viewer, 0.25, 0.8), 0xffffffu);

    Select(viewer->GetMenuEntry("LoadPCTMI"));
    auto* panel = dynamic_cast<TYRNLayerSelectPanel*>(viewer->GetNamedChild("LoadPCTPanel"));
    ASSERT_NE(panel, nullptr);
    panel->GetChooser()->SetFileName(scene.c_str());
    ASSERT_NE(panel->GetLayer(), nullptr) << panel->GetChooser()->GetLayerName();
    Select(FindBelow(panel->GetWindow(), "OkB"));
    EXPECT_EQ(viewer->GetNamedChild("LoadPCTPanel"), nullptr) << "the panel goes with OK";
    EXPECT_EQ(TopFace(viewer, 0.25, 0.8), 0x00c800u);
    EXPECT_EQ(TopFace(viewer, 0.75, 0.8), 0x0a0a0au);
  });
}

}  // namespace cubeviewer_test
