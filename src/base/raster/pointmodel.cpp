// The point surfaces pixel by pixel: the neighbours of each pixel centre
// from a point query over the output grid, the value each operation makes
// of them, and the attribute layer the areas of influence leave behind.
#include "base/raster/pointmodel.h"

#include <algorithm>
#include <cmath>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldmapping.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/heap.h"
#include "base/proj/conunits.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

constexpr double kDegrees = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;
// The query's field code of a point's shape id.
constexpr int kShapeIdField = -3;

// A query over the output channel's grid; a radius below 0 searches the
// whole layer without buckets.
std::unique_ptr<PointQuery> MakeQuery(const LayerDef& output, const LayerDef& points, double radius) {
  // The distance is set before Initialize, which receives the grid size as rows first, then
  // columns.
  auto query = std::make_unique<PointQuery>();
  if (radius >= 0) query->SetDistance(static_cast<float>(radius));
  FILE* fp = output.GetFILEPtr();
  TYRNFile* file = fp2TYRNFile(fp);
  query->Initialize(GDBChanYSize(fp), GDBChanXSize(fp), file ? file->GetGeorefRef() : nullptr, points);
  return query;
}

// The points within the radius of the pixel. The query follows the rows
// through the first pixel of each, which a mask or a window may skip: those
// rows are walked here first so that no point drops out of the search.
int FindNear(PointQuery& query, int32_t& primed, int line, int pixel, int count, double radius) {
  const float r = static_cast<float>(radius);
  if (line < primed) primed = -1;
  if (line != primed) {
    for (int row = primed + 1; row < line; ++row) query.Find(row, 0, count, r);
    if (pixel != 0) query.Find(line, 0, count, r);
    primed = line;
  }
  return query.Find(line, pixel, count, r);
}

// Steps the cursor over the n results from the nearest, every one of them
// even past the count the search was asked for.
template <class F>
void Visit(PointQuery& query, int n, F each) {
  // The callback reads the current result from the query itself and returns false to end the walk
  // early.
  if (n <= 0 || !query.GetBegin()) return;
  for (int k = 0; k < n; ++k) {
    if (!each()) return;
    query.GetNext();
  }
}

}  // namespace

// ---- potential-mapping surface ----

PotentialMappingSurface::~PotentialMappingSurface() = default;

void PotentialMappingSurface::SetParameters(LayerDef* def, PotentialMappingFunction function, double backValue,
                                            int maxNeighbors, double decayRate, double innerRadius, double outerRadius,
                                            double zenith, double azimuth) {
  // A null definition keeps the points set before. The angles come in degrees and are kept in
  // radians, the azimuth already subtracted from pi for the formula in Evaluate.
  if (def) Points = *def;
  Function = function;
  BackValue = backValue;
  MaxNeighbors = maxNeighbors;
  DecayRate = decayRate;
  InnerRadius = innerRadius;
  OuterRadius = outerRadius;
  Zenith = zenith * kPi / 180;
  AzimuthTerm = kPi - azimuth * kPi / 180;
}

int PotentialMappingSurface::GetOutLayerNoData(float& value) {
  value = static_cast<float>(BackValue);
  return 1;
}

int PotentialMappingSurface::InitializeOperations() {
  // Evaluate reads attribute 0 of every neighbour, so a layer without an attribute is refused
  // here.
  if (Points.GetAttDefs().empty()) return 0;
  Query = MakeQuery(OutputDef, Points, OuterRadius);
  PrimedLine = -1;
  return 1;
}

