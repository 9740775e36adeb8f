// The georef's members: adopting its affine and math-model children, sizes and coordinate system, corner placement,
// raster-to-map, map-to-raster and map-to-map conversions, extents and pixel sizes, serialization and undo.

#include "base/render/objects/tyrngeoref.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/low/heap.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnmathmodel.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"

namespace {

// Overwrites the coordinates of every point that GeorefToGeoref could not convert. The value is
// exact in a double, so after a 0 return a caller of the array forms can pick out the failed
// points with a plain equality test.
const double kFailedPoint = -12345.0;

}  // namespace

TYRNGeoref::TYRNGeoref(TYRNObject* parent, const char* name) : TYRNUndo(parent, name) {
  Geosys2ProjInfo(&projection, "", 0, 0, 1, 1);
  mcRegisterTYRNClass("TYRNGeoref", "TYRNUndo", Create);
  // The georef listens to its own child list, so an affine attached from outside becomes the
  // current one without a call to SetAffineTransform.
  AddCallback(JChildrenChangedEvent::Code, ManagerCB, EvImmediate, nullptr, nullptr);
}

// The undo stack is emptied here and not left to the base destructor: once this body is done, a
// virtual call no longer reaches TYRNGeoref::DestroyState, which knows how to dispose of the saved
// states.
TYRNGeoref::~TYRNGeoref() { CleanupUndoStack(); }

// ---- the transform children ----

void TYRNGeoref::Adopt(TYRNObject* child) {
  // The target given here is what ManagerCB gets back as its georef. Each Adopt needs a matching
  // Release with the same code, callback and target before the georef lets go of a living child.
  child->AddCallback(JTransformChangedEvent::Code, ManagerCB, EvImmediate, this, nullptr);
}

void TYRNGeoref::Release(TYRNObject* child) {
  child->RemoveCallback(JTransformChangedEvent::Code, ManagerCB, EvAny, this, nullptr);
}

void TYRNGeoref::ForgetLostTransforms() {
  // A transform destroyed or moved away by someone else must not be used
  // through a pointer the georef still holds.
  TYRNRegistry* registry = TYRNRegistryIfAny();
  // Clears one pointer if its object is no longer a child. The registry is asked first because the
  // object may already be destroyed: only one it still knows gets its callback removed, otherwise
  // the pointer is dropped without being followed.
  auto forget = [&](auto*& transform) {
    if (!transform || HasChild(transform)) return;
    if (registry && registry->Verify(transform, nullptr)) Release(transform);
    transform = nullptr;
  };
  forget(affine);
  forget(model);
}

// Handles two events. A change of the child list drops lost transforms and may take up a new
// affine; a change inside an adopted transform is passed on as the georef's own event, so
// listeners need to watch only the georef.
void TYRNGeoref::ManagerCB(XOMEvent* event) {
  TYRNGeoref* georef = static_cast<TYRNGeoref*>(event->GetTarget());
  if (!georef) return;
  if (event->GetCode() == JChildrenChangedEvent::Code) {
    if (event->GetSource() != georef) return;
    georef->ForgetLostTransforms();
    TYRNObject* child = georef->GetNamedChild("AffineTransform");
    if (!child) child = georef->GetNamedChild("GeoTransform");
    // The comparison with the current affine matters to SetAffineTransform, which sets the pointer
    // before attaching its clone: without it the clone would be adopted twice and announced twice.
    if (!child || child == georef->affine || !child->IsA("TYRNAffineTransform")) return;
    if (georef->affine) georef->Release(georef->affine);
    georef->affine = static_cast<TYRNAffineTransform*>(child);
    georef->Adopt(child);
    georef->SendEvent(new JTransformChangedEvent(nullptr));
  } else if (event->GetCode() == JTransformChangedEvent::Code) {
    // The georef's own transform event must not be answered with another one, or the callback
    // would trigger itself without end.
    if (event->GetSource() != georef) georef->SendEvent(new JTransformChangedEvent(nullptr));
  }
}

