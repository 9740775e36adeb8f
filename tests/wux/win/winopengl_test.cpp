/*
 * Checks OpenGL drawing through OpenGLWrapper, from its answers before the plug-in is loaded to
 * pixels read back from a realised pixmap. Some tests put a Recording in the wrapper's table and
 * compare the commands a draw context emits; others render and read the result from the buffer,
 * the window or a PNG. The outcome of loading lasts for the whole process, so tests about loading
 * run in a fresh one, while the OpenGLTest cases use the shared instance. A pixmap is realised by
 * popping up its window and pumping, and must be current before a test draws with commands of its
 * own.
 */
#include "wux/win/winopengl.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "pixfixture.h"
#include "platform/nw/nwgl.h"
#include "platform/nw/nwtest.h"
#include "pngread.h"
#include "wux/glpixmap.h"
#include "wux/opengl.h"
#include "wux/win/winwindow.h"

namespace winopengl_test {

namespace {

const XOMColor kRed(255, 0, 0), kBlue(0, 0, 255);

// Where the tests find the plug-in, and nowhere.
struct WithPlugIn {
  ScopedEnv group{"ZYQGROUP", ZYQ_TEST_SHARE};
};
struct WithoutPlugIn {
  ScopedEnv group{"ZYQGROUP", nullptr}, home{"ZYQHOME", nullptr}, master{"ZYQMASTER", nullptr};
};

class OpenGLTest : public PixmapTest {
 protected:
  // As a member it is constructed before SetUp runs, so the environment already names the plug-in
  // when the wrapper is first asked for. That matters because a failed load is not tried again.
  WithPlugIn plugIn_;
  void SetUp() override {
    PixmapTest::SetUp();
    if (IsSkipped()) return;
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    gl_ = OpenGLWrapper::GetInstance();
  }
  // An OpenGL-enabled pixmap; its information pointer is any non-null one.
  WUXPixmap* MakeGL(int width, int height) { return Make(width, height, wuxOpenGLInfo, &info_, wuxEnd); }
  // The child is created before the popup so that both are realised together; callers still pump
  // before they use it. Zero offsets and margin put the pixmap's origin at the window's own.
  WUXGLPixmap* MakeGLPixmap(int width, int height) {
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    auto* p = new WUXGLPixmap(window_, "G", wuxXSize, width, wuxYSize, height, wuxXOff, 0, wuxYOff, 0, wuxEnd);
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    return p;
  }
  // Packs one pixel as 0xRRGGBB from three separate colour planes, stored row by row. In an image
  // 64 wide, pixel (63, 47) is at index 47 * 64 + 63 = 3071.
  static uint32_t Pixel(const WUXImage* image, int x, int y) {
    const size_t i = static_cast<size_t>(y) * image->GetXSize() + x;
    return (uint32_t(image->GetRedData()[i]) << 16) | (uint32_t(image->GetGreenData()[i]) << 8) |
           image->GetBlueData()[i];
  }

