// The program started on the build's sample image, as a user starts it:
// the viewer window shows the image once the first refresh completed. On
// the headless screen the pixels are checked against the file at 1:1; on
// an X server the window read back from the server must equal what the
// headless screen holds for the same start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/environment.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/initmanager.h"
#include "cv/shell/startup.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/mainview.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewwindowfactory.h"
#include "cv/viewer/viewzoomer.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wuutil.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttree.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace viewmilestone_test {

namespace {

const std::string kSample = std::string(ZYQ_TEST_SHARE) + "/sample/sample.zyq";

// What a test run needs the user to have chosen: no stretch, nearest
// resampling and a complete cursor set.
const char kPreferences[] =
    "DefaultEnhancement: 1\n"
    "ResampleMethod: Nearest\n"
    "CursorType: 0\n"
    "CursorSize: 13\n"
    "CursorUseColor: 1\n"
    "CursorRedColor: 0\n"
    "CursorGreenColor: 255\n"
    "CursorBlueColor: 0\n";

const uint32_t kSheetWhite = 0xFFFFFF;

struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0x00RRGGBB, rows from the top
};

// Runs the program's start-up in this process as its main does, without
// the endless loop; answers once a refresh has completed.
bool StartLikeTheProgram(const TempDir& dir, const char* preferences = kPreferences, const std::string& file = kSample,
                         void (*beforeStages)() = nullptr) {
  return programstart::StartLikeTheProgram(dir, preferences, file, beforeStages);
}

bool OnX11Screen() {
  const char* backend = getenv("ZYQ_NW_BACKEND");
  return backend && strcmp(backend, "x11") == 0;
}

TYRNWUXView* FindView(TYRNObject* object) {
  if (!object) return nullptr;
  if (auto* view = dynamic_cast<TYRNWUXView*>(object)) return view;
  for (int i = 0; i < object->GetChildCount(); ++i)
    if (TYRNWUXView* view = FindView(object->GetChild(i))) return view;
  return nullptr;
}

// The view of the viewer window the program opened for its project.
TYRNWUXView* ShownView() {
  TKVApp* app = GetTKVApp();
  if (!app) return nullptr;
  if (auto* view = dynamic_cast<TYRNWUXView*>(app->GetActiveWUXView())) return view;
  return FindView(app->GetProject(0));
}

// Pumps until the program's view has completed a refresh since its raster
// size was last set (the view keeps that flag until then) and nothing is
// queued up to the low queue, for at most a minute. The viewer window sizes
// itself to its pixmap on its realize, served from the low queue, which can
// come after the first refresh: until then the window has its first,
// larger size. The running program always has delayed work, so the
// dispatcher is run round by round rather than until it is idle.
TYRNWUXView* PumpUntilDrawn() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    NWTestPumpUntilIdle(1000);
    const int busy = gpoDispatcher->Dispatch(EvLow);
    TYRNWUXView* view = ShownView();
    if (!busy && view && !view->IsRasterSizePending()) return view;
    if (std::chrono::steady_clock::now() > end) return nullptr;
    if (!busy) gpoDispatcher->Dispatch(EvAllButLowest);
  }
}

// Starts the program without a display and answers its view once drawn;
// null, with the failure recorded, when it did not start or drew nothing.
TYRNWUXView* StartAndDraw(const TempDir& dir, const char* preferences = kPreferences) {
  unsetenv("DISPLAY");
  if (!StartLikeTheProgram(dir, preferences)) {
    ADD_FAILURE() << "the program did not start";
    return nullptr;
  }
  TYRNWUXView* view = PumpUntilDrawn();
  EXPECT_NE(view, nullptr) << "no view completed a refresh";
  return view;
}

NWHWND Hwnd(const WUXPixmap* pixmap) { return static_cast<NWHWND>(pixmap->GetNTVElement()); }

Picture PixmapPicture(const WUXPixmap* pixmap) {
  Picture p;
  NWRect r{};
  NWGetClientRect(Hwnd(pixmap), &r);
  p.w = r.right - r.left;
  p.h = r.bottom - r.top;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) p.px.push_back(NWTestWindowPixel(Hwnd(pixmap), x, y) & 0xFFFFFF);
  return p;
}

// The three channels of a native file, read through the data access layer.
std::vector<std::vector<uint8_t>> ReadChannels(const std::string& path, int* w, int* h) {
  std::vector<std::vector<uint8_t>> planes;
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) return planes;
  *w = GDBChanXSize(fp);
  *h = GDBChanYSize(fp);
  for (int c = 1; c <= 3; ++c) {
    std::vector<uint8_t> plane(static_cast<size_t>(*w) * *h);
    GDBByteChanIO(fp, 0, 0, 0, *w, *h, plane.data(), *w, *h, 1, &c);
    planes.push_back(plane);
  }
  GDBClose(fp);
  return planes;
}

// Where the sample image lies in the view's pixmap at 1:1: the area's
// corners in the view's raster, less the viewport's origin.
void ImageOriginInPixmap(TYRNWUXView* view, int fw, int fh, int* ox, int* oy) {
  TYRNMap* map = view->GetTYRNMap();
  ASSERT_NE(map, nullptr);
  TYRNMapArea* area = view->GetMapArea() ? view->GetMapArea() : map->GetCurrentArea();
  ASSERT_NE(area, nullptr);
  const ANCRect paper = area->GetPaperRect();
  TYRNViewLayer* viewLayer = view->GetViewLayerRef();
  ASSERT_NE(viewLayer, nullptr);
  double c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  viewLayer->MapToRaster(paper.x0, paper.y1, &c0, &r0);
  viewLayer->MapToRaster(paper.x1, paper.y0, &c1, &r1);
  EXPECT_NEAR(c1 - c0, fw, 1e-6);
  EXPECT_NEAR(r1 - r0, fh, 1e-6);
  const XOMRect viewport = view->GetViewport();
  // A view pixel shows the image pixel under its centre.
  *ox = static_cast<int>(std::ceil(c0 - 0.5)) - viewport.x;
  *oy = static_cast<int>(std::ceil(r0 - 0.5)) - viewport.y;
}

// The sample file and what the view shows of it once zoomed to 1:1.
struct OneToOne {
  std::vector<std::vector<uint8_t>> planes;
  int fw = 0, fh = 0;  // the file's size
  int ox = 0, oy = 0;  // its top-left corner in the pixmap
  Picture shown;
};

void ZoomOneToOneAndLook(TYRNWUXView* view, TYRNMapLayer* layer, OneToOne* out) {
  view->GetZoomer()->ZoomOneToOne(layer);
  ASSERT_TRUE(view->IsRasterSizePending()) << "the 1:1 zoom changed nothing";
  ASSERT_EQ(PumpUntilDrawn(), view) << "no refresh after the 1:1 zoom";
  out->planes = ReadChannels(kSample, &out->fw, &out->fh);
  ASSERT_EQ(out->planes.size(), 3u);
  ASSERT_NO_FATAL_FAILURE(ImageOriginInPixmap(view, out->fw, out->fh, &out->ox, &out->oy));
  out->shown = PixmapPicture(view->GetPixmap());
}

TEST(ViewMilestone, AtOneToOneThePixmapShowsTheFilesPixelsOnTheBackground) {
  if (OnX11Screen()) GTEST_SKIP() << "a case of the headless screen";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNWUXView* view = StartAndDraw(dir);
    ASSERT_NE(view, nullptr);
    TYRNMap* map = view->GetTYRNMap();
    ASSERT_NE(map, nullptr);
    auto* layer = dynamic_cast<TYRNMapLayer*>(map->GetCurrentLayer("TYRNMapRGBLayer"));
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(view->GetZoomer(), nullptr);
    // The zoom finds the cursor through the application's active view.
    ASSERT_EQ(GetTKVApp()->GetActiveWUXView(), view);
    double cx = -1, cy = -1;
    EXPECT_EQ(GetTKVApp()->GetCursorPosition(&cx, &cy), 1);
    OneToOne seen;
    ASSERT_NO_FATAL_FAILURE(ZoomOneToOneAndLook(view, layer, &seen));
    const auto& planes = seen.planes;
    const int fw = seen.fw, fh = seen.fh, ox = seen.ox, oy = seen.oy;
    const Picture& shown = seen.shown;
    const XOMColor back = view->GetPixmap()->GetBackground();
    const uint32_t background = (uint32_t(back.GetRed()) << 16) | (uint32_t(back.GetGreen()) << 8) | back.GetBlue();
    int imagePixels = 0, wrongImage = 0, wrongBackground = 0, cleared = 0;
    for (int y = 0; y < shown.h; ++y)
      for (int x = 0; x < shown.w; ++x) {
        const uint32_t got = shown.px[static_cast<size_t>(y) * shown.w + x];
        const int fx = x - ox, fy = y - oy;
        if (fx >= 0 && fy >= 0 && fx < fw && fy < fh) {
          const size_t i = static_cast<size_t>(fy) * fw + fx;
          const uint32_t want = (uint32_t(planes[0][i]) << 16) | (uint32_t(planes[1][i]) << 8) | planes[2][i];
          ++imagePixels;
          wrongImage += got != want;
        } else {
          // Inside the drawn rectangle the sheet's white shows where a
          // view pixel's centre falls just beyond the image.
          wrongBackground += got != background && got != kSheetWhite;
          cleared += got == background;
        }
      }
    EXPECT_GT(imagePixels, 0);
    EXPECT_EQ(wrongImage, 0);
    EXPECT_EQ(wrongBackground, 0);
    EXPECT_GT(cleared, 0);
  });
}