// Stores a clone, so the argument stays the caller's. Null removes the current affine. An equal
// transform returns early, which spares listeners an event.
void TYRNGeoref::SetAffineTransform(const TYRNAffineTransform* transform) {
  if (transform == affine) return;
  if (transform && affine && affine->IsEqual(transform)) return;
  if (TYRNAffineTransform* old = affine) {
    // Cleared before the destruction, so that a callback running meanwhile cannot reach the dying
    // object through this member.
    affine = nullptr;
    Release(old);
    old->DestroyNow();
  }
  if (transform) {
    TYRNAffineTransform* clone = transform->Clone(nullptr, "AffineTransform");
    // Set before the move, so that the children-changed answer sees it as
    // the current one.
    affine = clone;
    clone->ChangeParent(this);
    Adopt(clone);
  }
  SendEvent(new JTransformChangedEvent(nullptr));
}

// Works like SetAffineTransform, with Duplicate making the copy. ManagerCB looks for no model
// among the children, so attaching one by name is not enough to make it current.
void TYRNGeoref::SetMathModelTransform(const TYRNMathModel* newModel) {
  if (newModel == model) return;
  if (newModel && model && model->IsEqual(newModel)) return;
  if (TYRNMathModel* old = model) {
    model = nullptr;
    Release(old);
    old->DestroyNow();
  }
  if (newModel) {
    TYRNMathModel* copy = newModel->Duplicate(nullptr, "MathModelTransform");
    model = copy;
    copy->ChangeParent(this);
    Adopt(copy);
  }
  SendEvent(new JTransformChangedEvent(nullptr));
}

// ---- sizes, copies and the coordinate system ----

void TYRNGeoref::SetXYSize(double x, double y) {
  if (x == xSize && y == ySize) return;
  xSize = x;
  ySize = y;
  SendEvent(new JResizeEvent(nullptr));
}

// Copies through the setters, so each part that differs sends its own event and listeners may see
// a half-copied georef in between. The transforms are cloned, and one that the other georef lacks
// is removed here.
void TYRNGeoref::SetFrom(const TYRNGeoref* other) {
  if (!other || other == this) return;
  SetXYSize(other->xSize, other->ySize);
  SetProjection(&other->projection);
  SetMathModelTransform(other->model);
  SetAffineTransform(other->affine);
}

// Returns 1 only if the projection was replaced; 0 covers both null and an equivalent projection.
// Geosys texts that differ only in case count as the same.
int TYRNGeoref::SetProjection(const ProjInfo_t* p) {
  if (!p) return 0;
  if (ProjCompatible(p, &projection) && strcasecmp(p->geosys, projection.geosys) == 0) return 0;
  projection = *p;
  // Converted before the event goes out, so that listeners read the finished projection. Other
  // values of flags leave the copy as it came.
  if (projection.flags == 1)
    ZYQ2GCTP(&projection);
  else if (projection.flags == 2)
    GCTP2ZYQ(&projection);
  SendEvent(new JProjectionChangedEvent(nullptr));
  return 1;
}

const ProjInfo_t* TYRNGeoref::GetProjectionRef(ProjInfo_t* copy) const {
  if (copy) *copy = projection;
  // The pointer leads to the member itself and shows later changes; pass a buffer to keep a
  // snapshot.
  return &projection;
}

int TYRNGeoref::IsGeosysCompatible(const TYRNGeoref* other) const {
  if (other == this) return 1;
  if (!other) return 0;
  return GeosysCompatible(projection.geosys, other->projection.geosys);
}

// Tries the conversion on one point, raster position (0, 0), after checking both projections. A
// result of 1 therefore says nothing about points elsewhere in the raster.
int TYRNGeoref::Projectable(TYRNGeoref* other) {
  if (other == this) return 1;
  if (!other) return 0;
  if (!IsProjectable(nullptr, &projection) || !IsProjectable(nullptr, &other->projection)) return 0;
  double x = 0, y = 0, z = 0;
  if (!RasterToGeoref(&x, &y, &z, 1)) return 0;
  return GeorefToGeoref(other, &x, &y, &z, 1);
}

