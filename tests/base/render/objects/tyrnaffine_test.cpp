/*
 * Checks a 2D affine transform whose six values a to f map x to a*x + b*y + c and y to d*x + e*y +
 * f. The tests set or combine matrices, then send single points through Forward and Back, so the
 * matrix and its stored inverse are both exercised. An EventLog attached after the setup counts
 * change events, which shows which calls notify watchers and which stay silent. Further tests
 * cover refused singular matrices, the equality tolerance, and a round trip through a serialized
 * tree.
 */
#include "base/render/objects/tyrnaffine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/low/imperror.h"
#include "base/render/objects/tyrnevents.h"
#include "base/xom/parsetree.h"
#include "render_testutil.h"

namespace tyrnaffine_test {

using rendertest::EventLog;

namespace {

// Lets unique_ptr end these objects through DestroyNow instead of delete, also when an assertion
// leaves a test early.
struct Destroyer {
  void operator()(TYRNObject* o) const { o->DestroyNow(); }
};
using AffinePtr = std::unique_ptr<TYRNAffineTransform, Destroyer>;

// The null parent leaves the returned pointer as the one that must destroy the object.
AffinePtr NewAffine(const char* name) { return AffinePtr(new TYRNAffineTransform(nullptr, name)); }

// Transform works in place, so the inputs are first copied to the outputs. A failed ASSERT here
// leaves just this helper, and the calling test goes on.
void Forward(const TYRNAffineTransform* t, double x, double y, double* ox, double* oy) {
  *ox = x;
  *oy = y;
  ASSERT_EQ(t->Transform(ox, oy, 1), 1);
}

void Back(const TYRNAffineTransform* t, double x, double y, double* ox, double* oy) {
  *ox = x;
  *oy = y;
  ASSERT_EQ(t->InverseTransform(ox, oy, 1), 1);
}

}  // namespace

TEST(TYRNAffineTransform, InverseIsPrecomputedAndUnchangedValuesSendNothing) {
  AffinePtr t = NewAffine("T");
  EXPECT_EQ(t->IsIdentity(), 1);
  EventLog log;
  log.Watch(t.get());
  t->SetTransform(2, 0, 10, 0, 4, 20);
  // Repeating the same six values must not send a second event, hence the count of one below.
  t->SetTransform(2, 0, 10, 0, 4, 20);
  EXPECT_EQ(log.Count("T:711"), 1);
  double x, y;
  // The inverse (0.5, 0, -5, 0, 0.25, -5).
  Back(t.get(), 0, 0, &x, &y);
  EXPECT_DOUBLE_EQ(x, -5);
  EXPECT_DOUBLE_EQ(y, -5);
  // With the inverse above, 0.5 * 12 - 5 = 1 and 0.25 * 24 - 5 = 1.
  Back(t.get(), 12, 24, &x, &y);
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 1);
  Forward(t.get(), 1, 1, &x, &y);
  EXPECT_DOUBLE_EQ(x, 12);
  EXPECT_DOUBLE_EQ(y, 24);

  // Arrays: a count of 0 or a null array change nothing.
  double xs[1] = {7}, ys[1] = {8};
  EXPECT_EQ(t->Transform(xs, ys, 0), 0);
  EXPECT_EQ(t->Transform(nullptr, ys, 1), 0);
  EXPECT_EQ(t->InverseTransform(xs, nullptr, 1), 0);
  EXPECT_EQ(xs[0], 7);
  EXPECT_EQ(ys[0], 8);

  // The identity comes back without an event.
  log.Clear();
  // The matrix does change here, yet no event is sent, so a watcher cannot rely on events to learn
  // of a reset.
  t->SetToIdentity();
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(t->IsIdentity(), 1);
  // The inverse must be reset too: the old one would turn x = 3 into -3.5.
  Back(t.get(), 3, 4, &x, &y);
  EXPECT_DOUBLE_EQ(x, 3);
}

