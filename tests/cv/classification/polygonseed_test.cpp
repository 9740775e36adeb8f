// Raster seeding in the started program: the viewer's "PolygonSeeding"
// opens the seed panel in the seed mode, the panel's controls set the
// tolerance, the factor, the neighbourhood and the inputs, and each click
// grows one region into the file's channel as one undo step.
#include "cv/classification/polygonseed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../panels/layerpanelfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrnundo.h"
#include "classmetafixture.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/pedseed.h"
#include "cv/classification/seedchooser.h"
#include "cv/editing/fsmped.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/pixelburn.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rasterediting.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "mapmodel/utmrgbfile.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace polygonseed_test {
namespace {

// Pixels are stored row by row, so (x, y) is at y * 40 + x: the seed (9, 10) used below is number
// 409. As the sides differ, a mix-up of column and row shows.
constexpr int kWidth = 40, kHeight = 30;

// Channel 1: a run on row 10 around 100 that stops at 89/111 and at
// 59/141, two pixels of 50 touching at a corner, 0 elsewhere. Channel 2:
// 0 but for a 50 on the run, which a second input must stop at.
std::vector<uint8_t> Channel(int channel) {
  std::vector<uint8_t> v(static_cast<size_t>(kWidth) * kHeight, 0);
  auto at = [&](int x, int y) -> uint8_t& { return v[static_cast<size_t>(y) * kWidth + x]; };
  if (channel == 1) {
    // Values by column: 7 is 59, 8 is 111, 9 is 100, 10 is 95, 11 is 90, 12 is 110, 13 is 89 and
    // 14 is 141. The seed of 100 is thus at x = 9, with an out-of-band neighbour directly to its
    // left for a tolerance of 10. Changing a value moves the expected regions of several tests.
    const int run[] = {59, 111, 100, 95, 90, 110, 89, 141};  // x = 7 .. 14
    for (int i = 0; i < 8; ++i) at(7 + i, 10) = static_cast<uint8_t>(run[i]);
    at(5, 25) = 50;
    at(6, 26) = 50;
  } else {
    // Column 12 holds 110 in channel 1, which is in band there, so only the second input can keep
    // this pixel out.
    at(12, 10) = 50;
  }
  return v;
}

// A 32-bit channel: 100, a value that is not a number and 100 again on
// row 10, 0 elsewhere.
void WriteRealImage(const std::string& path) {
  // The formats have to be registered before a file can be created. A failed ASSERT in this helper
  // leaves only the helper; the test notices when the program does not start on the image.
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kWidth, kHeight, 1, GDB_CHAN_32R, "BAND");
  ASSERT_NE(fp, nullptr);
  std::vector<float> v(static_cast<size_t>(kWidth) * kHeight, 0.0f);
  // Pixels (9, 10) and (11, 10) get 100, with the value that is not a number between them at (10,
  // 10), so the way along the row from one to the other leads across it.
  v[10 * kWidth + 9] = v[10 * kWidth + 11] = 100.0f;
  v[10 * kWidth + 10] = std::nanf("");
  const int channel = 1;
  GDBRealChanIO(fp, 1, 0, 0, kWidth, kHeight, v.data(), kWidth, kHeight, 1, &channel);
  GDBClose(fp);
}

// 30,000 pixels square, 0 but for a ring of 200 round the 3 x 3 pixels
// from (1, 1).
constexpr int kLarge = 30000;
// Writes just the 5 x 5 corner, which spares a buffer of 900,000,000 bytes. The test relies on the
// pixels that were not written reading as 0.
void WriteLargeImage(const std::string& path) {
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kLarge, kLarge, 1, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  // Starts with 200 everywhere and then clears the 3 x 3 middle, which leaves a closed ring of 16
  // pixels, one pixel wide.
  std::vector<uint8_t> corner(5 * 5, 200);
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 4; ++x) corner[static_cast<size_t>(y) * 5 + x] = 0;
  const int channel = 1;
  GDBByteChanIO(fp, 1, 0, 0, 5, 5, corner.data(), 5, 5, 1, &channel);
  GDBClose(fp);
}

