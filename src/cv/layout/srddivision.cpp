// What both scale bar divisions share (headings, count, number format and label placing), the main
// division's size, unit, zero mark and end words, and the sub-division's start and count.
#include "cv/layout/srddivision.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srdscalebar.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

// Holds the settings of a scale bar's two divisions, reads and writes them as keyed tree entries,
// and turns them into text labels in the bar's generation layer. The base class supplies the
// count, the heading settings, the number format and the placing of a label; the main division
// adds the mark values and the ground length of one step, on which the sub-division also relies.
// Each division registers itself with its scale bar when constructed. The main division has to be
// attached to the bar before a sub-division is read from a tree, because the sub-division fetches
// its pointer to it from there. Drawing needs the bar's generation layer, and positions are worked
// out in ground units.
constexpr double kTiny = 1e-9;
// A stored count above this is taken for a damaged file: every division is
// a shape and a label, and a bar of more cannot be read on any sheet.
constexpr int32_t kMostDivisions = 10000;

// Turns null into an empty text, so that results can go into a std::string, which must not be
// built from null.
const char* Text(const char* text) { return text ? text : ""; }

// Lets the readers tell a missing entry from a stored zero: a missing one keeps the current value.
int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

std::string LookedUp(const char* key) { return Text(NLSLookup(key)); }

int ValidCount(int32_t value) { return value > 0 && value <= kMostDivisions; }

}  // namespace

// ---------------------------------------------------------------- common

SRDCommonDivision::SRDCommonDivision(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  // Registered without a factory, since the class is abstract and cannot be built from a tree.
  mcRegisterTYRNClass("SRDCommonDivision", "TYRNObject", nullptr);
  CheckParent(parent);
}

SRDCommonDivision::SRDCommonDivision(TYRNObject* parent, const char* name, const SRDCommonDivision* source)
    : SRDCommonDivision(parent, name) {
  if (!source) return;
  // Copying goes through the setters, so a value they refuse leaves the default in place.
  SetHasHeadings(source->hasHeadings);
  SetHeadingDist(source->headingDist);
  SetHeadingPlacement(source->headingPlacement);
  SetHeadingAlignment(source->headingAlignment);
  SetCount(source->count);
}

// Only reports a wrong parent; the object is made all the same. GetScalebar then answers null, and
// labels cannot be placed.
void SRDCommonDivision::CheckParent(TYRNObject* parent) const {
  if (!dynamic_cast<SRDScalebar*>(parent))
    DebugOver(1, "The parent type is bad.  Currently, there is only\none valid parent type: SRDScaleBar.");
}

SRDScalebar* SRDCommonDivision::GetScalebar() const { return dynamic_cast<SRDScalebar*>(GetParent()); }

int SRDCommonDivision::SetHasHeadings(int32_t on) {
  if (on == hasHeadings) return 0;
  hasHeadings = on;
  return 1;
}

int SRDCommonDivision::SetHeadingDist(double value) {
  // Differences up to 1e-9 count as no change, so rounding noise is not reported as an edit.
  if (std::fabs(value - headingDist) <= kTiny) return 0;
  headingDist = value;
  return 1;
}

int SRDCommonDivision::SetHeadingPlacement(int32_t value) {
  // 5 puts the label row below the bar and 4 above it, as LabelGeometry reads them.
  if ((value != 4 && value != 5) || value == headingPlacement) return 0;
  headingPlacement = value;
  return 1;
}

int SRDCommonDivision::SetHeadingAlignment(int32_t value) {
  if (value < 0 || value > 3 || value == headingAlignment) return 0;
  headingAlignment = value;
  return 1;
}

int SRDCommonDivision::SetCount(int32_t value) {
  if (value <= 0 || value == count) return 0;
  count = value;
  return 1;
}

// The derived classes call this first and stop on its 0, so a null tree is caught here for them
// too.
int SRDCommonDivision::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNInteger("Com_Div_Has_Headings", hasHeadings));
  tree->AddChild(new PTNDouble("Com_Div_Heading_Dist", headingDist));
  tree->AddChild(new PTNInteger("Com_Div_Heading_Placement", headingPlacement));
  tree->AddChild(new PTNInteger("Com_Div_Heading_Alignment", headingAlignment));
  tree->AddChild(new PTNInteger("Com_Div_Count_Division", count));
  return 1;
}

