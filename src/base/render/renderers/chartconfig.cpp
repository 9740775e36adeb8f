// The chart configurations' members: the parse-tree helpers for numbers, colours and lists, then labels, series and
// data, legend, ticks and axes, the chart's own settings, and the registration of the classes.

#include "base/render/renderers/chartconfig.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "base/low/utilities.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/chartbuilder.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/parsetree.h"

namespace {

// Passes a null tree through as null, so that lookups can be nested. Asking GetChild for the
// PTNSubTree type is what makes the static_cast valid.
const PTNSubTree* Subtree(const PTNSubTree* tree, const char* key) {
  return tree ? static_cast<const PTNSubTree*>(tree->GetChild(key, "PTNSubTree")) : nullptr;
}

PTNSubTree* AddSubtree(PTNSubTree* tree, const char* key) {
  PTNSubTree* child = new PTNSubTree(key);
  tree->AddChild(child);
  return child;
}

// Reads in place: when the key is absent the value keeps what it had, so a member's default
// survives a tree that lacks the entry. ReadBool and ReadDouble follow the same rule.
void ReadInt(const PTNSubTree* tree, const char* key, int* value) {
  if (tree->GetChild(key)) *value = tree->GetChildAsInteger(key);
}

void ReadBool(const PTNSubTree* tree, const char* key, int* value) {
  if (tree->GetChild(key)) *value = tree->GetChildAsBool(key) ? 1 : 0;
}

void ReadDouble(const PTNSubTree* tree, const char* key, double* value) {
  if (tree->GetChild(key)) *value = tree->GetChildAsDouble(key);
}

// Colours are stored in RGB whatever space they are kept in.
void WriteColor(PTNSubTree* tree, const char* key, const XOMColorEx* color) {
  // A null colour is stored as black, 0, 0, 0, so the key is written in either case.
  unsigned char r = 0, g = 0, b = 0;
  if (color) color->GetRGBColor(&r, &g, &b);
  TYRNOwned<TYRNColor> stored(new TYRNColor(nullptr, nullptr, r, g, b));
  stored->Serialize(AddSubtree(tree, key));
}

// A missing colour subtree reads as black when always is set, and leaves
// the colour alone otherwise. The colour keeps its own space.
void ReadColor(const PTNSubTree* tree, const char* key, XOMColorEx* color, bool always) {
  const PTNSubTree* stored = Subtree(tree, key);
  if (!stored && !always) return;
  TYRNOwned<TYRNColor> read(new TYRNColor());
  read->Deserialize(stored);
  unsigned char r = 0, g = 0, b = 0;
  read->GetRGBColor(&r, &g, &b);
  // The values go into the existing colour object rather than a new one, so pointers to it held
  // elsewhere stay good.
  color->SetRGBColor(r, g, b);
}

// The stored count includes null entries, and the number in an entry's name is its list position.
// Three ticks with a null second one are written as count 3 with Tick_0 and Tick_2, so positions
// survive the gap.
template <class T>
void WriteList(PTNSubTree* tree, const char* key, const char* countKey, const char* entryKey,
               const TYRNChartConfigList<T>& list) {
  PTNSubTree* sub = AddSubtree(tree, key);
  sub->AddChild(new PTNInteger(countKey, list.Count()));
  for (int i = 0; i < list.Count(); ++i)
    if (const T* entry = list.At(i)) entry->Serialize(AddSubtree(sub, MkName("%s_%d", entryKey, i)));
}

// The position in "<entryKey>_<n>", or -1 for any other name.
long EntryPosition(const char* name, const char* entryKey) {
  const size_t keyLength = std::strlen(entryKey);
  // The prefix test runs first, which guarantees that name[keyLength] is still inside the string
  // or its terminator. Tick_12 passes for the key Tick, while Ticks_1 fails at the underscore.
  if (!name || std::strncmp(name, entryKey, keyLength) != 0 || name[keyLength] != '_') return -1;
  const char* digits = name + keyLength + 1;
  // strtol would skip blanks and accept a sign, so the first character must be a digit.
  if (*digits < '0' || *digits > '9') return -1;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good name. Text after the digits, as in Tick_3x, also gives -1.
  errno = 0;
  const long n = std::strtol(digits, &end, 10);
  return *end || errno ? -1 : n;
}

// How many entries to make for a list announcing count entries. A writer
// leaves out null entries, so entries may be missing and are then made
// with their defaults; but a count beyond what the list subtree could hold
// is not believed, and reading stops after the last entry present.
int EntriesToRead(const PTNSubTree* sub, int count, const char* entryKey) {
  if (count <= 0) return 0;
  const XOMArray& children = sub->GetChildren();
  // The children normally include the count node itself, so a complete list of 3 has 4 children
  // and passes. With one entry missing there are still 3, and the announced count is accepted.
  if (count <= children.GetCount()) return count;
  // Here the count exceeds the children. A count of 1000 with only Tick_0 and Tick_4 present
  // leaves last at 4 and returns 5; with no usable entry last stays -1 and the result is 0.
  long last = -1;
  XOMIter iter;
  for (XOMObject* o = children.Start(iter); o; o = children.Next(iter)) {
    const auto* node = static_cast<const XOMParseTreeNode*>(o);
    const long n = EntryPosition(node->GetName(), entryKey);
    // Keeping n below count also ensures that the result fits an int. Nodes that match by name but
    // are not subtrees do not count, since ReadList could not read them.
    if (n >= 0 && n < count && n > last && dynamic_cast<const PTNSubTree*>(node)) last = n;
  }
  return static_cast<int>(last + 1);
}

// Appends a fresh configuration for each entry; the list subtree missing
// reads as an empty list.
template <class T>
void ReadList(const PTNSubTree* tree, const char* key, const char* countKey, const char* entryKey,
              const std::function<T*()>& make, const std::function<void(T*)>& append) {
  const PTNSubTree* sub = Subtree(tree, key);
  if (!sub) return;
  // Without a count node nothing is read, even if entries are present. Nor is the target list
  // cleared: what is read joins the entries it already holds.
  const int count = sub->GetChild(countKey) ? sub->GetChildAsInteger(countKey) : 0;
  const int n = EntriesToRead(sub, count, entryKey);
  for (int i = 0; i < n; ++i) {
    T* made = make();
    // For a missing entry Subtree returns null and Deserialize leaves the new object at its
    // defaults. It is appended all the same, so that later entries keep their positions.
    made->Deserialize(Subtree(sub, MkName("%s_%d", entryKey, i)));
    append(made);
  }
}

void WriteLabel(PTNSubTree* tree, const char* key, const TYRNConfigChartLabel& label) {
  label.Serialize(AddSubtree(tree, key));
}

// A missing label subtree arrives as null, on which the label's Deserialize returns 0 and changes
// nothing.
void ReadLabel(const PTNSubTree* tree, const char* key, TYRNConfigChartLabel* label) {
  label->Deserialize(Subtree(tree, key));
}

}  // namespace

