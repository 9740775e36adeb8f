// The lookup-table editor window, its write-back to the map layer and the
// entry that opens it.
#include "cv/rastertools/luteditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrnenhancement.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/app/mapevents.h"
#include "cv/classification/analysiswindow.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/rastertools/lutgraph.h"
#include "cv/rastertools/luttable.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Edits the lookup table of one gun through a private copy. The main graph works on the working
// table, whose change event leads through InternalLUTChangedCB to WriteBack, which puts the result
// on the layer. Changes made elsewhere reach the graph through PortDataChangedCB and
// PortChangedCB, and the writing flag keeps the editor's own writes from returning that way. The
// markers bound the range that Square, Enhance and Thin work on; Enhance hands its request to the
// map layer instead of editing the working table. A second table with a small graph of its own
// serves Copy and Toggle.
int gEditorCounter = 0;
// Indexed by tie.gun, like the three arrays below: 0 is red, 1 green, 2 blue. All four must keep
// the same order, or the title, histogram and ports would belong to different guns.
const char* const kLUTNames[3] = {"RedLUT", "GreenLUT", "BlueLUT"};
const char* const kImageNames[3] = {"RedImage", "GreenImage", "BlueImage"};
const char* const kColours[3] = {"RED", "GREEN", "BLUE"};
// The parenthesis opened in these texts is closed by the format string of the window title.
const char* const kTitles[3] = {"@LutE-Red:LUT Editor (Red", "@LutE-Green:LUT Editor (Green",
                                "@LutE-Blue:LUT Editor (Blue"};

// Falls back in steps: the abbreviated path, the full file name if no glob or abbreviation can be
// made, and an empty string without a layer or name.
std::string ShortFileName(TYRNRasterLayer* layer) {
  std::string name = layer && layer->GetFilename() ? layer->GetFilename() : "";
  if (IMPGlob* glob = IMPFile2Glob(name.c_str(), 0)) {
    HeapText shortened(IMPAbbreviatePath(glob, 0, 14));
    if (shortened) name = shortened.get();
    IMPDestroyGlob(glob);
  }
  return name;
}

struct ToolButton {
  const char* name;
  const char* text;
  const char* hint;
};
// ControlCB finds the action by these names, and the constructor picks the buttons to grey out by
// them, so a renamed entry must be changed in those places too.
const ToolButton kTools[] = {{"TraceBBD", "@@Manual", "@LutE-ManualMode:Manual Mode"},
                             {"AddBBD", "@@Add", "@LutE-add:Add Breakpoint"},
                             {"MoveBBD", "@@Move", "@LutE-move:Move Breakpoint"},
                             {"DeleteBBD", "@@Delete", "@LutE-delete:Delete Breakpoint"},
                             {"ThinBBD", "@@Thin", "@LutE-thinBreak:Thin Breakpoints"},
                             {"TableBBD", "@@Table", "@LutE-EditTable:Edit Table"}};
// The type each function button applies; 0 is the editor's own square.
struct FunctionButton {
  const char* name;
  const char* text;
  const char* hint;
  int type;
};
// "Infreq" carries the label "Equal" as the equalisation button does.
const FunctionButton kFunctions[] = {{"NoFuncBBD", "@@None", "@@None", 1},
                                     {"LinearFuncBBD", "@@Linear", "@@Linear", 2},
                                     {"RootFuncBBD", "@@Root", "@@Root", 4},
                                     {"SquareFuncBBD", "@@Square", "@@Square", 0},
                                     {"AdaptFuncBBD", "@@Adapt", "@@Adaptive", 11},
                                     {"EqualFuncBBD", "@@Equal", "@@Equalization", 3},
                                     {"InfreqFuncBBD", "@@Equal", "@@Infrequency", 5}};

}  // namespace

