// The GCP classes' members: the point, the undoable set with its projections and units, the GCP segment layer read
// and written through the driver, the fitted polynomial or thin-plate transform, and the data access hooks.

#include "base/render/objects/tyrngcp.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/proj/gcpmodel.h"
#include "base/proj/gctpconv.h"
#include "base/proj/tpsmodel.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"

namespace {

// Room for a unit text with its terminator, so 19 characters are kept. CopyText writes with this
// limit whatever buffer it is given, so a caller's text buffers must hold at least 20 bytes.
constexpr int kClassicTextSize = 20;
// The starting room when a layer reads or writes its points; the arrays grow when there are more.
constexpr int kLayerArraySize = 256;
// A fixed limit, unlike the layer's size above: Prepare refuses to fit a set with more points than
// this.
constexpr int kTransformArraySize = 1024;
// A driver that asks for more points than this is not believed.
constexpr int kMostPointsFromDriver = 1 << 20;
// Convert puts this into both coordinates of its points when no model can be fitted.
constexpr int kFailed = -12345;

void CopyText(char* out, const char* text) {
  if (!out) return;
  std::snprintf(out, kClassicTextSize, "%s", text ? text : "");
}

char* Duplicate(const char* text) { return text ? strdup(text) : nullptr; }

// A null text and an empty one count as the same.
bool SameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// Selections -1 and 1 both take ids from 0 up, 2 takes the negative ones, 0 takes all and other
// values take none. Of the ids 5 and -3, selection 1 keeps 5 and selection 2 keeps -3. The
// difference between -1 and 1 is the warning that GetClassicGCPs gives for skipped points.
bool Selected(int selection, int id) {
  switch (selection) {
    case -1:
    case 1:
      return id >= 0;
    case 0:
      return true;
    case 2:
      return id < 0;
    default:
      return false;
  }
}

// The record is initialised first, so a null or empty name leaves a plain initialised projection
// and nothing of the former one.
void ProjectionFromName(ProjInfo_t* p, const char* name) {
  InitProjInfo(p, 0);
  if (name && *name) Geosys2ProjInfo(p, name, 0, 0, 1, 1);
}

// One undo snapshot. The two unit texts are heap copies owned by the snapshot, and the struct has
// no destructor for them, so it has to be released through DestroyState.
struct GCPSetState {
  int defaultOrder;
  ProjInfo_t geo, raster;
  char* geoElevUnits;
  char* rasterElevUnits;
  std::vector<TYRNGCP> points;
};

// The classic form in arrays that grow.
struct ClassicArrays {
  char rasterUnits[kClassicTextSize] = {}, geoUnits[kClassicTextSize] = {};
  char rasterElevUnits[kClassicTextSize] = {}, geoElevUnits[kClassicTextSize] = {};
  std::vector<int> ids;
  // Indices 0 to 2 hold raster x, y and z, and 3 to 5 hold the ground x, y and z, in the order of
  // the classic argument list.
  std::vector<double> v[6];
  explicit ClassicArrays(int size) { Resize(size); }
  // Zeroes everything and keeps no old values, so after growing the arrays the points have to be
  // fetched again.
  void Resize(int size) {
    ids.assign(static_cast<size_t>(size), 0);
    for (auto& a : v) a.assign(static_cast<size_t>(size), 0.0);
  }
  int Size() const { return static_cast<int>(ids.size()); }
  // Offers the present size as room. When the set holds more points, count comes back larger than
  // Size() and the arrays are untouched; the caller then resizes and takes again, or gives up.
  void Take(const TYRNGCPSet* set, int selection, int* count) {
    *count = Size();
    set->GetClassicGCPs(count, selection, rasterUnits, geoUnits, rasterElevUnits, geoElevUnits, ids.data(), v[0].data(),
                        v[1].data(), v[2].data(), v[3].data(), v[4].data(), v[5].data());
  }
};

}  // namespace

// ---- the point ----

TYRNGCP::TYRNGCP() { id[0] = '\0'; }

// The ground coordinates come before the raster ones here, the reverse of the classic argument
// lists and of the saved entries. A text longer than the id field is cut.
TYRNGCP::TYRNGCP(const char* text, int flagValue, double gx, double gy, double gz, double rx, double ry, double rz)
    : flag(flagValue), geoX(gx), geoY(gy), geoZ(gz), rasterX(rx), rasterY(ry), rasterZ(rz) {
  std::snprintf(id, sizeof id, "%s", text ? text : "");
}

// ---- the set ----

TYRNGCPSet::TYRNGCPSet(TYRNObject* parent, const char* name) : TYRNUndo(parent, name) {
  mcRegisterTYRNClass("TYRNGCPSet", "TYRNUndo", Create);
  InitProjInfo(&geoProjection, 0);
  InitProjInfo(&rasterProjection, 0);
}

TYRNGCPSet::~TYRNGCPSet() {
  std::free(geoElevUnits);
  std::free(rasterElevUnits);
  // The undo stack is cleaned up in this destructor and not left to the base class: once this body
  // has ended, virtual calls no longer reach this class's DestroyState, which knows how to free
  // the snapshots.
  points.DestroyContents();
  CleanupUndoStack();
}

// The way owners hear of a change: a GCP layer writes its segment or marks itself modified, and a
// transform forgets its fit. The callbacks are registered as immediate, so a setter on a layer's
// set can lead to a driver write.
void TYRNGCPSet::Changed() { SendEvent(new JGCPSetChangedEvent(nullptr)); }

