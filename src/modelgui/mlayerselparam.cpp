// The layer selector control: reading the chosen file's layers, the tab
// buttons of the kinds it holds, adding and removing chosen layers, the
// chosen layers the file lacks, and the value text written on accept.
#include "modelgui/mlayerselparam.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "gearkit/compat.h"
#include "gearkit/wuutil.h"
#include "model/m_fileinfo.h"
#include "model/m_keys.h"
#include "model/m_parameter.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"

namespace {

// The tab buttons in their order, with the layer type each stands for.
const struct {
  const char* name;
  const char* label;
  // The four types above 65535 are 116 plus one higher bit, such as 131188 = 131072 + 116, so
  // their low 16 bits are the Vector type. Type 1 is the filter that lets everything through.
  int type;
} kTabs[MLayerSelectorMCPParameter::kTabCount] = {
    {"AllRB", "@@All", 1},         {"RasterRB", "@@Raster", 2},    {"VectorRB", "@@Vector", 116},
    {"TableRB", "@@Table", 65652}, {"PointRB", "@@Point", 131188}, {"LineRB", "@@Line", 262260},
    {"AreaRB", "@@Area", 524404},  {"BITRB", "@@Bitmap", 101},     {"LUTRB", "@@LUT", 170},
    {"PCTRB", "@@PCT", 171},       {"TEXRB", "@@Text", 140},       {"GEORB", "@@GEO", 150},
    {"GCPRB", "@@GCP", 214},       {"SIGRB", "@@SIG", 121},        {"BINRB", "@@BIN", 180},
    {"ARRRB", "@@Array", 181},     {"ORBRB", "@@ORB", 160}};

// The order in which the kinds a file holds show their buttons (indices
// into the table above).
const int kShownOrder[] = {1, 11, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16};

// The kinds the missing layers are listed by, in the message's order.
const char* const kMissingKinds[] = {"IMG", "VEC", "BIT", "SIG",    "TEX", "ORB",
                                     "LUT", "PCT", "BIN", "GCPOLD", "GCP", "ARR"};

// The layer type's short name that leads the layer's text form.
std::string ShortName(const MLayerInfo* layer) { return MSplitFields(layer ? layer->GetKey() : "", '^')[0]; }

}  // namespace

// The order of the arguments matters: first is the filter, second the layer's type. Filter 116
// accepts type 131188, whose low 16 bits are 116, but filter 131188 does not accept a plain 116.
// The pairs let the LUT and PCT tabs take the BLUT and BPCT types as well, in either order.
bool MLayerSelectorMCPParameter::TypesMatch(int first, int second) {
  if (first == second || first == (second & 0xffff)) return true;
  auto pair = [&](int a, int b) { return (first == a && second == b) || (first == b && second == a); };
  return pair(170, 172) || pair(171, 173);
}

MLayerSelectorMCPParameter::MLayerSelectorMCPParameter(MParameter* parameter)
    : MPlainMCPParameter(parameter), files_(std::make_unique<MFileInfo>(static_cast<const char*>(nullptr))) {
  layoutMode_ = 1;
  stretchHorizontally_ = stretchVertically_ = 1;
}

MLayerSelectorMCPParameter::~MLayerSelectorMCPParameter() = default;

