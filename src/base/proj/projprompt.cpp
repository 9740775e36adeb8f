// The questions of each projection (label, kind, parameter and the default rule of each), the dialogue that asks
// them in turn with "B" to go back, and the zone questions of UTM, UPS, state plane and space oblique Mercator.
#include "base/proj/projprompt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/proj/angles.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Fills the parameters of a projection record by keeping its values, completing the unset ones
// from an area, or asking on the console. get_proj first normalises the system string into the
// record, because the zone-based branches read zone, row and ellipsoid from fixed positions in it.
// Ordinary projections are tables of questions, which RunMember turns into steps bound to the
// record's parameters; the zone-based systems build their steps by hand and then rewrite the
// system string. RunSteps drives each dialogue through Ask, ReadAnswer and Parse. get_ell stands
// apart and only interprets an ellipsoid answer.
enum Kind { Longitude, Latitude, Number, Integer };
// Where mode "D" takes a value that is still unset.
enum Rule { NoDefault, CentreLongitude, CentreLatitude, SecondLatitude, FirstLatitude, Zero, One, Height };
enum Reply { Answered, Backup, Exit };
// Marks a dialogue the user left, so it must differ from 0 (unknown mode) and 1 (record
// completed). The 999 that get_ell returns has a meaning of its own.
constexpr int ExitAnswer = 999;

struct Question {
  const char* label;
  Kind kind;
  int index;  // into parms
  Rule rule;
};

// valid and absent are both false when bounds is null or begins with another letter; area defaults
// are then missing, yet mode "D" does not fall back to asking.
struct Area {
  bool valid;   // the bounds say "Y"
  bool absent;  // the bounds say "N"
  double lon1, lat1, lon2, lat2;
  // The value a rule takes from the area; false when it needs the area and
  // there is none.
  bool Default(Rule rule, double* value) const {
    // The rules that need the area write their result before they report valid, so a caller must
    // not use the value after false. With lat1 = 30 and lat2 = 40, CentreLatitude gives 35,
    // SecondLatitude 40 and FirstLatitude 30.
    switch (rule) {
      case CentreLongitude:
        *value = (lon1 + lon2) / 2;
        return valid;
      case CentreLatitude:
        *value = (lat1 + lat2) / 2;
        return valid;
      case SecondLatitude:
        *value = lat2;
        return valid;
      case FirstLatitude:
        *value = lat1;
        return valid;
      case Zero:
        *value = 0;
        return true;
      case One:
        *value = 1.0;
        return true;
      case Height:
        *value = 1000000.0;
        return true;
      default:
        return false;
    }
  }
};

// One line of at most 32 characters without its surrounding blanks; false
// at the end of the input, which must never leave a question waiting.
bool ReadAnswer(std::string* answer) {
  // Room for 32 characters, the newline and the terminator. When the newline is missing, the line
  // was longer or the input ended without one; the loop below then drops the remainder.
  char line[34];
  if (!std::fgets(line, sizeof line, stdin)) return false;
  if (!std::strchr(line, '\n')) {
    // The rest of an over-long line is no answer to the next question.
    for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
    }
  }
  std::string text = line;
  const size_t first = text.find_first_not_of(" \t");
  // On a blank line the search for the first character still stops at the newline, while this one
  // finds nothing, so both results have to be tested before substr.
  const size_t last = text.find_last_not_of(" \t\r\n");
  *answer = first == std::string::npos || last == std::string::npos ? "" : text.substr(first, last - first + 1);
  return true;
}

bool Parse(const std::string& text, Kind kind, double* value) {
  if (kind == Longitude || kind == Latitude) return DMSToDec(text.c_str(), value) != 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return false;
  *value = kind == Integer ? std::trunc(v) : v;
  return true;
}

std::string DefaultText(Kind kind, bool has, double value) {
  if (!has) return std::string(18, ' ');
  char text[64];
  if (kind == Longitude || kind == Latitude) {
    char dms[32] = {};
    DecToDMS(value, kind == Longitude ? 8 : 7, dms);
    std::snprintf(text, sizeof text, "<cr>=%s", dms);
  } else if (kind == Number) {
    std::snprintf(text, sizeof text, "<cr>=%13.1f", value);
  } else {
    std::snprintf(text, sizeof text, "<cr>=%13ld", static_cast<long>(value));
  }
  return text;
}

