// The raw file panel's window and fields, its checks of the definition, the raw open with the side file that
// keeps the definition, and the modal run that hands the open file back.
#include "cv/viewer/rawfilepanel.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/raster/chaninfo.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/tkvapp.h"
#include "gearkit/compat.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

const char kHelpTopic[] = "Vezide_Rozezi|Raw_Image_Panel";

// The codes the raw engine takes, in the order of the radio items.
const int kDataTypes[] = {1, 3, 2, 4};
// Must keep the order of the items in the InterleaveRM token string, Pixel, Line, Band, since the
// selected index picks the code.
const int kInterleaves[] = {RAW_INTERLEAVE_PIXEL, RAW_INTERLEAVE_LINE, RAW_INTERLEAVE_BAND};

enum Button { kAccept, kCancel, kHelp };

// The end of the last run and what it gave.
struct RunState {
  // Kept apart from the result because a null result is a valid end: both a cancel and a failed
  // open give it.
  int done = 0;
  FILE* result = nullptr;
};
// Lives outside the panel because Finish destroys the panel before RunRawFilePanel reads the
// result. There is one state for all panels, so only one run can be under way at a time.
RunState gRun;

// An empty field, a missing one or a text without a number gives 0. Accept takes that as a header
// size but refuses it as a dimension.
int IntegerOf(const WUXTextField* field) {
  const char* text = field ? field->GetText() : nullptr;
  return text ? std::atoi(text) : 0;
}

// No selection counts as the first item, so the result is never negative and can index the code
// tables.
int SelectedOf(WUXRadioManager* group) {
  const int selected = group ? group->GetSelection() : 0;
  return selected < 0 ? 0 : selected;
}

}  // namespace

TYRNRawFilePanel::TYRNRawFilePanel(TYRNObject* parent, const char* file)
    : TYRNObject(parent, "RawFilePanel"), path(file ? file : "") {
  mcRegisterTYRNClass("TYRNRawFilePanel", "TYRNObject", nullptr);
  Build();
}

TYRNRawFilePanel::~TYRNRawFilePanel() = default;

// The panel's callbacks come off before the window is destroyed, so the window's end does not call
// back into a panel that is itself going away. The base class has its turn last.
void TYRNRawFilePanel::DestroyRespond() {
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->DestroyNow();
    window = nullptr;
  }
  TYRNObject::DestroyRespond();
}

