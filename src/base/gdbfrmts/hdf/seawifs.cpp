// The SeaWiFS level-1A driver: the probe on the "Data Type" and "Title" attributes, the bands as function
// channels reading one line of one band at a time, the global attributes as metadata with the acquisition date,
// the geolocation arrays spread into ground control points, and the registration.
#include "base/gdbfrmts/hdf/seawifs.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/hdf/hdfbind.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/vocabulary.h"

namespace {

// Fixed, not read from the file: the channels are numbered 1 to 8, and ReadBand gets 0 to 7 as the
// last index into "l1a_data". RawDefine, the FCNSetChanInfo loop, ChanNum and the range check in
// ChanDescIO must agree on this count.
constexpr int kBands = 8;
constexpr int kGcpSegment = 214;

// These signatures must match the C functions of the HDF library exactly. Entry casts a looked-up
// address to them, so the compiler can't notice a wrong argument type or count.
typedef int32_t (*SDstartFn)(const char*, int32_t);
typedef int32_t (*SDfindattrFn)(int32_t, const char*);
typedef int (*SDreadattrFn)(int32_t, int32_t, void*);
typedef int (*SDattrinfoFn)(int32_t, int32_t, char*, int32_t*, int32_t*);
typedef int32_t (*SDnametoindexFn)(int32_t, const char*);
typedef int32_t (*SDselectFn)(int32_t, int32_t);
typedef int (*SDreaddataFn)(int32_t, int32_t*, int32_t*, int32_t*, void*);
typedef int (*IdFn)(int32_t);
typedef int32_t (*HopenFn)(const char*, int32_t, int16_t);

// Looks the function up by name on each call and doesn't test the result. The callers rely on
// SWFRegister having bound the library and on SWFTestOpen having found "SDstart" before a scene is
// opened.
template <class F>
F Entry(const char* name) {
  return reinterpret_cast<F>(SWFEntry(name));
}

// The state of one open scene. The HDF identifiers start at -1, meaning not open, and Release
// skips the negative ones, so a record can be released however far the opening got. `line` holds
// one scan line of one band, named by cachedLine and cachedBand; their -1 matches no request, so
// the first read always goes to the file.
struct SWFFileInfo {
  SWFFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int32_t sd = -1, dataSet = -1, base = -1;
  int pixels = 0, lines = 0;
  int cachedLine = -1, cachedBand = -1;
  std::vector<uint16_t> line;
  HeapList metadata;
  std::string path;
};

SWFFileInfo* gFiles = nullptr;

// Promote brings the record of fp to the head of the list, which is why gFiles itself is the
// answer. On an unknown handle the error must leave the function, since the head would then be
// another file's record. Most callers trap that error with IMPTrapHere; ReadBand and SWFMetaDataIO
// let it pass to their own caller.
SWFFileInfo* Known(FILE* fp, const char* value = "invalid file pointer") {
  if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(29, IMP_ERROR, "fp", value);
  return gFiles;
}

// The global attribute as text ("" when missing), its values one after
// another; false when it is missing or of a type not read.
bool AttributeText(int32_t sd, const char* name, std::string* out) {
  const int32_t index = Entry<SDfindattrFn>("SDfindattr")(sd, name);
  if (index < 0) return false;
  char attributeName[256] = {};
  int32_t type = 0, count = 0;
  if (Entry<SDattrinfoFn>("SDattrinfo")(sd, index, attributeName, &type, &count) < 0 || count < 0) return false;
  // The most values turned into text for each type; a longer attribute is cut without an error.
  const int limit = type == 4 ? 1023 : type == 6 ? 62 : (type == 20 || type == 21) ? 32 : 30;
  // Eight bytes for each value cover the widest type read below, the double. The extra bytes keep
  // the buffer from being empty when count is 0.
  std::vector<char> buffer(static_cast<size_t>(std::max(count, 1)) * 8 + 8, 0);
  if (Entry<SDreadattrFn>("SDreadattr")(sd, index, buffer.data()) < 0) return false;
  const int n = std::min(count, limit);
  // Enough for the longest number: the largest float under "%f " takes a sign, 39 digits, a point,
  // 6 decimals and a space, 48 characters and the terminator.
  char value[64];
  out->clear();
  switch (type) {
    case 4:
      // strnlen stops at the first zero byte or after n characters, so text stored without a
      // terminator is read correctly and padding zeros are dropped.
      out->assign(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(n)));
      return true;
    case 5:
      for (int i = 0; i < n; ++i) {
        float v = 0;
        std::memcpy(&v, buffer.data() + 4 * i, 4);
        // Each number is followed by a space, the last one too: a single 45.5 becomes "45.500000
        // ". The metadata values keep that trailing space.
        std::snprintf(value, sizeof value, "%f ", v);
        *out += value;
      }
      return true;
    case 6:
      for (int i = 0; i < n; ++i) {
        double v = 0;
        std::memcpy(&v, buffer.data() + 8 * i, 8);
        std::snprintf(value, sizeof value, "%e ", v);
        *out += value;
      }
      return true;
    case 20:
    case 21:
    case 22:
    case 24:
      for (int i = 0; i < n; ++i) {
        int v = 0;
        if (type == 20) v = static_cast<int8_t>(buffer[static_cast<size_t>(i)]);
        if (type == 21) v = static_cast<uint8_t>(buffer[static_cast<size_t>(i)]);
        if (type == 22) {
          int16_t s = 0;
          std::memcpy(&s, buffer.data() + 2 * i, 2);
          v = s;
        }
        if (type == 24) std::memcpy(&v, buffer.data() + 4 * i, 4);
        std::snprintf(value, sizeof value, "%d ", v);
        *out += value;
      }
      return true;
    default:
      return false;
  }
}

