// AVHRR calibration from the text segment: the key and value lines read back with their checks, the built-in
// tables of the TIROS-N to NOAA-14 satellites, thermal slopes from a blackbody temperature and counts to kelvin.
#include "base/geomodel/avhtexcal.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/textaccess.h"
#include "base/gdb/core/textread.h"
#include "base/geomodel/avhcalib.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// The looked-up text goes through "%s", so a percent sign in it is not read as a format. Callers
// count on no return: they use the words they have just tested without a branch of their own.
[[noreturn]] void Fail(const char* text) {
  IMPError(20, IMP_ERROR, "%s", NLSLookup(text));
  std::abort();  // not reached: the error unwinds to the caller's trap
}

// Splits a text at any of the separators, dropping empty words.
std::vector<std::string> Words(const std::string& text, const char* separators) {
  // "LONG = -75.5 LAT = 45" split at blank and '=' gives LONG, -75.5, LAT and 45, with the empty
  // pieces between neighbouring separators dropped.
  std::vector<std::string> words;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = text.find_first_of(separators, at);
    const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!word.empty()) words.push_back(word);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return words;
}

// True only when the whole word is a number: "12.5" passes, "12.5x" and an empty word do not.
// *value is written in either case, so a failed reading also changes it.
bool Number(const std::string& word, double* value) {
  char* end = nullptr;
  *value = std::strtod(word.c_str(), &end);
  return end && end != word.c_str() && *end == '\0';
}

bool Integer(const std::string& word, int* value) {
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  *value = int(v);
  return end && end != word.c_str() && *end == '\0';
}