// The preferences a new user has: nothing chosen, so the adaptive stretch.
const char kNewUserPreferences[] =
    "ResampleMethod: Nearest\n"
    "CursorType: 0\n"
    "CursorSize: 13\n";

int gPaneExposes = 0;

// A new user's start: the default stretch takes its histograms from what
// the viewer shows, so the drawn layer has its tables; and a change of the
// map's selection reaches the viewer window's panes.
TEST(ViewMilestone, ANewUsersStartStretchesThePictureAndTheSelectionReachesThePanes) {
  if (OnX11Screen()) GTEST_SKIP() << "a case of the headless screen";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNWUXView* view = StartAndDraw(dir, kNewUserPreferences);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(GetTKVApp()->GetActiveWUXView(), view);
    TYRNMap* map = view->GetTYRNMap();
    ASSERT_NE(map, nullptr);
    auto* layer = dynamic_cast<TYRNMapLayer*>(map->GetCurrentLayer("TYRNMapRGBLayer"));
    ASSERT_NE(layer, nullptr);
    TYRNViewLayer* viewLayer = view->GetViewLayerRef();
    ASSERT_NE(viewLayer, nullptr);
    TYRNRenderer* renderer = viewLayer->GetAssociatedRenderer(layer);
    ASSERT_NE(renderer, nullptr);
    for (const char* port : {"RedLUT", "GreenLUT", "BlueLUT"}) {
      SCOPED_TRACE(port);
      ASSERT_NE(layer->FindPort(port), nullptr);
      EXPECT_NE(layer->FindPort(port)->GetObject(), nullptr) << "the layer has no stretch";
      ASSERT_NE(renderer->GetPortInfoRef(port), nullptr);
      EXPECT_NE(renderer->GetPortInfoRef(port)->GetLayerRef(0), nullptr) << "the drawing has no stretch";
    }

    auto* window = dynamic_cast<TYRNViewWindow*>(GetTKVApp()->GetProject(0)->GetViewWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetMessageBar(), nullptr);
    MessageBarPane* pane = window->GetMessageBar()->FindPane("Messages");
    ASSERT_NE(pane, nullptr);
    pane->AddCallback(
        WUXExposeEvent::Code, [](XOMEvent*) { ++gPaneExposes; }, EvImmediate, pane, nullptr);
    gPaneExposes = 0;
    ASSERT_NE(map->GetSelectionNode(), nullptr);
    map->GetSelectionNode()->SendEvent(new JSelectionChangeEvent(nullptr));
    // The menus' rules follow the selection too, in the same round.
    NWTestPumpUntilIdle(1000);
    gpoDispatcher->DispatchLoop(EvNormal);
    EXPECT_GT(gPaneExposes, 0) << "the panes were not updated";
  });
}

// A new user's start on the sample image, seen at 1:1: the stretch keeps
// every channel's distinctions. Blue holds only two values besides the
// lines' 255, so its trimmed histogram is a single bin; the picture must
// still tell the checkerboard's squares apart and draw the lines white.
TEST(ViewMilestone, TheDefaultStretchKeepsEveryChannelsContrast) {
  if (OnX11Screen()) GTEST_SKIP() << "a case of the headless screen";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNWUXView* view = StartAndDraw(dir, kNewUserPreferences);
    ASSERT_NE(view, nullptr);
    auto* layer = dynamic_cast<TYRNMapLayer*>(view->GetTYRNMap()->GetCurrentLayer("TYRNMapRGBLayer"));
    ASSERT_NE(layer, nullptr);
    OneToOne seen;
    ASSERT_NO_FATAL_FAILURE(ZoomOneToOneAndLook(view, layer, &seen));
    const auto& planes = seen.planes;
    const int fw = seen.fw, fh = seen.fh, ox = seen.ox, oy = seen.oy;
    const Picture& shown = seen.shown;

    // Per channel, the lowest and highest shade drawn for each file value.
    int low[3][256], high[3][256];
    for (int c = 0; c < 3; ++c)
      for (int v = 0; v < 256; ++v) low[c][v] = 256, high[c][v] = -1;
    int lineLowest = 255;
    for (int y = 0; y < shown.h; ++y)
      for (int x = 0; x < shown.w; ++x) {
        const int fx = x - ox, fy = y - oy;
        if (fx < 0 || fy < 0 || fx >= fw || fy >= fh) continue;
        const size_t i = static_cast<size_t>(fy) * fw + fx;
        const uint32_t got = shown.px[static_cast<size_t>(y) * shown.w + x];
        const bool line = planes[0][i] == 255 && planes[1][i] == 255 && planes[2][i] == 255;
        for (int c = 0; c < 3; ++c) {
          const int drawn = static_cast<int>((got >> (16 - 8 * c)) & 0xFF);
          const int v = planes[static_cast<size_t>(c)][i];
          low[c][v] = std::min(low[c][v], drawn);
          high[c][v] = std::max(high[c][v], drawn);
          if (line) lineLowest = std::min(lineLowest, drawn);
        }
      }
    ASSERT_GE(high[2][40], 0) << "no checkerboard square in the picture";
    ASSERT_GE(high[2][200], 0);
    EXPECT_LT(high[2][40] + 50, low[2][200]) << "the checkerboard's squares look alike";
    EXPECT_GE(lineLowest, 230) << "the frame and diagonal are not white";
    // A stretch never turns a brighter file value into a darker shade.
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE(c);
      int before = -1, distinct = 0, last = -1;
      for (int v = 0; v < 256; ++v) {
        if (high[c][v] < 0) continue;
        EXPECT_EQ(low[c][v], high[c][v]) << "file value " << v;
        EXPECT_GE(low[c][v], before) << "file value " << v;
        before = high[c][v];
        distinct += high[c][v] != last;
        last = high[c][v];
      }
      EXPECT_GT(distinct, 1);
    }
    // The ramps are stretched over most of the display range.
    for (int c = 0; c < 2; ++c) EXPECT_GT(high[c][250] - low[c][5], 200) << "channel " << c;
  });
}

// A view of another map asks the layer's map for a view layer of its own
// and counts what that view layer shows of the layer; the map keeps no
// lock on it for that.
TEST(ViewMilestone, AViewOfAnotherMapCountsWhatItsOwnViewLayerShowsOfTheLayer) {
  if (OnX11Screen()) GTEST_SKIP() << "a case of the headless screen";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNWUXView* shown = StartAndDraw(dir);
    ASSERT_NE(shown, nullptr);
    TYRNMap* map = shown->GetTYRNMap();
    auto* layer = dynamic_cast<TYRNMapRasterLayer*>(map->GetCurrentLayer("TYRNMapRGBLayer"));
    ASSERT_NE(layer, nullptr);

    // The shown view counts the layer's pixels within its viewport.
    std::unique_ptr<TYRNHistogram, void (*)(TYRNHistogram*)> own(
        layer->ComputeHistogramFromVisibleRegion("RedImage", 0, shown), [](TYRNHistogram* h) {
          if (h) h->DestroyNow();
        });
    ASSERT_NE(own, nullptr);
    const XOMRect viewport = shown->GetViewport();
    EXPECT_GT(own->GetTotalPixelCount(), 0);
    EXPECT_LE(own->GetTotalPixelCount(), int64_t{viewport.width} * viewport.height);

    auto* other = new TYRNMap(nullptr, "Other");
    other->SetPaperSize(0, 0, 100, 75);
    auto* pixmap = new WUXPixmap(nullptr, "OtherP", wuxXSize, 200, wuxYSize, 150, wuxEnd);
    auto* view = new TYRNWUXView(nullptr, "OtherView", other, nullptr, pixmap, -1, -1);
    gpoDispatcher->Dispatch(EvAllButLowest);
    const size_t lockedBefore = map->GetLockedViewLayers().size();
    std::unique_ptr<TYRNHistogram, void (*)(TYRNHistogram*)> foreign(
        layer->ComputeHistogramFromVisibleRegion("RedImage", 0, view), [](TYRNHistogram* h) {
          if (h) h->DestroyNow();
        });
    ASSERT_NE(foreign, nullptr) << "no view layer of the layer's map for the other view";
    EXPECT_GT(foreign->GetTotalPixelCount(), 0);
    EXPECT_EQ(map->GetLockedViewLayers().size(), lockedBefore);
    foreign.reset();
    view->DestroyNow();
    pixmap->DestroyNow();
    other->DestroyNow();
  });
}

