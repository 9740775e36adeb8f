// The datum, spheroid and state plane zone tables behind the projection files; reading either form (text through
// the EPSG reader, keywords item by item) into a projection record, and writing a record in the keyword form.
#include "base/proj/arcinfoprj.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/pattern.h"
#include "base/low/stringlist.h"
#include "base/proj/angles.h"
#include "base/proj/datum.h"
#include "base/proj/epsg.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// One row of a two-way lookup. EarthModelOf goes from name to code when a file is read, and
// CodeNamed from code to name when one is written. Both stop at the first match, so the order of
// the rows decides which of several equal names or codes is used.
struct CodeName {
  // Four characters such as "D-01" or "E012", placed as they are at the end of the keyword text.
  // An empty code is skipped by CodeNamed, so such a row serves reading only.
  const char* code;
  // In capitals, because the reader turns the file's line to capitals before it compares.
  const char* name;
};

// The same state plane zone in two numberings. The ranges overlap, so a bare number does not tell
// which numbering it belongs to, and USGS_ArcInfo_SPCSZone needs a direction.
struct ZonePair {
  int fips;
  // Zero where the row has no counterpart. Looking such a zone up by its fips number then gives 0,
  // the same answer as for a zone that is not in the table.
  int arcinfo;
};

// Codes and names both repeat, and the first row wins in each direction. "D-02" is written as
// NAD83, though HPGN also reads as "D-02". "D-03" is written as NAD27, which reads back as "D-01".
// Moving rows therefore changes both what is written and what is read.
const CodeName ArcInfoDatumNames[] = {
    {"D-01", "NAD27"}, {"D-02", "NAD83"}, {"D-02", "HPGN"},  {"D-03", "NAD27"}, {"D-04", "NAD83"}, {"D000", "WGS84"},
    {"D001", "WGS72"}, {"D002", "ADI_M"}, {"D003", "ADI_E"}, {"D004", "ADI_F"}, {"D005", "ADI_A"}, {"D006", "ADI_C"},
    {"D007", "ADI_D"}, {"D008", "ADI_B"}, {"D009", "AFG"},   {"D010", "AIN_A"}, {"D011", "AIN_B"}, {"D012", "ANO"},
    {"D013", "AIA"},   {"D014", "ARF_M"}, {"D015", "ARF_A"}, {"D016", "ARF_H"}, {"D017", "ARF_B"}, {"D018", "ARF_C"},
    {"D019", "ARF_D"}, {"D020", "ARF_E"}, {"D021", "ARF_F"}, {"D022", "ARF_G"}, {"D023", "ARS"},   {"D024", "ASC"},
    {"D025", "ATF"},   {"D026", "SHB"},   {"D027", "TRN"},   {"D028", "ASQ"},   {"D029", "AUA"},   {"D030", "AUG"},
    {"D031", "PHA"},   {"D032", "IBE"},   {"D033", "BER"},   {"D034", "BID"},   {"D035", "BOO"},   {"D036", "BUR"},
    {"D037", "CAZ"},   {"D038", "CAI"},   {"D039", "CAO"},   {"D040", "CAP"},   {"D041", "CAC"},   {"D042", "CGE"},
    {"D043", "CHI"},   {"D044", "CHU"},   {"D045", "COA"},   {"D046", "DAL"},   {"D047", "BAT"},   {"D048", "GIZ"},
    {"D049", "EAS"},   {"D050", "EUR_M"}, {"D051", "EUR_A"}, {"D052", "EUR_S"}, {"D053", "EUR_E"}, {"D054", "EUR_F"},
    {"D055", "EUR_G"}, {"D055", "EUR_K"}, {"D056", "EUR_C"}, {"D057", "EUR_B"}, {"D058", "EUR_H"}, {"D059", "EUR_I"},
    {"D060", "EUR_J"}, {"D061", "EUR_L"}, {"D062", "EUR_D"}, {"D063", "EUS"},   {"D064", "FOT"},   {"D065", "GAA"},
    {"D066", "GEO"},   {"D067", "GRA"},   {"D068", "GUA"},   {"D069", "GSE"},   {"D070", "DOB"},   {"D071", "HEN"},
    {"D072", "HJO"},   {"D073", "HKD"},   {"D074", "HTN"},   {"D075", "IND_B"}, {"D076", "IND_I"}, {"D077", "INF_A"},
    {"D078", "INH_A"}, {"D079", "IRL"},   {"D080", "ISG"},   {"D081", "IST"},   {"D082", "JOH"},   {"D083", "KAN"},
    {"D084", "KEG"},   {"D085", "KEA"},   {"D086", "KUS"},   {"D087", "LCF"},   {"D088", "LEH"},   {"D089", "LIB"},
    {"D090", "LUZ_A"}, {"D091", "LUZ_B"}, {"D092", "MIK"},   {"D093", "MAS"},   {"D094", "MER"},   {"D095", "MID"},
    {"D096", "MIN_A"}, {"D097", "MIN_B"}, {"D098", "ASM"},   {"D099", "MPO"},   {"D100", "NAH_A"}, {"D101", "NAH_C"},
    {"D102", "NAH_B"}, {"D103", "NAP"},   {"D104", "NAS_P"}, {"D105", "NAS_N"}, {"D106", "NAS_E"}, {"D107", "NAS_C"},
    {"D108", "NAS_A"}, {"D109", "NAS_B"}, {"D110", "NAS_D"}, {"D111", "NAS_Q"}, {"D112", "NAS_R"}, {"D113", "NAS_F"},
    {"D114", "NAS_H"}, {"D115", "NAS_G"}, {"D116", "NAS_I"}, {"D117", "NAS_J"}, {"D118", "NAS_O"}, {"D119", "NAS_T"},
    {"D120", "NAS_U"}, {"D121", "NAS_L"}, {"D122", "NAR_A"}, {"D122", "NAR_B"}, {"D122", "NAR_C"}, {"D122", "NAR_D"},
    {"D122", "NAR_E"}, {"D122", "NAR_H"}, {"D123", "FLO"},   {"D124", "OEG"},   {"D125", "OHA_M"}, {"D126", "OHA_A"},
    {"D127", "OHA_B"}, {"D128", "OHA_C"}, {"D129", "OHA_D"}, {"D130", "FAH"},   {"D131", "OGB_M"}, {"D132", "OGB_A"},
    {"D133", "OGB_B"}, {"D134", "OGB_C"}, {"D135", "OGB_D"}, {"D136", "PLN"},   {"D137", "PIT"},   {"D138", "PTB"},
    {"D139", "PTN"},   {"D140", "POS"},   {"D141", "PRP_M"}, {"D142", "PRP_A"}, {"D143", "PRP_B"}, {"D144", "PRP_C"},
    {"D145", "PRP_D"}, {"D146", "PRP_E"}, {"D147", "PRP_F"}, {"D148", "PRP_G"}, {"D149", "PRP_H"}, {"D150", "HIT"},
    {"D151", "PUR"},   {"D152", "QAT"},   {"D153", "QUO"},   {"D154", "REU"},   {"D155", "MOD"},   {"D156", "SAE"},
    {"D157", "SAO"},   {"D158", "SAP"},   {"D159", "SCK"},   {"D160", "SGM"},   {"D161", "SGS"},   {"D162", "SAN_M"},
    {"D163", "SAN_A"}, {"D164", "SAN_B"}, {"D165", "SAN_C"}, {"D166", "SAN_D"}, {"D167", "SAN_E"}, {"D168", "SAN_F"},
    {"D169", "SAN_J"}, {"D170", "SAN_G"}, {"D171", "SAN_H"}, {"D172", "SAN_I"}, {"D173", "SAN_K"}, {"D174", "SAN_L"},
    {"D175", "SOA"},   {"D176", "TAN"},   {"D177", "TIL"},   {"D178", "TOY_M"}, {"D179", "TOY_A"}, {"D180", "TOY_B"},
    {"D181", "TOY_C"}, {"D182", "TDC"},   {"D183", "MVS"},   {"D184", "ENW"},   {"D185", "WAK"},   {"D186", "WGS72"},
    {"D187", "YAC"},   {"D188", "ZAN"},   {"D189", "AMA"},   {"D190", "ARS_A"}, {"D191", "ARS_B"}, {"D192", "EST"},
    {"D193", "DID"},   {"D194", "EUR_T"}, {"D195", "HER"},   {"D196", "IND_P"}, {"D197", "ING_A"}, {"D198", "ING_B"},
    {"D199", "IDN"},   {"D200", "NAS_V"}, {"D201", "NAS_W"}, {"D202", "NSD"},   {"D203", "PUK"},   {"D204", "SPK_A"},
    {"D205", "SPK_B"}, {"D206", "SPK_C"}, {"D207", "SPK_D"}, {"D208", "SPK_E"}, {"D209", "SPK_F"}, {"D210", "SPK_G"},
    {"D211", "CCD"},   {"D212", "SRL"},   {"D213", "VOI"},   {"D214", "VOR"},
};
// Searched from the top, so for a repeated zone the earlier row answers: 5200 gives 6026, while
// 6026 and 6076 both give 5200.
const ZonePair ArcInfoZoneTable[] = {
    {101, 3101},  {102, 3126},  {5001, 6101}, {5002, 6126}, {5003, 6151}, {5004, 6176}, {5005, 6201}, {5006, 6226},
    {5007, 6251}, {5008, 6276}, {5009, 6301}, {5010, 6326}, {201, 3151},  {202, 3176},  {203, 3201},  {301, 3226},
    {302, 3251},  {401, 3276},  {402, 3301},  {403, 3326},  {404, 3351},  {405, 3376},  {406, 3401},  {407, 3426},
    {501, 3451},  {502, 3476},  {503, 3501},  {600, 3526},  {700, 3551},  {1900, 4126}, {901, 3601},  {902, 3626},
    {903, 3576},  {1001, 3651}, {1002, 3676}, {5101, 5876}, {5102, 5901}, {5103, 5926}, {5104, 5951}, {5105, 5976},
    {1101, 3701}, {1102, 3726}, {1103, 3751}, {1201, 3776}, {1202, 3801}, {1301, 3826}, {1302, 3851}, {1401, 3876},
    {1402, 3901}, {1501, 3926}, {1502, 3951}, {1601, 3976}, {1602, 4001}, {1701, 4026}, {1702, 4051}, {1703, 6426},
    {1801, 4076}, {1802, 4101}, {1900, 4126}, {2001, 4151}, {2002, 4176}, {2101, 4201}, {2102, 4226}, {2103, 4251},
    {2111, 6351}, {2112, 6376}, {2113, 6401}, {2201, 4276}, {2202, 4301}, {2203, 4326}, {2301, 4351}, {2302, 4376},
    {2401, 4401}, {2402, 4426}, {2403, 4451}, {2500, 0},    {2501, 4476}, {2502, 4501}, {2503, 4526}, {2600, 0},
    {2601, 4551}, {2602, 4576}, {2701, 4601}, {2702, 4626}, {2703, 4651}, {2800, 4676}, {2900, 4701}, {3001, 4726},
    {3002, 4751}, {3003, 4776}, {3101, 4801}, {3102, 4826}, {3103, 4851}, {3104, 4876}, {3200, 4901}, {3301, 4926},
    {3302, 4951}, {3401, 4976}, {3402, 5001}, {3501, 5026}, {3502, 5051}, {3601, 5076}, {3602, 5101}, {3701, 5126},
    {3702, 5151}, {3800, 5176}, {3900, 0},    {3901, 5201}, {3902, 5226}, {4001, 5251}, {4002, 5276}, {4100, 5301},
    {4201, 5326}, {4202, 5351}, {4203, 5376}, {4204, 5401}, {4205, 5426}, {4301, 5451}, {4302, 5476}, {4303, 5501},
    {4400, 5526}, {4501, 5551}, {4502, 5576}, {4601, 5601}, {4602, 5626}, {4701, 5651}, {4702, 5676}, {4801, 5701},
    {4802, 5726}, {4803, 5751}, {4901, 5776}, {4902, 5801}, {4903, 5826}, {4904, 5851}, {5201, 6001}, {5200, 6026},
    {5200, 6076}, {5201, 6051}, {5202, 6051}, {5300, 0},    {5400, 0},
};