// A missing attribute and a stored 0 both give 0, which OpenScene rejects as a size. Of several
// values only the first counts, because atoi stops at the space after it.
int AttributeInt(int32_t sd, const char* name) {
  std::string text;
  return AttributeText(sd, name, &text) ? std::atoi(text.c_str()) : 0;
}

// Opens the file on its own and closes it again, so a probe leaves nothing behind. The result is
// kept in `scene` so that both handles are closed whichever test fails. The type needs only to
// begin with "HRPT", while the title must match in full. A failing Hopen doesn't reject the file.
bool IsScene(const char* path) {
  const int32_t sd = Entry<SDstartFn>("SDstart")(path, 1);
  if (sd < 0) return false;
  const int32_t base = Entry<HopenFn>("Hopen")(path, 1, 0);
  if (base >= 0) Entry<IdFn>("Vinitialize")(base);
  std::string type, title;
  const bool scene = AttributeText(sd, "Data Type", &type) && type.compare(0, 4, "HRPT") == 0 &&
                     AttributeText(sd, "Title", &title) && title == "SeaWiFS Level-1A Data";
  if (base >= 0) {
    Entry<IdFn>("Vfinish")(base);
    Entry<IdFn>("Hclose")(base);
  }
  Entry<IdFn>("SDend")(sd);
  return scene;
}

