// The table definition dialog: its window, the records it keeps of the layer's fields, the property panel that
// shows and edits them, the checks a field must pass, the geometry fields and the commit into the layer.
#include "cv/attrtables/tdselect.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_vector.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/textutil.h"
#include "base/low/vocabulary.h"
#include "base/proj/conunits.h"
#include "base/xom/dispatcher.h"
#include "cv/app/mapevents.h"
#include "cv/attrtables/yxtgdbtabless.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "gearkit/iconmanager.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/window.h"
#include "wux/yxt/yxtcombobox.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// Registry of the open dialogs, which lets FindForLayer keep a layer to one dialog. A closing
// dialog sets its slot to null instead of erasing it, the constructor fills such slots again, and
// the destructor deletes the list once it holds nothing but nulls.
std::vector<TDSelect*>* gOpen = nullptr;

// A conversion as the menu shows it, as the field stores it, and its factor. The position in the
// table matters as much as the values: ApplyPropertiesToRecord treats entry 0 as none, 1 as
// custom, 2 as radians to degrees and 3 as degrees to radians, so new entries belong at the end.
struct Conversion {
  const char* entry;
  const char* english;
  double factor;
};
const Conversion kConversions[] = {
    {"@@(None)", "(None)", 0},
    {"@@(Custom)", "(Custom)", 0},
    {"@Rad2Deg:rad to deg", "rad to deg", 57.29577951308232},
    {"@Deg2Rad:deg to rad", "deg to rad", 0.017453292519943295},
    {"@Meter2Feet:m to ft", "m to ft", 3.280839895013123},
    {"@Feet2Meter:ft to m", "ft to m", 0.3048},
    {"@Meter2Mi:m to mi", "m to mi", 0.0006213711922373339},
    {"@Km2Mi:km to mi", "km to mi", 0.621371192237334},
    {"@Yard2Meter:yd to m", "yd to m", 0.9144000000000001},
    {"@Inch2Cm:in to cm", "in to cm", 2.54},
    {"@Feet2USSurveyFeet:ft to US ft", "ft to US ft", 0.999998},
    {"@Ha2Acre:ha to ac", "ha to ac", 2.471053814671653},
    {"@Ha2SqMile:ha to sq mi", "ha to sq mi", 0.003861021585424458},
    {"@SqM2Acre:sq m to ac", "sq m to ac", 0.0002471053814671653},
    {"@SqM2SqFeet:sq m to sq ft", "sq m to sq ft", 10.763910416709722},
    {"@SqM2SqMile:sq m to sq mi", "sq m to sq mi", 3.861021585424458e-07},
};
const int kConversionCount = static_cast<int>(sizeof kConversions / sizeof kConversions[0]);

// The types a new field may have. The counted integer is left out here; ShowRecordProperties adds
// it to the list when the rows shown already have that type.
const char kTypeEntries[] = "@@Text|@@Integer|@@Float|@@Double";
// Shown where the highlighted rows differ. IsEntryValid refuses this text, which keeps a change to
// one property from writing "(Mixed)" over the others.
const char kMixed[] = "@@(Mixed)";
const char* const kReserved[] = {"RingStart",   "GroupID",   "LeftAreaID", "RightAreaID",
                                 "StartNodeID", "EndNodeID", "ArcIDList"};

const char* L(const char* key) { return NLSLookup(key); }
// Compares a control's text with the translated label, ignoring case; a null text matches nothing.
bool Is(const char* shown, const char* key) { return shown && strcasecmp(shown, L(key)) == 0; }
bool Same(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }
// Makes unset and empty look alike, so two rows that differ in just that don't count as mixed.
std::string Or(const TDSelect::Text& t) { return t ? *t : std::string(); }
const char* TextOf(const WUXElement* e) { return e && e->GetText() ? e->GetText() : ""; }

// Two double quotes stand for the empty string.
std::string Unquoted(const std::string& text) { return text == "\"\"" ? std::string() : text; }

// Returns 0 for a label that names no type, such as "(Mixed)"; ApplyPropertiesToRecord relies on
// that to fall back to the types of the rows involved.
int TypeOfLabel(const char* shown) {
  if (Is(shown, "@@Text")) return GDB_FIELD_STRING;
  if (Is(shown, "@@Integer")) return GDB_FIELD_INTEGER;
  if (Is(shown, "@@Float")) return GDB_FIELD_FLOAT;
  if (Is(shown, "@@Double")) return GDB_FIELD_DOUBLE;
  if (Is(shown, "@@CountedInt")) return GDB_FIELD_COUNTED_INT;
  return 0;
}

const char* LabelOfType(int type) {
  switch (type) {
    case GDB_FIELD_FLOAT:
      return "@@Float";
    case GDB_FIELD_DOUBLE:
      return "@@Double";
    case GDB_FIELD_STRING:
      return "@@Text";
    case GDB_FIELD_INTEGER:
      return "@@Integer";
    case GDB_FIELD_COUNTED_INT:
      return "@@CountedInt";
    default:
      return "";
  }
}

bool IsReal(int type) { return type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE; }

// Records keep the plain English kind, while the menus work with the translatable label; this
// turns the first into the second, and an unknown kind gives an empty label.
const char* GeometryLabel(const std::string& kind) {
  if (kind == "Length") return "@@Length";
  if (kind == "Perimeter") return "@@Perimeter";
  if (kind == "Area") return "@@Area";
  return "";
}

std::string Join(const std::vector<std::string>& items) {
  std::string joined;
  for (size_t i = 0; i < items.size(); ++i) joined += (i ? "|" : "") + items[i];
  return joined;
}

// Takes over the list: the strings are copied out and the list is destroyed, so the caller must
// not use it again. A null list gives no items.
std::vector<std::string> Owned(StringList list) {
  std::vector<std::string> items;
  for (int i = 0; list && list[i]; ++i) items.push_back(list[i]);
  DestroyStringList(list);
  return items;
}

// The whole text reads as one number ("strtod stops at its end").
bool ReadsCompletely(const std::string& text) {
  // An empty text and "NoData" pass without being numbers. "12.5" passes as well, while "12x"
  // fails because strtod stops at the x.
  if (text.empty() || text == "NoData") return true;
  char* end = nullptr;
  strtod(text.c_str(), &end);
  return end && *end == '\0';
}

void SetList(WUXOptionMenu* menu, const std::string& entries) {
  if (menu) menu->SetList(0, wuxTokenString, entries.c_str(), wuxEnd);
}

// Paints the icon's cyan in the given colour so that it blends with what lies behind it. The
// callers here delete the image when they have handed it on.
WUXImage* Icon(const char* name, const XOMColor& to) {
  const XOMColor cyan(0, 255, 255);
  return PrepareIconRecolored(name, &cyan, &to);
}

}  // namespace

int TDSelect::ConversionCount() { return kConversionCount; }
const char* TDSelect::ConversionEnglishName(int entry) {
  return entry > 0 && entry < kConversionCount ? kConversions[entry].english : nullptr;
}
// The factor is 0 for none, for custom and for an index outside the table, so 0 must not be used
// as a multiplier.
double TDSelect::ConversionFactor(int entry) {
  return entry >= 0 && entry < kConversionCount ? kConversions[entry].factor : 0;
}

TDSelect* TDSelect::FindForLayer(const GDBLayer_t* layer) {
  if (!gOpen || !layer) return nullptr;
  for (TDSelect* open : *gOpen)
    if (open && open->gdb == layer) return open;
  return nullptr;
}

// ---- construction ----

TDSelect::TDSelect(WUXWindow* ownerWindow, TYRNMapVectorLayer* layer, const char* name, int fieldToSelect, int channel)
    : owner(ownerWindow), mapLayer(layer), rasterChannel(channel) {
  GDBLayer_t* wanted = layer ? layer->GetGDBLayer() : nullptr;
  if (TDSelect* open = FindForLayer(wanted)) {
    if (open->window) open->window->Popup(0, static_cast<const WUXArray*>(nullptr));
    mapLayer = nullptr;
    return;
  }
  display = owner ? owner->GetDisplay() : nullptr;
  gdb = wanted;
  if (gdb) {
    format = GDBLayer2Type(gdb);
    // A raster channel other than -1 makes the layer kind 4 whatever the layer itself reports,
    // which later decides the geometry kinds on offer.
    layerKind = rasterChannel == -1 ? static_cast<int>(GDBGetLayerType(gdb, 0)) : 4;
    FILE* fp = GDBLayer2fp(gdb);
    const char* file = fp ? fp2filename(fp) : nullptr;
    fileName = file ? file : "";
    fieldsAtOpening = numberOfRows = GDBGetNumFields(gdb);
    // Editing needs both an open file with this flag and a writable map layer. The controls, the
    // plus and minus buttons and the System boxes all depend on the result.
    editable = fp && fpTestFlag(fp, 2) && mapLayer->IsWritable();
  }
  definitionsWritable = editable;
  textDefaults = {"NoData", "\"\""};
  numberDefaults = {"NoData"};
  const bool adding = name && strcmp(name, "AddNewCol") == 0;

  std::string title = fileName;
  if (owner && owner->GetText()) {
    const std::string ownerTitle = owner->GetText();
    const std::string manager = L("@TDSelect-AttributeManagerName:Attribute Manager");
    const size_t at = ownerTitle.find(manager);
    // Takes what follows the manager's name and one separating character: "Attribute
    // Manager:roads" gives "roads", since the name is 17 characters long and the rest starts at
    // 18. A title that ends sooner leaves the file name.
    if (at != std::string::npos && at + manager.size() + 1 < ownerTitle.size())
      title = ownerTitle.substr(at + manager.size() + 1);
  }
  Build(title.c_str());
  // The dialog goes with its layer: its records would name fields of a
  // layer that is no more.
  if (mapLayer) mapLayer->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  if (!gOpen) gOpen = new std::vector<TDSelect*>;
  auto slot = std::find(gOpen->begin(), gOpen->end(), nullptr);
  if (slot == gOpen->end()) {
    gOpen->reserve(gOpen->size() + 10);
    gOpen->push_back(this);
  } else {
    *slot = this;
  }

  if (gdb && definitionsWritable) {
    // Puts the type controls in the state for a new text field. No records are loaded yet, and
    // UpdateSensitivity treats an empty set of rows as a new field.
    typeMenu->SetText("@@Text", 0);
    UpdateSensitivity(L("@@Text"), -1);
  }
  // With no current row, PropertyChanged ignores value changes that come while the records load.
  currentRow = -1;
  LoadRecords();
  selectOnRealize = fieldToSelect;
  if (fieldToSelect >= 0 && fieldToSelect < static_cast<int>(records.size())) {
    table->SetFocusRect(0, fieldToSelect);
    table->SetHighlight(-1, fieldToSelect, 1, 1, 0, 1);
    currentRow = fieldToSelect;
    SelectFieldRow(fieldToSelect);
    table->MakeCellVisible(0, fieldToSelect);
  } else {
    table->SetFocusRect(0, 0);
  }
  if (adding) {
    // Takes over the selection of the spreadsheet: field i is its column i + 1, so each
    // highlighted column there highlights a row here, and the first of them becomes the current
    // row.
    AddNewRow();
  } else if (auto* ss = dynamic_cast<YXTSSWindow*>(owner)) {
    YXTGDBTableSS* grid = ss->GetSpreadSheet() ? ss->GetSpreadSheet()->GetTable() : nullptr;
    int first = -1;
    for (int i = 0; grid && i < static_cast<int>(records.size()); ++i)
      if (grid->IsHighlighted(i + 1, -1)) {
        table->SetHighlight(-1, i, 1, 1, 0, 0);
        if (first == -1) first = i;
      }
    if (first != -1) {
      table->SetFocusRect(0, first);
      table->MakeCellVisible(0, first);
      currentRow = first;
      SelectFieldRow(first);
    }
  }
  PlaceAll();
  UpdateGeomOMSensitivity();
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  table->Draw(1);
  // AddNewRow opened the name cell before the window was shown; it is opened again now that the
  // window is up and the table drawn.
  if (adding) table->EditNewCell(0, table->GetRows() - 1);
}

