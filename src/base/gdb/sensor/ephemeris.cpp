// The orbit record and its byte image. Every read of an image is bounded
// by the length given: the counts an image announces are trusted only as
// far as the bytes behind them go, and a shortfall is reported as a
// warning with whatever was read.
#include "base/gdb/sensor/ephemeris.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/gdb/core/fixedfields.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"

// Converts a satellite orbit record between its in-memory form and a byte image of 512-byte
// blocks, and copies, frees and transfers such records. Encoding first sizes and checks the
// record, then blanks the image, writes the common header and adds the part its Type selects.
// Decoding reads fixed fields from a zero-padded copy of the image's start, but takes the counted
// lines from the caller's bytes, checked against the length. Both directions share the offset
// constants and member-pointer tables, so changing one of these changes both the writer and the
// reader.
const char* const GDBAvhrrTextLabels[GDB_AVHRR_TEXT_FIELDS] = {"AvhOrbitNumber",
                                                               "AvhAscendDescendNodeFlag",
                                                               "AvhEpochYearAndDay",
                                                               "AvhEpochTimeWithinDay",
                                                               "AvhTimeDiffStationSatelliteMsec",
                                                               "AvhActualSensorScanRate",
                                                               "AvhIdentOfOrbitInfoSource",
                                                               "AvhInternationalDesignator",
                                                               "AvhOrbitNumAtEpoch",
                                                               "AvhJulianDayAscendNode",
                                                               "AvhEpochYear",
                                                               "AvhEpochMonth",
                                                               "AvhEpochDay",
                                                               "AvhEpochHour",
                                                               "AvhEpochMinute",
                                                               "AvhEpochSecond",
                                                               "AvhPointOfAriesDegrees",
                                                               "AvhAnomalisticPeriod",
                                                               "AvhNodalPeriod",
                                                               "AvhEccentricity",
                                                               "AvhArgumentOfPerigee",
                                                               "AvhRAAN",
                                                               "AvhInclination",
                                                               "AvhMeanAnomaly",
                                                               "AvhSemiMajorAxis"};

// The size holds only while the struct has no padding: 4 + 4 + 28 + 12 + 12 + 20 = 80. The 28-byte
// copies that start at Quality also rely on this, because they run on through Words, Field28 and
// Field32.
static_assert(sizeof(GDBAvhrrLine) == GDB_AVHRR_RECORD_SIZE, "an AVHRR record is kept as stored");

