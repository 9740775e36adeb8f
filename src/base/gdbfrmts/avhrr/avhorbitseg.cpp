// AVHRR orbit records: creating, printing and storing the orbit segment record in 512-byte blocks of an ORBIT
// segment, and the ephemeris record's AVHRR part with its setters from the level-1b, KLM and CEOS headers and lines.
#include "base/gdbfrmts/avhrr/avhorbitseg.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdbfrmts/avhrr/aklmrecords.h"
#include "base/gdbfrmts/avhrr/avhrecords.h"
#include "base/gdbfrmts/avhrr/tkvosrecords.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"

namespace {

// One pointer serves the whole process and is set without a lock. SetFromHeader tests it for null
// before calling it, so a header processed before installation leaves the text at its old content,
// which is empty in a newly created record.
AVHSiderealTimeFunc gSiderealTime = nullptr;

// Six records of 80 bytes take 480 of a block's 512 bytes, so a record does not cross a block
// border and the last 32 bytes stay zero. The eleven header blocks are counted from 0, so scan
// lines start at block 11.
enum { kRecordSize = 80, kBlockSize = 512, kPerBlock = 6, kHeaderBlocks = 11 };

using Text17 = char (AVHOrbitSegmentRecord::*)[17];
// The order is the stored order: entry k lies at byte 16 * k of block 3, longitude before
// latitude. AVHPrintOrbitSegmentRecord pairs its names with the same indexes, so a reordering
// would change the file layout and mislabel the printout.
const Text17 kCorners[10] = {&AVHOrbitSegmentRecord::szSceneCentreLon, &AVHOrbitSegmentRecord::szSceneCentreLat,
                             &AVHOrbitSegmentRecord::szUpperLeftLon,   &AVHOrbitSegmentRecord::szUpperLeftLat,
                             &AVHOrbitSegmentRecord::szUpperRightLon,  &AVHOrbitSegmentRecord::szUpperRightLat,
                             &AVHOrbitSegmentRecord::szLowerRightLon,  &AVHOrbitSegmentRecord::szLowerRightLat,
                             &AVHOrbitSegmentRecord::szLowerLeftLon,   &AVHOrbitSegmentRecord::szLowerLeftLat};
const Text17 kLayout[5] = {&AVHOrbitSegmentRecord::szImageRecLen, &AVHOrbitSegmentRecord::szNumImageLines,
                           &AVHOrbitSegmentRecord::szNumBytesPerPixel, &AVHOrbitSegmentRecord::szNumPrefixBytes,
                           &AVHOrbitSegmentRecord::szNumSuffixBytes};
// Byte offsets in block 4, paired by index with kLayout. They are not evenly spaced: the 16 bytes
// from 48 to 63 belong to no field here, which is why the offset cannot be computed as 16 * k.
const int kLayoutAt[5] = {0, 16, 32, 64, 80};
// Stored in this order as 16-character numbers in block 10. The writer, the reader and the
// printout's name table share the indexes.
int32_t AVHOrbitSegmentRecord::*const kCounts[5] = {
    &AVHOrbitSegmentRecord::nRecordSize, &AVHOrbitSegmentRecord::nBlockSize,
    &AVHOrbitSegmentRecord::nNumRecordsPerBlock, &AVHOrbitSegmentRecord::nNumBlocks,
    &AVHOrbitSegmentRecord::nNumScanlineRecords};

// Rounds up, so a partly filled block counts in full: 6 lines give 11 / 6 = 1 block, 7 lines give
// 12 / 6 = 2, and 0 lines give 0.
int Blocks(int lines) { return (lines + kPerBlock - 1) / kPerBlock; }

// Text into a field of the block image, without a terminator when it fills
// the field.
void PutText(uint8_t* at, const char* text, size_t width) { std::memcpy(at, text, strnlen(text, width)); }
// The number is right-aligned in exactly 16 characters, as a 32-bit value needs 11 at most. 42
// becomes fourteen blanks and "42"; the terminator stays behind in t and does not touch the next
// field.
void PutNumber(uint8_t* at, int value) {
  char t[32];
  std::snprintf(t, sizeof t, "%16d", value);
  std::memcpy(at, t, 16);
}
// The field must have width + 1 bytes, which is why the record's text arrays are one longer than
// their stored widths. Zero bytes in the stored text simply end the string earlier.
void GetText(char* field, const uint8_t* at, size_t width) {
  std::memcpy(field, at, width);
  field[width] = '\0';
}
// The copy supplies the terminator that the stored field lacks; without it atoi could run on into
// the digits of the next field. Leading blanks are skipped, and a blank or zero-filled field gives
// 0.
int GetNumber(const uint8_t* at) {
  char t[17];
  GetText(t, at, 16);
  return std::atoi(t);
}

// Builds the complete segment in memory, header and scan lines, for OrbitIO to write in one call.
// ReadImage is its counterpart and uses the same offsets, so a layout change must be made in both.
std::vector<uint8_t> SegmentImage(const AVHOrbitSegmentRecord& r) {
  const int perBlock = r.nNumRecordsPerBlock > 0 ? r.nNumRecordsPerBlock : kPerBlock;
  // Rounded up like Blocks, but with the record's own count per block: 13 lines at 6 per block
  // need 3 data blocks, making an image of 14 blocks or 7168 bytes.
  const int dataBlocks = r.nNumScanlineRecords > 0 ? (r.nNumScanlineRecords + perBlock - 1) / perBlock : 0;
  // The zero fill matters: PutText writes no padding, so the rest of a short field and the gaps
  // between fields keep these zeros and end the text on reading.
  std::vector<uint8_t> image(size_t(kHeaderBlocks + dataBlocks) * kBlockSize, 0);
  uint8_t* b = image.data();
  std::memcpy(b, "ORBIT   ", 8);
  PutText(b + 8, r.szSatelliteDesc, 32);
  PutText(b + 40, r.szSceneID, 32);
  uint8_t* b2 = b + kBlockSize;
  PutText(b2, r.szSatelliteSensor, 16);
  PutText(b2 + 22, r.szSatelliteSensorNum, 2);
  PutText(b2 + 44, r.szImageDate, 22);
  // This byte directly follows the 22-byte date field that starts at 44. ReadImage does not take
  // it back into the record.
  b2[66] = 'N';
  for (int k = 0; k < 10; ++k) PutText(b + 3 * kBlockSize + 16 * k, r.*kCorners[k], 16);
  for (int k = 0; k < 5; ++k) PutText(b + 4 * kBlockSize + kLayoutAt[k], r.*kLayout[k], 16);
  char type[9];
  // Unlike the PutText fields, this one is padded with blanks to eight characters, so a short type
  // comes back from ReadImage with trailing blanks.
  std::snprintf(type, sizeof type, "%-8s", r.szOrbitSegmentType);
  std::memcpy(b + 7 * kBlockSize, type, 8);
  uint8_t* b9 = b + 8 * kBlockSize;
  PutText(b9, r.szImageFormat, 16);
  PutNumber(b9 + 16, r.nImageXSize);
  PutNumber(b9 + 32, r.nImageYSize);
  // The two flags are stored as words, not numbers. ReadImage recognises them by their first
  // letters, so the spelling here and the comparisons there must agree.
  PutText(b9 + 48, r.bIsAscending ? "ASCENDING" : "DESCENDING", 16);
  PutText(b9 + 64, r.bIsImageRotated ? "ROTATED" : "NOT ROTATED", 16);
  // From byte 80 the block has room for (512 - 80) / 16 = 27 such fields; a larger
  // GDB_AVHRR_TEXT_FIELDS would run into the next block.
  for (int k = 0; k < GDB_AVHRR_TEXT_FIELDS; ++k) PutText(b9 + 80 + 16 * k, r.szOrbit[k], 16);
  for (int k = 0; k < 5; ++k) PutNumber(b + 10 * kBlockSize + 16 * k, r.*kCounts[k]);
  for (int i = 0; r.pasScanlineRecords && i < r.nNumScanlineRecords; ++i)
    GDBPutAvhrrLine(b + (kHeaderBlocks + i / perBlock) * kBlockSize + kRecordSize * (i % perBlock),
                    r.pasScanlineRecords[i]);
  return image;
}

// The image must hold at least the eleven header blocks, since their fields are read without a
// size check; OrbitIO pads a shorter segment for this reason.
void ReadImage(const std::vector<uint8_t>& image, AVHOrbitSegmentRecord* r) {
  const uint8_t* b = image.data();
  GetText(r->szSatelliteDesc, b + 8, 32);
  GetText(r->szSceneID, b + 40, 32);
  GetText(r->szSatelliteSensor, b + kBlockSize, 16);
  GetText(r->szSatelliteSensorNum, b + kBlockSize + 22, 2);
  GetText(r->szImageDate, b + kBlockSize + 44, 22);
  for (int k = 0; k < 10; ++k) GetText(r->*kCorners[k], b + 3 * kBlockSize + 16 * k, 16);
  for (int k = 0; k < 5; ++k) GetText(r->*kLayout[k], b + 4 * kBlockSize + kLayoutAt[k], 16);
  GetText(r->szOrbitSegmentType, b + 7 * kBlockSize, 8);
  const uint8_t* b9 = b + 8 * kBlockSize;
  GetText(r->szImageFormat, b9, 16);
  r->nImageXSize = GetNumber(b9 + 16);
  r->nImageYSize = GetNumber(b9 + 32);
  // Nine letters are compared from the start of the field, so "DESCENDING" already differs at its
  // first letter. In the same way "NOT ROTATED" fails the seven-letter test for "ROTATED".
  r->bIsAscending = strncasecmp(reinterpret_cast<const char*>(b9 + 48), "ASCENDING", 9) == 0;
  r->bIsImageRotated = strncasecmp(reinterpret_cast<const char*>(b9 + 64), "ROTATED", 7) == 0;
  for (int k = 0; k < GDB_AVHRR_TEXT_FIELDS; ++k) GetText(r->szOrbit[k], b9 + 80 + 16 * k, 16);
  for (int k = 0; k < 5; ++k) r->*kCounts[k] = GetNumber(b + 10 * kBlockSize + 16 * k);
  const int n = r->nNumScanlineRecords, perBlock = r->nNumRecordsPerBlock;
  // Without scan lines the record keeps the array it came with, while its count now says there are
  // none.
  if (n <= 0) return;
  // The counts come from the file: the records must lie in the segment.
  if (perBlock < 1 || perBlock > kBlockSize / kRecordSize ||
      int64_t(kHeaderBlocks + (n + perBlock - 1) / perBlock) * kBlockSize > int64_t(image.size()))
    IMPErrInt(11, IMP_ERROR, "nNumScanlineRecords", n, -1);
  // The old array is released only once the counts have passed the check. The pointer must
  // therefore be null or come from calloc, as AVHCreateOrbitSegmentRecord leaves it, and pointers
  // to earlier lines become invalid here.
  std::free(r->pasScanlineRecords);
  r->pasScanlineRecords = static_cast<AVHOrbitSegmentScanlineRecord*>(std::calloc(size_t(n), kRecordSize));
  for (int i = 0; i < n; ++i)
    GDBGetAvhrrLine(b + (kHeaderBlocks + i / perBlock) * kBlockSize + kRecordSize * (i % perBlock),
                    &r->pasScanlineRecords[i]);
}

// The start values describe no ORBIT segment, so if the query leaves them untouched the answer is
// false. Only states 'A' and 'L' are accepted, together with the ORBIT type.
bool IsOrbit(FILE* fp, int segment) {
  char state = 'E';
  int type = 0;
  IDBSegInfo(fp, segment, &state, &type, nullptr, nullptr, nullptr);
  return (state == 'A' || state == 'L') && type == GDB_SEG_ORBIT;
}

// Arguments are checked before a segment is read, created or written. The errors raised here end
// in the trap that AVHOrbitSegmentIO sets up, so this function must be called from within it.
void OrbitIO(FILE* fp, int func, int segment, AVHOrbitSegmentRecord* r) {
  if (!IMPHandleValid(fp) || fp2type(fp) != IDB_FORMAT) IMPErrChar(46, IMP_ERROR, "fp", fp ? fp2name(fp) : "");
  if (func != 0 && func != 1) IMPErrInt(11, IMP_ERROR, "nFunc", func, -1);
  // Only writing asks for access value 1; reading goes on with other access values.
  if (func == 1 && idbRecord(fp, 46, "fp")->access != 1) IMPErrChar(46, IMP_ERROR, "fp", fp2name(fp));
  if (segment < 0) IMPErrInt(11, IMP_ERROR, "nSegNum", segment, -1);
  if (!r) IMPErrChar(11, IMP_ERROR, "record", "");
  if (func == 0) {
    if (segment == 0) {
      // The search starts from 0 and so finds the first ORBIT segment; a result below 1 means that
      // the file has none.
      segment = GDBSegNext(fp, GDB_SEG_ORBIT, 0);
      if (segment < 1) IMPErrInt(20, IMP_ERROR, "nSegNum", 0, -1);
    } else if (!IsOrbit(fp, segment)) {
      IMPErrInt(20, IMP_ERROR, "nOrbSegNum", segment, -1);
    }
    // The length is counted in whole 512-byte blocks. A segment of 5 blocks still gets an image of
    // 11, of which 5 are read and the rest stay zero, so ReadImage finds empty fields instead of
    // leaving the buffer.
    const int size = int(IDBGetBinaryLength(fp, segment) / kBlockSize);
    std::vector<uint8_t> image(size_t(std::max<int>(size, kHeaderBlocks)) * kBlockSize, 0);
    IDBSegIO(fp, segment, 1, std::min<int>(size, int(image.size() / kBlockSize)), image.data(), 0);
    ReadImage(image, r);
    return;
  }
  if (segment == 0) {
    // The segment's size comes from nNumBlocks, whereas the size of the written image comes from
    // the scan-line count. AVHCreateOrbitSegmentRecord sets them to match; a caller that changes
    // one must keep the other in step.
    segment = IDBSegCreate(fp, "ORBIT", "AVHRR Orbit Segment", GDB_SEG_ORBIT, r->nNumBlocks + kHeaderBlocks);
    if (segment < 1) IMPErrInt(23, IMP_ERROR, "nSegNum", 0, -1);
  } else if (!IsOrbit(fp, segment)) {
    IMPErrInt(20, IMP_ERROR, "nOrbSegNum", segment, -1);
  }
  std::vector<uint8_t> image = SegmentImage(*r);
  // The last argument tells the direction: 1 writes here, 0 reads above. Writing starts at block 1
  // of the segment, and the whole image replaces what those blocks held.
  IDBSegIO(fp, segment, 1, int(image.size() / kBlockSize), image.data(), 1);
}

// Answers null when the record, its orbit line or the AVHRR part is absent, so callers test one
// pointer in place of three.
AvhrrSeg* Part(AVHEphemerisSegRecord* r) {
  return r && r->OrbitLine && r->OrbitLine->AvhrrSegment ? r->OrbitLine->AvhrrSegment : nullptr;
}

// The attribute makes the compiler check the arguments from the fourth on against the format in
// the third. It stands on a separate declaration because GCC does not take it in this place on a
// definition.
void SetField(AvhrrSeg* a, int field, const char* format, ...) __attribute__((format(printf, 3, 4)));
void SetField(AvhrrSeg* a, int field, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  // The size limit cuts a text that is too long and still terminates it, so a field cannot spill
  // into its neighbour.
  std::vsnprintf(a->AvhText[field], sizeof a->AvhText[field], format, ap);
  va_end(ap);
}

// These are indexes into AvhText and must follow the label order used for the stored fields. The
// first few are not listed in ascending order, so their explicit values count; those without a
// value continue from the one before, for example kJulianDayAscendNode is 9.
enum {
  kOrbitNumber = 0,
  kEpochYearAndDay = 2,
  kEpochTimeWithinDay = 3,
  kAscendDescendNodeFlag = 1,
  kTimeDiffStationSatelliteMsec = 4,
  kActualSensorScanRate,
  kIdentOfOrbitInfoSource,
  kInternationalDesignator,
  kOrbitNumAtEpoch,
  kJulianDayAscendNode,
  kEpochYear = 10,
  kEpochMonth,
  kEpochDay,
  kEpochHour,
  kEpochMinute,
  kEpochSecond,
  kPointOfAries,
  kAnomalisticPeriod,
  kNodalPeriod,
  kEccentricity = 19,
  kArgumentOfPerigee,
  kRAAN,
  kInclination,
  kMeanAnomaly,
  kSemiMajorAxis
};

// Meant for two-digit years, with the turn at 70: 69 becomes 2069, 70 becomes 1970 and 98 becomes
// 1998.
int FourDigits(int year) { return year < 70 ? 2000 + year : 1900 + year; }

// The satellite, sensor number and start date of the general part; the
// four-digit start year.
int SetScene(const AVHDataSetHeader* h, AVHEphemerisSegRecord* r) {
  AVHstrncpy(r->SatelliteDesc, h->SatelliteName, 32);
  std::strcpy(r->SensorNumber, "1");
  // A start year of 100 or more is taken as complete and kept unchanged.
  const int startYear = h->StartYear < 100 ? FourDigits(h->StartYear) : h->StartYear;
  int month = 0, day = 0;
  AVHConvertDayOfYearToDate(startYear, h->StartDay, &month, &day);
  // The remainder limits the year to four digits. Year 1998 with day 64 gives "1998/03/05".
  std::snprintf(r->DateImageTaken, sizeof r->DateImageTaken, "%4d/%02d/%02d", startYear % 10000, month, day);
  return startYear;
}

// The common path of the level-1b and KLM setters. Without an AVHRR part nothing is written, not
// even the general fields; a null geometry only sets record length and prefix to 0.
void SetFromHeader(const AVHDataSetHeader* h, const AVHRecordGeometry* g, bool klm, AVHEphemerisSegRecord* r) {
  AvhrrSeg* a = Part(r);
  if (!a) return;
  const int startYear = SetScene(h, r);
  std::strcpy(r->SatelliteSensor, "AVHRR");
  int month = 0, day = 0;
  r->NumberBytePerPixel = 2;
  r->ImageRecordLength = g ? g->recordSize : 0;
  r->NumberPrefixData = g ? g->imageDataOffset : 0;
  r->Type = GDB_ORBIT_AVHRR;
  // At most eight characters are read, so the source needs no terminator when it fills them.
  SetField(a, kOrbitNumber, "%.8s", h->OrbitProcBlock);
  // A level-1b epoch year of 100 or more is taken for a misread one: the
  // start year stands in for it.
  const int year = klm || h->EpochYear < 100 ? FourDigits(h->EpochYear) : startYear;
  const int ms = h->EpochMilli;
  // Year and day of year are joined into seven digits: 1998 and day 64 give "1998064".
  SetField(a, kEpochYearAndDay, "%4d%03d", year % 10000, h->EpochDay % 1000);
  if (klm)
    SetField(a, kEpochTimeWithinDay, "%016d", ms);
  else
    SetField(a, kEpochTimeWithinDay, "%d", ms);
  SetField(a, kEpochYear, "%d", year);
  AVHConvertDayOfYearToDate(year, h->EpochDay, &month, &day);
  SetField(a, kEpochMonth, "%02d", month);
  SetField(a, kEpochDay, "%02d", day);
  // The time of day is split by integer division. 45296789 ms gives 12 hours, 754 - 720 = 34
  // minutes and a remainder of 56789, so the seconds field holds thousandths of a second:
  // 12:34:56.789.
  const int hours = ms / 3600000;
  SetField(a, kEpochHour, "%02d", hours);
  SetField(a, kEpochMinute, "%02d", ms / 60000 - 60 * hours);
  SetField(a, kEpochSecond, "%05d", ms % 60000);
  // The hook gets the day with the time of day as its fraction, so noon of day 64 is passed as
  // 64.5. The result is kept to four decimals without a decimal point: 123.45678 becomes
  // "1234567".
  if (gSiderealTime)
    SetField(a, kPointOfAries, "%07d", int(std::trunc(gSiderealTime(year, h->EpochDay + ms / 86400000.0) * 10000)));
  // The orbital elements are stored as scaled whole numbers, cut rather than rounded and padded to
  // eight digits. An eccentricity of 0.0012345678 becomes "00123456"; an angle of 98.654321,
  // scaled by 1e5, becomes "09865432"; the semi-major axis keeps three decimals.
  SetField(a, kEccentricity, "%08d", int(std::trunc(h->Eccentricity * 1e8)));
  SetField(a, kArgumentOfPerigee, "%08d", int(std::trunc(h->ArgOfPerigee * 1e5)));
  SetField(a, kRAAN, "%08d", int(std::trunc(h->RAAN * 1e5)));
  SetField(a, kInclination, "%08d", int(std::trunc(h->Inclination * 1e5)));
  SetField(a, kMeanAnomaly, "%08d", int(std::trunc(h->MeanAnomaly * 1e5)));
  SetField(a, kSemiMajorAxis, "%08d", int(std::trunc(h->SemiMajorAxis * 1000)));
}

// Adds ten words that lie step apart, for samples interleaved by channel. First 23 with step 3
// takes words 23, 26 and so on up to 50.
int Sum(const int32_t* w, int first, int step) {
  int s = 0;
  for (int k = 0; k < 10; ++k) s += w[first + step * k];
  return s;
}

int Word(const uint8_t* p) { return p[0] << 8 | p[1]; }

// Ten big-endian 16-bit samples from p, summed.
int SumOfTen(const uint8_t* p) {
  int sum = 0;
  for (int k = 0; k < 10; ++k) sum += Word(p + 2 * k);
  return sum;
}

}  // namespace

