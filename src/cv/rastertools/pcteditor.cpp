// The pseudo-colour table editor: its window and two tabs, the ramp and
// its mapping onto the data range, the edits of single entries, and the
// entry that opens it.
#include "cv/rastertools/pcteditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/formatcaps.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/analysiswindow.h"
#include "cv/classification/cursorvalue.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/panels/colorselect.h"
#include "cv/viewer/rastercommands.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/window.h"
#include "wux/yxt/yxtcell.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttable.h"

namespace {

using Colour = PCTEditPanel::Colour;

// The strips draw 256 positions, one pixel each, with 5 pixels free on either side: 5 + 256 + 5 =
// 266. The margins hold the marker handles, which are 9 wide: position 0 is drawn at x 5 with its
// handle from 1, position 255 at x 260 with its handle from 256.
constexpr int kStripX = 5;
constexpr int kStripWidth = 266;
constexpr int kRampHeight = 33;
constexpr int kHistHeight = 200;
// The plot ends at 187 so that the handles, drawn from 192 and 6 high, still fit above the strip's
// 200.
constexpr int kHistPlot = 187;
constexpr int kPreviewHeight = 20;
constexpr int kVisibleRows = 10;

// One predefined ramp with the names of its two buttons. The button on the single value tab
// rewrites the table at once; the one on the range tab only loads the ramp, which reaches the
// table through Map.
struct Predefined {
  const char* singleName;
  const char* rangeName;
  const char* text;
  const char* hint;
  int kind;
};
// ControlCB finds the pressed button by comparing its name with these, so a row added here gets
// both its buttons and their handling, provided UsePredefined and UseStandardRamp know its kind.
const Predefined kPredefined[] = {
    {"SmoothB", "SmoothRangeB", "@@Smooth", "@CVPCTEdit-SmoothHint:Smooth Color Ramp", 3},
    {"SteppedB", "SteppedRangeB", "@@Stepped", "@CVPCTEdit-SteppedHint:A Series of Short Color Ramps", 1},
    {"GreyRampB", "GreyRampRangeB", "@CVPCTEdit-Grey:Gray Ramp", "@CVPCTEdit-GreyHint:Gray Ramp from Black to White",
     4},
    {"RandomB", "RandomRangeB", "@@Random", "@CVPCTEdit-RandomHint:Random Set of Colors", 2}};

// Indexed by the result of GetMapKind.
const char* const kMapTexts[3] = {"@@Map", "@@Compress", "@@Stretch"};

XOMColor Xom(const Colour& c) { return XOMColor(c.red, c.green, c.blue); }

Colour OfEntry(const TYRNPCTEntry& e) { return Colour{e.red, e.green, e.blue}; }

// The remainder of a negative number is negative in C++, hence the second step: -1 becomes 255,
// 256 becomes 0 and -257 becomes 255.
int Wrap256(int v) { return ((v % 256) + 256) % 256; }

// The table view of the entries: swatches in the first column and the
// chosen rows outlined in red, drawn by the editor.
class PCTEntryTable : public YXTTable {
 public:
  template <class... A>
  PCTEntryTable(PCTEditPanel* owner, WUXParent* parent, const char* name, A... args)
      : YXTTable(parent, name, args...), editor(owner) {}
  const char* GetClassName() const override { return "PCTEntryTable"; }
  // Headings have a negative row or column and are left to the base class; entry cells are painted
  // by the editor, which knows the colours and the selection.
  void DrawCellBackground(const XOMRect* rect, int lit, int column, int row, YXTCell_t* cell) override {
    if (row < 0 || column < 0 || !editor) return YXTTable::DrawCellBackground(rect, lit, column, row, cell);
    editor->DrawEntryCell(GetDrawContext(), column, row, rect->x, rect->y, rect->width, rect->height);
  }
  void ProcessMouseOrKeyEvent(XOMEvent* event) override {
    // The click is noted by the editor before the table handles the same event, so the row is
    // already chosen when a cell edit starts. Shift or Control adds the row to the selection
    // instead of replacing it.
    if (editor && event->GetCode() == WUXButtonPressEvent::Code) {
      auto* press = static_cast<WUXButtonEvent*>(event);
      int c = 0, r = 0;
      if (press->GetButton() == 1 && ScreenToCell(event, &c, &r) && r >= 0 && c >= 0)
        editor->RowClicked(r, (press->GetModifier() & (WUXModShift | WUXModControl)) != 0);
    }
    YXTTable::ProcessMouseOrKeyEvent(event);
  }
  PCTEditPanel* editor;
};

}  // namespace

// ---------------------------------------------------------------- building

PCTEditPanel::PCTEditPanel(TYRNMapPCTLayer* layer) : TYRNObject(layer, "PCTEditor"), mapLayer(layer) {
  mcRegisterTYRNClass("PCTEditPanel", "TYRNObject", nullptr);
  SetSerializable(0);
  // The port is watched besides the table, because it can be given another table; LayerCB then
  // binds the editor to the new one.
  tablePort = layer ? layer->FindPort("PCT") : nullptr;
  if (tablePort) tablePort->AddCallback(LYRModifiedEvent::Code, LayerCB, EvImmediate, nullptr, this);
  if (mapLayer) mapLayer->AddCallback(WObjectDestroyEvent::Code, LayerCB, EvImmediate, nullptr, this);
  app = GetTKVApp();
  if (app) app->AddCallback(JCursorPositionChangedEvent::Code, LayerCB, EvLow, nullptr, this);
  // Bind comes before anything that reads the table, and FindImage before SampleTable, since
  // positions are turned into values with the data minimum and bin span it sets. Build is last
  // because it shows all of this.
  Bind(layer ? layer->GetPCT() : nullptr);
  // The ends of the table as it was on opening are kept for Use Original, which samples between
  // them whatever has been edited since.
  if (table && table->GetSize() > 0) {
    firstEntryValue = table->GetEntryRef(0)->dfBoundary;
    lastEntryValue = table->GetEntryRef(table->GetSize() - 1)->dfBoundary;
  }
  FindImage();
  const unsigned char* smooth = TYRNBuiltinPCTTable(kSmoothPCT);
  // The built-in tables hold 256 reds, then 256 greens, then 256 blues, so entry i takes its parts
  // from i, 256 + i and 512 + i.
  for (int i = 0; i < 256; ++i) ramp[i] = Colour{smooth[i], smooth[256 + i], smooth[512 + i]};
  SampleTable(target);
  Build();
}

// The flag goes up first so that handlers reached during teardown return. Waiting events are
// dropped and callbacks removed while the objects they belong to are still held; the pointers
// already cleared by LayerCB or TableCB are skipped.
PCTEditPanel::~PCTEditPanel() {
  closing = 1;
  for (XOMEventCallback handler : {ControlCB, StripCB, TableCB, LayerCB, ColourPanelCB})
    DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, handler, this);
  if (app) app->RemoveCallback(-1, LayerCB, EvAny, nullptr, this);
  if (mapLayer) mapLayer->RemoveCallback(-1, LayerCB, EvAny, nullptr, this);
  if (tablePort) tablePort->RemoveCallback(-1, LayerCB, EvAny, nullptr, this);
  Bind(nullptr);
  if (colourPanel) colourPanel->RemoveCallback(-1, ColourPanelCB, EvAny, nullptr, this);
  // The contexts were made for strips inside the window, so they are deleted before the window is
  // released.
  for (WUXDrawContext*& context : contexts) {
    delete context;
    context = nullptr;
  }
  entryTable = nullptr;
  ReleaseWindow(&window, this);
}

// Leaves the old table before joining the next, so the editor listens to one table at a time. Null
// just lets go, which is how the destructor uses it.
void PCTEditPanel::Bind(TYRNPCT* next) {
  if (table) table->RemoveCallback(-1, TableCB, EvAny, nullptr, this);
  table = next;
  if (!table) return;
  table->EnableUndo(1);
  for (int code : {int{JPCTChangedEvent::Code}, int{JDataChangedEvent::Code}})
    table->AddCallback(code, TableCB, EvImmediate, nullptr, this);
  // Tells the editor to forget the table when it is destroyed; otherwise the next Bind would
  // remove callbacks from a dead object.
  table->AddCallback(WObjectDestroyEvent::Code, TableCB, EvImmediate, nullptr, this);
}

// Sets the data range and the counts that the strips work with. With no image the counts are
// empty, the span is 256 and the data range keeps its former values.
void PCTEditPanel::FindImage() {
  TYRNMapLayerPort* port = mapLayer ? mapLayer->FindPort("PCTImage") : nullptr;
  image = port ? dynamic_cast<TYRNRasterLayer*>(port->GetObject()) : nullptr;
  counts.clear();
  binSpan = 256;
  if (!image) return;
  // An 8-bit image gets the full range 0 to 255 whatever values occur in it; other types use the
  // image's own minimum and maximum.
  if (image->GetDataType() == GDB_CHAN_8U) {
    dataMin = 0;
    dataMax = 255;
  } else {
    dataMin = image->GetMinValue();
    dataMax = image->GetMaxValue();
  }
  TYRNHistogram* histogram = image->BuildActualHistogram();
  const int64_t* bins = histogram ? histogram->GetDataRef() : nullptr;
  const int count = histogram ? histogram->GetBinCount() : 0;
  int first = -1, end = -1;
  // Trims the empty bins at both ends. With the first filled bin at 10 and the last at 109, first
  // is 10, end is 110, and 100 counts are kept with a span of 100. Empty bins between filled ones
  // stay.
  for (int i = 0; bins && i < count; ++i)
    if (bins[i] > 0) {
      if (first < 0) first = i;
      end = i + 1;
    }
  // A histogram that is absent or has nothing in it leaves the counts empty and the span at 256,
  // so the span is not zero when ValueToPosition divides by it.
  if (first < 0) return;
  counts.assign(bins + first, bins + end);
  binSpan = end - first;
}

