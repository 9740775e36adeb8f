// The layout element base: its parent checks, reactions, style table and style keys, the generation area and
// layer it makes and watches, generating and regenerating, and storage for the surround or a quick style.
#include "cv/layout/srdobject.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/vector/gdbvertex.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rsttable.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Gives layout elements their common life: an element draws itself as a generated area and layer
// on the map its surround applies to. The parent decides what is possible: a surround supplies
// map, apply area and style table, while a quick style is reached through this replaceable table
// of hooks and has no apply area to draw on. Generate builds area, layer and shapes in that order,
// Degenerate takes them down, and Regenerate does both. Events from the area and the layer come
// back to the element, which adapts to them or destroys itself. Its style keys map fixed virtual
// names to real keys in the style table, and both storage and style copying rely on them.
SRDQuickStyleHooks gQuickStyle{};

// Paper offsets and scale differences below this count as none, and an element scale below it
// counts as not set.
constexpr double kTiny = 1e-9;

int HasKey(const PTNSubTree* tree, const char* key) { return tree && tree->GetChild(key) != nullptr; }

const char* Text(const char* text) { return text ? text : ""; }

}  // namespace

// The hooks are copied, so the caller's structure need not outlive the call; null puts the default
// table back. The code here tests a hook before calling it, so a table may be partly filled.
void SRDSetQuickStyleHooks(const SRDQuickStyleHooks* hooks) { gQuickStyle = hooks ? *hooks : SRDQuickStyleHooks{}; }

// ------------------------------------------------------------ construction

SRDObject::SRDObject(TYRNObject* parent, const char* name) : TYRNFactoryBuilder(parent, name) {
  ValidateParentSetNameRegister(parent, name);
  CommonInit();
}

// Builds an element after another one. The reactions and the quick style's name are taken over as
// they stand, while styles are not shared: SetUpStyles creates new ones for this element and
// copies the source's contents into them.
SRDObject::SRDObject(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* table,
                     TYRNObject* symbols, int createStyles)
    : TYRNFactoryBuilder(parent, name) {
  ValidateParentSetNameRegister(parent, name);
  CommonInit();
  if (source) {
    movedReaction = source->movedReaction;
    resizedReaction = source->resizedReaction;
    rescaledReaction = source->rescaledReaction;
    deletedReaction = source->deletedReaction;
    originalQuickStyle = source->originalQuickStyle;
  }
  SetUpStyles(table, groupName, symbols, source, createStyles);
}

SRDObject::SRDObject(TYRNObject* parent, const char* name, void*, TYRNObject* symbols, SRDStyleMaker maker,
                     int32_t moved, int32_t resized, int32_t rescaled, int32_t deleted)
    : TYRNFactoryBuilder(parent, name) {
  ValidateParentSetNameRegister(parent, name);
  CommonInit();
  movedReaction = moved;
  resizedReaction = resized;
  rescaledReaction = rescaled;
  deletedReaction = deleted;
  // The table has to be in place before the maker runs, because the maker adds its styles to it
  // and fills the element's keys. The symbols are recorded before it as well, since that can
  // create the symbol file whose name the maker is given.
  UseParentsRST();
  if (rst && maker) {
    RecordSymbolSource(symbols);
    rstGroup = maker(rst, &keys, GetParentsSymbolFileName());
  }
}

void SRDObject::CommonInit() {
  UpdateMaster();
  UpdateMap();
}