// Pairs of the attribute name in the file and the metadata name it is given. OpenScene walks the
// whole table and leaves out attributes it can't read, so a new entry needs only a new row.
const char* const kAttributes[][2] = {{"Orbit Number", "Seawifs_OrbitNumber"},
                                      {"Start Node", "Seawifs_StartNode"},
                                      {"NORAD Line 1", "Seawifs_NORADLine1"},
                                      {"NORAD Line 2", "Seawifs_NORADLine2"},
                                      {"Start Time", "Seawifs_StartTime"},
                                      {"End Time", "Seawifs_EndTime"},
                                      {"Scene Center Time", "Seawifs_SceneCenterTime"},
                                      {"Node Crossing Time", "Seawifs_NodeCrossingTime"},
                                      {"Scene Center Solar Zenith", "Seawifs_SceneCenterSolarZenith"},
                                      {"Scene Center Latitude", "Seawifs_SceneCenterLatitude"},
                                      {"Scene Center Longitude", "Seawifs_SceneCenterLongitude"},
                                      {"Upper Left Latitude", "Seawifs_UpperLeftLatitude"},
                                      {"Upper Left Longitude", "Seawifs_UpperLeftLongitude"},
                                      {"Upper Right Latitude", "Seawifs_UpperRightLatitude"},
                                      {"Upper Right Longitude", "Seawifs_UpperRightLongitude"},
                                      {"Lower Left Latitude", "Seawifs_LowerLeftLatitude"},
                                      {"Lower Left Longitude", "Seawifs_LowerLeftLongitude"},
                                      {"Lower Right Latitude", "Seawifs_LowerRightLatitude"},
                                      {"Lower Right Longitude", "Seawifs_LowerRightLongitude"},
                                      {"Southernmost Latitude", "Seawifs_SouthernmostLatitude"},
                                      {"Northernmost Latitude", "Seawifs_NorthernmostLatitude"},
                                      {"Westernmost Longitude", "Seawifs_WesternmostLongitude"},
                                      {"Easternmost Longitude", "Seawifs_EasternmostLongitude"},
                                      {"Start Center Latitude", "Seawifs_StartCenterLatitude"},
                                      {"End Center Latitude", "Seawifs_EndCenterLatitude"},
                                      {"Start Center Longitude", "Seawifs_StartCenterLongitude"},
                                      {"End Center Longitude", "Seawifs_EndCenterLongitude"},
                                      {"Mean Gain 1 Radiance", "Seawifs_MeanGain1Radiance"},
                                      {"Mean Gain 2 Radiance", "Seawifs_MeanGain2Radiance"}};

// Called for the function channels set up in OpenScene, with band counted from 0. The count is cut
// to the scene width, so the line buffer can't overflow and pixels beyond the width are left
// unwritten in the destination; the return value is the number delivered.
int ReadBand(FILE* fp, intptr_t band, int line, int count, void* destination) {
  SWFFileInfo* r = Known(fp, "invalid file pointer ");
  const int n = std::min(count, r->pixels);
  if (line != r->cachedLine || band != r->cachedBand) {
    int32_t start[3] = {line, 0, static_cast<int32_t>(band)}, edge[3] = {1, n, 1};
    if (Entry<SDreaddataFn>("SDreaddata")(r->dataSet, start, nullptr, edge, r->line.data()) < 0) {
      std::fill(r->line.begin(), r->line.end(), 0);
    } else {
      r->cachedLine = line;
      r->cachedBand = static_cast<int>(band);
    }
  }
  std::memcpy(destination, r->line.data(), static_cast<size_t>(n) * 2);
  return n;
}

// Closes from the inside out: access to the data set ends before the SD interface it came from,
// and Vfinish comes before the Hclose of the same file. Setting the identifiers back to -1 makes a
// second call do nothing.
void Release(SWFFileInfo* r) {
  if (r->dataSet >= 0) Entry<IdFn>("SDendaccess")(r->dataSet);
  if (r->base >= 0) {
    Entry<IdFn>("Vfinish")(r->base);
    Entry<IdFn>("Hclose")(r->base);
  }
  if (r->sd >= 0) Entry<IdFn>("SDend")(r->sd);
  r->dataSet = r->base = r->sd = -1;
}

