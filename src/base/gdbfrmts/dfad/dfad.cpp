// The DFAD driver: the probe on the name and the "DSI" header, the corner in ones' complement tenths of an arc
// second, the one layer with its fields, features found by reading forward (restarting for an earlier one),
// their words decoded into a shape and its record, and the registration.
#include "base/gdbfrmts/dfad/dfad.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/openlayers.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/featurelayer.h"
#include "base/gdbfrmts/dfad/dfadstream.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"

namespace {

// The driver's own state beside the stream's.
struct DFADLayer {
  // The key of every lookup here; LayerOf compares it with the handle the caller passes in.
  FILE* handle = nullptr;
  GDBLayer_t* layer = nullptr;
  // The one shape of the layer, reused for each read: ReadFeature overwrites its record and
  // vertices, and Close frees it before the layer.
  GDBShape* shape = nullptr;
  // In degrees. Each vertex in the stream is an offset from this corner, so both must be set
  // before a feature is read.
  double cornerLatitude = 0, cornerLongitude = 0;
  // MoveTo and GetNextShapeId trust r->feature only while this is set, and take the window to hold
  // that feature's header word.
  bool started = false;  // a first header word has been read
};

std::vector<DFADLayer>& Layers() {
  static std::vector<DFADLayer> layers;
  return layers;
}

// The pointer goes into the vector, so opening or closing a file makes it invalid; fetch it again
// for each call and do not keep it.
DFADLayer* LayerOf(const void* fp) {
  for (DFADLayer& l : Layers())
    if (l.handle == fp) return &l;
  return nullptr;
}

// Promote leaves the file's entry at the head of the list, which is why the head is returned and
// why Close can unlink it with a plain head = next.
DFADFileInfo* Stream(FILE* fp) { return fp && Promote(fp, &DFADFiles()) ? DFADFiles() : nullptr; }

// The order is the order in which Open defines the layer's fields, because these values index
// pasRecord directly. ReadFeature also clears the run from kRsf to kRoof in one loop.
enum Field { kType, kHeight, kFid, kRsf, kOrient, kLength, kWidth, kAttr, kStruct, kTree, kRoof, kRingStart };
const char* const kFieldNames[] = {"TYPE",  "HEIGHT", "FID",    "RSF",  "ORIENT", "LENGTH",
                                   "WIDTH", "ATTR",   "STRUCT", "TREE", "ROOF"};

// A signed value of `bits` bits in two's complement.
int64_t Signed(int64_t value, int bits) {
  // With 18 bits, 0x3FFFF has the top bit set and gives 262143 - 262144 = -1; 0x1FFFF stays
  // 131071.
  return value & (int64_t{1} << (bits - 1)) ? value - (int64_t{1} << bits) : value;
}

bool NameTells(const char* path) {
  if (!path) return false;
  for (const char* s : {"lvc", "LVC", "lv1", "LV1", "lv3", "LV3"})
    if (std::strstr(path, s)) return true;
  return false;
}

int Probe(const GDBTestInfo* probe) {
  // 30 bytes are needed because the text compared below fills bytes 27 to 29.
  if (!probe || probe->kind != GDB_PROBE_FILE || !NameTells(probe->path) || !probe->header || probe->headerLength < 30)
    return 0;
  return probe->header[0] == 0 && std::memcmp(probe->header + 27, "DSI", 3) == 0 ? 1 : 0;
}

void Rewind(DFADFileInfo* r) {
  r->position = DFAD_STREAM_START;
  r->feature = 0;
  r->wordsInBlock = 0;
  // Phase 0 makes the next word start on a byte boundary with five fresh bytes instead of using
  // the kept half byte.
  r->phase = 0;
}

// The current feature's number from the header word in the window; -1
// for the end of data.
int HeaderNumber(const DFADFileInfo* r) {
  // Type 3 marks the end of data, so a header that passes here has a type of 0 to 2, the range
  // kKinds is indexed with.
  if (DFADField(r->window, 14, 2) == 3) return -1;
  return static_cast<int>(DFADField(r->window, 0, 14));
}

// Reads the first header word again; false at once at the end of data.
bool Restart(DFADLayer& l, DFADFileInfo* r) {
  Rewind(r);
  l.started = false;
  if (DFADReadWord(l.handle) != 1) return false;
  const int n = HeaderNumber(r);
  if (n < 0) {
    Rewind(r);
    return false;
  }
  r->feature = n;
  l.started = true;
  return true;
}

// Makes feature n's header the current word; false when the data ends
// before it.
bool MoveTo(DFADLayer& l, DFADFileInfo* r, int n) {
  // The stream only runs forward, so a feature already passed is reached from the start again.
  // This counts on feature numbers rising through the file.
  if (!l.started || r->feature > n)
    if (!Restart(l, r)) return false;
  while (r->feature < n)
    if (DFADNextFeature(l.handle) != 1) {
      l.started = false;
      Rewind(r);
      return false;
    }
  // False when n is missing from the file: with features 2 and 5, asking for 3 stops at 5, which
  // stays the current feature.
  return r->feature == n;
}

void SetInt(GDBShape* s, int field, int64_t value) { s->pasRecord[field].i = static_cast<int32_t>(value); }

// Reads feature n into the layer's shared shape, so the result holds only until the next read. It
// ends with the following header in the window, ready for GetNextShapeId.
GDBShape* ReadFeature(DFADLayer& l, DFADFileInfo* r, int n) {
  if (!MoveTo(l, r, n)) return nullptr;
  GDBShape* s = l.shape;
  const uint8_t* w = r->window;
  // Taken before the next read, since w points at the window itself and every DFADReadWord
  // replaces its contents.
  const int kind = static_cast<int>(DFADField(w, 14, 2));
  static const char* const kKinds[] = {"POINT", "LINEAR", "AREAL"};
  std::free(s->pasRecord[kType].s);
  s->pasRecord[kType].s = _HString(kKinds[kind]);
  SetInt(s, kHeight, DFADField(w, 16, 10));
  SetInt(s, kFid, DFADField(w, 26, 10));
  // The shape still carries the previous feature's values, and each kind sets only some of these
  // fields.
  for (int f = kRsf; f <= kRoof; ++f) SetInt(s, f, 0);
  if (DFADReadWord(l.handle) != 1) return nullptr;
  SetInt(s, kRsf, DFADField(w, 0, 5));
  int64_t count = 0;
  if (kind == 0) {
    SetInt(s, kOrient, DFADField(w, 5, 6));
    SetInt(s, kLength, DFADField(w, 11, 7));
    SetInt(s, kWidth, DFADField(w, 18, 7));
    // The position and width of the count agree with what DFADNextFeature uses to skip a feature:
    // 11 bits from bit 25 for points, 13 bits from bit 23 for the others. Change both together.
    count = DFADField(w, 25, 11);
  } else if (kind == 1) {
    SetInt(s, kAttr, DFADField(w, 5, 2));
    SetInt(s, kWidth, DFADField(w, 7, 7));
    count = DFADField(w, 23, 13);
  } else {
    SetInt(s, kStruct, DFADField(w, 5, 4));
    SetInt(s, kTree, DFADField(w, 9, 4));
    SetInt(s, kRoof, DFADField(w, 13, 4));
    count = DFADField(w, 23, 13);
  }
  std::vector<GDBVertex> vertices;
  for (int64_t i = 0; i < count; ++i) {
    if (DFADReadWord(l.handle) != 1) {
      l.started = false;
      Rewind(r);
      return nullptr;
    }
    GDBVertex v{};
    // Offsets are in tenths of an arc second, 36000 to the degree: a stored 1800 is 0.05 degrees
    // from the corner.
    v.y = DFADField(w, 1, 17) / 36000.0 + l.cornerLatitude;
    v.x = DFADField(w, 18, 18) / 36000.0 + l.cornerLongitude;
    vertices.push_back(v);
  }
  // The next feature's header becomes the current word.
  if (DFADReadWord(l.handle) == 1 && HeaderNumber(r) >= 0) {
    r->feature = HeaderNumber(r);
  } else {
    l.started = false;
    Rewind(r);
  }
  if (n == 1 && !vertices.empty()) vertices.push_back(vertices.front());
  std::free(s->pasVertices);
  s->pasVertices = nullptr;
  s->nVertices = 0;
  std::free(s->pasRecord[kRingStart].l);
  // Cleared along with the vertices, so that rings added below do not join those of the feature
  // read before.
  s->pasRecord[kRingStart].l = nullptr;
  if (kind == 0 && vertices.size() >= 2) {
    // A point feature with several positions becomes one single-vertex ring per position.
    for (const GDBVertex& v : vertices) GDBAddRingToShape(l.layer, s, &v, 1);
  } else if (!vertices.empty()) {
    s->pasVertices = static_cast<GDBVertex*>(std::calloc(vertices.size(), sizeof(GDBVertex)));
    std::memcpy(s->pasVertices, vertices.data(), vertices.size() * sizeof(GDBVertex));
    s->nVertices = static_cast<int32_t>(vertices.size());
  }
  return s;
}

// The mode is ignored and the file opened for reading. A trapped error gives null.
FILE* Open(const char* path, const char*) {
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    FILE* fp = DKOpen(path, DFAD_FORMAT, "r");
    if (!fp) return nullptr;
    uint8_t h[27] = {};
    if (DKRead(fp, h, 0, 27) != 27) {
      DKClose(fp);
      return nullptr;
    }
    auto* r = new DFADFileInfo;
    r->handle = fp;
    r->next = DFADFiles();
    DFADFiles() = r;
    DFADLayer l;
    l.handle = fp;
    // Latitudes and longitudes in ones' complement: a negative value read
    // as two's complement is one too small.
    const auto corner = [&](int bit) {
      // The number starts on a byte or half a byte in: bit 36 is byte 4 from bit 4, bit 72 is byte
      // 9 from bit 0. A pattern of ones ending in 0 reads as -2 and is corrected to -1; all ones,
      // the negative zero, becomes 0.
      const int64_t v = Signed(DFADField(h + bit / 8, bit % 8 == 0 ? 0 : 4, 36), 36);
      return (v < 0 ? v + 1 : v) / 36000.0;
    };
    l.cornerLatitude = corner(36);
    l.cornerLongitude = corner(72);
    // The two extents share the 36 bits after the corner longitude: byte 13 from bit 4 is bit 108,
    // byte 15 from bit 6 is bit 126.
    const double latitudeExtent = Signed(DFADField(h + 13, 4, 18), 18) / 36000.0;
    const double longitudeExtent = Signed(DFADField(h + 15, 6, 18), 18) / 36000.0;
    GDBLayer_t* layer = GDBLayerAlloc(fp);
    l.layer = layer;
    layer->nSegment = 1;
    std::free(layer->pszName);
    layer->pszName = _HString(path);
    std::free(layer->pszDescription);
    layer->pszDescription = _HString(path);
    GDBDefineNewField(layer, kFieldNames[0], nullptr, GDB_FIELD_STRING, nullptr,
                      GDBGenFieldFormat(GDB_FIELD_STRING, 7, 0, 0));
    for (int f = kHeight; f <= kRoof; ++f)
      GDBDefineNewField(layer, kFieldNames[f], nullptr, GDB_FIELD_INTEGER, nullptr,
                        GDBGenFieldFormat(GDB_FIELD_INTEGER, 4, 0, 0));
    // Added after the eleven named fields, so that its index matches kRingStart, which ReadFeature
    // uses.
    GDBAddAttInfo(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    layer->nRingStartField = layer->nFields - 1;
    const GDBVertex low{l.cornerLongitude, l.cornerLatitude, 0};
    const GDBVertex high{l.cornerLongitude + longitudeExtent, l.cornerLatitude + latitudeExtent, 0};
    _GDBSetExtents(layer, &low, &high);
    _GDBSetNumShapes(layer, 0);
    // Allocated once all fields are defined, since ReadFeature writes record entries up to
    // kRingStart.
    l.shape = GDBShapeAlloc(layer);
    Layers().push_back(l);
    return fp;
  });
}