  OpenGLWrapper* gl_ = nullptr;
  int info_ = 0;
};

// --- a recording table in place of the plug-in's ---------------------------------------

struct Call {
  std::string name;
  std::vector<double> args;
};
// Both point into the living Recording and are null otherwise. Note drops calls while there is
// none, but RDrawPixels uses gPixels unchecked and so needs a Recording in place.
std::vector<Call>* gCalls = nullptr;
std::vector<std::vector<uint8_t>>* gPixels = nullptr;
void Note(const char* name, std::vector<double> args) {
  if (gCalls) gCalls->push_back({name, std::move(args)});
}

void RFlush() { Note("glFlush", {}); }
void RDrawBuffer(unsigned m) { Note("glDrawBuffer", {double(m)}); }
void RDrawPixels(int w, int h, unsigned f, unsigned t, const void* data) {
  Note("glDrawPixels", {double(w), double(h), double(f), double(t)});
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The bytes are copied so that the check does not depend on the caller's buffer outliving the
  // call. The size assumes four bytes a pixel and no row padding: a 2 by 2 image gives 16 bytes.
  gPixels->emplace_back(bytes, bytes + size_t(w) * h * 4);
}
void RPixelZoom(float x, float y) { Note("glPixelZoom", {x, y}); }
void RRasterPos2d(double x, double y) { Note("glRasterPos2d", {x, y}); }
void RVertex2d(double x, double y) { Note("glVertex2d", {x, y}); }
void RBegin(unsigned m) { Note("glBegin", {double(m)}); }
void REnd() { Note("glEnd", {}); }
void RColor3ub(unsigned char r, unsigned char g, unsigned char b) {
  Note("glColor3ub", {double(r), double(g), double(b)});
}
void RColor3f(float r, float g, float b) { Note("glColor3f", {r, g, b}); }
void REnable(unsigned c) { Note("glEnable", {double(c)}); }
void RDisable(unsigned c) { Note("glDisable", {double(c)}); }
void RLogicOp(unsigned o) { Note("glLogicOp", {double(o)}); }
void RPolygonMode(unsigned f, unsigned m) { Note("glPolygonMode", {double(f), double(m)}); }
void RGetFloatv(unsigned name, float* v) {
  Note("glGetFloatv", {double(name)});
  // A fixed answer that the ClearArea check looks for again in glColor3f. These fractions are
  // exact in binary, so they survive the trip from float to double and can be compared for
  // equality.
  v[0] = 0.25f, v[1] = 0.5f, v[2] = 0.75f, v[3] = 1;
}

// Puts the recorders into the wrapper for its lifetime, then the plug-in's
// entries back.
class Recording {
 public:
  // The whole wrapper is copied before the first entry is replaced, and the destructor assigns
  // that copy back. Entries not replaced here still reach the real renderer. Recordings must not
  // overlap, since the end of one clears the global pointers for both.
  explicit Recording(OpenGLWrapper* gl) : gl_(gl), saved_(*gl) {
    gCalls = &calls;
    gPixels = &pixels;
    // The numbers are positions in the wrapper's table, and the casts remove all type checking. A
    // recorder therefore has to match both the position and the exact signature of the entry it
    // replaces; a change in the table's order must be repeated here.
    gl->SetEntry(0, reinterpret_cast<OpenGLProc>(&RFlush));
    gl->SetEntry(1, reinterpret_cast<OpenGLProc>(&RDrawBuffer));
    gl->SetEntry(2, reinterpret_cast<OpenGLProc>(&RDrawPixels));
    gl->SetEntry(3, reinterpret_cast<OpenGLProc>(&RPixelZoom));
    gl->SetEntry(4, reinterpret_cast<OpenGLProc>(&RRasterPos2d));
    gl->SetEntry(6, reinterpret_cast<OpenGLProc>(&RVertex2d));
    gl->SetEntry(9, reinterpret_cast<OpenGLProc>(&RBegin));
    gl->SetEntry(10, reinterpret_cast<OpenGLProc>(&REnd));
    gl->SetEntry(11, reinterpret_cast<OpenGLProc>(&RColor3ub));
    gl->SetEntry(12, reinterpret_cast<OpenGLProc>(&RColor3f));
    gl->SetEntry(14, reinterpret_cast<OpenGLProc>(&REnable));
    gl->SetEntry(15, reinterpret_cast<OpenGLProc>(&RDisable));
    gl->SetEntry(16, reinterpret_cast<OpenGLProc>(&RLogicOp));
    gl->SetEntry(17, reinterpret_cast<OpenGLProc>(&RPolygonMode));
    gl->SetEntry(44, reinterpret_cast<OpenGLProc>(&RGetFloatv));
  }
  ~Recording() {
    *gl_ = saved_;
    gCalls = nullptr;
    gPixels = nullptr;
  }
  // The calls named so, in order.
  std::vector<Call> Named(const char* name) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.name == name) out.push_back(c);
    return out;
  }

  std::vector<Call> calls;
  std::vector<std::vector<uint8_t>> pixels;

