// The program with the toolkit's own file selection panel chosen
// (WUX_USE_YXTFILESELECTOR): the file manager's "Select Lanthry File" and
// the Open command run it, a double click on a folder enters it and one on
// a file opens the file; on the X server, driven through XTEST, the panel
// reads back as the headless screen draws it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/shell/splash.h"
#include "cv/viewer/viewercommands.h"
#include "gearkit/legacylayer.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxtfileselector.h"
#include "wux/yxt/yxtfileviews.h"
#include "wux/yxt/yxttable.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xutil.h>

#include "xtestclick.h"

namespace fileselectorend_test {

namespace {

using programstart::PumpUntil;
using programstart::Settle;

const std::string kSample = std::string(ZYQ_TEST_SHARE) + "/sample/sample.zyq";

bool OnXServer() {
  const char* backend = getenv("ZYQ_NW_BACKEND");
  const char* display = getenv("DISPLAY");
  return backend && strcmp(backend, "x11") == 0 && display && *display;
}

// The folder a person looks into: a folder of scenes with a copy of the
// sample, and a text file the image masks leave out.
struct Fixture {
  TempDir dir;
  std::string scenes = dir.file("scenes");
  std::string copy = scenes + "/copy.zyq";
  Fixture() {
    mkdir(scenes.c_str(), 0755);
    std::filesystem::copy_file(kSample, copy);
    WriteFile(dir.file("readme.txt"), "x");
  }
};

// The program started on the sample with the toolkit's own selector.
bool Start(const TempDir& home) {
  setenv("WUX_USE_YXTFILESELECTOR", "1", 1);
  SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
  if (!programstart::StartLikeTheProgram(home, "", kSample)) return false;
  return programstart::ShownRGBLayer() != nullptr;
}

TYRNProject* Project() { return GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr; }

// The selector's panel once its window shows, or null.
YXTFileSelector* ShownPanel() {
  YXTFileSelector* found = nullptr;
  PumpUntil([&] {
    for (WUXDisplay* d : {WUGetPrimaryDisplay(), WUXDisplay::GetDefaultDisplay()}) {
      if (!d) continue;
      for (int i = 0; i < d->GetChildren().GetCount(); ++i) {
        auto* w = dynamic_cast<WUXWindow*>(d->GetChildren()[i]);
        if (!w || std::strcmp(w->GetName(), "NonNativeFileSelW") != 0 || !w->IsShowing()) continue;
        found = dynamic_cast<YXTFileSelector*>(w->FindElement("NonNativeFileSelA"));
      }
    }
    return found != nullptr;
  });
  return found;
}

// The list view's cell of the named entry.
bool CellOf(YXTFileSelector* panel, const char* name, int* column, int* row) {
  const int entry = panel->GetEntryIndex(name);
  YXTTable* table = panel->GetTable();
  for (int c = 0; entry >= 0 && c < table->GetColumns(); ++c)
    for (int r = 0; r < table->GetRows(); ++r) {
      YXTCell_t* cell = table->GetYXTCell(c, r);
      if (cell && cell->text && std::strcmp(cell->text, name) == 0) {
        *column = c;
        *row = r;
        return true;
      }
    }
  return false;
}

NWHWND Hwnd(const WUXElement* element) { return static_cast<NWHWND>(element->GetNTVElement()); }

// A point inside the cell, in the table pixmap's own coordinates.
bool PointIn(YXTFileSelector* panel, const char* name, int* x, int* y) {
  int c = 0, r = 0;
  XOMRect rect;
  if (!CellOf(panel, name, &c, &r) || !panel->GetTable()->GetCellRect(c, r, &rect)) return false;
  *x = rect.x + 24;
  *y = rect.y + rect.height / 2;
  return true;
}

// A double click of the program's own, as the pixmap hands it on.
void DoubleClickHere(YXTFileSelector* panel, const char* name) {
  int x = 0, y = 0;
  ASSERT_TRUE(PointIn(panel, name, &x, &y)) << name;
  auto* press = new WUXDoubleButtonPressEvent;
  press->x = x;
  press->y = y;
  press->button = 1;
  panel->GetTable()->GetPixmap()->SendEvent(press);
  Settle();
}

// What the table pixmap shows on the headless screen.
std::vector<uint32_t> HeadlessPicture(const WUXPixmap* pixmap) {
  std::vector<uint32_t> px;
  for (int y = 0; y < pixmap->GetYSize(); ++y)
    for (int x = 0; x < pixmap->GetXSize(); ++x) px.push_back(NWTestWindowPixel(Hwnd(pixmap), x, y) & 0xFFFFFF);
  return px;
}

}  // namespace

TEST(FileSelectorPanelEnd, SelectLanthryFileOpensTheFileDoubleClickedAfterEnteringItsFolder) {
  if (OnXServer()) GTEST_SKIP() << "a case of the headless screen";
  IN_FRESH_PROCESS([] {
    TempDir home;
    Fixture fixture;
    ASSERT_TRUE(Start(home));
    TYRNProject* project = Project();
    ASSERT_NE(project, nullptr);
    FMFileManager* manager = project->GetFileManager();
    static int opened = -2;
    EXPECT_EQ(manager->SelectAndOpenFile(project, [](TYRNObject*, int id) { opened = id; }), 1);
    YXTFileSelector* panel = ShownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetParent()->GetText(), "Select Lanthry File");
    EXPECT_STREQ(panel->GetNameField()->GetText(), "");
    panel->SetFileName((fixture.dir.path() + "/").c_str(), 1, 0);
    Settle();
    EXPECT_GE(panel->GetEntryIndex("scenes"), 0);
    DoubleClickHere(panel, "scenes");
    EXPECT_STREQ(panel->GetLocationBox()->GetText(), (fixture.scenes + "/").c_str());
    EXPECT_EQ(opened, -2);
    DoubleClickHere(panel, "copy.zyq");
    ASSERT_GE(opened, 0);
    EXPECT_EQ(manager->FindFileIdByName(fixture.copy.c_str()), opened);
  });
}

