// Scripts over the started program's viewer window: its tool bar and tree
// list references, its drawing and measuring icons, and the registrations
// of the view and layer script classes.
#include <gtest/gtest.h>

#include <string>

#include "../cv/programstart.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/editing/digitizepolyline.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmeasure.h"
#include "cv/viewer/filebrowser.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/viewwindowcommands.h"
#include "slvorn/vorndialogs.h"
#include "slvorn/vornlegacy.h"
#include "slvorn/vornmap.h"
#include "slvorn/vornsymbols.h"
#include "vornrun.h"

namespace vornmaplayers_test {

namespace {

// The mode the viewer's edit machine runs, with the digitizer class and
// the item the drawing-mode button shows for it, as "mode digitizer item".
VORNNode* ModeProbe(int, VORNNode**) {
  TYRNViewWindow* window = ViewerWindow();
  PEDMode* mode = window && window->GetEditMachine() ? window->GetEditMachine()->GetCurrentMode() : nullptr;
  auto* measure = dynamic_cast<PEDMeasure*>(mode);
  const char* item = ViewerModeButtonItem(mode);
  std::string text = mode ? mode->GetNameRef() : "none";
  text += std::string(" ") + (measure && measure->GetDigitizer() ? measure->GetDigitizer()->GetClassName() : "-");
  text += std::string(" ") + (item ? item : "-");
  return NewStringValue(text.c_str());
}

struct ViewerScripts : vorntest::InFolder {
  // In the case's own process: the program is started there, on the
  // headless screen, and its viewer window is zzW to the scripts.
  TYRNViewWindow* Start(bool standardBar = false) {
    unsetenv("DISPLAY");
    // The shipped tool bars have no "Standard" bar: the user's own set
    // names its project bar so.
    if (standardBar) {
      std::string bars = ReadAll(std::string(ZYQ_SOURCE_SHARE) + "/etc/toolbars.cfg");
      const size_t at = bars.find("\"@@Project\"");
      if (at == std::string::npos) return nullptr;
      WriteFile(dir.file("toolbars.prf"), bars.replace(at, 11, "\"Standard\""));
      setenv("ZYQUSER", dir.path().c_str(), 1);
    }
    if (!programstart::StartOnNewImage(dir, 8, 8, 3)) return nullptr;
    RegisterWUXIntrinsics();
    RegisterMapIntrinsics();
    RegisterTreeItemIntrinsics();
    RegisterLegacyWindowIntrinsics();
    AddSymbolName("TYRNViewWindow", 0);
    vorntest::SessionPointer("zzW", FindSymbolId("TYRNViewWindow"), 1, static_cast<TYRNObject*>(ViewerWindow()));
    AddIntrinsic("zzMode", ModeProbe, "");
    AddIntrinsic("zzTyped", vorntest::PointerTypeProbe, "R");
    return ViewerWindow();
  }
};

// The references a script gets of the window's "Standard" tool bar and of
// its tree list are the toolkit elements the window shows, and the
// element methods work on them.
TEST_F(ViewerScripts, TheButtonBarAndTreeListReferencesAreTheWindowsElements) {
  IN_FRESH_PROCESS([&] {
    TYRNViewWindow* window = Start(true);
    ASSERT_NE(window, nullptr);
    const Case cases[] = {
        {"PRINT zzTyped(zzW.GetButconBarRef()), \" \", zzTyped(zzW.GetTreeListRef())", "WUXElement/1 WUXElement/1\n",
         ""},
        {"LOCAL WUXElement PTR b\nb = zzW.GetButconBarRef()\nPRINT b.GetName(), \" \", b.IsVisible()",
         "CommonViewer_DS0_Area-Standard 1\n", ""},
        {"LOCAL WUXElement PTR t\nt = zzW.GetTreeListRef()\nPRINT t.GetName(), \" \", t.IsVisible()", "MapTree 1\n",
         ""},
    };
    Check(cases, sizeof cases / sizeof cases[0]);
  });
}

// Each icon method starts the drawing or measuring mode of its shape in
// the window's edit machine; the drawing-mode button shows the item of
// the shapes it has one for. A selection icon installs the mode it names.
TEST_F(ViewerScripts, IconMethodsStartTheirModesInTheWindow) {
  IN_FRESH_PROCESS([&] {
    ASSERT_NE(Start(), nullptr);
    struct Icon {
      const char* method;
      const char* shown;
    } const icons[] = {
        {"NewPointsIcon", "PEDBuild DigitizePolyline NewPoints\n"},
        {"NewVertexIcon", "PEDBuild DigitizePolyline NewPoints\n"},
        {"NewLineIcon", "PEDBuild DigitizePolyline NewLine\n"},
        {"NewAreaIcon", "PEDBuild DigitizePolyline NewLine\n"},
        {"NewTraceIcon", "PEDBuild DigitizePolyline NewTrace\n"},
        {"NewArcIcon", "PEDBuild DigitizeArc3P -\n"},
        {"NewCurveIcon", "PEDBuild DigitizeBezierSpline NewLine\n"},
        {"NewRectIcon", "PEDBuild DigitizeRectangle NewRectangleSquare\n"},
        {"NewSquareIcon", "PEDBuild DigitizeSquare NewRectangleSquare\n"},
        {"NewEllipseIcon", "PEDBuild DigitizeEllipse NewEllipseCircle\n"},
        {"NewCircleIcon", "PEDBuild DigitizeCircle NewEllipseCircle\n"},
        {"MeasureLineIcon", "PEDMeasure DigitizePolyline -\n"},
        {"MeasurePolygonIcon", "PEDMeasure DigitizePolyline -\n"},
        {"MeasureRectangleIcon", "PEDMeasure DigitizeRectangleSquare -\n"},
        {"MeasureEllipseIcon", "PEDMeasure DigitizeEllipseCircle -\n"},
    };
    for (const Icon& icon : icons) {
      std::string error;
      EXPECT_EQ(Printed(std::string("CALL zzW.") + icon.method + "()\nPRINT zzMode()\n", &error), icon.shown)
          << icon.method;
      EXPECT_EQ(error, "") << icon.method;
    }
    // Without a "Standard" tool bar the reference is a null one.
    const Case cases[] = {
        {"PRINT zzTyped(zzW.GetButconBarRef())", "WUXElement/0\n", ""},
        {"CALL zzW.SelectionIconPressed(zzW.GetButconBarRef(), \"PEDDefault\")\nPRINT zzMode()", "PEDDefault - -\n",
         ""},
    };
    Check(cases, sizeof cases / sizeof cases[0]);
  });
}

// A script opens the file utility on a file: its window shows the file,
// which the utility's context holds; an image window is found by the
// pixmap it draws on.
TEST_F(ViewerScripts, TheFileUtilityOpensOnAFileAndAPixmapFindsItsImageWindow) {
  IN_FRESH_PROCESS([&] {
    TYRNViewWindow* viewer = Start();
    ASSERT_NE(viewer, nullptr);
    ImageWindow_t* image = CreateImageWindow(viewer->GetToolkitWindow(), 0, "Legacy", 64, 32, 0, 0);
    AddSymbolName("WUXElement", 0);
    vorntest::SessionPointer("zzPix", FindSymbolId("WUXElement"), 1, static_cast<XOMEvObject*>(image->pixmap));
    const Case cases[] = {
        {"PRINT zzTyped(LaunchFileUtility(\"@/scene.zyq\"))", "XOMEvObject/1\n", ""},
        {"LOCAL ImageWindow_t PTR w\nw = GetIWindowForPixmap(zzPix)\nPRINT zzTyped(w), \" \", w.GetXSize(), \" \", "
         "w.GetYSize()",
         "ImageWindow_t/1 64 32\n", ""},
    };
    CheckIn(cases, sizeof cases / sizeof cases[0]);
    programstart::Settle();
    FBMainPanel* panel = GetFileBrowser();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetWindow()->IsShowing());
    ASSERT_NE(panel->GetContext(), nullptr);
    ASSERT_NE(panel->GetContext()->file, nullptr);
    EXPECT_EQ(std::string(panel->GetContext()->source.fileName), dir.file("scene.zyq"));
    ASSERT_NE(panel->GetTree()->GetRoot(), nullptr);
    YXTTreeItem* shown = panel->GetTree()->GetRoot()->GetItem(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::string(shown->GetText()), dir.file("scene.zyq"));
    EXPECT_EQ(std::string(panel->GetWindow()->GetText()), "File Utility: " + dir.file("scene.zyq"));
  });
}

// The registrations make the class names of serialized views, windows and
// layers known with their create functions, once: a second call adds no
// method to the script classes.
TEST_F(ViewerScripts, TheRegistrationsRegisterClassNamesOnce) {
  IN_FRESH_PROCESS([&] {
    ASSERT_NE(Start(), nullptr);
    TYRNRegistry* registry = GetTYRNRegistry();
    struct Name {
      const char* name;
      const char* base;
      bool creates;
    } const names[] = {{"TYRNRasterView", "TYRNView", false},         {"TYRNMainView", "TYRNViewWindow", true},
                       {"TYRNWUXView", "TYRNRasterView", true},       {"TYRNMapLayer", "TYRNBaseLayer", false},
                       {"TYRNClassMetaLayer", "TYRNMetaLayer", true}, {"TYRNRGBLayerItem", "TYRNLayerItem", true}};
    for (const Name& n : names) {
      EXPECT_STREQ(registry->GetSuperClassRef(n.name), n.base) << n.name;
      EXPECT_EQ(registry->GetCreateFunc(n.name) != nullptr, n.creates) << n.name;
    }
    AddIntrinsicMethod(FindSymbolId("TYRNViewWindow"), "NewLineIcon", ModeProbe, "J");
    RegisterViewScriptClasses();
    RegisterLayerScriptClasses();
    const Case cases[] = {{"PRINT zzW.NewLineIcon()", "PEDDefault - -\n", ""}};
    Check(cases, sizeof cases / sizeof cases[0]);
  });
}

}  // namespace

}  // namespace vornmaplayers_test