 private:
  OpenGLWrapper* gl_;
  OpenGLWrapper saved_;
};

TEST(OpenGLWrapperTest, StandBysAnswerTheirResultsBeforeThePlugIn) {
  // A wrapper made directly, not through GetInstance, has just its stand-by entries, so this test
  // needs neither plug-in nor renderer.
  OpenGLWrapper w;
  EXPECT_EQ(w.glIsList(3), 1);
  EXPECT_EQ(w.glGenLists(1), 0u);
  EXPECT_EQ(w.glRenderMode(GL_SELECT), 0x1C00);
  EXPECT_EQ(w.glGetError(), 0u);
  double a = 0, b = 0, c = 0;
  // The stand-bys report success but leave the outputs alone, which is why the three zeros set
  // above still add up to zero. The null matrices show that the arguments are not read.
  EXPECT_EQ(w.gluProject(1, 2, 3, nullptr, nullptr, nullptr, &a, &b, &c), 1);
  EXPECT_EQ(w.gluUnProject(1, 2, 3, nullptr, nullptr, nullptr, &a, &b, &c), 1);
  EXPECT_EQ(a + b + c, 0.0);
  EXPECT_EQ(w.glIsEnabled(GL_DEPTH_TEST), 0);
  // The others do nothing, whatever they are given.
  w.glFlush();
  w.glReadPixels(0, 0, 10, 10, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  w.gluPickMatrix(0, 0, 1, 1, nullptr);
}

// Without the plug-in, or without the renderer (which the plug-in needs to
// fill the table), OpenGL is not there for the rest of the run and OpenGL
// pixmaps stay unrealised.
TEST_F(PixmapTest, WithoutThePlugInOrTheRendererOpenGLIsUnavailableForGood) {
  // The first round has no plug-in at all; the second has the plug-in but a hidden renderer. Each
  // needs its own process because the first failure settles the answer for good.
  for (bool hideRenderer : {false, true})
    IN_FRESH_PROCESS([&] {
      // Held by pointers so that the settings can be undone in the middle of the test. The
      // plug-in's setting is laid over the cleared one and so is taken off first, in reverse
      // order, before a working setup is put in place.
      auto none = std::make_unique<WithoutPlugIn>();
      std::unique_ptr<WithPlugIn> plugIn(hideRenderer ? new WithPlugIn : nullptr);
      NWTestHideOSMesa(hideRenderer);
      EXPECT_EQ(OpenGLWrapper::IsOpenGLAvailable(), 0);
      EXPECT_EQ(OpenGLWrapper::GetInstance(), nullptr);
      NWTestHideOSMesa(0);
      plugIn.reset();
      none.reset();
      plugIn.reset(new WithPlugIn);
      EXPECT_EQ(OpenGLWrapper::GetInstance(), nullptr) << "a failure is never retried";
      EXPECT_EQ(OpenGLWrapper::IsOpenGLAvailable(), 0);

      OpenDisplay();
      window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
      auto* glp = new WUXGLPixmap(window_, "G", wuxXSize, 40, wuxYSize, 30, wuxEnd);
      int info = 0;
      auto* p = new WUXPixmap(window_, "P", wuxXSize, 40, wuxYSize, 30, wuxYOff, 40, wuxOpenGLInfo, &info, wuxEnd);
      window_->Popup(0, static_cast<const WUXArray*>(nullptr));
      NWTestPumpUntilIdle(1000);
      EXPECT_FALSE(glp->IsRealized());
      struct Case {
        std::function<void()> call;
        const char* text;
      } cases[] = {
          {[&] { glp->MakeCurrent(); }, "The pixmap must be realized before it can be made current.\n"},
          {[&] { glp->SwapBuffers(); }, "The pixmap must be realized before its buffers can be swapped.\n"},
          {[&] { delete glp->GetImage(WUXImageRGB, 0, 0, 4, 4); },
           "The pixmap must be realized before its buffers can be read.\n"},
      };
      for (const Case& c : cases) {
        // IMPTrap gives false when the call raised an error, so each call must fail with its own
        // message and not merely do nothing.
        EXPECT_FALSE(IMPTrap(c.call)) << c.text;
        EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find(c.text), std::string::npos) << c.text;
      }
      // The OpenGL-enabled pixmap has its window but draws nothing.
      ASSERT_TRUE(p->IsRealized());
      // The pixel is compared with its own earlier value, so the check does not depend on the
      // window's background colour.
      const uint32_t before = Front(p, 10, 10);
      WUXDrawContext dc(p, wuxDrawColor, &kRed, wuxEnd);
      dc.FillRectangle(0, 0, 40, 30);
      EXPECT_EQ(Front(p, 10, 10), before);
    });
}

