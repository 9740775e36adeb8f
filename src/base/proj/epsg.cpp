// Reading a description into a record by its keywords (earth model from the datum or spheroid name, projection and
// parameters), the EPSG code table loaded once into a cache, and the search of a code for a record.
#include "base/proj/epsg.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/cchcache.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/impexit.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Converts coordinate system text into projection records and finds EPSG codes for records.
// EPSGtoProjInfo lower-cases the text, takes the earth model and the numeric parameters from it,
// lets ProjectionKeyword choose the keyword from both, and hands keyword plus earth model to
// DecodeGeosys. The way back tries the fixed geographic, UTM and state plane rules first and only
// then parses the table's descriptions one by one until ProjCompatible accepts one. Both
// directions share gTable and gWalk, which LoadEPSGCodeTable fills together on first use and
// FreeEPSGCodeTable clears together.
struct EarthModelName {
  // Searched for inside the lower-cased quoted name, so it is kept in lower case with underscores:
  // "d_wgs_1984" contains "wgs_1984".
  const char* name;
  // One letter and a decimal number. FindEarthModelName splits "E012" into 'E' and 12, and
  // EPSGtoProjInfo joins them again with three digits.
  const char* code;
};

struct ZoneCode {
  // Kept without leading zeros because it is compared with what atoi makes of the keyword: "0101"
  // is 101 here.
  int zone;
  int code;
};