// Repeats the prompt until the reply is usable; Enter alone counts only when there is a default.
// End of input answers Exit, since asking again could never finish.
Reply Ask(const char* label, int width, Kind kind, bool hasDefault, double defaultValue, double* value) {
  const std::string shown = DefaultText(kind, hasDefault, defaultValue);
  for (;;) {
    std::printf(" %-*s: [B]ackup; e[X]it; %s >", width, label, shown.c_str());
    std::fflush(stdout);
    std::string answer;
    if (!ReadAnswer(&answer)) return Exit;
    if (answer.empty()) {
      if (!hasDefault) continue;
      *value = defaultValue;
      return Answered;
    }
    if (answer == "B" || answer == "b") return Backup;
    if (answer == "X" || answer == "x") return Exit;
    if (Parse(answer, kind, value)) return Answered;
  }
}

bool ConfirmExit(int width) {
  std::printf("\n %-*s: [Y]es; [N]o; <cr>=N > ", width, "Exit the program?");
  std::fflush(stdout);
  std::string answer;
  if (!ReadAnswer(&answer)) return true;
  return answer == "Y" || answer == "y";
}

// Asks the questions in turn, with a range check for each; "B" goes back
// one question, on the first one it offers to leave. 1 when all were
// answered, ExitAnswer when the user left.
struct Step {
  const char* label;
  Kind kind;
  // Written by RunSteps as soon as an answer is accepted, so the target must outlive the call, and
  // it keeps that answer even if the user leaves at a later question.
  double* value;
  bool hasDefault;
  double defaultValue;
  double low, high;  // accepted range; low > high: any value
};

int RunSteps(std::vector<Step>& steps) {
  int width = 0;
  for (const Step& s : steps) width = std::max(width, static_cast<int>(std::strlen(s.label)));
  size_t i = 0;
  while (i < steps.size()) {
    Step& s = steps[i];
    double value = 0;
    const Reply reply = Ask(s.label, width, s.kind, s.hasDefault, s.defaultValue, &value);
    if (reply == Exit) return ExitAnswer;
    if (reply == Backup) {
      if (i == 0) {
        if (ConfirmExit(width)) return ExitAnswer;
      } else {
        // The step keeps its original default when it is asked again; the answer given before is
        // not offered.
        --i;
      }
      continue;
    }
    // An answer out of range, a default taken with Enter included, repeats the question and is not
    // stored. Bounds of 1 and 0 switch the test off.
    if (s.low <= s.high && (value < s.low || value > s.high)) continue;
    *s.value = value;
    ++i;
  }
  return 1;
}

// A projection that needs nothing but a list of questions. The indexes in that list also tell
// RunMember which parameters to keep, so leaving a question out clears its parameter in every
// mode.
struct Member {
  std::vector<int> codes;
  const char* heading;
  std::vector<Question> questions;
};

const Question FE{"false easting", Number, 6, Zero}, FN{"false northing", Number, 7, Zero};
const Question CentralMeridian{"central meridian", Longitude, 2, CentreLongitude};
const Question LonOrigin{"longitude of origin", Longitude, 2, CentreLongitude};
const Question LatOrigin{"latitude  of origin", Latitude, 3, CentreLatitude};
const Question ConicLatOrigin{"latitude of origin", Latitude, 3, CentreLatitude};
const Question Parallel1{"1st standard parallel", Latitude, 4, SecondLatitude};
const Question Parallel2{"2nd standard parallel", Latitude, 5, FirstLatitude};
const Question TrueScale{"latitude of true scale", Latitude, 3, CentreLatitude};
const Question ScaleAtMeridian{"scale at central meridian", Number, 8, One};
const Question ScaleAtCentre{"scale at center", Number, 8, One};