float PotentialMappingSurface::Evaluate(int, float*) {
  const int n = FindNear(*Query, PrimedLine, CurrentLine, CurrentPixel, MaxNeighbors, OuterRadius);
  if (n == 0) return static_cast<float>(BackValue);
  // The gradient is taken at the pixel centre, where the distances are
  // measured from.
  const double X = GetProjectionX() + Georef.pixel_x / 2, Y = GetProjectionY() + Georef.pixel_y / 2;
  // One pass gathers the weights W, the weighted values S and the derivatives of both by x and y.
  // The surface is the weighted mean S / W, and the slope, aspect and angle functions come from
  // its exact gradient rather than from neighbouring pixels.
  double W = 0, S = 0, Gx = 0, Gy = 0, GVx = 0, GVy = 0;
  Visit(*Query, n, [&] {
    const double d = Query->GetDistance(), v = Query->GetAttribute(0);
    double w = 1, k = 0;
    // Within the inner radius, or with a decay rate of 1 or more, a point has full weight and adds
    // nothing to the gradient.
    if (d > InnerRadius && DecayRate < 1.0) {
      // L falls in a straight line with distance: inner radius 10, outer radius 100 and d = 60
      // give 0.5. k is the derivative of the weight by distance, divided by d, so that multiplying
      // it by the x or y offset gives the partial derivative.
      const double L = (InnerRadius - d + OuterRadius) / OuterRadius;
      if (DecayRate == 0.5) {
        w = L;
        k = -1 / (d * OuterRadius);
      } else {
        // m folds the rate onto the range below 0.5, so 0.3 and 0.7 weigh alike. With m = 0.3 and
        // L = 0.5 from the distances above, B is 1.4, P about 0.571 and the weight about 0.285. At
        // 0.5 B would be 1 and P 1, which is the linear case handled apart.
        const double m = DecayRate < 0.5 ? DecayRate : 1 - DecayRate;
        const double B = 2 * (1 - m);
        const double P = std::pow(B, (InnerRadius - d) / (m * OuterRadius));
        w = P * L;
        k = -(std::log(B) * L / m + 1) * P / (d * OuterRadius);
      }
    }
    const double gx = k * (X - Query->GetXCoordinate()), gy = k * (Y - Query->GetYCoordinate());
    W += w;
    S += w * v;
    Gx += gx;
    Gy += gy;
    GVx += gx * v;
    GVy += gy * v;
    return true;
  });
  // The plain weighted sum needs no division, so it is returned before W is tested.
  if (Function == 8) return static_cast<float>(S);
  if (Function < 1 || Function > 7) return static_cast<float>(BackValue);
  double dx = 0, dy = 0;
  if (W != 0) {
    // The quotient rule for S / W, with GVx the x derivative of S and Gx that of W.
    dx = (GVx - Gx * S / W) / W;
    dy = (GVy - Gy * S / W) / W;
  } else if (Function != 7) {
    return static_cast<float>(BackValue);
  }
  const double slope = 100 * std::sqrt(dx * dx + dy * dy);
  switch (Function) {
    case 1:
      return static_cast<float>(S / W);
    case 2:
      return static_cast<float>(slope);
    case 3:
      return static_cast<float>(std::atan(slope / 100) * kDegrees);
    case 4: {
      // A flat surface faces nowhere. Channels store an infinity as 0,
      // which reads as north: the background says it instead.
      if (!(slope > 0.0001)) return static_cast<float>(BackValue);
      // The downhill direction as a bearing clockwise from the y axis: a surface rising towards
      // positive x has dx = 1, dy = 0 and gives -90, hence 270.
      double aspect = std::atan2(-dx, -dy) * kDegrees;
      if (aspect < 0) aspect += 360;
      return static_cast<float>(aspect);
    }
    case 5:
      return static_cast<float>(100 * dx);
    case 6:
      return static_cast<float>(100 * dy);
    default: {
      // A level surface makes the zenith angle itself with the given direction. This also serves
      // function 7 where the weights sum to 0, since the gradient then stays 0.
      if (dx == 0 && dy == 0) return static_cast<float>(Zenith * kDegrees);
      const double s = std::atan(std::sqrt(dx * dx + dy * dy));
      // e is pi less the downhill bearing, and AzimuthTerm is pi less the azimuth, so their
      // difference has the cosine of bearing minus azimuth. A 45 degree slope facing the azimuth,
      // with a zenith of 45, gives c = 1 and an angle of 0.
      double e = std::atan2(-dx, dy);
      if (e < 0) e += 2 * kPi;
      const double c = std::cos(AzimuthTerm - e) * std::sin(s) * std::sin(Zenith) + std::cos(s) * std::cos(Zenith);
      // Rounding can push c slightly past 1, where acos would return NaN.
      return static_cast<float>(std::acos(std::clamp(c, -1.0, 1.0)) * kDegrees);
    }
  }
}

