// The legend's generated title, its columns with their widths, margins and borders, the leader line
// between symbol and description, and the section title: settings, cloning, styles, shapes and storage.
#include "cv/layout/srdgenttle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/nls.h"
#include "base/low/units.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srdinfocont.h"
#include "cv/layout/srdquickstyle.h"
#include "cv/layout/srdsection.h"
#include "cv/layout/srdstyles.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

// Lengths closer together than this count as equal, so rounding noise from a dialog or a unit
// conversion does not mark the map as changed. DrawBorder also treats a column narrower than this
// as having no width.
constexpr double kTiny = 1e-9;
// Upper limit for stored lengths. It applies to the bare number, whatever unit the object uses.
constexpr double kMaxLength = 100000.0;

const char* Text(const char* text) { return text ? text : ""; }
// Lets the Deserialize methods tell a missing entry from a stored zero. When the entry is missing,
// the member keeps the value the constructor gave it.
int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }
// Forces a length into 0 to kMaxLength: -5 becomes 0 and 250000 becomes 100000.
double Clamp(double value) { return std::clamp(value, 0.0, kMaxLength); }
int Differs(double a, double b) { return std::fabs(a - b) >= kTiny; }
// The alignments are 0 left, 1 centred, 2 right and 3 justified. A value outside that range falls
// back to 1, centred.
int32_t ValidAlignment(int32_t value) { return value >= 0 && value <= 3 ? value : 1; }

// The untranslated key of a unit, as it is stored.
std::string StoredUnit(const std::string& units) {
  // The result has to be released with free, so it is copied into a string first. When there is no
  // back translation the unit is stored as it stands, and freeing null is harmless.
  char* back = TranslateBackLinearUnit(units.c_str());
  std::string stored = back ? back : units;
  std::free(back);
  return stored;
}

// Gives null without a table or for group -1, which the style makers below take as the sign to
// give up.
const char* GroupName(RSTAbstract* rst, int group) {
  return rst && group != -1 ? rst->GetGroupNameById(group) : nullptr;
}

// Reuses a style the table holds under the key, else makes it through the
// maker; the key made or kept, empty when refused.
template <class Maker>
std::string MakeOrKeep(RSTAbstract* rst, const std::string& key, Maker make) {
  // An existing style wins over the maker: its look stays as it is, and the values the caller
  // wanted to make it with have no effect.
  if (rst->StyleExists(key.c_str())) return key;
  const char* made = nullptr;
  // The maker reports the key it used through the second argument. Callers must go on with the
  // returned key instead of the one they asked for, and treat an empty one as failure.
  return make(key.c_str(), &made) && made ? std::string(made) : std::string();
}

}  // namespace

// ------------------------------------------------------- generated title

SRDGenTitle::SRDGenTitle(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("SRDGenTitle", "TYRNObject", CreateFromTree);
  // A wrong parent is reported but construction goes on. Later code casts the parent again where
  // it needs it and does nothing when the cast fails.
  if (!dynamic_cast<SRDObject*>(parent) && !dynamic_cast<SRDQuickStyle*>(parent) && !dynamic_cast<SRDSurround*>(parent))
    DebugOver(1, "The parent type is bad.  Currently, there is only\none valid parent type: SRDObject.");
  text = GetDefaultText();
  units = SRDMillimeters();
  // This runs before the delegating constructors below fill in their values, so the container
  // first gets to know the title with its defaults.
  Adopt();
}

// Copies the members directly instead of through the setters, so building a copy does not mark the
// parent for regeneration. A null source leaves a title with default values.
SRDGenTitle::SRDGenTitle(TYRNObject* parent, const char* name, SRDGenTitle* source) : SRDGenTitle(parent, name) {
  if (source) {
    shown = source->shown;
    placeOnTop = source->placeOnTop;
    distance = source->distance;
    alignment = source->alignment;
    text = source->text;
    units = source->units;
  }
}

// Distance and alignment are brought into range and the unit is checked, while the two switches
// are taken as given. A null text keeps the default made from the parent's class name.
SRDGenTitle::SRDGenTitle(TYRNObject* parent, const char* name, const char* textValue, int32_t shownValue, int32_t onTop,
                         double distanceValue, const char* unitsValue, int32_t alignmentValue)
    : SRDGenTitle(parent, name) {
  shown = shownValue;
  placeOnTop = onTop;
  distance = Clamp(distanceValue);
  alignment = ValidAlignment(alignmentValue);
  if (textValue) text = textValue;
  units = SRDValidLegendUnit(unitsValue);
}

// The container was handed this pointer in Adopt, so it is told to forget it before the base class
// goes on with the destruction.
void SRDGenTitle::DestroyRespond() {
  if (auto* container = dynamic_cast<SRDInfoCont*>(GetParent())) container->ForgetPart(this);
  TYRNObject::DestroyRespond();
}

// Hands the title to its parent when that is an information container; under another kind of
// parent this does nothing.
void SRDGenTitle::Adopt() {
  if (auto* container = dynamic_cast<SRDInfoCont*>(GetParent())) container->SetGenTitle(this);
}

std::string SRDGenTitle::GetDefaultText() const {
  return GetParent() ? std::string("Title of ") + GetParent()->GetClassName() : std::string("Unused title");
}

// Setters end here after a real change. The parent element is marked both as changed and as
// needing regeneration, unless it belongs to a quick style, whose elements are left unmarked.
void SRDGenTitle::Mark() const {
  auto* element = dynamic_cast<SRDObject*>(GetParent());
  if (!element || element->IsParentQuickStyle()) return;
  element->SetChanged();
  element->SetNeedsRegeneration();
}

// Like the other setters, this returns early on an equal value, so applying an unchanged dialog
// does not cause a regeneration.
void SRDGenTitle::SetShow(int32_t value) {
  if (value == shown) return;
  shown = value;
  Mark();
}

