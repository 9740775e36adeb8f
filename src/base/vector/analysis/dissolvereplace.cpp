// Putting a dissolve result in the place of the layers it replaces, and
// writing a result back into the layer it was made from.
//
// The old layers are the user's data: every layer that the replacement
// changes is first saved into the temporary file (shapes, fields,
// metadata, projection), layers that it removes are removed only once
// everything else succeeded, and on any error the saved layers are put
// back and the temporary file, which still holds the result, is kept.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeupkeep.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/analysis/dissolve.h"

namespace {

// The raw-copy switch for the life of the object, then its former value.
class RawCopyScope {
 public:
  RawCopyScope() : former_(GDBSetTransferInProgress(1)) {}
  ~RawCopyScope() { GDBSetTransferInProgress(former_); }
  RawCopyScope(const RawCopyScope&) = delete;
  RawCopyScope& operator=(const RawCopyScope&) = delete;

 private:
  int former_;
};

[[noreturn]] void CopyFailed(GDBLayer_t* layer) {
  IMPError(11, IMP_ERROR, NLSLookup("@DissolveCopyFailed:The dissolved layer could not be copied into `%s'."),
           layer && layer->pszName ? layer->pszName : "");
  abort();  // not reached: the error unwinds
}

struct Topo {
  GDBLayer_t* arcs = nullptr;
  GDBLayer_t* nodes = nullptr;
  GDBLayer_t* areas = nullptr;
  int role = GDB_TOPO_NONE;  // what the layer asked about is in it
};

Topo TopologyOf(GDBLayer_t* layer) {
  Topo t;
  if (!layer) return t;
  if (GDBTopoLink* link = layer->psTopo) {
    t.arcs = link->psArcLayer;
    t.nodes = link->psNodeLayer;
    t.areas = link->psAreaLayer;
  } else if (!GDBGetTopoLayers(layer, &t.arcs, &t.nodes, &t.areas)) {
    t = Topo();
  }
  if (layer == t.arcs)
    t.role = GDB_TOPO_ARCS;
  else if (layer == t.areas)
    t.role = GDB_TOPO_AREAS;
  else if (layer == t.nodes)
    t.role = GDB_TOPO_NODES;
  else
    t = Topo();
  return t;
}

// Deletes every shape one by one, as not every driver can clear a layer.
void DeleteShapes(GDBLayer_t* layer) {
  std::vector<int> ids;
  for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id)) ids.push_back(id);
  for (int id : ids) GDBDeleteShape(layer, id);
}

// Empties a layer of its shapes and then its fields, last first.
void EmptyLayer(GDBLayer_t* layer) {
  DeleteShapes(layer);
  for (int f = GDBGetNumFields(layer) - 1; f >= 0; --f) {
    const std::string name = GDBGetFieldName(layer, f);
    GDBDeleteField(layer, name.c_str());
  }
  GDBClearLayer(layer);
}

// Frees a shape of the layer also when an error unwinds.
struct ShapeOwner {
  GDBLayer_t* layer;
  GDBShape* shape;
  ~ShapeOwner() { GDBShapeFree(layer, shape); }
};

// Copies every shape of the source into the destination as a new shape,
// its values going to the destination's fields of the same names.
void CopyShapes(GDBLayer_t* source, GDBLayer_t* destination) {
  const int fields = GDBGetNumFields(source);
  std::vector<int> to(static_cast<size_t>(fields));
  for (int f = 0; f < fields; ++f)
    to[static_cast<size_t>(f)] = GDBGetFieldIndex(destination, GDBGetFieldName(source, f));
  for (int id = GDBGetNext(source, -1); id >= 0; id = GDBGetNext(source, id)) {
    const GDBShape* from = GDBGetShapeRef(source, id);
    if (!from) continue;
    const int made = GDBCreateShape(destination, -1);
    if (made < 0) CopyFailed(destination);
    from = GDBGetShapeRef(source, id);
    ShapeOwner owned{destination, GDBShapeAlloc(destination)};
    GDBShape* shape = owned.shape;
    shape->pasVertices = GDBVertexCopy(from->pasVertices, from->nVertices);
    shape->nVertices = from->nVertices;
    for (int f = 0; f < fields && from->pasRecord && shape->pasRecord; ++f) {
      const int t = to[static_cast<size_t>(f)];
      if (t < 0) continue;
      const int type = GDBGetFieldType(destination, t);
      GDBFieldFree(type, &shape->pasRecord[t]);
      shape->pasRecord[t] = GDBFieldCopy(type, &from->pasRecord[f]);
    }
    GDBSetShape(destination, made, shape);
  }
}

