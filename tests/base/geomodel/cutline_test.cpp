// Cutlines: the warnings for images without a usable region, the outline of
// an image that overlaps nothing, and a covered stretch kept or replaced by
// the least-cost path depending on its length.
#include "base/geomodel/cutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace cutline_test {

// A north-up 8-bit image of one-unit pixels, top-left corner at ground
// (x, y) with y growing downwards; pixel at ground (gx, gy) holds v(gx, gy).
template <class V>
FILE* Image(const TempDir& dir, const char* name, int w, int h, int x, int y, V v) {
  IDBRegister();
  FILE* fp = IDBCreate(dir.file(name).c_str(), w, h, 1, 0, 0, 0, "BAND");
  EXPECT_NE(fp, nullptr);
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", x, -y, 1, -1, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  std::vector<float> values(static_cast<size_t>(w) * h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) values[j * w + i] = static_cast<float>(v(x + i, y + j));
  const int c = 1;
  GDBRealChanIO(fp, 1, 0, 0, w, h, values.data(), w, h, 1, &c);
  return fp;
}

float Texture(int gx, int gy) { return static_cast<float>(20 + (gx * 37 + gy * 91) % 200); }

struct Cut {
  CutlineResult r{-1, nullptr};
  ~Cut() { std::free(r.vertices); }
  // Ground x range and y range (y growing downwards) of the vertices.
  double MinX() const {
    return Reduce([](const GDBVertex& v) { return v.x; }, true);
  }
  double MaxX() const {
    return Reduce([](const GDBVertex& v) { return v.x; }, false);
  }
  double MinY() const {
    return Reduce([](const GDBVertex& v) { return -v.y; }, true);
  }
  double MaxY() const {
    return Reduce([](const GDBVertex& v) { return -v.y; }, false);
  }
  template <class F>
  double Reduce(F f, bool low) const {
    double best = f(r.vertices[0]);
    for (int k = 1; k < r.count; ++k) best = low ? std::min(best, f(r.vertices[k])) : std::max(best, f(r.vertices[k]));
    return best;
  }
};

// An all-zero second image and one of small specks only warn and give no
// cutline.
TEST(GenerateCutlineTest, ImagesWithoutAUsableRegionWarn) {
  TempDir dir;
  FILE* first = Image(dir, "a.zyq", 20, 20, 0, 0, Texture);
  FILE* zero = Image(dir, "z.zyq", 20, 20, 0, 0, [](int, int) { return 0; });
  // 2 x 2 specks every 4 pixels: 100 valid pixels, minimum outline 5, each
  // speck's outline 4 steps.
  FILE* specks = Image(dir, "s.zyq", 20, 20, 0, 0, [](int x, int y) { return x % 4 < 2 && y % 4 < 2 ? 9 : 0; });
  struct Case {
    FILE* second;
    const char* warning;
  } cases[] = {{zero, "Image does not contain a non-background pixel."},
               {specks, "Image does not contain a large image region."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    Warnings w;
    Cut cut;
    GenerateCutline({first, 1, c.second, 1, 1}, &cut.r);
    EXPECT_EQ(cut.r.count, 0);
    EXPECT_EQ(cut.r.vertices, nullptr);
    ASSERT_EQ(w.seen.size(), 1u);
    EXPECT_NE(w.seen[0].find(c.warning), std::string::npos) << w.seen[0];
  }
  for (FILE* fp : {first, zero, specks}) IDBClose(fp);
}

// Without an overlap the rectangle's own outline comes back, closed, with a
// vertex at each of its four corner turns; wholly inside the first image
// there is no cutline and no message.
TEST(GenerateCutlineTest, OutlineWithoutOverlapAndWhollyCovered) {
  TempDir dir;
  FILE* first = Image(dir, "a.zyq", 20, 20, 0, 0, Texture);
  FILE* apart = Image(dir, "b.zyq", 20, 10, 100, 50, Texture);
  FILE* inside = Image(dir, "c.zyq", 20, 20, 0, 0, Texture);
  {
    Cut cut;
    GenerateCutline({first, 1, apart, 1, 1}, &cut.r);
    ASSERT_EQ(cut.r.count, 5);
    EXPECT_EQ(cut.r.vertices[0].x, 100);
    EXPECT_EQ(cut.r.vertices[0].y, -50);
    EXPECT_EQ(cut.r.vertices[4].x, cut.r.vertices[0].x);
    EXPECT_EQ(cut.r.vertices[4].y, cut.r.vertices[0].y);
    EXPECT_EQ(cut.MinX(), 100);
    EXPECT_EQ(cut.MinY(), 50);
    EXPECT_LE(cut.MaxX(), 119);
    EXPECT_GE(cut.MaxX(), 118);
    EXPECT_LE(cut.MaxY(), 59);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(cut.r.vertices[k].z, 0);
  }
  Warnings w;
  Cut cut;
  GenerateCutline({first, 1, inside, 1, 1}, &cut.r);
  EXPECT_EQ(cut.r.count, 0);
  EXPECT_EQ(cut.r.vertices, nullptr);
  EXPECT_TRUE(w.seen.empty());
  for (FILE* fp : {first, apart, inside}) IDBClose(fp);
}

// The second image starts ten columns inside the first, both alike there.
// Its outline runs through the first image for h + 18 steps: 49 keep the
// outline (the cut spans the whole second image), 50 take the cheapest
// path, straight down the first image's last column.
TEST(GenerateCutlineTest, CoveredStretchKeptOrRerouted) {
  struct Case {
    int lines;
    double minX;
  } cases[] = {{31, 20}, {32, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TempDir dir;
    FILE* first = Image(dir, "a.zyq", 30, c.lines, 0, 0, Texture);
    FILE* second = Image(dir, "b.zyq", 30, c.lines, 20, 0, Texture);
    Cut cut;
    GenerateCutline({first, 1, second, 1, 1}, &cut.r);
    ASSERT_GT(cut.r.count, 2);
    EXPECT_EQ(cut.MinX(), c.minX);
    EXPECT_EQ(cut.MinY(), 0);
    EXPECT_EQ(cut.MaxY(), c.lines - 1);
    EXPECT_EQ(cut.MaxX(), 49);
    EXPECT_EQ(cut.r.vertices[cut.r.count - 1].x, cut.r.vertices[0].x);
    EXPECT_EQ(cut.r.vertices[cut.r.count - 1].y, cut.r.vertices[0].y);
    IDBClose(first);
    IDBClose(second);
  }
}

}  // namespace cutline_test
