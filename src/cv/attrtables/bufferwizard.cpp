// The buffer wizard's two pages, its checks before the run, and the run.
#include "cv/attrtables/bufferwizard.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/omxrst/tkvlut.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/panels/layerchooser.h"
#include "cv/viewer/analysiscommands.h"
#include "gearkit/iconmanager.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttable.h"

namespace {

// Passed to both layer choosers and later to AddFileToMap, so the kind of segment picked on the
// first page and the kind put on the map have to stay the same.
constexpr int kVectorSegment = 116;
const char kWizardName[] = "BufferWizard";
// The one wizard that is open, or null. The constructor sets it, the destructor clears it, and
// OpenBufferWizard reads it to raise an open window instead of making a second wizard.
BufferWizard* gCurrent = nullptr;

// Pops up a warning on the display of the page's window, or on the default display when the page,
// its window or the window's display is null. With no display at all the message is dropped, so
// callers must not depend on the user having seen it.
void Warn(const WizardPanel* page, const char* title, const char* text) {
  WUXWindow* window = page ? page->GetWindow() : nullptr;
  WUXDisplay* display = window && window->GetDisplay() ? window->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (display) display->PopupDialog(YXTDialogWarning, title, text, "@@OK", 0);
}

// The selected-only box's text for the counts.
std::string SelectedText(int selected, int total) {
  char text[256];
  // The looked-up text is itself the format string, so a translation must keep two %d in the same
  // order, selected first and total second. Text longer than 255 characters is cut off.
  std::snprintf(text, sizeof text,
                NLSLookup("@BufferSelectedShapes:Buffer selected shapes only: %d of %d shapes selected"), selected,
                total);
  return text;
}

// Cuts spaces and tabs from both ends; other white space stays. Null and blank text both give an
// empty string. For "  ab " the first kept position is 2 and the last is 3, so 3 - 2 + 1 = 2
// characters are copied.
std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Changes a line's distances from one level count to another: levels below both counts keep their
// value, new ones start at 0, and dropped ones are lost. The line does not know its own length, so
// the caller passes the old count and may update the model's columnCount only after the last line
// is resized. The array must come from the malloc family because it is reallocated here.
void ResizeLine(TableData::Line* line, int from, int to) {
  line->values =
      static_cast<double*>(std::realloc(line->values, sizeof(double) * static_cast<size_t>(std::max(to, 1))));
  // Going from 2 to 4 levels clears indices 2 and 3; going from 4 to 2 skips the loop. Without it
  // the grown part would hold undefined values that the nonZero counts would pick up.
  for (int l = from; l < to; ++l) line->values[l] = 0;
}

}  // namespace

// =================================================================== data and size

BufferWizardDataAndSize::BufferWizardDataAndSize(BufferWizard* wizard)
    : WizardPanel(wizard, "DataAndSize"), owner(wizard) {
  mcRegisterTYRNClass("BufferWizardDataAndSize", "WizardPanel", nullptr);
  WUXArea* area = GetArea();
  if (!area) return;
  // The widgets are made from top to bottom because each is attached to one made before it. The
  // refresh at the end of the constructor uses the menus, tables and fields, so it has to stay
  // after the last of them.
  input = new LayerChooser(area, "InputA", kVectorSegment, 0,
                           WUXResList(wuxKeyFromList, wuxTitle, "@@Input", wuxFileMask, "*.*", wuxEnd));
  input->AddCallback(WUXValueChangedEvent::Code, InputCB, EvNormal, this, nullptr);
  output = new LayerChooser(area, "OutoutA", kVectorSegment, 1,
                            WUXResList(wuxKeyFromList, wuxTitle, "@@Output", wuxFileMask, "*.zyq", wuxEnd));
  output->Place(wuxTopAttach, input, wuxEnd);
  // The counts here are placeholders. Both branches at the end of the constructor replace them,
  // with the layer's real counts or with 0 of 0.
  selectedOnly = new WUXCheckBox(area, "SelectedShapesCB", wuxText, SelectedText(9999, 9999).c_str(), wuxHintText,
                                 "@BufferSelectedShapesHint:Buffer only the selected shapes", wuxEnd);
  selectedOnly->Place(wuxTopAttach, output, wuxEnd);
  selectedOnly->AddCallback(WUXSelectEvent::Code, SelectedCB, EvImmediate, this, nullptr);

  auto* distances = new WUXArea(area, "BufferDistanceA", wuxTitle, "@BufferBufferDistance:Buffer distance(s)", wuxEnd);
  distances->Place(wuxTopAttach, selectedOnly, wuxEnd);
  modes = new WUXRadioManager(distances, "TablesRM", wuxEnd);
  // The order of the buttons gives the mode numbers: a button's position is its selection index,
  // its value in mode, and the index into tables, models and nonZero. Moving an entry without
  // changing the mode constants would show one table and use another.
  const struct {
    const char* name;
    const char* text;
    const char* hint;
  } buttons[] = {
      {"SimpleRB", "@BufferSimple:Simple", "@BufferSimpleHint:Use the same buffer distance for all the shapes"},
      {"CurrentDisplayRB", "@RepValues:Representation Values", nullptr},
      {"AttributeRB", "@@Attribute", "@BufferAttributeHint:Specify a buffer distance for each unique attribute value"}};
  WUXElement* left = nullptr;
  for (const auto& b : buttons) {
    auto* button = b.hint ? new WUXRadioButton(distances, b.name, wuxText, b.text, wuxHintText, b.hint, wuxEnd)
                          : new WUXRadioButton(distances, b.name, wuxText, b.text, wuxEnd);
    if (left) button->Place(wuxLeftAttach, left, wuxEnd);
    modes->AddRadioButton(button);
    left = button;
  }
  modes->SetSelection(0, 0, 0);
  modes->AddCallback(WUXValueChangedEvent::Code, ModeCB, EvImmediate, this, nullptr);
  attributeMenu =
      new WUXOptionMenu(distances, "AttributeOM", wuxTokenString, "          ", wuxLeftAttach, left, wuxEnd);
  attributeMenu->AddCallback(WUXValueChangedEvent::Code, AttributeCB, EvImmediate, this, nullptr);
  auto* tableArea = new WUXArea(distances, "TableArea", wuxTopAttach, left, wuxEnd);
  // One table widget for each mode, stacked in the same area with just the chosen one visible.
  // Switching modes changes visibility and leaves the distances typed in the other tables alone.
  for (int m = 0; m < 3; ++m) {
    char name[16];
    std::snprintf(name, sizeof name, "Table%d", m);
    tables[m] = new YXTTable(tableArea, name, wuxXSize, 420, wuxYSize, 110, wuxEnd);
    tables[m]->SetContainerMode(1);
    tables[m]->AddCallback(YXTCellChangeEvent::Code, CellCB, EvImmediate, this, nullptr);
    tables[m]->SetVisible(m == 0);
  }
  auto* levelsLabel = new WUXLabel(area, "LevelsL", wuxText, "@BufferLevels:Buffer levels:", wuxEnd);
  levelsLabel->Place(wuxTopAttach, distances, wuxEnd);
  levelsField = new WUXTextField(area, "LevelsTF", wuxText, "1", wuxWidthInChars, 5, wuxEnd);
  levelsField->Place(wuxTopAttach, distances, wuxLeftAttach, levelsLabel, wuxEnd);
  levelsField->AddCallback(WUXValueChangedEvent::Code, LevelsCB, EvImmediate, this, nullptr);
  auto* unitsLabel = new WUXLabel(area, "UnitsL", wuxText, "@UnitsL:Units:", wuxEnd);
  unitsLabel->Place(wuxTopAttach, distances, wuxLeftAttach, levelsField, wuxEnd);
  StringList units = GetGroundUnitsList();
  unitsMenu = new WUXOptionMenu(area, "UnitsOM", wuxStringList, units, wuxEnd);
  DestroyStringList(units);
  unitsMenu->Place(wuxTopAttach, distances, wuxLeftAttach, unitsLabel, wuxEnd);

  TYRNProject* project = TYRNGetCurrentProject();
  // With a vector layer active on the map the page is filled from the input chooser. Otherwise the
  // box is greyed and the menu, models and units are set up without a refresh, so the models and
  // tables still exist in a usable state.
  if (project && dynamic_cast<TYRNMapVectorLayer*>(project->GetActiveObject("MapActiveLayer"))) {
    Refresh();
  } else {
    selectedOnly->SetText(SelectedText(0, 0).c_str(), 0);
    selectedOnly->SetSensitive(0);
    FillAttributeMenu();
    for (int m = 0; m < 3; ++m) BuildModel(m);
    ChooseUnits();
  }
}

