/*
 * Checks the layout grid of a map: how its setters repair values and announce changes, how points
 * snap to it, how its marks thin out at small scales and how it is stored with the map. Drawing is
 * judged by pixels: GridPicture renders a grid through a ScaledConverter onto a one-bit memory
 * raster, and Near then looks for set bits. The tests that need a whole map open an EditingApp in
 * a fresh process, while the thinning test uses a grid of its own.
 */
#include "cv/editing/layoutgrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/omxrst/devices.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/viewer/tkvcursor.h"
#include "editingfixture.h"

namespace layoutgrid_test {
namespace {

using editingtest::EditingApp;

// Counts announcements. The counter is never reset, so expectations on it are running totals.
struct Modified {
  static inline int count = 0;
  static void CB(XOMEvent*) { ++count; }
};

// Paper units to raster pixels at a fixed scale, rows growing downwards.
struct ScaledConverter : ViewConverter {
  double scale;
  ScaledConverter(double scale, double height) : ViewConverter(0, 0, height, nullptr), scale(scale) {}
  int MapToRaster(double x, double y, double* rx, double* ry) override {
    *rx = x * scale;
    *ry = y * scale;
    return 1;
  }
};

// Draws the grid at `cell` pixels a cell on a bit raster; answers whether
// anything was drawn within a pixel of the device point.
struct GridPicture {
  static constexpr int kSize = 240;
  VDS_t* vds;
  // The index steps are computed before drawing because they settle which marks appear at this
  // cell size. The drawn area is kSize / cell units wide, so it fills the raster at any scale: 12
  // units at 20 pixels, 16 at 15.
  GridPicture(JGOLayoutGrid* grid, double cell) {
    RegisterOMXDevice();
    vds = OMXCreateVDS();
    EXPECT_EQ(OMXOpenDevice(vds, "MemoryBit", kSize, kSize, 1, nullptr), 1);
    vds->scaling = 0;
    ScaledConverter converter(cell, kSize);
    grid->ComputeIndexStepsForCell(cell, cell);
    grid->Draw(vds, 0, 0, kSize / cell, kSize / cell, &converter);
  }
  ~GridPicture() { OMXDestroyVDS(vds); }
  // A copy would destroy the same device a second time.
  GridPicture(const GridPicture&) = delete;
  GridPicture& operator=(const GridPicture&) = delete;
  bool Near(int x, int y) const {
    for (int yy = y - 1; yy <= y + 1; ++yy)
      for (int xx = x - 1; xx <= x + 1; ++xx) {
        // Points on the border, such as the origin mark in the bottom left corner, are judged by
        // the neighbours that exist.
        if (xx < 0 || yy < 0 || xx >= kSize || yy >= kSize) continue;
        // Pixels are packed eight to a byte, highest bit first, with rows following on without
        // padding since 240 divides by 8. Pixel (10, 1) is bit 250, found in byte 31 after a shift
        // by 5.
        const int64_t k = int64_t{yy} * kSize + xx;
        if ((vds->firstRow[k / 8] >> (7 - k % 8)) & 1) return true;
      }
    return false;
  }
};

TEST(LayoutGrid, SettersMendBadValuesAndOnlyAChangeIsAnnounced) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    EXPECT_EQ(HasLayoutGrid(app.map), 0);
    JGOLayoutGrid* grid = GetLayoutGrid(app.map);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(GetLayoutGrid(app.map), grid);
    EXPECT_EQ(HasLayoutGrid(app.map), 1);
    EXPECT_TRUE(grid->IsA("TYRNGraphObject"));
    EXPECT_EQ(IsLayoutGridVisible(app.map), 0);
    EXPECT_EQ(grid->GetStyle(), 1);
    grid->AddCallback(JGOModifiedEvent::Code, Modified::CB, EvImmediate, nullptr, nullptr);

