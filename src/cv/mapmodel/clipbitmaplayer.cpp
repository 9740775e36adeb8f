// The clipping bitmap layer: a bitmap layer that remembers its source, so
// that a project keeps only the source and the mask is burnt anew on
// reading.
#include "cv/mapmodel/clipbitmaplayer.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/low/heap.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmowner.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Starts with every hook null, so SetSource tests the hook before calling it.
TYRNClipBitmapHooks gSeams{};

constexpr int32_t kClipLayerPriority = 31999;
// Serialize and the readers below share this prefix; changing it would leave the shape ids in
// existing projects unread.
constexpr const char kShapeIdKey[] = "ClipShapeID-";

// Builds the leaf name for one position, for example "ClipShapeID-3" for 3. The array size counts
// the prefix with its terminator plus 12 characters, enough for the 11 of the longest 32-bit
// number.
struct ShapeIdKey {
  explicit ShapeIdKey(int32_t position) { std::snprintf(text, sizeof text, "%s%d", kShapeIdKey, position); }
  char text[sizeof kShapeIdKey + 12];
};

// The project's file name, against which source files are stored
// relative; null without a project.
const char* ProjectPath() {
  FMFileManager* manager = GetProjectFileManager();
  TYRNFMOwner* project = manager ? manager->GetOwner() : nullptr;
  return project ? project->GetNameRef() : nullptr;
}

// Where the object bound to a port came from: its type and number in its
// file, -1 each when unbound.
void BoundLayerOrigin(const TYRNMapLayer* layer, const char* portName, int32_t* type, int32_t* index) {
  *type = *index = -1;
  TYRNMapLayerPort* port = layer->FindPort(portName);
  TYRNObject* object = port ? port->GetObject() : nullptr;
  if (!object) return;
  // A TYRNLayer is asked for its own type and index; for other objects the values kept by the port
  // are used.
  if (object->IsA("TYRNLayer")) {
    *type = static_cast<TYRNLayer*>(object)->GetType();
    *index = static_cast<TYRNLayer*>(object)->GetIndex();
  } else {
    *type = port->GetLayerType();
    *index = port->GetLayerIndex();
  }
}

// The selected shapes of a GDB layer in the layer's own order.
std::vector<int32_t> SelectedShapes(GDBLayer_t* gdb) {
  std::vector<int32_t> ids;
  if (!gdb || GDBGetLayerSelectionCount(gdb) == 0) return ids;
  IMPTrapCallBody([&] {
    // The walk follows the layer's own sequence and ends at the first negative id.
    for (int id = GDBGetFirst(gdb); id >= 0; id = GDBGetNext(gdb, id))
      if (GDBIsShapeSelected(gdb, id)) ids.push_back(id);
  });
  return ids;
}

// The number of shape ids a tree holds: its "ClipShapeCount", but no more
// than up to the last id leaf present, so that a damaged count cannot make
// the reader allocate for leaves that are not there.
int32_t StoredShapeCount(const PTNSubTree* tree) {
  if (!tree->GetChild("ClipShapeCount")) return 0;
  const int32_t count = tree->GetChildAsInteger("ClipShapeCount");
  int32_t present = 0;
  const size_t keyLength = std::strlen(kShapeIdKey);
  const XOMArray& children = tree->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    const auto* child = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* name = child ? child->GetName() : nullptr;
    // The prefix is compared without regard to case, and leaves with other names are passed over.
    if (!name || strncasecmp(name, kShapeIdKey, keyLength) != 0) continue;
    char* end = nullptr;
    const long position = std::strtol(name + keyLength, &end, 10);
    // Skips names without digits after the prefix, with trailing characters, or with a position
    // outside 0 to count - 1. That upper limit also keeps position + 1 within 32 bits.
    if (end == name + keyLength || *end || position < 0 || position >= count) continue;
    // Tracks the highest position and not the number of leaves, so gaps are kept. With a count of
    // 1000 and leaves 0, 1 and 4, the result is 5.
    if (position + 1 > present) present = static_cast<int32_t>(position + 1);
  }
  return present;
}

std::vector<int32_t> StoredShapeIds(const PTNSubTree* tree) {
  // Slots start at -1, and a missing or unreadable leaf leaves its slot so; the other ids keep
  // their positions.
  std::vector<int32_t> ids(static_cast<size_t>(StoredShapeCount(tree)), -1);
  for (size_t i = 0; i < ids.size(); ++i) {
    const ShapeIdKey key(static_cast<int32_t>(i));
    int value = -1;
    if (tree->GetChild(key.text) && std::sscanf(tree->GetChildAsString(key.text), "%d", &value) == 1) ids[i] = value;
  }
  return ids;
}

