// The profile graph and table panels of a raster layer, the options and
// statistics panels they open, and the viewer's profile command.
#include "cv/rastertools/profilepanels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/rastertools/profiledb.h"
#include "cv/rastertools/profileviews.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Builds the windows that show one layer's profile and ties their lifetimes to the profile
// database. An opening function looks for the panel among the layer's named children, constructs
// it when missing and pops it up. Construction makes the window, then its contents, then the
// callbacks; destruction removes callbacks and leaves the window to a deferred delete. Database
// events reach the graph and table panels through the views inside them, while the options and
// statistics panels subscribe to the database directly. A closing flag in each panel keeps
// overlapping close requests from destroying it twice.
constexpr int kSpacing = 4;

void RegisterOnce(const char* name) {
  if (GetTYRNRegistry()->IsClassRegistered(name)) return;
  GetTYRNRegistry()->RegisterClass(nullptr, name, "TYRNObject", nullptr);
}

// The panel travels as callback data, which is why the ButtonCB handlers read GetUserData while
// the other callbacks read GetTarget. The name identifies the button in those handlers, so
// renaming one means changing the matching strcmp as well.
void Button(WUXWindow* window, const char* name, const char* text, const char* hint, XOMEventCallback callback,
            void* data) {
  window->AddActionButton(name, wuxText, text, wuxHintText, hint, wuxCallbackCode, WUXSelectEvent::Code,
                          wuxCallbackFunction, callback, wuxCallbackData, data, wuxEnd);
}

// Yields an empty string instead of null when the source is no WUXElement or has no name, so
// callers can hand the result straight to strcmp; it then matches no button.
const char* ElementName(XOMEvent* event) {
  auto* element = dynamic_cast<WUXElement*>(event->GetSource());
  return element && element->GetName() ? element->GetName() : "";
}

// Deletion waits for the dispatcher's next round: the panel may be inside
// one of its own callbacks.
void RetireWindow(WUXWindow* window, XOMEvObject* panel) {
  if (!window) return;
  // Two passes are needed because a panel is registered in two ways: Button passes it as callback
  // data, whereas the geometry and close callbacks carry it as target.
  window->RemoveCallback(-1, nullptr, EvAny, nullptr, panel);
  window->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
  if (window->IsShowing()) window->Popdown();
  window->RequestDeferredDelete();
}

}  // namespace

// ------------------------------------------------------------ graph panel

TYRNProfileGraphPanel* TYRNProfileGraphPanel::Open(TYRNObject* layer) {
  if (!layer) return nullptr;
  // The name looked up here must stay the one the constructor passes to TYRNObject, or every call
  // would build another panel for the same layer.
  auto* panel = dynamic_cast<TYRNProfileGraphPanel*>(layer->GetNamedChild("TYRNProfileGraphPanel"));
  if (!panel) panel = new TYRNProfileGraphPanel(layer);
  panel->Show();
  return panel;
}

