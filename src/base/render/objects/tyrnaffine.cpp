// The affine transform's members: construction, serialization and recreation, the precomputed inverse, forward and
// inverse transforms, setting, comparing and composing matrices, and rotation, scale, shear and translation.

#include "base/render/objects/tyrnaffine.h"

#include <cmath>
#include <cstdio>

#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"

namespace {

// Maps coordinate arrays through a 2x3 matrix and back, with the inverse kept beside the matrix so
// that going back costs no more than going forward. Code that writes the matrix has to refresh the
// inverse too. SetTransform refuses a singular matrix, stores the values, refreshes the inverse
// and sends the event; Scale and Translate work on the members directly and repeat the last two
// steps themselves. Rotate and Shear build a temporary matrix and pass it to Cumulate, which ends
// in SetTransform.
const double kEqualTolerance = 1e-9;

// The tolerance is absolute, whatever the size of the values: 30 and 30.0000000005 are near, 30
// and 30.00000001 are not.
bool Near(double a, double b) { return std::fabs(a - b) < kEqualTolerance; }

// Unwinds with the singular-matrix error when the matrix has no inverse.
void CheckInvertible(double a00, double a01, double a10, double a11) {
  // Only a determinant of exactly 0 is refused, the same test as in PrecomputeInverseMatrix, so a
  // matrix that passes here also gets its inverse.
  if (a00 * a11 - a01 * a10 == 0)
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@TYRNAffineTransformSetTransfortMatrixNotInvertible:TYRNAffineTransform::SetTransform() "
                       "the specified matrix is not invertible."));
}

}  // namespace

TYRNAffineTransform::TYRNAffineTransform(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  RegisterOnce();
}

TYRNAffineTransform::TYRNAffineTransform(TYRNObject* parent, const char* name, double a00, double a01, double a02,
                                         double a10, double a11, double a12)
    : TYRNObject(parent, name), m00(a00), m01(a01), m02(a02), m10(a10), m11(a11), m12(a12) {
  RegisterOnce();
  PrecomputeInverseMatrix();
}

TYRNAffineTransform::TYRNAffineTransform(TYRNObject* parent, const char* name, const TYRNAffineTransform* other)
    : TYRNObject(parent, name) {
  RegisterOnce();
  if (other) {
    other->GetTransform(&m00, &m01, &m02, &m10, &m11, &m12);
    PrecomputeInverseMatrix();
  }
}

TYRNAffineTransform::~TYRNAffineTransform() = default;

void TYRNAffineTransform::RegisterOnce() { mcRegisterTYRNClass("TYRNAffineTransform", "TYRNObject", Create); }

TYRNObject* TYRNAffineTransform::Create(TYRNObject* parent, const char* name, PTNSubTree* info) {
  static const char* const keys[] = {"A1", "A2", "A3", "B1", "B2", "B3"};
  // One missing leaf is enough to ignore the other five: the object then becomes the identity
  // rather than a half-filled matrix.
  int all = info != nullptr;
  for (const char* key : keys)
    if (all && !info->GetChild(key)) all = 0;
  double a[6] = {1, 0, 0, 0, 1, 0};
  if (all) {
    // The leaves count from the constant term, the members from the x factor: A1=500, A2=30, A3=0
    // become m02=500, m00=30, m01=0. Serialize must keep the same pairing.
    a[0] = info->GetChildAsDouble("A2");
    a[1] = info->GetChildAsDouble("A3");
    a[2] = info->GetChildAsDouble("A1");
    a[3] = info->GetChildAsDouble("B2");
    a[4] = info->GetChildAsDouble("B3");
    a[5] = info->GetChildAsDouble("B1");
    // Refused before the object exists, so that nothing is left behind.
    CheckInvertible(a[0], a[1], a[3], a[4]);
  }
  TYRNAffineTransform* t = new TYRNAffineTransform(nullptr, name);
  // Set while the object still has no parent, so the change event goes out before it joins the
  // tree.
  t->SetTransform(a[0], a[1], a[2], a[3], a[4], a[5]);
  t->ChangeParent(parent);
  return t;
}

int TYRNAffineTransform::Serialize(PTNSubTree* info) const {
  info->AddChild(new PTNDouble("A1", m02));
  info->AddChild(new PTNDouble("A2", m00));
  info->AddChild(new PTNDouble("A3", m01));
  info->AddChild(new PTNDouble("B1", m12));
  info->AddChild(new PTNDouble("B2", m10));
  info->AddChild(new PTNDouble("B3", m11));
  return 1;
}