// Takes a layer out of its map and destroys it.
void DropLayer(TYRNMapLayer* layer) {
  // The map is told to remove the layer by its id first, while the layer still exists to give its
  // map and id.
  if (TYRNMap* map = layer->GetMap()) map->RemoveLayersOfSource(layer->GetLayerId());
  layer->DestroyNow();
}

}  // namespace

// The hooks are copied, so the caller's structure need not outlive the call; null puts back the
// state without hooks.
void TYRNSetClipBitmapHooks(const TYRNClipBitmapHooks* seams) { gSeams = seams ? *seams : TYRNClipBitmapHooks{}; }

// Gives the port name that SetSource passes to BoundLayerOrigin. Null and image layers of other
// kinds fall through to "PCTImage".
const char* ClipSourceImagePort(const TYRNObject* imageLayer) {
  if (imageLayer && imageLayer->IsA("TYRNMapRGBLayer")) return "RedImage";
  if (imageLayer && imageLayer->IsA("TYRNMapBitmapLayer")) return "BitmapImage";
  return "PCTImage";
}

TYRNMapClipBitmapLayer::TYRNMapClipBitmapLayer(TYRNObject* bitmap) : TYRNMapBitmapLayer(bitmap) {
  mcRegisterTYRNClass("TYRNMapClipBitmapLayer", "TYRNMapBitmapLayer", CreateFromTree);
  SetDescription(NLSLookup("@NewClipBmpLayer:new clipping bitmap layer"));
  SetUserVisible(0);
  SetDisplayable(0);
  StorePriority(kClipLayerPriority);
}

// The id array comes from malloc in SetClipShapeIds, so it must go back through free; a null array
// is fine.
TYRNMapClipBitmapLayer::~TYRNMapClipBitmapLayer() { std::free(clipShapeIds); }

const char* TYRNMapClipBitmapLayer::GetTypeDescription() const {
  return NLSLookup("@ClippingBitmapLayer:Clipping Layer");
}

// Writes the source's file, layer type and index, and the shape ids if there are any, which is
// what CreateFromTree needs to make the mask again. Without a known source file it returns 0 and
// adds nothing to the tree.
int TYRNMapClipBitmapLayer::Serialize(PTNSubTree* tree) const {
  FMFileManager* manager = GetProjectFileManager();
  const char* name = manager && sourceFileId != -1 ? manager->GetFileName(sourceFileId) : nullptr;
  if (!name || !tree) return 0;
  const char* project = ProjectPath();
  HeapText relative(project ? IMPMakeRelativePath(project, name) : nullptr);
  // The path is stored relative to the project where that can be made; otherwise the name is
  // stored as the file manager gives it.
  tree->AddChild(new PTNString("SourceClipFilename", relative ? relative.get() : name));
  const char* type = GDBLayerTypeToShortName(sourceLayerType);
  tree->AddChild(new PTNString("SourceClipLayerType", type ? type : ""));
  tree->AddChild(new PTNInteger("SourceClipLayerIndex", sourceLayerIndex));
  // No count leaf is written for a mask without shape ids, and StoredShapeCount reads its absence
  // as 0.
  if (clipShapeCount <= 0) return 1;
  tree->AddChild(new PTNInteger("ClipShapeCount", clipShapeCount));
  char value[16];
  for (int32_t i = 0; i < clipShapeCount; ++i) {
    std::snprintf(value, sizeof value, "%d", clipShapeIds[i]);
    // Ids are stored as text, which StoredShapeIds parses back with sscanf.
    tree->AddChild(new PTNString(ShapeIdKey(i).text, value));
  }
  return 1;
}

// Reads nothing from the tree; it only ties the mask to its area. The parent must therefore be set
// beforehand, as CreateFromTree does with ChangeParent. The clip mode is switched on only if the
// area already has a clip polygon.
int TYRNMapClipBitmapLayer::Deserialize(const PTNSubTree*) {
  if (auto* area = dynamic_cast<TYRNMapArea*>(GetParent())) {
    area->SetClipBitmapLayer(this);
    if (area->GetClipPolygon()) area->SetClipMode(1);
  }
  return 1;
}