// Makes the controls, then fills them. Both tabs must exist before the Show and Fill calls at the
// end, which write into fields, labels and buttons made by the two tab builders.
void PCTEditPanel::Build() {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  // Without a screen the editor still edits; its colour is held alone.
  if (!display) {
    selector = new TYRNColorSelect(this, "PCTEditColourSelector", nullptr, nullptr);
    return;
  }
  window = new WUXWindow(display, "PCTEditMainW", wuxTitle, "@CVPCTedit_title:PCT Editing", wuxEnd);
  struct Action {
    const char* name;
    const char* text;
    const char* hint;
  };
  static const Action kActions[] = {
      {"CloseB", "@@Close", "@ClosePanel:Close Panel"},
      {"CancelB", "@@Cancel", "@CVPCTEdit-CancelHint:Cancel PCT Editing"},
      {"SaveB", "@@Save", "@CVPCTEdit-SaveHint:Save the PCT"},
      {"SaveDefaultB", "@CVPCTEdit-SaveDefault:Save as Default", "@CVPCTEdit-SaveDefaultHint:Save the PCT as Default"},
      {"HelpB", "@@Help", "@CVPCTEdit-HelpHint:Help For PCT Editing"}};
  for (const Action& a : kActions) {
    WUXElement* button =
        window->AddActionButton(a.name, wuxText, a.text, wuxHintText, a.hint, wuxCallbackCode, WUXSelectEvent::Code,
                                wuxCallbackFunction, ControlCB, wuxCallbackData, this, wuxEnd);
    // These two buttons are kept by pointer because whether they can be used depends on the map
    // layer.
    if (!std::strcmp(a.name, "SaveB")) saveButtons[0] = dynamic_cast<WUXButton*>(button);
    if (!std::strcmp(a.name, "SaveDefaultB")) saveButtons[1] = dynamic_cast<WUXButton*>(button);
  }
  // Saving writes into the layer's file, which must take it.
  for (WUXButton* b : saveButtons)
    if (b) b->SetSensitive(mapLayer && mapLayer->IsWritable() ? 1 : 0);
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, nullptr, this);
  tabs = new YXTTabControl(window, "TabControl", wuxEnd);
  tabs->AddCallback(YXTTabSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
  BuildSingleTab();
  BuildRangeTab();
  FillTableView();
  ShowMarkerFields();
  ShowRangeLabel();
  ShowMapKind();
}

// The tab's three areas are stacked, each placed under the one before. The buttons share
// ControlCB, which tells them apart by the names given here, so a renamed button stops working
// unless the handler is changed too.
void PCTEditPanel::BuildSingleTab() {
  singleTab = new WUXArea(tabs, "SingleTab", wuxText, "@SingleValue:Single Value", wuxEnd);
  auto* predefined = new WUXArea(singleTab, "SinglePredefinedA", wuxTitle,
                                 "@CVPCTEdit-PredefinedTL:Predefined Pseudo-Color Tables", wuxEnd);
  WUXElement* previous = nullptr;
  for (const Predefined& p : kPredefined) {
    auto* button = new WUXButton(predefined, p.singleName, wuxText, p.text, wuxHintText, p.hint, wuxEnd);
    if (previous) button->Place(wuxLeftAttach, previous, wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
    previous = button;
  }
  auto* current = new WUXArea(singleTab, "CurrentA", wuxTitle, "@CVPCTEdit-Current:Current Pseudo-Color Table", wuxEnd);
  current->Place(wuxTopAttach, predefined, wuxEnd);
  int colourWidth = 0, valueWidth = 0, h = 0;
  WUXStringSize(current, NLSLookup("@@Color"), &colourWidth, &h, 0);
  WUXStringSize(current, NLSLookup("@@Breakpoint"), &valueWidth, &h, 0);
  // Columns are sized from the translated headings so that a longer language fits, but not below
  // 40 and 70 pixels.
  colourWidth = std::max(colourWidth + 12, 40);
  valueWidth = std::max(valueWidth + 12, 70);
  const int rowHeight = std::max(h + 6, 18);
  // Four narrow columns and one for the value: at the smallest sizes 4 * 40 + 70 + 24 = 254 wide.
  // The height holds ten rows and the heading, 11 * 18 + 6 = 204 with rows 18 high.
  const int tableWidth = 4 * colourWidth + valueWidth + 24;
  const int tableHeight = (kVisibleRows + 1) * rowHeight + 6;
  entryTable = new PCTEntryTable(this, current, "CurrentPCTT", wuxXSize, tableWidth, wuxYSize, tableHeight);
  // The table keeps the texts it is given rather than asking for them.
  entryTable->SetContainerMode(1);
  entryTable->SetSize(5, 1);
  entryTable->ShowHeadings(1, 0);
  static const char* const kHeadings[5] = {"@@Color", "@@Breakpoint", "@@R", "@@G", "@@B"};
  for (int c = 0; c < 5; ++c) {
    entryTable->SetCellValues(c, -1, wuxText, NLSLookup(kHeadings[c]), wuxEnd);
    entryTable->SetWidth(c, c == 1 ? valueWidth : colourWidth);
  }
  entryTable->AddCallback(YXTCellChangeEvent::Code, ControlCB, EvImmediate, nullptr, this);
  auto* insert = new WUXButton(current, "InsertB", wuxText, "@@Insert", wuxEnd);
  insert->Place(wuxLeftAttach, entryTable, wuxEnd);
  auto* remove = new WUXButton(current, "DeleteB", wuxText, "@@Delete", wuxEnd);
  remove->Place(wuxLeftAttach, entryTable, wuxTopAttach, insert, wuxEnd);
  for (WUXButton* b : {insert, remove}) b->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);

  auto* colours = new WUXArea(singleTab, "ColorSelectA", wuxTitle, "@ColorSelection:Color Selection", wuxEnd);
  colours->Place(wuxTopAttach, current, wuxEnd);
  selector = new TYRNColorSelect(this, "PCTEditColourSelector", colours, nullptr);
  auto* apply = new WUXButton(colours, "SingleApplyB", wuxText, "@@Apply", wuxEnd);
  holdButton = new WUXButton(colours, "HoldColorB", wuxText, "@CVPCTEdit-HoldColourB:Hold Color", wuxEnd);
  // The buttons are placed beside the selector's widget only if it has one.
  if (WUXElement* chooser = reinterpret_cast<WUXElement*>(selector->GetWidget())) {
    apply->Place(wuxLeftAttach, chooser, wuxEnd);
    holdButton->Place(wuxLeftAttach, chooser, wuxTopAttach, apply, wuxEnd);
  }
  for (WUXButton* b : {apply, holdButton}) b->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
}

