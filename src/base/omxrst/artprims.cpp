// The built-in primitives: dashes, dots, symbols along lines and at their
// ends, point symbols, fills, pattern fills, map text and its wrapping.
#include "base/omxrst/artprims.h"

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/nls.h"
#include "base/low/tablet.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/geometry.h"
#include "base/omxrst/repfonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A full turn in radians. Rotations read from a layer are reduced by it with fmod, which keeps
// their sign.
constexpr double kTwoPi = 6.28318530717958647692;

// Primitive ids as the registry knows them. ARTInstallPrimitiveFuncs ties each one to its drawing
// function, and Resolve uses it to learn how many values a part has.
enum : int32_t {
  kPointSymbol = 1200,
  kSimplePoint = 2000,
  kLineSolid = 1010,
  kSymbolLine = 11,
  kLineDash = 25,
  kLineDotted = 40,
  kSpacedSymbols = 30,
  kArrowhead = 50,
  kPolygonFill = 1100,
  kPatternFill = 110,
  kVectorText = 310,
};

// The parameters of a part after resolution: declared defaults overlaid by
// the part's own values, lengths already divided for ground units.
struct Values {
  // These numbers count only until the declared defaults have been read over them.
  double width = 0, distance = 0, dash = 0, space = 0, offset = 0, scale = 1, step = 1, angle = 0, diameter = 1,
         opacity = 100, size = 1, xSpacing = 0, ySpacing = 0, angleOffset = 0;
  int32_t endStyle = 0, joinStyle = 0, orientation = 0, node = 0;
  // While false, SetColor leaves the context's current colour alone.
  bool hasColor = false;
  OMXColor2_t color{};
  // The font and symbol pointers refer to storage owned by the values or declarations, so a Values
  // must not outlive the part it was resolved from.
  const char* font = nullptr;
  OMXAnchor2_t anchor{0, 0.0};
  const ARTSymbolStruct_t* symbol = nullptr;
};

bool IsColorParam(int id) { return id == ART_PARAM_COLOR || id == ART_PARAM_INTCOLOR || id == ART_PARAM_RGBCOLOR; }

// The id alone decides how the payload is read, so it must be the id the value was declared with.
// Ids without a case, the background colour among them, are dropped.
void Store(Values& v, int id, const void* payload) {
  if (!payload) return;
  auto real = [payload] { return *static_cast<const double*>(payload); };
  auto integer = [payload] { return *static_cast<const int32_t*>(payload); };
  switch (id) {
    case ART_PARAM_WIDTH:
      v.width = real();
      break;
    case ART_PARAM_DISTANCE:
      v.distance = real();
      break;
    case ART_PARAM_DASH:
      v.dash = real();
      break;
    case ART_PARAM_SPACE:
      v.space = real();
      break;
    case ART_PARAM_OFFSET:
      v.offset = real();
      break;
    case ART_PARAM_SCALE:
      v.scale = real();
      break;
    case ART_PARAM_STEP:
      v.step = real();
      break;
    case ART_PARAM_ANGLE:
      v.angle = real();
      break;
    case ART_PARAM_DIAMETER:
      v.diameter = real();
      break;
    case ART_PARAM_OPACITY:
      v.opacity = real();
      break;
    case ART_PARAM_SIZE:
      v.size = real();
      break;
    case ART_PARAM_XSPACING:
      v.xSpacing = real();
      break;
    case ART_PARAM_YSPACING:
      v.ySpacing = real();
      break;
    case ART_PARAM_ANGLE_OFFSET:
      v.angleOffset = real();
      break;
    case ART_PARAM_ENDSTYLE:
      v.endStyle = integer();
      break;
    case ART_PARAM_JOINSTYLE:
      v.joinStyle = integer();
      break;
    case ART_PARAM_ORIENTATION:
      v.orientation = integer();
      break;
    case ART_PARAM_NODE:
      v.node = integer();
      break;
    case ART_PARAM_FONT:
      v.font = static_cast<const char*>(payload);
      break;
    case ART_PARAM_ALIGNMENT: {
      const auto* a = static_cast<const ARTAnchor_t*>(payload);
      v.anchor = OMXAnchor2_t{a->alignment, a->value};
      break;
    }
    case ART_PARAM_SYMBOLID:
      v.symbol = static_cast<const ARTSymbolStruct_t*>(payload);
      break;
    default:
      // The three colour ids share one field, so the one stored last wins.
      if (IsColorParam(id)) {
        v.color = *static_cast<const OMXColor2_t*>(payload);
        v.hasColor = true;
      }
  }
}

// The declared defaults of every parameter; the declarations' defaults
// live as long as the process, so they are read once.
const Values& Defaults() {
  static Values defaults;
  static bool read = false;
  // If the declarations are not registered yet, the initial numbers are returned and the reading
  // is tried again at the next call.
  if (!read && ARTGetParamDeclrByIndex(ART_PARAM_WIDTH)) {
    for (int id = 0; id < ART_PARAM_END; ++id)
      if (const ARTParamDeclr_t* d = ARTGetParamDeclrByIndex(id)) Store(defaults, id, ARTParamPayloadOf(d, nullptr));
    read = true;
  }
  return defaults;
}

// True only when the list measures in ground units and the divisor can be used. A divisor of 0,
// infinity or NaN leaves lengths undivided.
bool GroundUnits(const ARTDrawContext_t* ctx) {
  return ctx->list && ARTUNTGetUnitsType(ctx->list) == 2 && ctx->groundDivisor != 0.0 &&
         std::isfinite(ctx->groundDivisor);
}

double Ground(const ARTDrawContext_t* ctx, double length) {
  return GroundUnits(ctx) ? length / ctx->groundDivisor : length;
}

