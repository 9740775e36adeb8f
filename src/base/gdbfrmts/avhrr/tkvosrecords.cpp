// CEOS records of AVHRR products read through their field tables, their
// metadata entries, the scan time code and the leader's data set header.
#include "base/gdbfrmts/avhrr/tkvosrecords.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdbfrmts/avhrr/avhfields.h"
#include "base/gdbfrmts/avhrr/avhrecords.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"

namespace {

// Rows for the twelve-byte header that the records share: key, byte in the raw record, kind, count
// and place in the struct. The macro ends in a comma so that a record's own rows can follow
// directly.
#define TKVOS_HEADER_ROWS(type)                                                              \
  {"RecSequenceNum", 0, AVH_F_I32, 1, offsetof(type, Header.RecSequenceNum)},                \
      {"FirstRecSubTypeCode", 4, AVH_F_U8, 1, offsetof(type, Header.FirstRecSubTypeCode)},   \
      {"RecTypeCode", 5, AVH_F_U8, 1, offsetof(type, Header.RecTypeCode)},                   \
      {"SecondRecSubTypeCode", 6, AVH_F_U8, 1, offsetof(type, Header.SecondRecSubTypeCode)}, \
      {"ThirdRecSubTypeCode", 7, AVH_F_U8, 1, offsetof(type, Header.ThirdRecSubTypeCode)},   \
      {"RecLen", 8, AVH_F_I32, 1, offsetof(type, Header.RecLen)},

// ROW_TYPE is expanded where the row is used, not here, so each table below defines it just before
// and undefines it after. This form uses the member's own name as the key.
#define ROW_T(member, byte, width) {#member, byte, AVH_F_TEXT, width, offsetof(ROW_TYPE, member)},
// Same row with a null key, for a member that has no name of its own for the metadata.
#define ROW_D(member, byte, width) {nullptr, byte, AVH_F_TEXT, width, offsetof(ROW_TYPE, member)},
// Takes the key separately, for entries whose name differs from the struct member.
#define ROW_K(member, key, byte, width) {key, byte, AVH_F_TEXT, width, offsetof(ROW_TYPE, member)},
#define ROW_B(member, byte, count) {nullptr, byte, AVH_F_BYTES, count, offsetof(ROW_TYPE, member)},

#define ROW_TYPE TKVOSVolumeDescriptorRecord
// One field list drives both directions: the setter fills the struct from it and the metadata
// function walks the same rows, so a row added to the list reaches both.
const AVHField kVdr[] = {TKVOS_HEADER_ROWS(ROW_TYPE) TKVOS_VDR_FIELDS(ROW_T, ROW_D, ROW_K)};
#undef ROW_TYPE
#define ROW_TYPE TKVOSFilePointerRecord
const AVHField kFpr[] = {TKVOS_HEADER_ROWS(ROW_TYPE) TKVOS_FPR_FIELDS(ROW_T, ROW_D, ROW_K)};
#undef ROW_TYPE
#define ROW_TYPE TKVOSTextRecord
const AVHField kText[] = {TKVOS_HEADER_ROWS(ROW_TYPE) TKVOS_TEXT_FIELDS(ROW_T, ROW_D, ROW_K)};
#undef ROW_TYPE
#define ROW_TYPE TKVOSFileDescriptorRecord
const AVHField kFdr[] = {TKVOS_HEADER_ROWS(ROW_TYPE) TKVOS_FDR_FIELDS(ROW_T, ROW_D, ROW_K)};
#undef ROW_TYPE
#define ROW_TYPE TKVOSLeaderFileDescriptorSegment
// Segments have no header rows, so unlike the records their tables start directly with their own
// fields.
const AVHField kLfdvs[] = {TKVOS_LFDVS_FIELDS(ROW_T, ROW_D, ROW_K)};
#undef ROW_TYPE
#define ROW_TYPE TKVOSImageFileDescriptorSegment
const AVHField kIfdvs[] = {TKVOS_IFDVS_FIELDS(ROW_T, ROW_D, ROW_K)};
#undef ROW_TYPE
#define ROW_TYPE TKVOSTrailerFileDescriptorSegment
const AVHField kTfdvs[] = {TKVOS_TFDVS_FIELDS(ROW_T, ROW_D, ROW_K)};
#undef ROW_TYPE
#define ROW_TYPE TKVOSHeaderRecord
const AVHField kHeader[] = {TKVOS_HEADER_ROWS(ROW_TYPE) TKVOS_HEADER_FIELDS(ROW_T, ROW_D, ROW_K)};
#undef ROW_TYPE
#define ROW_TYPE TKVOSMapProjectionRecord
const AVHField kMpr[] = {TKVOS_HEADER_ROWS(ROW_TYPE) TKVOS_MPR_FIELDS(ROW_T, ROW_D, ROW_K)};
#undef ROW_TYPE
#define ROW_TYPE TKVOSEphemerisRecord
const AVHField kEphemeris[] = {TKVOS_HEADER_ROWS(ROW_TYPE) TKVOS_EPHEMERIS_FIELDS(ROW_T, ROW_D, ROW_K)};
#undef ROW_TYPE
#define ROW_TYPE TKVOSGroundControlPointRecord
// Holds just the shared header rows. TKVOSSetImageDataRecord borrows this table for the header of
// an image record.
const AVHField kGcp[] = {TKVOS_HEADER_ROWS(ROW_TYPE)};
#undef ROW_TYPE
#define ROW_TYPE TKVOSRadiometricCalibrationRecord
const AVHField kRadCal[] = {TKVOS_HEADER_ROWS(ROW_TYPE)};
#undef ROW_TYPE
#define ROW_TYPE TKVOSTrailerRecord
// The trailer's list takes two row kinds, text and raw bytes, where the others take the three text
// forms.
const AVHField kTrailer[] = {TKVOS_HEADER_ROWS(ROW_TYPE) TKVOS_TRAILER_FIELDS(ROW_T, ROW_B)};
#undef ROW_TYPE

// Taking the table by reference to an array lets the compiler supply the row count, so it cannot
// drift from the table when rows are added.
template <typename R, size_t N>
void Fill(const uint8_t* raw, R* record, const AVHField (&fields)[N]) {
  AVHFillFields(raw, record, sizeof *record, fields, int(N));
}

// Counterpart of Fill with the same count deduction. It returns the list, which callers must keep
// in place of the one they passed.
template <typename R, size_t N>
StringList Add(const char* prefix, const R* record, StringList list, const AVHField (&fields)[N]) {
  return AVHAddFieldEntries(list, prefix, record, fields, int(N));
}

}  // namespace

