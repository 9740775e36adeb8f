// The report list view: columns and subitem texts, selection by clicks
// with Ctrl and Shift, what its parent is told and what the rows show.
#include <string>
#include <vector>

#include "nwfixture.h"
#include "platform/nw/nwlistview.h"

namespace listview_test {

namespace {

using ListViewTest = NwTest;

// Converts a colour with red in the low byte to the screen's order with red on top: 0x0000FF
// becomes 0xFF0000.
uint32_t Pixel(NWCOLORREF c) { return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff); }

}  // namespace

// Builds a list of four rows and two columns, then runs one chain of clicks in which each step
// starts from the selection the last one left.
TEST_F(ListViewTest, ReportRowsSelectByClicksAndShowTheirTexts) {
  NWHWND w = TopLevel(0, 0, 400, 300, NW_WS_POPUP | NW_WS_VISIBLE);
  NWHWND list = Child(w, NW_WC_LISTVIEW, "", NW_LVS_REPORT | NW_LVS_SHOWSELALWAYS, 10, 10, 300, 200, 5);
  ASSERT_NE(list, nullptr);
  NWLVColumn name{0, 120, "Name"}, size{0, 80, "Size"};
  EXPECT_EQ(NWSendMessage(list, NW_LVM_INSERTCOLUMN, 0, (NWLPARAM)&name), 0);
  EXPECT_EQ(NWSendMessage(list, NW_LVM_INSERTCOLUMN, 1, (NWLPARAM)&size), 1);
  const char* rows[][2] = {{"a.img", "10 KB"}, {"b.img", "20 KB"}, {"c.img", "30 KB"}, {"d.img", "40 KB"}};
  for (int i = 0; i < 4; ++i) {
    // The text field is not const, hence the cast; the row's text goes in first and its second
    // column is set by a separate message.
    NWLVItem it{NW_LVIF_TEXT | NW_LVIF_PARAM, i, 0, 0, 0, const_cast<char*>(rows[i][0]), 0, 100 + i};
    EXPECT_EQ(NWSendMessage(list, NW_LVM_INSERTITEM, 0, (NWLPARAM)&it), i);
    NWLVItem sub{NW_LVIF_TEXT, i, 1, 0, 0, const_cast<char*>(rows[i][1]), 0, 0};
    EXPECT_EQ(NWSendMessage(list, NW_LVM_SETITEM, 0, (NWLPARAM)&sub), 1);
  }
  EXPECT_EQ(NWSendMessage(list, NW_LVM_GETITEMCOUNT, 0, 0), 4);
  char buf[8];
  NWLVItem get{0, 0, 1, 0, 0, buf, (int)sizeof buf, 0};
  // The row travels in the message and the column in the structure. The answer is the length, 5,
  // which with its ending zero fits the 8 bytes.
  EXPECT_EQ(NWSendMessage(list, NW_LVM_GETITEMTEXT, 2, (NWLPARAM)&get), 5);
  EXPECT_STREQ(buf, "30 KB");
  NWTestPumpUntilIdle(1000);

  // Being static, the vector can be used by the handler without a capture, but it outlives the
  // test and so has to be cleared.
  static std::vector<int> told;
  told.clear();
  handler = [](NWHWND, uint32_t m, NWWPARAM, NWLPARAM l, NWLRESULT*) {
    auto* nm = reinterpret_cast<const NWNMListView*>(l);
    // The message is tested first because l points to a notification only then. Only a row going
    // from unselected to selected is recorded.
    if (m == NW_WM_NOTIFY && nm->hdr.code == NW_LVN_ITEMCHANGED && (nm->newState & NW_LVIS_SELECTED) &&
        !(nm->oldState & NW_LVIS_SELECTED))
      told.push_back(nm->item);
    return false;
  };
  // Rows are 18 pixels under an 18-pixel header; the list is at (10, 10).
  auto click = [](int row, int vk) {
    if (vk) NWTestKey(vk, 1);
    // Row 1, for example, is clicked at y = 10 + 18 + 18 + 9 = 55, the middle of the row.
    NWTestClick(10 + 60, 10 + 18 + row * 18 + 9);
    if (vk) NWTestKey(vk, 0);
    NWTestPumpUntilIdle(1000);
  };
  auto selected = [list] {
    std::vector<int> rows;
    // Starting from -1 finds the first selected row, and each answer is the start of the next
    // search until a negative one ends it.
    for (int i = -1; (i = (int)NWSendMessage(list, NW_LVM_GETNEXTITEM, (NWWPARAM)i, NW_LVNI_SELECTED)) >= 0;)
      rows.push_back(i);
    return rows;
  };
  click(1, 0);
  EXPECT_EQ(selected(), (std::vector<int>{1}));
  EXPECT_EQ(NWSendMessage(list, NW_LVM_GETITEMSTATE, 1, NW_LVIS_FOCUSED), (NWLRESULT)NW_LVIS_FOCUSED);
  click(3, NW_VK_CONTROL);
  EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
  // A selected row is a band of the highlight, an unselected one the
  // window's colour; the header is a button face.
  uint32_t band = Pixel(NWGetSysColor(NW_COLOR_HIGHLIGHT)), blank = Pixel(NWGetSysColor(NW_COLOR_WINDOW));
  // Column 290 lies beyond both columns, which end at 120 + 80 = 200, so the band must span the
  // whole row.
  EXPECT_EQ(NWTestWindowPixel(list, 290, 18 + 18 + 2), band);
  EXPECT_EQ(NWTestWindowPixel(list, 290, 18 + 2 * 18 + 2), blank);
  EXPECT_EQ(NWTestWindowPixel(list, 290, 5), Pixel(NWGetSysColor(NW_COLOR_BTNFACE)));
  click(0, NW_VK_SHIFT);
  EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(NWSendMessage(list, NW_LVM_GETSELECTEDCOUNT, 0, 0), 4);
  // The Shift click runs from the anchor at 3 to 0, but rows 1 and 3 were already selected, so it
  // adds only 0 and 2.
  EXPECT_EQ(told, (std::vector<int>{1, 3, 0, 2}));
  click(2, 0);
  EXPECT_EQ(selected(), (std::vector<int>{2}));
  EXPECT_EQ(NWSendMessage(list, NW_LVM_DELETEITEM, 0, 0), 1);
  // The selection stays with its row, which moved from 2 to 1 when row 0 was deleted.
  EXPECT_EQ(selected(), (std::vector<int>{1}));
}

}  // namespace listview_test
