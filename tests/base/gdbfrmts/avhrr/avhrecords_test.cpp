// The level-1b record layer: number readers, dates, names, element sets
// and records built byte by byte; a file from an outside writer whose
// header and pixels an outside reader gives alike.
#include "base/gdbfrmts/avhrr/avhrecords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "avhrrdriver.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace avhrecords_test {

namespace {

// Stores the low 16 bits of v, high byte first, and drops the rest. Like the other writers here it
// does not grow b, which must already reach past at + 1.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}

// Negative values are passed as uint32_t, which stores their two's complement pattern.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 24);
  b[at + 1] = uint8_t(v >> 16);
  b[at + 2] = uint8_t(v >> 8);
  b[at + 3] = uint8_t(v);
}

// Year and day share one 16-bit word, the day in the low nine bits: 95 and 123 give 95 * 512 + 123
// = 48763. The time needs 27 bits, enough for the 86,400,000 milliseconds of a day; the five bits
// above are set so that a reader which fails to mask them gives a wrong time.
void PutTime(std::vector<uint8_t>& b, size_t at, int year, int day, int ms) {
  Put16(b, at, uint32_t(year << 9 | day));
  Put32(b, at + 2, uint32_t(ms) | 0xf8000000u);  // the top bits are not part of the time
}

// Copies the characters without a terminator, so the bytes behind the text keep what they held.
void PutText(std::vector<uint8_t>& b, size_t at, const std::string& s) { memcpy(b.data() + at, s.data(), s.size()); }

}  // namespace

TEST(AvhReaders, BigEndianAndIbmNumbersReadAsStored) {
  // The same bytes go through the signed and the unsigned reader: 0xfffe is -2 to one and 65534 to
  // the other.
  const uint8_t ff[2] = {0xff, 0xfe};
  EXPECT_EQ(AVHReadIBMInt16(ff), -2);
  EXPECT_EQ(AVHReadIBMUint16(ff), 65534u);
  const uint8_t w[4] = {0xff, 0xff, 0xff, 0xfe};
  EXPECT_EQ(AVHReadIBMInt32(w), -2);
  EXPECT_EQ(AVHReadIBMUint32(w), 4294967294u);
  uint8_t back[4];
  // A negative value shows that writer and reader agree on both byte order and sign.
  AVHWriteInt32(-123456, back);
  EXPECT_EQ(AVHReadInt32(back), -123456);

  // IBM floating point: a sign bit, a base-16 exponent stored plus 64, then the fraction. 0x42
  // 0x64 is 16^2 * 100/256 = 100, and 0x40 0x80 is 16^0 * 128/256 = 0.5. The bytes not listed are
  // zero, so both readers must give the same value.
  struct Case {
    uint8_t bytes[8];
    double value;
  } cases[] = {{{0x41, 0x10}, 1.0}, {{0xc1, 0x10}, -1.0}, {{0x42, 0x64}, 100.0}, {{0x40, 0x80}, 0.5}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(AVHReadIBMDouble(c.bytes), c.value);
    EXPECT_DOUBLE_EQ(AVHReadIBMDoubleSmall(c.bytes), c.value);
  }
}