void SRDGenTitle::SetPlaceOnTop(int32_t value) {
  if (value == placeOnTop) return;
  placeOnTop = value;
  Mark();
}

// Null brings the default text back, whereas an empty string is a real value and leaves the title
// empty.
void SRDGenTitle::SetText(const char* value) {
  const std::string wanted = value ? value : GetDefaultText();
  if (wanted == text) return;
  text = wanted;
  Mark();
}

// The value is clamped before it is compared: asking for -5 when 0 is stored is no change and
// marks nothing.
void SRDGenTitle::SetDistance(double value) {
  value = Clamp(value);
  if (!Differs(value, distance)) return;
  distance = value;
  Mark();
}

void SRDGenTitle::SetAlignment(int32_t value) {
  value = ValidAlignment(value);
  if (value == alignment) return;
  alignment = value;
  Mark();
}

// Changes the unit but not the number, so a distance of 10 stays 10 and is then read in the new
// unit. Callers that want to keep the physical distance must convert it themselves.
void SRDGenTitle::SetUnits(const char* value) {
  if (!value || IMPSameName(value, units.c_str())) return;
  units = SRDValidLegendUnit(value);
  Mark();
}

void SRDGenTitle::SetValuesFromClone(SRDGenTitle* source) {
  if (!source) {
    DebugOver(1, "Impossible to call to %s::SetValuesFromClone on a an object without a clone paramater.\n",
              GetClassName());
    return;
  }
  // Going through the setters checks the values again and marks the parent just when one of them
  // differs.
  SetShow(source->shown);
  SetPlaceOnTop(source->placeOnTop);
  SetDistance(source->distance);
  SetAlignment(source->alignment);
  SetText(source->text.c_str());
  SetUnits(source->units.c_str());
}

// Draws the title as one text point beside the box that starts at position and is width wide. The
// alignment chooses both the style key and the anchor. The result is 0 for a hidden title as well
// as for a failure, so callers cannot tell the two apart from it.
int SRDGenTitle::CreateTitleShapes(TYRNMapVectorLayer* layer, const char* leftKey, const char* centreKey,
                                   const char* rightKey, const char* justifiedKey, const GDBVertex& position,
                                   double width) {
  DebugOver(1, "%s::CreateTitleShapes() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  auto* container = dynamic_cast<SRDObject*>(GetParent());
  TYRNMapArea* area = container ? container->GetGenerationArea() : nullptr;
  if (!shown || !container || !area || !layer) return 0;
  double d = 0;
  // Turns the distance from the title's unit into layer units, in which position and width are
  // given.
  if (!SRDLegendLength(area, units.c_str(), distance, &d)) return 0;
  GDBVertex at = position;
  const char* virtualKey = leftKey;
  // The anchor must match the text style's own alignment. With position.x 100 and width 40,
  // centred text is anchored at 120 and right-aligned text at 140; left and justified text stay at
  // 100.
  if (alignment == 1) {
    virtualKey = centreKey;
    at.x += width / 2;
  } else if (alignment == 2) {
    virtualKey = rightKey;
    at.x += width;
  } else if (alignment == 3) {
    virtualKey = justifiedKey;
  }
  std::string key;
  container->GetREPStyleKey(virtualKey, &key);
  // From here on this local hides the member of the same name. The text is looked up for display
  // at drawing time, so the stored text stays untranslated.
  const char* shown = NLSLookup(text.c_str());
  double w = 0, h = 0;
  SRDLegendTextBox(container->GetRST(), area, key.c_str(), shown, 0, &w, &h);
  // The anchor is the bottom of the text, so a title below the box must go down by its own height
  // too. With a distance of 2 and a height of 5, y moves up by 2 on top, or down by 7 below.
  at.y += placeOnTop ? d : -(d + h);
  // An empty key is passed as null, so the shape is created without a style of its own.
  const int id = SRDAddGeneratedShape(layer, 1, &at, key.empty() ? nullptr : key.c_str());
  if (id < 0) return 0;
  layer->SetShapeText(id, shown, 0);
  return 1;
}

// The unit is written as its untranslated key, so a map saved in one language can be read in
// another. Without a tree nothing is written and the result still counts as success.
int SRDGenTitle::Serialize(PTNSubTree* tree) const {
  if (!tree) return 1;
  tree->AddChild(new PTNInteger("Gen_Title_Show", shown));
  tree->AddChild(new PTNDouble("Gen_Title_Dist", distance));
  tree->AddChild(new PTNString("Gen_Title_Units", StoredUnit(units).c_str()));
  tree->AddChild(new PTNString("Gen_Title", text.c_str()));
  tree->AddChild(new PTNInteger("Gen_Title_Place_On_Top", placeOnTop));
  tree->AddChild(new PTNInteger("Gen_Title_Alignment", alignment));
  return 1;
}

// Values go straight into the members, because reading a stored map must not mark it as changed.
int SRDGenTitle::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 1;
  if (HasKey(tree, "Gen_Title_Show")) shown = tree->GetChildAsInteger("Gen_Title_Show");
  if (HasKey(tree, "Gen_Title_Dist")) distance = tree->GetChildAsDouble("Gen_Title_Dist");
  // Reverses StoredUnit: the stored key is turned into the unit's name in the current language,
  // the form the member holds.
  if (HasKey(tree, "Gen_Title_Units")) units = NLSLookup(Text(tree->GetChildAsString("Gen_Title_Units")));
  if (HasKey(tree, "Gen_Title")) text = Text(tree->GetChildAsString("Gen_Title"));
  if (HasKey(tree, "Gen_Title_Place_On_Top")) placeOnTop = tree->GetChildAsInteger("Gen_Title_Place_On_Top");
  if (HasKey(tree, "Gen_Title_Alignment")) alignment = tree->GetChildAsInteger("Gen_Title_Alignment");
  return 1;
}