    // These four calls announce nothing because each ends at the value already held: the bad ones
    // are mended to 1.0, 10 and style 1, and snapping is off to begin with.
    grid->SetSpacingX(-5, 1);
    grid->SetSubdivisionsY(0, 1);
    grid->SetStyle(0, 1);
    grid->SetSnapToGrid(0, 1);
    EXPECT_EQ(Modified::count, 0);
    EXPECT_DOUBLE_EQ(grid->GetSpacingX(), 1.0);
    EXPECT_EQ(grid->GetSubdivisionsY(), 10);
    EXPECT_EQ(grid->GetStyle(), 1);

    grid->SetSpacingX(10, 1);
    // The last argument 0 changes the value silently, so only the two calls around this one raise
    // the count to 2.
    grid->SetSpacingY(10, 0);
    grid->SetSnapToGrid(1, 1);
    EXPECT_EQ(Modified::count, 2);

    struct Case {
      double x, snapped;
    };
    // Halfway values move up, 15 to 20 and 25 to 30, while 14 and the y of 4 fall back.
    for (const Case& c : std::vector<Case>{{14, 10}, {15, 20}, {-14, 0}, {25, 30}}) {
      double x = c.x, y = 4;
      EXPECT_EQ(SnapToLayoutGrid(&x, &y, app.map), 1);
      EXPECT_DOUBLE_EQ(x, c.snapped) << c.x;
      EXPECT_DOUBLE_EQ(y, 0);
    }
    // The viewer cursor's grid seam answers the same grid.
    const TKVCursorHooks seams = TKVSetCursorHooks(nullptr);
    TKVSetCursorHooks(&seams);
    ASSERT_NE(seams.snappingGrid, nullptr);
    double sx = 0, sy = 0;
    EXPECT_EQ(seams.snappingGrid(app.map, &sx, &sy), 1);
    EXPECT_DOUBLE_EQ(sx, 10);

    grid->SetSnapToGrid(0, 0);
    double x = 14, y = 14;
    // With snapping off the answer is 0 and the point must come back untouched.
    EXPECT_EQ(SnapToLayoutGrid(&x, &y, app.map), 0);
    EXPECT_DOUBLE_EQ(x, 14);
    EXPECT_EQ(seams.snappingGrid(app.map, &sx, &sy), 0);
  });
}

TEST(LayoutGrid, ZoomedOutGridsThinTheirMarks) {
  JGOLayoutGrid grid(nullptr, "LayoutGrid");
  grid.SetDefaults();
  grid.ComputeIndexStepsForCell(1, 1);
  EXPECT_EQ(grid.GetIndexStepX(), 2);
  EXPECT_EQ(grid.GetShowMinor(), 0);
  // A cell that maps to no pixel at all thins to nothing but is no fault.
  grid.ComputeIndexStepsForCell(0, 0);
  EXPECT_GE(grid.GetIndexStepX(), 1 << 20);

  grid.SetSubdivisionsX(5, 0);
  grid.SetSubdivisionsY(5, 0);
  struct Case {
    int style;
    double cell;
    bool minor;
  };
  // With five subdivisions the index marks lie 75 pixels apart at 15 a cell and 100 at 20. Minor
  // marks may vanish at the smaller cell, but index marks must stay.
  for (const Case& c : std::vector<Case>{{1, 15, false}, {1, 20, true}, {2, 15, false}}) {
    grid.SetStyle(c.style, 0);
    GridPicture picture(&grid, c.cell);
    const int one = static_cast<int>(c.cell);
    const int bottom = GridPicture::kSize;
    // An index cross at the origin, a minor mark one cell in.
    EXPECT_TRUE(picture.Near(0, bottom - 1)) << c.style << " " << c.cell;
    EXPECT_EQ(picture.Near(one, bottom - one), c.minor) << c.style << " " << c.cell;
    EXPECT_TRUE(picture.Near(5 * one, bottom - 5 * one)) << c.style << " " << c.cell;
  }
  // Style 3 leaves even the origin blank, at a cell size where style 1 draws its minor marks too.
  grid.SetStyle(3, 0);
  GridPicture none(&grid, 20);
  EXPECT_FALSE(none.Near(0, GridPicture::kSize - 1));
}