TEST(AvhReaders, CalendarAndDates) {
  struct Case {
    // Day 60 falls on 29 February in a leap year and on 1 March otherwise. A day past the end of
    // the year is not refused but runs on: 367 in 1999 becomes day 2 of month 13.
    int year, dayOfYear, month, day;
  } cases[] = {{2000, 60, 2, 29}, {1999, 60, 3, 1}, {1999, 367, 13, 2}, {1999, 365, 12, 31}, {2000, 1, 1, 1}};
  for (const auto& c : cases) {
    int month = 0, day = 0;
    AVHConvertDayOfYearToDate(c.year, c.dayOfYear, &month, &day);
    EXPECT_EQ(month, c.month) << c.year << " " << c.dayOfYear;
    EXPECT_EQ(day, c.day) << c.year << " " << c.dayOfYear;
    // The way back is checked for real months only, since month 13 stands for no date.
    if (c.month <= 12) EXPECT_EQ(AVHConvertDateToDayOfYear(c.year, c.month, c.day), c.dayOfYear);
  }
  // The century rule: 2000 divides by 400 and is a leap year, 1900 divides by 100 only and is not.
  EXPECT_EQ(AVHIsLeapYear(2000), 1);
  EXPECT_EQ(AVHIsLeapYear(1900), 0);
  EXPECT_EQ(AVHIsLeapYear(1996), 1);
  // A date is year * 1000 + day + fraction of the day, so 43,200,000 milliseconds add 0.5. Small
  // years count from 2000: year 1 becomes 101, which keeps dates rising across the century.
  EXPECT_DOUBLE_EQ(AVHComputeDate(92, 288, 43200000), 92288.5);
  EXPECT_DOUBLE_EQ(AVHComputeDate(1, 3, 0), 101003.0);
  // 14.1 revolutions a day: (mu / w^2)^(1/3) worked out apart.
  EXPECT_NEAR(AVHComputeSemiMajorAxis(14.1), 7237.417, 0.001);
}

TEST(AvhReaders, SatelliteNamesAndRotation) {
  // The number alone does not settle the name: 1 is TIROS-N in 1979 and NOAA-11 in 1989. An
  // unknown number gives N/A and not an empty name.
  struct Case {
    int id, year;
    const char* name;
  } cases[] = {{1, 79, "TIROS-N"}, {1, 89, "NOAA-11"}, {3, 95, "NOAA-14"}, {103, 2, "NOAA-17"}, {42, 95, "N/A"}};
  for (const auto& c : cases) {
    char name[16] = "";
    AVHSetSatelliteName(c.id, c.year, name);
    EXPECT_STREQ(name, c.name);
  }
  // The frame has one 10-bit word per element. The satellite number sits in word 6 from bit 3 up
  // and the day in word 8 from bit 1 up. Words 9 to 11 make the time, ten bits each, high word
  // first: 1, 2, 3 give 1,050,627.
  int32_t frame[12] = {};
  frame[6] = 5 << 3;
  frame[8] = 123 << 1;
  frame[9] = 1;
  frame[10] = 2;
  frame[11] = 3;
  char name[16] = "";
  AVHSetSatelliteNameFromHRPTFrame(frame, name);
  EXPECT_STREQ(name, "NOAA-14");
  int32_t day = 0, ms = 0;
  AVHGetDateFromHRPTFrame(frame, &day, &ms);
  EXPECT_EQ(day, 123);
  EXPECT_EQ(ms, (1 * 1024 + 2) * 1024 + 3);

  // The falling list rises once, from 30 to 35, and still counts as rotated, so a single stray
  // time must not change the answer. One line alone has no direction and counts as not rotated.
  const int32_t falling[] = {40, 30, 35, 20}, rising[] = {10, 20, 30, 40}, one[] = {5};
  EXPECT_EQ(AVHIsImageRotated(falling, 4), 1);
  EXPECT_EQ(AVHIsImageRotated(rising, 4), 0);
  EXPECT_EQ(AVHIsImageRotated(one, 1), 0);
}

