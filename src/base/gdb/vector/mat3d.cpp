// The matrix operations on 4 x 4 blocks: identity, translation, scaling, rotation about an axis, mirroring, shear,
// arithmetic and products, each keeping the inverse block in step when asked to.
#include "base/gdb/vector/mat3d.h"

#include <cmath>
#include <cstring>

namespace {

typedef double Block[4][4];

void Identity(Block b) {
  std::memset(b, 0, sizeof(Block));
  for (int i = 0; i < 4; ++i) b[i][i] = 1.0;
}

// r = a x b; r may be a or b.
void Product(const Block a, const Block b, Block r) {
  Block t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
  std::memcpy(r, t, sizeof(Block));
}

void Scaling(double sx, double sy, double cx, double cy, Block t) {
  std::memset(t, 0, sizeof(Block));
  t[0][0] = sx;
  t[1][1] = sy;
  // This offset keeps the centre fixed: with sx = 2 and cx = 3 it is -3, so x = 3 stays 3 and x =
  // 5 becomes 7.
  t[3][0] = (1 - sx) * cx;
  t[3][1] = (1 - sy) * cy;
  t[3][3] = 1.0;
}

// Rotation by the angle about the unit axis u through (px, py, 0).
void Rotation(double angle, const double u[3], double px, double py, Block t) {
  // The axis-angle formula, laid out for row vectors. About the z axis t[0][1] is s and t[1][0] is
  // -s, so a positive angle turns +x toward +y.
  double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  t[0][0] = c + u[0] * u[0] * k;
  t[0][1] = u[0] * u[1] * k + u[2] * s;
  t[0][2] = u[0] * u[2] * k - u[1] * s;
  t[1][0] = u[0] * u[1] * k - u[2] * s;
  t[1][1] = c + u[1] * u[1] * k;
  t[1][2] = u[1] * u[2] * k + u[0] * s;
  t[2][0] = u[0] * u[2] * k + u[1] * s;
  t[2][1] = u[1] * u[2] * k - u[0] * s;
  t[2][2] = c + u[2] * u[2] * k;
  t[0][3] = t[1][3] = t[2][3] = 0.0;
  t[3][3] = 1.0;
  // The centre stays where it is.
  t[3][0] = px - (px * t[0][0] + py * t[1][0]);
  t[3][1] = py - (px * t[0][1] + py * t[1][1]);
  t[3][2] = -(px * t[0][2] + py * t[1][2]);
}

// Each result depends on the element at its own place, so r may be a itself; the compound
// operators rely on that.
template <class F>
void EachElement(Block r, const Block a, F f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[i][j] = f(a[i][j], i, j);
}

}  // namespace

// Without initialise both blocks stay all zero, which is not the identity. A Set function for
// translation, scaling or rotation starts from the identity and makes such a matrix usable.
Mat3D::Mat3D(int initialise, int keepInverse) : keepInverse(keepInverse), transformSet(0), initialised(0) {
  std::memset(M, 0, sizeof M);
  std::memset(I, 0, sizeof I);
  if (initialise) {
    transformSet = initialised = 1;
    SetIdentity();
  }
}

Mat3D::Mat3D(double m00, double m01, double m02, double m03, double m10, double m11, double m12, double m13, double m20,
             double m21, double m22, double m23, double m30, double m31, double m32, double m33)
    : keepInverse(1), transformSet(1), initialised(1) {
  const double values[16] = {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33};
  std::memcpy(M, values, sizeof M);
  Identity(I);
}

// The copy keeps its inverse from now on, whatever the source's keepInverse says.
Mat3D::Mat3D(const Mat3D& other) : keepInverse(1), transformSet(1), initialised(1) {
  std::memcpy(M, other.M, sizeof M);
  std::memcpy(I, other.I, sizeof I);
}

// The three flags keep their values; the two blocks alone are taken over. memmove allows
// self-assignment, where memcpy would get overlapping blocks.
Mat3D& Mat3D::operator=(const Mat3D& other) {
  std::memmove(M, other.M, sizeof M);
  std::memmove(I, other.I, sizeof I);
  return *this;
}

void Mat3D::SetIdentity() {
  Identity(M);
  Identity(I);
}

int Mat3D::IsIdentity() const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!(std::fabs(M[i][j] - (i == j ? 1.0 : 0.0)) < 1e-9)) return 0;
  return 1;
}

// Compares M alone; two equal matrices may hold different inverse blocks.
int Mat3D::operator==(const Mat3D& other) const {
  if (this == &other) return 1;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!(std::fabs(M[i][j] - other.M[i][j]) < 1e-9)) return 0;
  return 1;
}

void Mat3D::Swap(double& a, double& b) {
  double t = a;
  a = b;
  b = t;
}

