// The multi-level window over real native files with a stand-in of the
// image-window machinery (planes in memory, loads read from the file):
// regions and overviews, the zoom steps and the factor shown, edits written
// back or refused, the planes of a channel change, and the end of a
// temporary file; then the zoom control's menu and steps and the tracker's
// choice of when to restretch.

#include "cv/viewer/multilevelwin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../wux/win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/zoomcontrol.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/window.h"

struct ImageContext_t {
  std::string name;
  int width = 0, height = 0;
  struct Plane : XOMEvObject {
    const char* GetClassName() const override { return "Plane"; }
    std::vector<uint8_t> data;
    uint8_t lut[256] = {};
  };
  std::vector<std::unique_ptr<Plane>> planes;
};

namespace multilevelwin_test {

namespace {

// The stand-in machinery: its contexts by name, the planes each gun
// shows, the loads asked for and the trace.
struct StandIn {
  std::map<std::string, ImageContext_t*> contexts;
  std::map<int, XOMEvObject*> guns;
  std::map<int, std::vector<uint8_t>> gunTables;
  std::vector<std::string> loads;
  int histograms = 0;
  std::string trace;
};
StandIn* gStandIn = nullptr;

ImageContext_t* NewContext(const char* name, int width, int height, int planes) {
  auto* c = new ImageContext_t;
  c->name = name;
  c->width = width;
  c->height = height;
  for (int i = 0; i < planes; ++i) {
    c->planes.push_back(std::make_unique<ImageContext_t::Plane>());
    c->planes.back()->data.assign(static_cast<size_t>(width) * height, 0);
  }
  gStandIn->contexts[name] = c;
  return c;
}
void EndContext(ImageContext_t* c) {
  gStandIn->contexts.erase(c->name);
  for (auto it = gStandIn->guns.begin(); it != gStandIn->guns.end();)
    it = std::any_of(c->planes.begin(), c->planes.end(), [&](auto& p) { return p.get() == it->second; })
             ? gStandIn->guns.erase(it)
             : std::next(it);
  delete c;
}
XOMEvObject* PlaneOf(ImageContext_t* c, int plane) {
  return plane >= 0 && plane < static_cast<int>(c->planes.size()) ? c->planes[static_cast<size_t>(plane)].get()
                                                                  : nullptr;
}
void Tie(ImageWindow_t*, ImageContext_t* c, int plane, int gun) { gStandIn->guns[gun] = PlaneOf(c, plane); }
void Release(ImageWindow_t*, int gun) { gStandIn->guns.erase(gun); }
XOMEvObject* Gun(ImageWindow_t*, int gun) {
  auto found = gStandIn->guns.find(gun);
  return found == gStandIn->guns.end() ? nullptr : found->second;
}
// Reads the source rectangle of the file, resampled, into the target.
int Load(ImageContext_t* c, FILE* fp, int count, const int* channels, const XOMRect* source, const XOMRect* target, int,
         Counter_t*) {
  char text[120];
  std::snprintf(text, sizeof text, "%s %d,%d %dx%d", c->name.c_str(), source->x, source->y, source->width,
                source->height);
  gStandIn->loads.push_back(text);
  std::vector<uint8_t> buffer(static_cast<size_t>(target->width) * target->height);
  for (int i = 0; i < count; ++i) {
    GDBByteChanIO(fp, 0, source->x, source->y, source->width, source->height, buffer.data(), target->width,
                  target->height, 1, &channels[i]);
    for (int y = 0; y < target->height; ++y)
      std::memcpy(&c->planes[static_cast<size_t>(i)]->data[static_cast<size_t>(y + target->y) * c->width + target->x],
                  &buffer[static_cast<size_t>(y) * target->width], static_cast<size_t>(target->width));
  }
  return 1;
}
FILE* OpenContext(const char* name, const char*) {
  auto found = gStandIn->contexts.find(name);
  if (found == gStandIn->contexts.end()) return nullptr;
  ImageContext_t* c = found->second;
  FILE* fp = CMLCreate(name, c->width, c->height, static_cast<int>(c->planes.size()), 1, nullptr);
  for (size_t p = 0; p < c->planes.size(); ++p)
    CMLSetChanInfo(fp, static_cast<int>(p) + 1, 1, c->planes[p]->data.data(), 1, c->width, 0);
  return fp;
}
uint8_t* LUTOf(XOMEvObject* plane) { return static_cast<ImageContext_t::Plane*>(plane)->lut; }
uint8_t* WindowTable(ImageWindow_t*, int gun) {
  auto found = gStandIn->gunTables.find(gun);
  return found == gStandIn->gunTables.end() ? nullptr : found->second.data();
}
void Histogram(XOMEvObject*, const XOMRect*, uint32_t bins[256], double* min, double* max) {
  ++gStandIn->histograms;
  bins[10] = 5;
  *min = 10;
  *max = 10;
}
void Stretch(int, const uint32_t[256], uint8_t lut[256]) {
  for (int i = 0; i < 256; ++i) lut[i] = static_cast<uint8_t>(255 - i);
}
void KeepTrace(const char* text) { gStandIn->trace += text; }

void Drain() {
  while (XOMGetDispatcher()->Dispatch(EvAllButLowest)) {
  }
}

class MultiLevelWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IDBRegister();
    NVIRegister();
    CMLRegister();
    WUEnsureDispatcher();
    gStandIn = &standIn_;
    ImageWindowOps ops{};
    ops.openContextFile = OpenContext;
    ops.createContext = NewContext;
    ops.destroyContext = EndContext;
    ops.contextPlane = PlaneOf;
    ops.tieImageToGun = Tie;
    ops.releaseGun = Release;
    ops.gunPlane = Gun;
    ops.loadImage = Load;
    ops.planeLUT = LUTOf;
    ops.gunLUT = WindowTable;
    ops.planeHistogram = Histogram;
    ops.buildStretch = Stretch;
    former_ = SetImageWindowOps(&ops);
    DebugON();
    formerTrace_ = InstallDebugHandler(KeepTrace);
  }
  void TearDown() override {
    mlw_.reset();
    window_.reset();
    Drain();
    InstallDebugHandler(formerTrace_);
    DebugRESTORE();
    SetImageWindowOps(&former_);
    gStandIn = nullptr;
  }
  // A native file of three channels whose pixel (x, y) of channel c holds
  // (x + 3y + 50c) mod 256.
  FILE* MakeFile(int format, const std::string& path, int width, int height, const char* temporaryMark = nullptr) {
    FILE* fp = GDBCreate(format, path.c_str(), width, height, 3, 1, "");
    EXPECT_NE(fp, nullptr);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int c = 1; c <= 3; ++c) {
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((x + 3 * y + 50 * c) % 256);
      GDBByteChanIO(fp, 1, 0, 0, width, height, pixels.data(), width, height, 1, &c);
    }
    if (temporaryMark) GDBSetMetaDataEntry(fp, 1, 0, "_MPIPE_TEMPORARY_FILE", temporaryMark);
    GDBClose(fp);
    // Read-only: a save gets write access of its own.
    fp = GDBOpen(path.c_str(), "r");
    EXPECT_NE(fp, nullptr);
    return fp;
  }
  // A window of the size with its multi-level window over the file.
  void Open(FILE* fp, int width, int height, int count = 3) {
    window_ = std::make_unique<ImageWindow_t>();
    window_->name = "Viewer";
    window_->width = width;
    window_->height = height;
    window_->view.Set(0, 0, width, height);
    mlw_ = std::make_unique<MultiLevelWin>(window_.get());
    const int channels[] = {1, 2, 3};
    mlw_->SetFile(fp, count, channels);
    GDBClose(fp);  // the window holds its own reference
    Drain();
  }
  ImageContext_t* FullRes() { return standIn_.contexts["MLW-Viewer"]; }
  static uint8_t Expected(int x, int y, int c) { return static_cast<uint8_t>((x + 3 * y + 50 * c) % 256); }

  StandIn standIn_;
  ImageWindowOps former_{};
  DebugHandler formerTrace_ = nullptr;
  std::unique_ptr<ImageWindow_t> window_;
  std::unique_ptr<MultiLevelWin> mlw_;
  TempDir dir_;
};

}  // namespace

