// The layer selection window: the project's files, the chosen file's
// channels or segments, the red, green and blue slots of a composite, the
// projection question, and the map layers made from the choice.
#include "cv/classification/layerselectionpanel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/gdb/raster/chanframe.h"
#include "base/low/heap.h"
#include "base/low/pattern.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/addlayerwizard.h"
#include "gearkit/questions.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

// Lets the user pick layers from the project's files and turns the choice into map layers.
// FillFileList lists the files, OnFileSelected lists the layers of the chosen one, and
// CreateLayers builds either one composite from the three colour slots or a layer for each
// selected row. The vectors listedFiles and items run parallel to the rows on screen, so a row
// number is also an index into them. While the code itself fills a list, the counter filling keeps
// the selection callbacks quiet. The panel destroys itself once it is popped down.
FMFileManager* Files() {
  TYRNProject* project = TYRNGetCurrentProject();
  return project ? project->GetFileManager() : nullptr;
}

// The cast relies on the panel being registered as the target of each callback that uses this.
LayerSelectionPanel* PanelOf(XOMEvent* event) { return static_cast<LayerSelectionPanel*>(event->GetTarget()); }

// The file's layers of one kind, as (layer number, description) in the
// file manager's order.
std::vector<std::pair<int, std::string>> LayersOf(FMGDBFile* entry, int kind) {
  std::vector<std::pair<int, std::string>> out;
  if (!entry) return out;
  // The layer descriptions are built on first need, and must exist before they are asked for by
  // kind.
  if (!entry->HasLayerInfos()) entry->BuildLayerInfos();
  // The array is deleted here on return; number and text are copied out, so the result does not
  // depend on it.
  std::unique_ptr<XOMArray> infos(entry->GetLayerInfos(kind));
  for (int i = 0; infos && i < infos->GetCount(); ++i) {
    auto* info = dynamic_cast<FMLayerInfo*>((*infos)[i]);
    if (!info) continue;
    const char* description = info->GetFullDescription();
    out.emplace_back(info->GetLayerNumber(), description ? description : "");
  }
  return out;
}

}  // namespace

// Asking for a composite shuts out the other kinds, so the panel works either with the three slots
// or with a multiple selection, not both. The window is built before the files are filled in,
// because filling needs its lists.
LayerSelectionPanel::LayerSelectionPanel(WUXParent* parent, TYRNMapArea* area, int kinds, int modal)
    : Panel(parent, modal), area(area), kinds(kinds & kRGBComposite ? kRGBComposite : kinds) {
  mcRegisterTYRNClass("LayerSelectionPanel", "TYRNObject", nullptr);
  AddCallback(WUXPopdownEvent::Code, PoppedDownCB, EvNormal, this, nullptr);
  BuildWindow();
  FillFileList(nullptr);
}

LayerSelectionPanel::~LayerSelectionPanel() {
  // Removed first, so that the popdown below cannot reach PoppedDownCB and start a second
  // destruction.
  RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (WUXWindow* window = pWindow) {
    // The member is cleared before the window goes; the local pointer serves for the remaining
    // steps.
    ForgetWindow();
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    window->DestroyNow();
  }
}

void LayerSelectionPanel::DestroyRespond() {
  // Callbacks are cut off before the base class responds, so no event raised on the way finds a
  // panel half taken down.
  RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  Panel::DestroyRespond();
}

