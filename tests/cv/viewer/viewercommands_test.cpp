#include "cv/viewer/viewercommands.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/startup.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/renderers/abstractmap.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/editing/digitizepolyline.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmeasure.h"
#include "cv/editing/pedmode.h"
#include "cv/editing/pointconstraint.h"
#include "cv/editing/qbeselect.h"
#include "cv/editing/selectionstyles.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/activeobjects.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/questionpanel.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/saveaspanel.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/projectcommands.h"
#include "cv/styles/stylepanels.h"
#include "cv/viewer/launchcommands.h"
#include "cv/viewer/mapcommands.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/viewcommands.h"
#include "cv/viewer/viewerpanels.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewwindowcommands.h"
#include "cv/viewer/viewzoomer.h"
#include "cv/viewer/wuxview.h"
#include "mapmodel/fmtestsupport.h"
#include "mapmodel/styletablefixture.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "testinterpreter.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtcustomdialog.h"

namespace viewercommands_test {

namespace {

const std::string kSample = std::string(ZYQ_TEST_SHARE) + "/sample/sample.zyq";
const char kPreferences[] = "DefaultEnhancement: 1\nResampleMethod: Nearest\n";

using programstart::PumpUntil;

// Runs the queued events up to the normal ones until none is left.
void Settle() {
  for (int i = 0; i < 1000 && gpoDispatcher->Dispatch(EvNormal); ++i) {
  }
}

TYRNProject* Project() { return GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr; }

VORNNode* Command(const char* name, TYRNObject* target = nullptr, std::vector<VORNNode*> values = {}) {
  TYRNAction* action = FindAction(name);
  VORNNode* result = action ? action->Invoke(target, static_cast<int>(values.size()), values.data()) : nullptr;
  for (VORNNode* value : values) FreeValueNode(value);
  return result;
}

std::vector<std::string> MapNames(TYRNProject* project) {
  std::vector<std::string> names;
  for (int i = 0; i < project->GetMaps().GetCount(); ++i)
    names.push_back(static_cast<TYRNObject*>(project->GetMaps()[i])->GetNameRef());
  return names;
}

bool Has(const std::vector<std::string>& names, const char* name) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

std::vector<std::string> gBoxes;
WUXDialogShower gFormerShower = nullptr;
int RecordBox(WUXDisplay*, WUXDialogType, const char* title, char** lines, char**, int) {
  std::string text = std::string(title ? title : "") + ":";
  for (char** line = lines; line && *line; ++line) text += std::string("\n") + *line;
  gBoxes.push_back(text);
  return 1;
}
bool BoxSays(const char* part) {
  for (const std::string& box : gBoxes)
    if (box.find(part) != std::string::npos) return true;
  return false;
}

// The edit-mode machine and tool buttons of the window, standing in for
// the editing tools: modes are named objects, the current one ends (with
// the mode-ended event) when another is installed.
struct Mode : XOMEvObject {
  const char* GetClassName() const override { return "PEDMode"; }
  std::string name;
};
struct Button : XOMEvObject {
  const char* GetClassName() const override { return "Button"; }
  int pressed = 0;
};
struct Machine : XOMEvObject {
  const char* GetClassName() const override { return "FSMPED"; }
  std::map<std::string, Mode> modes;
  Mode* current = nullptr;
  void Install(const char* name) {
    if (current) current->SendEvent(new PEDLeavingModeEvent(current));
    current = &modes[name];
    current->name = name;
  }
};
Machine gMachine;
std::map<std::string, Button> gButtons;

const TYRNPEDModeHooks kStandIn = [] {
  TYRNPEDModeHooks hooks{};
  hooks.editMachine = [](TYRNViewWindow*) -> XOMEvObject* { return &gMachine; };
  hooks.currentMode = [](XOMEvObject*) -> const char* {
    return gMachine.current ? gMachine.current->name.c_str() : nullptr;
  };
  hooks.installDefault = [](XOMEvObject*) { gMachine.Install("PEDDefault"); };
  hooks.installMode = [](XOMEvObject*, const char* name) -> XOMEvObject* {
    gMachine.Install(name);
    return gMachine.current;
  };
  hooks.findButton = [](TYRNViewWindow*, TYRNAction* action) -> XOMEvObject* {
    return &gButtons[action->GetNameRef()];
  };
  hooks.setPressed = [](XOMEvObject* button, int pressed) { static_cast<Button*>(button)->pressed = pressed; };
  return hooks;
}();

// The save panel, standing in for the layer panels: it holds what would
// be saved until the case closes it.
void (*gSaveDone)(void*, int) = nullptr;
void* gSaveData = nullptr;

// Closes the question's window without an answer, as a user who cancels.
void CloseQuestion(const char* windowName) {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  auto* window = display ? dynamic_cast<WUXWindow*>(display->FindElement(windowName)) : nullptr;
  ASSERT_NE(window, nullptr) << windowName << " is not up";
  window->SendEvent(new WUXCloseRequestEvent(window));
}

TEST(ViewerCommands, TheShippedCommandsRunInTheStartedProgram) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, kPreferences, kSample));
    ASSERT_TRUE(PumpUntil([] { return Project() && Project()->GetViewWindow(); }));
    gFormerShower = WUXSetDialogShower(RecordBox);

    // Bound by name without regard to case; names the file lacks stay
    // unbound.
    EXPECT_EQ(FindAction("openmessagecentre"), FindAction("OpenMessageCentre"));
    ASSERT_NE(FindAction("OpenProject"), nullptr);
    EXPECT_NE(FindAction("OpenProject")->GetHandler(), nullptr);
    EXPECT_EQ(BindActionHandler(
                  "NotInTheActionsFile", [](TYRNAction*, TYRNObject*, int, VORNNode**) -> VORNNode* { return nullptr; },
                  nullptr),
              nullptr);
    EXPECT_EQ(FindAction("NotInTheActionsFile"), nullptr);

    // The message centre comes up once and is raised the second time.
    FreeValueNode(Command("openmessagecentre"));
    ASSERT_TRUE(PumpUntil([] { return GetMessageCentre()->IsPanelUp() != 0; }));
    TYRNMessageCentrePanel* panel = GetMessageCentre()->GetPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Message Center");
    FreeValueNode(Command("OpenMessageCentre"));
    EXPECT_EQ(GetMessageCentre()->GetPanel(), panel);

    testing::internal::CaptureStdout();
    FreeValueNode(Command("PROJ_GA_FILE_PAN"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ProjectFileGatherCB() call is no longer supported\n");

    // A map file's extension in capitals still goes to the map loader; the
    // busy cursor is off again after every failure.
    FreeValueNode(Command("Open", nullptr, {NewStringValue("/nonexistent/Sheet.MAH")}));
    EXPECT_TRUE(BoxSays("Can't load map.")) << "the path did not reach the map loader";
    EXPECT_EQ(ViewerBusyCursor::Depth(), 0);
    EXPECT_NE(GetTKVApp()->GetDisplay()->GetCursor(), 1);

    // New maps are numbered through the run and shown.
    TYRNProject* project = Project();
    FreeValueNode(Command("NewMap"));
    FreeValueNode(Command("NewMap"));
    std::vector<std::string> names = MapNames(project);
    ASSERT_TRUE(Has(names, "Map 1") && Has(names, "Map 2"));
    auto* window = dynamic_cast<TYRNViewWindow*>(project->GetViewWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetMap(), nullptr);
    EXPECT_STREQ(window->GetMap()->GetNameRef(), "Map 2");
    TYRNMap* second = window->GetMap();
    TYRNMap* first = nullptr;
    for (int i = 0; i < project->GetMaps().GetCount(); ++i)
      if (!strcmp(static_cast<TYRNObject*>(project->GetMaps()[i])->GetNameRef(), "Map 1"))
        first = static_cast<TYRNMap*>(project->GetMaps()[i]);
    ASSERT_NE(first, nullptr);

    // A map with unsaved data closes only once the save step went through.
    TYRNViewerPanelHooks panels{};
    panels.collectModified = [](TYRNObject*) { return 1; };
    panels.showSavePanel = [](void (*done)(void*, int), void* data) {
      gSaveDone = done;
      gSaveData = data;
    };
    const TYRNViewerPanelHooks* formerPanels = TYRNSetViewerPanelHooks(&panels);
    RemoveMap(first);
    ASSERT_NE(gSaveDone, nullptr);
    gSaveDone(gSaveData, 0);
    PumpUntil([] { return true; });
    EXPECT_TRUE(Has(MapNames(project), "Map 1")) << "closed although the save was cancelled";
    gSaveDone = nullptr;
    RemoveMap(first);
    ASSERT_NE(gSaveDone, nullptr);
    gSaveDone(gSaveData, 1);
    ASSERT_TRUE(PumpUntil([&] { return !Has(MapNames(project), "Map 1"); }));
    TYRNSetViewerPanelHooks(formerPanels);
    FreeValueNode(Command("NewMap"));
    EXPECT_TRUE(Has(MapNames(project), "Map 3")) << "the number of a closed map came back";

    // A second window; one opened with clone on the clone of the map shows
    // the area the first window showed.
    TYRNMapArea* area2 = second->FindAreaByIndex(NewAreaAtDefaultScale(second));
    ASSERT_NE(area2, nullptr);
    window->ShowArea(second, area2);
    TYRNMap* clone = second->Clone();
    ASSERT_NE(clone, nullptr);
    TYRNViewWindow* cloned = OpenNewViewWindow(project, clone, 0, 1);
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(project->CountChildrenOfClass("TYRNMainView"), 2);
    EXPECT_EQ(cloned->GetMap(), clone);
    ASSERT_NE(cloned->GetArea(), nullptr);
    int position = -1;
    for (int i = 0, n = 0; i < clone->GetChildCount(); ++i)
      if (dynamic_cast<TYRNMapArea*>(clone->GetChild(i))) {
        if (clone->GetChild(i) == cloned->GetArea()) position = n;
        ++n;
      }
    EXPECT_EQ(position, 1) << "the clone does not show its second area";
    // Closing the second window only closes it.
    FreeValueNode(Command("FM-Close", cloned));
    ASSERT_TRUE(PumpUntil([&] { return project->CountChildrenOfClass("TYRNMainView") == 1; }));
    EXPECT_EQ(Project(), project);
    project->SetViewWindow(window);

    // The edit-mode toggles, through the stand-in machine.
    const TYRNPEDModeHooks* formerPED = TYRNSetPEDModeHooks(&kStandIn);
    FreeValueNode(Command("PEDMeasure"));
    ASSERT_NE(gMachine.current, nullptr);
    EXPECT_EQ(gMachine.current->name, "PEDMeasure");
    EXPECT_EQ(gButtons["PEDMeasure"].pressed, 1);
    FreeValueNode(Command("PEDMeasure"));
    EXPECT_EQ(gMachine.current->name, "PEDDefault");
    EXPECT_EQ(gButtons["PEDMeasure"].pressed, 0);
    FreeValueNode(Command("PEDMeasure"));
    FreeValueNode(Command("PEDRotate"));
    EXPECT_EQ(gMachine.current->name, "PEDRotate");
    EXPECT_EQ(gButtons["PEDMeasure"].pressed, 0);
    EXPECT_EQ(gButtons["PEDRotate"].pressed, 1);
    TYRNSetPEDModeHooks(formerPED);

    // No OpenGL: the cube viewer says so. The test installation carries
    // the renderer, so its absence is what the panel table answers.
    const TYRNViewerPanelHooks* withGL = TYRNSetViewerPanelHooks(nullptr);
    TYRNViewerPanelHooks noGL = withGL ? *withGL : TYRNViewerPanelHooks{};
    noGL.openGLAvailable = [] { return 0; };
    TYRNSetViewerPanelHooks(&noGL);
    OpenCubeViewer(nullptr, window);
    EXPECT_TRUE(BoxSays("OpenGL component and libraries not found"));
    TYRNSetViewerPanelHooks(withGL);

    // A modified project is not left for a new one before the user
    // answered; cancelling keeps it. The layers' own questions come first:
    // the user keeps their changes out of the files.
    const SVLQuestionAsker formerAsker = SVLSetQuestionAsker([](YXTCustomDialog* dialog) {
      dialog->RequestDeferredDelete();
      return dialog->GetButtonCount() == 5 ? 4 : 2;
    });
    SetModifiedAndNotify(project, 1);
    FreeValueNode(Command("NewProject"));
    ASSERT_TRUE(
        PumpUntil([] { return WUXDisplay::GetDefaultDisplay()->FindElement("@SaveProj:Save ProjectW") != nullptr; }));
    CloseQuestion("@SaveProj:Save ProjectW");
    PumpUntil([] { return true; });
    EXPECT_EQ(Project(), project);

    // A saved project opens by path, extra values ignored, with its maps.
    const std::string path = dir.file("saved.gpr");
    ASSERT_EQ(project->SaveProject(path.c_str()), 1);
    FreeValueNode(Command("OpenProject", GetTKVApp(),
                          {NewStringValue(path.c_str()), NewNumberValue(5), NewStringValue("extra")}));
    ASSERT_TRUE(PumpUntil([&] { return Project() && Project() != project; })) << "the project was not loaded";
    names = MapNames(Project());
    EXPECT_TRUE(Has(names, "Map 2") && Has(names, "Map 3"));
    EXPECT_EQ(ViewerBusyCursor::Depth(), 0);

    // With nothing active the file utilities get the only file with a data
    // set; a second one leaves them none.
    TYRNProject* loaded = Project();
    static_cast<TYRNActiveObjectManager*>(loaded->GetActiveObjectManager())->SetLinkObjects(nullptr, nullptr);
    FMFileManager* files = loaded->GetFileManager();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(GetSelectedFileHandle(0), files->GetFileHandle(files->FindFileIdByName(kSample.c_str())));
    const std::string copy = dir.file("copy.zyq");
    WriteFile(copy, ReadFile(kSample));
    FreeValueNode(Command("AddFileToProject", nullptr, {NewStringValue(copy.c_str())}));
    ASSERT_GE(files->FindFileIdByName(copy.c_str()), 0);
    EXPECT_EQ(GetSelectedFileHandle(0), nullptr);

    // Closing the only main window asks about leaving first.
    SetModifiedAndNotify(loaded, 1);
    FreeValueNode(Command("FM-Close"));
    ASSERT_TRUE(PumpUntil([] { return WUXDisplay::GetDefaultDisplay()->FindElement("@SaveExit:Save and ExitW"); }));
    CloseQuestion("@SaveExit:Save and ExitW");
    PumpUntil([] { return true; });
    EXPECT_EQ(Project(), loaded);
    EXPECT_EQ(loaded->CountChildrenOfClass("TYRNMainView"), 1);
    SVLSetQuestionAsker(formerAsker);
    WUXSetDialogShower(gFormerShower);
  });
}