// Names found in descriptions and the earth models they give, tried in
// order: longer names stand ahead of the names they contain.
const EarthModelName EPSGEarthModelNames[] = {
    {"afgooye", "D009"},
    {"anna_1_1965", "D012"},
    {"australian_1966", "D029"},
    {"australian_1984", "D030"},
    {"cape", "D040"},
    {"egypt_1907", "D124"},
    {"osgb_1936", "D132"},
    {"bessel_namibia", "D159"},
    {"american_samoa_1962", "D189"},
    {"airy_1830", "E009"},
    {"airy_modified", "E011"},
    {"average_terrestrial_system_1977", "E910"},
    {"ats_1977", "E910"},
    {"australian", "E014"},
    {"bessel_1841", "E002"},
    {"nad_1927", "E000"},
    {"north_american_datum_1927", "E000"},
    {"north_american_1927", "E000"},
    {"clarke_1866", "E000"},
    {"clarke_1880_rgs", "E001"},
    {"clarke_1880_arc", "E205"},
    {"clarke_1880_benoit", "E214"},
    {"clarke_1880_sga", "E215"},
    {"clarke_1880_ign", "E202"},
    {"clarke_1880", "E208"},
    {"adindan", "E001"},
    {"everest_1830_modified", "E211"},
    {"everest_1830", "E006"},
    {"nad_1983", "E008"},
    {"north_american_datum_1983", "D122"},
    {"north_american_1983", "D122"},
    {"grs_1980", "E008"},
    {"helmert_1906", "E904"},
    {"provisional_s_american_1956", "E004"},
    {"international_1924", "E004"},
    {"krasovsky_1940", "E015"},
    {"sphere_arc_info", "E019"},
    {"south_american_1969", "E907"},
    {"wgs_1966", "E007"},
    {"nwl_9d", "E007"},
    {"wgs_1972", "E005"},
    {"wgs_1984", "E012"},
    {"war_office", "E204"},
    {"bessel_modified", "E206"},
    {"clarke_1858", "E207"},
    {"everest_adjustment_1937", "E209"},
    {"everest_definition_1962", "E210"},
    {"everest_modified_1969", "E212"},
    {"everest_modified", "E211"},
    {"everest_def_1967", "E213"},
    {"everest_definition_1967", "E213"},
    {"everest_def_1975", "E216"},
    {"everest_definition_1975", "E216"},
    {"fischer_1960", "E017"},
    {"fischer_1968", "E018"},
    {"fischer_modified", "E013"},
    {"gem_10c", "E217"},
    {"grs_1967", "E203"},
    {"hough_1960", "E016"},
    {"indonesian", "E200"},
    {"international_1967", "E907"},
    {"osu_86f", "E218"},
    {"osu_91a", "E219"},
    {"sphere", "E220"},
    {"struve_1860", "E221"},
    {"walbeck", "E222"},
};
// NAD27 zones and their projected systems.
const ZoneCode NAD27Zones[] = {
    {101, 26729},  {102, 26730},  {5001, 26731}, {5002, 26732}, {5003, 26733}, {5004, 26734}, {5005, 26735},
    {5006, 26736}, {5007, 26737}, {5008, 26738}, {5009, 26739}, {5010, 26740}, {401, 26741},  {402, 26742},
    {403, 26743},  {404, 26744},  {405, 26745},  {406, 26746},  {407, 26747},  {201, 26748},  {202, 26749},
    {203, 26750},  {301, 26751},  {302, 26752},  {501, 26753},  {502, 26754},  {503, 26755},  {600, 26756},
    {700, 26757},  {901, 26758},  {903, 26760},  {902, 26759},  {5101, 26761}, {5102, 26762}, {5103, 26763},
    {5104, 26764}, {5105, 26765}, {1001, 26766}, {1002, 26767}, {1101, 26768}, {1102, 26769}, {1103, 26770},
    {1201, 26771}, {1202, 26772}, {1301, 26773}, {1302, 26774}, {1401, 26775}, {1402, 26776}, {1501, 26777},
    {1502, 26778}, {1601, 26779}, {1602, 26780}, {1701, 26781}, {1702, 26782}, {1801, 26783}, {1802, 26784},
    {1900, 26785}, {2001, 26786}, {2002, 26787}, {2111, 26788}, {2112, 26789}, {2113, 26790}, {2201, 26791},
    {2202, 26792}, {2203, 26793}, {2301, 26794}, {2302, 26795}, {2401, 26796}, {2402, 26797}, {2403, 26798},
    {2501, 32001}, {2502, 32002}, {2503, 32003}, {2601, 32005}, {2602, 32006}, {2701, 32007}, {2702, 32008},
    {2703, 32009}, {2800, 32010}, {2900, 32011}, {3001, 32012}, {3002, 32013}, {3003, 32014}, {3101, 32015},
    {3102, 32016}, {3103, 32017}, {3104, 32018}, {3200, 32019}, {3301, 32020}, {3302, 32021}, {3401, 32022},
    {3402, 32023}, {3501, 32024}, {3502, 32025}, {3601, 32026}, {3602, 32027}, {3701, 32028}, {3702, 32029},
    {3800, 32030}, {3901, 32031}, {3902, 32033}, {4001, 32034}, {4002, 32035}, {4100, 32036}, {4201, 32037},
    {4202, 32038}, {4203, 32039}, {4204, 32040}, {4205, 32041}, {4301, 32042}, {4302, 32043}, {4303, 32044},
    {4400, 32045}, {4501, 32046}, {4502, 32047}, {4601, 32048}, {4602, 32049}, {4701, 32050}, {4702, 32051},
    {4801, 32052}, {4802, 32053}, {4803, 32054}, {4901, 32055}, {4902, 32056}, {4903, 32057}, {4904, 32058},
    {5201, 32059},
};
// NAD83 zones and their projected systems.
const ZoneCode NAD83Zones[] = {
    {101, 26929},  {102, 26930},  {5001, 26931}, {5002, 26932}, {5003, 26933}, {5004, 26934}, {5005, 26935},
    {5006, 26936}, {5007, 26937}, {5008, 26938}, {5009, 26939}, {5010, 26940}, {401, 26941},  {402, 26942},
    {403, 26943},  {404, 26944},  {405, 26945},  {406, 26946},  {201, 26948},  {202, 26949},  {203, 26950},
    {301, 26951},  {302, 26952},  {501, 26953},  {502, 26954},  {503, 26955},  {600, 26956},  {700, 26957},
    {901, 26958},  {903, 26960},  {902, 26959},  {5101, 26961}, {5102, 26962}, {5103, 26963}, {5104, 26964},
    {5105, 26965}, {1001, 26966}, {1002, 26967}, {1101, 26968}, {1102, 26969}, {1103, 26970}, {1201, 26971},
    {1202, 26972}, {1301, 26973}, {1302, 26974}, {1401, 26975}, {1402, 26976}, {1501, 26977}, {1502, 26978},
    {1601, 26979}, {1602, 26980}, {1701, 26981}, {1702, 26982}, {1801, 26983}, {1802, 26984}, {1900, 26985},
    {2001, 26986}, {2002, 26987}, {2111, 26988}, {2112, 26989}, {2113, 26990}, {2201, 26991}, {2202, 26992},
    {2203, 26993}, {2301, 26994}, {2302, 26995}, {2401, 26996}, {2402, 26997}, {2403, 26998}, {2500, 32100},
    {2600, 32104}, {2701, 32107}, {2702, 32108}, {2703, 32109}, {2800, 32110}, {2900, 32111}, {3001, 32112},
    {3002, 32113}, {3003, 32114}, {3101, 32115}, {3102, 32116}, {3103, 32117}, {3104, 32118}, {3200, 32119},
    {3301, 32120}, {3302, 32121}, {3401, 32122}, {3402, 32123}, {3501, 32124}, {3502, 32125}, {3601, 32126},
    {3602, 32127}, {3701, 32128}, {3702, 32129}, {3800, 32130}, {3900, 32133}, {4001, 32134}, {4002, 32135},
    {4100, 32136}, {4201, 32137}, {4202, 32138}, {4203, 32139}, {4204, 32140}, {4205, 32141}, {4301, 32142},
    {4302, 32143}, {4303, 32144}, {4400, 32145}, {4501, 32146}, {4502, 32147}, {4601, 32148}, {4602, 32149},
    {4701, 32150}, {4702, 32151}, {4801, 32152}, {4802, 32153}, {4803, 32154}, {4901, 32155}, {4902, 32156},
    {4903, 32157}, {4904, 32158}, {5200, 32161},
};

