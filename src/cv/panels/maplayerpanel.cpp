// The map-layer properties panel: its General page with the priority check and the undo step of Apply, the
// Display page holder, the source pages with their file and layer menus, the tab help, and the panel's opener.
#include "cv/panels/maplayerpanel.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/imagelayerpanel.h"
#include "gearkit/validate.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

const char kNoFile[] = "@no_file_selected:<no file selected>";
const char kInaccessible[] = "@maplayer_inaccessable:<File Inaccessable>";
const char kNoLayers[] = "@maplayer_nolayers:<no appropriate layers>";
// ApplySourceTab compares the layer menu's text with this message, ignoring case, and takes a
// match as the request to empty the port. No other entry shown in a layer menu may read the same.
const char kNoneSelected[] = "@maplayer_none:<None Selected>";
const char kCustom[] = "@maplayer_custom:<Custom>";
const char kPlaceholder[] = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
// The key under which BuildPages files the help topics. It also travels as the user data of
// TabHelpCB, which casts it back to const char* and only reads it, hence the const_cast at the
// registration.
const char kHelpKey[] = "MapLayerProperties";
const char kHelpTopic[] = "Layer_Properties";

struct PortLabelRow {
  const char* port;
  const char* label;
};
const PortLabelRow kPortLabels[] = {{"RedImage", "@@RedImage"},   {"GreenImage", "@@GreenImage"},
                                    {"BlueImage", "@@BlueImage"}, {"GreyImage", "@@GrayImage"},
                                    {"RedLut", "@@RedLut"},       {"GreenLut", "@@GreenLut"},
                                    {"BlueLut", "@@BlueLut"},     {"LUT", "@@LUT"},
                                    {"PCTImage", "@@PCTImage"},   {"PCT", "@@PCT"}};

// The cast is unchecked, so this serves only callbacks that were registered with a
// TYRNMapLayerPropertiesPanel as their target.
TYRNMapLayerPropertiesPanel* PanelOf(XOMEvent* event) {
  return static_cast<TYRNMapLayerPropertiesPanel*>(event->GetTarget());
}

// A null layer, or a layer without a project, gives null. The callers take that as a project with
// no files instead of failing.
FMFileManager* ManagerOf(const TYRNMapLayer* layer) {
  TYRNProject* project = layer ? layer->GetProject() : nullptr;
  return project ? project->GetFileManager() : nullptr;
}

int IsGrey(const TYRNMapLayer* layer) {
  auto* rgb = dynamic_cast<const TYRNMapRGBLayer*>(layer);
  return rgb && rgb->IsGreyLayer();
}

// Style-table text files and symbol files hold no layer a port could take.
bool ListedInFileMenus(const FMGDBFile* entry) {
  // Only the last four characters are compared, in either case: for "ROADS.SYM" the length is 9
  // and the test starts at offset 5. The length check keeps the pointer from starting before a
  // shorter path.
  if (!entry || entry->GetFileType() == GDB_FORMAT_RST) return false;
  const char* path = entry->GetPath() ? entry->GetPath() : "";
  const size_t length = std::strlen(path);
  return !(length >= 4 && strcasecmp(path + length - 4, ".sym") == 0);
}

// The ports named here get one more entry, "no file", after the last file of their file menu. That
// entry has no id in fileIds, which is how FillLayerMenu recognises it.
bool IsLUTOrPCTPort(const char* port) {
  for (const char* name : {"RedLUT", "GreenLUT", "BlueLUT", "PCT"})
    if (IMPSameName(port, name)) return true;
  return false;
}

// The layer kinds the port takes, in the order they are listed.
std::vector<int> KindsFor(const TYRNMapLayerPort* port) {
  // The first class accepted decides. An empty result makes FillLayerMenu show the "no appropriate
  // layers" text and makes StillListed return false.
  if (port->AcceptsClass("TYRNRasterLayer")) return {2};
  if (port->AcceptsClass("TYRNLUTLayer")) return {170, 172};
  if (port->AcceptsClass("TYRNPCTLayer")) return {171, 173};
  if (port->AcceptsClass("TYRNVectorLayer")) return {116};
  return {};
}

