// AVHRR KLM records: ARS header, header record and scan-line data records
// read from their big-endian layouts, and their metadata entries.
#include "base/gdbfrmts/avhrr/aklmrecords.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdbfrmts/avhrr/avhrecords.h"
#include "base/low/imperror.h"

namespace {

// Parses the KLM records of AVHRR files and turns the parsed forms into metadata entries. The two
// headers go through field tables expanded from the same macros that declare their structs, with
// AVHFillFields reading and AVHAddFieldEntries writing. The data record has hand-written offsets
// instead, and its length must be checked before anything is read. The last function carries the
// parsed KLM header over into the general AVHDataSetHeader, so a caller has to run
// AKLMSetDataSetHeader first.
#define AKLM_ARS_ROW(name, byte, width) {#name, byte, AVH_F_TEXT, width, offsetof(AKLMArsHeader, name)},
// Each row takes its width and offset from the field list that also declares the struct member, so
// a change to the list moves the table and the struct together.
const AVHField kArsFields[] = {AKLM_ARS_FIELDS(AKLM_ARS_ROW)};
#undef AKLM_ARS_ROW

#define AKLM_DSH_TEXT(name, byte, width) {#name, byte, AVH_F_TEXT, width, offsetof(AKLMDataSetHeader, name)},
// A single number is a row with count 1, which is how AVHAddFieldEntries tells it from a list.
#define AKLM_DSH_NUMBER(name, byte, kind) {#name, byte, AVH_F_##kind, 1, offsetof(AKLMDataSetHeader, name)},
#define AKLM_DSH_LIST(name, byte, kind, count) {#name, byte, AVH_F_##kind, count, offsetof(AKLMDataSetHeader, name)},
const AVHField kDshFields[] = {AKLM_DSH_FIELDS(AKLM_DSH_TEXT, AKLM_DSH_NUMBER, AKLM_DSH_LIST)};
#undef AKLM_DSH_TEXT
#undef AKLM_DSH_NUMBER
#undef AKLM_DSH_LIST

const int kArsCount = int(sizeof kArsFields / sizeof kArsFields[0]);
const int kDshCount = int(sizeof kDshFields / sizeof kDshFields[0]);

// Widens n big-endian 16-bit words to int32_t without sign extension, so FF FF reads as 65535.
void ReadU16s(const uint8_t* p, int32_t* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = int32_t(AVHReadIBMUint16(p + 2 * i));
}

// The start of the trailing block of a record length, or 0 for none.
int TrailingBlock(int length) { return length == AKLM_LAC_RECORD ? 14928 : length == AKLM_FRAC_RECORD ? 21752 : 0; }

// Gives the values with single blanks between them, as in "12 -5 300", and an empty string for n
// of 0.
std::string Joined(const int32_t* values, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i) text += ' ';
    text += std::to_string(values[i]);
  }
  return text;
}

}  // namespace

void AKLMSetArsHeader(const uint8_t* raw, AKLMArsHeader* header) {
  AVHFillFields(raw, header, sizeof *header, kArsFields, kArsCount);
}

void AKLMSetDataSetHeader(const uint8_t* raw, AKLMDataSetHeader* header) {
  AVHFillFields(raw, header, sizeof *header, kDshFields, kDshCount);
}

StringList AKLMAddArsHeaderMetadata(const char* prefix, const AKLMArsHeader* header, StringList list) {
  return AVHAddFieldEntries(list, prefix, header, kArsFields, kArsCount);
}

StringList AKLMAddDataSetHeaderMetadata(const char* prefix, const AKLMDataSetHeader* header, StringList list) {
  return AVHAddFieldEntries(list, prefix, header, kDshFields, kDshCount);
}

// Reads the blank-padded length text strictly: "4608  " gives 4608, while "4608x", an empty text
// or an unlisted number such as 6144 gives 0.
int AKLMRecordLength(const AKLMArsHeader* header) {
  char* end = nullptr;
  const long n = strtol(header->SizeOfRecords, &end, 10);
  while (end && *end == ' ') ++end;
  if (!end || *end || (n != AKLM_GAC_RECORD && n != AKLM_LAC_RECORD && n != AKLM_FRAC_RECORD)) return 0;
  return int(n);
}