TEST(ViewerCommands, TheProjectDescriptionReplacesTheTargetOnlyWhenComplete) {
  TempDir dir;
  const std::string target = dir.file("project.xml");
  WriteFile(target, "old");
  chmod(target.c_str(), 0640);
  static int answer;
  TYRNProjectDescriptionWriter former =
      TYRNSetProjectDescriptionWriter([](FILE* stream, TYRNProject*, const char* host, int version) {
        std::fprintf(stream, "<P host=\"%s\" v=\"%d\"/>", host, version);
        return answer;
      });
  // Only handed to the writer, which does not look at it.
  auto* project = reinterpret_cast<TYRNProject*>(&answer);
  struct Case {
    int writerAnswer;
    int result;
    bool replaced;
  } cases[] = {{0, 0, false}, {1, 1, true}};
  for (const Case& c : cases) {
    answer = c.writerAnswer;
    EXPECT_EQ(ExportProjectDescription(project, target.c_str()), c.result);
    const std::string text = ReadFile(target);
    EXPECT_EQ(text.rfind("<P host=", 0) == 0, c.replaced) << text;
    EXPECT_NE(text.find("v=\"1450\""), c.replaced ? std::string::npos : 0u);
    int files = 0;
    if (DIR* d = opendir(dir.path().c_str())) {
      while (dirent* e = readdir(d)) files += e->d_name[0] != '.';
      closedir(d);
    }
    EXPECT_EQ(files, 1) << "a temporary file was left";
    struct stat status {};
    stat(target.c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0640u) << "the file's permissions changed";
  }
  EXPECT_EQ(ExportProjectDescription(project, (dir.path() + "/missing/p.xml").c_str()), 0);
  TYRNSetProjectDescriptionWriter(former);
}

TEST(ViewerCommands, ZoomScalesStartAtTheBracketOfTheShownScale) {
  const int* table = ViewerScaleTable();
  struct Case {
    double scale;
    int start;
  } cases[] = {{600000, 6}, {1e9, 0}, {100000000, 0}, {60000000, 0}, {2500, 13}, {1000, 14}, {30, 14}};
  for (const Case& c : cases) EXPECT_EQ(ViewerScaleStartIndex(table, c.scale), c.start) << c.scale;
}

// The project tree, standing in for the project view: labelled items
// under an unlabelled root.
struct TreeItem {
  std::string label;
  std::vector<TreeItem> children;
};
TreeItem gTree{"", {{"a", {{"x", {}}, {"b", {}}}}, {"b", {}}}};
void* gSelectedItem = nullptr;
int gTabletOpen = 0;
int gLocked = 0;
std::vector<std::string> gPanels;

const TYRNViewCommandHooks kViewStandIns = [] {
  TYRNViewCommandHooks hooks{};
  hooks.treeRoot = [](TYRNViewWindow*) -> void* { return &gTree; };
  hooks.treeChildCount = [](void* item) { return static_cast<int>(static_cast<TreeItem*>(item)->children.size()); };
  hooks.treeChild = [](void* item, int i) -> void* { return &static_cast<TreeItem*>(item)->children[i]; };
  hooks.treeLabel = [](void* item) { return static_cast<TreeItem*>(item)->label.c_str(); };
  hooks.treeSelect = [](TYRNViewWindow*, void* item) { gSelectedItem = item; };
  hooks.tabletIsOpen = [] { return gTabletOpen; };
  hooks.openTablet = [](int open) { gTabletOpen = open; };
  hooks.toggleLock = [](TYRNViewWindow*) { return gLocked = !gLocked; };
  hooks.namedRegions = [] { gPanels.push_back("regions"); };
  hooks.openTileView = [](TYRNProject*, TYRNFile* file, TYRNViewWindow*) {
    const std::string path = file && file->GetFilename() ? file->GetFilename() : "";
    gPanels.push_back("tile " + path.substr(path.find_last_of('/') + 1));
  };
  hooks.gpsTool = [](WUXDisplay*, const char* port, const char* mode, int baud, int parity, int bits, int stops) {
    gPanels.push_back(std::string(port) + " " + mode + " " + std::to_string(baud) + " " + std::to_string(parity) + " " +
                      std::to_string(bits) + " " + std::to_string(stops));
  };
  return hooks;
}();

std::string MessageShown(TYRNViewWindow* window) {
  MessageBarPane* pane = window->GetMessageBar() ? window->GetMessageBar()->FindPane("Messages") : nullptr;
  const char* text = pane ? pane->GetShownText() : nullptr;
  return text ? text : "";
}

TEST(ViewerCommands, ViewZoomAndWindowStateCommands) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, kPreferences, kSample));
    ASSERT_TRUE(PumpUntil([] {
      auto* window = Project() ? dynamic_cast<TYRNViewWindow*>(Project()->GetViewWindow()) : nullptr;
      return window && window->GetView() && window->GetArea() && !window->GetView()->IsRasterSizePending();
    }));
    TYRNProject* project = Project();
    auto* window = dynamic_cast<TYRNViewWindow*>(project->GetViewWindow());
    TYRNWUXView* view = window->GetView();
    TYRNMap* map = window->GetMap();
    TYRNMapArea* area = window->GetArea();
    const TYRNViewCommandHooks* formerHooks = TYRNSetViewCommandHooks(&kViewStandIns);
    const TYRNPEDModeHooks* formerPED = TYRNSetPEDModeHooks(&kStandIn);

    // The window's scale table, entry 0 outside it.
    EXPECT_EQ(window->GetScale(0), 100000000);
    EXPECT_EQ(window->GetScale(20), 25);
    EXPECT_EQ(window->GetScale(-1), 100000000);
    EXPECT_EQ(window->GetScale(21), 100000000);

    FreeValueNode(Command("ZoomIn"));
    EXPECT_EQ(MessageShown(window), "Zooming In...");
    // Out until the view refuses: the message goes and the cursor is the
    // normal one again.
    double width = view->GetRasterXSize();
    for (int i = 0; i < 40; ++i) {
      FreeValueNode(Command("ZoomOut"));
      if (view->GetRasterXSize() == width) break;
      width = view->GetRasterXSize();
    }
    ASSERT_EQ(view->GetRasterXSize(), width) << "the view never refused to zoom out";
    EXPECT_EQ(MessageShown(window), "");
    EXPECT_EQ(GetTKVApp()->GetDisplay()->GetCursor(), 0);

    // A scale item shows the area at the scale it names.
    const double k = ViewerPixelSizeFactor();
    ASSERT_GT(k, 0);
    const int start = ViewerScaleStartIndex(window->GetScaleTable(), ViewerCurrentScale(window, area));
    FreeValueNode(Command("ZoomToRatio2"));
    EXPECT_NEAR(ViewerCurrentScale(window, area), window->GetScale(start + 1), 1e-6 * window->GetScale(start + 1));

    // Without an area: item 3 is the paper at one view pixel per k, the
    // overview the whole map.
    window->ShowArea(map, nullptr);
    view = window->GetView();
    ASSERT_NE(view, nullptr);
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    FreeValueNode(Command("ZoomToRatio3"));
    EXPECT_NEAR(view->GetRasterXSize(), (paper.x + paper.width) * k, 1.0);
    FreeValueNode(Command("ZoomOverviewMap"));
    const double whole = view->GetRasterXSize();
    FreeValueNode(Command("ZoomIn"));
    ASSERT_NE(view->GetRasterXSize(), whole);
    FreeValueNode(Command("ZoomToOverview"));
    EXPECT_EQ(view->GetRasterXSize(), whole);
    // Only an image layer's pixels can be shown one to one.
    project->SetActiveObject(map);
    FreeValueNode(Command("ZoomIn"));
    const double zoomed = view->GetRasterXSize();
    FreeValueNode(Command("ZoomLayerOneToOne"));
    EXPECT_EQ(view->GetRasterXSize(), zoomed);
    window->ShowArea(map, area);

    // A tile view shows the file of the active image layer, or the file of
    // the entry it is given.
    TYRNObject* image = map->GetCurrentLayer("TYRNMapRGBLayer");
    ASSERT_NE(image, nullptr);
    project->SetActiveObject(image);
    FreeValueNode(Command("TileToolViewWindow"));
    FMFileManager* files = project->GetFileManager();
    FMGDBFile* entry = nullptr;
    for (int i = 0; FMGDBFile* e = files->GetEntryAt(i); ++i)
      if (e->GetTYRNFile() && std::string(e->GetTYRNFile()->GetFilename()).find("sample.zyq") != std::string::npos)
        entry = e;
    ASSERT_NE(entry, nullptr);
    FreeValueNode(Command("TileToolViewWindow", entry));

    // A path of labels each after "|"; without the leading one it names
    // nothing.
    struct PathCase {
      const char* path;
      void* selected;
    } paths[] = {{"|a|b", &gTree.children[0].children[1]},
                 {"|A|X", &gTree.children[0].children[0]},
                 {"|b", &gTree.children[1]},
                 {"a|b", nullptr},
                 {"|a|c", nullptr}};
    for (const PathCase& c : paths) {
      gSelectedItem = nullptr;
      FreeValueNode(Command("SelectTreeItem", nullptr, {NewStringValue(c.path)}));
      EXPECT_EQ(gSelectedItem, c.selected) << c.path;
    }
    FreeValueNode(Command("SelectTreeItem"));
    EXPECT_EQ(gSelectedItem, nullptr);

    // Both tablet items toggle.
    FreeValueNode(Command("StopTabletDigitizing"));
    EXPECT_EQ(gTabletOpen, 1);
    FreeValueNode(Command("StopTabletDigitizing"));
    EXPECT_EQ(gTabletOpen, 0);
    FreeValueNode(Command("StartTabletDigitizing"));
    EXPECT_EQ(gTabletOpen, 1);

    // Window states, with their buttons pressed while on.
    FreeValueNode(Command("ChainedWindow"));
    EXPECT_EQ(window->IsChained(), 1);
    EXPECT_EQ(gButtons["ChainedWindow"].pressed, 1);
    FreeValueNode(Command("ChainedWindow"));
    EXPECT_EQ(window->IsChained(), 0);
    EXPECT_EQ(gButtons["ChainedWindow"].pressed, 0);
    FreeValueNode(Command("LockWindow"));
    EXPECT_EQ(gButtons["LockWindow"].pressed, 1);
    const int tree = window->HasProjectView();
    FreeValueNode(Command("ToggleTreelist", GetTKVApp()));
    EXPECT_EQ(window->HasProjectView(), !tree);
    FreeValueNode(Command("ToggleTreelist"));
    EXPECT_EQ(window->HasProjectView(), tree);

    // Every map flips on its own.
    FreeValueNode(Command("NewMap"));
    ASSERT_EQ(project->GetMaps().GetCount(), 2);
    auto* first = dynamic_cast<TYRNAbstractMap*>(static_cast<TYRNObject*>(project->GetMaps()[0]));
    auto* second = dynamic_cast<TYRNAbstractMap*>(static_cast<TYRNObject*>(project->GetMaps()[1]));
    ASSERT_TRUE(first && second);
    first->SetTileCaching(1);
    second->SetTileCaching(0);
    FreeValueNode(Command("CacheTile"));
    EXPECT_EQ(first->IsTileCachingOn(), 0);
    EXPECT_EQ(second->IsTileCachingOn(), 1);

    FreeValueNode(Command("ViewNamedRegions"));
    FreeValueNode(Command("GPSTool"));
    EXPECT_EQ(gPanels,
              (std::vector<std::string>{"tile sample.zyq", "tile sample.zyq", "regions", "COM1 r 4800 0 8 1"}));
    TYRNSetPEDModeHooks(formerPED);
    TYRNSetViewCommandHooks(formerHooks);
  });
}