// ---- potential-mapping statistics ----

PotentialMappingStatistics::~PotentialMappingStatistics() = default;

void PotentialMappingStatistics::SetParameters(LayerDef& def, PotentialMappingFunction function, double samplingRadius,
                                               int maxNeighbors, double backValue) {
  Points = def;
  Function = function;
  SamplingRadius = samplingRadius;
  MaxNeighbors = maxNeighbors;
  BackValue = backValue;
  // The last attribute is the one used, matching the index Evaluate takes; -1 says there is none.
  AttributeField = def.GetAttDefs().empty() ? -1 : def.GetAttDefs().back().GetFieldIndex();
}

int PotentialMappingStatistics::GetOutLayerNoData(float& value) {
  value = static_cast<float>(BackValue);
  return 1;
}

int PotentialMappingStatistics::InitializeOperations() {
  Query = MakeQuery(OutputDef, Points, SamplingRadius);
  PrimedLine = -1;
  return 1;
}

float PotentialMappingStatistics::Evaluate(int, float*) {
  const int n = FindNear(*Query, PrimedLine, CurrentLine, CurrentPixel, MaxNeighbors, SamplingRadius);
  const float back = static_cast<float>(BackValue);
  if (n == 0) return back;
  const int attribute = static_cast<int>(Points.GetAttDefs().size()) - 1;
  double sum = 0, squares = 0;
  Visit(*Query, n, [&] {
    // Without an attribute each point counts as 1, so function 8 then returns the number of
    // neighbours.
    const double v = attribute >= 0 ? Query->GetAttribute(attribute) : 1.0;
    sum += v;
    squares += v * v;
    return true;
  });
  if (Function == 8) return static_cast<float>(sum);
  if (squares == 0 || Function < 9 || Function > 13) return back;
  // Rounding can take a spread of equal values a hair below 0.
  double r = std::max(0.0, squares - sum * sum / n);
  // The functions branch off one chain of steps. Values 2, 4, 6 have sum 12 and squares 56:
  // function 9 gives 8, 10 gives 4, 11 gives 2, 12 gives 50 percent and 13 gives about 1.155. From
  // function 10 on, the division by n - 1 needs two points.
  if (Function == 9) return static_cast<float>(r);
  if (n < 2) return back;
  r /= n - 1;
  if (Function == 10) return static_cast<float>(r);
  if (Function == 13) r /= n;
  r = std::sqrt(r);
  if (Function == 12) {
    if (sum == 0) return back;
    return static_cast<float>(r * std::fabs(n / sum) * 100);
  }
  return static_cast<float>(r);
}

// ---- areas of influence ----

AreasOfInfluence::~AreasOfInfluence() = default;

void AreasOfInfluence::SetParameters(LayerDef& def, double exponent, int copyAttributes) {
  Points = def;
  Exponent = exponent;
  CopyAttributes = copyAttributes;
}

int AreasOfInfluence::OutputLayerSubType() {
  GDBLayer_t* layer = Points.GetGDBLayer();
  const int points = layer ? GDBGetNumShapes(layer) : 0;
  // The limits go with GetOutLayerNoData: ids counted from 0 stay below 255 for up to 254 points,
  // and below 65535 for fewer than 65535 points.
  if (points <= 254) return 1;
  if (points < 65535) return 3;
  return 4;
}

int AreasOfInfluence::GetOutLayerNoData(float& value) {
  const int type = OutputLayerSubType();
  value = type == 1 ? 255.0f : type == 3 ? 65535.0f : -1.0f;
  return 1;
}

int AreasOfInfluence::InitializeOperations() {
  GDBLayer_t* layer = Points.GetGDBLayer();
  if (!layer || Points.GetAttDefs().size() != 1) return 0;
  NumPoints = GDBGetNumShapes(layer);
  // The shape id joins the single weight attribute, so Evaluate finds the weight at index 0 and
  // the id at index 1. That is why exactly one attribute is required before.
  Points.SetAttDef(kShapeIdField, AGGR_NONE, -1, nullptr, GDBField{});
  Query = MakeQuery(OutputDef, Points, -1);
  PixelCounts.clear();
  return 1;
}