// Checks a record's own length field against the bytes at hand and the size the caller needs,
// returning 1 or 0. The setters below get no length, so the check has to come before them. With
// 4000 bytes available a stated length of 4320 is reported as truncated; a stated 300 where 360
// are needed is reported as short.
int TKVOSCheckRecord(const uint8_t* raw, int64_t available, int needed, const char* kind) {
  // The length sits in bytes 8 to 11, so fewer than twelve bytes cannot be read and give -1, which
  // falls into the truncated case.
  const int64_t length = available >= 12 ? int64_t(AVHReadIBMInt32(raw + 8)) : -1;
  if (length < 0 || length > available) {
    IMPError(11, IMP_ERROR, "@TruncatedCEOSRecord_NAM_:Truncated CEOS %s record.\n", kind);
    return 0;
  }
  if (length < needed) {
    IMPError(11, IMP_ERROR, "@ShortCEOSRecord_NAM_NUM_NUM_:CEOS %s record of %d bytes is shorter than %d bytes.\n",
             kind, int(length), needed);
    return 0;
  }
  return 1;
}

// Returns the k-th of the 16-character numbers in the block, counting from one: k = 3 starts at
// character 32. A k below one, or a block that ends before the value, gives 0.0, which cannot be
// told from a real zero.
double TKVOSLatLongDegrees(const TKVOSMapProjectionRecord* record, int k) {
  const char* block = record->LatLongDegrees;
  const size_t at = 16 * size_t(k - 1);
  return k >= 1 && at < strlen(block) ? ScanDouble(block + at, 16) : 0.0;
}