BufferWizardDataAndSize::~BufferWizardDataAndSize() = default;

// Null when there is no chooser or it gives no layer; the counting, menu and model code treats
// that as an empty input.
GDBLayer_t* BufferWizardDataAndSize::InputLayer() const { return input ? input->GetGDBLayer() : nullptr; }

// Visibility of the tables and the state of the Next button are set again each time the page is
// shown, from mode and nonZero, which outlast a visit to the other page.
void BufferWizardDataAndSize::Show() {
  WizardPanel::Show();
  for (int m = 0; m < 3; ++m)
    if (tables[m]) tables[m]->SetVisible(m == mode);
  if (WUXWindow* window = owner->GetWindow())
    window->SetText(NLSLookup("@BufferWizardStep1:Buffer Wizard - Step 1 of 2 - Data and Size"), 0);
  UpdateNext();
}

// Recounts only when the input's name has changed, since a recount rebuilds the tables and loses
// distances typed per value. An empty name is not skipped, so a page without an input is still
// reset. To force a recount for an unchanged name, clear lastInput first, as InputCB does.
void BufferWizardDataAndSize::Refresh() {
  const char* now = input ? input->GetLayerName() : nullptr;
  const std::string text = now ? now : "";
  if (text == lastInput && !text.empty()) return;
  lastInput = text;
  RecountInput();
}

// Reads the shape counts and selection of the input and rebuilds what depends on them. The order
// matters: the box's sensitivity is set before BuildModel reads it, and the attribute menu is
// filled before the attribute model asks for the chosen field.
void BufferWizardDataAndSize::RecountInput() {
  GDBLayer_t* layer = InputLayer();
  shapes = layer ? GDBGetNumShapes(layer) : 0;
  selected = layer ? GDBGetLayerSelectionCount(layer) : 0;
  kindCounts[0] = kindCounts[1] = kindCounts[2] = 0;
  if (layer) GDBGetNumOfShapesByType(layer, &kindCounts[0], &kindCounts[1], &kindCounts[2]);
  // Also true for an empty or absent layer, as just the line and polygon counts are tested. The
  // second page uses it to choose the vertex pictures.
  pointsOnly = kindCounts[1] == 0 && kindCounts[2] == 0;
  selectedOnly->SetText(SelectedText(selected, shapes).c_str(), 0);
  // BuildModel ignores a greyed box even when it is pressed. With nothing selected the tables
  // therefore cover the whole layer instead of coming out empty.
  selectedOnly->SetSensitive(selected > 0);
  FillAttributeMenu();
  for (int m = 0; m < 3; ++m) BuildModel(m);
  // Rebuilding the models may have greyed the button of the current mode, for example when the new
  // layer has no usable attribute values. The page then falls back to the simple mode, so the user
  // is not left in a mode that cannot be chosen.
  if (WUXElement* chosen = modes->GetRadioButtons().GetCount() > mode
                               ? static_cast<WUXElement*>(modes->GetRadioButtons()[mode])
                               : nullptr;
      chosen && !chosen->IsSensitive())
    SelectMode(kSimple);
  UpdateNext();
  ChooseUnits();
}

// Fills the menu with the usable fields and records in attributeFields which field each entry
// stands for. If field 0 is skipped and fields 1 and 2 are kept, entry 0 means field 1 and entry 1
// means field 2. The selection goes back to the first entry.
void BufferWizardDataAndSize::FillAttributeMenu() {
  attributeFields.clear();
  std::string entries;
  GDBLayer_t* layer = InputLayer();
  for (int f = 0; layer && f < GDBGetNumFields(layer); ++f) {
    const int type = GDBGetFieldType(layer, f);
    // A range test, so it relies on the usable type codes lying together from GDB_FIELD_FLOAT to
    // GDB_FIELD_INTEGER.
    if (type < GDB_FIELD_FLOAT || type > GDB_FIELD_INTEGER) continue;
    if (!entries.empty()) entries += "|";
    entries += GDBGetFieldName(layer, f);
    attributeFields.push_back(f);
  }
  // The blank entry has no partner in attributeFields, so GetAttributeField answers -1 while it is
  // selected.
  if (entries.empty()) entries = "          ";
  attributeMenu->SetList(0, wuxTokenString, entries.c_str(), wuxEnd);
  attributeMenu->SetSelection(0, 0, 0);
}

// Turns the menu position into a field index of the layer, or -1 when there is no menu, no
// selection or just the blank entry. Callers must test for -1 before using it as an index.
int BufferWizardDataAndSize::GetAttributeField() const {
  const int chosen = attributeMenu ? attributeMenu->GetSelection() : -1;
  return chosen >= 0 && chosen < static_cast<int>(attributeFields.size()) ? attributeFields[chosen] : -1;
}

int BufferWizardDataAndSize::GetAttributeType() const {
  GDBLayer_t* layer = InputLayer();
  const int field = GetAttributeField();
  return layer && field >= 0 ? GDBGetFieldType(layer, field) : 0;
}