// 1 while the file is open and still lists the layer for the port.
bool StillListed(FMFileManager* manager, int id, const TYRNMapLayerPort* port, FMLayerInfo* info) {
  // The lists are fetched afresh and info is looked up in them, because the pointer dates from
  // when the menu was filled. ApplySourceTab must not read through info until this has returned
  // true.
  if (!manager || !manager->FindById(id)) return false;
  for (int kind : KindsFor(port)) {
    std::unique_ptr<XOMArray> infos(manager->GetLayers(id, kind));
    if (infos && infos->IsMember(info)) return true;
  }
  return false;
}

// Puts a single message in place of the entries. The callers leave record.layers empty, so entry 0
// is out of range in ApplySourceTab and a message such as "File Inaccessable" changes nothing on
// the port.
void ShowOnly(WUXOptionMenu* menu, const char* text) {
  menu->SetList(0, wuxTokenString, NLSLookup(text), wuxEnd);
  menu->SetSelection(0, 0, 0);
}

// Replaces the menu's entries (the menu copies them).
void SetEntries(WUXOptionMenu* menu, const std::vector<std::string>& entries) {
  // The list starts as null and each call returns the one to carry on with. It still belongs to
  // this function after SetList, so it is destroyed here.
  StringList list = nullptr;
  for (const std::string& entry : entries) list = AddStringToList(list, entry.c_str());
  menu->SetList(0, wuxStringList, list, wuxEnd);
  DestroyStringList(list);
}

void ArrangeColumns(int columns, const std::vector<WUXElement*>& elements) {
  WUXResList grid;
  for (WUXElement* element : elements) grid.AddPtr(wuxElement, element);
  WUXArrangeGrid(WUXOHorizontal, columns, 0, 0, grid);
}

}  // namespace

// Skips leading white space and cuts a plain decimal number down to its whole part: " 12.7"
// becomes "12" and ".5" becomes "0". Text with any other character, such as "-3.5" or "12a", comes
// back otherwise unchanged for the caller's validation to judge, and null gives an empty string.
std::string NormaliseNumberText(const char* text) {
  const char* start = text ? text : "";
  while (*start && std::isspace(static_cast<unsigned char>(*start))) ++start;
  // Empty text starts as not plain, so it is returned empty and does not turn into "0".
  bool plain = *start != '\0', point = false;
  for (const char* c = start; *c && plain; ++c) {
    point = point || *c == '.';
    plain = std::isdigit(static_cast<unsigned char>(*c)) || *c == '.' || *c == '\n' || *c == '\r';
  }
  // Without a point there is nothing to cut, so "12" and even "12\n" are returned as they stand.
  if (!plain || !point) return start;
  char integer[32];
  std::snprintf(integer, sizeof integer, "%d", std::atoi(start));
  return integer;
}

// ------------------------------------------------------------ the panel

TYRNMapLayerPropertiesPanel::TYRNMapLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent, const char* title,
                                                         int modal, const char* helpTopic)
    : PropertiesPanel(parent, title, modal, helpTopic, 1), layer(layer) {
  mcRegisterTYRNClass("TYRNMapLayerPropertiesPanel", "PropertiesPanel", nullptr);
  // A panel without a layer registers nothing. The methods below test the layer again before they
  // use it.
  if (!layer) return;
  // The panel goes with its layer, before the layer's ports and sources.
  layer->AddCallback(WObjectDestroyEvent::Code, LayerGoneCB, EvImmediate, this, nullptr);
  layer->AddCallback(XOMGoodbyeEvent::Code, LayerGoneCB, EvImmediate, this, nullptr);
}

// Covers a panel that is deleted without DestroyRespond having run. After DestroyRespond the layer
// is null and the call does nothing.
TYRNMapLayerPropertiesPanel::~TYRNMapLayerPropertiesPanel() { StopWatchingLayer(); }

void TYRNMapLayerPropertiesPanel::StopWatchingLayer() {
  if (layer) layer->RemoveCallback(-1, LayerGoneCB, EvAny, this, nullptr);
}

void TYRNMapLayerPropertiesPanel::DestroyRespond() {
  StopWatchingLayer();
  // The pages' objects stop listening to the layer's ports while the
  // layer is still whole.
  DestroyChildren();
  // Cleared only after StopWatchingLayer, which needs the pointer to take the callbacks off.
  layer = nullptr;
  // With these null, LoadGeneralTab, PriorityEntered and ApplyGeneralTab return before they touch
  // a field.
  descriptionField = priorityField = nullptr;
  readOnlyBox = visibleBox = selectableBox = nullptr;
  PropertiesPanel::DestroyRespond();
}

