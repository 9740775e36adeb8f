// Style part references and the per-layer sets of them: filing a key's parts, refreshing their priorities and
// binding them again after a style table change, and the manager that keeps one set per layer.
#include "cv/mapmodel/renderstylemgr.h"

#include <cstdlib>

#include "base/low/vocabulary.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/mapmodel/maplayer.h"

namespace {

// Keeps small records that tie a style key and part index to a live style, grouped in one set per
// layer and table type. The manager files sets under the layer id, and a set files its records
// under the number its key begins with. A request that finds no set or record creates it on the
// way, while counting and rebinding work only on what exists. The records hold plain pointers into
// the layer's table, so a changed table must be followed by a rebind before a record's part is
// read.
TYRNRenderStyleMgr* gManager = nullptr;

// The index of the last slot of the style's part array holding part; the
// index asked for and this one differ only when the array repeats a part.
int LastIndexOf(const ARTStyle_t* style, const ARTPart_t* part) {
  if (!style || !part) return -1;
  // Searching from the end settles repeats: with parts A, B, A, a search for A answers 2, not 0.
  for (int i = style->partCount - 1; i >= 0; --i)
    if (style->parts[i] == part) return i;
  return -1;
}

int PriorityOf(const ARTPart_t* part) { return part ? part->priority : -1; }

int LayerKey(const TYRNMapLayer* layer) { return layer ? layer->GetLayerId() : -1; }

}  // namespace

// ---- StylePartRef ----

StylePartRef::StylePartRef(const char* keyText, ARTStyleList_t* list, ARTStyle_t* styleIn, ARTPart_t* part)
    : partPriority(PriorityOf(part)),
      partIndex(LastIndexOf(styleIn, part)),
      key(IMPCopyText(keyText)),
      styleList(list),
      style(styleIn) {}

// The key text is duplicated because each reference frees its own. The priority is read afresh
// through the style, so a copy of a reference without a style gets -1 even if the original still
// shows its former priority.
StylePartRef::StylePartRef(const StylePartRef& other)
    : partPriority(PriorityOf(other.style ? ARTGetPart(other.style, other.partIndex) : nullptr)),
      partIndex(other.partIndex),
      key(IMPCopyText(other.key)),
      styleList(other.styleList),
      style(other.style) {}

StylePartRef::~StylePartRef() { free(key); }

void StylePartRef::SetStyle(ARTStyle_t* styleIn, int index) {
  style = styleIn;
  partIndex = index;
  // With a style but no part at the index, the priority drops to -1; without a style the last
  // known value stays readable.
  if (style) partPriority = PriorityOf(ARTGetPart(style, index));
}

void StylePartRef::Rebind(ARTStyleList_t* list, ARTStyle_t* styleIn, int index) {
  styleList = list;
  SetStyle(styleIn, index);
}

ARTPart_t* StylePartRef::GetPart() const { return style ? ARTGetPart(style, partIndex) : nullptr; }

// ---- TYRNLayerRenderStyle ----

TYRNLayerRenderStyle::TYRNLayerRenderStyle(TYRNMapLayer* layer, int type)
    : TYRNObject(layer, "TYRNLayerRenderStyle"), rstType(type) {
  mcRegisterTYRNClass("TYRNLayerRenderStyle", "TYRNObject", nullptr);
}

TYRNLayerRenderStyle::~TYRNLayerRenderStyle() {
  ClearPartRefs();
  // A style that goes with its layer must not stay filed in the manager.
  if (gManager) gManager->Forget(this);
}

// The table is asked of the parent layer on every call, so a table the layer has exchanged is
// picked up. Once the set is detached from its layer the answer is null.
RSTAbstract* TYRNLayerRenderStyle::GetRST() const {
  auto* layer = dynamic_cast<TYRNMapLayer*>(GetParent());
  return layer ? layer->GetRST(rstType) : nullptr;
}

