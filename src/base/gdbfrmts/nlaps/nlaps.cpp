// The NLAPS driver: the header's keys, one raw band file per channel named from the header's extension, the control
// points in the header's projection, the header as text, and the registration.
#include "base/gdbfrmts/nlaps/nlaps.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/controlpoints.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Reads NLAPS scenes, in which a text header describes the image and each channel lies in a raw
// file beside it. OpenFile reads the header lines into a record, checks the keys it needs, opens
// one band file per channel, settles the projection and then takes the control points in that
// projection. The header's handle stands for the whole image, and Find turns it back into its
// record on the gFiles list. Pixel requests go on to the band files, while text and control point
// requests are answered from the record. The record owns the band handles and closes them when it
// is destroyed.
struct NDFFile {
  NDFFile* next = nullptr;
  FILE* handle = nullptr;  // the header
  std::vector<FILE*> bands;
  // Without line ends and closing semicolons. Value searches these for keys, and NDFTextRead hands
  // them out as the header's text.
  std::vector<std::string> lines;
  // Stays "LONG" unless the header names a projection that can be used. ControlPoints chooses its
  // columns by this text.
  char geosys[20] = "LONG";
  // Either NDF_POINTS or 0: the points are taken together or not at all.
  int points = 0;
  double x[NDF_POINTS] = {}, y[NDF_POINTS] = {}, pixel[NDF_POINTS] = {}, line[NDF_POINTS] = {};
  // Each close has its own trap, so one failure neither leaves the destructor nor keeps the other
  // bands open.
  ~NDFFile() {
    for (FILE* band : bands)
      if (band) IMPTrapHere([&] { RawClose(band); });
  }
};

NDFFile* gFiles = nullptr;

// Promote moves the record it finds to the head of the list, so the head is the one returned; an
// unknown or invalid handle gives null.
NDFFile* Find(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &gFiles) ? gFiles : nullptr;
}

