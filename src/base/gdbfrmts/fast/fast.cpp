// The EOSAT Fast Format driver: the header's revision, size and band list, the band files found by the naming
// the directory holds, the corners as control points, the UTM corners as georeferencing, and the header as text.
#include "base/gdbfrmts/fast/fast.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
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
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"

namespace {

// Opens a satellite scene kept as one text header and a raw 8-bit file per band, and answers the
// read calls for it. OpenScene checks the header, settles how the band files are named, picks the
// header revision, which decides the byte offsets used afterwards, then opens the bands and reads
// the corners. The result is a record in the list at gFast, which later calls find again from the
// handle through Known. Pixels come from the band files, while georeferencing, control points and
// text come from the header bytes kept in the record. The record owns its band files and closes
// them when it is destroyed.
struct EFFFileInfo {
  EFFFileInfo* next = nullptr;
  FILE* handle = nullptr;  // the header
  std::string header;      // its 4608 bytes
  char revision = 'A';
  // Slot k - 1 holds the file of channel k. A null slot is a band whose file was not found, and it
  // reads as zeros.
  FILE* bands[EFF_MAX_BANDS] = {};
  int bandCount = 0;
  char geosys[20] = "";
  // Corners found so far, at most four. The arrays below are filled up to this count without gaps,
  // even when a corner in the middle is missing.
  int points = 0;
  double imageX[5] = {}, imageY[5] = {}, mapX[5] = {}, mapY[5] = {};
  ~EFFFileInfo() {
    for (FILE* band : bands)
      if (band) IMPTrapHere([&] { RawClose(band); });
  }
};

EFFFileInfo* gFast = nullptr;

// Relies on Promote leaving the matching record at the head of the list, so gFast is the answer
// after a hit. Null, a dead handle and a handle of another driver give null.
EFFFileInfo* Known(const void* fp) { return fp && IMPHandleValid(fp) && Promote(fp, &gFast) ? gFast : nullptr; }

// Cuts the field at its first NUL, since a short header leaves NULs behind it. The offset must lie
// inside the string, or substr throws; the stored header has its full 4608 bytes.
std::string Field(const std::string& h, size_t offset, size_t width) {
  std::string f = h.substr(offset, width);
  return f.substr(0, std::strlen(f.c_str()));
}

bool At(const std::string& h, size_t offset, const char* text) {
  return h.compare(offset, std::strlen(text), text) == 0;
}

// The first text is 14 characters at offset 480, so it ends at byte 494, the least length that
// OpenScene and EFFTestOpen accept.
bool Recognised(const std::string& h) {
  return At(h, 480, " ORIENTATION =") || At(h, 0, "PRODUCT") || At(h, 0, "REQ ID");
}

bool Exists(const std::string& path) { return DKCheck(path.c_str()) != 0; }

// A name with the CD-ROM naming of this system applied.
std::string Expanded(const std::string& name) {
  // The expansion works in place and may lengthen the name, hence the 4096 spare bytes. They are
  // zeros, which also ends the copied name.
  std::vector<char> buffer(name.size() + 4096, '\0');
  std::memcpy(buffer.data(), name.data(), name.size());
  CDPathExpand(buffer.data(), static_cast<int>(buffer.size()));
  return buffer.data();
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

bool Landsat7(const std::string& h) { return At(h, 91, "LANDSAT7") && At(h, 1120, "FILENAME"); }

// The header's own name of band k (from 1).
std::string Landsat7Name(const std::string& h, int k) {
  // Names stand in pairs 80 bytes apart, odd bands at 1130 and even ones at 1169. Band 4 has pair
  // 1 and reads from 1169 + 80 = 1249; band 7 has pair 3 and reads from 1370.
  const int pair = (k - 1) / 2;
  return Trimmed(h.substr(static_cast<size_t>((k - 1) % 2 ? 1169 + 80 * pair : 1130 + 80 * pair), 29));
}

// The letter at byte 1535 decides when it is B or C. Otherwise "L7A" in the three bytes before it
// also means C, and anything else is taken as A.
char Revision(const std::string& h) {
  if (h[1535] == 'B' || h[1535] == 'C') return h[1535];
  return strncasecmp(h.c_str() + 1532, "L7A", 3) == 0 ? 'C' : 'A';
}

// Counts the characters of the band list, one per band: non-blanks in bytes 1055 to 1086 for
// revision C, digits in bytes 1360 to 1366 for the others. A list of "123457" gives 6. The C range
// can hold up to 32, so the caller caps the result.
int BandCount(const std::string& h, char revision) {
  int count = 0;
  const size_t from = revision == 'C' ? 1055 : 1360, to = revision == 'C' ? 1086 : 1366;
  for (size_t i = from; i <= to && h[i] != '\0'; ++i)
    if (revision == 'C' ? h[i] != ' ' : std::isdigit(static_cast<unsigned char>(h[i])) != 0) ++count;
  return count;
}

// "dddmmss.ssssH": degrees, minutes and seconds with the hemisphere letter
// at `letter`.
double Angle(const std::string& word, size_t degrees, size_t letter, char negative) {
  // With degrees 3 and letter 12, "0873015.5000W" splits into 087, 30 and 15.5000, giving 87 +
  // 30/60 + 15.5/3600, about 87.5043, negated for W. A word too short to hold the letter gives 0.
  if (word.size() <= letter) return 0;
  const double v = std::atof(word.substr(0, degrees).c_str()) + std::atof(word.substr(degrees, 2).c_str()) / 60 +
                   std::atof(word.substr(degrees + 2, letter - degrees - 2).c_str()) / 3600;
  return std::toupper(static_cast<unsigned char>(word[letter])) == negative ? -v : v;
}

// Needs the revision and geosys already set in the record: the first decides how a corner's label
// is spelt, the second which words of its line are read.
void ControlPoints(EFFFileInfo& r, const char* path, int pixels, int lines) {
  static const char* const kNames[4] = {"UL", "UR", "LL", "LR"};
  // Corners lie at the centres of the corner pixels, so a 6000 pixel line runs from 0.5 to 5999.5.
  const double px[4] = {0.5, pixels - 0.5, 0.5, pixels - 0.5}, py[4] = {0.5, 0.5, lines - 0.5, lines - 0.5};
  const bool geographic = strncasecmp(r.geosys, "LONG", 4) == 0;
  for (int i = 0; i < 4; ++i) {
    const std::string key = r.revision == 'C' ? std::string(kNames[i]) + " = " : " " + std::string(kNames[i]) + " ";
    // The last occurrence counts, so the same letters earlier in the header do not mislead the
    // search.
    const size_t at = r.header.rfind(key);
    std::vector<std::string> words;
    if (at != std::string::npos) {
      size_t end = r.header.find('\n', at + key.size());
      if (end == std::string::npos) end = r.header.size();
      StringList parts = TokenizeDelim3(r.header.substr(at + key.size(), end - at - key.size()).c_str(), " \t\r", 1);
      for (int k = 0; parts && parts[k]; ++k) words.push_back(parts[k]);
      DestroyStringList(parts);
    }
    // The first two words are longitude and latitude, the next two the projected x and y. A
    // geographic scene can do with two words; a projected one needs four. A corner without them is
    // warned about and left out, and the open goes on.
    if (words.size() < 2 || (!geographic && words.size() < 4)) {
      IMPError(44, IMP_WARNING,
               NLSLookup("@UnableToFind_EXP_ControlPointIn_FLN_:Unable to find `%s' control point in header\nof file "
                         "%s\n"),
               kNames[i], path);
      continue;
    }
    const int n = r.points++;
    r.imageX[n] = px[i], r.imageY[n] = py[i];
    r.mapX[n] = geographic ? Angle(words[0], 3, 12, 'W') : std::atof(words[2].c_str());
    r.mapY[n] = geographic ? Angle(words[1], 2, 11, 'S') : std::atof(words[3].c_str());
  }
}

FILE* OpenScene(const char* path, const char* mode) {
  // The code below counts on an IMP_ERROR not returning: it unwinds to the trap in EFFOpen, so no
  // check here is followed by a return.
  if (!mode || std::strcmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  FILE* fp = DKOpen(path, EFF_FORMAT, "r");
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path);
  OpenUnwind<EFFFileInfo> unwind(&gFast, fp);
  // Filled with NULs to full size, so that fixed offsets stay inside the string when the file is
  // shorter than 4608 bytes.
  std::string h(EFF_HEADER_SIZE, '\0');
  const int64_t got = DKRead(fp, h.data(), 0, EFF_HEADER_SIZE);
  if (got < 494 || !Recognised(h)) IMPErrChar(177, IMP_ERROR, "filename", path);
  EFFFileInfo& r = *unwind.NewRecord();
  r.header = h;
  const std::string name = path;
  const size_t slash = name.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);

  // The band files' naming: the last of the forms that exists for the
  // first band number that has any.
  std::string pattern;
  bool headerNames = false;
  for (int i = 1; i <= EFF_MAX_BANDS && pattern.empty() && !headerNames; ++i) {
    for (const char* form : {"%simag_0%d.dat", "%sband%d.dat", "%sband%d"})
      if (Exists(Expanded(MkName(form, folder.c_str(), i)))) pattern = form;
    // The header's names are tried only on the first pass, and only band 1 is tested. When it
    // exists they take precedence below over any pattern found in the same pass.
    if (Landsat7(h) && i == 1 && Exists(Expanded(folder + Landsat7Name(h, 1)))) headerNames = true;
  }
  if (pattern.empty() && !headerNames)
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@UnableDetNameOfEosatBandFiles:Unable to determine name of Eosat band files.\n"));

  r.revision = Revision(h);
  // The cap keeps k - 1 inside the seven slots of the record.
  r.bandCount = std::min(BandCount(h, r.revision), static_cast<int>(EFF_MAX_BANDS));
  if (r.bandCount == 0) IMPErrChar(54, IMP_ERROR, "filename", path);
  const bool c = r.revision == 'C';
  // Revision A keeps the size in 4 characters at 1086, B in 5 characters starting one byte
  // earlier, C in 7 characters at 842. The line count follows the same scheme from 1108 and 864.
  const int pixels = std::atoi(Field(h, c ? 842 : 1086 - (r.revision == 'B'), c ? 7 : 4 + (r.revision == 'B')).c_str());
  const int lines = std::atoi(Field(h, c ? 864 : 1108 - (r.revision == 'B'), c ? 7 : 4 + (r.revision == 'B')).c_str());
  // Defines the header's own handle as an image of this size, which lets the raw engine answer
  // size queries on it, as EFFGeorefIO asks. The pixels are still read through the band handles.
  if (RawDefine(fp, pixels, lines, r.bandCount, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());

  // The number in the file name runs apart from the channel, because numbers may be missing. With
  // six bands and files 1 to 5 and 7, channel 6 finds no file 6 and takes file 7.
  int number = 1;
  for (int k = 1; k <= r.bandCount; ++k, ++number) {
    std::string band;
    if (headerNames) {
      band = Expanded(folder + Landsat7Name(h, k));
    } else {
      band = Expanded(MkName(pattern.c_str(), folder.c_str(), number));
      while (!Exists(band) && number < EFF_MAX_BANDS)
        band = Expanded(MkName(pattern.c_str(), folder.c_str(), ++number));
    }
    if (!Exists(band)) {
      IMPError(3, IMP_WARNING,
               NLSLookup("@ExpectedToFindBand_NUM_In_FLN_:Expected to find band %d in file named %s.\nThis band will "
                         "be all zeros.\n"),
               k, band.c_str());
      continue;
    }
    // A band file far shorter than its band is not this header's.
    if (const char* why = ImagePastFile(int64_t{pixels} * lines, DKSize(band.c_str())))
      IMPError(19, IMP_ERROR, "%s: %s", band.c_str(), why);
    // Each band file is opened as an image of one channel, so later calls ask it for channel 1
    // whatever the scene's channel is.
    FILE* raw = RawOpen(band.c_str(), "r", pixels, lines, 1, 1, RAW_INTERLEAVE_BAND, 0);
    if (!raw) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    r.bands[k - 1] = raw;
  }

  const bool utm = c && At(h, 3103, "UTM ");
  // The zone is read as a decimal number and cut to an integer, so "11.0" gives "UTM  11 E0".
  // Scenes other than revision C with UTM get longitude and latitude corners.
  const std::string system =
      utm ? std::string(MkName("UTM  %d E0", static_cast<int>(std::atof(Field(h, 3232, 24).c_str())))) : "LONG E0";
  DecodeGeosys(system.c_str(), r.geosys);
  ControlPoints(r, path, pixels, lines);
  EFFRegister();
  // Keep comes last, once the steps that can raise an error are done; until then the guard holds
  // the half-built record.
  return unwind.Keep();
}

// A blank field is not a zero: without a stated orientation the scene is not taken as north-up,
// and EFFGeorefIO falls back to pixel units.
bool ZeroOrientation(const std::string& text) {
  const std::string t = Trimmed(text);
  return !t.empty() && std::atof(t.c_str()) == 0;
}

}  // namespace

// Stricter than Recognised, since it chooses among drivers. The 494-byte minimum covers the
// furthest comparison, 14 characters at 480.
int EFFTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength < 494) return 0;
  const char* h = probe->header;
  if (!std::strncmp(h + 480, " ORIENTATION =", 14)) return 1;
  return !std::strncmp(h, "PRODUCT ID =", 12) ||
                 (!std::strncmp(h, "REQ ID", 6) && !std::strncmp(h + 51, " ACQUISITION DATE =", 18))
             ? 1
             : 0;
}