StylePartRef* TYRNLayerRenderStyle::FindPartRef(const char* key, int partIndex) const {
  if (!key) return nullptr;
  // The integer code orders the references; the whole key decides, so that
  // "abc" does not take the references of "0".
  auto range = refs.equal_range(atoi(key));
  for (auto it = range.first; it != range.second; ++it)
    if (it->second->GetPartIndex() == partIndex && IMPSameName(it->second->GetKey(), key)) return it->second;
  return nullptr;
}

// A reference already filed is returned as it is, without checking its style against the table.
// The pointer belongs to the set and lives until ClearPartRefs or the set's end.
StylePartRef* TYRNLayerRenderStyle::GetPartRef(const char* key, int partIndex) {
  if (StylePartRef* found = FindPartRef(key, partIndex)) return found;
  if (!key) return nullptr;
  RSTAbstract* rst = GetRST();
  ARTStyle_t* style = rst ? rst->GetStyleByKey(key) : nullptr;
  ARTPart_t* part = style ? ARTGetPart(style, partIndex) : nullptr;
  if (!part) return nullptr;
  auto* ref = new StylePartRef(key, rst->GetREPStyleList(), style, part);
  refs.emplace(atoi(key), ref);
  return ref;
}

void TYRNLayerRenderStyle::AddKeyParts(const char* key) {
  RSTAbstract* rst = GetRST();
  ARTStyle_t* style = rst && key ? rst->GetStyleByKey(key) : nullptr;
  if (!style) return;
  for (int i = 0; i < style->partCount; ++i) GetPartRef(key, i);
}

int TYRNLayerRenderStyle::CountKeyRefs(const char* key) const {
  if (!key) return 0;
  int count = 0;
  for (const auto& entry : refs)
    if (IMPSameName(entry.second->GetKey(), key)) ++count;
  return count;
}

// This reads through the style pointers already held and does not ask the table, so it suits
// changed priorities in styles that still exist. After styles were replaced or freed, RebindAll
// must come first.
int TYRNLayerRenderStyle::RefreshPartPriorities() {
  for (auto& entry : refs) entry.second->SetStyle(entry.second->GetStyle(), entry.second->GetPartIndex());
  return 1;
}

int TYRNLayerRenderStyle::RebindAll() {
  RSTAbstract* rst = GetRST();
  for (auto& entry : refs) {
    StylePartRef* ref = entry.second;
    // The key is the only thing carried over from the old table; list and style are both fetched
    // again. A key without a style leaves its reference filed with index -1, so a search for its
    // former index no longer finds it.
    ARTStyle_t* style = rst && ref->GetKey() ? rst->GetStyleByKey(ref->GetKey()) : nullptr;
    if (style)
      ref->Rebind(rst->GetREPStyleList(), style, ref->GetPartIndex());
    else
      ref->Rebind(nullptr, nullptr, -1);
  }
  return 1;
}

int TYRNLayerRenderStyle::RebindKeyPart(const char* key, int partIndex) {
  RSTAbstract* rst = GetRST();
  ARTStyle_t* style = rst && key ? rst->GetStyleByKey(key) : nullptr;
  // The whole set is walked and the style list pointer is left alone, so this fits a change inside
  // the same table, not a change of table.
  for (auto& entry : refs) {
    StylePartRef* ref = entry.second;
    if (ref->GetPartIndex() != partIndex || !IMPSameName(ref->GetKey(), key)) continue;
    if (style)
      ref->SetStyle(style, partIndex);
    else
      ref->SetStyle(nullptr, -1);
  }
  return 1;
}

int TYRNLayerRenderStyle::ClearPartRefs() {
  for (auto& entry : refs) delete entry.second;
  refs.clear();
  return 1;
}

// ---- TYRNRenderStyleMgr ----

TYRNRenderStyleMgr::TYRNRenderStyleMgr() : TYRNObject(nullptr, "TYRNRenderStyleMgr") {
  mcRegisterTYRNClass("TYRNRenderStyleMgr", "TYRNObject", nullptr);
  // The constructor files the object itself, which is why GetInstance can ignore the result of
  // new.
  gManager = this;
}

