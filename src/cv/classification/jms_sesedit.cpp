// The session panel's channel table, with its clicks and the crosses on channels that cannot be inputs, its
// check and acceptance, and the building of the meta layer and map layers before the next editor opens.
#include "cv/classification/jms_sesedit.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/cellpainters.h"
#include "cv/classification/classlist.h"
#include "cv/classification/session.h"
#include "cv/classification/sessionselect.h"
#include "cv/classification/trainp.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/win/wincontrols.h"
#include "wux/window.h"
#include "wux/yxt/yxtcell.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// Lets the user pick, for each channel of a session's file, whether it is an input, a display
// colour, the result or the training channel, and turns an accepted choice into map layers. The
// popup event copies the session's state into rows; table clicks alter the rows, not the session,
// and the table fetches its cells from them. Accept checks the rows, replaces an existing meta
// layer, writes the rows to the session and builds the map, possibly finishing later when a new
// map area arrives. Opening the next panel then pops this one down, which destroys it.
TYRNSessionEditPanel* gPanel = nullptr;
// Null until TYRNSetClassifyPanelOpener is called; without it, accepting an unsupervised session
// just closes the panel.
TYRNClassifyPanelOpener gClassifyOpener = nullptr;

const XOMColor kSesEditBlue(0, 0, 255), kSesEditGreen(0, 255, 0), kSesEditRed(255, 0, 0), kSesEditBlack(0, 0, 0);
const XOMColor kSesEditOrange(255, 155, 0), kSesEditMagenta(255, 0, 255);

enum Button { kSesEditAccept, kSesEditReset, kSesEditCancel, kSesEditSessions, kSesEditHelp, kSesEditAddLayer };

// The cross on a channel that cannot be an input: the training channel's
// orange, the result channel's magenta, one line of each on a channel
// that is both.
void CrossPainter(WUXDrawContext* context, int, int, const XOMRect* content, YXTCell_t* cell, int) {
  if (!context || !content || !cell) return;
  // The user data is the number itself, not an address: FetchCB stores 1 for training, 2 for
  // result and 3 for both. With 3 the first line is orange and the second magenta; with 1 or 2
  // both lines get the same colour, because second falls back to first.
  const int kind = static_cast<int>(reinterpret_cast<intptr_t>(cell->userData));
  const XOMColor& first = kind & 1 ? kSesEditOrange : kSesEditMagenta;
  const XOMColor& second = kind & 2 ? kSesEditMagenta : first;
  // The end points are the last pixels inside the content: x 10 with width 20 ends at 29.
  const int x0 = content->x, y0 = content->y, x1 = content->x + content->width - 1,
            y1 = content->y + content->height - 1;
  context->Change(wuxDrawColor, &first, wuxLineWidth, 2, wuxDrawFunction, WUXDrawCopy, wuxEnd);
  context->DrawLine(x0, y0, x1, y1);
  context->Change(wuxDrawColor, &second, wuxEnd);
  context->DrawLine(x0, y1, x1, y0);
  // The width goes back to 1 so that later drawing with the same context is not thickened.
  context->Change(wuxLineWidth, 1, wuxEnd);
}

}  // namespace

// Builds a new list with text in front and destroys the one passed in, so callers must go on with
// the returned list. Starting from null, adding "Result Channel" and then "RGB Slot" gives RGB
// Slot, Result Channel.
StringList PrependName(StringList list, const char* text) {
  StringList made = AddStringToList(nullptr, text ? text : "");
  for (char** s = list; s && *s; ++s) made = AddStringToList(made, *s);
  DestroyStringList(list);
  return made;
}

void TYRNSetClassifyPanelOpener(TYRNClassifyPanelOpener opener) { gClassifyOpener = opener; }

namespace {

// The session is chosen in the selection window first: from a file entry
// among all the file's sessions, from a layer among those of its file.
void SelectSession(TYRNObject* layerOrFile, int supervised) {
  // An object that is neither a file entry nor a raster layer opens nothing, and neither does a
  // file entry for which no TYRNFile is found.
  if (auto* entry = dynamic_cast<FMGDBFile*>(layerOrFile)) {
    FILE* fp = entry->GetGDBFile();
    if (TYRNFile* file = fp ? fp2TYRNFile(fp) : nullptr) TYRNSessionSelectPanel::Open(file, nullptr, supervised);
  } else if (auto* layer = dynamic_cast<TYRNRasterLayer*>(layerOrFile)) {
    TYRNSessionSelectPanel::Open(nullptr, layer, supervised);
  }
}

}  // namespace

// Adds the session chooser without losing hooks set earlier: the current table is copied into a
// static one, which outlives this call, and a selectSession already there is kept. When the static
// table is the current one, there is nothing to copy.
void TYRNInstallSessionEditHooks() {
  static TYRNClassificationHooks hooks{};
  if (const TYRNClassificationHooks* current = TYRNGetClassificationHooks(); current != &hooks) hooks = *current;
  if (!hooks.selectSession) hooks.selectSession = SelectSession;
  TYRNSetClassificationHooks(&hooks);
}

// ---------------------------------------------------------------- the panel

