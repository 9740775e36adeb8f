// The merge wizard's layer parameter windows: image, bitmap, vector and a
// generic one for every other layer type.
#include "cv/rastertools/datamergeparams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/render/objects/tyrnregistry.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace {

// Builds the windows in which a user edits one merge layer entry, and writes the choices back into
// it. Make picks the panel by layer type; the shared base sets up the window, its buttons, the
// description and the output layer menu, and each kind adds its own rows. Controls are found again
// by name when OK is pressed, so the names used while building and in Apply have to agree. OK runs
// Apply before Release, because Release gives up the window that Apply reads; Cancel and closing
// the window leave the entry untouched.
const int kImageLayer = 2;
const int kBitmapLayer = 101;
const int kVectorLayer = 116;

// The "new" item of the generic panel's output menu by layer type.
const char* GenericNewItem(int layerType) {
  static const struct {
    int type;
    const char* text;
  } kItems[] = {{121, "@DMG-ONewSIGL:[SIG]New SIG Layer"}, {140, "@DMG-ONewTxtL:[TEX]New TEX Layer"},
                {150, "@DMG-ONewGEOL:[GEO]New GEO Layer"}, {160, "@DMG-ONewORBL:[ORB]New ORB Layer"},
                {170, "@DMG-ONewLUTL:[LUT]New LUT Layer"}, {171, "@DMG-ONewPCTL:[PCT]New PCT Layer"},
                {180, "@DMG-ONewBINL:[BIN]New BIN Layer"}, {181, "@DMG-ONewARRL:[ARR]New ARR Layer"},
                {214, "@DMG-ONewGCPL:[GCP]New GCP Layer"}};
  // A type missing from the table gets the general text below, so an unlisted layer type still has
  // a usable first menu item. For example, 170 finds the LUT text, while 999 falls through.
  for (const auto& item : kItems)
    if (item.type == layerType) return item.text;
  return "@DMG-ONewOutputL:New Output Layer";
}

// The format has to take an int and then a string, in that order. With "%d:%s", 3 and "Red" it
// gives "3:Red"; the extra 32 bytes leave room for the number and colon beside a full description,
// and snprintf cuts anything longer.
std::string ParamPrintf(const char* format, int number, const char* text) {
  char buffer[GDB_DESCRIPTION_SIZE + 32];
  std::snprintf(buffer, sizeof buffer, format, number, text);
  return buffer;
}

// A missing field and a field without text both read as the empty string, so callers can pass the
// result of Find straight in.
std::string FieldText(WUXElement* field) { return field && field->GetText() ? field->GetText() : ""; }

// The cast gives null both for a missing control and for one that is not an option menu; either
// way the answer is 0, the first item.
int MenuIndex(WUXElement* menu) {
  auto* options = dynamic_cast<WUXOptionMenu*>(menu);
  return options ? options->GetSelection() : 0;
}

}  // namespace

// Pairs each layer's number with its menu text, in file order. An empty name, a file that is not
// on disk or one that does not open gives an empty list, which leaves the output menu with its
// "new" item alone.
std::vector<std::pair<int, std::string>> MergeExistingOutputLayers(const std::string& output, int layerType) {
  std::vector<std::pair<int, std::string>> layers;
  if (output.empty() || !DKCheck(output.c_str())) return layers;
  FILE* fp = IMPWithoutFatal([&] { return GDBOpen(output.c_str(), "r"); });
  if (!fp) return layers;
  // The returns inside this lambda leave the lambda, not the function, so the file is still closed
  // below after the early return for channels.
  IMPTrapCallHere([&] {
    char text[GDB_DESCRIPTION_SIZE + 1] = {};
    if (layerType == kImageLayer) {
      const int channels = GDBChanNum(fp);
      for (int c = 1; c <= channels; ++c) {
        // The buffer is shared by all turns of the loop; emptying it first keeps the previous
        // channel's description from showing up if the read writes nothing.
        text[0] = 0;
        GDBChanDescIO(fp, 0, c, text);
        layers.emplace_back(c, ParamPrintf("%d:%s", c, text));
      }
      return;
    }
    // Segments are walked by asking for the next one after the last found, starting from 0 and
    // ending at -1. Their numbers may have gaps, which is why the number is stored with the text
    // instead of being derived from the position.
    for (int s = GDBSegNext(fp, layerType, 0); s != -1; s = GDBSegNext(fp, layerType, s)) {
      text[0] = 0;
      GDBSegDescIO(fp, 0, layerType, s, text);
      layers.emplace_back(s, ParamPrintf("%d:%s", s, text));
    }
  });
  GDBClose(fp);
  return layers;
}