int Close(FILE* fp) {
  DFADLayer* l = LayerOf(fp);
  DFADFileInfo* r = Stream(fp);
  if (!l || !r) return 0;
  DFADFiles() = r->next;
  delete r;
  // Trapped so that an error here does not keep the shape, layer and file below from being
  // released.
  IMPTrapHere([&] { GDBUnregisterOpenLayer(fp, l->layer); });
  GDBShapeFree(l->layer, l->shape);
  GDBLayerFree(l->layer);
  DKClose(fp);
  // Last, because l points into this vector and is used up to this line.
  Layers().erase(Layers().begin() + (l - Layers().data()));
  return 0;
}

GDBLayer_t* GetLayer(FILE* fp, int segment) {
  DFADLayer* l = LayerOf(fp);
  return l && segment == 1 ? l->layer : nullptr;
}

int SegNext(FILE* fp, int layerType, int previous) {
  if (!LayerOf(fp) || layerType != GDB_SEG_VECTOR) return -1;
  // There is one segment, number 1: a previous of 0 or less yields it, and anything higher ends
  // the listing.
  return previous <= 0 ? 1 : -1;
}

DFADLayer* OwnerOf(const GDBLayer_t* layer) {
  DFADLayer* l = layer ? LayerOf(layer->fp) : nullptr;
  // The handle alone is not enough: the layer must be the very one Open made for it.
  return l && l->layer == layer ? l : nullptr;
}

