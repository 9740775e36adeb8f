// The data-source layer: connections to named data sources and the
// tables they hold, read through recordsets that stand on one row at a
// time. The database plug-ins see only this interface; the back end here
// is unixODBC.
//
// Column types are given as the ADO data-type codes (DS_TYPE_...), which
// the plug-ins' field and value rules are written in. Every failure fills
// a DSDiagnostic: the SQLSTATE as its source, the driver's message as its
// description and the driver's native number.
//
// Nothing here traces a connection string: it may hold a password.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum DSType {
  DS_TYPE_EMPTY = 0,
  DS_TYPE_SMALLINT = 2,
  DS_TYPE_INTEGER = 3,
  DS_TYPE_SINGLE = 4,
  DS_TYPE_DOUBLE = 5,
  DS_TYPE_CURRENCY = 6,
  DS_TYPE_DATE = 7,
  DS_TYPE_BOOLEAN = 11,
  DS_TYPE_DECIMAL = 14,
  DS_TYPE_TINYINT = 16,
  DS_TYPE_UNSIGNEDTINYINT = 17,
  DS_TYPE_UNSIGNEDSMALLINT = 18,
  DS_TYPE_UNSIGNEDINT = 19,
  DS_TYPE_BIGINT = 20,
  DS_TYPE_UNSIGNEDBIGINT = 21,
  DS_TYPE_GUID = 72,
  DS_TYPE_BINARY = 128,
  DS_TYPE_CHAR = 129,
  DS_TYPE_WCHAR = 130,
  DS_TYPE_NUMERIC = 131,
  DS_TYPE_DBDATE = 133,
  DS_TYPE_DBTIME = 134,
  DS_TYPE_DBTIMESTAMP = 135,
  DS_TYPE_VARCHAR = 200,
  DS_TYPE_LONGVARCHAR = 201,
  DS_TYPE_VARWCHAR = 202,
  DS_TYPE_LONGVARWCHAR = 203,
  DS_TYPE_VARBINARY = 204,
  DS_TYPE_LONGVARBINARY = 205
};

struct DSDiagnostic {
  bool present = false;  // false: the source gave no diagnostic record
  std::string source;    // the SQLSTATE, or "datasource" for failures of this layer
  std::string description;
  int32_t native = 0;
};

// A decimal as ADO carries it: a scale, a sign (non-zero: negative) and
// a 96-bit magnitude, little-endian.
struct DSDecimal {
  uint8_t scale = 0;
  uint8_t sign = 0;
  uint8_t magnitude[12] = {};
};

// One value of the current row. Dates are OLE Automation dates: days
// from 30 December 1899, the time of day as the fraction.
struct DSValue {
  enum Kind { Null, Integer, Real, Date, Text, Bytes, Decimal } kind = Null;
  int64_t integer = 0;
  double real = 0.0;
  std::string bytes;  // Text and Bytes
  DSDecimal decimal;
};

struct DSColumn {
  std::string name;
  int type = DS_TYPE_EMPTY;  // DS_TYPE_...
  int64_t size = 0;          // the declared size: characters of a text, bytes of a number
};

struct DSTable {
  std::string name;
  std::string type;  // "TABLE", "VIEW", "SYSTEM TABLE", ...
};

// One parameter of a statement, bound in place of a "?": values never
// become part of the statement's text. Dates are OLE Automation dates;
// Date binds the calendar day only, Timestamp the day and the time.
struct DSParameter {
  enum Kind { Null, Integer, Real, Text, Bytes, Date, Timestamp } kind = Null;
  int64_t integer = 0;
  double real = 0.0;
  std::string bytes;  // Text and Bytes
};

// OLE Automation days (from 30 December 1899, day 0) and Gregorian dates.
inline int64_t DSSerialDay(int64_t year, int64_t month, int64_t day) {
  // Days from 1 March of year 0, shifted so that 1899-12-30 is day 0.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 693899;
}
inline void DSCalendarDate(int64_t serialDay, int* year, int* month, int* day) {
  // By days from 1970-01-01, which is day 25569.
  const int64_t z = serialDay - 25569 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yoe + era * 400 + (*month <= 2));
}

struct DSConnection;
struct DSRecordset;

// Connects without prompting; null and the diagnostic on failure. A
// read-only connection asks the driver to refuse every write.
DSConnection* DSConnect(const std::string& connectionString, DSDiagnostic* diagnostic, bool readOnly = true);
void DSDisconnect(DSConnection* connection);
// The file name of the source's driver ("" when it gives none).
std::string DSDriverName(DSConnection* connection);
// Every table and view of the source, in the order the source lists them.
bool DSListTables(DSConnection* connection, std::vector<DSTable>* tables, DSDiagnostic* diagnostic);
// The names of the columns of every table of the source.
bool DSListColumnNames(DSConnection* connection, std::vector<std::string>* names, DSDiagnostic* diagnostic);
// The name as a quoted identifier of the source: enclosed in its quote
// character, every quote character inside doubled.
std::string DSQuoteIdentifier(DSConnection* connection, const std::string& name);

// Runs one query and stands on its first row (at its end when it has
// none); null and the diagnostic on failure.
DSRecordset* DSOpenRecordset(DSConnection* connection, const std::string& query, DSDiagnostic* diagnostic);
void DSCloseRecordset(DSRecordset* recordset);
// Runs one statement that returns no rows, each "?" of it bound to the
// parameter of its place; the rows it changed go to `rows` when given.
bool DSExecute(DSConnection* connection, const std::string& statement, const std::vector<DSParameter>& parameters,
               int64_t* rows, DSDiagnostic* diagnostic);
const std::vector<DSColumn>& DSColumns(const DSRecordset* recordset);
// Past the last row (or no row at all).
bool DSAtEnd(const DSRecordset* recordset);
// The next row; false with the diagnostic when the fetch failed.
bool DSMoveNext(DSRecordset* recordset, DSDiagnostic* diagnostic);
// Back to the first row: the query runs again (the cursor only goes
// forward), then `rows` rows are skipped.
bool DSMoveFirst(DSRecordset* recordset, int64_t rows, DSDiagnostic* diagnostic);
// A value of the current row; null when the recordset is at its end or
// the index is out of range.
const DSValue* DSGetValue(const DSRecordset* recordset, int column);
