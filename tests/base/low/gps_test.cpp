/*
 * Tests the reading of GPS receivers, from splitting single NMEA sentences into fields up to
 * positions in decimal degrees. A pseudo-terminal plays the receiver: a test sends text at one
 * end, and the reader, connected to the other, returns lines, records or points. The NMEA reader
 * is one shared, reference-counted instance, so the fixture releases it until none is left. The
 * older reader works on a serial port that the test opens and closes itself.
 */
#include "base/low/gps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/serialport.h"
#include "pty_pair.h"
#include "testsupport.h"

namespace gps_test {

namespace {

// The sentence with its checksum and line end.
std::string Sentence(const std::string& body) {
  // The checksum is the exclusive-or of the characters after the dollar sign, hence the start at
  // 1. It is written as two upper-case hex digits after the star.
  unsigned sum = 0;
  for (size_t i = 1; i < body.size(); i++) sum ^= static_cast<unsigned char>(body[i]);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return body + tail;
}

// The last two digits before the decimal point are whole minutes and those ahead of them degrees:
// 4807.0380 is 48 degrees and 7.038 minutes, and 01131.0000 is 11 degrees and 31 minutes.
const std::string kNorthEast = "$GPGGA,123519,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,";
const std::string kSouthWest = "$GPGGA,010203.00,3352.1234,S,15112.5678,W,2,10,1.2,12.3,M,-20.1,F,,";

TEST(GPSFix, FixDataSentenceGivesEveryField) {
  struct Case {
    std::string sentence;
    int hour, minute, second, latDegrees;
    float latMinutes;
    char latHemisphere;
    int lonDegrees;
    float lonMinutes;
    char lonHemisphere, fix;
    int satellites;
    float dilution, altitude;
    char altitudeUnit;
    float geoid;
    char geoidUnit;
  } cases[] = {
      {Sentence(kNorthEast), 12, 35, 19, 48, 7.038f, 'N', 11, 31.0f, 'E', '1', 8, 0.9f, 545.4f, 'M', 46.9f, 'M'},
      {Sentence(kSouthWest), 1, 2, 3, 33, 52.1234f, 'S', 151, 12.5678f, 'W', '2', 10, 1.2f, 12.3f, 'M', -20.1f, 'F'},
      // No fix yet: empty fields stay empty and the rest stays in step.
      {Sentence("$GPGGA,000001,,,,,0,00,,,M,,M,,"), 0, 0, 1, 0, 0, ' ', 0, 0, ' ', '0', 0, 0, 0, ' ', 0, ' '},
  };
  for (const Case& c : cases) {
    // The record is allocated for the caller, who frees it at the end of each round.
    auto* r = static_cast<NMEA_GGA*>(GPGGA_Dissect(c.sentence.c_str()));
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->id, "GPGGA");
    EXPECT_EQ(r->hour, c.hour) << c.sentence;
    EXPECT_EQ(r->minute, c.minute);
    EXPECT_EQ(r->second, c.second);
    EXPECT_EQ(r->latDegrees, c.latDegrees) << c.sentence;
    EXPECT_FLOAT_EQ(r->latMinutes, c.latMinutes);
    EXPECT_EQ(r->latHemisphere, c.latHemisphere);
    EXPECT_EQ(r->lonDegrees, c.lonDegrees);
    EXPECT_FLOAT_EQ(r->lonMinutes, c.lonMinutes);
    EXPECT_EQ(r->lonHemisphere, c.lonHemisphere);
    EXPECT_EQ(r->fix, c.fix) << c.sentence;
    EXPECT_EQ(r->satellites, c.satellites);
    EXPECT_FLOAT_EQ(r->dilution, c.dilution);
    EXPECT_FLOAT_EQ(r->altitude, c.altitude);
    EXPECT_EQ(r->altitudeUnit, c.altitudeUnit);
    EXPECT_FLOAT_EQ(r->geoidSeparation, c.geoid);
    EXPECT_EQ(r->geoidUnit, c.geoidUnit);
    std::free(r);
  }
}

// A reader connected to a pseudo-terminal, released at the end.
struct GPSTest : ::testing::Test {
  PtyPair line;
  NMEA_GPS* gps = nullptr;
  void SetUp() override {
    ASSERT_TRUE(line.ok());
    gps = NMEA_GPS::GetInstance(line.path(), "rw", 4800, 0, 8, 1);
    ASSERT_NE(gps, nullptr);
    ASSERT_TRUE(gps->Connect());
  }
  void TearDown() override {
    while (GPSGeneral::poInstance) NMEA_GPS::ReleaseInstance();
  }
  // Turns a null result, as a silent line gives, into text that can be compared and printed.
  std::string Next() {
    const char* s = gps->ReadLine();
    return s ? s : "(null)";
  }
};

TEST_F(GPSTest, SentencesComeWholeWithoutTheirLineEnds) {
  // The longest line accepted: 7 characters of header and 120 more. The next one has 128 and is
  // dropped whole, not cut short.
  std::string exact = "$GPTXT," + std::string(120, 'a');  // 127 characters
  std::string longer = "$GPTXT," + std::string(121, 'b');
  std::string bad = Sentence(kNorthEast);
  // Changes the time from 123519 to 123919 while the checksum stays the same, so the two no longer
  // agree.
  bad[10] = '9';
  line.Send("noise before\r\n" + Sentence(kNorthEast) + exact + "\r\n" + longer + "\r\n" + bad + "$GPGSA,x\r\n");
  // Only the carriage return and line feed are taken off; the star and checksum stay in the
  // returned line.
  EXPECT_EQ(Next(), Sentence(kNorthEast).substr(0, Sentence(kNorthEast).size() - 2));
  EXPECT_EQ(Next(), exact);
  EXPECT_EQ(Next(), "$GPGSA,x");  // the long one and the garbled one are gone
  EXPECT_TRUE(gps->IsOK());

  // A silent receiver sets the error flag; reading stops until reconnected.
  EXPECT_EQ(Next(), "(null)");
  EXPECT_TRUE(gps->IsError());
  // This arrives while the error flag is set, so the read below still gives null. The text waits
  // on the line and is returned after the reconnect.
  line.Send("$GPGSA,y\r\n");
  EXPECT_EQ(Next(), "(null)");
  EXPECT_TRUE(gps->Disconnect());
  EXPECT_TRUE(gps->Connect());
  EXPECT_EQ(Next(), "$GPGSA,y");
}

TEST_F(GPSTest, PointsInDecimalDegrees) {
  line.Send("$GPGSV,1\r\n" + Sentence(kNorthEast) + Sentence(kSouthWest));
  // The GPGSV line ahead of the first fix is skipped. Minutes are divided by 60, so 11 degrees 31
  // minutes becomes about 11.5167.
  GPSPoint* p = gps->GetGPSPoint();
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(p->longitude, 11 + 31.0 / 60, 1e-5);
  EXPECT_NEAR(p->latitude, 48 + 7.038 / 60, 1e-5);
  EXPECT_NEAR(p->altitude, 545.4, 1e-4);
  EXPECT_STREQ(p->unit, "M");
  std::free(p);
  p = gps->GetGPSPoint();
  ASSERT_NE(p, nullptr);
  // West and south come out negative. The unit is "F", which this sentence gives for the geoid
  // separation; its altitude is marked M.
  EXPECT_NEAR(p->longitude, -(151 + 12.5678 / 60), 1e-5);
  EXPECT_NEAR(p->latitude, -(33 + 52.1234 / 60), 1e-5);
  EXPECT_STREQ(p->unit, "F");
  std::free(p);
}

TEST_F(GPSTest, SearchGivesUpAtTheFourthSightOfTheFirstType) {
  std::string others;
  // GPGSA is the first type seen. Its fourth sight is the seventh line, which ends the search and
  // leaves one GPGSV and the GPGGA sentence unread.
  for (int i = 0; i < 4; i++) others += "$GPGSA,1\r\n$GPGSV,2\r\n";
  line.Send(others + Sentence(kNorthEast));
  EXPECT_EQ(gps->ReadLine("$GPGGA"), nullptr);
  EXPECT_TRUE(gps->IsOK());
  EXPECT_EQ(Next(), "$GPGSV,2");  // the search stopped right there
  EXPECT_EQ(Next().substr(0, 7), "$GPGGA,");

  // The table keeps the latest line of each type, in the order the types first appeared. The
  // fourth GPGGA ends the update and is not stored, so "e" remains and not "f".
  line.Send("$GPGGA,a\r\n$GPGSA,b\r\n$GPGGA,c\r\n$GPGSV,d\r\n$GPGGA,e\r\n$GPGGA,f\r\n");
  char** table = gps->UpdateInput();
  ASSERT_NE(table, nullptr);
  std::vector<std::string> got;
  for (int i = 0; table[i]; i++) got.push_back(table[i]);
  EXPECT_EQ(got, (std::vector<std::string>{"$GPGGA,e", "$GPGSA,b", "$GPGSV,d"}));
}

TEST_F(GPSTest, OneSharedReaderPerSettings) {
  // Equal settings give the same reader and raise the count to 2. Another speed or mode gives null
  // and adds no reference, so two releases are enough to bring the count to 0.
  EXPECT_EQ(NMEA_GPS::GetInstance(line.path(), "rw", 4800, 0, 8, 1), gps);
  EXPECT_EQ(GPSGeneral::nInstCount, 2);
  EXPECT_EQ(NMEA_GPS::GetInstance(line.path(), "rw", 9600, 0, 8, 1), nullptr);
  EXPECT_EQ(NMEA_GPS::GetInstance(line.path(), "r", 4800, 0, 8, 1), nullptr);
  NMEA_GPS::ReleaseInstance();
  EXPECT_EQ(GPSGeneral::poInstance, gps);
  EXPECT_FALSE(gps->Connect());  // already connected
  EXPECT_TRUE(gps->IsError());
  NMEA_GPS::ReleaseInstance();
  EXPECT_EQ(GPSGeneral::poInstance, nullptr);
  EXPECT_EQ(GPSGeneral::nInstCount, 0);

  char header[7];
  // Getting an instance does not open the device; a path that does not exist only shows when
  // Connect fails.
  NMEA_GPS* other = NMEA_GPS::GetInstance("/nonexistent/tty", "rw", 4800, 0, 8, 1);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->Connect());
  EXPECT_FALSE(other->Disconnect());
  // The buffer of 7 holds the six characters of the header and a null. With no buffer given, the
  // header is still returned.
  EXPECT_STREQ(other->GetLineHeader("$GPGGA,1", header), "$GPGGA");
  EXPECT_STREQ(other->GetLineHeader("$GPX,1", nullptr), "$GPX");
  EXPECT_TRUE(other->IsOK());
  EXPECT_EQ(other->DissectLine("$GPGSA,1"), nullptr);
  EXPECT_EQ(other->DissectLine("GPGGA,1"), nullptr);
  auto* record = static_cast<NMEA_GGA*>(other->DissectLine(Sentence(kNorthEast).c_str()));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->satellites, 8);
  std::free(record);
}

