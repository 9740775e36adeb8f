// The vector layer's properties panel: its three pages, the apply of the
// page shown as one undo step, the embedding of the drawn styles into the
// layer's own table, and the opener that keeps one panel per layer.
#include "cv/panels/vlayerpanel.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/e00/aii.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/zoomscaletab.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Edits a vector layer through a tabbed panel with general, zoom scale and label pages. The opener
// keeps the panel as a named child of its layer, so a second request returns the same one, and
// popping it down destroys it. BuildPages creates the pages and then fills the general one; Apply
// marks the layer for undo and applies just the selected tab. The Clear and Embed buttons act at
// once, outside Apply, on the layer's own style table. The panel listens to the layer and its map,
// and StopWatching must cut those ties before the panel dies.
const char kPanelName[] = "MapVectorLayerPropertiesPanel";
const char kHelpName[] = "Vezide_Rozezi|Vector_Layer_Properties_Panel";
const char kZoomTitle[] = "@maplayer_Dis_Inzs:Display within Zoom Scale";
const char kZoomWarning[] =
    "Input Minimum and Maximum value\nOr Turn off Display within Zoom Scale Check Box\non the Display within Zoom "
    "Scale tab";
// These indexes must follow the order in which BuildPages creates the pages, since Apply and
// TabChangedCB compare them with the selected tab.
enum { kGeneralTab = 0, kZoomTab = 1, kLabelsTab = 2 };

// The cast is unchecked, so a callback that uses this has to be registered with the panel itself
// as its target.
VLayerPropertiesPanel* PanelOf(XOMEvent* event) { return static_cast<VLayerPropertiesPanel*>(event->GetTarget()); }

// Elements fill the grid row by row, so with 2 columns the list is read as pairs of a label and
// its field.
void Grid(int columns, int equalHeights, std::initializer_list<WUXElement*> elements) {
  WUXResList grid;
  for (WUXElement* element : elements) grid.AddPtr(wuxElement, element);
  WUXArrangeGrid(WUXOHorizontal, columns, 0, equalHeights, grid);
}

// The file's name as the panel has room for it.
std::string Shortened(const char* name) {
  std::string text = name ? name : "";
  // 24 characters still fit whole; 25 or more become 3 dots and the last 22, which is 25
  // characters for a name of any greater length.
  if (text.size() > 24) text = "..." + text.substr(text.size() - 22);
  return text;
}

// A missing field or missing text counts as empty, but a field holding just a blank does not.
bool FieldEmpty(const WUXTextField* field) { return !field || !field->GetText() || !*field->GetText(); }

// Serves both the popdown and the terminate event of the panel. The dynamic cast makes it do
// nothing for a target of another type.
void DestroyNowCB(XOMEvent* event) {
  if (auto* panel = dynamic_cast<TYRNObject*>(event->GetTarget())) panel->DestroyNow();
}

}  // namespace

// Translates the day and month names of a ctime text and keeps the rest. For "Wed Jun 30 21:49:08
// 1993\n" it looks up "Wed" and "Jun" and appends everything from offset 7, the newline included.
// The result lives in one static buffer that the next call overwrites, so a caller copies it or
// uses it at once.
const char* LocalizeTimeString(const char* text) {
  static char result[128];
  const std::string input = text ? text : "";
  // Below 8 characters there is no full day and month followed by more text, so the input is
  // returned untranslated. The test also keeps the fixed offsets 4 and 7 inside the string.
  if (input.size() < 8) {
    std::snprintf(result, sizeof result, "%s", input.c_str());
    return result;
  }
  char key[32], day[16], month[16];
  std::snprintf(key, sizeof key, "@_EXP_:%s", input.substr(0, 3).c_str());
  // The day is copied out before the key buffer is reused for the month, so the second lookup
  // cannot disturb it.
  std::snprintf(day, sizeof day, "%s", NLSLookup(key));
  std::snprintf(key, sizeof key, "@_EXP_:%s", input.substr(4, 3).c_str());
  std::snprintf(month, sizeof month, "%s", NLSLookup(key));
  std::snprintf(result, sizeof result, "%s %s%s", day, month, input.c_str() + 7);
  return result;
}