float AreasOfInfluence::Evaluate(int count, float*) {
  const int n = Query->Find(CurrentLine, CurrentPixel, NumPoints);
  if (n == 0) return 0.0f;
  float winner = -1;
  double best = 0;
  Visit(*Query, n, [&] {
    const double d = Query->GetDistance();
    // A point on the pixel centre wins at once, as its influence would divide by 0.
    if (d == 0) {
      winner = Query->GetAttribute(1);
      return false;
    }
    const double influence = Query->GetAttribute(0) / std::pow(d, Exponent);
    // Influence is weight over distance to the exponent: with exponent 2, weight 10 at distance 2
    // gives 2.5 and beats weight 40 at distance 5 with 1.6. On a tie the point visited first
    // stays, and a point without positive influence cannot win.
    if (influence > best) {
      best = influence;
      winner = Query->GetAttribute(1);
    }
    return true;
  });
  // Tallies pixels per winning shape for Terminate, adding the caller's count; a pixel without a
  // winner is left out.
  if (winner >= 0) PixelCounts[winner] += count;
  return winner;
}

// Runs after the last pixel, since it turns the tallies of Evaluate into one point shape for each
// input point that won pixels. Points that won none get no shape.
int AreasOfInfluence::Terminate() {
  FILE* fp = OutputDef.GetFILEPtr();
  GDBLayer_t* points = Points.GetGDBLayer();
  if (!fp || !points) return 0;
  GDBLayer_t* layer = GDBCreateLayer(fp, "Attributes", "Attributes", "");
  if (!layer) return 0;
  ProjInfo_t grid{};
  GDBProjectionIO(fp, 0, &grid);
  GDBSetProjectionInfo(layer, &grid);
  GDBSetLayerType(layer, 5);
  GDBField zero{};
  const int pixelField = GDBAddField(layer, "PixelValue", 4, &zero);
  const int areaField = GDBAddField(layer, "Area", 2, &zero);
  if (pixelField < 0 || areaField < 0) return 0;
  GDBSetFieldFormat(layer, areaField, "%.4f");
  std::unique_ptr<int, HeapFree> mapping;
  // The structure is copied first, because the mapping is worked out against the fields the new
  // layer has by then.
  if (CopyAttributes) {
    GDBCopyLayerStructure(points, layer);
    mapping.reset(GDBGetLayerStructureMapping(points, layer));
  }
  ProjInfo_t own{};
  GDBGetProjectionInfo(points, &own);
  const bool transform = !GeosysCompatible(own.geosys, grid.geosys);
  // The area of one pixel in squared grid units: 25 pixels of 10 by 10 make an Area of 2500.
  const double cell = std::fabs(grid.pixel_x) * std::fabs(grid.pixel_y);
  for (const auto& [key, pixels] : PixelCounts) {
    const int id = static_cast<int>(key);
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(points, id, &count);
    if (!v || count < 1) continue;
    GDBVertex at{v[0].x, v[0].y, 0};
    const int created = GDBCreateShape(layer, -1);
    if (CopyAttributes) {
      if (GDBShape* copy = GDBGetShape(points, id)) {
        GDBRemapRecord(points, layer, mapping.get(), copy);
        // The whole record is replaced here, so PixelValue and Area must be set afterwards or they
        // would be overwritten.
        GDBSetRecord(layer, created, copy->pasRecord);
        GDBShapeFree(layer, copy);
      }
    }
    if (transform) GCTPTransform(&own, v[0].x, v[0].y, &grid, &at.x, &at.y);
    GDBSetVertices(layer, created, 1, &at);
    GDBSetValue(layer, created, pixelField, id);
    GDBSetValue(layer, created, areaField, pixels * cell);
  }
  // When the attributes were not copied, a join through PixelValue makes them reachable from the
  // point layer instead.
  if (!CopyAttributes) GDBAddJoin(layer, pixelField, points, -1);
  GDBRasterAddJoin(fp, OutputDef.GetIndex(), layer, pixelField);
  GDBSync(fp);
  return 1;
}