// Builds the table model of one mode from the input layer, replaces the old model and redraws its
// table. The simple model has one row and keeps its distances; the other two start from new rows,
// so distances typed there are lost on a rebuild. When the mode cannot be used the model stays
// null, its button is greyed and its nonZero count is 0, which keeps Next greyed in that mode.
void BufferWizardDataAndSize::BuildModel(int which) {
  GDBLayer_t* layer = InputLayer();
  const int oldLevels = models[which] ? models[which]->columnCount : levels;
  const bool onlySelected = selectedOnly->IsSensitive() && selectedOnly->GetPressed();
  // Decides which shapes contribute rows: each of them, or just the selected ones when the box is
  // both pressed and sensitive.
  auto wanted = [&](int id) { return !onlySelected || GDBIsShapeSelected(layer, id); };
  std::unique_ptr<TableData> model;
  nonZero[which] = 0;
  if (which == kSimple) {
    const char* name = input && input->GetLayerName() && *input->GetLayerName() ? input->GetLayerName() : "       ";
    model = std::make_unique<TableData>(name, levels);
    GDBField all{};
    all.s = const_cast<char*>(NLSLookup("@@All"));
    model->AddLine(new TableData::Line(GDB_FIELD_STRING, &all, levels));
    // models[kSimple] is still the previous model here because the new one is moved in at the end.
    // The distances are copied up to the smaller of the two level counts, so a change of input
    // layer does not erase them.
    if (models[kSimple] && !models[kSimple]->rows.empty())
      for (int l = 0; l < levels && l < models[kSimple]->columnCount; ++l)
        model->rows[0]->values[l] = models[kSimple]->rows[0]->values[l];
    for (int l = 0; l < levels; ++l) nonZero[which] += model->rows[0]->values[l] != 0;
  } else if (which == kRepresentation) {
    WUXElement* button = static_cast<WUXElement*>(modes->GetRadioButtons()[kRepresentation]);
    // Greyed first and enabled again only after a model was built, so that each failed condition
    // below leaves the mode unavailable.
    button->SetSensitive(0);
    TYRNProject* project = TYRNGetCurrentProject();
    auto* active = project ? dynamic_cast<TYRNMapVectorLayer*>(project->GetActiveObject("MapActiveLayer")) : nullptr;
    RST* rst = active ? active->GetActiveRST() : nullptr;
    const char* field = active ? active->GetSpecialFieldName(0) : nullptr;
    const int index = layer && field ? GDBGetFieldIndex(layer, field) : -1;
    TKVLut_t* lut = rst ? rst->GetLut() : nullptr;
    // The representation comes from the layer active on the map, so this mode needs the input to
    // be that layer, a lookup table on it, and the representation's field to exist in the input.
    if (input && input->IsActiveLayer() && lut && index >= 0) {
      model = std::make_unique<TableData>(field, std::max(oldLevels, 1));
      // Gathers the rows by the title shown to the user, while model->lookup maps each field value
      // to its row. Values "1" and "2" whose entries are both described as "Road" give one row and
      // two lookup keys, so both get the same distances.
      std::map<std::string, TableData::Line*> byEntry;
      for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) {
        if (!wanted(id)) continue;
        const char* value = GDBGetValueString(layer, id, index);
        const std::string key = value ? value : "";
        if (model->lookup.count(key)) continue;
        TKVLutEntry_t* entry = LUTGetEntryByKey(lut, key.c_str());
        // Values without an entry in the lookup table get no row and no key in the model.
        if (!entry) continue;
        const std::string title = entry->description ? entry->description : (entry->key ? entry->key : key);
        // A reference into the map, so assigning the new line also records it for later values
        // with the same title.
        TableData::Line*& line = byEntry[title];
        if (!line) {
          GDBField text{};
          text.s = const_cast<char*>(title.c_str());
          line = new TableData::Line(GDB_FIELD_STRING, &text, model->columnCount);
          model->AddLine(line);
        }
        model->lookup[key] = line;
      }
      button->SetSensitive(1);
    }
  } else {
    const int field = GetAttributeField();
    const int type = GetAttributeType();
    if (layer && field >= 0) {
      model = std::make_unique<TableData>(GDBGetFieldName(layer, field), std::max(oldLevels, 1));
      const char* noData = GDBGetFieldNoDataValue(layer, field);
      for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) {
        if (!wanted(id)) continue;
        const GDBShape* shape = GDBGetShapeRef(layer, id);
        // Shapes without an attribute record are passed over, since the field value is read
        // straight from that record.
        if (!shape || !shape->pasRecord) continue;
        // Works on a copy of the field, so pointing its string at the trimmed text below leaves
        // the layer's record as it was. The trimmed string is declared outside the branch because
        // value still points into it when the row is looked up and made.
        GDBField value = shape->pasRecord[field];
        std::string trimmed;
        if (type == GDB_FIELD_STRING) {
          trimmed = Trimmed(value.s);
          value.s = const_cast<char*>(trimmed.c_str());
          // No-data text is matched without regard to case or surrounding blanks, so " none" in a
          // record matches a no-data value of "None" and gets no row.
          if (noData && !strcasecmp(Trimmed(noData).c_str(), trimmed.c_str())) continue;
        } else if (noData) {
          const double missing = std::atof(noData);
          const double v = type == GDB_FIELD_FLOAT ? value.f : type == GDB_FIELD_DOUBLE ? value.d : value.i;
          // Float fields are compared in float precision. A stored 0.1f widens to about
          // 0.1000000015, which differs from the double 0.1 read from the text; cast to float, the
          // two are equal and the value is recognised as no-data.
          if (type == GDB_FIELD_FLOAT ? static_cast<float>(v) == static_cast<float>(missing) : v == missing) continue;
        }
        // One row per distinct value: a value already in the model is skipped, however many shapes
        // carry it.
        if (model->Find(TableData::KeyOf(type, &value))) continue;
        auto* line = new TableData::Line(type, &value, model->columnCount);
        // A numeric attribute value is offered as its own distance on the first level: a value of
        // 25 makes a row that starts with 25. This can enable Next without any typing, while rows
        // from a text field add nothing to the nonZero count.
        if (type != GDB_FIELD_STRING) {
          line->values[0] = type == GDB_FIELD_FLOAT ? value.f : type == GDB_FIELD_DOUBLE ? value.d : value.i;
          nonZero[which] += line->values[0] != 0;
        }
        model->AddLine(line);
      }
    }
    // A field whose values are all missing or no-data leaves no rows, and then the attribute mode
    // cannot be picked.
    static_cast<WUXElement*>(modes->GetRadioButtons()[kAttribute])->SetSensitive(model && !model->rows.empty());
  }
  if (model && which != kSimple)
    std::stable_sort(model->rows.begin(), model->rows.end(), [](const TableData::Line* a, const TableData::Line* b) {
      // Titles are compared as text, so "10" comes before "9". Only the row pointers move; the
      // lookup entries made above still point to their lines.
      return std::strcmp(a->GetTitleStr(), b->GetTitleStr()) < 0;
    });
  if (model) {
    // Every model follows the page's level count.
    for (TableData::Line* line : model->rows) ResizeLine(line, model->columnCount, levels);
    // Set after the loop because ResizeLine needs the old count for each line.
    model->columnCount = levels;
    model->rowCount = static_cast<int>(model->rows.size());
  }
  models[which] = std::move(model);
  FillTable(which);
}

