// The port entry's file and layer checks, the port tab's settings and port
// areas with their bevelled port icons and placement, and the log tab; the
// project trees of the same tab live in mporttrees.cpp.
#include "modelgui/mporttab.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "model/m_event.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "modelgui/mdrawprims.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/textblock.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttree.h"

namespace {

// Null means plain MMCPPort entries.
MMCPPortFactory gEntryFactory = nullptr;

// Mode m stands at m - 1. The order must match the option menu's items, which are selected by the
// same offset.
const char* const kModeNames[] = {"NEAREST", "BILINEAR", "CUBIC"};
// Also the outer size of the red frame in DrawPortIcon, which spans the whole width.
const int kPortPixmapWidth = 22;
// Shading palette entries of the frames.
const int kRed = 3, kGreen = 4, kYellow = 6;

// Opens the file for reading with errors trapped; null when it does not.
FILE* OpenForReading(const char* name) {
  // Stays null when GDBOpen raises an error, because the assignment in the trapped call is then
  // not reached.
  FILE* fp = nullptr;
  if (!name || !*name) return nullptr;
  IMPTrapCallHere([&] { fp = GDBOpen(name, "r"); });
  return fp;
}

// Whether the file holds the layer as the port's layer type takes it.
bool HoldsLayer(FILE* fp, int type, int number) {
  // Layers count from 1. This also turns down the 0 that atoi yields for text that is not a
  // number.
  if (number < 1) return false;
  // The low 16 bits of the type select the test: raster layers are compared with the channel
  // count, other types are looked up as segments. A trapped error leaves found at 0.
  if ((type & 0xffff) == kMPortRaster) return number <= GDBChanNum(fp);
  int found = 0;
  IMPTrapCallHere([&] { found = GDBSegExist(fp, type & 0xffff, number); });
  return found != 0;
}

}  // namespace

const char* MResampleModeName(int mode) { return mode >= 1 && mode <= 3 ? kModeNames[mode - 1] : kModeNames[0]; }

// Returns the factory replaced, so that a caller can put it back.
MMCPPortFactory MSetMCPPortFactory(MMCPPortFactory factory) {
  MMCPPortFactory before = gEntryFactory;
  gEntryFactory = factory;
  return before;
}

// Falls back to a plain entry both without a factory and when the factory returns null, so callers
// get an entry either way.
MMCPPort* MCreateMCPPort(int index) {
  MMCPPort* entry = gEntryFactory ? gEntryFactory(index) : nullptr;
  return entry ? entry : new MMCPPort(index);
}

// ------------------------------------------------------------------ entry

void MMCPPort::SetPort(MPort* port) {
  port_ = port;
  // The allowed layer count comes from the port's definition, so a new port can change the verdict
  // on unchanged text. No event is sent here, unlike in the two setters below.
  Revalidate();
}

// A single space counts as no name, just as the empty string does.
int MMCPPort::IsNameGiven() const { return !fileName_.empty() && fileName_ != " "; }

// Splits at commas and skips empty pieces: "1,,3" gives 1 and 3. atoi reads the leading number of
// a piece, so "2-4" gives 2 and "x" gives 0.
std::vector<int> MMCPPort::GetLayerNumbers() const {
  std::vector<int> numbers;
  size_t start = 0;
  while (start <= layers_.size() && !layers_.empty()) {
    size_t comma = layers_.find(',', start);
    const std::string piece = layers_.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!piece.empty()) numbers.push_back(std::atoi(piece.c_str()));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return numbers;
}

// Refreshes both cached verdicts. The layer verdict is about how many are given, not whether the
// file holds them; that takes IsValid. A name that DKCheck accepts is valid without being opened.
void MMCPPort::Revalidate() {
  fileValid_ = 0;
  if (IsNameGiven()) {
    if (DKCheck(fileName_.c_str())) {
      fileValid_ = 1;
    } else if (FILE* fp = OpenForReading(fileName_.c_str())) {
      fileValid_ = 1;
      GDBClose(fp);
    }
  }
  const MStaticPort* definition = port_ ? port_->GetStaticPort() : nullptr;
  const int count = static_cast<int>(GetLayerNumbers().size());
  // With limits of 1 to 3, "1,2" passes and four layers fail. Without a definition, one layer or
  // more will do.
  layersValid_ = definition ? count >= definition->GetLayerMin() && count <= definition->GetLayerMax() : count > 0;
}

