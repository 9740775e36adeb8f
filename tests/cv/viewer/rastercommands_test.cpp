/*
 * Checks the viewer's raster commands by looking each up by name in the action registry, invoking
 * it and reading the effect back from the layer, the trim settings or the returned value. Apart
 * from a plain table of names and types, this runs in one fresh process on a small five-channel
 * image. The blocks share that layer and its settings, so their order matters: each sets or resets
 * the contrast it starts from. Hooks installed near the end take the place of the scatter plot and
 * histogram tools and show what the commands pass on.
 */
#include "cv/viewer/rastercommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewerhelpers.h"
#include "cv/viewer/viewwindow.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/display.h"

namespace rastercommands_test {

namespace {

using programstart::PumpUntil;

// The caller owns the returned node. An unknown name also gives null, so the checks rest on what
// the command changed, not on this result alone.
VORNNode* Command(const char* name, TYRNObject* target = nullptr) {
  TYRNAction* action = FindAction(name);
  return action ? action->Invoke(target, 0, nullptr) : nullptr;
}

// Copies the text before freeing the node, which it takes over. The marker for a null or
// non-string value keeps "no text" apart from an empty answer.
std::string TextOf(VORNNode* value) {
  std::string text = value && value->kind == VORN_STRING ? value->value.text : "<no text>";
  FreeValueNode(value);
  return text;
}

// Filled by the scatter plot hook, a lambda without captures, and read once the command has
// returned.
std::vector<TYRNObject*> gChannels;
TYRNObject* gScatterLayer = nullptr;

TEST(RasterCommands, TheEnhancementTrimContrastAndToolCommandsActOnTheRGBLayer) {
  struct Case {
    const char* name;
    int type;
  } const types[] = {{"NoEnhancement", 1},    {"LinearEnhancement", 2},      {"EqualizationEnhancement", 3},
                     {"RootEnhancement", 4},  {"InfrequencyEnhancement", 5}, {"AdaptiveEnhancement", 11},
                     {"BoxcarEnhancement", 1}};
  // Two names share type 1, so a type does not lead back to a single command.
  for (const Case& c : types) EXPECT_EQ(EnhancementTypeForCommand(c.name), c.type) << c.name;

  IN_FRESH_PROCESS([] {
    // Must come before the program starts, so that it finds no X server through the environment.
    unsetenv("DISPLAY");
    TempDir dir;
    TYRNMapRGBLayer* layer = programstart::StartOnNewImage(dir, 16, 12, 5);
    ASSERT_NE(layer, nullptr);

    // The trim commands only change the settings; the next enhancement
    // takes them, in one undo step.
    TrimHolder* trim = TrimHolder::Instance();
    // The command is a toggle, so the test compares with the value found here and expects the
    // second call to restore it.
    const int excludeMinimum = trim->excludeMinimum, excludeMaximum = trim->excludeMaximum;
    FreeValueNode(Command("ExcMinMaxEnhancement"));
    EXPECT_NE(trim->excludeMinimum, excludeMinimum);
    FreeValueNode(Command("ExcMinMaxEnhancement"));
    EXPECT_EQ(trim->excludeMinimum, excludeMinimum);
    EXPECT_EQ(trim->excludeMaximum, excludeMaximum);
    // The number in the name is a percentage: 3.0 is stored as 0.03.
    FreeValueNode(Command("SetTrim_3.0"));
    EXPECT_DOUBLE_EQ(trim->trim, 0.03);
    FreeValueNode(Command("LinearEnhancement"));
    EXPECT_EQ(layer->GetRequestedEnhancement(), 2);
    StringList undo = TYRNUndoManager::Get()->GetUndoList();
    ASSERT_NE(undo, nullptr);
    EXPECT_NE(std::string(undo[0]).find("Enhancement"), std::string::npos) << undo[0];
    DestroyStringList(undo);

    // Contrast needs the target or a layer under the cursor: with none
    // nothing changes, and the busy cursor is off again.
    TKVCursor* cursor = ViewerWindow()->GetCursor();
    ASSERT_NE(cursor, nullptr);
    double extents[4] = {0, 0, 0, 0};
    layer->GetExtentsInArea(extents);
    TYRNPaperRect paper{};
    ViewerCurrentMap()->GetPaperRect(&paper);
    // The image leaves a margin round the paper's corner.
    ASSERT_GT(extents[0], paper.x + 1);
    ASSERT_GT(extents[1], paper.y + 1);
    // One unit in from the corner is on the paper but still outside the image, as the two
    // assertions before have made sure.
    cursor->SetPosition(paper.x + 1, paper.y + 1);
    layer->SetContrast(0.5);
    FreeValueNode(Command("ContrastInc"));
    EXPECT_DOUBLE_EQ(layer->GetContrast(), 0.5);
    EXPECT_EQ(ViewerBusyCursor::Depth(), 0);
    EXPECT_NE(GetTKVApp()->GetDisplay()->GetCursor(), 1);
    // The extents hold the low x and y, then the high ones, so this is the middle of the image.
    cursor->SetPosition((extents[0] + extents[2]) / 2, (extents[1] + extents[3]) / 2);
    FreeValueNode(Command("ContrastDec"));
    EXPECT_DOUBLE_EQ(layer->GetContrast(), 0.45) << "the layer under the cursor was not found";
    // A step is 0.05, so 0.98 would become 1.03 and is held at 1.0; the next call starts at the
    // limit and must stay there.
    layer->SetContrast(0.98);
    FreeValueNode(Command("ContrastInc", layer));
    EXPECT_DOUBLE_EQ(layer->GetContrast(), 1.0);
    FreeValueNode(Command("ContrastInc", layer));
    EXPECT_DOUBLE_EQ(layer->GetContrast(), 1.0);
    FreeValueNode(Command("BrightnessDec", layer));
    EXPECT_DOUBLE_EQ(layer->GetBrightness(), -0.05);
    FreeValueNode(Command("BrightnessReset", layer));
    EXPECT_DOUBLE_EQ(layer->GetBrightness(), 0.0);
    // Steps add up from a reset and stop at the end of the range.
    FreeValueNode(Command("ContrastReset", layer));
    EXPECT_DOUBLE_EQ(layer->GetContrast(), 0.0);
    for (int i = 0; i < 5; ++i) FreeValueNode(Command("ContrastInc", layer));
    EXPECT_DOUBLE_EQ(layer->GetContrast(), 0.25);
    // Thirty steps of 0.05 would make 1.5, well past the limit of 1.0.
    for (int i = 0; i < 30; ++i) FreeValueNode(Command("BrightnessInc", layer));
    EXPECT_DOUBLE_EQ(layer->GetBrightness(), 1.0);

    // The scatter plot gets all five channels, the display channels first.
    TYRNRasterToolHooks tools{};
    tools.scatterPlot = [](TYRNObject* const* channels, int count, TYRNObject* const*, int, TYRNObject* const*, int,
                           TYRNObject* owner) {
      gChannels.assign(channels, channels + count);
      gScatterLayer = owner;
    };
    tools.histograms = [](TYRNObject*, int) { return IMPCopyText("histogram"); };
    TYRNSetRasterToolHooks(&tools);
    FreeValueNode(Command("Scatterplot", layer));
    EXPECT_EQ(gScatterLayer, layer);
    ASSERT_EQ(gChannels.size(), 5u);
    const char* const guns[] = {"RedImage", "GreenImage", "BlueImage"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gChannels[i], layer->FindPort(guns[i])->GetObject()) << guns[i];
    // With the count of five, distinct pairs prove that no display channel is listed again among
    // the rest.
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < i; ++j) EXPECT_NE(gChannels[i], gChannels[j]);

    // The histograms answer a text, empty for a layer they cannot show.
    auto* vectors = new TYRNMapVectorLayer(0);
    // The hook answers "histogram" whatever the layer, so an empty text means the command turned
    // the vector layer away itself.
    EXPECT_EQ(TextOf(Command("Histograms", vectors)), "");
    vectors->DestroyNow();
    EXPECT_EQ(TextOf(Command("Histograms", layer)), "histogram");
    // Without hooks the same layer gives an empty text, still a string value and not a missing
    // one.
    TYRNSetRasterToolHooks(nullptr);
    EXPECT_EQ(TextOf(Command("Histograms", layer)), "");
  });
}

}  // namespace

}  // namespace rastercommands_test
