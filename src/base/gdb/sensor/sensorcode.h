// The sensor code of a satellite scene, from its orbit record's sensor
// name: it selects the form of the satellite model's equations.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBSatEphemeris;

enum { GDB_SENSOR_UNKNOWN = -999 };

// The code of the first sensor name the orbit's SatelliteSensor begins
// with (any case); the pixel size tells apart the finer modes of SAR, TM
// and IKONOS scenes. An unknown sensor is error 11 with its name (not
// trapped here), GDB_SENSOR_UNKNOWN when errors do not unwind.
ZYQ_API int GetSensor(const GDBSatEphemeris* orbit);