// DestroyNow, not the deferred Destroy used in PanelClosedCB: the source pages hold bare pointers
// to the layer's ports, so the panel has to be gone before the layer continues its own
// destruction.
void TYRNMapLayerPropertiesPanel::LayerGoneCB(XOMEvent* event) { PanelOf(event)->DestroyNow(); }

WUXElement* TYRNMapLayerPropertiesPanel::FindPage(const char* name) const {
  return GetTabs() && name ? GetTabs()->GetTabElement(name) : nullptr;
}

void TYRNMapLayerPropertiesPanel::BuildPages() {
  // The General page comes first, so its Apply callback, the one that starts the undo step, is
  // registered ahead of those of the source pages.
  BuildGeneralTab();
  BuildSourceTabs();
  if (GetTabs())
    GetTabs()->AddCallback(YXTTabSelectEvent::Code, TabHelpCB, EvImmediate, this, const_cast<char*>(kHelpKey));
  // The first column repeats the titles the pages are created with. TabHelpCB looks a topic up by
  // the selected page's text, so a changed page title needs the same change here.
  static const char* const kTopics[][2] = {{"@@General", "Layer_Properties|General"},
                                           {"@maplayer_source_images:Source Images", "Layer_Properties|Source"},
                                           {"@maplayer_source_luts:Source LUTs", "Layer_Properties|Source"},
                                           {"@maplayer_source:Source", "Layer_Properties|Source"},
                                           {"@@Display", "Layer_Properties|Display"}};
  for (const auto& topic : kTopics) AddHelpTopic(kHelpKey, topic[0], topic[1]);
}

void TYRNMapLayerPropertiesPanel::BuildSourceTabs() {
  if (!layer) return;
  if (dynamic_cast<TYRNMapRGBLayer*>(layer)) {
    // A grey layer shows only its red ports. ApplySourceTab then binds the same object to the
    // green and blue ones, so both places must agree on what is grey.
    const int grey = IsGrey(layer);
    // The page object is not stored here: it is created with the panel as its parent and goes when
    // DestroyRespond destroys the children.
    new TYRNMLPSourceTab(this, "Imagery", "@maplayer_source_images:Source Images",
                         grey ? "RedImage" : "RedImage|GreenImage|BlueImage");
    new TYRNMLPSourceTab(this, "LUTs", "@maplayer_source_luts:Source LUTs",
                         grey ? "RedLUT" : "RedLUT|GreenLUT|BlueLUT");
    return;
  }
  // Joins the names with bars, the form the page's constructor splits again: a source port
  // "PCTImage" on a layer that also has a PCT port gives "PCTImage|PCT". The name list may be null
  // and otherwise ends with a null pointer.
  std::string ports;
  for (const char* const* name = layer->GetSourcePortNames(); name && *name; ++name)
    ports += (ports.empty() ? "" : "|") + std::string(*name);
  if (layer->FindPort("PCT")) ports += (ports.empty() ? "" : "|") + std::string("PCT");
  new TYRNMLPSourceTab(this, "Imagery", "@maplayer_source:Source", ports.c_str());
}

