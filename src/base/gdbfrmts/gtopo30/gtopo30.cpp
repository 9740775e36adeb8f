// The GTOPO30 driver: the header's keys, the grid beside it on the raw engine in the header's byte order, the
// corner moved from the first pixel's centre, the projection file, the no-data value, and the registration.
#include "base/gdbfrmts/gtopo30/gtopo30.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// What the driver keeps for one open grid beyond the raw engine's own tables. Records form a list
// through next, with gFiles as its head. OpenFile fills noData and projection once; the later
// calls only copy them out.
struct GTOFile {
  GTOFile* next = nullptr;
  FILE* handle = nullptr;  // the grid
  int noData = 0;
  ProjInfo_t projection{};
};

GTOFile* gFiles = nullptr;

// Tests null and handle validity before the list is searched. A successful Promote leaves the
// wanted record at the head, so gFiles itself is the answer.
GTOFile* Find(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &gFiles) ? gFiles : nullptr;
}

// Only a regular file counts, so a directory that happens to be called "tile.dem" is no companion.
bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A dot before the last slash belongs to a directory: "/data.v1/tile" comes back whole, while
// "tiles/a.hdr" gives "tiles/a".
std::string Stem(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}

// The companion with the extension in capitals, else in small letters;
// empty when neither exists.
std::string Companion(const std::string& path, const char* upper, const char* lower) {
  const std::string stem = Stem(path);
  if (Exists(stem + "." + upper)) return stem + "." + upper;
  if (Exists(stem + "." + lower)) return stem + "." + lower;
  return "";
}

bool HeaderName(const char* path) { return std::strstr(path, ".hdr") || std::strstr(path, ".HDR"); }