TEST_F(MultiLevelWinTest, AFileShowsItsCentreAtFullResolutionAndTheCursorRecentresTheRegion) {
  Open(MakeFile(GDB_FORMAT_NATIVE, dir_.file("big.zyq"), 100, 80), 20, 10);
  // The window-sized region about the file's centre, loaded pixel for pixel.
  const XOMRect& region = mlw_->GetRegion();
  EXPECT_EQ(std::vector<int>({region.x, region.y, region.width, region.height}), std::vector<int>({40, 35, 20, 10}));
  ASSERT_NE(FullRes(), nullptr);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(FullRes()->planes[static_cast<size_t>(c)]->data[static_cast<size_t>(y) * 20 + x],
                  Expected(40 + x, 35 + y, c + 1))
            << x << "," << y << " channel " << c + 1;
  EXPECT_EQ(standIn_.guns[1], FullRes()->planes[0].get());
  EXPECT_EQ(standIn_.guns[3], FullRes()->planes[2].get());
  EXPECT_EQ(window_->flags & 0x80, 0x80);
  EXPECT_EQ(GetMLWForIWindow(window_.get()), mlw_.get());

  // A middle click at the window's pixel (2, 3) centres the region on file
  // pixel (42, 38); near the file's edge it stops flush with it.
  window_->cursor[0] = 2;
  window_->cursor[1] = 3;
  auto* click = new WButtonDownEvent(window_.get());
  click->value = 5;
  window_->SendEvent(click);
  Drain();
  EXPECT_EQ(std::make_pair(mlw_->GetRegion().x, mlw_->GetRegion().y), std::make_pair(32, 33));
  EXPECT_EQ(FullRes()->planes[0]->data[0], Expected(32, 33, 1));
  const XOMRect corner(99, 79, 0, 0);
  mlw_->SetFullResRect(&corner);
  Drain();
  EXPECT_EQ(std::make_pair(mlw_->GetRegion().x, mlw_->GetRegion().y), std::make_pair(80, 70));
}