// The Open command on text-laid vector files: a text file with the ".gav"
// description beside it and a DVOF file open from the panel like any
// other file, by a double click once every file is listed.
TEST(FileSelectorPanelEnd, OpenTakesTextVectorFiles) {
  if (OnXServer()) GTEST_SKIP() << "a case of the headless screen";
  IN_FRESH_PROCESS([] {
    TempDir home;
    TempDir data;
    WriteFile(data.file("sites.txt"), "501000;4001000;north\n503000;4000000;south\n");
    WriteFile(data.file("sites.gav"),
              "GAV\nCATEGORY:VARIABLE\nSEPARATOR_CHAR:\";\"\nDATA: TYPE(X) POSITION(1)\nDATA: TYPE(Y) POSITION(2)\n"
              "DATA: TYPE(STRING) ATTRIBUTE(name) POSITION(3)\n");
    std::string record(101, ' ');
    record.replace(0, 3, "OB1");
    record.replace(27, 7, "351530N");
    record.replace(35, 8, "0451000W");
    WriteFile(data.file("dvof.dat"), record + record);
    ASSERT_TRUE(Start(home));
    FMFileManager* manager = Project()->GetFileManager();
    for (const char* name : {"sites.txt", "dvof.dat"}) {
      SCOPED_TRACE(name);
      RunViewerCommand("Open");
      YXTFileSelector* panel = ShownPanel();
      ASSERT_NE(panel, nullptr);
      panel->SetFileMask("*");
      panel->SetFileName((data.path() + "/").c_str(), 1, 0);
      Settle();
      DoubleClickHere(panel, name);
      EXPECT_TRUE(PumpUntil([&] { return manager->FindFileIdByName(data.file(name).c_str()) >= 0; }))
          << "the file did not open";
    }
  });
}

// The Open command on the satellite scenes and small rasters: each fixture,
// written by its format's independent writer, opens from the panel by a
// double click and joins the project's files, read by its own driver. The
// fixtures carry no georeferencing, so that none is warped into the
// sample's map.
TEST(FileSelectorPanelEnd, OpenTakesSatelliteScenesAndSmallRasters) {
  if (OnXServer()) GTEST_SKIP() << "a case of the headless screen";
  IN_FRESH_PROCESS([] {
    TempDir home;
    TempDir data;
    const std::string writers = std::string(ZYQ_SOURCE_SHARE) + "/../tests/base/gdbfrmts/";
    const auto write = [&](const char* writer, const std::string& path, const char* options) {
      const std::string dieps = std::strstr(writer, "dieps") ? "write " : "";
      CommandOutput("/usr/bin/python3 " + ShellWord(writers + writer) + " " + dieps + ShellWord(path) + " " + options);
    };
    mkdir(data.file("fast").c_str(), 0755);
    write("envisat/envisat_fixture.py", data.file("asar.n1"), "product=ASA_IMP_1PXXXXXXXX lines=20 length=30");
    write("fast/fast_fixture.py", data.file("fast/header.dat"), "bands=123 projection=NONE");
    write("dieps/dieps_fixture.py", data.file("scene.eph"), "xsize=24 ysize=12");
    write("coastwatch/coastwatch_fixture.py", data.file("map.cwf"), "pixels=20 lines=15");
    write("aries/aries_fixture.py", data.file("aries.img"), "lines=12 pixels=16");
    ASSERT_TRUE(Start(home));
    FMFileManager* manager = Project()->GetFileManager();
    struct Case {
      const char* folder;
      const char* name;
      int format;
    };
    for (const Case& c : {Case{"", "asar.n1", 170}, Case{"fast", "header.dat", 17}, Case{"", "scene.eph", 71},
                          Case{"", "map.cwf", 55}, Case{"", "aries.img", 32}}) {
      SCOPED_TRACE(c.name);
      const std::string path = *c.folder ? data.file(std::string(c.folder) + "/" + c.name) : data.file(c.name);
      RunViewerCommand("Open");
      YXTFileSelector* panel = ShownPanel();
      ASSERT_NE(panel, nullptr);
      panel->SetFileMask("*");
      panel->SetFileName((path.substr(0, path.rfind('/')) + "/").c_str(), 1, 0);
      Settle();
      DoubleClickHere(panel, c.name);
      EXPECT_TRUE(PumpUntil([&] { return manager->FindFileIdByName(path.c_str()) >= 0; })) << "the file did not open";
      // Opened by its own driver, with its image channels.
      FILE* fp = manager->GetFileHandle(manager->FindFileIdByName(path.c_str()));
      ASSERT_NE(fp, nullptr);
      EXPECT_EQ(fp2type(fp), c.format);
      EXPECT_GE(GDBChanNum(fp), 1);
    }
  });
}