void TYRNSessionEditPanel::Open(TYRNSession* session, int supervised) {
  // While a panel exists, both arguments go unused: the popup event shows that panel again, and
  // its handler reads the state anew from the session the panel already holds.
  if (!gPanel) gPanel = new TYRNSessionEditPanel(session, supervised);
  gPanel->SendEvent(new WPopupEvent(gPanel));
}

TYRNSessionEditPanel* TYRNSessionEditPanel::GetPanel() { return gPanel; }

// Building comes first, but filling and showing wait for the popup event that Open sends. The
// callbacks name this panel as their target, which lets the destructor take them off with one call
// per object.
TYRNSessionEditPanel::TYRNSessionEditPanel(TYRNSession* s, int super)
    : TYRNObject(nullptr, "TYRNSessionEdit"), session(s), supervised(super) {
  static bool registered = false;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNSessionEditPanel", "TYRNObject", nullptr);
    registered = true;
  }
  if (session && session->GetFile()) fileObject = fp2TYRNFile(session->GetFile());
  Build();
  if (session) WatchMetaLayer(session->GetClassMetaLayer());
  if (fileObject) fileObject->AddCallback(JDataMappingEvent::Code, FileModifiedCB, EvUrgent, this, nullptr);
  if (session) session->AddCallback(WObjectDestroyEvent::Code, SessionGoneCB, EvImmediate, this, nullptr);
  AddCallback(WPopupEvent::Code, PanelEventCB, EvUrgent, this, nullptr);
  AddCallback(WPopdownEvent::Code, PanelEventCB, EvLow, this, nullptr);
}

TYRNSessionEditPanel::~TYRNSessionEditPanel() {
  // Another panel may be the current one by now, since the Sessions button gives up gPanel before
  // this panel is destroyed.
  if (gPanel == this) gPanel = nullptr;
  // The watched objects can outlive the panel, so callbacks aimed at it must come off first. The
  // window is already null here when CloseAndDestroy has run.
  if (fileObject) fileObject->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (metaLayer) metaLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (waitingMap) waitingMap->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (session) session->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->DestroyNow();
  }
}

// Moves the destroy watch from the former meta layer to the given one; null just stops watching.
// The watch matters because PanelEventCB takes the destroy event as an order to close the panel.
void TYRNSessionEditPanel::WatchMetaLayer(TYRNObject* meta) {
  if (metaLayer) metaLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  metaLayer = meta;
  if (metaLayer) metaLayer->AddCallback(WObjectDestroyEvent::Code, PanelEventCB, EvImmediate, this, nullptr);
}

void TYRNSessionEditPanel::Build() {
  TKVApp* app = GetTKVApp();
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  // Without a display nothing is built, which is why other methods test window, table and buttons
  // before use.
  if (!display) return;
  window = new WUXWindow(display, "SesEditW", wuxTitle, "@ms_sesedit:Session Configuration", wuxEnd);
  auto button = [this](const char* name, const char* text, const char* hint, int which) {
    void* data = reinterpret_cast<void*>(intptr_t(which));
    // A button without a hint leaves the hint resource out of the argument list, so no null text
    // is passed for it.
    if (!hint)
      return window->AddActionButton(name, wuxText, text, wuxCallbackCode, int(WUXSelectEvent::Code),
                                     wuxCallbackFunction, ButtonCB, wuxCallbackTarget, this, wuxCallbackData, data,
                                     wuxEnd);
    return window->AddActionButton(name, wuxText, text, wuxHintText, hint, wuxCallbackCode, int(WUXSelectEvent::Code),
                                   wuxCallbackFunction, ButtonCB, wuxCallbackTarget, this, wuxCallbackData, data,
                                   wuxEnd);
  };
  acceptButton = button("AcceptB", "@@Accept", nullptr, kSesEditAccept);
  resetButton = button("ResetB", "@@Reset", "@ms_seResetHint:Reset configuration", kSesEditReset);
  button("CancelB", "@@Cancel", nullptr, kSesEditCancel);
  button("SessionB", "@ms_se:Sessions...", "@ms_sesesHint:Choose different session", kSesEditSessions);
  button("SelectHelpB", "@@Help", nullptr, kSesEditHelp);
  auto* label = new WUXLabel(window, "SesEditDescL", wuxText, "@DescriptionL:Description:", wuxEnd);
  descriptionField = new WUXTextField(window, "SesEditTextF", wuxWidthInChars, 80, wuxLeftAttach, label, wuxEnd);
  descriptionField->AddCallback(WUXValueChangedEvent::Code, DescriptionCB, EvImmediate, this, nullptr);
  auto* add = new WUXButton(window, "AddLayerB", wuxText, "@ms_sesaddlayer:Add Layer...", wuxLeftAttach,
                            descriptionField, wuxEnd);
  add->AddCallback(WUXSelectEvent::Code, ButtonCB, EvUrgent, this, reinterpret_cast<void*>(intptr_t(kSesEditAddLayer)));
  table = new YXTTable(window, "SesEditTable", wuxTopAttach, label, wuxRightStretch, 1, wuxBottomStretch, 1, wuxEnd);
  table->SetDefaultCellValues(wuxIsEditable, 0, wuxEnd);
  table->AddCallback(YXTTableDataFetchEvent::Code, FetchCB, EvImmediate, this, nullptr);
  if (table->GetPixmap())
    table->GetPixmap()->AddCallback(WUXButtonPressEvent::Code, CellClickCB, EvImmediate, this, nullptr);
  window->AddCallback(WUXPopdownEvent::Code, PanelEventCB, EvLow, this, nullptr);
  window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvLow, this, nullptr);
  // The size before the table is laid out is a first lower bound for GeometryCB; the popup raises
  // it to fit the table.
  minimumWidth = window->GetXSize();
  minimumHeight = window->GetYSize();
}