void LayerSelectionPanel::BuildWindow() {
  // Without a parent there is no window and the lists stay null, which is why later methods test
  // them before use.
  if (!pParentElement) return;
  auto* window =
      new WUXWindow(pParentElement, "LayerSelectionPanelW", wuxTitle, "@LayerSelection:Layer Selection", wuxEnd);
  pWindow = window;
  WUXArea* intro = MultilineLabelArea(window,
                                      "@ADDLYRSelectSource:You can now select the file from which you\n"
                                      "would like to read your data and specify\n"
                                      "which Segment/Channel(s) to use.");
  auto* sourceLabel = new WUXLabel(window, "AddLyrSourceL", wuxText, "@@Files", wuxTopAttach, intro, wuxEnd);
  filesList = new WUXList(window, "AddLyrFilesLST", wuxWidthInChars, 50, wuxHeightInChars, 5, wuxHasScrollBar, 3,
                          wuxTopAttach, sourceLabel, wuxEnd);
  filesList->AddCallback(WUXValueChangedEvent::Code, FileSelectedCB, EvImmediate, this, nullptr);
  auto* browse = new WUXButton(window, "AddLyrBrowseB", wuxText, "@@Browse...", wuxTopAttach, sourceLabel,
                               wuxLeftAttach, filesList, wuxEnd);
  browse->AddCallback(WUXSelectEvent::Code, BrowseCB, EvImmediate, this, nullptr);
  auto* segmentLabel = new WUXLabel(window, "AddLyrSegmentL", wuxText,
                                    "@AddLyrSegmentL:Channels/Segments available:", wuxTopAttach, filesList, wuxEnd);
  // Both channel lists hang below the same label and share one place; the mode decides at the end
  // which is shown. A composite takes one channel at a time, the other kinds take several rows.
  singleList = new WUXList(window, "AddLyrChannel1LSTS", wuxWidthInChars, 50, wuxHeightInChars, 10, wuxHasScrollBar, 3,
                           wuxTopAttach, segmentLabel, wuxEnd);
  multipleList = new WUXList(window, "AddLyrChannel1LSTM", wuxWidthInChars, 50, wuxHeightInChars, 10, wuxHasScrollBar,
                             3, wuxListStyle, WUXLSMulti, wuxTopAttach, segmentLabel, wuxEnd);
  for (WUXList* list : {singleList, multipleList})
    list->AddCallback(WUXValueChangedEvent::Code, ChannelCB, EvImmediate, this, nullptr);
  mappingArea = new WUXArea(window, "AddLyrRGBMappingA", wuxTopAttach, singleList, wuxEnd);
  const AddLayerColourRow* kColours = kAddLayerColourRows;
  WUXElement* left = nullptr;
  for (int c = 0; c < 3; ++c) {
    // The first button has no left neighbour; each later one is attached to the field before it,
    // so the three pairs stand in a row.
    colourButtons[c] =
        left ? new WUXButton(mappingArea, kColours[c].button, wuxText, kColours[c].text, wuxLeftAttach, left, wuxEnd)
             : new WUXButton(mappingArea, kColours[c].button, wuxText, kColours[c].text, wuxEnd);
    slots[c].field = new WUXTextField(mappingArea, kColours[c].field, wuxText, "", wuxWidthInChars, 3, wuxLeftAttach,
                                      colourButtons[c], wuxEnd);
    // A press on the button or in the field makes that colour the one the next channel goes to.
    for (WUXElement* element : {static_cast<WUXElement*>(colourButtons[c]), static_cast<WUXElement*>(slots[c].field)})
      element->AddCallback(WUXSelectEvent::Code, SlotCB, EvImmediate, this, nullptr);
    left = slots[c].field;
  }
  struct Action {
    const char* name;
    const char* text;
    XOMEventCallback callback;
    XOMEvObject* target;
    void* data;
  } actions[] = {{"OkB", "@@OK", OkCB, this, nullptr},
                 {"CancelB", "@@Cancel", CancelCB, this, nullptr},
                 {"HelpB", "@@Help", WUXHtmlHelpCB, nullptr, const_cast<char*>("Vezide_Rozezi|LayerSelectionPanel")}};
  for (const Action& a : actions)
    if (WUXElement* button = window->AddActionButton(a.name, wuxText, a.text, wuxEnd))
      button->AddCallback(WUXSelectEvent::Code, a.callback, EvImmediate, a.target, a.data);
  const bool rgb = RGBMode();
  singleList->SetVisible(rgb);
  mappingArea->SetVisible(rgb);
  multipleList->SetVisible(!rgb);
  // From here on the code works through channelList and need not know which of the two lists is in
  // use.
  channelList = rgb ? singleList : multipleList;
}

