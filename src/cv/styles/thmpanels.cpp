// The thematic generator's panels: method panels and "Range Definition", the ranged style builder, the
// unique and ranged generator modes, and the generating area whose "Update Styles" regenerates the table.
#include "cv/styles/thmpanels.h"

#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/containers.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/layerrsthelpers.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/styles/thmgenerator.h"
#include "gearkit/compat.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"

namespace {

// These two names stand for values that are not ordinary fields. In the range panel and the area
// they are matched without regard to case after a field lookup has failed, so a real column of the
// same name wins.
constexpr const char* kShapeId = "<Shape Id>";
constexpr const char* kPixelValue = "<Pixel Value>";

// A null on either side counts as no match. Callers rely on this to pass a missing field name
// straight in, since strcasecmp itself needs two valid strings.
int SameNoCase(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

struct MethodText {
  const char* element;
  const char* name;
  // Holds one %s, which UpdateStyles replaces with the field name. It is null for the deviation
  // method, whose text depends on the list entry and comes from kDeviationDescriptions instead.
  const char* description;
};
// Indexed directly by Kind, so the rows must stay in the order of the enumerators. A row out of
// place would give a panel the widget name, menu text and description of another method.
const MethodText kMethods[CREMethodPanel::kCount] = {
    {"CREEqualInterval", "@EqualInterval:Equal Interval", "@CREEqualIntervalOn:Equal Intervals on %s"},
    {"CREDefinedInterval", "@DefinedInterval:Defined Interval", "@DefinedIntervalOn:Defined Intervals on %s"},
    {"CREStandardDeviation", "@StandardDeviation:Standard Deviation", nullptr},
    {"CREEqualCount", "@EqualCount:Equal Count", "@EqualCountOn:Equal Count on %s"},
    {"CREEqualArea", "@EqualArea:Equal Area", "@EqualAreaOn:Equal Area on %s"},
    {"CREEqualPerimeter", "@EqualPerimeter:Equal Perimeter", "@EqualPerimeterOn:Equal Perimeter on %s"},
    {"CREEqualLength", "@EqualLength:Equal Length", "@EqualLengthOn:Equal Length on %s"},
};
// Indexed by the selected row of the deviation list, so the order must match the token text given
// to that list in BuildControls. The same index goes to SetDeviationFraction.
const char* const kDeviationDescriptions[4] = {"@StandardDeviationOn_1:Standard Deviation on %s",
                                               "@StandardDeviationOn_half:1/2 Standard Deviation on %s",
                                               "@StandardDeviationOn_third:1/3 Standard Deviation on %s",
                                               "@StandardDeviationOn_quarter:1/4 Standard Deviation on %s"};

// A missing element and an element without text both give an empty string, which atoi and atof
// then read as 0. Callers therefore need no null check of their own.
std::string TextOf(const WUXElement* element) {
  const char* text = element ? element->GetText() : nullptr;
  return text ? text : "";
}

// The entries of an option menu or list as one "|"-separated token text.
std::string Tokens(const std::vector<std::string>& entries) {
  // The separator is added once the text is non-empty, so "A" and "B" give "A|B" with no bar at
  // either end. An entry that holds a bar itself would come out as two items.
  std::string text;
  for (const std::string& entry : entries) text += (text.empty() ? "" : "|") + entry;
  return text;
}

// Menu items are the children of the menu, addressed by position. A null menu or an index outside
// the children is ignored, so callers may ask for entries that the menu does not hold at the
// moment.
void SetItemSensitive(WUXOptionMenu* menu, int index, int flag) {
  if (menu && index >= 0 && index < menu->GetNumChildren()) menu->GetChildren()[index]->SetSensitive(flag);
}

int ItemSensitive(WUXOptionMenu* menu, int index) {
  return menu && index >= 0 && index < menu->GetNumChildren() && menu->GetChildren()[index]->IsSensitive();
}

// The family of a style over all its parts: 1 point, 2 line, 3 polygon,
// 4 text, 5 raster; the highest one found.
int StyleFamily(RSTAbstract* table, ARTStyle_t* style) {
  // Taking the maximum lets the strongest part decide: a fill (3) with an outline (2) counts as 3.
  // A style without parts stays at 0, which fits none of the kinds listed in SuitsKind.
  int family = 0;
  for (int i = 0; i < table->GetNumOfParts(style); ++i)
    family = std::max(family, static_cast<int>(table->GetPrimitiveType(style, i)));
  return family;
}

// Whether the builder keeps a style of that family for the layer's kind.
int SuitsKind(int kind, int family) {
  // The family is the highest among the parts, so a style mixing points and lines arrives as 2 and
  // is dropped for kinds 3 and 5. Text styles (4) are kept for none of the listed kinds, while an
  // unlisted kind keeps everything.
  switch (kind) {
    case 3:
    case 5:
      return family == 1;
    case 2:
      return family == 2 || family == 3;
    case 4:
      return family == 2 || family == 3 || family == 5;
    case 1:
    case 6:
      return family == 2;
    default:
      return 1;
  }
}

}  // namespace

// ---------------------------------------------------------------- method panels

CREMethodPanel::CREMethodPanel(WUXParent* parent, Kind kind)
    : WUXArea(parent, kMethods[kind].element, wuxMargin, 0, wuxEnd), kind(kind) {
  BuildControls();
}

// Creates either a text field or the deviation list. Apply and DescriptionFormat test these
// pointers, and the one that does not belong to the method has to stay null for them.
void CREMethodPanel::BuildControls() {
  WUXLabel* label = nullptr;
  if (kind == DefinedInterval) {
    label = new WUXLabel(this, "CREDefinedIntervalL", wuxText, "@CREDefinedIntervalL:Interval Step Size", wuxEnd);
    field = new WUXTextField(this, "CREDefinedIntervalTF", wuxWidthInChars, 8, wuxText, MkName("%d", 100), wuxEnd);
  } else if (kind == StandardDeviation) {
    label =
        new WUXLabel(this, "CREStandardDeviationL", wuxText, "@CREStandardDeviationL:Derivations per class", wuxEnd);
    list = new WUXList(this, "CREStandardDeviationLST", wuxHeightInChars, 4, wuxWidthInChars, 14, wuxEnd);
    list->SetList(0, wuxTokenString,
                  "@ClassList-1-Std-Dev:1 Std. Dev.|@ClassList-1/2-Std-Dev:1/2 Std. Dev.|"
                  "@ClassList-1/3-Std-Dev:1/3 Std. Dev.|@ClassList-1/4-Std-Dev:1/4 Std. Dev.",
                  wuxEnd);
    list->SetSelection(0, 0, 0);
  } else {
    label = new WUXLabel(this, "CREEqualIntervalL", wuxText, "@CREEqualIntervalL:Number of classes", wuxEnd);
    // The leading blanks do no harm when the text is read back, because atoi skips white space and
    // returns 5.
    field = new WUXTextField(this, "CREEqualIntervalTF", wuxWidthInChars, 8, wuxText, MkName("  %d", 5), wuxEnd);
  }
  // The list is taken when there is no field, so the second grid cell holds whichever control this
  // method was given.
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, label, wuxElement,
                 field ? static_cast<WUXElement*>(field) : static_cast<WUXElement*>(list), wuxEnd);
}

