// The file object's members and entry points: layer makers, the handle map and exit clean-up, child layers made on
// demand, georeferencing read and committed, channel and segment changes through the driver, sync, commit and discard.

#include "base/render/objects/tyrnfile.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/openlayers.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/proj/userproj.h"
#include "base/render/objects/rasterseams.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngcp.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnremap.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// The georeferencing code that ReadProjection tests for: when it applies, the placement is forced
// to origin 0,0 and pixel size 1.
enum { kPixelCode = 5 };

// 180 divided by pi, to turn the radians of asin into degrees in GeorefRotation.
const double kDegreesPerRadian = 57.29577951308232;

// The handle map: every live file object under its handle.
std::map<FILE*, TYRNFile*>* gFiles = nullptr;
// A one-entry cache in front of gFiles for repeated lookups of the same handle. It owns nothing,
// and the destructor must clear it when the cached object goes, or fp2TYRNFile would read a dead
// object.
TYRNFile* gLastFound = nullptr;
// Set by the first file object ever made, so that the exit functions are registered once per
// process.
bool gExitRegistered = false;
// Read once, when the first file object registers the exit functions, so it has to be set before
// then to take effect.
void (*gCountAllocRelease)() = nullptr;

// The table is a function-local static, built on first use, so a maker can be registered from
// another source's static initialiser whatever order the sources are initialised in.
std::map<std::string, TYRNLayerMaker>& Makers() {
  static std::map<std::string, TYRNLayerMaker> makers;
  return makers;
}

// A layer of a segment kind that has no class of its own (and, until
// their classes register makers, of the kinds that do).
class PlainLayer final : public TYRNLayer {
 public:
  PlainLayer(FILE* fp, TYRNObject* parent, const char* name, int index, int type)
      : TYRNLayer(fp, parent, name, index, type) {}
};

// SetModified is protected in the layers; the file object passes its own
// state on to them through this door.
struct ModifiedDoor : TYRNLayer {
  using TYRNLayer::SetModified;
};
// The using-declaration makes the name public, but the member pointer still has the type of a
// TYRNLayer member. It can therefore be applied to a plain TYRNLayer, and no ModifiedDoor object
// is needed.
void SetLayerModified(TYRNLayer* layer, int modified) { (layer->*(&ModifiedDoor::SetModified))(modified); }

// Asks the registry by address only and does not read the object here, so a pointer that may
// already be destroyed can be passed. Without a registry the answer is false, and none is created
// for the question.
bool IsLive(const void* object, const char* className) {
  TYRNRegistry* registry = TYRNRegistryIfAny();
  return registry && registry->Verify(object, className);
}

// Vector segments are absent because MakeLayer handles them before it asks here. A null answer
// passes through TYRNGetLayerMaker as null and ends in a PlainLayer.
const char* MakerClassOf(int type) {
  switch (type) {
    case GDB_LAYERTYPE_IMAGE:
      return "TYRNImageLayer";
    case GDB_SEG_BITMAP:
      return "TYRNBitmapLayer";
    case GDB_SEG_LUT:
      return "TYRNLUTLayer";
    case GDB_SEG_PCT:
      return "TYRNPCTLayer";
    case GDB_SEG_BREAKPOINT_LUT:
      return "TYRNBreakPointLUTLayer";
    case GDB_SEG_BREAKPOINT_PCT:
      return "TYRNBreakPointPCTLayer";
    case GDB_SEG_GCP:
      return "TYRNGCPLayer";
    default:
      return nullptr;
  }
}

// The placement of a projection record as affine coefficients, pixel and
// line to map: X = a*col + b*line + c, Y = d*col + e*line + f.
void PlacementToTransform(const ProjInfo_t& p, TYRNAffineTransform* t) {
  // The arguments are a, b, c, d, e, f in that order, so rot_y is the line term of X and rot_x the
  // column term of Y. With pixel_x 30, ul_x 500000 and no rotation, column 10 lands at X = 500300.
  t->SetTransform(p.pixel_x, p.rot_y, p.ul_x, p.rot_x, p.pixel_y, p.ul_y);
}

// Gives the georef the record's projection and then its placement.
void SetProjectionAndPlacement(TYRNGeoref* georef, const ProjInfo_t& projection) {
  TYRNScopedTransform affine;
  PlacementToTransform(projection, affine.t);
  georef->SetProjection(&projection);
  georef->SetAffineTransform(affine.t);
}

// Deletes a vector segment through the driver; the layer it handed out
// leaves the open-layer registry first.
void DeleteVectorSegment(FILE* fp, int segment) {
  // The lines after the check use info without testing it again, so they count on IMPErrChar not
  // returning. DeleteNewSegments calls this inside IMPTrap, which takes the error.
  GDBInfo_s* info = GDBGetFormatInfo(fp2type(fp));
  if (!info || !info->DeleteLayer) IMPErrChar(338, IMP_ERROR, "DeleteLayer", fp2name(fp));
  GDBLayer_t* layer = info->GetLayer ? info->GetLayer(fp, segment) : nullptr;
  if (layer && !(layer->nFlags & GDB_LAYER_DELETED)) GDBUnregisterOpenLayer(fp, layer);
  info->DeleteLayer(fp, segment);
}

// Closes the file objects that are left at exit, each through its handle
// when that is still open.
void ExitCleanup() {
  // Each pass removes the chosen entry one way or another: through the closes, through DestroyNow
  // or by the plain erase at the end. That is what makes the loop finish.
  while (gFiles && !gFiles->empty()) {
    auto chosen = gFiles->begin();
    // A handle with a single reference is preferred, since one close can end it; if there is none,
    // the first entry is taken.
    for (auto it = gFiles->begin(); it != gFiles->end(); ++it)
      if (fpGetRefCount(it->first) == 1) {
        chosen = it;
        break;
      }
    FILE* fp = chosen->first;
    TYRNFile* file = chosen->second;
    if (fpValidate(fp)) {
      file->DebugOver(1, "<TYRNFile::ExitCleanup(%s)>\n", fp2name(fp));
      // A handle may hold several references, and each GDBClose is expected to drop one, so
      // closing goes on until the handle is no longer valid.
      while (fpValidate(fp)) {
        const int before = fpGetRefCount(fp);
        GDBClose(fp);
        // A close that could not end the handle would loop forever.
        if (fpValidate(fp) && fpGetRefCount(fp) == before) break;
      }
    } else {
      file->DebugOver(1, "<TYRNFile::ExitCleanup(%s): bad file pointer>\n", file->GetNameRef());
    }
    // Whatever the closes left in place goes now.
    if (gFiles) {
      // The closes may already have destroyed the object, so file must not be touched before the
      // map is asked. The destructor removes its own entry, so an entry that still points to file
      // means the object is there.
      auto again = gFiles->find(fp);
      if (again != gFiles->end() && again->second == file) file->DestroyNow();
    }
    // If the entry has outlived even DestroyNow, it is dropped without touching the object, so
    // that the outer loop cannot pick it again.
    if (gFiles) {
      auto again = gFiles->find(fp);
      if (again != gFiles->end() && again->second == file) gFiles->erase(again);
    }
  }
  delete gFiles;
  gFiles = nullptr;
  gLastFound = nullptr;
}

}  // namespace

