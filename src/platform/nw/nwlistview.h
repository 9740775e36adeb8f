// The report-style list view ("SysListView32"): columns with titles over
// rows of an item's text and its subitems' texts; single or multi-row
// selection by the mouse (Ctrl toggles a row, Shift takes a range) and by
// the arrow keys. A change of a row's state is told to the parent with
// WM_NOTIFY and LVN_ITEMCHANGED.
#pragma once

#include <cstdint>

#include "platform/nw/nwdialogs.h"

#define NW_WC_LISTVIEW "SysListView32"

enum : uint32_t {
  // Styles.
  NW_LVS_REPORT = 0x0001,
  NW_LVS_SINGLESEL = 0x0004,
  NW_LVS_SHOWSELALWAYS = 0x0008,

  // Messages.
  NW_LVM_GETITEMCOUNT = 0x1004,
  NW_LVM_SETITEM = 0x1006,
  NW_LVM_INSERTITEM = 0x1007,
  NW_LVM_DELETEITEM = 0x1008,
  NW_LVM_DELETEALLITEMS = 0x1009,
  NW_LVM_GETNEXTITEM = 0x100C,
  NW_LVM_INSERTCOLUMN = 0x101B,
  NW_LVM_GETCOLUMNWIDTH = 0x101D,
  NW_LVM_SETCOLUMNWIDTH = 0x101E,
  NW_LVM_SETITEMSTATE = 0x102B,
  NW_LVM_GETITEMSTATE = 0x102C,
  NW_LVM_GETITEMTEXT = 0x102D,
  NW_LVM_GETSELECTEDCOUNT = 0x1032,

  // Item fields and states.
  NW_LVIF_TEXT = 0x0001,
  NW_LVIF_PARAM = 0x0004,
  NW_LVIF_STATE = 0x0008,
  NW_LVIS_FOCUSED = 0x0001,
  NW_LVIS_SELECTED = 0x0002,
  NW_LVNI_ALL = 0x0000,
  NW_LVNI_SELECTED = 0x0002,

  NW_LVN_ITEMCHANGED = (uint32_t)-101,
};

struct NWLVColumn {
  uint32_t mask;  // unused: every field is read
  int width;      // pixels
  const char* text;
};

struct NWLVItem {
  uint32_t mask;  // NW_LVIF_...
  int item, subItem;
  uint32_t state, stateMask;
  char* text;  // set: the text; got: the buffer of textMax bytes
  int textMax;
  NWLPARAM lParam;
};

// What WM_NOTIFY carries for LVN_ITEMCHANGED.
struct NWNMListView {
  NWNMHDR hdr;
  int item;
  uint32_t newState, oldState;
  NWLPARAM lParam;
};
