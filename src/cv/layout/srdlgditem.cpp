// The clone-and-apply machinery of legend parts, the rows with their place in the row list, and the legend
// items that draw a symbol in a copied style beside their description.
#include "cv/layout/srdlgditem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/layout/srdgenttle.h"
#include "cv/layout/srdinfocont.h"
#include "cv/layout/srdquickstyle.h"
#include "cv/layout/srdsection.h"
#include "cv/layout/srdstyles.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

constexpr double kTiny = 1e-9;

const char* Text(const char* text) { return text ? text : ""; }
int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

// A one-vertex text shape; the id or -1.
int AddTextShape(TYRNMapVectorLayer* layer, const GDBVertex& at, const std::string& key, const char* text) {
  const int id = SRDAddGeneratedShape(layer, 1, &at, key.empty() ? nullptr : key.c_str());
  if (id >= 0) layer->SetShapeText(id, text, 0);
  return id;
}

void MoveShapeTo(TYRNMapVectorLayer* layer, int id, const GDBVertex& at) { SRDMoveGeneratedShape(layer, id, 1, &at); }

}  // namespace

// --------------------------------------------------------------- helpers

void SRDFollowed::Set(XOMEvObject* value) {
  if (value == target) return;
  if (target) target->RemoveCallback(WObjectDestroyEvent::Code, GoneCB, EvAny, owner, this);
  target = value;
  if (target) target->AddCallback(WObjectDestroyEvent::Code, GoneCB, EvImmediate, owner, this);
}

void SRDFollowed::GoneCB(XOMEvent* event) {
  auto* followed = static_cast<SRDFollowed*>(event->GetUserData());
  if (!followed || event->GetSource() != followed->target) return;
  followed->target = nullptr;
  if (followed->gone) followed->gone(followed->owner);
}

int SRDAddGeneratedShape(TYRNMapVectorLayer* layer, int count, const GDBVertex* vertices, const char* key) {
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  if (!gdb || count < 1 || !vertices) return -1;
  const int id = GDBCreateShape(gdb, -1);
  if (id < 0) return -1;
  GDBSetVertices(gdb, id, count, vertices);
  layer->AssignRepCode(id, key && *key ? key : nullptr);
  return id;
}

void SRDMoveGeneratedShape(TYRNMapVectorLayer* layer, int id, int count, const GDBVertex* vertices) {
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  if (gdb && id >= 0 && count > 0 && vertices) GDBSetVertices(gdb, id, count, vertices);
}

const char* SRDMillimeters() { return NLSLookup("@@Millimeters"); }

std::string SRDValidLegendUnit(const char* name) {
  if (!name) return SRDMillimeters();
  const char* translated = NLSLookup(name);
  HeapList ground(GetGroundUnitsList());
  HeapList paper(GetPaperUnitsList());
  for (StringList list : {ground.get(), paper.get()})
    for (char** unit = list; unit && *unit; ++unit)
      if (IMPSameName(*unit, translated)) return *unit;
  return SRDMillimeters();
}

int SRDLegendLength(TYRNMapArea* area, const char* units, double value, double* out) {
  double mm = 0;
  if (!area || !units || !ConvertUnitsFromTo(units, value, SRDMillimeters(), &mm)) return 0;
  const double factor = area->GetUnitsFactor();
  if (!(factor > 0)) return 0;
  *out = mm * area->GetScale() / factor;
  return 1;
}

void SRDLegendTextBox(RSTAbstract* rst, TYRNMapArea* area, const char* key, const char* text, double widthLimit,
                      double* width, double* height) {
  *width = *height = 0;
  ARTStyle_t* style = rst && key && *key ? rst->GetStyleByKey(key) : nullptr;
  double size = 0;
  if (!style || ARTGetStyleParam(style, 0, ART_PARAM_SIZE, &size) != 0 || size <= 0 || !area) return;
  if (rst->GetRstUnit().type != ART_UNITS_GROUND) SRDLegendLength(area, SRDMillimeters(), size, &size);
  const double natural = 0.6 * size * static_cast<double>(text ? std::strlen(text) : 0);
  if (widthLimit > kTiny && natural > widthLimit + kTiny) {
    *width = widthLimit;
    *height = size * std::ceil(natural / widthLimit - kTiny);
  } else {
    *width = natural;
    *height = size;
  }
}

// ------------------------------------------------------------ clone items

SRDCloneItem::SRDCloneItem(TYRNObject* parent, const char* name, int clone) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("SRDCloneItem", "TYRNObject", nullptr);
  isClone = clone != 0;
}

SRDCloneItem::~SRDCloneItem() {
  if (original && original->clone == this) original->clone = nullptr;
  if (clone && clone->original == this) clone->original = nullptr;
}

