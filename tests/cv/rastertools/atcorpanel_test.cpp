// The atmospheric correction configuration panel in the program without a
// screen, opened through the viewer's "Atcor" command: what it says
// without the correction library, the set-up its OK step composes with a
// stand-in library, the sensor, atmosphere and image handlers, the meta
// layer it makes and renews, and the opener's one panel per meta layer.
#include "cv/rastertools/atcorpanel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/directory.h"
#include "base/low/environment.h"
#include "base/low/stringlist.h"
#include "base/low/tempnames.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/atcorlib.h"
#include "cv/rastertools/atcormaskpanels.h"
#include "cv/rastertools/atcormetalayer.h"
#include "cv/rastertools/atcorrunpanel.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/viewercommands.h"
#include "hazefixinstall.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/window.h"
#include "wux/yxt/yxttable.h"

namespace atcorpanel_test {

namespace {

// Texts of the dialogs shown since the last clear, oldest first. Record fills it; StartWithoutMaps
// and single test steps empty it, so a size check counts the dialogs of the steps since then.
std::vector<std::string> gDialogs;

// Takes the place of the program's dialog shower, so no dialog waits for a user. It returns 1
// whatever was asked, and the run panel test relies on that counting as yes when an overwrite is
// confirmed.
int Record(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
  std::string text;
  // The list ends at a null pointer and may itself be null. A line break goes between lines but
  // not before the first, so a one-line dialog compares equal to its plain text.
  for (char** l = lines; l && *l; ++l) text += std::string(text.empty() ? "" : "\n") + *l;
  gDialogs.push_back(text);
  return 1;
}

// What the library describes when its block is made: a thermal Landsat
// sensor of seven bands (band 6 thermal), a tilting one and a short list.
AtcorParams Described() {
  AtcorParams p;
  AtcorSensor tm;
  tm.name = "Landsat-4/5 TM";
  tm.atmDir = "tm";
  tm.calDir = "landsat";
  tm.atmPrefix = "tm";
  tm.pixelSize = 30;
  tm.id = 0;
  tm.bandCount = 7;
  // Band numbers count from 1 while bandCentres is indexed from 0, so thermal band 6 is the entry
  // 11.45f. The band tables and the output numbering in the tests below depend on this band lying
  // between 5 and 7.
  tm.firstThermalBand = tm.lastThermalBand = 6;
  tm.bandCentres = {0.49f, 0.56f, 0.66f, 0.83f, 1.65f, 11.45f, 2.21f};
  AtcorSensor spot;
  spot.name = "SPOT-4";
  spot.atmDir = "spot";
  spot.calDir = "spot";
  spot.atmPrefix = "sp";
  // Upper and lower case are mixed on purpose of the check in the handler test: the three codes
  // must show as "10 deg East", "20 deg West" and "30 deg North", after a first entry "Nadir".
  spot.tiltCodes = "1e 2W 3n";
  spot.pixelSize = 20;
  spot.id = 4;
  spot.bandCount = 4;
  spot.tiltCapable = 1;
  spot.gainFlag = 1;
  spot.bandCentres = {0.55f, 0.65f, 0.83f, 1.63f};
  // The list order is not the id order. Landsat has id 0 but sits at index 1, and SPOT has id 4 at
  // index 0, so the tests can tell a menu position from a sensor id. Swapping the two breaks the
  // SensorOM checks.
  p.sensors = {spot, tm};
  return p;
}
// Factory handed to AtcorLib::SetFactory. It overwrites the contents of the library object's own
// set-up block rather than replacing the block, so pointers obtained from GetSetup stay valid.
AtcorLib* Seeded() {
  auto* lib = new AtcorLib();
  AtcorParams& p = *lib->GetSetup();
  p = Described();
  return lib;
}

// Runs a registered action by its name, as a menu would, and frees the value it returns. The fatal
// assertion leaves just this helper, not the calling test, so callers go on to check the number of
// panels themselves.
void Invoke(const char* name, TYRNObject* target) {
  TYRNAction* action = FindAction(name);
  ASSERT_NE(action, nullptr) << name;
  FreeValueNode(action->Invoke(target, 0, nullptr));
}

// Looks at the project's direct children and keeps their order, so element 0 is the first panel
// among them. A null project gives an empty list.
std::vector<TYRNAtcorPanel*> Panels(TYRNProject* project) {
  std::vector<TYRNAtcorPanel*> panels;
  for (int i = 0; project && i < project->GetChildCount(); ++i)
    if (auto* panel = dynamic_cast<TYRNAtcorPanel*>(project->GetChild(i))) panels.push_back(panel);
  return panels;
}

// Returns the first direct child map with that name, or null. The name is tested for null before a
// std::string is built from it, because building one from a null pointer is undefined.
TYRNMap* MapNamed(TYRNProject* project, const char* name) {
  for (int i = 0; project && i < project->GetChildCount(); ++i)
    if (auto* map = dynamic_cast<TYRNMap*>(project->GetChild(i)))
      if (map->GetNameRef() && std::string(map->GetNameRef()) == name) return map;
  return nullptr;
}

// Finds the first meta layer among the area's direct children. A null area gives null, so a map's
// current area can be passed without a check of its own.
TYRNAtcorMetaLayer* MetaIn(TYRNMapArea* area) {
  for (int i = 0; area && i < area->GetChildCount(); ++i)
    if (auto* meta = dynamic_cast<TYRNAtcorMetaLayer*>(area->GetChild(i))) return meta;
  return nullptr;
}

// Copies a null-terminated list and leaves the list itself alone. Whoever owns it still has to
// free it, which the mask tests do through HeapList.
std::vector<std::string> Names(StringList list) {
  std::vector<std::string> names;
  for (char** n = list; n && *n; ++n) names.emplace_back(*n);
  return names;
}

// Puts text into a field as if the user had entered it. The 1 matters: the tests expect the
// panel's handlers to have run on return, for example the channel list to be filled after
// ImageFileCB is set. Some later steps pass 0 where just the stored text counts.
void Set(TYRNAtcorPanel* panel, const char* field, const std::string& text) {
  WUXElement* e = panel->GetField(field);
  ASSERT_NE(e, nullptr) << field;
  e->SetText(text.c_str(), 1);
}
// Picks a menu entry by its position, counted from 0, and expects the handlers to have followed.
// MonthOM position 3 therefore stands for month 4.
void Choose(TYRNAtcorPanel* panel, const char* field, int index) {
  WUXElement* e = panel->GetField(field);
  ASSERT_NE(e, nullptr) << field;
  e->SetSelection(index, 1, 0);
}
// A null element and one without text both read as an empty string, so no caller has to test for
// null before comparing.
std::string Text(const WUXElement* e) { return e && e->GetText() ? e->GetText() : ""; }
std::string Text(TYRNAtcorPanel* panel, const char* field) { return Text(panel->GetField(field)); }
// Gives 1 or 0 for an entry's state and -1 when the menu or entry can't be found, so a wrong field
// name fails a comparison with 0 as well. The item index is not range-checked; callers stay within
// the menu's rows.
int Sensitive(TYRNAtcorPanel* panel, const char* menu, int item) {
  auto* parent = dynamic_cast<WUXParent*>(panel->GetField(menu));
  auto* entry = parent ? dynamic_cast<WUXElement*>(parent->GetChildren()[item]) : nullptr;
  return entry ? entry->IsSensitive() : -1;
}

// A native image of eight-bit channels, with file metadata.
std::string MakeImage(const TempDir& dir, const char* name, int channels, std::vector<std::string> metadata = {}) {
  // Creates the file at 12 by 10 pixels, the size the set-up and the corrected output are compared
  // with further down. Zero or more channels of type 1 follow from the argument.
  const std::string path = dir.file(name);
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 12, 10, channels, 1, "BAND");
  for (const std::string& m : metadata) {
    // Splits at the first equals sign, so a value may hold further ones: "NominalTime_Year=1999"
    // becomes the name NominalTime_Year with the value 1999. Text without the sign would be used
    // whole as both name and value, since npos + 1 wraps to 0.
    const size_t equals = m.find('=');
    GDBSetMetaDataEntry(fp, 1, 0, m.substr(0, equals).c_str(), m.substr(equals + 1).c_str());
  }
  // The file must be closed before its path is handed on, because the panel opens it anew and has
  // to find the header and metadata written.
  GDBClose(fp);
  return path;
}

// The program started on no file, the library's stand-in in the
// installation and its sensor description seeded.
bool StartWithoutMaps(TempDir& dir) {
  // Brings up the program and returns whether a project exists. It does not call Install, so a
  // test can have the seeded sensors with no library file behind them, as the solar calculation
  // does. A test that needs the library calls Install before it opens the panel.
  gDialogs.clear();
  unsetenv("DISPLAY");
  ALLRegister();
  if (!programstart::StartLikeTheProgramOn(dir, "DefaultEnhancement: 1\n", {})) return false;
  // Start-up finishes through events, so the loop runs until the viewer window, the "Atcor" action
  // and a current project are all there. Going on earlier could make FindAction or the project
  // come back null.
  programstart::PumpUntil([] { return ViewerWindow() && FindAction("Atcor") && TYRNGetCurrentProject(); });
  // Set after start-up, so from here on dialogs land in gDialogs and not in the program's own
  // shower.
  WUXSetDialogShower(Record);
  AtcorLib::SetFactory(Seeded);
  return TYRNGetCurrentProject() != nullptr;
}

// An installation whose "exe" folder holds the library's stand-in, made
// the program's home once it runs; its folder.
std::string Install(const TempDir& dir) {
  // Builds the folder level by level, since mkdir makes one level at a time, and copies the test
  // library in under the file name AtcorLib looks for. The home is switched last, when the folder
  // is complete.
  const std::string home = dir.file("install");
  mkdir(home.c_str(), 0755);
  mkdir((home + "/exe").c_str(), 0755);
  WriteFile(home + "/exe/" + AtcorLib::LibraryFile(), ReadFile(ZYQ_TEST_HAZEFIX));
  IMPSetZYQHome(home.c_str());
  return home;
}

std::string CalibrationFile(const std::string& home) {
  // The last folder name has to match the calDir of the seeded Landsat sensor, "landsat". The
  // atcor and cal levels are made first because mkdir does not create parents.
  const std::string folder = home + "/atcor/cal/landsat";
  mkdir((home + "/atcor").c_str(), 0755);
  mkdir((home + "/atcor/cal").c_str(), 0755);
  mkdir(folder.c_str(), 0755);
  WriteFile(folder + "/tm.cal", "7 bands\n0.1 0.2\n");
  // A neighbour without the .cal ending, so the folder holds more than the calibration file whose
  // path is returned.
  WriteFile(folder + "/notes.txt", "not a calibration\n");
  return folder + "/tm.cal";
}

}  // namespace