// Rewrites one table widget from its model; a null model leaves the headings and no rows. Index -1
// addresses the headings: column -1 holds the row titles and row -1 the level names. A model's
// lines must already have the page's level count, as the loops run to levels.
void BufferWizardDataAndSize::FillTable(int which) {
  YXTTable* table = tables[which];
  if (!table) return;
  TableData* model = models[which].get();
  const int rows = model ? static_cast<int>(model->rows.size()) : 0;
  table->SetSize(levels, rows);
  table->SetCellValues(-1, -1, wuxText, model ? model->title.c_str() : "", wuxEnd);
  for (int l = 0; l < levels; ++l) {
    char heading[64];
    std::snprintf(heading, sizeof heading, NLSLookup("@BufferLevelNumber:Level%d"), l + 1);
    table->SetCellValues(l, -1, wuxText, heading, wuxEnd);
  }
  for (int r = 0; r < rows; ++r) {
    table->SetCellValues(-1, r, wuxText, model->rows[r]->GetTitleStr(), wuxEnd);
    for (int l = 0; l < levels; ++l) {
      char value[64];
      // %g shows six significant digits, so 0.1234567 appears as 0.123457. The model keeps the
      // full value, and the run takes its distances from the model.
      std::snprintf(value, sizeof value, "%g", model->rows[r]->values[l]);
      table->SetCellValues(l, r, wuxText, value, wuxIsEditable, 1, wuxEnd);
    }
  }
  table->Draw(0);
}

// Suggests a unit from the input's projection, with metres when there is no layer or another code.
// It runs on each recount, so a new input replaces the unit the user had chosen.
void BufferWizardDataAndSize::ChooseUnits() {
  const char* unit = "@@Meter";
  if (GDBLayer_t* layer = InputLayer()) {
    ProjInfo_t projection;
    InitProjInfo(&projection, 0);
    const int code = GDBGetProjectionInfo(layer, &projection);
    if (code == 7) unit = "@@Millimeters";
    if (code == 6) unit = "@USFeet:US feet";
  }
  int index = unitsMenu->GetOptionItemIndex(NLSLookup(unit));
  // A unit that the menu does not list falls back to metres; if that is missing too, the selection
  // stays as it is.
  if (index < 0) index = unitsMenu->GetOptionItemIndex(NLSLookup("@@Meter"));
  if (index >= 0) unitsMenu->SetSelection(index, 0, 0);
}

// Takes the level count from the field, resizes the three models with it and redraws their tables.
// The hidden modes are included because the other methods index any model's lines up to levels.
void BufferWizardDataAndSize::SetLevels() {
  const char* text = levelsField->GetText();
  char* end = nullptr;
  const long value = text ? std::strtol(text, &end, 10) : 0;
  // The whole text must be a number from 1 to 1000: "", "3x", "0" and "1001" are refused, and the
  // field goes back to the count in use. Testing *end is what catches trailing characters that
  // strtol would ignore.
  if (!text || end == text || *end || value < 1 || value > 1000) {
    char current[16];
    std::snprintf(current, sizeof current, "%d", levels);
    levelsField->SetText(current, 0);
    return;
  }
  levels = static_cast<int>(value);
  for (int m = 0; m < 3; ++m) {
    if (TableData* model = models[m].get()) {
      for (TableData::Line* line : model->rows) ResizeLine(line, model->columnCount, levels);
      model->columnCount = levels;
      // Counted afresh since dropping levels can drop distances. A row of 10, 20, 30 cut from
      // three levels to two goes from 3 non-zero cells to 2; a stale count could leave Next
      // enabled on a table of zeros.
      nonZero[m] = 0;
      for (TableData::Line* line : model->rows)
        for (int l = 0; l < levels; ++l) nonZero[m] += line->values[l] != 0;
    }
    FillTable(m);
  }
  UpdateNext();
}

// Makes a mode current in one place: the field, the radio button, the visible table and the
// attribute menu. Next is updated last because it looks at the count of the new mode.
void BufferWizardDataAndSize::SelectMode(int which) {
  mode = which;
  modes->SetSelection(which, 0, 0);
  for (int m = 0; m < 3; ++m)
    if (tables[m]) tables[m]->SetVisible(m == mode);
  attributeMenu->SetSensitive(mode == kAttribute);
  UpdateNext();
}

// Next needs at least one non-zero distance in the current mode's table. Whoever changes mode or
// nonZero has to call this afterwards. Whether the distances fit together is tested later, in
// CanLeave.
void BufferWizardDataAndSize::UpdateNext() {
  if (WUXElement* next = owner->GetNextButton()) next->SetSensitive(nonZero[mode] > 0);
}

// Carries an edited cell from the table widget into the model of the current mode. Cells outside
// the model, headings included, are ignored. Text that atof cannot read counts as 0, and a
// negative number is refused with a warning and the old value put back in the cell.
void BufferWizardDataAndSize::EditCell(int column, int row) {
  TableData* model = models[mode].get();
  if (!model || row < 0 || row >= static_cast<int>(model->rows.size()) || column < 0 || column >= levels) return;
  const char* text = static_cast<const char*>(tables[mode]->GetCellValue(column, row, wuxText));
  const double old = model->rows[row]->values[column];
  const double value = text ? std::atof(text) : 0;
  if (value < 0) {
    Warn(this, "@@Warning", "@BufferNegativeNumber:Invalid Data - Negative number not allowed.");
    char back[64];
    std::snprintf(back, sizeof back, "%g", old);
    tables[mode]->SetCellValues(column, row, wuxText, back, wuxEnd);
    tables[mode]->Draw(0);
    return;
  }
  // Keeps nonZero in step without a recount: 0 to 5 adds one, 5 to 0 takes one away, and 5 to 7
  // changes neither. The test for a real change keeps a 0 typed over a 0 from being counted.
  if (value != old) {
    model->rows[row]->values[column] = value;
    if (old == 0) ++nonZero[mode];
    if (value == 0) --nonZero[mode];
  }
  UpdateNext();
}

// Checks the distances of the current mode and returns 0 when they are acceptable, or the number
// of the warning in CanLeave's list. The first problem found, going by rows and then levels,
// decides the number. A missing model passes here.
int BufferWizardDataAndSize::CheckDistances() const {
  const TableData* model = models[mode].get();
  if (!model) return 0;
  // Column sums tell a level that is unused in the whole table from one that is missing in a
  // single row. With rows 10, 20, 0 and 5, 10, 15 the third column sums to 15, so the 0 in the
  // first row gives warning 2; were both 0, the level would be accepted as unused.
  std::vector<double> sums(static_cast<size_t>(levels), 0.0);
  for (const TableData::Line* line : model->rows)
    for (int l = 0; l < levels; ++l) sums[static_cast<size_t>(l)] += line->values[l];
  for (const TableData::Line* line : model->rows) {
    const double* v = line->values;
    // A row of zeros is allowed and skipped. A first level of 0 with a distance after it, such as
    // 0, 10, gives warning 1.
    if (v[0] == 0) {
      for (int l = 1; l < levels; ++l)
        if (v[l] != 0) return 1;
      continue;
    }
    for (int l = 1; l < levels; ++l) {
      // For a single row 10, 0, 30 the second column sums to 0 and passes, then 30 after 0 gives
      // warning 3. A row 10, 5 gives warning 4, while 10, 10 is accepted because only a smaller
      // distance is refused.
      if (v[l] != 0 && v[l - 1] == 0) return 3;
      if (v[l] != 0 && v[l] < v[l - 1]) return 4;
      if (v[l] == 0 && sums[static_cast<size_t>(l)] != 0) return 2;
    }
  }
  return 0;
}

