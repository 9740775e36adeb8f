#include <gtest/gtest.h>

#include <cstring>

#include "base/xom/color.h"
#include "wux/image.h"
#include "wux/resources.h"
#include "wux/yxt/yxtcellmatrix.h"
#include "wux/yxt/yxtresources.h"

namespace yxtcellmatrix_test {

namespace {

class Matrix : public YXTCellMatrix {
 public:
  void DimensionsHaveChanged() override { ++changes; }
  int changes = 0;
};

TEST(YXTCellMatrix, SizesWidthsAndHiddenColumns) {
  Matrix m;
  m.SetSize(5, 4);
  EXPECT_EQ(m.changes, 1);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(m.GetCellWidth(i), 1 + 10 + 2 + 3) << i;
    EXPECT_EQ(m.GetCellHeight(i < 4 ? i : 0), 16);
  }
  EXPECT_EQ(m.GetColumnWidths(), nullptr);
  m.SetContentWidth(2, 40);
  ASSERT_NE(m.GetColumnWidths(), nullptr);
  const int want[5] = {-1, -1, 40, -1, -1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.GetColumnWidths()[i], want[i]) << i;
  EXPECT_EQ(m.GetContentWidth(3), 10);
  EXPECT_EQ(m.GetContentWidth(2), 40);
  EXPECT_EQ(m.changes, 2);
  m.SetContentWidth(2, 40);  // unchanged: no hook
  EXPECT_EQ(m.changes, 2);
  // Growing keeps the widths and gives the new column the default.
  m.SetSize(6, 4);
  EXPECT_EQ(m.GetColumnWidths()[2], 40);
  EXPECT_EQ(m.GetColumnWidths()[5], -1);
  // The outer width loses the borders and margins, never below 0.
  m.SetWidth(1, 30);
  EXPECT_EQ(m.GetContentWidth(1), 30 - 2 - 1 - 3);
  m.SetWidth(1, 2);
  EXPECT_EQ(m.GetCellWidth(1), 0);
  EXPECT_EQ(m.GetMinimumWidth(), 1);

  EXPECT_EQ(m.SetColumnVisible(3, 0), 1);
  EXPECT_EQ(m.SetColumnVisible(6, 0), 0);
  EXPECT_EQ(m.GetCellWidth(3), 0);
  int c = -9, r = -9;
  m.GetNextCell(WUXDirRight, 2, 0, &c, &r, 1);
  EXPECT_EQ(c, 4);
  EXPECT_EQ(r, 0);
}

TEST(YXTCellMatrix, WalkingWrapsOnlyForSingleSteps) {
  Matrix m;
  m.SetSize(3, 4);
  m.SetColumnVisible(0, 0);
  struct Case {
    int direction, column, row, count, wantColumn, wantRow;
  } cases[] = {
      {WUXDirRight, 2, 3, 1, 1, 0},  // last cell of the last row: first visible of row 0
      {WUXDirDown, 1, 2, 5, 1, 3},   // stops at the last row
      {WUXDirUp, 1, 0, 1, 2, 3},     // column 0 hidden: on to the last column
      {WUXDirLeft, 1, 1, 1, 2, 0},   // previous row's last column
      {WUXDirDown, 2, 3, 1, 1, 0},   // next column after the last is 0 (hidden), then 1
      {WUXDirLeft, 1, 2, 3, 1, 2},   // not enough cells: stays at the last one found
  };
  for (const Case& k : cases) {
    int c = -9, r = -9;
    m.GetNextCell(k.direction, k.column, k.row, &c, &r, k.count);
    EXPECT_EQ(c, k.wantColumn) << k.direction << " " << k.column << "," << k.row;
    EXPECT_EQ(r, k.wantRow) << k.direction << " " << k.column << "," << k.row;
  }
  int c = 0, r = 0;
  m.GetFirstCell(&c, &r);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 0);
  m.GetLastCell(&c, &r);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(r, 3);
  // Nothing else visible: the walk comes back and leaves the start.
  Matrix one;
  one.SetSize(1, 1);
  one.GetNextCell(WUXDirRight, 0, 0, &c, &r, 1);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(r, 0);
}

