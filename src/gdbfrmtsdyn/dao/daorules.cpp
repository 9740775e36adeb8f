// The DAO rules: data-set names and their connections (the password kept
// out of what is shown), the connection ladders, the tables taken for
// layers and their names, column types, dates and the rules of new tables.
#include "gdbfrmtsdyn/dao/daorules.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"
#include "gdbfrmtsdyn/common/dbspatial.h"
#include "platform/datasource/datasource.h"

namespace {

// These characters separate and quote the parts of a connection string, so a login value holding
// one could end its own piece and begin another. ParseODBC refuses such a value instead of trying
// to escape it.
bool Unsafe(const std::string& value) { return value.find_first_of(";{}") != std::string::npos; }

bool StartsWith(const std::string& word, const char* key) { return word.compare(0, std::strlen(key), key) == 0; }

bool EqualNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// A half-open range of positions in the scanned text, so the length is end - start. Positions are
// kept rather than copies because WithoutPassword must cut the same ranges out of that text.
struct Word {
  size_t start, end;
};

// Blank, ':' and '+' all separate words, and a run of them counts as one separator. A separator at
// the end of the text leaves start equal to i, and the check on i > start keeps that empty word
// out.
std::vector<Word> Words(const std::string& text, size_t from) {
  std::vector<Word> words;
  size_t i = from;
  while (i < text.size()) {
    while (i < text.size() && std::strchr(": +", text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !std::strchr(": +", text[i])) ++i;
    if (i > start) words.push_back({start, i});
  }
  return words;
}

// The upper-cased name without its P= words, so that no handle name, list
// or trace shows the password.
std::string WithoutPassword(const std::string& text, const std::vector<Word>& passwords) {
  std::string name;
  size_t kept = 0;
  for (const Word& w : passwords) {
    size_t cut = w.start;
    while (cut > kept && text[cut - 1] == ' ') --cut;
    name += text.substr(kept, cut - kept);
    kept = w.end;
  }
  return name + text.substr(kept);
}

// Splits the upper-cased name into words, fills what it leaves out from the defaults, then checks
// and joins the four login pieces. The kind is set only at the end, so a name turned down leaves
// it at DAO_SOURCE_NONE, though a table word read earlier may already be in out.
int ParseODBC(const std::string& path, const DAOLogin& defaults, DAOName* out, std::string* reason) {
  std::string upper = path;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The prefix is skipped because its letters would otherwise be read as a bare word, which means
  // a table name.
  const size_t from = strncasecmp(upper.c_str(), "ODBC:", 5) == 0 ? 5 : 0;
  const bool plus = upper.find('+') != std::string::npos;
  const std::vector<Word> words = Words(upper, from);
  std::string user, password, database, source;
  bool hasUser = false, hasPassword = false, hasDatabase = false, hasSource = false;
  std::vector<Word> passwords;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string w = upper.substr(words[i].start, words[i].end - words[i].start);
    if (StartsWith(w, "U=")) {
      user = w.substr(2);
      hasUser = true;
    } else if (StartsWith(w, "P=")) {
      password = w.substr(2);
      hasPassword = true;
      // The position is kept, not just the value, so that the word can be cut from the handle name
      // below.
      passwords.push_back(words[i]);
    } else if (StartsWith(w, "D=")) {
      source = w.substr(2);
      hasSource = true;
      // With a '+' in the name, the word after D= is the database: "D=SRC+DB" gives the source SRC
      // and the database DB. Stepping i past that word keeps it from being read as a table name on
      // the next round.
      if (plus && i + 1 < words.size()) {
        ++i;
        database = upper.substr(words[i].start, words[i].end - words[i].start);
        hasDatabase = true;
      }
    } else if (StartsWith(w, "T=")) {
      out->table = w.substr(2);
      out->hasTable = true;
    } else if (w.size() >= 2 && w[1] == '=') {
      *reason = "There is a wrong symbol used in the login call";
      return DAO_NAME_WRONG_SYMBOL;
    } else {
      out->table = w;
      out->hasTable = true;
    }
  }
  // The has flags, not empty values, decide here, so a bare "P=" means an empty password and does
  // not fall back to the default.
  if (!hasUser) user = defaults.user;
  if (!hasPassword) password = defaults.password;
  if (!hasDatabase) database = defaults.database;
  if (!hasSource) source = defaults.dataSource;
  // The pieces are built after the defaults are filled in, so default values pass the same checks
  // as typed ones. The reasons name the piece but leave out its value, which keeps a password out
  // of the report.
  const struct {
    const char* what;
    std::string piece;
    const std::string& value;
  } pieces[] = {{"database", "DATABASE=" + database + ";", database},
                {"user", "UID=" + user + ";", user},
                {"password", "PWD=" + password + ";", password},
                {"data source", "DSN=" + source, source}};
  std::string connection;
  for (const auto& p : pieces) {
    if (Unsafe(p.value)) {
      *reason = std::string("the ") + p.what + " holds ';', '{' or '}'";
      return DAO_NAME_REFUSED;
    }
    // A piece that does not fit is refused rather than cut: a cut value
    // would log in with something the user never typed.
    if (p.piece.size() > 63) {
      *reason = std::string("the ") + p.what + " is too long";
      return DAO_NAME_REFUSED;
    }
    connection += p.piece;
  }
  out->kind = DAO_SOURCE_ODBC;
  out->format = 107;
  out->kindText = "odbc";
  out->connection = connection;
  out->handleName = WithoutPassword(upper, passwords);
  out->database = out->handleName;
  return DAO_NAME_OK;
}

}  // namespace

