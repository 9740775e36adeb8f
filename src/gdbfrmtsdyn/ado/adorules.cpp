// The ADO rules: the "ODBC:" name split into its items (passwords kept out
// of what is shown), the tables taken for layers, field types, values read
// and written back, dates, ring starts, and insert, update and delete.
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
  // The destructor covers both success and early returns of ADOParseODBCName. free takes null, so
  // texts the splitter left unset need no test. One Parms owns its texts: a copy would free them a
  // second time.
  ~Parms() {
    for (char* p : {table, user, password, database, where, column}) std::free(p);
  }
};

// These characters have a meaning in a connection string: ';' ends a value, and braces quote one.
// A value holding one of them could add or alter a keyword.
bool Unsafe(const std::string& value) { return value.find_first_of(";{}") != std::string::npos; }

// The items of a name after "ODBC:", as ranges of the text: words
// separated by blanks, a w= item running to its closing double quote.
struct Span {
  size_t start, end;
};
// The ranges index the full text, not the part after `from`, so WithoutPassword can cut the same
// string by them. Blanks inside a quoted w= item do not split it: w="a = 1" c=x gives two spans.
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
      // An unclosed quote takes the rest of the text into the w= item. Otherwise the span ends
      // just behind the closing quote, and text directly after it starts a new item.
      end = close == std::string::npos ? text.size() : close + 1;
    }
    if (end == std::string::npos) end = text.size();
    spans.push_back({i, end});
    i = end;
  }
  return spans;
}

// One character and an '=' make an item, whether or not the letter is a known key. Anything else
// counts as a bare word, the table.
bool IsItem(const std::string& item) { return item.size() >= 2 && item[1] == '='; }

// Where an item goes in the order the splitter reads: the table word, w,
// u, p, d, c; an unknown key last (it makes the name invalid anyway).
int Rank(const std::string& item) {
  // A bare word ranks 0, w 1, u 2, p 3, d 4 and c 5, in either case of the letter. WithoutPassword
  // relies on p being 3 and InSplitterOrder on the known keys being 1 to 5, so a change to the key
  // string must be followed there.
  if (!IsItem(item)) return 0;
  const char* at = std::strchr("wupdc", std::tolower(static_cast<unsigned char>(item[0])));
  return at ? 1 + static_cast<int>(at - "wupdc") : 6;
}

// The items in the splitter's order, their key letters in lower case: a
// user who wrote d= before u= still connects as that user instead of
// losing the u= item.
std::string InSplitterOrder(const std::string& prefix, std::vector<std::string> items) {
  // The sort is stable, so items with the same key stay in the order they were typed. As an
  // example, the items "roads", "D=src", "u=me" become "ODBC:roads u=me d=src".
  std::stable_sort(items.begin(), items.end(),
                   [](const std::string& a, const std::string& b) { return Rank(a) < Rank(b); });
  std::string name = prefix;
  for (size_t i = 0; i < items.size(); ++i) {
    std::string item = items[i];
    // The table word (0) and unknown keys (6) keep their case; lowering the first letter of a
    // table word would change the table's name.
    if (Rank(item) >= 1 && Rank(item) <= 5)
      item[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(item[0])));
    // The first item follows the prefix directly and a single blank goes before the later ones,
    // whatever blanks or tabs the user typed.
    name += (i ? " " : "") + item;
  }
  return name;
}

