// The overlay wizard's pages: their controls, what each does when it
// becomes current, and what the run reads from them; and the wizard's help
// by page.
#include "cv/panels/overlaypages.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/nls.h"
#include "base/proj/projinfo.h"
#include "base/raster/layeroverlay.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/caltable.h"
#include "cv/panels/compatselector.h"
#include "cv/panels/dropdownlist.h"
#include "cv/panels/layerchooser.h"
#include "gearkit/wuutil.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttable.h"

namespace {

// Event code that the push buttons of these pages and the wizard's help button register their
// handlers under. The check boxes use WUXSelectEvent::Code instead.
const int kSelectCode = 213;
// Compared with LayerDef::GetType() throughout; an input of some other type is handled as a
// raster. The same value selects vector layers in the choosers and in the file manager's layer
// lists.
const int kVector = 116;
const int kChannel = 2;
const int kBitmap = 101;
// A kind that the choosers take. LayerName turns it into kChannel before it asks a raster file for
// the layer.
const int kThematic = 65654;

// Indexed directly by page index, so slot 0 is a null filler. Indices 1 to 3 are the spatial
// pages, 4 and 5 the statistical ones, 6 to 8 the suitability ones. A new page needs its entry
// here and a wider bound in OverlayPageHelpTopic.
const char* const kHelpTopics[9] = {
    nullptr,
    "Vezide_Rozezi|Tools|OverlayWizard_InputLayers",
    "Vezide_Rozezi|Tools|OverlayWizard_SpatialAttributes",
    "Vezide_Rozezi|Tools|OverlayWizard_Output",
    "Vezide_Rozezi|Tools|OverlayWizard_StatisticalInputLayer",
    "Vezide_Rozezi|Tools|OverlayWizard_StatisticalStatistics",
    "Vezide_Rozezi|Tools|OverlayWizard_SuitabilityInputLayers",
    "Vezide_Rozezi|Tools|OverlayWizard_SuitabilityWeights",
    "Vezide_Rozezi|Tools|OverlayWizard_SuitabilityOutput",
};

// Format text for Formatted, shared by Add and Rename. A changed text, and its catalog
// translation, must keep exactly one %s.
const char* const kAlreadyUsed =
    "@Olay-Warning-FieldNameAlreadyUsed:Unable to add %s since a field by that name already exists.";

// Null when no element factory is set, so a caller that places the label or attaches something to
// it has to test it first.
WUXElement* Label(WUXParent* parent, const char* name, const char* text) {
  const WUElementFactories* f = WUGetElementFactories();
  return f && f->label ? f->label(parent, name, WUXResList(wuxText, text, wuxEnd)) : nullptr;
}

// The output layer type of a menu text: 5 points, 6 lines, 4 whole
// polygons, 1 topological lines, 2 topological polygons, 0 a thematic raster.
int TypeCode(const std::string& text) {
  struct Code {
    const char* text;
    int code;
  };
  // The comparison is with the uncatalogued menu text, so these strings must match those in
  // SetOutputTypes and Activate letter for letter. The thematic raster stands here twice because
  // SetOutputTypes and the suitability step spell it differently.
  for (const Code& c :
       {Code{"@@Points", 5}, Code{"@@Lines", 6}, Code{"@@Whole_Polygons", 4}, Code{"@@Topological_Lines", 1},
        Code{"@@Topological_Polygon", 2}, Code{"@@Thematic_Raster", 0}, Code{"@ThematicRaster:Thematic Raster", 0}})
    if (text == c.text) return c.code;
  // An unknown text counts as a thematic raster too, so a menu entry missing from the table above
  // would silently make a raster.
  return 0;
}

// The layer type code of an input; 0 for a raster.
int InputType(const LayerDef& def) {
  if (def.GetType() != kVector) return 0;
  GDBLayer_t* layer = def.GetGDBLayer();
  // A vector input without a layer gives 0 as well, so 0 alone does not prove a raster; callers
  // that need to know compare GetType() with kVector.
  return layer ? static_cast<int>(GDBGetLayerType(layer, 1)) : 0;
}

// Tests only whether the layer has a NO_DATA_VALUE entry, not what the entry holds. An input
// without an open file has none.
int HasNoData(const LayerDef& def) {
  FILE* fp = def.GetFILEPtr();
  return fp && GDBFetchMetaDataEntry(fp, def.GetType(), def.GetIndex(), "NO_DATA_VALUE") != nullptr;
}

// The description of the layer, from the GDB layer for a vector and from the render file for a
// raster. A missing file, layer or description gives an empty string, never null, so the result
// can go straight into cells and formats.
std::string LayerName(const LayerDef& def) {
  if (def.GetType() == kVector) {
    GDBLayer_t* layer = def.GetGDBLayer();
    return layer && layer->pszDescription ? layer->pszDescription : "";
  }
  TYRNFile* file = def.GetFILEPtr() ? fp2TYRNFile(def.GetFILEPtr()) : nullptr;
  // GetLayerRef is asked for a thematic layer under the channel kind; other raster kinds pass
  // unchanged.
  TYRNLayer* layer =
      file ? file->GetLayerRef(def.GetType() == kThematic ? kChannel : def.GetType(), def.GetIndex()) : nullptr;
  const char* text = layer ? layer->GetDescriptionRef(nullptr) : nullptr;
  return text ? text : "";
}

// The name part of an attribute entry "%d:%d:%s".
std::string EntryName(const std::string& entry) {
  // Only the first two colons separate, so a name may contain colons itself: "2:-1:a:b" gives
  // "a:b". An entry with fewer than two colons comes back whole.
  const size_t first = entry.find(':');
  const size_t second = first == std::string::npos ? std::string::npos : entry.find(':', first + 1);
  return second == std::string::npos ? entry : entry.substr(second + 1);
}

// The input's number, counted from 1. atoi stops at the first colon, so "2:5:AREA_2" gives 2.
int EntryInput(const std::string& entry) { return std::atoi(entry.c_str()); }
// The field's index in the input's layer: "2:5:AREA_2" gives 5. -1 means that no field stands
// behind the entry, as for ShapeID, and is also the answer when there is no colon.
int EntryField(const std::string& entry) {
  const size_t first = entry.find(':');
  return first == std::string::npos ? -1 : std::atoi(entry.c_str() + first + 1);
}

// Looks the text up in the catalog, then fills its single %s. A null value prints as empty, and a
// result over 1023 characters is cut off.
std::string Formatted(const char* catalogued, const char* value) {
  char text[1024];
  std::snprintf(text, sizeof text, NLSLookup(catalogued), value ? value : "");
  return text;
}

// Replaces the entries of a menu and selects the first one. Callers bring their own state in line
// with entry 0 afterwards, through ChooseInput, ChooseOutputType or MaskChosen, and do not count
// on the menu's callback for it.
void SetMenu(WUXOptionMenu* menu, const std::vector<std::string>& texts) {
  if (!menu) return;
  std::vector<char*> list;
  for (const std::string& t : texts) list.push_back(const_cast<char*>(t.c_str()));
  // The list has no count, so the null marks its end.
  list.push_back(nullptr);
  menu->SetList(0, wuxStringList, list.data(), wuxEnd);
  // An empty menu has no entry 0 to select.
  if (!texts.empty()) menu->SetSelection(0, 0, 0);
}

}  // namespace

// ---------------------------------------------------------------- frame

OverlayWizardBase::OverlayWizardBase(WUXParent* parent, const char* title, const char* picture,
                                     const XOMColor* background)
    : Wizard(parent, title, picture, background) {
  // The wizard itself is the target of the callback; HelpCB casts the target back to this class.
  if (WUXElement* help = GetHelpButton()) help->AddCallback(kSelectCode, HelpCB, EvImmediate, this, nullptr);
}

OverlayWizardBase::~OverlayWizardBase() = default;

// Keeps the topic twice: by page name in helpTopics and by page address in pageTopics.
// CurrentHelpTopic uses the second. A page without a topic enters neither.
void OverlayWizardBase::AddHelpTopic(WizardPanel* page, const char* topic) {
  if (!page || !topic) return;
  helpTopics.Add("OverlayWizard", page->GetPageName(), topic);
  pageTopics.emplace_back(page, topic);
}

std::string OverlayWizardBase::CurrentHelpTopic() const {
  // Several pages share a name ("Input Layers", "Output"): the topic is
  // the current page's own, not the first of its name.
  for (const auto& p : pageTopics)
    if (p.first == GetCurrentPanel()) return p.second;
  // The current page has no topic; HelpCB then opens nothing.
  return "";
}

// The topic is looked up at the click, not when the callback is added, so one handler serves
// whichever page is current.
void OverlayWizardBase::HelpCB(XOMEvent* event) {
  const std::string topic = static_cast<OverlayWizardBase*>(event->GetTarget())->CurrentHelpTopic();
  if (!topic.empty()) YXTShowHelp(topic.c_str());
}

const char* OverlayPageHelpTopic(int index) { return index >= 1 && index <= 8 ? kHelpTopics[index] : nullptr; }

// Registering needs the page's name, which the WizardPanel base has already received when this
// body runs. A null wizard is accepted here, but most of the Activate methods use overlay without
// a test.
OverlayWizardPage::OverlayWizardPage(OverlayWizardBase* wizard, const char* pageName, int index)
    : WizardPanel(wizard, pageName), overlay(wizard), pageIndex(index) {
  if (overlay) overlay->AddHelpTopic(this, OverlayPageHelpTopic(index));
}

// Shows the text in a dialog on the page's display, or on the default display while the page has
// no window with one. With no display at all the warning is dropped, so callers must not rely on
// the user having seen it.
void OverlayWizardPage::Warn(const char* text) const {
  WUXWindow* window = GetWindow();
  WUXDisplay* display = window && window->GetDisplay() ? window->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (display) display->PopupDialog(YXTDialogWarning, "@@Warning", text, "@@OK", 0);
}

// ---------------------------------------------------------------- inputs