int DAOParseName(const char* path, const char* currentDirectory, const DAOLogin& defaults, DAOName* out,
                 std::string* reason) {
  *out = DAOName();
  if (!path || !*path) return DAO_NAME_NONE;
  const std::string name = path;
  // This test comes before the look at the extension, so a name containing "ODBC" in upper case
  // goes to ParseODBC whatever its ending.
  if (name.find("ODBC") != std::string::npos) return ParseODBC(name, defaults, out, reason);
  const size_t slash = name.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // The dot is searched in the last path part only, so a dot in a directory name, as in "/a.b/c",
  // does not count as an extension.
  const size_t dot = base.find_last_of('.');
  const std::string extension = dot == std::string::npos ? "" : base.substr(dot + 1);
  if (EqualNoCase(extension, "mdb")) {
    out->kind = DAO_SOURCE_ACCESS;
    out->format = 152;
  } else if (EqualNoCase(extension, "xls")) {
    out->kind = DAO_SOURCE_EXCEL;
    out->format = 153;
  } else if (EqualNoCase(extension, "db")) {
    out->kind = DAO_SOURCE_PARADOX;
    out->format = 107;
  } else {
    return DAO_NAME_NONE;
  }
  const std::string cwd = currentDirectory ? currentDirectory : "";
  // A bare file name needs the current directory to be completed. The check also guards the
  // cwd.back() below, which must not be called on an empty string.
  if (slash == std::string::npos && cwd.empty()) {
    *out = DAOName();
    return DAO_NAME_NONE;
  }
  // Paradox opens a directory, not a file: "/d/t.db" gives "/d", "/t.db" gives "/", and "t.db"
  // gives the current directory. The other kinds keep the file name, joined to the current
  // directory when it has no slash.
  if (out->kind == DAO_SOURCE_PARADOX)
    out->database = slash == std::string::npos ? cwd : slash == 0 ? name.substr(0, 1) : name.substr(0, slash);
  else
    out->database = slash == std::string::npos ? cwd + (cwd.back() == '/' ? "" : "/") + name : name;
  out->handleName = out->database;
  out->kindText = extension;
  return DAO_NAME_OK;
}

