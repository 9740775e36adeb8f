#include "gdbfrmtsdyn/ado/adorules.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/dbparms.h"
#include "base/low/environment.h"
#include "gdbfrmtsdyn/common/dbspatial.h"
#include "platform/datasource/datasource.h"

namespace {

// Frees the texts IMPGetDatabaseParms hands out.
struct Parms {
  char* table = nullptr;
  char* user = nullptr;
  char* password = nullptr;
  char* database = nullptr;
  char* where = nullptr;
  char* column = nullptr;
  ~Parms() {
    for (char* p : {table, user, password, database, where, column}) std::free(p);
  }
};

bool Unsafe(const std::string& value) { return value.find_first_of(";{}") != std::string::npos; }

// The items of a name after "ODBC:", as ranges of the text: words
// separated by blanks, a w= item running to its closing double quote.
struct Span {
  size_t start, end;
};
std::vector<Span> ItemSpans(const std::string& text, size_t from) {
  std::vector<Span> spans;
  size_t i = from;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = text.find_first_of(" \t", i);
    if ((text[i] == 'w' || text[i] == 'W') && text.compare(i + 1, 2, "=\"") == 0) {
      size_t close = text.find('"', i + 3);
      end = close == std::string::npos ? text.size() : close + 1;
    }
    if (end == std::string::npos) end = text.size();
    spans.push_back({i, end});
    i = end;
  }
  return spans;
}

bool IsItem(const std::string& item) { return item.size() >= 2 && item[1] == '='; }

// Where an item goes in the order the splitter reads: the table word, w,
// u, p, d, c; an unknown key last (it makes the name invalid anyway).
int Rank(const std::string& item) {
  if (!IsItem(item)) return 0;
  const char* at = std::strchr("wupdc", std::tolower(static_cast<unsigned char>(item[0])));
  return at ? 1 + static_cast<int>(at - "wupdc") : 6;
}

// The items in the splitter's order, their key letters in lower case: a
// user who wrote d= before u= still connects as that user instead of
// losing the u= item.
std::string InSplitterOrder(const std::string& prefix, std::vector<std::string> items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const std::string& a, const std::string& b) { return Rank(a) < Rank(b); });
  std::string name = prefix;
  for (size_t i = 0; i < items.size(); ++i) {
    std::string item = items[i];
    if (Rank(item) >= 1 && Rank(item) <= 5)
      item[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(item[0])));
    name += (i ? " " : "") + item;
  }
  return name;
}

// The name as passed without its p= items (and the blank before each),
// for everything that shows or keeps it.
std::string WithoutPassword(const std::string& text, const std::vector<Span>& spans) {
  std::string name;
  size_t kept = 0;
  for (const Span& span : spans) {
    if (Rank(text.substr(span.start, span.end - span.start)) != 3) continue;
    size_t cut = span.start;
    while (cut > kept && (text[cut - 1] == ' ' || text[cut - 1] == '\t')) --cut;
    name += text.substr(kept, cut - kept);
    kept = span.end;
  }
  return name + text.substr(kept);
}

bool ContainsAny(const char* text, std::initializer_list<const char*> parts) {
  for (const char* p : parts)
    if (std::strstr(text, p)) return true;
  return false;
}

const char* const kTorViews[] = {"contourlines",
                                 "dams",
                                 "land_subject_To_Inundation",
                                 "lakes",
                                 "rivers_streams",
                                 "coastline",
                                 "bridges",
                                 "piers",
                                 "railroads",
                                 "roads",
                                 "runways",
                                 "tracks",
                                 "pipelines",
                                 "powerlines",
                                 "Reservoirs",
                                 "equipment",
                                 "marsh_swamp",
                                 "spot_elevation",
                                 "Administrative_Boundaries",
                                 "buildings",
                                 "built_up_areas",
                                 "Process_Treatment_Plant",
                                 "Power_Plants",
                                 "Pumping_Station",
                                 "Storage_Tanks",
                                 "Island",
                                 "depth_contours",
                                 "towers_communications",
                                 "stadiums",
                                 "complex_outline",
                                 "towers_noncommunications",
                                 "taxiways",
                                 "Helicopter_Landing_Pads",
                                 "Athletic_Field",
                                 "Plaza_City_Square",
                                 "Airfields",
                                 "Open_Water",
                                 "Soundings",
                                 "Maritime_Route",
                                 "Traffic_Separation_Scheme",
                                 "Underwater_Danger_Hazard",
                                 "Flood",
                                 "Iraq_Refugee",
                                 "Troops",
                                 "Iranian_Refugee",
                                 "All_floods",
                                 "Iraq_refugee_movement",
                                 "un_towers_communications",
                                 "unconflated",
                                 "geonames",
                                 "rasters",
                                 "aoi"};

}  // namespace

