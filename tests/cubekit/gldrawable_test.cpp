// Cube geometry, the viewer's camera and the excavated cube's layout,
// without drawing.
#include "cubekit/gldrawable.h"

#include <gtest/gtest.h>

#include <memory>

#include "cbktestutil.h"
#include "cubekit/gl3dexcube.h"
#include "cubekit/glviewer.h"

namespace gldrawable_test {

using cbktest::Traces;

// The refusals use the overload that takes a parent, an origin and three sizes. One zero size is
// enough for a null result, whichever axis it is on.
TEST(GL3DCubeTest, CubesOfNoSizeAreRefusedAndFacesFollowTheTables) {
  const double sizes[][3] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
  for (const auto& s : sizes) EXPECT_EQ(GL3DCube::CreateInstance(nullptr, 0, 0, 0, s[0], s[1], s[2]), nullptr);
  // The first three numbers are the low corner, not the centre, and the last three are sizes. The
  // largest x is therefore 1 + 2 = 3, and the far corner checked below is (1 + 2, 2 + 4, 3 + 6) =
  // (3, 6, 9).
  std::unique_ptr<GL3DCube> cube(GL3DCube::CreateInstance(nullptr, 1, 2, 3, 2, 4, 6));
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->GetExtents()->GetXMax(), 3);
  EXPECT_EQ(cube->GetExtents()->GetZSize(), 6);
  // Face 2 (z = 1 of the unit cube) starts at corner 6 = (1, 1, 1), whose
  // texture coordinate is (1, 0).
  GL3DFace* top = cube->GetFace(2);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetParent(), cube.get());
  double x, y, z, s, t, r, q;
  top->GetVertex(0)->GetCoord(&x, &y, &z);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 6);
  EXPECT_EQ(z, 9);
  top->GetVertex(0)->GetTexCoord(&s, &t, &r, &q);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(q, 1);
  // Face indices run from 0 to 5. Index 6 gives null both when reading and when changing a face.
  EXPECT_EQ(cube->GetFace(6), nullptr);
  EXPECT_EQ(cube->ChangeFace(nullptr, 6), nullptr);

  // Without sizes the factory makes a unit cube centred on the origin, so corner 0 lies at -0.5.
  std::unique_ptr<GL3DCube> unit(GL3DCube::CreateInstance(nullptr));
  unit->GetFace(0)->GetVertex(3)->GetCoord(&x, &y, &z);  // corner 0
  EXPECT_EQ(x, -0.5);
  EXPECT_EQ(z, -0.5);
}

TEST(GL3DFaceTest, VerticesAreChangedRemovedAndTransformed) {
  GL3DFace face(nullptr);
  auto* a = new GL3DVertex(&face, 0, 0, 0);
  auto* b = new GL3DVertex(&face, 1, 0, 0);
  auto* c = new GL3DVertex(&face, 1, 1, 0);
  face.AddVertex(a);
  face.AddVertex(b);
  face.AddVertex(c);
  auto* extra = new GL3DVertex(&face);
  // ChangeVertex replaces an existing entry and never appends. The refusal leaves the three
  // vertices as they were and extra still unplaced, which is why it can be added further down.
  EXPECT_EQ(face.ChangeVertex(extra, 3), nullptr);  // past the last index
  EXPECT_EQ(face.GetVertex(2), c);
  EXPECT_EQ(face.GetVertices()->GetCount(), 3);
  face.RemoveVertex(b);  // the gap closes; b is the caller's again
  EXPECT_EQ(face.GetVertex(1), c);
  EXPECT_EQ(face.GetVertex(2), nullptr);
  // ChangeVertex hands back the vertex it displaced. That one belongs to the caller again and has
  // to be deleted here.
  EXPECT_EQ(face.ChangeVertex(b, 1), c);
  delete c;
  face.AddVertex(extra);
  EXPECT_EQ(face.GetVertex(2), extra);
  face.SetVertexTexCoord(0.5, 1, 0, 1, 0);
  // The first four factors scale s, t, r and q, and the next four are added afterwards: s = 0.5 *
  // 2 + 0.25 = 1.25 and t = 1 * 0.5 + 0.125 = 0.625.
  face.LinearTransformTexCoord(2, 0.5, 1, 1, 0.25, 0.125, 0, 0);
  double s, t, r, q;
  a->GetTexCoord(&s, &t, &r, &q);
  EXPECT_EQ(s, 1.25);
  EXPECT_EQ(t, 0.625);
  EXPECT_EQ(q, 1);
  face.SetVertexTexCoord(9, 9, 9, 9, 7);  // no such vertex: nothing
}