// The destination becomes a copy of the source: its shapes and fields go,
// the source's field structure and shapes come.
void Replace(GDBLayer_t* source, GDBLayer_t* destination) {
  GDBBatchScope batch(destination);
  EmptyLayer(destination);
  if (!GDBCopyLayerStructure(source, destination)) CopyFailed(destination);
  GDBFlushCache(destination);
  CopyShapes(source, destination);
}

// The special fields are looked for again after a layer was cleared.
void Reset(GDBLayer_t* layer) { GDBResetSpecialFieldIndexes(layer); }

void DeleteFourEntries(GDBLayer_t* layer) {
  for (const char* key : {"LAYER_TYPE", "ARC_REF", "AREA_REF", "NODE_REF"})
    if (GDBFetchMetaDataEntry(layer->fp, GDB_SEG_VECTOR, layer->nSegment, key))
      GDBDeleteMetaDataEntries(layer->fp, GDB_SEG_VECTOR, layer->nSegment, key, nullptr, 1);
  layer->nLayerType = -1;
}

void DeleteEntry(GDBLayer_t* layer, const char* key) {
  if (GDBFetchMetaDataEntry(layer->fp, GDB_SEG_VECTOR, layer->nSegment, key))
    GDBDeleteMetaDataEntries(layer->fp, GDB_SEG_VECTOR, layer->nSegment, key, nullptr, 1);
}

// What the replacement did to the destination file, so that it can be
// undone: the saved layers, the layers it made, the layers to remove at
// the end.
class ReplaceJournal {
 public:
  ReplaceJournal(FILE* temp, GDBLayer_t* out) : temp_(temp), original_(TopologyOf(out)) {}
  ~ReplaceJournal() {
    for (Saved& s : saved_) DestroyStringList(s.metadata);
  }
  ReplaceJournal(const ReplaceJournal&) = delete;
  ReplaceJournal& operator=(const ReplaceJournal&) = delete;

  // Saves the layer into the temporary file before its first change.
  void Preserve(GDBLayer_t* layer) {
    if (!layer) return;
    for (const Saved& s : saved_)
      if (s.layer == layer) return;
    Saved s;
    s.layer = layer;
    s.metadata = GDBMetaDataIO(layer->fp, 0, GDB_SEG_VECTOR, layer->nSegment, nullptr);
    InitProjInfo(&s.projection, 0);
    s.hasProjection = GDBGetProjectionInfo(layer, &s.projection) != 0;
    GDBFlushCache(layer);
    const GDBVectorCpOps none{};
    s.backup = GDBVectorCp(layer->fp, layer->nSegment, temp_, 0, &none, 0);
    if (s.backup <= 0) {
      DestroyStringList(s.metadata);
      IMPError(11, IMP_ERROR,
               NLSLookup("@DissolveSaveFailed:The layer `%s' could not be saved before its replacement."),
               layer->pszName ? layer->pszName : "");
    }
    saved_.push_back(s);
  }
  GDBLayer_t* Create(FILE* fp, const char* name, const char* description) {
    GDBLayer_t* made = GDBCreateLayer(fp, name, description, "");
    if (!made) IMPError(11, IMP_ERROR, "%s", NLSLookup("@DissolveLayerNotMade:A layer could not be created."));
    made_.push_back(GDBLayer2Segment(made));
    return made;
  }
  void Remove(GDBLayer_t* layer) {
    if (layer) remove_.push_back(layer->nSegment);
  }
  // After success: the layers that are no longer wanted go.
  void Commit(FILE* fp) {
    for (int segment : remove_) GDBDeleteLayer(fp, segment);
  }
  // After a failure: the made layers go, the saved ones come back, linked
  // as they were. 1 when all came back.
  int Rollback(FILE* fp) {
    return IMPTrapHere([&] {
      for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
        if (GDBLayer_t* made = GDBGetLayer(fp, *it)) GDBUnlinkTopoLayers(made);
        GDBDeleteLayer(fp, *it);
      }
      for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        GDBUnlinkTopoLayers(it->layer);
        GDBLayer_t* backup = GDBGetLayer(temp_, it->backup);
        if (!backup) CopyFailed(it->layer);
        Replace(backup, it->layer);
        GDBMetaDataIO(it->layer->fp, 1, GDB_SEG_VECTOR, it->layer->nSegment, it->metadata);
        it->layer->nLayerType = -1;
        it->layer->bTypeInMetadata = 1;
        if (it->hasProjection) GDBSetProjectionInfo(it->layer, &it->projection);
        Reset(it->layer);
        GDBInitSpecialFields(it->layer);
        GDBSyncLayer(it->layer);
      }
      if (original_.role != GDB_TOPO_NONE) GDBLinkTopoLayers(original_.arcs, original_.nodes, original_.areas);
    });
  }

 private:
  struct Saved {
    GDBLayer_t* layer = nullptr;
    int backup = 0;
    StringList metadata = nullptr;
    ProjInfo_t projection;
    bool hasProjection = false;
  };
  FILE* temp_;
  Topo original_;
  std::vector<Saved> saved_;
  std::vector<int> made_;
  std::vector<int> remove_;
};