void SRDCloneItem::DestroyRespond() {
  DropClone();
  if (original && original->clone == this) original->clone = nullptr;
  original = nullptr;
  newParent.Set(nullptr);
  table.Set(nullptr);
  TYRNObject::DestroyRespond();
}

void SRDCloneItem::TableGoneCB(XOMEvObject* owner) {
  // An item drawn with a table that is gone has nothing left to draw.
  auto* item = static_cast<SRDCloneItem*>(owner);
  item->DestroyNow();
}

RSTAbstract* SRDCloneItem::GetStyleTable() const { return static_cast<RSTAbstract*>(table.Get()); }

void SRDCloneItem::UseTable(RSTAbstract* value) { table.Set(value); }

TYRNObject* SRDCloneItem::GetNewParent() const { return static_cast<TYRNObject*>(newParent.Get()); }

SRDCloneItem* SRDCloneItem::GetClone() const { return clone; }

SRDInfoCont* SRDCloneItem::GetInfoCont() const {
  TYRNObject* parent = GetParent();
  if (auto* container = dynamic_cast<SRDInfoCont*>(parent)) return container;
  if (auto* row = dynamic_cast<SRDRowItem*>(parent)) return row->GetInfoCont();
  return nullptr;
}

void SRDCloneItem::MarkContainer(int regenerate) const {
  SRDInfoCont* container = GetInfoCont();
  if (!container) return;
  container->SetChanged();
  if (regenerate) container->SetNeedsRegeneration();
}

void SRDCloneItem::SetValuesFromClone(SRDCloneItem* source) { ChooseSource(source); }

SRDCloneItem* SRDCloneItem::ChooseSource(SRDCloneItem* source) {
  const char* kind = GetClassName();
  if (isClone) DebugOver(1, "Call to %s::SetValuesFromClone on a cloned item\n", kind);
  if (source) {
    DebugOver(1, "Call to %s::SetValuesFromClone on a an object with a clone paramater.\n", kind);
    return source;
  }
  if (clone) {
    DebugOver(1, "Call to %s::SetValuesFromClone on a an object with the member clone \n", kind);
    return clone;
  }
  DebugOver(1,
            "Call to %s::SetValuesFromClone on a an object without a\nclone parameter or a valid member clone.The "
            "calling \nobject will not be modified.\n",
            kind);
  return nullptr;
}

int SRDCloneItem::StoresValue(int differs) {
  if (isClone) {
    SetChangeState(kModified);
    return 1;
  }
  return differs;
}

void SRDCloneItem::TakeStyleOf(SRDCloneItem* source) {
  RSTAbstract* from = source ? source->GetStyleTable() : nullptr;
  if (!from) return;
  if (isClone)
    SRDCloneItem::SetRSTAndKey(from, source->GetKey().c_str());
  else
    SetRSTAndKey(from, source->GetKey().c_str());
}

int SRDCloneItem::CopiesStyle(RSTAbstract* from, const char* fromKey, RSTAbstract** own) {
  if (isClone) {
    SRDCloneItem::SetRSTAndKey(from, fromKey);
    return 0;
  }
  *own = GetRST();
  return *own && from && fromKey && !key.empty() && !(from == *own && key == fromKey);
}

void SRDCloneItem::SetRSTAndKey(RSTAbstract* value, const char* newKey) {
  DebugOver(1,
            isClone ? "Call to %s::SetRSTAndKey on a cloned item.\n" : "Call to %s::SetRSTAndKey on a regular item.\n",
            GetClassName());
  UseTable(value);
  SetKey(newKey);
}

void SRDCloneItem::SetClone(SRDCloneItem* value) {
  if (value == clone) return;
  DropClone();
  clone = value;
  if (clone) clone->original = this;
}

SRDCloneItem* SRDCloneItem::AttachNewClone(SRDCloneItem* made) {
  if (!made) return nullptr;
  made->isClone = 1;
  SetClone(made);
  SetChangeState(kModified);
  return made;
}

void SRDCloneItem::DropClone() {
  SRDCloneItem* old = clone;
  clone = nullptr;
  if (!old) return;
  old->original = nullptr;
  old->DestroyNow();
}

void SRDCloneItem::SetChangeState(int kind, TYRNObject* parent) {
  switch (kind) {
    case kCreated:
      changeState = kCreated;
      if (parent) newParent.Set(parent);
      break;
    case kMoved:
      changeState = changeState == kCreated ? kCreated : changeState == kModified ? kMovedModified : kMoved;
      newParent.Set(parent);
      break;
    case kModified:
      if (changeState == kCreated || changeState == kMovedModified) break;
      changeState = changeState == kMoved ? kMovedModified : kModified;
      break;
    case kMovedModified:
      changeState = kMovedModified;
      if (parent) newParent.Set(parent);
      break;
    default:
      changeState = kind;
      newParent.Set(parent);
      break;
  }
}

