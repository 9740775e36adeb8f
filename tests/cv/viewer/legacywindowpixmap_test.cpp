// A legacy image window with a pixmap of its own on the headless screen:
// an RGB file's channels in a context's planes, shown on the three guns,
// are the window's pixels at 1:1 and the replicated pixels at zoom 2; a
// 16-bit channel and a vector segment loaded by requests show the vectors
// where an outside rasterizer puts them.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../wux/win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacyload.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuutil.h"
#include "testsupport.h"
#include "wux/win/winmain.h"

namespace legacywindowpixmap_test {

namespace {

class WindowPixmapTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    WUEnsureDispatcher();
    IDBRegister();
  }

 public:
  void Open() { OpenDisplay(); }
  WUXWindow*& Window() { return window_; }
  WUXDisplay* Display() { return display_; }
  void Pump() { PumpAll(); }

 protected:
  TempDir dir_;
};

uint32_t Front(const WUXPixmap* p, int x, int y) {
  return NWTestWindowPixel(static_cast<NWHWND>(p->GetNTVElement()), x, y);
}

// The file's pixels on the screen at 1:1, then one zoom step in on a key.
void ShowsTheFile(WindowPixmapTest& t, const std::string& path);
// A 16-bit channel and a vector segment loaded into a context and shown.
void ShowsLoadedVectors(WindowPixmapTest& t, const std::string& path);

TEST_F(WindowPixmapTest, LoadedVectorsLieWhereARasterizerPutsThem) { ShowsLoadedVectors(*this, dir_.file("v.zyq")); }

TEST_F(WindowPixmapTest, AnRGBFileShownInAContextIsTheWindowsPixels) { ShowsTheFile(*this, dir_.file("rgb.zyq")); }

// The same on the X server, the pixels read back from it.
class LegacyWindowOnX : public WindowPixmapTest {};

TEST_F(LegacyWindowOnX, AnRGBFileShownInAContextIsTheServersPixels) {
  const char* backend = getenv("ZYQ_NW_BACKEND");
  const char* display = getenv("DISPLAY");
  if (!backend || strcmp(backend, "x11") != 0 || !display || !*display) GTEST_SKIP() << "needs an X server";
  ShowsTheFile(*this, dir_.file("rgb.zyq"));
}

TEST_F(LegacyWindowOnX, LoadedVectorsLieOnTheServerWhereARasterizerPutsThem) {
  const char* backend = getenv("ZYQ_NW_BACKEND");
  const char* display = getenv("DISPLAY");
  if (!backend || strcmp(backend, "x11") != 0 || !display || !*display) GTEST_SKIP() << "needs an X server";
  ShowsLoadedVectors(*this, dir_.file("v.zyq"));
}