// ---- area probability ----

AreaProbablity::~AreaProbablity() = default;

void AreaProbablity::SetParameters(int target, LayerDef& def, double exponent) {
  Target = target;
  Points = def;
  Exponent = exponent;
}

int AreaProbablity::InitializeOperations() {
  GDBLayer_t* layer = Points.GetGDBLayer();
  if (!layer || Points.GetAttDefs().size() != 1) return 0;
  NumPoints = GDBGetNumShapes(layer);
  Points.SetAttDef(kShapeIdField, AGGR_NONE, -1, nullptr, GDBField{});
  Query = MakeQuery(OutputDef, Points, -1);
  return 1;
}

float AreaProbablity::Evaluate(int, float*) {
  const int n = Query->Find(CurrentLine, CurrentPixel, NumPoints);
  double total = 0, own = 0;
  float exact = -1;
  Visit(*Query, n, [&] {
    const double d = Query->GetDistance();
    const bool target = static_cast<int>(Query->GetAttribute(1)) == Target;
    // On a point the answer is certain: 100 when it is the target, 0 when it is another.
    if (d == 0) {
      exact = target ? 100.0f : 0.0f;
      return false;
    }
    const double influence = Query->GetAttribute(0) / std::pow(d, Exponent);
    total += influence;
    if (target) own = influence;
    return true;
  });
  if (exact >= 0) return exact;
  // No influence at all gives the target no share, not a division by 0.
  if (total == 0) return 0.0f;
  // The target's share of all influence in percent: 2.5 for the target out of a total of 5 gives
  // 50.
  return static_cast<float>(own / total * 100);
}

// ---- point density ----

PointDensity::~PointDensity() = default;

void PointDensity::SetParameters(LayerDef& def, int maxNeighbors, double samplingRadius, const char* units) {
  Points = def;
  MaxNeighbors = maxNeighbors;
  SamplingRadius = samplingRadius;
  Units = units ? units : "";
  AttributeField = def.GetAttDefs().empty() ? -1 : def.GetAttDefs().front().GetFieldIndex();
}

int PointDensity::InitializeOperations() {
  TYRNFile* file = fp2TYRNFile(OutputDef.GetFILEPtr());
  TYRNGeoref* georef = file ? file->GetGeorefRef() : nullptr;
  const ProjInfo_t* projection = georef ? georef->GetProjectionRef() : nullptr;
  AreaFactor = projection ? CONGetAreaConversionFactor(projection->geosys, Units.c_str()) : 1.0;
  // Covers a factor of 0, a negative one and NaN, so the divisions in Evaluate stay defined.
  if (!(AreaFactor > 0)) AreaFactor = 1.0;
  Query = MakeQuery(OutputDef, Points, SamplingRadius);
  PrimedLine = -1;
  return 1;
}

float PointDensity::Evaluate(int, float*) {
  const int n = FindNear(*Query, PrimedLine, CurrentLine, CurrentPixel, MaxNeighbors, SamplingRadius);
  if (n == 0) return -100000000.0f;
  const bool weighted = !Points.GetAttDefs().empty();
  double W = 0, D = 0;
  Visit(*Query, n, [&] {
    const double w = weighted ? Query->GetAttribute(0) : 1.0, d = Query->GetDistance();
    W += w;
    D += w * d * d;
    return true;
  });
  // Points spread evenly over a disc of radius R have D = W * R * R / 2, so this equals W over the
  // area of the disc the neighbours really fill. Four unweighted points at distance 10 give W = 4,
  // D = 400 and, with a factor of 1, about 0.00637.
  if (D != 0 && n > 1) return static_cast<float>(W * W * 0.5 / (D * AreaFactor * kPi));
  // A single point, or points all at the centre, show no spread to measure, so the full search
  // circle is the area: one point in a radius of 100 gives about 0.0000318 with a factor of 1.
  return static_cast<float>(W / (kPi * SamplingRadius * SamplingRadius * AreaFactor));
}