TYRNRenderStyleMgr::~TYRNRenderStyleMgr() {
  // Only the filings go. The sets are children of their layers and are not deleted here; with
  // gManager null, their destructors skip Forget.
  styles.clear();
  if (gManager == this) gManager = nullptr;
}

TYRNRenderStyleMgr* TYRNRenderStyleMgr::GetInstance() {
  if (!gManager) new TYRNRenderStyleMgr();
  return gManager;
}

// The search goes by pointer, not by layer id, so it also works for a set that has lost its
// parent. Taking the iterator from erase keeps the loop valid.
void TYRNRenderStyleMgr::Forget(TYRNLayerRenderStyle* style) {
  for (auto it = styles.begin(); it != styles.end();) it = it->second == style ? styles.erase(it) : std::next(it);
}

TYRNLayerRenderStyle* TYRNRenderStyleMgr::FindLayerStyle(int type, TYRNMapLayer* layer) const {
  const int id = LayerKey(layer);
  // An id of -1 stands for no layer or a layer without an id, and nothing is ever filed under it.
  if (id == -1) return nullptr;
  auto range = styles.equal_range(id);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second->GetRSTType() == type) return it->second;
  return nullptr;
}

TYRNLayerRenderStyle* TYRNRenderStyleMgr::GetLayerStyle(int type, TYRNMapLayer* layer) {
  if (TYRNLayerRenderStyle* found = FindLayerStyle(type, layer)) return found;
  if (LayerKey(layer) == -1) return nullptr;
  // The layer becomes the parent; the manager only files the pointer.
  auto* style = new TYRNLayerRenderStyle(layer, type);
  styles.emplace(layer->GetLayerId(), style);
  return style;
}

StylePartRef* TYRNRenderStyleMgr::GetPartRef(int type, TYRNMapLayer* layer, const char* key, int partIndex) {
  // The layer's set is created here even when the key or part then turns out to be missing.
  TYRNLayerRenderStyle* style = GetLayerStyle(type, layer);
  return style ? style->GetPartRef(key, partIndex) : nullptr;
}

int TYRNRenderStyleMgr::CountKeyRefs(int type, TYRNMapLayer* layer, const char* key) const {
  TYRNLayerRenderStyle* style = FindLayerStyle(type, layer);
  return style ? style->CountKeyRefs(key) : 0;
}

int TYRNRenderStyleMgr::ApplyToAll(int type, TYRNMapLayer* layer, int (TYRNLayerRenderStyle::*operation)()) {
  const int id = LayerKey(layer);
  if (id == -1) return 1;
  auto range = styles.equal_range(id);
  // The operation must not add or remove filings, as the loop is standing on them. Its result is
  // dropped.
  for (auto it = range.first; it != range.second; ++it)
    if (it->second->GetRSTType() == type) (it->second->*operation)();
  return 1;
}

int TYRNRenderStyleMgr::RefreshPartPriorities(int type, TYRNMapLayer* layer) {
  return ApplyToAll(type, layer, &TYRNLayerRenderStyle::RefreshPartPriorities);
}

int TYRNRenderStyleMgr::RebindAll(int type, TYRNMapLayer* layer) {
  return ApplyToAll(type, layer, &TYRNLayerRenderStyle::RebindAll);
}

int TYRNRenderStyleMgr::RebindKeyPart(int type, TYRNMapLayer* layer, const char* key, int partIndex) {
  TYRNLayerRenderStyle* style = FindLayerStyle(type, layer);
  if (!style) return 0;
  style->RebindKeyPart(key, partIndex);
  return 1;
}

int TYRNRenderStyleMgr::RemoveLayerStyle(int type, TYRNMapLayer* layer) {
  TYRNLayerRenderStyle* style = FindLayerStyle(type, layer);
  if (!style) return 0;
  // The filing goes before the set does, so no lookup can return a set that is being destroyed.
  // The destructor's own Forget then finds nothing.
  Forget(style);
  style->ChangeParent(nullptr);
  style->DestroyNow();
  return 1;
}