// ---------------------------------------------------------- the label tool

VectorLabelTool::VectorLabelTool(TYRNMapVectorLayer* layer, WUXParent* parentArea, const char* elementName)
    : TYRNObject(nullptr, elementName), layer(layer) {
  mcRegisterTYRNClass("VectorLabelTool", "TYRNObject", nullptr);
  if (parentArea) area = new WUXArea(parentArea, elementName, wuxEnd);
}

int VectorLabelTool::Apply() { return layer && !layer->HasNoShapes(); }

// ------------------------------------------------------------------ the panel

VLayerPropertiesPanel::VLayerPropertiesPanel(TYRNMapVectorLayer* layer, WUXParent* viewer, const char* title,
                                             TYRNObject*)
    : TYRNMapLayerPropertiesPanel(layer, viewer, title, 0, kHelpName), vectorLayer(layer) {
  mcRegisterTYRNClass("VLayerPropertiesPanel", "PropertiesPanel", nullptr);
  if (!layer) return;
  // The base goes with the layer; the pages follow each of its changes.
  SetWatched(layer);
  TYRNMapArea* area = layer->GetArea();
  // A layer outside an area, or in an area whose parent is no map, leaves the map null; the panel
  // then relies on watching the layer alone.
  map = area ? dynamic_cast<TYRNMap*>(area->GetParent()) : nullptr;
  if (map) {
    // The removal event concerns any layer of the map, so its handler compares ids, while the
    // destruction of the map closes the panel unconditionally.
    map->AddCallback(MAPVectorLayerRemovedEvent::Code, LayerRemovedCB, EvNormal, this, nullptr);
    map->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, this, nullptr);
  }
}

VLayerPropertiesPanel::~VLayerPropertiesPanel() { StopWatching(); }

// Runs from both DestroyRespond and the destructor. The layer and map pointers are nulled at the
// end, so a second run skips them.
void VLayerPropertiesPanel::StopWatching() {
  // Verify is asked before the callbacks are removed, because the layer or the map may be the very
  // object whose end is closing the panel.
  if (vectorLayer && vectorLayer->Verify("TYRNMapLayer"))
    vectorLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (map && map->Verify("TYRNMap")) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (GetTabs()) GetTabs()->RemoveCallback(YXTTabSelectEvent::Code, TabChangedCB, EvAny, this, nullptr);
  vectorLayer = nullptr;
  map = nullptr;
}

void VLayerPropertiesPanel::DestroyRespond() {
  // Comes before the base class's own response, while the tab control can still be reached through
  // GetTabs to drop its callback.
  StopWatching();
  zoomTab = nullptr;
  labelTool = nullptr;
  descriptionField = priorityField = nullptr;
  readOnlyBox = visibleBox = selectableBox = nullptr;
  fileNameLabel = segmentLabel = modifiedLabel = nullptr;
  clearButton = embedButton = nullptr;
  TYRNMapLayerPropertiesPanel::DestroyRespond();
}

void VLayerPropertiesPanel::GoneCB(XOMEvent* event) { PanelOf(event)->DestroyNow(); }

void VLayerPropertiesPanel::LayerRemovedCB(XOMEvent* event) {
  VLayerPropertiesPanel* panel = PanelOf(event);
  auto* removed = dynamic_cast<MAPVectorLayerRemovedEvent*>(event);
  // An event of an unexpected type gives id -1, which is then compared like any other id.
  const int id = removed ? removed->LayerId : -1;
  if (panel->vectorLayer && id == panel->vectorLayer->GetLayerId()) panel->DestroyNow();
}