// A project saved with its viewer window and read back: the window comes
// back as the main viewer, current for the project, for the window factory
// and as the application's active view.
TEST(ViewMilestone, AProjectReadBackRestoresItsMainViewerAsTheCurrentOne) {
  if (OnX11Screen()) GTEST_SKIP() << "a case of the headless screen";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNWUXView* saved = StartAndDraw(dir);
    ASSERT_NE(saved, nullptr);
    // At 1:1 the view differs from the fitted one a new window would get.
    auto* layer = dynamic_cast<TYRNMapLayer*>(saved->GetTYRNMap()->GetCurrentLayer("TYRNMapRGBLayer"));
    ASSERT_NE(layer, nullptr);
    saved->GetZoomer()->ZoomOneToOne(layer);
    ASSERT_EQ(PumpUntilDrawn(), saved);
    const double rasterX = saved->GetRasterXSize();
    TKVApp* app = GetTKVApp();
    const std::string path = dir.file("saved.gpr");
    ASSERT_EQ(app->GetProject(0)->SaveProject(path.c_str()), 1);
    ASSERT_EQ(app->ReadProjectFile(path.c_str()), 1);
    TYRNWUXView* view = PumpUntilDrawn();
    TYRNProject* project = app->GetProject(0);
    ASSERT_NE(project, nullptr);
    auto* window = dynamic_cast<TYRNViewWindow*>(project->GetViewWindow());
    ASSERT_NE(window, nullptr) << "the viewer window was not restored";
    EXPECT_TRUE(window->IsA("TYRNMainView"));
    EXPECT_EQ(window->GetParent(), project);
    EXPECT_EQ(project->CountChildrenOfClass("TYRNViewWindow"), 1);
    EXPECT_EQ(TYRNMainViewWindowFactory::Instance()->GetCurrentWindow(), window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window->GetView(), view);
    EXPECT_EQ(app->GetActiveWUXView(), view);
    EXPECT_NE(view, saved);
    EXPECT_DOUBLE_EQ(view->GetRasterXSize(), rasterX) << "a new window, not the saved one";
  });
}

// ------------------------------------------------- files of every kind

// What each message box the start showed said, its title and its lines;
// the toolkit's own box then shows it.
std::vector<std::string> gBoxes;
WUXDialogShower gFormerShower = nullptr;
int RecordBox(WUXDisplay* display, WUXDialogType type, const char* title, char** lines, char** buttons,
              int defaultButton) {
  std::string text = std::string(title ? title : "") + ":";
  for (char** line = lines; line && *line; ++line) text += std::string("\n") + *line;
  gBoxes.push_back(text);
  return gFormerShower ? gFormerShower(display, type, title, lines, buttons, defaultButton) : 1;
}
void RecordBoxes() { gFormerShower = WUXSetDialogShower(RecordBox); }

// How a pixel of the file should look (0x00RRGGBB); for a bitmap, which of
// its two colours it shows (0 or 1).
using Look = uint32_t (*)(int x, int y);
uint32_t GreyRamp(int x, int) { return uint32_t(x * 4) * 0x010101; }
uint32_t RedBlueGreen(int x, int y) { return x < 32 ? 0xFF0000 : y < 24 ? 0x0000FF : 0x00FF00; }
uint32_t RedBlueWhite(int x, int y) { return x < 32 ? 0xFF0000 : y < 24 ? 0x0000FF : 0xFFFFFF; }
uint32_t Checkerboard(int x, int y) { return (x / 8 + y / 8) % 2; }
// Pure red as the JPEG codec gives it back.
uint32_t JpegRed(int, int) { return 0xFE0000; }

struct FileCase {
  const char* name;    // in the folder "data"
  std::string make;    // shell command run in that folder
  int bits;            // a BMP's bit count the maker must have written, else 0
  Look look;           // null: the file is not shown and one box says why
  const char* reason;  // besides the file's path, what the box must say;
                       // null with no look: a vector layer shows the file
};

// The project's viewer window once the start has nothing left to do; an
// empty viewer never completes a refresh.
TYRNObject* PumpUntilIdle() {
  auto window = [] {
    TYRNProject* project = GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr;
    return project ? project->GetViewWindow() : nullptr;
  };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int quiet = 0; quiet < 10 && std::chrono::steady_clock::now() < end;) {
    NWTestPumpUntilIdle(100);
    const int busy = gpoDispatcher->Dispatch(EvLow) || gpoDispatcher->Dispatch(EvAllButLowest);
    quiet = busy || !window() ? 0 : quiet + 1;
  }
  return window();
}

// Pixels of the file shown at 1:1 that differ from the look; a bitmap's
// two colours must differ from each other.
long WrongPixels(TYRNWUXView* view, TYRNMapLayer* layer, const FileCase& c) {
  view->GetZoomer()->ZoomOneToOne(layer);
  if (PumpUntilDrawn() != view) return -1;
  int ox = 0, oy = 0;
  const int fw = 64, fh = 48;
  ImageOriginInPixmap(view, fw, fh, &ox, &oy);
  const Picture shown = PixmapPicture(view->GetPixmap());
  const bool bitmap = c.bits == 1;
  uint32_t colour[2] = {0, 0};
  bool seen[2] = {false, false};
  long wrong = 0;
  for (int fy = 0; fy < fh; ++fy)
    for (int fx = 0; fx < fw; ++fx) {
      const int x = fx + ox, y = fy + oy;
      if (x < 0 || y < 0 || x >= shown.w || y >= shown.h) return -2;
      const uint32_t got = shown.px[static_cast<size_t>(y) * shown.w + x];
      const uint32_t want = c.look(fx, fy);
      if (!bitmap) {
        wrong += got != want;
        continue;
      }
      if (!seen[want]) colour[want] = got, seen[want] = true;
      wrong += got != colour[want];
    }
  if (bitmap && colour[0] == colour[1]) wrong += fw * fh;
  return wrong;
}

// Starts the program on the case's file, made in a folder of its own, and
// looks at what the user sees.
void ShowOrExplain(const FileCase& c) {
  // A failure's own report stays in this process: what the user saw is
  // told on the standard error instead.
  struct Told {
    std::string seen = "nothing";
    ~Told() {
      if (!::testing::Test::HasFailure()) return;
      std::fprintf(stderr, "seen: %s\n", seen.c_str());
      for (const std::string& box : gBoxes) std::fprintf(stderr, "box: %s\n", box.c_str());
    }
  } told;
  TempDir dir;
  const std::string data = dir.file("data");
  ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
  ASSERT_EQ(std::system(("cd '" + data + "' && " + c.make).c_str()), 0) << "the fixture was not made";
  const std::string path = data + "/" + c.name;
  if (c.bits) {
    ASSERT_EQ(static_cast<int>(static_cast<unsigned char>(ReadFile(path).at(28))), c.bits);
  }
  gBoxes.clear();
  unsetenv("DISPLAY");
  ASSERT_TRUE(StartLikeTheProgram(dir, kPreferences, path, RecordBoxes));
  TYRNWUXView* view = nullptr;
  if (c.look) {
    view = PumpUntilDrawn();
  } else {
    ASSERT_NE(PumpUntilIdle(), nullptr) << "the viewer did not come up";
    view = ShownView();
  }
  TYRNMap* map = view ? view->GetTYRNMap() : nullptr;
  auto* layer = map ? dynamic_cast<TYRNMapLayer*>(
                          map->GetCurrentLayer("TYRNMapRGBLayer|TYRNMapPCTLayer|TYRNMapBitmapLayer|TYRNMapVectorLayer"))
                    : nullptr;
  told.seen = layer ? layer->GetClassName() : "an empty viewer";
  if (c.look) {
    EXPECT_TRUE(gBoxes.empty()) << gBoxes.front();
    ASSERT_NE(view, nullptr) << "no view completed a refresh";
    ASSERT_NE(layer, nullptr) << "nothing shows the file";
    const long wrong = WrongPixels(view, layer, c);
    told.seen += ", pixels wrong: " + std::to_string(wrong);
    EXPECT_EQ(wrong, 0);
    return;
  }
  if (!c.reason) {
    EXPECT_TRUE(gBoxes.empty()) << gBoxes.front();
    ASSERT_NE(layer, nullptr) << "nothing shows the file";
    EXPECT_STREQ(layer->GetClassName(), "TYRNMapVectorLayer");
    return;
  }
  EXPECT_EQ(layer, nullptr) << "a layer shows the file";
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_NE(gBoxes[0].find(path), std::string::npos) << gBoxes[0];
  EXPECT_NE(gBoxes[0].find(c.reason), std::string::npos) << gBoxes[0];
}