// These lists must stay above Members, which copies them while the globals are initialised in
// order of definition.
const std::vector<Question> Conic = {CentralMeridian, ConicLatOrigin, Parallel1, Parallel2, FE, FN};
const std::vector<Question> Azimuthal = {LonOrigin, LatOrigin, FE, FN};
const std::vector<Question> Cylindrical = {CentralMeridian, TrueScale, FE, FN};
const std::vector<Question> MeridianOnly = {CentralMeridian, FE, FN};
const std::vector<Question> Transverse = {CentralMeridian, ConicLatOrigin, ScaleAtMeridian, FE, FN};

// Code 31 is not in the table because its questions depend on the type chosen during the dialogue;
// get_proj handles it separately, like the zone-based systems and code 40.
const Member Members[] = {
    {{20}, "\n For ACEA (Albers Conic Equal-Area), enter\n", Conic},
    {{27}, "\n For LCC (Lambert Conformal Conic), enter\n", Conic},
    {{22},
     "\n For EC (Equidistant Cylindrical), enter\n    EC (Format A) has 1 standard parallel.\n"
     "    EC (Format B) has 2 standard parallels.\n If EC (Format A), enter 0 for the 2nd standard parallel.\n",
     Conic},
    {{21}, "\n For AE (Azimuthal Equidistant), enter\n", Azimuthal},
    {{24}, "\n For GNO (Gnomonic), enter\n", Azimuthal},
    {{26}, "\n For LAEA (Lambert Azimuthal Equal-Area), enter\n", Azimuthal},
    {{30}, "\n For OG (Orthographic), enter\n", Azimuthal},
    {{32}, "\n For PC (Polyconic), enter\n", Azimuthal},
    {{35}, "\n For SG (Stereographic), enter\n", Azimuthal},
    {{23}, "\n For ER (Equirectangular (or Plate Carree)), enter\n", Cylindrical},
    {{29}, "\n For MER (Mercator), enter\n", Cylindrical},
    {{33}, "\n For PS (Polar Stereographic), enter\n", Cylindrical},
    {{45}, "\n For CASS (Cassini), enter\n", Cylindrical},
    {{25},
     "\n For GVNP (General Vertical Near-Side Perspective), enter\n",
     {LonOrigin, LatOrigin, {"height of perspective", Number, 9, Height}, FE, FN}},
    {{28}, "\n For MC (Miller Cylindrical), enter\n", MeridianOnly},
    {{34}, "\n For ROB (Robinson), enter\n", MeridianOnly},
    {{39}, "\n For VDG (Van der Grinten), enter\n", MeridianOnly},
    {{36}, "\n For SIN (Sinusoidal), enter\n", {LonOrigin, FE, FN}},
    {{38}, "\n For TM (Transverse Mercator), enter\n", Transverse},
    {{48}, "\n For SGDO (Stereographic Double), enter\n", Transverse},
    {{49}, "\n For LBSG (Lebanese Stereographic), enter\n", Transverse},
    {{46},
     "\n For RSO (Rectified Skew Orthomorphic), enter\n",
     {{"longitude of origin", Longitude, 2, NoDefault},
      {"latitude  of origin", Latitude, 3, NoDefault},
      {"scale at center", Number, 8, NoDefault},
      {"azimuth", Number, 14, NoDefault},
      {"false easting", Number, 6, NoDefault},
      {"false northing", Number, 7, NoDefault}}},
    {{41}, "\n For MSC (Modified Stereographic Conformal), enter\n", {FE, FN}},
};

const Member* FindMember(int code) {
  for (const Member& m : Members)
    for (int c : m.codes)
      if (c == code) return &m;
  return nullptr;
}

// Exact comparison works because -99999 is a whole number that a double holds exactly; a value
// that is merely close does not count as unset.
bool Unset(double v) { return v == PROMPT_UNSET; }

// Keeps the parameters listed and clears the others from index 2 on.
void ClearUnused(ProjInfo_t* out, const std::vector<int>& used) {
  for (int i = 2; i < 15; ++i) {
    bool keep = false;
    for (int u : used) keep = keep || u == i;
    if (!keep) out->parms[i] = 0;
  }
}

void Normalise(const char* geosys, ProjInfo_t* out) {
  // A result of 0 means the string was not recognised; the error unwinds, so no branch runs on an
  // undecoded string.
  if (DecodeGeosys(geosys, out->geosys) == 0) IMPErrChar(32, IMP_ERROR, "MAPUNITS", geosys);
}