// Parses and checks the header before the grid is opened, so a bad header costs no handle. The
// code counts on IMP_ERROR reports not returning: they leave for the trap in GTOOpen.
FILE* OpenFile(const char* path, const char* mode) {
  struct Header {
    bool mostFirst = false;
    // Rows and columns start at 0 so that a header without them fails the range check below, while
    // a missing band count means one band. The wide type lets a count be compared with INT32_MAX
    // before it is narrowed.
    long long rows = 0, columns = 0, bands = 1;
    double ulx = 0, uly = 0, xdim = 1, ydim = 1;
    int noData = 0;
  } h;
  {
    FILE* in = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "r");
    if (!in) IMPErrChar(3, IMP_ERROR, "filename", path);
    while (const char* text = DKReadLine(in)) {
      std::istringstream line(text);
      std::string key, value;
      // A line needs a key and a value; blank lines and lone words are passed over, and words
      // after the second are ignored.
      if (!(line >> key >> value)) continue;
      // Compares only as many letters as the known key has, in either case, so "nodata_value" is
      // taken as NODATA.
      const auto is = [&](const char* k) { return strncasecmp(key.c_str(), k, std::strlen(k)) == 0; };
      if (is("BYTEORDER"))
        h.mostFirst = value[0] == 'M';
      else if (is("NROWS"))
        h.rows = std::atoll(value.c_str());
      else if (is("NCOLS"))
        h.columns = std::atoll(value.c_str());
      else if (is("NBANDS"))
        h.bands = std::atoll(value.c_str());
      else if (is("NODATA"))
        h.noData = std::atoi(value.c_str());
      else if (is("ULXMAP"))
        h.ulx = std::atof(value.c_str());
      else if (is("ULYMAP"))
        h.uly = std::atof(value.c_str());
      else if (is("XDIM"))
        h.xdim = std::atof(value.c_str());
      else if (is("YDIM"))
        h.ydim = std::atof(value.c_str());
    }
    DKClose(in);
  }
  const std::string grid = Companion(path, "DEM", "dem");
  if (grid.empty()) IMPErrChar(177, IMP_ERROR, "Raster image file not found", "");
  // The upper limits keep the casts to int for RawDefine exact.
  if (h.rows < 1 || h.columns < 1 || h.bands < 1 || h.rows > INT32_MAX || h.columns > INT32_MAX || h.bands > 1024)
    IMPError(19, IMP_ERROR,
             NLSLookup("@GTOSizeOf_FLN_:The GTOPO30 header %s gives %lld rows, %lld columns and %lld bands.\n"), path,
             h.rows, h.columns, h.bands);
  // Two bytes for each value: 6000 rows of 4800 columns in one band need 57,600,000 bytes. A null
  // answer means that the grid file is long enough.
  if (const char* why = ImagePastFile(h.rows * h.columns * h.bands * 2, DKSize(grid.c_str())))
    IMPError(19, IMP_ERROR, NLSLookup("@GTOFile_FLN_Damaged_TXT_:The GTOPO30 grid %s is damaged:\n%s.\n"), grid.c_str(),
             why);

  FILE* fp = DKOpen(grid.c_str(), GTO_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", grid.c_str());
  // The guard covers the open handle and its record until Keep() at the end, so any step that can
  // fail belongs between the two.
  OpenUnwind<GTOFile> unwind(&gFiles, fp);
  GTOFile* r = unwind.NewRecord();
  InitProjInfo(&r->projection, 0);
  r->noData = h.noData;
  // The header places the centre of the first pixel.
  r->projection.ul_x = h.ulx - h.xdim * 0.5;
  // Half a pixel up, because y grows northward while rows run down. With ULXMAP 10.5, ULYMAP 49.5
  // and both sizes 1, the corner is (10, 50).
  r->projection.ul_y = h.uly + h.ydim * 0.5;
  r->projection.pixel_x = h.xdim;
  r->projection.pixel_y = -h.ydim;
  const std::string prj = Companion(path, "PRJ", "prj");
  if (!prj.empty()) {
    // Both facts must be found, in any order, before the geosys is changed. A missing or
    // unreadable projection file is no error and leaves what InitProjInfo set.
    bool geographic = false, wgs84 = false;
    if (FILE* in = DKOpen(prj.c_str(), GDB_FORMAT_PLAIN_FILE, "r")) {
      while (const char* text = DKReadLine(in)) {
        std::istringstream line(text);
        std::string key, value;
        if (!(line >> key >> value)) continue;
        if (strcasecmp(key.c_str(), "Projection") == 0 && strncasecmp(value.c_str(), "GEOGRAPHIC", 10) == 0)
          geographic = true;
        if (strcasecmp(key.c_str(), "Datum") == 0 && strncasecmp(value.c_str(), "WGS84", 5) == 0) wgs84 = true;
      }
      DKClose(in);
    }
    // The widths build a 16-character string: "LONG", eight blanks, then "D000".
    if (geographic && wgs84)
      std::snprintf(r->projection.geosys, sizeof r->projection.geosys, "%-4s %4s %1s D%03d", "LONG", "", "", 0);
  }
  if (strcasecmp(mode, "r+") == 0) fpSETflag(fp, FPF_WRITE);
  // RawDefine reports failure by its return value, so the error is raised here to reach the trap
  // and the guard.
  if (RawDefine(fp, static_cast<int>(h.columns), static_cast<int>(h.rows), static_cast<int>(h.bands), 2,
                RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // Every band in the header's byte order.
  for (int b = 1; b <= h.bands; ++b)
    RawSetChanInfo(fp, b, (b - 1) * h.rows * h.columns * 2, 2, 2 * h.columns, 2, h.mostFirst ? 0 : 1);
  return unwind.Keep();
}

}  // namespace

// Checks what is already in memory before going to the disk for the grid. BYTEORDER has to be the
// very first text of the header, though OpenFile itself takes the keys in any order.
int GTOTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || !probe->path || !HeaderName(probe->path)) return 0;
  if (probe->headerLength < 9 || strncasecmp(probe->header, "BYTEORDER", 9) != 0) return 0;
  if (Companion(probe->path, "DEM", "dem").empty()) return 0;
  const char* bits = strcasestr(probe->header, "NBITS");
  // Steps over the five letters of the key; atoi skips the blanks before the number. Other sample
  // sizes are declined, since OpenFile lays the grid out with two bytes a value.
  return bits && std::atoi(bits + 5) == 16 ? 1 : 0;
}

FILE* GTOOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int GTOClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

int GTOProjectionIO(FILE* fp, int, ProjInfo_t* projection) {
  // Stays -1 if an error is trapped before the decoding.
  int kind = -1;
  IMPTrapHere([&] {
    GTOFile* r = Find(fp);
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
    *projection = r->projection;
    // Decodes in place in the caller's copy, so the record keeps the string as OpenFile built it.
    kind = DecodeGeosys(projection->geosys, projection->geosys);
  });
  return kind;
}

StringList GTOMetaDataIO(FILE* fp, int mode, int layerType, int object, StringList) {
  StringList list = nullptr;
  IMPTrapHere([&] {
    GTOFile* r = Find(fp);
    if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
    // The handle is checked first, so a bad one is an error even for a request that would
    // otherwise just give null.
    if (mode != 0 || layerType != 2 || object != 1) return;
    list = SetAuxEntry(nullptr, "NO_DATA_VALUE", std::to_string(r->noData).c_str());
  });
  return list;
}

void GTORegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(GTO_FORMAT);
    if (!info) return;
    // Size, type and pixel access go straight to the raw engine, which knows the layout from
    // RawDefine and RawSetChanInfo at open.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->IntChanIO = RawIntChanIO;
    info->Hint = RawHint;
    info->ChanDescIO = RawChanDescIO;
    info->Test = GTOTestOpen;
    info->Open = GTOOpen;
    info->Close = GTOClose;
    info->ProjectionIO = GTOProjectionIO;
    info->MetaDataIO = GTOMetaDataIO;
    std::strcpy(info->ShortName, "HDR");
    info->Description = "GTOPO30";
  });
}