void VLayerPropertiesPanel::BuildPages() {
  if (!GetTabs() || !vectorLayer) return;
  BuildGeneralPage();
  AddHelpTopic("VLayerPropertiesPanel", "@@General", kHelpName);
  // The zoom page has to be made between the general and the labels page to land on index 1, which
  // kZoomTab stands for.
  zoomTab = new TYRNDisinzsTab(this, vectorLayer, "Display within Zoom Scale", kZoomTitle, "AccessTabFromLayer");
  BuildLabelsPage();
  AddHelpTopic("VLayerPropertiesPanel", kZoomTitle, "Vezide_Rozezi|Display_within_zoom");
  // The tab callbacks are added after the pages exist, so a selection made while the pages are
  // being built does not reach TabChangedCB.
  GetTabs()->AddCallback(YXTTabSelectEvent::Code, TabChangedCB, EvUrgent, this, nullptr);
  GetTabs()->AddCallback(YXTTabSelectEvent::Code, TabHelpCB, EvImmediate, this,
                         const_cast<char*>("VLayerPropertiesPanel"));
  // The flag 1 fills the editable fields as well as the file facts, since the new widgets are
  // still empty.
  UpdateGeneralPage(1);
}

void VLayerPropertiesPanel::BuildGeneralPage() {
  auto* page = new WUXArea(GetTabs(), "VLYRPropGeneralA", wuxText, "@@General", wuxEnd);
  auto* inner = new WUXArea(page, "InnerA", wuxEnd);
  auto* generic =
      new WUXArea(inner, "VLYRPropGeneralGenericA", wuxFrame, 1, wuxTitle, "@@Generic", wuxRightStretch, 1, wuxEnd);
  auto* descLabel = new WUXLabel(generic, "VLYRPropGeneralDescL", wuxText, "@@Description", wuxEnd);
  descriptionField = new WUXTextField(generic, "VLYRPropGeneralDescTF", wuxWidthInChars, 25, wuxEnd);
  readOnlyBox = new WUXCheckBox(generic, "VLYRPropGeneralReadOnlyCB", wuxText, "@ReadOnly:Read Only", wuxEnd);
  visibleBox = new WUXCheckBox(generic, "VLYRPropGeneralVisibleCB", wuxText, "@@Visible", wuxEnd);
  selectableBox = new WUXCheckBox(generic, "VLYRPropGeneralSelectableCB", wuxText, "@@Selectable", wuxEnd);
  auto* priorityLabel =
      new WUXLabel(generic, "AREAPropRepPriorityL", wuxText, "@AREAPropRepPriorityL:Priority", wuxEnd);
  // The field is limited to 0 and above, and one click changes the priority by 1.
  priorityField = new WUXTextField(generic, "AREAPropRepPriorityTF", wuxWidthInChars, 25, wuxFieldType, 1, wuxMin, 0.0,
                                   wuxClickInc, 1.0, wuxEnd);
  // An empty label fills the second column beside a check box. Without it the next check box would
  // move up into that cell and the label and field pairs below would shift. The 10 elements make 5
  // rows.
  auto dummy = [generic] { return new WUXLabel(generic, "DummyL", wuxText, "", wuxEnd); };
  Grid(2, 0,
       {descLabel, descriptionField, readOnlyBox, dummy(), visibleBox, dummy(), selectableBox, dummy(), priorityLabel,
        priorityField});

  auto* embedded = new WUXArea(inner, "EmbeddedA", wuxFrame, 1, wuxTitle, "@VLYRPropEmbeddedA:Vector Display", wuxEnd);
  embedded->Place(wuxTopAttach, generic, wuxEnd);
  auto* embeddedLabel =
      new WUXLabel(embedded, "VLYRPermamentRST_A", wuxText, "@EmbeddedRep:Embedded Representation   ", wuxEnd);
  clearButton = new WUXButton(embedded, "ClearPermB", wuxText, NLSLookup("@@Clear"), wuxEnd);
  embedButton = new WUXButton(embedded, "ApplyPermB", wuxText, NLSLookup("@@Embed"), wuxEnd);
  clearButton->AddCallback(WUXSelectEvent::Code, ClearCB, EvImmediate, this, nullptr);
  embedButton->AddCallback(WUXSelectEvent::Code, EmbedCB, EvImmediate, this, nullptr);
  Grid(3, 1, {embeddedLabel, clearButton, embedButton});

  auto* info =
      new WUXArea(inner, "VLYRPropGeneralFileInfoA", wuxFrame, 1, wuxTitle, "@FileInfo:File Information", wuxEnd);
  info->Place(wuxTopAttach, embedded, wuxEnd);
  auto* fileLabel = new WUXLabel(info, "VLYRPropGeneralFileL", wuxText, "@FileName:File Name", wuxEnd);
  fileNameLabel = new WUXLabel(info, "VLYRPropGeneralFileNameL", wuxText, "", wuxEnd);
  auto* segLabel = new WUXLabel(info, "VLYRPropGeneralSegL", wuxText, "@@Segment", wuxEnd);
  segmentLabel = new WUXLabel(info, "VLYRPropSegmentL", wuxText, "", wuxEnd);
  auto* modifLabel = new WUXLabel(info, "VLYRPropGeneralModifL", wuxText, "@@Modified", wuxEnd);
  const std::time_t now = std::time(nullptr);
  // The label starts empty, so its width is taken from the present time in the user's language.
  // With three-letter day and month names that is 25 characters, counting the newline ctime adds.
  const int width = static_cast<int>(std::strlen(LocalizeTimeString(std::ctime(&now))));
  modifiedLabel = new WUXLabel(info, "VLYRPropGeneralModifDateL", wuxWidthInChars, width, wuxText, "", wuxEnd);
  Grid(2, 0, {fileLabel, fileNameLabel, segLabel, segmentLabel, modifLabel, modifiedLabel});

  // Only the native file keeps a layer's own styles beside its shapes.
  GDBLayer_t* gdb = vectorLayer->GetGDBLayer();
  FILE* fp = gdb ? GDBLayer2fp(gdb) : nullptr;
  // The handle is tested first, so that fp2type is asked only about a valid one. A layer without a
  // file ends up with both buttons insensitive, like one in a foreign format.
  if (!IMPHandleValid(fp) || fp2type(fp) != GDB_FORMAT_NATIVE) {
    clearButton->SetSensitive(0);
    embedButton->SetSensitive(0);
  }
}