int GetNextShapeId(GDBLayer_t* layer, int previous) {
  DFADLayer* l = OwnerOf(layer);
  DFADFileInfo* r = l ? Stream(l->handle) : nullptr;
  if (!r) return -1;
  if (previous == -1) return Restart(*l, r) ? r->feature : -1;
  // The current feature follows the one read last: the common case of
  // walking the features in order reads nothing.
  if (l->started && r->feature > previous) return r->feature;
  // When the stream is behind, it moves on to the previous feature. If that number is missing or
  // the data ends, the search starts over: with features 1, 2 and 5 and previous 3, MoveTo
  // overshoots to 5, and the walk from 1 then returns 5.
  if (!l->started || r->feature > previous || !MoveTo(*l, r, previous))
    if (!Restart(*l, r)) return -1;
  // After the last feature has been read the stream is rewound, so the call that finds the end
  // walks the file once more before returning -1.
  while (r->feature <= previous)
    if (DFADNextFeature(l->handle) != 1) {
      l->started = false;
      Rewind(r);
      return -1;
    }
  return r->feature;
}

GDBShape* GetShape(GDBLayer_t* layer, int id) {
  DFADLayer* l = OwnerOf(layer);
  DFADFileInfo* r = l ? Stream(l->handle) : nullptr;
  if (!r || id < 0) return nullptr;
  GDBShape* shape = nullptr;
  // An error trapped during the read leaves shape null, the same answer as for a missing feature.
  IMPTrapHere([&] { shape = ReadFeature(*l, r, id); });
  return shape;
}