// Bands are numbered from 1, and Channel gives each band after the first the same second pattern.
// The address of the loop variable serves as a channel list of length one.
void WriteImage(const std::string& path, int bands) {
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kWidth, kHeight, bands, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  for (int c = 1; c <= bands; ++c) {
    std::vector<uint8_t> v = Channel(c);
    GDBByteChanIO(fp, 1, 0, 0, kWidth, kHeight, v.data(), kWidth, kHeight, 1, &c);
  }
  GDBClose(fp);
}

// Returns nothing because ASSERT needs a void function; when the action is missing the failure is
// recorded and the caller goes on. The value an action hands back belongs to the caller and is
// freed here.
void Invoke(const char* name) {
  TYRNAction* action = FindAction(name);
  ASSERT_NE(action, nullptr) << name;
  FreeValueNode(action->Invoke(nullptr, 0, nullptr));
}

// The program on the image, its grey layer of channel 1 active, and the
// seed panel opened by the viewer's command.
struct Seeding {
  TempDir dir;
  // These three are borrowed from the program and are not freed here. Once the panel has closed,
  // tests ask the mode for its panel instead of using this pointer.
  TYRNMapRGBLayer* layer = nullptr;
  PEDSeed* mode = nullptr;
  PolygonSeedPanel* panel = nullptr;

  // bands 0: the 32-bit image; -1: the large image.
  bool Start(int bands = 1, const std::function<TYRNObject*(Seeding&)>& arrange = nullptr) {
    // The image has to be on disk before the program starts, since the program opens it as part of
    // starting.
    const std::string path = dir.file("scene.zyq");
    if (bands == 0)
      WriteRealImage(path);
    else if (bands < 0)
      WriteLargeImage(path);
    else
      WriteImage(path, bands);
    if (!programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path)) return false;
    layer = programstart::ShownRGBLayer();
    if (!layer) return false;
    layer->SetLayerColourMode(1);
    // The arrange function runs when the shown layer is known but the panel is not yet open, so
    // layers it adds are there when the panel builds its menu. What it returns becomes the active
    // object, and with it the output of the seeding.
    TYRNObject* active = arrange ? arrange(*this) : layer;
    ViewerProject()->SetActiveObject(active);
    programstart::Settle();
    // Undo is switched on before the first click, so that its region is already recorded as a
    // step.
    TYRNUndoManager::Get()->EnableUndo();
    Invoke("PolygonSeeding");
    programstart::Settle();
    FSMPED* machine = ViewerWindow()->GetEditMachine();
    // Each lookup passes a null on to the next, so a missing machine, mode or panel makes Start
    // return false and the test stops at its ASSERT.
    mode = machine ? dynamic_cast<PEDSeed*>(machine->GetCurrentMode()) : nullptr;
    panel = mode ? mode->GetSeedPanel() : nullptr;
    return panel != nullptr;
  }
  template <class T>
  T* Find(const char* name) {
    // Gives null for a closed panel, an unknown name or a control of another type. It searches the
    // seed panel's window only; the layer chooser has a window of its own and is searched
    // separately.
    return panel && panel->GetWindow() ? dynamic_cast<T*>(layerpanelfixture::Find(panel->GetWindow(), name)) : nullptr;
  }
  TYRNRasterLayer* Output() { return panel->GetOutputLayer(); }
  // A click of the seed mode with the viewer's cursor on the pixel.
  void ClickAt(int x, int y) {
    double gx = 0, gy = 0, px = 0, py = 0;
    // The half pixel aims at the centre: pixel (9, 10) becomes (9.5, 10.5), so small rounding
    // errors in the two conversions, raster to georeferenced to paper, cannot slip to a neighbour.
    Output()->GetFileGeorefRef()->RasterToGeoref(x + 0.5, y + 0.5, &gx, &gy);
    layer->GetArea()->GeorefToPaper(gx, gy, &px, &py);
    ASSERT_EQ(GetTKVApp()->SetCursorPosition(px, py), 1);
    // The arguments are the same for each pixel; the place of the seed comes from the cursor set
    // just before, so the two calls must stay in this order.
    panel->GrowSeedAt(1.0, 1.0);
    programstart::Settle();
  }
  // The output channel's pixels as the program holds them, row by row.
  std::vector<uint8_t> Held() {
    // Reads the tiles in memory and not the file. Number 409 becomes column 9, row 10. The cast to
    // a byte suits the 8-bit images of 40 x 30; tests with a 32-bit, large or bitmap output read
    // the tiles themselves.
    TYRNTileLayer* tiles = Output()->GetTileLayerRef();
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < out.size(); ++i)
      out[i] =
          static_cast<uint8_t>(tiles->GetValue(static_cast<int>(i % kWidth), static_cast<int>(i / kWidth), nullptr));
    return out;
  }
  // What Undo would take back.
  std::string TopUndo() {
    // The list is held for the length of the call, so the first entry is copied into a string
    // before the list goes. With no step to undo the result is empty.
    HeapList undo(TYRNUndoManager::Get()->GetUndoList());
    return undo && undo.get()[0] ? undo.get()[0] : "";
  }
};