FILE* EFFOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenScene(path, mode); })) return nullptr;
  return fp;
}

int EFFClose(FILE* fp) { return CloseInTrap(&gFast, fp); }

int EFFByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  EFFFileInfo* r = Known(fp);
  if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
  // The whole list is checked before the buffer is touched, so a channel that is too high leaves
  // the caller's data as it was.
  for (int k = 0; k < listLength; ++k)
    if (channels[k] > r->bandCount) IMPErrInt(21, IMP_ERROR, "chnmap", channels[k], k);
  // Clearing first is what makes a channel without a file read as zeros; the loop below simply
  // skips it.
  if (bufferWidth > 0 && bufferHeight > 0 && listLength > 0)
    std::memset(buffer, 0, static_cast<size_t>(bufferWidth) * bufferHeight * listLength);
  // One list entry is set at a time, so the raw engine puts the band in its place in the caller's
  // buffer. For channels 3 and 1, band 3 is read with the list 1, 0 and band 1 with 0, 1.
  std::vector<int> only(static_cast<size_t>(std::max(listLength, 0)), 0);
  for (int k = 0; k < listLength; ++k) {
    const int channel = channels[k];
    if (channel < 1 || !r->bands[channel - 1]) continue;
    std::fill(only.begin(), only.end(), 0);
    only[static_cast<size_t>(k)] = 1;
    RawByteChanIO(r->bands[channel - 1], func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight,
                  listLength, only.data());
  }
  return 0;
}