const char* CREMethodPanel::GetDisplayName() const { return NLSLookup(kMethods[kind].name); }

std::string CREMethodPanel::DescriptionFormat() const {
  if (kind != StandardDeviation) return NLSLookup(kMethods[kind].description);
  // A missing list or an invalid selection falls back to entry 0. Apply uses the same fallback, so
  // the group name describes the deviation step that is really used.
  int selected = list ? list->GetSelection() : 0;
  if (selected < 0 || selected > 3) selected = 0;
  return NLSLookup(kDeviationDescriptions[selected]);
}

// Area and perimeter need kinds 2 or 4, and length needs 1 or 6. The remaining methods work on
// values alone and are offered for every kind. The result drives the sensitivity of the method
// menu.
int CREMethodPanel::IsApplicable(int geometryKind) const {
  if (kind == EqualArea || kind == EqualPerimeter) return geometryKind == 2 || geometryKind == 4;
  if (kind == EqualLength) return geometryKind == 1 || geometryKind == 6;
  return 1;
}

// Loads the generator with mode, method number and the settings of this method, then starts the
// generation and passes its result on. The settings must come before the Generate call, which is
// given just the group argument and the class type. Equal count and standard deviation do not pass
// on the minimum and maximum.
int CREMethodPanel::Apply(THMGenerator* generator, double minimum, double maximum) {
  if (!generator) return 0;
  generator->SetMode(1);
  const std::string text = TextOf(field);
  // Empty or non-numeric text reads as 0 and a negative count is possible too; both become one
  // class. The deviation panel has no field, so it gets 1 here and does not use it.
  const int classes = std::max(1, std::atoi(text.c_str()));
  switch (kind) {
    case EqualInterval:
      generator->SetMethod(0);
      generator->SetClassCount(classes);
      generator->SetUserRange(minimum, maximum);
      generator->SetUseDataRange(0);
      return generator->GenerateRangedClasses(-1, THMGenerator::EqualInterval);
    case DefinedInterval: {
      generator->SetMethod(0);
      generator->SetUseDataRange(0);
      generator->SetUserRange(minimum, maximum);
      // Unreadable text gives 0, and anything below 1 is raised to 1, so a typed 0.25 works as 1.
      // This also keeps the division for the class count away from zero.
      const double typed = std::atof(text.c_str());
      const double step = typed >= 1.0 ? typed : 1.0;
      generator->SetDefinedStep(step);
      // Adding 0.5 before the cut rounds to the nearest count: 0 to 1040 with a step of 100 gives
      // 10.4, then 10.9, and so 10 classes. A maximum below the minimum gives a negative quotient
      // and ends at one class.
      generator->SetClassCount(std::max(1, static_cast<int>((maximum - minimum) / step + 0.5)));
      return generator->GenerateRangedClasses(-1, THMGenerator::DefinedInterval);
    }
    case StandardDeviation: {
      generator->SetMethod(2);
      const int selected = list ? list->GetSelection() : 0;
      // The row number itself is the setting, from 0 for one deviation to 3 for a quarter. No
      // selection counts as row 0.
      generator->SetDeviationFraction(selected >= 0 && selected <= 3 ? selected : 0);
      return generator->GenerateStdDevClasses(-1, 1);
    }
    case EqualCount:
      generator->SetMethod(1);
      generator->SetClassCount(classes);
      return generator->GenerateRangedClasses(-1, THMGenerator::EqualCount);
    case EqualArea:
      generator->SetMethod(3);
      generator->SetClassCount(classes);
      generator->SetUserRange(minimum, maximum);
      return generator->GenerateRangedClasses(-1, THMGenerator::EqualArea);
    // Perimeter and length share one route, with the same method number and the same class type.
    // The two panels differ in their texts and in the geometry kinds they apply to.
    case EqualPerimeter:
    case EqualLength:
      generator->SetMethod(4);
      generator->SetClassCount(classes);
      generator->SetUserRange(minimum, maximum);
      return generator->GenerateRangedClasses(-1, THMGenerator::EqualLength);
  }
  return 0;
}

// ---------------------------------------------------------------- range definition

CRERangeDefinition::CRERangeDefinition(WUXParent* parent, const char* name)
    : WUXArea(parent, name, wuxTitle, "@CRERangeDef:Range Definition", wuxMargin, 4, wuxEnd) {
  typeLabel = new WUXLabel(this, "CREClassificationTypeL", wuxText, "@@Type", wuxEnd);
  menu = new WUXOptionMenu(this, "CREClassificationsOM", wuxEnd);
  minLabel = new WUXLabel(this, "CREClassificationMinL", wuxText, "@@Min", wuxEnd);
  minField = new WUXTextField(this, "CREClassificationMinTF", wuxWidthInChars, 10, wuxEnd);
  maxLabel = new WUXLabel(this, "CREClassificationMaxL", wuxText, "@@Max", wuxEnd);
  maxField = new WUXTextField(this, "CREClassificationMaxTF", wuxWidthInChars, 10, wuxEnd);
  // The panels are created in the order of Kind and their names collected in the same loop. Menu
  // row, position in panels and Kind value are therefore the same number, which Choose and
  // ApplyMethodSensitivity depend on.
  std::vector<std::string> names;
  for (int k = 0; k < CREMethodPanel::kCount; ++k) {
    auto* panel = new CREMethodPanel(this, static_cast<CREMethodPanel::Kind>(k));
    panel->SetVisible(0);
    panels.push_back(panel);
    names.emplace_back(panel->GetDisplayName());
  }
  menu->SetList(0, wuxTokenString, Tokens(names).c_str(), wuxEnd);
  // Sets current before the callbacks are attached, so the methods that use it find a panel from
  // the start.
  Choose(0);
  menu->AddCallback(WUXValueChangedEvent::Code, MethodCB, EvNormal, nullptr, this);
  AddCallback(WUXRealizeEvent::Code, RealizeCB, EvNormal, nullptr, this);
}

// The layer's callbacks carry this object as their user data. Left in place, the next shape edit
// would call into a destroyed panel.
CRERangeDefinition::~CRERangeDefinition() { Unwatch(); }

