// The point query: the points of a point layer indexed once on a raster grid, then asked for pixel by pixel for
// those nearest the pixel centre or within a radius of it, nearest first, with their attribute values.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "platform/export/zyqapi.h"

class TYRNGeoref;
struct GDBLayer_t;

class ZYQ_API PointQuery {
 public:
  PointQuery() = default;
  // Sets the search radius in ground units; before Initialize, so that the
  // points are bucketed by cell.
  void SetDistance(float radius) { searchRadius = radius; }
  // The attribute (an index into the layer's attribute list) the points
  // are stored by, largest first; before Initialize.
  void SetAttribute(int attribute) { sortAttribute = attribute; }
  // Indexes the single-vertex shapes of the layer that fall on the grid.
  // Points whose system cannot be projected to the grid's raise an error.
  void Initialize(int rows, int columns, TYRNGeoref* georef, const LayerDef& layer);

  // The nearest points over the whole layer: the smaller of the count and
  // the number of points.
  int Find(int row, int column, int count);
  // The points within the radius, from the cells of the window around the
  // pixel.
  int Find(int row, int column, float radius);
  // The points within the radius around the pixel, at most count of them
  // read through GetNext; rows are to be asked in order from 0, each from
  // its column 0, for the row state to follow.
  int Find(int row, int column, int count, float radius);

  // The cursor onto the result with the largest ratio of sort attribute to
  // distance; 0 without a sort attribute.
  int GotoMaxValue();
  int GetBegin();
  int GetNext();
  float GetAttribute(int attribute) const;
  float GetDistance() const;
  double GetXCoordinate() const;
  double GetYCoordinate() const;
  int GetPointCount() const { return pointCount; }

 private:
  int AddShapeToArray(GDBLayer_t* layer, int id, TYRNGeoref* layerGeoref, TYRNGeoref* grid);
  std::multimap<float, int> SortShapeAttributes(GDBLayer_t* layer);
  bool InRowRange(int row) const { return row >= 0 && row < rows; }
  bool InColRange(int column) const { return column >= 0 && column < columns; }
  void SetQuery(int row, int column);
  // Inserts the cell's points within the radius; how many.
  int AddToBucket(int row, int column);
  int GetEntityInRowBuffer(int row, int column, int columnRadius, int rowRadius);
  void InitializeRowState(int rowRadius);
  void UpdateRowState(int row, int rowRadius);
  const std::vector<int>* Bucket(int row, int column) const;

  int rows = 0, columns = 0;
  int pointCount = 0;
  double originX = 0, originY = 0;
  double pixelWidth = 1, pixelHeight = 1;
  std::vector<int> attributeFields;
  double firstX = 0, firstY = 0;
  double queryX = 0, queryY = 0;
  std::vector<std::vector<float>> attributeValues;
  std::vector<float> pointX, pointY;
  int lastColumn = -1, lastRow = -1;
  int columnRadius = 0, rowRadius = 0;
  float searchRadius = 2147483648.0f;
  int resultLimit = 0;
  int resultCounter = 0;
  int sortAttribute = 2147483647;
  // Per cell of (rows + 1) by (columns + 1), the points in it; only with a
  // search radius.
  std::vector<std::vector<std::unique_ptr<std::vector<int>>>> buckets;
  std::multimap<float, int> results;
  std::multimap<float, int>::iterator cursor = results.end();
  std::map<int, std::deque<int>> rowsAbove, rowsBelow;
};