TEST_F(MultiLevelWinTest, ZoomStepsTheirBoundsAndTheOverviewOfAFileThatFitsNoWindow) {
  Open(MakeFile(GDB_FORMAT_NATIVE, dir_.file("small.zyq"), 16, 12), 16, 12);
  // A file no larger than the window has no overview: the zoom becomes 1.
  mlw_->Zoom(0);
  EXPECT_NE(standIn_.trace.find("<Disallow zoom level zero for full res data.>\n"), std::string::npos);
  EXPECT_FALSE(mlw_->IsOverviewShown());
  EXPECT_EQ(window_->view.width, 16);
  EXPECT_EQ(ImageWindowSubsampleFactor(window_.get()), 1);

  // The factor shown rounds up to the next power of two, and stays 128 at
  // the top.
  struct Case {
    int viewWidth, factor;
  } cases[] = {{16, 1}, {8, 2}, {6, 4}, {5, 4}, {3, 8}};
  for (const Case& c : cases) {
    window_->view.width = c.viewWidth;
    EXPECT_EQ(ImageWindowSubsampleFactor(window_.get()), c.factor) << c.viewWidth;
  }
  mlw_.reset();
  Drain();
  Open(MakeFile(GDB_FORMAT_NATIVE, dir_.file("wide.zyq"), 4000, 1000), 256, 200);
  mlw_->Zoom(128);
  EXPECT_EQ(window_->view.width, 2);
  mlw_->ZoomUp();
  EXPECT_EQ(window_->view.width, 2);
  EXPECT_EQ(ImageWindowSubsampleFactor(window_.get()), 128);

  // The overview keeps the file's shape: 4:1 in a 256 x 200 image uses
  // 256 x 64 of it, read from the whole file.
  window_->zoomRequest(window_.get(), 0);
  EXPECT_TRUE(mlw_->IsOverviewShown());
  EXPECT_EQ(ImageWindowSubsampleFactor(window_.get()), 0);
  const XOMRect& used = mlw_->GetOverviewRect();
  EXPECT_EQ(std::make_pair(used.width, used.height), std::make_pair(256, 64));
  EXPECT_EQ(standIn_.loads.back(), "MLW-O-Viewer 0,0 4000x1000");
  EXPECT_EQ(standIn_.guns[1], standIn_.contexts["MLW-O-Viewer"]->planes[0].get());
  // One step in from the overview is the full resolution again.
  window_->zoomRequest(window_.get(), -10);
  EXPECT_FALSE(mlw_->IsOverviewShown());
  EXPECT_EQ(standIn_.guns[1], FullRes()->planes[0].get());
  EXPECT_EQ(ImageWindowSubsampleFactor(window_.get()), 1);
}