void TYRNAffineTransform::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  std::fprintf(file, "00=%f, 01=%f, 02=%f\n", m00, m01, m02);
  std::fprintf(file, "10=%f, 11=%f, 12=%f\n", m10, m11, m12);
  std::fprintf(file, "i00=%f, i01=%f, i02=%f\n", i00, i01, i02);
  std::fprintf(file, "i10=%f, i11=%f, i12=%f\n", i10, i11, i12);
}

int TYRNAffineTransform::PrecomputeInverseMatrix() {
  DebugOver(1, "TYRNAffineTransform::PrecomputeInverseMatrix()\n");
  const double det = m00 * m11 - m01 * m10;
  // Leaves before the first write, so a singular matrix never yields a half-updated inverse.
  if (det == 0) return 0;
  i00 = m11 / det;
  i01 = -m01 / det;
  // The inverse offset is the forward offset sent through the inverse factors and negated. With
  // m00=2, m02=10, m11=4, m12=20 and no shear, det is 8, i00 is 0.5 and i02 is -40/8 = -5, so
  // x'=12 goes back to 0.5*12 - 5 = 1.
  i02 = (m01 * m12 - m11 * m02) / det;
  i10 = -m10 / det;
  i11 = m00 / det;
  i12 = (m10 * m02 - m00 * m12) / det;
  return 1;
}

void TYRNAffineTransform::SendChanged() { SendEvent(new JTransformChangedEvent(nullptr)); }

int TYRNAffineTransform::Transform(double* xs, double* ys, int count) const {
  if (!xs || !ys || count <= 0) return 0;
  for (int i = 0; i < count; ++i) {
    // Both inputs are saved first because the new y still needs the old x, which the next line
    // overwrites.
    const double x = xs[i], y = ys[i];
    xs[i] = m00 * x + m01 * y + m02;
    ys[i] = m10 * x + m11 * y + m12;
  }
  return 1;
}

int TYRNAffineTransform::InverseTransform(double* xs, double* ys, int count) const {
  if (!xs || !ys || count <= 0) return 0;
  for (int i = 0; i < count; ++i) {
    const double x = xs[i], y = ys[i];
    xs[i] = i00 * x + i01 * y + i02;
    ys[i] = i10 * x + i11 * y + i12;
  }
  return 1;
}

void TYRNAffineTransform::SetTransform(double a00, double a01, double a02, double a10, double a11, double a12) {
  // Compared exactly, not with Near: setting the same values again sends no event, while a change
  // too small for IsEqual to see is still stored and announced.
  if (a00 == m00 && a01 == m01 && a02 == m02 && a10 == m10 && a11 == m11 && a12 == m12) return;
  // Must come before the assignments, since the error unwinds from here and the old matrix and
  // inverse have to stay a matching pair.
  CheckInvertible(a00, a01, a10, a11);
  m00 = a00;
  m01 = a01;
  m02 = a02;
  m10 = a10;
  m11 = a11;
  m12 = a12;
  PrecomputeInverseMatrix();
  SendChanged();
}

void TYRNAffineTransform::SetTransform(const TYRNAffineTransform* other) {
  if (other)
    SetTransform(other->m00, other->m01, other->m02, other->m10, other->m11, other->m12);
  else
    SetTransform(1, 0, 0, 0, 1, 0);
}

void TYRNAffineTransform::GetTransform(double* a00, double* a01, double* a02, double* a10, double* a11,
                                       double* a12) const {
  if (a00) *a00 = m00;
  if (a01) *a01 = m01;
  if (a02) *a02 = m02;
  if (a10) *a10 = m10;
  if (a11) *a11 = m11;
  if (a12) *a12 = m12;
}

void TYRNAffineTransform::SetToIdentity() {
  // The identity is its own inverse, so both halves are written directly instead of calling
  // PrecomputeInverseMatrix.
  m00 = m11 = i00 = i11 = 1;
  m01 = m02 = m10 = m12 = 0;
  i01 = i02 = i10 = i12 = 0;
}

int TYRNAffineTransform::IsEqual(const TYRNAffineTransform* other) const {
  if (!other) return 0;
  return Near(m00, other->m00) && Near(m01, other->m01) && Near(m02, other->m02) && Near(m10, other->m10) &&
         Near(m11, other->m11) && Near(m12, other->m12);
}

int TYRNAffineTransform::IsIdentity() const {
  return Near(m00, 1) && Near(m11, 1) && Near(m01, 0) && Near(m02, 0) && Near(m10, 0) && Near(m12, 0);
}

TYRNAffineTransform* TYRNAffineTransform::Clone(TYRNObject* parent, const char* name) const {
  // Goes through the six-value constructor, which raises nothing, so even a singular matrix can be
  // cloned.
  return new TYRNAffineTransform(parent, name, m00, m01, m02, m10, m11, m12);
}

