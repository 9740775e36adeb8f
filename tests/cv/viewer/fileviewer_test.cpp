// The quick image viewer on real files on the headless screen (and on the
// X server): the channels it shows and the size of its window, the
// overview outline dragged to the edge and released, the save requests'
// kinds and an edited picture written back into its file.

#include "cv/viewer/fileviewer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../wux/win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/multilevelwin.h"
#include "cv/viewer/savepanel.h"
#include "cv/viewer/zoomcontrol.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/list.h"

namespace fileviewer_test {

namespace {

class FileViewerTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    WUEnsureDispatcher();
    IDBRegister();
    OpenDisplay();
  }
  void TearDown() override {
    for (FileViewer* v : viewers_) v->DestroyNow();
    viewers_.clear();
    PumpAll();
    PixmapTest::TearDown();
  }
  // A native file whose channel c holds (x + 2y + 40c) % 200 at (x, y).
  std::string MakeFile(const char* name, int width, int height, int channels) {
    const std::string path = dir_.file(name);
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), width, height, channels, 1, "");
    EXPECT_NE(fp, nullptr);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int c = 1; c <= channels; ++c) {
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((x + 2 * y + 40 * c) % 200);
      GDBByteChanIO(fp, 1, 0, 0, width, height, pixels.data(), width, height, 1, &c);
    }
    GDBClose(fp);
    return path;
  }
  static int Value(int x, int y, int c) { return (x + 2 * y + 40 * c) % 200; }
  FileViewer* Open(const std::string& path, int flags, int maxSize = 512) {
    FileViewerRequest request;
    request.fileName = path;
    request.flags = flags;
    request.maxWidth = request.maxHeight = maxSize;
    auto* viewer = new FileViewer(request);
    viewers_.push_back(viewer);
    PumpAll();
    if (viewer->GetImageWindow()) viewer->GetImageWindow()->cursorVisible[0] = 0;
    RepaintAll(viewer);
    return viewer;
  }
  static void RepaintAll(FileViewer* viewer) {
    if (!viewer->GetImageWindow()) return;
    const XOMRect whole(-1, -1, -1, -1);
    RepaintImageWindow(viewer->GetImageWindow(), &whole);
    PumpAll();
  }
  static uint32_t Pixel(FileViewer* viewer, int x, int y) { return Front(viewer->GetImageWindow()->pixmap, x, y); }
  static void Press(ImageWindow_t* image, int code, int button, double x, double y) {
    image->cursor[0] = x;
    image->cursor[1] = y;
    XOMEvent* event = nullptr;
    if (code == WButtonDownEvent::Code) {
      auto* e = new WButtonDownEvent(image);
      e->value = button;
      event = e;
    } else if (code == WButtonUpEvent::Code) {
      auto* e = new WButtonUpEvent(image);
      e->value = button;
      event = e;
    } else {
      event = new WCursorMoveEvent(image);
    }
    image->SendEvent(event);
    PumpAll();
  }

  std::vector<FileViewer*> viewers_;
  TempDir dir_;
};

}  // namespace

TEST(FileViewerSizes, DefaultChannelsAndTheWindowsSize) {
  struct Channels {
    int count, red, green, blue;
    int want[3];
  } const channels[] = {{1, -1, -1, -1, {1, 1, 1}},
                        {2, -1, -1, -1, {1, 2, 2}},
                        {3, 0, 0, 0, {1, 2, 3}},
                        {4, -1, -1, -1, {1, 2, 3}},
                        {4, 4, 3, 2, {4, 3, 2}}};
  for (const Channels& c : channels) {
    int r = c.red, g = c.green, b = c.blue;
    FileViewer::DefaultChannels(c.count, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>(c.want, c.want + 3)) << c.count;
  }
  struct Size {
    int fileWidth, fileHeight, max, width, height;
  } const sizes[] = {
      {2000, 1000, 512, 512, 256}, {100, 400, 512, 100, 400}, {1000, 3000, 512, 170, 512}, {300, 300, 512, 300, 300}};
  for (const Size& s : sizes) {
    int w = 0, h = 0;
    FileViewer::ImageSize(s.fileWidth, s.fileHeight, s.max, s.max, &w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(s.width, s.height)) << s.fileWidth << "x" << s.fileHeight;
  }
}