// Rows without a name never match a line; the row without a code gives an
// empty earth model.
const CodeName ArcInfoSpheroidNames[] = {{"E009", "AIRY"},
                                         {"E011", "MODAIRY"},
                                         {"E014", "AUSTRALIAN"},
                                         {"E002", "BESSEL"},
                                         {"E900", ""},
                                         {"E000", "CLARKE1866"},
                                         {"E001", "CLARKE1880"},
                                         {"E006", "EVEREST"},
                                         {"E010", "MODEVEREST"},
                                         {"E901", ""},
                                         {"E902", ""},
                                         {"E903", ""},
                                         {"E017", "FISCHER1960"},
                                         {"E013", "MODIFIEDFISCHER1960"},
                                         {"E018", "FISCHER1968"},
                                         {"E008", "GRS80"},
                                         {"E008", "NAD83"},
                                         {"E904", "HELMERT1906"},
                                         {"E016", "HOUGH"},
                                         {"E004", "INT1909"},
                                         {"E015", "KRASOVSKY"},
                                         {"E017", "MERCURY1960"},
                                         {"E018", "MERCURY1968"},
                                         {"E003", "INT1967"},
                                         {"E019", "SPHERE"},
                                         {"E905", ""},
                                         {"E014", "SOUTHAMERICAN1969"},
                                         {"E013", "SEASIA"},
                                         {"", "WALBECK"},
                                         {"E906", ""},
                                         {"E007", "WGS66"},
                                         {"E005", "WGS72"},
                                         {"E012", "WGS84"},
                                         {"E600", ""},
                                         {"E601", ""},
                                         {"E602", ""}};