// Names between the quotes after "datum" or "spheroid" are read up to this
// length; longer ones are cut.
constexpr size_t MaxName = 99;

// The loaded table and the order in which its codes are tried: bucket by
// bucket (code modulo the smallest odd prime not below the line count),
// each bucket in file order.
CCHCache* gTable = nullptr;
std::vector<int> gWalk;

// Makes the line count odd and steps by two until trial division finds no divisor: 8 becomes 9,
// which 3 divides, then 11, which is returned. Counts below 3 give 3, so the modulo in
// LoadEPSGCodeTable never has a zero divisor.
int BucketCount(int lines) {
  int n = lines < 3 ? 3 : (lines | 1);
  for (;; n += 2) {
    bool prime = true;
    // n is odd throughout, so even divisors need no trial, and a composite n has a factor no
    // larger than its square root.
    for (int d = 3; d * d <= n; d += 2)
      if (n % d == 0) {
        prime = false;
        break;
      }
    if (prime) return n;
  }
}

// The cache is created with CCH_KEY_INT, so the number itself travels in the pointer and does not
// address anything. Storing and finding must both use this conversion.
const void* Key(int code) { return reinterpret_cast<const void*>(static_cast<intptr_t>(code)); }

std::string Lower(const char* text) {
  std::string out = text;
  // tolower is undefined for negative values other than EOF, so bytes above 127 are made unsigned
  // first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// atof of the text that begins `skip` characters after the end of the
// first occurrence of keyword; 0 when the keyword is absent or the text
// ends before.
double ValueAfter(const std::string& text, const char* keyword, size_t skip) {
  const size_t at = text.find(keyword);
  if (at == std::string::npos) return 0;
  // A skip of 2 passes the closing quote and the comma: in parameter["false_easting",500000.0] the
  // number begins two characters after the keyword.
  const size_t from = at + std::strlen(keyword) + skip;
  return from < text.size() ? std::atof(text.c_str() + from) : 0;
}

bool Has(const std::string& text, const char* a, const char* b = nullptr) {
  return text.find(a) != std::string::npos || (b && text.find(b) != std::string::npos);
}

// Accepts datum and ellipsoid codes of the same system: D000 and E012 both give 4326. With -1 the
// UTM and state plane rules find nothing either, which leaves the record to the table search.
int GeographicCode(const char* earth) {
  struct Row {
    const char* model;
    int code;
  };
  static const Row rows[] = {{"D-01", 4267}, {"D-03", 4267}, {"E000", 4267}, {"D-02", 4269}, {"D-04", 4269},
                             {"E008", 4269}, {"D001", 4322}, {"E005", 4322}, {"D000", 4326}, {"E012", 4326}};
  for (const Row& r : rows)
    if (strcasecmp(earth, r.model) == 0) return r.code;
  // D131 to D135 all give 4277. The two digits are compared before earth[3] is read, so a shorter
  // string fails there or ends on its terminator and is not overrun.
  if ((earth[0] == 'D' || earth[0] == 'd') && std::strncmp(earth + 1, "13", 2) == 0 && earth[3] >= '1' &&
      earth[3] <= '5')
    return 4277;
  return -1;
}

// The state plane keyword of a description, "SPAF "/"SPCS " and the four
// characters of the zone after "fips_"; false when the description lacks
// the linear unit or the zone, which then is read as no known system.
bool StatePlaneKeyword(const std::string& text, int earthNumber, std::string* keyword) {
  const size_t projection = text.find("projection");
  // The search starts at "projection" because the geographic part ahead of it has a unit of its
  // own, usually the degree. Without a projection npos is carried forward and the test below
  // fails.
  const size_t unit = projection == std::string::npos ? projection : text.find("unit", projection);
  const size_t fips = text.find("fips");
  // unit + 6 steps over unit[" to the unit's name. fips + 5 steps over fips_ to the zone, and all
  // four characters of it must be present, hence the 9.
  if (unit == std::string::npos || unit + 6 > text.size() || fips == std::string::npos || fips + 9 > text.size())
    return false;
  const std::string unitName = text.substr(unit + 6, 7);
  // US feet choose SPAF and metres SPCS. For any other unit the earth model number decides: 0, as
  // E000 gives for NAD 1927, leads to SPAF and every other number to SPCS.
  if (unitName.compare(0, 7, "foot_us") == 0)
    *keyword = "SPAF ";
  else if (unitName.compare(0, 5, "meter") == 0 || earthNumber != 0)
    *keyword = "SPCS ";
  else
    *keyword = "SPAF ";
  *keyword += text.substr(fips + 5, 4);
  return true;
}

// The projection keyword of a lower-case description; may change the
// parameters as the polar and scale rules say.
std::string ProjectionKeyword(const std::string& text, int earthNumber, ProjInfo_t* out) {
  double* parms = out->parms;
  // Projected systems carry a geogcs part further in, so only a text that begins with it is
  // geographic.
  if (text.compare(0, 6, "geogcs") == 0) return "LONG";
  // Both spellings are nine characters long, so utm + 9 is the first digit of the zone for either.
  size_t utm = text.find("utm_zone_");
  if (utm == std::string::npos) utm = text.find("utm zone ");
  if (utm != std::string::npos) {
    std::string keyword = "UTM ";
    // Copies at most three digits and stops at the first other character, so "utm_zone_33n" gives
    // 33.
    for (size_t i = utm + 9; i < text.size() && i < utm + 12 && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
      keyword += text[i];
    // These letters are grid rows, not hemispheres. A false northing, such as the 10000000 of
    // southern zones, gives C; zero gives S, which StatePlaneOrUTMCode takes as north because it
    // comes after M. The parameters must therefore be in the record before this runs.
    keyword += parms[7] != 0 ? " C " : " S ";
    return keyword;
  }
  // Tested, like UTM, ahead of the projection names: such a description also names its transverse
  // Mercator or Lambert projection, and matching that first would lose the zone.
  if (Has(text, "1927_stateplane", "1983_stateplane")) {
    std::string keyword;
    return StatePlaneKeyword(text, earthNumber, &keyword) ? keyword : "METER";
  }
  if (Has(text, "lambert_conf", "lambert conf")) return "LCC";
  if (Has(text, "transverse_mercator", "transverse mercator") || Has(text, "gauss_kruger", "gauss kruger")) return "TM";
  if (Has(text, "cassini")) return "CASS";
  if (Has(text, "oblique_mercator", "oblique mercator")) return "OM";
  if (Has(text, "albers")) return "ACEA";
  if (Has(text, "equidistant_conic", "equidistant conic")) return "EC";
  if (Has(text, "lambert_azim", "lambert azim")) return "LAEA";
  if (Has(text, "azimuthal_equidistant", "azimuthal equidistant")) return "AE";
  // The opening quote leaves polar_stereographic and oblique_stereographic to their own tests
  // further down.
  if (Has(text, "\"stereographic")) {
    // The scale is compared before it is cleared. Exactly 1 keeps the projection; any other value,
    // the 0 of an absent scale_factor included, ends as METER.
    const bool unitScale = parms[8] == 1.0;
    parms[8] = 0;
    return unitScale ? "SG" : "METER";
  }
  if (Has(text, "polyconic")) return "PC";
  if (Has(text, "sinusoidal")) return "SIN";
  // The quote restricts this to names that begin with mercator; transverse and oblique forms were
  // answered above.
  if (Has(text, "\"mercator")) {
    const bool unitScale = parms[8] == 1.0;
    parms[8] = 0;
    return unitScale ? "MER" : "METER";
  }
  if (Has(text, "equirectangular")) return "ER";
  if (Has(text, "gnomonic")) return "GNO";
  if (Has(text, "oblique_stereographic")) return "SGDO";
  if (Has(text, "polar_stereographic", "polar stereographic")) {
    // The universal polar stereographic definition: scale 0.994 at the
    // pole is the latitude of true scale 81.1145... with scale 0.
    if (parms[2] == 0 && std::fabs(parms[3]) == 90 && parms[8] >= 0.993999 && parms[8] <= 0.994001 &&
        parms[6] == 2000000.0 && parms[7] == 2000000.0) {
      // The sign of the latitude carries the pole, so +90 and -90 become true-scale latitudes of
      // the same size and opposite sign.
      parms[3] = parms[3] > 0 ? 81.11452777777777 : -81.11452777777777;
      parms[8] = 0;
      return "PS";
    }
    const bool unitScale = parms[8] == 1.0;
    parms[8] = 0;
    return unitScale ? "PS" : "METER";
  }
  if (Has(text, "miller_cylindrical")) return "MC";
  if (Has(text, "orthographic")) return "OG";
  if (Has(text, "robinson")) return "ROB";
  if (Has(text, "van_der_grinten", "van der grinten")) return "VDG";
  // No projection was recognised by now, so the text can tell only a unit: US feet, or METER for
  // everything else.
  if (Has(text, "foot_us", "foot us")) return "FOOT";
  return "METER";
}

// Whether the linear unit of the projection is the US survey foot.
bool InSurveyFeet(const std::string& text) {
  const size_t projection = text.find("projection");
  if (projection == std::string::npos || projection + 12 > text.size()) return false;
  const size_t unit = text.find("unit", projection + 12);
  // The start is held to the length of the text because string::compare throws for a position
  // beyond the end; an empty rest simply compares unequal.
  return unit != std::string::npos &&
         text.compare(unit + 6 > text.size() ? text.size() : unit + 6, 14, "us survey foot") == 0;
}

void FreeTableAtExit() { FreeEPSGCodeTable(); }

}  // namespace

// Takes the first quoted string after the keyword and returns the first row whose name it
// contains. If the keyword or the quoted name is missing, letter and number stay as the caller set
// them. If the name matches no row, number becomes 12 and letter stays, so a caller starting with
// 'E' holds E012, WGS 1984, in spite of the false.
bool FindEarthModelName(const char* lower, const char* keyword, char* letter, int* number) {
  const char* at = std::strstr(lower, keyword);
  if (!at) return false;
  const char* open = std::strchr(at, '"');
  const char* close = open ? std::strchr(open + 1, '"') : nullptr;
  if (!close || close == open + 1) return false;
  size_t length = static_cast<size_t>(close - open - 1);
  if (length > MaxName) length = MaxName;
  const std::string name(open + 1, length);
  for (const EarthModelName& row : EPSGEarthModelNames) {
    if (name.find(row.name) != std::string::npos) {
      *letter = row.code[0];
      *number = std::atoi(row.code + 1);
      return true;
    }
  }
  *number = 12;
  return false;
}

void EPSGtoProjInfo(const char* description, ProjInfo_t* out) {
  if (!out) return;
  // Null is read like an empty text: every parameter becomes 0 and the keyword METER.
  if (!description) description = "";
  // A text starting with UNKNOWN, in upper or lower case, becomes a plain METER record, and the
  // rest of it is not read.
  if (strncasecmp(description, "UNKNOWN", 7) == 0) {
    Geosys2ProjInfo(out, "METER", 0, 0, 1.0, 1.0);
    return;
  }
  InitProjInfo(out, 0);
  out->flags = 1;
  const std::string text = Lower(description);

  // E000 stands when the text has neither name. A datum name without a row has set number to 12,
  // which lasts unless the spheroid's name finds a row and replaces it.
  char letter = 'E';
  int number = 0;
  if (!FindEarthModelName(text.c_str(), "datum", &letter, &number))
    FindEarthModelName(text.c_str(), "spheroid", &letter, &number);

  struct Parameter {
    const char* keyword;
    int index;
  };
  static const Parameter parameters[] = {
      {"false_easting", 6},       {"false_northing", 7},      {"central_meridian", 2}, {"latitude_of_origin", 3},
      {"standard_parallel_1", 4}, {"standard_parallel_2", 5}, {"scale_factor", 8},     {"azimuth", 14}};
  // Every listed element is overwritten, with 0 when its keyword is absent, so what InitProjInfo
  // put there does not survive.
  for (const Parameter& p : parameters) out->parms[p.index] = ValueAfter(text, p.keyword, 2);
  out->flags = 1;

  // Runs after the parameters are stored, since it decides by false northing, scale and latitude
  // and may change the last two.
  std::string keyword = ProjectionKeyword(text, number, out);
  // METER and FOOT carry no earth model and are padded with blanks; all other keywords get one
  // appended.
  if (keyword.compare(0, 3, "MET") == 0 || keyword.compare(0, 4, "FOOT") == 0) {
    keyword += "     ";
  } else {
    char suffix[16];
    // "LONG" with 'E' and 12 becomes "LONG E012"; the padding to three digits restores the form of
    // the codes in the name table.
    std::snprintf(suffix, sizeof suffix, " %c%03d", letter, number);
    keyword += suffix;
  }
  DecodeGeosys(keyword.c_str(), out->geosys);

  // SPIF and SPAF records keep their offsets as written. Other projectable systems in survey feet
  // get false easting and northing in metres.
  if (InSurveyFeet(text) && IsProjectable(nullptr, out) && strncasecmp(out->geosys, "SPIF", 4) != 0 &&
      strncasecmp(out->geosys, "SPAF", 4) != 0) {
    // Metres in one US survey foot, 1200/3937: a false easting of 2000000 feet becomes about
    // 609601.219.
    out->parms[6] *= 0.3048006096012192;
    out->parms[7] *= 0.3048006096012192;
    // Comes after the conversion so that it works on offsets in metres. The unit is assigned last,
    // so 1 stands whatever this call stored.
    ZYQ2GCTP(out);
    out->gctp_units = 1;
  }
}

CCHCache* LoadEPSGCodeTable() {
  if (gTable) return gTable;
  char* path = IMPFindFile("etc", "EPSGCODE.aux");
  if (!path) return nullptr;
  HeapList lines(TextFileToStringList(path));
  std::free(path);
  const int count = CountStringList(lines.get());
  // Returns before a cache exists, so a file without lines is tried again at the next call, just
  // like an absent one.
  if (count == 0) return nullptr;

  CCHCache* table = CCHCreateCache(count, CCH_KEY_INT, nullptr, nullptr);
  const int buckets = BucketCount(count);
  std::vector<std::vector<int>> order(static_cast<size_t>(buckets));
  for (int i = 0; i < count; ++i) {
    HeapList parts(TokenizeDelim(lines.get()[i], ":"));
    // The first part is the code and the second the description; lines that do not have both are
    // passed over.
    if (CountStringList(parts.get()) < 2) continue;
    const int code = std::atoi(parts.get()[0]);
    // The table gets its own heap copy because parts goes out of scope at the end of each turn. A
    // code seen before returns its former text and skips the push below, so no code stands in the
    // walk twice.
    void* former = CCHUpdate(table, Key(code), _HString(parts.get()[1]));
    if (former) {
      std::free(former);  // a later line replaces the description, in place
      continue;
    }
    // Adding buckets keeps the index in range for a negative code, whose remainder is negative in
    // C++. A three-line file with 4326, 4267 and 4269 has 3 buckets and remainders 0, 1 and 0, so
    // the walk becomes 4326, 4269, 4267.
    order[static_cast<size_t>(((code % buckets) + buckets) % buckets)].push_back(code);
  }
  gWalk.clear();
  for (const std::vector<int>& bucket : order) gWalk.insert(gWalk.end(), bucket.begin(), bucket.end());
  gTable = table;
  // The table can be loaded again after FreeEPSGCodeTable, so the check keeps the exit function
  // from being registered a second time.
  if (!IMPRegisteredForExit(FreeTableAtExit)) IMPAtExit(FreeTableAtExit);
  return gTable;
}

void FreeEPSGCodeTable() {
  // Descriptions handed out by ProjInfoToEPSGWKT belong to this table and must not be used
  // afterwards. The null pointer set next is what makes LoadEPSGCodeTable read the file again.
  CCHDeleteCache(gTable);
  gTable = nullptr;
  gWalk.clear();
}

// Parses the stored description afresh on each call. The table is loaded before out is tested, so
// even a null out can cause the file to be read.
int EPSGCodeToProjInfo(int code, ProjInfo_t* out) {
  CCHCache* table = LoadEPSGCodeTable();
  const char* description = table ? static_cast<const char*>(CCHFind(table, Key(code))) : nullptr;
  if (!description || !out) return 0;
  EPSGtoProjInfo(description, out);
  return 1;
}

int StatePlaneOrUTMCode(int kind, int geographic, int zone, char row) {
  if (kind == 2) {
    // A blank row or one after M means north, C to M south, and A or B neither. Zone 33 on 4326
    // gives 32633 with row S and 32733 with row C.
    const bool north = row == ' ' || row > 'M';
    const bool south = row >= 'C' && row <= 'M';
    if (zone < 1 || zone > 60) return -1;
    // EPSG numbers NAD27 UTM zones 1 to 22 and NAD83 zones 1 to 23 this
    // way; the numbers after them are state plane systems.
    if (north && geographic == 4267 && zone <= 22) return 26700 + zone;
    if (north && geographic == 4269 && zone <= 23) return 26900 + zone;
    if (north && geographic == 4322) return 32200 + zone;
    if (north && geographic == 4326) return 32600 + zone;
    // Only WGS 1972 and WGS 1984 have southern codes here; a southern zone on NAD27 or NAD83 falls
    // through to -1.
    if (south && geographic == 4322) return 32300 + zone;
    if (south && geographic == 4326) return 32700 + zone;
    return -1;
  }
  // The NAD27 systems of the table are in US survey feet and the NAD83 ones
  // in metres: each answers only the keyword of its unit and datum.
  if (kind == 43 && geographic == 4267) {
    // Zone 101 gives 26729 here and 26929 from the NAD83 table.
    for (const ZoneCode& z : NAD27Zones)
      if (z.zone == zone) return z.code;
  } else if (kind == 37 && geographic == 4269) {
    for (const ZoneCode& z : NAD83Zones)
      if (z.zone == zone) return z.code;
  }
  // Kind 44 has no branch above and ends here too, which sends ProjInfoToEPSGCode on to the table
  // search.
  return -1;
}

int ProjInfoToEPSGCode(const ProjInfo_t* info) {
  if (!info) return -1;
  char earth[8] = {};
  GetEarthModel(info->geosys, earth);
  const int geographic = GeographicCode(earth);
  char normalised[20] = {};
  const int code = DecodeGeosys(info->geosys, normalised);
  if (code == 2 || code == 37 || code == 43 || code == 44) {
    // The zone is read from position 4 and the row letter from position 10 of the normalised text.
    // atoi skips blanks and reads leading zeros as decimal, so " 0101" is looked up as 101.
    const int found = StatePlaneOrUTMCode(code, geographic, std::atoi(normalised + 4), normalised[10]);
    // A miss is not final: the record may still agree with a description in the table.
    if (found != -1) return found;
  } else if (code == 3 && geographic != -1) {
    return geographic;
  }

  CCHCache* table = LoadEPSGCodeTable();
  if (!table || strncasecmp(info->geosys, "METRE", 5) == 0) return -1;
  // Several descriptions can be compatible with one record and the first in the walk wins, so
  // changing the walk's order can change the code returned. Each candidate is parsed anew, so a
  // record without a match costs a pass over the whole table.
  for (int candidate : gWalk) {
    const char* description = static_cast<const char*>(CCHFind(table, Key(candidate)));
    if (!description) continue;
    ProjInfo_t scratch;
    EPSGtoProjInfo(description, &scratch);
    if (DecodeGeosys(scratch.geosys, nullptr) == 4) continue;
    if (ProjCompatible(&scratch, info)) return candidate;
  }
  return -1;
}

// The built-in rules can give a code without the file, so null may also mean that a code was found
// but the table is absent or lacks it.
const char* ProjInfoToEPSGWKT(const ProjInfo_t* info) {
  const int code = ProjInfoToEPSGCode(info);
  CCHCache* table = code == -1 ? nullptr : LoadEPSGCodeTable();
  return table ? static_cast<const char*>(CCHFind(table, Key(code))) : nullptr;
}
