// The point query's index of points by grid cell, its nearest, window and ring searches, and the cursor over their
// results.
#include "base/raster/pointquery.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "base/gdb/vector/aggregate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// Copies the single-vertex shapes of a point layer into flat arrays in the grid's own coordinates
// and answers searches around pixel centres from them. A point is known by its position in those
// arrays, which the cell buckets and the results refer to. A search empties the results, refills
// them keyed by distance, and leaves the limit on their number to GetNext. The row maps carry
// occupied cells from one row to the next for the search with both a count and a radius. The order
// of calls is radius and sort attribute, Initialize, a Find, GetBegin, then GetNext.
enum { FIELD_Z = -2, FIELD_SHAPE_ID = -3 };
// Equals the initial searchRadius in the header. Initialize compares against it to leave out the
// buckets, so the two values have to change together.
const float kUnbounded = 2147483648.0f;

// The value an attribute takes for a shape: its z, its id or its field.
float AttributeOf(GDBLayer_t* layer, int id, int field) {
  // A float holds every whole number only up to 16777216, so id 16777217 would come back as
  // 16777216.
  if (field == FIELD_SHAPE_ID) return static_cast<float>(id);
  if (field == FIELD_Z) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
    return n == 1 && v ? static_cast<float>(v[0].z) : 0.0f;
  }
  const GDBField* value = GDBGetFieldValue(layer, id, field);
  if (!value || field < 0 || field >= layer->nFields) return 0.0f;
  return static_cast<float>(GDBGetValue(GDBFatField{layer->pasFieldDefn[field].nType, *value}));
}

// A distance of 0 makes any positive value the best ratio.
float Ratio(float value, float distance) {
  // Value 6 at distance 2 gives 3. At distance 0 the sign alone decides, which avoids the
  // division: 6 gives plus infinity, -6 minus infinity, and 0 stays 0.
  if (distance > 0) return value / distance;
  return value > 0 ? std::numeric_limits<float>::infinity() : value < 0 ? -std::numeric_limits<float>::infinity() : 0;
}

}  // namespace

void PointQuery::Initialize(int rowCount, int columnCount, TYRNGeoref* grid, const LayerDef& def) {
  rows = rowCount;
  columns = columnCount;
  GDBLayer_t* layer = def.GetGDBLayer();
  const int shapes = layer ? GDBGetNumShapes(layer) : 0;
  // Sized for the layer's whole shape count, but only the first pointCount entries get filled,
  // since AddShapeToArray can reject shapes.
  pointX.assign(static_cast<size_t>(shapes), 0.0f);
  pointY.assign(static_cast<size_t>(shapes), 0.0f);
  attributeFields.clear();
  for (const AttAggrDef& a : def.GetAttDefs()) attributeFields.push_back(a.GetFieldIndex());
  attributeValues.assign(attributeFields.size(), std::vector<float>(static_cast<size_t>(shapes), 0.0f));
  pointCount = 0;
  if (!layer || !grid) return;

  TYRNFile* file = fp2TYRNFile(def.GetFILEPtr());
  auto* object = file ? dynamic_cast<TYRNVectorLayer*>(file->GetLayerRef(LAYERDEF_VECTOR, def.GetIndex())) : nullptr;
  TYRNGeoref* layerGeoref = object ? object->GetGeorefRef() : nullptr;
  if (layerGeoref && !grid->IsGeosysCompatible(layerGeoref) && !layerGeoref->Projectable(grid))
    IMPError(-1, IMP_ERROR, "%s", NLSLookup("@ErrPointsNotReprojectable:Error: Points are not reprojectable.\n"));

  const ProjInfo_t* projection = grid->GetProjectionRef();
  originX = projection->ul_x;
  originY = projection->ul_y;
  pixelWidth = std::fabs(projection->pixel_x);
  pixelHeight = std::fabs(projection->pixel_y);
  firstX = originX + pixelWidth * 0.5;
  firstY = originY - pixelHeight * 0.5;

  buckets.clear();
  // Without a radius set beforehand there are no buckets, Bucket returns null for any cell, and
  // both radius searches find nothing. The search by count alone does not need them.
  if (searchRadius != kUnbounded) {
    buckets.resize(static_cast<size_t>(rows) + 1);
    for (auto& row : buckets) row.resize(static_cast<size_t>(columns) + 1);
  }
  if (sortAttribute == 2147483647) {
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id))
      AddShapeToArray(layer, id, layerGeoref, grid);
  } else {
    const std::multimap<float, int> sorted = SortShapeAttributes(layer);
    // The reverse walk stores the largest value first, so a lower position means an equal or
    // larger value, which GotoMaxValue relies on.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) AddShapeToArray(layer, it->second, layerGeoref, grid);
  }
}