// Builds the values in layers: defaults, then what the part sets itself. For colour the override
// wins, then the part's own colour, then the packed colour for a value without a payload, then the
// default. Null values, as the fallbacks pass, give the defaults with the override colour.
Values Resolve(const ARTDrawContext_t* ctx, int primitiveId, ARTParameter_t** values) {
  Values v = Defaults();
  if (ctx->overrideColor) {
    v.color = *ctx->overrideColor;
    v.hasColor = true;
  }
  const int count = values ? ARTGetPrimParamCount(primitiveId) : 0;
  for (int i = 0; i < count; ++i) {
    const ARTParameter_t* value = values[i];
    // A default value adds nothing, since v already starts from the defaults.
    if (!value || value->isDefault) continue;
    if (!IsColorParam(value->id)) {
      Store(v, value->id, value->payload);
      continue;
    }
    if (ctx->overrideColor) continue;
    if (value->payload) {
      Store(v, value->id, value->payload);
    } else if (ctx->packedColor) {
      // Unpacks 0xRRGGBB: 0x123456 gives the bytes 0x12, 0x34 and 0x56.
      const uint32_t packed = *ctx->packedColor;
      v.color = OMXColor2_t{};
      v.color.space = OMX_RGB;
      v.color.c.byte[0] = static_cast<uint8_t>(packed >> 16);
      v.color.c.byte[1] = static_cast<uint8_t>(packed >> 8);
      v.color.c.byte[2] = static_cast<uint8_t>(packed);
      v.hasColor = true;
    }
  }
  // Done last so that defaults and own values are divided alike: a width of 10 with a divisor of 4
  // becomes 2.5. Angles, opacity and the anchor's value are left as they are.
  if (GroundUnits(ctx)) {
    for (double* length : {&v.width, &v.size, &v.dash, &v.space, &v.offset, &v.scale, &v.step, &v.xSpacing, &v.ySpacing,
                           &v.diameter, &v.distance})
      *length /= ctx->groundDivisor;
  }
  return v;
}

// Representation units to vector units along the shape.
double KFactor(const VDS_t* vds) { return vds->vec2pixX != 0.0 ? vds->rep2pix / vds->vec2pixX : 0.0; }

void SetColor(VDS_t* vds, const Values& v) {
  if (v.hasColor) OMXSetColor2(vds, &v.color);
}

bool PatternsOn(const VDS_t* vds) { return (vds->speed & OMX_SPEED_PATTERN) != 0; }

// ---- the parallel line ----

// A mitre further out than this many offset distances comes from nearly
// reversing segments and would run off the page.
constexpr double kMitreLimit = 10.0;

struct Normal {
  double x, y;
};

// The direction turned a quarter to the left, at length 1: from (0,0) to (3,4) it is (-0.8, 0.6).
// Two equal points give a zero normal rather than a division by zero.
Normal LeftNormal(const GDBVertex& a, const GDBVertex& b) {
  double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (len == 0.0) return Normal{0.0, 0.0};
  return Normal{-dy / len, dx / len};
}

// The point where the offset lines of segments a0-a1 and b0-b1 meet, both
// moved by d along their normals; the plain offset point of the shared
// vertex b0 when they are parallel or meet too far out.
GDBVertex Mitre(const GDBVertex& a0, const GDBVertex& a1, const GDBVertex& b0, const GDBVertex& b1, double d) {
  // For a0 (0,0), a corner at (10,0), b1 (10,10) and d = 1 the normals are (0,1) and (-1,0). The
  // moved lines start at (0,1) and (9,0), cross is 100, t is 0.9, and they meet at (9,1).
  const Normal na = LeftNormal(a0, a1), nb = LeftNormal(b0, b1);
  const GDBVertex plain{b0.x + nb.x * d, b0.y + nb.y * d, b0.z};
  const double ax = a0.x + na.x * d, ay = a0.y + na.y * d;
  const double bx = b0.x + nb.x * d, by = b0.y + nb.y * d;
  const double rx = a1.x - a0.x, ry = a1.y - a0.y, sx = b1.x - b0.x, sy = b1.y - b0.y;
  const double cross = rx * sy - ry * sx;
  // Dividing cross by both lengths gives the sine of the turn, so the parallel test does not
  // depend on segment length. The tiny floor avoids 0 / 0 when a segment has no length.
  const double scale = std::max(std::hypot(rx, ry) * std::hypot(sx, sy), 1e-300);
  if (std::fabs(cross) / scale < 1e-9) return plain;
  const double t = ((bx - ax) * sy - (by - ay) * sx) / cross;
  const GDBVertex meet{ax + t * rx, ay + t * ry, b0.z};
  // The meeting point lies |d| divided by the cosine of half the turn away from the corner, so the
  // limit of 10 is passed at turns above about 168.5 degrees.
  if (std::hypot(meet.x - b0.x, meet.y - b0.y) > kMitreLimit * std::fabs(d)) return plain;
  return meet;
}

// The line at distance d (positive: left of the direction of travel) of
// the vertices, into out.
void OffsetLine(const GDBVertex* p, int n, double d, std::vector<GDBVertex>& out) {
  // Needs at least two vertices, which MakeAxis ensures. Inner vertices are mitred here, the two
  // ends below.
  out.resize(static_cast<size_t>(n));
  for (int i = 1; i + 1 < n; ++i) out[i] = Mitre(p[i - 1], p[i], p[i], p[i + 1], d);
  // The line is closed when its first and last vertex coincide. The seam is then mitred like any
  // corner, as two separately moved ends would leave a gap or an overlap there.
  const bool closed = n > 2 && std::fabs(p[n - 1].x - p[0].x) < 1e-9 && std::fabs(p[n - 1].y - p[0].y) < 1e-9;
  if (closed) {
    out[0] = Mitre(p[n - 2], p[n - 1], p[0], p[1], d);
    out[n - 1] = out[0];
    // Mitre takes its z from the first vertex, so the last one gets its own back.
    out[n - 1].z = p[n - 1].z;
    return;
  }
  // The ends of an open line have one neighbour each and move straight out along that segment's
  // normal.
  const Normal first = LeftNormal(p[0], p[1]), last = LeftNormal(p[n - 2], p[n - 1]);
  out[0] = GDBVertex{p[0].x + first.x * d, p[0].y + first.y * d, p[0].z};
  out[n - 1] = GDBVertex{p[n - 1].x + last.x * d, p[n - 1].y + last.y * d, p[n - 1].z};
}

// The line a part draws along: the shape itself, or its parallel at the
// part's distance from the axis.
struct Axis {
  // Points into the shape or into parallel below. Copying an Axis would leave the copy pointing
  // into the original's buffer, so it is filled in place and passed by reference.
  const GDBVertex* p;
  int n;
  std::vector<GDBVertex> parallel;
};