// Each file a new user may name: an image the program reads is shown as
// its pixels are, a shapefile as its vector layer; any other file leaves the viewer empty, and one box
// names the file and what is wrong with it.
TEST(ViewMilestone, AFileIsShownAsItIsOrOneBoxNamesItAndWhy) {
  if (OnX11Screen()) GTEST_SKIP() << "a case of the headless screen";
  // The system's Python, which python3-pil serves: another python3 may
  // come first on the path.
  const std::string pil = "/usr/bin/python3 -c 'from PIL import Image; ";
  const std::string grey = pil +
                           "i = Image.new(\"L\", (64, 48)); i.putdata([x * 4 for y in range(48) for x in range(64)]); "
                           "i.save(\"grey.bmp\")' && ";
  const std::string red = "convert -size 64x48 xc:red red.png && ";
  // Red on the left, blue top right, green bottom right.
  const std::string rbg =
      "convert -size 64x48 xc:blue -fill red -draw 'rectangle 0,0 31,47' -fill lime -draw 'rectangle 32,24 63,47' "
      "-type TrueColor PNG24:rbg.png && ";
  const std::string shape =
      "echo '{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{},"
      "\"geometry\":{\"type\":\"Point\",\"coordinates\":[1,2]}}]}' > p.geojson && ";
  const std::string sample = "cp '" + kSample + "' sample.zyq && ";
  const FileCase cases[] = {
      {"grey.bmp", grey + "true", 8, GreyRamp, nullptr},
      {"palette.bmp",
       pil + "i = Image.new(\"P\", (64, 48)); i.putpalette([255, 0, 0, 0, 0, 255, 0, 255, 0] + [0] * 759); "
             "i.putdata([0 if x < 32 else 1 if y < 24 else 2 for y in range(48) for x in range(64)]); "
             "i.save(\"palette.bmp\")'",
       8, RedBlueGreen, nullptr},
      {"nibbles.bmp",
       "convert -size 64x48 xc:white -fill red -draw 'rectangle 0,0 31,47' -fill blue "
       "-draw 'rectangle 32,0 63,23' -type Palette BMP3:nibbles.bmp",
       4, RedBlueWhite, nullptr},
      {"bits.bmp",
       pil + "i = Image.new(\"1\", (64, 48)); "
             "i.putdata([255 * ((x // 8 + y // 8) % 2) for y in range(48) for x in range(64)]); i.save(\"bits.bmp\")'",
       1, Checkerboard, nullptr},
      {"red.png", red + "true", 0, nullptr, "unrecognised format"},
      {"red.jpg", "convert -size 64x48 xc:red red.jpg", 0, JpegRed, nullptr},
      {"envi.img", red + "gdal_translate -q -of ENVI red.png envi.img", 0, nullptr, "unrecognised format"},
      {"erdas.lan", rbg + "gdal_translate -q -of LAN rbg.png erdas.lan", 0, RedBlueGreen, nullptr},
      {"ermapper.ers", rbg + "gdal_translate -q -of ERS rbg.png ermapper.ers", 0, RedBlueGreen, nullptr},
      {"ehdr.bil", rbg + "gdal_translate -q -of EHdr rbg.png ehdr.bil", 0, RedBlueGreen, nullptr},
      {"points.shp", shape + "ogr2ogr -q -f 'ESRI Shapefile' points.shp p.geojson", 0, nullptr, nullptr},
      {"points.gpkg", shape + "ogr2ogr -q -f GPKG points.gpkg p.geojson", 0, nullptr, "unrecognised format"},
      {"noise.dat",
       "/usr/bin/python3 -c 'import random; random.seed(7); "
       "open(\"noise.dat\", \"wb\").write(bytes(random.randrange(256) for _ in range(4096)))'",
       0, nullptr, "unrecognised format"},
      {"empty.dat", ": > empty.dat", 0, nullptr, "is empty"},
      {"folder", "mkdir folder", 0, nullptr, "is a directory"},
      {"cut.bmp", grey + "head -c 2000 grey.bmp > cut.bmp", 0, nullptr, "unrecognised format"},
      {"narrow.bmp",
       grey +
           "mv grey.bmp narrow.bmp && printf '\\0\\0\\0\\0' | dd of=narrow.bmp bs=1 seek=18 conv=notrunc 2>/dev/null",
       0, nullptr, "width of 0"},
      {"cut.zyq", sample + "head -c 4096 sample.zyq > cut.zyq", 0, nullptr, "cut short"},
      // Root reads a file of mode 000 all the same: that case runs for
      // other users only.
      {"locked.zyq", sample + "mv sample.zyq locked.zyq && chmod 000 locked.zyq", 0, nullptr, "cannot be read"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!std::strcmp(c.name, "locked.zyq") && getuid() == 0) continue;
    IN_FRESH_PROCESS([&] {
      ShowOrExplain(c);
      // The report must reach the parent before the process ends.
      std::fflush(stdout);
    });
  }
}

// ------------------------------------------------- vectors over the image

// Two lines across the sample image, in its ground coordinates.
struct GroundLine {
  double x0, y0, x1, y1;
};
const GroundLine kLines[] = {{500500, 4001500, 503500, 3999500}, {500500, 3999500, 503500, 4001500}};

// The lines as a user makes them: GeoJSON without a system written into
// shapefiles by ogr2ogr, once given the image's system ("utm") and once
// left with the program's default, longitudes and latitudes ("degrees").
const char kMakeLines[] =
    "echo '{\"type\":\"FeatureCollection\",\"features\":["
    "{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"LineString\","
    "\"coordinates\":[[500500,4001500],[503500,3999500]]}},"
    "{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"LineString\","
    "\"coordinates\":[[500500,3999500],[503500,4001500]]}}]}' > lines.geojson && mkdir utm degrees && "
    "ogr2ogr -q -a_srs EPSG:32611 -f 'ESRI Shapefile' utm/lines.shp lines.geojson && "
    "ogr2ogr -q -f 'ESRI Shapefile' degrees/lines.shp lines.geojson";

// Makes a folder "data" in dir and runs the command there; its path.
std::string MakeData(const TempDir& dir, const std::string& command) {
  const std::string data = dir.file("data");
  EXPECT_EQ(mkdir(data.c_str(), 0755), 0);
  EXPECT_EQ(std::system(("cd '" + data + "' && " + command).c_str()), 0) << "the fixture was not made";
  return data;
}

struct Pixel {
  int x = 0, y = 0;
};

// Where a ground point of the view's area lies in its pixmap.
Pixel GroundInPixmap(TYRNWUXView* view, double gx, double gy) {
  TYRNMap* map = view->GetTYRNMap();
  TYRNMapArea* area = view->GetMapArea() ? view->GetMapArea() : map ? map->GetCurrentArea() : nullptr;
  TYRNViewLayer* viewLayer = view->GetViewLayerRef();
  double px = 0, py = 0, c = -1e6, r = -1e6;
  if (area && viewLayer && area->GeorefToPaper(gx, gy, &px, &py)) viewLayer->MapToRaster(px, py, &c, &r);
  const XOMRect viewport = view->GetViewport();
  return {static_cast<int>(std::floor(c)) - viewport.x, static_cast<int>(std::floor(r)) - viewport.y};
}

// The pixels of the view along the lines, and those of the image that lie
// at least 6 pixels from both.
void LinePixels(TYRNWUXView* view, std::vector<Pixel>* along, std::vector<Pixel>* away) {
  for (const GroundLine& l : kLines)
    for (double t = 0.1; t < 0.91; t += 0.04)
      along->push_back(GroundInPixmap(view, l.x0 + t * (l.x1 - l.x0), l.y0 + t * (l.y1 - l.y0)));
  auto distance = [&](const Pixel& p, const GroundLine& l) {
    const Pixel a = GroundInPixmap(view, l.x0, l.y0), b = GroundInPixmap(view, l.x1, l.y1);
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::fabs(dy * (p.x - a.x) - dx * (p.y - a.y)) / std::hypot(dx, dy);
  };
  for (double gy = 3999050; gy < 4002000; gy += 100)
    for (double gx = 500050; gx < 504000; gx += 100) {
      const Pixel p = GroundInPixmap(view, gx, gy);
      if (distance(p, kLines[0]) >= 6 && distance(p, kLines[1]) >= 6) away->push_back(p);
    }
}

uint32_t At(const Picture& p, int x, int y) {
  return x >= 0 && y >= 0 && x < p.w && y < p.h ? p.px[static_cast<size_t>(y) * p.w + x] : 0xFF000000u;
}