// The British national grid, written and read by name alone.
constexpr double BritishGrid[5] = {-2.0, 49.0, 0.9996012717, 400000.0, -100000.0};
// The width of each line put out. Padded cuts or fills to it, and the column sums in the Add
// functions are taken from it.
constexpr int LineWidth = 80;

// Splits at white space and drops empty pieces, so leading blanks and column padding do not
// matter: "Datum         NAD27" gives two words. The loop also handles the terminator as a
// separator, which is what stores a last word with no blank after it.
std::vector<std::string> Words(const char* line) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = line;; ++p) {
    if (*p == '\0' || std::isspace(static_cast<unsigned char>(*p))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  return words;
}

// Changes the text in place. The cast to unsigned char is needed because toupper is undefined for
// negative values other than EOF, which a plain char above 127 may give.
void UpperCase(char* line) {
  for (; *line; ++line) *line = static_cast<char>(std::toupper(static_cast<unsigned char>(*line)));
}

// The earth model of the first row whose name is the item's value; when no
// name is the value itself, of the first row whose name occurs in the line.
// Whole names first, so that "MODAIRY" is not read as "AIRY".
template <size_t N>
const char* EarthModelOf(const CodeName (&rows)[N], const char* line) {
  // The value is the second word, the first being the keyword. A line with the keyword alone skips
  // the whole-name pass and goes to the search within the line.
  const std::vector<std::string> words = Words(line);
  if (words.size() >= 2)
    for (const CodeName& row : rows)
      if (*row.name && words[1] == row.name) return row.code;
  // Catches values with something attached: "NAD27(CONUS)" equals no name but contains "NAD27" and
  // gives "D-01". The test for an empty name is essential here, since strstr finds an empty string
  // in every line and the first nameless row would always win.
  for (const CodeName& row : rows)
    if (*row.name && std::strstr(line, row.name)) return row.code;
  // Null means no row fits, and callers then keep the earth model they had. That differs from an
  // empty code, which is a match and replaces it.
  return nullptr;
}

// Reads the items of a keyword file.
class KeywordFile {
 public:
  // Borrows the list: the class neither copies nor frees it, so the list must outlive the object.
  // The count is taken once, so the list must not change in length meanwhile.
  explicit KeywordFile(StringList lines) : lines(lines), count(CountStringList(lines)) {}

  // Gives the list's own text, not a copy. ReadKeywordFile relies on this when it turns the datum
  // and spheroid lines to capitals in place.
  char* Line(const char* pattern) const {
    const int i = FindRegexInStringList(lines, pattern);
    return i >= 0 ? lines[i] : nullptr;
  }
  int IndexOf(const char* pattern) const { return FindRegexInStringList(lines, pattern); }
  // Takes an index outside the list, such as the default fallback -1 or a line past the end of a
  // short file, and gives null, so callers need no check of their own.
  char* At(int index) const { return index >= 0 && index < count ? lines[index] : nullptr; }

  // Each leaves the parameter as it is when the line is missing (or, for an
  // angle, unreadable); fallback names a line to use instead.
  void Number(const char* pattern, double* value, int fallback = -1) const {
    if (const char* line = Pick(pattern, fallback)) *value = std::atof(line);
  }
  void Angle(const char* pattern, double* value, int fallback = -1) const {
    if (const char* line = Pick(pattern, fallback)) AngleOf(line, value);
  }
  static bool AngleOf(const char* line, double* value) {
    const std::vector<std::string> words = Words(line);
    std::string text;
    for (size_t i = 0; i < words.size() && i < 3; ++i) text += (i ? " " : "") + words[i];
    double angle = 0;
    // DMSToDec answers with flags for latitude and longitude, and either one is enough here. Thus
    // a longitude of 120 degrees passes, and a latitude is not held to 90. On failure the target
    // keeps its value.
    if (text.empty() || !DMSToDec(text.c_str(), &angle)) return false;
    *value = angle;
    return true;
  }
  // A missing line and a line without a number both give 0. The callers that choose between types
  // 1 and 2 then reject the projection.
  int Integer(const char* pattern) const {
    const char* line = Line(pattern);
    return line ? std::atoi(line) : 0;
  }
  // Slots 6 and 7 hold the false easting and northing for all projections, and the writer's
  // FalseOrigin takes them from the same slots.
  void FalseOrigin(double* parms) const {
    Number("*false*easting*", &parms[6]);
    Number("*false*northing*", &parms[7]);
  }

 private:
  // The pattern takes precedence over the position, so the fallback line counts only in a file
  // whose parameter lines lack the expected wording.
  const char* Pick(const char* pattern, int fallback) const {
    const char* line = Line(pattern);
    return line ? line : At(fallback);
  }

  StringList lines;
  int count;
};

// Fills the earth model into the keyword text: "TM %s" with "E008" gives "TM E008". Text beyond 63
// characters would be cut.
std::string Format(const char* format, const char* earth) {
  char text[64];
  std::snprintf(text, sizeof text, format, earth);
  return text;
}

// The keyword text of a projection name and the parameters its lines give;
// false when the name is not known or its type or zone does not qualify.
// refill says that the record is to be made from the keyword text alone.
bool ReadProjection(const KeywordFile& file, const std::string& name, const char* earth, double* parms, ProjInfo_t* out,
                    std::string* keyword, bool* refill) {
  // Names compare without regard to case, and the whole name must agree, so "LAMBERT" does not
  // take "LAMBERT_AZIMUTHAL".
  auto is = [&](const char* candidate) { return strcasecmp(name.c_str(), candidate) == 0; };
  auto conic = [&](const char* format, int first) {
    file.Angle("*1st*standard*parallel*", &parms[4], first);
    file.Angle("*2nd*standard*parallel*", &parms[5], first + 2);
    file.Angle("*central*meridian*", &parms[2], first + 4);
    file.Angle("*latitude*projection*origin*", &parms[3], first + 6);
    file.Number("*false*easting*", &parms[6], first + 8);
    file.Number("*false*northing*", &parms[7], first + 10);
    *keyword = Format(format, earth);
    return true;
  };
  // The patterns follow the wording that Writer::Centre puts after its numbers. In the parameter
  // lines that wording is the only key, so changing it in the writer makes the value unreadable
  // here.
  auto centred = [&](const char* format) {
    file.Angle("*longitude*center*projection*", &parms[2]);
    file.Angle("*latitude*center*projection*", &parms[3]);
    file.FalseOrigin(parms);
    *keyword = Format(format, earth);
    return true;
  };
  // For projections whose only angle is the central meridian. The pattern is passed in because
  // some callers also require the word "longitude" and others do not.
  auto meridianOnly = [&](const char* format, const char* pattern) {
    file.Angle(pattern, &parms[2]);
    file.FalseOrigin(parms);
    *keyword = Format(format, earth);
    return true;
  };
  // Looks for the bare words, so the wording may vary: the writer says "latitude of standard
  // parallel" for EQUIRECTANGULAR and "latitude of center of projection" for STEREOGRAPHIC, and
  // both are found.
  auto lonLat = [&](const char* format) {
    file.Angle("*longitude*", &parms[2]);
    file.Angle("*latitude*", &parms[3]);
    file.FalseOrigin(parms);
    *keyword = Format(format, earth);
    return true;
  };

  if (is("ALASKA_GRID")) {
    *keyword = Format("MSC %s", earth);
    *refill = true;
    return true;
  }
  if (is("ALBERS")) return conic("ACEA %s", 14);
  if (is("AZIMUTHAL")) return centred("AE %s");
  if (is("CASSINI")) {
    file.Angle("*longitude*projection*center*", &parms[2]);
    file.Angle("*latitude*projection*center*", &parms[3]);
    file.FalseOrigin(parms);
    *keyword = Format("CASS %s", earth);
    return true;
  }
  if (is("EQUIDISTANT_CONIC") || is("SIMPLE_CONIC")) {
    // The count decides which lines are read. With one parallel only slot 4 is set here, and
    // WriteParameters later takes a nonzero slot 5 as the sign of a second one. A missing count
    // reads as 0 and is refused.
    const int n = file.Integer("*number*standard*parallels*");
    if (n == 1) {
      file.Angle("*latitude*standard*parallel*", &parms[4]);
    } else if (n == 2) {
      file.Angle("*1st*standard*parallel*", &parms[4]);
      file.Angle("*2nd*standard*parallel*", &parms[5]);
    } else {
      return false;
    }
    file.Angle("*central*meridian*", &parms[2]);
    file.Angle("*latitude*origin*", &parms[3]);
    file.FalseOrigin(parms);
    *keyword = Format("EC %s", earth);
    return true;
  }
  if (is("EQUIRECTANGULAR")) return lonLat("ER %s");
  if (is("GEOGRAPHIC")) {
    *keyword = Format("LONG %s", earth);
    *refill = true;
    return true;
  }
  if (is("GNOMONIC")) return centred("GNO %s");
  if (is("GREATBRITAIN_GRID")) {
    // All five values come from the constants, since the file carries none of them. They must be
    // stored unchanged, because IsBritishGrid compares exactly when the record is written again.
    parms[2] = BritishGrid[0];
    parms[3] = BritishGrid[1];
    parms[8] = BritishGrid[2];
    parms[6] = BritishGrid[3];
    parms[7] = BritishGrid[4];
    *keyword = Format("TM %s", earth);
    return true;
  }
  if (is("GRINTEN")) return meridianOnly("VDG %s", "*longitude*central*meridian*");
  if (is("LAMBERT")) return conic("LCC %s", 6);
  if (is("LAMBERT_AZIMUTHAL")) return centred("LAEA %s");
  if (is("MERCATOR")) {
    file.Angle("*central*meridian*", &parms[2]);
    file.Angle("*latitude*true*scale*", &parms[3]);
    file.FalseOrigin(parms);
    *keyword = Format("MER %s", earth);
    return true;
  }
  if (is("MILLER")) return meridianOnly("MC %s", "*central*meridian*");
  if (is("OBLIQUE_MERCATOR")) {
    // Type 1 gives the central line by two points in slots 10 to 13. Type 2 gives it by the
    // centre's longitude in slot 2 and an azimuth in slot 14. The latitude, scale and false origin
    // below are common to both.
    const int type = file.Integer("*projection*type*");
    if (type == 1) {
      file.Angle("*longitude*1st*point*", &parms[10]);
      file.Angle("*latitude*1st*point*", &parms[11]);
      file.Angle("*longitude*2nd*point*", &parms[12]);
      file.Angle("*latitude*2nd*point*", &parms[13]);
    } else if (type == 2) {
      file.Angle("*longitude*projection*center*", &parms[2]);
      // Read as one decimal number, not as degrees, minutes and seconds, just as the writer puts
      // it out.
      file.Number("*azimuth*", &parms[14]);
    } else {
      return false;
    }
    file.Angle("*latitude*projection*center*", &parms[3]);
    file.Number("*scale*factor*", &parms[8]);
    file.FalseOrigin(parms);
    *keyword = Format("OM %s", earth);
    return true;
  }
  if (is("ORTHOGRAPHIC")) return centred("OG %s");
  if (is("PERSPECTIVE")) {
    // The height goes in before centred is called, because centred fills the remaining slots and
    // returns the result.
    file.Number("*height*", &parms[9]);
    return centred("GVNP %s");
  }
  if (is("POLAR")) {
    file.Angle("*longitude*central*meridian*", &parms[2]);
    // Files written here name the latitude "of projection's origin".
    if (file.Line("*latitude*true*scale*"))
      file.Angle("*latitude*true*scale*", &parms[3]);
    else
      file.Angle("*latitude*projection*origin*", &parms[3]);
    file.FalseOrigin(parms);
    *keyword = Format("PS %s", earth);
    return true;
  }
  if (is("POLYCONIC")) {
    file.Angle("*longitude*central*meridian*", &parms[2]);
    file.Angle("*latitude*projection*origin*", &parms[3]);
    file.FalseOrigin(parms);
    *keyword = Format("PC %s", earth);
    return true;
  }
  if (is("ROBINSON")) return meridianOnly("ROB %s", "*longitude*central*meridian*");
  if (is("RSO")) {
    *keyword = Format("RSO %s", earth);
    return true;
  }
  if (is("SINUSOIDAL")) return meridianOnly("SIN %s", "*longitude*central*meridian*");
  // Compares just the first 18 characters, so the full name and a shortened one such as the
  // writer's "SPACE_OBLIQUE_MERCA" are both accepted.
  if (strncasecmp(name.c_str(), "SPACE_OBLIQUE_MERC", 18) == 0) {
    out->lsat_number = file.Integer("*landsat*vehicle*");
    out->path_number = file.Integer("*path*number*");
    file.FalseOrigin(parms);
    *keyword = Format("SOM %s", earth);
    return true;
  }
  if (is("STATEPLANE")) {
    const char* fips = file.Line("FIPSZONE*");
    // The number follows the eight letters of the keyword, and atoi skips the padding. The length
    // test keeps the offset from going past the end of a shorter line.
    int zone = fips && std::strlen(fips) > 8 ? std::atoi(fips + 8) : 0;
    if (zone < 1) {
      const char* zoneLine = file.Line("ZONE*");
      const int arcinfo = zoneLine && std::strlen(zoneLine) > 4 ? std::atoi(zoneLine + 4) : 0;
      // Only without a usable FIPS zone is the other numbering tried: "Zone 4801" gives 3101. Zero
      // must not reach the lookup, because rows with an empty counterpart hold 0 and the first of
      // them would match.
      zone = arcinfo > 0 ? USGS_ArcInfo_SPCSZone(1, arcinfo) : 0;
      if (zone < 1) return false;
    }
    char text[64];
    std::snprintf(text, sizeof text, "SPCS %d %s", zone, earth);
    *keyword = text;
    const char* units = file.Line("UNITS*");
    // Swaps the first four letters and leaves zone and earth model alone: "SPCS 3101 D-01" becomes
    // "SPAF 3101 D-01". Without a units line the text stays SPCS.
    if (units && IMPRegex("*FEET*", units, 0)) keyword->replace(0, 4, "SPAF");
    *refill = true;
    return true;
  }
  if (is("STEREOGRAPHIC")) return lonLat("SG %s");
  if (is("TRANSVERSE")) {
    file.Number("*scale*factor*", &parms[8]);
    file.Angle("*longitude*central*meridian*", &parms[2]);
    file.Angle("*latitude*origin*", &parms[3]);
    file.FalseOrigin(parms);
    *keyword = Format("TM %s", earth);
    return true;
  }
  if (is("UNIVERSAL_POLAR")) {
    // The pole must be the first word of the line, as the comment the writer adds names both
    // poles. Rows A and Z stand for south and north. Any other word, or no such line, refuses the
    // projection.
    const char* pole = file.Line("*pole*");
    const std::vector<std::string> words = Words(pole ? pole : "");
    char row = 0;
    if (!words.empty() && strcasecmp(words[0].c_str(), "SOUTHPOLE") == 0) row = 'A';
    if (!words.empty() && strcasecmp(words[0].c_str(), "NORTHPOLE") == 0) row = 'Z';
    if (!row) return false;
    *keyword = Format("UPS   %s", earth);
    (*keyword)[4] = row;
    *refill = true;
    return true;
  }
  if (is("UTM")) {
    const char* zoneLine = file.Line("ZONE*");
    int zone = 0;
    char row = ' ';
    if (zoneLine) {
      // A negative zone is a southern one, as this writer puts it.
      zone = std::strlen(zoneLine) > 4 ? std::atoi(zoneLine + 4) : 0;
    } else {
      // Without a zone line, a point in the zone is used instead. Its longitude and latitude are
      // found by wording, or else taken from the two lines after "Parameters". UTMZone then gives
      // zone and row, and if either angle is unreadable the zone stays 0 and is refused below.
      const int parameters = file.IndexOf("Parameters*");
      double longitude = -999.0, latitude = -999.0;
      const char* lonLine = file.Line("*longitude*");
      const char* latLine = file.Line("*latitude*");
      if (!lonLine && parameters >= 0) lonLine = file.At(parameters + 1);
      if (!latLine && parameters >= 0) latLine = file.At(parameters + 2);
      const bool haveLon = lonLine && KeywordFile::AngleOf(lonLine, &longitude);
      const bool haveLat = latLine && KeywordFile::AngleOf(latLine, &latitude);
      if (haveLon && haveLat) UTMZone(longitude, latitude, &zone, &row);
    }
    // Zones are 1 to 60 with the sign for the hemisphere. From a zone line the row stays blank, so
    // -17 gives "UTM -17   D000" and the sign is the only mark of the south.
    if (zone == 0 || zone < -60 || zone > 60) return false;
    char text[64];
    std::snprintf(text, sizeof text, "UTM %d %c %s", zone, row, earth);
    *keyword = text;
    *refill = true;
    return true;
  }
  return false;
}

// Settles the earth model first, because each keyword text ends with it, and then reads the
// projection. It can return false after values have gone into the record, so the caller has to set
// the record up again.
bool ReadKeywordFile(StringList lines, ProjInfo_t* out) {
  const KeywordFile file(lines);
  std::string earth = "D000";
  char* datum = file.Line("DATUM*");
  if (datum) {
    // This alters the caller's list, not a copy.
    UpperCase(datum);
    if (const char* code = EarthModelOf(ArcInfoDatumNames, datum)) earth = code;
  }
  // The spheroid counts only if there is no datum line or it says NONE. A datum whose name is not
  // in the table leaves "D000" in place, and the spheroid line is not consulted. The writer puts
  // NONE when it knows a spheroid but no datum.
  if (!datum || std::strstr(datum, "NONE")) {
    if (char* spheroid = file.Line("SPHEROID*")) {
      UpperCase(spheroid);
      if (const char* code = EarthModelOf(ArcInfoSpheroidNames, spheroid)) earth = code;
    }
  }
  if (const char* parameters = file.Line("Parameters*")) {
    const std::vector<std::string> words = Words(parameters);
    // A "Parameters" line without numbers is normal and changes nothing. With both axes present,
    // 6370997 and 0 select the sphere "E019" over any datum or spheroid read before. Other axes go
    // into slots 0 and 1, and the earth model stays as it was.
    if (words.size() >= 3) {
      const double a = std::atof(words[1].c_str()), b = std::atof(words[2].c_str());
      if (a == 6370997.0 && b == 0.0) {
        earth = "E019";
      } else {
        out->parms[0] = a;
        out->parms[1] = b;
      }
    }
  }
  const char* projection = file.Line("Projection*");
  const std::vector<std::string> words = Words(projection ? projection : "");
  std::string keyword;
  bool refill = false;
  if (words.size() < 2 || !ReadProjection(file, words[1], earth.c_str(), out->parms, out, &keyword, &refill))
    return false;
  // Done only where the keyword text says everything, as "UTM 17 T D000" does. A text like "TM
  // E008" has no room for the meridian and scale just read, so for those projections the record's
  // parameters must be left alone.
  if (refill) Geosys2ProjInfo(out, keyword.c_str(), 0, 0, 1.0, -1.0);
  DecodeGeosys(keyword.c_str(), out->geosys);
  out->pixel_y = -1.0;
  out->flags |= 1;
  return true;
}

// Takes its argument by value and both fills and cuts, so whatever a caller has put together comes
// out at exactly the line width.
std::string Padded(std::string line) {
  line.resize(LineWidth, ' ');
  return line;
}

}  // namespace

