// The combined-layer driver: the member files opened or shared, the fields common to all members, shapes read
// member after member, the slots and registration, and the adding and removing of members in the host's metadata.
#include "base/gdbfrmts/cmb/cmb.h"

#include <strings.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Presents the shapes of several member layers as one vector layer that can only be read. Build
// turns a path into a host segment, opens the members its metadata lists, and flattens their shape
// ids into two parallel arrays; DefineFields then keeps the fields they share. The slots find the
// record by its handle in the gFiles list and fetch a shape from its member when asked. Release
// undoes whatever Build got done, both on close and after a failed open. The public functions at
// the end edit only the host's metadata, so a layer already open keeps the members it was built
// with.
struct RefFree {
  void operator()(GDBLRef* ref) const { GDBDestroyLRef(ref); }
};
using Ref = std::unique_ptr<GDBLRef, RefFree>;

// One open combined data set. memberFiles and membersKept run in parallel, and so do shapeLayer
// and shapeSource; each pair must grow together.
struct CMBInfo {
  CMBInfo* next = nullptr;
  FILE* handle = nullptr;
  // True when the host was already open before this data set; Release then leaves it open.
  bool hostKept = false;
  FILE* host = nullptr;
  // Holds at most one layer, owned here. It stays empty when Build fails early, so the slots test
  // layerCount before using it.
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  // Borrowed from the data sets in memberFiles, so these pointers are good only while those stay
  // open.
  std::vector<GDBLayer_t*> members;
  std::vector<FILE*> memberFiles;
  std::vector<bool> membersKept;
  std::vector<int32_t> shapeLayer;   // per combined id, the member
  std::vector<int32_t> shapeSource;  // per combined id, the member's id
  // Set when a member has linked topology or a field named RingStart; the combined layer then gets
  // a ring start field of its own.
  bool rings = false;
};

CMBInfo* gFiles = nullptr;

// Promote leaves the matching record at the head of the list, which is why gFiles is the answer.
// Each successful lookup may therefore reorder the list.
CMBInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

CMBInfo* InfoOf(const GDBLayer_t* layer) { return layer ? Find(layer->fp) : nullptr; }

std::string EntryKey(const char* form, int n) {
  char key[64];
  std::snprintf(key, sizeof key, form, n);
  return key;
}
std::string RefKey(int n) { return EntryKey("Combined<%d>_Layer_REF", n); }
std::string QueryKey(int n) { return EntryKey("Attribute<%d>_Query", n); }

// Two names of one file: the same device and inode (names alone differ
// for one file reached by two paths, and case matters here).
bool SameFile(const char* a, const char* b) { return IMPFilenameCompare(a, b) != 0; }

// A data set handle already open on the file, or null.
FILE* OpenHandleOf(const char* path) {
  // The list is freed here, but the handles in it belong to whoever opened them.
  std::unique_ptr<void*, HeapFree> handles(fpFileList());
  for (void** h = handles.get(); h && *h; ++h) {
    if (!fpTestFlag(*h, FPF_GDB)) continue;
    const int format = fp2type(*h);
    // These names are labels or paths of their own, never a file.
    if (format == GDB_FORMAT_MEMORY || format == GDB_FORMAT_COMPRESSED_MEMORY || format == GDB_FORMAT_COMBINED)
      continue;
    // The first match in list order is taken.
    if (SameFile(fp2filename(*h), path)) return static_cast<FILE*>(*h);
  }
  return nullptr;
}

// The handle of the file: one already open (kept), else opened here.
FILE* Acquire(const char* path, const char* mode, bool* kept) {
  // Sharing an open handle also covers two members in one file: the first call opens it, the
  // second finds it and reports it as kept, so Release closes it once.
  if (FILE* open = OpenHandleOf(path)) {
    *kept = true;
    return open;
  }
  *kept = false;
  return GDBOpen(path, mode);
}