// Returns 1 when the distances pass, otherwise warns and returns 0. The warnings are indexed by
// the result of CheckDistances, so the order of the list and those return values must change
// together.
int BufferWizardDataAndSize::CanLeave() {
  static const char* const kWarnings[] = {
      nullptr, "@BufferTableValidationWarning1:The distance on the first level can't be 0.",
      "@BufferTableValidationWarning2:A distance cannot be 0, unless it is on a column or a line that contains only "
      "zeros.",
      "@BufferTableValidationWarning3:Zero distance are only accepted at the end of the line.",
      "@BufferTableValidationWarning4:The buffer distance must be entered in increasing order."};
  const int warning = CheckDistances();
  if (warning == 0) return 1;
  Warn(this, "@@Warning", kWarnings[warning]);
  return 0;
}

void BufferWizardDataAndSize::InputCB(XOMEvent* event) {
  auto* self = static_cast<BufferWizardDataAndSize*>(event->GetTarget());
  // Set by Freeze once CanFinish has accepted the settings. Creating the output can change the
  // input chooser, and a refresh at that point would rebuild the tables that the run is about to
  // use.
  if (self->frozen) return;
  // The chooser may report a change under an unchanged name; clearing the remembered name makes
  // Refresh recount in that case too.
  self->lastInput.clear();
  self->Refresh();
}

// The simple table has one row whatever is selected, so just the two tables built from shapes are
// made again. Their typed distances are lost with the old rows.
void BufferWizardDataAndSize::SelectedCB(XOMEvent* event) {
  auto* self = static_cast<BufferWizardDataAndSize*>(event->GetTarget());
  self->BuildModel(kAttribute);
  self->BuildModel(kRepresentation);
  self->UpdateNext();
}

void BufferWizardDataAndSize::ModeCB(XOMEvent* event) {
  auto* self = static_cast<BufferWizardDataAndSize*>(event->GetTarget());
  const int chosen = self->modes->GetSelection();
  if (chosen >= 0 && chosen != self->mode) self->SelectMode(chosen);
}

void BufferWizardDataAndSize::AttributeCB(XOMEvent* event) {
  auto* self = static_cast<BufferWizardDataAndSize*>(event->GetTarget());
  self->BuildModel(self->mode);
  self->BuildModel(kAttribute);
  self->UpdateNext();
}

void BufferWizardDataAndSize::LevelsCB(XOMEvent* event) {
  static_cast<BufferWizardDataAndSize*>(event->GetTarget())->SetLevels();
}

void BufferWizardDataAndSize::CellCB(XOMEvent* event) {
  auto* self = static_cast<BufferWizardDataAndSize*>(event->GetTarget());
  // The cell event carries its position in a rectangle: x is the column and y the row.
  const XOMRect& cell = static_cast<XOMRectEvent*>(event)->rect;
  self->EditCell(cell.x, cell.y);
}

// =================================================================== output options

struct BufferWizardOutputOptions::Picture {
  // One option picture: the pixmap that shows it, its image files and the radio choice it stands
  // for. names and images run in parallel, and shown indexes both. The images are owned and
  // deleted here, the pixmap is not.
  WUXPixmap* pixmap = nullptr;
  std::vector<std::string> names;
  std::vector<WUXImage*> images;
  int shown = 0;
  WUXRadioManager* manager = nullptr;
  int choice = 0;
  ~Picture() {
    for (WUXImage* image : images) delete image;
  }
};