// The window's pull icons, standing in for the editing tools: lists of
// items, each selected or not and enabled or not.
struct IconItem {
  std::string name;
  int selected = 0, enabled = 1;
};
struct PullIcon {
  std::map<std::string, std::vector<IconItem>> lists;
  std::string current;
  IconItem* Find(const char* list, const char* item) {
    for (IconItem& i : lists[list ? list : ""])
      if (i.name == item) return &i;
    return nullptr;
  }
};
PullIcon gMeasureIcon, gEnhanceIcon;
std::string gUnits[3];

const TYRNPullIconHooks kIconStandIns = [] {
  TYRNPullIconHooks hooks{};
  hooks.findIcon = [](TYRNViewWindow*, const char* kind) -> void* {
    return std::string(kind) == "PEDMeasureBBD" ? &gMeasureIcon : &gEnhanceIcon;
  };
  hooks.itemCount = [](void* icon, const char* list) {
    return static_cast<int>(static_cast<PullIcon*>(icon)->lists[list].size());
  };
  hooks.itemName = [](void* icon, const char* list, int i) {
    return static_cast<PullIcon*>(icon)->lists[list][i].name.c_str();
  };
  hooks.isSelected = [](void* icon, const char* list, const char* item) {
    IconItem* found = static_cast<PullIcon*>(icon)->Find(list, item);
    return found ? found->selected : 0;
  };
  hooks.setSelected = [](void* icon, const char* list, const char* item, int on) {
    if (IconItem* found = static_cast<PullIcon*>(icon)->Find(list, item)) found->selected = on;
  };
  hooks.setEnabled = [](void* icon, const char* list, const char* item, int on) {
    if (IconItem* found = static_cast<PullIcon*>(icon)->Find(list, item)) found->enabled = on;
  };
  hooks.setCurrentItem = [](void* icon, const char* item) { static_cast<PullIcon*>(icon)->current = item; };
  hooks.measureUnit = [](int which) { return gUnits[which].c_str(); };
  hooks.setMeasureUnit = [](int which, const char* name) { gUnits[which] = name; };
  return hooks;
}();

std::vector<IconItem> Items(std::initializer_list<const char*> names) {
  std::vector<IconItem> items;
  for (const char* name : names) items.push_back({name, 0, 1});
  return items;
}

// The program started headless on the sample, once its viewer window
// shows the sample's area; null when it did not within the wait.
TYRNViewWindow* StartedOnTheSample(const TempDir& dir) {
  unsetenv("DISPLAY");
  if (!programstart::StartLikeTheProgram(dir, kPreferences, kSample)) return nullptr;
  auto shown = [] {
    auto* window = Project() ? dynamic_cast<TYRNViewWindow*>(Project()->GetViewWindow()) : nullptr;
    return window && window->GetView() && window->GetArea() && !window->GetView()->IsRasterSizePending() ? window
                                                                                                         : nullptr;
  };
  return PumpUntil([&] { return shown() != nullptr; }) ? shown() : nullptr;
}