// The panel becomes a child of the LUT object under a fixed name, by which TYRNOpenLUTEditor finds
// it again. The tie is given the three handlers for changes on the layer's side.
JLUTEditorPanel::JLUTEditorPanel(TYRNObject* l)
    : TYRNObject(l, "LutEditorPanel"), tie(l, this, {PortDataChangedCB, PortChangedCB, GoneCB}) {
  if (!GetTYRNRegistry()->IsClassRegistered("JLUTEditorPanel"))
    GetTYRNRegistry()->RegisterClass(nullptr, "JLUTEditorPanel", "TYRNObject", nullptr);
  SetSerializable(0);
  const int gun = tie.gun;
  channel = gun + 1;
  if (tie.mapLayer) histogram = tie.mapLayer->GetHistogramWithTransparency(kImageNames[gun], 1);
  if (!histogram && tie.raster) histogram = tie.raster->BuildActualHistogram();
  TYRNLUT* source = tie.watched;
  working = new TYRNLUT(this, "TYRNLUT");
  compared = new TYRNLUT(this, "ComparisonLUT");
  // The tables are filled before the change callback is registered at the end of the constructor,
  // so opening the editor writes nothing to the layer.
  if (source) {
    working->SetFrom(source);
    compared->SetFrom(source);
  }

  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  char title[600];
  std::snprintf(title, sizeof title, "%s - %s : %d)", NLSLookup(kTitles[gun]), ShortFileName(tie.raster).c_str(),
                tie.raster ? tie.raster->GetIndex() : channel);
  window = new WUXWindow(display, MkName("EditorW-%d", gEditorCounter), wuxTitle, title, wuxEnd);
  static const char* const kActions[][2] = {{"CloseB", "@@Close"}, {"RefreshB", "@@Refresh"}, {"HelpB", "@@Help"}};
  for (const auto& b : kActions)
    window->AddActionButton(b[0], wuxText, b[1], wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, ControlCB,
                            wuxCallbackData, this, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, nullptr, this);

  auto* editing = new WUXArea(window, "EditingA", wuxEnd);
  graph = new JLUTGraph(this, editing, working, histogram, 512, 256, 1, kColours[gun]);
  graph->ShowInput(1);
  graph->ShowOutput(1);
  graph->ShowCurve(1);
  graph->ShowBreakpoints(0);
  graph->AddCallback(WUXButtonMotionEvent::Code, GraphCB, EvImmediate, nullptr, this);
  graph->AddCallback(WRecomputeEvent::Code, GraphCB, EvImmediate, nullptr, this);

  auto* controls =
      new WUXArea(window, "GraphControlA", wuxTitle, "@LutE-GraphEditingTools:Graph editing tools", wuxEnd);
  controls->Place(wuxTopAttach, editing, wuxEnd);
  WUXElement* previous = nullptr;
  for (const ToolButton& t : kTools) {
    auto* button =
        new WUXButton(controls, MkName("%s%d", t.name, gEditorCounter), wuxText, t.text, wuxHintText, t.hint, wuxEnd);
    if (previous) button->Place(wuxLeftAttach, previous, wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
    // Add, Move, Delete and Thin work on the breakpoints, hidden at first.
    const std::string name = t.name;
    if (name == "AddBBD" || name == "MoveBBD" || name == "DeleteBBD" || name == "ThinBBD") button->SetSensitive(0);
    previous = button;
  }

  auto* copyArea = new WUXArea(window, "CopyA", wuxEnd);
  copyArea->Place(wuxTopAttach, controls, wuxEnd);
  auto* toggle = new WUXButton(copyArea, "ToggleB", wuxText, "@LutE-Toggle:<- Toggle ->", wuxEnd);
  auto* copy = new WUXButton(copyArea, "CopyB", wuxText, "@LutE-Copy:-- Copy ->", wuxEnd);
  copy->Place(wuxTopAttach, toggle, wuxEnd);
  for (WUXButton* b : {toggle, copy}) b->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
  comparison = new JLUTGraph(this, copyArea, compared, histogram, 100, 50, 0, kColours[gun]);
  comparison->GetPixmap()->Place(wuxLeftAttach, toggle, wuxEnd);
  comparison->GetPixmap()->SetSensitive(0);
  // The comparison holds the main graph's marker positions unscaled, despite its smaller size, so
  // that Toggle can hand them back as they are.
  for (int i = 0; i < 4; ++i) comparison->SetMarker(i, graph->GetMarker(i));

  auto* functions = new WUXArea(window, "Functions", wuxTitle, "@@Functions", wuxEnd);
  functions->Place(wuxTopAttach, copyArea, wuxEnd);
  previous = nullptr;
  for (const FunctionButton& f : kFunctions) {
    auto* button =
        new WUXButton(functions, MkName("%s%d", f.name, gEditorCounter), wuxText, f.text, wuxHintText, f.hint, wuxEnd);
    if (previous) button->Place(wuxLeftAttach, previous, wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
    previous = button;
  }
  auto* tailLabel = new WUXLabel(functions, "TailL", wuxText, "@LutE-tt:Tail Trimming:", wuxEnd);
  tailLabel->Place(wuxTopAttach, previous, wuxEnd);
  tailMenu = new WUXOptionMenu(functions, "TailOM", wuxTokenString, "@@1|@@2|@@3|@@4|@@5", wuxEnd);
  tailMenu->Place(wuxTopAttach, previous, wuxLeftAttach, tailLabel, wuxEnd);
  tailTrim = new WUXCheckBox(functions, "TailCB", wuxText, "@TailTrim:Tail Trim", wuxEnd);
  tailTrim->Place(wuxTopAttach, previous, wuxLeftAttach, tailMenu, wuxEnd);
  exclude = new WUXCheckBox(functions, "ExcludeCB", wuxText, "@ExcludeMinMax:Exclude Min/Max", wuxEnd);
  exclude->Place(wuxTopAttach, previous, wuxLeftAttach, tailTrim, wuxEnd);
  for (WUXCheckBox* box : {tailTrim, exclude}) {
    box->SetPressed(1, 0);
    box->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
  }

  auto* markerArea = new WUXArea(window, "MarkerA", wuxEnd);
  markerArea->Place(wuxTopAttach, functions, wuxEnd);
  // The order is shared with ShowMarkers and TypeMarker: left, right, bottom, top. The index of a
  // field decides which marker it moves.
  static const char* const kMarkers[4][3] = {{"MinXL", "@LutE-minx:Min X", "MinXTF"},
                                             {"MaxXL", "@LutE-maxx:Max X", "MaxXTF"},
                                             {"MinLUTXL", "@LutE-minLUTx:Min LUT(X)", "MinLUTXTF"},
                                             {"MaxLUTXL", "@LutE-maxLUTx:Max LUT(X)", "MaxLUTXTF"}};
  previous = nullptr;
  for (int i = 0; i < 4; ++i) {
    auto* label = new WUXLabel(markerArea, kMarkers[i][0], wuxText, kMarkers[i][1], wuxEnd);
    if (previous) label->Place(wuxLeftAttach, previous, wuxEnd);
    fields[i] = new WUXTextField(markerArea, kMarkers[i][2], wuxWidthInChars, 5, wuxEnd);
    fields[i]->Place(wuxLeftAttach, label, wuxEnd);
    fields[i]->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, nullptr, this);
    previous = fields[i];
  }
  auto* readoutArea = new WUXArea(window, "ReadoutA", wuxEnd);
  readoutArea->Place(wuxTopAttach, markerArea, wuxEnd);
  static const char* const kReadout[3][3] = {
      {"XL", "X: ", "XValueL"}, {"LUTXL", "LUT(X): ", "LUTXValueL"}, {"CountL", "@CountL_:Count: ", "CountValueL"}};
  static const int kWidths[3] = {10, 5, 20};
  previous = nullptr;
  for (int i = 0; i < 3; ++i) {
    auto* label = new WUXLabel(readoutArea, kReadout[i][0], wuxText, kReadout[i][1], wuxEnd);
    if (previous) label->Place(wuxLeftAttach, previous, wuxEnd);
    readout[i] = new WUXLabel(readoutArea, kReadout[i][2], wuxText, std::string(kWidths[i], ' ').c_str(), wuxEnd);
    readout[i]->Place(wuxLeftAttach, label, wuxEnd);
    previous = readout[i];
  }
  // Raised only after the last widget is named, so the window and its buttons share one number.
  ++gEditorCounter;
  working->AddCallback(JLUTChangedEvent::Code, InternalLUTChangedCB, EvImmediate, nullptr, this);
  ShowMarkers();
}

JLUTEditorPanel::~JLUTEditorPanel() {
  // Widgets and tables may still raise events while they are torn down; the handlers return at
  // once when this is set.
  closing = 1;
  for (XOMEventCallback handler : {InternalLUTChangedCB, PortChangedCB, PortDataChangedCB, GoneCB, ControlCB, GraphCB})
    DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, handler, this);
  ReleaseWindow(&window, this);
}

