/*
 * Exercises a project end to end: saving and loading its file, reading maps, adding file layers,
 * moving and closing children, pasting, and tracking modification. What a project asks of the
 * application, its maps and its windows goes through two hook tables, filled here with fakes that
 * act on FakeMap and FakeWindow objects and write what they were asked into gCalls. The current
 * project lives in gCurrent, which the application hooks read and replace. The fixture installs
 * both tables before it makes the application, and each test then makes its project under that
 * application. Tests that change limits or the home folder run in a process of their own.
 */
#include "cv/mapmodel/project.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "base/gdbfrmts/registration.h"
#include "base/low/directory.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/paths.h"
#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/messagecentre.h"
#include "fmtestsupport.h"

namespace project_test {

namespace {

// A writable array, because the argument vector holds plain char pointers and a string literal
// could not be put there.
char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

// ------------------------------------------------------------ fakes

// A map of the map model: a serial number, saved and read back.
class FakeMap : public TYRNObject {
 public:
  FakeMap(TYRNObject* parent, const char* name, int serialOf) : TYRNObject(parent, name), serial(serialOf) {}
  const char* GetClassName() const override { return "TYRNMap"; }
  // The key "Serial" must match the one Create reads, or a loaded map comes back with another
  // number.
  int Serialize(PTNSubTree* info) const override {
    info->AddChild(new PTNInteger("Serial", serial));
    return 1;
  }
  // The factory registered for TYRNMap, so maps named in a project file come back as FakeMap.
  // Without stored information the serial is 0.
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* info) {
    return new FakeMap(parent, name, info ? info->GetChildAsInteger("Serial") : 0);
  }
  int serial;
  // Not serialized, so a map read back starts at 0. The project reads and sets it through the tile
  // caching hooks.
  int tileCaching = 0;
};

// Differs from its base in the class name alone. It must stay derived from FakeMap, since the
// hooks cast maps to that type without a check.
class FakeMahMap : public FakeMap {
 public:
  using FakeMap::FakeMap;
  const char* GetClassName() const override { return "MahMap"; }
};

// As with the other derived map, the class name is what tells a test which kind the project asked
// for.
class FakeCmdMap : public FakeMap {
 public:
  using FakeMap::FakeMap;
  const char* GetClassName() const override { return "CmdMap"; }
};

// A viewer window: the map and area it shows.
class FakeWindow : public TYRNObject {
 public:
  FakeWindow(TYRNObject* parent, const char* name) : TYRNObject(parent, name) { SetSerializable(0); }
  const char* GetClassName() const override { return "TYRNViewWindow"; }
  // Borrowed pointers: the window owns neither object. The showArea hook sets both, and both may
  // be null.
  TYRNObject* map = nullptr;
  TYRNObject* area = nullptr;
};

// The two derived map classes name TYRNMap as their base but have no factory; TYRNMap is the one
// class here that can be made from stored information.
void RegisterFakeClasses() {
  TYRNRegistry* registry = GetTYRNRegistry();
  registry->RegisterClass(nullptr, "TYRNMap", "TYRNObject", FakeMap::Create);
  registry->RegisterClass(nullptr, "MahMap", "TYRNMap", nullptr);
  registry->RegisterClass(nullptr, "CmdMap", "TYRNMap", nullptr);
  registry->RegisterClass(nullptr, "TYRNViewWindow", "TYRNObject", nullptr);
}

// What the fakes were asked.
struct Calls {
  // One text per hook call, in call order. Tests compare the whole list, so an extra, absent or
  // reordered call fails them.
  std::vector<std::string> log;
  std::string mapFileText = "ok";
  // Chooses the outcome of addFileLayer: null means that no layer is made, otherwise the child of
  // this map named "Layer" is answered.
  TYRNObject* layerMap = nullptr;
};
Calls gCalls;

// The application owns the project as its child; this is a plain pointer to it. Replacing it
// through the hook destroys the former project.
TYRNProject* gCurrent = nullptr;

const TYRNProjectAppHooks kAppLinks = [] {
  TYRNProjectAppHooks links{};
  links.getProject = [](TKVApp*) { return gCurrent; };
  // Setting the same project again must return early, or the project would destroy itself. The
  // pointer is switched before the old project goes, so code that asks for the current project
  // during the destruction gets the new one.
  links.setProject = [](TKVApp* app, TYRNProject* project) {
    if (project == gCurrent) return;
    TYRNProject* old = gCurrent;
    gCurrent = project;
    if (old) old->DestroyNow();
    if (project && project->GetParent() != app) project->ChangeParent(app);
  };
  return links;
}();

const TYRNProjectHooks kLinks = [] {
  TYRNProjectHooks links{};
  // The casts here and below are unchecked, so a test must give the project nothing but FakeMap
  // objects, or types derived from it, as maps.
  links.mapSerial = [](TYRNObject* map) { return static_cast<FakeMap*>(map)->serial; };
  links.getTileCaching = [](TYRNObject* map) { return static_cast<FakeMap*>(map)->tileCaching; };
  links.setTileCaching = [](TYRNObject* map, int on) { static_cast<FakeMap*>(map)->tileCaching = on; };
  links.currentArea = [](TYRNObject* map) { return map->GetNamedChild("Area"); };
  // Made without a parent, unlike the map of createCmdMap, so loading has to put it under the
  // project itself. The map file test checks the parent for both kinds.
  links.createMahMap = [](TYRNProject*) -> TYRNObject* {
    gCalls.log.push_back("MahMap");
    return new FakeMahMap(nullptr, "Mah", 71);
  };
  links.createCmdMap = [](TYRNProject* project, const char* name) -> TYRNObject* {
    gCalls.log.push_back(std::string("CmdMap ") + name);
    return new FakeCmdMap(project, name, 72);
  };
  // Plays the reader: a file whose text holds "broken" fails with 0, others give 1. The folder is
  // stripped from the logged path because the temporary folder differs between runs, which leaves
  // entries such as "read a.mah r".
  links.readMap = [](TYRNObject*, const char* path, const char* mode) {
    gCalls.log.push_back(std::string("read ") + IMPExtractFilenameRef(path, 3) + " " + mode);
    return ReadFile(path).find("broken") == std::string::npos ? 1 : 0;
  };
  links.finishLoading = [](TYRNObject*) { gCalls.log.push_back("finish"); };
  // The handle is logged as 1 or 0 for present or null, since its address cannot be predicted. A
  // call with a handle, kind 2 and number 3 gives "add 1 2 3".
  links.addFileLayer = [](TYRNProject*, FILE* handle, int kind, int number) -> TYRNObject* {
    gCalls.log.push_back("add " + std::to_string(handle != nullptr) + " " + std::to_string(kind) + " " +
                         std::to_string(number));
    return gCalls.layerMap ? gCalls.layerMap->GetNamedChild("Layer") : nullptr;
  };
  links.layerMap = [](TYRNObject* layer) { return layer->GetParent(); };
  links.setMapDescription = [](TYRNObject*, const char* text) {
    gCalls.log.push_back(std::string("describe ") + text);
  };
  links.setSelectable = [](TYRNObject*, int on) { gCalls.log.push_back("selectable " + std::to_string(on)); };
  links.registerLabels = [](TYRNObject* layer) { gCalls.log.push_back(std::string("labels ") + layer->GetNameRef()); };
  links.windowMap = [](TYRNObject* window) { return static_cast<FakeWindow*>(window)->map; };
  links.windowArea = [](TYRNObject* window) { return static_cast<FakeWindow*>(window)->area; };
  // Stores the pair without looking at it, so a null map simply empties the window.
  links.showArea = [](TYRNObject* window, TYRNObject* map, TYRNObject* area) {
    static_cast<FakeWindow*>(window)->map = map;
    static_cast<FakeWindow*>(window)->area = area;
  };
  return links;
}();

class ProjectTest : public ::testing::Test {
 protected:
  // The former hooks and application are kept for TearDown to put back. The call log and the
  // message centre outlive a test, so they are cleared here to keep one test's entries out of the
  // next.
  void SetUp() override {
    ALLRegister();
    FakeFormat::Register();
    RegisterFakeClasses();
    formerLinks = TYRNSetProjectHooks(&kLinks);
    formerAppLinks = TYRNSetProjectAppHooks(&kAppLinks);
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    gCalls = Calls();
    GetMessageCentre()->ClearMessages();
  }
  // The project goes while its parent application and the hooks are still in place, and gCurrent
  // is cleared so that the next test does not start with a dangling pointer. The hooks are put
  // back last.
  void TearDown() override {
    if (gCurrent) gCurrent->DestroyNow();
    gCurrent = nullptr;
    SetTKVApp(formerApp);
    app->DestroyNow();
    TYRNSetProjectAppHooks(formerAppLinks);
    TYRNSetProjectHooks(formerLinks);
  }
  std::string Native(const std::string& name) { return WriteNativeFile(dir, name); }
  // The new project becomes the current one, so TearDown destroys it and a test must not. The
  // default name is the one IsNamedProject answers 0 for.
  TYRNProject* NewProject(const char* name = "<unnamed project>") { return new TYRNProject(app, name); }
  // The popup's text, as it reaches the standard error without a display.
  template <class F>
  std::string Shown(F&& body) {
    // Google Test allows one capture of this stream at a time, so the body must not start another.
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
  }

