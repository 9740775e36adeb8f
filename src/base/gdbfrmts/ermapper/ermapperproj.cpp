// The ER Mapper projection and datum names, and the georeferencing system
// strings they stand for.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/ermapper/ermapper.h"
#include "base/low/heap.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Places of the parameters these names fix in the record's block.
enum { kCentralMeridian = 2, kOrigin, kParallel1, kParallel2, kFalseEasting, kFalseNorthing, kScale };

// Pairs an earth model code, as it stands at the end of a georeferencing string, with the ER
// Mapper datum name.
struct Datum {
  const char* code;
  const char* name;
};
// Searched from one end to the other in both directions of the conversion, so the entries need no
// sorting.
const Datum kDatums[] = {
    {"D000", "WGS84"},    {"E000", "CLRK1866"}, {"D-01", "NAD27"},    {"D-02", "NAD83"},   {"D002", "ADINDAN"},
    {"D014", "ARC1950"},  {"D023", "ARC1960"},  {"D035", "BOGOTA"},   {"D040", "CAPE"},    {"D042", "CARTHAGE"},
    {"D044", "CHUA"},     {"D038", "CMPOINCH"}, {"D045", "CORRALEG"}, {"D050", "ED50"},    {"D054", "ED50EGYT"},
    {"D077", "INDIAN54"}, {"D078", "INDIAN75"}, {"D085", "KERTAU"},   {"D088", "LEIGON"},  {"D090", "LUZON11"},
    {"D092", "MAHE71"},   {"D099", "MPORO"},    {"D131", "OSGB36"},   {"D139", "PTNOIRE"}, {"D141", "PSAD56"},
    {"D152", "QATAR"},    {"D153", "QORNOQ"},   {"D162", "SAD69"},    {"D176", "TANANAR"}, {"D177", "TIMBALAI"},
    {"D178", "TOKYO"},
};

// Central meridian, latitude of origin, the two standard parallels, false
// easting and northing, scale factor: the values as ER Mapper stores
// them, compared exactly when a record is named.
struct LccSystem {
  const char* name;
  // In the order of kLccPlaces, which says where each value goes in the record.
  double p[7];
};
// Central meridian, latitude of origin, false easting and northing,
// scale factor. LM1IRAQ, LM1LEVG and LM1SYRSG repeat the parameters of a
// name before them, so a record never names them.
struct Lm1System {
  const char* name;
  // In the order of kLm1Places; there are no standard parallels here.
  double p[5];
};
// A zone can stand in the table twice, once with a name in feet and once with a name in metres.
// Both names lead to the same zone number.
struct StatePlane {
  int zone;
  const char* name;
};