// ---- makers and plain entry points ----

void TYRNSetCountAllocRelease(void (*release)()) { gCountAllocRelease = release; }

// A null maker removes the entry for the class, after which MakeLayer falls back to a PlainLayer.
// A second maker for the same class replaces the first.
void TYRNRegisterLayerMaker(const char* className, TYRNLayerMaker maker) {
  if (!className) return;
  if (maker)
    Makers()[className] = maker;
  else
    Makers().erase(className);
}

TYRNLayerMaker TYRNGetLayerMaker(const char* className) {
  if (!className) return nullptr;
  auto it = Makers().find(className);
  return it == Makers().end() ? nullptr : it->second;
}

// Finds the file object of a handle or makes it. The constructor enters the object in gFiles
// before BuildChildrenLayers runs, so a lookup of the same handle while the layers are being made
// finds this object and does not start a second one.
TYRNFile* fp2TYRNFile(FILE* fp) {
  if (gLastFound && gLastFound->GetFilePointer() == fp) return gLastFound;
  if (gFiles) {
    auto it = gFiles->find(fp);
    if (it != gFiles->end()) {
      gLastFound = it->second;
      return gLastFound;
    }
  }
  TYRNFile* file = new TYRNFile(fp);
  file->BuildChildrenLayers();
  gLastFound = file;
  return file;
}

// Only looks, and never makes a file object, unlike fp2TYRNFile. Null means that nobody has asked
// for one on this handle yet, or that it is gone.
TYRNFile* TYRNFindFileObject(FILE* fp) {
  if (!gFiles || !fp) return nullptr;
  auto it = gFiles->find(fp);
  return it == gFiles->end() ? nullptr : it->second;
}

// Checks the handle first, because fp2TYRNFile would build an object for whatever pointer it is
// given.
TYRNFile* TYRNFileOfHandle(FILE* fp) { return IMPHandleValid(fp) ? fp2TYRNFile(fp) : nullptr; }

TYRNLayer* TYRNLayerOfHandle(FILE* fp, int type, int number) {
  TYRNFile* file = TYRNFileOfHandle(fp);
  return file ? file->GetLayerRef(type, number) : nullptr;
}

// Only the file object has to exist already. The layer itself may still be made here, since
// GetLayerRef creates a missing child on demand.
TYRNLayer* TYRNExistingLayerOfHandle(FILE* fp, int type, int number) {
  TYRNFile* file = IMPHandleValid(fp) ? TYRNFindFileObject(fp) : nullptr;
  return file ? file->GetLayerRef(type, number) : nullptr;
}

void TYRNSetLayerMetaDataEntry(FILE* fp, int type, int index, const char* key, const char* value) {
  // With a live file object the entry goes through its layer; without one it goes straight to the
  // file, and no file object is built just for the metadata.
  if (TYRNLayer* layer = TYRNExistingLayerOfHandle(fp, type, index))
    layer->SetMetaDataEntry(key, value);
  else if (IMPHandleValid(fp))
    GDBSetMetaDataEntry(fp, type, index, key, value);
}

const char* TYRNFetchLayerMetaDataEntry(FILE* fp, int type, int index, const char* key) {
  if (TYRNLayer* layer = TYRNExistingLayerOfHandle(fp, type, index)) return layer->GetMetaDataEntryRef(key);
  return IMPHandleValid(fp) ? GDBFetchMetaDataEntry(fp, type, index, key) : nullptr;
}

// The map entry is not erased here: the destructor that DestroyNow leads to looks it up and
// removes it, so the iterator must not be used after the call.
void GDBCloseTYRNFile(FILE* fp) {
  if (!gFiles || !fp) return;
  auto it = gFiles->find(fp);
  if (it != gFiles->end()) it->second->DestroyNow();
}

