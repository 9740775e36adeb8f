/*
 * Checks how the Atcor meta layer saves its set-up to a parse tree, reads it back, and deals with
 * cloud and haze masks. A layer is filled through WithParams and serialized, then CreateFromTree
 * builds a second layer from the tree, and the two are compared. While reading, the layer makes
 * its own AtcorLib, which a SeedScope can replace with one filled from gSeed. The mask tests put
 * kMaskTools in place of the correction tools and read from gAsked what was requested, in order;
 * that string must be cleared before each use.
 */
#include "cv/rastertools/atcormetalayer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/xom/parsetree.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/rastertools/atcorlib.h"
#include "guitestsupport.h"
#include "hazefixinstall.h"
#include "testsupport.h"

namespace atcormetalayer_test {

// What the library would have put into a fresh record: every binding the
// meta layer makes while reading starts from it.
AtcorParams gSeed;
AtcorLib* Seeded() {
  // The factory is a plain function without arguments, so the values reach it through the global
  // gSeed as it stands when the layer asks for a binding.
  auto* lib = new AtcorLib();
  *lib->GetSetup() = gSeed;
  return lib;
}
// Must be alive while CreateFromTree runs. It starts from a default seed, and its end clears the
// factory so that later tests get the ordinary binding again.
struct SeedScope {
  SeedScope() {
    gSeed = AtcorParams();
    AtcorLib::SetFactory(Seeded);
  }
  ~SeedScope() { AtcorLib::SetFactory(nullptr); }
};

// The record is copied into the binding, so later changes to the caller's params do not reach the
// layer. File handles are copied as pointers only, and both records then name the same open file.
TYRNAtcorMetaLayer* WithParams(TYRNMapArea* area, const AtcorParams& params) {
  auto* meta = new TYRNAtcorMetaLayer(area, "Atcor");
  auto* lib = new AtcorLib();
  *lib->GetSetup() = params;
  meta->SetAtcorLib(lib);
  return meta;
}

// Takes a null list as empty; otherwise the list must end with a null entry.
std::vector<std::string> Names(StringList list) {
  std::vector<std::string> names;
  for (char** n = list; n && *n; ++n) names.emplace_back(*n);
  return names;
}

// Written, then read back under a seed the library would give.
TEST(AtcorMetaLayer, WhatASavedSetUpReadsBackAs) {
  // The registry made first keeps its dispatcher for the tests after.
  TYRNMetaLayer::RegisterClasses();
  OwnDispatcher dispatcher;
  SeedScope seed;
  auto* area = new TYRNMapArea();
  // The first five values are inputs. The three flags say whether the keys ATAltit, ATSolaz and
  // ATA0bb must be written, and windowBack is the adjacency window expected after reading.
  struct Case {
    const char* what;
    int terrain, sensorId, window, gainMode, channels;
    bool altitude, azimuth, a0bb;
    int windowBack;
  };
  // Terrain 1 stores the altitude and terrain 2 the solar azimuth, never both. Sensors 4 and 5
  // store no ATA0bb. The windows show the correction on reading: 7 and 49 stay, the even 8 becomes
  // 9, and 60 is cut to 50.
  const Case cases[] = {
      {"flat", 1, 6, 7, 0, 2, true, false, true, 7},       {"rugged", 2, 31, 8, 0, 2, false, true, true, 9},
      {"sensor 0", 1, 0, 60, 0, 2, true, false, true, 50}, {"sensor 5", 1, 5, 49, 0, 2, true, false, false, 49},
      {"20 gains", 2, 4, 7, 1, 20, false, true, false, 7},
  };
  const char* slots[] = {"RGB Slot", "Cloud Mask", "Haze Mask", nullptr};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AtcorParams p;
    p.terrainType = c.terrain;
    p.sensorId = c.sensorId;
    p.elevationKm = 1.25f;
    p.solarAzimuth = 120.5f;
    p.thermalCalibration[c.sensorId] = 0.75f;
    p.month = 2;
    p.day = 15;
    p.bandCount = c.channels;
    for (int i = 0; i < c.channels; ++i) p.inputChannels.push_back(i + 1);
    p.outputNumbers = p.inputChannels;
    TYRNAtcorMetaLayer* written = WithParams(area, p);
    written->SetChannelNames(const_cast<char**>(slots));
    PTNSubTree tree("InstanceInfo");
    ASSERT_TRUE(written->Serialize(&tree));
    EXPECT_EQ(tree.GetChild("ATAltit") != nullptr, c.altitude);
    EXPECT_EQ(tree.GetChild("ATSolaz") != nullptr, c.azimuth);
    EXPECT_EQ(tree.GetChild("ATA0bb") != nullptr, c.a0bb);
    EXPECT_EQ(tree.GetChildAsInteger("Slots"), 3);

    // The window, gain mode, gains and calibration are put only into the seed, not into the saved
    // layer. What comes back for them shows what the reader does to the library's own values.
    gSeed = AtcorParams();
    gSeed.adjacencyWindow = c.window;
    gSeed.gainFlag = c.gainMode;
    gSeed.bandCount = c.channels;
    gSeed.gainSettings.assign(c.channels, 6.0f);  // 2^(6 * 0.5) = 8 for sensor 4
    gSeed.calibrationC1.assign(c.channels, 32.0f);
    auto* back = static_cast<TYRNAtcorMetaLayer*>(TYRNAtcorMetaLayer::CreateFromTree(area, "Atcor", &tree));
    ASSERT_NE(back, nullptr);
    const AtcorParams& r = *back->GetParams();
    EXPECT_EQ(r.adjacencyWindow, c.windowBack);
    // A value whose key was not written comes back as the seed's 0, although the saved layer held
    // one.
    EXPECT_FLOAT_EQ(r.solarAzimuth, c.azimuth ? 120.5f : 0.0f);
    EXPECT_FLOAT_EQ(r.elevationKm, c.altitude ? 1.25f : 0.0f);
    EXPECT_FLOAT_EQ(r.thermalCalibration[c.sensorId], c.a0bb ? 0.75f : 0.0f);
    // The test stores only the date, so the reader has to work the factor out itself. February 15
    // is day 31 + 15 = 46, which gives about 0.9878.
    EXPECT_FLOAT_EQ(r.sunDistanceFactor, static_cast<float>(1 + 0.01673 * std::sin((46 - 93.5) * 0.01721420632103996)));
    // Divided by every gain in gain mode 1 only, one per channel.
    ASSERT_EQ(r.calibrationC1.size(), static_cast<size_t>(c.channels));
    // With gain mode 1, sensor 4 turns a gain of 6 into 8, so 32 / 8 = 4. In mode 0 the
    // calibration stays at 32.
    for (float v : r.calibrationC1) EXPECT_FLOAT_EQ(v, c.gainMode ? 4.0f : 32.0f);
    EXPECT_EQ(r.inputChannels, p.inputChannels);
    EXPECT_EQ(Names(back->GetChannelNames()), (std::vector<std::string>{"RGB Slot", "Cloud Mask", "Haze Mask"}));
    // The whole reading was done without the library, so the values came from the program's own
    // set-up record.
    EXPECT_EQ(back->GetAtcorLib()->IsLoaded(), 0);
    EXPECT_NE(std::string(back->GetAtcorLib()->GetLoadError()).find("hazefix"), std::string::npos);
  }
  area->DestroyNow();
}