std::multimap<float, int> PointQuery::SortShapeAttributes(GDBLayer_t* layer) {
  std::multimap<float, int> sorted;
  const bool known = sortAttribute >= 0 && sortAttribute < static_cast<int>(attributeFields.size());
  // An index outside the attribute list falls back to the shape id, so the highest id is stored
  // first.
  const int field = known ? attributeFields[static_cast<size_t>(sortAttribute)] : FIELD_SHAPE_ID;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    if (field == FIELD_Z) {
      int n = 0;
      GDBGetVerticesRef(layer, id, &n);
      if (n != 1) continue;
    }
    sorted.emplace(AttributeOf(layer, id, field), id);
  }
  return sorted;
}

int PointQuery::AddShapeToArray(GDBLayer_t* layer, int id, TYRNGeoref* layerGeoref, TYRNGeoref* grid) {
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
  if (n != 1 || !v) return 0;
  double x = v[0].x, y = v[0].y;
  // Conversion has to precede GeorefToRaster, and the converted coordinates are the ones stored,
  // so that distances to a pixel centre are measured in one system.
  if (layerGeoref && !grid->IsGeosysCompatible(layerGeoref)) layerGeoref->GeorefToGeoref(x, y, grid, &x, &y);
  double pixel = 0, line = 0;
  grid->GeorefToRaster(x, y, &pixel, &line);
  // The negated tests also reject NaN. They stand ahead of the casts because converting a value
  // beyond the range of int is undefined.
  if (!(std::fabs(pixel) < 1e9) || !(std::fabs(line) < 1e9)) return 0;
  // Toward zero: a point just left of or above the grid still falls in
  // its first column or row.
  const int column = static_cast<int>(pixel), row = static_cast<int>(line);
  if (!InRowRange(row) || !InColRange(column)) return 0;
  if (!buckets.empty()) {
    auto& cell = buckets[static_cast<size_t>(row)][static_cast<size_t>(column)];
    if (!cell) cell = std::make_unique<std::vector<int>>();
    // This is the position the point is about to take in the arrays, so it has to be read before
    // pointCount goes up.
    cell->push_back(pointCount);
  }
  pointX[static_cast<size_t>(pointCount)] = static_cast<float>(x);
  pointY[static_cast<size_t>(pointCount)] = static_cast<float>(y);
  for (size_t a = 0; a < attributeFields.size(); ++a)
    attributeValues[a][static_cast<size_t>(pointCount)] = AttributeOf(layer, id, attributeFields[a]);
  ++pointCount;
  return 1;
}

void PointQuery::SetQuery(int row, int column) {
  // With a left edge of 100 and a width of 10, firstX is 105 and column 3 gives 135. With a top of
  // 500 and a height of 10, row 2 gives 495 - 20 = 475.
  queryX = column * pixelWidth + firstX;
  queryY = firstY - row * pixelHeight;
  results.clear();
  // Clearing the results invalidates the old iterator. At the end position the getters return 0
  // until GetBegin or GotoMaxValue places the cursor.
  cursor = results.end();
}

const std::vector<int>* PointQuery::Bucket(int row, int column) const {
  if (buckets.empty() || !InRowRange(row) || !InColRange(column)) return nullptr;
  return buckets[static_cast<size_t>(row)][static_cast<size_t>(column)].get();
}

int PointQuery::AddToBucket(int row, int column) {
  const std::vector<int>* cell = Bucket(row, column);
  if (!cell) return 0;
  int added = 0;
  for (int k : *cell) {
    const long double dx = pointX[static_cast<size_t>(k)] - static_cast<long double>(queryX);
    const long double dy = pointY[static_cast<size_t>(k)] - static_cast<long double>(queryY);
    const float distance = static_cast<float>(std::sqrt(dy * dy + dx * dx));
    // A point exactly at the radius is left out.
    if (!(distance < searchRadius)) continue;
    // Equal distances follow one another in the order found.
    results.emplace_hint(results.upper_bound(distance), distance, k);
    ++added;
  }
  return added;
}