TEST_F(PixmapTest, TheOpenGLWrapperIsMadeOnceAndSaysSo) {
  IN_FRESH_PROCESS([&] {
    WithPlugIn plugIn;
    TraceCapture trace(2);  // level 1 traces show above 1
    OpenGLWrapper* first = OpenGLWrapper::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OpenGLWrapper::GetInstance(), first);
    EXPECT_NE(trace.text().find("Created OpenGLWrapper.\n"), std::string::npos);
  });
}

TEST_F(OpenGLTest, TwinsEmitInOpenGLCoordinates) {
  // The height of 100 makes the flip easy to follow: OpenGL counts y from the bottom, so a
  // top-down y becomes 100 - y in the checks below.
  WUXPixmap* p = MakeGL(50, 100);
  NWTestPumpUntilIdle(1000);
  WUXDrawContext dc(p, wuxDrawColor, &kBlue, wuxEnd);
  {
    Recording r(gl_);
    dc.DrawLine(0, 0, 10, 0);
    const auto v = r.Named("glVertex2d");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].args, (std::vector<double>{0, 100}));
    // The line runs from the outer corner of its first pixel to the opposite corner of its last,
    // so both end pixels are covered: x is 10 + 1 = 11 and y is 100 - 0 - 1 = 99.
    EXPECT_EQ(v[1].args, (std::vector<double>{11, 99}));
    EXPECT_EQ(r.Named("glColor3ub")[0].args, (std::vector<double>{0, 0, 255}));
    // The twin selects the front buffer first and flushes last.
    EXPECT_EQ(r.calls.front().name, "glDrawBuffer");
    EXPECT_EQ(r.calls.front().args[0], GL_FRONT);
    EXPECT_EQ(r.calls.back().name, "glFlush");
  }
  {
    Recording r(gl_);
    dc.DrawPoint(5, 5);
    const auto v = r.Named("glVertex2d");
    ASSERT_EQ(v.size(), 1u);
    // A point is placed at the centre of its pixel, half a unit in from each edge: 5 + 0.5 across
    // and 100 - 5 - 0.5 = 94.5 up.
    EXPECT_EQ(v[0].args, (std::vector<double>{5.5, 94.5}));
    EXPECT_EQ(r.Named("glBegin")[0].args[0], GL_POINTS);
  }
  {
    Recording r(gl_);
    WUXPoint one[] = {{3, 3}};
    dc.DrawLines(one, 1);
    // A single point makes no line, and the twin must not even open an empty glBegin and glEnd
    // pair.
    EXPECT_TRUE(r.Named("glBegin").empty());
    EXPECT_TRUE(r.Named("glVertex2d").empty());
  }
  {
    Recording r(gl_);
    dc.ClearArea(10, 20, 5, 6);
    // Unlike the line above, clearing does not select a buffer. It asks for the current clear
    // colour and draws a polygon in it, so the recorder's answer has to come back in glColor3f.
    EXPECT_TRUE(r.Named("glDrawBuffer").empty());
    ASSERT_EQ(r.Named("glGetFloatv").size(), 1u);
    EXPECT_EQ(r.Named("glGetFloatv")[0].args[0], GL_COLOR_CLEAR_VALUE);
    EXPECT_EQ(r.Named("glColor3f")[0].args, (std::vector<double>{0.25, 0.5, 0.75}));
    const auto v = r.Named("glVertex2d");
    ASSERT_EQ(v.size(), 5u);
    // The area's top edge is at 100 - 20 = 80 and its bottom at 80 - 6 = 74, so the first and
    // third vertices are opposite corners.
    EXPECT_EQ(v[0].args, (std::vector<double>{10, 80}));
    EXPECT_EQ(v[2].args, (std::vector<double>{15, 74}));
    EXPECT_EQ(r.calls.back().name, "glFlush");
  }
  {
    Recording r(gl_);
    // Two rows: red on top, green below.
    unsigned char red[] = {255, 255, 0, 0}, green[] = {0, 0, 255, 255}, blue[] = {0, 0, 0, 0};
    WUXImage image(WUXImageRGB, 2, 2, red, green, blue, 1);
    dc.DrawImage(&image, 0, 0, 7, 9, 2, 2);
    ASSERT_EQ(r.Named("glRasterPos2d").size(), 1u);
    // The raster position is the lower left corner of the image, since OpenGL draws pixel rows
    // upwards: the target row 9 and the height 2 both come off the 100.
    EXPECT_EQ(r.Named("glRasterPos2d")[0].args, (std::vector<double>{7, 100 - 9 - 2}));
    EXPECT_EQ(r.Named("glPixelZoom")[0].args, (std::vector<double>{1, 1}));
    ASSERT_EQ(r.pixels.size(), 1u);
    // Bottom row first, four bytes a pixel.
    EXPECT_EQ(r.pixels[0], (std::vector<uint8_t>{0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}));
  }
  {
    Recording r(gl_);
    dc.SetXOR(1);
    dc.SetXOR(0);
    // Exactly four calls: switching XOR sets just the logic operation, with no buffer selected and
    // no flush. The operation goes back to GL_COPY before the feature is disabled.
    ASSERT_EQ(r.calls.size(), 4u);
    EXPECT_EQ(r.calls[0].name, "glEnable");
    EXPECT_EQ(r.calls[0].args[0], GL_COLOR_LOGIC_OP);
    EXPECT_EQ(r.calls[1].args[0], GL_INVERT);
    EXPECT_EQ(r.calls[2].args[0], GL_COPY);
    EXPECT_EQ(r.calls[3].name, "glDisable");
  }
}