// Directories and other special files count as absent.
bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The line end goes before the semicolon, which would otherwise not be the last character:
// "PIXELS_PER_LINE=6000;\r\n" becomes "PIXELS_PER_LINE=6000". Empty lines are kept, so the text
// read back has the same line count.
std::vector<std::string> ReadHeader(FILE* fp) {
  std::vector<std::string> lines;
  while (const char* text = DKReadLine(fp)) {
    std::string line = text;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (!line.empty() && line.back() == ';') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The key must be followed directly by "=", so a longer key that starts the same way does not
// match. The first match wins, and "KEY=" succeeds with an empty value.
bool Value(const std::vector<std::string>& lines, const std::string& key, std::string* value) {
  for (const std::string& line : lines)
    if (line.size() > key.size() && strncasecmp(line.c_str(), key.c_str(), key.size()) == 0 &&
        line[key.size()] == '=') {
      *value = line.substr(key.size() + 1);
      return true;
    }
  return false;
}

// Empty fields are kept so that positions hold: "a,,b" gives three fields, and an empty value
// gives one empty field.
std::vector<std::string> Fields(const std::string& value) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = value.find(',', start);
    fields.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}

// "dddmmss.ssssH": degrees, minutes, seconds and a hemisphere letter.
double Angle(const std::string& field) {
  std::string f = field;
  const size_t first = f.find_first_not_of(' ');
  f = first == std::string::npos ? "" : f.substr(first);
  // 3 + 2 + 7 + 1 characters are needed; anything shorter counts as 0.
  if (f.size() < 13) return 0;
  const double degrees = std::atof(f.substr(0, 3).c_str()), minutes = std::atof(f.substr(3, 2).c_str()),
               seconds = std::atof(f.substr(5, 7).c_str());
  // "0873015.0000W" is 87 + 30/60 + 15/3600 = 87.50417, returned as -87.50417 because west and
  // south are negative.
  const double v = degrees + minutes / 60 + seconds / 3600;
  const char hemisphere = f[12];
  return hemisphere == 'W' || hemisphere == 'S' || hemisphere == 'w' || hemisphere == 's' ? -v : v;
}

// The band file of a band: the header's extension with its first
// character "I" (or "i") and its second the band's digit.
std::string BandPath(const std::string& header, int band) {
  const size_t slash = header.find_last_of("/\\");
  const size_t dot = header.rfind('.');
  std::string path = header;
  // A dot in a directory name is not an extension. Without a usable extension the result is empty,
  // which OpenFile reports as a missing band file.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 >= path.size()) return "";
  // The case of the header's letter is carried over: band 4 of "scene.H1" is "scene.I4", and of
  // "scene.h1" it is "scene.i4". An extension of one letter gets the digit added.
  path[dot + 1] = path[dot + 1] == 'H' ? 'I' : 'i';
  const char digit = static_cast<char>('0' + band);
  if (dot + 2 < path.size())
    path[dot + 2] = digit;
  else
    path += digit;
  return path;
}

// Needs the header lines and the final geosys in the record. One missing or short entry gives a
// warning and no points at all, but the image still opens.
void ControlPoints(NDFFile& r, const char* path, int width, int height) {
  static const char* const kKeys[NDF_POINTS] = {"UPPER_LEFT_CORNER", "UPPER_RIGHT_CORNER", "LOWER_LEFT_CORNER",
                                                "LOWER_RIGHT_CORNER", "REFERENCE_POSITION"};
  // The corners are the centres of the corner pixels: with a width of 6000 they lie at 0.5 and
  // 5999.5.
  const double px[4] = {0.5, width - 0.5, 0.5, width - 0.5}, py[4] = {0.5, 0.5, height - 0.5, height - 0.5};
  const bool longLat = strncasecmp(r.geosys, "LONG", 4) == 0;
  r.points = NDF_POINTS;
  for (int i = 0; i < NDF_POINTS; ++i) {
    std::string value;
    const std::vector<std::string> f = Value(r.lines, kKeys[i], &value) ? Fields(value) : std::vector<std::string>();
    // The first four fields are longitude, latitude and the projected x and y. The reference
    // position also has its pixel and line in fields five and six, since it is not at a corner.
    if (f.size() < 4 || (i == 4 && f.size() < 6)) {
      IMPError(44, IMP_WARNING,
               NLSLookup("@UnableToFind_EXP_ControlPointIn_FLN_:Unable to find `%s' control point in header\nof file "
                         "%s\n"),
               kKeys[i], path);
      r.points = 0;
      return;
    }
    r.x[i] = longLat ? Angle(f[0]) : std::atof(f[2].c_str());
    r.y[i] = longLat ? Angle(f[1]) : std::atof(f[3].c_str());
    // The header counts pixels from 1, so its pixel 1 becomes 0.5, the centre of the first pixel,
    // in step with the corners.
    r.pixel[i] = i < 4 ? px[i] : std::atof(f[4].c_str()) - 0.5;
    r.line[i] = i < 4 ? py[i] : std::atof(f[5].c_str()) - 0.5;
  }
}

FILE* OpenFile(const char* path, const char* mode) {
  if (strcasecmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode);
  if (!Exists(path)) IMPErrChar(3, IMP_ERROR, "FILE", path);
  FILE* fp = DKOpen(path, NDF_FORMAT, "rt");
  if (!fp) IMPErrChar(3, IMP_ERROR, "FILE", path);
  OpenUnwind<NDFFile> unwind(&gFiles, fp);
  NDFFile* r = unwind.NewRecord();
  r->lines = ReadHeader(fp);
  std::string interleaving, width, height, bands;
  // The revision must be the first line, while the other keys may stand anywhere. The chain of
  // tests also fills the texts that are converted below.
  if (r->lines.empty() || strncasecmp(r->lines[0].c_str(), "NDF_REVISION", 12) != 0 ||
      !Value(r->lines, "DATA_FILE_INTERLEAVING", &interleaving) || strcasecmp(interleaving.c_str(), "BSQ") != 0 ||
      !Value(r->lines, "PIXELS_PER_LINE", &width) || !Value(r->lines, "LINES_PER_DATA_FILE", &height) ||
      !Value(r->lines, "NUMBER_OF_BANDS_IN_VOLUME", &bands))
    IMPErrChar(19, IMP_ERROR, "FILE", path);
  const int pixels = std::atoi(width.c_str()), lines = std::atoi(height.c_str()), count = std::atoi(bands.c_str());
  // Text that is not a number converts to 0 and is refused here with the sizes that are out of
  // range.
  if (pixels < 1 || lines < 1 || count < 1 || count > 30) IMPErrChar(19, IMP_ERROR, "FILE", path);
  // Gives the header's handle the shape of the image, which the raw engine's slots answer from.
  // The pixels are read through the band handles.
  if (RawDefine(fp, pixels, lines, count, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());

  std::vector<int> numbers;
  std::string ignored;
  // Band numbers may have gaps: with three bands named 1, 3 and 4, channels 1 to 3 are those bands
  // in that order. The search ends once enough names are found.
  for (int k = 1; k <= 30 && static_cast<int>(numbers.size()) < count; ++k)
    if (Value(r->lines, "BAND" + std::to_string(k) + "_NAME", &ignored)) numbers.push_back(k);
  if (static_cast<int>(numbers.size()) < count)
    IMPError(19, IMP_ERROR, NLSLookup("@UnableFind_NUM_BANDnNAME:Unable to find %d `BANDn_NAME=' headers."), count);
  for (int k : numbers) {
    const std::string band = BandPath(path, k);
    if (band.empty() || !Exists(band))
      IMPError(19, IMP_ERROR, NLSLookup("@UnableToFindBand_FLN_:Unable to find expected band file `%s'.\n"),
               band.c_str());
    // A band file a little short reads as zeros past its end; one far
    // shorter than its band is not this header's.
    if (const char* why = ImagePastFile(int64_t{pixels} * lines, DKSize(band.c_str())))
      IMPError(19, IMP_ERROR, NLSLookup("@NDFBand_FLN_Damaged_TXT_:The NLAPS band file %s is damaged:\n%s.\n"),
               band.c_str(), why);
    FILE* raw = RawOpen(band.c_str(), "r", pixels, lines, 1, 1, RAW_INTERLEAVE_BAND, 0);
    if (!raw) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    // Stored at once, so the record closes this file if a later band or step fails.
    r->bands.push_back(raw);
  }

  std::string projection;
  if (Value(r->lines, "MAP_PROJECTION_NAME", &projection)) {
    std::string text = projection;
    std::string zone, datum;
    // A UTM projection with zone 13 and datum NAD27 becomes "UTM 13 E000". Another datum adds no
    // code to the text.
    if (strncasecmp(text.c_str(), "UTM", 3) == 0 && Value(r->lines, "USGS_MAP_ZONE", &zone)) text += " " + zone;
    if (strncasecmp(text.c_str(), "Geographic", 10) == 0) text = "LONG/LAT";
    text += " ";
    if (Value(r->lines, "HORIZONTAL_DATUM", &datum)) {
      if (strcasecmp(datum.c_str(), "NAD27") == 0)
        text += "E000";
      else if (strcasecmp(datum.c_str(), "NAD83") == 0)
        text += "E008";
      else if (strcasecmp(datum.c_str(), "WGS84") == 0)
        text += "E012";
    }
    char decoded[20] = {};
    const int kind = DecodeGeosys(text.c_str(), decoded);
    // The text is kept if it can be decoded and needs no further projection parameters, which are
    // not read here. Otherwise the record stays with longitude and latitude.
    if (kind > 0 && !RequiresProjInfo(kind))
      std::snprintf(r->geosys, sizeof r->geosys, "%s", text.substr(0, 16).c_str());
  }
  // Comes after the projection because geosys decides whether angles or projected coordinates are
  // taken from the header.
  ControlPoints(*r, path, pixels, lines);
  return unwind.Keep();
}

}  // namespace

// The length is tested first, since twelve characters are compared and the probe may hold fewer.
int NDFTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 12) return 0;
  return strncasecmp(probe->header, "NDF_REVISION", 12) == 0 ? 1 : 0;
}