TEST(PolygonSeed, TheViewerCommandOpensThePanelOnTheActiveGreyLayer) {
  // The project, the viewer and the undo manager are reached through global functions, so a
  // process of its own keeps one test's program out of the next.
  IN_FRESH_PROCESS([] {
    Seeding s;
    ASSERT_TRUE(s.Start());
    EXPECT_EQ(ViewerWindow()->GetEditMachine()->GetCurrentMode(), s.mode);
    ASSERT_NE(s.panel->GetWindow(), nullptr);
    EXPECT_TRUE(s.panel->GetWindow()->IsShowing());
    EXPECT_STREQ(s.panel->GetWindow()->GetText(), "Raster Seeding");
    // No classification meta layer: "Choose Layer", then the layer, whose
    // entry is selected and whose channel is the input.
    const StringList keys = s.panel->GetCriteriaKeys();
    ASSERT_EQ(CountStringList(keys), 2);
    EXPECT_STREQ(keys[0], "Choose Layer");
    EXPECT_STREQ(keys[1], s.layer->GetNameRef());
    EXPECT_EQ(s.Find<WUXOptionMenu>("CriteriaOM")->GetSelection(), 1);
    EXPECT_GE(s.panel->GetInputCount(), 1) << "the grey layer's channel";
    // The button is off while a layer's own entry is selected; choosing "Choose Layer" turns it
    // on, as the case with two inputs checks.
    EXPECT_EQ(s.Find<WUXButton>("ChooseLayerB")->GetSensitive(), 0);
    // A second command reuses the map's panel.
    Invoke("PolygonSeeding");
    programstart::Settle();
    EXPECT_EQ(s.mode->GetSeedPanel(), s.panel);
    // The mode's click truncates the view position toward zero.
    CURMouseButtonReleaseEvent event(nullptr);
    // 10.7 tells truncation from rounding, which would give column 11.
    event.RasterX = 10.7;
    event.RasterY = 3.2;
    EXPECT_EQ(s.mode->LeftButtonReleased(&event), 1);
    int column = -1, row = -1;
    s.panel->GetLastClick(&column, &row);
    EXPECT_EQ(column, 10);
    EXPECT_EQ(row, 3);
    // Closing the panel while seeding goes back to the default mode.
    WUXElement* close = s.Find<WUXElement>("CloseB");
    ASSERT_NE(close, nullptr);
    close->SendEvent(new WUXSelectEvent(close));
    programstart::Settle();
    EXPECT_STREQ(ViewerWindow()->GetEditMachine()->GetCurrentMode()->GetNameRef(), "PEDDefault");
    EXPECT_EQ(s.mode->GetSeedPanel(), nullptr);
  });
}

// A map layer of the file's channel, added to the area of the shown layer.
TYRNMapPCTLayer* AddChannelLayer(TYRNMapRGBLayer* shown, FILE* fp, int channel, const char* name) {
  auto* image = dynamic_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(2, channel));
  if (!image) return nullptr;
  auto* added = new TYRNMapPCTLayer(image);
  added->SetName(name);
  ViewerCurrentMap()->AddLayerToArea(added, shown->GetArea(), 0);
  return added;
}

