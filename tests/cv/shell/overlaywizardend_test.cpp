// The overlay wizard from the user's side in the started program on the X
// server: the viewer's "LayerOverlay" command opens it, a person goes on to
// the spatial inputs, checks a polygon layer of each of two files, walks to
// the output and finishes, and the overlay's result is a layer of the map.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/nls.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/attrtables/overlaytree.h"
#include "cv/attrtables/overlaywizard.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/panels/compatselector.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/pixmap.h"
#include "wux/window.h"

// Last: Xlib's macros would clash with the names above.
#include "screenperson.h"

namespace overlaywizardend_test {
namespace {

using screenperson::Person;

// A native file in UTM zone 11 with one whole-polygon layer holding a
// square of 10 from x.
std::string Squares(const std::string& path, double x) {
  // A failed create gives back an empty string; otherwise the path comes back, so a call can stand
  // as an initializer.
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 32, 32, 1, 1, "BAND");
  if (!fp) return "";
  ProjInfo_t utm;
  Geosys2ProjInfo(&utm, "UTM 11 N D000", 0, 32, 1, -1);
  GDBProjectionIO(fp, 1, &utm);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Vector", "Squares", "");
  GDBSetLayerType(layer, GDB_LTYPE_WHOLE_POLYGONS);
  // The layer gets the same projection as its file, and both files are made with the same one, so
  // their squares lie in one coordinate system.
  GDBSetProjectionInfo(layer, &utm);
  // The fifth vertex repeats the first to close the ring. With x 0 and x 5 the squares span 0 to
  // 10 and 5 to 15, and so share the strip from 5 to 10.
  const GDBVertex square[5] = {{x, 0, 0}, {x + 10, 0, 0}, {x + 10, 10, 0}, {x, 10, 0}, {x, 0, 0}};
  GDBSetVertices(layer, GDBCreateShape(layer, -1), 5, square);
  GDBClose(fp);
  return path;
}

// The element's place is looked up on the program's side, the click comes from the person's. A
// failed ASSERT leaves only this helper, so callers check the effect of the click afterwards.
void ClickOn(const Person& p, WUXElement* element, int dx = 5, int dy = 5) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr([&] { return screenperson::ElementOnScreen(element, dx, dy, &at); }, false))
      << element->GetName();
  p.Click(at.x, at.y);
  // Gives the program a moment to take in the click before the next step looks at the screen.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Compares with the title as NLSLookup gives it for the key, not with the raw string, and is false
// when 15 seconds pass without it.
bool Shows(const Person& p, const char* title) {
  return Person::WaitUntil([&] { return p.Showing(NLSLookup(title)); }, std::chrono::seconds(15));
}

TEST(OverlayWizardOnX, APersonOverlaysTwoPolygonLayersIntoANewMapLayer) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    // The formats must be registered before Squares can create a file.
    ALLRegister();
    const std::string a = Squares(dir.file("a.zyq"), 0);
    const std::string b = Squares(dir.file("b.zyq"), 5);
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "", a));
    ASSERT_TRUE(programstart::UntilViewerShown());
    // The first file came in with the program's start; this one joins the same project, so the
    // wizard has two files to list.
    ASSERT_GE(TYRNGetCurrentProject()->GetFileManager()->OpenForDisplay(b.c_str()), 0);
    programstart::Settle();
    TYRNMapArea* area = ViewerWindow()->GetArea();
    ASSERT_NE(area, nullptr);
    // Counted only after both files are open and the program has settled: the last check wants
    // exactly one layer more, and a late input layer would spoil it.
    const int layersBefore = area->GetLayerCount();

    TYRNAction* overlay = FindAction("LayerOverlay");
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->IsSensitiveFor(nullptr)) << "the command's wizard is part of the program";
    // Invoke hands over a value node that the caller frees. It returns while the wizard is still
    // open, which is why Current() can be asked next.
    FreeValueNode(overlay->Invoke(nullptr, 0, nullptr));
    OverlayWizard* wizard = OverlayWizard::Current();
    ASSERT_NE(wizard, nullptr);
    programstart::Settle();

    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(Shows(p, "@OverlayWizardIntroduction:Overlay Wizard - Introduction"));
      ClickOn(p, wizard->GetNextButton());
      ASSERT_TRUE(Shows(p, "@OverlayWizardSpatialStep1:Overlay Wizard - Spatial - Step 1 of 3 - Input Layers"));
      // Page 0 is the introduction, so one Next leads to page 1. The static_cast relies on that
      // order.
      auto* input = static_cast<OverlayWizardInputLayer*>(wizard->GetPage(1));
      auto* tree = dynamic_cast<FileLayerT*>(input->GetSelector()->GetTree());
      ASSERT_NE(tree, nullptr);
      // Each file's layer by the check box of its row in the tree.
      for (int file = 0; file < 2; ++file) {
        XOMRect box;
        ASSERT_TRUE(screenperson::OnProgramOr(
            [&] {
              YXTTreeItem* root = tree->GetRoot();
              // The root's children are the files and their children the layers. A tree not yet
              // filled gives false here instead of a null item being followed.
              if (!root || root->GetCount() < 2 || root->GetItem(file)->GetCount() < 1) return false;
              box = root->GetItem(file)->GetItem(0)->GetCheckRect();
              return box.x >= 0;
            },
            false))
            << "the tree lists both files' layers";
        // The rectangle is in the tree pixmap's coordinates, and its middle is clicked: a box at x
        // 20 of width 12 is hit at 26.
        ClickOn(p, tree->GetPixmap(), box.x + box.width / 2, box.y + box.height / 2);
      }
      // The program handles clicks in its own time, so the count is polled; 2 shows that the
      // second click did not undo the first.
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return tree->CheckedLayerCount() == 2; }, false); },
          std::chrono::seconds(10)));
      ClickOn(p, wizard->GetNextButton());
      ASSERT_TRUE(
          Shows(p, "@OverlayWizardSpatialStep2:Overlay Wizard - Spatial - Step 2 of 3 - Attribute Specification"));
      // Nothing is changed on the attribute page or the output page, so the overlay runs with the
      // wizard's own settings.
      ClickOn(p, wizard->GetNextButton());
      ASSERT_TRUE(Shows(p, "@OverlayWizardSpatialStep3:Overlay Wizard - Spatial - Step 3 of 3 - Output"));
      ClickOn(p, wizard->GetFinishButton());
      // Current() turning null is the sign that the wizard is gone; its pointer is not used after
      // this.
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return OverlayWizard::Current() == nullptr; }, false); },
          std::chrono::seconds(20)))
          << "the wizard did not finish";
      // Polled separately, as the layer need not be there at the moment the wizard goes.
      EXPECT_TRUE(Person::WaitUntil(
          [&] { return screenperson::OnProgramOr([&] { return area->GetLayerCount() == layersBefore + 1; }, false); },
          std::chrono::seconds(20)))
          << "no overlay layer in the map";
    });
  });
}

}  // namespace
}  // namespace overlaywizardend_test