void JLUTEditorPanel::Popup() {
  if (!window) return;
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  keptWidth = window->GetXSize();
  keptHeight = window->GetYSize();
}

// Ends with the panel destroyed, so a handler that calls this must return without reading self
// again. The flag stops a second call made during the destruction.
void JLUTEditorPanel::Close() {
  if (closing) return;
  closing = 1;
  DestroyNow();
}

// Stores the working table in one of three ways. A table held by the port, or the LUT object
// itself when it is one, is overwritten in place. A port without a table of its own gets a new
// one, unless its source table already equals the working one. Otherwise nothing is written.
void JLUTEditorPanel::WriteBack() {
  TYRNObject* lutObject = tie.lutObject;
  if (writing || !lutObject) return;
  // Writing to the layer can raise the port events this editor listens to. The flag makes their
  // handlers skip the reload and blocks a nested WriteBack.
  writing = 1;
  auto* port = dynamic_cast<TYRNMapLayerPort*>(lutObject);
  TYRNObject* held = port ? port->GetObject() : lutObject;
  if (auto* table = dynamic_cast<TYRNLUT*>(held)) {
    table->SetFrom(working);
  } else if (!(SourceTable(lutObject) && SourceTable(lutObject)->IsSame(working)) && port) {
    auto* table = new TYRNLUT(lutObject, "WorkingLUT");
    table->SetFrom(working);
    // A grey layer shows one table on all three guns.
    if (tie.mapLayer && tie.mapLayer->IsGreyLayer()) {
      for (const char* name : kLUTNames)
        if (TYRNMapLayerPort* gun = tie.mapLayer->FindPort(name)) gun->SetObject(table);
    } else {
      port->SetObject(table);
    }
    // From here on the new table is the one observed. Later edits find it on the port and
    // overwrite it in place, so only the first edit creates a table.
    tie.Watch(table);
  }
  writing = 0;
}