  TempDir dir;
  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  const TYRNProjectHooks* formerLinks = nullptr;
  const TYRNProjectAppHooks* formerAppLinks = nullptr;
};

// Looks at direct children in their order and does not descend.
std::vector<std::string> ChildNames(const TYRNObject* object, const char* className) {
  std::vector<std::string> names;
  for (int i = 0; i < object->GetChildCount(); ++i)
    if (object->GetChild(i)->IsA(className)) names.push_back(object->GetChild(i)->GetNameRef());
  return names;
}

// Follows the order of the project's map list, so it also shows whether a load kept the order of
// the maps.
std::vector<int> Serials(const TYRNProject* project) {
  std::vector<int> serials;
  for (int i = 0; i < project->GetMaps().GetCount(); ++i)
    serials.push_back(static_cast<FakeMap*>(project->GetMaps()[i])->serial);
  return serials;
}

// The lines of the file that hold the text, in order.
std::vector<std::string> LinesWith(const std::string& text, const std::vector<std::string>& keys) {
  // Leading spaces are cut, so the nesting depth is not compared. A line is added once per key it
  // holds: with two matching keys it would appear twice, so keys should not occur together on a
  // line.
  std::vector<std::string> found;
  for (const std::string& line : TextLines(text))
    for (const std::string& key : keys)
      if (line.find(key) != std::string::npos) found.push_back(line.substr(line.find_first_not_of(' ')));
  return found;
}

// The total includes the entries "." and ".." and the descriptor opendir itself uses. These are
// there in each count, so compare two results and do not read one alone.
int OpenDescriptors() {
  int count = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (readdir(fds)) ++count;
    closedir(fds);
  }
  return count;
}

