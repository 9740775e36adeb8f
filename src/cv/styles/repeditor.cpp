// The representation editor's window: its tool bar, splitter, tree and
// table, the rows it builds from the tree's selection and counts against
// the layer's data, and the current row.
#include "cv/styles/repeditor.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/nls.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/dispatcher.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/styles/cretabs.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxtsplitter.h"
#include "wux/yxt/yxttree.h"

namespace {

// Counts editors built and is not lowered when one goes, so a later editor's element names do not
// repeat an earlier one's.
int gEditorCount = 0;

// The label does three jobs: it is the message looked up for the button's text, the key in the
// buttons map, and the user data ButtonCB compares. Changing one here means changing it in
// ButtonCB and in calls of GetButton, and two equal labels would share one map entry.
struct ButtonEntry {
  const char* name;  // "%s" is the editor's name
  const char* label;
  const char* group;
  int spacing;
};

// The names are used as format strings with one argument, the editor's name. Those without "%s"
// ignore it; another conversion in a name would read an argument that is not passed.
const ButtonEntry kButtons[] = {
    {"CRERepEditorToolBarSaveBCD", "@@Save", "Save", 0},
    {"CRERepEditorToolBar-CutBCD-%s", "@@Cut", "Clipboard", 0},
    {"CRERepEditorToolBar-CopyBCD-%s", "@@Copy", "Clipboard", 0},
    // The label reads "Paste" like the other clipboard buttons.
    {"CRERepEditorToolBar-PasteBCD-%s", "@@Paste", "Clipboard", 0},
    {"CRERepEditorToolBar-AddBCD-%s", "@@Add", "AddRemove", 1},
    {"CRERepEditorToolBar-RemoveBCD-%s", "@@Remove", "AddRemove", 0},
    {"CRERepEditorToolBar-SwapBCD", "@CRETableStylePopupSwap:Swap Styles", "TableOperations", 1},
    {"CRERepEditorToolBar-RampColorsBCD", "@RampColors:Ramp Colors", "TableOperations", 0},
    {"CRERepEditorToolBar-LinkBCD", "@@Link", "LayerOperations", 1},
    {"CRERepEditorToolBar-UnlinkBCD", "@@Unlink", "LayerOperations", 0},
};

// The order is that of the table's columns 0 to 3, the same as the texts FillTable writes.
const char* kHeadings[] = {"@@Style", "@@Values", "@@Description", "@@Count"};

// Keys that read as numbers sort by value, before the texts.
bool KeyLess(const char* a, const char* b) {
  char* endA = nullptr;
  char* endB = nullptr;
  const double x = std::strtod(a, &endA), y = std::strtod(b, &endB);
  // The whole key must be used up to count as a number: "10" does, "10 m" and the empty key do
  // not.
  const bool numberA = endA != a && *endA == 0, numberB = endB != b && *endB == 0;
  // By value "9" comes before "10", which comparing as text would reverse.
  if (numberA && numberB) return x < y;
  if (numberA != numberB) return numberA;
  double ra[2], rb[2];
  // Two range keys are ordered by their lower ends, so one starting at 5 precedes one starting at
  // 20. A range against a plain text falls through to the text comparison.
  if (LUTGetKeyRange(a, ra) && LUTGetKeyRange(b, rb)) return ra[0] < rb[0];
  return std::strcmp(a, b) < 0;
}

}  // namespace

// ---------------------------------------------------------------- building