TEST_F(MultiLevelWinTest, EditsAreWrittenBackOnlyWhereTheyMayBe) {
  const std::string path = dir_.file("edit.zyq");
  Open(MakeFile(GDB_FORMAT_NATIVE, path, 40, 30), 10, 10);
  ASSERT_EQ(mlw_->GetRegion().x, 15);
  auto edit = [&](uint8_t value) {
    FullRes()->planes[0]->data[0] = value;
    FullRes()->planes[0]->SendEvent(new WDataChangeEvent(FullRes()->planes[0].get()));
  };
  auto fileValue = [&](int x, int y) {
    FILE* fp = GDBOpen(path.c_str(), "r");
    uint8_t v = 0;
    const int channel = 1;
    GDBByteChanIO(fp, 0, x, y, 1, 1, &v, 1, 1, 1, &channel);
    GDBClose(fp);
    return v;
  };
  // Without the option the edit is kept in memory, marked.
  edit(7);
  EXPECT_EQ(mlw_->SaveFullResIfModified(0), 0);
  EXPECT_TRUE(mlw_->IsModified());
  EXPECT_NE(standIn_.trace.find("ignoring modifications"), std::string::npos);
  // With it, a refusing check keeps the file; a forced save writes.
  mlw_->SetOptions(MLW_SAVE_EDITS);
  mlw_->SetSaveCheck([](MultiLevelWin*) { return 0; });
  EXPECT_EQ(mlw_->SaveFullResIfModified(0), 0);
  EXPECT_EQ(fileValue(15, 10), Expected(15, 10, 1));
  edit(7);
  EXPECT_EQ(mlw_->SaveFullResIfModified(1), 1);
  EXPECT_EQ(fileValue(15, 10), 7);
  EXPECT_EQ(fileValue(16, 10), Expected(16, 10, 1)) << "only the region's own pixels change";

  // An edit made while the overview is shown is not saved.
  mlw_->Zoom(0);
  ASSERT_TRUE(mlw_->IsOverviewShown());
  edit(9);
  EXPECT_FALSE(mlw_->IsModified());
  EXPECT_NE(standIn_.trace.find("will not be saved"), std::string::npos);
  mlw_.reset();
  EXPECT_EQ(fileValue(15, 10), 7);

  // A file of another format is not written to.
  const std::string envi = dir_.file("edit.hdr");
  Open(MakeFile(NVI_FORMAT, envi, 40, 30), 10, 10);
  mlw_->SetOptions(MLW_SAVE_EDITS);
  edit(3);
  EXPECT_EQ(mlw_->SaveFullResIfModified(1), 0);
  EXPECT_NE(standIn_.trace.find("Src.Type not ZYQDSK, can't save"), std::string::npos);
}

