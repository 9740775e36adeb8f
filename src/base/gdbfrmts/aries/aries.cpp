// The Aries driver: the header's sizes held against the file's length, the UTM corner when there is one, the
// pixels through the raw engine.
#include "base/gdbfrmts/aries/aries.h"

#include <cstdint>
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/utilities.h"
#include "base/proj/geosys.h"

namespace {

// Opens Aries images read only and hands their pixels to the raw engine. ARSTestOpen and OpenImage
// both judge a header through Sizes, so a file that passes the probe meets the same size test on
// opening. OpenImage then records the zone and corner in a record on the gAries list. ARSGeorefIO
// later finds that record through Promote and reads it at the head of the list. Errors raised
// inside OpenImage end at the trap in ARSOpen, which turns them into a null handle.
struct ARSFileInfo {
  ARSFileInfo* next = nullptr;
  FILE* handle = nullptr;
  // A zone of -1 marks an image without georeferencing; ARSGeorefIO tests this and not the corner
  // values.
  int zone = -1, pixels = 0, lines = 0;
  int32_t upperLeftX = 0, upperLeftY = 0, lowerRightX = 0, lowerRightY = 0;
};

ARSFileInfo* gAries = nullptr;

// The bytes are joined as unsigned values because shifting a high top byte would overflow a signed
// int. The cast then restores the sign: FF FF FF FF gives -1.
int32_t Little32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

struct Header {
  int bytes, lines, pixels;
};

// The header's sizes when they are an Aries image's and the file's length
// fits them: from the image alone to four times it.
bool Sizes(const uint8_t* h, int64_t headerLength, int64_t fileSize, Header* out) {
  if (headerLength < ARS_HEADER_SIZE) return false;
  const Header s{h[6], Little32(h + 8), Little32(h + 12)};
  if ((s.bytes != 1 && s.bytes != 2) || s.lines < 1 || s.lines > 100000 || s.pixels < 1 || s.pixels > 100000)
    return false;
  // At the limits, 100000 lines of 100000 two-byte pixels make 20,000,000,000 bytes, so the
  // product has to be formed in 64 bits.
  const int64_t n = int64_t{s.lines} * s.pixels * s.bytes;
  // An image of 100 by 100 one-byte pixels has n = 10000 and passes with a file length from 10512
  // to 40512.
  if (fileSize < n + ARS_HEADER_SIZE || fileSize > 4 * n + ARS_HEADER_SIZE) return false;
  *out = s;
  return true;
}

FILE* OpenImage(const char* path, const char* mode) {
  if (!mode || mode[0] != 'r') IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  FILE* fp = DKOpen(path, ARS_FORMAT, mode);
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  OpenUnwind<ARSFileInfo> unwind(&gAries, fp);
  uint8_t h[ARS_HEADER_SIZE] = {};
  Header s{};
  // A file that fails the size test gives null without raising an error, which lets ARSOpen tell a
  // foreign file from a failure.
  if (!Sizes(h, DKRead(fp, h, 0, ARS_HEADER_SIZE), DKSize(path), &s)) return nullptr;
  ARSFileInfo& r = *unwind.NewRecord();
  r.pixels = s.pixels, r.lines = s.lines;
  // The field is signed 16-bit: FF FF becomes -1, falls outside 1 to 60 and leaves the image
  // without georeferencing.
  const int zone = static_cast<int16_t>(h[52] | h[53] << 8);
  if (zone >= 1 && zone <= 60) {
    // The pixel size is stored as VAX reals we do not read.
    IMPError(-1, IMP_WARNING,
             NLSLookup("@UnableDecodeVAXFormatDefiningPixIn_FLN_:Unable to decode VAX format floating point "
                       "numbers\ndefining pixel size in %s.  Pixel size\ndefaulted to 1mx1m, but upper left corner "
                       "should be OK."),
             path);
    r.upperLeftX = Little32(h + 44), r.upperLeftY = Little32(h + 48);
    // A corner of 0, 0 counts as no corner, so the zone stays -1 even when the header names a
    // valid one.
    if (r.upperLeftX != 0 || r.upperLeftY != 0) {
      r.zone = zone;
      // One metre per pixel, with northing falling down the image: a corner at 500000, 4000000
      // with 1000 pixels and 800 lines ends at 501000, 3999200.
      r.lowerRightX = r.upperLeftX + s.pixels;
      r.lowerRightY = r.upperLeftY - s.lines;
    }
  }
  if (RawDefine(fp, s.pixels, s.lines, 1, s.bytes == 1 ? 1 : 3, RAW_INTERLEAVE_BAND, ARS_HEADER_SIZE) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  return unwind.Keep();
}

}  // namespace

int ARSTestOpen(const GDBTestInfo* probe) {
  Header s{};
  return probe && probe->kind == GDB_PROBE_FILE && probe->header && probe->path &&
                 Sizes(reinterpret_cast<const uint8_t*>(probe->header), probe->headerLength, DKSize(probe->path), &s)
             ? 1
             : 0;
}

FILE* ARSOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenImage(path, mode); })) return nullptr;
  if (fp) ARSRegister();
  return fp;
}

int ARSClose(FILE* fp) { return CloseInTrap(&gAries, fp); }

int ARSGeorefIO(FILE* fp, int func, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                double* pixelHeight) {
  // Promote must succeed before gAries is read below, since that line takes the head of the list
  // to be this handle's record.
  if (!IMPHandleValid(fp) || fp2type(fp) != ARS_FORMAT || !Promote(fp, &gAries)) IMPErrChar(12, IMP_ERROR, "fp", "");
  if (func != 0) IMPErrInt(43, IMP_ERROR, "func", func, -1);
  const ARSFileInfo& r = *gAries;
  if (r.zone < 0) return 5;
  char canonical[20] = {};
  const int kind = DecodeGeosys(MkName("UTM %d E0", r.zone), canonical);
  if (units) std::strcpy(units, canonical);
  if (upperLeftX) *upperLeftX = r.upperLeftX;
  if (upperLeftY) *upperLeftY = r.upperLeftY;
  // With the corners set in OpenImage this gives a width of 1 and a height of -1, the sign showing
  // that lines run southward.
  if (pixelWidth) *pixelWidth = static_cast<double>(r.lowerRightX - r.upperLeftX) / r.pixels;
  if (pixelHeight) *pixelHeight = static_cast<double>(r.lowerRightY - r.upperLeftY) / r.lines;
  return kind;
}

void ARSRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(ARS_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    info->Open = ARSOpen;
    info->Close = ARSClose;
    info->Test = ARSTestOpen;
    info->GeorefIO = TrappedGeorefIO<ARSGeorefIO>;
    std::strcpy(info->ShortName, "ARS");
    info->Description = "Aries (DIPIX) Image";
  });
}