void TYRNGCPSet::DestroyPoints() { points.DestroyContents(); }

TYRNGCP* TYRNGCPSet::GetGCPRef(int index) const { return static_cast<TYRNGCP*>(points[index]); }

// Stores a copy, so the argument stays the caller's. The copy is made before the old point is
// deleted, which makes it possible to pass the very point that is being replaced.
void TYRNGCPSet::SetGCP(int index, const TYRNGCP* point) {
  if (index < 0 || !point) return;
  TYRNGCP* old = GetGCPRef(index);
  points.SetAt(index, new TYRNGCP(*point));
  delete old;
  Changed();
}

// Takes over the point itself, unlike SetGCP. It must have been made with new, because the set
// deletes it later.
void TYRNGCPSet::AddGCP(TYRNGCP* point) {
  if (!point) return;
  points.Add(point);
  Changed();
}

// Leaves an empty slot instead of moving the later points down, so their indices stay valid. This
// is why the loops over the points test for null.
void TYRNGCPSet::RemoveGCP(int index) {
  TYRNGCP* old = GetGCPRef(index);
  if (!old) return;
  points.SetAt(index, nullptr);
  delete old;
  Changed();
}

void TYRNGCPSet::ClearGCPs() {
  DestroyPoints();
  Changed();
}

void TYRNGCPSet::SetGeoProjection(const ProjInfo_t* projection) {
  if (!projection) return;
  geoProjection = *projection;
  Changed();
}

void TYRNGCPSet::SetRasterProjection(const ProjInfo_t* projection) {
  if (!projection) return;
  rasterProjection = *projection;
  Changed();
}

void TYRNGCPSet::SetDefaultOrder(int order) {
  defaultOrder = order;
  Changed();
}

void TYRNGCPSet::SetGeoElevUnits(const char* units) {
  // The copy is made before the old text is freed, so passing the set's own text works.
  char* copy = Duplicate(units);
  std::free(geoElevUnits);
  geoElevUnits = copy;
  Changed();
}

void TYRNGCPSet::SetRasterElevUnits(const char* units) {
  char* copy = Duplicate(units);
  std::free(rasterElevUnits);
  rasterElevUnits = copy;
  Changed();
}

void TYRNGCPSet::SetFrom(const TYRNGCPSet* other) {
  // Copying a set onto itself would destroy the points before they were read.
  if (!other || other == this) return;
  defaultOrder = other->defaultOrder;
  geoProjection = other->geoProjection;
  rasterProjection = other->rasterProjection;
  SetGeoElevUnits(other->geoElevUnits);
  SetRasterElevUnits(other->rasterElevUnits);
  DestroyPoints();
  // The bound counts slots, not points. Empty slots of the other set are skipped, so points in
  // slots 0 and 2 arrive in slots 0 and 1.
  const int end = const_cast<XOMArray&>(other->points).GetMaxIndex();
  for (int i = 0; i < end; ++i)
    if (const TYRNGCP* p = other->GetGCPRef(i)) points.Add(new TYRNGCP(*p));
  Changed();
}

// Projections are compared by ProjCompatible and unit texts with null equal to empty, but
// coordinates, flags and ids must match exactly. Order matters too: the same points in another
// order make the sets unequal.
int TYRNGCPSet::IsEqual(const TYRNGCPSet* other) const {
  if (!other) return 0;
  if (defaultOrder != other->defaultOrder || !ProjCompatible(&geoProjection, &other->geoProjection) ||
      !ProjCompatible(&rasterProjection, &other->rasterProjection) || !SameText(geoElevUnits, other->geoElevUnits) ||
      !SameText(rasterElevUnits, other->rasterElevUnits) || GetNumGCPs() != other->GetNumGCPs())
    return 0;
  // Packs copies of the arrays, so empty slots do not count and the sets keep their own indices.
  // Points in slots 0 and 2 match the same points in slots 0 and 1. The equal point counts checked
  // above let one index run over both arrays.
  XOMArray mine(points), theirs(other->points);
  mine.Pack();
  theirs.Pack();
  for (int i = 0; i < mine.GetCount(); ++i) {
    const TYRNGCP* a = static_cast<const TYRNGCP*>(mine[i]);
    const TYRNGCP* b = static_cast<const TYRNGCP*>(theirs[i]);
    if (a->flag != b->flag || a->geoX != b->geoX || a->geoY != b->geoY || a->geoZ != b->geoZ ||
        a->rasterX != b->rasterX || a->rasterY != b->rasterY || a->rasterZ != b->rasterZ ||
        std::strcmp(a->id, b->id) != 0)
      return 0;
  }
  return 1;
}

