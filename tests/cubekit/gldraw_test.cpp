// The cube as OpenGL draws it: the top face's slice where the pixels say,
// the excavated corner, the rubber band's exclusive-or drawing and the
// conversions, read back from a real context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "cbkgl.h"
#include "cbktestutil.h"
#include "cubekit/gl3dexcube.h"
#include "cubekit/glviewer.h"

namespace gldraw_test {

using cbktest::FakeProvider;

// Every case of this program finds the plug-in: the first look for it is
// the only one.
const int kPlugInFolder = setenv("ZYQGROUP", ZYQ_TEST_SHARE, 0);

class GLDrawTest : public GLCase {
 protected:
  // A 2 x 2 x 3 cube of grey values 0, 1, 2, 3 (times 85) on the first band,
  // seen from the top.
  void Build() {
    data_ = std::make_unique<FakeProvider>(1, 2, 2, 3, [](int x, int y, int z) { return z == 0 ? x + 2 * y : 3; });
    texture_ = std::make_unique<GLRGBTexSrc>(data_.get());
    cube_ = std::make_unique<GL3DExCube>(2, 2, 1);
    auto* extents = new GLTexExtents(GL_RGB, 0, 2);
    extents->AddDataExtents(new GLDataExtents(0, 2, 0, 2, 0, 3, 1, 1, 1), 0);
    cube_->SetExCubeTexProvider(texture_.get());
    cube_->SetExCubeTexExtents(extents);
    cube_->ShowImageLayer(0);
    cube_->SetTextureMapped(1);
    cube_->SetFrontPolygonMode(GL_FILL);
    cube_->SetBackPolygonMode(GL_FILL);
    viewer_ = std::make_unique<GL3DViewer>(cube_.get(), 0, 0, kWidth, kHeight, 1.0);
  }
  void Frame() {
    gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    viewer_->Display();
    gl_->glFlush();
  }

  std::unique_ptr<FakeProvider> data_;
  std::unique_ptr<GLRGBTexSrc> texture_;
  std::unique_ptr<GL3DExCube> cube_;
  std::unique_ptr<GL3DViewer> viewer_;
};

// Rows of a two-pixel texture are six bytes: read at the default alignment
// of four, the second row would start two bytes late.
TEST_F(GLDrawTest, TheFirstFrameShowsTheTopSliceWithColumnsLeftAndRowsDown) {
  Build();
  gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  Frame();
  struct Case {
    int x, y;
    uint32_t rgb;
  } cases[] = {
      {16, 48, 0x000000},  // column 0, row 0: top left
      {48, 48, 0x555555},  // column 1, row 0
      {16, 16, 0xaaaaaa},  // column 0, row 1: bottom left
      {48, 16, 0xffffff},
  };
  for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.rgb) << c.x << ", " << c.y;
}

TEST_F(GLDrawTest, AnExcavatedCornerShowsTheCutSlice) {
  Build();
  // Cut half into x and y and one band deep: the top left corner (low x,
  // high y, the excavated sub-cube 5) seen from above shows band 1 (all 3,
  // white) where the first band's column 0, row 0 was black.
  cube_->Excavate(1, 0.5);
  cube_->Excavate(0, 0.5);
  cube_->Excavate(2, 1.0 / 3);
  Frame();
  EXPECT_EQ(Pixel(16, 48), 0xffffffu);
  EXPECT_EQ(Pixel(48, 48), 0x555555u);
  EXPECT_EQ(Pixel(16, 16), 0xaaaaaau);
  EXPECT_EQ(cube_->GetExcavatedCube(), 5);
  ASSERT_NE(cube_->GetCube(5), nullptr);
  EXPECT_FALSE(cube_->GetCube(5)->IsVisible());
  unsigned hits[64];
  int n = viewer_->Picking(16, 48, 2, 2, hits, 64);
  EXPECT_GT(n, 0);
}

TEST_F(GLDrawTest, TheRubberBandDrawnTwiceLeavesTheFrontBufferAsItWas) {
  Build();
  Frame();
  gl_->glDrawBuffer(GL_FRONT);
  auto before = All(GL_FRONT);
  {
    GLRubberBand band(0, 0, kWidth, kHeight, 10, 10);
    band.SetColor(1, 1, 1, 1);
    band.Update(40, 30);
    EXPECT_TRUE(band.IsDisplayed());
    auto shown = All(GL_FRONT);
    EXPECT_NE(shown, before);
    band.Draw();
    EXPECT_EQ(All(GL_FRONT), before);
    band.Draw();
  }
  // Destroying a shown band takes it off.
  EXPECT_EQ(All(GL_FRONT), before);
}

TEST_F(GLDrawTest, ViewToModelUndoesModelToViewWithATranslation) {
  Build();
  viewer_->Rotate(30, 60);
  viewer_->FinalizeRotation();
  viewer_->Translate(0.25, -0.5, 0.75);
  viewer_->FinalizeTranslation();
  const double p[3] = {0.3, -0.2, 0.9};
  double v[3], back[3];
  viewer_->ModelToView(p[0], p[1], p[2], &v[0], &v[1], &v[2]);
  viewer_->ViewToModel(v[0], v[1], v[2], &back[0], &back[1], &back[2]);
  // OpenGL keeps its matrices in single precision.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], p[k], 1e-6) << k;
  // The window conversions are each other's inverse too.
  double w[3], m[3];
  viewer_->ModelToWindow(p[0], p[1], p[2], &w[0], &w[1], &w[2]);
  viewer_->WindowToModel(w[0], w[1], w[2], &m[0], &m[1], &m[2]);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[k], p[k], 1e-6) << k;
}

}  // namespace gldraw_test