// Each version, newest first, is tried with the plain name and then with a second spelling. For
// "/d/b.xls" that is "/d/b$" from version 5 up and "/d/b#xls" for 4 and 3. Without an extension
// the second spelling is empty, and DAOFirstOpened passes over it.
std::vector<DAOAttempt> DAOExcelAttempts(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string cut = hasDot ? name.substr(0, dot) + "$" : "";
  const std::string hashed = hasDot ? name.substr(0, dot) + "#" + name.substr(dot + 1) : "";
  std::vector<DAOAttempt> attempts;
  for (int version : {8, 7, 5, 4, 3}) {
    char connect[32];
    if (version == 8)
      std::snprintf(connect, sizeof connect, "Excel 8.0;");
    else
      std::snprintf(connect, sizeof connect, "Excel %d%s", version, ".0;");
    attempts.push_back({connect, name});
    attempts.push_back({connect, version >= 5 ? cut : hashed});
  }
  return attempts;
}

std::vector<DAOAttempt> DAOParadoxAttempts(const std::string& directory) {
  std::vector<DAOAttempt> attempts;
  for (int version : {5, 4, 3}) {
    char connect[32];
    std::snprintf(connect, sizeof connect, "Paradox %d%s", version, ".x;");
    attempts.push_back({connect, directory});
  }
  return attempts;
}

// Calls open in list order and stops at the first success, so no later attempt is made once one
// has opened. The index refers to the full list, with the empty spellings counted.
int DAOFirstOpened(const std::vector<DAOAttempt>& attempts, const std::function<bool(const DAOAttempt&)>& open) {
  for (size_t i = 0; i < attempts.size(); ++i)
    if (!attempts[i].name.empty() && open(attempts[i])) return static_cast<int>(i);
  return -1;
}

int64_t DAOTableAttributes(const std::string& kind) {
  if (EqualNoCase(kind, "TABLE")) return 0;
  // The LL suffix keeps this a positive 64-bit value. DAOIsLayerTable accepts neither it nor -1,
  // so system tables and other catalogue kinds do not become layers.
  if (EqualNoCase(kind, "SYSTEM TABLE")) return 0x80000002LL;
  return -1;
}

bool DAOIsLayerTable(const std::string& name, int64_t attributes, bool excel, const std::vector<std::string>& sheets) {
  for (const char* part : {"SYS_", "SYS.", "SYSTEM.", "CTXSYS.", "MDSYS.", "ORDSYS.", "PUBLIC."})
    if (name.find(part) != std::string::npos) return false;
  if (EqualNoCase(name, "sptables")) return false;
  if (attributes != 0 && attributes != 0x40000000 && attributes != 0x20000000) return false;
  if (DBIsReservedTableName(name)) return false;
  if (!excel) return true;
  // A sheet is listed as Name$ or, in quotes, as 'My Sheet$'. The size check comes before the
  // compare, because size() - 2 would wrap around on a shorter name.
  const bool sheet = (!name.empty() && name.back() == '$') ||
                     (name.size() >= 3 && name.front() == '\'' && name.compare(name.size() - 2, 2, "$'") == 0);
  if (sheet) return true;
  // A '$' that does not end the sheet name marks something other than a whole sheet, so it gives
  // no layer.
  if (name.find('$') != std::string::npos) return false;
  // DAOLayerName strips the '$' and the quotes, so a table "Sales" beside the sheet "Sales$" would
  // give two layers of one name. The sheet wins.
  for (const std::string& other : sheets)
    if (EqualNoCase(other, name + "$") || EqualNoCase(other, "'" + name + "$'")) return false;
  return true;
}

std::string DAOWithoutOwner(const std::string& table) {
  const size_t dot = table.find('.');
  return dot == std::string::npos ? table : table.substr(dot + 1);
}

std::string DAOLayerName(const std::string& table, DAOSourceKind kind, bool odbcTable) {
  if (odbcTable) return table;
  if (kind == DAO_SOURCE_ODBC) return DAOWithoutOwner(table);
  if (kind == DAO_SOURCE_EXCEL) {
    // Dropping three characters removes both quotes and the '$': 'My Sheet$' has 11 characters,
    // and the 8 from position 1 are My Sheet.
    if (table.size() >= 3 && table.front() == '\'' && table.compare(table.size() - 2, 2, "$'") == 0)
      return table.substr(1, table.size() - 3);
    if (!table.empty() && table.back() == '$') return table.substr(0, table.size() - 1);
  }
  return table;
}