// These numbers are both written into records and compared with them bit for bit. Tidying one, say
// 24.99999983 to 25, would stop records made with the old value from being named.
const LccSystem kLcc[] = {
    {"LAMCAN", {-91.99999359, 0, 49, 77, 500000, 500000, 1}},
    {"LAMSAFRI", {24.99999983, 0, -3.999999995, -31.00000011, 500000, 500000, 1}},
    {"L2ANT1", {-105, -83.49999998, -82.50000001, -81.49999998, 0, 0, 1}},
    {"L2ANTDRI", {159.9999998, -79.99999991, -79.33333487, -76.66666324, 0, 0, 1}},
    {"L2NSW1", {147, -36, -30, -36, 700000, 8200000, 0.998635863}},
    {"L2NSW2", {147, 0, -32.66666667, -35.33333333, 1000000, 10000000, 0.998635863}},
    {"L2WA_WGS84", {105, -82.50000001, -83.49999998, -81.49999998, 343122.675, 203866.49, 1}},
    {"L2MON2", {104, 45.9999968, 41.99999508, 49.99999851, 0, 0, 0.999392713}},
};
// The order matters where entries share all five values, because the first match names the record.
// LM1PB1D has the same values as LM1FRE1D, so a record made from LM1PB1D is named LM1FRE1D on the
// way back.
const Lm1System kLm1[] = {
    {"LM1ADEN", {45, 15, 1500000, 1000000, 0.999365678}},
    {"LM1AFNDX", {30, 10, 0, 0, 0.99}},
    {"LM1ALGND", {2.7, 36, 500000, 300000, 0.999625544}},
    {"LM1ALGSD", {2.7, 33.3, 500000, 300000, 0.999625769}},
    {"LM1BANG", {90, 26, 2743185.69, 914395.23, 0.998786408}},
    {"LM1BLSEA", {35, 45, 5000000, 10000000, 1}},
    {"LM1BURMA", {100, 19, 914398.8, 2743196.4, 0.9987864}},
    {"LM1CARIB", {-81, 22.35, 500000, 280296, 0.999936}},
    {"LM1CAUC", {45, 39.5, 2155500, 675000, 0.998461538}},
    {"LM1COLC", {-73.5, 7, 0, 0, 1}},
    {"LM1CORSE", {0, 42.165, 600000, 200000, 0.99994471}},
    {"LM1FRA1D", {2.3372083, 49.5, 600000, 200000, 0.999877341}},
    {"LM1FRA1G", {0, 49.5, 600000, 200000, 0.999877341}},
    {"LM1FRA2D", {2.3372083, 46.8, 600000, 200000, 0.99987742}},
    {"LM1FRA2G", {0, 46.8, 600000, 200000, 0.99987742}},
    {"LM1FRA3D", {2.3372083, 44.1, 600000, 200000, 0.999877499}},
    {"LM1FRA3G", {0, 44.1, 600000, 200000, 0.999877499}},
    {"LM1FRA4D", {2.3372083, 42.165, 234.36, 185861.37, 0.99994471}},
    {"LM1FRA4G", {0, 42.165, 234.36, 185861.37, 0.99994471}},
    {"LM1FRAND", {7.7372083, 49.5, 500000, 300000, 0.99950908}},
    {"LM1FRE1D", {2.3372083, 49.5, 600000, 1200000, 0.999877341}},
    {"LM1FRE1G", {0, 49.5, 600000, 1200000, 0.999877341}},
    {"LM1FRE2D", {2.3372083, 46.8, 600000, 2200000, 0.99987742}},
    {"LM1FRE2G", {0, 46.8, 600000, 2200000, 0.99987742}},
    {"LM1FRE3D", {2.3372083, 44.1, 600000, 3200000, 0.999877499}},
    {"LM1FRE3G", {0, 44.1, 600000, 3200000, 0.999877499}},
    {"LM1FRE4D", {2.3372083, 42.165, 234.36, 4185861.37, 0.99994471}},
    {"LM1FRE4G", {0, 42.165, 234.36, 4185861.37, 0.99994471}},
    {"LM1GREN1", {-52, 67.5, 500000, 250000, 1}},
    {"LM1GRNOR", {-59, 78.75, 1000000, 1000000, 0.997}},
    {"LM1GRSUD", {-59, 66.5, 1000000, 1000000, 0.997}},
    {"LM1IND1", {68, 32.5, 2743196.4, 914398.8, 0.998786408}},
    {"LM1IND4A", {80, 12, 3000000, 1000000, 0.9987864}},
    {"LM1IRAN", {45, 32.5, 1500000, 1166200, 0.998786408}},
    {"LM1IRAQ", {45, 32.5, 1500000, 1166200, 0.998786408}},
    {"LM1JAFT", {-77, 18, 550000, 400000, 1}},
    {"LM1JAMTR", {-77, 18, 250000, 150000, 1}},
    {"LM1KANG", {110, 0, 390000, 900000, 0.997}},
    {"LM1LEVD", {37.35, 34.65, 300000, 300000, 0.9996256}},
    {"LM1LEVG", {37.35, 34.65, 300000, 300000, 0.9996256}},
    {"LM1LIBS", {18, 23, 800000, 600000, 0.99907}},
    {"LM1LIBYA", {18, 31, 1000000, 550000, 0.99938949}},
    {"LM1MORND", {-5.4, 33.3, 500000, 300000, 0.999625769}},
    {"LM1MORSD", {-5.4, 29.7, 500000, 300000, 0.999615596}},
    {"LM1NEP1", {68, 32.5, 3000000, 1000000, 0.998786408}},
    {"LM1NEP2A", {74, 26, 3000000, 1000000, 1}},
    {"LM1NEP2B", {90, 26, 3000000, 1000000, 1}},
    {"LM1NPG", {150, -8, 300000, 100000, 0.9997}},
    {"LM1PA2B", {90, 26, 2743196.4, 914398.8, 0.998786408}},
    {"LM1PA2BY", {90, 26, 3000000, 1000000, 0.998786408}},
    {"LM1PAK1", {68, 32.5, 2743196.4, 914398.8, 0.998786408}},
    {"LM1PAK1Y", {68, 32.5, 3000000, 1000000, 0.998786408}},
    {"LM1PAK2", {74, 26, 2743196.4, 914398.8, 0.998786408}},
    {"LM1PAK2Y", {74, 26, 3000000, 1000000, 0.998786408}},
    {"LM1PB1D", {2.3372083, 49.5, 600000, 1200000, 0.999877341}},
    {"LM1PB1G", {0, 49.5, 600000, 1200000, 0.999877341}},
    {"LM1POL", {19, 52, 500000, 500000, 1}},
    {"LM1ROM", {9, 44.7916667, 2000000, 2000000, 1}},
    {"LM1SHAB", {47.0355556, 15.4, 1704346.3, 8718549.7, 1}},
    {"LM1SPAIN", {-3.6873739, 40, 600000, 600000, 0.998808529}},
    {"LM1SPANM", {0, 40, 600000, 600000, 0.998808529}},
    {"LM1SYRSD", {36, 33.3, 500000, 300000, 0.999625769}},
    {"LM1SYRSG", {36, 33.3, 500000, 300000, 0.999625769}},
    {"LM1TUNND", {9.9, 36, 500000, 300000, 0.999625544}},
    {"LM1TUNSD", {9.9, 33.3, 500000, 300000, 0.999625769}},
    {"LM1TURK", {27.4, 40, 2000000, 2000000, 1}},
    {"LM1USSR", {38, 44, 0, 0, 1}},
};
// Where a zone has two names, the one in feet must come first: ConvertZYQProjectionToERMapper
// takes the first entry for any datum but NAD83 and the last one for NAD83. The zones themselves
// need no order, as 5200 between 3702 and 3800 shows.
const StatePlane kStatePlane[] = {
    {101, "TMALABEF"},  {102, "TMALABWF"},  {201, "TMARIZEF"},  {202, "TMARIZCF"},  {203, "TMARIZWF"},
    {301, "LM2ARKNM"},  {302, "LM2ARKSM"},  {401, "LM2CAL1F"},  {402, "LM2CAL2F"},  {403, "LM2CAL3F"},
    {404, "LM2CAL4F"},  {405, "LM2CAL5F"},  {406, "LM2CAL6F"},  {407, "LM2CAL7F"},  {501, "LM2COLNF"},
    {502, "LM2COLCF"},  {503, "LM2COLSF"},  {600, "LM2CONNM"},  {700, "TMDELWRF"},  {901, "TMFLRAEF"},
    {902, "TMFLRAWF"},  {903, "LM2FLANF"},  {1001, "TMGEOREF"}, {1002, "TMGEORWF"}, {1101, "TMIDAEFT"},
    {1102, "TMIDACFT"}, {1103, "TMIDAWFT"}, {1201, "TMILLEFT"}, {1202, "TMILLWFT"}, {1301, "TMINDEFT"},
    {1302, "TMINDWFT"}, {1401, "LM2IOWNF"}, {1402, "LM2IOWSF"}, {1501, "LM2KANNF"}, {1501, "LM2KANNM"},
    {1601, "LM2KYNFT"}, {1602, "LM2KYSFT"}, {1701, "LM2LANFT"}, {1701, "LM2LANM"},  {1702, "LM2LASFT"},
    {1702, "LM2LASM"},  {1703, "LM2LAOFT"}, {1801, "TMMAINEF"}, {1802, "TMMAINWF"}, {1900, "LM2MARYF"},
    {2001, "LM2MASMF"}, {2002, "LM2MASIF"}, {2101, "TMMICHEF"}, {2102, "TMMICHCF"}, {2103, "TMMICHWF"},
    {2111, "LM2MICNF"}, {2112, "LM2MICCF"}, {2113, "LM2MICSF"}, {2201, "LM2MINNF"}, {2202, "LM2MINCF"},
    {2203, "LM2MINSF"}, {2301, "TMMISSEF"}, {2301, "TMMISSEM"}, {2302, "TMMISSWF"}, {2302, "TMMISSWM"},
    {2401, "TMMISOEF"}, {2402, "TMMISOCF"}, {2403, "TMMISOWF"}, {2501, "LM2MTNFT"}, {2502, "LM2MTCFT"},
    {2503, "LM2MTSFT"}, {2601, "LM2NEBNF"}, {2602, "LM2NEBSF"}, {2701, "TMNEVAEF"}, {2701, "TMNEVAEM"},
    {2702, "TMNEVACF"}, {2702, "TMNEVACM"}, {2703, "TMNEVAWF"}, {2703, "TMNEVAWM"}, {2800, "TMNEWHFT"},
    {2900, "TMNEWJFT"}, {3001, "TMNEWMEF"}, {3002, "TMNEWMCF"}, {3003, "TMNEWMWF"}, {3101, "TMNEWYEF"},
    {3102, "TMNEWYCF"}, {3103, "TMNEWYWF"}, {3104, "LM2NEWYF"}, {3200, "LM2NCAFT"}, {3301, "LM2NDNFT"},
    {3302, "LM2NDSFT"}, {3401, "LM2OHINF"}, {3402, "LM2OHISF"}, {3501, "LM2OKLNF"}, {3502, "LM2OKLSF"},
    {3601, "LM2ORENF"}, {3602, "LM2ORESF"}, {3701, "LM2PANFT"}, {3702, "LM2PANST"}, {5200, "LM2PRV1F"},
    {3800, "TMRHODIF"}, {3901, "LM2SCNFT"}, {3902, "LM2SCSFT"}, {4001, "LM2SDNFT"}, {4002, "LM2SDSFT"},
    {4100, "LM2TENNF"}, {4201, "LM2TXNF"},  {4202, "LM2TXNCF"}, {4202, "LM2TXNCM"}, {4203, "LM2TXCF"},
    {4203, "LM2TXCM"},  {4204, "LM2TXSCF"}, {4204, "LM2TXSCM"}, {4205, "LM2TXSF"},  {4205, "LM2TXSM"},
    {4301, "LM2UTHNF"}, {4302, "LM2UTHCF"}, {4303, "LM2UTHSF"}, {4400, "TMVERMTF"}, {4501, "LM2VIRNF"},
    {4502, "LM2VIRSF"}, {4601, "LM2WSHNF"}, {4602, "LM2WSHSF"}, {4701, "LM2WVANF"}, {4702, "LM2WVASF"},
    {4801, "LM2WISNF"}, {4802, "LM2WISCF"}, {4803, "LM2WISSF"}, {4901, "TMWYO1FT"}, {4902, "TMWYO2FT"},
    {4903, "TMWYO3FT"}, {4904, "TMWYO4FT"}, {5001, "OMALSK1M"}, {5002, "TMALSK2M"}, {5003, "TMALSK3M"},
    {5004, "TMALSK4M"}, {5005, "TMALSK5M"}, {5006, "TMALSK6M"}, {5007, "TMALSK7M"}, {5008, "TMALSK8M"},
    {5009, "TMALSK9M"}, {5101, "TMHAWI1F"}, {5102, "TMHAWI2F"}, {5103, "TMHAWI3F"}, {5104, "TMHAWI4F"},
    {5105, "TMHAWI5F"},
};