// Chains the controls from top to bottom, with the Min and Max row hanging below whichever method
// panel is current. It has to run again after each switch, because that row is attached to the
// panel just shown.
void CRERangeDefinition::Layout() {
  menu->Place(wuxLeftAttach, typeLabel, wuxTopAlign, typeLabel, wuxEnd);
  WUXElement* above = menu;
  if (current) {
    current->Place(wuxTopAttach, menu, wuxLeftFlush, 1, wuxEnd);
    above = current;
  }
  minLabel->Place(wuxTopAttach, above, wuxLeftFlush, 1, wuxEnd);
  minField->Place(wuxLeftAttach, minLabel, wuxTopAlign, minLabel, wuxEnd);
  maxLabel->Place(wuxLeftAttach, minField, wuxTopAlign, minLabel, wuxEnd);
  maxField->Place(wuxLeftAttach, maxLabel, wuxTopAlign, minLabel, wuxEnd);
}

// Makes the panel at that row current and lays the area out again. An index out of range, such as
// -1 for no selection, keeps the current panel but still refreshes visibility and layout.
void CRERangeDefinition::Choose(int index) {
  if (index >= 0 && index < static_cast<int>(panels.size())) current = panels[static_cast<size_t>(index)];
  // Every other panel is hidden again: they share one place below the menu.
  // An area draws nothing of its own, so its controls are hidden with it.
  for (CREMethodPanel* panel : panels) {
    panel->SetVisible(panel == current);
    for (int i = 0; i < panel->GetNumChildren(); ++i) panel->GetChildren()[i]->SetVisible(panel == current);
  }
  Layout();
}

void CRERangeDefinition::MethodCB(XOMEvent* event) {
  auto* self = static_cast<CRERangeDefinition*>(event->GetUserData());
  self->Choose(self->menu->GetSelection());
}

void CRERangeDefinition::RealizeCB(XOMEvent* event) {
  auto* self = static_cast<CRERangeDefinition*>(event->GetUserData());
  self->SetVisible(1);
  // Realizing the area puts the choice back to the first method, so the menu and the panel shown
  // agree.
  self->menu->SetSelection(0, 0, 0);
  // Showing the panel showed every method panel: only the current stays.
  self->Choose(0);
}

// Any creation, change or deletion of a shape computes the limits afresh. Values the user typed
// into Min and Max are replaced by this.
void CRERangeDefinition::ShapesCB(XOMEvent* event) {
  auto* self = static_cast<CRERangeDefinition*>(event->GetUserData());
  self->Fill();
}

void CRERangeDefinition::Unwatch() {
  if (layer) layer->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
}

// Switches the panel to another layer and field and fills in the limits. A null layer or field
// name is ignored as a whole: the former source stays watched and its limits stay on display.
void CRERangeDefinition::SetSource(TYRNMapLayer* source, GDBLayer_t* vector, const char* field) {
  if (!source || !field) return;
  // Must come before layer is replaced, since Unwatch works on the stored pointer. It also
  // prevents a second set of callbacks when the same layer is set again for another field.
  Unwatch();
  layer = source;
  vectorLayer = vector;
  fieldName = field;
  // Shape events matter for vector data alone. For a raster the limits are read once, here.
  if (vectorLayer)
    for (int code : {static_cast<int>(VLYRShapeModifiedEvent::Code), static_cast<int>(VLYRShapeCreatedEvent::Code),
                     static_cast<int>(VLYRShapeDeletedEvent::Code)})
      layer->AddCallback(code, ShapesCB, EvNormal, nullptr, this);
  Fill();
}

// Works out the Min and Max texts from one of three sources: the shape ids, the values of a
// numeric field, or the histogram of a raster layer. At the end it refreshes the geometry kind and
// with it the methods on offer.
void CRERangeDefinition::Fill() {
  // A field without usable values disables both entries further down, so they are enabled again
  // before the new source is looked at.
  minField->SetSensitive(1);
  maxField->SetSensitive(1);
  if (vectorLayer) {
    const int index = GDBGetFieldIndex(vectorLayer, fieldName.c_str());
    // The lookup comes first; the reserved name counts just when the layer has no field called
    // that.
    if (index < 0 && SameNoCase(fieldName.c_str(), kShapeId)) {
      // -1 means that no id has been seen yet. Ids 4, 2 and 9 give low 4, then 2, and high 4, then
      // 9.
      int low = -1, high = -1;
      for (int id = GDBGetFirst(vectorLayer); id != -1; id = GDBGetNext(vectorLayer, id)) {
        if (low < 0 || id < low) low = id;
        high = std::max(high, id);
      }
      minField->SetText(MkName("%d", low), 0);
      maxField->SetText(MkName("%d", high), 0);
    } else if (index < 0) {
      // An unknown field leaves the limits blank but editable, so the user can still type a range.
      // Blank texts are read as 0 by ApplyCurrent.
      minField->SetText("", 0);
      maxField->SetText("", 0);
    } else {
      const int type = GDBGetFieldType(vectorLayer, index);
      // Other field types, strings among them, have no numeric range. The flag is part of the loop
      // condition below, so for them no record is read and the entries end up blank and disabled.
      const int numeric = type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE || type == GDB_FIELD_INTEGER;
      const char* noDataText = numeric ? GDBGetFieldNoDataValue(vectorLayer, index) : nullptr;
      // The no-data value is stored as text. The 0.0 used without one is a mere filler: the
      // comparison in the loop also asks for noDataText, so real zeros still count.
      const double noData = noDataText ? std::atof(noDataText) : 0.0;
      // Starting from inverted limits lets the first value set both. The upper one needs -DBL_MAX,
      // because DBL_MIN is the smallest positive normal number and would hide a maximum below
      // zero.
      double low = DBL_MAX, high = -DBL_MAX;
      int found = 0;
      for (int id = GDBGetFirst(vectorLayer); numeric && id != -1; id = GDBGetNext(vectorLayer, id)) {
        const GDBField* value = GDBGetFieldValue(vectorLayer, id, index);
        if (!value) continue;
        // The value is read from the member that belongs to the field type and widened to double,
        // so one comparison serves the three numeric types.
        const double v = type == GDB_FIELD_FLOAT    ? static_cast<double>(value->f)
                         : type == GDB_FIELD_DOUBLE ? value->d
                                                    : static_cast<double>(value->i);
        if (noDataText && v == noData) continue;
        low = std::min(low, v);
        high = std::max(high, v);
        found = 1;
      }
      // Reached for a non-numeric field, for a layer without records, and when the values are all
      // missing or no-data. Disabling the entries shows that there is no range to edit.
      if (!found) {
        minField->SetText("", 0);
        maxField->SetText("", 0);
        minField->SetSensitive(0);
        maxField->SetSensitive(0);
      } else {
        // The limits are shown in the field's own format. ApplyCurrent parses these texts again,
        // so classes are built from the limits as shown, including any rounding by the format.
        const char* format = GDBGetFieldFormat(vectorLayer, index);
        minField->SetText(THMGenerator::FormatClassValue(type, format, low).c_str(), 0);
        maxField->SetText(THMGenerator::FormatClassValue(type, format, high).c_str(), 0);
      }
    }
  } else if (auto* raster = dynamic_cast<TYRNMapRasterLayer*>(layer)) {
    if (TYRNHistogram* histogram = raster->GetHistogram("PCTImage", 0, 1, nullptr)) {
      // The data limits become whole numbers; adding 0.5 before the cut turns 254.6 into 255.
      // Without a histogram both entries keep their former text.
      minField->SetText(MkName("%d", static_cast<int>(histogram->GetMinDataValue() + 0.5)), 0);
      maxField->SetText(MkName("%d", static_cast<int>(histogram->GetMaxDataValue() + 0.5)), 0);
    }
  }
  // The kind has to be current before the sensitivity is applied, because IsApplicable decides by
  // it.
  geometryKind = THMGeometryKind(layer, vectorLayer);
  ApplyMethodSensitivity();
}

