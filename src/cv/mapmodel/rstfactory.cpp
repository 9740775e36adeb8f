// Building a layer's starting styles: default and copied vector styles, the bitmap style, pseudo-colour and
// thematic classes, each in a new group, and collecting the keys the layer's data uses.
#include "cv/mapmodel/rstfactory.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/core/stylepools.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/rstmgr.h"

namespace {

// Default groups start at this id, so that they never take the ids of the
// groups a table is made with.
constexpr int kFirstGroupId = 10;

// Fills a layer name into a format that must hold exactly one %s. A null name prints as empty
// text, and a result beyond 511 characters is cut off.
std::string Printed(const char* format, const char* name) {
  char text[512];
  snprintf(text, sizeof text, format, name ? name : "");
  return text;
}

// A new group named after the layer, at the first free id from the first
// default one; -1 when the table takes none.
int NewGroup(RSTAbstract* rst, const char* format, TYRNObject* layer) {
  // With ids 10 and 11 taken, the new group gets 12. Repeated calls on one table therefore give
  // separate groups, even for the same layer.
  int id = kFirstGroupId;
  while (rst->GetGroupById(id)) ++id;
  return rst->CreateGroup(Printed(format, layer->GetNameRef()).c_str(), id, 0);
}

// Adds a one-part filled style at full opacity under a new code of the
// group.
void AddFill(RSTAbstract* rst, int group, const char* name, const char* key, const OMXColor2_t& colour) {
  // The style is made first and then offered to the table. If the table refuses it, it still
  // belongs to this function and has to be destroyed here.
  ARTStyle_t* style =
      REPCreatePolygonFill(name, rst->GetNewREPCodeIdInGroup(group), 0, 0, group, nullptr, &colour, 100.0);
  if (style && rst->AddStyle(style, key, 0) < 0) ARTDestroyStyle(style);
}

// Adds a copy of the style, moved into the group, under the key.
ARTStyle_t* AddCopy(RSTAbstract* rst, const ARTStyle_t* source, int group, const char* key) {
  // The group and id are set before the style is added, because the source's values belong to
  // another table and could clash with codes already used in this one. Returns null when there is
  // no source or the table refuses the copy.
  ARTStyle_t* copy = source ? ARTCreateStyleCopy(source) : nullptr;
  if (!copy) return nullptr;
  copy->group = group;
  copy->id = rst->GetNewREPCodeIdInGroup(group);
  if (rst->AddStyle(copy, key, 0) < 0) {
    ARTDestroyStyle(copy);
    return nullptr;
  }
  return copy;
}

// An entry without a key cannot be looked up among the used keys, so it is kept rather than
// dropped.
int IsAsked(int all, const char* key, const StringList used) {
  return all || !key || !*key || IsInStringList(used, key);
}

// Copies the styles of the layer's default table, type 8, into one new group. Unless all are asked
// for, a kind must have shapes, be switched visible and have its key among those in use.
void AddDefaultVectorStyles(TYRNMapVectorLayer* layer, RSTAbstract* rst, int all) {
  RSTAbstract* defaults = layer->GetRST(8);
  GDBLayer_t* gdb = layer->GetGDBLayer();
  if (!defaults || !gdb || defaults->IsEmpty()) return;
  int counts[3] = {0, 0, 0};
  GDBGetNumOfShapesByType(gdb, &counts[0], &counts[1], &counts[2]);
  if (!all && (GDBGetNumShapes(gdb) == 0 || counts[0] + counts[1] + counts[2] == 0)) return;
  // Text styles are left out of the used keys here, while AddCopiedVectorStyles lets them in.
  HeapList used(all ? nullptr : RSTFactory::CollectUsedKeys(layer, defaults, nullptr, 0));
  if (!all && !used) return;
  // A table that is no default table has no per-kind switches: all kinds
  // count as in use.
  auto* kinds = dynamic_cast<RSTDefault*>(defaults);
  // Indexed by style id, like counts, so the loop below can test both with the same number.
  const int inUse[3] = {!kinds || kinds->IsPointVisible(), !kinds || kinds->IsLineVisible(),
                        !kinds || kinds->IsAreaVisible()};
  std::vector<int> candidates;
  for (int id = 0; id < 3; ++id) {
    // A kind with no shapes is skipped even when all styles are asked for. A layer holding only
    // lines thus gets at most the style with id 1.
    if (!counts[id] || !defaults->GetStyleById(id)) continue;
    if (!all && (!inUse[id] || !IsInStringList(used.get(), defaults->GetKeyByREPCode(id)))) continue;
    candidates.push_back(id);
  }
  // Checked before NewGroup, so that a layer with nothing to copy does not leave an empty group in
  // the table.
  if (candidates.empty()) return;
  const int group = NewGroup(rst, "Default Representation for %s", layer);
  if (group < 0) return;
  for (int id : candidates) {
    ARTStyle_t* source = defaults->GetStyleById(id);
    ARTStyle_t* copy = AddCopy(rst, source, group, defaults->GetKeyByREPCode(id));
    // An area style drawn as an outline alone would leave the areas empty
    // in a table that has no default drawing of its own: it gets a fill.
    if (copy && id == 2 && source->partCount > 0 && defaults->GetPrimitiveType(source->parts[0]) == ART_PRIM_LINE) {
      const OMXColor2_t cyan = OMXMakeRGB(0, 255, 255);
      rst->AddPart(copy->id, REPCreatePolygonFillPart(0, &cyan, 100.0), 0);
    }
  }
}

// Mirrors the source's grouping: each source group gets a new group of its own, even if none of
// its entries is copied. The loop stops at the first group the table refuses, keeping what has
// been added so far.
void AddCopiedVectorStyles(TYRNMapVectorLayer* layer, RSTAbstract* rst, int type, int all) {
  RSTAbstract* source = RSTFactory::GetLayerRST(layer, type);
  if (!source) return;
  HeapList used(all ? nullptr : RSTFactory::CollectUsedKeys(layer, source, nullptr, 1));
  for (TKVLutGroup_t* from = source->GetFirstGroup(); from; from = source->GetNextGroup(from)) {
    const int group = NewGroup(rst, "REPStyle for %s", layer);
    if (group < 0) return;
    for (TKVLutEntry_t* entry = source->GetFirstEntryByGroup(from->id); entry;
         entry = source->GetNextEntryByGroup(entry, from->id))
      if (IsAsked(all, entry->key, used.get())) AddCopy(rst, source->GetStyleById(entry->repCode), group, entry->key);
  }
}

void AddBitmapStyle(TYRNMapBitmapLayer* layer, RSTAbstract* rst) {
  const int group = NewGroup(rst, "Raster group for %s", layer);
  if (group < 0) return;
  // Black stands in when the layer has no colour of its own. The single style gets the key 1.
  OMXColor2_t colour = OMXMakeRGB(0, 0, 0);
  if (TYRNColor* own = layer->GetColor()) own->ConvertToOMXColor2(&colour);
  AddFill(rst, group, layer->GetNameRef(), "1", colour);
}

void AddPseudoColourStyles(TYRNMapPCTLayer* layer, RSTAbstract* rst, int all) {
  const int group = NewGroup(rst, "Raster group for %s", layer);
  TYRNMapLayerPort* port = layer->FindPort("PCTImage");
  auto* image = port ? dynamic_cast<TYRNRasterLayer*>(port->GetObject()) : nullptr;
  const TYRNPCT* table = layer->GetPCT();
  if (group < 0 || !image || !table || table->GetSize() <= 0) return;
  // One mark per table entry, set when the image really holds a value falling in that entry. The
  // marks are read only when not all classes are asked for.
  std::vector<char> marked(static_cast<size_t>(table->GetSize()), 0);
  if (!all) {
    TYRNHistogram* histogram = IMPWithoutFatal([&] { return image->BuildActualHistogram(); });
    // Without a histogram nothing is marked, so a request for used classes then adds no styles.
    const int64_t* bins = histogram ? histogram->GetDataRef() : nullptr;
    for (int bin = 0; bins && bin < histogram->GetBinCount(); ++bin) {
      if (bins[bin] == 0) continue;
      // The index starts at -1 and is checked against the table size before use, so a value that
      // the table assigns to no entry marks nothing.
      int index = -1;
      int interpolate = 0;
      table->GetEntryIndex(histogram->BinToValue(bin), index, interpolate);
      if (index >= 0 && index < table->GetSize()) marked[static_cast<size_t>(index)] = 1;
    }
  }
  HeapList meta(IMPWithoutFatal(
      [&] { return GDBMetaDataIO(image->GetFilePointer(), 0, image->GetType(), image->GetIndex(), nullptr); }));
  for (int i = 0; i < table->GetSize(); ++i) {
    const TYRNPCTEntry* entry = table->GetEntryRef(i);
    if (!all && (!entry->visibility || !marked[static_cast<size_t>(i)])) continue;
    // The metadata names use the boundary as a whole number, while the fallback key keeps its
    // fraction. Boundary 2.5 looks for Class_2_Name and, when that is absent, gets the key 2.5.
    const int value = static_cast<int>(entry->dfBoundary);
    char field[64];
    snprintf(field, sizeof field, "Class_%d_Name", value);
    const char* named = FetchAuxEntry(meta.get(), field);
    char number[64];
    snprintf(number, sizeof number, "%g", entry->dfBoundary);
    const std::string key = named ? named : number;
    snprintf(field, sizeof field, "Class_%d_Desc", value);
    const char* described = FetchAuxEntry(meta.get(), field);
    // The first non-empty text wins: the entry's label, then the description from the metadata,
    // then the key.
    const std::string name = entry->label && *entry->label ? entry->label : described && *described ? described : key;
    AddFill(rst, group, name.c_str(), key.c_str(), OMXMakeRGB(entry->red, entry->green, entry->blue));
  }
}

// Turns raster classes into vector styles, one new group per source group. Entries without a key
// are copied even when only used classes are asked for, since there is no value to test.
void AddThematicStyles(TYRNMapThematicLayer* layer, RSTAbstract* rst, int all) {
  RSTAbstract* source = layer->GetRST(0);
  if (!source) return;
  for (TKVLutGroup_t* from = source->GetFirstGroup(); from; from = source->GetNextGroup(from)) {
    const int group = NewGroup(rst, "Thematic Rasters %s", layer);
    if (group < 0) return;
    for (TKVLutEntry_t* entry = source->GetFirstEntryByGroup(from->id); entry;
         entry = source->GetNextEntryByGroup(entry, from->id)) {
      ARTStyle_t* style = source->GetStyleById(entry->repCode);
      if (!style) continue;
      if (!all && entry->key && *entry->key && !layer->IsClassValueUsed(source, entry->key)) continue;
      ARTStyle_t** copies = source->CreateVectorStyleCopyFromRaster(style);
      ARTStyle_t* copy = copies ? copies[0] : nullptr;
      // Frees the array that held the copies; the first style taken from it lives on and is handed
      // to the table below.
      free(copies);
      if (!copy) continue;
      copy->group = group;
      copy->id = rst->GetNewREPCodeIdInGroup(group);
      const int code = rst->AddStyle(copy, entry->key, 0);
      if (code < 0) {
        ARTDestroyStyle(copy);
        continue;
      }
      // The code returned by AddStyle is used from here on, both for the description and for
      // finding the style whose symbol data is linked.
      rst->ChangeREPCodeDesc(code, entry->description);
      rst->LinkStyleSymbolDataSet(rst->GetStyleById(code));
    }
  }
}

}  // namespace