TYRNObject* SRDGenTitle::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* title = new SRDGenTitle(parent, name);
  if (!title->Deserialize(tree)) {
    title->DestroyNow();
    return nullptr;
  }
  return title;
}

// ----------------------------------------------------------------- column

SRDColumn::SRDColumn(SRDInfoCont* container, const char* name, int clone) : SRDCloneItem(container, name, clone) {
  mcRegisterTYRNClass("SRDColumn", "SRDCloneItem", CreateFromTree);
  if (!container)
    DebugOver(1, "The parent type is bad.  Currently, there is only\none valid parent type: SRDInfoCont.");
  units = SRDMillimeters();
  // A clone gets no style and no place in the container; it is reached through its original. The
  // original is appended last, when its border style is already there.
  if (!clone && container) {
    UseTable(GetRST());
    CreateBorderStyle();
    container->AppendColumn(this);
  }
}

// Makes either a clone or a further column with the source's values. A clone just takes the
// values, while a real column also needs its own border style and a place in the container.
SRDColumn::SRDColumn(SRDInfoCont* container, const char* name, SRDColumn* source, int clone)
    : SRDCloneItem(container, name, clone) {
  mcRegisterTYRNClass("SRDColumn", "SRDCloneItem", CreateFromTree);
  units = SRDMillimeters();
  UseTable(GetRST());
  if (source) {
    // The own style has to exist before the values are taken, because taking the source's style
    // copies its look into the style under this column's key.
    if (!clone) CreateBorderStyle();
    SetValuesFromClone(source);
  }
  if (!clone && container) {
    if (!source) CreateBorderStyle();
    container->AppendColumn(this);
  }
}

void SRDColumn::DestroyRespond() {
  // Clones were not appended in the constructors, so just an original is taken out of the
  // container's list.
  if (SRDInfoCont* container = Container(); container && !IsClone()) container->RemoveColumn(this);
  SRDCloneItem::DestroyRespond();
}

SRDInfoCont* SRDColumn::Container() const { return dynamic_cast<SRDInfoCont*>(GetParent()); }

RSTAbstract* SRDColumn::GetRST() const {
  SRDInfoCont* container = Container();
  return container ? container->GetRST() : nullptr;
}

// Pattern of the setters of clonable parts: an original clamps the value and marks the container,
// while a clone keeps the value as given and marks nothing. StoresValue is told whether the value
// differs and decides whether it is stored. The range check comes when the value reaches an
// original.
void SRDColumn::SetWidth(double value) {
  if (!IsClone()) value = Clamp(value);
  if (!StoresValue(Differs(value, width))) return;
  width = value;
  if (!IsClone()) MarkContainer();
}

void SRDColumn::SetMarginLeft(double value) {
  if (!IsClone()) value = Clamp(value);
  if (!StoresValue(Differs(value, marginLeft))) return;
  marginLeft = value;
  if (!IsClone()) MarkContainer();
}

void SRDColumn::SetMarginRight(double value) {
  if (!IsClone()) value = Clamp(value);
  if (!StoresValue(Differs(value, marginRight))) return;
  marginRight = value;
  if (!IsClone()) MarkContainer();
}

// Unlike the delimiter's switch this one does not touch the margins, and it passes 0 to
// MarkContainer where the other setters use its default.
void SRDColumn::SetKeepMarginEqual(int32_t value) {
  if (!StoresValue(value != keepMarginEqual)) return;
  keepMarginEqual = value;
  if (!IsClone()) MarkContainer(0);
}

void SRDColumn::SetShowBorder(int32_t value) {
  if (!StoresValue(value != showBorder)) return;
  showBorder = value;
  if (!IsClone()) MarkContainer();
}

// The row is an index from 0, and -1 means that no row starts this column. With 5 rows, 0 to 4 are
// accepted and 5 becomes -1. Without a container or rows the result is -1 whatever was asked for.
void SRDColumn::SetFirstRow(int32_t value) {
  if (!IsClone()) {
    SRDInfoCont* container = Container();
    const int rows = container ? container->GetRowCount() : 0;
    if (value < -1 || value > rows - 1) value = -1;
  }
  if (!StoresValue(value != firstRow)) return;
  firstRow = value;
  if (!IsClone()) MarkContainer();
}

void SRDColumn::SetUnits(const char* value) {
  if (!value || IMPSameName(value, units.c_str())) return;
  // The names were already compared above, so the change is passed as a plain 1. Width and margins
  // keep their numbers and are read in the new unit from now on.
  if (!StoresValue(1)) return;
  units = SRDValidLegendUnit(value);
  if (!IsClone()) MarkContainer();
}

// A column has at most one clone: asking again returns the existing one, and a clone itself cannot
// be cloned. The new clone gets the same container and name, but its clone flag keeps it out of
// the column list.
SRDCloneItem* SRDColumn::Clone() {
  if (IsClone()) return nullptr;
  if (GetClone()) return GetClone();
  return AttachNewClone(new SRDColumn(Container(), GetNameRef(), this, 1));
}

void SRDColumn::SetValuesFromClone(SRDCloneItem* given) {
  // A source of another class fails the cast and nothing is copied.
  auto* source = dynamic_cast<SRDColumn*>(ChooseSource(given));
  if (!source) return;
  SetWidth(source->width);
  SetKeepMarginEqual(source->keepMarginEqual);
  SetMarginLeft(source->marginLeft);
  SetMarginRight(source->marginRight);
  SetShowBorder(source->showBorder);
  // On an original the row is checked against this column's own container, so a row beyond its end
  // becomes -1 instead of being copied.
  SetFirstRow(source->firstRow);
  SetUnits(source->units.c_str());
  TakeStyleOf(source);
}

