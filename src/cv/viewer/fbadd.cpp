// The add channels panel: counts per data type checked as they are typed,
// the channels added one type after the other under a progress counter,
// and the context told so that its other users see them.
#include "cv/viewer/fbadd.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "cv/viewer/fbexport.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacycounter.h"
#include "gearkit/compat.h"
#include "gearkit/textformat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/monitor.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Adds channels to a context's file from a small panel with one typed count for each of four data
// types. Opening makes a panel or reuses the one in gPanel, and Refresh then shows the file's
// present counts. The add button leads to AddChannels, which reads the fields, adds type by type
// and sends a data mapping event that this panel listens to as well. Close, or the end of the
// context, takes the callbacks off first and then gives up window and panel by deferred deletion.
FBAdd* gPanel = nullptr;

enum { kClose = 1, kAdd = 2, kHelp = 3 };

// Names the context that AddChannelsFileUtility binds. Close compares against it to tell the
// panel's own context, which it destroys, from a caller's, which it leaves alone.
const char kOwnContext[] = "FAddContext";

struct TypeRow {
  const char* label;
  const char* labelText;
  const char* valueLabel;
  const char* field;
  const char* monitorText;
};
// The order is a rule: row i stands for data type i + 1, in the panel's fields and labels as well
// as in the type number handed to GDBChanAdd.
const TypeRow kRows[4] = {
    {"8BitLabel", "@FBAdd8BitLabel:8 bit:", "8BitValueLabel", "8BitTF", "@Unsigned8Bit:unsigned 8 bit"},
    {"16BitSLabel", "@FBAdd16BitSLabel:16 bit signed:", "16BitSValueLabel", "16BitSTF", "@Signed16Bit:signed 16 bit"},
    {"16BitULabel", "@FBAdd16BitULabel:16 bit unsigned:", "16BitUValueLabel", "16BitUTF",
     "@Unsigned16Bit:unsigned 16 bit"},
    {"32BitRealLabel", "@FBAdd32BitRealLabel:32 bit real:", "32BitRealValueLabel", "32BitTF",
     "@Real32Bit:real 32 bit"}};

// Reads leading digits only: "12ab" gives 12, while "abc", an empty text or a missing field gives
// 0. Negative numbers come through, so callers clamp the result.
int FieldCount(const WUXTextField* field) {
  const char* text = field ? field->GetText() : nullptr;
  return text ? std::atoi(text) : 0;
}

// The base name of a path, cut after the last '/', '\' or ']'.
std::string BaseName(const char* path) {
  const std::string name = path ? path : "";
  const size_t cut = name.find_last_of("/\\]");
  // "/data/a.zyq" gives "a.zyq". A path that ends in a separator, such as "/data/", would leave
  // nothing after the cut and is returned whole.
  return cut == std::string::npos || cut + 1 == name.size() ? name : name.substr(cut + 1);
}

}  // namespace

// Channels are numbered from 1. A type outside 1 to 4 is not counted, so the sum can be below the
// file's channel number. Types 1, 1 and 4 give counts of 0, 2, 0, 0, 1.
void CountChannelsByType(FILE* file, int counts[5]) {
  std::fill(counts, counts + 5, 0);
  if (!file) return;
  const int channels = GDBChanNum(file);
  for (int c = 1; c <= channels; ++c) {
    const int type = GDBChanType(file, c);
    if (type >= 1 && type <= 4) ++counts[type];
  }
}

FBAdd::FBAdd(Context_t* owner) : context(owner) {
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "FBAddW", wuxTitle,
                         "@FBAddChannels:Add channels to file:", wuxResizable, 3, wuxEnd);
  auto* area = new WUXArea(window, "AddA", wuxFrameStyle, 4, wuxEnd);
  WUXElement* cells[15] = {};
  cells[0] = new WUXLabel(area, "ChannelTypesL", wuxText, "@FBAddChannelTypes:Channel Types", wuxEnd);
  cells[1] = new WUXLabel(area, "CurrentValuesLabel", wuxText, "@FBAddCurrent:Existing", wuxEnd);
  cells[2] = toAdd = new WUXLabel(area, "ChannelsToAddL", wuxText, "@FB-AddChannelLabel:Channels to add", wuxEnd);
  // The first three cells are the headings, so row i fills cells 3i + 3 to 3i + 5; the last row, i
  // = 3, ends at cell 14.
  for (int i = 0; i < 4; ++i) {
    cells[3 * i + 3] = new WUXLabel(area, kRows[i].label, wuxText, kRows[i].labelText, wuxEnd);
    cells[3 * i + 4] = existing[i] = new WUXLabel(area, kRows[i].valueLabel, wuxText, "0", wuxEnd);
    cells[3 * i + 5] = fields[i] = new WUXTextField(area, kRows[i].field, wuxText, "0", wuxWidthInChars, 4, wuxEnd);
    fields[i]->AddCallback(WUXValueChangedEvent::Code, CountCB, EvNormal, this, nullptr);
  }
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, cells[0], wuxElement, cells[1], wuxElement, cells[2], wuxElement,
                 cells[3], wuxElement, cells[4], wuxElement, cells[5], wuxElement, cells[6], wuxElement, cells[7],
                 wuxElement, cells[8], wuxElement, cells[9], wuxElement, cells[10], wuxElement, cells[11], wuxElement,
                 cells[12], wuxElement, cells[13], wuxElement, cells[14], wuxEnd);
  auto* actions = new WUXArea(window, "ActionA", wuxTopAttach, area, wuxEnd);
  WUXElement* previous = nullptr;
  const struct {
    const char* name;
    const char* text;
    int which;
  } buttons[] = {{"AddB", "@@Add", kAdd}, {"CloseB", "@@Close", kClose}, {"HelpB", "@@Help", kHelp}};
  for (const auto& b : buttons) {
    auto* made = previous ? new WUXButton(actions, b.name, wuxText, b.text, wuxLeftAttach, previous, wuxEnd)
                          : new WUXButton(actions, b.name, wuxText, b.text, wuxEnd);
    made->AddCallback(WUXSelectEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(intptr_t{b.which}));
    if (b.which == kAdd) addButton = made;
    previous = made;
  }
  window->AddCallback(WUXCloseRequestEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(intptr_t{kClose}));
  // The callbacks carry this panel as their target, so they must be taken off the context again
  // before the panel goes; Close and ContextGoneCB both do so.
  CallbacksOnContext(1);
  gPanel = this;
}