// Stores the name even when it is invalid, and sends the event in either case; listeners read the
// verdict from the entry. Revalidate must therefore come before SendEvent. An empty name is no
// reason for a warning.
void MMCPPort::SetFileName(const char* name, int warn) {
  fileName_ = name ? name : "";
  Revalidate();
  if (warn && IsNameGiven() && !fileValid_)
    IMPError(-1, IMP_WARNING, "%s", NLSLookup("@MMCPPort-InvalidFilename:Invalid filename.\n"));
  SendEvent(new MValueChangedEvent(this));
}

void MMCPPort::SetLayerText(const char* text, int warn) {
  layers_ = text ? text : "";
  Revalidate();
  // Unlike the file name, an empty text can bring a warning here.
  if (warn && !layersValid_)
    IMPError(-1, IMP_WARNING, "%s", NLSLookup("@MMCPPort-InvalidLayers:Invalid layer selection(s).\n"));
  SendEvent(new MValueChangedEvent(this));
}

// Appends without looking for duplicates: "1,2" and 4 give "1,2,4". Going through SetLayerText
// brings the verdict up to date and sends the event.
void MMCPPort::AddLayer(int number) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", number);
  const std::string layers = layers_.empty() ? text : layers_ + "," + text;
  DebugOver(2, "New layers: %s\n", layers.c_str());
  SetLayerText(layers.c_str());
}

// Rebuilds the text from the parsed numbers, which also tidies it: removing 2 from "2,,3,2" leaves
// "3,2". The event is sent even if the number was not there.
void MMCPPort::RemoveLayer(int number) {
  std::string layers;
  for (int n : GetLayerNumbers()) {
    if (n == number) {
      number = -1;  // only the first one goes
      continue;
    }
    layers += (layers.empty() ? "" : ",") + std::to_string(n);
  }
  SetLayerText(layers.c_str());
}

// The full check: opens the file anew at each call and looks for every layer, with the port
// supplying the layer type. Costlier than the cached verdicts.
int MMCPPort::IsValid() const {
  if (!IsNameGiven() || layers_.empty() || !port_) return 0;
  FILE* fp = OpenForReading(fileName_.c_str());
  if (!fp) return 0;
  int valid = 1;
  // Runs through without returning early, so that GDBClose below is reached.
  for (int number : GetLayerNumbers())
    if (!HoldsLayer(fp, port_->GetType(), number)) valid = 0;
  GDBClose(fp);
  return valid;
}

// --------------------------------------------------------------- port tab

MPortMCPTab::MPortMCPTab(MMegaTab* set, YXTTabControl* control, int resampling, int runMode)
    : set_(set), resampling_(resampling), runMode_(runMode) {
  // Decided once, here. It selects project trees instead of port entries in Create, Place and the
  // icon drawing.
  project_ = runMode_ && ProjectIsOpen();
  MModule* module = set_->GetModule();
  // A missing module or a mode outside 1 to 3 gives 1, NEAREST, so mode_ - 1 is a valid menu index
  // from the start.
  mode_ = module && module->GetResampleMode() >= 1 && module->GetResampleMode() <= 3 ? module->GetResampleMode() : 1;
  const char* label = runMode_ ? NLSLookup("@@Files") : NLSLookup("@MCP-PortParamsA:Port Settings");
  content_ = new WUXArea(control, "PortParamsA", wuxText, label, wuxFrame,
                         GetDebugMode() > 2 ? WUXFrameDefault : WUXFrameNone, wuxEnd);
}

// The entries' callbacks name the tab as their target: they go with it.
MPortMCPTab::~MPortMCPTab() = default;

// Outside run mode the tab holds at most the settings. In run mode, inputs and outputs each get an
// area if there are such ports, as project trees or as file entries.
void MPortMCPTab::Create() {
  if (runMode_) {
    if (!set_->GetInputPorts().empty()) project_ ? CreateInputFromProject() : CreatePortArea(0);
    if (!set_->GetOutputPorts().empty()) project_ ? CreateOutputFromProject() : CreatePortArea(1);
  }
  if (resampling_) CreateSettingsArea();
}

void MPortMCPTab::CreateSettingsArea() {
  // Outside run mode the tab's own label already reads "Port Settings", so the area has neither
  // frame nor title, except at higher debug levels.
  const int framed = runMode_ || GetDebugMode() > 2;
  const char* title = framed ? NLSLookup("@MCP-PortParamsA:Port Settings") : "";
  settingsArea_ = new WUXArea(content_, "PortSettingsArea", wuxText, title, wuxFrame,
                              framed ? WUXFrameDefault : WUXFrameNone, wuxResizable, int{WUXOBoth}, wuxEnd);
  settingsLabel_ = new WUXLabel(settingsArea_, "PortSettingsL", wuxText, NLSLookup("@ResampleMode:Resample Mode"),
                                wuxXOff, 4, wuxYOff, 6, wuxEnd);
  menu_ = new WUXOptionMenu(settingsArea_, "PortParamsOM", wuxTokenString, "NEAREST|BILINEAR|CUBIC", wuxLeftAttach,
                            settingsLabel_, wuxYOff, 2, wuxEnd);
  // Selected before the callback is added, so the initial choice does not come back through
  // ResampleModeCB.
  menu_->SetSelection(mode_ - 1, 0, 0);
  menu_->AddCallback(WUXValueChangedEvent::Code, ResampleModeCB, EvNormal, this, this);
}

