// The object mapper grid on the headless screen: a new mapping unmarks its
// column's previous object, linked mode marks one object in every column,
// a mapping set to the state it has announces nothing, new targets are
// black, and the names column takes no click and fits its longest text.
#include "cv/styles/objectmapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnobject.h"
#include "base/xom/color.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtcell.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace objectmapper_test {
namespace {

// Every test builds its own Scene: a native-layer screen, a window and a mapper with three layers
// as rows and three targets as columns. Tests change the marks through SetMapping or through
// Click, which sends a press to the table's pixmap, then read the outcome back through Marks and
// the announced counter. The names column comes after the targets, so it is column 3 here and
// moves right when a target is added.
struct Scene {
  WUXDisplay* display = nullptr;
  WUXWindow* window = nullptr;
  TYRNObject owner{nullptr, "Owner"};
  std::vector<std::unique_ptr<TYRNObject>> layers;
  TYRNObjectMapper* mapper = nullptr;
  int announced = 0;

  Scene() {
    NWTestReset(1280, 1024, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    display = new WUXDisplay("Screen", wuxEnd);
    window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxXSize, 400, wuxYSize, 300, wuxEnd);
    mapper = new TYRNObjectMapper(&owner, window, 250, 180, "Image Layers");
    mapper->GetTable()->Resize(380, 280);
    mapper->SetTargets("Red|Green|Blue");
    XOMArray objects;
    StringList names = nullptr;
    for (const char* name : {"1 [8U] first", "2 [8U] a much longer description of the second", "3 [8U] third"}) {
      layers.push_back(std::make_unique<TYRNObject>(nullptr, name));
      // The array holds plain pointers while layers owns the objects. Growing the vector moves
      // only the owning pointers, so the addresses given to the mapper stay valid. Objects and
      // names are filled in step, which makes Layer(i) the object of row i.
      objects.Add(layers.back().get());
      names = AddStringToList(names, name);
    }
    mapper->SetObjects(&objects, names);
    // Registered after the targets and objects are set, so announced counts only what a test does
    // itself. The immediate callback lets a test read the counter straight after a call, without
    // pumping events.
    mapper->AddCallback(
        JDataMappingEvent::Code, [](XOMEvent* e) { ++static_cast<Scene*>(e->GetUserData())->announced; }, EvImmediate,
        nullptr, this);
  }
  ~Scene() {
    // The mapper goes first, while the window, the owner and the layers it was given still exist;
    // the members are destroyed only after this body.
    mapper->DestroyNow();
    window->DestroyNow();
  }
  TYRNObject* Layer(int i) const { return layers[static_cast<size_t>(i)].get(); }
  // Which row each target column marks, -1 for none.
  std::vector<int> Marks() const {
    std::vector<int> rows;
    for (const char* target : {"Red", "Green", "Blue"}) {
      // The result keeps the order Red, Green, Blue, so {2, -1, -1} means that Red marks the third
      // layer and the other two columns mark nothing.
      TYRNObject* mapped = mapper->GetMappedObject(target);
      rows.push_back(mapped ? mapper->IndexOfObject(mapped) : -1);
    }
    return rows;
  }
  // A press in the middle of a cell, as the grid's pixmap receives it.
  void Click(int column, int row) {
    YXTTable* table = mapper->GetTable();
    XOMRect cell;
    // A failed assertion here leaves only Click, not the calling test, which then goes on without
    // a press having been sent.
    ASSERT_TRUE(table->GetCellRect(column, row, &cell));
    auto* press = new WUXButtonPressEvent(table->GetPixmap());
    press->x = cell.x + cell.width / 2;
    press->y = cell.y + cell.height / 2;
    table->GetPixmap()->SendEvent(press);
  }
};

TEST(ObjectMapper, ANewMappingMovesTheColumnsMarkAndAnnouncesOnlyChanges) {
  Scene s;
  EXPECT_EQ(s.mapper->SetMapping(s.Layer(0), "red", 1), 1) << "target names match without case";
  EXPECT_EQ(s.announced, 1);
  // Moving Red from row 0 to row 2 counts as one change and one announcement, not as an unmark
  // plus a mark.
  EXPECT_EQ(s.mapper->SetMapping(s.Layer(2), "Red", 1), 1);
  EXPECT_EQ(s.Marks(), (std::vector<int>{2, -1, -1})) << "the previous object is unmarked first";
  EXPECT_EQ(s.mapper->SetMapping(s.Layer(2), "Red", 1), 0) << "already mapped";
  EXPECT_EQ(s.mapper->SetMapping(s.Layer(1), "Red", 0), 0) << "already unmapped";
  EXPECT_EQ(s.announced, 2);
  EXPECT_EQ(s.mapper->SetMapping(s.Layer(1), "Green", 1), 1);
  EXPECT_EQ(s.Marks(), (std::vector<int>{2, 1, -1})) << "columns are independent";
  // The mark of a cell is its target's colour, drawn as the colour is now.
  EXPECT_NE(s.mapper->GetMapping(s.Layer(2), "Red"), nullptr);
  EXPECT_EQ(s.mapper->GetMapping(s.Layer(0), "Red"), nullptr);
  // Only Red and Green hold a mark at this point, yet the answer is 3, so it is not the number of
  // marks removed.
  EXPECT_EQ(s.mapper->ClearAll(), 3);
  EXPECT_EQ(s.Marks(), (std::vector<int>{-1, -1, -1}));
}

TEST(ObjectMapper, LinkedModeMarksOneObjectInEveryColumn) {
  Scene s;
  s.mapper->SetMapping(s.Layer(0), "Blue", 1);
  s.mapper->SetLinked(1);
  s.Click(1, 2);
  EXPECT_EQ(s.Marks(), (std::vector<int>{2, 2, 2})) << "a click on any target column maps all";
  // The Blue mapping accounts for one announcement, which leaves a single one for linking and the
  // click together, although the click changes all three columns.
  EXPECT_EQ(s.announced, 2);
}

TEST(ObjectMapper, ClicksMoveMappingsButNeverRemoveOneAndTheNamesColumnTakesNone) {
  Scene s;
  s.Click(0, 1);
  EXPECT_EQ(s.Marks(), (std::vector<int>{1, -1, -1}));
  s.Click(0, 1);
  EXPECT_EQ(s.Marks(), (std::vector<int>{1, -1, -1})) << "a click on a marked cell keeps it";
  s.Click(3, 0);
  EXPECT_EQ(s.Marks(), (std::vector<int>{1, -1, -1})) << "the names column is no target";
  EXPECT_EQ(s.announced, 1);
  s.mapper->EnableClicks(0);
  // Row 2 is unmarked, so a click that still worked would show up as {2, -1, -1}.
  s.Click(0, 2);
  EXPECT_EQ(s.Marks(), (std::vector<int>{1, -1, -1})) << "clicks off";
}

TEST(ObjectMapper, NewTargetsAreBlackAndColumnsFitTheirTexts) {
  Scene s;
  s.mapper->SetTargetColor("Green", XOMColor(0, 255, 0));
  s.mapper->SetMapping(s.Layer(0), "Green", 1);
  // This pointer is read again after SetTargets below, so the second check relies on the mapper
  // rewriting the colour in place and not replacing the object.
  const auto* colour = static_cast<const XOMColor*>(s.mapper->GetMapping(s.Layer(0), "Green"));
  ASSERT_NE(colour, nullptr);
  EXPECT_TRUE(*colour == XOMColor(0, 255, 0));
  s.mapper->SetTargets("Red|Green|Blue|Alpha");
  EXPECT_TRUE(*colour == XOMColor(0, 0, 0)) << "set targets makes every colour black";
  YXTTable* table = s.mapper->GetTable();
  // Four targets plus the names column, which has therefore moved from index 3 to index 4.
  ASSERT_EQ(table->GetColumns(), 5);
  int longest = 0, height = 0;
  WUXStringSize(table, "2 [8U] a much longer description of the second", &longest, &height, 0);
  int red = 0;
  WUXStringSize(table, "Red", &red, &height, 0);
  XOMRect names, first;
  ASSERT_TRUE(table->GetCellRect(4, 0, &names));
  ASSERT_TRUE(table->GetCellRect(0, 0, &first));
  EXPECT_GE(names.width, longest) << "the names column fits the longest description";
  // Widths are fitted column by column: the long description must not widen a target column, which
  // only has to hold its own title.
  EXPECT_LT(first.width, longest);
  EXPECT_GE(first.width, red);
  s.mapper->SetTargetColor("Purple", XOMColor(1, 2, 3));  // unknown: ignored
  EXPECT_EQ(s.mapper->IndexOfTarget("alpha"), 3);
  EXPECT_EQ(s.mapper->IndexOfTarget("Purple"), -1);
}

}  // namespace
}  // namespace objectmapper_test