// ---- label ----

TYRNConfigChartLabel::TYRNConfigChartLabel(const char* value) : text(value ? value : ""), font("Arial\tWestern") {}

TYRNConfigChartLabel::~TYRNConfigChartLabel() = default;

// The two values are copied, so the caller's anchor may be a local variable, as in the legend and
// axis constructors. Null leaves the present anchor in place.
void TYRNConfigChartLabel::SetAnchor(const OMXAnchor2_t* value) {
  if (!value) return;
  anchor.code = value->code;
  anchor.value = value->value;
}

int TYRNConfigChartLabel::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNString("Text", text.c_str()));
  tree->AddChild(new PTNBool("IsDisplay", display));
  WriteColor(tree, "TextColor", color.Get());
  tree->AddChild(new PTNString("Font", font.c_str()));
  tree->AddChild(new PTNDouble("FontSize", fontSize));
  PTNSubTree* a = AddSubtree(tree, "TextAnchor");
  a->AddChild(new PTNInteger("Anchor", anchor.code));
  a->AddChild(new PTNDouble("Justify", anchor.value));
  return 1;
}

// Absent keys leave their fields alone, with one exception: a missing TextColor turns the text
// black. The result is 0 only for a null tree, not for an incomplete one.
int TYRNConfigChartLabel::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  if (tree->GetChild("Text")) SetText(tree->GetChildAsString("Text"));
  ReadBool(tree, "IsDisplay", &display);
  ReadColor(tree, "TextColor", color.Get(), true);
  if (tree->GetChild("Font")) SetFont(tree->GetChildAsString("Font"));
  ReadDouble(tree, "FontSize", &fontSize);
  if (const PTNSubTree* a = Subtree(tree, "TextAnchor")) {
    // ReadInt needs an int to write to. Starting from the present code keeps it when the Anchor
    // key is absent.
    int code = anchor.code;
    ReadInt(a, "Anchor", &code);
    anchor.code = code;
    ReadDouble(a, "Justify", &anchor.value);
  }
  return 1;
}

