// The scale bar's settings and its divisions, the paper-to-ground points, the smart choice of divisions,
// its default styles, the shapes of ticks, bars, outline and title, and its storage and quick style.
#include "cv/layout/srdscalebar.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/units.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srddivision.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

// Two values closer than this count as equal in the setters, so rounding noise doesn't mark the
// scale bar as changed.
constexpr double kTiny = 1e-9;
// Upper limit for the heights and distances, in millimetres on paper.
constexpr double kMost = 100000.0;

// Turns null into an empty string, since neither a %s argument nor a std::string may be given
// null.
const char* Text(const char* text) { return text ? text : ""; }

int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

// A style key that was not found is handed to the layer as null rather than as an empty string.
const char* KeyOrNull(const std::string& key) { return key.empty() ? nullptr : key.c_str(); }

// The result is also used as an index into the four title keys in CreateTitleShapes, so it must
// stay within 0 to 3. Anything else becomes 1, centred: 7 gives 1.
int32_t ValidAlignment(int32_t value) { return value >= 0 && value <= 3 ? value : 1; }
// 4 puts the title above the bar and 5 below it; other values become 4.
int32_t ValidPlacement(int32_t value) { return value == 4 || value == 5 ? value : 4; }
int32_t ValidType(int32_t value) { return value >= 0 && value <= 3 ? value : 3; }
// The lower bound of 0.1 keeps each height above zero, while a distance may be zero.
double ClampHeight(double value) { return std::clamp(value, 0.1, kMost); }
double ClampDistance(double value) { return std::clamp(value, 0.0, kMost); }

}  // namespace

// ---------------------------------------------------------- construction

SRDScalebar::SRDScalebar(TYRNObject* parent, const char* name) : SRDPositionable(parent, name) { Init(); }

// CopyFrom gets 0 for the title, so the default title set by Init stays. With a source that is not
// a scale bar the member defaults stay too, and this constructor makes no divisions.
SRDScalebar::SRDScalebar(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName,
                         RSTAbstract* rst, TYRNObject* symbolSource, int createStyles)
    : SRDPositionable(parent, name, source, groupName, rst, symbolSource, createStyles) {
  Init();
  if (auto* other = dynamic_cast<SRDScalebar*>(source)) CopyFrom(other, 0);
}

SRDScalebar::SRDScalebar(TYRNObject* parent, const char* name, TYRNObject* symbolSource, int32_t hasTitleValue,
                         int32_t typeValue, const char* titleText, double titleDistance, int32_t titleAlignment,
                         int32_t titlePlacement, double heightValue, int32_t centreTicksValue, int32_t hasSubticksValue,
                         double subtickHeight, double middleHeightValue, int32_t showOutlineValue, int32_t moved,
                         int32_t resized, int32_t rescaled, int32_t deleted, double offsetX, double offsetY,
                         int32_t masterAnchor, int32_t myAnchor)
    : SRDPositionable(parent, name, nullptr, symbolSource, CreateDefaultStyles, offsetX, offsetY, masterAnchor,
                      myAnchor, moved, resized, rescaled, deleted) {
  Init();
  SetScalebarType(typeValue);
  // Must come before the alignment and placement: their setters store nothing while the title is
  // off.
  SetHasTitle(hasTitleValue);
  SetTitle(titleText);
  SetTtlDistance(titleDistance);
  SetTtlAlignment(titleAlignment);
  SetTtlPlacement(titlePlacement);
  // Must come before SetSTHeight, which limits the subtick height to the height in force at that
  // moment.
  SetHeight(heightValue);
  SetCentreTicks(centreTicksValue);
  SetHasSubticks(hasSubticksValue);
  SetSTHeight(subtickHeight);
  SetMiddleHeight(middleHeightValue);
  SetShowOutline(showOutlineValue);
  const std::string base = GetNameString();
  // Neither pointer is stored here, because the divisions attach themselves to their parent. The
  // main one is made first, as the sub-division needs it.
  auto* main = new SRDMainDivision(this, (base + "->SRDMainDivision").c_str());
  new SRDSubDivision(this, (base + "->SRDSubDivision").c_str(), main);
}

// Shared by the constructors. It runs in their bodies, after the base is built, because the
// default title asks for the apply area.
void SRDScalebar::Init() {
  mcRegisterTYRNClass("SRDScalebar", "SRDPositionable", CreateFromTree);
  title = GetDefaultTitle();
}

// The sub-division refers to the main one and so goes first. The pointers are cleared before the
// base class does its own part, so nothing reached from there finds a destroyed division.
void SRDScalebar::DestroyRespond() {
  if (subDivision) subDivision->DestroyNow();
  if (mainDivision) mainDivision->DestroyNow();
  subDivision = nullptr;
  mainDivision = nullptr;
  SRDPositionable::DestroyRespond();
}