OverlayWizardInputLayer::OverlayWizardInputLayer(OverlayWizardBase* wizard, const char* pageName, int index)
    : OverlayWizardPage(wizard, pageName, index) {
  selector = new YXTCompatibleFileSelector(GetArea(), "OverlayWizardInputLayerFS", "No title",
                                           WUXResList(wuxFileMask, "*.*", wuxEnd));
  selector->SetOwnerPage(this);
  selectedShapes = new WUXCheckBox(GetArea(), "FeatureSeledCK", wuxText,
                                   "@Overlay_Inputlayer:Overlay only the selected shapes of the input layers.",
                                   wuxTopAttach, selector, wuxEnd);
  // Disabled until SetSelectedShapesOption turns it on. The output page reads its pressed state to
  // word the union and intersection choices.
  selectedShapes->SetSensitive(0);
}

// The list is filled first, because ChecksChanged counts the checked layers in it.
void OverlayWizardInputLayer::Activate(int) {
  selector->FillFromProject();
  ChecksChanged();
}

// Next is available only while at least one layer is checked, so the later pages normally have an
// input to work on.
void OverlayWizardInputLayer::ChecksChanged() {
  if (overlay && overlay->GetNextButton()) overlay->GetNextButton()->SetSensitive(selector->GetCheckedCount() > 0);
}

// The two states are independent: a box can be pressed and disabled together. The output page
// looks only at the pressed state, so a caller that disables the box and wants the option off has
// to pass pressed as 0 too.
void OverlayWizardInputLayer::SetSelectedShapesOption(int sensitive, int pressed) {
  selectedShapes->SetPressed(pressed, 0);
  selectedShapes->SetSensitive(sensitive);
}

// ---------------------------------------------------------------- attributes

OverlayWizardSpatAttSpec::OverlayWizardSpatAttSpec(OverlayWizardBase* wizard, const char* pageName, int index)
    : OverlayWizardPage(wizard, pageName, index) {
  WUXArea* area = GetArea();
  // Rows: the description; the input layer; the input attributes with Add
  // beside them and the output table with its buttons; the tip.
  WUXElement* description = Label(area, "OlaySpatAttrsDescL",
                                  "@Olay_Spat_AttTitle:Set which attributes you want to be present in the output.");
  WUXElement* layerLabel = Label(area, "OlaySpatAttrsLayerL", "@LayerL:Layer:");
  // Made with a text and a width, so that it has its size before the
  // inputs fill it.
  layerMenu = new WUXOptionMenu(area, "OlaySpatLayerlistOM", wuxTokenString, " ", wuxXSize, 260, wuxEnd);
  WUXElement* inputLabel = Label(area, "OlayAttrsInputL", "@Olay_SpatAttrsInput:Input Attribute:");
  sourceList = new WUXList(area, "OlaySrcAttsList", wuxHintText, "@OlaySrcAttsTable:Source attributes", wuxWidthInChars,
                           18, wuxYSize, 260, wuxEnd);
  // ListCB turns Add on and off with the list's selection.
  sourceList->AddCallback(WUXValueChangedEvent::Code, ListCB, EvImmediate, this, nullptr);
  addButton = new WUXButton(area, "OlaySpatAddAtts", wuxText, "@Add_Arrow:> Add >", wuxHintText,
                            "@OlaySpatAddAtts:Add attributes to target attributes list", wuxEnd);
  addButton->AddCallback(kSelectCode, AddCB, EvImmediate, this, nullptr);
  WUXElement* outputLabel = Label(area, "OlaySpatAttrsOutputL", "@Olay_SpatOutAtt:Output Attributes:");
  upButton = new WUXButton(area, "OlaySpatUpB", wuxArrow, 0, wuxXSize, 24, wuxYSize, 24, wuxEnd);
  downButton = new WUXButton(area, "OlaySpatDownB", wuxArrow, 1, wuxXSize, 24, wuxYSize, 24, wuxEnd);
  // UpDownCB tells the two buttons apart by this user data alone. The const_cast is needed because
  // user data is not const; the handler only reads it.
  upButton->AddCallback(kSelectCode, UpDownCB, EvImmediate, this, const_cast<char*>("UP"));
  downButton->AddCallback(kSelectCode, UpDownCB, EvImmediate, this, const_cast<char*>("DOWN"));
  removeButton = new WUXButton(area, "OlaySpatAddAtts", wuxText, "@@Remove", wuxEnd);
  removeButton->AddCallback(kSelectCode, RemoveCB, EvImmediate, this, nullptr);
  selectAllButton = new WUXButton(area, "OlaySpatSelectall", wuxText, "@SelectAll:Select All", wuxEnd);
  selectAllButton->AddCallback(kSelectCode, SelectAllCB, EvImmediate, this, nullptr);
  // Nothing is selected or highlighted yet. ListCB enables Add, TableReleased the other three.
  for (WUXButton* b : {addButton, upButton, downButton, removeButton}) b->SetSensitive(0);
  auto* frame = new WUXArea(area, "SrcAttrT", wuxEnd);
  table = new YXTTable(frame, "OlayTargetAttsTable", wuxXSize, 220, wuxYSize, 260);
  // TableReleased reads the highlighted rows, so it is hooked to the release of the button, when
  // the user has finished marking them.
  if (WUXPixmap* pixmap = table->GetPixmap())
    pixmap->AddCallback(WUXButtonReleaseEvent::Code, ReleaseCB, EvNormal, this, nullptr);
  table->AddCallback(YXTCellChangeEvent::Code, CellChangeCB, EvImmediate, this, nullptr);
  table->SetContainerMode(1);
  // One column for the names and no rows yet. Index -1 addresses the headings: row -1 the column
  // titles, column -1 the row numbers.
  table->SetSize(1, 0);
  table->SetCellValues(0, -1, wuxText, NLSLookup("@@Attribute"), wuxEnd);
  table->SetWidth(0, 180);
  WUXElement* tip = Label(area, "OlaySpatTipL", "@Olay_SpatTip:Tip:Attributes can be renamed by editing the cells.");
  // The elements are placed from top to bottom, each against ones that already exist. Labels can
  // be null, so whatever would hang below the input label falls back to the layer menu.
  if (layerLabel && description) layerLabel->Place(wuxTopAttach, description, wuxEnd);
  if (layerLabel) layerMenu->Place(wuxTopAttach, description, wuxLeftAttach, layerLabel, wuxEnd);
  if (inputLabel) inputLabel->Place(wuxTopAttach, layerMenu, wuxEnd);
  sourceList->Place(wuxTopAttach, inputLabel ? static_cast<WUXElement*>(inputLabel) : layerMenu, wuxEnd);
  addButton->Place(wuxTopAttach, inputLabel ? static_cast<WUXElement*>(inputLabel) : layerMenu, wuxLeftAttach,
                   sourceList, wuxEnd);
  if (outputLabel) outputLabel->Place(wuxTopAttach, layerMenu, wuxLeftAttach, addButton, wuxEnd);
  frame->Place(wuxTopAttach, inputLabel ? static_cast<WUXElement*>(inputLabel) : layerMenu, wuxLeftAttach, addButton,
               wuxEnd);
  upButton->Place(wuxTopAttach, inputLabel ? static_cast<WUXElement*>(inputLabel) : layerMenu, wuxLeftAttach, frame,
                  wuxEnd);
  downButton->Place(wuxTopAttach, upButton, wuxLeftAttach, frame, wuxEnd);
  removeButton->Place(wuxTopAttach, frame, wuxLeftAttach, addButton, wuxEnd);
  selectAllButton->Place(wuxTopAttach, frame, wuxLeftAttach, removeButton, wuxEnd);
  if (tip) tip->Place(wuxTopAttach, removeButton, wuxEnd);
}

// Rebuilds the inputs from page 1 and starts the attribute list again with one default entry for
// each input. Renamed, added and reordered entries of an earlier visit are lost. The first input
// is then chosen as the source of further attributes.
void OverlayWizardSpatAttSpec::Activate(int) {
  overlay->RebuildInputs(1);
  entries.clear();
  menuTexts.clear();
  const std::vector<LayerDef>& inputs = overlay->GetInputs();
  char text[1024];
  for (size_t i = 0; i < inputs.size(); ++i) {
    // Entries number the inputs from 1, while the vector is indexed from 0. SetAttDefs and Add use
    // the same shift.
    const int n = static_cast<int>(i) + 1;
    if (inputs[i].GetType() == kVector) {
      GDBLayer_t* layer = inputs[i].GetGDBLayer();
      std::snprintf(text, sizeof text, "%s:%s", layer && layer->pszName ? layer->pszName : "",
                    layer && layer->pszDescription ? layer->pszDescription : "");
      menuTexts.push_back(text);
      // A vector starts with its shape id, which has no field: the second input gives
      // "2:-1:ShapeID_2".
      std::snprintf(text, sizeof text, "%d:%d:ShapeID_%d", n, -1, n);
    } else {
      menuTexts.push_back(LayerName(inputs[i]));
      // A raster starts with the field through which its join layer is tied to it. With field 3,
      // named Class, the second input gives "2:3:Class_2"; without a join layer it gives
      // "2:-1:ShapeID_2".
      int j = -1;
      GDBLayer_t* joined =
          inputs[i].GetFILEPtr() ? GDBRasterGetJoinLayer(inputs[i].GetFILEPtr(), inputs[i].GetIndex(), &j) : nullptr;
      // Without a layer, an index that the call may have written must not be used, since the next
      // line would ask a null layer for a field name.
      if (!joined) j = -1;
      const char* field = j >= 0 ? GDBGetFieldName(joined, j) : "ShapeID";
      std::snprintf(text, sizeof text, "%d:%d:%s_%d", n, j, field ? field : "ShapeID", n);
    }
    entries.push_back(text);
  }
  ShowEntries();
  SetMenu(layerMenu, menuTexts);
  if (!menuTexts.empty()) ChooseInput(0);
}

// Sets the input that Add takes its attributes from and lists its fields. An index out of range
// changes nothing.
void OverlayWizardSpatAttSpec::ChooseInput(int index) {
  const std::vector<LayerDef>& inputs = overlay->GetInputs();
  if (index < 0 || index >= static_cast<int>(inputs.size())) return;
  chosen = index;
  // ShapeID comes first, then the fields in layer order. The list widget gets its rows from this
  // vector, so a selected row number is also an index into sourceItems, which AddCB relies on.
  sourceItems = {"ShapeID"};
  if (GDBLayer_t* layer = inputs[index].GetGDBLayer())
    for (int f = 0; f < GDBGetNumFields(layer); ++f) sourceItems.push_back(GDBGetFieldName(layer, f));
  std::vector<char*> list;
  for (std::string& s : sourceItems) list.push_back(&s[0]);
  list.push_back(nullptr);
  sourceList->SetList(0, wuxStringList, list.data(), wuxEnd);
}

