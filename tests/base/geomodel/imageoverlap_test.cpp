// The overlap of two georeferenced images: offsets from the origins, the
// rectangle with data in both, the empty results and a pixel-size warning.
#include "base/geomodel/imageoverlap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace imageoverlap_test {

// A north-up image of w × h one-unit pixels whose top-left corner is at
// (x, y); its values are v(column, line).
FILE* Image(const TempDir& dir, const char* name, int w, int h, double x, double y, float (*v)(int, int),
            double pixel = 1) {
  IDBRegister();
  FILE* fp = IDBCreate(dir.file(name).c_str(), w, h, 0, 0, 0, 1, "BAND");
  EXPECT_NE(fp, nullptr);
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", x, y, pixel, -pixel, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  std::vector<float> values(static_cast<size_t>(w) * h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) values[j * w + i] = v(i, j);
  const int c = 1;
  GDBRealChanIO(fp, 1, 0, 0, w, h, values.data(), w, h, 1, &c);
  return fp;
}

float Ones(int, int) { return 1; }
float Index(int i, int j) { return static_cast<float>(1 + i + 100 * j); }
float Zero(int, int) { return 0; }

struct Result {
  ImageOverlap o{};
  ~Result() {
    std::free(o.values1);
    std::free(o.values2);
  }
};

// Origins 10.4 pixels right and 5.6 lines lower: offsets 10 and 6; the
// values are read from both images at the same ground position.
TEST(ImageOverlapTest, OffsetsAndValues) {
  TempDir dir;
  FILE* a = Image(dir, "a.zyq", 30, 20, 0, 0, Index);
  FILE* b = Image(dir, "b.zyq", 30, 20, 10.4, -5.6, Ones);
  Result r;
  LoadImageOverlap(a, 1, b, 1, &r.o);
  EXPECT_EQ(r.o.width, 20);
  EXPECT_EQ(r.o.height, 14);
  EXPECT_EQ(r.o.x1, 10);
  EXPECT_EQ(r.o.y1, 6);
  EXPECT_EQ(r.o.x2, 0);
  EXPECT_EQ(r.o.y2, 0);
  ASSERT_NE(r.o.values1, nullptr);
  EXPECT_EQ(r.o.values1[0], Index(10, 6));
  EXPECT_EQ(r.o.values1[r.o.width + 2], Index(12, 7));
  EXPECT_EQ(r.o.values2[5], 1);
  IDBClose(a);
  IDBClose(b);

  // -3.7 pixels: -3, image 2 entered at its column 3.
  FILE* c = Image(dir, "c.zyq", 30, 20, 0, 0, Ones);
  FILE* d = Image(dir, "d.zyq", 30, 20, -3.7, 0, Ones);
  Result s;
  LoadImageOverlap(c, 1, d, 1, &s.o);
  EXPECT_EQ(s.o.x1, 0);
  EXPECT_EQ(s.o.x2, 3);
  EXPECT_EQ(s.o.width, 27);
  IDBClose(c);
  IDBClose(d);
}

// Touching images, an image of zeros and a single line of data give the
// empty result with the image sizes; different pixel sizes warn.
TEST(ImageOverlapTest, EmptyResultsAndWarning) {
  TempDir dir;
  struct Case {
    const char* what;
    double x, y;
    float (*v)(int, int);
  } cases[] = {{"touching", 30, 0, Ones}, {"zeros", 5, 0, Zero}, {"one line", 0, -19, Ones}};
  FILE* a = Image(dir, "a.zyq", 30, 20, 0, 0, Ones);
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* b = Image(dir, ("b" + std::to_string(k++) + ".zyq").c_str(), 25, 20, c.x, c.y, c.v);
    Result r;
    LoadImageOverlap(a, 1, b, 1, &r.o);
    EXPECT_EQ(r.o.width, 0);
    EXPECT_EQ(r.o.height, 0);
    EXPECT_EQ(r.o.values1, nullptr);
    EXPECT_EQ(r.o.values2, nullptr);
    EXPECT_EQ(r.o.x1, 30);
    EXPECT_EQ(r.o.y1, 20);
    EXPECT_EQ(r.o.x2, 25);
    EXPECT_EQ(r.o.y2, 20);
    IDBClose(b);
  }
  FILE* coarse = Image(dir, "coarse.zyq", 10, 10, 0, 0, Ones, 2);
  Warnings w;
  Result r;
  LoadImageOverlap(a, 1, coarse, 1, &r.o);
  ASSERT_EQ(w.seen.size(), 1u);
  EXPECT_NE(w.seen[0].find("different pixel sizes"), std::string::npos);
  IDBClose(coarse);
  IDBClose(a);
}

}  // namespace imageoverlap_test