namespace {

// The underlying type is size_t, so offsets built from these constants are computed in size_t
// rather than int. The line areas start on block boundaries: attitude at block 9, radar at block
// 10 and AVHRR at block 11. Sixteen radar lines fill a block exactly, ten attitude lines leave 72
// bytes unused, and 512 / 80 gives six AVHRR records with 32 bytes left over.
enum : size_t {
  kBlock = 512,
  kHeader = 4096,
  kNumber = 22,
  kAttLines = 4608,
  kAttLineSize = 44,
  kAttPerBlock = 10,
  kRadarLines = 5120,
  kRadarLineSize = 32,
  kRadarPerBlock = 16,
  kAvhRecords = 5632,
  kAvhMaxPerBlock = kBlock / GDB_AVHRR_RECORD_SIZE,
  // Everything before the first line of any type.
  kFixedPart = kAvhRecords
};

// Indexed by Type, so the order must follow the GDB_ORBIT_ values. Each keyword is padded to the
// eight characters that are copied and compared.
const char* const kTypeKeywords[] = {"NO_DATA ", "ATTITUDE", "RADAR   ", "AVHRR   "};

// The orbit parameters in stored order.
double GDBSatEphemeris::*const kOrbitParams[18] = {
    &GDBSatEphemeris::FieldOfView,  &GDBSatEphemeris::ViewAngle,    &GDBSatEphemeris::NumColCentre,
    &GDBSatEphemeris::RadialSpeed,  &GDBSatEphemeris::Eccentricity, &GDBSatEphemeris::Height,
    &GDBSatEphemeris::Inclination,  &GDBSatEphemeris::TimeInterval, &GDBSatEphemeris::NumLineCentre,
    &GDBSatEphemeris::LongCentre,   &GDBSatEphemeris::AngularSpd,   &GDBSatEphemeris::AscNodeLong,
    &GDBSatEphemeris::ArgPerigee,   &GDBSatEphemeris::LatCentre,    &GDBSatEphemeris::EarthSatelliteDist,
    &GDBSatEphemeris::NominalPitch, &GDBSatEphemeris::TimeAtCentre, &GDBSatEphemeris::SatelliteArg};
// The scene centre from 1024: x before y on disk.
double GDBSatEphemeris::*const kCentre[6] = {&GDBSatEphemeris::XCentre,    &GDBSatEphemeris::YCentre,
                                             &GDBSatEphemeris::UtmXCentre, &GDBSatEphemeris::UtmYCentre,
                                             &GDBSatEphemeris::PixelRes,   &GDBSatEphemeris::LineRes};
// Corners run upper left, upper right, lower right, lower left, with x before y in each pair.
double GDBSatEphemeris::*const kCorners[8] = {&GDBSatEphemeris::XUL, &GDBSatEphemeris::YUL, &GDBSatEphemeris::XUR,
                                              &GDBSatEphemeris::YUR, &GDBSatEphemeris::XLR, &GDBSatEphemeris::YLR,
                                              &GDBSatEphemeris::XLL, &GDBSatEphemeris::YLL};
// The struct declares each UTM y before its x, while the image stores x first. The table carries
// that swap, so the fields can't be copied by walking the struct.
double GDBSatEphemeris::*const kUtmCorners[8] = {
    &GDBSatEphemeris::UtmXUL, &GDBSatEphemeris::UtmYUL, &GDBSatEphemeris::UtmXUR, &GDBSatEphemeris::UtmYUR,
    &GDBSatEphemeris::UtmXLR, &GDBSatEphemeris::UtmYLR, &GDBSatEphemeris::UtmXLL, &GDBSatEphemeris::UtmYLL};
// Degrees from 1536: longitude before latitude on disk.
double GDBSatEphemeris::*const kDegrees[10] = {
    &GDBSatEphemeris::LongCentreDeg, &GDBSatEphemeris::LatCentreDeg, &GDBSatEphemeris::LongUL, &GDBSatEphemeris::LatUL,
    &GDBSatEphemeris::LongUR,        &GDBSatEphemeris::LatUR,        &GDBSatEphemeris::LongLR, &GDBSatEphemeris::LatLR,
    &GDBSatEphemeris::LongLL,        &GDBSatEphemeris::LatLL};
// Stored from 2048 as six integers, each 16 characters wide.
int32_t GDBSatEphemeris::*const kLayout[6] = {
    &GDBSatEphemeris::ImageRecordLength,   &GDBSatEphemeris::NumberImageLine,  &GDBSatEphemeris::NumberBytePerPixel,
    &GDBSatEphemeris::NumberSamplePerLine, &GDBSatEphemeris::NumberPrefixData, &GDBSatEphemeris::NumberSuffixData};
// The radar numbers from 4144, in stored order.
double RadarSeg::*const kRadarNumbers[6] = {&RadarSeg::EquatorialRadius, &RadarSeg::PolarRadius,
                                            &RadarSeg::IncidenceAngle,   &RadarSeg::LineSpacing,
                                            &RadarSeg::PixelSpacing,     &RadarSeg::ClockAngle};
// Stored from 5120 as five integers, each 16 characters wide. The last one is the record count
// that sizes the Line array on reading.
int32_t AvhrrSeg::*const kAvhCounts[5] = {&AvhrrSeg::AvhRecordSize, &AvhrrSeg::AvhBlockSize,
                                          &AvhrrSeg::AvhNumRecordsPerBlock, &AvhrrSeg::AvhNumBlocks,
                                          &AvhrrSeg::AvhNumScanlineRecords};

// Owns a record while it is being built, so an exception on the way releases it together with
// whatever is already attached. Two steps are needed because GDBSatEphemerisFree leaves the record
// itself allocated. Successful paths hand the record over with release().
struct EphemerisDelete {
  void operator()(GDBSatEphemeris* record) const {
    GDBSatEphemerisFree(record);
    std::free(record);
  }
};
using EphemerisOwner = std::unique_ptr<GDBSatEphemeris, EphemerisDelete>;

// Twenty-two characters hold any finite double in this format: sign, digit, point, 14 decimals and
// an exponent of up to five characters such as e+100. That is 15 significant digits, so the last
// bits of a value may change over a write and a read.
void PutD(uint8_t* b, size_t at, double v) { GDBPutDField(b + at, kNumber, "%22.14e", v); }
// Builds the format from the width, so 16 gives "%16d" and the number is right-aligned in its
// field. The callers pass widths of 8, 16 and 22.
void PutI(uint8_t* b, size_t at, size_t width, int v) {
  char format[8];
  std::snprintf(format, sizeof format, "%%%dd", static_cast<int>(width));
  GDBPutField(b + at, width, format, v);
}

// Writes the most significant byte first whatever the host order is. Going through unsigned keeps
// the shifts well defined for negative values.
void PutBE32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u >> 24);
  p[1] = static_cast<uint8_t>(u >> 16);
  p[2] = static_cast<uint8_t>(u >> 8);
  p[3] = static_cast<uint8_t>(u);
}
// Each byte is widened to 32 unsigned bits before shifting, since a first byte of 0x80 or more
// shifted by 24 would not fit a signed int. The final cast brings negative values back.
int32_t GetBE32(const uint8_t* p) {
  return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

// An angle as stored: millionths of a degree in [0, 360).
int32_t StoredAngle(float degrees) {
  // Works in double because a float can't hold millionths at this size. For example, -75.5 becomes
  // 284.5 and is stored as 284500000; ReadAngle turns that back into -75.5.
  double a = degrees;
  // NaN and infinities have no integer form, so they are stored as 0.
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  return static_cast<int32_t>(std::trunc(a * 1000000.0));
}
float ReadAngle(int32_t stored) {
  double a = stored / 1000000.0;
  // Stored angles run upward from 0, so those above 180 come back as negative. Exactly 180 stays
  // positive, which means that -180 written returns as 180.
  if (a > 180.0) a -= 360.0;
  return static_cast<float>(a);
}

// Rounds up, so 21 lines at 10 per block need 3 blocks. Zero or a negative count needs none.
int CeilDiv(int n, int d) { return n <= 0 ? 0 : (n + d - 1) / d; }

void PutHeader(uint8_t* b, const GDBSatEphemeris* r) {
  std::memset(b, ' ', kHeader);
  std::memcpy(b, "ORBIT   ", 8);
  GDBPutFieldText(b + 8, r->SatelliteDesc, 32);
  GDBPutFieldText(b + 40, r->SceneID, 32);
  // Copies only the characters before the terminator, at most 16, so the rest of the field keeps
  // its blanks and no zero byte enters the image.
  std::memcpy(b + 512, r->SatelliteSensor, strnlen(r->SatelliteSensor, 16));
  GDBPutFieldText(b + 534, r->SensorNumber, 2);
  GDBPutFieldText(b + 556, r->DateImageTaken, 22);
  b[578] = r->SupSegExist ? 'Y' : 'N';
  for (size_t k = 0; k < 18; ++k) PutD(b, 600 + kNumber * k, r->*kOrbitParams[k]);
  const char* pass = r->Descending ? "DESCENDING" : "ASCENDING";
  std::memcpy(b + 996, pass, std::strlen(pass));
  for (size_t k = 0; k < 6; ++k) PutD(b, 1024 + kNumber * k, r->*kCentre[k]);
  // Only the value 1 is written as available, whereas SupSegExist above counts any nonzero value
  // as yes.
  b[1156] = r->CornerAvail == 1 ? 'Y' : 'N';
  GDBPutFieldText(b + 1157, r->MapUnit, 16);
  for (size_t k = 0; k < 8; ++k) PutD(b, 1173 + kNumber * k, r->*kCorners[k]);
  for (size_t k = 0; k < 8; ++k) PutD(b, 1349 + kNumber * k, r->*kUtmCorners[k]);
  for (size_t k = 0; k < 10; ++k) GDBPutField(b + 1536 + 16 * k, 16, "%16.7f", r->*kDegrees[k]);
  for (size_t k = 0; k < 6; ++k) PutI(b, 2048 + 16 * k, 16, r->*kLayout[k]);
  // A count of 20 selects the short form with SPOT1_A alone; any other positive count selects the
  // long form, which adds SPOT1_B and SPOT1_C. With zero or less the area stays blank, and the
  // reader, finding neither keyword, leaves the count at zero.
  if (r->SPOT1Count > 0) {
    const bool shortForm = r->SPOT1Count == 20;
    std::memcpy(b + 2560, shortForm ? "SPOT1BOD" : "SPOT1BNW", 8);
    PutI(b, 2582, kNumber, r->SPOT1Count);
    for (size_t k = 0; k < 20; ++k) PutD(b, 2604 + kNumber * k, r->SPOT1_A[k]);
    if (!shortForm) {
      for (size_t k = 0; k < 19; ++k) PutD(b, 3072 + kNumber * k, r->SPOT1_B[k]);
      for (size_t k = 0; k < 4; ++k) PutI(b, 3490 + 8 * k, 8, r->SPOT1_C[k]);
    }
  }
  // Type indexes the table directly, so ImageSize must have checked its range before this function
  // runs.
  std::memcpy(b + 3584, kTypeKeywords[r->Type], 8);
}

// Reports error 11 for the named argument. The abort keeps the noreturn promise should the report
// ever return, because callers go on to use the pointer or value they have just rejected.
[[noreturn]] void BadArgument(const char* name) {
  IMPErrChar(11, IMP_ERROR, name, "");
  std::abort();
}

void CountMismatch(const char* message, int done, int specified) {
  // This is a warning, so the caller carries on with the lines it has.
  IMPError(44, IMP_WARNING, NLSLookup(message), done, specified);
}

const char kAttReadMismatch[] =
    "@NumLine_NUM_NotMatchesInSpec_SEG_:Number of data line read (%d) does not matches with\nwhat is specified in "
    "the segment (%d).\n";
const char kRadarReadMismatch[] =
    "@NumberDataLines_NUM_NoMatchInSpec_SEG_:Number of data lines read (%d) does not match with\nwhat is specified "
    "in segment (%d).\n";
const char kAttWriteMismatch[] =
    "@NumLinesWritten_NUM_NoMatchInSpec_SEG_:Number of data lines written (%d) does not match with\nwhat is "
    "specified in the segment (%d).\n";

// The image size of a record, after the checks that make it encodable.
int64_t ImageSize(GDBSatEphemeris* r) {
  // These checks come before any byte is written. They guarantee the Type range and the non-null
  // type record that PutHeader and the type-specific writers use without testing again.
  if (r->Type < GDB_ORBIT_NO_DATA || r->Type > GDB_ORBIT_AVHRR) BadArgument("Type");
  GDBOrbitLine* holder = r->OrbitLine;
  switch (r->Type) {
    case GDB_ORBIT_ATTITUDE: {
      if (!holder) BadArgument("OrbitLne");
      AttSeg* att = holder->AttitudeSeg;
      if (!att) BadArgument("AttSeg");
      if (att->NumberData < 0) BadArgument("NumberData");
      // Updates the caller's record, which is why the parameter isn't const. PutAttitude later
      // writes this value, so the sizing has to come first.
      att->NumberBlockData = CeilDiv(att->NumberData, kAttPerBlock);
      // Computed in 64 bits because a large line count can pass the int range; the caller then
      // rejects the size. For example, 21 lines give 4608 + 3 * 512 = 6144 bytes.
      return int64_t{kAttLines} + int64_t{kBlock} * att->NumberBlockData;
    }
    case GDB_ORBIT_RADAR: {
      if (!holder) BadArgument("OrbitLne");
      RadarSeg* radar = holder->RadarSegment;
      if (!radar) BadArgument("RadarSeg");
      if (radar->NumberData < 0) BadArgument("NumberData");
      return int64_t{kRadarLines} + int64_t{kBlock} * CeilDiv(radar->NumberData, kRadarPerBlock);
    }
    case GDB_ORBIT_AVHRR: {
      if (!holder) BadArgument("OrbitLine");
      AvhrrSeg* avh = holder->AvhrrSegment;
      if (!avh) BadArgument("AvhrrSeg");
      const int n = avh->AvhNumScanlineRecords;
      if (n < 0) BadArgument("AvhNumScanlineRecords");
      // More than six 80-byte records would run into the next block.
      const int perBlock = avh->AvhNumRecordsPerBlock;
      // The count matters only when there are records to place. With none, zero is accepted here,
      // and the max below keeps the division valid.
      if (n > 0 && (perBlock < 1 || perBlock > static_cast<int>(kAvhMaxPerBlock)))
        IMPErrInt(11, IMP_ERROR, "AvhNumRecordsPerBlock", perBlock, -1);
      // Records start at block 11, so adding 12 leaves one zeroed block after them. With 13
      // records at 6 per block, that is 3 + 12 = 15 blocks, or 7680 bytes.
      return int64_t{kBlock} * (CeilDiv(n, std::max(perBlock, 1)) + 12);
    }
    default:
      return kHeader;
  }
}

void PutAttitude(uint8_t* b, const AttSeg* att) {
  PutD(b, 4096, att->Roll);
  PutD(b, 4118, att->Pitch);
  PutD(b, 4140, att->Yaw);
  PutI(b, 4162, kNumber, att->NumberBlockData);
  PutI(b, 4184, kNumber, att->NumberData);
  int written = 0;
  for (int i = 0; att->Line && i < att->NumberData; ++i, ++written) {
    const size_t at = kAttLines + kBlock * (i / kAttPerBlock) + kAttLineSize * (i % kAttPerBlock);
    PutD(b, at, att->Line[i].ChangeInAttitude);
    PutD(b, at + kNumber, att->Line[i].ChangeEarthSatelliteDist);
  }
  // With a null Line nothing is written, yet the stored count still says NumberData, so the
  // difference is reported.
  if (written != att->NumberData) CountMismatch(kAttWriteMismatch, written, att->NumberData);
}

void PutRadar(uint8_t* b, const RadarSeg* radar) {
  GDBPutFieldText(b + 4096, radar->Identifier, 16);
  GDBPutFieldText(b + 4112, radar->Facility, 16);
  GDBPutFieldText(b + 4128, radar->Ellipsoid, 16);
  for (size_t k = 0; k < 6; ++k) GDBPutField(b + 4144 + 16 * k, 16, "%16.7f", radar->*kRadarNumbers[k]);
  // The block count follows the lines, so that none is dropped.
  PutI(b, 4608, 8, CeilDiv(radar->NumberData, kRadarPerBlock));
  PutI(b, 4616, 8, radar->NumberData);
  for (int i = 0; radar->Line && i < radar->NumberData; ++i) {
    uint8_t* p = b + kRadarLines + kBlock * (i / kRadarPerBlock) + kRadarLineSize * (i % kRadarPerBlock);
    const GDBRadarLine& l = radar->Line[i];
    PutBE32(p, l.SlantRangeFstPixel);
    PutBE32(p + 4, l.SlantRangeLastPixel);
    const float angles[6] = {l.LatFstPixel,  l.LatMidPixel,  l.LatLastPixel,
                             l.LongFstPixel, l.LongMidPixel, l.LongLastPixel};
    for (int k = 0; k < 6; ++k) PutBE32(p + 8 + 4 * k, StoredAngle(angles[k]));
  }
}

void PutAvhrr(uint8_t* b, size_t size, const AvhrrSeg* avh) {
  // The AVHRR part is padded with zeros, not the blanks used elsewhere. This must come before the
  // fields are written, and size is at least twelve blocks here, so the subtraction can't wrap.
  std::memset(b + kHeader, 0, size - kHeader);
  std::memcpy(b + 4096, avh->AvhImageFormat, strnlen(avh->AvhImageFormat, 16));
  PutI(b, 4112, 16, avh->AvhImageXSize);
  PutI(b, 4128, 16, avh->AvhImageYSize);
  const char* pass = avh->AvhIsAscending ? "ASCENDING" : "DESCENDING";
  std::memcpy(b + 4144, pass, std::strlen(pass));
  const char* rotated = avh->AvhIsImageRotated ? "ROTATED" : "NOT ROTATED";
  std::memcpy(b + 4160, rotated, std::strlen(rotated));
  for (size_t k = 0; k < GDB_AVHRR_TEXT_FIELDS; ++k)
    std::memcpy(b + 4176 + 16 * k, avh->AvhText[k], strnlen(avh->AvhText[k], 16));
  for (size_t k = 0; k < 5; ++k) PutI(b, 5120 + 16 * k, 16, avh->*kAvhCounts[k]);
  // Used as a divisor only inside the loop, which runs only when there are records, and ImageSize
  // has then limited it to 1 through 6.
  const int perBlock = avh->AvhNumRecordsPerBlock;
  for (int i = 0; avh->Line && i < avh->AvhNumScanlineRecords; ++i)
    GDBPutAvhrrLine(b + kAvhRecords + kBlock * (i / perBlock) + GDB_AVHRR_RECORD_SIZE * (i % perBlock), avh->Line[i]);
}

// Compares only the length of the word, ignoring case and whatever follows it. "NOT ROTATED"
// therefore doesn't match "ROTATED", nor does "DESCENDING" match "ASCENDING".
bool SameWord(const uint8_t* at, const char* word) {
  return strncasecmp(reinterpret_cast<const char*>(at), word, std::strlen(word)) == 0;
}

// Expects the padded copy of the fixed part, so no offset needs a length check, and a zeroed
// record, since the SPOT fields are set only when a keyword is present.
void GetHeader(const uint8_t* b, GDBSatEphemeris* r) {
  GDBGetFieldText(r->SatelliteDesc, b + 8, 32);
  GDBGetFieldText(r->SceneID, b + 40, 32);
  GDBGetFieldText(r->SatelliteSensor, b + 512, 16);
  // Cuts the name at its first blank, so a stored "AB CD" reads as "AB".
  for (char& c : r->SatelliteSensor)
    if (c == ' ') c = '\0';
  GDBGetFieldText(r->SensorNumber, b + 534, 2);
  GDBGetFieldText(r->DateImageTaken, b + 556, 22);
  r->SupSegExist = b[578] == 'Y' || b[578] == 'y';
  for (size_t k = 0; k < 18; ++k) r->*kOrbitParams[k] = GDBGetFieldDouble(b + 600 + kNumber * k, kNumber);
  // Anything but a capital A, an empty field included, reads as a descending pass.
  r->Descending = b[996] == 'A' ? 0 : 1;
  for (size_t k = 0; k < 6; ++k) r->*kCentre[k] = GDBGetFieldDouble(b + 1024 + kNumber * k, kNumber);
  r->CornerAvail = b[1156] == 'Y' || b[1156] == 'y';
  GDBGetFieldText(r->MapUnit, b + 1157, 16);
  for (size_t k = 0; k < 8; ++k) r->*kCorners[k] = GDBGetFieldDouble(b + 1173 + kNumber * k, kNumber);
  for (size_t k = 0; k < 8; ++k) r->*kUtmCorners[k] = GDBGetFieldDouble(b + 1349 + kNumber * k, kNumber);
  for (size_t k = 0; k < 10; ++k) r->*kDegrees[k] = GDBGetFieldDouble(b + 1536 + 16 * k, 16);
  for (size_t k = 0; k < 6; ++k) r->*kLayout[k] = GDBGetFieldInt(b + 2048 + 16 * k, 16);
  const bool shortForm = SameWord(b + 2560, "SPOT1BOD");
  const bool longForm = SameWord(b + 2560, "SPOT1BNW");
  if (shortForm || longForm) {
    r->SPOT1Count = GDBGetFieldInt(b + 2582, kNumber);
    for (size_t k = 0; k < 20; ++k) r->SPOT1_A[k] = GDBGetFieldDouble(b + 2604 + kNumber * k, kNumber);
    if (longForm) {
      for (size_t k = 0; k < 19; ++k) r->SPOT1_B[k] = GDBGetFieldDouble(b + 3072 + kNumber * k, kNumber);
      for (size_t k = 0; k < 4; ++k) r->SPOT1_C[k] = GDBGetFieldInt(b + 3490 + 8 * k, 8);
    }
  }
}

void GetAttitude(const uint8_t* b, const uint8_t* data, size_t length, GDBSatEphemeris* r) {
  AttSeg* att = GDBNewZeroed<AttSeg>();
  // Attached before it is filled, so the record's owner releases it if a later step throws. The
  // radar and AVHRR readers do the same.
  r->OrbitLine->AttitudeSeg = att;
  att->Roll = GDBGetFieldDouble(b + 4096, kNumber);
  att->Pitch = GDBGetFieldDouble(b + 4118, kNumber);
  att->Yaw = GDBGetFieldDouble(b + 4140, kNumber);
  const int specified = GDBGetFieldInt(b + 4184, kNumber);
  att->NumberData = std::max(specified, 0);
  // Derived from the line count; the block count stored at 4162 is not read.
  att->NumberBlockData = CeilDiv(att->NumberData, kAttPerBlock);
  att->Line = GDBNewZeroed<GDBAttLine>(static_cast<size_t>(att->NumberData));
  int read = 0;
  for (; read < att->NumberData; ++read) {
    const size_t at = kAttLines + kBlock * (read / kAttPerBlock) + kAttLineSize * (read % kAttPerBlock);
    // A line is taken only when all its bytes are present. Offsets only grow, so the first line
    // that doesn't fit ends the loop.
    if (at + kAttLineSize > length) break;
    att->Line[read].ChangeInAttitude = GDBGetFieldDouble(data + at, kNumber);
    att->Line[read].ChangeEarthSatelliteDist = GDBGetFieldDouble(data + at + kNumber, kNumber);
  }
  // Compares with the count as stored, before clamping, so a negative count is reported too.
  if (read != specified) CountMismatch(kAttReadMismatch, read, specified);
}

void GetRadar(const uint8_t* b, const uint8_t* data, size_t length, GDBSatEphemeris* r) {
  RadarSeg* radar = GDBNewZeroed<RadarSeg>();
  r->OrbitLine->RadarSegment = radar;
  GDBGetFieldText(radar->Identifier, b + 4096, 16);
  GDBGetFieldText(radar->Facility, b + 4112, 16);
  GDBGetFieldText(radar->Ellipsoid, b + 4128, 16);
  for (size_t k = 0; k < 6; ++k) radar->*kRadarNumbers[k] = GDBGetFieldDouble(b + 4144 + 16 * k, 16);
  // Unlike the attitude reader, this keeps the block count found in the image.
  radar->NumberBlockData = GDBGetFieldInt(b + 4608, 8);
  const int specified = GDBGetFieldInt(b + 4616, 8);
  radar->NumberData = std::max(specified, 0);
  radar->Line = GDBNewZeroed<GDBRadarLine>(static_cast<size_t>(radar->NumberData));
  int read = 0;
  for (; read < radar->NumberData; ++read) {
    const size_t at = kRadarLines + kBlock * (read / kRadarPerBlock) + kRadarLineSize * (read % kRadarPerBlock);
    if (at + kRadarLineSize > length) break;
    const uint8_t* p = data + at;
    GDBRadarLine& l = radar->Line[read];
    l.SlantRangeFstPixel = GetBE32(p);
    l.SlantRangeLastPixel = GetBE32(p + 4);
    float* angles[6] = {&l.LatFstPixel,  &l.LatMidPixel,  &l.LatLastPixel,
                        &l.LongFstPixel, &l.LongMidPixel, &l.LongLastPixel};
    for (int k = 0; k < 6; ++k) *angles[k] = ReadAngle(GetBE32(p + 8 + 4 * k));
  }
  if (read != specified) CountMismatch(kRadarReadMismatch, read, specified);
}

void GetAvhrr(const uint8_t* b, const uint8_t* data, size_t length, GDBSatEphemeris* r) {
  AvhrrSeg* avh = GDBNewZeroed<AvhrrSeg>();
  r->OrbitLine->AvhrrSegment = avh;
  GDBGetFieldText(avh->AvhImageFormat, b + 4096, 16);
  avh->AvhImageXSize = GDBGetFieldInt(b + 4112, 16);
  avh->AvhImageYSize = GDBGetFieldInt(b + 4128, 16);
  avh->AvhIsAscending = SameWord(b + 4144, "ASCENDING");
  avh->AvhIsImageRotated = SameWord(b + 4160, "ROTATED");
  for (size_t k = 0; k < GDB_AVHRR_TEXT_FIELDS; ++k) GDBGetFieldText(avh->AvhText[k], b + 4176 + 16 * k, 16);
  for (size_t k = 0; k < 5; ++k) avh->*kAvhCounts[k] = GDBGetFieldInt(b + 5120 + 16 * k, 16);
  avh->AvhNumScanlineRecords = std::max(avh->AvhNumScanlineRecords, 0);
  const int n = avh->AvhNumScanlineRecords;
  avh->Line = GDBNewZeroed<GDBAvhrrLine>(static_cast<size_t>(n));
  // A stored count above six would put records past their block: only
  // those inside it are read.
  const int perBlock = std::min(avh->AvhNumRecordsPerBlock, static_cast<int>(kAvhMaxPerBlock));
  // Without a usable records-per-block count the records can't be located, so Line keeps its
  // zeros.
  if (perBlock <= 0) return;
  for (int i = 0, block = 0; i < n; ++block) {
    const size_t start = kAvhRecords + kBlock * static_cast<size_t>(block);
    // A block must be present in full before any record is taken from it. The index i runs on
    // across blocks, so with a stored count of 8 only six records are read per block and Line[6]
    // comes from the start of the second block.
    if (start + kBlock > length) break;
    for (int j = 0; j < perBlock && i < n; ++j, ++i)
      GDBGetAvhrrLine(data + start + GDB_AVHRR_RECORD_SIZE * j, &avh->Line[i]);
  }
}

}  // namespace