// Builds the path from ramp to table, top to bottom: choose or interpolate a ramp, mark a part of
// it, mark a part of the data, then map the one onto the other and shift the result.
void PCTEditPanel::BuildRangeTab() {
  rangeTab = new WUXArea(tabs, "RangeTabA", wuxText, "@CVPCTEdit-RangeTabA:Range-based", wuxEnd);
  auto* choice = new WUXArea(rangeTab, "RangeSelectionA", wuxTitle, "@ColorSelection:Color Selection", wuxEnd);
  auto* manager = new WUXRadioManager(choice, "RangeRM", wuxEnd);
  standardRadio = new WUXRadioButton(choice, "StandardRB", wuxText, "@@Standard", wuxEnd);
  customRadio = new WUXRadioButton(choice, "CustomRB", wuxText, "@@Custom", wuxEnd);
  customRadio->Place(wuxLeftAttach, standardRadio, wuxEnd);
  manager->AddRadioButton(standardRadio);
  manager->AddRadioButton(customRadio);
  // Done before the callbacks are attached, so this first choice does not reach ControlCB.
  manager->SetSelection(0, 0, 0);
  // The group tells of the choice, not its buttons.
  for (int code : {int{WUXSelectEvent::Code}, int{WUXValueChangedEvent::Code}})
    manager->AddCallback(code, ControlCB, EvImmediate, nullptr, this);

  standardArea = new WUXArea(choice, "StandardA", wuxEnd);
  standardArea->Place(wuxTopAttach, standardRadio, wuxEnd);
  WUXElement* previous = nullptr;
  for (const Predefined& p : kPredefined) {
    auto* button = new WUXButton(standardArea, p.rangeName, wuxText, p.text, wuxHintText, p.hint, wuxEnd);
    if (previous) button->Place(wuxLeftAttach, previous, wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
    previous = button;
  }
  auto* original =
      new WUXButton(standardArea, "UseOriginalB", wuxText, "@CVPCTEdit-UseOriginal:Use Original PCT", wuxEnd);
  original->Place(wuxLeftAttach, previous, wuxEnd);
  original->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);

  // Placed at the same spot as standardArea. Only one of the two may be visible at a time;
  // SetCustom switches between them.
  customArea = new WUXArea(choice, "CustomA", wuxEnd);
  customArea->Place(wuxTopAttach, standardRadio, wuxEnd);
  auto* firstLabel = new WUXLabel(customArea, "FirstColorL", wuxText, "@CVPCT-FirstColorL:First Color", wuxEnd);
  firstSwatch = new WUXPixmap(customArea, "FirstColorPM", wuxXSize, 30, wuxYSize, 30, wuxHintText,
                              "@PCTRange-FirstColourHint:First Color For Interpolation", wuxEnd);
  firstSwatch->Place(wuxLeftAttach, firstLabel, wuxEnd);
  auto* lastLabel = new WUXLabel(customArea, "LastColorL", wuxText, "@CVPCT-LastColorL:Last Color", wuxEnd);
  lastLabel->Place(wuxLeftAttach, firstSwatch, wuxEnd);
  lastSwatch = new WUXPixmap(customArea, "LastColorPM", wuxXSize, 30, wuxYSize, 30, wuxHintText,
                             "@PCTRange-LastColourHint:Last Color For Interpolation", wuxEnd);
  lastSwatch->Place(wuxLeftAttach, lastLabel, wuxEnd);
  auto* interpolate = new WUXButton(customArea, "InterpolateB", wuxText, "@@Interpolate", wuxEnd);
  interpolate->Place(wuxLeftAttach, lastSwatch, wuxEnd);
  interpolate->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
  customArea->SetVisible(0);

  rampStrip = new WUXPixmap(choice, "CurrentRangePM", wuxXSize, kStripWidth, wuxYSize, kRampHeight, wuxEnd);
  rampStrip->Place(wuxTopAttach, standardArea, wuxEnd);
  // Builds the two labelled fields under a strip and stores them as left, then right. ControlCB
  // passes the index of the field as the marker to move, so this order must match the marker
  // arrays.
  auto markerRow = [&](WUXParent* parent, WUXElement* above, const char* leftName, const char* rightName,
                       WUXTextField** fields) {
    auto* leftLabel = new WUXLabel(parent, MkName("%sL", leftName), wuxText, "@CVPCT_LeftMarker:Left Marker:", wuxEnd);
    leftLabel->Place(wuxTopAttach, above, wuxEnd);
    fields[0] = new WUXTextField(parent, MkName("%sTF", leftName), wuxWidthInChars, 9, wuxEnd);
    fields[0]->Place(wuxTopAttach, above, wuxLeftAttach, leftLabel, wuxEnd);
    auto* rightLabel =
        new WUXLabel(parent, MkName("%sL", rightName), wuxText, "@CVPCT_RightMarker:Right Marker:", wuxEnd);
    rightLabel->Place(wuxTopAttach, above, wuxLeftAttach, fields[0], wuxEnd);
    fields[1] = new WUXTextField(parent, MkName("%sTF", rightName), wuxWidthInChars, 9, wuxEnd);
    fields[1]->Place(wuxTopAttach, above, wuxLeftAttach, rightLabel, wuxEnd);
    for (int i = 0; i < 2; ++i)
      fields[i]->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, nullptr, this);
    return fields[0];
  };
  markerRow(choice, rampStrip, "ColorLeftMarker", "ColorRightMarker", colourFields);

  auto* histArea = new WUXArea(rangeTab, "HistogramA", wuxTitle, "@@Histogram", wuxEnd);
  histArea->Place(wuxTopAttach, choice, wuxEnd);
  histStrip = new WUXPixmap(histArea, "HistogramPM", wuxXSize, kStripWidth, wuxYSize, kHistHeight, wuxEnd);
  markerRow(histArea, histStrip, "HistLeftMarker", "HistRightMarker", histFields);

  auto* preview = new WUXArea(rangeTab, "PreviewA", wuxTitle, "@CVPCTEdit-PreviewA:Setup & Preview of new PCT", wuxEnd);
  preview->Place(wuxTopAttach, histArea, wuxEnd);
  auto* outsideLabel =
      new WUXLabel(preview, "OutsideRangeL", wuxText, "@CVPCT-OutsideRangeL:Values Outside Range", wuxEnd);
  // The order of the items is the mode number SetOutsideMode gets: 0 black, 1 white, 2 ignore.
  outsideMenu =
      new WUXOptionMenu(preview, "OutsideRangeOM", wuxTokenString,
                        "@CVPCT-OM-SetToBlack:Set to Black|@CVPCT-OM-SetToWhite:Set to White|@@Ignore", wuxEnd);
  outsideMenu->Place(wuxLeftAttach, outsideLabel, wuxEnd);
  for (int code : {int{WUXSelectEvent::Code}, int{WUXValueChangedEvent::Code}})
    outsideMenu->AddCallback(code, ControlCB, EvImmediate, nullptr, this);
  mapButton = new WUXButton(preview, "MapB", wuxText, "@@Map", wuxEnd);
  mapButton->Place(wuxLeftAttach, outsideMenu, wuxEnd);
  mapButton->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
  rangeLabel = new WUXLabel(preview, "MapRangeL", wuxText, "@CVPCT-MapRangeL:Colors ranging from 0 - 250",
                            wuxWidthInChars, 40, wuxEnd);
  rangeLabel->Place(wuxTopAttach, outsideMenu, wuxEnd);
  previewStrip = new WUXPixmap(preview, "PreviewRangePM", wuxXSize, kStripWidth, wuxYSize, kPreviewHeight, wuxEnd);
  previewStrip->Place(wuxTopAttach, rangeLabel, wuxEnd);
  auto* shiftLeft = new WUXButton(preview, "ShiftLeftB", wuxText, "@@<", wuxXSize, 15, wuxYSize, 20, wuxEnd);
  shiftLeft->Place(wuxTopAttach, previewStrip, wuxEnd);
  shiftSlider = new WUXSlider(preview, "ShiftColorS", wuxXSize, kStripWidth - 30, wuxEnd);
  // The slider stands at an absolute value while Shift takes a number of steps; ControlCB keeps
  // the last value in sliderValue and passes on the difference.
  shiftSlider->SetRange(0, 255, 0);
  shiftSlider->Place(wuxTopAttach, previewStrip, wuxLeftAttach, shiftLeft, wuxEnd);
  auto* shiftRight = new WUXButton(preview, "ShiftRightB", wuxText, "@@>", wuxXSize, 15, wuxYSize, 20, wuxEnd);
  shiftRight->Place(wuxTopAttach, previewStrip, wuxLeftAttach, shiftSlider, wuxEnd);
  for (WUXButton* b : {shiftLeft, shiftRight})
    b->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
  shiftSlider->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, nullptr, this);

  // The order here fixes the index by which the drawing methods find their context: 0 ramp, 1
  // histogram, 2 preview, 3 first colour, 4 last colour.
  WUXPixmap* strips[5] = {rampStrip, histStrip, previewStrip, firstSwatch, lastSwatch};
  const XOMColor black(0, 0, 0);
  for (int i = 0; i < 5; ++i) {
    contexts[i] = new WUXDrawContext(strips[i], wuxDrawColor, &black, wuxEnd);
    for (int code : {int{WUXExposeEvent::Code}, int{WUXButtonPressEvent::Code}, int{WUXButtonMotionEvent::Code},
                     int{WUXButtonReleaseEvent::Code}})
      strips[i]->AddCallback(code, StripCB, EvImmediate, nullptr, this);
  }
}