// Writes the fields directly, so alignment and placement are taken over even when the source has
// no title, which their setters would refuse. The source must be another object: this bar's
// divisions are destroyed before the source's are read.
void SRDScalebar::CopyFrom(const SRDScalebar* source, int withTitle) {
  if (!source) return;
  hasTitle = source->hasTitle;
  if (withTitle) title = source->title;
  ttlDistance = source->ttlDistance;
  ttlAlignment = source->ttlAlignment;
  ttlPlacement = source->ttlPlacement;
  height = source->height;
  centreTicks = source->centreTicks;
  hasSubticks = source->hasSubticks;
  stHeight = source->stHeight;
  middleHeight = source->middleHeight;
  showOutline = source->showOutline;
  type = source->type;
  SetSmart(source->smart);
  // The copies replace the divisions: the sub-division first, as it
  // refers to the main one.
  if (subDivision) subDivision->DestroyNow();
  // Cleared before the new divisions are made, so that they attach to an empty place and no
  // destroyed division is taken for a predecessor to replace.
  subDivision = nullptr;
  if (mainDivision) mainDivision->DestroyNow();
  mainDivision = nullptr;
  const std::string base = GetNameString();
  auto* main = new SRDMainDivision(this, (base + "->SRDMainDivision").c_str(), source->mainDivision);
  new SRDSubDivision(this, (base + "->SRDSubDivision").c_str(), main, source->subDivision);
  Mark();
}

