// The base of the raster modelling operations: one common pixel grid,
// vector inputs and masks burnt onto it, the no-data values of inputs and
// output, and a walk over the grid line by line, pixel by pixel or run by
// run, that hands the input values at each place to the operation's
// Evaluate and writes what it returns. Also the conversion of a raster's
// selected classes into a bitmap.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/proj/projinfo.h"
#include "base/raster/layeroverlay.h"
#include "base/raster/rasterperimeter.h"
#include "base/vector/geometry/shapegroup.h"
#include "platform/export/zyqapi.h"

// 0: run by run; 1: pixel by pixel; any other value fails Execute.
typedef int32_t ExecuteMethod;
enum { EXECUTE_RLE = 0, EXECUTE_PIXEL_BY_PIXEL = 1 };

class ZYQ_API RasterOverlay : public LayerOverlay {
 public:
  RasterOverlay();
  ~RasterOverlay() override;

  // The raster channel of the list that sets the grid: the first, or a
  // later one smaller both ways; an empty definition when none is a raster.
  static LayerDef GetMinSizeLayer(std::vector<LayerDef> layers);
  void SetExecuteMethod(ExecuteMethod method) { Method_ = method; }
  void SetGeneratePerimeter(int on) { GeneratePerimeter = on; }
  void SetGeography(int on) { Geography = on; }
  int OutputLayerType() override { return LAYERDEF_IMAGE; }

 protected:
  int InitializeLayers() final;
  int Execute() override;
  // The output value of the place walked: values holds one value per
  // input, count the pixels they stand for.
  virtual float Evaluate(int count, float* values);
  // Sets the output no-data value; 1 when the output channel carries one.
  virtual int GetOutLayerNoData(float& value);

  // Rasterises a vector input onto the grid, rewriting the definition to
  // the temporary channel; 1, or 0.
  int ConvertVecLayerToRasterLayer(LayerDef& def);
  std::vector<float> GetNoDataFromLayers() const;
  double GetProjectionX() const { return CurrentPixel * Georef.pixel_x + Georef.ul_x; }
  double GetProjectionY() const { return CurrentLine * Georef.pixel_y + Georef.ul_y; }

  // The connected regions of the layer's raster into RasterGroups (option:
  // 1 joins corner neighbours), grouped first by the join's key field when
  // the raster has a table; 1, or 0.
  int FindRasterGroups(const LayerDef& def, int option);
  // The key field of the raster's join, -2 without one.
  static int GetLinkedKeyField(const LayerDef& def);
  // Of the groups stored under the value, the one with the most runs; the
  // first of equal ones; null for none.
  static GroupPixels* GetMaxGroup(const std::multimap<float, GroupPixels*>& groups, float value);
  void ReleaseRasterGroup();
  // The centre of the middle pixel of the widest run (the last of equal
  // ones) of the group's middle row, in the grid's map coordinates.
  GDBVertex GetGroupPoint(const GroupPixels& group) const;

  std::vector<float> LayerNoData;
  float OutNoData = 0.0f;
  float MaskNoData = 2147483648.0f;
  ExecuteMethod Method_ = EXECUTE_PIXEL_BY_PIXEL;
  int32_t CurrentLine = 0;
  int32_t CurrentPixel = 0;
  int32_t Width = -1;
  int32_t Height = -1;
  double PixelWidth = -1.0;
  double PixelHeight = -1.0;
  ProjInfo_t Georef{};
  int32_t WindowFirstLine = -1, WindowEndLine = -1, WindowFirstPixel = -1, WindowEndPixel = -1;
  std::vector<uint8_t> MaskBits;
  std::vector<float> MaskValues;
  std::set<float> MaskValueSet;
  int32_t TempMask = 0;
  int32_t GeneratePerimeter = 0;
  std::unique_ptr<ComputeRasterPerimeter> Perimeter;
  int32_t Geography = 0;
  std::unique_ptr<ShapeGroup> Grouping;
  std::multimap<int, GroupPixels*> RasterGroups;

 private:
  // A raster made for the run in the temporary folder, closed and removed
  // when the overlay goes.
  struct TempRaster {
    FILE* fp;
    std::string name;
  };
  int InitializeLayersBody();
  int ConvertVecToRaster(const LayerDef& source, unsigned layerType, bool bitmap, LayerDef& result);
  int BuildMaskLayerFromVecLayer();
  void CopyAttributes(const LayerDef& source, const LayerDef& result);
  float GetNoDataFromMaskLayer() const;
  void SetRasterWindow();
  int UpdateProgressBar(int line, const char* text, int& last) const;
  int AddSelectionMarks(std::vector<std::set<float>>& marks);
  static void AddLayerSelection(const LayerDef& def, std::set<float>& set);
  int FindRunEnd(int start, const std::vector<std::vector<float>>& lines, std::vector<float>& values) const;
  bool IsUnderMask(int pixel) const;
  void GetPixelValues(int pixel, const std::vector<std::vector<float>>& lines, std::vector<float>& values,
                      const std::vector<std::set<float>>& marks) const;
  bool Skipped(const std::vector<float>& values) const;
  int FindMaskPositions(int& first, int& end) const;
  void ExtractLineWithMaskPositions(int line, std::vector<std::vector<float>>& lines, int& skip, int& first, int& end);
  int Walk(bool runs);

  std::vector<TempRaster> Temporaries;
};

// One raster channel into a bitmap segment: every pixel, or with the
// input's selection flag only those whose class is selected in the
// channel's attribute table.
class ZYQ_API ConvertRastertoBitmap : public RasterOverlay {
 public:
  ConvertRastertoBitmap() = default;
  int OutputLayerSubType() override { return 10; }

 protected:
  int InitializeOperations() override;
  float Evaluate(int count, float* values) override;

 private:
  int32_t UseSelection = 0;
  std::vector<int32_t> Selected;
};