// The name as passed without its p= items (and the blank before each),
// for everything that shows or keeps it.
std::string WithoutPassword(const std::string& text, const std::vector<Span>& spans) {
  // `kept` is where the text not yet copied begins. For "ODBC:roads p=x d=src" the cut moves back
  // over the blank before p=, "ODBC:roads" is copied, and the tail " d=src" follows, giving
  // "ODBC:roads d=src".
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

// The match is case-sensitive and may lie anywhere in the text, not just at its start.
bool ContainsAny(const char* text, std::initializer_list<const char*> parts) {
  for (const char* p : parts)
    if (std::strstr(text, p)) return true;
  return false;
}

// View names offered for the TORODBC.DLL source. ADOIsLayerTable compares them as whole names
// without regard to case, so the mixed spelling here does not matter.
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

// Splits the name into items, puts them in the splitter's order, fills in a missing user or
// password from the environment, checks the pieces and builds the connection string. `out` is
// cleared first and filled after the last check, so it stays blank unless the result is
// ADO_NAME_OK. `reason` is written just for ADO_NAME_REFUSED and must not be null.
int ADOParseODBCName(const char* name, ADOODBCName* out, std::string* reason) {
  *out = ADOODBCName();
  if (!name || !std::strstr(name, "ODBC:")) return ADO_NAME_INVALID;
  const std::string whole = name;
  // "ODBC:" may stand anywhere in the name. The 5 is its length, so the spans start behind the
  // colon, while text before it survives in handleName.
  const size_t at = whole.find("ODBC:") + 5;
  const std::vector<Span> spans = ItemSpans(whole, at);
  std::vector<std::string> items;
  for (const Span& span : spans) items.push_back(whole.substr(span.start, span.end - span.start));
  // The splitter skips a second bare word and every item after it, so
  // such a name would connect with its data source lost: it is refused.
  int words = 0;
  // The first bare word is accepted as the table wherever it stands; the second one stops the
  // parse before the splitter sees the name.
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
  // The environment is asked just when the splitter returned no user, so a u= item in the name
  // wins over ODBCUSER. The password below follows the same rule.
  if (!p.user)
    if (const char* env = IMPGetEnv("ODBCUSER")) user = env;
  if (!p.password)
    if (const char* env = IMPGetEnv("ODBCPASSWD")) password = env;
  // The d= item can hold a source and a database joined by '+': "src+db" gives source "src" and
  // database "db", while "src" alone leaves the database empty.
  std::string d = p.database ? p.database : "";
  std::string source = d.substr(0, d.find('+'));
  std::string database;
  size_t plus = d.find('+');
  // The database is taken when there is exactly one '+'. With a second one it stays empty, and the
  // source is still the part before the first.
  if (plus != std::string::npos && d.find('+', plus + 1) == std::string::npos) database = d.substr(plus + 1);
  // The entries refer to the strings above instead of copying them, so this table must come after
  // the environment values are filled in.
  const struct {
    const char* key;
    const std::string& value;
  } pieces[] = {{"d=", source}, {"d=", database}, {"u=", user}, {"p=", password}};
  // Values from the environment pass the same checks as typed ones. The two halves of d= are
  // measured apart, so each may have up to 63 characters. The reason names the key and leaves out
  // the value, which keeps a password out of the message.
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
  // Built from the name as passed, not from the reordered one, so the user's own order and
  // spelling are kept.
  out->handleName = WithoutPassword(whole, spans);
  // An empty table text counts as no table, whereas a condition counts as present as soon as the
  // splitter returns one, even an empty one.
  out->hasTable = p.table && *p.table;
  if (out->hasTable) out->table = p.table;
  out->hasCondition = p.where != nullptr;
  if (p.where) out->condition = p.where;
  return ADO_NAME_OK;
}

// The source name picks the rule: SQOR offers tables and views minus its dictionary names,
// TORODBC.DLL just the listed views, and other sources plain tables. Types other than TABLE and
// VIEW are refused throughout.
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
  // This test must stay first, because the spatial driver overrides what the field names suggest.
  // Below it, geographic fields win over study-area fields when a layer has both.
  if (strcasecmp(sourceName, "TORODBC.DLL") == 0 && spatialFlag == 1) return ADO_PROJECTION_GEOGRAPHIC;
  if (geographicFields) return ADO_PROJECTION_GEOGRAPHIC;
  return studyAreaFields ? ADO_PROJECTION_STUDY_AREA : ADO_PROJECTION_NONE;
}