// The title is left as it is, since it belongs to the single map and not to the style. If the
// quick style holds no scale bar, only the base class's part is applied, and the result is the
// base's in both cases.
int SRDScalebar::SetFromQuickStyle(TYRNObject* quickStyle) {
  DebugOver(1, "%s::SetFromQuickStyle() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  if (auto* other = dynamic_cast<SRDScalebar*>(GetQuickStyleElement(quickStyle))) CopyFrom(other, 0);
  return SRDPositionable::SetFromQuickStyle(quickStyle);
}

// ----------------------------------------------------------------- setters

void SRDScalebar::Mark() {
  // The setters come here only after a value has really changed, so setting the same value again
  // causes no new generation.
  SetChanged();
  SetNeedsRegeneration();
}

std::string SRDScalebar::GetDefaultTitle() const {
  // The apply area is asked here, whereas the geometry below works with the generation area.
  TYRNMapArea* area = GetApplyArea();
  const double scale = area ? area->GetScale() : 50000.0;
  char buffer[64];
  // Adding 0.5 before the cast rounds to the nearest whole number: a scale of 49999.6 gives "
  // 1:50000". The leading space separates it from the translated word.
  std::snprintf(buffer, sizeof buffer, " 1:%d", static_cast<int>(scale + 0.5));
  return std::string(Text(NLSLookup("@@Scale"))) + buffer;
}

void SRDScalebar::SetHasTitle(int32_t on) {
  if (on == hasTitle) return;
  hasTitle = on;
  Mark();
}

// The default title is worked out at the time of the call and stored as plain text, so it doesn't
// follow a later change of scale.
void SRDScalebar::SetTitle(const char* text) {
  const std::string value = !text || strcasecmp(text, "Unused Parameter") == 0 ? GetDefaultTitle() : text;
  if (value == title) return;
  title = value;
  Mark();
}

void SRDScalebar::SetTtlDistance(double value) {
  value = ClampDistance(value);
  if (std::fabs(value - ttlDistance) < kTiny) return;
  ttlDistance = value;
  Mark();
}

// Returns the checked value even when it is not stored, which happens while the title is off. A
// result equal to the argument therefore doesn't prove that the setting was taken.
int32_t SRDScalebar::SetTtlAlignment(int32_t value) {
  value = ValidAlignment(value);
  if (!hasTitle || value == ttlAlignment) return value;
  ttlAlignment = value;
  Mark();
  return value;
}

// Follows the same rule as the alignment: without a title the checked value is returned but not
// kept.
int32_t SRDScalebar::SetTtlPlacement(int32_t value) {
  value = ValidPlacement(value);
  if (!hasTitle || value == ttlPlacement) return value;
  ttlPlacement = value;
  Mark();
  return value;
}

void SRDScalebar::SetHeight(double value) {
  value = ClampHeight(value);
  if (std::fabs(value - height) < kTiny) return;
  height = value;
  Mark();
}

void SRDScalebar::SetScalebarType(int32_t value) {
  value = ValidType(value);
  if (value == type) return;
  type = value;
  Mark();
}

void SRDScalebar::SetCentreTicks(int32_t on) {
  if (on == centreTicks) return;
  centreTicks = on;
  Mark();
}

void SRDScalebar::SetHasSubticks(int32_t on) {
  if (on == hasSubticks) return;
  hasSubticks = on;
  Mark();
}

void SRDScalebar::SetSTHeight(double value) {
  // A subtick is at most as tall as the main tick. With a height of 1.0, a value of 2.0 becomes
  // 1.0 and 0.05 becomes 0.1.
  value = std::min(ClampHeight(value), height);
  if (std::fabs(value - stHeight) < kTiny) return;
  stHeight = value;
  Mark();
}

void SRDScalebar::SetMiddleHeight(double value) {
  value = ClampDistance(value);
  if (std::fabs(value - middleHeight) < kTiny) return;
  middleHeight = value;
  Mark();
}

void SRDScalebar::SetShowOutline(int32_t on) {
  if (on == showOutline) return;
  showOutline = on;
  Mark();
}

void SRDScalebar::SetSmart(int32_t on) {
  if (on == smart) return;
  smart = on;
  Mark();
}

// --------------------------------------------------------------- divisions

void SRDScalebar::SetMainDivision(SRDMainDivision* division) {
  // Null is ignored, so a division can be replaced through here but not removed.
  if (!division || division == mainDivision) return;
  // A replaced division goes: it is a child and would be stored twice.
  SRDMainDivision* old = mainDivision;
  mainDivision = division;
  // The sub-division is moved to the new main division before the old one is destroyed, or it
  // would be left with a dangling pointer. One tied to some other main division is left alone.
  if (subDivision && subDivision->GetMainDivision() == old) subDivision->SetMainDivision(division);
  if (old) old->DestroyNow();
  Mark();
}

void SRDScalebar::SetSubDivision(SRDSubDivision* division) {
  if (!division || division == subDivision) return;
  SRDSubDivision* old = subDivision;
  // The new pointer is in place before the old division goes, so the member at no time points to a
  // destroyed object.
  subDivision = division;
  if (old) old->DestroyNow();
  Mark();
}

// The divisions hold these settings themselves. Each generated setter passes the value on, marks
// the scale bar only when the division's setter returns non-zero, and does nothing without the
// division.
#define ZYQ_FORWARD(Name, Division, Call, Type)    \
  void SRDScalebar::Name(Type value) {             \
    if (Division && Division->Call(value)) Mark(); \
  }
ZYQ_FORWARD(SetMainHasHeadings, mainDivision, SetHasHeadings, int32_t)
ZYQ_FORWARD(SetMainHeadingDist, mainDivision, SetHeadingDist, double)
ZYQ_FORWARD(SetMainHeadingPlacement, mainDivision, SetHeadingPlacement, int32_t)
ZYQ_FORWARD(SetMainCount, mainDivision, SetCount, int32_t)
ZYQ_FORWARD(SetMainZeroPlacement, mainDivision, SetZeroPlacement, int32_t)
ZYQ_FORWARD(SetMainDivisionSize, mainDivision, SetDivisionSize, double)
ZYQ_FORWARD(SetMainDivisionUnits, mainDivision, SetDivisionUnits, const char*)
ZYQ_FORWARD(SetSubHasHeadings, subDivision, SetHasHeadings, int32_t)
ZYQ_FORWARD(SetSubHeadingDist, subDivision, SetHeadingDist, double)
ZYQ_FORWARD(SetSubHeadingPlacement, subDivision, SetHeadingPlacement, int32_t)
ZYQ_FORWARD(SetSubCount, subDivision, SetCount, int32_t)
#undef ZYQ_FORWARD

void SRDScalebar::SetMainUnitsBegin(int32_t show, const char* text) {
  if (mainDivision && mainDivision->SetUnitsBegin(show, text)) Mark();
}

void SRDScalebar::SetMainUnitsEnd(int32_t show, const char* text) {
  if (mainDivision && mainDivision->SetUnitsEnd(show, text)) Mark();
}

// Returns 1 only when the sub-division accepted the value; 0 also covers a missing sub-division.
int SRDScalebar::SetSubdivStart(int32_t value) {
  if (!subDivision || !subDivision->SetSubdivStart(value)) return 0;
  Mark();
  return 1;
}

int SRDScalebar::SetSubdivCount(int32_t value) {
  if (!subDivision || !subDivision->SetSubdivCount(value)) return 0;
  Mark();
  return 1;
}

// ------------------------------------------------------- reference points

double SRDScalebar::PaperToGround(double millimetres) const {
  TYRNMapArea* area = GetGenerationArea();
  if (!area) return millimetres;
  const double factor = area->GetUnitsFactor();
  // The factor is the number of millimetres in one ground unit. At a scale of 50000 with a factor
  // of 1000, 20 mm on paper are 20 * 50000 / 1000 = 1000 ground units. A factor that is not
  // positive gives 0 instead of a division by zero.
  return factor > 0 ? millimetres * area->GetScale() / factor : 0.0;
}

GDBVertex SRDScalebar::GetOrigin() const {
  TYRNMapArea* area = GetGenerationArea();
  GDBVertex origin{0, 0, 0};
  if (!area) return origin;
  const ANCRect paper = area->GetPaperRect();
  // The smaller coordinates are picked because the rectangle's corners may come in either order.
  // The result is the lower left corner of the paper in ground coordinates.
  area->PaperToGeoref(std::min(paper.x0, paper.x1), std::min(paper.y0, paper.y1), &origin.x, &origin.y);
  return origin;
}

GDBVertex SRDScalebar::GetBottomPoint() const {
  GDBVertex point = GetOrigin();
  // With centred ticks the base line runs through the middle of the ticks, so it is raised by half
  // the height to keep the lower halves above the origin.
  if (type == 0 && centreTicks == 1) point.y += PaperToGround(height / 2);
  return point;
}

GDBVertex SRDScalebar::GetTopPoint() const {
  GDBVertex point = GetBottomPoint();
  // Only the bar types have a top of their own. For ticks this is the bottom point, and
  // CreateTickShapes works out the upper tick ends itself.
  if (type >= 1 && type <= 3) point.y += PaperToGround(height);
  return point;
}

// ------------------------------------------------------------ smart mode

double SRDScalebar::NiceNumber(double x, int ceiling) {
  // Written as a negated test so that NaN is caught as well; the logarithm below needs a positive,
  // finite number. Such values come back unchanged.
  if (!(x > 0) || !std::isfinite(x)) return x;
  const double p = std::pow(10.0, std::floor(std::log10(x)));
  const double f = x / p;
  if (ceiling) return f <= 1 ? p : f <= 2 ? 2 * p : f <= 5 ? 5 * p : 10 * p;
  return f < 1.5 ? p : f < 3 ? 2 * p : f < 7 ? 5 * p : 10 * p;
}

// Looks for the largest fitting bar in the current unit, then moves to a higher or lower unit and
// searches again while the step is an awkward number. The results are written only at the very
// end, so every early return leaves the arguments untouched.
void SRDScalebar::ComputeSmartDivisions(double* size, int32_t* count, std::string* units, int32_t* subCount) {
  TYRNMapArea* area = GetGenerationArea();
  const char* areaUnit = area ? area->GetUnitsLabel() : nullptr;
  if (!area || !areaUnit || !size || !count || !units || !subCount) return;
  const std::string ground = areaUnit;
  std::string u = ground;
  const ANCRect extents = area->GetGroundRect();
  // The bar may take up at most a third of the area's ground width.
  double most = std::fabs(extents.x1 - extents.x0) / 3;
  double d = 0;
  int n = 5;
  // Each step changes the unit by a factor of at least ten, so a handful
  // of steps settles; the bound only guards against a unit table that
  // would lead round in a circle.
  for (int steps = 0;; ++steps) {
    if (steps > 16) return;
    // These are 150 mm and 25 mm of paper in the unit being tried: the greatest length of the bar,
    // and the length below which it is not shortened further. The third conversion serves as a
    // check that the caller's unit can be converted at all.
    double longest = 0, shortest = 0, unused = 0;
    if (!ConvertUnitsFromTo(ground.c_str(), PaperToGround(150), u.c_str(), &longest) ||
        !ConvertUnitsFromTo(ground.c_str(), PaperToGround(25), u.c_str(), &shortest) ||
        !ConvertUnitsFromTo(units->c_str(), *size, u.c_str(), &unused))
      return;
    if (most > longest) most = longest;
    // The search starts afresh with five divisions for each unit.
    n = 5;
    // Example with a limit of 7.5 km and 25 mm worth 1.25 km: 5 divisions of 2 are too long, then
    // 4 of 5, so the length drops to 2.5. Next 4 of 2 make 8, still too long, and 3 of 2 make 6,
    // which fits. The result is 3 divisions of 2 km.
    double length = most;
    int alternate = 1;
    for (int round = 0; round < 1000; ++round) {
      const double h = NiceNumber(length, 1);
      // With one division left the step is the whole rounded length.
      d = NiceNumber(n > 1 ? h / (n - 1) : h, 0);
      // The whole bar has to fit, not just the rounded length, because rounding the step to a nice
      // number can make n steps longer than the limit.
      if (n * d <= most) break;
      if (alternate == 1 && n >= 2)
        --n;
      else if (length > d && length > shortest)
        length -= d;
      else
        break;
      // The two ways of shrinking take turns: one division fewer, then a shorter length to round.
      // With one division left, only the length can still shrink.
      alternate = 1 - alternate;
    }
    const char* next = nullptr;
    // A step above 1000 asks for the next higher unit and one below 0.01 for the next lower, so
    // that the labels stay short. A step of 2000 m is searched again as kilometres.
    if (d * 0.001 > 1)
      next = GetHigherWeightedUnit(u.c_str());
    else if (d * 100 < 1)
      next = GetLowerWeightedUnit(u.c_str());
    else
      break;
    // Without a further unit the whole choice is dropped, and the caller keeps its old division.
    if (!next) return;
    const std::string stepped = next;
    // The limit is carried over into the new unit; count and step are worked out again there.
    if (!ConvertUnitsFromTo(u.c_str(), most, stepped.c_str(), &most)) return;
    u = stepped;
  }
  *count = n;
  *size = d;
  *units = u;
  *subCount = static_cast<int64_t>(d) % 2 != 0 ? 5 : 4;
  // The sub-division count set just above depends on the whole part of the step: an odd 5 gets 5
  // parts of 1, an even 2 gets 4 parts of 0.5. The sub-division's headings are switched off only
  // when a choice was made.
  SetSubHasHeadings(0);
}

// ------------------------------------------------------------------ styles

int SRDScalebar::CreateDefaultStyles(RSTAbstract* rst, NameValueList* keys, const char*) {
  // Each style is made in the new group, and its real key is recorded under the virtual key that
  // the shape code looks up through GetREPStyleKey. The virtual keys here must therefore match the
  // ones used there.
  if (!rst || !keys) return -1;
  const int group = rst->CreateGroup("@@Scalebar", 10020, 1);
  int all = 1;
  // A style that could not be made only clears the flag, so the remaining ones are still
  // attempted. Keys recorded up to then stay in the list even when the result is -1.
  auto record = [&](int made, const char* key, const char* real) {
    if (made && real)
      keys->Add(key, real);
    else
      all = 0;
  };
  auto text = [&](const char* key, const char* description, double size, int alignment) {
    const char* made = nullptr;
    const int done = CreateVectorTextStyle(rst, group, "", description, 100, 0, 0, 0, "Font 1", size, 0.0, 0.0, 0.0,
                                           alignment, key, &made);
    record(done, key, made);
  };
  auto line = [&](const char* key, const char* description) {
    const char* made = nullptr;
    const int done = CreateSolidLineStyle(rst, group, "", description, 101, 0, 0, 0, 0.12, 0.0, key, &made);
    record(done, key, made);
  };
  auto fill = [&](const char* key, const char* colour, int value) {
    char description[128];
    std::snprintf(description, sizeof description, "Scalebar %s polygon - Canadian Standard 1:50000", colour);
    const char* made = nullptr;
    const int done = CreatePolygonFillStyle(rst, group, "", description, 99, value, value, value, key, &made);
    record(done, key, made);
  };
  text("SBLftTtl", "Font 1:Left (Scalebar Title) Canadian Standard 1:50000", 2.55, 0);
  text("SBCtrTtl", "Font 1:Centre (Scalebar Title) Canadian Standard 1:50000", 2.55, 1);
  text("SBRgtTtl", "Font 1:Right (Scalebar Title) Canadian Standard 1:50000", 2.55, 2);
  line("SBOutLn", "Scalebar Outline - Canadian Standard 1:50000");
  // Left and right swap colours from row to row: white first at the top, black first in the
  // middle, white first at the bottom. Together with CreateBarShapes this gives the chequered
  // pattern.
  fill("SBTopLftB", "White", 255);
  fill("SBBtmLftB", "White", 255);
  fill("SBMdlRgtB", "White", 255);
  fill("SBMdlLftB", "Black", 0);
  fill("SBTopRgtB", "Black", 0);
  fill("SBBtmRgtB", "Black", 0);
  line("SBTckMn", "Scalebar Ticks - Canadian Standard 1:50000");
  line("SBTckSb", "Scalebar Subticks - Canadian Standard 1:50000");
  line("SBTckLn", "Scalebar Tick Line - Canadian Standard 1:50000");
  text("SBHeading", "Font 1: (Scalebar Heading) Canadian Standard 1:50000", 1.53, 1);
  text("SBLftUnits", "Font 1:Left (Scalebar Units) Canadian Standard 1:50000", 1.53, 0);
  text("SBRgtUnits", "Font 1:Right (Scalebar Units) Canadian Standard 1:50000", 1.53, 2);
  text("SBSubHeading", "Font 1: (Scalebar Subheading) Canadian Standard 1:50000", 1.53, 1);
  return all ? group : -1;
}

// ------------------------------------------------------------------ shapes

int SRDScalebar::DivisionGeometry(int32_t* count, double* step) const {
  if (!mainDivision) return 0;
  *count = mainDivision->GetCount();
  // The step is asked for only when there is at least one division. Callers must not use either
  // value when this returns 0.
  return *count > 0 && mainDivision->GetGroundStep(step);
}

int SRDScalebar::AddLine(double x0, double y0, double x1, double y1, const char* virtualKey) {
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  // The cast also yields null when there is no generation layer, so one test covers both cases.
  if (!layer) return 0;
  std::string key;
  GetREPStyleKey(virtualKey, &key);
  const GDBVertex ends[2] = {{x0, y0, 0}, {x1, y1, 0}};
  return layer->AddShape(-1, 2, ends, KeyOrNull(key), 0) >= 0;
}

// The y given is the upper edge; the rectangle extends downwards from it.
int SRDScalebar::AddRectangle(double x, double y, double width, double rowHeight, const char* virtualKey) {
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  if (!layer) return 0;
  std::string key;
  GetREPStyleKey(virtualKey, &key);
  // The first corner is repeated at the end to close the ring.
  const GDBVertex ring[5] = {
      {x, y, 0}, {x + width, y, 0}, {x + width, y - rowHeight, 0}, {x, y - rowHeight, 0}, {x, y, 0}};
  return layer->AddShape(-1, 5, ring, KeyOrNull(key), 0) >= 0;
}

int SRDScalebar::CreateTickShapes() {
  if (type != 0 || !mainDivision || !subDivision) return 0;
  const GDBVertex bottom = GetBottomPoint();
  GDBVertex top = bottom;
  // With centred ticks the bottom point already lies half the height up, so only the other half is
  // added. For a height of 1 mm the line lies at 0.5 and the ticks reach from 0 to 1.
  top.y += PaperToGround(centreTicks == 1 ? height / 2 : height);
  // The distance from the top of a main tick down to the top of a subtick. With heights 1.0 and
  // 0.4, centred ticks give 0.3, so subticks run from 0.3 to 0.7 around the line; otherwise 0.6
  // makes them stand on the line.
  const double shift = hasSubticks == 0 ? 0.0 : centreTicks == 1 ? (height - stHeight) / 2 : height - stHeight;
  int32_t c = 0;
  double w = 0;
  if (!DivisionGeometry(&c, &w)) return 0;
  const int g = subDivision->GetCount();
  // Start and count select which main divisions are subdivided. Both are 0 when subticks are off
  // or the count is not positive, and then the test in the loop is false for each division.
  const int a = hasSubticks == 1 && g > 0 ? subDivision->GetSubdivStart() : 0;
  const int k = hasSubticks == 1 && g > 0 ? subDivision->GetSubdivCount() : 0;
  const double tall = PaperToGround(height), subTop = top.y - PaperToGround(shift);
  const double subLow = subTop - PaperToGround(stHeight);
  // There is one tick more than there are divisions, as the last one closes the bar.
  for (int i = 0; i <= c; ++i) {
    const double x = top.x + i * w;
    if (!AddLine(x, top.y - tall, x, top.y, "SBTckMn")) return 0;
    // The start is counted from 1, hence i + 1: with start 1 and count 1 only the first division
    // gets subticks. The last tick has no division after it. For 4 parts three subticks are drawn,
    // since main ticks mark both ends.
    if (i < c && a <= i + 1 && i + 1 < a + k)
      for (int j = 1; j < g; ++j)
        if (!AddLine(x + j * w / g, subLow, x + j * w / g, subTop, "SBTckSb")) return 0;
  }
  return AddLine(bottom.x, bottom.y, bottom.x + c * w, bottom.y, "SBTckLn");
}

// Draws one row of blocks from left to right. A subdivided main division yields one block per
// part, any other a single block.
int SRDScalebar::CreateBarRow(const GDBVertex& top, double rowHeight, const char* firstKey, const char* secondKey) {
  int32_t c = 0;
  double w = 0;
  if (!DivisionGeometry(&c, &w)) return 0;
  const int g = subDivision ? subDivision->GetCount() : 1;
  // Without a usable sub-division both values are 0. Every division then counts as whole below,
  // and the width is not divided by a zero count.
  const int a = g > 0 && subDivision ? subDivision->GetSubdivStart() : 0;
  const int k = g > 0 && subDivision ? subDivision->GetSubdivCount() : 0;
  // The colour keeps alternating across division borders and does not restart. With 3 divisions,
  // the first split into 4, the six blocks change colour each time.
  int second = 0;
  for (int i = 0; i < c; ++i) {
    const double x = top.x + i * w;
    const bool whole = i + 1 < a || i + 1 >= a + k;
    const int parts = whole ? 1 : std::max(g, 0);
    const double width = whole ? w : w / g;
    for (int p = 0; p < parts; ++p) {
      const double left = x + p * width;
      if (!AddRectangle(left, top.y, width, rowHeight, second ? secondKey : firstKey)) return 0;
      second = 1 - second;
      // Each block draws only its left edge, so that neighbours don't draw a shared edge twice.
      // The right end of the row follows after the loop.
      if (showOutline == 1 && !AddLine(left, top.y, left, top.y - rowHeight, "SBOutLn")) return 0;
    }
  }
  if (showOutline == 1 && !AddLine(top.x + c * w, top.y, top.x + c * w, top.y - rowHeight, "SBOutLn")) return 0;
  return 1;
}

int SRDScalebar::CreateBarShapes() {
  if (type < 1 || type > 3 || !mainDivision || !subDivision) return 0;
  GDBVertex row = GetTopPoint();
  const double whole = PaperToGround(height), middle = PaperToGround(middleHeight);
  // The rows add up to the full height. Type 3 with a height of 1.0 and a middle height of 0.33
  // has outer rows of 0.335 each; type 2 has two equal halves.
  const double outer = type == 1 ? whole : type == 2 ? whole / 2 : (whole - middle) / 2;
  if (!CreateBarRow(row, outer, "SBTopLftB", "SBTopRgtB")) return 0;
  if (type == 1) return 1;
  // Rows are laid from the top downwards, each starting where the previous one ended.
  row.y -= outer;
  const double second = type == 2 ? whole / 2 : middle;
  if (!CreateBarRow(row, second, "SBMdlLftB", "SBMdlRgtB")) return 0;
  if (type == 2) return 1;
  row.y -= second;
  return CreateBarRow(row, outer, "SBBtmLftB", "SBBtmRgtB");
}

int SRDScalebar::CreateOutlineShape() {
  // An outline that is switched off counts as success, not as failure.
  if (showOutline == 0) return 1;
  if (type < 1 || type > 3) return 0;
  int32_t c = 0;
  double w = 0;
  if (!DivisionGeometry(&c, &w)) return 0;
  const GDBVertex top = GetTopPoint();
  // This is only the outer frame; the lines between blocks come from CreateBarRow.
  return AddRectangle(top.x, top.y, c * w, PaperToGround(height), "SBOutLn");
}

int SRDScalebar::CreateTitleShapes() {
  TYRNMapArea* area = GetGenerationArea();
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  int32_t c = 0;
  double w = 0;
  if (!mainDivision || !subDivision || !area || !layer || !DivisionGeometry(&c, &w)) return 0;
  const double length = c * w;
  GDBVertex at = GetBottomPoint();
  // Below the bar the distance is measured down from the bottom point, otherwise up from the top
  // point.
  at.y = ttlPlacement == 5 ? at.y - PaperToGround(ttlDistance) : GetTopPoint().y + PaperToGround(ttlDistance);
  static const char* const kKeys[4] = {"SBLftTtl", "SBCtrTtl", "SBRgtTtl", "SBJstTtl"};
  const int32_t alignment = ValidAlignment(ttlAlignment);
  // The anchor is at the middle or the right end for these two alignments; the others stay at the
  // left end.
  if (alignment == 1) at.x += length / 2;
  if (alignment == 2) at.x += length;
  // An empty title is a success without a shape, so that the rest of the scale bar is still drawn.
  if (title.empty()) return 1;
  std::string key;
  GetREPStyleKey(kKeys[alignment], &key);
  const int id = layer->AddShape(-1, 1, &at, KeyOrNull(key), 0);
  if (id < 0) return 0;
  if (!key.empty()) layer->AssignRepCode(id, key.c_str());
  // The title passes through the message lookup, so it may be a message key as well as plain text.
  layer->SetShapeText(id, NLSLookup(title.c_str()), 1);
  // The text's height is known only once the shape exists. A title below the bar is therefore
  // placed first, measured, and then lowered by its own height so that it doesn't reach up into
  // the bar. If it can't be measured, it stays where it is.
  if (ttlPlacement == 5) {
    GDBVertex low{}, high{};
    if (SRDTextShapeBox(this, id, &low, &high)) {
      const GDBVertex below{at.x, at.y - std::fabs(high.y - low.y), 0};
      layer->SetShapeVertices(id, 1, &below);
    }
  }
  return 1;
}

int SRDScalebar::CreateObjectShapes() {
  DebugOver(1, "%s::CreateObjectShapes() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  if (!mainDivision || !subDivision) return 0;
  // Must happen before any shape is drawn, because the shapes read count and step from the main
  // division.
  if (smart == 1) {
    double size = mainDivision->GetDivisionSize();
    int32_t count = mainDivision->GetCount();
    std::string units = mainDivision->GetDivisionUnits();
    int32_t subCount = subDivision->GetCount();
    // When no choice can be made the four values come back unchanged, and the setters below
    // receive what the divisions already had.
    ComputeSmartDivisions(&size, &count, &units, &subCount);
    SetMainCount(count);
    SetMainDivisionSize(size);
    SetMainDivisionUnits(units.c_str());
    SetMainUnitsBegin(1, units.c_str());
    SetMainUnitsEnd(1, units.c_str());
    SetSubCount(subCount);
  }
  // A failing step ends the generation at once with 0; shapes added before it are not taken back
  // here.
  if (!(type == 0 ? CreateTickShapes() : CreateBarShapes())) return 0;
  if (hasTitle == 1 && !CreateTitleShapes()) return 0;
  if (showOutline == 1 && type != 0 && !CreateOutlineShape()) return 0;
  // Both results are taken before they are combined, so the sub-division is drawn even when the
  // main one fails.
  const int main = mainDivision->CreateObjectShapes();
  const int sub = subDivision->CreateObjectShapes();
  return main && sub;
}

// Texts count with their measured boxes, so that the fitted area holds the
// title and the labels too.
void SRDScalebar::AdjustRepresentationBBox(double* low, double* high) { SRDWidenByTextBoxes(this, low, high); }

// ----------------------------------------------------------------- storage

int SRDScalebar::CommonSerialize(PTNSubTree* tree) const {
  // The title is not among these settings; SRDSurroundSerialize stores it separately. The key
  // names must stay the same as in CommonDeserialize.
  if (!tree) return 0;
  tree->AddChild(new PTNInteger("HasTitle", hasTitle));
  tree->AddChild(new PTNDouble("TtlDistance", ttlDistance));
  tree->AddChild(new PTNInteger("TtlPlacement", ttlPlacement));
  tree->AddChild(new PTNInteger("TtlAlignment", ttlAlignment));
  tree->AddChild(new PTNDouble("Height", height));
  tree->AddChild(new PTNInteger("HasSubticks", hasSubticks));
  tree->AddChild(new PTNDouble("STHeight", stHeight));
  tree->AddChild(new PTNInteger("CentreTicks", centreTicks));
  tree->AddChild(new PTNDouble("MiddleHeight", middleHeight));
  tree->AddChild(new PTNInteger("Type", type));
  tree->AddChild(new PTNInteger("ShowOutline", showOutline));
  tree->AddChild(new PTNInteger("Smart", smart));
  return SRDPositionable::CommonSerialize(tree);
}

// A stored value passes the setters' checks, so that a damaged file reads
// as the nearest valid scale bar.
int SRDScalebar::CommonDeserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  // A key missing from the tree leaves the member at its current value.
  auto integer = [&](const char* key, int32_t* out) {
    if (HasKey(tree, key)) *out = tree->GetChildAsInteger(key);
  };
  auto real = [&](const char* key, double* out) {
    if (HasKey(tree, key)) *out = tree->GetChildAsDouble(key);
  };
  // The members are filled directly and checked afterwards. Going through the setters would lose
  // alignment and placement whenever the title is off.
  integer("HasTitle", &hasTitle);
  real("TtlDistance", &ttlDistance);
  integer("TtlPlacement", &ttlPlacement);
  integer("TtlAlignment", &ttlAlignment);
  real("Height", &height);
  integer("HasSubticks", &hasSubticks);
  real("STHeight", &stHeight);
  integer("CentreTicks", &centreTicks);
  real("MiddleHeight", &middleHeight);
  integer("Type", &type);
  integer("ShowOutline", &showOutline);
  integer("Smart", &smart);
  // The test for finite values comes first because clamping lets NaN through. The replacements
  // here and below are the members' initial values.
  ttlDistance = std::isfinite(ttlDistance) ? ClampDistance(ttlDistance) : 2.55;
  ttlPlacement = ValidPlacement(ttlPlacement);
  ttlAlignment = ValidAlignment(ttlAlignment);
  height = std::isfinite(height) ? ClampHeight(height) : 1.0;
  // Relies on the height having been corrected just before: a stored subtick height of 3.0 with a
  // height of 1.0 reads as 1.0.
  stHeight = std::isfinite(stHeight) ? std::min(ClampHeight(stHeight), height) : std::min(1.0, height);
  middleHeight = std::isfinite(middleHeight) ? ClampDistance(middleHeight) : 0.33;
  type = ValidType(type);
  return SRDPositionable::CommonDeserialize(tree);
}

int SRDScalebar::SRDSurroundSerialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNString("Title", title.c_str()));
  return SRDPositionable::SRDSurroundSerialize(tree);
}