void SRDObject::ValidateParentSetNameRegister(TYRNObject* parent, const char* name) {
  mcRegisterTYRNClass("SRDObject", "TYRNFactoryBuilder", nullptr);
  DebugOver(1, "%s::ValidateParentSetNameRegister() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  SetName(name);
  // No parent at all is accepted. A parent of the wrong type is reported but does not stop the
  // construction.
  if (!IsValidParent(parent))
    DebugOver(1,
              "The parent type is bad.  Currently, there are only\ntwo valid parent types: SRDSurroud and "
              "SRDQuickStyle.");
}

void SRDObject::SetUpStyles(RSTAbstract* table, const char* groupName, TYRNObject* symbols, SRDObject* source,
                            int createStyles) {
  if (table)
    SetRST(table);
  else
    UseParentsRST();
  // With no table, or when no styles are wanted, the keys stay empty. Otherwise the styles are
  // created first and filled second, as CopyOverAllMyREPStyles pairs the two key lists; if
  // creating fails, nothing is copied.
  if (!rst || !createStyles) return;
  RecordSymbolSource(symbols);
  if (!CreateMultipleDefaultREPStyles(groupName, source)) {
    IMPError(-1, 0, "Could not create the default REPStyle(s) needed for a new %s named <%s>\n", "SRDObject",
             Text(GetNameRef()));
    return;
  }
  if (!CopyOverAllMyREPStyles(source))
    IMPError(-1, 2, "Problem copying REPStyles from %s, %s\n", "SRDObject", Text(GetNameRef()));
}

void SRDObject::RecordSymbolSource(TYRNObject* source) {
  symbolSource = source;
  // A symbol file is made just when the parent has none, which an index of -1 says, and just under
  // a surround.
  if (!source || GetParentsSymbolFileId() != -1) return;
  SRDSurround* surround = GetParentSurround();
  if (!surround) return;
  char* name = surround->MakeSymbolFileName();
  CreateSymbolFileInParent(name);
  // The name is a C allocation handed over by the surround, so it is released with free and not
  // delete.
  std::free(name);
}

// ------------------------------------------------------------------- names

int SRDObject::SetName(const char* wanted, TYRNObject*) {
  // A null or empty name, or the one the element already has, changes nothing, does not mark the
  // element as changed, and gives 0.
  const char* current = GetNameRef();
  if (!wanted || !*wanted || (current && !std::strcmp(current, wanted))) {
    DebugOver(1, "The new desired name is same as old <%s>=<%s>.\nOr the new name was empty.\n", Text(current),
              Text(wanted));
    return 0;
  }
  TYRNObject* parent = GetParent();
  if (parent) {
    // If a sibling already has the name, a number is added: with "Title" taken, "Title (2)" is
    // tried, then "Title (3)". There is one try for each other child of the parent.
    TYRNObject* holder = parent->GetNamedChild(wanted);
    if (holder && holder != this) {
      int counter = 2;
      for (int i = 0; i < parent->GetChildCount(); ++i) {
        if (parent->GetChild(i) == this) continue;
        const std::string candidate = std::string(wanted) + " (" + std::to_string(counter) + ")";
        DebugOver(2, "Trying new name=<%s>\n", candidate.c_str());
        if (!parent->GetNamedChild(candidate.c_str())) {
          TYRNFactoryBuilder::SetName(candidate.c_str(), nullptr);
          SetChanged();
          DebugOver(1, "The new name is=<%s>\n", candidate.c_str());
          return 1;
        }
        ++counter;
      }
      DebugOver(1, "Couldn't find unique name using %s::SetName()\n", GetClassName());
    }
  }
  TYRNFactoryBuilder::SetName(wanted, nullptr);
  SetChanged();
  DebugOver(1, "The new name is=<%s>\n", Text(GetNameRef()));
  // The descriptions of the generated layer and area contain the element's name, so they are built
  // again after it has changed.
  if (auto* layer = dynamic_cast<TYRNBaseLayer*>(generationLayer))
    layer->SetDescription(GetGenerationLayerName().c_str());
  if (generationArea) generationArea->SetDescription(GetGenerationAreaName().c_str());
  return 1;
}

// ------------------------------------------------------------------ parent

int SRDObject::IsParentSurround() const { return GetParent() && GetParent()->IsA("SRDSurround") ? 1 : 0; }

int SRDObject::IsParentQuickStyle() const { return GetParent() && GetParent()->IsA("SRDQuickStyle") ? 1 : 0; }

int SRDObject::IsValidParent(TYRNObject* parent) {
  return !parent || parent->IsA("SRDSurround") || parent->IsA("SRDQuickStyle") ? 1 : 0;
}

TYRNObject* SRDObject::GetValidatedParent() const {
  TYRNObject* parent = GetParent();
  if (!IsParentSurround() && !IsParentQuickStyle())
    IMPError(-1, 0,
             "The Object <%s> of type %s must have a parent that\nis a SRDSurround or a SRDQuickStyle or no parent at "
             "all.\nThis is a fatal programmer error!\n",
             Text(GetNameRef()), GetClassName());
  return parent;
}

SRDSurround* SRDObject::GetParentSurround() const {
  return IsParentSurround() ? dynamic_cast<SRDSurround*>(GetParent()) : nullptr;
}

// Stands in for the derived elements' own previews; reaching it means that a derived class has not
// overridden it.
int SRDObject::UpdatePreview() {
  IMPError(-1, 0,
           "Attempt to call pure virtual method %s::UpdatePreview()\nThis is a fatal programmer error.  Source object "
           "is %s.\n",
           GetClassName(), Text(GetNameRef()));
  return 0;
}

// Takes styles, reactions and name from a quick style's element. With no quick style, or one
// without an element, the reactions go to 0 and the name is cleared. The drawing does not change
// here: the element is marked, and a later Regenerate does the work.
int SRDObject::SetFromQuickStyle(TYRNObject* quickStyle, int sendEvent) {
  SRDObject* element = GetQuickStyleElement(quickStyle);
  if (element) {
    CopyOverAllMyREPStyles(element);
    SetMasterMovedReaction(element->movedReaction);
    SetMasterResizedReaction(element->resizedReaction);
    SetMasterRescaledReaction(element->rescaledReaction);
    SetMasterDeletedReaction(element->deletedReaction);
    // A null quick style yields no element, so it is certain to be present in this branch.
    SetOriginalQuickStyle(quickStyle->GetNameRef());
  } else {
    SetMasterMovedReaction(0);
    SetMasterResizedReaction(0);
    SetMasterRescaledReaction(0);
    SetMasterDeletedReaction(0);
    SetOriginalQuickStyle(nullptr);
  }
  SetNeedsRegeneration();
  SetChanged();
  if (sendEvent) SendEvent(new SRDElementStyleChangedEvent(this));
  return 1;
}

// ------------------------------------------------------ map and reactions

ANCAnchorable* SRDObject::GetParentsMaster() const {
  SRDSurround* surround = GetParentSurround();
  return surround ? surround->GetMaster() : nullptr;
}

TYRNMap* SRDObject::GetParentMap() const {
  SRDSurround* surround = GetParentSurround();
  return surround ? surround->GetApplyAreaMap() : nullptr;
}

// Just a surround has an apply area. Under a quick style, or without a parent, this is null, which
// is what keeps BuildGeneration from drawing there.
TYRNMapArea* SRDObject::GetApplyArea() const {
  SRDSurround* surround = GetParentSurround();
  return surround ? surround->GetApplyArea() : nullptr;
}

// Each setter marks the element as changed just when the value differs, so setting the same
// reaction again does not make it look edited.
#define SRD_REACTION_SETTER(Name, member) \
  void SRDObject::Name(int32_t value) {   \
    if (value == member) return;          \
    member = value;                       \
    SetChanged();                         \
  }
SRD_REACTION_SETTER(SetMasterMovedReaction, movedReaction)
SRD_REACTION_SETTER(SetMasterResizedReaction, resizedReaction)
SRD_REACTION_SETTER(SetMasterRescaledReaction, rescaledReaction)
SRD_REACTION_SETTER(SetMasterDeletedReaction, deletedReaction)
#undef SRD_REACTION_SETTER

// ------------------------------------------------------------- style table

void SRDObject::SetRST(RSTAbstract* table) {
  // Setting the same table again must do nothing, or the destroy callback would be added a second
  // time.
  if (table == rst) return;
  // The old table is let go before the new one is stored. The new one reports its destruction at
  // once, so the element can drop the pointer before the table is gone.
  if (rst) rst->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  rst = table;
  if (rst) rst->AddCallback(WObjectDestroyEvent::Code, RSTEventCB, EvImmediate, this, nullptr);
  SetChanged();
  // A vector layer that is already generated has to draw with the new table too.
  if (auto* layer = dynamic_cast<TYRNMapVectorLayer*>(generationLayer)) layer->SetRST(dynamic_cast<RST*>(rst));
}

void SRDObject::RSTEventCB(XOMEvent* event) {
  if (auto* element = static_cast<SRDObject*>(event->GetTarget())) element->RSTDestroyedCB();
}

// A surround is asked directly and a quick style through its hook; without either, or without the
// hook, there is no table.
RSTAbstract* SRDObject::GetParentsRST() const {
  if (SRDSurround* surround = GetParentSurround()) return surround->GetRST();
  if (IsParentQuickStyle() && gQuickStyle.getRST) return gQuickStyle.getRST(GetParent());
  return nullptr;
}

int SRDObject::GetParentsSymbolFileId() const {
  if (SRDSurround* surround = GetParentSurround()) return surround->GetSymbolFileIndex();
  if (IsParentQuickStyle() && gQuickStyle.getSymbolFileId) return gQuickStyle.getSymbolFileId(GetParent());
  return -1;
}

const char* SRDObject::GetParentsSymbolFileName() const {
  if (SRDSurround* surround = GetParentSurround()) return surround->GetSymbolFileName();
  if (IsParentQuickStyle() && gQuickStyle.getSymbolFileName) return gQuickStyle.getSymbolFileName(GetParent());
  return nullptr;
}

// Files can be added just to a surround. For other parents the name given is ignored and the
// parent's present symbol file, if there is one, is returned.
const char* SRDObject::CreateSymbolFileInParent(const char* fileName) {
  SRDSurround* surround = GetParentSurround();
  if (!surround) return GetParentsSymbolFileName();
  surround->AddSymbolFile(fileName);
  return surround->GetSymbolFileName();
}

// Translates one of the element's fixed style names into the key its own style has in the table;
// the text is meaningful only when 1 is returned.
int SRDObject::GetREPStyleKey(const char* virtualKey, std::string* realKey) const {
  return keys.GetValue(virtualKey, realKey) >= 0 ? 1 : 0;
}

int SRDObject::CreateMultipleDefaultREPStyles(const char* groupName, SRDObject* source) {
  if (!rst || !source) return 0;
  rstGroup = rst->CreateGroup(groupName, -1, 1);
  int all = 1;
  // One style is made for each of the source's names, in the source's order, because
  // CopyOverAllMyREPStyles later pairs both lists by position. A failure on one name gives 0 in
  // the end, but the remaining names are still tried.
  const NameValueList& sourceKeys = source->keys;
  for (int i = 0; i < sourceKeys.GetCount(); ++i) {
    const NameValuePair* pair = sourceKeys.GetAt(i);
    if (!pair || pair->name.empty()) {
      IMPError(-1, 0, "Virtual keys should never be NULL when creating\nnew REPStyles in a %s. Source object is %s\n",
               GetClassName(), Text(GetNameRef()));
      all = 0;
      continue;
    }
    if (!CreateSingleDefaultREPStyle(pair->name.c_str(), rstGroup)) all = 0;
  }
  return all;
}

int SRDObject::CreateSingleDefaultREPStyle(const char* virtualKey, int group) {
  // A name that already has a style is refused, so an element holds one real key for each virtual
  // name.
  if (!rst || !virtualKey || keys.Contains(virtualKey)) return 0;
  const char* realKey = rst->CreateDefaultREPStyle(virtualKey, group, -1, 1);
  if (!realKey) return 0;
  return keys.Add(virtualKey, realKey) >= 0 ? 1 : 0;
}

int SRDObject::DuplicateInto(const char* ownKey, const char* sourceKey, RSTAbstract* source) {
  // Styles kept in the other unit are brought over at the apply area's
  // scale, and this table returns to its own unit afterwards.
  TYRNMapArea* applyArea = GetApplyArea();
  const REPUnits_t ownUnits = rst->GetRstUnit();
  const REPUnits_t theirUnits = source->GetRstUnit();
  // Type and value both have to agree for the units to count as equal. Conversion needs the apply
  // area's scale, so without one the style is duplicated as it stands.
  const int convert = applyArea && (theirUnits.type != ownUnits.type || theirUnits.value != ownUnits.value);
  if (convert) {
    rst->PaperGroundConv(applyArea->GetScale());
    rst->SetRstUnit(theirUnits);
  }
  const int done = rst->DuplicateStyle(source, sourceKey, ownKey, GetParentsSymbolFileName(), 1);
  // This has to mirror the conversion above even when the duplication failed; otherwise the whole
  // table, which other elements can use as well, would stay in the source's unit.
  if (convert) {
    rst->PaperGroundConv(applyArea->GetScale());
    rst->SetRstUnit(ownUnits);
  }
  return done;
}

// Copies the contents of the source's styles into this element's own, which keep their keys. It
// gives 0 at the first pair that fails, and the styles copied before that stay copied.
int SRDObject::CopyOverAllMyREPStyles(SRDObject* source) {
  if (!source || source == this || !rst || !source->rst) return 0;
  // The two lists must match in length and, position by position, in name; styles of a different
  // kind of element are not mixed in.
  if (keys.GetCount() != source->keys.GetCount()) return 0;
  for (int i = 0; i < keys.GetCount(); ++i) {
    const NameValuePair* own = keys.GetAt(i);
    const NameValuePair* theirs = source->keys.GetAt(i);
    if (!own || !theirs || own == theirs || own->name != theirs->name) return 0;
    std::string ownKey = own->value;
    // The key can outlast its style, if that was removed from the table. A new default style is
    // then made in the element's group to receive the copy.
    if (!rst->StyleExists(ownKey.c_str())) {
      const char* made = rst->CreateDefaultREPStyle(own->name.c_str(), rstGroup, -1, 1);
      if (!made) return 0;
      ownKey = made;
    }
    if (!DuplicateInto(ownKey.c_str(), theirs->value.c_str(), source->rst)) return 0;
  }
  return 1;
}

int SRDObject::CopyOverExistingREPStyle(const char* ownKey, const char* sourceKey, RSTAbstract* source) {
  if (!rst || !source || !ownKey || !*ownKey || !sourceKey || !*sourceKey) return 0;
  // The same key in the same table, compared without regard to case, is already its own copy, so
  // this succeeds without marking anything.
  if (source == rst && !strcasecmp(ownKey, sourceKey)) return 1;
  SetNeedsRegeneration();
  SetChanged();
  return DuplicateInto(ownKey, sourceKey, source);
}

int SRDObject::SetREPStyle(const char* virtualKey, const char* styleKey, RSTAbstract* source) {
  if (!rst || !source || !virtualKey || !*virtualKey || !styleKey || !*styleKey) return 0;
  std::string realKey;
  // The virtual name must belong to this element and the style must exist in the source table. The
  // element's real key stays the same: the chosen style's contents are copied over the style that
  // key names.
  if (!GetREPStyleKey(virtualKey, &realKey) || !source->StyleExists(styleKey)) return 0;
  SetChanged();
  SetNeedsRegeneration();
  return CopyOverExistingREPStyle(realKey.c_str(), styleKey, source);
}

// -------------------------------------------------------------- generation

int SRDObject::BuildGeneration() {
  DebugOver(1, "%s::Generate() called on <%s>\n", GetClassName(), Text(GetNameRef()));
  if (IsGenerated()) {
    DebugOver(1, "%s::Generate() called on <%s> but it has alreadybeen generated", GetClassName(), Text(GetNameRef()));
    return 0;
  }
  TYRNMapArea* applyArea = GetApplyArea();
  if (!applyArea || !map) return 0;
  TYRNMapArea* area = CreateGenerationArea();
  if (!area) return 0;
  TYRNMapLayer* layer = CreateGenerationLayer(area);
  if (!layer) {
    // The new area is not yet recorded in the element, so Degenerate could not reach it; it has to
    // be removed from the map and destroyed here.
    map->RemoveArea(area->GetAreaId());
    area->DestroyNow();
    return 0;
  }
  // Area and layer are recorded before the shapes are made, since CreateObjectShapes takes no
  // arguments and finds its target through the element.
  SetGenerationArea(area);
  SetGenerationLayer(layer);
  if (!CreateObjectShapes()) {
    // The generated flag is raised although the shapes failed, because Degenerate destroys layer
    // and area just for a generated element. The failed flag is what lets Regenerate try again
    // later.
    SetGeneratedFlag(1);
    SetGenerationFailed(1);
    Degenerate(1);
    return 0;
  }
  // The flag must be up before the fitting: measuring the layer gives nothing for an element that
  // is not generated.
  SetGeneratedFlag(1);
  FitGenArea2GenLayer();
  return 1;
}

void SRDObject::SendGeneratedEvents() {
  TYRNMapArea* applyArea = GetApplyArea();
  // The surround's event names the apply area and the element and is sent just when both surround
  // and apply area exist. The element's own event follows in either case.
  if (SRDSurround* surround = GetParentSurround(); surround && applyArea) {
    auto* created = new SRDElementCreatedEvent(surround);
    created->AreaId = applyArea->GetAreaId();
    created->Element = this;
    surround->SendEvent(created);
  }
  SendEvent(new SRDElementGeneratedEvent(this));
}

SRDObject* SRDObject::GetQuickStyleElement(TYRNObject* quickStyle) {
  return quickStyle && gQuickStyle.getElement ? gQuickStyle.getElement(quickStyle) : nullptr;
}

int SRDObject::Generate(int sendEvents) {
  if (!BuildGeneration()) return 0;
  // The area gets its place after BuildGeneration has fitted it to the drawing, so the final size
  // is known.
  Reposition(1);
  // The layer is watched just from here on, so the creation of its first shapes is not reported
  // back as an edit.
  AddGenerationLayerCallbacks();
  if (sendEvents) SendGeneratedEvents();
  ClearAllFlags();
  // Generated is set again after the flags have been cleared, as the element now has its drawing.
  SetGeneratedFlag(1);
  SetGenerationFailed(0);
  SetChanged();
  return 1;
}

int SRDObject::Degenerate(int sendEvents) {
  if (IsGenerated()) {
    // The layer lies in the area, so it goes first, while its area still exists.
    DestroyGenerationLayer();
    DestroyGenerationArea();
    SetGeneratedFlag(0);
    if (sendEvents) SendEvent(new SRDElementDegeneratedEvent(this));
    return 1;
  }
  // After a failed generation there is no layer or area left to destroy, and no event is sent; it
  // still counts as success so that a new attempt can follow.
  if (GenerationFailed()) {
    SetGeneratedFlag(0);
    return 1;
  }
  DebugOver(1, "WARNING::Degenerate() called before object was generated.\n");
  return 0;
}

int SRDObject::Regenerate(int sendEvents, int onlyWhenMarked) {
  if (!IsGenerated() && !GenerationFailed()) return 0;
  // When the call depends on marks, a needed regeneration comes before a needed move, since
  // generating also repositions. Without a mark nothing happens and 0 is returned.
  if (onlyWhenMarked) {
    if (NeedsRegeneration()) return Regenerate(sendEvents, 0);
    if (NeedsReposition()) {
      Reposition(1);
      return 1;
    }
    return 0;
  }
  // Visibility is held by the layer, which Degenerate destroys, so it is read beforehand and given
  // to the new layer.
  const int visible = IsVisible();
  // Both steps run without their events; listeners get a single regenerated event at the end, and
  // none if generating failed.
  Degenerate(0);
  Generate(0);
  if (!IsGenerated()) return 0;
  SetVisible(visible);
  ClearNeedsRegeneration();
  if (sendEvents) SendEvent(new SRDElementRegeneratedEvent(this));
  return 1;
}

void SRDObject::SetVisible(int on) {
  if (!IsGenerated() || !generationLayer) return;
  generationLayer->SetDisplayable(on ? 1 : 0);
}

int SRDObject::IsVisible() const {
  // An element without a drawing counts as visible, so one whose generation failed before appears
  // once Regenerate succeeds.
  if (!IsGenerated() || !generationLayer) return 1;
  return generationLayer->IsDisplayable() ? 1 : 0;
}

void SRDObject::SetGenerationLayer(TYRNMapLayer* layer) {
  if (layer == generationLayer) return;
  generationLayer = layer;
  // The layer draws with the element's table. Callbacks are not added here; Generate does that
  // when the shapes are done.
  if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer)) vector->SetRST(dynamic_cast<RST*>(rst));
}

