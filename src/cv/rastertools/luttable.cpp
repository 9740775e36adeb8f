// The lookup-table panel: the breakpoint and lookup tables, their edits,
// and the panel's ties to the gun's table.
#include "cv/rastertools/luttable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/nls.h"
#include "base/raster/chanrange.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/app/mapevents.h"
#include "cv/classification/analysiswindow.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/rastertools/luteditor.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttable.h"

namespace {

const char* const kTitles[3] = {"@LutE-wtit-Red:Red Lookup Table", "@LutE-wtit-Green:Green Lookup Table",
                                "@LutE-wtit-Blue:Blue Lookup Table"};
constexpr int kSpacing = 6;

// Keeps the list ascending by x. upper_bound places a point after those with an equal x: inserting
// 10 into 0, 10, 10, 20 puts it at index 3.
void InsertSorted(std::vector<JLUTTablePanel::Breakpoint>* list, JLUTTablePanel::Breakpoint p) {
  auto at = std::upper_bound(list->begin(), list->end(), p.x,
                             [](double v, const JLUTTablePanel::Breakpoint& b) { return v < b.x; });
  list->insert(at, p);
}

}  // namespace

// Blanks before and after the number are allowed, anything else left over is not: " 12 " gives 12,
// while "12a" and "" fail. On failure *value is left as it was, so callers must look at the result
// first.
bool JLUTTablePanel::ParseNumber(const char* text, double* value) {
  if (!text) return false;
  while (*text == ' ') ++text;
  if (!*text) return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  while (end && *end == ' ') ++end;
  // strtod stops at the first character it cannot use, or at the start if there is no number, so
  // any text remaining here means the entry was not a number in full.
  if (!end || *end) return false;
  *value = v;
  return true;
}

// Writes the two ends only on success. Callers use a false result to leave the lookup table out or
// to ignore an edit in it.
bool JLUTTablePanel::LookupRange(int type, int* first, int* last) {
  // Real channels have no list of inputs.
  double lowest = 0, highest = 0;
  if (type == 4 || !ChanTypeValueRange(type, &lowest, &highest)) return false;
  *first = static_cast<int>(lowest);
  *last = static_cast<int>(highest);
  return true;
}

bool JLUTTablePanel::EditBreakpoint(std::vector<Breakpoint>* list, int row, int column, const char* xText,
                                    const char* yText, bool* refused) {
  *refused = false;
  // Column 0 is X and any other column is Y. The edited cell is checked first, so bad text in it
  // is refused even while its partner is still empty.
  const char* edited = column == 0 ? xText : yText;
  const char* other = column == 0 ? yText : xText;
  double value = 0, otherValue = 0;
  if (!ParseNumber(edited, &value)) {
    *refused = true;
    return false;
  }
  // The person is still typing the pair.
  if (!other || !*other) return false;
  if (!ParseNumber(other, &otherValue)) {
    *refused = true;
    return false;
  }
  const Breakpoint p = column == 0 ? Breakpoint{value, otherValue} : Breakpoint{otherValue, value};
  const bool existing = row >= 0 && row < static_cast<int>(list->size());
  // A new Y does not change the order, so the point is replaced in its own row.
  if (column == 1 && existing) {
    (*list)[static_cast<size_t>(row)] = p;
    return true;
  }
  // A new X can change the order, so the old point is taken out and the new one sorted in. With x
  // at 0, 10, 20, changing row 0 to 15 gives 10, 15, 20. For the empty last row there is nothing
  // to take out and the point is simply added.
  if (existing) list->erase(list->begin() + row);
  InsertSorted(list, p);
  return true;
}

// Several breakpoints may share an input, and they all take the new output. The loop therefore
// runs on after the first match.
void JLUTTablePanel::EditLookup(std::vector<Breakpoint>* list, double input, double output) {
  bool found = false;
  for (Breakpoint& b : *list)
    if (std::fabs(b.x - input) <= 1e-9) {
      b.y = output;
      found = true;
    }
  if (!found) InsertSorted(list, {input, output});
}