// The steps of each result kind. T is the result in the temporary file,
// O the layer it replaces.
class Replacement {
 public:
  Replacement(ReplaceJournal& journal, GDBLayer_t* t, GDBLayer_t* o, const DLWindowState& state, int operateType)
      : j_(journal), t_(t), tt_(TopologyOf(t)), o_(o), ot_(TopologyOf(o)), state_(state), operateType_(operateType) {}

  void Run(int kind) {
    switch (kind) {
      case 1:
        Arcs();
        break;
      case 2:
        Points();
        break;
      case 3:
        Areas();
        break;
      default:
        Plain();
        break;
    }
  }

 private:
  GDBLayer_t* TArcs() const { return tt_.arcs ? tt_.arcs : t_; }
  GDBLayer_t* TNodes() const { return tt_.nodes; }
  GDBLayer_t* TAreas() const { return tt_.areas; }
  FILE* F() const { return o_->fp; }

  // Copies a whole layer of the temporary file into a layer of F.
  void Copy(GDBLayer_t* source, GDBLayer_t* destination) {
    if (!source) return;
    GDBFlushCache(source);
    const GDBVectorCpOps none{};
    if (GDBVectorCp(source->fp, source->nSegment, destination->fp, destination->nSegment, &none, 0) <= 0)
      CopyFailed(destination);
    GDBInitSpecialFields(destination);
  }
  void ClearAndReset(GDBLayer_t* layer) {
    j_.Preserve(layer);
    DeleteShapes(layer);
    // The deleted shapes it keeps go while their records still fit the
    // layer's fields; the copy that follows adds fields.
    GDBFlushCache(layer);
    GDBClearLayer(layer);
    Reset(layer);
  }
  GDBLayer_t* MakeLayer(const char* name, const char* description) { return j_.Create(F(), name, description); }
  GDBLayer_t* MakeNamedLayer() { return MakeLayer(state_.LayerName.c_str(), state_.LayerDescription.c_str()); }

  void Plain() {
    if (ot_.role != GDB_TOPO_NONE) {
      j_.Preserve(o_);
      GDBUnlinkTopoLayers(o_);
      Replace(t_, o_);
      DeleteFourEntries(o_);
      GDBSetLayerType(o_, GDB_LTYPE_UNKNOWN);
      for (GDBLayer_t* other : {ot_.arcs, ot_.nodes, ot_.areas})
        if (other != o_) j_.Remove(other);
    } else {
      j_.Preserve(o_);
      ProjInfo_t projection;
      InitProjInfo(&projection, 0);
      if (GDBGetProjectionInfo(t_, &projection)) GDBSetProjectionInfo(o_, &projection);
      Replace(t_, o_);
      DeleteFourEntries(o_);
    }
    GDBSetLayerType(o_, GDBGetLayerType(t_, 0));
    GDBSyncLayer(o_);
  }