void GDBRegisterWithTYRNRegistry() {
  // The flag is set before the work starts, so a call that comes back here during registration
  // returns at once.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Each row is a class and its parent. Apart from TYRNObject, which has no row of its own, a
  // parent stands above the classes derived from it; keep that order when adding a row.
  static const char* const kClasses[][2] = {{"CLPBDExternalizable", "TYRNObject"},
                                            {"TYRNUndo", "CLPBDExternalizable"},
                                            {"TYRNLayer", "TYRNUndo"},
                                            {"TYRNFile", "TYRNLayer"},
                                            {"TYRNRasterLayer", "TYRNLayer"},
                                            {"TYRNImageLayer", "TYRNRasterLayer"},
                                            {"TYRNBitmapLayer", "TYRNRasterLayer"},
                                            {"TYRNVectorLayer", "TYRNLayer"},
                                            {"TYRNLUTLayer", "TYRNLayer"},
                                            {"TYRNPCTLayer", "TYRNLayer"},
                                            {"TYRNGCPLayer", "TYRNLayer"},
                                            {"TYRNRasterHistogram", "TYRNObject"},
                                            {"TYRNLUT", "TYRNUndo"},
                                            {"TYRNPCT", "TYRNUndo"},
                                            {"TYRNGCPSet", "TYRNUndo"},
                                            {"TYRNMathModel", "TYRNObject"},
                                            {"TYRN2DMathModel", "TYRNMathModel"},
                                            {"TYRNGCPTransform", "TYRN2DMathModel"},
                                            {"TYRNProcess", "TYRNObject"},
                                            {"TYRNFilter", "TYRNProcess"},
                                            {"TYRNCoefFilter", "TYRNFilter"},
                                            {"TYRNAverageFilter", "TYRNFilter"},
                                            {"TYRNGaussianFilter", "TYRNFilter"},
                                            {"TYRNEdgeSharpFilter", "TYRNFilter"},
                                            {"TYRNLaplacian1Filter", "TYRNFilter"},
                                            {"TYRNLaplacian2Filter", "TYRNFilter"},
                                            {"TYRNSPFilter", "TYRNFilter"},
                                            {"TYRNSEdgeDetectFilter", "TYRNSPFilter"},
                                            {"TYRNPEdgeDetectFilter", "TYRNSPFilter"},
                                            {"TYRNMedianFilter", "TYRNFilter"},
                                            {"TYRNModeFilter", "TYRNFilter"},
                                            {"TYRNGammaFilter", "TYRNFilter"},
                                            {"TYRNErodeHolesFilter", "TYRNFilter"}};
  // Filters and the lookup and colour tables get their create functions
  // here, so that a saved project naming one can be read before any object
  // of its class exists; the other classes' own sources add theirs when
  // their first object registers. The filters are the renderers' layer's.
  TYRNRegistry* registry = GetTYRNRegistry();
  // The hook is read during the one call that does the work, so the raster services must be in
  // place by then for the filters to get their create function.
  const TYRNCreateFunc createFilter = TYRNGetRasterServiceHooks().CreateFilter;
  for (const auto& c : kClasses) {
    const size_t length = std::strlen(c[0]);
    // Matches names that end in "Filter" and have something before it. For "TYRNMedianFilter" the
    // length is 16, so the comparison starts at offset 10; the base class TYRNFilter matches as
    // well.
    const bool filter = length > 6 && std::strcmp(c[0] + length - 6, "Filter") == 0;
    TYRNCreateFunc create = filter ? createFilter : nullptr;
    if (std::strcmp(c[0], "TYRNLUT") == 0) create = TYRNLUT::Create;
    if (std::strcmp(c[0], "TYRNPCT") == 0) create = TYRNPCT::Create;
    registry->RegisterClass(nullptr, c[0], c[1], create);
  }
}

void GDBTYRNHardSync(FILE* fp, int dropImageLayers) {
  if (!fp) return;
  fp2TYRNFile(fp)->HardSync(dropImageLayers);
}

void GDBTYRNRemapAndCommitChannelAdditions(FILE* fp, const int* map, int mapLength, int oldCount) {
  if (!fp || !map || mapLength < 1) return;
  ChanAddMapFiller filler(map, mapLength, oldCount);
  fp2TYRNFile(fp)->HardSync(&filler);
}

void GDBTYRNRemapAndCommitChannelDeletions(FILE* fp, const int* map, int mapLength, int oldCount) {
  // A mapLength of 0 is accepted here, unlike for additions, because deleting the last channels
  // leaves no new ones to map. What must be positive is the old channel count.
  if (!fp || !map || oldCount < 1) return;
  ChanDelMapFiller filler(map, mapLength, oldCount);
  fp2TYRNFile(fp)->HardSync(&filler);
}

void GDBTYRNFillChannelsAddedList(FILE* fp, const int* map, int mapLength, int oldCount) {
  if (!fp || !map || mapLength < 1) return;
  fp2TYRNFile(fp)->SetNewChannelsAddedFromLastChanAdd(map, mapLength, oldCount);
}

void TYRNFileRemapLayers(TYRNFile* file, MapFiller* filler) {
  if (!file || !filler) return;
  LayerIndexRemapper* remapper = new LayerIndexRemapper(file, filler);
  remapper->RemapAll();
  remapper->DestroyNow();
}

// ---- construction and destruction ----

TYRNFile::TYRNFile(FILE* fp) : TYRNLayer(fp, nullptr, "TYRNFile", 0, GDB_LAYERTYPE_FILE) {
  // The class table has to be in the registry before file and layer objects are checked by class
  // name, as IsLive and the IsA tests do.
  GDBRegisterWithTYRNRegistry();
  DebugOver(1, "TYRNFile::TYRNFile: %p\n", static_cast<void*>(this));
  if (!gExitRegistered) {
    gExitRegistered = true;
    // The native driver releases its table of open files itself; the
    // allocation counts and the file objects go here. Exit functions run
    // in reverse order, so the file objects are closed first.
    if (gCountAllocRelease && !IMPRegisteredForExit(gCountAllocRelease)) IMPAtExit(gCountAllocRelease);
    IMPAtExit(ExitCleanup);
  }
  // Made on demand, as ExitCleanup deletes the map once it is empty.
  if (!gFiles) gFiles = new std::map<FILE*, TYRNFile*>();
  (*gFiles)[fp] = this;
  // The object is named after the last "|" token of the file name, with "_rw" added when the
  // handle is open for writing: a last token "scene" gives "scene_rw" or "scene".
  HeapText last(GetLastToken(fp2name(fp), "|"));
  const char* base = last ? last.get() : "";
  HeapText name(fp && fpTestFlag(fp, FPF_WRITE) ? HSPrintf("%s_rw", base) : _HString(base));
  SetName(name.get());
}

TYRNFile::~TYRNFile() {
  if (gFiles) {
    // DestroyRespond and Close set the file pointer to null, so the key may be lost by now. The
    // entry is then searched for by its value; left behind, it would hand a dead object to the
    // next lookup.
    FILE* fp = GetFilePointer();
    auto it = fp ? gFiles->find(fp) : gFiles->end();
    if (it == gFiles->end() || it->second != this) {
      it = gFiles->begin();
      while (it != gFiles->end() && it->second != this) ++it;
    }
    if (it != gFiles->end()) gFiles->erase(it);
  }
  if (gLastFound == this) gLastFound = nullptr;
  CleanupUndoStack();
  std::free(channelsAdded);
  channelsAdded = nullptr;
  std::free(newSegments);
  newSegments = nullptr;
}

// The child layers lose their file pointer first, then the file object, and only then does the
// base class take its turn, so the teardown below cannot reach the file through those pointers.
void TYRNFile::DestroyRespond() {
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* child = GetChild(i);
    if (child && child->IsA("TYRNLayer")) static_cast<TYRNLayer*>(child)->ResetFilePointerAfterJoin(nullptr);
  }
  ResetFilePointerAfterJoin(nullptr);
  TYRNLayer::DestroyRespond();
  // The georef was made with this object as its parent, so it is not deleted here; the field is
  // cleared so that nothing uses the old pointer afterwards.
  georef = nullptr;
  hasTileLayers = 0;
}

// ---- child layers ----