int DAOTypeOfColumn(int t) {
  switch (t) {
    case DS_TYPE_BOOLEAN:
      return DAO_BOOLEAN;
    case DS_TYPE_TINYINT:
    case DS_TYPE_UNSIGNEDTINYINT:
      return DAO_BYTE;
    case DS_TYPE_SMALLINT:
      return DAO_INTEGER;
    case DS_TYPE_INTEGER:
    // An unsigned 16-bit value reaches 65535, beyond the 32767 of a signed 16-bit column, so it
    // takes the next wider type.
    case DS_TYPE_UNSIGNEDSMALLINT:
      return DAO_LONG;
    case DS_TYPE_CURRENCY:
      return DAO_CURRENCY;
    case DS_TYPE_SINGLE:
      return DAO_SINGLE;
    // Wider numbers of other sources read as doubles.
    case DS_TYPE_DOUBLE:
    case DS_TYPE_DECIMAL:
    case DS_TYPE_NUMERIC:
    case DS_TYPE_BIGINT:
    case DS_TYPE_UNSIGNEDINT:
    case DS_TYPE_UNSIGNEDBIGINT:
      return DAO_DOUBLE;
    case DS_TYPE_DATE:
    case DS_TYPE_DBDATE:
    case DS_TYPE_DBTIMESTAMP:
      return DAO_DATE;
    case DS_TYPE_BINARY:
    case DS_TYPE_VARBINARY:
      return DAO_BINARY;
    case DS_TYPE_CHAR:
    case DS_TYPE_WCHAR:
    case DS_TYPE_VARCHAR:
    case DS_TYPE_VARWCHAR:
      return DAO_TEXT;
    case DS_TYPE_LONGVARBINARY:
      return DAO_LONGBINARY;
    case DS_TYPE_LONGVARCHAR:
    case DS_TYPE_LONGVARWCHAR:
      return DAO_MEMO;
    case DS_TYPE_GUID:
      return DAO_GUID;
    default:
      // Zero is no DAOType, so DAOFieldRuleFor answers it with its empty rule, which means no
      // field.
      return 0;
  }
}

DAOFieldRule DAOFieldRuleFor(int daoType, int64_t size) {
  // The sizes the engine gives its fixed-size types, in bytes.
  switch (daoType) {
    case DAO_BOOLEAN:
      return {GDB_FIELD_INTEGER, 1};
    case DAO_INTEGER:
      return {GDB_FIELD_INTEGER, 2};
    case DAO_LONG:
      return {GDB_FIELD_INTEGER, 4};
    case DAO_CURRENCY:
      return {GDB_FIELD_DOUBLE, 8};
    case DAO_SINGLE:
      return {GDB_FIELD_FLOAT, 4};
    case DAO_DOUBLE:
      return {GDB_FIELD_DOUBLE, 8};
    case DAO_DATE:
      // Dates become text. The longest form DAOFormatDate gives for a four-digit year, such as
      // 2024-12-31 23:59:59, has 19 characters and fits.
      return {GDB_FIELD_STRING, 20};
    case DAO_TEXT:
      // The size is clamped while still 64 bits wide, so a huge value cannot overflow the int. A
      // negative size becomes 0.
      return {GDB_FIELD_STRING, static_cast<int>(std::min<int64_t>(std::max<int64_t>(size, 0), 65535))};
    case DAO_BYTE:
    case DAO_BINARY:
    case DAO_LONGBINARY:
    case DAO_MEMO:
    case DAO_GUID:
      return {GDB_FIELD_STRING, 30};
    default:
      return {};
  }
}

// A value with line breaks counts by its longest word, since it can be wrapped, and other values
// count by their full length. "ab cdefghijklmn\nop" counts 12. The result is at least 10, also for
// an empty list.
int DAOTextDisplayWidth(const std::vector<std::string>& values) {
  size_t width = 10;
  for (const std::string& v : values) {
    size_t length = v.size();
    if (v.find_first_of("\r\n") != std::string::npos) {
      length = 0;
      size_t i = 0;
      while (i < v.size()) {
        while (i < v.size() && std::strchr(" \t\r\n", v[i])) ++i;
        size_t start = i;
        while (i < v.size() && !std::strchr(" \t\r\n", v[i])) ++i;
        length = std::max(length, i - start);
      }
    }
    width = std::max(width, length);
  }
  return static_cast<int>(width);
}