// Adds attributes of the chosen input to the output. Each name gets the input's number, so equal
// fields of two inputs stay apart: AREA of input 2 becomes "2:5:AREA_2" if AREA is its field 5. A
// name that is taken is skipped with a warning, and the remaining items are still added.
void OverlayWizardSpatAttSpec::Add(const std::vector<std::string>& items) {
  const std::vector<LayerDef>& inputs = overlay->GetInputs();
  if (chosen < 0 || chosen >= static_cast<int>(inputs.size())) return;
  const int b = chosen + 1;
  GDBLayer_t* layer = inputs[chosen].GetGDBLayer();
  for (const std::string& item : items) {
    const std::string name = item + "_" + std::to_string(b);
    int taken = 0;
    // Names must differ by more than upper and lower case. As entries grows inside the outer loop,
    // a repeat within items is caught as well.
    for (const std::string& e : entries) taken = taken || strcasecmp(EntryName(e).c_str(), name.c_str()) == 0;
    if (taken) {
      Warn(Formatted(kAlreadyUsed, item.c_str()).c_str());
      continue;
    }
    // -1 marks the shape id; it is also what an input without a layer gets.
    const int field = item == "ShapeID" || !layer ? -1 : GDBGetFieldIndex(layer, item.c_str());
    entries.push_back(std::to_string(b) + ":" + std::to_string(field) + ":" + name);
  }
  ShowEntries();
}

// Gives an entry a new name; 1 if it was taken, 0 if it was refused or the row does not exist. An
// empty name, or one that another entry has in any mixture of case, is refused with a warning.
int OverlayWizardSpatAttSpec::Rename(int row, const char* name) {
  if (row < 0 || row >= static_cast<int>(entries.size())) return 0;
  const std::string wanted = name ? name : "";
  int refused = 0;
  if (wanted.empty()) {
    Warn("@Olay-Warning-EmptyFieldNameUsed:Unable to add a field with empty name");
    refused = 1;
  } else {
    // The row itself is left out, so a change of case only, such as area_1 to AREA_1, is allowed.
    for (int i = 0; i < static_cast<int>(entries.size()) && !refused; ++i)
      if (i != row && strcasecmp(EntryName(entries[i]).c_str(), wanted.c_str()) == 0) refused = 1;
    if (refused) Warn(Formatted(kAlreadyUsed, wanted.c_str()).c_str());
  }
  // Only the name is exchanged. The input number and field index stay, because SetAttDefs finds
  // the source of the attribute by them and not by the name.
  if (!refused)
    entries[row] =
        std::to_string(EntryInput(entries[row])) + ":" + std::to_string(EntryField(entries[row])) + ":" + wanted;
  // Done after a refusal too: the table still shows what the user typed, and this puts the old
  // name back.
  ShowEntries();
  return !refused;
}

// Swaps the entry with its neighbour above or below; nothing happens at either end of the list.
// The order counts, since SetAttDefs hands each input its attributes in list order.
void OverlayWizardSpatAttSpec::Move(int row, int up) {
  const int other = up ? row - 1 : row + 1;
  if (row < 0 || other < 0 || row >= static_cast<int>(entries.size()) || other >= static_cast<int>(entries.size()))
    return;
  std::swap(entries[row], entries[other]);
  ShowEntries();
}

// The rows are indices into the list as it stands before the call. Building a new list keeps them
// valid, whereas erasing one by one would shift the later ones.
void OverlayWizardSpatAttSpec::Remove(const std::vector<int>& rows) {
  std::vector<std::string> kept;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i)
    if (std::find(rows.begin(), rows.end(), i) == rows.end()) kept.push_back(entries[i]);
  entries = kept;
  ShowEntries();
}

// Finds a button by its English key, with case respected; null for an unknown key. The name must
// not be null.
WUXButton* OverlayWizardSpatAttSpec::GetButton(const char* name) const {
  if (std::strcmp(name, "Add") == 0) return addButton;
  if (std::strcmp(name, "Up") == 0) return upButton;
  if (std::strcmp(name, "Down") == 0) return downButton;
  if (std::strcmp(name, "Remove") == 0) return removeButton;
  if (std::strcmp(name, "SelectAll") == 0) return selectAllButton;
  return nullptr;
}

void OverlayWizardSpatAttSpec::MoveHighlighted(int up) {
  int count = 0;
  // The table hands over an allocated array, which is freed here. If several rows are marked, only
  // the first one is used.
  int* rows = table->GetHighlightedRows(&count);
  const int row = count > 0 ? rows[0] : -1;
  std::free(rows);
  const int other = up ? row - 1 : row + 1;
  // Repeats the range tests of Move, so that the highlight does not travel when the entry cannot.
  // The test of row is needed on its own: with nothing marked row is -1, and moving down would
  // make other a valid 0.
  if (row < 0 || other < 0 || other >= static_cast<int>(entries.size())) return;
  Move(row, up);
  // Highlight and focus follow the entry to its new row.
  table->SetHighlight(-1, other, 1, 1, 1, 1);
  table->SetFocusRect(0, other);
}

void OverlayWizardSpatAttSpec::RemoveHighlighted() {
  // Set by SelectAll, or by TableReleased when every row was marked. The list is then emptied
  // without asking the table for its rows.
  if (allSelected) {
    entries.clear();
    ShowEntries();
    removeButton->SetSensitive(0);
    selectAllButton->SetSensitive(0);
    allSelected = 0;
    return;
  }
  int count = 0;
  int* rows = table->GetHighlightedRows(&count);
  // The rows are copied so that the table's array can be freed before Remove redraws the table.
  const std::vector<int> gone(rows, rows + count);
  std::free(rows);
  // The highlight goes while the table still has its old number of rows; after Remove,
  // entries.size() would be too small to cover them.
  table->RemoveHighlight(-1, -1, 1, static_cast<int>(entries.size()), 0);
  Remove(gone);
  if (entries.empty()) selectAllButton->SetSensitive(0);
  // No row is marked any longer, so there is nothing to move.
  upButton->SetSensitive(0);
  downButton->SetSensitive(0);
}

// Marks the rows from code, without a mouse release, so the button states that TableReleased would
// set are set here. Up and Down go off because they are meant for a single marked row.
void OverlayWizardSpatAttSpec::SelectAll() {
  if (entries.empty()) return;
  table->SetHighlight(-1, 0, 1, static_cast<int>(entries.size()), 1, 1);
  allSelected = 1;
  removeButton->SetSensitive(1);
  upButton->SetSensitive(0);
  downButton->SetSensitive(0);
}

void OverlayWizardSpatAttSpec::TableReleased() {
  int count = 0;
  // Only the count is wanted; the array still has to be freed.
  std::free(table->GetHighlightedRows(&count));
  removeButton->SetSensitive(count > 0);
  upButton->SetSensitive(count == 1);
  downButton->SetSensitive(count == 1);
  // The test for more than 0 keeps an empty table, where 0 equals 0, from counting as fully
  // selected. The next line uses the new value, so the order matters.
  allSelected = count > 0 && count == static_cast<int>(entries.size());
  selectAllButton->SetSensitive(!allSelected && !entries.empty());
}

void OverlayWizardSpatAttSpec::ListCB(XOMEvent* event) {
  auto* self = static_cast<OverlayWizardSpatAttSpec*>(event->GetTarget());
  self->addButton->SetSensitive(self->sourceList->GetSelection(nullptr) >= 0);
}

void OverlayWizardSpatAttSpec::AddCB(XOMEvent* event) {
  auto* self = static_cast<OverlayWizardSpatAttSpec*>(event->GetTarget());
  int* chosen = nullptr;
  self->sourceList->GetSelection(&chosen);
  std::vector<std::string> items;
  // The selected row numbers end with a negative one. A null array means that nothing is selected,
  // and freeing it below is harmless.
  for (int i = 0; chosen && chosen[i] >= 0; ++i)
    if (chosen[i] < static_cast<int>(self->sourceItems.size())) items.push_back(self->sourceItems[chosen[i]]);
  std::free(chosen);
  self->Add(items);
  self->selectAllButton->SetSensitive(!self->entries.empty());
}

void OverlayWizardSpatAttSpec::UpDownCB(XOMEvent* event) {
  auto* self = static_cast<OverlayWizardSpatAttSpec*>(event->GetTarget());
  // The case is ignored because the constructor passes "UP" and "DOWN".
  self->MoveHighlighted(strcasecmp(static_cast<const char*>(event->GetUserData()), "Up") == 0);
}

void OverlayWizardSpatAttSpec::RemoveCB(XOMEvent* event) {
  static_cast<OverlayWizardSpatAttSpec*>(event->GetTarget())->RemoveHighlighted();
}

void OverlayWizardSpatAttSpec::SelectAllCB(XOMEvent* event) {
  static_cast<OverlayWizardSpatAttSpec*>(event->GetTarget())->SelectAll();
}

void OverlayWizardSpatAttSpec::ReleaseCB(XOMEvent* event) {
  static_cast<OverlayWizardSpatAttSpec*>(event->GetTarget())->TableReleased();
}

// An edited name cell: the entry takes the name, or the cell its old one.
void OverlayWizardSpatAttSpec::CellChangeCB(XOMEvent* event) {
  auto* self = static_cast<OverlayWizardSpatAttSpec*>(event->GetTarget());
  const XOMRect& cell = static_cast<XOMRectEvent*>(event)->rect;
  // Only column 0 holds names; the row numbers in column -1 are of no interest here.
  if (cell.x != 0) return;
  const char* text = static_cast<const char*>(self->table->GetCellValue(0, cell.y, wuxText));
  // Copied before Rename, which rewrites this same cell through ShowEntries.
  const std::string name = text ? text : "";
  self->Rename(cell.y, name.c_str());
}

