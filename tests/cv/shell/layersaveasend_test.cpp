// The save-as panel from the user's side: the program started on an image,
// a new vector layer holding a named town in its map, the project closed
// with the tool bar's New Project, Yes to keeping the layer, a file name
// typed into the panel and Save pressed, all through the X server (XTEST).
// The file is then read by ogrinfo; a folder that cannot be written is
// named in one error box and the layer stays; saving the project asks for
// the new layer's file in the same window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/diskfile.h"
#include "base/render/objects/tyrnevents.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/layersaveas.h"
#include "cv/shell/splash.h"
#include "cv/viewer/toolbarconfig.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "testsupport.h"
#include "toolbutton.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/pixmap.h"
#include "wux/pixmapeditor.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtcustomdialog.h"
#include "wux/yxt/yxtfilecombo.h"

// Last: Xlib's macros would clash with the names above.
#include "xtestclick.h"

namespace layersaveasend_test {
namespace {

using Clock = std::chrono::steady_clock;

bool OnXServer() {
  const char* backEnd = std::getenv("ZYQ_NW_BACKEND");
  return backEnd && std::string(backEnd) == "x11";
}

// Where an element shows on the screen: the middle of its native window.
bool Centre(WUXElement* element, int* x, int* y) {
  auto* hwnd = static_cast<NWHWND>(element ? element->GetNTVElement() : nullptr);
  NWRect r{};
  if (!hwnd || !NWGetWindowRect(hwnd, &r)) return false;
  *x = (r.left + r.right) / 2;
  *y = (r.top + r.bottom) / 2;
  return true;
}

// A top-level window that is up and that the server shows.
bool Shown(WUXWindow* window) {
  return window && window->IsShowing() && NWTestNativeWindow(static_cast<NWHWND>(window->GetNTVElement())) != 0;
}

WUXWindow* WindowNamed(const char* name) {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  const WUXArray& children = display->GetChildren();
  for (int i = children.GetCount() - 1; i >= 0; --i)
    if (auto* window = dynamic_cast<WUXWindow*>(children[i]))
      if (window->GetName() && std::string(window->GetName()) == name) return window;
  return nullptr;
}

// The message boxes the program shows, recorded on their way to the
// toolkit's own boxes, which still put them on the screen.
std::vector<std::string> gBoxes;
WUXDialogShower gNativeBoxes = nullptr;
int RecordBox(WUXDisplay* display, WUXDialogType type, const char* title, char** lines, char** buttons, int first) {
  std::string text = title ? title : "";
  for (int i = 0; lines && lines[i]; ++i) text += "\n" + std::string(lines[i]);
  gBoxes.push_back(text);
  return gNativeBoxes ? gNativeBoxes(display, type, title, lines, buttons, first) : 1;
}

// A person at the screen while the program waits in its own loops (a
// question, the save-as panel): in each round of the dispatcher's delayed
// events the person looks at what shows and takes the next step once it
// has been on the screen a moment.
struct Person : XOMEvObject {
  const char* GetClassName() const override { return "Person"; }
  Display* peer = nullptr;
  std::string command = "NewProject";  // the tool button that starts it
  bool askedAboutTheLayer = true;
  std::string fileName;  // typed into the panel
  bool cancelAfterBox = false;
  const std::string* picture = nullptr;  // where the panel's picture goes
  int step = 0;
  std::string stuckAt;
  Clock::time_point acted = Clock::now();
  Clock::time_point seen{};
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(90);