// How many of the pixels differ between the pictures, each looked at with
// the pixels within reach of it.
long Changed(const Picture& a, const Picture& b, const std::vector<Pixel>& at, int reach) {
  long changed = 0;
  for (const Pixel& p : at) {
    bool differs = false;
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) differs |= At(a, p.x + dx, p.y + dy) != At(b, p.x + dx, p.y + dy);
    changed += differs;
  }
  return changed;
}

// The vector layers of the map, area by area.
std::vector<TYRNMapVectorLayer*> VectorLayers(TYRNMap* map) {
  std::vector<TYRNMapVectorLayer*> layers;
  std::unique_ptr<XOMArray> areas(map ? map->GetAreas() : nullptr);
  for (int a = 0; areas && a < areas->GetCount(); ++a) {
    auto* area = static_cast<TYRNObject*>((*areas)[a]);
    for (int i = 0; i < area->GetChildCount(); ++i)
      if (auto* layer = dynamic_cast<TYRNMapVectorLayer*>(area->GetChild(i))) layers.push_back(layer);
  }
  return layers;
}

// The first vector layer of the map the view shows, once the program has
// nothing left to do.
TYRNMapVectorLayer* ShownVectors(TYRNWUXView** view) {
  PumpUntilIdle();
  *view = ShownView();
  const std::vector<TYRNMapVectorLayer*> layers = VectorLayers(*view ? (*view)->GetTYRNMap() : nullptr);
  return layers.empty() ? nullptr : layers.front();
}

// Each road by which a user brings vectors onto the image the view shows:
// named after it on the command line, or opened while it is shown. The
// vectors join the image's area, and the view draws them over it: along
// the lines it differs from the image alone, and only there. A .prj that
// names the program's default system for coordinates that cannot be
// longitudes takes nothing from that.
TEST(ViewMilestone, VectorsBroughtOntoTheShownImageAreDrawnOverItInTheSameView) {
  if (OnX11Screen()) GTEST_SKIP() << "a case of the headless screen";
  const struct Road {
    const char* name;
    const char* shapefile;  // in the fixture's folder
    const char* action;     // null: named on the command line
  } roads[] = {
      {"-f image -f vectors", "utm/lines.shp", nullptr},
      {"-f image -f vectors labelled in degrees", "degrees/lines.shp", nullptr},
      {"Open", "utm/lines.shp", "Open"},
      {"OpenFile", "utm/lines.shp", "OpenFile"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    IN_FRESH_PROCESS([&] {
      TempDir dir;
      const std::string shapefile = MakeData(dir, kMakeLines) + "/" + road.shapefile;
      std::vector<std::string> files = {kSample};
      if (!road.action) files.push_back(shapefile);
      gBoxes.clear();
      unsetenv("DISPLAY");
      ASSERT_TRUE(programstart::StartLikeTheProgramOn(dir, kPreferences, files, RecordBoxes));
      ASSERT_NE(PumpUntilDrawn(), nullptr) << "no view completed a refresh";
      if (road.action) {
        TYRNAction* action = FindAction(road.action);
        ASSERT_NE(action, nullptr);
        VORNNode* argument = NewStringValue(shapefile.c_str());
        FreeValueNode(action->Invoke(nullptr, 1, &argument));
        FreeValueNode(argument);
      }
      TYRNWUXView* view = nullptr;
      TYRNMapVectorLayer* vectors = ShownVectors(&view);
      for (const std::string& box : gBoxes) ADD_FAILURE() << box;
      ASSERT_NE(vectors, nullptr) << "the vectors were not opened";
      TYRNMap* map = view->GetTYRNMap();
      EXPECT_EQ(map->GetAreaCount(), 1);
      EXPECT_EQ(vectors->GetArea(), view->GetMapArea() ? view->GetMapArea() : map->GetCurrentArea())
          << "the vectors lie in an area the view does not show";
      const Picture both = PixmapPicture(view->GetPixmap());
      vectors->SetDisplayable(0);
      PumpUntilIdle();
      const Picture alone = PixmapPicture(view->GetPixmap());
      std::vector<Pixel> along, away;
      LinePixels(view, &along, &away);
      EXPECT_EQ(Changed(both, alone, along, 1), static_cast<long>(along.size())) << "points of the lines not drawn";
      EXPECT_EQ(Changed(both, alone, away, 0), 0) << "pixels away from the lines that changed";
      ASSERT_GT(away.size(), 100u);
    });
  }
}

// What a vector file's shapes must show in the view: a point's mark, a
// line's pixels, a text's letters, a polygon filled or only outlined.
struct Mark {
  enum Kind { kDisc, kLine, kText, kFilled, kHollow } kind;
  double x0, y0, x1 = 0, y1 = 0;
};

// Pixels in the box (corners included) that do not show the sheet.
int Inked(const Picture& p, int x0, int y0, int x1, int y1) {
  int inked = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) inked += At(p, x, y) != kSheetWhite && At(p, x, y) != 0xFF000000u;
  return inked;
}

// What is wrong with the mark in the picture; empty when nothing is.
std::string MarkFault(TYRNWUXView* view, const Picture& p, const Mark& m) {
  const Pixel a = GroundInPixmap(view, m.x0, m.y0);
  switch (m.kind) {
    case Mark::kDisc:
      return Inked(p, a.x - 4, a.y - 4, a.x + 4, a.y + 4) >= 12 ? "" : "no mark at a point";
    case Mark::kLine:
      for (double t = 0.3; t < 0.71; t += 0.1) {
        const Pixel q = GroundInPixmap(view, m.x0 + t * (m.x1 - m.x0), m.y0 + t * (m.y1 - m.y0));
        if (!Inked(p, q.x - 1, q.y - 1, q.x + 1, q.y + 1)) return "a line not drawn";
      }
      return "";
    case Mark::kText:
      // The letters stand right of their anchor, on it.
      return Inked(p, a.x, a.y - 30, a.x + 60, a.y + 2) >= 30 ? "" : "a text not drawn";
    case Mark::kFilled:
      return Inked(p, a.x - 2, a.y - 2, a.x + 2, a.y + 2) == 25 ? "" : "a polygon not filled";
    case Mark::kHollow:
      return Inked(p, a.x - 2, a.y - 2, a.x + 2, a.y + 2) == 0 ? "" : "an outlined polygon filled";
  }
  return "";
}

// Settings of the default styles written by an installation that had no
// symbol files: the point style names none.
const char kSettingsWithoutSymbol[] =
    "(TYRNInitialDisplay SubTree\n"
    "  (Name String \"InitialDisplay\")\n"
    "  (InstanceInfo SubTree (Point-Cycle-Color Bool TRUE) (Line-Cycle-Color Bool TRUE) (Area-Cycle-Color Bool "
    "TRUE))\n"
    "  (RSTDefault SubTree\n"
    "    (Name String \"RSTDefault\")\n"
    "    (InstanceInfo SubTree (Point-Visibility Bool TRUE) (Line-Visibility Bool TRUE) (Area-Visibility Bool "
    "TRUE))\n"
    "    (RSTRepCode SubTree (Name String \"Default-Point\") (InstanceInfo SubTree (REPCode Integer 0))\n"
    "      (RSTPointSymbolPart SubTree (Name String \"Point - Symbol\")\n"
    "        (InstanceInfo SubTree (PartNumber Integer 0) (Scale Double 1) (SymbolId Integer -1)\n"
    "          (SymbolFileName String \"\"))))\n"
    "    (RSTRepCode SubTree (Name String \"Default-Line\") (InstanceInfo SubTree (REPCode Integer 1))\n"
    "      (RSTComplexLinePart SubTree (Name String \"Line - Solid\")\n"
    "        (InstanceInfo SubTree (PartNumber Integer 0) (Width Double 0) (Distance-From-Axis Double 0)\n"
    "          (JoinStyle Integer 0) (EndStyle Integer 0))))\n"
    "    (RSTRepCode SubTree (Name String \"Default-Polygon\") (InstanceInfo SubTree (REPCode Integer 2))\n"
    "      (RSTComplexLinePart SubTree (Name String \"Polygon - Fill\")\n"
    "        (InstanceInfo SubTree (PartNumber Integer 0) (Width Double 0) (Distance-From-Axis Double 0)\n"
    "          (JoinStyle Integer 0) (EndStyle Integer 0))))))\n";

std::string gSettings;
char* FindSettings(const char* folder, const char* name) {
  if (std::strcmp(name, "initialdisplay") == 0) return strdup(gSettings.c_str());
  // Every other file is looked for where the installation keeps it.
  IMPFindFileFunc mine = IMPOverrideFindFileFunc(nullptr);
  char* found = IMPFindFile(folder, name);
  IMPOverrideFindFileFunc(mine);
  return found;
}
void UseSettingsWithoutSymbol() {
  RecordBoxes();
  IMPOverrideFindFileFunc(FindSettings);
}