TEST_F(OpenGLTest, AnOpenGLPixmapClearedToRedReadsBackRed) {
  WUXGLPixmap* p = MakeGLPixmap(64, 48);
  NWTestPumpUntilIdle(1000);
  ASSERT_TRUE(p->IsRealized());
  // The commands that follow go through the wrapper straight to the current context, so without
  // this they would not be aimed at this pixmap.
  p->MakeCurrent();
  gl_->glViewport(0, 0, 64, 48);
  gl_->glClearColor(1, 0, 0, 1);
  gl_->glClear(GL_COLOR_BUFFER_BIT);
  gl_->glFlush();
  std::unique_ptr<WUXImage> image(p->GetImage(WUXImagePacked, 0, 0, 64, 48));
  ASSERT_NE(image, nullptr);
  // A packed image was asked for, but an OpenGL pixmap answers with separate colour planes. Pixel
  // relies on that, so the format is checked before it reads them.
  EXPECT_EQ(image->GetFormat(), WUXImageRGB);
  EXPECT_EQ(Pixel(image.get(), 0, 0), 0xFF0000u);
  EXPECT_EQ(Pixel(image.get(), 63, 47), 0xFF0000u);
  // The flush showed it in the window.
  EXPECT_EQ(NWTestWindowPixel(static_cast<NWHWND>(p->GetNTVElement()), 32, 24), 0xFF0000u);
  // One buffer behind both eyes.
  std::unique_ptr<WUXImage> left(p->GetLeftImage(WUXImageRGB, 0, 0, 64, 48));
  std::unique_ptr<WUXImage> right(p->GetRightImage(WUXImageRGB, 0, 0, 64, 48));
  ASSERT_TRUE(left && right);
  EXPECT_EQ(Pixel(left.get(), 10, 10), 0xFF0000u);
  EXPECT_EQ(Pixel(right.get(), 10, 10), 0xFF0000u);
}