TEST(ViewerCommands, TheZoomItemsAndIconsOfTheWindowShowWhatItShows) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNViewWindow* window = StartedOnTheSample(dir);
    ASSERT_NE(window, nullptr);
    TYRNMap* map = window->GetMap();
    TYRNMapArea* area = window->GetArea();
    ASSERT_NE(window->GetToolkitWindow(), nullptr);
    // The shipped View menu, which the zoom menus are looked for in.
    auto* view = dynamic_cast<WUXParent*>(window->GetToolkitWindow()->FindElement("ViewMI"));
    if (!view) view = new WUXMenuItem(window->GetToolkitWindow(), "ViewMI", wuxEnd);
    auto* zoomTo = new WUXMenuItem(view, "ZoomToMI", wuxEnd);
    auto* overview = new WUXMenuItem(zoomTo, "ZoomToOverviewMI", wuxEnd);
    auto* ratio = new WUXMenuItem(zoomTo, "ZoomToRatioMI", wuxEnd);
    std::vector<WUXMenuItem*> items;
    for (int i = 1; i <= 7; ++i)
      items.push_back(new WUXMenuItem(ratio, ("ZoomToRatio" + std::to_string(i) + "MI").c_str(), wuxEnd));
    auto texts = [&] {
      std::string all;
      for (WUXMenuItem* item : items) all += std::string(item->GetText() ? item->GetText() : "-") + ";";
      return all;
    };
    const TYRNPullIconHooks* formerIcons = TYRNSetPullIconHooks(&kIconStandIns);
    gMeasureIcon.lists["LinearUnits"] = Items({"Point", "Inche", "Pica", "Millimeter", "Meter"});
    gMeasureIcon.lists["AreaUnits"] = Items({"Square mm", "Square Inches", "Square Meters"});
    gMeasureIcon.lists["AngleUnits"] = Items({"Degrees", "Decimal Degrees", "Radians"});

    // Shown at 1:600,000 the items start at 1,000,000; finer than 1:2,500
    // they are the seven finest.
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    auto showAt = [&](double scale) {
      const double width = paper.width * ViewerPixelSizeFactor() * area->GetScale() / scale;
      window->GetView()->GetZoomer()->SetPaperExtent(width, width * paper.height / paper.width);
      ASSERT_NEAR(ViewerCurrentScale(window, area), scale, scale * 1e-6);
    };
    struct Case {
      double scale;
      const char* items;
    } cases[] = {{600000, "1,000,000;500,000;250,000;100,000;50,000;25,000;10,000;"},
                 {1000, "2,500;1,000;500;250;100;50;25;"}};
    for (const Case& c : cases) {
      showAt(c.scale);
      LabelZoomItemsByScale(window);
      EXPECT_EQ(texts(), c.items) << c.scale;
    }
    EXPECT_STREQ(items[0]->GetHintText(), "Zoom of 2,500");
    EXPECT_STREQ(ratio->GetText(), "Zoom Scale");
    EXPECT_STREQ(overview->GetText(), "Zoom to Overview of Area");

    // Without an area the actions' texts, as percentages.
    window->SetArea(nullptr);
    EXPECT_EQ(texts(), "Zoom 25%;Zoom 50%;Zoom 100%;Zoom 200%;Zoom 400%;Zoom 800%;Zoom 1600%;");
    EXPECT_STREQ(ratio->GetText(), "Zoom Percent");
    EXPECT_STREQ(overview->GetText(), "Zoom to Overview");
    EXPECT_EQ(gMeasureIcon.Find("LinearUnits", "Millimeter")->enabled, 1);

    // Paper units go when an area is shown; a chosen one becomes metres.
    ViewerChooseUnit(window, "LinearUnits", "Millimeter");
    EXPECT_EQ(gUnits[0], "Millimeter");
    window->SetArea(area);
    EXPECT_EQ(gUnits[0], "Meter");
    EXPECT_EQ(gMeasureIcon.Find("LinearUnits", "Millimeter")->enabled, 0);
    EXPECT_EQ(gMeasureIcon.Find("LinearUnits", "Millimeter")->selected, 0);
    EXPECT_EQ(gMeasureIcon.Find("LinearUnits", "Meter")->selected, 1);
    ViewerChooseUnit(window, "AngleUnits", "Degrees");
    EXPECT_EQ(gUnits[2], "Degrees");
    EXPECT_EQ(gMeasureIcon.Find("AngleUnits", "Decimal Degrees")->selected, 1);
    EXPECT_EQ(gMeasureIcon.Find("AngleUnits", "Radians")->selected, 0);

    // The enhancement of the map shows on its icon.
    auto* change = new JEnhancementMapChangeEvent(map);
    change->value = 10;
    map->SendEvent(change);
    PumpUntil([] { return !gEnhanceIcon.current.empty(); });
    EXPECT_EQ(gEnhanceIcon.current, "Linear");
    EXPECT_STREQ(GetSurroundElementLabel(5), "North Arrow");
    EXPECT_EQ(GetSurroundElementLabel(8), nullptr);
    TYRNSetPullIconHooks(formerIcons);

    // The colour buttons: an active layer lends its colour to the parts
    // not coloured yet; a bitmap layer's colour goes on every part.
    auto colourOfPart = [map](int kind) {
      const OMXColor2_t* c = map->GetDrawingSettings().GetPartRecord(kind).ColourIfSet();
      return c ? std::to_string(c->c.byte[0]) + " " + std::to_string(c->c.byte[1]) + " " + std::to_string(c->c.byte[2])
               : std::string("none");
    };
    auto activate = [&](TYRNMapLayer* layer, unsigned char r, unsigned char g, unsigned char b) {
      const TYRNColor colour(nullptr, "Colour", r, g, b);
      layer->SetColor(&colour, 1, 1);
      Project()->SetActiveObject(layer);
      Settle();
    };
    auto* vector = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
    vector->ChangeParent(area);
    auto* bitmap = new TYRNMapBitmapLayer();
    bitmap->ChangeParent(area);
    OMXColor2_t fill{};
    fill.space = OMX_RGB;
    fill.c.byte[2] = 90;
    map->GetDrawingSettings().SetPartColor(3, &fill, 1);
    activate(vector, 200, 10, 10);
    EXPECT_EQ(colourOfPart(2), "200 10 10");
    EXPECT_EQ(colourOfPart(3), "0 0 90") << "a colour the user chose was replaced";
    activate(bitmap, 0, 0, 0);
    activate(vector, 1, 2, 3);
    EXPECT_EQ(colourOfPart(1), "0 0 0");
    activate(bitmap, 0, 120, 0);
    for (int kind : {1, 2, 3, 4}) EXPECT_EQ(colourOfPart(kind), "0 120 0") << kind;

    // An element item installs its mode only when it is selected; a layer
    // without data has nothing to query.
    ASSERT_NE(window->GetEditMachine(), nullptr);
    ElementCB(1, "PEDMeasure");
    ASSERT_NE(window->GetEditMachine()->GetCurrentMode(), nullptr);
    EXPECT_STREQ(window->GetEditMachine()->GetCurrentMode()->GetNameRef(), "PEDMeasure");
    ElementCB(0, "PEDRotate");
    EXPECT_STREQ(window->GetEditMachine()->GetCurrentMode()->GetNameRef(), "PEDMeasure");
    Project()->SetActiveObject(vector);
    EXPECT_EQ(QueryCB(), nullptr);
    // A layer with data opens the panel on that data.
    {
      const std::string path = dir.file("roads.zyq");
      FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
      ASSERT_NE(fp, nullptr);
      GDBCreateLayer(fp, "Roads", "D", "");
      GDBClose(fp);
      FMFileManager* files = Project()->GetFileManager();
      FILE* handle = files->GetFileHandle(files->OpenFile(path.c_str(), "r+"));
      ASSERT_EQ(Project()->AddFileToMap(handle, GDB_SEG_VECTOR, 0, 1, nullptr, nullptr), 0);
      TYRNMapVectorLayer* roads = nullptr;
      std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
      for (int i = 0; i < layers->GetCount(); ++i)
        if (auto* layer = dynamic_cast<TYRNMapVectorLayer*>((*layers)[i]); layer && layer->GetGDBLayer()) roads = layer;
      ASSERT_NE(roads, nullptr);
      Project()->SetActiveObject(roads);
      QBESelect* query = QueryCB();
      ASSERT_NE(query, nullptr);
      query->DestroyNow();
    }

    // Each drawing command installs its mode with a new digitizer of its
    // shape; lines drawn into layers drop points closer than the minimum
    // distance, measured ones and figures take every point.
    // The mode button shows the item of the shape drawn.
    struct Drawing {
      const char* command;
      const char* mode;
      const char* digitizer;
      int kind, wrapped;
      const char* item;
    } drawings[] = {{"NewPoints", "PEDBuild", "DigitizePolyline", 1, 0, "NewPoints"},
                    {"NewLine", "PEDBuild", "DigitizePolyline", 2, 1, "NewLine"},
                    {"NewTrace", "PEDBuild", "DigitizePolyline", 3, 1, "NewTrace"},
                    {"NewPolygon", "PEDBuild", "DigitizePolyline", 10, 0, "NewPolygon"},
                    {"NewSquare", "PEDBuild", "DigitizeSquare", 5, 0, "NewRectangleSquare"},
                    {"NewEllipseCircle", "PEDBuild", "DigitizeEllipseCircle", 6, 0, "NewEllipseCircle"},
                    {"NewArc3P", "PEDBuild", "DigitizeArc3P", 9, 0, nullptr},
                    {"EraseLine", "PEDErase", "DigitizePolyline", 2, 1, nullptr},
                    {"ErasePolygon", "PEDErase", "DigitizePolyline", 10, 0, nullptr},
                    {"MeasureLine", "PEDMeasure", "DigitizePolyline", 2, 0, nullptr}};
    FSMPED* machine = window->GetEditMachine();
    for (const Drawing& d : drawings) {
      if (TYRNAction* action = FindAction(d.command))
        action->Invoke(nullptr, 0, nullptr);
      else
        EXPECT_EQ(ViewerStartDrawingMode(window, d.command), 1) << d.command;
      auto* mode = dynamic_cast<PEDMeasure*>(machine->GetCurrentMode());
      ASSERT_NE(mode, nullptr) << d.command;
      EXPECT_STREQ(mode->GetNameRef(), d.mode) << d.command;
      ASSERT_NE(mode->GetDigitizer(), nullptr) << d.command;
      EXPECT_STREQ(mode->GetDigitizer()->GetClassName(), d.digitizer) << d.command;
      EXPECT_EQ(mode->GetShapeKind(), d.kind) << d.command;
      EXPECT_EQ(dynamic_cast<MinDistanceConstraint*>(mode->GetDigitizer()->GetConstraint()) != nullptr, d.wrapped)
          << d.command;
      EXPECT_STREQ(ViewerModeButtonItem(mode), d.item) << d.command;
    }
    // The next line is no traced one.
    FindAction("NewLine")->Invoke(nullptr, 0, nullptr);
    EXPECT_EQ(dynamic_cast<PEDMeasure*>(machine->GetCurrentMode())->GetShapeKind(), 2);
    EXPECT_EQ(ViewerStartDrawingMode(window, "NewHexagon"), 0);

    // The Help items: the about panel comes up; an item without a link
    // starts nothing.
    WUXWindow* about = ViewerAbout(window);
    ASSERT_NE(about, nullptr);
    EXPECT_STREQ(about->GetClassName(), "YXTAboutPanel");
    about->DestroyNow();
    EXPECT_EQ(ViewerHelpLink(""), 0);

    // The colour pop-up of a line button over a vector layer is the line
    // grid showing the part's present colour; a raster layer has its own.
    struct NameCase {
      TYRNObject* layer;
      int type;
      const char* name;
    } names[] = {{vector, 0, "ColorLinePopup"},
                 {vector, 3, "ColorPatternPopup"},
                 {vector, 4, "ColorSymbolPopup"},
                 {bitmap, 1, "ColorBitmapPopup"},
                 {nullptr, 5, nullptr}};
    for (const NameCase& c : names) EXPECT_STREQ(ViewerColourPopupName(c.layer, c.type), c.name) << c.type;

    // What the user picks in the pop-up, with nothing selected: the chosen
    // colour, the reset, the colour panel; the window tells its listeners
    // each time, and each pop-up goes when it closes.
    static std::vector<std::string> popupsMade;
    static int popupAnswer = 0, popupsGone = 0;
    static const TYRNColor* popupColour = nullptr;
    TYRNStylePopupHooks popupHooks{};
    popupHooks.createColourPopup = [](const char* name, WUXParent*, const TYRNColor* present) -> XOMEvObject* {
      OMXColor2_t c{};
      present->ConvertToOMXColor2(&c);
      popupsMade.push_back(std::string(name) + " " + std::to_string(c.c.byte[0]));
      auto* popup = new TYRNObject(nullptr, "Popup");
      popup->AddCallback(
          WObjectDestroyEvent::Code, [](XOMEvent*) { ++popupsGone; }, EvImmediate, nullptr, nullptr);
      return popup;
    };
    popupHooks.answer = [](XOMEvObject*) { return popupAnswer; };
    popupHooks.chosenColour = [](XOMEvObject*) { return popupColour; };
    const TYRNStylePopupHooks* formerPopups = TYRNSetStylePopupHooks(&popupHooks);
    auto pick = [&](int type, int answer, bool style = false) {
      popupAnswer = answer;
      XOMEvObject* popup =
          style ? ViewerOpenStylePopup(window, type, nullptr) : ViewerOpenColourPopup(window, type, nullptr);
      ASSERT_NE(popup, nullptr);
      popup->SendEvent(new WUXSelectEvent(popup));
      popup->SendEvent(new WUXPopdownEvent(popup));
      gpoDispatcher->DispatchLoop(EvAllButLowest);
    };
    static int windowChanges = 0;
    static std::vector<std::string> panelsMade;
    window->AddCallback(
        WUXValueChangedEvent::Code, [](XOMEvent*) { ++windowChanges; }, EvImmediate, nullptr, nullptr);
    TYRNSelectionStyleHooks panelHooks{};
    panelHooks.createColorPanel = [](int fill, WUXParent*, XOMEvObject*, TYRNMap*, int type, XOMEvObject*,
                                     int) -> TYRNObject* {
      panelsMade.push_back(std::to_string(type) + (fill ? " fill" : ""));
      return nullptr;
    };
    const TYRNSelectionStyleHooks* formerPanelHooks = TYRNSetSelectionStyleHooks(&panelHooks);
    const TYRNColor chosen(nullptr, "Chosen", static_cast<unsigned char>(250), static_cast<unsigned char>(0),
                           static_cast<unsigned char>(0));
    popupColour = &chosen;
    pick(0, 0);
    EXPECT_EQ(colourOfPart(2), "250 0 0");
    ARTStyle_t* redLine = ARTCreateStyleCopy(map->GetDrawingSettings().GetStyle(2));
    pick(0, -1);
    // The reset part has no colour of its own; the drawing style buttons,
    // refreshed by the change, lend it the current vector layer's.
    auto* current = dynamic_cast<TYRNMapVectorLayer*>(map->GetCurrentLayer("TYRNMapLayer"));
    OMXColor2_t lent{};
    if (current && current->GetColor()) current->GetColor()->ConvertToOMXColor2(&lent);
    EXPECT_EQ(colourOfPart(2), current && current->GetColor()
                                   ? std::to_string(lent.c.byte[0]) + " " + std::to_string(lent.c.byte[1]) + " " +
                                         std::to_string(lent.c.byte[2])
                                   : std::string("none"));
    pick(3, 1);
    EXPECT_EQ(panelsMade, std::vector<std::string>{"3 fill"});
    EXPECT_EQ(windowChanges, 3);
    EXPECT_EQ(popupsMade, (std::vector<std::string>{"ColorLinePopup 0", "ColorLinePopup 250", "ColorPatternPopup 0"}));
    EXPECT_EQ(popupsGone, 3);
    EXPECT_EQ(ViewerOpenColourPopup(window, 7, nullptr), nullptr);

    // The style pop-ups alike: the chosen style becomes the map's line
    // style; a pattern button has none.
    static const ARTStyle_t* popupStyle = nullptr;
    popupHooks.createStylePopup = [](int type, WUXParent*, TYRNMap*) -> XOMEvObject* {
      popupsMade.push_back("StylePopup " + std::to_string(type));
      return new TYRNObject(nullptr, "StylePopup");
    };
    popupHooks.chosenStyle = [](XOMEvObject*) { return popupStyle; };
    popupStyle = redLine;
    popupsMade.clear();
    pick(0, 0, true);
    ARTStyle_t* line = map->GetDrawingSettings().GetStyle(2);
    const void* value = nullptr;
    ASSERT_TRUE(line && line->partCount > 0 && ARTGetPartParam(line->parts[0], 1, &value) == 0 && value);
    EXPECT_EQ(static_cast<const OMXColor2_t*>(value)->c.byte[0], 250);
    EXPECT_EQ(ViewerOpenStylePopup(window, 3, nullptr), nullptr);
    EXPECT_EQ(popupsMade, std::vector<std::string>{"StylePopup 0"});
    EXPECT_EQ(windowChanges, 4);
    ARTDestroyStyle(redLine);
    TYRNSetStylePopupHooks(formerPopups);
    TYRNSetSelectionStyleHooks(formerPanelHooks);
  });
}

// A person chooses New Polygon and clicks four corners into the viewer,
// the last one twice: the polygon lands in the active layer, closed.
// The view's cursor turns the pointer on its pixmap into these gestures;
// a double click ends a figure.
template <class Event>
void GestureIntoView(TYRNWUXView* view, Event* event, std::pair<double, double> p) {
  event->Button = 1;
  event->RasterX = event->MapX = p.first;
  event->RasterY = event->MapY = p.second;
  view->GetCursor()->SendEvent(event);
  Settle();
}
void ClickIntoView(TYRNWUXView* view, std::pair<double, double> p) {
  TKVCursor* cursor = view->GetCursor();
  GestureIntoView(view, new CURMouseButtonMotionEvent(cursor), p);
  GestureIntoView(view, new CURMouseButtonPressEvent(cursor), p);
  GestureIntoView(view, new CURMouseButtonReleaseEvent(cursor), p);
}
void DoubleClickIntoView(TYRNWUXView* view, std::pair<double, double> p) {
  GestureIntoView(view, new CURMouseDoubleButtonPressEvent(view->GetCursor()), p);
}