// Order matters: the mensuration area attaches its top to the graph, Mensuration subscribes to the
// graph, and Hook comes last because it uses both graph and mensuration.
TYRNProfileGraphPanel::TYRNProfileGraphPanel(TYRNObject* owner)
    : TYRNObject(owner, "TYRNProfileGraphPanel"), layer(owner) {
  RegisterOnce("TYRNProfileGraphPanel");
  SetSerializable(0);
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "ProfileW", wuxTitle, "@Profile-Graph:Profile Graph", wuxEnd);
  graph = new YXTProfileGraph(layer, window, "ProfileGraph",
                              WUXResList(wuxKeyFromList, wuxXSize, 450, wuxYSize, 300, wuxEnd));
  Button(window, "CloseB", "@@Close", "@ClosePanel:Close Panel", ButtonCB, this);
  Button(window, "ShowAllB", "@ShowAll:Show All", "@Profile-Graph-ShowAllHint:Zoom Profile To Full View", ButtonCB,
         this);
  Button(window, "GraphControlsB", "@GraphControlsLLL:Graph Controls...", "@OpenGraphControls:Open Graph Controls",
         ButtonCB, this);
  Button(window, "HelpB", "@@Help", "@Profile-Graph-HelpHint:Help For Profile Graph", ButtonCB, this);
  mensurationArea = new WUXArea(window, "MensurationA", wuxTitle, "@Profile-Graph-MensurationBars:Mensuration Bars",
                                wuxTopAttach, graph, wuxEnd);
  // The position in this table is also the index into readouts, which ShowMensuration fills by
  // number, with the differences at 2 and 5. Reordering the heads requires the same change there.
  static const char* const kHeads[6][2] = {
      {"XBar1L", "@Profile-Graph-LeftBarX:Left Bar X:"},      {"XBar2L", "@Profile-Graph-RightBarX:Right Bar X:"},
      {"XDiffL", "@Profile-Graph-DifferenceX:Difference X:"}, {"YBar1L", "@Profile-Graph-LeftBarY:Left Bar Y:"},
      {"YBar2L", "@Profile-Graph-RightBarY:Right Bar Y:"},    {"YDiffL", "@Profile-Graph-DifferenceY:Difference Y:"}};
  // Readout order: left x, right x, x difference, then the same for y.
  WUXResList grid;
  for (int i = 0; i < 6; ++i) {
    auto* head = new WUXLabel(mensurationArea, kHeads[i][0], wuxText, kHeads[i][1], wuxEnd);
    std::string dataName = kHeads[i][0];
    // Puts Data before the final L to name the value label after its heading, so XBar1L gives
    // XBar1DataL.
    dataName.insert(dataName.size() - 1, "Data");
    readouts[i] = new WUXLabel(mensurationArea, dataName.c_str(), wuxText, "012345789", wuxEnd);
    grid.AddPtr(wuxElement, head);
    grid.AddPtr(wuxElement, readouts[i]);
  }
  WUXArrangeGrid(WUXOHorizontal, 6, 0, 0, grid);
  window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, this, nullptr);
  window->AddCallback(WUXCloseRequestEvent::Code, CloseCB, EvImmediate, this, nullptr);
  mensuration = new Mensuration(graph, layer);
  Hook();
}

// The measuring bars go before the window because Mensuration's destructor still removes its
// callbacks from the graph, which was created inside that window. Unhook precedes both, so neither
// calls back into a half destroyed panel.
TYRNProfileGraphPanel::~TYRNProfileGraphPanel() {
  Unhook();
  delete mensuration;
  mensuration = nullptr;
  RetireWindow(window, this);
}

void TYRNProfileGraphPanel::Hook() {
  graph->AddCallback(ARELayerRemovedEvent::Code, CloseCB, EvImmediate, this, nullptr);
  mensuration->AddCallback(WRecomputeEvent::Code, RecomputeCB, EvNormal, this, nullptr);
  // Sent after the callback is in place, so the readouts are filled once at the start instead of
  // keeping their initial text until the bars are next drawn.
  mensuration->SendEvent(new WRecomputeEvent(mensuration));
  graph->EnablePopupControl(3, 0);
}

void TYRNProfileGraphPanel::Unhook() {
  if (graph) graph->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (mensuration) mensuration->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void TYRNProfileGraphPanel::Show() {
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The extra geometry event runs SizeRule on each opening, so graph and readouts are laid out
  // without waiting for the user to resize the window.
  window->SendEvent(new WUXGeometryEvent(window));
}

// Should DestroyNow set off events that lead back here, the flag makes the second request return
// at once. Nothing follows the call because the panel may no longer exist.
void TYRNProfileGraphPanel::Close() {
  if (closing) return;
  closing = 1;
  DestroyNow();
}

void TYRNProfileGraphPanel::CloseCB(XOMEvent* event) {
  static_cast<TYRNProfileGraphPanel*>(event->GetTarget())->Close();
}

void TYRNProfileGraphPanel::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<TYRNProfileGraphPanel*>(event->GetUserData());
  const char* name = ElementName(event);
  if (!std::strcmp(name, "CloseB"))
    self->Close();
  else if (!std::strcmp(name, "ShowAllB"))
    self->graph->ViewAll();
  else if (!std::strcmp(name, "GraphControlsB"))
    self->graph->OpenGraphControls(0);
  else if (!std::strcmp(name, "HelpB"))
    YXTShowHelp("Vezide_Rozezi|Profile_Graph");
}