void SRDObject::SetGenerationArea(TYRNMapArea* area) {
  if (area == generationArea) return;
  generationArea = area;
  // A different area means that the present drawing no longer fits, so the element is marked for
  // regeneration.
  SetNeedsRegeneration();
}

TYRNMapArea* SRDObject::CreateGenerationArea() {
  TYRNMapArea* applyArea = GetApplyArea();
  if (!applyArea || !map) return nullptr;
  double paperX = 0, paperY = 0;
  applyArea->GetPaperPosition(&paperX, &paperY);
  ANCRect ground = applyArea->GetGroundRect();
  const char* projection = applyArea->GetProjectionString();
  // On a pixel projection, recognised by its first five letters in any case, the ground
  // rectangle's two y values are swapped for elements that ask for it. Such an area also skips the
  // copying of the projection below.
  const int pixel = TurnsPixelGroundOver() && projection && !strncasecmp(projection, "PIXEL", 5);
  if (pixel) std::swap(ground.y0, ground.y1);
  // The element's own scale wins once it has one. At 0 the apply area's scale is used, so an
  // element on a 1:50000 area starts at 50000.
  const double scale = std::fabs(elementScale) >= kTiny ? elementScale : applyArea->GetScale();
  auto* area = new TYRNMapArea(map, paperX, paperY, 0, 0, ground.x0, ground.y0, ground.x1, ground.y1, scale,
                               GetGenerationAreaName().c_str(), 0);
  map->AdoptArea(area);
  TYRNGeoref* georef = applyArea->GetGeorefRef();
  if (!pixel && georef) {
    ProjInfo_t copy;
    georef->GetProjectionRef(&copy);
    area->SetProjection(&copy);
  }
  // The priority is relative to the apply area's, so the element keeps its place above or below
  // the area it belongs to.
  area->SetPriority(applyArea->GetPriority() + GetGenerationAreaPriorityOffset(), 1);
  area->SetUserVisible(0);
  area->SetGenerationArea(1);
  return area;
}

