// The record view: its window, the records under the cursor and in the
// selection, navigation, in-place edits written back to the layer, and the
// blink of the shape shown.
#include "cv/attrtables/yxtgdbrecview.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/process.h"
#include "base/low/stringlist.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/tkvlut.h"
#include "base/omxrst/vds.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/vector/analysis/heldpolygon.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/editing/clickfinder.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/editing/selectioniterator.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/iconmanager.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// Data sets of this format are written only on Save.
constexpr int kRecViewDatabaseFormat = 160;
// Pick radius in view pixels. RecordsUnderCursor turns it into a distance on the paper, so the
// reach on screen stays the same at any zoom.
constexpr double kRecViewPickPixels = 5.0;

// Takes off leading spaces but no tabs and nothing at the end: "  12 " becomes "12 ". Null and a
// text of spaces alone both give an empty string. ShowRecord fills the cells through it and Save
// compares through it, so left padding in a stored value does not count as an edit.
std::string RecViewTrimmedLeft(const char* text) {
  std::string s = text ? text : "";
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first);
}

// Matches the layer's justification word without regard to case. No entry, or any other word,
// falls through to left.
int RecViewJustify(GDBLayer_t* layer, int field) {
  const char* entry = GDBGetFieldJustification(layer, field);
  if (entry && !strcasecmp(entry, "Right")) return WUXJRight;
  if (entry && !strcasecmp(entry, "Center")) return WUXJCenter;
  // The table has no full justification of its own: it reads as left.
  return WUXJLeft;
}

// The one test for fields the user may not write: system fields, joined fields and read-only ones.
// ShowRecord uses it to lock cells, Save to skip rows and TableClicked to pick the heading colour,
// so a new kind of locked field belongs here and not in the callers.
int RecViewFieldLocked(GDBLayer_t* layer, int field) {
  return GDBIsSysField(GDBGetFieldName(layer, field), layer, field) || GDBIsJoinedField(layer, field) ||
         GDBIsFieldReadOnly(layer, field);
}

// Asks the format of the file behind the layer. A null layer, or one without a file, counts as not
// being a database.
int RecViewIsDatabase(GDBLayer_t* layer) {
  FILE* fp = layer ? GDBLayer2fp(layer) : nullptr;
  return fp && fp2type(fp) == kRecViewDatabaseFormat;
}

XOMColor RecViewColour(const char* name) {
  XOMColor colour;
  colour.SetByName(name);
  return colour;
}