CRERepresentationEditor::CRERepresentationEditor(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXArea(parent, name, resources) {
  // Building goes from the outside in: the tools area before its buttons, the splitter before the
  // tab control and the table in its panes. Layout uses these, so it comes last.
  const int number = gEditorCount++;
  char text[160];
  std::snprintf(text, sizeof text, "CRERepEditorToolsA%d", number);
  toolsArea = new WUXArea(this, text, wuxEnd);
  BuildToolBar();
  splitter = new YXTSplitter(this, "CRERepEditorSplitterA", wuxResizable, 3, wuxFrameStyle, 4, wuxMargin, 0, wuxEnd);
  // Dragging the bar and resizing a pane both lead to Layout, which fits the contents to the new
  // widths.
  splitter->AddCallback(WUXSplitterBarReleaseEvent::Code, GeometryCB, EvLow, this, nullptr);
  splitter->GetRightArea()->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvLow, this, nullptr);
  tabControl = new CRERSTTabControl(this, splitter->GetLeftArea(), WUXResList(wuxEnd));
  // Four notices share one callback, which tells them apart by their code.
  for (int code : {static_cast<int>(WUXSelectEvent::Code), static_cast<int>(CREUpdateEvent::Code),
                   static_cast<int>(CRENewEntryCreatedEvent::Code), static_cast<int>(CREEntryInvalidatedEvent::Code)})
    tabControl->AddCallback(code, TabNoticeCB, EvLow, this, nullptr);
  tabControl->AddCallback(WUXGainFocusEvent::Code, FocusCB, EvImmediate, this, nullptr);
  tableArea = new WUXArea(splitter->GetRightArea(), "CRERepEditorTableA", wuxEnd);
  table = new YXTTable(tableArea, "CRERepEditorTBL", YXTResRows, 1, YXTResColumns, 4, wuxEnd);
  table->SetContainerMode(1);
  table->ShowHeadings(1, 1);
  // Row -1 is the heading row.
  for (int c = 0; c < 4; ++c) table->SetCellValues(c, -1, wuxText, NLSLookup(kHeadings[c]), wuxEnd);
  table->AddCallback(YXTCellChangeEvent::Code, CellChangeCB, EvImmediate, this, nullptr);
  table->AddCallback(YXTFocusRectChangeEvent::Code, FocusRectCB, EvLow, this, nullptr);
  table->AddCallback(WUXSelectEvent::Code, FocusCB, EvLow, this, nullptr);
  if (WUXPixmap* drawing = table->GetPixmap()) {
    drawing->AddCallback(WUXButtonPressEvent::Code, PressCB, EvLow, this, nullptr);
    // This callback has the table as its target, not the editor, because the handler is the
    // table's own.
    drawing->AddCallback(WUXButtonPressEvent::Code, YXTTable::RowHeaderSelectCB, EvLow, table, nullptr);
    drawing->AddCallback(WUXDoubleButtonPressEvent::Code, DoublePressCB, EvImmediate, this, nullptr);
    drawing->AddCallback(WUXKeyPressEvent::Code, KeyCB, EvImmediate, this, nullptr);
    drawing->AddCallback(WUXGainFocusEvent::Code, FocusCB, EvImmediate, this, nullptr);
  }
  AddCallback(WUXGeometryEvent::Code, GeometryCB, EvLow, this, nullptr);
  // Laid out again once the window shows, when the sizes are known.
  if (WUXWindow* own = GetWindow()) own->AddCallback(WUXPopupEvent::Code, GeometryCB, EvLow, this, nullptr);
  Layout();
  UpdateToolbarButtons();
}