TEST(ViewerCommands, APolygonChosenFromTheCommandsAndClickedIntoTheViewLandsInTheActiveLayer) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNViewWindow* window = StartedOnTheSample(dir);
    ASSERT_NE(window, nullptr);
    TYRNMap* map = window->GetMap();
    // A new polygon layer in the area the window shows.
    const std::string path = dir.file("parcels.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* created = GDBCreateLayer(fp, "Parcels", "D", "");
    GDBSetLayerType(created, GDB_LTYPE_WHOLE_POLYGONS);
    const int segment = GDBLayer2Segment(created);
    GDBClose(fp);
    auto* parcels =
        new TYRNMapVectorLayer(Project()->GetFileManager()->OpenFile(path.c_str(), "r+"), segment, nullptr, 1);
    map->AddLayer(parcels, window->GetArea(), 1, 0, 0);
    ASSERT_NE(parcels->GetGDBLayer(), nullptr);
    parcels->SetWritable(1);
    parcels->SetDisplayable(1);
    ASSERT_EQ(parcels->GetArea(), window->GetArea());
    TYRNObject* before = Project()->GetActiveObject("MapActiveLayer");
    Project()->SetActiveObject(parcels);

    gpoDispatcher->DispatchLoop(EvAllButLowest);
    TYRNWUXView* view = window->GetView();
    const double cx = view->GetPixmapWidth() / 2.0, cy = view->GetPixmapHeight() / 2.0;
    const std::vector<std::pair<double, double>> corners = {
        {cx - 40, cy - 30}, {cx + 40, cy - 30}, {cx + 40, cy + 30}, {cx - 40, cy + 30}};

    ASSERT_NE(FindAction("NewPolygon"), nullptr);
    FreeValueNode(Command("NewPolygon"));
    auto* mode =
        window->GetEditMachine() ? dynamic_cast<PEDMeasure*>(window->GetEditMachine()->GetCurrentMode()) : nullptr;
    ASSERT_NE(mode, nullptr);
    ASSERT_STREQ(mode->GetNameRef(), "PEDBuild");
    auto click = [&](std::pair<double, double> p) { ClickIntoView(view, p); };
    // The second figure is drawn while the menus' sensitivities are
    // refreshed halfway (the window realized late): the active layer is
    // still the one drawn into, so the corners placed so far stay.
    GDBLayer_t* data = parcels->GetGDBLayer();
    for (const bool refreshHalfway : {false, true}) {
      SCOPED_TRACE(refreshHalfway ? "sensitivities refreshed halfway" : "plain");
      for (size_t i = 0; i < corners.size(); ++i) {
        if (refreshHalfway && i == 2) {
          window->GetToolkitWindow()->SendEvent(new WUXRealizeEvent);
          window->UpdateSensitivity();
          Settle();
          ASSERT_EQ(window->GetEditMachine()->GetCurrentMode(), mode);
        }
        click(corners[i]);
        ASSERT_EQ(mode->GetDigitizer()->GetVertexCount(), static_cast<int>(i + 1)) << "click " << i;
      }
      DoubleClickIntoView(view, corners.back());
      const int shapes = GDBGetNumShapes(data);
      ASSERT_EQ(shapes, refreshHalfway ? 2 : 1);
      int id = GDBGetFirst(data);
      for (int n = 1; n < shapes; ++n) id = GDBGetNext(data, id);
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(data, id, &count);
      ASSERT_EQ(count, 5) << "four corners and the first again";
      EXPECT_EQ(v[0].x, v[4].x);
      EXPECT_EQ(v[0].y, v[4].y);
    }
    // Choosing another layer halfway does drop the half-drawn figure.
    ASSERT_NE(before, nullptr);
    ASSERT_NE(before, parcels);
    click(corners[0]);
    click(corners[1]);
    Project()->SetActiveObject(before);
    Settle();
    ASSERT_EQ(window->GetEditMachine()->GetCurrentMode(), mode);
    EXPECT_EQ(mode->GetDigitizer()->GetVertexCount(), 0);
  });
}

// In the started program: a polygon drawn into a new shapefile layer of
// one text field, given a value and saved by the layer's Save command.
void DrawAndSaveAParcel(const TempDir& dir, const std::string& path) {
  TYRNViewWindow* window = StartedOnTheSample(dir);
  ASSERT_NE(window, nullptr);
  FILE* fp = GDBCreate(SHP_FORMAT, path.c_str(), 512, 512, 0, 1, "POLYGON");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* created = GDBCreateLayer(fp, "parcels", "parcels", "");
  GDBAddField(created, "OWNER", GDB_FIELD_STRING, nullptr);
  const int segment = GDBLayer2Segment(created);
  GDBClose(fp);
  auto* parcels =
      new TYRNMapVectorLayer(Project()->GetFileManager()->OpenFile(path.c_str(), "r+"), segment, nullptr, 1);
  window->GetMap()->AddLayer(parcels, window->GetArea(), 1, 0, 0);
  GDBLayer_t* data = parcels->GetGDBLayer();
  ASSERT_NE(data, nullptr);
  parcels->SetWritable(1);
  parcels->SetDisplayable(1);
  Project()->SetActiveObject(parcels);
  gpoDispatcher->DispatchLoop(EvAllButLowest);

  TYRNWUXView* view = window->GetView();
  const double cx = view->GetPixmapWidth() / 2.0, cy = view->GetPixmapHeight() / 2.0;
  FreeValueNode(Command("NewPolygon"));
  for (auto corner : std::vector<std::pair<double, double>>{
           {cx - 40, cy - 30}, {cx + 40, cy - 30}, {cx + 40, cy + 30}, {cx - 40, cy + 30}})
    ClickIntoView(view, corner);
  DoubleClickIntoView(view, {cx - 40, cy + 30});
  ASSERT_EQ(GDBGetNumShapes(data), 1);
  const int id = GDBGetFirst(data);
  ASSERT_TRUE(GDBSetValueString(data, id, GDBGetFieldIndex(data, "OWNER"), "Parcel owner"));
  FreeValueNode(Command("SaveMapLayer"));
}

// Another program reads the parcel: the shape and its value, and nothing
// more.
void ExpectTheParcelReadByOgr(const std::string& path) {
  const std::string listed = CommandOutput("ogrinfo -ro -q -al " + ShellWord(path) + " 2>&1");
  EXPECT_NE(listed.find("OWNER (String) = Parcel owner"), std::string::npos) << listed;
  EXPECT_NE(listed.find("POLYGON (("), std::string::npos) << listed;
  EXPECT_EQ(listed.find("OGRFeature(parcels):1"), std::string::npos) << "one feature only\n" << listed;
}

// The saved layer is whole in the files while the program still runs.
TEST(ViewerCommands, ASavedShapefileLayerIsWholeOnDiskWhileTheProgramRuns) {
  if (CommandOutput("command -v ogrinfo").empty()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("parcels.shp");
    DrawAndSaveAParcel(dir, path);
    if (!::testing::Test::HasFailure()) ExpectTheParcelReadByOgr(path);
  });
}

// And so it is when the program is killed the moment the Save returns,
// with nothing closed or written after it.
TEST(ViewerCommands, ASavedShapefileLayerIsWholeOnDiskAfterTheProgramIsKilledRightAfterTheSave) {
  if (CommandOutput("command -v ogrinfo").empty()) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    const std::string path = dir.file("parcels.shp");
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
      DrawAndSaveAParcel(dir, path);
      if (::testing::Test::HasFailure()) {
        ReportFreshProcessFailures();
        _exit(1);
      }
      kill(getpid(), SIGKILL);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the program ended with " << status;
    ExpectTheParcelReadByOgr(path);
  });
}

// The save-as panel as a user closes it: a round after it shows it has
// saved the layers it was given.
int gOfferedToSave = 0;
void SavedAtOnceCB(XOMEvent* event) {
  auto* panel = static_cast<WUXWindow*>(event->GetTarget());
  panel->RemoveCallback(-1, SavedAtOnceCB, EvAny, panel, nullptr);
  panel->Popdown();
  panel->Destroy();
}
WUXWindow* SavingPanel(const XOMArray* layers, int) {
  gOfferedToSave += layers->GetCount();
  auto* panel = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "SaveAsPanel", wuxEnd);
  panel->AddCallback(WUXGeometryEvent::Code, SavedAtOnceCB, EvNormal, panel, nullptr);
  panel->SendEvent(new WUXGeometryEvent);
  return panel;
}
const LYRSaveAsPanelHooks kSavingPanel{nullptr, [](WUXWindow*) { return 0; }, SavingPanel};

// A new layer removed from the started program's area is asked about, as
// at the project's close: Yes hands it to the save-as panel, and it goes
// once the panel saved it.
TEST(ViewerCommands, ANewLayerRemovedFromTheAreaIsAskedAboutAndSavedFirst) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    TYRNViewWindow* window = StartedOnTheSample(dir);
    ASSERT_NE(window, nullptr);
    const std::string path = dir.file("towns.zyq");
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
    ASSERT_NE(fp, nullptr);
    const int segment = GDBLayer2Segment(GDBCreateLayer(fp, "Towns", "D", ""));
    GDBClose(fp);
    auto* towns =
        new TYRNMapVectorLayer(Project()->GetFileManager()->OpenFile(path.c_str(), "r+"), segment, nullptr, 1);
    window->GetMap()->AddLayer(towns, window->GetArea(), 1, 0, 0);
    towns->SetInMemory(1);
    towns->SetDescription("Towns");
    static int questions;
    questions = 0;
    const SVLQuestionAsker formerAsker = SVLSetQuestionAsker([](YXTCustomDialog* dialog) {
      ++questions;
      dialog->RequestDeferredDelete();
      return 1;
    });
    const LYRSaveAsPanelHooks* formerPanel = LYRSetSaveAsPanelHooks(&kSavingPanel);
    TYRNMapArea* area = window->GetArea();
    auto held = [&] {
      for (int i = 0; i < area->GetChildCount(); ++i)
        if (area->GetChild(i) == towns) return true;
      return false;
    };
    RemoveLayer(towns);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(gOfferedToSave, 1);
    EXPECT_TRUE(PumpUntil([&] { return !held(); })) << "the layer stayed after it was saved";
    LYRSetSaveAsPanelHooks(formerPanel);
    SVLSetQuestionAsker(formerAsker);
  });
}

// A configured outside program gets the argument text as words, each as
// written: nothing in it is run by a command interpreter.
TEST(ViewerCommands, ALaunchedProgramGetsItsArgumentsAsWritten) {
  TempDir dir;
  const std::string program = dir.file("echoargs");
  WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$PWD/args.txt\"; done\n");
  chmod(program.c_str(), 0755);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  const std::string arguments = "plain \"two words\" a;touch\\ pwned $(touch pwned2) `touch pwned3`";
  std::vector<VORNNode*> launch{NewStringValue(program.c_str()), NewStringValue(dir.path().c_str()),
                                NewStringValue(arguments.c_str())};
  FreeValueNode(RunProgramCommand(nullptr, nullptr, 3, launch.data()));
  for (VORNNode* value : launch) FreeValueNode(value);
  EXPECT_EQ(chdir(here), 0);
  EXPECT_EQ(ReadFile(dir.file("args.txt")), "plain\ntwo words\na;touch\\\npwned\n$(touch\npwned2)\n`touch\npwned3`\n");
  for (const char* made : {"pwned", "pwned2", "pwned3"})
    EXPECT_NE(access(dir.file(made).c_str(), F_OK), 0) << made << " was made by a shell";

  // A missing script is reported with its path.
  const std::string missing = dir.file("missing.vrn");
  std::vector<VORNNode*> values{NewStringValue(missing.c_str())};
  IMPSetErrno(0);
  FreeValueNode(ProcessFileCommand(nullptr, nullptr, 1, values.data()));
  FreeValueNode(values[0]);
  EXPECT_EQ(IMPErrno(), 77);
  EXPECT_NE(std::string(IMPErrString() ? IMPErrString() : "").find("File " + missing + " not found"),
            std::string::npos);
}