// ---- series and data ----

TYRNConfigChartSeries::TYRNConfigChartSeries() = default;
TYRNConfigChartSeries::~TYRNConfigChartSeries() = default;

int TYRNConfigChartSeries::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  // The key is spelled SerieLabel for reading as well; changing it on one side only would lose the
  // stored label.
  WriteLabel(tree, "SerieLabel", label);
  WriteColor(tree, "SeriesColor", color.Get());
  return 1;
}

int TYRNConfigChartSeries::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  ReadLabel(tree, "SerieLabel", &label);
  // Unlike the label's text colour, a missing series colour leaves the present one as it is,
  // because always is false.
  ReadColor(tree, "SeriesColor", color.Get(), false);
  return 1;
}

// A null colour keeps the default of the colour member, so a configuration made without arguments
// is complete before it is read from a tree.
TYRNConfigChartData::TYRNConfigChartData(const char* text, const XOMColorEx* value) : label(text) {
  if (value) color.Set(value);
}

TYRNConfigChartData::~TYRNConfigChartData() = default;

int TYRNConfigChartData::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  WriteLabel(tree, "DataLabel", label);
  WriteColor(tree, "DataColor", color.Get());
  return 1;
}

int TYRNConfigChartData::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  ReadLabel(tree, "DataLabel", &label);
  ReadColor(tree, "DataColor", color.Get(), false);
  return 1;
}

// ---- legend ----

TYRNConfigChartLegend::TYRNConfigChartLegend() {
  const OMXAnchor2_t centred{1, 0.0};
  title.SetAnchor(&centred);
}

TYRNConfigChartLegend::~TYRNConfigChartLegend() = default;

int TYRNConfigChartLegend::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  WriteLabel(tree, "Title", title);
  tree->AddChild(new PTNBool("IsOutlineDisplay", outlineDisplay));
  WriteColor(tree, "OutlineColor", outlineColor.Get());
  tree->AddChild(new PTNDouble("OutlineWidth", outlineWidth));
  return 1;
}

// A tree without OutlineColor makes the outline black, while a missing width or display flag keeps
// its present value.
int TYRNConfigChartLegend::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  ReadLabel(tree, "Title", &title);
  ReadBool(tree, "IsOutlineDisplay", &outlineDisplay);
  ReadColor(tree, "OutlineColor", outlineColor.Get(), true);
  ReadDouble(tree, "OutlineWidth", &outlineWidth);
  return 1;
}

// ---- ticks and axes ----

TYRNConfigChartXYAxisTick::TYRNConfigChartXYAxisTick(int orientationValue) : orientation(orientationValue) {}

TYRNConfigChartXYAxisTick::~TYRNConfigChartXYAxisTick() = default;

int TYRNConfigChartXYAxisTick::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  WriteLabel(tree, "Label", label);
  WriteColor(tree, "TickColor", tickColor.Get());
  tree->AddChild(new PTNDouble("TickWidth", tickWidth));
  tree->AddChild(new PTNDouble("TickLength", tickLength));
  tree->AddChild(new PTNInteger("NumTicks", numTicks));
  tree->AddChild(new PTNInteger("MinTick", minTick));
  tree->AddChild(new PTNInteger("MaxTick", maxTick));
  tree->AddChild(new PTNInteger("TickSpace", tickSpace));
  tree->AddChild(new PTNBool("IsTickSetManually", tickSetManually));
  return 1;
}

int TYRNConfigChartXYAxisTick::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  ReadLabel(tree, "Label", &label);
  ReadColor(tree, "TickColor", tickColor.Get(), true);
  ReadDouble(tree, "TickWidth", &tickWidth);
  ReadDouble(tree, "TickLength", &tickLength);
  // On a value axis these four numbers last only if IsTickSetManually is set too; otherwise the
  // numeric tick set computes them again from the data when it is built and at each draw.
  ReadInt(tree, "NumTicks", &numTicks);
  ReadInt(tree, "MinTick", &minTick);
  ReadInt(tree, "MaxTick", &maxTick);
  ReadInt(tree, "TickSpace", &tickSpace);
  ReadBool(tree, "IsTickSetManually", &tickSetManually);
  return 1;
}