// A nonzero direction goes from ArcInfo to FIPS numbers, and zero the other way. The number 3101
// shows why this matters: with direction 1 it gives 101, with direction 0 it gives 4801. An
// unknown zone gives 0.
int USGS_ArcInfo_SPCSZone(int direction, int zone) {
  for (const ZonePair& row : ArcInfoZoneTable) {
    if (direction != 0 && row.arcinfo == zone) return row.fips;
    if (direction == 0 && row.fips == zone) return row.arcinfo;
  }
  return 0;
}

// Tells the two forms apart by the number of lines: a single line is taken as text, anything else
// as a keyword file. Returns nonzero only for a known projection, but the record is changed in
// either case, so a caller must not expect its old contents after a 0.
int ReadArcInfoProjectionFile(StringList lines, ProjInfo_t* out) {
  if (!out) return 0;
  int recognised = 0;
  const int ok = IMPTrap([&] {
    InitProjInfo(out, 3);
    if (CountStringList(lines) == 1) {
      EPSGtoProjInfo(lines[0], out);
      // A text that says nothing known is no recognised projection.
      recognised = DecodeGeosys(out->geosys, nullptr) != 4;
      return;
    }
    recognised = ReadKeywordFile(lines, out);
    // Gives the record a definite content, plain metres, since a failed read may have left some
    // parameters in it.
    if (!recognised) Geosys2ProjInfo(out, "METER", 0, 0, 1.0, -1.0);
  });
  // If IMPTrap reports failure the result is 0, even where recognised had already been set.
  return ok ? recognised : 0;
}

