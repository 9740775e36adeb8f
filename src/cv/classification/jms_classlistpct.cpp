// The class colour table window: its two tabs (a table generated from three channels, or one
// imported from a pseudo-colour segment), their lists and fields, and the generation itself.
#include "cv/classification/jms_classlistpct.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrnenhance.h"
#include "base/xom/dispatcher.h"
#include "cv/classification/classinitpanel.h"
#include "cv/classification/jms_aggregate.h"
#include "cv/classification/postclasssetup.h"
#include "cv/classification/session.h"
#include "gearkit/compat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/monitor.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtfilesel.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Shown both as the file label when no channel file is set and as the selector's starting text in
// Build.
const char kPctNoneSelected[] = "@NoneSelected:None selected";
const char kPctNoFile[] = "@NoFileSelectedYet:No file selected yet.";
// One row per slot in red, green, blue order: check box name, colon label name, text field name,
// caption. The row number is also the index into slotButtons, slotFields and channels, so the rows
// can't be reordered alone.
const char* const kPctSlotNames[3][4] = {{"CILPCT-RedChanB", "CILPCT-RedChanL", "CILPCT-RedChanTF", "R"},
                                         {"CILPCT-GreenChanB", "CILPCT-GreenChanL", "CILPCT-GreenChanTF", "G"},
                                         {"CILPCT-BlueChanB", "CILPCT-BlueChanL", "CILPCT-BlueChanTF", "B"}};
// One row per slot: label name, label text, option menu name. Build looks the first label up again
// by a path that spells out its name, so a change there has to be made in both places.
const char* const kPctEnhanceNames[3][3] = {
    {"CILPCT-RedEnhanceL", "@CILPCT-RedEnhanceL:Red Enhancement", "CILPCTRedEnhanceOM"},
    {"CILPCT-GreenEnhanceL", "@CILPCT-GreenEnhanceL:Green Enhancement", "CILPCTGreenEnhanceOM"},
    {"CILPCT-BlueEnhanceL", "@CILPCT-BlueEnhanceL:Blue Enhancement", "CILPCTBlueEnhanceOM"}};
// The enhancement codes of the menus' items, in menu order.
const int kPctEnhanceCodes[] = {1, 5, 2, 3, 4};
// A position in the menu, not an enhancement code: item 3 is Equal, and kPctEnhanceCodes[3]
// happens to be 3 as well. The two differ elsewhere, as item 1 (Infreq) has code 5.
const int kPctEqualItem = 3;
// The order decides which type wins in AcceptCB when both types have a segment of the entered
// number, and which type is listed first.
const int kPctSegmentTypes[] = {GDB_SEG_PCT, GDB_SEG_BREAKPOINT_PCT};

// The first four characters of a list line, blanks around them removed.
std::string PctLineNumber(const char* line) {
  // strnlen stops at the terminator, so a line shorter than four characters is not read past its
  // end. A line starting "  12 [" gives "  12" here and "12" in the end.
  std::string number(line, strnlen(line, 4));
  while (!number.empty() && number.back() == ' ') number.pop_back();
  // An all-blank field is already empty by now, so the npos returned by the search erases nothing.
  number.erase(0, number.find_first_not_of(' '));
  return number;
}

// A missing field, empty text or text without a leading number gives 0, which AcceptCB refuses
// both as a channel and as a segment.
int PctFieldNumber(const WUXTextField* field) {
  const char* text = field ? field->GetText() : nullptr;
  return text ? std::atoi(text) : 0;
}

// The line of a list, or null past its end.
const char* PctListLine(WUXList* list, int line) {
  char** lines = list ? list->GetList() : nullptr;
  if (!lines || line < 0) return nullptr;
  for (int i = 0; i < line; ++i)
    if (!lines[i]) return nullptr;
  return lines[line];
}

}  // namespace