  void Arcs() {
    if (ot_.role == GDB_TOPO_ARCS) {
      j_.Preserve(o_);
      j_.Preserve(ot_.nodes);
      GDBUnlinkTopoLayers(o_);
      Replace(TArcs(), o_);
      if (TNodes() && ot_.nodes) {
        Replace(TNodes(), ot_.nodes);
        GDBSyncLayer(ot_.nodes);
      } else if (ot_.nodes) {
        DeleteEntry(o_, "NODE_REF");
        j_.Remove(ot_.nodes);
      }
      if (ot_.areas) {
        DeleteEntry(o_, "AREA_REF");
        j_.Remove(ot_.areas);
      }
      GDBSyncLayer(o_);
      return;
    }
    if (ot_.role != GDB_TOPO_NONE) {
      j_.Preserve(o_);
      GDBUnlinkTopoLayers(o_);
      DeleteFourEntries(o_);
      j_.Remove(ot_.role == GDB_TOPO_AREAS ? ot_.nodes : ot_.areas);
      j_.Remove(ot_.arcs);
    } else {
      j_.Preserve(o_);
      DeleteEntry(o_, "LAYER_TYPE");
      o_->nLayerType = -1;
    }
    ClearAndReset(o_);
    Copy(TArcs(), o_);
    GDBSyncLayer(o_);
    GDBLayer_t* nodes = MakeNamedLayer();
    GDBSetLayerType(o_, GDB_LTYPE_TOPO_ARCS);
    GDBSetLayerType(nodes, GDB_LTYPE_TOPO_NODES);
    Copy(TNodes(), nodes);
    GDBSetVectorLayerREF(o_, "NODE_REF", nodes);
    GDBSetVectorLayerREF(nodes, "ARC_REF", o_);
    GDBLinkTopoLayers(o_, nodes, nullptr);
    GDBSyncLayer(o_);
    GDBSyncLayer(nodes);
  }

  void Areas() {
    if (ot_.role == GDB_TOPO_AREAS) {
      j_.Preserve(o_);
      j_.Preserve(ot_.arcs);
      j_.Preserve(ot_.nodes);
      GDBUnlinkTopoLayers(o_);
      if (TAreas()) Replace(TAreas(), o_);
      if (ot_.arcs) Replace(TArcs(), ot_.arcs);
      GDBLayer_t* nodes = ot_.nodes;
      if (nodes && TNodes()) {
        Replace(TNodes(), nodes);
      } else if (!nodes && operateType_ != DL_OP_IN_PLACE && TNodes()) {
        nodes = MakeNamedLayer();
        GDBSetLayerType(nodes, GDB_LTYPE_TOPO_NODES);
        Replace(TNodes(), nodes);
        GDBSetVectorLayerREF(o_, "NODE_REF", nodes);
        GDBSetVectorLayerREF(nodes, "AREA_REF", o_);
        if (ot_.arcs) GDBSetVectorLayerREF(ot_.arcs, "NODE_REF", nodes);
        if (ot_.arcs) GDBSetVectorLayerREF(nodes, "ARC_REF", ot_.arcs);
      }
      GDBLinkTopoLayers(ot_.arcs, nodes, o_);
      if (ot_.arcs) GDBSyncLayer(ot_.arcs);
      GDBSyncLayer(o_);
      if (nodes) GDBSyncLayer(nodes);
      return;
    }
    if (ot_.role != GDB_TOPO_NONE) {
      j_.Preserve(o_);
      GDBUnlinkTopoLayers(o_);
      DeleteFourEntries(o_);
      ClearAndReset(o_);
      Copy(TAreas(), o_);
      GDBSetLayerType(o_, GDB_LTYPE_TOPO_AREAS);
      GDBLayer_t* arcs = MakeNamedLayer();
      GDBSetLayerType(arcs, GDB_LTYPE_TOPO_ARCS);
      Copy(TArcs(), arcs);
      GDBLayer_t* nodes = MakeNamedLayer();
      GDBSetLayerType(nodes, GDB_LTYPE_TOPO_NODES);
      Copy(TNodes(), nodes);
      Reference(arcs, nodes, o_);
      GDBLinkTopoLayers(arcs, nodes, o_);
      for (GDBLayer_t* l : {arcs, nodes, o_}) GDBSyncLayer(l);
      j_.Remove(ot_.areas);
      j_.Remove(ot_.role == GDB_TOPO_ARCS ? ot_.nodes : ot_.arcs);
      return;
    }
    j_.Preserve(o_);
    Replace(TArcs(), o_);
    GDBSetLayerType(o_, GDB_LTYPE_TOPO_ARCS);
    // Beside a layer of the user's naming the new layers carry its name.
    const bool likeOutput = !state_.LayerName.empty();
    const std::string name = likeOutput ? (o_->pszName ? o_->pszName : "") : state_.LayerName;
    const std::string description =
        likeOutput ? (o_->pszDescription ? o_->pszDescription : "") : state_.LayerDescription;
    GDBLayer_t* nodes = MakeLayer(name.c_str(), description.c_str());
    GDBSetLayerType(nodes, GDB_LTYPE_TOPO_NODES);
    Copy(TNodes(), nodes);
    GDBLayer_t* areas = MakeLayer(name.c_str(), description.c_str());
    GDBSetLayerType(areas, GDB_LTYPE_TOPO_AREAS);
    Copy(TAreas(), areas);
    Reference(o_, nodes, areas);
    GDBLinkTopoLayers(o_, nodes, areas);
    for (GDBLayer_t* l : {o_, nodes, areas}) GDBSyncLayer(l);
  }