// The supervised flag must be taken over first: BuildRows marks the training channel by it, and
// LayoutTable chooses the number of columns by it.
void TYRNSessionEditPanel::ResetFromSession() {
  if (!session) return;
  supervised = session->IsSupervised();
  if (descriptionField) descriptionField->SetText(session->GetDescription(), 0);
  BuildRows();
  LayoutTable();
}

// Fills rows from the session, which drops clicks not yet accepted, and sets changed back to 0.
// Channel numbers start at 1 and rows at 0, so channel 3 is rows[2].
void TYRNSessionEditPanel::BuildRows() {
  changed = 0;
  rows.clear();
  FILE* fp = session ? session->GetFile() : nullptr;
  const int count = fp ? GDBChanNum(fp) : 0;
  rows.resize(static_cast<size_t>(std::max(count, 0)));
  for (int j = 1; j <= count; ++j) {
    ChannelRow& r = rows[static_cast<size_t>(j - 1)];
    r.training = supervised && j == session->GetTrainingChannel();
    r.input = session->HasInputChannel(j) ? 1 : 0;
    r.result = j == session->GetResultChannel();
    // One byte more than the description size, all zero, so the text is still terminated when a
    // description fills its whole length.
    char text[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBChanDescIO(fp, 0, j, text);
    r.description = text;
  }
  // A null session or file gives count 0 and leaves here, before the session is used.
  if (count == 0) return;
  int visualCount = 0;
  int* visual = session->GetVisualChannels(&visualCount);
  // With fewer than three channels the last one repeats: 2 channels start as 1, 2, 2. Visual
  // channels of the session replace these and repeat in the same way, so a single visual channel 4
  // gives 4, 4, 4.
  int display[3] = {1, std::min(2, count), std::min(3, count)};
  if (visualCount > 0) {
    for (int i = 0; i < 3; ++i) display[i] = visual[std::min(i, visualCount - 1)];
  }
  // The array is handed over to this method, so it is freed here.
  delete[] visual;
  // A channel outside 1 to count is skipped. That colour then stays unset, and IsValid fails until
  // the user picks one.
  auto mark = [&](int channel, int ChannelRow::*flag) {
    if (channel >= 1 && channel <= count) rows[static_cast<size_t>(channel - 1)].*flag = 1;
  };
  mark(display[0], &ChannelRow::red);
  mark(display[1], &ChannelRow::green);
  mark(display[2], &ChannelRow::blue);
}

void TYRNSessionEditPanel::LayoutTable() {
  if (!table) return;
  // Seven columns are input, three colours, training, result and description; without supervision
  // the training column drops out.
  table->SetSize(supervised ? 7 : 6, static_cast<int>(rows.size()));
  WUXPixmap* pixmap = table->GetPixmap();
  auto extent = [pixmap](const char* key, int* height) {
    int w = 0, h = 0;
    // Widths come from the translated headings measured in the table's font, plus a margin of 6.
    // Without a pixmap just the margin is left.
    if (pixmap) WINTextExtent(pixmap, pixmap->GetFont(), NLSLookup(key), &w, &h);
    if (height) *height = h;
    return w + 6;
  };
  int headingHeight = 0;
  table->SetContentWidth(-1, extent("@ms_SEChan:Chan", nullptr));
  table->SetContentWidth(kInputColumn, extent("@ms_SEInput:Input\nChannels", &headingHeight));
  // The three colour columns share one width, the largest of their headings.
  const int colours =
      std::max({extent("@ms_SEVisualRed: \nRed", nullptr), extent("@ms_SEVisualGreen: \nGreen", nullptr),
                extent("@ms_SEVisualBlue: \nBlue", nullptr)});
  for (int c = kRedColumn; c <= kBlueColumn; ++c) table->SetContentWidth(c, colours);
  table->SetContentWidth(GetResultColumn(), extent("@ms_SEOutput-ResChan:Result\nChannel", nullptr));
  if (supervised) table->SetContentWidth(GetTrainingColumn(), extent("@ms_SETrain:Training\nChannel", nullptr));
  int xWidth = 0;
  if (pixmap) WINTextExtent(pixmap, pixmap->GetFont(), "X", &xWidth, nullptr);
  table->SetContentWidth(GetDescriptionColumn(), 80 * std::max(xWidth, 1));
  if (headingHeight > 0) table->SetContentHeight(-1, headingHeight);
  const int rowHeight = std::max(table->GetCellHeight(0), 1);
  // Room is kept for at least 13 channels plus the heading: 4 channels give 14 row heights, 20
  // channels give 21.
  table->Resize(table->GetXSize(), rowHeight * (std::max(static_cast<int>(rows.size()), 13) + 1));
  // A geometry event sent by hand makes GeometryCB bring the window back to its minimum size if it
  // is smaller.
  if (window) window->SendEvent(new WUXGeometryEvent(window));
  table->Draw(1);
}

void TYRNSessionEditPanel::Refresh() {
  UpdateButtons();
  if (table) table->Draw(1);
}

void TYRNSessionEditPanel::UpdateButtons() {
  if (acceptButton) acceptButton->SetSensitive(IsValid());
  if (resetButton) resetButton->SetSensitive(changed);
}

// All three colours and at least one input must be set, and the result channel must not be an
// input; when supervised, the same goes for the training channel. result and training are 0 when
// unset, 1 when good and -1 when the channel is also an input, and later rows keep the -1.
// Training and result may coincide: inputs 1 to 3 with channel 4 as both passes.
int TYRNSessionEditPanel::IsValid() const {
  if (!session || !session->GetFile()) return 0;
  int red = 0, green = 0, blue = 0, input = 0, result = 0, training = 0;
  for (const ChannelRow& r : rows) {
    red |= r.red;
    green |= r.green;
    blue |= r.blue;
    input |= r.input;
    if (r.result) result = r.input ? -1 : (result < 0 ? -1 : 1);
    if (r.training) training = r.input ? -1 : (training < 0 ? -1 : 1);
  }
  if (!red || !green || !blue || !input || result != 1) return 0;
  return supervised ? training == 1 : 1;
}

void TYRNSessionEditPanel::ClickCell(int column, int row) {
  changed = 1;
  const int count = static_cast<int>(rows.size());
  const bool onChannel = row >= 0 && row < count;
  if (column == kInputColumn) {
    // A click on the Input heading switches the whole column. If any channel is an input, all are
    // cleared; otherwise all but the result and training channels are set. With 5 channels,
    // training 4 and result 5, a click on an empty column sets 1, 2 and 3.
    if (row < 0) {
      const bool any = std::any_of(rows.begin(), rows.end(), [](const ChannelRow& r) { return r.input; });
      for (ChannelRow& r : rows) r.input = any ? 0 : !(r.result || (supervised && r.training));
    } else if (onChannel) {
      ChannelRow& r = rows[static_cast<size_t>(row)];
      r.input = !r.input;
      // The result or training channel cannot become an input, so the toggle is undone there.
      if (r.result || (supervised && r.training)) r.input = 0;
    }
  } else if (column >= kRedColumn && column <= kBlueColumn) {
    if (onChannel) {
      // The member pointer picks the flag of the clicked column. Clearing the column before
      // setting one row keeps a single channel per colour, though one channel may carry several
      // colours.
      int ChannelRow::*flag = column == kRedColumn     ? &ChannelRow::red
                              : column == kGreenColumn ? &ChannelRow::green
                                                       : &ChannelRow::blue;
      for (ChannelRow& r : rows) r.*flag = 0;
      rows[static_cast<size_t>(row)].*flag = 1;
    }
  } else if ((supervised && column == GetTrainingColumn()) || column == GetResultColumn()) {
    if (onChannel) {
      // As with the colours, one channel holds the role. It also stops being an input, a
      // combination that IsValid would refuse.
      int ChannelRow::*flag = column == GetResultColumn() ? &ChannelRow::result : &ChannelRow::training;
      for (ChannelRow& r : rows) r.*flag = 0;
      rows[static_cast<size_t>(row)].*flag = 1;
      rows[static_cast<size_t>(row)].input = 0;
    }
  } else {
    changed = 0;
  }
  Refresh();
}

// Reads the rows back from the session. BuildRows clears changed, so the Refresh that follows
// disables the Reset button; the description field is not touched.
void TYRNSessionEditPanel::Reset() {
  BuildRows();
  Refresh();
}

// ---------------------------------------------------------------- accept

void TYRNSessionEditPanel::Accept() {
  // The button can lag behind the state, for instance when the session has gone since the last
  // Refresh, so the check is made again here.
  if (!IsValid()) {
    if (acceptButton) acceptButton->SetSensitive(0);
    return;
  }
  // A session that already has a meta layer loses it and is opened afresh for the same image. The
  // supervised flag and the image are read first, because they are reached through the session and
  // the layers about to go.
  if (TYRNObject* meta = session->GetClassMetaLayer()) {
    const int wasSupervised = session->IsSupervised();
    auto* mapLayer =
        dynamic_cast<TYRNMapLayer*>(TYRNClassMetaMapLayer(meta, wasSupervised ? "Training Channel" : "Result Channel"));
    TYRNMapLayerPort* port = mapLayer ? mapLayer->FindPort("PCTImage") : nullptr;
    auto* image = port ? dynamic_cast<TYRNLayer*>(port->GetObject()) : nullptr;
    // Watching stops before the deletion; otherwise the meta layer's destroy event would reach
    // PanelEventCB and close the panel in the middle of Accept.
    WatchMetaLayer(nullptr);
    const TYRNClassificationHooks* hooks = TYRNGetClassificationHooks();
    if (hooks && hooks->deleteMetaLayer) hooks->deleteMetaLayer(meta);
    if (TYRNSession* fresh = fileObject && image ? TYRNSession::OpenForLayer(fileObject, image) : nullptr) {
      // The former session went with the new one's making.
      session = fresh;
      // The new session needs its own destroy callback, so that SessionGoneCB clears the pointer
      // for it too.
      session->AddCallback(WObjectDestroyEvent::Code, SessionGoneCB, EvImmediate, this, nullptr);
      session->SetSupervised(wasSupervised);
    }
  }
  // SessionGoneCB has set this to null if the session went with its meta layer and no new one was
  // opened.
  if (!session) return;
  if (!session->GetClassList()) session->CreateClassList(nullptr, "|");
  // The session must have its channels before BuildMap, which makes the map layers from them.
  ApplyToSession();
  BuildMap();
}

void TYRNSessionEditPanel::ApplyToSession() {
  TYRNClassInfoList* list = session->GetClassList();
  // Without changes the channels in the session stand and no definition is written; classes are
  // loaded just when the list is missing or empty.
  if (!changed) {
    if (!list || list->GetClassCount() == 0) session->ReloadClasses();
    return;
  }
  int inputsChanged = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int channel = static_cast<int>(i) + 1;
    // The former state must be read before the channel is added or removed. Going from inputs 1,
    // 2, 3 to 1, 2, 4 finds differences at 3 and 4, and the signatures are then invalidated once,
    // further down.
    const int had = session->HasInputChannel(channel) ? 1 : 0;
    if (rows[i].input)
      session->AddInputChannel(channel);
    else
      session->RemoveInputChannel(channel);
    inputsChanged |= had != (rows[i].input ? 1 : 0);
  }
  int red = 0, green = 0, blue = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int channel = static_cast<int>(i) + 1;
    if (supervised && rows[i].training) {
      // The previous number shows whether the training channel really moves. Classes are reloaded
      // for a different channel or an empty list, so keeping the same channel keeps the classes
      // already there.
      const int previous = session->GetTrainingChannel();
      session->SetTrainingChannel(channel);
      list = session->GetClassList();
      if (channel != previous || !list || list->GetClassCount() == 0) session->ReloadClasses();
    }
    if (rows[i].result) session->SetResultChannel(channel);
    if (rows[i].red) red = channel;
    if (rows[i].green) green = channel;
    if (rows[i].blue) blue = channel;
  }
  if (inputsChanged) session->InvalidateSignatures();
  for (int channel : {red, green, blue}) session->AddVisualChannel(channel);
  // Written last, so that the definition can take in the channels set above. It goes with the
  // training channel when supervised, otherwise with the result channel.
  session->WriteDefinition(supervised ? session->GetTrainingChannel() : session->GetResultChannel());
}