std::string DAOFormatDate(double oleDate) {
  double whole = std::floor(oleDate);
  long long seconds = std::llround((oleDate - whole) * 86400.0);
  // Rounding to whole seconds can reach a full day. For 2.999999 the fraction gives 86399.91
  // seconds, rounded to 86400, which is carried over as day 3 at midnight instead of printing hour
  // 24.
  if (seconds >= 86400) {
    whole += 1;
    seconds -= 86400;
  }
  int year = 0, month = 0, day = 0;
  DSCalendarDate(static_cast<int64_t>(whole), &year, &month, &day);
  char text[64];
  // Midnight prints as the date alone, so a date without a time shows none. Otherwise only minutes
  // and seconds are padded: 32705 seconds print as 9:05:05.
  if (seconds == 0)
    std::snprintf(text, sizeof text, "%d-%d-%d", year, month, day);
  else
    std::snprintf(text, sizeof text, "%d-%d-%d %d:%02d:%02d", year, month, day, static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
  return text;
}

// The parts are looked for anywhere in the path, in all-lower or all-upper case. Null is turned
// away first because strstr needs a real string.
bool DAOCreateNameKnown(const char* path) {
  if (!path) return false;
  for (const char* part : {"mdb", "MDB", "xls", "XLS", "db", "DB", "odb", "ODB"})
    if (std::strstr(path, part)) return true;
  return false;
}

std::string DAOTableNameProblem(const std::string& name, const std::string& kindText) {
  char text[512];
  if (name.size() >= 64) {
    // The name can be of any length, and snprintf cuts the message to the buffer.
    std::snprintf(text, sizeof text, "Invalid table name. %s exceeds the limit of 64 characters.", name.c_str());
    return text;
  }
  // In a workbook '$' marks a sheet, as DAOIsLayerTable and DAOLayerName read it, so only there is
  // it barred from a table name.
  const std::string invalid = kindText == "xls" ? ".!`[]$" : ".!`[]";
  const size_t at = name.find_first_of(invalid);
  if (at == std::string::npos) return "";
  std::snprintf(text, sizeof text, "Invalid table name: '%c' is an invalid character.\n", name[at]);
  return text;
}

DAOColumnSpec DAOColumnFor(int fieldType, int width, const std::string& kindText) {
  DAOColumnSpec c;
  switch (fieldType) {
    case GDB_FIELD_FLOAT:
      c.type = DAO_SINGLE;
      c.sql = "REAL";
      break;
    case GDB_FIELD_DOUBLE:
      c.type = DAO_DOUBLE;
      c.sql = "DOUBLE PRECISION";
      break;
    case GDB_FIELD_INTEGER:
      c.type = DAO_LONG;
      c.sql = "INTEGER";
      break;
    case GDB_FIELD_STRING:
      c.type = DAO_TEXT;
      // The width is held between 1 and, for a workbook, 64, so the SQL type never asks for
      // VARCHAR(0): with "xls" a width of 100 gives 64, and 0 gives 1.
      c.size = std::max(1, kindText == "xls" ? std::min(width, 64) : width);
      c.sql = "VARCHAR(" + std::to_string(c.size) + ")";
      break;
    default:
      break;
  }
  return c;
}

std::string DAOFieldNameFor(const std::string& name, const std::string& kindText) {
  return kindText == "xls" && name.size() > 64 ? name.substr(0, 64) : name;
}

// Null and empty text both become one blank. The workbook limit of 64 matches the column size
// DAOColumnFor gives, and a limit of zero or less leaves the text uncut. Lengths count bytes, not
// characters.
std::string DAOTextToWrite(const char* text, int width, const std::string& kindText) {
  std::string value = text ? text : "";
  if (value.empty()) return " ";
  const int limit = kindText == "xls" ? std::min(width, 64) : width;
  if (limit > 0 && value.size() > static_cast<size_t>(limit)) value.resize(static_cast<size_t>(limit));
  return value;
}
