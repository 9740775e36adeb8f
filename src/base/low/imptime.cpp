// The date and time forms by code, from the wall clock or a given instant, blank-padded to 16 characters in the
// caller's buffer or trimmed in the shared one; and the microseconds since the process started.
#include "base/low/imptime.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "platform/clock/clock.h"

// Format codes (local time unless said):
//   0 hh:mm:ss               8 hh:mm ddMmmyyyy
//   1 dd-Mmm-yy              9 ddMmmyyyy
//   2 dd-mm-yy              10 dd-mm-yyyy
//   3 mm-dd-yy              11 dd-mm-yyyy GMT (UTC date)
//   4 hh:mm dd-Mmm-yy       12 hh:mm:ss (UTC) and the local offset in hours
//   5 hh:mm:ss:mmm          13 yyyy-mm-dd hh:mm:ss
//   6 seconds since 1970 less 63,115,200, a point and milliseconds
//  14 seconds since 1970, a point and milliseconds

namespace {

const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

// The longest form (code 13) has 19 characters.
constexpr size_t kTimeBuffer = 20;
char gShared[kTimeBuffer];
// The process start is taken at load (or at an earlier first use from
// another module's start-up code).
int64_t ProcessStart() {
  static const int64_t start = PLTMonotonicMicros();
  return start;
}
[[maybe_unused]] const int64_t gProcessStartAtLoad = ProcessStart();

// Formats the instant into out (20 bytes), blank-padded to 16.
void FormatTime(char* out, int code, int64_t seconds, int millis) {
  time_t t = static_cast<time_t>(seconds);
  tm local{};
  localtime_r(&t, &local);
  char mon[4];
  std::memcpy(mon, kMonths + 3 * local.tm_mon, 3);
  mon[3] = '\0';
  const int day = local.tm_mday;
  const int month = local.tm_mon + 1;
  const int year = local.tm_year + 1900;
  const int yy = year % 100;
  const int hh = local.tm_hour, mi = local.tm_min, ss = local.tm_sec;

  char text[64];
  switch (code) {
    case 0:
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", hh, mi, ss);
      break;
    case 1:
      std::snprintf(text, sizeof text, "%02d-%s-%02d", day, mon, yy);
      break;
    case 2:
      std::snprintf(text, sizeof text, "%02d-%02d-%02d", day, month, yy);
      break;
    case 3:
      std::snprintf(text, sizeof text, "%02d-%02d-%02d", month, day, yy);
      break;
    case 4:
      std::snprintf(text, sizeof text, "%02d:%02d %02d-%s-%02d", hh, mi, day, mon, yy);
      break;
    case 5:
      std::snprintf(text, sizeof text, "%02d:%02d:%02d:%03u", hh, mi, ss, static_cast<unsigned>(millis));
      break;
    case 6: {
      // After 1973-09 the count has ten digits; it then simply widens.
      long count = static_cast<long>(seconds);
      if (count > 63115200L) count -= 63115200L;
      std::snprintf(text, sizeof text, "%9ld.%03u", count, static_cast<unsigned>(millis));
      break;
    }
    case 7:
      std::snprintf(text, sizeof text, "%02d-%s-%04d", day, mon, year);
      break;
    case 8:
      std::snprintf(text, sizeof text, "%02d:%02d %02d%s%04d", hh, mi, day, mon, year);
      break;
    case 9:
      std::snprintf(text, sizeof text, "%02d%s%04d", day, mon, year);
      break;
    case 10:
      std::snprintf(text, sizeof text, "%02d-%02d-%04d", day, month, year);
      break;
    case 11:
    case 12: {
      tm utc{};
      gmtime_r(&t, &utc);
      // The local offset from UTC in hours, nudged so that an offset that
      // falls exactly between two tenths (5:45 is 5.75) rounds upwards.
      double offset = local.tm_gmtoff / 3600.0 + 0.00000001;
      char full[64];
      std::snprintf(full, sizeof full, "%02d-%02d-%04d %02d:%02d:%02d %5.1f", utc.tm_mday, utc.tm_mon + 1,
                    utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec, offset);
      full[25] = '\0';
      if (code == 11)
        std::snprintf(text, sizeof text, "%.10s GMT", full);
      else
        std::snprintf(text, sizeof text, "%s", full + 11);
      break;
    }
    case 13:
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hh, mi, ss);
      break;
    case 14:
      std::snprintf(text, sizeof text, "%10ld.%03u", static_cast<long>(seconds), static_cast<unsigned>(millis));
      break;
    default:
      IMPError(11, IMP_FATAL,
               NLSLookup("@UnsupportedTimeDateFormatCode_NUM_:Unsupported time/date format code `%d' provided."), code);
      text[0] = '\0';
      break;
  }
  std::snprintf(out, kTimeBuffer, "%-16.19s", text);
}

}  // namespace

// Formats a given instant; IMPTime hands it the wall clock. Tests reach it
// directly so that they need not depend on the clock's value.
char* IMPTimeAt(char* buffer, int code, int64_t seconds, int millis) {
  char* out = buffer ? buffer : gShared;
  FormatTime(out, code, seconds, millis);
  if (!buffer) {
    size_t n = std::strlen(out);
    while (n > 0 && out[n - 1] == ' ') out[--n] = '\0';
  }
  return out;
}

char* IMPTime(char* buffer, int code) {
  int64_t seconds = 0;
  int millis = 0;
  PLTWallClock(&seconds, &millis);
  return IMPTimeAt(buffer, code, seconds, millis);
}

double GetMicroSeconds() { return static_cast<double>(PLTMonotonicMicros() - ProcessStart()); }