void MakeAxis(const ARTDrawContext_t* ctx, const GDBShape* shape, const Values& v, Axis& axis) {
  axis.p = shape->pasVertices;
  axis.n = shape->pasVertices ? shape->nVertices : 0;
  // No distance, or fewer than two vertices, means that there is no parallel to build and the
  // shape's own vertices are used.
  if (v.distance == 0.0 || axis.n < 2) return;
  // The value's sign picks the side; its size is the distance.
  double d = std::fabs(v.distance) * KFactor(ctx->vds);
  // A distance of -2 with a factor of 3 gives d = -6: six vector units to the right of the
  // direction of travel.
  OffsetLine(axis.p, axis.n, v.distance > 0 ? d : -d, axis.parallel);
  axis.p = axis.parallel.data();
}

// ---- positions along a line ----

double Direction(const GDBVertex& a, const GDBVertex& b) { return std::atan2(b.y - a.y, b.x - a.x); }

// Calls at(x, y, i) for the points at first, first + step, ... along the
// line, where i is the segment p[i]-p[i + 1] the point is on.
// Points closer together than a device pixel add nothing visible, so the
// step never goes below one.
template <typename At>
void AlongLine(const VDS_t* vds, const GDBVertex* p, int n, double first, double step, At at) {
  // At 2 pixels to a vector unit the step is at least 0.5. Callers refuse a vanishing step
  // beforehand.
  if (vds->vec2pixX > 0.0) step = std::max(step, 1.0 / vds->vec2pixX);
  double start = 0.0;
  // A negative start is skipped ahead to the first point on the line: with first = -2.5 and step =
  // 1, j starts at 3 and the first point lies at 0.5.
  int64_t j = first < 0.0 ? static_cast<int64_t>(std::ceil(-first / step)) : 0;
  for (int i = 0; i + 1 < n; ++i) {
    const double len = std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
    // A point exactly on an inner vertex belongs to the segment that begins there, so it is not
    // placed twice. Only the last segment includes its end: a line of length 10 with step 5 gets
    // points at 0, 5 and 10.
    const bool lastSegment = i + 2 == n;
    // Positions are computed from j instead of being summed, so rounding does not build up. As j
    // runs on across segments, the spacing continues around corners.
    for (double at_ = first + j * step; at_ < start + len || (lastSegment && at_ <= start + len);
         at_ = first + (++j) * step) {
      const double t = len > 0.0 ? (at_ - start) / len : 0.0;
      at(p[i].x + t * (p[i + 1].x - p[i].x), p[i].y + t * (p[i + 1].y - p[i].y), i);
    }
    start += len;
  }
}

// ---- dashes ----

// Draws the pieces [s, s + on] for s = phase + j * period along the line.
void DrawDashes(VDS_t* vds, const GDBVertex* p, int n, double on, double period, double phase) {
  // Static so that the buffers keep their capacity from line to line. Their contents mean nothing
  // between calls.
  static std::vector<double> along;
  static std::vector<GDBVertex> dash;
  along.resize(static_cast<size_t>(n));
  along[0] = 0.0;
  // along[i] is the distance from the start of the line to vertex i.
  for (int i = 1; i < n; ++i) along[i] = along[i - 1] + std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  const double total = along[n - 1];
  // Interpolates at distance d within segment i, so the caller has to pick the segment that holds
  // d. A segment without length gives its first vertex.
  auto pointAt = [&](int i, double d) {
    const double len = along[i + 1] - along[i];
    const double t = len > 0.0 ? (d - along[i]) / len : 0.0;
    return GDBVertex{p[i].x + t * (p[i + 1].x - p[i].x), p[i].y + t * (p[i + 1].y - p[i].y), p[i].z};
  };
  // Skips pieces that end before the line starts. For phase = -25, on = 4 and period = 10 this
  // gives j = 2, the piece from -5 to -1, which the loop still drops, and the first one drawn
  // starts at 5.
  int64_t j = phase < 0.0 ? std::max<int64_t>(0, static_cast<int64_t>(std::floor((-phase - on) / period))) : 0;
  // Pieces come in rising order, so the segment index only moves forward and the line is walked
  // once.
  int seg = 0;
  OMXSetJoinStyle(vds, 1);
  OMXSetEndStyle(vds, 0);
  for (double s = phase + j * period; s < total; s = phase + (++j) * period) {
    // Pieces that overhang an end of the line are cut to it, and those with nothing left are
    // skipped.
    double a = std::max(s, 0.0), b = std::min(s + on, total);
    if (b <= 0.0 || b <= a) continue;
    while (seg + 2 < n && along[seg + 1] <= a) ++seg;
    dash.clear();
    dash.push_back(pointAt(seg, a));
    int i = seg;
    // Vertices inside the piece are kept so that a dash bends with the line: with vertices at 0,
    // 10 and 20, the piece from 8 to 13 is drawn through 8, 10 and 13.
    while (i + 2 < n && along[i + 1] < b) {
      ++i;
      dash.push_back(p[i]);
    }
    dash.push_back(pointAt(i, b));
    OMXLine(vds, dash.data(), static_cast<int>(dash.size()));
  }
}

// ---- simple shapes ----

void Cross(VDS_t* vds, const GDBVertex& c, double half) {
  // Half is the length of one arm in vector units. The width stays 0 afterwards, so a caller that
  // goes on to draw lines has to set its own.
  OMXSetWidth(vds, 0.0);
  const GDBVertex h[2] = {{c.x - half, c.y, c.z}, {c.x + half, c.y, c.z}};
  const GDBVertex v[2] = {{c.x, c.y - half, c.z}, {c.x, c.y + half, c.z}};
  OMXLine(vds, h, 2);
  OMXLine(vds, v, 2);
}

void ThinLine(VDS_t* vds, const GDBVertex* p, int n) {
  OMXSetJoinStyle(vds, 1);
  OMXSetWidth(vds, 0.0);
  if (n > 1) OMXLine(vds, p, n);
}

