/*
 * Checks the viewer's small helper functions: event forwarding to a state machine, field lookup in
 * a layer, a growing integer list, palette colours and the shared trim settings. The observer test
 * swaps in a table of hooks that write each call as text into a static log, then compares the
 * whole log so that order counts too. The field test builds a layer and a shape on the stack, with
 * no data file behind them. Tests that change process-wide state, the hook table and the trim
 * value, put it back at their end.
 */
#include "cv/viewer/viewerhelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/renderers/rasterview.h"
#include "cv/app/appevents.h"

namespace viewerhelpers_test {

namespace {

// A raster view of no map, placed at an offset.
class PlainRasterView : public TYRNRasterView {
 public:
  // All the pointers are null because the test only needs the view's identity and its offset,
  // which the viewport hook reports as x and y.
  PlainRasterView() : TYRNRasterView(nullptr, "View", nullptr, nullptr) {
    xOff = 12.5;
    yOff = -3;
  }
};

// The hooks are plain function pointers without captures, so they can only reach static state. The
// log is therefore shared by the process and must be cleared before use.
struct MachineLog {
  static inline std::vector<std::string> calls;
  static std::string Rect(const XOMRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
  }
  static constexpr FSMPedObserverHooks kSeams = {
      [](FSMPED*, double x, double y) { calls.push_back("viewport " + std::to_string(x) + " " + std::to_string(y)); },
      [](FSMPED*, const XOMRect& r) { calls.push_back("before " + Rect(r)); },
      [](FSMPED*, const XOMRect& r) { calls.push_back("after " + Rect(r)); },
  };
};

TEST(ViewerHelpersTest, TheObserverPassesItsViewsDrawingEventsToTheMachine) {
  // The setter hands back the table that was installed before; it is kept so that the last line
  // can reinstall it for later tests.
  const FSMPedObserverHooks* former = FSMPedSetObserverHooks(&MachineLog::kSeams);
  MachineLog::calls.clear();
  TYRNOwned<PlainRasterView> view(new PlainRasterView);
  TYRNOwned<PlainRasterView> other(new PlainRasterView);
  // The hooks ignore their machine argument, so any non-null address will do here.
  auto* machine = reinterpret_cast<FSMPED*>(view.get());  // never looked into
  TYRNOwned<FSMPedObserver> observer(new FSMPedObserver(nullptr, "Observer", view.get(), machine));

  JViewportChangedEvent moved(view.get());
  JImpendingRefreshEvent before(view.get());
  before.rect = XOMRect(1, 2, 30, 40);
  JCompletedRefreshEvent after(view.get());
  after.rect = XOMRect(1, 2, 30, 40);
  JViewRefreshEvent refresh(view.get());
  observer->Update(view.get(), &moved);
  observer->Update(view.get(), &before);
  observer->Update(view.get(), &refresh);  // not the machine's
  observer->Update(other.get(), &after);   // another view's
  observer->Update(view.get(), &after);
  // std::to_string prints a double with six decimals, so 12.5 is logged as 12.500000. Five updates
  // give three entries: the refresh event and the one sent for the other view leave no trace.
  const std::vector<std::string> expected = {"viewport 12.500000 -3.000000", "before 1,2,30,40", "after 1,2,30,40"};
  EXPECT_EQ(MachineLog::calls, expected);
  FSMPedSetObserverHooks(former);
}

TEST(ViewerHelpersTest, FieldsAreFoundWithoutCaseAndReadOnlyWhenOfTheirType) {
  GDBDefn defs[3] = {};
  defs[0].pszName = const_cast<char*>("Name");
  defs[0].nType = GDB_FIELD_STRING;
  defs[1].pszName = const_cast<char*>("Colour");
  defs[1].nType = GDB_FIELD_INTEGER;
  defs[2].pszName = const_cast<char*>("Height");
  defs[2].nType = GDB_FIELD_DOUBLE;
  GDBLayer_t layer{};
  layer.nFields = 3;
  layer.pasFieldDefn = defs;
  GDBField record[3] = {};
  record[0].s = const_cast<char*>("Lake");
  record[1].i = 42;
  record[2].d = 7.0;
  GDBShape shape{};
  shape.pasRecord = record;

  // The name is stored as "Colour" at index 1, so the match must ignore case.
  EXPECT_EQ(FindFieldIndex(&layer, "colour"), 1);
  EXPECT_EQ(FindFieldIndex(&layer, "Missing"), -1);
  EXPECT_STREQ(GetStringField(&layer, &shape, 0), "Lake");
  EXPECT_EQ(GetStringField(&layer, &shape, 1), nullptr);  // an integer field
  EXPECT_EQ(GetStringField(&layer, &shape, -1), nullptr);
  EXPECT_EQ(GetNonNegativeIntField(&layer, &shape, 1), 42);
  EXPECT_EQ(GetNonNegativeIntField(&layer, &shape, -1), -1);
  // Index 7 lies past the layer's 3 fields and must be refused before the record array, which has
  // 3 entries, is read.
  EXPECT_EQ(GetNonNegativeIntField(&layer, &shape, 7), -1);
  // A stored negative number gives the same -1 as a field that is absent.
  record[1].i = -3;
  EXPECT_EQ(GetNonNegativeIntField(&layer, &shape, 1), -1);
}

TEST(ViewerHelpersTest, IntListGrowsByThirtyTwoAndFreesToNothing) {
  IntList list;
  IntListInit(&list);
  EXPECT_EQ(list.capacity, 32);
  // The first 32 values fill the starting capacity and the 33rd makes it grow once, to 64. That
  // last value is 32 * 3 = 96, which shows that adding after growth lands in the right slot.
  for (int i = 0; i < 33; ++i) IntListAdd(&list, i * 3);
  EXPECT_EQ(list.count, 33);
  EXPECT_EQ(list.capacity, 64);
  EXPECT_EQ(list.values[32], 96);
  IntListFree(&list);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.capacity, 0);
}

// The grey entries 184, 185 and 215 fit 8 * (index - 184), giving 0, 8 and 248, while 254 and 255
// do not follow that step.
TEST(ViewerHelpersTest, PaletteEntriesOfTheMapFileFormat) {
  const struct {
    int index;
    uint8_t r, g, b;
  } cases[] = {{0, 255, 255, 255}, {2, 255, 104, 0},     {8, 0, 122, 0},       {184, 0, 0, 0},
               {185, 8, 8, 8},     {215, 248, 248, 248}, {254, 215, 215, 215}, {255, 0, 0, 0}};
  for (const auto& c : cases) {
    const OMXColor2_t colour = PaletteColor(c.index);
    EXPECT_EQ(colour.space, OMX_RGB);
    EXPECT_EQ(colour.c.byte[0], c.r) << c.index;
    EXPECT_EQ(colour.c.byte[1], c.g) << c.index;
    EXPECT_EQ(colour.c.byte[2], c.b) << c.index;
  }
}

TEST(ViewerHelpersTest, TheTrimHolderIsOneInstanceWithItsStartingSettings) {
  TrimHolder* holder = TrimHolder::Instance();
  EXPECT_EQ(holder, TrimHolder::Instance());
  EXPECT_DOUBLE_EQ(holder->trim, 0.02);
  EXPECT_EQ(holder->tailTrim, 1);
  holder->SetTrim(0.05);
  EXPECT_DOUBLE_EQ(TrimHolder::Instance()->trim, 0.05);
  // The instance outlives this test, so the starting value is restored.
  holder->SetTrim(0.02);
}

}  // namespace

}  // namespace viewerhelpers_test