TEST(AtcorPanel, WithoutTheLibraryItSaysWhyOnceAndOKRunsNothing) {
  // The body runs in a process of its own because it changes state that belongs to the whole
  // process: the dialog shower, the library factory, the home folder and the environment.
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(StartWithoutMaps(*dir));
    // Takes back the factory that StartWithoutMaps has just set. As Install was not called either,
    // opening the panel has to look for the real library file and fail, which is the case under
    // test.
    AtcorLib::SetFactory(nullptr);
    TYRNProject* project = TYRNGetCurrentProject();
    Invoke("Atcor", nullptr);
    std::vector<TYRNAtcorPanel*> panels = Panels(project);
    ASSERT_EQ(panels.size(), 1u);
    TYRNAtcorPanel* panel = panels[0];
    ASSERT_NE(panel->GetWindow(), nullptr);
    EXPECT_STREQ(panel->GetWindow()->GetText(), "Atmospheric Correction Configuration");
    // One dialog comes from opening the panel. The same count is checked again after Apply and
    // after the events have run, which proves the refusal adds no second message.
    ASSERT_EQ(gDialogs.size(), 1u);
    EXPECT_EQ(gDialogs[0],
              "The shared object or DLL libhazefix.so could not be located or its entry point ATCOR_Create.");
    EXPECT_EQ(panel->GetField("OKB")->IsSensitive(), 0);
    // Apply is called directly, past the greyed-out button, so the panel itself has to refuse with
    // 0. Settling the events before looking for the map would bring out one made late.
    EXPECT_EQ(panel->Apply(), 0);
    programstart::Settle();
    EXPECT_EQ(MapNamed(project, "ATCOR Map"), nullptr);
    EXPECT_EQ(gDialogs.size(), 1u);
  });
}