// The panel is a child object of its owner, while its window is built later, by the first Popup. A
// choice runs from the controls through ControlCB to AcceptCB, which fills the 768-byte table and
// announces it with a WUXSelectEvent from the panel. The channel file is borrowed from the caller;
// the imported file is opened and closed here.
JMSClassListPCTPanel::JMSClassListPCTPanel(WUXParent* p, TYRNObject* o)
    : TYRNObject(o, "JMSClassListPCTPanel"), parent(p), owner(o) {
  // The registry entry is for the class, so the static flag lets only the first panel made in the
  // process add it.
  static bool registered = false;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "JMSClassListPCTPanel", "TYRNSession", nullptr);
    registered = true;
  }
  // The classified channel and the starting colour channels are taken from an aggregation window
  // alone; with another kind of owner, or none, the members keep their initial values.
  if (auto* aggregation = dynamic_cast<JMSAggregatePanel*>(owner)) {
    classifiedChannel = aggregation->GetInputChannel();
    aggregation->GetColourChannels(&channels[0], &channels[1], &channels[2]);
  }
  // Popup and popdown events sent to the panel object itself are passed on to its window by
  // EventCB.
  AddCallback(WPopupEvent::Code, EventCB, EvImmediate, this, nullptr);
  AddCallback(WPopdownEvent::Code, EventCB, EvImmediate, this, nullptr);
  if (owner) owner->AddCallback(WObjectDestroyEvent::Code, OwnerGoneCB, EvImmediate, this, nullptr);
}

JMSClassListPCTPanel::~JMSClassListPCTPanel() {
  // The owner may outlive the panel, so its callbacks into this object have to go. After
  // DestroyRespond or OwnerGoneCB the owner is null and this is skipped.
  if (owner) owner->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  ClosePCTFile();
  if (window) {
    // The window's callbacks are removed before it is popped down, because the popdown event would
    // otherwise call ControlCB on a panel that is being destroyed.
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
  }
}

void JMSClassListPCTPanel::DestroyRespond() {
  // Only forgotten, not closed, as SetChannelFile doesn't take ownership. The imported file on the
  // next line was opened by the panel and is closed.
  channelFile = nullptr;
  ClosePCTFile();
  if (owner) owner->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  owner = nullptr;
  Popdown();
  TYRNObject::DestroyRespond();
}

// The owner goes: the window with it; the panel itself goes as the
// owner's child.
void JMSClassListPCTPanel::OwnerGoneCB(XOMEvent* event) {
  auto* self = static_cast<JMSClassListPCTPanel*>(event->GetTarget());
  if (event->GetSource() != self->owner) return;
  // The callback is removed and the pointer cleared while the owner still exists, so the
  // destructor won't reach for it afterwards.
  self->owner->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  self->owner = nullptr;
  self->channelFile = nullptr;
  self->Popdown();
}

// A null pointer skips that colour. The numbers are those last accepted on the generate tab, or
// the starting ones, and not what is typed in the fields at the moment.
void JMSClassListPCTPanel::GetChannels(int* red, int* green, int* blue) const {
  if (red) *red = channels[0];
  if (green) *green = channels[1];
  if (blue) *blue = channels[2];
}

// The two prefixes are the paths of the tab pages made in Build, so renaming a page or the tab
// control means changing them too.
WUXElement* JMSClassListPCTPanel::GetControl(const char* name) const {
  return PostClassFindControl(window, name, {"CILPCTSWLTC|CILPCTChanFileA|", "CILPCTSWLTC|CILPCTTextFileA|"});
}

void JMSClassListPCTPanel::Warn(const std::string& text) {
  lastWarning = text;
  PopupWarning(text.c_str(), nullptr);
}

