// The legend section's layout settings and indents, its sub-sections and items, its default and item text
// styles, cloning, shapes and storage.
#include "cv/layout/srdsection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/nls.h"
#include "base/low/units.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/layout/srdgenttle.h"
#include "cv/layout/srdinfocont.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

// Two lengths closer than this count as equal, so a value that comes back slightly off after a
// unit conversion is not taken as a change.
constexpr double kTiny = 1e-9;

const char* Text(const char* text) { return text ? text : ""; }
int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }
int Differs(double a, double b) { return std::fabs(a - b) >= kTiny; }

// A section may hang under another section or directly under the container. Any other parent is
// only reported; construction goes on regardless.
void CheckParent(const TYRNObject* section, TYRNObject* parent) {
  if (!dynamic_cast<SRDSection*>(parent) && !dynamic_cast<SRDInfoCont*>(parent))
    section->DebugOver(1, "The parent type is bad.  Currently, there is only\none valid parent type: SRDRowItem.");
}

// Tells the editor's legend tree that a row came or goes.
void SendRowEvent(XOMEvObject* from, int kind, TYRNObject* row) {
  // The kinds passed in are 0 for a removed section, 1 for a removed item, 2 for a new section and
  // 3 for a new item.
  auto* event = new SRDLegendElementCreatedEvent(from);
  event->ChangeKind = kind;
  event->Element = row;
  from->SendEvent(event);
}

// Gives the unit name in its untranslated form for storage, the reverse of the NLSLookup in
// Deserialize. The translated-back buffer has to be freed here, after the copy; when there is
// none, the name is stored as it is.
std::string Stored(const std::string& units) {
  char* back = TranslateBackLinearUnit(units.c_str());
  std::string stored = back ? back : units;
  std::free(back);
  return stored;
}

}  // namespace

void SRDSection::Defaults() {
  // Ties the stored class name to CreateFromTree. Each constructor calls Defaults first, so the
  // millimetre default is set before a setter or a source section can replace it.
  mcRegisterTYRNClass("SRDSection", "SRDRowItem", CreateFromTree);
  units = SRDMillimeters();
}

SRDSection::SRDSection(TYRNObject* parent, const char* name, SRDInfoCont* container)
    : SRDRowItem(parent, name, container) {
  Defaults();
  CheckParent(this, parent);
  const std::string base = Text(GetNameRef());
  // The new parts are not assigned here. CreateDefaultStyles, two lines on, gives up when title or
  // delimiter is null, so the parts have to attach themselves during construction and must come
  // first.
  new SRDSectionTitle(this, (base + "_SecTtle").c_str(), 0);
  new SRDDelimeter(this, (base + "_Delim").c_str(), 0);
  CreateDefaultStyles();
}

// With clone set, the result is a working copy that keeps the source's style keys. With clone 0 it
// is an independent section that gets its own styles where a table and group exist. Without a
// source it starts like a plain new section.
SRDSection::SRDSection(TYRNObject* parent, const char* name, SRDSection* source, int clone)
    : SRDRowItem(parent, name, source, clone) {
  Defaults();
  CheckParent(this, parent);
  const std::string base = Text(GetNameRef());
  if (!source) {
    new SRDSectionTitle(this, (base + "_SecTtle").c_str(), 0);
    new SRDDelimeter(this, (base + "_Delim").c_str(), 0);
    CreateDefaultStyles();
    return;
  }
  if (!source->leftKey.empty()) leftKey = source->leftKey;
  if (!source->rightKey.empty()) rightKey = source->rightKey;
  if (!source->centreKey.empty()) centreKey = source->centreKey;
  SRDInfoCont* container = GetInfoCont();
  RSTAbstract* rst = GetRST();
  // A group of -1 means that the container has no style group. Then groupName stays null, no
  // styles are made, and even an independent copy goes on using the source's keys.
  const int group = container ? container->GetRSTGroup() : -1;
  const char* groupName = rst && group != -1 ? rst->GetGroupNameById(group) : nullptr;
  // All four keys must be emptied before CreateItemTextStyles runs. It keeps a key whose style
  // already exists, so a key left over from the source would leave both sections sharing one
  // style.
  if (!clone && rst && groupName) {
    // A copy draws with styles of its own.
    leftKey.clear();
    rightKey.clear();
    centreKey.clear();
    SetKey("");
    CreateItemTextStyles(rst, groupName, group, "Font 1", 1.78);
  }
  // The parts come over as copies; a clone's parts are clones.
  if (source->delimiter) new SRDDelimeter(this, (base + "_Delim").c_str(), source->delimiter, clone);
  if (source->title) new SRDSectionTitle(this, (base + "_SecTtle").c_str(), source->title, clone);
  // Runs only once the parts exist, because each part makes its own style. The numbers are those
  // used by CreateDefaultStyles.
  if (!clone && groupName) {
    if (delimiter) delimiter->CreateLineStyle(0.3, 0.0, 0.6, 0.0);
    if (title) title->CreateTextStyles("Font 1", 2.04);
  }
  // Comes after the parts are copied, so that they are updated rather than made twice. Where the
  // source lacks a part, this call creates a new one.
  SetValuesFromClone(source);
}