  // Each of the three layers names the other two.
  static void Reference(GDBLayer_t* arcs, GDBLayer_t* nodes, GDBLayer_t* areas) {
    GDBSetVectorLayerREF(areas, "ARC_REF", arcs);
    GDBSetVectorLayerREF(areas, "NODE_REF", nodes);
    GDBSetVectorLayerREF(arcs, "AREA_REF", areas);
    GDBSetVectorLayerREF(arcs, "NODE_REF", nodes);
    GDBSetVectorLayerREF(nodes, "AREA_REF", areas);
    GDBSetVectorLayerREF(nodes, "ARC_REF", arcs);
  }

  void Points() {
    GDBLayer_t* source = TNodes() ? TNodes() : t_;
    if (ot_.role != GDB_TOPO_NONE && ot_.nodes) {
      j_.Preserve(ot_.nodes);
      GDBUnlinkTopoLayers(o_);
      ClearAndReset(ot_.nodes);
      Copy(source, ot_.nodes);
      if (ot_.arcs != ot_.nodes) j_.Remove(ot_.arcs);
      if (ot_.areas != ot_.nodes) j_.Remove(ot_.areas);
      GDBSyncLayer(ot_.nodes);
    } else {
      ClearAndReset(o_);
      Copy(source, o_);
      GDBSyncLayer(o_);
    }
    GDBSetLayerType(o_, GDB_LTYPE_POINTS);
  }

  ReplaceJournal& j_;
  GDBLayer_t* t_;
  Topo tt_;
  GDBLayer_t* o_;
  Topo ot_;
  const DLWindowState& state_;
  int operateType_;
};

// The no-data value of a field written where several shapes were merged.
GDBField NoDataOf(int type) {
  GDBField value{};
  switch (type) {
    case GDB_FIELD_INTEGER:
      value.i = static_cast<int32_t>(strtol("-2147483648", nullptr, 10));
      break;
    case GDB_FIELD_FLOAT:
      value.f = -3.402823466e+38f;
      break;
    case GDB_FIELD_DOUBLE:
      value.d = -1.7976931348623158e+308;
      break;
    case GDB_FIELD_STRING:
      value.s = strdup("NoData");
      break;
    case GDB_FIELD_COUNTED_INT:
      value.l = static_cast<int32_t*>(calloc(1, sizeof(int32_t)));
      break;
    default:
      break;
  }
  return value;
}

}  // namespace