TEST_F(MultiLevelWinTest, OneChannelTakesAllThreeGunsAndATemporaryFileGoesWithItsWindowOnlyWhenMadeHere) {
  Open(MakeFile(GDB_FORMAT_NATIVE, dir_.file("a.zyq"), 30, 30), 10, 10);
  const int one[] = {2};
  FILE* fp = GDBOpen(dir_.file("a.zyq").c_str(), "r");
  mlw_->SetFile(fp, 1, one);
  GDBClose(fp);
  Drain();
  ASSERT_EQ(FullRes()->planes.size(), 1u);
  for (int gun = 1; gun <= 3; ++gun) EXPECT_EQ(standIn_.guns[gun], FullRes()->planes[0].get()) << gun;
  EXPECT_EQ(FullRes()->planes[0]->data[0], Expected(10, 10, 2));
  mlw_.reset();

  struct Case {
    bool madeHere;
    bool deleted;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    const std::string path = dir_.file("tmp.zyq"), aux = dir_.file("tmp.aux");
    FILE* temporary = MakeFile(GDB_FORMAT_NATIVE, path, 20, 20, "true");
    std::FILE* companion = std::fopen(aux.c_str(), "w");
    std::fclose(companion);
    MLWSetTemporaryFileTest(c.madeHere ? [](const char*) { return 1; } : [](const char*) { return 0; });
    Open(temporary, 10, 10);
    // The window's end takes its multi-level window along.
    MultiLevelWin* served = mlw_.release();
    window_->DestroyNow();
    window_.release();
    Drain();
    EXPECT_EQ(GetMLWForIWindow(nullptr), nullptr);
    (void)served;
    struct stat info;
    EXPECT_EQ(stat(path.c_str(), &info) != 0, c.deleted) << c.madeHere;
    EXPECT_EQ(stat(aux.c_str(), &info) != 0, c.deleted) << c.madeHere;
    unlink(path.c_str());
    unlink(aux.c_str());
  }
  MLWSetTemporaryFileTest(nullptr);
}

// The controls beside a window, on the native window layer.
class ZoomControlTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    WUEnsureDispatcher();
    gStandIn = &standIn_;
    ImageWindowOps ops{};
    ops.gunPlane = Gun;
    ops.planeLUT = LUTOf;
    ops.gunLUT = WindowTable;
    ops.planeHistogram = Histogram;
    ops.buildStretch = Stretch;
    former_ = SetImageWindowOps(&ops);
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxXSize, 300, wuxYSize, 100, wuxEnd);
    image_.name = "Image";
    image_.width = 512;
    image_.height = 256;
    image_.view.Set(0, 0, 512, 256);
    for (auto& p : planes_) p = std::make_unique<ImageContext_t::Plane>();
    for (int gun = 1; gun <= 3; ++gun) standIn_.guns[gun] = planes_[gun - 1].get();
  }
  void TearDown() override {
    if (!IsSkipped()) SetImageWindowOps(&former_);
    gStandIn = nullptr;
    PixmapTest::TearDown();
  }
  static void Select(XOMEvObject* element, int code) {
    if (code == WUXSelectEvent::Code)
      element->SendEvent(new WUXSelectEvent(element));
    else
      element->SendEvent(new WUXValueChangedEvent(element));
  }

  StandIn standIn_;
  ImageWindowOps former_{};
  ImageWindow_t image_;
  std::unique_ptr<ImageContext_t::Plane> planes_[3];
};

