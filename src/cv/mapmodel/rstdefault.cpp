// The default table's construction, per-kind colours, visibility bits and part-size records, its answers to shape
// queries, and saving it as style and part objects.
#include "cv/mapmodel/rstdefault.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rstevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/rstmgr.h"

namespace {

// Null until RSTSetDefaultLayerHooks is called. GetShapeGeometryKind then answers 0, and
// GetUsedKeys skips its test of who draws the shape.
const RSTDefaultLayerHooks* gLayerHooks = nullptr;

// These three arrays share one index, the style id: 0 points, 1 lines, 2 polygons. The visibility
// keys are used both by Serialize and by CreateFromTree, so changing their text means stored
// settings are no longer found.
const char* const kStyleNames[3] = {"Default-Point", "Default-Line", "Default-Polygon"};
const char* const kColourNames[3] = {"Point-Color", "Line-Color", "Area-Color"};
const char* const kVisibilityKeys[3] = {"Point-Visibility", "Line-Visibility", "Area-Visibility"};

// The last key answered, for all default tables: the kind asked and its
// text.
int gCachedKind = -1;
// GetShapeKey hands out a pointer to this buffer, so a key it returned may change its text on the
// next call, even one made on another table. Callers that keep a key need their own copy.
char gCachedKey[16];

void LinkStandardSymbolFiles(RSTAbstract* table) {
  for (const char* name : {"terravane.sym", "hatches.sym"}) {
    HeapText path(IMPFindFile("etc", name));
    if (path) table->LinkSymbolDataSet(path.get());
  }
}

}  // namespace

// The pointer itself is stored, not a copy of the structure, so the hooks must stay alive as long
// as default tables may ask them.
void RSTSetDefaultLayerHooks(const RSTDefaultLayerHooks* hooks) { gLayerHooks = hooks; }

// The result is one more than the id of the style that draws the kind, because 0 is kept for no
// geometry. Type 4, for example, gives kind 3, which StyleOfKind turns into style id 2.
int RSTGeometryKindOfType(int type) {
  switch (type) {
    case 1:
    case 6:
      return 2;
    case 2:
    case 4:
      return 3;
    case 3:
    case 5:
      return 1;
    default:
      return 0;
  }
}

// ---- construction ----

RSTDefault::RSTDefault(TYRNObject* owner, const char* name) : RST(1, "DefaultRST", 8) { Common(owner, name); }

// Size records are duplicated because each table deletes its own in the destructor. Colours are
// not taken over: the new table starts with none until SetColours is called on it.
RSTDefault::RSTDefault(TYRNObject* owner, const char* name, RSTDefault* source) : RST(source) {
  Common(owner, name);
  if (!source) return;
  for (int i = 0; i < 3; ++i)
    if (source->sizes[i]) sizes[i] = new SizeRecord(*source->sizes[i]);
  visibility = source->visibility;
}

// Work shared by both constructors. Symbol files are linked only when the base constructor has
// left the table with a style list.
void RSTDefault::Common(TYRNObject* owner, const char* name) {
  mcRegisterTYRNClass("RSTDefault", "RST", CreateFromTree);
  ::Debug("++++++++ RSTDefault::Constructor(%p)\n", static_cast<void*>(this));
  TYRNObject::SetName(name);
  ChangeParent(owner);
  if (mpStyleList) LinkStandardSymbolFiles(this);
}

RSTDefault::~RSTDefault() {
  ::Debug("++++++++ RSTDefault::Destructor(%p)\n", static_cast<void*>(this));
  // The pointer is cleared and the callback removed before the colour is destroyed, so that
  // ColourDestroyedCB is not called back into a table that is itself being torn down.
  for (int i = 0; i < 3; ++i) {
    delete sizes[i];
    sizes[i] = nullptr;
    if (TYRNColor* colour = colours[i]) {
      colours[i] = nullptr;
      colour->RemoveCallback(WObjectDestroyEvent::Code, ColourDestroyedCB, EvAny, this, nullptr);
      colour->DestroyNow();
    }
  }
}