  void Click(int x, int y) {
    programstart::Pause();
    ClickThroughServer(peer, x, y);
    acted = Clock::now();
  }
  // A moment after what the step waits for first showed.
  bool Settled(bool showing) {
    if (!showing) {
      seen = Clock::time_point{};
      return false;
    }
    if (seen == Clock::time_point{}) seen = Clock::now();
    return Clock::now() - seen > std::chrono::milliseconds(400) &&
           Clock::now() - acted > std::chrono::milliseconds(300);
  }
  void Next() {
    ++step;
    seen = Clock::time_point{};
  }
  bool ClickElement(WUXElement* element) {
    int x = 0, y = 0;
    if (!Centre(element, &x, &y)) return false;
    Click(x, y);
    Next();
    return true;
  }
  void Tick();
  static void TickCB(XOMEvent* event) { static_cast<Person*>(event->GetSource())->Tick(); }
  void Start() {
    AddCallback(JMiscEvent::Code, TickCB, EvImmediate, nullptr, nullptr);
    gpoDispatcher->QueueDelayedEvent(new JMiscEvent(this), 0.05);
  }
};

void Person::Tick() {
  if (Clock::now() > deadline) {
    // The program waits in a loop the test cannot leave: it ends here.
    std::string shown;
    const WUXArray& windows = WUXDisplay::GetDefaultDisplay()->GetChildren();
    for (int i = 0; i < windows.GetCount(); ++i)
      if (windows[i]->IsWindow() && static_cast<WUXWindow*>(windows[i])->IsShowing())
        shown += std::string(" \"") + (windows[i]->GetText() ? windows[i]->GetText() : "") + "\"";
    for (const std::string& box : gBoxes) shown += " box: " + box;
    std::fprintf(stderr, "the person is stuck at step %d (%s); shown:%s\n", step, stuckAt.c_str(), shown.c_str());
    std::fflush(stderr);
    _exit(2);
  }
  LYRSaveAsPanel* panel = LYRSaveAsPanel::Current();
  switch (step) {
    case 0: {
      stuckAt = "the " + command + " button";
      YXTButcon* button = ToolButton(command);
      TYRNViewWindow* viewer = ViewerWindow();
      if (Settled(button && viewer && Shown(viewer->GetToolkitWindow()))) {
        int x = button->GetXOff() + button->GetXSize() / 2, y = button->GetYOff() + button->GetYSize() / 2;
        NWPoint at{x, y};
        NWClientToScreen(static_cast<NWHWND>(button->GetBar()->GetPixmap()->GetNTVElement()), &at);
        Click(at.x, at.y);
        Next();
      }
      break;
    }
    case 1: {
      stuckAt = "the new layer's question";
      if (!askedAboutTheLayer) {
        Next();
        break;
      }
      auto* question = dynamic_cast<YXTCustomDialog*>(WindowNamed("NewLayersDetectedD"));
      if (Settled(Shown(question))) ClickElement(question->GetButton(0));  // Yes
      break;
    }
    case 2:
      stuckAt = "the save-as panel's file name";
      if (Settled(Shown(panel))) ClickElement(panel->GetItem(0)->GetFileSelector()->GetTextPixmap());
      break;
    case 3: {
      stuckAt = "typing the file name";
      YXTFileComboSelector* file = panel ? panel->GetItem(0)->GetFileSelector() : nullptr;
      WUXPixmapEditor* editor = file ? file->GetEditor() : nullptr;
      if (Settled(editor && editor->IsEnabled())) {
        TypeThroughServer(peer, fileName.c_str());
        KeyThroughServer(peer, XK_Return);
        acted = Clock::now();
        Next();
      }
      break;
    }
    case 4:
      stuckAt = "the Save button";
      if (Settled(panel && panel->GetSaveButton() && panel->GetSaveButton()->IsSensitive() &&
                  std::string(panel->GetItem(0)->GetFileSelector()->GetText()).find(fileName) != std::string::npos)) {
        // What the person saw before pressing Save.
        if (picture) NWTestWritePNG(static_cast<NWHWND>(panel->GetNTVElement()), picture->c_str());
        ClickElement(panel->GetSaveButton());
      }
      break;
    case 5:
      if (cancelAfterBox) {
        stuckAt = "the error box";
        // The box stands on the screen beside the panel: the person reads
        // it, closes it and gives up.
        NWHWND box = NWTestFindWindow(nullptr, "Error", -1, nullptr);
        if (Settled(!gBoxes.empty() && box && NWTestNativeWindow(box))) {
          NWPostMessage(box, NW_WM_CLOSE, 0, 0);
          Next();
        }
      } else if (askedAboutTheLayer) {
        stuckAt = "the project's question";
        WUXWindow* question = WindowNamed("@SaveProj:Save ProjectW");
        if (Settled(Shown(question))) ClickElement(question->FindElement("2B"));  // No
      }
      break;
    case 6:
      if (cancelAfterBox) {
        stuckAt = "the panel's Cancel button";
        if (Settled(panel && Shown(panel))) ClickElement(panel->GetCancelButton());
      }
      break;
    default:
      break;
  }
  gpoDispatcher->QueueDelayedEvent(new JMiscEvent(this), 0.05);
}

// The program started on an image, with a new vector layer of one named
// town in its map, as drawing a point and typing its name leaves it.
struct Started {
  TempDir dir;
  TYRNProject* project = nullptr;
  TYRNMap* map = nullptr;
  TYRNMapVectorLayer* layer = nullptr;