void JLUTEditorPanel::InternalLUTChangedCB(XOMEvent* event) {
  auto* self = static_cast<JLUTEditorPanel*>(event->GetUserData());
  if (!self->closing) self->WriteBack();
}

void JLUTEditorPanel::PortDataChangedCB(XOMEvent* event) {
  auto* self = static_cast<JLUTEditorPanel*>(event->GetUserData());
  // The contents of the watched table changed. If WriteBack caused it, the graph already shows the
  // result and is left alone.
  if (self->closing || self->writing || !self->tie.watched) return;
  self->graph->SetLUT(self->tie.watched);
  self->graph->Redraw();
}

void JLUTEditorPanel::PortChangedCB(XOMEvent* event) {
  auto* self = static_cast<JLUTEditorPanel*>(event->GetUserData());
  if (self->closing) return;
  // The port may now hold another table, so the tie is renewed before the writing flag is tested.
  // It has to follow the new table even when the change was the editor's own.
  TYRNLUT* source = self->tie.Rewatch();
  if (self->writing || !source) return;
  self->graph->SetLUT(source);
  self->graph->Redraw();
}

void JLUTEditorPanel::GoneCB(XOMEvent* event) {
  auto* self = static_cast<JLUTEditorPanel*>(event->GetUserData());
  // On a destroy event the tie is told first, because Close destroys the panel and the tie with
  // it. Other events that arrive here just close the editor.
  if (event->GetCode() == WObjectDestroyEvent::Code) self->tie.MapLayerGone();
  self->Close();
}

