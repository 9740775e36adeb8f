// The image-layer properties panel: the check of transparent values per data type, the transparency, opacity and
// no-data widgets of its Display page, and the page's Apply with its one map change.
#include "cv/panels/imagelayerpanel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/rastertransparency.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/graphiclistpanel.h"
#include "gearkit/vtextfield.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Opacity and no-data settings both hang on this port: without it WUXImageOpacity neither loads
// nor applies, and WUXImageNoDataValue::Load treats the colour as not shown. Whether a setting is
// on is read from the layer's named child, kBlendName for the blend and kNoDataName for the
// no-data colour.
const char kOperatorPort[] = "PixelOperator";
const char kBlendName[] = "BLEND_PIXEL";
const char kNoDataName[] = "VIEW_NO_DATA_PIXEL";
// Indexed by gun. The same index picks the label, the field, the source and the layer's
// transparency set-up, so the order red, green, blue must stay the same in all of them.
const char* const kFieldNames[] = {"TransparencyValueTF_Red", "TransparencyValueTF_Green", "TransparencyValueTF_Blue"};
const char* const kGunLabels[] = {"@RedValue:Red Value(s)     ", "@GreenValue:Green Value(s) ",
                                  "@BlueValue:Blue Value(s)   "};
const char* const kNoDataLabels[] = {"@RedSpace:Red         ", "@BreenSpace:Green       ", "@BlueSpace:Blue        "};

// Both bounds are inclusive. Type 4 gets limits slightly wider than the largest finite 32-bit
// float, and a type without a case of its own gets 0 to 255, which includes the 1 that DataTypeOf
// falls back on.
void Range(int dataType, double* minimum, double* maximum) {
  switch (dataType) {
    case 2:
      *minimum = -32768, *maximum = 32767;
      break;
    case 3:
      *minimum = 0, *maximum = 65535;
      break;
    case 4:
      *minimum = -3.41e38, *maximum = 3.41e38;
      break;
    case 10:
      *minimum = 0, *maximum = 1;
      break;
    default:
      *minimum = 0, *maximum = 255;
  }
}

// The whole of the token read as a number (blanks around it allowed).
bool ReadNumber(const std::string& token, double* value) {
  const char* start = token.c_str();
  char* end = nullptr;
  *value = std::strtod(start, &end);
  // strtod leaves end at the start when it finds no number, so an empty or blank token fails here
  // instead of passing as 0.
  if (end == start) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // Text left over after the number, as in "3x" or the ":3" of "2:3", refuses the token. The
  // finite test keeps out "inf", "nan" and numbers too large for a double.
  return *end == '\0' && std::isfinite(*value);
}

// RefreshFor and Load both decide through this test, so a value label and the switch agree on what
// counts as undefined.
bool IsUndefined(double value) { return std::fabs(value - TYRNTileLayer::GetBGValueUndefined()) < 1e-9; }

// The array goes when this returns, while the object pointers live on in the result, so whoever
// keeps them must drop each one when its object is destroyed. Entries of another type are left out
// and the rest close up. A null layer gives an empty list.
std::vector<TYRNObject*> SourcesOf(const TYRNMapLayer* layer) {
  std::vector<TYRNObject*> sources;
  std::unique_ptr<XOMArray> array(layer ? layer->GetSourceLayers() : nullptr);
  for (int i = 0; array && i < array->GetMaxIndex(); ++i)
    if (auto* source = dynamic_cast<TYRNObject*>((*array)[i])) sources.push_back(source);
  return sources;
}

// Compares addresses only and asks nothing of the object. A slot emptied by ForgetSource matches
// nothing, not even a null source.
int IndexOf(const std::vector<TYRNObject*>& sources, TYRNObject* source) {
  for (size_t i = 0; i < sources.size(); ++i)
    if (sources[i] && sources[i] == source) return static_cast<int>(i);
  return -1;
}

// Null elements are skipped, so a widget the layer kind does not have leaves no hole: for a bitmap
// layer the page's grid holds the opacity row alone.
void Arrange(int columns, std::initializer_list<WUXElement*> elements) {
  WUXResList grid;
  for (WUXElement* element : elements)
    if (element) grid.AddPtr(wuxElement, element);
  WUXArrangeGrid(WUXOHorizontal, columns, 0, 0, grid);
}

}  // namespace

