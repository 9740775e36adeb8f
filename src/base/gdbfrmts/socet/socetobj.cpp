// The Socet Set annotation driver: the probe, the open that reads every
// element into the layer of its type (polygons closed, radians turned into
// degrees), the stored shapes handed out by id, and the registration.
#include "base/gdbfrmts/socet/socetobj.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbhelpers.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/textlines.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// A longitude or latitude beyond this size cannot be radians, so one such vertex makes the whole
// file count as not in radians. A full turn, 6.283, still passes; 7.0 does not.
const double kRadianLimit = 6.5973445725385655;  // 2.1 pi
const double kDegreesPerRadian = 57.29577951308232;

// The shapes are owned here in file order, and a shape's id is its index plus 1. The layer stays
// null until the first element of its type is read.
struct OBJLayerInfo_t {
  std::vector<GDBShape*> shapes;
  GDBVertex low{0, 0, 0}, high{0, 0, 0};
  GDBLayer_t* layer = nullptr;
};

// One record per open file. The slots find a layer by its id, while the array holds the same
// layers in order of creation and is what frees them.
struct OBJInfo_t {
  OBJInfo_t* next = nullptr;
  FILE* handle = nullptr;
  OBJLayerInfo_t layers[7];  // by layer id - 1
  GDBLayer_t** array = nullptr;
  int arrayCount = 0;
  ProjInfo_t projection{};
};

OBJInfo_t* gFiles = nullptr;

// Relies on Promote leaving the matching record at the head of the list, so after a hit gFiles is
// the record itself.
OBJInfo_t* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// Finds the file through the layer's handle, then the slot by comparing layer pointers; a layer of
// no open file gives null.
OBJLayerInfo_t* SlotOf(const GDBLayer_t* layer, OBJInfo_t** file = nullptr) {
  OBJInfo_t* r = layer ? Find(layer->fp) : nullptr;
  if (!r) return nullptr;
  for (OBJLayerInfo_t& slot : r->layers)
    if (slot.layer == layer) {
      if (file) *file = r;
      return &slot;
    }
  return nullptr;
}

// Indexed by layer id - 1. The null at id 2 is not reached, because LayerIdOf turns type 2 into 3.
const char* const kNames[7] = {"Unknown", nullptr, "Lines", "Polygons", "Icons", "Text", "Grid"};

// The layer id of an element type: lines of types 2 and 3 share layer 3.
int LayerIdOf(int type) { return type == 2 ? 3 : type; }

// Shapes go first, since freeing one takes its layer. Both OBJClose and an open that fails halfway
// come through here, so it must cope with slots that were never filled.
void Release(OBJInfo_t* r) {
  for (OBJLayerInfo_t& slot : r->layers) {
    for (GDBShape* s : slot.shapes) GDBShapeFree(slot.layer, s);
    slot.shapes.clear();
  }
  for (int i = 0; i < r->arrayCount; ++i) GDBLayerFree(r->array[i]);
  std::free(r->array);
  r->array = nullptr;
  r->arrayCount = 0;
}

// Creates the layer on first use. The field order matters: ReadElements writes records by index, 0
// to 2 for the three integers and 3 for the icon or text string.
OBJLayerInfo_t& LayerFor(OBJInfo_t* r, int id) {
  OBJLayerInfo_t& slot = r->layers[id - 1];
  if (slot.layer) return slot;
  slot.layer = DriverAddNamedLayer(r->handle, &r->array, &r->arrayCount, kNames[id - 1]);
  // The segment number is the id, not the place in the array: a file of polygons alone has one
  // layer, at array index 0, with segment 4.
  slot.layer->nSegment = id;
  GDBAddAttInfo(slot.layer, "FeatureID", GDB_FIELD_INTEGER, nullptr);
  GDBAddAttInfo(slot.layer, "ElementID", GDB_FIELD_INTEGER, nullptr);
  GDBAddAttInfo(slot.layer, "OBJType", GDB_FIELD_INTEGER, nullptr);
  if (id == 5) GDBAddAttInfo(slot.layer, "IconFile", GDB_FIELD_STRING, nullptr);
  if (id == 6) {
    GDBAddAttInfo(slot.layer, "TextString", GDB_FIELD_STRING, nullptr);
    GDBSetTextField(slot.layer, "TextString");
  }
  return slot;
}

// Callers rely on this not returning: after it they go on to use the line and its numbers without
// another check.
void Corrupt(const char* path, const std::string& line) {
  IMPError(0, IMP_ERROR, NLSLookup("@CorruptLineIn_FLN_Line_NUM_:Corrupt line in file %s.\nLine = `%s'\n"), path,
           line.c_str());
}

