// Data fusion: the fused values of the three models, the plain colour and
// grey borders left by windows of different extent, the refusals, and an
// output wider than one line of the work buffer.
#include "base/raster/datafusion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace datafusion_test {

float Red(int x, int y) { return static_cast<float>(40 + (x * 7 + y * 3) % 150); }
float Green(int x, int y) { return static_cast<float>(30 + (x * 5 + y * 11) % 120); }
float Blue(int x, int y) { return static_cast<float>(20 + (x * 13 + y) % 100); }
float Grey(int x, int y) { return static_cast<float>(10 + (x * 3 + y * 17) % 200); }

// A north-up 32-bit real file of one-unit pixels with its top-left corner at
// ground (x0, y0), y growing downwards; channel c holds bands[c] of the
// ground position, or 0 with no bands.
FILE* Image(const TempDir& dir, const char* name, int w, int h, int channels, std::vector<float (*)(int, int)> bands,
            int x0 = 0, int y0 = 0, const char* units = "METRE") {
  IDBRegister();
  FILE* fp = IDBCreate(dir.file(name).c_str(), w, h, 0, 0, 0, channels, "BAND");
  EXPECT_NE(fp, nullptr);
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, units, x0, -y0, 1, -1, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  std::vector<float> values(static_cast<size_t>(w) * h);
  for (int c = 0; c < static_cast<int>(bands.size()); ++c) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) values[static_cast<size_t>(j) * w + i] = bands[c](x0 + i, y0 + j);
    const int ch = c + 1;
    GDBRealChanIO(fp, 1, 0, 0, w, h, values.data(), w, h, 1, &ch);
  }
  return fp;
}

// Pixels of the three output channels, band-interleaved.
std::vector<float> Read(FILE* fp, int w, int h) {
  std::vector<float> v(static_cast<size_t>(w) * h * 3);
  const int channels[3] = {1, 2, 3};
  GDBRealChanIO(fp, 0, 0, 0, w, h, v.data(), w, h, 3, channels);
  return v;
}

std::string gTrace;

struct Fused {
  TempDir dir;
  FILE* colour;
  FILE* grey;
  FILE* out;
  FusionOptions o;
  // Colour and intensity files cover ground 0 .. 19 both ways, the output
  // the same.
  Fused(int w = 20, int h = 20) {
    colour = Image(dir, "c.zyq", w, h, 3, {Red, Green, Blue});
    grey = Image(dir, "i.zyq", w, h, 1, {Grey});
    out = Image(dir, "o.zyq", w, h, 3, {});
    InitFusionOptions(&o);
    o.colorFile = colour;
    o.intensityFile = grey;
    o.outputFile = out;
    o.colorChannels[0] = 1, o.colorChannels[1] = 2, o.colorChannels[2] = 3;
    o.intensityChannel = 1;
    o.outputChannels[0] = 1, o.outputChannels[1] = 2, o.outputChannels[2] = 3;
    const int window[4] = {0, 0, w, h};
    std::copy(window, window + 4, o.colorWindow);
    std::copy(window, window + 4, o.intensityWindow);
  }
  ~Fused() {
    for (FILE* fp : {colour, grey, out}) IDBClose(fp);
  }
  void Run() {
    gTrace.clear();
    DebugON();
    InstallDebugHandler([](const char* text) { gTrace += text; });
    DataFusion(&o);
    InstallDebugHandler(nullptr);
    DebugRESTORE();
  }
};

// The fused pixel of each model, computed here from the formulas of the
// colour models: cylinder shifts all three by the change of intensity,
// hexcone scales them to the new maximum, ratio by the new over the old sum.
void Expected(int model, float r, float g, float b, float i, float* out) {
  const float rgb[3] = {r, g, b};
  for (int k = 0; k < 3; ++k) {
    if (model == 1)
      out[k] = rgb[k] + i * 442.0f / 255 / std::sqrt(3.0f) - (r + g + b) / 3;
    else if (model == 2)
      out[k] = rgb[k] * i / std::max({r, g, b});
    else
      out[k] = rgb[k] * i / (r + g + b);
  }
}

// Coinciding windows run only the fusion pass; each model gives its fused
// colour, and the keep flag leaves IHS with the model named on the
// channels.
TEST(DataFusionTest, CoincidingWindowsFuseInEachModel) {
  for (int model : {1, 2, 3}) {
    SCOPED_TRACE(model);
    Fused s;
    s.o.model = model;
    s.Run();
    EXPECT_NE(gTrace.find("Fusion window: 0 0 20 20\n"), std::string::npos) << gTrace;
    EXPECT_EQ(gTrace.find("RGB window"), std::string::npos);
    EXPECT_EQ(gTrace.find("Intensity window"), std::string::npos);
    const std::vector<float> v = Read(s.out, 20, 20);
    for (int y = 0; y < 20; y += 3)
      for (int x = 0; x < 20; x += 3) {
        float want[3];
        Expected(model, Red(x, y), Green(x, y), Blue(x, y), Grey(x, y), want);
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(v[(y * 20 + x) * 3 + k], want[k], 2e-3) << x << " " << y << " " << k;
      }
  }
  Fused s;
  s.o.model = 2;
  s.o.keepIHS = 1;
  s.Run();
  const std::vector<float> v = Read(s.out, 20, 20);
  EXPECT_FLOAT_EQ(v[0], Grey(0, 0));  // the intensity stands in for the value
  for (int ch = 1; ch <= 3; ++ch) {
    const char* model = GDBFetchMetaDataEntry(s.out, 2, ch, "IHS_MODEL");
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model, "HEXCONE");
  }
}