// Walks the comma-separated parts and stops at the first bad one. For 8-bit data "1,3:12" gives
// the parts "1" and "3:12" and returns 1, while "12:3" fails because the range runs backwards and
// "1,300" because 300 is above 255. Null or empty text is one empty part and fails, as does the
// empty part after a trailing comma.
int ValidateTransparencyText(const char* text, int dataType) {
  double minimum = 0, maximum = 0;
  Range(dataType, &minimum, &maximum);
  const bool real = dataType == 4;
  const std::string all = text ? text : "";
  size_t start = 0;
  while (true) {
    const size_t comma = all.find(',', start);
    const std::string part = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // A decimal point is refused by its presence, so "3.0" fails for whole-number data although
    // its value is whole.
    if (!real && part.find('.') != std::string::npos) return 0;
    const size_t colon = part.find(':');
    double first = 0, last = 0;
    // Without a colon substr takes the whole part, so a single value and the start of a range go
    // through the same check.
    if (!ReadNumber(part.substr(0, colon), &first) || first < minimum || first > maximum) return 0;
    if (colon != std::string::npos) {
      // The end of a range of real values is a real value too.
      if (!ReadNumber(part.substr(colon + 1), &last) || last < minimum || last > maximum || last < first) return 0;
      if (!real && last != std::floor(last)) return 0;
    }
    // Catches fractions written without a point: "15e-1" reads as 1.5 and is refused here.
    if (!real && first != std::floor(first)) return 0;
    if (comma == std::string::npos) return 1;
    start = comma + 1;
  }
}

// ------------------------------------------------------ transparency

WUXImageTransparency::WUXImageTransparency(WUXParent* parent, const char* name, TYRNMapRasterLayer* layer,
                                           const std::vector<TYRNObject*>& sources)
    : WUXArea(parent, name, wuxEnd), layer(layer), sources(sources) {
  // A grey layer is an RGB layer too, so the class alone does not decide: three fields need an RGB
  // layer that is not grey.
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer);
  count = rgb && !rgb->IsGreyLayer() ? 3 : 1;
  box = new WUXCheckBox(this, "TransparencyCheckBox", wuxText, "@@Transparency", wuxEnd);
  box->AddCallback(WUXSelectEvent::Code, ToggleCB, EvImmediate, nullptr, this);
  auto* values = new WUXArea(this, "TransparencyValuesA", wuxEnd);
  WUXResList grid;
  for (int i = 0; i < count; ++i) {
    labels[i] = new WUXLabel(values, "TransparencyValueL", wuxText, count == 1 ? "@@Value(s)" : kGunLabels[i], wuxEnd);
    fields[i] = new WUXTextField(values, kFieldNames[i], wuxWidthInChars, 10, wuxText, "0", wuxEnd);
    fields[i]->AddCallback(WUXSelectEvent::Code, ValueCheckCB, EvImmediate, nullptr, this);
    grid.AddPtr(wuxElement, labels[i]);
    grid.AddPtr(wuxElement, fields[i]);
  }
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, grid);
  auto* hint =
      new WUXLabel(this, "TransparencyValueL", wuxText,
                   "Enter value(s) and/or ranges separated\nby commas.  Ranges use a ':'.  i.e. 1,3.5:12", wuxEnd);
  Arrange(1, {box, values, hint});
  // Load writes to the switch and to every field and label, so it has to come after all of them
  // are made.
  Load();
}

// A source that is absent, forgotten or no raster layer gives type 1, and its field is then
// checked as 8-bit data.
int WUXImageTransparency::DataTypeOf(int i) const {
  auto* raster = i < static_cast<int>(sources.size()) ? dynamic_cast<TYRNRasterLayer*>(sources[i]) : nullptr;
  return raster ? raster->GetDataType() : 1;
}

// Stops at count because the remaining slots of the three are null in a one-field widget.
void WUXImageTransparency::EnableValues(int on) {
  for (int i = 0; i < count; ++i) {
    fields[i]->SetSensitive(on);
    labels[i]->SetSensitive(on);
  }
}

void WUXImageTransparency::Load() {
  box->SetPressed(0, 0);
  int pressed = 0;
  for (int i = 0; i < count; ++i) {
    auto* setup = dynamic_cast<TYRNMapRasterLayerTransparency*>(layer->GetTransparencySetup(i));
    if (setup) {
      HeapText text(setup->GetRangeText());
      fields[i]->SetText(text ? text.get() : "0", 0);
      fields[i]->SetSensitive(setup->IsVisible());
      labels[i]->SetSensitive(setup->IsVisible());
      // The one switch stands for all guns: it ends up pressed as soon as one set-up is visible,
      // even if the fields of the others stay insensitive.
      pressed = pressed || setup->IsVisible();
    } else {
      // A gun without a set-up shows a blank field, not "0". Apply looks for this: when all fields
      // are blank it turns the switch off.
      fields[i]->SetSensitive(0);
      labels[i]->SetSensitive(0);
      fields[i]->SetText("", 0);
      // A set-up without values draws nothing transparent.
      new TYRNMapRasterLayerTransparency(layer, TYRNMapRasterLayer::TransparencySetupName(i));
    }
  }
  box->SetPressed(pressed, 0);
}