// Copies the look of the given style into the style under this column's own key. The key stays the
// same, so shapes drawn with it take on the new look.
void SRDColumn::SetRSTAndKey(RSTAbstract* table, const char* key) {
  RSTAbstract* own = nullptr;
  if (!CopiesStyle(table, key, &own)) return;
  SRDInfoCont* container = Container();
  CopyOverSimpleLineREPStyle(container ? container->GetApplyArea() : nullptr, own, GetKey().c_str(), table, key);
}

// Gives the column a border style in the table and remembers its key. Needs a table and a named
// group and returns 0 without them. The key is set at the very end, so a failure leaves the old
// one in place.
int SRDColumn::CreateBorderStyle() {
  RSTAbstract* rst = GetRST();
  SRDInfoCont* container = Container();
  const int group = container ? container->GetRSTGroup() : -1;
  const char* groupName = GroupName(rst, group);
  if (!rst || !groupName) return 0;
  // A column called Col1 without a key gets Col1_ColBrdrVKey. A key it already has is kept, so
  // calling this again leads back to the same style.
  const std::string key = GetKey().empty() ? std::string(Text(GetNameRef())) + "_ColBrdrVKey" : GetKey();
  const std::string description = IMPMunge("Column %s Outline - Canadian Standard 1:50000", Text(GetNameRef()));
  const std::string made = MakeOrKeep(rst, key, [&](const char* k, const char** out) {
    return CreateSolidLineStyle(rst, group, groupName, description.c_str(), 101, 0, 0, 0, 0.12, 0, k, out);
  });
  if (made.empty()) return 0;
  SetKey(made.c_str());
  return 1;
}

int SRDColumn::DrawBorder(TYRNMapVectorLayer* layer, const GDBVertex& corner, double height, int downward) {
  SRDInfoCont* container = Container();
  TYRNMapArea* area = container ? container->GetGenerationArea() : nullptr;
  // A hidden border or a column without width leaves nothing to draw, and that counts as success.
  if (!showBorder || std::fabs(width) < kTiny) return 1;
  double w = 0;
  if (!area || !layer || !SRDLegendLength(area, units.c_str(), width, &w)) return 0;
  // The ring belongs to this method. It is released right after the shape is added, before the
  // result is looked at, so a failed add does not leak it.
  GDBVertex* ring = CreateRectangle(&corner, w, height, downward);
  if (!ring) return 0;
  const int id = SRDAddGeneratedShape(layer, 5, ring, GetKey().empty() ? nullptr : GetKey().c_str());
  std::free(ring);
  return id >= 0;
}

int SRDColumn::Serialize(PTNSubTree* tree) const {
  // A quick style keeps its columns' look without rows to start them.
  SRDInfoCont* container = Container();
  // A column that starts no row is not stored, and 0 tells the caller so.
  if (firstRow == -1 && !(container && container->IsParentQuickStyle())) return 0;
  if (!SRDCloneItem::Serialize(tree, "Srd_Column_Border_Key")) return 0;
  if (!tree) return 1;
  tree->AddChild(new PTNString("Srd_Column_Units", StoredUnit(units).c_str()));
  tree->AddChild(new PTNInteger("Srd_Index_Start_Item", firstRow));
  tree->AddChild(new PTNInteger("Srd_Column_Keep_Margin_Eq", keepMarginEqual));
  tree->AddChild(new PTNInteger("Srd_Column_Show_Border", showBorder));
  tree->AddChild(new PTNDouble("Srd_Column_Margin_Left", marginLeft));
  tree->AddChild(new PTNDouble("Srd_Column_Margin_Right", marginRight));
  tree->AddChild(new PTNDouble("Srd_Column_Width", width));
  return 1;
}

int SRDColumn::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 1;
  SRDCloneItem::Deserialize(tree, "Srd_Column_Border_Key");
  if (HasKey(tree, "Srd_Column_Units")) units = NLSLookup(Text(tree->GetChildAsString("Srd_Column_Units")));
  // Written directly because SetFirstRow would reset the row to -1 while the container holds fewer
  // rows than the stored index needs.
  if (HasKey(tree, "Srd_Index_Start_Item")) firstRow = tree->GetChildAsInteger("Srd_Index_Start_Item");
  if (HasKey(tree, "Srd_Column_Keep_Margin_Eq")) keepMarginEqual = tree->GetChildAsInteger("Srd_Column_Keep_Margin_Eq");
  if (HasKey(tree, "Srd_Column_Show_Border")) showBorder = tree->GetChildAsInteger("Srd_Column_Show_Border");
  if (HasKey(tree, "Srd_Column_Margin_Left")) marginLeft = tree->GetChildAsDouble("Srd_Column_Margin_Left");
  if (HasKey(tree, "Srd_Column_Margin_Right")) marginRight = tree->GetChildAsDouble("Srd_Column_Margin_Right");
  if (HasKey(tree, "Srd_Column_Width")) width = tree->GetChildAsDouble("Srd_Column_Width");
  // Tells the container that one more stored column has a starting row. Columns kept for a quick
  // style with -1 are not counted.
  if (firstRow != -1)
    if (SRDInfoCont* container = Container()) container->CountStoredColumn();
  return 1;
}

TYRNObject* SRDColumn::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* container = dynamic_cast<SRDInfoCont*>(parent);
  if (!container) return nullptr;
  // The constructor already makes a border style and appends the column before its values are
  // read. A style the table holds under the default key is reused, so it keeps its look.
  auto* column = new SRDColumn(container, name, 0);
  if (!column->Deserialize(tree)) {
    column->DestroyNow();
    return nullptr;
  }
  return column;
}

// -------------------------------------------------------------- delimiter

namespace {

void RefuseClone(const TYRNObject* object, const char* kind) {
  // This just reports; the Clone methods that call it return null themselves. Delimiters and
  // section titles are copied along with their section through the constructor that takes a
  // source.
  object->DebugOver(1,
                    "Impossible to clone and object of type %s. This object can \nonly be cloned from it's parent %s, "
                    "which creates a new %s \nobject with the copy constructor when being cloned.",
                    kind, "SRDSection", kind);
}

void CheckSectionParent(const TYRNObject* object, SRDSection* section) {
  if (!section)
    object->DebugOver(1, "The parent type is bad.  Currently, there is only\none valid parent type: SRDSection.");
}

}  // namespace