// Draws the whole table anew from entries, which holds the real state: row r shows entries[r].
// Each method that changes entries calls this afterwards.
void OverlayWizardSpatAttSpec::ShowEntries() {
  table->SetSize(1, static_cast<int>(entries.size()));
  for (int r = 0; r < static_cast<int>(entries.size()); ++r) {
    table->SetCellValues(0, r, wuxText, EntryName(entries[r]).c_str(), wuxIsEditable, 1, wuxEnd);
    table->SetCellValues(-1, r, wuxText, std::to_string(r + 1).c_str(), wuxEnd);
  }
}

// Hands the entries to the inputs as attribute definitions for the run. Each input receives the
// entries that carry its number, in list order. The inputs must be those the entries were made
// for, since only the position ties them together.
void OverlayWizardSpatAttSpec::SetAttDefs() {
  std::vector<LayerDef>& inputs = overlay->GetInputs();
  for (size_t i = 0; i < inputs.size(); ++i) {
    GDBLayer_t* layer = inputs[i].GetGDBLayer();
    for (const std::string& e : entries) {
      if (EntryInput(e) != static_cast<int>(i) + 1) continue;
      const int field = EntryField(e);
      // Stays zeroed for the shape id, for an input without a layer and for a field without a
      // default.
      GDBField value{};
      if (field >= 0 && layer)
        if (const GDBField* given = GDBGetFieldDefault(layer, field))
          value = GDBFieldCopy(GDBGetFieldType(layer, field), given);
      inputs[i].SetAttDef(field, AGGR_NONE, -1, EntryName(e).c_str(), value);
    }
  }
}

// ---------------------------------------------------------------- output

OverlayWizardOutput::OverlayWizardOutput(OverlayWizardBase* wizard, const char* pageName, int index)
    : OverlayWizardPage(wizard, pageName, index) {
  WUXArea* area = GetArea();
  auto* options = new WUXArea(area, "OutputOptionA", wuxTitle, "@OutputOptions:Output Options", wuxMargin, 11,
                              wuxRightStretch, 1, wuxEnd);
  option = new WUXRadioManager(options, "OutputOptionRM", wuxTokenString,
                               "@Olay_Union_InitDesc:Union - Overlay the selected shapes from all\n the inputs.|"
                               "@Olay_InterS_InitDesc:Intersection - Overlay only the shapes \nin the common areas",
                               wuxEnd);
  // The buttons come in the order of the token string: union is 0, intersection 1. IsUnion relies
  // on the same order, so the two texts must not change places.
  const WUXArray& buttons = option->GetRadioButtons();
  unionButton = static_cast<WUXRadioButton*>(buttons[0]);
  intersectionButton = static_cast<WUXRadioButton*>(buttons[1]);
  option->SetSelection(0, 0, 0);
  maskBox = new WUXCheckBox(options, "MasktoLimitCK", wuxText,
                            "@OlaySpatOutput_masklimit:Use a Mask to Limit Output:", wuxEnd);
  maskMenu = new WUXOptionMenu(options, "MaskLimitOM", wuxTokenString, " ", wuxXSize, 200, wuxEnd);
  selectedOnly = new WUXCheckBox(options, "UseOnlySelectedFeatCK", wuxText,
                                 "@UseOnlySelectedFeatCK:Using Only Selected Shapes", wuxEnd);
  // MaskChosen enables it for a mask layer that has selected shapes.
  selectedOnly->SetSensitive(0);
  regionBox = new WUXCheckBox(options, "RegiontoLimitCK", wuxText,
                              "@RegiontoLimit:Use a Named Region to Limit Output:", wuxEnd);
  regionBox->SetSensitive(0);
  // The options stand below the union and intersection choices; placed
  // before the output area is attached below them.
  maskBox->Place(wuxTopAttach, intersectionButton, wuxEnd);
  maskMenu->Place(wuxTopAttach, intersectionButton, wuxLeftAttach, maskBox, wuxEnd);
  selectedOnly->Place(wuxTopAttach, maskMenu, wuxEnd);
  regionBox->Place(wuxTopAttach, selectedOnly, wuxEnd);
  auto* layerArea = new WUXArea(area, "OutputOptionA", wuxTitle, "@OutputLayer:Output Layer", wuxTopAttach, options,
                                wuxRightStretch, 1, wuxEnd);
  WUXElement* typeLabel = Label(layerArea, "OlaySpatOutpuTypeL", "@@Type");
  // Sized before the inputs give it its entries.
  typeMenu = new WUXOptionMenu(layerArea, "OutputLayerTypeOM", wuxTokenString, " ", wuxXSize, 200, wuxEnd);
  // Starts with vector layers; ChooseOutputType switches the kind and the file mask to the chosen
  // output type.
  chooser = new LayerChooser(layerArea, "OutpuLayerSelector", kVector, 1, WUXResList(wuxFileMask, "*.*", wuxEnd));
  // The output chooser stands below the type.
  if (typeLabel) typeMenu->Place(wuxLeftAttach, typeLabel, wuxEnd);
  chooser->Place(wuxTopAttach, typeMenu, wuxEnd);
  chooser->AddCallback(WUXValueChangedEvent::Code, OutputChangedCB, EvNormal, this, nullptr);
  maskBox->AddCallback(WUXSelectEvent::Code, MaskBoxCB, EvImmediate, this, nullptr);
  maskMenu->AddCallback(WUXValueChangedEvent::Code, MaskMenuCB, EvImmediate, this, nullptr);
  typeMenu->AddCallback(WUXValueChangedEvent::Code, TypeMenuCB, EvImmediate, this, nullptr);
}

// The option to use only selected shapes is offered only if the mask has a GDB layer with a
// selection. The menu's index is also the index into masks; no choice, or one out of range,
// disables the option.
void OverlayWizardOutput::MaskChosen() {
  const int chosenMask = maskMenu->GetSelection(nullptr);
  GDBLayer_t* layer =
      chosenMask >= 0 && chosenMask < static_cast<int>(masks.size()) ? masks[chosenMask].GetGDBLayer() : nullptr;
  selectedOnly->SetSensitive(layer && GDBGetLayerSelectionCount(layer) > 0);
}

void OverlayWizardOutput::MaskBoxCB(XOMEvent* event) {
  auto* self = static_cast<OverlayWizardOutput*>(event->GetTarget());
  self->maskMenu->SetSensitive(self->maskBox->GetPressed());
}

void OverlayWizardOutput::MaskMenuCB(XOMEvent* event) {
  static_cast<OverlayWizardOutput*>(event->GetTarget())->MaskChosen();
}

void OverlayWizardOutput::TypeMenuCB(XOMEvent* event) {
  auto* self = static_cast<OverlayWizardOutput*>(event->GetTarget());
  self->ChooseOutputType(self->typeMenu->GetSelection(nullptr));
}

OverlayWizardOutput::~OverlayWizardOutput() = default;

void OverlayWizardOutput::Activate(int) {
  // This class serves two steps: step 3 ends the spatial path, whose inputs come from page 1, and
  // the other use takes its inputs from page 6.
  const int inputPage = overlay->GetStep() == 3 ? 1 : 6;
  overlay->RebuildInputs(inputPage);
  const std::vector<LayerDef>& inputs = overlay->GetInputs();
  // The first input sets the projection that the output chooser filters by. If it has no open file
  // or its projection cannot be read, the filter is left as it was.
  if (!inputs.empty() && inputs[0].GetFILEPtr()) {
    ProjInfo_t projection{};
    if (GDBProjectionIO(inputs[0].GetFILEPtr(), 0, &projection)) chooser->SetProjectionFilter(&projection);
  }
  // A page of another class gives null and counts as having no restriction to selected shapes.
  auto* page = dynamic_cast<OverlayWizardInputLayer*>(overlay->GetPanel(inputPage));
  const int selected = page && page->GetSelectedShapesBox()->GetPressed();
  unionButton->SetText(selected ? "@OlayUnion:Union - Overlay all the selected shapes from\nall the inputs."
                                : "@OlayUnionUCK:Union - Overlay all the shapes from all\nthe inputs.",
                       0);
  intersectionButton->SetText(
      selected ? "@OlayIntersect:Intersection - Overlay only the selected shapes in the common areas."
               : "@OlayIntersectUCK:Intersection - Overlay only the \nshapes in the common areas.",
      0);
  // The masks are tested against the first input and the types depend on all of them, so both
  // steps come after RebuildInputs.
  FillMaskLayers();
  maskMenu->SetSensitive(maskBox->GetPressed());
  SetOutputTypes();
  // The suitability path makes only a thematic raster. This replaces the list that SetOutputTypes
  // has just built and locks the menu on its single entry.
  if (overlay->GetStep() == 8) {
    types = {"@ThematicRaster:Thematic Raster"};
    SetMenu(typeMenu, types);
    typeMenu->SetSensitive(0);
    ChooseOutputType(0);
  }
}

// Collects the project's layers that can limit the output. Only layers compatible with the first
// input are offered, so without inputs or a project the menu stays empty.
void OverlayWizardOutput::FillMaskLayers() {
  // The old entries go every time: the menu is made afresh.
  masks.clear();
  std::vector<std::string> texts;
  const std::vector<LayerDef>& inputs = overlay->GetInputs();
  TYRNProject* project = TYRNGetCurrentProject();
  FMFileManager* manager = project ? project->GetFileManager() : nullptr;
  // The file manager gives no count here; the first null entry ends the loop.
  for (int n = 0; manager && !inputs.empty() && manager->GetEntryAt(n); ++n) {
    FMGDBFile* entry = manager->GetEntryAt(n);
    // The layer lists are built on demand, so a file that nobody has looked into yet would
    // otherwise show no layers.
    if (!entry->HasLayerInfos()) entry->BuildLayerInfos();
    for (int kind : {kVector, kChannel, kBitmap}) {
      XOMArray* layers = entry->GetLayerInfos(kind);
      for (int i = 0; layers && i < layers->GetMaxIndex(); ++i) {
        auto* info = static_cast<FMLayerInfo*>((*layers)[i]);
        if (!info) continue;
        LayerDef def(info->GetGDBFile(), kind, info->GetLayerNumber(), 0);
        // A vector mask must enclose an area: only topological (2) and whole (4) polygons pass,
        // while points and lines are left out. Channels and bitmaps need no such test.
        if (kind == kVector) {
          const int type = InputType(def);
          if (type != 2 && type != 4) continue;
        }
        if (!LayerOverlay::IsCompataible(def, inputs[0])) continue;
        // masks and texts grow together, so that menu entry i is masks[i]. A layer without a name
        // gets an empty text rather than being left out, which would shift the two.
        masks.push_back(def);
        const char* description = info->GetLayerName();
        texts.push_back(description ? description : "");
      }
      // The array belongs to this loop and is released for each kind; deleting a null one does
      // nothing.
      delete layers;
    }
  }
  SetMenu(maskMenu, texts);
  // The menu now stands on its first entry, so the option for selected shapes has to follow it.
  MaskChosen();
}