int AKLMSetDataRecord(const uint8_t* raw, AKLMDataRecord* r, int length) {
  // Clearing comes before the length check so a rejected record holds zeros and not old values. It
  // also leaves the trailing-block fields zero for GAC records, which have no such block.
  memset(r, 0, sizeof *r);
  // The length comes from the file: every field read below must lie in
  // the record, and only the known layouts say where the fields are.
  if (length != AKLM_GAC_RECORD && length != AKLM_LAC_RECORD && length != AKLM_FRAC_RECORD) {
    IMPError(11, IMP_ERROR,
             "@InvalidKLMRecordLength_NUM_:Invalid KLM data record length %d (4608, 15872 or 22528 expected).\n",
             length);
    return 0;
  }
  r->RecordLength = length;
  // Unsigned 16-bit fields are widened to int32_t and stay within 0 to 65535; the fields read with
  // AVHReadIBMInt16 keep their sign.
  r->ScanLineNumber = int32_t(AVHReadIBMUint16(raw));
  r->Year = int32_t(AVHReadIBMUint16(raw + 2));
  r->DayOfYear = int32_t(AVHReadIBMUint16(raw + 4));
  r->ClockDriftMsec = AVHReadIBMInt16(raw + 6);
  r->UTCTimeOfDayMsec = AVHReadIBMUint32(raw + 8);
  r->ScanLineBitField = int32_t(AVHReadIBMUint16(raw + 12));
  // Bit 15 is the ascend flag and the low two bits the channel 3 selection: a bit field of 0x8001
  // gives 1 for both.
  r->AscendFlag = (r->ScanLineBitField >> 15) & 1;
  r->Channel3Select = r->ScanLineBitField & 3;
  r->QualityIndicatorBitField = AVHReadIBMUint32(raw + 24);
  r->ScanLineQualityFlags = AVHReadIBMUint32(raw + 28);
  ReadU16s(raw + 32, r->CalibQualityFlags, 3);
  r->BitErrorsInFrameSync = int32_t(AVHReadIBMUint16(raw + 38));
  // The file stores the coefficients channel by channel while the record is indexed by coefficient
  // first. A visible channel takes 15 * 4 = 60 bytes, so VisCoeffs[4][1] comes from 48 + 60 + 16 =
  // 124. The infrared blocks follow at 228 with 24 bytes per channel and end at 300.
  for (int c = 0; c < 3; ++c) {
    for (int e = 0; e < 15; ++e) r->VisCoeffs[e][c] = AVHReadIBMInt32(raw + 48 + 60 * c + 4 * e);
    for (int e = 0; e < 6; ++e) r->IRCoeffs[e][c] = AVHReadIBMInt32(raw + 228 + 24 * c + 4 * e);
  }
  r->NavigationStatusBitField = AVHReadIBMUint32(raw + 312);
  r->TimeAssocWithTIPEulerAngles = AVHReadIBMUint32(raw + 316);
  for (int i = 0; i < 3; ++i) r->TIPEulerAngles[i] = AVHReadIBMInt16(raw + 320 + 2 * i);
  r->SpacecraftAltitude = int32_t(AVHReadIBMUint16(raw + 326));
  for (int i = 0; i < 153; ++i) r->AngularRelationships[i] = AVHReadIBMInt16(raw + 328 + 2 * i);
  for (int i = 0; i < 102; ++i) r->EarthLocations[i] = AVHReadIBMInt32(raw + 640 + 4 * i);
  ReadU16s(raw + 1056, r->Telemetry1, 6);
  ReadU16s(raw + 1068, r->Telemetry2, 2);
  ReadU16s(raw + 1072, r->Telemetry3, 4);
  ReadU16s(raw + 1080, r->Telemetry4, 10);
  ReadU16s(raw + 1100, r->Telemetry5, 30);
  ReadU16s(raw + 1160, r->Telemetry6, 50);
  r->Telemetry7 = int32_t(AVHReadIBMUint16(raw + 1260));
  // Everything from byte 1264 to the end of the record is copied: 3344, 14608 or 21264 bytes for
  // the three lengths. For the two longer ones this includes the trailing block, which is also
  // parsed separately below.
  const int sensorBytes = length - 1264 < AKLM_SENSOR_DATA ? length - 1264 : int(AKLM_SENSOR_DATA);
  memcpy(r->SensorData, raw + 1264, size_t(sensorBytes));
  // The furthest read is the 256 words from t + 56, ending at t + 568. That is 15496 of 15872
  // bytes for LAC and 22320 of 22528 for FRAC, so a moved block start has to be held against the
  // record length again.
  if (const int t = TrailingBlock(length)) {
    r->InvalidWordBitFlags = int32_t(AVHReadIBMUint16(raw + t));
    r->DigitalBData = int32_t(AVHReadIBMUint16(raw + t + 2));
    r->TIPInvalidWordBitFlags = AVHReadIBMUint32(raw + t + 16);
    for (int i = 0; i < 22; ++i) r->TrailingBytes[i] = raw[t + 20 + i];
    r->CLAVRStatusBitField = AVHReadIBMUint32(raw + t + 48);
    ReadU16s(raw + t + 56, r->TrailingWords, 256);
  }
  return 1;
}