// Close has set window to null by the time a closed dialog is deleted, so the last block serves an
// object deleted without Close. There the callbacks come off before Popdown, whose event would
// otherwise lead back into Close.
TDSelect::~TDSelect() {
  if (!IsEmpty()) ForgetLayer();
  if (gOpen) {
    std::replace(gOpen->begin(), gOpen->end(), this, static_cast<TDSelect*>(nullptr));
    if (std::all_of(gOpen->begin(), gOpen->end(), [](TDSelect* s) { return s == nullptr; })) {
      delete gOpen;
      gOpen = nullptr;
    }
  }
  if (window) {
    window->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
    window = nullptr;
  }
}

namespace {

// The dialog's elements sit in nested areas; a name is unique in it.
WUXElement* FindNamed(const WUXParent* parent, const char* name) {
  if (!parent || !name) return nullptr;
  if (WUXElement* found = parent->FindElement(name)) return found;
  const WUXArray& children = parent->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i)
    if (children[i] && children[i]->IsParent())
      if (WUXElement* found = FindNamed(static_cast<const WUXParent*>(children[i]), name)) return found;
  return nullptr;
}

}  // namespace

WUXElement* TDSelect::FindElement(const char* name) const { return FindNamed(window, name); }

// Builds the controls with their start values and hooks them to EventCB with this object as user
// data. EventCB tells the buttons apart by name and the value controls by pointer, so a renamed
// button needs the same change there.
void TDSelect::Build(const char* title) {
  WUXParent* screen = display ? static_cast<WUXParent*>(display) : owner;
  char windowName[256], windowTitle[512];
  snprintf(windowName, sizeof windowName, "%s_Definition", "TDDialogW");
  snprintf(windowTitle, sizeof windowTitle, L("@TDSelect-TD: Table Definition - %s"), title);
  // The user may make it larger; PlaceAll keeps it from going below the
  // size it was realised with.
  window = new WUXWindow(screen, windowName, wuxTitle, windowTitle, wuxResizable, WUXOBoth, wuxEnd);
  if (!display) display = window->GetDisplay();
  const XOMColor background = window->GetBackground();

  tableArea = new WUXArea(window, "AreaT", wuxEnd);
  // Shows between 5 and 12 rows at once: 3 fields still get room for 5, and 30 fields get 12 and
  // scroll. The height passed in is a first guess that FitTableHeight corrects.
  const int shown = std::max(5, std::min(12, numberOfRows));
  table = new YXTTable(tableArea, "TDTable", YXTResColumns, 3, YXTResRows, std::max(numberOfRows, 0), YXTResCellWidth,
                       100, YXTResCellHeight, 15, wuxResizable, 3, wuxXSize, 400, wuxYSize, 20 * (shown + 1),
                       wuxHintText, "@DefTable:Define the Table", wuxEnd);
  table->ShowHeadings(1, 1);
  table->SetContainerMode(1);
  const XOMColor black(0, 0, 0);
  table->SetDefaultCellValues(wuxIsEditable, 0, wuxForeground, &black, wuxJustify, WUXJLeft, wuxEnd);
  char heading[128];
  const char* headings[] = {"@@Shown", "@@Name", "@@Description", "@@System"};
  // Column -1 holds the Shown boxes and row -1 the headings, so headings[0] goes to column -1 and
  // headings[3] to column 2.
  for (int c = -1; c < 3; ++c) {
    snprintf(heading, sizeof heading, " %s ", L(headings[c + 1]));
    table->SetCellValues(c, -1, wuxText, heading, wuxEnd);
  }
  shownRows = shown;
  FitTableHeight();

  addRemoveArea = new WUXArea(window, "TDAddRemoveA", wuxEnd);
  const struct {
    const char* name;
    const char* icon;
    const char* fallback;
  } buttons[] = {{"TDAddB", "as_plus.bmp", "+"}, {"TDRemoveB", "as_minus.bmp", "-"}};
  for (const auto& b : buttons) {
    WUXImage* picture = Icon(b.icon, background);
    auto* button = picture
                       ? new WUXButton(addRemoveArea, b.name, wuxImage, picture, wuxXSize, 25, wuxYSize, 25, wuxEnd)
                       : new WUXButton(addRemoveArea, b.name, wuxText, b.fallback, wuxXSize, 25, wuxYSize, 25, wuxEnd);
    delete picture;
    button->SetSensitive(editable);
    // The third letter of the name tells which member gets the button: 'A' in "TDAddB" means
    // addButton, 'R' in "TDRemoveB" removeButton.
    button->AddCallback(WUXSelectEvent::Code, EventCB, EvImmediate, nullptr, this);
    (b.name[2] == 'A' ? addButton : removeButton) = button;
  }
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, addButton, wuxElement, removeButton, wuxEnd);

  fieldArea = new WUXArea(window, "TDFieldPropA", wuxTitle, "@TDFieldProperties:Field Properties", wuxEnd);
  auto* area1 = new WUXArea(fieldArea, "Area1", wuxEnd);
  auto* area2 = new WUXArea(fieldArea, "Area2", wuxEnd);
  auto label = [&](WUXArea* in, const char* n, const char* t) {
    auto* l = new WUXLabel(in, n, wuxText, t, wuxEnd);
    labels.push_back(l);
    return l;
  };
  auto* typeLabel = label(area1, "TDDataTypeLabel", "@TDSelect-DataType:Data type:");
  typeMenu = new WUXOptionMenu(area1, "TDDataTypeOM", wuxTokenString, kTypeEntries, wuxHintText,
                               "@TDSelDataType:Select a Data Type", wuxEnd);
  // The type can be chosen for new fields alone, so the menu starts off and UpdateSensitivity
  // turns it on.
  typeMenu->SetSensitive(0);
  auto* defaultLabel = label(area1, "TDDefaultValueLabel", "@TDDefaultValue:Default value:");
  defaultBox = new YXTComboBox(area1, "TDDefaultValueOM", YXTResEditable, 1, wuxTokenString, "NoData", wuxHintText,
                               "@TDDefaultValueHint:Input Default Value of the field", wuxEnd);
  auto* noDataLabel = label(area1, "TDNoDataValueLabel", "@TDSelect-NoDataValue:NoData value:");
  noDataField = new WUXTextField(area1, "TDNoDataValueTF", wuxHintText,
                                 "@TDNoDataValueHint:Input NoData value of the field", wuxEnd);
  auto* readOnlyLabel = label(area1, "TDReadOnlyLabel", "Read only:");
  readOnlyMenu = new WUXOptionMenu(area1, "TDReadOnlyOM", wuxTokenString, "@@No|@@Yes", wuxEnd);
  auto* justLabel = label(area1, "TDJustificationLabel", "@DefTable_Justif:Justification:");
  justificationMenu =
      new WUXOptionMenu(area1, "TDJustificationOM", wuxTokenString, "@@Left|@@Center|@@Right|@@Full", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, typeLabel, wuxElement, typeMenu, wuxElement, defaultLabel,
                 wuxElement, defaultBox, wuxElement, noDataLabel, wuxElement, noDataField, wuxElement, readOnlyLabel,
                 wuxElement, readOnlyMenu, wuxElement, justLabel, wuxElement, justificationMenu, wuxEnd);

  auto* sizeLabel = label(area2, "TDFieldSizeLabel", "@TDFieldSize:Field size:");
  sizeField = new WUXTextField(area2, "TDFieldSizeTF", wuxHintText,
                               "@TDInputStringField:Input the size of the string field", wuxEnd);
  sizeField->SetSensitive(0);
  auto* decimalsLabel = label(area2, "TDDecimalPlaceLabel", "@TDDecimalPlaces:Decimal places:");
  decimalsField = new WUXTextField(area2, "TDDecimalPlaceTF", wuxHintText,
                                   "@TDDecimalPlaceHint:Input Decimal Places of the field", wuxEnd);
  decimalsField->SetMin(0);
  decimalsField->SetMax(15);
  auto* scientificLabel = label(area2, "TDScientificLabel", "@TDScientificNotation:Scientific notation:");
  scientificMenu = new WUXOptionMenu(area2, "TDScientificOM", wuxTokenString, "@@Auto|@@Off|@@On", wuxEnd);
  auto* angularLabel = label(area2, "TDAngularLabel", "@TDAngularUnits:Angular units:");
  angularMenu =
      new WUXOptionMenu(area2, "TDAngularOM", wuxTokenString, "@@(None)|@@Radians|@@Degrees|@@Mils|@@Grads", wuxEnd);
  auto* conversionLabel = label(area2, "TDConversionLabel", "@DefTable_Conv:Conversion:");
  std::vector<std::string> entries;
  // Entered in table order, because the menu's selected index is used directly as an index into
  // kConversions.
  for (const Conversion& c : kConversions) entries.push_back(c.entry);
  conversionMenu = new WUXOptionMenu(area2, "TDConversionOM", wuxTokenString, Join(entries).c_str(), wuxEnd);
  factorLabel = label(area2, "TDConversionFactorLabel", "@TDConversionFactor:Conversion factor:");
  factorField =
      new WUXTextField(area2, "TDConversionFactorTF", wuxHintText, "Input conversion factor for the field", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, sizeLabel, wuxElement, sizeField, wuxElement, decimalsLabel,
                 wuxElement, decimalsField, wuxElement, scientificLabel, wuxElement, scientificMenu, wuxElement,
                 angularLabel, wuxElement, angularMenu, wuxElement, conversionLabel, wuxElement, conversionMenu,
                 wuxElement, factorLabel, wuxElement, factorField, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, area1, wuxElement, area2, wuxEnd);
  // Controls that are off here stay out of the records too, since IsEntryValid refuses a control
  // that can't be used.
  if (gdb && !definitionsWritable)
    for (WUXElement* e : std::initializer_list<WUXElement*>{defaultBox, noDataField, justificationMenu, decimalsField,
                                                            scientificMenu, angularMenu, conversionMenu})
      e->SetSensitive(0);

  geomArea =
      new WUXArea(window, "TDGeomFieldPropA", wuxTitle, "@TDGeomFieldProperties:Geometry Field Properties", wuxEnd);
  geomTypeLabel = new WUXLabel(geomArea, "TDGeomFieldTypeL", wuxText, "@TypeL:Type:", wuxEnd);
  geomTypeMenu = new WUXOptionMenu(geomArea, "TDGeomFieldTypeOM", wuxTokenString, " ", wuxEnd);
  geomUnitsLabel = new WUXLabel(geomArea, "TDGeomUnitsL", wuxText, "@TDGeomDisplayUnits:Display Units:", wuxEnd);
  geomUnitsMenu = new WUXOptionMenu(geomArea, "TDGeomFieldUnitsOM", wuxTokenString, " ", wuxEnd);
  createButton = new WUXButton(geomArea, "TDGeomCreateB", wuxText, "@@Create", wuxEnd);
  createButton->AddCallback(WUXSelectEvent::Code, EventCB, EvImmediate, nullptr, this);
  for (WUXElement* e :
       {geomTypeLabel, static_cast<WUXElement*>(geomTypeMenu), geomUnitsLabel, static_cast<WUXElement*>(geomUnitsMenu)})
    e->SetSensitive(0);
  // The button is off when the layer already has what it would create.
  int canCreate = editable;
  if (gdb) {
    const int length = GDBGetLengthFieldIndex(gdb) != -1, perimeter = GDBGetPerimeterFieldIndex(gdb) != -1,
              areaField = GDBGetAreaFieldIndex(gdb) != -1;
    switch (layerKind) {
      case 1:
      case 6:
        canCreate = canCreate && !length;
        break;
      case 2:
      case 4:
        canCreate = canCreate && !(perimeter && areaField);
        break;
      case 3:
      case 5:
      case 7:
        canCreate = 0;
        break;
      default:
        canCreate = canCreate && !(length && perimeter && areaField);
        break;
    }
  }
  createButton->SetSensitive(canCreate);
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, geomTypeLabel, wuxElement, geomTypeMenu, wuxElement,
                 geomUnitsLabel, wuxElement, geomUnitsMenu, wuxElement, createButton, wuxEnd);

  WUXResList actions;
  const char* const actionNames[][2] = {
      {"TDOk", "@@OK"}, {"TDCancel", "@@Cancel"}, {"TDApply", "@@Apply"}, {"TDHelp", "@@Help"}};
  for (const auto& a : actionNames) {
    auto* button = new WUXButton(window, a[0], wuxText, a[1], wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, EventCB, EvImmediate, nullptr, this);
    actions.AddPtr(wuxElement, button);
  }
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, actions);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, tableArea, wuxElement, addRemoveArea, wuxElement, fieldArea,
                 wuxElement, geomArea, wuxEnd);

  for (WUXElement* e : std::initializer_list<WUXElement*>{defaultBox, noDataField, readOnlyMenu, justificationMenu,
                                                          sizeField, decimalsField, scientificMenu, angularMenu,
                                                          conversionMenu, factorField, geomUnitsMenu})
    e->AddCallback(WUXValueChangedEvent::Code, EventCB, EvImmediate, nullptr, this);
  typeMenu->AddCallback(WUXValueChangedEvent::Code, EventCB, EvImmediate, nullptr, this);
  geomTypeMenu->AddCallback(WUXValueChangedEvent::Code, EventCB, EvImmediate, nullptr, this);
  table->AddCallback(YXTCellChangeEvent::Code, EventCB, EvImmediate, nullptr, this);
  // Clicks and keys arrive at the table's drawing area rather than at the table itself, so the
  // callbacks go there.
  if (WUXElement* pixmap = reinterpret_cast<WUXElement*>(table->GetPixmap())) {
    pixmap->AddCallback(WUXButtonReleaseEvent::Code, EventCB, EvImmediate, nullptr, this);
    pixmap->AddCallback(WUXKeyPressEvent::Code, EventCB, EvImmediate, nullptr, this);
  }
  for (int code : {static_cast<int>(WUXGeometryEvent::Code), static_cast<int>(WUXPopdownEvent::Code),
                   static_cast<int>(WUXCloseRequestEvent::Code)})
    window->AddCallback(code, EventCB, EvImmediate, nullptr, this);
  // After the native window exists, whose size is then the realised one.
  window->AddCallback(WUXRealizeEvent::Code, EventCB, EvLow, nullptr, this);
  if (WUXScrollBar* bar = table->GetVerticalScrollBar())
    bar->AddCallback(WUXVisibilityChangeEvent::Code, EventCB, EvImmediate, nullptr, this);
}