// The keyword takes columns 0 to 13 and the value starts at column 14, with at most 66 characters.
// Longer texts are cut and null counts as empty. The list that comes back must replace the one
// passed in.
StringList AddPrjKeywordLine(StringList list, const char* keyword, const char* value) {
  std::string line = std::string(keyword ? keyword : "").substr(0, 14);
  line.resize(14, ' ');
  line += std::string(value ? value : "").substr(0, LineWidth - 14);
  return AddStringToList(list, Padded(line).c_str());
}

// Value and comment are joined with nothing between them, so the comment has to bring its own
// leading blank. Otherwise the reader would see them as one word.
StringList AddPrjTextLine(StringList list, const char* value, const char* comment) {
  return AddStringToList(list, Padded(std::string(value ? value : "") + (comment ? comment : "")).c_str());
}

// Layout 1 writes a longitude and layout 2 a latitude, both as degrees, minutes and seconds in
// fixed columns. Any other layout writes a plain decimal number with six places.
StringList AddPrjParameterLine(StringList list, int layout, double value, const char* comment) {
  const std::string note = comment ? comment : "";
  if (layout != 1 && layout != 2) {
    char number[64];
    std::snprintf(number, sizeof number, "%f", value);
    return AddStringToList(list, Padded(number + note).c_str());
  }
  char dms[32] = {};
  std::string line(LineWidth, ' ');
  if (layout == 2) {
    DecToDMS(value, 3, dms);
    // Latitude degrees go to columns 1 and 2, minutes to 4 and 5, seconds to 7 through 13, and the
    // comment starts at 14. The blank columns between them are what lets the reader split the
    // angle into three words.
    line.replace(1, 2, dms + 1, 2);
    line.replace(4, 2, dms + 4, 2);
    line.replace(7, 7, dms + 7, 7);
    line.replace(14, std::string::npos, note.substr(0, LineWidth - 14));
    // The sign replaces the hemisphere letter and goes just before the first digit. For 5 degrees
    // south it stands in column 1, next to the digit in column 2, and for 45 south in column 0. A
    // gap would make the sign a word of its own.
    if (dms[15] == 'S') line[std::atoi(dms) < 10 ? 1 : 0] = '-';
  } else {
    DecToDMS(value, 6, dms);
    // Longitudes need three digits, so everything after the degrees sits one column further right
    // than in the latitude layout.
    line.replace(1, 3, dms, 3);
    line.replace(5, 2, dms + 4, 2);
    line.replace(8, 7, dms + 7, 7);
    line.replace(15, std::string::npos, note.substr(0, LineWidth - 15));
    const int degrees = std::atoi(dms);
    // The same rule with one more case: 5 degrees west puts the sign in column 2, 97 west in
    // column 1 and 120 west in column 0.
    if (dms[15] == 'W') line[degrees < 10 ? 2 : degrees < 100 ? 1 : 0] = '-';
  }
  return AddStringToList(list, Padded(line).c_str());
}