void LayerSelectionPanel::FillFileList(FMGDBFile* select) {
  FMFileManager* manager = Files();
  listedFiles.clear();
  for (int n = 0; manager && n < manager->GetChildCount(); ++n) {
    FMGDBFile* entry = manager->GetEntryAt(n);
    if (!entry || entry->GetFileType() == GDB_FORMAT_RST) continue;
    if (IMPRegex("*.sym", entry->GetPath() ? entry->GetPath() : "", 0)) continue;
    listedFiles.push_back(entry);
  }
  int row = 0;
  // A given file is looked for by its entry, otherwise the current file by its id, so a refill
  // keeps the choice. If neither is found, row 0 is taken.
  for (size_t i = 0; i < listedFiles.size(); ++i)
    if (select ? listedFiles[i] == select : listedFiles[i]->GetFileId() == currentFileId) row = static_cast<int>(i);
  if (!filesList) return;
  StringList names = nullptr;
  for (FMGDBFile* entry : listedFiles) {
    const char* description = entry->GetDescription();
    // Fetched only when the description is null or empty, and freed by its holder. The path is the
    // last resort, then an empty text, so each file still gets a row.
    HeapText shown(description && *description ? nullptr : entry->GetDisplayName());
    names = AddStringToList(names, description && *description ? description
                                   : shown                     ? shown.get()
                                                               : (entry->GetPath() ? entry->GetPath() : ""));
  }
  // Setting the list may raise a selection event; with the counter up, FileSelectedCB ignores it.
  ++filling;
  filesList->SetList(0, wuxStringList, names, wuxEnd);
  DestroyStringList(names);
  --filling;
  filesList->SetSelection(listedFiles.empty() ? -1 : row, 0, 0);
  // Called directly, so the channel rows follow the file whether or not setting the selection
  // raised an event. A second run only builds the same rows again.
  OnFileSelected();
}

void LayerSelectionPanel::OnFileSelected() {
  const int row = filesList ? filesList->GetSelection() : -1;
  std::vector<std::string> lines;
  if (row >= 0 && row < static_cast<int>(listedFiles.size())) {
    FMGDBFile* entry = listedFiles[row];
    currentFileId = entry->GetFileId();
    items.clear();
    std::vector<int> kindsShown;
    if (kinds & kVectorLayers) kindsShown.push_back(GDB_SEG_VECTOR);
    if (kinds & kBitmapLayers) kindsShown.push_back(GDB_SEG_BITMAP);
    // One image listing serves composite, pseudo-colour and grey alike. The order of the kinds is
    // the order of the rows: with bitmaps and grey asked for, two bitmaps and three channels give
    // rows 0 and 1, then 2 to 4.
    if (kinds & (kRGBComposite | kPseudoColourLayers | kGreyLayers)) kindsShown.push_back(GDB_LAYERTYPE_IMAGE);
    for (int kind : kindsShown)
      for (const auto& layer : LayersOf(entry, kind)) {
        // Item and line are added together, which keeps the row number valid as an index into
        // items.
        items.push_back({currentFileId, layer.first, kind});
        lines.push_back(layer.second);
      }
  }
  if (!channelList) return;
  StringList rows = nullptr;
  for (const std::string& line : lines) rows = AddStringToList(rows, line.c_str());
  ++filling;
  channelList->SetList(0, wuxStringList, rows, wuxEnd);
  // No row is selected after a change of file, so a row number from the previous file cannot carry
  // over to this one.
  channelList->SetSelection(-1, 0, 0);
  --filling;
  DestroyStringList(rows);
  channelList->SetSensitive(!lines.empty());
}

