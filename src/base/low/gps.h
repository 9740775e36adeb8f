// Positions from a GPS receiver on a serial port.
//
// NMEA_GPS is the reader of NMEA 0183 sentences: one shared instance per
// process, holding the port settings it was asked for; its "$GPGGA" (fix
// data) sentences are parsed into a record of time, position, fix quality
// and altitude. The older interface (GPSOpen, GPSRead, GPSClose) reads
// either a four-line text record or a one-line "#GXGXP" record from a port
// the caller opened.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

struct SIO;
class NMEA_GPS;

// The fix data of one "$GPGGA" sentence (a heap block the caller frees with
// free()). Hemispheres and units are blank when the value is 0.
struct NMEA_GGA {
  char id[10];  // "GPGGA"
  uint8_t hour, minute, second;
  int16_t latDegrees;
  float latMinutes;
  char latHemisphere;  // 'N', 'S' or blank
  int16_t lonDegrees;
  float lonMinutes;
  char lonHemisphere;  // 'E', 'W' or blank
  char fix;            // the sentence's fix quality digit
  int32_t satellites;
  float dilution;  // horizontal dilution of precision
  float altitude;
  char altitudeUnit;
  float geoidSeparation;
  char geoidUnit;
};

// A position in decimal degrees (a heap block the caller frees with free()).
struct ZYQ_API GPSPoint {
  double longitude;  // east positive
  double latitude;   // north positive
  double altitude;
  char unit[24];  // the geoid separation's unit letter
};

// A sentence identifier (with its "$") and the function that parses such a
// sentence into a new record.
struct ZYQ_API NMEA_LineAlgo {
  char id[8];
  void* (*dissect)(const char* sentence);
};

// Plain values for callers that keep positions of their own.
struct ZYQ_API LatLong {
  double latitude = 0;
  double longitude = 0;
  LatLong& operator=(const LatLong&) = default;
};
struct ZYQ_API GPSBase {
  LatLong position;
  double altitude = 0;
  GPSBase& operator=(const GPSBase&) = default;
};
struct ZYQ_API GPS_Data {
  GPSBase fix;
  int32_t satellites = 0;
  float dilution = 0;
  GPS_Data& operator=(const GPS_Data&) = default;
};

class ZYQ_API GPSGeneral {
 public:
  GPSGeneral();
  virtual ~GPSGeneral();
  // Stores the settings and opens the port; the port, or null.
  SIO* Open(const char* device, const char* mode, int baud, int parity, int dataBits, int stopBits);
  void Close();
  // True when a waiting character was read.
  bool ReadChar(char* c);

  ZYQ_LOCAL static NMEA_GPS* poInstance;
  ZYQ_LOCAL static int nInstCount;

 protected:
  SIO* stream_ = nullptr;
  char device_[64] = {};
  char mode_[4] = {};
  int baud_ = 0;
  uint8_t dataBits_ = 0, stopBits_ = 0, parity_ = 0;
};

class ZYQ_API NMEA_GPS : public GPSGeneral {
 public:
  // The process's reader for these settings: the existing one when its
  // settings are the same (one more user), null when they differ, else a
  // new one. The port is opened by Connect.
  static NMEA_GPS* GetInstance(const char* device, const char* mode, int baud, int parity, int dataBits, int stopBits);
  // One user less; the last one destroys the reader.
  static void ReleaseInstance();

  bool Connect();
  bool Disconnect();
  bool IsError() const { return error_ != 0; }
  bool IsOK() const { return error_ == 0; }

  // The next sentence without its line end, in the reader's line buffer;
  // null (and the error flag set) when the receiver sent nothing.
  virtual char* ReadLine();
  // The next sentence whose first six characters are the identifier; null
  // when the first sentence type read comes a fourth time first.
  char* ReadLine(const char* id);
  // Reads sentences until the first type read comes a fourth time and
  // answers the table of the latest sentence of each type, in the order
  // the types first came, ended by a null; null when a read failed.
  char** UpdateInput();
  // The "$" and identifier of the sentence into the buffer (null: the
  // reader's own header buffer), at most six characters.
  char* GetLineHeader(const char* sentence, char* buffer);
  // A new record for a sentence of a known type, or null.
  void* DissectLine(const char* sentence);
  // The next "$GPGGA" fix in decimal degrees, or null.
  virtual GPSPoint* GetGPSPoint();

 private:
  NMEA_GPS();
  ~NMEA_GPS() override;
  NMEA_GPS(const NMEA_GPS&) = delete;
  NMEA_GPS& operator=(const NMEA_GPS&) = delete;

  char line_[128] = {};
  char* header_ = nullptr;
  char** lines_ = nullptr;
  int16_t capacity_ = 0;
  uint8_t error_ = 0;
  NMEA_LineAlgo* algorithms_ = nullptr;
};

// A new record for a "$GPGGA" sentence (free() it).
ZYQ_API void* GPGGA_Dissect(const char* sentence);
// Extracts the next field that the template describes from the data (both
// given: a new parse; both null: go on) and answers a pointer to its value
// in storage the next call overwrites; null when the template is used up.
ZYQ_API void* GPSParser(const char* format, const char* data);

// The older reader: type 0 reads the four-line text records (a line
// beginning "TIME,LAT,LON,ALT", then time, latitude and longitude in
// radians and altitude); type 1 the one-line "#GXGXP" records.
struct GPSReader {
  int type;
  char latitude[32], longitude[32], altitude[32];
  char line[48];
  SIO* stream;
  int state;
  double result[3];  // longitude, latitude (degrees), altitude
  char georef[17];
};
ZYQ_API GPSReader* GPSOpen(SIO* stream, int type);
// The three result values when a record is complete, else null.
ZYQ_API double* GPSRead(GPSReader* reader);
ZYQ_API int GPSClose(GPSReader* reader);