FBAdd::~FBAdd() {
  if (gPanel == this) gPanel = nullptr;
}

// Both branches must list the same events with the same arguments. A callback added here but not
// removed below would still point at the panel after its deletion.
void FBAdd::CallbacksOnContext(int add) {
  if (!context) return;
  if (add) {
    context->AddCallback(WFileChangeEvent::Code, RefreshCB, EvNormal, this, nullptr);
    context->AddCallback(WDataMappingEvent::Code, RefreshCB, EvNormal, this, nullptr);
    // ContextGoneCB still calls RemoveCallback on the context, so it has to run while the context
    // exists; hence immediate rather than normal delivery.
    context->AddCallback(WObjectDestroyEvent::Code, ContextGoneCB, EvImmediate, this, nullptr);
  } else {
    context->RemoveCallback(WFileChangeEvent::Code, RefreshCB, EvNormal, this, nullptr);
    context->RemoveCallback(WDataMappingEvent::Code, RefreshCB, EvNormal, this, nullptr);
    context->RemoveCallback(WObjectDestroyEvent::Code, ContextGoneCB, EvImmediate, this, nullptr);
  }
}

WUXTextField* FBAdd::GetCountField(int dataType) const {
  return dataType >= 1 && dataType <= 4 ? fields[dataType - 1] : nullptr;
}

WUXLabel* FBAdd::GetExistingLabel(int dataType) const {
  return dataType >= 1 && dataType <= 4 ? existing[dataType - 1] : nullptr;
}

void FBAdd::Refresh() {
  // Close sets the window to null while the panel itself lives on until its deferred deletion, so
  // a late event can still arrive here.
  if (!window) return;
  FILE* file = context ? context->file : nullptr;
  const int writable = file && fpTestFlag(file, FPF_WRITE);
  if (file) {
    const std::string name = BaseName(fp2filename(file));
    const char* caption = NLSLookup("@FBAddImageChannels:Add Image Channels to");
    window->SetText((writable ? GKFormat("%s: %s", caption, name.c_str())
                              : GKFormat("%s: %s %s", caption, name.c_str(), NLSLookup("@@(Read-Only)")))
                        .c_str(),
                    0);
  } else {
    window->SetText(NLSLookup("@FBAddTitle-NoFileTitle:Add Image Channels: (No file selected)"), 0);
  }
  toAdd->SetSensitive(writable);
  for (WUXTextField* field : fields) field->SetSensitive(writable);
  for (const char* name : {"ActionA|AddB", "ActionA|CloseB", "ActionA|HelpB"})
    if (WUXElement* button = window->FindElement(name)) button->SetSensitive(writable);
  int counts[5];
  CountChannelsByType(file, counts);
  for (int i = 0; i < 4; ++i) existing[i]->SetText(GKFormat("%d", counts[i + 1]).c_str(), 0);
}

// Puts the typed text into its normal form within 0 to 1024: "007" becomes "7", "-3" becomes "0"
// and "5000" becomes "1024".
void FBAdd::CountCB(XOMEvent* event) {
  auto* field = dynamic_cast<WUXTextField*>(static_cast<XOMEvObject*>(event->GetSource()));
  if (!field) return;
  const int count = std::clamp(FieldCount(field), 0, 1024);
  const std::string text = GKFormat("%d", count);
  // Writing only a differing text leaves a correct entry untouched and keeps a change made here
  // from leading to another.
  if (!field->GetText() || text != field->GetText()) field->SetText(text.c_str(), 0);
}