int TYRNGeoref::IsEqual(const TYRNGeoref* other) const {
  if (!other) return 0;
  if (other == this) return 1;
  if (xSize != other->xSize || ySize != other->ySize) return 0;
  const TYRNAffineTransform* a = affine;
  const TYRNAffineTransform* b = other->affine;
  // Two missing affines count as equal, one missing does not. The class names must match too, so a
  // derived transform never equals a plain one.
  const bool transformsEqual =
      a == b || (a && b && std::strcmp(a->GetClassName(), b->GetClassName()) == 0 && a->IsEqual(b));
  if (strncasecmp(projection.geosys, "PIXEL", 5) == 0) return transformsEqual ? 1 : 0;
  if (!transformsEqual) return 0;
  return strcasecmp(projection.geosys, other->projection.geosys) == 0 && ProjCompatible(&projection, &other->projection)
             ? 1
             : 0;
}

// ---- placement ----

void TYRNGeoref::SetULLRCorners(double ulx, double uly, double lrx, double lry) {
  if (!affine) {
    TYRNScopedTransform temporary;
    // Example: a 100 by 50 raster placed at (1000, 2000) to (1300, 1850) gets x steps of 300 / 100
    // = 3 and y steps of -150 / 50 = -3, with its origin at (1000, 2000). SetAffineTransform
    // clones it, so the temporary may end with this block.
    temporary.t->SetTransform((lrx - ulx) / xSize, 0, ulx, 0, (lry - uly) / ySize, uly);
    SetAffineTransform(temporary.t);
    return;
  }
  double xs[2] = {0, xSize};
  double ys[2] = {0, ySize};
  if (!affine->Transform(xs, ys, 2)) return;
  // The differences are divisors below; a raster collapsed in either direction is left as it is.
  if (xs[0] == xs[1] || ys[0] == ys[1]) return;
  affine->Translate(ulx - xs[0], uly - ys[0]);
  // The old corner differences still hold after the translation, since a shift leaves distances
  // alone. An image 100 wide that must become 300 wide gets the factor 3.
  affine->Scale((lrx - ulx) / (xs[1] - xs[0]), (lry - uly) / (ys[1] - ys[0]));
}

// Stretches the affine until the extents take in the given points; the raster size stays, so
// pixels get larger. Returns 1 only when the affine was changed, and 0 also when all points
// already lie inside.
int TYRNGeoref::GrowBounds(int count, const double* xs, const double* ys) {
  double minX, minY, maxX, maxY;
  if (!GetExtents(&minX, &minY, &maxX, &maxY)) return 0;
  if (count <= 0 || !xs || !ys) return 0;
  double newMinX = minX, newMinY = minY, newMaxX = maxX, newMaxY = maxY;
  for (int i = 0; i < count; ++i) {
    if (xs[i] < newMinX) newMinX = xs[i];
    if (xs[i] > newMaxX) newMaxX = xs[i];
    if (ys[i] < newMinY) newMinY = ys[i];
    if (ys[i] > newMaxY) newMaxY = ys[i];
  }
  if (newMinX == minX && newMinY == minY && newMaxX == maxX && newMaxY == maxY) return 0;
  if (!affine) return 0;
  const double oldWidth = maxX - minX, oldHeight = maxY - minY;
  const double newWidth = newMaxX - newMinX, newHeight = newMaxY - newMinY;
  affine->Scale(newWidth / oldWidth, newHeight / oldHeight);
  // The y offset counts on maxY staying put under Scale, and comes to newMaxY - maxY. Extents 0 to
  // 100 both ways with a point at (150, 120) give factors 1.5 and 1.2, then a shift of 0 in x and
  // 0 - (100 - 120) = 20 in y.
  affine->Translate(newMinX - minX, newMinY - (maxY - newHeight));
  return 1;
}