void PCTEditPanel::Popup() {
  // The entries at this moment are what Cancel and Use Original go back to. Opening a panel that
  // is already up takes a new copy, edits made so far included.
  saved = Entries();
  if (!window) return;
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Callers return straight after this, as the panel is not to be used once DestroyNow has been
// called. The flag makes a second call do nothing.
void PCTEditPanel::Close() {
  if (closing) return;
  closing = 1;
  DestroyNow();
}

// Puts the saved entries back without a label, so no undo step is made for it.
void PCTEditPanel::Cancel() {
  if (table) TakeEntries(saved, nullptr);
  Close();
}

// Returns 1 once the segment has been committed, and 0 when there is no table, the image has no
// file to write to, or no segment could be made.
int PCTEditPanel::Save(int asDefault) {
  TYRNFile* file = image ? image->GetTYRNFile() : nullptr;
  FILE* out = image ? image->GetFilePointer() : nullptr;
  if (!table || !file || !out) return 0;
  auto* segment = dynamic_cast<TYRNPCTLayer*>(tablePort ? tablePort->GetObject() : nullptr);
  // The table can be saved where it is only if its layer lies in the image's own file. Otherwise a
  // segment is created there, of the plain kind for 8-bit images and the breakpoint kind for other
  // types.
  if (!segment || segment->GetFilePointer() != out) {
    const int kind = image->GetDataType() == GDB_CHAN_8U ? GDB_SEG_PCT : GDB_SEG_BREAKPOINT_PCT;
    // The file format is asked first, so creation is not tried where the kind is not supported.
    // That case and a failed creation both end as no segment, and the warning below covers both.
    const int made = GDBFormatSupports(fp2type(out), kind)
                         ? IMPWithoutFatal([&] { return file->SegCreate("PCT", "Edited pseudo-colour table", kind); })
                         : 0;
    segment = made > 0 ? dynamic_cast<TYRNPCTLayer*>(file->GetLayerRef(kind, made)) : nullptr;
    TYRNPCT* into = segment ? IMPWithoutFatal([&] { return segment->GetPCTRef(); }) : nullptr;
    if (!into) {
      PopupWarning(NLSLookup("@CVPCTEdit-NoSave:The file cannot hold the pseudo-colour table."), nullptr);
      return 0;
    }
    // A new segment starts without the editor's entries and has to be given them before the
    // commit.
    into->SetFrom(table);
  }
  segment->Commit();
  // The reference names the segment by file, type and index, so it can be built only after the
  // segment is settled. It is stored with the image's own metadata, not with the table.
  if (asDefault) {
    const HeapText reference(
        GDBBuildREF(1, image->GetFilename(), segment->GetFilename(), segment->GetType(), segment->GetIndex()));
    if (reference)
      IMPWithoutFatal([&] {
        return GDBSetMetaDataEntry(out, GDB_LAYERTYPE_IMAGE, image->GetIndex(), "DEFAULT_PCT_REF", reference.get());
      });
  }
  return 1;
}

// ---------------------------------------------------------------- table

std::vector<TYRNPCTEntry> PCTEditPanel::Entries() const {
  // The result is a copy. The editing methods change the copy and hand it to TakeEntries, so the
  // table is untouched until an edit is complete.
  if (!table || !table->GetEntriesRef()) return {};
  return std::vector<TYRNPCTEntry>(table->GetEntriesRef(), table->GetEntriesRef() + table->GetSize());
}

// Replaces the whole list in one go. With a label, the undo step has to be opened and the table
// marked before SetEntries, or the step would hold the new entries instead of the old. A null
// label means the change is not to be undone separately.
void PCTEditPanel::TakeEntries(const std::vector<TYRNPCTEntry>& entries, const char* undoLabel) {
  if (!table) return;
  if (undoLabel) {
    if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep(undoLabel, table);
    table->UndoMark();
  }
  table->SetEntries(static_cast<int>(entries.size()), entries.data());
}

// Fills 256 colours, one for the data value at each strip position. It needs the span and data
// minimum, so FindImage must have run.
void PCTEditPanel::SampleTable(Colour* into) const {
  for (int i = 0; i < 256; ++i) {
    Colour c;
    if (table) table->LookUp(PositionToValue(i), &c.red, &c.green, &c.blue, nullptr, nullptr);
    into[i] = c;
  }
}

// The 256 positions are spread evenly over the bin span, starting at the data minimum. With a span
// of 64 and a minimum of 10, position 128 is 0.25 * 128 + 10 = 42.
double PCTEditPanel::PositionToValue(int position) const { return binSpan / 256.0 * position + dataMin; }

// The inverse of PositionToValue, cut to a whole position and held within 0 to 255. With a span of
// 64 and a minimum of 10, 42 gives 4 * 32 = 128, and 500 gives 255.
int PCTEditPanel::ValueToPosition(double value) const {
  const double p = 256.0 / binSpan * (value - dataMin);
  // Written as a negated test so that a value that is not a number also ends at 0 instead of
  // reaching the conversion to int.
  if (!(p > 0)) return 0;
  return p >= 255 ? 255 : static_cast<int>(p);
}

// Gives the entry whose stretch the value lies in, by binary search, so the entries must be
// ascending by value. With values 0, 10 and 20, 15 gives row 1, 99 gives row 2 and -5 gives row 0.
// An empty or absent table gives -1.
int PCTEditPanel::RowOfValue(double value) const {
  const int size = table ? table->GetSize() : 0;
  if (size == 0) return -1;
  const TYRNPCTEntry* e = table->GetEntriesRef();
  if (value < e[0].dfBoundary) return 0;
  // The last entry whose value is not above the value.
  int lo = 0, hi = size - 1;
  while (lo < hi) {
    // The middle is rounded up because lo can be set to mid. Rounded down, a pair such as lo 1 and
    // hi 2 would give mid 1 again and the loop would not end.
    const int mid = (lo + hi + 1) / 2;
    if (e[mid].dfBoundary <= value)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

// The table makes its own entries over the data range here instead of going through TakeEntries,
// so the undo step is opened and marked by hand, before the change. The event then tells those
// listening to the editor.
void PCTEditPanel::UsePredefined(int kind) {
  if (!table) return;
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep("@CVPCTUndoApply:Apply PCT", table);
  table->UndoMark();
  table->SetKnownPCT(static_cast<TYRNKnownPCT>(kind), dataMin, dataMax);
  SendEvent(new WPCTChangeEvent(this));
  FillTableView();
}

// Keeps the selection sorted and free of repeats. Insert and delete walk it from the back and rely
// on that order, and its front is taken as the lowest chosen row. A negative row without add just
// clears the selection.
void PCTEditPanel::SelectRow(int row, int add) {
  if (!add) selected.clear();
  if (row >= 0 && std::find(selected.begin(), selected.end(), row) == selected.end()) selected.push_back(row);
  std::sort(selected.begin(), selected.end());
  // While the colour is held, choosing rows leaves the selector alone, so one colour can be
  // applied to one row after another.
  if (!holdColour) ShowSelectedColour();
  if (entryTable) entryTable->Draw(0);
}

// A click below the last entry is ignored and the selection stays as it was.
void PCTEditPanel::RowClicked(int row, int add) {
  if (!table || row >= table->GetSize()) return;
  SelectRow(row, add);
}

// With several rows chosen the selector shows the colour of the lowest one.
void PCTEditPanel::ShowSelectedColour() {
  if (!selector || !table || selected.empty()) return;
  const TYRNPCTEntry* e = table->GetEntryRef(selected.front());
  if (!e) return;
  TYRNColor colour(nullptr, "EntryColour", e->red, e->green, e->blue);
  selector->SetColor(&colour);
}

// Puts a new entry in front of each chosen one, halfway between it and its predecessor. The first
// row has no predecessor, so there the new entry is a plain copy, value and colour alike.
void PCTEditPanel::InsertBeforeSelected() {
  std::vector<TYRNPCTEntry> entries = Entries();
  if (entries.empty() || selected.empty()) return;
  // From the last so that each row still names the entry it was on.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    const int i = *it;
    if (i < 0 || i >= static_cast<int>(entries.size())) continue;
    TYRNPCTEntry added = entries[static_cast<size_t>(i)];
    if (i > 0) {
      const TYRNPCTEntry& before = entries[static_cast<size_t>(i - 1)];
      const TYRNPCTEntry& at = entries[static_cast<size_t>(i)];
      // Between values 10 and 20 the new one is 15. Colours are halved as whole numbers with the
      // remainder dropped: 100 and 51 give 75.
      added.dfBoundary = (before.dfBoundary + at.dfBoundary) / 2;
      added.red = static_cast<unsigned char>((before.red + at.red) >> 1);
      added.green = static_cast<unsigned char>((before.green + at.green) >> 1);
      added.blue = static_cast<unsigned char>((before.blue + at.blue) >> 1);
    }
    added.SetLabel("None");
    // The insertion can move the vector's storage, so the references to the two neighbours must
    // not be used after it; the new entry was made as a copy for that reason.
    entries.insert(entries.begin() + i, added);
  }
  TakeEntries(entries, "@CVPCTUndoApply:Apply PCT");
  FillTableView();
  // The lowest chosen row number now belongs to the entry just put in front of it, so the new
  // entry ends up selected.
  if (!entries.empty()) SelectRow(selected.front(), 0);
}

void PCTEditPanel::DeleteSelected() {
  std::vector<TYRNPCTEntry> entries = Entries();
  if (entries.empty() || selected.empty()) return;
  // Goes from the highest row down, as erasing a row shifts the numbers of those after it.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    if (*it >= 0 && *it < static_cast<int>(entries.size())) entries.erase(entries.begin() + *it);
  const int row = selected.front();
  TakeEntries(entries, "@CVPCTUndoApply:Apply PCT");
  selected.clear();
  FillTableView();
  const int count = static_cast<int>(entries.size());
  // Selects the entry that moved up into the first deleted place. Deleting row 1 of five selects
  // row 1 of the remaining four; deleting row 4 leaves nothing at that place, and nothing is
  // selected.
  if (count > 0 && count != row) SelectRow(std::min(row, count - 1), 0);
}

// Gives the selector's colour to every chosen row as one undo step. The values of the entries stay
// as they are.
void PCTEditPanel::ApplyColour() {
  if (!selector || selected.empty()) return;
  selector->ApplyColor();
  XOMColor chosen;
  selector->GetColor(&chosen);
  std::vector<TYRNPCTEntry> entries = Entries();
  for (int row : selected) {
    if (row < 0 || row >= static_cast<int>(entries.size())) continue;
    TYRNPCTEntry& e = entries[static_cast<size_t>(row)];
    e.red = static_cast<unsigned char>(chosen.GetRed());
    e.green = static_cast<unsigned char>(chosen.GetGreen());
    e.blue = static_cast<unsigned char>(chosen.GetBlue());
  }
  TakeEntries(entries, "@CVPCTUndoApply:Apply PCT");
  FillTableView();
}

// Column 1 is the entry's value and columns 2 to 4 are its red, green and blue. Column 0 is the
// swatch and cannot be typed into, so it is turned away with the other invalid positions.
void PCTEditPanel::EditCell(int column, int row, const char* text) {
  std::vector<TYRNPCTEntry> entries = Entries();
  if (row < 0 || row >= static_cast<int>(entries.size()) || column < 1 || column > 4 || !text) return;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // Text that does not begin with a number changes nothing; refilling puts the former text back. A
  // number with something after it is taken up to that point, so "12 x" counts as 12.
  if (end == text) return FillTableView();
  TYRNPCTEntry& e = entries[static_cast<size_t>(row)];
  if (column == 1) {
    e.dfBoundary = v;
  } else {
    // Held within 0 to 255 and then cut to a whole number: 300 becomes 255, -4 becomes 0 and 99.9
    // becomes 99.
    const auto component = static_cast<unsigned char>(std::max(0.0, std::min(255.0, v)));
    (column == 2 ? e.red : column == 3 ? e.green : e.blue) = component;
  }
  TakeEntries(entries, "@CVPCTUndoApply:Apply PCT");
  FillTableView();
  // The reference points into the local copy of the entries, so it is still valid after the table
  // has taken the list.
  TYRNColor colour(nullptr, "EntryColour", e.red, e.green, e.blue);
  if (selector) selector->SetColor(&colour);
}

// Writes the table's entries into the cells. While changing is set, ControlCB ignores the cell
// changes this may cause, which would otherwise be taken for typing and stored again.
void PCTEditPanel::FillTableView() {
  if (!entryTable) return;
  changing = 1;
  const int size = table ? table->GetSize() : 0;
  entryTable->SetSize(5, size);
  char text[64];
  for (int r = 0; r < size; ++r) {
    const TYRNPCTEntry* e = table->GetEntryRef(r);
    // The first column has no text because DrawEntryCell paints it with the entry's colour.
    entryTable->SetCellValues(0, r, wuxText, "", wuxIsEditable, 0, wuxEnd);
    std::snprintf(text, sizeof text, "%g", e->dfBoundary);
    entryTable->SetCellValues(1, r, wuxText, text, wuxIsEditable, 1, wuxEnd);
    const int rgb[3] = {e->red, e->green, e->blue};
    for (int c = 0; c < 3; ++c) {
      std::snprintf(text, sizeof text, "%d", rgb[c]);
      entryTable->SetCellValues(c + 2, r, wuxText, text, wuxIsEditable, 1, wuxEnd);
    }
  }
  // The table may have become shorter, through undo for example. Rows past its end leave the
  // selection, so later edits do not start from them.
  selected.erase(std::remove_if(selected.begin(), selected.end(), [&](int r) { return r >= size; }), selected.end());
  entryTable->Draw(0);
  changing = 0;
}

// Called by the table for one cell at a time. Column 0 is filled with the entry's colour, the
// others with grey; a row without an entry is grey throughout.
void PCTEditPanel::DrawEntryCell(WUXDrawContext* context, int column, int row, int x, int y, int w, int h) {
  if (!context) return;
  const XOMColor grey(240, 240, 240);
  const TYRNPCTEntry* e = table && row < table->GetSize() ? table->GetEntryRef(row) : nullptr;
  const XOMColor fill = column == 0 && e ? XOMColor(e->red, e->green, e->blue) : grey;
  context->Change(wuxDrawColor, &fill, wuxEnd);
  context->FillRectangle(x, y, w, h);
  if (std::find(selected.begin(), selected.end(), row) == selected.end()) return;
  // The chosen row is outlined across its five cells.
  const XOMColor red(255, 0, 0);
  context->Change(wuxDrawColor, &red, wuxEnd);
  context->DrawLine(x, y, x + w - 1, y);
  context->DrawLine(x, y + h - 1, x + w - 1, y + h - 1);
  // The upright sides are drawn only in the outer columns, so the five cells together show one
  // frame and not five.
  if (column == 0) context->DrawLine(x, y, x, y + h - 1);
  if (column == 4) context->DrawLine(x + w - 1, y, x + w - 1, y + h - 1);
}

// Follows the cursor by choosing the entry that covers the image value under it and bringing its
// row into view. This replaces the whole selection, so an edit made afterwards works on that one
// row.
void PCTEditPanel::TrackCursor() {
  if (!image || !mapLayer) return;
  double value = 0;
  TYRNObject* used = nullptr;
  if (!TYRNImageValueAtCursor(image, &value, &used)) return;
  // Only a viewer that shows this layer's map is followed.
  TYRNMapArea* area = mapLayer->GetArea();
  if (!area || !used || used->GetParent() != area->GetParent()) return;
  const int row = RowOfValue(value);
  if (row < 0) return;
  selected.assign(1, row);
  if (entryTable) entryTable->MakeCellVisible(0, row);
  ShowSelectedColour();
  if (entryTable) entryTable->Draw(0);
}

// ---------------------------------------------------------------- ramp

void PCTEditPanel::UseStandardRamp(int kind) {
  rampKind = kind;
  // Kinds 1 to 3 are built-in tables, 4 is a grey ramp worked out here, and 14 stands for the
  // table's own entries from when the editor was opened. An unknown kind leaves the colours of the
  // ramp alone.
  const unsigned char* known = kind >= 1 && kind <= 3 ? TYRNBuiltinPCTTable(kind) : nullptr;
  if (known) {
    for (int i = 0; i < 256; ++i) ramp[i] = Colour{known[i], known[256 + i], known[512 + i]};
  } else if (kind == 4) {
    for (int i = 0; i < 256; ++i)
      ramp[i] = Colour{static_cast<unsigned char>(i), static_cast<unsigned char>(i), static_cast<unsigned char>(i)};
  } else if (kind == 14 && table) {
    // The saved entries have to be back in the table before it is sampled below, or the ramp would
    // be taken from the edited ones. Unlike the other kinds, this one changes the table at once.
    TakeEntries(saved, "@CVPCTUndoMap:Map PCT");
    for (int i = 0; i < 256; ++i) {
      Colour c;
      // Steps through the original range in 256ths. Over a range from 0 to 512, i = 128 looks up
      // 256 and i = 255 looks up 510, so the last value itself is not sampled.
      table->LookUp(firstEntryValue + i * (lastEntryValue - firstEntryValue) / 256, &c.red, &c.green, &c.blue, nullptr,
                    nullptr);
      // The target is set along with the ramp, so the preview shows the same restored colours.
      ramp[i] = target[i] = c;
    }
    DrawHistogram();
    DrawPreview();
  }
  custom = 0;
  DrawRamp();
  DrawHistogram();
}

void PCTEditPanel::SetCustom(int on) {
  // Keeps the flag, the radio buttons and the visible area in agreement. It may be called with the
  // present setting, as ShowTab does to bring the areas back in line when the tab is shown.
  standard = on ? 0 : 1;
  if (WUXRadioManager* manager = standardRadio ? standardRadio->GetRadioManager() : nullptr)
    manager->SetSelection(standard ? 0 : 1, 0, 0);
  if (standardArea) standardArea->SetVisible(standard);
  if (customArea) customArea->SetVisible(!standard);
  DrawSwatch(firstSwatch, first);
  DrawSwatch(lastSwatch, last);
}

void PCTEditPanel::SetFirstColour(const Colour& c) {
  first = c;
  DrawSwatch(firstSwatch, first);
}

void PCTEditPanel::SetLastColour(const Colour& c) {
  last = c;
  DrawSwatch(lastSwatch, last);
}

void PCTEditPanel::Interpolate() {
  custom = 1;
  const int left = colourMarker[kLeft], right = colourMarker[kRight];
  // Positions outside the colour markers are reset first. The right marker's own position is reset
  // too, but is filled again below.
  for (int p = 0; p < 256; ++p)
    if (p < left || p >= right) ramp[p] = Colour{};
  const int a[3] = {first.red, first.green, first.blue};
  const int b[3] = {last.red, last.green, last.blue};
  int out[3][256] = {};
  for (int p = 0; p < 256; ++p) {
    out[0][p] = ramp[p].red;
    out[1][p] = ramp[p].green;
    out[2][p] = ramp[p].blue;
  }
  for (int ch = 0; ch < 3; ++ch) {
    // With both markers at one position there is no distance to divide by, and that position takes
    // the first colour.
    if (left == right) {
      out[ch][left] = a[ch];
    } else if (b[ch] - a[ch] == right - left) {
      // When the colour rises by exactly one per position no fractions are needed; the channel
      // just counts up from a to b.
      for (int p = left; p <= right; ++p) out[ch][p] = Wrap256(a[ch] + p - left);
    } else {
      // Otherwise the channel is filled from both ends towards the middle, so both end colours
      // come out exact despite the cut fractions. From 0 to 100 over positions 0 to 50 the step is
      // 101 / 50 = 2.02; at j = 25 the offset is 50, and both sides meet at position 25 with the
      // value 50.
      const double step = static_cast<double>(b[ch] - a[ch] + 1) / (right - left);
      for (int j = 0; j <= (right - left) / 2; ++j) {
        const int d = static_cast<int>(std::trunc(step * j));
        out[ch][left + j] = Wrap256(a[ch] + d);
        out[ch][right - j] = Wrap256(b[ch] - d);
      }
    }
  }
  for (int p = 0; p < 256; ++p)
    ramp[p] = Colour{static_cast<unsigned char>(out[0][p]), static_cast<unsigned char>(out[1][p]),
                     static_cast<unsigned char>(out[2][p])};
  DrawRamp();
}

// ---------------------------------------------------------------- markers

void PCTEditPanel::MoveMarker(int* markers, int which, int position) {
  // A position outside the strip is ignored rather than held at the edge.
  if (position < 0 || position > 255) return;
  markers[which] = position;
  // Left must not pass right, so crossing markers change places: moving the left one from 10 to 80
  // while right is at 50 gives left 50 and right 80.
  if (markers[kLeft] > markers[kRight]) {
    std::swap(markers[kLeft], markers[kRight]);
    // A drag goes on with the marker now on the other side.
    if (dragging >= 0) dragging = 1 - dragging;
  }
  // low and high are the data range that Map fills. They start again from the markers here; Shift
  // moves them on without moving the markers.
  if (markers == histMarker) {
    low = histMarker[kLeft];
    high = histMarker[kRight];
  }
}

// Takes a finished move, so the fields, both strips and the map button are all brought up to date.
// The histogram is included because its handles are filled with the colours at the ramp's markers.
void PCTEditPanel::SetColourMarker(int which, int position) {
  MoveMarker(colourMarker, which, position);
  ShowMarkerFields();
  DrawRamp();
  DrawHistogram();
  ShowMapKind();
}

void PCTEditPanel::SetHistogramMarker(int which, int position) {
  MoveMarker(histMarker, which, position);
  ShowMarkerFields();
  DrawRamp();
  DrawHistogram();
  ShowRangeLabel();
  ShowMapKind();
}

// The field holds a data value, not a position. atof reads text that is not a number as 0, so the
// marker then goes to the position of the value 0; the field is rewritten with the value of the
// position reached.
void PCTEditPanel::TypeColourMarker(int which, const char* text) {
  if (!text) return;
  SetColourMarker(which, ValueToPosition(std::atof(text)));
}

void PCTEditPanel::TypeHistogramMarker(int which, const char* text) {
  if (!text) return;
  SetHistogramMarker(which, ValueToPosition(std::atof(text)));
}

void PCTEditPanel::ShowMarkerFields() {
  char text[64];
  // Setting the text may report a value change; with this set, ControlCB does not read the fields
  // back as typed markers.
  changing = 1;
  for (int i = 0; i < 2; ++i) {
    std::snprintf(text, sizeof text, "%8g", PositionToValue(colourMarker[i]));
    if (colourFields[i]) colourFields[i]->SetText(text, 0);
    std::snprintf(text, sizeof text, "%8g", PositionToValue(histMarker[i]));
    if (histFields[i]) histFields[i]->SetText(text, 0);
  }
  changing = 0;
}

void PCTEditPanel::ShowRangeLabel() {
  if (!rangeLabel) return;
  char text[256];
  // The translated text is itself the format, so each translation must keep exactly two
  // conversions that take a double.
  std::snprintf(text, sizeof text, NLSLookup("@ColourRange:Colors ranging from %.4g - %.4g"),
                PositionToValue(histMarker[kLeft]), PositionToValue(histMarker[kRight]));
  rangeLabel->SetText(text, 0);
}

// Compares the widths of the two marked stretches: 0 for equal, 1 when the colours are the wider
// and must be compressed, 2 when the data is. Colour markers at 0 and 255 with data markers at 50
// and 100 give 1.
int PCTEditPanel::GetMapKind() const {
  const double colours = PositionToValue(colourMarker[kRight]) - PositionToValue(colourMarker[kLeft]);
  const double data = PositionToValue(histMarker[kRight]) - PositionToValue(histMarker[kLeft]);
  if (std::fabs(colours - data) <= 1e-9) return 0;
  return colours > data ? 1 : 2;
}

void PCTEditPanel::ShowMapKind() {
  if (mapButton) mapButton->SetText(kMapTexts[GetMapKind()], 0);
}

void PCTEditPanel::SetOutsideMode(int mode) {
  // Mode 2 leaves the outside colour as it was, since Map does not use it in that mode.
  outsideMode = std::max(0, std::min(2, mode));
  if (outsideMode == 0) outside = Colour{0, 0, 0};
  if (outsideMode == 1) outside = Colour{255, 255, 255};
}

// ---------------------------------------------------------------- mapping

void PCTEditPanel::Map() {
  const int left = colourMarker[kLeft], right = colourMarker[kRight];
  // Painted before the ramp goes in, so the ramp wins where the two meet. In mode 2 the positions
  // outside the range keep the colours they already have.
  if (outsideMode != 2) {
    for (int p = 0; p < 256; ++p) {
      // Normally the range runs from low to high. After a shift past the end it is split in two,
      // from high up to 255 and from 0 up to low, and what lies between low and high is then the
      // outside.
      const bool out = wrap ? (p >= low && p <= high) : (p < low || p > high);
      if (out) target[p] = outside;
    }
  }
  if (!wrap) {
    // Spreads the marked colours over the data range, repeating or skipping some when the lengths
    // differ. With all 256 colours and a range of 100 to 199, f = 50 takes colour 50 * 256 / 100 =
    // 128 for position 150.
    for (int f = 0; f <= high - low; ++f)
      target[low + f] = ramp[std::min(right, left + f * (right - left + 1) / (high - low + 1))];
  } else {
    // The length of the split range: low 20 and high 240 give 20 - 240 + 256 = 36 positions, 240
    // to 255 and then 0 to 19. The remainder in the loop carries 256 on to 0.
    const int span = low - high + 256;
    const double step = static_cast<double>(right - left + 1) / span;
    for (int f = 0; f < span; ++f)
      target[(high + f) % 256] = ramp[std::min(right, left + static_cast<int>(std::trunc(f * step)))];
  }
  DrawPreview();
  DrawHistogram();

  // One position is a 256th of the data range: for 0 to 255 that is 0.99609375, and position 128
  // stands at 127.5.
  const double s = (dataMax - dataMin) / 256;
  std::vector<TYRNPCTEntry> entries;
  auto add = [&](double value, const Colour& c) {
    TYRNPCTEntry e;
    e.dfBoundary = value;
    e.red = c.red;
    e.green = c.green;
    e.blue = c.blue;
    entries.push_back(e);
  };
  add(dataMin, target[0]);
  if (outsideMode == 2) {
    // With the outside ignored, all 256 positions become entries.
    for (int j = 1; j < 256; ++j) add(dataMin + j * s, target[j]);
  } else {
    // Otherwise an entry is added only where the colour differs from the last one added, so a
    // stretch of one colour takes a single entry.
    for (int j = 1; j < 256; ++j)
      if (OfEntry(entries.back()) != target[j]) add(dataMin + j * s, target[j]);
    // The outside colour holds up to the range's first value rather than
    // fading into it.
    add(PositionToValue((wrap ? high : low) - 1), outside);
  }
  TakeEntries(entries, "@CVPCTUndoMap:Map PCT");
}

// Moves the mapped colours round the 256 positions, to higher positions for positive steps. One
// step takes the last colour to position 0.
void PCTEditPanel::Shift(int steps) {
  if (steps == 0) return;
  Colour old[256];
  std::copy(target, target + 256, old);
  // The rotated colours matter when outside values are ignored, because Map then keeps what lies
  // outside the range. In the other modes Map fills every position anew.
  for (int i = 0; i < 256; ++i) target[i] = old[Wrap256(i - steps)];
  low += steps;
  high += steps;
  // An end that leaves 0 to 255 comes back in on the other side and changes the split state. With
  // low 200, high 250 and 10 steps, low is 210, high passes 255 and becomes 4, and wrap is turned
  // on. If both ends cross in one move the state is turned twice and stays as it was.
  for (int* end : {&low, &high}) {
    if (*end > 255 || *end < 0) {
      *end = Wrap256(*end);
      wrap ^= 1;
    }
  }
  // Map expects low not to be above high in either state, so in the case of 210 and 4 the range is
  // kept as low 4, high 210 with wrap set.
  if (low > high) std::swap(low, high);
  Map();
  ShowRangeLabel();
}

// ---------------------------------------------------------------- drawing

void PCTEditPanel::DrawSwatch(WUXPixmap* swatch, const Colour& c) {
  // Each swatch has a context of its own. Without a window the swatches and the contexts are null,
  // so the call ends here and the colours can still be set.
  WUXDrawContext* context = swatch == firstSwatch ? contexts[3] : swatch == lastSwatch ? contexts[4] : nullptr;
  if (!context) return;
  const XOMColor fill = Xom(c), black(0, 0, 0);
  context->Change(wuxDrawColor, &fill, wuxEnd);
  context->FillRectangle(0, 0, 30, 30);
  context->Change(wuxDrawColor, &black, wuxEnd);
  context->DrawRectangle(0, 0, 29, 29);
}

void PCTEditPanel::DrawRamp() {
  WUXDrawContext* context = contexts[0];
  if (!context) return;
  const XOMColor black(0, 0, 0), back = rampStrip->NTVGetBackground();
  // The whole strip is cleared first, because handles drawn earlier may now be at other places.
  context->Change(wuxDrawColor, &back, wuxClipRect, nullptr, wuxEnd);
  context->FillRectangle(0, 0, kStripWidth, kRampHeight);
  for (int p = 0; p < 256; ++p) {
    const XOMColor c = Xom(ramp[p]);
    context->Change(wuxDrawColor, &c, wuxEnd);
    context->FillRectangle(kStripX + p, 0, 1, 20);
  }
  // Each marker is a dashed line over the colours, a short line below them and a handle filled
  // with the colour at that position. The handle lies from y 26 downwards, inside the band in
  // which StripPress looks for it.
  for (int m : colourMarker) {
    const int x = m + kStripX;
    context->Change(wuxDrawColor, &black, wuxEnd);
    for (int y = 0; y < 20; y += 4) context->DrawLine(x, y, x, y + 1);
    context->DrawLine(x, 21, x, 26);
    const XOMColor fill = Xom(ramp[m]);
    context->Change(wuxDrawColor, &fill, wuxEnd);
    context->FillRectangle(x - 4, 26, 9, 6);
    context->Change(wuxDrawColor, &black, wuxEnd);
    context->DrawRectangle(x - 4, 26, 9, 6);
  }
}

void PCTEditPanel::DrawHistogram() {
  WUXDrawContext* context = contexts[1];
  if (!context) return;
  const XOMColor black(0, 0, 0), back = histStrip->NTVGetBackground();
  context->Change(wuxDrawColor, &back, wuxClipRect, nullptr, wuxDrawFunction, WUXDrawCopy, wuxEnd);
  context->FillRectangle(0, 0, kStripWidth, kHistHeight);
  context->Change(wuxDrawColor, &black, wuxEnd);
  context->DrawRectangle(kStripX, 0, 256, kHistPlot);
  const int n = static_cast<int>(counts.size());
  const int64_t largest = n ? *std::max_element(counts.begin(), counts.end()) : 0;
  if (largest > 0) {
    // The bins share 256 pixels. For 100 bins the advance is 2.56 with bars 2 wide; x is kept as a
    // double so that the fractions add up and the last bar still ends near the right edge. With
    // more than 256 bins the bars are 1 wide and overlap.
    const double advance = 256.0 / n;
    const int width = std::max(1, static_cast<int>(advance));
    double x = kStripX;
    for (int i = 0; i < n; ++i, x += advance) {
      if (counts[static_cast<size_t>(i)] <= 0) continue;
      // The fullest bin gets the full 187 pixels and the others their share: half as many counts
      // give 93. The product is worked out in 64 bits, as counts of large images times 187 can
      // pass the range of an int.
      const int height =
          static_cast<int>(std::min<int64_t>(kHistPlot, counts[static_cast<size_t>(i)] * kHistPlot / largest));
      const int at = static_cast<int>(x);
      const XOMColor c = Xom(target[std::max(0, std::min(at - 1, 255))]);
      context->Change(wuxDrawColor, &c, wuxEnd);
      context->DrawRectangle(at, kHistPlot + 1 - height, width, height);
    }
  }
  for (int i = 0; i < 2; ++i) {
    const int x = histMarker[i] + kStripX;
    context->Change(wuxDrawColor, &black, wuxEnd);
    context->DrawLine(x, kHistPlot, x, kHistPlot + 5);
    const XOMColor fill = Xom(ramp[colourMarker[i]]);
    context->Change(wuxDrawColor, &fill, wuxEnd);
    context->FillRectangle(x - 4, kHistPlot + 5, 9, 6);
    context->Change(wuxDrawColor, &black, wuxEnd);
    context->DrawRectangle(x - 4, kHistPlot + 5, 9, 6);
  }
  // The marker lines are drawn inverted so that they show on bars of any colour. The function is
  // set back to copying afterwards, as the context is kept for the next drawing.
  context->Change(wuxDrawFunction, WUXDrawInvert, wuxEnd);
  for (int m : histMarker) context->DrawLine(m + kStripX, 0, m + kStripX, kHistPlot);
  context->Change(wuxDrawFunction, WUXDrawCopy, wuxEnd);
}

void PCTEditPanel::DrawPreview() {
  WUXDrawContext* context = contexts[2];
  if (!context) return;
  const XOMColor back = previewStrip->NTVGetBackground();
  context->Change(wuxDrawColor, &back, wuxClipRect, nullptr, wuxEnd);
  context->FillRectangle(0, 0, kStripWidth, kPreviewHeight);
  // One pixel column per position, showing the colours as mapped, including the outside ones.
  for (int p = 0; p < 256; ++p) {
    const XOMColor c = Xom(target[p]);
    context->Change(wuxDrawColor, &c, wuxEnd);
    context->FillRectangle(kStripX + p, 0, 1, kPreviewHeight);
  }
}

// ---------------------------------------------------------------- dragging

void PCTEditPanel::StripPress(WUXPixmap* strip, int x, int y) {
  // A press starts from no drag, so one that misses the handles leaves nothing for StripMotion to
  // move.
  dragStrip = nullptr;
  dragging = -1;
  if (x < 0 || x > 261) return;
  int* markers = nullptr;
  if (strip == rampStrip && y > 20 && y <= 32) markers = colourMarker;
  if (strip == histStrip) {
    // A press on the histogram ends the split range left by Shift, even if it does not hit a
    // handle; the markers that define a new range run from low to high.
    wrap = 0;
    if (y > kHistPlot && y < kHistHeight) markers = histMarker;
  }
  if (!markers) return;
  // A handle can be taken up to 8 pixels to either side of its middle: the marker at position 0 is
  // at x 5 and is caught up to x 13. When both are in reach the left one is taken.
  for (int i = 0; i < 2; ++i)
    if (std::abs(markers[i] + kStripX - x) <= 8) {
      dragStrip = strip;
      dragging = i;
      return;
    }
}

void PCTEditPanel::StripMotion(int x) {
  if (!dragStrip || dragging < 0) return;
  const int position = x - kStripX;
  // While the pointer is past either end, the marker stays at the last position it had inside.
  if (position < 0 || position > 255) return;
  if (dragStrip == rampStrip)
    MoveMarker(colourMarker, dragging, position);
  else
    MoveMarker(histMarker, dragging, position);
  // Only the fields and strips follow the drag. The map button and the range label wait for
  // StripRelease.
  ShowMarkerFields();
  DrawRamp();
  DrawHistogram();
}

void PCTEditPanel::StripRelease(WUXPixmap* strip) {
  if (!dragStrip) return;
  dragStrip = nullptr;
  dragging = -1;
  DrawRamp();
  ShowMapKind();
  if (strip == rampStrip) DrawHistogram();
  if (strip == histStrip) {
    ShowMarkerFields();
    ShowRangeLabel();
  }
}

void PCTEditPanel::OpenColourPanel(int forLast) {
  // One colour panel at a time: until it is closed, presses on either swatch do nothing.
  // panelForLast records which colour it was opened for, because its events are handled by the
  // same callback either way.
  if (colourPanel) return;
  const Colour& c = forLast ? last : first;
  const XOMColor initial = Xom(c);
  panelForLast = forLast;
  colourPanel = new ColorPanel(
      window, this, forLast ? "LastColor" : "FirstColor",
      forLast ? "@CVPCTEdit-LastColor:Select Last Color in Range" : "@CVPCTEdit-FirstColor:Select First Color in Range",
      &initial);
  for (int code : {int{WUXValueChangedEvent::Code}, int{WUXPopdownEvent::Code}, int{WObjectDestroyEvent::Code}})
    colourPanel->AddCallback(code, ColourPanelCB, EvImmediate, nullptr, this);
  colourPanel->Popup(0);
}

// ---------------------------------------------------------------- events

void PCTEditPanel::ShowTab() {
  if (!tabs) return;
  // The entry table and the selector are refreshed for the single value tab. For the range tab the
  // areas, strips and fields are set again from the editor's state.
  if (tabs->GetSelectedTabElement() == singleTab) {
    if (selector) selector->SetVisibility();
    if (entryTable) entryTable->Draw(0);
    return;
  }
  SetCustom(!standard);
  DrawRamp();
  DrawHistogram();
  DrawPreview();
  ShowMarkerFields();
}

// Serves all the controls. Events with a code or a known source of their own are dealt with first,
// then what remains is told apart by the button's name. The order matters, since a radio group,
// menu or field must not fall through to the names.
void PCTEditPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<PCTEditPanel*>(event->GetUserData());
  if (self->closing) return;
  const int code = event->GetCode();
  if (code == WUXCloseRequestEvent::Code) return self->Close();
  if (code == YXTTabSelectEvent::Code) return self->ShowTab();
  auto* element = dynamic_cast<WUXElement*>(event->GetSource());
  if (code == YXTCellChangeEvent::Code) {
    if (self->changing) return;
    const XOMRect& cell = static_cast<XOMRectEvent*>(event)->rect;
    return self->EditCell(cell.x, cell.y,
                          static_cast<const char*>(self->entryTable->GetCellValue(cell.x, cell.y, wuxText)));
  }
  for (int i = 0; i < 2; ++i) {
    // While the editor itself is setting the fields, their value changes skip this loop and end at
    // the test for value changes further down.
    if (self->changing) break;
    if (element == self->colourFields[i]) return self->TypeColourMarker(i, self->colourFields[i]->GetText());
    if (element == self->histFields[i]) return self->TypeHistogramMarker(i, self->histFields[i]->GetText());
  }
  WUXRadioManager* choice = self->standardRadio ? self->standardRadio->GetRadioManager() : nullptr;
  if (choice && element == choice) return self->SetCustom(choice->GetSelection() == 1);
  if (element == self->outsideMenu) return self->SetOutsideMode(self->outsideMenu->GetSelection());
  if (element == self->shiftSlider) {
    // A dragged slider can leave several value changes waiting. They are dropped because the value
    // read next is already the latest, and one Shift by the whole difference does the work of them
    // all.
    DestroyMatchingEvents(EvAny, WUXValueChangedEvent::Code, self->shiftSlider, nullptr, ControlCB, self);
    const int value = static_cast<int>(self->shiftSlider->GetValue());
    const int by = value - self->sliderValue;
    self->sliderValue = value;
    return self->Shift(by);
  }
  if (code == WUXValueChangedEvent::Code) return;
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "CloseB")) return self->Close();
  if (!std::strcmp(name, "CancelB")) return self->Cancel();
  if (!std::strcmp(name, "HelpB")) return YXTShowHelp("Vezide_Rozezi|PCT_Edit");
  if (!std::strcmp(name, "SaveB") || !std::strcmp(name, "SaveDefaultB")) {
    // The fifth character tells the two apart: it is D in SaveDefaultB and B in SaveB.
    self->Save(name[4] == 'D');
    return;
  }
  if (!std::strcmp(name, "InsertB")) return self->InsertBeforeSelected();
  if (!std::strcmp(name, "DeleteB")) return self->DeleteSelected();
  if (!std::strcmp(name, "SingleApplyB")) return self->ApplyColour();
  if (!std::strcmp(name, "HoldColorB")) {
    self->holdColour = !self->holdColour;
    self->holdButton->SetPressed(self->holdColour);
    return;
  }
  if (!std::strcmp(name, "UseOriginalB")) return self->UseStandardRamp(14);
  if (!std::strcmp(name, "InterpolateB")) return self->Interpolate();
  if (!std::strcmp(name, "MapB")) return self->Map();
  if (!std::strcmp(name, "ShiftLeftB") || !std::strcmp(name, "ShiftRightB")) {
    const int by = name[5] == 'L' ? -1 : 1;
    // Presses of this button still waiting are dropped, so quick clicks do not pile up while the
    // table is being rebuilt.
    DestroyMatchingEvents(EvAny, WUXSelectEvent::Code, element, nullptr, ControlCB, self);
    const int moved = self->sliderValue + by;
    // The slider stops at 0 and 255, but the shift is made even there, since the colours go round.
    if (moved >= 0 && moved <= 255) {
      // Recorded before the slider is set, so a value change it reports back has a difference of 0
      // and Shift returns without moving anything.
      self->sliderValue = moved;
      self->changing = 1;
      self->shiftSlider->SetValue(moved, 0);
      self->changing = 0;
    }
    return self->Shift(by);
  }
  for (const Predefined& p : kPredefined) {
    if (!std::strcmp(name, p.singleName)) return self->UsePredefined(p.kind);
    if (!std::strcmp(name, p.rangeName)) return self->UseStandardRamp(p.kind);
  }
}