void JLUTEditorPanel::ShowMarkers() {
  if (!graph) return;
  // Left and right are shown as input values, bottom and top as output values, so each pair needs
  // its own conversion from pixels.
  const double shown[4] = {graph->PixelToValue(graph->GetMarker(JLUTGraph::kLeft)),
                           graph->PixelToValue(graph->GetMarker(JLUTGraph::kRight)),
                           graph->PixelToOutput(graph->GetMarker(JLUTGraph::kBottom)),
                           graph->PixelToOutput(graph->GetMarker(JLUTGraph::kTop))};
  char text[64];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(text, sizeof text, "%.2f", shown[i]);
    if (fields[i]) fields[i]->SetText(text, 0);
  }
}

// Checks a typed marker value, moves the marker and rewrites the field. A refused value sends the
// marker to its outer limit, not back to its former place. Text that is no number counts as 0, as
// atof reads it.
void JLUTEditorPanel::TypeMarker(int field, const char* text) {
  if (!graph) return;
  const double v = text ? std::atof(text) : 0;
  const auto fieldValue = [&](int i) {
    return fields[i] && fields[i]->GetText() ? std::atof(fields[i]->GetText()) : 0;
  };
  // The handles are erased while the markers still hold their old positions and drawn again at the
  // end, after the move.
  graph->EraseHandles();
  char shown[64];
  switch (field) {
    case 0: {
      const int px = graph->ValueToPixel(v);
      // With inputs starting at 0 and the right marker at 200, typing 250 puts the left marker on
      // 0 and shows 0.00. The markers are compared in pixels, so a value that falls on the right
      // marker's pixel is refused too.
      const bool ok = v >= graph->FirstValue() && px < graph->GetMarker(JLUTGraph::kRight);
      graph->SetMarker(JLUTGraph::kLeft, ok ? px : graph->ValueToPixel(graph->FirstValue()));
      std::snprintf(shown, sizeof shown, "%.2f", ok ? v : graph->FirstValue());
      break;
    }
    case 1: {
      const int px = graph->ValueToPixel(v);
      const bool ok = v <= graph->LastValue() && px > graph->GetMarker(JLUTGraph::kLeft);
      graph->SetMarker(JLUTGraph::kRight, ok ? px : graph->ValueToPixel(graph->LastValue()));
      std::snprintf(shown, sizeof shown, "%.2f", ok ? v : graph->LastValue());
      break;
    }
    case 2: {
      // The output limits are compared with the text of the opposite field, not with its marker.
      // With 200.00 as the maximum, typing 210 gives the default bottom marker and 0.00.
      const bool ok = v >= 0 && v < fieldValue(3);
      graph->SetMarker(JLUTGraph::kBottom, ok ? graph->OutputToPixel(v) : graph->DefaultMarker(JLUTGraph::kBottom));
      std::snprintf(shown, sizeof shown, "%.2f", ok ? v : 0.0);
      break;
    }
    default: {
      const bool ok = v <= 255 && v > fieldValue(2);
      graph->SetMarker(JLUTGraph::kTop, ok ? graph->OutputToPixel(v) : graph->DefaultMarker(JLUTGraph::kTop));
      std::snprintf(shown, sizeof shown, "%.2f", ok ? v : 255.0);
      break;
    }
  }
  fields[field]->SetText(shown, 0);
  graph->DrawHandles();
}

// Replaces the curve between the left and right markers by a parabola from the bottom to the top
// output value. The range must have some width, since the loop divides by it.
void JLUTEditorPanel::Square() {
  if (!graph) return;
  const double xl = graph->PixelToValue(graph->GetMarker(JLUTGraph::kLeft));
  const double xr = graph->PixelToValue(graph->GetMarker(JLUTGraph::kRight));
  const double yb = graph->PixelToOutput(graph->GetMarker(JLUTGraph::kBottom));
  const double yt = graph->PixelToOutput(graph->GetMarker(JLUTGraph::kTop));
  if (std::fabs(xr - xl) < 1e-9) return;
  graph->Rebuild();
  // Two breakpoints are put at each end, one with the table's present output and one with the new
  // curve's. The pair forms a step, so the curve outside the markers keeps its values.
  // RemoveBetween then clears the old points inside.
  graph->Insert(xl, working->LookUp(xl));
  const int low = graph->Insert(xl, yb);
  int high = graph->Insert(xr, yt);
  graph->Insert(xr, working->LookUp(xr));
  high = graph->RemoveBetween(low, high);
  int lastWhole = 0;
  bool any = false;
  // Inputs are walked in steps of 1, and a point is added only when the whole part of the output
  // changes. From 0 to 100 with outputs 0 to 255, x = 1 adds a point with whole part 0, 2 to 6 are
  // skipped, and 7 gives 1.25 and adds the next. A range no wider than 1 gets no inner points.
  for (double x = xl + 1; x < xr; x += 1) {
    const double f = (x - xl) / (xr - xl);
    const double y = yb + f * f * (yt - yb);
    const int whole = static_cast<int>(std::trunc(y));
    if (any && whole == lastWhole) continue;
    graph->Insert(x, y);
    lastWhole = whole;
    any = true;
  }
  (void)high;
  graph->Commit();
}