void VLayerPropertiesPanel::BuildLabelsPage() {
  auto* page = new WUXArea(GetTabs(), "VLYRPropLabelA", wuxText, "@@Labels", wuxEnd);
  AddHelpTopic("VLayerPropertiesPanel", "@@Labels", "Vezide_Rozezi|Vector_Layer_Properties_Panel_Labels");
  labelTool = new VectorLabelTool(vectorLayer, page, "LyrLabelTool");
  // The tool becomes a child of the panel, while its widgets sit in the page's area.
  labelTool->ChangeParent(this);
  // The page is still built when labels are unavailable, so the tab keeps its index and merely
  // cannot be used.
  if (!LabelsAvailable()) page->SetSensitive(0);
}

// Shows the layer's present state. A nonzero flag also rewrites the description, check boxes and
// priority, which discards what the user has typed; 0 refreshes the file facts and leaves those
// values alone. It returns early before the page is built and after it is gone.
void VLayerPropertiesPanel::UpdateGeneralPage(int flag) {
  TYRNMapVectorLayer* layer = vectorLayer;
  if (!layer || !descriptionField) return;
  TYRNMapLayerPort* port = layer->FindPort("Vector");
  // A layer without a "Vector" port gets file id -1, which leads to the blank file labels below.
  const int fileId = port ? port->GetFileId() : -1;
  const int segment = port ? port->GetLayerIndex() : -1;
  if (flag) {
    descriptionField->SetText(layer->GetDescription() ? layer->GetDescription() : "", 0);
    visibleBox->SetPressed(layer->IsDisplayable(), 0);
    selectableBox->SetPressed(layer->IsSelectable(), 0);
    // A locked source takes the choice away from the user, but the box still shows whether the
    // layer can be written.
    readOnlyBox->SetSensitive(!layer->HasLockedSource());
    readOnlyBox->SetPressed(!layer->IsWritable(), 0);
    priority = layer->GetPriority();
    char text[32];
    std::snprintf(text, sizeof text, "%d", priority);
    priorityField->SetText(text, 0);
  }
  TYRNProject* project = layer->GetProject();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  const char* name = files && fileId >= 0 ? files->GetFileName(fileId) : nullptr;
  struct stat status {};
  // The file has to be both known to the project and present on disk. If either fails, all three
  // labels are blanked, so that facts of an earlier file do not linger.
  if (name && DKStat(name, &status)) {
    // The stat above needs the real file name, while the label prefers the display name and falls
    // back on the real one if there is none.
    HeapText display(files->GetDisplayName(fileId));
    fileNameLabel->SetText(Shortened(display ? display.get() : name).c_str(), 0);
    char text[32];
    std::snprintf(text, sizeof text, "%d", segment);
    segmentLabel->SetText(text, 0);
    const std::time_t when = status.st_mtime;
    std::string modified = LocalizeTimeString(std::ctime(&when));
    // Drops the newline that ctime puts at the end and LocalizeTimeString passes through. The
    // emptiness test is needed because pop_back on an empty string is undefined.
    if (!modified.empty()) modified.pop_back();
    modifiedLabel->SetText(modified.c_str(), 0);
  } else {
    fileNameLabel->SetText("", 0);
    segmentLabel->SetText("", 0);
    modifiedLabel->SetText("", 0);
  }
  // Stands after the read-only box got its sensitivity from the source, so a layer that is not
  // displayable ends with that box insensitive even when its source is not locked.
  if (!layer->IsDisplayable()) {
    visibleBox->SetSensitive(0);
    selectableBox->SetSensitive(0);
    readOnlyBox->SetSensitive(0);
    priorityField->SetSensitive(0);
  }
}