bool Is(const std::string& key, const char* name) { return strcasecmp(key.c_str(), name) == 0; }
// Compares only the length of the prefix, without regard to case, so a key such as ASCEND/DESCEND
// matches ASCEND.
bool Begins(const std::string& key, const char* prefix) {
  return strncasecmp(key.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Calls `line` with the key and value of every line of the segment that
// has both: the key before the first colon, its trailing white space
// stripped, leading blanks and tabs skipped, cut to 79 characters; the
// value up to the next colon or line end, as it stands.
void ForEachLine(FILE* fp, int segment, const std::function<void(const std::string&, const std::string&)>& line) {
  // The whole text is read first: a line refused below then leaves no
  // reading half done in the driver.
  GDBTextHandle handle{};
  GDBTextAccess(fp, &handle, "r", segment, nullptr);
  std::vector<std::string> texts;
  char buffer[257];
  while (GDBTextRead(&handle, buffer, sizeof buffer)) texts.emplace_back(buffer);
  for (const std::string& text : texts) {
    const size_t colon = text.find_first_of(":\n");
    if (colon == std::string::npos || text[colon] != ':') continue;
    std::string key = text.substr(0, colon);
    const size_t first = key.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    key = key.substr(first);
    key.erase(key.find_last_not_of(" \t\r\n") + 1);
    if (key.size() > 79) key.resize(79);
    const size_t end = text.find_first_of(":\n", colon + 1);
    // The next colon ends the value: "DAY: 12:30" hands on " 12". A value of blanks alone is not
    // empty and still reaches the callback, which has to cope with finding no words in it.
    const std::string value = text.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
    if (value.empty()) continue;
    line(key, value);
  }
}

// The numbered key "NAME(n)": n when it lies from low to high, else 0.
int Numbered(const std::string& key, const char* name, int low, int high) {
  const size_t n = std::strlen(name);
  // One digit is all the length allows: PRT(3) is 3 + 3 characters long and gives 3, while PRT(12)
  // gives 0. The name itself is not compared, so callers test it with Begins first.
  if (key.size() != n + 3 || key[n] != '(' || key[n + 2] != ')') return 0;
  const int number = key[n + 1] - '0';
  return number >= low && number <= high ? number : 0;
}

// The rows of wave stand for channels 3, 4 and 5 and its columns for the four temperature ranges
// that RangeOf tells apart; space has one radiance per channel.
struct Tables {
  const char* name;
  int boundarySet;  // 0: TIROS-N to NOAA-11, 1: NOAA-12 to NOAA-14
  double wave[3][4];
  double space[3];
};

// Kelvin. RangeOf compares just the middle three of a row. Set 0 has 320 twice, and its satellites
// repeat the third wave number in the fourth column, so values above 320 use the same number as
// those just below it.
const double kBoundaries[2][5] = {{180, 225, 275, 320, 320}, {190, 230, 270, 290, 330}};

const Tables kTables[] = {
    {"TIROS-N",
     0,
     {{2631.81, 2635.15, 2638.05, 2638.05}, {911.13, 911.54, 912.01, 912.01}, {911.13, 911.54, 912.01, 912.01}},
     {0, -1.151, -1.151}},
    {"NOAA-6",
     0,
     {{2649.9, 2653.9, 2658.05, 2658.05}, {910.72, 911.41, 912.14, 912.14}, {910.72, 911.41, 912.14, 912.14}},
     {0, -2.18222, -2.18222}},
    {"NOAA-7",
     0,
     {{2670.3, 2670.3, 2671.9, 2671.9}, {926.2, 926.8, 927.22, 927.22}, {840.1, 840.5, 840.872, 840.872}},
     {0, -1.176, -1.346}},
    {"NOAA-8",
     0,
     {{2631.52, 2636.05, 2639.18, 2639.18}, {913.36, 913.865, 914.305, 914.305}, {913.36, 913.865, 914.305, 914.305}},
     {0, -2.784, -2.784}},
    {"NOAA-9",
     0,
     {{2670.93, 2674.81, 2678.11, 2678.11}, {928.5, 929.02, 929.46, 929.46}, {844.41, 844.8, 845.19, 845.19}},
     {0, -3.384, -2.313}},
    {"NOAA-10",
     0,
     {{2658.53, 2657.6, 2660.76, 2660.76}, {908.73, 909.18, 909.58, 909.58}, {908.73, 909.18, 909.58, 909.58}},
     {0, 0, 0}},
    {"NOAA-11",
     0,
     {{2663.5, 2668.15, 2671.4, 2671.4}, {926.81, 927.36, 927.83, 927.83}, {841.4, 841.81, 842.2, 842.2}},
     {0, 0, 0}},
    {"NOAA-12",
     1,
     {{2632.713, 2636.669, 2639.61, 2640.817},
      {920.0158, 920.5504, 921.0291, 921.2741},
      {836.6847, 837.0251, 837.3641, 837.5612}},
     {0, 0, 0}},
    {"NOAA-13",
     1,
     {{2636.124, 2640.147, 2643.153, 2644.382},
      {924.0114, 924.5165, 924.9732, 925.2164},
      {836.1164, 836.4339, 836.7651, 836.952}},
     {0, -5.31, -3.28}},
    {"NOAA-14",
     1,
     {{2638.652, 2642.807, 2645.899, 2647.169},
      {928.2603, 928.8284, 929.3323, 929.5878},
      {834.4496, 834.8066, 835.1647, 835.374}},
     {0.0069, -4.05, -2.29}},
};

const Tables* Find(const char* satellite) {
  for (const Tables& t : kTables)
    if (strcasecmp(t.name, satellite) == 0) return &t;
  return nullptr;
}

// A value on a boundary belongs to the range below it, and values beyond the ends fall in the
// first or last range. With set 1, 270 gives 1, 280 gives 2 and 300 gives 3. It serves
// temperatures and radiances alike, as long as the boundaries rise.
int RangeOf(const double* boundaries, double value) {
  if (value <= boundaries[1]) return 0;
  if (value <= boundaries[2]) return 1;
  if (value <= boundaries[3]) return 2;
  return 3;
}

// The equals sign is a separator, so "X = 100 Y = 200" and "X 100 Y 200" read alike. A flag is set
// only when both numbers of its pair have been read, and the caller's pairing checks rest on that.
void ReadGcp(AVHCalibrationInfo* info, const std::string& value, bool* lonLat, bool* xy) {
  const std::vector<std::string> w = Words(value, "\t =\n");
  if (w.empty()) Fail("@InvalidGCPlineInAVHRRtestSeg:Invalid GCP line in AVHRR text segment.\n");
  if (Is(w[0], "LONG")) {
    const char* bad = "@InvalidGCP-LONG-LATlineInAVHRRtestSeg:Invalid GCP-LONG/LAT line in AVHRR text segment.\n";
    if (w.size() < 3 || !Number(w[1], &info->dfGcpLong) || !Is(w[2], "LAT")) Fail(bad);
    if (w.size() < 4 || !Number(w[3], &info->dfGcpLat)) {
      IMPError(20, IMP_ERROR, "Invalid GCP-LONG/LAT line in AVHRR text segment.\n");
      return;
    }
    *lonLat = true;
  } else if (Is(w[0], "X")) {
    if (w.size() < 4 || !Number(w[1], &info->dfGcpX) || !Is(w[2], "Y") || !Number(w[3], &info->dfGcpY))
      Fail("@InvalidGCP-X-YlineInAVHRRtestSeg:Invalid GCP-X/Y line in AVHRR text segment.\n");
    *xy = true;
  } else if (Is(w[0], "D")) {
    int d = 0;
    if (w.size() < 2 || !Integer(w[1], &d))
      Fail("@InvalidGCP-DlineInAVHRRtestSeg:Invalid GCP-D line in AVHRR text segment.\n");
    info->nGcpD = d;
  } else {
    Fail("@InvalidGCPlineInAVHRRtestSeg:Invalid GCP line in AVHRR text segment.\n");
  }
}

// Exactly five numbers of a SLOPES or INTERCEPTS line.
void ReadFive(const std::string& value, double* out, const char* invalid, const char* tooFew, const char* tooMany) {
  // The count is tested before the numbers, so a trailing remark is reported as too many values. A
  // bad number stops the reading with the earlier ones already in out.
  const std::vector<std::string> w = Words(value, "\t \n");
  if (w.size() < 5) Fail(tooFew);
  if (w.size() > 5) Fail(tooMany);
  for (int i = 0; i < 5; ++i)
    if (!Number(w[size_t(i)], &out[i])) Fail(invalid);
}

}  // namespace

// Clears its flags first and sets them again only after the last check, so a refused segment
// leaves them at zero even though fields may have been filled. Lines may come in any order, a
// repeated key overrides the earlier one, and unknown keys are passed over.
void AVHSetBasicInfoFromTexSeg(AVHCalibrationInfo* info, FILE* fp, int segment) {
  info->bBasicInfo = info->bDate = info->bGcp = info->bAscendDescend = info->bRotated = info->bTle = 0;
  info->nGcpD = 1;
  bool satid = false, year = false, day = false, lonLat = false, xy = false, line1 = false, line2 = false;
  bool direction = false, rotated = false;
  ForEachLine(fp, segment, [&](const std::string& key, const std::string& value) {
    const std::vector<std::string> w = Words(value, "\t \n");
    if (Is(key, "SATID")) {
      if (w.empty()) Fail("@InvalidSATIDlineInAVHRRtestSeg:Invalid SATID line in AVHRR text segment.\n");
      std::snprintf(info->szSatellite, sizeof info->szSatellite, "%s", w[0].c_str());
      satid = true;
    } else if (Is(key, "YEAR")) {
      int y = 0;
      // A two-digit year such as 95 is refused here, not completed.
      if (w.empty() || !Integer(w[0], &y) || y < 1972)
        Fail("@InvalidYEARlineInAVHRRtestSeg:Invalid YEAR line in AVHRR text segment.\n");
      info->nYear = y;
      year = true;
    } else if (Is(key, "DAY")) {
      double d = 0;
      // Days count from 1 and may have a fraction, so the last day of a leap year runs from 366 to
      // 367.
      if (w.empty() || !Number(w[0], &d) || d < 1 || d > 367)
        Fail("@InvalidDAYlineInAVHRRtestSeg:Invalid DAY line in AVHRR text segment.\n");
      info->dfDay = d;
      day = true;
    } else if (Is(key, "GCP")) {
      ReadGcp(info, value, &lonLat, &xy);
    } else if (Begins(key, "ASCEND")) {
      // A value of blanks becomes an empty word, which matches none of the prefixes and is
      // refused. N/A stores -1 but still counts as given, so bAscendDescend says that the line was
      // there, not that the direction is known.
      const std::string first = w.empty() ? "" : w[0];
      if (Begins(first, "ASCEND"))
        info->nAscendDescend = 0;
      else if (Begins(first, "DESCEND"))
        info->nAscendDescend = 1;
      else if (Begins(first, "N/A"))
        info->nAscendDescend = -1;
      else
        Fail("@InvalidASCENDlineInAVHRRtestSeg:Invalid ASCEND line in AVHRR text segment.\n");
      direction = true;
    } else if (Begins(key, "ROTATE")) {
      const std::string first = w.empty() ? "" : w[0];
      if (Is(first, "YES") || Is(first, "TRUE"))
        info->nRotated = 1;
      else if (Is(first, "NO") || Is(first, "FALSE"))
        info->nRotated = 0;
      else
        Fail("@InvalidROTATElineInAVHRRtestSeg:Invalid ROTATE line in AVHRR text segment.\n");
      rotated = true;
    } else if (Begins(key, "TLELINE")) {
      std::string line = value;
      line.erase(line.find_last_not_of("\r\n") + 1);
      if (line.size() > 80) line.resize(80);
      if (!line.empty() && line[0] == '1') {
        std::snprintf(info->szTleLine1, sizeof info->szTleLine1, "%s", line.c_str());
        line1 = true;
      } else if (!line.empty() && line[0] == '2') {
        std::snprintf(info->szTleLine2, sizeof info->szTleLine2, "%s", line.c_str());
        line2 = true;
      } else {
        Fail("@InvalidTLELINElineInAVHRRtestSeg:Invalid TLELINE line in AVHRR text segment.\n");
      }
    }
  });
  if (!satid) Fail("@MissingSATIDlineInAVHRRtestSeg:Missing SATID line in AVHRR text segment.\n");
  if (!year) Fail("@MissingYEARlineInAVHRRtestSeg:Missing YEAR line in AVHRR text segment.\n");
  if (!day) Fail("@MissingDAYlineInAVHRRtestSeg:Missing DAY line in AVHRR text segment.\n");
  // A ground point needs both its position and its pixel; either half alone is an error, and so is
  // half an element set. Having neither is allowed and just leaves bGcp or bTle at zero.
  if (xy && !lonLat) Fail("@MissingGCP-LONG-LATlineInAVHRRtestSeg:Missing GCP-LONG/LAT line in AVHRR text segment.\n");
  if (lonLat && !xy) Fail("@MissingGCP-X-YlineInAVHRRtestSeg:Missing GCP-X/Y line in AVHRR text segment.\n");
  if (line2 && !line1) Fail("@MissingTLELINE-Line1lineInAVHRRtestSeg:Missing TLELINE-Line 1 in AVHRR text segment.\n");
  if (line1 && !line2) Fail("@MissingTLELINE-Line2lineInAVHRRtestSeg:Missing TLELINE-Line 2 in AVHRR text segment.\n");
  info->bBasicInfo = info->bDate = 1;
  info->bGcp = lonLat && xy;
  if (!info->bGcp) info->nGcpD = 1;
  info->bAscendDescend = direction;
  info->bRotated = rotated;
  info->bTle = line1 && line2;
}

// Both lines or neither: with neither, bSlopesIntercepts becomes zero and no error is raised. Each
// line has values for five channels, so the thermal ones start at index 2.
void AVHSetSlopeInterCoeffsFromTexSeg(AVHCalibrationInfo* info, FILE* fp, int segment) {
  bool slopes = false, intercepts = false;
  ForEachLine(fp, segment, [&](const std::string& key, const std::string& value) {
    if (Is(key, "SLOPES")) {
      ReadFive(value, info->adfSlopes, "@InvalidSLOPESlineInAVHRRtestSeg:Invalid SLOPES line in AVHRR text segment.\n",
               "@TooFewValuesSLOPESlineIntestSeg:Too few values in SLOPES line in text segment.\n",
               "@TooManyValuesSLOPESlineIntestSeg:Too many values in SLOPES line in text segment.\n");
      slopes = true;
    } else if (Is(key, "INTERCEPTS")) {
      ReadFive(value, info->adfIntercepts,
               "@InvalidINTERCEPTSlineInAVHRRtestSeg:Invalid INTERCEPTS line in AVHRR text segment.\n",
               "@TooFewValuesINTERCEPTSlineInAVHRRtestSeg:Too few values in INTERCEPTS line in text segment.\n",
               "@TooManyValuesINTERCEPTSlineInAVHRRtestSeg:Too Many values in INTERCEPTS line in text segment.\n");
      intercepts = true;
    }
  });
  if (slopes && !intercepts)
    Fail("@MissingINTERCEPTSlineInAVHRRtestSeg:Missing INTERCEPTS line in AVHRR text segment.\n");
  if (intercepts && !slopes) Fail("@MissingSLOPESlineInAVHRRtestSeg:Missing SLOPES line in AVHRR text segment.\n");
  info->bSlopesIntercepts = slopes && intercepts;
}

// PRT 1 to 4, BLACKBODY 3 to 5 and SPACE 3 to 5 are required, while AVALUES are optional but only
// as a full set of four. bCounts is set last, so an error that unwinds before it leaves it as it
// was.
void AVHSetRadiometricCountsFromTexSeg(AVHCalibrationInfo* info, FILE* fp, int segment) {
  bool prt[4] = {}, blackbody[3] = {}, space[3] = {}, avalues[4] = {};
  ForEachLine(fp, segment, [&](const std::string& key, const std::string& value) {
    const std::vector<std::string> w = Words(value, "\t \n");
    double number = 0;
    if (Begins(key, "PRT")) {
      const int n = Numbered(key, "PRT", 1, 4);
      if (!n || w.empty() || !Number(w[0], &number))
        Fail("@InvalidPRTlineInAVHRRtestSeg:Invalid PRT line in AVHRR text segment.\n");
      info->adfPRTCounts[n - 1] = number;
      prt[n - 1] = true;
    } else if (Begins(key, "BLACKBODY")) {
      // Channel numbers 3 to 5 go to places 0 to 2: BLACKBODY(4) is stored at index 1.
      const int n = Numbered(key, "BLACKBODY", 3, 5);
      if (!n || w.empty() || !Number(w[0], &number))
        Fail("@InvalidBLACKBODYlineInAVHRRtestSeg:Invalid BLACKBODY line in AVHRR text segment.\n");
      info->adfBlackbodyCounts[n - 3] = number;
      blackbody[n - 3] = true;
    } else if (Begins(key, "SPACE")) {
      const int n = Numbered(key, "SPACE", 1, 5);
      if (!n || w.empty() || !Number(w[0], &number))
        Fail("@InvalidSPACElineInAVHRRtestSeg:Invalid SPACE line in AVHRR text segment.\n");
      // SPACE(1) and SPACE(2) must be well formed but are not kept, as the thermal slopes need
      // only channels 3 to 5.
      if (n >= 3) {
        info->adfSpaceCounts[n - 3] = number;
        space[n - 3] = true;
      }
    } else if (Begins(key, "AVALUES")) {
      const int n = Numbered(key, "AVALUES", 1, 4);
      if (!n) Fail("@InvalidAVALUESlineInAVHRRtestSeg:Invalid AVALUES line in AVHRR text segment.\n");
      if (w.size() < 5) Fail("@TooFewValuesInAVALUESlineInTestSeg:Too few values in AVALUES line in text segment.\n");
      if (w.size() > 5) Fail("@TooManyValuesInAVALUESlineInTestSeg:Too Many values in AVALUES line in text segment.\n");
      for (int i = 0; i < 5; ++i)
        if (!Number(w[size_t(i)], &info->adfAValues[n - 1][i]))
          Fail("@InvalidAVALUESlineInAVHRRtestSeg:Invalid AVALUES line in AVHRR text segment.\n");
      avalues[n - 1] = true;
    }
  });
  const int given = avalues[0] + avalues[1] + avalues[2] + avalues[3];
  if (given != 0 && given != 4) Fail("@MissingAVALUESlineInTextSeg:Missing AVALUES line(s) in text segment.\n");
  info->bAValues = given == 4;
  for (int i = 0; i < 4; ++i)
    if (!prt[i])
      IMPError(20, IMP_ERROR,
               NLSLookup("@MissingPRT_NUM_LineInAVHRRtestSeg:Missing PRT(%d) line in AVHRR text segment.\n"), i + 1);
  for (int i = 0; i < 3; ++i)
    if (!blackbody[i])
      IMPError(
          20, IMP_ERROR,
          NLSLookup("@MissingBLACKBODY_NUM_LineInAVHRRtestSeg:Missing BLACKBODY(%d) line in AVHRR text segment.\n"),
          i + 3);
  for (int i = 0; i < 3; ++i)
    if (!space[i])
      IMPError(20, IMP_ERROR,
               NLSLookup("@MissingSPACE_NUM_LineInAVHRRtestSeg:Missing SPACE(%d) line in AVHRR text segment.\n"),
               i + 3);
  info->bCounts = 1;
}

void AVHSetCentralWaveNumbers(AVHCalibrationInfo* info) {
  // Filled before the lookup, so the boundaries hold set 1 even for a satellite that is not in the
  // table. szSatellite must have been read by now.
  std::memcpy(info->adfTempBoundaries, kBoundaries[1], sizeof info->adfTempBoundaries);
  const Tables* t = Find(info->szSatellite);
  if (!t)
    IMPError(20, IMP_ERROR,
             NLSLookup("@NoCentralWaveNumAvailableForSat_EXP_:No central wave numbers available for satellite, %s.\n"),
             info->szSatellite);
  if (!t) return;
  std::memcpy(info->adfTempBoundaries, kBoundaries[t->boundarySet], sizeof info->adfTempBoundaries);
  std::memcpy(info->adfWaveNumbers, t->wave, sizeof info->adfWaveNumbers);
}

void AVHSetRadianceOfSpace(AVHCalibrationInfo* info) {
  const Tables* t = Find(info->szSatellite);
  if (!t)
    IMPError(20, IMP_ERROR,
             NLSLookup("@NoRadianceSpaceValuesAvailableForSat_EXP_:No radiance of space values available for "
                       "satellite, %s.\n"),
             info->szSatellite);
  if (!t) return;
  std::memcpy(info->adfRadianceOfSpace, t->space, sizeof info->adfRadianceOfSpace);
}

// Turns the temperature boundaries into radiances per channel, so a count can be placed in a range
// before its temperature is known. The wave numbers and boundaries must be set first. Boundary k
// closes range k - 1 and uses that range's wave number; boundary 0 has no range below it and takes
// range 0.
void AVHSetRadianceBdys(AVHCalibrationInfo* info) {
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 5; ++k)
      info->adfRadianceBoundaries[c][k] =
          AVHComputeRadianceUsingPlanckEqn(info->adfTempBoundaries[k], info->adfWaveNumbers[c][std::max(k - 1, 0)]);
}