TEST_F(OpenGLTest, DrawingOnAnOpenGLEnabledPixmapShowsWhereDrawn) {
  WUXPixmap* p = MakeGL(80, 60);
  NWTestPumpUntilIdle(1000);
  ASSERT_TRUE(p->IsRealized());
  p->MakeCurrent();
  WUXDrawContext dc(p, wuxDrawColor, &kRed, wuxEnd);
  // Covers x 10 to 29 and y 5 to 14, counted from the top. The probe at (15, 8) would miss it if y
  // were not flipped, as the rectangle would then be at y 45 to 54.
  dc.FillRectangle(10, 5, 20, 10);
  EXPECT_EQ(Front(p, 15, 8), 0xFF0000u);
  EXPECT_NE(Front(p, 50, 40), 0xFF0000u);
  std::unique_ptr<WUXImage> image(p->GetImage(WUXImagePacked, 0, 0, 80, 60));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetFormat(), WUXImageRGB);
  EXPECT_EQ(Pixel(image.get(), 15, 8), 0xFF0000u);
  EXPECT_NE(Pixel(image.get(), 50, 40), 0xFF0000u);
  // The window's picture shows it too.
  ASSERT_TRUE(NWTestWritePNG(Hwnd(p), "gl.png"));
  const Decoded png = ReadPng("gl.png");
  ASSERT_EQ(png.w, 80);
  // The decoded pixels lie row by row, 80 to a row, so this is the same point (15, 8) as above, at
  // index 655.
  EXPECT_EQ(png.px[8 * 80 + 15], 0xFF0000u);
  EXPECT_NE(png.px[40 * 80 + 50], 0xFF0000u);
}

TEST_F(OpenGLTest, MakingCurrentTwiceKeepsTheProjection) {
  WUXPixmap* p = MakeGL(80, 60);
  NWTestPumpUntilIdle(1000);
  // The pixel projection goes onto the current matrix.
  double once[16], twice[16];
  p->MakeCurrent();
  gl_->glGetDoublev(GL_MODELVIEW_MATRIX, once);
  p->MakeCurrent();
  gl_->glGetDoublev(GL_MODELVIEW_MATRIX, twice);
  // A projection multiplied in a second time would square the scales, turning 2 / 80 = 0.025 into
  // 0.000625.
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(once[i], twice[i]) << i;
  // Elements 0 and 5 are the x and y scales, which map 80 by 60 pixels onto OpenGL's range of -1
  // to 1, two units wide. The positive y scale keeps y pointing up.
  EXPECT_NEAR(once[0], 2.0 / 80, 1e-7);
  EXPECT_NEAR(once[5], 2.0 / 60, 1e-7);
}

TEST_F(OpenGLTest, AResizeGivesBufferAndViewportOfTheNewSize) {
  WUXPixmap* p = MakeGL(80, 60);
  NWTestPumpUntilIdle(1000);
  p->Resize(120, 90);
  NWTestPumpUntilIdle(1000);
  int view[4] = {};
  // The test makes no context current itself, so this also relies on the pixmap's context being
  // current after the resize has been handled.
  gl_->glGetIntegerv(GL_VIEWPORT, view);
  EXPECT_EQ(view[2], 120);
  EXPECT_EQ(view[3], 90);
  int w = 0, h = 0;
  // The first pointer in what glContext refers to is the handle NWGLBufferSize takes, hence the
  // single dereference. The viewport alone would not show that the buffer behind it grew too.
  ASSERT_TRUE(NWGLBufferSize(*static_cast<void**>(Rec(p)->glContext), &w, &h));
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 90);
}

