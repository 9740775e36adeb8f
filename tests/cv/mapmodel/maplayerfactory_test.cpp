/*
 * Checks which map layers a factory builds from an open file and what else it sets going: a table
 * window, a new map or an offer to compute overviews. The fixture builds an application and a
 * project, opens files through the project's file manager and replaces the factory's hooks and the
 * dialog, which note their calls in one global record. That record also holds the answers the
 * hooks give back, so a test fills those in before it calls the factory. Layers returned to a test
 * have to be handed to Keep, which leaves them for TearDown to destroy before the project goes.
 */
#include "cv/mapmodel/maplayerfactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../wux/recording.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "fmtestsupport.h"
#include "wux/display.h"

namespace maplayerfactory_test {

namespace {

char gProgram[] = "brisel";
char* gArgv[] = {gProgram, nullptr};

// Stands in for the layer kinds built later: it remembers what it was made
// on.
class MadeLayer : public TYRNMapLayer {
 public:
  // The class name is kept as a pointer and not copied, so it has to be a literal or something
  // else that outlives the layer.
  MadeLayer(const char* className, int index, int mode)
      : TYRNMapLayer(nullptr), className(className), index(index), mode(mode) {}
  const char* GetClassName() const override { return className; }
  const char* GetTypeDescription() const override { return "Made layer"; }
  const char* const* GetSourcePortNames() const override { return nullptr; }
  ProjInfo_t* GetProjection() override { return nullptr; }
  const char* className;
  int index;
  int mode;
};

// What the seams were asked.
struct Asked {
  // An input, not a record: the band centres that the bandWavelengths hook reports. Left empty,
  // the file appears to have none.
  std::vector<double> wavelengths;
  std::vector<int> tables;
  std::vector<std::string> overviewPanels;
  int dialogs = 0;
  // Also an input: what each dialog returns. With 1 the offer of overviews is taken up and the
  // panel hook runs.
  int answer = 0;
};
Asked gAsked;

const TYRNMapLayerFactoryHooks kSeams = [] {
  TYRNMapLayerFactoryHooks seams{};
  seams.createPCTLayer = [](TYRNLayer* source, int mode) -> TYRNMapLayer* {
    return new MadeLayer("TYRNMapPCTLayer", source->GetIndex(), mode);
  };
  seams.createVectorLayer = [](int32_t, int segment) -> TYRNMapLayer* {
    return new MadeLayer("TYRNMapVectorLayer", segment, 0);
  };
  seams.bandWavelengths = [](FILE*, std::vector<double>* centres) { *centres = gAsked.wavelengths; };
  seams.openTableWindow = [](FILE*, int segment) {
    gAsked.tables.push_back(segment);
    return 1;
  };
  seams.runOverviewPanel = [](FILE* file) { gAsked.overviewPanels.push_back(fp2filename(file)); };
  return seams;
}();

// Takes the place of showing a dialog, so a test never waits for a user; it counts the call and
// gives the prepared answer.
int CountDialog(WUXDisplay*, WUXDialogType, const char*, char**, char**, int) {
  ++gAsked.dialogs;
  return gAsked.answer;
}

// The channels an image layer shows, gun by gun; a pseudo-colour stand-in
// answers its one source.
std::vector<int> Channels(TYRNMapLayer* layer) {
  std::vector<int> channels;
  if (auto* made = dynamic_cast<MadeLayer*>(layer)) return {made->index};
  // The fixed order red, green, blue is what the expected lists rely on. A port the layer lacks is
  // skipped, so the result can be shorter than three.
  for (const char* port : {"RedImage", "GreenImage", "BlueImage"})
    if (TYRNMapLayerPort* p = layer->FindPort(port)) channels.push_back(p->GetLayerIndex());
  return channels;
}

class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ALLRegister();
    // MadeLayer answers to these two names without registering them, so they are entered here with
    // their base classes and no creator.
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMapVectorLayer", "TYRNMapLayer", nullptr);
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMapPCTLayer", "TYRNMapRasterLayer", nullptr);
    formerAppLinks = TKVAppInstallProjectHooks();
    app = new TKVApp("Test", 1, gArgv);
    formerApp = SetTKVApp(app);
    project = new TYRNProject(app, "Project");
    formerSeams = TYRNSetMapLayerFactoryHooks(&kSeams);
    formerShower = WUXSetDialogShower(CountDialog);
    display = MakeDisplay("Screen", 800, 600);
    // The record is global, so each test starts from an empty one with no wavelengths and the
    // answer 0.
    gAsked = Asked();
    factory = TYRNMapLayerFactory::Instance(project);
  }
  // Layers go first, while the project and the files they stand on still exist. The project is
  // then taken from the application, and the application itself is destroyed near the end.
  void TearDown() override {
    for (TYRNObject* layer : made) layer->DestroyNow();
    display->DestroyNow();
    WUXSetDialogShower(formerShower);
    TYRNSetMapLayerFactoryHooks(formerSeams);
    app->SetProject(nullptr);
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    // Runs the events still queued while the application is there to receive them.
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    SetTKVApp(formerApp);
    app->DestroyNow();
    TYRNSetProjectAppHooks(formerAppLinks);
  }
  // A native file of the given size and channels, with what `prepare` adds
  // while it is open for update.
  template <class F>
  std::string Native(const std::string& name, int pixels, int lines, int channels, F&& prepare) {
    const std::string path = dir.file(name);
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), pixels, lines, channels, 1, "BAND");
    EXPECT_NE(fp, nullptr) << imp_errstring;
    // A failed creation is reported above and the path is returned all the same, so the caller
    // fails when it opens the file.
    if (!fp) return path;
    prepare(fp);
    GDBClose(fp);
    return path;
  }
  std::string Native(const std::string& name, int channels) {
    return Native(name, 8, 8, channels, [](FILE*) {});
  }
  // The handle belongs to the project's file manager, which is also the one to close it; the test
  // must not call GDBClose on it.
  FILE* Open(const std::string& path, const char* mode = "r") {
    FMFileManager* manager = project->GetFileManager();
    return manager->GetFileHandle(manager->OpenFile(path.c_str(), mode));
  }
  // Accepts null and passes it on, so a call can be wrapped before its result has been checked.
  TYRNMapLayer* Keep(TYRNMapLayer* layer) {
    if (layer) made.push_back(layer);
    return layer;
  }

  TempDir dir;
  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  TYRNProject* project = nullptr;
  TYRNMapLayerFactory* factory = nullptr;
  WUXDisplay* display = nullptr;
  const TYRNProjectAppHooks* formerAppLinks = nullptr;
  const TYRNMapLayerFactoryHooks* formerSeams = nullptr;
  WUXDialogShower formerShower = nullptr;
  std::vector<TYRNObject*> made;
};