// Depth-first search: a child is tested before its own children, and the first match wins, so a
// name used twice below the same parent finds the earlier one. The parent itself is not tested,
// and a null parent gives null.
WUXElement* MergeFindBelow(const WUXParent* parent, const char* name) {
  for (int i = 0; parent && i < parent->GetNumChildren(); ++i) {
    WUXElement* child = parent->GetChildren()[i];
    if (child && child->GetName() && std::strcmp(child->GetName(), name) == 0) return child;
    if (WUXElement* below = child && child->IsParent() ? MergeFindBelow(static_cast<WUXParent*>(child), name) : nullptr)
      return below;
  }
  return nullptr;
}

// ------------------------------------------------------------ common part

MergeParameterPanel::MergeParameterPanel(const MergeParameterTarget& t, const char* windowName, const char* title,
                                         const char* helpTopic)
    : entry(t.entry), target(t), topic(helpTopic) {
  SetSerializable(0);
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  // When there is no display the constructor has already returned without making a window, which
  // is why the derived constructors test for one before adding rows.
  window = new WUXWindow(display, windowName, wuxTitle, title, wuxEnd);
  // Close request, popdown and the three buttons all lead to ControlCB with this panel as user
  // data. The button names are what ControlCB compares and what Release looks up, so a renamed
  // button has to change in all three places.
  window->AddCallback(WUXCloseRequestEvent::Code, ControlCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXPopdownEvent::Code, ControlCB, EvImmediate, nullptr, this);
  static const char* const kButtons[][2] = {{"OKB", "@@OK"}, {"CancelB", "@@Cancel"}, {"HelpB", "@@Help"}};
  for (const auto& b : kButtons)
    window->AddActionButton(b[0], wuxText, b[1], wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, ControlCB,
                            wuxCallbackData, this, wuxEnd);
}

// After Ok or Cancel this is a second call to Release, which then finds the slot and window
// already null and does nothing.
MergeParameterPanel::~MergeParameterPanel() { Release(); }

void MergeParameterPanel::Release() {
  // The slot is cleared only while it still names this panel, so a pointer to another panel stored
  // there meanwhile is kept.
  if (slot && *slot == this) *slot = nullptr;
  slot = nullptr;
  WUXWindow* former = window;
  if (!former) return;
  // The member is nulled before the window is popped down, because popping down can raise the
  // popdown event; ControlCB ignores events once the window is null, so Release is not entered
  // again through Cancel.
  window = nullptr;
  // The callbacks carry this panel's pointer, so they are taken off the window and its buttons
  // before the window is destroyed and the panel goes away.
  former->RemoveCallback(-1, ControlCB, EvAny, nullptr, this);
  for (const char* b : {"OKB", "CancelB", "HelpB"})
    if (WUXElement* button = MergeFindBelow(former, b)) button->RemoveCallback(-1, ControlCB, EvAny, nullptr, this);
  former->Popdown();
  former->Destroy();
}

// Has to come before the other rows: it sets lastRow to the description area, and the input file
// and layer rows, then those of the derived panel, hang below it. A null second name leaves out
// the second line, as the generic panel does.
void MergeParameterPanel::AddDescription(const char* first, const char* second, const char* secondText) {
  auto* area = new WUXArea(window, "DescriptionA", wuxEnd);
  WUXElement* line =
      new WUXLabel(area, first, wuxText, "@SelOutputLayerDefault:Select output layer(default is new layer)", wuxEnd);
  if (second) new WUXLabel(area, second, wuxText, secondText, wuxTopAttach, line, wuxEnd);
  lastRow = area;
  AddRow(new WUXLabel(window, "InputFL", wuxText, "@DMG-InputFL:Input File:", wuxEnd),
         new WUXLabel(window, "DescFL", wuxText, target.inputFile.c_str(), wuxEnd));
  AddRow(new WUXLabel(window, "InputLL", wuxText, "@DMG-InputLL:Input Layer:", wuxEnd),
         new WUXLabel(window, "DescLL", wuxText, target.inputLayer.c_str(), wuxEnd));
}