// Builds the window, its buttons and the three rows of controls. Without a display it leaves
// window and the controls null; RunRawFilePanel tests for that and does not wait.
void TYRNRawFilePanel::Build() {
  TKVApp* app = GetTKVApp();
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  // Holds the formatted title until the window has been made and frees it at the end of Build.
  const HeapText title(HSPrintf("File: %s", path.c_str()));
  window = new WUXWindow(display, "RawW", wuxTitle, title.get(), wuxEnd);
  // Catches a close that does not come from the buttons; without it such a close would leave
  // RunRawFilePanel waiting.
  window->AddCallback(WUXPopdownEvent::Code, ClosedCB, EvLow, this, nullptr);
  const struct {
    const char* name;
    const char* text;
    Button button;
  } kButtons[] = {{"AcceptB", "@@Accept", kAccept}, {"CancelB", "@@Cancel", kCancel}, {"HelpB", "@@Help", kHelp}};
  for (const auto& b : kButtons)
    window->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            ButtonCB, wuxCallbackTarget, this, wuxCallbackData,
                            reinterpret_cast<void*>(intptr_t(b.button)), wuxEnd);
  auto* main = new WUXArea(window, "MainA", wuxTitle, "@raw-mt:Raw Imagery File Definition", wuxEnd);
  // Three rows: the header size, the dimensions, and the layout of the
  // samples.
  auto* headerRow = new WUXArea(main, "HeaderA", wuxEnd);
  auto* headerLabel = new WUXLabel(headerRow, "HeaderL", wuxText, "@raw-hb:Header Bytes:", wuxEnd);
  header = new WUXTextField(headerRow, "HeaderTF", wuxWidthInChars, 8, wuxEnd);
  // Only the header size has a starting value. The dimensions start empty and read as 0, so the
  // user has to enter them before Accept lets the definition through.
  header->SetText("0", 0);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, headerLabel, wuxElement, header, wuxEnd);

  auto* dimensions = new WUXArea(main, "FileDimA", wuxTitle, "@FileDim:File Dimensions", wuxEnd);
  auto* pixelsLabel = new WUXLabel(dimensions, "PixelsL", wuxText, "@PixelsL:Pixels:", wuxEnd);
  pixels = new WUXTextField(dimensions, "PixelsTF", wuxWidthInChars, 8, wuxEnd);
  auto* linesLabel = new WUXLabel(dimensions, "LinesL", wuxText, "@LinesL:Lines:", wuxEnd);
  lines = new WUXTextField(dimensions, "LinesTF", wuxWidthInChars, 8, wuxEnd);
  auto* channelsLabel = new WUXLabel(dimensions, "ChannelsL", wuxText, "@ChannelsL:Channels:", wuxEnd);
  channels = new WUXTextField(dimensions, "ChannelsTF", wuxWidthInChars, 8, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 6, 0, 0, wuxElement, pixelsLabel, wuxElement, pixels, wuxElement, linesLabel,
                 wuxElement, lines, wuxElement, channelsLabel, wuxElement, channels, wuxEnd);

  // Each radio group stands in an area of its own, which the rows place.
  auto* layout = new WUXArea(main, "LayoutA", wuxEnd);
  auto* interleaveLabel = new WUXLabel(layout, "InterLeaveL", wuxText, "@raw-di:Data Interleaving:", wuxEnd);
  auto* interleaveArea = new WUXArea(layout, "InterleaveA", wuxEnd);
  interleave = new WUXRadioManager(interleaveArea, "InterleaveRM", wuxTokenString, "@@Pixel|@@Line|@@Band", wuxEnd);
  auto* typeArea = new WUXArea(layout, "DatTypeA", wuxEnd);
  auto* typeLabel = new WUXLabel(typeArea, "DataTypeL", wuxText, "@DataTypeL:Data Type:", wuxEnd);
  auto* typeGroup = new WUXArea(typeArea, "DataTypeGroupA", wuxEnd);
  dataType = new WUXRadioManager(
      typeGroup, "DataTypeRM", wuxTokenString,
      "@8Bit:8 bit|@16BitUnsigned:16 bit Unsigned|@16BitSigned:16 bit Signed|@32BitReal:32 bit Real", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, typeLabel, wuxElement, typeGroup, wuxEnd);
  auto* orderLabel = new WUXLabel(layout, "ByteOrderL", wuxText, "@raw-bo:Byte Order:", wuxEnd);
  auto* orderArea = new WUXArea(layout, "ByteOrderA", wuxEnd);
  byteOrder = new WUXRadioManager(orderArea, "ByteOrderRM", wuxTokenString,
                                  "@MSBSunMotorola:MSB: Sun/Motorola|@LSBIntelVAX:LSB: Intel/VAX", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, interleaveLabel, wuxElement, interleaveArea, wuxElement, typeArea,
                 wuxElement, orderLabel, wuxElement, orderArea, wuxEnd);
  // Each group starts at its first item: pixel interleaving, 8 bit, MSB. No callback follows the
  // groups; Accept reads them when it needs them.
  for (WUXRadioManager* group : {interleave, dataType, byteOrder}) group->SetSelection(0, 0, 0);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, headerRow, wuxElement, dimensions, wuxElement, layout, wuxEnd);
}

// Finds an input control by its exact element name, such as "HeaderTF" or "ByteOrderRM". Labels
// and areas are not searched and give null. The name must not be null, since it goes straight to
// strcmp.
WUXElement* TYRNRawFilePanel::GetControl(const char* name) const {
  for (WUXElement* element :
       {static_cast<WUXElement*>(header), static_cast<WUXElement*>(pixels), static_cast<WUXElement*>(lines),
        static_cast<WUXElement*>(channels), static_cast<WUXElement*>(interleave), static_cast<WUXElement*>(dataType),
        static_cast<WUXElement*>(byteOrder)})
    if (element && element->GetName() && !std::strcmp(element->GetName(), name)) return element;
  return nullptr;
}