void TYRNGCPSet::GetClassicGCPs(int* count, int selection, char* rasterUnits, char* geoUnits, char* rasterElevText,
                                char* geoElevText, int* ids, double* rasterX, double* rasterY, double* rasterZ,
                                double* geoX, double* geoY, double* geoZ) const {
  // On entry count is the room in the arrays. It is compared with the whole set, whatever the
  // selection: with 300 points and room for 256, count becomes 300 and nothing else is written,
  // even if the selection would keep just ten.
  if (*count < GetNumGCPs()) {
    *count = GetNumGCPs();
    return;
  }
  int stored = 0;
  bool skippedNegative = false;
  const int end = const_cast<XOMArray&>(points).GetMaxIndex();
  for (int i = 0; i < end; ++i) {
    const TYRNGCP* p = GetGCPRef(i);
    if (!p) continue;
    // Ids are texts in the set but numbers in the classic form. A text that does not begin with a
    // number becomes 0 and so counts as non-negative for the selection.
    const int id = std::atoi(p->id);
    if (!Selected(selection, id)) {
      skippedNegative = skippedNegative || id < 0;
      continue;
    }
    // Chosen points are stored without gaps, so the arrays are filled from 0 to stored - 1, and
    // count answers that number.
    ids[stored] = id;
    rasterX[stored] = p->rasterX;
    rasterY[stored] = p->rasterY;
    rasterZ[stored] = p->rasterZ;
    geoX[stored] = p->geoX;
    geoY[stored] = p->geoY;
    geoZ[stored] = p->geoZ;
    ++stored;
  }
  *count = stored;
  CopyText(geoElevText, geoElevUnits);
  CopyText(rasterElevText, rasterElevUnits);
  CopyText(geoUnits, geoProjection.geosys);
  CopyText(rasterUnits, rasterProjection.geosys);
  // Selection -1 takes the same points as 1 but warns when negative ids were left out.
  if (selection == -1 && skippedNegative) IMPErrMsg(147, IMP_WARNING);
}

// Replaces the whole set: points the selection leaves out are not kept from before, and the new
// ones get flag 0. The arrays are the caller's and are copied.
void TYRNGCPSet::SetClassicGCPs(int count, int selection, const char* rasterUnits, const char* geoUnits,
                                const char* rasterElevText, const char* geoElevText, const int* ids,
                                const double* rasterX, const double* rasterY, const double* rasterZ, const double* geoX,
                                const double* geoY, const double* geoZ) {
  DestroyPoints();
  bool warned = false;
  for (int i = 0; i < count; ++i) {
    if (!Selected(selection, ids[i])) continue;
    // Warns once per call, at the first selected id outside -99999 to 999999.
    if (!warned && (ids[i] < -99999 || ids[i] > 999999)) {
      warned = true;
      IMPError(997, IMP_WARNING,
               NLSLookup("@IllegalGCPId_NUM_Modified:One or more illegal GCP Id's (such as %d) are more than\n"
                         "5 characters.  The GCP Id has been modified, but may no\nlonger be unique."),
               std::abs(ids[i]));
    }
    char id[32];
    std::snprintf(id, sizeof id, "%d", ids[i]);
    points.Add(new TYRNGCP(id, 0, geoX[i], geoY[i], geoZ[i], rasterX[i], rasterY[i], rasterZ[i]));
  }
  // The projections are rebuilt from their names alone, so parameters and pixel sizes of the
  // former ones are gone.
  ProjectionFromName(&geoProjection, geoUnits);
  ProjectionFromName(&rasterProjection, rasterUnits);
  // The fields are set directly and not through the setters, which would each send an event. The
  // one Changed at the end lets a layer write the complete set once.
  char* geoCopy = Duplicate(geoElevText);
  char* rasterCopy = Duplicate(rasterElevText);
  std::free(geoElevUnits);
  std::free(rasterElevUnits);
  geoElevUnits = geoCopy;
  rasterElevUnits = rasterCopy;
  Changed();
}

void* TYRNGCPSet::SaveState() {
  auto* state = new GCPSetState;
  state->defaultOrder = defaultOrder;
  state->geo = geoProjection;
  state->raster = rasterProjection;
  state->geoElevUnits = Duplicate(geoElevUnits);
  state->rasterElevUnits = Duplicate(rasterElevUnits);
  const int end = points.GetMaxIndex();
  for (int i = 0; i < end; ++i)
    if (const TYRNGCP* p = GetGCPRef(i)) state->points.push_back(*p);
  // DestroyState takes off the same sum, computed from the same point list, so the accounting
  // balances as long as a snapshot's points are not altered. The unit texts are not counted.
  UndoMemUsed(static_cast<int64_t>(sizeof(GCPSetState) + state->points.size() * sizeof(TYRNGCP)));
  return state;
}

void* TYRNGCPSet::RestoreState(void* saved, int, int keepCurrent) {
  void* current = nullptr;
  // The present state is saved before anything is overwritten, so that the step can be reversed;
  // it is also the return value, null when it was not asked for.
  if (keepCurrent) {
    current = SaveState();
    Set(current);
  }
  if (auto* state = static_cast<GCPSetState*>(saved)) {
    defaultOrder = state->defaultOrder;
    geoProjection = state->geo;
    rasterProjection = state->raster;
    std::free(geoElevUnits);
    std::free(rasterElevUnits);
    geoElevUnits = Duplicate(state->geoElevUnits);
    rasterElevUnits = Duplicate(state->rasterElevUnits);
    DestroyPoints();
    for (const TYRNGCP& p : state->points) points.Add(new TYRNGCP(p));
    // The snapshot is used up by restoring it, so the caller must not use it again. Changed then
    // lets the owner follow the undo, for instance by writing the restored points to the segment.
    DestroyState(state, 0);
    Changed();
  }
  return current;
}