void SRDCloneItem::ApplyAllChanges() {
  if (isClone) {
    DebugOver(1, "Impossible to call  %s::ApplyAllChanges on a cloned itemPlease modify.\n", GetClassName());
    return;
  }
  const int state = changeState;
  switch (state) {
    case kDeleted:
      Destroy();
      return;
    case kMoved:
    case kMovedModified:
      if (clone && GetNewParent()) {
        if (GetNewParent() != GetParent()) ChangeParent(GetNewParent());
        SetValuesFromClone(nullptr);
      }
      break;
    case kCreated:
    case kModified:
      if (clone) SetValuesFromClone(nullptr);
      break;
    default:
      break;
  }
  newParent.Set(nullptr);
  changeState = kNoChange;
  DropClone();
}

void SRDCloneItem::CancelAllChanges() {
  if (isClone) {
    DebugOver(1, "Impossible to call  %s::CancelAllChanges on a cloned item Please modify.\n", GetClassName());
    return;
  }
  DropClone();
  newParent.Set(nullptr);
  changeState = kNoChange;
}

int SRDCloneItem::Serialize(PTNSubTree* tree, const char* keyName) const {
  if (isClone) {
    DebugOver(1, "Impossible to call  %s::Serialize on a cloned itemPlease modify.\n", GetClassName());
    return 0;
  }
  // The clone stays: writing a project must not undo what the editor
  // holds open, and a clone refuses to be written.
  if (tree && keyName) tree->AddChild(new PTNString(keyName, key.c_str()));
  return 1;
}

int SRDCloneItem::Deserialize(const PTNSubTree* tree, const char* keyName) {
  if (tree && keyName && HasKey(tree, keyName)) SetKey(tree->GetChildAsString(keyName));
  UseTable(GetRST());
  return 1;
}

// ------------------------------------------------------------------- rows

namespace {

SRDInfoCont* ContainerOf(TYRNObject* parent) {
  if (auto* container = dynamic_cast<SRDInfoCont*>(parent)) return container;
  if (auto* row = dynamic_cast<SRDRowItem*>(parent)) return row->GetInfoCont();
  return nullptr;
}

}  // namespace

SRDRowItem::SRDRowItem(TYRNObject* parent, const char* name, SRDInfoCont* given) : SRDCloneItem(parent, name, 0) {
  mcRegisterTYRNClass("SRDRowItem", "SRDCloneItem", nullptr);
  container = given ? given : ContainerOf(parent);
  if (container)
    UseTable(container->GetRST());
  else
    DebugOver(1, "There is no valid info cont for the Section you are trying to create\n");
}

SRDRowItem::SRDRowItem(TYRNObject* parent, const char* name, SRDRowItem* source, int clone)
    : SRDCloneItem(parent, name, clone) {
  mcRegisterTYRNClass("SRDRowItem", "SRDCloneItem", nullptr);
  if (!source) return;
  container = ContainerOf(parent);
  if (!source->GetKey().empty()) SetKey(source->GetKey().c_str());
  UseTable(container ? container->GetRST() : nullptr);
}

void SRDRowItem::DestroyRespond() {
  // The container's list keeps no pointer to a row that is gone.
  if (container && !IsClone()) container->ForgetRow(this);
  container = nullptr;
  rowIndex = -1;
  SRDCloneItem::DestroyRespond();
}

SRDSection* SRDRowItem::GetParentSection() const { return dynamic_cast<SRDSection*>(GetParent()); }

void SRDRowItem::SetRowIndex(int index) {
  if (IsClone()) {
    rowIndex = index;
    return;
  }
  const int rows = container ? container->GetRowCount() : 0;
  rowIndex = index >= 0 && index < rows ? index : -1;
}

int SRDRowItem::Serialize(PTNSubTree* tree, const char* keyName) const {
  if (!SRDCloneItem::Serialize(tree, keyName)) return 0;
  if (tree) tree->AddChild(new PTNInteger("Srd_Row_Item_Index", rowIndex));
  return 1;
}

int SRDRowItem::Deserialize(const PTNSubTree* tree, const char* keyName) {
  SRDCloneItem::Deserialize(tree, keyName);
  int index = -1;
  if (HasKey(tree, "Srd_Row_Item_Index")) index = tree->GetChildAsInteger("Srd_Row_Item_Index");
  if (!container) return 0;
  return container->AddRowItem(this, index);
}

// -------------------------------------------------------- generated items