TYRNMapLayer* SRDObject::CreateGenerationLayer(TYRNMapArea* area) {
  SRDSurround* surround = GetParentSurround();
  // The area must already have been adopted by a map, which CreateGenerationArea does, and only a
  // surround can make the layer.
  if (!area || !area->GetParent() || !surround) return nullptr;
  const std::string name = GetGenerationLayerName();
  TYRNMapLayer* layer = surround->CreateGenerationLayer(area, name.c_str());
  if (!layer) return nullptr;
  layer->EnableUndo(0);
  // The layer points back to its element. DestroyGenerationLayer and DestroyRespond clear that
  // pointer, so that the layer is not left with an element that has let it go.
  layer->SetGeneratingElement(this);
  layer->SetUserVisible(0);
  layer->SetDescription(name.c_str());
  return layer;
}

// An element "Title 1" on an area described as "Sheet" gives "Title 1 area on Sheet"; without an
// apply area it is just "Title 1 area".
std::string SRDObject::GetGenerationAreaName() const {
  std::string name = GetNameString() + " area";
  if (TYRNMapArea* applyArea = GetApplyArea()) name += std::string(" on ") + Text(applyArea->GetDescription());
  return name;
}

std::string SRDObject::GetGenerationLayerName() const {
  std::string name = GetNameString() + " layer";
  if (TYRNMapArea* applyArea = GetApplyArea()) name += std::string(" on ") + Text(applyArea->GetDescription());
  return name;
}