// Values outside what the setters accept keep the current ones: a stored
// count drives the loops that make shapes.
int SRDCommonDivision::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 1;
  // The fields are written directly, and the answer is 1 even for a null tree, so a caller cannot
  // learn from it whether anything was read.
  if (HasKey(tree, "Com_Div_Has_Headings")) hasHeadings = tree->GetChildAsInteger("Com_Div_Has_Headings");
  if (HasKey(tree, "Com_Div_Heading_Dist")) headingDist = tree->GetChildAsDouble("Com_Div_Heading_Dist");
  if (HasKey(tree, "Com_Div_Heading_Placement")) {
    const int32_t value = tree->GetChildAsInteger("Com_Div_Heading_Placement");
    if (value == 4 || value == 5) headingPlacement = value;
  }
  if (HasKey(tree, "Com_Div_Heading_Alignment")) {
    const int32_t value = tree->GetChildAsInteger("Com_Div_Heading_Alignment");
    if (value >= 0 && value <= 3) headingAlignment = value;
  }
  if (HasKey(tree, "Com_Div_Count_Division")) {
    const int32_t value = tree->GetChildAsInteger("Com_Div_Count_Division");
    // Unlike SetCount, this also applies the upper limit, since the number comes from a file.
    if (ValidCount(value)) count = value;
  }
  return 1;
}