// Changes the look of the widget only; the layer hears of the switch at the next Apply.
void WUXImageTransparency::ToggleCB(XOMEvent* event) {
  auto* self = static_cast<WUXImageTransparency*>(event->GetUserData());
  self->EnableValues(self->box->GetPressed());
}

// Warns but does not correct: the bad text stays in the field, selected so that typing replaces
// it. If it is still there at Apply, it is replaced by "0".
void WUXImageTransparency::ValueCheckCB(XOMEvent* event) {
  auto* self = static_cast<WUXImageTransparency*>(event->GetUserData());
  auto* field = dynamic_cast<WUXTextField*>(event->GetSource());
  for (int i = 0; field && i < self->count; ++i) {
    if (self->fields[i] != field || ValidateTransparencyText(field->GetText(), self->DataTypeOf(i))) continue;
    field->ShowHint(NLSLookup("@ValueNotValidSelectLayerType:Value not valid for selected layer type"));
    field->SelectAllText();
  }
}

int WUXImageTransparency::Apply() {
  bool empty = true;
  for (int i = 0; i < count; ++i) empty = empty && !*fields[i]->GetText();
  if (empty) box->SetPressed(0, 0);
  const int enable = box->GetPressed();
  StringList texts = nullptr;
  bool same = true;
  for (int i = 0; i < count && i < static_cast<int>(sources.size()); ++i) {
    if (!sources[i]) continue;
    // The replacement goes into the field itself, so the user sees the text that is handed to the
    // layer.
    if (!ValidateTransparencyText(fields[i]->GetText(), DataTypeOf(i))) fields[i]->SetText("0", 0);
    texts = AddStringToList(texts, fields[i]->GetText());
    auto* setup = dynamic_cast<TYRNMapRasterLayerTransparency*>(layer->GetTransparencySetup(i));
    HeapText current(setup ? setup->GetRangeText() : nullptr);
    // Holds only while every gun already has a set-up with this visibility and this text. One
    // difference is enough to send the texts of all guns together, since the layer takes them as
    // one list.
    same = same && setup && setup->IsVisible() == enable &&
           !std::strcmp(current ? current.get() : "0", fields[i]->GetText());
  }
  // What the layer already has is not handed to it again: it would count
  // a set-up that never had values as changed.
  int changed = 0;
  if (texts && !same) changed = layer->SetTransparencyRanges(texts, CountStringList(texts), enable);
  DestroyStringList(texts);
  return changed;
}

// Only the source's own field goes back to "0", but the switch is shared, so the next Apply turns
// transparency off for every gun unless the user presses it again. A source without a field here
// is ignored.
void WUXImageTransparency::ResetFor(TYRNObject* source) {
  const int i = IndexOf(sources, source);
  if (i < 0 || i >= count) return;
  fields[i]->SetText("0", 0);
  box->SetPressed(0, 1);
}

// The slot is emptied, not erased: erasing would shift the later sources away from their fields
// and set-ups.
void WUXImageTransparency::ForgetSource(TYRNObject* source) {
  for (TYRNObject*& kept : sources)
    if (kept == source) kept = nullptr;
}

// ------------------------------------------------------ opacity

WUXImageOpacity::WUXImageOpacity(WUXParent* parent, const char* name, TYRNMapRasterLayer* layer)
    : WUXArea(parent, name, wuxEnd), layer(layer) {
  box = new WUXCheckBox(this, "OpacityCheckBox", wuxText, "@Opacity:Opacity", wuxEnd);
  box->AddCallback(WUXSelectEvent::Code, ToggleCB, EvImmediate, nullptr, this);
  slider = new REPSliderTextField(this, 0, 100, 1, "SliderOpacityTextFieldA", WUXResList(wuxEnd));
  slider->GetField()->AddCallback(WUXSelectEvent::Code, TypedCB, EvImmediate, nullptr, this);
  auto* unit = new WUXLabel(this, "OpacityValueL", wuxText, "@(%):(%)", wuxEnd);
  Arrange(3, {box, slider, unit});
  Load();
}