// Needs a map layer, because the layer computes the new table. The graph is not updated here; a
// changed table reaches it through the port handlers.
void JLUTEditorPanel::Enhance(int type) {
  TYRNMapRGBLayer* mapLayer = tie.mapLayer;
  if (!graph || !mapLayer) return;
  const double xl = graph->PixelToValue(graph->GetMarker(JLUTGraph::kLeft));
  const double yb = graph->PixelToOutput(graph->GetMarker(JLUTGraph::kBottom));
  const double xr = graph->PixelToValue(graph->GetMarker(JLUTGraph::kRight));
  const double yt = graph->PixelToOutput(graph->GetMarker(JLUTGraph::kTop));
  if (std::fabs(xr - xl) < 1e-9) return;
  // The menu index counts from 0, so the entry labelled 3 has index 2 and gives 0.03. An index
  // outside 0 to 4 is clamped: -1 gives 0.01. Without a menu, index 1 is assumed and gives 0.02.
  const double fraction = 0.01 * (std::max(0, std::min(4, tailMenu ? tailMenu->GetSelection() : 1)) + 1);
  auto enhancement = std::make_unique<TYRNEnhancement>(type, nullptr, xl, yb, xr, yt);
  enhancement->SetTailTrim(tailTrim && tailTrim->GetPressed(), fraction);
  // One check box rules both ends: the minimum and the maximum are excluded together or not at
  // all.
  const int excluded = exclude && exclude->GetPressed();
  enhancement->SetExcludeMinMax(excluded, excluded);
  mapLayer->ApplyEnhancement(enhancement.get(), channel, nullptr);
}

void JLUTEditorPanel::Copy() {
  for (int i = 0; i < 4; ++i) comparison->SetMarker(i, graph->GetMarker(i));
  compared->SetFrom(working);
  comparison->Redraw();
}

void JLUTEditorPanel::Toggle() {
  graph->EraseHandles();
  for (int i = 0; i < 4; ++i) {
    const int mine = graph->GetMarker(i);
    graph->SetMarker(i, comparison->GetMarker(i));
    comparison->SetMarker(i, mine);
  }
  // The present table is saved before it is overwritten, as both sides would otherwise end up with
  // the comparison's contents. It has no parent and goes at the end of this method.
  TYRNLUT held(nullptr, "HeldLUT");
  held.SetFrom(working);
  // The working table's change writes the former comparison back.
  working->SetFrom(compared);
  compared->SetFrom(&held);
  graph->DrawHandles();
  graph->Redraw();
  comparison->Redraw();
  ShowMarkers();
}

// Only breakpoints between the left and right markers are thinned; with both on the same value
// there is no range and nothing is committed.
void JLUTEditorPanel::Thin() {
  const double lo = graph->PixelToValue(graph->GetMarker(JLUTGraph::kLeft));
  const double hi = graph->PixelToValue(graph->GetMarker(JLUTGraph::kRight));
  if (lo == hi) return;
  graph->Thin(lo, hi);
  graph->Commit();
}

// Fetches the histogram again in the constructor's order, map layer first and raster layer second.
// The lookup table and the markers are not reloaded.
void JLUTEditorPanel::Refresh() {
  TYRNHistogram* next = tie.mapLayer ? tie.mapLayer->GetHistogramWithTransparency(kImageNames[tie.gun], 1) : nullptr;
  if (!next && tie.raster) next = tie.raster->BuildActualHistogram();
  histogram = next;
  graph->SetHistogram(histogram, 1);
}