// Restores the visibility bits only. The styles come back later from the RSTRepCode children, in
// PostDeserializeChildren.
TYRNObject* RSTDefault::CreateFromTree(TYRNObject* owner, const char* name, PTNSubTree* tree) {
  RSTDefault* table = RSTMgr::NewDefaultRST(owner, name, nullptr, nullptr, nullptr);
  if (!table) return nullptr;
  // One plain call per kind: the bounds check of the sanitized build
  // misjudges a loop over an array of member pointers here.
  auto visible = [tree](int kind, int* flag) {
    // A key missing from the tree leaves the flag untouched and skips the setter, so that kind
    // keeps the bit the new table was made with.
    if (!tree || !tree->GetChild(kVisibilityKeys[kind])) return false;
    *flag = tree->GetChildAsBool(kVisibilityKeys[kind]);
    return true;
  };
  int flag = 1;
  if (visible(0, &flag)) table->SetPointVisible(flag);
  if (visible(1, &flag)) table->SetLineVisible(flag);
  if (visible(2, &flag)) table->SetAreaVisible(flag);
  // Cleared after the setters, so that a table just read does not count as modified.
  // GetMaxPartSize also looks at this flag to decide whether to measure again.
  table->SetModifiedFlag(0);
  return table;
}

// ---- colours ----

void RSTDefault::ColourDestroyedCB(XOMEvent* event) {
  // The target is the table that SetColours passed when it added the callback. Clearing the
  // matching slot keeps GetColour and the destructor from using a colour that someone else has
  // destroyed.
  auto* table = static_cast<RSTDefault*>(static_cast<TYRNObject*>(event->GetTarget()));
  for (TYRNColor*& colour : table->colours)
    if (colour == static_cast<TYRNObject*>(event->GetSource())) colour = nullptr;
}

// A null argument leaves that kind's colour as it was. A colour object is made on first use and
// later overwritten in place, so pointers from GetColour stay good across calls. The value is then
// also written to part 0 of the kind's style, if the table has that style.
void RSTDefault::SetColours(const TYRNColor* point, const TYRNColor* line, const TYRNColor* area) {
  const TYRNColor* given[3] = {point, line, area};
  for (int i = 0; i < 3; ++i) {
    if (!given[i]) continue;
    if (!colours[i]) {
      colours[i] = new TYRNColor(nullptr, kColourNames[i]);
      colours[i]->AddCallback(WObjectDestroyEvent::Code, ColourDestroyedCB, EvImmediate, this, nullptr);
    }
    *colours[i] = *given[i];
    ARTStyle_t* style = GetStyleById(i);
    if (!style) continue;
    OMXColor2_t value;
    colours[i]->ConvertToOMXColor2(&value);
    ARTSetStyleParam(style, 0, ART_PARAM_COLOR, ART_TYPE_COLOR, ARTValue_t::Ptr(&value));
  }
}

TYRNColor* RSTDefault::GetColour(int repCode) const { return repCode >= 0 && repCode < 3 ? colours[repCode] : nullptr; }

// ---- visibility ----

int RSTDefault::IsKeyVisible(const char* key) const {
  // The number is read with atoi, so text that does not start with a number counts as 0 and is
  // answered as points. A null key or another number asks about the whole table: it is visible
  // only when all three bits are set, so visibility 5, with lines off, gives 0.
  if (key) {
    switch (std::atoi(key)) {
      case 0:
        return IsPointVisible();
      case 1:
        return IsLineVisible();
      case 2:
        return IsAreaVisible();
      default:
        break;
    }
  }
  return (visibility & 7) == 7;
}

// Flips the bit only when the wanted state differs from the present one, so the event goes out for
// real changes alone. With visibility 7, clearing bit 2 gives 5 and one event; clearing it again
// does nothing.
void RSTDefault::SetBit(int bit, int flag) {
  if (((visibility & bit) != 0) == (flag != 0)) return;
  visibility ^= bit;
  SendEvent(new RSTVisibilityChangedEvent());
}