// The reference of a combined path, made absolute: a relative host path
// is read from the working folder.
Ref ParsePath(const char* path) {
  // The search minds case, so the "GDB_CMB" at the front of a path does not match; whatever stands
  // before "gdb:" is dropped.
  const char* at = path ? std::strstr(path, "gdb:") : nullptr;
  if (!at) return nullptr;
  std::string text = at;
  const char* rest = at + 4;
  // With the working folder /data, "gdb:town.x/{VEC:2}" becomes "gdb:/data/town.x/{VEC:2}". A path
  // that starts with either kind of slash is left as it is.
  if (*rest && *rest != '/' && *rest != '\\') {
    // Given a null buffer, getcwd allocates the text itself, so it has to be freed. If it fails,
    // the relative path is parsed unchanged.
    std::unique_ptr<char, HeapFree> cwd(getcwd(nullptr, 0));
    if (cwd) text = std::string("gdb:") + cwd.get() + "/" + rest;
  }
  return Ref(GDBParseREF(nullptr, text.c_str()));
}

// Integer, float and double fields meet as doubles.
bool Numeric(int type) { return type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE || type == GDB_FIELD_INTEGER; }
// Types that differ yet pass are both numeric. AsDouble and the widening in DefineFields rely on
// this.
bool Compatible(int a, int b) { return a == b || (Numeric(a) && Numeric(b)); }

// The member's field of the name and a compatible type, -1 when none.
int MemberField(const GDBLayer_t* member, const char* name, int type) {
  // A field with the right name but an incompatible type does not end the search; a later field
  // may still match.
  for (int j = 0; j < member->nFields; ++j)
    if (IMPSameName(member->pasFieldDefn[j].pszName, name) && Compatible(member->pasFieldDefn[j].nType, type)) return j;
  return -1;
}

GDBField AsDouble(int type, const GDBField& value) {
  GDBField out;
  // Reads the one member of the value that its type fills. Text and lists must not come here, as
  // they would be read as a double.
  out.d = type == GDB_FIELD_INTEGER ? value.i : type == GDB_FIELD_FLOAT ? value.f : value.d;
  return out;
}

// Closes what the record opened and frees it; nothing is left open but
// what was open before.
void Release(CMBInfo* r) {
  // A record whose build failed before it was linked is simply not found, and the freeing goes on.
  for (CMBInfo** link = &gFiles; *link; link = &(*link)->next)
    if (*link == r) {
      *link = r->next;
      break;
    }
  // Entries may be null, since Build stores the result of a failed open too.
  for (size_t i = 0; i < r->memberFiles.size(); ++i)
    if (r->memberFiles[i] && !r->membersKept[i]) GDBClose(r->memberFiles[i]);
  if (r->host && !r->hostKept) GDBClose(r->host);
  if (r->handle) {
    // RawDefine may have failed, so the raw engine is asked whether it knows the handle. The trap
    // keeps an error in closing from skipping the rest of the freeing.
    IMPTrapHere([&] {
      if (RawPromote(r->handle)) RawClose(r->handle);
    });
    fpDealloc(r->handle);
  }
  for (int i = 0; i < r->layerCount; ++i) GDBLayerFree(r->layers[i]);
  std::free(r->layers);
  delete r;
}