int DrawSimplePoint(ARTDrawContext_t* ctx, GDBLayer_t*, int32_t, GDBShape* shape, ARTParameter_t** values) {
  const Values v = Resolve(ctx, kSimplePoint, values);
  SetColor(ctx->vds, v);
  if (shape->nVertices != 1 || !shape->pasVertices) return 0;
  // Scale is the full length of an arm pair, hence the division: a scale of 4 with a factor of 3
  // reaches 6 vector units to each side.
  Cross(ctx->vds, shape->pasVertices[0], KFactor(ctx->vds) * v.scale / 2);
  return 0;
}

// The start of the primitives that place marks along the line: the part's
// colour and axis. Without patterns the plain thin line is drawn instead,
// and false returned.
bool MarksAlongAxis(ARTDrawContext_t* ctx, const Values& v, GDBShape* shape, Axis& axis) {
  SetColor(ctx->vds, v);
  // The axis is made before the pattern test because the thin line, too, runs along the parallel.
  MakeAxis(ctx, shape, v, axis);
  if (PatternsOn(ctx->vds)) return true;
  ThinLine(ctx->vds, axis.p, axis.n);
  return false;
}

int DrawLineSolid(ARTDrawContext_t* ctx, GDBLayer_t*, int32_t, GDBShape* shape, ARTParameter_t** values) {
  const Values v = Resolve(ctx, kLineSolid, values);
  VDS_t* vds = ctx->vds;
  SetColor(vds, v);
  // The width goes to the context in representation units. Only lengths measured along the shape,
  // such as the distance in MakeAxis, are converted with KFactor.
  OMXSetWidth(vds, v.width);
  OMXSetEndStyle(vds, v.endStyle);
  OMXSetJoinStyle(vds, v.joinStyle);
  Axis axis;
  MakeAxis(ctx, shape, v, axis);
  if (axis.n > 1) OMXLine(vds, axis.p, axis.n);
  return 0;
}

int DrawSymbolLine(ARTDrawContext_t* ctx, GDBLayer_t* layer, int32_t shapeId, GDBShape* shape,
                   ARTParameter_t** values) {
  Values v = Resolve(ctx, kSymbolLine, values);
  VDS_t* vds = ctx->vds;
  const int field = layer ? GDBGetFieldIndex(layer, "LineWidth") : -1;
  // A LineWidth field of the layer replaces the part's width. Resolve has divided only the part's
  // own lengths, so the field's number needs the ground division here.
  if (field >= 0) v.width = Ground(ctx, GDBGetValue(layer, shapeId, field));
  SetColor(vds, v);
  OMXSetWidth(vds, v.width);
  OMXSetJoinStyle(vds, 0);
  OMXSetEndStyle(vds, 0);
  Axis axis;
  MakeAxis(ctx, shape, v, axis);
  if (axis.n > 1)
    OMXLine(vds, axis.p, axis.n);
  else if (axis.n == 1)
    Cross(vds, axis.p[0], 0.2 * KFactor(vds));
  return 0;
}

int DrawLineDash(ARTDrawContext_t* ctx, GDBLayer_t*, int32_t, GDBShape* shape, ARTParameter_t** values) {
  const Values v = Resolve(ctx, kLineDash, values);
  VDS_t* vds = ctx->vds;
  SetColor(vds, v);
  OMXSetWidth(vds, v.width);
  Axis axis;
  MakeAxis(ctx, shape, v, axis);
  // Without patterns the dashed line becomes a solid one, but keeps its width, unlike the thin
  // line of MarksAlongAxis.
  if (!PatternsOn(vds)) {
    OMXSetJoinStyle(vds, 1);
    OMXSetEndStyle(vds, 0);
    if (axis.n > 1) OMXLine(vds, axis.p, axis.n);
    return 0;
  }
  const double k = KFactor(vds);
  const double dash = k * v.dash, period = dash + k * v.space;
  // With a period of 0 the loop over the pieces would never advance.
  if (std::fabs(period) < 1e-9 || axis.n < 2) return 0;
  // A dash is longer than its period only when the space is negative. Cutting it to the period
  // makes the pieces meet instead of overlap.
  DrawDashes(vds, axis.p, axis.n, std::min(dash, period), period, k * v.offset);
  return 0;
}

int DrawLineDotted(ARTDrawContext_t* ctx, GDBLayer_t*, int32_t, GDBShape* shape, ARTParameter_t** values) {
  const Values v = Resolve(ctx, kLineDotted, values);
  VDS_t* vds = ctx->vds;
  Axis axis;
  if (!MarksAlongAxis(ctx, v, shape, axis)) return 0;
  const double k = KFactor(vds);
  // Stops a step that is zero or nearly so, which also covers a context without a vector scale.
  if (k * v.step < 1e-10) return 0;
  // The centres are in vector units, while the radius is passed on in representation units, like a
  // line width.
  const double radius = v.diameter / 2;
  AlongLine(vds, axis.p, axis.n, k * v.offset, k * v.step, [vds, radius](double x, double y, int) {
    const GDBVertex c{x, y, 0.0};
    OMXFilledEllipse(vds, &c, radius, radius);
  });
  return 0;
}

int DrawPolygonFill(ARTDrawContext_t* ctx, GDBLayer_t*, int32_t, GDBShape* shape, ARTParameter_t** values) {
  const Values v = Resolve(ctx, kPolygonFill, values);
  VDS_t* vds = ctx->vds;
  SetColor(vds, v);
  // Transparency is the complement of opacity: an opacity of 30 sets 70. At 100 the context is not
  // touched.
  if (v.opacity < 100) OMXSetTransparency(vds, 100 - v.opacity);
  if (shape->nVertices > 2 && shape->pasVertices) OMXFilledPolygon(vds, shape->pasVertices, shape->nVertices);
  return 0;
}

// ---- text ----

// The byte length of the character at text: a byte with the bytes that
// combine with it, or a double-byte character whole.
size_t CharLength(VDS_t* vds, const char* text) {
  // Gives 0 only at the end of the text. The loops that advance by this length must therefore test
  // for the end themselves.
  if (!*text) return 0;
  size_t n = 1;
  // A lead byte that ends the string has no second byte and counts as one.
  if (NLSIsLeadByte(static_cast<unsigned char>(text[0])) && text[1]) n = 2;
  while (text[n] && REPIsMultiChar(vds, static_cast<unsigned char>(text[n]))) ++n;
  return n;
}