// Opens the file twice over: DKOpen gives the FILE that serves as the caller's handle, while the
// HDF library opens the path by itself for the data. Every error leaves through IMPErrChar or
// IMPError, and the two guards then undo what was done so far.
FILE* OpenScene(const char* path, const char* mode) {
  if (!mode || strcasecmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  FILE* fp = DKOpen(path, SEAWIFS_FORMAT, "r");
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path);
  OpenUnwind<SWFFileInfo> unwind(&gFiles, fp);
  GDBTestInfo* probe = GDBTestInfoMarshal(path, fp);
  const int accepted = SWFTestOpen(probe);
  // Destroyed before the result is looked at, because the error below leaves the function.
  GDBTestInfoDestroy(probe);
  if (!accepted) IMPErrChar(177, IMP_ERROR, "filename", path);
  SWFFileInfo* r = unwind.NewRecord();
  // Closes the HDF handles when an error leaves the function. It is declared after `unwind` and so
  // is destroyed before it, while that guard has not yet cleaned up.
  struct Undo {
    SWFFileInfo* r;
    ~Undo() {
      if (r) Release(r);
    }
  } undo{r};
  r->path = path;
  r->sd = Entry<SDstartFn>("SDstart")(path, 1);
  r->base = Entry<HopenFn>("Hopen")(path, 1, 0);
  if (r->base >= 0) Entry<IdFn>("Vinitialize")(r->base);
  r->pixels = AttributeInt(r->sd, "Pixels per Scan Line");
  r->lines = AttributeInt(r->sd, "Number of Scan Lines");
  // This also catches a failed SDstart, since no attribute can be read then and both sizes are 0.
  // The check must come before the line buffer is sized.
  if (r->pixels < 1 || r->lines < 1) IMPErrChar(177, IMP_ERROR, "filename", path);
  r->line.assign(static_cast<size_t>(r->pixels), 0);
  r->dataSet = Entry<SDselectFn>("SDselect")(r->sd, Entry<SDnametoindexFn>("SDnametoindex")(r->sd, "l1a_data"));
  // The pending error is raised again through "%s", so a percent sign in its text isn't taken as a
  // format.
  if (RawDefine(fp, r->pixels, r->lines, kBands, 3, RAW_INTERLEAVE_LINE, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // Channels count from 1 and bands from 0: channel 1 reads band 0, channel 8 band 7.
  for (int b = 1; b <= kBands; ++b) FCNSetChanInfo(fp, b, 3, 1, ReadBand, nullptr, b - 1);
  StringList list = nullptr;
  for (const auto& a : kAttributes) {
    std::string text;
    if (AttributeText(r->sd, a[0], &text)) list = SetAuxEntry(list, a[1], text.c_str());
  }
  std::string start;
  if (AttributeText(r->sd, "Start Time", &start)) {
    char date[64];
    SWFAcquisitionDate(start.c_str(), date, sizeof date);
    list = SetAuxEntry(list, "ACQUISITION_DATE", date);
  }
  r->metadata.reset(list);
  // From here on the record owns the handles and SWFClose releases them; without this line Undo
  // would close them on a successful return.
  undo.r = nullptr;
  return unwind.Keep();
}

// The points of one column: every lines / 85th scan line, while fewer
// than 256 points exist in all.
void AddColumn(const SWFFileInfo& r, const char* latitudes, const char* longitudes, int column, int* n, int* ids,
               double* pixel, double* line, double* rasterZ, double* x, double* y, double* groundZ) {
  // Both arrays are read in full before a point is stored, so a column whose latitudes or
  // longitudes can't be read adds nothing and leaves *n as it was. Each must hold one value per
  // scan line.
  std::vector<float> lat(static_cast<size_t>(r.lines)), lon(static_cast<size_t>(r.lines));
  for (auto [name, values] : {std::pair<const char*, float*>{latitudes, lat.data()}, {longitudes, lon.data()}}) {
    const int32_t id = Entry<SDselectFn>("SDselect")(r.sd, Entry<SDnametoindexFn>("SDnametoindex")(r.sd, name));
    if (id < 0) return;
    int32_t start = 0, edge = r.lines;
    const int ok = Entry<SDreaddataFn>("SDreaddata")(id, &start, nullptr, &edge, values);
    Entry<IdFn>("SDendaccess")(id);
    if (ok < 0) return;
  }
  // Fewer than 85 lines would give a step of 0: every line is a step.
  const int step = std::max(r.lines / 85, 1);
  // *n runs on through the three calls of SWFGcpIO, so the ids count from 0 across the columns.
  // The limit of 256 is for all of them together, and the caller's arrays need room for that many.
  for (int l = 0; l < r.lines && *n < 256; l += step, ++*n) {
    ids[*n] = *n;
    pixel[*n] = column;
    line[*n] = l;
    x[*n] = lon[static_cast<size_t>(l)];
    y[*n] = lat[static_cast<size_t>(l)];
    rasterZ[*n] = groundZ[*n] = 0;
  }
}

int ChanNum(FILE* fp) {
  int n = 0;
  IMPTrapHere([&] {
    Known(fp, "invalid file pointer ");
    n = kBands;
  });
  return n;
}

int ChanType(FILE* fp, int) {
  int type = 0;
  IMPTrapHere([&] {
    Known(fp, "invalid file pointer ");
    // The same type number as in RawDefine and FCNSetChanInfo, to be changed together with them;
    // ReadBand delivers two bytes a pixel.
    type = 3;
  });
  return type;
}

// Only mode 0 fills the text; other modes leave it alone and still return 1. A channel outside 1
// to 8 is an error and returns 0.
int ChanDescIO(FILE* fp, int mode, int channel, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    SWFFileInfo* r = Known(fp);
    if (channel < 1 || channel > kBands) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
    if (mode == 0) {
      GlobPtr glob(IMPFile2Glob(r->path.c_str(), IMP_PATH_HOST));
      char* shortened = glob ? IMPAbbreviatePath(glob.get(), IMP_PATH_HOST, 22) : nullptr;
      // Writes at most 80 characters and the terminator, so the text needs 81 bytes. If the path
      // can't be shortened, the full path is used and cut at that length.
      std::snprintf(text, 81, "L1a SEAWIFS Band %d  File:%s", channel, shortened ? shortened : r->path.c_str());
      std::free(shortened);
    }
    result = 1;
  });
  return result;
}