// Values are written as stored, without scaling, even where an entry name carries a unit. The
// angles, earth locations, telemetry, sensor data and trailing bytes and words stay in the record
// and get no entry. The list is reassigned at each step because each call hands back the list to
// go on with.
StringList AKLMAddDataRecordMetadata(const char* prefix, const AKLMDataRecord* r, StringList l) {
  l = AVHSetAuxNumberEntry(l, "SLI_ScanLineNumber", r->ScanLineNumber, prefix);
  l = AVHSetAuxNumberEntry(l, "SLI_ScanLineYear", r->Year, prefix);
  l = AVHSetAuxNumberEntry(l, "SLI_ScanLineDayOfYear", r->DayOfYear, prefix);
  l = AVHSetAuxNumberEntry(l, "SLI_SatelliteClockDriftDeltaMsec", r->ClockDriftMsec, prefix);
  // The unsigned entry keeps a value with the top bit set from being printed as negative.
  l = AVHSetAuxUnsignedEntry(l, "SLI_ScanLineUTCTimeOfDayMsec", r->UTCTimeOfDayMsec, prefix);
  l = AVHSetAuxNumberEntry(l, "SLI_ScanLineBitField", r->ScanLineBitField, prefix);
  l = AVHSetAuxNumberEntry(l, "SLI_AscendFlag", r->AscendFlag, prefix);
  l = AVHSetAuxNumberEntry(l, "SLI_Channel3Select", r->Channel3Select, prefix);
  l = AVHSetAuxUnsignedEntry(l, "QI_QualityIndicatorBitField", r->QualityIndicatorBitField, prefix);
  l = AVHSetAuxUnsignedEntry(l, "QI_ScanLineQualityFlags", r->ScanLineQualityFlags, prefix);
  l = AVHSetAuxEntry(l, "QI_CalibQualityFlags", Joined(r->CalibQualityFlags, 3).c_str(), prefix);
  l = AVHSetAuxNumberEntry(l, "QI_CountOfBitErrorsInFrameSync", r->BitErrorsInFrameSync, prefix);
  // The names follow the first index of VisCoeffs, so their order must match the file's
  // coefficient order. One entry holds that coefficient for the three channels.
  static const char* const vis[15] = {
      "CC_VisOpCalSlope1",         "CC_VisOpCalIntercept1",        "CC_VisOpCalSlope2",
      "CC_VisOpCalIntercept2",     "CC_VisOpCalIntersection",      "CC_VisTestCalSlope1",
      "CC_VisTestCalIntercept1",   "CC_VisTestCalSlope2",          "CC_VisTestCalIntercept2",
      "CC_VisTestCalIntersection", "CC_VisPreLaunchCalSlope1",     "CC_VisPreLaunchCalIntercept1",
      "CC_VisPreLaunchCalSlope2",  "CC_VisPreLaunchCalIntercept2", "CC_VisPreLaunchCalIntersection"};
  for (int e = 0; e < 15; ++e) l = AVHSetAuxEntry(l, vis[e], Joined(r->VisCoeffs[e], 3).c_str(), prefix);
  static const char* const ir[6] = {"CC_IROpCalCoeff1",   "CC_IROpCalCoeff2",   "CC_IROpCalCoeff3",
                                    "CC_IRTestCalCoeff1", "CC_IRTestCalCoeff2", "CC_IRTestCalCoeff3"};
  for (int e = 0; e < 6; ++e) l = AVHSetAuxEntry(l, ir[e], Joined(r->IRCoeffs[e], 3).c_str(), prefix);
  l = AVHSetAuxUnsignedEntry(l, "NAV_NavigationStatusBitField", r->NavigationStatusBitField, prefix);
  l = AVHSetAuxUnsignedEntry(l, "NAV_TimeAssocWithTIPEulerAngles", r->TimeAssocWithTIPEulerAngles, prefix);
  l = AVHSetAuxEntry(l, "NAV_TIPEulerAnglesDeg", Joined(r->TIPEulerAngles, 3).c_str(), prefix);
  l = AVHSetAuxNumberEntry(l, "NAV_SpacecraftAltAboveRefEllipsoidKm", r->SpacecraftAltitude, prefix);
  // These four entries come from the trailing block and are written as 0 for GAC records.
  l = AVHSetAuxNumberEntry(l, "DBT_InvalidWordBitFlags", r->InvalidWordBitFlags, prefix);
  l = AVHSetAuxNumberEntry(l, "DBT_AVHRRDigitalBData", r->DigitalBData, prefix);
  l = AVHSetAuxUnsignedEntry(l, "AHD_TIP_InvalidWordBitFlags", r->TIPInvalidWordBitFlags, prefix);
  l = AVHSetAuxUnsignedEntry(l, "CLAVR_CLAVRStatusBitField", r->CLAVRStatusBitField, prefix);
  return l;
}