// Takes the first member's fields in their order and keeps those that each other member can match.
// If the first has A as integer and B as text, and the second has A as float and B as integer, A
// becomes a double and B is dropped.
void DefineFields(CMBInfo* r, GDBLayer_t* layer) {
  const GDBLayer_t* first = r->members.empty() ? nullptr : r->members[0];
  // Must be finished before the field loop, which leaves out the arc and ring fields when rings is
  // set.
  for (const GDBLayer_t* m : r->members)
    for (int j = 0; j < m->nFields; ++j)
      if (IMPSameName(m->pasFieldDefn[j].pszName, "RingStart")) r->rings = true;
  for (int f = 0; first && f < first->nFields; ++f) {
    const GDBDefn& defn = first->pasFieldDefn[f];
    // Starts as the first member's type and turns to double at the first member that differs.
    // Integer, float, integer gives double.
    int type = defn.nType;
    bool common = true;
    for (size_t k = 1; k < r->members.size() && common; ++k) {
      const int j = MemberField(r->members[k], defn.pszName, defn.nType);
      if (j < 0)
        common = false;
      else if (r->members[k]->pasFieldDefn[j].nType != type)
        type = GDB_FIELD_DOUBLE;
    }
    if (!common) continue;
    // The ring starts of whole polygons get a field of their own below.
    if (r->rings && (IMPSameName(defn.pszName, "ArcIdList") || IMPSameName(defn.pszName, "RingStart"))) continue;
    // Also taken when the first member's field is a double and the others are narrower: its
    // default and format still fit.
    if (type == defn.nType) {
      GDBDefineNewField(layer, defn.pszName, defn.pszDescription, type, &defn.uDefault, defn.pszFormat);
    } else {
      // A double field's default is read from d, so a default held as integer or float has to be
      // converted first.
      const GDBField value = AsDouble(defn.nType, defn.uDefault);
      GDBDefineNewField(layer, defn.pszName, defn.pszDescription, type, &value, nullptr);
    }
  }
  if (r->rings) {
    // A counted list starts with its length, so a single 0 is an empty list.
    int32_t none[1] = {0};
    GDBField empty;
    empty.l = none;
    GDBAddAttInfo(layer, "RingStart", GDB_FIELD_COUNTED_INT, &empty);
    // The new field was appended, so it is the last one. CMBGetShape uses this index to store the
    // ring starts of assembled polygons.
    layer->nRingStartField = layer->nFields - 1;
  }
}