void JLUTEditorPanel::GraphCB(XOMEvent* event) {
  auto* self = static_cast<JLUTEditorPanel*>(event->GetUserData());
  if (self->closing) return;
  if (event->GetCode() == WRecomputeEvent::Code) return self->ShowMarkers();
  auto* moved = dynamic_cast<WUXButtonMotionEvent*>(event);
  if (!moved) return;
  JLUTGraph* g = self->graph;
  const double v = g->PixelToValue(moved->GetXPos());
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  self->readout[0]->SetText(text, 0);
  std::snprintf(text, sizeof text, "%d", static_cast<int>(self->working->LookUp(v)));
  self->readout[1]->SetText(text, 0);
  // The pointer's bin, kept inside the histogram at its edges.
  const int bins = g->InputBinCount();
  // With a first value of 0 and bins 4 wide, 10 gives 2.5 and so bin 2, while -3 gives -0.75 and
  // so bin 0. Values past the end take the last bin. With no bins the clamp yields 0, and the test
  // below then shows 0 without reading the counts.
  int bin = static_cast<int>(std::trunc((v - g->FirstValue()) / g->InputBinWidth()));
  bin = std::max(0, std::min(bins - 1, bin));
  std::snprintf(text, sizeof text, "%d", bins > 0 && g->InputCounts() ? static_cast<int>(g->InputCounts()[bin]) : 0);
  self->readout[2]->SetText(text, 0);
}

void JLUTEditorPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<JLUTEditorPanel*>(event->GetUserData());
  if (self->closing) return;
  if (event->GetCode() == WUXCloseRequestEvent::Code) return self->Close();
  WUXElement* element = dynamic_cast<WUXElement*>(event->GetSource());
  // The marker fields and check boxes are recognised by pointer, before names are looked at; the
  // remaining controls are told apart by name.
  for (int i = 0; i < 4; ++i)
    if (element == self->fields[i]) return self->TypeMarker(i, self->fields[i]->GetText());
  if (element == self->tailTrim) {
    self->tailMenu->SetSensitive(self->tailTrim->GetPressed());
    return;
  }
  // Nothing to do yet: Enhance reads this box when a function is applied.
  if (element == self->exclude) return;
  std::string name = element && element->GetName() ? element->GetName() : "";
  // The bar buttons carry the editor's number.
  while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.pop_back();
  if (name == "CloseB") return self->Close();
  if (name == "RefreshB") return self->Refresh();
  if (name == "HelpB") return YXTShowHelp("Vezide_Rozezi|LUT_Editor");
  if (name == "ToggleB") return self->Toggle();
  if (name == "CopyB") return self->Copy();
  static const struct {
    const char* name;
    int mode;
  } kModes[] = {{"TraceBBD", 0}, {"AddBBD", 4}, {"MoveBBD", 5}, {"DeleteBBD", 6}};
  for (const auto& m : kModes)
    if (name == m.name) return self->graph->SetMode(m.mode);
  if (name == "ThinBBD") return self->Thin();
  if (name == "TableBBD") {
    // The table panel is a child of the LUT object, not of this editor, and is looked up by name
    // so that a second click shows the existing one.
    auto* table = dynamic_cast<JLUTTablePanel*>(self->tie.lutObject->GetNamedChild("LutTablePanel"));
    if (!table) table = new JLUTTablePanel(self->tie.lutObject);
    return table->Popup();
  }
  for (const FunctionButton& f : kFunctions)
    if (name == f.name) return f.type == 0 ? self->Square() : self->Enhance(f.type);
}

// Does nothing when the object has no source table. An editor that is still open is shown again
// with its edits, while a closed one was destroyed, so the next opening copies the table afresh.
void TYRNOpenLUTEditor(TYRNObject* lutObject) {
  if (!lutObject || !JLUTEditorPanel::SourceTable(lutObject)) return;
  auto* panel = dynamic_cast<JLUTEditorPanel*>(lutObject->GetNamedChild("LutEditorPanel"));
  if (!panel) panel = new JLUTEditorPanel(lutObject);
  panel->Popup();
}
