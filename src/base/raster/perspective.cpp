// The perspective view of an elevation model: a mesh sampled from the DEM,
// turned into the viewing frame and written front to back with the lines
// hidden behind what was drawn before removed by a floating horizon.
#include "base/raster/perspective.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/proj/projinfo.h"
#include "base/raster/vtran.h"
#include "base/vector/geometry/segments.h"
#include "base/vector/geometry/vclpoints.h"
#include "base/xom/omxcolor.h"

namespace {

constexpr double kDegrees = 57.29577951308232;

// Each edge holds its own copy of its two nodes, so an inner node is stored, sampled and
// transformed once for each of the four edges meeting there. The ends are map coordinates until
// PerspectiveView turns them into view coordinates in place.
struct MeshEdge {
  int classCode = 0;
  GDBVertex a{}, b{};
};

// Halves go up for either sign, because floor does the rounding: 0.125 gives 0.13 and -0.125 gives
// -0.12.
double Hundredth(double v) { return std::floor(v * 100 + 0.5) / 100; }

// Ends in map order: by x, by y where the x values agree.
void OrderEnds(MeshEdge& e) {
  // The drape class is read at end a alone, so this order decides which of the two nodes gives an
  // edge its class.
  const int cx = CompareSignificantDigits(e.a.x, e.b.x, 13);
  if (cx > 0 || (cx == 0 && CompareSignificantDigits(e.a.y, e.b.y, 13) > 0)) std::swap(e.a, e.b);
}

// The class palette: 20 fixed colours, the rest spread around the colour
// wheel in bands of lightness, and white last.
OMXColor2_t PaletteColour(int k) {
  static const uint8_t fixed[20][3] = {{0, 0, 0},       {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                       {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {234, 233, 233},
                                       {205, 204, 204}, {179, 178, 178}, {154, 153, 153}, {128, 127, 127},
                                       {103, 102, 102}, {78, 77, 77},    {27, 26, 26},    {245, 0, 0},
                                       {255, 115, 0},   {255, 168, 0},   {255, 214, 0},   {245, 245, 0}};
  // Class numbers past the palette wrap around, so 256 takes the colour of 0.
  k &= 255;
  if (k < 20) return OMXMakeRGB(fixed[k][0], fixed[k][1], fixed[k][2]);
  if (k == 255) return OMXMakeRGB(255, 255, 255);
  const int n = k - 20;  // 0 .. 234
  // Each step turns the hue by 15 degrees, 24 steps to a turn, and each full turn darkens by 0.08;
  // odd steps are paler. For k = 45, n is 25: hue 0.25, value 0.92, low 0.184, rising 0.368, which
  // gives the bytes 235, 94, 47.
  const double hue = std::fmod(n * 15.0, 360.0) / 60.0;
  const double value = 1.0 - (n / 24) * 0.08, low = value * (n % 2 ? 0.2 : 0.0);
  const double f = hue - std::floor(hue);
  const double rising = low + (value - low) * f, falling = value - (value - low) * f;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue) % 6) {
    case 0:
      r = value, g = rising, b = low;
      break;
    case 1:
      r = falling, g = value, b = low;
      break;
    case 2:
      r = low, g = value, b = rising;
      break;
    case 3:
      r = low, g = falling, b = value;
      break;
    case 4:
      r = rising, g = low, b = value;
      break;
    default:
      r = value, g = low, b = falling;
      break;
  }
  auto byte = [](double c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
  return OMXMakeRGB(byte(r), byte(g), byte(b));
}

// The pixel holding a map position, through the transform; false when it
// lies off the raster.
bool PixelOf(VTranInfo* tran, int width, int height, double x, double y, int* px, int* py) {
  double pixel = 0, line = 0;
  VTranToPixel(tran, x, y, &pixel, &line);
  // Written as a negated test so that a NaN from the transform is also rejected. The outputs are
  // set on success only, and the upper limits are exclusive, which keeps the floored indexes
  // inside the raster.
  if (!(pixel >= 0 && line >= 0 && pixel < width && line < height)) return false;
  *px = static_cast<int>(std::floor(pixel));
  *py = static_cast<int>(std::floor(line));
  return true;
}

float ReadPixel(FILE* fp, int channel, int px, int py) {
  float value = 0;
  GDBRealChanIO(fp, 0, px, py, 1, 1, &value, 1, 1, 1, &channel);
  return value;
}

bool TransformTo(FILE* raster, const ProjInfo_t& output, VTranInfo* tran) {
  ProjInfo_t image{};
  InitProjInfo(&image, 0);
  GDBProjectionIO(raster, 0, &image);
  return VTranSetup(&image, &output, tran) == 1;
}

// One envelope of what has been drawn, as disjoint segments sorted by x.
// Both envelopes grow over the same x range, since every drawn row line
// updates both.
struct HSeg {
  double x0, y0, x1, y1;
  // A segment without width has no slope to divide by, so its higher end stands for it.
  double At(double x) const { return x1 == x0 ? std::max(y0, y1) : y0 + (y1 - y0) * (x - x0) / (x1 - x0); }
};
using Horizon = std::vector<HSeg>;

// The segment covering x, or null.
const HSeg* Covering(const Horizon& h, double x) {
  // The search finds the first segment starting beyond x, so the one before it is the only
  // candidate. With segments 0-2 and 2-5, x = 2 falls to the second; a gap or a place past the
  // last end gives null.
  auto it = std::upper_bound(h.begin(), h.end(), x, [](double v, const HSeg& s) { return v < s.x0; });
  if (it == h.begin()) return nullptr;
  --it;
  return x <= it->x1 ? &*it : nullptr;
}

// The tolerance grows with the coordinates but is at least 1e-9: values around 500000 are compared
// to within 0.0005.
double Near(double a, double b) { return 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

// The envelope with [lo, hi] replaced by the pieces given.
Horizon Replace(const Horizon& h, double lo, double hi, const std::vector<HSeg>& pieces) {
  // Left remainders, new pieces and right remainders are appended in that order, which keeps the
  // result sorted without a sort. A segment 0-10 with 3-7 replaced leaves 0-3 and 7-10, one from
  // each loop. This needs lo < hi.
  Horizon out;
  out.reserve(h.size() + pieces.size() + 2);
  for (const HSeg& s : h)
    if (s.x1 <= lo)
      out.push_back(s);
    else if (s.x0 < lo)
      out.push_back({s.x0, s.y0, lo, s.At(lo)});
  out.insert(out.end(), pieces.begin(), pieces.end());
  for (const HSeg& s : h)
    if (s.x0 >= hi)
      out.push_back(s);
    else if (s.x1 > hi)
      out.push_back({hi, s.At(hi), s.x1, s.y1});
  return out;
}

// Lines must arrive front to back, because Clip judges each one against the envelopes left by the
// earlier calls and then widens them. A line passed too early would hide what lies in front of it.
class FloatingHorizon {
 public:
  // The visible pieces of the line a-b (a.x <= b.x) in view coordinates,
  // the envelopes grown by it.
  std::vector<std::pair<GDBVertex, GDBVertex>> Clip(const GDBVertex& a, const GDBVertex& b) {
    std::vector<std::pair<GDBVertex, GDBVertex>> visible;
    if (b.x - a.x <= Near(a.x, b.x)) {
      // Seen end on: a vertical stroke, visible when it leaves the band
      // between the envelopes; it does not move them.
      const HSeg *u = Covering(upper_, a.x), *l = Covering(lower_, a.x);
      // With no envelope at this x nothing has been drawn there yet, so the stroke shows. It is
      // kept or dropped whole, never cut at an envelope.
      if (!u || !l || std::max(a.y, b.y) >= u->At(a.x) - Near(a.y, b.y) ||
          std::min(a.y, b.y) <= l->At(a.x) + Near(a.y, b.y))
        visible.push_back({a, b});
      return visible;
    }
    auto along = [&](double x, double GDBVertex::*c) { return a.*c + (b.*c - a.*c) * (x - a.x) / (b.x - a.x); };
    auto edgeY = [&](double x) { return along(x, &GDBVertex::y); };
    // The line is cut at every envelope breakpoint inside it and at every crossing with an
    // envelope. Between two neighbouring cuts the line and both envelopes are straight and do not
    // cross, so one test at the middle settles the whole piece.
    std::vector<double> xs{a.x, b.x};
    for (const Horizon* h : {&upper_, &lower_})
      for (const HSeg& s : *h) {
        if (s.x1 <= a.x || s.x0 >= b.x) continue;
        if (s.x0 > a.x) xs.push_back(s.x0);
        if (s.x1 < b.x) xs.push_back(s.x1);
        const double lo = std::max(s.x0, a.x), hi = std::min(s.x1, b.x);
        const double d0 = edgeY(lo) - s.At(lo), d1 = edgeY(hi) - s.At(hi);
        // Only a change of sign is a crossing inside the overlap; a touch at either end is already
        // a cut.
        if (!((d0 < 0 && d1 > 0) || (d0 > 0 && d1 < 0))) continue;
        GDBVertex p{};
        const GDBVertex c{s.x0, s.y0, 0}, d{s.x1, s.y1, 0};
        // The gap shrinks linearly, so its zero follows from the two end gaps: from 0 to 8 with d0
        // = -2 and d1 = 6 it lies at x = 2. The intersection routine's point replaces it only when
        // it falls strictly inside the overlap.
        double x = lo + (hi - lo) * d0 / (d0 - d1);
        if (VCLSegSegInt(a, b, c, d, p) == '1' && p.x > lo && p.x < hi) x = p.x;
        xs.push_back(x);
      }
    std::sort(xs.begin(), xs.end());
    std::vector<double> cuts;
    for (double x : xs)
      if (cuts.empty() || x - cuts.back() > Near(x, cuts.back())) cuts.push_back(x);
    // The merge may have dropped b.x in favour of a cut just before it, so the last cut is put
    // back on the exact end. At least two cuts remain, since the early return has handled lines
    // narrower than the tolerance.
    cuts.back() = b.x;

    std::vector<HSeg> up, down;
    auto point = [&](double x) {
      // The ends are returned as given, not interpolated, so an uncut line keeps its exact
      // vertices.
      if (x == a.x) return a;
      if (x == b.x) return b;
      return GDBVertex{x, edgeY(x), along(x, &GDBVertex::z)};
    };
    bool open = false;
    double from = a.x;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
      const double lo = cuts[k], hi = cuts[k + 1], m = (lo + hi) / 2, e = edgeY(m);
      const HSeg *u = Covering(upper_, m), *l = Covering(lower_, m);
      const HSeg edge{lo, edgeY(lo), hi, edgeY(hi)};
      bool seen = true;
      // Where nothing was drawn before, the piece is visible and becomes both envelopes. Elsewhere
      // a piece lying on an envelope counts as visible within the tolerance, while an envelope
      // moves only when the line is strictly beyond it.
      if (u && l) {
        const double uy = u->At(m), ly = l->At(m);
        seen = e >= uy - Near(e, uy) || e <= ly + Near(e, ly);
        up.push_back(e > uy ? edge : HSeg{lo, u->At(lo), hi, u->At(hi)});
        down.push_back(e < ly ? edge : HSeg{lo, l->At(lo), hi, l->At(hi)});
      } else {
        up.push_back(edge);
        down.push_back(edge);
      }
      // Neighbouring visible pieces are joined into one: cuts 0, 2, 5, 8 judged seen, seen, hidden
      // give a single line from 0 to 5.
      if (seen && !open) from = lo;
      if (!seen && open) visible.push_back({point(from), point(lo)});
      open = seen;
    }
    if (open) visible.push_back({point(from), b});
    // The envelopes change only after the loop, since every piece must be judged against the state
    // before this line and u and l point into them.
    upper_ = Replace(upper_, a.x, b.x, up);
    lower_ = Replace(lower_, a.x, b.x, down);
    return visible;
  }

 private:
  Horizon upper_, lower_;
};

// Which mesh side faces the viewer.
enum class Front { kLastColumn, kLastRow, kFirstRow, kFirstColumn };

// The signs of the pixel size turn the map direction from target to viewer into mesh direction,
// where columns and rows count upwards. With pixel_y negative, a viewer due north gives -90 and so
// the first row. A viewer straight above the target gives 0, the last column.
Front FrontSide(const s_PerspectiveParms& p, const ProjInfo_t& georef) {
  const double sx = georef.pixel_x >= 0 ? 1 : -1, sy = georef.pixel_y >= 0 ? 1 : -1;
  const double a = std::atan2((p.dfViewY - p.dfTargetY) * sy, (p.dfViewX - p.dfTargetX) * sx) * kDegrees;
  if (a > -45 && a <= 45) return Front::kLastColumn;
  if (a > 45 && a <= 135) return Front::kLastRow;
  if (a > -135 && a <= -45) return Front::kFirstRow;
  return Front::kFirstColumn;
}

struct Writer {
  GDBLayer_t* layer;
  int repField;  // -1 without a drape
  void Put(const GDBVertex& a, const GDBVertex& b, int classCode) {
    const int id = GDBCreateShape(layer, -1);
    const GDBVertex v[2] = {a, b};
    GDBSetVertices(layer, id, 2, v);
    if (repField < 0) return;
    // The record is read, changed in one field and written back, so the shape's other fields keep
    // their values.
    if (GDBField* record = GDBGetRecord(layer, id)) {
      record[repField].i = classCode;
      GDBSetRecord(layer, id, record);
      GDBRecordFree(layer, record);
    }
  }
};

void BuildRepTable(GDBLayer_t* layer, const std::map<float, int>& classes) {
  ARTStyleList_t* list = ARTAllocStyleList();
  const int primitive = ARTGetPrimIdByName("Line - Solid");
  int k = 0;
  for (const auto& [value, code] : classes) {
    ARTPart_t* part = ARTBuildPart(0, primitive, 0, nullptr);
    ARTStyle_t* style = ARTBuildStyle("Poligonal Area", code, 0, part ? 1 : 0, &part);
    // The map runs by drape value, while the codes follow first appearance, so colours go by rank
    // of value. If 7 is met before 3, their codes are 0 and 1, yet 3 takes palette entry 0 and 7
    // takes entry 1.
    const OMXColor2_t colour = PaletteColour(k++);
    ARTSetPartParam(style, 0, ART_PARAM_COLOR, ART_TYPE_COLOR, ARTValue_t::Ptr(&colour));
    ARTAddStyle(list, style);
  }
  GDBSetRepTable(layer, list);
  ARTDestroyStyleList(list);
}

}  // namespace

// The stages depend on their order: classes and heights are sampled while the nodes are still map
// positions, the lowest height must be known before missing ends are filled, and only then does
// the transform overwrite the nodes for the drawing loop. Fewer than two lines make no edge, so
// that returns 1 with nothing written.
int PerspectiveView(FILE* demFile, int demChannel, FILE* vectorFile, int vectorLayer, FILE* outputFile, int outputLayer,
                    FILE* drapeFile, int drapeChannel, s_PerspectiveParms* parms, IMPProgressFunc progress,
                    void* data) {
  (void)vectorFile;
  (void)vectorLayer;
  if (!progress) progress = IMPDummyProgress;
  s_PerspectiveParms& p = *parms;
  GDBLayer_t* layer = GDBGetLayer(outputFile, outputLayer);
  if (!layer) return 0;
  ProjInfo_t georef{};
  InitProjInfo(&georef, 0);
  GDBProjectionIO(outputFile, 0, &georef);
  const int width = GDBChanXSize(demFile), height = GDBChanYSize(demFile);
  const int n = p.nLines;
  if (n < 2) return 1;

  // Mesh: the node coordinates step from the first by adding the spacing,
  // each kept to hundredths.
  const int64_t count = 2 * static_cast<int64_t>(n) * (n - 1);
  std::vector<MeshEdge> edges;
  std::vector<uint8_t> missing;
  std::vector<double> xs(n), ys(n);
  try {
    edges.resize(static_cast<size_t>(count));
    missing.resize(static_cast<size_t>(count) * 2);
  } catch (const std::bad_alloc&) {
    return 0;
  } catch (const std::length_error&) {
    return 0;
  }
  // The nodes sit at the centres of n equal cells: 100 pixels of size 10 with n = 50 give a
  // spacing of 20, the first node 10 from the corner and the last 990.
  const double dx = width * georef.pixel_x / n, dy = height * georef.pixel_y / n;
  xs[0] = Hundredth(georef.ul_x + dx / 2);
  ys[0] = Hundredth(georef.ul_y + dy / 2);
  for (int k = 1; k < n; ++k) {
    xs[k] = Hundredth(xs[k - 1] + dx);
    ys[k] = Hundredth(ys[k - 1] + dy);
  }
  // Column edges (i, j)-(i + 1, j) first, then row edges (i, j)-(i, j + 1).
  auto column = [n](int i, int j) { return static_cast<size_t>(i) * n + j; };
  auto row = [n](int i, int j) { return static_cast<size_t>(n - 1) * n + static_cast<size_t>(i) * (n - 1) + j; };
  for (int i = 0; i + 1 < n; ++i)
    for (int j = 0; j < n; ++j) {
      MeshEdge& e = edges[column(i, j)];
      e.a = {xs[j], ys[i], 0};
      e.b = {xs[j], ys[i + 1], 0};
      OrderEnds(e);
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j + 1 < n; ++j) {
      MeshEdge& e = edges[row(i, j)];
      e.a = {xs[j], ys[i], 0};
      e.b = {xs[j + 1], ys[i], 0};
      OrderEnds(e);
    }

  // Drape classes, numbered in order of first appearance.
  std::map<float, int> classes;
  VTranInfo tran{};
  if (drapeFile && TransformTo(drapeFile, georef, &tran)) {
    const int dw = GDBChanXSize(drapeFile), dh = GDBChanYSize(drapeFile);
    const char* what = "Reading values from Drapping Raster";
    progress(0, what, data);
    for (size_t k = 0; k < edges.size(); ++k) {
      MeshEdge& e = edges[k];
      int px = 0, py = 0;
      if (!PixelOf(&tran, dw, dh, e.a.x, e.a.y, &px, &py)) {
        e.classCode = p.nNoData;
      } else {
        const float value = ReadPixel(drapeFile, drapeChannel, px, py);
        // A value already present keeps its code, because emplace does not overwrite; a new one
        // takes the count of classes so far.
        auto found = classes.emplace(value, static_cast<int>(classes.size())).first;
        e.classCode = found->second;
      }
      progress(static_cast<double>(k + 1) / edges.size(), what, data);
    }
    progress(1, what, data);
  }
  if (drapeFile) BuildRepTable(layer, classes);

  // Heights.
  double lowest = HUGE_VAL, highest = -HUGE_VAL;
  if (TransformTo(demFile, georef, &tran)) {
    const char* what = "Reading Z values from DEM";
    progress(0, what, data);
    for (size_t k = 0; k < edges.size(); ++k) {
      for (int end = 0; end < 2; ++end) {
        GDBVertex& v = end ? edges[k].b : edges[k].a;
        int px = 0, py = 0;
        if (!PixelOf(&tran, width, height, v.x, v.y, &px, &py)) {
          v.z = 0;
          // An end off the DEM stays at height 0 unless bFlatBorder is set. In both cases it is
          // left out of the lowest and highest heights.
          missing[2 * k + end] = p.bFlatBorder != 0;
          continue;
        }
        const float value = ReadPixel(demFile, demChannel, px, py);
        // The cast drops the fraction, so -9999.4 matches a no-data value of -9999.
        if (p.bFlatBorder && static_cast<int64_t>(value) == p.nNoData) {
          missing[2 * k + end] = 1;
          continue;
        }
        v.z = value * p.dfVertExag;
        lowest = std::min(lowest, v.z);
        highest = std::max(highest, v.z);
      }
      progress(static_cast<double>(k + 1) / edges.size(), what, data);
    }
    progress(1, what, data);
  }
  // A mesh without one height read lies at 0.
  if (lowest > highest) lowest = highest = 0;
  if (p.bTargetCentre) {
    const double mid = (lowest + highest) / 2;
    // This writes into the caller's parameters. Heights from 100 to 300 with a view height of 500
    // give a target height of 200 and a view height of 700; passing the same struct again raises
    // the view height once more.
    p.dfTargetZ = mid;
    p.dfViewZ += mid;
  }

  // Viewing frame: k towards the viewer, j up in the picture, i = j x k.
  const double t[3] = {p.dfTargetX, p.dfTargetY, p.dfTargetZ};
  double k3[3] = {p.dfViewX - t[0], p.dfViewY - t[1], p.dfViewZ - t[2]};
  auto unit = [](double* v) {
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0)
      for (int c = 0; c < 3; ++c) v[c] /= len;
    return len;
  };
  // A view point equal to the target has no direction, so it counts as looking straight down.
  if (unit(k3) == 0) k3[2] = 1;
  // The vertical axis less its part along k, so that up stays up in the picture. For k = (0.6, 0,
  // 0.8) it becomes (-0.8, 0, 0.6) after scaling, and i is (0, 1, 0).
  double j3[3] = {-k3[2] * k3[0], -k3[2] * k3[1], 1 - k3[2] * k3[2]};
  // Looking straight down, north (the y axis) is up in the picture.
  if (unit(j3) < 1e-12) {
    j3[0] = -k3[1] * k3[0];
    j3[1] = 1 - k3[1] * k3[1];
    j3[2] = -k3[1] * k3[2];
    unit(j3);
  }
  const double i3[3] = {j3[1] * k3[2] - j3[2] * k3[1], j3[2] * k3[0] - j3[0] * k3[2], j3[0] * k3[1] - j3[1] * k3[0]};
  double matrix[12];
  const double* axes[3] = {i3, j3, k3};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) matrix[r * 4 + c] = axes[r][c];
    // The shift puts the target at the origin of the view. The matrix is a rotation and a shift
    // only, so nothing is scaled by distance.
    matrix[r * 4 + 3] = -(axes[r][0] * t[0] + axes[r][1] * t[1] + axes[r][2] * t[2]);
  }
  {
    const char* what = "Transforming";
    for (size_t k = 0; k < edges.size(); ++k) {
      for (int end = 0; end < 2; ++end) {
        GDBVertex& v = end ? edges[k].b : edges[k].a;
        if (missing[2 * k + end]) v.z = lowest;
        const GDBVertex in = v;
        TransformPoint3D(matrix, &in, &v);
      }
      progress(static_cast<double>(k + 1) / edges.size(), what, data);
    }
    progress(1.0001, what, data);
  }

  // Front to back: row r, node position q along it; the row edge ending at
  // q and the cross edge joining q to the row in front.
  const Front front = FrontSide(p, georef);
  // Valid for q from 1. Row 0 is the mesh side nearest the viewer: for the last row in front and n
  // = 4, r = 0 and q = 1 give the edge between columns 0 and 1 of mesh row 3.
  auto rowEdge = [&](int r, int q) -> MeshEdge& {
    switch (front) {
      case Front::kLastRow:
        return edges[row(n - 1 - r, q - 1)];
      case Front::kFirstRow:
        return edges[row(r, q - 1)];
      case Front::kLastColumn:
        return edges[column(q - 1, n - 1 - r)];
      default:
        return edges[column(q - 1, r)];
    }
  };
  // Valid for r from 1, as row 0 has nothing in front of it.
  auto crossEdge = [&](int r, int q) -> MeshEdge& {
    switch (front) {
      case Front::kLastRow:
        return edges[column(n - 1 - r, q)];
      case Front::kFirstRow:
        return edges[column(r - 1, q)];
      case Front::kLastColumn:
        return edges[row(q, n - 1 - r)];
      default:
        return edges[row(q, r - 1)];
    }
  };
  Writer writer{layer, -1};
  if (drapeFile) {
    GDBField zero{};
    zero.i = 0;
    // The field is added before the first shape is written. A negative index makes Put leave the
    // class codes out.
    writer.repField = GDBAddField(layer, "RepCode", GDB_FIELD_INTEGER, &zero);
  }
  FloatingHorizon horizon;
  const char* what = "Writing File";
  for (int r = 0; r < n; ++r) {
    for (int q = 0; q < n; ++q) {
      if (q > 0) {
        const MeshEdge& e = rowEdge(r, q);
        // The horizon takes lines left to right in the picture, which the
        // viewing turn may have reversed.
        const bool reversed = e.a.x > e.b.x;
        const auto pieces = horizon.Clip(reversed ? e.b : e.a, reversed ? e.a : e.b);
        if (pieces.empty()) continue;
        for (const auto& [from, to] : pieces) writer.Put(from, to, e.classCode);
      }
      if (r > 0) {
        // Cross edges are neither clipped nor added to the horizon. One is written whole when the
        // row edge ending at its node shows some piece, and skipped by the continue above when
        // that edge is hidden; at q = 0 there is no row edge to decide, so it is written.
        const MeshEdge& c = crossEdge(r, q);
        writer.Put(c.a, c.b, c.classCode);
      }
    }
    progress(static_cast<double>(r + 1) / n, what, data);
  }
  progress(1.0001, what, data);
  GDBSyncLayer(layer);
  return 1;
}