int SegNext(FILE* fp, int layerType, int previous) {
  int next = -1;
  IMPTrapHere([&] {
    Known(fp);
    // The points form the single segment 1: previous 0 gives 1, and previous 1 gives -1, the end
    // of the list. Other layer types have no segments.
    if (layerType == kGcpSegment && previous == 0) next = 1;
  });
  return next;
}

int SegDescIO(FILE* fp, int, int layerType, int segment, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    Known(fp);
    if (layerType == kGcpSegment) {
      if (segment != 1) IMPError(23, IMP_ERROR, NLSLookup("@Invalid_SEG_:Invalid segment %d."), segment);
      std::strcpy(text, "SEAWIFS Ground Control Points");
    } else if (layerType == GDB_LAYERTYPE_FILE && segment == 0) {
      text[0] = '\0';
    } else {
      IMPError(20, IMP_ERROR, NLSLookup("@Invalid_SEG_Type:Invalid segment type %d."), layerType);
    }
    result = 1;
  });
  return result;
}

}  // namespace

// Takes the time as year, day of the year, hour, minute and second without separators.
// "1998032123456" has day 32; January's 31 come off, leaving day 1 of month 2: "1998/02/01
// 12:34:56".
void SWFAcquisitionDate(const char* t, char* out, int size) {
  const auto part = [&](size_t at, size_t n) {
    std::string s;
    for (size_t i = at; i < at + n && t[i]; ++i) s += t[i];
    return s;
  };
  const int year = std::atoi(part(0, 4).c_str());
  int day = std::atoi(part(4, 3).c_str());
  int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The leap day matters only from day 60 on. Day 60 of 1996 less January's 31 is 29, which fits a
  // February of 29 days and stays 02/29. Dividing by 4 is enough for the years 1901 to 2099.
  if (year % 4 == 0 && day > 59) lengths[1] = 29;
  int month = 0;
  while (month < 11 && day > lengths[month]) day -= lengths[month++];
  std::snprintf(out, static_cast<size_t>(size), "%.4d/%.2d/%.2d %s:%s:%s", year, month + 1, day, part(7, 2).c_str(),
                part(9, 2).c_str(), part(11, 2).c_str());
}