std::string SRDCommonDivision::FormatNumber(double value, int precision, int keepPoint) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", precision, value);
  std::string text = buffer;
  // Zeros are stripped only from a text with a decimal point, so those of a whole number survive:
  // 1000 at precision 2 prints as "1000.00", is cut back to "1000." and then, without keepPoint,
  // to "1000". 2.50 becomes "2.5".
  if (precision > 0 && text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!keepPoint && !text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

std::vector<std::string> SRDCommonDivision::MakeLabelList(double first, double last, int count) {
  std::vector<std::string> labels;
  if (count < 1) return labels;
  // A single label has no interval to divide by, so its step is 0 and it shows the first value.
  const double step = count == 1 ? 0.0 : (last - first) / (count - 1);
  // The magnitude is taken after stepping, so a negative run counts down: -800 to -200 in 4 labels
  // has step 200 and reads 800, 600, 400, 200.
  for (int i = 0; i < count; ++i) labels.push_back(FormatNumber(std::fabs(first + i * step), 3, 0));
  return labels;
}

// Both divisions take their step from the main division, which keeps their labels on the same
// marks. The heading distance is a paper measure and is converted to ground units before it is
// added to or taken from the bar's edge.
int SRDCommonDivision::LabelGeometry(double* rowY, double* step) const {
  SRDScalebar* bar = GetScalebar();
  SRDMainDivision* main = bar ? bar->GetMainDivision() : nullptr;
  if (!main || !main->GetGroundStep(step)) return 0;
  *rowY = headingPlacement == 5 ? bar->GetBottomPoint().y - bar->PaperToGround(headingDist)
                                : bar->GetTopPoint().y + bar->PaperToGround(headingDist);
  return 1;
}

int SRDCommonDivision::AddLabel(double x, double y, const char* key, const std::string& text) const {
  SRDScalebar* bar = GetScalebar();
  auto* layer = bar ? dynamic_cast<TYRNMapVectorLayer*>(bar->GetGenerationLayer()) : nullptr;
  // Without a vector layer there is nowhere to draw; the callers treat a negative id as a label
  // that was not made.
  if (!layer) return -1;
  const GDBVertex at{x, y, 0};
  const int id = layer->AddShape(-1, 1, &at, key, 0);
  if (id < 0) return id;
  if (key) layer->AssignRepCode(id, key);
  layer->SetShapeText(id, text.c_str(), 1);
  if (headingPlacement == 5) {
    // The label's top, not its foot, lies the distance below the bar.
    GDBVertex low{}, high{};
    // The box can be measured only after the text is set, as its height depends on the text. With
    // y at 100 and a box 3 high, the label is moved to 97. If no box can be had, the label stays
    // at y.
    if (SRDTextShapeBox(bar, id, &low, &high)) {
      const GDBVertex below{x, y - std::fabs(high.y - low.y), 0};
      layer->SetShapeVertices(id, 1, &below);
    }
  }
  return id;
}

// ------------------------------------------------------------------ main

SRDMainDivision::SRDMainDivision(TYRNObject* parent, const char* name) : SRDCommonDivision(parent, name) {
  mcRegisterTYRNClass("SRDMainDivision", "SRDCommonDivision", CreateFromTree);
  SetDefaults();
  Attach(parent);
}

SRDMainDivision::SRDMainDivision(TYRNObject* parent, const char* name, const SRDMainDivision* source)
    : SRDCommonDivision(parent, name, source) {
  mcRegisterTYRNClass("SRDMainDivision", "SRDCommonDivision", CreateFromTree);
  // The defaults come before the copied values because the setters compare against the current
  // ones and keep them when they refuse a value.
  SetDefaults();
  if (source) {
    SetZeroPlacement(source->zeroPlacement);
    SetDivisionSize(source->divisionSize);
    SetDivisionUnits(source->divisionUnits.c_str());
    SetUnitsBegin(source->showUnitsBegin, source->unitsBegin.c_str());
    SetUnitsEnd(source->showUnitsEnd, source->unitsEnd.c_str());
  }
  // Attached last, so the scale bar is handed a division whose values are already in place.
  Attach(parent);
}

void SRDMainDivision::SetDefaults() {
  zeroPlacement = 2;
  divisionSize = 1000.0;
  divisionUnits = LookedUp("@@Meter");
  showUnitsBegin = 0;
  showUnitsEnd = 1;
  // Both end words start out the same, but by default only the one at the end of the bar is shown.
  unitsBegin = unitsEnd = LookedUp("@@Meters");
}

void SRDMainDivision::Attach(TYRNObject* parent) {
  if (auto* bar = dynamic_cast<SRDScalebar*>(parent)) bar->SetMainDivision(this);
}

int SRDMainDivision::SetZeroPlacement(int32_t value) {
  // Counts marks from 1, so 1 puts the zero on the first mark. The value is not tied to the count.
  if (value <= 0 || value == zeroPlacement) return 0;
  zeroPlacement = value;
  return 1;
}

int SRDMainDivision::SetDivisionSize(double value) {
  // Written as a negated comparison so that a NaN, which fails every comparison, is refused as
  // well.
  if (!(value > 0) || std::fabs(value - divisionSize) <= kTiny) return 0;
  divisionSize = value;
  return 1;
}

// Accepts a unit name or a lookup key. A name not in the list of ground units, compared without
// regard to case, is replaced by the metre rather than refused, so the answer 1 does not mean that
// the requested unit was taken.
int SRDMainDivision::SetDivisionUnits(const char* text) {
  if (!text) return 0;
  std::string wanted = LookedUp(text);
  int known = 0;
  if (StringList units = GetGroundUnitsList()) {
    for (int i = 0; units[i]; ++i)
      if (strcasecmp(units[i], wanted.c_str()) == 0) known = 1;
    // The list belongs to this method and has to be freed after the search.
    DestroyStringList(units);
  }
  if (!known) wanted = LookedUp("@@Meter");
  // The current unit is compared both as it stands and looked up, so a key and its translation
  // count as the same unit.
  if (strcasecmp(wanted.c_str(), divisionUnits.c_str()) == 0 ||
      strcasecmp(wanted.c_str(), LookedUp(divisionUnits.c_str()).c_str()) == 0)
    return 0;
  divisionUnits = wanted;
  return 1;
}

int SRDMainDivision::SetUnitsBegin(int32_t show, const char* text) {
  const std::string value = Text(text);
  if (show == showUnitsBegin && value == unitsBegin) return 0;
  showUnitsBegin = show;
  unitsBegin = value;
  return 1;
}

int SRDMainDivision::SetUnitsEnd(int32_t show, const char* text) {
  const std::string value = Text(text);
  if (show == showUnitsEnd && value == unitsEnd) return 0;
  showUnitsEnd = show;
  unitsEnd = value;
  return 1;
}

double SRDMainDivision::GetMarkValue(int mark) const {
  if (mark < 0 || mark > GetCount()) return 0.0;
  // With the zero placement at 2 and a size of 1000, mark 0 is -1000, mark 1 is 0 and mark 2 is
  // 1000. The labels show magnitudes, so the part left of zero reads as a positive length.
  return (mark - zeroPlacement + 1) * divisionSize;
}

int SRDMainDivision::GetGroundStep(double* step) const {
  SRDScalebar* bar = GetScalebar();
  TYRNMapArea* area = bar ? bar->GetGenerationArea() : nullptr;
  if (!step) return 0;
  // With no generation area there is no unit to convert to, so the size is passed on unconverted.
  if (!area) {
    *step = divisionSize;
    return 1;
  }
  return ConvertUnitsFromTo(divisionUnits.c_str(), divisionSize, area->GetUnitsLabel(), step);
}

int SRDMainDivision::Serialize(PTNSubTree* tree) const {
  if (!SRDCommonDivision::Serialize(tree)) return 0;
  tree->AddChild(new PTNInteger("Main_Div_Zero_Placement", zeroPlacement));
  tree->AddChild(new PTNDouble("Main_Div_Division_Size", divisionSize));
  tree->AddChild(new PTNString("Main_Div_Division_Units", divisionUnits.c_str()));
  tree->AddChild(new PTNInteger("Main_Div_Show_Units_Begin", showUnitsBegin));
  tree->AddChild(new PTNInteger("Main_Div_Show_Units_End", showUnitsEnd));
  tree->AddChild(new PTNString("Main_Div_Units_Begin", unitsBegin.c_str()));
  tree->AddChild(new PTNString("Main_Div_Units_End", unitsEnd.c_str()));
  return 1;
}

int SRDMainDivision::Deserialize(const PTNSubTree* tree) {
  // The shared entries are read first; its answer is ignored, since it is 1 in every case.
  SRDCommonDivision::Deserialize(tree);
  if (!tree) return 1;
  if (HasKey(tree, "Main_Div_Zero_Placement")) {
    const int32_t value = tree->GetChildAsInteger("Main_Div_Zero_Placement");
    if (value > 0) zeroPlacement = value;
  }
  if (HasKey(tree, "Main_Div_Division_Size")) {
    const double value = tree->GetChildAsDouble("Main_Div_Division_Size");
    // The comparison rejects zero, negatives and NaN, and the second test rejects infinity. Either
    // would spoil every mark value and label position.
    if (value > 0 && std::isfinite(value)) divisionSize = value;
  }
  if (HasKey(tree, "Main_Div_Division_Units"))
    divisionUnits = LookedUp(tree->GetChildAsString("Main_Div_Division_Units"));
  if (HasKey(tree, "Main_Div_Show_Units_Begin")) showUnitsBegin = tree->GetChildAsInteger("Main_Div_Show_Units_Begin");
  if (HasKey(tree, "Main_Div_Show_Units_End")) showUnitsEnd = tree->GetChildAsInteger("Main_Div_Show_Units_End");
  // Stored words go through the lookup, so a file may hold a key instead of the finished text.
  if (HasKey(tree, "Main_Div_Units_Begin")) unitsBegin = LookedUp(tree->GetChildAsString("Main_Div_Units_Begin"));
  if (HasKey(tree, "Main_Div_Units_End")) unitsEnd = LookedUp(tree->GetChildAsString("Main_Div_Units_End"));
  return 1;
}

int SRDMainDivision::CreateObjectShapes() {
  DebugOver(1, "%s::CreateObjectShapes() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  // Having no headings to draw counts as success.
  if (!GetHasHeadings()) return 1;
  SRDScalebar* bar = GetScalebar();
  if (!bar) return 0;
  std::string heading, left, right;
  bar->GetREPStyleKey("SBHeading", &heading);
  bar->GetREPStyleKey("SBLftUnits", &left);
  bar->GetREPStyleKey("SBRgtUnits", &right);
  // An empty style key is passed as null, so AddLabel assigns no representation code. The pointer
  // refers into the string, which has to outlive the call.
  auto key = [](const std::string& k) { return k.empty() ? nullptr : k.c_str(); };
  const int count = GetCount();
  std::vector<std::string> labels;
  // A bar of n divisions has n + 1 marks. With 5 divisions, the zero placement at 2 and a size of
  // 1000, the labels are 1000, 0, 1000, 2000, 3000 and 4000.
  for (int i = 0; count > 0 && i <= count; ++i) labels.push_back(FormatNumber(std::fabs(GetMarkValue(i)), 2, 0));
  double rowY = 0, step = 0;
  if (!LabelGeometry(&rowY, &step)) return 0;
  const double x0 = bar->GetBottomPoint().x;
  const double gap = bar->PaperToGround(1.0);
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(bar->GetGenerationLayer());
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].empty()) continue;
    const int id = AddLabel(x0 + static_cast<double>(i) * step, rowY, key(heading), labels[i]);
    // A mark whose label could not be made is left out, and the others are still drawn.
    if (id < 0 || !layer) continue;
    const bool first = i == 0, last = i + 1 == labels.size();
    const std::string& words = first ? unitsBegin : unitsEnd;
    if (!(first && showUnitsBegin) && !(last && showUnitsEnd)) continue;
    if (words.empty()) continue;
    GDBVertex low{}, high{};
    // The unit words are placed beside the number's actual box, so they are left out when it
    // cannot be measured.
    if (!SRDTextShapeBox(bar, id, &low, &high)) continue;
    // The word is first created at its mark and then moved. The move also replaces the height
    // AddLabel gave it, so that the word takes the lower edge of the number's box whether the row
    // is above or below the bar.
    auto place = [&](const std::string& text, const char* style, double x) {
      const int unit = AddLabel(x0 + static_cast<double>(i) * step, rowY, style, text);
      if (unit < 0) return;
      const GDBVertex at{x, std::fmin(low.y, high.y), 0};
      layer->SetShapeVertices(unit, 1, &at);
    };
    // The beginning word goes left of the first number and the end word right of the last, each
    // kept off the box by one paper unit converted to ground units.
    if (first && showUnitsBegin && !unitsBegin.empty()) place(unitsBegin, key(right), std::fmin(low.x, high.x) - gap);
    if (last && showUnitsEnd && !unitsEnd.empty()) place(unitsEnd, key(left), std::fmax(low.x, high.x) + gap);
  }
  return 1;
}