// Indexes into the record's parms, running from 2 to 8 without a gap.
const int kLccPlaces[7] = {kCentralMeridian, kOrigin, kParallel1, kParallel2, kFalseEasting, kFalseNorthing, kScale};
// Leaves out the places of the two standard parallels, 4 and 5. They are neither set nor compared
// for these systems, and the UTM branch shares this list.
const int kLm1Places[5] = {kCentralMeridian, kOrigin, kFalseEasting, kFalseNorthing, kScale};

// Lays the string out in fixed columns: keyword in 4, zone in 4, row letter, earth model. Zone 11
// north on D000 gives "UTM    11 N D000", exactly the 16 characters that are kept. An empty zone
// and a blank row still fill their columns, so the earth model stays at the same place.
void SetGeosys(ProjInfo_t* info, const char* keyword, const char* zone, char row, const char* earth) {
  char text[64];
  std::snprintf(text, sizeof text, "%-4s %4s %c %3s", keyword, zone, row, earth);
  std::snprintf(info->geosys, sizeof info->geosys, "%.16s", text);
}

// Both arrays must have the same length N, or the call does not compile. Places that are not
// listed keep what the record held, and bit 0 of flags is set along with the values.
template <size_t N>
void SetParameters(ProjInfo_t* info, const double (&values)[N], const int (&places)[N]) {
  for (size_t i = 0; i < N; ++i) info->parms[places[i]] = values[i];
  info->flags |= 1;
}