double SRDObject::GetGenerationAreaEnlargementSize() const {
  if (!rst || keys.GetCount() == 0) return 5.0;
  double reach = 0;
  for (int i = 0; i < keys.GetCount(); ++i)
    reach = std::max(reach, rst->GetStylesMaxDistanceFromCentre(keys.GetAt(i)->value.c_str()));
  // The margin follows the style that reaches furthest from its centre. A reach of 20 gives 22 and
  // a reach of 3 gives 8, so the result is never below 5; with no table or no styles it is 5.
  return reach >= 5 ? reach * 1.1 : reach + 5;
}

int SRDObject::FitGenArea2GenLayer() {
  double low[2] = {0, 0}, high[2] = {0, 0};
  if (!generationArea || !generationLayer || !CalcGenLyrRepresentationBBoxPaper(low, high)) return 0;
  // The conversion from ground to paper can turn an axis over, so the corners are sorted before
  // they become the area's extents.
  generationArea->SetPaperExtents(std::min(low[0], high[0]), std::min(low[1], high[1]), std::max(low[0], high[0]),
                                  std::max(low[1], high[1]));
  return 1;
}

ANCRect SRDObject::GetMasterPaperExtents() const { return master ? master->GetPaperRect() : ANCRect{}; }

// Gives the box in the layer's own coordinates as GetExtents reports it;
// CalcGenLyrRepresentationBBoxPaper measures the drawn shapes instead. The outputs are zeroed
// first, so a caller that ignores a 0 still reads a defined box.
int SRDObject::GetGenerationLayerExtents(double* low, double* high) const {
  if (low) low[0] = low[1] = 0;
  if (high) high[0] = high[1] = 0;
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(generationLayer);
  if (!IsGenerated() || !layer || !low || !high) return 0;
  GDBVertex a{}, b{};
  layer->GetExtents(&a, &b);
  low[0] = a.x;
  low[1] = a.y;
  high[0] = b.x;
  high[1] = b.y;
  return 1;
}

int SRDObject::CalcGenLyrRepresentationBBoxPaper(double* low, double* high) {
  if (low) low[0] = low[1] = 0;
  if (high) high[0] = high[1] = 0;
  if (!IsGenerated() || !generationArea || !generationLayer || !low || !high) return 0;
  // The drawn extents: a text or a symbol reaches beyond its vertices.
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(generationLayer);
  GDBVertex a{}, b{};
  if (!layer || !layer->GetShapesExtents(&a, &b)) return 0;
  low[0] = a.x;
  low[1] = a.y;
  high[0] = b.x;
  high[1] = b.y;
  // A derived element can change the box here, still in ground coordinates and before the
  // conversion to paper.
  AdjustRepresentationBBox(low, high);
  // A drawn box may reach outside the generation area (a text hanging off
  // its reference point): the conversion holds there too.
  if (!generationArea->GetGeorefRef()) return 0;
  // The results go into separate arrays, so that a corner is not overwritten while it is still
  // being converted. The corners come back unsorted, which FitGenArea2GenLayer allows for.
  double paperLow[2], paperHigh[2];
  generationArea->GeorefVertexToPaper(low, paperLow);
  generationArea->GeorefVertexToPaper(high, paperHigh);
  low[0] = paperLow[0];
  low[1] = paperLow[1];
  high[0] = paperHigh[0];
  high[1] = paperHigh[1];
  return 1;
}

