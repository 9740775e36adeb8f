// The raw definition panel of the context database selector: the header
// size, image size, channels, interleaving, data type and byte order of a
// file no driver recognises, its opening through the raw image driver and
// the ".aux" side file that keeps the definition.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/raster/chaninfo.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "cv/app/tkvapp.h"
#include "cv/viewer/fileselect.h"
#include "gearkit/compat.h"
#include "gearkit/textformat.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// The data type of each item of the data-type choice.
const int kRawDataTypes[] = {1, 3, 2, 4};

// Reads the leading whole number: "12abc" gives 12. An empty text, one without a number or a
// missing field gives 0, which the accept step then refuses as a dimension but takes as a header
// size.
int RawFieldValue(const WUXTextField* field) {
  const char* text = field ? field->GetText() : nullptr;
  return text ? std::atoi(text) : 0;
}

// A missing group or a negative selection counts as the first item, so the callers can index their
// tables with the result.
int ChoiceIndex(WUXRadioManager* choice) {
  const int index = choice ? choice->GetSelection() : 0;
  return index < 0 ? 0 : index;
}

// The record comes as user data here, while the buttons pass it as the target. Both values are
// taken again whichever group changed. The interleaving is the item's index itself; the data type
// goes through the table, so item 1, "16 bit Unsigned", gives 3.
void RawChoiceCB(XOMEvent* event) {
  auto* record = static_cast<FileSelect_t*>(event->GetUserData());
  if (!record) return;
  record->interleaving = ChoiceIndex(record->interleavingChoice) % 3;
  record->dataType = kRawDataTypes[ChoiceIndex(record->dataTypeChoice) % 4];
}

enum RawButton { kAccept, kCancel, kHelp };

void RawButtonCB(XOMEvent* event) {
  // CreateRawPanel packed the button's number into the callback data pointer, and it is unpacked
  // here the same way. The event is passed on whole because the accept and cancel callbacks take
  // the record from its target.
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kAccept:
      RawPanelAcceptCB(event);
      break;
    case kCancel:
      RawPanelCancelCB(event);
      break;
    default:
      YXTShowHelp("GEAR|data file|raw");
      break;
  }
}

WUXTextField* NumberField(FileSelect_t* record, WUXParent* parent, const char* labelName, const char* label,
                          const char* name) {
  auto* l = new WUXLabel(parent, labelName, wuxText, label, wuxEnd);
  auto* f = new WUXTextField(parent, name, wuxWidthInChars, 5, wuxEnd);
  // The field is its own target, because RawNumberFieldCB rewrites the field that sent the event.
  f->AddCallback(WUXValueChangedEvent::Code, RawNumberFieldCB, EvImmediate, f, record);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, l, wuxElement, f, wuxEnd);
  return f;
}

// The side file that would keep the definition of the data file: its name
// with the extension of the base name replaced.
std::string SidePathOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  // A dot counts only when it stands after the last slash or backslash. "/data/scan.raw" gives
  // "/data/scan.aux", while "/data.v2/scan" has no extension and gives "/data.v2/scan.aux". Files
  // that differ only in their extension share one side file.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + ".aux";
}

// Saves the definition when the user wants it. A side file that is there
// already is replaced only when the user says so.
void SaveDefinition(FILE* raw, const std::string& name) {
  // Only the answer 1, the first button, saves. With any other answer the raw file stays open and
  // usable, just without a side file.
  if (PopupQuestion(NLSLookup("@RDP-SaveAUX:Should this definition be saved in an .aux file?"), "@@Yes", "@@No",
                    "GEAR|data file|raw|saving") != 1)
    return;
  const std::string side = SidePathOf(name);
  // The path made here serves only this check and the question. RawWriteAuxFile is given the raw
  // file alone, so the two must arrive at the same name for the question to make sense.
  if (DKCheck(side.c_str())) {
    const std::string replace =
        GKFormat(NLSLookup("@RDP-ReplaceAUX:The file %s exists already.\nDo you want to replace it?"), side.c_str());
    if (PopupQuestion(replace.c_str(), "@@Yes", "@@No", nullptr) != 1) return;
  }
  // The definition is set on the open file first, since the write takes nothing but that file.
  RawSetAuxDefInfo(raw);
  int written = 0;
  // Cleared first, so the error text in the warning below can only come from this write.
  IMPSetErrno(0);
  // The result comes out through the captured variable, which stays 0 when the write does not get
  // as far as returning a value.
  IMPTrapCallHere([&] { written = RawWriteAuxFile(raw); });
  if (!written)
    PopupWarningF(
        "@RDP-SaveAUXFailed:Unable to save .aux file for %s.\nThe file will need to be raw defined again next time it "
        "is opened.\n%s\n",
        name.c_str(), IMPErrString() ? IMPErrString() : "");
  // Failing to save is only a warning. The error is cleared so that it does not show up in a
  // later, unrelated message.
  IMPSetErrno(0);
}

}  // namespace