void GDBPutAvhrrLine(uint8_t* p, const GDBAvhrrLine& line) {
  PutBE32(p, line.ScanLineNum);
  PutBE32(p + 4, line.StartScanTimeGMTMsec);
  // Words is copied as bytes too, so its values keep the received byte order and are not converted
  // to host order.
  std::memcpy(p + 8, line.Quality, 28);  // through Field32, as received
  for (int k = 0; k < 3; ++k) PutBE32(p + 36 + 4 * k, line.PRT[k]);
  for (int k = 0; k < 3; ++k) PutBE32(p + 48 + 4 * k, line.TargetScans[k]);
  for (int k = 0; k < 5; ++k) PutBE32(p + 60 + 4 * k, line.SpaceScans[k]);
}

void GDBGetAvhrrLine(const uint8_t* p, GDBAvhrrLine* line) {
  line->ScanLineNum = GetBE32(p);
  line->StartScanTimeGMTMsec = GetBE32(p + 4);
  std::memcpy(line->Quality, p + 8, 28);
  for (int k = 0; k < 3; ++k) line->PRT[k] = GetBE32(p + 36 + 4 * k);
  for (int k = 0; k < 3; ++k) line->TargetScans[k] = GetBE32(p + 48 + 4 * k);
  for (int k = 0; k < 5; ++k) line->SpaceScans[k] = GetBE32(p + 60 + 4 * k);
}

