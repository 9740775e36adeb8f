// The datum and ellipsoid tables and the projection forms of the CoordSys clause, its reading and writing, the
// placement taken from a raster TAB file's control points, and the raster file that a TAB file names.
#include "base/gdbfrmts/mapinfo/coordsys.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// The system datum code of each MapInfo datum number (index); apart from
// 0 every code occurs once, so the table serves both ways.
const int kDatumCodes[107] = {0,   2,   9,   10,  12,  15,  23,  24,  25,  27,  26,  28,  29,  30,  32,  33,  35,  38,
                              39,  40,  41,  42,  43,  44,  45,  47,  48,  49,  50,  63,  65,  66,  0,   0,   68,  70,
                              150, 72,  73,  74,  77,  75,  79,  81,  82,  83,  84,  85,  87,  89,  90,  91,  92,  0,
                              93,  94,  95,  97,  100, 102, 101, 103, -1,  110, 111, 112, -3,  118, 104, 105, 119, 120,
                              121, 107, 122, 123, 124, 125, 130, 131, 136, 137, 141, 151, 152, 153, 154, 155, 156, 157,
                              158, 159, 162, 175, 140, 67,  176, 178, 182, 193, 184, 0,   0,   1,   0,   187, 188};

// System ellipsoid code and the MapInfo datum number written for it, in
// the order searched.
const int kEllipsoids[][2] = {{9, 79},    {11, 42}, {14, 12},  {2, 25},   {900, 91}, {0, 62},  {1, 6},
                              {6, 40},    {10, 47}, {901, 41}, {902, 40}, {903, 96}, {17, 93}, {13, 93},
                              {18, 93},   {8, 74},  {904, 76}, {16, 100}, {4, 28},   {15, 2},  {3, 28},
                              {906, 101}, {7, 102}, {5, 103},  {12, 104}};

// The number written when a system string yields no other datum. Its entry in kDatumCodes is 0, so
// 104 is read as "D000" and "D000" is written as 104 again.
constexpr int kWorldDatum = 104;

// The tolerance is absolute, so a zone quotient of 17.0000000001 still counts as 17.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

bool StartsNoCase(const char* text, const char* word) { return strncasecmp(text, word, std::strlen(word)) == 0; }

// Appends the words of one line to those already there, so a clause spread over several lines ends
// up in one list. Runs of separators give no empty words, and the end of the text closes the last
// word. Quotes are not heeded: a unit such as "survey ft" becomes two words, which is why UnitName
// goes back to the clause text.
void Split(const char* line, std::vector<std::string>* words) {
  std::string word;
  for (const char* p = line;; ++p) {
    const bool separator = !*p || std::strchr(" \t,()\r\n", *p);
    if (!separator) {
      word += *p;
      continue;
    }
    if (!word.empty()) words->push_back(word);
    word.clear();
    if (!*p) break;
  }
}

std::string EarthModel(int mapInfoDatum) {
  char text[8];
  // Numbers outside 1 to 106 fall back to code 0. Number 74 gives "D122"; number 62 has the
  // negative code -1 and gives "D-01", which DatumNumber can read back with its sign.
  const int code = mapInfoDatum >= 1 && mapInfoDatum <= 106 ? kDatumCodes[mapInfoDatum] : 0;
  if (code < 0)
    std::snprintf(text, sizeof text, "D-%2.2d", -code);
  else
    std::snprintf(text, sizeof text, "D%3.3d", code);
  return text;
}

// One row ties the projection numbers of a clause to a keyword of the system string. Unused places
// in types are zero, and words is the least number of clause words that ReadEarth accepts, counted
// from "CoordSys" itself.
struct Form {
  int types[5];
  const char* keyword;
  size_t words;
  int parms[6];  // parameters taken from words 6 on; -1 ends
};

// Words 0 to 5 are CoordSys, Earth, Projection, number, datum and unit, so a form with five
// parameters asks for 11 words. LAEA and AE ask for nine but keep two parameters: the ninth word
// must be there and is dropped, and the writer puts 90 in its place.
const Form kForms[] = {
    {{1}, "LONG/LAT", 5, {-1}},
    {{3, 19}, "LCC", 12, {2, 3, 4, 5, 6, 7}},
    {{4}, "LAEA", 9, {2, 3, -1}},
    {{5}, "AE", 9, {2, 3, -1}},
    {{6}, "EC", 12, {2, 3, 4, 5, 6, 7}},
    {{7}, "OM", 12, {2, 3, 14, 8, 6, 7}},
    {{8, 21, 22, 23, 24}, "TM", 11, {2, 3, 8, 6, 7, -1}},
    {{9}, "ACEA", 12, {2, 3, 4, 5, 6, 7}},
    {{10}, "MER", 7, {2, -1}},
    {{11}, "MC", 7, {2, -1}},
    {{12}, "ROB", 7, {2, -1}},
    {{16}, "SIN", 7, {2, -1}},
    {{20}, "SG", 11, {2, 3, 8, 6, 7, -1}},
};