SRDGenItem::SRDGenItem(TYRNObject* parent, const char* name, SRDInfoCont* container)
    : SRDRowItem(parent, name, container) {
  mcRegisterTYRNClass("SRDGenItem", "SRDRowItem", nullptr);
}

SRDGenItem::SRDGenItem(TYRNObject* parent, const char* name, SRDGenItem* source, int clone)
    : SRDRowItem(parent, name, source, clone) {
  mcRegisterTYRNClass("SRDGenItem", "SRDRowItem", nullptr);
}

SRDCloneItem* SRDGenItem::Clone() {
  DebugOver(1,
            "Impossible to clone and object of type %s. This object can \nonly be cloned from it's superclass, which "
            "creates a new \nsuperclass object with the copy constructor when being cloned.",
            GetClassName());
  return nullptr;
}

RSTAbstract* SRDGenItem::GetRST() const {
  SRDInfoCont* container = GetInfoCont();
  return container ? container->GetRST() : nullptr;
}

int SRDGenItem::CreateDelimiterShapes(TYRNMapVectorLayer* layer, const GDBVertex& position, double width, int* shape) {
  SRDSection* section = GetParentSection();
  if (!section || !section->GetDelimiter()) return 0;
  if (!section->GetUseDelimiters()) {
    if (shape) *shape = -1;
    return 1;
  }
  return section->GetDelimiter()->CreateObjectShapes(layer, position, width, shape);
}

void SRDGenItem::ShiftShape(TYRNMapVectorLayer* layer, int shape, double distance, int axis) {
  GDBLayer_t* gdb = layer && shape >= 0 ? layer->GetGDBLayer() : nullptr;
  int count = 0;
  const GDBVertex* at = gdb ? GDBGetVerticesRef(gdb, shape, &count) : nullptr;
  if (!at || count < 1) return;
  std::vector<GDBVertex> moved(at, at + count);
  for (GDBVertex& v : moved) (axis == 1 ? v.x : v.y) += distance;
  SRDMoveGeneratedShape(layer, shape, count, moved.data());
}

// ----------------------------------------------------------- legend items

SRDLegendItem::SRDLegendItem(TYRNObject* parent, const char* name, SRDInfoCont* container, RSTAbstract* original,
                             const char* key)
    : SRDGenItem(parent, name, container) {
  mcRegisterTYRNClass("SRDLegendItem", "SRDGenItem", CreateFromTree);
  if (!original || !key) return;
  SetOriginalRST(original);
  SetOriginalKey(key);
  MakeKey();
  description = Text(original->GetDescriptionByKey(key));
  OverwriteExistingREPStyle();
}

SRDLegendItem::SRDLegendItem(TYRNObject* parent, const char* name, SRDLegendItem* source, int clone)
    : SRDGenItem(parent, name, source, clone) {
  mcRegisterTYRNClass("SRDLegendItem", "SRDGenItem", CreateFromTree);
  if (!source) return;
  SetOriginalRST(source->GetOriginalRST());
  originalKey = source->originalKey;
  MakeKey();
  description = source->description;
  if (!clone) OverwriteExistingREPStyle();
}

void SRDLegendItem::MakeKey() {
  RSTAbstract* original = GetOriginalRST();
  std::string made = "Cp_";
  made += original ? Text(original->GetName()) : "";
  made += ":" + originalKey;
  SetKey(made.c_str());
}

void SRDLegendItem::DestroyRespond() {
  SetOriginalRST(nullptr);
  SRDGenItem::DestroyRespond();
}

RSTAbstract* SRDLegendItem::GetOriginalRST() const { return static_cast<RSTAbstract*>(originalRST.Get()); }

void SRDLegendItem::SetDescription(const char* text) {
  RSTAbstract* original = GetOriginalRST();
  std::string value = text                               ? text
                      : original && !originalKey.empty() ? Text(original->GetDescriptionByKey(originalKey.c_str()))
                                                         : "";
  const bool changed = value != description;
  description = value;
  if (changed && !IsClone()) MarkContainer();
  SetChangeState(kModified);
}

void SRDLegendItem::SetOriginalKey(const char* key) {
  if (!key) return;
  const bool changed = originalKey != key;
  originalKey = key;
  if (changed && !IsClone()) MarkContainer();
  SetChangeState(kModified);
}

void SRDLegendItem::SetOriginalRST(RSTAbstract* table) {
  RSTAbstract* old = GetOriginalRST();
  if (old != table) {
    if (old) old->RemoveCallback(RSTDeleteREPCodeEvent::Code, OriginalEventCB, EvAny, this, nullptr);
    originalRST.Set(table);
    if (table) table->AddCallback(RSTDeleteREPCodeEvent::Code, OriginalEventCB, EvImmediate, this, nullptr);
  }
  if (table) SetChangeState(kModified);
}

