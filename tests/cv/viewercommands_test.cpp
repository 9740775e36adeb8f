/*
 * Runs the viewer's commands by name in a program started without a display and checks what they
 * leave in the project, its windows and the message boxes. The first case is one long run in which
 * steps build on the maps, windows and project left by earlier ones, so their order matters.
 * Message boxes, edit modes and the save panel are replaced through hooks that record into
 * variables of this file, and the hooks are put back when their step is done. The second case
 * needs no started program: it swaps the writer of the project description and checks that an
 * export replaces the target whole or leaves it alone.
 */
#include "cv/viewercommands.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/xom/dispatcher.h"
#include "cv/appevents.h"
#include "cv/cvbase/actionregistry.h"
#include "cv/cvbase/activeobjects.h"
#include "cv/cvbase/filemanager.h"
#include "cv/cvbase/maparea.h"
#include "cv/cvbase/messagecentre.h"
#include "cv/cvbase/project.h"
#include "cv/cvbase/questionpanel.h"
#include "cv/cvbase/scriptvalues.h"
#include "cv/cvbase/tyrnaction.h"
#include "cv/cvbase/tyrnmap.h"
#include "cv/mapcommands.h"
#include "cv/projectcommands.h"
#include "cv/tkvapp.h"
#include "cv/viewerpanels.h"
#include "cv/viewwindow.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/window.h"