TEST(PolygonSeed, AnotherToolChosenWhileSeedingClosesThePanelAndKeepsThatTool) {
  IN_FRESH_PROCESS([] {
    Seeding s;
    ASSERT_TRUE(s.Start());
    FSMPED* machine = ViewerWindow()->GetEditMachine();
    // Closing the panel by its button leads back to PEDDefault. Here the change of mode is what
    // closes it, so that same step must not replace the tool just chosen.
    machine->InstallModeByName("PEDZoomArea", 1, 1);
    programstart::Settle();
    EXPECT_STREQ(machine->GetCurrentMode()->GetNameRef(), "PEDZoomArea");
    EXPECT_EQ(s.mode->GetSeedPanel(), nullptr) << "the panel went with its window";
    EXPECT_EQ(s.mode->IsIdle(), 1);
  });
}

TEST(PolygonSeed, TheMenuOffersTheAreasLayersOfTheOutputsGeoreferencingNewestFirst) {
  IN_FRESH_PROCESS([] {
    Seeding s;
    ASSERT_TRUE(s.Start(2, [](Seeding& at) -> TYRNObject* {
      std::unique_ptr<XOMArray> sources(at.layer->GetSourceLayers());
      // The file pointer has to be taken before the next line empties the array, which is the
      // caller's to delete.
      FILE* own = dynamic_cast<TYRNRasterLayer*>(static_cast<XOMObject*>((*sources)[0]))->GetFilePointer();
      sources->Empty();
      // A meta layer in the area is what brings the entry "Classification Input"; the first test
      // has none and its menu starts with "Choose Layer".
      new classmetafixture::StandInMeta(at.layer->GetArea());
      TYRNMapPCTLayer* training = AddChannelLayer(at.layer, own, 2, "Training Channel");
      AddChannelLayer(at.layer, own, 1, "Other");
      // This layer and the next belong to the same file as the offered ones, so they stay out of
      // the menu only because one is not visible to the user and the other not displayed.
      AddChannelLayer(at.layer, own, 1, "Hidden")->SetUserVisible(0);
      AddChannelLayer(at.layer, own, 1, "Off")->SetDisplayable(0);
      const std::string utm = at.dir.file("utm.zyq");
      // The file has a georeferencing of its own, unlike the output's, so "Elsewhere" must not be
      // offered although it is in the same area.
      WriteUTMRGBFile(utm, 8, 8, 4000000, 10, [](int, int, int) { return uint8_t{1}; });
      FMFileManager* files = ViewerProject()->GetFileManager();
      AddChannelLayer(at.layer, files->GetFileHandle(files->OpenFile(utm.c_str(), "r")), 1, "Elsewhere");
      return training;
    }));
    const StringList keys = s.panel->GetCriteriaKeys();
    std::vector<std::string> offered;
    for (int i = 0; i < CountStringList(keys); ++i) offered.emplace_back(keys[i]);
    // The two fixed entries lead. "Other" was added after "Training Channel" and so stands before
    // it, and the layer shown from the start comes last.
    const std::vector<std::string> expected = {"Classification Input", "Choose Layer", "Other", "Training Channel",
                                               s.layer->GetNameRef()};
    EXPECT_EQ(offered, expected);
    // The output is the image behind the active layer, here "Training Channel", whatever stands
    // first in the menu.
    EXPECT_EQ(s.Output(), dynamic_cast<TYRNRasterLayer*>(
                              static_cast<TYRNMapLayer*>(ViewerProject()->GetActiveObject("MapActiveLayer"))
                                  ->FindPort("PCTImage")
                                  ->GetObject()));
  });
}