SRDSection::SRDSection(TYRNObject* parent, const char* name, SRDInfoCont* container, const char* titleText,
                       int32_t titleShown, int32_t titleAlignment, const char* unitsValue, int32_t keepTitleSpacing,
                       double above, double below, int32_t alignDesc, int32_t keepIndent, double left, double right,
                       double inter, int32_t keepWH, double width, double height, int32_t symLeft, int32_t useDelim,
                       int32_t delimKeep, double delimLength, double delimMin, double delimLead, double delimTail)
    : SRDRowItem(parent, name, container) {
  Defaults();
  CheckParent(this, parent);
  // Going through the setters brings the arguments into range: a symbol width of 250 is stored as
  // 100. The lengths are taken as already being in unitsValue, since SetUnits converts nothing.
  SetAlignDescLeft(alignDesc);
  SetKeepIndentEqual(keepIndent);
  SetIndentLeft(left);
  SetIndentRight(right);
  SetInterSpacing(inter);
  SetKeepWHEqual(keepWH);
  SetSymbolWidth(width);
  SetSymbolHeight(height);
  SetSymbolLeft(symLeft);
  SetUseDelimiters(useDelim);
  SetUnits(unitsValue);
  const std::string base = Text(GetNameRef());
  new SRDSectionTitle(this, (base + "_SecTtle").c_str(), titleText, titleShown, titleAlignment, keepTitleSpacing, above,
                      below);
  new SRDDelimeter(this, (base + "_Delim").c_str(), delimKeep, delimLength, delimMin, delimLead, delimTail);
  CreateDefaultStyles();
}

void SRDSection::DestroyRespond() {
  // Both pointers are cleared before the base class tears down the rest, so nothing that runs
  // later can reach a part through them.
  title = nullptr;
  delimiter = nullptr;
  SRDRowItem::DestroyRespond();
}

// Compares before clearing: a part that SetSectionTitle or SetDelimiter has already replaced no
// longer matches, and its successor stays in place.
void SRDSection::ForgetPart(TYRNObject* part) {
  if (part == title) title = nullptr;
  if (part == delimiter) delimiter = nullptr;
}

RSTAbstract* SRDSection::GetRST() const {
  SRDInfoCont* container = GetInfoCont();
  return container ? container->GetRST() : nullptr;
}

// ---------------------------------------------------------------- setters

void SRDSection::Mark(int regenerate) {
  // Changes to a clone stay private. The container is marked only when the real section changes,
  // for instance when it takes over a clone's values.
  if (!IsClone()) MarkContainer(regenerate);
}

// The setters share this pattern: StoresValue is told whether the value differs and decides
// whether the setter goes on, then the value is stored and the container marked.
void SRDSection::SetAlignDescLeft(int32_t value) {
  if (!StoresValue(value != alignDescLeft)) return;
  alignDescLeft = value;
  Mark();
}

void SRDSection::SetKeepIndentEqual(int32_t value) {
  // Switching it on (or asking again) evens out indents that differ.
  const int evens = !IsClone() && value && Differs(indentLeft, indentRight);
  // The second condition lets a repeated call through when the flag is already on but the indents
  // differ. With left 2.0 and right 1.5, the right one becomes 2.0. Later calls to SetIndentLeft
  // or SetIndentRight change their own side only.
  if (!StoresValue(value != keepIndentEqual || evens)) return;
  keepIndentEqual = value;
  if (evens) indentRight = indentLeft;
  Mark(0);
}