// Builds one side's frame, icon pixmap and entries. Sizes here are a start; Place sets the real
// ones once the entries have theirs.
void MPortMCPTab::CreatePortArea(int output) {
  const char* title =
      output ? NLSLookup("@PortTab-OutputArea:Output Ports") : NLSLookup("@PortTab-InputArea:Input Ports");
  WUXArea* area = new WUXArea(content_, output ? "OutputArea" : "InputArea", wuxText, title, wuxFrame, WUXFrameDefault,
                              wuxResizable, int{WUXOBoth}, wuxEnd);
  XOMColor background = content_->GetBackground();
  // Before the content is realized, its background is replaced by the display's control colour.
  if (!content_->IsRealized() && content_->GetDisplay()) background = content_->GetDisplay()->GetCtrlColor(0);
  WUXPixmap* pixmap = new WUXPixmap(area, output ? "OutputP" : "InputP", wuxXSize, kPortPixmapWidth, wuxYSize, 40,
                                    wuxBackground, &background, wuxResizable, int{WUXOBoth}, wuxEnd);
  auto* dc = new WUXDrawContext(pixmap, wuxEnd);
  (output ? outputArea_ : inputArea_) = area;
  (output ? outputPixmap_ : inputPixmap_) = pixmap;
  (output ? outputDc_ : inputDc_) = dc;
  for (MMCPPort* entry : output ? set_->GetOutputPorts() : set_->GetInputPorts()) {
    entry->Create(area);
    // Outputs use the same callback as inputs, so a change to either updates the module's state
    // and all icons.
    entry->AddCallback(MValueChangedEvent::Code, InputEntryChangedCB, EvNormal, this, this);
  }
}

// A mode out of range is ignored. Without a settings area menu_ is null, yet the mode is still
// kept.
void MPortMCPTab::SetResampleMode(int mode) {
  if (mode < 1 || mode > 3) return;
  mode_ = mode;
  if (menu_ && menu_->GetSelection() != mode - 1) menu_->SetSelection(mode - 1, 0, 0);
}

// Matches the menu's text against the names, ignoring case; text that matches none leaves the mode
// as it was.
void MPortMCPTab::ResampleModeCB(XOMEvent* event) {
  auto* tab = static_cast<MPortMCPTab*>(event->GetUserData());
  const char* text = tab->menu_ ? tab->menu_->GetText() : nullptr;
  for (int i = 0; text && i < 3; ++i)
    if (strcasecmp(text, kModeNames[i]) == 0) tab->mode_ = i + 1;
}

// Carries a changed entry into the module step by step: the port's connection, the geo parameters,
// the master layer, then the execution state, and last the icons. The steps are ordered so that
// the execution state is worked out after the connection and master layer are set.
void MPortMCPTab::InputEntryChangedCB(XOMEvent* event) {
  auto* tab = static_cast<MPortMCPTab*>(event->GetUserData());
  auto* entry = dynamic_cast<MMCPPort*>(event->GetSource());
  MMegaTab* set = tab->set_;
  MModule* module = set->GetModule();
  if (!entry || !module) return;
  set->MakeCurrent();
  // Connected here means that the number of layers fits; the file itself is not looked at.
  if (MPort* port = entry->GetPort()) port->SetConnected(entry->AreLayersValid());
  module->UpdateGeoParameters();
  // The module's grid and fields follow the first input that holds.
  FILE* master = nullptr;
  for (MMCPPort* input : set->GetInputPorts()) {
    // Inputs are tried in order and the first valid one wins. If its file then fails to open, the
    // search goes on with the next.
    if (!input->IsValid()) continue;
    master = OpenForReading(input->GetFileName());
    if (!master) continue;
    const std::vector<int> numbers = input->GetLayerNumbers();
    module->SetMasterLayer(master, input->GetPort()->GetType(), numbers.empty() ? 0 : numbers[0]);
    // The file is open just for the SetMasterLayer call. After this, master serves merely as a
    // sign that an input was found and must not be read from.
    GDBClose(master);
    break;
  }
  if (!master) module->SetMasterLayer(nullptr, -1, -1);
  module->UpdateExecutionState();
  tab->UpdateIcons();
}

