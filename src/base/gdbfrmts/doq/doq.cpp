// The two DOQ drivers: the keyword header read record by record into entries, its bands, header size and
// georeferencing, its keywords as metadata; the fixed header's range checks, its corner records and its
// georeferencing; and their registrations.
#include "base/gdbfrmts/doq/doq.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

constexpr int kRecord = 80;
// The last two bytes of a record are not taken as part of its text.
constexpr int kKept = 78;

struct DO2FileInfo {
  DO2FileInfo* next = nullptr;
  FILE* handle = nullptr;
  // Kept in header order, repeats included. Value matches case exactly and returns the first
  // match, as a pointer into this vector that lasts until the vector changes.
  std::vector<std::pair<std::string, std::string>> keywords;

  const std::string* Value(const char* key) const {
    for (const auto& [k, v] : keywords)
      if (k == key) return &v;
    return nullptr;
  }
};

struct DOQFileInfo {
  DOQFileInfo* next = nullptr;
  FILE* handle = nullptr;
  // The edges of the image, not pixel centres; OpenFixedFile derives all four from one position,
  // the pixel size and the image size.
  double right = 0, bottom = 0, left = 0, top = 0;
  int samples = 0, lines = 0;
  int zone = 0, datum = 0, reference = 0;
};

// One list of open files per driver. Looking a handle up moves its record to the head, so the
// order changes from call to call.
DO2FileInfo* gKeywordFiles = nullptr;
DOQFileInfo* gFixedFiles = nullptr;

// Finds the record of fp and leaves it at the head of the list. An unknown handle raises error 11,
// so callers run this inside IMPTrapHere.
template <class Record>
Record* Known(FILE* fp, Record** head) {
  if (!IMPHandleValid(fp) || !Promote(fp, head)) IMPErrChar(11, IMP_ERROR, "fp", "");
  return *head;
}

// ---- keyword header ---------------------------------------------------------

void ReadKeywords(DO2FileInfo& r) {
  // Starts at the second record, since the first holds the marker that DO2TestOpen checks. A short
  // read, a record with a leading blank, the end marker or a record without a blank in its first
  // 78 bytes ends the list without an error.
  for (int64_t at = kRecord;; at += kRecord) {
    char record[kRecord];
    if (DKRead(r.handle, record, at, kRecord) < kRecord) break;
    if (record[0] == ' ' || std::strncmp(record, "END_USGS_HEADER", 15) == 0) break;
    const std::string line(record, kKept);
    const size_t blank = line.find(' ');
    if (blank == std::string::npos || blank == 0) break;
    // The value runs from the first non-blank after the keyword to the last character that is
    // neither blank nor line end: "BYTE_COUNT     23040  " gives "BYTE_COUNT" and "23040". A
    // keyword followed by blanks alone gets an empty value.
    const size_t from = line.find_first_not_of(' ', blank);
    const size_t to = line.find_last_not_of(" \r\n");
    r.keywords.emplace_back(line.substr(0, blank), from == std::string::npos ? "" : line.substr(from, to - from + 1));
  }
}

FILE* OpenKeywordFile(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, DO2_FORMAT, mode);
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path);
  // From here on a failure has an open file to give up; unwind looks after it until Keep hands the
  // handle to the caller at the very end.
  OpenUnwind<DO2FileInfo> unwind(&gKeywordFiles, fp);
  DO2FileInfo* r = unwind.NewRecord();
  ReadKeywords(*r);
  const std::string* size = r->Value("SAMPLES_AND_LINES");
  int samples = 0, lines = 0;
  // The image size has no fallback, so a missing keyword or fewer than two numbers ends the open.
  // Samples come first, then lines.
  if (!size || std::sscanf(size->c_str(), "%d %d", &samples, &lines) != 2)
    IMPError(-1, IMP_ERROR, "%s",
             NLSLookup("@UnableToFindSAMPLESANDLINESkeywordsOnDOQheader:Unable to find SAMPLES_AND_LINES keyword on "
                       "DOQ header.\n"));
  const std::string* content = r->Value("BAND_CONTENT");
  // Three bands need a BAND_CONTENT that does not begin with BLACK&WHITE; a header without the
  // keyword is read as one band.
  const int bands = content && strncasecmp(content->c_str(), "BLACK&WHITE", 11) != 0 ? 3 : 1;
  const std::string* count = r->Value("BYTE_COUNT");
  // Without BYTE_COUNT the header is taken to be one image line long: 1000 samples in three bands
  // put the pixels at byte 3000.
  const int64_t header = count ? std::atoll(count->c_str()) : int64_t{samples} * bands;
  if (RawDefine(fp, samples, lines, bands, 1, RAW_INTERLEAVE_PIXEL, header) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  DO2Register();
  return unwind.Keep();
}