// Each fresh process runs the test again from its start: the two share a
// folder named after the process that runs them both.
std::string SharedFolder(const TempDir& dir, pid_t owner) {
  // Only the parent of the temporary folder is used, because each process that runs the test makes
  // a TempDir of its own. The fresh processes pass getppid() and the test itself getpid(), which
  // is the same number.
  return std::filesystem::path(dir.path()).parent_path() / ("atcormeta-" + std::to_string(owner));
}

// The writing process checks only that these keys exist; their values are compared by the reading
// process. ATAltit is not among them because the rugged set-up does not store it.
const char* const kEveryKey[] = {
    "MetaLayerType", "ATSlots",     "ATType",      "ATSenid",     "ATSensorType", "ATTemch",   "ATInputFile",
    "ATCalFile",     "ATVisib",     "ATAdj",       "ATPixelsize", "ATSolze",      "ATSolaz",   "ATEleFile",
    "ATEleMask",     "ATA0bb",      "ATnADefP",    "ATnADefS",    "ATnTADef",     "ATMonth",   "ATDay",
    "ATYear",        "ATAtmFileT",  "ATAtmFile",   "ReflRef",     "ATTh1",        "ATTh2",     "ATHazeFile",
    "ATHazeMask",    "ATCloudFile", "ATCloudMask", "ATHazeDspl",  "ATCloudDspl",  "ATSlpFile", "ATSlpMask",
    "ATAsptFile",    "ATAspMask",   "ATSkyFile",   "ATSkyMask",   "ATShdFile",    "ATShdMask", "ATSlope",
    "ATASpect",      "ATSky",       "ATShadow",    "ATnOutBand",  "ATnInBand",    "ATChan",    "ATOutChan"};