void TYRNMapLayerPropertiesPanel::BuildGeneralTab() {
  if (!GetTabs() || !layer) return;
  auto* area = new WUXArea(GetTabs(), "GeneralA", wuxText, "@@General", wuxEnd);
  auto* descLabel = new WUXLabel(area, "DescL", wuxText, "@DescriptionL:Description:", wuxEnd);
  descriptionField = new WUXTextField(area, "DescTF", wuxWidthInChars, 56, wuxEnd);
  readOnlyBox = new WUXCheckBox(area, "ReadOnlyCB", wuxText, "@maplayer_readonly:Read Only:", wuxEnd);
  visibleBox = new WUXCheckBox(area, "VisibleCB", wuxText, "@VisibleL:Visible:", wuxEnd);
  // A name of its own: looked up by name, the visible box must not be
  // the one found.
  if (layer->GetGDBLayer())
    selectableBox = new WUXCheckBox(area, "SelectableCB", wuxText, "@SelectableL:Selectable:", wuxEnd);
  auto* priorityLabel = new WUXLabel(area, "PriorityL", wuxText, "@PriorityL:Priority:", wuxEnd);
  priorityField = new WUXTextField(area, "PriorityTF", wuxWidthInChars, 6, wuxEnd);
  priorityField->AddCallback(WUXSelectEvent::Code, PriorityValidateCB, EvImmediate, this, nullptr);
  // The grid has two columns, so each check box is followed by an empty label. Without these
  // fillers the next element would move up beside the box and the pairs below would shift.
  std::vector<WUXElement*> grid = {descLabel,   descriptionField,
                                   readOnlyBox, new WUXLabel(area, "DummyL", wuxText, "", wuxEnd),
                                   visibleBox,  new WUXLabel(area, "DummyL", wuxText, "", wuxEnd)};
  if (selectableBox) grid.insert(grid.end(), {selectableBox, new WUXLabel(area, "DummyL", wuxText, "", wuxEnd)});
  grid.insert(grid.end(), {priorityLabel, priorityField});
  ArrangeColumns(2, grid);
  AddCallback(PANApplyEvent::Code, ApplyGeneralTabCB, EvImmediate, this, nullptr);
  LoadGeneralTab();
}

void TYRNMapLayerPropertiesPanel::LoadGeneralTab() {
  // The description field stands for all the General fields, since BuildGeneralTab creates them
  // together. Only selectableBox may still be null, when the layer has no GDB layer, and is tested
  // by itself.
  if (!layer || !descriptionField) return;
  descriptionField->SetText(layer->GetDescription() ? layer->GetDescription() : "", 0);
  visibleBox->SetPressed(layer->IsDisplayable(), 0);
  char priority[32];
  std::snprintf(priority, sizeof priority, "%d", layer->GetPriority());
  priorityField->SetText(priority, 0);
  // The box shows the opposite of the layer's writable flag, and ApplyGeneralTab negates it again
  // on the way back.
  readOnlyBox->SetPressed(!layer->IsWritable(), 0);
  if (selectableBox) selectableBox->SetPressed(layer->IsSelectable(), 0);
}

void TYRNMapLayerPropertiesPanel::PriorityValidateCB(XOMEvent* event) { PanelOf(event)->PriorityEntered(); }

// Tidies or resets the text of the field but never changes the layer; only ApplyGeneralTab sets
// the priority. It runs both on the field's own event and at the start of Apply.
void TYRNMapLayerPropertiesPanel::PriorityEntered() {
  if (!priorityField || !layer || !GetWindow()) return;
  std::string text = NormaliseNumberText(priorityField->GetText());
  // The validator gets a local copy, already freed of a decimal part, with the limits 0 and 32000.
  // A typed "12.7" is therefore checked as "12".
  if (ValidateIntText(priorityField, &text[0], 0, 32000, 1)) {
    char written[32];
    // Writing the number back drops leading zeros and line ends, so "007" shows as "7".
    std::snprintf(written, sizeof written, "%d", std::atoi(text.c_str()));
    priorityField->SetText(written, 0);
    return;
  }
  char current[32];
  // A refused entry gives way to the layer's present priority, so an Apply that follows sets the
  // value the layer already has. The text is selected, ready to be typed over.
  std::snprintf(current, sizeof current, "%d", layer->GetPriority());
  priorityField->SetText(current, 0);
  priorityField->SelectAllText();
}

void TYRNMapLayerPropertiesPanel::ApplyGeneralTabCB(XOMEvent* event) { PanelOf(event)->ApplyGeneralTab(); }

void TYRNMapLayerPropertiesPanel::ApplyGeneralTab() {
  // A closed window took the fields with it.
  if (!layer || !descriptionField || !GetWindow()) return;
  // A priority typed without Return is checked as though it had been
  // entered, so that a refused one never reaches the layer.
  PriorityEntered();
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep("@LayerProperties:Layer Properties");
  // The mark has to precede the first setter, so that the undo step holds the layer as it was
  // before these changes.
  layer->UndoMark();
  layer->SetDescription(descriptionField->GetText());
  layer->SetWritable(!readOnlyBox->GetPressed());
  layer->SetDisplayable(visibleBox->GetPressed());
  if (selectableBox) layer->SetSelectable(selectableBox->GetPressed());
  // PriorityEntered has just rewritten the field as a plain decimal number, so atoi reads all of
  // it.
  layer->SetPriority(std::atoi(priorityField->GetText()), 1);
}

