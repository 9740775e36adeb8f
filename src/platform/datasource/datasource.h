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
};

struct DSTable {
  std::string name;
  std::string type;  // "TABLE", "VIEW", "SYSTEM TABLE", ...
};

struct DSConnection;
struct DSRecordset;

// Connects without prompting; null and the diagnostic on failure. The
// connection is asked to be read-only.
DSConnection* DSConnect(const std::string& connectionString, DSDiagnostic* diagnostic);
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