TEST(AvhReaders, ElementSetsGiveNameEpochAndElements) {
  const std::string l1 = "1 23455U 94089A   02123.50000000  .00000123  00000-0  88888-4 0  9991";
  const std::string l2 = "2 23455  99.1234 123.4567 0012345 234.5678 125.4321 14.12345678123456";
  std::vector<uint8_t> buffer(310, 0);
  PutText(buffer, 6, "NOAA 14 EXTRA LONG");  // 18 characters: cut to 11
  PutText(buffer, 21, l1);
  PutText(buffer, 161, l2);
  AVHDataSetHeader h = {};
  char line1[81] = "", line2[81] = "";
  AVHSetNameAndOrbElemFromBuffer(buffer.data(), &h, line1, line2);
  // The blank after NOAA becomes a hyphen, while the later blank stays.
  EXPECT_STREQ(h.SatelliteName, "NOAA-14 EXT");
  // The year keeps its two digits, but the date counts 02 as 102: 102 * 1000 + 123.5.
  EXPECT_EQ(h.EpochYear, 2);
  EXPECT_EQ(h.EpochDay, 123);
  EXPECT_DOUBLE_EQ(h.EpochDate, 102123.5);
  EXPECT_DOUBLE_EQ(h.Inclination, 99.1234);
  EXPECT_DOUBLE_EQ(h.RAAN, 123.4567);
  // The element line holds 0012345 with no decimal point; it is understood to stand in front of
  // the digits.
  EXPECT_DOUBLE_EQ(h.Eccentricity, 0.0012345);
  EXPECT_DOUBLE_EQ(h.ArgOfPerigee, 234.5678);
  EXPECT_DOUBLE_EQ(h.MeanAnomaly, 125.4321);
  // The digits 123456 that follow directly in the line are the revolution count and the check
  // digit, so the field must end after eight decimals.
  EXPECT_DOUBLE_EQ(h.MeanMotion, 14.12345678);
  EXPECT_DOUBLE_EQ(h.SemiMajorAxis, AVHComputeSemiMajorAxis(14.12345678));
  // The lines come back whole. Their buffers have room for 80 characters and a terminator.
  EXPECT_EQ(l1, line1);
  EXPECT_EQ(l2, line2);

  // The 1999 epoch stays as it is; lines that are not a set leave all alone.
  std::vector<uint8_t> late(buffer);
  PutText(late, 21 + 18, "99365.25000000");
  AVHDataSetHeader h2 = {};
  AVHSetNameAndOrbElemFromBuffer(late.data(), &h2, line1, line2);
  EXPECT_EQ(h2.EpochYear, 99);
  EXPECT_EQ(h2.EpochDay, 365);
  EXPECT_DOUBLE_EQ(h2.EpochDate, 99365.25);
  std::vector<uint8_t> bad(buffer);
  bad[161] = '3';
  AVHDataSetHeader h3 = {};
  char keep1[81] = "keep", keep2[81] = "keep";
  AVHSetNameAndOrbElemFromBuffer(bad.data(), &h3, keep1, keep2);
  EXPECT_EQ(h3.Inclination, 0.0);
  EXPECT_STREQ(keep1, "keep");
  char element[16];
  // Seven characters are too few for an element line. The result is an empty string, and element,
  // not set before the call, comes back terminated.
  AVHGetElementFromTLELine("1 short", 2, 5, element);
  EXPECT_STREQ(element, "");
}