TEST(GL3DViewerTest, ZoomLimitsFollowTheViewport) {
  GL3DExCube cube(2, 1, 1);
  GL3DViewer viewer(&cube, 0, 0, 400, 300, 0.6);
  EXPECT_NEAR(viewer.GetMaxZoomLevel(), 426.67, 0.005);
  EXPECT_NEAR(viewer.GetMinZoomLevel(), 0.0533, 0.00005);
  EXPECT_NEAR(viewer.Get100PercentZoom(), 3.33, 0.005);
  EXPECT_EQ(viewer.GetMaxExtents(), 2);
  // A second argument of 0 sets the level and 1 multiplies the current one. 50 * 10 = 500 is over
  // the maximum and stops at 426.67, and a level of 0 is raised to the minimum, 16 / 300.
  viewer.Zoom(50, 0);
  viewer.Zoom(10, 1);
  EXPECT_NEAR(viewer.GetZoom(), 426.67, 0.005);
  viewer.Zoom(0, 0);
  EXPECT_NEAR(viewer.GetZoom(), 16.0 / 300, 1e-12);
  // Wider than high: the width takes the aspect.
  viewer.Zoom(1, 0);
  double l, r, b, t, n, f;
  viewer.GetProjection(&l, &r, &b, &t, &n, &f);
  EXPECT_NEAR(r - l, 2.0 * 400 / 300, 1e-12);
  EXPECT_NEAR(t - b, 2.0, 1e-12);
  EXPECT_EQ(n, -4);
  EXPECT_EQ(f, 4);
}

TEST(GL3DViewerTest, RotationAndTranslationStayPendingUntilFinalized) {
  GL3DExCube cube;
  GL3DViewer viewer(&cube, 0, 0, 100, 100, 0.6);
  viewer.Rotate(350, 0);
  viewer.FinalizeRotation();
  // 350 + 20 wraps to 10, and the pending part is kept as the difference from the finalized angle:
  // 10 - 350 = -340. GetRotate already includes the pending part, so finalizing leaves its answer
  // at 10.
  viewer.Rotate(20, 0);
  double a, b, pa;
  viewer.GetPendingRotate(&pa, nullptr);
  EXPECT_EQ(pa, -340);
  viewer.GetRotate(&a, &b);
  EXPECT_EQ(a, 10);
  viewer.FinalizeRotation();
  viewer.GetRotate(&a, &b);
  EXPECT_EQ(a, 10);
  viewer.Rotate(0, -30);
  viewer.CancelRotation();
  viewer.GetRotate(&a, &b);
  EXPECT_EQ(b, 0);

  viewer.Translate(1, 2, 3);
  viewer.FinalizeTranslation();
  viewer.Translate(5, 5, 5);
  viewer.CancelTranslation();
  double x, y, z;
  viewer.GetTranslate(&x, &y, &z);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(z, 3);
}

TEST(GL3DExCubeTest, GeometryExcavationAndFlips) {
  GL3DExCube cube(2, 1, 1);
  double x, y, z;
  cube.GetOrigin(&x, &y, &z);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -0.5);
  EXPECT_EQ(z, -0.5);
  EXPECT_STREQ(cube.GetClassName(), "GL3DExcCube");

  GL3DExCube tall(1, 2, 1);
  // The depth is given as a share of the cube's size. Plane 0 cuts along y, so half of a height of
  // 2 reads back as 1.0 from GetYExcavate and as 0.5 from GetExcavate.
  tall.Excavate(0, 0.5);
  EXPECT_EQ(tall.GetYExcavate(), 1.0);
  EXPECT_EQ(tall.GetExcavate(0), 0.5);
  Traces traces;
  tall.Excavate(3, 0.5);
  EXPECT_TRUE(traces.Has("Illegal value specified for nExcavatePlane 3\n"));
  EXPECT_EQ(tall.GetFlip(7), 0);
  EXPECT_TRUE(traces.Has("Illegal value specified for nFlipPlane 7\n"));

  EXPECT_EQ(cube.GetExcavatedCube(), 5);
  for (int plane = 0; plane < 3; ++plane) cube.Flip(plane);
  EXPECT_EQ(cube.GetExcavatedCube(), 3);
  EXPECT_EQ(cube.GetXFlip() + cube.GetYFlip() + cube.GetZFlip(), 3);
  EXPECT_EQ(cube.GetXNeighborCube(8), nullptr);
}

TEST(GLRubberBandTest, TheMovingCornerStaysInTheViewport) {
  GLRubberBand band(0, 0, 400, 300);
  // Both ends of the viewport are allowed positions: 500 is cut to 400 and 301 to 300, not to 399
  // and 299.
  struct Case {
    int x, y, ex, ey;
  } cases[] = {{500, -20, 400, 0}, {-5, 301, 0, 300}, {120, 80, 120, 80}};
  for (const Case& c : cases) {
    band.SetMovingVertex(c.x, c.y);
    int x, y;
    band.GetMovingVertex(&x, &y);
    EXPECT_EQ(x, c.ex);
    EXPECT_EQ(y, c.ey);
  }
  band.SetAnchorVertex(-50, 900);  // the anchor is not clamped
  int ax, ay;
  band.GetAnchorVertex(&ax, &ay);
  EXPECT_EQ(ax, -50);
  EXPECT_EQ(ay, 900);
  EXPECT_FALSE(band.IsDisplayed());
  band.Update(120, 80);
  EXPECT_TRUE(band.IsDisplayed());
}

}  // namespace gldrawable_test