void ShowsLoadedVectors(WindowPixmapTest& t, const std::string& path) {
  if (std::system("command -v gdal_rasterize > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs gdal_rasterize";
  constexpr int kW = 20, kH = 20;
  // Lines along a row, a column and a diagonal, in file pixels.
  const std::vector<std::vector<GDBVertex>> lines = {
      {{2, 5, 0}, {12, 5, 0}}, {{15, 1, 0}, {15, 18, 0}}, {{3, 9, 0}, {9, 15, 0}}};
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kW, kH, 1, 3, "BAND");
  ASSERT_NE(fp, nullptr);
  std::vector<float> values(kW * kH);
  for (int k = 0; k < kW * kH; k++) values[static_cast<size_t>(k)] = static_cast<float>(1000 + 10 * (k % kW + k / kW));
  int channel = 1;
  GDBRealChanIOLow(fp, 1, 0, 0, kW, kH, values.data(), kW, kH, 1, &channel);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Lines", "Lines", "");
  for (const auto& line : lines)
    GDBSetVertices(layer, GDBCreateShape(layer, -1), static_cast<int>(line.size()), line.data());
  const int segment = layer->nSegment;
  GDBClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  Context_t* context = CreateNamedContext("loaded", kW, kH, 1);
  context->AttachFile(fp, 1);
  SetGeorefUnits(context->georef, "PIXEL", nullptr);
  t.Open();
  WUXWindow*& window_ = t.Window();
  window_ = new WUXWindow(t.Display(), "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  ImageWindow_t* image = CreateImageWindow(window_, 0, "ImageWindow", kW, kH, 0, 0);
  image->cursorVisible[0] = 0;
  context->imageWindow = image;
  TieImageToGun(image, context->planes[0], nullptr, 4);
  // The 16-bit channel into the 8-bit plane, then the vector segment.
  LoadPanel_t* channels = CreateLoadPanel(context, LOAD_IMAGE_CHANNELS, 0);
  channels->entries[0] = 1;
  channels->load(channels);
  EXPECT_EQ(context->planes[0]->pixels[0], 0);
  LoadPanel_t* vectors = CreateLoadPanel(context, LOAD_VECTOR_SEGMENT, 0);
  vectors->entries[0] = segment;
  vectors->flags = LOAD_FLAG_DIRECT_VECTORS;
  vectors->load(vectors);
  ASSERT_EQ(image->vectorSets.size(), 1u);
  image->vectorSets[0]->colour = XOMColor(255, 0, 0);
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  t.Pump();
  const XOMRect whole(-1, -1, -1, -1);
  RepaintImageWindow(image, &whole);
  t.Pump();

  // The same lines through pixel centres, y up, over the same grid.
  std::string json = "{\"type\":\"MultiLineString\",\"coordinates\":[";
  for (size_t i = 0; i < lines.size(); i++) {
    json += i ? ",[" : "[";
    for (size_t j = 0; j < lines[i].size(); j++)
      json +=
          (j ? ",[" : "[") + std::to_string(lines[i][j].x + 0.5) + "," + std::to_string(-(lines[i][j].y + 0.5)) + "]";
    json += "]";
  }
  const std::string dir = path + ".d";
  ASSERT_EQ(std::system(("mkdir -p " + ShellWord(dir)).c_str()), 0);
  WriteFile(dir + "/lines.geojson", json + "]}");
  CommandOutput("gdal_rasterize -q -burn 1 -ot Byte -ts " + std::to_string(kW) + " " + std::to_string(kH) + " -te 0 " +
                std::to_string(-kH) + " " + std::to_string(kW) + " 0 " + ShellWord(dir + "/lines.geojson") + " " +
                ShellWord(dir + "/lines.tif") + " 2>&1");
  const std::string xyz = CommandOutput("gdal_translate -q -of XYZ " + ShellWord(dir + "/lines.tif") + " /vsistdout/");
  std::vector<int> burned;
  for (const std::string& line : TextLines(xyz)) {
    double x = 0, y = 0, v = 0;
    if (std::sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &v) == 3) burned.push_back(v != 0);
  }
  ASSERT_EQ(burned.size(), static_cast<size_t>(kW * kH));
  // A polyline's last pixel is the toolkit's choice (the headless screen
  // leaves it out as the native one does, X draws it): it is not compared.
  auto last = [&](int x, int y) {
    for (const auto& line : lines)
      if (line.back().x == x && line.back().y == y) return true;
    return false;
  };
  int drawn = 0;
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) {
      const uint32_t p = Front(image->pixmap, x, y);
      const bool red = p == 0xFF0000u;
      drawn += red;
      if (last(x, y)) continue;
      EXPECT_EQ(red, burned[static_cast<size_t>(y * kW + x)] != 0) << x << "," << y << " " << std::hex << p;
      // Elsewhere the grey of the scaled channel.
      if (!red) EXPECT_EQ(p >> 16, p & 0xFF) << x << "," << y;
    }
  EXPECT_GE(drawn, 10 + 17 + 6);
  EXPECT_LE(drawn, 11 + 18 + 7);
  SendDestroy(channels);
  SendDestroy(vectors);
  SendDestroy(context);
  t.Pump();
}

void ShowsTheFile(WindowPixmapTest& t, const std::string& path) {
  constexpr int kW = 8, kH = 6;
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kW, kH, 3, 1, "");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> channel(kW * kH);
  for (int c = 1; c <= 3; c++) {
    for (int k = 0; k < kW * kH; k++) channel[static_cast<size_t>(k)] = static_cast<uint8_t>((k * 7 + 60 * c) % 256);
    GDBByteChanIO(fp, 1, 0, 0, kW, kH, channel.data(), kW, kH, 1, &c);
  }
  GDBClose(fp);
  fp = GDBOpen(path.c_str(), "r");
  Context_t* context = CreateNamedContext("rgb", kW, kH, 3);
  for (int c = 1; c <= 3; c++)
    GDBByteChanIO(fp, 0, 0, 0, kW, kH, context->planes[static_cast<size_t>(c - 1)]->pixels, kW, kH, 1, &c);
  context->AttachFile(fp, 1);

  t.Open();
  WUXWindow*& window_ = t.Window();
  window_ = new WUXWindow(t.Display(), "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  ImageWindow_t* image = CreateImageWindow(window_, 0, "ImageWindow", kW, kH, 0, 0);
  for (int gun = 1; gun <= 3; gun++) TieImageToGun(image, context->planes[static_cast<size_t>(gun - 1)], nullptr, gun);
  context->imageWindow = image;
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  t.Pump();
  auto expected = [&](int x, int y) {
    uint32_t p = 0;
    for (int c = 0; c < 3; c++) p = p << 8 | context->planes[static_cast<size_t>(c)]->pixels[y * kW + x];
    return p;
  };
  // Over the image the white cross of the cursor, at image (1, 1) from
  // the start, reaches across the whole small window.
  auto shown = [&](int x, int y, int cursorX, int cursorY, int factor) {
    return x == cursorX || y == cursorY ? 0xFFFFFFu : expected(x / factor, y / factor);
  };
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) ASSERT_EQ(Front(image->pixmap, x, y), shown(x, y, 1, 1, 1)) << x << "," << y;
  // One zoom step in on a key, from the top left.
  auto* key = new WKeyEvent(image);
  key->value = 65543;
  image->SendEvent(key);
  t.Pump();
  EXPECT_EQ(ImageWindowSubsampleFactor(image), 2);
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) ASSERT_EQ(Front(image->pixmap, x, y), shown(x, y, 2, 2, 2)) << x << "," << y;
  // The context takes its window with it.
  SendDestroy(context);
  t.Pump();
}

}  // namespace

}  // namespace legacywindowpixmap_test