// Each row is one file and the layer expected from it. In the two wavelength rows the channel
// order is reversed: 480, 550, 650 give red 3, green 2 and blue 1, and 550, 650, 800 put the
// longest wavelength, channel 3, on red as well.
TEST_F(FactoryTest, TheFilesChannelsDecideTheKindAndTheGuns) {
  struct Case {
    const char* name;
    std::string path;
    std::vector<double> wavelengths;
    const char* className;
    int grey;
    std::vector<int> channels;
  };
  // For 200 channels of one type the guns lie one past each quarter of the count: 50 + 1, 100 + 1
  // and 150 + 1.
  const std::vector<Case> cases = {
      {"lut beats pct",
       Native("lut.zyq", 8, 8, 1,
              [](FILE* fp) {
                // The channel has both a colour table and a default lookup table. The latter
                // decides, so the result is a grey layer with channel 1 on each gun and not a
                // pseudo-colour one.
                GDBSegCreate(fp, "PCT", "colours", GDB_SEG_PCT);
                const int lut = GDBSegCreate(fp, "LUT", "stretch", GDB_SEG_LUT);
                GDBSetMetaDataEntry(fp, 2, 1, "DEFAULT_LUT_REF", MkName("gdb:/{LUT:%d}", lut));
              }),
       {},
       "TYRNMapRGBLayer",
       1,
       {1, 1, 1}},
      {"class colours",
       Native("classes.zyq", 8, 8, 1, [](FILE* fp) { GDBSetMetaDataEntry(fp, 2, 1, "class_1_Color", "255 0 0"); }),
       {},
       "TYRNMapPCTLayer",
       0,
       {1}},
      {"two channels", Native("two.zyq", 2), {}, "TYRNMapRGBLayer", 1, {1, 1, 1}},
      {"three channels", Native("three.zyq", 3), {}, "TYRNMapRGBLayer", 0, {1, 2, 3}},
      {"200 of one type", Native("many.zyq", 200), {}, "TYRNMapRGBLayer", 0, {51, 101, 151}},
      {"channel 40 differs",
       Native("mixed.zyq", 8, 8, 39,
              [](FILE* fp) {
                // 39 + 1 + 160 makes 200 channels again, so only the different type of channel 40
                // separates this row from the one before. The spread over the quarters is given up
                // and the first three channels are shown.
                GDBChanAdd(fp, 4, 1, nullptr);
                GDBChanAdd(fp, 1, 160, nullptr);
              }),
       {},
       "TYRNMapRGBLayer",
       0,
       {1, 2, 3}},
      {"true colour", Native("tc.zyq", 4), {480, 550, 650, 700}, "TYRNMapRGBLayer", 0, {3, 2, 1}},
      {"false colour", Native("fc.zyq", 3), {550, 650, 800}, "TYRNMapRGBLayer", 0, {3, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the call because the hook reads it while the factory is choosing the guns.
    gAsked.wavelengths = c.wavelengths;
    TYRNMapLayer* layer = Keep(factory->CreateLayer(Open(c.path), 1, 0));
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->GetClassName(), c.className);
    if (auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer)) {
      EXPECT_EQ(rgb->IsGreyLayer(), c.grey);
    }
    if (auto* pct = dynamic_cast<MadeLayer*>(layer)) {
      EXPECT_EQ(pct->mode, 2);
    }
    EXPECT_EQ(Channels(layer), c.channels);
  }
}