// Without a key the flag goes to the three kinds in turn, which can send up to three events.
// Unlike IsKeyVisible, the key must match the whole text, and an unknown key is ignored.
void RSTDefault::SetKeyVisible(int flag, const char* key) {
  if (!key) {
    SetPointVisible(flag);
    SetLineVisible(flag);
    SetAreaVisible(flag);
  } else if (strcasecmp(key, "0") == 0) {
    SetPointVisible(flag);
  } else if (strcasecmp(key, "1") == 0) {
    SetLineVisible(flag);
  } else if (strcasecmp(key, "2") == 0) {
    SetAreaVisible(flag);
  }
}

// ---- sizes ----

const RSTDefault::SizeRecord* RSTDefault::GetSizeRecord(int repCode) const {
  return repCode >= 0 && repCode < 3 ? sizes[repCode] : nullptr;
}

void RSTDefault::DeleteSizeRecord(int repCode) {
  if (repCode < 0 || repCode > 2) return;
  delete sizes[repCode];
  sizes[repCode] = nullptr;
}

// Raises the stored maxima and does not lower them, so repeated calls on an unchanged style are
// harmless. When parts may have shrunk or gone, DeleteSizeRecord has to come first, as Rebuild
// does. Parts of 4 by 2 and 3 by 5 give a record of 4 by 5, which need not be the size of one real
// part.
void RSTDefault::UpdateSizeRecord(int repCode) {
  if (repCode < 0 || repCode > 2) return;
  ARTStyle_t* style = GetStyleById(repCode);
  if (!style) return;
  // A text part has no size of its own here: such styles keep no record.
  for (int i = 0; i < style->partCount; ++i) {
    // The parts are tested in a pass of their own before the measuring starts, so a style with one
    // unsuitable part does not leave a half-built record.
    const int type = ARTGetPrimType(style->parts[i] ? style->parts[i]->primitive : -1);
    if (type != 1 && type != 2 && type != 3 && type != 5) return;
  }
  for (int i = 0; i < style->partCount; ++i) {
    double width = 0, height = 0;
    GetMaxWidthHeigth(style->parts[i], &width, &height);
    if (!sizes[repCode]) sizes[repCode] = new SizeRecord{0, 0};
    if (width > sizes[repCode]->maxWidth) sizes[repCode]->maxWidth = width;
    if (height > sizes[repCode]->maxHeight) sizes[repCode]->maxHeight = height;
  }
}

// The kind here is a style id from 0 to 2, not a geometry kind from 1 to 3. It returns 0 and
// leaves the outputs untouched when there is no record; either output pointer may be null.
int RSTDefault::GetMaxPartSize(int kind, double* width, double* height) {
  if (kind < 0 || kind > 2) return 0;
  if (IsModified()) UpdateSizeRecord(kind);
  if (!sizes[kind]) return 0;
  if (width) *width = sizes[kind]->maxWidth;
  if (height) *height = sizes[kind]->maxHeight;
  return 1;
}

int RSTDefault::GetDefaultIndexByName(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < 3; ++i)
    if (strcasecmp(name, kStyleNames[i]) == 0) return i;
  return -1;
}

// ---- shape queries ----

int RSTDefault::GetShapeGeometryKind(GDBLayer_t*, int shapeId) {
  // The table hangs two levels below its vector layer, and the hook wants that layer object. The
  // data layer argument is not used.
  TYRNObject* owner = GetParent() ? GetParent()->GetParent() : nullptr;
  if (!owner || !gLayerHooks || !gLayerHooks->shapeGeometryKind) return 0;
  return gLayerHooks->shapeGeometryKind(owner, shapeId);
}

// Common lookup behind the shape queries. Kind 0 means the caller does not know it, so the shape
// is asked; a kind still outside 1 to 3 gives no style. The ids are one lower than the kinds, so
// kind 2 finds style 1.
ARTStyle_t* RSTDefault::StyleOfKind(GDBLayer_t* layer, int shapeId, int geometryKind) {
  if (geometryKind == 0) geometryKind = GetShapeGeometryKind(layer, shapeId);
  return geometryKind >= 1 && geometryKind <= 3 ? GetStyleById(geometryKind - 1) : nullptr;
}