void TYRNMapLayerPropertiesPanel::TabHelpCB(XOMEvent* event) {
  auto* panel = dynamic_cast<PropertiesPanel*>(event->GetTarget());
  const auto* helpKey = static_cast<const char*>(event->GetUserData());
  YXTTabControl* tabs = panel ? panel->GetTabs() : nullptr;
  WUXElement* page = tabs ? tabs->GetSelectedTabElement() : nullptr;
  // A page is found only through a non-null panel, so panel can be used in the second test. With
  // no page selected or no topics, the previous help topic stays.
  if (!page || !panel->GetHelpTopics()) return;
  panel->SetHelpTopic(panel->GetHelpTopics()->Lookup(helpKey, NLSLookup(page->GetText())).c_str());
}

// ------------------------------------------------------ the display page

TYRNDisplayOptionTab::TYRNDisplayOptionTab(TYRNMapLayerPropertiesPanel* panel, const char* name, const char* title)
    : TYRNObject(panel, "TYRNDisplayOptionTab"), panel(panel) {
  mcRegisterTYRNClass("TYRNDisplayOptionTab", "TYRNObject", nullptr);
  // Without a tab control neither the area nor its contents are made. The contents are left to the
  // panel's BuildDisplayTab.
  if (!panel || !panel->GetTabs()) return;
  new WUXArea(panel->GetTabs(), name, wuxText, title ? title : "", wuxEnd);
  panel->BuildDisplayTab();
}

// ------------------------------------------------------ the source pages

const char* TYRNMLPSourceTab::PortLabel(const char* port, int single) {
  // On a page with a single port the red port stands for the whole grey image: "RedImage" is
  // looked up as "GreyImage" and yields "@@GrayImage". A name without a row gives null, which the
  // constructor shows as an empty title.
  if (single && IMPSameName(port, "RedImage")) port = "GreyImage";
  if (single && IMPSameName(port, "RedLUT")) port = "LUT";
  for (const PortLabelRow& row : kPortLabels)
    if (IMPSameName(port, row.port)) return row.label;
  return nullptr;
}

TYRNMLPSourceTab::TYRNMLPSourceTab(TYRNMapLayerPropertiesPanel* panel, const char* name, const char* title,
                                   const char* ports)
    : TYRNObject(panel, "TYRNMLPSourceTab"), panel(panel) {
  mcRegisterTYRNClass("TYRNMLPSourceTab", "TYRNObject", nullptr);
  TYRNMapLayer* layer = panel ? panel->GetLayer() : nullptr;
  if (!layer || !panel->GetTabs()) return;
  auto* page = new WUXArea(panel->GetTabs(), name, wuxText, title ? title : "", wuxEnd);
  std::vector<std::string> names;
  // Splits the list at the bars and drops empty parts: "RedLUT|GreenLUT" gives two names,
  // "RedLUT|" one and "" none. The step to bar + 1 is reached only when a bar was found.
  for (const char *start = ports ? ports : "", *bar = start;; start = bar + 1) {
    bar = std::strchr(start, '|');
    const std::string port = bar ? std::string(start, bar) : std::string(start);
    if (!port.empty()) names.push_back(port);
    if (!bar) break;
  }
  std::vector<WUXElement*> sections;
  for (const std::string& port : names) {
    TYRNMapLayerPort* object = layer->FindPort(port.c_str());
    // A port the layer lacks gets no section and no record. The label above a section still
    // depends on how many names were asked for, not on how many were found.
    if (!object) continue;
    const char* label = PortLabel(port.c_str(), names.size() == 1);
    auto* section = new WUXArea(page, port.c_str(), wuxFrame, 1, wuxTitle, label ? label : "", wuxEnd);
    auto* fileLabel = new WUXLabel(section, "FileL", wuxText, "@FileL:File:", wuxEnd);
    auto* fileMenu = new WUXOptionMenu(section, "FileOM", wuxTokenString, kPlaceholder, wuxEnd);
    auto* layerLabel = new WUXLabel(section, "LayerL", wuxText, "@LayerL:Layer:", wuxEnd);
    auto* layerMenu = new WUXOptionMenu(section, "LayerOM", wuxTokenString, kPlaceholder, wuxEnd);
    ArrangeColumns(2, {fileLabel, fileMenu, layerLabel, layerMenu});
    // Only the file menu reports its choice, because the layer menu depends on it. A choice in the
    // layer menu is simply read at Apply.
    fileMenu->AddCallback(WUXSelectEvent::Code, FileChosenCB, EvImmediate, this, nullptr);
    Record record;
    record.port = port;
    record.object = object;
    record.fileMenu = fileMenu;
    record.layerMenu = layerMenu;
    records.push_back(record);
    sections.push_back(section);
  }
  ArrangeColumns(1, sections);
  panel->AddCallback(PANApplyEvent::Code, ApplySourceTabCB, EvImmediate, this, nullptr);
  // The file menus must be filled first, since the layer menus are built from their selection and
  // from fileIds. The 1 in the next call also starts the watch on the ports.
  FillFileMenus();
  UpdateLayerMenus(1, nullptr);
}