// ---- fixed header -----------------------------------------------------------

struct FixedFields {
  int lines, samples, organisation, elevation, interleave;
};

// Serves both the test and the open, so the two agree on which headers qualify. The fields are
// decoded from adjoining columns, 141 to 164, and f is filled in even when the answer is false.
bool ReadFixedFields(const char* h, int64_t length, FixedFields* f) {
  if (length < 512) return false;
  const int dimensions = ScanInt(h + 141, 3);
  f->lines = ScanInt(h + 144, 6);
  f->samples = ScanInt(h + 150, 6);
  f->organisation = ScanInt(h + 156, 3);
  f->elevation = ScanInt(h + 159, 3);
  f->interleave = ScanInt(h + 162, 3);
  // The limit of 4 on interleave also keeps it a valid index into kByCode in OpenFixedFile.
  return dimensions == 2 && f->lines > 0 && f->samples > 0 && f->organisation >= 0 && f->organisation <= 9 &&
         f->elevation >= 0 && f->elevation <= 2 && f->interleave >= 0 && f->interleave <= 4;
}

FILE* OpenFixedFile(const char* path, const char* mode) {
  if (!mode || mode[0] != 'r') IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  FILE* fp = DKOpen(path, DOQ_FORMAT, mode);
  if (!fp) return nullptr;
  OpenUnwind<DOQFileInfo> unwind(&gFixedFiles, fp);
  char h[512] = {};
  FixedFields f{};
  // A header out of range is not treated as an error: the function returns null and raises
  // nothing.
  if (!ReadFixedFields(h, DKRead(fp, h, 0, sizeof h), &f)) return nullptr;
  if (f.elevation != 0 && f.interleave != 0)
    IMPErrChar(177, IMP_ERROR, path, "Elevation Data within DOQ files not supported.");
  // Organisations 7 to 9 name layouts the file cannot be read in.
  if (f.organisation > 6) IMPErrChar(177, IMP_ERROR, path, "Band organisation of this DOQ file not supported.");
  // The record is created after the header has passed its checks, so rejected files never have
  // one.
  DOQFileInfo* r = unwind.NewRecord();
  r->lines = f.lines;
  r->samples = f.samples;
  r->datum = ScanInt(h + 167, 2);
  r->reference = ScanInt(h + 195, 3);
  r->zone = ScanInt(h + 198, 6);
  // Organisation 5 means three bands and 6 means four; the others that get this far are read as
  // one.
  const int bands = f.organisation == 5 ? 3 : f.organisation == 6 ? 4 : 1;
  const int64_t lineBytes = int64_t{f.samples} * bands;
  char third[512] = {}, fourth[512] = {};
  // Each of the four header records is as long as an image line. With 1000 samples in one band the
  // third is at byte 2000, the fourth at 3000 and the pixels at 4000. Bytes a short read does not
  // reach stay zero.
  DKRead(fp, third, 2 * lineBytes, sizeof third);
  DKRead(fp, fourth, 3 * lineBytes, sizeof fourth);
  const double xSize = ScanDouble(fourth + 59, 12), ySize = ScanDouble(fourth + 71, 12);
  // The header position is moved out by half a pixel to the image's edge: with x 500000.5 and a
  // pixel size of 1, left becomes 500000.
  r->left = ScanDouble(third + 288, 24) - xSize / 2;
  r->top = ScanDouble(third + 312, 24) + ySize / 2;
  r->right = r->left + f.samples * xSize;
  r->bottom = r->top - f.lines * ySize;
  int interleave = RAW_INTERLEAVE_BAND;
  if (bands > 1) {
    // Interleave code 0 names no layout: colour quadrangles are stored by
    // pixel.
    static const int kByCode[] = {RAW_INTERLEAVE_PIXEL, RAW_INTERLEAVE_BAND, RAW_INTERLEAVE_LINE, RAW_INTERLEAVE_PIXEL,
                                  RAW_INTERLEAVE_PIXEL};
    // One-band files keep the band layout whatever their code says.
    interleave = kByCode[f.interleave];
  }
  if (RawDefine(fp, f.samples, f.lines, bands, 1, interleave, 4 * lineBytes) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  DOQRegister();
  return unwind.Keep();
}

// The slots both drivers leave to the raw engine.
void RawImageSlots(GDBInfo_s* info) {
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->ByteChanIO = RawByteChanIO;
  info->Hint = RawHint;
  info->GetChanInfo = RawGetChanInfo;
}

}  // namespace