BufferWizardOutputOptions::BufferWizardOutputOptions(BufferWizard* wizard)
    : WizardPanel(wizard, "OutputOptions"), owner(wizard) {
  mcRegisterTYRNClass("BufferWizardOutputOptions", "WizardPanel", nullptr);
  WUXArea* area = GetArea();
  if (!area) return;
  // Makes the radio buttons of one group, in a row or a column, and selects the first. The order
  // of the items is the selection index that Run hands to the engine, so it carries meaning beyond
  // the layout. Returns the last button, for placing what comes next.
  auto radios = [](WUXParent* parent, WUXRadioManager* manager,
                   std::initializer_list<std::pair<const char*, const char*>> items, WUXElement* above, bool row) {
    WUXElement* previous = nullptr;
    for (const auto& item : items) {
      auto* button = new WUXRadioButton(parent, item.first, wuxText, item.second, wuxEnd);
      if (row) {
        if (above) button->Place(wuxTopAttach, above, wuxEnd);
        if (previous) button->Place(wuxLeftAttach, previous, wuxEnd);
      } else {
        button->Place(wuxTopAttach, previous ? previous : above, wuxEnd);
      }
      manager->AddRadioButton(button);
      previous = button;
    }
    manager->SetSelection(0, 0, 0);
    return previous;
  };
  auto* top = new WUXArea(area, "TopA", wuxEnd);
  auto* topLeft = new WUXArea(top, "TopLeftA", wuxEnd);
  auto* vertexArea = new WUXArea(topLeft, "VertexOptionA", wuxTitle, "@BufferVertexOptions:Vertex options", wuxEnd);
  vertex = new WUXRadioManager(vertexArea, "VertexOptionsRM", wuxEnd);
  // Each vertex picture has two images: Refresh shows the first normally and the second when the
  // input has only points.
  Picture* vr = AddPicture(vertexArea, "VertexRoundPix", {"vertex-round.bmp", "vertexp-round.bmp"}, vertex, 0);
  Picture* vb = AddPicture(vertexArea, "VertexBevelPix", {"vertex-bevel.bmp", "vertexp-bevel.bmp"}, vertex, 1);
  Picture* vm = AddPicture(vertexArea, "VertexMiterPix", {"vertex-miter.bmp", "vertexp-miter.bmp"}, vertex, 2);
  vb->pixmap->Place(wuxLeftAttach, vr->pixmap, wuxEnd);
  vm->pixmap->Place(wuxLeftAttach, vb->pixmap, wuxEnd);
  radios(vertexArea, vertex, {{"VertexRoundRB", "@@Round"}, {"VertexBevelRB", "@@Bevel"}, {"VertexMiterRB", "@@Miter"}},
         vr->pixmap, true);

  auto* lineArea = new WUXArea(topLeft, "LineOptionsA", wuxTitle, "@BufferLineOptions:Line options", wuxTopAttach,
                               vertexArea, wuxEnd);
  sides = new WUXRadioManager(lineArea, "LineOptionsRM", wuxEnd);
  WUXElement* lastSide = radios(lineArea, sides,
                                {{"BothSideRB", "@BufferBothSide:Both Sides"},
                                 {"LeftSideRB", "@BufferLeftSide:Left Side"},
                                 {"RightSideRB", "@BufferRightSide:Right Side"}},
                                nullptr, true);
  sides->AddCallback(WUXValueChangedEvent::Code, SideCB, EvImmediate, this, nullptr);
  auto* endArea =
      new WUXArea(lineArea, "LineEndStyleA", wuxTitle, "@BufferEndStyle:End style", wuxTopAttach, lastSide, wuxEnd);
  ends = new WUXRadioManager(endArea, "LineEndStyleRM", wuxEnd);
  WUXElement* leftPicture = nullptr;
  int index = 0;
  for (const char* style : {"round", "button", "projected"}) {
    std::vector<std::string> names;
    // The images follow the order of the side buttons, both, left, right, so that SideCB can use
    // the selected side directly as the image index.
    for (const char* side : {"BOTH", "LEFT", "RIGHT"})
      names.push_back(std::string("endstyle-") + style + side + ".bmp");
    static const char* const kPix[] = {"LineRoundPix", "LineButtonPix", "LineProjectedPix"};
    Picture* p = AddPicture(endArea, kPix[index], names, ends, index);
    if (leftPicture) p->pixmap->Place(wuxLeftAttach, leftPicture, wuxEnd);
    leftPicture = p->pixmap;
    ++index;
  }
  radios(endArea, ends,
         {{"LineRoundRB", "@@Round"}, {"LineButtonRB", "@@Button"}, {"LineProjectedRB", "@BufferProjected:Projected"}},
         leftPicture, true);

  auto* polygonArea = new WUXArea(top, "PolygonOptionA", wuxTitle, "@BufferPolygonOptions:Polygon options",
                                  wuxLeftAttach, topLeft, wuxEnd);
  polygons = new WUXRadioManager(polygonArea, "PolygonOptionRM", wuxEnd);
  WUXElement* lastPolygon = radios(polygonArea, polygons,
                                   {{"Poly1RB", "@BufferPoly1:outside and\nincluding\npolygon(s)"},
                                    {"Poly2RB", "@BufferPoly2:inside and\noutside the\npolygon(s)"},
                                    {"Poly3RB", "@BufferPoly3:only outside\nthe polygon(s)"},
                                    {"Poly4RB", "@BufferPoly4:only inside the\npolygon(s)"}},
                                   nullptr, false);
  WUXElement* abovePicture = lastPolygon;
  for (int i = 0; i < 4; ++i) {
    char name[16], image[32];
    std::snprintf(name, sizeof name, "Poly%dPix", i + 1);
    std::snprintf(image, sizeof image, "bufpoly%d.bmp", i + 1);
    Picture* p = AddPicture(polygonArea, name, {image}, polygons, i);
    p->pixmap->Place(wuxTopAttach, abovePicture, wuxEnd);
    abovePicture = p->pixmap;
  }

  auto* bottom = new WUXArea(area, "BottomA", wuxTopAttach, top, wuxEnd);
  auto* attributes =
      new WUXArea(bottom, "AttributesA", wuxTitle, "@BufferAttributesToAdd:Attributes to add to output", wuxEnd);
  // The position of a box is the number given to Chosen: Run passes 0 to 3 to the engine in this
  // order, and Refresh greys boxes 1 and 2 by the same numbers.
  const struct {
    const char* name;
    const char* text;
  } checks[] = {{"SourceShapeIdCB", "@BufferSourceShapeId:SourceShapeID"},
                {"ValueCB", "@@Value"},
                {"BufferDistanceCB", "@BufferDistance:BufferDistance"},
                {"BufferLevelCB", "@BufferLevel:BufferLevel"}};
  WUXElement* above = nullptr;
  for (int i = 0; i < 4; ++i) {
    boxes[i] = new WUXCheckBox(attributes, checks[i].name, wuxText, checks[i].text, wuxEnd);
    if (above) boxes[i]->Place(wuxTopAttach, above, wuxEnd);
    above = boxes[i];
  }
  auto* outputArea =
      new WUXArea(bottom, "OutputA", wuxTitle, "@BufferOutputArea:Output areas", wuxLeftAttach, attributes, wuxEnd);
  // Selection 0 combines the output areas and 1 keeps them separate. Refresh and Run both test
  // these numbers.
  outputAreas = new WUXRadioManager(outputArea, "OutputAreaRM", wuxEnd);
  Picture* yes = AddPicture(outputArea, "CombinePix", {"yesDiss.bmp"}, outputAreas, 0);
  Picture* no = AddPicture(outputArea, "KeepSeparatePix", {"noDiss.bmp"}, outputAreas, 1);
  no->pixmap->Place(wuxLeftAttach, yes->pixmap, wuxEnd);
  radios(outputArea, outputAreas,
         {{"CombineRB", "@BufferCombine:Combine"}, {"KeepSeparateRB", "@BufferKeepSeparate:Keep separate"}},
         yes->pixmap, true);
  outputAreas->AddCallback(WUXValueChangedEvent::Code, OutputCB, EvImmediate, this, nullptr);
}

// Defaulted here and not in the class because Picture is complete only in this source file, and
// deleting the owned pictures needs the complete type.
BufferWizardOutputOptions::~BufferWizardOutputOptions() = default;

// Loads the images of one option, makes a pixmap for them and stores the picture in the page. The
// returned pointer is borrowed. It stays valid as more pictures are added, because the vector
// moves the owning pointers and not the pictures, so it can also serve as the callbacks' user
// data.
BufferWizardOutputOptions::Picture* BufferWizardOutputOptions::AddPicture(WUXParent* parent, const char* name,
                                                                          std::vector<std::string> images,
                                                                          WUXRadioManager* manager, int choice) {
  auto picture = std::make_unique<Picture>();
  picture->names = std::move(images);
  picture->manager = manager;
  picture->choice = choice;
  const XOMColor cyan(0, 255, 255);
  // The window's control colour: an area answers no colour of its own.
  WUXDisplay* display = parent->GetDisplay();
  const XOMColor background = display ? display->GetCtrlColor(WUXCtrlColors(0)) : XOMColor(192, 192, 192);
  // The pixmap is as large as the widest and the tallest image: 40 by 30 with 36 by 48 gives 40 by
  // 48. Starting from 1 leaves a valid size when no image loads.
  int width = 1, height = 1;
  for (const std::string& file : picture->names) {
    WUXImage* image = PrepareIconRecolored(file.c_str(), &cyan, &background);
    if (image) width = std::max(width, image->GetXSize()), height = std::max(height, image->GetYSize());
    // An image that failed to load is stored as null, which keeps the positions in step with
    // names; ShowPicture tests for it.
    picture->images.push_back(image);
  }
  picture->pixmap = new WUXPixmap(parent, name, wuxXSize, width, wuxYSize, height, wuxEnd);
  picture->pixmap->AddCallback(WUXExposeEvent::Code, PictureCB, EvImmediate, this, picture.get());
  picture->pixmap->AddCallback(WUXButtonPressEvent::Code, PictureCB, EvImmediate, this, picture.get());
  Picture* made = picture.get();
  pictures.push_back(std::move(picture));
  return made;
}

void BufferWizardOutputOptions::ShowPicture(Picture* picture, int image) {
  // The index is clamped to the images there are and remembered even when nothing can be drawn
  // yet. A pixmap that is not realized is painted with this image at its first expose event.
  picture->shown = std::max(0, std::min(image, static_cast<int>(picture->images.size()) - 1));
  WUXImage* shown = picture->images.empty() ? nullptr : picture->images[static_cast<size_t>(picture->shown)];
  if (!shown || !picture->pixmap->IsRealized()) return;
  WUXDrawContext context(picture->pixmap, wuxEnd);
  context.DrawImage(shown, 0, 0, 0, 0, shown->GetXSize(), shown->GetYSize());
}

