// The files tree's layer rows used as a person uses them in the started
// program on the X server: a channel's "View" shows it in grey in the
// viewer, and a vector layer deleted from its menu leaves the tree and the
// file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../base/gdbfrmts/zyqdsk/zyqdsk_reader.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/splash.h"
#include "cv/viewer/filetreeitems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttree.h"

// Last: Xlib's macros would clash with the names above.
#include "screenmenus.h"
#include "screenperson.h"
#include "screenviewer.h"

namespace layeritemmenusend_test {
namespace {

using screenperson::OnProgramOr;
using screenperson::Person;

TYRNProjectView* View() { return TYRNGetProjectView(ViewerWindow()); }

using screenviewer::Rows;

// The files tree's row of the layer of that type and number.
TYRNLanthryLayerTI* LayerRow(int type, int number) {
  YXTTree* tree = View() ? View()->GetTree(1) : nullptr;
  for (GenericItem* row : Rows(tree ? tree->GetRoot() : nullptr))
    if (auto* layer = dynamic_cast<TYRNLanthryLayerTI*>(row))
      if (layer->GetLayerType() == type && layer->GetLayerNumber() == number) return layer;
  return nullptr;
}

// The files tab chosen with a click on it, as a person does.
bool ShowFilesTab(const Person& person) {
  NWPoint at{};
  if (!OnProgramOr(
          [&] {
            YXTTabControl* tabs = View()->GetTabControl();
            NWPoint origin{0, 0};
            NWClientToScreen(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement()), &origin);
            at = {origin.x + tabs->GetWinXOff() + tabs->GetTabsWidth() - 15, origin.y + tabs->GetWinYOff() + 10};
            return true;
          },
          false))
    return false;
  person.Click(at.x, at.y);
  return Person::WaitUntil([] { return OnProgramOr([] { return View()->GetCurrentTab() == 1; }, false); },
                           std::chrono::seconds(5));
}

// A right click on the row's text; false when its menu did not open.
bool OpenRowMenu(const Person& person, int type, int number) {
  NWPoint at{};
  if (!OnProgramOr(
          [&] {
            TYRNLanthryLayerTI* row = LayerRow(type, number);
            if (!row) return false;
            // The folders start closed: the person opens the row's folder
            // first.
            if (row->GetParent() && row->GetParent()->GetState() != YXTExpanded)
              row->GetParent()->SetState(YXTExpanded, 1);
            YXTTree* tree = row->GetTree();
            tree->RemakeTree();
            tree->Draw();
            if (!row->IsDrawn()) tree->VScrollUntilDrawn(row);
            if (!row->IsDrawn()) return false;
            const XOMRect& text = row->GetTextRect();
            at = {(text.x >= 0 ? text.x : row->GetXPos()) + 8, row->GetYPos() + row->GetYSize() / 2};
            NWClientToScreen(static_cast<NWHWND>(tree->GetPixmap()->GetNTVElement()), &at);
            return true;
          },
          false))
    return false;
  person.Click(at.x, at.y, 3);
  return screenmenus::WaitForMenuDepth(1) &&
         OnProgramOr([&] { return LayerRow(type, number) && LayerRow(type, number)->GetPopupMenu(); }, false);
}

// How many of the view's pixels are not grey (their channels further
// apart than a few steps); -1 while the view is not on the screen.
long ColouredPixels(const Person& person) {
  int left = 0, top = 0, width = 0, height = 0;
  if (!screenviewer::ViewOnScreen(&left, &top, &width, &height)) return -1;
  // The view's background, around the image, is the colour most pixels
  // have; it does not count.
  const std::vector<uint32_t> pixels = person.Pixels(left, top, width, height);
  std::map<uint32_t, long> counts;
  for (uint32_t pixel : pixels) ++counts[pixel];
  uint32_t background = 0;
  long most = 0;
  for (const auto& [pixel, count] : counts)
    if (count > most) {
      most = count;
      background = pixel;
    }
  long coloured = 0;
  for (uint32_t pixel : pixels) {
    const int r = (pixel >> 16) & 255, g = (pixel >> 8) & 255, b = pixel & 255;
    coloured += pixel != background && (std::abs(r - g) > 4 || std::abs(g - b) > 4);
  }
  return coloured;
}

// The RGB layers of the viewer's map whose three guns are the channel.
int GreyLayersOf(int channel) {
  TYRNMap* map = ViewerCurrentMap();
  int count = 0;
  for (int a = 0; map && a < map->GetChildCount(); ++a)
    if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(a)))
      for (int i = 0; i < area->GetChildCount(); ++i)
        if (auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(area->GetChild(i))) {
          TYRNMapLayerPort* ports[3] = {rgb->FindPort("RedImage"), rgb->FindPort("GreenImage"),
                                        rgb->FindPort("BlueImage")};
          bool grey = true;
          for (TYRNMapLayerPort* port : ports) grey = grey && port && port->GetLayerIndex() == channel;
          count += grey;
        }
  return count;
}