// ezdxf's drawing of two layers: ROADS with a line and a polyline, SITES
// with two points and a text; and one of a filled SOLID beside a closed
// polyline, which is only outlined.
const char kEzdxfDrawings[] = R"PY(import ezdxf
doc = ezdxf.new("R2000")
doc.layers.add("ROADS", color=1)
doc.layers.add("SITES", color=3)
msp = doc.modelspace()
msp.add_line((500500, 4001500), (503500, 3999500), dxfattribs={"layer": "ROADS"})
msp.add_lwpolyline([(500500, 3999500), (502000, 4000200), (503500, 4001500)], dxfattribs={"layer": "ROADS"})
msp.add_point((501000, 4001000), dxfattribs={"layer": "SITES"})
msp.add_point((503000, 4000000), dxfattribs={"layer": "SITES"})
msp.add_text("HELLO", dxfattribs={"layer": "SITES", "height": 100, "insert": (501500, 3999800)})
doc.saveas("ezdxf.dxf")
doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_solid([(501000, 4000500), (501800, 4000500), (501000, 4001300), (501800, 4001300)])
msp.add_lwpolyline([(502500, 4000500), (503300, 4000500), (503300, 4001300), (502500, 4001300)], close=True)
doc.saveas("polygons.dxf")
doc = ezdxf.new("R2000")
blk = doc.blocks.new("TAG")
blk.add_circle((0, 0), 300)
blk.add_attdef("OWNER", (-200, 500), dxfattribs={"height": 100})
blk.add_attdef("ROOM", (-200, -700), dxfattribs={"height": 100})
doc.modelspace().add_blockref("TAG", (502000, 4000500)).add_auto_attribs({"OWNER": "JANE", "ROOM": "B12"})
doc.saveas("tags.dxf")
)PY";

// The same two sites as the lines of a text file that a ".gav" file
// describes, and as DVOF records in degrees.
const char kGavPoints[] =
    "printf 'GAV\\nCATEGORY:VARIABLE\\nSEPARATOR_CHAR:\";\"\\nDATA: TYPE(X) POSITION(1)\\n"
    "DATA: TYPE(Y) POSITION(2)\\nDATA: TYPE(STRING) ATTRIBUTE(name) POSITION(3)\\n' > sites.gav && "
    "printf '501000;4001000;north\\n503000;4000000;south\\n' > sites.txt";
const char kDvofPoints[] =
    "printf '%-11s %-14s %-7s %-8s%58s' OB1 TOWER 351530N 0451000W '' OB2 MAST 352030N 0450000W '' > dvof.dat";

// The same two layers as GDAL's ogr2ogr writes them, the text as a label.
const char kOgrDrawing[] =
    "echo '{\"type\":\"FeatureCollection\",\"features\":["
    "{\"type\":\"Feature\",\"properties\":{\"Layer\":\"ROADS\"},\"geometry\":{\"type\":\"LineString\","
    "\"coordinates\":[[500500,4001500],[503500,3999500]]}},"
    "{\"type\":\"Feature\",\"properties\":{\"Layer\":\"ROADS\"},\"geometry\":{\"type\":\"LineString\","
    "\"coordinates\":[[500500,3999500],[502000,4000200],[503500,4001500]]}},"
    "{\"type\":\"Feature\",\"properties\":{\"Layer\":\"SITES\"},\"geometry\":{\"type\":\"Point\","
    "\"coordinates\":[501000,4001000]}},"
    "{\"type\":\"Feature\",\"properties\":{\"Layer\":\"SITES\"},\"geometry\":{\"type\":\"Point\","
    "\"coordinates\":[503000,4000000]}},"
    "{\"type\":\"Feature\",\"properties\":{\"Layer\":\"SITES\",\"OGR_STYLE\":"
    "\"LABEL(f:\\\"Arial\\\",t:\\\"HELLO\\\",s:100g)\"},\"geometry\":{\"type\":\"Point\","
    "\"coordinates\":[501500,3999800]}}]}' > drawing.geojson && "
    "ogr2ogr -q -f DXF ogr2ogr.dxf drawing.geojson";

// Each vector file opened on its own, every layer switched visible as a
// user ticks it in the maps tree: points show the mark of their style (a
// shapefile's the default point style's), every layer of a drawing draws
// its lines, points and texts, and a drawing's polygon is filled or only
// outlined as its style says.
TEST(ViewMilestone, VectorFilesDrawTheirPointsLinesTextsAndPolygonsAsTheirStylesSay) {
  if (OnX11Screen()) GTEST_SKIP() << "a case of the headless screen";
  const std::string points =
      "echo '{\"type\":\"FeatureCollection\",\"features\":["
      "{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"Point\",\"coordinates\":[501000,4001000]}},"
      "{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"Point\",\"coordinates\":[503000,4000000]}}]}'"
      " > points.geojson && ogr2ogr -q -a_srs EPSG:32611 -f 'ESRI Shapefile' points.shp points.geojson";
  const std::string ezdxf = "/usr/bin/python3 drawings.py";
  const Mark sites[] = {{Mark::kDisc, 501000, 4001000}, {Mark::kDisc, 503000, 4000000}};
  const std::vector<Mark> drawing = {{Mark::kLine, 500500, 4001500, 503500, 3999500},
                                     {Mark::kLine, 500500, 3999500, 502000, 4000200},
                                     {Mark::kLine, 502000, 4000200, 503500, 4001500},
                                     sites[0],
                                     sites[1],
                                     {Mark::kText, 501500, 3999800}};
  const struct Case {
    const char* name;
    std::string make;
    std::vector<Mark> marks;
    void (*beforeStages)();
  } cases[] = {
      {"points.shp", points, {sites[0], sites[1]}, RecordBoxes},
      {"points.shp", points, {sites[0], sites[1]}, UseSettingsWithoutSymbol},
      {"ezdxf.dxf", ezdxf, drawing, RecordBoxes},
      {"ogr2ogr.dxf", kOgrDrawing, drawing, RecordBoxes},
      {"polygons.dxf",
       ezdxf,
       {{Mark::kFilled, 501400, 4000900},
        {Mark::kHollow, 502900, 4000900},
        {Mark::kLine, 502500, 4000500, 503300, 4000500}},
       RecordBoxes},
      {"sites.txt", kGavPoints, {sites[0], sites[1]}, RecordBoxes},
      {"dvof.dat",
       kDvofPoints,
       {{Mark::kDisc, -(45 + 10 / 60.0), 35 + 15.5 / 60}, {Mark::kDisc, -45.0, 35 + 20.5 / 60}},
       RecordBoxes},
      // An INSERT's attribute texts where the drawing puts them, about the
      // block's circle.
      {"tags.dxf",
       ezdxf,
       {{Mark::kText, 501800, 4001000},
        {Mark::kText, 501800, 3999800},
        {Mark::kLine, 501700, 4000500, 501700, 4000500}},
       RecordBoxes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.beforeStages == UseSettingsWithoutSymbol ? ", old settings" : ""));
    IN_FRESH_PROCESS([&] {
      TempDir dir;
      WriteFile(dir.file("drawings.py"), kEzdxfDrawings);
      const std::string data = MakeData(dir, "cp ../drawings.py . && " + c.make);
      gSettings = dir.file("initialdisplay");
      WriteFile(gSettings, kSettingsWithoutSymbol);
      gBoxes.clear();
      unsetenv("DISPLAY");
      ASSERT_TRUE(programstart::StartLikeTheProgramOn(dir, kPreferences, {data + "/" + c.name}, c.beforeStages));
      TYRNWUXView* view = nullptr;
      ASSERT_NE(ShownVectors(&view), nullptr) << "nothing shows the file";
      for (TYRNMapVectorLayer* layer : VectorLayers(view->GetTYRNMap())) layer->SetDisplayable(1);
      PumpUntilIdle();
      const Picture shown = PixmapPicture(view->GetPixmap());
      for (const Mark& m : c.marks) {
        const std::string fault = MarkFault(view, shown, m);
        EXPECT_TRUE(fault.empty()) << fault << " at " << m.x0 << ", " << m.y0;
      }
      NWTestWritePNG(Hwnd(view->GetPixmap()),
                     TestPicturePath(dir, (std::string("vectors-") + c.name + ".png").c_str()).c_str());
    });
  }
}

