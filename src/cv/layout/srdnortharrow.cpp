// The arrow headings, the true, grid and magnetic arrows with their angles and drawing, and the north arrow
// element that holds them, with its default symbol file, styles, shapes and storage.
#include "cv/layout/srdnortharrow.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

// Tolerance for the double setters: a new value closer than this to the stored one counts as equal
// and marks nothing as changed.
constexpr double kTiny = 1e-9;
constexpr double kPi = 3.14159265358979323846;
// Number of the arrow symbol in the installed symbol file. A copy made in another file may get a
// different number, so code after the copy uses symbolId instead.
constexpr int kArrowSymbol = 800;

// Turns null into an empty string, because building a std::string from a null pointer or printing
// it with %s is undefined.
const char* Text(const char* text) { return text ? text : ""; }

// Tells a missing key from a stored zero or empty text, so that Deserialize can keep the present
// value when the key is absent.
int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

// An empty key becomes null, which Draw refuses. The pointer belongs to the string passed in, so
// that string must outlive its use.
const char* KeyOrNull(const std::string& key) { return key.empty() ? nullptr : key.c_str(); }

// Shared body of the three CreateFromTree functions. The declination and display passed in are the
// values the arrow keeps when the tree lacks those keys. The heading starts hidden.
template <class T>
TYRNObject* CreateArrowFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree, double declination,
                                int32_t display) {
  auto* arrow = new T(parent, name, declination, display, 0);
  if (!arrow->Deserialize(tree)) {
    arrow->DestroyNow();
    return nullptr;
  }
  // The arrow puts itself into the slot of its kind, and the setter destroys an arrow already
  // there. With a parent of another type it is returned without being held by a slot.
  if (auto* element = dynamic_cast<SRDNorthArrow*>(parent)) {
    if (std::is_same<T, SRDTrueNorthArrow>::value) element->SetTrueNorthArrow(arrow);
    if (std::is_same<T, SRDGridNorthArrow>::value) element->SetGridNorthArrow(arrow);
    if (std::is_same<T, SRDMagneticNorthArrow>::value) element->SetMagneticNorthArrow(arrow);
  }
  return arrow;
}

}  // namespace

// ----------------------------------------------------------------- heading

SRDArrowHeading::SRDArrowHeading(TYRNObject* parent, const char* name, const char* textValue, double distanceValue,
                                 int32_t angleKindValue, double customAngleValue, int32_t alignmentValue,
                                 int32_t displayValue)
    : TYRNObject(parent, name),
      text(Text(textValue)),
      distance(distanceValue),
      angleKind(angleKindValue),
      customAngle(customAngleValue),
      alignment(alignmentValue),
      display(displayValue) {
  mcRegisterTYRNClass("SRDArrowHeading", "TYRNObject", CreateFromTree);
}

// Puts the fields back to the defaults of their declarations before the base class finishes the
// destruction.
void SRDArrowHeading::DestroyRespond() {
  text.clear();
  distance = 0.0;
  angleKind = 2;
  customAngle = 0.0;
  alignment = 1;
  display = 0;
  TYRNObject::DestroyRespond();
}

// The key names must match those in Deserialize. A null tree is a failure here, while Deserialize
// accepts one and changes nothing.
int SRDArrowHeading::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNString("Heading", text.c_str()));
  tree->AddChild(new PTNDouble("Distance", distance));
  tree->AddChild(new PTNInteger("Angle", angleKind));
  tree->AddChild(new PTNDouble("Custom_Angle", customAngle));
  tree->AddChild(new PTNInteger("Alignment", alignment));
  tree->AddChild(new PTNInteger("Display", display));
  return 1;
}