void AVHSetDataSetHeaderUsingKLMHeader(AVHDataSetHeader* h, const AKLMDataSetHeader* k) {
  memset(h, 0, sizeof *h);
  // The KLM codes do not map in numeric order: 2 becomes 102, 4 becomes 101 and 6 becomes 103.
  // Other codes give -1.
  switch (k->GI_NOAASpacecraftIdentCode) {
    case 2:
      h->SpacecraftID = 102;
      break;
    case 4:
      h->SpacecraftID = 101;
      break;
    case 6:
      h->SpacecraftID = 103;
      break;
    default:
      h->SpacecraftID = -1;
      break;
  }
  // Reduces a full year to the short form used by AVHDataSetHeader: 1999 gives 99 and 2001 gives
  // 1.
  auto twoDigits = [](int year) { return year < 2000 ? year - 1900 : year - 2000; };
  h->StartYear = twoDigits(k->GI_StartOfDataSetYear);
  h->StartDay = k->GI_StartOfDataSetDayOfYear;
  h->StartMilli = int32_t(k->GI_StartOfDataSetUTCTimeOfDayMsec);
  // The year, day and milliseconds must be set before this call, and the satellite name below
  // likewise depends on the ID and year already stored.
  h->StartDate = AVHComputeDate(h->StartYear, h->StartDay, h->StartMilli);
  AVHSetSatelliteName(h->SpacecraftID, h->StartYear, h->SatelliteName);
  char orbit[6];
  // The block identifier's first character is skipped and up to five of the following ones are
  // taken. Passing them through atoi drops leading zeros, so "B0123456" yields "1234". An empty
  // identifier yields "0".
  AVHstrncpy(orbit, k->GI_ProcessingBlockIdent[0] ? k->GI_ProcessingBlockIdent + 1 : "", 5);
  snprintf(h->OrbitProcBlock, sizeof h->OrbitProcBlock, "%d", atoi(orbit));
  h->EpochYear = twoDigits(k->NAV_EpochYearForOrbitVector);
  h->EpochDay = k->NAV_DayOfEpochYearForOrbitVector;
  h->EpochMilli = int32_t(k->NAV_EpochUTCTimeOfDayMsecForOrbitVector);
  // The raw year is tested because its two-digit form is -1900 when the field is 0. With year, day
  // and time all zero, EpochDate keeps the 0 from the memset.
  if (k->NAV_EpochYearForOrbitVector || h->EpochDay || h->EpochMilli)
    h->EpochDate = AVHComputeDate(h->EpochYear, h->EpochDay, h->EpochMilli);
  // The elements are stored as scaled integers: 718000000 becomes 7180.0 here, and an eccentricity
  // of 100000 becomes 0.001 with its finer factor.
  h->SemiMajorAxis = k->NAV_SemiMajorAxisKm * 1e-5;
  h->Eccentricity = k->NAV_Eccentricity * 1e-8;
  h->Inclination = k->NAV_Inclination * 1e-5;
  h->ArgOfPerigee = k->NAV_ArgumentOfPerigeeDeg * 1e-5;
  h->RAAN = k->NAV_RAANDeg * 1e-5;
  h->MeanAnomaly = k->NAV_MeanAnomalyDeg * 1e-5;
}