// Applies the selected tab alone; edits on the other two pages stay in their widgets. Without an
// undo manager the changes are still made, just not as an undo step.
void VLayerPropertiesPanel::Apply() {
  if (!vectorLayer || !GetTabs() || !GetWindow()) return;
  const int tab = GetTabs()->GetSelectedTabIndex();
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) {
    // The step is opened and the layer marked before any page writes to it, so that the mark holds
    // the state to return to.
    undo->StartNewUndoStep(NLSLookup("@LayerProperties:Layer Properties"));
    vectorLayer->UndoMark();
  }
  if (tab == kGeneralTab) ApplyGeneralPage();
  // A refused range keeps the panel open after OK, for the user to fix it.
  if (tab == kZoomTab && zoomTab && zoomTab->Apply() == 0) SetCloseOnOk(0);
  if (tab == kLabelsTab) ApplyLabelsPage();
  // The general panel handling runs last and for each tab, after a refused zoom range has had its
  // chance to switch off closing.
  PropertiesPanel::Apply();
}

void VLayerPropertiesPanel::ApplyGeneralPage() {
  TYRNMapVectorLayer* layer = vectorLayer;
  if (!layer || !descriptionField) return;
  const char* typed = descriptionField->GetText() ? descriptionField->GetText() : "";
  // A layer with no description at all takes the typed text even when that is empty.
  if (!layer->GetDescription() || strcasecmp(layer->GetDescription(), typed) != 0) layer->SetDescription(typed);
  layer->SetDisplayable(visibleBox->GetPressed());
  layer->SetSelectable(selectableBox->GetPressed());
  // The box says read only while the layer stores writable, so the value is inverted here as it is
  // in UpdateGeneralPage.
  layer->SetWritable(!readOnlyBox->GetPressed());
  // Text that does not start with a number gives 0, and "12abc" gives 12. The field's own minimum
  // is what keeps negative values out.
  priority = std::atoi(priorityField->GetText() ? priorityField->GetText() : "");
  layer->SetPriority(priority, 1);
}

void VLayerPropertiesPanel::ApplyLabelsPage() {
  if (labelTool) labelTool->Apply();
}