// One channel is grey, two show 1, 2, 2 and four 1, 2, 3: what the window
// shows is the file's pixels.
TEST_F(FileViewerTest, TheChannelsShownAreTheFilesPixels) {
  struct Case {
    const char* name;
    int channels;
    int shown[3];
  } const cases[] = {{"one.zyq", 1, {1, 1, 1}}, {"two.zyq", 2, {1, 2, 2}}, {"four.zyq", 4, {1, 2, 3}}};
  for (const Case& c : cases) {
    FileViewer* viewer = Open(MakeFile(c.name, 40, 30, c.channels), FV_NO_TRACKER);
    ASSERT_NE(viewer->GetWindow(), nullptr) << c.name;
    EXPECT_EQ(viewer->GetMultiLevelWin()->GetChannelCount(), c.channels == 1 ? 1 : 3) << c.name;
    EXPECT_EQ(viewer->GetImageWindow()->name.rfind("FVIWindow-", 0), 0u);
    EXPECT_EQ(std::string(viewer->GetWindow()->GetName()).rfind("FileViewer-", 0), 0u);
    for (int y : {3, 17, 29})
      for (int x : {2, 20, 39}) {
        const uint32_t want = uint32_t(Value(x, y, c.shown[0])) << 16 | uint32_t(Value(x, y, c.shown[1])) << 8 |
                              uint32_t(Value(x, y, c.shown[2]));
        EXPECT_EQ(Pixel(viewer, x, y), want) << c.name << " " << x << "," << y;
      }
  }
  // Both controls by default: the zoom menu and the enhancement selector
  // on the linear stretch.
  FileViewer* full = Open(dir_.file("four.zyq"), 0);
  ASSERT_NE(full->GetZoomControl(), nullptr);
  ASSERT_NE(full->GetTracker(), nullptr);
  EXPECT_EQ(full->GetTracker()->GetKind(), TRACK_LINEAR);
  EXPECT_EQ(Open(dir_.file("four.zyq"), FV_NO_ZOOM_CONTROL | FV_TRACK_HOLD)->GetTracker()->GetKind(), TRACK_HOLD);
}

// Without the program's windows the warning goes to the standard error.
TEST_F(FileViewerTest, AFileThatDoesNotOpenIsWarnedAboutAndGetsNoWindow) {
  const std::string missing = dir_.file("missing.zyq");
  ::testing::internal::CaptureStderr();
  FileViewer* viewer = Open(missing, 0);
  const std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(viewer->GetWindow(), nullptr);
  EXPECT_EQ(viewer->GetImageWindow(), nullptr);
  const std::string head = "Unable to open file:" + missing + "\n\n";
  ASSERT_EQ(shown.rfind(head, 0), 0u) << shown;
  EXPECT_NE(shown.find("does not exist", head.size()), std::string::npos) << "the runtime's text follows";
}

// The window's close ends the viewer; a file another holder still uses
// stays open, one nobody else holds is closed.
TEST_F(FileViewerTest, ClosingTheWindowEndsTheViewerAndKeepsAFileOthersUse) {
  const std::string path = MakeFile("held.zyq", 20, 10, 1);
  FILE* held = GDBOpen(path.c_str(), "r");
  ASSERT_NE(held, nullptr);
  FileViewer* viewer = Open(path, 0);
  ASSERT_EQ(viewer->GetFile(), held) << "the viewer shares the open file";
  bool gone = false;
  viewer->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent* e) { *static_cast<bool*>(e->GetUserData()) = true; }, EvImmediate,
      nullptr, &gone);
  viewers_.clear();
  WUXWindow* window = viewer->GetWindow();
  window->SendEvent(new WUXCloseRequestEvent(window));
  PumpAll();
  EXPECT_TRUE(gone);
  EXPECT_EQ(fpGetRefCount(held), 1);
  EXPECT_EQ(GDBChanXSize(held), 20);
  GDBClose(held);

  FileViewer* alone = Open(path, 0);
  FILE* own = alone->GetFile();
  viewers_.clear();
  alone->GetWindow()->SendEvent(new WUXCloseRequestEvent(alone->GetWindow()));
  PumpAll();
  EXPECT_EQ(fpGetRefCount(own), -1) << "closed with its viewer";
}