TEST(GPSOldReader, TextRecordsInRadians) {
  PtyPair line;
  ASSERT_TRUE(line.ok());
  SIO* port = SIOOpen(line.path(), "rw", 4800, 0, 8, 1);
  ASSERT_NE(port, nullptr);
  GPSReader* reader = GPSOpen(port, 0);
  ASSERT_NE(reader, nullptr);
  // Each call reads one line, and the position is complete only with the sixth. The latitude 0.5
  // and longitude 1.0 are radians and come back as degrees with the longitude first: 57.2958 and
  // 28.6479.
  const char* lines[] = {"TIME,LAT,LON,ALT", "12:00:00.00", "short", "0.500000000", "1.000000000", "100.0000000"};
  std::vector<bool> results;
  for (const char* text : lines) {
    line.Send(std::string(text) + "\r\n");
    double* r = GPSRead(reader);
    results.push_back(r != nullptr);
    if (!r) continue;
    EXPECT_DOUBLE_EQ(r[0], 57.29577951308232);
    EXPECT_DOUBLE_EQ(r[1], 28.64788975654116);
    EXPECT_DOUBLE_EQ(r[2], 100);
    EXPECT_STREQ(reader->georef, "LONG/LAT    E012");
  }
  EXPECT_EQ(results, (std::vector<bool>{false, false, false, false, false, true}));
  // Closing the reader leaves the port open, and the next reader uses the same port.
  GPSClose(reader);

  reader = GPSOpen(port, 1);
  // The second format has fixed columns: latitude at 14 with its hemisphere at 23, longitude at 25
  // with its hemisphere at 35. The blanks between them keep each field in its place.
  std::string record(44, ' ');
  record.replace(0, 6, "#GXGXP");
  record.replace(14, 8, "3352.123");
  record[23] = 'S';
  record.replace(25, 9, "15112.567");
  record[35] = 'W';
  record[43] = 'F';
  line.Send(record + "\r\n");
  double* r = GPSRead(reader);
  ASSERT_NE(r, nullptr);
  EXPECT_NEAR(r[0], -(151 + 12.567 / 60), 1e-9);
  EXPECT_NEAR(r[1], -(33 + 52.123 / 60), 1e-9);
  GPSClose(reader);

  // IMPTrap gives 0 when the call inside raises an error, which is how the refusals below are seen
  // without ending the test. A pointer that is no port and an unknown reader kind share error
  // number 12.
  EXPECT_EQ(IMPTrap([&] { GPSOpen(nullptr, 0); }), 0);
  EXPECT_NE(std::strstr(imp_errstring, "Cannot open GPS until I/O device has been opened"), nullptr);
  int notAPort = 0;
  EXPECT_EQ(IMPTrap([&] { GPSOpen(reinterpret_cast<SIO*>(&notAPort), 0); }), 0);
  EXPECT_EQ(imp_errno, 12);
  EXPECT_EQ(IMPTrap([&] { GPSOpen(port, 2); }), 0);
  EXPECT_EQ(imp_errno, 12);
  SIOClose(port);
}

}  // namespace

}  // namespace gps_test