// Passing null removes the function again, after which the point of Aries is no longer set.
void AVHSetSiderealTimeHook(AVHSiderealTimeFunc function) { gSiderealTime = function; }

// The record starts zero-filled. With lines of 0 or less the array stays null and the counts 0,
// which is enough for reading, since AVHOrbitSegmentIO allocates the array from the stored count.
// The caller releases the record with AVHDestroyOrbitSegmentRecord.
AVHOrbitSegmentRecord* AVHCreateOrbitSegmentRecord(int lines) {
  auto* r = static_cast<AVHOrbitSegmentRecord*>(std::calloc(1, sizeof(AVHOrbitSegmentRecord)));
  if (lines > 0) {
    // Memory is taken at 80 bytes a line but indexed by the struct's own size, so GDBAvhrrLine
    // must not grow beyond kRecordSize.
    r->pasScanlineRecords = static_cast<AVHOrbitSegmentScanlineRecord*>(std::calloc(size_t(lines), kRecordSize));
    r->nNumScanlineRecords = lines;
    r->nRecordSize = kRecordSize;
    r->nBlockSize = kBlockSize;
    r->nNumRecordsPerBlock = kPerBlock;
    r->nNumBlocks = Blocks(lines);
  }
  return r;
}

// Null is accepted. The array goes first because its pointer is inside the record.
void AVHDestroyOrbitSegmentRecord(AVHOrbitSegmentRecord* record) {
  if (!record) return;
  std::free(record->pasScanlineRecords);
  std::free(record);
}

