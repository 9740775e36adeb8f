// AVHRR level-1b records of the older satellites: number readers, dates,
// the TBM, data set header and scan-line records, names and element sets.
#include "base/gdbfrmts/avhrr/avhrecords.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/diskfile.h"
#include "base/low/sidefile.h"

// Decodes the big-endian bytes of AVHRR level-1b records into plain structs, prints those structs,
// and supplies the date, naming and orbital-element helpers around them. The record setters clear
// their struct and then fill it from fixed byte offsets through the number readers and PackedTime.
// They do not check lengths, so the caller must bring a buffer as long as the record. Times become
// one sortable number in AVHComputeDate, year times 1000 plus day plus fraction of a day, and the
// data set header's layout is chosen by comparing that number. The functions keep no state between
// calls.
int32_t AVHReadIBMInt16(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }

uint32_t AVHReadIBMUint16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

uint32_t AVHReadIBMUint32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift, because a first byte of 128 or more shifted
  // by 24 as a plain int would reach the sign bit.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

int32_t AVHReadIBMInt32(const uint8_t* p) { return int32_t(AVHReadIBMUint32(p)); }

int32_t AVHReadInt32(const uint8_t* p) { return int32_t(AVHReadIBMUint32(p)); }

void AVHWriteInt32(int32_t value, uint8_t* p) {
  // The shifts work on the unsigned copy, so negative values come out in two's complement: -2 is
  // stored as FF FF FF FE.
  const uint32_t v = uint32_t(value);
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

namespace {

// Byte 0 holds the sign in its top bit and a power of 16 biased by 64; the following bytes are a
// fraction below 1. For 41 10 00 00 the fraction is 16/256 = 0.0625 and the power is 65 - 64 = 1,
// so ldexp shifts by 4 bits and gives 1.0. A zero fraction gives zero whatever the exponent.
double IBMFloat(const uint8_t* p, int fractionBytes) {
  double fraction = 0.0;
  double weight = 1.0;
  for (int k = 1; k <= fractionBytes; ++k) {
    weight /= 256.0;
    fraction += p[k] * weight;
  }
  const double value = std::ldexp(fraction, 4 * ((p[0] & 0x7f) - 64));
  return (p[0] & 0x80) ? -value : value;
}

// The packed time: 7 bits of year and 9 of day, then 27 bits of ms.
void PackedTime(const uint8_t* p, int32_t* year, int32_t* day, int32_t* milli) {
  // Year 95, day 200 is stored as 95 * 512 + 200 = 48840. The mask on the milliseconds drops the
  // five bits above the 27, which do not belong to the time.
  const uint32_t yd = AVHReadIBMUint16(p);
  *year = int32_t(yd >> 9);
  *day = int32_t(yd & 511);
  *milli = int32_t(AVHReadIBMUint32(p + 2) & 0x07ffffffu);
}

// The non-NUL bytes of raw[from..to] cut to `limit` characters.
std::string NonNul(const uint8_t* raw, int from, int to, size_t limit) {
  // NULs are skipped rather than ending the text, so characters behind one move left. Both ends of
  // the range are inclusive, and the limit counts kept characters, not bytes read.
  std::string s;
  for (int i = from; i <= to && s.size() < limit; ++i)
    if (raw[i]) s += char(raw[i]);
  return s;
}

// The destination needs n + 1 characters, since AVHstrncpy writes its terminator behind the n
// copied ones.
void CopyText(char* destination, const uint8_t* source, int n) {
  AVHstrncpy(destination, reinterpret_cast<const char*>(source), n);
}

}  // namespace

// Seven fraction bytes are 56 bits, more than a double's 53, so the lowest bits of a long number
// may be rounded.
double AVHReadIBMDouble(const uint8_t* p) { return IBMFloat(p, 7); }

double AVHReadIBMDoubleSmall(const uint8_t* p) { return IBMFloat(p, 3); }

void AVHstrncpy(char* destination, const char* source, int n) {
  // strncpy pads a short source with NULs but leaves a long one unterminated, hence the explicit
  // terminator on the next line. In both cases n + 1 bytes of the destination are written.
  strncpy(destination, source, size_t(n));
  destination[n] = '\0';
}

void AVHSetTBMHeader(const uint8_t* raw, AVHTBMHeader* h) {
  memset(h, 0, sizeof(*h));
  CopyText(h->InfoSection, raw, 30);
  CopyText(h->DataSetName, raw + 30, 44);
  CopyText(h->Copy, raw + 74, 1);
  CopyText(h->BeginLatitude, raw + 75, 3);
  CopyText(h->EndLatitude, raw + 78, 3);
  CopyText(h->BeginLongitude, raw + 81, 4);
  CopyText(h->EndLongitude, raw + 85, 4);
  CopyText(h->StartHour, raw + 89, 2);
  CopyText(h->EndHour, raw + 91, 2);
  CopyText(h->NumMinutes, raw + 93, 3);
  CopyText(h->AppendedData, raw + 96, 1);
  // The selection is copied as raw bytes and ends at offset 117. It has no terminator, so it must
  // not be handled as a string; the print function leaves it out.
  memcpy(h->ChannelSelect, raw + 97, sizeof(h->ChannelSelect));
}

void AVHPrintTBMHeader(const AVHTBMHeader* h) {
  DKPrintf("\nTBM Header\n");
  DKPrintf("----------\n");
  DKPrintf("Info section: %s\n", h->InfoSection);
  DKPrintf("Data Set Name: %s\n", h->DataSetName);
  DKPrintf("Total/Selective Copy: %s\n", h->Copy);
  DKPrintf("Begin Latitude: %s\n", h->BeginLatitude);
  DKPrintf("End Latitude: %s\n", h->EndLatitude);
  DKPrintf("Begin Longitude: %s\n", h->BeginLongitude);
  DKPrintf("End Longitude: %s\n", h->EndLongitude);
  DKPrintf("Start Hour: %s\n", h->StartHour);
  DKPrintf("End Hour: %s\n", h->EndHour);
  DKPrintf("Number of Minutes: %s\n", h->NumMinutes);
  DKPrintf("Appended Data Selection: %s\n", h->AppendedData);
}

void AVHSetDataSetHeader(const uint8_t* raw, AVHDataSetHeader* h) {
  memset(h, 0, sizeof(*h));
  h->SpacecraftID = raw[0];
  h->DataType = raw[1] >> 4;
  PackedTime(raw + 2, &h->StartYear, &h->StartDay, &h->StartMilli);
  h->StartDate = AVHComputeDate(h->StartYear, h->StartDay, h->StartMilli);
  // The start year has to be decoded before this call, because spacecraft ID 1 stands for two
  // satellites told apart by year.
  AVHSetSatelliteName(h->SpacecraftID, h->StartYear, h->SatelliteName);
  h->NumScans = int32_t(AVHReadIBMUint16(raw + 8));
  PackedTime(raw + 10, &h->EndYear, &h->EndDay, &h->EndMilli);
  h->EndDate = AVHComputeDate(h->EndYear, h->EndDay, h->EndMilli);
  CopyText(h->OrbitProcBlock, raw + 16, 5);
  h->RampCalibration = raw[23];
  h->NumDataGaps = int32_t(AVHReadIBMUint16(raw + 24));
  h->EpochYear = AVHReadIBMInt16(raw + 84);
  h->EpochDay = AVHReadIBMInt16(raw + 86);
  h->EpochMilli = AVHReadIBMInt32(raw + 88);
  // An epoch of three zeros counts as absent and leaves EpochDate at 0; without the test it would
  // turn into a date in the year 100.
  if (h->EpochYear || h->EpochDay || h->EpochMilli)
    h->EpochDate = AVHComputeDate(h->EpochYear, h->EpochDay, h->EpochMilli);
  // The limits are day numbers: 92282.0 is the start of day 282 of year 92. Noon of day 219 of
  // year 94 gives 94219.5, still version 1, while day 220 starts version 2.
  h->FormatVersion = h->StartDate <= 92282.0 ? 0 : h->StartDate < 94220.0 ? 1 : 2;
  // The order of these pointers is the order of the elements in the record and must also match the
  // scale table below. MeanMotion is not among them and stays 0 from the memset.
  double* const elements[12] = {&h->SemiMajorAxis, &h->Eccentricity, &h->Inclination, &h->ArgOfPerigee,
                                &h->RAAN,          &h->MeanAnomaly,  &h->XPos,        &h->YPos,
                                &h->ZPos,          &h->XVel,         &h->YVel,        &h->ZVel};
  // Older versions store twelve 8-byte IBM doubles, bytes 92 to 187. Version 2 stores twelve
  // 4-byte integers, bytes 92 to 139, each with its own decimal scale: an inclination of 9885000
  // becomes 98.85 degrees.
  if (h->FormatVersion < 2) {
    for (int i = 0; i < 12; ++i) *elements[i] = AVHReadIBMDouble(raw + 92 + 8 * i);
  } else {
    static const double scale[12] = {0.001,  0.001,  0.00001, 0.00001,  0.00001,  0.00001,
                                     0.0001, 0.0001, 0.0001,  0.000001, 0.000001, 0.000001};
    for (int i = 0; i < 12; ++i) *elements[i] = AVHReadIBMInt32(raw + 92 + 4 * i) * scale[i];
  }
}

void AVHPrintDataSetHeader(const AVHDataSetHeader* h) {
  DKPrintf("\nData Set Header\n");
  DKPrintf("---------------\n");
  DKPrintf("SpacecraftID: %d\n", h->SpacecraftID);
  DKPrintf("Data Type: %d\n", h->DataType);
  DKPrintf("StartTime Year: %d\n", h->StartYear);
  DKPrintf("StartTime Day: %d\n", h->StartDay);
  DKPrintf("StartTime GMTMilli: %d\n", h->StartMilli);
  DKPrintf("StartDate: %f\n", h->StartDate);
  DKPrintf("Number of Scans: %d\n", h->NumScans);
  DKPrintf("EndTime Year: %d\n", h->EndYear);
  DKPrintf("EndTime Day: %d\n", h->EndDay);
  DKPrintf("EndTime GMTMilli: %d\n", h->EndMilli);
  DKPrintf("EndDate: %f\n", h->EndDate);
  DKPrintf("Orbit number - ProcBlock ID: %s\n", h->OrbitProcBlock);
  DKPrintf("Ramp Calibration: %d\n", h->RampCalibration);
  DKPrintf("Number of Gaps: %d\n", h->NumDataGaps);
  DKPrintf("EpochTime Year: %d\n", h->EpochYear);
  DKPrintf("EpochTime Day: %d\n", h->EpochDay);
  DKPrintf("EpochTime GMTMilli: %d\n", h->EpochMilli);
  DKPrintf("EpochDate: %f\n", h->EpochDate);
  DKPrintf("Semi-Major Axis: %f km\n", h->SemiMajorAxis);
  DKPrintf("Eccentricity: %f\n", h->Eccentricity);
  DKPrintf("Inclination: %f deg\n", h->Inclination);
  DKPrintf("Argument of Perigee: %f deg\n", h->ArgOfPerigee);
  DKPrintf("R.A. of Ascending Node: %f deg\n", h->RAAN);
  DKPrintf("Mean Anomaly: %f deg\n", h->MeanAnomaly);
  DKPrintf("Mean Motion: %f rev/day\n", h->MeanMotion);
  DKPrintf("XPosVec: %f km\n", h->XPos);
  DKPrintf("YPosVec: %f km\n", h->YPos);
  DKPrintf("ZPosVec: %f km\n", h->ZPos);
  DKPrintf("XVelVec: %f km/s\n", h->XVel);
  DKPrintf("YVelVec: %f km/s\n", h->YVel);
  DKPrintf("ZVelVec: %f km/s\n", h->ZVel);
}

void AVHSetDataRecord(const uint8_t* raw, int kind, AVHDataRecord* r) {
  memset(r, 0, sizeof(*r));
  r->ScanLine = int32_t(AVHReadIBMUint16(raw));
  PackedTime(raw + 2, &r->Year, &r->Day, &r->Milli);
  r->ScanDate = AVHComputeDate(r->Year, r->Day, r->Milli);
  r->AscendDescend = (raw[8] >> 1) & 1;
  // The four bytes are copied without swapping, so the integer's value depends on the host's byte
  // order; read it as bytes.
  memcpy(&r->Quality, raw + 8, 4);
  for (int i = 0; i < 5; ++i) {
    // The coefficients are fixed-point integers, the slope with 30 fraction bits and the intercept
    // with 22. Each channel takes 8 bytes, so the fifth ends at byte 51, just before the count.
    r->Slope[i] = std::ldexp(double(AVHReadIBMInt32(raw + 12 + 8 * i)), -30);
    r->Intercept[i] = std::ldexp(double(AVHReadIBMInt32(raw + 16 + 8 * i)), -22);
  }
  // The count is one byte of the file; the record holds no more than 51.
  const int n = raw[52] > int(AVH_MAX_EARTH_LOCATIONS) ? int(AVH_MAX_EARTH_LOCATIONS) : int(raw[52]);
  r->NumEarthLocations = n;
  for (int j = 0; j < n; ++j) {
    // Zenith angles come in half degrees, one byte per point. Fifty-one of them fill bytes 53 to
    // 103, right up to the first latitude, which is why a larger count must be cut. Latitudes and
    // longitudes are in 1/128 degree: 5760 is 45.0.
    r->SolarZenith[j] = raw[53 + j] * 0.5;
    r->Latitude[j] = AVHReadIBMInt16(raw + 104 + 4 * j) / 128.0;
    r->Longitude[j] = AVHReadIBMInt16(raw + 106 + 4 * j) / 128.0;
  }
  if (kind != AVH_RECORD_LAC && kind != AVH_RECORD_GAC) return;
  const uint8_t* bits = raw + (kind == AVH_RECORD_LAC ? 14104 : 3176);
  for (int j = 0; j < n; ++j) {
    int v = 0;
    // Three extra bits per point are packed from the top bit of each byte down and may straddle
    // bytes: point 2 uses bits 6, 7 and 8, the last two of byte 0 and the first of byte 1.
    // Fifty-one points need 153 bits, thus 20 bytes.
    for (int b = 3 * j; b < 3 * j + 3; ++b) v = v << 1 | ((bits[b / 8] >> (7 - b % 8)) & 1);
    r->SolarZenith[j] += v / 3.0;
  }
}

void AVHPrintDataRecord(const AVHDataRecord* r) {
  DKPrintf("Data Record\n");
  DKPrintf("-----------\n");
  DKPrintf("Scanline number: %d\n", r->ScanLine);
  DKPrintf("Scan Time Year: %d\n", r->Year);
  DKPrintf("Scan Time Day: %d\n", r->Day);
  DKPrintf("Scan Time GMTMilli: %d\n", r->Milli);
  DKPrintf("Scan Date: %f\n", r->ScanDate);
  DKPrintf("Ascend/Descend Bit: %d\n", r->AscendDescend);
  for (int i = 0; i < 5; ++i) {
    DKPrintf("Channel Slope Coeff[%d]: %f\n", i, r->Slope[i]);
    DKPrintf("Channel Intercept Coeff[%d]: %f\n", i, r->Intercept[i]);
  }
  DKPrintf("Number of Earth Locations: %d\n", r->NumEarthLocations);
  for (int j = 0; j < r->NumEarthLocations; ++j) {
    DKPrintf("Solar Zenith Angle[%d]: %f\n", j, r->SolarZenith[j]);
    DKPrintf("Lat/Lon [%d]: %f / %f\n", j, r->Latitude[j], r->Longitude[j]);
  }
}

// The year is the two-digit one of the record; it matters just for ID 1, where 80 gives TIROS-N
// and 95 gives NOAA-11. Unknown IDs give N/A, and the buffer needs at least 8 characters.
void AVHSetSatelliteName(int id, int year, char* name) {
  const char* s = "N/A";
  switch (id) {
    case 1:
      s = (year >= 70 && year <= 87) ? "TIROS-N" : "NOAA-11";
      break;
    case 2:
      s = "NOAA-6";
      break;
    case 3:
      s = "NOAA-14";
      break;
    case 4:
      s = "NOAA-7";
      break;
    case 5:
      s = "NOAA-12";
      break;
    case 6:
      s = "NOAA-8";
      break;
    case 7:
      s = "NOAA-9";
      break;
    case 8:
      s = "NOAA-10";
      break;
    case 101:
      s = "NOAA-15";
      break;
    case 102:
      s = "NOAA-16";
      break;
    case 103:
      s = "NOAA-17";
      break;
    default:
      break;
  }
  strcpy(name, s);
}

// The ID sits in bits 3 to 6 of word 6 and follows another numbering than the record IDs: 5 is
// NOAA-14 here but NOAA-12 in AVHSetSatelliteName.
void AVHSetSatelliteNameFromHRPTFrame(const int32_t* words, char* name) {
  const char* s = "N/A";
  switch ((words[6] >> 3) & 15) {
    case 1:
      s = "NOAA-11";
      break;
    case 5:
      s = "NOAA-14";
      break;
    case 9:
      s = "NOAA-12";
      break;
    case 15:
      s = "NOAA-10";
      break;
    default:
      break;
  }
  strcpy(name, s);
}

// The milliseconds are 27 bits spread over three words: 7 bits of word 9, then words 10 and 11
// with 10 bits each. Words 9 to 11 of 1, 0 and 5 give 1048581. Words 10 and 11 are not masked, so
// they must already lie in 0 to 1023.
void AVHGetDateFromHRPTFrame(const int32_t* words, int32_t* day, int32_t* milli) {
  *day = (words[8] >> 1) & 511;
  *milli = ((words[9] & 127) * 1024 + words[10]) * 1024 + words[11];
}

void AVHGetElementFromTLELine(const char* line, int start, int count, char* text) {
  text[0] = '\0';
  if (int(strlen(line)) <= 68) return;
  AVHstrncpy(text, line + start, count);
}

void AVHSetNameAndOrbElemFromBuffer(const uint8_t* buffer, AVHDataSetHeader* h, char* line1, char* line2) {
  std::string name = NonNul(buffer, 6, 20, AVH_SATELLITE_NAME_LENGTH);
  // Turns a name such as "NOAA 14" into "NOAA-14", the spelling used by the satellite tables
  // above.
  if (name.size() > 4 && name[4] == ' ') name[4] = '-';
  AVHstrncpy(h->SatelliteName, name.c_str(), AVH_SATELLITE_NAME_LENGTH);
  const std::string l1 = NonNul(buffer, 21, 160, 80), l2 = NonNul(buffer, 161, 309, 80);
  // Without two lines starting with 1 and 2 the elements and both output lines stay as they were,
  // though the name has already been replaced.
  if (l1.empty() || l1[0] != '1' || l2.empty() || l2[0] != '2') return;
  char t[32];
  auto element = [&](const std::string& line, int start, int count) {
    AVHGetElementFromTLELine(line.c_str(), start, count, t);
    return atof(t);
  };
  double epoch = element(l1, 18, 14);
  h->EpochYear = int32_t(epoch / 1000.0);
  // Dates before 70000 belong to years from 2000 on and are raised to match AVHComputeDate: 1123.5
  // becomes 101123.5, day 123. EpochYear is taken beforehand and so keeps its two digits, here 1.
  if (epoch < 70000.0) epoch += 100000.0;
  h->EpochDay = int32_t(epoch - 1000.0 * std::floor(epoch / 1000.0));
  h->EpochDate = epoch;
  h->Inclination = element(l2, 8, 8);
  h->RAAN = element(l2, 17, 8);
  // The eccentricity is written without its decimal point, so the digits go in from t + 1 and a
  // point is put before them: 0012345 is read as .0012345.
  AVHGetElementFromTLELine(l2.c_str(), 26, 7, t + 1);
  t[0] = '.';
  h->Eccentricity = atof(t);
  h->ArgOfPerigee = element(l2, 34, 8);
  h->MeanAnomaly = element(l2, 43, 8);
  h->MeanMotion = element(l2, 52, 11);
  h->SemiMajorAxis = AVHComputeSemiMajorAxis(h->MeanMotion);
  AVHstrncpy(line1, l1.c_str(), 80);
  AVHstrncpy(line2, l2.c_str(), 80);
}

// Returns 1 when the values fall at each step, or with three or more values at all steps but one.
// 300, 200, 100, 400, 350 has three falls in four steps and counts as rotated. Equal neighbours
// are not a fall.
int AVHIsImageRotated(const int32_t* values, int count) {
  if (count < 2) return 0;
  int falls = 0;
  for (int i = 0; i + 1 < count; ++i)
    if (values[i] > values[i + 1]) ++falls;
  return (falls == count - 1 || (count >= 3 && falls >= count - 2)) ? 1 : 0;
}

int AVHIsLeapYear(int year) { return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0; }

namespace {
// The month must be 1 to 12, as it indexes the table directly.
int MonthLength(int year, int month) {
  static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return lengths[month - 1] + (month == 2 ? AVHIsLeapYear(year) : 0);
}
}  // namespace

// Subtracts whole months until the day fits: day 60 is 29 February in 1996 but 1 March in 1995. A
// day past the year's end comes back as month 13 with the remainder, so day 366 of 1995 gives
// month 13, day 1.
void AVHConvertDayOfYearToDate(int year, int dayOfYear, int* month, int* day) {
  int before = 0;
  for (int m = 1; m <= 12; ++m) {
    if (before + MonthLength(year, m) >= dayOfYear) {
      *month = m;
      *day = dayOfYear - before;
      return;
    }
    before += MonthLength(year, m);
  }
  *month = 13;
  *day = dayOfYear - before;
}

int AVHConvertDateToDayOfYear(int year, int month, int day) {
  for (int m = 1; m < month && m <= 12; ++m) day += MonthLength(year, m);
  return day;
}

// The factor is one over the 86,400,000 milliseconds of a day, so 43,200,000 adds 0.5.
double AVHComputeDay(int day, int milli) { return day + milli * 1.1574074074074074e-8; }

// Two-digit years below 70 count as 20xx and get 100 added, which keeps dates in order across the
// century: year 99, day 365 is 99365 and year 2, day 10 is 102010.
double AVHComputeDate(int year, int day, int milli) {
  return AVHComputeDay(day, milli) + 1000.0 * (year >= 70 ? year : year + 100);
}

// Applies Kepler's third law: revolutions per day become radians per second, the cube root gives
// metres, and the division gives kilometres. 14.1 revolutions per day yield about 7,237 km.
double AVHComputeSemiMajorAxis(double meanMotion) {
  const double w = meanMotion * 7.27220521664304e-5;
  return std::cbrt(3.9858528e14 / (w * w)) / 1000.0;
}

StringList AVHSetAuxEntry(StringList list, const char* name, const char* value, const char* prefix) {
  const std::string key = std::string(prefix) + name;
  return SetAuxEntry(list, key.c_str(), value);
}

StringList AVHSetAuxNumberEntry(StringList list, const char* name, int32_t value, const char* prefix) {
  // Sixteen characters are enough, as the longest value, -2147483648, takes 12 with its
  // terminator.
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  return AVHSetAuxEntry(list, name, text, prefix);
}

StringList AVHSetAuxUnsignedEntry(StringList list, const char* name, uint32_t value, const char* prefix) {
  char text[16];
  // Values above 2147483647 need %u; through the signed variant they would appear negative.
  snprintf(text, sizeof text, "%u", value);
  return AVHSetAuxEntry(list, name, text, prefix);
}

void AVHWarningHandler(const char* text) {
  fprintf(stdout, "%s", text);
  fprintf(stderr, "%s", text);
}