// Works in two passes: the first stores the vertices as written and watches their size, the second
// scales them and takes the bounds. Shapes already stored when a line is corrupt are freed by the
// guard in OpenFile.
void ReadElements(OBJInfo_t* r, const char* path) {
  DriverTextLines lines(r->handle);
  std::string line;
  if (!lines.Next(&line) || strncasecmp(line.c_str(), "annotation_file", 15) != 0)
    IMPError(19, IMP_ERROR, "%s",
             NLSLookup("@HeaderInappForAnnotationOBJfile:Header inappropriate for Annotation (.obj) file.\n"));
  bool radians = true;
  bool have = lines.Next(&line);
  // Reads the line in hand and does not advance, so a next() must stand between two calls. The
  // four header lines of an element must follow each other in this order.
  auto number = [&](const char* pattern) {
    int value = 0;
    if (!have || std::sscanf(line.c_str(), pattern, &value) != 1) Corrupt(path, line);
    return value;
  };
  auto next = [&] { have = lines.Next(&line); };
  while (have && strncasecmp(line.c_str(), "type", 4) != 0) next();
  while (have) {
    const int type = number("type %d");
    next();
    const int feature = number("feature_id %d");
    next();
    const int element = number("element_id %d");
    next();
    const int points = number("num_points %d");
    // The type becomes an index into the seven slots, so it has to be checked before LayerFor sees
    // it.
    if (type < 1 || type > 7 || points < 0) Corrupt(path, line);
    next();
    while (have && line.compare(0, 4, "lat ") != 0) next();
    std::vector<GDBVertex> v;
    for (int k = 0; k < points; ++k) {
      GDBVertex p{0, 0, 0};
      if (!have || line.compare(0, 4, "lat ") != 0) Corrupt(path, line);
      p.y = ScanDouble(line.c_str() + 4, 32);
      next();
      if (!have || line.compare(0, 4, "lon ") != 0) Corrupt(path, line);
      p.x = ScanDouble(line.c_str() + 4, 32);
      next();
      if (!have || line.compare(0, 4, "elev") != 0) Corrupt(path, line);
      // The value starts after "elev" and one separator: "elev 12.5" is read from character 5. A
      // line with nothing there gives 0.
      p.z = std::atof(line.size() > 5 ? line.c_str() + 5 : "");
      next();
      if (std::fabs(p.x) > kRadianLimit || std::fabs(p.y) > kRadianLimit) radians = false;
      v.push_back(p);
    }
    std::string extra;
    // For icons and text the line right after the vertices is the payload, taken whole. It must be
    // picked up before the skip to the next "type" line, which would drop it.
    if (type == 5 || type == 6) {
      if (have) extra = line;
      next();
    }
    // Closes the ring by x and y alone, repeating the first vertex. Four distinct corners become
    // five vertices, which is why the count below comes from the vector and not from num_points.
    if (type == 4 && !v.empty() && (v.back().x != v.front().x || v.back().y != v.front().y)) v.push_back(v.front());
    OBJLayerInfo_t& slot = LayerFor(r, LayerIdOf(type));
    GDBShape* shape = GDBShapeAlloc(slot.layer);
    // At least one vertex is allocated, so an element without points still has a valid pointer.
    shape->pasVertices = static_cast<GDBVertex*>(std::calloc(v.empty() ? 1 : v.size(), sizeof(GDBVertex)));
    std::copy(v.begin(), v.end(), shape->pasVertices);
    shape->nVertices = static_cast<int32_t>(v.size());
    shape->pasRecord[0].i = feature;
    shape->pasRecord[1].i = element;
    shape->pasRecord[2].i = type;
    if (type == 5 || type == 6) {
      // Frees whatever string the new record came with before the copy replaces it.
      std::free(shape->pasRecord[3].s);
      shape->pasRecord[3].s = strdup(extra.c_str());
    }
    slot.shapes.push_back(shape);
    while (have && strncasecmp(line.c_str(), "type", 4) != 0) next();
  }
  // Scaling waits until all elements are read, as the last vertex may still show that the file is
  // not in radians. A longitude of 0.5 becomes about 28.648.
  for (OBJLayerInfo_t& slot : r->layers) {
    if (!slot.layer) continue;
    for (GDBShape* s : slot.shapes) {
      if (radians)
        for (int k = 0; k < s->nVertices; ++k) {
          s->pasVertices[k].x *= kDegreesPerRadian;
          s->pasVertices[k].y *= kDegreesPerRadian;
        }
      // Taken after the scaling, so that the extents are in the same unit as the vertices.
      _GDBUpdate2DBounds(&slot.low, &slot.high, s);
    }
    _GDBSetExtents(slot.layer, &slot.low, &slot.high);
    _GDBSetNumShapes(slot.layer, static_cast<int>(slot.shapes.size()));
  }
  // Files not in radians keep the "METER" projection that OpenFile set before the call.
  if (radians) {
    Geosys2ProjInfo(&r->projection, "LONG E12", 0, 0, 1, 1);
    r->projection.flags |= 1;
  }
}