// Makes one record per field in field order. From here until Commit, records[i] describes field i
// of the layer: new records go to the end and removed ones are merely flagged, so that the index
// stays usable for the layer, the table row and the spreadsheet column i + 1.
void TDSelect::LoadRecords() {
  if (!gdb) return;
  const int fields = GDBGetNumFields(gdb);
  const int lengthField = GDBGetLengthFieldIndex(gdb), perimeterField = GDBGetPerimeterFieldIndex(gdb),
            areaField = GDBGetAreaFieldIndex(gdb);
  for (int i = 0; i < fields; ++i) {
    Record r;
    const char* name = GDBGetFieldName(gdb, i);
    r.name = name ? name : "";
    r.hidden = GDBIsFieldHidden(gdb, i);
    r.system = GDBIsSysField(name, gdb, i);
    if (i == lengthField) r.geometry = "Length";
    if (i == perimeterField) r.geometry = "Perimeter";
    if (i == areaField) r.geometry = "Area";
    r.type = GDBGetFieldType(gdb, i);
    const char* description = GDBGetFieldDesc(gdb, i);
    r.description = description ? description : "";
    int decimals = 0, right = 0;
    const int width = GDBGetFieldWidth(gdb, i, &decimals, &right);
    // Decimals are kept for floating point fields and the width for text fields; for other types
    // both stay at their initial values.
    if (IsReal(r.type)) r.decimals = decimals;
    if (r.type == GDB_FIELD_STRING) r.size = width;
    const char* justification = GDBGetFieldJustification(gdb, i);
    // The record codes the justification as 0 centre, 1 left, 2 right and 9 full. A missing or
    // unknown name counts as left.
    r.justification = !justification                             ? 1
                      : strcasecmp(justification, "Full") == 0   ? 9
                      : strcasecmp(justification, "Right") == 0  ? 2
                      : strcasecmp(justification, "Center") == 0 ? 0
                                                                 : 1;
    // The type picks the member of the value to read. Types outside the three branches get an
    // empty default rather than none.
    if (const GDBField* d = GDBGetFieldDefault(gdb, i)) {
      char text[64] = "";
      if (IsReal(r.type)) {
        snprintf(text, sizeof text, "%g", r.type == GDB_FIELD_FLOAT ? d->f : d->d);
        r.defaultValue = std::string(text);
      } else if (r.type == GDB_FIELD_STRING) {
        r.defaultValue = std::string(d->s ? d->s : "");
      } else if (r.type == GDB_FIELD_INTEGER) {
        snprintf(text, sizeof text, "%d", d->i);
        r.defaultValue = std::string(text);
      } else {
        r.defaultValue = std::string();
      }
    }
    if (const char* noData = GDBGetFieldNoDataValue(gdb, i)) {
      r.noData = std::string(noData);
      // A default equal to the no-data value is shown as the word: with both at "-9999" the box
      // reads "NoData", and on storing ApplyPropertiesToRecord turns the word back into the
      // no-data text.
      if (r.defaultValue && strcasecmp(r.defaultValue->c_str(), noData) == 0) r.defaultValue = std::string("NoData");
    }
    if (const char* conversion = GDBGetFieldConversionName(gdb, i)) {
      r.conversion = std::string(conversion);
      if (const char* value = GDBGetFieldMetadata(gdb, i, "ConversionValue")) r.factor = std::string(value);
    }
    if (const char* units = GDBGetFieldAngularUnits(gdb, i)) r.angular = std::string(units);
    r.readOnly = GDBIsFieldReadOnly(gdb, i);
    const char* scientific = GDBGetFieldScientificFormat(gdb, i);
    if (scientific && *scientific) {
      r.scientific = std::string(scientific);
    } else if (IsReal(r.type)) {
      // Without a stored setting, the last letter of the number format decides: "%12.4e" gives On,
      // "%g" Auto and "%10.3f" Off.
      const char* f = GDBGetFieldFormat(gdb, i);
      const char last = f && *f ? f[strlen(f) - 1] : '\0';
      r.scientific = std::string(last == 'E' || last == 'e' ? "On" : last == 'G' || last == 'g' ? "Auto" : "Off");
    } else if (r.type == GDB_FIELD_INTEGER) {
      r.scientific = std::string("Off");
    }
    records.push_back(r);
    ShowRowCells(i);
  }
  int column = 0, row = 0;
  table->GetFocusCell(&column, &row);
  // The focus row is brought into the range of the records, so an out-of-range focus still shows
  // the nearest field.
  if (!records.empty()) ShowRecordProperties(std::max(0, std::min(row, static_cast<int>(records.size()) - 1)), 0);
}

// The row's Shown box, name, description and System box.
void TDSelect::ShowRowCells(int row) {
  if (row < 0 || row >= static_cast<int>(records.size())) return;
  const Record& r = records[row];
  const XOMColor background = window->GetBackground(), grey(127, 127, 127), light(240, 240, 240);
  WUXImage* shown = Icon(r.hidden ? "as_ucksquare.bmp" : "as_cksquare.bmp", background);
  table->SetCellValues(-1, row, wuxImage, shown, wuxIsEditable, 1, wuxEnd);
  delete shown;
  // The System box can be clicked on a geometry field, to clear it, or on a plain floating point
  // field, to make it one, provided the layer can be edited and its kind has geometry fields. The
  // cell's editable flag carries the answer to TableClick and ToggleGeometryField, which test it
  // before they change anything.
  const int toggleable = (r.geometry || (!r.system && IsReal(r.type))) && layerKind != 3 && layerKind != 5 &&
                         editable && definitionsWritable;
  const int checked = r.system || r.geometry;
  WUXImage* box = toggleable ? Icon(checked ? "as_cksquare.bmp" : "as_ucksquare.bmp", r.isNew ? light : background)
                             : Icon(checked ? "as_ckgsquare.bmp" : "as_uckgsquare.bmp", grey);
  table->SetCellValues(2, row, wuxImage, box, wuxIsEditable, toggleable, wuxEnd);
  if (r.isNew) table->SetCellValues(2, row, wuxBackground, &light, wuxEnd);
  delete box;
  table->SetCellValues(0, row, wuxText, r.name.c_str(), wuxIsEditable, r.isNew, wuxEnd);
  table->SetCellValues(1, row, wuxText, r.description.c_str(), wuxIsEditable, r.isNew, wuxEnd);
}

std::string TDSelect::CellText(int column, int row) const {
  const char* t = static_cast<const char*>(table->GetCellValue(column, row, wuxText));
  return t ? t : "";
}

int TDSelect::FocusRow() const {
  int column = 0, row = 0;
  table->GetFocusCell(&column, &row);
  return row;
}

// The row and the other highlighted rows that have records.
std::vector<int> TDSelect::TakingPart(int row) {
  std::vector<int> rows;
  if (row >= 0 && row < static_cast<int>(records.size())) rows.push_back(row);
  int count = 0;
  int* lit = table->GetHighlightedRows(&count);
  for (int i = 0; i < count; ++i)
    if (lit[i] != row && lit[i] >= 0 && lit[i] < static_cast<int>(records.size()) && !records[lit[i]].deleted)
      rows.push_back(lit[i]);
  free(lit);
  return rows;
}

// Returns the number of the button pressed, with 1 for the first. Without a display nobody can
// answer and 1 is returned, so a question such as "Yes|No" then counts as agreed.
int TDSelect::Ask(int kind, const char* title, const std::string& text, const char* buttons) {
  return display ? display->PopupDialog(kind, title, text.c_str(), buttons, 1) : 1;
}

void TDSelect::Warn(const char* title, const std::string& text, const char* buttons) { Ask(3, title, text, buttons); }

void TDSelect::SetMenuText(WUXOptionMenu* menu, const char* text) {
  if (menu && menu->GetOptionItemIndex(text) >= 0) menu->SetText(text, 0);
}

// A menu's list with the "(Mixed)" entry added and shown, or without it.
void TDSelect::SetMixed(WUXOptionMenu* menu, const char* entries, int mixed) {
  SetList(menu, mixed ? std::string(entries) + "|" + kMixed : std::string(entries));
  if (mixed) menu->SetText(kMixed, 0);
}

// ---- names ----

std::string TDSelect::UniqueFieldName(const char* prefix, int forNewField) {
  const size_t length = strlen(prefix);
  int largest = -1, deletedCount = 0;
  for (const Record& r : records) {
    if (r.deleted) {
      ++deletedCount;
      continue;
    }
    if (strncasecmp(r.name.c_str(), prefix, length) != 0) continue;
    largest = std::max(largest, atoi(r.name.c_str() + length));
  }
  char name[256];
  if (largest >= 0) {
    snprintf(name, sizeof name, "%s%d", prefix, largest + 1);
    return name;
  }
  if (!forNewField) return prefix;
  const int n = table->GetRows() - deletedCount - 1;
  if (n == -1) return prefix;
  snprintf(name, sizeof name, "%s%d", prefix, n + 1);
  return name;
}

// Searches the layer's fields first and then the first count records, ignoring case. The layer
// part skips fields whose record is flagged as deleted, so their names can be used again, while
// the stored name of a renamed field stays taken until Commit. On a match found gets the index,
// which is the row as well.
int TDSelect::NameExists(const char* name, int count, int* found) {
  if (!name) return 0;
  const int fields = gdb ? GDBGetNumFields(gdb) : 0;
  for (int i = 0; i < fields; ++i) {
    const char* fieldName = GDBGetFieldName(gdb, i);
    if (fieldName && strcasecmp(fieldName, name) == 0 &&
        !(i < static_cast<int>(records.size()) && records[i].deleted)) {
      if (found) *found = i;
      return 1;
    }
  }
  for (int i = 0; i < count && i < static_cast<int>(records.size()); ++i)
    if (!records[i].deleted && Same(records[i].name, name)) {
      if (found) *found = i;
      return 1;
    }
  return 0;
}