// Where text starts: moved along the text direction by `along` and across
// it, downwards, by `line` sizes.
GDBVertex TextAt(const GDBVertex& start, double angle, double along, double across) {
  // At angle 0, along = 2 and across = 3 give (x + 2, y - 3). At a quarter turn the same across
  // moves the point 3 to the right.
  return GDBVertex{start.x + std::cos(angle) * along + std::sin(angle) * across,
                   start.y + std::sin(angle) * along - std::cos(angle) * across, start.z};
}

struct TextLayout {
  VDS_t* vds;
  double size;  // representation units
  double k;
  // The font reports representation units. Multiplied by k the widths can be compared with the
  // wrap width and used as distances between vertices.
  double Width(const std::string& s) const { return REPGetStringWidth(vds, size, s.c_str()) * k; }
  double CharWidth(char c) const { return REPGetCharWidth(vds, size, static_cast<unsigned char>(c)) * k; }
};

// Draws one wrapped line: as one string when it ends the text or a
// paragraph, else word by word spread over the wrap width.
void DrawWrappedLine(const TextLayout& t, const std::string& line, bool justify, double wrap, const GDBVertex& at,
                     double angle) {
  // Splitting at blanks drops runs of them, as the gap computed below takes their place.
  std::vector<std::string> words;
  for (size_t i = 0; i < line.size();) {
    size_t end = line.find(' ', i);
    if (end == std::string::npos) end = line.size();
    if (end > i) words.push_back(line.substr(i, end - i));
    i = end + 1;
  }
  if (!justify || words.size() < 2) {
    OMXDrawText(t.vds, line.c_str(), &at);
    return;
  }
  const double gap = t.CharWidth(' ') + (wrap - t.Width(line)) / static_cast<double>(words.size() - 1);
  double along = 0.0;
  for (const std::string& word : words) {
    const GDBVertex p = TextAt(at, angle, along, 0.0);
    OMXDrawText(t.vds, word.c_str(), &p);
    along += t.Width(word) + gap;
  }
}

void DrawWrapped(const TextLayout& t, const std::string& text, double wrap, const GDBVertex& start, double angle) {
  // Lines are one text size apart, converted to vector units.
  const double lineStep = t.k * t.size;
  size_t i = 0;
  int lineNo = 0;
  bool afterBreak = false;
  while (i < text.size()) {
    // Blanks at a place where the width broke the line are dropped. After a newline they are kept,
    // as they indent the paragraph.
    if (afterBreak)
      while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) break;
    const size_t lineStart = i;
    size_t lineEnd = i;
    // Becomes true only when the width ends the line. The last line of the text or of a paragraph
    // therefore stays unspread.
    bool justify = false;
    while (true) {
      if (i >= text.size()) break;
      if (text[i] == '\n') break;
      // The next word with the blanks before it.
      size_t wordEnd = i;
      while (wordEnd < text.size() && text[wordEnd] == ' ') ++wordEnd;
      while (wordEnd < text.size() && text[wordEnd] != ' ' && text[wordEnd] != '\n')
        wordEnd += CharLength(t.vds, text.c_str() + wordEnd);
      // Measures the whole line so far, not the word alone. With room for five characters, "aa bb
      // cc" gives "aa bb", spread to the width, and then "cc" as it is.
      if (t.Width(text.substr(lineStart, wordEnd - lineStart)) <= wrap) {
        i = lineEnd = wordEnd;
        continue;
      }
      justify = true;
      // No word has fitted yet. Without this branch i would not move and the outer loop would
      // never end.
      if (lineEnd == lineStart) {
        // A word wider than the line on its own is broken inside, between
        // whole characters, keeping at least one on the line.
        size_t cut = i + CharLength(t.vds, text.c_str() + i);
        while (cut < wordEnd) {
          size_t next = cut + CharLength(t.vds, text.c_str() + cut);
          if (t.Width(text.substr(lineStart, next - lineStart)) > wrap) break;
          cut = next;
        }
        i = lineEnd = cut;
      }
      break;
    }
    const GDBVertex at = TextAt(start, angle, 0.0, lineNo * lineStep);
    DrawWrappedLine(t, text.substr(lineStart, lineEnd - lineStart), justify, wrap, at, angle);
    ++lineNo;
    afterBreak = justify;
    // Eats one newline only, so two in a row leave an empty line between paragraphs.
    if (i < text.size() && text[i] == '\n') ++i;
  }
}

// Declared ahead because text falls back to a point symbol, while the shapes of a symbol may
// themselves be text.
int DrawPointSymbol(ARTDrawContext_t* ctx, GDBLayer_t* layer, int32_t shapeId, GDBShape* shape,
                    ARTParameter_t** values);

