/*
 * Checks what the panels for new layers offer, make and report. The first cases build a map, and
 * where needed a panel, by hand and look at layer names, georeferencing choices and value ranges.
 * The later cases start the program in a fresh process, open a panel through its command, change
 * its widgets and press OK; MadeCB then records the layer that the panel announces in a Made. The
 * last two cases make creation fail and compare the file manager, the message centre and the
 * temporary folder with their state before OK was pressed.
 */
#include "cv/panels/newlayerpanels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "elementsearch.h"
#include "programstart.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/yxt/yxtcombobox.h"

namespace newlayerpanels_test {

namespace {

using projectfixture::PlainLayer;

class NewLayerNames : public projectfixture::ProjectFixture {};

// The number is one past the largest in use, and a name without a number counts as 1. With the
// plain name and "(3)" present the result is "(4)", so the gap at 2 stays open. Case is ignored,
// as the lower-case "(7)" leads to "(8)", and an unrelated name such as "Roads" has no effect.
TEST_F(NewLayerNames, ANewNameTakesOnePastTheLargestCopy) {
  const struct {
    std::vector<const char*> present;
    const char* expected;
  } cases[] = {
      {{}, "New Grayscale Layer"},
      {{"New Grayscale Layer"}, "New Grayscale Layer(2)"},
      {{"New Grayscale Layer", "New Grayscale Layer(3)"}, "New Grayscale Layer(4)"},
      {{"new grayscale layer(7)", "Roads"}, "New Grayscale Layer(8)"},
  };
  for (const auto& c : cases) {
    // Each case has a map of its own, destroyed at the end of the round, so the names of one case
    // cannot raise the number expected in the next.
    TYRNMap* map = NewMap("Map");
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
    for (const char* name : c.present) area->AddLayer(new PlainLayer(name), 0, 1);
    // Only the text after the colon shows up in the expected names; the key before it must not
    // leak into a layer's name.
    EXPECT_EQ(MakeUniqueLayerName(map, "@NewGSLayer:New Grayscale Layer"), c.expected);
    map->DestroyNow();
  }
}

// An area without layers offers no layer to take the georeferencing from.
TEST_F(NewLayerNames, AnAreaWithoutLayersOffersNoLayerGeoreferencing) {
  TYRNMap* map = NewMap("Map");
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  auto* panel = new NewRasterLayerPanel(area, window, "NewImageLayer", "@NewImageLayer:New Raster Layer", "");
  EXPECT_FALSE(panel->GetLayerCombo()->IsSensitive());
  // Button 1 takes the georeferencing from a layer and is of no use without one. Button 2 is the
  // user-entered choice, which depends on no layer and so stays usable.
  EXPECT_FALSE(panel->GetGeorefOptions()->GetRadioButtons()[1]->IsSensitive());
  EXPECT_TRUE(panel->GetGeorefOptions()->GetRadioButtons()[2]->IsSensitive());
  // The user-entered georeferencing starts in metres on a 512-pixel square.
  panel->GetGeorefOptions()->SetSelection(2, 1, 0);
  TYRNGeoref* georef = panel->GetShownGeoref();
  ASSERT_NE(georef, nullptr);
  EXPECT_STREQ(georef->GetNameRef(), "Georef3");
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_TRUE(georef->GetExtents(&x1, &y1, &x2, &y2));
  EXPECT_DOUBLE_EQ(x1, 0);
  EXPECT_DOUBLE_EQ(y1, 0);
  EXPECT_DOUBLE_EQ(x2, 512);
  EXPECT_DOUBLE_EQ(y2, 512);
  int columns = 0, lines = 0;
  // The extents run from 0 to 512 both ways, so 512 columns and lines make pixels of exactly one
  // unit.
  panel->GetOutputSize(&columns, &lines);
  EXPECT_EQ(columns, 512);
  EXPECT_EQ(lines, 512);
  // The range of the initial value follows the data type.
  const struct {
    int type;
    double low, high;
  } ranges[] = {{0, 0, 255}, {1, -32767, 32767}, {2, 0, 65535}};
  // The cast gives null both for a missing element and for one of another class, so the single
  // assertion below covers the two.
  auto* types = dynamic_cast<WUXRadioManager*>(FindBelow(panel, "JTNewLyr_RstDataTypeRM"));
  ASSERT_NE(types, nullptr);
  for (const auto& r : ranges) {
    types->SetSelection(r.type, 1, 0);
    // Both start at 1, a value that no row of the table expects, so a call that left them
    // untouched would fail.
    double low = 1, high = 1;
    panel->GetInitialRange(&low, &high);
    EXPECT_EQ(low, r.low) << r.type;
    EXPECT_EQ(high, r.high) << r.type;
  }
  types->SetSelection(3, 1, 0);
  double low = 0, high = 0;
  panel->GetInitialRange(&low, &high);
  // The fourth type reaches far beyond the integer ranges above, so the case asks for a bound
  // below -1e30 and not for an exact limit.
  EXPECT_LT(low, -1e30);
  // The panel was built on an area of this map, so it is destroyed before the map.
  panel->DestroyNow();
  map->DestroyNow();
}

// ------------------------------------------------------------------ in the program

struct Made {
  // Null both when no event came and when an event came without a layer; the count in events tells
  // the two apart.
  TYRNMapLayer* layer = nullptr;
  int events = 0;
};

// Neither cast is checked, so this may only be registered for JGenPtrEvent::Code and with a Made
// as its user data. The count goes up even when the event's pointer is null.
void MadeCB(XOMEvent* event) {
  auto* made = static_cast<Made*>(event->GetUserData());
  ++made->events;
  made->layer = static_cast<TYRNMapLayer*>(static_cast<JGenPtrEvent*>(event)->pointer);
}

// The command's window, found on the screen.
NewLayerPanel* OpenFromCommand(const char* command) {
  TYRNAction* action = FindAction(command);
  if (!action) return nullptr;
  action->Invoke(nullptr, 0, nullptr);
  programstart::Settle();
  WUXDisplay* display = GetTKVApp() ? GetTKVApp()->GetDisplay() : nullptr;
  // The command's name serves twice, for the action above and for the element searched here, so a
  // panel has to be named like its command. The result is null if nothing is found or if it is no
  // NewLayerPanel.
  return dynamic_cast<NewLayerPanel*>(FindBelow(display, command));
}

// The callback is added before OK is pressed, or the announcement would be missed. The panel keeps
// the address of made, which therefore has to outlive the panel's events. A failed assertion in
// here leaves only this function; the caller goes on with made.layer still null.
void PressOk(NewLayerPanel* panel, Made* made) {
  panel->AddCallback(JGenPtrEvent::Code, MadeCB, EvImmediate, nullptr, made);
  WUXElement* ok = FindBelow(panel, "OkB");
  ASSERT_NE(ok, nullptr);
  ok->SendEvent(new WUXSelectEvent(ok));
  programstart::Settle();
}

TEST(NewLayerPanelsInTheProgram, ANewRGBRasterIsFilledMarkedAndActive) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    // The variable is removed before the program starts, so the program comes up with no X display
    // named in its environment.
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    NewLayerPanel* panel = OpenFromCommand("NewImageLayer");
    ASSERT_NE(panel, nullptr);
    // This choice gives the 512 by 512 pixels that the read-back below relies on.
    panel->GetGeorefOptions()->SetSelection(NewLayerPanel::kUserEntered, 1, 0);
    auto* types = dynamic_cast<WUXRadioManager*>(FindBelow(panel, "JTNewLyr_RstTypeRM"));
    auto* initial = dynamic_cast<WUXTextField*>(FindBelow(panel, "InitialValueTF"));
    auto* noData = dynamic_cast<WUXCheckBox*>(FindBelow(panel, "NoDataValueCK"));
    ASSERT_TRUE(types && initial && noData);
    // The box is pressed from the start and the case leaves it so; this is why the channels are
    // expected to carry a no-data value later on.
    EXPECT_TRUE(noData->GetPressed());
    types->SetSelection(1, 1, 0);
    initial->SetText("7", 1);
    Made made;
    PressOk(panel, &made);
    EXPECT_EQ(made.events, 1);
    ASSERT_NE(made.layer, nullptr);
    EXPECT_STREQ(made.layer->GetDescription(), "New RGB Layer");
    // An image has nothing to select until it carries shapes; the model keeps it unselectable.
    EXPECT_TRUE(made.layer->IsWritable());
    EXPECT_TRUE(made.layer->IsDisplayable());
    EXPECT_EQ(made.layer->GetMap()->GetActiveLayer(), made.layer);
    FILE* fp = TYRNGetCurrentProject()->GetFileManager()->GetFileHandle(made.layer->GetFileId());
    ASSERT_NE(fp, nullptr);
    // The buffer starts at -1 and not at 7, so pixels that the read does not reach are counted as
    // others.
    std::vector<float> values(512 * 512, -1.0f);
    // Channels count from 1. Each of the three has to be filled and marked by itself, and a
    // channel that was left out would show here by its number.
    for (int c = 1; c <= 3; ++c) {
      const char* marked = GDBFetchMetaDataEntry(fp, 2, c, "NO_DATA_VALUE");
      ASSERT_NE(marked, nullptr) << c;
      // The entry is text and is compared as a number, so the way the 7 is written does not
      // matter.
      EXPECT_DOUBLE_EQ(atof(marked), 7.0) << c;
      GDBRealChanIO(fp, 0, 0, 0, 512, 512, values.data(), 512, 512, 1, &c);
      int others = 0;
      for (float v : values) others += v != 7.0f;
      EXPECT_EQ(others, 0) << c;
    }
  });
}