// Elements and tables that hold callbacks on this editor may outlast it, so its callbacks are
// taken off each source, with null tests for those that were not built or are already gone.
CRERepresentationEditor::~CRERepresentationEditor() {
  if (menu) {
    // Removed before the menu is destroyed, so its end is not reported back to an editor that is
    // itself being destroyed. The style window is treated the same way.
    menu->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    menu->DestroyNow();
  }
  if (styleWindow) {
    styleWindow->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    styleWindow->DestroyNow();
  }
  // The tree item carries the destroy callback that SetCurrentEntry put on it.
  if (activeGroupItem) activeGroupItem->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (tabControl) tabControl->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (WUXWindow* own = GetWindow()) own->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (splitter) {
    splitter->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    splitter->GetRightArea()->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  }
  if (table) {
    table->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (WUXPixmap* drawing = table->GetPixmap()) drawing->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  }
  // AddRST put a callback on the tables, which live apart from this window.
  if (CRERSTTab* tab = tabControl ? tabControl->GetCurrentTab() : nullptr)
    for (RSTAbstract* rst : tab->GetRSTs()) rst->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void CRERepresentationEditor::BuildToolBar() {
  char text[200];
  // The constructor has already raised the counter, so one less is this editor's number. The
  // method therefore has to run before another editor is built.
  std::snprintf(text, sizeof text, "CRERepEditorToolBarTB%d", gEditorCount - 1);
  toolBar = new YXTButconBar(toolsArea, text, wuxButtonStyle, 5, wuxHintText, "@TestBCB1:First ButconBar", wuxEnd);
  for (const ButtonEntry& entry : kButtons) {
    std::snprintf(text, sizeof text, entry.name, GetName());
    auto* button = new YXTButconDefn(toolsArea, text, wuxText, NLSLookup(entry.label), wuxHintText,
                                     NLSLookup(entry.label), YXTResGroup, entry.group, wuxEnd);
    if (entry.spacing) button->SetSpacingBefore(1);
    // The label is a string literal and stays valid for the whole program, so the bare pointer can
    // serve as user data. The cast only fits the parameter's type; the text must not be written
    // to.
    button->AddCallback(YXTButconSelectEvent::Code, ButtonCB, EvImmediate, this, const_cast<char*>(entry.label));
    toolBar->AddButcon(button, 0);
    buttons[entry.label] = button;
  }
}

YXTButconDefn* CRERepresentationEditor::GetButton(const char* label) const {
  // A null label is looked up as the empty string, and an unknown one gives null.
  auto found = buttons.find(label ? label : "");
  return found == buttons.end() ? nullptr : found->second;
}

// Save, Link and Unlink are only announced, leaving the work to whoever listens to the editor. The
// other buttons call the editor's own methods.
void CRERepresentationEditor::ButtonCB(XOMEvent* event) {
  auto* editor = dynamic_cast<CRERepresentationEditor*>(event->GetTarget());
  const char* label = static_cast<const char*>(event->GetUserData());
  if (!editor || !label) return;
  const std::string which = label;
  if (which == "@@Save")
    editor->SendEvent(new CRESaveRSTRequestedEvent(editor));
  else if (which == "@@Cut")
    editor->Cut();
  else if (which == "@@Copy")
    editor->Copy();
  else if (which == "@@Paste")
    editor->Paste();
  else if (which == "@@Add")
    editor->TBAddCB();
  else if (which == "@@Remove")
    editor->TBRemoveCB();
  else if (which == "@CRETableStylePopupSwap:Swap Styles")
    editor->TBSwapStylesCB();
  else if (which == "@RampColors:Ramp Colors")
    editor->TBRampColorCB();
  else if (which == "@@Link")
    editor->SendEvent(new CRELinkRSTRequestedEvent(editor));
  else if (which == "@@Unlink")
    editor->SendEvent(new CREUnlinkRSTRequestedEvent(editor));
}

void CRERepresentationEditor::Layout() {
  // Moving and resizing the parts can raise geometry events, which come back here through
  // GeometryCB. The flag stops that from recursing, and has to be cleared on the way out.
  if (laying) return;
  laying = 1;
  // Before the window has a size, 600 by 400 is assumed so that the parts still get usable places.
  const int width = GetClientXSize() > 0 ? GetClientXSize() : 600;
  const int height = GetClientYSize() > 0 ? GetClientYSize() : 400;
  int barWidth = 0, barHeight = 0, widest = 0, tallest = 0;
  if (toolBar) toolBar->CalculateNeededSize(&barWidth, &barHeight, &widest, &tallest, 0, 0);
  // The bar takes at least 24 plus a margin of 4: with buttons 30 high top is 34, with 20 it is
  // 28.
  const int top = std::max(tallest, 24) + 4;
  toolsArea->Move(0, 0);
  toolsArea->Resize(width, top);
  if (toolBar) {
    toolBar->Move(0, 0);
    toolBar->Resize(width, top);
  }
  splitter->Move(0, top);
  // A window lower than the bar would otherwise give a negative height.
  const int paneHeight = std::max(40, height - top);
  splitter->Resize(width, paneHeight);
  // The tree takes a third at first; afterwards the user's splitter bar
  // decides.
  WUXArea* left = splitter->GetLeftArea();
  WUXArea* right = splitter->GetRightArea();
  // At a width of 600 the tree first gets 200; at 300 a third would be 100, so it gets the minimum
  // of 160.
  const int leftWidth = panesPlaced && left->GetXSize() > 1 ? left->GetXSize() : std::max(160, width / 3);
  // Set only once realized, so that layouts made with provisional sizes do not fix the pane's
  // width.
  if (IsRealized()) panesPlaced = 1;
  left->Resize(leftWidth, paneHeight);
  right->Move(leftWidth + splitter->GetGap(), 0);
  right->Resize(std::max(1, width - leftWidth - splitter->GetGap()), paneHeight);
  // Each pane is filled by what it holds, down to the tree; the panes'
  // own client sizes lag until the window is realized.
  const int rightWidth = std::max(1, width - leftWidth - splitter->GetGap());
  // Sizes are kept at 1 or more, and null elements are skipped so callers need not test.
  auto fill = [](WUXElement* element, int w, int h) {
    if (!element) return;
    element->Move(0, 0);
    element->Resize(std::max(1, w), std::max(1, h));
  };
  fill(tabControl, leftWidth, paneHeight);
  if (CRERSTTab* tab = tabControl->GetCurrentTab()) {
    fill(tab, leftWidth, paneHeight);
    if (YXTTree* tree = tab->GetTree()) {
      // The tree may sit in a container inside the tab, which then has to be given the full size
      // before the tree is.
      if (tree->GetParent() != tab) fill(tree->GetParent(), leftWidth, paneHeight);
      fill(tree, leftWidth, paneHeight);
    }
  }
  fill(tableArea, rightWidth, paneHeight);
  // Kept because FillTable calls AdjustTableSize outside a layout and needs the pane's size then
  // too.
  tableWidth = rightWidth;
  tableHeight = paneHeight;
  AdjustTableSize();
  laying = 0;
}

void CRERepresentationEditor::GeometryCB(XOMEvent* event) {
  if (auto* editor = dynamic_cast<CRERepresentationEditor*>(event->GetTarget())) editor->Layout();
}

void CRERepresentationEditor::AdjustTableSize() {
  if (!table) return;
  // An empty list still shows one row, which FillTable leaves blank.
  const int count = std::max(1, static_cast<int>(rows.size()));
  // SetSize takes the columns first, then the rows.
  if (table->GetRows() != count || table->GetColumns() != 4) table->SetSize(4, count);
  const int width = tableWidth, height = tableHeight;
  // Resized only on a real difference, which spares needless geometry events.
  if (width > 0 && height > 0 && (table->GetXSize() != width || table->GetYSize() != height)) {
    table->Move(0, 0);
    table->Resize(width, height);
  }
  if (width > 60) {
    // 60 is held back and the rest split into six shares, given out 2:1:2:1. At a width of 400 a
    // share is 340 / 6 = 56, so the columns get 112, 56, 112 and 56.
    const int share = (width - 60) / 6;
    table->SetWidth(0, share * 2);
    table->SetWidth(1, share);
    table->SetWidth(2, share * 2);
    table->SetWidth(3, share);
  }
}

// ------------------------------------------------------ tables and layer

void CRERepresentationEditor::AddRST(RSTAbstract* rst, int announce) {
  if (!rst) return;
  tabControl->AddRST(rst);
  // A style changed elsewhere (its own editor) is drawn again here.
  rst->AddCallback(
      RSTModifiedStyleEvent::Code,
      [](XOMEvent* event) {
        // RepCodeSymMange::Apply sends this event after storing a change. The codes in view stay
        // the same, so refilling the cells is enough.
        if (auto* editor = dynamic_cast<CRERepresentationEditor*>(event->GetTarget())) editor->UpdateInvalidEntries();
      },
      EvLow, this, nullptr);
  if (announce) SendEvent(new YXTUpdateEvent(this));
}

void CRERepresentationEditor::RemoveRST(RSTAbstract* rst) {
  if (!rst) return;
  tabControl->RemoveRST(rst);
  rst->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // Rows hold bare pointers to their table, which FillTable follows, so they are dropped before it
  // runs. The whole list goes, rows of other tables included. current points into it and has to be
  // cleared with it.
  rows.clear();
  current = nullptr;
  FillTable();
  SendEvent(new YXTUpdateEvent(this));
}

// Keeps both without taking ownership. Where data is given it is counted in place of the map
// layer's own. The counts are not made here but at the next building of rows.
void CRERepresentationEditor::SetLayer(TYRNMapLayer* mapLayer, GDBLayer_t* data) {
  layer = mapLayer;
  dataLayer = data;
  rowsStale = 1;
  UpdateToolbarButtons();
}

void CRERepresentationEditor::SetField(const char* name, int update) {
  fieldName = name ? name : "";
  rowsStale = 1;
  // With update 0 the old counts stay on view until the next refresh, which lets a caller set
  // several things first.
  if (update) UpdateAll();
}

void CRERepresentationEditor::UpdateAll() {
  // The tabs come first, because the rows are then built from the current tab's selection.
  tabControl->UpdateTabs();
  RefreshFromTree();
}

// The four unnamed numbers are ignored: the whole table is refilled from rows, in their present
// order.
void CRERepresentationEditor::UpdateTable(int redraw, int, int, int, int) {
  sortEnabled = 1;
  FillTable();
  if (redraw && table) table->Draw(0);
}

void CRERepresentationEditor::TabNoticeCB(XOMEvent* event) {
  auto* editor = dynamic_cast<CRERepresentationEditor*>(event->GetTarget());
  if (!editor) return;
  // An invalidated entry changes no selection, so the rows are kept and just written again.
  if (event->GetCode() == CREEntryInvalidatedEvent::Code) {
    editor->UpdateInvalidEntries();
    return;
  }
  // Drops notices of the same code still queued from the tab control for this editor, so a burst
  // of them rebuilds the rows once.
  DestroyMatchingEvents(EvAny, event->GetCode(), editor->tabControl, editor, nullptr, nullptr);
  editor->RefreshFromTree();
}

void CRERepresentationEditor::RefreshFromTree() {
  CRERSTTab* tab = tabControl ? tabControl->GetCurrentTab() : nullptr;
  CREEntryBag* selected = tab ? tab->GetSelectedEntries() : nullptr;
  // The bag is handed over to the caller, who deletes it. Without a tab there is none, and the old
  // rows stay.
  if (selected) {
    SetEntries(selected);
    delete selected;
  }
  AdjustTableSize();
  FillTable();
  UpdateToolbarButtons();
}

// --------------------------------------------------------------- the rows

int CRERepresentationEditor::CountOf(const TKVLutEntry_t* entry, const void* histogramData) const {
  // The pointer must be a TYRNHistogram or null, as the cast checks nothing.
  const auto* histogram = static_cast<const TYRNHistogram*>(histogramData);
  const char* key = entry && entry->key ? entry->key : "";
  // For vector data the count is the number of shapes UpdateCountColumn filed under this key, so
  // that has to run first. The histogram is used for rasters only.
  if (dataLayer || dynamic_cast<TYRNMapVectorLayer*>(layer)) return static_cast<int>(userIndex.count(key));
  if (!histogram || strcasecmp(fieldName.c_str(), "<Pixel Value>") != 0) return 0;
  const int64_t* bins = histogram->GetDataRef();
  const int binCount = histogram->GetBinCount();
  if (!bins) return 0;
  auto binOf = [&](double value) { return histogram->ValueToBin(value); };
  // Bins outside the histogram count as 0, so a key beyond the data's range is harmless.
  auto at = [&](int bin) { return bin >= 0 && bin < binCount ? bins[bin] : 0; };
  char* end = nullptr;
  const double number = std::strtod(key, &end);
  // A plain number gets the count of the whole bin it falls in.
  if (end != key && *end == 0) return static_cast<int>(at(binOf(number)));
  double range[2];
  if (LUTGetKeyRange(key, range)) {
    int64_t sum = 0;
    // The upper bin is left out: a range from bin 3 to bin 6 adds bins 3, 4 and 5. Ranges that
    // meet in a bin thus do not count it twice.
    for (int b = std::max(0, binOf(range[0])); b < binOf(range[1]) && b < binCount; ++b) sum += bins[b];
    return static_cast<int>(sum);
  }
  return static_cast<int>(at(binOf(std::atof(key))));
}

void CRERepresentationEditor::SetEntries(CREEntryBag* selected) {
  // The indexes have to be ready before rows are made, since CountOf and the default rows read
  // them.
  UpdateCountColumn();
  CREEntryBag expanded(nullptr, "ExpandedBag", nullptr);
  if (selected) {
    for (CRETableEntry* e = selected->GetFirst(); e; e = selected->GetNext())
      if (!dynamic_cast<CRESymbologyEntry*>(e) && !dynamic_cast<CRESymbolFileEntry*>(e)) expanded.AddEntry(e, -1, 1);
  }
  // When the selection holds nothing usable, the rows shown before are left in place.
  if (!expanded.GetCount()) return;
  // The row objects are about to be destroyed, so the current one is remembered by its table and
  // code and looked up again among the new rows.
  const RSTAbstract* keptTable = current ? current->rst : nullptr;
  const int keptCode = current ? current->repCode : -1;
  current = nullptr;
  rows.clear();

  const TYRNHistogram* histogram = nullptr;
  if (auto* raster = dynamic_cast<TYRNMapRasterLayer*>(layer)) {
    TYRNHistogram* found = raster->GetHistogram("PCTImage", 0, 1, nullptr);
    if (found) {
      found->GetStatisticsRef(0, 0);
      histogram = found;
    }
  }
  // 0 stands for an unknown layer type, and then no default row is filtered out.
  int geometry = 0;
  if (dataLayer)
    geometry = static_cast<int>(GDBGetLayerType(dataLayer, 1));
  else if (layer && layer->GetGDBLayer() && dynamic_cast<TYRNMapVectorLayer*>(layer))
    geometry = static_cast<int>(GDBGetLayerType(layer->GetGDBLayer(), 1));

  // The bag keeps its own place for GetNext, so the entries are copied out first and the loop
  // below does not depend on it.
  std::vector<CRETableEntry*> walk;
  for (CRETableEntry* e = expanded.GetFirst(); e; e = expanded.GetNext()) walk.push_back(e);
  for (CRETableEntry* e : walk) {
    RSTAbstract* rst = e->GetRST();
    if (!rst) continue;
    if (auto* group = dynamic_cast<CREGroupEntry*>(e)) {
      // A group gives one row for each of its entries.
      for (TKVLutEntry_t* lut = rst->GetFirstEntryByGroup(group->GetId()); lut;
           lut = rst->GetNextEntryByGroup(lut, group->GetId())) {
        auto row = std::make_unique<CREStyleRow>();
        row->rst = rst;
        row->repCode = lut->repCode;
        row->lutEntry = lut;
        row->count = CountOf(lut, histogram);
        rows.push_back(std::move(row));
      }
    } else if (dynamic_cast<CREDefaultRSTEntry*>(e)) {
      for (TKVLutGroup_t* g = rst->GetFirstGroup(); g; g = rst->GetNextGroup(g))
        for (TKVLutEntry_t* lut = rst->GetFirstEntryByGroup(g->id); lut; lut = rst->GetNextEntryByGroup(lut, g->id)) {
          if (geometry >= 1 && geometry <= 6) {
            // Default rows are limited to the code that fits the layer: types 1 and 6 keep code 1,
            // types 3 and 5 code 0, types 2 and 4 code 2. A layer of type 3 thus shows code 0 and
            // skips 1 and 2.
            const int wanted = geometry == 1 || geometry == 6 ? 1 : geometry == 3 || geometry == 5 ? 0 : 2;
            if (lut->repCode != wanted) continue;
          }
          auto row = std::make_unique<CREStyleRow>();
          row->rst = rst;
          row->repCode = lut->repCode;
          row->lutEntry = lut;
          // Default rows count from the other index, the shapes for which the user table has no
          // style.
          row->count = static_cast<int>(defaultIndex.count(lut->key ? lut->key : ""));
          rows.push_back(std::move(row));
        }
    }
  }
  for (auto& row : rows)
    if (row->rst == keptTable && row->repCode == keptCode) current = row.get();
  // Sorting moves the owning pointers and not the rows themselves, so current stays valid. A
  // negative column means no sorting.
  if (sortColumn >= 0) SortBy(static_cast<Column>(sortColumn), sortAscending);
}

void CRERepresentationEditor::UpdateEntries() {
  if (!rowsStale) return;
  CRERSTTab* tab = tabControl ? tabControl->GetCurrentTab() : nullptr;
  CREEntryBag* selected = tab ? tab->GetSelectedEntries() : nullptr;
  SetEntries(selected);
  delete selected;
  // Cleared last, because UpdateCountColumn, called within SetEntries, rebuilds the indexes only
  // while this is set.
  rowsStale = 0;
}

// Goes through the shapes once and files each under a user key or a default key, never both, so
// that counting a row is a mere lookup.
void CRERepresentationEditor::UpdateCountColumn() {
  if (!rowsStale) return;
  // Emptied before the early returns, so that without data the counts come out as 0 and not as
  // those of the last layer.
  userIndex.clear();
  defaultIndex.clear();
  if (!layer && !dataLayer) return;
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  GDBLayer_t* data = dataLayer ? dataLayer : vector ? layer->GetGDBLayer() : nullptr;
  if (!data) return;
  CRERSTTab* tab = tabControl ? tabControl->GetCurrentTab() : nullptr;
  RSTAbstract* user = tab ? tab->GetUserRST() : nullptr;
  // -1 means no such field. The shape's id can then still serve as the value, when the field name
  // asks for it.
  const int field = fieldName.empty() ? -1 : GDBGetFieldIndex(data, fieldName.c_str());
  const bool byId = strcasecmp(fieldName.c_str(), "<Shape Id>") == 0;
  for (int id = GDBGetFirst(data); id != -1; id = GDBGetNext(data, id)) {
    std::string value;
    bool has = false;
    if (field >= 0) {
      const char* text = GDBGetValueString(data, id, field);
      value = text ? text : "";
      // Blanks around the value are cut so that " 12 " matches the key "12"; a value of blanks
      // alone becomes empty.
      const size_t first = value.find_first_not_of(" \t"), last = value.find_last_not_of(" \t");
      value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
      has = true;
    } else if (byId) {
      value = std::to_string(id);
      has = true;
    }
    if (has && user && user->StyleExists(value.c_str())) {
      TKVLutEntry_t* entry = user->GetEntryByKey(value.c_str());
      // Filed under the entry's own key, since CountOf searches by that. If the table finds a
      // range entry for the value 7, the shape counts for that range and not for a key "7".
      userIndex.emplace(entry && entry->key ? entry->key : value, id);
      continue;
    }
    if (!vector && !dataLayer) continue;
    // A stored layer type stands for every shape's class.
    switch (GDBGetShapeType(data, id)) {
      case GDB_SHAPE_POINT:
      case GDB_LTYPE_TOPO_NODES:
        defaultIndex.emplace("0", id);
        break;
      case GDB_SHAPE_LINE:
      case GDB_LTYPE_TOPO_ARCS:
        defaultIndex.emplace("1", id);
        break;
      case GDB_SHAPE_AREA:
      case GDB_LTYPE_TOPO_AREAS:
        defaultIndex.emplace("2", id);
        break;
      default:
        break;
    }
  }
}

CREStyleRow* CRERepresentationEditor::GetRowRecord(int tableRow) const {
  // The record comes from the cell's user data written by FillTable. It is null for the blank row,
  // and is good only as long as the row stays in rows.
  if (!table || tableRow < 0 || tableRow >= table->GetRows()) return nullptr;
  return static_cast<CREStyleRow*>(table->GetCellValue(0, tableRow, YXTResCellUserData));
}

void CRERepresentationEditor::FillTable() {
  if (!table) return;
  const int count = static_cast<int>(rows.size());
  table->SetSize(4, std::max(1, count));
  for (int r = 0; r < std::max(1, count); ++r) {
    CREStyleRow* row = r < count ? rows[r].get() : nullptr;
    // The entry is looked up again by its code, because the pointer kept in the row may be out of
    // date once the table has changed.
    if (row) row->lutEntry = row->rst->GetEntryByKey(row->rst->GetKeyByREPCode(row->repCode));
    const TKVLutEntry_t* lut = row ? row->lutEntry : nullptr;
    const std::string number = row ? std::to_string(row->count) : "";
    const char* description = row ? row->rst->GetDescriptionById(row->repCode) : nullptr;
    const char* texts[4] = {"", lut && lut->key ? lut->key : "", description ? description : "", number.c_str()};
    // The record is attached to each cell, so GetRowRecord can find it; null clears what an
    // earlier fill left. Values and descriptions can be edited, but not the style or the count.
    for (int c = 0; c < 4; ++c)
      table->SetCellValues(c, r, wuxText, texts[c], wuxIsEditable, row && (c == 1 || c == 2) ? 1 : 0,
                           YXTResCellUserData, static_cast<void*>(row), wuxEnd);
    // Column -1 is the row header, numbered from 1.
    table->SetCellValues(-1, r, wuxText, row ? std::to_string(r + 1).c_str() : "", YXTResCellUserData,
                         static_cast<void*>(row), wuxEnd);
  }
  // A new count of cells sizes the table to them; it keeps its pane.
  AdjustTableSize();
}

void CRERepresentationEditor::UpdateInvalidEntries() {
  FillTable();
  if (table) table->Draw(0);
}

void CRERepresentationEditor::SetCurrentEntry(CREStyleRow* row) {
  // Returning here keeps a repeated choice of the same row from sending another select event.
  if (row == current) return;
  current = row;
  if (row) {
    row->lutEntry = row->rst->GetEntryByKey(row->rst->GetKeyByREPCode(row->repCode));
    CREGroupEntry* group = FindGroupContainingEntry(row);
    CRERSTTab* tab = tabControl ? tabControl->GetCurrentTab() : nullptr;
    YXTTree* tree = tab ? tab->GetTree() : nullptr;
    YXTTreeItem* item = tree && group ? tree->FindItemWithReference(group) : nullptr;
    // The colours change only when the group does: the old item goes back to black and the new one
    // turns blue.
    if (item && item != activeGroupItem) {
      if (activeGroupItem) {
        static const XOMColor black(0, 0, 0);
        activeGroupItem->Change(YXTResNormalTextColor, &black, wuxEnd);
        // Without this, the end of the old item would later clear activeGroupItem although it
        // points at the new one.
        activeGroupItem->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
      }
      static const XOMColor blue(0, 0, 255);
      item->Change(YXTResNormalTextColor, &blue, wuxEnd);
      activeGroupItem = item;
      // A rebuilt tree destroys its items, and the pointer must not outlive the one it names.
      item->AddCallback(
          WObjectDestroyEvent::Code,
          [](XOMEvent* e) {
            if (auto* editor = dynamic_cast<CRERepresentationEditor*>(e->GetTarget()))
              editor->activeGroupItem = nullptr;
          },
          EvImmediate, this, nullptr);
      tree->Draw();
    }
  }
  // Sent for a null row too, so listeners learn that no row is current.
  SendEvent(new WUXSelectEvent(this));
}

CREGroupEntry* CRERepresentationEditor::FindGroupContainingEntry(const CREStyleRow* row) const {
  CRERSTTab* tab = tabControl ? tabControl->GetCurrentTab() : nullptr;
  CREEntryBag* top = tab ? tab->GetTopBag() : nullptr;
  if (!row || !top || !row->rst) return nullptr;
  const TKVLutEntry_t* lut = row->rst->GetEntryByKey(row->rst->GetKeyByREPCode(row->repCode));
  if (!lut) return nullptr;
  CREEntryBag expanded(nullptr, "Expanded", nullptr);
  expanded.AddEntry(top, -1, 1);
  // Both the table and the group id must match, as an id alone does not say which table's group is
  // meant.
  for (CRETableEntry* e = expanded.GetFirst(); e; e = expanded.GetNext())
    if (auto* group = dynamic_cast<CREGroupEntry*>(e))
      if (group->GetRST() == row->rst && group->GetId() == lut->groupId) return group;
  return nullptr;
}

void CRERepresentationEditor::RemoveEntryFromList(CREStyleRow* row) {
  auto found = std::find_if(rows.rbegin(), rows.rend(), [&](const auto& r) { return r.get() == row; });
  if (found == rows.rend()) return;
  // base() points one past the element found, hence the 1 taken off: for row 2 of 5 base() is at
  // 3, and the index is 2.
  const size_t index = static_cast<size_t>(std::distance(rows.begin(), found.base()) - 1);
  const bool wasCurrent = row == current;
  // Moved out rather than erased at once: the table's cells still carry a pointer to this record
  // while the highlight and focus are set below.
  std::unique_ptr<CREStyleRow> gone = std::move(rows[index]);
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
  if (wasCurrent) {
    current = nullptr;
    // The row that moves up into the gap becomes current. Of three rows, removing index 1 selects
    // the former index 2; removing index 2 leaves none there, so the last row is taken and the
    // highlight moved up to index 1.
    if (index < rows.size())
      current = rows[index].get();
    else if (!rows.empty()) {
      current = rows.back().get();
      int column = 0, focusRow = 0;
      table->GetActiveCell(&column, &focusRow);
      // No active cell gives a negative column; the first one is used then.
      if (column < 0) column = 0;
      const int up = static_cast<int>(rows.size()) - 1;
      table->SetHighlight(column, up, 1, 1, 0, 1);
      table->SetFocusRect(column, up);
    }
  }
  // Freed only after current no longer points at it; UpdateTable then rewrites the cells.
  gone.reset();
  UpdateTable(0, -1, -1, -1, -1);
  AdjustTableSize();
  SendEvent(new WUXSelectEvent(this));
}

void CRERepresentationEditor::SortBy(Column column, int ascending) {
  // The style column has no text to compare, so a request to sort by it is ignored.
  if (column < ColumnValues || column > ColumnCount) return;
  // A view of default rows alone keeps the table's order.
  auto keyOf = [](const CREStyleRow* r) {
    const char* key = r->rst->GetKeyByREPCode(r->repCode);
    return key ? key : "";
  };
  auto less = [&](const std::unique_ptr<CREStyleRow>& a, const std::unique_ptr<CREStyleRow>& b) {
    switch (column) {
      case ColumnValues:
        return KeyLess(keyOf(a.get()), keyOf(b.get()));
      case ColumnDescription: {
        const char* x = a->rst->GetDescriptionById(a->repCode);
        const char* y = b->rst->GetDescriptionById(b->repCode);
        return std::strcmp(x ? x : "", y ? y : "") < 0;
      }
      default:
        return a->count < b->count;
    }
  };
  // Descending order swaps the arguments instead of negating the result, which would call equal
  // rows less than each other and break the sort's rules. Equal rows keep their order: counts 5,
  // 2, 5 become 5, 5, 2 with the first 5 still first. This orders rows alone, so the table shows
  // it after the next FillTable.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const auto& a, const auto& b) { return ascending ? less(a, b) : less(b, a); });
}