int RunMember(const Member& m, int code, const char* mode, ProjInfo_t* out, const Area& area) {
  std::vector<int> used;
  for (const Question& q : m.questions) used.push_back(q.index);
  // The member for code 31 lists only the questions of type 1. The two-point parameters 10 to 13
  // are added here, otherwise a record of type 2 would lose them before its values are used.
  if (code == 31) used.insert(used.end(), {10, 11, 12, 13});
  ClearUnused(out, used);
  double* p = out->parms;

  bool ask = mode[0] == 'A';
  if (mode[0] == 'E') {
    out->flags = 1;
    return 1;
  }
  if (mode[0] == 'D') {
    bool originUnset = false;
    for (const Question& q : m.questions)
      if ((q.rule == CentreLongitude || q.rule == CentreLatitude) && Unset(p[q.index])) originUnset = true;
    // Without an area an unset origin cannot be derived, so even mode "D" asks. Unset standard
    // parallels alone do not cause this.
    if (area.absent && originUnset) {
      ask = true;
    } else {
      if (code == 46) {
        // The fixed Malaysian definition.
        const double rso[][2] = {{2, 102.25}, {3, 4.0}, {8, 0.99984}, {14, 323.0257905}, {6, 804671.3}, {7, 0}};
        // Each row is a parameter index and its value; a value already in the record wins. The
        // general loop below cannot supply these, as the questions of 46 have no default rule.
        for (const auto& r : rso)
          if (Unset(p[static_cast<int>(r[0])])) p[static_cast<int>(r[0])] = r[1];
      }
      // When the area is neither given nor declared missing, the area rules answer false and their
      // parameters stay at PROMPT_UNSET, while offsets, scale and height are still filled.
      for (const Question& q : m.questions) {
        double value = 0;
        if (Unset(p[q.index]) && area.Default(q.rule, &value)) p[q.index] = value;
      }
      out->flags = 1;
      return 1;
    }
  }
  if (!ask) return 0;

  std::fputs(m.heading, stdout);
  std::vector<Question> questions = m.questions;
  if (code == 31) {
    std::fputs(
        "\n Types of Oblique Mercator\n     1: Define 1 point  on the central line and an azimuth\n"
        "     2: Define 2 points on the central line\n",
        stdout);
    double type = 1;
    std::vector<Step> typeStep = {{"Enter OM type", Integer, &type, false, 0, 1, 2}};
    if (RunSteps(typeStep) == ExitAnswer) return ExitAnswer;
    if (type == 1)
      questions = {LonOrigin, LatOrigin, ScaleAtCentre, {"azimuth", Number, 14, NoDefault}, FE, FN};
    else
      questions = {LatOrigin,
                   ScaleAtCentre,
                   {"longitude of 1st point", Longitude, 10, NoDefault},
                   {"latitude of  1st point", Latitude, 11, NoDefault},
                   {"longitude of 2nd point", Longitude, 12, NoDefault},
                   {"latitude of  2nd point", Latitude, 13, NoDefault},
                   FE,
                   FN};
  }
  std::vector<Step> steps;
  for (const Question& q : questions) {
    double def = 0;
    // A value in the record becomes the default shown. Otherwise the area or a zero is offered; an
    // unset scale or height of perspective has no default in the dialogue, so Enter repeats the
    // question, whereas mode "D" fills in 1 or 1000000.
    bool has = !Unset(p[q.index]);
    if (has)
      def = p[q.index];
    else if (q.rule != Zero && q.rule != One && q.rule != Height)
      has = area.Default(q.rule, &def);
    else if (q.rule == Zero)
      has = area.Default(Zero, &def);
    steps.push_back({q.label, q.kind, &p[q.index], has, def, 1, 0});
  }
  if (RunSteps(steps) == ExitAnswer) return ExitAnswer;
  out->flags = 1;
  return 1;
}

// Reads characters 5 to 8, where the normalised string holds the zone right-aligned; atoi skips
// the leading blanks. In "UTM   11   E000" they are "  11", which gives 11.
int ZoneOf(const char* normalised) {
  char digits[5] = {};
  std::memcpy(digits, normalised + 5, 4);
  return std::atoi(digits);
}