// Each field is read only when its key is present, so an older or partial tree leaves the
// constructor's values in place.
int SRDArrowHeading::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 1;
  if (HasKey(tree, "Heading")) text = Text(tree->GetChildAsString("Heading"));
  if (HasKey(tree, "Distance")) distance = tree->GetChildAsDouble("Distance");
  if (HasKey(tree, "Angle")) angleKind = tree->GetChildAsInteger("Angle");
  if (HasKey(tree, "Custom_Angle")) customAngle = tree->GetChildAsDouble("Custom_Angle");
  if (HasKey(tree, "Alignment")) alignment = tree->GetChildAsInteger("Alignment");
  if (HasKey(tree, "Display")) display = tree->GetChildAsInteger("Display");
  return 1;
}

TYRNObject* SRDArrowHeading::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* heading = new SRDArrowHeading(parent, name, "", 0.0, 2, 0.0, 1, 0);
  if (!heading->Deserialize(tree)) {
    heading->DestroyNow();
    return nullptr;
  }
  // The arrow's constructor has already made a heading. SetHeading replaces that one with the
  // heading just read and destroys it.
  if (auto* arrow = dynamic_cast<SRDBaseArrow*>(parent)) arrow->SetHeading(heading);
  return heading;
}

// ------------------------------------------------------------------- arrow

SRDBaseArrow::SRDBaseArrow(TYRNObject* parent, const char* name, double declinationValue, int32_t displayValue,
                           int32_t headingDisplay)
    : TYRNObject(parent, name), declination(declinationValue), display(displayValue) {
  // The base class is registered without a creation function; the three kinds register their own.
  mcRegisterTYRNClass("SRDBaseArrow", "TYRNObject", nullptr);
  // A heading is made with the arrow, even when hidden, because the heading setters do nothing
  // without one.
  heading = new SRDArrowHeading(this, "Heading", "", 0.0, 2, 0.0, 1, headingDisplay);
}

SRDBaseArrow::SRDBaseArrow(TYRNObject* parent, const char* name, const SRDBaseArrow* source)
    : TYRNObject(parent, name) {
  mcRegisterTYRNClass("SRDBaseArrow", "TYRNObject", nullptr);
  // The heading starts as shown, but CopyFrom overwrites this with the source's value. It stays
  // shown when the source is null or has no heading.
  heading = new SRDArrowHeading(this, "Heading", "", 0.0, 2, 0.0, 1, 1);
  CopyFrom(source);
  // The setters used by CopyFrom have marked the arrow. A fresh copy starts unmarked, though an
  // element marked along the way stays marked.
  changed = 0;
}

// The heading goes first and the pointer is cleared, so later getters return their defaults and
// the heading setters return early.
void SRDBaseArrow::DestroyRespond() {
  if (heading) heading->DestroyNow();
  heading = nullptr;
  TYRNObject::DestroyRespond();
}

// Works through the setters, so just the values that differ mark the arrow and its element. A
// source without a heading still passes on its declination and display, and this arrow's heading
// stays as it was.
void SRDBaseArrow::CopyFrom(const SRDBaseArrow* source) {
  if (!source) return;
  SetAngle(source->declination);
  SetDisplay(source->display);
  if (!source->heading) return;
  SetHeadingText(source->heading->text.c_str());
  SetHeadingDistance(source->heading->distance);
  SetHeadingAngleKind(source->heading->angleKind);
  SetHeadingCustomAngle(source->heading->customAngle);
  SetHeadingAlignment(source->heading->alignment);
  SetHeadingDisplay(source->heading->display);
}

// The new heading is stored before the old one is destroyed, so the arrow never points at a
// destroyed object. Passing the present heading must be ignored, or it would be destroyed while
// still in use. This does not mark the arrow as changed.
void SRDBaseArrow::SetHeading(SRDArrowHeading* value) {
  if (!value || value == heading) return;
  SRDArrowHeading* old = heading;
  heading = value;
  if (old) old->DestroyNow();
}