ARTStyle_t* RSTDefault::GetShapeStyle(GDBLayer_t* layer, int shapeId, int, int geometryKind) {
  return StyleOfKind(layer, shapeId, geometryKind);
}

ARTPart_t* RSTDefault::GetShapePart(GDBLayer_t* layer, int shapeId, int partIndex, int geometryKind) {
  ARTStyle_t* style = StyleOfKind(layer, shapeId, geometryKind);
  return style ? ARTGetPart(style, partIndex) : nullptr;
}

int RSTDefault::GetShapeREPCode(GDBLayer_t* layer, int shapeId, int geometryKind) {
  ARTStyle_t* style = StyleOfKind(layer, shapeId, geometryKind);
  return style ? style->id : -1;
}

const char* RSTDefault::GetShapeKey(GDBLayer_t* layer, int shapeId, int geometryKind) {
  // An answer for the same known kind needs no style lookup. The cache is shared by the tables,
  // which works because a kind leads to the same style id in each of them.
  if (geometryKind != 0 && geometryKind == gCachedKind) return gCachedKey;
  ARTStyle_t* style = StyleOfKind(layer, shapeId, geometryKind);
  if (!style) return nullptr;
  std::snprintf(gCachedKey, sizeof gCachedKey, "%d", style->id);
  // Only an asked kind may be cached: kind 0 depends on the shape.
  gCachedKind = geometryKind != 0 ? geometryKind : -1;
  return gCachedKey;
}

// Collects the keys of the kinds that the layer really draws with a default table. Without an
// owning layer or data layer the result is null, as it is when no shape qualifies.
StringList RSTDefault::GetUsedKeys(GDBLayer_t* layer) {
  TYRNObject* owner = GetParent() ? GetParent()->GetParent() : nullptr;
  if (!owner || !layer) return nullptr;
  int counts[3] = {0, 0, 0};
  GDBGetNumOfShapesByType(layer, &counts[0], &counts[1], &counts[2]);
  // The number of kinds present is the most keys that can be found, so the walk can stop early.
  // With points and polygons but no lines the target is 2, and the rest of the shapes is not
  // visited once both keys are in. If the counts say nothing, 3 is used.
  int target = (counts[0] != 0) + (counts[1] != 0) + (counts[2] != 0);
  if (target == 0) target = 3;
  StringList keys = nullptr;
  int added = 0;
  for (int id = GDBGetFirst(layer); id != -1 && added < target; id = GDBGetNext(layer, id)) {
    if (gLayerHooks && gLayerHooks->shapeUsesDefault && !gLayerHooks->shapeUsesDefault(owner, id)) continue;
    const int kind = RSTGeometryKindOfType(GDBGetShapeType(layer, id));
    if (!kind) continue;
    const char* key = GetShapeKey(layer, id, kind);
    if (!key || !*key || IsInStringList(keys, key)) continue;
    keys = AddStringToList(keys, key);
    ++added;
  }
  return keys;
}

ARTPrimType RSTDefault::GetPrimitiveType(ARTStyle_t* style, int partIndex) {
  if (!style) return static_cast<ARTPrimType>(0);
  // Part index -1 asks about the style as a whole. Lines and polygons are then answered from the
  // id alone, whatever their parts are, while points go to the base class.
  if (partIndex == -1) {
    switch (style->id) {
      case 0:
        return RSTAbstract::GetPrimitiveType(style, -1);
      case 1:
        return ART_PRIM_LINE;
      case 2:
        return ART_PRIM_POLYGON;
      default:
        return static_cast<ARTPrimType>(0);
    }
  }
  ARTPart_t* part = ARTGetPart(style, partIndex);
  return part ? static_cast<ARTPrimType>(ARTGetPrimType(part->primitive)) : static_cast<ARTPrimType>(0);
}