void TYRNGCPSet::DestroyState(void* saved, int) {
  auto* state = static_cast<GCPSetState*>(saved);
  if (!state) return;
  UndoMemFreed(static_cast<int64_t>(sizeof(GCPSetState) + state->points.size() * sizeof(TYRNGCP)));
  std::free(state->geoElevUnits);
  std::free(state->rasterElevUnits);
  delete state;
}

// Set 1 is the raster side and Set 2 the ground side. The first column is the slot index, so
// removed points show as jumps in it.
void TYRNGCPSet::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  std::fprintf(file, "%4s %7s %12s %12s %12s %12s %12s %12s\n", "i", "GCP Id", "Set 1 X", "Set 1 Y", "Set 1 Z",
               "Set 2 X", "Set 2 Y", "Set 2 Z");
  const int end = const_cast<XOMArray&>(points).GetMaxIndex();
  for (int i = 0; i < end; ++i)
    if (const TYRNGCP* p = GetGCPRef(i))
      std::fprintf(file, "%4d %7s %12e %12e %12e %12e %12e %12e\n", i, p->id, p->rasterX, p->rasterY, p->rasterZ,
                   p->geoX, p->geoY, p->geoZ);
  std::fprintf(file, "\n");
}

int TYRNGCPSet::Serialize(PTNSubTree* info) const {
  info->AddChild(new PTNInteger("DefaultOrder", defaultOrder));
  struct Side {
    const char *units, *parms, *xSize, *ySize;
    const ProjInfo_t* p;
  } sides[2] = {{"GeoUnits", "GeoParms", "GeoXSize", "GeoYSize", &geoProjection},
                {"RasterUnits", "RasterParms", "RasterXSize", "RasterYSize", &rasterProjection}};
  for (const Side& s : sides) {
    info->AddChild(new PTNString(s.units, s.p->geosys));
    // The parameter text is a heap text that has to be freed here; null is saved as an empty text.
    char* parms = ProjInfo2Parms(s.p);
    info->AddChild(new PTNString(s.parms, parms ? parms : ""));
    std::free(parms);
    info->AddChild(new PTNDouble(s.xSize, s.p->pixel_x));
    info->AddChild(new PTNDouble(s.ySize, s.p->pixel_y));
  }
  info->AddChild(new PTNString("GeoElevUnits", geoElevUnits ? geoElevUnits : ""));
  info->AddChild(new PTNString("RasterElevUnits", rasterElevUnits ? rasterElevUnits : ""));
  info->AddChild(new PTNInteger("EntryCount", GetNumGCPs()));
  const int end = const_cast<XOMArray&>(points).GetMaxIndex();
  // Counts the points and not the slots, so the entry names run from Entry-0 without gaps. Create
  // relies on this when it looks for the names from 0 up to EntryCount - 1.
  int n = 0;
  for (int i = 0; i < end; ++i) {
    const TYRNGCP* p = GetGCPRef(i);
    if (!p) continue;
    // Every digit is kept: six would move a northing by up to a metre in
    // each saved project.
    char name[32], line[512];
    std::snprintf(name, sizeof name, "Entry-%d", n++);
    // The raster coordinates come first, then the ground ones, then the flag. Create reads the
    // fields in this order, so the two formats must change together.
    std::snprintf(line, sizeof line, "%s %.17g %.17g %.17g %.17g %.17g %.17g %d", p->id, p->rasterX, p->rasterY,
                  p->rasterZ, p->geoX, p->geoY, p->geoZ, p->flag);
    info->AddChild(new PTNString(name, line));
  }
  return 1;
}

TYRNObject* TYRNGCPSet::Create(TYRNObject* parent, const char* name, PTNSubTree* info) {
  auto* set = new TYRNGCPSet(parent, name);
  if (!info) return set;
  if (info->GetChild("DefaultOrder")) set->SetDefaultOrder(info->GetChildAsInteger("DefaultOrder"));
  struct Side {
    const char *units, *parms, *xSize, *ySize;
    bool geo;
  } sides[2] = {{"GeoUnits", "GeoParms", "GeoXSize", "GeoYSize", true},
                {"RasterUnits", "RasterParms", "RasterXSize", "RasterYSize", false}};
  // Sides without a units entry are set to a plain initialised projection.
  for (const Side& s : sides) {
    ProjInfo_t p;
    InitProjInfo(&p, 0);
    if (info->GetChild(s.units)) {
      // The name has to come first, because it initialises the whole record; the parameters and
      // pixel sizes then refine it. In another order they would be wiped out.
      ProjectionFromName(&p, info->GetChildAsString(s.units));
      if (info->GetChild(s.parms)) ProjParms2Info(info->GetChildAsString(s.parms), &p);
      if (info->GetChild(s.xSize)) p.pixel_x = info->GetChildAsDouble(s.xSize);
      if (info->GetChild(s.ySize)) p.pixel_y = info->GetChildAsDouble(s.ySize);
    }
    if (s.geo)
      set->SetGeoProjection(&p);
    else
      set->SetRasterProjection(&p);
  }
  if (info->GetChild("GeoElevUnits")) set->SetGeoElevUnits(info->GetChildAsString("GeoElevUnits"));
  if (info->GetChild("RasterElevUnits")) set->SetRasterElevUnits(info->GetChildAsString("RasterElevUnits"));
  // The count comes from the file: no more entries are looked for than the
  // tree can hold.
  int entries = info->GetChild("EntryCount") ? info->GetChildAsInteger("EntryCount") : 0;
  if (entries > info->GetChildren().GetCount()) entries = info->GetChildren().GetCount();
  for (int i = 0; i < entries; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "Entry-%d", i);
    if (!info->GetChild(key)) continue;
    const char* text = info->GetChildAsString(key);
    char id[TYRNGCP::kIdSize];
    double v[6];
    int flag = 0;
    // An entry with fewer than all eight fields is skipped and the rest are still read. The width
    // of 127 needs an id buffer of at least 128 bytes.
    if (!text ||
        std::sscanf(text, "%127s %lf %lf %lf %lf %lf %lf %d", id, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &flag) < 8)
      continue;
    // The saved order is raster first, while the constructor takes the ground side first, hence
    // v[3] to v[5] before v[0] to v[2].
    set->AddGCP(new TYRNGCP(id, flag, v[3], v[4], v[5], v[0], v[1], v[2]));
  }
  return set;
}