int SRDObject::MoveGenAreaBy(double dx, double dy) {
  if (!IsGenerated() || !generationArea) return 0;
  // A move counts as none just when both offsets are tiny; 0 across and 2.5 up still moves the
  // area.
  if (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny) return 0;
  // The element stops listening for moves while it moves the area itself; otherwise its own move
  // would come back through AreaEventCB as if someone else had made it.
  generationArea->RemoveCallback(ANCMovedEvent::Code, AreaEventCB, EvAny, this, nullptr);
  generationArea->MoveBy(dx, dy, 1, 1);
  generationArea->AddCallback(ANCMovedEvent::Code, AreaEventCB, EvNormal, this, nullptr);
  return 1;
}

int SRDObject::SetGenerationArea(double scale) {
  // This overload takes a scale, not an area. It works just for elements whose drawing does not
  // depend on the scale, and setting the present scale again gives 0.
  if (!generationArea || !IsScaleIndependent()) return 0;
  if (std::fabs(scale - GetGenerationAreaScale()) < kTiny) return 0;
  // The handler is off during the change, so GenerationAreaRescaledCB does not answer the
  // element's own rescaling; the event below tells listeners instead.
  generationArea->RemoveCallback(ANCRescaledEvent::Code, AreaEventCB, EvAny, this, nullptr);
  generationArea->SetScale(scale, 0);
  generationArea->AddCallback(ANCRescaledEvent::Code, AreaEventCB, EvNormal, this, nullptr);
  SendEvent(new SRDElementRescaledEvent(this));
  return 1;
}

// The area's scale is the current one while there is an area; the stored scale stands in for it
// otherwise.
double SRDObject::GetGenerationAreaScale() const { return generationArea ? generationArea->GetScale() : elementScale; }

void SRDObject::DestroyGenerationLayer() {
  TYRNMapLayer* layer = generationLayer;
  if (!layer) return;
  // The callbacks have to come off before the layer is destroyed. LayerEventCB answers a destroyed
  // layer by destroying the element, which must not happen when the element itself is just
  // clearing its drawing.
  RemoveGenerationLayerCallbacks();
  generationLayer = nullptr;
  layer->SetGeneratingElement(nullptr);
  if (map) map->RemoveLayersOfSource(layer->GetLayerId());
  layer->DestroyNow();
}

void SRDObject::DestroyGenerationArea() {
  TYRNMapArea* area = generationArea;
  if (!area) return;
  // As with the layer, listening ends and the pointer is cleared first, so that destroying the
  // area does not bring AreaEventCB in and take the element along.
  RemoveGenerationAreaCallbacks();
  generationArea = nullptr;
  if (map) map->RemoveArea(area->GetAreaId());
  area->DestroyNow();
}

void SRDObject::AddGenerationAreaCallbacks() {
  if (!generationArea) return;
  generationArea->AddCallback(ANCMovedEvent::Code, AreaEventCB, EvNormal, this, nullptr);
  generationArea->AddCallback(ANCRescaledEvent::Code, AreaEventCB, EvNormal, this, nullptr);
  // Destruction is reported immediately, since the pointer must be dropped while the area is still
  // there. Moves and rescalings can wait for normal delivery.
  generationArea->AddCallback(WObjectDestroyEvent::Code, AreaEventCB, EvImmediate, this, nullptr);
}

void SRDObject::RemoveGenerationAreaCallbacks() {
  if (generationArea) generationArea->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void SRDObject::AddGenerationLayerCallbacks() {
  if (!generationLayer) return;
  generationLayer->AddCallback(WObjectDestroyEvent::Code, LayerEventCB, EvImmediate, this, nullptr);
  // Shape changes are handled after the edit that made them, so that an
  // element that lets its layer go does not do so inside the layer's own
  // call.
  for (int code : {static_cast<int>(VLYRShapeCreatedEvent::Code), static_cast<int>(VLYRShapeDeletedEvent::Code),
                   static_cast<int>(VLYRShapeModifiedEvent::Code)})
    generationLayer->AddCallback(code, LayerEventCB, EvNormal, this, nullptr);
}

void SRDObject::RemoveGenerationLayerCallbacks() {
  if (generationLayer) generationLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

// For a layer that is already being destroyed by others: it is let go without being destroyed a
// second time.
void SRDObject::ForgetGenerationLayer() {
  RemoveGenerationLayerCallbacks();
  generationLayer = nullptr;
}

void SRDObject::ForgetGenerationArea() {
  RemoveGenerationAreaCallbacks();
  generationArea = nullptr;
}

void SRDObject::DestroyLater() {
  // Several events can ask for the end of the same element, such as a number of shape deletions
  // waiting to be delivered; just the first request is passed on.
  if (destroyQueued) return;
  destroyQueued = 1;
  Destroy();
}

void SRDObject::AreaEventCB(XOMEvent* event) {
  auto* element = static_cast<SRDObject*>(event->GetTarget());
  // Events are delivered later in some cases, so one may still arrive from an area the element has
  // since replaced or given up; those are dropped.
  if (!element || event->GetSource() != element->generationArea) return;
  switch (event->GetCode()) {
    case WObjectDestroyEvent::Code:
      // The area is forgotten before the element destroys itself, so that DestroyRespond no longer
      // reaches for it.
      element->ForgetGenerationArea();
      element->DestroyNow();
      break;
    case ANCMovedEvent::Code: {
      auto* moved = static_cast<ANCMovedEvent*>(event);
      element->GenerationAreaMovedCB(moved->DeltaX, moved->DeltaY);
      break;
    }
    case ANCRescaledEvent::Code:
      element->GenerationAreaRescaledCB();
      break;
    default:
      break;
  }
}

void SRDObject::LayerEventCB(XOMEvent* event) {
  auto* element = static_cast<SRDObject*>(event->GetTarget());
  if (!element || event->GetSource() != element->generationLayer) return;
  // Without its layer the element has nothing left to show. The dying layer is forgotten first,
  // then the area, which is still intact, is destroyed, and the element goes last; it must not be
  // used after that, hence the return.
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    element->ForgetGenerationLayer();
    element->DestroyGenerationArea();
    element->DestroyNow();
    return;
  }
  element->GenerationLayerShapeAddedDeletedModifiedCB(event->GetCode());
}

void SRDObject::GenerationLayerShapeAddedDeletedModifiedCB(int code) {
  // Creating or changing shapes needs no answer here. Deleting the last one does: a vector layer
  // without shapes means the user has removed the whole drawing, so the element is taken down and
  // destroyed.
  if (code != VLYRShapeDeletedEvent::Code) return;
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(generationLayer);
  if (!layer || !layer->HasNoShapes()) return;
  Degenerate(1);
  DestroyLater();
}

void SRDObject::GenerationAreaRescaledCB() {
  if (IsScaleIndependent()) {
    // The new scale is kept in the element, so that the next CreateGenerationArea uses it instead
    // of falling back to the apply area's.
    elementScale = generationArea ? generationArea->GetScale() : elementScale;
    AdaptToRescale();
    return;
  }
  // Other elements keep their shapes after a rescaling, so the user is told that the drawing may
  // no longer fit.
  IMPError(-1, 2,
           "The area for the surround element, %s, has\nbeen rescaled.  Your surround object may no\nlonger be "
           "representative (valid).\n",
           Text(GetNameRef()));
}

// ----------------------------------------------------------------- storage

int SRDObject::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  CommonSerialize(tree);
  // What follows the common part depends on the parent. Without a parent of either kind the common
  // part alone is written, and the call still succeeds.
  if (IsParentSurround())
    SRDSurroundSerialize(tree);
  else if (IsParentQuickStyle())
    QuickStyleSerialize(tree);
  else
    DebugOver(1, "During serialization an SRDObject's parent\nmust be a SRDSurround or a SRDQuickStyle\n");
  return 1;
}