// The file name of the image a pixmap currently shows, found by the pixmap's name, or an empty
// string when no picture has that name.
std::string BufferWizardOutputOptions::GetPictureImage(const char* pixmapName) const {
  for (const auto& p : pictures)
    if (!std::strcmp(p->pixmap->GetName(), pixmapName)) return p->names[static_cast<size_t>(p->shown)];
  return "";
}

// Searches the page's widgets by name with a stack in place of recursion, and returns null when
// nothing matches. The children of one area are compared before any nested area is entered, and
// the first match wins.
WUXElement* BufferWizardOutputOptions::FindArea(const char* name) const {
  // The boxes sit in areas inside areas.
  std::vector<const WUXParent*> open{WizardPanel::GetArea()};
  while (!open.empty()) {
    const WUXParent* parent = open.back();
    open.pop_back();
    for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i) {
      WUXElement* child = parent->GetChildren()[i];
      if (child->GetName() && !std::strcmp(child->GetName(), name)) return child;
      if (auto* inner = dynamic_cast<const WUXParent*>(child)) open.push_back(inner);
    }
  }
  return nullptr;
}

void BufferWizardOutputOptions::PictureCB(XOMEvent* event) {
  auto* self = static_cast<BufferWizardOutputOptions*>(event->GetTarget());
  auto* picture = static_cast<Picture*>(event->GetUserData());
  if (event->GetCode() == WUXButtonPressEvent::Code) {
    // A click on a picture acts like a click on its radio button, as long as the group is
    // sensitive. Other events end in the redraw below.
    if (picture->manager && picture->manager->IsSensitive()) picture->manager->SetSelection(picture->choice, 1, 0);
    return;
  }
  self->ShowPicture(picture, picture->shown);
}

void BufferWizardOutputOptions::SideCB(XOMEvent* event) {
  auto* self = static_cast<BufferWizardOutputOptions*>(event->GetTarget());
  const int side = std::max(0, self->sides->GetSelection());
  // Only the end style pictures depend on the side, so they are picked out by their radio manager.
  for (const auto& p : self->pictures)
    if (p->manager == self->ends) self->ShowPicture(p.get(), side);
}

void BufferWizardOutputOptions::OutputCB(XOMEvent* event) {
  static_cast<BufferWizardOutputOptions*>(event->GetTarget())->Refresh();
}

void BufferWizardOutputOptions::Show() {
  WizardPanel::Show();
  if (WUXWindow* window = owner->GetWindow())
    window->SetText(NLSLookup("@BufferWizardStep2:Buffer Wizard - Step 2 of 2 - Output Options"), 0);
  // The input, the mode or the attribute may have changed on the first page since the last visit,
  // so the options are worked out again on each showing.
  Refresh();
}

// Greys the options that cannot apply to the input chosen on the first page and adapts the vertex
// pictures and the value box. It also runs when the output area choice changes, since two of the
// boxes depend on it.
void BufferWizardOutputOptions::Refresh() {
  BufferWizardDataAndSize* data = owner->GetDataPage();
  if (!data) return;
  pointsOnly = data->IsPointsOnly();
  for (const auto& p : pictures)
    if (p->manager == vertex) ShowPicture(p.get(), pointsOnly ? 1 : 0);
  const int anyShapes = data->GetShapeCount(0) + data->GetShapeCount(1) + data->GetShapeCount(2) > 0;
  if (WUXElement* a = FindArea("VertexOptionA")) a->SetSensitive(anyShapes);
  // Shape counts are indexed by kind: 1 is the lines and 2 the polygons. A mixed layer enables
  // both sections.
  if (WUXElement* a = FindArea("LineOptionsA")) a->SetSensitive(data->GetShapeCount(1) > 0);
  if (WUXElement* a = FindArea("PolygonOptionA")) a->SetSensitive(data->GetShapeCount(2) > 0);
  const int separate = outputAreas->GetSelection() == 1;
  const TableData* model = data->GetModel(data->GetMode());
  // The value box has a meaning only when distances are given per value, so it takes the name of
  // the field from the model's title. For a title of "WIDTH" the untranslated text reads "WIDTH
  // Value". In the simple mode it is greyed under its plain name.
  if (data->GetMode() != BufferWizardDataAndSize::kSimple && model && !model->title.empty()) {
    char text[256];
    std::snprintf(text, sizeof text, NLSLookup("@BufferCustomValue:%s Value"), model->title.c_str());
    boxes[1]->SetText(text, 0);
    boxes[1]->SetSensitive(separate);
  } else {
    boxes[1]->SetText(NLSLookup("@@Value"), 0);
    boxes[1]->SetSensitive(0);
  }
  // Combined areas can merge buffers of different distances, so this attribute is offered only for
  // separate areas.
  boxes[2]->SetSensitive(separate);
}

// A greyed box counts as off even if it is still pressed. Refresh can therefore grey a box without
// clearing it, and the user's tick is back when the box becomes sensitive again.
int BufferWizardOutputOptions::Chosen(int box) const {
  return boxes[box] && boxes[box]->IsSensitive() && boxes[box]->GetPressed() ? 1 : 0;
}

// =================================================================== wizard

BufferWizard::BufferWizard(WUXParent* parent, const char* title) : Wizard(parent, title, nullptr, nullptr) {
  mcRegisterTYRNClass("BufferWizard", "Wizard", nullptr);
  // Topics are keyed by the wizard's name and the page's class name. HelpCB looks them up with
  // GetClassName, so renaming a page class means changing its key here.
  helpTopics.Add(kWizardName, "BufferWizardDataAndSize", "Vezide_Rozezi|Tools_Buffer_Wizard");
  helpTopics.Add(kWizardName, "BufferWizardOutputOptions", "Vezide_Rozezi|Tools_Buffer_Wizard|Output_Options");
  dataPage = new BufferWizardDataAndSize(this);
  outputPage = new BufferWizardOutputOptions(this);
  if (WUXElement* help = GetHelpButton()) help->AddCallback(WUXSelectEvent::Code, HelpCB, EvUrgent, this, nullptr);
  gCurrent = this;
}

BufferWizard::~BufferWizard() {
  // Clears the pointer only if it is this wizard, so that destroying an older one does not hide a
  // newer one.
  if (gCurrent == this) gCurrent = nullptr;
}

BufferWizard* BufferWizard::Current() { return gCurrent; }

void BufferWizard::HelpCB(XOMEvent* event) {
  auto* wizard = static_cast<BufferWizard*>(event->GetTarget());
  WizardPanel* page = wizard->GetCurrentPanel();
  const std::string topic = wizard->helpTopics.Lookup(kWizardName, page ? page->GetClassName() : "");
  if (!topic.empty()) YXTShowHelp(topic.c_str());
}