// ---- raster to map and back ----

int TYRNGeoref::RasterToGeoref(double* xs, double* ys, int count) { return RasterToGeoref(xs, ys, nullptr, count); }

// Affine first, then the model on its result; GeorefToRaster must undo them in reverse order. With
// neither, the coordinates pass unchanged and count as success. The work is done in place, so a
// failing model can leave the affine's output in the arrays.
int TYRNGeoref::RasterToGeoref(double* xs, double* ys, double* zs, int count) {
  int ok = 1;
  if (affine) ok = affine->Transform(xs, ys, count);
  if (model && ok) ok = model->RasterToGeoref(xs, ys, zs, count);
  return ok;
}

int TYRNGeoref::RasterToGeoref(double x, double y, double* outX, double* outY) {
  // Works on the by-value parameters, so the outputs stay untouched on failure and may be the
  // variables the inputs came from.
  if (!RasterToGeoref(&x, &y, nullptr, 1)) return 0;
  if (outX) *outX = x;
  if (outY) *outY = y;
  return 1;
}

int TYRNGeoref::RasterToGeoref(double x, double y, double z, double* outX, double* outY, double* outZ) {
  if (!RasterToGeoref(&x, &y, &z, 1)) return 0;
  if (outX) *outX = x;
  if (outY) *outY = y;
  if (outZ) *outZ = z;
  return 1;
}

namespace {

// The vertices' coordinates as three arrays, and back.
struct Gathered {
  std::vector<double> x, y, z;
  Gathered(const GDBVertex* v, int count) {
    // A negative count becomes an empty set; cast directly it would ask for a huge allocation.
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    x.resize(n);
    y.resize(n);
    z.resize(n);
    for (size_t i = 0; i < n; ++i) {
      x[i] = v[i].x;
      y[i] = v[i].y;
      z[i] = v[i].z;
    }
  }
  void Scatter(GDBVertex* v) const {
    for (size_t i = 0; i < x.size(); ++i) {
      v[i].x = x[i];
      v[i].y = y[i];
      v[i].z = z[i];
    }
  }
};

}  // namespace

int TYRNGeoref::RasterToGeoref(GDBVertex* vertices, int count) {
  if (!vertices) return 0;
  Gathered g(vertices, count);
  const int ok = RasterToGeoref(g.x.data(), g.y.data(), g.z.data(), count);
  // Copied back even on failure, so the vertices then hold whatever the conversion left in the
  // arrays.
  g.Scatter(vertices);
  return ok;
}

int TYRNGeoref::GeorefToRaster(double* xs, double* ys, int count) { return GeorefToRaster(xs, ys, nullptr, count); }

int TYRNGeoref::GeorefToRaster(double* xs, double* ys, double* zs, int count) {
  int ok = 1;
  if (model) ok = model->GeorefToRaster(xs, ys, zs, count);
  if (affine && ok) ok = affine->InverseTransform(xs, ys, count);
  return ok;
}

int TYRNGeoref::GeorefToRaster(double x, double y, double* outX, double* outY) {
  if (!GeorefToRaster(&x, &y, nullptr, 1)) return 0;
  if (outX) *outX = x;
  if (outY) *outY = y;
  return 1;
}

int TYRNGeoref::GeorefToRaster(double x, double y, double z, double* outX, double* outY, double* outZ) {
  if (!GeorefToRaster(&x, &y, &z, 1)) return 0;
  if (outX) *outX = x;
  if (outY) *outY = y;
  if (outZ) *outZ = z;
  return 1;
}

int TYRNGeoref::GeorefToRaster(GDBVertex* vertices, int count) {
  if (!vertices) return 0;
  for (int i = 0; i < count; ++i) {
    GDBVertex& v = vertices[i];
    // Goes vertex by vertex and stops at the first failure: earlier vertices are already
    // converted, this one and the later ones keep their map coordinates.
    if (!GeorefToRaster(v.x, v.y, v.z, &v.x, &v.y, &v.z)) return 0;
  }
  return 1;
}