// Brings the user back to the zoom page when it is left with the zoom range switched on but
// incomplete. A minimum of 5 with an empty maximum triggers the warning; with the check box off,
// empty fields are accepted. Whether the two numbers make sense is left to the zoom page's Apply.
void VLayerPropertiesPanel::TabChangedCB(XOMEvent* event) {
  VLayerPropertiesPanel* panel = PanelOf(event);
  YXTTabControl* tabs = panel->GetTabs();
  TYRNDisinzsTab* zoom = panel->zoomTab;
  if (!tabs || !zoom || tabs->GetSelectedTabIndex() == kZoomTab) return;
  if (!zoom->GetCheckBox()->GetPressed() || !(FieldEmpty(zoom->GetMinField()) || FieldEmpty(zoom->GetMaxField())))
    return;
  PopupWarningF("%s", NLSLookup(kZoomWarning));
  // Selecting the zoom tab may raise this event again; the test for kZoomTab at the top then
  // returns at once, so the warning does not repeat.
  tabs->SelectTab(kZoomTab);
}

// Labels need a project that has a real name, a layer file in one of three formats, data that is
// not held in memory, and more than one field. Any missing link on the way, from the application
// down to the file handle, gives 0.
int VLayerPropertiesPanel::LabelsAvailable() const {
  TYRNMapVectorLayer* layer = vectorLayer;
  if (!layer) return 0;
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  const char* name = project ? project->GetNameRef() : nullptr;
  // The name is also compared with the translated placeholder, since an unnamed project may carry
  // that text as its name.
  if (!name || !IsNamedProject(name) || strcasecmp(name, NLSLookup("@unnamedproject:<unnamed project>")) == 0) return 0;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  FILE* fp = gdb ? GDBLayer2fp(gdb) : nullptr;
  if (!IMPHandleValid(fp)) return 0;
  const int format = fp2type(fp);
  if (format != GDB_FORMAT_NATIVE && format != AII_FORMAT && format != SHP_FORMAT) return 0;
  // A layer with exactly one field is refused; two are enough.
  return !layer->IsInMemory() && GDBGetNumFields(gdb) > 1;
}

void VLayerPropertiesPanel::ClearCB(XOMEvent* event) { PanelOf(event)->ClearEmbeddedStyles(); }
void VLayerPropertiesPanel::EmbedCB(XOMEvent* event) { PanelOf(event)->EmbedStyles(); }

void VLayerPropertiesPanel::ClearEmbeddedStyles() {
  TYRNMapVectorLayer* layer = vectorLayer;
  if (!layer) return;
  // A layer without its own table is given one first. The table is then asked for again, because
  // creating it may not have succeeded.
  if (!layer->GetRST(1) && layer->GetGDBLayer()) layer->CreateDirectRST(layer->GetGDBLayer());
  RSTAbstract* own = layer->GetRST(1);
  if (!own) return;
  layer->RemoveColorFromFile();
  own->ClearAllStyles(0, 1);
}