// Walks the text once, with `quote` holding the open quote character or 0 outside quotes. "name =
// 'a;b'" passes because the ';' is inside quotes, while "a = 1; b" and "a = 1 -- b" are refused.
bool ADOConditionIsSafe(const std::string& condition) {
  char quote = 0;
  for (size_t i = 0; i < condition.size(); ++i) {
    const char c = condition[i];
    if (quote) {
      // Only the character that opened the quote closes it, so a double quote inside single quotes
      // is plain text. A doubled quote as in 'it''s' closes and reopens at once, which leaves the
      // state right.
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    if (c == ';') return false;
    if (i + 1 < condition.size() && ((c == '-' && condition[i + 1] == '-') || (c == '/' && condition[i + 1] == '*')))
      return false;
  }
  // A quote still open at the end would swallow the SQL placed after the condition, so it is
  // refused.
  return quote == 0;
}

bool ADOIsTextType(int t) {
  return t == DS_TYPE_CHAR || t == DS_TYPE_WCHAR || t == DS_TYPE_VARCHAR || t == DS_TYPE_LONGVARCHAR ||
         t == DS_TYPE_VARWCHAR || t == DS_TYPE_LONGVARWCHAR;
}

// The type decides which member is set: `i` for integers, `d` for numbers read as doubles, `s` for
// texts. This has to agree with the field type ADOFieldRuleFor gives the same column.
void ADOPutValue(int type, const DSValue& v, GDBField* field) {
  // The old text is freed before the new one is set, so field->s must be null or come from malloc.
  // The field owns the new copy, including its closing zero.
  auto setText = [field](const std::string& text) {
    std::free(field->s);
    field->s = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(field->s, text.c_str(), text.size() + 1);
  };
  // Handled before the Null test, so a GUID column shows the placeholder even in a row where it is
  // Null.
  if (type == DS_TYPE_GUID) {
    setText("Data Type NOT supported");
    return;
  }
  if (v.kind == DSValue::Null) return;
  switch (type) {
    case DS_TYPE_SMALLINT:
    case DS_TYPE_BOOLEAN:
      field->i = static_cast<int16_t>(v.integer);
      break;
    case DS_TYPE_UNSIGNEDTINYINT:
      field->i = static_cast<uint8_t>(v.integer);
      break;
    case DS_TYPE_INTEGER:
      field->i = static_cast<int32_t>(v.integer);
      break;
    case DS_TYPE_SINGLE:
      field->d = static_cast<float>(v.real);
      break;
    case DS_TYPE_DOUBLE:
      field->d = v.real;
      break;
    case DS_TYPE_CURRENCY:
      field->d = ADOCurrencyAsDouble(v.integer);
      break;
    case DS_TYPE_DATE:
    case DS_TYPE_DBDATE:
    case DS_TYPE_DBTIMESTAMP:
      setText(ADOFormatDate(v.real));
      break;
    case DS_TYPE_DECIMAL:
    case DS_TYPE_NUMERIC:
      field->d = ADODecimalAsDouble(v.decimal);
      break;
    case DS_TYPE_BIGINT:
      // BIGINT goes into a double field, which is why ADONewValue takes it from `real` and not
      // from `integer`.
      field->d = static_cast<double>(v.integer);
      break;
    default:
      if (ADOIsTextType(type)) setText(v.bytes);
      break;
  }
}

// A type not handled here leaves rule.type at 0, which means no field type of its own.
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
      // LONGVARBINARY passes under any column name; the two shorter binary types pass just as
      // OBJ_LOC or RING_STAR, and otherwise end with an empty rule.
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
      // Text up to 50 characters is shown at its full width and longer text at 10: a size of 50
      // gives 50, and 51 gives 10.
      if (ADOIsTextType(t)) rule = {GDB_FIELD_STRING, actualSize > 50 ? 10 : static_cast<int>(actualSize)};
      break;
  }
  return rule;
}

// The whole part is the day and the fraction the time of day: 2.5 gives "1900-1-1 12:0:0", since
// 0.5 of 86400 seconds is 43200. Parts are not padded with zeros.
std::string ADOFormatDate(double oleDate) {
  const double whole = std::floor(oleDate);
  const double fraction = oleDate - whole;
  int year = 0, month = 0, day = 0;
  DSCalendarDate(static_cast<int64_t>(whole), &year, &month, &day);
  char text[64];
  // At exact midnight the time is left out. ADOParseDate reads both forms, so the text can be
  // written back.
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
  // The magnitude is stored with its lowest byte first, so the loop runs down from byte 7. A
  // magnitude of 12345 with scale 2 gives 123.45.
  for (int i = 7; i >= 0; --i) low = low << 8 | decimal.magnitude[i];
  if (low == 0) return 0.0;
  double value = static_cast<double>(static_cast<int64_t>(low)) / std::pow(10.0, decimal.scale);
  return decimal.sign ? -value : value;
}

