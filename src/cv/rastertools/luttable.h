// The lookup table of one gun as numbers: its breakpoints as an editable
// two-column table and, for integer images, every input value with its
// output; edits in either go straight into the table.
#pragma once

#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "cv/rastertools/lutgun.h"
#include "platform/export/zyqapi.h"

class TYRNLUT;
class TYRNMapRGBLayer;
class WUXCheckBox;
class WUXLabel;
class WUXWindow;
class XOMEvent;
class YXTTable;

class ZYQ_API JLUTTablePanel : public TYRNObject {
 public:
  struct Breakpoint {
    double x, y;
  };
  explicit JLUTTablePanel(TYRNObject* lutObject);
  ~JLUTTablePanel() override;
  const char* GetClassName() const override { return "JLUTTablePanel"; }

  void Popup();
  void Close();
  WUXWindow* GetWindow() const { return window; }
  YXTTable* GetBreakTable() const { return breakTable; }
  YXTTable* GetLookupTable() const { return lookupTable; }
  void Refresh();
  // What a cell of the breakpoint table does once edited; the panel's
  // table then takes the list.
  void BreakCellEdited(int column, int row);
  void LookupCellEdited(int row);

  // The inputs the lookup table lists for a data type (1 8-bit unsigned,
  // 2 16-bit signed, 3 16-bit unsigned): none for any other type.
  static bool LookupRange(int dataType, int* first, int* last);
  // A breakpoint edited in row `row` of the list (a row past the end is
  // the empty row for a new one); false with the list unchanged while the
  // other cell is empty. Entries that are not numbers in full are refused
  // with *refused set.
  static bool EditBreakpoint(std::vector<Breakpoint>* list, int row, int column, const char* xText, const char* yText,
                             bool* refused);
  // Every breakpoint at the input within 1e-9 takes the output, else one
  // is inserted.
  static void EditLookup(std::vector<Breakpoint>* list, double input, double output);
  // The whole text is a number.
  static bool ParseNumber(const char* text, double* value);

 private:
  static void ControlCB(XOMEvent* event);
  static void TableChangedCB(XOMEvent* event);
  static void PortChangedCB(XOMEvent* event);
  static void GoneCB(XOMEvent* event);
  void Store(const std::vector<Breakpoint>& list);
  void Warn();
  void Layout();

  JLUTGun tie;
  int dataType = 1;
  std::vector<Breakpoint> points;
  WUXWindow* window = nullptr;
  WUXCheckBox* showLookup = nullptr;
  WUXLabel* lookupLabel = nullptr;
  YXTTable* breakTable = nullptr;
  YXTTable* lookupTable = nullptr;
  int refreshing = 0;
  int closing = 0;
};