SRDDelimeter::SRDDelimeter(SRDSection* section, const char* name, int clone) : SRDCloneItem(section, name, clone) {
  mcRegisterTYRNClass("SRDDelimeter", "SRDCloneItem", CreateFromTree);
  CheckSectionParent(this, section);
  UseTable(GetRST());
  // Unlike columns, clones are handed over here too, so a cloned section gets its own cloned
  // delimiter this way.
  if (section) section->SetDelimiter(this);
}

SRDDelimeter::SRDDelimeter(SRDSection* section, const char* name, SRDDelimeter* source, int clone)
    : SRDDelimeter(section, name, clone) {
  if (source) {
    length = source->length;
    minLength = source->minLength;
    lead = source->lead;
    tail = source->tail;
    keepLeadTailEqual = source->keepLeadTailEqual;
    // A clone takes over the source's key and so shares its style. An original does so just when
    // it already has a key at this point.
    if (!GetKey().empty() || clone) SetKey(source->GetKey().c_str());
  }
}

SRDDelimeter::SRDDelimeter(SRDSection* section, const char* name, int32_t keep, double lengthValue, double minimum,
                           double leadValue, double tailValue)
    : SRDDelimeter(section, name, 0) {
  length = Clamp(lengthValue);
  minLength = Clamp(minimum);
  lead = Clamp(leadValue);
  tail = Clamp(tailValue);
  keepLeadTailEqual = keep;
  // The lead decides: given lead 3, tail 5 and the switch on, both end up as 3.
  if (keep) tail = lead;
}

void SRDDelimeter::DestroyRespond() {
  if (SRDSection* section = Section()) section->ForgetPart(this);
  SRDCloneItem::DestroyRespond();
}

SRDSection* SRDDelimeter::Section() const { return dynamic_cast<SRDSection*>(GetParent()); }

RSTAbstract* SRDDelimeter::GetRST() const {
  SRDInfoCont* container = GetInfoCont();
  return container ? container->GetRST() : nullptr;
}

SRDCloneItem* SRDDelimeter::Clone() {
  RefuseClone(this, GetClassName());
  return nullptr;
}

namespace {

// Changes count for the map when neither the part nor its section is a clone. A part without a
// section marks nothing either.
void MarkUnlessClone(const SRDCloneItem* part, const SRDSection* section) {
  if (!part->IsClone() && section && !section->IsClone()) part->MarkContainer();
}

}  // namespace

void SRDDelimeter::SetLength(double value) {
  if (!IsClone()) value = Clamp(value);
  if (!StoresValue(Differs(value, length))) return;
  length = value;
  MarkUnlessClone(this, Section());
}

void SRDDelimeter::SetMinLength(double value) {
  if (!IsClone()) value = Clamp(value);
  if (!StoresValue(Differs(value, minLength))) return;
  minLength = value;
  MarkUnlessClone(this, Section());
}

// Sets the lead alone, even while lead and tail are to be kept equal. Evening them out is done in
// SetKeepLeadTailEqual.
void SRDDelimeter::SetLead(double value) {
  if (!IsClone()) value = Clamp(value);
  if (!StoresValue(Differs(value, lead))) return;
  lead = value;
  MarkUnlessClone(this, Section());
}

void SRDDelimeter::SetTail(double value) {
  if (!IsClone()) value = Clamp(value);
  if (!StoresValue(Differs(value, tail))) return;
  tail = value;
  MarkUnlessClone(this, Section());
}

void SRDDelimeter::SetKeepLeadTailEqual(int32_t value) {
  // Switching it on (or asking again) evens out values that differ.
  const int evens = !IsClone() && value && Differs(lead, tail);
  // Differing values count as a change even when the switch is already on. With lead 2 and tail 5,
  // asking for 1 again makes both 2. A clone stores the switch alone.
  if (!StoresValue(value != keepLeadTailEqual || evens)) return;
  keepLeadTailEqual = value;
  if (evens) tail = lead;
  MarkUnlessClone(this, Section());
}

void SRDDelimeter::SetValuesFromClone(SRDCloneItem* given) {
  auto* source = dynamic_cast<SRDDelimeter*>(ChooseSource(given));
  if (!source) return;
  SetLength(source->length);
  SetMinLength(source->minLength);
  SetLead(source->lead);
  SetTail(source->tail);
  // Comes after lead and tail, so that evening out works on the new values and not on the old
  // ones.
  SetKeepLeadTailEqual(source->keepLeadTailEqual);
  TakeStyleOf(source);
}

// Works like the column's, but the line copy also takes the name of the surround's symbol file, or
// null when there is no surround.
void SRDDelimeter::SetRSTAndKey(RSTAbstract* table, const char* key) {
  RSTAbstract* own = nullptr;
  if (!CopiesStyle(table, key, &own)) return;
  SRDInfoCont* container = GetInfoCont();
  SRDSurround* surround = container ? container->GetParentSurround() : nullptr;
  CopyOverLineREPStyle(container ? container->GetApplyArea() : nullptr, own, GetKey().c_str(), table, key,
                       surround ? surround->GetSymbolFileName() : nullptr);
}