int ADOParseODBCName(const char* name, ADOODBCName* out, std::string* reason) {
  *out = ADOODBCName();
  if (!name || !std::strstr(name, "ODBC:")) return ADO_NAME_INVALID;
  const std::string whole = name;
  const size_t at = whole.find("ODBC:") + 5;
  const std::vector<Span> spans = ItemSpans(whole, at);
  std::vector<std::string> items;
  for (const Span& span : spans) items.push_back(whole.substr(span.start, span.end - span.start));
  // The splitter skips a second bare word and every item after it, so
  // such a name would connect with its data source lost: it is refused.
  int words = 0;
  for (const std::string& item : items)
    if (!IsItem(item) && ++words > 1) {
      *reason = "the word \"" + item + "\" is neither the table nor an item";
      return ADO_NAME_REFUSED;
    }
  const std::string ordered = InSplitterOrder("ODBC:", items);
  Parms p;
  if (!IMPGetDatabaseParms(ordered.c_str(), &p.table, &p.user, &p.password, &p.database, &p.where, &p.column))
    return ADO_NAME_INVALID;
  std::string user = p.user ? p.user : "";
  std::string password = p.password ? p.password : "";
  if (!p.user)
    if (const char* env = IMPGetEnv("ODBCUSER")) user = env;
  if (!p.password)
    if (const char* env = IMPGetEnv("ODBCPASSWD")) password = env;
  std::string d = p.database ? p.database : "";
  std::string source = d.substr(0, d.find('+'));
  std::string database;
  size_t plus = d.find('+');
  if (plus != std::string::npos && d.find('+', plus + 1) == std::string::npos) database = d.substr(plus + 1);
  const struct {
    const char* key;
    const std::string& value;
  } pieces[] = {{"d=", source}, {"d=", database}, {"u=", user}, {"p=", password}};
  for (const auto& piece : pieces) {
    if (Unsafe(piece.value)) {
      *reason = std::string("the value of ") + piece.key + " holds ';', '{' or '}'";
      return ADO_NAME_REFUSED;
    }
    if (piece.value.size() > 63) {
      *reason = std::string("the value of ") + piece.key + " is longer than 63 characters";
      return ADO_NAME_REFUSED;
    }
  }
  out->connection = "DATABASE=" + database + ";UID=" + user + ";PWD=" + password + ";DSN=" + source;
  out->handleName = WithoutPassword(whole, spans);
  out->hasTable = p.table && *p.table;
  if (out->hasTable) out->table = p.table;
  out->hasCondition = p.where != nullptr;
  if (p.where) out->condition = p.where;
  return ADO_NAME_OK;
}

int ADOIsLayerTable(const char* sourceName, const char* tableName, const char* tableType) {
  const bool view = strcasecmp(tableType, "VIEW") == 0;
  const bool table = strcasecmp(tableType, "TABLE") == 0;
  if (strcasecmp(sourceName, "SQOR") == 0) {
    if (table)
      return !ContainsAny(tableName, {"CS_SRS", "GIC_FORMATS_TABLE", "MD$DICTVER", "OGIS_SPATIAL_REFERENCE_SYSTEMS"});
    return view && !ContainsAny(tableName, {"USER_", "CTX_", "DBA_", "ALL_"});
  }
  if (strcasecmp(sourceName, "TORODBC.DLL") == 0) {
    if (!view) return 0;
    for (const char* known : kTorViews)
      if (strcasecmp(known, tableName) == 0) return 1;
    return 0;
  }
  return table ? 1 : 0;
}

int ADOProjectionRule(bool geographicFields, bool studyAreaFields, const char* sourceName, int spatialFlag) {
  if (strcasecmp(sourceName, "TORODBC.DLL") == 0 && spatialFlag == 1) return ADO_PROJECTION_GEOGRAPHIC;
  if (geographicFields) return ADO_PROJECTION_GEOGRAPHIC;
  return studyAreaFields ? ADO_PROJECTION_STUDY_AREA : ADO_PROJECTION_NONE;
}