const Form* FormOf(int type) {
  for (const Form& f : kForms)
    for (int t : f.types)
      if (t && t == type) return &f;
  return nullptr;
}

void SetGeosys(ProjInfo_t* record, const std::string& text) {
  std::snprintf(record->geosys, sizeof record->geosys, "%s", text.c_str());
}

// Reads an Earth clause of its words; false when its form is not known.
bool ReadEarth(const std::vector<std::string>& w, ProjInfo_t* record) {
  if (w.size() < 5 || !StartsNoCase(w[2].c_str(), "PROJECTION")) return false;
  const int type = std::atoi(w[3].c_str());
  const std::string earth = EarthModel(std::atoi(w[4].c_str()));
  const Form* form = FormOf(type);
  // A projection number without a row still counts as understood: the system becomes METRE and the
  // parameters stay untouched.
  if (!form) {
    SetGeosys(record, "METRE");
    return true;
  }
  // The length is checked before word() is used, because word() indexes the list without a test of
  // its own.
  if (w.size() < form->words) return false;
  auto word = [&](size_t i) { return std::atof(w[i].c_str()); };
  if (std::strcmp(form->keyword, "TM") == 0) {
    // A transverse Mercator with the standard UTM values is stored as a zone instead of
    // parameters. A central meridian of -81 gives (-81 + 183) / 6 = 17; a meridian of -80 gives
    // 17.17, is not whole, and stays TM.
    const double g = (word(6) + 183) / 6;
    if (g > 0 && Near(g, std::round(g)) && Near(word(7), 0) && Near(word(8), 0.9996) && Near(word(9), 500000) &&
        (Near(word(10), 0) || Near(word(10), 10000000))) {
      const int zone = static_cast<int>(std::lround(g));
      // Row letter C marks the southern half, told by the false northing of 10000000.
      // _MIFWriteCOORDSYS reads C as south and writes that northing again.
      SetGeosys(record, "UTM " + std::to_string(zone) + (Near(word(10), 0) ? " " : " C ") + earth);
      return true;
    }
  }
  SetGeosys(record, std::string(form->keyword) + " " + earth);
  // The parameters keep the clause's order but land in scattered places: for TM, words 6 to 10 go
  // to parms 2, 3, 8, 6 and 7. Rows that fill all six places have no -1, so the count of six ends
  // the loop.
  for (int i = 0; i < 6 && form->parms[i] >= 0; ++i) record->parms[form->parms[i]] = word(6 + static_cast<size_t>(i));
  return true;
}

// The whole text of a line from the word on (the unit name may hold
// blanks), for the quoted-text rule.
std::string UnitName(const std::string& clause) {
  const char* text = clause.c_str();
  for (const char* p = text; *p; ++p)
    if (strncasecmp(p, "UNITS", 5) == 0) return MIFQuotedText(p + 5);
  return "";
}

int DatumNumber(const char* geosys) {
  // The datum letter stands in column 12 and its number starts in column 13, so a shorter string
  // has no datum to read.
  if (std::strlen(geosys) < 14) return kWorldDatum;
  const char letter = geosys[12];
  const int m = std::atoi(geosys + 13);
  if (letter == 'E') {
    // The first row with the code wins, so the order of kEllipsoids decides.
    for (const auto& e : kEllipsoids)
      if (e[0] == m) return e[1];
    return kWorldDatum;
  }
  if (letter == 'D') {
    if (m == 0) return kWorldDatum;
    // The search starts at 1 and code 0 has been dealt with above, because several datum numbers
    // share code 0 and the first of them would be found instead of 104.
    for (int n = 1; n <= 106; ++n)
      if (kDatumCodes[n] == m) return n;
  }
  return kWorldDatum;
}

}  // namespace

std::string MIFQuotedText(const char* text) {
  const char* open = std::strchr(text, '"');
  if (!open) return text;
  std::string value;
  for (const char* p = open + 1; *p; ++p) {
    if (*p != '"') {
      value += *p;
      continue;
    }
    // A single quote closes the value, a doubled one adds one quote and goes on: "a""b" gives a"b.
    if (p[1] != '"') return value;
    value += '"';
    ++p;
  }
  return open;
}