int SRDObject::Deserialize(const PTNSubTree* tree) {
  if (!tree || !CommonDeserialize(tree)) return 0;
  // The parent must be set before loading, since it decides how the rest of the tree is read;
  // without one the call fails after the common part has been taken in.
  if (IsParentSurround()) return SRDSurroundDeserialize(tree);
  if (IsParentQuickStyle()) return QuickStyleDeserialize(tree);
  DebugOver(1, "During deserialization an\nSRDObject's parent must be a\nSRDSurround or a SRDQuickStyle\n");
  return 0;
}

int SRDObject::CommonSerialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNInteger("Master_Moved_Reaction", movedReaction));
  tree->AddChild(new PTNInteger("Master_Resized_Reaction", resizedReaction));
  tree->AddChild(new PTNInteger("Master_Rescaled_Reaction", rescaledReaction));
  tree->AddChild(new PTNInteger("Master_Deleted_Reaction", deletedReaction));
  tree->AddChild(new PTNString("Original_Quick_Style", originalQuickStyle.c_str()));
  tree->AddChild(new PTNInteger("RST_Group", rstGroup));
  // The keys are written as one text, name=value pairs with a bar between them, such as
  // "TNSym=K1|TNL=K2". Names must therefore contain neither sign, and values no bar.
  std::string lut;
  for (int i = 0; i < keys.GetCount(); ++i) {
    if (i) lut += "|";
    lut += keys.GetNameAt(i) + "=" + keys.GetValueAt(i);
  }
  tree->AddChild(new PTNString("RST_VirtualRealLut", lut.c_str()));
  if (rst) tree->AddChild(new PTNString("RST_Desc", Text(rst->GetName())));
  return 1;
}

int SRDObject::CommonDeserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  // An entry missing from the tree leaves the member as it was, so a tree that lacks some of them
  // can still be read.
  if (HasKey(tree, "Master_Moved_Reaction")) movedReaction = tree->GetChildAsInteger("Master_Moved_Reaction");
  if (HasKey(tree, "Master_Resized_Reaction")) resizedReaction = tree->GetChildAsInteger("Master_Resized_Reaction");
  if (HasKey(tree, "Master_Rescaled_Reaction")) rescaledReaction = tree->GetChildAsInteger("Master_Rescaled_Reaction");
  if (HasKey(tree, "Master_Deleted_Reaction")) deletedReaction = tree->GetChildAsInteger("Master_Deleted_Reaction");
  if (HasKey(tree, "Original_Quick_Style")) originalQuickStyle = Text(tree->GetChildAsString("Original_Quick_Style"));
  if (HasKey(tree, "RST_Group")) rstGroup = tree->GetChildAsInteger("RST_Group");
  if (HasKey(tree, "RST_VirtualRealLut")) {
    const std::string lut = Text(tree->GetChildAsString("RST_VirtualRealLut"));
    size_t start = 0;
    // Walks from bar to bar. For "A=1|B" the first entry ends at 3 and gives A with value 1; the
    // next starts at 4, runs to the end at 5 and gives B with an empty value; then start is 6 and
    // the loop ends. Empty entries are skipped, and just the first equals sign divides, so a value
    // may contain more.
    while (start < lut.size()) {
      size_t end = lut.find('|', start);
      if (end == std::string::npos) end = lut.size();
      const std::string entry = lut.substr(start, end - start);
      const size_t equals = entry.find('=');
      if (!entry.empty()) {
        const std::string name = equals == std::string::npos ? entry : entry.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : entry.substr(equals + 1);
        keys.Add(name.c_str(), value.c_str());
      }
      start = end + 1;
    }
  }
  return 1;
}

int SRDObject::SRDSurroundSerialize(PTNSubTree* tree) const {
  if (!tree || !map) return 0;
  if (generationArea && generationArea->GetNameRef()) {
    // Area and layer are stored by name, and loading finds them in the map by that name; they are
    // saved with the map and not in this tree.
    tree->AddChild(new PTNString("Gen_Area_Name", generationArea->GetNameRef()));
    tree->AddChild(new PTNString("Gen_Area_Desc", Text(generationArea->GetDescription())));
  }
  if (generationLayer) {
    tree->AddChild(
        new PTNString("Gen_Layer_Type", dynamic_cast<TYRNMapVectorLayer*>(generationLayer) ? "VECTOR" : "IMAGE"));
    tree->AddChild(new PTNString("Gen_Layer_Name", Text(generationLayer->GetNameRef())));
    tree->AddChild(new PTNString("Gen_Layer_Desc", Text(generationLayer->GetDescription())));
  }
  return 1;
}