// Only an E at character 12 introduces an ellipsoid number. Another letter there, such as the D of
// "TESTPROJ1   D800", gives 0.
int EllipsoidOf(const char* normalised) { return normalised[12] == 'E' ? std::atoi(normalised + 13) : 0; }

// Writes keyword and the formatted tail into geosys and the record.
void Rewrite(char* geosys, const char* keyword, const char* tail, ProjInfo_t* out) {
  char text[40];
  std::snprintf(text, sizeof text, "%.4s%s", keyword, tail);
  DecodeGeosys(text, out->geosys);
  // 16 characters and the terminator, which is why the caller's buffer must hold 17.
  std::memcpy(geosys, out->geosys, 17);
  out->flags = 1;
}

int RunUTM(char* geosys, const char* mode, ProjInfo_t* out) {
  int zone = ZoneOf(out->geosys);
  // Rows C to M lie south of the equator, which the dialogue expresses as a negative zone: zone 11
  // in row E becomes -11.
  if (out->geosys[10] >= 'C' && out->geosys[10] <= 'M') zone = -zone;
  int ellipsoid = EllipsoidOf(out->geosys);
  ClearUnused(out, {});
  if (mode[0] == 'E' || mode[0] == 'D') {
    if (zone == 0) IMPErrInt(309, IMP_ERROR, "UTM zone", zone, -1);
    if (zone < -60 || zone > 60) IMPErrInt(328, IMP_ERROR, "UTM zone", zone, -1);
    if (ellipsoid < 0 || ellipsoid > 19) IMPErrInt(331, IMP_ERROR, "ellips  ", ellipsoid, -1);
    out->flags = 1;
    return 1;
  }
  if (mode[0] != 'A') return 0;

  std::fputs("\n For UTM (Universal Transverse Mercator), enter\n", stdout);
  double z = zone, e = ellipsoid;
  for (int stage = 0; stage < 2;) {
    if (stage == 0) {
      std::fputs(
          "     UTM Zone      : 1 to 60, Valid UTM Zones\n"
          "     or            : 0,       To enter a sample LONG/LAT\n"
          "                              to determine the UTM zone from.\n",
          stdout);
      std::vector<Step> s = {{"UTM Zone", Integer, &z, zone != 0, static_cast<double>(zone), -60, 60}};
      if (RunSteps(s) == ExitAnswer) return ExitAnswer;
      if (z == 0) {
        double lon = 0, lat = 0;
        std::vector<Step> sample = {{"sample longitude", Longitude, &lon, false, 0, -180, 180},
                                    {"sample latitude", Latitude, &lat, false, 0, -90, 90}};
        if (RunSteps(sample) == ExitAnswer) return ExitAnswer;
        // A longitude of 180 is the western edge of zone 1.
        int found = static_cast<int>(std::trunc(lon + 180)) / 6 + 1;
        // A longitude of -117.77 gives 62 whole degrees, 62 / 6 = 10 and so zone 11. For 180 the
        // sum is 61, which the remainder turns into 1; zone 60 becomes 0 and is restored on the
        // next line.
        found %= 60;
        if (found == 0) found = 60;
        if (lat < 0) found = -found;
        z = found;
        if (found < 0)
          std::printf(" UTM Zone will be %d (where a negative zone means South of the equator).\n\n", found);
        else
          std::printf(" UTM Zone will be %d\n\n", found);
      }
      stage = 1;
    } else {
      std::vector<Step> s = {{"ellipsoid", Integer, &e, true, static_cast<double>(ellipsoid), 0, 19}};
      if (RunSteps(s) == ExitAnswer) return ExitAnswer;
      stage = 2;
    }
  }
  char tail[32];
  // After the four-character keyword this puts the zone at characters 5 to 8 and the E at 12,
  // where ZoneOf and EllipsoidOf look for them.
  std::snprintf(tail, sizeof tail, " %4d   E%03d", static_cast<int>(z), static_cast<int>(e));
  Rewrite(geosys, "UTM ", tail, out);
  return 1;
}