uint8_t* GDBEphemerisToBinary(GDBSatEphemeris* record, int* length) {
  if (!record) BadArgument("segment");
  // Must run first: it validates everything the writers dereference and fixes the size they write
  // into.
  const int64_t size = ImageSize(record);
  // The length is returned as an int, so a larger image can't be described to the caller.
  if (size > INT_MAX) BadArgument("NumberData");
  std::unique_ptr<uint8_t, HeapFree> image(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size))));
  if (!image) IMPErrMsg(6, IMP_ERROR);
  uint8_t* b = image.get();
  std::memset(b, ' ', static_cast<size_t>(size));
  PutHeader(b, record);
  switch (record->Type) {
    case GDB_ORBIT_ATTITUDE:
      PutAttitude(b, record->OrbitLine->AttitudeSeg);
      break;
    case GDB_ORBIT_RADAR:
      PutRadar(b, record->OrbitLine->RadarSegment);
      break;
    case GDB_ORBIT_AVHRR:
      PutAvhrr(b, static_cast<size_t>(size), record->OrbitLine->AvhrrSegment);
      break;
    default:
      break;
  }
  if (length) *length = static_cast<int>(size);
  return image.release();
}

GDBSatEphemeris* GDBBinaryToEphemeris(int length, const uint8_t* data) {
  // Null data and a length of zero or less both count as an empty image.
  const size_t available = data && length > 0 ? static_cast<size_t>(length) : 0;
  // The fixed fields of every type, zero where the image ends early.
  std::vector<uint8_t> fixed(kFixedPart, 0);
  if (available) std::memcpy(fixed.data(), data, std::min(available, fixed.size()));
  const uint8_t* b = fixed.data();

  EphemerisOwner record(GDBNewZeroed<GDBSatEphemeris>());
  GDBSatEphemeris* r = record.get();
  GetHeader(b, r);
  // The zeroed record would already say GDB_ORBIT_NO_DATA, so -1 marks that no keyword has
  // matched. All eight characters must match, so an image shorter than 3592 bytes ends in the
  // error below.
  r->Type = -1;
  for (int t = GDB_ORBIT_NO_DATA; t <= GDB_ORBIT_AVHRR; ++t)
    if (strncasecmp(reinterpret_cast<const char*>(b + 3584), kTypeKeywords[t], 8) == 0) r->Type = t;
  if (r->Type < 0) {
    char keyword[9];
    GDBGetFieldText(keyword, b + 3584, 8);
    IMPErrChar(11, IMP_ERROR, "Type", keyword);
  }
  if (r->Type == GDB_ORBIT_NO_DATA) return record.release();
  r->OrbitLine = GDBNewZeroed<GDBOrbitLine>();
  if (r->Type == GDB_ORBIT_ATTITUDE) GetAttitude(b, data, available, r);
  if (r->Type == GDB_ORBIT_RADAR) GetRadar(b, data, available, r);
  if (r->Type == GDB_ORBIT_AVHRR) GetAvhrr(b, data, available, r);
  return record.release();
}