JLUTTablePanel::JLUTTablePanel(TYRNObject* l)
    : TYRNObject(l, "LutTablePanel"), tie(l, this, {TableChangedCB, PortChangedCB, GoneCB}) {
  // The class is registered when the first panel is made; later panels find it there.
  if (!GetTYRNRegistry()->IsClassRegistered("JLUTTablePanel"))
    GetTYRNRegistry()->RegisterClass(nullptr, "JLUTTablePanel", "TYRNObject", nullptr);
  SetSerializable(0);
  const int gun = tie.gun;
  if (tie.raster) dataType = tie.raster->GetDataType();
  // Without a display the panel exists with no window or tables. Popup, Refresh and Layout test
  // for that.
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  window = new WUXWindow(display, "TableW", wuxTitle, kTitles[gun], wuxEnd);
  static const char* const kActions[][2] = {{"CloseB", "@@Close"}, {"HelpB", "@@Help"}};
  for (const auto& b : kActions)
    window->AddActionButton(b[0], wuxText, b[1], wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, ControlCB,
                            wuxCallbackData, this, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, nullptr, this);
  showLookup = new WUXCheckBox(window, "LUTValuesCB", wuxText, "@ViewLookupValues:View Lookup Values", wuxEnd);
  showLookup->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
  auto* breakLabel = new WUXLabel(window, "LUTBreakL", wuxText, "@@Breakpoints", wuxEnd);
  breakLabel->Place(wuxTopAttach, showLookup, wuxEnd);
  breakTable = new YXTTable(window, "BreakT", wuxXSize, 200, wuxYSize, 300);
  breakTable->Place(wuxTopAttach, breakLabel, wuxEnd);
  breakTable->SetContainerMode(1);
  breakTable->AddCallback(YXTCellChangeEvent::Code, ControlCB, EvImmediate, nullptr, this);
  int first = 0, last = 0;
  // The second table is made only for a data type with a list of inputs. A null lookupTable is how
  // the other methods know there is none, and lookupLabel exists exactly when it does.
  if (LookupRange(dataType, &first, &last)) {
    lookupLabel = new WUXLabel(window, "LookupL", wuxText, "@LookupValues:Lookup Values", wuxEnd);
    lookupLabel->Place(wuxTopAttach, showLookup, wuxLeftAttach, breakTable, wuxEnd);
    lookupTable = new YXTTable(window, "LookupT", wuxXSize, 200, wuxYSize, 300);
    lookupTable->Place(wuxTopAttach, lookupLabel, wuxLeftAttach, breakTable, wuxEnd);
    lookupTable->SetContainerMode(1);
    lookupTable->AddCallback(YXTCellChangeEvent::Code, ControlCB, EvImmediate, nullptr, this);
    lookupLabel->SetVisible(0);
    lookupTable->SetVisible(0);
  }
  Refresh();
}

// The flag goes up first so that handlers reached during teardown return at once. Waiting events
// carry this panel as user data and are dropped before it goes; the callbacks themselves are
// removed by the tie's own destructor, which runs after this body.
JLUTTablePanel::~JLUTTablePanel() {
  closing = 1;
  for (XOMEventCallback handler : {ControlCB, TableChangedCB, PortChangedCB, GoneCB})
    DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, handler, this);
  ReleaseWindow(&window, this);
}