// Works out from the kinds of the inputs which output types the menu offers, and chooses the
// first. Types 6 and 1 count as lines, 4 and 2 as polygons, and whatever is not a vector as a
// raster.
void OverlayWizardOutput::SetOutputTypes() {
  const std::vector<LayerDef>& inputs = overlay->GetInputs();
  int lines = 0, polygons = 0, raster = 0, allVector = 1, noData = 0;
  for (const LayerDef& def : inputs) {
    const int type = InputType(def);
    lines = lines || type == 6 || type == 1;
    polygons = polygons || type == 4 || type == 2;
    raster = raster || def.GetType() != kVector;
    allVector = allVector && def.GetType() == kVector;
    noData = noData || HasNoData(def);
  }
  // Switched on first, since an earlier visit with other inputs may have left it off.
  intersectionButton->SetSensitive(1);
  if (lines || (allVector && !noData)) intersectionButton->SetSensitive(0);
  // The first name in each list becomes the default. A polygon layer with a raster sets polygons
  // and raster but not lines, and gets the thematic raster followed by the two polygon types.
  // Points set neither lines nor polygons, so points alone lead to the thematic raster only.
  const char* list;
  if (!lines && !polygons)
    list = "@@Thematic_Raster";
  else if (!lines && raster)
    list = "@@Thematic_Raster|@@Topological_Polygon|@@Whole_Polygons";
  else if (!lines)
    list = "@@Topological_Polygon|@@Whole_Polygons";
  else if (polygons && raster)
    list = "@@Topological_Lines|@@Topological_Polygon|@@Whole_Polygons|@@Points|@@Lines|@@Thematic_Raster";
  else if (polygons)
    list = "@@Topological_Lines|@@Lines|@@Points|@@Topological_Polygon|@@Whole_Polygons";
  else if (!raster)
    list = "@@Topological_Lines|@@Lines|@@Points";
  else
    list = "@@Topological_Lines|@@Lines|@@Points|@@Thematic_Raster";
  types.clear();
  // Splits the list at the bars. After the last name there is no bar, and start moves to the
  // closing zero, which ends the loop.
  for (const char* start = list; *start;) {
    const char* bar = std::strchr(start, '|');
    types.emplace_back(start, bar ? static_cast<size_t>(bar - start) : std::strlen(start));
    start = bar ? bar + 1 : start + std::strlen(start);
  }
  SetMenu(typeMenu, types);
  ChooseOutputType(0);
}

// Points the output chooser at files that can hold the chosen type. The index refers to types,
// whose order is that of the menu.
void OverlayWizardOutput::ChooseOutputType(int index) {
  if (index < 0 || index >= static_cast<int>(types.size())) return;
  typeChosen = index;
  const int code = TypeCode(types[index]);
  if (code == 0) {
    chooser->SetLayerKinds(kThematic);
    chooser->SetExtension("*.*");
  } else {
    chooser->SetLayerKinds(kVector);
    // The mask of the formats that can store this shape type. The string is allocated and freed
    // below; if there is none, all files are listed.
    char* mask = GDBListFileMask(kVector, 1, 0, nullptr, code);
    chooser->SetExtension(mask ? mask : "*.*");
    std::free(mask);
  }
  // Comes last, because the list depends on the kind and the mask set above.
  chooser->FillFileList();
}

// 0 means a thematic raster, and it is also the answer while no types have been worked out.
int OverlayWizardOutput::GetOutputShapeType() const {
  return typeChosen < static_cast<int>(types.size()) ? TypeCode(types[typeChosen]) : 0;
}

int OverlayWizardOutput::IsUnion() const { return option->GetSelection(nullptr) == 0; }

// A new LayerDef that the caller must delete, or null for no mask: box not pressed, or nothing
// valid chosen. It is built afresh because those in masks were made without the option for
// selected shapes.
LayerDef* OverlayWizardOutput::GetMaskDef() const {
  if (!maskBox->GetPressed()) return nullptr;
  const int chosenMask = maskMenu->GetSelection(nullptr);
  if (chosenMask < 0 || chosenMask >= static_cast<int>(masks.size())) return nullptr;
  const LayerDef& m = masks[chosenMask];
  return new LayerDef(m.GetFILEPtr(), m.GetType(), m.GetIndex(), selectedOnly->GetPressed());
}

// Describes the output layer and also creates it in the chooser, so this belongs to the start of
// the run and not to a mere query.
LayerDef OverlayWizardOutput::GetOutputDef(const std::vector<AttAggrDef>& definitions) {
  LayerDef def;
  const int raster = GetOutputShapeType() == 0;
  const int fileMode = chooser->GetOutputType() == 1;
  // In file mode both a file name and a layer name are needed. If one is missing no layer is
  // created and the definition keeps its default layer, though the attribute definitions are still
  // set below.
  if (!fileMode || (*chooser->GetFileName() && *chooser->GetLayerName())) {
    int w = 512, h = 512, c = 0;
    const std::vector<LayerDef>& inputs = overlay->GetInputs();
    // A raster output takes the size of the first input. 512 by 512 remains for a vector output or
    // when that input has no open file.
    if (raster && !inputs.empty() && inputs[0].GetFILEPtr()) GDBSizeInfo(inputs[0].GetFILEPtr(), &w, &h, &c);
    chooser->CreateOutputLayer(raster, w, h, 1, 0);
    def = chooser->GetLayerDef(raster);
  }
  def.GetAttDefs() = definitions;
  return def;
}

// Keeps the Finish button in step with the output choice. It acts only on the output steps 3 and
// 8, so that a change in the chooser does not touch the button while another page is shown.
void OverlayWizardOutput::OutputChangedCB(XOMEvent* event) {
  auto* self = static_cast<OverlayWizardOutput*>(event->GetTarget());
  OverlayWizardBase* wizard = self->overlay;
  if (!wizard || wizard->IsStatisticalChoice()) return;
  if (wizard->GetStep() != 3 && wizard->GetStep() != 8) return;
  LayerChooser* c = self->chooser;
  // Output type 0 needs no names; otherwise both the file and the layer must be named, the same
  // condition that GetOutputDef tests.
  const int ready = c->GetOutputType() == 0 || (*c->GetFileName() && *c->GetLayerName());
  if (wizard->GetFinishButton()) wizard->GetFinishButton()->SetSensitive(ready);
}

// ---------------------------------------------------------------- statistical inputs

OverlayWizardStatistInput::OverlayWizardStatistInput(OverlayWizardBase* wizard, const char* pageName, int index)
    : OverlayWizardPage(wizard, pageName, index) {
  WUXArea* area = GetArea();
  Label(area, "OlayStatInputL",
        "@Olay_StatInput_Title:Statistical overlay requires two input layers. It results in attributes being added "
        "to the primary\n input layer");
  auto* prim = new WUXArea(area, "PrimInputA", wuxTitle, "@PrimaryInput:Primary Input", wuxEnd);
  Label(prim, "OlayStatPrimL", "@Olay_Spat_PrimTitle:This layer will have new attributes appended to it.");
  // The two sides accept different kinds: the primary takes vector and thematic layers, the
  // secondary channels, bitmaps and vectors.
  const int primKinds[] = {kVector, kThematic};
  primChooser = new LayerChooser(prim, "PrimLayerSelector", primKinds, 2, 0, WUXResList(wuxFileMask, "*.*", wuxEnd));
  primSelected =
      new WUXCheckBox(prim, "PrimUseSeledFeatCK", wuxText, "@PrimUseSeledFeat:Use selected shapes only:", wuxEnd);
  primCount = Label(prim, "OlayStatPrimCountL", "");
  auto* second =
      new WUXArea(area, "SecondInputA", wuxTitle, "@SecondaryInput:Secondary Input", wuxLeftAttach, prim, wuxEnd);
  Label(second, "OlayStatPrimL",
        "@Olay_Spat_SecondTitle:This layer will be unchanged but determines what \nattributes can be added to the "
        "primary layer.");
  const int secondKinds[] = {kChannel, kBitmap, kVector};
  secondChooser = new LayerChooser(second, "SecondLayerS", secondKinds, 3, 0, WUXResList(wuxFileMask, "*.*", wuxEnd));
  secondSelected =
      new WUXCheckBox(second, "SecondUseSeledFeatCK", wuxText, "@PrimUseSeledFeat:Use selected shapes only:", wuxEnd);
  secondSelected->SetSensitive(0);
  secondCount = Label(second, "OlayStatSecondL", "");
  // Hidden until a secondary layer with selected shapes is chosen; SelectorChanged then shows it.
  if (secondCount) secondCount->SetVisible(0);
  primChooser->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, nullptr);
  // The user data tells the choosers apart: ChangedCB compares it with secondChooser, and the
  // primary one passes null.
  secondChooser->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvImmediate, this, secondChooser);
  SelectorChanged(0);
}

void OverlayWizardStatistInput::Activate(int) {
  // A primary chooser standing on the active layer keeps it. Otherwise its file is cleared, like
  // that of the secondary below, and its layer box is disabled until a file is chosen.
  if (!primChooser->IsActiveLayer()) {
    primChooser->SetFileName("");
    primChooser->GetLayerBox()->SetSensitive(0);
  }
  secondChooser->SetFileName("");
  secondChooser->GetLayerBox()->SetSensitive(0);
}