GDBSatEphemeris* GDBSatEphemerisDuplicate(const GDBSatEphemeris* record) {
  if (!record) return nullptr;
  EphemerisOwner copy(GDBNewZeroed<GDBSatEphemeris>());
  *copy = *record;
  // The struct copy has just duplicated the source's pointer. It is cleared before anything can
  // fail, or the owner would free data belonging to the source.
  copy->OrbitLine = nullptr;
  const GDBOrbitLine* from = record->OrbitLine;
  if (!from || record->Type < GDB_ORBIT_ATTITUDE || record->Type > GDB_ORBIT_AVHRR) return copy.release();
  GDBOrbitLine* to = copy->OrbitLine = GDBNewZeroed<GDBOrbitLine>();
  // Gives the copy its own line array. The target still points at the source's lines after the
  // struct copy, so it is set to null before allocating; a null source or a count of zero or less
  // leaves it null.
  auto lines = [](const auto* source, int count, auto** target) {
    using Line = std::remove_reference_t<decltype(**target)>;
    *target = nullptr;
    if (!source || count <= 0) return;
    *target = GDBNewZeroed<Line>(static_cast<size_t>(count));
    std::memcpy(*target, source, sizeof(Line) * static_cast<size_t>(count));
  };
  // Only the member that matches Type is copied; any others the source holds stay null in the
  // copy.
  if (record->Type == GDB_ORBIT_ATTITUDE && from->AttitudeSeg) {
    to->AttitudeSeg = GDBNewZeroed<AttSeg>();
    *to->AttitudeSeg = *from->AttitudeSeg;
    lines(from->AttitudeSeg->Line, from->AttitudeSeg->NumberData, &to->AttitudeSeg->Line);
  }
  if (record->Type == GDB_ORBIT_RADAR && from->RadarSegment) {
    to->RadarSegment = GDBNewZeroed<RadarSeg>();
    *to->RadarSegment = *from->RadarSegment;
    lines(from->RadarSegment->Line, from->RadarSegment->NumberData, &to->RadarSegment->Line);
  }
  if (record->Type == GDB_ORBIT_AVHRR && from->AvhrrSegment) {
    to->AvhrrSegment = GDBNewZeroed<AvhrrSeg>();
    *to->AvhrrSegment = *from->AvhrrSegment;
    lines(from->AvhrrSegment->Line, from->AvhrrSegment->AvhNumScanlineRecords, &to->AvhrrSegment->Line);
  }
  return copy.release();
}