TEST_F(ZoomControlTest, TheMenuOffersTheFactorsAndEachChoiceSetsTheView) {
  EXPECT_EQ(ZoomControl_t::MenuItems(&image_, 0, 1, 1), "@ZCtrl_zoom_off:off|1/16|1/8|1/4|1/2|1|2|4|8|16|32|64|128");
  EXPECT_EQ(ZoomControl_t::MenuItems(&image_, 0, 0, 0), "1|2|4|8|16|32|64|128");
  EXPECT_EQ(ZoomControl_t::MenuItems(&image_, 0, 1, 0), "@ZCtrl_zoom_off:off|1|2|4|8|16|32|64|128");
  // An image four view widths wide: b = 3, halved once to 0 from 1.
  EXPECT_EQ(ZoomControl_t::MenuItems(&image_, 2048, 1, 1), "@ZCtrl_zoom_off:off|1/2|1|2|4|8|16|32|64|128");

  auto* control = new ZoomControl_t(&image_, window_, 0, 1, 1);
  WUXOptionMenu* menu = control->GetMenu();
  char* first = menu->GetOptionItemName(0);
  EXPECT_STREQ(first, "off");
  free(first);
  Drain();
  EXPECT_STREQ(menu->GetText(), "1");

  // "4" shows a quarter about the view's centre; Zoom In doubles it; at 128
  // it stays; "off" shows the whole image.
  menu->SetText("4", 0);
  Select(menu, WUXValueChangedEvent::Code);
  EXPECT_EQ(std::vector<int>({image_.view.x, image_.view.y, image_.view.width, image_.view.height}),
            std::vector<int>({192, 96, 128, 64}));
  auto* up = dynamic_cast<WUXButton*>(control->GetArea()->FindElement("UpB"));
  ASSERT_NE(up, nullptr);
  Select(up, WUXSelectEvent::Code);
  EXPECT_EQ(image_.view.width, 64);
  Drain();
  EXPECT_STREQ(menu->GetText(), "8");
  menu->SetText("128", 0);
  Select(menu, WUXValueChangedEvent::Code);
  Select(up, WUXSelectEvent::Code);
  EXPECT_EQ(image_.view.width, 4);
  menu->SetText("off", 0);
  Select(menu, WUXValueChangedEvent::Code);
  EXPECT_EQ(std::vector<int>({image_.view.x, image_.view.width}), std::vector<int>({0, 512}));
  // The window's end takes the control along.
  image_.SendEvent(new WObjectDestroyEvent(&image_));
  Drain();
  EXPECT_EQ(image_.CountRegistrations(), 0);
}

TEST_F(ZoomControlTest, TheTrackerRestretchesOnlyForAStretchKindAndChangesInsideTheView) {
  auto* tracker = new Tracker_t(&image_, window_, 0, 1);
  Drain();
  // Hold, the kind it starts with, and any unknown text compute nothing.
  EXPECT_EQ(tracker->GetKind(), TRACK_HOLD);
  EXPECT_EQ(Tracker_t::KindOfText("Sideways"), TRACK_HOLD);
  EXPECT_EQ(Tracker_t::KindOfText("linear"), TRACK_LINEAR);
  EXPECT_EQ(standIn_.histograms, 0);
  tracker->GetMenu()->SetText("Linear", 0);
  Select(tracker->GetMenu(), WUXValueChangedEvent::Code);
  Drain();
  EXPECT_EQ(tracker->GetKind(), TRACK_LINEAR);
  EXPECT_EQ(standIn_.histograms, 3);
  EXPECT_EQ(planes_[0]->lut[0], 255) << "the plane's own table takes the stretch";

  // A change outside the view asks for nothing; one inside restretches
  // only its plane.
  image_.view.Set(0, 0, 100, 100);
  image_.SendEvent(new WViewChangeEvent(&image_));
  Drain();
  const int before = standIn_.histograms;
  auto* outside = new WDataChangeEvent(planes_[1].get());
  outside->rect = XOMRect(200, 200, 10, 10);
  planes_[1]->SendEvent(outside);
  Drain();
  EXPECT_EQ(standIn_.histograms, before);
  auto* inside = new WDataChangeEvent(planes_[1].get());
  inside->rect = XOMRect(50, 50, 10, 10);
  planes_[1]->SendEvent(inside);
  Drain();
  EXPECT_EQ(standIn_.histograms, before + 1);

  // Slave copies the planes' tables into the window's.
  standIn_.gunTables[1].assign(256, 0);
  planes_[0]->lut[5] = 99;
  tracker->SetKind(TRACK_SLAVE);
  Drain();
  EXPECT_EQ(standIn_.gunTables[1][5], 99);
  // A window in another mode disables it.
  image_.mode = 2;
  image_.SendEvent(new WModeChangeEvent(&image_));
  Drain();
  EXPECT_FALSE(tracker->IsEnabled());
  image_.SendEvent(new WObjectDestroyEvent(&image_));
  Drain();
  EXPECT_EQ(image_.CountRegistrations(), 0);
}

}  // namespace multilevelwin_test
