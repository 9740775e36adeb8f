// The layer selection pop-up: its list of a file's layers, the number
// field that follows it, and the one pop-up of the process.
#include "modelgui/layerselect.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbopen.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Lets a person pick one layer of a file, by list row or by typed number. Fill keeps the accepted
// layers in entries in the same order as the list's rows, so a row index finds its layer.
// ListSelected copies the row's number into the field and NumberEntered turns a number back into a
// row. The callbacks come through ControlCB, which finds the object in the event's user data.
// Finish records the choice and only then sends the pop-down event, so a requester's handler can
// ask for the layer. ShowLayerSelect reuses the pop-up that gCurrent points to, or makes one.
PLayerSelect* gCurrent = nullptr;
constexpr int kSpacing = 4;

void Error(const char* title, const char* text) {
  if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay())
    display->PopupDialog(YXTDialogError, title, text, "@@OK", 1);
}

bool Exists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

}  // namespace

PLayerSelect::PLayerSelect() {
  gCurrent = this;
  Build();
}

PLayerSelect::~PLayerSelect() {
  // ControlCB reaches the object through a bare pointer, so its events have to go before the
  // object does.
  DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, ControlCB, this);
  if (WUXWindow* former = window) {
    // Cleared first, so that a destroy event from this window no longer matches self->window in
    // ControlCB and cannot start a second Destroy.
    window = nullptr;
    former->RemoveCallback(-1, ControlCB, EvAny, nullptr, this);
    former->Popdown();
    former->Destroy();
  }
  // A pop-up constructed later has already put itself here and must stay current.
  if (gCurrent == this) gCurrent = nullptr;
}

PLayerSelect* PLayerSelect::Current() { return gCurrent; }

void PLayerSelect::Build() {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  // With no display the widget pointers stay null, which is why the other methods test them before
  // use.
  if (!display) return;
  window = new WUXWindow(display, "LayerSelectW", wuxTitle, "@LayerSelection:Layer Selection", wuxEnd);
  // ControlCB tells the two buttons apart by the names OkB and CancelB, so a name changed here has
  // to change there too.
  window->AddActionButton("OkB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, ControlCB,
                          wuxCallbackData, this, wuxEnd);
  window->AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          ControlCB, wuxCallbackData, this, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXGeometryEvent::Code, ControlCB, EvImmediate, nullptr, this);
  window->AddCallback(WObjectDestroyEvent::Code, ControlCB, EvImmediate, nullptr, this);
  list = new WUXList(window, "LayerSelectLST", wuxEnd);
  list->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, nullptr, this);
  list->AddCallback(WUXDoubleButtonPressEvent::Code, ControlCB, EvImmediate, nullptr, this);
  numberArea = new WUXArea(window, "LayerSelectA", wuxEnd);
  numberArea->Place(wuxTopAttach, list, wuxEnd);
  numberLabel = new WUXLabel(numberArea, "LayerSelectL", wuxText, "@LayerSelection_LayerNumber:Layer Number", wuxEnd);
  number = new WUXTextField(numberArea, "LayerSelectTF", wuxWidthInChars, 10, wuxEnd);
  number->Place(wuxLeftAttach, numberLabel, wuxEnd);
  number->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, nullptr, this);
}

void PLayerSelect::SetFileName(const char* name) {
  if (name) fileName = name;
}

void PLayerSelect::SetTypes(const int* given, int count) {
  types.clear();
  for (int i = 0; given && i < count; ++i) types.push_back(given[i]);
}

// Type 1 is a wildcard with two exceptions, but another entry can still admit those: with types
// {1}, layer type 150 is refused, while with {1, 150} the second entry accepts it.
int PLayerSelect::Accepts(int layerType) const {
  for (int type : types)
    if (type == 1 ? layerType != 1 && layerType != 150 : layerType == type) return 1;
  return 0;
}

void PLayerSelect::Fill(int currentLayer) {
  FMFileManager* files = GetProjectFileManager();
  if (!files || fileName.empty()) return;
  // A name that is not on disk may still be one GDBTestOpen can open; when both fail, the method
  // returns without a message.
  if (!Exists(fileName.c_str()) && !GDBTestOpen(fileName.c_str())) return;
  // Only read: a file a person may not write still lists its layers.
  const int id = files->OpenFileRelative(fileName.c_str(), "r");
  FMGDBFile* entry = id >= 0 ? files->FindById(id) : nullptr;
  if (!entry) {
    char text[1200];
    std::snprintf(text, sizeof text, "%s : %s", NLSLookup("@UnableToOpenFile:Unable to open file"), fileName.c_str());
    Error("@UnableToOpenFile:Unable to open file", text);
    return;
  }
  entries.clear();
  StringList rows = nullptr;
  int chosen = -1;
  FMLayerIterator walk;
  walk.Start(entry, 0);
  for (FMLayerInfo* info = walk.First(); info; info = walk.Next()) {
    if (!Accepts(info->GetLayerType())) continue;
    // The size before push_back is the row this layer is about to take: with accepted layers 2, 5
    // and 7 and currentLayer 5, chosen becomes 1. The test on chosen keeps the first of several
    // equal numbers.
    if (info->GetLayerNumber() == currentLayer && chosen < 0) chosen = static_cast<int>(entries.size());
    entries.push_back(info);
    // A layer without a description still gets an empty row, since skipping it would shift the
    // later rows against entries.
    rows = AddStringToList(rows, info->GetFullDescription() ? info->GetFullDescription() : "");
  }
  walk.Destroy();
  if (list) list->SetList(0, wuxStringList, rows, wuxEnd);
  DestroyStringList(rows);
  if (entries.empty()) {
    Error("@LayerSelection_Title_No_Layer_Matching:No layer matching type",
          "@LayerSelection_Warning_No_Layer_Matching:No layer matching desired type was found.");
    return;
  }
  // When no listed layer has the wanted number, the first row is chosen; entries is not empty
  // here, so row 0 exists.
  selected = std::max(chosen, 0);
  if (list) list->SetSelection(selected, 0, 0);
  ListSelected();
}