void SRDSection::SetIndentLeft(double value) {
  // A clone holds the number as given, and the range is applied when the real section takes it
  // over: -3 in the clone becomes 0 there. Clamping comes before the comparison, so an excessive
  // value is no change if the limit is already stored.
  if (!IsClone()) value = std::clamp(value, 0.0, 100000.0);
  if (!StoresValue(Differs(value, indentLeft))) return;
  indentLeft = value;
  Mark();
}

void SRDSection::SetIndentRight(double value) {
  if (!IsClone()) value = std::clamp(value, 0.0, 100000.0);
  if (!StoresValue(Differs(value, indentRight))) return;
  indentRight = value;
  Mark();
}

void SRDSection::SetInterSpacing(double value) {
  if (!IsClone()) value = std::clamp(value, 0.0, 100.0);
  if (!StoresValue(Differs(value, interSpacing))) return;
  interSpacing = value;
  Mark();
}

void SRDSection::SetKeepWHEqual(int32_t value) {
  const int evens = !IsClone() && value && Differs(symbolWidth, symbolHeight);
  if (!StoresValue(value != keepWHEqual || evens)) return;
  keepWHEqual = value;
  // The width wins: a symbol of 5 by 3 becomes 5 by 5.
  if (evens) symbolHeight = symbolWidth;
  Mark();
}

void SRDSection::SetSymbolWidth(double value) {
  if (!IsClone()) value = std::clamp(value, 0.0, 100.0);
  if (!StoresValue(Differs(value, symbolWidth))) return;
  symbolWidth = value;
  Mark();
}

void SRDSection::SetSymbolHeight(double value) {
  if (!IsClone()) value = std::clamp(value, 0.0, 100.0);
  if (!StoresValue(Differs(value, symbolHeight))) return;
  symbolHeight = value;
  Mark();
}

void SRDSection::SetSymbolLeft(int32_t value) {
  if (!StoresValue(value != symbolLeft)) return;
  symbolLeft = value;
  Mark();
}

void SRDSection::SetUseDelimiters(int32_t value) {
  if (!StoresValue(value != useDelimiters)) return;
  useDelimiters = value;
  Mark();
}

// Only the unit's name changes; indents, spacing and symbol sizes keep their numbers, so 1.5 mm
// turns into 1.5 of the new unit. Null and the name already in use are ignored.
void SRDSection::SetUnits(const char* value) {
  if (!value || IMPSameName(value, units.c_str())) return;
  if (!StoresValue(1)) return;
  units = SRDValidLegendUnit(value);
  Mark();
}

// The new pointer is stored before the old title is destroyed, so a ForgetPart for the old one
// cannot clear it. Null removes the title. On a clone the old title is not destroyed; the clone is
// just marked modified.
void SRDSection::SetSectionTitle(SRDSectionTitle* value) {
  if (value == title) return;
  SRDSectionTitle* old = title;
  title = value;
  if (IsClone()) {
    SetChangeState(kModified);
    return;
  }
  if (old) old->DestroyNow();
  MarkContainer();
}

// Follows the same order as SetSectionTitle, for the same reason.
void SRDSection::SetDelimiter(SRDDelimeter* value) {
  if (value == delimiter) return;
  SRDDelimeter* old = delimiter;
  delimiter = value;
  if (IsClone()) {
    SetChangeState(kModified);
    return;
  }
  if (old) old->DestroyNow();
  MarkContainer();
}

double SRDSection::GetTotalIndentLeft() const {
  double own = 0;
  // Each level is converted to millimetres before adding, because nested sections may use
  // different units: 1.5 mm inside a parent indented by 1 cm gives 11.5. An indent that cannot be
  // converted counts as 0.
  if (!ConvertUnitsFromTo(units.c_str(), indentLeft, SRDMillimeters(), &own)) own = 0;
  const SRDSection* parent = GetParentSection();
  return own + (parent ? parent->GetTotalIndentLeft() : 0);
}

double SRDSection::GetTotalIndentRight() const {
  double own = 0;
  if (!ConvertUnitsFromTo(units.c_str(), indentRight, SRDMillimeters(), &own)) own = 0;
  const SRDSection* parent = GetParentSection();
  return own + (parent ? parent->GetTotalIndentRight() : 0);
}

// ------------------------------------------------------------------- rows