namespace {

// Marks the arrow and the element that holds it.
void MarkArrow(SRDBaseArrow* arrow, int32_t* changed) {
  *changed = 1;
  // The element has its own flags for saving and redrawing, so they are set together with the
  // arrow's. An arrow whose parent is not a north arrow element marks just itself.
  if (auto* element = dynamic_cast<SRDNorthArrow*>(arrow->GetParent())) {
    element->SRDObject::SetChanged();
    element->SRDObject::SetNeedsRegeneration();
  }
}

}  // namespace

void SRDBaseArrow::SetAngle(double value) {
  if (std::fabs(value - declination) < kTiny) return;
  declination = value;
  MarkArrow(this, &changed);
}

// Zero hides the arrow. Draw accepts other values as shown, but GetDirection counts a reference
// arrow only when its display is exactly 1.
void SRDBaseArrow::SetDisplay(int32_t on) {
  if (on == display) return;
  display = on;
  MarkArrow(this, &changed);
}

void SRDBaseArrow::SetHeadingText(const char* value) {
  if (!heading || !value) return;
  // The stored text may be a message key whose translation is what the user sees. If that
  // translation comes back, compared without regard to case, the key is kept, so the heading can
  // still follow the language. An empty text is accepted, a null one is not.
  if (heading->text == value || strcasecmp(Text(NLSLookup(heading->text.c_str())), value) == 0) return;
  heading->text = value;
  MarkArrow(this, &changed);
}

// Same is evaluated after the null test on heading, so the conditions below may read heading's
// fields. The setters differ in just the field, its type and how equality is judged.
#define ZYQ_HEADING_SETTER(Name, Field, Type, Same) \
  void SRDBaseArrow::Name(Type value) {             \
    if (!heading || (Same)) return;                 \
    heading->Field = value;                         \
    MarkArrow(this, &changed);                      \
  }
ZYQ_HEADING_SETTER(SetHeadingDistance, distance, double, std::fabs(value - heading->distance) < kTiny)
ZYQ_HEADING_SETTER(SetHeadingAngleKind, angleKind, int32_t, value == heading->angleKind)
ZYQ_HEADING_SETTER(SetHeadingCustomAngle, customAngle, double, std::fabs(value - heading->customAngle) < kTiny)
ZYQ_HEADING_SETTER(SetHeadingAlignment, alignment, int32_t, value == heading->alignment)
ZYQ_HEADING_SETTER(SetHeadingDisplay, display, int32_t, value == heading->display)
#undef ZYQ_HEADING_SETTER

int SRDBaseArrow::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  // The heading is not written here; it is an object of its own with its own Serialize.
  tree->AddChild(new PTNDouble("Declination", declination));
  tree->AddChild(new PTNInteger("Display", display));
  return 1;
}

// Writes the fields directly instead of through the setters, so reading a stored arrow does not
// mark it or its element as changed.
int SRDBaseArrow::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 1;
  if (HasKey(tree, "Declination")) declination = tree->GetChildAsDouble("Declination");
  if (HasKey(tree, "Display")) display = tree->GetChildAsInteger("Display");
  return 1;
}

double SRDBaseArrow::GetDirection(const SRDBaseArrow* reference) const {
  // A declination is relative to the reference arrow while that one is shown, and absolute
  // otherwise. With a shown reference at 90 and a declination of 2, the result is 92 degrees,
  // about 1.606 radians; with the reference hidden it is 2 degrees, about 0.035.
  const double base = reference && reference->display == 1 ? reference->declination : 0.0;
  return (base + declination) * kPi / 180;
}

