// The cube viewer on the X server as a person uses it: the viewer's raster
// command opens it on an RGB layer, the rotate tool is pressed in its tool
// bar and a drag over the display turns the cube; the wheel over the
// display moves the excavation plane whose box is ticked.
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
#include "wux/button.h"
#include "wux/glpixmap.h"
#include "wux/label.h"
#include "wux/opengl.h"
#include "wux/pixmap.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

namespace cubevieweronx_test {

using screenperson::Person;

namespace {

// The program started on a 200 x 150 x 3 scene and the layer's cube viewer
// opened by the viewer's command; null without OpenGL (and a failure for
// anything else that stood in the way).
TYRNCubeViewer* OpenOnScene() {
  auto* dir = new TempDir();  // the program keeps its files for the process
  const std::string path = dir->file("scene.zyq");
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 200, 150, 3, 1, "BAND");
  if (!fp) return ADD_FAILURE() << "no scene", nullptr;
  std::vector<uint8_t> line(200 * 3);
  const int chans[3] = {1, 2, 3};
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 200; ++x) line[x * 3] = line[x * 3 + 1] = static_cast<uint8_t>(x + y);
    GDBByteChanIO(fp, 1, 0, y, 200, 1, line.data(), 200, 1, 3, chans);
  }
  GDBClose(fp);
  if (!programstart::StartLikeTheProgram(*dir, "DefaultEnhancement: 1\n", path))
    return ADD_FAILURE() << "the program did not start", nullptr;
  TYRNMapRGBLayer* layer = programstart::ShownRGBLayer();
  if (!layer) return ADD_FAILURE() << "no layer shown", nullptr;
  if (!programstart::UntilViewerShown()) return ADD_FAILURE() << "no viewer shown", nullptr;
  if (!OpenGLWrapper::IsOpenGLAvailable()) return nullptr;
  if (TYRNAction* action = FindAction("CubeViewer")) action->Invoke(layer, 0, nullptr);
  auto* viewer = dynamic_cast<TYRNCubeViewer*>(layer->GetNamedChild("TYRNCubeViewer"));
  if (!viewer) ADD_FAILURE() << "no cube viewer";
  programstart::Settle();
  return viewer;
}

}  // namespace

TEST(CubeViewerOnX, TheRotateToolTurnsTheCubeUnderADrag) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TYRNCubeViewer* viewer = OpenOnScene();
    if (!viewer && !::testing::Test::HasFailure()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    ASSERT_NE(viewer, nullptr);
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

// With the Z box ticked, a notch of the wheel towards the person over the
// display takes the Z excavation one band up: the Z field shows it.
TEST(CubeViewerOnX, TheWheelOverTheDisplayMovesTheTickedPlane) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TYRNCubeViewer* viewer = OpenOnScene();
    if (!viewer && !::testing::Test::HasFailure()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    ASSERT_NE(viewer, nullptr);
    auto zText = [&] {
      return screenperson::OnProgramOr([&] { return std::string(viewer->GetExcavateField(2)->GetText()); },
                                       std::string());
    };
    screenperson::WithPerson([&](const Person& p) {
      Person::WaitUntil([&] { return !p.Showing("Welcome"); }, std::chrono::seconds(20));
      ASSERT_EQ(zText(), "1");
      NWPoint box{}, over{};
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] { return screenperson::ElementOnScreen(viewer->GetWheelBox(2), 6, 6, &box); }, false));
      p.Click(box.x, box.y);
      ASSERT_TRUE(Person::WaitUntil(
          [&] {
            return screenperson::OnProgramOr(
                [&] { return static_cast<WUXToggle*>(viewer->GetWheelBox(2))->GetPressed() != 0; }, false);
          },
          std::chrono::seconds(5)));
      ASSERT_TRUE(screenperson::OnProgramOr(
          [&] { return screenperson::ElementOnScreen(viewer->GetDisplayPixmap(), 40, 40, &over); }, false));
      p.Click(over.x, over.y, 5);  // button 5: a notch towards the person
      EXPECT_TRUE(Person::WaitUntil([&] { return zText() == "0"; }, std::chrono::seconds(5))) << zText();
    });
  });
}

}  // namespace cubevieweronx_test