void TYRNRawFilePanel::Popup() {
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Returns 0 when an entry was refused and the panel stays up, and 1 when the run is over. That
// includes a failed open, so 1 alone does not mean there is a file.
int TYRNRawFilePanel::Accept() {
  const int headerBytes = IntegerOf(header);
  if (headerBytes < 0) {
    PopupWarning(NLSLookup("@RDP-NegHead:Header bytes cannot be negative."), nullptr);
    if (header) header->SetText("0", 0);
    return 0;
  }
  // All three are looked at before the warning, so the user sees one message for them together.
  // With "512", "" and "3" the lines field is set to "1", the others stay, and 0 is returned.
  WUXTextField* fields[] = {pixels, lines, channels};
  int values[3];
  bool bad = false;
  for (int i = 0; i < 3; ++i) {
    values[i] = IntegerOf(fields[i]);
    if (values[i] >= 1) continue;
    bad = true;
    if (fields[i]) fields[i]->SetText("1", 0);
  }
  if (bad) {
    PopupWarning(NLSLookup("@RDP-BadDim:Invalid file dimensions."), nullptr);
    return 0;
  }
  // The item index is turned into the engine's code: item 1, "16 bit Unsigned", gives 3 and item
  // 2, "16 bit Signed", gives 2. The remainder keeps the index inside the table.
  const int type = kDataTypes[SelectedOf(dataType) % 4];
  const int order = SelectedOf(byteOrder) % 2;
  FILE* opened = nullptr;
  // opened stays null if the open fails inside the trap, which the test below takes as the
  // failure.
  IMPTrapCallHere([&] {
    opened = RawOpen(path.c_str(), "r", values[0], values[1], values[2], type, kInterleaves[SelectedOf(interleave) % 3],
                     headerBytes);
  });
  if (!opened) {
    PopupWarningF("@RDP-RawOpenFailed:Unable to open raw file\n");
    // A failed open ends the run with a null result; the user is not sent back to the fields.
    // Finish also destroys the panel, so only the return may follow.
    Finish(nullptr);
    return 1;
  }
  // The engine laid the channels out; each takes the chosen sample type
  // and byte order.
  for (int c = 1; c <= values[2]; ++c) {
    int64_t offset = 0, pixelStride = 0, lineStride = 0;
    int swapped = 0;
    char file[4096];
    // Fetches the offset and strides of the channel so that they can be written back as they are.
    // The swapped flag is read but not used, since the chosen byte order takes its place.
    GDBGetChanInfo(opened, c, file, sizeof file, &offset, &pixelStride, &lineStride, &swapped);
    RawSetChanInfo(opened, c, offset, pixelStride, lineStride, type, order);
  }
  // Follows the loop so that the saved definition has the chosen type and byte order. Unlike the
  // file selector's raw panel, this one writes the side file without asking.
  RawSetAuxDefInfo(opened);
  int written = 0;
  IMPTrapCallHere([&] { written = RawWriteAuxFile(opened); });
  // A side file that cannot be written brings only a warning: the file is open and is still handed
  // back.
  if (!written)
    PopupWarningF(
        "@RDP-SaveAUXFailed:Unable to save .aux file for %s.\nThe file will need to be raw defined again next time it "
        "is opened.\n%s\n",
        path.c_str(), IMPErrString() ? IMPErrString() : "");
  // The open file goes to whoever called RunRawFilePanel. The panel keeps no pointer to it and
  // does not close it.
  Finish(opened);
  return 1;
}

void TYRNRawFilePanel::Cancel() { Finish(nullptr); }

// The one end for accept, failure and cancel. The result and the done mark are set before Destroy,
// because a popdown during the destruction could reach ClosedCB, which would otherwise cancel and
// replace the result with null.
void TYRNRawFilePanel::Finish(FILE* opened) {
  gRun.result = opened;
  gRun.done = 1;
  Destroy();
}

// Accept and Cancel can both end in Destroy, so self is not used after either call.
void TYRNRawFilePanel::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<TYRNRawFilePanel*>(event->GetTarget());
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kAccept:
      self->Accept();
      break;
    case kCancel:
      self->Cancel();
      break;
    default:
      YXTShowHelp(kHelpTopic);
      break;
  }
}

void TYRNRawFilePanel::ClosedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNRawFilePanel*>(event->GetTarget());
  // After a button has ended the run, the popdown that follows must not end it again. Only a
  // window closed in another way counts as a cancel.
  if (!gRun.done) self->Cancel();
}

// Shows the panel and handles events until the run is over. Gives the open file, or null when
// there is no application, path or window, when the user cancelled, or when the open failed.
FILE* RunRawFilePanel(const char* path) {
  TKVApp* app = GetTKVApp();
  if (!app || !path) return nullptr;
  auto* panel = dynamic_cast<TYRNRawFilePanel*>(app->GetNamedChild("RawFilePanel"));
  if (!panel) panel = new TYRNRawFilePanel(app, path);
  // Must come before the popup: a done mark left by the last run would end the loop at once and
  // return the old result.
  gRun = RunState{};
  // Without a window no button could ever end the run, so waiting would not return.
  if (!panel->GetWindow()) return nullptr;
  panel->Popup();
  app->SetCursor(0, 0);
  // Modal in effect: the caller waits for the user's choice.
  while (!gRun.done) WUDispatchEvents(4);
  return gRun.result;
}

// This and the result below keep the values of the last run until the next RunRawFilePanel resets
// them.
int TYRNRawFilePanelDone() { return gRun.done; }
FILE* TYRNRawFilePanelResult() { return gRun.result; }