// Gathers the clause twice, as words for the parameters and as running text for the unit name,
// then hands the words to ReadEarth or treats them as a plane system. With a file, the lines are
// consumed before the clause is judged, so the file and *line move on even when 0 is returned.
int _MIFProcessCOORDSYS(FILE* file, ProjInfo_t* record, double /*ratio*/, const char** line) {
  std::vector<std::string> words;
  const char* current = *line;
  std::string clause = current ? current : "";
  if (current) Split(current, &words);
  if (file) {
    for (;;) {
      const char* next = DKReadLine(file);
      // The line that ends the clause belongs to the caller, who must handle it and not read
      // another in its place.
      if (!next || StartsNoCase(next, "TRANSFORM") || StartsNoCase(next, "COLUMNS") || StartsNoCase(next, "DATA")) {
        *line = next;
        break;
      }
      clause += ' ';
      clause += next;
      Split(next, &words);
    }
  }
  if (words.size() < 2 || strcasecmp(words[0].c_str(), "Coordsys") != 0) return 0;
  bool understood = false;
  if (StartsNoCase(words[1].c_str(), "EARTH")) {
    understood = ReadEarth(words, record);
  } else if (StartsNoCase(words[1].c_str(), "NONEARTH") && words.size() >= 5) {
    // A plane system is metres unless its unit, given directly after NonEarth, is one of the two
    // foot names.
    SetGeosys(record, "METRE");
    if (StartsNoCase(words[2].c_str(), "UNITS")) {
      const std::string unit = UnitName(clause);
      if (strcasecmp(unit.c_str(), "ft") == 0 || strcasecmp(unit.c_str(), "survey ft") == 0) SetGeosys(record, "FOOT");
    }
    understood = true;
  }
  // ReadEarth puts the parts together with single blanks, while DatumNumber and the writer look at
  // fixed columns, so the string goes through DecodeGeosys in place.
  if (understood) DecodeGeosys(record->geosys, record->geosys);
  return understood ? 1 : 0;
}

int _MIFWriteCOORDSYS(FILE* stream, ProjInfo_t* record, int newline) {
  if (record->flags == 2) {
    // Errors of the conversion are trapped and the former fatal setting is put back, so a record
    // that can't be converted doesn't stop the writing. If bit 1 of flags is still unset
    // afterwards, the record itself is changed to METRE.
    const int fatal = IMPFatal(0);
    IMPTrapHere([&] { ZYQ2GCTP(record); });
    IMPFatal(fatal);
  }
  if (!(record->flags & 1)) SetGeosys(record, "METRE");
  const int kind = DecodeGeosys(record->geosys, record->geosys);
  const char* unit = kind == 6 || kind == 43 || kind == 44 ? "ft" : "m";
  const int datum = DatumNumber(record->geosys);
  const double* p = record->parms;
  const char* g = record->geosys;
  // Four characters are compared, blanks included, so the shorter keywords must be padded as in
  // "EC  ".
  auto is = [&](const char* keyword) { return strncasecmp(g, keyword, 4) == 0; };
  if (is("LONG")) {
    // The datum goes with it, or a layer on another datum than the world
    // one would come back on it.
    std::fprintf(stream, "CoordSys Earth Projection 1, %d ", datum);
  } else if (is("ACEA") || is("EC  ") || is("LCC ")) {
    const int type = is("ACEA") ? 9 : is("EC  ") ? 6 : 3;
    std::fprintf(stream, "CoordSys Earth Projection %d, %d, \"%s\", %f, %f, %f, %f, %f, %f ", type, datum, unit, p[2],
                 p[3], p[4], p[5], p[6], p[7]);
  } else if (is("AE  ") || is("LAEA")) {
    std::fprintf(stream, "CoordSys Earth Projection %d, %d, \"%s\", %f, %f, 90 ", is("AE  ") ? 5 : 4, datum, unit, p[2],
                 p[3]);
  } else if (is("MC  ") || is("MER ") || is("ROB ") || is("SIN ")) {
    const int type = is("MC  ") ? 11 : is("MER ") ? 10 : is("ROB ") ? 12 : 16;
    std::fprintf(stream, "CoordSys Earth Projection %d, %d, \"%s\", %f ", type, datum, unit, p[2]);
  } else if (is("OM  ")) {
    std::fprintf(stream, "CoordSys Earth Projection 7, %d, \"%s\", %f, %f, %.10f, %.10f, %f, %f ", datum, unit, p[2],
                 p[3], p[14], p[8], p[6], p[7]);
  } else if (is("SG  ") || is("TM  ")) {
    // The scale gets ten decimals because six could be off by 0.0000005, which is 5 units at a
    // northing of 10000000.
    std::fprintf(stream, "CoordSys Earth Projection %d, %d, \"%s\", %f, %f, %.10f, %f, %f ", is("SG  ") ? 20 : 8, datum,
                 unit, p[2], p[3], p[8], p[6], p[7]);
  } else if (is("UTM ")) {
    const int zone = std::atoi(g + 4);
    // Zone 17 gives 17 * 6 - 183 = -81, the inverse of the zone test in ReadEarth. Without a zone
    // the meridian comes from the parameters.
    const double meridian = kind == 2 && zone != 0 ? zone * 6 - 183 : p[2];
    bool south;
    const char row = std::strlen(g) > 10 ? static_cast<char>(std::toupper(static_cast<unsigned char>(g[10]))) : ' ';
    if (row >= 'A' && row <= 'Z')
      south = row >= 'C' && row <= 'M' && row != 'I';
    else
      south = p[3] < 0;
    std::fprintf(stream, "CoordSys Earth Projection 8, %d, \"%s\", %f, %f, %f, %f, %f ", datum, unit, meridian, 0.0,
                 0.9996, 500000.0, south ? 10000000.0 : 0.0);
  } else {
    std::fprintf(stream, "CoordSys NonEarth\nUnits \"%s\" ", unit);
  }
  // With newline 0 the line stays open, so that the MIF header can add its Bounds to it.
  if (newline) std::fputc('\n', stream);
  return 0;
}