TEST(AtcorPanel, OKComposesTheSetUpAndMakesTheMetaLayer) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(StartWithoutMaps(*dir));
    TYRNProject* project = TYRNGetCurrentProject();
    const std::string image = MakeImage(*dir, "scene.zyq", 7);
    ASSERT_NE(access(image.c_str(), F_OK), -1);
    // The scene is opened in the project's file manager before the panel exists; a negative result
    // means the open failed.
    ASSERT_GE(project->GetFileManager()->OpenFile(image.c_str(), "r"), 0);
    const std::string home = Install(*dir);
    const std::string cal = CalibrationFile(home);
    Invoke("Atcor", nullptr);
    ASSERT_EQ(Panels(project).size(), 1u);
    TYRNAtcorPanel* panel = Panels(project)[0];
    EXPECT_TRUE(gDialogs.empty());
    // The reference is kept for the whole test. Later checks compare its address with GetParams of
    // the first and of the renewed meta layer, so panel and meta layers must share one block and
    // Apply must update it in place.
    AtcorParams& p = *panel->GetParams();
    // The Landsat sensor is chosen first, with its default pixel size.
    EXPECT_EQ(panel->GetField("SensorOM")->GetSelection(), 1);
    EXPECT_EQ(Text(panel, "PixSzTF"), "30.000000");
    EXPECT_EQ(p.thermalOn, 1);

    Set(panel, "ImageFileCB", image);
    // The OK button needs both files. With the image alone it stays off, and it comes on as soon
    // as the calibration file is entered as well.
    EXPECT_EQ(panel->GetField("OKB")->IsSensitive(), 0) << "no calibration yet";
    Set(panel, "CalFileCB", cal);
    EXPECT_EQ(panel->GetField("OKB")->IsSensitive(), 1);
    Choose(panel, "UnitsOM", 0);
    Set(panel, "ElevTF", "250");
    Choose(panel, "MonthOM", 3);
    Set(panel, "DDateTF", "3");
    Set(panel, "YDateTF", "2004");
    // Outside the range 0 to 90 on purpose. Apply warns about it but still returns 1 and stores
    // 95, so this check is a notice and not a refusal, unlike the one on the pixel size.
    Set(panel, "SolZTF", "95");
    Set(panel, "AdjTF", "1.5");
    Set(panel, "VisTF", "40");
    Set(panel, "KelvinTF", "209.5");
    Choose(panel, "AtmInfoOM", 0);
    Choose(panel, "AtmInfoOM2", 3);
    Choose(panel, "TAtmInfoOM", 4);
    ASSERT_EQ(panel->Apply(), 1);
    ASSERT_EQ(gDialogs.size(), 1u);
    EXPECT_EQ(gDialogs[0], "The Solar Zenith should be between 0 and 90 degree.");

    EXPECT_EQ(p.inputFileName, image);
    ASSERT_NE(p.inputFile, nullptr);
    EXPECT_EQ(p.imageWidth, 12);
    EXPECT_EQ(p.imageHeight, 10);
    EXPECT_EQ(p.calibrationFile, cal);
    EXPECT_EQ(p.terrainType, 1);
    // Unit 0 is metres: 250 / 1000 = 0.25 km. The block holds kilometres whatever unit was chosen
    // in the panel.
    EXPECT_NEAR(p.elevationKm, 0.25, 1e-6);
    EXPECT_FLOAT_EQ(p.solarZenith, 95.0f);
    EXPECT_FLOAT_EQ(p.adjacencyKm, 1.5f);
    EXPECT_FLOAT_EQ(p.visibilityKm, 40.0f);
    EXPECT_FLOAT_EQ(p.pixelSize, 30.0f);
    EXPECT_EQ(p.adjacencyWindow, 33);
    EXPECT_EQ(p.month, 4);
    EXPECT_EQ(p.day, 3);
    EXPECT_EQ(p.year, 2004);
    // On 3 April the Earth is close to its mean distance from the Sun, so a factor worked out from
    // day 3, month 4 must lie within 0.0002 of 1. A month taken from the menu position without
    // adding 1 would miss that.
    EXPECT_NEAR(p.sunDistanceFactor, 1.0, 0.0002);
    EXPECT_FLOAT_EQ(p.thermalCalibration[0], 209.5f);
    EXPECT_EQ(p.bandsFound, 1);
    EXPECT_FLOAT_EQ(p.threshold1, 3.0f);
    EXPECT_FLOAT_EQ(p.threshold2, 0.8f);
    EXPECT_FLOAT_EQ(p.redReflectance, 2.0f);
    EXPECT_EQ(p.aerosolIndex, 0);
    EXPECT_EQ(p.seasonIndex, 3);
    EXPECT_EQ(p.thermalAtmosphereIndex, 4);
    // The path is made of the home folder, the sensor's atmDir "tm" and the composed name: prefix
    // "tm", condition 3 as "ms", area 0 as "rura". The thermal file below lies in the same folder
    // but has a full name of its own.
    EXPECT_EQ(p.atmosphereFile, home + "/atcor/atm_lib/tm/tmmsrura.atm");
    EXPECT_EQ(p.thermalAtmosphereFile, home + "/atcor/atm_lib/tm/midlat_summer.tem");
    // With seven channels and seven bands the default match is one to one, channel 1 to band 1 and
    // so on, the thermal band included.
    EXPECT_EQ(p.inputChannels, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(p.inputBandCount, 7);
    EXPECT_EQ(p.outputBandCount, 7);
    const std::string calls = hazefixinstall::StubCalls();
    // The library keeps a log of its calls. The search is for the whole run of three, so the order
    // counts: reset first, then the calibration read, then the band search.
    EXPECT_NE(calls.find("Reset:42;ReadCal:42;FindBand:42;"), std::string::npos) << calls;

    // A project without maps gets its own, the meta layer once its area is there.
    programstart::Settle();
    TYRNMap* map = MapNamed(project, "ATCOR Map");
    ASSERT_NE(map, nullptr);
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    // The new map's paper is square although the image is 12 by 10.
    EXPECT_DOUBLE_EQ(paper.height, paper.width);
    TYRNAtcorMetaLayer* meta = MetaIn(map->GetCurrentArea());
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->GetNameRef(), "ATCOR MetaLayer");
    EXPECT_EQ(meta->GetMetaLayerType(), 4);
    EXPECT_EQ(meta->GetParams(), &p);
    EXPECT_EQ(meta->GetPanel(TYRNAtcorMetaLayer::kConfigPanel), panel);
    // Right after the set-up there is neither a mask nor a corrected image, so the RGB slot is the
    // one channel listed.
    EXPECT_EQ(Names(meta->GetChannelNames()), (std::vector<std::string>{"RGB Slot"}));
    TYRNMapLayer* rgb = meta->FindMapLayer("RGB Slot");
    ASSERT_NE(rgb, nullptr);
    EXPECT_STREQ(rgb->GetMetaLayerName(), "ATCOR MetaLayer");

    // OK again replaces the strings, reopens the image and renews the meta
    // layer with a fresh RGB slot.
    Choose(panel, "UnitsOM", 2);
    Set(panel, "ElevTF", "820");
    Set(panel, "SolZTF", "45");
    Choose(panel, "AtmInfoOM", 1);
    ASSERT_EQ(panel->Apply(), 1);
    programstart::Settle();
    EXPECT_NEAR(p.elevationKm, 0.249936, 1e-6);
    // Area 1 turns "rura" into "urba", and the condition letters go from "ms" to "fa" although the
    // test does not touch the condition menu again.
    EXPECT_EQ(p.atmosphereFile, home + "/atcor/atm_lib/tm/tmfaurba.atm");
    EXPECT_EQ(gDialogs.size(), 1u);
    TYRNAtcorMetaLayer* renewed = MetaIn(map->GetCurrentArea());
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(renewed->GetParams(), &p);
    // Both kinds are counted over all children, because MetaIn and FindMapLayer would find one
    // even if the former meta layer or its slot had been left behind.
    int metas = 0, slots = 0;
    for (int i = 0; i < map->GetCurrentArea()->GetChildCount(); ++i) {
      TYRNObject* child = map->GetCurrentArea()->GetChild(i);
      metas += dynamic_cast<TYRNAtcorMetaLayer*>(child) != nullptr;
      auto* layer = dynamic_cast<TYRNMapLayer*>(child);
      slots += layer && layer->GetNameRef() && std::string(layer->GetNameRef()) == "RGB Slot";
    }
    EXPECT_EQ(metas, 1);
    EXPECT_EQ(slots, 1);

    // The meta layer's own panel is the one shown again, reloaded.
    Set(panel, "VisTF", "99");
    EXPECT_EQ(OpenAtmosphericCorrectionPanel(project, renewed), 1);
    EXPECT_EQ(Panels(project).size(), 1u);
    EXPECT_EQ(Text(panel, "VisTF"), "40.000000");
    // Without a meta layer every request is a panel of its own.
    Invoke("Atcor", nullptr);
    Invoke("Atcor", nullptr);
    EXPECT_EQ(Panels(project).size(), 3u);
    AtcorLib::SetFactory(nullptr);
  });
}

// These are plain functions of their arguments, so no program is started. A name is prefix,
// condition and four area letters, and a tilt replaces the last two: "tm", "dr", "urba" with "2w"
// give tmdrur2w.atm. For the prefix "hy", in either case, the rows expect "rura" even with area 4
// and a tilt given.
TEST(AtcorPanel, AtmosphereFileAndTiltNames) {
  struct Case {
    const char* prefix;
    int area, condition;
    const char* tilt;
    const char* name;
  } const cases[] = {
      {"tm", 0, 3, "", "tmmsrura.atm"},         {"tm", 1, 0, "2w", "tmdrur2w.atm"},
      {"hy", 0, 2, "", "h99000_wv29_rura.atm"}, {"HY", 4, 6, "1e", "h99000_wv20_rura.atm"},
      {"sp", 4, 8, "", "spusmari.atm"},
  };
  for (const Case& c : cases) EXPECT_EQ(AtcorAtmosphereName(c.prefix, c.area, c.condition, c.tilt), c.name);
  // The digit counts tens of degrees and the letter gives the direction in either case, so "2W" is
  // 20 deg West. A letter that is no direction gives an empty string, not a null.
  EXPECT_STREQ(AtcorTiltText("2W"), "20 deg West");
  EXPECT_STREQ(AtcorTiltText("3s"), "30 deg South");
  EXPECT_STREQ(AtcorTiltText("4x"), "");
}