TYRNObject* SRDMainDivision::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* division = new SRDMainDivision(parent, name);
  division->Deserialize(tree);
  return division;
}

// ------------------------------------------------------------------- sub

SRDSubDivision::SRDSubDivision(TYRNObject* parent, const char* name, SRDMainDivision* mainDivision)
    : SRDCommonDivision(parent, name), main(mainDivision) {
  // CreateFromTree is the factory the class is registered with; it builds the object with a null
  // main division, so the message below also appears during loading.
  mcRegisterTYRNClass("SRDSubDivision", "SRDCommonDivision", CreateFromTree);
  if (!main)
    DebugOver(1, "Attempt to call the constructor on a %s object\nThe value of Associated Main Division is NULL.\n",
              "SRDSubDivision");
  Attach(parent);
}

SRDSubDivision::SRDSubDivision(TYRNObject* parent, const char* name, SRDMainDivision* mainDivision,
                               const SRDSubDivision* source)
    : SRDCommonDivision(parent, name, source), main(mainDivision) {
  mcRegisterTYRNClass("SRDSubDivision", "SRDCommonDivision", CreateFromTree);
  if (!main)
    IMPError(-1, 0, "Attempt to call the constructor on a %s object\nThe value of Associated Main Division is NULL.\n",
             "SRDSubDivision");
  if (source) {
    // The start must be set before the count, whose upper limit depends on it. With a null main
    // division both setters refuse, and the copy keeps 1 and 1.
    SetSubdivStart(source->subdivStart);
    SetSubdivCount(source->subdivCount);
  }
  Attach(parent);
}