namespace {

// The child layers in child order, the file object itself left out.
std::vector<TYRNLayer*> ChildLayers(const TYRNFile* file) {
  // The result is a snapshot, so callers may create or destroy children while they walk it.
  // Children that are not layers, such as the georef, are left out.
  std::vector<TYRNLayer*> layers;
  for (int i = 0; i < file->GetChildCount(); ++i) {
    TYRNObject* child = file->GetChild(i);
    if (child && child != file && child->Verify("TYRNLayer")) layers.push_back(static_cast<TYRNLayer*>(child));
  }
  return layers;
}

// Runs fn on every child layer that is still alive when its turn comes:
// what a layer does may destroy others.
template <class F>
void ForEachChildLayer(const TYRNFile* file, F&& fn) {
  // The IsLive test has to come first, as GetParent would otherwise read a layer that an earlier
  // call of fn has destroyed. The parent test leaves out a layer that no longer belongs to this
  // file.
  for (TYRNLayer* layer : ChildLayers(file))
    if (IsLive(layer, "TYRNLayer") && layer->GetParent() == file) fn(layer);
}

}  // namespace

// Also serves as the existence test: null means that there is no such channel or segment. With
// four channels, image index 0 gives "LAYER_IMAGE_1" and index 5 gives null. For segments an index
// of 0 or less stands for the first one of the type. The caller frees the string.
char* TYRNFile::GenerateLayerName(int type, int index) const {
  FILE* fp = GetFilePointer();
  if (type == GDB_LAYERTYPE_FILE || !fp) return nullptr;
  if (type == GDB_LAYERTYPE_IMAGE) {
    if (index < 1) index = 1;
    if (index > GDBChanNum(fp)) return nullptr;
    return HSPrintf("LAYER_IMAGE_%d", index);
  }
  if (index <= 0) index = GDBSegNext(fp, type, 0);
  if (index <= 0 || !GDBSegExist(fp, type, index)) return nullptr;
  const char* shortName = GDBLayerTypeToShortName(type);
  if (!shortName) return nullptr;
  return HSPrintf("SEG_%s_%d", shortName, index);
}

TYRNLayer* TYRNFile::CreateChildLayer(int type, int index) {
  HeapText name(GenerateLayerName(type, index));
  // A child that already carries the name is not returned but answered with null, which tells
  // CreateLayer and SegCreate that there is no new layer to announce.
  if (!name || GetNamedChild(name.get())) return nullptr;
  // GenerateLayerName settles a missing index on its own copy, so the same rules are repeated
  // here. The two must stay in step, or a layer would be named after one index and built with
  // another.
  if (type == GDB_LAYERTYPE_IMAGE && index < 1) index = 1;
  if (type != GDB_LAYERTYPE_IMAGE && index <= 0) index = GDBSegNext(GetFilePointer(), type, 0);
  return MakeLayer(type, index, name.get());
}

TYRNLayer* TYRNFile::MakeLayer(int type, int index, const char* name) {
  FILE* fp = GetFilePointer();
  if (type == GDB_SEG_VECTOR) return new TYRNVectorLayer(index, fp, this, name);
  if (TYRNLayerMaker maker = TYRNGetLayerMaker(MakerClassOf(type))) return maker(index, fp, this, name);
  return new PlainLayer(fp, this, name, index, type);
}

void TYRNFile::InitializeChildRasterLayers() {
  int count = 0;
  GDBOverview* overviews = GDBGetOverviews(GetFilePointer(), &count);
  for (int i = 0; i < count; ++i) {
    // An overview entry that is not valid says nothing about its base channel and is passed over.
    if (!overviews[i].valid) continue;
    for (TYRNLayer* layer : ChildLayers(this)) {
      if (!layer->IsA("TYRNRasterLayer") || layer->GetIndex() != overviews[i].baseChannel) continue;
      // A raster layer takes its own overview-changed event as the news
      // that it has overviews.
      layer->SendEvent(new JOverviewChangedEvent(nullptr));
      break;
    }
  }
  // The overview array belongs to the caller of GDBGetOverviews.
  std::free(overviews);
}

void TYRNFile::BuildChildrenLayers() {
  // Runs once per object. The flag is cleared before the work, so a call that arrives while the
  // layers are being made does nothing.
  if (!childrenPending) return;
  childrenPending = 0;
  FILE* fp = GetFilePointer();
  if (!fp) return;
  const int channels = GDBChanNum(fp);
  for (int c = 1; c <= channels; ++c) CreateChildLayer(GDB_LAYERTYPE_IMAGE, c);
  // Done before the segment layers exist, because a bitmap layer is a raster layer too and could
  // carry the same index as a channel.
  if (channels > 0) InitializeChildRasterLayers();
  for (const GDBLayerTypeEntry* e = gasTypeTable; e->type != -1; ++e) {
    // Image layers were made above, the file object stands for the file type itself, and system
    // segments get no layer.
    if (e->type == GDB_LAYERTYPE_FILE || e->type == GDB_LAYERTYPE_IMAGE || e->type == GDB_SEG_SYSTEM) continue;
    // The walk goes on only while the numbers rise, so it ends on -1 and also if a driver repeats
    // a number. Segments 2 and 5 give s=2 after 0, s=5 after 2, then -1 stops it.
    for (int s = GDBSegNext(fp, e->type, 0), previous = 0; s > previous; previous = s, s = GDBSegNext(fp, e->type, s))
      CreateChildLayer(e->type, s);
  }
}

TYRNLayer* TYRNFile::GetLayerRef(int type, int index) {
  if (type == GDB_LAYERTYPE_FILE) return this;
  FILE* fp = GetFilePointer();
  // An index of -1 asks for the first layer of the type: channel 1, or the lowest segment that
  // GDBSegNext finds. If there is none, the -1 matches no child and CreateChildLayer answers null.
  if (index == -1) index = type == GDB_LAYERTYPE_IMAGE ? 1 : (fp ? GDBSegNext(fp, type, 0) : -1);
  for (TYRNLayer* layer : ChildLayers(this))
    if (layer->GetIndex() == index && layer->GetType() == type) return layer;
  return CreateChildLayer(type, index);
}

// Answers whether the layer object exists now. It creates nothing, so a segment in the file whose
// layer has not been made yet gives 0.
int TYRNFile::CheckLayerRef(int type, int index) const {
  HeapText name(GenerateLayerName(type, index));
  return name && GetNamedChild(name.get()) ? 1 : 0;
}