TEST(AtcorPanel, HandlersFollowTheSensorTheImageAndTheArea) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(StartWithoutMaps(*dir));
    TYRNProject* project = TYRNGetCurrentProject();
    // The metadata stands in for what a real scene carries. The date and latitude must reach the
    // panel from here, and the sensor name is one that the seeded list does not know.
    const std::string single = MakeImage(*dir, "single.zyq", 1,
                                         {"SensorType=Unknown sensor", "NominalTime_Year=1999", "NominalTime_Month=7",
                                          "NominalTime_Day=12", "NominalLocation_Latitude=48.5"});
    const std::string empty = dir->file("empty.zyq");
    // A valid file of 4 by 4 pixels with zero channels, used for the refusal below.
    GDBClose(GDBCreate(GDB_FORMAT_NATIVE, empty.c_str(), 4, 4, 0, 1, "BAND"));
    Install(*dir);
    Invoke("Atcor", nullptr);
    ASSERT_EQ(Panels(project).size(), 1u);
    TYRNAtcorPanel* panel = Panels(project)[0];
    AtcorParams& p = *panel->GetParams();
    ASSERT_EQ(p.thermalOn, 1);

    // One channel cannot feed the thermal band; an unknown sensor name
    // selects the last sensor of a list shorter than ten.
    Set(panel, "ImageFileCB", single);
    EXPECT_EQ(p.thermalOn, 0);
    // The list is as long as the sensor's band count, and 0 marks a band without a channel. The
    // single channel goes to band 1, which leaves thermal band 6 at 0 and so switches thermalOn
    // off.
    EXPECT_EQ(p.inputChannels, (std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p.inputBandCount, 1);
    EXPECT_EQ(panel->GetField("SensorOM")->GetSelection(), 1);
    EXPECT_EQ(Text(panel, "YDateTF"), "1999");
    EXPECT_EQ(Text(panel, "DDateTF"), "12");
    // The metadata month counts from 1 and the menu from 0, so month 7 is entry 6.
    EXPECT_EQ(panel->GetField("MonthOM")->GetSelection(), 6);
    EXPECT_FLOAT_EQ(panel->GetLatitude(), 48.5f);
    EXPECT_EQ(panel->GetField("BandSetupB")->IsSensitive(), 1);

    // A file without channels is refused.
    gDialogs.clear();
    Set(panel, "ImageFileCB", empty);
    ASSERT_EQ(gDialogs.size(), 1u);
    EXPECT_NE(gDialogs[0].find("does  not have image data."), std::string::npos) << gDialogs[0];
    // After the refusal both the field and the panel's own image name are empty, so the earlier
    // file is not kept behind an empty field.
    EXPECT_EQ(Text(panel, "ImageFileCB"), "");
    EXPECT_EQ(panel->GetImageName(), "");

    // The tilting sensor shows its tilts by their names.
    Choose(panel, "SensorOM", 0);
    // Position 0 is SPOT, with id 4 and four bands. The per-band lists have to shrink from seven
    // entries to four along with the band count, gains starting again at 1.
    EXPECT_EQ(p.sensorId, 4);
    EXPECT_EQ(p.bandCount, 4);
    EXPECT_EQ(p.gains, std::vector<float>(4, 1.0f));
    EXPECT_EQ(p.noDataFlags.size(), 4u);
    EXPECT_EQ(Text(panel, "PixSzTF"), "20.000000");
    ASSERT_EQ(panel->GetField("TiltOM")->IsVisible(), 1);
    auto* tilts = dynamic_cast<WUXOptionMenu*>(panel->GetField("TiltOM"));
    ASSERT_NE(tilts, nullptr);
    std::vector<std::string> items;
    for (int i = 0; i < 4; ++i) {
      char* name = tilts->GetOptionItemName(i);
      items.emplace_back(name ? name : "");
      // GetOptionItemName hands back memory that the caller frees with std::free. It may be null,
      // which is why the text is copied through a check first; std::free accepts null.
      std::free(name);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Nadir", "10 deg East", "20 deg West", "30 deg North"}));
    // The seeded SPOT sensor names no thermal band, so the thermal atmosphere menu is off.
    EXPECT_EQ(panel->GetField("TAtmInfoOM")->IsSensitive(), 0);

    // Maritime leaves only its one condition; Rural afterwards gives the
    // others back but for its own row.
    Choose(panel, "AtmInfoOM", 4);
    // Sensitive gives -1 for an entry it can't find, so this loop also proves that all nine rows
    // exist.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Sensitive(panel, "AtmInfoOM2", i), i == 3 ? 1 : 0) << i;
    EXPECT_EQ(panel->GetField("AtmInfoOM2")->GetSelection(), 3);
    Choose(panel, "AtmInfoOM", 0);
    // Under area 0 rows 0 and 7 stay off and the other seven are on again, which shows that the
    // rows switched off by area 4 are restored.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Sensitive(panel, "AtmInfoOM2", i), i == 0 || i == 7 ? 0 : 1) << i;
    Choose(panel, "SensorOM", 1);
    EXPECT_EQ(panel->GetField("TiltOM")->IsVisible(), 0);
    // Going back to Landsat fills in the default Kelvin value again and hides the tilt menu, since
    // that sensor has no tilt codes.
    EXPECT_EQ(Text(panel, "KelvinTF"), "209.472");

    // An empty pixel size is refused before anything divides by it.
    Set(panel, "ImageFileCB", single);
    // No calibration file was chosen in this test, so the button is switched on by hand. Apply
    // refuses while it is off, as the first test shows, and would not get as far as the pixel
    // size.
    panel->GetField("OKB")->SetSensitive(1);
    Set(panel, "PixSzTF", "");
    gDialogs.clear();
    EXPECT_EQ(panel->Apply(), 0);
    ASSERT_EQ(gDialogs.size(), 1u);
    EXPECT_EQ(gDialogs[0], "The Pixel Size must be greater than 0.");
    programstart::Settle();
    EXPECT_EQ(MapNamed(project, "ATCOR Map"), nullptr);
    AtcorLib::SetFactory(nullptr);
  });
}

namespace {

// Lets Cell and SetCell do without a panel argument. The test sets it once the band set-up window
// is open; before that both helpers would go through a null pointer.
TYRNAtcorPanel* gPanel = nullptr;
// The column comes before the row here and in SetCell. The first argument picks the table: 0 for
// the ordinary bands, 1 for the thermal one.
std::string Cell(int thermal, int column, int row) { return gPanel->GetBandCell(thermal, column, row); }
void SetCell(int thermal, int column, int row, const char* text) { gPanel->EditBandCell(thermal, column, row, text); }

}  // namespace