// An error while probing is trapped and counts as "not this format". The test for "SDstart" keeps
// IsScene from calling through a null pointer when the library isn't bound.
int SWFTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path || !SWFEntry("SDstart")) return 0;
  int scene = 0;
  IMPTrapHere([&] { scene = IsScene(probe->path) ? 1 : 0; });
  return scene;
}

FILE* SWFOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenScene(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int SWFClose(FILE* fp) {
  return IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(177, IMP_ERROR, "fp", "");
    // The record is at the head of the list after Promote, so gFiles is the one to close; the
    // function passed in closes its HDF handles.
    CloseRecord(&gFiles, gFiles, [](SWFFileInfo& r) { Release(&r); });
  })
             ? 0
             : -1;
}

// Only reading (mode 0) of layer type 2 gives a list; the object number and the list passed in are
// ignored. The result is a copy, so changing or freeing it leaves the record's metadata intact.
StringList SWFMetaDataIO(FILE* fp, int mode, int layerType, int, StringList) {
  if (!IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(177, IMP_ERROR, "file", fp2name(fp));
  if (mode != 0 || layerType != 2) return nullptr;
  return DuplicateStringList(gFiles->metadata.get());
}

int SWFGcpIO(FILE* fp, int mode, int segment, int* count, char* rasterGeosys, char* groundGeosys,
             char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
             double* rasterElevation, double* groundX, double* groundY, double* groundElevation) {
  int result = 0;
  IMPTrapHere([&] {
    SWFFileInfo* r = Known(fp);
    if (mode != 0)
      IMPError(20, IMP_ERROR, NLSLookup("@CannotWriteToGCP_SEG_:Cannot write to GCP segment %d.\n"), segment);
    // Left edge, middle and right edge of the scan line, with pixels counted from 0: for a width
    // of 1285 they are 0, 642 and 1284. The count and the arrays must be given, while the four
    // texts below may be null.
    int n = 0;
    AddColumn(*r, "slat", "slon", 0, &n, ids, pixel, line, rasterElevation, groundX, groundY, groundElevation);
    AddColumn(*r, "clat", "clon", r->pixels / 2, &n, ids, pixel, line, rasterElevation, groundX, groundY,
              groundElevation);
    AddColumn(*r, "elat", "elon", r->pixels - 1, &n, ids, pixel, line, rasterElevation, groundX, groundY,
              groundElevation);
    *count = n;
    if (rasterGeosys) std::strcpy(rasterGeosys, "PIXEL");
    if (groundGeosys) std::strcpy(groundGeosys, "LAT/LONG E000");
    if (rasterElevationUnit) std::strcpy(rasterElevationUnit, "METRE");
    if (groundElevationUnit) std::strcpy(groundElevationUnit, "METRE");
    result = 1;
  });
  return result;
}

GDBInfo_s* SWFRegister() {
  GDBInfo_s* info = nullptr;
  IMPTrapHere([&] {
    // Without the library functions no format is registered and the result is null.
    if (!SWFBind()) return;
    info = GDBRegister(SEAWIFS_FORMAT);
    if (!info) return;
    info->Open = SWFOpen;
    info->Test = SWFTestOpen;
    info->Close = SWFClose;
    info->ChanDescIO = ChanDescIO;
    info->ChanNum = ChanNum;
    info->ChanType = ChanType;
    info->MetaDataIO = SWFMetaDataIO;
    info->GcpIO = SWFGcpIO;
    info->SegDescIO = SegDescIO;
    info->SegNext = SegNext;
    // Size and pixel access go to the raw engine, which works from what OpenScene gave it with
    // RawDefine and FCNSetChanInfo.
    info->SizeInfo = RawSizeInfo;
    info->IntChanIO = RawIntChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    std::strcpy(info->ShortName, "SWF");
    info->Description = "SeaWiFS L1A Data Format";
  });
  return info;
}