void PCTEditPanel::StripCB(XOMEvent* event) {
  auto* self = static_cast<PCTEditPanel*>(event->GetUserData());
  if (self->closing) return;
  auto* strip = dynamic_cast<WUXPixmap*>(event->GetSource());
  auto* button = dynamic_cast<WUXButtonEvent*>(event);
  switch (event->GetCode()) {
    case WUXExposeEvent::Code:
      // A redraw covers the whole strip, so other exposures waiting for the same strip are not
      // needed.
      DestroyMatchingEvents(EvAny, WUXExposeEvent::Code, strip, nullptr, StripCB, self);
      if (strip == self->rampStrip) self->DrawRamp();
      if (strip == self->histStrip) self->DrawHistogram();
      if (strip == self->previewStrip) self->DrawPreview();
      if (strip == self->firstSwatch) self->DrawSwatch(strip, self->first);
      if (strip == self->lastSwatch) self->DrawSwatch(strip, self->last);
      return;
    case WUXButtonPressEvent::Code:
      if (!button || button->GetButton() != 1) return;
      // A press on a swatch opens its colour panel; on the three strips it may start a drag.
      if (strip == self->firstSwatch || strip == self->lastSwatch)
        return self->OpenColourPanel(strip == self->lastSwatch);
      return self->StripPress(strip, button->GetXPos(), button->GetYPos());
    case WUXButtonMotionEvent::Code:
      if (button) self->StripMotion(button->GetXPos());
      return;
    case WUXButtonReleaseEvent::Code:
      return self->StripRelease(strip);
    default:
      return;
  }
}

