/*
 * Draws a small classified image through a style table and reads the pixels back, to check class
 * colours, the selection colour and keys taken from records. A pixel's class value leads to a
 * style key, and the style's fill gives the colour; a key table puts the record's code in place of
 * the class value. The fixture writes the image with its joined class table, then builds the style
 * table, layer, map and view in that order. Registrations are counted before the view exists, so a
 * case can tell whether the view left any behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/repbuilders.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/render/renderers/renderer.h"
#include "base/xom/omxcolor.h"
#include "base/xom/rect.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/display/highlightrenderer.h"
#include "cv/display/thematicrenderer.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "eventlog.h"
#include "styletablefixture.h"
#include "testsupport.h"
#include "utmrgbfile.h"

namespace thematicview_test {

namespace {

using styletabletest::gCurrent;
using styletabletest::StyleFileProject;

// A classified 8 x 8 image of three classes (by column) shown through a
// style table of one solid fill per class, in a map whose view draws it.
class ThematicViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ARTInitSystem();
    TKVAppInstallMapModel();
    const std::string path = project.dir.file("classes.zyq");
    WriteUTMRGBFile(path, 8, 8, 4000800, 100, [](int, int x, int) {
      // Columns 0 to 2 hold class 1, columns 3 to 5 class 2, and columns 6 and 7 class 3.
      return static_cast<uint8_t>(x < 3 ? 1 : x < 6 ? 2 : 3);
    });
    // Records 0, 1 and 2 are the classes 1, 2 and 3; their "Code" names
    // the classes backwards.
    FILE* fp = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    GDBLayer_t* records = GDBRasterCreateJoin(fp, 1, "Class", "Classes", "Class table");
    ASSERT_NE(records, nullptr);
    GDBAddField(records, "Code", GDB_FIELD_INTEGER, nullptr);
    for (int value = 1; value <= 3; ++value) {
      GDBField field{};
      field.i = value;
      const int record = GDBCreateShape(records, -1);
      GDBSetFieldValue(records, record, GDBGetFieldIndex(records, "Class"), field);
      // Class 1 gets code 3, class 2 keeps 2 and class 3 gets 1. The codes have no effect on the
      // drawing until a case makes "Code" the representation code field and sets the key table.
      field.i = 4 - value;
      GDBSetFieldValue(records, record, GDBGetFieldIndex(records, "Code"), field);
    }
    // The project opens the file by name just below, so the joined table has to be written out and
    // closed first.
    GDBClose(fp);
    const int id = project.Files()->OpenFile(path.c_str(), "r");
    auto* channel = static_cast<TYRNRasterLayer*>(project.Files()->GetTYRNFile(id)->GetLayerRef(2, 1));
    ASSERT_NE(channel, nullptr);

    map = new TYRNMap(gCurrent, "Map");
    map->SetPaperSize(0, 0, 100, 100);
    TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
    table = new RST(0, "Classes", 0);
    layer = new TYRNMapThematicLayer(new TYRNMapRGBLayer(channel, nullptr, nullptr, -1), table);
    table->ClearAllStyles(0, 0);
    // The styles below go into group 0, so it is made here if it isn't there after the clearing.
    if (!table->GetGroupById(0)) table->CreateGroup("Group", 0, 0);
    for (int k = 0; k < 3; ++k) {
      OMXColor2_t c{};
      c.space = OMX_RGB;
      // The cast keeps the low byte of each shift. For 0x00FF00 the three bytes come out as 0x00,
      // 0xFF and 0x00.
      c.c.byte[0] = static_cast<uint8_t>(colours[k] >> 16);
      c.c.byte[1] = static_cast<uint8_t>(colours[k] >> 8);
      c.c.byte[2] = static_cast<uint8_t>(colours[k]);
      // The key is the class value as text, so class 1 is drawn red, class 2 green and class 3
      // blue.
      const std::string key = std::to_string(k + 1);
      table->AddStyle(REPCreateRasterFill(key.c_str(), 100 + k, 0, 1, 0, nullptr, &c, 100), key.c_str(), 0);
    }
    map->AddLayer(layer, area, 0, 0, 0);
    // Counted once the layer is in the map but before there is a view, which makes this the level
    // to return to when the view is gone.
    mapRegistrations = map->CountRegistrations();
    ASSERT_NE(layer->GetGDBLayer(), nullptr);
    tableRegistrations = layer->GetGDBLayer()->poOwner->CountRegistrations();
    view = static_cast<TYRNTKVViewLayer*>(map->CreateViewLayer(nullptr, nullptr, 64, 64, 0));
    view->CreateRenderingChain();
    ASSERT_NE(view->GetHeadRenderer(), nullptr);
  }
  // The colour of each pixel of the view, as 0xRRGGBB.
  std::vector<uint32_t> Shown() {
    XOMRect all(0, 0, 64, 64);
    unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    if (!view->GetHeadRenderer()) view->CreateRenderingChain();
    view->GetRenderedBuffers(&all, &planes[0], &planes[1], &planes[2]);
    std::vector<uint32_t> out;
    for (int i = 0; planes[0] && i < 64 * 64; ++i)
      out.push_back((uint32_t{planes[0][i]} << 16) | (planes[1][i] << 8) | planes[2][i]);
    for (unsigned char* plane : planes) std::free(plane);
    return out;
  }

  StyleFileProject project;
  TYRNMap* map = nullptr;
  RST* table = nullptr;
  TYRNMapThematicLayer* layer = nullptr;
  TYRNTKVViewLayer* view = nullptr;
  int mapRegistrations = 0, tableRegistrations = 0;
  const uint32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};

  // Goes from the user to the used: the view, then the map with its layer, then the table the
  // layer draws with. Pumping in between lets queued events run while the later objects still
  // exist. The null tests cover a SetUp() that stopped early and a case that destroyed the view
  // itself.
  void TearDown() override {
    if (view) view->DestroyNow();
    Pump();
    if (map) map->DestroyNow();
    Pump();
    if (table) table->DestroyNow();
  }
};

TEST_F(ThematicViewTest, AViewOfAClassifiedImageShowsTheClassColours) {
  EXPECT_STREQ(view->GetHeadRenderer()->GetClassName(), "TYRNThematicRenderer");

  XOMRect all(0, 0, 64, 64);
  unsigned char* planes[3] = {nullptr, nullptr, nullptr};
  view->GetRenderedBuffers(&all, &planes[0], &planes[1], &planes[2]);
  ASSERT_NE(planes[0], nullptr);
  std::set<uint32_t> seen;
  for (int i = 0; i < 64 * 64; ++i) seen.insert((uint32_t{planes[0][i]} << 16) | (planes[1][i] << 8) | planes[2][i]);
  // A set counts a colour as 0 or 1, so this asks whether the colour appears at all and not how
  // often.
  for (uint32_t c : colours) EXPECT_EQ(seen.count(c), 1u) << std::hex << c;
  for (unsigned char* plane : planes) std::free(plane);

  // Selecting the records of classes 1 and 3 shows their pixels in the
  // selection colour (green unless the user chose another) at the next
  // draw, and class 2 as it was.
  GDBLayer_t* joined = layer->GetGDBLayer();
  ASSERT_NE(joined, nullptr);
  ASSERT_NE(joined->poOwner, nullptr);
  // These are record numbers, one below the class values: 0 is class 1 and 2 is class 3.
  const int selected[] = {0, 2};
  GDBSetLayerSelection(joined, selected, 2);
  // The event goes to the layer's owner, and the pump gives the view's side the chance to react
  // before the next draw.
  joined->poOwner->SendEvent(new JSelectionChangeEvent(joined->poOwner));
  Pump();
  if (!view->GetHeadRenderer()) view->CreateRenderingChain();
  view->GetRenderedBuffers(&all, &planes[0], &planes[1], &planes[2]);
  ASSERT_NE(planes[0], nullptr);
  seen.clear();
  for (int i = 0; i < 64 * 64; ++i) seen.insert((uint32_t{planes[0][i]} << 16) | (planes[1][i] << 8) | planes[2][i]);
  // Red and blue belonged to the selected classes and must be gone. Green is both the selection
  // colour and the fill of class 2, so it has to be there.
  EXPECT_EQ(seen.count(0xFF0000), 0u);
  EXPECT_EQ(seen.count(0x0000FF), 0u);
  EXPECT_EQ(seen.count(0x00FF00), 1u);
  for (unsigned char* plane : planes) std::free(plane);

  // A burst of preference changes on the map costs the highlight one
  // redraw of the whole view.
  int modified = 0;
  XOMRect redrawn;
  struct Count {
    // The callback captures nothing and gets at the case's variables through its user data, hence
    // pointers to them.
    int* n;
    XOMRect* rect;
  } count{&modified, &redrawn};
  view->AddCallback(
      JViewLayerModifiedEvent::Code,
      [](XOMEvent* e) {
        auto* c = static_cast<Count*>(e->GetUserData());
        ++*c->n;
        *c->rect = static_cast<XOMRectEvent*>(e)->rect;
      },
      EvImmediate, view, &count);
  // Ten events go out before one pump; they have to merge into a single modification covering all
  // 64 by 64 pixels.
  for (int i = 0; i < 10; ++i) map->SendEvent(new JSelectionPreferenceChangeEvent(map));
  Pump();
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(redrawn.width, 64);
  EXPECT_EQ(redrawn.height, 64);
  // The user data points to local variables, so the callback is removed before they go and before
  // the view is destroyed, which might otherwise still call it.
  view->RemoveCallback(JViewLayerModifiedEvent::Code, nullptr, EvAny, view, &count);

  // The view's renderers leave nothing registered behind them.
  view->DestroyNow();
  Pump();
  EXPECT_EQ(map->CountRegistrations(), mapRegistrations);
  EXPECT_EQ(joined->poOwner->CountRegistrations(), tableRegistrations);
  // Tells TearDown() that the view is already gone, so it isn't destroyed twice.
  view = nullptr;
}

// With a key table a class value's key is its record's representation
// code: the classes show each other's colours.
TEST_F(ThematicViewTest, AKeyTableKeysClassesByTheirRecordsCode) {
  GDBLayer_t* joined = layer->GetGDBLayer();
  ASSERT_NE(joined, nullptr);
  // From here a record's code is its "Code" value, so class 1 will look up key "3" and come out
  // blue, class 3 key "1" and red, while class 2 stays green.
  ASSERT_EQ(GDBSetRepCodeField(joined, "Code"), 1);
  auto* renderer = dynamic_cast<TYRNThematicRenderer*>(view->GetHeadRenderer());
  ASSERT_NE(renderer, nullptr);
  const std::vector<uint32_t> before = Shown();
  renderer->SetKeyTable(joined);
  // Without this the view could answer from its cached output, and the picture would look
  // unchanged.
  view->InvalidateOutputCache(nullptr);
  const std::vector<uint32_t> after = Shown();
  ASSERT_EQ(after.size(), before.size());
  int swapped = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    // Red and blue trade places, and any other colour must stay as it was.
    const uint32_t expected = before[i] == colours[0] ? colours[2] : before[i] == colours[2] ? colours[0] : before[i];
    swapped += before[i] != after[i];
    if (after[i] != expected) {
      ADD_FAILURE() << "pixel " << i << std::hex << ": " << before[i] << " became " << after[i];
      // Stops at the first wrong pixel; a wrong key would otherwise report up to 4096 failures.
      break;
    }
  }
  // Fails when no pixel changed, so an empty picture, or one without red and blue, can't pass the
  // loop unnoticed.
  EXPECT_GT(swapped, 0);
}

}  // namespace

}  // namespace thematicview_test