TEST(YXTCellMatrix, ResourceKeysChangeTheGeometryOnce) {
  YXTRegisterResources();
  Matrix m;
  WUXResList list(YXTResColumns, 4, YXTResRows, 2, YXTResCellWidth, 20, YXTResLeftBorder, 2, wuxEnd);
  list.AddInt(YXTResColumn, 1);
  list.AddInt(YXTResColumnWidth, 7);
  m.SetValues(list);
  EXPECT_EQ(m.GetColumns(), 4);
  EXPECT_EQ(m.GetRows(), 2);
  EXPECT_EQ(m.GetContentWidth(0), 20);
  EXPECT_EQ(m.GetContentWidth(-1), 20);
  EXPECT_EQ(m.GetContentWidth(1), 7);
  EXPECT_EQ(m.GetCellWidth(0), 2 + 20 + 2 + 3);
  EXPECT_EQ(m.changes, 2);  // the column width, then the keys once
}

TEST(YXTCellData, WindowOffsetResizeAndDefaults) {
  YXTCellData store;
  EXPECT_EQ(store.GetYXTCell(0, 0), nullptr);
  store.GetDefaultCell()->justification = 2;
  store.GetDefaultCell()->editable = 1;
  store.SetRect(XOMRect(3, 4, 2, 2));
  YXTCell_t* cell = store.GetYXTCell(4, 5);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->justification, 2);
  EXPECT_EQ(store.GetYXTCell(5, 5), nullptr);
  EXPECT_EQ(store.GetYXTCell(2, 4), nullptr);
  cell->text = strdup("kept");
  store.Resize(2, 2);  // same size: the cells stay
  EXPECT_STREQ(store.GetYXTCell(4, 5)->text, "kept");
  store.Resize(3, 3);  // the cell keeps its place, new cells get defaults
  EXPECT_STREQ(store.GetYXTCell(4, 5)->text, "kept");
  EXPECT_EQ(store.GetYXTCell(5, 6)->editable, 1);
  EXPECT_EQ(store.GetCapacity(), 9);
  store.SetOffset(0, 0);  // zeroed, not defaulted
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const YXTCell_t* z = store.GetYXTCell(c, r);
      ASSERT_NE(z, nullptr);
      EXPECT_EQ(z->justification, 0);
      EXPECT_EQ(z->editable, 0);
      EXPECT_EQ(z->text, nullptr);
    }
  store.Empty();
  EXPECT_EQ(store.GetWindow().x, -100);
  EXPECT_EQ(store.GetCapacity(), 0);
}

TEST(YXTCellData, KeysAreCopiedAndAnImageAloneSetsTopLeft) {
  YXTRegisterResources();
  YXTCell_t cell{};
  WUXImage image(4, 4, XOMColor(1, 2, 3));
  EXPECT_EQ(YXTCellData::ApplyResources(WUXResList(wuxImage, &image, wuxEnd), &cell, 0), 1);
  EXPECT_EQ(cell.justification, WUXJTopLeft);
  ASSERT_NE(cell.image, nullptr);
  EXPECT_NE(cell.image, &image);
  XOMColor red(255, 0, 0);
  char text[] = "abc";
  YXTCellData::ApplyResources(WUXResList(wuxText, text, wuxForeground, &red, wuxJustify, 1, wuxEnd), &cell, 0);
  text[0] = 'X';
  EXPECT_STREQ(cell.text, "abc");
  EXPECT_NE(cell.foreground, &red);
  EXPECT_EQ(cell.justification, 1);
  EXPECT_EQ(YXTCellData::ApplyResources(WUXResList(wuxMax, 3, wuxEnd), &cell, 0), 0);

  // Taking over leaves nothing the source lacks.
  YXTCell_t other{};
  other.text = strdup("old");
  YXTCell_t bare{};
  bare.font = 3;
  YXTCellData::TakeOver(&bare, &other);
  EXPECT_EQ(other.text, nullptr);
  EXPECT_EQ(other.font, 3);
  YXTCellData::ApplyCell(&cell, &other);
  EXPECT_STREQ(other.text, "abc");
  EXPECT_NE(other.text, cell.text);
  EXPECT_NE(other.image, cell.image);
  YXTCellData::ClearYXTCell(&cell);
  YXTCellData::ClearYXTCell(&other);
}

}  // namespace

}  // namespace yxtcellmatrix_test