int SRDBaseArrow::Draw(TYRNMapVectorLayer* layer, TYRNMapArea* area, const char* symbolKey, const char* leftKey,
                       const char* centreKey, const char* rightKey, const GDBVertex& at,
                       const SRDBaseArrow* reference) const {
  // All four keys must be present, even though one heading key at most is used and the heading may
  // be hidden. Testing them first means nothing is added to the layer for an incomplete set.
  if (display == 0 || !layer || !area || !symbolKey || !leftKey || !centreKey || !rightKey) return 0;
  const double a = GetDirection(reference);
  const int symbol = layer->AddShape(-1, 1, &at, symbolKey, 0);
  if (symbol < 0) return 0;
  layer->AssignRepCode(symbol, symbolKey);
  layer->SetShapeAngle(symbol, a);
  // A hidden heading is not a failure: the symbol alone makes the drawing complete.
  if (!heading || heading->display != 1) return 1;
  const double factor = area->GetUnitsFactor();
  // Converts the heading's distance to ground units at the area's scale. A distance of 47 at scale
  // 50000 with a factor of 1000 gives 47 * 50000 / 1000 = 2350. A factor of zero or less would
  // make the division meaningless, so the heading then sits on the arrow's own point.
  const double distance = factor > 0 ? heading->distance * area->GetScale() / factor : 0.0;
  // The heading lies along the arrow's direction: at 90 degrees the cosine is practically 0 and
  // the sine 1, so 2350 units go into y alone.
  const GDBVertex point{at.x + distance * std::cos(a), at.y + distance * std::sin(a), 0};
  // Alignment 0 takes the left style and 2 the right; other values fall back to centre.
  const char* key = heading->alignment == 0 ? leftKey : heading->alignment == 2 ? rightKey : centreKey;
  const int id = layer->AddShape(-1, 1, &point, key, 0);
  if (id < 0) return 0;
  layer->AssignRepCode(id, key);
  // Kind 4 uses the custom angle, stored in degrees and independent of the arrow's direction. The
  // other kinds derive the text angle from the direction, which is already in radians.
  const double angle =
      heading->angleKind == 4 ? heading->customAngle * kPi / 180 : GetHeadingTextAngle(heading->angleKind, a);
  layer->SetShapeAngle(id, angle);
  // The text is translated when drawn, so the stored heading keeps its untranslated form.
  layer->SetShapeText(id, NLSLookup(heading->text.c_str()), 1);
  return 1;
}

