// The export panel reached from the viewer's "ExportMap" action: the map
// formats in the "Export as type" menu, a base name completed into the
// working directory, the names the panel refuses or asks about, its size
// following the chosen format and its Browse button.
#include "cv/printing/exportpanel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "base/low/heap.h"
#include "base/omxrst/lscfiles.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/printing/exportformats.h"
#include "cv/viewer/viewwindow.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace exportpanel_test {

namespace {

const std::string kSample = std::string(ZYQ_TEST_SHARE) + "/sample/sample.zyq";

TYRNViewWindow* Viewer() {
  TYRNProject* project = GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr;
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

TEST(ExportPanel, FromTheExportMapActionABaseNameGoesToTheWorkingDirectory) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", kSample));
    ASSERT_TRUE(programstart::PumpUntil([] { return Viewer() && Viewer()->GetMap() && Viewer()->GetArea(); }));
    TYRNAction* action = FindAction("ExportMap");
    ASSERT_NE(action, nullptr);
    FreeValueNode(action->Invoke(nullptr, 0, nullptr));
    TKVExportPanel* panel = TKVLatestExportPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Print map to file");
    TKVExportManager* manager = panel->GetManager();
    ASSERT_EQ(manager->FormatCount(), 7);
    EXPECT_STREQ(manager->GetCurrentFormat()->GetClassName(), "TKVExportEPS");
    char* plotter = manager->GetMenu()->GetOptionItemName(3);
    EXPECT_STREQ(plotter, "HP RTL");
    std::free(plotter);
    char* bitmap = manager->GetMenu()->GetOptionItemName(4);
    EXPECT_STREQ(bitmap, "OS/2 or Windows Bitmap (bmp)");
    std::free(bitmap);
    char* last = manager->GetMenu()->GetOptionItemName(manager->FormatCount() - 1);
    EXPECT_STREQ(last, "Web publishing (HTML)");
    std::free(last);

    // Choosing the same format again changes nothing.
    manager->GetMenu()->SetSelection(0, 1, 0);
    EXPECT_STREQ(manager->GetCurrentFormat()->GetClassName(), "TKVExportEPS");

    // The window follows the options of the chosen format: wider for the
    // plotter's than for the native file's, and back again.
    WUXWindow* window = panel->GetWindow();
    manager->GetMenu()->SetSelection(1, 1, 0);
    const int narrow = window->GetXSize(), low = window->GetYSize(), lowManager = manager->GetYSize();
    manager->GetMenu()->SetSelection(3, 1, 0);
    WUXArea* options = manager->GetCurrentFormat()->GetOptionsArea();
    EXPECT_EQ(manager->GetXSize(), options->GetXSize());
    EXPECT_EQ(window->GetXSize(), manager->GetXSize() + 2 * window->GetMargin());
    EXPECT_GT(window->GetXSize(), narrow);
    EXPECT_EQ(window->GetYSize() - low, manager->GetYSize() - lowManager);
    EXPECT_GT(window->GetYSize(), low);
    manager->GetMenu()->SetSelection(1, 1, 0);
    EXPECT_EQ(window->GetXSize(), narrow);
    EXPECT_EQ(window->GetYSize(), low);

    // Browse puts the chosen name into the field and its folder becomes
    // the working directory.
    TempDir elsewhere;
    WUXFileSelector::PushResponse(elsewhere.file("chosen.ai").c_str());
    auto* browse = static_cast<WUXButton*>(window->FindElement("AskFileB"));
    ASSERT_NE(browse, nullptr);
    browse->SendEvent(new WUXSelectEvent(browse));
    EXPECT_STREQ(panel->GetFileField()->GetText(), elsewhere.file("chosen.ai").c_str());
    ASSERT_NE(LSCGetPWD(), nullptr);
    EXPECT_EQ(std::string(LSCGetPWD()).rfind(elsewhere.path(), 0), 0u) << LSCGetPWD();

    manager->GetMenu()->SetSelection(2, 1, 0);
    EXPECT_STREQ(manager->GetExtension(), "tif");
    EXPECT_EQ(panel->CheckFileName("plan"), dir.file("plan.tif"));
    EXPECT_EQ(panel->CheckFileName((dir.file("no such folder") + "/plan").c_str()), "");
    EXPECT_EQ(panel->CheckFileName((dir.path() + "/").c_str()), "");

    manager->GetMenu()->SetSelection(4, 1, 0);
    EXPECT_STREQ(manager->GetCurrentFormat()->GetClassName(), "TKVExportBITMAP");
    panel->GetFileField()->SetText("plan", 0);
    panel->Ok();
    const std::string file = dir.file("plan.bmp");
    ASSERT_TRUE(Exists(file));
    const std::string info = CommandOutput("gdalinfo " + ShellWord(file));
    EXPECT_NE(info.find("Band 3 Block="), std::string::npos) << info;
    EXPECT_NE(info.find("Type=Byte"), std::string::npos) << info;

    // No to the overwrite question keeps the file as it was.
    WriteFile(file, "kept");
    WUXDisplay::GetDefaultDisplay()->PushResponse(2);
    EXPECT_EQ(panel->CheckFileName("plan"), "");
    EXPECT_EQ(ReadFile(file), "kept");
    WUXDisplay::GetDefaultDisplay()->PushResponse(1);
    EXPECT_EQ(panel->CheckFileName("plan"), file);
    EXPECT_FALSE(Exists(file));
  });
}

}  // namespace exportpanel_test