// Text of a shape, the angle of one-vertex shapes turned further by extra.
int DrawShapeText(ARTDrawContext_t* ctx, GDBLayer_t* layer, int32_t shapeId, GDBShape* shape, ARTParameter_t** values,
                  double extra) {
  const Values v = Resolve(ctx, kVectorText, values);
  VDS_t* vds = ctx->vds;
  // If the font cannot be set, the shape is still marked, by a point symbol. It gets null values,
  // since the part's slots belong to the text primitive.
  if (REPSetFont(vds, v.font) < 0) return DrawPointSymbol(ctx, layer, shapeId, shape, nullptr);
  const std::string text = GDBGetTextQuickly(layer, shape);
  if (IsBlank(text.c_str())) return 0;
  const int n = shape->pasVertices ? shape->nVertices : 0;
  if (n == 0) return 0;
  const GDBVertex* p = shape->pasVertices;
  SetColor(vds, v);
  double size = v.size;
  double height = 0.0;
  // For layers of this kind the height stored with the shape replaces the part's size: a height of
  // 10 gives 1.4 * 10 * 0.254 = 3.556.
  if (layer && layer->psInfo && std::strcmp(layer->psInfo->ShortName, "DVD") == 0 &&
      GDBGetHeightQuickly(layer, shape, &height))
    size = 1.4 * height * 0.254;
  // Only anchor code 3 carries a wrap width. For the other codes 0 means that lines break at
  // newlines alone.
  const double wrap = v.anchor.code == 3 ? v.anchor.value : 0.0;
  OMXSetFontAnchor(vds, &v.anchor);
  OMXSetFontSize(vds, size);
  const TextLayout layout{vds, size, KFactor(vds)};

  // Three or more vertices are read in pairs, each giving the position and direction of one
  // character.
  if (n >= 3) {
    size_t at = 0;
    for (int j = 0; at < text.size(); ++j) {
      OMXSetAngle(vds, Direction(p[2 * j], p[2 * j + 1]));
      // No full pair follows, so the rest of the text is drawn from this one. With 4 vertices the
      // first character uses the first pair and the remainder the second; with 3 the whole text
      // uses the first.
      if (2 * j + 3 >= n) {
        OMXDrawText(vds, text.c_str() + at, &p[2 * j]);
        break;
      }
      const size_t len = CharLength(vds, text.c_str() + at);
      const std::string one = text.substr(at, len);
      OMXDrawText(vds, one.c_str(), &p[2 * j]);
      at += len;
    }
    return 0;
  }

  double angle = 0.0;
  if (n == 1) {
    double rotation = 0.0;
    // A rotation of 7 radians becomes about 0.717. A shape without a stored angle stays at 0.
    if (GDBGetAngleQuickly(layer, shape, &rotation)) angle = std::fmod(rotation, kTwoPi);
  } else {
    angle = Direction(p[0], p[1]);
  }
  angle += extra;
  OMXSetAngle(vds, angle);
  if (wrap == 0.0) {
    const double lineStep = layout.k * size;
    size_t from = 0;
    // The test allows from to equal the size, so a text that ends in a newline still gets its
    // last, empty line. Otherwise from passes the size by one and the loop ends.
    for (int lineNo = 0; from <= text.size(); ++lineNo) {
      size_t end = text.find('\n', from);
      if (end == std::string::npos) end = text.size();
      const GDBVertex at = TextAt(p[0], angle, 0.0, lineNo * lineStep);
      OMXDrawText(vds, text.substr(from, end - from).c_str(), &at);
      from = end + 1;
    }
    return 0;
  }
  const int script = vds->font ? vds->font->script : OMX_SCRIPT_WESTERN;
  // DrawWrapped advances its words from left to right along the angle, so text in these scripts is
  // handed over whole.
  if (script == OMX_SCRIPT_HEBREW || script == OMX_SCRIPT_ARABIC) {
    OMXDrawText(vds, text.c_str(), &p[0]);
    return 0;
  }
  // The width is never below the font's widest character, so a very small wrap value still leaves
  // room for a character on each line.
  const double width = std::max(layout.k * wrap, OMXGetMaxCharWidth(vds) * layout.k);
  DrawWrapped(layout, text, width, p[0], angle);
  return 0;
}

int DrawVectorText(ARTDrawContext_t* ctx, GDBLayer_t* layer, int32_t shapeId, GDBShape* shape,
                   ARTParameter_t** values) {
  return DrawShapeText(ctx, layer, shapeId, shape, values, 0.0);
}

// ---- symbols ----

// A symbol ready to draw: the symbol file's layer, the ids of the shapes
// that make the symbol, and the style list its shapes are drawn with.
struct SymbolRef {
  // The pointers are borrowed from the style list and the symbol file, so a SymbolRef serves for
  // one drawing call and frees nothing.
  GDBLayer_t* layer = nullptr;
  const int32_t* shapeIds = nullptr;
  int count = 0;
  ARTStyleList_t* styles = nullptr;
};

// The part's symbol file is found among the list's linked files by name;
// no name, or one not linked, means the first file. A symbol without shapes
// is as unusable as a missing one.
bool FindSymbol(const ARTDrawContext_t* ctx, const ARTSymbolStruct_t* symbol, SymbolRef* out) {
  if (!symbol || !ctx->list || ctx->list->symbolCount <= 0) return false;
  // A symbol without a file name does not search at all. Its -1 becomes index 0 on the next line,
  // as does a name that is not linked.
  int index = symbol->fileName && *symbol->fileName ? ARTGetSymbolFileIndex(ctx->list, symbol->fileName) : -1;
  if (index < 0 || index >= ctx->list->symbolCount) index = 0;
  GDBLayer_t* layer = ctx->list->symbols[index].layer;
  if (!layer) return false;
  int count = 0;
  const int32_t* ids = ARTGetSymbolUsingIndex(ctx->list, symbol->id, &count, index);
  if (!ids || count <= 0) return false;
  out->layer = layer;
  out->shapeIds = ids;
  out->count = count;
  // A symbol file may carry its own symbol style list; any other table on
  // it is a map's style list and not meant for symbol shapes.
  ARTStyleList_t* own = GDBGetRepTable(layer);
  // The list is recognised by its name. Otherwise the global symbol style list supplies the styles
  // for the shapes' codes.
  out->styles = own && own->name && std::strcmp(own->name, "SymbolRST") == 0 ? own : ARTGetGlobalSymbolART();
  return true;
}

// Puts back the context's scales and origin however the drawing of a
// symbol ends.
class ScaleGuard {
 public:
  // Must be made before the scales are changed, as it saves what it finds. DrawSymbol can then
  // return from the middle of its loop without restoring anything itself.
  explicit ScaleGuard(VDS_t* vds)
      : vds_(vds), rep_(vds->rep2pix), x_(vds->vec2pixX), y_(vds->vec2pixY), ox_(vds->originX), oy_(vds->originY) {}
  ~ScaleGuard() {
    vds_->rep2pix = rep_;
    vds_->vec2pixX = x_;
    vds_->vec2pixY = y_;
    vds_->originX = ox_;
    vds_->originY = oy_;
  }
  // A copy would put the old scales back a second time, at the end of its own life.
  ScaleGuard(const ScaleGuard&) = delete;
  ScaleGuard& operator=(const ScaleGuard&) = delete;

 private:
  VDS_t* vds_;
  double rep_, x_, y_, ox_, oy_;
};