void TYRNProfileGraphPanel::GeometryCB(XOMEvent* event) {
  static_cast<TYRNProfileGraphPanel*>(event->GetTarget())->SizeRule();
}

// Enforces a graph at least 300 high in a window at least 450 wide. A window that is too small is
// only enlarged here; graph and readouts are laid out on a later call, when the size suffices.
void TYRNProfileGraphPanel::SizeRule() {
  const int areaHeight = mensurationArea->GetYSize();
  int w = window->GetClientXSize();
  const int h = window->GetClientYSize() - areaHeight;
  const bool raised = w < 450;
  if (raised) w = 450;
  if (h < 300) {
    // Adds the margins to the wanted 300, so the next pass leaves exactly that for the graph: with
    // a readout area 60 high the client region becomes 368, and 368 - 8 - 60 is 300.
    window->ResizeClientRegion(w, areaHeight + 2 * kSpacing + 300);
  } else if (raised) {
    window->ResizeClientRegion(450, window->GetClientYSize());
  } else {
    graph->Resize(w - 2 * kSpacing, window->GetClientYSize() - 2 * kSpacing - areaHeight);
    // Follows the resize because it reads the graph's new height to place the readouts just below
    // it.
    mensurationArea->Move(mensurationArea->GetXOff(), graph->GetYOff() + graph->GetYSize() + kSpacing);
  }
}

void TYRNProfileGraphPanel::RecomputeCB(XOMEvent* event) {
  static_cast<TYRNProfileGraphPanel*>(event->GetTarget())->ShowMensuration();
}

// Assigns left and right by position and not by marker number, since either marker can be dragged
// past the other. With marker 1 at 12 and marker 2 at 5, left shows 5, right 12 and the x
// difference 7.
void TYRNProfileGraphPanel::ShowMensuration() {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Fails when there is no current channel or it is hidden. The positions are then blanked and the
  // differences show 0, so no values of an earlier channel stay visible.
  if (!mensuration->GetMarkerValues(&x1, &y1, &x2, &y2)) {
    for (int i : {0, 1, 3, 4}) readouts[i]->SetText("", 0);
    readouts[2]->SetText("0", 0);
    readouts[5]->SetText("0", 0);
    return;
  }
  const bool firstLeft = x1 < x2;
  const double values[6] = {firstLeft ? x1 : x2, firstLeft ? x2 : x1, (firstLeft ? x2 : x1) - (firstLeft ? x1 : x2),
                            firstLeft ? y1 : y2, firstLeft ? y2 : y1, y2 - y1};
  for (int i = 0; i < 6; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", values[i]);
    readouts[i]->SetText(text, 0);
  }
}

// ------------------------------------------------------------ table panel

TYRNProfileTablePanel* TYRNProfileTablePanel::Open(TYRNObject* layer) {
  if (!layer) return nullptr;
  auto* panel = dynamic_cast<TYRNProfileTablePanel*>(layer->GetNamedChild("TYRNProfileTablePanel"));
  if (!panel) panel = new TYRNProfileTablePanel(layer);
  panel->Show();
  return panel;
}

TYRNProfileTablePanel::TYRNProfileTablePanel(TYRNObject* owner)
    : TYRNObject(owner, "TYRNProfileTablePanel"), layer(owner) {
  RegisterOnce("TYRNProfileTablePanel");
  SetSerializable(0);
  window =
      new WUXWindow(WUXDisplay::GetDefaultDisplay(), "SampleTableW", wuxTitle, "@Profile-Table:Profile Table", wuxEnd);
  table =
      new YXTProfileTable(layer, window, "SampleTBL", WUXResList(wuxKeyFromList, wuxXSize, 300, wuxYSize, 300, wuxEnd));
  Button(window, "CloseB", "@@Close", "@Profile-Table-CloseHint:Close Profile Windows", ButtonCB, this);
  Button(window, "GraphB", "@Profile-Table-Graph:Graph...", "@Profile-Table-GraphHint:Open Profile Graph", ButtonCB,
         this);
  Button(window, "StatsB", "@Profile-Table-Statistics:Statistics...",
         "@Profile-Table-StatisticsHint:Open Profile Statistics", ButtonCB, this);
  Button(window, "SaveDataB", "@@Save...", "@Profile-Table-SaveDataHint:Save Table to Disk", ButtonCB, this);
  Button(window, "OptionsB", "@@Options...", "@Profile-Table-OptionsHint:Open Profile Options", ButtonCB, this);
  Button(window, "HelpB", "@@Help", "@Profile-Table-HelpHint:Help For Profile Table", ButtonCB, this);
  window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, this, nullptr);
  window->AddCallback(WUXCloseRequestEvent::Code, CloseCB, EvImmediate, this, nullptr);
  Hook();
}