int FBAdd::AddChannels() {
  FILE* file = context ? context->file : nullptr;
  if (!file || !window) return 0;
  int counts[4];
  // The counts are clamped again, so the result does not depend on CountCB having run since the
  // last keystroke.
  for (int i = 0; i < 4; ++i) counts[i] = std::clamp(FieldCount(fields[i]), 0, 1024);
  window->SetSensitive(0);
  // A counter left from another operation is taken out of its place as the current one before it
  // is told to go, so the progress calls below reach only the new one.
  if (Counter_t* former = GetCurrentCounter()) {
    SetCurrentCounter(nullptr);
    former->SendEvent(new WObjectDestroyEvent(former));
  }
  Counter_t* counter = CreateCounter(nullptr, "");
  SetCurrentCounter(counter);
  const GDBInfo_s* info = GDBGetFormatInfo(fp2type(file));
  const bool canAdd = info && info->ChanAdd;
  std::string error;
  // Clears an error left by earlier work, which would otherwise be taken for a failure of the
  // first GDBChanAdd.
  IMPSetErrno(0);
  // Types with a count of 0 are skipped, and the loop ends once an error text is set. Counts 2, 0,
  // 3, 0 add two channels of type 1, then three of type 3. Types added before a failure stay in
  // the file.
  for (int i = 0; canAdd && i < 4 && error.empty(); ++i) {
    if (counts[i] <= 0) continue;
    CounterSetValue(0);
    if (counter && counter->monitor)
      counter->monitor->SetText(GKFormat(NLSLookup("@FBAdd->AddChannels:Adding %d %s channels..."), counts[i],
                                         NLSLookup(kRows[i].monitorText))
                                    .c_str(),
                                0);
    const int ran = IMPTrapCallHere([&] { GDBChanAdd(file, i + 1, counts[i], CounterProgress); });
    if (!ran || IMPErrno() != 0) error = IMPErrString() ? IMPErrString() : "";
    IMPSetErrno(0);
    CounterSetValue(1.0);
  }
  if (counter) counter->SendEvent(new WObjectDestroyEvent(counter));
  SetCurrentCounter(nullptr);
  window->SetSensitive(1);
  // A format that cannot add channels must not look as if it had.
  const bool asked = counts[0] + counts[1] + counts[2] + counts[3] > 0;
  if (!canAdd && asked)
    error = GKFormat(NLSLookup("@FBAdd-CannotAdd:Channels cannot be added to files of this format."));
  // Even a failed run may have added some types, so the labels and the context's other users are
  // brought up to date here too. The fields keep the typed counts; only success sets them back to
  // 0.
  if (!error.empty()) {
    PopupWarning(error.c_str(), nullptr);
    Refresh();
    if (context) context->SendEvent(new WDataMappingEvent(context));
    return 0;
  }
  for (WUXTextField* field : fields) field->SetText("0", 0);
  Refresh();
  if (asked && context) context->SendEvent(new WDataMappingEvent(context));
  return 1;
}

void FBAdd::RefreshCB(XOMEvent* event) {
  if (auto* self = static_cast<FBAdd*>(event->GetTarget())) self->Refresh();
}

void FBAdd::ContextGoneCB(XOMEvent* event) {
  auto* self = static_cast<FBAdd*>(event->GetTarget());
  if (!self || event->GetSource() != self->context) return;
  self->CallbacksOnContext(0);
  // With the context already null, Close skips its context branch and does not send a second
  // destroy event to a context that is on its way out.
  self->context = nullptr;
  self->Close();
}

void FBAdd::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<FBAdd*>(event->GetTarget());
  if (!self) return;
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kClose:
      self->Close();
      break;
    case kAdd:
      self->AddChannels();
      break;
    case kHelp:
      YXTShowHelp(WUXIsHtmlHelpEnabled() ? "COMMONUTILS_FILEUTILITY_ADD_CHANNELS"
                                         : "GEAR|File Browser|Menu Bar|Add Channels");
      break;
  }
}

void FBAdd::Close() {
  if (gPanel == this) gPanel = nullptr;
  if (context) {
    CallbacksOnContext(0);
    // The member is cleared and the callbacks are off before the destroy event goes out, so the
    // event cannot lead back into ContextGoneCB for this panel.
    Context_t* own = context;
    context = nullptr;
    // A context made for this panel goes with it.
    if (own->name && strcasecmp(own->name, kOwnContext) == 0) own->SendEvent(new WObjectDestroyEvent(own));
  }
  if (window) {
    window->Popdown();
    window->RequestDeferredDelete();
    window = nullptr;
  }
  // Close is also reached from the panel's own button callback, so the object must outlive the
  // call that is still running on it.
  RequestDeferredDelete();
}

FBAdd* OpenAddChannelsPanel(Context_t* context) {
  FBAdd* panel = gPanel ? gPanel : new FBAdd(context);
  panel->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
  panel->Refresh();
  return panel;
}

FBAdd* GetAddChannelsPanel() { return gPanel; }

void AddChannelsFileUtility(FILE* file) {
  // The context is found again by name on a later call, so a panel already open on it shows the
  // new file after the refresh.
  if (Context_t* context = BindUtilityContext(kOwnContext, file)) OpenAddChannelsPanel(context);
}
