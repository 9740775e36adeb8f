// The area, perimeter and reference point of every polygon of a raster of
// polygon numbers, gathered while the raster is read row by row.
#pragma once

#include <cstdint>
#include <vector>

class PolygonAreaCounter {
 public:
  // The window in resolution units. A perimeter option of 0 measures no
  // perimeter; the area flag asks for areas.
  PolygonAreaCounter(int64_t xmin, int64_t xmax, int64_t ymax, int64_t ymin, int perimeterOption, int areaFlag);

  // Pixel width and height (resolution units), raster width and height and
  // the number of polygons: every earlier record is dropped. Answers 1.
  int Setup(int32_t px, int32_t py, int32_t width, int32_t height, int32_t polygons);

  // Row r (from 1) with the row above it (all zeros above row 1); each
  // holds `width` polygon numbers, 0 or less for none. The row below is
  // not read.
  void AddRow(int32_t r, const float* previous, const float* current, const float* next);

  // Polygon k (from 1): its area (pixel count x px x py x 1e-8) and
  // perimeter (sum x 0.01), both zero when it has no pixel or nothing was
  // asked for, and the centre of its first pixel met (resolution units),
  // left untouched when nothing was asked for.
  void Report(int32_t k, double* area, double* perimeter, int64_t* x, int64_t* y) const;

 private:
  struct Polygon {
    double perimeter = 0;
    int32_t pixels = 0;
    bool placed = false;
    int64_t x = 0;
    int64_t y = 0;
  };
  // The boundary pieces around one pixel corner: c top-left, d top-right,
  // a bottom-left, b bottom-right.
  void Corner(int32_t a, int32_t b, int32_t c, int32_t d);
  void Piece(int32_t p, int32_t q, double length);

  int64_t xmin_, xmax_, ymax_, ymin_;
  bool perimeter_, area_;
  int32_t px_ = 0, py_ = 0, width_ = 0, height_ = 0;
  double hx_ = 0, hy_ = 0, hd_ = 0, cell_ = 0;
  std::vector<Polygon> polygons_;
  std::vector<int32_t> above_, here_;
};