// The view active in the application, which need not be the one of this record view's viewer. Null
// without an application or when the active view is of another class.
TYRNWUXView* RecViewActiveView() {
  TKVApp* app = GetTKVApp();
  return app ? dynamic_cast<TYRNWUXView*>(app->GetActiveWUXView()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the window

YXTGDBRecView::YXTGDBRecView(TYRNViewWindow* viewer, TYRNMap* map)
    : TYRNObject(viewer, "YXTGDBRecView"), viewer(viewer), map(map) {
  mcRegisterTYRNClass("YXTGDBRecView", "TYRNObject", nullptr);
  SetSerializable(0);
  iterator = new SelectionIterator(map);
  // The array is deleted below, the layers in it are not. One layer of the database format is
  // enough to make the whole view hold its edits back until Save.
  XOMArray* layers = map ? map->GetVectorLayers() : nullptr;
  for (int i = 0; layers && i < layers->GetCount(); ++i)
    if (auto* layer = dynamic_cast<TYRNMapLayer*>((*layers)[i]))
      database = database || RecViewIsDatabase(layer->GetGDBLayer());
  delete layers;
  // Needs database settled, since the Save button and the popup menu are made only with it. Listen
  // comes after, because it hooks the elements made here. Without a window the object stays an
  // empty shell, which OpenRecordView takes down again.
  BuildWindow();
  if (!window) return;
  Listen();
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  mode = 0;
  LoadUnderCursor();
}

YXTGDBRecView::~YXTGDBRecView() {
  HideValueList();
  // The callbacks go and the pointer is cleared before the window is destroyed, so its destroy
  // event cannot come back into EventCB on an object half gone. If the window went first, EventCB
  // has already cleared the pointer and this is skipped.
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    WUXWindow* gone = window;
    window = nullptr;
    gone->DestroyNow();
  }
  delete iterator;
}

// Finds the view by the child name the constructor gave it, so that name must stay the same in
// both places. A view already waiting for its deferred destruction counts as none, and a new one
// can be opened at once after a close.
YXTGDBRecView* YXTGDBRecView::Find(TYRNViewWindow* viewer) {
  auto* view = viewer ? dynamic_cast<YXTGDBRecView*>(viewer->GetNamedChild("YXTGDBRecView")) : nullptr;
  return view && !view->IsDestroyed() ? view : nullptr;
}

// Builds from top to bottom, each Place attaching to an element made before it, so the order of
// creation is also the order of layout. With neither a toolkit window nor a default display it
// returns with window still null.
void YXTGDBRecView::BuildWindow() {
  WUXParent* parent = viewer ? static_cast<WUXParent*>(viewer->GetToolkitWindow()) : nullptr;
  if (!parent) parent = WUXDisplay::GetDefaultDisplay();
  if (!parent) return;
  window = new WUXWindow(parent, "YXTGDBRecView", wuxTitle, "@InformationReport:Information Report", wuxResizable,
                         WUXOBoth, wuxEnd);
  auto* box = new WUXArea(window, "AADReporton", wuxTitle, "@AAD_Reporton:Report on", wuxEnd);
  // The order of the tokens is the meaning of the selection: index 0 is the cursor and 1 the
  // selected shapes, as MapChanged reads it. The start at 0 agrees with the mode the constructor
  // sets.
  reportOn = new WUXRadioManager(box, "AADReportonRM", wuxTokenString,
                                 "@AAD_CURSOR:Entities under cursor|@AAD_SELECTION:Selected shapes", wuxEnd);
  reportOn->SetSelection(0, 0, 0);

  auto* recordLabel = new WUXLabel(window, "SRVCurRecLabel", wuxText, "@SRV_Record:Record:", wuxEnd);
  recordLabel->Place(wuxTopAttach, box, wuxYOff, 22, wuxEnd);
  // The order matters: EventCB goes by the index in navigation, 0 for first, 1 for previous, 2 for
  // next and 3 for last.
  struct Nav {
    const char *name, *icon, *text, *hint;
  } const navs[4] = {
      {"GotoFirstRecordBBD", "as_first_s.bmp", "|<", "@SRVWindow-GotoFirstRecord:Go to first record"},
      {"GotoPreviousRecordBBD", "as_prev_s.bmp", "<", "@SRVWindow-GotoPreviousRecordHint:Go to previous record"},
      {"GotoNextRecordBBD", "as_next_s.bmp", ">", "@SRVWindow-GotoNextRecordHint:Go to next record"},
      {"GotoLastRecordBBD", "as_last_s.bmp", ">|", "@SRVWindow-GotoLastRecordHint:Go to last record"}};
  static const XOMColor cyan(0, 255, 255);
  const XOMColor background = window->NTVGetBackground();
  WUXElement* left = recordLabel;
  for (int i = 0; i < 4; ++i) {
    // Without the icon the button falls back to its text sign. The delete after it is harmless
    // then, as the pointer is null.
    WUXImage* icon = PrepareIconRecolored(navs[i].icon, &cyan, &background);
    navigation[i] = icon ? new WUXButton(window, navs[i].name, wuxImage, icon, wuxXSize, 27, wuxYSize, 20, wuxHintText,
                                         navs[i].hint, wuxEnd)
                         : new WUXButton(window, navs[i].name, wuxText, navs[i].text, wuxXSize, 27, wuxYSize, 20,
                                         wuxHintText, navs[i].hint, wuxEnd);
    delete icon;
    // Off until a record has been looked for; UpdateNavigation sets them from then on.
    navigation[i]->SetSensitive(0);
    navigation[i]->Place(wuxTopAttach, box, wuxYOff, 22, wuxLeftAttach, left, wuxXOff, 5, wuxEnd);
    left = navigation[i];
    // The number field slips in after the second button, and left moves on to it, so the row reads
    // first, previous, number, next, last.
    if (i == 1) {
      numberField = new WUXTextField(window, "SRVCurrRecTF", wuxWidthInChars, 6, wuxEnd);
      numberField->Place(wuxTopAttach, box, wuxYOff, 22, wuxLeftAttach, left, wuxXOff, 5, wuxEnd);
      left = numberField;
    }
  }
  auto* of = new WUXLabel(window, "SRVOfLabel", wuxText, "@@of", wuxEnd);
  of->Place(wuxTopAttach, box, wuxYOff, 22, wuxLeftAttach, left, wuxXOff, 5, wuxEnd);
  countLabel = new WUXLabel(window, "SRVNumRecLabel", wuxText, "XXXXXXXXXXX", wuxEnd);
  countLabel->Place(wuxTopAttach, box, wuxYOff, 22, wuxLeftAttach, of, wuxXOff, 5, wuxEnd);

  auto* layerTitle = new WUXLabel(window, "SRVLayerDescLabel", wuxText, "@LayerL:Layer:", wuxEnd);
  layerTitle->Place(wuxTopAttach, navigation[0], wuxYOff, 11, wuxEnd);
  layerLabel = new WUXLabel(window, "SRVLayerDescVL", wuxText, "", wuxEnd);
  layerLabel->Place(wuxTopAttach, navigation[0], wuxYOff, 11, wuxLeftAttach, layerTitle, wuxXOff, 11, wuxEnd);

  // The columns are measured in the letter "m" of the table's font.
  int m = 0, letterHeight = 0;
  // If the letter cannot be measured, 8 pixels stand in for it, which makes the columns 15 * 8 =
  // 120 and 25 * 8 = 200 wide.
  WUXStringSize(window, "m", &m, &letterHeight, 0);
  if (m <= 0) m = 8;
  table = new YXTTable(window, "SRVRecT", YXTResCellWidth, 100, YXTResCellHeight, 15, YXTResColumns, 1, YXTResRows, 5,
                       wuxResizable, WUXOBoth, wuxEnd);
  table->SetContainerMode(1);
  table->ShowHeadings(1, 1);
  // Column -1 holds the row headings and row -1 the column headings. Field names thus sit in
  // column -1 and values in column 0, and the rest of the code addresses the cells that way.
  table->SetCellValues(-1, -1, wuxText, NLSLookup("@FieldName:Field Name"), wuxEnd);
  table->SetCellValues(0, -1, wuxText, NLSLookup("@@Value"), wuxEnd);
  table->SetWidth(-1, 15 * m);
  table->SetWidth(0, 25 * m);
  table->Place(wuxTopAttach, layerTitle, wuxYOff, 11, wuxEnd);
  // Sized for five rows of its two columns, whatever the first record holds.
  int naturalWidth = 0, naturalHeight = 0;
  table->SetSize(1, 5);
  table->GetMaximumTableSize(&naturalWidth, &naturalHeight, 1, 1);
  // Back to no rows once the measure is taken; the size reached by the Resize below stays as the
  // floor FitTable keeps to.
  table->SetSize(1, 0);
  table->Resize(naturalWidth, naturalHeight);
  minimumWidth = table->GetXSize();
  minimumHeight = table->GetYSize();

  // No field keeps the action buttons. EventCB knows them by the names CloseB, SaveB and HelpB, so
  // a name changed here must change there too.
  window->AddActionButton("CloseB", wuxText, "@@Close", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          EventCB, wuxCallbackData, this, wuxEnd);
  if (database)
    window->AddActionButton("SaveB", wuxText, "@@Save", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                            EventCB, wuxCallbackData, this, wuxEnd);
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          EventCB, wuxCallbackData, this, wuxEnd);
  // Without a database layer popupMenu and both items stay null; Listen, EventCB and TableClicked
  // each test for that.
  if (database) {
    popupMenu = new WUXPopupItem(window, "RecordPopupMenu", wuxEnd);
    fileViewItem = new WUXPopupItem(popupMenu, "SRVFileViewMI", wuxText, "@File_View:File View", wuxEnd);
    new WUXPopupItem(popupMenu, "SEPARATOR", wuxEnd);
    imageViewItem = new WUXPopupItem(popupMenu, "SRVImageViewMI", wuxText, "@View_Image:View Image", wuxEnd);
    // TableClicked turns the item on when the row under the pointer has an image heading.
    imageViewItem->SetSensitive(0);
  }
}