// A rugged set-up with every file named, saved by one program and read by
// another without the library: the same keys and values come back, the
// input and mask files are open.
TEST(AtcorMetaLayer, EveryKeyRoundTripsInAFreshProcess) {
  TempDir here;
  IN_FRESH_PROCESS([&] {
    TYRNMetaLayer::RegisterClasses();
    OwnDispatcher dispatcher;
    ALLRegister();
    const std::string folder = SharedFolder(here, getppid());
    std::filesystem::create_directories(folder);
    // Only these three files exist on disk. The elevation, slope, aspect, sky view and shadow
    // files are mere names that have to survive as text.
    for (const char* name : {"/in.zyq", "/haze.zyq", "/cloud.zyq"}) {
      FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, (folder + name).c_str(), 6, 5, 1, 1, "BAND");
      ASSERT_NE(fp, nullptr);
      GDBClose(fp);
    }
    AtcorParams p;
    p.terrainType = 2;
    p.sensorId = 6;
    p.sensorIndex = 3;
    p.thermalOn = 4;
    p.inputFileName = folder + "/in.zyq";
    p.calibrationFile = "cal.cal";
    p.visibilityKm = 23.5f;
    p.adjacencyKm = 1.5f;
    p.pixelSize = 30;
    p.solarZenith = 41.25f;
    p.solarAzimuth = 150.75f;
    // The index must equal sensorId, since the value saved under ATA0bb is the one of the current
    // sensor.
    p.thermalCalibration[6] = 0.5f;
    p.aerosolIndex = 1, p.seasonIndex = 2, p.thermalAtmosphereIndex = 3, p.month = 7, p.day = 4, p.year = 2001;
    p.atmosphereFile = "rural.atm", p.thermalAtmosphereFile = "thermal.atm";
    p.redReflectance = 0.25f, p.threshold1 = 0.125f, p.threshold2 = 0.375f;
    p.hazeFileName = folder + "/haze.zyq", p.hazeSegment = 1;
    p.cloudFileName = folder + "/cloud.zyq", p.cloudSegment = 1;
    p.hazeIsTemporary = 1, p.cloudIsTemporary = 0;
    p.elevationFile = "dem.zyq", p.slopeFile = "slope.zyq", p.aspectFile = "aspect.zyq";
    p.skyViewFile = "sky.zyq", p.shadowFile = "shadow.zyq";
    p.elevationChannel = 1, p.slopeChannel = 2, p.aspectChannel = 3, p.skyViewChannel = 4, p.shadowChannel = 5;
    p.slopeMode = 1, p.aspectMode = 1, p.skyViewMode = 0, p.shadowMode = 1;
    p.outputBandCount = 3, p.inputBandCount = 3, p.bandCount = 3;
    p.inputChannels = {1, 2, 3};
    // The output numbers run against the input channels, so mixing up the two lists would show.
    p.outputNumbers = {3, 2, 1};
    auto* area = new TYRNMapArea();
    TYRNAtcorMetaLayer* meta = WithParams(area, p);
    const char* slots[] = {"RGB Slot", "Haze Mask", nullptr};
    meta->SetChannelNames(const_cast<char**>(slots));
    PTNSubTree tree("InstanceInfo");
    ASSERT_TRUE(meta->Serialize(&tree));
    for (const char* key : kEveryKey) EXPECT_NE(tree.GetChild(key), nullptr) << key;
    FILE* out = fopen((folder + "/meta.txt").c_str(), "w");
    ASSERT_NE(out, nullptr);
    tree.WriteToFile(out);
    fclose(out);
    area->DestroyNow();
  });

  IN_FRESH_PROCESS([&] {
    TYRNMetaLayer::RegisterClasses();
    OwnDispatcher dispatcher;
    ALLRegister();
    const std::string folder = SharedFolder(here, getppid());
    FILE* in = fopen((folder + "/meta.txt").c_str(), "r");
    ASSERT_NE(in, nullptr);
    PTNSubTree file("File");
    file.BuildFromFile(in);
    fclose(in);
    // The file is read below a root node of its own, so the saved tree has to be fetched from it
    // by name.
    auto* tree = dynamic_cast<PTNSubTree*>(file.GetChild("InstanceInfo"));
    ASSERT_NE(tree, nullptr);
    auto* area = new TYRNMapArea();
    auto* back = dynamic_cast<TYRNAtcorMetaLayer*>(TYRNAtcorMetaLayer::CreateFromTree(area, "Atcor", tree));
    ASSERT_NE(back, nullptr);
    // Saving the read layer again and comparing the full text catches a key that was lost, added,
    // changed or moved, without a check for each field.
    PTNSubTree again("InstanceInfo");
    ASSERT_TRUE(back->Serialize(&again));
    char* before = tree->GetAsString();
    char* after = again.GetAsString();
    EXPECT_STREQ(after, before);
    // GetAsString leaves the text to its caller, who releases it with free.
    free(before);
    free(after);
    const AtcorParams& r = *back->GetParams();
    EXPECT_EQ(back->GetMetaLayerType(), 4);
    EXPECT_NE(back->GetInputFile(), nullptr);
    // The writer never set the image size, so 6 by 5 can only come from opening in.zyq.
    EXPECT_EQ(r.imageWidth, 6);
    EXPECT_EQ(r.imageHeight, 5);
    EXPECT_NE(r.hazeFile, nullptr);
    EXPECT_NE(r.cloudFile, nullptr);
    EXPECT_EQ(r.hazeSegment, 1);
    EXPECT_EQ(Names(back->GetChannelNames()), (std::vector<std::string>{"RGB Slot", "Haze Mask"}));
    area->DestroyNow();
  });
  // Runs in the test's own process after both fresh ones are done, as the second still needs the
  // files of the first.
  std::filesystem::remove_all(SharedFolder(here, getpid()));
}