TEST(NewLayerPanelsInTheProgram, ANewPointLayerHasItsFieldsAndType) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    const struct {
      int kind;
      unsigned type;
      std::vector<std::string> fields;
      const char* name;
    } cases[] = {{5, GDB_LTYPE_POINTS, {"Angle", "TextString", "RingStart", "GroupId"}, "New Point Layer"},
                 {6, 6, {"Length", "RingStart", "GroupId"}, "New Line Layer"}};
    // Both kinds are made in one run of the program. Their default names differ, so the second
    // layer gets no number after its name although the first one is there.
    for (const auto& c : cases) {
      NewLayerPanel* panel = OpenFromCommand("NewVectorLayer");
      ASSERT_NE(panel, nullptr);
      auto* kinds = dynamic_cast<WUXRadioManager*>(FindBelow(panel, "JTNewLyr_RstTypeRM"));
      ASSERT_NE(kinds, nullptr);
      kinds->SetSelection(c.kind, 1, 0);
      // A fresh Made for each round keeps the layer of the first round from passing for that of
      // the second.
      Made made;
      PressOk(panel, &made);
      ASSERT_NE(made.layer, nullptr) << c.name;
      EXPECT_STREQ(made.layer->GetDescription(), c.name);
      EXPECT_TRUE(made.layer->IsSelectable());
      EXPECT_TRUE(made.layer->IsWritable());
      EXPECT_TRUE(made.layer->IsDisplayable());
      EXPECT_EQ(made.layer->GetMap()->GetActiveLayer(), made.layer);
      GDBLayer_t* gdb = made.layer->GetGDBLayer();
      ASSERT_NE(gdb, nullptr);
      EXPECT_EQ(GDBGetLayerType(gdb, 0), c.type) << c.name;
      // Only the presence of the fields is asked for; their order and further fields are left
      // open.
      for (const std::string& field : c.fields) EXPECT_GE(GDBGetFieldIndex(gdb, field.c_str()), 0) << field;
    }
  });
}