// A user's start on the sample as the workbench shows it: the shipped
// menus with Help last, the tool bars in a row above the view, the project
// tree holding the file's map with its area, and the image in the view.
TEST(ViewMilestone, TheWorkbenchShowsItsMenusToolBarsProjectTreeAndTheImage) {
  if (OnX11Screen()) GTEST_SKIP() << "a case of the headless screen";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNWUXView* view = StartAndDraw(dir);
    ASSERT_NE(view, nullptr);
    auto* window = dynamic_cast<TYRNMainView*>(GetTKVApp()->GetProject(0)->GetViewWindow());
    ASSERT_NE(window, nullptr);
    WUXWindow* top = window->GetToolkitWindow();
    std::vector<std::string> menus;
    for (int i = 0; i < top->GetNumChildren(); ++i)
      if (dynamic_cast<WUXMenuItem*>(top->GetChildren()[i])) menus.push_back(top->GetChildren()[i]->GetName());
    ASSERT_GE(menus.size(), 2u);
    EXPECT_EQ(menus.front(), "FileMI");
    EXPECT_EQ(menus.back(), "HelpMI");
    EXPECT_NE(top->FindElement("HelpMI|AboutCVMI"), nullptr);

    // The bars stand in a row above the working area and hold buttons.
    WUXElement* north = window->GetDockingManager() ? window->GetDockingManager()->GetStationArea(0) : nullptr;
    ASSERT_NE(north, nullptr);
    EXPECT_TRUE(north->IsVisible());
    EXPECT_LE(north->GetYOff() + north->GetYSize(), window->GetWorkingArea()->GetYOff());
    int buttons = 0;
    for (int i = 0; i < static_cast<WUXParent*>(north)->GetNumChildren(); ++i)
      if (auto* bar = dynamic_cast<YXTButconBar*>(static_cast<WUXParent*>(north)->GetChildren()[i]))
        buttons += bar->IsVisible() ? bar->GetButcons().GetCount() : 0;
    EXPECT_GT(buttons, 5);

    // The maps tree: the project, the file's map, its area.
    TYRNProjectView* projectView = TYRNGetProjectView(window);
    ASSERT_NE(projectView, nullptr);
    EXPECT_TRUE(projectView->GetTabControl()->IsVisible());
    YXTTreeItem* root = projectView->GetTree(0) ? projectView->GetTree(0)->GetRoot() : nullptr;
    ASSERT_NE(root, nullptr);
    TYRNMap* map = view->GetTYRNMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->GetDescription(), nullptr);
    YXTTreeItem* mapItem = root->FindImmediateChildByText(map->GetDescription());
    ASSERT_NE(mapItem, nullptr) << map->GetDescription();
    TYRNMapArea* area = map->GetCurrentArea();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(mapItem->GetCount(), 1);
    EXPECT_EQ(static_cast<GenericItem*>(mapItem->GetItem(0))->GetObject(), area);

    // The view right of the project view shows the image: most of its
    // pixels are not the view's background.
    const Picture shown = PixmapPicture(view->GetPixmap());
    const XOMColor back = view->GetPixmap()->GetBackground();
    const uint32_t background = (uint32_t(back.GetRed()) << 16) | (uint32_t(back.GetGreen()) << 8) | back.GetBlue();
    long image = 0;
    for (uint32_t px : shown.px) image += px != background;
    EXPECT_GT(image, static_cast<long>(shown.px.size()) / 2);
    NWPoint pane{0, 0}, pixmap{0, 0};
    NWClientToScreen(static_cast<NWHWND>(projectView->GetTabControl()->GetNTVElement()), &pane);
    NWClientToScreen(Hwnd(view->GetPixmap()), &pixmap);
    EXPECT_GE(pixmap.x, pane.x + projectView->GetTabControl()->GetXSize());

    const std::string picture = TestPicturePath(dir, "workbench-headless.png");
    EXPECT_EQ(NWTestWritePNG(static_cast<NWHWND>(top->GetNTVElement()), picture.c_str()), 1) << picture;
  });
}

// What the headless screen shows of the program's viewer: the pixmap's
// pixels, its place in its top-level window and that window's size.
struct Reference {
  Picture pixmap;
  int left = 0, top = 0;
  int windowW = 0, windowH = 0;
  // Where the view shows the pixels along the lines of kLines, and those
  // of the image away from them.
  std::vector<Pixel> along, away;
};

void Put(FILE* fp, int32_t value) { std::fwrite(&value, sizeof value, 1, fp); }
int32_t Get(FILE* fp) {
  int32_t value = 0;
  return std::fread(&value, sizeof value, 1, fp) == 1 ? value : -1;
}

void PutPixels(FILE* fp, const std::vector<Pixel>& pixels) {
  Put(fp, static_cast<int32_t>(pixels.size()));
  for (const Pixel& p : pixels) Put(fp, p.x), Put(fp, p.y);
}
void GetPixels(FILE* fp, std::vector<Pixel>* pixels) {
  for (int32_t n = Get(fp); n > 0; --n) pixels->push_back({Get(fp), Get(fp)});
}

// Starts the program on the files on the headless screen in a child
// process and keeps what its view shows once drawn in `path`; false when
// that failed.
bool HeadlessReference(const std::string& path, Reference* out, const std::vector<std::string>& files = {kSample}) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("ZYQ_NW_BACKEND", "headless", 1);
    unsetenv("DISPLAY");
    TempDir dir;
    if (!programstart::StartLikeTheProgramOn(dir, kPreferences, files)) _exit(2);
    TYRNWUXView* view = PumpUntilDrawn();
    if (!view) _exit(3);
    PumpUntilIdle();
    const WUXPixmap* pixmap = view->GetPixmap();
    NWHWND top = Hwnd(pixmap);
    while (NWGetParent(top)) top = NWGetParent(top);
    // A top-level window on the server is its whole window rectangle, the
    // client edge the program draws included; the window manager's frame
    // lies outside it.
    NWRect outer{};
    NWGetWindowRect(top, &outer);
    NWPoint origin{0, 0};
    NWClientToScreen(Hwnd(pixmap), &origin);
    const Picture picture = PixmapPicture(pixmap);
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) _exit(4);
    for (int32_t v : {origin.x - outer.left, origin.y - outer.top, outer.right - outer.left, outer.bottom - outer.top,
                      picture.w, picture.h})
      Put(fp, v);
    std::fwrite(picture.px.data(), sizeof(uint32_t), picture.px.size(), fp);
    std::vector<Pixel> along, away;
    LinePixels(view, &along, &away);
    PutPixels(fp, along);
    PutPixels(fp, away);
    std::fclose(fp);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return false;
  out->left = Get(fp);
  out->top = Get(fp);
  out->windowW = Get(fp);
  out->windowH = Get(fp);
  out->pixmap.w = Get(fp);
  out->pixmap.h = Get(fp);
  out->pixmap.px.resize(static_cast<size_t>(std::max(0, out->pixmap.w)) * std::max(0, out->pixmap.h));
  const size_t got = std::fread(out->pixmap.px.data(), sizeof(uint32_t), out->pixmap.px.size(), fp);
  GetPixels(fp, &out->along);
  GetPixels(fp, &out->away);
  std::fclose(fp);
  return got == out->pixmap.px.size() && !out->pixmap.px.empty();
}

// The server's viewable top-level windows of the given size.
std::vector<Window> WindowsOfSize(Display* display, int width, int height) {
  std::vector<Window> found;
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return found;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (attributes.width == width && attributes.height == height) found.push_back(children[i]);
  }
  if (children) XFree(children);
  return found;
}

// What the server shows of a window at the reference's pixmap place.
bool ServerPixmap(Display* display, Window window, const Reference& ref, Picture* out) {
  XImage* image = XGetImage(display, window, ref.left, ref.top, static_cast<unsigned>(ref.pixmap.w),
                            static_cast<unsigned>(ref.pixmap.h), AllPlanes, ZPixmap);
  if (!image) return false;
  out->w = ref.pixmap.w;
  out->h = ref.pixmap.h;
  out->px.clear();
  for (int y = 0; y < out->h; ++y)
    for (int x = 0; x < out->w; ++x) out->px.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return true;
}

// What the program started on the server shows: the pixmap of its viewer
// window that differs least from the reference, and by how many pixels
// (-1 when no window of the reference's size is shown).
struct OnServer {
  bool connected = false;
  long differ = -1;
  Picture shown;
  // Where that window stands on the screen, and the screen's size.
  int x = 0, y = 0, w = 0, h = 0;
  int screenW = 0, screenH = 0;
};

// Keeps the whole window as the server shows it, as a binary PPM.
void KeepWindowPicture(Display* display, Window window, const std::string& path) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, window, &a)) return;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
  if (!image) return;
  if (FILE* fp = std::fopen(path.c_str(), "wb")) {
    std::fprintf(fp, "P6\n%d %d\n255\n", a.width, a.height);
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, fp);
      }
    std::fclose(fp);
  }
  XDestroyImage(image);
}

