// The OTH-Gold message driver: the probe, the open that finds every
// contact report with its position, shapes read again from the file, the
// coordinates of either order, and the registration.
#include "base/gdbfrmts/othg/othg.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/textlines.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Holds only what the extents and the points need; OTHGGetShape reads the attributes again from
// the file at this position.
struct Contact {
  int64_t position;  // of the contact line
  double longitude, latitude;
};

// The index of a contact is its shape id, so the order of contacts must not change while the file
// is open.
struct OTHGInfo_t {
  OTHGInfo_t* next = nullptr;
  FILE* handle = nullptr;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  std::vector<Contact> contacts;
};

OTHGInfo_t* gFiles = nullptr;

// Answers null for an unknown file instead of raising, so it can be used outside IMPTrapHere. A
// found record has moved to the head of the list.
OTHGInfo_t* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

OTHGInfo_t* OwnerOf(const GDBLayer_t* layer) { return layer ? DriverLayerOwner(&gFiles, layer, layer->fp) : nullptr; }

// Parts count from 0, where part 0 is the line's own word: in "CTC/T0001/ALPHA" part 1 is "T0001".
struct FieldDef {
  const char* name;
  const char* description;
  bool position;  // from the position line, else the contact line
  int part;       // field number on its line
};
// The order here is the order of the layer's fields: OpenFile adds them in turn and OTHGGetShape
// fills pasRecord by the same index. The last parts, 17 and 14, match the limits given to Fields.
const FieldDef kFields[] = {{"TrackNum", "Track Number", false, 1},
                            {"ClassName", "Class Name", false, 2},
                            {"Type", "contact type", false, 4},
                            {"ForceCode", "Force Code", false, 11},
                            {"ID", "ID", false, 17},
                            {"DateTime", "Date and time group", true, 1},
                            {"Month", "Month", true, 2},
                            {"SensorCode", "Sensor Code", true, 5},
                            {"SourceCode", "Source Code", true, 14}};