// The result tells whether the kind of layer and the type are supported, not whether a style was
// added: 1 may come with an unchanged table. For a bitmap layer the type makes no difference.
int RSTFactory::CreateStyles(TYRNObject* layer, RSTAbstract* rst, int type, int all) {
  if (!layer || !rst) return 0;
  if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer)) {
    if (type == 8)
      AddDefaultVectorStyles(vector, rst, all);
    else
      AddCopiedVectorStyles(vector, rst, type, all);
    return 1;
  }
  if (auto* bitmap = dynamic_cast<TYRNMapBitmapLayer*>(layer)) {
    AddBitmapStyle(bitmap, rst);
    return 1;
  }
  if (auto* pseudo = dynamic_cast<TYRNMapPCTLayer*>(layer)) {
    if (type != 2 && type != 4 && type != -1) return 0;
    AddPseudoColourStyles(pseudo, rst, all);
    return 1;
  }
  if (auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(layer)) {
    if (type != -1 && type != 16) return 0;
    AddThematicStyles(thematic, rst, all);
    return 1;
  }
  printf("Type %s is not supported for <RSTFactory::CreateStyles>\n", layer->GetClassName());
  fflush(stdout);
  return 0;
}

// A null layer or an object that is no map layer gives null. When CreateStyles turns the layer or
// type down, the empty table is destroyed here, so the caller has nothing to release.
RSTAbstract* RSTFactory::CreateRST(TYRNObject* layer, int type, int all) {
  if (!dynamic_cast<TYRNMapLayer*>(layer)) return nullptr;
  RSTAbstract* rst = RSTMgr::NewEmptyWorkingRST(1, 0);
  if (rst && !CreateStyles(layer, rst, type, all)) {
    rst->DestroyNow();
    return nullptr;
  }
  return rst;
}