TEST(TYRNAffineTransform, SingularMatricesAndZeroScalesAreRefused) {
  AffinePtr t = NewAffine("T");
  t->SetTransform(2, 0, 10, 0, 4, 20);
  EventLog log;
  log.Watch(t.get());
  // The determinant is 1 * 4 - 2 * 2 = 0, so no inverse exists and the call ends in a trapped
  // error.
  EXPECT_EQ(IMPTrap([&] { t->SetTransform(1, 2, 0, 2, 4, 0); }), 0);
  EXPECT_EQ(IMPTrap([&] { t->Scale(0, 1); }), 0);
  EXPECT_EQ(IMPTrap([&] { t->Cumulate(0, 0, 0, 0, 0, 0); }), 0);
  EXPECT_TRUE(log.entries.empty());
  double a, b, c, d, e, f;
  // A refused call must leave the matrix as it was, and the lookup through Back shows the same for
  // the inverse.
  t->GetTransform(&a, &b, &c, &d, &e, &f);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(c, 10);
  EXPECT_EQ(e, 4);
  double x, y;
  Back(t.get(), 12, 24, &x, &y);
  EXPECT_DOUBLE_EQ(x, 1);
  // A singular factory leaves no object behind.
  TYRNAffineTransform* shear = nullptr;
  // Shearing by 1 on both axes gives rows (1, 1) and (1, 1), whose determinant is 0.
  EXPECT_EQ(IMPTrap([&] { shear = TYRNAffineTransform::GetShearInstance(1, 1); }), 0);
  EXPECT_EQ(shear, nullptr);
  EXPECT_EQ(GetTYRNRegistry()->GetMatchingObject("Shear matrix", nullptr), nullptr);
  // The six-value constructor takes a singular matrix without complaint.
  AffinePtr flat(new TYRNAffineTransform(nullptr, "Flat", 0, 0, 1, 0, 0, 2));
  Back(flat.get(), 5, 6, &x, &y);
  EXPECT_DOUBLE_EQ(x, 5) << "the identity's inverse stays";
}

TEST(TYRNAffineTransform, ScaleTranslateAndComposition) {
  AffinePtr t = NewAffine("T");
  t->SetTransform(1, 0, 10, 0, 1, 20);
  EventLog log;
  log.Watch(t.get());
  // Scale multiplies the linear part and keeps the translation at (10, 20), so points are scaled
  // before they are moved.
  t->Scale(2, 3);
  EXPECT_EQ(t->GetScaleX(), 2);
  EXPECT_EQ(t->GetScaleY(), 3);
  EXPECT_EQ(t->GetTranslateX(), 10);
  EXPECT_EQ(t->GetTranslateY(), 20);
  t->Scale(1, 1);
  EXPECT_EQ(log.Count("T:711"), 1);
  t->Translate(5, 0);
  EXPECT_EQ(t->GetTranslateX(), 15);
  EXPECT_EQ(log.Count("T:711"), 2);
  t->Translate(0, 0);
  EXPECT_EQ(log.Count("T:711"), 2);
  double x, y;
  // Forward, (1, 1) becomes 2 * 1 + 15 = 17 and 3 * 1 + 20 = 23, so the inverse has followed both
  // changes.
  Back(t.get(), 17, 23, &x, &y);
  EXPECT_NEAR(x, 1, 1e-12);
  EXPECT_NEAR(y, 1, 1e-12);

  // Cumulate applies this transform after the other one.
  AffinePtr c = NewAffine("C");
  c->SetTransform(1, 0, 100, 0, 1, 0);
  AffinePtr scale(TYRNAffineTransform::GetScaleInstance(2, 2));
  EXPECT_STREQ(scale->GetNameRef(), "Scale matrix");
  EXPECT_EQ(scale->GetParent(), nullptr);
  // The point (1, 1) is scaled to (2, 2) and then shifted to (102, 2); the opposite order would
  // give x = 202.
  c->Cumulate(scale.get());
  Forward(c.get(), 1, 1, &x, &y);
  EXPECT_DOUBLE_EQ(x, 102);
  EXPECT_DOUBLE_EQ(y, 2);
  EXPECT_EQ(c->Cumulate(static_cast<const TYRNAffineTransform*>(nullptr)), 0);

  // A quarter turn about the origin and about (1, 1).
  AffinePtr r = NewAffine("R");
  // A positive angle turns the x axis towards the y axis, so (1, 0) goes to (0, 1).
  r->Rotate(M_PI / 2);
  Forward(r.get(), 1, 0, &x, &y);
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, 1, 1e-12);
  AffinePtr about(TYRNAffineTransform::GetRotatedInstance(M_PI / 2, 1, 1));
  // Seen from the centre (1, 1) the point lies at (1, 0), turns to (0, 1), and so lands on (1, 2).
  Forward(about.get(), 2, 1, &x, &y);
  EXPECT_NEAR(x, 1, 1e-12);
  EXPECT_NEAR(y, 2, 1e-12);
  EXPECT_EQ(GetTYRNRegistry()->GetMatchingObject("Rotated matrix", nullptr), about.get())
      << "the temporary of Rotate is gone";
}