// Currency arrives as a whole number of ten-thousandths: 12345 is 1.2345.
double ADOCurrencyAsDouble(int64_t tenThousandths) { return static_cast<double>(tenThousandths) * 0.0001; }

// With points A B C A D E D the point at index 3 equals A, so 4 is recorded and the next ring is
// measured from D. The first ring's start, 0, is not in the list, and a single ring gives an empty
// one.
std::vector<int32_t> ADORingStarts(const uint8_t* blob, size_t size) {
  std::vector<int32_t> starts;
  const auto pairs = DBObjLocPairs(blob, size);
  size_t first = 0;
  // The bound leaves out the last point: when it closes its ring, no further ring follows and no
  // start is due. It also makes blobs of no points or one point give an empty list.
  for (size_t i = 1; i + 1 < pairs.size(); ++i) {
    // Right after a ring closes, `i` reaches the new ring's first point, which would match itself
    // and close the ring at once without this test.
    if (i == first || pairs[i] != pairs[first]) continue;
    starts.push_back(static_cast<int32_t>(i + 1));
    first = i + 1;
  }
  return starts;
}

namespace {

// The separator goes in before every point but the first, giving "1 2, 3 4".
void AppendPoint(std::string* text, int64_t x, int64_t y) {
  if (!text->empty()) *text += ", ";
  *text += std::to_string(x) + " " + std::to_string(y);
}

// Writes the digits exactly instead of going through a double, so a stored decimal can be compared
// without rounding.
std::string DecimalText(const DSDecimal& decimal) {
  uint64_t magnitude = 0;
  for (int i = 0; i < 8; ++i) magnitude |= static_cast<uint64_t>(decimal.magnitude[i]) << (8 * i);
  std::string digits = std::to_string(magnitude);
  if (decimal.scale > 0) {
    // Zeros are added until one digit stands before the point: magnitude 5 with scale 2 becomes
    // "005" and then "0.05".
    if (digits.size() <= decimal.scale) digits.insert(0, decimal.scale - digits.size() + 1, '0');
    digits.insert(digits.size() - decimal.scale, ".");
  }
  // A zero magnitude gets no minus sign, even when the sign flag is set.
  return (decimal.sign && magnitude ? "-" : "") + digits;
}

DSParameter Parameter(DSParameter::Kind kind) {
  DSParameter p;
  p.kind = kind;
  return p;
}

}  // namespace

std::string ADOPolylinePoints(const GDBVertex* vertices, int count) {
  std::string text;
  // Truncation is toward zero on both sides: 12.3456789 becomes 12345678 and -0.0000019 becomes
  // -1. A count of 0 gives an empty text.
  for (int i = 0; i < count; ++i)
    AppendPoint(&text, static_cast<int64_t>(std::trunc(vertices[i].x * 1000000.0)),
                static_cast<int64_t>(std::trunc(vertices[i].y * 1000000.0)));
  return text;
}

std::string ADOPolylinePointsOfBlob(const uint8_t* blob, size_t size) {
  std::string text;
  // The blob's numbers go in unscaled, unlike the vertices in ADOPolylinePoints, which are
  // multiplied by a million first.
  for (const auto& pair : DBObjLocPairs(blob, size)) AppendPoint(&text, pair.first, pair.second);
  return text;
}

bool ADOParseDate(const char* text, double* oleDate, bool* hasTime) {
  if (!text) return false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, end = 0;
  // %n stores how far the text was read and is not counted in the result. `end` is set after the
  // day and again after the seconds, so "2024-3-5" gives 3 with end 8, and a full time gives 6.
  const int got = std::sscanf(text, "%d-%d-%d%n %d:%d:%d%n", &year, &month, &day, &end, &hour, &minute, &second, &end);
  // A partial time such as "2024-3-5 7:30" gives 5 and is refused, as is text left over behind the
  // date. Counts below 3 are refused before `end` is used.
  if ((got != 3 && got != 6) || text[end] != '\0') return false;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59)
    return false;
  *hasTime = got == 6;
  *oleDate = static_cast<double>(DSSerialDay(year, month, day)) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  return true;
}