ARTDrawContext_t SubContext(VDS_t* vds, ARTStyleList_t* list, const uint32_t* packed, const OMXColor2_t* color) {
  // Fields not set below are zero. The divisor of 1 leaves lengths inside a symbol undivided,
  // since the scale the symbol is drawn at has had its division already.
  ARTDrawContext_t sub{};
  sub.vds = vds;
  sub.list = list;
  sub.packedColor = packed;
  sub.overrideColor = color;
  sub.groundDivisor = 1.0;
  return sub;
}

// Draws one shape of a symbol with the first part of the style its REP
// code names; false when that style has no parts, which ends the symbol.
bool DrawSymbolShape(ARTDrawContext_t* sub, GDBLayer_t* layer, int32_t id, GDBShape* shape, double angle) {
  // Without a code field the shapes use style 0.
  const int code = layer->nREPCodeField >= 0 ? static_cast<int>(GDBGetValue(layer, id, layer->nREPCodeField)) : 0;
  const ARTStyle_t* style = sub->list ? ARTGetStyleById(sub->list, code) : nullptr;
  // With no style for the code the shape is drawn with default values. The sub-context's override
  // colour still applies, so the symbol keeps the part's colour.
  if (!style) {
    (shape->nVertices == 1 ? DrawPointSymbol : DrawLineSolid)(sub, layer, id, shape, nullptr);
    return true;
  }
  if (style->partCount < 1) return false;
  const ARTPart_t* part = style->parts[0];
  // Turning the vertices does not turn a text that stands on a single point, so text gets the
  // symbol's angle separately.
  if (ARTGetPrimType(part->primitive) == ART_PRIM_TEXT) {
    double rotation = 0.0;
    if (GDBGetAngleQuickly(layer, shape, &rotation)) DrawShapeText(sub, layer, id, shape, part->values, angle);
    return true;
  }
  if (ARTPrimFunc_t draw = ARTGetPrimFunc(part->primitive)) draw(sub, layer, id, shape, part->values);
  return true;
}

void DrawSymbol(VDS_t* vds, const GDBVertex& at, const SymbolRef& symbol, const uint32_t* packed,
                const OMXColor2_t* color, double scale, double angle) {
  static std::vector<GDBVertex> turned;
  ScaleGuard guard(vds);
  // Pixels per symbol unit. Both scales are set to it below, so line widths inside the symbol grow
  // with its size.
  const double s = vds->rep2pix * scale;
  if (s == 0.0 || !std::isfinite(s)) return;
  // Chosen so that the symbol's own (0,0) falls on at. With at.x = 110, an origin of 100, 2 pixels
  // per unit and s = 4, the point is 20 pixels in, and the new origin is -20 / 4 = -5. It must be
  // computed before the setters below replace the old scales and origin.
  const double origin[2] = {-(at.x - vds->originX) * vds->vec2pixX / s, -(at.y - vds->originY) * vds->vec2pixY / s};
  OMXSetVec2PixScale(vds, s, s);
  OMXSetRep2PixScale(vds, s);
  OMXSetOrigin(vds, origin);
  const bool rotate = std::fabs(angle) >= 1e-9;
  double rotation[6];
  if (rotate) Evaluate_Rotate(angle, rotation);
  ARTDrawContext_t sub = SubContext(vds, symbol.styles, packed, color);
  for (int i = 0; i < symbol.count; ++i) {
    GDBShape* shape = GDBGetShapeRef(symbol.layer, symbol.shapeIds[i]);
    if (!shape) continue;
    // Only this copy of the record is pointed at the turned vertices. The shape held by the layer
    // stays as it was for the next drawing.
    GDBShape drawn = *shape;
    if (rotate && shape->pasVertices) {
      const size_t n = static_cast<size_t>(shape->nVertices);
      // Grows with 512 vertices to spare, so that slightly larger shapes need no new allocation.
      if (turned.size() < n) turned.resize(n + 512);
      TransformVertices(rotation, shape->nVertices, shape->pasVertices, turned.data());
      drawn.pasVertices = turned.data();
    }
    if (!DrawSymbolShape(&sub, symbol.layer, symbol.shapeIds[i], &drawn, angle)) return;
  }
}

void SymbolOrCross(VDS_t* vds, const GDBVertex& at, bool found, const SymbolRef& symbol, const Values& v,
                   double angle) {
  // The caller looks the symbol up once and passes the result for each mark. If there is none, a
  // cross as wide as the scale marks the place.
  if (found)
    DrawSymbol(vds, at, symbol, nullptr, v.hasColor ? &v.color : nullptr, v.scale, angle);
  else
    Cross(vds, at, KFactor(vds) * v.scale / 2);
}

int DrawPointSymbol(ARTDrawContext_t* ctx, GDBLayer_t* layer, int32_t shapeId, GDBShape* shape,
                    ARTParameter_t** values) {
  const Values v = Resolve(ctx, kPointSymbol, values);
  VDS_t* vds = ctx->vds;
  const int n = shape->pasVertices ? shape->nVertices : 0;
  if (!v.symbol || n == 0) return 0;
  double rotation = 0.0;
  if (!GDBGetAngleQuickly(layer, shape, &rotation)) rotation = 0.0;
  // The shape's own rotation and the part's angle offset add up.
  const double angle = std::fmod(rotation, kTwoPi) + v.angleOffset;
  SymbolRef symbol;
  if (!PatternsOn(vds) || !FindSymbol(ctx, v.symbol, &symbol)) {
    // The fallback passes null values, as the slots belong to another primitive. The resolved
    // colour would be lost with them, so it travels as the override. It points at v, which lives
    // until the call returns.
    ARTDrawContext_t sub = *ctx;
    if (v.hasColor) sub.overrideColor = &v.color;
    return (n == 1 ? DrawSimplePoint : DrawLineSolid)(&sub, layer, shapeId, shape, nullptr);
  }
  SetColor(vds, v);
  // Only the first vertex places the symbol, however many the shape has.
  DrawSymbol(vds, shape->pasVertices[0], symbol, ctx->packedColor, v.hasColor ? &v.color : nullptr, v.scale, angle);
  return 0;
}