// A wrong handle is an error, but a channel out of range or without a file answers 0. Otherwise
// the layout is that of channel 1 in the band's own file.
int EFFGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                   int64_t* lineStride, int* byteSwapped) {
  if (!IMPHandleValid(fp) || fp2type(fp) != EFF_FORMAT) IMPErrChar(12, IMP_ERROR, "fp", "");
  EFFFileInfo* r = Known(fp);
  if (!r || channel < 1 || channel > r->bandCount || !r->bands[channel - 1]) return 0;
  return RawGetChanInfo(r->bands[channel - 1], 1, name, nameSize, offset, pixelStride, lineStride, byteSwapped);
}

int EFFGeorefIO(FILE* fp, int func, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                double* pixelHeight) {
  if (!IMPHandleValid(fp) || fp2type(fp) != EFF_FORMAT) IMPErrChar(12, IMP_ERROR, "fp", "");
  if (func != 0) IMPErrInt(43, IMP_ERROR, "func", func, -1);
  EFFFileInfo* r = Known(fp);
  if (!r) IMPErrChar(12, IMP_ERROR, "fp", "");
  const std::string& h = r->header;
  int pixels = 0, lines = 0, channels = 0;
  RawSizeInfo(fp, &pixels, &lines, &channels);
  const bool c = r->revision == 'C';
  // These defaults stand unless the header gives UTM with a zero orientation: pixel units, origin
  // 0, 0 and steps of 1.
  std::string text = "PIXEL";
  double ulx = 0, uly = 0, px = 1, py = 1;
  const bool utmC = c && At(h, 3103, "UTM ") && ZeroOrientation(h.substr(4066, 10));
  const bool utm = utmC || (At(h, 513, "UTM ") && ZeroOrientation(h.substr(494, 6)));
  // The size check also keeps the divisions below from dividing by zero.
  if (utm && pixels > 0 && lines > 0) {
    text = utmC ? MkName("UTM  %d", static_cast<int>(std::atof(Field(h, 3232, 24).c_str())))
                : MkName("UTM  %ld", std::atol(Field(h, 559, 6).c_str()));
    ulx = std::atof(Field(h, utmC ? 3664 : 1143, 13).c_str());
    uly = std::atof(Field(h, utmC ? 3680 : 1157, 13).c_str());
    // The step is the span between opposite edges over the pixel count: 300000 to 480000 over 6000
    // pixels gives 30. The y step comes out negative when the lower edge has the smaller northing.
    px = (std::atof(Field(h, utmC ? 3824 : 1259, 13).c_str()) - ulx) / pixels;
    py = (std::atof(Field(h, utmC ? 3838 : 1273, 13).c_str()) - uly) / lines;
  }
  char canonical[20] = {};
  const int kind = DecodeGeosys(text.c_str(), canonical);
  // The caller's units buffer must hold the canonical text, up to 20 bytes with its NUL.
  if (units) std::strcpy(units, canonical);
  if (upperLeftX) *upperLeftX = ulx;
  if (upperLeftY) *upperLeftY = uly;
  if (pixelWidth) *pixelWidth = px;
  if (pixelHeight) *pixelHeight = py;
  return kind;
}