TYRNConfigChartXYAxis::TYRNConfigChartXYAxis(int orientationValue) : orientation(orientationValue) {
  // The horizontal axis's label is centred under it, the vertical one's
  // ends at its position.
  const OMXAnchor2_t anchor{orientationValue == 0 ? 1 : 2, 0.0};
  label.SetAnchor(&anchor);
}

TYRNConfigChartXYAxis::~TYRNConfigChartXYAxis() = default;

// Any index outside the list, not just the next one, appends one new entry: asking for 5 on an
// empty list creates entry 0 and returns it. Callers that loop must therefore read the count
// beforehand.
TYRNConfigChartXYAxisTick* TYRNConfigChartXYAxis::GetTickConfig(int index) {
  // The unsigned comparison covers both ends at once, as -1 becomes the largest unsigned value and
  // fails.
  if (static_cast<unsigned>(index) < static_cast<unsigned>(ticks.Count())) return ticks.At(index);
  // Axis and tick orientations are opposite: a horizontal axis has 0 and its ticks 1, which is the
  // value OnHorizontalAxis tests for.
  auto* made = new TYRNConfigChartXYAxisTick(orientation == 0 ? 1 : 0);
  AddTicksType(made);
  return made;
}

// numTicksType is kept apart from the list's own count, so additions have to come through here to
// raise both.
void TYRNConfigChartXYAxis::AddTicksType(TYRNConfigChartXYAxisTick* tick) {
  ticks.Append(tick);
  ++numTicksType;
}

void TYRNConfigChartXYAxis::RemoveTicksType(TYRNConfigChartXYAxisTick* tick) {
  // Only a tick that the list really held is destroyed and counted off; a foreign pointer or null
  // changes nothing.
  if (!tick || !ticks.Drop(tick)) return;
  tick->DestroyNow();
  --numTicksType;
}

// The search starts from 0, so the result never falls below it: maxima of 50 and 70 give 70, while
// an empty list or only negative maxima give 0.
double TYRNConfigChartXYAxis::GetMaxTick() const {
  int most = 0;
  for (int i = 0; i < ticks.Count(); ++i)
    if (const TYRNConfigChartXYAxisTick* t = ticks.At(i))
      if (t->GetMaxTick() > most) most = t->GetMaxTick();
  return most;
}

// The mirror of GetMaxTick, never above 0: minima of 0 and -70 give -70, minima of 5 and 10 give
// 0.
double TYRNConfigChartXYAxis::GetMinTick() const {
  int least = 0;
  for (int i = 0; i < ticks.Count(); ++i)
    if (const TYRNConfigChartXYAxisTick* t = ticks.At(i))
      if (t->GetMinTick() < least) least = t->GetMinTick();
  return least;
}

int TYRNConfigChartXYAxis::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  WriteLabel(tree, "Label", label);
  WriteColor(tree, "AxisColor", axisColor.Get());
  tree->AddChild(new PTNDouble("AxisWidth", axisWidth));
  tree->AddChild(new PTNInteger("Orientation", orientation));
  WriteList(tree, "AxisTick", "NumOfTick", "Tick", ticks);
  return 1;
}

int TYRNConfigChartXYAxis::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  ReadLabel(tree, "Label", &label);
  ReadColor(tree, "AxisColor", axisColor.Get(), true);
  ReadDouble(tree, "AxisWidth", &axisWidth);
  ReadInt(tree, "Orientation", &orientation);
  // Appending through AddTicksType raises numTicksType with the list; TYRNChartNumericAxis takes
  // from that count how many tick sets to build.
  ReadList<TYRNConfigChartXYAxisTick>(
      tree, "AxisTick", "NumOfTick", "Tick", [] { return new TYRNConfigChartXYAxisTick(0); },
      [this](TYRNConfigChartXYAxisTick* t) { AddTicksType(t); });
  return 1;
}

// ---- chart ----

TYRNConfigChart::TYRNConfigChart() { title.SetFontSize(16.0); }

TYRNConfigChart::~TYRNConfigChart() = default;

void TYRNConfigChart::AddSeriesConfig(TYRNConfigChartSeries* config) {
  // RemoveConfigSeries drops an entry and then destroys it, so a pointer listed twice could leave
  // a dead one behind.
  if (!series.Contains(config)) series.Append(config);
}