  bool Start() {
    if (!OnXServer()) unsetenv("DISPLAY");
    SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
    EXPECT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    // The program's own start makes the dispatcher with the screen's pump;
    // this process took its dispatcher from the test program, without it.
    // The questions and the panel wait in loops of their own, where only
    // that pump brings the person's input.
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
    project = ViewerProject();
    map = project ? ViewerCurrentMap() : nullptr;
    if (!map) return false;
    TYRNMapArea* area = map->GetCurrentArea();
    const int id = map->NewVectorLayer(area, nullptr, "Towns");
    layer = dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(id));
    EXPECT_NE(layer, nullptr) << "no new vector layer";
    if (!layer) return false;
    EXPECT_TRUE(layer->IsInMemory());
    GDBLayer_t* gdb = layer->GetGDBLayer();
    GDBAddField(gdb, "NAME", GDB_FIELD_STRING, nullptr);
    const GDBVertex at{4.5, 7.5, 0};
    const int shape = GDBCreateShape(gdb, -1);
    GDBSetVertices(gdb, shape, 1, &at);
    GDBSetValueString(gdb, shape, GDBGetFieldIndex(gdb, "NAME"), "Oldtown");
    return true;
  }
};

// Runs the program with the person until the test holds; false after two
// minutes.
template <class Done>
bool RunWith(Person& person, Done done) {
  gBoxes.clear();
  gNativeBoxes = WUXSetDialogShower(RecordBox);
  person.peer = XOpenDisplay(nullptr);
  EXPECT_NE(person.peer, nullptr);
  if (!person.peer) return false;
  person.Start();
  bool held = false;
  for (const auto end = Clock::now() + std::chrono::minutes(2); !held && Clock::now() < end;)
    held = programstart::PumpUntil(done);
  // The person leaves the screen.
  gpoDispatcher->DestroyObjectsEvents(&person);
  XCloseDisplay(person.peer);
  person.peer = nullptr;
  EXPECT_TRUE(held) << "stopped at step " << person.step << " (" << person.stuckAt << ")";
  return held;
}

TEST(SaveAsEndToEnd, YesToTheNewLayerAndAShapefileNamedInThePanelKeepsItsTownForOgrinfo) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  IN_FRESH_PROCESS([] {
    Started s;
    ASSERT_TRUE(s.Start());
    const std::string path = s.dir.file("towns.shp");
    Person person;
    person.fileName = "towns.shp";
    const std::string picture = TestPicturePath(s.dir, "saveas-panel.png");
    person.picture = &picture;
    TYRNProject* old = s.project;
    ASSERT_TRUE(RunWith(person, [&] { return GetTKVApp()->GetProject(0) && GetTKVApp()->GetProject(0) != old; }));
    EXPECT_TRUE(gBoxes.empty()) << gBoxes[0];
    // Read by a program that never saw the workbench.
    const std::string listed = CommandOutput("ogrinfo -ro -al -q " + ShellWord(path) + " 2>&1");
    EXPECT_NE(listed.find("NAME (String) = Oldtown"), std::string::npos) << listed;
    EXPECT_NE(listed.find("POINT (4.5 7.5)"), std::string::npos) << listed;
  });
}