// The picture of the panel on the fixture folder in the list view, from a
// start of the program on the headless screen in a child process; empty
// when that failed.
std::vector<uint32_t> HeadlessReference(const Fixture& fixture, const std::string& path, int* width, int* height) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("ZYQ_NW_BACKEND", "headless", 1);
    unsetenv("DISPLAY");
    TempDir home;
    if (!Start(home)) _exit(2);
    RunViewerCommand("Open");
    YXTFileSelector* panel = ShownPanel();
    if (!panel) _exit(3);
    panel->SetFileName((fixture.dir.path() + "/").c_str(), 1, 0);
    Settle();
    const WUXPixmap* pixmap = panel->GetTable()->GetPixmap();
    const std::vector<uint32_t> px = HeadlessPicture(pixmap);
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) _exit(4);
    const int32_t size[2] = {pixmap->GetXSize(), pixmap->GetYSize()};
    std::fwrite(size, sizeof size, 1, fp);
    std::fwrite(px.data(), sizeof(uint32_t), px.size(), fp);
    std::fclose(fp);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::vector<uint32_t> px;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return px;
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return px;
  int32_t size[2] = {0, 0};
  if (std::fread(size, sizeof size, 1, fp) == 1 && size[0] > 0 && size[1] > 0) {
    px.resize(static_cast<size_t>(size[0]) * static_cast<size_t>(size[1]));
    if (std::fread(px.data(), sizeof(uint32_t), px.size(), fp) != px.size()) px.clear();
  }
  std::fclose(fp);
  *width = size[0];
  *height = size[1];
  return px;
}

TEST(FileSelectorPanelOnX, OpenRunsThePanelItReadsBackAsHeadlessAndDoubleClicksEnterAndOpen) {
  if (!OnXServer()) GTEST_SKIP() << "runs with the X11 back end on an X server only";
  IN_FRESH_PROCESS([] {
    Fixture fixture;
    // Outside the folder shown, which it would join.
    TempDir kept;
    int width = 0, height = 0;
    const std::vector<uint32_t> reference = HeadlessReference(fixture, kept.file("reference.bin"), &width, &height);
    ASSERT_FALSE(reference.empty()) << "the headless start drew no panel";

    TempDir home;
    ASSERT_TRUE(Start(home));
    Display* peer = XOpenDisplay(nullptr);
    ASSERT_NE(peer, nullptr);
    RunViewerCommand("Open");
    YXTFileSelector* panel = ShownPanel();
    ASSERT_NE(panel, nullptr);
    panel->SetFileName((fixture.dir.path() + "/").c_str(), 1, 0);
    Settle();
    const WUXPixmap* pixmap = panel->GetTable()->GetPixmap();
    ASSERT_EQ(pixmap->GetXSize(), width);
    ASSERT_EQ(pixmap->GetYSize(), height);
    NWPoint origin{0, 0};
    NWClientToScreen(Hwnd(pixmap), &origin);
    XImage* image = XGetImage(peer, DefaultRootWindow(peer), origin.x, origin.y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int differing = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        differing += (XGetPixel(image, x, y) & 0xFFFFFF) != reference[static_cast<size_t>(y) * width + x];
    XDestroyImage(image);
    EXPECT_EQ(differing, 0) << "of " << width * height << " pixels";

    // A person's double click, first on the folder, then on the file in it.
    const auto doubleClick = [&](const char* name) {
      int x = 0, y = 0;
      ASSERT_TRUE(PointIn(panel, name, &x, &y)) << name;
      NWPoint at{x, y};
      NWClientToScreen(Hwnd(pixmap), &at);
      programstart::Pause();
      ClickThroughServer(peer, at.x, at.y);
      ClickThroughServer(peer, at.x, at.y);
      Settle();
    };
    doubleClick("scenes");
    EXPECT_STREQ(panel->GetLocationBox()->GetText(), (fixture.scenes + "/").c_str());
    FMFileManager* manager = Project()->GetFileManager();
    EXPECT_LT(manager->FindFileIdByName(fixture.copy.c_str()), 0);
    doubleClick("copy.zyq");
    EXPECT_TRUE(PumpUntil([&] { return manager->FindFileIdByName(fixture.copy.c_str()) >= 0; }))
        << "the file did not open in the viewer";
    XCloseDisplay(peer);
  });
}

}  // namespace fileselectorend_test