// Builds the record behind the path; errors unwind to the caller's trap.
void Build(CMBInfo* r, const char* path, const char* mode) {
  // Each thing opened or allocated is put into the record as soon as it exists, because an error
  // can unwind from almost any step and Release frees only what the record holds.
  Ref host = ParsePath(path);
  if (!host)
    IMPError(11, IMP_ERROR,
             NLSLookup("@CombinedLayerPath_FLN_WithoutHostReference:The combined layer path %s\nnames no host layer "
                       "(\"gdb:\" reference).\n"),
             path);
  // The caller's mode applies to the host alone; members are opened with "r".
  r->host = Acquire(host->path, mode, &r->hostKept);
  // Falls back to error 3 when the failed open left no error number.
  if (!r->host) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", MkName("%s", IMPErrString()));
  const int segment = host->number;

  // The data set has no file behind it: the raw engine gets a size of 512 by 512 with no channels,
  // just enough for a valid handle.
  r->handle = static_cast<FILE*>(fpAlloc(path, GDB_FORMAT_COMBINED, r));
  if (RawDefine(r->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", MkName("%s", IMPErrString()));
  // From here on Find knows the handle, and Release will unlink the record.
  r->next = gFiles;
  gFiles = r;

  GDBLayer_t* layer = GDBIncreaseLayerArray(r->handle, &r->layers, &r->layerCount);
  // The layer answers to the host's segment number, so the number in the path is also the one to
  // ask CMBGetLayer for.
  layer->nSegment = segment;
  // A host segment without a layer is no error here; the names given at allocation then stay.
  if (GDBLayer_t* hostLayer = GDBGetLayer(r->host, segment)) {
    std::free(layer->pszName);
    std::free(layer->pszDescription);
    layer->pszName = _HString(hostLayer->pszName);
    layer->pszDescription = _HString(hostLayer->pszDescription);
  }

  const int count = GDBGetNumCmb(r->host, segment);
  for (int n = 1; n <= count; ++n) {
    // The reference is parsed against the host, unlike the combined path itself, which ParsePath
    // has already made absolute.
    const char* text = GDBFetchMetaDataEntry(r->host, GDB_SEG_VECTOR, segment, RefKey(n).c_str());
    Ref ref(text ? GDBParseREF(r->host, text) : nullptr);
    // One bad entry fails the whole open, so a combined layer never shows just part of its
    // members.
    if (!ref)
      IMPError(23, IMP_ERROR,
               NLSLookup("@CombinedLayerMember_NUM_Of_FLN_Unreadable:Member %d of the combined layer "
                         "%s\nhas no readable layer reference.\n"),
               n, path);
    bool kept = false;
    FILE* file = Acquire(ref->path, "r", &kept);
    // Stored before the layer is checked, even when null: a file whose layer is missing still gets
    // closed, and the two arrays stay aligned.
    r->memberFiles.push_back(file);
    r->membersKept.push_back(kept);
    GDBLayer_t* member = file ? GDBGetLayer(file, ref->number) : nullptr;
    if (!member)
      IMPError(23, IMP_ERROR,
               NLSLookup("@CombinedLayerMember_NUM_Layer_NUM_Of_FLN_NotOpened:Member %d of the combined layer, "
                         "layer %d of\n%s, cannot be opened.\n"),
               n, ref->number, ref->path);
    r->members.push_back(member);
    // Linking here, once per member, is what lets CMBGetShape ask later whether the member holds
    // topological areas.
    if (GDBLinkTopoLayers(member, nullptr, nullptr) && member->psTopo) r->rings = true;
    const int index = static_cast<int>(r->members.size()) - 1;
    // Lists the member's ids as they are now. With ids 0 and 4 in the first member and 7 in the
    // second, shapeLayer is 0, 0, 1 and shapeSource is 0, 4, 7, so combined id 2 is shape 7 of the
    // second member.
    for (int id = GDBGetFirst(member); id != -1; id = GDBGetNext(member, id)) {
      r->shapeLayer.push_back(index);
      r->shapeSource.push_back(id);
    }
  }
  // Comes last because it needs the full member list and the rings flag.
  DefineFields(r, layer);
}

// ---- slots ----

int CMBTest(const GDBTestInfo* probe) {
  if (!probe || !probe->path) return 0;
  // A path probed as missing must start with the prefix, in upper or lower case.
  if (probe->kind == GDB_PROBE_MISSING && strncasecmp(probe->path, "GDB_CMB:", 8) == 0) return 1;
  // Otherwise the name may stand anywhere in the path, but in capitals, and at least 3 header
  // bytes must have been read.
  return probe->headerLength >= 3 && std::strstr(probe->path, "GDB_CMB") ? 1 : 0;
}

FILE* CMBOpen(const char* path, const char* mode) {
  CMBInfo* r = new CMBInfo();
  // Build reports failure only by unwinding, so a false answer from the trap means the record is
  // half built and has to be released.
  if (!IMPTrapHere([&] { Build(r, path, mode ? mode : "r"); })) {
    Release(r);
    return nullptr;
  }
  return r->handle;
}

int CMBClose(FILE* fp) {
  CMBInfo* r = Find(fp);
  if (!r) return 0;
  // Errors while closing stop at this trap; the caller gets 0 either way.
  IMPTrapHere([&] { Release(r); });
  return 0;
}

GDBLayer_t* CMBGetLayer(FILE* fp, int segment) {
  CMBInfo* r = Find(fp);
  return r && r->layerCount > 0 && r->layers[0]->nSegment == segment ? r->layers[0] : nullptr;
}

int CMBSegNext(FILE* fp, int layerType, int previous) {
  CMBInfo* r = Find(fp);
  // There is one segment, so only a walk that starts at 0 finds anything.
  if (!r || r->layerCount < 1 || layerType != GDB_SEG_VECTOR || previous != 0) return -1;
  return r->layers[0]->nSegment;
}

int CMBGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  CMBInfo* r = InfoOf(layer);
  if (!r || r->members.empty()) return 0;
  // The first member speaks for the whole layer; CMBGetShape passes on each member's vertices
  // without converting them.
  return GDBGetProjectionInfo(r->members[0], projection);
}

int CMBGetNextShapeId(GDBLayer_t* layer, int previous) {
  CMBInfo* r = InfoOf(layer);
  if (!r || r->members.empty()) return -1;
  const int n = static_cast<int>(r->shapeSource.size());
  // Combined ids are the positions 0 to n - 1. With three shapes, -1 gives 0, 1 gives 2, and 2
  // ends the walk; with none, -1 ends it at once.
  if (previous < -1 || previous >= n - 1) return -1;
  return previous + 1;
}

GDBShape* CMBGetShape(GDBLayer_t* layer, int id) {
  CMBInfo* r = InfoOf(layer);
  if (!r || id < 0 || id >= static_cast<int>(r->shapeSource.size())) return nullptr;
  // Translates the combined id into a member and that member's own id, which the calls below need.
  GDBLayer_t* member = r->members[static_cast<size_t>(r->shapeLayer[static_cast<size_t>(id)])];
  const int source = r->shapeSource[static_cast<size_t>(id)];
  // Each call allocates a fresh shape laid out for the combined layer, and the caller receives it.
  GDBShape* shape = GDBShapeAlloc(layer);
  for (int f = 0; f < layer->nFields; ++f) {
    const GDBDefn& defn = layer->pasFieldDefn[f];
    // Looked up by name for each shape, because members may hold the shared fields in different
    // positions.
    const int j = MemberField(member, defn.pszName, defn.nType);
    const GDBField* value = j >= 0 ? GDBGetFieldValue(member, source, j) : nullptr;
    if (!value) continue;
    const int type = member->pasFieldDefn[j].nType;
    // The allocated record may already own a value in this place; overwriting it without freeing
    // would leak it.
    GDBFieldFree(defn.nType, &shape->pasRecord[f]);
    // The types differ only where DefineFields widened the field to double.
    shape->pasRecord[f] = type == defn.nType ? GDBFieldCopy(type, value) : AsDouble(type, *value);
  }
  // Such a member stores its polygons as arcs, so the outline has to be put together before it can
  // be handed out.
  if (GDBIsTopoLayerLinked(member) == GDB_TOPO_AREAS) {
    int32_t* ringStarts = nullptr;
    int error = 0;
    GDBShape* whole = GDBGetWholePolygon(member, source, &ringStarts, 0, &error);
    if (whole && !error) {
      // The vertices change owner. Clearing them in the assembled shape keeps GDBShapeFree from
      // freeing them with it.
      shape->pasVertices = whole->pasVertices;
      shape->nVertices = whole->nVertices;
      whole->pasVertices = nullptr;
      whole->nVertices = 0;
      const int field = layer->nRingStartField;
      if (field >= 0 && field < layer->nFields && ringStarts) {
        // Replaces whatever the record holds with the ring starts of the assembled outline. The
        // list then belongs to the shape, and the pointer is cleared so that the free below does
        // nothing.
        GDBFieldFree(GDB_FIELD_COUNTED_INT, &shape->pasRecord[field]);
        shape->pasRecord[field].l = ringStarts;
        ringStarts = nullptr;
      }
    }
    // Frees the ring starts when assembly failed or the layer has no field for them.
    std::free(ringStarts);
    GDBShapeFree(member, whole);
  } else {
    int count = 0;
    GDBVertex* vertices = GDBGetVertices(member, source, &count);
    // The array is taken over as it is; an empty answer is freed and the shape stays without
    // vertices.
    if (vertices && count > 0) {
      shape->pasVertices = vertices;
      shape->nVertices = count;
    } else {
      std::free(vertices);
    }
  }
  return shape;
}

StringList CMBMetaDataIO(FILE* fp, int mode, int layerType, int index, StringList entries) {
  CMBInfo* r = Find(fp);
  if (!r || !r->host) return nullptr;
  // The combined layer has no metadata of its own: reads and writes go straight to the host's
  // driver.
  GDBInfo_s* info = GDBGetFormatInfo(fp2type(r->host));
  return info && info->MetaDataIO ? info->MetaDataIO(r->host, mode, layerType, index, entries) : nullptr;
}

// The entry whose reference, read against the host, names the member's
// file and segment; 0 when none.
int EntryOf(FILE* host, int segment, const char* memberFile, int memberSegment) {
  const int count = GDBGetNumCmb(host, segment);
  for (int n = 1; n <= count; ++n) {
    const char* text = GDBFetchMetaDataEntry(host, GDB_SEG_VECTOR, segment, RefKey(n).c_str());
    Ref ref(text ? GDBParseREF(host, text) : nullptr);
    // File and segment must both match. An unreadable entry is passed over here, whereas it makes
    // Build fail.
    if (ref && ref->number == memberSegment && SameFile(ref->path, memberFile)) return n;
  }
  return 0;
}

}  // namespace