int MapInfoReadProjInfo(const char* path, ProjInfo_t* record) {
  FILE* fp = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "r");
  if (!fp) return 1;
  DKCloser closer(fp);
  struct Point {
    double x, y, column, row;
  };
  std::vector<Point> points;
  const char* line = DKReadLine(fp);
  while (line) {
    if (StartsNoCase(line, "  Coordsys") || StartsNoCase(line, "   CoordSys")) {
      record->flags = 1;
      _MIFProcessCOORDSYS(fp, record, 0, &line);
      // The clause reader has already left line on the first line after the clause, or null at the
      // end. Reading again here would lose a line.
      continue;
    }
    const char* open = std::strchr(line, '(');
    if (points.size() < 3 && std::strstr(line, "Label ") && open) {
      Point p;
      // Expects "(x,y) (column,row)" from the first parenthesis on; the three skipped characters
      // are ") (". A line that doesn't yield four numbers adds no point.
      if (std::sscanf(open, "%*c%lf%*c%lf%*3c%lf%*c%lf", &p.x, &p.y, &p.column, &p.row) == 4) points.push_back(p);
    }
    line = DKReadLine(fp);
  }
  closer.Close();
  const Point* j = nullptr;
  const Point* k = nullptr;
  for (const Point& p : points) {
    // Looks for the first point on another column and the first on another row than point 0; one
    // point may serve for both.
    if (!j && p.column != points[0].column) j = &p;
    if (!k && p.row != points[0].row) k = &p;
  }
  if (points.empty() || !j || !k) {
    // Points on one column or one row fix no pixel size: the placement is
    // left as it was rather than made of a division by zero.
    IMPError(-1, IMP_WARNING,
             NLSLookup("@MapInfoTABNoPlacement_FLN_:The control points of `%s' do not span two columns and two rows; "
                       "its placement is not used."),
             path);
    return 1;
  }
  const Point& o = points[0];
  // With point 0 at x 1000, column 10 and another at x 1500, column 110, a pixel is 500 / 100 = 5
  // wide and the left edge lies at 1000 - 10 * 5 = 950. The height is made negative because rows
  // count downwards, so the top edge comes out above the point.
  record->pixel_x = std::fabs(j->x - o.x) / std::fabs(j->column - o.column);
  record->ul_x = o.x - o.column * record->pixel_x;
  record->pixel_y = -std::fabs(k->y - o.y) / std::fabs(k->row - o.row);
  record->ul_y = o.y - o.row * record->pixel_y;
  return 1;
}

std::string MapInfoRasterFile(const char* tab, const char* extension) {
  FILE* fp = DKOpen(tab, GDB_FORMAT_PLAIN_FILE, "r");
  if (!fp) return "";
  DKCloser closer(fp);
  std::string name;
  for (const char* line; name.empty() && (line = DKReadLine(fp));) {
    while (*line == ' ' || *line == '\t') ++line;
    // The first File line with a name that isn't empty ends the loop. An unquoted name is taken to
    // the end of the line, so blanks behind it are cut off afterwards.
    if (strncasecmp(line, "File ", 5) == 0) name = MIFQuotedText(line + 5);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  }
  closer.Close();
  if (name.empty()) return "";
  std::unique_ptr<char, decltype(&std::free)> merged(IMPMergeRelativePath(tab, name.c_str()), std::free);
  const std::string whole = merged ? merged.get() : name;
  if (DKCheck(whole.c_str()) == 1) return whole;
  std::unique_ptr<char, decltype(&std::free)> other(IMPSetExtension(whole.c_str(), extension), std::free);
  // The name with the other extension is returned without a check that such a file exists.
  return other ? other.get() : whole;
}