TEST(AtcorPanel, BandSetupMatchesChannelsWithTheSensorsBands) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(StartWithoutMaps(*dir));
    TYRNProject* project = TYRNGetCurrentProject();
    const std::string image = MakeImage(*dir, "seven.zyq", 7);
    {
      // Opened for update so that the entry is added to the existing image, and closed again
      // before the panel reads it. The pair 2, 1 addresses channel 1, where MakeImage passes 1, 0
      // for the file as a whole.
      FILE* fp = GDBOpen(image.c_str(), "r+");
      ASSERT_EQ(GDBSetMetaDataEntry(fp, 2, 1, "NO_DATA_VALUE", "0"), 0);
      GDBClose(fp);
    }
    Install(*dir);
    Invoke("Atcor", nullptr);
    ASSERT_EQ(Panels(project).size(), 1u);
    TYRNAtcorPanel* panel = Panels(project)[0];
    AtcorParams& p = *panel->GetParams();
    Set(panel, "ImageFileCB", image);
    panel->GetField("BandSetupB")->SetSelection(0, 1, 0);
    // The first opening goes through the button's select event, to prove the button is wired up.
    // The later ones call OpenBandSetup directly.
    panel->GetField("BandSetupB")->SendEvent(new WUXSelectEvent);
    ASSERT_NE(panel->GetBandSetupWindow(), nullptr);
    EXPECT_STREQ(panel->GetBandSetupWindow()->GetText(), "Band Setup   (Sensor Type: Landsat-4/5 TM)");
    gPanel = panel;
    YXTTable* bands = panel->GetBandTable(0);
    ASSERT_NE(bands, nullptr);
    ASSERT_NE(panel->GetBandTable(1), nullptr);
    // Band 6 is the thermal one: the band table skips it.
    ASSERT_EQ(bands->GetRows(), 6);
    std::vector<std::string> shown;
    // Column 0 is the sensor's band number, which is not the row plus one past the thermal band:
    // row 5 shows band 7. Column 1 holds the input channel.
    for (int r = 0; r < 6; ++r) shown.push_back(Cell(0, 0, r));
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3", "4", "5", "7"}));
    EXPECT_EQ(Cell(1, 0, 0), "6");
    EXPECT_EQ(Cell(0, 1, 5), "7");
    // The image's own no-data value, read-only.
    EXPECT_EQ(Cell(0, 3, 0), "0.000000");
    EXPECT_EQ(panel->IsBandCellEditable(0, 3, 0), 0);
    EXPECT_EQ(p.noDataFlags[0], 1);
    EXPECT_EQ(Cell(0, 4, 0), "n/a");
    for (int r = 0; r < 6; ++r) EXPECT_EQ(panel->HasOutputMark(0, r), 1) << r;
    EXPECT_EQ(panel->HasOutputMark(1, 0), 1);

    // Cancel leaves the set-up as it was.
    const std::vector<int32_t> inputs = p.inputChannels, outputs = p.outputNumbers;
    // Edits go to the window's own copy. Closing drops them, so both lists must equal the copies
    // taken just before.
    SetCell(0, 1, 0, "");
    panel->CloseBandSetup();
    EXPECT_EQ(p.inputChannels, inputs);
    EXPECT_EQ(p.outputNumbers, outputs);

    // Every band marked: band 7 follows band 5, the thermal band shares its
    // position.
    panel->OpenBandSetup();
    // Applying writes the window's copy into the set-up and closes the window, which is why it is
    // opened again for the next round.
    panel->ApplyBandSetup();
    EXPECT_EQ(panel->GetBandSetupWindow(), nullptr);
    EXPECT_EQ(p.outputNumbers, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 6}));
    // The count is 7 although the highest position is 6, because the thermal band is counted even
    // where it shares a position.
    EXPECT_EQ(p.outputBandCount, 7);
    EXPECT_EQ(p.inputBandCount, 7);
    EXPECT_EQ(p.thermalOn, 1);
    EXPECT_EQ(p.noDataFlags[0], 1);

    // A mark without an input channel counts for nothing; a press on the
    // output column of such a row cannot mark it.
    panel->OpenBandSetup();
    // Row 1 is band 2. With its channel cleared the row carries no output mark, and the toggle
    // that follows must leave it that way, while row 2, which has a channel, goes off and on
    // again.
    SetCell(0, 1, 1, "");
    panel->ToggleOutputMark(0, 1);
    EXPECT_EQ(panel->HasOutputMark(0, 1), 0);
    panel->ToggleOutputMark(0, 2);
    EXPECT_EQ(panel->HasOutputMark(0, 2), 0);
    panel->ToggleOutputMark(0, 2);
    EXPECT_EQ(panel->HasOutputMark(0, 2), 1);
    SetCell(1, 1, 0, "");
    panel->ApplyBandSetup();
    EXPECT_EQ(p.inputChannels, (std::vector<int32_t>{1, 0, 3, 4, 5, 0, 7}));
    // Bands without a channel get 0 and the rest move up: bands 1, 3, 4, 5 and 7 become 1, 2, 3, 4
    // and 5. Clearing the thermal channel also turns thermalOn off, so both band counts are 5.
    EXPECT_EQ(p.outputNumbers, (std::vector<int32_t>{1, 0, 2, 3, 4, 0, 5}));
    EXPECT_EQ(p.outputBandCount, 5);
    EXPECT_EQ(p.inputBandCount, 5);
    EXPECT_EQ(p.thermalOn, 0);
    AtcorLib::SetFactory(nullptr);
  });
}

TEST(AtcorPanel, ElevationSetupAndSolarCalculation) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(StartWithoutMaps(*dir));
    TYRNProject* project = TYRNGetCurrentProject();
    const std::string dem = MakeImage(*dir, "dem.zyq", 2);
    const std::string sky = MakeImage(*dir, "sky.zyq", 4);
    // The elevation file is opened in the project but the sky-view file is not; that one reaches
    // the window through the set-up block alone.
    ASSERT_GE(project->GetFileManager()->OpenFile(dem.c_str(), "r"), 0);
    Invoke("Atcor", nullptr);
    ASSERT_EQ(Panels(project).size(), 1u);
    TYRNAtcorPanel* panel = Panels(project)[0];
    AtcorParams& p = *panel->GetParams();

    // Without the library both angles stay at their start.
    panel->GetField("CalculateB")->SendEvent(new WUXSelectEvent);
    ASSERT_NE(panel->GetSolarWindow(), nullptr);
    EXPECT_STREQ(panel->GetSolarWindow()->GetText(), "Solar Calculations");
    EXPECT_EQ(Text(panel->GetSubField("Solar:HourTF")), "12");
    // Install was not called, so there is no library to work out the angles. The labels keep their
    // starting 30, and applying copies them into the main panel and closes the window.
    panel->CalculateSolarAngles();
    EXPECT_EQ(Text(panel->GetSubField("Solar:ZenithL")), "30.000000");
    EXPECT_EQ(Text(panel->GetSubField("Solar:AzimuthL")), "30.000000");
    panel->ApplySolarAngles();
    EXPECT_EQ(panel->GetSolarWindow(), nullptr);
    EXPECT_EQ(Text(panel, "SolZTF"), "30.000000");
    EXPECT_EQ(Text(panel, "SolATF"), "30.000000");

    // A sky-view file kept in the set-up shows with its channel chosen.
    Choose(panel, "ElevRM", 1);
    EXPECT_EQ(panel->GetField("SetupB")->IsSensitive(), 1);
    // Written straight into the block while the window is closed, so opening it has to read mode,
    // file and channel back from there.
    p.skyViewMode = 2;
    p.skyViewFile = sky;
    p.skyViewChannel = 3;
    struct Case {
      const char* step;
      float stored;
    } const cases[] = {{"5", 5.0f}, {"", 1.0f}, {"0", 1.0f}, {"-2", 1.0f}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.step);
      // The window is opened afresh for each row because applying closes it. This also checks, row
      // by row, that the sky-view choice survives being loaded and stored.
      panel->GetField("SetupB")->SendEvent(new WUXSelectEvent);
      ASSERT_NE(panel->GetElevationWindow(), nullptr);
      EXPECT_STREQ(panel->GetElevationWindow()->GetText(), "Elevation Data Setup");
      EXPECT_EQ(panel->GetSubField("SkyRM")->GetSelection(), 2);
      EXPECT_EQ(Text(panel->GetSubField("SkyFileCB")), sky);
      // A layer entry begins with its channel number, right-aligned over four characters, so
      // channel 3 reads as three blanks and a 3.
      EXPECT_EQ(Text(panel->GetSubField("SkyLayerCB")).substr(0, 4), "   3");
      panel->GetSubField("ElevFileCB2")->SetText(dem.c_str(), 1);
      EXPECT_EQ(panel->GetSubField("OKB")->IsSensitive(), 1);
      // The file entered in the window shows up in the main panel at once, before the window is
      // applied.
      EXPECT_EQ(Text(panel, "ElevFileCB"), dem);
      panel->GetSubField("ElevStepTF")->SetText(c.step, 0);
      panel->ApplyElevationSetup();
      EXPECT_EQ(panel->GetElevationWindow(), nullptr);
      EXPECT_FLOAT_EQ(p.elevationStep, c.stored);
      EXPECT_EQ(p.skyViewMode, 2);
      EXPECT_EQ(p.skyViewChannel, 3);
      // No elevation channel was picked in the window, so the file's first one is taken.
      EXPECT_EQ(p.elevationChannel, 1);
    }

    // Shadow "None" after a file empties its combos and keeps the name.
    p.shadowMode = 2;
    p.shadowFile = sky;
    p.shadowChannel = 2;
    panel->OpenElevationSetup();
    EXPECT_EQ(Text(panel->GetSubField("ShadowFileCB")), sky);
    // The 1 has the handler run, which empties the file field and greys out the layer list.
    // Applying then stores mode 0 and channel 0, but the file name in the block remains.
    panel->GetSubField("ShadowRM")->SetSelection(0, 1, 0);
    EXPECT_EQ(Text(panel->GetSubField("ShadowFileCB")), "");
    EXPECT_EQ(panel->GetSubField("ShadowLayerCB")->IsSensitive(), 0);
    panel->ApplyElevationSetup();
    EXPECT_EQ(p.shadowMode, 0);
    EXPECT_EQ(p.shadowChannel, 0);
    EXPECT_EQ(p.shadowFile, sky);
    AtcorLib::SetFactory(nullptr);
  });
}