TEST(AvhRecords, TirosNHeaderAndTbmHeaderReadBack) {
  std::vector<uint8_t> tbm(122, ' ');
  PutText(tbm, 0, "TBM INFO SECTION 123");
  PutText(tbm, 30, "NSS.HRPT.TN.D79123.S1200.E1210.B0001213.WI");
  // Fields without separators: one character for the copy, three for each latitude, four for each
  // longitude, two for each hour and three for the minutes, 22 in all from byte 74.
  PutText(tbm, 74, "T+10-20+030-040121310A");
  memset(tbm.data() + 97, 'Y', 20);
  AVHTBMHeader t;
  AVHSetTBMHeader(tbm.data(), &t);
  // Blank padding is kept: 20 characters of text in a field of 30 end in ten blanks.
  EXPECT_STREQ(t.InfoSection, "TBM INFO SECTION 123          ");
  EXPECT_STREQ(t.DataSetName, "NSS.HRPT.TN.D79123.S1200.E1210.B0001213.WI  ");
  EXPECT_STREQ(t.Copy, "T");
  EXPECT_STREQ(t.BeginLatitude, "+10");
  EXPECT_STREQ(t.EndLatitude, "-20");
  EXPECT_STREQ(t.BeginLongitude, "+030");
  EXPECT_STREQ(t.EndLongitude, "-040");
  EXPECT_STREQ(t.StartHour, "12");
  EXPECT_STREQ(t.EndHour, "13");
  EXPECT_STREQ(t.NumMinutes, "10A");
  // Compared by length, so the check does not rely on a terminator behind the 20 characters.
  EXPECT_EQ(std::string(t.ChannelSelect, 20), std::string(20, 'Y'));

  // 188 bytes reach just to the end of the last value read, the eight-byte ZVel at 180.
  std::vector<uint8_t> raw(188, 0);
  raw[0] = 1;
  // The data type is the high half of this byte: 0x20 gives 2.
  raw[1] = 0x20;
  PutTime(raw, 2, 79, 123, 43200000);
  // 60000 does not fit a signed 16-bit number, so the scan count must be read as unsigned.
  Put16(raw, 8, 60000);
  PutTime(raw, 10, 79, 123, 43800000);
  PutText(raw, 16, "01213");
  raw[23] = 1;
  Put16(raw, 24, 3);
  // The epoch has its year and day in two words of their own, unlike the packed start and end
  // times.
  Put16(raw, 84, 79);
  Put16(raw, 86, 122);
  Put32(raw, 88, 1000);
  const uint8_t one[8] = {0x41, 0x10}, hundred[8] = {0x42, 0x64}, minus[8] = {0xc1, 0x10};
  memcpy(raw.data() + 92, hundred, 8);
  memcpy(raw.data() + 100, one, 8);
  memcpy(raw.data() + 180, minus, 8);
  // h is not cleared beforehand. The zero MeanMotion checked below, for which this layout has no
  // value, therefore has to come from the function.
  AVHDataSetHeader h;
  AVHSetDataSetHeader(raw.data(), &h);
  EXPECT_EQ(h.SpacecraftID, 1);
  EXPECT_STREQ(h.SatelliteName, "TIROS-N");
  EXPECT_EQ(h.DataType, 2);
  EXPECT_EQ(h.StartYear, 79);
  EXPECT_EQ(h.StartDay, 123);
  EXPECT_EQ(h.StartMilli, 43200000);
  EXPECT_DOUBLE_EQ(h.StartDate, 79123.5);
  EXPECT_EQ(h.NumScans, 60000);
  EXPECT_EQ(h.EndMilli, 43800000);
  EXPECT_STREQ(h.OrbitProcBlock, "01213");
  EXPECT_EQ(h.RampCalibration, 1);
  EXPECT_EQ(h.NumDataGaps, 3);
  EXPECT_DOUBLE_EQ(h.EpochDate, AVHComputeDate(79, 122, 1000));
  EXPECT_EQ(h.FormatVersion, 0);
  EXPECT_DOUBLE_EQ(h.SemiMajorAxis, 100.0);
  EXPECT_DOUBLE_EQ(h.Eccentricity, 1.0);
  EXPECT_DOUBLE_EQ(h.ZVel, -1.0);
  EXPECT_EQ(h.MeanMotion, 0.0);

  // The format version follows the start date.
  struct Case {
    // The limits are tested on both sides: day 282 of 1992 is version 0 at midnight and version 1
    // a millisecond later, and day 220 of 1994 starts version 2. Year 1 must count as 2001, or it
    // would fall before both limits.
    int year, day, ms, version;
  } versions[] = {{92, 282, 0, 0}, {92, 282, 1, 1}, {94, 219, 0, 1}, {94, 220, 0, 2}, {1, 5, 0, 2}};
  for (const auto& c : versions) {
    PutTime(raw, 2, c.year, c.day, c.ms);
    AVHSetDataSetHeader(raw.data(), &h);
    EXPECT_EQ(h.FormatVersion, c.version) << c.year << " " << c.day << " " << c.ms;
  }
  // Version 2 keeps scaled integers.
  Put32(raw, 92, 7229000);
  Put32(raw, 136, uint32_t(-7000000));
  AVHSetDataSetHeader(raw.data(), &h);
  EXPECT_DOUBLE_EQ(h.SemiMajorAxis, 7229.0);
  EXPECT_DOUBLE_EQ(h.ZVel, -7.0);
}

