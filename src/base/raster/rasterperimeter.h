// Per-class boundary lengths of a class raster fed line by line, and on
// request the lengths each class shares with each neighbouring class.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>

#include "platform/export/zyqapi.h"

// 0: totals per class only; 1: totals and per-neighbour lengths.
typedef int32_t PeriCreateOptions;
enum { PERI_TOTALS_ONLY = 0, PERI_WITH_NEIGHBOURS = 1 };

class ZYQ_API ComputeRasterPerimeter {
 public:
  ComputeRasterPerimeter();
  ~ComputeRasterPerimeter();
  ComputeRasterPerimeter(const ComputeRasterPerimeter&) = delete;
  ComputeRasterPerimeter& operator=(const ComputeRasterPerimeter&) = delete;

  // Pixel sizes from the file's georeferencing (0 x 0 counts as 0.5 x
  // 0.5), the width and height of its raster, and the no-data value.
  void SetParameters(FILE* fp, float noData);
  // The same from the figures themselves, for callers without a file.
  void SetParameters(int width, int height, double pixelWidth, double pixelHeight, float noData);
  void SetCreateOption(PeriCreateOptions option) { CreateOption = option; }

  // Adds the boundaries between the previous and the current line, both
  // of width values.
  void Process(int line, const float* previous, const float* current);

  double GetPerimeter(float value) const;
  double GetPerimeter(float value, float neighbour) const;

  int GoToFirstPixel();
  int GoToNextPixel();
  int GoToPixel(float value);
  float GetPixel() const;
  double GetPixelPerimeter() const;
  int GotoFirstNeighbor();
  int GotoNextNeighbor();
  float GetNgbrPixel() const;
  double GetNgbrPixelPerimeter() const;
  int GetNumPixels() const { return static_cast<int>(Classes.size()); }
  int GetNumEntries() const;

  // Where a class was first met as the current pixel of a window, -1
  // until it was.
  int GetFirstPixel(float value) const;
  int GetFirstLine(float value) const;

 private:
  struct ClassEntry {
    int32_t FirstPixel = -1;
    int32_t FirstLine = -1;
    double Length = 0.0;  // doubled units
    std::unique_ptr<std::map<float, double>> Neighbours;
  };
  ClassEntry& Entry(float value);
  void StorePerimeter(float a, float b, double length);
  void CalculatePerimeter(float p, float q, float u, float v);

  std::map<float, ClassEntry> Classes;
  std::map<float, ClassEntry>::iterator ClassCursor;
  std::map<float, double>::iterator NeighbourCursor;
  bool NeighbourValid = false;
  float NoData = 0.0f;
  int32_t Width = 0;
  int32_t Height = 0;
  double PixelWidth = 0.5;
  double PixelHeight = 0.5;
  double Diagonal = 0.0;
  PeriCreateOptions CreateOption = PERI_TOTALS_ONLY;
};