// ------------------------------------------------------------ the masks

// What the correction tools were asked: the mask layers made and the save
// panels opened, in order.
std::string gAsked;
int gCloudDisplay = 0;

// Logs the slot and gives back the list with the slot's name added, as the real tools do when a
// mask layer is made.
StringList AddSlot(StringList names, const char* slot) {
  gAsked += std::string(slot) + ";";
  return AddStringToList(names, slot);
}

const TYRNAtcorMaskHooks kMaskTools{
    [](TYRNAtcorMetaLayer*, TYRNMap*, StringList names) { return AddSlot(names, "Cloud Mask"); },
    [](TYRNAtcorMetaLayer*, TYRNMap*, StringList names) { return AddSlot(names, "Haze Mask"); },
    [](TYRNAtcorMetaLayer*, int cloud) -> XOMEvObject* {
      gAsked += cloud ? "save cloud;" : "save haze;";
      // The panel closes a round later.
      auto* panel = new TYRNObject(nullptr, "SaveBitPanel");
      // The panel destroys itself when its own event is delivered. A caller that waits for it to
      // close must therefore keep dispatching events, or it would wait forever.
      panel->AddCallback(
          JMiscChangedEvent::Code, [](XOMEvent* event) { static_cast<XOMEvObject*>(event->GetSource())->DestroyNow(); },
          EvNormal, nullptr, nullptr);
      panel->SendEvent(new JMiscChangedEvent(panel));
      return panel;
    }};