void TYRNSessionEditPanel::BuildMap() {
  TKVApp* app = GetTKVApp();
  auto* project = app ? dynamic_cast<TYRNProject*>(app->GetProject(0)) : nullptr;
  // Without a project nothing is built and the panel stays open, with the session already updated.
  if (!project) return;
  TYRNMap* map = nullptr;
  TYRNMapArea* area = nullptr;
  if (!project->GetCurrentMap()) {
    map = new TYRNMap(project, "Classification Map");
    TYRNPaperRect paper{};
    map->GetPaperRect(&paper);
    map->SetPaperSize(paper.x, paper.y, paper.x + paper.width, paper.y + paper.width);
    // waitingMap and the callback must be in place before NewArea: the event may come during that
    // call, and the handler ignores it while waitingMap is null.
    waitingMap = map;
    map->AddCallback(MAPAreaAddedEvent::Code, MapAreaAddedCB, EvLow, this, nullptr);
    map->NewArea(-1, -1);
    return;
  }
  // The active object decides where the layers go. An active map gives its current area, an active
  // area is used itself with its parent as the map, and anything else falls back to the project's
  // current map.
  TYRNObject* active = project->GetActiveObject(nullptr);
  if (auto* activeMap = dynamic_cast<TYRNMap*>(active)) {
    map = activeMap;
    area = map->GetCurrentArea();
  } else if (auto* activeArea = dynamic_cast<TYRNMapArea*>(active)) {
    area = activeArea;
    map = dynamic_cast<TYRNMap*>(area->GetParent());
  } else {
    map = dynamic_cast<TYRNMap*>(project->GetCurrentMap());
    area = map ? map->GetCurrentArea() : nullptr;
  }
  if (!map) return;
  if (!area) {
    // The meta layer is built once, when the new area is there.
    waitingMap = map;
    map->AddCallback(MAPAreaAddedEvent::Code, MapAreaAddedCB, EvLow, this, nullptr);
    map->NewArea(-1, -1);
    return;
  }
  FinishMetaLayer(map, area);
}

