// Orbit segments (type 160) of ZYQDSK files: the byte image of the orbit
// record (base/gdb/sensor/ephemeris.h) kept from data block 1.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBSatEphemeris;

// The SatEphemerisIO slot: func 0 reads into the caller's record (which
// then owns the type record and lines read; what it held before is not
// released), 1 writes it. Segment 0 reads the first orbit segment, or
// writes to a new one. Arms no trap: errors (46, 11, 20, 23) go to the
// caller's. Answers 0.
ZYQ_API int IDBSatEphemerisIO(FILE* fp, int func, int segment, GDBSatEphemeris* record);
ZYQ_API void IDBSatEphemerisFree(GDBSatEphemeris* record);
// The first orbit segment of the file, -1 when there is none.
ZYQ_API int Find1stEpSegment(FILE* fp);

// A new orbit segment named "ORBIT" sized for the record (and the record's
// attitude or radar block count set to match), its first data block
// holding the segment's name; -1 when none could be made (errors are
// handled here, whatever traps are armed).
int idbCreateOrbitSegment(FILE* fp, GDBSatEphemeris* record);