namespace {

const char* const FE = " /* false easting (meters)";
const char* const FN = " /* false northing (meters)";
const char* const Radius = " /* radius of the sphere of reference";

// Collects the lines of one file. Each Add function returns the list to go on with, so each method
// stores it again. There is no destructor, and the finished list passes to whoever takes it from
// the member.
struct Writer {
  StringList list = nullptr;
  void P(double v, const char* c) { list = AddPrjParameterLine(list, 0, v, c); }
  void Lon(double v, const char* c) { list = AddPrjParameterLine(list, 1, v, c); }
  void Lat(double v, const char* c) { list = AddPrjParameterLine(list, 2, v, c); }
  void Text(const char* v, const char* c) { list = AddPrjTextLine(list, v, c); }
  void Key(const char* k, const char* v) { list = AddPrjKeywordLine(list, k, v); }
  void FalseOrigin(const double* parms) {
    P(parms[6], FE);
    P(parms[7], FN);
  }
  // The same two slots as FalseOrigin, with the capital letter that some projections use in their
  // comments.
  void FalseOriginCapital(const double* parms) {
    P(parms[6], " /* False easting (meters)");
    P(parms[7], " /* False northing (meters)");
  }
  void Centre(const double* parms) {
    Lon(parms[2], " /* longitude of center of projection");
    Lat(parms[3], " /* latitude of center of projection");
  }
};

// Exact comparison is right here because ReadProjection copies the same constants. A number
// written to the file would not do: 0.9996012717 with six places becomes 0.999601 and would no
// longer be equal.
bool IsBritishGrid(const double* parms) {
  return parms[2] == BritishGrid[0] && parms[3] == BritishGrid[1] && parms[8] == BritishGrid[2] &&
         parms[6] == BritishGrid[3] && parms[7] == BritishGrid[4];
}

// Turns the code from DecodeGeosys into the name that ReadProjection looks for, so a name changed
// here has to change there too. Null means there is no keyword form, and the writer then gives up
// before it has made a line.
const char* ArcInfoName(int code, const double* parms) {
  switch (code) {
    case 2:
      return "UTM";
    case 3:
      return "GEOGRAPHIC";
    case 8:
      return "UNIVERSAL_POLAR";
    case 20:
      return "ALBERS";
    case 21:
      return "AZIMUTHAL";
    case 22:
      return "EQUIDISTANT_CONIC";
    case 23:
      return "EQUIRECTANGULAR";
    case 24:
      return "GNOMONIC";
    case 25:
      return "PERSPECTIVE";
    case 26:
      return "LAMBERT_AZIMUTHAL";
    case 27:
      return "LAMBERT";
    case 28:
      return "MILLER";
    case 29:
      return "MERCATOR";
    case 30:
      return "ORTHOGRAPHIC";
    case 31:
      return "OBLIQUE_MERCATOR";
    case 32:
      return "POLYCONIC";
    case 33:
      return "POLAR";
    case 34:
      return "ROBINSON";
    case 35:
      return "STEREOGRAPHIC";
    case 36:
      return "SINUSOIDAL";
    case 37:
    case 43:
    case 44:
      return "STATEPLANE";
    case 38:
      return IsBritishGrid(parms) ? "GREATBRITAIN_GRID" : "TRANSVERSE";
    case 39:
      return "GRINTEN";
    case 40:
      return "SPACE_OBLIQUE_MERCA";
    case 41:
      return "ALASKA_GRID";
    case 45:
      return "CASSINI";
    case 46:
      return "RSO";
    // Goode's homolosine and Krovak have no keyword form: a file without a
    // projection would read back as plain metres.
    default:
      return nullptr;
  }
}

// The order of the lines and the slots follow the projection's code. ReadProjection finds most
// values by the wording of the comments, so these texts are part of the format. The radius lines
// are not looked for on reading, where the earth model comes from the lines above them.
void WriteParameters(Writer& w, int code, const ProjInfo_t* info, const char* normalised, double a) {
  const double* p = info->parms;
  switch (code) {
    // Rows Y and Z are the northern polar rows, and any other letter is written as the south pole.
    case 8:
      w.Text(normalised[10] == 'Y' || normalised[10] == 'Z' ? "    NORTHPOLE" : "    SOUTHPOLE",
             " /* Pole < NORTHPOLE | SOUTHPOLE");
      break;
    case 20:
    case 27:
      w.Lat(p[4], " /* 1st standard parallel");
      w.Lat(p[5], " /* 2nd standard parallel");
      w.Lon(p[2], " /* central meridian");
      w.Lat(p[3], " /* latitude of projection's origin");
      w.FalseOrigin(p);
      break;
    case 21:
    case 24:
    case 26:
    case 30:
      w.P(a, Radius);
      w.Centre(p);
      w.FalseOrigin(p);
      break;
    case 22:
      // The count must go out with the parallels, since the reader depends on it to choose its
      // patterns and refuses the projection without it.
      if (p[5] != 0) {
        w.Text("            2", " /* Number of standard parallels < 1 | 2 >");
        w.Lat(p[4], " /* Latitude of the 1st standard parallel");
        w.Lat(p[5], " /* Latitude of the 2nd standard parallel");
      } else {
        w.Text("            1", " /* Number of standard parallels < 1 | 2 >");
        w.Lat(p[4], " /* Latitude  of the standard parallel (DMS)");
      }
      w.Lon(p[2], " /* Longitude of the central meridian (DMS)");
      w.Lat(p[3], " /* Latitude  of the origin (DMS)");
      w.FalseOriginCapital(p);
      break;
    case 23:
      w.P(a, Radius);
      w.Lon(p[2], " /* longitude of center of projection");
      w.Lat(p[3], " /* latitude of standard parallel");
      w.FalseOrigin(p);
      break;
    case 25:
      w.P(a, Radius);
      w.P(p[9], " /* height of perspective point above sphere");
      w.Centre(p);
      w.FalseOrigin(p);
      break;
    case 28:
    case 36:
      w.P(a, Radius);
      w.Lon(p[2], " /* longitude of central meridian");
      w.FalseOrigin(p);
      break;
    case 29:
      w.Lon(p[2], " /* longitude of central meridian");
      w.Lat(p[3], " /* latitude of true scale");
      w.FalseOrigin(p);
      break;
    case 31:
      // Any nonzero coordinate among the two points marks the two-point form. Only if all four are
      // zero is the centre with its azimuth written.
      if (p[10] != 0 || p[11] != 0 || p[12] != 0 || p[13] != 0) {
        w.Text("            1", " /* Projection type < 1 | 2 >");
        w.P(p[8], " /* Scale factor at the projection's center");
        w.Lat(p[3], " /* Latitude  of the projection's center");
        w.Lon(p[10], " /* Longitude of 1st point on the central li");
        w.Lat(p[11], " /* Latitude  of 1st point on the central li");
        w.Lon(p[12], " /* Longitude of 2nd point on the central li");
        w.Lat(p[13], " /* Latitude  of 2nd point on the central li");
      } else {
        w.Text("            2", " /* Projection type < 1 | 2 >");
        w.P(p[8], " /* Scale factor at the projection's center");
        w.Lon(p[2], " /* Longitude of the projection's center");
        w.Lat(p[3], " /* Latitude  of the projection's center");
        w.P(p[14], " /* Azimuth at the projection's center");
      }
      w.FalseOriginCapital(p);
      break;
    case 32:
      w.Lon(p[2], " /* longitude of central meridian");
      w.Lat(p[3], " /* latitude of projections origin");
      w.FalseOrigin(p);
      break;
    case 33:
      w.Lon(p[2], " /* longitude of central meridian");
      w.Lat(p[3], " /* latitude of projection's origin");
      w.FalseOrigin(p);
      break;
    case 34:
      w.Lon(p[2], " /* Longitude of central meridian");
      w.FalseOrigin(p);
      break;
    case 35:
      w.Text("            1", " /* Projection type < 1 | 2 >");
      w.P(a, Radius);
      w.Centre(p);
      w.FalseOrigin(p);
      break;
    case 38:
      // The projection's name already says everything, so no parameter lines follow.
      if (IsBritishGrid(p)) break;
      w.P(p[8], " /* scale factor at central meridian");
      w.Lon(p[2], " /* longitude of central meridian");
      w.Lat(p[3], " /* latitude of origin");
      w.FalseOrigin(p);
      break;
    case 39:
      w.P(a, " /* Radius of the Reference Sphere (Meters)");
      w.Lon(p[2], " /* Longitude of Central Meridian (D M S)");
      w.P(p[6], " /* False Easting  (Meters)");
      w.P(p[7], " /* False Northing (Meters)");
      break;
    case 40: {
      char text[32];
      std::snprintf(text, sizeof text, "          %3d", info->lsat_number);
      w.Text(text, " /* LANDSAT vehicle ID (1,2,3,4,5)");
      std::snprintf(text, sizeof text, "          %3d", info->path_number);
      // Landsat 4 and later have 233 orbital paths and the earlier ones 251. This affects only the
      // range named in the comment, and the path number is not checked against it.
      w.Text(text, info->lsat_number > 3 ? " /* Orbital path number (1-233)" : " /* Orbital path number (1-251)");
      break;
    }
    case 45:
      w.Lon(p[2], " /* Longitude of projection center");
      w.Lat(p[3], " /* Latitude of projection center");
      w.FalseOriginCapital(p);
      break;
    case 46:
      w.Text("            2", " /* Enter: Brunei (1) or Malaysia (2) >");
      break;
    default:
      break;
  }
}

// The reverse of EarthModelOf. A row may have a code but no name, and then the result is an empty
// string, not null: "E900" is such a case. Callers treat that as a known row.
const char* CodeNamed(const CodeName* rows, size_t count, const char* code) {
  for (size_t i = 0; i < count; ++i)
    if (*rows[i].code && strcasecmp(rows[i].code, code) == 0) return rows[i].name;
  return nullptr;
}

}  // namespace