TEST(TYRNAffineTransform, EqualityToleranceAndClone) {
  AffinePtr a = NewAffine("A");
  a->SetTransform(1, 0, 10, 0, 1, 20);
  // The offsets 5e-10 and 2e-9 lie on either side of the tolerance, so the first still counts as
  // equal and the second does not.
  AffinePtr b(new TYRNAffineTransform(nullptr, "B", 1, 0, 10 + 5e-10, 0, 1, 20));
  AffinePtr c(new TYRNAffineTransform(nullptr, "C", 1, 0, 10 + 2e-9, 0, 1, 20));
  EXPECT_EQ(a->IsEqual(b.get()), 1);
  EXPECT_EQ(a->IsEqual(c.get()), 0);
  EXPECT_EQ(a->IsEqual(nullptr), 0);
  AffinePtr copy(a->Clone(nullptr, "Copy"));
  EXPECT_EQ(copy->IsEqual(a.get()), 1);
  AffinePtr fromOther(new TYRNAffineTransform(nullptr, "FromOther", a.get()));
  EXPECT_EQ(fromOther->IsEqual(a.get()), 1);
  AffinePtr fromNull(new TYRNAffineTransform(nullptr, "FromNull", static_cast<const TYRNAffineTransform*>(nullptr)));
  EXPECT_EQ(fromNull->IsIdentity(), 1);
}

TEST(TYRNAffineTransform, StoresSixNamedCoefficientsAndReadsThemBack) {
  TYRNObject* root = new TYRNObject(nullptr, "AffineRoot");
  TYRNAffineTransform* t = new TYRNAffineTransform(root, "T");
  // Six different values make any swapped coefficient show up in the stored names.
  t->SetTransform(2, 0.5, 10, -0.25, -3, 20);
  std::unique_ptr<PTNSubTree> tree(t->SerializeTree());
  ASSERT_NE(tree, nullptr);
  const auto* info = static_cast<const PTNSubTree*>(tree->GetChild("InstanceInfo"));
  ASSERT_NE(info, nullptr);
  // The stored order differs from SetTransform's: A1 is the x translation, followed by the x and y
  // factors, and the B values follow the same pattern for y.
  EXPECT_EQ(info->GetChildAsDouble("A1"), 10);
  EXPECT_EQ(info->GetChildAsDouble("A2"), 2);
  EXPECT_EQ(info->GetChildAsDouble("A3"), 0.5);
  EXPECT_EQ(info->GetChildAsDouble("B1"), 20);
  EXPECT_EQ(info->GetChildAsDouble("B2"), -0.25);
  EXPECT_EQ(info->GetChildAsDouble("B3"), -3);
  EXPECT_EQ(info->GetChildren().GetCount(), 6) << "only the coefficients";

  TYRNObject* other = new TYRNObject(nullptr, "OtherRoot");
  TYRNObject* back = GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), other);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetParent(), other);
  EXPECT_STREQ(back->GetNameRef(), "T");
  EXPECT_EQ(static_cast<TYRNAffineTransform*>(back)->IsEqual(t), 1);

  // A stored singular matrix is refused and leaves nothing behind.
  static_cast<PTNDouble*>(const_cast<PTNSubTree*>(info)->GetChild("A2"))->SetValue(0);
  // Both factors must be zero: with A2 alone cleared, the determinant would be 0 * -3 - 0.5 *
  // -0.25 = 0.125 and the matrix still invertible.
  static_cast<PTNDouble*>(const_cast<PTNSubTree*>(info)->GetChild("A3"))->SetValue(0);
  EXPECT_EQ(GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), other), nullptr);
  // The one child is the transform recreated earlier, so the refused attempt added none.
  EXPECT_EQ(other->GetChildCount(), 1);
  root->DestroyNow();
  other->DestroyNow();
}

}  // namespace tyrnaffine_test
