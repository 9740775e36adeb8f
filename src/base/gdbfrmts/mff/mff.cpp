// The Atlantis MFF driver: the header's keys, the band files found by number and letter, complex bands as two raw
// channels and a computed magnitude, descriptions, and the registration.
#include "base/gdbfrmts/mff/mff.h"

#include <strings.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/colourmaps.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"

namespace {

// Joins a text header and its numbered band files into one raster. Opening reads the size and byte
// order from the header, opens each band file as a raw file of one or two channels, and builds a
// table that maps each channel to a band and a part of it. A complex band takes three entries:
// real, imaginary and magnitude. Reads and writes go through that table to the raw files, with the
// magnitude computed on each read, and descriptions are made from the same table.
enum Kind { kReal = 0, kImaginary = 1, kMagnitude = 2 };

// Copied by value into the record's list, so it does not close its raw file itself; the destructor
// of MFFInfo_t does.
struct Band {
  FILE* raw = nullptr;
  int dataType = 1;
  std::string path;
};
// The band counts from 0 in bands, while callers count channels from 1, so channel c is entry c -
// 1.
struct Channel {
  int band;
  Kind kind;
};

struct MFFInfo_t {
  MFFInfo_t* next = nullptr;
  FILE* handle = nullptr;  // the header
  // Starting at -1 makes a header that lacks either key fail the size test in OpenFile.
  int pixels = -1, lines = -1;
  std::vector<Band> bands;
  std::vector<Channel> channels;
  // Each close has its own trap, so an error in one neither leaves the destructor nor keeps the
  // other bands open.
  ~MFFInfo_t() {
    for (Band& b : bands)
      if (b.raw) IMPTrapHere([&] { RawClose(b.raw); });
  }
};

MFFInfo_t* gFiles = nullptr;

MFFInfo_t* Find(const void* fp) {
  return fp && IMPHandleValid(const_cast<void*>(fp)) && Promote(fp, &gFiles) ? gFiles : nullptr;
}

bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A dot before the last slash belongs to a directory: "/a.b/scene" stays whole, while
// "/a/scene.hdr" gives "/a/scene".
std::string Stem(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}

FILE* OpenFile(const char* path, const char* mode) {
  FILE* fp = DKOpen(path, MFF_FORMAT, "rt");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<MFFInfo_t> unwind(&gFiles, fp);
  MFFInfo_t* r = unwind.NewRecord();
  // Used when the header has no BYTE_ORDER line.
  int byteOrder = 1;
  while (const char* text = DKReadLine(fp)) {
    const char* equals = std::strchr(text, '=');
    if (!equals) continue;
    // Keys are matched at the start of the line in either case, and atoi skips blanks after the
    // equals sign. A repeated key takes its last value.
    if (strncasecmp(text, "IMAGE_LINES", 11) == 0)
      r->lines = std::atoi(equals + 1);
    else if (strncasecmp(text, "LINE_SAMPLES", 12) == 0)
      r->pixels = std::atoi(equals + 1);
    else if (strncasecmp(text, "BYTE_ORDER", 10) == 0)
      byteOrder = std::strncmp(equals + 1, "BIG_ENDIAN", 10) == 0 ? 0 : 1;
  }
  if (r->pixels < 1 || r->lines < 1)
    IMPError(177, IMP_ERROR,
             NLSLookup("@CouldNotFindLINESorSAMPLESin_FLN_:Could not find IMAGE_LINES or LINE_SAMPLES values\nin MFF "
                       "file `%s'."),
             path);
  // Both cases are listed for file systems that tell them apart. If several files share a number,
  // the first letter in this order wins.
  static const char kLetters[] = "BbCcIiJjRrXx";
  const std::string stem = Stem(path);
  // Stops at the first number without a file: with .b00, .b01 and .b03 only two bands are found.
  // At 100 nothing is looked up, which ends the loop.
  for (int n = 0;; ++n) {
    std::string band;
    char letter = 0;
    for (const char* l = kLetters; *l && band.empty(); ++l) {
      char extension[8];
      std::snprintf(extension, sizeof extension, ".%c%02d", *l, n % 100);
      if (n < 100 && Exists(stem + extension)) band = stem + extension, letter = *l;
    }
    if (band.empty()) break;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const bool complex = upper == 'C' || upper == 'J' || upper == 'X';
    const int type = upper == 'B' || upper == 'C' ? 1 : upper == 'I' ? 3 : upper == 'J' ? 2 : 4;
    // The record's tables end there: a larger data set is refused whole
    // rather than shown in part.
    if (static_cast<int>(r->bands.size()) >= MFF_MAX_BANDS ||
        static_cast<int>(r->channels.size()) + (complex ? 3 : 1) > MFF_MAX_CHANNELS)
      IMPError(19, IMP_ERROR,
               NLSLookup("@MFFTooManyBands_FLN_:The MFF data set %s has more than 100 band files or 300 channels.\n"),
               path);
    // Bytes per value, for the length check: a J band of 512 by 512 needs 512 * 512 * 2 * 2 =
    // 1048576 bytes.
    const int size = type == 1 ? 1 : type == 4 ? 4 : 2;
    if (const char* why = ImagePastFile(int64_t{r->pixels} * r->lines * size * (complex ? 2 : 1), DKSize(band.c_str())))
      IMPError(19, IMP_ERROR, NLSLookup("@MFFBand_FLN_Damaged_TXT_:The MFF band file %s is damaged:\n%s.\n"),
               band.c_str(), why);
    Band b;
    b.path = band;
    b.dataType = type;
    // A complex band is opened as two channels interleaved by pixel, 1 the real part and 2 the
    // imaginary, which MFFRealChanIO relies on.
    b.raw = RawOpen(band.c_str(), mode, r->pixels, r->lines, complex ? 2 : 1, type, RAW_INTERLEAVE_PIXEL, 0);
    if (!b.raw) IMPError(IMPErrno() ? IMPErrno() : 3, IMP_ERROR, "%s", IMPErrString());
    if (complex)
      for (int c = 1; c <= 2; ++c) RawSetChanByteSwap(b.raw, c, byteOrder);
    r->bands.push_back(b);
    const int index = static_cast<int>(r->bands.size()) - 1;
    // A C band followed by an R band gives channels 1 to 3 for the first and 4 for the second.
    r->channels.push_back({index, kReal});
    if (complex) {
      r->channels.push_back({index, kImaginary});
      r->channels.push_back({index, kMagnitude});
    }
  }
  const int count = static_cast<int>(r->channels.size());
  if (RawDefine(fp, r->pixels, r->lines, count, 2, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  // All three channels of a complex band report the type of the band file, the computed magnitude
  // included.
  for (int c = 1; c <= count; ++c)
    RawSetChanInfo(fp, c, 0, 1, 1, r->bands[static_cast<size_t>(r->channels[static_cast<size_t>(c - 1)].band)].dataType,
                   1);
  return unwind.Keep();
}

}  // namespace

int MFFTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength <= 0) return 0;
  // Built with its length, so the probe's header needs no closing zero for the search.
  const std::string head(probe->header, static_cast<size_t>(probe->headerLength));
  return head.find("IMAGE_FILE_FORMAT = MFF") != std::string::npos ? 1 : 0;
}