// Follows changes made to the table from here or elsewhere, undo included.
void PCTEditPanel::TableCB(XOMEvent* event) {
  auto* self = static_cast<PCTEditPanel*>(event->GetUserData());
  if (self->closing) return;
  const int code = event->GetCode();
  if (code == WObjectDestroyEvent::Code) {
    // Cleared first, so that the list is emptied by the call below and a later Bind does not call
    // into the destroyed table.
    self->table = nullptr;
    self->FillTableView();
    return;
  }
  const bool ranged = self->tabs && self->tabs->GetSelectedTabElement() == self->rangeTab;
  // While the range tab is shown, changed data is sampled again for the preview and histogram.
  // Other changes, and those made under the single value tab, refill the list.
  if (code == JDataChangedEvent::Code && ranged) {
    self->SampleTable(self->target);
    self->DrawPreview();
    self->DrawHistogram();
    return;
  }
  self->FillTableView();
}

void PCTEditPanel::LayerCB(XOMEvent* event) {
  auto* self = static_cast<PCTEditPanel*>(event->GetUserData());
  if (self->closing) return;
  XOMEvObject* source = event->GetSource();
  const int code = event->GetCode();
  if (code == JCursorPositionChangedEvent::Code) {
    // Cursor moves can come faster than they are handled. Those still waiting are dropped, as
    // TrackCursor reads the present position.
    DestroyMatchingEvents(EvAny, JCursorPositionChangedEvent::Code, source, nullptr, LayerCB, self);
    return self->TrackCursor();
  }
  if (code == WObjectDestroyEvent::Code) {
    if (source == self->app) {
      self->app = nullptr;
      return;
    }
    // Both pointers are cleared before Close, because the destructor would otherwise remove
    // callbacks from the layer and its port while they are going away.
    self->mapLayer = nullptr;
    self->tablePort = nullptr;
    return self->Close();
  }
  if (code == LYRModifiedEvent::Code && source == self->tablePort) {
    // The port holds another table now, so the callbacks move over to it before the list is
    // refilled.
    self->Bind(self->mapLayer ? self->mapLayer->GetPCT() : nullptr);
    self->FillTableView();
  }
}