int RunStatePlane(char* geosys, const char* mode, ProjInfo_t* out) {
  const int zone = ZoneOf(out->geosys);
  const int ellipsoid = EllipsoidOf(out->geosys);
  ClearUnused(out, {});
  if (mode[0] == 'E' || mode[0] == 'D') {
    if (zone == 0) IMPErrInt(309, IMP_ERROR, "SPCSzone", zone, -1);
    if (zone < 101 || zone > 5400) IMPErrInt(328, IMP_ERROR, "SPCSzone", zone, -1);
    if (ellipsoid != 0 && ellipsoid != 8) IMPErrInt(331, IMP_ERROR, "SPCS ell", ellipsoid, -1);
    out->flags = 1;
    return 1;
  }
  if (mode[0] != 'A') return 0;
  std::fputs("\n For SPCS (State Plan Coordinate System), enter\n", stdout);
  double z = zone, e = ellipsoid == 8 ? 8 : 0;
  std::vector<Step> steps = {
      {"SPCS Zone", Integer, &z, zone >= 101 && zone <= 5400, static_cast<double>(zone), 101, 5400},
      {"ellipsoid", Integer, &e, true, e, 0, 8}};
  for (;;) {
    if (RunSteps(steps) == ExitAnswer) return ExitAnswer;
    if (e == 0 || e == 8) break;
    steps.erase(steps.begin());
  }
  // Codes 37, 43 and 44 share this function, so the keyword is taken from the normalised string
  // and not fixed as it is for UTM.
  char keyword[5];
  std::snprintf(keyword, sizeof keyword, "%.4s", out->geosys);
  char tail[32];
  std::snprintf(tail, sizeof tail, " %4d   E%03d", static_cast<int>(z), static_cast<int>(e));
  Rewrite(geosys, keyword, tail, out);
  return 1;
}

int RunUPS(char* geosys, const char* mode, ProjInfo_t* out) {
  const char row = out->geosys[10];
  const int ellipsoid = EllipsoidOf(out->geosys);
  ClearUnused(out, {});
  if (mode[0] == 'E' || mode[0] == 'D') {
    if (row != 'A' && row != 'B' && row != 'Y' && row != 'Z') IMPErrChar(309, IMP_ERROR, "UPS row", out->geosys);
    if (ellipsoid < 0 || ellipsoid > 19) IMPErrInt(331, IMP_ERROR, "ellips  ", ellipsoid, -1);
    out->flags = 1;
    return 1;
  }
  if (mode[0] != 'A') return 0;
  std::fputs(
      "\n For UPS (Universal Polar Stereographic), enter\n"
      "        UPS Grid Zone    Longitude Range    Latitude Range\n"
      "     1:      A             180W -   0W        90S - 80S   \n"
      "     2:      B               0E - 180E        90S - 80S   \n"
      "     3:      Y             180W -   0W        84N - 90N   \n"
      "     4:      Z               0E - 180E        84N - 90N   \n",
      stdout);
  const char rows[] = "ABYZ";
  const char* at = std::strchr(rows, row);
  // strchr also finds the terminator when row is zero, hence the extra test of row. Row Y gives 3,
  // and rows[3 - 1] below turns that answer back into Y.
  double r = at && row ? static_cast<double>(at - rows + 1) : 0, e = ellipsoid;
  std::vector<Step> steps = {{"UPS Row", Integer, &r, r > 0, r, 1, 4}, {"ellipsoid", Integer, &e, true, e, 0, 19}};
  if (RunSteps(steps) == ExitAnswer) return ExitAnswer;
  char tail[32];
  std::snprintf(tail, sizeof tail, "      %c E%03d", rows[static_cast<int>(r) - 1], static_cast<int>(e));
  Rewrite(geosys, "UPS ", tail, out);
  return 1;
}