// Follows a change in one of the choosers: enables Next once both have a layer, and fits that
// side's check box and count to the layer's selection.
void OverlayWizardStatistInput::SelectorChanged(int secondary) {
  LayerChooser* chooser = secondary ? secondChooser : primChooser;
  WUXCheckBox* box = secondary ? secondSelected : primSelected;
  WUXElement* label = secondary ? secondCount : primCount;
  // A chooser may hold a vector layer or a raster one, so either counts as chosen.
  const int both = (primChooser->GetGDBLayer() || primChooser->GetLayer()) &&
                   (secondChooser->GetGDBLayer() || secondChooser->GetLayer());
  // The step is tested because the constructor calls this too, when another page may be current
  // and Next belongs to that page.
  if (both && overlay && overlay->GetStep() == 4 && overlay->GetNextButton()) overlay->GetNextButton()->SetSensitive(1);
  GDBLayer_t* layer = chooser->GetGDBLayer();
  const int selected = layer ? GDBGetLayerSelectionCount(layer) : 0;
  if (selected > 0) {
    box->SetSensitive(1);
    char text[128];
    // For example "3 of 12 selected".
    std::snprintf(text, sizeof text, "%d of %d selected", selected, GDBGetNumShapes(layer));
    if (label) {
      label->SetVisible(1);
      label->SetSensitive(1);
      label->SetText(text, 0);
    }
  } else {
    // Released as well as disabled, since UseSelected reads only the pressed state and would
    // otherwise carry an old choice over to a layer without a selection.
    box->SetPressed(0, 0);
    box->SetSensitive(0);
    if (label) {
      label->SetText("", 0);
      label->SetSensitive(0);
    }
  }
}

void OverlayWizardStatistInput::ChangedCB(XOMEvent* event) {
  auto* self = static_cast<OverlayWizardStatistInput*>(event->GetTarget());
  self->SelectorChanged(event->GetUserData() == self->secondChooser);
}

LayerDef OverlayWizardStatistInput::GetLayerDef(int secondary) {
  return (secondary ? secondChooser : primChooser)->GetLayerDef(0);
}

int OverlayWizardStatistInput::UseSelected(int secondary) const {
  return (secondary ? secondSelected : primSelected)->GetPressed();
}

// ---------------------------------------------------------------- statistics

OverlayWizardStatistStatist::OverlayWizardStatistStatist(OverlayWizardBase* wizard, const char* pageName, int index)
    : OverlayWizardPage(wizard, pageName, index) {
  WUXArea* area = GetArea();
  Label(area, "OlayStatStatL",
        "@AAD_FromSecondaryToPrimary:Specify which attributes you would like to transfer from the secondary input to "
        "the primary input.");
  advancedButton = new WUXButton(area, "OlaySimpAdvB", wuxText, "@AdvancedLL:Advanced >>", wuxEnd);
  advancedButton->AddCallback(kSelectCode, AdvancedCB, EvImmediate, this, nullptr);
  auto* tables = new WUXArea(area, "AttrTA", wuxEnd);
  // Used in transfer mode only: the field names, with the include mark in the row heading. The two
  // tables after it serve the statistics mode.
  includeTable = new YXTTable(tables, "OlaySrcAttsTable", wuxXSize, 300, wuxYSize, 200);
  includeTable->SetContainerMode(1);
  includeTable->SetSize(1, 0);
  includeTable->SetCellValues(-1, -1, wuxText, NLSLookup("@Olay_Stat_StatInclude:Include"), wuxEnd);
  includeTable->SetCellValues(0, -1, wuxText, NLSLookup("@@Attribute"), wuxEnd);
  includeTable->SetWidth(0, 120);
  simple = new YXTCalTable(tables, "OlaySimpleT", nullptr, 0, 0, WUXResList(wuxXSize, 300, wuxYSize, 200, wuxEnd));
  advanced = new YXTCalTable(tables, "AADAdvancedT", nullptr, 1, 0, WUXResList(wuxXSize, 300, wuxYSize, 200, wuxEnd));
  auto* extra = new WUXArea(area, "AddAttrA", wuxTitle, "@Olay_Spat_AddAtt:Additional Attributes", wuxEnd);
  distance = new WUXCheckBox(extra, "DistanceCK", wuxText, "@@Distance", wuxEnd);
  count = new WUXCheckBox(extra, "CountCK", wuxText, "@@Count", wuxEnd);
  surface = new WUXCheckBox(extra, "SurfaceCK", wuxText, "@Olay_SurfaceL:Surface Length", wuxEnd);
  countWithPixel =
      new WUXCheckBox(extra, "CountWithPixCK", wuxText, "@Olay_CountPixelValue:Count of a specific PixelValue", wuxEnd);
  areaWithPixel = new WUXCheckBox(extra, "AreaWithPixCK", wuxText, "@Olay_AOSP:Area of a specific PixelValue", wuxEnd);
  // Without a text field factory both fields stay null, which is why each later use tests them.
  const WUElementFactories* f = WUGetElementFactories();
  if (f && f->textField) {
    countPixel = f->textField(extra, "CountPixelTF", WUXResList(wuxWidthInChars, 10, wuxEnd));
    areaPixel = f->textField(extra, "AreaPixelTF", WUXResList(wuxWidthInChars, 10, wuxEnd));
  }
  for (WUXElement* field : {countPixel, areaPixel})
    if (field) field->SetSensitive(0);
  // The field that belongs to the box travels as user data, so CheckCB serves both boxes and needs
  // no test of which one was pressed.
  countWithPixel->AddCallback(WUXSelectEvent::Code, CheckCB, EvImmediate, this, countPixel);
  areaWithPixel->AddCallback(WUXSelectEvent::Code, CheckCB, EvImmediate, this, areaPixel);
  groupArea = new WUXArea(area, "GroupCriteriaA", wuxTitle, "@OlayGCTitle:Grouping Criteria", wuxEnd);
  Label(groupArea, "OlayGCDescL", "@OlayGCDesc:Aggregate secondary shapes that are:");
  // Entry 0 is "partially within"; FillOptions reads the choice by that index.
  groupCriteria = new WUXRadioManager(groupArea, "OlayGCRM", wuxTokenString,
                                      "@PartiallyWithin:Partially Within|@OlayGCWhol:Wholly Contained", wuxEnd);
  groupCriteria->SetSelection(0, 0, 0);
}

// Chooses between computing statistics (1) and copying attributes (0), and fits the option
// controls to the pair of layers. p and s are the layer type codes of TypeCode, 0 for a raster; 3
// is treated like points. Points (5) over topological polygons (2) give 0, points over whole
// polygons (4) give 1, lines (6) over points give 0.
int OverlayWizardStatistStatist::DecideMode(int p, int s, int primaryKind, int secondaryKind, int primaryMultiRing) {
  int result = 1;
  if ((p == 5 || p == 3) && primaryKind == kVector && !primaryMultiRing && s != 4) result = 0;
  if ((p == 6 || p == 1) && secondaryKind == kVector && (s == 5 || s == 3) && !primaryMultiRing) result = 0;
  if ((p == 5 || p == 3) && secondaryKind == kChannel) {
    distance->SetSensitive(0);
    surface->SetSensitive(0);
  }
  if (p == 6 || p == 1) {
    surface->SetVisible(1);
    // One check box stands for length with a line primary and for area otherwise. Its text is more
    // than decoration: FillOptions compares it to decide which option to set.
    surface->SetText("@Olay_SurfaceL:Surface Length", 0);
    areaWithPixel->SetText("@Olay_LengthPixelValue:Length of a specific PixelValue", 0);
    distance->SetSensitive(1);
  } else {
    surface->SetVisible(0);
    surface->SetText("@Olay_SurfaceArea:Surface Area", 0);
    areaWithPixel->SetText("@Olay_AOSP:Area of a specific PixelValue", 0);
  }
  const int primaryRaster = primaryKind != kVector;
  const int secondaryRaster = secondaryKind != kVector;
  // Grouping matters when polygons or a raster meet secondary polygons or lines, and with every
  // raster secondary. FillOptions reads this flag later.
  grouping = ((p == 4 || p == 2 || primaryRaster) && (s == 4 || s == 2 || s == 6 || s == 1)) || secondaryRaster;
  groupArea->SetVisible(grouping);
  // Overrides what Activate set before the call: a channel secondary enables the box there, and a
  // polygon or line primary takes it away again here.
  if (secondaryRaster && (p == 4 || p == 2 || p == 6 || p == 1)) surface->SetSensitive(0);
  if (primaryRaster && secondaryRaster) {
    surface->SetSensitive(1);
    count->SetSensitive(1);
  }
  mode = result;
  return result;
}