// `p` refers to the parameter inside `v`, so assigning it fills the result. A branch that sets
// neither `p` nor `keep` leaves the parameter as Null.
ADOValue ADONewValue(const ADOColumnRole& role, const char* text, int64_t integer, double real,
                     const GDBVertex* vertices, int vertexCount) {
  ADOValue v;
  DSParameter& p = v.parameter;
  if (role.ring) {
    v.keep = true;
    return v;
  }
  if (role.geometry) {
    if (!role.writeGeometry) {
      // Geometry that was never read is not in the shape to write back.
      v.keep = true;
      return v;
    }
    // The SQL calls the source's polyline function on a bound text, so the points travel as a
    // parameter and not inside the statement.
    v.sql = "polyline(?)";
    p = Parameter(DSParameter::Text);
    p.bytes = ADOPolylinePoints(vertices, vertexCount);
    return v;
  }
  switch (role.type) {
    case DS_TYPE_SMALLINT:
    case DS_TYPE_INTEGER:
    case DS_TYPE_TINYINT:
    case DS_TYPE_UNSIGNEDTINYINT:
    case DS_TYPE_UNSIGNEDSMALLINT:
    case DS_TYPE_UNSIGNEDINT:
      p = Parameter(DSParameter::Integer);
      p.integer = integer;
      break;
    case DS_TYPE_BOOLEAN:
      // Read as -1; a data source's bit holds 1.
      p = Parameter(DSParameter::Integer);
      p.integer = integer != 0;
      break;
    case DS_TYPE_SINGLE:
    case DS_TYPE_DOUBLE:
    case DS_TYPE_CURRENCY:
    case DS_TYPE_DECIMAL:
    case DS_TYPE_NUMERIC:
      p = Parameter(DSParameter::Real);
      p.real = real;
      break;
    case DS_TYPE_BIGINT:
    case DS_TYPE_UNSIGNEDBIGINT:
      p = Parameter(DSParameter::Integer);
      p.integer = static_cast<int64_t>(std::trunc(real));
      break;
    case DS_TYPE_DATE:
    case DS_TYPE_DBDATE:
    case DS_TYPE_DBTIMESTAMP: {
      double date = 0;
      bool hasTime = false;
      if (!text || !*text) break;  // Null
      if (ADOParseDate(text, &date, &hasTime)) {
        // A DBDATE column gets a plain date unless the text carries a time; then a Timestamp is
        // sent so that the time is not dropped here.
        p = Parameter(role.type == DS_TYPE_DBDATE && !hasTime ? DSParameter::Date : DSParameter::Timestamp);
        p.real = date;
      } else {
        // Not a date text of ours: the data source judges it.
        p = Parameter(DSParameter::Text);
        p.bytes = text;
      }
      break;
    }
    default:
      if (ADOIsTextType(role.type) || role.type == DS_TYPE_CHAR) {
        // A null text stores Null, while an empty one is written as an empty text. Date columns
        // above treat both as Null.
        if (text) {
          p = Parameter(DSParameter::Text);
          p.bytes = text;
        }
        break;
      }
      // GUIDs read as a placeholder text, blobs and columns of no type of
      // their own as empty texts: writing those back would destroy what
      // the row holds.
      v.keep = true;
      break;
  }
  return v;
}