// ------------------------------------------------------- project file

TEST_F(ProjectTest, SavedAndLoadedAgainGivesTheSameMapsEntriesAndColours) {
  TYRNProject* project = NewProject();
  // Constructing a project is enough to make it current; no separate call is needed.
  ASSERT_EQ(gCurrent, project);
  IMPMkDirectory(dir.file("sub").c_str());
  FMFileManager* manager = project->GetFileManager();
  ASSERT_NE(manager->OpenFile(Native("a.zyq").c_str(), "r+"), -1);
  // Writable, but opened read-only: it must come back read-only.
  const int readOnly = manager->OpenFile(Native("sub/b.zyq").c_str(), "r");
  ASSERT_NE(readOnly, -1);
  // The temporary file counts towards the FileCount of 3 in the text below, yet no entry is
  // written for it: two FMGDBFile entries follow.
  ASSERT_NE(manager->CreateTempFile(3, 8, 8, 1, 1, ""), -1);
  // Made before the maps, written after them.
  TYRNColor red(nullptr, "x", static_cast<unsigned char>(200), 10, 20);
  TYRNColor grey(nullptr, "y", static_cast<unsigned char>(77));
  // The names "x" and "y" do not reach the file, where the colours appear as "CurrentColor" and
  // "TempColor". Both local objects must live to the end of the test, which compares the loaded
  // colours with them.
  project->SetCurrentColor(&red);
  project->SetTempColor(&grey);
  new FakeMap(project, "First", 5);
  new FakeMap(project, "Second", 9);

  const std::string path = dir.file("work.gpr");
  ASSERT_EQ(project->SaveProject(path.c_str()), 1);
  EXPECT_EQ(project->IsModified(), 0);
  const std::string text = ReadFile(path);
  // The InstanceInfo lines are caught by the key "SubTree". File names are stored relative to the
  // project's folder, and FileAccess is written for the file opened with "r" but not for the one
  // opened with "r+".
  EXPECT_EQ(LinesWith(text, {"SubTree", "Name", "Version", "FileCount", "FileAccess"}),
            (std::vector<std::string>{"(TYRNProject SubTree",
                                      "(Name String \"work.gpr\")",
                                      "(InstanceInfo SubTree",
                                      "(Version String \"V9.1.0\")",
                                      "(FMFileManager SubTree",
                                      "(Name String \"FM\")",
                                      "(InstanceInfo SubTree",
                                      "(FileCount Integer 3)",
                                      "(FMGDBFile SubTree",
                                      "(Name String \"a.zyq\")",
                                      "(InstanceInfo SubTree",
                                      "(FMGDBFile SubTree",
                                      "(Name String \"sub/b.zyq\")",
                                      "(InstanceInfo SubTree",
                                      "(FileAccess Integer 1)",
                                      "(TYRNMap SubTree",
                                      "(Name String \"First\")",
                                      "(InstanceInfo SubTree",
                                      "(TYRNMap SubTree",
                                      "(Name String \"Second\")",
                                      "(InstanceInfo SubTree",
                                      "(TYRNColor SubTree",
                                      "(Name String \"CurrentColor\")",
                                      "(InstanceInfo SubTree",
                                      "(TYRNColor SubTree",
                                      "(Name String \"TempColor\")",
                                      "(InstanceInfo SubTree"}))
      << text;

  // Making the loaded project current destroys the saved one through the hook, so project and
  // manager must not be used from here on.
  TYRNProject* loaded = LoadProject(path.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(gCurrent, loaded);
  EXPECT_EQ(loaded->GetParent(), app);
  // The file held just "work.gpr"; the loaded project is named by the full path it was loaded
  // from.
  EXPECT_STREQ(loaded->GetNameRef(), path.c_str());
  EXPECT_EQ(loaded->IsModified(), 0);
  EXPECT_EQ(Serials(loaded), (std::vector<int>{5, 9}));
  // The relative names are full paths again, and the temporary file has not come back.
  EXPECT_EQ(TakeList(loaded->GetFileNames()), (std::vector<std::string>{dir.file("a.zyq"), dir.file("sub/b.zyq")}));
  FMFileManager* reopened = loaded->GetFileManager();
  // Mode 2 is what "r+" gives and mode 1 what "r" gives, so each file returns with the access it
  // had when saved.
  EXPECT_EQ(reopened->GetOpenMode(reopened->GetEntryAt(0)->GetFileId()), 2);
  EXPECT_EQ(reopened->GetOpenMode(reopened->GetEntryAt(1)->GetFileId()), 1);
  EXPECT_TRUE(loaded->GetCurrentColor()->IsEqual(&red));
  EXPECT_TRUE(loaded->GetTempColor()->IsEqual(&grey));
  EXPECT_EQ(ChildNames(loaded, "TYRNColor"), (std::vector<std::string>{"CurrentColor", "TempColor"}));
}

TEST_F(ProjectTest, EntriesBelowTheHomeAreStoredThroughItAndBothSeparatorsReadBack) {
  // The home folder set here must not reach other tests. Failure is told by the exit code: 2 for
  // the save, 3 for the stored names, 4 for the load, 5 for the file list.
  IN_FRESH_PROCESS([this] {
    IMPMkDirectory(dir.file("home").c_str());
    IMPMkDirectory(dir.file("home/data").c_str());
    IMPMkDirectory(dir.file("proj").c_str());
    IMPMkDirectory(dir.file("proj/sub").c_str());
    IMPSetZYQHome(dir.file("home").c_str());
    TYRNProject* project = NewProject();
    FMFileManager* manager = project->GetFileManager();
    manager->OpenFile(Native("home/data/h.zyq").c_str(), "r+");
    manager->OpenFile(Native("proj/sub/p.zyq").c_str(), "r+");
    manager->OpenFile(Native("elsewhere.zyq").c_str(), "r+");
    const std::string path = dir.file("proj/p.gpr");
    if (project->SaveProject(path.c_str()) != 1) exit(2);
    // One entry for each way of storing a name: through the home, relative to the project file,
    // and in full when neither folder contains it. Four backslashes in this source are two in the
    // file, where they stand for one escaped backslash.
    const std::vector<std::string> names = LinesWith(ReadFile(path), {".zyq"});
    const std::vector<std::string> expected = {"(Name String \"$ZYQHOME\\\\data/h.zyq\")",
                                               "(Name String \"sub/p.zyq\")",
                                               "(Name String \"" + dir.file("elsewhere.zyq") + "\")"};
    if (names != expected) {
      for (const std::string& n : names) fprintf(stderr, "%s\n", n.c_str());
      exit(3);
    }
    // Written with the other separator, as on another system.
    std::string text = ReadFile(path);
    // The 9 is the length of "sub/p.zyq". The replacement puts two backslashes into the text,
    // again one escaped separator.
    text.replace(text.find("sub/p.zyq"), 9, "sub\\\\p.zyq");
    WriteFile(path, text);
    TYRNProject* loaded = LoadProject(path.c_str());
    if (!loaded) exit(4);
    const std::vector<std::string> files = TakeList(loaded->GetFileNames());
    const std::vector<std::string> want = {dir.file("home/data/h.zyq"), dir.file("proj/sub/p.zyq"),
                                           dir.file("elsewhere.zyq")};
    if (files != want) {
      for (const std::string& f : files) fprintf(stderr, "%s\n", f.c_str());
      exit(5);
    }
    exit(0);
  });
}

TEST_F(ProjectTest, ProjectFilesThatCannotBeLoadedAreReportedAndLeaveTheProjectAsItWas) {
  // The path need not exist; the name is there to be found unchanged after each failed load.
  TYRNProject* current = NewProject("/somewhere/old.gpr");
  // A well-formed tree whose root is a map, so it is refused for its kind and not for its syntax.
  WriteFile(dir.file("other.gpr"), "# a comment\n(TYRNMap SubTree\n  (Name String \"m\")\n)\n");
  // Read as a project, then refused while its objects are made.
  WriteFile(dir.file("corrupt.gpr"),
            "(TYRNProject SubTree\n  (Name String \"c.gpr\")\n  (Stray Integer 1)\n  (InstanceInfo SubTree\n  )\n)\n");
  struct Case {
    std::string path;
    std::string shown;
  } cases[] = {
      {dir.file("missing.gpr"),
       "Can't load project.\nThe project file doesn't seem to exist.\nFile : " + dir.file("missing.gpr") + "\n"},
      {dir.file("other.gpr"),
       "Can't load project.\nFile is not a recognised project file format.\nFile : " + dir.file("other.gpr") + "\n"},
      {dir.file("corrupt.gpr"), ""},
  };
  for (const Case& c : cases) {
    // Counted anew for each case, so a refused load that leaves its file open is caught under the
    // right path.
    const int descriptors = OpenDescriptors();
    // A non-null start value, never dereferenced, so that the null checked below must have come
    // from LoadProject.
    TYRNProject* loaded = reinterpret_cast<TYRNProject*>(1);
    const std::string shown = Shown([&] { loaded = LoadProject(c.path.c_str()); });
    EXPECT_EQ(loaded, nullptr) << c.path;
    // The application shows the runtime's reason for a missing file.
    if (c.path == dir.file("missing.gpr")) {
      EXPECT_NE(IMPErrno(), 0);
      EXPECT_STRNE(IMPErrString(), "");
    }
    // An empty text means that the message is not compared, as for corrupt.gpr; it does not mean
    // that nothing may be shown.
    if (!c.shown.empty()) {
      EXPECT_EQ(shown, c.shown);
    }
    EXPECT_EQ(OpenDescriptors(), descriptors) << c.path;
    // Had the load made its project current before failing, the hook would have destroyed the old
    // one.
    EXPECT_EQ(gCurrent, current) << c.path;
    EXPECT_STREQ(current->GetNameRef(), "/somewhere/old.gpr") << c.path;
  }
}

TEST_F(ProjectTest, AMissingDataFileIsPostedTheRestLoadsAndTheMessageCentreOpens) {
  // Static because the action below captures nothing and so can serve as a plain function pointer.
  // The separate assignment resets it when the test is repeated in one process.
  static int opened = 0;
  opened = 0;
  ScopedAction centre("OpenMessageCentre", [](TYRNAction*, TYRNObject*, int, VORNNode**) -> VORNNode* {
    ++opened;
    return nullptr;
  });
  Native("there.zyq");
  // Written by hand to hold what a save would not: an entry for gone.zyq, which is not on disk,
  // and a third colour, "A", ahead of the two the project uses. FileCount still says 2.
  WriteFile(dir.file("p.gpr"),
            "(TYRNProject SubTree\n  (Name String \"p.gpr\")\n  (InstanceInfo SubTree\n    (Version String "
            "\"V9.1.0\")\n  )\n  (FMFileManager SubTree\n    (Name String \"FM\")\n    (InstanceInfo SubTree\n"
            "      (FileCount Integer 2)\n    )\n    (FMGDBFile SubTree\n      (Name String \"gone.zyq\")\n"
            "      (InstanceInfo SubTree\n      )\n    )\n    (FMGDBFile SubTree\n      (Name String "
            "\"there.zyq\")\n      (InstanceInfo SubTree\n      )\n    )\n  )\n"
            "  (TYRNColor SubTree\n    (Name String \"A\")\n    (InstanceInfo SubTree\n      (ColorSpace Integer 1)\n"
            "      (Gray Integer 1)\n    )\n  )\n"
            "  (TYRNColor SubTree\n    (Name String \"CurrentColor\")\n    (InstanceInfo SubTree\n"
            "      (ColorSpace Integer 1)\n      (Gray Integer 2)\n    )\n  )\n"
            "  (TYRNColor SubTree\n    (Name String \"TempColor\")\n    (InstanceInfo SubTree\n"
            "      (ColorSpace Integer 1)\n      (Gray Integer 3)\n    )\n  )\n)\n");
  TYRNProject* loaded = LoadProject(dir.file("p.gpr").c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(TakeList(loaded->GetFileNames()), (std::vector<std::string>{dir.file("there.zyq")}));
  // Lines of all messages are joined into one text, so a heading and the path on the line after it
  // can be searched for together.
  std::string messages;
  TYRNMessageCentre* all = GetMessageCentre();
  for (int i = 0; i < all->GetChildCount(); ++i)
    for (const std::string& line : ListEntries(static_cast<TYRNMessage*>(all->GetChild(i))->GetLinesRef()))
      messages += line + "\n";
  EXPECT_NE(messages.find("Missing File:\n" + dir.file("gone.zyq") + "\n"), std::string::npos) << messages;
  EXPECT_EQ(opened, 1);
  // Three colours are too many: exactly the two the project uses remain.
  EXPECT_EQ(ChildNames(loaded, "TYRNColor"), (std::vector<std::string>{"CurrentColor", "TempColor"}));
  // The colour in use is the very child read from the file, not a copy beside it.
  EXPECT_EQ(loaded->GetCurrentColor(), loaded->GetNamedChild("CurrentColor"));
}

TEST_F(ProjectTest, AFailedSaveKeepsTheOldFileAndLeavesTheProjectModified) {
  IN_FRESH_PROCESS([this] {
    TYRNProject* project = NewProject();
    const std::string path = dir.file("keep.gpr");
    const std::string old = "(TYRNProject SubTree\n  (Name String \"keep.gpr\")\n)\n";
    WriteFile(path, old);
    // Forty maps push the file well past the limit of 1024 bytes set below: their "TYRNMap
    // SubTree" and "InstanceInfo SubTree" texts alone take 40 x 35 = 1400 bytes.
    for (int i = 0; i < 40; ++i) new FakeMap(project, ("Map" + std::to_string(i)).c_str(), i);
    SetModifiedAndNotify(project, 1);
    // The new file cannot grow past a few bytes.
    signal(SIGXFSZ, SIG_IGN);
    // By default the signal for an oversized file ends the process; with it ignored, the write
    // fails with an error that the save can report. Lowering the hard limit as well cannot be
    // undone without privileges, which is one more reason for the separate process.
    struct rlimit limit = {1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    testing::internal::CaptureStderr();
    const int saved = project->SaveProject(path.c_str());
    const std::string shown = testing::internal::GetCapturedStderr();
    if (saved != 0 || ReadFile(path) != old || project->IsModified() != 1) exit(2);
    if (shown.find(path) == std::string::npos) exit(3);
    // A failed save must not give the project the path it could not be written to.
    if (strcmp(project->GetNameRef(), "<unnamed project>")) exit(4);
    // Exactly one visible entry, the old project file, may remain, so a partly written file left
    // beside it fails the test. Names starting with a dot are skipped, which leaves out "." and
    // "..".
    int files = 0;
    if (DIR* folder = opendir(dir.path().c_str())) {
      while (dirent* e = readdir(folder)) files += e->d_name[0] != '.';
      closedir(folder);
    }
    exit(files == 1 ? 0 : 5);
  });
}

// ----------------------------------------------------------------- maps

TEST_F(ProjectTest, MapFilesAreReadIntoTheirOwnKindOfMap) {
  TYRNProject* project = NewProject();
  WriteFile(dir.file("a.mah"), "[map]\nrest\n");
  WriteFile(dir.file("b.cmd"), "params 1\n");
  WriteFile(dir.file("c.txt"), "hello\n");
  WriteFile(dir.file("d.mah"), "[MAP]\nbroken\n");
  // A null className marks a load that must fail, and an empty shown text is not compared. For
  // c.txt and none.mah the refusal comes before a map is made, so no calls are expected. For d.mah
  // the capital header is still recognised; the reader then fails on "broken", so "finish" must
  // not follow.
  struct Case {
    std::string file;
    const char* className;
    std::vector<std::string> calls;
    std::string shown;
  } cases[] = {
      {"a.mah", "MahMap", {"MahMap", "read a.mah r", "finish"}, ""},
      {"b.cmd", "CmdMap", {"CmdMap b", "read b.cmd r", "finish"}, ""},
      {"c.txt", nullptr, {}, "Can't load map.\nFile is not a recognised map file format.\nnFile : "},
      {"d.mah", nullptr, {"MahMap", "read d.mah r"}, ""},
      {"none.mah", nullptr, {}, "Can't load map.\nThe file doesn't seem to exist.\nFile : "},
  };
  for (const Case& c : cases) {
    gCalls.log.clear();
    // Cleared for each case, so the flag found set afterwards comes from this load and not from
    // the one before.
    SetModifiedAndNotify(project, 0);
    TYRNObject* map = nullptr;
    const std::string shown = Shown([&] { map = project->LoadMapFile(dir.file(c.file).c_str()); });
    EXPECT_EQ(gCalls.log, c.calls) << c.file;
    if (!c.shown.empty()) {
      EXPECT_EQ(shown, c.shown + dir.file(c.file) + "\n");
    }
    if (!c.className) {
      EXPECT_EQ(map, nullptr) << c.file;
      continue;
    }
    ASSERT_NE(map, nullptr) << c.file;
    EXPECT_STREQ(map->GetClassName(), c.className);
    EXPECT_EQ(map->GetParent(), project);
    // A loaded map joins at the end of the list.
    EXPECT_EQ(project->GetMaps().GetIndex(map), project->GetMaps().GetCount() - 1);
    EXPECT_EQ(project->IsModified(), 1);
  }
  // Just a.mah and b.cmd count: the map made for d.mah before its reader failed must not stay in
  // the list.
  EXPECT_EQ(project->GetMaps().GetCount(), 2);
}

TEST_F(ProjectTest, AddFileToMapReachesTheLayerViewerAndPreparesTheLayer) {
  TYRNProject* project = NewProject();
  auto* map = new FakeMap(project, "Map", 1);
  // Found by name in the addFileLayer fake once layerMap points to this map.
  new TYRNObject(map, "Layer");
  const int id = project->GetFileManager()->OpenFile(Native("a.zyq").c_str(), "r");
  FILE* handle = project->GetFileManager()->GetFileHandle(id);
  // With layerMap still null no layer comes back: the preparing hooks are then not called, and the
  // answer is 0 all the same.
  EXPECT_EQ(project->AddFileToMap(handle, 1, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(gCalls.log, (std::vector<std::string>{"add 1 1 0"}));  // no layer was made
  gCalls.log.clear();
  gCalls.layerMap = map;
  EXPECT_EQ(project->AddFileToMap(handle, 1, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(gCalls.log, (std::vector<std::string>{"add 1 1 0", "selectable 0", "labels Layer"}));
  gCalls.log.clear();
  // The fourth argument decides the selectable state, 0 above and 1 here. The name "Roads" adds
  // the describe step, which the null name above left out.
  EXPECT_EQ(project->AddFileToMap(handle, 2, 3, 1, "Roads", nullptr), 0);
  EXPECT_EQ(gCalls.log, (std::vector<std::string>{"add 1 2 3", "describe Roads", "selectable 1", "labels Layer"}));
}

TEST_F(ProjectTest, ChildrenMoveOnlyAmongTheProjectsOwn) {
  TYRNProject* project = NewProject();
  TYRNObject* a = new TYRNObject(project, "A");
  TYRNObject* b = new TYRNObject(project, "B");
  // Has no parent that would destroy it, so the test does so at its end.
  TYRNObject* stranger = new TYRNObject(nullptr, "S");
  SetModifiedAndNotify(project, 0);
  // The three refused moves, onto itself, of a stranger and before a stranger, answer 0 and must
  // leave the modified flag alone.
  EXPECT_EQ(project->MoveChild(b, b), 0);
  EXPECT_EQ(project->MoveChild(stranger, a), 0);
  EXPECT_EQ(project->MoveChild(a, stranger), 0);
  EXPECT_EQ(project->IsModified(), 0);
  // The first child is placed in front of the second, so A, B becomes B, A.
  EXPECT_EQ(project->MoveChild(b, a), 1);
  EXPECT_EQ(project->IsModified(), 1);
  // Other children the project may hold are left out, so the order of these two can be compared
  // alone.
  auto names = [&] {
    std::vector<std::string> all;
    for (int i = 0; i < project->GetChildCount(); ++i)
      if (project->GetChild(i) == a || project->GetChild(i) == b) all.push_back(project->GetChild(i)->GetNameRef());
    return all;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "A"}));
  // With null as the second argument the child goes to the end.
  EXPECT_EQ(project->MoveChild(b, nullptr), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
  stranger->DestroyNow();
}

TEST_F(ProjectTest, ClosingMapsMovesOrEmptiesTheWindowsThatShowThem) {
  TYRNProject* project = NewProject();
  // Static so that the callbacks, which capture nothing, can reach it; cleared in case the test is
  // repeated.
  static std::vector<std::string> events;
  events.clear();
  project->AddCallback(
      MAPOpenedEvent::Code,
      [](XOMEvent* e) { events.push_back("opened " + std::to_string(static_cast<MAPOpenedEvent*>(e)->MapId)); },
      EvImmediate, nullptr, nullptr);
  project->AddCallback(
      MAPClosedEvent::Code,
      [](XOMEvent* e) { events.push_back("closed " + std::to_string(static_cast<MAPClosedEvent*>(e)->MapId)); },
      EvImmediate, nullptr, nullptr);
  auto* first = new FakeMap(project, "First", 1);
  first->tileCaching = 1;
  // Made without a parent and joined afterwards, so the caching value it has before joining is
  // known to be 0.
  auto* second = new FakeMap(nullptr, "Second", 2);
  second->ChangeParent(project);
  EXPECT_EQ(second->tileCaching, 1);  // follows the first map
  EXPECT_EQ(project->AllMapsTileCaching(), 1);
  // The name the currentArea hook looks for, so this is the area a window should get when it moves
  // to the second map.
  new TYRNObject(second, "Area");
  auto* shows = new FakeWindow(project, "W1");
  // The area starts as a stand-alone marker, the map itself, so a change to the second map's area
  // can be seen.
  shows->map = first;
  shows->area = first;
  auto* apart = new FakeWindow(project, "W2");
  apart->map = second;

  // The argument is a map's serial number, not its place in the list; an unknown serial answers 0.
  EXPECT_EQ(project->CloseMap(99), 0);
  // The window that showed the closed map moves to the remaining map and its current area, while
  // the one already showing that map stays put.
  EXPECT_EQ(project->CloseMap(1), 1);
  EXPECT_EQ(shows->map, second);
  EXPECT_EQ(shows->area, second->GetNamedChild("Area"));
  EXPECT_EQ(apart->map, second);
  EXPECT_EQ(Serials(project), (std::vector<int>{2}));
  // With the last map closed there is nothing to move to, so both windows end with a null map.
  EXPECT_EQ(project->CloseMap(2), 1);
  EXPECT_EQ(shows->map, nullptr);
  EXPECT_EQ(apart->map, nullptr);
  EXPECT_EQ(project->GetMaps().GetCount(), 0);
  EXPECT_EQ(project->GetCurrentMap(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"opened 1", "opened 2", "closed 1", "closed 2"}));
}

// An object that serializes under the class name it is given.
class Named : public TYRNObject {
 public:
  // The class name is kept as a pointer, not copied, so it must outlive the object; the callers
  // pass string literals.
  Named(TYRNObject* parent, const char* className) : TYRNObject(parent, "N"), kind(className) {}
  const char* GetClassName() const override { return kind; }
  int Serialize(PTNSubTree*) const override { return 1; }
  const char* kind;
};

TEST_F(ProjectTest, PastedMapsAlwaysFitAreasNeedAMapAndLayersAnActiveArea) {
  CLPBDFlavourRegistry::InitializeClass(app);
  CLPBDNativeFlavour::InitializeClass();
  GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMapArea", "TYRNObject", nullptr);
  TYRNProject* project = NewProject();
  // The three numbers are the expected CanPaste answers as the same project gains a map and then
  // an active area. TYRNMapArea, for example, goes 0, 1, 1, and the legend stays at 0 throughout.
  struct Case {
    const char* copied;
    int bare, withMap, withActiveArea;
  } cases[] = {
      {"TYRNMap", 1, 1, 1},    {"TYRNMapArea", 0, 1, 1}, {"TYRNMapRGBLayer", 0, 0, 1}, {"TYRNMapVectorLayer", 0, 0, 1},
      {"TYRNLegend", 0, 0, 0},
  };
  // The same fillers are asked about in all three states. They outlive the copied objects, which
  // are destroyed at the end of each round below, and must be released through DestroyNow.
  std::vector<std::unique_ptr<CLPBDFiller, TYRNDestroyNow>> fillers;
  for (const Case& c : cases) {
    TYRNOwned<Named> object(new Named(nullptr, c.copied));
    fillers.emplace_back(CLPBDExternalizable::Externalize2PTNTree(object.get()));
    EXPECT_EQ(project->CanPaste(fillers.back().get()), c.bare) << c.copied;
  }
  auto* map = new FakeMap(nullptr, "Map", 1);
  map->ChangeParent(project);
  for (size_t i = 0; i < fillers.size(); ++i)
    EXPECT_EQ(project->CanPaste(fillers[i].get()), cases[i].withMap) << cases[i].copied;
  // The area sits under the project's map. The check after it is activated makes sure the last
  // loop runs with an active area.
  auto* area = new Named(map, "TYRNMapArea");
  project->SetActiveObject(area);
  EXPECT_EQ(project->GetActiveObject("MapActiveArea"), area);
  for (size_t i = 0; i < fillers.size(); ++i)
    EXPECT_EQ(project->CanPaste(fillers[i].get()), cases[i].withActiveArea) << cases[i].copied;
}

TEST_F(ProjectTest, OnlyViewChangesAfterTheFirstModifyTheProject) {
  TYRNProject* project = NewProject();
  // Clears whatever making the project did to the flag, so the next checks see the effect of the
  // events alone.
  SetModifiedAndNotify(project, 0);
  project->SendEvent(new JCurrentViewChangedEvent(project));
  EXPECT_EQ(project->IsModified(), 0);
  project->SendEvent(new JCurrentViewChangedEvent(project));
  EXPECT_EQ(project->IsModified(), 1);
}

TEST(ProjectNames, ExtensionAndNamedProjects) {
  // An existing extension is replaced and a name without one gains it; the folder part stays.
  EXPECT_EQ(TakeText(SetProjectExtension("/d/work.prj")), "/d/work.gpr");
  EXPECT_EQ(TakeText(SetProjectExtension("work")), "work.gpr");
  EXPECT_EQ(IsNamedProject("<unnamed project>"), 0);
  EXPECT_EQ(IsNamedProject("/d/work.gpr"), 1);
}

}  // namespace

}  // namespace project_test