void OverlayWizardStatistStatist::Activate(int) {
  // Everything that depends on the mode is hidden first; the branches below show only what they
  // need. That way nothing of an earlier visit with other layers stays on the page.
  for (WUXElement* e : std::initializer_list<WUXElement*>{advancedButton, includeTable, simple, advanced,
                                                          countWithPixel, areaWithPixel, groupArea})
    e->SetVisible(0);
  for (WUXElement* e : {countPixel, areaPixel})
    if (e) e->SetVisible(0);
  overlay->RebuildInputs(4);
  const std::vector<LayerDef>& inputs = overlay->GetInputs();
  // Needs a primary and a secondary input. With fewer, the controls hidden above stay hidden.
  if (inputs.size() < 2) return;
  const LayerDef& primary = inputs[0];
  const LayerDef& secondary = inputs[1];
  GDBLayer_t* secondaryLayer = secondary.GetType() == kVector ? secondary.GetGDBLayer() : nullptr;
  TYRNFile* file =
      secondary.GetType() != kVector && secondary.GetFILEPtr() ? fp2TYRNFile(secondary.GetFILEPtr()) : nullptr;
  TYRNLayer* raster = file ? file->GetLayerRef(kChannel, secondary.GetIndex()) : nullptr;
  // Comes before DecideMode, which may change the state again for the particular pair of layers.
  surface->SetSensitive(secondary.GetType() == kChannel);
  DecideMode(InputType(primary), InputType(secondary), primary.GetType(), secondary.GetType(), 0);
  const std::string primaryName = LayerName(primary), secondaryName = LayerName(secondary);
  char title[2048];
  // The earlier choices refer to fields of the previous secondary layer, so they are dropped.
  included.clear();
  includeFields.clear();
  advancedShown = 0;
  advancedButton->SetText("@AdvancedLL:Advanced >>", 0);
  if (mode == 1) {
    if (secondaryLayer) {
      std::snprintf(title, sizeof title,
                    NLSLookup("@OvlayStatstatTitle2:Specify what statistics you would like computed. Each statistic "
                              "will result in one attribute\nbeing added to the primaryinput, %s."),
                    primaryName.c_str());
      if (WUXElement* label = GetArea()->FindElement("OlayStatStatL")) label->SetText(title, 0);
    }
    // Both tables get the same layer. ToggleAdvanced depends on that when it carries choices from
    // one to the other by field index.
    simple->SetLayer(secondaryLayer, raster);
    advanced->SetLayer(secondaryLayer, raster);
    countWithPixel->SetVisible(1);
    if (countPixel) countPixel->SetVisible(1);
    advancedButton->SetVisible(1);
    simple->SetVisible(1);
    count->SetVisible(1);
    distance->SetVisible(0);
    return;
  }
  if (secondaryLayer)
    std::snprintf(
        title, sizeof title,
        NLSLookup("@OvlayStatstatTitle:Specify which attributes you would like to transfer from the secondary "
                  "input,%s,to\n the primary input,%s."),
        secondaryName.c_str(), primaryName.c_str());
  else
    std::snprintf(title, sizeof title, "%s",
                  NLSLookup("@OvlayStatstatTitle1:No user input required on this panel for the selected overlay "
                            "combination.\nThe following attribute will be transferred from the secondary input to "
                            "the primary input."));
  // Found by the name that the constructor gave the description label; the two strings must stay
  // the same.
  if (WUXElement* label = GetArea()->FindElement("OlayStatStatL")) label->SetText(title, 0);
  std::vector<std::string> names;
  if (secondaryLayer) {
    for (int f = 0; f < GDBGetNumFields(secondaryLayer); ++f) {
      includeFields.push_back(f);
      names.push_back(GDBGetFieldName(secondaryLayer, f));
    }
  } else {
    // -1 stands for the pixel value, the only thing a raster secondary can hand over. SetAttDefs
    // recognises this single entry.
    includeFields.push_back(-1);
    names.push_back(NLSLookup("@Olay_PixelValue:PixelValue"));
  }
  // included and includeFields run in parallel with the table's rows, and nothing is included at
  // first.
  included.assign(includeFields.size(), 0);
  includeTable->SetSize(1, static_cast<int>(names.size()));
  for (int r = 0; r < static_cast<int>(names.size()); ++r) {
    includeTable->SetCellValues(0, r, wuxText, names[r].c_str(), wuxEnd);
    ShowInclude(r);
  }
  includeTable->SetVisible(1);
  count->SetVisible(0);
  distance->SetVisible(1);
}

// Redraws one mark. The row is not checked here; the callers keep it within included.
void OverlayWizardStatistStatist::ShowInclude(int row) {
  includeTable->SetCellValues(-1, row, wuxText, included[row] ? "x" : "", wuxEnd);
}

void OverlayWizardStatistStatist::ToggleInclude(int row) {
  if (row < 0 || row >= static_cast<int>(included.size())) return;
  included[row] = !included[row];
  ShowInclude(row);
}

void OverlayWizardStatistStatist::IncludeAll(int include) {
  for (int r = 0; r < static_cast<int>(included.size()); ++r) {
    included[r] = include ? 1 : 0;
    ShowInclude(r);
  }
}

// Swaps the simple and the advanced table and carries the choices across. The simple one holds a
// single function for each field, the advanced one a state for each function, so going back to
// simple can lose choices. It does nothing in transfer mode, where neither table is shown.
void OverlayWizardStatistStatist::ToggleAdvanced() {
  if (mode != 1) return;
  YXTCalTable* from = advancedShown ? advanced : simple;
  YXTCalTable* to = advancedShown ? simple : advanced;
  // A list still open over the table would otherwise outlive it on the screen, since the table is
  // hidden below.
  from->CloseList();
  // The rows are in the same order in both tables: both were built from
  // the same layer and sorted alike only by the user.
  for (int r = 0; r < from->GetRowCount() && r < to->GetRowCount(); ++r) {
    // Rows are paired by field index and not by position, so a table that the user has sorted
    // still passes its choices to the right fields. A field the other table lacks is skipped.
    const int field = from->RowFieldIndex[r];
    int t = 0;
    while (t < to->GetRowCount() && to->RowFieldIndex[t] != field) ++t;
    if (t == to->GetRowCount()) continue;
    if (!advancedShown) {
      // Simple to advanced: function 3 switches states[3] on, and function 0 corresponds to
      // states[0] being 0. States already on in the advanced table are left alone.
      const int f = from->RowFunction[r];
      auto& states = to->RowFunctions[t];
      if (f == 0 && states[0] != 0) to->ToggleBasedOn(t);
      if (f >= 1 && f <= 9 && states[f] == 0) states[f] = 1;
    } else {
      const auto& states = from->RowFunctions[r];
      // Advanced to simple: 0 if states[0] is 0, else the lowest function that is on, else -1 for
      // none. With 2 and 5 on, 2 is kept and 5 is dropped.
      int chosen = -1;
      if (states[0] == 0) chosen = 0;
      for (int c = 1; c <= 9 && chosen < 0; ++c)
        if (states[c] == 1) chosen = c;
      to->RowFunction[t] = chosen;
    }
  }
  // The row arrays were written directly, past the table's own methods, so it has to be told to
  // draw them.
  to->Redraw();
  from->SetVisible(0);
  to->SetVisible(1);
  advancedShown = !advancedShown;
  advancedButton->SetText(advancedShown ? "@AAD_SSimp:<< Simple" : "@AdvancedLL:Advanced >>", 0);
}

// Writes the page's choices into the secondary input for the run. The source is the table now
// shown in statistics mode, or the include marks in transfer mode.
void OverlayWizardStatistStatist::SetAttDefs(LayerDef* secondary) {
  if (!secondary) return;
  if (mode == 1 && advancedShown) {
    for (int r = 0; r < advanced->GetRowCount(); ++r) {
      const auto& states = advanced->RowFunctions[r];
      const int field = advanced->RowFieldIndex[r];
      // Each function that is on gives a definition of its own, so one field can yield several
      // attributes. The states count from 1 and the aggregation functions from 0: states 1 and 4
      // become functions 0 and 3.
      for (int c = 1; c <= 9; ++c)
        if (states[c] == 1) secondary->SetAttDef(field, c - 1, -1, nullptr, GDBField{});
      // Unlike the others, this slot is no switch: it carries the number handed on with the
      // weighted function, and a negative one means no weighting.
      if (states[10] >= 0) secondary->SetAttDef(field, AGGR_WEIGHTED, states[10], nullptr, GDBField{});
    }
    return;
  }
  if (mode == 1) {
    // RowFunction counts First from 1, the aggregation functions from 0.
    for (int r = 0; r < simple->GetRowCount(); ++r)
      if (simple->RowFunction[r] > 0)
        secondary->SetAttDef(simple->RowFieldIndex[r], simple->RowFunction[r] - 1, -1, nullptr, GDBField{});
    return;
  }
  // A raster secondary: the pixel value is handed over whether or not it is marked, as the page
  // tells the user that no input is needed.
  if (includeFields.size() == 1 && includeFields[0] == -1) {
    secondary->SetAttDef(-1, AGGR_NONE, -1, nullptr, GDBField{});
    return;
  }
  for (size_t r = 0; r < includeFields.size(); ++r)
    if (included[r]) secondary->SetAttDef(includeFields[r], AGGR_NONE, -1, nullptr, GDBField{});
}

// Turns the check boxes into options for the run. The pixel options are written only when their
// box is on, so the caller must pass a structure that already holds its defaults.
void OverlayWizardStatistStatist::FillOptions(OverlayStatOptions* options) const {
  if (!options) return;
  // A hidden box can still be pressed from an earlier visit, so it counts only while visible.
  options->count = count->IsVisible() && count->GetPressed();
  options->distance = distance->IsVisible() && distance->GetPressed();
  // The surface box changes its meaning with the text that DecideMode gives it, and the text is
  // the only record of it. A new wording there must be repeated here, or lengths would be taken
  // for areas.
  const int length = std::strcmp(surface->GetText(), NLSLookup("@Olay_SurfaceL:Surface Length")) == 0;
  const int surfaceOn = surface->IsSensitive() && surface->GetPressed();
  options->surfaceArea = surfaceOn && !length;
  options->surfaceLength = surfaceOn && length;
  auto on = [](const WUXCheckBox* box) { return box->IsVisible() && box->IsSensitive() && box->GetPressed(); };
  if (mode == 1 && on(countWithPixel)) {
    options->countOfPixel = 1;
    // Read as a whole number, so "7.5" counts pixels of value 7, while the area and length value
    // below keeps its fraction. Text that is not a number gives 0.
    options->countPixelValue = static_cast<float>(countPixel ? std::atoi(countPixel->GetText()) : 0);
  }
  if (mode == 1 && on(areaWithPixel)) {
    const float value = static_cast<float>(areaPixel ? std::atof(areaPixel->GetText()) : 0);
    if (length) {
      options->lengthOfPixel = 1;
      options->lengthPixelValue = value;
    } else {
      options->areaOfPixel = 1;
      options->areaPixelValue = value;
    }
  }
  // Off whenever grouping does not apply to the pair of layers, whatever the hidden radio buttons
  // show.
  options->partiallyWithin = grouping && groupArea->IsVisible() && groupCriteria->GetSelection(nullptr) == 0;
}

void OverlayWizardStatistStatist::CheckCB(XOMEvent* event) {
  auto* box = static_cast<WUXCheckBox*>(event->GetSource());
  if (auto* field = static_cast<WUXElement*>(event->GetUserData())) field->SetSensitive(box->GetPressed());
}

void OverlayWizardStatistStatist::AdvancedCB(XOMEvent* event) {
  static_cast<OverlayWizardStatistStatist*>(event->GetTarget())->ToggleAdvanced();
}