int RunSOM(const char* mode, ProjInfo_t* out, const Area& area) {
  ClearUnused(out, {6, 7});
  if (mode[0] == 'E' || mode[0] == 'D') {
    out->flags = 1;
    return 1;
  }
  if (mode[0] != 'A') return 0;
  std::fputs("\n For SOM (Space Oblique Mercator), enter\n", stdout);
  double number = out->lsat_number, path = out->path_number;
  double* p = out->parms;
  double fe = 0, fn = 0;
  const bool hasFE = !Unset(p[6]) || area.Default(Zero, &fe);
  const bool hasFN = !Unset(p[7]) || area.Default(Zero, &fn);
  std::vector<Step> steps = {{"Landsat number", Integer, &number, number > 0, number, 1, 5},
                             {"Landsat path", Integer, &path, path > 0, path, 1, 251},
                             {"false easting", Number, &p[6], hasFE, Unset(p[6]) ? fe : p[6], 1, 0},
                             {"false northing", Number, &p[7], hasFN, Unset(p[7]) ? fn : p[7], 1, 0}};
  if (RunSteps(steps) == ExitAnswer) return ExitAnswer;
  // Number and path reach the record only after the whole dialogue, unlike the two offsets, which
  // RunSteps stores at once.
  out->lsat_number = static_cast<int>(number);
  out->path_number = static_cast<int>(path);
  out->flags = 1;
  return 1;
}

}  // namespace

int get_proj(int code, char* geosys, const char* mode, ProjInfo_t* out, const char* bounds, double lon1, double lat1,
             double lon2, double lat2) {
  if (!out || !mode) return 'C';
  // The area block is this call's own.
  const Area area{bounds && bounds[0] == 'Y', bounds && bounds[0] == 'N', lon1, lat1, lon2, lat2};
  Normalise(geosys ? geosys : "", out);
  int answer = 0;
  if (code == 1 || code == 2) {
    answer = RunUTM(geosys, mode, out);
  } else if (code == 8) {
    answer = RunUPS(geosys, mode, out);
  } else if (code == 37 || code == 43 || code == 44) {
    answer = RunStatePlane(geosys, mode, out);
  } else if (code == 40) {
    answer = RunSOM(mode, out, area);
  } else if (code == 31) {
    // Its list is that of type 1. RunMember uses it to decide which parameters to keep and to
    // complete mode "D", and swaps it for the list of the chosen type when it asks.
    static const Member oblique{{31},
                                "\n For OM (Oblique Mercator), enter\n",
                                {LonOrigin, LatOrigin, ScaleAtCentre, {"azimuth", Number, 14, NoDefault}, FE, FN}};
    answer = RunMember(oblique, code, mode, out, area);
  } else if (const Member* member = FindMember(code)) {
    answer = RunMember(*member, code, mode, out, area);
  } else {
    // No parameters of their own: 3 and 42 keep the ellipsoid axes.
    for (int i = code == 3 || code == 42 ? 2 : 0; i < 15; ++i) out->parms[i] = 0;
    out->lsat_number = 0;
    out->path_number = 0;
    answer = 1;
  }
  return answer == ExitAnswer ? 'E' : 'C';
}

// Blanks are removed before the answer is classified, so "E 12" and "e12" both give 12. The order
// of the tests matters: an E anywhere comes first, then more than three characters mean axes, and
// the rest is a plain number.
int get_ell(const char* answer, double* a, double* b) {
  std::string compact;
  for (const char* p = answer ? answer : ""; *p; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p))) compact += *p;
  if (compact.empty()) return 0;
  int number = 0;
  const size_t e = compact.find_first_of("eE");
  if (e != std::string::npos) {
    number = std::atoi(compact.c_str() + e + 1);
  } else if (compact.size() > 3) {
    // Two axes separated by a comma or blanks, or the semi-major alone.
    const char* text = answer;
    // The original answer is parsed here, not the compact one, because a blank may be what
    // separates the two axes.
    char* end = nullptr;
    const double major = std::strtod(text, &end);
    while (*end == ' ' || *end == '\t' || *end == ',') ++end;
    char* after = nullptr;
    const double minor = std::strtod(end, &after);
    if (a) *a = major;
    // With a single axis strtod consumes nothing, after equals end, and b keeps the caller's
    // value.
    if (b && after != end) *b = minor;
    return 999;
  } else {
    number = std::atoi(compact.c_str());
  }
  if (number < 0 || number > 19) IMPErrChar(32, IMP_ERROR, "ELLIPS", answer);
  return number;
}