void Mat3D::SetTranslation(double dx, double dy, double dz) {
  SetIdentity();
  AddTranslation(dx, dy, dz);
}

// The z shift is ignored.
void Mat3D::AddTranslation(double dx, double dy, double /*dz*/) {
  if (keepInverse) {
    Block t;
    Identity(t);
    t[3][0] = -dx;
    // Undoing M x T takes T^-1 first and then the old inverse, hence t on the left.
    t[3][1] = -dy;
    Product(t, I, I);
  }
  // Adding to the fourth row equals the product M x T as long as the last column of M is 0 0 0 1.
  M[3][0] += dx;
  M[3][1] += dy;
  transformSet = 1;
}

void Mat3D::SetScaling(double sx, double sy, double sz, double cx, double cy, double cz) {
  SetIdentity();
  AddScaling(sx, sy, sz, cx, cy, cz);
}

void Mat3D::AddScaling(double sx, double sy, double /*sz*/, double cx, double cy, double /*cz*/) {
  Block t;
  if (keepInverse) {
    // The inverse has the same centre and reciprocal factors, so sx and sy must not be 0 when the
    // inverse is kept.
    Scaling(1 / sx, 1 / sy, cx, cy, t);
    Product(t, I, I);
  }
  Scaling(sx, sy, cx, cy, t);
  Product(M, t, M);
  transformSet = 1;
}

void Mat3D::SetRotation(double angle, const GDBVertex& centre, double ax, double ay, double az) {
  SetIdentity();
  AddRotation(angle, centre, ax, ay, az);
}

void Mat3D::AddRotation(double angle, const GDBVertex& centre, double ax, double ay, double az) {
  double length = std::sqrt(ax * ax + ay * ay + az * az);
  if (std::fabs(length) < 1e-9) return;
  const double u[3] = {ax / length, ay / length, az / length};
  Block t;
  if (keepInverse) {
    // Turning back by the same angle about the same axis and centre is the inverse, so no general
    // inversion is needed. The centre's z plays no part.
    Rotation(-angle, u, centre.x, centre.y, t);
    Product(t, I, I);
  }
  Rotation(angle, u, centre.x, centre.y, t);
  Product(M, t, M);
  transformSet = 1;
}

void Mat3D::SetMirror(const GDBVertex& a, const GDBVertex& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  // The axis-parallel cases set the last column and, with keepInverse,
  // the inverse block; the reflection itself is written below in every
  // case.
  if (std::fabs(dx) < 1e-9)
    SetScaling(-1, std::fabs(dy) < 1e-9 ? -1 : 1, 0, a.x, a.y, 0);
  else if (std::fabs(dy) < 1e-9)
    SetScaling(1, -1, 0, a.x, a.y, 0);
  // (c, s) is the unit normal of the line a-b, and the reflection is the identity minus twice the
  // normal's product with itself. For the line x = 3 with b above a, c = 1, s = 0 and d = 6, so
  // M[0][0] = -1 and x = 1 goes to -1 + 6 = 5.
  double theta = std::atan2(-dx, dy), c = std::cos(theta), s = std::sin(theta);
  double d = 2 * (s * b.y + c * b.x);
  M[0][0] = 1 - 2 * c * c;
  M[0][1] = M[1][0] = -2 * c * s;
  M[1][1] = 1 - 2 * s * s;
  M[0][2] = M[1][2] = M[2][0] = M[2][1] = M[0][3] = M[3][2] = 0.0;
  M[2][2] = 1.0;
  M[3][0] = d * c;
  M[3][1] = d * s;
}

void Mat3D::SetShear(double factor, double px, double py, double /*unused*/) {
  double length = std::sqrt(px * px + py * py);
  if (std::fabs(length) < 1e-9) return;
  const double n[3] = {px / length, py / length, 0.0};
  // Distances along the direction n are multiplied by the factor, while the point (px, py) stays
  // put. With factor 0.5 and the point (2, 0), M[0][0] = 0.5 and M[3][0] = 0.5 * 2 = 1, so x = 6
  // becomes 4 and x = 2 stays 2.
  double k = 1 - factor;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M[i][j] = (i == j ? 1.0 : 0.0) - k * n[i] * n[j];
  M[0][3] = M[1][3] = M[2][3] = 0.0;
  M[3][3] = 1.0;
  for (int j = 0; j < 3; ++j) M[3][j] = k * length * n[j];
}

