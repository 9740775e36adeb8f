/*
 * Checks how GDBClipPolyline cuts a polyline at a rectangular window. Clip turns the C arrays it
 * hands back into vectors and frees them, and one table-driven test compares the number of pieces,
 * then their lengths, then the coordinates, in order along the line.
 */
#include "base/gdb/core/gdbtransfer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace gdbtransfer_test {

namespace {

struct Piece {
  std::vector<GDBVertex> v;
};

// The caller owns the returned memory: a piece is freed once its vertices are copied, and the two
// outer arrays go last, since the loop still reads them.
std::vector<Piece> Clip(const std::vector<GDBVertex>& line, double xmin, double ymin, double xmax, double ymax) {
  GDBVertex** pieces = nullptr;
  int* counts = nullptr;
  int n = GDBClipPolyline(line.data(), static_cast<int>(line.size()), xmin, ymin, xmax, ymax, &pieces, &counts);
  std::vector<Piece> out;
  for (int i = 0; i < n; ++i) {
    out.push_back({std::vector<GDBVertex>(pieces[i], pieces[i] + counts[i])});
    std::free(pieces[i]);
  }
  std::free(pieces);
  std::free(counts);
  return out;
}

TEST(GDBClipPolyline, CutsLinesAtTheWindowEdges) {
  // In the z case the segment from x 0 to 20 is cut at x 10, halfway along, so z 0 to 20 becomes
  // 10 there.
  struct Case {
    const char* what;
    std::vector<GDBVertex> line;
    std::vector<std::vector<GDBVertex>> pieces;
  } cases[] = {
      {"leaves and re-enters",
       {{1, 1, 0}, {15, 1, 0}, {15, 5, 0}, {1, 5, 0}},
       {{{1, 1, 0}, {10, 1, 0}}, {{10, 5, 0}, {1, 5, 0}}}},
      {"horizontal segment ending outside", {{2, 2, 0}, {4, 2, 0}, {20, 2, 0}}, {{{2, 2, 0}, {4, 2, 0}, {10, 2, 0}}}},
      {"single vertex inside", {{3, 3, 7}}, {{{3, 3, 7}}}},
      {"single vertex outside", {{30, 3, 7}}, {}},
      {"z along x", {{0, 4, 0}, {20, 4, 20}}, {{{0, 4, 0}, {10, 4, 10}}}},
      {"wholly outside", {{20, 20, 0}, {30, 30, 0}}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Piece> got = Clip(c.line, 0, 0, 10, 10);
    // Stops at a wrong count, so the loops below cannot index past the expected pieces.
    ASSERT_EQ(got.size(), c.pieces.size()) << c.what;
    for (size_t p = 0; p < got.size(); ++p) {
      ASSERT_EQ(got[p].v.size(), c.pieces[p].size()) << c.what << " piece " << p;
      for (size_t k = 0; k < got[p].v.size(); ++k) {
        EXPECT_DOUBLE_EQ(got[p].v[k].x, c.pieces[p][k].x) << c.what;
        EXPECT_DOUBLE_EQ(got[p].v[k].y, c.pieces[p][k].y) << c.what;
        EXPECT_DOUBLE_EQ(got[p].v[k].z, c.pieces[p][k].z) << c.what;
      }
    }
  }
}

}  // namespace

}  // namespace gdbtransfer_test