// A wide file in the 512 window: the overview shows the outline of the
// full-resolution rectangle, which the first button drags; near the right
// edge it ends at the edge, and the release moves the rectangle there.
TEST_F(FileViewerTest, TheOverviewOutlineIsDraggedToTheEdgeAndItsReleaseMovesTheRectangle) {
  FileViewer* viewer = Open(MakeFile("wide.zyq", 2000, 1000, 1), FV_NO_TRACKER);
  ImageWindow_t* image = viewer->GetImageWindow();
  MultiLevelWin* mlw = viewer->GetMultiLevelWin();
  ASSERT_EQ(std::make_pair(image->windowWidth, image->windowHeight), std::make_pair(512, 256));
  ASSERT_TRUE(mlw->IsOverviewShown());
  auto rect = [](const XOMRect& r) { return std::vector<int>({r.x, r.y, r.width, r.height}); };
  EXPECT_EQ(rect(mlw->GetRegion()), std::vector<int>({744, 372, 512, 256}));
  // The outline (190, 95) to (321, 160) in white; the picture's grey
  // (at most 199) elsewhere.
  EXPECT_EQ(Pixel(viewer, 190, 95), 0xFFFFFFu);
  EXPECT_EQ(Pixel(viewer, 321, 160), 0xFFFFFFu);
  EXPECT_EQ(Pixel(viewer, 250, 95), 0xFFFFFFu);
  EXPECT_NE(Pixel(viewer, 250, 120), 0xFFFFFFu);

  // Other buttons start nothing; a release without a drag does nothing.
  Press(image, WButtonDownEvent::Code, 2, 500, 100);
  EXPECT_FALSE(mlw->IsDragging());
  Press(image, WButtonUpEvent::Code, 1, 500, 100);
  EXPECT_EQ(rect(mlw->GetRegion()), std::vector<int>({744, 372, 512, 256}));

  Press(image, WButtonDownEvent::Code, 1, 300, 100);
  EXPECT_TRUE(mlw->IsDragging());
  EXPECT_EQ(rect(mlw->GetDragRect()), std::vector<int>({235, 68, 131, 65}));
  Press(image, WCursorMoveEvent::Code, 0, 500, 100);
  EXPECT_EQ(rect(mlw->GetDragRect()), std::vector<int>({381, 68, 131, 65})) << "ends at the right edge";
  Press(image, WButtonUpEvent::Code, 1, 500, 100);
  EXPECT_FALSE(mlw->IsDragging());
  EXPECT_EQ(rect(mlw->GetRegion()), std::vector<int>({1488, 265, 512, 256}));
  // The new outline on the repainted overview, up to the right edge.
  EXPECT_EQ(Pixel(viewer, 380, 67), 0xFFFFFFu);
  EXPECT_EQ(Pixel(viewer, 511, 100), 0xFFFFFFu);
  EXPECT_NE(Pixel(viewer, 250, 95), 0xFFFFFFu) << "the old outline is gone";

  // A release without a move still sets the rectangle where the press
  // left the outline.
  const XOMRect corner(0, 0, 512, 256);
  mlw->SetFullResRect(&corner);
  PumpAll();
  Press(image, WButtonDownEvent::Code, 1, 0, 0);
  Press(image, WButtonUpEvent::Code, 1, 0, 0);
  EXPECT_EQ(rect(mlw->GetRegion()), std::vector<int>({0, 0, 512, 256}));
  const XOMRect middle(744, 372, 512, 256);
  mlw->SetFullResRect(&middle);
  PumpAll();
  Press(image, WButtonDownEvent::Code, 1, 500, 250);
  Press(image, WButtonUpEvent::Code, 1, 500, 250);
  EXPECT_EQ(rect(mlw->GetRegion()), std::vector<int>({1488, 744, 512, 256}));

  // Zoomed in, the window shows the file at that place.
  mlw->Zoom(1);
  PumpAll();
  RepaintAll(viewer);
  for (int y : {10, 200})
    for (int x : {3, 400}) {
      const uint32_t v = uint32_t(Value(1488 + x, 744 + y, 1));
      EXPECT_EQ(Pixel(viewer, x, y), v << 16 | v << 8 | v) << x << "," << y;
    }
}