// ---- map to map ----

int TYRNGeoref::GeorefToGeoref(TYRNGeoref* other, double* xs, double* ys, double* zs, int count) {
  if (!other || !xs || !ys) return 0;
  // Nothing to do counts as success. The test also keeps a negative count away from the vector
  // size below.
  if (count < 1) return 1;
  // A warper moves whole tiles of points at a time: they go in one call.
  std::vector<unsigned char> failed(static_cast<size_t>(count));
  if (GCTPTransformPoints(&projection, &other->projection, xs, ys, count, failed.data()) == 0) return 1;
  // One failed point makes the whole call return 0, yet only flagged points are overwritten. If
  // the second of three fails, it alone becomes (-12345, -12345) and the other two keep what the
  // transformation wrote.
  for (int i = 0; i < count; ++i)
    if (failed[i]) {
      xs[i] = kFailedPoint;
      ys[i] = kFailedPoint;
      if (zs) zs[i] = kFailedPoint;
    }
  return 0;
}

int TYRNGeoref::GeorefToGeoref(TYRNGeoref* other, double* xs, double* ys, int count) {
  return GeorefToGeoref(other, xs, ys, nullptr, count);
}

int TYRNGeoref::GeorefToGeoref(double x, double y, TYRNGeoref* other, double* outX, double* outY) {
  if (!GeorefToGeoref(other, &x, &y, nullptr, 1)) return 0;
  if (outX) *outX = x;
  if (outY) *outY = y;
  return 1;
}

int TYRNGeoref::GeorefToGeoref(double x, double y, double z, TYRNGeoref* other, double* outX, double* outY,
                               double* outZ) {
  if (!GeorefToGeoref(other, &x, &y, &z, 1)) return 0;
  if (outX) *outX = x;
  if (outY) *outY = y;
  if (outZ) *outZ = z;
  return 1;
}

int TYRNGeoref::GeorefToGeoref(TYRNGeoref* other, GDBVertex* vertices, int count) {
  if (!vertices) return 0;
  Gathered g(vertices, count);
  const int ok = GeorefToGeoref(other, g.x.data(), g.y.data(), g.z.data(), count);
  g.Scatter(vertices);
  return ok;
}

// ---- extents and pixel sizes ----

int TYRNGeoref::GetExtents(double* minX, double* minY, double* maxX, double* maxY) {
  const double w = xSize, h = ySize;
  double xs[8] = {0, 0, 0, w / 2, w, w, w, w / 2};
  double ys[8] = {0, h / 2, h, h, h, h / 2, 0, 0};
  if (!RasterToGeoref(xs, ys, nullptr, 8)) return 0;
  double x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
  for (int i = 1; i < 8; ++i) {
    if (xs[i] < x0) x0 = xs[i];
    if (xs[i] > x1) x1 = xs[i];
    if (ys[i] < y0) y0 = ys[i];
    if (ys[i] > y1) y1 = ys[i];
  }
  if (minX) *minX = x0;
  if (minY) *minY = y0;
  if (maxX) *maxX = x1;
  if (maxY) *maxY = y1;
  return 1;
}

int TYRNGeoref::GetXYRawPixelSize(double* xPixelSize, double* yPixelSize) {
  if (!xPixelSize || !yPixelSize) {
    if (xPixelSize) *xPixelSize = 0.0;
    if (yPixelSize) *yPixelSize = 0.0;
    return 0;
  }
  // Converts the origin and its neighbours one pixel along each axis. The distances between them
  // hold under rotation as well: a column step of (3, 4) on the map gives 5. With a model the size
  // may differ elsewhere in the raster.
  double xs[3] = {0, 1, 0};
  double ys[3] = {0, 0, 1};
  if (!RasterToGeoref(xs, ys, nullptr, 3)) return 0;
  *xPixelSize = std::hypot(xs[1] - xs[0], ys[1] - ys[0]);
  *yPixelSize = std::hypot(xs[2] - xs[0], ys[2] - ys[0]);
  return 1;
}