TYRNMLPSourceTab::~TYRNMLPSourceTab() { StopWatchingPorts(); }

void TYRNMLPSourceTab::DestroyRespond() {
  // The records are still needed to reach the ports, and the panel to remove the Apply callback,
  // so both are cleared only afterwards. The destructor's second call then finds no records and
  // does nothing.
  StopWatchingPorts();
  if (panel) panel->RemoveCallback(PANApplyEvent::Code, ApplySourceTabCB, EvAny, this, nullptr);
  panel = nullptr;
  records.clear();
  TYRNObject::DestroyRespond();
}

void TYRNMLPSourceTab::StopWatchingPorts() {
  for (Record& record : records)
    if (record.object) record.object->RemoveCallback(LYRModifiedEvent::Code, PortModifiedCB, EvAny, this, nullptr);
}

void TYRNMLPSourceTab::FillFileMenus() {
  FMFileManager* manager = ManagerOf(panel ? panel->GetLayer() : nullptr);
  for (Record& record : records) {
    std::vector<std::string> entries;
    // Kept in step with the menu: entry i is the file fileIds[i]. With files 4, 7 and 9, where 7
    // is not listed, fileIds is {4, 9}, file 9 is entry 1 and a "no file" entry would be entry 2.
    record.fileIds.clear();
    int selection = -1;
    for (int n = 0; manager && n < manager->GetChildCount(); ++n) {
      const int id = manager->GetFileIdAt(n);
      FMGDBFile* entry = manager->FindById(id);
      if (!ListedInFileMenus(entry)) continue;
      HeapText name(entry->GetDisplayName());
      // Falls back to the path, then to an empty text, so that each listed file still takes one
      // entry and the indexes stay aligned.
      entries.push_back(name ? name.get() : (entry->GetPath() ? entry->GetPath() : ""));
      if (record.object->GetObject() && record.object->GetFileId() == id)
        selection = static_cast<int>(record.fileIds.size());
      record.fileIds.push_back(id);
    }
    if (IsLUTOrPCTPort(record.port.c_str())) entries.push_back(NLSLookup(kNoFile));
    // Without a selection, the entry after the last file: "no file" where
    // the port has it.
    if (selection < 0) selection = static_cast<int>(record.fileIds.size());
    SetEntries(record.fileMenu, entries);
    record.fileMenu->SetSelection(selection, 0, 0);
  }
}

void TYRNMLPSourceTab::UpdateLayerMenus(int initial, WUXOptionMenu* menu) {
  for (Record& record : records) {
    // FileChosenCB passes the menu that changed, so only its port is refreshed and pending choices
    // on the other ports survive. A null menu means all ports.
    if (menu && record.fileMenu != menu) continue;
    if (initial) {
      // Once per port: a choice of file would otherwise add another.
      record.object->AddCallback(LYRModifiedEvent::Code, PortModifiedCB, EvNormal, this, nullptr);
      TYRNMapLayerPort* port = record.object;
      // The custom text matches neither a file nor "None Selected", and record.layers is empty, so
      // Apply leaves such an object on its port until a file is chosen.
      if (port->GetObject() && port->GetFileId() == -1) {
        // An object of no file, such as a working table.
        record.layers.clear();
        ShowOnly(record.layerMenu, kCustom);
        continue;
      }
    }
    FillLayerMenu(record);
  }
}