// Every event ends in the one static EventCB, which gets this view back as its user data. Run
// once, after BuildWindow, since the navigation buttons, the number field, the radio buttons and
// the table are used here without a null test.
void YXTGDBRecView::Listen() {
  for (WUXButton* button : navigation) button->AddCallback(WUXSelectEvent::Code, EventCB, EvImmediate, this, this);
  numberField->AddCallback(WUXSelectEvent::Code, EventCB, EvImmediate, this, this);
  numberField->AddCallback(WUXValueChangedEvent::Code, EventCB, EvImmediate, this, this);
  reportOn->AddCallback(WUXValueChangedEvent::Code, EventCB, EvImmediate, this, this);
  table->AddCallback(YXTCellChangeEvent::Code, EventCB, EvImmediate, this, this);
  // Presses and keys arrive at the table's drawing area, not at the table, so they are hooked
  // there; the table itself reports cell changes.
  if (WUXPixmap* area = table->GetPixmap()) {
    area->AddCallback(WUXButtonPressEvent::Code, EventCB, EvImmediate, this, this);
    area->AddCallback(WUXKeyPressEvent::Code, EventCB, EvImmediate, this, this);
  }
  for (WUXElement* item : {fileViewItem, imageViewItem})
    if (item) item->AddCallback(WUXSelectEvent::Code, EventCB, EvImmediate, this, this);
  window->AddCallback(WUXCloseRequestEvent::Code, EventCB, EvImmediate, this, this);
  window->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, this, this);
  window->AddCallback(WUXGeometryEvent::Code, EventCB, EvImmediate, this, this);
  if (map) {
    for (int code : {int{MAPSelectionChangedEvent::Code}, int{MAPVectorLayerListChangedEvent::Code},
                     int{MAPImageLayerListChangedEvent::Code}})
      map->AddCallback(code, EventCB, EvLow, this, this);
    map->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, this, this);
  }
  if (TKVApp* app = GetTKVApp()) app->AddCallback(JCursorPositionChangedEvent::Code, EventCB, EvLow, this, this);
  if (TYRNWUXView* view = RecViewActiveView()) {
    view->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, this, this);
    view->AddCallback(JRasterSizeChangedEvent::Code, EventCB, EvLow, this, this);
    view->AddCallback(JViewportChangedEvent::Code, EventCB, EvLow, this, this);
  }
  if (FSMPED* machine = viewer ? viewer->GetEditMachine() : nullptr)
    machine->AddCallback(JPedModeChangedEvent::Code, EventCB, EvLow, this, this);
}

// Sorts events by source and code, and the first branch that fits wins. The order is part of the
// logic: the destroy events of the window and of the map have to be met before the general destroy
// test, which would only reload the records.
void YXTGDBRecView::EventCB(XOMEvent* event) {
  auto* self = static_cast<YXTGDBRecView*>(event->GetUserData());
  // After Destroy the object lives on for a while, and events still on their way must not act on
  // it.
  if (!self || self->IsDestroyed()) return;
  XOMEvObject* source = event->GetSource();
  const int code = event->GetCode();
  // Clearing window here keeps the destructor from destroying it a second time, and the null
  // elements turn later calls such as ClearTable and ShowNumbers into no-ops.
  if (source == self->window && code == WObjectDestroyEvent::Code) {
    // The window went with its parent, and its elements with it.
    self->window = nullptr;
    self->reportOn = nullptr;
    for (WUXButton*& button : self->navigation) button = nullptr;
    self->numberField = nullptr;
    self->countLabel = self->layerLabel = nullptr;
    self->table = nullptr;
    self->popupMenu = nullptr;
    self->fileViewItem = self->imageViewItem = nullptr;
    self->Destroy();
    return;
  }
  // The item is null without a database, so a null source would match it; hence the test of source
  // first.
  if (code == WUXSelectEvent::Code && source && source == self->fileViewItem) {
    self->FileView();
    return;
  }
  if (code == WUXSelectEvent::Code && source && source == self->imageViewItem) {
    self->ImageView();
    return;
  }
  // map is cleared before the close, so nothing run on the way out can reach the dying map. No
  // question is asked.
  if (source == self->map && code == WObjectDestroyEvent::Code) {
    // The viewer's map goes: so does its view of records.
    self->map = nullptr;
    self->Close(0);
    return;
  }
  if (code == WObjectDestroyEvent::Code || code == MAPSelectionChangedEvent::Code ||
      code == MAPVectorLayerListChangedEvent::Code || code == MAPImageLayerListChangedEvent::Code) {
    self->MapChanged();
    return;
  }
  if (code == JCursorPositionChangedEvent::Code || code == JRasterSizeChangedEvent::Code ||
      code == JViewportChangedEvent::Code) {
    self->CursorChanged();
    return;
  }
  if (code == JPedModeChangedEvent::Code || source == self->reportOn) {
    self->ModeChanged();
    return;
  }
  if (source == self->valueWindow && code == WObjectDestroyEvent::Code) {
    self->valueWindow = nullptr;
    self->valueList = nullptr;
    self->valueRow = -1;
    return;
  }
  if (source == self->valueList) {
    if (code == WUXSelectEvent::Code) self->ValueChosen();
    return;
  }
  if ((code == WUXButtonPressEvent::Code || code == WUXKeyPressEvent::Code) && self->table &&
      source == self->table->GetPixmap()) {
    self->TableClicked(event);
    return;
  }
  // The event's rectangle is in cells, not pixels: x is the column and y the row.
  if (code == YXTCellChangeEvent::Code) {
    const XOMRect& cell = static_cast<YXTCellChangeEvent*>(event)->rect;
    self->CellChanged(cell.x, cell.y);
    return;
  }
  if (source == self->window && code == WUXGeometryEvent::Code) {
    self->FitTable();
    return;
  }
  if (code == WUXCloseRequestEvent::Code) {
    self->Close(0);
    return;
  }
  // Both a select and a change of the text lead here, so the record can follow the typing. GoTo
  // ignores an empty field and brings any number into range.
  if (source == self->numberField) {
    self->GoTo(self->numberField->GetText());
    return;
  }
  for (int i = 0; i < 4; ++i)
    if (source == self->navigation[i]) {
      if (i == 0) self->GoFirst();
      if (i == 1) self->GoPrevious();
      if (i == 2) self->GoNext();
      if (i == 3) self->GoLast();
      return;
    }
  auto* element = dynamic_cast<WUXElement*>(source);
  const char* name = element ? element->GetName() : nullptr;
  if (!name) return;
  if (!strcmp(name, "CloseB")) {
    self->Close(1);
  } else if (!strcmp(name, "SaveB")) {
    // Without an edit since the last save there is nothing to write, and the button does nothing.
    if (self->modified) {
      self->Save();
      self->modified = 0;
    }
  } else if (!strcmp(name, "HelpB")) {
    YXTShowHelp("Vezide_Rozezi|Information_Report");
  }
}

// With ask nonzero, as from the Close button, pending edits are offered for saving first. With
// zero no question is put and nothing is written. The question has to come before Destroy, as Save
// still needs the table.
void YXTGDBRecView::Close(int ask) {
  if (ask) AskToSave();
  HideValueList();
  if (window) window->Popdown();
  // Deferred: the close may come from one of the window's own buttons.
  Destroy();
}