// ---- the layer ----

TYRNGCPLayer::TYRNGCPLayer(int segment, FILE* fp, TYRNObject* parent, const char* name)
    : TYRNLayer(fp, parent, name, segment, GDB_SEG_GCP) {
  // Registered without a creator, since the layer needs a handle and a segment number;
  // MakeGCPLayer makes it instead.
  mcRegisterTYRNClass("TYRNGCPLayer", "TYRNLayer", nullptr);
}

// The segment is read on first use. The set stays the layer's, and a later reload refills the same
// object, so a pointer to it outlives DiscardChanges.
TYRNGCPSet* TYRNGCPLayer::GetGCPSetRef() {
  if (!set) ReadGCPs();
  return set;
}

void TYRNGCPLayer::ReadGCPs() {
  FILE* fp = GetFilePointer();
  if (!set) {
    set = new TYRNGCPSet(this, "GCPData");
    // The callback is added for handles on which flag 2 is set. On others a change to the set
    // neither marks the layer nor starts a write.
    if (fp && fpTestFlag(fp, 2)) set->AddCallback(JGCPSetChangedEvent::Code, GCPSetChangedCB, EvImmediate, this, this);
  }
  GDBInfo_s* info = GetGDBInfo();
  if (!info || !info->GcpIO) {
    IMPErrChar(338, IMP_ERROR, "GDBGcpIO", "");
    return;
  }
  ClassicArrays a(kLayerArraySize);
  auto read = [&](int* count) {
    *count = a.Size();
    info->GcpIO(fp, 0, GetIndex(), count, a.rasterUnits, a.geoUnits, a.rasterElevUnits, a.geoElevUnits, a.ids.data(),
                a.v[0].data(), a.v[1].data(), a.v[2].data(), a.v[3].data(), a.v[4].data(), a.v[5].data());
  };
  int count = 0;
  read(&count);
  // The driver answers the number it needs when the room is too small. With 300 points the first
  // call offers 256 and gets 300 back, the arrays grow to 300 and the second call fills them.
  if (count > a.Size()) {
    if (count > kMostPointsFromDriver) IMPErrInt(11, IMP_ERROR, "count", count, -1);
    a.Resize(count);
    read(&count);
  }
  // A driver that still answers more than it was given room for filled
  // only the room.
  if (count > a.Size()) count = a.Size();
  if (count < 0) count = 0;
  // SetClassicGCPs ends with a change event, and the callback answers it by marking the layer
  // modified. The former state is noted here and put back afterwards, so that reading alone leaves
  // no change to commit.
  const int wasModified = GetModified();
  // Keeps the callback from writing the points straight back to the segment they were just read
  // from.
  reading = 1;
  set->SetClassicGCPs(count, 0, a.rasterUnits, a.geoUnits, a.rasterElevUnits, a.geoElevUnits, a.ids.data(),
                      a.v[0].data(), a.v[1].data(), a.v[2].data(), a.v[3].data(), a.v[4].data(), a.v[5].data());
  SetModified(wasModified ? 1 : 0);
  reading = 0;
}

void TYRNGCPLayer::WriteGCPs() {
  if (!set) ReadGCPs();
  if (!set) return;
  GDBInfo_s* info = GetGDBInfo();
  if (!info || !info->GcpIO) {
    IMPErrChar(338, IMP_ERROR, "GDBGcpIO", "");
    return;
  }
  ClassicArrays a(kLayerArraySize);
  int count = 0;
  // Selection 0 takes the points with negative ids too. A narrower one would drop points from the
  // segment, as the driver is handed this list as the segment's content.
  a.Take(set, 0, &count);
  if (count > a.Size()) {
    a.Resize(count);
    a.Take(set, 0, &count);
  }
  // The second argument is the direction: 1 writes, while ReadGCPs passes 0 to read.
  info->GcpIO(GetFilePointer(), 1, GetIndex(), &count, a.rasterUnits, a.geoUnits, a.rasterElevUnits, a.geoElevUnits,
              a.ids.data(), a.v[0].data(), a.v[1].data(), a.v[2].data(), a.v[3].data(), a.v[4].data(), a.v[5].data());
}

