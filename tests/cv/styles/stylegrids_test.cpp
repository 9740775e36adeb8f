#include "cv/styles/stylegrids.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/stylepools.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/environment.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/repbuilders.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/rst.h"
#include "gearkit/gdidevice.h"
#include "guitestsupport.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxttable.h"

namespace stylegrids_test {

namespace {

std::string gEtc;

// The style system, the memory driver the previews draw their sample
// shapes with, and the devices they draw on.
void RegisterStyles() {
  static bool ready = (ALLRegister(), ARTInitSystem(), GDIRegisterDevices(), MRYRegister(), OMXInitFont(), true);
  (void)ready;
}

char* FindInEtc(const char*, const char* name) {
  if (!name) return nullptr;
  const std::string path = name[0] == '/' ? std::string(name) : gEtc + "/" + name;
  return access(path.c_str(), F_OK) == 0 ? strdup(path.c_str()) : nullptr;
}

// One symbol: its id and the shapes it is drawn with.
struct Symbol {
  int id;
  std::vector<std::vector<GDBVertex>> shapes;
};

// A square symbol of the side, centred on the origin.
Symbol Square(int id, double side) {
  const double h = side / 2;
  return {id, {{{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}}}};
}

// A new symbol file holding the symbols.
void WriteSymbols(const std::string& path, const std::vector<Symbol>& symbols) {
  ARTStyleList_t* list = ARTAllocStyleList();
  ASSERT_TRUE(ARTCreateSymbolDataSet(list, path.c_str(), GDB_FORMAT_NATIVE)) << path;
  GDBLayer_t* layer = ARTGetSymbolDataSet(list, 0)->layer;
  for (const Symbol& symbol : symbols) {
    std::vector<int32_t> ids;
    for (const std::vector<GDBVertex>& shape : symbol.shapes) {
      const int id = GDBCreateShape(layer, -1);
      GDBSetVertices(layer, id, static_cast<int>(shape.size()), shape.data());
      ids.push_back(id);
    }
    const std::string name = "Symbol " + std::to_string(symbol.id);
    EXPECT_TRUE(ARTSetSymbol(list, symbol.id, name.c_str(), ids.data(), static_cast<int>(ids.size())));
  }
  ARTDestroyStyleList(list);
}

// The headless screen with the native layer, so that windows are realized
// and pixmaps hold pixels, and an "etc" folder of the case's own holding
// the standard symbol files: three symbols in "terravane.sym", two in
// "hatches.sym".
struct Scene {
  Scene() {
    NWTestReset(1280, 1024, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    RegisterStyles();
    gEtc = dir.file("etc");
    mkdir(gEtc.c_str(), 0755);
    WriteSymbols(gEtc + "/terravane.sym", {Square(1, 2.0), Square(2, 4.0), Square(3, 1.0)});
    WriteSymbols(gEtc + "/hatches.sym", {Square(10, 1.0), Square(11, 1.0)});
    IMPOverrideFindFileFunc(FindInEtc);
    display = new WUXDisplay("Screen", wuxEnd);
    // The window stays up on a close request: the cases decide.
    window = new WUXWindow(display, "GridW", wuxXSize, 600, wuxYSize, 400, wuxPopdownWindow, 0, wuxEnd);
  }
  ~Scene() {
    if (window) window->DestroyNow();
    OwnDispatcher::Drain();
    delete display;
    IMPOverrideFindFileFunc(nullptr);
  }
  void Show() {
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    OwnDispatcher::Drain();
    NWTestPumpUntilIdle(1000);
  }

  OwnDispatcher dispatcher;
  TempDir dir;
  WUXDisplay* display = nullptr;
  WUXWindow* window = nullptr;
};

#define WITH_SCENE(...)  \
  IN_FRESH_PROCESS([&] { \
    Scene scene;         \
    __VA_ARGS__          \
  })

// A style table of point styles and raster styles, in that order.
RSTIndirect* Table(const char* name, int points, int rasters) {
  auto* table = new RSTIndirect(1, name, 0);
  const int group = table->CreateGroup(name, -1, 0);
  const OMXColor2_t black = OMXMakeRGB(0, 0, 0);
  ARTSymbolStruct_t none{-1, nullptr};
  for (int i = 0; i < points + rasters; ++i) {
    const int code = table->GetNewREPCodeIdInGroup(group);
    ARTStyle_t* style = i < points ? REPCreatePointSymbol("p", code, 0, 0, group, "", &black, 1.0, &none, 0.0)
                                   : REPCreateRasterFill("r", code, 0, 0, group, "", &black, 100.0);
    table->AddStyle(style, nullptr, 0);
  }
  return table;
}

// The pure red pixels of a rectangle of the window.
int RedPixels(NWHWND hwnd, const XOMRect& rect) {
  int red = 0;
  for (int y = rect.y; y < rect.y + rect.height; ++y)
    for (int x = rect.x; x < rect.x + rect.width; ++x)
      if ((NWTestWindowPixel(hwnd, x, y) & 0xFFFFFF) == 0xFF0000u) ++red;
  return red;
}

int Count(const XOMArray& list) { return list.GetCount(); }

// Counts the value changes a widget tells of.
struct Changes {
  int count = 0;
  static void CB(XOMEvent* event) { ++static_cast<Changes*>(event->GetUserData())->count; }
};

}  // namespace

TEST(StyleKindMatches, TheMaskBitOfTheStylesKindDecides) {
  RegisterStyles();
  const OMXColor2_t black = OMXMakeRGB(0, 0, 0);
  ARTSymbolStruct_t none{-1, nullptr};
  ARTStyle_t* point = REPCreatePointSymbol("p", 1, 0, 0, 0, "", &black, 1.0, &none, 0.0);
  ARTStyle_t* area = REPCreatePolygonFill("a", 2, 0, 0, 0, "", &black, 100.0);
  ARTStyle_t* raster = REPCreateRasterFill("r", 3, 0, 0, 0, "", &black, 100.0);
  struct Case {
    int mask;
    const ARTStyle_t* style;
    int expected;
  };
  const Case cases[] = {{1, point, 1},   {2, point, 0},   {31, point, 1}, {4, area, 1},    {3, area, 0},
                        {16, raster, 1}, {15, raster, 0}, {0, area, 0},   {31, nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(StyleKindMatches(c.mask, c.style) != 0, c.expected != 0) << c.mask;
  for (ARTStyle_t* style : {point, area, raster}) ARTDestroyStyle(style);
}

// Without resources only "terravane.sym" is linked; with resources the
// flags default to all three kinds, and a source table's copy of a
// standard file comes only once.
TEST(SymbolGridArea, TheFlagsChooseTheSymbolFiles) {
  WITH_SCENE({
    const std::string extra = scene.dir.file("extra.sym");
    WriteSymbols(extra, {Square(20, 1.0)});
    RSTIndirect* source = Table("Source", 1, 0);
    source->LinkSymbolDataSet(extra.c_str());
    source->LinkSymbolDataSet((gEtc + "/hatches.sym").c_str());
    struct Case {
      int withResources;
      int flags;  // -1: not given
      std::vector<std::string> files;
      int rows;
    };
    const Case cases[] = {
        {0, -1, {gEtc + "/terravane.sym"}, 1},
        {1, -1, {gEtc + "/terravane.sym", gEtc + "/hatches.sym", extra}, 1},
        {1, 2, {gEtc + "/hatches.sym"}, 1},
        {1, 4, {extra}, 1},
    };
    for (const Case& c : cases) {
      SymbolGridArea* grid = nullptr;
      if (!c.withResources)
        grid = new SymbolGridArea(scene.window, "SymbolsA");
      else if (c.flags < 0)
        grid = new SymbolGridArea(scene.window, "SymbolsA", SymbolGridResSourceRST, source, wuxEnd);
      else
        grid = new SymbolGridArea(scene.window, "SymbolsA", SymbolGridResSourceRST, source, SymbolGridResSymbolFiles,
                                  c.flags, wuxEnd);
      std::vector<std::string> linked;
      for (int i = 0; i < grid->GetWorkingRST()->GetNumberOfSymbolFiles(); ++i)
        linked.push_back(grid->GetWorkingRST()->GetSymbolFileName(i));
      EXPECT_EQ(linked, c.files) << c.flags;
      EXPECT_EQ(grid->GetTable()->GetColumns(), 10);
      EXPECT_EQ(grid->GetTable()->GetRows(), c.rows);
      EXPECT_STREQ(grid->GetClassName(), "WUXArea");
      grid->DestroyNow();
    }
    source->DestroyNow();
  });
}

// Popping up fills a cell per symbol. A symbol's preview fills 25.6 of its
// picture with its larger side; one of a single point (no width, no
// height) is drawn at 1.0. A click on a cell selects it, shows a red frame
// round it and names its symbol; a click on an empty cell keeps the
// selection.
TEST(SymbolGridArea, PopupFillsTheCellsAndAClickSelectsASymbol) {
  WITH_SCENE({
    const std::string dots = scene.dir.file("dots.sym");
    WriteSymbols(dots, {{7, {{{0, 0, 0}}}}});
    RSTIndirect* source = Table("Source", 1, 0);
    source->LinkSymbolDataSet(dots.c_str());
    auto* grid = new SymbolGridArea(scene.window, "SymbolsA", SymbolGridResSourceRST, source, SymbolGridResSymbolFiles,
                                    5, wuxEnd);
    Changes changes;
    grid->AddCallback(WUXValueChangedEvent::Code, Changes::CB, EvImmediate, nullptr, &changes);
    scene.Show();
    EXPECT_EQ(grid->GetSelectedStyle(4, 0), nullptr) << "four symbols: the fifth cell is empty";

    struct Case {
      int column;
      double scale;
      int symbol;
    };
    // Symbols are made at size 5: a square of side 2 is 10 across.
    const Case cases[] = {{0, 25.6 / 10, 1}, {1, 25.6 / 20, 2}, {2, 25.6 / 5, 3}, {3, 1.0, 7}};
    for (const Case& c : cases) {
      SymbolGridCellRecord* record = grid->GetCellRecord(c.column, 0);
      ASSERT_NE(record, nullptr) << c.column;
      EXPECT_EQ(record->rst, nullptr);
      EXPECT_EQ(record->table, grid->GetTable());
      double scale = 0;
      ASSERT_EQ(ARTGetStyleParam(record->style, 0, ART_PARAM_SCALE, &scale), 0);
      EXPECT_NEAR(scale, c.scale, 1e-9) << c.column;
      EXPECT_NE(grid->GetTable()->GetCellValue(c.column, 0, wuxImage), nullptr);
    }

    grid->SelectCell(1, 0);
    EXPECT_EQ(grid->GetSelectedSymbol(), 2);
    EXPECT_EQ(changes.count, 1);
    grid->SelectCell(1, 0);
    EXPECT_EQ(changes.count, 1) << "the selected cell again changes nothing";
    grid->SelectCell(6, 0);
    int column = -1, row = -1;
    grid->GetSelectedCell(&column, &row);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(grid->GetSelectedSymbol(), 2);

    // A person clicks the third cell and sees its frame.
    YXTTable* table = grid->GetTable();
    auto* hwnd = static_cast<NWHWND>(table->GetPixmap()->GetNTVElement());
    ASSERT_NE(hwnd, nullptr);
    XOMRect cell;
    ASSERT_TRUE(table->GetCellRect(2, 0, &cell));
    NWPoint at{cell.x + cell.width / 2, cell.y + cell.height / 2};
    ASSERT_TRUE(NWClientToScreen(hwnd, &at));
    NWTestClick(at.x, at.y);
    NWTestPumpUntilIdle(1000);
    OwnDispatcher::Drain();
    NWTestPumpUntilIdle(1000);
    EXPECT_EQ(grid->GetSelectedSymbol(), 3);
    EXPECT_GT(RedPixels(hwnd, cell), 0);
    XOMRect first;
    ASSERT_TRUE(table->GetCellRect(0, 0, &first));
    EXPECT_EQ(RedPixels(hwnd, first), 0);
    source->DestroyNow();
  });
}

// The rows follow the passing styles, ten to a row and at least five: a
// mask of 16 passes only the raster styles of the listed tables but every
// style of the unfiltered ones.
TEST(StyleGridArea, TheRowsFollowThePassingStyles) {
  WITH_SCENE({
    auto* grid = new StyleGridArea(scene.window, "StyleChooserTable");
    EXPECT_EQ(grid->GetKindMask(), 31);
    EXPECT_EQ(grid->GetTable()->GetRows(), 5);
    scene.Show();
    struct Case {
      int points, rasters, unfiltered, mask;
      int count, rows;
    };
    const Case cases[] = {{23, 0, 0, 31, 23, 5}, {61, 0, 0, 31, 61, 7}, {3, 2, 4, 16, 6, 5}, {30, 0, 31, 1, 61, 7}};
    for (const Case& c : cases) {
      RSTIndirect* listed = Table("Listed", c.points, c.rasters);
      RSTIndirect* all = Table("All", c.unfiltered, 0);
      RSTAbstract* list[] = {listed, nullptr};
      RSTAbstract* second[] = {all, nullptr};
      grid->SetKindMask(c.mask);
      grid->AddTables(list);
      grid->AddUnfilteredTables(second);
      OwnDispatcher::Drain();
      EXPECT_EQ(grid->GetCount(), c.count) << c.points;
      EXPECT_EQ(grid->GetTable()->GetColumns(), 10);
      EXPECT_EQ(grid->GetTable()->GetRows(), c.rows) << c.points;
      ASSERT_NE(grid->GetCellRecord((c.count - 1) % 10, (c.count - 1) / 10), nullptr);
      EXPECT_EQ(grid->GetCellRecord(c.count % 10, c.count / 10), nullptr);
      EXPECT_EQ(grid->GetCellRecord(0, 0)->rst, listed);
      EXPECT_EQ(grid->GetCellRecord((c.count - 1) % 10, (c.count - 1) / 10)->rst, c.unfiltered ? all : listed);
      grid->RemoveAllTables();
      EXPECT_EQ(grid->GetCount(), 0);
      EXPECT_EQ(grid->GetCellRecord(0, 0), nullptr);
      listed->DestroyNow();
      all->DestroyNow();
    }
  });
}

// The current style's cell is highlighted and scrolled into view; Clear
// Highlight takes the highlight away.
TEST(StyleGridArea, TheCurrentStylesCellIsHighlightedAndShown) {
  WITH_SCENE({
    auto* grid = new StyleGridArea(scene.window, "StyleChooserTable");
    grid->Resize(400, 200);
    scene.Show();
    RSTIndirect* table = Table("Points", 80, 0);
    RSTAbstract* list[] = {table, nullptr};
    Changes changes;
    grid->AddCallback(WUXValueChangedEvent::Code, Changes::CB, EvImmediate, nullptr, &changes);
    struct Case {
      int index;
      int column, row;
    };
    for (const Case& c : {Case{2, 2, 0}, Case{75, 5, 7}}) {
      ARTStyle_t* style = table->GetFirstStyle();
      for (int i = 0; i < c.index; ++i) style = table->GetNextStyle(style);
      grid->SetCurrentStyle(style);
      grid->SetCurrentStyle(style);
      if (c.index == 2) grid->AddTables(list);
      grid->GetTable()->RemoveHighlight(-32768, -32768, 1, 1, 0);
      grid->Fill();
      EXPECT_EQ(grid->GetTable()->IsHighlighted(c.column, c.row), 1) << c.index;
      EXPECT_EQ(grid->GetCellRecord(c.column, c.row)->style->id, style->id);
      const int first = grid->GetTable()->GetStartY();
      EXPECT_LE(first, c.row);
      EXPECT_GT(first + grid->GetTable()->GetNumRowsShowing(), c.row) << c.index;
    }
    EXPECT_EQ(changes.count, 2) << "setting the same style again tells nothing";
    grid->ClearHighlight();
    EXPECT_EQ(grid->GetTable()->IsHighlighted(5, 7), 0);
    OwnDispatcher::Drain();
    grid->RemoveAllTables();
    table->DestroyNow();
  });
}

// A realized grid wide enough for 14 cells and one and a half scroll-bar
// widths takes 14 columns and 5 rows.
TEST(StyleGridArea, AWideGridTakesMoreColumns) {
  WITH_SCENE({
    // The sizes of cells, scroll bar and frames, from a grid of the default
    // width.
    auto* probe = new StyleGridArea(scene.window, "ProbeA");
    YXTTable* probed = probe->GetTable();
    const int bar = probed->GetVerticalScrollBar() ? probed->GetVerticalScrollBar()->GetXSize() : 0;
    const int width = 14 * probed->GetCellWidth(0) + bar * 3 / 2 + 2 + (probed->GetXSize() - probed->GetClientXSize()) +
                      (probe->GetXSize() - probe->GetClientXSize());
    probe->DestroyNow();
    auto* grid = new StyleGridArea(scene.window, "StyleChooserTable", wuxXSize, width, wuxYSize, 200, wuxEnd);
    YXTTable* table = grid->GetTable();
    scene.Show();
    EXPECT_EQ(table->GetColumns(), 14);
    EXPECT_EQ(table->GetRows(), 5);
  });
}

// A fill hands the toolkit its messages once per table; when one of them
// destroys the grid, or one of its tables, the fill stops there and
// touches nothing that went (the address sanitizer watches). A table that
// went leaves the lists, and the refill shows the others.
TEST(StyleGridArea, AFillStopsWhenTheGridOrATableGoesMeanwhile) {
  WITH_SCENE({
    for (const int destroyGrid : {1, 0}) {
      auto* grid = new StyleGridArea(scene.window, "StyleChooserTable");
      scene.Show();
      RSTIndirect* first = Table("First", 12, 0);
      RSTIndirect* second = Table("Second", 7, 0);
      RSTAbstract* list[] = {first, second, nullptr};
      grid->AddTables(list);
      OwnDispatcher::Drain();
      ASSERT_EQ(grid->GetCount(), 19);

      struct Closing {
        StyleGridArea* grid;
        RSTIndirect* table;
        int destroyGrid;
        int gridGone = 0;
      } closing{grid, first, destroyGrid};
      grid->AddCallback(
          WObjectDestroyEvent::Code, [](XOMEvent* event) { static_cast<Closing*>(event->GetUserData())->gridGone = 1; },
          EvImmediate, nullptr, &closing);
      // A close request waits in the toolkit's queue; its handler runs
      // inside the fill.
      scene.window->AddCallback(
          WUXCloseRequestEvent::Code,
          [](XOMEvent* event) {
            auto* c = static_cast<Closing*>(event->GetUserData());
            if (c->destroyGrid && c->grid) {
              c->grid->DestroyNow();
              c->grid = nullptr;
            } else if (c->table) {
              c->table->DestroyNow();
              c->table = nullptr;
            }
          },
          EvImmediate, nullptr, &closing);
      NWPostMessage(static_cast<NWHWND>(scene.window->GetNTVElement()), NW_WM_CLOSE, 0, 0);
      grid->Fill();
      scene.window->RemoveCallback(WUXCloseRequestEvent::Code, nullptr, EvAny, nullptr, &closing);
      OwnDispatcher::Drain();
      if (destroyGrid) {
        EXPECT_EQ(closing.gridGone, 1);
        first->DestroyNow();
      } else {
        EXPECT_EQ(closing.table, nullptr);
        EXPECT_EQ(closing.gridGone, 0);
        EXPECT_EQ(Count(grid->GetTables()), 1);
        EXPECT_EQ(grid->GetTables()[0], second);
        EXPECT_EQ(grid->GetCount(), 7);
        EXPECT_EQ(grid->GetCellRecord(0, 0)->rst, second);
        grid->DestroyNow();
      }
      second->DestroyNow();
    }
  });
}

}  // namespace stylegrids_test