TEST(AtcorPanel, RunPanelMakesTheCorrectedFileAndItsSlot) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(StartWithoutMaps(*dir));
    TYRNProject* project = TYRNGetCurrentProject();
    const std::string image = MakeImage(*dir, "scene.zyq", 7);
    ASSERT_GE(project->GetFileManager()->OpenFile(image.c_str(), "r"), 0);
    const std::string home = Install(*dir);
    const std::string cal = CalibrationFile(home);
    Invoke("Atcor", nullptr);
    ASSERT_EQ(Panels(project).size(), 1u);
    TYRNAtcorPanel* panel = Panels(project)[0];
    Set(panel, "ImageFileCB", image);
    Set(panel, "CalFileCB", cal);
    ASSERT_EQ(panel->Apply(), 1);
    programstart::Settle();
    TYRNMap* map = MapNamed(project, "ATCOR Map");
    ASSERT_NE(map, nullptr);
    TYRNAtcorMetaLayer* meta = MetaIn(map->GetCurrentArea());
    ASSERT_NE(meta, nullptr);
    AtcorParams& p = *meta->GetParams();
    // Set on the shared block after the configuration and before the run panel opens. The checks
    // below expect the five flux boxes to be off and SaviCB on in this state.
    p.thermalOn = 0;

    // The meta layer's row in the maps tree reaches the run panel.
    TYRNProjectView* view = TYRNGetProjectView(ViewerWindow());
    ASSERT_NE(view, nullptr);
    GenericItem* row = nullptr;
    // The tree gets its rows while events are handled, so neither the root nor the row need be
    // there at first; the null check on the root covers the early passes.
    programstart::PumpUntil([&] {
      auto* root = static_cast<GenericItem*>(view->GetTree(0)->GetRoot());
      row = root ? root->FindItemFor(meta) : nullptr;
      return row != nullptr;
    });
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->GetClassName(), "TYRNAtcorMetaLayerTI");
    // The menu has to be built before it is fetched and its entries read.
    row->BuildPopupMenu();
    WUXPopupItem* popup = row->GetPopupMenu();
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> entries;
    for (int i = 0; i < popup->GetChildren().GetCount(); ++i)
      entries.emplace_back(static_cast<WUXElement*>(popup->GetChildren()[i])->GetName());
    EXPECT_EQ(entries,
              (std::vector<std::string>{"AtcorDeletionPI", "RenamePI", "SEPARATOR", "ConfigPI", "SpectralplotPI",
                                        "HazeDiffPI", "EditCloudPI", "EditHazePI", "SaveHazePI", "SaveCloudPI",
                                        "EditVisibPI", "SaveVisibPI", "SetAdvancePI", "RunAtcorPI"}));
    EXPECT_EQ(popup->GetChildren().Find("SaveHazePI")->IsSensitive(), 0) << "no haze mask yet";
    popup->GetChildren().Find("RunAtcorPI")->SendEvent(new WUXSelectEvent);
    programstart::Settle();
    auto* run = dynamic_cast<TYRNATRunPanel*>(meta->GetNamedChild("RunPanel"));
    ASSERT_NE(run, nullptr);
    // Asking again returns the panel that is already open, so a meta layer has one run panel and
    // the pointer stays the same.
    EXPECT_EQ(OpenAtcorRunPanel(meta), run);
    EXPECT_EQ(meta->GetPanel(TYRNAtcorMetaLayer::kRunPanel), run);
    EXPECT_STREQ(run->GetWindow()->GetText(), "Run Atmospheric Correction");
    for (const char* box : {"TFluxCB", "HFluxCB", "LatentCB", "SensibleCB", "NetRadCB"})
      EXPECT_EQ(run->GetField(box)->IsSensitive(), 0) << box;
    EXPECT_EQ(run->GetField("SaviCB")->IsSensitive(), 1);
    EXPECT_EQ(run->GetField("RunB")->IsSensitive(), 0);

    // An existing output is asked about under its native name, whatever
    // extension was typed; yes deletes it.
    for (const char* typed : {"out", "out.tif"}) {
      SCOPED_TRACE(typed);
      // The file has to be written anew in each round, since the yes from Record deletes it. Both
      // "out" and "out.tif" lead to a question about out.zyq.
      WriteFile(dir->file("out.zyq"), "old");
      gDialogs.clear();
      run->GetField("OutputFileCB")->SetText(dir->file(typed).c_str(), 1);
      ASSERT_EQ(gDialogs.size(), 1u);
      EXPECT_EQ(gDialogs[0], "Do you really want to overwrite?");
      EXPECT_NE(access(dir->file("out.zyq").c_str(), F_OK), 0);
      EXPECT_EQ(run->GetField("RunB")->IsSensitive(), 1);
    }
    // The value-added output cannot be the corrected one.
    run->GetField("FluxFileCB")->SetText(dir->file("out.zyq").c_str(), 1);
    EXPECT_EQ(Text(run->GetField("FluxFileCB")), "");
    // Products without a value-added file are refused.
    static_cast<WUXCheckBox*>(run->GetField("SaviCB"))->SetPressed(1, 1);
    gDialogs.clear();
    EXPECT_EQ(run->Run(), 0);
    ASSERT_EQ(gDialogs.size(), 1u);
    EXPECT_EQ(gDialogs[0], "The Value-Added Data Output File Name must be selected.");
    static_cast<WUXCheckBox*>(run->GetField("SaviCB"))->SetPressed(0, 1);

    const std::string corrected = dir->file("corrected.zyq");
    run->GetField("OutputFileCB")->SetText(corrected.c_str(), 1);
    gDialogs.clear();
    ASSERT_EQ(run->Run(), 1);
    EXPECT_TRUE(gDialogs.empty());
    programstart::Settle();
    // A successful run closes its panel once the events are handled, and the meta layer then no
    // longer lists it.
    EXPECT_EQ(meta->GetPanel(TYRNAtcorMetaLayer::kRunPanel), nullptr);
    EXPECT_EQ(p.correctedFileName, corrected);
    EXPECT_EQ(p.correctionType, 1);
    EXPECT_FLOAT_EQ(p.outputScale, 4.0f);
    EXPECT_NE(std::string(hazefixinstall::StubCalls()).find("Run:42;"), std::string::npos);
    // The corrected image is listed ahead of the RGB slot that was already there.
    EXPECT_EQ(Names(meta->GetChannelNames()), (std::vector<std::string>{"Corrected Image", "RGB Slot"}));
    ASSERT_NE(meta->FindMapLayer("Corrected Image"), nullptr);
    EXPECT_STREQ(meta->FindMapLayer("Corrected Image")->GetMetaLayerName(), "ATCOR MetaLayer");
    FILE* fp = GDBOpen(corrected.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    int width = 0, height = 0, channels = 0;
    ASSERT_TRUE(GDBSizeInfo(fp, &width, &height, &channels));
    EXPECT_EQ(width, 12);
    EXPECT_EQ(height, 10);
    EXPECT_EQ(channels, 7);
    // The output has the size and channel count of the 12 by 10, seven-channel scene, and channels
    // of type 1 like those MakeImage writes.
    EXPECT_EQ(GDBChanType(fp, 1), 1);
    GDBClose(fp);
    AtcorLib::SetFactory(nullptr);
  });
}