SRDSection* SRDSection::AddNewDfltSection(const char* titleText, int showTitle) {
  SRDInfoCont* container = GetInfoCont();
  if (!container) return nullptr;
  SRDSection* root = container->GetRootSection();
  // The root's clone is preferred as the model, so a new section picks up root settings that are
  // still being edited. Without a usable root the model is null and fixed defaults apply.
  SRDSection* model = root ? (root->GetClone() ? dynamic_cast<SRDSection*>(root->GetClone()) : root) : nullptr;
  const std::string name = std::string(Text(GetNameRef())) + "_SubSec";
  SRDSection* made = nullptr;
  if (titleText) {
    if (model) {
      // Passing 0 for clone makes an independent section even when the model is itself a clone.
      made = new SRDSection(this, name.c_str(), model, 0);
      if (made->title) {
        made->title->SetShow(showTitle);
        made->title->SetText(titleText);
      }
    } else {
      // Without a model the section starts in millimetres: title spacing 1.5 above and below,
      // indents 2.0, row spacing 1.5, symbol 5 by 5, and a delimiter of length 12 with minimum,
      // lead and tail of 1.
      made = new SRDSection(this, name.c_str(), container, titleText, showTitle, 1, SRDMillimeters(), 1, 1.5, 1.5, 0, 0,
                            2.0, 2.0, 1.5, 1, 5.0, 5.0, 0, 1, 1, 12.0, 1.0, 1.0, 1.0);
    }
  } else {
    // Without a title text showTitle is not used; the title keeps what the model or the
    // constructor gave it.
    made = model ? new SRDSection(this, name.c_str(), model, 0) : new SRDSection(this, name.c_str(), container);
  }
  if (!made) {
    DebugOver(1, "There was not new section created in the call to %s::AddNewDfltSection. Allocation of memory failed.",
              GetClassName());
    return nullptr;
  }
  // A nonzero flag would be written by Serialize, and on loading this section would then replace
  // the container's root.
  made->SetIsRoot(0);
  // The row is handed to the container and marked as created before the event goes out, so a
  // receiver finds it in place.
  container->AddRowItem(made, -1);
  made->SetChangeState(kCreated, this);
  SendRowEvent(this, 2, made);
  return made;
}

SRDLegendItem* SRDSection::AddNewDfltLegendItem(RSTAbstract* table, const char* key) {
  SRDInfoCont* container = GetInfoCont();
  if (!container) return nullptr;
  const std::string name = std::string(Text(GetNameRef())) + "_LgdItem";
  // The item takes the same steps as a new section: construct, add to the container, mark as
  // created, then announce. Without a container nothing is made and null is returned.
  auto* item = new SRDLegendItem(this, name.c_str(), container, table, key);
  container->AddRowItem(item, -1);
  item->SetChangeState(kCreated, this);
  SendRowEvent(this, 3, item);
  return item;
}

int SRDSection::RemoveSection(SRDSection* section) {
  if (!section) return 0;
  if (section->IsClone()) {
    DebugOver(1, "The %s::RemoveSection has been called on a cloned item. Thatis a mistake", GetClassName());
    return 0;
  }
  MarkContainer();
  // The section is marked as deleted rather than destroyed here, so the event that follows can
  // still carry it.
  section->SetChangeState(kDeleted);
  SendRowEvent(this, 0, section);
  return 1;
}

int SRDSection::RemoveLegendItem(SRDLegendItem* item) {
  if (!item) return 0;
  if (item->IsClone()) {
    DebugOver(1, "The %s::RemoveLegendItem has been called on a cloned item.That is a mistake", GetClassName());
    return 0;
  }
  MarkContainer();
  item->SetChangeState(kDeleted);
  SendRowEvent(item, 1, item);
  return 1;
}

std::vector<SRDRowItem*> SRDSection::GetRowChildren() const {
  std::vector<SRDRowItem*> rows;
  for (int i = 0; i < GetChildCount(); ++i) {
    // A clone is created under the same parent as its original, so without this test a row being
    // edited would appear twice.
    auto* row = dynamic_cast<SRDRowItem*>(GetChild(i));
    if (row && !row->IsClone()) rows.push_back(row);
  }
  // The sort is stable, so rows with equal indexes keep their order as children.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SRDRowItem* a, const SRDRowItem* b) { return a->GetRowIndex() < b->GetRowIndex(); });
  return rows;
}

// ----------------------------------------------------------------- styles

