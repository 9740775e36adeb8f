// The LGSOWG imagery driver: the descriptor tests and fields, the channel layout (one band per image record,
// complex values as two channels, or a single band whose lines run over several records through a line reader),
// the lines taken from the trailer file when the descriptor lacks them, and the UTM georeferencing of the scene
// centre and corners read from whichever leader file of the directory fits the image's kind.
#include "base/gdbfrmts/lgsowg/lgsowg.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"

namespace {

// The last field the open uses is the four characters at 428, which end at 432.
constexpr int kDescriptorRead = 432;
// Reading at most 19968 bytes of a candidate keeps the search cheap in a directory of large
// images.
constexpr int kLeaderRead = 39 * 512;

LIMInfo_t* gFiles = nullptr;

// Traps for a null, invalid or foreign handle, so the caller need not test the result.
LIMInfo_t* Known(FILE* fp) {
  if (!fp || !IMPHandleValid(fp) || !Promote(fp, &gFiles)) IMPErrChar(177, IMP_ERROR, "fp", "");
  return gFiles;
}

// The record sequence number's bytes say the byte order of the length.
bool LittleEndian(const uint8_t* h) { return h[0] == 1; }

// The length is at bytes 8 to 11. The bytes 00 00 02 D0 after a sequence number starting with 0
// give 720. A damaged value can come out negative, which the callers check for.
int32_t Length(const uint8_t* h) {
  const uint8_t* p = h + 8;
  const uint32_t v = LittleEndian(h)
                         ? uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24
                         : uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
  return static_cast<int32_t>(v);
}

// Accepts the sequence number 1 in either byte order, 00 00 00 01 or 01 00 00 00, followed by the
// record's type bytes.
bool IsDescriptor(const uint8_t* h) {
  return h[0] <= 1 && h[1] == 0 && h[2] == 0 && h[3] <= 1 && (h[4] == 0x3F || h[4] == 0x32) && h[5] == 0xC0 &&
         h[6] == 0x12 && h[7] == 0x12;
}

bool Starts(const uint8_t* field, const char* text) {
  return std::strncmp(reinterpret_cast<const char*>(field), text, std::strlen(text)) == 0;
}

int Int(const uint8_t* h, int at, int width) { return ScanInt(reinterpret_cast<const char*>(h) + at, width); }

// ---- the leader ----

// The first block of a leader file; fields outside what was read are
// blank.
class Leader {
 public:
  explicit Leader(std::vector<uint8_t> bytes) : b_(std::move(bytes)) {}
  // A record keeps its four type bytes at offsets 4 to 7, so at least 8 bytes must be present from
  // its start.
  bool Types(int64_t at, uint8_t a, uint8_t b, uint8_t c, uint8_t d) const {
    return at >= 0 && at + 8 <= Size() && b_[at + 4] == a && b_[at + 5] == b && b_[at + 6] == c && b_[at + 7] == d;
  }
  std::string Text(int64_t at, int width) const {
    // A field that is only partly inside the data gives an empty text, not a shortened one.
    if (at < 0 || at + width > Size()) return std::string();
    return std::string(reinterpret_cast<const char*>(b_.data() + at), static_cast<size_t>(width));
  }
  double Real(int64_t at, int width) const { return ScanDouble(Text(at, width).c_str(), width); }
  char Char(int64_t at) const { return at >= 0 && at < Size() ? static_cast<char>(b_[at]) : ' '; }
  const uint8_t* Data() const { return b_.data(); }
  int64_t Size() const { return static_cast<int64_t>(b_.size()); }