// Drops the configuration and destroys it. A TYRNChartSeries keeps a plain pointer to the
// configuration it was given, so a series still using this one must be gone or not touched again.
void TYRNConfigChart::RemoveConfigSeries(int index) {
  TYRNConfigChartSeries* gone = series.At(index);
  if (index < 0 || index >= series.Count()) return;
  series.Drop(gone);
  if (gone) gone->DestroyNow();
}

// The same rule holds for data points: a TYRNChartData given this configuration reads its label
// and colour through it and must not be used afterwards.
void TYRNConfigChart::RemoveConfigData(int index) {
  TYRNConfigChartData* gone = data.At(index);
  if (index < 0 || index >= data.Count()) return;
  data.Drop(gone);
  if (gone) gone->DestroyNow();
}

void TYRNConfigChart::RemoveConfigData(TYRNConfigChartData* config) {
  // An object the list does not hold is not ours to destroy.
  if (config && data.Drop(config)) config->DestroyNow();
}

int TYRNConfigChart::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  WriteLabel(tree, "Title", title);
  WriteColor(tree, "BackGroundColor", backgroundColor.Get());
  tree->AddChild(new PTNBool("IsOutlineDisplay", outlineDisplay));
  WriteColor(tree, "OutlineColor", outlineColor.Get());
  tree->AddChild(new PTNDouble("OutlineWidth", outlineWidth));
  tree->AddChild(new PTNInteger("TitleAlignment", titleAlignment));
  tree->AddChild(new PTNBool("IsLegendDisplay", legendDisplay));
  // The list subtree and its entries share the word Series: the subtree Series holds NumOfSeries,
  // Series_0, Series_1 and so on. The Data list below is built alike.
  WriteList(tree, "Series", "NumOfSeries", "Series", series);
  WriteList(tree, "Data", "NumOfData", "Data", data);
  return 1;
}

// Scalar settings are overwritten, but the series and data lists grow by what is read. Reading
// into a configuration that already has entries adds to them.
int TYRNConfigChart::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  ReadLabel(tree, "Title", &title);
  ReadColor(tree, "BackGroundColor", backgroundColor.Get(), true);
  ReadBool(tree, "IsOutlineDisplay", &outlineDisplay);
  ReadColor(tree, "OutlineColor", outlineColor.Get(), true);
  ReadDouble(tree, "OutlineWidth", &outlineWidth);
  ReadInt(tree, "TitleAlignment", &titleAlignment);
  ReadBool(tree, "IsLegendDisplay", &legendDisplay);
  ReadList<TYRNConfigChartSeries>(
      tree, "Series", "NumOfSeries", "Series", [] { return new TYRNConfigChartSeries(); },
      [this](TYRNConfigChartSeries* s) { AddSeriesConfig(s); });
  ReadList<TYRNConfigChartData>(
      tree, "Data", "NumOfData", "Data", [] { return new TYRNConfigChartData(); },
      [this](TYRNConfigChartData* d) { AddDataConfig(d); });
  return 1;
}

// The orientation given here, 0 for x and 1 for y, makes the x axis horizontal and the y axis
// vertical, and also decides how their labels are anchored.
TYRNConfigChartXY::TYRNConfigChartXY() : xAxis(new TYRNConfigChartXYAxis(0)), yAxis(new TYRNConfigChartXYAxis(1)) {}

TYRNConfigChartXY::~TYRNConfigChartXY() = default;

int TYRNConfigChartXY::Serialize(PTNSubTree* tree) const {
  // The base call also does the null check, so tree can be used freely below. Deserialize relies
  // on the same arrangement.
  if (!TYRNConfigChart::Serialize(tree)) return 0;
  tree->AddChild(new PTNInteger("AxisAlignment", xAxisAlignment));
  tree->AddChild(new PTNInteger("ChartQuadType", chartQuadType));
  tree->AddChild(new PTNBool("IsQuadSetManually", quadSetManually));
  tree->AddChild(new PTNInteger("ChartAlignment", chartAlignment));
  xAxis.Get()->Serialize(AddSubtree(tree, "X-Axis"));
  yAxis.Get()->Serialize(AddSubtree(tree, "Y-Axis"));
  return 1;
}