// Exact comparison is meant here: a record filled by SetParameters holds the very doubles of the
// table. Parameters typed in with other digits do not match, and the caller falls back to "METER".
template <size_t N>
bool SameParameters(const ProjInfo_t* info, const double (&values)[N], const int (&places)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (info->parms[places[i]] != values[i]) return false;
  return true;
}

// Splits at blanks and tabs. Runs of them give no empty words, so the padded "UTM    11 N D000"
// yields four words and "LONG        D000" two. The text must not be null.
std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* c = text;; ++c) {
    // The terminator counts as a separator too, so that the last word is stored before the loop
    // ends.
    if (*c == '\0' || *c == ' ' || *c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*c == '\0') break;
    } else {
      word += *c;
    }
  }
  return words;
}

}  // namespace

// Tries the name as UTM, as GEODETIC and then in the three tables, and the first match fills the
// record. GEODETIC and the state plane zones set only the string; the other matches set parameters
// too. Case does not matter in names.
int ConvertERMapperProjectionToZYQ(ProjInfo_t* info, const char* name, const char* datum) {
  if (!info || !name || !datum) return 0;
  // A datum that is not in the table keeps this code, the same one that WGS84 has.
  const char* earth = "D000";
  if (strcasecmp(datum, "RAW") == 0) earth = "???";
  // From the end, so that a name listed twice takes its first code.
  for (size_t i = sizeof kDatums / sizeof kDatums[0]; i-- > 0;)
    if (strcasecmp(datum, kDatums[i].name) == 0) earth = kDatums[i].code;

  // Stands for a name that none of the branches below knows. The answer is then still 1, and the
  // string carries no earth model.
  std::snprintf(info->geosys, sizeof info->geosys, "%s", "METER");
  // The first letter is left out of the comparison, as it tells the hemisphere. The length check
  // makes sure that name + 4 is still inside the text.
  if (std::strlen(name) >= 4 && strncasecmp(name + 1, "UTM", 3) == 0) {
    const char* digits = name + 4;
    if (*digits == 'F' || *digits == 'f') ++digits;
    const int zone = std::atoi(digits);
    // A row letter is put in place of the hemisphere: N is the first row north of the equator and
    // M the last one south of it. Any first letter but N counts as south.
    const char row = name[0] == 'N' || name[0] == 'n' ? 'N' : 'M';
    char zoneText[16];
    std::snprintf(zoneText, sizeof zoneText, "%d", zone);
    SetGeosys(info, "UTM", zoneText, row, earth);
    // In the order of kLm1Places. Zone 11 gives the central meridian 6 * 11 - 183 = -117. "SUTM56"
    // gives 153 and a false northing of 10000000, which keeps southern northings positive.
    const double utm[5] = {6.0 * zone - 183.0, 0.0, 500000.0, row == 'N' ? 0.0 : 10000000.0, 0.9996};
    SetParameters(info, utm, kLm1Places);
    return 1;
  }
  if (strcasecmp(name, "GEODETIC") == 0) {
    SetGeosys(info, "LONG", "", ' ', earth);
    return 1;
  }
  for (const LccSystem& s : kLcc)
    if (strcasecmp(name, s.name) == 0) {
      SetGeosys(info, "LCC", "", ' ', earth);
      SetParameters(info, s.p, kLccPlaces);
      return 1;
    }
  for (const Lm1System& s : kLm1)
    if (strcasecmp(name, s.name) == 0) {
      SetGeosys(info, "LAEA", "", ' ', earth);
      SetParameters(info, s.p, kLm1Places);
      return 1;
    }
  for (const StatePlane& s : kStatePlane)
    if (strcasecmp(name, s.name) == 0) {
      char text[64];
      // The string has room for the zone but not for the unit, so LM2KANNF and LM2KANNM both
      // become "SPCS 1501" with the earth model. On the way back the datum decides between them.
      std::snprintf(text, sizeof text, "SPCS %d %s", s.zone, earth);
      std::snprintf(info->geosys, sizeof info->geosys, "%.16s", text);
      return 1;
    }
  return 1;
}