// Second half of BuildMap, for a map that had to get an area first. The callback and waitingMap
// are cleared at once, so areas added to the map later do not build the layers again.
void TYRNSessionEditPanel::MapAreaAddedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSessionEditPanel*>(event->GetTarget());
  TYRNMap* map = self->waitingMap;
  if (!map) return;
  map->RemoveCallback(MAPAreaAddedEvent::Code, MapAreaAddedCB, EvAny, self, nullptr);
  self->waitingMap = nullptr;
  TYRNMapArea* area = map->GetCurrentArea();
  if (!area) return;
  TYRNPaperRect paper{};
  map->GetPaperRect(&paper);
  area->SetPaperExtents(paper.x, paper.y, paper.x + paper.width, paper.y + paper.width, 1);
  TKVApp* app = GetTKVApp();
  auto* project = app ? dynamic_cast<TYRNProject*>(app->GetProject(0)) : nullptr;
  if (auto* viewer = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr)
    viewer->ShowArea(map, area);
  // FinishMetaLayer ends by popping the panel down, so self is not used after it. The change event
  // goes out through the local map pointer once the layers are in.
  self->FinishMetaLayer(map, area);
  map->SendEvent(new JMapChangedEvent(map));
}

// Makes the meta layer through the hook, adds the map layers under its name, stores that name in
// the session and opens the next panel. Without the hook meta is null and the fixed name is used.
// The session must not be null here.
void TYRNSessionEditPanel::FinishMetaLayer(TYRNMap* map, TYRNMapArea* area) {
  const TYRNClassificationHooks* hooks = TYRNGetClassificationHooks();
  TYRNObject* meta = hooks && hooks->createMetaLayer
                         ? hooks->createMetaLayer(area, "Classification MetaLayer", supervised, session)
                         : nullptr;
  WatchMetaLayer(nullptr);
  // Set directly, without a watch, because BuildMetaLayers reads the name from metaLayer; the
  // watch starts when the layers are in place.
  metaLayer = meta;
  BuildMetaLayers(map, area);
  session->SetMetaLayerName(meta && meta->GetNameRef() ? meta->GetNameRef() : "Classification MetaLayer");
  WatchMetaLayer(meta);
  OpenFollowUpPanel();
}