 private:
  std::vector<uint8_t> b_;
};

// Filled by ReadLeader and used by SceneProjection. Corners 0 and 1 lie across the image and 0 and
// 3 down it, as the spacing calculation relies on. The found flag alone decides whether a
// projection is tried.
struct Scene {
  bool found = false;  // a centre was read
  double lat = 0, lon = 0, line = 0, pixel = 0, pixelSize = 0, lineSize = 0;
  bool corners = false;
  double cornerLat[4] = {}, cornerLon[4] = {};
  bool scanSar = false, ascending = false;
};

// Degrees, minutes and seconds after a hemisphere letter; false for a
// letter other than the two given.
bool Angle(const Leader& l, int64_t at, int degreeWidth, char positive, char negative, double* value) {
  const char h = static_cast<char>(std::toupper(static_cast<unsigned char>(l.Char(at))));
  // The output keeps its old value when the letter does not fit.
  if (h != positive && h != negative) return false;
  // With three degree digits, "N0453000" is 45 + 30 / 60 + 0 / 3600 = 45.5, and the same digits
  // after 'S' give -45.5.
  const double v =
      l.Real(at + 1, degreeWidth) + l.Real(at + 1 + degreeWidth, 2) / 60.0 + l.Real(at + 3 + degreeWidth, 2) / 3600.0;
  *value = h == negative ? -v : v;
  return true;
}

// Tests one leader for the kind: false when it is not that kind's leader
// (the search goes on); true when it is, with `s` filled when it gave a
// centre.
bool ReadLeader(const Leader& l, int kind, const uint8_t* image, Scene* s) {
  // Length reads up to byte 11, so 12 bytes must be there before it is called.
  if (l.Size() < 12 || !l.Types(0, 0x3F, 0xC0, 0x12, 0x12)) return false;
  const int64_t L = Length(l.Data());
  // A length of zero or less could not lead to the following records.
  if (L <= 0 || (kind == 2 && L != 720)) return false;
  // The second and third records are taken to be as long as the first: a length of 4320 puts them
  // at 4320 and 8640. The field offsets below count from these two starts.
  const int64_t r2 = L, r3 = 2 * L;
  if (kind == 2) {
    if (!l.Types(r2, 0x12, 0x0A, 0x12, 0x14) && !l.Types(r2, 0x0A, 0x0A, 0x1F, 0x14) &&
        !l.Types(r2, 0x0A, 0x0A, 0x12, 0x14))
      return false;
    s->lat = l.Real(r2 + 116, 16), s->lon = l.Real(r2 + 132, 16);
    s->line = l.Real(r2 + 324, 8), s->pixel = l.Real(r2 + 332, 8);
    s->pixelSize = l.Real(r2 + 1702, 16), s->lineSize = l.Real(r2 + 1686, 16);
    const std::string mode = l.Text(r2 + 31, 3);
    s->scanSar = mode == "SCN" || mode == "SCW";
    s->ascending = l.Text(r2 + 100, 9) == "ASCENDING";
    // A latitude of exactly 0 is treated as a missing centre: the leader is accepted, but no
    // georeferencing comes from it.
    s->found = s->lat != 0;
    return true;
  }
  if (kind == 1) {
    if (!l.Types(r2, 0x12, 0x12, 0x12, 0x12)) return false;
    s->lat = l.Real(r2 + 100, 16), s->lon = l.Real(r2 + 116, 16);
    s->line = l.Real(r2 + 140, 8), s->pixel = l.Real(r2 + 148, 8);
    s->pixelSize = l.Real(r2 + 356, 8), s->lineSize = l.Real(r2 + 364, 8);
    for (int i = 0; i < 4; ++i)
      s->cornerLat[i] = l.Real(r2 + 148 + 48 * i, 16), s->cornerLon[i] = l.Real(r2 + 164 + 48 * i, 16);
    s->corners = true;
    s->found = true;
    return true;
  }
  if (kind == 3) {
    // The two characters at 48 must match the image's, which ties the leader to the same kind of
    // product.
    if (!l.Types(r2, 0x12, 0x12, 0x12, 0x12) ||
        l.Text(48, 2) != std::string(reinterpret_cast<const char*>(image) + 48, 2))
      return false;
    const char h = l.Char(r2 + 84);
    // Without a hemisphere letter here the file is not this kind of leader and the search goes on.
    // From the next line on, a bad angle returns true without found, which ends the search and
    // leaves the image in pixel units.
    if (h != 'N' && h != 'S') return false;
    if (!Angle(l, r2 + 84, 3, 'N', 'S', &s->lat) || !Angle(l, r2 + 100, 3, 'E', 'W', &s->lon)) return true;
    s->line = l.Real(r2 + 127, 5), s->pixel = l.Real(r2 + 143, 5);
    s->pixelSize = l.Real(r2 + 1391, 5), s->lineSize = l.Real(r2 + 1407, 5);
    for (int i = 0; i < 4; ++i)
      if (!Angle(l, r2 + 148 + 64 * i, 3, 'N', 'S', &s->cornerLat[i]) ||
          !Angle(l, r2 + 164 + 64 * i, 3, 'E', 'W', &s->cornerLon[i]))
        return true;
    s->corners = true;
    s->found = true;
    return true;
  }
  // LGSOWG SPOT/Landsat: a scene header and a map projection record.
  const bool plain = l.Types(r2, 0x12, 0x12, 0x12, 0x09) && l.Types(r3, 0x24, 0x24, 0x12, 0x09);
  const bool other = l.Types(r2, 0x12, 0x12, 0x12, 0x24) && l.Types(r3, 0x24, 0x24, 0x12, 0x24);
  // The second and third records must carry matching type bytes from one of the two sets; a
  // mixture is refused.
  if (!plain && !other) return false;
  s->lat = l.Real(r2 + 212, 16), s->lon = l.Real(r2 + 228, 16);
  s->line = l.Real(r2 + 244, 16), s->pixel = l.Real(r2 + 260, 16);
  s->pixelSize = l.Real(r3 + 364, 16), s->lineSize = l.Real(r3 + 380, 16);
  const double first = l.Real(r3 + 636, 16);
  // Without a first corner the leader still ends the search, but found stays false and its centre
  // is not used.
  if (first == 0) return true;
  // A magnitude of 360 or more cannot be degrees, so the corners are then taken 128 bytes further
  // on, past four pairs of 16-character fields. A first value of 512000 leads to r3 + 764.
  const int64_t at = std::fabs(first) < 360 ? r3 + 636 : r3 + 764;
  for (int i = 0; i < 4; ++i) s->cornerLat[i] = l.Real(at + 32 * i, 16), s->cornerLon[i] = l.Real(at + 16 + 32 * i, 16);
  s->corners = true;
  s->found = true;
  return true;
}

// The scene's UTM georeferencing from its centre, spacings and corners;
// false when they do not make one.
bool SceneProjection(Scene s, ProjInfo_t* projection) {
  // The scene's centre picks the zone, and the corners are transformed to that same zone even when
  // they lie across its border, so their differences stay meaningful.
  int zone = 0;
  char row = 'N';
  UTMZone(s.lon, s.lat, &zone, &row);
  const std::string utm = "UTM " + std::to_string(zone) + " " + row + " E12";
  double E = 0, N = 0;
  if (!GCTPSimpleTransform("LON E12", s.lon, s.lat, utm.c_str(), &E, &N)) return false;
  // Corners serve only to supply spacings the leader lacks; those it gave are kept.
  if (s.corners && s.cornerLat[0] != 0 && s.cornerLon[0] != 0) {
    double x[4], y[4];
    for (int i = 0; i < 4; ++i)
      if (!GCTPSimpleTransform("LON E12", s.cornerLon[i], s.cornerLat[i], utm.c_str(), &x[i], &y[i])) return false;
    // The centre pixel is half the width: corners 60000 apart with a centre pixel of 3000 give
    // 60000 / 6000 = 10. The scene is a copy, so the change stays in this function.
    if (s.pixelSize == 0 && s.pixel != 0) s.pixelSize = std::fabs(x[1] - x[0]) / (2 * s.pixel);
    if (s.lineSize == 0 && s.line != 0) s.lineSize = std::fabs(y[3] - y[0]) / (2 * s.line);
  }
  // Without spacings the pixels would have no size: the scene stays in
  // pixel units.
  if (s.pixelSize == 0 || s.lineSize == 0) return false;
  const double h = s.pixelSize, g = s.lineSize, q = s.pixel, r = s.line;
  // The centre is moved to the outer corner of the first pixel. For E 500000, pixel 3000 and
  // spacing 10, the left edge is 500000 - 30000 - 5 = 469995; lines then run south, hence -g.
  if (!s.scanSar) return Geosys2ProjInfo(projection, utm.c_str(), E - q * h - h / 2, N + (r + 0.5) * g, h, -g) != 0;
  if (s.ascending) return Geosys2ProjInfo(projection, utm.c_str(), E - q * h - h / 2, N - g / 2, h, g) != 0;
  // The remaining scenes run south and from east to west, so the origin is the right edge and the
  // x step is negative.
  return Geosys2ProjInfo(projection, utm.c_str(), E + h * (q + 0.5), N + g / 2, -h, -g) != 0;
}

// Tries the files of the image's directory in turn as its leader.
void SearchLeader(const std::string& path, int kind, const uint8_t* image, ProjInfo_t* projection) {
  const size_t slash = path.find_last_of("/\\");
  // A name without a directory is searched for in the current one.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  StringList names = IMPDirectory(folder.c_str());
  const int count = CountStringList(names);
  for (int i = 0; i < count; ++i) {
    const std::string candidate = folder + "/" + names[i];
    // Passes over directories and a candidate whose name equals the given path.
    if (candidate == path || IMPIsDirectory(candidate.c_str())) continue;
    std::vector<uint8_t> bytes;
    // Each candidate is trapped on its own, so an unreadable file is skipped and the search goes
    // on with the next.
    IMPTrapHere([&] {
      IMPFatalScope quiet(0);
      FILE* fp = DKOpen(candidate.c_str(), LGSOWG_FORMAT, "r");
      if (!fp) return;
      DKCloser closer(fp);
      const int64_t size = std::min<int64_t>(DKSize(candidate.c_str()), kLeaderRead);
      if (size <= 0) return;
      bytes.resize(static_cast<size_t>(size));
      // A short read empties the buffer, which the test below treats as no candidate.
      if (DKRead(fp, bytes.data(), 0, size) != size) bytes.clear();
    });
    if (bytes.empty()) continue;
    // A new Scene for each file keeps values read from a rejected leader out of the next one.
    Scene s;
    if (!ReadLeader(Leader(std::move(bytes)), kind, image, &s)) continue;
    if (s.found) {
      // Work is done on a copy, so a transform that fails halfway leaves the pixel-unit projection
      // as it was.
      ProjInfo_t p = *projection;
      bool made = false;
      IMPTrapHere([&] { made = SceneProjection(s, &p); });
      if (made) *projection = p;
    }
    // The first leader of the right kind ends the search, even when it gave no georeferencing.
    break;
  }
  DestroyStringList(names);
}

// ---- the image ----

// The line reader of lines spread over several image records; `channel`
// as FCNSetChanInfo was given it.
int LIMReadLine(FILE* fp, intptr_t channel, int line, int pixels, void* buffer) {
  // Bad arguments return 0 without a trap, and the buffer is not touched.
  if (!fp || !IMPHandleValid(fp) || !Promote(fp, &gFiles) || !buffer || line < 0 || pixels <= 0) return 0;
  const LIMInfo_t& r = *gFiles;
  const int64_t wanted = int64_t{pixels} * r.groupBytes;
  // Zero-filled, so pixels whose records cannot be read come out as 0.
  std::vector<uint8_t> bytes(static_cast<size_t>(wanted), 0);
  int64_t got = 0;
  for (int k = 0; k < r.recordsPerLine && got < wanted; ++k) {
    const int64_t at = r.firstPixel + (int64_t{line} * r.recordsPerLine + k) * r.recordLength;
    // Only the data bytes of a record are taken, so prefixes and suffixes do not get between the
    // pixels. The last record gives just what is still wanted.
    const int64_t take = std::min<int64_t>(r.dataBytes, wanted - got);
    const int64_t read = DKRead(fp, bytes.data() + got, at, take);
    if (read <= 0) break;
    got += take;
  }
  // The real part is the first sample of each pixel, the imaginary the next.
  const int s = r.sampleBytes, part = r.groupBytes > s && channel % 2 == 0 ? s : 0;
  auto* out = static_cast<uint8_t*>(buffer);
  // Takes one sample out of each group. With groups of 4 bytes and samples of 2, pixel 10 has its
  // real part at byte 40 and its imaginary part at 42.
  for (int64_t p = 0; p < pixels; ++p) std::memcpy(out + p * s, bytes.data() + p * r.groupBytes + part, s);
  return got >= wanted ? 1 : 0;
}

// The lines of a descriptor without them, from the trailer file: twice the
// scene centre line it holds.
int TrailerLines(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  // The first three letters of the base name are replaced below, so a shorter name has no trailer
  // to look for.
  if (path.size() < base + 3) return 0;
  std::string trailer = path;
  // The case of the first letter picks the new prefix: "ima_01.001" leads to "tra_01.001" and
  // "IMA_01.001" to "TRA_01.001". A first character that is not a letter counts as upper case.
  const bool upper = !std::islower(static_cast<unsigned char>(path[base]));
  trailer.replace(base, 3, upper ? "TRA" : "tra");
  if (!DKCheck(trailer.c_str())) return 0;
  // A missing or unreadable trailer leaves 0, which OpenImage then refuses as a corrupt
  // descriptor.
  int lines = 0;
  IMPTrapHere([&] {
    FILE* fp = DKOpen(trailer.c_str(), LGSOWG_FORMAT, "r");
    if (!fp) return;
    DKCloser closer(fp);
    char text[9] = {};
    // A centre line of 3000 gives 6000 lines.
    if (DKRead(fp, text, 1044, 8) == 8) lines = 2 * ScanInt(text, 8);
  });
  return lines;
}

FILE* OpenImage(const char* path, const char* mode) {
  // The format is read only here, so a mode with '+' is an error and not silently reduced to
  // reading.
  if (mode && std::strchr(mode, '+')) IMPErrChar(43, IMP_ERROR, "access", mode);
  FILE* fp = DKOpen(path, LGSOWG_FORMAT, "r");
  if (!fp) IMPErrChar(177, IMP_ERROR, "filename", path);
  OpenUnwind<LIMInfo_t> unwind(&gFiles, fp);
  // Zeroed and one byte longer than the read, so a short file leaves zeros that the checks below
  // refuse, and the last text field is followed by a zero.
  uint8_t h[kDescriptorRead + 1] = {};
  DKRead(fp, h, 0, kDescriptorRead);
  if (!IsDescriptor(h)) IMPErrChar(177, IMP_ERROR, "filename", path);
  LIMInfo_t& r = *unwind.NewRecord();

  const bool ci4 = Starts(h + 428, "CI*4"), ci2 = Starts(h + 428, "CI*2");
  int bits = Int(h, 216, 4), type = 0;
  if (bits == 8 && !ci4 && !ci2) {
    type = 1;
  } else if (bits >= 9 && bits <= 16 && !ci4 && !ci2) {
    // Depths from 9 to 16 bits are stored in two bytes, so the sample size is computed from 16.
    type = 3, bits = 16;
  } else if (bits == 32 && ci4) {
    type = 2, bits = 16;
  } else if (ci2 && (bits == 8 || bits == 16)) {
    type = 1;
  } else {
    IMPErrInt(108, IMP_ERROR, "num bits", bits, -1);
  }

  const int R = Int(h, 186, 6);
  int pixels = Int(h, 248, 8), lines = Int(h, 236, 8), records = Int(h, 180, 6);
  if (lines == 0) lines = TrailerLines(path);
  // Raises an error that does not return, so the code after a call can rely on the condition
  // tested.
  auto corrupt = [&] {
    IMPError(11, IMP_ERROR,
             NLSLookup("@ImageHeader_FLN_Corrupt:The image header record for the file\n%s is corrupt.\n"), path);
  };
  // Must come before the divisions of the record count by lines.
  if (lines <= 0 || R <= 0) corrupt();
  int64_t D = Length(h);
  // An implausible length of the first record is replaced by the length of the image records.
  if (D < 0 || D > 1000000) D = R;

  int bands = Int(h, 232, 4), perLine = 0;
  if (bands < 1 && records > 0) {
    // Without a band count, one record per band and line is assumed: 18000 records over 6000 lines
    // are 3 bands.
    bands = records / lines;
  } else if (records > 0) {
    if (bands != records / lines && records == 9000 && D > 0)
      records = static_cast<int>(std::min<int64_t>(DKSize(path) / D, 1 << 30));
    int m = records / lines;
    // As many records as lines leaves room for one band only, whatever the descriptor says.
    if (m != bands && lines == records) bands = 1, m = 1;
    if (m != bands) {
      if (bands != 1)
        IMPError(108, IMP_ERROR,
                 NLSLookup("@_NUM_BandsSplitOver_NUM_RecNotSupported:%d bands split over %d records is not "
                           "supported.\n"),
                 bands, m);
      // A single band with more records than lines has its lines spread over several: 15000
      // records for 5000 lines make 3 a line. A nonzero perLine selects LIMReadLine below.
      perLine = m;
    }
  } else if (bands < 1) {
    const std::string field(reinterpret_cast<const char*>(h) + 232, 4);
    IMPError(54, IMP_ERROR, NLSLookup("@BandsFieldFromHeader_EXP_:Bands field from the header = '%s'\n"),
             field.c_str());
  }
  if (bands < 1) corrupt();
  // Without a record count every band has one record per line.
  if (records <= 0) {
    // Tested in 64 bits before the int product on the next line, which could overflow.
    if (int64_t{bands} * lines > INT32_MAX) corrupt();
    records = bands * lines;
  }

  // When the two bytes at 274 are blank, the prefix length is read two bytes further on.
  int prefix = h[274] == ' ' && h[275] == ' ' ? Int(h, 278, 4) : Int(h, 276, 4);
  const bool irs = Starts(h + 16, "IRS");
  if (irs) {
    // The 12 bytes of the record head are taken off here because firstPixel adds them for all
    // images.
    prefix -= 12;
    if (bits == 16 && !ci4) r.byteOrder = 1;
  }
  if (ci2)
    IMPError(190, IMP_WARNING, "%s",
             NLSLookup("@8SNotSuppSoMovCI*2DataTo8UChan:8S not supported, so moving CI*2 data to two 8U "
                       "channels.\nThe data should be moved in turn to two 16S channels with\nthe modelling "
                       "functions to accomadate any negative values.\n"));
  r.recordLength = R;
  r.recordsPerLine = records / lines;
  // Skips the descriptor record, then the 12-byte head and the prefix of the first image record:
  // 720 + 180 + 12 = 912.
  r.firstPixel = D + prefix + 12;
  r.dataBytes = Int(h, 280, 8);
  r.sampleBytes = bits / 8;
  // Complex pixels hold two samples, so the step from pixel to pixel is the group and not the
  // sample.
  r.groupBytes = ci4 ? 4 : ci2 ? 2 : r.sampleBytes;
  // A missing width is taken from the data bytes of one record.
  if (pixels == 0 && r.groupBytes > 0) pixels = r.dataBytes / r.groupBytes;
  if (pixels <= 0 || prefix < 0) corrupt();
  // A line never holds more than its records: a descriptor saying so is
  // damaged, and no line buffer is sized from it.
  const int64_t lineRecords = perLine > 0 ? perLine : 1;
  // Compared in 64 bits, so a huge width cannot wrap round and pass.
  if (int64_t{pixels} * r.groupBytes > lineRecords * R) corrupt();

  const bool complex = ci4 || ci2;
  // Complex bands take two channels, real part first: band 2 becomes channels 3 and 4.
  const int channels = bands * (complex ? 2 : 1);
  if (RawDefine(fp, pixels, lines, channels, type, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  const int s = r.sampleBytes;
  for (int b = 1; b <= bands; ++b) {
    const int first = complex ? 2 * b - 1 : b;
    if (perLine > 0) {
      // Without data bytes the line reader would get nothing from a record.
      if (r.dataBytes <= 0) corrupt();
      // The channel number is also passed as the reader's data; its parity tells LIMReadLine which
      // part of a complex pixel to return. There is no writer, as the file is open for reading
      // only.
      FCNSetChanInfo(fp, first, type, r.byteOrder, LIMReadLine, nullptr, first);
      if (complex) FCNSetChanInfo(fp, first + 1, type, r.byteOrder, LIMReadLine, nullptr, first + 1);
      continue;
    }
    // Records of the bands alternate within a line. With 3 bands and records of 6000 bytes, band 2
    // starts 6000 bytes after the first pixel and its lines are 18000 bytes apart.
    const int64_t start = r.firstPixel + int64_t{b - 1} * R, lineStep = int64_t{bands} * R;
    RawSetChanInfo(fp, first, start, r.groupBytes, lineStep, type, r.byteOrder);
    if (complex) RawSetChanInfo(fp, first + 1, start + s, r.groupBytes, lineStep, type, r.byteOrder);
  }

  InitProjInfo(&r.projection, 3);
  // Set before the leader is searched for, so an image without a usable leader keeps pixel
  // coordinates.
  Geosys2ProjInfo(&r.projection, "PIXEL", 0, 0, 1, 1);
  const uint8_t* name = h + 48;
  // The name at 48 decides first; the "IRS" mark at 16 counts only when the name fits none of the
  // others. Kind 0 means no leader is looked for.
  const int kind = Starts(name, "RSAT") || Starts(name, "ERS") ? 2
                   : Starts(name, "LS")                        ? 4
                   : Starts(name, "SP")                        ? 3
                   : irs                                       ? 1
                                                               : 0;
  if (kind) SearchLeader(path, kind, h, &r.projection);
  return unwind.Keep();
}

}  // namespace

int LIMTestOpen(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || probe->headerLength <= 234) return 0;
  const auto* h = reinterpret_cast<const uint8_t*>(probe->header);
  // Files marked SEAWIFS share this descriptor start but are left to others.
  return IsDescriptor(h) && strncasecmp(probe->header + 52, "SEAWIFS", 7) != 0 ? 1 : 0;
}

// The unwinder inside OpenImage releases the handle after an error, so null is all the caller has
// to deal with.
FILE* LIMOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (!path || !IMPTrapHere([&] { fp = OpenImage(path, mode); })) return nullptr;
  return fp;
}

int LIMClose(FILE* fp) { return CloseInTrap(&gFiles, fp); }

// Function 0 copies the stored projection out; other values change nothing. The kind returned is
// that of the caller's structure, or -1 after a trapped error.
int LIMProjectionIO(FILE* fp, int function, ProjInfo_t* projection) {
  int kind = -1;
  IMPTrapHere([&] {
    LIMInfo_t* r = Known(fp);
    if (!projection) IMPErrChar(11, IMP_ERROR, "projection", "");
    if (function == 0) *projection = r->projection;
    kind = DecodeGeosys(projection->geosys, nullptr);
  });
  return kind;
}

// No create entry is filled in. The pixel entries are the raw engine's, which calls LIMReadLine
// for the channels the open gave to it.
void LIMRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(LGSOWG_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->RealChanIO = RawRealChanIO;
    info->Hint = RawHint;
    info->GetChanInfo = RawGetChanInfo;
    info->Open = LIMOpen;
    info->Close = LIMClose;
    info->Test = LIMTestOpen;
    info->ProjectionIO = LIMProjectionIO;
    std::strcpy(info->ShortName, "LIM");
    info->Description = "LGSOWG Image";
  });
}
