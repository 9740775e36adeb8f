// The area and perimeter accumulator over a raster of polygon numbers: it
// counts pixels and adds boundary pieces at every pixel corner, measuring
// staircase outlines along their diagonals.
#include "model/pf_areacount.h"

#include <cmath>

// Gathers pixel counts, outline lengths and a reference point for numbered polygons while a raster
// passes row by row. Setup has to run first, as it sizes the records and the two row buffers.
// AddRow then hands the four numbers around a pixel corner to Corner, which picks the boundary
// pattern and lets Piece credit the length to both neighbours, skipping numbers outside 1 to n.
// Report scales the sums.
PolygonAreaCounter::PolygonAreaCounter(int64_t xmin, int64_t xmax, int64_t ymax, int64_t ymin, int perimeterOption,
                                       int areaFlag)
    : xmin_(xmin), xmax_(xmax), ymax_(ymax), ymin_(ymin), perimeter_(perimeterOption != 0), area_(areaFlag != 0) {}

int PolygonAreaCounter::Setup(int32_t px, int32_t py, int32_t width, int32_t height, int32_t polygons) {
  px_ = px;
  py_ = py;
  width_ = width > 0 ? width : 0;
  height_ = height;
  hx_ = px * 0.5;
  hy_ = py * 0.5;
  // Half the pixel diagonal, which is also the cut between the middles of two edges meeting at a
  // corner: pixels of 30 by 40 give hx_ 15, hy_ 20 and hd_ 25. The casts keep the squares out of
  // 32-bit arithmetic.
  hd_ = std::sqrt(static_cast<double>(px) * px + static_cast<double>(py) * py) * 0.5;
  cell_ = static_cast<double>(px) * py * 1e-8;
  polygons_.assign(static_cast<size_t>(polygons > 0 ? polygons : 0), Polygon());
  above_.assign(static_cast<size_t>(width_) + 1, 0);
  here_.assign(static_cast<size_t>(width_) + 1, 0);
  return 1;
}

void PolygonAreaCounter::Piece(int32_t p, int32_t q, double length) {
  const int64_t n = static_cast<int64_t>(polygons_.size());
  if (p > 0 && p <= n) polygons_[static_cast<size_t>(p - 1)].perimeter += length;
  if (q > 0 && q <= n) polygons_[static_cast<size_t>(q - 1)].perimeter += length;
}

// Each test relies on the earlier ones having failed, so their order matters. A lone differing
// pixel is cut off by hd_, while a straight edge gets one half edge from either side of the
// corner. When both diagonals match, as with a = d = 1 and b = c = 2, the a-d test wins and adds
// two cuts.
void PolygonAreaCounter::Corner(int32_t a, int32_t b, int32_t c, int32_t d) {
  if (a == b) {
    if (c == a && d == a) return;
    if (d == a) return Piece(a, c, hd_);
    if (c == a) return Piece(a, d, hd_);
    if (c == d) return Piece(a, c, 2 * hx_);
    Piece(a, d, hx_);
    Piece(a, c, hx_);
    return Piece(d, c, hy_);
  }
  if (a == c && a == d) return Piece(a, b, hd_);
  if (a == d) {
    Piece(a, b, hd_);
    return Piece(a, c, hd_);
  }
  if (b == c && b == d) return Piece(a, b, hd_);
  if (a == c && b == d) return Piece(a, b, 2 * hy_);
  if (b == d) {
    Piece(a, b, hy_);
    Piece(b, c, hy_);
    return Piece(a, c, hx_);
  }
  if (a == c) {
    Piece(b, d, hx_);
    Piece(a, b, hy_);
    return Piece(a, d, hy_);
  }
  if (b == c) {
    Piece(a, b, hd_);
    return Piece(b, d, hd_);
  }
  if (c == d) {
    Piece(a, b, hy_);
    Piece(b, d, hx_);
    return Piece(a, d, hx_);
  }
  Piece(a, b, hy_);
  Piece(d, c, hy_);
  Piece(b, d, hx_);
  Piece(a, c, hx_);
}

void PolygonAreaCounter::AddRow(int32_t r, const float* previous, const float* current, const float* /*next*/) {
  if (!perimeter_ && !area_) return;
  const size_t w = static_cast<size_t>(width_);
  // Numbers are truncated once per row; the extra zero stands for the
  // pixel past the right border.
  for (size_t i = 0; i < w; ++i) {
    above_[i] = previous && r > 1 ? static_cast<int32_t>(previous[i]) : 0;
    here_[i] = static_cast<int32_t>(current[i]);
  }
  above_[w] = here_[w] = 0;
  // The corner on the left border, with zeros for the missing column. The loop below starts with
  // pixel 0 as its left-hand pixel and would not reach it.
  if (perimeter_ && w > 0 && (here_[0] > 0 || above_[0] > 0)) Corner(0, here_[0], 0, above_[0]);
  const int64_t n = static_cast<int64_t>(polygons_.size());
  for (size_t i = 0; i < w; ++i) {
    const int32_t a = here_[i], b = here_[i + 1], c = above_[i], d = above_[i + 1];
    if (a > 0 && a <= n) {
      Polygon& p = polygons_[static_cast<size_t>(a - 1)];
      // Counted even when only perimeters are wanted, because Report gives a perimeter only to a
      // polygon that has pixels.
      ++p.pixels;
      if (!p.placed) {
        // The centre of the pixel: a flag rather than a zero coordinate
        // marks a point as unset, since 0 is a valid coordinate.
        p.placed = true;
        p.x = xmin_ + (static_cast<int64_t>(i) + 1) * px_ - px_ / 2;
        p.y = ymax_ - static_cast<int64_t>(r) * py_ + py_ / 2;
      }
    }
    if (perimeter_ && (a > 0 || b > 0 || c > 0 || d > 0)) Corner(a, b, c, d);
  }
}

void PolygonAreaCounter::Report(int32_t k, double* area, double* perimeter, int64_t* x, int64_t* y) const {
  *area = 0;
  *perimeter = 0;
  if (!perimeter_ && !area_) return;
  if (k < 1 || static_cast<size_t>(k) > polygons_.size()) return;
  const Polygon& p = polygons_[static_cast<size_t>(k - 1)];
  if (p.pixels > 0) {
    *area = p.pixels * cell_;
    *perimeter = p.perimeter * 0.01;
  }
  *x = p.x;
  *y = p.y;
}