// ---- serialization ----

int RSTDefault::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  const int bits[3] = {IsPointVisible(), IsLineVisible(), IsAreaVisible()};
  for (int i = 0; i < 3; ++i) tree->AddChild(new PTNBool(kVisibilityKeys[i], bits[i]));
  return 1;
}

void RSTDefault::PostSerializeChildren(PTNSubTree* node) const {
  // The style objects are made for the write and go with it; a style
  // missing from the table is made on the way, so that every written
  // table holds all three.
  auto* self = const_cast<RSTDefault*>(this);
  // Making the RSTRepCode is what fills in a missing style: its constructor calls
  // CreateDefaultPart, which ends in Rebuild and adds the style to the table. Writing can
  // therefore change the table, hence the const_cast.
  for (int i = 0; i < 3; ++i) {
    auto* repCode = new RSTRepCode(self, kStyleNames[i], i);
    if (PTNSubTree* child = repCode->SerializeTree()) node->AddChild(child);
    repCode->DestroyNow();
  }
}

void RSTDefault::PostDeserializeChildren(const PTNSubTree*) {
  // The children have been read by now, so their parts can be turned into styles. They are
  // destroyed only after the loop, since destroying them inside it would shift the indexes.
  for (int i = 0; i < GetChildCount(); ++i)
    if (GetChild(i)->IsA("RSTRepCode")) static_cast<RSTRepCode*>(GetChild(i))->Rebuild();
  DestroyChildren();
}

// The guard against source being this table matters: the loop deletes a size record before it
// reads the source's. Colours are left as they are.
void RSTDefault::RefreshFrom(RSTDefault* source) {
  if (!source || source == this) return;
  if (source->mpStyleList) ReplaceStyleList(source->mpStyleList);
  visibility = source->visibility;
  for (int i = 0; i < 3; ++i) {
    delete sizes[i];
    sizes[i] = source->sizes[i] ? new SizeRecord(*source->sizes[i]) : nullptr;
  }
}

// ---- RSTRepCode ----

namespace {

TYRNObject* CreateRepCodeFromTree(TYRNObject* owner, const char* name, PTNSubTree* tree) {
  return RSTRepCode::CreateFromTree(owner, name, tree);
}

}  // namespace

RSTRepCode::RSTRepCode(TYRNObject* owner, const char* name) : TYRNObject(owner, name) {
  mcRegisterTYRNClass("RSTRepCode", "TYRNObject", CreateRepCodeFromTree);
}

// When the style already has parts, objects are made for them and the table is not touched. Only a
// style that yields no part object gets a default part and is rebuilt.
RSTRepCode::RSTRepCode(TYRNObject* owner, const char* name, int code) : RSTRepCode(owner, name) {
  repCode = code;
  BuildPartObjects();
  if (GetChildCount() == 0) CreateDefaultPart();
}

TYRNObject* RSTRepCode::CreateFromTree(TYRNObject* owner, const char* name, PTNSubTree* tree) {
  // A node without a code cannot be tied to a style, so no object is made. The style itself is
  // left for Rebuild, after the part children have been read.
  if (!tree || !tree->GetChild("REPCode")) return nullptr;
  auto* object = new RSTRepCode(owner, name);
  object->repCode = tree->GetChildAsInteger("REPCode");
  return object;
}

int RSTRepCode::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  tree->AddChild(new PTNInteger("REPCode", repCode));
  return 1;
}

RSTDefault* RSTRepCode::GetTable() const {
  TYRNObject* owner = GetParent();
  return owner && owner->IsA("RSTDefault") ? static_cast<RSTDefault*>(owner) : nullptr;
}

// Finds the style once and keeps it. If the table has none under the code, one is created with a
// group of its own; the id is set again afterwards so that it equals the code, on which Rebuild's
// lookup relies.
ARTStyle_t* RSTRepCode::GetStyle() {
  if (style) return style;
  RSTDefault* table = GetTable();
  if (!table) return nullptr;
  style = table->GetStyleById(repCode);
  if (style) {
    ::Debug("<<<<< Style %p Already exits in RST %p >>>>>\n", static_cast<void*>(style), static_cast<void*>(table));
    return style;
  }
  const int group = table->CreateGroup("RSTRepCode", repCode, 0);
  style = table->CreateStyle(repCode, GetNameRef(), group);
  if (style) style->id = repCode;
  return style;
}