int TDSelect::ValidateFieldName(const char* name) {
  const std::string n = name ? name : "";
  if (n.size() >= 65) {
    Warn("@@Warning", L("@TD_NumCharFN:You have to provide a field name that is between 1 and 64 characters long."),
         "Ok");
    return 0;
  }
  // The loop variable is unsigned because iscntrl and isspace are undefined for negative values,
  // which letters outside ASCII could give as plain char.
  for (unsigned char c : n)
    if (iscntrl(c) || isspace(c)) {
      Warn("@@Warning", L("@TD_ConCharFN:You can't have a field name that contains special characters."), "Ok");
      return 0;
    }
  for (const char* reserved : kReserved)
    if (Same(n, reserved)) {
      char text[1024];
      snprintf(text, sizeof text, "%s '%s'\n%s", L("@TD_GeoFN:You can't create a field named"), n.c_str(),
               L("@TD_ReservedFN1:because that is a reserved system field name."));
      Warn("@@Warning", text, "Ok");
      return 0;
    }
  // These names aren't refused outright: the user is asked, and Yes lets the name through.
  if (Same(n, "Length") || Same(n, "Area") || Same(n, "Perimeter")) {
    char text[2048];
    snprintf(text, sizeof text, "%s '%s'\n%s%s%s '%s' %s", L("@TD_GeoFN:You can't create a field named"), n.c_str(),
             L("@TD_GeoFN1:because that is a reserved system field name.\n"),
             L("@TD_GeoFN2:Would you like to Update System Fields,\n"), L("@TD_GeoFN3:which may create a "), n.c_str(),
             L("@TD_GeoFN4:field?"));
    return Ask(2, "@TDGeoFld:Geometry Field", text, "Yes|No") == 1;
  }
  return 1;
}

// Appends a record for a field the layer doesn't have yet; Commit adds it. StoreRow passes type 0
// and lets ApplyPropertiesToRecord fill the rest from the panel, while CreateGeometryFields passes
// a kind, which also asks Commit to update the system fields. The append may move the records, so
// no reference to a record should be held across a call.
void TDSelect::CreateRecord(const char* name, const char* description, int type, const char* geometry,
                            const char* conversion, int readOnly) {
  Record r;
  r.name = name ? name : "";
  r.description = description ? description : "";
  r.type = type;
  if (type == GDB_FIELD_STRING) r.size = 24;
  if (IsReal(type)) r.decimals = 8;
  r.readOnly = readOnly;
  r.justification = 2;
  if (IsReal(type)) r.scientific = std::string("Auto");
  if (type == GDB_FIELD_INTEGER) r.scientific = std::string("Off");
  r.angular = std::string("(None)");
  if (conversion) r.conversion = std::string(conversion);
  if (geometry) {
    r.geometry = std::string(geometry);
    geometryPending = 1;
  }
  r.isNew = 1;
  records.push_back(r);
}

// ---- rows ----

int TDSelect::SelectFieldRow(int row) {
  int count = 0;
  int* lit = table->GetHighlightedRows(&count);
  const int first = count > 0 ? lit[0] : -1;
  free(lit);
  int ok = 1;
  const int recordCount = static_cast<int>(records.size());
  if (first >= recordCount) {
    const std::string name = CellText(0, first);
    if (!name.empty() && !NameExists(name.c_str(), recordCount)) {
      ok = StoreRow(first);
      if (ok) ++numberOfRows;
    }
  } else if (first >= 0 && nameEdited) {
    ok = StoreRow(first);
    nameEdited = 0;
  }
  if (!ok) return 0;
  const std::string name = row >= 0 ? CellText(0, row) : std::string();
  if (name.empty()) {
    // CreateGeometryFields appends its record before AddNewRow adds the table row, so the record
    // has a name while the cell is still empty. Without this return the defaults of a text field
    // would be stored over the geometry field.
    if (row == static_cast<int>(records.size()) - 1 && row >= 0 && !records[row].name.empty()) return 1;
    // Order matters here: the defaults fill the name cell and the panel, and StoreRow then makes
    // the record from both.
    ApplyNewFieldDefaults(row, L("@@Text"));
    StoreRow(row);
    if (gdb && definitionsWritable) {
      SetList(typeMenu, kTypeEntries);
      typeMenu->SetText("@@Text", 0);
      UpdateSensitivity(L("@@Text"), row);
      ShowRecordProperties(row, 0);
    }
    return 1;
  }
  ShowRecordProperties(row, 1);
  return 1;
}

// Fills the row's cells and the panel but not the record; callers store the row afterwards. It
// serves both a fresh row and a new field whose type was just changed, and a name already typed is
// kept.
void TDSelect::ApplyNewFieldDefaults(int row, const char* typeText) {
  if (row < 0) return;
  if (CellText(0, row).empty())
    table->SetCellValues(0, row, wuxText, UniqueFieldName(L("@@Field"), 1).c_str(), wuxIsEditable, 1, wuxEnd);
  table->SetCellValues(1, row, wuxIsEditable, 1, wuxEnd);
  const int type = TypeOfLabel(typeText);
  defaultBox->SetText("NoData", 0);
  // Numbers use a value at the low end of their type's range as no data, for an integer the
  // smallest 32-bit value.
  noDataField->SetText(type == GDB_FIELD_STRING    ? "NoData"
                       : type == GDB_FIELD_INTEGER ? "-2147483648"
                       : type == GDB_FIELD_FLOAT   ? "-3.402823466e+38"
                                                   : "-1.7976931348623158e+308",
                       0);
  readOnlyMenu->SetText("@@No", 0);
  justificationMenu->SetText(type == GDB_FIELD_STRING ? "@@Left" : "@@Right", 0);
  // In the native format a text has no fixed size, so a word is shown; ApplyPropertiesToRecord
  // skips the size for that format and doesn't read the word as a number.
  sizeField->SetText(type == GDB_FIELD_STRING ? (format == GDB_FORMAT_NATIVE ? L("@@variable") : "24") : "", 0);
  decimalsField->SetText(IsReal(type) ? "3" : "", 0);
  if (type == GDB_FIELD_STRING) {
    // A text field has no number notation or angle. The blank is added to the lists so that it can
    // be shown, and ApplyPropertiesToRecord reads it back as no setting for the notation and as an
    // empty unit for the angle.
    SetList(scientificMenu, "@@Auto|@@Off|@@On| ");
    scientificMenu->SetText(" ", 0);
    SetList(angularMenu, "@@(None)|@@Radians|@@Degrees|@@Mils|@@Grads| ");
    angularMenu->SetText(" ", 0);
  } else {
    SetList(scientificMenu, "@@Auto|@@Off|@@On");
    scientificMenu->SetText(type == GDB_FIELD_INTEGER ? "@@Off" : "@@Auto", 0);
    SetList(angularMenu, "@@(None)|@@Radians|@@Degrees|@@Mils|@@Grads");
    angularMenu->SetText("@@(None)", 0);
  }
  conversionMenu->SetSelection(0, 0, 0);
  factorField->SetText("", 0);
  typeMenu->SetText(typeText, 0);
}

// Loads the panel from the row's record. With withHighlighted the other highlighted rows are
// compared with it, and a property in which one of them differs shows "(Mixed)". The sensitivity
// is worked out last, because it depends on the type and conversion just put into the menus.
void TDSelect::ShowRecordProperties(int row, int withHighlighted) {
  if (row < 0 || row >= static_cast<int>(records.size())) return;
  std::vector<int> rows = withHighlighted ? TakingPart(row) : std::vector<int>{row};
  const Record& r = records[row];
  // Compares one property of the rows with that of the main row; a single row can't differ from
  // itself, so nothing is mixed then.
  auto differ = [&](auto get) {
    for (int other : rows)
      if (get(records[other]) != get(r)) return true;
    return false;
  };
  // Data type.
  const bool mixedType = differ([](const Record& x) { return x.type; });
  std::string typeEntries = kTypeEntries;
  if (!mixedType && r.type == GDB_FIELD_COUNTED_INT) typeEntries += "|@@CountedInt";
  SetMixed(typeMenu, typeEntries.c_str(), mixedType);
  if (!mixedType) typeMenu->SetText(LabelOfType(r.type), 0);
  // Size and decimals.
  char number[32];
  snprintf(number, sizeof number, "%d", r.size);
  sizeField->SetText(format == GDB_FORMAT_NATIVE && r.type == GDB_FIELD_STRING ? L("@@variable")
                     : r.size == 0                                             ? ""
                                                                               : number,
                     0);
  snprintf(number, sizeof number, "%d", r.decimals);
  decimalsField->SetText(differ([](const Record& x) { return x.decimals; }) ? L(kMixed) : number, 0);
  defaultBox->SetText(
      differ([](const Record& x) { return Or(x.defaultValue); }) ? L(kMixed) : Or(r.defaultValue).c_str(), 0);
  noDataField->SetText(differ([](const Record& x) { return Or(x.noData); }) ? L(kMixed) : Or(r.noData).c_str(), 0);
  // System fields count as read only here, whatever their own flag says.
  const bool mixedReadOnly = differ([](const Record& x) { return x.readOnly || x.system; });
  SetMixed(readOnlyMenu, "@@No|@@Yes", mixedReadOnly);
  if (!mixedReadOnly) readOnlyMenu->SetText(!r.readOnly && !r.system ? "@@No" : "@@Yes", 0);
  readOnlyMenu->SetSensitive(editable && definitionsWritable);
  const bool mixedJust = differ([](const Record& x) { return x.justification; });
  SetMixed(justificationMenu, "@@Left|@@Center|@@Right|@@Full", mixedJust);
  if (!mixedJust)
    justificationMenu->SetText(r.justification == 0   ? "@@Center"
                               : r.justification == 2 ? "@@Right"
                               : r.justification == 9 ? "@@Full"
                                                      : "@@Left",
                               0);
  const bool plainType = IsReal(r.type) || r.type == GDB_FIELD_INTEGER;
  const bool mixedScientific = differ([](const Record& x) { return Or(x.scientific); });
  SetMixed(scientificMenu, plainType ? "@@Auto|@@Off|@@On" : "@@Auto|@@Off|@@On| ", mixedScientific);
  if (!mixedScientific) {
    const std::string s = r.scientific                  ? *r.scientific
                          : IsReal(r.type)              ? "Auto"
                          : r.type == GDB_FIELD_INTEGER ? "Off"
                                                        : "";
    scientificMenu->SetText(s == "On" ? "@@On" : s == "Off" ? "@@Off" : s == "Auto" ? "@@Auto" : " ", 0);
  }
  const bool mixedAngular = differ([](const Record& x) { return Or(x.angular); });
  SetMixed(angularMenu, "@@(None)|@@Radians|@@Degrees|@@Mils|@@Grads", mixedAngular);
  if (!mixedAngular) {
    // None is selected first, so a record without a unit, or with one the list doesn't know,
    // doesn't keep the unit of the row shown before.
    angularMenu->SetSelection(0, 0, 0);
    if (r.angular) angularMenu->SetText(("@@" + *r.angular).c_str(), 0);
  }
  // Conversion and factor.
  std::vector<std::string> entries;
  for (const Conversion& c : kConversions) entries.push_back(c.entry);
  // Name and factor are compared together, so two custom conversions with factors 2 and 3 count as
  // mixed although both are named "(Custom)".
  const bool mixedConversion = differ([](const Record& x) { return Or(x.conversion) + "|" + Or(x.factor); });
  SetMixed(conversionMenu, Join(entries).c_str(), mixedConversion);
  if (mixedConversion) {
    factorField->SetText(L(kMixed), 0);
  } else {
    conversionMenu->SetSelection(0, 0, 0);
    // Finds the entry by its English name; a name that isn't in the table leaves the menu at none.
    for (int e = 1; e < kConversionCount && r.conversion; ++e)
      if (Same(*r.conversion, kConversions[e].english)) conversionMenu->SetSelection(e, 0, 0);
    factorField->SetText(Or(r.factor).c_str(), 0);
  }
  const bool custom = !mixedConversion && conversionMenu->GetSelection() == 1;
  factorField->SetSensitive(custom);
  factorField->SetEditable(custom);
  factorLabel->SetSensitive(custom);
  ShowGeometry(rows);
  addButton->SetSensitive(editable);
  bool anySystem = false;
  // One system or geometry field among the rows is enough to switch off removal for the whole
  // selection.
  for (int other : rows) anySystem = anySystem || records[other].system || records[other].geometry;
  removeButton->SetSensitive(gdb && editable && !anySystem);
  if (gdb && definitionsWritable) UpdateSensitivity(typeMenu->GetText(), row);
}