void WUXImageOpacity::Load() {
  if (!layer->FindPort(kOperatorPort)) return;
  // The blend child is what marks opacity as on; without it the layer is shown as fully opaque, at
  // 100 with the slider off.
  if (layer->GetNamedChild(kBlendName)) {
    // Rounded to the nearest whole step of the slider: 49.6 shows as 50, where a plain cast would
    // give 49.
    slider->SetValue(static_cast<int>(std::lround(layer->GetOpacity())));
    box->SetPressed(1, 0);
    slider->SetSensitive(1);
  } else {
    slider->SetValue(100);
    box->SetPressed(0, 0);
    slider->SetSensitive(0);
  }
}

// Switching off puts the slider back to 100, so switching on again starts from full opacity and
// not from the value left behind.
void WUXImageOpacity::ToggleCB(XOMEvent* event) {
  auto* self = static_cast<WUXImageOpacity*>(event->GetUserData());
  const int on = self->box->GetPressed();
  self->slider->SetSensitive(on);
  if (!on) self->slider->SetValue(100);
}

void WUXImageOpacity::TypedCB(XOMEvent* event) {
  auto* self = static_cast<WUXImageOpacity*>(event->GetUserData());
  const std::string text = NormaliseNumberText(self->slider->GetField()->GetText());
  // atoi takes the whole part and gives 0 when no number leads the text. If the slider refuses the
  // number, its present value is set once more, so that the field returns to what the slider
  // holds.
  if (!self->slider->SetValue(std::atoi(text.c_str()))) self->slider->SetValue(self->slider->GetValue());
}

// There are three cases: switch on writes the slider's value, switch off with a blend removes it,
// and switch off without one has nothing to undo and reports no change.
int WUXImageOpacity::Apply() {
  if (!layer->FindPort(kOperatorPort)) return 0;
  if (box->GetPressed()) return layer->SetOpacity(slider->GetValue());
  if (!layer->GetNamedChild(kBlendName)) return 0;
  // Full opacity is no blend at all: the layer unbinds and destroys its
  // blend, keeps a no-data colour that drew through it, and says so.
  return layer->SetOpacity(100.0) ? 1 : 0;
}

// ------------------------------------------------------ no-data colour

WUXImageNoDataValue::WUXImageNoDataValue(WUXParent* parent, const char* name, TYRNMapRasterLayer* layer,
                                         const std::vector<TYRNObject*>& sources)
    : WUXArea(parent, name, wuxEnd), layer(layer), sources(sources) {
  const int n = static_cast<int>(sources.size());
  box = new WUXCheckBox(this, "ViewNoDataCheckBox0", wuxText, "@ViewNoDataValue:View 'No Data Value' :", wuxEnd);
  box->AddCallback(WUXSelectEvent::Code, ToggleCB, EvImmediate, nullptr, this);
  // Several sources put their values in rows of their own.
  WUXArea* rows = n == 1 ? nullptr : new WUXArea(this, "NoDataValuesA", wuxEnd);
  // With one source the labels belong to this area directly, so they can share a single row with
  // the switch and the colour list. Otherwise they belong to the rows area.
  WUXParent* holder = rows ? static_cast<WUXParent*>(rows) : this;
  WUXResList grid;
  for (int i = 0; i < n; ++i) {
    // Only three row names exist; the test on i keeps a fourth source from reading past them and
    // leaves its name blank.
    names.push_back(new WUXLabel(holder, "ValueL", wuxText, n == 1 || i > 2 ? "" : kNoDataLabels[i], wuxEnd));
    values.push_back(new WUXLabel(holder, "ValueL", wuxText, "            ", wuxEnd));
    grid.AddPtr(wuxElement, names.back());
    grid.AddPtr(wuxElement, values.back());
  }
  // Runs before the colour list is made. RefreshFor calls Load only once colours is set, and Load
  // uses colours without a test, so this order and that test belong together.
  for (TYRNObject* source : sources) RefreshFor(source);
  colours = GraphicListPanel::Create(this, "ColorGL", WUXResList(wuxEnd));
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer);
  if (n == 1 && rgb && rgb->IsGreyLayer()) colours->SetDefaultSamples();
  colours->SetSelectionColor(XOMColor(0, 0, 0));
  if (rows) {
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, grid);
    Arrange(1, {box, rows, colours});
  } else if (n == 1) {
    Arrange(4, {box, names[0], values[0], colours});
  }
  Load();
}