// The index is not checked and must lie below nNumScanlineRecords. The pointer still belongs to
// the record and is lost when the record is destroyed or read anew.
AVHOrbitSegmentScanlineRecord* AVHGetOrbitSegmentScanlineRecord(AVHOrbitSegmentRecord* record, int i) {
  return record->pasScanlineRecords + i;
}

int AVHPrintOrbitSegmentRecord(const AVHOrbitSegmentRecord* r, int withLines) {
  DKPrintf("\nAVHOrbitSegmentRecord - Header Contents\n");
  DKPrintf("%s\n", std::string(39, '-').c_str());
  DKPrintf("szImageFormat=%s\n", r->szImageFormat);
  DKPrintf("nImageXSize=%d\n", r->nImageXSize);
  DKPrintf("nImageYSize=%d\n", r->nImageYSize);
  DKPrintf("bIsAscending=%d\n", r->bIsAscending);
  DKPrintf("bIsImageRotated=%d\n", r->bIsImageRotated);
  DKPrintf("szSatelliteDesc=%s\n", r->szSatelliteDesc);
  DKPrintf("szSceneID=%s\n", r->szSceneID);
  DKPrintf("szSatelliteSensor=%s\n", r->szSatelliteSensor);
  DKPrintf("szSatelliteSensorNum=%s\n", r->szSatelliteSensorNum);
  DKPrintf("szImageDate=%s\n", r->szImageDate);
  // The names follow the order of kCorners, kLayout and kCounts, and are matched to them by index
  // alone.
  static const char* const kCornerNames[10] = {
      "szSceneCentreLon", "szSceneCentreLat", "szUpperLeftLon",  "szUpperLeftLat", "szUpperRightLon",
      "szUpperRightLat",  "szLowerRightLon",  "szLowerRightLat", "szLowerLeftLon", "szLowerLeftLat"};
  static const char* const kLayoutNames[5] = {"szImageRecLen", "szNumImageLines", "szNumBytesPerPixel",
                                              "szNumPrefixBytes", "szNumSuffixBytes"};
  static const char* const kCountNames[5] = {"nRecordSize", "nBlockSize", "nNumRecordsPerBlock", "nNumBlocks",
                                             "nNumScanlineRecords"};
  for (int k = 0; k < 10; ++k) DKPrintf("%s=%s\n", kCornerNames[k], r->*kCorners[k]);
  for (int k = 0; k < 5; ++k) DKPrintf("%s=%s\n", kLayoutNames[k], r->*kLayout[k]);
  DKPrintf("szOrbitSegmentType=%s\n", r->szOrbitSegmentType);
  // The stored labels without their "Avh" prefix, in the record's "sz" form.
  for (int k = 0; k < GDB_AVHRR_TEXT_FIELDS; ++k) DKPrintf("sz%s=%s\n", GDBAvhrrTextLabels[k] + 3, r->szOrbit[k]);
  for (int k = 0; k < 5; ++k) DKPrintf("%s=%d\n", kCountNames[k], r->*kCounts[k]);
  if (!withLines) return 0;
  DKPrintf("\nAVHOrbitSegmentScanlineRecords\n");
  DKPrintf("%s\n", std::string(30, '-').c_str());
  for (int i = 0; r->pasScanlineRecords && i < r->nNumScanlineRecords; ++i) {
    const AVHOrbitSegmentScanlineRecord& s = r->pasScanlineRecords[i];
    DKPrintf("%4d: %d %d | %3d %3d %3d | %d %d %d | %d %d %d %d %d\n", i, s.ScanLineNum, s.StartScanTimeGMTMsec,
             s.PRT[0], s.PRT[1], s.PRT[2], s.TargetScans[0], s.TargetScans[1], s.TargetScans[2], s.SpaceScans[0],
             s.SpaceScans[1], s.SpaceScans[2], s.SpaceScans[3], s.SpaceScans[4]);
  }
  return r->nNumScanlineRecords;
}