// Errors raised during the open end in the trap and give a null handle; a missing mode means
// reading.
FILE* NDFOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int NDFClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

// Raises its errors instead of returning them, so it is registered through a wrapper with a trap.
int NDFByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  NDFFile* r = Find(fp);
  if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
  if (func != 0) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(fp));
  // Each band file holds one channel: the caller's list is read one entry
  // at a time, into that entry's place of the interleaved buffer.
  for (int k = 0; k < listLength; ++k) {
    const int channel = channels[k];
    if (channel < 1 || channel > static_cast<int>(r->bands.size())) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
    // For channels {3, 1} the third band file is read with the list {1, 0} and the first with {0,
    // 1}. Each pass fills its own place, and the full list length keeps the spacing of the buffer.
    std::vector<int> only(static_cast<size_t>(listLength), 0);
    only[static_cast<size_t>(k)] = 1;
    RawByteChanIO(r->bands[static_cast<size_t>(channel - 1)], 0, xOffset, yOffset, xSize, ySize, buffer, bufferWidth,
                  bufferHeight, listLength, only.data());
  }
  return 0;
}

int NDFGcpIO(FILE* fp, int mode, int segment, int* count, char* rasterGeosys, char* groundGeosys,
             char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
             double* rasterElevation, double* groundX, double* groundY, double* groundElevation) {
  return IMPTrapHere([&] {
    NDFFile* r = Find(fp);
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    // The points come from the header, which is opened for reading, so any other mode is an error.
    if (mode != 0)
      IMPError(20, IMP_ERROR, NLSLookup("@CannotWriteToGCP_SEG_:Cannot write to GCP segment %d.\n"), segment);
    CopyHeaderPoints({r->points, r->pixel, r->line, r->x, r->y, r->geosys}, count, rasterGeosys, groundGeosys,
                     rasterElevationUnit, groundElevationUnit, ids, pixel, line, rasterElevation, groundX, groundY,
                     groundElevation);
  })
             ? 0
             : -1;
}