void WUXImageNoDataValue::RefreshFor(TYRNObject* source) {
  const int i = IndexOf(sources, source);
  if (i < 0) return;
  int count = 0;
  double* all = layer->GetNoDataValues(&count);
  // A missing array, or one too short for this source, counts as undefined. The array is the
  // caller's to free.
  const double value = all && i < count ? all[i] : TYRNTileLayer::GetBGValueUndefined();
  std::free(all);
  WUXLabel* label = values[static_cast<size_t>(i)];
  if (!IsUndefined(value)) {
    char text[64];
    // Six significant digits, for display only: -9999 shows as "-9999", 1234567 as "1.23457e+06".
    // Apply never reads the label back.
    std::snprintf(text, sizeof text, "%g", value);
    label->SetText(text, 0);
    label->SetSensitive(1);
  } else {
    label->SetText("", 0);
    label->SetSensitive(0);
  }
  // A new value can change whether all sources have one, and with it whether the switch may be
  // used, so the switch is loaded again.
  if (colours) Load();
}

// Emptying the slot keeps the later sources in step with their value labels.
void WUXImageNoDataValue::ForgetSource(TYRNObject* source) {
  for (TYRNObject*& kept : sources)
    if (kept == source) kept = nullptr;
}

void WUXImageNoDataValue::Load() {
  box->SetPressed(0, 0);
  if (layer->FindPort(kOperatorPort) && layer->GetNamedChild(kNoDataName)) {
    box->SetPressed(1, 0);
    int count = 0;
    TYRNColor** shown = layer->GetNoDataColors(&count);
    unsigned char r = 0, g = 0, b = 0;
    // Only the first colour is shown, as the list offers one choice for the whole layer; black
    // stands in when there is none. The array and the colours in it are given up right after.
    if (shown && count > 0 && shown[0]) shown[0]->GetRGBColor(&r, &g, &b);
    for (int i = 0; shown && i < count; ++i)
      if (shown[i]) shown[i]->DestroyNow();
    std::free(shown);
    colours->SetSelectionColor(XOMColor(r, g, b));
  }
  if (!box->GetPressed()) {
    int count = 0;
    double* all = layer->GetNoDataValues(&count);
    // With no colour shown yet, the switch can be used only if every source has a defined value:
    // of three sources, a single undefined one turns it off. No values at all turn it off too.
    bool defined = count > 0;
    for (int i = 0; i < count; ++i) defined = defined && !IsUndefined(all[i]);
    std::free(all);
    box->SetSensitive(defined);
  }
  colours->SetSensitive(box->GetPressed());
  // The switch's own select event leads to ToggleCB, which brings the value labels in line with
  // the state just loaded.
  box->SendEvent(new WUXSelectEvent);
}

void WUXImageNoDataValue::ToggleCB(XOMEvent* event) {
  auto* self = static_cast<WUXImageNoDataValue*>(event->GetUserData());
  const int on = self->box->GetPressed();
  for (WUXLabel* label : self->values) label->SetSensitive(on);
  self->colours->SetSensitive(on);
}

int WUXImageNoDataValue::Apply() {
  const XOMColor* chosen = colours->GetItemColor();
  // The list's entry for none gives a null colour, so choosing it with the switch on falls through
  // to the removal below, just like turning the switch off.
  if (box->GetPressed() && box->IsSensitive() && colours->IsSensitive() && chosen) {
    auto* colour = new TYRNColor(nullptr, nullptr, chosen);
    TYRNColor* list[] = {colour};
    const int changed = layer->SetNoDataColor(list, 1);
    // The colour was made for this one call and is destroyed here, whether or not the layer
    // changed.
    colour->DestroyNow();
    return changed ? 1 : 0;
  }
  // A layer that shows no colour keeps its no-data settings as they are.
  if (!layer->GetNamedChild(kNoDataName)) return 0;
  return layer->SetNoDataColor(nullptr, 1) ? 1 : 0;
}

// ------------------------------------------------------ the panel

TYRNMapImageLayerPropertiesPanel::TYRNMapImageLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent,
                                                                   const char* title, int modal, const char* helpTopic)
    : TYRNMapLayerPropertiesPanel(layer, parent, title, modal, helpTopic) {
  mcRegisterTYRNClass("TYRNMapImageLayerPropertiesPanel", "TYRNMapLayerPropertiesPanel", nullptr);
}

