// Orbit records for the tests of the orbit codec and its segments.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/gdb/sensor/ephemeris.h"

namespace orbittest {

// Make builds a record on the C heap: common fields first, then one OrbitLine carrying the segment
// that suits the type. The Record it returns owns all this, and Freed passes the record to
// GDBSatEphemerisFree before freeing the struct itself, since the reverse order would read freed
// memory.
struct Freed {
  void operator()(GDBSatEphemeris* r) const {
    GDBSatEphemerisFree(r);
    std::free(r);
  }
};
using Record = std::unique_ptr<GDBSatEphemeris, Freed>;

// A record of the type with `lines` lines (records for AVHRR), every
// number distinct.
inline Record Make(int type, int lines) {
  // Zeroed memory leaves every field not set below at zero or null.
  Record r(static_cast<GDBSatEphemeris*>(std::calloc(1, sizeof(GDBSatEphemeris))));
  std::strcpy(r->SatelliteDesc, "Test satellite");
  std::strcpy(r->SatelliteSensor, "PLA");
  r->UtmXUL = 500000.25;
  r->UtmYUL = 4100000.5;
  r->LatCentreDeg = 45.25;
  r->LongCentreDeg = -75.5;
  r->Type = type;
  // Such a record keeps a null OrbitLine.
  if (type == GDB_ORBIT_NO_DATA) return r;
  r->OrbitLine = static_cast<GDBOrbitLine*>(std::calloc(1, sizeof(GDBOrbitLine)));
  if (type == GDB_ORBIT_ATTITUDE) {
    AttSeg* a = r->OrbitLine->AttitudeSeg = static_cast<AttSeg*>(std::calloc(1, sizeof(AttSeg)));
    a->Roll = 0.125;
    a->NumberData = lines;
    a->Line = static_cast<GDBAttLine*>(std::calloc(static_cast<size_t>(lines), sizeof(GDBAttLine)));
    // The factor is -1/1024, so these values are exact in binary.
    for (int i = 0; i < lines; ++i) a->Line[i] = {i + 0.5, -0.0009765625 * (i + 1)};
  } else if (type == GDB_ORBIT_RADAR) {
    RadarSeg* s = r->OrbitLine->RadarSegment = static_cast<RadarSeg*>(std::calloc(1, sizeof(RadarSeg)));
    std::strcpy(s->Ellipsoid, "WGS84");
    s->PixelSpacing = 12.5;
    s->LineSpacing = 6.25;
    s->NumberData = lines;
    s->Line = static_cast<GDBRadarLine*>(std::calloc(static_cast<size_t>(lines), sizeof(GDBRadarLine)));
    for (int i = 0; i < lines; ++i) s->Line[i] = {800000 + i, 900000 + i, -45.5f, 10.0f, 180.0f, -120.25f, 0.0f, 1.5f};
  } else {
    // Any type not handled above gets an AVHRR segment.
    AvhrrSeg* s = r->OrbitLine->AvhrrSegment = static_cast<AvhrrSeg*>(std::calloc(1, sizeof(AvhrrSeg)));
    std::strcpy(s->AvhImageFormat, "HRPT");
    std::strcpy(s->AvhText[24], "7200.5");
    s->AvhIsAscending = 1;
    s->AvhNumRecordsPerBlock = 6;
    s->AvhNumScanlineRecords = lines;
    s->Line = static_cast<GDBAvhrrLine*>(std::calloc(static_cast<size_t>(lines), sizeof(GDBAvhrrLine)));
    for (int i = 0; i < lines; ++i) {
      s->Line[i].ScanLineNum = i + 1;
      s->Line[i].StartScanTimeGMTMsec = 1000 * i;
      s->Line[i].Quality[0] = static_cast<uint8_t>(i);
      s->Line[i].SpaceScans[4] = -i;
    }
  }
  return r;
}

}  // namespace orbittest