TYRNProfileTablePanel::~TYRNProfileTablePanel() {
  Unhook();
  // The selector is a window of its own whose callbacks target this panel, so one still open has
  // to be detached and discarded here. After a popdown SelectorDownCB has already cleared the
  // pointer.
  if (saveSelector) {
    saveSelector->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    saveSelector->RequestDeferredDelete();
  }
  RetireWindow(window, this);
}

// Covers both the table's own destruction and the layer-removed event it passes on from the
// database. Either one leads to Close, which does not call Release as CloseAll does.
void TYRNProfileTablePanel::Hook() {
  table->AddCallback(WObjectDestroyEvent::Code, TableGoneCB, EvImmediate, this, nullptr);
  table->AddCallback(ARELayerRemovedEvent::Code, TableGoneCB, EvUrgent, this, nullptr);
}

void TYRNProfileTablePanel::Unhook() {
  if (table) table->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void TYRNProfileTablePanel::Show() {
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  window->SendEvent(new WUXGeometryEvent(window));
}

void TYRNProfileTablePanel::Close() {
  if (closing) return;
  closing = 1;
  DestroyNow();
}

// Ends the profile and not just this window, so both the Close button and the window's close
// request lead here. Closing the graph panel, by contrast, destroys that panel alone.
void TYRNProfileTablePanel::CloseAll() {
  if (!layer || !layer->GetNamedChild("TYRNProfileDB")) return;
  // Release can make the database announce its end, which the table may pass on to TableGoneCB;
  // without Unhook that would destroy this panel while CloseAll is still running on it.
  Unhook();
  TYRNProfileDB::Release(layer);
  // The release may have taken the database, and with it the graph's
  // closing; this panel goes in any case.
  if (!closing) {
    closing = 1;
    Destroy();
  }
}

void TYRNProfileTablePanel::CloseCB(XOMEvent* event) {
  static_cast<TYRNProfileTablePanel*>(event->GetTarget())->CloseAll();
}

void TYRNProfileTablePanel::TableGoneCB(XOMEvent* event) {
  static_cast<TYRNProfileTablePanel*>(event->GetTarget())->Close();
}

void TYRNProfileTablePanel::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<TYRNProfileTablePanel*>(event->GetUserData());
  const char* name = ElementName(event);
  if (!std::strcmp(name, "CloseB")) {
    self->CloseAll();
  } else if (!std::strcmp(name, "GraphB")) {
    TYRNProfileGraphPanel::Open(self->layer);
  } else if (!std::strcmp(name, "StatsB")) {
    OpenProfileStats(self->layer);
  } else if (!std::strcmp(name, "OptionsB")) {
    OpenProfileOptions(self->layer);
  } else if (!std::strcmp(name, "HelpB")) {
    YXTShowHelp("Vezide_Rozezi|Profile_Table");
  } else if (!std::strcmp(name, "SaveDataB")) {
    // The selector is built on demand and kept only until it pops down, so a second click while it
    // is open pops up the same one and adds no second pair of callbacks.
    if (!self->saveSelector) {
      self->saveSelector =
          new WUXFileSelector(WUXDisplay::GetDefaultDisplay(), "SaveFS", wuxTitle, "Save Table", wuxFileMask, "*.txt",
                              wuxFileSelectorType, int(WUXFileSelectorSave), wuxEnd);
      self->saveSelector->AddCallback(WUXSelectEvent::Code, SaveCB, EvImmediate, self, nullptr);
      self->saveSelector->AddCallback(WUXPopdownEvent::Code, SelectorDownCB, EvImmediate, self, nullptr);
    }
    self->saveSelector->Popup(0, static_cast<const WUXArray*>(nullptr));
  }
}