int AVHOrbitSegmentIO(FILE* fp, int func, int segment, AVHOrbitSegmentRecord* record) {
  // The trap turns an error raised anywhere inside OrbitIO into -1, so the caller sees a return
  // value instead of the error.
  return IMPTrapHere([&] { OrbitIO(fp, func, segment, record); }) ? 0 : -1;
}

// Builds the chain of record, orbit line and AVHRR part that Part walks, all zero-filled. The line
// array and its counts are set only for a positive number of lines.
AVHEphemerisSegRecord* AVHCreateEphemerisSegRecord(int lines) {
  auto* r = static_cast<AVHEphemerisSegRecord*>(std::calloc(1, sizeof(AVHEphemerisSegRecord)));
  r->OrbitLine = static_cast<GDBOrbitLine*>(std::calloc(1, sizeof(GDBOrbitLine)));
  AvhrrSeg* a = static_cast<AvhrrSeg*>(std::calloc(1, sizeof(AvhrrSeg)));
  r->OrbitLine->AvhrrSegment = a;
  if (lines > 0) {
    a->Line = static_cast<GDBAvhrrLine*>(std::calloc(size_t(lines), sizeof(GDBAvhrrLine)));
    a->AvhNumScanlineRecords = lines;
    a->AvhRecordSize = kRecordSize;
    a->AvhBlockSize = kBlockSize;
    a->AvhNumRecordsPerBlock = kPerBlock;
    a->AvhNumBlocks = Blocks(lines);
  }
  return r;
}