TYRNLayer* TYRNFile::GetNextLayerRef(const TYRNLayer* layer) {
  if (!layer) return nullptr;
  const int type = layer->GetType();
  // Past the last channel GenerateLayerName refuses the index, so the walk ends with null and
  // needs no bound here.
  if (type == GDB_LAYERTYPE_IMAGE) return GetLayerRef(GDB_LAYERTYPE_IMAGE, layer->GetIndex() + 1);
  FILE* fp = GetFilePointer();
  const int next = fp ? GDBSegNext(fp, type, layer->GetIndex()) : -1;
  return next > 0 ? GetLayerRef(type, next) : nullptr;
}

// ---- the data set ----

int TYRNFile::GetXSize() const { return GetFilePointer() ? GDBChanXSize(GetFilePointer()) : 0; }

int TYRNFile::GetYSize() const { return GetFilePointer() ? GDBChanYSize(GetFilePointer()) : 0; }

int TYRNFile::GetChanNum(int* counts, int length) const {
  FILE* fp = GetFilePointer();
  if (!fp) return 0;
  const int channels = GDBChanNum(fp);
  // The array is indexed by data type, 1 to 4, hence the minimum of five entries. The counts are
  // added to what is there, so the caller zeroes them first. Channels of types 1, 1 and 4 add 2 to
  // counts[1] and 1 to counts[4]; a channel of another type shows only in the total.
  if (counts && length >= 5)
    for (int c = 1; c <= channels; ++c) {
      const int type = GDBChanType(fp, c);
      if (type >= 1 && type <= 4) counts[type]++;
    }
  return channels;
}

const GDBCaps_t* TYRNFile::GetCapabilities() const {
  const int format = GetFilePointer() ? fp2type(GetFilePointer()) : 0;
  if (format == 0) return nullptr;
  GDBInfo_s* info = GDBGetFormatInfo(format);
  return info ? &info->Caps : nullptr;
}

int TYRNFile::IsRealFile() const {
  const char* name = GetFilename();
  GDBTestInfo* probe = name ? GDBTestInfoMarshal(name, nullptr) : nullptr;
  if (!probe) return 0;
  const int real = probe->kind != GDB_PROBE_MISSING;
  GDBTestInfoDestroy(probe);
  return real;
}

int TYRNFile::IsLayerCompatible(const TYRNLayer* layer) {
  if (!layer) return 0;
  // Only raster layers have to share the geosys; other kinds are accepted as they are. For a
  // raster both files need a georef, and asking may read it from the file for the first time.
  if (!layer->IsA("TYRNRasterLayer")) return 1;
  TYRNFile* other = layer->GetTYRNFile();
  TYRNGeoref* mine = GetGeorefRef();
  TYRNGeoref* theirs = other ? other->GetGeorefRef() : nullptr;
  return mine && theirs ? mine->IsGeosysCompatible(theirs) : 0;
}

int TYRNFile::CanAddLayer(const TYRNLayer* layer) {
  return layer && GetFilePointer() && fp2type(GetFilePointer()) == GDB_FORMAT_NATIVE && IsLayerCompatible(layer) ? 1
                                                                                                                 : 0;
}

// ---- georeferencing ----

TYRNGeoref* TYRNFile::GetGeorefRef(TYRNGeoref* target) {
  // Read from the file on first use and then kept. After a trapped error the field is null again,
  // so the next call makes a new attempt.
  if (!georef) {
    FILE* fp = GetFilePointer();
    if (!fp) return nullptr;
    TYRNGeoref* made = nullptr;
    if (!IMPTrap([&] {
          made = new TYRNGeoref(this, "TYRNGeoref");
          // Stored before it is filled, so a call that comes back to GetGeorefRef during the
          // set-up finds this object and does not make another.
          georef = made;
          made->SetXYSize(GetXSize(), GetYSize());
          TYRNScopedTransform affine;
          made->SetAffineTransform(affine.t);
          // A GCP model goes from raster to map on its own: the affine
          // transform stays the identity then.
          std::unique_ptr<TYRNMathModel, void (*)(TYRNMathModel*)> model(TYRNGCPModelOfFile(fp), [](TYRNMathModel* m) {
            if (m) m->DestroyNow();
          });

          ProjInfo_t projection;
          InitProjInfo(&projection, 0);
          ReadProjection(&projection);
          made->SetProjection(&projection);
          if (model)
            made->SetMathModelTransform(model.get());
          else
            PlacementToTransform(projection, affine.t);
          made->SetAffineTransform(affine.t);

          // Attached last on purpose: had the callbacks been there earlier, loading the values
          // could have run GeorefChangedCB and marked an untouched file as modified.
          made->AddCallback(JProjectionChangedEvent::Code, GeorefChangedCB, EvImmediate, this, nullptr);
          made->AddCallback(JTransformChangedEvent::Code, GeorefChangedCB, EvImmediate, this, nullptr);
        })) {
      // made is still null if the constructor itself raised the error, and it may be gone already,
      // so it is destroyed only when the registry still knows it.
      if (made && IsLive(made, "TYRNGeoref")) made->DestroyNow();
      georef = nullptr;
      return nullptr;
    }
  }
  // The caller's own georef receives a copy, while the return value remains the object that
  // belongs to the file.
  if (target) target->SetFrom(georef);
  return georef;
}

void TYRNFile::ReadProjection(ProjInfo_t* projection) {
  FILE* fp = GetFilePointer();
  GDBInfo_s* info = GetGDBInfo();
  int code = kPixelCode;
  // The sources are tried in order: the full projection slot, the simpler georef slot, the extents
  // of a file that holds only vectors, and last plain pixel coordinates. The first one returns
  // directly, so the placement it gives is not reset at the end.
  if (info && info->ProjectionIO) {
    IMPFatalScope cleared;
    info->ProjectionIO(fp, 0, projection);
    ProjNormalize(projection);
    return;
  }
  if (info && info->GeorefIO) {
    // The driver fills this buffer, and the last byte is then forced to zero so that the text ends
    // inside it whatever was written.
    char geosys[64] = {};
    double ulX = 0, pixelX = 1, ulY = 0, pixelY = 1;
    code = info->GeorefIO(fp, 0, geosys, &ulX, &pixelX, &ulY, &pixelY);
    geosys[sizeof geosys - 1] = '\0';
    // The driver slot pairs origin and pixel size per axis, while this call takes both origins
    // first and then both sizes.
    Geosys2ProjInfo(projection, geosys, ulX, ulY, pixelX, pixelY);
  } else if (GDBChanNum(fp) <= 0 && GDBSegNext(fp, GDB_SEG_BITMAP, 0) == -1 && GDBSegNext(fp, GDB_SEG_VECTOR, 0) > 0 &&
             GDBGetOverallExtents(fp, projection)) {
    // Called only for its code, so that extents in pixel coordinates get the default placement
    // below.
    code = DecodeGeosys(projection->geosys, nullptr);
  } else {
    Geosys2ProjInfo(projection, "PIXEL", 0, 0, 1, 1);
    code = kPixelCode;
  }
  // Pixel coordinates always mean origin 0,0 and size 1, whatever placement the driver or the
  // extents supplied.
  if (code == kPixelCode) {
    projection->ul_x = projection->ul_y = 0;
    projection->pixel_x = projection->pixel_y = 1;
  }
}