// Builds the panel once for each record: a later call finds rawPanel set and returns. It only
// creates the window and does not pop it up. Without a display rawPanel stays null.
void CreateRawPanel(FileSelect_t* record) {
  if (!record || record->rawPanel) return;
  TKVApp* app = GetTKVApp();
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  auto* w = new WUXWindow(display, "RawPanel", wuxTitle, "Raw File Definition", wuxEnd);
  record->rawPanel = w;
  // Closing the window by its frame goes the same way as the Cancel button, so the record is told
  // in both cases.
  w->AddCallback(WUXCloseRequestEvent::Code, RawPanelCancelCB, EvNormal, record, nullptr);
  const struct {
    const char* name;
    const char* text;
    RawButton button;
  } kButtons[] = {{"AcceptB", "Accept", kAccept}, {"CancelB", "Cancel", kCancel}, {"HelpB", "Help", kHelp}};
  // The record is the target and the button's number the callback data, as RawButtonCB expects.
  for (const auto& b : kButtons)
    w->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                       RawButtonCB, wuxCallbackTarget, record, wuxCallbackData,
                       reinterpret_cast<void*>(intptr_t(b.button)), wuxEnd);
  auto* main = new WUXArea(w, "title-bar", wuxTitle, "Raw Imagery File Definition Information", wuxEnd);
  auto* header = new WUXArea(main, "header-bytes-area", wuxEnd);
  record->headerField =
      NumberField(record, header, "header-bytes-label", "@raw-hb:Header Bytes:", "header-bytes-text-field");
  auto* size = new WUXArea(main, "file-dimension-area", wuxTitle, "@FileDim:File Dimensions", wuxEnd);
  record->pixelsField = NumberField(record, size, "pixL", "@PixelsL:Pixels:", "pixels-text-field");
  record->linesField = NumberField(record, size, "linL", "@LinesL:Lines:", "lines-text-field");
  record->channelsField = NumberField(record, size, "bandsL", "@ChannelsL:Channels:", "channels-text-field");
  auto* layout = new WUXArea(main, "layout-area", wuxEnd);
  new WUXLabel(layout, "data-interleaving", wuxText, "Data Interleaving:", wuxEnd);
  record->interleavingChoice =
      new WUXRadioManager(layout, "data-interleaving-radio-btns", wuxTokenString, "@@Pixel|@@Line|@@Band", wuxEnd);
  new WUXLabel(layout, "data-type", wuxText, "@DataTypeL:Data Type:", wuxEnd);
  record->dataTypeChoice = new WUXRadioManager(
      layout, "data-type-radio-btns", wuxTokenString,
      "@8Bit:8 bit|@16BitUnsigned:16 bit Unsigned|@16BitSigned:16 bit Signed|@32BitReal:32 bit Real", wuxEnd);
  new WUXLabel(layout, "SwapL", wuxText, "@raw-bo:Byte Order:", wuxEnd);
  record->byteOrderChoice = new WUXRadioManager(
      layout, "SwapRBM", wuxTokenString, "@MSBSunMotorola:MSB: Sun/Motorola|@LSBIntelVAX:LSB: Intel/VAX", wuxEnd);
  // The panel starts with pixel interleaving, 8 bit samples and the second byte order, LSB.
  // RawChoiceCB is attached only after this, so the record keeps the interleaving and data type it
  // came with until the user changes a choice.
  record->interleavingChoice->SetSelection(0, 0, 0);
  record->dataTypeChoice->SetSelection(0, 0, 0);
  record->byteOrderChoice->SetSelection(1, 0, 0);
  // The byte order group is left out because the accept step reads it directly from the control.
  for (WUXRadioManager* choice : {record->interleavingChoice, record->dataTypeChoice})
    choice->AddCallback(WUXValueChangedEvent::Code, RawChoiceCB, EvImmediate, nullptr, record);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, header, wuxElement, size, wuxElement, layout, wuxEnd);
}