int EFFGcpIO(FILE* fp, int func, int segment, int* count, char* rasterGeosys, char* groundGeosys,
             char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
             double* rasterElevation, double* groundX, double* groundY, double* groundElevation) {
  return IMPTrapHere([&] {
    EFFFileInfo* r = Known(fp);
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    if (func != 0)
      IMPError(20, IMP_ERROR, NLSLookup("@CannotWriteToGCP_SEG_:Cannot write to GCP segment %d.\n"), segment);
    CopyHeaderPoints({r->points, r->imageX, r->imageY, r->mapX, r->mapY, r->geosys}, count, rasterGeosys, groundGeosys,
                     rasterElevationUnit, groundElevationUnit, ids, pixel, line, rasterElevation, groundX, groundY,
                     groundElevation);
  })
             ? 0
             : -1;
}

int EFFTextAccess(FILE* fp, GDBTextHandle* handle, const char* mode, int segment) {
  return IMPTrapHere([&] {
    if (!Known(fp)) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    ReadHeaderTextHandle(fp, handle, mode, segment);
  })
             ? 0
             : -1;
}

// Gives one line per call and returns 1, or 0 at the end of the header or on an error. The line
// end is passed over, not stored. A line longer than the buffer comes in pieces: with size 81, a
// line of 100 characters gives 80 and then 20.
int EFFTextRead(GDBTextHandle* handle, char* buffer, int size) {
  int got = 0;
  IMPTrapHere([&] {
    EFFFileInfo* r = handle ? Known(handle->fp) : nullptr;
    if (!r) IMPErrChar(29, IMP_ERROR, "fp", "invalid file pointer");
    if (!buffer || size < 1 || handle->position < 0 || handle->position >= EFF_HEADER_SIZE) return;
    int n = 0;
    const int from = handle->position;
    while (n < size - 1 && from + n < EFF_HEADER_SIZE && r->header[static_cast<size_t>(from + n)] != '\n') {
      buffer[n] = r->header[static_cast<size_t>(from + n)];
      ++n;
    }
    buffer[n] = '\0';
    handle->position = from + n;
    if (handle->position < EFF_HEADER_SIZE && r->header[static_cast<size_t>(handle->position)] == '\n')
      ++handle->position;
    got = 1;
  });
  return got;
}

// There is at most one segment of a kind, so any positive previous ends the walk. Control points
// are offered only when a corner was read.
int EFFSegNext(FILE* fp, int layerType, int previous) {
  const EFFFileInfo* r = Known(fp);
  if (!r || previous > 0) return -1;
  if (layerType == 140) return 1;
  return layerType == GDB_SEG_GCP && r->points > 0 ? 1 : -1;
}

void EFFRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(EFF_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    // Entries that raise errors without a trap of their own are wrapped here; EFFOpen, EFFGcpIO
    // and the text calls trap for themselves.
    info->ByteChanIO = TrappedByteChanIO<EFFByteChanIO>;
    info->Hint = RawHint;
    info->GeorefIO = TrappedGeorefIO<EFFGeorefIO>;
    info->Open = EFFOpen;
    info->Close = EFFClose;
    info->Test = EFFTestOpen;
    info->GetChanInfo = EFFGetChanInfo;
    info->SegNext = EFFSegNext;
    info->TextAccess = EFFTextAccess;
    info->TextRead = EFFTextRead;
    info->GcpIO = EFFGcpIO;
    std::strcpy(info->ShortName, "EFF");
    info->Description = "EOSAT Fast Format (CD-ROM)";
  });
}
