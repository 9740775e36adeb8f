// The table view of segment data: name and value pairs, one or two
// columns of values, control points, lookup and colour tables, with one
// optional check box cell.
#pragma once

#include <cstdint>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/xom/color.h"
#include "base/xom/rect.h"
#include "wux/events.h"
#include "wux/yxt/yxttable.h"

// Sent by the table to itself when the user toggles its check box.
WUX_EVENT_CLASS_API(ZYQ_API, YXTTVTCheckBoxEvent, 140000, XOMEvent);

// One control point as the GCP layout shows it.
struct YXTTVGCPRow {
  int id = 0;
  double x1 = 0, y1 = 0, elev1 = 0, x2 = 0, y2 = 0, elev2 = 0;
};

class ColorMix_t;

class YXTTViewTable : public YXTTable {
 public:
  enum Mode { kReset = 0, kNameValue = 1, kOneColumn = 2, kTwoColumns = 3, kGCP = 4, kLUT = 5, kPCT = 6 };

  YXTTViewTable(WUXParent* parent, const char* name, const WUXResList& resources, int);
  ~YXTTViewTable() override;
  const char* GetClassName() const override { return "YXTTViewTable"; }
  void Resize(int width, int height) override;

  int GetMode() const { return mode; }
  void Reset();
  void SetupNameValue(int rows, int editable);
  void AddNameValueRow(int numberIt);
  void SetNameValueRow(int row, const char* name, const char* value, int refit);
  void SetupOneColumn(int rows);
  void SetOneColumnRow(int row, const char* heading, const char* value, int refit);
  void SetupTwoColumns(int rows);
  void SetTwoColumnRow(int row, const char* heading, const char* first, const char* second, int refit);
  void SetupGCPTable(int editable, const char* firstUnits, const char* firstElevationUnits, const char* secondUnits,
                     const char* secondElevationUnits, int count, const int* ids, const double* x1, const double* y1,
                     const double* elev1, const double* x2, const double* y2, const double* elev2);
  YXTTVGCPRow GetGCPRow(int row);
  void SetupLUT(const uint8_t* table256, int editable);
  void SetupBreakPointLUT(const GDBLutBreakPoint* points, int count, int editable);
  int GetLUTValue(int row);
  void SetLUTValue(int row, int value);
  void SetupPCT(const uint8_t* table768, int editable);
  void SetupBreakPointPCT(const GDBPctBreakPoint* entries, int count, int editable);
  XOMColor GetRowColor(int row);
  void UpdateRGBEntriesFromColor(int row, const XOMColor& colour);
  const uint8_t* GetPCTCopy() const { return pct; }
  const uint8_t* GetLUTCopy() const { return lut; }

  void SetCheckBox(int column, int row, const char* checkedText, const char* uncheckedText);
  void RemoveCheckBox();
  void SetCheckBoxState(int state, int notify);
  int GetCheckBoxState() const { return checkState; }
  int HasCheckBox() const { return checkShown; }
  // The square of the check box as last drawn.
  const XOMRect& GetCheckBoxRect() const { return checkRect; }
  // A cell drawing function for tables that keep a colour in a cell's
  // user data: the colour, crossed by an inverted "X".
  static void DrawCrossedColorCell(WUXDrawContext* context, int column, int row, const XOMRect* content,
                                   YXTCell_t* cell, int highlighted);

  // Opens the colour mixer on a row of the 256-entry table when the table
  // is editable; its changes go into the row.
  void OpenPCTColorEditor(int row);
  ColorMix_t* GetColorMixer() const { return mixer; }
  const XOMColor& GetCurrentColor() const { return currentColour; }
  int GetCurrentRow() const { return currentRow; }

  void FitToSize();
  // What a button press on a cell does: the check box, then the row
  // highlight of the layouts that select rows.
  void CellPressed(int column, int row, int x, int y);
  // A cell's text ("" for none).
  std::string CellText(int column, int row);

 private:
  static void ButtonPressCB(XOMEvent* event);
  static void PCTColorChangeCB(XOMEvent* event);
  // Fills a Color cell with the colour of its row's Red, Green and Blue
  // cells.
  static void DrawColorCell(WUXDrawContext* context, int column, int row, const XOMRect* content, YXTCell_t* cell,
                            int highlighted);
  static void DrawCheckBox(WUXDrawContext* context, int column, int row, const XOMRect* content, YXTCell_t* cell,
                           int highlighted);
  // The gap between the check box and its text.
  enum { kSpacing = 4 };
  // Clears everything a layout set and starts the new one.
  void Clear();
  void SetText(int column, int row, const std::string& text, int justify, int editable);
  int TextWidth(const char* text);
  void FitColumns();
  void StretchLastRow();

  int mode = kReset;
  int stretchColumns = 1, stretchRows = 1;
  int defaultWidth = 0, defaultHeight = 0;
  int checkColumn = -1, checkRow = -1, checkShown = 0, checkState = 0;
  std::string checkedText, uncheckedText;
  XOMRect checkRect = XOMRect(0, 0, 0, 0);
  int pctEditable = 0, lutEditable = 0, gcpEditable = 0;
  uint8_t pct[768] = {};
  uint8_t lut[256] = {};
  std::string units[4];
  ColorMix_t* mixer = nullptr;
  XOMColor currentColour = XOMColor(0, 0, 0);
  int currentRow = 0;
};