TEST(AvhRecords, ScanLineRecordsWithEarthLocationsAndZenithBits) {
  std::vector<uint8_t> raw(14124, 0);
  Put16(raw, 0, 17);
  PutTime(raw, 2, 95, 200, 1000);
  // Bytes 8 to 11 are the quality word; this bit in its first byte also sets AscendDescend.
  raw[8] = 0x02;
  raw[11] = 0x7f;
  // Slopes are stored times 2^30 and intercepts times 2^22, so these two patterns must read as
  // exactly 1 and -1.
  Put32(raw, 12, 1u << 30);              // slope 1
  Put32(raw, 16, uint32_t(-(1 << 22)));  // intercept -1
  raw[52] = 51;
  // Zenith angles are in half degrees, one byte each, and positions in 1/128 degree as signed
  // 16-bit pairs, latitude first. Location 50 thus reads 50, -50 and 25 degrees.
  for (int j = 0; j < 51; ++j) {
    raw[53 + j] = uint8_t(2 * j);
    Put16(raw, 104 + 4 * j, uint32_t(int16_t(-128 * j)) & 0xffff);
    Put16(raw, 106 + 4 * j, uint32_t(64 * j));
  }
  // Location 0 gets 7/3 (bits 0..2), location 1 gets 1/3 (bits 3..5).
  raw[14104] = 0xe4;
  AVHDataRecord r;
  AVHSetDataRecord(raw.data(), AVH_RECORD_LAC, &r);
  EXPECT_EQ(r.ScanLine, 17);
  EXPECT_DOUBLE_EQ(r.ScanDate, AVHComputeDate(95, 200, 1000));
  EXPECT_EQ(r.AscendDescend, 1);
  // Copied as bytes because the quality field must keep the order of the file whatever the byte
  // order of the machine.
  uint8_t quality[4];
  memcpy(quality, &r.Quality, 4);
  EXPECT_EQ(quality[0], 0x02);
  EXPECT_EQ(quality[3], 0x7f);
  EXPECT_DOUBLE_EQ(r.Slope[0], 1.0);
  EXPECT_DOUBLE_EQ(r.Intercept[0], -1.0);
  EXPECT_EQ(r.NumEarthLocations, 51);
  EXPECT_DOUBLE_EQ(r.SolarZenith[0], 7.0 / 3.0);
  EXPECT_DOUBLE_EQ(r.SolarZenith[1], 1.0 + 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(r.SolarZenith[50], 50.0);
  EXPECT_DOUBLE_EQ(r.Latitude[50], -50.0);
  EXPECT_DOUBLE_EQ(r.Longitude[50], 25.0);

  // A count beyond the record's room is held to 51; other kinds skip the bits.
  raw[52] = 200;
  // r is used again, so the zero zenith below also shows that the earlier 7/3 was overwritten.
  AVHSetDataRecord(raw.data(), 3, &r);
  EXPECT_EQ(r.NumEarthLocations, 51);
  EXPECT_DOUBLE_EQ(r.SolarZenith[0], 0.0);
}

TEST(AvhRecords, MetadataHelpersJoinPrefixAndName) {
  StringList list = nullptr;
  // The helpers return the list, which starts as null and may change with each call, so the result
  // has to be assigned back.
  list = AVHSetAuxEntry(list, "RecLen", "720", "AVHRR_CEOS_VDR_");
  list = AVHSetAuxNumberEntry(list, "Count", -3, "P_");
  list = AVHSetAuxUnsignedEntry(list, "Bits", 4294967295u, "P_");
  list = AVHSetAuxNumberEntry(list, "count", 4, "p_");  // keys compare without case
  EXPECT_STREQ(FetchAuxEntry(list, "AVHRR_CEOS_VDR_RecLen"), "720");
  EXPECT_STREQ(FetchAuxEntry(list, "P_Count"), "4");
  EXPECT_STREQ(FetchAuxEntry(list, "P_Bits"), "4294967295");
  // Four calls leave three entries, because the last one replaced P_Count.
  EXPECT_EQ(CountStringList(list), 3);
  DestroyStringList(list);
}

namespace {

// An outside writer of a NOAA-14 HRPT level-1b file: the TBM header, the
// data set header record and five scan lines of 14,800 bytes.
const char* const kLevel1bWriter = R"(
import struct, sys
rec = 14800
tbm = bytearray(b' ' * 122)
tbm[30:74] = b'NSS.HRPT.NJ.D95123.S1200.E1201.B0123456.WI  '
def packed(y, d, ms): return struct.pack('>HI', (y << 9) | d, ms)
hdr = bytearray(rec)
hdr[0] = 3; hdr[1] = 0x10
hdr[2:8] = packed(95, 123, 43200000)
hdr[8:10] = struct.pack('>H', 5)
hdr[10:16] = packed(95, 123, 43200800)
hdr[16:21] = b'01234'
def sample(k, p, c): return (k * 7 + p * 3 + c * 101) % 1024
data = bytearray()
for i in range(5):
    r = bytearray(rec); r[0:2] = struct.pack('>H', i + 1); r[2:8] = packed(95, 123, 43200000 + i * 167)
    s = [sample(i, p, c) for p in range(2048) for c in range(5)] + [0, 0]
    for j in range(0, 10240, 3):
        r[448 + 4 * (j // 3):452 + 4 * (j // 3)] = struct.pack('>I', s[j] << 20 | s[j + 1] << 10 | s[j + 2])
    data += r
open(sys.argv[1], 'wb').write(bytes(tbm) + bytes(hdr) + bytes(data))
)";

// The metadata and height an outside reader gives the file.
const char* const kLevel1bReader = R"(
import sys
from osgeo import gdal
ds = gdal.Open(sys.argv[1])
md = ds.GetMetadata()
print(md['SATELLITE']); print(md['START']); print(md['STOP']); print(md['REVOLUTION']); print(ds.RasterYSize)
)";

// The outside reader's channels, turned back to the order the scan lines
// are stored in (it shows an ascending pass turned by 180 degrees), as
// 16-bit samples channel after channel.
const char* const kLevel1bPixels = R"(
import sys
import numpy as np
from osgeo import gdal
ds = gdal.Open(sys.argv[1])
bands = [np.rot90(ds.GetRasterBand(b + 1).ReadAsArray(), 2) for b in range(ds.RasterCount)]
np.array(bands, dtype='<u2').tofile(sys.argv[1] + '.raw')
print(ds.RasterCount, ds.RasterXSize, ds.RasterYSize)
)";

// Returns what the script prints, or an empty string if it cannot be started or ends with an
// error; error output is thrown away. The script goes to the same file in each call, replacing the
// one before.
std::string RunPython(const std::string& script, const std::string& argument) {
  const std::string scriptPath = ::testing::TempDir() + "avhl1b-script.py";
  // The stream is a temporary and closes at the end of this statement, so the script is complete
  // on disk before it is run.
  std::ofstream(scriptPath) << script;
  const std::string command = "/usr/bin/python3 " + scriptPath + " " + argument + " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    // Output printed before a failure is dropped too, so a partial answer cannot pass for a whole
    // one.
    if (pclose(p) != 0) out.clear();
  }
  return out;
}

}  // namespace