void LayerSelectionPanel::SetActiveSlot(WUXElement* element) {
  // An element that belongs to none of the colours leaves the active slot as it was.
  for (int c = 0; c < 3; ++c)
    if (element && (element == colourButtons[c] || element == slots[c].field)) activeSlot = c;
}

void LayerSelectionPanel::AssignChannelToActiveSlot() {
  const int row = channelList ? channelList->GetSelection() : -1;
  if (row < 0 || row >= static_cast<int>(items.size()) || activeSlot < 0 || activeSlot > 2) return;
  Slot& slot = slots[activeSlot];
  // The file is stored with the channel, so the three colours may come from different files.
  slot.fileId = currentFileId;
  slot.channel = items[row].layer;
  // Sixteen bytes hold the longest 32-bit number, eleven characters with its sign, and the closing
  // zero.
  char text[16];
  std::snprintf(text, sizeof text, "%d", slot.channel);
  if (slot.field) slot.field->SetText(text, 0);
  // Moves on to the next colour and from blue back to red, (2 + 1) % 3 = 0, so three picks
  // starting at red fill all the slots.
  activeSlot = (activeSlot + 1) % 3;
}

int LayerSelectionPanel::CheckProjection(FILE* file) {
  TYRNGeoref* georef = area ? area->GetGeorefRef() : nullptr;
  // With no georeference, no layer in the area or no file there is nothing to compare, and the
  // layer is let through unasked.
  if (!georef || area->GetLayerCount() == 0 || !file) return 1;
  ProjInfo_t areaProjection{}, layerProjection{};
  georef->GetProjectionRef(&areaProjection);
  // A projection that cannot be read is treated like one that differs: the user is asked.
  if (GDBProjectionIO(file, 0, &layerProjection) && ProjCompatible(&areaProjection, &layerProjection)) return 1;
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return 1;
  // Only the answer 1 adds the layer; any other result leaves it out.
  return display->PopupDialog(2, "Warning",
                              "Image has different projection than area. \nImage display maybe time consuming.\n"
                              "Add to Area anyway?",
                              "Yes|No", 1) == 1
             ? 1
             : 0;
}

TYRNMapLayer* LayerSelectionPanel::LayerOfRow(TYRNMapLayerFactory* factory, const Item& item, FILE* file) {
  // Vector layers are made without the projection question, unlike the image kinds below.
  if (kinds & kVectorLayers && item.kind == GDB_SEG_VECTOR) return factory->CreateVectorLayer(file, item.layer);
  if (kinds & kBitmapLayers && item.kind == GDB_SEG_BITMAP)
    return CheckProjection(file) ? factory->CreateBitmapLayer(file, item.layer) : nullptr;
  // A bitmap row here is one the pseudo-colour kind offers with its own.
  if (kinds & kGreyLayers && item.kind == GDB_LAYERTYPE_IMAGE)
    return CheckProjection(file) ? factory->CreateGreyLayer(file, item.layer) : nullptr;
  // The grey test comes first, so when both kinds are asked for, image rows become grey layers and
  // do not get here.
  if (kinds & kPseudoColourLayers) {
    if (!CheckProjection(file)) return nullptr;
    return factory->CreatePCTLayer(file, item.kind == GDB_SEG_BITMAP ? -item.layer : item.layer, 3);
  }
  return nullptr;
}