FILE* MFFOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  // The mode reaches only the band files, as the header is always opened for reading.
  if (!path || !IMPTrapHere([&] { fp = OpenFile(path, mode ? mode : "r"); })) return nullptr;
  return fp;
}

int MFFClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

int MFFRealChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, float* buffer, int bufferWidth,
                  int bufferHeight, int listLength, const int* channels) {
  return IMPTrapHere([&] {
    MFFInfo_t* r = Find(fp);
    if (!r) IMPErrChar(11, IMP_ERROR, "fp", "");
    const size_t area = static_cast<size_t>(std::max(bufferWidth, 0)) * std::max(bufferHeight, 0);
    for (int k = 0; k < listLength; ++k) {
      const int c = channels[k];
      if (c < 1 || c > static_cast<int>(r->channels.size())) IMPErrInt(21, IMP_ERROR, "channel", c, -1);
      const Channel& ch = r->channels[static_cast<size_t>(c - 1)];
      FILE* raw = r->bands[static_cast<size_t>(ch.band)].raw;
      if (ch.kind != kMagnitude) {
        // Only this entry of the caller's interleaved buffer is moved.
        std::vector<int> only(static_cast<size_t>(listLength), 0);
        // Raw channel numbers stand only at position k and zeros elsewhere: an imaginary channel
        // second in a list of three gives {0, 2, 0}, which keeps the caller's layout.
        only[static_cast<size_t>(k)] = ch.kind == kReal ? 1 : 2;
        RawRealChanIO(raw, func, xOffset, yOffset, xSize, ySize, buffer, bufferWidth, bufferHeight, listLength,
                      only.data());
        continue;
      }
      if (func != 0) continue;  // a magnitude is computed, never stored
      std::vector<float> parts(area * 2);
      const int both[2] = {1, 2};
      // Both parts are read at the buffer's size, not the window's, so there is one pair for each
      // output pixel. Parts of 3 and 4 give a magnitude of 5.
      RawRealChanIO(raw, 0, xOffset, yOffset, xSize, ySize, parts.data(), bufferWidth, bufferHeight, 2, both);
      for (size_t i = 0; i < area; ++i)
        buffer[i * static_cast<size_t>(listLength) + static_cast<size_t>(k)] =
            std::sqrt(parts[2 * i] * parts[2 * i] + parts[2 * i + 1] * parts[2 * i + 1]);
    }
  })
             ? 0
             : -1;
}

int MFFChanDescIO(FILE* fp, int mode, int channel, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    MFFInfo_t* r = Find(fp);
    if (!r) IMPErrChar(177, IMP_ERROR, "fp", "");
    // Descriptions can't be written; such a call answers 0 without an error.
    if (mode != 0 || !text) return;
    if (channel < 1 || channel > static_cast<int>(r->channels.size())) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
    const Channel& ch = r->channels[static_cast<size_t>(channel - 1)];
    std::string name = r->bands[static_cast<size_t>(ch.band)].path;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // A longer name becomes 21 characters and three dots, 24 in all. With the longest ending, 21
    // characters, the text has 45 and fits the 64 that the caller must provide.
    if (name.size() > 24) name = name.substr(0, 21) + "...";
    static const char* const kParts[] = {"%s: Real Component", "%s: Imaginary Component", "%s: Computed Magnitude"};
    // kParts is indexed by Kind, so its order must follow the values of that enum.
    std::snprintf(text, 64, kParts[ch.kind], name.c_str());
    result = 1;
  });
  return result;
}

void MFFRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(MFF_FORMAT);
    if (!info) return;
    info->Open = MFFOpen;
    info->Test = MFFTestOpen;
    info->Close = MFFClose;
    info->RealChanIO = MFFRealChanIO;
    info->ChanDescIO = MFFChanDescIO;
    // The size and type slots answer from the raw definition that OpenFile put on the header's
    // handle.
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    std::strcpy(info->ShortName, "MFF");
    info->Description = "Atlantis MFF";
  });
}