namespace {

// The configuration step run on a seven-channel image: the meta layer it
// made, in the new ATCOR Map.
TYRNAtcorMetaLayer* Configured(TempDir& dir, TYRNAtcorPanel** made = nullptr) {
  // Returns null as soon as a step fails, and the tests assert on that. Fatal gtest assertions
  // can't be used here because they need a function returning void. The panel is stored in made
  // before Apply, so it can be set even when the result is null.
  TYRNProject* project = TYRNGetCurrentProject();
  const std::string image = MakeImage(dir, "scene.zyq", 7);
  if (project->GetFileManager()->OpenFile(image.c_str(), "r") < 0) return nullptr;
  const std::string cal = CalibrationFile(Install(dir));
  Invoke("Atcor", nullptr);
  if (Panels(project).size() != 1) return nullptr;
  TYRNAtcorPanel* panel = Panels(project)[0];
  if (made) *made = panel;
  Set(panel, "ImageFileCB", image);
  Set(panel, "CalFileCB", cal);
  if (!panel->Apply()) return nullptr;
  programstart::Settle();
  TYRNMap* map = MapNamed(project, "ATCOR Map");
  return map ? MetaIn(map->GetCurrentArea()) : nullptr;
}

}  // namespace

TEST(AtcorPanel, MasksSavedIntoANewFileAndRenewingClosesTheHazePanel) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(StartWithoutMaps(*dir));
    TYRNAtcorPanel* config = nullptr;
    TYRNAtcorMetaLayer* meta = Configured(*dir, &config);
    ASSERT_NE(meta, nullptr);
    AtcorParams& p = *meta->GetParams();
    // Set by hand before the panel opens, to fix which bands count as found. The near infrared one
    // is left out so that CreateMask has something to warn about; it still returns 1 and makes
    // both masks.
    p.hazeBandFound = p.redBandFound = 1;
    p.nirBandFound = 0;

    TYRNATHazePanel* haze = OpenAtcorHazePanel(meta);
    ASSERT_NE(haze, nullptr);
    EXPECT_EQ(OpenAtcorHazePanel(meta), haze);
    EXPECT_STREQ(haze->GetWindow()->GetText(), "Define Haze and Cloud");
    EXPECT_EQ(haze->GetField("SHazeFileCB")->IsSensitive(), 0);
    haze->GetField("OutputRM")->SetSelection(1, 1, 0);
    EXPECT_EQ(haze->GetField("SHazeFileCB")->IsSensitive(), 1);
    const std::string masks = dir->file("masks.zyq");
    // The file does not exist yet, so the layer list offers "New Layer".
    haze->GetField("SHazeFileCB")->SetText(masks.c_str(), 1);
    EXPECT_EQ(Text(haze->GetField("SHLayerCB")), "New Layer");
    gDialogs.clear();
    ASSERT_EQ(haze->CreateMask(), 1);
    ASSERT_EQ(gDialogs.size(), 1u);
    EXPECT_EQ(gDialogs[0], "Missing NIR Band water not excluded in haze/cloud mask calculation");
    programstart::Settle();
    EXPECT_EQ(meta->GetPanel(TYRNAtcorMetaLayer::kHazePanel), nullptr);
    EXPECT_EQ(p.hazeIsTemporary, 0);
    // Both masks share one open file and differ by segment. Code that closes or replaces one
    // mask's file therefore has to check whether the other still uses it.
    EXPECT_EQ(p.hazeFile, p.cloudFile);
    EXPECT_EQ(p.hazeFileName, masks);
    EXPECT_GT(p.hazeSegment, 0);
    EXPECT_GT(p.cloudSegment, 0);
    EXPECT_NE(std::string(hazefixinstall::StubCalls()).find("Masking:42;"), std::string::npos);
    EXPECT_EQ(Names(meta->GetChannelNames()), (std::vector<std::string>{"Haze Mask", "Cloud Mask", "RGB Slot"}));
    EXPECT_NE(meta->FindMapLayer("Haze Mask"), nullptr);
    EXPECT_NE(meta->FindMapLayer("Cloud Mask"), nullptr);
    {
      // One file without image channels holds both masks.
      GDBSync(p.hazeFile);
      FILE* fp = GDBOpen(masks.c_str(), "r");
      ASSERT_NE(fp, nullptr);
      // The channel count starts at -1 so that the 0 expected below must have come from
      // GDBSizeInfo.
      int width = 0, height = 0, channels = -1;
      ASSERT_TRUE(GDBSizeInfo(fp, &width, &height, &channels));
      EXPECT_EQ(channels, 0);
      EXPECT_EQ(width, 12);
      HeapList rows(AtcorBitmapRows(fp));
      std::vector<std::string> listed = Names(rows.get());
      ASSERT_EQ(listed.size(), 2u);
      EXPECT_NE(listed[0].find("HazeBit : Haze"), std::string::npos) << listed[0];
      EXPECT_NE(listed[1].find("CloudBit: Cloud"), std::string::npos) << listed[1];
      GDBClose(fp);
    }

    // A renewal closes the meta layer's open haze panel first.
    haze = OpenAtcorHazePanel(meta);
    ASSERT_NE(haze, nullptr);
    // Applying the configuration again replaces the meta layer, so the old meta pointer and the
    // haze panel are not used after this. The new one has no haze panel, and its list is back to
    // the RGB slot without the masks.
    ASSERT_EQ(config->Apply(), 1);
    programstart::Settle();
    TYRNAtcorMetaLayer* renewed = MetaIn(MapNamed(TYRNGetCurrentProject(), "ATCOR Map")->GetCurrentArea());
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(renewed->GetNamedChild("HazePanel"), nullptr);
    EXPECT_EQ(Names(renewed->GetChannelNames()), (std::vector<std::string>{"RGB Slot"}));
    AtcorLib::SetFactory(nullptr);
  });
}