void TYRNGCPLayer::GCPSetChangedCB(XOMEvent* event) {
  auto* layer = static_cast<TYRNGCPLayer*>(event->GetUserData());
  // The registry confirms that the pointer still names a live layer of this class before it is
  // used.
  if (!layer || !GetTYRNRegistry()->Verify(layer, "TYRNGCPLayer")) return;
  // While reading or holding till commit, the layer is just marked, and Commit writes later.
  // Otherwise each change event writes the whole segment at once.
  if (layer->reading || layer->GetHoldTillCommit())
    layer->SetModified(1);
  else
    layer->WriteGCPs();
}

void TYRNGCPLayer::Commit() {
  // Writes what was held back. Points that the callback has already written leave nothing to do
  // here unless the layer is still marked modified.
  if (GetModified()) WriteGCPs();
  TYRNLayer::Commit();
}

void TYRNGCPLayer::DiscardChanges() {
  // Reads the segment again into the same set, which replaces the held changes.
  if (GetModified()) ReadGCPs();
  TYRNLayer::DiscardChanges();
}

void TYRNGCPLayer::EnableUndo(int on) {
  TYRNLayer::EnableUndo(on);
  // GetGCPSetRef reads the segment if that has not happened yet, so the set records undo from its
  // first change on. UndoMark below marks the layer and its set together in the same way.
  if (TYRNGCPSet* s = GetGCPSetRef()) s->EnableUndo(on);
}

void TYRNGCPLayer::UndoMark() {
  TYRNLayer::UndoMark();
  if (TYRNGCPSet* s = GetGCPSetRef()) s->UndoMark();
}

// ---- the transform ----

TYRNGCPTransform::TYRNGCPTransform(TYRNObject* parent, const char* name, const void*) : TYRN2DMathModel(parent, name) {
  mcRegisterTYRNClass("TYRNGCPTransform", "TYRN2DMathModel", Create);
}

TYRNGCPTransform::~TYRNGCPTransform() { DiscardModels(); }

// The models are held as untyped pointers, and the algorithm alone tells their type. It must
// therefore not change while models exist.
void TYRNGCPTransform::DiscardModels() {
  if (algorithm == kThinPlate) {
    delete static_cast<TPSModel*>(toGeoref);
    delete static_cast<TPSModel*>(toRaster);
  } else {
    delete static_cast<GCPPolyModel*>(toGeoref);
    delete static_cast<GCPPolyModel*>(toRaster);
  }
  toGeoref = toRaster = nullptr;
  fitted = 0;
}

void TYRNGCPTransform::SetAlgorithm(int value) {
  // Setting the same value keeps the models and sends no event.
  if (value == algorithm) return;
  // The models are of the old algorithm's kind.
  DiscardModels();
  algorithm = value;
  transformDirty = 1;
  SendEvent(new JTransformChangedEvent(nullptr));
}

// Just forgets the fit; the new one is computed by Prepare at the next conversion. Several changes
// in a row thus cost one fit.
void TYRNGCPTransform::SetChangedCB(XOMEvent* event) {
  auto* transform = static_cast<TYRNGCPTransform*>(event->GetUserData());
  if (transform && GetTYRNRegistry()->Verify(transform, "TYRNGCPTransform")) transform->fitted = 0;
}

// The transform works on its own copy, so later changes to the other set do not reach it. The copy
// is a child named GCPData, the name under which CompleteCreateCB looks for it.
void TYRNGCPTransform::SetGCPs(const TYRNGCPSet* other) {
  if (!set) {
    set = new TYRNGCPSet(this, "GCPData");
    set->AddCallback(JGCPSetChangedEvent::Code, SetChangedCB, EvImmediate, this, this);
  }
  set->SetFrom(other);
  fitted = 0;
  transformDirty = 1;
  SendEvent(new JTransformChangedEvent(nullptr));
}

int TYRNGCPTransform::Prepare() {
  if (!set) return 0;
  // Existing models are reused when they are marked as fitted. With transformDirty at 0 they are
  // kept even after the points changed.
  if (toGeoref && toRaster && (!transformDirty || fitted)) return 1;
  ClassicArrays a(kTransformArraySize);
  int count = 0;
  // Selection 1 leaves points with negative ids out of the fit.
  a.Take(set, 1, &count);
  // With 1025 points in the set, Take answers 1025 and fills nothing, so there is no fit. The
  // limit applies to the whole set, points with negative ids included.
  if (count <= 0 || count > kTransformArraySize) return 0;
  // Algorithm 0 stands for no choice yet and becomes 1 here, which also sends a transform event.
  if (algorithm == 0) SetAlgorithm(1);
  DiscardModels();
  // Indices 2 and 5, the heights, take no part in either kind of fit.
  double* rx = a.v[0].data();
  double* ry = a.v[1].data();
  double* gx = a.v[3].data();
  double* gy = a.v[4].data();
  if (algorithm >= 1 && algorithm <= 5) {
    // Both models stay in owning pointers until both fits are done, so an error that unwinds out
    // of a fit leaks neither.
    auto forward = std::make_unique<GCPPolyModel>();
    auto back = std::make_unique<GCPPolyModel>();
    std::memset(forward.get(), 0, sizeof(GCPPolyModel));
    std::memset(back.get(), 0, sizeof(GCPPolyModel));
    double rmsX, rmsY;
    GCPRegression2(forward.get(), a.rasterUnits, rx, ry, a.geoUnits, gx, gy, count, &algorithm, 0, &rmsX, &rmsY);
    // The way back is a regression of its own with the two sides exchanged, not the inverse of the
    // first. Converting a point there and back need not give exactly the same coordinates.
    GCPRegression2(back.get(), a.geoUnits, gx, gy, a.rasterUnits, rx, ry, count, &algorithm, 0, &rmsX, &rmsY);
    toGeoref = forward.release();
    toRaster = back.release();
  } else if (algorithm == kThinPlate) {
    auto forward = std::make_unique<TPSModel>();
    auto back = std::make_unique<TPSModel>();
    std::memset(forward.get(), 0, sizeof(TPSModel));
    std::memset(back.get(), 0, sizeof(TPSModel));
    TPSCalculate(forward.get(), count, rx, ry, gx, gy);
    TPSCalculate(back.get(), count, gx, gy, rx, ry);
    toGeoref = forward.release();
    toRaster = back.release();
  } else {
    // The old models are already gone at this point, so an algorithm outside the known ones leaves
    // the transform without any.
    return 0;
  }
  fitted = 1;
  return 1;
}