void JLUTTablePanel::Popup() {
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// The flag turns a second request, such as one arriving while the panel is being destroyed, into
// nothing. Callers must not touch the panel after this returns.
void JLUTTablePanel::Close() {
  if (closing) return;
  closing = 1;
  DestroyNow();
}

// Reloads points from the watched table and then writes both tables from it. Edits start from
// points, so this has to run after any change to the table, or the next edit would put old
// breakpoints back.
void JLUTTablePanel::Refresh() {
  points.clear();
  if (tie.watched) {
    const TYRNLUTEntry* e = tie.watched->GetEntriesRef();
    for (int i = 0; e && i < tie.watched->GetSize(); ++i) points.push_back({e[i].dfBoundary, e[i].dfValue});
  }
  if (!breakTable) return;
  // Filling cells may itself report cell changes; while this is set ControlCB ignores them, so the
  // refresh is not taken for typing.
  refreshing = 1;
  // One row more than there are points: the empty last row is where a new breakpoint is typed.
  // Three points give four rows.
  const int rows = static_cast<int>(points.size()) + 1;
  breakTable->SetSize(2, rows);
  breakTable->SetCellValues(0, -1, wuxText, "X", wuxEnd);
  breakTable->SetCellValues(1, -1, wuxText, "Y", wuxEnd);
  int w = 0, h = 0;
  WUXStringSize(breakTable, "XXXXXXXXXXXXXX", &w, &h, 0);
  breakTable->SetWidth(0, w + 8);
  WUXStringSize(breakTable, "XXXXX", &w, &h, 0);
  breakTable->SetWidth(1, w + 8);
  char text[64];
  for (int r = 0; r < rows; ++r) {
    const bool filled = r < static_cast<int>(points.size());
    std::snprintf(text, sizeof text, "%f", filled ? points[static_cast<size_t>(r)].x : 0.0);
    breakTable->SetCellValues(0, r, wuxText, filled ? text : "", wuxIsEditable, 1, wuxEnd);
    // Y is shown as a whole number, with its fraction cut: 12.7 appears as 12.
    std::snprintf(text, sizeof text, "%d", filled ? static_cast<int>(points[static_cast<size_t>(r)].y) : 0);
    breakTable->SetCellValues(1, r, wuxText, filled ? text : "", wuxIsEditable, 1, wuxEnd);
  }
  int first = 0, last = 0;
  if (lookupTable && LookupRange(dataType, &first, &last)) {
    // Row r stands for the input first + r, the same rule LookupCellEdited uses to get back from a
    // row to its input.
    lookupTable->SetSize(2, last - first + 1);
    lookupTable->SetCellValues(0, -1, wuxText, NLSLookup("@@Input"), wuxEnd);
    lookupTable->SetCellValues(1, -1, wuxText, NLSLookup("@@Output"), wuxEnd);
    for (int v = first; v <= last; ++v) {
      std::snprintf(text, sizeof text, "%d", v);
      lookupTable->SetCellValues(0, v - first, wuxText, text, wuxIsEditable, 0, wuxEnd);
      // With no table watched, an input is shown as its own output.
      std::snprintf(text, sizeof text, "%d", static_cast<int>(tie.watched ? tie.watched->LookUp(v) : v));
      lookupTable->SetCellValues(1, v - first, wuxText, text, wuxIsEditable, 1, wuxEnd);
    }
  }
  refreshing = 0;
  Layout();
}

void JLUTTablePanel::Layout() {
  if (!window || !breakTable) return;
  const bool both = lookupTable && showLookup && showLookup->GetPressed();
  if (lookupTable) {
    lookupTable->SetVisible(both ? 1 : 0);
    lookupLabel->SetVisible(both ? 1 : 0);
  }
  // With both tables 200 wide the window's inside is 200 + 200 + 18 = 418 wide, and not under 330
  // in any case; the breakpoint table alone takes 200 + 12 = 212.
  const int width = both ? std::max(330, breakTable->GetXSize() + lookupTable->GetXSize() + 3 * kSpacing)
                         : breakTable->GetXSize() + 2 * kSpacing;
  window->ResizeClientRegion(width, window->GetClientYSize());
}

// Refresh puts the table's own numbers back over the refused text.
void JLUTTablePanel::Warn() {
  if (WUXDisplay* d = WUXDisplay::GetDefaultDisplay())
    d->PopupDialog(YXTDialogWarning, "@@Warning", "@InvalidTableEntry:Invalid table entry", "@@OK", 1);
  Refresh();
}

// A stored list comes back through the table's change event, whose handler refreshes the panel.
// Only when the table does not take the list is the refresh done here, to undo what the cell
// shows.
void JLUTTablePanel::Store(const std::vector<Breakpoint>& list) {
  if (!tie.watched) return;
  std::vector<TYRNLUTEntry> entries;
  for (const Breakpoint& b : list) entries.emplace_back(b.x, b.y);
  if (!tie.watched->SetEntries(static_cast<int>(entries.size()), entries.data())) Refresh();
}

// Works on a copy of points, so a refused or half-typed pair leaves them alone. The cell texts are
// copied into strings because both are needed at once.
void JLUTTablePanel::BreakCellEdited(int column, int row) {
  const auto cell = [&](int c) {
    const char* text = static_cast<const char*>(breakTable->GetCellValue(c, row, wuxText));
    return std::string(text ? text : "");
  };
  const std::string x = cell(0), y = cell(1);
  std::vector<Breakpoint> list = points;
  bool refused = false;
  if (EditBreakpoint(&list, row, column, x.c_str(), y.c_str(), &refused)) Store(list);
  if (refused) Warn();
}

// The row is turned back into its input by adding first: with first at -32768, row 32768 is input
// 0.
void JLUTTablePanel::LookupCellEdited(int row) {
  int first = 0, last = 0;
  if (!lookupTable || !LookupRange(dataType, &first, &last)) return;
  const char* text = static_cast<const char*>(lookupTable->GetCellValue(1, row, wuxText));
  double output = 0;
  if (!ParseNumber(text, &output)) return Warn();
  std::vector<Breakpoint> list = points;
  EditLookup(&list, first + row, output);
  Store(list);
}

void JLUTTablePanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<JLUTTablePanel*>(event->GetUserData());
  if (self->closing) return;
  // Close ends the panel, so each path that calls it leaves the handler without touching self
  // again.
  if (event->GetCode() == WUXCloseRequestEvent::Code) return self->Close();
  WUXElement* element = dynamic_cast<WUXElement*>(event->GetSource());
  if (event->GetCode() == YXTCellChangeEvent::Code) {
    if (self->refreshing) return;
    const XOMRect& cell = static_cast<XOMRectEvent*>(event)->rect;
    if (element == self->breakTable) return self->BreakCellEdited(cell.x, cell.y);
    // Only the output column is an edit here; column 0 lists the inputs and is set as not
    // editable.
    if (element == self->lookupTable && cell.x == 1) return self->LookupCellEdited(cell.y);
    return;
  }
  if (element == self->showLookup) return self->Layout();
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "CloseB"))
    self->Close();
  else if (!std::strcmp(name, "HelpB"))
    YXTShowHelp("Vezide_Rozezi|LUT_Table_Panel");
}

void JLUTTablePanel::TableChangedCB(XOMEvent* event) {
  auto* self = static_cast<JLUTTablePanel*>(event->GetUserData());
  if (!self->closing) self->Refresh();
}

// The table is looked up again before the refresh; in the other order the panel would show the
// table it had before.
void JLUTTablePanel::PortChangedCB(XOMEvent* event) {
  auto* self = static_cast<JLUTTablePanel*>(event->GetUserData());
  if (self->closing) return;
  self->tie.Rewatch();
  self->Refresh();
}

void JLUTTablePanel::GoneCB(XOMEvent* event) {
  auto* self = static_cast<JLUTTablePanel*>(event->GetUserData());
  // The tie must forget a dying map layer before Close, or its destructor would remove callbacks
  // from it. A change of the image also arrives here and simply closes the panel.
  if (event->GetCode() == WObjectDestroyEvent::Code) self->tie.MapLayerGone();
  self->Close();
}