void PCTEditPanel::ColourPanelCB(XOMEvent* event) {
  auto* self = static_cast<PCTEditPanel*>(event->GetUserData());
  ColorPanel* panel = self->colourPanel;
  if (!panel) return;
  const int code = event->GetCode();
  if (code == WUXValueChangedEvent::Code) {
    XOMColor chosen;
    panel->GetColor(&chosen);
    const Colour c{static_cast<unsigned char>(chosen.GetRed()), static_cast<unsigned char>(chosen.GetGreen()),
                   static_cast<unsigned char>(chosen.GetBlue())};
    // Setting the colour redraws its swatch but not the ramp; that waits for the Interpolate
    // button.
    return self->panelForLast ? self->SetLastColour(c) : self->SetFirstColour(c);
  }
  // Reached when the colour panel is popped down or destroyed. The callbacks go first, so that
  // destroying it does not lead back here, and the pointer is cleared so that another can be
  // opened. A panel that reports its own destruction is not destroyed again.
  panel->RemoveCallback(-1, ColourPanelCB, EvAny, nullptr, self);
  self->colourPanel = nullptr;
  if (code == WUXPopdownEvent::Code) panel->Destroy();
}

// ---------------------------------------------------------------- entry

void TYRNOpenPCTEditor(TYRNObject* object) {
  auto* layer = dynamic_cast<TYRNMapPCTLayer*>(object);
  // Objects of another kind, and layers without a table, are passed over silently.
  if (!layer || !layer->GetPCT()) return;
  PCTEditPanel* panel = nullptr;
  {
    // The block ends the busy cursor before the window is popped up.
    TKVBusyCursor busy;
    // The constructor makes the editor a child of the layer under this name, so a layer that
    // already has one gets it back instead of a second.
    panel = dynamic_cast<PCTEditPanel*>(layer->GetNamedChild("PCTEditor"));
    if (!panel) panel = new PCTEditPanel(layer);
  }
  panel->Popup();
}

void TYRNInstallPCTEditor() {
  // Static because the hooks are handed over by address and have to outlive this call.
  static TYRNRasterToolHooks hooks{};
  // The hooks are set to null to learn the former ones, which are copied so that the other tools
  // stay in place. An existing handler for editing tables is kept, and this editor is put in only
  // where there is none.
  const TYRNRasterToolHooks* former = TYRNSetRasterToolHooks(nullptr);
  hooks = former ? *former : TYRNRasterToolHooks{};
  if (!hooks.editPCT) hooks.editPCT = TYRNOpenPCTEditor;
  TYRNSetRasterToolHooks(&hooks);
}