// ---------------------------------------------------------------- weights

OverlayWizardSuitabWeight::OverlayWizardSuitabWeight(OverlayWizardBase* wizard, const char* pageName, int index)
    : OverlayWizardPage(wizard, pageName, index) {
  WUXArea* area = GetArea();
  Label(area, "OlayStatStatL",
        "@OLay_SuitWeig_Title:Assign weights for different layers and indicate which attribute holds the class "
        "weights.");
  auto* frame = new WUXArea(area, "AttrTA", wuxRightStretch, 1, wuxBottomStretch, 1, wuxEnd);
  table = new YXTTable(frame, "OlaySuitWeigTable", wuxXSize, 400, wuxYSize, 200);
  table->SetContainerMode(1);
  // Layer, layer weight, no-data weight and attribute, and a narrow fifth column without a
  // heading; a press there opens the attribute list just as one in column 3 does.
  table->SetSize(5, 0);
  const char* headings[4] = {"@@Layer", "@Olay_Stat_StatLayWeigLW:Layer\nWeight",
                             "@Olay_Stat_StatNoDataLW:NoData\nWeight", "@Olay_Stat_StatWeigAW:Attribute\nWeight"};
  for (int c = 0; c < 4; ++c) table->SetCellValues(c, -1, wuxText, NLSLookup(headings[c]), wuxEnd);
  table->SetWidth(0, 200);
  table->SetWidth(4, 15);
  table->SetWidth(-1, 15);
  if (WUXPixmap* pixmap = table->GetPixmap())
    pixmap->AddCallback(WUXButtonPressEvent::Code, PressCB, EvImmediate, this, nullptr);
  table->AddCallback(YXTCellChangeEvent::Code, ChangeCB, EvImmediate, this, nullptr);
}

// The list is a window of its own whose callbacks point to this page, so it must not outlive the
// page.
OverlayWizardSuitabWeight::~OverlayWizardSuitabWeight() { CloseDropDown(); }

// The fields of the row's layer that can hold class weights; string and counted integer fields are
// left out. Activate picks its default with the same test, so the two have to change together. A
// row without a layer gives an empty list.
std::vector<std::string> OverlayWizardSuitabWeight::AttributeChoices(int row) {
  std::vector<std::string> names;
  const std::vector<LayerDef>& inputs = overlay->GetInputs();
  GDBLayer_t* layer = row >= 0 && row < static_cast<int>(inputs.size()) ? inputs[row].GetGDBLayer() : nullptr;
  for (int f = 0; layer && f < GDBGetNumFields(layer); ++f) {
    const int type = GDBGetFieldType(layer, f);
    if (type != GDB_FIELD_STRING && type != GDB_FIELD_COUNTED_INT) names.push_back(GDBGetFieldName(layer, f));
  }
  return names;
}

void OverlayWizardSuitabWeight::CellPressed(int column, int row) {
  if ((column != 3 && column != 4) || row < 0) {
    CloseDropDown();
    return;
  }
  // Must come before dropRow is set, because closing resets it to -1 and ChooseAttribute would
  // then write nothing.
  CloseDropDown();
  dropEntries = AttributeChoices(row);
  dropRow = row;
  const std::string current = CellText(3, row);
  // The attribute now in the cell is preselected; -1 if it is not among the choices, as with the
  // raster text that Activate writes.
  int preselect = -1;
  for (int i = 0; i < static_cast<int>(dropEntries.size()); ++i)
    if (dropEntries[i] == current) preselect = i;
  WUXWindow* top = GetWindow();
  const PANDropDown made =
      PANOpenDropDown(top ? static_cast<WUXParent*>(top) : GetArea(), dropEntries, preselect, ListCB, FocusCB, this);
  dropDown = made.window;
  dropList = made.list;
}

void OverlayWizardSuitabWeight::ChooseAttribute(const char* name) {
  // The cell is written before the list closes, as closing forgets the row.
  if (dropRow >= 0 && name) table->SetCellValues(3, dropRow, wuxText, name, wuxEnd);
  CloseDropDown();
}

void OverlayWizardSuitabWeight::CloseDropDown() {
  dropRow = -1;
  // The members are cleared before the window is closed, so a call that comes back in through
  // FocusCB during the closing finds nothing open. Calling this with no list open is normal;
  // CellPressed does it on each press.
  PANDropDown open{dropDown, dropList};
  dropDown = nullptr;
  dropList = nullptr;
  PANCloseDropDown(&open, this);
}

void OverlayWizardSuitabWeight::PressCB(XOMEvent* event) {
  auto* self = static_cast<OverlayWizardSuitabWeight*>(event->GetTarget());
  int column = -2, row = -2;
  // A press outside the cells leaves an open list as it is.
  if (self->table->ScreenToCell(event, &column, &row)) self->CellPressed(column, row);
}

void OverlayWizardSuitabWeight::ChangeCB(XOMEvent* event) {
  auto* self = static_cast<OverlayWizardSuitabWeight*>(event->GetTarget());
  const XOMRect& cell = static_cast<XOMRectEvent*>(event)->rect;
  // Only the layer weight is checked after an edit. The temporary string lives until the call
  // returns, so passing its c_str is valid.
  if (cell.x == 1) self->EditLayerWeight(cell.y, self->CellText(1, cell.y).c_str());
}

void OverlayWizardSuitabWeight::ListCB(XOMEvent* event) {
  auto* self = static_cast<OverlayWizardSuitabWeight*>(event->GetTarget());
  const int chosen = self->dropList ? self->dropList->GetSelection(nullptr) : -1;
  if (chosen < 0 || chosen >= static_cast<int>(self->dropEntries.size())) return;
  const std::string name = self->dropEntries[chosen];
  self->ChooseAttribute(name.c_str());
}

void OverlayWizardSuitabWeight::FocusCB(XOMEvent* event) {
  static_cast<OverlayWizardSuitabWeight*>(event->GetTarget())->CloseDropDown();
}

// Fills the table afresh from the inputs of page 6. Weights and attributes that the user set on an
// earlier visit are replaced by the defaults.
void OverlayWizardSuitabWeight::Activate(int) {
  overlay->RebuildInputs(6);
  const std::vector<LayerDef>& inputs = overlay->GetInputs();
  const int n = static_cast<int>(inputs.size());
  table->SetSize(5, n);
  char weight[64];
  // The layers share 100 equally: three inputs get 33.333 each, four get 25.000. The test avoids a
  // division by zero when there are no inputs.
  std::snprintf(weight, sizeof weight, "%.3f", n > 0 ? 100.0 / n : 0.0);
  const XOMColor grey(127, 127, 127);
  for (int r = 0; r < n; ++r) {
    const LayerDef& def = inputs[r];
    table->SetCellValues(-1, r, wuxText, std::to_string(r + 1).c_str(), wuxEnd);
    table->SetCellValues(0, r, wuxText, LayerName(def).c_str(), wuxIsEditable, 0, wuxEnd);
    table->SetCellValues(1, r, wuxText, weight, wuxIsEditable, 1, wuxJustify, WUXJRight, wuxEnd);
    // The no-data weight can be edited only where the layer has a no-data value; elsewhere it is a
    // grey, fixed 0 that CollectWeights still reads.
    if (HasNoData(def))
      table->SetCellValues(2, r, wuxText, "0", wuxIsEditable, 1, wuxJustify, WUXJRight, wuxEnd);
    else
      table->SetCellValues(2, r, wuxText, "0", wuxIsEditable, 0, wuxJustify, WUXJRight, wuxForeground, &grey, wuxEnd);
    std::string attribute;
    GDBLayer_t* layer = def.GetGDBLayer();
    if (layer) {
      // The default is the first field that can hold weights. If there is none the cell stays
      // empty.
      for (int f = 0; f < GDBGetNumFields(layer) && attribute.empty(); ++f) {
        const int type = GDBGetFieldType(layer, f);
        if (type != GDB_FIELD_STRING && type != GDB_FIELD_COUNTED_INT) attribute = GDBGetFieldName(layer, f);
      }
    } else if (def.GetType() != kVector) {
      // This text is also what CollectWeights passes to SetAttDef for a raster without a layer of
      // attributes.
      attribute = "<Pixel Value>";
    }
    table->SetCellValues(3, r, wuxText, attribute.c_str(), wuxEnd);
  }
}

// Returns a copy, so the result stays valid when the cell is written afterwards; an empty cell
// gives an empty string.
std::string OverlayWizardSuitabWeight::CellText(int column, int row) {
  const char* text = static_cast<const char*>(table->GetCellValue(column, row, wuxText));
  return text ? text : "";
}

// Accepts a weight above zero and rewrites it with three decimals: "12.5" becomes "12.500". Zero,
// negative numbers and text that atof cannot read, which gives 0, blank the cell and warn. The
// other rows are not adjusted, so the weights need not add up to 100 after an edit.
void OverlayWizardSuitabWeight::EditLayerWeight(int row, const char* text) {
  const double value = text ? std::atof(text) : 0;
  if (value > 0) {
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.3f", value);
    table->SetCellValues(1, row, wuxText, shown, wuxEnd);
    return;
  }
  table->SetCellValues(1, row, wuxText, "", wuxEnd);
  Warn(
      "@Olay_Statsuit_InvalidInput:Invalid input.  Please make sure your input layer weight\nhas to be greater than "
      "zero.");
}

// Reads the table for the run. The weights are appended, so the caller passes empty vectors; null
// skips that column. Row r belongs to input r, which holds as long as the inputs have not been
// rebuilt since Activate.
void OverlayWizardSuitabWeight::CollectWeights(std::vector<double>* layerWeights, std::vector<double>* noDataWeights) {
  std::vector<LayerDef>& inputs = overlay->GetInputs();
  for (int r = 0; r < static_cast<int>(inputs.size()); ++r) {
    // A blank cell, as left by a refused edit, reads as 0.
    if (layerWeights) layerWeights->push_back(static_cast<float>(std::atof(CellText(1, r).c_str())));
    if (noDataWeights) noDataWeights->push_back(std::atof(CellText(2, r).c_str()));
    // Also changes the inputs: each one is told which attribute holds its class weights.
    inputs[r].SetAttDef(CellText(3, r).c_str());
  }
}