// Measures every stored point and ignores searchRadius, so each call costs a pass over all of
// them. The results keep them all, and count only limits what GetNext hands out.
int PointQuery::Find(int row, int column, int count) {
  SetQuery(row, column);
  resultLimit = count;
  for (int k = 0; k < pointCount; ++k) {
    const long double dx = pointX[static_cast<size_t>(k)] - static_cast<long double>(queryX);
    const long double dy = pointY[static_cast<size_t>(k)] - static_cast<long double>(queryY);
    const float distance = static_cast<float>(std::sqrt(dy * dy + dx * dx));
    results.emplace_hint(results.upper_bound(distance), distance, k);
  }
  return std::min(count, pointCount);
}

int PointQuery::Find(int row, int column, float radius) {
  SetQuery(row, column);
  resultLimit = INT_MAX;
  // AddToBucket filters by this field, so it has to be set before the window is walked. The
  // buckets do not depend on the radius and stay valid when it changes.
  searchRadius = radius;
  const double byWidth = radius / pixelWidth, byHeight = radius / pixelHeight;
  // Rounds to the nearest whole number with an exact half going down: 3.75 gives 4 and 2.5 gives
  // 2.
  auto rounded = [](double v) { return static_cast<int>(v) + (v - std::trunc(v) > 0.5 ? 1 : 0); };
  if (pixelWidth > pixelHeight) {
    columnRadius = static_cast<int>(byWidth);
    rowRadius = rounded(byHeight);
  } else {
    rowRadius = static_cast<int>(byHeight);
    columnRadius = rounded(byWidth);
  }
  lastColumn = column;
  lastRow = row;
  // Every call searches its own window: a call for any column finds all
  // the points around its pixel.
  for (int r = row - rowRadius; r <= row + rowRadius; ++r)
    for (int c = column - columnRadius; c <= column + columnRadius; ++c) AddToBucket(r, c);
  return static_cast<int>(results.size());
}

int PointQuery::Find(int row, int column, int count, float radius) {
  resultLimit = count;
  lastRow = row;
  lastColumn = column;
  SetQuery(row, column);
  if (!(radius > 0)) radius = kUnbounded;
  searchRadius = radius;
  // The cap at the grid size comes before the cast, so a huge radius cannot overflow int. With a
  // height of 20, radius 45 gives 2.75 and so 2 rows, while radius 50 gives 3.
  const int b = static_cast<int>(std::min<double>(radius / pixelHeight + 0.5, rows));
  const int a = static_cast<int>(std::min<double>(radius / pixelWidth + 0.5, columns));
  // The row maps change only at column 0, and the other columns reuse them. UpdateRowState adds a
  // single row per step, so b has to stay the same from row 0 onward.
  if (column == 0) {
    if (row == 0)
      InitializeRowState(b);
    else
      UpdateRowState(row, b);
  }
  return GetEntityInRowBuffer(row, column, a, b);
}

void PointQuery::InitializeRowState(int b) {
  rowsAbove.clear();
  rowsBelow.clear();
  for (int r = 0; r <= b && InRowRange(r); ++r)
    for (int c = 0; c < columns; ++c)
      if (Bucket(r, c)) rowsBelow[c].push_back(r);
}