TEST(AtcorPanel, AdvancedOptionsConvertTemperaturesAndElevations) {
  struct Case {
    double value;
    int unit;
    double celsius;
  } const temperatures[] = {{77, 1, 25.0}, {300, 2, 26.84}, {20, 0, 20.0}};
  for (const Case& c : temperatures) EXPECT_NEAR(AtcorCelsius(c.value, c.unit), c.celsius, 1e-9) << c.value;
  EXPECT_NEAR(AtcorKilometres(500, 0), 0.5, 1e-12);
  // Unit 2 is feet: 1640 * 0.3048 = 499.872 m, or 0.499872 km. Unit 0 is metres, and unit 1 is
  // already kilometres.
  EXPECT_NEAR(AtcorKilometres(1640, 2), 0.499872, 1e-12);
  EXPECT_NEAR(AtcorKilometres(0.2, 1), 0.2, 1e-12);
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    ASSERT_TRUE(StartWithoutMaps(*dir));
    TYRNAtcorMetaLayer* meta = Configured(*dir);
    ASSERT_NE(meta, nullptr);
    AtcorParams& p = *meta->GetParams();
    p.terrainType = 2;
    p.nirBand = 4;
    TYRNATAdvancePanel* advanced = OpenAtcorAdvancePanel(meta);
    ASSERT_NE(advanced, nullptr);
    EXPECT_STREQ(advanced->GetWindow()->GetText(), "Set Advance Options");
    EXPECT_EQ(advanced->GetField("VisibRM")->GetSelection(), 0);
    EXPECT_EQ(advanced->GetField("VisFileCB")->IsSensitive(), 0);
    EXPECT_EQ(advanced->GetField("CorrSetupB")->IsSensitive(), 0);
    // The fields are filled with 0 as the second argument, so Apply has to read text and unit
    // menus when it is called: 77 with unit 1 must arrive as 25 degrees, and 1640 with unit 2 as
    // 0.499872 km.
    advanced->GetField("EAirTmpTF")->SetText("77", 0);
    advanced->GetField("DegOM")->SetSelection(1, 1, 0);
    advanced->GetField("TmpElevTF")->SetText("1640", 0);
    advanced->GetField("UnitsOM")->SetSelection(2, 1, 0);
    advanced->GetField("T1TF")->SetText("2.5", 0);
    advanced->GetField("BrdfRM")->SetSelection(1, 1, 0);
    EXPECT_EQ(advanced->GetField("CorrSetupB")->IsSensitive(), 1);
    advanced->OpenBrdfOptions();
    ASSERT_NE(advanced->GetBrdfWindow(), nullptr);
    // Position 2 is the third function. As it is not confirmed, Apply further down must store
    // brdfFunction 1, which belongs to position 0.
    advanced->GetField("Brdf:BrdfRM")->SetSelection(2, 1, 0);
    advanced->GetField("Brdf:ThresholdTF")->SetText("65", 0);
    // Opened again without its OK: the choice is not taken.
    advanced->OpenBrdfOptions();
    EXPECT_EQ(advanced->GetField("Brdf:BrdfRM")->GetSelection(), 0) << "each opening starts at function 1";
    advanced->GetField("TerRefRM")->SetSelection(1, 1, 0);
    advanced->Apply();
    EXPECT_NEAR(p.airTemperature, 25.0, 1e-5);
    EXPECT_NEAR(p.airTemperatureElevationKm, 0.499872, 1e-6);
    EXPECT_FLOAT_EQ(p.threshold1, 2.5f);
    EXPECT_EQ(p.brdfFunction, 1);
    EXPECT_EQ(p.terrainIterations, 0);
    EXPECT_EQ(p.visibilityFromFile, 0);
    EXPECT_EQ(meta->GetPanel(TYRNAtcorMetaLayer::kAdvancedPanel), nullptr);
    AtcorLib::SetFactory(nullptr);
  });
}

TEST(AtcorPanel, MaskStripsHoldAtLeastOneRow) {
  struct Case {
    int64_t width;
    int height, rows;
  } const cases[] = {{4000, 10000, 1972}, {4000, 100, 100}, {8, 1000000, 125000}, {100000000, 10, 1}, {0, 5, 5}};
  for (const Case& c : cases) EXPECT_EQ(AtcorStripRows(c.width, c.height), c.rows) << c.width;
}

namespace {

// Counts the names in the program's temporary folder whose last extension is exactly ".tmp".
// HeapList frees the listing, and names without a dot are passed over by the null check.
int TemporaryFiles() {
  int count = 0;
  HeapList names(IMPDirectory(IMPGetTempDir()));
  for (char** n = names.get(); n && *n; ++n) {
    const char* dot = strrchr(*n, '.');
    count += dot && !strcmp(dot, ".tmp");
  }
  return count;
}

}  // namespace

TEST(AtcorPanel, SavingOneOfTwoSharedMasksKeepsTheSharedFile) {
  IN_FRESH_PROCESS([] {
    auto* dir = new TempDir();
    // A temporary folder of its own: the case counts the temporary files a
    // save leaves, and the cases running beside it make and remove theirs
    // in the shared one.
    auto* temp = new TempDir();
    // Has to come before the program starts, so that temporary files made from then on go to this
    // folder; the next line confirms that the variable is taken up.
    ScopedEnv ownTemp("TEMP", temp->path().c_str());
    ASSERT_EQ(std::string(IMPGetTempDir()), temp->path());
    ASSERT_TRUE(StartWithoutMaps(*dir));
    TYRNAtcorMetaLayer* meta = Configured(*dir);
    ASSERT_NE(meta, nullptr);
    AtcorParams& p = *meta->GetParams();
    // With all three bands marked as found, making the masks has no band to warn about.
    p.hazeBandFound = p.redBandFound = p.nirBandFound = 1;
    TYRNATHazePanel* haze = OpenAtcorHazePanel(meta);
    ASSERT_NE(haze, nullptr);
    haze->GetField("OutputRM")->SetSelection(1, 1, 0);
    const std::string masks = dir->file("masks.zyq");
    haze->GetField("SHazeFileCB")->SetText(masks.c_str(), 1);
    ASSERT_EQ(haze->CreateMask(), 1);
    programstart::Settle();
    FILE* shared = p.cloudFile;
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(p.hazeFile, shared);

    // The haze mask into a new file: the shared file stays open and on disk.
    TYRNATSaveBitPanel* save = OpenAtcorSaveMaskPanel(meta, 0);
    ASSERT_NE(save, nullptr);
    EXPECT_STREQ(save->GetWindow()->GetText(), "Save Haze As");
    EXPECT_EQ(Text(save->GetField("FileCB")), masks) << "a kept mask offers its own file";
    const std::string saved = dir->file("saved.zyq");
    save->GetField("FileCB")->SetText(saved.c_str(), 1);
    EXPECT_EQ(Text(save->GetField("OutputLayerCB")), "New Layer");
    EXPECT_EQ(save->GetField("SaveB")->IsSensitive(), 1);
    gDialogs.clear();
    ASSERT_EQ(save->Save(), 1) << (gDialogs.empty() ? "" : gDialogs[0]);
    programstart::Settle();
    // Haze moves to its own handle while cloud keeps the shared one. Closing the shared file as
    // haze leaves it would pull it from under the cloud mask.
    EXPECT_EQ(p.cloudFile, shared);
    EXPECT_EQ(p.cloudFileName, masks);
    EXPECT_EQ(access(masks.c_str(), F_OK), 0);
    EXPECT_EQ(p.hazeFileName, saved);
    ASSERT_NE(p.hazeFile, nullptr);
    EXPECT_NE(p.hazeFile, shared);
    // The mask just saved comes first, then the RGB slot, then the other mask; saving the cloud
    // mask below gives the same pattern with the two exchanged.
    EXPECT_EQ(Names(meta->GetChannelNames()), (std::vector<std::string>{"Haze Mask", "RGB Slot", "Cloud Mask"}));
    {
      GDBSync(p.hazeFile);
      FILE* fp = GDBOpen(saved.c_str(), "r");
      ASSERT_NE(fp, nullptr);
      // The temporary HeapList lives until the end of the full expression, so Names has copied the
      // strings before the list is freed.
      std::vector<std::string> listed = Names(HeapList(AtcorBitmapRows(fp)).get());
      ASSERT_EQ(listed.size(), 1u);
      EXPECT_NE(listed[0].find("HazeBit : Haze"), std::string::npos) << listed[0];
      GDBClose(fp);
    }

    // The cloud mask into its own file on a new segment goes through a
    // temporary file that is gone afterwards.
    const int before = TemporaryFiles();
    const int formerSegment = p.cloudSegment;
    save = OpenAtcorSaveMaskPanel(meta, 1);
    ASSERT_NE(save, nullptr);
    EXPECT_STREQ(save->GetWindow()->GetText(), "Save Cloud As");
    EXPECT_EQ(Text(save->GetField("FileCB")), masks);
    EXPECT_EQ(Text(save->GetField("OutputLayerCB")), "New Layer");
    ASSERT_EQ(save->Save(), 1);
    programstart::Settle();
    EXPECT_EQ(TemporaryFiles(), before);
    EXPECT_EQ(p.cloudFile, shared);
    // Saving as a new layer in the mask's own file puts it in a later segment, while the file
    // handle stays the same.
    EXPECT_GT(p.cloudSegment, formerSegment);
    EXPECT_EQ(Names(meta->GetChannelNames()), (std::vector<std::string>{"Cloud Mask", "RGB Slot", "Haze Mask"}));
    AtcorLib::SetFactory(nullptr);
  });
}

}  // namespace atcorpanel_test