// Records where the mask came from, replacing the earlier source and shape ids. A null source
// leaves file id, type and index at -1 and no ids, and Serialize then writes nothing. The
// selection is read only if withSelection is set.
void TYRNMapClipBitmapLayer::SetSource(TYRNMapLayer* source, int32_t withSelection) {
  sourceFileId = source ? source->GetFileId() : -1;
  sourceLayerType = sourceLayerIndex = -1;
  SetClipShapeIds(nullptr, 0);
  if (!source) return;
  std::vector<int32_t> ids;
  if (IsImageLayer(source)) {
    BoundLayerOrigin(source, ClipSourceImagePort(source), &sourceLayerType, &sourceLayerIndex);
    if (withSelection) ids = SelectedShapes(source->GetGDBLayer());
  } else if (IsVectorLayer(source)) {
    BoundLayerOrigin(source, "Vector", &sourceLayerType, &sourceLayerIndex);
    int32_t count = 0;
    // The hook hands over an array that is released with free below, even if its count is 0.
    // Without a hook the source is still recorded, just without shape ids.
    int32_t* selected =
        withSelection && gSeams.vectorSelectionIds ? gSeams.vectorSelectionIds(source, &count) : nullptr;
    if (selected && count > 0) ids.assign(selected, selected + count);
    std::free(selected);
  }
  SetClipShapeIds(ids.data(), static_cast<int32_t>(ids.size()));
}

// Keeps its own copy of the ids. The old array is freed before the copy is made, so ids must not
// point into the array that GetClipShapeIds returns.
void TYRNMapClipBitmapLayer::SetClipShapeIds(const int32_t* ids, int32_t count) {
  std::free(clipShapeIds);
  clipShapeIds = nullptr;
  clipShapeCount = 0;
  if (!ids || count <= 0) return;
  clipShapeIds = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(count)));
  // If the allocation fails the list stays empty; the count is set only after the copy, so it
  // never promises ids that are not there.
  if (!clipShapeIds) return;
  std::memcpy(clipShapeIds, ids, sizeof(int32_t) * static_cast<size_t>(count));
  clipShapeCount = count;
}

// The array still belongs to the layer and is valid until the next SetSource or SetClipShapeIds
// call or the layer's end.
const int32_t* TYRNMapClipBitmapLayer::GetClipShapeIds(int32_t* count) const {
  if (count) *count = clipShapeCount;
  return clipShapeIds;
}

// Rebuilds the mask from what Serialize wrote: finds or loads the source layer, has the area burn
// the mask from it, restores the stored ids and then attaches the mask. It returns null if the
// parent is no map area, a source leaf is missing, or the source or mask cannot be had.
TYRNObject* TYRNMapClipBitmapLayer::CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* area = dynamic_cast<TYRNMapArea*>(parent);
  if (!area || !tree) return nullptr;
  if (!tree->GetChild("SourceClipFilename") || !tree->GetChild("SourceClipLayerType") ||
      !tree->GetChild("SourceClipLayerIndex"))
    return nullptr;
  const char* stored = tree->GetChildAsString("SourceClipFilename");
  // If merging with the project's path gives no result, the stored name is used as it stands.
  HeapText file(IMPMergeRelativePath(ProjectPath(), stored));
  // Tells whether GetLayerOfFile made the source layer just for this call; such a layer is dropped
  // again below, while one already in the area stays.
  int32_t created = 0;
  TYRNMapLayer* source = area->GetLayerOfFile(file ? file.get() : stored, tree->GetChildAsString("SourceClipLayerType"),
                                              tree->GetChildAsInteger("SourceClipLayerIndex"), &created);
  if (!source) {
    // Without its source the mask cannot be burnt, so the area's clipping is cleared as well.
    area->ClearClipping();
    return nullptr;
  }
  const std::vector<int32_t> ids = StoredShapeIds(tree);
  TYRNMapClipBitmapLayer* clip = area->AddClipBitmapForShapes(source, ids.data(), static_cast<int32_t>(ids.size()));
  if (clip && !ids.empty()) {
    // A mask of some shapes records no source when it is made; it must
    // keep one here, or the clipping would be lost on the next reading.
    clip->SetSource(source, 0);
    // SetSource has just emptied the id list, so the stored ids must be put back after it, not
    // before.
    clip->SetClipShapeIds(ids.data(), static_cast<int32_t>(ids.size()));
  }
  // This must wait until the mask is burnt and SetSource has read the source's ports, and it comes
  // before the null check so that a temporary source is dropped even when no mask was made.
  if (created) DropLayer(source);
  if (!clip) return nullptr;
  // The parent has to be in place before Deserialize, which looks for the area through GetParent.
  clip->ChangeParent(area);
  clip->SetName(name);
  clip->Deserialize(tree);
  // A mask without a source file is given up, since Serialize could not write it. Deserialize may
  // already have made it the area's clip layer, hence the two ways of removing it.
  if (clip->GetSourceFileId() == -1) {
    // The area must not keep a reference to the destroyed mask.
    if (area->GetClipBitmapLayer() == clip)
      area->ClearClipping();
    else
      DropLayer(clip);
    return nullptr;
  }
  // Refreshes the area only once the mask is attached and known to have a source.
  area->UpdateClipping();
  return clip;
}