// Converts the points in place. On failure the inputs are overwritten with the failure value, so a
// caller that needs them must keep a copy.
int TYRNGCPTransform::Convert(double* xs, double* ys, int count, bool toMap) {
  if (!xs || !ys) return 0;
  if (!Prepare()) {
    for (int i = 0; i < count; ++i) xs[i] = ys[i] = kFailed;
    return 0;
  }
  const void* model = toMap ? toGeoref : toRaster;
  for (int i = 0; i < count; ++i) {
    if (algorithm == kThinPlate)
      TPSTransform(static_cast<const TPSModel*>(model), xs[i], ys[i], &xs[i], &ys[i]);
    else
      GCPTransform(static_cast<const GCPPolyModel*>(model), xs[i], ys[i], &xs[i], &ys[i]);
  }
  return 1;
}

// The heights are ignored and stay as they are, here and in GeorefToRaster.
int TYRNGCPTransform::RasterToGeoref(double* xs, double* ys, double*, int count) {
  return Convert(xs, ys, count, true);
}

int TYRNGCPTransform::GeorefToRaster(double* xs, double* ys, double*, int count) {
  return Convert(xs, ys, count, false);
}

TYRNMathModel* TYRNGCPTransform::Duplicate(TYRNObject* parent, const char* name) const {
  auto* copy = new TYRNGCPTransform(parent, name);
  // Set directly, as the copy has no models to discard and no listeners to tell. It has to be set
  // before the copy is destroyed, since it decides how the models are deleted.
  copy->algorithm = algorithm;
  if (algorithm == kThinPlate) {
    if (toGeoref) copy->toGeoref = new TPSModel(*static_cast<const TPSModel*>(toGeoref));
    if (toRaster) copy->toRaster = new TPSModel(*static_cast<const TPSModel*>(toRaster));
  } else {
    if (toGeoref) copy->toGeoref = new GCPPolyModel(*static_cast<const GCPPolyModel*>(toGeoref));
    if (toRaster) copy->toRaster = new GCPPolyModel(*static_cast<const GCPPolyModel*>(toRaster));
  }
  // SetGCPs clears fitted and raises transformDirty, so both are copied after it. It leaves the
  // models in place, and the copy can convert without a new fit.
  if (set) copy->SetGCPs(set);
  // The copied models were fitted to the points just copied.
  copy->fitted = fitted;
  copy->transformDirty = transformDirty;
  return copy;
}

int TYRNGCPTransform::IsEqual(const TYRNMathModel* other) const {
  const auto* t = dynamic_cast<const TYRNGCPTransform*>(other);
  if (!t || t->algorithm != algorithm) return 0;
  // With a set missing on either side, the two are equal just when both are missing. The fit state
  // does not count in this comparison.
  if (!set || !t->set) return set == t->set;
  return set->IsEqual(t->set);
}

// Neither the points nor the models are written here. The points belong to the child set, which
// has a Serialize of its own, and the models are fitted again when needed.
int TYRNGCPTransform::Serialize(PTNSubTree* info) const {
  info->AddChild(new PTNInteger("Algorithm", algorithm));
  info->AddChild(new PTNInteger("TransformDirty", transformDirty));
  return 1;
}

TYRNObject* TYRNGCPTransform::Create(TYRNObject* parent, const char* name, PTNSubTree* info) {
  auto* t = new TYRNGCPTransform(nullptr, name);
  if (info && info->GetChild("Algorithm")) t->SetAlgorithm(info->GetChildAsInteger("Algorithm"));
  // Read after the algorithm, because SetAlgorithm raises transformDirty and would overwrite the
  // saved value.
  if (info && info->GetChild("TransformDirty")) t->transformDirty = info->GetChildAsInteger("TransformDirty");
  // The child set is not there yet at this point, so taking it over waits for the create-complete
  // event. The parent is given last, when the transform has its settings and its callback.
  t->AddCallback(JCreateCompleteEvent::Code, CompleteCreateCB, EvImmediate, t, t);
  if (parent) parent->AddChild(t);
  return t;
}

void TYRNGCPTransform::CompleteCreateCB(XOMEvent* event) {
  auto* t = static_cast<TYRNGCPTransform*>(event->GetUserData());
  if (!t || !GetTYRNRegistry()->Verify(t, "TYRNGCPTransform")) return;
  TYRNObject* child = t->GetNamedChild("GCPData");
  // A child that is already the transform's set is passed over, so the change callback is not
  // added to it twice.
  if (child && child->IsA("TYRNGCPSet") && child != t->set) {
    t->set = static_cast<TYRNGCPSet*>(child);
    t->set->AddCallback(JGCPSetChangedEvent::Code, SetChangedCB, EvImmediate, t, t);
  }
  t->fitted = 0;
  t->SendEvent(new JTransformChangedEvent(nullptr));
}