// Decides from the shown type and the rows taking part which controls can be used. The type needs
// rows that are all new, the size needs that too as well as a text type and a format other than
// the native one, and a counted integer among the rows locks everything but the type. System and
// geometry fields also lock the default, no-data, read-only, angle and conversion controls.
void TDSelect::UpdateSensitivity(const char* typeText, int row) {
  std::vector<int> rows = TakingPart(row);
  bool allNew = !rows.empty(), anySystem = false, noCounted = true;
  std::vector<int> types;
  for (int r : rows) {
    const Record& rec = records[r];
    allNew = allNew && rec.isNew;
    anySystem = anySystem || rec.system || rec.geometry;
    noCounted = noCounted && rec.type != GDB_FIELD_COUNTED_INT;
    types.push_back(rec.type);
  }
  if (rows.empty()) allNew = true;
  const int shownType = TypeOfLabel(typeText);
  const bool real = shownType == GDB_FIELD_FLOAT || shownType == GDB_FIELD_DOUBLE;
  typeMenu->SetSensitive(allNew);
  defaultBox->SetSensitive(noCounted && !anySystem);
  // The suggestions common to the types involved.
  bool anyText = shownType == GDB_FIELD_STRING, anyNumber = shownType && shownType != GDB_FIELD_STRING;
  for (int t : types) {
    anyText = anyText || t == GDB_FIELD_STRING;
    anyNumber = anyNumber || (t != GDB_FIELD_STRING && t != GDB_FIELD_COUNTED_INT);
  }
  // The empty string is suggested when text fields alone are involved; a text and an integer
  // together get the suggestions for numbers.
  currentDefaults = anyText && !anyNumber ? textDefaults : numberDefaults;
  noDataField->SetSensitive(!anySystem && noCounted);
  noDataField->SetEditable(!anySystem && noCounted);
  readOnlyMenu->SetSensitive(!anySystem && noCounted);
  justificationMenu->SetSensitive(noCounted);
  const bool sizeOn = shownType == GDB_FIELD_STRING && allNew && format != GDB_FORMAT_NATIVE && noCounted;
  sizeField->SetSensitive(sizeOn);
  sizeField->SetEditable(sizeOn);
  decimalsField->SetSensitive(real && noCounted);
  decimalsField->SetEditable(real && noCounted);
  scientificMenu->SetSensitive((real || shownType == GDB_FIELD_INTEGER) && noCounted);
  const bool units = !anySystem && (real || shownType == GDB_FIELD_INTEGER) && noCounted;
  angularMenu->SetSensitive(units);
  conversionMenu->SetSensitive(units);
  // The factor is typed only for a custom conversion, which the conversion
  // menu turns on.
  if (conversionMenu->GetSelection() != 1) {
    factorField->SetSensitive(0);
    factorField->SetEditable(0);
  }
}

// The table grows first, since SelectFieldRow reads the name cell of the new row and makes the
// record with the same index. Used for the plus button and for geometry fields, whose record
// already exists at that point.
void TDSelect::AddNewRow() {
  const int row = table->GetRows();
  currentRow = row;
  table->SetSize(3, row + 1);
  SelectFieldRow(row);
  table->MakeCellVisible(0, row);
  table->SetFocusRect(0, row);
  table->SetHighlight(-1, row, 1, 1, 0, 1);
  if (row < static_cast<int>(records.size())) {
    records[row].isNew = 1;
    ShowRowCells(row);
    // The row was selected before it counted as new: a new text field's
    // size is the user's to type.
    if (gdb && definitionsWritable) UpdateSensitivity(typeMenu->GetText(), row);
  }
  typeMenu->SetSensitive(1);
  table->Draw(1);
  table->EditNewCell(0, row);
}

// Flags the records and hides their rows without erasing either, so that record, field and row
// keep the same index until Commit does the deletion.
void TDSelect::RemoveRows() {
  int count = 0;
  int* lit = table->GetHighlightedRows(&count);
  int last = -1;
  for (int i = 0; i < count; ++i) {
    const int row = lit[i];
    if (row < static_cast<int>(records.size())) records[row].deleted = 1;
    table->SetRowVisible(row, 0);
    last = std::max(last, row);
  }
  free(lit);
  if (last < 0) return;
  // The selection moves to the next visible row below, or else above: removing rows 3 and 4 of 0
  // to 4 finds nothing below, passes over the hidden 3 and takes 2. Row 0 is the last resort.
  int next = -1;
  for (int r = last + 1; r < table->GetRows() && next == -1; ++r)
    if (table->IsRowVisible(r)) next = r;
  for (int r = last - 1; r >= 1 && next == -1; --r)
    if (table->IsRowVisible(r)) next = r;
  if (next == -1) next = 0;
  table->RemoveHighlight(-1, 0, 1, table->GetRows(), 0);
  table->SetHighlight(-1, next, 1, 1, 0, 1);
  table->SetFocusRect(0, next);
  table->MakeCellVisible(0, next);
  currentRow = next;
  SelectFieldRow(next);
  table->Draw(1);
}

void TDSelect::TableClick(int column, int row, int control) {
  if (row < 0 || row >= table->GetRows()) return;
  // With control held the highlighting is left as it stands, and the last highlighted row becomes
  // the one shown; if nothing is highlighted, the clicked row is.
  if (control) {
    int count = 0;
    int* lit = table->GetHighlightedRows(&count);
    if (count > 0)
      row = lit[count - 1];
    else
      table->SetHighlight(-1, row, 1, 1, 0, 0);
    free(lit);
  } else {
    table->SetHighlight(-1, row, 1, 1, 0, 1);
  }
  // If the earlier row couldn't be stored, currentRow stays on it, so later changes in the panel
  // don't go to the clicked row.
  if (!SelectFieldRow(row)) return;
  currentRow = row;
  table->SetFocusRect(std::max(0, column), row);
  if (row >= static_cast<int>(records.size())) return;
  // Taken after SelectFieldRow, which may append a record; a reference from before might not
  // survive that.
  Record& r = records[row];
  if (column == -1) {
    // The change stays in the record until Commit, which then shows or hides the column in the
    // spreadsheet.
    r.hidden = !r.hidden;
    r.modified = 1;
    ShowRowCells(row);
  } else if (column == 2 && table->GetCellValue(2, row, wuxIsEditable)) {
    ToggleGeometryField(row);
    SelectFieldRow(row);
  }
  table->Draw(1);
}

// Handles an edited cell. A name that another row has, or that fails the checks, is put back to
// the record's name, or to nothing for a row without a record. A change in another column skips
// the name checks.
void TDSelect::NameChanged(int column, int row) {
  const std::string name = CellText(0, row);
  const int recordCount = static_cast<int>(records.size());
  const std::string previous = row < recordCount ? records[row].name : std::string();
  int found = -1;
  if (!name.empty() && NameExists(name.c_str(), recordCount, &found) && found != row) {
    char text[512];
    snprintf(text, sizeof text, "%s '%s'.", L("@TD_UnUniqueFN:You already have a field named"), name.c_str());
    Warn("@@Warning", text, "Ok");
    table->SetCellValues(0, row, wuxText, previous.c_str(), wuxEnd);
    return;
  }
  if (column != 0 || ValidateFieldName(name.c_str())) {
    if (row >= recordCount) {
      if (row == table->GetRows() - 1 && !name.empty()) {
        // Naming the last row adds an empty row below it, ready for another field, and sends the
        // focus on to the type.
        table->SetSize(3, table->GetRows() + 1);
        typeMenu->SetFocus();
      }
      if (name.empty()) return;
    }
    StoreRowIfValid(row);
    // For a field that is already in the layer, StoreRowIfValid just marks the row as changed, so
    // the new name is copied here.
    if (row < static_cast<int>(records.size()) && !Same(records[row].name, name.c_str())) records[row].name = name;
    return;
  }
  table->SetCellValues(0, row, wuxText, previous.c_str(), wuxEnd);
}

// ---- storing and checking ----

int TDSelect::IsEntryValid(WUXElement* element) const {
  return element && element->IsSensitive() && strcmp(TextOf(element), L(kMixed)) != 0;
}

void TDSelect::PropertyChanged(WUXElement* source) {
  // A value change counts for the current row alone while the table's focus is on it; otherwise
  // the panel may show another row than the one that would be written.
  if (currentRow < 0 || currentRow != FocusRow()) return;
  ApplyPropertiesToRecord(currentRow, source);
  for (int other : TakingPart(currentRow))
    if (other != currentRow) ApplyPropertiesToRecord(other, source);
}