void SRDLegendItem::OriginalEventCB(XOMEvent* event) {
  auto* item = static_cast<SRDLegendItem*>(event->GetTarget());
  auto* removed = dynamic_cast<REPModifiedEvent*>(event);
  if (!item || !removed || event->GetSource() != item->originalRST.Get() || !removed->key) return;
  if (item->originalKey != removed->key) return;
  item->DebugOver(1, "REPCode %s has been removed. Setting member msoKey to empty string", removed->key);
  item->originalKey.clear();
}

std::string SRDLegendItem::GetOriginalRSTName() const {
  RSTAbstract* original = GetOriginalRST();
  return original ? Text(original->GetName()) : "Unable to retrieve original RST";
}

std::string SRDLegendItem::GetOriginalGroupName() const {
  RSTAbstract* original = GetOriginalRST();
  if (!original) return "Unable to retrieve original RST";
  if (originalKey.empty()) return IMPMunge("Unable to retrieve group in original RST %s", Text(original->GetName()));
  return Text(original->GetGroupNameByKey(originalKey.c_str()));
}

std::string SRDLegendItem::GetOriginalKey() const {
  RSTAbstract* original = GetOriginalRST();
  if (!original) return "Unable to retrieve original RST";
  if (originalKey.empty()) return IMPMunge("Unable to retrieve key from original RST %s", Text(original->GetName()));
  return originalKey;
}

std::string SRDLegendItem::GetOriginalDescription() const {
  RSTAbstract* original = GetOriginalRST();
  if (!original) return "Unable to retrieve original RST";
  const char* text = originalKey.empty() ? nullptr : original->GetDescriptionByKey(originalKey.c_str());
  if (!text)
    return IMPMunge("Unable to retrieve description for %s in original RST %s", originalKey.c_str(),
                    Text(original->GetName()));
  return text;
}

SRDCloneItem* SRDLegendItem::Clone() {
  if (IsClone()) return nullptr;
  if (GetClone()) return GetClone();
  return AttachNewClone(new SRDLegendItem(GetParent(), GetNameRef(), this, 1));
}

void SRDLegendItem::SetValuesFromClone(SRDCloneItem* given) {
  auto* source = dynamic_cast<SRDLegendItem*>(ChooseSource(given));
  if (!source) return;
  SetDescription(source->description.c_str());
}

int SRDLegendItem::OverwriteExistingREPStyle() {
  const char* kind = GetClassName();
  SRDInfoCont* container = GetInfoCont();
  RSTAbstract* original = GetOriginalRST();
  RSTAbstract* own = container ? container->GetRST() : nullptr;
  const char* refusal = nullptr;
  if (IsClone())
    refusal = "Impossible to call %s::OverwriteExistingREPStyle() on a cloned object\n";
  else if (!original)
    refusal = "Impossible to call %s::OverwriteExistingREPStyle() without a valid original RST\n";
  else if (originalKey.empty())
    refusal = "Impossible to call %s::OverwriteExistingREPStyle() without a valid original key\n";
  else if (!own)
    refusal = "Impossible to call %s::OverwriteExistingREPStyle() without a valid surround RST\n";
  else if (GetKey().empty())
    refusal = "Impossible to call %s::OverwriteExistingREPStyle() without a valid surround key\n";
  if (refusal) {
    DebugOver(1, refusal, kind);
    return 0;
  }
  const char* made = own->CreateDefaultREPStyle(GetKey().c_str(), container->GetRSTGroup(), -1, 1);
  if (!made) made = own->StyleExists(GetKey().c_str()) ? GetKey().c_str() : nullptr;
  if (!made) {
    SetKey("");
    return 0;
  }
  if (GetKey() != made) SetKey(std::string(made).c_str());
  TYRNObject* owner = container->GetValidatedParent();
  int copied = 0;
  if (auto* surround = dynamic_cast<SRDSurround*>(owner)) {
    TYRNMapArea* area = container->GetApplyArea();
    const REPUnits_t ownUnits = own->GetRstUnit();
    const REPUnits_t theirs = original->GetRstUnit();
    const bool swap = area && (ownUnits.type != theirs.type || ownUnits.value != theirs.value);
    if (swap) {
      own->PaperGroundConv(area->GetScale());
      own->SetRstUnit(theirs);
    }
    copied = own->DuplicateStyle(original, originalKey.c_str(), GetKey().c_str(), surround->GetSymbolFileName(), 1);
    if (swap) {
      own->PaperGroundConv(area->GetScale());
      own->SetRstUnit(ownUnits);
    }
  } else if (auto* quickStyle = dynamic_cast<SRDQuickStyle*>(owner)) {
    copied = own->DuplicateStyle(original, originalKey.c_str(), GetKey().c_str(), quickStyle->GetSymbolFileName(), 1);
  } else {
    DebugOver(1, "Not a valid parent for the SRDInfoCont\n");
    SetKey("");
    return 0;
  }
  if (!copied) SetKey("");
  return copied;
}