void CRERangeDefinition::ApplyMethodSensitivity() {
  for (size_t k = 0; k < panels.size(); ++k)
    SetItemSensitive(menu, static_cast<int>(k), panels[k]->IsApplicable(geometryKind));
}

// The method entries are set again after the base call, so that switching the area on does not
// leave a method selectable that does not fit the geometry.
void CRERangeDefinition::SetSensitive(int flag) {
  WUXArea::SetSensitive(flag);
  ApplyMethodSensitivity();
}

// Reads the limits from the text fields at the moment of the call, so what the user typed is used
// rather than the values Fill computed. An empty text counts as 0.
int CRERangeDefinition::ApplyCurrent(THMGenerator* generator) {
  if (!current) return 0;
  return current->Apply(generator, std::atof(TextOf(minField).c_str()), std::atof(TextOf(maxField).c_str()));
}

std::string CRERangeDefinition::CurrentDescription() const { return current ? current->DescriptionFormat() : ""; }

std::string CRERangeDefinition::CurrentDisplayName() const { return current ? current->GetDisplayName() : ""; }

// ---------------------------------------------------------------- style builder

CRERangedStyleBuilder::CRERangedStyleBuilder(WUXParent* parent, const char* name, TYRNMapLayer* layer,
                                             RSTAbstract* target, RSTAbstract* layerTable)
    : WUXArea(parent, name, wuxMargin, 4, wuxEnd), layer(layer), layerTable(layerTable), target(target) {
  // These layer classes are treated as raster: the geometry kind is then found without a vector
  // layer, and base styles and copy sources are taken from raster tables.
  raster = layer && layer->IsAmong(
                        "TYRNMapThematicLayer|TYRNMapRBGLayer|TYRNMapRGBLayer|TYRNMapPCTLayer|"
                        "TYRNMapBitmapLayer");
  GDBLayer_t* vector = layer ? layer->GetGDBLayer() : nullptr;
  if (raster) vector = nullptr;
  geometryKind = THMGeometryKind(layer, vector);
  // Kinds 2, 4 and 7 have no size to vary. The flag disables the size controls and also makes
  // PrepareGenerator ignore them.
  sizeApplicable = geometryKind != 2 && geometryKind != 4 && geometryKind != 7;
  // A table handed in takes precedence over the layer's own. The explicit this-> is needed because
  // the parameter has the same name as the member.
  if (!this->layerTable && layer && !raster) this->layerTable = layer->GetRST(0);

  // The order of the two buttons matters: Generating takes row 0 as copying and everything else as
  // generating.
  radios = new WUXRadioManager(this, "StyleBuilderGenerateStylesRM", wuxTokenString,
                               "@StyleBuilderCopyStylesRB:Copy styles from|"
                               "@StyleBuilderGenerateStylesRB:Generate new styles",
                               wuxEnd);
  fileLabel = new WUXLabel(this, "StyleBuilderCopyStyles-FilesL", wuxText, "@FileL:File:", wuxEnd);
  sourceMenu = new WUXOptionMenu(this, "StyleBuilderCopyStylesCB", wuxEnd);
  browse = new WUXButton(this, "StyleBuilderCopyStylesBrowseB", wuxText, "@Browse...:Browse...", wuxEnd);
  basedOn = new WUXLabel(this, "StyleBuilderGenerateStylesL", wuxText, "@BasedOn:Based on", wuxEnd);
  // Must run before the list is created, since the list height follows the number of base styles,
  // held between 1 and 3 rows: none gives 1, two give 2, ten give 3.
  BuildBaseStyles();
  baseList = new WUXList(this, "StyleBuilderStylesList", wuxHeightInChars,
                         std::max(1, std::min(3, static_cast<int>(baseCodes.size()))), wuxWidthInChars, 24, wuxEnd);
  varyColour = new WUXCheckBox(this, "StyleBuilderVaryColor", wuxText, "@StyleBuilderVaryColor:Vary color", wuxEnd);
  varyColour->SetPressed(1, 0);
  ramps = new WUXList(this, "StyleBuilderColorRamps", wuxHeightInChars, 3, wuxWidthInChars, 24, wuxEnd);
  varySize = new WUXCheckBox(this, "StyleBuilderVarySize", wuxText, "@StyleBuilderVarySize:Vary size", wuxEnd);
  fromLabel = new WUXLabel(this, "StyleBuilderVarySizeFromL", wuxText, "@FromL:From:", wuxEnd);
  fromField =
      new WUXTextField(this, "StyleBuilderVarySizeFromTF", wuxWidthInChars, 6, wuxText, MkName("%.2f", 1.0), wuxEnd);
  byLabel = new WUXLabel(this, "StyleBuilderVarySizeByL", wuxText, "@StyleBuilderBy:By:", wuxEnd);
  byField =
      new WUXTextField(this, "StyleBuilderVarySizeByTF", wuxWidthInChars, 6, wuxText, MkName("%.2f", 1.0), wuxEnd);

  // One name per base code in the same order, so that a selected row leads back to its code in
  // PrepareGenerator. The style's own name is preferred, then its key, and last the bare number,
  // so no row is left without text.
  std::vector<std::string> names;
  for (int code : baseCodes) {
    const ARTStyle_t* style = baseTable->GetStyleById(code);
    const char* key = baseTable->GetKeyByREPCode(code);
    names.emplace_back(style && style->name && *style->name ? style->name : key ? key : MkName("%d", code));
  }
  if (!names.empty()) baseList->SetList(0, wuxTokenString, Tokens(names).c_str(), wuxEnd);
  std::vector<std::string> rampNames;
  // The ramps are labelled from 1, while the selected row, which counts from 0, is what goes to
  // GetKnownPCT later.
  for (int r = 0; r < TYRNPCT::GetNumberPredefinedPCTs(); ++r) rampNames.emplace_back(MkName("%d", r + 1));
  if (!rampNames.empty()) ramps->SetList(0, wuxTokenString, Tokens(rampNames).c_str(), wuxEnd);
  ramps->SetSelection(0, 0, 0);
  ListSources();
  SelectInitialBaseStyle();

  // One row per choice: copying with its source, then generating with its
  // base style, colour ramp and sizes.
  const WUXArray& buttons = radios->GetRadioButtons();
  // Both buttons belong to the radio manager and serve as anchors for the rows below them, so the
  // placement that refers to them is done only when both exist.
  WUXElement* copyButton = buttons.GetCount() > 0 ? buttons[0] : nullptr;
  WUXElement* generateButton = buttons.GetCount() > 1 ? buttons[1] : nullptr;
  if (copyButton && generateButton) {
    fileLabel->Place(wuxTopAttach, copyButton, wuxLeftFlush, 1, wuxEnd);
    sourceMenu->Place(wuxLeftAttach, fileLabel, wuxTopAlign, fileLabel, wuxEnd);
    browse->Place(wuxLeftAttach, sourceMenu, wuxTopAlign, fileLabel, wuxEnd);
    generateButton->Place(wuxTopAttach, browse, wuxLeftFlush, 1, wuxEnd);
    basedOn->Place(wuxTopAttach, generateButton, wuxLeftFlush, 1, wuxEnd);
  }
  baseList->Place(wuxLeftAttach, basedOn, wuxTopAlign, basedOn, wuxEnd);
  varyColour->Place(wuxTopAttach, baseList, wuxLeftFlush, 1, wuxEnd);
  ramps->Place(wuxLeftAttach, varyColour, wuxTopAlign, varyColour, wuxEnd);
  varySize->Place(wuxTopAttach, ramps, wuxLeftFlush, 1, wuxEnd);
  fromLabel->Place(wuxLeftAttach, varySize, wuxTopAlign, varySize, wuxEnd);
  fromField->Place(wuxLeftAttach, fromLabel, wuxTopAlign, varySize, wuxEnd);
  byLabel->Place(wuxLeftAttach, fromField, wuxTopAlign, varySize, wuxEnd);
  byField->Place(wuxLeftAttach, byLabel, wuxTopAlign, varySize, wuxEnd);
  // Generating is the initial choice. The callbacks are attached later, so the matching
  // sensitivity is applied by hand on the next line.
  radios->SetSelection(1, 0, 0);
  ApplySensitivity();
  for (WUXElement* e :
       {static_cast<WUXElement*>(radios), static_cast<WUXElement*>(varyColour), static_cast<WUXElement*>(varySize)})
    e->AddCallback(WUXValueChangedEvent::Code, ChangedCB, EvNormal, nullptr, this);
  AddCallback(WUXPopupEvent::Code, PopupCB, EvNormal, nullptr, this);
}