void YXTGDBRecView::FitTable() {
  if (!window || !table) return;
  // The table takes what the window gives below its top edge, above the
  // row of action buttons, and never less than its natural size.
  int below = 0;
  // The tallest action button gives the height of the row, or 0 if there are none.
  for (int i = 0; i < window->GetActionElements().GetCount(); ++i)
    below = std::max(below, window->GetActionElements()[i]->GetYSize());
  const int margin = window->GetMargin();
  // In a window 400 by 300 with the table at 10, 120, a margin of 10 and buttons 25 high, the
  // width is 400 - 10 - 10 = 380 and the height 300 - 120 - 25 - 30 = 125, unless the minimum is
  // larger. A geometry event that changes neither leaves the table alone.
  const int width = std::max(minimumWidth, window->GetXSize() - table->GetXOff() - margin);
  const int height = std::max(minimumHeight, window->GetYSize() - table->GetYOff() - below - 3 * margin);
  if (width != table->GetXSize() || height != table->GetYSize()) table->Resize(width, height);
}

// ---------------------------------------------------------------- state

void YXTGDBRecView::MapChanged() {
  // The radio buttons decide the mode here; mode then tells CursorChanged and SelectRecord which
  // source the records come from. With the radio buttons gone the cursor is taken.
  if (reportOn && reportOn->GetSelection() == 1) {
    mode = 1;
    count = 0;
    LoadSelection();
  } else {
    mode = 0;
    LoadUnderCursor();
  }
}

// In selection mode the cursor must not count: ShowRecord itself moves it onto the selected shape
// there, and without this test that move would replace the selected record by whatever lies under
// the cursor.
void YXTGDBRecView::CursorChanged() {
  if (mode == 0) LoadUnderCursor();
}

void YXTGDBRecView::ModeChanged() {
  FSMPED* machine = viewer ? viewer->GetEditMachine() : nullptr;
  PEDMode* current = machine ? machine->GetCurrentMode() : nullptr;
  const char* name = current ? current->GetNameRef() : nullptr;
  // The first ten characters are compared, case ignored, so a mode named PEDDefault with anything
  // after it fits. No machine or no current mode also gives 1; a mode without a name gives 0.
  highlight = !machine || !current || (name && !strncasecmp(name, "PEDDefault", 10));
  ClearTable();
  MapChanged();
}

// Drops the rows and the layer's description but leaves currentLayer, count and current as they
// are. The load methods and ShowRecord set those themselves.
void YXTGDBRecView::ClearTable() {
  if (!table) return;
  table->SetSize(1, 0);
  table->Draw(1);
  if (layerLabel) layerLabel->SetText("", 0);
}

void YXTGDBRecView::ShowNumbers() {
  char text[32];
  std::snprintf(text, sizeof text, "%d", current);
  if (numberField) numberField->SetText(text, 0);
  std::snprintf(text, sizeof text, "%d", count);
  if (countLabel) countLabel->SetText(text, 0);
}

// Relies on atFirst and atLast, so it has to run after Move or after the load methods have set
// them. On record 1 of 3 the two left buttons are off and the two right ones on; with no records
// both flags are 1 and all four are off. A single record also turns off the number field, as there
// is nowhere to go.
void YXTGDBRecView::UpdateNavigation() {
  if (!numberField || !navigation[3]) return;
  if (count == 1) {
    for (WUXButton* button : navigation) button->SetSensitive(0);
  } else {
    navigation[0]->SetSensitive(!atFirst);
    navigation[1]->SetSensitive(!atFirst);
    navigation[2]->SetSensitive(!atLast);
    navigation[3]->SetSensitive(!atLast);
  }
  numberField->SetSensitive(count > 1);
}

// ---------------------------------------------------------------- records

std::vector<std::pair<TYRNMapLayer*, int>> YXTGDBRecView::RecordsUnderCursor() const {
  std::vector<std::pair<TYRNMapLayer*, int>> records;
  // The viewer's map area gives the layers when there is one, otherwise the map's whole list does.
  // Layers of other maps that share the area are sorted out further down.
  TYRNMapArea* area = viewer ? viewer->GetArea() : nullptr;
  std::vector<TYRNMapLayer*> layers;
  if (area) {
    for (int i = 0; i < area->GetChildCount(); ++i)
      if (auto* layer = dynamic_cast<TYRNMapLayer*>(area->GetChild(i))) layers.push_back(layer);
  } else if (map) {
    XOMArray* all = map->GetMapLayers();
    for (int i = 0; all && i < all->GetCount(); ++i)
      if (auto* layer = dynamic_cast<TYRNMapLayer*>((*all)[i])) layers.push_back(layer);
    delete all;
  }
  TYRNWUXView* view = viewer ? viewer->GetView() : nullptr;
  double ax = 0, ay = 0, bx = 0, by = 0;
  // The finder measures its tolerance on the area's paper.
  if (!view || !view->RasterToMap(0.0, 0.0, &ax, &ay) || !view->RasterToMap(kRecViewPickPixels, 0.0, &bx, &by))
    return records;
  // The distance on paper between view pixel 0 and pixel 5 along the x axis. If they fall on (10,
  // 20) and (10.5, 20) the tolerance is 0.5; taking both differences keeps it right in a turned
  // view.
  const double tolerance = std::hypot(bx - ax, by - ay);
  // The finder's flag is the reverse of the preference: 0 when interiors are to count, 1 when not.
  const int interior = TKVAppPreferences::GetSelectionConsiderInterior() ? 0 : 1;
  // Walks the list from its end, so a hit in the last layer becomes record 1.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    TYRNMapLayer* layer = *it;
    if (layer->GetMap() != map || !dynamic_cast<TYRNMapVectorLayer*>(layer)) continue;
    TYRNClickFinder* finder = TYRNClickFinder::CreateForLayer(map, layer, tolerance);
    if (!finder) continue;
    int layerId = -1;
    // One shape at most comes from each layer, so count is the number of layers hit and not of
    // shapes. The position is the one LoadUnderCursor stored just before.
    const int id = finder->FindAt(cursorX, cursorY, &layerId, interior, 0, 1);
    delete finder;
    if (id >= 0) records.emplace_back(layer, id);
  }
  return records;
}

// Two jobs in one: -1 only gathers the records again and sets count, showing nothing, while 1 to
// count shows that record. 0 is read as 1, and a number past count leaves the table as it is.
void YXTGDBRecView::SelectRecord(int n) {
  if (n == -1) {
    if (mode == 0) {
      underCursor = RecordsUnderCursor();
      count = static_cast<int>(underCursor.size());
    } else {
      count = iterator ? iterator->Count() : 0;
    }
    return;
  }
  if (n == 0) n = 1;
  if (count < n || count == 0) return;
  if (!display) return;
  if (mode == 0) {
    // n counts from 1 and the vector from 0.
    if (n > static_cast<int>(underCursor.size())) return;
    TYRNMapLayer* layer = underCursor[n - 1].first;
    ShowRecord(layer, layer->GetGDBLayer(), underCursor[n - 1].second, layer->IsWritable());
    return;
  }
  int layerId = -1;
  // The iterator has no access by number, so each call starts over: record 3 takes First and two
  // calls of Next. An id of -1 means the selection ended sooner, and nothing is shown.
  int id = iterator->First(&layerId);
  for (int k = 1; k < n && id != -1; ++k) id = iterator->Next(&layerId);
  TYRNMapVectorLayer* layer = id != -1 ? iterator->GetCurrent(&layerId) : nullptr;
  if (layer) ShowRecord(layer, layer->GetGDBLayer(), id, layer->IsWritable());
}