// A scene of three channels that differ across the image, and one vector
// segment of one point.
std::string WriteScene(const TempDir& dir, int* segment) {
  const std::string path = dir.file("scene.zyq");
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 16, 3, 1, "BAND");
  if (!fp) return "";
  std::vector<uint8_t> plane(16 * 16);
  for (int channel = 1; channel <= 3; ++channel) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        plane[y * 16 + x] = static_cast<uint8_t>(channel == 1 ? x * 16 : channel == 2 ? y * 16 : 255 - x * 16);
    GDBByteChanIO(fp, 1, 0, 0, 16, 16, plane.data(), 16, 16, 1, &channel);
  }
  GDBLayer_t* roads = GDBCreateLayer(fp, "Roads", "Road network", "");
  *segment = roads ? GDBLayer2Segment(roads) : -1;
  if (roads) {
    GDBSetLayerType(roads, 5);
    const GDBVertex at{3, 3, 0};
    GDBSetVertices(roads, GDBCreateShape(roads, -1), 1, &at);
  }
  GDBClose(fp);
  return path;
}

// The program started on the scene, its viewer window drawn; false (with
// the failure told) when it could not start.
struct Scene {
  TempDir dir;
  std::string path;
  int segment = -1;
};
bool StartScene(Scene* scene) {
  scene->path = WriteScene(scene->dir, &scene->segment);
  SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
  const bool up =
      scene->segment > 0 && programstart::StartLikeTheProgram(scene->dir, "DefaultEnhancement: 1\n", scene->path) &&
      programstart::ShownRGBLayer() != nullptr && programstart::PumpUntil([] {
        return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0 &&
               !ViewerWindow()->GetView()->IsRasterSizePending();
      });
  EXPECT_TRUE(up) << "the program did not come up on " << scene->path;
  if (!up) return false;
  programstart::Settle();
  gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
  return true;
}

TEST(LayerItemMenusOnX, AsGrayscaleOnAChannelsRowShowsTheChannelInGreyInTheViewer) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    Scene scene;
    if (!StartScene(&scene)) return;
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(ShowFilesTab(p));
      ASSERT_GT(ColouredPixels(p), 100) << "the scene shows in colour first";
      ASSERT_TRUE(OpenRowMenu(p, 2, 2)) << "no menu on the channel's row";
      ASSERT_TRUE(screenmenus::Choose(p, [] { return static_cast<const WUXParent*>(LayerRow(2, 2)->GetPopupMenu()); },
                                      {"View", "As Grayscale"}));
      EXPECT_TRUE(Person::WaitUntil([] { return OnProgramOr([] { return GreyLayersOf(2) == 1; }, false); },
                                    std::chrono::seconds(15)))
          << "no grey layer of channel 2 joined the map";
      EXPECT_TRUE(Person::WaitUntil([&] { return ColouredPixels(p) == 0; }, std::chrono::seconds(15)))
          << ColouredPixels(p) << " pixels still in colour";
    });
  });
}

// The vector layer's "Delete", answered Yes: its row leaves the tree, and
// the file on the disk no longer holds the segment while the program still
// shows the file's channels.
TEST(LayerItemMenusOnX, AVectorLayerDeletedFromItsMenuLeavesTheTreeAndTheFile) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    Scene scene;
    if (!StartScene(&scene)) return;
    const int segment = scene.segment;
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(ShowFilesTab(p));
      ASSERT_TRUE(OpenRowMenu(p, 116, segment)) << "no menu on the vector layer's row";
      const std::vector<screenperson::Shown> shown = p.Windows();
      ASSERT_TRUE(screenmenus::Choose(
          p, [segment] { return static_cast<const WUXParent*>(LayerRow(116, segment)->GetPopupMenu()); }, {"Delete"}));
      const screenperson::Shown question = p.WaitForWindow("Question");
      ASSERT_NE(question.xid, 0u) << "no question";
      EXPECT_TRUE(Person::WaitUntil([&] { return p.HasFocus(question); }, std::chrono::seconds(10)));
      // Yes is the left of the box's two buttons, just left of its middle,
      // on the bottom row; clicked again while the box is still up, as the
      // first click can come early on a loaded server.
      const auto gone = [&] {
        for (const screenperson::Shown& w : p.Windows())
          if (w.xid == question.xid) return false;
        return true;
      };
      for (int tries = 0; tries < 5 && !gone(); ++tries) {
        p.Click(question.x + question.width / 2 - 20, question.y + question.height - 16);
        Person::WaitUntil(gone, std::chrono::seconds(2));
      }
      EXPECT_TRUE(gone()) << "the question stayed";
      EXPECT_TRUE(Person::WaitUntil(
          [segment] { return OnProgramOr([segment] { return LayerRow(116, segment) == nullptr; }, false); },
          std::chrono::seconds(15)))
          << "the row stayed";
      screenmenus::TakeDown(p, shown);
    });
    // The file as another reader finds it, once the program let it go.
    OnProgramOr(
        [] {
          FMFileManager* files = ViewerProject()->GetFileManager();
          for (int id = 0; id < 16; ++id) files->CloseFile(id, 1);
          return true;
        },
        false);
    const zyqtest::File disk(scene.path);
    const zyqtest::Entry entry = disk.entry(segment);
    EXPECT_TRUE(entry.state != 'A' && entry.state != 'L') << "segment " << segment << " is still in the file";
    EXPECT_EQ(disk.h.channels, 3);
  });
}

}  // namespace
}  // namespace layeritemmenusend_test