FILE* OpenFile(const char* path) {
  // Nothing is ever written back: the file is read whatever the access.
  FILE* fp = DKOpen(path, OBJ_FORMAT, "rt");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<OBJInfo_t> unwind(&gFiles, fp);
  if (RawDefine(fp, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  OBJInfo_t* r = unwind.NewRecord();
  // Declared after unwind, so on an error it is destroyed first and frees the shapes and layers
  // while the record still exists. Clearing r at the end leaves them to the open file.
  struct Owned {
    OBJInfo_t* r;
    ~Owned() {
      if (r) Release(r);
    }
  } owned{r};
  InitProjInfo(&r->projection, 0);
  std::strcpy(r->projection.geosys, "METER");
  DecodeGeosys(r->projection.geosys, r->projection.geosys);
  r->projection.flags |= 1;
  ReadElements(r, path);
  owned.r = nullptr;
  return unwind.Keep();
}

}  // namespace

// Applies the same 15-character, case-blind test as ReadElements; the length check keeps the
// comparison inside the header that was read.
int OBJTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 15) return 0;
  return strncasecmp(probe->header, "annotation_file", 15) == 0 ? 1 : 0;
}

FILE* OBJOpen(const char* path, const char*) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] { fp = OpenFile(path); });
  return fp;
}

// Find has just moved the record to the head, so gFiles can be used directly. Release must run
// before CloseRecord, as it needs the record's arrays; a bad handle leaves the result at -1.
int OBJClose(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || !Find(fp)) IMPErrChar(177, IMP_ERROR, "fp", "");
    OBJInfo_t* r = gFiles;
    Release(r);
    CloseRecord(&gFiles, r);
    result = 0;
  });
  return result;
}

GDBLayer_t* OBJGetLayer(FILE* fp, int segment) {
  OBJInfo_t* r = Find(fp);
  return r && segment >= 1 && segment <= 7 ? r->layers[segment - 1].layer : nullptr;
}

// Walks the slots and skips element types the file lacks: with lines and text alone it answers 3,
// then 6, then -1.
int OBJSegNext(FILE* fp, int layerType, int previous) {
  OBJInfo_t* r = layerType == GDB_SEG_VECTOR ? Find(fp) : nullptr;
  if (!r) return -1;
  for (int id = previous < 0 ? 1 : previous + 1; id <= 7; ++id)
    if (r->layers[id - 1].layer) return id;
  return -1;
}

// Ids run from 1 without gaps, and any previous value below 1 starts over.
int OBJGetNextShapeId(GDBLayer_t* layer, int previous) {
  OBJLayerInfo_t* slot = SlotOf(layer);
  if (!slot) return -1;
  const int next = previous < 1 ? 1 : previous + 1;
  return next <= static_cast<int>(slot->shapes.size()) ? next : -1;
}

// Returns the stored shape itself, not a copy; it stays owned by the file and is gone after
// OBJClose.
GDBShape* OBJGetShape(GDBLayer_t* layer, int id) {
  OBJLayerInfo_t* slot = SlotOf(layer);
  if (!slot || id < 1 || id > static_cast<int>(slot->shapes.size())) return nullptr;
  return slot->shapes[static_cast<size_t>(id - 1)];
}

int OBJGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  OBJInfo_t* r = nullptr;
  if (!SlotOf(layer, &r) || !projection) return 0;
  *projection = r->projection;
  return DecodeGeosys(projection->geosys, nullptr);
}

// Changes the record in memory, which the layers of the file share, so setting it through one
// layer changes the answer for the others.
int OBJSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection) {
  OBJInfo_t* r = nullptr;
  if (!SlotOf(layer, &r) || !projection) return 0;
  r->projection = *projection;
  return 1;
}

void OBJRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(OBJ_FORMAT);
    if (!info) return;
    info->Open = OBJOpen;
    info->Test = OBJTestOpen;
    info->Close = OBJClose;
    info->GetLayer = OBJGetLayer;
    info->SegNext = OBJSegNext;
    info->GetNextShapeId = OBJGetNextShapeId;
    info->GetShape = OBJGetShape;
    info->GetProjectionInfo = OBJGetProjectionInfo;
    info->SetProjectionInfo = OBJSetProjectionInfo;
    info->SizeInfo = RawSizeInfo;
    std::strcpy(info->ShortName, "OBJ");
    info->Description = "Socet Set Annotation";
    // Words counted from 1: 12 (seven layers) set, 7 and 17 cleared.
    GDBCaps_t& c = info->Caps;
    c.MaxLayers = 7;
    c.CapWord6 = c.CapWord16 = 0;
  });
}