int SRDSection::CreateDefaultStyles() {
  SRDInfoCont* container = GetInfoCont();
  RSTAbstract* rst = GetRST();
  const int group = container ? container->GetRSTGroup() : -1;
  const char* groupName = rst && group != -1 ? rst->GetGroupNameById(group) : nullptr;
  // Both parts must exist because each makes its own style. The first failure ends the work with
  // 0, but the constructors ignore the result, so a section can exist without default styles.
  if (!groupName || !title || !delimiter) return 0;
  if (!delimiter->CreateLineStyle(0.3, 0.0, 0.6, 0.0)) return 0;
  if (!title->CreateTextStyles("Font 1", 2.04)) return 0;
  return CreateItemTextStyles(rst, groupName, group, "Font 1", 1.78) != -1;
}

int SRDSection::CreateItemTextStyles(RSTAbstract* table, const char* groupName, int group, const char* font,
                                     double height) {
  if (!table || !groupName || group == -1) return -1;
  const std::string base = Text(GetNameRef());
  // The justified key lives in the base class, so the loop works on a copy that is written back
  // only after all four styles succeed. A failure midway leaves the keys already handled updated
  // and this one unchanged.
  std::string justified = GetKey();
  // The three arrays run in step, and their index is also passed as the alignment: 0 left, 1
  // centre, 2 right, 3 justified. Reordering one array alone would mix up the styles.
  std::string* keys[4] = {&leftKey, &centreKey, &rightKey, &justified};
  const char* suffixes[4] = {"_LftKey", "_CtrKey", "_RgtKey", "_JstKey"};
  const char* names[4] = {"Font 1:Left (Item Text %s) Canadian Standard 1:50000",
                          "Font 1:Centre (Item Text %s) Canadian Standard 1:50000",
                          "Font 1:Right (Item Text %s) Canadian Standard 1:50000",
                          "Font 1:Justify (Item Text %s) Canadian Standard 1:50000"};
  for (int i = 0; i < 4; ++i) {
    // An empty key is built from the section's name: a section called Roads gets Roads_LftKey for
    // its left style.
    const std::string key = keys[i]->empty() ? base + suffixes[i] : *keys[i];
    // An existing style is kept as it is, so calling this again neither duplicates nor resets it.
    if (table->StyleExists(key.c_str())) {
      *keys[i] = key;
      continue;
    }
    const std::string description = IMPMunge(names[i], base.c_str());
    // The key the table hands back is the one stored, not the one asked for. Success without a key
    // counts as failure.
    const char* made = nullptr;
    if (!CreateVectorTextStyle(table, group, groupName, description.c_str(), 100, 0, 0, 0, font, height, 0.0, 30.0, 1.0,
                               i, key.c_str(), &made) ||
        !made)
      return -1;
    *keys[i] = made;
  }
  SetKey(justified.c_str());
  return group;
}

void SRDSection::SetRSTAndKey(RSTAbstract* table, const char* key) {
  RSTAbstract* own = nullptr;
  if (!CopiesStyle(table, key, &own)) return;
  SRDInfoCont* container = GetInfoCont();
  // The section's four keys stay the same; the chosen style goes into the styles behind them,
  // leaving the alignments separate.
  Copy4ExistingTextREPStyles(container ? container->GetApplyArea() : nullptr, own, leftKey.c_str(), centreKey.c_str(),
                             rightKey.c_str(), GetKey().c_str(), table, key);
}

// ------------------------------------------------------------------ clone

SRDCloneItem* SRDSection::Clone() {
  if (IsClone()) return nullptr;
  // A section has one clone at a time; asking again returns the existing one, with its edits. A
  // clone cannot be cloned.
  if (GetClone()) return GetClone();
  auto* made = new SRDSection(GetParent(), GetNameRef(), this, 1);
  // The root flag is not among the values SetValuesFromClone copies, so it is carried over
  // separately.
  if (isRoot) made->SetIsRoot(1);
  return AttachNewClone(made);
}