TYRNObject* gEditedLayer = nullptr;
int gColourEvents = 0;

// The style panels, standing in: each records what it was made for and how
// often it was raised, and is listed while it lives.
class StandInStylePanel;
std::vector<StandInStylePanel*> gStylePanels;

class StandInStylePanel : public TYRNObject {
 public:
  StandInStylePanel(const char* panelClass, TYRNObject* object)
      : TYRNObject(nullptr, panelClass), panelClass(panelClass), object(object) {}
  ~StandInStylePanel() override { gStylePanels.erase(std::find(gStylePanels.begin(), gStylePanels.end(), this)); }
  const char* GetClassName() const override { return panelClass.c_str(); }
  std::string panelClass;
  TYRNObject* object;
  int raised = 0;
};

const TYRNStylePanelHooks kStandInStylePanels = [] {
  TYRNStylePanelHooks hooks{};
  hooks.createPanel = [](const char* panelClass, WUXParent*, TYRNObject* object, const char*, int,
                         const char*) -> TYRNObject* {
    gStylePanels.push_back(new StandInStylePanel(panelClass, object));
    return gStylePanels.back();
  };
  hooks.raise = [](TYRNObject* panel) { ++static_cast<StandInStylePanel*>(panel)->raised; };
  return hooks;
}();

// The viewer's own style commands, with the program's panel table, reach
// the style panels: once per object, raised after, and not at all while the
// map's vector layer has no table.
void StyleCommandsOpenTheStylePanels(TYRNProject* project, TYRNMapLayer* shown, const TempDir& dir) {
  const TYRNStylePanelHooks* former = TYRNSetStylePanelHooks(&kStandInStylePanels);
  TYRNMap* map = shown->GetMap();
  ASSERT_EQ(GetTKVApp()->GetActiveMap(), map);
  auto* styled = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
  shown->GetArea()->AddLayer(styled, 0, 1);
  project->SetActiveObject(styled);
  FreeValueNode(Command("SetRepCode"));
  FreeValueNode(Command("EditRST", styled));
  EXPECT_TRUE(gStylePanels.empty()) << "a layer without a table opens nothing";

  auto* table = dynamic_cast<RST*>(map->FindRSTById(map->NewRST(1, 0, 1)));
  ASSERT_NE(table, nullptr);
  styled->SetRST(table);
  auto* bitmap = new TYRNMapBitmapLayer();
  shown->GetArea()->AddLayer(bitmap, 0, 1);
  const std::string rivers = dir.file("Rivers.rst");
  styletabletest::WriteRiversStyleFile(rivers);
  FMFileManager* files = GetProjectFileManager();
  FMGDBFile* entry = files->FindById(files->OpenFile(rivers.c_str(), "r+"));
  ASSERT_NE(entry, nullptr);

  struct Case {
    const char* what;
    std::function<void()> run;
    const char* panelClass;
    std::function<TYRNObject*()> object;  // what a new panel is made for
    bool raisesOpenOne;
  };
  auto editRST = [](TYRNObject* target) { return [target] { FreeValueNode(Command("EditRST", target)); }; };
  TYRNObject* classes = nullptr;  // the table linked to the bitmap layer
  const std::vector<Case> cases = {
      {"chooser", [] { FreeValueNode(Command("SetRepCode")); }, "RepCodeSelection", [&] { return map; }, false},
      {"chooser again", [] { FreeValueNode(Command("SetRepCode")); }, "RepCodeSelection", nullptr, true},
      {"layer's editor", editRST(styled), "CRERepEditorPanel", [&] { return styled; }, false},
      {"layer's editor again", editRST(styled), "CRERepEditorPanel", nullptr, true},
      // The table while its layer is the active one: that layer's editor.
      {"table through its layer", editRST(table), "CRERepEditorPanel", nullptr, true},
      // An image gets a classification table first and its editor is for
      // the thematic layer that shows it.
      {"bitmap layer", editRST(bitmap), "CRERepEditorPanel",
       [&] {
         for (int i = 0; i < shown->GetArea()->GetChildCount(); ++i)
           if (auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(shown->GetArea()->GetChild(i)))
             if (thematic->GetSourceLayer() == bitmap) {
               classes = thematic->GetRST(0);
               return static_cast<TYRNObject*>(thematic);
             }
         return static_cast<TYRNObject*>(nullptr);
       },
       false},
      {"style file", editRST(entry), "CRERepEditorPanel",
       [&] { return RSTMgr::GetIndirectRSTByName(rivers.c_str(), styletabletest::kStyleLayer); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> raised;
    for (const StandInStylePanel* panel : gStylePanels) raised.push_back(panel->raised);
    const size_t made = gStylePanels.size();
    c.run();
    if (c.raisesOpenOne) {
      ASSERT_EQ(gStylePanels.size(), made) << "a second panel";
      int raises = 0;
      for (size_t i = 0; i < made; ++i) raises += gStylePanels[i]->raised - raised[i];
      EXPECT_EQ(raises, 1);
      continue;
    }
    ASSERT_EQ(gStylePanels.size(), made + 1);
    EXPECT_EQ(gStylePanels.back()->panelClass, c.panelClass);
    TYRNObject* expected = c.object();
    EXPECT_NE(expected, nullptr);
    EXPECT_EQ(gStylePanels.back()->object, expected);
  }
  EXPECT_NE(classes, nullptr);
  while (!gStylePanels.empty()) gStylePanels.back()->DestroyNow();
  TYRNSetStylePanelHooks(former);
  // The link is kept; its undo step is not the later cases' business.
  while (TYRNUndoManager::Get()->CanUndo()) TYRNUndoManager::Get()->RemoveUndoStep();
}

TEST(ViewerCommands, MapAreaLayerAndUndoCommands) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, kPreferences, kSample));
    auto shownLayer = [] {
      TYRNViewWindow* window = Project() ? dynamic_cast<TYRNViewWindow*>(Project()->GetViewWindow()) : nullptr;
      TYRNMap* map = window ? window->GetMap() : nullptr;
      return map ? dynamic_cast<TYRNMapLayer*>(map->GetCurrentLayer("TYRNMapRGBLayer|TYRNMapPCTLayer")) : nullptr;
    };
    ASSERT_TRUE(PumpUntil([&] { return shownLayer() != nullptr; }));
    TYRNProject* project = Project();
    TYRNMapLayer* shown = shownLayer();
    project->SetActiveObject(shown);
    ASSERT_EQ(project->GetActiveObject("MapActiveLayer"), shown);

    // Display flips and flips back.
    const int displayed = shown->IsDisplayable();
    FreeValueNode(Command("LayerToggleDisplay"));
    EXPECT_EQ(shown->IsDisplayable(), !displayed);
    FreeValueNode(Command("LayerToggleDisplay", shown));
    EXPECT_EQ(shown->IsDisplayable(), displayed);

    // The class "1" of a thematic layer over a bitmap takes the colour,
    // each number cut to its low eight bits.
    auto* table = new RST(0, "Classes", 0);
    table->ClearAllStyles(0, 0);
    if (!table->GetGroupById(0)) table->CreateGroup("Group", 0, 0);
    OMXColor2_t black{};
    black.space = OMX_RGB;
    table->AddStyle(REPCreateRasterFill("1", 100, 0, 1, 0, nullptr, &black, 100), "1", 0);
    auto* thematic = new TYRNMapThematicLayer(new TYRNMapBitmapLayer(), table);
    thematic->AddCallback(
        VLYRColorChangedEvent::Code, [](XOMEvent*) { ++gColourEvents; }, EvImmediate, nullptr, nullptr);
    auto colourOfClass = [&] {
      int32_t packed = -1;
      ARTGetStyleParam(table->GetStyleByKey("1"), 0, ART_PARAM_INTCOLOR, &packed);
      return packed;
    };
    FreeValueNode(Command("ChangeLayerColorByColor", thematic, {NewNumberValue(300), NewNumberValue(20)}));
    EXPECT_EQ(gColourEvents, 0);
    FreeValueNode(
        Command("ChangeLayerColorByColor", thematic, {NewNumberValue(300), NewNumberValue(20), NewNumberValue(10)}));
    EXPECT_EQ(colourOfClass(), 44 << 16 | 20 << 8 | 10);
    EXPECT_EQ(gColourEvents, 1);

    // A vector layer takes a named colour, given alone.
    auto* vector = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
    auto colourOf = [](TYRNMapLayer* layer) {
      unsigned char rgb[3] = {1, 1, 1};
      if (TYRNColor* colour = layer->GetColor()) colour->GetRGBColor(&rgb[0], &rgb[1], &rgb[2]);
      return std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " + std::to_string(rgb[2]);
    };
    const std::string before = colourOf(vector);
    FreeValueNode(Command("ChangeLayerColorByName", vector, {NewStringValue("red"), NewStringValue("blue")}));
    EXPECT_EQ(colourOf(vector), before);
    FreeValueNode(Command("ChangeLayerColorByName", vector, {NewStringValue("red")}));
    EXPECT_EQ(colourOf(vector), "255 0 0");

    // The editor opens for the layer named, not the active one.
    TYRNViewerPanelHooks panels{};
    panels.layerRepresentationEditor = [](TYRNObject* layer, WUXParent*) { gEditedLayer = layer; };
    const TYRNViewerPanelHooks* formerPanels = TYRNSetViewerPanelHooks(&panels);
    FreeValueNode(Command("EditRST", vector));
    EXPECT_EQ(gEditedLayer, vector);
    TYRNSetViewerPanelHooks(formerPanels);
    StyleCommandsOpenTheStylePanels(project, shown, dir);
    vector->DestroyNow();
    thematic->DestroyNow();

    // The developers' commands run; the sniffer opens through its seam.
    static std::string sniffed;
    TYRNDebugWindowHooks windows{};
    windows.sniffer = [](const char* codes, const char* sources, const char* targets) {
      sniffed = std::string(codes) + sources + targets;
    };
    const TYRNDebugWindowHooks* formerWindows = TYRNSetDebugWindowHooks(&windows);
    static std::string traced;
    DebugHandler formerTrace = InstallDebugHandler([](const char* text) { traced += text; });
    DebugON();
    FreeValueNode(Command("MemoryReport"));
    DebugRESTORE();
    InstallDebugHandler(formerTrace);
    EXPECT_NE(traced.find("TYRNActionMemoryReportCB\n"), std::string::npos) << traced;
    EXPECT_EQ(sniffed, "");
    FreeValueNode(Command("LaunchSniffer"));
    EXPECT_EQ(sniffed, "***");
    TYRNSetDebugWindowHooks(formerWindows);

    // Nothing to undo or redo: nothing happens.
    TYRNUndoManager* undo = TYRNUndoManager::Get();
    ASSERT_NE(undo, nullptr);
    while (undo->CanUndo()) undo->Undo();
    while (undo->CanRedo()) undo->Redo();
    FreeValueNode(Command("Undo"));
    FreeValueNode(Command("Redo"));
    EXPECT_EQ(undo->CanUndo(), 0);

    // With no map at all, a new area is a new map with its one area.
    while (project->GetMaps().GetCount())
      project->CloseMap(
          static_cast<int>(static_cast<TYRNMap*>(static_cast<TYRNObject*>(project->GetMaps()[0]))->GetUniqueId()));
    PumpUntil([] { return true; });
    FreeValueNode(Command("NewArea"));
    ASSERT_EQ(project->GetMaps().GetCount(), 1);
    auto* map = static_cast<TYRNMap*>(static_cast<TYRNObject*>(project->GetMaps()[0]));
    auto areas = [map] {
      int n = 0;
      for (int i = 0; i < map->GetChildCount(); ++i) n += dynamic_cast<TYRNMapArea*>(map->GetChild(i)) != nullptr;
      return n;
    };
    EXPECT_EQ(areas(), 1);
    FreeValueNode(Command("NewArea", map));
    EXPECT_EQ(areas(), 2);
  });
}