void TYRNProfileTablePanel::SaveCB(XOMEvent* event) {
  auto* self = static_cast<TYRNProfileTablePanel*>(event->GetTarget());
  self->SaveChosen(self->saveSelector ? self->saveSelector->GetText() : "");
}

void TYRNProfileTablePanel::SaveChosen(const char* name) {
  if (!name || !*name) {
    PopupMessage("Nothing saved; No file name specified.", nullptr);
    return;
  }
  table->SaveTable(name);
}

// Runs inside one of the selector's own callbacks, hence the deferred delete. Clearing the pointer
// lets the next Save click build a new selector and tells the destructor there is nothing left to
// discard.
void TYRNProfileTablePanel::SelectorDownCB(XOMEvent* event) {
  auto* self = static_cast<TYRNProfileTablePanel*>(event->GetTarget());
  if (!self->saveSelector) return;
  self->saveSelector->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  self->saveSelector->RequestDeferredDelete();
  self->saveSelector = nullptr;
}

void TYRNProfileTablePanel::GeometryCB(XOMEvent* event) {
  static_cast<TYRNProfileTablePanel*>(event->GetTarget())->SizeRule();
}

// As in the graph panel, an undersized window is only enlarged and the contents are fitted once
// the size suffices. A window of 300 by 150 becomes 375 by 200 in one step.
void TYRNProfileTablePanel::SizeRule() {
  int w = window->GetXSize();
  const int h = window->GetYSize();
  const bool raised = w < 375;
  if (raised) w = 375;
  if (h < 200)
    window->Resize(w, 200);
  else if (raised)
    window->Resize(375, h);
  else
    table->Resize(window->GetClientXSize(), window->GetClientYSize());
}

// ------------------------------------------------------------ options and statistics