// The record itself is freed last, because GDBSatEphemerisFree still has to work on it.
void AVHDestroyEphemerisSegRecord(AVHEphemerisSegRecord* record) {
  if (!record) return;
  GDBSatEphemerisFree(record);
  std::free(record);
}

// Needs a record with an AVHRR part and an index within its lines: neither is tested here, unlike
// in the setters, which return quietly. The update functions below depend on the same conditions.
AVHOrbitSegmentScanlineRecord* AVHGetEphemerisSegLine(AVHEphemerisSegRecord* record, int i) {
  return Part(record)->Line + i;
}

int AVHGetNumEphemerisSegLines(const AVHEphemerisSegRecord* record) {
  // The cast only lets Part accept the pointer; nothing is changed through it.
  const AvhrrSeg* a = Part(const_cast<AVHEphemerisSegRecord*>(record));
  return a ? a->AvhNumScanlineRecords : 0;
}

void AVHSetGeneralOrbitSegmentRecord(const char* formatName, int pixels, int lines, int ascendCode, int rotated,
                                     AVHEphemerisSegRecord* r) {
  AvhrrSeg* a = Part(r);
  if (!a) return;
  AVHstrncpy(a->AvhImageFormat, formatName ? formatName : "", 49);
  a->AvhImageXSize = pixels;
  a->AvhImageYSize = lines;
  // Code 1 alone means descending; other values count as ascending.
  a->AvhIsAscending = ascendCode != 1;
  a->AvhIsImageRotated = rotated;
  // The corners are the outer edges in pixel coordinates, not the centres of the last pixels. An
  // image of 2048 by 1000 has its lower right corner at (2048, 1000).
  r->XUL = 0, r->YUL = 0, r->XUR = pixels, r->YUR = 0;
  r->XLR = pixels, r->YLR = lines, r->XLL = 0, r->YLL = lines;
}

