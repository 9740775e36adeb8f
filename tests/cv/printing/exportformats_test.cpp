/*
 * Runs one EPS format object through two exports in a process of its own and compares the files
 * and print views it leaves. The program is started without a display and pumped until the viewer
 * has both a map and an area, since the format is built on that window. GetPrintView gives the
 * view of the latest export, so each pointer is fetched right after its Export call.
 */
#include "cv/printing/exportformats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/render/objects/tyrntask.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"
#include "cv/printing/printview.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/parent.h"

namespace exportformats_test {

namespace {

const std::string kSample = std::string(ZYQ_TEST_SHARE) + "/sample/sample.zyq";

// Null until the application, its first project and a view window of this type exist, so it can be
// polled during startup.
TYRNViewWindow* Viewer() {
  TYRNProject* project = GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr;
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

}  // namespace

// The started program shows its sample image: the map has something to
// draw, but no vector layer, so the file holds no drawing; each export
// makes a view of its own, and a cancel reaches the latest.
TEST(ExportEPS, AnImageMapWritesAnEmptyDrawingAndACancelReachesTheLatestView) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", kSample));
    ASSERT_TRUE(programstart::PumpUntil([] { return Viewer() && Viewer()->GetMap() && Viewer()->GetArea(); }));
    TYRNViewWindow* window = Viewer();
    auto* format = new TKVExportEPS(window->GetWorkingArea(), window);
    EXPECT_STREQ(format->GetExtension(), "ai");
    EXPECT_STREQ(format->GetDescription(), "@TKVExport-AI88:Adobe Illustrator (AI,EPS)");
    const std::string first = dir.file("first.ai"), second = dir.file("second.ai");
    EXPECT_EQ(format->Export(first.c_str()), 1);
    TYRNExportPrintView* firstView = format->GetPrintView();
    ASSERT_NE(firstView, nullptr);
    EXPECT_EQ(firstView->GetParent(), window);
    const std::string text = ReadFile(first);
    // An empty drawing means the trailer starts right where the 11 characters of the setup line
    // end, with nothing between.
    const size_t setup = text.find("%%EndSetup\n"), trailer = text.find("%%Trailer");
    ASSERT_NE(setup, std::string::npos);
    EXPECT_EQ(trailer, setup + std::string("%%EndSetup\n").size()) << text.substr(setup);
    // Ghostscript is consulted only where installed; exit status 0 means it ran the file through
    // without an error.
    if (std::system("gs --version > /dev/null 2>&1") == 0) {
      EXPECT_EQ(
          std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + first + "' > /dev/null 2>&1").c_str()),
          0);
    }

    EXPECT_EQ(format->Export(second.c_str()), 1);
    TYRNExportPrintView* secondView = format->GetPrintView();
    ASSERT_NE(secondView, firstView);
    format->Cancel();
    // Both views are still used here, so the first must outlive the second export.
    ASSERT_TRUE(secondView->GetTask() && firstView->GetTask());
    EXPECT_EQ(secondView->GetTask()->Check(), 1);
    EXPECT_EQ(firstView->GetTask()->Check(), 0);
    delete format;
  });
}

}  // namespace exportformats_test