// Starts the program on the X server as a user does, each file named after
// "-f", and waits until the pixmap of its viewer window shows what the
// headless screen holds, for at most a minute; answers the last picture
// read.
OnServer StartOnServer(const TempDir& dir, const Reference& ref, const std::vector<std::string>& files = {kSample}) {
  WriteFile(dir.file("test.prf"), kPreferences);
  std::vector<std::string> words = {"brisel", "-rpreffile", dir.file("test.prf")};
  for (const std::string& file : files) words.insert(words.end(), {"-f", file});
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(90);
    setenv("HOME", dir.path().c_str(), 1);
    setenv("ZYQGROUP", ZYQ_TEST_SHARE, 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    execv(BRISEL_PROGRAM, argv.data());
    _exit(91);
  }
  OnServer seen;
  if (pid <= 0) return seen;
  Display* display = XOpenDisplay(nullptr);
  if (display) {
    seen.connected = true;
    // The program's first completed refresh shows the picture; until then
    // the window is missing or still shows its background.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    Window best = 0;
    while (seen.differ != 0 && std::chrono::steady_clock::now() < end) {
      for (Window window : WindowsOfSize(display, ref.windowW, ref.windowH)) {
        Picture picture;
        if (!ServerPixmap(display, window, ref, &picture)) continue;
        long differ = 0;
        for (size_t i = 0; i < picture.px.size(); ++i) differ += picture.px[i] != ref.pixmap.px[i];
        if (seen.differ < 0 || differ < seen.differ) seen.differ = differ, seen.shown = picture, best = window;
      }
      if (seen.differ != 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (best) {
      XWindowAttributes a{};
      XGetWindowAttributes(display, best, &a);
      seen.x = a.x, seen.y = a.y, seen.w = a.width, seen.h = a.height;
      seen.screenW = DisplayWidth(display, DefaultScreen(display));
      seen.screenH = DisplayHeight(display, DefaultScreen(display));
      KeepWindowPicture(display, best, TestPicturePath(dir, "workbench-x11.ppm"));
    }
    XCloseDisplay(display);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return seen;
}

// The cases of the X server's own run, which holds the server for itself:
// a window of another case could cover the viewer.
class BriselOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnX11Screen()) GTEST_SKIP() << "runs with the X11 back end only";
    const char* displayName = getenv("DISPLAY");
    if (!displayName || !*displayName) GTEST_SKIP() << "DISPLAY is unset: there is no X server";
  }
  // The headless screen's picture of a start, then the program's on the
  // server.
  void Start() {
    ASSERT_TRUE(HeadlessReference(dir.file("reference"), &ref)) << "the headless start drew nothing";
    seen = StartOnServer(dir, ref);
    ASSERT_TRUE(seen.connected);
  }

  TempDir dir;
  Reference ref;
  OnServer seen;
};

TEST_F(BriselOnX, TheServerShowsWhatTheHeadlessScreenHolds) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(seen.differ, 0) << "pixels of the viewer's pixmap that differ (-1: no window of " << ref.windowW << " x "
                            << ref.windowH << " shown)";
  // The workbench stands wholly on the screen, centred on it.
  ASSERT_GT(seen.w, 0);
  SCOPED_TRACE(::testing::Message() << "window at " << seen.x << ", " << seen.y << " of " << seen.w << " x " << seen.h
                                    << " on " << seen.screenW << " x " << seen.screenH);
  EXPECT_GE(seen.x, 0);
  EXPECT_GE(seen.y, 0);
  EXPECT_LE(seen.x + seen.w, seen.screenW);
  EXPECT_LE(seen.y + seen.h, seen.screenH);
  EXPECT_LE(std::abs(2 * seen.x + seen.w - seen.screenW), 16) << "not centred across";
  // The menu bar lies in the native frame, outside the size the toolkit
  // centres: the window may stand lower by its height.
  EXPECT_LE(std::abs(2 * seen.y + seen.h - seen.screenH), 16 + 2 * 24) << "not centred down";
}

// How a picture of the view shows the sample fitted into it: the box of the
// pixels that differ from the background, and how many pixels in the box
// show no file pixel that lies within half a screen pixel of where the box
// puts it (nearest resampling, no stretch). A line of the sheet along an
// edge shifts the picture against the box by a whole pixel.
struct Fitted {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; empty when x1 < x0
  long wrong = 0;
};

Fitted FitOfSample(const Picture& shown, uint32_t background) {
  Fitted fit;
  fit.x0 = shown.w, fit.y0 = shown.h;
  for (int y = 0; y < shown.h; ++y)
    for (int x = 0; x < shown.w; ++x)
      if (shown.px[static_cast<size_t>(y) * shown.w + x] != background) {
        fit.x0 = std::min(fit.x0, x), fit.x1 = std::max(fit.x1, x);
        fit.y0 = std::min(fit.y0, y), fit.y1 = std::max(fit.y1, y);
      }
  if (fit.x1 < fit.x0) return fit;
  int fw = 0, fh = 0;
  const auto planes = ReadChannels(kSample, &fw, &fh);
  if (planes.size() != 3) {
    fit.wrong = -1;
    return fit;
  }
  const double sx = double(fw) / (fit.x1 - fit.x0 + 1), sy = double(fh) / (fit.y1 - fit.y0 + 1);
  auto file = [&](double at, double scale, int size) { return std::clamp(int(std::floor(at * scale)), 0, size - 1); };
  for (int y = fit.y0; y <= fit.y1; ++y)
    for (int x = fit.x0; x <= fit.x1; ++x) {
      const uint32_t got = shown.px[static_cast<size_t>(y) * shown.w + x];
      bool matched = false;
      for (double dy : {0.0, 0.5, 1.0})
        for (double dx : {0.0, 0.5, 1.0}) {
          const size_t i = static_cast<size_t>(file(y - fit.y0 + dy, sy, fh)) * fw + file(x - fit.x0 + dx, sx, fw);
          matched |= got == ((uint32_t(planes[0][i]) << 16) | (uint32_t(planes[1][i]) << 8) | planes[2][i]);
        }
      fit.wrong += !matched;
    }
  return fit;
}

// A new user's start as the server shows it: the image sits in the middle
// of the view and fills it in its tighter direction, and every pixel of it
// shows the file, with no line of the sheet along an edge.
TEST_F(BriselOnX, TheOpenedImageFillsTheViewCentred) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_GE(seen.differ, 0) << "no viewer window shown";
  // The file is read here as well as by the program.
  ALLRegister();
  const Picture& shown = seen.shown;
  // The view's background shows in its corners: the sample is wider than
  // the view is high, and the view is square.
  ASSERT_EQ(shown.w, shown.h);
  const Fitted fit = FitOfSample(shown, shown.px[0]);
  ASSERT_GE(fit.x1, fit.x0) << "the view shows no image";
  SCOPED_TRACE(::testing::Message() << "image at x " << fit.x0 << ".." << fit.x1 << ", y " << fit.y0 << ".." << fit.y1
                                    << " of " << shown.w << " x " << shown.h);
  EXPECT_EQ(fit.x0, 0);
  EXPECT_EQ(fit.x1, shown.w - 1);
  EXPECT_LE(std::abs(fit.y0 + fit.y1 - (shown.h - 1)), 2) << "not centred";
  int fw = 0, fh = 0;
  ReadChannels(kSample, &fw, &fh);
  EXPECT_LT(std::fabs((fit.y1 - fit.y0 + 1) - double(fh) * shown.w / fw), 1.0) << "not the image's shape";
  EXPECT_EQ(fit.wrong, 0) << "pixels that show no file pixel";
}

// The program on the server, named an image and then a shapefile of lines
// across it, as a user names them: the viewer shows what the headless
// screen shows of that start, and that differs from the image alone along
// the lines, and only there.
TEST_F(BriselOnX, AShapefileNamedAfterTheImageIsDrawnOverItInTheSameView) {
  const std::string shapefile = MakeData(dir, kMakeLines) + "/utm/lines.shp";
  Reference alone, both;
  ASSERT_TRUE(HeadlessReference(dir.file("alone"), &alone)) << "the headless start drew nothing";
  ASSERT_TRUE(HeadlessReference(dir.file("both"), &both, {kSample, shapefile})) << "the headless start drew nothing";
  const OnServer image = StartOnServer(dir, alone);
  const OnServer vectors = StartOnServer(dir, both, {kSample, shapefile});
  ASSERT_TRUE(image.connected && vectors.connected);
  EXPECT_EQ(image.differ, 0) << "pixels that differ from the headless start on the image";
  EXPECT_EQ(vectors.differ, 0) << "pixels that differ from the headless start on the image and the lines";
  ASSERT_EQ(image.shown.px.size(), vectors.shown.px.size());
  EXPECT_EQ(Changed(vectors.shown, image.shown, both.along, 1), static_cast<long>(both.along.size()))
      << "points of the lines not drawn";
  EXPECT_EQ(Changed(vectors.shown, image.shown, both.away, 0), 0) << "pixels away from the lines that changed";
  ASSERT_GT(both.away.size(), 100u);
}

}  // namespace

}  // namespace viewmilestone_test
