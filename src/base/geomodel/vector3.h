// Plain operations on three-dimensional vectors of doubles, for building
// viewing frames and similar small geometry.
#pragma once

#include "platform/export/zyqapi.h"

struct ZYQ_API Vector3 {
  double x, y, z;
};

ZYQ_API double V3_LengthSq(const Vector3* v);
ZYQ_API double V3_Length(const Vector3* v);
// These three change v in place and return it; a zero vector is left as it is.
ZYQ_API Vector3* V3_Negate(Vector3* v);
ZYQ_API Vector3* V3_Normalize(Vector3* v);
ZYQ_API Vector3* V3_SetLength(Vector3* v, double length);
// The output may be one of the inputs; each returns out.
ZYQ_API Vector3* V3_Add(const Vector3* a, const Vector3* b, Vector3* out);
ZYQ_API Vector3* V3_Sub(const Vector3* a, const Vector3* b, Vector3* out);
ZYQ_API double V3_Dot(const Vector3* a, const Vector3* b);
// out = s * a + t * b.
ZYQ_API Vector3* V3_Combine(const Vector3* a, const Vector3* b, Vector3* out, double s, double t);
// Component by component.
ZYQ_API Vector3* V3_Product(const Vector3* a, const Vector3* b, Vector3* out);
ZYQ_API double V3_Distance(const Vector3* a, const Vector3* b);
ZYQ_API Vector3* V3_Cross(const Vector3* a, const Vector3* b, Vector3* out);
// Newly allocated vectors; the caller releases them with free().
ZYQ_API Vector3* V3_New(double x, double y, double z);
ZYQ_API Vector3* V3_Copy(const Vector3* v);