// Stacks inputs, outputs and settings from top to bottom, with above as the last area placed. The
// first loop handles project trees, the second file entries; project_ lets one of them run.
void MPortMCPTab::Place() {
  const int width = content_->GetClientXSize();
  const int spacing = 2;
  WUXElement* above = nullptr;
  for (int output = 0; output < 2 && project_; ++output) {
    WUXArea* area = output ? outputArea_ : inputArea_;
    YXTTree* tree = output ? outputTree_ : inputTree_;
    if (!area || !tree) continue;
    const int settings = settingsArea_ ? settingsArea_->GetYSize() : 0;
    const int room = content_->GetClientYSize() - settings;
    // Inputs get three fifths of the room and outputs two fifths, but at least 180 and 120. A room
    // of 500 gives 299 and 199 after the 1 is taken off; a room of 200 gives 179 and 119.
    const int height = std::max(output ? 120 : 180, (output ? 2 : 3) * room / 5) - 1;
    area->Size(wuxXSize, std::max(1, width - 2), wuxYSize, height, wuxEnd);
    tree->Size(wuxXSize, std::max(1, area->GetClientXSize()), wuxYSize, std::max(1, area->GetClientYSize()), wuxEnd);
    if (above)
      area->Place(wuxTopAttach, above, wuxYOff, spacing, wuxLeftFlush, 0, wuxEnd);
    else
      area->Place(wuxXOff, 0, wuxYOff, 0, wuxEnd);
    above = area;
  }
  for (int output = 0; output < 2 && !project_; ++output) {
    WUXArea* area = output ? outputArea_ : inputArea_;
    WUXPixmap* pixmap = output ? outputPixmap_ : inputPixmap_;
    if (!area) continue;
    int height = 4;
    WUXElement* previous = nullptr;
    for (MMCPPort* entry : output ? set_->GetOutputPorts() : set_->GetInputPorts()) {
      WUXElement* entryArea = entry->GetArea();
      if (!entryArea) continue;
      // Leaves the icon column and a margin of 8; the lower bound keeps the width positive in a
      // very narrow tab.
      entryArea->Size(wuxXSize, std::max(1, width - kPortPixmapWidth - 8), wuxEnd);
      // Comes after the new width is set and before the height is read for the stack.
      entry->Place();
      if (previous)
        entryArea->Place(wuxTopAttach, previous, wuxYOff, spacing, wuxLeftAttach, pixmap, wuxEnd);
      else
        entryArea->Place(wuxYOff, 0, wuxLeftAttach, pixmap, wuxEnd);
      previous = entryArea;
      height += entryArea->GetYSize() + spacing;
    }
    const int count = static_cast<int>((output ? set_->GetOutputPorts() : set_->GetInputPorts()).size());
    // Entries without widgets add nothing to the sum, so each is allowed 24 pixels, the spacing
    // DrawPortIcon uses for them. Three such entries give 76.
    height = std::max(height, 24 * count + 4);
    pixmap->Size(wuxXSize, kPortPixmapWidth, wuxYSize, height, wuxEnd);
    pixmap->Place(wuxXOff, 0, wuxYOff, 0, wuxEnd);
    area->Size(wuxXSize, std::max(1, width - 2), wuxEnd);
    if (above)
      area->Place(wuxTopAttach, above, wuxYOff, spacing, wuxLeftFlush, 0, wuxEnd);
    else
      area->Place(wuxXOff, 0, wuxYOff, 0, wuxEnd);
    above = area;
  }
  if (settingsArea_) {
    settingsArea_->Size(wuxXSize, std::max(1, width - 2), wuxYSize, 36, wuxEnd);
    if (above)
      settingsArea_->Place(wuxTopAttach, above, wuxYOff, spacing, wuxLeftFlush, 0, wuxEnd);
    else
      settingsArea_->Place(wuxXOff, 0, wuxYOff, 0, wuxEnd);
  }
  AdjustVisibility();
  // Last, because the icons are drawn at the entries' new offsets and into the resized pixmap.
  UpdateIcons();
}

// With a project the viewers are ticked first and the trees remade after it, so that they are
// rebuilt from the new ticks. Otherwise each output entry adjusts its own toggle.
void MPortMCPTab::AdjustVisibility() {
  if (project_) {
    TickShownViewers();
    for (YXTTree* tree : {inputTree_, outputTree_})
      if (tree) tree->RemakeTree();
    return;
  }
  for (MMCPPort* entry : set_->GetOutputPorts()) entry->AdjustViewerToggle();
}