CRERangedStyleBuilder::~CRERangedStyleBuilder() {
  // The working table is created by BuildBaseStyles for this builder alone and is released with
  // it. The layer's table and the target belong to others and are left untouched.
  if (baseTable) baseTable->DestroyNow();
}

// Prepares a private table of styles to start from and lists their codes. It works on a copy of
// the layer's table, so the deletions below do not touch the layer's own styles. Raster layers,
// and layers without a table, start from an empty raster table.
void CRERangedStyleBuilder::BuildBaseStyles() {
  if (raster || !layerTable) {
    baseTable = RSTMgr::NewEmptyWorkingRST(0, 0);
    if (baseTable) baseTable->SetRasterRST();
  } else {
    baseTable = RSTMgr::NewWorkingRST(layerTable);
    if (baseTable) baseTable->SetName("WorkingDefaultRST");
  }
  if (!baseTable) return;
  // The codes are collected first and deleted afterwards, because deleting a style while walking
  // the chain would take away the element the next step starts from.
  std::vector<int> unsuited;
  for (ARTStyle_t* s = baseTable->GetFirstStyle(); s; s = baseTable->GetNextStyle(s))
    if (!SuitsKind(geometryKind, StyleFamily(baseTable, s))) unsuited.push_back(s->id);
  for (int code : unsuited) baseTable->DeleteStyle(code, -1, 0);
  // A non-vector layer with nothing left still needs one style to build on, so a single raster
  // fill is added. A vector layer may end up with an empty list, and PrepareGenerator then passes
  // on a null base style.
  if (baseTable->IsEmpty() && !TYRNMapLayer::IsVectorLayer(layer)) {
    // The group has to exist first, because the fill is created with the id of its group.
    if (!baseTable->GetFirstGroup()) baseTable->CreateGroup("DummyGroup", -1, 0);
    if (TKVLutGroup_t* group = baseTable->GetFirstGroup()) {
      ARTStyle_t* fill = REPCreateRasterFill("DummyStyle", 1, 0, 0, group->id, nullptr, nullptr, 100.0);
      // A negative result means the table did not take the style, so it is destroyed here. Once
      // accepted, it belongs to the table.
      if (fill && baseTable->AddStyle(fill, "DummyStyle", 0) < 0) ARTDestroyStyle(fill);
    }
    baseTable->SetRasterRST();
  }
  for (ARTStyle_t* s = baseTable->GetFirstStyle(); s; s = baseTable->GetNextStyle(s)) baseCodes.push_back(s->id);
  // Ascending codes give the list a stable order, and the rows of baseList follow it one to one.
  std::sort(baseCodes.begin(), baseCodes.end());
}

// Picks the row to preselect by geometry kind. Kinds 1 and 6 take the second row, whatever its
// code, while 2 and 4 look for the style with code 2. With codes 1, 2 and 5 both lead to row 1;
// with the single code 4 both fall back to row 0.
void CRERangedStyleBuilder::SelectInitialBaseStyle() {
  int entry = 0;
  if (geometryKind == 1 || geometryKind == 6) {
    entry = 1;
  } else if (geometryKind == 2 || geometryKind == 4) {
    const auto two = std::find(baseCodes.begin(), baseCodes.end(), 2);
    entry = two == baseCodes.end() ? 0 : static_cast<int>(two - baseCodes.begin());
  }
  if (entry >= static_cast<int>(baseCodes.size())) entry = 0;
  if (!baseCodes.empty()) baseList->SetSelection(entry, 0, 0);
}