// The kind of the value read, more than the column type, picks the parameter. A Null leaves the
// default parameter, which AppendConditions turns into IS NULL.
ADOValue ADOCurrentValue(const ADOColumnRole& role, const DSValue& value) {
  ADOValue v;
  DSParameter& p = v.parameter;
  if (role.ring || role.type == DS_TYPE_EMPTY) {
    v.keep = true;
    return v;
  }
  switch (value.kind) {
    case DSValue::Null:
      break;
    case DSValue::Integer:
      p = Parameter(DSParameter::Integer);
      // A true value may arrive as -1, so it is reduced to 1, the same form in which ADONewValue
      // writes it.
      p.integer = role.type == DS_TYPE_BOOLEAN ? value.integer != 0 : value.integer;
      break;
    case DSValue::Real:
      p = Parameter(DSParameter::Real);
      p.real = value.real;
      // Single precision keeps about seven digits; a double read back as
      // text keeps fifteen.
      v.tolerance = std::fabs(value.real) * (role.type == DS_TYPE_SINGLE ? 1e-6 : 1e-12);
      break;
    case DSValue::Date:
      p = Parameter(role.type == DS_TYPE_DBDATE ? DSParameter::Date : DSParameter::Timestamp);
      p.real = value.real;
      break;
    case DSValue::Decimal:
      p = Parameter(DSParameter::Text);
      p.bytes = DecimalText(value.decimal);
      break;
    case DSValue::Text:
      p = Parameter(DSParameter::Text);
      p.bytes = value.bytes;
      break;
    case DSValue::Bytes:
      // The stored bytes themselves: they find the row on any source.
      p = Parameter(DSParameter::Bytes);
      p.bytes = value.bytes;
      break;
  }
  return v;
}

// No column names are listed, so `values` must hold one entry per column in the table's own order.
// Parameters are appended in the order of their question marks, because they are bound by
// position.
ADOStatement ADOInsertStatement(const std::string& table, const std::vector<ADOValue>& values) {
  ADOStatement s;
  s.text = "INSERT INTO " + table + " VALUES(";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) s.text += ", ";
    // The NULL holds the column's place; leaving it out would shift the later values into the
    // wrong columns.
    if (values[i].keep) {
      s.text += "NULL";
      continue;
    }
    s.text += values[i].sql;
    s.parameters.push_back(values[i].parameter);
  }
  s.text += ")";
  return s;
}

namespace {

// " WHERE a = ? AND b IS NULL ..."; false without any condition.
bool AppendConditions(const std::vector<std::string>& names, const std::vector<ADOValue>& current, ADOStatement* s) {
  bool any = false;
  // " WHERE " is added before it is known whether a condition follows. When the result is false
  // the text is incomplete, and both callers drop the statement.
  s->text += " WHERE ";
  for (size_t i = 0; i < names.size() && i < current.size(); ++i) {
    if (current[i].keep) continue;
    if (any) s->text += " AND ";
    any = true;
    // In SQL "= NULL" matches no row, so a Null needs IS NULL and binds no parameter.
    if (current[i].parameter.kind == DSParameter::Null) {
      s->text += names[i] + " IS NULL";
      continue;
    }
    if (current[i].tolerance >= 0) {
      // This form takes two parameters, first the value and then the margin, and they must be
      // pushed in that order.
      s->text += "ABS(" + names[i] + " - ?) <= ?";
      s->parameters.push_back(current[i].parameter);
      DSParameter within;
      within.kind = DSParameter::Real;
      within.real = current[i].tolerance;
      s->parameters.push_back(within);
      continue;
    }
    s->text += names[i] + " = " + current[i].sql;
    s->parameters.push_back(current[i].parameter);
  }
  return any;
}

}  // namespace

bool ADOUpdateStatement(const std::string& table, const std::vector<std::string>& names,
                        const std::vector<ADOValue>& values, const std::vector<ADOValue>& current, ADOStatement* out) {
  ADOStatement s;
  s.text = "UPDATE " + table + " SET ";
  bool any = false;
  // Assignments are made before the conditions, so their parameters come first, as their question
  // marks do. An `any` flag decides on the comma, since the index would go wrong when the first
  // columns are kept.
  for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
    if (values[i].keep) continue;
    if (any) s.text += ", ";
    any = true;
    s.text += names[i] + " = " + values[i].sql;
    s.parameters.push_back(values[i].parameter);
  }
  // With nothing to assign or no condition, the local statement is dropped and `out` keeps what it
  // had.
  if (!any || !AppendConditions(names, current, &s)) return false;
  *out = std::move(s);
  return true;
}

bool ADODeleteStatement(const std::string& table, const std::vector<std::string>& names,
                        const std::vector<ADOValue>& current, ADOStatement* out) {
  ADOStatement s;
  s.text = "DELETE FROM " + table;
  // Without a condition the DELETE would empty the table, so it is not handed out and `out` stays
  // unchanged.
  if (!AppendConditions(names, current, &s)) return false;
  *out = std::move(s);
  return true;
}