int TYRNFile::GetGeorefRef(ProjInfo_t* projection) {
  if (!projection) return 0;
  TYRNGeoref* g = GetGeorefRef();
  if (!g) return 0;
  TYRNAffineTransform* affine = g->GetAffineTransformRef();
  // A single record cannot express a math model, so a file with one is reported as plain PIXEL
  // with the default placement. The answer is still 1, because the record has been filled.
  if (affine && !g->GetMathModelRef()) {
    g->GetProjectionRef(projection);
    // The same order as in PlacementToTransform, so a placement that goes into the affine
    // transform and out again keeps each value in its own field.
    affine->GetTransform(&projection->pixel_x, &projection->rot_y, &projection->ul_x, &projection->rot_x,
                         &projection->pixel_y, &projection->ul_y);
  } else {
    InitProjInfo(projection, 0);
    Geosys2ProjInfo(projection, "PIXEL", 0, 0, 1, 1);
  }
  return 1;
}

void TYRNFile::SetGeoref(const TYRNGeoref* other) {
  TYRNGeoref* g = GetGeorefRef();
  // Copying a georef onto itself is skipped. A real copy reaches the file through the georef's
  // change events, not from here.
  if (g && other && g != other) g->SetFrom(other);
}

void TYRNFile::SetGeoref(const ProjInfo_t* projection) {
  TYRNGeoref* g = GetGeorefRef();
  if (!g || !projection) return;
  // Works on a copy, as ProjNormalize and DecodeGeosys rewrite their argument and the caller's
  // record is const.
  ProjInfo_t normal = *projection;
  ProjNormalize(&normal);
  DecodeGeosys(normal.geosys, normal.geosys);
  // The callbacks are attached here, so the projection and the placement can each run
  // GeorefChangedCB.
  SetProjectionAndPlacement(g, normal);
}

void TYRNFile::GeorefChangedCB(XOMEvent* event) {
  TYRNFile* file = static_cast<TYRNFile*>(event->GetTarget());
  // The target is checked before its first use, since the event holds only a pointer to the file
  // object.
  if (!IsLive(file, "TYRNFile")) return;
  file->georefModified = 1;
  // Marks the child layers as modified too, because SetModified passes the state on to them.
  file->SetModified(1);
  // The native format keeps georeferencing in a segment that is written
  // with the rest of the file at commit; other formats take it at once.
  if (!file->GetFilePointer() || fp2type(file->GetFilePointer()) != GDB_FORMAT_NATIVE) file->CommitGeoref();
  file->SendEvent(new JGeorefChangedEvent(nullptr));
}

void TYRNFile::CommitGeoref() {
  FILE* fp = GetFilePointer();
  GDBInfo_s* info = GetGDBInfo();
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  // The second argument of both slots tells the direction: 0 reads, as in ReadProjection, and 1
  // writes.
  if (fp && info && GetGeorefRef(&projection)) {
    if (info->ProjectionIO) {
      info->ProjectionIO(fp, 1, &projection);
    } else if (info->GeorefIO) {
      // The slot takes a buffer it may write to, so it gets a copy of the text. It carries only
      // origin and pixel size; the rotation terms reach the file through ProjectionIO alone.
      char geosys[sizeof projection.geosys];
      std::memcpy(geosys, projection.geosys, sizeof geosys);
      info->GeorefIO(fp, 1, geosys, &projection.ul_x, &projection.pixel_x, &projection.ul_y, &projection.pixel_y);
    }
  }
  georefModified = 0;
}

void TYRNFile::ReloadGeoref() {
  if (!georef || !GetFilePointer()) return;
  // The georef goes back to what the file holds without counting as a
  // change of its own; the layers hear that the georeferencing changed.
  georef->RemoveCallback(-1, GeorefChangedCB, EvAny, this, nullptr);
  IMPTrap([&] {
    ProjInfo_t projection;
    InitProjInfo(&projection, 0);
    ReadProjection(&projection);
    SetProjectionAndPlacement(georef, projection);
  });
  // Outside the trap, so the callbacks come back even when reading failed; without them, later
  // changes to the georef would go unnoticed by the file.
  georef->AddCallback(JProjectionChangedEvent::Code, GeorefChangedCB, EvImmediate, this, nullptr);
  georef->AddCallback(JTransformChangedEvent::Code, GeorefChangedCB, EvImmediate, this, nullptr);
  SendEvent(new JGeorefChangedEvent(nullptr));
}

// Gets the angle from the column's share of Y. With size 10 and d = 5, asin(0.5) gives about 30
// degrees. asin covers only -90 to 90, so a negative a mirrors the result to 150. With a positive,
// d = -5 and b negative, -30 becomes 330.
int TYRNFile::GeorefRotation(TYRNGeoref* g, double* angle) {
  if (angle) *angle = 0;
  if (!g || !g->GetAffineTransformRef()) return 0;
  const double size = g->GetXRawPixelSize();
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  g->GetAffineTransformRef()->GetTransform(&a, &b, &c, &d, &e, &f);
  // Without a pixel size there is nothing to divide by, and angle keeps the 0 set at the top.
  if (size == 0) return 0;
  double ratio = d / size;
  // Rounding can push the ratio slightly past 1 or -1, where asin would give NaN.
  if (ratio > 1) ratio = 1;
  if (ratio < -1) ratio = -1;
  double degrees = std::asin(ratio) * kDegreesPerRadian;
  if (a < -1e-9)
    degrees = 180 - degrees;
  else if (b < -1e-9)
    degrees += 360;
  if (angle) *angle = degrees;
  // The cast cuts the fraction off, so 30.7 is returned as 30, while angle receives the full
  // value.
  return static_cast<int>(degrees);
}