// Makes the dotted leader style, or keeps the one already in the table under the key. In the
// second case the four measures passed in have no effect.
int SRDDelimeter::CreateLineStyle(double diameter, double offset, double step, double distance) {
  RSTAbstract* rst = GetRST();
  SRDInfoCont* container = GetInfoCont();
  const int group = container ? container->GetRSTGroup() : -1;
  const char* groupName = GroupName(rst, group);
  if (!rst || !groupName) return 0;
  const std::string key = GetKey().empty() ? std::string(Text(GetNameRef())) + "_Del_VKey" : GetKey();
  const std::string description = IMPMunge("Delimeter %s - Canadian Standard 1:50000", Text(GetNameRef()));
  const std::string made = MakeOrKeep(rst, key, [&](const char* k, const char** out) {
    return CreateDottedLineStyle(rst, group, groupName, description.c_str(), 100, 0, 0, 0, diameter, offset, step,
                                 distance, k, out);
  });
  if (made.empty()) return 0;
  SetKey(made.c_str());
  return 1;
}

int SRDDelimeter::CreateObjectShapes(TYRNMapVectorLayer* layer, const GDBVertex& position, double width, int* shape) {
  DebugOver(1, "%s::CreateObjectShapes() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  SRDSection* section = Section();
  SRDInfoCont* container = GetInfoCont();
  TYRNMapArea* area = container ? container->GetGenerationArea() : nullptr;
  if (!section || !area || !layer) return 0;
  // The delimiter has no unit of its own; its lengths are read in the section's.
  const char* units = section->GetUnits().c_str();
  double l = 0, t = 0, m = 0;
  if (!SRDLegendLength(area, units, lead, &l) || !SRDLegendLength(area, units, tail, &t) ||
      !SRDLegendLength(area, units, minLength, &m))
    return 0;
  // Lead and tail come off the width, but the line does not get shorter than the minimum. With
  // lead 5, tail 5 and minimum 10, a width of 50 gives 40. A width of 12 gives 10, so the line
  // ends at 15, beyond the width. The stored length plays no part here.
  const double drawn = std::max(width - l - t, m);
  const GDBVertex line[2] = {{position.x + l, position.y, 0}, {position.x + l + drawn, position.y, 0}};
  const int id = SRDAddGeneratedShape(layer, 2, line, GetKey().empty() ? nullptr : GetKey().c_str());
  // The caller gets the identifier even when it is negative, so the return value has to be checked
  // first.
  if (shape) *shape = id;
  return id >= 0;
}

int SRDDelimeter::Serialize(PTNSubTree* tree) const {
  if (!SRDCloneItem::Serialize(tree, "Srd_Delimeter_Key")) return 0;
  if (!tree) return 1;
  tree->AddChild(new PTNInteger("Srd_Delimeter_Keep_LT_Equal", keepLeadTailEqual));
  tree->AddChild(new PTNDouble("Srd_Delimeter_Length", length));
  tree->AddChild(new PTNDouble("Srd_Delimeter_Min_Length", minLength));
  tree->AddChild(new PTNDouble("Srd_Delimeter_Lead", lead));
  tree->AddChild(new PTNDouble("Srd_Delimeter_Tail", tail));
  return 1;
}

int SRDDelimeter::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 1;
  // The base class reads the style key under the same name that Serialize passes to it; the two
  // names must stay in step.
  SRDCloneItem::Deserialize(tree, "Srd_Delimeter_Key");
  if (HasKey(tree, "Srd_Delimeter_Keep_LT_Equal"))
    keepLeadTailEqual = tree->GetChildAsInteger("Srd_Delimeter_Keep_LT_Equal");
  if (HasKey(tree, "Srd_Delimeter_Length")) length = tree->GetChildAsDouble("Srd_Delimeter_Length");
  if (HasKey(tree, "Srd_Delimeter_Min_Length")) minLength = tree->GetChildAsDouble("Srd_Delimeter_Min_Length");
  if (HasKey(tree, "Srd_Delimeter_Lead")) lead = tree->GetChildAsDouble("Srd_Delimeter_Lead");
  if (HasKey(tree, "Srd_Delimeter_Tail")) tail = tree->GetChildAsDouble("Srd_Delimeter_Tail");
  return 1;
}

TYRNObject* SRDDelimeter::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* section = dynamic_cast<SRDSection*>(parent);
  if (!section) return nullptr;
  auto* delimiter = new SRDDelimeter(section, name, 0);
  if (!delimiter->Deserialize(tree)) {
    delimiter->DestroyNow();
    return nullptr;
  }
  return delimiter;
}

// ---------------------------------------------------------- section title

SRDSectionTitle::SRDSectionTitle(SRDSection* section, const char* name, int clone)
    : SRDCloneItem(section, name, clone) {
  mcRegisterTYRNClass("SRDSectionTitle", "SRDCloneItem", CreateFromTree);
  CheckSectionParent(this, section);
  text = GetDefaultText();
  UseTable(GetRST());
  if (section) section->SetSectionTitle(this);
}

SRDSectionTitle::SRDSectionTitle(SRDSection* section, const char* name, SRDSectionTitle* source, int clone)
    : SRDSectionTitle(section, name, clone) {
  if (source) {
    text = source->text;
    shown = source->shown;
    alignment = source->alignment;
    keepSpacingEqual = source->keepSpacingEqual;
    above = source->above;
    below = source->below;
    // A clone shares the four style keys of its source. An original gets the settings but no keys,
    // so its styles still have to be made with CreateTextStyles and changes to them do not reach
    // the source.
    if (clone) {
      SetKey(source->GetKey().c_str());
      leftKey = source->leftKey;
      rightKey = source->rightKey;
      centreKey = source->centreKey;
    }
  }
}

SRDSectionTitle::SRDSectionTitle(SRDSection* section, const char* name, const char* textValue, int32_t shownValue,
                                 int32_t alignmentValue, int32_t keep, double aboveValue, double belowValue)
    : SRDSectionTitle(section, name, 0) {
  if (textValue) text = textValue;
  shown = shownValue;
  alignment = ValidAlignment(alignmentValue);
  below = Clamp(belowValue);
  above = Clamp(aboveValue);
  keepSpacingEqual = keep;
  // The space above decides, whatever was passed for below.
  if (keep) below = above;
}