void RSTRepCode::BuildPartObjects() {
  ARTStyle_t* own = GetStyle();
  if (!own) return;
  for (int i = 0; i < own->partCount; ++i) {
    RSTPart* object = RSTPart::ForARTPart(this, own, own->parts[i]);
    if (!object) continue;
    const OMXColor2_t* colour = nullptr;
    int32_t packed = 0;
    const int type = ARTGetParamType(ART_PARAM_COLOR);
    if (type == ART_TYPE_COLOR) {
      if (ARTGetPartParam(own->parts[i], ART_PARAM_COLOR, &colour) != 0) colour = nullptr;
    } else if (ARTGetPartParam(own->parts[i], ART_PARAM_INTCOLOR, &packed) == 0) {
      // Static because colour still points here after this block has ended. It is cleared first,
      // as it may hold the previous part's value. A packed 0xFF8000 becomes the bytes 255, 128 and
      // 0.
      static OMXColor2_t unpacked;
      std::memset(&unpacked, 0, sizeof unpacked);
      unpacked.c.byte[0] = static_cast<uint8_t>(packed >> 16);
      unpacked.c.byte[1] = static_cast<uint8_t>(packed >> 8);
      unpacked.c.byte[2] = static_cast<uint8_t>(packed);
      colour = &unpacked;
    }
    if (colour) {
      TYRNColor styleColour(nullptr, "StyleColor", *colour);
      object->SetColour(&styleColour);
    }
  }
}

void RSTRepCode::CreateDefaultPart() {
  RSTDefault* table = GetTable();
  RSTPart* object = nullptr;
  TYRNColor* colour = nullptr;
  switch (repCode) {
    case 0:
      object = RSTPart::Make("RSTPointSymbolPart", this, "Point - Symbol", 0);
      colour = table ? table->GetColour(0) : nullptr;
      break;
    case 1:
      object = RSTPart::Make("RSTComplexLinePart", this, "Line - Solid", 0);
      break;
    case 2:
      object = RSTPart::Make("RSTComplexLinePart", this, "Polygon - Fill", 0);
      colour = table ? table->GetColour(2) : nullptr;
      break;
    default:
      break;
  }
  if (object && colour) object->SetColour(colour);
  Rebuild();
}

// Brings the table's style in line with the part objects. The size record is dropped first because
// UpdateSizeRecord at the end can only enlarge one.
void RSTRepCode::Rebuild() {
  RSTDefault* table = GetTable();
  if (!table) return;
  table->DeleteSizeRecord(repCode);
  ARTStyle_t* own = GetStyle();
  if (!own) return;
  // A style found in the table is there already; adding it again would
  // give it a new id.
  if (table->GetStyleById(repCode) != own) {
    char key[16];
    std::snprintf(key, sizeof key, "%d", repCode);
    // On refusal the style still belongs to this object, so it is destroyed and the pointer
    // cleared; a later GetStyle then starts afresh.
    if (table->AddStyle(own, key, 1) < 0) {
      ARTDestroyStyle(own);
      style = nullptr;
      return;
    }
  }
  for (int i = 0; i < GetChildCount(); ++i) {
    if (!GetChild(i)->IsA("RSTPart")) continue;
    ARTPart_t* part = static_cast<RSTPart*>(GetChild(i))->GetARTPart();
    // Parts already in the style are skipped, so rebuilding does not double them. The table
    // receives a copy, which leaves the part object's own part separate from the style when the
    // objects are destroyed.
    if (part && ARTGetPartIndex(own, part) == -1) table->AddPart(repCode, ARTCopyPart(part), 1);
  }
  table->UpdateSizeRecord(repCode);
}