void AVHSetLevel1bOrbitSegmentRecord(const AVHDataSetHeader* header, const AVHRecordGeometry* geometry,
                                     AVHEphemerisSegRecord* record) {
  SetFromHeader(header, geometry, false, record);
}

void AVHSetKLMOrbitSegmentRecord(const AVHDataSetHeader* header, const AVHRecordGeometry* geometry,
                                 const AKLMArsHeader*, AVHEphemerisSegRecord* record) {
  SetFromHeader(header, geometry, true, record);
}

// Of the telemetry words, 17 to 19 are the PRT counts, 22 to 51 ten groups of three target samples
// and 52 to 101 ten groups of five space samples. The stored values are sums of ten, not averages,
// so a reader has to divide.
AVHOrbitSegmentScanlineRecord* AVHUpdateLevel1bOrbitSegmentRecord(int i, const AVHDataRecord* data,
                                                                  const int32_t* words, AVHEphemerisSegRecord* record) {
  AVHOrbitSegmentScanlineRecord* s = AVHGetEphemerisSegLine(record, i);
  s->ScanLineNum = data->ScanLine;
  s->StartScanTimeGMTMsec = data->Milli;
  // Only the first four quality bytes come from this format; the KLM version also fills the next
  // four.
  std::memcpy(s->Quality, &data->Quality, 4);
  for (int k = 0; k < 3; ++k) s->PRT[k] = words[17 + k];
  for (int c = 0; c < 3; ++c) s->TargetScans[c] = Sum(words, 22 + c, 3);
  for (int c = 0; c < 5; ++c) s->SpaceScans[c] = Sum(words, 52 + c, 5);
  return s;
}