// The shipped definition file with one command's entry taken out.
std::string ActionsWithout(const char* name) {
  std::string text = ReadFile(std::string(ZYQ_SOURCE_SHARE) + "/etc/actions.cfg");
  const size_t named = text.find(std::string("(Name String \"") + name + "\")");
  if (named == std::string::npos) return text;
  const char entry[] = "  (TYRNAction SubTree";
  const size_t start = text.rfind(entry, named);
  const size_t end = text.find(entry, named);
  return text.erase(start, end - start);
}

// An installation folder like the program's own but without the
// definition file.
void ShareWithoutActions(const TempDir& dir) {
  const std::string share = dir.file("share");
  mkdir(share.c_str(), 0755);
  mkdir((share + "/etc").c_str(), 0755);
  for (const std::string& folder : {std::string(ZYQ_SOURCE_SHARE), std::string(ZYQ_SOURCE_SHARE) + "/etc"}) {
    DIR* d = opendir(folder.c_str());
    if (!d) continue;
    const std::string target = folder == ZYQ_SOURCE_SHARE ? share : share + "/etc";
    while (dirent* e = readdir(d)) {
      const std::string entry = e->d_name;
      if (entry == "." || entry == ".." || entry == "etc" || entry.rfind("actions.", 0) == 0) continue;
      EXPECT_EQ(symlink((folder + "/" + entry).c_str(), (target + "/" + entry).c_str()), 0) << entry;
    }
    closedir(d);
  }
}

TEST(ViewerCommands, ACommandTheDefinitionFileLacksStaysUnboundAndNoFileBindsNothing) {
  for (const bool withFile : {true, false}) {
    SCOPED_TRACE(withFile ? "a file without ZoomIn" : "no file");
    IN_FRESH_PROCESS([withFile] {
      unsetenv("DISPLAY");
      TempDir dir;
      if (withFile) {
        // The program looks in its working folder first.
        WriteFile(dir.file("actions.cfg"), ActionsWithout("ZoomIn"));
      } else {
        ShareWithoutActions(dir);
        setenv("ZYQHOME", dir.file("share").c_str(), 1);
        unsetenv("ZYQMASTER");
      }
      ASSERT_TRUE(programstart::StartLikeTheProgram(dir, kPreferences, kSample,
                                                    [] { gFormerShower = WUXSetDialogShower(RecordBox); }));
      ASSERT_TRUE(PumpUntil([] { return Project() && Project()->GetViewWindow(); }))
          << "the program did not come up without its commands";
      EXPECT_EQ(FindAction("ZoomIn"), nullptr);
      for (const char* name : {"ZoomOut", "OpenProject", "OpenMessageCentre", "NewMap", "RemoveMapLayer", "Undo",
                               "PEDMeasure", "ZoomToOverview", "MemoryReport"}) {
        TYRNAction* action = FindAction(name);
        EXPECT_EQ(action && action->GetHandler(), withFile) << name;
      }
      // Commands run by name do nothing when there is none of that name.
      RunViewerCommand("ZoomIn");
      FreeValueNode(Command("NewMap"));
      EXPECT_EQ(ViewerBusyCursor::Depth(), 0);
      WUXSetDialogShower(gFormerShower);
    });
  }
}

int gMonitorShown = 0;

TEST(ViewerCommands, TheMessageCentreCommandShowsTheServerMonitorInWebServerMode) {
  IN_FRESH_PROCESS([] {
    static char program[] = "brisel", option[] = "-webserver";
    static char* argv[] = {program, option, nullptr};
    IMPInit("centrix", IMP_FLAG_NOCONSOLE | IMP_FLAG_QUIETPRM, 2, argv);
    SetTKVApp(new TKVApp("Test", 2, argv));
    ASSERT_EQ(LoadActionDefinitions(ZYQ_SOURCE_SHARE "/etc/actions"), 1);
    RegisterProjectCommands();
    TYRNViewerPanelHooks panels{};
    panels.showServerMonitor = [] { ++gMonitorShown; };
    TYRNSetViewerPanelHooks(&panels);
    FreeValueNode(Command("OpenMessageCentre"));
    FreeValueNode(Command("OpenMessageCentre"));
    EXPECT_EQ(gMonitorShown, 2);
    EXPECT_EQ(GetMessageCentre()->GetPanel(), nullptr) << "the message centre came up in web-server mode";
    TYRNSetViewerPanelHooks(nullptr);
  });
}

// The text the message centre's window shows.
std::string CentreText() {
  TYRNMessageCentrePanel* panel = GetMessageCentre()->GetPanel();
  const char* text = panel && panel->GetTextBlock() ? panel->GetTextBlock()->GetText() : nullptr;
  return text ? text : "";
}

// The start shows what it has posted by then; later the file manager opens
// the centre when a file it opens leaves a warning. Both reach the shipped
// command, not a stand-in.
TEST(ViewerCommands, TheProgramsOwnCallsOfTheMessageCentreReachItsWindow) {
  for (const bool problem : {false, true}) {
    SCOPED_TRACE(problem ? "a start with a problem" : "a quiet start");
    IN_FRESH_PROCESS([problem] {
      unsetenv("DISPLAY");
      TempDir dir;
      static bool post;
      post = problem;
      ASSERT_TRUE(programstart::StartLikeTheProgram(dir, kPreferences, kSample, [] {
        if (post) PostMessageF("The plug-in folder cannot be read");
      }));
      ASSERT_TRUE(PumpUntil([] { return Project() && Project()->GetViewWindow(); }));
      Settle();
      TYRNMessageCentre* centre = GetMessageCentre();
      if (!problem) {
        EXPECT_FALSE(centre->IsPanelUp()) << "the centre came up without a message: " << CentreText();
      } else {
        ASSERT_TRUE(centre->IsPanelUp()) << "the start's problem was not shown";
        EXPECT_STREQ(centre->GetPanel()->GetWindow()->GetText(), "Message Center");
        EXPECT_NE(CentreText().find("The plug-in folder cannot be read"), std::string::npos) << CentreText();
        centre->GetPanel()->ClosePanel();
        ASSERT_TRUE(PumpUntil([centre] { return !centre->IsPanelUp(); }));
        return;
      }

      // A file whose driver warns as it opens.
      FakeFormat::Register();
      WriteFile(dir.file("warn.fmf"), "FMWA");
      centre->MarkAllSeen();
      ASSERT_NE(Project()->GetFileManager()->OpenFile(dir.file("warn.fmf").c_str(), "r"), -1);
      ASSERT_TRUE(PumpUntil([centre] { return centre->IsPanelUp() != 0; })) << "the file manager's warning";
      EXPECT_STREQ(centre->GetPanel()->GetWindow()->GetText(), "Message Center");
      EXPECT_NE(CentreText().find("opened with care"), std::string::npos) << CentreText();
    });
  }
}

TYRNObject* gChannelsAddedTo = nullptr;
std::vector<std::pair<TYRNViewWindow*, TYRNViewWindow*>> gFollowing;

// The map layers of the area that show the file.
std::vector<TYRNMapLayer*> LayersOfFile(TYRNMapArea* area, int fileId) {
  std::vector<TYRNMapLayer*> layers;
  for (int i = 0; area && i < area->GetChildCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i)); layer && layer->GetFileId() == fileId)
      layers.push_back(layer);
  return layers;
}

int PixmapWidth(TYRNViewWindow* window) { return window->GetPixmap() ? window->GetPixmap()->GetXSize() : -1; }
int PixmapHeight(TYRNViewWindow* window) { return window->GetPixmap() ? window->GetPixmap()->GetYSize() : -1; }

