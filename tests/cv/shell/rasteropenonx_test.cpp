// Files opened through File > Open and the program's own file selector by a person's clicks on the X server: rasters
// of the formats GDAL reads show the picture of their copy in ESRI header format, and the counties of a MapInfo
// interchange file that ogr2ogr wrote show the picture of the shapefile they came from.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/low/fptable.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/shell/splash.h"
#include "wux/display.h"
#include "wux/yxt/yxtfileselector.h"
#include "wux/yxt/yxttable.h"

#include "shell/viewpixels.h"

// Last: Xlib's macros would clash with the names above.
#include "screenmenus.h"

namespace rasteropenonx_test {

namespace {

using screenperson::OnProgram;
using screenperson::OnProgramOr;
using screenperson::Person;

// The toolkit's selector panel once its window shows, or null.
YXTFileSelector* ShownSelector() {
  YXTFileSelector* found = nullptr;
  for (WUXDisplay* d : {WUGetPrimaryDisplay(), WUXDisplay::GetDefaultDisplay()}) {
    if (!d) continue;
    for (int i = 0; i < d->GetChildren().GetCount(); ++i) {
      auto* w = dynamic_cast<WUXWindow*>(d->GetChildren()[i]);
      if (!w || std::strcmp(w->GetName(), "NonNativeFileSelW") != 0 || !w->IsShowing()) continue;
      found = dynamic_cast<YXTFileSelector*>(w->FindElement("NonNativeFileSelA"));
    }
  }
  return found;
}

// A point of the named entry's cell in the selector's list, on the screen.
bool EntryOnScreen(YXTFileSelector* panel, const char* name, NWPoint* at) {
  if (!panel) return false;
  const int entry = panel->GetEntryIndex(name);
  YXTTable* table = panel->GetTable();
  for (int c = 0; entry >= 0 && c < table->GetColumns(); ++c)
    for (int r = 0; r < table->GetRows(); ++r) {
      YXTCell_t* cell = table->GetYXTCell(c, r);
      XOMRect rect;
      if (!cell || !cell->text || std::strcmp(cell->text, name) != 0 || !table->GetCellRect(c, r, &rect)) continue;
      return screenperson::ElementOnScreen(table->GetPixmap(), rect.x + 24, rect.y + rect.height / 2, at);
    }
  return false;
}

TYRNProject* Project() { return GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr; }

// Starts the program with nothing to show, opens the file as a person does
// (File > Open, the file's folder typed into the selector, a double click
// on the file) and keeps the view's pixels in `out` once a layer of the
// classes given shows it; `format` gets the number of the driver that
// opened it. `keptAs` names the file the program keeps when it is not the
// one chosen (a header beside its grid).
void OpenAndKeep(const std::string& folder, const std::string& name, const std::string& out, int* format,
                 const char* layers = "TYRNMapRGBLayer|TYRNMapPCTLayer", const std::string& keptAs = "") {
  setenv("WUX_USE_YXTFILESELECTOR", "1", 1);
  SetSplashImageLoader([](const char*) -> WUXImage* { return nullptr; });
  TempDir home;
  ASSERT_TRUE(programstart::StartLikeTheProgramOn(home, "", {}));
  ASSERT_TRUE(programstart::PumpUntil([] {
    TYRNViewWindow* window = ViewerWindow();
    return window && NWTestNativeWindow(static_cast<NWHWND>(window->GetToolkitWindow()->GetNTVElement())) != 0;
  }));
  programstart::Settle();
  gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
  const std::string path = folder + "/" + (keptAs.empty() ? name : keptAs);
  screenperson::WithPerson([&](const Person& p) {
    NWPoint origin{};
    int width = 0, height = 0;
    const std::vector<screenperson::Shown> before = p.Windows();
    const auto window = [] { return ViewerWindow() ? ViewerWindow()->GetToolkitWindow() : nullptr; };
    ASSERT_TRUE(screenmenus::ChooseFromMenuBar(p, window, "FileMI", {"Open..."}));
    ASSERT_TRUE(Person::WaitUntil([] { return OnProgram([] { return ShownSelector() != nullptr; }); },
                                  std::chrono::seconds(10)))
        << "File > Open shows no file selector";
    OnProgram([&] {
      ShownSelector()->SetFileMask("*");
      ShownSelector()->SetFileName((folder + "/").c_str(), 1, 0);
      return true;
    });
    // The entry's place once the list has settled: two looks a moment
    // apart agree (a list still filling moves its rows).
    NWPoint at{};
    const auto settled = [&] {
      NWPoint before{}, now{};
      if (!OnProgram([&] { return EntryOnScreen(ShownSelector(), name.c_str(), &before); })) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (!OnProgram([&] { return EntryOnScreen(ShownSelector(), name.c_str(), &now); })) return false;
      at = now;
      return before.x == now.x && before.y == now.y;
    };
    ASSERT_TRUE(Person::WaitUntil(settled, std::chrono::seconds(10))) << name << " is not listed";
    const auto opened = [&] {
      return OnProgram([&] {
        FMFileManager* manager = Project() ? Project()->GetFileManager() : nullptr;
        return manager && manager->FindFileIdByName(path.c_str()) >= 0;
      });
    };
    // A double click: the second press follows the first at once. A list
    // still being laid out may take the first one; the person tries again.
    Display* peer = XOpenDisplay(nullptr);
    ASSERT_NE(peer, nullptr);
    for (int attempt = 0; attempt < 3 && !opened(); ++attempt) {
      if (attempt > 0) Person::WaitUntil(settled, std::chrono::seconds(5));
      XTestFakeMotionEvent(peer, DefaultScreen(peer), at.x, at.y, 0);
      for (int press = 0; press < 2; ++press) {
        XTestFakeButtonEvent(peer, 1, True, 0);
        XTestFakeButtonEvent(peer, 1, False, 0);
      }
      XSync(peer, False);
      Person::WaitUntil(opened, std::chrono::seconds(8));
    }
    XCloseDisplay(peer);
    ASSERT_TRUE(opened()) << "the file did not open";
    // A warning the file gave is read and put away, as a person does.
    screenmenus::TakeDown(p, before);
    *format = OnProgram([&] {
      FMFileManager* manager = Project()->GetFileManager();
      FILE* fp = manager->GetFileHandle(manager->FindFileIdByName(path.c_str()));
      return fp ? fp2type(fp) : -1;
    });
    // The view's pixels, once a layer shows the file and two looks a
    // moment apart agree.
    ASSERT_TRUE(Person::WaitUntil(
        [&] {
          return OnProgramOr(
              [&] {
                TYRNMap* map = ViewerWindow()->GetView() ? ViewerCurrentMap() : nullptr;
                if (!map || !map->GetCurrentLayer(layers)) return false;
                WUXPixmap* pixmap = ViewerWindow()->GetView()->GetPixmap();
                width = pixmap->GetXSize();
                height = pixmap->GetYSize();
                return screenperson::ElementOnScreen(pixmap, 0, 0, &origin);
              },
              false);
        },
        std::chrono::seconds(20)))
        << "no layer shows the file";
    // Drawn: more than the paper shows.
    const auto painted = [&](const std::vector<uint32_t>& px) {
      size_t n = 0;
      for (uint32_t c : px) n += c != px[0];
      return n > px.size() / 100;
    };
    EXPECT_TRUE(Person::WaitUntil([&] { return painted(p.Pixels(origin.x, origin.y, width, height)); },
                                  std::chrono::seconds(20)))
        << "the view stays empty";
    std::vector<uint32_t> seen, again = p.Pixels(origin.x, origin.y, width, height);
    Person::WaitUntil(
        [&] {
          seen = again;
          again = p.Pixels(origin.x, origin.y, width, height);
          return seen == again && !seen.empty();
        },
        std::chrono::seconds(5));
    std::ofstream keep(out, std::ios::binary);
    keep.write(reinterpret_cast<const char*>(&width), sizeof width);
    keep.write(reinterpret_cast<const char*>(&height), sizeof height);
    keep.write(reinterpret_cast<const char*>(again.data()), static_cast<std::streamsize>(again.size() * 4));
  });
}

}  // namespace

TEST(RasterOpenOnX, FileOpenShowsEachFormatAsItsHeaderFormatCopy) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  if (std::system("command -v gdal_translate >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdal-bin is not installed";
  // The fresh processes run this body again up to their own step: they
  // find the folder of the first run through the environment.
  const char* kept = std::getenv("ZYQ_RASTEROPENONX_DIR");
  std::unique_ptr<TempDir> own(kept ? nullptr : new TempDir());
  const std::string folder = kept ? kept : own->path();
  if (own) {
    setenv("ZYQ_RASTEROPENONX_DIR", folder.c_str(), 1);
    // A grey ramp with a bright block, as GDAL writes it in each format.
    // GDAL reads but does not write grid exchange files and GTOPO30 grids:
    // the grid exchange file is written here as text, bottom row first and
    // 16 values a line, and the GTOPO30 grid is GDAL's 16-bit header-format
    // copy, in degrees and with a no-data value that no pixel holds, under
    // the grid's name. Each is compared with GDAL's copy of it.
    CommandOutput("cd " + ShellWord(folder) +
                  " && /usr/bin/python3 -c 'from PIL import Image; i = Image.new(\"L\", (64, 48)); "
                  "v = [[250 if 8 <= x < 24 and 8 <= y < 20 else x * 3 + y for x in range(64)] for y in range(48)]; "
                  "i.putdata([a for row in v for a in row]); i.save(\"ramp.png\"); "
                  "t = [\"#POINTS\", \"64\", \"#ROWS\", \"48\", \"#SENSE\", \"1\", \"#GRID\"] + "
                  "[\" \".join(map(str, row[i:i + 16])) for row in reversed(v) for i in range(0, 64, 16)]; "
                  "open(\"grid.gxf\", \"w\").write(\"\\n\".join(t) + \"\\n\")' && "
                  "gdal_translate -q -of EHdr ramp.png reference.bil && "
                  "gdal_translate -q -of RST ramp.png idrisi.rst && gdal_translate -q -of ILWIS ramp.png ilwis.mpr && "
                  "mkdir more && mv grid.gxf more && cd more && gdal_translate -q -of EHdr grid.gxf gxfcopy.bil && "
                  "gdal_translate -q -of EHdr -ot Int16 -a_srs EPSG:4326 -a_ullr 10 50 74 2 -a_nodata -9999 "
                  "../ramp.png gtopo30.bil && "
                  "mv gtopo30.bil gtopo30.dem && "
                  "gdal_translate -q -of EHdr gtopo30.dem gtopo30copy.bil");
  }
  // The files GDAL does not write sit in a folder of their own, so that
  // the selector lists every file without scrolling.
  struct Case {
    const char* name;
    int format;
    const char* copy;  // GDAL's header-format copy of the file
    const char* folder = "";
    const char* opensAs = nullptr;  // the file the program keeps, when not the one chosen
  } cases[] = {{"reference.bil", -1, nullptr},
               {"idrisi.rst", 123, "reference.bil"},
               {"ilwis.mpr", 102, "reference.bil"},
               {"gxfcopy.bil", -1, nullptr, "/more"},
               {"grid.gxf", 54, "gxfcopy.bil", "/more"},
               {"gtopo30copy.bil", -1, nullptr, "/more"},
               {"gtopo30.hdr", 120, "gtopo30copy.bil", "/more", "gtopo30.dem"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = folder + c.folder;
    ASSERT_TRUE(std::ifstream(in + "/" + c.name).good()) << "no " << c.name << " was written";
    IN_FRESH_PROCESS([&] {
      int format = 0;
      OpenAndKeep(in, c.name, in + "/" + c.name + ".px", &format, "TYRNMapRGBLayer|TYRNMapPCTLayer",
                  c.opensAs ? c.opensAs : c.name);
      if (c.format >= 0) EXPECT_EQ(format, c.format);
    });
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.copy) continue;
    const std::string in = folder + c.folder;
    const viewpixels::Picture reference = viewpixels::ReadPicture(ReadFile(in + "/" + c.copy + ".px"));
    ASSERT_FALSE(reference.pixels.empty());
    EXPECT_GT(viewpixels::Painted(reference), reference.pixels.size() / 100);
    const viewpixels::Picture shown = viewpixels::ReadPicture(ReadFile(in + "/" + c.name + ".px"));
    ASSERT_EQ(shown.width, reference.width);
    ASSERT_EQ(shown.pixels.size(), reference.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < shown.pixels.size(); ++i) differ += shown.pixels[i] != reference.pixels[i];
    EXPECT_EQ(differ, 0u) << "of " << shown.pixels.size() << " pixels";
  }
  if (own) unsetenv("ZYQ_RASTEROPENONX_DIR");
}

TEST(MIFOpenOnX, FileOpenShowsTheCountiesOfAnInterchangeFileAsTheirShapefile) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  const std::string sf = ZYQ_SF_DIR;
  if (!std::ifstream(sf + "/nc.shp").good()) GTEST_SKIP() << "no nc.shp (tools/install-deps.sh test fetches it)";
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
  const char* kept = std::getenv("ZYQ_MIFOPENONX_DIR");
  std::unique_ptr<TempDir> own(kept ? nullptr : new TempDir());
  const std::string folder = kept ? kept : own->path();
  if (own) {
    setenv("ZYQ_MIFOPENONX_DIR", folder.c_str(), 1);
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj"}) {
      std::ifstream in(sf + "/nc" + ext, std::ios::binary);
      std::ofstream out(folder + "/nc" + ext, std::ios::binary);
      out << in.rdbuf();
    }
    CommandOutput("ogr2ogr -f 'MapInfo File' -dsco FORMAT=MIF " + ShellWord(folder + "/counties.mif") + " " +
                  ShellWord(folder + "/nc.shp"));
  }
  ASSERT_FALSE(ReadFile(folder + "/counties.mif").empty());
  for (const char* name : {"nc.shp", "counties.mif"}) {
    SCOPED_TRACE(name);
    IN_FRESH_PROCESS([&] {
      int format = 0;
      OpenAndKeep(folder, name, folder + "/" + name + ".px", &format, "TYRNMapVectorLayer");
      if (std::strcmp(name, "counties.mif") == 0) EXPECT_EQ(format, 78);
    });
  }
  const viewpixels::Picture shp = viewpixels::ReadPicture(ReadFile(folder + "/nc.shp.px"));
  const viewpixels::Picture mif = viewpixels::ReadPicture(ReadFile(folder + "/counties.mif.px"));
  ASSERT_FALSE(shp.pixels.empty());
  ASSERT_EQ(shp.pixels.size(), mif.pixels.size());
  EXPECT_GT(viewpixels::Painted(shp), shp.pixels.size() / 100);
  // The shapefile's projection file gives the Clarke 1866 ellipsoid, the
  // interchange file's CoordSys the NAD27 datum: the two views may place
  // the same drawing up to one pixel apart.
  int dx = 0, dy = 0;
  EXPECT_EQ(viewpixels::LeastDifference(shp, mif, &dx, &dy), 0u) << "at the best offset " << dx << ", " << dy;
  if (own) unsetenv("ZYQ_MIFOPENONX_DIR");
}

}  // namespace rasteropenonx_test