// An index outside the list gives null, and so the -1 that Finish stores on Cancel makes
// GetSelectedLayer return null.
FMLayerInfo* PLayerSelect::GetListedLayer(int index) const {
  return index >= 0 && index < GetListedCount() ? entries[static_cast<size_t>(index)] : nullptr;
}

FMLayerInfo* PLayerSelect::GetSelectedLayer() const { return GetListedLayer(selected); }

// Reads the list's present row, not selected, which follows the person's choice only when Finish
// runs.
void PLayerSelect::ListSelected() {
  FMLayerInfo* info = GetListedLayer(list ? list->GetSelection() : selected);
  if (!info || !number) return;
  char text[32];
  std::snprintf(text, sizeof text, "%d", info->GetLayerNumber());
  number->SetText(text, 0);
}

void PLayerSelect::NumberEntered() {
  if (!number || !list) return;
  const char* text = number->GetText() ? number->GetText() : "";
  char* end = nullptr;
  const long wanted = std::strtol(text, &end, 10);
  // Leading digits are enough: "12abc" looks for layer 12. Text with no number leaves end at text
  // and goes straight to the message, after which ListSelected puts the current row's number back.
  if (end != text)
    for (int i = 0; i < GetListedCount(); ++i)
      if (entries[static_cast<size_t>(i)]->GetLayerNumber() == wanted) {
        list->SetSelection(i, 0, 0);
        return;
      }
  Error("@LayerSelection_Title_No_Layer:Not a valid layer number",
        "@LayerSelection_Warning_No_Layer:Not a valid layer number.Reverting to old value");
  ListSelected();
}

// The window is only hidden. The object stays current, so the next ShowLayerSelect fills and shows
// the same one.
void PLayerSelect::Finish(int ok) {
  selected = ok && list ? list->GetSelection() : -1;
  if (window) window->Popdown();
  SendEvent(new WUXPopdownEvent(this));
}

void PLayerSelect::Layout() {
  if (!window || !list || !numberArea) return;
  int width = window->GetClientXSize(), height = window->GetClientYSize();
  // The first size seen becomes the smallest one allowed; 0 means that none is recorded yet.
  if (!minimumWidth) {
    minimumWidth = width;
    minimumHeight = height;
  }
  if (width < minimumWidth || height < minimumHeight) {
    window->ResizeClientRegion(std::max(width, minimumWidth), std::max(height, minimumHeight));
    // Nothing is placed at the too small size; placement is left to the geometry event of the new
    // size.
    return;
  }
  // The three gaps are above the list, between list and number area, and below it. With height 300
  // and an area 30 high, the list gets 258 and the area starts at 266, leaving 4 at the bottom.
  const int listHeight = std::max(1, height - numberArea->GetYSize() - 3 * kSpacing);
  list->Move(kSpacing, kSpacing);
  list->Resize(std::max(1, width - 2 * kSpacing), listHeight);
  numberArea->Move(kSpacing, kSpacing * 2 + listHeight);
}

void PLayerSelect::ControlCB(XOMEvent* event) {
  auto* self = static_cast<PLayerSelect*>(event->GetUserData());
  if (!self) return;
  const int code = event->GetCode();
  XOMEvObject* source = event->GetSource();
  if (code == WObjectDestroyEvent::Code && source == self->window) {
    // The window went first: the pop-up goes with it.
    self->window = nullptr;
    self->list = nullptr;
    self->number = nullptr;
    self->Destroy();
    return;
  }
  if (code == WUXCloseRequestEvent::Code) return self->Finish(0);
  if (code == WUXGeometryEvent::Code) return self->Layout();
  if (source == self->list) {
    if (code == WUXDoubleButtonPressEvent::Code) return self->Finish(1);
    return self->ListSelected();
  }
  if (source == self->number) return self->NumberEntered();
  auto* element = dynamic_cast<WUXElement*>(source);
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "OkB")) self->Finish(1);
  if (!std::strcmp(name, "CancelB")) self->Finish(0);
}

PLayerSelect* ShowLayerSelect(const char* fileName, const int* types, int typeCount, int currentLayer) {
  if (!fileName) return nullptr;
  PLayerSelect* popup = PLayerSelect::Current();
  if (popup) {
    // The earlier requester no longer waits for this pop-up's answer.
    popup->RemoveCallback(WUXPopdownEvent::Code, nullptr, EvAny, nullptr, nullptr);
  } else {
    popup = new PLayerSelect;
  }
  popup->SetFileName(fileName);
  popup->SetTypes(types, typeCount);
  popup->Fill(currentLayer);
  // Shown whatever Fill found; without a display there is no window, and the pop-up is returned
  // unshown.
  if (WUXWindow* window = popup->GetWindow()) window->Popup(0, static_cast<const WUXArray*>(nullptr));
  return popup;
}
