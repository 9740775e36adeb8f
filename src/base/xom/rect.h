// Integer rectangles and the linear mapping between two rectangles.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

// Covers columns x .. x+width-1 and rows y .. y+height-1. A negative size
// describes the same rectangle extending the other way; Normalize turns it
// into the positive form.
class ZYQ_API XOMRect {
 public:
  XOMRect() : x(0), y(0), width(0), height(0) {}
  XOMRect(int32_t x, int32_t y, int32_t width, int32_t height) : x(x), y(y), width(width), height(height) {}
  XOMRect(const XOMRect& other) = default;
  XOMRect& operator=(const XOMRect& other) = default;

  void Set(int32_t nx, int32_t ny, int32_t nwidth, int32_t nheight) {
    x = nx;
    y = ny;
    width = nwidth;
    height = nheight;
  }
  void Get(int* ox, int* oy, int* owidth, int* oheight) const;

  // Returns 1 when something changed.
  int Normalize();
  int Contains(int px, int py) const;
  int Overlaps(const XOMRect& other) const;
  int Overlaps(const XOMRect* other) const { return Overlaps(*other); }
  int Overlaps(int ox, int oy, int owidth, int oheight) const { return Overlaps(XOMRect(ox, oy, owidth, oheight)); }
  // Rectangles that only touch give a rectangle of width or height 0;
  // disjoint ones the all-zero rectangle.
  XOMRect RectIntersect(const XOMRect& other) const;
  // Widens the rectangle to take in the point; 1 when it changed.
  int Grow(int px, int py);
  void Grow(const XOMRect& other);

  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

// A rectangle of four values of any number type. Its fields are named as
// those of XOMRect; a tile range of the renderers stores (first column,
// first row, last column, last row) in them, inclusive.
template <class T>
class XOMTRect {
 public:
  XOMTRect() : x(0), y(0), width(0), height(0) {}
  XOMTRect(T x, T y, T width, T height) : x(x), y(y), width(width), height(height) {}
  void Set(T nx, T ny, T nwidth, T nheight) {
    x = nx;
    y = ny;
    width = nwidth;
    height = nheight;
  }
  bool operator==(const XOMTRect& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
  }

  T x;
  T y;
  T width;
  T height;
};

// Maps a source rectangle linearly onto a destination rectangle.
class ZYQ_API XOMTranslate {
 public:
  XOMTranslate() = default;
  XOMTranslate(const XOMTranslate& other) = default;
  XOMTranslate& operator=(const XOMTranslate& other) = default;

  void SetSrcRect(double x1, double y1, double x2, double y2);
  void SetDestRect(double x1, double y1, double x2, double y2);
  void GetSrcRect(double* x1, double* y1, double* x2, double* y2) const;
  void GetDestRect(double* x1, double* y1, double* x2, double* y2) const;

  // Either address may be null.
  void Src2Dest(double* px, double* py) const;
  double Src2DestX(double px) const { return px * xScale + xOffset; }
  double Src2DestY(double py) const { return py * yScale + yOffset; }
  void Dest2Src(double* px, double* py) const;
  double Dest2SrcX(double px) const { return xScale == 0 ? 0 : (px - xOffset) / xScale; }
  double Dest2SrcY(double py) const { return yScale == 0 ? 0 : (py - yOffset) / yScale; }

 private:
  void Recompute();

  double xScale = 0;
  double xOffset = 0;
  double yScale = 0;
  double yOffset = 0;
  double src[4] = {0, 0, 0, 0};
  double dest[4] = {0, 0, 0, 0};
};