TEST(PolygonSeed, ARegionGrowsOverTheBandOfTheSeedValue) {
  // One click with its settings. The joined pixels are given as column and row, and pixels not
  // listed must keep their value.
  struct Case {
    const char* what;
    const char* tolerance;
    int factor;        // item of the factor menu
    int connectivity;  // 0: 4, 1: 8
    bool twoInputs;
    int seedX, seedY;
    std::vector<std::pair<int, int>> joined;
  };
  // The seed of 100 with tolerance 10 takes 90 to 110, both ends included, so 90 and 110 join
  // while 111 and 89 stop it. Factor 4 widens this to 60 to 140, which lets in 111 and 89 and
  // stops at 59 and 141. With two inputs the second has its own band round its own seed value: 0
  // gives -10 to 10, and the 50 at column 12 falls outside.
  const std::vector<Case> cases = {
      {"tolerance 10 from 100", "10", 0, 0, false, 9, 10, {{9, 10}, {10, 10}, {11, 10}, {12, 10}}},
      {"factor 4 takes 40 either side",
       "10",
       1,
       0,
       false,
       9,
       10,
       {{8, 10}, {9, 10}, {10, 10}, {11, 10}, {12, 10}, {13, 10}}},
      {"a corner is no 4-neighbour", "10", 0, 0, false, 5, 25, {{5, 25}}},
      {"a corner is an 8-neighbour", "10", 0, 1, false, 5, 25, {{5, 25}, {6, 26}}},
      {"both inputs must be in band", "10", 0, 0, true, 9, 10, {{9, 10}, {10, 10}, {11, 10}}},
  };
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&c] {
      SCOPED_TRACE(c.what);
      Seeding s;
      ASSERT_TRUE(s.Start(c.twoInputs ? 2 : 1));
      // An 8-bit output cuts the value down to 3, which is what the expected pixels below hold;
      // rounding would give 4.
      GetRasterEditing()->SetPixelValue(3.9);
      WUXTextField* tolerance = s.Find<WUXTextField>("ToleranceTF");
      ASSERT_NE(tolerance, nullptr);
      tolerance->SetText(c.tolerance, 1);
      s.Find<WUXOptionMenu>("TimesFactorOM")->SetSelection(c.factor, 1, 0);
      s.Find<WUXRadioManager>("NeighbourRM")->SetSelection(c.connectivity, 1, 0);
      if (c.twoInputs) {
        // Without a classification meta layer, item 0 is "Choose Layer", and selecting it opens
        // the chooser.
        s.Find<WUXOptionMenu>("CriteriaOM")->SetSelection(0, 1, 0);
        SeedChooseLayerPanel* chooser = s.panel->GetChooser();
        ASSERT_NE(chooser, nullptr);
        EXPECT_TRUE(chooser->GetWindow()->IsShowing());
        EXPECT_EQ(s.Find<WUXButton>("ChooseLayerB")->GetSensitive(), 1);
        auto* all = dynamic_cast<WUXButton*>(layerpanelfixture::Find(chooser->GetWindow(), "SelectAllB"));
        all->SendEvent(new WUXSelectEvent(all));
        programstart::Settle();
        // Each channel number is set to the right of five places and each entry ends in a comma,
        // the last one too, so the spaces in the expected text count.
        EXPECT_EQ(std::string(chooser->GetSummary()), "    1 [8u],    2 [8u],");
        WUXElement* accept = layerpanelfixture::Find(chooser->GetWindow(), "AcceptB");
        ASSERT_NE(accept, nullptr);
        // Accept hands the chosen channels to the seed panel and only hides the chooser, so its
        // window can still be asked afterwards.
        accept->SendEvent(new WUXSelectEvent(accept));
        programstart::Settle();
        EXPECT_FALSE(chooser->GetWindow()->IsShowing());
      }
      if (c.twoInputs) {
        EXPECT_EQ(s.panel->GetInputCount(), 2);
      }
      const std::vector<uint8_t> before = s.Held();
      s.ClickAt(c.seedX, c.seedY);
      // Starts from the pixels read before the click, so the comparison covers the whole image and
      // also catches a region that spread too far.
      std::vector<uint8_t> expected = before;
      for (const auto& p : c.joined) expected[static_cast<size_t>(p.second) * kWidth + p.first] = 3;
      const std::vector<uint8_t> after = s.Held();
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const size_t i = static_cast<size_t>(y) * kWidth + x;
          // An ASSERT stops at the first wrong pixel; otherwise a bad region could report up to
          // 1200 of them.
          ASSERT_EQ(after[i], expected[i]) << "at " << x << "," << y;
        }
      EXPECT_EQ(s.TopUndo(), "Undo Commit Raster");
    });
  }
}