void SRDSubDivision::Attach(TYRNObject* parent) {
  if (auto* bar = dynamic_cast<SRDScalebar*>(parent)) bar->SetSubDivision(this);
}

void SRDSubDivision::DestroyRespond() {
  // The main division is only referred to, not owned, so the pointer is dropped and nothing is
  // destroyed.
  main = nullptr;
  SRDCommonDivision::DestroyRespond();
}

int SRDSubDivision::SetSubdivStart(int32_t value) {
  // The start is a division number counted from 1, and it cannot be checked without a main
  // division. Changing it leaves the sub-division count alone.
  if (!main || value < 1 || value > main->GetCount() || value == subdivStart) return 0;
  subdivStart = value;
  return 1;
}

int SRDSubDivision::SetSubdivCount(int32_t value) {
  // Keeps the run inside the bar: with 5 main divisions and a start of 3, at most 5 - 3 + 1 = 3
  // can be split.
  if (!main || value < 1 || value > main->GetCount() - subdivStart + 1 || value == subdivCount) return 0;
  subdivCount = value;
  return 1;
}

int SRDSubDivision::Serialize(PTNSubTree* tree) const {
  if (!SRDCommonDivision::Serialize(tree)) return 0;
  tree->AddChild(new PTNInteger("Sub_Div_Subdiv_Start", subdivStart));
  tree->AddChild(new PTNInteger("Sub_Div_Subdiv_Count", subdivCount));
  return 1;
}