std::string SRDLegendItem::MakeFittedTextStyle(double width) {
  SRDSection* section = GetParentSection();
  SRDInfoCont* container = GetInfoCont();
  RSTAbstract* rst = container ? container->GetRST() : nullptr;
  if (!section || !rst) return "";
  if (ownJustifiedKey.empty()) ownJustifiedKey = std::string(Text(GetNameRef())) + "_DfltJstKey";
  const char* made =
      rst->CloneStyleOrCopyOverExisting(rst, section->GetJustifiedKey().c_str(), container->GetRSTGroup(),
                                        ownJustifiedKey.c_str(), nullptr, container->GetStyleCloneNumber(), 1);
  if (made) ownJustifiedKey = made;
  container->SetTextWidth(ownJustifiedKey.c_str(), container->LayerToMillimetres(width));
  return ownJustifiedKey;
}

int SRDLegendItem::CreateSymbol(TYRNMapVectorLayer* layer, const GDBVertex& at, RSTAbstract* rst, const char* key,
                                int alignOnTop, double* width, double* height, int* shape, int* frame) {
  *shape = *frame = -1;
  ARTStyle_t* style = rst && key && *key ? rst->GetStyleByKey(key) : nullptr;
  if (!style || style->partCount < 1 || !layer) return 0;
  SRDInfoCont* container = GetInfoCont();
  TYRNMapArea* area = container ? container->GetGenerationArea() : nullptr;
  const int kind = rst->GetPrimitiveType(style, 0);
  GDBLayer_t* gdb = layer->GetGDBLayer();
  switch (kind) {
    case 1: {
      *shape = SRDAddGeneratedShape(layer, 1, &at, key);
      if (*shape < 0) return 0;
      GDBVertex low{}, high{};
      rst->GetSymbolPartBBox(style->parts[0], low, high);
      double scale = 1.0;
      if (area && rst->GetRstUnit().type != ART_UNITS_GROUND) SRDLegendLength(area, SRDMillimeters(), 1.0, &scale);
      const double w = std::fabs(high.x - low.x) * scale, h = std::fabs(high.y - low.y) * scale;
      *width = std::max(*width, w);
      *height = std::max(*height, h);
      // The symbol's box starts at x and lies below (above) y.
      const GDBVertex placed{at.x - low.x * scale, alignOnTop ? at.y - high.y * scale : at.y - low.y * scale, 0};
      MoveShapeTo(layer, *shape, placed);
      return 1;
    }
    case 2: {
      GDBVertex line[2] = {{at.x, at.y, 0}, {at.x + *width, at.y, 0}};
      double left = 0, right = 0;
      if (rst->GetLeftRightLineWidth(key, &left, &right) && (left > 0 || right > 0)) {
        if (area && rst->GetRstUnit().type != ART_UNITS_GROUND) {
          SRDLegendLength(area, SRDMillimeters(), left, &left);
          SRDLegendLength(area, SRDMillimeters(), right, &right);
        }
        line[0].y -= right;
        line[1].y -= right;
        *height = std::max(*height, left + right);
      }
      if (alignOnTop)
        for (GDBVertex& v : line) v.y -= *height;
      *shape = SRDAddGeneratedShape(layer, 2, line, key);
      return *shape >= 0;
    }
    case 4: {
      double w = 0, h = 0;
      SRDLegendTextBox(rst, area, key, "T", 0, &w, &h);
      *width = std::max(*width, w);
      *height = std::max(*height, h);
      const int alignment = GetTextAlignment(rst, key);
      double x = at.x;
      if (alignment == 1)
        x += w / 2;
      else if (alignment == 2)
        x += w;
      else if (alignment != 0 && alignment != 3)
        return 0;
      const GDBVertex placed{x, alignOnTop ? at.y - *height : at.y, 0};
      *shape = SRDAddGeneratedShape(layer, 1, &placed, key);
      if (*shape >= 0) layer->SetShapeText(*shape, "T", 0);
      return *shape >= 0;
    }
    case 3:
    case 5: {
      GDBVertex* ring = CreateRectangle(&at, *width, *height, alignOnTop);
      if (!ring) return 0;
      *shape = SRDAddGeneratedShape(layer, 5, ring, key);
      std::string frameKey;
      if (*shape >= 0 && container && container->DrawsSymbolFrames() &&
          container->GetREPStyleKey(container->GetSymbolFrameKey(), &frameKey) && !frameKey.empty()) {
        if (rst->GetHighestPriorityByKey(frameKey.c_str()) < rst->GetHighestPriorityByKey(key))
          rst->SetHighestPriorityByKey(frameKey.c_str(), rst->GetHighestPriorityByKey(key) + 1);
        if (!rst->FindPartByPrimitive(style, ART_PRIM_LINE, 0))
          *frame = SRDAddGeneratedShape(layer, 5, ring, frameKey.c_str());
      }
      std::free(ring);
      (void)gdb;
      return *shape >= 0;
    }
    default:
      return 0;
  }
}