// ---- hooks ----

namespace {

TYRNLayer* MakeGCPLayer(int index, FILE* fp, TYRNObject* parent, const char* name) {
  return new TYRNGCPLayer(index, fp, parent, name);
}

TYRNGCPLayer* GCPLayerOf(FILE* fp, int segment) {
  TYRNLayer* layer = TYRNLayerOfHandle(fp, GDB_SEG_GCP, segment);
  // While no maker is registered, the layer of a GCP segment is a plain TYRNLayer, and casting
  // that would be wrong; the answer is then null.
  return layer && layer->IsA("TYRNGCPLayer") ? static_cast<TYRNGCPLayer*>(layer) : nullptr;
}

// Mode 0 reads the set and mode 1 replaces it; other modes do nothing. When reading, count is the
// room on entry and the number of points on return. Without a GCP layer count and the arrays stay
// untouched, so the caller sees its own values.
void ClassicGCPs(FILE* fp, int segment, int mode, int selection, int* count, char* rasterGeosys, char* groundGeosys,
                 char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
                 double* rasterElevation, double* groundX, double* groundY, double* groundElevation) {
  TYRNGCPLayer* layer = GCPLayerOf(fp, segment);
  TYRNGCPSet* set = layer ? layer->GetGCPSetRef() : nullptr;
  if (!set) return;
  if (mode == 0)
    set->GetClassicGCPs(count, selection, rasterGeosys, groundGeosys, rasterElevationUnit, groundElevationUnit, ids,
                        pixel, line, rasterElevation, groundX, groundY, groundElevation);
  else if (mode == 1)
    set->SetClassicGCPs(*count, selection, rasterGeosys, groundGeosys, rasterElevationUnit, groundElevationUnit, ids,
                        pixel, line, rasterElevation, groundX, groundY, groundElevation);
}

// Holds a parsed reference and what accessing it took, until the scope
// ends (also when an error unwinds through it).
struct ScopedRef {
  GDBLRef* ref;
  ~ScopedRef() {
    if (!ref) return;
    GDBDeaccessLRef(ref);
    GDBDestroyLRef(ref);
  }
};

bool IsGCPSegment(FILE* fp, int segment) {
  // Starts at 0 and steps from one GCP segment to the next until the answer is no longer positive.
  for (int s = GDBSegNext(fp, GDB_SEG_GCP, 0); s > 0; s = GDBSegNext(fp, GDB_SEG_GCP, s))
    if (s == segment) return true;
  return false;
}

}  // namespace

// The model has no parent, so it is the caller's to place or delete. It holds a copy of the
// layer's points as they are now.
TYRNMathModel* TYRNNewGCPModel(FILE* fp, int segment) {
  TYRNGCPLayer* layer = GCPLayerOf(fp, segment);
  if (!layer) return nullptr;
  auto* model = new TYRNGCPTransform(nullptr, "GCPTransform");
  model->SetGCPs(layer->GetGCPSetRef());
  return model;
}

TYRNMathModel* TYRNGCPModelOfFile(FILE* fp) {
  // Type 1 with index 0 is the file's own layer, so the reference is an entry of the file and not
  // of a segment.
  const char* text = TYRNFetchLayerMetaDataEntry(fp, 1, 0, "GEOREF_GCP_REF");
  if (!text) return nullptr;
  // Released on every way out below, the early returns included.
  ScopedRef scoped{GDBParseREF(fp, text)};
  GDBLRef* ref = scoped.ref;
  if (!ref) return nullptr;
  // A file that cannot be opened is reported below as not found, not as
  // an error of the georeferencing being built.
  IMPTrapHere([&] { GDBAccessLRef(ref); });
  if (!ref->file) {
    IMPError(-1, IMP_WARNING, NLSLookup("@CouldNotFindRef_FLN_:Could not find referenced file: %s"),
             ref->path ? ref->path : "");
    return nullptr;
  }
  // The number comes from a text in the file and may name a segment of another type or none, so it
  // is checked before a model is asked for.
  if (!IsGCPSegment(ref->file, ref->number)) {
    IMPError(-1, IMP_WARNING, NLSLookup("@Seg_NUM_NotaGCPseg:Segment number %d is not a GCP segment"), ref->number);
    return nullptr;
  }
  return TYRNMathModelFactory::Instance()->GetMathModel(ref->file, ref->number);
}

void TYRNFillGCPHooks(GDBFileServiceHooks& services) {
  // GCPLayerOf depends on this maker: without it no TYRNGCPLayer is made for a segment, and the
  // ClassicGCPs service finds nothing to work on.
  TYRNRegisterLayerMaker("TYRNGCPLayer", MakeGCPLayer);
  services.ClassicGCPs = ClassicGCPs;
}

void TYRNInstallGCPHooks() {
  // Fetches the installed table first, so the services that other files put there stay.
  GDBFileServiceHooks services = GDBGetFileServiceHooks();
  TYRNFillGCPHooks(services);
  GDBSetFileServiceHooks(&services);
}