// Copies the panel into one record, in numbered steps whose order matters: the type comes first
// because the checks and fallbacks use it, and the old conversion is read before step 12 replaces
// it. A null source means a full store, which reads the controls even when they are off or mixed;
// otherwise a control must pass IsEntryValid. The record ends up marked as changed in either case.
void TDSelect::ApplyPropertiesToRecord(int row, WUXElement* source) {
  if (row < 0 || row >= static_cast<int>(records.size())) return;
  Record& r = records[row];
  const bool full = source == nullptr;
  auto take = [&](WUXElement* e) { return full || IsEntryValid(e); };
  // 1. Field size.
  if (take(sizeField) && *TextOf(sizeField) && format != GDB_FORMAT_NATIVE) {
    const int typed = atoi(TextOf(sizeField));
    // A size of 0, a negative one or a text that isn't a number becomes 1.
    r.size = typed > 0 ? typed : 1;
  }
  // 2. Data type.
  std::vector<int> involved;
  if (full || typeMenu->IsSensitive()) {
    const int type = TypeOfLabel(typeMenu->GetText());
    if (type) {
      r.type = type;
      involved.push_back(type);
    } else {
      // The menu shows no single type, so the record keeps its own and the types of the rows
      // taking part are gathered for the checks and fallbacks below.
      for (int other : TakingPart(row)) involved.push_back(records[other].type);
    }
  }
  auto involves = [&](int t) { return std::find(involved.begin(), involved.end(), t) != involved.end(); };
  const bool numeric = involves(GDB_FIELD_INTEGER) || involves(GDB_FIELD_FLOAT) || involves(GDB_FIELD_DOUBLE);
  // 3. An empty default of a number is the no-data value.
  if (!*TextOf(defaultBox) && numeric) defaultBox->SetText("NoData", 0);
  const int mixedTypes = involved.size() > 1;
  const int layerField = row < (gdb ? GDBGetNumFields(gdb) : 0) && !r.isNew;
  // A field in the layer is checked with type 0; a new one isn't in the layer yet, so its type is
  // passed along.
  const int checkType = layerField ? 0 : r.type;
  // 4. Default value.
  if (full || (defaultBox->IsSensitive() && noDataField->IsSensitive())) {
    const std::string shown = TextOf(defaultBox);
    if (shown == "NoData") {
      // The word isn't stored as such: the record gets the text of the no-data field, and quotes
      // alone become the empty string.
      r.defaultValue = Unquoted(TextOf(noDataField));
    } else if (take(defaultBox)) {
      const std::string value = Unquoted(shown);
      const char* message = nullptr;
      if (gdb && !value.empty() && !GDBValidateNewValue(gdb, row, value.c_str(), &message, checkType)) {
        Ask(3, "@TDInvalidDefaultValue:Invalid Default Value", L(message ? message : ""), "@@OK");
        // A refused value is cleared from the box, and the record keeps the default it had.
        defaultBox->SetText("", 0);
      } else {
        r.defaultValue = value;
      }
    }
    // A newly typed default joins the suggestions, unless the rows have several types or it is
    // already there.
    if (take(defaultBox) && !mixedTypes && !shown.empty() &&
        std::find(currentDefaults.begin(), currentDefaults.end(), shown) == currentDefaults.end())
      currentDefaults.push_back(shown);
  }
  // 5. Decimal places.
  if (take(decimalsField)) r.decimals = atoi(TextOf(decimalsField));
  // 6. No-data value.
  if (take(noDataField)) {
    r.noData.reset();
    const std::string typed = TextOf(noDataField);
    bool accepted = false;
    if (!typed.empty()) {
      const std::string value = Unquoted(typed);
      const char* message = nullptr;
      if (!gdb || value.empty() || GDBValidateNewValue(gdb, row, value.c_str(), &message, checkType)) {
        r.noData = value;
        accepted = true;
      } else {
        Ask(3, "@TDInvalidNoDataValue:Invalid NoData Value", L(message ? message : ""), "@@OK");
      }
    }
    // An empty or refused entry falls back to a value for the type, and the control shows it: for
    // an integer "-2147483648". With several types involved the first match counts, text before
    // integer before float before double.
    if (!accepted) {
      const char* fallback = involves(GDB_FIELD_STRING)    ? "NoData"
                             : involves(GDB_FIELD_INTEGER) ? "-2147483648"
                             : involves(GDB_FIELD_FLOAT)   ? "-3.402823466e+38"
                             : involves(GDB_FIELD_DOUBLE)  ? "-1.7976931348623158e+308"
                                                           : nullptr;
      if (fallback) {
        r.noData = std::string(fallback);
        noDataField->SetText(fallback, 0);
      }
    }
  }
  // 7 to 9.
  if (take(readOnlyMenu)) r.readOnly = Is(readOnlyMenu->GetText(), "@@Yes");
  if (take(justificationMenu)) {
    const char* j = justificationMenu->GetText();
    r.justification = Is(j, "@@Right") ? 2 : Is(j, "@@Full") ? 9 : Is(j, "@@Center") ? 0 : 1;
  }
  if (take(scientificMenu)) {
    const char* s = scientificMenu->GetText();
    r.scientific = Is(s, "@@On") ? Text("On") : Is(s, "@@Off") ? Text("Off") : Is(s, "@@Auto") ? Text("Auto") : Text();
  }
  // 10. The angular units a conversion implies.
  Text implied;
  if (r.conversion && Same(*r.conversion, L("@Rad2Deg:rad to deg"))) implied = std::string("Radians");
  if (r.conversion && Same(*r.conversion, L("@Deg2Rad:deg to rad"))) implied = std::string("Degrees");
  // 11. Angular units.
  if (take(angularMenu)) {
    const char* a = angularMenu->GetText();
    r.angular = Is(a, "@@Radians")                                         ? Text("Radians")
                : Is(a, "@@Degrees")                                       ? Text("Degrees")
                : Is(a, "@@Mils")                                          ? Text("Mils")
                : Is(a, "@@Grads")                                         ? Text("Grads")
                : (!a || !*a || strcmp(a, " ") == 0) && !Is(a, "@@(None)") ? Text(std::string())
                                                                           : Text();
  }
  // 12. Conversion.
  if (r.geometry) {
    if ((full || geomUnitsMenu->IsSensitive()) && geomUnitsMenu->GetText() && *geomUnitsMenu->GetText() &&
        strcmp(geomUnitsMenu->GetText(), " ") != 0)
      if (const char* english = CONGetEnglishUnitName(geomUnitsMenu->GetText())) r.conversion = std::string(english);
  } else if (take(factorField) || take(conversionMenu)) {
    int choice = 0;
    // Typing a factor decides the conversion by itself: a number other than 0 means custom, while
    // an empty text, 0 or plain letters mean none.
    if (source == factorField) {
      const std::string typed = TextOf(factorField);
      choice = !typed.empty() && atof(typed.c_str()) != 0 ? 1 : 0;
      if (choice == 0) conversionMenu->SetSelection(0, 0, 0);
    } else {
      choice = std::max(0, conversionMenu->GetSelection());
      // The "(Mixed)" entry comes after the 16 entries of the table, so its index 16 counts as
      // none here.
      if (choice >= kConversionCount) choice = 0;
    }
    const bool custom = choice == 1;
    factorField->SetSensitive(custom);
    factorField->SetEditable(custom);
    factorLabel->SetSensitive(custom);
    // Choosing custom starts with an empty factor, or the one from the conversion chosen before
    // would look like the user's own.
    if (custom && source == conversionMenu) factorField->SetText("", 0);
    if (choice == 0) {
      r.conversion.reset();
      r.factor.reset();
      factorField->SetText("", 0);
      if (implied) {
        r.angular = implied;
        angularMenu->SetText(("@@" + *implied).c_str(), 0);
      }
    } else if (custom) {
      r.conversion = std::string("(Custom)");
      const std::string typed = TextOf(factorField);
      // Until a usable factor is typed, the record keeps the factor it had.
      if (!typed.empty() && atof(typed.c_str()) != 0) r.factor = typed;
      r.modified = 1;
      return;
    } else {
      // These two conversions also change the unit of the angle, since the converted numbers are
      // then degrees or radians.
      if (choice == 2) {
        r.angular = std::string("Degrees");
        angularMenu->SetText("@@Degrees", 0);
      } else if (choice == 3) {
        r.angular = std::string("Radians");
        angularMenu->SetText("@@Radians", 0);
      }
      r.conversion = std::string(kConversions[choice].english);
      char text[32];
      // Kept with six significant digits: the factor for metres to feet, 3.280839895013123,
      // becomes "3.28084".
      snprintf(text, sizeof text, "%.6g", kConversions[choice].factor);
      factorField->SetText(text, 0);
      r.factor = std::string(text);
    }
  }
  r.modified = 1;
}

// Writes the row's cells and the panel into its record and creates the record if there is none.
// The panel must therefore be showing this row. A failed check is reported to the user and returns
// 0 with the record untouched. An empty description takes the name.
int TDSelect::StoreRow(int row) {
  if (row < 0 || !ValidateRow(row, 1)) return 0;
  const std::string name = CellText(0, row);
  const char* description = static_cast<const char*>(table->GetCellValue(1, row, wuxText));
  const std::string desc = description && *description ? description : name;
  if (row < static_cast<int>(records.size())) {
    records[row].name = name;
    records[row].description = desc;
  } else {
    CreateRecord(name.c_str(), desc.c_str(), 0, nullptr, nullptr, 0);
  }
  // A new record lands at the end of the list, which may be below the row's own number, hence the
  // smaller of the two.
  ApplyPropertiesToRecord(std::min(row, static_cast<int>(records.size()) - 1), nullptr);
  return 1;
}

// The quiet variant used while the user is still typing: failures show no message. A new field is
// stored at once, but a field of the layer is just marked, and nameEdited makes SelectFieldRow or
// Commit do the storing later.
int TDSelect::StoreRowIfValid(int row) {
  if (row < static_cast<int>(records.size()) && !records[row].isNew) {
    if (!ValidateRow(row, 0)) return 0;
    records[row].modified = 1;
    nameEdited = 1;
    return 1;
  }
  return ValidateRow(row, 0) ? StoreRow(row) : 0;
}

// Checks the row's description and what the panel shows at the moment, not the record. The first
// failure found is the one reported, and report at 0 keeps it silent. The numbers in the default
// and no-data fields must read completely, so "1.5abc" fails.
int TDSelect::ValidateRow(int row, int report) {
  const char* failure = nullptr;
  const char* description = static_cast<const char*>(table->GetCellValue(1, row, wuxText));
  const char* shown = typeMenu->GetText();
  if (description && strlen(description) > 256) {
    failure = "@TDInvalidFieldDescription:Field description is too long.";
  } else if (Is(shown, "@@Text") && !*TextOf(sizeField)) {
    failure = "@TDInvalidTextFieldSize:Field size cannot be empty for a text field.";
  } else if ((Is(shown, "@@Float") || Is(shown, "@@Double")) && !*TextOf(decimalsField)) {
    failure = "@TDInvalidFloatingFieldDecimals:Floating point fields cannot have an empty decimal place value.";
  } else if (Is(shown, "@@Float") || Is(shown, "@@Double") || Is(shown, "@@Integer")) {
    if (!ReadsCompletely(TextOf(defaultBox)))
      failure = "@TDTooLongDefaultValue:Too many digits in default value.";
    else if (!ReadsCompletely(TextOf(noDataField)))
      failure = "@TDInvalidNoDataValueDigits:Too many digits in NoData value.";
  }
  if (!failure) return 1;
  if (report) {
    char text[1024];
    snprintf(text, sizeof text,
             L("@TDMissingOrInvalidInputArg:Missing or invalid input (%s). Please check all the parameters."),
             L(failure));
    Warn("@@Warning", text, "@@OK");
  }
  return 0;
}

// ---- commit ----

namespace {

// Turns the default's text into the member that fits the type. A text value is a copy made with
// strdup, so each result goes to GDBFieldFree with the same type. Text that isn't a number gives
// 0.
GDBField ConvertDefault(const TDSelect::Record& r) {
  GDBField value{};
  const std::string text = Or(r.defaultValue);
  switch (r.type) {
    case GDB_FIELD_FLOAT:
      value.f = static_cast<float>(atof(text.c_str()));
      break;
    case GDB_FIELD_DOUBLE:
      value.d = atof(text.c_str());
      break;
    case GDB_FIELD_STRING:
      value.s = strdup(Unquoted(text).c_str());
      break;
    case GDB_FIELD_INTEGER:
      value.i = atoi(text.c_str());
      break;
    default:
      break;
  }
  return value;
}

}  // namespace

// Writes the records to the layer: the row in progress is stored, the user is asked, fields are
// changed and added, then deleted, and last the records, the table and the spreadsheet are brought
// in line. Returns 0 when there is nothing to write, a row fails its check or the user says no;
// the OK button then leaves the dialog open.
int TDSelect::Commit() {
  if (records.empty() || !gdb) return 0;
  const int focus = FocusRow();
  const int recordCount = static_cast<int>(records.size());
  if (focus >= 0) {
    const std::string name = CellText(0, focus);
    if (focus >= recordCount && !name.empty() && !NameExists(name.c_str(), recordCount)) {
      if (!StoreRow(focus)) return 0;
    } else if (focus < fieldsAtOpening && focus < recordCount && !records[focus].modified && nameEdited) {
      if (!StoreRow(focus)) return 0;
    }
  }
  const int fields = GDBGetNumFields(gdb);
  int deletions = 0, additions = 0;
  for (const Record& r : records) {
    // A row that was added and removed again before the commit counts on neither side.
    if (!r.isNew && r.deleted) ++deletions;
    if (r.isNew && !r.deleted && !r.name.empty()) ++additions;
  }
  if (deletions || additions) {
    char text[1024];
    snprintf(text, sizeof text, "%s %d %s %s",
             L(deletions ? "@DeleteFieldsQuestion:Are you sure you want to delete"
                         : "@AddFieldsQuestion:Are you sure you want to add"),
             deletions ? deletions : additions, L("@field(s):field(s)?"),
             L(deletions ? "@DeleteFieldsQuestionPart3:(Deleting a field causes the layer to be saved immediately.)"
                         : "@AddFieldsQuestionPart3:(Adding a field causes the layer to be saved immediately.)"));
    if (Ask(2, "@@Question", text, "@@Ok|@@No") != 1) return 0;
  }
  auto* ss = dynamic_cast<YXTSSWindow*>(owner);
  YXTGDBTableSS* grid = ss && ss->GetSpreadSheet() ? ss->GetSpreadSheet()->GetTable() : nullptr;
  // Without a spreadsheet window as owner the value is 1, though it goes unused because there is
  // no grid then.
  const int layout = ss ? ss->IsTableDisplay() : 1;
  int written = 0, failed = 0;
  // Fields are changed and added before any is deleted, because a deletion would shift the field
  // indexes that i stands for.
  for (int i = 0; i < static_cast<int>(records.size()); ++i) {
    Record& r = records[i];
    if (!r.isNew && !r.deleted && r.modified && i < fields) {
      GDBSetFieldName(gdb, i, r.name.c_str());
      if (r.defaultValue) {
        GDBField value = ConvertDefault(r);
        GDBSetDefault(gdb, i, &value);
        GDBFieldFree(r.type, &value);
      }
      if (grid) {
        // Done before WriteFieldProperties, which stores the new hidden flag: the comparison needs
        // the old one to see what changed.
        if (GDBIsFieldHidden(gdb, i) && !r.hidden) grid->ShowRowOrColumn(i + 1, layout);
        if (!GDBIsFieldHidden(gdb, i) && r.hidden) grid->HideRowOrColumn(i + 1, layout);
      }
      WriteFieldProperties(i, i);
      r.modified = 0;
      written = 1;
    } else if (r.isNew && !r.deleted && !r.name.empty()) {
      GDBField value = ConvertDefault(r);
      // The size and decimals go with the field, so that a file laid out
      // from the definitions gets them.
      const std::string format = GDBGenFieldFormat(r.type, r.size, r.decimals, r.justification == 2);
      const int added = GDBAddField(gdb, r.name.c_str(), r.type, r.defaultValue ? &value : nullptr, format.c_str());
      GDBFieldFree(r.type, &value);
      if (added == -1) {
        // The record stays marked as new, so the next commit tries it again.
        ++failed;
        continue;
      }
      r.isNew = 0;
      // The record's place and the field's index can differ here, as earlier rows may have been
      // removed or have failed.
      WriteFieldProperties(i, added);
      written = 1;
    }
  }
  if (failed) {
    char text[256];
    snprintf(text, sizeof text, L("@TDWarning-FieldsNotAdded:Unable to add %d field(s)"), failed);
    Warn("@@Warning", text, "@@OK");
  }
  int deleted = 0;
  // Deletes by name, since each deletion moves the indexes of the fields behind it.
  for (int i = 0; i < static_cast<int>(records.size()); ++i)
    if (!records[i].isNew && records[i].deleted) deleted += GDBDeleteField(gdb, records[i].name.c_str()) >= 0;
  if (format == GDB_FORMAT_NATIVE && (additions || deletions)) {
    GDBGetShapeRef(gdb, GDBGetFirst(gdb));
    IDBSyncVectorLayer(gdb);
  }
  // Runs backwards so that erasing one entry leaves the indexes still to come unchanged: with 1
  // and 3 deleted, 3 goes first and 1 keeps its place. A new record that was removed never had a
  // spreadsheet column, so just its row goes.
  for (int i = static_cast<int>(records.size()) - 1; i >= 0; --i) {
    if (!records[i].deleted) continue;
    if (i < table->GetRows()) table->DeleteRow(i);
    if (!records[i].isNew && grid && i + 1 < grid->GetColumns()) grid->DeleteColumn(i + 1);
    records.erase(records.begin() + i);
    written = 1;
  }
  numberOfRows = static_cast<int>(records.size());
  // Set when a field was given a geometry role; the values of such fields are computed here, after
  // the fields exist in the layer.
  if (geometryPending) {
    if (rasterChannel == -1) {
      GDBUpdateSystemFields(gdb);
    } else if (layerKind == 5 || layerKind == 7) {
      GDBUpdateRasterSystemFields(GDBLayer2fp(gdb), 2, rasterChannel);
    }
    geometryPending = 0;
  }
  (void)deleted;
  if (written || failed) {
    if (mapLayer) mapLayer->SendEvent(new LYRAttributeChangedEvent(mapLayer));
    if (ss) {
      ss->UpdateMenus();
      if (ss->GetSpreadSheet()) ss->GetSpreadSheet()->UpdateStatusBar();
    }
    if (grid) {
      grid->ResizeToLayer();
      grid->Draw(1);
    }
  }
  table->Draw(1);
  return 1;
}