int NDFTextAccess(FILE* fp, GDBTextHandle* handle, const char* mode, int segment) {
  return IMPTrapHere([&] {
    if (!Find(fp)) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    ReadHeaderTextHandle(fp, handle, mode, segment);
  })
             ? 0
             : -1;
}

// Returns 1 for each line and 0 at the end or on an error. The position in the handle moves on
// with every line, and what does not fit in size - 1 characters of a line is dropped.
int NDFTextRead(GDBTextHandle* handle, char* buffer, int size) {
  int got = 0;
  IMPTrapHere([&] {
    NDFFile* r = handle ? Find(handle->fp) : nullptr;
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    if (!buffer || size < 1 || handle->position < 0 || handle->position >= static_cast<int>(r->lines.size())) return;
    const std::string& text = r->lines[static_cast<size_t>(handle->position++)];
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    got = 1;
  });
  return got;
}

namespace {
// The header text and the control points are one segment each, numbered 1, so a search after that
// ends.
int NDFSegNext(FILE* fp, int layerType, int previous) {
  if (!Find(fp) || previous > 0) return -1;
  return layerType == 140 || layerType == GDB_SEG_GCP ? 1 : -1;
}
// A channel is always channel 1 of its own band file, so the name and offsets returned are those
// of that file, not of the header.
int NDFGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                   int64_t* lineStride, int* byteSwapped) {
  NDFFile* r = Find(fp);
  if (!r || channel < 1 || channel > static_cast<int>(r->bands.size())) return 0;
  return RawGetChanInfo(r->bands[static_cast<size_t>(channel - 1)], 1, name, nameSize, offset, pixelStride, lineStride,
                        byteSwapped);
}
}  // namespace

void NDFRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(NDF_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    info->ChanDescIO = RawChanDescIO;
    info->SegDescIO = RawSegDescIO;
    info->MetaDataIO = RawMetaDataIO;
    info->ProjectionIO = RawProjectionIO;
    // The wrapper catches what NDFByteChanIO raises; the other NDF functions registered here have
    // their own trap or do not raise for a bad handle.
    info->ByteChanIO = TrappedByteChanIO<NDFByteChanIO>;
    info->GetChanInfo = NDFGetChanInfo;
    info->TextAccess = NDFTextAccess;
    info->TextRead = NDFTextRead;
    info->SegNext = NDFSegNext;
    info->GcpIO = NDFGcpIO;
    info->Open = NDFOpen;
    info->Close = NDFClose;
    info->Test = NDFTestOpen;
    std::strcpy(info->ShortName, "NDF");
    info->Description = "NLAPS Data Format";
  });
}