// Gives each drawn shape a style of its own in the layer's table, stored under the shape's id. The
// styles come from temporary working copies of the tables in use, so unit conversion never alters
// the tables the map draws with. An absent group is created, and a layer without shapes is left
// untouched.
void VLayerPropertiesPanel::EmbedStyles() {
  TYRNMapVectorLayer* layer = vectorLayer;
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  if (!gdb || layer->HasNoShapes()) return;
  if (!layer->GetRST(1)) layer->CreateDirectRST(gdb);
  RSTAbstract* target = layer->GetRST(1);
  if (!target) return;
  layer->StoreColorInFile();
  if (!target->GetFirstGroup()) target->CreateGroup("Permanent Styles", 0, 1);
  // The group is fetched again after a possible creation. This is the last early return: the
  // working copies are made after it, so none of them can be left behind.
  TKVLutGroup_t* group = target->GetFirstGroup();
  if (!group) return;
  // The drawn styles are copied from working copies in paper units, so
  // that what is embedded draws as it does now.
  RSTAbstract* inUse = layer->GetRST(0);
  RSTAbstract* ranged = layer->GetRST(8);
  // Slot 0 holds the copy of table 0 and slot 1 that of table 8; the loop picks the slot by the
  // type of the table that draws the shape. Either may be null.
  RSTAbstract* copies[2] = {inUse ? RSTMgr::NewWorkingRST(inUse) : nullptr,
                            ranged ? RSTMgr::NewWorkingRST(ranged) : nullptr};
  TYRNMapArea* area = layer->GetArea();
  // Without an area there is no map scale, and 1.0 is used for the conversion.
  const double scale = area ? area->GetScale() : 1.0;
  for (RSTAbstract* copy : copies)
    if (copy && copy->GetRstUnit().type == 2) copy->PaperGroundConv(scale);
  for (int id = GDBGetFirst(gdb); id != -1; id = GDBGetNext(gdb, id)) {
    auto* drawing = dynamic_cast<RST*>(layer->GetShapeRepCode(id));
    if (!drawing) continue;
    const int type = drawing->GetRSTType();
    // There are working copies for types 0 and 8 alone, so shapes drawn through another kind of
    // table are passed over.
    if (type != 0 && type != 8) continue;
    ARTStyle_t* style = drawing->GetShapeStyle(gdb, id, 0, 0);
    RSTAbstract* source = copies[type == 8 ? 1 : 0];
    // The style is found in the table that draws the shape, but just its key is taken from there;
    // the style itself is cloned from the working copy, which has the converted sizes.
    const char* found = style ? drawing->GetKeyByREPCode(style->id) : nullptr;
    if (!found || !source) continue;
    // The key is copied into a string of its own, because the pointer belongs to the drawing table
    // and further calls on that table follow before the key is used.
    const std::string key = found;
    // The symbol files are linked to the target before the style is cloned, so that a style using
    // their symbols finds them there.
    for (int i = 0; i < drawing->GetNumberOfSymbolFiles(); ++i)
      if (const char* file = drawing->GetSymbolFileName(i)) target->LinkSymbolDataSet(file);
    char shapeKey[32];
    // The shape's id in decimal is its key in the target: shape 42 is stored under "42". Embedding
    // again therefore replaces that shape's style instead of adding a second.
    std::snprintf(shapeKey, sizeof shapeKey, "%d", id);
    target->CloneStyleOrCopyOverExisting(source, key.c_str(), group->id, shapeKey, nullptr, 0, 0);
  }
  // The copies can go only after the loop, since source points at one of them for each shape.
  for (RSTAbstract* copy : copies)
    if (copy) copy->DestroyNow();
  // Sent once after all shapes are done, so that listeners do not react to every single style.
  target->SendRegeneratedEvent();
}

// ------------------------------------------------------------------ opening

VLayerPropertiesPanel* FindOrMakeVectorLayerPropertiesPanel(TYRNMapVectorLayer* layer, WUXParent* viewer,
                                                            const char* title, TYRNObject* editor) {
  if (!layer) return nullptr;
  auto* panel = dynamic_cast<VLayerPropertiesPanel*>(layer->GetNamedChild(kPanelName));
  // A panel that is already there is returned as it is; the viewer, title and editor passed now
  // have no effect on it.
  if (panel) return panel;
  panel = new VLayerPropertiesPanel(layer, viewer, title, editor);
  // Kept under the layer so that a second request finds it, never
  // written with the layer.
  panel->SetSerializable(0);
  panel->ChangeParent(layer);
  // The name is what GetNamedChild looks for, so without it the next request would build a second
  // panel for the same layer.
  panel->SetName(kPanelName);
  // Popping the panel down destroys it, which also removes it from the layer, so the next request
  // starts with fresh pages.
  panel->AddCallback(WUXPopdownEvent::Code, DestroyNowCB, EvLow, panel, nullptr);
  panel->AddCallback(PANTerminateEvent::Code, DestroyNowCB, EvNormal, panel, nullptr);
  return panel;
}

VLayerPropertiesPanel* ShowVectorLayerPropertiesPanel(TYRNMapVectorLayer* layer, WUXParent* viewer, const char* title,
                                                      TYRNObject* editor) {
  VLayerPropertiesPanel* panel = FindOrMakeVectorLayerPropertiesPanel(layer, viewer, title, editor);
  // A null layer gives no panel, and null is returned to the caller; an existing panel is popped
  // up again.
  if (panel) panel->Popup();
  return panel;
}