// A topological polygon layer measures its shapes in its own fields; a
// bitmap layer is announced like the others.
TEST(NewLayerPanelsInTheProgram, TopologicalPolygonsMeasureThemselvesAndBitmapsAreAnnounced) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    NewLayerPanel* panel = OpenFromCommand("NewVectorLayer");
    ASSERT_NE(panel, nullptr);
    auto* kinds = dynamic_cast<WUXRadioManager*>(FindBelow(panel, "JTNewLyr_RstTypeRM"));
    ASSERT_NE(kinds, nullptr);
    kinds->SetSelection(2, 1, 0);
    Made made;
    PressOk(panel, &made);
    ASSERT_NE(made.layer, nullptr);
    EXPECT_STREQ(made.layer->GetDescription(), "New Topo Polygon Layer");
    GDBLayer_t* gdb = made.layer->GetGDBLayer();
    ASSERT_NE(gdb, nullptr);
    // Two failed lookups could also agree on the same negative index, so the two checks for an
    // index of at least 0 below are needed to prove that the fields exist.
    EXPECT_EQ(GDBGetAreaFieldIndex(gdb), GDBGetFieldIndex(gdb, "Area"));
    EXPECT_EQ(GDBGetPerimeterFieldIndex(gdb), GDBGetFieldIndex(gdb, "Perimeter"));
    EXPECT_GE(GDBGetFieldIndex(gdb, "Area"), 0);
    EXPECT_GE(GDBGetFieldIndex(gdb, "Perimeter"), 0);
    NewLayerPanel* bitmap = OpenFromCommand("NewBitmapLayer");
    ASSERT_NE(bitmap, nullptr);
    // The bitmap panel reports into its own Made, so its count of 1 is not mixed with the event of
    // the vector panel.
    Made mask;
    PressOk(bitmap, &mask);
    EXPECT_EQ(mask.events, 1);
    ASSERT_NE(mask.layer, nullptr);
    EXPECT_STREQ(mask.layer->GetDescription(), "New Bitmap Layer");
    EXPECT_EQ(mask.layer->GetMap()->GetActiveLayer(), mask.layer);
  });
}