void MPortMCPTab::UpdateIcons() {
  // The icon pixmaps exist only in run mode without a project.
  if (!runMode_ || project_) return;
  for (int output = 0; output < 2; ++output) {
    WUXDrawContext* dc = output ? outputDc_ : inputDc_;
    WUXPixmap* pixmap = output ? outputPixmap_ : inputPixmap_;
    if (!dc) continue;
    // Cleared as a whole, since a former red frame reaches beyond the icon and would otherwise
    // stay.
    dc->ClearArea(0, 0, pixmap->GetXSize(), pixmap->GetYSize());
    for (MMCPPort* entry : output ? set_->GetOutputPorts() : set_->GetInputPorts()) DrawPortIcon(entry, dc);
  }
}

// Draws the port's image in a bevelled frame whose colour tells its state: yellow for optional
// inputs and all outputs, green for a mandatory input that is filled in, red for one that is not.
void MPortMCPTab::DrawPortIcon(MMCPPort* entry, WUXDrawContext* dc) {
  MPort* port = entry ? entry->GetPort() : nullptr;
  if (!port || !dc) return;
  const MStaticPort* definition = port->GetStaticPort();
  const int output = port->IsOutput();
  const int mandatory = definition && definition->IsMandatory() && !output;
  // Judged from the name and the layer count, without opening the file.
  const int valid = entry->IsNameGiven() && entry->AreLayersValid();
  WUXImage* image = entry->GetPortImage();
  const int w = image ? image->GetXSize() : 12, h = image ? image->GetYSize() : 12;
  // Entries without widgets of their own stand one below the other.
  WUXElement* area = entry->GetArea();
  // Follows the entry's label where there are widgets. Otherwise entry 2, for example, starts at
  // 48, in step with the height Place reserves.
  const int top = area ? area->GetYOff() + entry->GetLabelTop() : 24 * entry->GetIndex();
  int x = 5, y = top + 5;
  if (port->IsFat()) x -= 2;
  const int colour = !mandatory ? kYellow : valid ? kGreen : kRed;
  SetLineWidth(dc, 0);
  // A one-pixel bevel: top and left a little darker, bottom and right much.
  SetShadedColour(dc, colour, 0);
  // One pixel larger than the image on each side: a 12 by 12 image gets a 14 by 14 frame, and
  // drawing it at x + 1, y + 1 leaves the bevel visible.
  dc->FillRectangle(x, y, w + 2, h + 2);
  SetShadedColour(dc, colour, 10);
  dc->DrawLine(x, y, x + w + 1, y);
  dc->DrawLine(x, y, x, y + h + 1);
  SetShadedColour(dc, colour, 100);
  dc->DrawLine(x, y + h + 1, x + w + 1, y + h + 1);
  dc->DrawLine(x + w + 1, y, x + w + 1, y + h + 1);
  if (image) dc->DrawImage(image, 0, 0, x + 1, y + 1, w, h);
  if (mandatory && !valid) {
    SetShadedColour(dc, kRed, 0);
    // Two nested rectangles make a frame two pixels thick. As y is top + 5, the outer one starts
    // exactly at the entry's top.
    dc->DrawRectangle(0, y - 5, 22, 22);
    dc->DrawRectangle(1, y - 4, 20, 20);
  }
}

// ---------------------------------------------------------------- log tab

MLogMCPTab::MLogMCPTab(MMegaTab* set, YXTTabControl* control) : set_(set) {
  content_ = new WUXArea(control, "LogA", wuxText, "Log", wuxEnd);
}

void MLogMCPTab::Create() {
  // The size of 50 by 50 is a placeholder until Place fits the block to the tab.
  text_ = new WUXTextBlock(content_, "TB", wuxXSize, 50, wuxYSize, 50, wuxResizable, int{WUXOBoth}, wuxEnd);
  Refresh();
}

void MLogMCPTab::Place() {
  // Place may come before Create, when there is no text block yet. The lower bound of 1 covers a
  // tab that has no size so far.
  if (text_)
    text_->Size(wuxXSize, std::max(1, content_->GetClientXSize()), wuxYSize, std::max(1, content_->GetClientYSize()),
                wuxEnd);
}

// Replaces the whole text with the module's current log. Does nothing before Create or without a
// module.
void MLogMCPTab::Refresh() {
  MModule* module = set_->GetModule();
  if (text_ && module) text_->SetText(module->GetLog(), 0);
}