// The panel writes the formats its file name's extension names: a MapInfo
// interchange file that ogrinfo reads, and a GDB text export file that
// reads back with its town.
TEST(SaveAsEndToEnd, AnInterchangeFileOrATextExportNamedInThePanelKeepsItsTown) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  for (const char* name : {"towns.mif", "towns.gte"}) {
    SCOPED_TRACE(name);
    IN_FRESH_PROCESS([&] {
      Started s;
      ASSERT_TRUE(s.Start());
      const std::string path = s.dir.file(name);
      Person person;
      person.fileName = name;
      TYRNProject* old = s.project;
      ASSERT_TRUE(RunWith(person, [&] { return GetTKVApp()->GetProject(0) && GetTKVApp()->GetProject(0) != old; }));
      EXPECT_TRUE(gBoxes.empty()) << gBoxes[0];
      if (std::strstr(name, ".mif")) {
        const std::string listed = CommandOutput("ogrinfo -ro -al -q " + ShellWord(path) + " 2>&1");
        EXPECT_NE(listed.find("NAME (String) = Oldtown"), std::string::npos) << listed;
        EXPECT_NE(listed.find("POINT (4.5 7.5)"), std::string::npos) << listed;
        return;
      }
      EXPECT_EQ(ReadFile(path).rfind("GTE_VERSION 1.0", 0), 0u) << ReadFile(path);
      FILE* fp = GDBOpen(path.c_str(), "r");
      ASSERT_NE(fp, nullptr);
      GDBLayer_t* layer = GDBGetLayer(fp, 1);
      ASSERT_NE(layer, nullptr);
      const int shape = GDBGetFirst(layer);
      ASSERT_GE(shape, 0);
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, shape, &count);
      ASSERT_EQ(count, 1);
      EXPECT_EQ(v[0].x, 4.5);
      EXPECT_EQ(v[0].y, 7.5);
      const GDBField* town = GDBGetFieldValue(layer, shape, GDBGetFieldIndex(layer, "NAME"));
      ASSERT_NE(town, nullptr);
      EXPECT_STREQ(town->s, "Oldtown");
      GDBClose(fp);
    });
  }
}

TEST(SaveAsEndToEnd, AFolderThatCannotBeWrittenIsNamedInOneBoxAndTheLayerStays) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  if (geteuid() == 0) GTEST_SKIP() << "a folder without write permission stops every user but root";
  IN_FRESH_PROCESS([] {
    Started s;
    ASSERT_TRUE(s.Start());
    const std::string locked = s.dir.file("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    Person person;
    person.fileName = "locked/towns.shp";
    person.cancelAfterBox = true;
    ASSERT_TRUE(RunWith(person, [&] { return person.step == 7 && !LYRSaveAsPanel::Current(); }));
    programstart::Settle();
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].find(locked + "/towns.shp"), std::string::npos) << gBoxes[0];
    EXPECT_EQ(GetTKVApp()->GetProject(0), s.project) << "the close stopped with the panel";
    EXPECT_TRUE(s.layer->IsInMemory());
    EXPECT_FALSE(DKCheck((locked + "/towns.shp").c_str()));
    chmod(locked.c_str(), 0700);
  });
}

// Saving the project offers its new layer in the same window, as a new
// item; the name given there is where the project's save writes it.
TEST(SaveAsEndToEnd, SavingTheProjectAsksWhereItsNewLayerGoesAndWritesItThere) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  IN_FRESH_PROCESS([] {
    Started s;
    ASSERT_TRUE(s.Start());
    const std::string projectFile = s.dir.file("town.gpr");
    s.project->SetName(projectFile.c_str());
    Person person;
    person.command = "SaveProject";
    person.askedAboutTheLayer = false;
    person.fileName = "towns.shp";
    const std::string path = s.dir.file("towns.shp");
    ASSERT_TRUE(RunWith(
        person, [&] { return person.step >= 5 && !LYRSaveAsPanel::Current() && DKCheck(projectFile.c_str()); }));
    programstart::Settle();
    EXPECT_TRUE(gBoxes.empty()) << gBoxes[0];
    EXPECT_FALSE(s.layer->IsInMemory());
    EXPECT_EQ(s.project->IsModified(), 0);
    const std::string listed = CommandOutput("ogrinfo -ro -al -q " + ShellWord(path) + " 2>&1");
    EXPECT_NE(listed.find("NAME (String) = Oldtown"), std::string::npos) << listed;
    EXPECT_NE(ReadFile(projectFile).find("towns.shp"), std::string::npos) << "the project names the layer's file";
  });
}

}  // namespace
}  // namespace layersaveasend_test