GDBInfo_s* CMBRegister() {
  GDBInfo_s* info = GDBRegister(GDB_FORMAT_COMBINED);
  if (!info) return nullptr;
  info->Test = CMBTest;
  info->Open = CMBOpen;
  info->Close = CMBClose;
  // Only reading slots for shapes are filled in; nothing here creates, changes or deletes one.
  info->GetLayer = CMBGetLayer;
  info->SegNext = CMBSegNext;
  info->GetProjectionInfo = CMBGetProjectionInfo;
  info->GetNextShapeId = CMBGetNextShapeId;
  info->GetShape = CMBGetShape;
  info->MetaDataIO = CMBMetaDataIO;
  std::strcpy(info->ShortName, "CMB");
  info->Description = "ZYQ Combined Layer";
  GDBCaps_t& c = info->Caps;
  c.CapWord6 = 0;
  c.MaxLayers = 1;
  c.CapWord15 = c.CapWord17 = c.CapWord18 = c.CapWord19 = 1;
  // Matches CMBGetShape, which gives the caller a new shape each time instead of a shared buffer.
  c.ShapesHandedOver = 1;
  c.NoCreateList = c.NoFileMask = 1;
  return info;
}

int GDBGetNumCmb(FILE* host, int segment) {
  if (!host) return 0;
  // Stops at the first missing number: with entries 1 and 3 the answer is 1. Removal has to close
  // gaps for this reason.
  int n = 0;
  while (GDBFetchMetaDataEntry(host, GDB_SEG_VECTOR, segment, RefKey(n + 1).c_str())) ++n;
  return n;
}