void SRDSectionTitle::DestroyRespond() {
  if (SRDSection* section = Section()) section->ForgetPart(this);
  SRDCloneItem::DestroyRespond();
}

SRDSection* SRDSectionTitle::Section() const { return dynamic_cast<SRDSection*>(GetParent()); }

std::string SRDSectionTitle::GetDefaultText() const {
  return std::string("Title of ") + (GetParent() ? GetParent()->GetClassName() : "");
}

RSTAbstract* SRDSectionTitle::GetRST() const {
  SRDInfoCont* container = GetInfoCont();
  return container ? container->GetRST() : nullptr;
}

SRDCloneItem* SRDSectionTitle::Clone() {
  RefuseClone(this, GetClassName());
  return nullptr;
}

void SRDSectionTitle::SetShow(int32_t value) {
  if (!StoresValue(value != shown)) return;
  shown = value;
  MarkUnlessClone(this, Section());
}

void SRDSectionTitle::SetText(const char* value) {
  const std::string fallback = GetDefaultText();
  // Null and a text that matches the default both end as the exact default text.
  const std::string wanted = !value || IMPSameName(value, fallback.c_str()) ? fallback : value;
  if (!StoresValue(wanted != text)) return;
  text = wanted;
  MarkUnlessClone(this, Section());
}

void SRDSectionTitle::SetAlignment(int32_t value) {
  if (!IsClone()) value = ValidAlignment(value);
  if (!StoresValue(value != alignment)) return;
  alignment = value;
  MarkUnlessClone(this, Section());
}

// Same rule as for the delimiter: switching it on, or asking again while the values differ, sets
// the space below to the one above.
void SRDSectionTitle::SetKeepSpacingEqual(int32_t value) {
  const int evens = !IsClone() && value && Differs(above, below);
  if (!StoresValue(value != keepSpacingEqual || evens)) return;
  keepSpacingEqual = value;
  if (evens) below = above;
  MarkUnlessClone(this, Section());
}

void SRDSectionTitle::SetSpacingAbove(double value) {
  if (!IsClone()) value = Clamp(value);
  if (!StoresValue(Differs(value, above))) return;
  above = value;
  MarkUnlessClone(this, Section());
}

void SRDSectionTitle::SetSpacingBelow(double value) {
  if (!IsClone()) value = Clamp(value);
  if (!StoresValue(Differs(value, below))) return;
  below = value;
  MarkUnlessClone(this, Section());
}

void SRDSectionTitle::SetValuesFromClone(SRDCloneItem* given) {
  auto* source = dynamic_cast<SRDSectionTitle*>(ChooseSource(given));
  if (!source) return;
  SetShow(source->shown);
  SetText(source->text.c_str());
  SetAlignment(source->alignment);
  // Here the switch comes first and may even out the old spacings. The two calls after it then put
  // in the source's values, so the result matches the source either way.
  SetKeepSpacingEqual(source->keepSpacingEqual);
  SetSpacingAbove(source->above);
  SetSpacingBelow(source->below);
  TakeStyleOf(source);
}

void SRDSectionTitle::SetRSTAndKey(RSTAbstract* table, const char* key) {
  RSTAbstract* own = nullptr;
  if (!CopiesStyle(table, key, &own)) return;
  SRDInfoCont* container = GetInfoCont();
  // One source style feeds four styles, one for each alignment, in the order left, centred, right,
  // justified. The justified key is the one the base class holds.
  Copy4ExistingTextREPStyles(container ? container->GetApplyArea() : nullptr, own, leftKey.c_str(), centreKey.c_str(),
                             rightKey.c_str(), GetKey().c_str(), table, key);
}

int SRDSectionTitle::CreateTextStyles(const char* font, double height) {
  RSTAbstract* rst = GetRST();
  SRDInfoCont* container = GetInfoCont();
  const int group = container ? container->GetRSTGroup() : -1;
  const char* groupName = GroupName(rst, group);
  if (!rst || !groupName) return 0;
  const std::string base = Text(GetNameRef());
  std::string* keys[4] = {&leftKey, &centreKey, &rightKey, nullptr};
  // The base class holds the justified key and gives access through GetKey and SetKey, so a local
  // copy takes the fourth place and is written back after the loop.
  std::string justified = GetKey();
  keys[3] = &justified;
  const char* suffixes[4] = {"_LftKey", "_CtrKey", "_RgtKey", "_JstKey"};
  const char* names[4] = {"Font1:Left (Section Title %s) Canadian Standard 1:50000",
                          "Font1:Centre (Section Title %s) Canadian Standard 1:50000",
                          "Font1:Right (Section Title %s) Canadian Standard 1:50000",
                          "Font1:Justify (Section Title %s) Canadian Standard 1:50000"};
  // The index doubles as the alignment passed to the style maker, so keys, suffixes and names must
  // stay in the order of the alignment values. A title called T1 gets T1_LftKey, T1_CtrKey,
  // T1_RgtKey and T1_JstKey.
  for (int i = 0; i < 4; ++i) {
    const std::string key = keys[i]->empty() ? base + suffixes[i] : *keys[i];
    const std::string description = IMPMunge(names[i], base.c_str());
    const std::string made = MakeOrKeep(rst, key, [&](const char* k, const char** out) {
      return CreateVectorTextStyle(rst, group, groupName, description.c_str(), 100, 0, 0, 0, font, height, 0.0, 30.0,
                                   1.0, i, k, out);
    });
    // Keys made before a failure stay set, and a later call finds their styles in the table and
    // goes on from there.
    if (made.empty()) return 0;
    *keys[i] = made;
  }
  SetKey(justified.c_str());
  return 1;
}