void YXTGDBRecView::LoadUnderCursor() {
  TKVApp* app = GetTKVApp();
  double x = 0, y = 0, gx = 0, gy = 0;
  int px = 0, py = 0;
  TYRNWUXView* view = viewer ? viewer->GetView() : nullptr;
  TKVCursor* cursor = viewer ? viewer->GetCursor() : nullptr;
  // The cursor must have a position on the paper, on the ground and in the pixmap. The last two
  // serve only as tests; x and y alone are kept, for the finder.
  const int have = app && app->GetCursorPosition(&x, &y) && app->GetCursorGeoPosition(&gx, &gy) && view && cursor &&
                   cursor->GetPixmapPosition(&px, &py);
  if (have) {
    // Stored before SelectRecord(-1), which searches at this position.
    cursorX = x;
    cursorY = y;
    SelectRecord(-1);
    if (count > 0) {
      ShowNumbers();
      GoFirst();
      UpdateNavigation();
      return;
    }
  }
  // Reached both without a cursor position and with no shape near it.
  underCursor.clear();
  count = 0;
  current = 0;
  if (numberField) numberField->SetText("", 0);
  if (countLabel) countLabel->SetText("0", 0);
  ClearTable();
  // With no layer RowField gives -1 and TableClicked returns at once, so an empty table cannot
  // reach a record left behind. Both flags at 1 turn the navigation off.
  currentLayer = nullptr;
  atFirst = atLast = 1;
  UpdateNavigation();
}

void YXTGDBRecView::LoadSelection() {
  if (!map) return;
  // Bound again to the map before counting. The caller must have set mode to 1, or the GoFirst
  // below would look in the list of records under the cursor.
  iterator->SetMap(map);
  count = iterator->Count();
  if (numberField) numberField->SetText("", 0);
  char text[32];
  std::snprintf(text, sizeof text, "%d", count > 0 ? count : 0);
  if (countLabel) countLabel->SetText(text, 0);
  if (count > 0) {
    GoFirst();
  } else {
    current = 0;
    ClearTable();
    currentLayer = nullptr;
    atFirst = atLast = 1;
  }
  UpdateNavigation();
}

// ---------------------------------------------------------------- one record

int YXTGDBRecView::RowField(int row) const {
  // Row 0 is the ShapeID and no field. The other rows are looked up by their heading, because
  // hidden fields leave gaps: with fields 0 to 3 and field 1 hidden, row 2 shows field 2, where
  // counting rows would give field 1.
  if (!table || !currentLayer || row <= 0) return -1;
  const char* heading = static_cast<const char*>(table->GetCellValue(-1, row, wuxText));
  return heading ? GDBGetFieldIndex(currentLayer, heading) : -1;
}

// Shows one shape: moves the cursor to it in selection mode, blinks it, then fills the table anew.
// mapLayer gives the blink and the description and may be null; layer gives the values, and
// without it the table stays empty.
void YXTGDBRecView::ShowRecord(TYRNMapLayer* mapLayer, GDBLayer_t* layer, int shapeId, int editableFlag) {
  if (!display || !table) return;
  TYRNMapVectorLayer* vector = nullptr;
  if (map && layer) {
    const int id = map->FindVectorLayerIdByGDBLayer(layer);
    vector = dynamic_cast<TYRNMapVectorLayer*>(id >= 0 ? map->FindLayerById(id) : nullptr);
  }
  // The cursor goes to a shape once and not on each refresh, so the user can move it away while
  // the same record stays shown. Shapes in a hidden layer do not pull it along.
  if (mode == 1 && vector && vector->IsUserVisible() && shapeId != cursorMovedTo) {
    int error = 0;
    TYRNMapArea* area = vector->GetArea();
    TKVCursor* cursor = viewer ? viewer->GetCursor() : nullptr;
    if (GDBVertex* inside = area && cursor ? GDBGetInteriorPoint(layer, shapeId, 0, 0, &error) : nullptr) {
      double px = 0, py = 0;
      if (area->LayerGeorefToPaper(vector, inside->x, inside->y, &px, &py)) cursor->SetPosition(px, py);
      // The point is the caller's and comes from a C allocation, hence free and not delete.
      // cursorMovedTo is set only when a point was found, so a failure is tried again next time.
      std::free(inside);
      cursorMovedTo = shapeId;
    }
  }
  editable = editableFlag;
  if (mapLayer) {
    // Showing the same shape again blinks every other time: the first show blinks and sets
    // flashToggle, the second clears it without a blink, the third blinks again. Another shape or
    // layer blinks at once.
    if (mapLayer == lastFlashedLayer && shapeId == lastFlashedShape && flashToggle) {
      flashToggle = 0;
    } else {
      FlashShape(mapLayer, layer, shapeId);
      flashToggle = 1;
    }
  }
  // Also blanks the description, so the label must be set after this call.
  ClearTable();
  currentLayer = layer;
  currentRaster = nullptr;
  if (!layer) return;
  // Hidden fields are left out, so a row and its field index can differ; RowField finds the way
  // back.
  std::vector<int> fields;
  for (int f = 0; f < GDBGetNumFields(layer); ++f)
    if (!GDBIsFieldHidden(layer, f)) fields.push_back(f);
  // One row more than the fields, for the ShapeID in row 0: five visible fields make six rows.
  table->SetSize(1, 1 + static_cast<int>(fields.size()));
  if (mapLayer && layerLabel) layerLabel->SetText(mapLayer->GetDescription() ? mapLayer->GetDescription() : "", 0);
  static const XOMColor grey(220, 220, 220), gray(190, 190, 190), white(255, 255, 255), cyan(0, 255, 255);
  char idText[32];
  std::snprintf(idText, sizeof idText, "%d", shapeId);
  table->SetCellValues(-1, 0, wuxText, "ShapeID", wuxEnd);
  // Save, CellChanged and ImageView read the shape's id back from this cell, so it must stay a
  // plain number, and it is locked against editing.
  table->SetCellValues(0, 0, wuxText, idText, wuxBackground, &grey, wuxJustify, WUXJLeft, wuxIsEditable, 0, wuxEnd);
  for (size_t k = 0; k < fields.size(); ++k) {
    const int f = fields[k];
    const int row = static_cast<int>(k) + 1;
    const char* name = GDBGetFieldName(layer, f);
    table->SetCellValues(-1, row, wuxText, name ? name : "", wuxEnd);
    // A field named IMAGE shows a camera in place of its value. Save recognises such a cell by its
    // picture and passes over it. If the icon cannot be had, the field goes on as an ordinary text
    // cell.
    if (name && !strcasecmp(name, "IMAGE")) {
      if (WUXImage* icon = PrepareIconRecolored("camera.bmp", &cyan, &white)) {
        table->SetCellValues(0, row, wuxText, "", wuxImage, icon, wuxJustify, WUXJCenter, wuxIsEditable, 0, wuxEnd);
        delete icon;
        continue;
      }
    }
    const std::string value = RecViewTrimmedLeft(GDBGetValueString(layer, shapeId, f));
    // Both must hold: the layer is writable as a whole and this field is not locked.
    const int canEdit = editable && !RecViewFieldLocked(layer, f);
    table->SetCellValues(0, row, wuxText, value.c_str(), wuxIsEditable, canEdit, wuxJustify, RecViewJustify(layer, f),
                         wuxEnd);
    if (value == "NoData") table->SetCellValues(0, row, wuxBackground, &gray, wuxEnd);
  }
  table->Draw(1);
  // Noted at the end, since the blink test above compares with the shape shown before.
  lastFlashedLayer = mapLayer;
  lastFlashedShape = shapeId;
}