// Collects the tables that styles can be copied from. The target itself is left out, as are tables
// of the other type, raster or vector. sources and sourceNames grow together, so a menu row is
// also the index of its table.
void CRERangedStyleBuilder::ListSources() {
  RSTMgr* manager = RSTMgr::Instance();
  XOMArray* list = manager ? manager->GetIndirectList() : nullptr;
  FMFileManager* files = GetProjectFileManager();
  XOMIter iter;
  for (XOMObject* o = list ? list->Start(iter) : nullptr; o; o = list->Next(iter)) {
    auto* table = dynamic_cast<RST*>(o);
    if (!table || table == target) continue;
    if (raster ? !table->IsRasterRST() : !table->IsVectorRST()) continue;
    const int id = table->GetFileId();
    // The file name is shown just for a known file that is not hidden. Other tables are labelled
    // as being in memory.
    const char* file =
        files && id >= 0 && files->FindById(id) && !files->IsHidden(id) ? files->GetFileName(id) : nullptr;
    const std::string base =
        MkName("%s - %s", table->GetName() ? table->GetName() : "", file ? file : NLSLookup("@InMemory:In Memory"));
    // Counts the earlier entries with the same base name, plain or numbered, to keep the menu
    // texts distinct. Three tables called "Roads - a.shp" become "Roads - a.shp", "Roads -
    // a.shp(2)" and "Roads - a.shp(3)".
    const int seen = static_cast<int>(std::count_if(sourceNames.begin(), sourceNames.end(), [&](const std::string& n) {
      return n == base || n.rfind(base + "(", 0) == 0;
    }));
    sourceNames.push_back(seen ? std::string(MkName("%s(%d)", base.c_str(), seen + 1)) : base);
    sources.push_back(table);
  }
  if (!sourceNames.empty()) sourceMenu->SetList(0, wuxTokenString, Tokens(sourceNames).c_str(), wuxEnd);
}

int CRERangedStyleBuilder::Generating() const { return !radios || radios->GetSelection() != 0; }

// Enables the controls in steps: the area itself must be on, then the radio choice selects the
// copy or the generate group, and within the latter the ramps and sizes also need their check box.
// It has to be called after a change to any of these conditions.
void CRERangedStyleBuilder::ApplySensitivity() {
  const int generating = Generating();
  const int on = IsSensitive();
  sourceMenu->SetSensitive(on && !generating);
  browse->SetSensitive(on && !generating);
  baseList->SetSensitive(on && generating);
  basedOn->SetSensitive(on && generating);
  varyColour->SetSensitive(on && generating);
  ramps->SetSensitive(on && generating && varyColour->GetPressed());
  varySize->SetSensitive(on && generating && sizeApplicable);
  const int sizes = on && generating && sizeApplicable && varySize->GetPressed();
  for (WUXElement* e : {static_cast<WUXElement*>(fromLabel), static_cast<WUXElement*>(fromField),
                        static_cast<WUXElement*>(byLabel), static_cast<WUXElement*>(byField)})
    e->SetSensitive(sizes);
}

// The base call comes first, because ApplySensitivity asks IsSensitive for the new state.
void CRERangedStyleBuilder::SetSensitive(int flag) {
  WUXArea::SetSensitive(flag);
  ApplySensitivity();
}

void CRERangedStyleBuilder::ChangedCB(XOMEvent* event) {
  static_cast<CRERangedStyleBuilder*>(event->GetUserData())->ApplySensitivity();
}

// On popup the base style returns to the default for the geometry; the other controls keep their
// settings.
void CRERangedStyleBuilder::PopupCB(XOMEvent* event) {
  static_cast<CRERangedStyleBuilder*>(event->GetUserData())->SelectInitialBaseStyle();
}

// Hands the state of the controls to the generator. It has to run before the classes are
// generated, as UpdateStyles does. Without a valid selection the base style is passed as null,
// which replaces the one from an earlier run.
void CRERangedStyleBuilder::PrepareGenerator(THMGenerator* generator) {
  if (!generator) return;
  const int selected = baseList->GetSelection();
  const ARTStyle_t* base = baseTable && selected >= 0 && selected < static_cast<int>(baseCodes.size())
                               ? baseTable->GetStyleById(baseCodes[static_cast<size_t>(selected)])
                               : nullptr;
  generator->SetBaseStyle(base);
  generator->SetVaryColour(varyColour->GetPressed());
  if (varyColour->GetPressed()) {
    // Both steps can come out negative, the first when no row is selected. Each is raised to 0, so
    // the first ramp is used in that case.
    const int ramp = std::max(0, ramps->GetSelection());
    generator->SetRampNumber(std::max(0, TYRNPCT::GetKnownPCT(ramp)));
  }
  generator->SetVarySize(varySize->GetPressed() && sizeApplicable);
  if (varySize->GetPressed() && sizeApplicable) {
    generator->SetSizeStart(std::atof(TextOf(fromField).c_str()));
    generator->SetSizeStep(std::atof(TextOf(byField).c_str()));
  } else {
    // The generator is kept between updates, so start and step are put back to 1 here. Otherwise
    // sizes from an earlier run would remain set in it.
    generator->SetSizeStart(1.0);
    generator->SetSizeStep(1.0);
  }
}

// Replaces the generated styles by those of the chosen table that have the same key. It must
// follow the generation, which creates the keys to match. Having nothing to copy counts as
// success; 0 is returned just for a source of the wrong type, after a warning.
int CRERangedStyleBuilder::ApplyCopy() {
  if (Generating()) return 1;
  const int selected = sourceMenu->GetSelection();
  if (!target || selected < 0 || selected >= static_cast<int>(sources.size())) return 1;
  RSTAbstract* source = sources[static_cast<size_t>(selected)];
  if (raster ? !source->IsRasterRST() : !source->IsVectorRST()) {
    PopupWarning(NLSLookup("@WrongRSTType:Wrong RST Type selected as source"), nullptr);
    return 0;
  }
  // The codes are gathered before any change, since ModifyStyle puts a new style in place of the
  // one the walk would be standing on.
  std::vector<int> codes;
  for (ARTStyle_t* s = target->GetFirstStyle(); s; s = target->GetNextStyle(s)) codes.push_back(s->id);
  for (int code : codes) {
    const char* key = target->GetKeyByREPCode(code);
    const ARTStyle_t* from = key ? source->GetStyleByKey(key) : nullptr;
    const ARTStyle_t* to = target->GetStyleById(code);
    // A class whose key the source does not know keeps its generated style.
    if (!from || !to) continue;
    ARTStyle_t* copy = ARTCreateStyleCopy(from);
    // The copy takes over the code and group of the style it replaces. With the source's values it
    // would address a different entry of the target table.
    copy->id = code;
    copy->group = to->group;
    target->LinkStyleSymbolDataSet(copy);
    // Any result other than 0 means the table did not take the copy, so it is released here;
    // otherwise the table owns it.
    if (target->ModifyStyle(copy, 1) != 0) ARTDestroyStyle(copy);
  }
  return 1;
}

// ---------------------------------------------------------------- generator modes

CREGeneratorModeDefinition::CREGeneratorModeDefinition(TYRNMapLayer* layer, int ranged, const char* name)
    : layer(layer), ranged(ranged), name(name ? name : "") {}

// The stored name is a key with a default text and is looked up on each call. ModeCB compares this
// result with the menu text, which was filled from the same call.
const char* CREGeneratorModeDefinition::GetName() const { return NLSLookup(name.c_str()); }