// Keeps rows row to row + b in rowsBelow and rows row - b to row - 1 in rowsAbove, each ascending
// per column. With b = 2, going from row 4 to row 5 moves row 4 to the upper map, drops row 2 and
// adds row 7.
void PointQuery::UpdateRowState(int row, int b) {
  for (auto it = rowsBelow.begin(); it != rowsBelow.end();) {
    std::deque<int>& below = it->second;
    while (!below.empty() && below.front() < row) {
      rowsAbove[it->first].push_back(below.front());
      below.pop_front();
    }
    // Emptied columns are erased so that lower_bound in GetEntityInRowBuffer lands only on columns
    // with an occupied row.
    it = below.empty() ? rowsBelow.erase(it) : std::next(it);
  }
  for (auto it = rowsAbove.begin(); it != rowsAbove.end();) {
    std::deque<int>& above = it->second;
    while (!above.empty() && above.front() < row - b) above.pop_front();
    it = above.empty() ? rowsAbove.erase(it) : std::next(it);
  }
  if (InRowRange(row + b))
    for (int c = 0; c < columns; ++c)
      if (Bucket(row + b, c)) {
        std::deque<int>& below = rowsBelow[c];
        // Asking twice for column 0 of the same row would otherwise list the cell twice and return
        // its points twice.
        if (below.empty() || below.back() != row + b) below.push_back(row + b);
      }
}

int PointQuery::GetEntityInRowBuffer(int row, int column, int a, int b) {
  auto below = rowsBelow.lower_bound(column - a);
  auto above = rowsAbove.lower_bound(column - a);
  // For column 10 and a = 2, with only columns 7 and 13 occupied, lower_bound(8) lands on 13,
  // which is past 12, so the window is empty.
  const bool anyBelow = below != rowsBelow.end() && below->first <= column + a;
  const bool anyAbove = above != rowsAbove.end() && above->first <= column + a;
  if (!anyBelow && !anyAbove) return 0;
  const int own = AddToBucket(row, column);
  if (own > resultLimit) return own;
  // Every occupied cell of the window is searched, nearest rows first, so
  // that the points read through GetNext are the nearest ones.
  for (auto* map : {&rowsBelow, &rowsAbove})
    for (auto it = map->lower_bound(column - a); it != map->end() && it->first <= column + a; ++it)
      for (int r : it->second)
        if (!(r == row && it->first == column) && std::abs(r - row) <= b) AddToBucket(r, it->first);
  // This can exceed resultLimit, which is enforced only while reading.
  return static_cast<int>(results.size());
}

int PointQuery::GotoMaxValue() {
  const bool known = sortAttribute >= 0 && sortAttribute < static_cast<int>(attributeFields.size());
  if (!known || results.empty()) return 0;
  const std::vector<float>& values = attributeValues[static_cast<size_t>(sortAttribute)];
  auto best = results.begin();
  float ratio = Ratio(values[static_cast<size_t>(best->second)], best->first);
  // Points are stored by falling value: a farther point stored later can
  // have no larger ratio.
  for (auto it = std::next(results.begin()); it != results.end(); ++it) {
    // If the nearest point has value 9 at distance 2, its ratio is 4.5. A point stored earlier
    // with value 20 at distance 4 gives 5 and takes over, while one with 12 at distance 4 gives 3
    // and does not.
    if (it->second >= best->second) continue;
    const float r = Ratio(values[static_cast<size_t>(it->second)], it->first);
    if (r > ratio) {
      ratio = r;
      best = it;
    }
  }
  cursor = best;
  return 1;
}

int PointQuery::GetBegin() {
  cursor = results.begin();
  // The first result already counts against the limit.
  resultCounter = 1;
  return cursor != results.end() ? 1 : 0;
}

int PointQuery::GetNext() {
  if (cursor == results.end()) return 0;
  ++cursor;
  if (cursor == results.end()) return 0;
  // With a limit of 3 the third call after GetBegin returns 0, although the cursor already stands
  // on a fourth result if there is one, so reading has to stop on the return value.
  return ++resultCounter <= resultLimit ? 1 : 0;
}

float PointQuery::GetAttribute(int attribute) const {
  if (cursor == results.end() || attribute < 0 || attribute >= static_cast<int>(attributeValues.size())) return 0;
  return attributeValues[static_cast<size_t>(attribute)][static_cast<size_t>(cursor->second)];
}

// A result of 0 can mean a point on the pixel centre or no current point.
float PointQuery::GetDistance() const { return cursor == results.end() ? 0.0f : cursor->first; }

double PointQuery::GetXCoordinate() const {
  return cursor == results.end() ? 0.0 : pointX[static_cast<size_t>(cursor->second)];
}

double PointQuery::GetYCoordinate() const {
  return cursor == results.end() ? 0.0 : pointY[static_cast<size_t>(cursor->second)];
}