// The "/"-separated fields of a line, empty ones kept; the last field
// named runs to the end of the line.
std::vector<std::string> Fields(const std::string& line, size_t restFrom) {
  std::vector<std::string> out;
  size_t at = 0;
  // The test allows at to equal the size, so a line ending in "/" gives a last empty field and an
  // empty line gives one empty field.
  while (at <= line.size()) {
    // With restFrom 2, "a/b/c/d" gives "a", "b" and "c/d": the slashes in the rest belong to the
    // text.
    if (out.size() == restFrom) {
      out.push_back(line.substr(at));
      break;
    }
    const size_t slash = line.find('/', at);
    out.push_back(line.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return out;
}

// Lines may stop early, so a missing field reads as empty and not as an error.
std::string Part(const std::vector<std::string>& fields, int k) {
  return k < static_cast<int>(fields.size()) ? fields[static_cast<size_t>(k)] : std::string();
}

bool IsLatitude(const std::string& text) { return text.find_first_of("NS") != std::string::npos; }

// The (longitude, latitude) of a position line's fields 3 and 4, in either
// order.
void Position(const std::vector<std::string>& pos, double* longitude, double* latitude) {
  // Field 3 is the latitude if it has an N or S; otherwise field 4 is taken for it. "07545000W"
  // then "3510300N" gives longitude -75.75 and latitude 35.175.
  const std::string a = Part(pos, 3), b = Part(pos, 4);
  const bool aLatitude = IsLatitude(a);
  *latitude = OTHGCoordinate(aLatitude ? a : b);
  *longitude = OTHGCoordinate(aLatitude ? b : a);
}

// Compares exactly three characters, so word must have three letters. A shorter line simply does
// not match.
bool Begins(const std::string& line, const char* word) { return line.compare(0, 3, word) == 0; }

// Clears the pointer and the count as well, so that a second call finds nothing to free.
void Release(OTHGInfo_t* r) {
  for (int i = 0; i < r->layerCount; ++i) GDBLayerFree(r->layers[i]);
  std::free(r->layers);
  r->layers = nullptr;
  r->layerCount = 0;
}

FILE* OpenFile(const char* path, const char* access) {
  // Only "r+" is refused; whatever else is asked, the file is opened for reading.
  if (access && strcasecmp(access, "r+") == 0)
    IMPError(22, IMP_ERROR, "%s", NLSLookup("@NotSupportTypeAccess:Not support the type of access."));
  FILE* fp = DKOpen(path, OTHG_FORMAT, "r");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<OTHGInfo_t> unwind(&gFiles, fp);
  // There are no pixels, so the raw engine gets a nominal size with 0 channels.
  if (RawDefine(fp, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  OTHGInfo_t* r = unwind.NewRecord();
  // Frees the layers if an error is raised while the file is scanned. Being declared after unwind
  // it is destroyed first, while the record it points to still exists.
  struct Owned {
    OTHGInfo_t* r;
    ~Owned() {
      if (r) Release(r);
    }
  } owned{r};
  GDBLayer_t* layer = DriverAddNamedLayer(fp, &r->layers, &r->layerCount, DriverBaseName(path));
  for (const FieldDef& f : kFields) {
    GDBAddAttInfo(layer, f.name, GDB_FIELD_STRING, nullptr);
    // The field just added is the last one, hence nFields - 1.
    GDBSetFieldDesc(layer, layer->nFields - 1, f.description);
  }
  DriverTextLines lines(fp);
  std::string line, next;
  for (;;) {
    // Taken before the line is read, so that it is the start of the contact line, which
    // OTHGGetShape seeks to.
    const int64_t position = lines.Tell();
    if (!lines.Next(&line)) break;
    if (!Begins(line, "CTC")) continue;
    const int64_t after = lines.Tell();
    // A contact on the last line has no position line and is not kept.
    if (!lines.Next(&next)) break;
    // A contact counts only with its position on the very next line: of CTC, CTC, POS the first is
    // dropped and the second kept.
    if (!Begins(next, "POS")) {
      // The line may itself begin the next report.
      lines.Seek(after);
      continue;
    }
    Contact c{position, 0, 0};
    Position(Fields(next, 14), &c.longitude, &c.latitude);
    r->contacts.push_back(c);
  }
  if (!r->contacts.empty()) {
    // Starting from the first contact and not from 0 keeps the origin out of the extents. With no
    // contacts, no extents are set.
    GDBVertex low{r->contacts[0].longitude, r->contacts[0].latitude, 0}, high = low;
    for (const Contact& c : r->contacts) {
      low.x = std::min(low.x, c.longitude), high.x = std::max(high.x, c.longitude);
      low.y = std::min(low.y, c.latitude), high.y = std::max(high.y, c.latitude);
    }
    _GDBSetExtents(layer, &low, &high);
  }
  _GDBSetNumShapes(layer, static_cast<int>(r->contacts.size()));
  // The layers now belong to the record, so Owned must let go of them before the successful
  // return.
  owned.r = nullptr;
  return unwind.Keep();
}

}  // namespace

double OTHGCoordinate(const std::string& field) {
  std::string text = field;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  // The last six characters have fixed places, so at least one more is needed for the degrees. A
  // shorter field gives 0.
  if (text.size() < 7) return 0;
  // Degrees, then two digits each of minutes and seconds, one of tenths
  // and the hemisphere letter.
  const size_t n = text.size();
  // Counting from the end serves degrees of two and of three digits alike. "07545305W" gives 75,
  // 45, 30 and 5, so 75 + 45 / 60 + 30.5 / 3600 = 75.75847, and the W makes it negative.
  const int degrees = std::atoi(text.substr(0, n - 6).c_str());
  const int minutes = std::atoi(text.substr(n - 6, 2).c_str());
  const int seconds = std::atoi(text.substr(n - 4, 2).c_str());
  const int tenths = std::atoi(text.substr(n - 2, 1).c_str());
  const double value = degrees + minutes / 60.0 + (seconds + tenths / 10.0) / 3600.0;
  return text.find_first_of("SW") != std::string::npos ? -value : value;
}

int OTHGTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength <= 0) return 0;
  // Built with its length, since the header bytes need not end in a zero. Either word may stand
  // anywhere in them, not just at a line's start.
  const std::string bytes(probe->header, static_cast<size_t>(probe->headerLength));
  return bytes.find("MSGID") != std::string::npos || bytes.find("CTC") != std::string::npos ? 1 : 0;
}

FILE* OTHGOpen(const char* path, const char* access) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] { fp = OpenFile(path, access); });
  return fp;
}

int OTHGClose(FILE* fp) {
  int result = -1;
  IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || !Find(fp)) IMPErrChar(177, IMP_ERROR, "fp", "");
    OTHGInfo_t* r = gFiles;
    // The layers go first, because they are reached through the record that CloseRecord takes
    // away.
    Release(r);
    CloseRecord(&gFiles, r);
    result = 0;
  });
  return result;
}