int32_t TKVOSReadInt32(const uint8_t* p) { return AVHReadIBMInt32(p); }

// The first two bytes form the day of year, in hundreds and units, and one is taken off because
// day 1 starts at zero. The rest are hour, minute, second, hundredths and ten-thousandths. Bytes
// 1, 20, 6, 30, 15, 25, 0 mean day 120 at 06:30:15.25 and give 10305015.25.
double TKVOSConvertTimeCodeToSeconds(const uint8_t* b) {
  return (((100.0 * b[0] + b[1] - 1) * 24 + b[2]) * 60 + b[3]) * 60 + b[4] + 0.01 * b[5] + 0.0001 * b[6];
}

// This and the setters like it differ just in table and struct type. They read at the fixed
// positions of their table, so raw must cover the whole record.
void TKVOSSetVolumeDescriptorRecord(const uint8_t* raw, TKVOSVolumeDescriptorRecord* r) { Fill(raw, r, kVdr); }
void TKVOSSetFilePointerRecord(const uint8_t* raw, TKVOSFilePointerRecord* r) { Fill(raw, r, kFpr); }
void TKVOSSetTextRecord(const uint8_t* raw, TKVOSTextRecord* r) { Fill(raw, r, kText); }
void TKVOSSetFileDescriptorRecord(const uint8_t* raw, TKVOSFileDescriptorRecord* r) { Fill(raw, r, kFdr); }
void TKVOSSetHeaderRecord(const uint8_t* raw, TKVOSHeaderRecord* r) { Fill(raw, r, kHeader); }
void TKVOSSetMapProjectionRecord(const uint8_t* raw, TKVOSMapProjectionRecord* r) { Fill(raw, r, kMpr); }
void TKVOSSetGroundControlPointRecord(const uint8_t* raw, TKVOSGroundControlPointRecord* r) { Fill(raw, r, kGcp); }
void TKVOSSetRadiometricCalibrationRecord(const uint8_t* raw, TKVOSRadiometricCalibrationRecord* r) {
  Fill(raw, r, kRadCal);
}
void TKVOSSetTrailerRecord(const uint8_t* raw, TKVOSTrailerRecord* r) { Fill(raw, r, kTrailer); }
void TKVOSSetLeaderFileDescriptorVariableSegment(const uint8_t* raw, TKVOSLeaderFileDescriptorSegment* s) {
  Fill(raw, s, kLfdvs);
}
void TKVOSSetImageFileDescVarSegment(const uint8_t* raw, TKVOSImageFileDescriptorSegment* s) { Fill(raw, s, kIfdvs); }
void TKVOSSetTrailerFileDescVarSegment(const uint8_t* raw, TKVOSTrailerFileDescriptorSegment* s) {
  Fill(raw, s, kTfdvs);
}

void TKVOSSetEphemerisRecord(const uint8_t* raw, TKVOSEphemerisRecord* r) {
  // Must come first, as the hour, minute and second texts used below are filled by it. The time
  // text it leaves is then overwritten.
  Fill(raw, r, kEphemeris);
  // The time within the day is kept as milliseconds made from the epoch's
  // hour, minute and second texts; the second text's digits are ms.
  const long ms = atol(r->EpochHour) * 3600000L + atol(r->EpochMinute) * 60000L + atol(r->EpochSecond);
  snprintf(r->EpochTimeWithinDay, sizeof r->EpochTimeWithinDay, "%016ld", ms);
}