// A smaller intensity window leaves plain colour around the fused square, a
// smaller colour window plain intensity in all three; defaults clamp the
// stretch to 0 .. 255 and a black pixel stays black under the ratio model.
TEST(DataFusionTest, SmallerWindowsLeaveColourOrGreyBorders) {
  struct Case {
    bool smallerIntensity;
    const char* pass;
  } cases[] = {{true, "RGB window: 0 0 20 20\n"}, {false, "Intensity window: 0 0 20 20\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    Fused s;
    s.o.model = 3;
    int* w = c.smallerIntensity ? s.o.intensityWindow : s.o.colorWindow;
    w[0] = 5, w[1] = 5, w[2] = 10, w[3] = 10;
    s.Run();
    EXPECT_NE(gTrace.find(c.pass), std::string::npos) << gTrace;
    EXPECT_NE(gTrace.find("Fusion window: 5 5 10 10\n"), std::string::npos) << gTrace;
    const std::vector<float> v = Read(s.out, 20, 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool fused = x >= 5 && x < 15 && y >= 5 && y < 15;
        float want[3] = {Red(x, y), Green(x, y), Blue(x, y)};
        if (fused)
          Expected(3, want[0], want[1], want[2], Grey(x, y), want);
        else if (!c.smallerIntensity)
          want[0] = want[1] = want[2] = Grey(x, y);
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(v[(y * 20 + x) * 3 + k], want[k], 1e-3) << x << " " << y << " " << k;
      }
  }

  Fused s;
  s.o.model = 3;
  s.o.colorMin[0] = 100, s.o.colorMax[0] = 101;  // red stretched to 0 or 255
  s.o.colorMin[1] = 1000;                        // green below its minimum
  s.o.colorMax[1] = 2000;
  s.o.colorMin[2] = 1000;
  s.o.colorMax[2] = 2000;
  s.Run();
  const std::vector<float> v = Read(s.out, 20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const float* p = &v[(y * 20 + x) * 3];
      if (Red(x, y) <= 100) {
        EXPECT_EQ(p[0] + p[1] + p[2], 0) << x << " " << y;
      } else {
        EXPECT_NEAR(p[0], Grey(x, y), 1e-3) << x << " " << y;  // 255 * I / 255
      }
    }
  EXPECT_NE(gTrace.find("Zero sum in datafuse\n"), std::string::npos);
}

// Windows apart from the output or from each other, another geocoding and
// an unknown model are refused before anything is written (the runtime
// prints a quantity's name in its first eight characters).
TEST(DataFusionTest, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    int error;
    const char* text;
  } cases[] = {{"colour", 337, "Color and Output images do not overlap."},
               {"intensity", 337, "Intensity and Output images do not overlap."},
               {"apart", 337, "Color and Intensity images do not overlap."},
               {"units", 27, "Output U = FOOT"},
               {"model", 43, "szIHSMod"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fused s;
    const std::string w = c.what;
    if (w == "colour") s.o.colorWindow[0] = 25;
    if (w == "intensity") s.o.intensityWindow[1] = 30;
    if (w == "apart") s.o.colorWindow[2] = 5, s.o.intensityWindow[0] = 10;
    if (w == "model") s.o.model = 7;
    FILE* feet = nullptr;
    if (w == "units") s.o.outputFile = feet = Image(s.dir, "f.zyq", 20, 20, 3, {}, 0, 0, "FOOT");
    // The call traps its own errors and leaves them to be read.
    DataFusion(&s.o);
    EXPECT_EQ(IMPErrno(), c.error);
    EXPECT_NE(std::string(IMPErrString()).find(c.text), std::string::npos) << IMPErrString();
    const std::vector<float> v = Read(feet ? feet : s.out, 20, 20);
    for (float x : v) ASSERT_EQ(x, 0);
    if (feet) IDBClose(feet);
  }
}

// An output wider than one line of the work buffer is fused in pieces; the
// progress reaches 1.
std::vector<double> gProgress;

TEST(DataFusionTest, WideOutputGoesInPieces) {
  const int w = 250006;
  Fused s(w, 2);
  s.o.model = 2;
  gProgress.clear();
  s.o.progress = [](double f) { gProgress.push_back(f); };
  s.Run();
  EXPECT_NE(gTrace.find("Fusion window: 0 0 250006 2\n"), std::string::npos);
  const std::vector<float> v = Read(s.out, w, 2);
  for (int x : {0, 1, 249999, 250000, 250003, 250005})
    for (int y : {0, 1}) {
      float want[3];
      Expected(2, Red(x, y), Green(x, y), Blue(x, y), Grey(x, y), want);
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(v[(static_cast<size_t>(y) * w + x) * 3 + k], want[k], 2e-3) << x;
    }
  ASSERT_FALSE(gProgress.empty());
  EXPECT_EQ(gProgress.back(), 1.0);
  for (double f : gProgress) {
    EXPECT_GE(f, 0);
    EXPECT_LE(f, 1);
  }
}

}  // namespace datafusion_test