int DLLayer::ReplaceOldLayers(int kind) {
  GDBLayer_t* result = TargetLayerDef.GetGDBLayer();
  GDBLayer_t* old = OutLayerDef.GetGDBLayer();
  FILE* temp = TargetLayerDef.GetFILEPtr();
  if (!result || !old || !temp) return 0;
  RawCopyScope rawCopy;
  GDBFlushCache(result);
  ReplaceJournal journal(temp, old);
  const int done = IMPTrapHere([&] {
    Replacement steps(journal, result, old, *WindowState, OperateType);
    steps.Run(kind);
  });
  if (!done) {
    std::string reason = IMPErrString() ? IMPErrString() : "";
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    const int restored = journal.Rollback(old->fp);
    // The temporary file holds the result and the saved layers: it stays.
    GDBSync(temp);
    IMPError(-1, IMP_WARNING,
             NLSLookup("@DissolveReplaceFailed:The dissolve result could not replace the layer `%s' (%s). %s The "
                       "result is kept in `%s'."),
             old->pszName ? old->pszName : "", reason.c_str(),
             restored ? NLSLookup("@DissolveLayerRestored:The layer was put back as it was.")
                      : NLSLookup("@DissolveLayerNotRestored:The layer could not be put back; a copy of it is in the "
                                  "same file."),
             fp2filename(temp));
    // A memory-resident file would vanish when closed; it stays open.
    if (fp2type(temp) != GDB_FORMAT_MEMORY) GDBClose(temp);
    TempFile = nullptr;
    TempPath.clear();
    TargetLayerDef.Set(nullptr, -1, -1, 0);
    return 0;
  }
  IMPTrapHere([&] { journal.Commit(old->fp); });
  DiscardTargetFile();
  return 1;
}

int DLLayer::AddDataToInPlaceLayer(GDBLayer_t* dissolved, GDBLayer_t* inPlace, std::map<int, int>& idMap) {
  return IMPTrapHere([&] {
    GDBBatchScope batch(inPlace);
    const int n = GDBGetNumFields(inPlace);
    std::map<int, int> fieldMap;
    AddNewFieldsToTargetLayer(inPlace, dissolved, fieldMap);
    const bool areas = GDBIsTopoLayer(dissolved) == GDB_TOPO_AREAS;
    // The members' values are taken before any shape is rewritten: a
    // member may be a shape that an earlier output reuses.
    struct Records {
      GDBLayer_t* layer;
      std::map<int, GDBField*> of;
      ~Records() {
        for (auto& entry : of) GDBRecordFree(layer, entry.second);
      }
    } records{inPlace, {}};
    std::map<int, GDBField*>& memberRecords = records.of;
    for (const auto& entry : MergedMembers)
      if (entry.second.size() == 1) {
        const int member = *entry.second.begin();
        if (!memberRecords.count(member)) memberRecords[member] = GDBGetRecord(inPlace, member);
      }
    std::set<int> kept;
    int s = GDBGetNext(inPlace, -1);
    for (const auto& entry : MergedMembers) {
      const int r = entry.first;
      const std::set<int>& members = entry.second;
      // More results than old shapes: the rest become new shapes.
      if (s < 0) s = GDBCreateShape(inPlace, -1);
      ShapeOwner owned{inPlace, GDBGetShape(inPlace, s)};
      if (!owned.shape) owned.shape = GDBShapeAlloc(inPlace);
      GDBShape* shape = owned.shape;
      const GDBField* single = members.size() == 1 ? memberRecords[*members.begin()] : nullptr;
      for (int f = 0; f < n && shape->pasRecord; ++f) {
        const int type = GDBGetFieldType(inPlace, f);
        if (members.size() == 1 && single) {
          GDBFieldFree(type, &shape->pasRecord[f]);
          shape->pasRecord[f] = GDBFieldCopy(type, &single[f]);
        } else if (members.size() >= 2) {
          GDBFieldFree(type, &shape->pasRecord[f]);
          shape->pasRecord[f] = NoDataOf(type);
        }
      }
      const GDBShape* result = GDBGetShapeRef(dissolved, r);
      if (result && result->pasRecord && shape->pasRecord)
        for (const auto& pair : fieldMap) {
          const int type = GDBGetFieldType(inPlace, pair.second);
          GDBFieldFree(type, &shape->pasRecord[pair.second]);
          shape->pasRecord[pair.second] = GDBFieldCopy(type, &result->pasRecord[pair.first]);
        }
      if (result && !areas) {
        free(shape->pasVertices);
        shape->pasVertices = GDBVertexCopy(result->pasVertices, result->nVertices);
        shape->nVertices = result->nVertices;
      }
      GDBSetShape(inPlace, s, shape);
      kept.insert(s);
      idMap[r] = s;
      s = GDBGetNext(inPlace, s);
    }
    std::vector<int> gone;
    for (int id = GDBGetNext(inPlace, -1); id >= 0; id = GDBGetNext(inPlace, id))
      if (!kept.count(id)) gone.push_back(id);
    for (int id : gone) GDBDeleteShape(inPlace, id);
  });
}