namespace viewercommands_test {

namespace {

const std::string kSample = std::string(ZYQ_TEST_SHARE) + "/sample/sample.zyq";
const char kPreferences[] = "DefaultEnhancement: 1\nResampleMethod: Nearest\n";

using programstart::PumpUntil;

// Asked anew on each call, because opening another project changes the answer; null while there is
// no application.
TYRNProject* Project() { return GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr; }

// Invokes the named action and then frees the values, so callers pass freshly made nodes and must
// not use them again. The result is the caller's to free; it is null for a name that is not
// registered.
VORNNode* Command(const char* name, TYRNObject* target = nullptr, std::vector<VORNNode*> values = {}) {
  TYRNAction* action = FindAction(name);
  VORNNode* result = action ? action->Invoke(target, static_cast<int>(values.size()), values.data()) : nullptr;
  for (VORNNode* value : values) FreeValueNode(value);
  return result;
}

// Lists the names in the order the project keeps its maps.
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
// Takes the place of the dialog and answers 1 at once, so nothing waits for a user. The title and
// the null-terminated lines become one text: title "Error" with the line "Can't load map." is kept
// as "Error:", a line break and "Can't load map.".
int RecordBox(WUXDisplay*, WUXDialogType, const char* title, char** lines, char**, int) {
  std::string text = std::string(title ? title : "") + ":";
  for (char** line = lines; line && *line; ++line) text += std::string("\n") + *line;
  gBoxes.push_back(text);
  return 1;
}
// Searches the boxes recorded since the shower was installed. The list is not emptied between
// steps, so a step should look for a text that no earlier step produced.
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
// Keeps each mode under its name from its first use on. A std::map does not move its elements when
// it grows, so current stays valid while further modes are added.
struct Machine : XOMEvObject {
  const char* GetClassName() const override { return "FSMPED"; }
  std::map<std::string, Mode> modes;
  Mode* current = nullptr;
  void Install(const char* name) {
    // Sent while current still points to the mode that ends, so a listener that asks for the
    // current mode is told the old one.
    if (current) current->SendEvent(new PEDLeavingModeEvent(current));
    current = &modes[name];
    current->name = name;
  }
};
Machine gMachine;
// A button comes into being, not pressed, when it is first looked up, and keeps its address as
// others are added.
std::map<std::string, Button> gButtons;

// The hooks are plain function pointers, so the lambdas capture nothing and reach the machine and
// the buttons through the globals above.
const TYRNPEDModeHooks kStandIn = [] {
  TYRNPEDModeHooks hooks{};
  hooks.editMachine = [](TYRNViewWindow*) -> XOMEvObject* { return &gMachine; };
  // The text belongs to the current mode's own name; null before the first mode is installed.
  hooks.currentMode = [](XOMEvObject*) -> const char* {
    return gMachine.current ? gMachine.current->name.c_str() : nullptr;
  };
  hooks.installDefault = [](XOMEvObject*) { gMachine.Install("PEDDefault"); };
  hooks.installMode = [](XOMEvObject*, const char* name) -> XOMEvObject* {
    gMachine.Install(name);
    return gMachine.current;
  };
  // Buttons are keyed by the action's registered name, which the checks below use to find them
  // again.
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
  // A close request goes the way of a user's click on the window's close box, so the panel itself
  // gets to handle it as a cancel.
  window->SendEvent(new WUXCloseRequestEvent(window));
}

TEST(ViewerCommands, TheShippedCommandsRunInTheStartedProgram) {
  IN_FRESH_PROCESS([] {
    // Has to come before the start, so that the toolkit comes up without an X server.
    unsetenv("DISPLAY");
    TempDir dir;
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, kPreferences, kSample));
    ASSERT_TRUE(PumpUntil([] { return Project() && Project()->GetViewWindow(); }));
    // Boxes shown during the start are not recorded; the former shower is put back at the end of
    // the run.
    gFormerShower = WUXSetDialogShower(RecordBox);

    // Bound by name without regard to case; names the file lacks stay
    // unbound.
    EXPECT_EQ(FindAction("openmessagecentre"), FindAction("OpenMessageCentre"));
    ASSERT_NE(FindAction("OpenProject"), nullptr);
    EXPECT_NE(FindAction("OpenProject")->GetHandler(), nullptr);
    EXPECT_EQ(FindAction("ZoomIn"), nullptr);

    // The message centre comes up once and is raised the second time.
    FreeValueNode(Command("openmessagecentre"));
    ASSERT_TRUE(PumpUntil([] { return GetMessageCentre()->IsPanelUp() != 0; }));
    TYRNMessageCentrePanel* panel = GetMessageCentre()->GetPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Message Center");
    FreeValueNode(Command("OpenMessageCentre"));
    // The same panel pointer shows that the second command made no new panel.
    EXPECT_EQ(GetMessageCentre()->GetPanel(), panel);

    testing::internal::CaptureStdout();
    FreeValueNode(Command("PROJ_GA_FILE_PAN"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ProjectFileGatherCB() call is no longer supported\n");

    // A map file's extension in capitals still goes to the map loader; the
    // busy cursor is off again after every failure.
    FreeValueNode(Command("Open", nullptr, {NewStringValue("/nonexistent/Sheet.MAH")}));
    EXPECT_TRUE(BoxSays("Can't load map.")) << "the path did not reach the map loader";
    // A depth of 0 means that each busy cursor put up on the way was also taken down.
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
    // Map 1 is the one not shown, as the window went over to Map 2; it is closed below while Map 2
    // stays for the later steps.
    TYRNMap* first = nullptr;
    for (int i = 0; i < project->GetMaps().GetCount(); ++i)
      if (!strcmp(static_cast<TYRNObject*>(project->GetMaps()[i])->GetNameRef(), "Map 1"))
        first = static_cast<TYRNMap*>(project->GetMaps()[i]);
    ASSERT_NE(first, nullptr);

    // A map with unsaved data closes only once the save step went through.
    TYRNViewerPanelHooks panels{};
    // Reports unsaved data for whatever it is asked about, so RemoveMap has to go through the save
    // panel.
    panels.collectModified = [](TYRNObject*) { return 1; };
    // Keeps the callback instead of calling it, so that the case decides when the save ends and
    // how: 0 for cancelled, 1 for gone through.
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
    // Cleared so that the next check proves the panel was asked for again and does not pass on the
    // old callback.
    gSaveDone = nullptr;
    RemoveMap(first);
    ASSERT_NE(gSaveDone, nullptr);
    gSaveDone(gSaveData, 1);
    ASSERT_TRUE(PumpUntil([&] { return !Has(MapNames(project), "Map 1"); }));
    TYRNSetViewerPanelHooks(formerPanels);
    // Map 1 is gone by now and Map 2 is still there; the next number is 3 and not the freed 1.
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
    // The clone has areas of its own, so the place among the areas is compared and not the
    // pointer. Children of other classes are passed over: in the order area, other, area the last
    // one has position 1.
    int position = -1;
    for (int i = 0, n = 0; i < clone->GetChildCount(); ++i)
      if (dynamic_cast<TYRNMapArea*>(clone->GetChild(i))) {
        if (clone->GetChild(i) == cloned->GetArea()) position = n;
        ++n;
      }
    EXPECT_EQ(position, 1) << "the clone does not show its second area";
    // Closing the second window only closes it.
    FreeValueNode(Command("FM-Close", cloned));
    // The window goes away through the event loop, so the count is polled.
    ASSERT_TRUE(PumpUntil([&] { return project->CountChildrenOfClass("TYRNMainView") == 1; }));
    EXPECT_EQ(Project(), project);
    // Makes the first window the project's current one again for the steps that follow.
    project->SetViewWindow(window);

    // The edit-mode toggles, through the stand-in machine.
    const TYRNPEDModeHooks* formerPED = TYRNSetPEDModeHooks(&kStandIn);
    FreeValueNode(Command("PEDMeasure"));
    ASSERT_NE(gMachine.current, nullptr);
    EXPECT_EQ(gMachine.current->name, "PEDMeasure");
    EXPECT_EQ(gButtons["PEDMeasure"].pressed, 1);
    // The same command again ends its own mode and goes back to the default, which also releases
    // the button.
    FreeValueNode(Command("PEDMeasure"));
    EXPECT_EQ(gMachine.current->name, "PEDDefault");
    EXPECT_EQ(gButtons["PEDMeasure"].pressed, 0);
    FreeValueNode(Command("PEDMeasure"));
    // Going straight from one mode to another has to release the first button as well; the leaving
    // event is what tells of it.
    FreeValueNode(Command("PEDRotate"));
    EXPECT_EQ(gMachine.current->name, "PEDRotate");
    EXPECT_EQ(gButtons["PEDMeasure"].pressed, 0);
    EXPECT_EQ(gButtons["PEDRotate"].pressed, 1);
    TYRNSetPEDModeHooks(formerPED);

    // No OpenGL: the cube viewer says so.
    OpenCubeViewer(nullptr, window);
    EXPECT_TRUE(BoxSays("OpenGL component and libraries not found"));

    // A modified project is not left for a new one before the user
    // answered; cancelling keeps it.
    SetModifiedAndNotify(project, 1);
    FreeValueNode(Command("NewProject"));
    // The question is found by its window's name. It comes up through the event loop, so its
    // window is awaited before it is closed.
    ASSERT_TRUE(
        PumpUntil([] { return WUXDisplay::GetDefaultDisplay()->FindElement("@SaveProj:Save ProjectW") != nullptr; }));
    CloseQuestion("@SaveProj:Save ProjectW");
    PumpUntil([] { return true; });
    EXPECT_EQ(Project(), project);

    // A saved project opens by path, extra values ignored, with its maps.
    const std::string path = dir.file("saved.gpr");
    // The saved file holds Map 2 and Map 3, which are looked for after the load.
    ASSERT_EQ(project->SaveProject(path.c_str()), 1);
    FreeValueNode(Command("OpenProject", GetTKVApp(),
                          {NewStringValue(path.c_str()), NewNumberValue(5), NewStringValue("extra")}));
    // The former project is only compared by address here. From now on the steps work on the
    // loaded project.
    ASSERT_TRUE(PumpUntil([&] { return Project() && Project() != project; })) << "the project was not loaded";
    names = MapNames(Project());
    EXPECT_TRUE(Has(names, "Map 2") && Has(names, "Map 3"));
    EXPECT_EQ(ViewerBusyCursor::Depth(), 0);

    // With nothing active the file utilities get the only file with a data
    // set; a second one leaves them none.
    TYRNProject* loaded = Project();
    // Clears the active objects, so that the choice below rests on the files of the project alone.
    static_cast<TYRNActiveObjectManager*>(loaded->GetActiveObjectManager())->SetLinkObjects(nullptr, nullptr);
    FMFileManager* files = loaded->GetFileManager();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(GetSelectedFileHandle(0), files->GetFileHandle(files->FindFileIdByName(kSample.c_str())));
    const std::string copy = dir.file("copy.zyq");
    WriteFile(copy, ReadFile(kSample));
    FreeValueNode(Command("AddFileToProject", nullptr, {NewStringValue(copy.c_str())}));
    // File ids count from 0, so 0 is a valid find.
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
    WUXSetDialogShower(gFormerShower);
  });
}

// Exports over an existing file, first with a writer that fails and then with one that succeeds.
// Content, permissions and the number of files in the directory are checked after each.
TEST(ViewerCommands, TheProjectDescriptionReplacesTheTargetOnlyWhenComplete) {
  TempDir dir;
  const std::string target = dir.file("project.xml");
  WriteFile(target, "old");
  // The mode differs from the 0644 that a new file gets under the usual umask of 022, so a
  // replacement that did not carry the permissions over would show.
  chmod(target.c_str(), 0640);
  // Static, because the writer is a plain function pointer and its lambda cannot capture a local.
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
  // The failing answer has to come first: it needs the target still at "old" to show that the
  // half-made text did not reach it.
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
    // The count leaves out names that begin with a dot; the target is the one file expected.
    EXPECT_EQ(files, 1) << "a temporary file was left";
    struct stat status {};
    stat(target.c_str(), &status);
    // The mask drops the file type bits, leaving the permissions to compare.
    EXPECT_EQ(status.st_mode & 0777, 0640u) << "the file's permissions changed";
  }
  // The directory does not exist, so there is no place to write and the export has to report
  // failure.
  EXPECT_EQ(ExportProjectDescription(project, (dir.path() + "/missing/p.xml").c_str()), 0);
  TYRNSetProjectDescriptionWriter(former);
}

}  // namespace

}  // namespace viewercommands_test