// Adds the result, RGB and, when supervised, training layers in that order. Names are put in
// front, so the hook gets them reversed: Training Channel, RGB Slot, Result Channel. A result or
// training channel without a raster layer is left out together with its name, and so is the RGB
// layer when red has none.
void TYRNSessionEditPanel::BuildMetaLayers(TYRNMap* map, TYRNMapArea* area) {
  if (!fileObject || !map || !area) return;
  const char* metaName = metaLayer && metaLayer->GetNameRef() ? metaLayer->GetNameRef() : "Classification MetaLayer";
  auto image = [this](int channel) {
    // Channel numbers below 1 count as unset and give null, which the callers below test.
    return dynamic_cast<TYRNRasterLayer*>(channel >= 1 ? fileObject->GetLayerRef(2, channel) : nullptr);
  };
  StringList names = nullptr;
  if (TYRNRasterLayer* resultImage = image(session->GetResultChannel())) {
    auto* result = new TYRNMapPCTLayer(resultImage);
    result->SetName("Result Channel");
    result->SetDescription("Output");
    // Accept looks for the training and result layers by these same strings, so a changed name
    // must be changed there as well.
    result->SetMetaLayerName(metaName, "Result Channel");
    map->AddLayerToArea(result, area, 0);
    resultImage->GetTileLayerRef();
    session->SetResultMapLayer(result);
    resultMapLayer = result;
    names = PrependName(names, "Result Channel");
  }
  const int red = session->GetVisualChannel(0);
  // An unset green or blue takes the red channel, so visual channels 4, 0, 0 give 4, 4, 4. A
  // channel that is set but has no raster layer falls back to red's image in the constructor call
  // below.
  const int green = session->GetVisualChannel(1) > 0 ? session->GetVisualChannel(1) : red;
  const int blue = session->GetVisualChannel(2) > 0 ? session->GetVisualChannel(2) : red;
  if (image(red)) {
    auto* rgb = new TYRNMapRGBLayer(image(red), image(green) ? image(green) : image(red),
                                    image(blue) ? image(blue) : image(red), 2);
    rgb->SetName("RGB Slot");
    rgb->SetMetaLayerName(metaName, "RGB Slot");
    map->AddLayerToArea(rgb, area, 0);
    names = PrependName(names, "RGB Slot");
  }
  if (supervised)
    if (TYRNRasterLayer* trainingImage = image(session->GetTrainingChannel())) {
      auto* training = new TYRNMapPCTLayer(trainingImage);
      training->SetName("Training Channel");
      training->SetDescription("Training areas");
      training->SetMetaLayerName(metaName, "Training Channel");
      map->AddLayerToArea(training, area, 0);
      const char* zero[] = {"0", nullptr};
      training->SetTransparencyRanges(const_cast<char**>(zero), 1, 1);
      session->SetTrainingLayer(training);
      trainingMapLayer = training;
      names = PrependName(names, "Training Channel");
    }
  const TYRNClassificationHooks* hooks = TYRNGetClassificationHooks();
  // The list stays this method's own and is destroyed right after the hook returns.
  if (metaLayer && hooks && hooks->setChannelNames) hooks->setChannelNames(metaLayer, names);
  DestroyStringList(names);
}