CREUniqueValuesModeDefinition::CREUniqueValuesModeDefinition(TYRNMapLayer* layer)
    : CREGeneratorModeDefinition(layer, 0, "@UniqueValues:Unique Values") {}

std::string CREUniqueValuesModeDefinition::DescriptionFormat() const {
  return NLSLookup("@CREUniqueValueOnField:Unique Values on %s");
}

// Chooses the generation by the kind of data. A usable field goes by its type, to strings or
// numbers. Without one, a thematic layer is classified by pixel value and the shape id name by
// shape ids; anything else returns 0.
int CREUniqueValuesModeDefinition::Generate(THMGenerator* generator, GDBLayer_t* vectorLayer, const char* field) {
  if (!generator) return 0;
  int type = 0, counts = 0;
  if (vectorLayer && field && !IsReservedFieldName(field)) {
    const int index = GDBGetFieldIndex(vectorLayer, field);
    type = index >= 0 ? GDBGetFieldType(vectorLayer, index) : 0;
    // The field counts when it exists, has a type other than 0 and is not of the counted integer
    // type. Otherwise the reserved cases below are tried.
    counts = index >= 0 && type != 0 && type != GDB_FIELD_COUNTED_INT;
  }
  if (counts) generator->SetFieldName(field);
  generator->SetMode(0);
  generator->SetMethod(-1);
  if (!counts) {
    // Tested before the shape id, so a thematic layer takes the pixel route whatever name was
    // passed, even a null one.
    if (layer && layer->IsA("TYRNMapThematicLayer")) return generator->GenerateUniquePixels(-1);
    if (SameNoCase(field, kShapeId)) {
      generator->SetFieldName(field);
      return generator->GenerateUniqueShapeIds(-1);
    }
    return 0;
  }
  return type == GDB_FIELD_STRING ? generator->GenerateUniqueStrings(-1) : generator->GenerateUniqueNumeric(-1);
}

CRERangedValuesModeDefinition::CRERangedValuesModeDefinition(TYRNMapLayer* layer)
    : CREGeneratorModeDefinition(layer, 1, "@RangedValues:Ranged Values") {}

// Creates no classes yet: it checks the field and sets name and mode. A result of 1 tells
// UpdateStyles to go on with ApplyCurrent of the range panel, which generates the classes with the
// chosen method.
int CRERangedValuesModeDefinition::Generate(THMGenerator* generator, GDBLayer_t* vectorLayer, const char* field) {
  if (!generator) return 0;
  if (vectorLayer && field && !IsReservedFieldName(field)) {
    const int index = GDBGetFieldIndex(vectorLayer, field);
    const int type = index >= 0 ? GDBGetFieldType(vectorLayer, index) : 0;
    if (index >= 0 && type != 0 && type != GDB_FIELD_STRING && type != GDB_FIELD_COUNTED_INT) {
      generator->SetFieldName(field);
      generator->SetMode(1);
      return 1;
    }
    // Reached when the lookup gave no usable numeric field. The two reserved names are still
    // accepted, and other names end in the 0 below.
    if (SameNoCase(field, kShapeId) || SameNoCase(field, kPixelValue)) {
      generator->SetFieldName(field);
      generator->SetMode(1);
      return 1;
    }
    return 0;
  }
  // Without a vector layer, or with a null or reserved name, there is no field type to check, so
  // the name is passed on as it is.
  generator->SetFieldName(field);
  generator->SetMode(1);
  return 1;
}

// ---------------------------------------------------------------- generating area

CREGeneratingArea::CREGeneratingArea(WUXParent* parent, const char* name, TYRNMapLayer* layer, GDBLayer_t* vectorLayer,
                                     RSTAbstract* target)
    : WUXArea(parent, name, wuxTitle, "@@Generating", wuxMargin, 4, wuxEnd),
      layer(layer),
      vectorLayer(vectorLayer),
      target(target) {
  // The kind must be known before the generator is created with it. One generator serves both
  // modes, and it is filled again from the panels at each update.
  geometryKind = THMGeometryKind(layer, vectorLayer);
  generator = new THMGenerator(layer, vectorLayer, target, geometryKind);
  modes[0] = new CREUniqueValuesModeDefinition(layer);
  modes[1] = new CRERangedValuesModeDefinition(layer);
  current = modes[0];
  methodArea = new WUXArea(this, "MethodA", wuxMargin, 0, wuxEnd);
  methodLabel = new WUXLabel(methodArea, "MethodL", wuxText, "@@Method", wuxEnd);
  methodMenu = new WUXOptionMenu(methodArea, "MethodOM", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, methodLabel, wuxElement, methodMenu, wuxEnd);
  range = new CRERangeDefinition(this, "CRERangedValuesClassificationA");
  builderArea = new WUXArea(this, "BuilderA", wuxMargin, 0, wuxEnd);
  // The null layer table makes the builder take its base styles from the layer's own table, unless
  // the layer is raster.
  builder = new CRERangedStyleBuilder(builderArea, "CRERangedValuesBuilderA", layer, target, nullptr);
  update = new WUXButton(this, "UpdateRSTB", wuxText, "@UpdateStyles:Update Styles", wuxEnd);
  WUXArrangeGrid(WUXOVertical, 4, 0, 0, wuxElement, methodArea, wuxElement, range, wuxElement, builderArea, wuxElement,
                 update, wuxEnd);
  // The menu is filled first, because ApplySensitivity works on its items. The callbacks follow
  // last, once the panels they use exist.
  FillModeMenu();
  ApplySensitivity();
  methodMenu->AddCallback(WUXValueChangedEvent::Code, ModeCB, EvNormal, nullptr, this);
  methodMenu->AddCallback(WUXRealizeEvent::Code, RealizeCB, EvNormal, nullptr, this);
  update->AddCallback(WUXSelectEvent::Code, UpdateCB, EvNormal, nullptr, this);
}

// The generator and the two modes are plain objects owned by this area. The child widgets are not
// deleted here.
CREGeneratingArea::~CREGeneratingArea() {
  delete generator;
  delete modes[0];
  delete modes[1];
}

// Offers the modes for the current field and tries to keep the user's choice. Float, double,
// string and integer fields get both entries, as does a name that is no real field; another type
// leaves the menu empty.
void CREGeneratingArea::FillModeMenu() {
  const std::string shown = TextOf(methodMenu);
  std::vector<std::string> names;
  const int type = fieldIndex >= 0 && vectorLayer ? GDBGetFieldType(vectorLayer, fieldIndex) : 0;
  if (fieldIndex < 0 || type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE || type == GDB_FIELD_STRING ||
      type == GDB_FIELD_INTEGER)
    for (CREGeneratorModeDefinition* mode : modes) names.emplace_back(mode->GetName());
  methodMenu->SetList(0, wuxTokenString, Tokens(names).c_str(), wuxEnd);
  // The entry shown before is restored by its text if it is still in the list. Otherwise the row
  // of the current mode is selected.
  if (!shown.empty() && methodMenu->GetOptionItemIndex(shown.c_str()) >= 0)
    methodMenu->SetText(shown.c_str(), 0);
  else if (!names.empty())
    methodMenu->SetSelection(current == modes[1] ? 1 : 0, 0, 0);
}