namespace {

// The options or statistics of one profile: a table of one row per
// channel, a close and a help button, following the database.
class ProfileChannelPanel : public TYRNObject {
 public:
  // A missing database is allowed and gives a table with no rows. Cell is pure virtual, so no
  // fetch may be delivered until the derived constructor has finished; the window is popped up
  // only afterwards, by OpenChannelPanel.
  ProfileChannelPanel(TYRNObject* owner, const char* className, const char* windowName, const char* title,
                      const char* tableName, int columns, const char* helpHint, const char* topic)
      : TYRNObject(owner, className), owner(owner), topic(topic) {
    RegisterOnce(className);
    SetSerializable(0);
    db = AcquireProfileDB(owner);
    window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), windowName, wuxTitle, title, wuxEnd);
    table = new YXTTable(window, tableName, wuxEnd);
    table->SetSize(columns, db ? db->GetChannelCount() : 0);
    table->AddCallback(YXTTableDataFetchEvent::Code, FetchCB, EvImmediate, this, nullptr);
    Button(window, "CloseB", "@@Close", "@ClosePanel:Close Panel", ButtonCB, this);
    Button(window, "HelpB", "@@Help", helpHint, ButtonCB, this);
    window->AddCallback(WUXCloseRequestEvent::Code, CloseCB, EvImmediate, this, nullptr);
    if (db) {
      db->AddCallback(WObjectDestroyEvent::Code, DatabaseCB, EvImmediate, this, nullptr);
      db->AddCallback(ARELayerRemovedEvent::Code, DatabaseCB, EvImmediate, this, nullptr);
      db->AddCallback(WDBChangeEvent::Code, DatabaseCB, EvNormal, this, nullptr);
    }
  }
  // By now the derived part is gone, so the fetch callback is removed first: a late fetch would
  // call the pure virtual Cell. The database is released only if still held, since DatabaseCB
  // clears the pointer when it goes away by itself.
  ~ProfileChannelPanel() override {
    if (table) table->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (db) {
      db->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
      db = nullptr;
      ReleaseProfileDB(owner);
    }
    RetireWindow(window, this);
  }
  void Popup() { window->Popup(0, static_cast<const WUXArray*>(nullptr)); }
  YXTTable* GetTable() const { return table; }

 protected:
  // Gives the text of one cell, where a negative row asks for a column heading and a negative
  // column for a row heading. FetchCB calls it only while db is set, so overrides use db
  // unchecked.
  virtual std::string Cell(int column, int row) const = 0;
  // Translates the row through the database's order and counts from 1: with the order 2, 0, 1, row
  // 0 is headed 3. Rows past the end of the order use their own number. Callers must rule out a
  // negative row first.
  std::string RowHead(int row) const {
    const int number =
        db && row < static_cast<int>(db->GetOrder().size()) ? db->GetOrder()[static_cast<size_t>(row)] + 1 : row + 1;
    return std::string(NLSLookup("@@Channel")) + " " + std::to_string(number);
  }
  void Close() {
    if (closing) return;
    closing = 1;
    DestroyNow();
  }
  static void FetchCB(XOMEvent* event) {
    auto* self = static_cast<ProfileChannelPanel*>(event->GetTarget());
    auto* fetch = static_cast<YXTDataFetchEvent*>(event);
    for (int row = fetch->firstRow; row <= fetch->lastRow; ++row)
      for (int column = fetch->firstColumn; column <= fetch->lastColumn; ++column) {
        const std::string text = self->db ? self->Cell(column, row) : std::string();
        self->table->SetCellValues(column, row, wuxText, text.c_str(), wuxEnd);
      }
  }
  static void CloseCB(XOMEvent* event) { static_cast<ProfileChannelPanel*>(event->GetTarget())->Close(); }
  static void ButtonCB(XOMEvent* event) {
    auto* self = static_cast<ProfileChannelPanel*>(event->GetUserData());
    const char* name = ElementName(event);
    if (!std::strcmp(name, "CloseB"))
      self->Close();
    else if (!std::strcmp(name, "HelpB"))
      YXTShowHelp(self->topic);
  }
  // A change event resizes the table, since the channel count may differ, and redraws it. The
  // other two events mean the database is leaving, and they end the panel.
  static void DatabaseCB(XOMEvent* event) {
    auto* self = static_cast<ProfileChannelPanel*>(event->GetTarget());
    if (event->GetCode() == WDBChangeEvent::Code) {
      if (self->db) self->table->SetSize(self->table->GetColumns(), self->db->GetChannelCount());
      self->table->Draw(0);
      return;
    }
    // Gone or leaving: nothing of the database is touched after this.
    if (self->db) self->db->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
    // Cleared before Close so the destructor skips ReleaseProfileDB for a database that is already
    // going.
    self->db = nullptr;
    if (event->GetCode() == ARELayerRemovedEvent::Code) self->SendEvent(new ARELayerRemovedEvent(self));
    self->Close();
  }

  TYRNObject* owner = nullptr;
  TYRNProfileDB* db = nullptr;
  WUXWindow* window = nullptr;
  YXTTable* table = nullptr;
  const char* topic = nullptr;
  int closing = 0;
};

class TYRNProfileStatsPanel : public ProfileChannelPanel {
 public:
  explicit TYRNProfileStatsPanel(TYRNObject* owner)
      : ProfileChannelPanel(owner, "TYRNProfileStatsPanel", "SampleStatsW", "@Profile-Statistics:Profile Statistics",
                            "StatsTBL", 4, "@Profile-Stats-HelpHint:Help For Profile Statistics",
                            "Vezide_Rozezi|Profile_Statistics") {}
  const char* GetClassName() const override { return "TYRNProfileStatsPanel"; }

 protected:
  // The values stand in the order of kHeads, so a new statistic needs a place in both and a larger
  // column count in the constructor. A channel without values stays blank.
  std::string Cell(int column, int row) const override {
    static const char* const kHeads[] = {"@Profile-Stats-Min:Sample Min", "@Profile-Stats-Max:Sample Max",
                                         "@Profile-Stats-SampleAvg:Sample Avg", "@WeightedAvg:Weighted Avg"};
    if (row < 0) return column >= 0 && column < 4 ? NLSLookup(kHeads[column]) : "";
    if (column < 0) return RowHead(row);
    ProfileChannelRecord* record = db->GetChannelRecord(row);
    if (!record || record->values.empty()) return "";
    const double values[4] = {db->GetChannelMinimum(row), db->GetChannelMaximum(row), db->GetChannelMean(row),
                              db->GetChannelLineIntegral(row)};
    char text[64];
    std::snprintf(text, sizeof text, "%f", values[column]);
    return text;
  }
};