// Copies record index to field f. The two are the same for a field already in the layer but may
// differ for one just added. Properties that are unset are passed on as null.
void TDSelect::WriteFieldProperties(int index, int f) {
  if (!gdb || index < 0 || index >= static_cast<int>(records.size())) return;
  const Record& r = records[index];
  GDBSetFieldDesc(gdb, f, r.description.c_str());
  GDBSetFieldFormat(gdb, f, GDBGenFieldFormat(r.type, r.size, r.decimals, r.justification == 2));
  GDBSetFieldNoDataValue(gdb, f, r.noData ? r.noData->c_str() : nullptr);
  GDBSetFieldReadOnly(gdb, f, r.readOnly);
  GDBSetFieldHidden(gdb, f, r.hidden);
  GDBSetFieldJustification(gdb, f,
                           r.justification == 0   ? "Center"
                           : r.justification == 2 ? "Right"
                           : r.justification == 9 ? "Full"
                                                  : "Left");
  // The role is cleared first, so a field whose System box was unchecked loses it and one whose
  // kind changed doesn't keep both.
  GDBUnSetGeometryFields(gdb, r.name.c_str());
  if (r.geometry) {
    if (*r.geometry == "Length") GDBSetLengthField(gdb, r.name.c_str());
    if (*r.geometry == "Perimeter") GDBSetPerimeterField(gdb, r.name.c_str());
    if (*r.geometry == "Area") GDBSetAreaField(gdb, r.name.c_str());
    // Here the conversion name is the display unit, so no factor goes with it.
    GDBSetFieldConversionName(gdb, f, r.conversion ? r.conversion->c_str() : nullptr);
  } else if (r.conversion && *r.conversion != "(None)") {
    GDBSetFieldConversionName(gdb, f, r.conversion->c_str());
    GDBSetFieldConversionValue(gdb, f, r.factor ? r.factor->c_str() : nullptr);
  } else if (GDBGetFieldConversionName(gdb, f)) {
    GDBSetFieldConversionName(gdb, f, nullptr);
    GDBSetFieldConversionValue(gdb, f, nullptr);
  }
  GDBSetFieldScientificFormat(gdb, f, r.scientific ? r.scientific->c_str() : nullptr);
  GDBSetFieldAngularUnits(gdb, f, r.angular ? r.angular->c_str() : nullptr);
  if (r.angular && !r.angular->empty() && !Same(*r.angular, L("@@(None)")) && *r.angular != "(None)") {
    GDBSetAngleField(gdb, r.name.empty() ? nullptr : r.name.c_str());
    // The position is the number passed on: radians 0, degrees 1, grads 2, mils 3. The menu lists
    // mils before grads, so its index can't be used here.
    const char* const units[] = {"@@Radians", "@@Degrees", "@@Grads", "@@Mils"};
    for (int u = 0; u < 4; ++u)
      if (Same(*r.angular, L(units[u]))) GDBSetAngleUnit(gdb, u);
  }
}

// ---- geometry fields ----

std::vector<std::string> TDSelect::GeometryKindsForLayer(int kind) {
  switch (kind) {
    case 1:
    case 6:
      return {"@@Length"};
    case 2:
    case 4:
      return {"@@Perimeter", "@@Area"};
    case 3:
    case 5:
      return {};
    default:
      return {"@@Length", "@@Perimeter", "@@Area"};
  }
}

// Returns the name of the field that has the role. Callers use it mainly to ask whether the role
// is taken, so they test whether there is a result, not its text.
TDSelect::Text TDSelect::FindGeometryRecord(const char* kind) const {
  for (const Record& r : records)
    if (r.geometry && *r.geometry == kind) return r.name;
  return Text();
}

// Picks the first role of the layer's kind that no record has: with a length already there, a
// layer of kind 0 offers the perimeter next. If none is free, the user is told and the result is
// unset, which makes ToggleGeometryField leave the row alone.
TDSelect::Text TDSelect::GetFirstAvailableField() {
  DebugOver(2, "<TDSelect::GetFirstAvailableField>");
  Text answer;
  auto freeKind = [&](const char* kind) { return !FindGeometryRecord(kind) ? Text(kind) : Text(); };
  switch (layerKind) {
    case 1:
    case 6:
      answer = freeKind("Length");
      break;
    case 2:
    case 4:
      answer = freeKind("Perimeter");
      if (!answer) answer = freeKind("Area");
      break;
    case 3:
    case 5:
      break;
    default:
      for (const char* kind : {"Length", "Perimeter", "Area"})
        if (!answer) answer = freeKind(kind);
      break;
  }
  if (!answer)
    Ask(4, "@TerravaneCentrix:Terravane Centrix",
        L("@TooManySystemField: Too many System fields are selected. To select this field, you must first clear the "
          "checkmark from another field."),
        "@@OK");
  return answer;
}

void TDSelect::SetTypeMenuForLayer() {
  std::vector<std::string> kinds = GeometryKindsForLayer(layerKind);
  SetList(geomTypeMenu, kinds.empty() ? std::string(" ") : Join(kinds));
}

// An area is measured in square units and the other kinds in linear ones, so the list has to be
// rebuilt whenever the kind changes.
void TDSelect::FillUnitsFor(const char* kindLabel) {
  std::vector<std::string> units =
      Is(kindLabel, "@@Area") ? Owned(CONGetAreaConversionNLSNames()) : Owned(CONGetLinearConversionNLSNames());
  if (layerKind == 3 || layerKind == 5) units.clear();
  SetList(geomUnitsMenu, units.empty() ? std::string(" ") : Join(units));
}

// Clearing the box takes away the role, the unit and the read-only flag; setting it gives the
// field the first free role, the unit the menu then shows, and a default and no-data value of 0.0.
// The layer itself changes at Commit.
void TDSelect::ToggleGeometryField(int row) {
  if (row < 0 || row >= static_cast<int>(records.size()) || !table->GetCellValue(2, row, wuxIsEditable)) return;
  Record& r = records[row];
  if (r.geometry) {
    r.geometry.reset();
    r.conversion.reset();
    r.readOnly = 0;
    r.system = 0;
  } else {
    Text kind = GetFirstAvailableField();
    if (!kind) return;
    r.geometry = kind;
    const char* label = GeometryLabel(*kind);
    // While a plain field is shown the type menu holds a blank alone, so the kinds are filled in
    // before the label can be selected.
    if (geomTypeMenu->GetOptionItemIndex(label) < 0) SetTypeMenuForLayer();
    geomTypeMenu->SetText(label, 0);
    FillUnitsFor(label);
    const char* unit = geomUnitsMenu->GetText();
    if (unit && *unit && strcmp(unit, " ") != 0)
      if (const char* english = CONGetEnglishUnitName(unit)) r.conversion = std::string(english);
    r.readOnly = 1;
    r.defaultValue = std::string("0.0");
    r.noData = std::string("0.0");
    geometryPending = 1;
  }
  r.modified = 1;
  const int on = r.geometry.has_value();
  for (WUXElement* e :
       {geomTypeLabel, static_cast<WUXElement*>(geomTypeMenu), geomUnitsLabel, static_cast<WUXElement*>(geomUnitsMenu)})
    e->SetSensitive(on);
  ShowRowCells(row);
  UpdateGeomOMSensitivity();
  SelectFieldRow(row);
}

void TDSelect::GeomTypeChanged() {
  DebugOver(2, "<TDSelect::GeomTypeChangedCB>\n");
  if (currentRow < 0 || currentRow >= static_cast<int>(records.size())) return;
  Record& r = records[currentRow];
  const char* label = geomTypeMenu->GetText();
  FillUnitsFor(label);
  r.geometry = Is(label, "@@Length")      ? Text("Length")
               : Is(label, "@@Perimeter") ? Text("Perimeter")
               : Is(label, "@@Area")      ? Text("Area")
                                          : Text();
  const char* unit = geomUnitsMenu->GetText();
  const char* english = unit && *unit && strcmp(unit, " ") != 0 ? CONGetEnglishUnitName(unit) : nullptr;
  // The unit of the former kind may not fit, such as a length unit on an area, so the record takes
  // the one the refilled menu shows.
  r.conversion = english ? Text(english) : Text();
  geometryPending = 1;
  r.modified = 1;
}

// Switches off the kinds that belong to another field, so that two fields can't take the same
// role. If the selected field is the length and another is the area, Area is off while Length
// stays on; a selected field without a role blocks nothing.
void TDSelect::UpdateGeomOMSensitivity() {
  DebugOver(2, "<UpdateGeomOMSensitivity>");
  if (!geomTypeMenu) return;
  int count = 0;
  int* lit = table->GetHighlightedRows(&count);
  const int first = count > 0 ? lit[0] : -1;
  free(lit);
  const Text own = first >= 0 && first < static_cast<int>(records.size()) ? records[first].geometry : Text();
  for (const char* label : {"@@Area", "@@Perimeter", "@@Length"}) {
    const int index = geomTypeMenu->GetOptionItemIndex(label);
    if (index < 0) continue;
    const char* kind = label + 2;
    const bool taken = FindGeometryRecord(kind).has_value();
    const bool off = taken && own && *own != kind;
    if (WUXElement* item = geomTypeMenu->GetChildren()[index]) item->SetSensitive(!off);
  }
}

