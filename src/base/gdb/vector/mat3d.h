// Mat3D: a 4 x 4 homogeneous transform for moving, rotating, mirroring and
// scaling shapes, which can keep its own inverse up to date.
//
// Points are row vectors multiplied from the left: (x, y, z, 1) x M, so
// the translation lies in row 3 and a transform applied after M is
// multiplied on the right of M.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

class ZYQ_API Mat3D {
 public:
  // With initialise, M and I start as the identity (otherwise zero).
  // keepInverse makes the transform operations update I as well.
  explicit Mat3D(int initialise = 1, int keepInverse = 0);
  // M from the sixteen values row by row; I the identity.
  Mat3D(double m00, double m01, double m02, double m03, double m10, double m11, double m12, double m13, double m20,
        double m21, double m22, double m23, double m30, double m31, double m32, double m33);
  Mat3D(const Mat3D& other);
  // Copies both blocks, not the flags.
  Mat3D& operator=(const Mat3D& other);

  void SetIdentity();
  int IsIdentity() const;
  // M within 1e-9 element by element; I is not compared.
  int operator==(const Mat3D& other) const;
  static void Swap(double& a, double& b);

  // Each Set form starts from the identity. dz, sz and cz are not used;
  // the scaling leaves 0 in m22.
  void SetTranslation(double dx, double dy, double dz);
  void AddTranslation(double dx, double dy, double dz);
  void SetScaling(double sx, double sy, double sz, double cx, double cy, double cz);
  void AddScaling(double sx, double sy, double sz, double cx, double cy, double cz);
  // By the angle (radians) about the axis through (centre x, centre y, 0);
  // a zero axis changes nothing.
  void SetRotation(double angle, const GDBVertex& centre, double ax, double ay, double az);
  void AddRotation(double angle, const GDBVertex& centre, double ax, double ay, double az);
  // Reflection in the line through a and b in the x-y plane.
  void SetMirror(const GDBVertex& a, const GDBVertex& b);
  // Scales by the factor along the direction of (px, py), keeping fixed
  // the line through (px, py) at right angles to it. Writes M only.
  void SetShear(double factor, double px, double py, double unused);
  // Scaling by (sx, sy) about the origin.
  void AddShear(double sx, double sy, double unused1, double unused2);
  void Transpose();

  // Element-wise and algebraic operations work on M only; I is neither
  // used nor updated (except by MultiplyInverse).
  Mat3D& Add(const Mat3D& a, const Mat3D& b);
  Mat3D& Add(const Mat3D& a, double s);
  Mat3D& Substract(const Mat3D& a, const Mat3D& b);
  Mat3D& Substract(const Mat3D& a, double s);
  Mat3D& Multiply(const Mat3D& a, double s);
  Mat3D& Multiply(const Mat3D& a, const Mat3D& b);
  // I = a.I x b.I
  Mat3D& MultiplyInverse(const Mat3D& a, const Mat3D& b);

  Mat3D& operator+=(const Mat3D& other);
  Mat3D& operator+=(double s);
  Mat3D& operator-=(const Mat3D& other);
  Mat3D& operator-=(double s);
  Mat3D& operator*=(double s);
  Mat3D& operator*=(const Mat3D& other);
  // New matrices, their inverse blocks the identity.
  Mat3D operator+(const Mat3D& other) const;
  Mat3D operator+(double s) const;
  Mat3D operator-(const Mat3D& other) const;
  Mat3D operator-(double s) const;
  Mat3D operator*(double s) const;
  Mat3D& operator++();
  Mat3D& operator--();

  // Maps the point back through the inverse block: (x, y, 0, 1) x I. The
  // argument's z is set to 0.
  GDBVertex Multiply(GDBVertex& v) const;

  int keepInverse;
  int transformSet;
  int initialised;
  double M[4][4];
  double I[4][4];
};

// The product of two matrices' M blocks.
ZYQ_API Mat3D operator*(const Mat3D& a, const Mat3D& b);

// The point transformed in the x-y plane; z is copied as it is.
inline GDBVertex operator*(const GDBVertex& v, const Mat3D& m) {
  return {v.x * m.M[0][0] + v.y * m.M[1][0] + m.M[3][0], v.x * m.M[0][1] + v.y * m.M[1][1] + m.M[3][1], v.z};
}