// Decides whether the area can be used with the current field, then which modes fit it. A real
// field or one of the two reserved names switches it on; no name, the translated "None" or an
// unknown name switches it off.
void CREGeneratingArea::ApplySensitivity() {
  const char* name = hasField ? fieldName.c_str() : nullptr;
  const int none = !name || !*name || SameNoCase(name, NLSLookup("@@None"));
  int on = 0;
  // Stays null for a real field. For a reserved name it points to the question that the loop below
  // asks each mode, so both names share one loop.
  int (CREGeneratorModeDefinition::*accepts)() const = nullptr;
  if (fieldIndex >= 0) {
    on = 1;
  } else if (!none && SameNoCase(name, kShapeId)) {
    on = 1;
    accepts = &CREGeneratorModeDefinition::AcceptsShapeId;
  } else if (!none && SameNoCase(name, kPixelValue)) {
    on = 1;
    accepts = &CREGeneratorModeDefinition::AcceptsPixelValue;
  }
  methodArea->SetSensitive(on);
  builderArea->SetSensitive(on);
  builder->SetSensitive(on);
  update->SetSensitive(on);
  range->SetSensitive(on && current && current->IsRanged());
  if (!on) return;
  const int stringField =
      fieldIndex >= 0 && vectorLayer && GDBGetFieldType(vectorLayer, fieldIndex) == GDB_FIELD_STRING;
  // Menu rows follow the order of modes. The child count is checked as well, since the menu can be
  // empty for some field types.
  for (int m = 0; m < 2 && m < methodMenu->GetNumChildren(); ++m) {
    int item = 1;
    if (accepts) item = (modes[m]->*accepts)();
    if (stringField && !modes[m]->AcceptsStringFields()) item = 0;
    SetItemSensitive(methodMenu, m, item);
  }
  // The selected mode may just have been disabled, for example ranged values after a change to a
  // string field. The first enabled row is then selected and current is set along with it, so that
  // menu and mode stay in step.
  const int selected = methodMenu->GetSelection();
  if (selected >= 0 && !ItemSensitive(methodMenu, selected)) {
    for (int m = 0; m < methodMenu->GetNumChildren(); ++m)
      if (ItemSensitive(methodMenu, m)) {
        methodMenu->SetSelection(m, 0, 0);
        current = modes[m];
        break;
      }
    // current may have changed in the loop, so the range panel is switched again to match it.
    range->SetSensitive(current && current->IsRanged());
  }
}

// Finds the mode by the text shown rather than by row. If no name matches, the current mode stays.
void CREGeneratingArea::ModeCB(XOMEvent* event) {
  auto* self = static_cast<CREGeneratingArea*>(event->GetUserData());
  const std::string shown = TextOf(self->methodMenu);
  for (CREGeneratorModeDefinition* mode : self->modes)
    if (SameNoCase(mode->GetName(), shown.c_str())) self->current = mode;
  self->range->SetSensitive(self->current && self->current->IsRanged());
}

void CREGeneratingArea::RealizeCB(XOMEvent* event) {
  static_cast<CREGeneratingArea*>(event->GetUserData())->ApplySensitivity();
}

void CREGeneratingArea::UpdateCB(XOMEvent* event) {
  static_cast<CREGeneratingArea*>(event->GetUserData())->UpdateStyles();
}

// Takes over a new field, where null means none. fieldIndex must be set first, because both the
// menu and the sensitivity are derived from it. The range panel comes last and keeps its former
// source when the name is null.
void CREGeneratingArea::SetField(const char* name) {
  hasField = name != nullptr;
  fieldName = name ? name : "";
  fieldIndex = vectorLayer && name ? GDBGetFieldIndex(vectorLayer, name) : -1;
  FillModeMenu();
  generator->SetFieldIndex(fieldIndex);
  // Reserved names have no index, so the generator is given the name instead. For a real field the
  // index set above is used.
  if (fieldIndex < 0) generator->SetFieldName(name);
  range->SetSensitive(current && current->IsRanged());
  ApplySensitivity();
  if (name) range->SetSource(layer, vectorLayer, name);
}

// The generator and the builder each keep their own pointer to the target, so both must be told.
// Otherwise classes would be generated into one table and styles copied into another.
void CREGeneratingArea::SetTargetTable(RSTAbstract* table) {
  target = table;
  generator->SetTargetTable(table);
  builder->SetTargetTable(table);
}

void CREGeneratingArea::InvalidateStatistics() { generator->InvalidateStatistics(); }

// Rebuilds the target table: the group name is formed, the old styles are cleared, the new group
// is added, the generator is prepared and run, and copied styles are laid over the result. Without
// a mode or a target it returns 0 before anything is changed.
int CREGeneratingArea::UpdateStyles() {
  if (!current || !target) return 0;
  TKVBusyCursor busy;
  const char* field = hasField && !fieldName.empty() ? fieldName.c_str() : nullptr;
  std::string groupName;
  if (field) {
    const std::string format = current->IsRanged() ? range->CurrentDescription() : current->DescriptionFormat();
    // The description holds one %s for the field; the name is built as a
    // string of any length.
    const size_t at = format.find("%s");
    // "Equal Area on %s" with the field POP becomes "Equal Area on POP". A translated text without
    // the placeholder is used unchanged.
    groupName = at == std::string::npos ? format : format.substr(0, at) + field + format.substr(at + 2);
  } else {
    groupName = current->IsRanged() ? range->CurrentDisplayName() : current->GetName();
  }
  // The name is copied into a string before the clearing and set again after it, so the table
  // keeps its name and no pointer into the cleared table is used.
  const std::string tableName = target->GetName() ? target->GetName() : "";
  target->ClearREPStyleList();
  target->SetName(tableName.c_str());
  const int group = target->CreateGroup(groupName.c_str(), -1, 1);
  builder->PrepareGenerator(generator);
  // In ranged mode this first step just checks and prepares, and the range panel then creates the
  // classes. In unique mode it does the whole work.
  int done = current->Generate(generator, vectorLayer, field);
  if (done && current->IsRanged()) done = range->ApplyCurrent(generator);
  (void)group;
  // The former styles were cleared above, so a failed run leaves an emptied table. No event is
  // sent in this case.
  if (!done) {
    target->ClearRST(-1, 1, 0);
    return 0;
  }
  if (!builder->ApplyCopy()) target->ClearRST(-1, 1, 0);
  // The events go out after the last change to the table, so listeners find the finished styles.
  target->SendRegeneratedEvent();
  SendEvent(new WUXValueChangedEvent);
  return 1;
}