// A layout whose haze mask file is gone: read with the library there, the
// library makes the masks again and both mask layers join; without it,
// nothing is asked of the tools and the names stay as stored.
void ReadWithAGoneHazeMask(bool loaded) {
  // No SeedScope is used here: the reader must make an ordinary binding, so that the library
  // chosen by WithInstalled decides whether it is loaded.
  TYRNMetaLayer::RegisterClasses();
  OwnDispatcher dispatcher;
  gAsked.clear();
  TYRNSetAtcorMaskHooks(&kMaskTools);
  auto* area = new TYRNMapArea();
  AtcorParams p;
  p.hazeFileName = "/nonexistent/haze.zyq";
  p.cloudFileName = "/nonexistent/cloud.zyq";
  p.hazeSegment = p.cloudSegment = 2;
  TYRNAtcorMetaLayer* written = WithParams(area, p);
  const char* slots[] = {"RGB Slot", nullptr};
  written->SetChannelNames(const_cast<char**>(slots));
  PTNSubTree tree("InstanceInfo");
  ASSERT_TRUE(written->Serialize(&tree));
  auto* back = static_cast<TYRNAtcorMetaLayer*>(TYRNAtcorMetaLayer::CreateFromTree(area, "Atcor", &tree));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetAtcorLib()->IsLoaded(), loaded ? 1 : 0) << back->GetAtcorLib()->GetLoadError();
  // The segments were saved as 2. As neither mask file can be opened, both are back at 0, with or
  // without the library.
  EXPECT_EQ(back->GetParams()->hazeSegment, 0);
  EXPECT_EQ(back->GetParams()->cloudSegment, 0);
  if (loaded) {
    // The log also holds the calls of the binding WithParams made for the written layer, so only a
    // part of it is matched: the progress function has to be set right before the masking.
    const std::string calls = hazefixinstall::StubCalls();
    EXPECT_NE(calls.find("SetIMPProgFunc:42;Masking:42;"), std::string::npos) << calls;
    EXPECT_EQ(gAsked, "Cloud Mask;Haze Mask;");
    // Only the RGB slot was saved. The two mask names come from the tools and follow it in the
    // order the tools were asked.
    EXPECT_EQ(Names(back->GetChannelNames()), (std::vector<std::string>{"RGB Slot", "Cloud Mask", "Haze Mask"}));
  } else {
    EXPECT_EQ(gAsked, "");
    EXPECT_EQ(Names(back->GetChannelNames()), (std::vector<std::string>{"RGB Slot"}));
  }
  TYRNSetAtcorMaskHooks(nullptr);
  area->DestroyNow();
}

TEST(AtcorMetaLayer, AGoneHazeMaskIsMadeAgainAndItsLayersJoin) {
  hazefixinstall::WithInstalled(ZYQ_TEST_HAZEFIX, [] { ReadWithAGoneHazeMask(true); });
  hazefixinstall::WithInstalled(nullptr, [] { ReadWithAGoneHazeMask(false); });
}

// Saving is offered for the cloud mask first, then the haze mask, each
// only with its layer, its open file and its display flag; every panel is
// waited for until it closed.
TEST(AtcorMetaLayer, MaskSavingIsOfferedCloudFirstForShownOpenMasksWithLayers) {
  TYRNMetaLayer::RegisterClasses();
  OwnDispatcher dispatcher;
  TYRNSetAtcorMaskHooks(&kMaskTools);
  TempDir dir;
  const std::string maskFile = dir.file("mask.bin");
  WriteFile(maskFile, "mask");
  struct Case {
    bool cloudLayer, cloudOpen, cloudShown, hazeLayer, hazeOpen, hazeShown;
    const char* asked;
  } cases[] = {
      {true, true, true, true, true, true, "save cloud;save haze;"},
      {false, true, true, true, true, true, "save haze;"},
      {true, false, true, true, true, false, ""},
      {true, true, false, true, false, true, ""},
      {true, true, true, false, false, false, "save cloud;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    auto* area = new TYRNMapArea();
    AtcorParams p;
    // Only the fact that a file is open matters, so both masks can use the same small text file
    // through separate handles.
    if (c.cloudOpen) p.cloudFile = fopen(maskFile.c_str(), "r");
    if (c.hazeOpen) p.hazeFile = fopen(maskFile.c_str(), "r");
    // The display flags of the case are kept in the IsTemporary fields; a mask with 0 there is not
    // offered.
    p.cloudIsTemporary = c.cloudShown;
    p.hazeIsTemporary = c.hazeShown;
    TYRNAtcorMetaLayer* meta = WithParams(area, p);
    // The layers are told apart by these names and have to sit under the same area as the meta
    // layer.
    for (auto [wanted, name] : {std::pair{c.cloudLayer, "Cloud Mask"}, std::pair{c.hazeLayer, "Haze Mask"}}) {
      if (!wanted) continue;
      auto* layer = new TYRNMapBitmapLayer();
      layer->SetName(name);
      layer->ChangeParent(area);
    }
    gAsked.clear();
    meta->OfferMaskSaving();
    EXPECT_EQ(gAsked, c.asked);
    // The test opened these files and closes them itself. The layer's record holds the same
    // pointers, so they are set to null before the area is destroyed and no closed file can be
    // used again.
    if (p.cloudFile) fclose(p.cloudFile);
    if (p.hazeFile) fclose(p.hazeFile);
    meta->GetParams()->cloudFile = meta->GetParams()->hazeFile = nullptr;
    area->DestroyNow();
  }
  TYRNSetAtcorMaskHooks(nullptr);
}

}  // namespace atcormetalayer_test