AVHOrbitSegmentScanlineRecord* AVHUpdateKLMOrbitSegmentRecord(int i, const AKLMDataRecord* data, const uint8_t* raw,
                                                              AVHEphemerisSegRecord* record) {
  AVHOrbitSegmentScanlineRecord* s = AVHGetEphemerisSegLine(record, i);
  s->ScanLineNum = data->ScanLineNumber;
  s->StartScanTimeGMTMsec = int32_t(data->UTCTimeOfDayMsec);
  std::memcpy(s->Quality, &data->QualityIndicatorBitField, 4);
  std::memcpy(s->Quality + 4, &data->ScanLineQualityFlags, 4);
  // The raw record is read up to byte 1247, so it must have at least 1248 bytes. The samples are
  // big-endian and are put together byte by byte, which works on any host.
  for (int k = 0; k < 3; ++k) s->PRT[k] = Word(raw + 1078 + 2 * k);
  for (int c = 0; c < 3; ++c) {
    int sum = 0;
    // The samples are interleaved by channel: for c = 2 the first is at byte 1088 + 4 = 1092 and
    // the next 6 bytes on. The thirty samples end at byte 1147, just before the space samples at
    // 1148.
    for (int k = 0; k < 10; ++k) sum += Word(raw + 1088 + 2 * (3 * k + c));
    s->TargetScans[c] = sum;
  }
  for (int c = 0; c < 5; ++c) {
    int sum = 0;
    for (int k = 0; k < 10; ++k) sum += Word(raw + 1148 + 2 * (5 * k + c));
    s->SpaceScans[c] = sum;
  }
  return s;
}