// Uses the field and not GetGeorefRef, so it does not read the file: before the georef has been
// loaded the answer is 0.
int TYRNFile::IsRotated(double* angle) { return GeorefRotation(georef, angle); }

// ---- changes through the driver ----

namespace {

// A channel addition or deletion through the driver's slot: the file object
// commits first, and the driver renumbers its layers through the callbacks
// while the slot runs. Answers the slot's result, 0 after a trapped error.
template <class Slot>
int ChangeChannels(TYRNFile* file, const char* refusal, Slot slot) {
  int result = 0;
  FILE* fp = file->GetFilePointer();
  if (!IMPTrap([&] {
        GDBInfo_s* info = fp ? GDBGetFormatInfo(fp2type(fp)) : nullptr;
        if (!info) IMPErrChar(12, IMP_ERROR, "fp", fp2name(fp));
        // The slot is called twice. With false it only says whether the format supports the
        // operation, so a refusal comes before anything is committed; with true it does the work.
        if (!slot(info, fp, false))
          IMPError(338, IMP_ERROR, NLSLookup(refusal), info->Description ? info->Description : info->ShortName,
                   fp2name(fp));
        // The literal 0 is an int and picks the overload that commits and keeps the image layers,
        // not the one that takes a MapFiller.
        file->HardSync(0);
        result = slot(info, fp, true);
        // Sent after the slot has returned, so listeners that look at the channels see the new
        // numbering.
        file->SendEvent(new JDataMappingEvent(nullptr));
      }))
    return 0;
  return result;
}

}  // namespace

int TYRNFile::ChanAdd(int dataType, int count, GDBProgressFunc progress) {
  return ChangeChannels(this,
                        "@UnableAddChanToFileIn_EXP_FormatOn_FLN_:Unable to add channels to files in the `%s' "
                        "format,\non file %s.\n",
                        [&](GDBInfo_s* info, FILE* fp, bool run) {
                          if (!run) return info->ChanAdd ? 1 : 0;
                          return info->ChanAdd(fp, dataType, count, progress);
                        });
}

int TYRNFile::ChanDelete(int count, const int* channels, GDBProgressFunc progress) {
  return ChangeChannels(this,
                        "@UnableDelChanToFileFormat_EXP_On_FLN_:Unable to delete channels to files in the `%s' "
                        "format,\non file %s.\n",
                        [&](GDBInfo_s* info, FILE* fp, bool run) {
                          if (!run) return info->ChanDelete ? 1 : 0;
                          return info->ChanDelete(fp, count, channels, progress);
                        });
}

GDBLayer_t* TYRNFile::CreateLayer(const char* name, const char* description, const char* options) {
  GDBLayer_t* layer = nullptr;
  FILE* fp = GetFilePointer();
  if (!IMPTrap([&] {
        if (!fp || !fpValidate(fp)) IMPErrChar(11, IMP_ERROR, "fp", "");
        GDBInfo_s* info = GDBGetFormatInfo(fp2type(fp));
        if (!info || !info->CreateLayer) IMPErrChar(338, IMP_ERROR, "CreateLayer", fp2name(fp));
        layer = info->CreateLayer(fp, name, description, options);
        if (!layer) return;
        // Registered before the child layer is made; DeleteVectorSegment takes it out of the
        // registry again.
        GDBRegisterOpenLayer(fp, layer);
        // Fills in the name only where the driver left it empty. The strings belong to the layer,
        // so the old one is freed and a heap copy takes its place.
        if ((!layer->pszName || !*layer->pszName) && name) {
          std::free(layer->pszName);
          layer->pszName = _HString(name);
        }
        if ((!layer->pszDescription || !*layer->pszDescription) && description) {
          std::free(layer->pszDescription);
          layer->pszDescription = _HString(description);
        }
        if (TYRNLayer* child = CreateChildLayer(GDB_SEG_VECTOR, layer->nSegment))
          SendEvent(new JDataLayerAddedEvent(child));
      }))
    return nullptr;
  return layer;
}

int TYRNFile::SegCreate(const char* name, const char* description, int type) {
  int segment = -1;
  FILE* fp = GetFilePointer();
  if (!IMPTrap([&] {
        if (!fp || !fpValidate(fp) || !fpTestFlag(fp, FPF_WRITE)) IMPErrChar(46, IMP_ERROR, "fp", fp2name(fp));
        GDBInfo_s* info = GDBGetFormatInfo(fp2type(fp));
        if (!info || !info->SegCreate) IMPErrChar(338, IMP_ERROR, "GDBSegCreate", fp2name(fp));
        segment = info->SegCreate(fp, name, description, type);
        // A driver reports failure with -1. Raising it as an error gives the caller the usual
        // message, and the trap below still answers -1.
        if (segment == -1) {
          const char* kind = GDBLayerTypeToLongName(type);
          IMPError(-1, IMP_ERROR, NLSLookup("@CantCreateSegment:Could not create a %s segment."), kind ? kind : "");
        }
        // A null child means that the layer could not be named or already exists, and then no
        // addition is announced.
        if (TYRNLayer* child = CreateChildLayer(type, segment)) SendEvent(new JDataLayerAddedEvent(child));
        if (fp2type(fp) != GDB_FORMAT_NATIVE) SendEvent(new JDataMappingEvent(nullptr));
      }))
    return -1;
  return segment;
}

// ---- synchronisation, commit and discard ----

void TYRNFile::HardSync(int dropImageLayers) {
  Commit();
  if (!dropImageLayers) return;
  std::vector<TYRNLayer*> layers = ChildLayers(this);
  // Walks the snapshot from last to first and checks each layer again, since destroying one may
  // take others with it. A dropped layer is made again when GetLayerRef next asks for it.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it)
    if (IsLive(*it, "TYRNLayer") && (*it)->GetParent() == this && (*it)->GetType() == GDB_LAYERTYPE_IMAGE)
      (*it)->DestroyNow();
}

void TYRNFile::HardSync(MapFiller* filler) {
  // Commits while the layers still carry their old indexes; only then does the filler's map
  // renumber them.
  Commit();
  TYRNFileRemapLayers(this, filler);
}

void TYRNFile::Sync() {
  DebugOver(1, "<TYRNFile::Sync(%s)>\n", fp2name(GetFilePointer()));
  Commit();
  FlushReadCache();
}

