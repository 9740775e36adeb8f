// The cube viewer on the X server as a person uses it: the viewer's raster
// command opens it on an RGB layer, the rotate tool is pressed in its tool
// bar and a drag over the display turns the cube.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "cubekit/glviewer.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/rastertools/cubeviewer.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/glpixmap.h"
#include "wux/opengl.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

namespace cubevieweronx_test {

using screenperson::Person;

TEST(CubeViewerOnX, TheRotateToolTurnsTheCubeUnderADrag) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();  // the program keeps its files for the process
    const std::string path = dir->file("scene.zyq");
    ALLRegister();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 200, 150, 3, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> line(200 * 3);
    const int chans[3] = {1, 2, 3};
    for (int y = 0; y < 150; ++y) {
      for (int x = 0; x < 200; ++x) line[x * 3] = line[x * 3 + 1] = static_cast<uint8_t>(x + y);
      GDBByteChanIO(fp, 1, 0, y, 200, 1, line.data(), 200, 1, 3, chans);
    }
    GDBClose(fp);
    ASSERT_TRUE(programstart::StartLikeTheProgram(*dir, "DefaultEnhancement: 1\n", path));
    TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    if (TYRNAction* action = FindAction("CubeViewer")) action->Invoke(layer, 0, nullptr);
    auto* viewer = dynamic_cast<TYRNCubeViewer*>(layer->GetNamedChild("TYRNCubeViewer"));
    ASSERT_NE(viewer, nullptr);
    programstart::Settle();
    double a0 = 0, b0 = 0;
    viewer->GetViewer()->GetRotate(&a0, &b0);
    screenperson::WithPerson([&](const Person& p) {
      Person::WaitUntil([&] { return !p.Showing("Welcome"); }, std::chrono::seconds(20));
      NWPoint rotate{}, from{};
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] {
            YXTButconBar* bar = viewer->GetViewBar();
            YXTButcon* b = viewer->GetTool(6)->FindButcon(bar);
            return b && screenperson::ElementOnScreen(bar->GetPixmap(), b->GetXOff() + b->GetXSize() / 2,
                                                      b->GetYOff() + b->GetYSize() / 2, &rotate);
          },
          false));
      p.Click(rotate.x, rotate.y);
      ASSERT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr([&] { return viewer->GetTransformMode() == TYRNCubeViewer::kRotate; },
                                             false);
          },
          std::chrono::seconds(5)));
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] { return screenperson::ElementOnScreen(viewer->GetDisplayPixmap(), 256, 256, &from); }, false));
      p.Drag(from.x, from.y, from.x + 60, from.y + 40);
      EXPECT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] {
                  double a, b;
                  viewer->GetViewer()->GetRotate(&a, &b);
                  return a != a0 && b != b0;
                },
                false);
          },
          std::chrono::seconds(5)));
    });
  });
}

}  // namespace cubevieweronx_test