void SRDSection::SetValuesFromClone(SRDCloneItem* given) {
  // Nothing changes when the chosen source is missing or is not a section. Otherwise the values
  // pass through the setters, so a clone takes them raw and a real section clamps them.
  auto* source = dynamic_cast<SRDSection*>(ChooseSource(given));
  if (!source) return;
  SetAlignDescLeft(source->alignDescLeft);
  // Set before the indents on purpose: it may even out this section's old values, but the source's
  // left and right then overwrite them. The symbol sizes below follow the same order.
  SetKeepIndentEqual(source->keepIndentEqual);
  SetIndentLeft(source->indentLeft);
  SetIndentRight(source->indentRight);
  SetInterSpacing(source->interSpacing);
  SetKeepWHEqual(source->keepWHEqual);
  SetSymbolWidth(source->symbolWidth);
  SetSymbolHeight(source->symbolHeight);
  SetSymbolLeft(source->symbolLeft);
  SetUseDelimiters(source->useDelimiters);
  SetUnits(source->units.c_str());
  const std::string base = Text(GetNameRef());
  if (source->delimiter) {
    // An existing part is updated in place, a missing one is copied from the source, and if
    // neither side has one, a new one is made. A clone gets clone parts.
    if (delimiter)
      delimiter->SetValuesFromClone(source->delimiter);
    else
      new SRDDelimeter(this, (base + "_Delim").c_str(), source->delimiter, IsClone());
  } else if (!delimiter) {
    new SRDDelimeter(this, (base + "_Delim").c_str(), IsClone());
  }
  if (source->title) {
    if (title)
      title->SetValuesFromClone(source->title);
    else
      new SRDSectionTitle(this, (base + "_SecTtle").c_str(), source->title, IsClone());
  } else if (!title) {
    new SRDSectionTitle(this, (base + "_SecTtle").c_str(), IsClone());
  }
  TakeStyleOf(source);
}

// ----------------------------------------------------------------- layout