class TYRNProfileOptionsPanel : public ProfileChannelPanel {
 public:
  explicit TYRNProfileOptionsPanel(TYRNObject* owner)
      : ProfileChannelPanel(owner, "TYRNProfileOptionsPanel", "SampleOptionsW", "@Profile-Options:Profile Options",
                            "OptionsTBL", 3, "@Profile-Options-HelpHint:Help For Profile Options",
                            "Vezide_Rozezi|Profile_Options") {
    // The base destructor removes this callback too, as it clears the table's registrations that
    // have this object as target.
    table->AddCallback(WUXButtonReleaseEvent::Code, ClickCB, EvImmediate, this, nullptr);
  }
  const char* GetClassName() const override { return "TYRNProfileOptionsPanel"; }
  // A click of button 1 on a cell: the shown flag or the current channel.
  void Toggle(int column, int row) {
    // Clicks on the headings arrive with a negative row and change nothing.
    if (!db || row < 0 || row >= db->GetChannelCount()) return;
    if (column == 1) db->SetChannelShown(row, !db->IsChannelShown(row));
    // Choosing the channel that is already current sets -1, meaning none, and the measuring bars
    // are then no longer drawn.
    if (column == 2) db->SetCurrentChannel(db->GetCurrentChannel() == row ? -1 : row);
    table->Draw(0);
  }

 protected:
  std::string Cell(int column, int row) const override {
    static const char* const kHeads[] = {"@@Color", "@@Visible", "@Profile-Options-CurChanel:Current\nChannel"};
    if (row < 0) return column >= 0 && column < 3 ? NLSLookup(kHeads[column]) : "";
    if (column < 0) return RowHead(row);
    if (column == 1) return db->IsChannelShown(row) ? "Visible" : "";
    if (column == 2) return db->GetCurrentChannel() == row ? "TRUE" : "";
    const ProfileChannelRecord* record = db->GetChannelRecord(row);
    char text[32] = "";
    if (record)
      std::snprintf(text, sizeof text, "%d,%d,%d", record->colour.GetRed(), record->colour.GetGreen(),
                    record->colour.GetBlue());
    return text;
  }

 private:
  // A release outside the cells makes ScreenToCell fail and is dropped here, as are buttons other
  // than the first.
  static void ClickCB(XOMEvent* event) {
    auto* self = static_cast<TYRNProfileOptionsPanel*>(event->GetTarget());
    auto* button = dynamic_cast<WUXButtonEvent*>(event);
    int column = -1, row = -1;
    if (!button || button->GetButton() != 1 || !self->table->ScreenToCell(event, &column, &row)) return;
    self->Toggle(column, row);
  }
};

// className must equal the name that Panel's constructor gives to ProfileChannelPanel; with a
// different one the lookup would miss and each call would add another panel.
template <class Panel>
TYRNObject* OpenChannelPanel(TYRNObject* owner, const char* className) {
  if (!owner) return nullptr;
  auto* panel = dynamic_cast<Panel*>(owner->GetNamedChild(className));
  if (!panel) panel = new Panel(owner);
  panel->Popup();
  return panel;
}

}  // namespace

TYRNObject* OpenProfileOptions(TYRNObject* owner) {
  return OpenChannelPanel<TYRNProfileOptionsPanel>(owner, "TYRNProfileOptionsPanel");
}

TYRNObject* OpenProfileStats(TYRNObject* owner) {
  return OpenChannelPanel<TYRNProfileStatsPanel>(owner, "TYRNProfileStatsPanel");
}

void TYRNOpenProfile(TYRNObject* layer) {
  auto* mapLayer = dynamic_cast<TYRNMapLayer*>(layer);
  if (!mapLayer) return;
  // Comes first because the windows fetch the database through AcquireProfileDB while being built
  // and stay empty when they get none.
  TYRNProfileDB::GetOrCreate(mapLayer);
  TYRNProfileTablePanel::Open(mapLayer);
  TYRNProfileGraphPanel::Open(mapLayer);
}