TEST(PolygonSeed, OneUndoStepRestoresTheRegionAndTheNextClickRegrowsAllOfIt) {
  IN_FRESH_PROCESS([] {
    Seeding s;
    ASSERT_TRUE(s.Start());
    // 7 occurs nowhere in channel 1, so a region that was written must make the image differ.
    GetRasterEditing()->SetPixelValue(7);
    const std::vector<uint8_t> before = s.Held();
    s.ClickAt(9, 10);
    const std::vector<uint8_t> grown = s.Held();
    ASSERT_NE(grown, before);
    EXPECT_EQ(s.TopUndo(), "Undo Commit Raster");
    ASSERT_EQ(TYRNUndoManager::Get()->Undo(), 1);
    programstart::Settle();
    EXPECT_EQ(s.Held(), before);
    // Input and output are the same channel here, so the seed reads 100 again only because Undo
    // brought the pixels back; otherwise it would be 7.
    s.ClickAt(9, 10);
    EXPECT_EQ(s.Held(), grown) << "the marks of the undone run are gone";
    // Room for at least one mark per pixel, 1200 for this image.
    EXPECT_GE(s.panel->GetMarkCapacity(), int64_t{kWidth} * kHeight);
  });
}

TEST(PolygonSeed, APixelThatIsNotANumberNeverJoinsNorSeeds) {
  IN_FRESH_PROCESS([] {
    Seeding s;
    ASSERT_TRUE(s.Start(0));
    GetRasterEditing()->SetPixelValue(3.5);
    TYRNTileLayer* tiles = s.Output()->GetTileLayerRef();
    {
      // The file's reader keeps no such value: it goes into the tile the
      // program holds.
      TYRNLayerMaskSet pixels;
      // The block ends the life of the mask set before the clicks, so it is no longer bound to the
      // tiles when the region grows.
      pixels.Bind(tiles);
      pixels.Set(10, 10, std::nan(""));
    }
    s.ClickAt(10, 10);
    // Comparisons with such a value are false, so no band can be formed round it and no undo step
    // may appear.
    EXPECT_NE(s.TopUndo(), "Undo Commit Raster") << "a seed that is not a number starts no run";
    s.ClickAt(9, 10);
    // The 8-bit case turned 3.9 into 3; here the half has to survive.
    EXPECT_EQ(tiles->GetValue(9, 10, nullptr), 3.5) << "a 32-bit output takes the value as it is";
    // A value that is not a number is unequal even to itself, so isnan has to be used instead of a
    // comparison.
    EXPECT_TRUE(std::isnan(s.panel->GetInputValue(10, 10, 0))) << "the input reads the pixel as it is";
    EXPECT_EQ(tiles->GetValue(11, 10, nullptr), 100.0) << "reached only across the pixel that is not a number";
  });
}

// The reached set covers every pixel of a layer whose side is past what a
// square of 32-bit bit numbers can hold; under ASan a short one shows.
TEST(PolygonSeed, ALayerOf30000PixelsSquareSeedsInsideARing) {
  IN_FRESH_PROCESS([] {
    Seeding s;
    ASSERT_TRUE(s.Start(-1));
    GetRasterEditing()->SetPixelValue(9);
    s.ClickAt(2, 2);
    TYRNTileLayer* tiles = s.Output()->GetTileLayerRef();
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        // Three zones are expected: (2, 2) is inside and becomes 9, (4, 4) is on the ring and
        // keeps 200, and (5, 0) lies beyond it and stays 0, which shows that the region did not
        // leak out.
        const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 3;
        const bool ring = !inside && x <= 4 && y <= 4;
        EXPECT_EQ(tiles->GetValue(x, y, nullptr), inside ? 9.0 : ring ? 200.0 : 0.0) << x << "," << y;
      }
    // The product is taken in 64 bits and comes to 900,000,000, one mark for each pixel.
    EXPECT_GE(s.panel->GetMarkCapacity(), int64_t{kLarge} * kLarge);
    EXPECT_EQ(s.TopUndo(), "Undo Commit Raster");
  });
}