// The same with the mouse on the screen: a drag to the bottom left corner
// ends the outline at both edges.
TEST_F(FileViewerTest, AMouseDragOnTheOverviewMovesTheRectangle) {
  FileViewer* viewer = Open(MakeFile("drag.zyq", 2000, 1000, 1), FV_NO_TRACKER);
  ImageWindow_t* image = viewer->GetImageWindow();
  MultiLevelWin* mlw = viewer->GetMultiLevelWin();
  ASSERT_TRUE(mlw->IsOverviewShown());
  const NWPoint from = Screen(image->pixmap, 100, 50), to = Screen(image->pixmap, 20, 240);
  NWTestMouseMove(from.x, from.y);
  NWTestMouseButton(0, 1, from.x, from.y);
  PumpAll();
  ASSERT_TRUE(mlw->IsDragging());
  EXPECT_EQ(std::make_pair(mlw->GetDragRect().x, mlw->GetDragRect().y), std::make_pair(35, 18));
  NWTestMouseMove(to.x, to.y);
  PumpAll();
  EXPECT_EQ(std::make_pair(mlw->GetDragRect().x, mlw->GetDragRect().y), std::make_pair(0, 191));
  NWTestMouseButton(0, 0, to.x, to.y);
  PumpAll();
  EXPECT_FALSE(mlw->IsDragging());
  const XOMRect& r = mlw->GetRegion();
  EXPECT_EQ(std::vector<int>({r.x, r.y, r.width, r.height}), std::vector<int>({0, 744, 512, 256}));
  EXPECT_EQ(Pixel(viewer, 0, 190), 0xFFFFFFu);
  EXPECT_EQ(Pixel(viewer, 131, 255), 0xFFFFFFu);
}

TEST(SavePanelKinds, EachKindItsSaveFunctionAndTheDefaults) {
  struct Kind {
    int kind;
    SaveFunction save;
  } const kinds[] = {{19, nullptr},      {20, SavePanelImage}, {21, SavePanelBitmap}, {22, SavePanelVectors},
                     {23, SavePanelLUT}, {24, SavePanelPCT},   {25, nullptr}};
  ImageWindow_t window;
  FILE* marker = reinterpret_cast<FILE*>(&window);
  window.file = marker;
  for (const Kind& k : kinds) {
    SavePanel_t* request = CreateSavePanel(&window, k.kind);
    EXPECT_EQ(request->save, k.save) << k.kind;
    EXPECT_STREQ(request->name, "NONAME");
    EXPECT_STREQ(request->description, "");
    EXPECT_EQ(request->file, marker);
    EXPECT_FALSE(request->hasRegion);
    EXPECT_EQ(request->item + request->target + request->flags, 0);
    EXPECT_EQ(request->monitor, nullptr);
    delete request;
  }
  SavePanel_t* none = CreateSavePanel(nullptr, 20);
  EXPECT_EQ(none->file, nullptr);
  delete none;
}

// A viewer opened for update: its edited full-resolution picture is
// written into the file's channel and read back through the data layer.
TEST_F(FileViewerTest, AnEditedPictureIsSavedIntoItsChannel) {
  const std::string path = MakeFile("edit.zyq", 64, 32, 1);
  FileViewer* viewer = Open(path, FV_UPDATE | FV_NO_TRACKER);
  MultiLevelWin* mlw = viewer->GetMultiLevelWin();
  ASSERT_FALSE(mlw->IsOverviewShown());
  auto* context = reinterpret_cast<Context_t*>(mlw->GetFullResContext());
  ASSERT_NE(context, nullptr);
  ImageData_t* plane = context->planes[0];
  ASSERT_EQ(plane->pixels[5 * 64 + 7], Value(7, 5, 1));
  for (int x = 0; x < 64; ++x) plane->pixels[5 * 64 + x] = 250;
  plane->SendEvent(new WDataChangeEvent(plane));
  EXPECT_TRUE(mlw->IsModified());
  EXPECT_EQ(mlw->SaveFullResIfModified(1), 1);
  viewer->DestroyNow();
  viewers_.clear();
  PumpAll();

  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> back(64 * 32);
  const int channel = 1;
  GDBByteChanIO(fp, 0, 0, 0, 64, 32, back.data(), 64, 32, 1, &channel);
  GDBClose(fp);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(back[static_cast<size_t>(y) * 64 + x], y == 5 ? 250 : Value(x, y, 1)) << x << "," << y;
}

}  // namespace fileviewer_test