int SRDScalebar::SRDSurroundDeserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  // Taken as stored, without SetTitle's replacement by the default title. A null text becomes an
  // empty title, for which no shape is drawn.
  if (HasKey(tree, "Title")) title = Text(tree->GetChildAsString("Title"));
  return SRDPositionable::SRDSurroundDeserialize(tree);
}

TYRNObject* SRDScalebar::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  // This constructor makes no divisions, which leaves the places free for those read from the
  // tree. An element that can't be read is destroyed, and the caller gets null.
  auto* element = new SRDScalebar(parent, name);
  if (!element->Deserialize(tree)) {
    element->DestroyNow();
    return nullptr;
  }
  return element;
}

// ------------------------------------------------------------ quick style

QSTScalebar::QSTScalebar(TYRNObject* parent, const char* name, SRDObject* element, int deletable)
    : SRDQuickStyle(parent, name, deletable) {
  mcRegisterTYRNClass("QSTScalebar", "SRDQuickStyle", CreateFromTree);
  // With an element the style takes over its look and its styles; without one it gets a fresh
  // scale bar whose settings equal the members' defaults. In both cases the scale bar is a child
  // of the quick style, which also serves as its symbol source.
  SetElement(element ? new SRDScalebar(this, "@@Scalebar", element, "@@Scalebar", GetRST(), this, 1)
                     : new SRDScalebar(this, "@@Scalebar", this, 1, 3, nullptr, 2.55, 1, 4, 1.0, 1, 0, 1.0, 0.33, 1, 1,
                                       1, 1, 4, 0, 0, 2, 0));
}

QSTScalebar::QSTScalebar(TYRNObject* parent, const char* name) : SRDQuickStyle(parent, name) {
  // Sets no element, as Deserialize is expected to fill the style afterwards.
  mcRegisterTYRNClass("QSTScalebar", "SRDQuickStyle", CreateFromTree);
}

TYRNObject* QSTScalebar::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* style = new QSTScalebar(parent, name);
  if (!style->Deserialize(tree)) {
    style->DestroyNow();
    return nullptr;
  }
  return style;
}