void TYRNMLPSourceTab::FillLayerMenu(Record& record) {
  // Cleared before any of the early returns, so that a menu showing only a message never keeps
  // layers from the file chosen before.
  record.layers.clear();
  FMFileManager* manager = ManagerOf(panel ? panel->GetLayer() : nullptr);
  const int chosen = record.fileMenu->GetSelection();
  // The "no file" entry lies just past the last id: with two files it is entry 2 and fileIds has
  // size 2, so it ends here.
  if (!manager || chosen < 0 || chosen >= static_cast<int>(record.fileIds.size())) {
    ShowOnly(record.layerMenu, kNoneSelected);
    return;
  }
  const int id = record.fileIds[static_cast<size_t>(chosen)];
  if (id != -1 && !manager->GetFileHandle(id)) {
    ShowOnly(record.layerMenu, kInaccessible);
    return;
  }
  FMGDBFile* entry = manager->FindById(id);
  // The layer list of a file is built when it is first needed, and this must come before GetLayers
  // asks for it.
  if (entry && !entry->HasLayerInfos()) entry->BuildLayerInfos();
  for (int kind : KindsFor(record.object)) {
    // Only the array is deleted at the end of each round. The FMLayerInfo pointers kept in
    // record.layers are not owned by the record, which is why Apply checks them with StillListed.
    std::unique_ptr<XOMArray> infos(manager->GetLayers(id, kind));
    for (int i = 0; infos && i < infos->GetMaxIndex(); ++i)
      if (auto* info = dynamic_cast<FMLayerInfo*>((*infos)[i])) record.layers.push_back(info);
  }
  if (record.layers.empty()) {
    ShowOnly(record.layerMenu, kNoLayers);
    return;
  }
  std::vector<std::string> entries;
  // Entry 0 is chosen unless the port's present object is in the list: with three layers and the
  // third one bound, the selection is 2. After a switch to another file, Apply therefore takes its
  // first layer if the user picks none.
  int selection = 0;
  for (size_t i = 0; i < record.layers.size(); ++i) {
    const char* description = record.layers[i]->GetFullDescription();
    entries.push_back(description ? description : "");
    if (record.layers[i]->GetLayer() == record.object->GetObject()) selection = static_cast<int>(i);
  }
  SetEntries(record.layerMenu, entries);
  record.layerMenu->SetSelection(selection, 0, 0);
}

void TYRNMLPSourceTab::FileChosenCB(XOMEvent* event) {
  auto* tab = static_cast<TYRNMLPSourceTab*>(event->GetTarget());
  tab->UpdateLayerMenus(0, dynamic_cast<WUXOptionMenu*>(event->GetSource()));
}

void TYRNMLPSourceTab::PortModifiedCB(XOMEvent* event) {
  auto* tab = static_cast<TYRNMLPSourceTab*>(event->GetTarget());
  // A closed window took the menus with it.
  if (!tab->panel || !tab->panel->GetWindow()) return;
  // Only the layer menu is rebuilt, against the file still chosen in the file menu, whose
  // selection does not follow the port.
  for (Record& record : tab->records)
    if (record.object == event->GetSource()) tab->FillLayerMenu(record);
}

void TYRNMLPSourceTab::ApplySourceTabCB(XOMEvent* event) {
  static_cast<TYRNMLPSourceTab*>(event->GetTarget())->ApplySourceTab();
}