void TYRNFile::Close() {
  FILE* fp = GetFilePointer();
  // The close destroys the object through GDBCloseTYRNFile when the
  // handle's last reference goes; otherwise it goes here.
  if (fp) GDBClose(fp);
  // After GDBClose this object may no longer exist, so no member may be used before this check,
  // which needs only the address.
  if (!IsLive(this, "TYRNFile")) return;
  // Reached when the object outlives the close, for instance because the handle has other
  // references. The pointer is dropped so that the teardown leaves that open handle alone.
  ResetFilePointerAfterJoin(nullptr);
  DestroyNow();
}

void TYRNFile::Commit() {
  DebugOver(1, "<TYRNFile::Commit(%s)>\n", fp2name(GetFilePointer()));
  // Once committed, the new segments are there to stay: emptying the list keeps a later
  // DiscardChanges from deleting them.
  std::free(newSegments);
  newSegments = nullptr;
  newSegmentsCount = 0;
  ForEachChildLayer(this, [](TYRNLayer* layer) { layer->Commit(); });
  // The layers are written first, then the georeferencing if it is still pending, then the file
  // object's own state.
  if (georefModified) CommitGeoref();
  TYRNLayer::Commit();
}

void TYRNFile::DeleteNewSegments() {
  FILE* fp = GetFilePointer();
  if (!fp) return;
  for (int i = 0; i < newSegmentsCount; ++i) {
    const int segment = newSegments[i];
    // Each segment has a trap of its own, so a failure on one does not keep the rest from being
    // deleted.
    IMPTrap([&] {
      // Only the native format is asked for the type; elsewhere the segment counts as a vector and
      // goes through the driver's DeleteLayer.
      int type = GDB_SEG_VECTOR;
      if (fp2type(fp) == GDB_FORMAT_NATIVE) IDBSegInfoIO(fp, segment, 0, nullptr, &type, nullptr, nullptr, nullptr);
      if (fp2type(fp) == GDB_FORMAT_NATIVE && type != GDB_SEG_VECTOR)
        IDBSegDelete(fp, segment);
      else
        DeleteVectorSegment(fp, segment);
    });
  }
}

void TYRNFile::DiscardChanges() {
  DebugOver(1, "<TYRNFile::DiscardChanges(%s)>\n", fp2name(GetFilePointer()));
  // The layers give up their changes while the new segments still exist; those are deleted after
  // that.
  ForEachChildLayer(this, [](TYRNLayer* layer) { layer->DiscardChanges(); });
  DeleteNewSegments();
  std::free(newSegments);
  newSegments = nullptr;
  newSegmentsCount = 0;
  if (georefModified) {
    // Cleared before the reload, which works with the callbacks detached and so does not set it
    // again.
    georefModified = 0;
    ReloadGeoref();
  }
  TYRNLayer::DiscardChanges();
}

void TYRNFile::SetHoldTillCommit(int hold) {
  DebugOver(1, "<TYRNFile::SetHoldTillCommit(%s,%d)>\n", fp2name(GetFilePointer()), hold);
  ForEachChildLayer(this, [hold](TYRNLayer* layer) { layer->SetHoldTillCommit(hold); });
  TYRNLayer::SetHoldTillCommit(hold);
}

int TYRNFile::GetModified() const {
  // A segment added since the last commit counts as a change, even when no layer reports one.
  if (newSegmentsCount > 0) return 1;
  for (TYRNLayer* layer : ChildLayers(this))
    if (layer->GetModified()) return 1;
  return TYRNLayer::GetModified();
}

void TYRNFile::SetModified(int modified) {
  DebugOver(1, "<TYRNFile::SetModified(%d)>\n", modified);
  // Passes both states on, so SetModified(0) also clears the mark on every live child layer.
  ForEachChildLayer(this, [modified](TYRNLayer* layer) { SetLayerModified(layer, modified); });
  TYRNLayer::SetModified(modified);
}

void TYRNFile::EnableUndo(int on) {
  DebugOver(1, "<TYRNFile::EnableUndo(%s,%d)>\n", fp2name(GetFilePointer()), on);
  ForEachChildLayer(this, [on](TYRNLayer* layer) { layer->EnableUndo(on); });
  TYRNUndo::EnableUndo(on);
}

void TYRNFile::UndoMark() {
  DebugOver(1, "TYRNFile::UndoMark() - this isn't propagated to layers!\n");
  TYRNUndo::UndoMark();
}

void TYRNFile::FlushReadCache() {
  DebugOver(1, "<TYRNFile::FlushReadCache(%s)>\n", fp2name(GetFilePointer()));
  ForEachChildLayer(this, [](TYRNLayer* layer) { layer->FlushReadCache(); });
  TYRNLayer::FlushReadCache();
}

// ---- added segments and channels ----

void TYRNFile::SetNewSegmentAdded(int segment) {
  // The result goes into a local first: when realloc fails, the old list is still valid and must
  // not be lost. The first call passes null, which realloc treats as malloc.
  int* grown = static_cast<int*>(std::realloc(newSegments, sizeof(int) * (newSegmentsCount + 1)));
  if (!grown) return;
  newSegments = grown;
  newSegments[newSegmentsCount++] = segment;
}

void TYRNFile::SetNewChannelsAddedFromLastChanAdd(const int* map, int mapLength, int oldCount) {
  // The map has one entry per new channel and -1 marks an added one. For {1, 2, -1, 3, -1} with
  // oldCount 3 the count is 2, and the loop stores the 1-based channels 3 and 5.
  channelsAddedCount = mapLength - oldCount;
  if (!map || channelsAddedCount <= 0) return;
  std::free(channelsAdded);
  channelsAdded = static_cast<int*>(std::malloc(sizeof(int) * channelsAddedCount));
  int n = 0;
  for (int i = 0; i < mapLength && n < channelsAddedCount; ++i)
    if (map[i] == -1) channelsAdded[n++] = i + 1;
  // Keeps the number of entries really found, so readers do not run into unfilled ones when the
  // map marks fewer than expected.
  channelsAddedCount = n;
}

const int* TYRNFile::GetNewChannelsAddedFromLastChanAdd(int* count) const {
  // The list stays the property of the file object and is replaced by the next channel addition,
  // so callers should copy what they want to keep.
  if (count) *count = channelsAddedCount;
  return channelsAdded;
}