// Checks the settings, creates the output layer and records what Run needs. Returns 0 to keep the
// wizard open. The run fields are set just before the successful return, after the checks that can
// refuse.
int BufferWizard::CanFinish() {
  LayerChooser* input = dataPage->GetInput();
  LayerChooser* output = dataPage->GetOutput();
  if (!input->GetLayerName() || !*input->GetLayerName()) {
    Warn(dataPage, "@BufferInvalidSetting:Invalid settings",
         "@BufferNoInputLayer:The Input layer is not correctly specified.");
    return 0;
  }
  // Output type 1 writes to a file and needs its name; type 0 is a temporary layer, which needs
  // none.
  const int save = output->GetOutputType() == 1;
  if (save && (!output->GetFileName() || !*output->GetFileName())) {
    Warn(dataPage, "@BufferInvalidSetting:Invalid settings",
         "@BufferNoOutputLayer:The Output layer is not correctly specified.");
    return 0;
  }
  // The input is taken now: making the output adds a file to the project,
  // and the input box may then name another layer.
  GDBLayer_t* source = input->GetGDBLayer();
  // A layer chosen in the box exists already: its shapes are replaced.
  const bool existing = save && output->GetGDBLayer() != nullptr;
  if (!source || !output->CreateOutputLayer(0, 512, 512, -1, 0)) return 0;
  if (existing) {
    WUXWindow* window = GetWindow();
    WUXDisplay* display = window && window->GetDisplay() ? window->GetDisplay() : WUXDisplay::GetDefaultDisplay();
    // Only the answer 1, Yes, goes on. With no display to ask on, the answer counts as No and the
    // existing shapes are kept.
    if (!display || display->PopupDialog(YXTDialogQuestion, "@OverwriteConfirm:Overwrite Confirm",
                                         "@OverwriteQuestionSeg:Are you sure you want to overwrite existing segment?",
                                         "@@Yes|@@No", 1) != 1)
      return 0;
  }
  // The output's shapes are removed before the run: never the input's.
  if (output->GetGDBLayer() == source) {
    Warn(dataPage, "@BufferInvalidSetting:Invalid settings",
         "@BufferNoOutputLayer:The Output layer is not correctly specified.");
    return 0;
  }
  if (!output->GetGDBLayer()) return 0;
  // Both layers as they are now: the project's new file may change what
  // the choosers name before the run.
  runSource = source;
  runTarget = output->GetGDBLayer();
  // Taken together with the target, because Run needs the file and segment index of this layer to
  // add it to the map.
  runTargetDef = output->GetLayerDef(0);
  runDisplay = output->GetDisplayResults();
  runTemporary = output->GetOutputType() == 0;
  // From here on InputCB ignores changes, so the distance tables and the mode stay as they were
  // checked until Run reads them.
  dataPage->Freeze();
  return 1;
}

// Clears the target, buffers the recorded source into it with the settings of both pages and, if
// asked, adds the result to the map. It relies on the fields left by CanFinish and does nothing
// when a layer is missing.
void BufferWizard::Run() {
  GDBLayer_t* source = runSource;
  GDBLayer_t* target = runTarget;
  // The target is emptied next, so running with the same layer on both sides would delete the
  // input before it is read.
  if (!source || !target || source == target) return;
  GDBClearLayer(target);
  ShapeBuffer engine;
  engine.SetLayers(source, target,
                   dataPage->GetSelectedOnly()->IsSensitive() && dataPage->GetSelectedOnly()->GetPressed());
  BufferDistance distance;
  distance.kind = dataPage->GetMode();
  distance.levelCount = dataPage->GetLevels();
  // Without a chosen field the index is -1, which is raised to 0 here; the mode in kind tells
  // whether distances come from an attribute at all.
  distance.fieldIndex = std::max(0, dataPage->GetAttributeField());
  distance.fieldType = dataPage->GetAttributeType();
  const char* unit = dataPage->GetUnitsMenu()->GetText();
  const std::string unitName = unit ? unit : "";
  // Points into the local string, which has to live until DoBuffering has returned.
  distance.unitName = unitName.c_str();
  distance.unitsPerMetre = GetLinearConversionFactor(unitName.c_str());
  // The table is the page's own model, lent for the run, so the pages must not rebuild it before
  // the engine is done.
  distance.table = dataPage->GetModel(distance.kind);
  engine.SetDistance(&distance);
  const int side = std::max(0, outputPage->GetLineSides()->GetSelection());
  engine.SetOptions(side, std::max(0, outputPage->GetPolygonOptions()->GetSelection()),
                    std::max(0, outputPage->GetLineEnds()->GetSelection()),
                    std::max(0, outputPage->GetVertexOptions()->GetSelection()));
  engine.SetOutput(outputPage->Chosen(0), outputPage->Chosen(1), outputPage->Chosen(2), outputPage->Chosen(3),
                   outputPage->GetOutputAreas()->GetSelection() == 0);
  engine.DoBuffering();
  // Released only after the buffering, as the distance description is in use by the engine until
  // then.
  std::free(distance.levelDistances);
  if (runDisplay) {
    // The result is added to the map just when the user asked to see it and a project and the
    // output's file are there. Otherwise the layer is written and nothing is shown.
    TYRNProject* project = TYRNGetCurrentProject();
    if (project && runTargetDef.GetFILEPtr())
      project->AddFileToMap(runTargetDef.GetFILEPtr(), kVectorSegment, runTargetDef.GetIndex(), runTemporary, nullptr,
                            nullptr);
  }
}

namespace {

// The command's handler: raises the wizard that is open or makes a new one, and returns 1. It
// returns 0 only when there is no parent to put it on, trying the request's element, the program's
// display and the default display in that order.
int OpenBufferWizard(TYRNPanelRequest* request) {
  if (BufferWizard* open = BufferWizard::Current()) {
    if (open->GetWindow()) open->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
    return 1;
  }
  TKVApp* app = GetTKVApp();
  WUXParent* parent = request && request->element ? request->element
                      : app && app->GetDisplay()  ? static_cast<WUXParent*>(app->GetDisplay())
                                                  : WUXDisplay::GetDefaultDisplay();
  if (!parent) return 0;
  auto* wizard = new BufferWizard(parent, "@BufferWizardStep1:Buffer Wizard - Step 1 of 2 - Data and Size");
  wizard->AddCallback(
      WIZTerminateEvent::Code,
      [](XOMEvent* event) {
        // The callbacks are registered without a target, so the wizard is taken from the event's
        // source.
        auto* ended = static_cast<BufferWizard*>(event->GetSource());
        ended->Run();
        // Last, because the run reads the pages, which belong to the wizard. Nothing may touch
        // ended after this.
        ended->DestroyNow();
      },
      EvLow, nullptr, nullptr);
  wizard->AddCallback(
      WIZCancelEvent::Code, [](XOMEvent* event) { static_cast<BufferWizard*>(event->GetSource())->DestroyNow(); },
      EvLow, nullptr, nullptr);
  wizard->ShowCurrentPanel();
  return 1;
}

}  // namespace

void InstallBufferWizard() {
  // A panel already registered under this name is left in place, so calling this more than once
  // does no harm.
  if (!TYRNGetCommandPanel("BufferWizard")) TYRNSetCommandPanel("BufferWizard", OpenBufferWizard);
}