// Builds the tabs above the two lists, then fills them from the value text, whose fields are split
// by "|": the file name first, then one key for each chosen layer.
void MLayerSelectorMCPParameter::Create(WUXParent* parent, int index) {
  MBaseMCPParameter::Create(parent, index);
  CreateControlArea(0);
  tabArea_ = new WUXArea(controlArea_, "TabSelectA", wuxMargin, 2, wuxFrame, int{WUXFrameEtchedIn}, wuxXOff, 0,
                         wuxXSize, 400, wuxResizable, int{WUXOBoth}, wuxEnd);
  tabLabel_ = new WUXLabel(tabArea_, "TabSelectL", wuxText, "I", wuxWidthInChars, 32, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  group_ = new WUXRadioManager(tabArea_, "TabSelectRM", wuxEnd);
  for (int i = 0; i < kTabCount; ++i) {
    buttons_[i] = new WUXRadioButton(tabArea_, kTabs[i].name, wuxText, kTabs[i].label, wuxTopAttach, tabLabel_, wuxEnd);
    buttons_[i]->SetVisible(0);
    group_->AddRadioButton(buttons_[i]);
  }
  // The selection is set before TabCB is attached, so it cannot reach the callback while the lists
  // do not exist yet.
  group_->SetSelection(0, 0, 0);
  Watch(group_)->AddCallback(WUXValueChangedEvent::Code, TabCB, EvImmediate, nullptr, this);
  tabArea_->Size(wuxYSize, tabLabel_->GetYSize() + WUGetSpacing() + 2 * buttons_[0]->GetYSize() + 2, wuxEnd);
  UpdateTabLabel();
  auto side = [&](const char* areaName, const char* buttonName, const char* text, XOMEventCallback pressed,
                  XOMEventCallback chosen, WUXArea** area, WUXButton** button, WUXList** list) {
    *area = new WUXArea(controlArea_, areaName, wuxMargin, 2, wuxFrame, int{WUXFrameEtchedIn}, wuxResizable,
                        int{WUXOBoth}, wuxYSize, 400, wuxEnd);
    *button = new WUXButton(*area, buttonName, wuxText, text, wuxXOff, 2, wuxYOff, 0, wuxEnd);
    Watch(*button)->AddCallback(WUXSelectEvent::Code, pressed, EvImmediate, nullptr, this);
    *list = new WUXList(*area, "LST", wuxText, " ", wuxTopAttach, *button, wuxXOff, 2, wuxYOff, 2, wuxResizable,
                        int{WUXOBoth}, wuxListStyle, 1, wuxHasScrollBar, int{WUXOBoth}, wuxHeightInChars, 5, wuxXSize,
                        400, wuxEnd);
    Watch(*list)->AddCallback(WUXSelectEvent::Code, chosen, EvImmediate, nullptr, this);
  };
  side("InputLayersA", "AddAllB", "Add All", AddAllCB, InputListCB, &inputArea_, &addAll_, &inputList_);
  side("OutputLayersA", "ClearAllB", "Clear All", ClearAllCB, OutputListCB, &outputArea_, &clearAll_, &outputList_);
  outputArea_->Place(wuxTopAttach, inputArea_, wuxYOff, 2, wuxEnd);
  inputArea_->Place(wuxTopAttach, tabArea_, wuxYOff, 2, wuxEnd);
  mainControl_ = inputList_;
  UpdateButtons();
  const std::vector<std::string> fields = MSplitFields(value_, '|');
  fileName_ = value_.empty() ? "" : fields[0];
  // Both handlers clear the chosen layers, so LoadSelection has to come after them.
  if (LoadFile()) {
    loaded_ = 1;
    HandleFileChange();
  } else {
    loaded_ = 0;
    HandleNoCurrentFile();
  }
  LoadSelection(value_);
}

void MLayerSelectorMCPParameter::UpdateTabLabel() {
  if (tabLabel_) tabLabel_->SetText(fileName_.empty() ? "No Data Types Available" : "Available Data Types", 0);
}

// Layer pointers taken from files_ before a load must not be used after it. Both callers go on to
// HandleFileChange or HandleNoCurrentFile, which drop them through Clear.
int MLayerSelectorMCPParameter::LoadFile() {
  if (fileName_.empty()) return 0;
  files_->SetFileName(fileName_.c_str());
  return files_->Load() ? 1 : 0;
}

// The layers of the current value are tried on the new file too: those it also has stay chosen,
// the others are reported and dropped. On failure the warning comes before HandleNoCurrentFile,
// which erases the name the warning shows.
void MLayerSelectorMCPParameter::HandleNewFile(const char* name) {
  DebugOver(0, "<MLayerSelectorMCPParameter::HandleNewFile>\n");
  fileName_ = name ? name : "";
  if (!fileName_.empty() && fileName_ != " ") {
    if (LoadFile()) {
      loaded_ = 1;
      HandleFileChange();
      if (!value_.empty()) LoadSelection(value_);
      return;
    }
    PopupWarningF(NLSLookup("@UnableToOpen_FLN_:Unable to open file %s"), fileName_.c_str());
  }
  loaded_ = 0;
  HandleNoCurrentFile();
}

// Filter 1 fits the "All" tab that ShowAvailableTabs selects. Place comes last because it works
// out the rows from the buttons then in the group.
void MLayerSelectorMCPParameter::HandleFileChange() {
  DebugOver(0, "<MLayerSelectorMCPParameter::HandleFileChange>\n");
  Clear();
  SetTypeFilter(1);
  UpdateTabLabel();
  HideTabs();
  ShowAvailableTabs();
  UpdateButtons();
  Place();
}

// Callers set loaded_ to 0 first. The name is cleared before the filter is set and the label
// updated, since both the input list and the label go by it.
void MLayerSelectorMCPParameter::HandleNoCurrentFile() {
  DebugOver(0, "<MLayerSelectorMCPParameter::HandleNoCurrentFile>\n");
  Clear();
  fileName_.clear();
  SetTypeFilter(1);
  HideTabs();
  UpdateTabLabel();
  UpdateButtons();
  Place();
}

// parsed_ owns layers that the other vectors may point to, so it is emptied after them.
void MLayerSelectorMCPParameter::Clear() {
  chosen_.clear();
  shown_.clear();
  displayed_.clear();
  missing_.clear();
  parsed_.clear();
}

// "All" never leaves the group, so index 0 of the group is always that button. The others are
// taken out only if they are in it, which makes repeated calls harmless.
void MLayerSelectorMCPParameter::HideTabs() {
  if (!group_) return;
  for (WUXRadioButton* button : buttons_) {
    button->SetVisible(0);
    button->Move(-4096, button->GetYOff());
    if (button != buttons_[0] && button->GetRadioManager()) group_->RemoveRadioButton(button);
  }
  group_->SetSelection(0, 0, 0);
}

// Buttons join the group in the order of kShownOrder, so a position in the group is not an index
// into kTabs; TabCB therefore compares the buttons themselves.
void MLayerSelectorMCPParameter::ShowAvailableTabs() {
  if (!group_) return;
  HideTabs();
  buttons_[0]->SetVisible(1);
  for (int index : kShownOrder) {
    const int type = kTabs[index].type;
    int count = files_->CountLayerInfos(type);
    // The LUT and PCT tabs also count types 172 and 173: a file with a single layer of type 172
    // and none of 170 still shows the LUT tab.
    if (type == 170 || type == 171) count += files_->CountLayerInfos(type + 2);
    if (count <= 0) continue;
    buttons_[index]->SetVisible(1);
    group_->AddRadioButton(buttons_[index]);
  }
  ArrangeRadioButtons();
  group_->SetSelection(0, 0, 0);
  AdjustVisibility();
}

void MLayerSelectorMCPParameter::AdjustVisibility() {
  if (!group_) return;
  // Showing the page shows every element again: only the buttons of the
  // file's kinds stay, and "All" only beside another.
  const WUXArray& shown = group_->GetRadioButtons();
  for (int i = 1; i < kTabCount; ++i) buttons_[i]->SetVisible(shown.IsMember(buttons_[i]));
  buttons_[0]->SetVisible(shown.GetCount() > 1);
}

// Uses the perRow_ of the last Place. After a file change the buttons are first laid out with the
// old number, then again once Place has worked out the new one.
void MLayerSelectorMCPParameter::ArrangeRadioButtons() {
  DebugOver(0, "<MLayerSelectorMCPParameter::ArrangeRadioButtons>\n");
  if (!group_ || group_->GetRadioButtons().GetCount() == 0) return;
  WUXResList grid(wuxTopAttach, tabLabel_, wuxXOff, 0, wuxEnd);
  const WUXArray& shown = group_->GetRadioButtons();
  for (int i = 0; i < shown.GetCount(); ++i) grid.AddPtr(wuxElement, shown[i]);
  WUXArrangeGrid(1, std::max(1, perRow_), 1, 1, grid);
}

void MLayerSelectorMCPParameter::TabCB(XOMEvent* event) {
  auto* control = static_cast<MLayerSelectorMCPParameter*>(event->GetUserData());
  if (!control->group_) return;
  // The buttons are known by themselves, not by their translated labels.
  const int selected = control->group_->GetSelection();
  const WUXArray& shown = control->group_->GetRadioButtons();
  if (selected < 0 || selected >= shown.GetCount()) return;
  for (int i = 0; i < kTabCount; ++i)
    if (shown[selected] == control->buttons_[i]) control->SetTypeFilter(kTabs[i].type);
}

// Narrows what both lists show. chosen_ is left alone, so layers hidden by one tab are still
// chosen and still written on accept.
void MLayerSelectorMCPParameter::SetTypeFilter(int type) {
  filter_ = type;
  LoadInputList();
  LoadOutputList();
}

// shown_[i] is the layer in row i of the list; AddSelected turns selected rows into layers by that
// index, so the two must be filled together.
void MLayerSelectorMCPParameter::LoadInputList() {
  DebugOver(0, "<MLayerSelectorMCPParameter::UnloadInputLayersList>\n");
  shown_.clear();
  if (inputList_) inputList_->SetList(0, wuxTokenString, "", wuxEnd);
  if (!fileName_.empty() && loaded_) {
    // Only the array is deleted here; the layers in it live on and are kept in shown_.
    std::unique_ptr<XOMArray> layers(files_->GetLayerInfos(filter_));
    StringList texts = nullptr;
    for (int i = 0; layers && i < layers->GetCount(); ++i) {
      auto* layer = static_cast<MLayerInfo*>((*layers)[i]);
      shown_.push_back(layer);
      texts = AddStringToList(texts, layer->GetListing());
    }
    if (inputList_ && texts) inputList_->SetList(0, wuxStringList, texts, wuxEnd);
    DestroyStringList(texts);
  }
  UpdateButtons();
}

// displayed_ follows the rows of the output list as shown_ does those of the input list, but holds
// only the chosen layers that pass the filter, in the order of chosen_.
void MLayerSelectorMCPParameter::LoadOutputList() {
  displayed_.clear();
  StringList texts = nullptr;
  for (MLayerInfo* layer : chosen_)
    if (filter_ == 1 || TypesMatch(filter_, layer->GetLayerType())) {
      displayed_.push_back(layer);
      texts = AddStringToList(texts, layer->GetListing());
    }
  if (outputList_) {
    if (texts)
      outputList_->SetList(0, wuxStringList, texts, wuxEnd);
    else
      outputList_->SetList(0, wuxTokenString, "", wuxEnd);
  }
  DestroyStringList(texts);
  UpdateButtons();
}

namespace {

// The list hands over an array ended by -1, which is freed here. A null list or no selection gives
// an empty vector.
std::vector<int> Selected(WUXList* list) {
  std::vector<int> picked;
  int* selection = nullptr;
  if (!list) return picked;
  list->GetSelection(&selection);
  for (int i = 0; selection && selection[i] != -1; ++i) picked.push_back(selection[i]);
  std::free(selection);
  return picked;
}

}  // namespace

// Switching on passes the indices of all rows ended by -1; switching off passes the -1 alone.
void MLayerSelectorMCPParameter::SelectAll(WUXList* list, int on) {
  if (!list) return;
  std::vector<int> indices;
  for (int i = 0; on && list->GetList() && list->GetList()[i]; ++i) indices.push_back(i);
  indices.push_back(-1);
  list->SetMultiSelection(indices.data(), 1, 0);
  if (!on) list->SetSelection(-1, 0, 0);
}

// Nothing checks for layers chosen already, so picking a layer again adds it a second time.
void MLayerSelectorMCPParameter::AddSelected() {
  std::vector<MLayerInfo*> taken;
  for (int i : Selected(inputList_))
    if (i >= 0 && i < static_cast<int>(shown_.size())) taken.push_back(shown_[static_cast<size_t>(i)]);
  if (taken.empty()) return;
  SetPanelModified();
  // New layers follow the last one the output list shows.
  auto at = chosen_.end();
  // Searching from the back finds the last occurrence, and base() of the reverse iterator is the
  // place just after it. With r1, v1 chosen and the Raster tab showing only r1, adding r2 gives
  // r1, r2, v1. With nothing displayed the new layers go to the end.
  if (!displayed_.empty()) {
    auto last = std::find(chosen_.rbegin(), chosen_.rend(), displayed_.back());
    if (last != chosen_.rend()) at = last.base();
  }
  chosen_.insert(at, taken.begin(), taken.end());
  LoadOutputList();
}

// The rows are turned into layers before anything is erased, as erasing would shift the entries.
// Each pick erases one occurrence, so a layer chosen twice and picked once remains once.
void MLayerSelectorMCPParameter::RemoveSelected() {
  std::vector<MLayerInfo*> taken;
  for (int i : Selected(outputList_))
    if (i >= 0 && i < static_cast<int>(displayed_.size())) taken.push_back(displayed_[static_cast<size_t>(i)]);
  if (taken.empty()) return;
  // Only the entries picked go, also when a layer was chosen twice.
  for (MLayerInfo* layer : taken) {
    auto at = std::find(chosen_.begin(), chosen_.end(), layer);
    if (at != chosen_.end()) chosen_.erase(at);
  }
  LoadOutputList();
  SetPanelModified();
}

// Adds the rows the current tab shows, not the whole file, by the same path as a click on the
// list.
void MLayerSelectorMCPParameter::AddAllCB(XOMEvent* event) {
  auto* control = static_cast<MLayerSelectorMCPParameter*>(event->GetUserData());
  SelectAll(control->inputList_, 1);
  control->AddSelected();
  SelectAll(control->inputList_, 0);
}

// Clears only the layers the current tab displays; chosen layers of other kinds stay.
void MLayerSelectorMCPParameter::ClearAllCB(XOMEvent* event) {
  auto* control = static_cast<MLayerSelectorMCPParameter*>(event->GetUserData());
  SelectAll(control->outputList_, 1);
  control->RemoveSelected();
  SelectAll(control->outputList_, 0);
}

// A click adds the layer at once. The selection is cleared afterwards because AddSelected takes
// every selected row, and one left over would be added again at the next click.
void MLayerSelectorMCPParameter::InputListCB(XOMEvent* event) {
  auto* control = static_cast<MLayerSelectorMCPParameter*>(event->GetUserData());
  control->AddSelected();
  SelectAll(control->inputList_, 0);
  control->UpdateButtons();
}

void MLayerSelectorMCPParameter::OutputListCB(XOMEvent* event) {
  auto* control = static_cast<MLayerSelectorMCPParameter*>(event->GetUserData());
  control->RemoveSelected();
  SelectAll(control->outputList_, 0);
  control->UpdateButtons();
}

// Without a loaded file all four elements are disabled. Otherwise each list and its button follow
// whether that list has rows under the current filter, so this runs after either list is refilled.
void MLayerSelectorMCPParameter::UpdateButtons() {
  if (!inputList_ || !outputList_) return;
  if (!loaded_) {
    inputList_->SetList(0, wuxTokenString, "", wuxEnd);
    for (WUXElement* e : {static_cast<WUXElement*>(inputList_), static_cast<WUXElement*>(addAll_),
                          static_cast<WUXElement*>(outputList_), static_cast<WUXElement*>(clearAll_)})
      e->SetSensitive(0);
    return;
  }
  const int input = !fileName_.empty() && !shown_.empty();
  inputList_->SetSensitive(input);
  addAll_->SetSensitive(input);
  outputList_->SetSensitive(!displayed_.empty());
  clearAll_->SetSensitive(!displayed_.empty());
}

// Layers parsed from the value text are other objects than the file's, so pointers cannot be
// compared; the first "^" field of the key and the layer number decide.
bool MLayerSelectorMCPParameter::Matches(const MLayerInfo* chosen, const MLayerInfo* shown) const {
  return ShortName(chosen) == ShortName(shown) && chosen->GetLayerNumber() == shown->GetLayerNumber();
}

// Has to run while the filter is 1, as it is after HandleFileChange, because missing layers are
// looked for among shown_. Field 0, the file name, is skipped: "f|k1|k2" chooses k1 and k2.
// parsed_ owns the new layers and chosen_ points to them.
void MLayerSelectorMCPParameter::LoadSelection(const std::string& text) {
  chosen_.clear();
  parsed_.clear();
  const std::vector<std::string> parts = MSplitFields(text, '|');
  if (parts.size() > 1) {
    for (size_t i = 1; i < parts.size(); ++i) {
      parsed_.push_back(std::make_unique<MLayerInfo>(parts[i].c_str(), "^"));
      chosen_.push_back(parsed_.back().get());
    }
    LoadOutputList();
    FindMissingLayers();
    ReportMissingLayers();
  }
  if (missing_.empty()) UpdateButtons();
}

// Without a loaded file there is nothing to compare with, and no layer counts as missing.
void MLayerSelectorMCPParameter::FindMissingLayers() {
  if (!loaded_) return;
  missing_.clear();
  for (MLayerInfo* layer : chosen_) {
    bool found = false;
    for (MLayerInfo* shown : shown_) found = found || Matches(layer, shown);
    if (!found) missing_.push_back(layer);
  }
}

// Gives one line for each kind with missing layers, such as "VEC: 3, 5". Up to 11 numbers are
// listed; from 12 on a fixed text replaces them.
std::vector<std::string> MLayerSelectorMCPParameter::ConstructMissingLayersBuffers() const {
  std::vector<std::string> lines;
  for (const char* kind : kMissingKinds) {
    std::vector<int> numbers;
    for (MLayerInfo* layer : missing_)
      if (ShortName(layer) == kind) numbers.push_back(layer->GetLayerNumber());
    if (numbers.empty()) continue;
    if (numbers.size() >= 12) {
      lines.push_back(std::string(kind) + ": 12 or more layers are missing");
      continue;
    }
    std::string line = std::string(kind) + ": ";
    for (size_t i = 0; i < numbers.size(); ++i) line += (i ? ", " : "") + std::to_string(numbers[i]);
    lines.push_back(line);
  }
  return lines;
}

// When nothing is missing it returns early, and chosen_ goes on pointing to the layers parsed_
// owns. Otherwise the lists are disabled while the message is up; the LoadOutputList at the end
// enables them again through UpdateButtons.
void MLayerSelectorMCPParameter::ReportMissingLayers() {
  if (!loaded_) return;
  const std::vector<std::string> lines = ConstructMissingLayersBuffers();
  if (missing_.empty()) return;
  std::string message = std::string(NLSLookup("@FollLayerNotFound:The following layers could not be found")) + "\n \n";
  for (const std::string& line : lines) message += line + "\n";
  for (WUXElement* e : {static_cast<WUXElement*>(inputList_), static_cast<WUXElement*>(addAll_),
                        static_cast<WUXElement*>(outputList_), static_cast<WUXElement*>(clearAll_)})
    if (e) e->SetSensitive(0);
  // The user reads the message; closing it drops the layers it names.
  PopupWarning(message.c_str(), nullptr);
  // Layers the file has are swapped for the file's own objects. The missing ones find no match and
  // keep their pointers, by which the next line erases them.
  ReplaceMatchedLayers();
  for (MLayerInfo* layer : missing_) chosen_.erase(std::remove(chosen_.begin(), chosen_.end(), layer), chosen_.end());
  missing_.clear();
  LoadOutputList();
}

// The reference overwrites each entry where it stands, so the order of the chosen layers is kept.
void MLayerSelectorMCPParameter::ReplaceMatchedLayers() {
  if (!loaded_) return;
  for (MLayerInfo*& layer : chosen_)
    for (MLayerInfo* shown : shown_)
      if (Matches(layer, shown)) {
        layer = shown;
        break;
      }
}

// Writes the form that LoadSelection reads back, file name first and then the keys in the order of
// chosen_. Mixing LUT with BLUT or PCT with BPCT only brings up a warning; the value is written
// all the same.
int MLayerSelectorMCPParameter::AcceptParameterValue() {
  std::string text = fileName_;
  int lut = 0, blut = 0, pct = 0, bpct = 0;
  for (MLayerInfo* layer : chosen_) {
    text += std::string("|") + layer->GetKey();
    const int type = layer->GetLayerType();
    lut += type == 170;
    blut += type == 172;
    pct += type == 171;
    bpct += type == 173;
  }
  if (lut && blut)
    PopupWarning(NLSLookup("@LAYSEL-War1:The Mixture of Data:LUT and BLUT is NOT ALLOWED in one Port. Two Ports (LUT, "
                           "BLUT) are Created."),
                 nullptr);
  if (pct && bpct)
    PopupWarning(NLSLookup("@LAYSEL-War2:The Mixture of Data:PCT and BPCT is NOT ALLOWED in one Port. Two Ports (PCT, "
                           "BPCT) are Created."),
                 nullptr);
  SetValue(text.c_str());
  return MBaseMCPParameter::AcceptParameterValue();
}

// The base class places the control area first, as all sizes here derive from it. Before Create
// and after Reset the areas are null and the rest is skipped.
void MLayerSelectorMCPParameter::Place() {
  DebugOver(0, "<MLayerSelectorMCPParameter::Place>\n");
  MBaseMCPParameter::Place();
  if (!controlArea_ || !tabArea_ || !inputArea_ || !outputArea_) return;
  int widest = 1;
  for (int i = 1; i < kTabCount; ++i) widest = std::max(widest, buttons_[i]->GetXSize());
  // widest starts at 1, so the division is sound even if no button has a width. A client width of
  // 300 and a widest button of 70 give 4 to a row; 9 buttons then get 9 / 4 + 1 = 3 rows.
  perRow_ = std::max(1, controlArea_->GetClientXSize() / widest);
  const int count = group_->GetRadioButtons().GetCount();
  const int rows = fileName_.empty() ? 2 : std::max(2, count / perRow_ + 1);
  ArrangeRadioButtons();
  const int width = std::max(50, controlArea_->GetClientXSize());
  tabArea_->Size(wuxXSize, width, wuxYSize, tabLabel_->GetYSize() + WUGetSpacing() + rows * buttons_[0]->GetYSize() + 2,
                 wuxEnd);
  // The 4 is the two gaps of 2 set in Create, above each list area. A client height of 504 and a
  // tab area of 100 leave (504 - 4 - 100) / 2 = 200 for each.
  const int h = std::max(60, (controlArea_->GetClientYSize() - 4 - tabArea_->GetYSize()) / 2);
  for (auto side : {std::make_pair(inputArea_, inputList_), std::make_pair(outputArea_, outputList_)}) {
    side.first->Size(wuxXSize, width, wuxYSize, h, wuxEnd);
    side.second->Size(wuxXSize, std::max(50, side.first->GetClientXSize() - 2), wuxYSize,
                      std::max(50, side.first->GetYSize() - side.second->GetYOff() - 8), wuxEnd);
  }
}

// Forgets the elements without deleting them. Methods that may be called with no page on show test
// these pointers for null.
void MLayerSelectorMCPParameter::Reset() {
  MBaseMCPParameter::Reset();
  filter_ = 1;
  layoutMode_ = 1;
  fileName_.clear();
  framed_ = 0;
  Clear();
  tabArea_ = inputArea_ = outputArea_ = nullptr;
  tabLabel_ = nullptr;
  for (WUXRadioButton*& button : buttons_) button = nullptr;
  group_ = nullptr;
  addAll_ = clearAll_ = nullptr;
  inputList_ = outputList_ = nullptr;
}

namespace {

MBaseMCPParameter* MakeLayerSelector(MParameter* parameter, const char*) {
  return new MLayerSelectorMCPParameter(parameter);
}

}  // namespace

// A factory already registered under the name is kept, so repeated calls change nothing.
void MRegisterLayerSelectorParameterControl() {
  if (!MHasParameterControlFactory("MLayerSelectorMCPParameter"))
    MRegisterParameterControlFactory("MLayerSelectorMCPParameter", MakeLayerSelector);
}
