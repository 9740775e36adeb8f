// The three-dimensional vector operations: lengths, scaling, sums, dot and
// cross products, and the two that allocate.
#include "base/geomodel/vector3.h"

#include <cmath>
#include <cstdlib>

// Computes lengths, sums and products of vectors held by the caller. Most results are written
// through a pointer that is also returned, so calls can be nested. Where there is an out
// parameter, the whole result is built before it is stored, which lets out be one of the inputs.
double V3_LengthSq(const Vector3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

double V3_Length(const Vector3* v) { return std::sqrt(V3_LengthSq(v)); }

Vector3* V3_Negate(Vector3* v) {
  v->x = -v->x;
  v->y = -v->y;
  v->z = -v->z;
  return v;
}

Vector3* V3_Normalize(Vector3* v) { return V3_SetLength(v, 1.0); }

// Scales by the ratio of lengths: (3, 4, 0) set to 10 has length 5, so the factor 2 gives (6, 8,
// 0). A negative length reverses the direction.
Vector3* V3_SetLength(Vector3* v, double length) {
  const double now = V3_Length(v);
  // A zero vector has no direction, and dividing by its length would give NaN or infinity.
  if (now != 0.0) {
    const double f = length / now;
    v->x *= f;
    v->y *= f;
    v->z *= f;
  }
  return v;
}

Vector3* V3_Add(const Vector3* a, const Vector3* b, Vector3* out) {
  *out = {a->x + b->x, a->y + b->y, a->z + b->z};
  return out;
}

Vector3* V3_Sub(const Vector3* a, const Vector3* b, Vector3* out) {
  *out = {a->x - b->x, a->y - b->y, a->z - b->z};
  return out;
}

double V3_Dot(const Vector3* a, const Vector3* b) { return a->z * b->z + a->y * b->y + a->x * b->x; }

Vector3* V3_Combine(const Vector3* a, const Vector3* b, Vector3* out, double s, double t) {
  *out = {s * a->x + t * b->x, s * a->y + t * b->y, s * a->z + t * b->z};
  return out;
}

Vector3* V3_Product(const Vector3* a, const Vector3* b, Vector3* out) {
  *out = {a->x * b->x, a->y * b->y, a->z * b->z};
  return out;
}

double V3_Distance(const Vector3* a, const Vector3* b) {
  Vector3 d;
  return V3_Length(V3_Sub(a, b, &d));
}

// Order matters: x cross y gives z, and swapping the inputs negates the result.
Vector3* V3_Cross(const Vector3* a, const Vector3* b, Vector3* out) {
  *out = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  return out;
}

Vector3* V3_New(double x, double y, double z) {
  auto* v = static_cast<Vector3*>(std::malloc(sizeof(Vector3)));
  // Null is returned when memory runs out, and V3_Copy passes it on.
  if (v) *v = {x, y, z};
  return v;
}

Vector3* V3_Copy(const Vector3* v) { return V3_New(v->x, v->y, v->z); }