// Has three outcomes: no geometry field among the rows blanks the panel and turns it off, a single
// one shows its kind and unit, and several rows with at least one geometry field show "(Mixed)"
// and can't be changed.
void TDSelect::ShowGeometry(const std::vector<int>& rows) {
  bool anyKind = false;
  for (int r : rows) anyKind = anyKind || records[r].geometry.has_value();
  if (!anyKind) {
    SetList(geomTypeMenu, " ");
    SetList(geomUnitsMenu, " ");
    for (WUXElement* e : {geomTypeLabel, static_cast<WUXElement*>(geomTypeMenu), geomUnitsLabel,
                          static_cast<WUXElement*>(geomUnitsMenu)})
      e->SetSensitive(0);
    return;
  }
  // A geometry field uses its conversion for the display unit, so the general conversion controls
  // are reset.
  conversionMenu->SetSelection(0, 0, 0);
  factorField->SetText("", 0);
  if (rows.size() == 1) {
    const Record& r = records[rows[0]];
    SetTypeMenuForLayer();
    UpdateGeomOMSensitivity();
    // The kind is certain to be set here: there is one row, and the test above found a kind among
    // the rows.
    geomTypeMenu->SetText(GeometryLabel(*r.geometry), 0);
    FillUnitsFor(GeometryLabel(*r.geometry));
    if (r.conversion)
      if (const char* local = CONGetNLSUnitName(r.conversion->c_str())) geomUnitsMenu->SetText(local, 0);
    for (WUXElement* e : {geomTypeLabel, static_cast<WUXElement*>(geomTypeMenu), geomUnitsLabel,
                          static_cast<WUXElement*>(geomUnitsMenu)})
      e->SetSensitive(1);
  } else {
    SetList(geomTypeMenu, kMixed);
    SetList(geomUnitsMenu, kMixed);
    geomTypeMenu->SetSensitive(0);
    geomUnitsMenu->SetSensitive(0);
  }
}

// Adds the missing roles for the layer's kind; a role some record already has is skipped, so no
// second field is made for it. The records are new, and the layer gets them at Commit.
void TDSelect::CreateGeometryFields() {
  DebugOver(2, "<TDSelect::CreateButtonSelectedCB>\n");
  auto add = [&](const char* kind, const char* unit) {
    if (FindGeometryRecord(kind)) return;
    const std::string name = UniqueFieldName(kind, 0);
    CreateRecord(name.c_str(), name.c_str(), GDB_FIELD_DOUBLE, kind, unit, 1);
    records.back().defaultValue = std::string("0.0");
    records.back().noData = std::string("0.0");
    // Called after the record is complete, because SelectFieldRow recognises the row by the
    // record's name and leaves it as it is.
    AddNewRow();
  };
  if (layerKind == 0 || layerKind == 2 || layerKind == 4 || layerKind > 7) {
    add("Area", "Square Kilometers");
    add("Perimeter", "Meters");
  }
  if (layerKind == 0 || layerKind == 1 || layerKind == 6 || layerKind > 7) add("Length", "Meters");
  createButton->SetSensitive(0);
}

// The two menus share what the labels, the button and four gaps of 2 leave: with a width of 420, a
// button of 60 and labels of 80 and 40, that is 232, so each menu becomes 116 wide.
void TDSelect::PlaceGeomArea(int width) {
  DebugOver(2, "<TDSelect::PlaceGeomArea>");
  if (width > 0) {
    const int left = width - 4 * 2 - createButton->GetXSize() - geomUnitsLabel->GetXSize() - geomTypeLabel->GetXSize();
    if (left > 2) {
      geomTypeMenu->Resize(left / 2, geomTypeMenu->GetYSize());
      geomUnitsMenu->Resize(left / 2, geomUnitsMenu->GetYSize());
    }
  }
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, geomTypeLabel, wuxElement, geomTypeMenu, wuxElement,
                 geomUnitsLabel, wuxElement, geomUnitsMenu, wuxElement, createButton, wuxEnd);
}

void TDSelect::PlaceAll() {
  if (!window || !table) return;
  // The resize lays the window out again through its geometry event; that
  // round does not resize once more, whatever size the window then has.
  if (!enforcingMinimum && window->IsRealized() &&
      (window->GetXSize() < minimumWidth || window->GetYSize() < minimumHeight)) {
    enforcingMinimum = 1;
    window->Resize(std::max(window->GetXSize(), minimumWidth), std::max(window->GetYSize(), minimumHeight));
    enforcingMinimum = 0;
    return;
  }
  const int width = std::max(window->GetClientXSize(), 420);
  tableArea->Resize(width, tableArea->GetYSize());
  table->Resize(width - 8, table->GetYSize());
  FitTableHeight();
  // The columns fill the table's width without a horizontal scroll bar.
  const int tableWidth = table->GetPixmap() ? table->GetPixmap()->GetXSize() : table->GetXSize();
  table->SetWidth(0, tableWidth / 4);
  const int systemWidth = std::max(40, table->GetCellWidth(2));
  table->SetWidth(2, systemWidth);
  // The name takes a quarter, and the description what is left: with a width of 400, a Shown
  // column of 50 and a System column of 60, that is 400 - 50 - 100 - 60 - 20 = 170, but at least
  // 40.
  table->SetWidth(1, std::max(40, tableWidth - table->GetCellWidth(-1) - tableWidth / 4 - systemWidth - 20));
  fieldArea->Resize(width, fieldArea->GetYSize());
  geomArea->Resize(width, geomArea->GetYSize());
  PlaceGeomArea(geomArea->GetClientXSize());
}

// Records the size below which PlaceAll won't let the window go, and scrolls to the requested
// field, or to the last row if none was asked for.
void TDSelect::Realized() {
  if (!window || !table || !window->IsRealized()) return;
  minimumWidth = std::max(window->GetXSize(), geomArea->GetXSize());
  minimumHeight = window->GetYSize();
  PlaceAll();
  const int row = selectOnRealize >= 0 && selectOnRealize < table->GetRows() ? selectOnRealize : table->GetRows() - 1;
  if (row >= 0) table->MakeCellVisible(0, row);
}

// A new row that no longer fits brings the scroll bar, and the table's new
// layout ends the editing of its name: it starts again.
void TDSelect::ScrollBarShown() {
  const WUXScrollBar* bar = table->GetVerticalScrollBar();
  const int last = table->GetRows() - 1;
  if (!bar || !bar->IsVisible() || last < 0) return;
  // Editing starts again for a row that is new or has no record yet; the name of a field of the
  // layer isn't opened.
  if (last < static_cast<int>(records.size()) && !records[last].isNew) return;
  table->EditNewCell(0, last);
}

// The first row stands for all of them, and the heading does when the table is empty.
int TDSelect::RowHeight() const { return table->GetRows() > 0 ? table->GetCellHeight(0) : table->GetCellHeight(-1); }

int TDSelect::GetVisibleRowCapacity() const {
  WUXPixmap* pixmap = table ? table->GetPixmap() : nullptr;
  if (!pixmap || RowHeight() <= 0) return 0;
  // Reverses the sum in FitTableHeight: with a heading of 20 and rows of 15, a drawing area of 96
  // gives (96 - 20 - 1) / 15 = 5, and 5 rows ask for 96.
  return (pixmap->GetYSize() - table->GetCellHeight(-1) - 1) / RowHeight();
}

// The table is as tall as the rows it shows at once: its drawing area
// holds the heading and that many rows.
void TDSelect::FitTableHeight() {
  WUXPixmap* pixmap = table->GetPixmap();
  if (!pixmap) return;
  const int wanted = table->GetCellHeight(-1) + 1 + shownRows * RowHeight();
  // The table is resized by what its drawing area lacks. A second pass makes up for a first one
  // that didn't reach the wanted height.
  for (int pass = 0; pass < 2 && pixmap->GetYSize() != wanted; ++pass)
    table->Resize(table->GetXSize(), table->GetYSize() + wanted - pixmap->GetYSize());
}

// ---- closing and events ----

void TDSelect::ForgetLayer() {
  if (mapLayer) mapLayer->RemoveCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  mapLayer = nullptr;
}

// Runs from within the window's own events, so neither the window nor this object is deleted on
// the spot when a dispatcher can do it later. The closing flag makes a second call return at once
// and stops EventCB from handling events that still arrive.
void TDSelect::Close() {
  if (closing) return;
  closing = 1;
  ForgetLayer();
  // A dialog on its way out no longer answers for its layer.
  if (gOpen) std::replace(gOpen->begin(), gOpen->end(), this, static_cast<TDSelect*>(nullptr));
  if (window) {
    window->RemoveCallback(-1, EventCB, EvAny, nullptr, this);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
    window = nullptr;
  }
  if (XOMDispatcher* dispatcher = XOMGetDispatcher())
    dispatcher->RequestDeferredDelete(this);
  else
    delete this;
}

// The one entry point for the dialog's events, which finds the dialog through the user data. Codes
// with a meaning of their own come first, then buttons by name and last value changes by source,
// where a control without a handler of its own goes to PropertyChanged.
void TDSelect::EventCB(XOMEvent* event) {
  auto* self = static_cast<TDSelect*>(event->GetUserData());
  if (self->closing) return;
  const int code = event->GetCode();
  if (code == WObjectDestroyEvent::Code) {
    // The layer is already going, so gdb is cleared before Close to keep later code from using it.
    if (event->GetSource() != self->mapLayer) return;
    self->ForgetLayer();
    self->gdb = nullptr;
    return self->Close();
  }
  auto* source = static_cast<WUXElement*>(event->GetSource());
  if (code == WUXPopdownEvent::Code || code == WUXCloseRequestEvent::Code) return self->Close();
  if (code == WUXGeometryEvent::Code) return self->PlaceAll();
  if (code == WUXRealizeEvent::Code) return self->Realized();
  if (code == WUXVisibilityChangeEvent::Code) {
    if (event->GetSource() == static_cast<XOMEvObject*>(self->table->GetVerticalScrollBar())) self->ScrollBarShown();
    return;
  }
  if (code == YXTCellChangeEvent::Code) {
    const XOMRect& cell = static_cast<YXTCellChangeEvent*>(event)->rect;
    return self->NameChanged(cell.x, cell.y);
  }
  if (code == WUXButtonReleaseEvent::Code || code == WUXKeyPressEvent::Code) {
    int column = 0, row = 0;
    // A key acts on the cell that has the focus, a click on the cell under the pointer; clicks on
    // the headings or outside the cells are ignored.
    if (code == WUXKeyPressEvent::Code) {
      self->table->GetFocusCell(&column, &row);
    } else if (!self->table->ScreenToCell(event, &column, &row) || row < 0) {
      return;
    }
    const int control =
        code == WUXButtonReleaseEvent::Code && (static_cast<WUXBaseButtonEvent*>(event)->GetModifier() & 4) != 0;
    return self->TableClick(column, row, control);
  }
  const char* name = source && source->GetName() ? source->GetName() : "";
  if (code == WUXSelectEvent::Code) {
    if (strcmp(name, "TDAddB") == 0) return self->AddNewRow();
    if (strcmp(name, "TDRemoveB") == 0) return self->RemoveRows();
    if (strcmp(name, "TDGeomCreateB") == 0) return self->CreateGeometryFields();
    if (strcmp(name, "TDApply") == 0) return void(self->Commit());
    if (strcmp(name, "TDOk") == 0) {
      // The dialog stays open when Commit returns 0, so the user can correct the entry or change
      // their mind.
      if (self->Commit()) self->Close();
      return;
    }
    if (strcmp(name, "TDCancel") == 0) return self->Close();
    if (strcmp(name, "TDHelp") == 0) return void(YXTShowHelp("Vezide_Rozezi|Table_Definition"));
    return;
  }
  if (code != WUXValueChangedEvent::Code) return;
  if (source == self->typeMenu) {
    const int row = self->FocusRow();
    // The type of a field in the layer stays as it is. For a new one the change resets the panel
    // to the defaults of the new type before the row is stored, so a size or no-data value of the
    // old type doesn't remain.
    if (row < 0 || (row < static_cast<int>(self->records.size()) && !self->records[row].isNew)) return;
    self->ApplyNewFieldDefaults(row, self->typeMenu->GetText());
    self->StoreRowIfValid(row);
    if (self->gdb && self->definitionsWritable) self->UpdateSensitivity(self->typeMenu->GetText(), row);
    return;
  }
  if (source == self->geomTypeMenu) return self->GeomTypeChanged();
  self->PropertyChanged(source);
}
