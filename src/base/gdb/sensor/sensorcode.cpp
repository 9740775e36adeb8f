// The table of sensor names matched as prefixes, longer names before those they begin with, and the finer-mode
// codes chosen by pixel size; an unknown sensor is an error.
#include "base/gdb/sensor/sensorcode.h"

#include <strings.h>

#include <cstring>

#include "base/gdb/sensor/ephemeris.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// A sensor name, its code, and the code for the finer mode when the pixel
// size is `finePixel` (0: none).
struct Sensor {
  const char* name;
  int code;
  double finePixel;
  int fineCode;
};

// Tried in order: the first name the sensor text begins with wins, so a
// longer name comes before any name it begins with.
const Sensor kSensors[] = {{"PLA", 0, 0, 0},
                           {"MLA", 1, 0, 0},
                           {"ASTER", 8, 0, 0},
                           {"SAR", 9, 6.25, 19},
                           {"LISS-1", 10, 0, 0},
                           {"LISS-2", 11, 0, 0},
                           {"LISS-3", 12, 0, 0},
                           {"LISS-L3", 13, 0, 0},
                           {"LISS-P3", 14, 0, 0},
                           {"LISS-W3", 15, 0, 0},
                           {"LISS-M3", 16, 0, 0},
                           {"EOC", 17, 0, 0},
                           {"IRS", 18, 0, 0},
                           {"TM", 23, 15, 24},
                           {"ETM", 24, 0, 0},
                           {"IKO", 25, 4, 26},
                           {"QBIRD_PAN_STD", 28, 0, 0},
                           {"QBIRD_PAN", 27, 0, 0},
                           {"QBIRD_MULTI_STD", 30, 0, 0},
                           {"QBIRD_MULTI", 29, 0, 0},
                           {"SPOT5_PAN_2_5", 31, 0, 0},
                           {"SPOT5_PAN_5", 32, 0, 0},
                           {"SPOT5_MULTI", 33, 0, 0},
                           {"MERIS_FR", 34, 0, 0},
                           {"MERIS_RR", 35, 0, 0},
                           {"MERIS_LR", 36, 0, 0},
                           {"ASAR", 37, 0, 0},
                           {"EROS", 38, 0, 0},
                           {"NEW", 39, 0, 0}};

}  // namespace

int GetSensor(const GDBSatEphemeris* orbit) {
  const char* text = orbit ? orbit->SatelliteSensor : "";
  for (const Sensor& s : kSensors)
    if (strncasecmp(text, s.name, std::strlen(s.name)) == 0)
      return s.finePixel != 0 && orbit->PixelRes == s.finePixel ? s.fineCode : s.code;
  IMPError(11, IMP_ERROR, NLSLookup("@InvalidSensor_EXP_:Invalid Sensor %s"), text);
  return GDB_SENSOR_UNKNOWN;
}