double TYRNGeoref::GetXRawPixelSize() {
  double x = 0, y = 0;
  return GetXYRawPixelSize(&x, &y) ? x : 0.0;
}

double TYRNGeoref::GetYRawPixelSize() {
  double x = 0, y = 0;
  return GetXYRawPixelSize(&x, &y) ? y : 0.0;
}

// ---- serialization, undo and dump ----

int TYRNGeoref::Serialize(PTNSubTree* info) const {
  info->AddChild(new PTNString("ProjName", projection.geosys));
  HeapText parms(ProjInfo2Parms(&projection));
  info->AddChild(new PTNString("ProjParms", parms ? parms.get() : ""));
  info->AddChild(new PTNDouble("XSize", xSize));
  info->AddChild(new PTNDouble("YSize", ySize));
  return 1;
}

TYRNObject* TYRNGeoref::Create(TYRNObject* parent, const char* name, PTNSubTree* info) {
  TYRNGeoref* georef = new TYRNGeoref(nullptr, name);
  if (info && info->GetChild("ProjName")) {
    ProjInfo_t p;
    Geosys2ProjInfo(&p, info->GetChildAsString("ProjName"), 0, 0, 1, 1);
    // Applied on top of the defaults from the name, so the order counts. Parameters without a
    // ProjName are ignored.
    if (info->GetChild("ProjParms")) ProjParms2Info(info->GetChildAsString("ProjParms"), &p);
    georef->SetProjection(&p);
  }
  if (info && info->GetChild("XSize") && info->GetChild("YSize")) {
    // The type of XSize decides how both sizes are read, so whole-number entries are accepted too.
    if (std::strcmp(info->GetChild("XSize")->GetClassName(), "PTNDouble") == 0)
      georef->SetXYSize(info->GetChildAsDouble("XSize"), info->GetChildAsDouble("YSize"));
    else
      georef->SetXYSize(info->GetChildAsInteger("XSize"), info->GetChildAsInteger("YSize"));
  }
  // Attached last, so that anything reacting to the new child finds its projection and sizes in
  // place.
  if (parent) parent->AddChild(georef);
  return georef;
}

void* TYRNGeoref::SaveState() {
  DebugOver(1, "TYRNGeoref[%p]::SaveState()\n", static_cast<void*>(this));
  // A state is a complete georef without parent, holding its own clones of the transforms. It
  // lives until RestoreState or DestroyState gets it.
  TYRNGeoref* state = new TYRNGeoref(nullptr, "TYRNGeoref");
  state->SetFrom(this);
  return state;
}

void* TYRNGeoref::RestoreState(void* state, int, int keepCurrent) {
  void* current = nullptr;
  if (keepCurrent) {
    // Must be taken before SetFrom below, which overwrites the present values.
    current = SaveState();
    Set(current);
  }
  DebugOver(1, "TYRNGeoref[%p]::RestoreState()\n", static_cast<void*>(this));
  if (TYRNGeoref* saved = static_cast<TYRNGeoref*>(state)) {
    SetFrom(saved);
    // The state is used up here and the caller must not touch it again; SetFrom has cloned its
    // transforms, so nothing in this georef depends on it.
    saved->DestroyNow();
  }
  return current;
}

void TYRNGeoref::DestroyState(void* state, int) {
  DebugOver(1, "TYRNGeoref[%p]::DestroyState()\n", static_cast<void*>(this));
  if (state) static_cast<TYRNGeoref*>(state)->DestroyNow();
}

void TYRNGeoref::Dump(FILE* file) const {
  std::fputs("<TYRNGeoref ", file);
  TYRNObject::Dump(file);
  std::fprintf(file, "info - `%s' - %fx%f>\n", projection.geosys, xSize, ySize);
  if (model) model->Dump(file);
  if (affine) affine->Dump(file);
}
