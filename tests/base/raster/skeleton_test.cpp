// Thinning, junction cutting and curve following on small byte images
// drawn as text ('#' foreground).
#include "base/raster/skeleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skeleton_test {

namespace {

// Needs at least one row, and rows of equal length, because the width comes from the first. Rows()
// draws nothing but 255 as '#', so a pixel left at any other value shows up as background.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  explicit Picture(const std::vector<std::string>& rows) {
    height = static_cast<int>(rows.size());
    width = static_cast<int>(rows[0].size());
    for (const std::string& r : rows)
      for (char c : r) pixels.push_back(c == '#' ? 255 : 0);
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
      std::string r;
      for (int x = 0; x < width; ++x) r += pixels[static_cast<size_t>(y) * width + x] == 255 ? '#' : '.';
      rows.push_back(r);
    }
    return rows;
  }
};

// The callback has no argument for user data, so the curves are gathered in a global. Each test
// must clear it before following curves.
std::vector<std::vector<std::pair<int, int>>> gCurves;
void Collect(int count, const int* xs, const int* ys) {
  gCurves.emplace_back();
  // The points are copied out during the call, so the arrays need not outlive it.
  for (int i = 0; i < count; ++i) gCurves.back().emplace_back(xs[i], ys[i]);
}

}  // namespace

TEST(SkeletonTest, OnePixelLinesKeepEveryPixel) {
  const std::vector<std::vector<std::string>> lines = {
      {".......", ".......", ".#####.", ".......", "......."},
      {".......", "...#...", "...#...", "...#...", "...#...", "...#...", "......."},
      {".......", ".#.....", "..#....", "...#...", "....#..", "......."},
      {".......", ".....#.", "....#..", "...#...", "..#....", "......."},
  };
  for (const auto& rows : lines) {
    // The functions under test work in place, so each drawing gets its own Picture and rows stays
    // as the expected result.
    Picture p(rows);
    Skeleton(p.width, p.height, p.pixels.data());
    EXPECT_EQ(rows, p.Rows());
  }
  // A bar three pixels thick thins to its middle line.
  Picture bar(
      {"............", "............", "..########..", "..########..", "..########..", "............", "............"});
  Skeleton(bar.width, bar.height, bar.pixels.data());
  // The middle row survives but loses its right end: columns 2 to 9 become 2 to 8.
  EXPECT_EQ((std::vector<std::string>{"............", "............", "............", "..#######...", "............",
                                      "............", "............"}),
            bar.Rows());
}

TEST(SkeletonTest, ATKeepsItsBarAndCutsItsStem) {
  Picture p({
      "..........",
      ".#######..",
      "....#.....",
      "....#.....",
      "....#.....",
      "..........",
  });
  // The stem meets the bar at (4,1). The cut removes (4,2), the stem pixel next to the bar, and
  // leaves (4,3) and (4,4) as a separate piece.
  CutBranch(p.width, p.height, p.pixels.data());
  EXPECT_EQ((std::vector<std::string>{
                "..........",
                ".#######..",
                "..........",
                "....#.....",
                "....#.....",
                "..........",
            }),
            p.Rows());
  gCurves.clear();
  // Runs on the picture already cut, so the two pieces come out as separate curves: the bar first
  // with 7 points from its left end, then the stem from the top down.
  FindPixelCurves(p.width, p.height, p.pixels.data(), Collect);
  const std::vector<std::vector<std::pair<int, int>>> expected = {
      {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}},
      {{4, 3}, {4, 4}},
  };
  EXPECT_EQ(expected, gCurves);
}

TEST(SkeletonTest, IsolatedPixelsAndRingsGiveNoCurve) {
  Picture dot({".....", ".....", "..#..", ".....", "....."});
  CutBranch(dot.width, dot.height, dot.pixels.data());
  // A lone pixel does not survive the cut, so the whole image is background afterwards.
  EXPECT_EQ(std::vector<unsigned char>(dot.pixels.size(), 0), dot.pixels);
  // Each pixel of this diamond touches exactly two others, diagonals included, so the ring has no
  // end.
  Picture ring({".......", "...#...", "..#.#..", ".#...#.", "..#.#..", "...#...", "......."});
  gCurves.clear();
  FindPixelCurves(ring.width, ring.height, ring.pixels.data(), Collect);
  // The list is not cleared between the calls, so the final check covers both the ring and the
  // emptied image.
  FindPixelCurves(dot.width, dot.height, dot.pixels.data(), Collect);
  EXPECT_TRUE(gCurves.empty());
}

}  // namespace skeleton_test