// ---------------------------------------------------------------- navigation

void YXTGDBRecView::AskToSave() {
  // Other layers are written at each cell change, so they have nothing pending.
  if (!database || !modified) return;
  WUXDisplay* shown = window ? window->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (!shown) return;
  // An answer of 1 is the first button, Yes; anything else leaves the layer as it was.
  if (shown->PopupDialog(2, "@SaveConfirm:Save Confirm", "@DoYouWantToSaveChanges:Do you want to save the changes?",
                         "@@Yes|@@No", 2) == 1)
    Save();
  // Either way the edits go with the record left: the next one is shown
  // from its layer, and must not be taken for edited.
  modified = 0;
}

// Expects target already within 1 to count. The flags compare with count after the record is
// shown; with a single record both are set. The buttons are left to UpdateNavigation.
void YXTGDBRecView::Move(int target) {
  current = target;
  SelectRecord(current);
  ShowNumbers();
  atFirst = current == 1;
  atLast = current == count;
}

// The question comes before the move, as in the other steps: Save takes the id and the values from
// the table, which Move fills with the next record.
void YXTGDBRecView::GoFirst() {
  AskToSave();
  highlight = 1;
  Move(1);
}

// On record 1 it stays there and shows it again, rather than wrapping round to the last.
void YXTGDBRecView::GoPrevious() {
  AskToSave();
  highlight = 1;
  Move(current > 1 ? current - 1 : 1);
  UpdateNavigation();
}

// The mirror of GoPrevious: from record 2 of 3 it goes to 3, and from 3 to 3 again.
void YXTGDBRecView::GoNext() {
  AskToSave();
  highlight = 1;
  Move(current < count ? current + 1 : count);
  UpdateNavigation();
}

void YXTGDBRecView::GoLast() {
  AskToSave();
  highlight = 1;
  Move(count);
  UpdateNavigation();
}

// Brings the typed number into range: with 12 records "40" gives 12, while "0", "-3" and text
// without a number give 1, since atoi reads the last as 0. An empty text is ignored, so wiping the
// field to type another number does not move.
void YXTGDBRecView::GoTo(const char* text) {
  if (!text || !*text || count <= 0) return;
  const int n = std::atoi(text);
  Move(n <= count ? (n < 1 ? 1 : n) : count);
  UpdateNavigation();
}

// ---------------------------------------------------------------- editing

void YXTGDBRecView::CellChanged(int column, int row) {
  // A database edit is only marked and stays in the table until Save or the question on leaving
  // the record. Layers of other formats are written below at once.
  if (database) {
    modified = 1;
    return;
  }
  const int field = RowField(row);
  const char* name = field >= 0 ? GDBGetFieldName(currentLayer, field) : nullptr;
  // These two fields affect how the shape is drawn, so the map's layer is told of the change. It
  // is looked up again through the map, because currentLayer is the data layer and cannot send the
  // event.
  if (name && (!strcasecmp(name, "REPCODE") || !strcasecmp(name, "TEXTSTRING")) && map) {
    const char* idText = static_cast<const char*>(table->GetCellValue(0, 0, wuxText));
    const int id = idText ? std::atoi(idText) : -1;
    const int layerId = map->FindVectorLayerIdByGDBLayer(currentLayer);
    if (TYRNMapLayer* layer = layerId >= 0 ? map->FindLayerById(layerId) : nullptr)
      layer->SendEvent(new VLYRREPCodeModifiedEvent(layer, id, -1, LUTGetRepCode2(currentLayer, id)));
  }
  (void)column;
  // The column and row need not be passed on: Save compares each row with the layer and writes
  // those that differ.
  Save();
  modified = 0;
}

// Writes the table back to currentLayer under the id in row 0. Without a layer or an id nothing is
// written. It does not touch modified; the callers clear it.
void YXTGDBRecView::Save() {
  if (!table) return;
  if (currentLayer) {
    const char* idText = static_cast<const char*>(table->GetCellValue(0, 0, wuxText));
    if (!idText || !*idText) return;
    const int id = std::atoi(idText);
    // Starts at 1, past the ShapeID, which is the key and not a field.
    for (int row = 1; row < table->GetRows(); ++row) {
      const int field = RowField(row);
      if (field < 0 || RecViewFieldLocked(currentLayer, field)) continue;
      // A picture cell has no text: its field keeps its value.
      if (table->GetCellValue(0, row, wuxImage)) continue;
      const char* text = static_cast<const char*>(table->GetCellValue(0, row, wuxText));
      // Only what the user changed is written: a value written back from
      // its shown text would lose the digits the text leaves out.
      if (RecViewTrimmedLeft(text) == RecViewTrimmedLeft(GDBGetValueString(currentLayer, id, field))) continue;
      // The text goes in as the cell holds it, leading spaces and all; only the comparison above
      // ignores them.
      GDBSetValueString(currentLayer, id, field, text ? text : "");
    }
  }
}

// ---------------------------------------------------------------- clicks