TEST(PolygonSeed, ABitOutputIsSetByAValueAndClearedBy0) {
  IN_FRESH_PROCESS([] {
    Seeding s;
    ASSERT_TRUE(s.Start(1, [](Seeding& at) -> TYRNObject* {
      std::unique_ptr<XOMArray> sources(at.layer->GetSourceLayers());
      FILE* own = dynamic_cast<TYRNRasterLayer*>(static_cast<XOMObject*>((*sources)[0]))->GetFilePointer();
      sources->Empty();
      // Creates the bitmap in the image's own file; the number it returns is what finds its layer
      // on the next line, with the segment type in place of the 2 used for channels.
      const int segment = GDBSegCreate(own, "MASK", "Mask", GDB_SEG_BITMAP);
      auto* bitmap = new TYRNMapBitmapLayer(fp2TYRNFile(own)->GetLayerRef(GDB_SEG_BITMAP, segment));
      bitmap->SetName("Mask");
      ViewerCurrentMap()->AddLayerToArea(bitmap, at.layer->GetArea(), 0);
      return bitmap;
    }));
    ASSERT_NE(s.Output(), nullptr);
    // The channel's grey layer gives the input.
    const int entry = FindEntryInStringList(s.panel->GetCriteriaKeys(), s.layer->GetNameRef());
    ASSERT_GE(entry, 0);
    s.Find<WUXOptionMenu>("CriteriaOM")->SetSelection(entry, 1, 0);
    TYRNTileLayer* tiles = s.Output()->GetTileLayerRef();
    // Collects the set pixels row by row and from left to right, so the expected list has to be in
    // that order as well.
    auto set = [&] {
      std::vector<std::pair<int, int>> out;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          if (tiles->GetValue(x, y, nullptr) != 0) out.emplace_back(x, y);
      return out;
    };
    GetRasterEditing()->SetPixelValue(1.0);
    s.ClickAt(9, 10);
    const std::vector<std::pair<int, int>> run = {{9, 10}, {10, 10}, {11, 10}, {12, 10}};
    EXPECT_EQ(set(), run);
    GetRasterEditing()->SetPixelValue(0.0);
    // The input is the grey channel, which the first click did not touch, so the same seed finds
    // the same four pixels and the value 0 clears them all.
    s.ClickAt(9, 10);
    EXPECT_TRUE(set().empty());
  });
}

TEST(PolygonSeed, TwoViewersMakeTwoSeedModesOfOneClass) {
  IN_FRESH_PROCESS([] {
    // No program is started here, so the mode has to be registered by hand before the machines are
    // made, as they are asked for their PEDSeed child straight away.
    RegisterSeedMode();
    auto* first = new FSMPED(nullptr, "FSMPED");
    auto* second = new FSMPED(nullptr, "FSMPED");
    auto* a = dynamic_cast<PEDSeed*>(first->GetNamedChild("PEDSeed"));
    auto* b = dynamic_cast<PEDSeed*>(second->GetNamedChild("PEDSeed"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->IsA("PEDMode"));
    // Without a panel: installing it shows nothing, a click is handled.
    first->InstallMode(a, 1, 1);
    EXPECT_EQ(first->GetCurrentMode(), a);
    EXPECT_EQ(a->IsIdle(), 1);
    CURMouseButtonReleaseEvent event(nullptr);
    // A mode without a panel still reports the click as handled, by returning 1, though there is
    // nothing to grow.
    EXPECT_EQ(a->LeftButtonReleased(&event), 1);
    first->InstallDefault(1, 1);
    EXPECT_EQ(a->IsIdle(), 1);
    // The two modes were found as children of their machines and are not destroyed one by one;
    // they are not used after this.
    first->DestroyNow();
    second->DestroyNow();
  });
}

}  // namespace
}  // namespace polygonseed_test