// Draws a straight line through two known points per channel: space count with space radiance, and
// blackbody count with the radiance at t kelvin. Say space is 990 counts and radiance 0, the
// blackbody 400 counts and 100: the slope is 100 / -590 = -0.1695 and the intercept 167.8, so 990
// gives 0 again. Counts, wave numbers and space radiances must be set before.
void AVHComputeSlopesAndIntercepts(AVHCalibrationInfo* info, double t) {
  for (int c = 0; c < 3; ++c) {
    const double v = info->adfWaveNumbers[c][RangeOf(info->adfTempBoundaries, t)];
    const double radiance = AVHComputeRadianceUsingPlanckEqn(t, v);
    const double delta = info->adfBlackbodyCounts[c] - info->adfSpaceCounts[c];
    if (std::fabs(delta) < 1e-9)
      IMPError(11, IMP_FATAL,
               NLSLookup("@UnableToComputeSlopeCoefficientFor_CHAN_:Unable to compute slope coefficient for channel "
                         "%d\n"),
               c + 3);
    // c runs over the thermal channels, while slopes and intercepts hold five, hence the shift by
    // 2.
    info->adfSlopes[c + 2] = (radiance - info->adfRadianceOfSpace[c]) / delta;
    info->adfIntercepts[c + 2] = info->adfRadianceOfSpace[c] - info->adfSlopes[c + 2] * info->adfSpaceCounts[c];
  }
}

// Goes from count to radiance by the straight line, then to temperature by the inverse Planck
// equation. thermal is 0 to 2 for channels 3 to 5, and another value gives 0. AVHSetRadianceBdys
// must have run, as the range is picked by radiance.
double AVHComputeTempFromDigitalCount(const AVHCalibrationInfo* info, int thermal, int count) {
  if (thermal < 0 || thermal > 2) return 0;
  const double radiance = count * info->adfSlopes[thermal + 2] + info->adfIntercepts[thermal + 2];
  const int range = RangeOf(info->adfRadianceBoundaries[thermal], radiance);
  return AVHComputeTempUsingPlanckEqn(radiance, info->adfWaveNumbers[thermal][range]);
}