// The way back: the earth model in the string gives the datum, and its first word picks how the
// projection is named. A null info is treated as a record without a keyword, which ends up as
// "METER".
char* ConvertZYQProjectionToERMapper(const ProjInfo_t* info, char** name, char** datum) {
  const char* geosys = info ? info->geosys : "";
  std::string datumName;
  char earth[8] = {};
  if (GetEarthModel(geosys, earth)) {
    // An earth model that is found but not listed is named WGS84. When GetEarthModel finds none,
    // the datum name stays empty.
    datumName = "WGS84";
    for (const Datum& d : kDatums)
      if (strcasecmp(earth, d.code) == 0) {
        datumName = d.name;
        break;
      }
  }

  // Remains the answer for other keywords, for LCC and LAEA parameters that match no entry, and
  // for unknown state plane zones.
  std::string projection = "METER";
  const std::vector<std::string> words = Words(geosys);
  const char* keyword = words.empty() ? "" : words[0].c_str();
  if (IMPSameName(keyword, "LONG") || IMPSameName(keyword, "LONG/LAT") || IMPSameName(keyword, "LAT/LONG")) {
    projection = "GEODETIC";
  } else if (IMPSameName(keyword, "UTM")) {
    const int zone = words.size() > 1 ? std::atoi(words[1].c_str()) : 0;
    // A row letter is looked for only among exactly four words, where it is the third. "UTM    56
    // M D000" is south because M comes before N and gives "SUTM56"; "UTM 56 D000" has no row and
    // counts as north. The isalpha test is needed because digits and "?" also sort before N.
    const bool south = words.size() == 4 && words[2].size() == 1 &&
                       std::isalpha(static_cast<unsigned char>(words[2][0])) &&
                       std::toupper(static_cast<unsigned char>(words[2][0])) < 'N';
    char text[32];
    std::snprintf(text, sizeof text, "%cUTM%d", south ? 'S' : 'N', zone);
    projection = text;
  } else if (IMPSameName(keyword, "LCC")) {
    for (const LccSystem& s : kLcc)
      if (SameParameters(info, s.p, kLccPlaces)) {
        projection = s.name;
        break;
      }
  } else if (IMPSameName(keyword, "LAEA")) {
    for (const Lm1System& s : kLm1)
      if (SameParameters(info, s.p, kLm1Places)) {
        projection = s.name;
        break;
      }
  } else if (IMPSameName(keyword, "SPCS")) {
    const int zone = words.size() > 1 ? std::atoi(words[1].c_str()) : 0;
    // A zone with a name in feet and one in metres: the feet name for
    // NAD27 and any other datum, the metre name for NAD83.
    const char* found = nullptr;
    // Zone 1501 shows the rule: for NAD27 the loop stops at LM2KANNF, while for NAD83 it goes on
    // and LM2KANNM replaces it. A zone listed once, such as 401, gets its one name with either
    // datum.
    for (const StatePlane& s : kStatePlane) {
      if (s.zone != zone) continue;
      if (!found || datumName == "NAD83") found = s.name;
      if (datumName != "NAD83") break;
    }
    if (found) projection = found;
  }
  // The returned pointer and *name are one and the same text, so it must be released only once.
  // With a null name the return value is the only hold on it; *datum is a separate text with its
  // own release.
  char* result = _HString(projection.c_str());
  if (name) *name = result;
  if (datum) *datum = _HString(datumName.c_str());
  return result;
}