XOMArray* LayerSelectionPanel::CreateLayers() {
  FMFileManager* manager = Files();
  if (currentFileId == -1 || !manager) return nullptr;
  TYRNProject* project = TYRNGetCurrentProject();
  TYRNMapLayerFactory* factory = project ? TYRNMapLayerFactory::Instance(project) : nullptr;
  if (!factory) return nullptr;
  if (RGBMode()) {
    int defaultFile = -1, defaultChannel = -1;
    for (const Slot& slot : slots) {
      // Empty slots take over the first filled one: red 3 and blue 5 give the channels 3, 3, 5,
      // and green 4 alone gives 4, 4, 4. With no slot filled there is no composite.
      if (defaultFile == -1) defaultFile = slot.fileId;
      if (defaultChannel == -1) defaultChannel = slot.channel;
    }
    if (defaultFile == -1 || defaultChannel == -1) return nullptr;
    FILE* handles[3] = {nullptr, nullptr, nullptr};
    int channels[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
      handles[c] = manager->GetFileHandle(slots[c].fileId != -1 ? slots[c].fileId : defaultFile);
      channels[c] = slots[c].channel != -1 ? slots[c].channel : defaultChannel;
      // The question can come up once for each colour, even for the same file, and a single
      // refusal drops the whole composite.
      if (!handles[c] || !CheckProjection(handles[c])) return nullptr;
    }
    TYRNMapLayer* composite =
        factory->CreateRGBLayerFromChannels(handles[0], channels[0], handles[1], channels[1], handles[2], channels[2]);
    if (!composite) return nullptr;
    auto* made = new XOMArray();
    made->Add(composite);
    return made;
  }
  if (!channelList || !manager->GetTYRNFile(currentFileId)) return nullptr;
  int* chosen = nullptr;
  // Hands out a list of row numbers ended by -1, which is freed below once the layers are made.
  channelList->GetSelection(&chosen);
  FILE* file = manager->GetFileHandle(currentFileId);
  XOMArray* made = nullptr;
  for (int i = 0; chosen && chosen[i] != -1; ++i) {
    if (chosen[i] < 0 || chosen[i] >= static_cast<int>(items.size())) continue;
    // A row that is refused or fails is passed over, and the others are still made.
    if (TYRNMapLayer* layer = LayerOfRow(factory, items[chosen[i]], file)) {
      // Made only with the first layer, so the caller gets null and not an empty array when
      // nothing came of the choice.
      if (!made) made = new XOMArray();
      made->Add(layer);
    }
  }
  std::free(chosen);
  return made;
}

void LayerSelectionPanel::OkCB(XOMEvent* event) { PanelOf(event)->Ok(); }

void LayerSelectionPanel::CancelCB(XOMEvent* event) { PanelOf(event)->Cancel(); }

// Once down the panel has served its caller: it goes at once.
void LayerSelectionPanel::PoppedDownCB(XOMEvent* event) {
  // Popdowns from other sources are ignored. The panel is gone after this call, so nothing may use
  // it afterwards.
  if (event->GetSource() == event->GetTarget()) PanelOf(event)->DestroyNow();
}

void LayerSelectionPanel::FileSelectedCB(XOMEvent* event) {
  LayerSelectionPanel* self = PanelOf(event);
  if (!self->filling) self->OnFileSelected();
}

void LayerSelectionPanel::ChannelCB(XOMEvent* event) {
  LayerSelectionPanel* self = PanelOf(event);
  // Outside composite mode a selection needs no action here; CreateLayers reads the selected rows
  // later.
  if (!self->filling && self->RGBMode()) self->AssignChannelToActiveSlot();
}

void LayerSelectionPanel::SlotCB(XOMEvent* event) {
  PanelOf(event)->SetActiveSlot(static_cast<WUXElement*>(event->GetSource()));
}

void LayerSelectionPanel::BrowseCB(XOMEvent* event) {
  // The panel goes along as the target and comes back as the first argument of BrowsedCB.
  if (FMFileManager* manager = Files()) manager->SelectAndOpenFile(PanelOf(event), BrowsedCB);
}

void LayerSelectionPanel::BrowsedCB(TYRNObject* target, int id) {
  auto* self = dynamic_cast<LayerSelectionPanel*>(target);
  FMFileManager* manager = Files();
  // An id of -1 means no file was opened, and the list stays as it is.
  if (!self || id == -1 || !manager) return;
  self->browsedFiles.push_back(id);
  // Selects the file just opened. If no entry is found for the id, the null makes FillFileList
  // keep the current file.
  self->FillFileList(manager->FindById(id));
}