void YXTGDBRecView::FileView() {
  // clickedRow dates from the last click, and the table may have been filled with fewer rows
  // since.
  if (!table || clickedRow < 0 || clickedRow >= table->GetRows()) return;
  const char* value = static_cast<const char*>(table->GetCellValue(0, clickedRow, wuxText));
  if (!value || !*value) return;
  const std::string path = value;
  // A chain of attempts, each made only if the one before gave zero: the test open, the system's
  // own program for the file, then notepad in two ways. A nonzero answer from the test open ends
  // it without starting a program.
  if (IMPWithoutFatal([&] { return GDBTestOpen(path.c_str()); })) return;
  if (IMPStart(nullptr, path.c_str(), nullptr, nullptr)) return;
  // The path is handed over as one argument, never through a shell.
  const char* const arguments[] = {path.c_str(), nullptr};
  if (IMPRunTaskArgs("notepad", arguments, 0)) return;
  IMPStart(nullptr, "notepad", nullptr, path.c_str());
}

void YXTGDBRecView::ImageView() {
  if (!table || !currentLayer || clickedRow < 0 || clickedRow >= table->GetRows()) return;
  const int field = RowField(clickedRow);
  const char* id = static_cast<const char*>(table->GetCellValue(0, 0, wuxText));
  if (field < 0 || !id) return;
  // Read from the layer and not from the cell, because an IMAGE cell holds a picture and an empty
  // text.
  const std::string path = RecViewTrimmedLeft(GDBGetValueString(currentLayer, std::atoi(id), field));
  if (path.empty()) return;
  if (TKVApp* app = GetTKVApp()) app->OpenFile(path.c_str());
}

// Handles presses and keys alike: notes the row, then opens the menu for button 3, or marks the
// row's heading for button 1 and offers the field's values.
void YXTGDBRecView::TableClicked(XOMEvent* event) {
  if (!currentLayer || !table) return;
  int column = -1, row = -1;
  const bool key = event->GetCode() == WUXKeyPressEvent::Code;
  // A key has no pointer position, so the active cell is taken; a press is turned into a cell, and
  // one outside the cells is dropped.
  if (key) {
    table->GetActiveCell(&column, &row);
  } else if (!table->ScreenToCell(event, &column, &row)) {
    return;
  }
  if (row < 0 || row >= table->GetRows()) return;
  // Kept for FileView and ImageView, which run later from the menu and have no event to tell them
  // the row.
  clickedRow = row;
  // A key acts as button 1, so moving through the cells moves the mark as well, but it opens
  // neither menu nor list.
  const int button = key ? 1 : static_cast<WUXBaseButtonEvent*>(event)->GetButton();
  if (button == 3 && popupMenu) {
    const char* heading = static_cast<const char*>(table->GetCellValue(-1, row, wuxText));
    // The word may stand anywhere in the heading, in capitals or in small letters: "IMAGE2" and
    // "myimage" pass, "Image" does not.
    imageViewItem->SetSensitive(heading && (std::strstr(heading, "IMAGE") || std::strstr(heading, "image")));
    auto* press = static_cast<WUXButtonEvent*>(event);
    WUXPixmap* drawing = table->GetPixmap();
    // The press is measured in the table's drawing area and the menu is placed in the window, so
    // the point is converted, then shifted by 3 pixels.
    popupMenu->Popup(WUXConvertXOff(drawing, window, press->x) + 3, WUXConvertYOff(drawing, window, press->y) + 3, 3);
    return;
  }
  if (button != 1 || column != 0) return;
  static const XOMColor yellow = RecViewColour("Yellow"), red = RecViewColour("Red"), blue = RecViewColour("Blue");
  const XOMColor plain = table->GetBackgroundColor();
  const XOMColor text = XOMColor(0, 0, 0);
  // The headings are all set back to plain first, so that one row at a time carries the mark.
  for (int r = 0; r < table->GetRows(); ++r)
    table->SetCellValues(-1, r, wuxBackground, &plain, wuxForeground, &text, wuxEnd);
  const int field = RowField(row);
  // Yellow marks a field that can be edited, and any field of a layer that cannot be edited at
  // all. Red is left for the ShapeID row and for locked fields of an editable layer.
  const int marked = row != 0 && (!editable || (field >= 0 && !RecViewFieldLocked(currentLayer, field)));
  table->SetCellValues(-1, row, wuxBackground, marked ? &yellow : &red, wuxEnd);
  // The field must be tested first: a layer without such a column can give -1 for its index, which
  // would match a row with no field.
  if (field >= 0 && (field == GDBGetLengthFieldIndex(currentLayer) ||
                     field == GDBGetPerimeterFieldIndex(currentLayer) || field == GDBGetAreaFieldIndex(currentLayer)))
    table->SetCellValues(-1, row, wuxForeground, &blue, wuxEnd);
  table->Draw(1);
  if (key || row == 0) return;
  if (valueWindow && valueRow == row) {
    // A second click on the same value closes its list.
    HideValueList();
    return;
  }
  ShowValueList(row);
}

// Opens a small window under the cell with the values allowed for its field. A field without such
// values gets no window.
void YXTGDBRecView::ShowValueList(int row) {
  const int field = RowField(row);
  StringList values = field >= 0 ? GDBGetValidFieldValues(currentLayer, field) : nullptr;
  const int n = CountStringList(values);
  if (n <= 0) {
    DestroyStringList(values);
    return;
  }
  // Must come before valueRow is set below, because it resets it to -1.
  HideValueList();
  XOMRect cell(0, 0, 0, 0);
  table->GetCellRect(0, row, &cell);
  const int width = table->GetCellWidth(0);
  const int left = table->GetCellWidth(-1) + 5;
  WUXParent* parent = window ? static_cast<WUXParent*>(window) : WUXDisplay::GetDefaultDisplay();
  // Placed in window coordinates, below the cell: a table at y 120 with a cell at 45 and 15 high
  // gives 120 + 45 + 15 + 7 = 187.
  valueWindow = new WUXWindow(parent, "ValueView", wuxXOff, table->GetXOff() + left, wuxYOff,
                              table->GetYOff() + cell.y + cell.height + 7, wuxXSize, width - 5, wuxEnd);
  // The list is wider than its window and starts at -5, so its edges are cut off: for a cell 200
  // wide the window is 195, while the list is 205 and runs from -5 to 200.
  valueList = new WUXList(valueWindow, "ValueList", wuxHasScrollBar, 3, wuxStringList, values, wuxHeightInChars, n,
                          wuxXSize, width + 5, wuxXOff, -5, wuxYOff, -5, wuxEnd);
  const char* shown = static_cast<const char*>(table->GetCellValue(0, row, wuxText));
  // Marks the value the cell shows now, case ignored. The strings are still needed here, so they
  // are freed after the loop.
  for (int i = 0; i < n; ++i)
    if (shown && !strcasecmp(values[i], shown)) valueList->SetSelection(i, 0, 0);
  DestroyStringList(values);
  valueRow = row;
  // Hooked after the value is marked, so that marking it cannot pass for a choice by the user.
  valueList->AddCallback(WUXSelectEvent::Code, EventCB, EvImmediate, this, this);
  valueWindow->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, this, this);
  valueWindow->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// The pointers are cleared and the callbacks removed first, so the window's later end no longer