int GetProjectionInfo(GDBLayer_t*, ProjInfo_t* projection) { return LongLatLayerProjection(projection); }

}  // namespace

int64_t DFADField(const uint8_t* b, int from, int count) {
  // The 40 bits of the five bytes, of which the word is the first 36 (or,
  // `from` counted as given, any run inside them).
  const uint64_t all = uint64_t{b[0]} << 32 | uint64_t{b[1]} << 24 | uint64_t{b[2]} << 16 | uint64_t{b[3]} << 8 | b[4];
  // For from 14 and count 2 the shift is 40 - 14 - 2 = 24 and the mask 3, which picks the low two
  // bits of b[1]. The sum of from and count must not exceed 40, and all five bytes are read even
  // for a short field.
  return static_cast<int64_t>((all >> (40 - from - count)) & ((uint64_t{1} << count) - 1));
}

GDBInfo_s* DFADRegister() {
  GDBInfo_s* info = GDBRegister(DFAD_FORMAT);
  if (!info) return nullptr;
  info->Test = Probe;
  info->Open = Open;
  info->Close = Close;
  info->GetLayer = GetLayer;
  info->GetNextShapeId = GetNextShapeId;
  info->GetShape = GetShape;
  info->SegNext = SegNext;
  info->GetProjectionInfo = GetProjectionInfo;
  std::strcpy(info->ShortName, "lvc");
  info->Description = "NIMA DFAD (lvc)";
  FeatureLayerCaps(info->Caps);
  return info;
}