// Rows are stacked by their labels: the new label and control both attach under the previous row's
// label, with the control to the right of its own label. The new label then becomes the anchor, so
// the order of calls is the order on screen.
void MergeParameterPanel::AddRow(WUXElement* label, WUXElement* control) {
  if (lastRow) label->Place(wuxTopAttach, lastRow, wuxEnd);
  control->Place(wuxLeftAttach, label, wuxEnd);
  if (lastRow) control->Place(wuxTopAttach, lastRow, wuxEnd);
  lastRow = label;
}

void MergeParameterPanel::AddOutputMenu(const char* menu, const char* newItem) {
  std::string list = newItem;
  // Position in this list equals position in the menu, with 0 standing for the "new" item. If the
  // output holds segments 4 and 7, the list is 0, 4, 7, and choosing item 2 later gives target 7.
  outputNumbers.assign(1, 0);
  // Only a file that was there when the entry was made has layers to
  // write into.
  if (entry && !entry->newOutput)
    for (const auto& layer : MergeExistingOutputLayers(target.outputName, entry->layerType & 0xffff)) {
      outputNumbers.push_back(layer.first);
      list += "|" + layer.second;
    }
  outputMenu = new WUXOptionMenu(window, menu, wuxTokenString, list.c_str(), wuxEnd);
  // An earlier choice is shown again when the panel is reopened. If the output now lists fewer
  // layers than the stored index needs, the selection falls back to the "new" item.
  const int index = !entry || entry->newTarget ? 0 : entry->menuIndex;
  outputMenu->SetSelection(index >= 0 && index < static_cast<int>(outputNumbers.size()) ? index : 0, 0, 0);
  AddRow(new WUXLabel(window, "OutputL", wuxText, "@DMG-OutputLL:Output Layer:", wuxEnd), outputMenu);
}

WUXElement* MergeParameterPanel::Find(const char* name) const { return MergeFindBelow(window, name); }

void MergeParameterPanel::Popup() {
  if (window) window->Popup(0, static_cast<WUXWindow*>(nullptr));
}

// Turns the menu position back into a layer number through outputNumbers. Position 0 or one
// outside the list means a new layer, with target 0; the position itself is kept too, so the next
// panel can restore it. The derived versions call this first and then store their own fields.
void MergeParameterPanel::Apply() {
  if (!entry || !outputMenu) return;
  const int chosen = outputMenu->GetSelection();
  if (chosen <= 0 || chosen >= static_cast<int>(outputNumbers.size())) {
    entry->newTarget = 1;
    entry->target = 0;
    entry->menuIndex = 0;
  } else {
    entry->newTarget = 0;
    entry->target = outputNumbers[static_cast<size_t>(chosen)];
    entry->menuIndex = chosen;
  }
}

void MergeParameterPanel::Ok() {
  // Apply must run while the window exists: after Release, Find returns null for every name, and
  // the image panel would then store empty text and first menu items over the user's choices.
  Apply();
  Release();
  Destroy();
}

void MergeParameterPanel::Cancel() {
  Release();
  Destroy();
}

void MergeParameterPanel::Help() { WUXHelpSetTopic(topic.c_str(), nullptr); }

// The single entry point for the window's events. Ok and Cancel end by destroying the panel, so
// nothing here may use self after either call.
void MergeParameterPanel::ControlCB(XOMEvent* event) {
  auto* self = static_cast<MergeParameterPanel*>(event->GetUserData());
  if (!self || !self->window) return;
  const int code = event->GetCode();
  if (code == WUXCloseRequestEvent::Code || code == WUXPopdownEvent::Code) return self->Cancel();
  auto* element = dynamic_cast<WUXElement*>(event->GetSource());
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "OKB"))
    self->Ok();
  else if (!std::strcmp(name, "CancelB"))
    self->Cancel();
  else if (!std::strcmp(name, "HelpB"))
    self->Help();
}

// Compares the type with the three known kinds; any other value, such as 180, gets the generic
// panel. The caller receives a panel that destroys itself on OK or Cancel, so the pointer must not
// be used after that.
MergeParameterPanel* MergeParameterPanel::Make(const MergeParameterTarget& target) {
  const int type = target.entry ? target.entry->layerType : 0;
  if (type == kImageLayer) return new MergeImageParameterPanel(target);
  if (type == kBitmapLayer) return new MergeBitmapParameterPanel(target);
  if (type == kVectorLayer) return new MergeVectorParameterPanel(target);
  return new MergeGenericParameterPanel(target);
}

// ------------------------------------------------------------ the four kinds