// Turns whatever was typed into a plain number: "12abc" becomes "12", "007" becomes "7" and an
// empty text "0".
void RawNumberFieldCB(XOMEvent* event) {
  auto* field = static_cast<WUXTextField*>(event->GetTarget());
  if (!field) return;
  const std::string value = std::to_string(RawFieldValue(field));
  const char* text = field->GetText();
  // Only a change of the text writes it: the field's own rewrite would
  // otherwise announce itself again.
  if (!text || value != text) field->SetText(value.c_str(), 0);
}

// Checks the definition, then closes the plain file and opens it again through the raw driver.
// While a check fails, the panel and the open file stay as they are, so the user can correct the
// entry and accept again.
void RawPanelAcceptCB(XOMEvent* event) {
  auto* record = static_cast<FileSelect_t*>(event->GetTarget());
  if (!record || !record->rawPanel || !record->file) return;
  const int header = RawFieldValue(record->headerField);
  if (header < 0) {
    PopupWarning(NLSLookup("@RDP-NegHead:Header bytes cannot be negative."), nullptr);
    record->headerField->SetText("0", 0);
    return;
  }
  const int pixels = RawFieldValue(record->pixelsField), lines = RawFieldValue(record->linesField);
  const int channels = RawFieldValue(record->channelsField);
  // All three dimensions must be at least 1. Only the ones at fault are reset: pixels and lines
  // are emptied, channels goes back to 1.
  if (pixels < 1 || lines < 1 || channels < 1) {
    PopupWarning(NLSLookup("@RDP-InvalidDim:Cannot create database with invalid file dimensions."), nullptr);
    if (pixels < 1) record->pixelsField->SetText("", 0);
    if (lines < 1) record->linesField->SetText("", 0);
    if (channels < 1) record->channelsField->SetText("1", 0);
    return;
  }
  PopdownElement(record->rawPanel);
  // The name is found through the open file, so it has to be copied before DKClose.
  const std::string name = fp2filename(record->file) ? fp2filename(record->file) : "";
  DKClose(record->file);
  // The closed file must not stay in the record: a cancel after a failed open would otherwise
  // close it a second time.
  record->file = nullptr;
  record->plain = 0;
  const int order = ChoiceIndex(record->byteOrderChoice) % 2;
  FILE* raw = nullptr;
  // raw stays null when the open fails inside the trap, and the test below relies on that.
  IMPTrapCallHere([&] {
    raw = RawOpen(name.c_str(), "r", pixels, lines, channels, record->dataType, record->interleaving, header);
  });
  if (!raw) {
    PopupWarningF("@RDP-RawOpenFailed:Unable to open raw file\n%s", IMPErrString() ? IMPErrString() : "");
    IMPSetErrno(0);
    // The record holds no file at this point, so its listeners get the same event as on a cancel
    // and not a file change.
    record->SendEvent(new WPopdownEvent(record));
    return;
  }
  IMPSetErrno(0);
  // Channels count from 1. The offset and strides the driver worked out are read and written back
  // unchanged; only the data type and byte order are replaced. The swapped flag that was read is
  // not used.
  for (int c = 1; c <= channels; ++c) {
    int64_t offset = 0, pixelStride = 0, lineStride = 0;
    int swapped = 0;
    char file[4096];
    GDBGetChanInfo(raw, c, file, sizeof file, &offset, &pixelStride, &lineStride, &swapped);
    RawSetChanInfo(raw, c, offset, pixelStride, lineStride, record->dataType, order);
  }
  // Comes after the loop so that the side file describes the channels with the chosen type and
  // byte order.
  SaveDefinition(raw, name);
  // Set before the event is sent, so that a listener finds the new file in the record.
  record->file = raw;
  record->SendEvent(new WFileChangeEvent(record));
}

void RawPanelCancelCB(XOMEvent* event) {
  auto* record = static_cast<FileSelect_t*>(event->GetTarget());
  if (!record) return;
  // Only a file marked plain is closed here. The pointer is dropped in either case, before the
  // event tells the listeners that no file was chosen.
  if (record->plain && record->file) DKClose(record->file);
  record->file = nullptr;
  record->plain = 0;
  record->SendEvent(new WPopdownEvent(record));
}