void Mat3D::AddShear(double sx, double sy, double /*unused1*/, double /*unused2*/) {
  Block t;
  // The centre is the origin, so this step brings no translation of its own.
  Scaling(sx, sy, 0, 0, t);
  Product(M, t, M);
  // The inverse of M x S is S^-1 x I, as for every other transform; the
  // other order would map points back to the wrong place once M holds a
  // translation or rotation.
  if (keepInverse) {
    Scaling(1 / sx, 1 / sy, 0, 0, t);
    Product(t, I, I);
  }
}

void Mat3D::Transpose() {
  // Starting at i + 1 swaps each pair once; a full inner loop would swap it back.
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) Swap(M[i][j], M[j][i]);
}

Mat3D& Mat3D::Add(const Mat3D& a, const Mat3D& b) {
  EachElement(M, a.M, [&](double v, int i, int j) { return v + b.M[i][j]; });
  return *this;
}

Mat3D& Mat3D::Add(const Mat3D& a, double s) {
  EachElement(M, a.M, [&](double v, int, int) { return v + s; });
  return *this;
}

Mat3D& Mat3D::Substract(const Mat3D& a, const Mat3D& b) {
  EachElement(M, a.M, [&](double v, int i, int j) { return v - b.M[i][j]; });
  return *this;
}

Mat3D& Mat3D::Substract(const Mat3D& a, double s) {
  EachElement(M, a.M, [&](double v, int, int) { return v - s; });
  return *this;
}

Mat3D& Mat3D::Multiply(const Mat3D& a, double s) {
  EachElement(M, a.M, [&](double v, int, int) { return v * s; });
  return *this;
}

Mat3D& Mat3D::Multiply(const Mat3D& a, const Mat3D& b) {
  Product(a.M, b.M, M);  // the product goes through a copy
  return *this;
}

// The inverse of A x B is B^-1 x A^-1, so the block that matches Multiply(a, b) comes from
// MultiplyInverse(b, a).
Mat3D& Mat3D::MultiplyInverse(const Mat3D& a, const Mat3D& b) {
  Product(a.I, b.I, I);
  return *this;
}

Mat3D& Mat3D::operator+=(const Mat3D& other) { return Add(*this, other); }
Mat3D& Mat3D::operator+=(double s) { return Add(*this, s); }
Mat3D& Mat3D::operator-=(const Mat3D& other) { return Substract(*this, other); }
Mat3D& Mat3D::operator-=(double s) { return Substract(*this, s); }
Mat3D& Mat3D::operator*=(double s) { return Multiply(*this, s); }
// The other matrix is on the right, so it takes effect after what M already does.
Mat3D& Mat3D::operator*=(const Mat3D& other) { return Multiply(*this, other); }

namespace {

// A new matrix of the sixteen values (its inverse block the identity).
Mat3D Fresh(const Block m) {
  return Mat3D(m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1], m[2][2],
               m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]);
}

// The operators built on this leave their operand alone, and the result's inverse block is the
// identity rather than a combination of the operands' blocks.
template <class F>
Mat3D Combined(const Mat3D& a, F f) {
  Block r;
  EachElement(r, a.M, f);
  return Fresh(r);
}

}  // namespace

Mat3D Mat3D::operator+(const Mat3D& o) const {
  return Combined(*this, [&](double v, int i, int j) { return v + o.M[i][j]; });
}
Mat3D Mat3D::operator+(double s) const {
  return Combined(*this, [&](double v, int, int) { return v + s; });
}
Mat3D Mat3D::operator-(const Mat3D& o) const {
  return Combined(*this, [&](double v, int i, int j) { return v - o.M[i][j]; });
}
Mat3D Mat3D::operator-(double s) const {
  return Combined(*this, [&](double v, int, int) { return v - s; });
}
Mat3D Mat3D::operator*(double s) const {
  return Combined(*this, [&](double v, int, int) { return v * s; });
}

// Adds 1 to all sixteen elements, the last column included.
Mat3D& Mat3D::operator++() { return Add(*this, 1.0); }
Mat3D& Mat3D::operator--() { return Substract(*this, 1.0); }

// Takes x and y through I, that is, back through the transform. The incoming z is not used, and
// the caller's vertex has its z set to 0. With M a translation by (5, 0) and its inverse kept, (7,
// 1) gives (2, 1).
GDBVertex Mat3D::Multiply(GDBVertex& v) const {
  GDBVertex r = {v.x * I[0][0] + v.y * I[1][0] + I[3][0], v.x * I[0][1] + v.y * I[1][1] + I[3][1],
                 v.x * I[0][2] + v.y * I[1][2] + I[3][2]};
  v.z = 0.0;
  return r;
}

// Here a applies first. The result has the identity as its inverse block, so Multiply with a
// vertex would return x and y unchanged.
Mat3D operator*(const Mat3D& a, const Mat3D& b) {
  Block r;
  Product(a.M, b.M, r);
  return Fresh(r);
}