namespace {

// Item positions are the values stored in entry->order, so the sequence must not change: 0 is
// Exact, 1 Thin Plate Spline, and 3 the 2nd order.
const char* const kOrders =
    "@OExact:Exact|@OTPS:Thin Plate Spline|@O1st:1st Order|@O2nd:2nd Order|@O3rd:3rd Order|@O4th:4th Order|@O5th:5th "
    "Order";

// The starting index counts from 0 and is handed on as given; values the entry counts from 1 have
// to be lowered by one before the call.
WUXOptionMenu* Options(WUXParent* window, const char* name, const char* list, int initial) {
  auto* menu = new WUXOptionMenu(window, name, wuxTokenString, list, wuxEnd);
  menu->SetSelection(initial, 0, 0);
  return menu;
}

// The longest int, -2147483648, needs 12 bytes with its terminator, so 16 are enough.
std::string IntText(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

}  // namespace

MergeImageParameterPanel::MergeImageParameterPanel(const MergeParameterTarget& t)
    : MergeParameterPanel(t, "ImageParameterW", "@DMG-SetImageParameter:Data Merge Wizard - Set Image Parameters",
                          "Vezide_Rozezi|DataMergeSetImageParameterPanel") {
  mcRegisterTYRNClass("MergeImageParameterPanel", "TYRNObject", nullptr);
  SetName("ImageParameterPanel", nullptr);
  if (!window) return;
  AddDescription("IPDescL1", "IPDescL20", "@DMG-IPDesc20:Set properties for translation of image data");
  AddOutputMenu("OutputOM", "@DMG-IMGNewL:[IMAGE]New Layer");
  // An empty field stands for "no value set", since 0 is itself a possible no-data value. The
  // buffer holds even the largest float, whose "%f" text stays under 50 characters.
  char noData[64] = "";
  if (entry->hasNoData) std::snprintf(noData, sizeof noData, "%f", static_cast<double>(entry->noData));
  AddRow(new WUXLabel(window, "BackgroundL", wuxText, "@DMG-BackgroundL:No Data Value:", wuxEnd),
         new WUXTextField(window, "BackgroundTF", wuxText, noData, wuxWidthInChars, 15, wuxEnd));
  // Data types count from 1 and menu items from 0, so type 3 selects item 2, "16 Bit Unsigned". A
  // type outside 1 to 4 starts at the first item.
  AddRow(new WUXLabel(window, "OutputTL", wuxText, "@DMG-OutputTL:Output Type:", wuxEnd),
         Options(window, "OutputTOM", "8 Bit Unsigned|16 Bit Signed|16 Bit Unsigned|32 Bit Real",
                 entry->dataType >= 1 && entry->dataType <= 4 ? entry->dataType - 1 : 0));
  AddRow(new WUXLabel(window, "ScalingL", wuxText, "@DMG-ScalingFuncL:Scaling Function:", wuxEnd),
         Options(window, "ScalingOM", "LIN|SQR|ROOT|POW 1|POW 2|LOG|NQ|EQ", entry->scaling));
  AddRow(new WUXLabel(window, "ResamplingL", wuxText, "@ResamplingL:Resampling:", wuxEnd),
         Options(window, "ResamplingOM", "@@Nearest|@DMG-Bili:Bilinear|@@Cubic",
                 entry->resampling >= 1 ? entry->resampling - 1 : 0));
  AddRow(new WUXLabel(window, "TransformOrderL", wuxText, "@TransformOrderL:Transform Order:", wuxEnd),
         Options(window, "TransformOrderOM", kOrders, entry->order));
  AddRow(new WUXLabel(window, "SamplingIntervalL", wuxText, "@SamplingIntervalL:Sampling Interval:", wuxEnd),
         new WUXTextField(window, "SamplingTF", wuxText, IntText(entry->sampling).c_str(), wuxWidthInChars, 7, wuxEnd));
}

// Reverses the constructor's conversions: data type and resampling get 1 added back, while scaling
// and order are stored as menu positions.
void MergeImageParameterPanel::Apply() {
  MergeParameterPanel::Apply();
  const std::string noData = FieldText(Find("BackgroundTF"));
  // Whether text is present decides the flag, not its value: typing 0 sets hasNoData to 1 with
  // noData 0, and clearing the field sets both to 0.
  entry->hasNoData = noData.empty() ? 0 : 1;
  entry->noData = noData.empty() ? 0.0f : static_cast<float>(std::atof(noData.c_str()));
  entry->dataType = MenuIndex(Find("OutputTOM")) + 1;
  entry->scaling = MenuIndex(Find("ScalingOM"));
  entry->resampling = MenuIndex(Find("ResamplingOM")) + 1;
  entry->order = MenuIndex(Find("TransformOrderOM"));
  entry->sampling = std::atoi(FieldText(Find("SamplingTF")).c_str());
}

MergeBitmapParameterPanel::MergeBitmapParameterPanel(const MergeParameterTarget& t)
    : MergeParameterPanel(t, "BitmapParameterW", "@DMG-SetBitmapParameter:Data Merge Wizard - Set Bitmap Parameters",
                          "Vezide_Rozezi|DataMergeSetBitmapParameterPanel") {
  mcRegisterTYRNClass("MergeBitmapParameterPanel", "TYRNObject", nullptr);
  SetName("BitmapParameterPanel", nullptr);
  if (!window) return;
  AddDescription("IPDescL1", "IPDescL21", "@DMG-IPDesc21:Set properties for translation of bitmap data");
  AddOutputMenu("OutputOM", "@DMG-ONewBitmapL:[BIT]New Bitmap Layer");
  AddRow(new WUXLabel(window, "TransformOrderL", wuxText, "@TransformOrderL:Transform Order:", wuxEnd),
         Options(window, "TransformOrderOM", kOrders, entry->order));
  AddRow(
      new WUXLabel(window, "SamplingL", wuxText, "@SamplingIntervalL:Sampling Interval:", wuxEnd),
      new WUXTextField(window, "SamplingTF", wuxText, IntText(entry->sampling).c_str(), wuxWidthInChars, 10, wuxEnd));
}

// Stores just the order and sampling rows this panel shows; the entry's raster settings, such as
// scaling and data type, stay as they were.
void MergeBitmapParameterPanel::Apply() {
  MergeParameterPanel::Apply();
  entry->order = MenuIndex(Find("TransformOrderOM"));
  entry->sampling = std::atoi(FieldText(Find("SamplingTF")).c_str());
}

MergeVectorParameterPanel::MergeVectorParameterPanel(const MergeParameterTarget& t)
    : MergeParameterPanel(t, "VectorParameterW", "@DMG-SetVectorParameter:Data Merge Wizard - Set Vector Parameters",
                          "Vezide_Rozezi|Tools_File_Merge_Wizard") {
  mcRegisterTYRNClass("MergeVectorParameterPanel", "TYRNObject", nullptr);
  SetName("VectorParameterPanel", nullptr);
  if (!window) return;
  AddDescription("IPDescL1", "IPDescL22", "@DMG-IPDesc22:Choose whether or not to clip the vector extents");
  // The menu's name differs from the image panel's, which does no harm because the base keeps a
  // pointer to the menu and does not look it up by name.
  AddOutputMenu("VOutputOM", "@DMG-ONewVectorL:[VEC]New Vector Layer");
  auto* clip = new WUXCheckBox(window, "OutputChB", wuxText, "", wuxEnd);
  clip->SetPressed(entry->clip ? 1 : 0, 0);
  AddRow(new WUXLabel(window, "ClipL", wuxText, "@DMG-ClipL:Clip to Extents:", wuxEnd), clip);
}

void MergeVectorParameterPanel::Apply() {
  MergeParameterPanel::Apply();
  // If the check box is not found the entry keeps its former clip value, unlike the menus, where a
  // missing control reads as 0.
  if (auto* clip = dynamic_cast<WUXCheckBox*>(Find("OutputChB"))) entry->clip = clip->GetPressed() ? 1 : 0;
}

MergeGenericParameterPanel::MergeGenericParameterPanel(const MergeParameterTarget& t)
    : MergeParameterPanel(t, "GenericParameterW", "@DMG-SetLayerParameter:Data Merge Wizard - Set Layer Parameters",
                          "Vezide_Rozezi|Tools_File_Merge_Wizard") {
  mcRegisterTYRNClass("MergeGenericParameterPanel", "TYRNObject", nullptr);
  SetName("GenericParameterPanel", nullptr);
  if (!window) return;
  AddDescription("IPDescL5", nullptr, nullptr);
  // The mask drops the subtype in the high 16 bits before the table lookup, for example 0x100AA
  // becomes 0xAA, which is 170 and finds the LUT text.
  AddOutputMenu("VOutputOM", GenericNewItem(entry->layerType & 0xffff));
}