int SRDSubDivision::Deserialize(const PTNSubTree* tree) {
  SRDCommonDivision::Deserialize(tree);
  if (tree && HasKey(tree, "Sub_Div_Subdiv_Start")) {
    const int32_t value = tree->GetChildAsInteger("Sub_Div_Subdiv_Start");
    // Written to the field directly because the main division may still be unknown, in which case
    // the setter would refuse. Whether the run fits the bar is left to the drawing loop.
    if (ValidCount(value)) subdivStart = value;
  }
  if (tree && HasKey(tree, "Sub_Div_Subdiv_Count")) {
    const int32_t value = tree->GetChildAsInteger("Sub_Div_Subdiv_Count");
    if (ValidCount(value)) subdivCount = value;
  }
  // A division made by CreateFromTree gets its main division here; if the bar has none yet, the
  // pointer is null and no labels are drawn.
  if (SRDScalebar* bar = GetScalebar()) main = bar->GetMainDivision();
  return 1;
}

int SRDSubDivision::CreateObjectShapes() {
  DebugOver(1, "%s::CreateObjectShapes() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  if (!GetHasHeadings()) return 1;
  SRDScalebar* bar = GetScalebar();
  if (!main || !bar || !bar->GetGenerationArea() || !bar->GetGenerationLayer()) return 0;
  std::string heading;
  // A sub-heading without a style is not drawn at all, whereas the main division draws its labels
  // even without a key.
  if (!bar->GetREPStyleKey("SBSubHeading", &heading) || heading.empty()) return 0;
  double rowY = 0, step = 0;
  if (!LabelGeometry(&rowY, &step)) return 0;
  // Here the count is the number of parts each chosen main division is split into, not the number
  // of divisions split.
  const int n = GetCount();
  const double size = main->GetDivisionSize();
  const double x0 = bar->GetBottomPoint().x;
  for (int j = 0; j < subdivCount; ++j) {
    // The start counts from 1, while marks and divisions count from 0.
    const int m = subdivStart - 1 + j;
    // Only divisions of the bar are split, whatever a file says.
    if (m < 0 || m >= main->GetCount()) break;
    // Only the inner boundaries are labelled, as the ends belong to the main division. For
    // division 0 from -1000 to 0 split into 5 parts, the list runs from -800 to -200 and gives
    // 800, 600, 400 and 200. With one part the list is empty.
    const std::vector<std::string> labels =
        MakeLabelList(main->GetMarkValue(m) + size / n, main->GetMarkValue(m + 1) - size / n, n - 1);
    // Label k stands at inner boundary k + 1, because the boundary at the division's start has no
    // label here.
    for (size_t k = 0; k < labels.size(); ++k)
      AddLabel(x0 + m * step + static_cast<double>(k + 1) * step / n, rowY, heading.c_str(), labels[k]);
  }
  return 1;
}

TYRNObject* SRDSubDivision::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  // No main division is known at this point; Deserialize fetches it from the parent scale bar.
  auto* division = new SRDSubDivision(parent, name, nullptr);
  division->Deserialize(tree);
  return division;
}