// Runs only while there is no window. Without a parent or a default display it leaves window null,
// and Popup then shows nothing.
void JMSClassListPCTPanel::Build() {
  WUXParent* home = parent ? parent : WUXDisplay::GetDefaultDisplay();
  if (!home) return;
  window = new WUXWindow(home, "CILPCTW", wuxTitle, "@CILPCT-PanelW:Generate or Import PCT", wuxEnd);
  // The controls share one callback with the panel as target; ControlCB tells them apart by the
  // event's source.
  auto listen = [this](XOMEvObject* e, int code) { e->AddCallback(code, ControlCB, EvImmediate, this, nullptr); };
  tabs = new YXTTabControl(window, "CILPCTSWLTC", wuxEnd);

  auto* generate = new WUXArea(tabs, "CILPCTChanFileA", wuxText, "@CILPCT-ChanFileA:Generate PCT", wuxEnd);
  fileLabel = new WUXLabel(generate, "FileL", wuxText, kPctNoneSelected, wuxWidthInChars, 50, wuxEnd);
  channelList = new WUXList(generate, "CILPCTChanFileST", wuxHeightInChars, 5, wuxWidthInChars, 62, wuxEnd);
  listen(channelList, WUXSelectEvent::Code);
  WUXResList slotRow;
  for (int s = 0; s < 3; ++s) {
    slotButtons[s] = new WUXCheckBox(generate, kPctSlotNames[s][0], wuxText, kPctSlotNames[s][3], wuxEnd);
    listen(slotButtons[s], WUXSelectEvent::Code);
    auto* colon = new WUXLabel(generate, kPctSlotNames[s][1], wuxText, ":", wuxEnd);
    slotFields[s] = new WUXTextField(generate, kPctSlotNames[s][2], wuxWidthInChars, 4, wuxEnd);
    slotRow.AddPtr(wuxElement, slotButtons[s]);
    slotRow.AddPtr(wuxElement, colon);
    slotRow.AddPtr(wuxElement, slotFields[s]);
  }
  // Nine columns hold three slots of button, colon and field, so all of them fall in a single row.
  WUXArrangeGrid(WUXOHorizontal, 9, 0, 0, slotRow);
  WUXResList enhanceGrid;
  for (int s = 0; s < 3; ++s) {
    auto* label = new WUXLabel(generate, kPctEnhanceNames[s][0], wuxText, kPctEnhanceNames[s][1], wuxEnd);
    enhanceMenus[s] = new WUXOptionMenu(generate, kPctEnhanceNames[s][2], wuxTokenString,
                                        "@@None|@@Infreq|@@Linear|@@Equal|@@Root", wuxEnd);
    enhanceMenus[s]->SetSelection(kPctEqualItem, 0, 0);
    enhanceGrid.AddPtr(wuxElement, label);
    enhanceGrid.AddPtr(wuxElement, enhanceMenus[s]);
  }
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, enhanceGrid);
  // The red label is found by its path because the loop above kept no pointer to it.
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, fileLabel, wuxElement, channelList, wuxElement, slotButtons[0],
                 wuxElement, window->FindElement("CILPCTSWLTC|CILPCTChanFileA|CILPCT-RedEnhanceL"), wuxEnd);

  auto* import = new WUXArea(tabs, "CILPCTTextFileA", wuxText, "@CILPCT-PCTFileA:Import PCT", wuxEnd);
  pctSelector =
      new YXTFileSel(import, "PCTFileSel", YXTResTitle, "@CILPCT-PCTFS:Select PCT File", wuxFileMask, "*.zyq",
                     YXTResFileName, kPctNoneSelected, YXTResHelpTopic, "FileSelection", wuxWidthInChars, 40, wuxEnd);
  listen(pctSelector, WUXValueChangedEvent::Code);
  segmentList = new WUXList(import, "CILPCTPCTFileST", wuxHeightInChars, 5, wuxWidthInChars, 62, wuxEnd);
  listen(segmentList, WUXSelectEvent::Code);
  auto* segmentLabel = new WUXLabel(import, "CILPCT-PCTSegmentL", wuxText, "@CILPCT-PCTSegmentL:PCT Segment: ", wuxEnd);
  segmentField =
      new WUXTextField(import, "CILPCT-PCTSegmentTF", wuxWidthInChars, 4, wuxLeftAttach, segmentLabel, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, pctSelector, wuxElement, segmentList, wuxElement, segmentLabel,
                 wuxEnd);

  // No pointers to these buttons are kept, so ControlCB recognises them by name; the names here
  // must match its comparisons.
  for (const auto& b : {std::make_pair("AcceptB", "@@Accept"), std::make_pair("CancelB", "@@Cancel"),
                        std::make_pair("HelpB", "@@Help")})
    window->AddActionButton(b.first, wuxText, b.second, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            ControlCB, wuxCallbackTarget, this, wuxEnd);
  for (int code : {static_cast<int>(WUXCloseRequestEvent::Code), static_cast<int>(WUXPopdownEvent::Code),
                   static_cast<int>(WObjectDestroyEvent::Code)})
    listen(window, code);
  // The fields are prefilled only with a complete set: 4, 3, 2 is shown, but if one of the
  // channels is 0 all three stay empty.
  if (channels[0] && channels[1] && channels[2])
    for (int s = 0; s < 3; ++s) slotFields[s]->SetText(std::to_string(channels[s]).c_str(), 0);
  SetCurrentSlot(currentSlot);
  // SetChannelFile may have been called before the window existed, when there was no list to fill,
  // so the list is filled now.
  FillChannelList();
}

