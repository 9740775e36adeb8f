// A two-dimensional affine transform as an object of the rendering tree.
//
//   x' = m00*x + m01*y + m02
//   y' = m10*x + m11*y + m12
//
// The inverse is kept precomputed; a singular matrix is refused with an
// error that unwinds, leaving the old values in place. Every change sends a
// JTransformChangedEvent. Stored as six Double leaves, X = A1 + A2*x + A3*y
// and Y = B1 + B2*x + B3*y.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/objects/tyrnobject.h"

class ZYQ_API TYRNAffineTransform : public TYRNObject {
 public:
  explicit TYRNAffineTransform(TYRNObject* parent = nullptr, const char* name = nullptr);
  // Takes the six values as they are; a singular matrix keeps the
  // identity's inverse and raises nothing.
  TYRNAffineTransform(TYRNObject* parent, const char* name, double m00, double m01, double m02, double m10, double m11,
                      double m12);
  // The other's coefficients, or the identity for null.
  TYRNAffineTransform(TYRNObject* parent, const char* name, const TYRNAffineTransform* other);
  ~TYRNAffineTransform() override;

  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNAffineTransform"; }
  int Serialize(PTNSubTree* instanceInfo) const override;

  // The create function of the registry.
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo);

  // In place, forward or back; 0 for a null array or a count below 1.
  int Transform(double* xs, double* ys, int count) const;
  int InverseTransform(double* xs, double* ys, int count) const;

  void SetTransform(double m00, double m01, double m02, double m10, double m11, double m12);
  void SetTransform(const TYRNAffineTransform* other);
  // Every output may be null.
  void GetTransform(double* m00, double* m01, double* m02, double* m10, double* m11, double* m12) const;
  // The identity, without an event.
  void SetToIdentity();

  int IsEqual(const TYRNAffineTransform* other) const;
  int IsIdentity() const;
  TYRNAffineTransform* Clone(TYRNObject* parent, const char* name) const;

  // This transform applied after the other one.
  int Cumulate(const TYRNAffineTransform* other);
  int Cumulate(double t00, double t01, double t02, double t10, double t11, double t12);

  // New transforms without parent; angles in radians.
  static TYRNAffineTransform* GetRotatedInstance(double angle);
  static TYRNAffineTransform* GetRotatedInstance(double angle, double cx, double cy);
  static TYRNAffineTransform* GetScaleInstance(double sx, double sy);
  static TYRNAffineTransform* GetShearInstance(double shx, double shy);
  static TYRNAffineTransform* GetTranslateInstance(double tx, double ty);

  void Rotate(double angle);
  void Rotate(double angle, double cx, double cy);
  void Shear(double shx, double shy);
  // Multiplies the pixel-size and rotation terms; the translation stays.
  void Scale(double sx, double sy);
  // Moves the origin after the transform.
  void Translate(double tx, double ty);

  double GetScaleX() const { return m00; }
  double GetScaleY() const { return m11; }
  double GetShearX() const { return m01; }
  double GetShearY() const { return m10; }
  double GetTranslateX() const { return m02; }
  double GetTranslateY() const { return m12; }

 private:
  void RegisterOnce();
  // 0 when the matrix is singular; the inverse is then unchanged.
  int PrecomputeInverseMatrix();
  void SendChanged();

  double m00 = 1, m01 = 0, m02 = 0;
  double m10 = 0, m11 = 1, m12 = 0;
  double i00 = 1, i01 = 0, i02 = 0;
  double i10 = 0, i11 = 1, i12 = 0;
};

// Owns a transform made for one computation (by default an identity) and
// destroys it when the scope ends, also when an error unwinds through it.
struct TYRNScopedTransform {
  TYRNAffineTransform* t;
  explicit TYRNScopedTransform(TYRNAffineTransform* made = new TYRNAffineTransform(nullptr, "TYRNAffineTransform"))
      : t(made) {}
  TYRNScopedTransform(const TYRNScopedTransform&) = delete;
  TYRNScopedTransform& operator=(const TYRNScopedTransform&) = delete;
  ~TYRNScopedTransform() { t->DestroyNow(); }
};