// One segment: 1 follows 0 or a negative number, and -1 ends the walk.
int OTHGSegNext(FILE* fp, int layerType, int previous) {
  return Find(fp) && layerType == GDB_SEG_VECTOR && previous <= 0 ? 1 : -1;
}

// The layer stays the record's own and lasts until OTHGClose, so the caller must not free it.
GDBLayer_t* OTHGGetLayer(FILE* fp, int segment) {
  OTHGInfo_t* r = Find(fp);
  return r && segment == 1 && r->layerCount > 0 ? r->layers[0] : nullptr;
}

int OTHGGetNextShapeId(GDBLayer_t* layer, int previous) {
  OTHGInfo_t* r = OwnerOf(layer);
  if (!r) return -1;
  const int count = static_cast<int>(r->contacts.size());
  // Ids run from 0, and -1 asks for the first: with three contacts -1 gives 0, 1 gives 2 and 2
  // gives -1.
  const int next = previous == -1 ? 0 : previous + 1;
  return previous >= -1 && next < count ? next : -1;
}

// The shape goes to the caller. An error while reading is trapped, and the shape then comes back
// with the fields filled so far.
GDBShape* OTHGGetShape(GDBLayer_t* layer, int id) {
  OTHGInfo_t* r = OwnerOf(layer);
  if (!r || id < 0 || id >= static_cast<int>(r->contacts.size())) return nullptr;
  GDBShape* shape = GDBShapeAlloc(layer);
  if (!shape) return nullptr;
  const Contact& c = r->contacts[static_cast<size_t>(id)];
  IMPTrapHere([&] {
    DriverTextLines lines(r->handle);
    lines.Seek(c.position);
    std::string contact, position;
    if (!lines.Next(&contact)) return;
    const std::vector<std::string> ctc = Fields(contact, 17);
    std::vector<std::string> pos;
    // If the next line is no position line, pos stays empty and the fields taken from it become
    // empty texts.
    if (lines.Next(&position) && Begins(position, "POS")) pos = Fields(position, 14);
    for (size_t i = 0; i < sizeof kFields / sizeof kFields[0]; ++i) {
      const FieldDef& f = kFields[i];
      // The field's text is heap memory, so the old one is freed before strdup replaces it.
      std::free(shape->pasRecord[i].s);
      shape->pasRecord[i].s = strdup(Part(f.position ? pos : ctc, f.part).c_str());
    }
  });
  // OTHGCoordinate gives 0 for a field too short to read. A contact with longitude 0 keeps its
  // attributes and has no vertex.
  if (c.longitude != 0) {
    shape->pasVertices = static_cast<GDBVertex*>(std::calloc(1, sizeof(GDBVertex)));
    shape->pasVertices[0] = {c.longitude, c.latitude, 0};
    shape->nVertices = 1;
  }
  return shape;
}

// Origin 0 and pixel size 1 leave the coordinates as plain degrees. The answer is that of
// DecodeGeosys, or 0 for a layer this driver does not own.
int OTHGGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  if (!OwnerOf(layer) || !projection) return 0;
  InitProjInfo(projection, 0);
  std::strcpy(projection->geosys, "LONG/LAT");
  projection->ul_x = projection->ul_y = 0;
  projection->pixel_x = projection->pixel_y = 1;
  projection->flags |= 1;
  return DecodeGeosys(projection->geosys, projection->geosys);
}

// Shapes and layers come from this driver; size and metadata come from the raw engine, as set up
// by RawDefine in OpenFile.
void OTHGRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(OTHG_FORMAT);
    if (!info) return;
    info->Open = OTHGOpen;
    info->Test = OTHGTestOpen;
    info->Close = OTHGClose;
    info->SegNext = OTHGSegNext;
    info->GetLayer = OTHGGetLayer;
    info->GetNextShapeId = OTHGGetNextShapeId;
    info->GetShape = OTHGGetShape;
    info->GetProjectionInfo = OTHGGetProjectionInfo;
    info->MetaDataIO = RawMetaDataIO;
    info->SizeInfo = RawSizeInfo;
    std::strcpy(info->ShortName, "TXT");
    info->Description = "OTH-Gold Vector File";
    // Words counted from 1: 12 (one layer), 16, 18, 19 and 23 (the shapes
    // are the caller's) set, 7 cleared.
    GDBCaps_t& c = info->Caps;
    c.MaxLayers = c.CapWord15 = c.CapWord17 = c.CapWord18 = c.ShapesHandedOver = 1;
    c.CapWord6 = 0;
  });
}