// concerns this view. The deletion is deferred because ValueChosen gets here from an event of the
// list inside that window.
void YXTGDBRecView::HideValueList() {
  if (!valueWindow) return;
  WUXWindow* gone = valueWindow;
  valueWindow = nullptr;
  valueList = nullptr;
  valueRow = -1;
  gone->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  gone->Popdown();
  gone->RequestDeferredDelete();
}

void YXTGDBRecView::ValueChosen() {
  if (!valueList || !table || valueRow < 0) return;
  const int chosen = valueList->GetSelection();
  char** items = valueList->GetList();
  const char* text = items && chosen >= 0 && chosen < CountStringList(items) ? items[chosen] : nullptr;
  // Kept aside, since HideValueList sets valueRow to -1 before the change is reported. The text
  // goes into the cell while the list that holds it still exists.
  const int row = valueRow;
  if (text) {
    const std::string value = text;
    table->SetCellValues(0, row, wuxText, value.c_str(), wuxEnd);
    table->Draw(1);
  }
  HideValueList();
  // A value picked from the list is an edit like one typed: without this
  // it would show in the cell and never reach the layer.
  if (text) CellChanged(0, row);
}

// ---------------------------------------------------------------- the blink

void YXTGDBRecView::FlashShape(TYRNMapLayer* mapLayer, GDBLayer_t* layer, int shapeId) {
  // Draws the shape over the active view twice, with a short wait between. Everything is converted
  // to pixels before the first stroke, so a failure leaves the screen untouched.
  if (!highlight || !layer || !mapLayer) return;
  TYRNWUXView* view = RecViewActiveView();
  TYRNMapArea* area = mapLayer->GetArea();
  VDS_t* device = view ? view->GetScreenDevice() : nullptr;
  GDBShape* shape = GDBGetShapeRef(layer, shapeId);
  if (!device || !area || !shape) return;
  const int type = GDBGetShapeType(layer, shapeId);
  const bool polygon = type == 2 || type == 4;
  // Each ring in view pixels, rounded.
  std::vector<std::vector<OMXPointWUX_t>> rings;
  // Takes one ring from layer coordinates to the paper and on to view pixels. One vertex that
  // cannot be converted gives up the whole blink. A null ring adds an empty one, which draw skips.
  auto convert = [&](const GDBShape* ring) {
    std::vector<OMXPointWUX_t> points;
    for (int v = 0; ring && v < ring->nVertices; ++v) {
      double px = 0, py = 0, vx = 0, vy = 0;
      if (!area->LayerGeorefToPaper(mapLayer, ring->pasVertices[v].x, ring->pasVertices[v].y, &px, &py) ||
          !view->MapToRaster(px, py, &vx, &vy)) {
        Debug("Could not transform shape %d\n", shapeId);
        return false;
      }
      points.push_back(OMXPointWUX_t{static_cast<int>(vx + 0.5), static_cast<int>(vy + 0.5)});
    }
    rings.push_back(points);
    return true;
  };
  if (polygon) {
    GDBHeldPolygon whole(layer, shapeId);
    const int count = whole.Rings();
    for (int r = 0; r < count; ++r) {
      GDBShape* ring = whole.Ring(r);
      const bool ok = convert(ring);
      // The rings of the held polygon are handed over to the caller, so each is freed before the
      // result is looked at. Those of the other branch are references and are not freed.
      GDBShapeFree(layer, ring);
      if (!ok) return;
    }
  } else {
    const int count = GDBGetRingCount(layer, shape, nullptr);
    // With one ring or none the shape itself is drawn; more than one are fetched by number.
    for (int r = 0; r < (count > 0 ? count : 1); ++r)
      if (!convert(count > 1 ? GDBGetRingRef(layer, shape, r, nullptr) : shape)) return;
  }
  // The blink counts on the second drawing undoing the first in this mix mode, so both must use
  // the same points, colour and width. The mode is set to 1 again at the end.
  OMXSetMixMode(device, 0);
  OMXSetRgbColor(device, 255, 255, 255);
  OMXSetWidth(device, polygon ? 1.0 : 3.0);
  auto draw = [&] {
    for (const std::vector<OMXPointWUX_t>& ring : rings) {
      const int n = static_cast<int>(ring.size());
      if (n == 0) continue;
      if (polygon) {
        OMXFillPolygonWUX(device, ring.data(), n);
      } else if (type == 3 || type == 5 || (type == 0 && n == 1)) {
        // A point shows as four circles round it, 16, 14, 12 and 10 pixels across.
        for (int d = 16; d >= 10; d -= 2)
          OMXEllipseWUX(device, ring[0].x - d / 2, ring[0].y - d / 2, ring[0].x + d / 2, ring[0].y + d / 2);
      } else {
        // n points give n - 1 segments, and the end is not joined to the start; a single point
        // draws nothing here.
        for (int v = 1; v < n; ++v) OMXLineWUX(device, ring[v - 1].x, ring[v - 1].y, ring[v].x, ring[v].y);
      }
    }
  };
  // Waits 180 milliseconds in naps of 10. The wait blocks this thread, so its event loop cannot
  // repaint the view between the two drawings, which would spoil the second.
  const auto start = std::chrono::steady_clock::now();
  draw();
  while (std::chrono::steady_clock::now() - start < std::chrono::microseconds(180000)) usleep(10000);
  draw();
  OMXSetMixMode(device, 1);
}

// ---------------------------------------------------------------- the command

namespace {

// Opens one record view per viewer: if there is one already, its window is brought up again.
// Returns 1 when a view is there and 0 without a viewer or a window.
int OpenRecordView(TYRNPanelRequest* request) {
  TYRNViewWindow* viewer = request ? request->window : nullptr;
  if (!viewer) return 0;
  if (YXTGDBRecView* open = YXTGDBRecView::Find(viewer)) {
    if (open->GetWindow()) open->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
    return 1;
  }
  // The pointer is not kept: the view is made as a named child of the viewer, where Find looks for
  // it next time.
  auto* view = new YXTGDBRecView(viewer, viewer->GetMap());
  // Without a window the constructor stopped before hooking any callback, so the view can be
  // destroyed at once and not deferred.
  if (!view->GetWindow()) {
    view->DestroyNow();
    return 0;
  }
  return 1;
}

}  // namespace

// May be called more than once: a panel already set under this name is left in place.
void InstallRecordView() {
  if (!TYRNGetCommandPanel("YXTGDBRecView")) TYRNSetCommandPanel("YXTGDBRecView", OpenRecordView);
}