void GDBSatEphemerisFree(GDBSatEphemeris* record) {
  if (!record || !record->OrbitLine) return;
  GDBOrbitLine* holder = record->OrbitLine;
  // Line arrays go first, because their addresses are held in the type records freed below. Type
  // isn't consulted: whichever members are set get released.
  if (holder->AttitudeSeg) std::free(holder->AttitudeSeg->Line);
  if (holder->RadarSegment) std::free(holder->RadarSegment->Line);
  if (holder->AvhrrSegment) std::free(holder->AvhrrSegment->Line);
  std::free(holder->AttitudeSeg);
  std::free(holder->RadarSegment);
  std::free(holder->AvhrrSegment);
  std::free(holder);
  // Makes a second call on the same record do nothing.
  record->OrbitLine = nullptr;
}

int GDBSatEphemerisIO(FILE* fp, int mode, int segment, GDBSatEphemeris* record) {
  if (IMPTrap([&] {
        GDBInfo_s* info = GDBHandleInfo(fp, 46);
        if (mode != 0 && mode != 1) IMPErrInt(11, IMP_ERROR, "func", mode, -1);
        if (mode == 1 && !fpTestFlag(fp, FPF_WRITE)) IMPErrChar(46, IMP_ERROR, "fp", fp2name(fp));
        if (!info || !info->SatEphemerisIO) IMPErrChar(338, IMP_ERROR, "GDBSatEphemerisIO", fp2name(fp));
        if (segment < 0) IMPErrInt(11, IMP_ERROR, "segno", segment, -1);
        if (!record) IMPErrChar(11, IMP_ERROR, "segment", fp2name(fp));
        if (mode == 0 && segment == 0) {
          // Replaces only the local segment number, so the caller isn't told which segment was
          // read. Negative numbers were refused above, and a write to segment 0 passes through to
          // the driver unchanged.
          segment = GDBSegNext(fp, GDB_SEG_ORBIT, 0);
          if (segment < 1)
            IMPError(23, IMP_ERROR,
                     NLSLookup("@UnableFindORBsegOn_FLN_:Unable to find an ORB (Orbit) segment on this file.\nFILE = "
                               "`%s'.\n"),
                     fp2name(fp));
        }
        info->SatEphemerisIO(fp, mode, segment, record);
      }))
    return 0;
  return imp_errno;
}