int SRDObject::SRDSurroundDeserialize(const PTNSubTree* tree) {
  SRDSurround* surround = GetParentSurround();
  if (!tree || !surround) return 0;
  map = surround->GetApplyAreaMap();
  if (!map) return 0;
  if (!HasKey(tree, "Gen_Area_Id") && !HasKey(tree, "Gen_Area_Name")) return 0;
  // The name is preferred. A tree holding just a number gets the name built from it, so 12 looks
  // for "MapArea_12".
  const std::string areaName = HasKey(tree, "Gen_Area_Name")
                                   ? std::string(Text(tree->GetChildAsString("Gen_Area_Name")))
                                   : "MapArea_" + std::to_string(tree->GetChildAsInteger("Gen_Area_Id"));
  TYRNMapArea* area = map->FindAreaByName(areaName.c_str());
  if (!area) {
    const std::string name = NLSLookup(Text(GetNameRef()));
    PostMessageF(NLSLookup("@NoGenAreaError:Error when loading %s:\nThe Area needed for the %s could not be found."),
                 name.c_str(), name.c_str());
    return 0;
  }
  generationArea = area;
  // If the surround could not be completed, the element cannot be restored either, and its area is
  // removed so that it does not stay in the map without an owner.
  if (!surround->IsComplete()) {
    map->RemoveArea(area->GetAreaId());
    area->DestroyNow();
    generationArea = nullptr;
    return 0;
  }
  area->SetGenerationArea(1);
  AddGenerationAreaCallbacks();

  TYRNMapLayer* layer = nullptr;
  const int hasType = HasKey(tree, "Gen_Layer_Type");
  const std::string type = hasType ? Text(tree->GetChildAsString("Gen_Layer_Type")) : "VECTOR";
  const int vectorType = !strcasecmp(type.c_str(), "VECTOR");
  const int imageType = !strcasecmp(type.c_str(), "IMAGE");
  // The layer is looked for by its exact name among the area's own children, so a layer of the
  // same name in another area is not picked up.
  if (hasType && HasKey(tree, "Gen_Layer_Name") && (vectorType || imageType)) {
    const char* layerName = tree->GetChildAsString("Gen_Layer_Name");
    for (int i = 0; i < area->GetChildCount() && !layer; ++i) {
      auto* candidate = dynamic_cast<TYRNMapLayer*>(area->GetChild(i));
      if (candidate && candidate->GetNameRef() && layerName && !std::strcmp(candidate->GetNameRef(), layerName))
        layer = candidate;
    }
  }
  // Without a match by name, the number is tried over the whole map: 7 looks for "LayerVector_7"
  // or "LayerImage_7". A tree without a layer type counts as vector here.
  if (!layer && HasKey(tree, "Gen_Layer_Id") && (vectorType || imageType)) {
    const std::string name = std::string(vectorType ? "LayerVector_" : "LayerImage_") +
                             std::to_string(tree->GetChildAsInteger("Gen_Layer_Id"));
    layer = map->FindLayerByName(name.c_str());
  }
  if (!layer) {
    const std::string name = NLSLookup(Text(GetNameRef()));
    PostMessageF(NLSLookup("@NoGenLyrError:Error when loading %s:\nThe layer needed for the %s could not be found."),
                 name.c_str(), name.c_str());
    RemoveGenerationAreaCallbacks();
    return 0;
  }
  generationLayer = layer;
  layer->SetGeneratingElement(this);
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  // The surround takes its layer file from the first vector layer that loads while it has none;
  // later elements leave it alone.
  if (vector && surround->GetLayerFileId() == -1) surround->SetLayerFileId(layer->GetFileId());
  AddGenerationLayerCallbacks();
  // The drawing came from the map and was not built by Generate, so the flag is set by hand;
  // without it Degenerate and Regenerate would treat the element as not drawn.
  SetGeneratedFlag(1);
  area->SetUserVisible(0);
  layer->SetUserVisible(0);
  RST* layerRST = nullptr;
  if (vector) {
    vector->SetUseDefaultRST(0);
    layerRST = vector->GetIndirectRST();
  }
  if (layerRST) {
    RSTAbstract* surroundRST = surround->GetRST();
    // If the layer has a table and the surround has a different one, the surround's wins, so that
    // its elements share it. The layer's own is used when the surround has none or has the same,
    // and a layer without a table takes the parent's.
    if (surroundRST && surroundRST != layerRST) {
      SetRST(surroundRST);
    } else {
      SetRST(layerRST);
    }
  } else {
    UseParentsRST();
  }
  // The surround gets the element just after area, layer and table are all in place, so a failed
  // load does not leave an incomplete element in its list.
  surround->AddSurroundElement(this);
  return 1;
}

// Nothing is added to the tree here; the result just tells whether the element could be stored as
// part of a quick style, which needs a table and a quick style parent.
int SRDObject::QuickStyleSerialize(PTNSubTree* tree) const { return tree && rst && IsParentQuickStyle() ? 1 : 0; }

int SRDObject::QuickStyleDeserialize(const PTNSubTree* tree) {
  if (!tree || !IsParentQuickStyle()) return 0;
  // The quick style takes the element in through its hook before the table is fetched from that
  // same parent.
  if (gQuickStyle.adoptElement) gQuickStyle.adoptElement(GetParent(), this);
  UseParentsRST();
  return 1;
}

// ------------------------------------------------------------- destruction

void SRDObject::DestroyRespond() {
  if (ownsResource) ReleaseOwnedResource();
  if (rst) {
    rst->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    // An element that still has its drawing leaves its styles behind, because the layer goes on
    // drawing with them. Just an undrawn element takes its style group out of the table.
    if (!IsGenerated() && rstGroup >= 0) rst->DeleteGroup(rstGroup, 1);
    rst = nullptr;
  }
  if (generationArea) {
    // Area and layer are let go, not destroyed, so the drawing can outlive this object. Without
    // removing the callbacks, a later event from them would reach an element that no longer
    // exists.
    RemoveGenerationAreaCallbacks();
    generationArea = nullptr;
  }
  if (generationLayer) {
    RemoveGenerationLayerCallbacks();
    generationLayer->SetGeneratingElement(nullptr);
    generationLayer = nullptr;
  }
  master = nullptr;
  map = nullptr;
  // The base class comes last, when the element no longer listens to or points at the table, area,
  // layer, master or map.
  TYRNFactoryBuilder::DestroyRespond();
}