void AVHSetCEOSOrbitSegmentRecord(const AVHDataSetHeader* header, const TKVOSVolumeDirectory* volume,
                                  const TKVOSLeaderFile* leader, const TKVOSImageFileDescriptorSegment* image,
                                  AVHEphemerisSegRecord* r) {
  AvhrrSeg* a = Part(r);
  if (!a) return;
  // This supplies the satellite name, sensor number and date from the common header; the scene and
  // sensor names then come from the CEOS records, whose pointers must not be null.
  SetScene(header, r);
  AVHstrncpy(r->SceneID, volume->TextRecord.SceneIdent, 32);
  AVHstrncpy(r->SatelliteSensor, leader->HeaderRecord.SensorIdent, 16);
  // Field k is a latitude and k + 1 its longitude, with the next point four fields on: upper left
  // at 1, upper right at 5, centre at 9, lower left at 13 and lower right at 17.
  auto field = [leader](int k) { return TKVOSLatLongDegrees(&leader->MapProjectionRecord, k); };
  r->LatUL = field(1), r->LongUL = field(2);
  r->LatUR = field(5), r->LongUR = field(6);
  r->LatCentreDeg = field(9), r->LongCentreDeg = field(10);
  r->LatLL = field(13), r->LongLL = field(14);
  r->LatLR = field(17), r->LongLR = field(18);
  r->ImageRecordLength = std::atoi(image->ImageRecLen);
  r->NumberImageLine = std::atoi(image->NumLinesPerImage);
  r->NumberPrefixData = std::atoi(image->NumBytesPrefixDataPerRec);
  r->NumberSuffixData = std::atoi(image->NumBytesSuffixDataPerRec);
  // The descriptor gives bits, the record wants whole bytes: 16 bits become 2.
  r->NumberBytePerPixel = std::atoi(image->NumBitsPerPixel) / 8;
  r->Type = GDB_ORBIT_AVHRR;
  SetField(a, kOrbitNumber, "%.16s", leader->HeaderRecord.OrbitNum);
  const TKVOSEphemerisRecord& e = leader->EphemerisRecord;
  // These texts are taken over as they stand, without the scaling that SetFromHeader applies. The
  // epoch year is left out because it is widened to four digits below.
  const std::pair<int, const char*> copied[] = {{kAscendDescendNodeFlag, e.AscendDescendNodeFlag},
                                                {kEpochYearAndDay, e.EpochYearAndDay},
                                                {kEpochTimeWithinDay, e.EpochTimeWithinDay},
                                                {kTimeDiffStationSatelliteMsec, e.TimeDiffStationSatelliteMsec},
                                                {kActualSensorScanRate, e.ActualSensorScanRate},
                                                {kIdentOfOrbitInfoSource, e.IdentOfOrbitInfoSource},
                                                {kInternationalDesignator, e.InternationalDesignator},
                                                {kOrbitNumAtEpoch, e.OrbitNumAtEpoch},
                                                {kJulianDayAscendNode, e.JulianDayAscendNode},
                                                {kEpochMonth, e.EpochMonth},
                                                {kEpochDay, e.EpochDay},
                                                {kEpochHour, e.EpochHour},
                                                {kEpochMinute, e.EpochMinute},
                                                {kEpochSecond, e.EpochSecond},
                                                {kPointOfAries, e.PointOfAriesDegrees},
                                                {kAnomalisticPeriod, e.AnomalisticPeriod},
                                                {kNodalPeriod, e.NodalPeriod},
                                                {kEccentricity, e.Eccentricity2},
                                                {kArgumentOfPerigee, e.ArgumentOfPerigee},
                                                {kRAAN, e.RAAN},
                                                {kInclination, e.Inclination},
                                                {kMeanAnomaly, e.MeanAnomaly},
                                                {kSemiMajorAxis, e.SemiMajorAxis}};
  for (const auto& [k, text] : copied) SetField(a, k, "%.16s", text);
  int year = std::atoi(e.EpochYear);
  // The same turn at 70 as in FourDigits, but years of 100 or more pass unchanged: "98" gives
  // 1998, "05" gives 2005 and "1998" stays. A blank year reads as 0 and becomes 2000.
  if (year < 100) year += year > 69 ? 1900 : 2000;
  SetField(a, kEpochYear, "%d", year);
}

void AVHSetCEOSScanlineRecord(const TKVOSImageDataRecord* data, AVHOrbitSegmentScanlineRecord* s) {
  s->ScanLineNum = data->Value12;
  s->StartScanTimeGMTMsec = data->ScanLineMilli;
  // Quality words and time code as the record holds them.
  std::memcpy(s->Quality, data->Block20516, sizeof s->Quality);
  // The size of the destination decides how many bytes are copied, so each source must hold at
  // least that many.
  std::memcpy(s->Words, data->Words20526, sizeof s->Words);
  std::memcpy(s->Field28, data->TimeCode, sizeof s->Field28);
  std::memcpy(s->Field32, data->TimeCode + 4, sizeof s->Field32);
  // The PRT counts are bytes 20666 to 20671 of the record, the blackbody
  // samples of channels 3 to 5 run from 20722 and the space samples of
  // channels 1 to 5 from 20552, ten of each.
  for (int k = 0; k < 3; ++k) s->PRT[k] = Word(data->Blocks20652[1] + 4 + 2 * k);
  // Here the ten samples of a channel lie together, 20 bytes per channel, instead of being
  // interleaved as in the level-1b and KLM records. Channel 5, with c = 2, therefore starts at
  // byte 80 of the block.
  for (int c = 0; c < 3; ++c) s->TargetScans[c] = SumOfTen(data->Block20682 + 40 + 20 * c);
  for (int c = 0; c < 5; ++c) s->SpaceScans[c] = SumOfTen(data->Block20552 + 20 * c);
}

AVHOrbitSegmentScanlineRecord* AVHUpdateCEOSOrbitSegmentRecord(int i, const TKVOSImageDataRecord* data,
                                                               AVHEphemerisSegRecord* record) {
  AVHOrbitSegmentScanlineRecord* s = AVHGetEphemerisSegLine(record, i);
  // The filling is a separate function so that a line outside an ephemeris record can be filled in
  // the same way.
  AVHSetCEOSScanlineRecord(data, s);
  return s;
}
