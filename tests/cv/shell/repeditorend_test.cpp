// The representation editor used as a person uses it in the started
// program on the X server: the vector layer's row in the maps tree opens
// its menu, "Representation Editor..." opens the window on the layer's
// table, Ramp Colors recolours the middle style of the working copy, and
// Apply redraws the layer's shapes in the new colour, read back from the
// screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/app/uniquepanel.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/splash.h"
#include "cv/styles/repeditor.h"
#include "cv/styles/repeditorpanel.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttree.h"

// Last: Xlib's macros would clash with the names above.
#include "screenmenus.h"
#include "screenperson.h"
#include "screenviewer.h"

namespace repeditorend_test {
namespace {

using screenperson::OnProgramOr;
using screenperson::Person;

// Three upright strips side by side, keyed "1", "2" and "3".
std::string WriteStrips(const TempDir& dir, int* segment) {
  // The layer goes into a file of its own. Only the path and the segment number leave this
  // function, and the test builds its map layer from those two.
  const std::string path = dir.file("strips.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
  EXPECT_NE(fp, nullptr);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Strips", "Strips", "");
  *segment = GDBLayer2Segment(layer);
  GDBSetLayerType(layer, 2);
  GDBAddField(layer, "Key", GDB_FIELD_STRING, nullptr);
  // The field is looked up by name once it has been added, and the index then serves all three
  // shapes.
  const int field = GDBGetFieldIndex(layer, "Key");
  for (int i = 0; i < 3; ++i) {
    // Strips are 2.2 wide with gaps of 0.4: they start at 0.2, 2.8 and 5.4, and the last ends at
    // 7.6. All stay inside the 8 by 8 image the test starts on.
    const double x = 0.2 + 2.6 * i;
    // Four corners, with the first repeated as the fifth vertex to close the ring.
    const GDBVertex ring[5] = {{x, 0.2, 0}, {x + 2.2, 0.2, 0}, {x + 2.2, 7.8, 0}, {x, 7.8, 0}, {x, 0.2, 0}};
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, 5, ring);
    // Shape keys count from 1 while i counts from 0. They must be spelled exactly like the style
    // keys in NewStripsTable, or a strip finds no style.
    GDBSetValueString(layer, id, field, std::to_string(i + 1).c_str());
  }
  // Closed here because the test opens the same path again through the project's file manager.
  GDBClose(fp);
  return path;
}

// Red, green and blue fills under the keys 1, 2 and 3.
RST* NewStripsTable() {
  auto* rst = new RSTIndirect(1, "Strips", 0);
  const int group = rst->CreateGroup("Strips", -1, 0);
  // Order matters: the middle colour is pure green, which neither neighbour contains, so a green
  // pixel on the view can only come from strip 2.
  const OMXColor2_t colours[3] = {OMXMakeRGB(255, 0, 0), OMXMakeRGB(0, 255, 0), OMXMakeRGB(0, 0, 255)};
  for (int i = 0; i < 3; ++i) {
    const std::string key = std::to_string(i + 1);
    ARTPart_t* fill = REPCreatePolygonFillPart(1, &colours[i], 100.0);
    // The same key names the style and enters it in the table; a negative result counts as
    // failure.
    EXPECT_GE(rst->AddStyle(ARTBuildStyle(key.c_str(), i, group, 1, &fill), key.c_str(), 0), 0) << key;
  }
  return rst;
}

// Globals, so that the free helpers and the captureless lambdas can reach them. The layer is set
// before the person starts; the panel stays null until its window has opened.
TYRNMapVectorLayer* gLayer = nullptr;
CRERepEditorPanel* gPanel = nullptr;

// The layer's row of the maps tree, in screen pixels.
bool RowOnScreen(NWPoint* at) {
  return OnProgramOr(
      [&] {
        TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());
        YXTTree* tree = view ? view->GetTree(0) : nullptr;
        GenericItem* row = tree ? dynamic_cast<GenericItem*>(tree->GetRoot()) : nullptr;
        if (row) row = dynamic_cast<GenericItem*>(row->FindItemFor(gLayer));
        if (!row) return false;
        // A row scrolled out of sight has no usable position, so it is brought into view and then
        // checked again before its place is read.
        if (!row->IsDrawn()) tree->VScrollUntilDrawn(row);
        if (!row->IsDrawn()) return false;
        // Eight pixels into the row's text and halfway down its height, so that the click lands on
        // the label.
        NWPoint p{row->GetTextRect().x + 8, row->GetYPos() + row->GetYSize() / 2};
        // The point is relative to the tree's drawing window and must become a screen position.
        // The caller's point is written only once that has worked.
        if (!NWClientToScreen(static_cast<NWHWND>(tree->GetPixmap()->GetNTVElement()), &p)) return false;
        *at = p;
        return true;
      },
      false);
}

// Reads widget state directly, so call it from inside OnProgramOr, as the Apply step does. False
// for a null element or one without a native window, and the point is then left alone.
bool ElementMiddle(WUXElement* element, NWPoint* at) {
  void* native = element ? element->GetNTVElement() : nullptr;
  if (!native) return false;
  NWPoint p{element->GetXSize() / 2, element->GetYSize() / 2};
  if (!NWClientToScreen(static_cast<NWHWND>(native), &p)) return false;
  *at = p;
  return true;
}

// A tool bar button is located by its offset within the bar's pixmap, so the pixmap's window is
// the one converted from. False until gPanel is set.
bool RampButton(NWPoint* at) {
  return OnProgramOr(
      [&] {
        CRERepresentationEditor* editor = gPanel ? gPanel->GetEditor() : nullptr;
        YXTButconBar* bar = editor ? editor->GetToolBar() : nullptr;
        YXTButconDefn* defn = editor ? editor->GetButton("@RampColors:Ramp Colors") : nullptr;
        YXTButcon* butcon = defn ? defn->FindButcon(bar) : nullptr;
        if (!butcon || !bar->GetPixmap()) return false;
        NWPoint p{butcon->GetXOff() + butcon->GetXSize() / 2, butcon->GetYOff() + butcon->GetYSize() / 2};
        if (!NWClientToScreen(static_cast<NWHWND>(bar->GetPixmap()->GetNTVElement()), &p)) return false;
        *at = p;
        return true;
      },
      false);
}

// Whether the view shows a pixel within 3 of the colour.
bool ViewShows(const Person& person, int r, int g, int b) {
  // Works from the screen's pixels, not from the layer's data. False also when the view cannot be
  // located, so an absent colour means something only beside a check that found one.
  int left = 0, top = 0, width = 0, height = 0;
  if (!screenviewer::ViewOnScreen(&left, &top, &width, &height)) return false;
  for (uint32_t pixel : person.Pixels(left, top, width, height)) {
    // Pixels hold red, green and blue from the high byte down: 0x800080 gives 128, 0, 128.
    const int pr = (pixel >> 16) & 255, pg = (pixel >> 8) & 255, pb = pixel & 255;
    if (std::abs(pr - r) <= 3 && std::abs(pg - g) <= 3 && std::abs(pb - b) <= 3) return true;
  }
  return false;
}

TEST(RepEditorPanelOnX, ApplyAfterRampColorsRedrawsTheLayerInTheNewColour) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  // An ASSERT that fails inside leaves only the lambda it stands in.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    // The image is 8 by 8, the extent the strips were laid out for.
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    TYRNProject* project = ViewerProject();
    TYRNMap* map = ViewerCurrentMap();
    int segment = 0;
    const std::string path = WriteStrips(dir, &segment);
    const int file = project->GetFileManager()->OpenFile(path.c_str(), "r+");
    ASSERT_GE(file, 0);
    gLayer = new TYRNMapVectorLayer(file, segment, nullptr, 0);
    map->AddLayer(gLayer, map->GetCurrentArea(), 0, 0, 1);
    RST* table = NewStripsTable();
    // The table joins the map first, and then the layer is pointed at it.
    map->AddRST(table);
    gLayer->SetRST(table);
    // Ties the styles to the "Key" field: the shape holding "2" takes the style keyed "2", the
    // green one.
    ASSERT_EQ(gLayer->SetSpecialField(0, "Key", 1), 1);
    // The area is shown only after the viewer has its native window and no raster size is pending.
    ASSERT_TRUE(programstart::PumpUntil([] {
      return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0 &&
             !ViewerWindow()->GetView()->IsRasterSizePending();
    }));
    ViewerWindow()->ShowArea(map, map->GetCurrentArea());
    // The size the person left the window at last time: room for the whole
    // tool bar.
    CRERepEditorPanel::SetRememberedSize(760, 420);
    programstart::Settle();
    // Until now the test pumped events itself; from here the dispatcher hands them to
    // WUXProcessEvent.
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);

    // The program runs while this lambda acts, so widgets are touched only through OnProgram or
    // OnProgramOr.
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(Person::WaitUntil([&] { return ViewShows(p, 0, 255, 0); }, std::chrono::seconds(10)))
          << "the middle strip is not drawn green";
      // Purple must be absent at the start, or finding it after Apply would prove nothing.
      EXPECT_FALSE(ViewShows(p, 128, 0, 128));

      // Taken before the menu opens, so that the editor's window can be told apart as the new one.
      const std::vector<screenperson::Shown> before = p.Windows();
      NWPoint at{};
      ASSERT_TRUE(RowOnScreen(&at)) << "the layer has no row in the maps tree";
      // Button 3 is the right mouse button in X.
      p.Click(at.x, at.y, 3);
      ASSERT_TRUE(screenmenus::WaitForMenuDepth(1)) << "no menu opened";
      // Looks the row up afresh at each call instead of keeping a pointer to it, and gives null
      // while there is no row.
      const std::function<const WUXParent*()> menu = []() -> const WUXParent* {
        TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());
        YXTTree* tree = view ? view->GetTree(0) : nullptr;
        auto* row = tree ? dynamic_cast<GenericItem*>(tree->GetRoot()) : nullptr;
        if (row) row = dynamic_cast<GenericItem*>(row->FindItemFor(gLayer));
        return row ? static_cast<const WUXParent*>(row->GetPopupMenu()) : nullptr;
      };
      ASSERT_TRUE(screenmenus::Choose(p, menu, {"Representation Editor..."})) << "the entry could not be chosen";
      const std::string title = screenmenus::NewWindowTitle(p, before);
      EXPECT_EQ(title, "Representation Editor - Strips");
      gPanel = OnProgramOr(
          [] {
            // The registry is asked by class name and layer, so the panel found is the one opened
            // for this layer.
            UniquePanel* registry = GetTKVApp()->GetUniquePanel();
            return dynamic_cast<CRERepEditorPanel*>(registry ? registry->Find("CRERepEditorPanel", gLayer, nullptr)
                                                             : nullptr);
          },
          static_cast<CRERepEditorPanel*>(nullptr));
      ASSERT_NE(gPanel, nullptr);
      // The person puts the window aside, below the view.
      screenperson::OnProgram([] { gPanel->GetWindow()->Move(1280 - 780, 1024 - 480); });
      // At 760 by 420 the moved window spans 500 to 1260 across and 544 to 964 down. The pause
      // leaves time for the uncovered view to be repainted.
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      ASSERT_TRUE(ViewShows(p, 0, 255, 0)) << "the window hides the view";

      ASSERT_TRUE(RampButton(&at)) << "no Ramp Colors button shows";
      p.Click(at.x, at.y);
      // Waits for the working copy to report a change, which shows that the click arrived before
      // the view is judged.
      ASSERT_TRUE(
          Person::WaitUntil([&] { return OnProgramOr([&] { return gPanel->GetWorkingRST()->IsModified(); }, 0) != 0; },
                            std::chrono::seconds(5)))
          << "the ramp did not reach the working copy";
      // Gives a premature redraw time to appear; checking at once could miss it.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_TRUE(ViewShows(p, 0, 255, 0)) << "the layer changed before Apply";

      ASSERT_TRUE(OnProgramOr(
          [&] {
            const WUXArray& buttons = gPanel->GetWindow()->GetActionElements();
            for (int i = 0; i < buttons.GetCount(); ++i) {
              WUXElement* button = buttons[i];
              // The name is tested for null first, since a std::string cannot be built from a null
              // pointer.
              if (button->GetName() && std::string(button->GetName()) == "CRERepEditorPanel-Apply")
                return ElementMiddle(button, &at);
            }
            return false;
          },
          false))
          << "no Apply button shows";
      p.Click(at.x, at.y);
      // The ramp runs from red to blue, so its middle is half of each: 127.5, 0, 127.5. ViewShows
      // accepts 125 to 131, so either rounding passes.
      EXPECT_TRUE(Person::WaitUntil([&] { return ViewShows(p, 128, 0, 128); }, std::chrono::seconds(10)))
          << "the middle strip is not redrawn in the ramped colour";
      // With purple found, this also requires that no green is left from the old drawing.
      EXPECT_FALSE(ViewShows(p, 0, 255, 0));
    });
  });
}

}  // namespace
}  // namespace repeditorend_test