int SRDSection::CreateObjectShapes(TYRNMapVectorLayer* layer, GDBVertex* position, double width, double* height,
                                   int alignOnTop) {
  SRDInfoCont* container = GetInfoCont();
  TYRNMapArea* area = container ? container->GetGenerationArea() : nullptr;
  if (!container || !title || !GetRST() || !delimiter || !area || !position || !height) return 0;
  DebugOver(1, "%s::CreateObjectShapes() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  *height = 0;
  // A hidden title takes no room: the height stays 0, without row spacing, and the call still
  // succeeds.
  if (!title->GetShow()) return 1;
  double il = 0, ir = 0;
  if (!SRDLegendLength(area, SRDMillimeters(), GetTotalIndentLeft(), &il) ||
      !SRDLegendLength(area, SRDMillimeters(), GetTotalIndentRight(), &ir))
    return 0;
  GDBVertex at = *position;
  // With width 100 and indents 10 and 5, the title starts 10 further right and has 85 to fill.
  // With width 12 the indents do not fit, so the start is not moved and the available width is 0.
  double available = width - il - ir;
  if (available >= 0)
    at.x += il;
  else
    available = 0;
  container->SetTextWidth(title->GetKey().c_str(), container->LayerToMillimetres(available));
  // Beside the symbol the description gives way to the full delimiter, otherwise to its minimum
  // length. With length 12, minimum, lead and tail 1 and symbol 5, that takes 14 + 5 = 19 or 3 + 5
  // = 8 off the text width.
  double extent = (IsDescriptionBesideSymbol() ? delimiter->GetLength() : delimiter->GetMinLength()) +
                  delimiter->GetLead() + delimiter->GetTail();
  double extentMm = 0, symbolMm = 0;
  // Delimiter and symbol sizes are in the section's units but text widths are set in millimetres,
  // so both are converted before subtracting.
  if (!ConvertUnitsFromTo(units.c_str(), extent, SRDMillimeters(), &extentMm) ||
      !ConvertUnitsFromTo(units.c_str(), symbolWidth, SRDMillimeters(), &symbolMm))
    return 0;
  container->SetTextWidth(GetKey().c_str(), container->LayerToMillimetres(available) - extentMm - symbolMm);
  double titleHeight = 0;
  if (!title->CreateTitleShapes(layer, at, available, &titleHeight, alignOnTop)) return 0;
  double spacing = 0;
  // The spacing below the title is part of the reported height, so it separates the title from the
  // row that follows.
  if (!SRDLegendLength(area, units.c_str(), interSpacing, &spacing)) return 0;
  *height = titleHeight + spacing;
  (void)extent;
  return 1;
}

// ---------------------------------------------------------------- storage

int SRDSection::Serialize(PTNSubTree* tree) const {
  // The base class writes the justified key under the name given here; the other three alignments
  // are added at the end. A null tree is not an error.
  if (!SRDRowItem::Serialize(tree, "Srd_Section_Jst_Key")) return 0;
  if (!tree) return 1;
  tree->AddChild(new PTNString("Srd_Section_Units", Stored(units).c_str()));
  tree->AddChild(new PTNInteger("Srd_Section_Align_Desc_Left", alignDescLeft));
  tree->AddChild(new PTNInteger("Srd_Section_Keep_Indent_Eq", keepIndentEqual));
  tree->AddChild(new PTNInteger("Srd_Section_Is_Root", isRoot));
  tree->AddChild(new PTNDouble("Srd_Section_Indent_Left", indentLeft));
  tree->AddChild(new PTNDouble("Srd_Section_Indent_Right", indentRight));
  tree->AddChild(new PTNDouble("Srd_Section_Inter_Spacing", interSpacing));
  tree->AddChild(new PTNInteger("Srd_Section_Keep_WH_Equal", keepWHEqual));
  tree->AddChild(new PTNDouble("Srd_Section_Sym_Width", symbolWidth));
  tree->AddChild(new PTNDouble("Srd_Section_Sym_Height", symbolHeight));
  tree->AddChild(new PTNInteger("Srd_Section_Sym_Left", symbolLeft));
  tree->AddChild(new PTNInteger("Srd_Section_Use_Delimiters", useDelimiters));
  tree->AddChild(new PTNString("Srd_Section_Lft_Key", leftKey.c_str()));
  tree->AddChild(new PTNString("Srd_Section_Ctr_Key", centreKey.c_str()));
  tree->AddChild(new PTNString("Srd_Section_Rgt_Key", rightKey.c_str()));
  return 1;
}

int SRDSection::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 1;
  // The root flag is read ahead of the other values, so the container already points to this
  // section while the rest is loaded.
  const int root = HasKey(tree, "Srd_Section_Is_Root") && tree->GetChildAsInteger("Srd_Section_Is_Root");
  if (root) {
    // The stored root takes the place of the one the container made.
    if (SRDInfoCont* container = dynamic_cast<SRDInfoCont*>(GetParent())) container->SetRootSection(this);
  }
  if (!SRDRowItem::Deserialize(tree, "Srd_Section_Jst_Key")) return 0;
  if (HasKey(tree, "Srd_Section_Units")) units = NLSLookup(Text(tree->GetChildAsString("Srd_Section_Units")));
  // A key missing from the tree leaves the member as the constructor set it, so an incomplete tree
  // still loads.
  auto integer = [&](const char* key, int32_t* out) {
    if (HasKey(tree, key)) *out = tree->GetChildAsInteger(key);
  };
  auto real = [&](const char* key, double* out) {
    if (HasKey(tree, key)) *out = tree->GetChildAsDouble(key);
  };
  auto text = [&](const char* key, std::string* out) {
    if (HasKey(tree, key)) *out = Text(tree->GetChildAsString(key));
  };
  // Values go straight into the members, past the setters: loading neither clamps them nor marks
  // the container as changed.
  integer("Srd_Section_Align_Desc_Left", &alignDescLeft);
  integer("Srd_Section_Keep_Indent_Eq", &keepIndentEqual);
  integer("Srd_Section_Is_Root", &isRoot);
  real("Srd_Section_Indent_Left", &indentLeft);
  real("Srd_Section_Indent_Right", &indentRight);
  real("Srd_Section_Inter_Spacing", &interSpacing);
  integer("Srd_Section_Keep_WH_Equal", &keepWHEqual);
  real("Srd_Section_Sym_Width", &symbolWidth);
  real("Srd_Section_Sym_Height", &symbolHeight);
  integer("Srd_Section_Sym_Left", &symbolLeft);
  integer("Srd_Section_Use_Delimiters", &useDelimiters);
  text("Srd_Section_Lft_Key", &leftKey);
  text("Srd_Section_Ctr_Key", &centreKey);
  text("Srd_Section_Rgt_Key", &rightKey);
  return 1;
}

TYRNObject* SRDSection::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  // The cast picks the constructor that takes a container, so the section has its default title
  // and delimiter before the stored values are read.
  auto* section = new SRDSection(parent, name, static_cast<SRDInfoCont*>(nullptr));
  if (!section->Deserialize(tree)) {
    // A section that cannot be read is destroyed at once, so the caller gets either a fully read
    // section or null.
    section->DestroyNow();
    return nullptr;
  }
  return section;
}