int GDBAddCombinedLayer(FILE* host, int segment, const char* memberFile, int memberSegment, const char* query) {
  if (!host || !memberFile) return 0;
  const char* hostName = fp2filename(host);
  // A segment that listed itself as a member would have to be read to build itself.
  if (memberSegment == segment && SameFile(hostName, memberFile)) return 0;
  if (EntryOf(host, segment, memberFile, memberSegment)) return 0;
  // The count runs to the first gap, so count + 1 is a free number.
  const int n = GDBGetNumCmb(host, segment) + 1;
  HeapText ref(GDBBuildREF(1, hostName, memberFile, GDB_SEG_VECTOR, memberSegment));
  GDBSetMetaDataEntry(host, GDB_SEG_VECTOR, segment, RefKey(n).c_str(), ref.get());
  if (query && *query) GDBSetMetaDataEntry(host, GDB_SEG_VECTOR, segment, QueryKey(n).c_str(), query);
  return 1;
}

void GDBRemoveCombinedLayer(FILE* host, int segment, const char* memberFile, int memberSegment) {
  if (!host || !memberFile) return;
  const int k = EntryOf(host, segment, memberFile, memberSegment);
  if (!k) return;
  const int count = GDBGetNumCmb(host, segment);
  // Moves later entries down by one. Removing 2 of 4 copies 3 to 2 and 4 to 3, and the old 4 is
  // cleared after the loop. Removing the last entry skips the loop.
  for (int n = k; n < count; ++n) {
    // Reference and query move together, or a query would end up with the wrong member. A later
    // entry without a query passes null, which clears the query of the entry it replaces.
    for (auto key : {RefKey, QueryKey}) {
      const char* later = GDBFetchMetaDataEntry(host, GDB_SEG_VECTOR, segment, key(n + 1).c_str());
      // Copied first, because the fetched text belongs to the metadata that the next call changes.
      HeapText value(later ? _HString(later) : nullptr);
      GDBSetMetaDataEntry(host, GDB_SEG_VECTOR, segment, key(n).c_str(), value.get());
    }
  }
  GDBSetMetaDataEntry(host, GDB_SEG_VECTOR, segment, RefKey(count).c_str(), nullptr);
  GDBSetMetaDataEntry(host, GDB_SEG_VECTOR, segment, QueryKey(count).c_str(), nullptr);
}