TEST(AvhRecords, Level1bHeaderAgreesWithAnOutsideReader) {
  // The outside reader is optional; without it there is nothing to compare with and the test is
  // skipped, not failed.
  if (system("/usr/bin/python3 -c 'from osgeo import gdal' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-gdal is not installed";
  const std::string path = ::testing::TempDir() + "avhl1b-noaa14.l1b";
  RunPython(kLevel1bWriter, path);
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 122-byte TBM header, the header record and five scan lines. A failed writer is caught
  // here, before the fixed offsets below are read.
  ASSERT_EQ(file.size(), 122u + 6 * 14800u);
  AVHTBMHeader tbm;
  AVHSetTBMHeader(file.data(), &tbm);
  AVHDataSetHeader h;
  AVHSetDataSetHeader(file.data() + 122, &h);
  AVHDataRecord last;
  // Record 0 behind the TBM header is the data set header, so record 5 is the last scan line.
  AVHSetDataRecord(file.data() + 122 + 5 * 14800, AVH_RECORD_LAC, &last);

  // Built from our own header and records, in the order the reader script prints. The stop time is
  // that of the last scan line, 43,200,668, and not the end time of the header, 43,200,800.
  const std::string expected = std::string(h.SatelliteName) + "(J)\nyear: 1995, day: " + std::to_string(h.StartDay) +
                               ", millisecond: " + std::to_string(h.StartMilli) +
                               "\nyear: 1995, day: " + std::to_string(last.Day) +
                               ", millisecond: " + std::to_string(last.Milli) + "\n" + h.OrbitProcBlock + "\n" +
                               std::to_string(h.NumScans) + "\n";
  EXPECT_EQ(RunPython(kLevel1bReader, path), expected);
  EXPECT_STREQ(h.SatelliteName, "NOAA-14");
  // 42 characters, which leaves out the two blanks that pad the field.
  EXPECT_EQ(std::string(tbm.DataSetName, 42), "NSS.HRPT.NJ.D95123.S1200.E1201.B0123456.WI");
  remove(path.c_str());
}

TEST(AvhRecords, Level1bPixelsAgreeWithAnOutsideReader) {
  if (system("/usr/bin/python3 -c 'from osgeo import gdal' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-gdal is not installed";
  const std::string path = ::testing::TempDir() + "avhl1b-pixels.l1b";
  RunPython(kLevel1bWriter, path);
  // An exact match also catches a failed writer, as RunPython would then return an empty string.
  ASSERT_EQ(RunPython(kLevel1bPixels, path), "5 2048 5\n");
  std::ifstream in(path + ".raw", std::ios::binary);
  std::vector<uint16_t> outside(5u * 5u * 2048u);
  // The script wrote little-endian samples and they are read without swapping, so the comparison
  // expects a little-endian machine.
  in.read(reinterpret_cast<char*>(outside.data()), std::streamsize(outside.size() * 2));
  // A file shorter than the buffer sets the fail state and stops the test before stale zeros are
  // compared.
  ASSERT_TRUE(in.good());

  avhrrdriver::Driver d;
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 2048);
  EXPECT_EQ(lines, 5);
  ASSERT_EQ(channels, 5);
  std::vector<int32_t> ours(2048u * 5u);
  // Differences are counted, so a bad decode gives one failure and not up to 51,200.
  int differ = 0, nonzero = 0;
  for (int c = 1; c <= channels; ++c) {
    // The window and the buffer have the same size, so the samples arrive one for one without
    // resampling.
    GDBIntChanIO(fp, 0, 0, 0, 2048, 5, ours.data(), 2048, 5, 1, &c);
    for (size_t i = 0; i < ours.size(); ++i) {
      // Channels count from 1 and the outside samples lie channel after channel, so channel 3
      // starts at 2 * 10,240.
      differ += ours[i] != outside[size_t(c - 1) * ours.size() + i];
      nonzero += ours[i] != 0;
    }
  }
  GDBClose(fp);
  EXPECT_EQ(differ, 0);
  // Keeps two blank images from passing as equal. There are 51,200 samples and the writer's
  // pattern is seldom zero.
  EXPECT_GT(nonzero, 50000);
  remove(path.c_str());
  remove((path + ".raw").c_str());
}

}  // namespace avhrecords_test