// Type -1 means the layer's table 0. Of the other types only 0, 1 and 8 are accepted.
RSTAbstract* RSTFactory::GetLayerRST(TYRNMapVectorLayer* layer, int type) {
  if (type == -1) type = 0;
  if (!layer || (type != 0 && type != 1 && type != 8)) return nullptr;
  return layer->GetRST(type);
}

// For types other than 8 the layer's own table is taken as a whole, and the all argument has no
// effect. For type 8 a table is built from the default styles, and it may come back empty.
RSTAbstract* RSTFactory::GetVectorRSTCopy(TYRNMapVectorLayer* layer, int type, int all) {
  if (!layer) return nullptr;
  if (type != 8) {
    RSTAbstract* source = GetLayerRST(layer, type);
    return source ? RSTMgr::NewWorkingRST(source) : nullptr;
  }
  RSTAbstract* rst = RSTMgr::NewEmptyWorkingRST(1, 0);
  if (rst) AddDefaultVectorStyles(layer, rst, all);
  return rst;
}

// Extends the given list and returns it, so the caller must go on with the returned pointer; a
// null list starts a new one. Keys already present are not added twice: a list with 2 and used
// keys 1 and 2 gains only 1.
StringList RSTFactory::CollectUsedKeys(TYRNMapVectorLayer* layer, RSTAbstract* rst, StringList list, int withTexts) {
  if (!layer || !rst) return list;
  // The layer is asked by table type, not by the table passed in, which serves below only to
  // recognise text styles.
  HeapList keys(layer->GetUsedRepCodes(rst->GetRSTType()));
  if (!keys) return list;
  // Sorted before the walk, so the order of the new keys does not depend on the order in which the
  // layer reports them.
  SortStringList(keys.get(), 1);
  for (char** key = keys.get(); *key; ++key) {
    if (IsInStringList(list, *key)) continue;
    if (!withTexts && rst->IsText(*key, 0)) continue;
    list = AddStringToList(list, *key);
  }
  return list;
}