void TYRNMLPSourceTab::ApplySourceTab() {
  TYRNMapLayer* layer = panel ? panel->GetLayer() : nullptr;
  if (!layer || !panel->GetWindow()) return;
  FMFileManager* manager = ManagerOf(layer);
  const int grey = IsGrey(layer);
  // Skips a port the layer does not have and one that already holds the object, so nothing is set
  // without need.
  auto bindAlso = [layer](const char* port, TYRNObject* object) {
    if (TYRNMapLayerPort* found = layer->FindPort(port))
      if (found->GetObject() != object) found->SetObject(object);
  };
  for (Record& record : records) {
    TYRNMapLayerPort* port = record.object;
    if (!strcasecmp(record.layerMenu->GetText(), NLSLookup(kNoneSelected))) {
      // A port the layer cannot do without keeps what it has.
      if (port->IsRequired()) continue;
      if (port->GetObject()) port->SetObject(nullptr);
      // The page of a grey layer has no section for green and blue, so their tables have to be
      // emptied together with the red one.
      if (grey && IMPSameName(record.port.c_str(), "RedLUT"))
        for (const char* gun : {"GreenLUT", "BlueLUT"}) bindAlso(gun, nullptr);
      // Comes after the port was emptied, and gives a PCT layer a default table in place of the
      // one removed.
      if (IMPSameName(record.port.c_str(), "PCT"))
        if (auto* pct = dynamic_cast<TYRNMapPCTLayer*>(layer)) pct->CreateDefaultPCT();
      continue;
    }
    const int file = record.fileMenu->GetSelection();
    const int chosen = record.layerMenu->GetSelection();
    // Also catches the menus that show only a message: record.layers is empty there, so chosen 0
    // is not below 0 entries and the port keeps its object.
    if (file < 0 || file >= static_cast<int>(record.fileIds.size()) || chosen < 0 ||
        chosen >= static_cast<int>(record.layers.size()))
      continue;
    // The file may have closed since the menu was filled.
    FMLayerInfo* info = record.layers[static_cast<size_t>(chosen)];
    if (!StillListed(manager, record.fileIds[static_cast<size_t>(file)], record.object, info)) continue;
    TYRNObject* object = info->GetLayer();
    if (!object) continue;
    if (port->GetObject() != object) port->SetObject(object);
    // Done even when the red port already had this object, so that green and blue tables that
    // differ are brought into line.
    if (grey && IMPSameName(record.port.c_str(), "RedLUT"))
      for (const char* gun : {"GreenLUT", "BlueLUT"}) bindAlso(gun, object);
    if (grey && IMPSameName(record.port.c_str(), "RedImage"))
      for (const char* gun : {"GreenImage", "BlueImage"}) bindAlso(gun, object);
  }
}

// ------------------------------------------------------------ opening

namespace {

void PanelClosedCB(XOMEvent* event) {
  auto* panel = dynamic_cast<TYRNObject*>(event->GetSource());
  if (!panel) return;
  // Both registrations from OpenMapLayerProperties go before the panel is destroyed, so the second
  // closing event cannot lead here again. The null target and user data are the same as at the
  // registration.
  panel->RemoveCallback(-1, PanelClosedCB, EvAny, nullptr, nullptr);
  // Cancel pops the window down and the panel down after it: one close.
  DestroyMatchingEvents(EvAny, -1, panel, nullptr, PanelClosedCB, nullptr);
  // Closing runs inside one of the panel's buttons: it goes once that
  // callback has returned.
  panel->Destroy();
}

}  // namespace

TYRNMapLayerPropertiesPanel* OpenMapLayerProperties(TYRNMapLayer* layer, WUXParent* parent) {
  // There is no panel for a null layer or a meta layer, so callers must expect null.
  if (!layer || TYRNMapLayer::IsMetaLayer(layer)) return nullptr;
  const char* description = layer->GetDescription() ? layer->GetDescription() : "";
  // A long description is cut by snprintf, which keeps the title within 599 characters and its end
  // mark.
  char title[600];
  std::snprintf(title, sizeof title, "%s %s", NLSLookup("@LayerPropertiesTitle:Layer Properties:"), description);
  TYRNMapLayerPropertiesPanel* panel = nullptr;
  if (TYRNMapLayer::IsImageLayer(layer))
    panel = new TYRNMapImageLayerPropertiesPanel(layer, parent, title, 0, kHelpTopic);
  else
    panel = new TYRNMapLayerPropertiesPanel(layer, parent, title, 0, kHelpTopic);
  // With no target given, PanelClosedCB finds the panel as the event's source. The panel destroys
  // itself when it closes, so the caller does not own the returned pointer and must not use it
  // after that.
  panel->AddCallback(PANTerminateEvent::Code, PanelClosedCB, EvLow, nullptr, nullptr);
  panel->AddCallback(WUXPopdownEvent::Code, PanelClosedCB, EvLow, nullptr, nullptr);
  panel->Popup();
  return panel;
}