// DestroyRespond may have done this already; the source list is then empty and the second call
// does nothing.
TYRNMapImageLayerPropertiesPanel::~TYRNMapImageLayerPropertiesPanel() { StopWatchingSources(); }

void TYRNMapImageLayerPropertiesPanel::DestroyRespond() {
  StopWatchingSources();
  // ApplyDisplay and SourceChangedCB test these pointers, so clearing them before the base class
  // responds keeps late calls off widgets that are going away.
  opacity = nullptr;
  transparency = nullptr;
  noData = nullptr;
  TYRNMapLayerPropertiesPanel::DestroyRespond();
}

void TYRNMapImageLayerPropertiesPanel::StopWatchingSources() {
  for (TYRNObject* source : sources)
    if (source) source->RemoveCallback(-1, SourceChangedCB, EvAny, this, nullptr);
  sources.clear();
}

void TYRNMapImageLayerPropertiesPanel::BuildPages() {
  TYRNMapLayerPropertiesPanel::BuildPages();
  new TYRNDisplayOptionTab(this, "DisplayTabA", "@@Display");
}

void TYRNMapImageLayerPropertiesPanel::BuildDisplayTab() {
  auto* layer = dynamic_cast<TYRNMapRasterLayer*>(GetLayer());
  auto* page = dynamic_cast<WUXParent*>(FindPage("DisplayTabA"));
  // Opacity is the one widget built for every layer kind, so it also serves as the mark that the
  // page is already built.
  if (!page || !layer || opacity) return;
  StopWatchingSources();
  sources = SourcesOf(layer);
  auto* area = new WUXArea(page, "PixOpA", wuxEnd);
  // Compares the reported class name exactly: a derived class that reports a name of its own gets
  // no transparency widget.
  if (!std::strcmp(layer->GetClassName(), "TYRNMapRGBLayer"))
    transparency = new WUXImageTransparency(area, "WUXTrans", layer, sources);
  opacity = new WUXImageOpacity(area, "WUXOpacity", layer);
  if (std::strcmp(layer->GetClassName(), "TYRNMapBitmapLayer") != 0)
    noData = new WUXImageNoDataValue(area, "WUXNoData", layer, sources);
  Arrange(1, {transparency, opacity, noData});
  for (TYRNObject* source : sources) {
    source->AddCallback(LYRModifiedEvent::Code, SourceChangedCB, EvNormal, this, nullptr);
    // Immediate, unlike the modified event, so that the pointers to the source are dropped while
    // its destruction is being announced and not some time later.
    source->AddCallback(WObjectDestroyEvent::Code, SourceChangedCB, EvImmediate, this, nullptr);
  }
}

void TYRNMapImageLayerPropertiesPanel::SourceChangedCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNMapImageLayerPropertiesPanel*>(event->GetTarget());
  auto* source = dynamic_cast<TYRNObject*>(event->GetSource());
  if (!source) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // A closed file's channel: nothing is asked of it any more.
    source->RemoveCallback(-1, SourceChangedCB, EvAny, panel, nullptr);
    // The list exists three times, in the panel and as a copy in two of the widgets, and each copy
    // has to lose the pointer.
    for (TYRNObject*& kept : panel->sources)
      if (kept == source) kept = nullptr;
    if (panel->transparency) panel->transparency->ForgetSource(source);
    if (panel->noData) panel->noData->ForgetSource(source);
    return;
  }
  if (!panel->GetWindow()) return;
  // New data makes the typed ranges meaningless, so that field starts afresh, while the no-data
  // value is read again from the layer.
  if (panel->transparency) panel->transparency->ResetFor(source);
  if (panel->noData) panel->noData->RefreshFor(source);
}

void TYRNMapImageLayerPropertiesPanel::Apply() {
  TYRNMapLayerPropertiesPanel::Apply();
  ApplyDisplay();
}

int TYRNMapImageLayerPropertiesPanel::ApplyDisplay() {
  TYRNMapLayer* layer = GetLayer();
  if (!layer || !GetWindow()) return 0;
  int changed = 0;
  // Each widget applies whatever the ones before it returned; the results are only gathered, so
  // that several changes end in one map event.
  if (opacity) changed |= opacity->Apply();
  if (transparency) changed |= transparency->Apply();
  if (noData) changed |= noData->Apply();
  if (!changed) return 0;
  // A layer that is in no map still counts as changed, only nobody is told.
  if (TYRNMap* map = layer->GetMap()) map->SendEvent(new JMapChangedEvent(map, nullptr, layer->GetArea(), layer));
  return 1;
}
