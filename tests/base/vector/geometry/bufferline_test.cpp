// The thick raster line: the worked lines and thicknesses, a diagonal
// walked in y, clipping at the raster's edges and a line of one pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/vector/geometry/bufferline.h"

namespace bufferline_test {

namespace {

// The raster as rows of '#' and '.'.
std::vector<std::string> Draw(int width, int height, int x0, int y0, int x1, int y1, int thickness) {
  std::vector<unsigned char> raster(static_cast<size_t>(width) * height, 0);
  BufferLine(raster.data(), width, height, x0, y0, x1, y1, 9, thickness);
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += raster[y * width + x] == 9 ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(BufferLineTest, LinesOfTheWorkedExamples) {
  struct Case {
    const char* what;
    int x0, y0, x1, y1, thickness;
    std::vector<std::string> rows;
  } cases[] = {
      {"thin", 0, 0, 4, 0, 1, {"#####.", "......", "......"}},
      {"thickness 2", 0, 0, 4, 0, 2, {"#####.", "#####.", "......"}},
      {"thickness 3, clipped above", 0, 0, 4, 0, 3, {"#####.", "#####.", "......"}},
      {"thickness 0 as 1", 0, 1, 4, 1, 0, {"......", "#####.", "......"}},
      {"diagonal", 0, 0, 2, 2, 1, {"#.....", ".#....", "..#..."}},
      {"partly outside", -2, 2, 8, 2, 1, {"......", "......", "######"}},
      {"one pixel", 3, 1, 3, 1, 5, {"......", "......", "......"}},
      {"wholly left", -5, 0, -1, 2, 1, {"......", "......", "......"}},
      {"steep, thickness 2", 1, 0, 2, 2, 2, {".##...", "..##..", "..##.."}},
  };
  for (const Case& c : cases) EXPECT_EQ(Draw(6, 3, c.x0, c.y0, c.x1, c.y1, c.thickness), c.rows) << c.what;
}

}  // namespace bufferline_test