TEST_F(FactoryTest, AFileOfOnlyAnUnconnectedTableShowsItsSpreadsheetAndNoLayer) {
  int segment = 0;
  const std::string path = Native("table.zyq", 8, 8, 0, [&](FILE* fp) {
    segment = GDBSegCreate(fp, "TABLE", "attributes", GDB_SEG_VECTOR);
    // The segment is created as a vector one, and this layer type is what makes it a table without
    // geometry.
    GDBSetLayerType(GDBGetLayer(fp, segment), GDB_LTYPE_TABLE);
  });
  FILE* file = Open(path);
  // The notice about the table is written to stderr, so the capture has to surround the call.
  testing::internal::CaptureStderr();
  TYRNMapLayer* layer = factory->CreateLayer(file, 1, 0);
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(layer, nullptr);
  EXPECT_NE(shown.find("File, " + std::string(fp2filename(file)) + " contains an Unconnected Table."),
            std::string::npos)
      << shown;
  EXPECT_EQ(gAsked.tables, std::vector<int>{segment});
  // The table window opened by itself, with no map made for it.
  EXPECT_EQ(project->GetMaps().GetCount(), 0);
}

TEST_F(FactoryTest, AFileOfOnlyBitmapsShowsItsFirstBitmap) {
  int first = 0;
  const std::string path = Native("masks.zyq", 8, 8, 0, [&](FILE* fp) {
    first = GDBSegCreate(fp, "MASK", "first", GDB_SEG_BITMAP);
    GDBSegCreate(fp, "MASK", "second", GDB_SEG_BITMAP);
  });
  FILE* file = Open(path);
  TYRNMapLayer* layer = Keep(factory->CreateLayer(file, 1, 0));
  ASSERT_NE(layer, nullptr);
  EXPECT_STREQ(layer->GetClassName(), "TYRNMapBitmapLayer");
  TYRNMapLayerPort* port = layer->FindPort("BitmapImage");
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->GetLayerIndex(), first);
  // A negative segment counts as its absolute value.
  TYRNMapLayer* second = Keep(factory->CreateBitmapLayer(file, -(first + 1)));
  ASSERT_NE(second, nullptr);
  // The two masks were created one after the other, so the second has the number after the first.
  EXPECT_EQ(second->FindPort("BitmapImage")->GetLayerIndex(), first + 1);
}

TEST_F(FactoryTest, NegativeChannelsAndUnknownKindsGiveNoLayer) {
  FILE* file = Open(Native("one.zyq", 1));
  // Each call fails for its own reason: a negative channel, two kinds the factory does not know, a
  // missing file for the middle gun, and channel 5 of a file that has one.
  EXPECT_EQ(factory->CreateLayer(file, 2, -1), nullptr);
  EXPECT_EQ(factory->CreateLayer(file, 7, 1), nullptr);
  EXPECT_EQ(factory->CreateLayer(file, 116, 0), nullptr);
  EXPECT_EQ(factory->CreateRGBLayerFromChannels(file, 1, nullptr, 1, file, 1), nullptr);
  EXPECT_EQ(factory->CreateGreyLayer(file, 5), nullptr);
}