void TYRNSessionEditPanel::OpenFollowUpPanel() {
  // The popdown event comes last, since its handler closes the panel and clears metaLayer, which
  // the next panel is given here.
  if (supervised)
    OpenTrainingPanel(metaLayer, trainingMapLayer, session);
  else if (gClassifyOpener)
    gClassifyOpener(session, metaLayer);
  SendEvent(new WPopdownEvent(this));
}

// ---------------------------------------------------------------- handlers

void TYRNSessionEditPanel::CloseAndDestroy() {
  // Callbacks come off before the window is popped down; otherwise its popdown event would enter
  // PanelEventCB and run this method again. The window's deletion is deferred because this can run
  // inside one of the window's own events.
  if (fileObject) fileObject->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  fileObject = nullptr;
  WatchMetaLayer(nullptr);
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
    // Cleared here so that the destructor does not handle the window a second time.
    window = nullptr;
    table = nullptr;
  }
  if (gPanel == this) gPanel = nullptr;
  Destroy();
}

// Serves the panel's own popup and popdown, the window's popdown and the meta layer's destruction.
// The popup event fills and shows the window; any other code closes the panel.
void TYRNSessionEditPanel::PanelEventCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSessionEditPanel*>(event->GetTarget());
  if (event->GetCode() == WPopupEvent::Code) {
    self->ResetFromSession();
    // A window already on the screen is not resized, so opening the panel again keeps the size the
    // user gave it.
    if (self->window && self->table && !self->window->IsShowing()) {
      // Room for the table's columns and rows under the description row.
      int tableWidth = 0, tableHeight = 0;
      self->table->GetMaximumTableSize(&tableWidth, &tableHeight);
      const int m = WUGetSpacing();
      const int top = self->table->GetYOff() > 0 ? self->table->GetYOff() : 3 * m;
      WUXWindow* w = self->window;
      const int rowsHigh =
          std::max(self->table->GetCellHeight(0), 1) * (std::max(static_cast<int>(self->rows.size()), 13) + 1);
      // The table's share of the width is capped at 1200, and neither side shrinks: with a spacing
      // of 8, a table 1500 wide asks for 1200 + 24 = 1224.
      w->Resize(std::max(w->GetXSize(), std::min(tableWidth, 1200) + 3 * m),
                std::max(w->GetYSize(), top + rowsHigh + w->GetActionRowYSize() + 2 * m));
      self->minimumWidth = w->GetXSize();
      self->minimumHeight = w->GetYSize();
    }
    if (self->window) self->window->Popup(0, static_cast<const WUXArray*>(nullptr));
    self->UpdateButtons();
    return;
  }
  self->CloseAndDestroy();
}

void TYRNSessionEditPanel::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSessionEditPanel*>(event->GetTarget());
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kSesEditAccept:
      self->Accept();
      break;
    case kSesEditReset:
      self->Reset();
      break;
    case kSesEditCancel:
      // Cancel goes through the popdown event, whose handler does the teardown.
      self->SendEvent(new WPopdownEvent(self));
      break;
    case kSesEditSessions: {
      const TYRNClassificationHooks* hooks = TYRNGetClassificationHooks();
      // The panel for the chosen session is a new one; this one goes.
      if (gPanel == self) gPanel = nullptr;
      if (hooks && hooks->selectSession && self->fileObject) hooks->selectSession(self->fileObject, self->supervised);
      // With a meta layer, its deletion closes this panel through the destroy callback set by
      // WatchMetaLayer; without one the popdown event is sent directly.
      if (TYRNObject* meta = self->metaLayer) {
        if (hooks && hooks->deleteMetaLayer) hooks->deleteMetaLayer(meta);
      } else {
        self->SendEvent(new WPopdownEvent(self));
      }
      break;
    }
    case kSesEditHelp:
      ::DebugOver(1, "<TYRNSessionEditPanel> help topic Vezide_Rozezi|Session_Configuration_Panel\n");
      break;
    case kSesEditAddLayer:
      ::DebugOver(1, "<TYRNSessionEditPanel::AddLayerCB>\n");
      break;
    default:
      break;
  }
}

// Drops the pointer but leaves the panel open. Accept depends on this, since deleting the meta
// layer may take the session with it.
void TYRNSessionEditPanel::SessionGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSessionEditPanel*>(event->GetTarget());
  self->session = nullptr;
}

// The text goes to the session at each change and does not wait for Accept, unlike the channel
// flags.
void TYRNSessionEditPanel::DescriptionCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSessionEditPanel*>(event->GetTarget());
  if (self->session && self->descriptionField) self->session->SetDescription(self->descriptionField->GetText());
}

// The number of channels may be different now, so both the rows and the table's size are made
// again.
void TYRNSessionEditPanel::FileModifiedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSessionEditPanel*>(event->GetTarget());
  ::DebugOver(1, "<TYRNSessionEditPanel::FileModifiedCB>\n");
  self->BuildRows();
  self->LayoutTable();
}