int DO2TestOpen(const GDBTestInfo* probe) {
  return probe && probe->kind == GDB_PROBE_FILE && probe->header && probe->headerLength >= 512 &&
                 strncasecmp(probe->header, "BEGIN_USGS_DOQ_HEADER", 21) == 0
             ? 1
             : 0;
}

// Errors raised while opening are caught here and turn into null. A null mode means "r".
FILE* DO2Open(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenKeywordFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int DO2Close(FILE* fp) { return CloseInTrap(&gKeywordFiles, fp); }

int DO2ProjectionIO(FILE* fp, int function, ProjInfo_t* projection) {
  int kind = 0;
  IMPTrapHere([&] {
    DO2FileInfo* r = Known(fp, &gKeywordFiles);
    // A write stores nothing; it just reports the kind of system the caller's projection names.
    if (function != 0) {
      kind = DecodeGeosys(projection->geosys, nullptr);
      return;
    }
    const std::string* system = r->Value("HORIZONTAL_COORDINATE_SYSTEM");
    const std::string* zoneText = r->Value("COORDINATE_ZONE");
    const std::string* datum = r->Value("HORIZONTAL_DATUM");
    const std::string* origin = r->Value("XY_ORIGIN");
    const std::string* resolution = r->Value("HORIZONTAL_RESOLUTION");
    std::string text = "METRE ";
    // The record's trailing blanks are not kept: "UTM" alone names UTM too.
    const bool utm = system && (*system == "UTM" || system->compare(0, 4, "UTM ") == 0);
    // Zone "10" with datum NAD27 gives "UTM 10 E000". UTM without a zone falls back to "METRE ",
    // and a datum that is missing or not NAD27 gives E008.
    if (utm && zoneText && !zoneText->empty()) text = "UTM " + std::to_string(std::atoi(zoneText->c_str())) + " ";
    text += datum && datum->compare(0, 5, "NAD27") == 0 ? "E000" : "E008";
    double x = 0, y = 0;
    // Without a readable origin the system is dropped as well: plain "METER" with the origin at 0,
    // 0.
    if (!origin || std::sscanf(origin->c_str(), "%lf %lf", &x, &y) != 2) {
      text = "METER";
      x = y = 0;
    }
    const double size = resolution ? std::atof(resolution->c_str()) : 1.0;
    // The height is negative because rows run downwards from the origin.
    Geosys2ProjInfo(projection, text.c_str(), x, y, size, -size);
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

StringList DO2MetaDataIO(FILE* fp, int mode, int layerType, int index, StringList list) {
  StringList result = nullptr;
  IMPTrapHere([&] {
    DO2FileInfo* r = Known(fp, &gKeywordFiles);
    if (mode == 1) {
      // The header's own entries are not the file's to take back.
      StringList copy = DeleteAuxEntries(DuplicateStringList(list), "DOQ_*", nullptr, 0);
      // The entries are removed from a duplicate, so the caller's list is left as it was.
      RawMetaDataIO(fp, 1, layerType, index, copy);
      DestroyStringList(copy);
      return;
    }
    result = RawMetaDataIO(fp, 0, layerType, index, list);
    for (const auto& [key, value] : r->keywords) {
      std::string name = "DOQ_" + key;
      // Starting at 4 spares the prefix's own underscore: BAND_CONTENT becomes DOQ_BAND-CONTENT.
      for (size_t i = 4; i < name.size(); ++i)
        if (name[i] == '_') name[i] = '-';
      result = AddAuxEntry(result, name.c_str(), value.c_str());
    }
  });
  return result;
}

int DOQTestOpen(const GDBTestInfo* probe) {
  FixedFields f{};
  return probe && probe->kind == GDB_PROBE_FILE && probe->header &&
                 ReadFixedFields(probe->header, probe->headerLength, &f)
             ? 1
             : 0;
}

FILE* DOQOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenFixedFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int DOQClose(FILE* fp) { return CloseInTrap(&gFixedFiles, fp); }

int DOQGeorefIO(FILE* fp, int function, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                double* pixelHeight) {
  int kind = 0;
  IMPTrapHere([&] {
    if (!IMPHandleValid(fp) || fp2type(fp) != DOQ_FORMAT) IMPErrChar(12, IMP_ERROR, "fp", "");
    DOQFileInfo* r = Known(fp, &gFixedFiles);
    if (function != 0) IMPErrInt(43, IMP_ERROR, "func", function, -1);
    static const char* const kEarth[] = {"E008", "E000", "E005", "E012"};
    // Datum codes 1, 2 and 3 give E000, E005 and E012; other codes give E008. Checking the range
    // first keeps the index inside the table.
    const char* earth = r->datum >= 1 && r->datum <= 3 ? kEarth[r->datum] : kEarth[0];
    const char* system = r->reference == 0 ? "LONG/LAT" : r->reference == 2 ? "SPCS" : "UTM";
    char text[64];
    std::snprintf(text, sizeof text, "%s %d %s", system, r->zone, earth);
    // The outputs are filled after the last check, so an error raised before this leaves them
    // untouched. The pixel height comes out negative, as bottom lies below top, and neither
    // division meets a zero because ReadFixedFields demands positive sizes.
    kind = DecodeGeosys(text, units);
    *upperLeftX = r->left;
    *upperLeftY = r->top;
    *pixelWidth = (r->right - r->left) / r->samples;
    *pixelHeight = (r->bottom - r->top) / r->lines;
  });
  return kind;
}

GDBInfo_s* DO2Register() {
  GDBInfo_s* info = nullptr;
  IMPTrapHere([&] {
    info = GDBRegister(DO2_FORMAT);
    // A null record means there is nothing to fill in. The open functions rely on this, as they
    // register the driver again with each file they open.
    if (!info) return;
    RawImageSlots(info);
    info->BuildOverviews = RawBuildOverviews;
    info->Open = DO2Open;
    info->Close = DO2Close;
    info->Test = DO2TestOpen;
    info->ProjectionIO = DO2ProjectionIO;
    info->MetaDataIO = DO2MetaDataIO;
    std::strcpy(info->ShortName, "DO2");
    info->Description = "USGS DOQ post-mid-1997 (.doq)";
  });
  return info;
}

GDBInfo_s* DOQRegister() {
  GDBInfo_s* info = nullptr;
  IMPTrapHere([&] {
    info = GDBRegister(DOQ_FORMAT);
    if (!info) return;
    RawImageSlots(info);
    info->Open = DOQOpen;
    info->Close = DOQClose;
    info->Test = DOQTestOpen;
    info->GeorefIO = DOQGeorefIO;
    std::strcpy(info->ShortName, "DOQ");
    info->Description = "USGS DOQ pre-mid-1997";
  });
  return info;
}