// Levels of a drawing: a native file's vector segments under the number of
// the drawing-exchange format, whose record the native one's replaces (in a
// process of its own).
TEST_F(FactoryTest, EveryLevelOfADrawingJoinsTheCurrentMapAndOnlyTheLastShows) {
  IN_FRESH_PROCESS([&] {
    const std::string path = Native("drawing.zyq", 8, 8, 0, [](FILE* fp) {
      for (int level = 0; level < 5; ++level) GDBSegCreate(fp, "LEVEL", "level", GDB_SEG_VECTOR);
    });
    FILE* file = Open(path);
    // Uses the record of format 15 if there is one and registers it otherwise. It is then
    // overwritten with the native one, so that reading still works under the new number.
    GDBInfo_s* drawing = GDBGetFormatInfo(15) ? GDBGetFormatInfo(15) : GDBRegister(15);
    ASSERT_NE(drawing, nullptr);
    *drawing = *GDBGetFormatInfo(GDB_FORMAT_NATIVE);
    // Answers no for each file, so this copy of the native record does not claim files when they
    // are opened.
    drawing->Test = [](const GDBTestInfo*) { return 0; };
    // Changes the format number on the handle that is already open; from here on the factory sees
    // a drawing.
    fpRealloc(file, fp2filename(file), 15);

    // Null does not mean failure here: the five levels go straight into a map, which the factory
    // has to make since the project has none.
    EXPECT_EQ(factory->CreateLayer(file, 1, 0), nullptr);
    ASSERT_EQ(project->GetMaps().GetCount(), 1);
    auto* map = dynamic_cast<TYRNMap*>(static_cast<TYRNObject*>(project->GetMaps()[0]));
    ASSERT_NE(map, nullptr);
    // Owns the array alone; the layers belong to the map.
    std::unique_ptr<XOMArray> layers(map->GetMapLayers());
    ASSERT_EQ(layers->GetCount(), 5);
    std::vector<int> displayable;
    for (int i = 0; i < layers->GetCount(); ++i)
      displayable.push_back(static_cast<TYRNMapLayer*>((*layers)[i])->IsDisplayable());
    EXPECT_EQ(displayable, (std::vector<int>{0, 0, 0, 0, 1}));
    // Gives the handle its native number back before the project and its files go.
    fpRealloc(file, fp2filename(file), GDB_FORMAT_NATIVE);
  });
}

// The offer needs a large native file, open for update and without overviews. CreateLayer and
// CreateGreyLayer each ask once, which makes 2; building from the file's own guns and opening for
// reading add nothing.
TEST_F(FactoryTest, LargeNativeFilesOpenForUpdateWithoutOverviewsAskOncePerBuiltLayer) {
  const std::string path = Native("large.zyq", 10000, 5000, 1, [](FILE*) {});
  gAsked.answer = 1;
  FILE* update = Open(path, "r+");
  Keep(factory->CreateLayer(update, 1, 0));
  Keep(factory->CreateGreyLayer(update, 1));
  EXPECT_EQ(gAsked.dialogs, 2);
  EXPECT_EQ(gAsked.overviewPanels.size(), 2u);
  // Building from the file's own choice of guns offers nothing.
  Keep(factory->CreateRGBLayerFromFile(update, -1, -1, -1));
  EXPECT_EQ(gAsked.dialogs, 2);

  // The layers stand on the file about to be closed, so they go first, and the list is emptied to
  // keep TearDown from destroying them a second time.
  for (TYRNObject* layer : made) layer->DestroyNow();
  made.clear();
  // Closed so that the next open gives a read-only handle instead of meeting the one open for
  // update.
  project->GetFileManager()->CloseHandle(update, 1);
  Keep(factory->CreateLayer(Open(path, "r"), 1, 0));
  EXPECT_EQ(gAsked.dialogs, 2);
}

TEST_F(FactoryTest, AlgorithmOutputIsNeverOfferedOverviews) {
  FMFileManager* manager = project->GetFileManager();
  // The same size as the large file above, so its size cannot be what holds the offer back.
  const int id = manager->CreateTempFile(GDB_FORMAT_NATIVE, 10000, 5000, 1, 1, "BAND");
  ASSERT_GE(id, 0) << imp_errstring;
  Keep(factory->CreateLayer(manager->GetFileHandle(id), 1, 0));
  EXPECT_EQ(gAsked.dialogs, 0);
}

// There is one factory at a time, and asking for it moves it under the object that asks. It is
// therefore destroyed together with its latest parent, and the next request builds a new one.
TEST_F(FactoryTest, TheInstanceFollowsWhoeverAsks) {
  auto* other = new TYRNObject(nullptr, "Other");
  EXPECT_EQ(TYRNMapLayerFactory::Instance(other), factory);
  EXPECT_EQ(factory->GetParent(), other);
  EXPECT_STREQ(factory->GetNameRef(), "TYRNMapLayerFactory");
  other->DestroyNow();
  TYRNMapLayerFactory* fresh = TYRNMapLayerFactory::Instance(project);
  EXPECT_EQ(fresh->GetParent(), project);
  // The former pointer went with the other object, so the fixture's member is set to the factory
  // that exists now.
  factory = fresh;
}

}  // namespace

}  // namespace maplayerfactory_test