// Each side is raised separately: with a minimum of 600 by 400, a window dragged to 500 by 700
// becomes 600 by 700. Once both sides are large enough the test fails, so the resizing ends.
void TYRNSessionEditPanel::GeometryCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSessionEditPanel*>(event->GetTarget());
  WUXWindow* w = self->window;
  if (!w) return;
  if (w->GetXSize() < self->minimumWidth || w->GetYSize() < self->minimumHeight)
    w->Resize(std::max(w->GetXSize(), self->minimumWidth), std::max(w->GetYSize(), self->minimumHeight));
}

void TYRNSessionEditPanel::CellClickCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSessionEditPanel*>(event->GetTarget());
  int column = -2, row = -2;
  // A heading click arrives as row -1, which ClickCell uses for switching the whole Input column.
  if (!self->table || !self->table->ScreenToCell(event, &column, &row)) return;
  self->ClickCell(column, row);
}

// Answers the table's request for a block of cells from the rows. Index -1 stands for the heading
// row or column, so a range from -1 to 5 fills the heading first and then cells from 0 on. Upper
// ends are cut to the channels and columns present, as the request may reach past them.
void TYRNSessionEditPanel::FetchCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSessionEditPanel*>(event->GetTarget());
  auto* fetch = static_cast<YXTDataFetchEvent*>(event);
  YXTTable* t = self->table;
  if (!t) return;
  char text[32];
  const int count = static_cast<int>(self->rows.size());
  if (fetch->firstColumn == -1) {
    for (int r = std::max(fetch->firstRow, 0); r <= fetch->lastRow && r < count; ++r) {
      std::snprintf(text, sizeof text, "%d", r + 1);
      t->SetCellValues(-1, r, wuxText, text, wuxForeground, &kSesEditBlue, wuxEnd);
    }
  }
  if (fetch->firstRow == -1) {
    t->SetCellValues(-1, -1, wuxText, NLSLookup("@ms_SEChan:Chan"), wuxForeground, &kSesEditBlue, wuxEnd);
    for (int c = std::max(fetch->firstColumn, 0); c <= fetch->lastColumn && c < t->GetColumns(); ++c) {
      const char* title = c == kRedColumn                  ? "@ms_SEVisualRed: \nRed"
                          : c == kGreenColumn              ? "@ms_SEVisualGreen: \nGreen"
                          : c == kBlueColumn               ? "@ms_SEVisualBlue: \nBlue"
                          : c == kInputColumn              ? "@ms_SEInput:Input\nChannels"
                          : c == self->GetTrainingColumn() ? "@ms_SETrain:Training\nChannel"
                          : c == self->GetResultColumn()   ? "@ms_SEOutput-OutChan:Output\nChannel"
                                                           : "@ms_SEChanDesc:Channel Description";
      t->SetCellValues(c, -1, wuxText, NLSLookup(title), wuxForeground, &kSesEditBlue, wuxEnd);
    }
  }
  for (int r = std::max(fetch->firstRow, 0); r <= fetch->lastRow && r < count; ++r) {
    const ChannelRow& row = self->rows[static_cast<size_t>(r)];
    for (int c = std::max(fetch->firstColumn, 0); c <= fetch->lastColumn && c < t->GetColumns(); ++c) {
      YXTCellDrawFunction painter = nullptr;
      const XOMColor* colour = &kSesEditBlack;
      const char* value = "";
      intptr_t cross = 0;
      if (c == kRedColumn && row.red) {
        painter = TYRNColorTickCellPainter;
        colour = &kSesEditRed;
      } else if (c == kGreenColumn && row.green) {
        painter = TYRNColorTickCellPainter;
        colour = &kSesEditGreen;
      } else if (c == kBlueColumn && row.blue) {
        painter = TYRNColorTickCellPainter;
        colour = &kSesEditBlue;
      } else if (c == kInputColumn) {
        if (row.input) {
          painter = TYRNColorTickCellPainter;
        } else {
          // Bits for CrossPainter: 1 for training, 2 for result, so a channel that is both gives
          // 3. An ordinary channel that is not an input gives 0 and its cell stays empty.
          cross = (self->supervised && row.training ? 1 : 0) | (row.result ? 2 : 0);
          if (cross) painter = CrossPainter;
        }
      } else if (c == self->GetTrainingColumn() && row.training) {
        painter = TYRNColorTickCellPainter;
        colour = &kSesEditOrange;
      } else if (c == self->GetResultColumn() && row.result) {
        painter = TYRNColorTickCellPainter;
        colour = &kSesEditMagenta;
      } else if (c == self->GetDescriptionColumn()) {
        value = row.description.c_str();
      }
      // Text, colour, painter and user data are set for each cell in the range even when empty, so
      // that a tick or cross taken away does not linger from an earlier fetch.
      t->SetCellValues(c, r, wuxText, value, wuxForeground, colour, YXTResCellDrawFunction, painter, YXTResCellUserData,
                       reinterpret_cast<void*>(cross), wuxEnd);
    }
  }
}