// Taking the georeferencing of a vector layer spreads its extents over
// 512 by 512 pixels.
TEST(NewLayerPanelsInTheProgram, AVectorLayersGeoreferencingSpreadsItsExtentsOver512Pixels) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    NewLayerPanel* vectors = OpenFromCommand("NewVectorLayer");
    ASSERT_NE(vectors, nullptr);
    Made made;
    PressOk(vectors, &made);
    ASSERT_NE(made.layer, nullptr);
    GDBVertex low{}, high{};
    GDBGetExtents(made.layer->GetGDBLayer(), &low, &high);
    // With empty extents both sides of the pixel size comparisons below would be 0 and prove
    // nothing.
    ASSERT_GT(high.x - low.x, 0);
    ASSERT_GT(high.y - low.y, 0);
    auto* panel = dynamic_cast<NewSizedLayerPanel*>(OpenFromCommand("NewImageLayer"));
    ASSERT_NE(panel, nullptr);
    YXTComboBox* combo = panel->GetLayerCombo();
    panel->GetGeorefOptions()->SetSelection(NewLayerPanel::kUseLayer, 1, 0);
    EXPECT_TRUE(combo->IsSensitive());
    combo->SetText(made.layer->GetDescription(), 1);
    // The option is reported as changed only after the combo's text is set, so that the sizes read
    // next belong to the chosen layer. Extents 1024 units wide, for example, would give pixels of
    // 2 units.
    panel->OptionChanged();
    EXPECT_DOUBLE_EQ(panel->GetPixelSizeX(), (high.x - low.x) / 512.0);
    EXPECT_DOUBLE_EQ(panel->GetPixelSizeY(), (high.y - low.y) / 512.0);
    int columns = 0, lines = 0;
    panel->GetOutputSize(&columns, &lines);
    EXPECT_EQ(columns, 512);
    EXPECT_EQ(lines, 512);
    panel->DestroyNow();
  });
}

// A layer that cannot be made says why in the message centre and leaves
// no file behind.
TEST(NewLayerPanelsInTheProgram, ALayerThatCannotBeMadeIsExplainedAndLeavesNoFile) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    for (const char* command : {"NewImageLayer", "NewBitmapLayer"}) {
      SCOPED_TRACE(command);
      NewLayerPanel* panel = OpenFromCommand(command);
      ASSERT_NE(panel, nullptr);
      auto* columns = dynamic_cast<WUXLabel*>(FindBelow(panel, "JTNewLyr_OutDatabaseXL"));
      ASSERT_NE(columns, nullptr);
      // A width of 0 columns is what keeps the layer from being made; it is written straight into
      // the label that shows the output size.
      columns->SetText("0", 0);
      FMFileManager* files = TYRNGetCurrentProject()->GetFileManager();
      // The counts are taken anew in each round and compared as differences, because the message
      // of the first command is still in the centre when the second one runs.
      const int entries = files->GetChildCount();
      TYRNMessageCentre* centre = GetMessageCentre();
      const int messages = centre->GetMessageCount();
      Made made;
      PressOk(panel, &made);
      // The panel sends its event on failure too, with a null pointer, so whoever listens has to
      // test the pointer before using it.
      EXPECT_EQ(made.events, 1);
      EXPECT_EQ(made.layer, nullptr);
      EXPECT_EQ(files->GetChildCount(), entries);
      ASSERT_EQ(centre->GetMessageCount(), messages + 1);
      // The newest message is the last child of the centre.
      auto* message = dynamic_cast<TYRNMessage*>(centre->GetChild(centre->GetChildCount() - 1));
      ASSERT_NE(message, nullptr);
      ASSERT_NE(message->GetLinesRef(), nullptr);
      EXPECT_NE(std::string(message->GetLinesRef()[0]).find("could not be made"), std::string::npos)
          << message->GetLinesRef()[0];
    }
  });
}