TEST_F(OpenGLTest, NoGLXLibraryEntersTheProcess) {
  WUXGLPixmap* p = MakeGLPixmap(16, 16);
  NWTestPumpUntilIdle(1000);
  p->MakeCurrent();
  // Read after MakeCurrent, so that whatever the renderer loads on first use is already mapped and
  // listed here.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    EXPECT_EQ(line.find("libGL.so"), std::string::npos) << line;
    EXPECT_EQ(line.find("libGLX"), std::string::npos) << line;
  }
}

TEST_F(OpenGLTest, GLURoundTripsAndPicksAsByHand) {
  WUXGLPixmap* p = MakeGLPixmap(16, 16);
  NWTestPumpUntilIdle(1000);
  p->MakeCurrent();
  // The viewport's origin is not zero, so a projection that forgot the offset would not agree with
  // its inverse by accident.
  const int view[4] = {10, 20, 640, 480};
  double model[16], ortho[16], persp[16];
  gl_->glMatrixMode(GL_MODELVIEW);
  gl_->glLoadIdentity();
  gl_->glTranslated(1, -2, -5);
  gl_->glRotated(30, 0.3, 1, 0.2);
  gl_->glGetDoublev(GL_MODELVIEW_MATRIX, model);
  gl_->glMatrixMode(GL_PROJECTION);
  gl_->glLoadIdentity();
  gl_->glOrtho(-4, 4, -3, 3, 1, 20);
  gl_->glGetDoublev(GL_PROJECTION_MATRIX, ortho);
  gl_->glLoadIdentity();
  gl_->gluPerspective(45, 4.0 / 3, 1, 50);
  gl_->glGetDoublev(GL_PROJECTION_MATRIX, persp);
  // The orthographic matrix leaves w at 1, while the perspective one makes it depend on depth, so
  // the second round also tests the division by w and its reversal.
  for (const double* proj : {ortho, persp}) {
    const double points[][3] = {{0.5, 0.25, -1}, {-1, 1, 2}, {0, 0, 0}};
    for (const auto& pt : points) {
      double wx, wy, wz, ox, oy, oz;
      ASSERT_EQ(gl_->gluProject(pt[0], pt[1], pt[2], model, proj, view, &wx, &wy, &wz), 1);
      ASSERT_EQ(gl_->gluUnProject(wx, wy, wz, model, proj, view, &ox, &oy, &oz), 1);
      EXPECT_NEAR(ox, pt[0], 1e-9);
      EXPECT_NEAR(oy, pt[1], 1e-9);
      EXPECT_NEAR(oz, pt[2], 1e-9);
    }
  }
  // The pick matrix on identity: scale by the viewport over the region,
  // the region's centre moved to the origin.
  int pickView[4] = {0, 0, 200, 100};
  // The matrix mode is still GL_PROJECTION from above, so the pick matrix lands in the projection
  // and is read back from there.
  gl_->glLoadIdentity();
  gl_->gluPickMatrix(50, 25, 10, 5, pickView);
  double pick[16];
  gl_->glGetDoublev(GL_PROJECTION_MATRIX, pick);
  // Matrices are stored by columns, so the shift is in elements 12 and 13. The scales are 200 / 10
  // and 100 / 5, both 20; the shifts are (200 - 2 * 50) / 10 = 10 and (100 - 2 * 25) / 5 = 10.
  const double expected[16] = {20, 0, 0, 0, 0, 20, 0, 0, 0, 0, 1, 0, (200 - 100.0) / 10, (100 - 50.0) / 5, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(pick[i], expected[i], 1e-5) << i;
  // Onto a perspective: the product of the two.
  gl_->glLoadIdentity();
  // Each call multiplies onto the right of the current matrix, so the pick must come first to act
  // on the result of the perspective.
  gl_->gluPickMatrix(50, 25, 10, 5, pickView);
  gl_->gluPerspective(45, 2, 1, 50);
  double both[16];
  gl_->glGetDoublev(GL_PROJECTION_MATRIX, both);
  // The cotangent of half the 45 degree angle, about 2.414. With the aspect of 2, the x scale is
  // 20 * 2.414 / 2, about 24.14, and the y scale about 48.28.
  const double f = 1 / std::tan(22.5 * M_PI / 180);
  // OpenGL keeps its matrices in single precision.
  EXPECT_NEAR(both[0], 20 * f / 2, 1e-5);
  EXPECT_NEAR(both[5], 20 * f, 1e-5);
  EXPECT_NEAR(both[8], -expected[12], 1e-5);  // the pick's shift times the -1 of w
  EXPECT_NEAR(both[11], -1, 1e-6);
  EXPECT_NEAR(both[14], -2.0 * 50 / 49, 1e-5);
}

TEST_F(OpenGLTest, ControlKeysGiveTwoKeyPressesOnAnOpenGLPixmap) {
  WUXGLPixmap* p = MakeGLPixmap(40, 30);
  NWTestPumpUntilIdle(1000);
  // A click gives it the focus, as a person would.
  NWPoint at{5, 5};
  NWClientToScreen(static_cast<NWHWND>(p->GetNTVElement()), &at);
  NWTestClick(at.x, at.y);
  NWTestPumpUntilIdle(1000);
  // Keys go to the window that has the focus, so the test stops here rather than report missing
  // events for every key below.
  ASSERT_EQ(NWGetFocus(), static_cast<NWHWND>(p->GetNTVElement()));
  struct Case {
    int vk;
    int key;
  } cases[] = {{NW_VK_RETURN, WUXKeyReturn},
               {NW_VK_ESCAPE, WUXKeyEscape},
               {NW_VK_TAB, WUXKeyTab},
               {NW_VK_BACK, WUXKeyBackSpace}};
  for (const Case& c : cases) {
    // A new collector for each key starts its count at zero. One press and one release are sent,
    // and two key press events carrying the same key are expected.
    EventCopies events(p, WUXKeyPressEvent::Code);
    NWTestKey(c.vk, 1);
    NWTestKey(c.vk, 0);
    NWTestPumpUntilIdle(1000);
    ASSERT_EQ(events.events.size(), 2u) << c.vk;
    for (XOMEvent* e : events.events) EXPECT_EQ(static_cast<WUXKeyPressEvent*>(e)->key, c.key) << c.vk;
  }
}

TEST_F(OpenGLTest, APaintDuringAnInteractiveResizeIsOnlyValidated) {
  WUXGLPixmap* p = MakeGLPixmap(40, 30);
  NWTestPumpUntilIdle(1000);
  auto* hwnd = static_cast<NWHWND>(p->GetNTVElement());
  auto* r = static_cast<WINWindowRecord*>(window_->GetNativeRecord());
  // The second round, without the flags, is the control: it shows that the same invalidation does
  // give an expose when no resize is under way.
  for (int resizing : {1, 0}) {
    EventCopies events(p, WUXExposeEvent::Code);
    r->bInResize = r->sizeChanged = resizing;
    NWInvalidateRect(hwnd, nullptr, 0);
    NWTestPumpUntilIdle(1000);
    r->bInResize = r->sizeChanged = 0;
    NWRect update{};
    // No update area may remain in either round. Together with the event count this tells a paint
    // that was validated quietly from one that is still waiting.
    EXPECT_FALSE(NWGetUpdateRect(hwnd, &update, 0)) << resizing;
    EXPECT_EQ(events.events.size(), resizing ? 0u : 1u) << resizing;
  }
}

TEST_F(OpenGLTest, RefreshTracesAndAsksForAnExpose) {
  WUXGLPixmap* p = MakeGLPixmap(40, 30);
  NWTestPumpUntilIdle(1000);
  // Collected from after the pump, so the expose of the first showing is not counted. Nothing is
  // pumped after Refresh, so the event must arrive within the call itself.
  EventCopies events(p, WUXExposeEvent::Code);
  TraceCapture trace(4);  // level 3 traces show above 3
  p->Refresh();
  EXPECT_NE(trace.text().find("<WUXGLPixmap::Refresh()>\n"), std::string::npos);
  EXPECT_EQ(events.events.size(), 1u);
}

}  // namespace

}  // namespace winopengl_test