// Draws the title above or below position and reports the height it takes, spacings included. The
// text is placed provisionally, measured, wrapped if it is too wide and then moved to its final
// place. When it returns 0, as it does for a hidden title, height is left untouched; otherwise
// height must not be null.
int SRDSectionTitle::CreateTitleShapes(TYRNMapVectorLayer* layer, const GDBVertex& position, double width,
                                       double* height, int alignOnTop) {
  DebugOver(1, "%s::CreateTitleShapes() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  SRDSection* section = Section();
  SRDInfoCont* container = GetInfoCont();
  TYRNMapArea* area = container ? container->GetGenerationArea() : nullptr;
  RSTAbstract* rst = GetRST();
  if (!shown || !section || !container || !area || !layer || !rst) return 0;
  const char* units = section->GetUnits().c_str();
  double a = 0, b = 0;
  if (!SRDLegendLength(area, units, above, &a) || !SRDLegendLength(area, units, below, &b)) return 0;
  // With alignOnTop position is the upper edge and the title hangs below it; otherwise it is the
  // lower edge and the title stands on the space below. The text's own height is not known yet and
  // is taken off further down.
  GDBVertex at{position.x, alignOnTop ? position.y - a : position.y + b, 0};
  std::string key = leftKey;
  if (alignment == 1) {
    key = centreKey;
    at.x += width / 2;
  } else if (alignment == 2) {
    key = rightKey;
    at.x += width;
  } else if (alignment == 3) {
    key = GetKey();
    // Justified text needs a line width, which is part of its style and is given in millimetres
    // instead of layer units.
    container->SetTextWidth(key.c_str(), container->LayerToMillimetres(width));
  }
  const char* shownText = NLSLookup(text.c_str());
  const int id = SRDAddGeneratedShape(layer, 1, &at, key.empty() ? nullptr : key.c_str());
  if (id < 0) return 0;
  layer->SetShapeText(id, shownText, 0);
  double w = 0, h = 0;
  SRDLegendTextBox(rst, area, key.c_str(), shownText, 0, &w, &h);
  // A single line that is too wide is switched to the justified style, which wraps it at the given
  // width. It then starts at the left edge whatever the alignment, and is measured again because
  // wrapping changes its height.
  if (width < w) {
    at.x = position.x;
    key = GetKey();
    container->SetTextWidth(key.c_str(), container->LayerToMillimetres(width));
    layer->AssignRepCode(id, key.c_str());
    SRDLegendTextBox(rst, area, key.c_str(), shownText, width, &w, &h);
  }
  // The anchor is the text's bottom, so hanging text goes down by its final height. With y 100,
  // above 2, height 5 and below 1 the anchor ends at 93 and the reported height is 8, which leaves
  // 1 below the text.
  if (alignOnTop) at.y -= h;
  // Needed in both directions, since wrapping may have changed x even when y stayed.
  SRDMoveGeneratedShape(layer, id, 1, &at);
  *height = h + b + a;
  return 1;
}

int SRDSectionTitle::Serialize(PTNSubTree* tree) const {
  // The base class writes the justified key under this name; the other three keys are written as
  // plain strings at the end.
  if (!SRDCloneItem::Serialize(tree, "Gen_Title_Jst_Key")) return 0;
  if (!tree) return 1;
  tree->AddChild(new PTNInteger("Sec_Title_Show", shown));
  tree->AddChild(new PTNString("Sec_Title", text.c_str()));
  tree->AddChild(new PTNInteger("Gen_Title_Alignment", alignment));
  tree->AddChild(new PTNInteger("Gen_Title_Keep_Spacing_Equal", keepSpacingEqual));
  tree->AddChild(new PTNDouble("Gen_Title_Spacing_Above", above));
  tree->AddChild(new PTNDouble("Gen_Title_Spacing_Below", below));
  tree->AddChild(new PTNString("Gen_Title_Lft_Key", leftKey.c_str()));
  tree->AddChild(new PTNString("Gen_Title_Ctr_Key", centreKey.c_str()));
  tree->AddChild(new PTNString("Gen_Title_Rgt_Key", rightKey.c_str()));
  return 1;
}

int SRDSectionTitle::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 1;
  // The name must match the one in Serialize, or the justified style would be lost on reading.
  SRDCloneItem::Deserialize(tree, "Gen_Title_Jst_Key");
  if (HasKey(tree, "Sec_Title_Show")) shown = tree->GetChildAsInteger("Sec_Title_Show");
  if (HasKey(tree, "Sec_Title")) text = Text(tree->GetChildAsString("Sec_Title"));
  if (HasKey(tree, "Gen_Title_Alignment")) alignment = tree->GetChildAsInteger("Gen_Title_Alignment");
  if (HasKey(tree, "Gen_Title_Keep_Spacing_Equal"))
    keepSpacingEqual = tree->GetChildAsInteger("Gen_Title_Keep_Spacing_Equal");
  if (HasKey(tree, "Gen_Title_Spacing_Above")) above = tree->GetChildAsDouble("Gen_Title_Spacing_Above");
  if (HasKey(tree, "Gen_Title_Spacing_Below")) below = tree->GetChildAsDouble("Gen_Title_Spacing_Below");
  if (HasKey(tree, "Gen_Title_Lft_Key")) leftKey = Text(tree->GetChildAsString("Gen_Title_Lft_Key"));
  if (HasKey(tree, "Gen_Title_Ctr_Key")) centreKey = Text(tree->GetChildAsString("Gen_Title_Ctr_Key"));
  if (HasKey(tree, "Gen_Title_Rgt_Key")) rightKey = Text(tree->GetChildAsString("Gen_Title_Rgt_Key"));
  return 1;
}

TYRNObject* SRDSectionTitle::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* section = dynamic_cast<SRDSection*>(parent);
  if (!section) return nullptr;
  // The section gets the title during construction, before the stored values are in. Parents that
  // are not sections were turned away above, so no title is made without one here.
  auto* title = new SRDSectionTitle(section, name, 0);
  if (!title->Deserialize(tree)) {
    title->DestroyNow();
    return nullptr;
  }
  return title;
}