TEST(LayoutGrid, StoredGridsComeBackMendedWithTheirMap) {
  IN_FRESH_PROCESS([] {
    EditingApp app;
    JGOLayoutGrid* grid = GetLayoutGrid(app.map);
    grid->SetSpacingX(2.5, 0);
    grid->SetColor(XOMColor(10, 20, 30), 0);
    grid->SetSnapToGrid(1, 0);
    grid->SetVisible(1, 0);

    PTNSubTree tree("InstanceInfo");
    ASSERT_EQ(grid->Serialize(&tree), 1);
    std::vector<std::string> keys;
    for (int i = 0; i < tree.GetChildren().GetCount(); ++i)
      keys.push_back(static_cast<XOMParseTreeNode*>(tree.GetChildren()[i])->GetName());
    // The order is compared as well as the names. Stored maps are read back by these keys, so
    // renaming one would cut off existing data.
    const std::vector<std::string> expected = {
        "GOPriority",       "GODisplayable",    "LGStyle",           "LGColorRed",        "LGColorGreen", "LGColorBlue",
        "LGHorGridSpacing", "LGVerGridSpacing", "LGHorIndexSpacing", "LGVerIndexSpacing", "LGSnapToGrid"};
    EXPECT_EQ(keys, expected);

    // A damaged tree: no green, no horizontal index spacing, zero spacings.
    PTNSubTree damaged("InstanceInfo");
    damaged.AddChild(new PTNInteger("LGColorRed", 200));
    damaged.AddChild(new PTNDouble("LGHorGridSpacing", 0));
    damaged.AddChild(new PTNDouble("LGVerGridSpacing", -3));
    damaged.AddChild(new PTNInteger("LGVerIndexSpacing", 0));
    JGOLayoutGrid read(nullptr, "Read");
    read.SetDefaults();
    // Differs from the usual 10, so the check below can tell a value kept for want of a key from
    // one reset to the default.
    read.SetSubdivisionsX(7, 0);
    ASSERT_EQ(read.Deserialize(&damaged), 1);
    EXPECT_EQ(read.GetColor().GetRed(), 200);
    EXPECT_EQ(read.GetColor().GetGreen(), 0);
    EXPECT_EQ(read.GetSubdivisionsX(), 7);
    // A stored 0 is present but unusable, so it ends as 10, unlike the absent horizontal key,
    // which leaves the 7 alone.
    EXPECT_EQ(read.GetSubdivisionsY(), 10);
    EXPECT_DOUBLE_EQ(read.GetSpacingX(), 1.0);
    EXPECT_DOUBLE_EQ(read.GetSpacingY(), 1.0);
    EXPECT_EQ(CreateJGOLayoutGrid(nullptr, "None", nullptr), nullptr);

    // The serialized tree belongs to the caller.
    std::unique_ptr<PTNSubTree> stored(app.map->SerializeTree());
    ASSERT_NE(stored, nullptr);
    auto* back = dynamic_cast<TYRNMap*>(GetTYRNRegistry()->RecreateSerializedObjects(stored.get(), app.project));
    ASSERT_NE(back, nullptr);
    // The grid travels as a child of the map and is found again by its name.
    auto* again = dynamic_cast<JGOLayoutGrid*>(back->GetNamedChild("LayoutGrid"));
    ASSERT_NE(again, nullptr);
    EXPECT_DOUBLE_EQ(again->GetSpacingX(), 2.5);
    EXPECT_EQ(again->GetColor().GetBlue(), 30);
    EXPECT_EQ(again->GetSnapToGrid(), 1);
    EXPECT_EQ(again->GetDisplayable(), 1);
    back->DestroyNow();
  });
}

}  // namespace
}  // namespace layoutgrid_test