bool ADOConditionIsSafe(const std::string& condition) {
  char quote = 0;
  for (size_t i = 0; i < condition.size(); ++i) {
    const char c = condition[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    if (c == ';') return false;
    if (i + 1 < condition.size() && ((c == '-' && condition[i + 1] == '-') || (c == '/' && condition[i + 1] == '*')))
      return false;
  }
  return quote == 0;
}

bool ADOIsTextType(int t) {
  return t == DS_TYPE_CHAR || t == DS_TYPE_WCHAR || t == DS_TYPE_VARCHAR || t == DS_TYPE_LONGVARCHAR ||
         t == DS_TYPE_VARWCHAR || t == DS_TYPE_LONGVARWCHAR;
}

ADOFieldRule ADOFieldRuleFor(const char* name, int t, int64_t actualSize) {
  ADOFieldRule rule;
  switch (t) {
    case DS_TYPE_SMALLINT:
    case DS_TYPE_INTEGER:
    case DS_TYPE_BOOLEAN:
    case DS_TYPE_UNSIGNEDTINYINT:
      rule.type = GDB_FIELD_INTEGER;
      break;
    case DS_TYPE_SINGLE:
    case DS_TYPE_DOUBLE:
    case DS_TYPE_CURRENCY:
    case DS_TYPE_DECIMAL:
    case DS_TYPE_BIGINT:
    case DS_TYPE_NUMERIC:
      rule.type = GDB_FIELD_DOUBLE;
      break;
    case DS_TYPE_DATE:
    case DS_TYPE_DBDATE:
    case DS_TYPE_DBTIMESTAMP:
      rule = {GDB_FIELD_STRING, 20};
      break;
    case DS_TYPE_GUID:
      rule = {GDB_FIELD_STRING, 30};
      break;
    // Drivers differ in which binary type a blob column reports (SQLite's
    // gives Binary): the geometry and ring columns are told by name.
    case DS_TYPE_BINARY:
    case DS_TYPE_VARBINARY:
    case DS_TYPE_LONGVARBINARY:
      if (t != DS_TYPE_LONGVARBINARY && strcasecmp(name, "OBJ_LOC") != 0 && strcasecmp(name, "RING_STAR") != 0) break;
      if (strcasecmp(name, "RING_STAR") == 0) {
        rule.type = GDB_FIELD_COUNTED_INT;
        rule.ring = true;
      } else {
        rule = {GDB_FIELD_STRING, 30};
        rule.geometry = strcasecmp(name, "OBJ_LOC") == 0;
      }
      break;
    default:
      if (ADOIsTextType(t)) rule = {GDB_FIELD_STRING, actualSize > 50 ? 10 : static_cast<int>(actualSize)};
      break;
  }
  return rule;
}

std::string ADOFormatDate(double oleDate) {
  const double whole = std::floor(oleDate);
  const double fraction = oleDate - whole;
  // Day 0 is 30 December 1899; the civil date by days from 1970-01-01.
  int64_t z = static_cast<int64_t>(whole) - 25569 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
  char text[64];
  if (fraction == 0.0) {
    std::snprintf(text, sizeof text, "%d-%d-%d", year, month, day);
  } else {
    const long seconds = static_cast<long>(fraction * 86400.0);
    std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d", year, month, day, static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
  }
  return text;
}

double ADODecimalAsDouble(const DSDecimal& decimal) {
  uint64_t low = 0;
  for (int i = 7; i >= 0; --i) low = low << 8 | decimal.magnitude[i];
  if (low == 0) return 0.0;
  double value = static_cast<double>(static_cast<int64_t>(low)) / std::pow(10.0, decimal.scale);
  return decimal.sign ? -value : value;
}

double ADOCurrencyAsDouble(int64_t tenThousandths) { return static_cast<double>(tenThousandths) * 0.0001; }

std::vector<int32_t> ADORingStarts(const uint8_t* blob, size_t size) {
  std::vector<int32_t> starts;
  const auto pairs = DBObjLocPairs(blob, size);
  size_t first = 0;
  for (size_t i = 1; i + 1 < pairs.size(); ++i) {
    if (i == first || pairs[i] != pairs[first]) continue;
    starts.push_back(static_cast<int32_t>(i + 1));
    first = i + 1;
  }
  return starts;
}