int DrawSpacedSymbols(ARTDrawContext_t* ctx, GDBLayer_t*, int32_t, GDBShape* shape, ARTParameter_t** values) {
  const Values v = Resolve(ctx, kSpacedSymbols, values);
  VDS_t* vds = ctx->vds;
  Axis axis;
  if (!MarksAlongAxis(ctx, v, shape, axis)) return 0;
  const double k = KFactor(vds);
  if (k * v.step < 1e-10) return 0;
  SymbolRef symbol;
  const bool found = FindSymbol(ctx, v.symbol, &symbol);
  AlongLine(vds, axis.p, axis.n, k * v.offset, k * v.step, [&](double x, double y, int i) {
    // With orientation 0 the symbols keep the same angle all along the line. Otherwise they turn
    // with the segment they stand on.
    const double angle = v.orientation == 0 ? v.angle : v.angle + Direction(axis.p[i], axis.p[i + 1]);
    SymbolOrCross(vds, GDBVertex{x, y, 0.0}, found, symbol, v, angle);
  });
  return 0;
}

int DrawArrowhead(ARTDrawContext_t* ctx, GDBLayer_t*, int32_t, GDBShape* shape, ARTParameter_t** values) {
  const Values v = Resolve(ctx, kArrowhead, values);
  VDS_t* vds = ctx->vds;
  Axis axis;
  if (!MarksAlongAxis(ctx, v, shape, axis)) return 0;
  if (axis.n < 1) return 0;
  SymbolRef symbol;
  const bool found = FindSymbol(ctx, v.symbol, &symbol);
  auto head = [&](int end, int neighbour) {
    // The turn added below makes a symbol drawn pointing up point out of the line. For an end at
    // (10,0) with its neighbour at (0,0) it is atan2(-10, 0), a quarter turn clockwise, so up
    // becomes right.
    double angle = v.angle;
    // A line of one vertex has no neighbour, and its symbol keeps the part's angle.
    if (v.orientation != 0 && neighbour >= 0 && neighbour < axis.n)
      angle += std::atan2(axis.p[neighbour].x - axis.p[end].x, -(axis.p[neighbour].y - axis.p[end].y));
    SymbolOrCross(vds, axis.p[end], found, symbol, v, angle);
  };
  // Node 0 puts a symbol at both ends, 1 at the start only and 2 at the end only.
  if (v.node == 0 || v.node == 1) head(0, 1);
  if (v.node == 0 || v.node == 2) head(axis.n - 1, axis.n - 2);
  return 0;
}

int DrawPatternFill(ARTDrawContext_t* ctx, GDBLayer_t*, int32_t, GDBShape* shape, ARTParameter_t** values) {
  const Values v = Resolve(ctx, kPatternFill, values);
  VDS_t* vds = ctx->vds;
  SetColor(vds, v);
  const int n = shape->pasVertices ? shape->nVertices : 0;
  SymbolRef symbol;
  // A symbol without shapes has no cell to repeat: such a fill stays solid.
  if (PatternsOn(vds) && FindSymbol(ctx, v.symbol, &symbol)) {
    // Starts inside out, so that any vertex replaces the bounds. If the symbol has no vertices it
    // stays that way, and the test below skips the pattern.
    double extent[4] = {1e30, 1e30, -1e30, -1e30};
    for (int i = 0; i < symbol.count; ++i) {
      const GDBShape* s = GDBGetShapeRef(symbol.layer, symbol.shapeIds[i]);
      for (int j = 0; s && s->pasVertices && j < s->nVertices; ++j) {
        extent[0] = std::min(extent[0], s->pasVertices[j].x);
        extent[1] = std::min(extent[1], s->pasVertices[j].y);
        extent[2] = std::max(extent[2], s->pasVertices[j].x);
        extent[3] = std::max(extent[3], s->pasVertices[j].y);
      }
    }
    if (extent[0] <= extent[2]) {
      const double offset[2] = {0.0, 0.0};
      const double spacing[2] = {v.xSpacing, v.ySpacing};
      // A result of 0 means that the device accepted the pattern. The shapes drawn from here to
      // OMXEndPattern make up its cell, not the page.
      if (OMXSetPattern(vds, v.symbol->id, v.scale, extent, offset, spacing, ctx->patternOrigin[0],
                        ctx->patternOrigin[1]) == 0) {
        ARTDrawContext_t sub = SubContext(vds, symbol.styles, nullptr, v.hasColor ? &v.color : nullptr);
        for (int i = 0; i < symbol.count; ++i) {
          GDBShape* s = GDBGetShapeRef(symbol.layer, symbol.shapeIds[i]);
          // Leaves only the loop, so OMXEndPattern is still reached and the pattern is closed.
          if (s && !DrawSymbolShape(&sub, symbol.layer, symbol.shapeIds[i], s, 0.0)) break;
        }
        OMXEndPattern(vds);
      } else {
        // The device refused the pattern: back to a solid fill.
        SetColor(vds, v);
      }
    }
  }
  // Reached in each case: the polygon is filled with the pattern if one was set up, else with the
  // part's colour. Fewer than three vertices enclose nothing.
  if (n > 2) OMXFilledPolygon(vds, shape->pasVertices, n);
  return 0;
}

}  // namespace

// Needed before parts are drawn through ARTGetPrimFunc, as DrawSymbolShape does. A new primitive
// needs its id above and a line here.
void ARTInstallPrimitiveFuncs() {
  ARTSetPrimFunc(kPointSymbol, DrawPointSymbol);
  ARTSetPrimFunc(kSimplePoint, DrawSimplePoint);
  ARTSetPrimFunc(kLineSolid, DrawLineSolid);
  ARTSetPrimFunc(kSymbolLine, DrawSymbolLine);
  ARTSetPrimFunc(kLineDash, DrawLineDash);
  ARTSetPrimFunc(kLineDotted, DrawLineDotted);
  ARTSetPrimFunc(kSpacedSymbols, DrawSpacedSymbols);
  ARTSetPrimFunc(kArrowhead, DrawArrowhead);
  ARTSetPrimFunc(kPolygonFill, DrawPolygonFill);
  ARTSetPrimFunc(kPatternFill, DrawPatternFill);
  ARTSetPrimFunc(kVectorText, DrawVectorText);
}