// Copies an image record by fixed byte positions instead of through a field table. Nothing here
// checks a length: raw must reach past byte 21868, so a shorter buffer has to be padded by the
// caller.
void TKVOSSetImageDataRecord(const uint8_t* raw, TKVOSImageDataRecord* r) {
  memset(r, 0, sizeof *r);
  // The table was built for the control point struct, so its offsets fit here as long as Header
  // begins both structs. The size passed is that of the header, to match the rows.
  AVHFillFields(raw, r, sizeof r->Header, kGcp, int(sizeof kGcp / sizeof kGcp[0]));
  r->Value12 = AVHReadIBMInt32(raw + 12);
  r->Value16 = AVHReadIBMInt32(raw + 16);
  r->Byte20 = raw[20];
  r->Byte21 = raw[21];
  r->Byte22 = raw[22];
  r->Byte23 = raw[23];
  // Time of day of the line in milliseconds; the scan pass uses it for the start date and the
  // rotation test.
  r->ScanLineMilli = AVHReadIBMInt32(raw + 24);
  r->Value28 = AVHReadIBMInt32(raw + 28);
  r->Value32 = AVHReadIBMInt32(raw + 32);
  // Blocks taken with memcpy keep the byte order of the file, while the values read through
  // AVHReadIBMInt32 are converted for the host.
  memcpy(r->Data, raw + 36, sizeof r->Data);
  memcpy(r->Block20516, raw + 20516, sizeof r->Block20516);
  memcpy(r->Words20526, raw + 20526, sizeof r->Words20526);
  memcpy(r->Value20536, raw + 20536, sizeof r->Value20536);
  r->Value20540 = AVHReadIBMInt32(raw + 20540);
  // Kept as raw bytes in the form that TKVOSConvertTimeCodeToSeconds expects.
  memcpy(r->TimeCode, raw + 20544, sizeof r->TimeCode);
  memcpy(r->Block20552, raw + 20552, sizeof r->Block20552);
  memcpy(r->Blocks20652, raw + 20652, sizeof r->Blocks20652);
  memcpy(r->Block20682, raw + 20682, sizeof r->Block20682);
  memcpy(r->Value20782, raw + 20782, sizeof r->Value20782);
  memcpy(r->Value20784, raw + 20784, sizeof r->Value20784);
  memcpy(r->Block20788, raw + 20788, sizeof r->Block20788);
  memcpy(r->Block21828, raw + 21828, sizeof r->Block21828);
  memcpy(r->Value21868, raw + 21868, sizeof r->Value21868);
}

// The metadata functions from here on pair each struct with the table that filled it; p is the
// prefix for the entry names, and the returned list replaces l.
StringList TKVOSAddVolDescRecMetadata(const char* p, const TKVOSVolumeDescriptorRecord* r, StringList l) {
  return Add(p, r, l, kVdr);
}
StringList TKVOSAddFilePtrRecMetadata(const char* p, const TKVOSFilePointerRecord* r, StringList l) {
  return Add(p, r, l, kFpr);
}
StringList TKVOSAddTextRecMetadata(const char* p, const TKVOSTextRecord* r, StringList l) {
  return Add(p, r, l, kText);
}
StringList TKVOSAddFileDescRecMetadata(const char* p, const TKVOSFileDescriptorRecord* r, StringList l) {
  return Add(p, r, l, kFdr);
}
StringList TKVOSAddLeaderFileDescVarSegMetadata(const char* p, const TKVOSLeaderFileDescriptorSegment* s,
                                                StringList l) {
  return Add(p, s, l, kLfdvs);
}
StringList TKVOSAddHeaderRecMetadata(const char* p, const TKVOSHeaderRecord* r, StringList l) {
  return Add(p, r, l, kHeader);
}
StringList TKVOSAddMapProjRecMetadata(const char* p, const TKVOSMapProjectionRecord* r, StringList l) {
  return Add(p, r, l, kMpr);
}
StringList TKVOSAddGCPRecMetadata(const char* p, const TKVOSGroundControlPointRecord* r, StringList l) {
  return Add(p, r, l, kGcp);
}
StringList TKVOSAddEphemerisRecMetadata(const char* p, const TKVOSEphemerisRecord* r, StringList l) {
  return Add(p, r, l, kEphemeris);
}
StringList TKVOSAddRadCalRecMetadata(const char* p, const TKVOSRadiometricCalibrationRecord* r, StringList l) {
  return Add(p, r, l, kRadCal);
}
StringList TKVOSAddImageFileDescVarSegMetadata(const char* p, const TKVOSImageFileDescriptorSegment* s, StringList l) {
  return Add(p, s, l, kIfdvs);
}
StringList TKVOSAddTrailerFileDescVarSegMetadata(const char* p, const TKVOSTrailerFileDescriptorSegment* s,
                                                 StringList l) {
  return Add(p, s, l, kTfdvs);
}
StringList TKVOSAddTrailerRecMetadata(const char* p, const TKVOSTrailerRecord* r, StringList l) {
  return Add(p, r, l, kTrailer);
}

