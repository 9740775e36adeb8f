// The OpenGL view formats: their estimates for a 512 x 512 view, an export
// of the cube viewer's view at its pixmap's full size read by an outside
// reader, and the refusals that write no file.
#include "cv/printing/glexport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "cubekit/glviewer.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/rastertools/cubeviewer.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/glpixmap.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/opengl.h"
#include "wux/window.h"

namespace glexport_test {

namespace {

// Null has several causes: the image did not start, the action is not registered, or the layer has
// no child of that name and type. Callers therefore assert on the result before using it. The
// child is looked up only after the program has settled.
TYRNCubeViewer* OpenCube(const TempDir& dir) {
  TYRNMapRGBLayer* layer = programstart::StartOnNewImage(dir, 120, 90, 3);
  if (!layer) return nullptr;
  if (TYRNAction* action = FindAction("CubeViewer")) action->Invoke(layer, 0, nullptr);
  programstart::Settle();
  return dynamic_cast<TYRNCubeViewer*>(layer->GetNamedChild("TYRNCubeViewer"));
}

}  // namespace

TEST(GLViewExport, EstimatesOfA512ViewAndNoFileWithoutAView) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNCubeViewer* viewer = OpenCube(dir);
    ASSERT_NE(viewer, nullptr);
    WUXWindow* parent = viewer->GetWindow();
    auto* pixmap = new WUXGLPixmap(parent, "EstimateGL", wuxXSize, 512, wuxYSize, 512, wuxEnd);
    // The null view is deliberate: estimates need only the pixmap's size, while the exports
    // further down must refuse for want of a view.
    auto* bmp = new TKVExportGLBMP(parent, nullptr, pixmap);
    auto* jpeg = new TKVExportGLJPEG(parent, nullptr, pixmap);
    auto* tiff = new TKVExportGLTIFF(parent, nullptr, pixmap);
    bmp->UpdateEstimate();
    // 512 x 512 pixels at 3 bytes are 786432 bytes, and divided by 1024 that is 768.0 Kb.
    EXPECT_STREQ(bmp->GetEstimateLabel()->GetText(), " 768.0 Kb");
    jpeg->UpdateEstimate();
    EXPECT_STREQ(jpeg->GetEstimateLabel()->GetText(), " 7.7 Kb");
    // A number with a trailing letter is refused whole, not read as 7, and 0 and 101 are out of
    // range; each time the field goes back to 75.
    for (const char* typed : {"7a", "0", "101"}) {
      jpeg->GetCompressionField()->SetText(typed, 0);
      jpeg->CheckQuality();
      EXPECT_STREQ(jpeg->GetCompressionField()->GetText(), "75") << typed;
    }
    // No UpdateEstimate call follows, so the label has to change with the checked value itself.
    // 23.0 is 3 percent of 768.0, where the 7.7 above was 1 percent.
    jpeg->GetCompressionField()->SetText("20", 0);
    jpeg->CheckQuality();
    EXPECT_STREQ(jpeg->GetEstimateLabel()->GetText(), " 23.0 Kb");
    tiff->UpdateEstimate();
    EXPECT_STREQ(tiff->GetEstimateLabel()->GetText(), " 768.0 Kb");
    tiff->GetCompressionMenu()->SetSelection(1, 0, 0);
    tiff->UpdateEstimate();
    // The second menu entry brings the estimate to 13 percent of the raw size: 0.13 x 768 = 99.84.
    EXPECT_STREQ(tiff->GetEstimateLabel()->GetText(), " 99.8 Kb");

    // Nothing to draw: each format says why and creates no file.
    struct Case {
      TKVExportFormat* format;
      const char* file;
      const char* says;
    } cases[] = {{bmp, "none.bmp", "OpenGL is not available"},
                 {jpeg, "none.jpg", "OpenGL is not available"},
                 {tiff, "none.tif", "Unable to find TIFF support"}};
    for (const Case& c : cases) {
      // A fresh collector for each case, so the count of one below belongs to this export alone.
      Warnings warned;
      const std::string file = dir.file(c.file);
      EXPECT_EQ(c.format->Export(file.c_str()), 0) << c.file;
      EXPECT_NE(access(file.c_str(), F_OK), 0) << c.file;
      ASSERT_EQ(warned.seen.size(), 1u) << c.file;
      EXPECT_NE(warned.seen[0].find(c.says), std::string::npos) << warned.seen[0];
    }
    delete bmp;
    delete jpeg;
    delete tiff;
  });
}

// A view drawn in part of its pixmap is exported at the pixmap's size and
// keeps its own viewport afterwards.
TEST(GLViewExport, ASmallerViewExportsAtThePixmapSizeAndKeepsItsViewport) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNCubeViewer* viewer = OpenCube(dir);
    // Asked before the viewer is asserted, so a machine without a renderer skips the test even if
    // no cube viewer came up.
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    ASSERT_NE(viewer, nullptr);
    WUXGLPixmap* pixmap = viewer->GetDisplayPixmap();
    GLViewer* view = viewer->GetViewer();
    const int w = pixmap->GetXSize(), h = pixmap->GetYSize();
    ASSERT_GT(w, 20);
    // Offset and size both differ from the full pixmap, so an export that used the view's own
    // viewport would show up in the file's size.
    view->SetViewport(5, 6, w / 2, h / 2);
    struct Case {
      TKVExportFormat* format;
      const char* file;
      const char* driver;
    } cases[] = {{new TKVExportGLBMP(viewer->GetWindow(), view, pixmap), "cube view.bmp", "Driver: BMP"},
                 {new TKVExportGLJPEG(viewer->GetWindow(), view, pixmap), "cube view.jpg", "Driver: JPEG"}};
    // Both formats share the one view, so the second export starts from whatever viewport the
    // first left behind. The file names hold a space, hence the quoting for the shell.
    for (const Case& c : cases) {
      const std::string file = dir.file(c.file);
      EXPECT_EQ(c.format->Export(file.c_str()), 1) << c.file;
      const std::string info = CommandOutput("gdalinfo " + ShellWord(file));
      EXPECT_NE(info.find(c.driver), std::string::npos) << info;
      EXPECT_NE(info.find("Size is " + std::to_string(w) + ", " + std::to_string(h)), std::string::npos) << info;
      // Band 3 present and band 4 absent together mean exactly three channels.
      EXPECT_NE(info.find("Band 3 "), std::string::npos) << info;
      EXPECT_EQ(info.find("Band 4"), std::string::npos) << info;
      int x = 0, y = 0, vw = 0, vh = 0;
      view->GetViewport(&x, &y, &vw, &vh);
      EXPECT_EQ(x, 5);
      EXPECT_EQ(y, 6);
      EXPECT_EQ(vw, w / 2);
      EXPECT_EQ(vh, h / 2);
      // Only EXPECT checks stand in this loop, so a failed one does not leave early and each
      // format is still deleted.
      delete c.format;
    }
  });
}

}  // namespace glexport_test