// Defines both constructors and CreateFromTree of one kind. The capitalised Declination and
// Display are the macro's arguments, used for trees that lack those keys; the lower-case names are
// the constructor's own parameters.
#define ZYQ_NORTH_ARROW_KIND(Class, Declination, Display)                                                         \
  Class::Class(TYRNObject* parent, const char* name, double declination, int32_t display, int32_t headingDisplay) \
      : SRDBaseArrow(parent, name, declination, display, headingDisplay) {                                        \
    mcRegisterTYRNClass(#Class, "SRDBaseArrow", CreateFromTree);                                                  \
  }                                                                                                               \
  Class::Class(TYRNObject* parent, const char* name, const SRDBaseArrow* source)                                  \
      : SRDBaseArrow(parent, name, source) {                                                                      \
    mcRegisterTYRNClass(#Class, "SRDBaseArrow", CreateFromTree);                                                  \
  }                                                                                                               \
  TYRNObject* Class::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {                     \
    return CreateArrowFromTree<Class>(parent, name, tree, Declination, Display);                                  \
  }
// Without stored values a true north arrow stands at 90 degrees and is hidden, a grid arrow is
// hidden, and a magnetic arrow is shown. MakeDefaultArrows passes the same values.
ZYQ_NORTH_ARROW_KIND(SRDTrueNorthArrow, 90.0, 0)
ZYQ_NORTH_ARROW_KIND(SRDGridNorthArrow, 0.0, 0)
ZYQ_NORTH_ARROW_KIND(SRDMagneticNorthArrow, 0.0, 1)
#undef ZYQ_NORTH_ARROW_KIND

// ----------------------------------------------------------------- element

SRDNorthArrow::SRDNorthArrow(TYRNObject* parent, const char* name) : SRDPositionable(parent, name) { Init(); }

SRDNorthArrow::SRDNorthArrow(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName,
                             RSTAbstract* rst, TYRNObject* symbolSource, int createStyles)
    : SRDPositionable(parent, name, source, groupName, rst, symbolSource, createStyles) {
  Init();
  // A source that is null or another type of element fails the cast and gives the default arrows.
  if (auto* other = dynamic_cast<SRDNorthArrow*>(source))
    CopyArrows(other);
  else
    MakeDefaultArrows();
}

SRDNorthArrow::SRDNorthArrow(TYRNObject* parent, const char* name, void* unused, TYRNObject* symbolSource,
                             double offsetX, double offsetY, int32_t masterAnchor, int32_t myAnchor, int32_t moved,
                             int32_t resized, int32_t rescaled, int32_t deleted)
    : SRDPositionable(parent, name, unused, symbolSource, CreateDefaultStyles, offsetX, offsetY, masterAnchor, myAnchor,
                      moved, resized, rescaled, deleted) {
  Init();
  MakeDefaultArrows();
}

// Shared by the three constructors, so the class is registered whichever way the first element is
// made.
void SRDNorthArrow::Init() { mcRegisterTYRNClass("SRDNorthArrow", "SRDPositionable", CreateFromTree); }

void SRDNorthArrow::MakeDefaultArrows() {
  // Fills in the heading and then clears the mark left by the setters, since default values are
  // not a user's change. The headings themselves start hidden.
  auto make = [](SRDBaseArrow* arrow, const char* text, double distance) {
    arrow->SetHeadingText(text);
    arrow->SetHeadingDistance(distance);
    arrow->ClearChanged();
    return arrow;
  };
  SetTrueNorthArrow(make(new SRDTrueNorthArrow(this, "True North", 90.0, 0, 0), "T.N.", 47.0));
  SetGridNorthArrow(make(new SRDGridNorthArrow(this, "Grid North", 0.0, 0, 0), "G.N.", 44.0));
  SetMagneticNorthArrow(make(new SRDMagneticNorthArrow(this, "Magnetic North", 0.0, 1, 0), "M.N", 44.0));
}

// A kind the source lacks keeps what this element has, or its defaults.
void SRDNorthArrow::CopyArrows(const SRDNorthArrow* source) {
  // After this all three slots are filled, so the copies below need to test just the source's
  // arrows.
  if (!trueArrow || !gridArrow || !magneticArrow) MakeDefaultArrows();
  if (!source) return;
  if (source->trueArrow) trueArrow->CopyFrom(source->trueArrow);
  if (source->gridArrow) gridArrow->CopyFrom(source->gridArrow);
  if (source->magneticArrow) magneticArrow->CopyFrom(source->magneticArrow);
}

void SRDNorthArrow::DestroyRespond() {
  // The arrows are destroyed before the base class part, and the slots are cleared so that nothing
  // later reaches a destroyed arrow.
  for (SRDBaseArrow** slot : {&trueArrow, &gridArrow, &magneticArrow}) {
    if (*slot) (*slot)->DestroyNow();
    *slot = nullptr;
  }
  SRDPositionable::DestroyRespond();
}

// Common path of the three setters. The arrow already in the slot is ignored, as it would
// otherwise be destroyed while still held.
void SRDNorthArrow::Replace(SRDBaseArrow** slot, SRDBaseArrow* arrow) {
  if (!arrow || arrow == *slot) return;
  SRDBaseArrow* old = *slot;
  *slot = arrow;
  // The arrow must be a child of this element, because MarkArrow finds the element to mark through
  // the arrow's parent.
  if (arrow->GetParent() != this) arrow->ChangeParent(this);
  if (old) old->DestroyNow();
  SRDObject::SetChanged();
  SRDObject::SetNeedsRegeneration();
}

void SRDNorthArrow::SetTrueNorthArrow(SRDBaseArrow* arrow) { Replace(&trueArrow, arrow); }
void SRDNorthArrow::SetGridNorthArrow(SRDBaseArrow* arrow) { Replace(&gridArrow, arrow); }
void SRDNorthArrow::SetMagneticNorthArrow(SRDBaseArrow* arrow) { Replace(&magneticArrow, arrow); }

// IsChanged also asks the arrows, so their flags must be cleared too, or the element would still
// report a change.
void SRDNorthArrow::ClearChanged() {
  SRDObject::ClearChanged();
  for (SRDBaseArrow* arrow : {trueArrow, gridArrow, magneticArrow})
    if (arrow) arrow->ClearChanged();
}

int SRDNorthArrow::IsChanged() const {
  if (SRDObject::IsChanged()) return 1;
  for (SRDBaseArrow* arrow : {trueArrow, gridArrow, magneticArrow})
    if (arrow && arrow->IsChanged()) return 1;
  return 0;
}

// An arrow has one flag that serves both for changes and for regeneration, so this clears both
// meanings. The change itself is not lost, because MarkArrow has also set the element's own
// changed flag, which stays.
void SRDNorthArrow::ClearNeedsRegeneration() {
  SRDObject::ClearNeedsRegeneration();
  for (SRDBaseArrow* arrow : {trueArrow, gridArrow, magneticArrow})
    if (arrow) arrow->ClearChanged();
}

// Arrows made or changed while they had another parent did not mark this element, so their own
// flags are asked as well.
int SRDNorthArrow::NeedsRegeneration() const {
  if (SRDObject::NeedsRegeneration()) return 1;
  for (SRDBaseArrow* arrow : {trueArrow, gridArrow, magneticArrow})
    if (arrow && arrow->IsChanged()) return 1;
  return 0;
}

int SRDNorthArrow::SetFromQuickStyle(TYRNObject* quickStyle) {
  DebugOver(1, "%s::SetFromQuickStyle() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  // The result of the base class is what this method returns; copying arrows does not alter it.
  const int placed = SRDPositionable::SetFromQuickStyle(quickStyle);
  auto* other = dynamic_cast<SRDNorthArrow*>(GetQuickStyleElement(quickStyle));
  if (!other) return placed;
  // One kind of arrow here and in the quick style. The setter is used to fill an empty slot and
  // also tells which kind the pair is.
  struct Pair {
    SRDBaseArrow* mine;
    SRDBaseArrow* theirs;
    void (SRDNorthArrow::*set)(SRDBaseArrow*);
  };
  const Pair pairs[] = {{trueArrow, other->trueArrow, &SRDNorthArrow::SetTrueNorthArrow},
                        {magneticArrow, other->magneticArrow, &SRDNorthArrow::SetMagneticNorthArrow},
                        {gridArrow, other->gridArrow, &SRDNorthArrow::SetGridNorthArrow}};
  for (const Pair& p : pairs) {
    if (!p.theirs) continue;
    // An existing arrow is kept and takes over the values, so pointers to it stay valid and equal
    // values mark nothing.
    if (p.mine) {
      p.mine->CopyFrom(p.theirs);
      continue;
    }
    SRDBaseArrow* copy = nullptr;
    // Both pointers have the base type, so the class of the new arrow is chosen by the slot it is
    // meant for.
    if (p.set == &SRDNorthArrow::SetTrueNorthArrow)
      copy = new SRDTrueNorthArrow(this, Text(p.theirs->GetNameRef()), p.theirs);
    else if (p.set == &SRDNorthArrow::SetGridNorthArrow)
      copy = new SRDGridNorthArrow(this, Text(p.theirs->GetNameRef()), p.theirs);
    else
      copy = new SRDMagneticNorthArrow(this, Text(p.theirs->GetNameRef()), p.theirs);
    (this->*p.set)(copy);
  }
  return placed;
}

// ------------------------------------------------------------------ styles

std::string SRDNorthArrow::GetDefaultSymbolFile() {
  // The path is expanded in place, so the buffer is much longer than the text it starts with.
  char path[4096] = "$ZYQHOME/etc/na_qst_dflt.sym";
  IMPPathExpand(path, sizeof path);
  return path;
}

// The arrow symbol comes from the installation's symbol file; it is copied
// into the surround's own symbol file when the surround has one it may
// write, so that a saved sheet does not depend on the installation.
int SRDNorthArrow::CreateDefaultStyles(RSTAbstract* rst, NameValueList* keys, const char* symbolFileName) {
  if (!rst || !keys) return -1;
  const int group = rst->CreateGroup("@NorthArrow:North Arrow", 10015, 1);
  const std::string installed = GetDefaultSymbolFile();
  // Must be asked before linking, so that the file is unlinked below only when this call was the
  // one that linked it.
  const int wasLinked = rst->GetSymbolFileIndex(installed.c_str()) >= 0;
  if (!rst->LinkSymbolDataSet(installed.c_str()))
    IMPError(-1, 0, "Cannot find the default symbol file:\n    %s\nneeded for the surround.\n", installed.c_str());
  std::string file = installed;
  int symbolId = kArrowSymbol;
  const std::string own = Text(symbolFileName);
  // The surround's own file is used when it has a name, differs from the installed file and is
  // already linked to the table.
  if (!own.empty() && own != installed && rst->GetSymbolFileIndex(own.c_str()) >= 0) {
    const int copied = rst->CopySymbol(kArrowSymbol, installed.c_str(), own.c_str(), rst);
    // File and symbol number change together, since the number is valid only in its own file. If
    // the copy fails, both keep pointing at the installed file.
    if (copied >= 0) {
      file = own;
      symbolId = copied;
    }
  }
  // The installed file must stay linked while the styles refer to it, and also when it was linked
  // before this call.
  if (file != installed && !wasLinked) rst->UnlinkSymbolDataSet(installed.c_str());
  int all = 1;
  struct Arrow {
    const char* symbolKey;
    const char* symbolName;
    const char* keys[3];
    const char* kind;
  };
  static const Arrow kArrows[] = {
      {"TNSym", "True North Symbol - Canadian Standard 1:50000", {"TNL", "TNC", "TNR"}, "True North"},
      {"MNSym", "Magnetic North Symbol - Canadian Standard 1:50000", {"MNL", "MNC", "MNR"}, "Magnetic North"},
      {"GNSym", "Grid North Symbol - Canadian Standard 1:50000", {"GNL", "GNC", "GNR"}, "Grid North"},
  };
  // The three kinds share one symbol and differ in name and key. A failed style does not stop the
  // others, and the keys already added stay in the list.
  for (const Arrow& arrow : kArrows) {
    const char* made = nullptr;
    if (CreatePointSymbolStyle(rst, group, "", file.c_str(), symbolId, arrow.symbolName, 100, 0, 0, 0, 0.0,
                               arrow.symbolKey, &made) &&
        made)
      keys->Add(arrow.symbolKey, made);
    else
      all = 0;
  }
  static const char* const kSides[3] = {"Left", "Centre", "Right"};
  // Nine text styles, three sides for each of three kinds. Side 0, 1 and 2 follow the same order
  // as the heading's alignment values in Draw.
  for (const Arrow& arrow : kArrows)
    for (int side = 0; side < 3; ++side) {
      // For the first kind and side this gives "Helvetica:Left (True North) Canadian Standard
      // 1:50000".
      const std::string description =
          std::string("Helvetica:") + kSides[side] + " (" + arrow.kind + ") Canadian Standard 1:50000";
      const char* made = nullptr;
      if (CreateVectorTextStyle(rst, group, "", description.c_str(), 100, 45, 105, 135, "Helvetica", 1.5, 0.0, 0.0, 0.0,
                                side == 0   ? 0
                                : side == 1 ? 1
                                            : 2,
                                arrow.keys[side], &made) &&
          made)
        keys->Add(arrow.keys[side], made);
      else
        all = 0;
    }
  // The group is returned only when all twelve styles were made.
  return all ? group : -1;
}

// ------------------------------------------------------------------ shapes

int SRDNorthArrow::CreateObjectShapes() {
  DebugOver(1, "%s::CreateObjectShapes() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  // Shapes that already exist are not added a second time.
  if (IsGenerated()) return 0;
  TYRNMapArea* area = GetGenerationArea();
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetGenerationLayer());
  if (!area || !layer) return 0;
  const ANCRect paper = area->GetPaperRect();
  GDBVertex at{0, 0, 0};
  // The corners of the paper rectangle may come in either order, so the minima pick the corner
  // with the smallest x and y. All three arrows start from this one point.
  area->PaperToGeoref(std::fmin(paper.x0, paper.x1), std::fmin(paper.y0, paper.y1), &at.x, &at.y);
  struct Drawn {
    const SRDBaseArrow* arrow;
    const char* keys[4];
    const SRDBaseArrow* reference;
  };
  // The keys stand in the order of Draw's parameters: symbol, left, centre, right. True north has
  // no reference; the other two are turned relative to it while it is shown.
  const Drawn drawn[] = {{trueArrow, {"TNSym", "TNL", "TNC", "TNR"}, nullptr},
                         {magneticArrow, {"MNSym", "MNL", "MNC", "MNR"}, trueArrow},
                         {gridArrow, {"GNSym", "GNL", "GNC", "GNR"}, trueArrow}};
  int any = 0;
  for (const Drawn& d : drawn) {
    if (!d.arrow) continue;
    std::string real[4];
    // Translates the fixed names into the keys of this element's styles. A name that yields
    // nothing leaves an empty string, which reaches Draw as null and skips that arrow.
    for (int i = 0; i < 4; ++i) GetREPStyleKey(d.keys[i], &real[i]);
    // One arrow that fails or is hidden does not stop the rest; a single success makes the result
    // 1.
    if (d.arrow->Draw(layer, area, KeyOrNull(real[0]), KeyOrNull(real[1]), KeyOrNull(real[2]), KeyOrNull(real[3]), at,
                      d.reference))
      any = 1;
  }
  return any;
}

TYRNObject* SRDNorthArrow::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  // Starts without arrows. Those in the tree attach themselves through their own CreateFromTree,
  // so a slot may stay null, and the other methods test for that.
  auto* element = new SRDNorthArrow(parent, name);
  if (!element->Deserialize(tree)) {
    element->DestroyNow();
    return nullptr;
  }
  return element;
}

// ------------------------------------------------------------ quick style

QSTNorthArrow::QSTNorthArrow(TYRNObject* parent, const char* name, SRDObject* element, int deletable)
    : SRDQuickStyle(parent, name, deletable) {
  mcRegisterTYRNClass("QSTNorthArrow", "SRDQuickStyle", CreateFromTree);
  // With an element, its arrows are copied and styles are created in the quick style's own table.
  // Without one, a new element gets the default arrows and default styles. In both cases the quick
  // style is parent and symbol source.
  SetElement(element ? new SRDNorthArrow(this, "@NorthArrow:North Arrow", element, "@NorthArrow:North Arrow", GetRST(),
                                         this, 1)
                     : new SRDNorthArrow(this, "@NorthArrow:North Arrow", nullptr, this, 0, 0, 2, 0, 1, 1, 1, 4));
}

// Makes no element, since the one stored in the tree is to be used.
QSTNorthArrow::QSTNorthArrow(TYRNObject* parent, const char* name) : SRDQuickStyle(parent, name) {
  mcRegisterTYRNClass("QSTNorthArrow", "SRDQuickStyle", CreateFromTree);
}

TYRNObject* QSTNorthArrow::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* style = new QSTNorthArrow(parent, name);
  if (!style->Deserialize(tree)) {
    style->DestroyNow();
    return nullptr;
  }
  return style;
}