namespace {

// Maps a mission text such as "NOAA 14" to the spacecraft number, here 3. The name and number must
// be separate words: "NOAA-14" is a single word and gives -1, as does an unlisted number.
int SpacecraftFromMission(const char* mission) {
  std::istringstream words(mission);
  std::string first, second;
  if (!(words >> first >> second) || strncasecmp(first.c_str(), "NOAA", 4) != 0) return -1;
  switch (atoi(second.c_str())) {
    // Two satellites share number 2, so the number alone does not identify the satellite;
    // AVHSetSatelliteName is also given the start year.
    case 6:
    case 13:
      return 2;
    case 7:
      return 4;
    case 8:
      return 6;
    case 9:
      return 7;
    case 10:
      return 8;
    case 11:
      return 1;
    case 12:
      return 5;
    case 14:
      return 3;
    case 15:
      return 101;
    case 16:
      return 102;
    case 17:
      return 103;
    default:
      return -1;
  }
}

}  // namespace

// Reads a number from columns from to to, counted from one with both ends included: columns 5 to 6
// of "20010215" give 2. A start past the end of the text gives 0. The range has to stay below the
// 16 bytes of the buffer.
int TKVOSDigits(const char* text, int from, int to) {
  char part[16] = "";
  const int n = int(strlen(text));
  if (from <= n) AVHstrncpy(part, text + from - 1, to - from + 1);
  return atoi(part);
}

// Builds the data set header from the leader's texts. The order matters, since the start date
// needs year, day and time, and the satellite name needs the spacecraft number and the year.
void AVHSetDataSetHeaderUsingLeaderFile(AVHDataSetHeader* h, const TKVOSLeaderFile* leader) {
  memset(h, 0, sizeof *h);
  const TKVOSHeaderRecord& r = leader->HeaderRecord;
  h->SpacecraftID = SpacecraftFromMission(r.MissionIdent);
  const int year = TKVOSDigits(r.TimeFirstLinePixel, 1, 4);
  // Keeps the year in two-digit form: 1998 is stored as 98 and 2001 as 1.
  h->StartYear = year < 2000 ? year - 1900 : year - 2000;
  // This text packs day of year, hour, minute, second and milliseconds without separators.
  // "045123015250" is day 45 at 12:30:15.250, so StartMilli becomes 45015250.
  const char* t = r.TimeFirstPixelFirstLine;
  h->StartDay = TKVOSDigits(t, 1, 3);
  h->StartMilli =
      TKVOSDigits(t, 10, 12) + 1000 * (TKVOSDigits(t, 8, 9) + 60 * TKVOSDigits(t, 6, 7) + 3600 * TKVOSDigits(t, 4, 5));
  h->StartDate = AVHComputeDate(h->StartYear, h->StartDay, h->StartMilli);
  AVHSetSatelliteName(h->SpacecraftID, h->StartYear, h->SatelliteName);
  // When the number and year yield no known name, one is made from the mission text itself.
  if (strcmp(h->SatelliteName, "N/A") == 0) {
    char name[12];
    AVHstrncpy(name, r.MissionIdent, AVH_SATELLITE_NAME_LENGTH);
    // Trailing blanks go first; otherwise the replacement below would hit one of them instead of
    // the blank before the number. "NOAA 18  " thus becomes "NOAA-18".
    for (int i = int(strlen(name)) - 1; i >= 0 && name[i] == ' '; --i) name[i] = '\0';
    if (char* blank = strrchr(name, ' ')) *blank = '-';
    strcpy(h->SatelliteName, name);
  }
  // The orbit text is read as a decimal number and cut to a whole one, which also drops padding; a
  // blank text gives "0".
  snprintf(h->OrbitProcBlock, sizeof h->OrbitProcBlock, "%d", int(atof(r.OrbitNum)));
}