// Gives null for a null record or a projection without a keyword form. Otherwise it settles the
// names and axes of the earth model first, as several lines depend on them, and then writes the
// header and the parameters. The list goes to the caller.
StringList WriteArcInfoProjectionFile(const ProjInfo_t* info) {
  if (!info) return nullptr;
  char normalised[20] = {};
  const int code = DecodeGeosys(info->geosys, normalised);
  const char* name = ArcInfoName(code, info->parms);
  if (!name) return nullptr;

  std::string datumName, spheroidName;
  bool haveDatum = false;
  double a = 0, b = 0;
  DatumRecord* datum = nullptr;
  const size_t datumRows = sizeof ArcInfoDatumNames / sizeof ArcInfoDatumNames[0];
  const size_t spheroidRows = sizeof ArcInfoSpheroidNames / sizeof ArcInfoSpheroidNames[0];
  // In the normalised text the earth model starts at column 12, the row letter is at column 10 and
  // the UTM zone starts at column 4. A model beginning with D is a datum.
  const bool datumModel = normalised[12] == 'D' || normalised[12] == 'd';
  if (datumModel && GetDatumInfo2(normalised, &datum) && datum && strcasecmp(datum->code, "D800") != 0) {
    if (const char* n = CodeNamed(ArcInfoDatumNames, datumRows, datum->code)) {
      datumName = n;
      haveDatum = true;
    }
    // A datum may have a spheroid without a name in the table. The name then stays empty, and the
    // axes kept in a and b are written on the "Parameters" line instead.
    if (const char* n = CodeNamed(ArcInfoSpheroidNames, spheroidRows, datum->ellipsoidCode)) spheroidName = n;
    a = datum->a;
    b = datum->b;
  } else {
    int spheroid = 0;
    // Reached for spheroid models and for datums that could not be used. The axes are fetched even
    // if a name is found, because the parameter lines of several projections need the radius.
    GetEllipsoidData(normalised, &spheroid, &a, &b);
    char earth[8] = {};
    std::snprintf(earth, sizeof earth, "%.4s", normalised + 12);
    if (const char* n = CodeNamed(ArcInfoSpheroidNames, spheroidRows, earth)) {
      spheroidName = n;
      // NONE sends the reader on to the "Spheroid" line. Without it a file with only a spheroid
      // name would have to leave the datum line out.
      datumName = "NONE";
      haveDatum = true;
    }
  }

  Writer w;
  char value[64];
  w.Key("Projection", name);
  if (code == 2) {
    // A southern zone goes out negative: without it the file would put the
    // data 10000 km north.
    int zone = std::atoi(normalised + 4);
    const char row = normalised[10];
    // Rows C to M lie south of the equator, so zone 17 with row H is written as -17 and with row T
    // as 17. The row letter itself is not kept in the file.
    if (row >= 'C' && row <= 'M') zone = -zone;
    std::snprintf(value, sizeof value, "%d", zone);
    w.Key("Zone", value);
  }
  if (code == 37 || code == 43 || code == 44) {
    // Here the zone number starts one column later than for UTM, after the four letters and a
    // blank.
    std::snprintf(value, sizeof value, "%d", std::atoi(normalised + 5));
    w.Key("FIPSZone", value);
  }
  if (haveDatum) w.Key("Datum", datumName.c_str());
  w.Key("Zunits", "NO");
  // For a state plane zone this line carries meaning: FEET makes ReadProjection choose SPAF
  // instead of SPCS.
  w.Key("Units", code == 3 ? "DD" : code == 43 || code == 44 ? "FEET" : "METERS");
  w.Key("Spheroid", spheroidName.c_str());
  w.Key("Xshift", "0.000000");
  w.Key("Yshift", "0.000000");
  if (spheroidName.empty()) {
    // A sphere is written with 0 as its second axis: a = b = 6371000 gives "6371000.000000
    // 0.000000". With a named spheroid the line stays empty, and the reader then leaves the axes
    // alone.
    std::snprintf(value, sizeof value, " %f %f", a, a == b ? 0.0 : b);
    w.Key("Parameters", value);
  } else {
    w.Key("Parameters", "");
  }
  WriteParameters(w, code, info, normalised, a);
  return w.list;
}