int TYRNAffineTransform::Cumulate(const TYRNAffineTransform* other) {
  if (!other) return 0;
  return Cumulate(other->m00, other->m01, other->m02, other->m10, other->m11, other->m12);
}

int TYRNAffineTransform::Cumulate(double t00, double t01, double t02, double t10, double t11, double t12) {
  // The product of this matrix and the given one, so a point meets the given one first. With m00=2
  // and m02=10, cumulating a shift of 5 gives m02 = 2*5 + 10 = 20. The values are all computed
  // before SetTransform stores any, so a transform may be cumulated with itself.
  SetTransform(m00 * t00 + m01 * t10, m00 * t01 + m01 * t11, m00 * t02 + m01 * t12 + m02, m10 * t00 + m11 * t10,
               m10 * t01 + m11 * t11, m10 * t02 + m11 * t12 + m12);
  return 1;
}

namespace {

// A fresh identity set to the six values; a singular matrix is refused
// before anything is made.
TYRNAffineTransform* NewInstance(const char* name, double a00, double a01, double a02, double a10, double a11,
                                 double a12) {
  CheckInvertible(a00, a01, a10, a11);
  TYRNAffineTransform* t = new TYRNAffineTransform(nullptr, name);
  t->SetTransform(a00, a01, a02, a10, a11, a12);
  return t;
}

}  // namespace

TYRNAffineTransform* TYRNAffineTransform::GetRotatedInstance(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return NewInstance("Rotated matrix", c, -s, 0, s, c, 0);
}

TYRNAffineTransform* TYRNAffineTransform::GetRotatedInstance(double angle, double cx, double cy) {
  const double c = std::cos(angle), s = std::sin(angle);
  // The offset is the centre minus its rotated position, which keeps the centre fixed. A quarter
  // turn about (10, 0) gives the offset (10, -10), and (10, 0) maps to itself.
  return NewInstance("Rotated matrix", c, -s, cx - c * cx + s * cy, s, c, cy - s * cx - c * cy);
}

TYRNAffineTransform* TYRNAffineTransform::GetScaleInstance(double sx, double sy) {
  return NewInstance("Scale matrix", sx, 0, 0, 0, sy, 0);
}

TYRNAffineTransform* TYRNAffineTransform::GetShearInstance(double shx, double shy) {
  // The determinant is 1 - shx*shy, so factors whose product is 1, such as 2 and 0.5, are refused.
  return NewInstance("Shear matrix", 1, shx, 0, shy, 1, 0);
}

TYRNAffineTransform* TYRNAffineTransform::GetTranslateInstance(double tx, double ty) {
  return NewInstance("Translate matrix", 1, 0, tx, 0, 1, ty);
}

void TYRNAffineTransform::Rotate(double angle) {
  // Cumulate turns the input coordinates before the existing matrix sees them, so m02 and m12 keep
  // their values. The scoped holder destroys the temporary even if Cumulate unwinds.
  TYRNScopedTransform r{GetRotatedInstance(angle)};
  Cumulate(r.t);
}

void TYRNAffineTransform::Rotate(double angle, double cx, double cy) {
  // The centre is given in input coordinates, because the rotation acts before the existing
  // matrix.
  TYRNScopedTransform r{GetRotatedInstance(angle, cx, cy)};
  Cumulate(r.t);
}

void TYRNAffineTransform::Shear(double shx, double shy) {
  TYRNScopedTransform s{GetShearInstance(shx, shy)};
  Cumulate(s.t);
}

void TYRNAffineTransform::Scale(double sx, double sy) {
  if (sx == 0 || sy == 0)
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@TYRNAffineTransformScaleCalledWithScalingZero:TYRNAffineTransform::Scale() called with "
                       "scaling factor of zero."));
  // Each factor multiplies one output row but not its offset: x' = x + 10 scaled by 2 becomes 2x +
  // 10, not 2x + 20.
  m00 *= sx;
  m01 *= sx;
  m10 *= sy;
  m11 *= sy;
  PrecomputeInverseMatrix();
  if (sx != 1 || sy != 1) SendChanged();
}

void TYRNAffineTransform::Translate(double tx, double ty) {
  // Added in output units: with m00=30, a tx of 5 moves x' by 5, whereas cumulating
  // GetTranslateInstance(5, 0) would move it by 150.
  m02 += tx;
  m12 += ty;
  PrecomputeInverseMatrix();
  if (tx != 0 || ty != 0) SendChanged();
}