// The files in the program's own temporary folder.
int TemporaryFiles() {
  // Gives -1 if there is no folder. Entries are counted in the folder itself and not below it. The
  // error code keeps the iteration from throwing; on an error the count reached so far is
  // returned.
  const char* folder = FMPrivateTempDir();
  if (!folder) return -1;
  std::error_code error;
  int n = 0;
  for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::end(it);
       it.increment(error))
    ++n;
  return n;
}

// Stays at -1 if the factory is not reached. No earlier count is smaller than that, so the
// comparison with the count before OK fails in that case.
int gFilesWhileMaking = -1;

// A pseudo-colour layer the factory cannot make, once its file is there.
TYRNMapLayer* NoPseudoColourLayer(TYRNLayer*, int) {
  gFilesWhileMaking = TemporaryFiles();
  return nullptr;
}

// The temporary file is made and filled, and then no layer comes of it:
// the file goes with the user told why.
TEST(NewLayerPanelsInTheProgram, AFileMadeForALayerThatFailsGoesAgain) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    unsetenv("DISPLAY");
    ASSERT_NE(programstart::StartOnNewImage(dir, 16, 16, 3), nullptr);
    TYRNMapLayerFactoryHooks hooks{};
    // Setting null hands back the hooks that were installed. They are copied, so that only the
    // pseudo-colour entry changes and the other layer types are still made as before.
    if (const TYRNMapLayerFactoryHooks* former = TYRNSetMapLayerFactoryHooks(nullptr)) hooks = *former;
    hooks.createPCTLayer = NoPseudoColourLayer;
    TYRNSetMapLayerFactoryHooks(&hooks);
    NewLayerPanel* panel = OpenFromCommand("NewImageLayer");
    ASSERT_NE(panel, nullptr);
    auto* kinds = dynamic_cast<WUXRadioManager*>(FindBelow(panel, "JTNewLyr_RstTypeRM"));
    ASSERT_NE(kinds, nullptr);
    kinds->SetSelection(2, 1, 0);
    FMFileManager* files = TYRNGetCurrentProject()->GetFileManager();
    // Counted with the panel already open, so files that opening it may have made are part of the
    // starting count. With 3 files before, the hook has to see at least 4, and 3 have to be left
    // at the end.
    const int entries = files->GetChildCount(), before = TemporaryFiles();
    TYRNMessageCentre* centre = GetMessageCentre();
    const int messages = centre->GetMessageCount();
    Made made;
    PressOk(panel, &made);
    EXPECT_GT(gFilesWhileMaking, before) << "the layer was asked for with its file made";
    EXPECT_EQ(made.layer, nullptr);
    EXPECT_EQ(files->GetChildCount(), entries);
    EXPECT_EQ(TemporaryFiles(), before) << "the temporary file is left behind";
    ASSERT_EQ(centre->GetMessageCount(), messages + 1);
    auto* message = dynamic_cast<TYRNMessage*>(centre->GetChild(centre->GetChildCount() - 1));
    ASSERT_NE(message, nullptr);
    ASSERT_NE(message->GetLinesRef(), nullptr);
    EXPECT_NE(std::string(message->GetLinesRef()[0]).find("could not be made"), std::string::npos)
        << message->GetLinesRef()[0];
  });
}

}  // namespace

}  // namespace newlayerpanels_test