// The window is kept between uses. If it was destroyed from outside, ControlCB has set it to null
// and the next call builds a new one.
void JMSClassListPCTPanel::Popup() {
  if (!window) Build();
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void JMSClassListPCTPanel::Popdown() {
  // The window's own popdown event leads back here through ControlCB, so a window that is already
  // down is left alone.
  if (window && window->IsShowing()) window->Popdown();
}

// The file stays the caller's and must remain open while the panel uses it. Null is accepted and
// empties the label and the list. It can be called before Build, since FillChannelList checks for
// the controls.
void JMSClassListPCTPanel::SetChannelFile(FILE* fp) {
  channelFile = fp;
  const char* name = fp ? fp2filename(fp) : nullptr;
  channelFileName = name ? name : "";
  FillChannelList();
}

void JMSClassListPCTPanel::FillChannelList() {
  if (fileLabel) fileLabel->SetText(channelFileName.empty() ? kPctNoneSelected : channelFileName.c_str(), 0);
  if (!channelList) return;
  StringList lines = nullptr;
  // Without a file the count is 0, and an empty list replaces the old lines. Channels are numbered
  // from 1.
  const int count = channelFile ? GDBChanNum(channelFile) : 0;
  for (int c = 1; c <= count; ++c) {
    char description[GDB_DESCRIPTION_SIZE + 1] = "";
    GDBChanDescIO(channelFile, 0, c, description);
    lines = AddStringToList(
        lines, ClassLayerLine(c, ClassShortChanType(GDBChanType(channelFile, c), ""), description).c_str());
  }
  channelList->SetList(0, wuxStringList, lines, wuxEnd);
  DestroyStringList(lines);
}

void JMSClassListPCTPanel::FillSegmentList() {
  if (!segmentList) return;
  StringList lines = nullptr;
  // Only the native format is asked for segment names through IDBSegInfo; for other formats the
  // line has no name column.
  const bool named = pctFile && fp2type(pctFile) == GDB_FORMAT_NATIVE;
  for (int type : kPctSegmentTypes) {
    const char* shortName = GDBLayerTypeToShortName(type);
    // The search starts from 0 and each call continues after the segment just found, until the
    // result is no longer positive. Without a file the start value of -1 skips the loop.
    for (int s = pctFile ? GDBSegNext(pctFile, type, 0) : -1; s > 0; s = GDBSegNext(pctFile, type, s)) {
      char description[GDB_DESCRIPTION_SIZE + 1] = "";
      GDBSegDescIO(pctFile, 0, type, s, description);
      char line[160];
      if (named) {
        char state[4] = "", name[16] = "";
        int kind = 0, start = 0, size = 0;
        IDBSegInfo(pctFile, s, state, &kind, name, &start, &size);
        // The number has to stay in the first four columns, because ChooseSegmentLine reads it
        // back from there: segment 7 becomes "   7". Names are cut at 8 characters and
        // descriptions at 50.
        std::snprintf(line, sizeof line, "%4d [%s]: %-8.8s: %-50.50s", s, shortName ? shortName : "", name,
                      description);
      } else {
        std::snprintf(line, sizeof line, "%4d [%s]: %-50.50s", s, shortName ? shortName : "", description);
      }
      lines = AddStringToList(lines, line);
    }
  }
  segmentList->SetList(0, wuxStringList, lines, wuxEnd);
  DestroyStringList(lines);
}

// The pointer is cleared after closing, so repeated calls, as from DestroyRespond and then the
// destructor, close the file once.
void JMSClassListPCTPanel::ClosePCTFile() {
  if (pctFile) GDBClose(pctFile);
  pctFile = nullptr;
}

void JMSClassListPCTPanel::PCTFileChangedCB(const char* path) {
  if (!path || !*path || !DKCheck(path)) {
    Warn(NLSLookup("@InvalidFilename:Invalid filename."));
    return;
  }
  FILE* fp = nullptr;
  {
    // Inside this scope a failed open comes back as a null pointer instead of ending in the fatal
    // error handling; the error number left behind is cleared below.
    IMPFatalScope quiet(0);
    fp = GDBOpen(path, "r");
  }
  if (!fp) {
    IMPSetErrno(0);
    Warn(MkName(NLSLookup("@CannotOpenForRead:Unable to open %s\nfor reading."), path));
    return;
  }
  // The earlier file is closed only once the new one is open, so a failed choice leaves the file
  // and its segment list in use.
  ClosePCTFile();
  pctFile = fp;
  pctFileName = path;
  if (pctSelector && std::strcmp(pctSelector->GetFileName(), path) != 0) pctSelector->SetFileName(path, 0);
  FillSegmentList();
  // The number belonged to the previous file and might name a different segment, or none, in this
  // one.
  if (segmentField) segmentField->SetText("", 0);
}

// An index outside 0 to 2 falls back to red. The check boxes act as a radio group: pressing the
// current one again releases it, and the loop presses it back in.
void JMSClassListPCTPanel::SetCurrentSlot(int slot) {
  currentSlot = slot < 0 || slot > 2 ? 0 : slot;
  for (int s = 0; s < 3; ++s)
    if (slotButtons[s] && slotButtons[s]->GetPressed() != (s == currentSlot))
      slotButtons[s]->SetPressed(s == currentSlot, 0);
}

void JMSClassListPCTPanel::ChooseChannelLine(int line) {
  const char* text = PctListLine(channelList, line);
  if (!text) return;
  if (slotFields[currentSlot]) slotFields[currentSlot]->SetText(PctLineNumber(text).c_str(), 0);
  // Moving on to the next slot lets three picks in a row fill red, green and blue; after blue (2)
  // the sum 3 % 3 returns to red.
  SetCurrentSlot((currentSlot + 1) % 3);
}

// Only copies the number into the field, which can also be typed in; whether the segment exists is
// checked in AcceptCB.
void JMSClassListPCTPanel::ChooseSegmentLine(int line) {
  const char* text = PctListLine(segmentList, line);
  if (text && segmentField) segmentField->SetText(PctLineNumber(text).c_str(), 0);
}

void JMSClassListPCTPanel::SelectTab(int index) {
  if (tabs) tabs->SelectTab(index);
}

// Returns 1 once the table is filled and announced. Returns 0 after a warning, with the window
// left open and the table, the channels and the generated flag as they were.
int JMSClassListPCTPanel::AcceptCB() {
  const int tab = tabs ? tabs->GetSelectedTabIndex() : kGenerateTab;
  if (tab == kImportTab) {
    if (!pctFile) {
      Warn(NLSLookup(kPctNoFile));
      return 0;
    }
    const int segment = PctFieldNumber(segmentField);
    int type = 0;
    // The first type that has the number is kept, so a GDB_SEG_PCT segment is preferred to a
    // breakpoint one of the same number.
    for (int t : kPctSegmentTypes)
      if (!type && segment > 0 && GDBSegExist(pctFile, t, segment)) type = t;
    // Errors while the layer or its table is fetched give null here, so they end in the same
    // warning as a segment that doesn't exist.
    auto* layer = type ? dynamic_cast<TYRNPCTLayer*>(
                             IMPWithoutFatal([&] { return fp2TYRNFile(pctFile)->GetLayerRef(type, segment); }))
                       : nullptr;
    TYRNPCT* pct = layer ? IMPWithoutFatal([&] { return layer->GetPCTRef(); }) : nullptr;
    if (!pct) {
      Warn(NLSLookup("@InvalidPCTsegment:Invalid PCT segment."));
      return 0;
    }
    std::memset(table, 0, sizeof table);
    pct->GetClassicPCT(table);
    generated = 0;
  } else {
    if (!channelFile) {
      Warn(NLSLookup(kPctNoFile));
      return 0;
    }
    const int count = GDBChanNum(channelFile);
    // The choices are gathered apart from channels, so a bad third number can't leave the panel
    // with two new channels and one old. In a file of 6 channels, 1 to 6 are accepted; an empty
    // field counts as 0.
    int chosen[3];
    for (int s = 0; s < 3; ++s) {
      chosen[s] = PctFieldNumber(slotFields[s]);
      if (chosen[s] < 1 || chosen[s] > count) {
        Warn(NLSLookup("@InvalidChanChoice:Invalid channel choice(s)."));
        return 0;
      }
    }
    int codes[3];
    for (int s = 0; s < 3; ++s) {
      const int item = enhanceMenus[s] ? enhanceMenus[s]->GetSelection() : kPctEqualItem;
      // The menu position is turned into an enhancement code, and a position outside the menu
      // counts as Equal.
      codes[s] = kPctEnhanceCodes[item >= 0 && item < 5 ? item : kPctEqualItem];
      channels[s] = chosen[s];
    }
    generated = 1;
    GeneratePCT(codes[0], codes[1], codes[2]);
  }
  // The table, the generated flag and the channels have to be final before this, since the event
  // tells listeners that the choice is ready.
  SendEvent(new WUXSelectEvent(this));
  Popdown();
  return 1;
}

// Gives each class the mean colour of its pixels after enhancement. The enhancement needs the
// histogram of the whole image, so the channels are read twice: once to count, once to sum. The
// table is left all zero when there is no file or the image is empty.
void JMSClassListPCTPanel::GeneratePCT(int redEnhancement, int greenEnhancement, int blueEnhancement) {
  std::memset(table, 0, sizeof table);
  if (!channelFile) return;
  double sums[3][256] = {};
  int64_t counts[256] = {};
  int histograms[3][256] = {};
  const int width = GDBChanXSize(channelFile), height = GDBChanYSize(channelFile);
  if (width <= 0 || height <= 0) return;
  // The read interleaves the channels in this order, so a pixel takes four bytes: its class, then
  // its red, green and blue values. For x = 2 the class is byte 8 and blue is byte 11.
  const int list[4] = {classifiedChannel, channels[0], channels[1], channels[2]};
  // The cast comes before the multiplication, so that a very wide line doesn't overflow an int.
  std::vector<uint8_t> line(static_cast<size_t>(width) * 4);
  WUXMonitor* monitor = TYRNSession::GetMonitor(0);
  const char* progress = NLSLookup("@CILPCT-GeneratePCTProgress:Generating PCT");
  if (monitor) WUXMonitorProgress(0, progress, monitor);
  for (int y = 0; y < height; ++y) {
    GDBByteChanIO(channelFile, 0, 0, y, width, 1, line.data(), width, 1, 4, list);
    for (int x = 0; x < width; ++x)
      for (int s = 0; s < 3; ++s) ++histograms[s][line[static_cast<size_t>(x) * 4 + 1 + s]];
    if (monitor) WUXMonitorProgress(static_cast<double>(y) / height * 0.5, progress, monitor);
  }
  uint8_t lookup[3][256];
  const int codes[3] = {redEnhancement, greenEnhancement, blueEnhancement};
  for (int s = 0; s < 3; ++s) {
    // The lookup starts as the identity, giving TYRNEnhanceCompute defined values to begin with.
    for (int v = 0; v < 256; ++v) lookup[s][v] = static_cast<uint8_t>(v);
    TYRNEnhanceCompute(codes[s], histograms[s], lookup[s], 256);
  }
  for (int y = 0; y < height; ++y) {
    // Only one line is held in memory, so the pixels have to be read again now that the lookups
    // are known.
    GDBByteChanIO(channelFile, 0, 0, y, width, 1, line.data(), width, 1, 4, list);
    for (int x = 0; x < width; ++x) {
      const uint8_t* pixel = &line[static_cast<size_t>(x) * 4];
      for (int s = 0; s < 3; ++s) sums[s][pixel[0]] += lookup[s][pixel[1 + s]];
      ++counts[pixel[0]];
    }
    if (monitor) WUXMonitorProgress((static_cast<double>(y) / height + 1) * 0.5, progress, monitor);
  }
  if (monitor) WUXMonitorProgress(1, progress, monitor);
  // Classes without pixels are skipped, which avoids a division by zero and leaves them black. The
  // mean is cut, not rounded: values 10, 11 and 11 sum to 32 and give 10. Blue of class 10 goes to
  // entry 2 * 256 + 10 = 522.
  for (int code = 0; code < 256; ++code)
    if (counts[code] > 0)
      for (int s = 0; s < 3; ++s)
        table[s * 256 + code] = static_cast<uint8_t>(sums[s][code] / static_cast<double>(counts[code]));
}

void JMSClassListPCTPanel::EventCB(XOMEvent* event) {
  auto* self = static_cast<JMSClassListPCTPanel*>(event->GetTarget());
  if (event->GetCode() == WPopupEvent::Code)
    self->Popup();
  else
    self->Popdown();
}

void JMSClassListPCTPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<JMSClassListPCTPanel*>(event->GetTarget());
  auto* element = static_cast<WUXElement*>(event->GetSource());
  // Tested before the other window events, because the controls are gone with the window. Clearing
  // the pointers makes the null checks elsewhere hold and lets Popup build afresh.
  if (element == self->window && event->GetCode() == WObjectDestroyEvent::Code) {
    // The owner's window took this one with it.
    self->window = nullptr;
    self->tabs = nullptr;
    self->fileLabel = nullptr;
    self->channelList = self->segmentList = nullptr;
    self->pctSelector = nullptr;
    self->segmentField = nullptr;
    for (int s = 0; s < 3; ++s) {
      self->slotButtons[s] = nullptr;
      self->slotFields[s] = nullptr;
      self->enhanceMenus[s] = nullptr;
    }
    return;
  }
  // What remains from the window is a close request or a popdown; both just hide it, so the
  // entries are still there at the next Popup.
  if (element == self->window) {
    self->Popdown();
    return;
  }
  if (element == self->channelList) {
    self->ChooseChannelLine(self->channelList->GetSelection());
    return;
  }
  if (element == self->segmentList) {
    self->ChooseSegmentLine(self->segmentList->GetSelection());
    return;
  }
  if (element == self->pctSelector) {
    self->PCTFileChangedCB(self->pctSelector->GetFileName());
    return;
  }
  for (int s = 0; s < 3; ++s)
    if (element == self->slotButtons[s]) {
      self->SetCurrentSlot(s);
      return;
    }
  // An element without a name is treated as having an empty one, since strcmp can't take null; it
  // then matches no button.
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "AcceptB")) {
    self->AcceptCB();
  } else if (!std::strcmp(name, "CancelB")) {
    self->Popdown();
  } else if (!std::strcmp(name, "HelpB")) {
    // The help page follows the tab in view, and the generate page is used when there is no tab
    // control.
    const int tab = self->tabs ? self->tabs->GetSelectedTabIndex() : kGenerateTab;
    YXTShowHelp(tab == kImportTab ? "Vezide_Rozezi|Aggregate_Generate_PCT|Import_PCT"
                                  : "Vezide_Rozezi|Aggregate_Generate_PCT");
  }
}