int TYRNConfigChartXY::Deserialize(const PTNSubTree* tree) {
  if (!TYRNConfigChart::Deserialize(tree)) return 0;
  ReadInt(tree, "AxisAlignment", &xAxisAlignment);
  ReadInt(tree, "ChartQuadType", &chartQuadType);
  ReadBool(tree, "IsQuadSetManually", &quadSetManually);
  ReadInt(tree, "ChartAlignment", &chartAlignment);
  // Each axis is read into a fresh object and then replaces the old one, so stored ticks do not
  // pile up on those already there. A missing subtree leaves a default axis, and code that kept a
  // pointer to the old axis has to fetch the new one.
  auto* x = new TYRNConfigChartXYAxis(0);
  x->Deserialize(Subtree(tree, "X-Axis"));
  xAxis.Reset(x);
  auto* y = new TYRNConfigChartXYAxis(1);
  y->Deserialize(Subtree(tree, "Y-Axis"));
  yAxis.Reset(y);
  return 1;
}

TYRNConfigChartBar::~TYRNConfigChartBar() = default;

// A bar chart stores nothing beyond the two-axis settings, so both overrides just forward to the
// base class.
int TYRNConfigChartBar::Serialize(PTNSubTree* tree) const { return TYRNConfigChartXY::Serialize(tree); }

int TYRNConfigChartBar::Deserialize(const PTNSubTree* tree) { return TYRNConfigChartXY::Deserialize(tree); }

// The line, stacked, scatter and pie configurations are absent from kChartClasses and register
// when one is constructed. Until then RegisterChartClasses alone does not make their names known.
TYRNConfigChartLine::TYRNConfigChartLine() { mcRegisterTYRNClass("TYRNConfigChartLine", "TYRNConfigChartXY", nullptr); }

TYRNConfigChartLine::~TYRNConfigChartLine() = default;

TYRNConfigChartStacked::TYRNConfigChartStacked() {
  mcRegisterTYRNClass("TYRNConfigChartStacked", "TYRNConfigChartXY", nullptr);
}

TYRNConfigChartStacked::~TYRNConfigChartStacked() = default;

TYRNConfigChartScatter::TYRNConfigChartScatter() {
  mcRegisterTYRNClass("TYRNConfigChartScatter", "TYRNConfigChartXY", nullptr);
}

TYRNConfigChartScatter::~TYRNConfigChartScatter() = default;

TYRNConfigChartPie::TYRNConfigChartPie() { mcRegisterTYRNClass("TYRNConfigChartPie", "TYRNConfigChart", nullptr); }

TYRNConfigChartPie::~TYRNConfigChartPie() = default;

// ---- registration ----

namespace {

// One row for RegisterChartClasses: the class, its base and the function that creates an object
// from a parse tree, or null where the table offers none.
struct ChartClass {
  const char* name;
  const char* base;
  TYRNCreateFunc create;
};

// The builder alone brings a create function, so a stored chart comes back through it, and it then
// reads the chart and its configuration. A base that is itself in the table stands before the
// classes derived from it, as TYRNConfigChart, TYRNConfigChartXY and TYRNConfigChartBar show; keep
// that order when adding rows.
const ChartClass kChartClasses[] = {
    {"TYRNChartBuilder", "TYRNObject", TYRNChartBuilder::Create},
    {"TYRNChart", "TYRNObject", nullptr},
    {"TYRNChartLegend", "TYRNObject", nullptr},
    {"TYRNChartDataConverter", "TYRNObject", nullptr},
    {"TYRNConfigChart", "TYRNObject", nullptr},
    {"TYRNConfigChartXY", "TYRNConfigChart", nullptr},
    {"TYRNConfigChartBar", "TYRNConfigChartXY", nullptr},
    {"TYRNConfigChartSeries", "TYRNObject", nullptr},
    {"TYRNConfigChartData", "TYRNObject", nullptr},
    {"TYRNConfigChartLabel", "TYRNObject", nullptr},
    {"TYRNConfigChartXYAxis", "TYRNObject", nullptr},
    {"TYRNConfigChartXYAxisTick", "TYRNObject", nullptr},
    {"TYRNConfigChartLegend", "TYRNObject", nullptr},
};

}  // namespace

void RegisterChartClasses() {
  TYRNRegistry* registry = GetTYRNRegistry();
  // Without a registry nothing is registered, and the caller gets no sign of it.
  if (!registry) return;
  for (const ChartClass& c : kChartClasses) registry->RegisterClass(nullptr, c.name, c.base, c.create);
}