TEST(ViewerCommands, FilesLayersAndNewWindowsInTheStartedProgram) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, kPreferences, kSample));
    auto shownLayer = [] {
      TYRNViewWindow* window = Project() ? dynamic_cast<TYRNViewWindow*>(Project()->GetViewWindow()) : nullptr;
      TYRNMap* map = window ? window->GetMap() : nullptr;
      return map ? dynamic_cast<TYRNMapLayer*>(map->GetCurrentLayer("TYRNMapRGBLayer|TYRNMapPCTLayer")) : nullptr;
    };
    ASSERT_TRUE(PumpUntil([&] { return shownLayer() != nullptr; }));
    gFormerShower = WUXSetDialogShower(RecordBox);
    TYRNProject* project = Project();
    auto* main = dynamic_cast<TYRNViewWindow*>(project->GetViewWindow());
    TYRNMapLayer* sample = shownLayer();
    TYRNMapArea* area = sample->GetArea();
    ASSERT_NE(area, nullptr);
    FMFileManager* files = project->GetFileManager();

    // A second image beside the first, and an image in a format that
    // cannot take new channels (it has no georeferencing: it goes where
    // the project puts it).
    const std::string copyPath = dir.file("copy.zyq");
    WriteFile(copyPath, ReadFile(kSample));
    FreeValueNode(Command("OpenFile", nullptr, {NewStringValue(copyPath.c_str())}));
    const int copyId = files->FindFileIdByName(copyPath.c_str());
    ASSERT_GE(copyId, 0);
    ASSERT_TRUE(PumpUntil([&] { return !LayersOfFile(area, copyId).empty(); }));
    const std::string ppm = dir.file("small.ppm");
    WriteFile(ppm, std::string("P6\n2 2\n255\n") + std::string(12, '\x7f'));
    FreeValueNode(Command("OpenFile", nullptr, {NewStringValue(ppm.c_str())}));
    const int ppmId = files->FindFileIdByName(ppm.c_str());
    ASSERT_GE(ppmId, 0);
    TYRNMapLayer* ppmLayer = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
      for (int m = 0; m < project->GetMaps().GetCount() && !ppmLayer; ++m) {
        auto* each = static_cast<TYRNMap*>(static_cast<TYRNObject*>(project->GetMaps()[m]));
        for (int a = 0; a < each->GetChildCount() && !ppmLayer; ++a)
          if (auto* place = dynamic_cast<TYRNMapArea*>(each->GetChild(a))) {
            std::vector<TYRNMapLayer*> found = LayersOfFile(place, ppmId);
            if (!found.empty()) ppmLayer = found[0];
          }
      }
      return ppmLayer != nullptr;
    }));
    TYRNMapLayer* added = LayersOfFile(area, copyId)[0];
    TYRNViewerPanelHooks panels{};
    panels.addChannelUtility = [](TYRNObject* layer) { gChannelsAddedTo = layer; };
    const TYRNViewerPanelHooks* formerPanels = TYRNSetViewerPanelHooks(&panels);
    gBoxes.clear();
    LaunchAddChannel(ppmLayer);
    EXPECT_TRUE(BoxSays("Cannot create Image Layers.  Does your\nfile format support Image Layer creation?"));
    EXPECT_EQ(gChannelsAddedTo, nullptr);
    gBoxes.clear();
    LaunchAddChannel(added);
    EXPECT_EQ(gChannelsAddedTo, added);
    EXPECT_TRUE(gBoxes.empty());
    TYRNSetViewerPanelHooks(formerPanels);

    // Removing the active layer leaves the other layer of its area active.
    project->SetActiveObject(added);
    ASSERT_EQ(project->GetActiveObject("MapActiveLayer"), added);
    FreeValueNode(Command("RemoveMapLayer"));
    ASSERT_TRUE(PumpUntil([&] { return LayersOfFile(area, copyId).empty(); }));
    EXPECT_EQ(project->GetActiveObject("MapActiveLayer"), sample);

    // A new window of a window is as large as its drawing area, takes its
    // settings and starts without the tool area; the first window's zooms
    // are forgotten.
    project->SetViewWindow(main);
    FreeValueNode(Command("ZoomIn"));
    ASSERT_NE(main->GetView(), nullptr);
    ASSERT_GT(main->GetView()->GetZoomStack()->GetCount(), 0);
    // Without its message bar the window's drawing area is larger than a
    // new window's.
    main->ShowMessageBar(0);
    main->SetChained(1);
    const int width = PixmapWidth(main), height = PixmapHeight(main);
    ASSERT_GT(width, 0);
    ASSERT_NE(height, 512) << "the main window's drawing area did not change";
    TYRNMap* map = main->GetMap();
    TYRNMap* clone = map->Clone();
    TYRNViewWindow* copy = OpenNewViewWindow(project, clone, 1, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(PixmapWidth(copy), width);
    EXPECT_EQ(PixmapHeight(copy), height);
    EXPECT_EQ(copy->HasMessageBar(), 0);
    EXPECT_EQ(copy->IsChained(), 1);
    EXPECT_EQ(copy->HasProjectView(), 0);
    EXPECT_EQ(main->GetView()->GetZoomStack()->GetCount(), 0);
    EXPECT_EQ(project->GetViewWindow(), copy);
    FreeValueNode(Command("FM-Close", copy));
    ASSERT_TRUE(PumpUntil([&] { return project->CountChildrenOfClass("TYRNMainView") == 1; }));
    // Without a window to copy: the default size and the state asked for.
    project->SetViewWindow(nullptr);
    for (const int state : {0, 1}) {
      TYRNViewWindow* fresh = OpenNewViewWindow(project, map, state, 0);
      ASSERT_NE(fresh, nullptr);
      EXPECT_EQ(PixmapWidth(fresh), 512);
      EXPECT_EQ(PixmapHeight(fresh), 512);
      EXPECT_EQ(fresh->HasProjectView(), state);
      EXPECT_EQ(fresh->GetMap(), map);
      FreeValueNode(Command("FM-Close", fresh));
      ASSERT_TRUE(PumpUntil([&] { return project->CountChildrenOfClass("TYRNMainView") == 1; }));
      project->SetViewWindow(nullptr);
    }

    // The zoom window: the remembered size, else a quarter of the main
    // window; it follows the main window.
    panels = {};
    panels.followMainView = [](TYRNViewWindow* zoom, TYRNViewWindow* from) { gFollowing.push_back({zoom, from}); };
    TYRNSetViewerPanelHooks(&panels);
    struct Case {
      int remembered[2];
      int size[2];
    } cases[] = {{{300, 200}, {300, 200}}, {{0, 200}, {width / 4, height / 4}}};
    for (const Case& c : cases) {
      project->SetViewWindow(main);
      TKVAppPreferences::SetDefaultZoomWindowSize(c.remembered[0], c.remembered[1]);
      gFollowing.clear();
      TYRNViewWindow* zoom = OpenZoomWindow(project, 0);
      ASSERT_NE(zoom, nullptr);
      EXPECT_STREQ(zoom->GetNameRef(), "ZoomWindow");
      EXPECT_STREQ(zoom->GetTitle(), "Zoom Window");
      EXPECT_EQ(PixmapWidth(zoom), c.size[0]) << c.remembered[0];
      EXPECT_EQ(PixmapHeight(zoom), c.size[1]) << c.remembered[0];
      EXPECT_EQ(zoom->GetArea(), main->GetArea());
      EXPECT_EQ(zoom->HasProjectView(), 0);
      EXPECT_EQ(project->GetViewWindow(), zoom);
      EXPECT_EQ(gFollowing, (std::vector<std::pair<TYRNViewWindow*, TYRNViewWindow*>>{{zoom, main}}));
      FreeValueNode(Command("FM-Close", zoom));
      PumpUntil([] { return true; });
    }
    // Only from the main window.
    project->SetViewWindow(nullptr);
    EXPECT_EQ(OpenZoomWindow(project, 0), nullptr);
    TYRNSetViewerPanelHooks(formerPanels);
    project->SetViewWindow(main);

    // A style-table file in a project without maps makes the map
    // "QuickView" and gives it the file's tables.
    while (project->GetMaps().GetCount())
      project->CloseMap(
          static_cast<int>(static_cast<TYRNMap*>(static_cast<TYRNObject*>(project->GetMaps()[0]))->GetUniqueId()));
    PumpUntil([] { return true; });
    const std::string styles = dir.file("Rivers.rst");
    styletabletest::WriteRiversStyleFile(styles);
    FreeValueNode(Command("OpenFile", nullptr, {NewStringValue(styles.c_str())}));
    ASSERT_EQ(MapNames(project), std::vector<std::string>{"QuickView"});
    auto* quick = static_cast<TYRNMap*>(static_cast<TYRNObject*>(project->GetMaps()[0]));
    EXPECT_NE(quick->FindRSTByFileName(styles.c_str(), 1), nullptr);
    EXPECT_EQ(ViewerBusyCursor::Depth(), 0);

    // Without a path the user chooses the project; cancelling keeps the
    // one there is.
    const std::string chosen = dir.file("chosen.gpr");
    ASSERT_EQ(project->SaveProject(chosen.c_str()), 1);
    SetModifiedAndNotify(project, 0);
    WUXFileSelector::PushResponse("<cancel>");
    FreeValueNode(Command("OpenProject"));
    Settle();
    EXPECT_EQ(Project(), project);
    SetModifiedAndNotify(project, 0);
    WUXFileSelector::PushResponse(chosen.c_str());
    FreeValueNode(Command("OpenProject"));
    EXPECT_EQ(WUXDisplay::GetDefaultDisplay()->FindElement("@SaveProj:Save ProjectW"), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Project() && Project() != project; })) << "the chosen project was not loaded";
    EXPECT_EQ(MapNames(Project()), std::vector<std::string>{"QuickView"});
    WUXSetDialogShower(gFormerShower);
  });
}

int gMapChanges = 0;
std::vector<std::string> gScriptInputs;
int (*gScriptDone)(int, const char*) = nullptr;

TEST(ViewerCommands, AScriptResultRedrawsEachLayerItNamesOnce) {
  IN_FRESH_PROCESS([] {
    unsetenv("DISPLAY");
    TempDir dir;
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, kPreferences, kSample));
    ASSERT_NE(programstart::ShownRGBLayer(), nullptr);
    TYRNProject* project = Project();
    TYRNAbstractMap* map = GetTKVApp()->GetActiveMap();
    ASSERT_NE(map, nullptr);
    map->AddCallback(
        JMapChangedEvent::Code, [](XOMEvent*) { ++gMapChanges; }, EvImmediate, nullptr, nullptr);
    FMFileManager* files = project->GetFileManager();
    TYRNFile* file = fp2TYRNFile(files->GetFileHandle(files->FindFileIdByName(kSample.c_str())));
    ASSERT_NE(file, nullptr);

    // The script window hands back the file between quotes on its first
    // line: without a quote, or naming no file, nothing happens.
    const std::string missing = dir.file("missing.zyq");
    struct Case {
      std::string text;
      int answer;
    } refused[] = {{kSample + "\n%3 = a\n", 0}, {"\"" + missing + "\"\n%3 = a\n", 0}, {"", 0}};
    for (const Case& c : refused) {
      gMapChanges = 0;
      EXPECT_EQ(ApplyScriptResult(0, c.text.c_str()), c.answer) << c.text;
      EXPECT_EQ(gMapChanges, 0) << c.text;
    }
    // Each channel once, however often it is named; other lines are
    // passed over.
    gMapChanges = 0;
    const std::string result = "\"" + kSample + "\"\n  %3 = %1 + 1\n%3 = 0\n%2=%1\n%x = 1\n%% 1 2\n";
    EXPECT_EQ(ApplyScriptResult(0, result.c_str()), 1);
    EXPECT_EQ(gMapChanges, 2);
    for (int channel : {2, 3})
      EXPECT_STREQ(file->GetLayerRef(GDB_LAYERTYPE_IMAGE, channel)->GetDescriptionRef(nullptr), "VORN Modeling Result")
          << channel;
    EXPECT_STRNE(file->GetLayerRef(GDB_LAYERTYPE_IMAGE, 1)->GetDescriptionRef(nullptr), "VORN Modeling Result");

    // The command line window gets the files a script may write and this
    // routine to finish with.
    TYRNDebugWindowHooks windows{};
    windows.scriptCommandWindow = [](const char* const* inputs, int count, int (*done)(int, const char*)) {
      gScriptInputs.assign(inputs, inputs + count);
      gScriptDone = done;
    };
    const TYRNDebugWindowHooks* formerWindows = TYRNSetDebugWindowHooks(&windows);
    FreeValueNode(Command("_VornCommandInterface"));
    TYRNSetDebugWindowHooks(formerWindows);
    ASSERT_FALSE(gScriptInputs.empty());
    EXPECT_EQ(gScriptInputs[0], "No input file");
    EXPECT_EQ(gScriptDone, &ApplyScriptResult);
  });
}

// With nothing active the file utilities take the project's only file,
// unless it is a style table or a symbol file.
TEST(ViewerCommands, TheOnlyFileGoesToTheUtilitiesUnlessItHoldsStylesOrSymbols) {
  struct Case {
    const char* name;
    bool taken;
  } cases[] = {{"image.zyq", true}, {"Rivers.rst", false}, {"marks.sym", false}};
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&c] {
      styletabletest::StyleFileProject app;
      const std::string path = app.dir.file(c.name);
      if (std::string(c.name).find(".rst") != std::string::npos) {
        styletabletest::WriteRiversStyleFile(path);
      } else {
        FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 8, 8, 1, 1, "BAND");
        ASSERT_NE(fp, nullptr);
        GDBClose(fp);
      }
      const int id = app.Files()->OpenFile(path.c_str(), "r");
      ASSERT_GE(id, 0) << c.name;
      FILE* file = app.Files()->GetFileHandle(id);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(GetSelectedFileHandle(0), c.taken ? file : nullptr) << c.name;
    });
  }
}

// Script command lines and script files named by the commands run in the
// shell's session; a missing file is reported.
TEST(ViewerCommands, ScriptCommandsRunInTheShellsSession) {
  IN_FRESH_PROCESS([] {
    static char program[] = "brisel";
    static char* argv[] = {program, nullptr};
    IMPInit("centrix", IMP_FLAG_NOCONSOLE | IMP_FLAG_QUIETPRM, 1, argv);
    SetTKVApp(new TKVApp("Test", 1, argv));
    TestInterpreter interpreter;
    ASSERT_EQ(LoadActionDefinitions(ZYQ_SOURCE_SHARE "/etc/actions"), 1);
    RegisterScriptCommands();
    TempDir dir;
    const std::string script = dir.file("two.vrn");
    WriteFile(script, "TRACE two\n");
    FreeValueNode(Command("ExecuteVORN", nullptr, {NewStringValue("TRACE one")}));
    FreeValueNode(Command("ExecuteVORNScript", nullptr, {NewStringValue(script.c_str())}));
    EXPECT_EQ(TestInterpreter::log, (std::vector<std::string>{"Immediate:one", "Immediate:two"}));
    EXPECT_EQ(TestInterpreter::sessions.size(), 1u) << "a session was left or made";
    IMPSetErrno(0);
    FreeValueNode(Command("ExecuteVORNScript", nullptr, {NewStringValue(dir.file("none.vrn").c_str())}));
    EXPECT_EQ(IMPErrno(), 77);
    FreeValueNode(Command("ExecuteVORN"));
    EXPECT_EQ(TestInterpreter::log.size(), 2u);
  });
}

}  // namespace

}  // namespace viewercommands_test