int SRDLegendItem::CreateObjectShapes(TYRNMapVectorLayer* layer, GDBVertex* position, double width, double* height,
                                      int alignOnTop) {
  SRDSection* section = GetParentSection();
  SRDInfoCont* container = GetInfoCont();
  TYRNMapArea* area = container ? container->GetGenerationArea() : nullptr;
  RSTAbstract* rst = GetStyleTable() ? GetStyleTable() : GetRST();
  if (!section || !container || !area || !rst || !layer || !position || !height) return 0;
  DebugOver(1, "%s::CreateObjectShapes() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  const char* units = section->GetUnits().c_str();
  double w0 = 0, h0 = 0, il = 0, ir = 0, spacing = 0;
  if (!SRDLegendLength(area, units, section->GetSymbolWidth(), &w0) ||
      !SRDLegendLength(area, units, section->GetSymbolHeight(), &h0) ||
      !SRDLegendLength(area, SRDMillimeters(), section->GetTotalIndentLeft(), &il) ||
      !SRDLegendLength(area, SRDMillimeters(), section->GetTotalIndentRight(), &ir) ||
      !SRDLegendLength(area, units, section->GetInterSpacing(), &spacing))
    return 0;
  double length = 12.0, minimum = 1.0, lead = 1.0, tail = 1.0;
  if (SRDDelimeter* delimiter = section->GetDelimiter()) {
    length = delimiter->GetLength();
    minimum = delimiter->GetMinLength();
    lead = delimiter->GetLead();
    tail = delimiter->GetTail();
  }
  double full = section->GetUseDelimiters() ? length + lead + tail : length;
  double least = section->GetUseDelimiters() ? minimum + lead + tail : minimum;
  if (!SRDLegendLength(area, units, full, &full) || !SRDLegendLength(area, units, least, &least)) return 0;

  GDBVertex at = *position;
  if (!alignOnTop) at.y += spacing;
  double available = width - il - ir;
  if (available >= 0)
    at.x += il;
  else
    available = 0;

  double w = w0, h = h0;
  int symbol = -1, frame = -1;
  if (!CreateSymbol(layer, at, rst, GetKey().c_str(), alignOnTop, &w, &h, &symbol, &frame)) return 0;

  const std::string leftKey = section->GetLeftKey();
  const int text = AddTextShape(layer, at, leftKey, "W");
  if (text < 0) return 0;
  double cw = 0, th = 0;
  SRDLegendTextBox(rst, area, leftKey.c_str(), "W", 0, &cw, &th);
  layer->SetShapeText(text, description.c_str(), 0);
  double tw = 0;
  SRDLegendTextBox(rst, area, leftKey.c_str(), description.c_str(), 0, &tw, &th);
  const double before = th;
  double textHeight = th;
  const int symbolLeft = section->GetSymbolLeft() == 0;
  const int descLeft = section->GetAlignDescLeft() != 0;

  auto fit = [&](double room) {
    const double sectionWidth = container->GetTextWidth(section->GetJustifiedKey().c_str());
    std::string key;
    if (std::fabs(sectionWidth - container->LayerToMillimetres(room)) < kTiny)
      key = section->GetJustifiedKey();
    else
      key = MakeFittedTextStyle(room);
    layer->AssignRepCode(text, key.c_str());
    double fw = 0;
    SRDLegendTextBox(rst, area, key.c_str(), description.c_str(), room, &fw, &textHeight);
  };
  auto symbolShift = [&](double dx) {
    ShiftShape(layer, symbol, dx, 1);
    ShiftShape(layer, frame, dx, 1);
  };
  auto symbolDown = [&](double dy) {
    ShiftShape(layer, symbol, -dy, 2);
    ShiftShape(layer, frame, -dy, 2);
  };

  double rowHeight = 0;
  if (w + cw + least > available) {
    // Narrow: the description under the symbol, over the whole width.
    fit(available);
    if (alignOnTop) {
      ShiftShape(layer, text, -(before + h), 2);
    } else {
      symbolDown(-textHeight);
      ShiftShape(layer, text, textHeight - before, 2);
    }
    rowHeight = textHeight + h;
  } else {
    const int adjacent = symbolLeft == descLeft;
    const double d = adjacent ? full - (w - w0) : least;
    const double room = available - w - d;
    int delimiter = -1;
    const bool fits = tw <= room + kTiny;
    if (adjacent && descLeft) {
      if (!fits) fit(room);
      MoveShapeTo(layer, text, GDBVertex{at.x + w + d, at.y, 0});
      if (!CreateDelimiterShapes(layer, GDBVertex{at.x + w, at.y, 0}, d, &delimiter)) return 0;
    } else if (adjacent) {
      if (fits) {
        layer->AssignRepCode(text, section->GetRightKey().c_str());
        MoveShapeTo(layer, text, GDBVertex{at.x + room, at.y, 0});
      } else {
        fit(room);
        MoveShapeTo(layer, text, at);
      }
      if (!CreateDelimiterShapes(layer, GDBVertex{at.x + room, at.y, 0}, d, &delimiter)) return 0;
      symbolShift(available - w);
    } else if (descLeft) {
      int made = 0;
      if (fits) {
        made = CreateDelimiterShapes(layer, GDBVertex{at.x + tw, at.y, 0}, available - w - tw, &delimiter);
      } else {
        fit(room);
        made = CreateDelimiterShapes(layer, GDBVertex{at.x + room, at.y, 0}, d, &delimiter);
      }
      if (!made) return 0;
      symbolShift(available - w);
    } else {
      int made = 0;
      if (fits) {
        layer->AssignRepCode(text, section->GetRightKey().c_str());
        MoveShapeTo(layer, text, GDBVertex{at.x + available, at.y, 0});
        made = CreateDelimiterShapes(layer, GDBVertex{at.x + w, at.y, 0}, available - w - tw, &delimiter);
      } else {
        fit(room);
        MoveShapeTo(layer, text, GDBVertex{at.x + w + d, at.y, 0});
        made = CreateDelimiterShapes(layer, GDBVertex{at.x + w, at.y, 0}, d, &delimiter);
      }
      if (!made) return 0;
    }
    rowHeight = std::max(h, textHeight);
    const double grown = textHeight - before;
    if (alignOnTop) {
      ShiftShape(layer, delimiter, -rowHeight, 2);
      if (std::fabs(rowHeight - h) >= kTiny) symbolDown(textHeight - h);
      ShiftShape(layer, text, -(rowHeight - grown), 2);
    } else {
      ShiftShape(layer, text, grown, 2);
    }
  }
  *height = rowHeight + spacing;
  return 1;
}

int SRDLegendItem::Serialize(PTNSubTree* tree) const {
  if (!SRDRowItem::Serialize(tree, "Srd_Legend_Item_REPCode_Key")) return 0;
  if (!tree) return 1;
  tree->AddChild(new PTNString("Srd_Legend_Item_Description", description.c_str()));
  tree->AddChild(new PTNString("Srd_Legend_Item_Original_Key", originalKey.c_str()));
  return 1;
}

int SRDLegendItem::Deserialize(const PTNSubTree* tree) {
  if (!SRDRowItem::Deserialize(tree, "Srd_Legend_Item_REPCode_Key")) return 0;
  if (HasKey(tree, "Srd_Legend_Item_Description"))
    description = Text(tree->GetChildAsString("Srd_Legend_Item_Description"));
  if (HasKey(tree, "Srd_Legend_Item_Original_Key"))
    originalKey = Text(tree->GetChildAsString("Srd_Legend_Item_Original_Key"));
  SRDInfoCont* container = GetInfoCont();
  TYRNMap* map = container ? container->GetMap() : nullptr;
  if (map && HasKey(tree, "Srd_Legend_Item_RST_Filename") && HasKey(tree, "Srd_Legend_Item_RST_Segment")) {
    const char* file = tree->GetChildAsString("Srd_Legend_Item_RST_Filename");
    const int segment = tree->GetChildAsInteger("Srd_Legend_Item_RST_Segment");
    if (RSTAbstract* found = container->FindMapRST(file, segment)) SetOriginalRST(found);
  }
  return 1;
}

TYRNObject* SRDLegendItem::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* section = dynamic_cast<SRDSection*>(parent);
  auto* item = new SRDLegendItem(parent, name, section ? section->GetInfoCont() : nullptr, nullptr, nullptr);
  if (!item->Deserialize(tree)) {
    item->DestroyNow();
    return nullptr;
  }
  return item;
}
