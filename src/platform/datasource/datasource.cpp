// The data-source layer over unixODBC: connections, the catalogue's tables and columns, quoting of identifiers,
// recordsets whose rows are fetched one at a time into values of the ADO types, and statements with parameters.
#include "platform/datasource/datasource.h"

#include <sql.h>
#include <sqlext.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

// Puts ODBC behind connections, recordsets and single statements, and translates SQL types and
// values into the DS_TYPE and DSValue forms. DSConnect comes first, and a connection must outlive
// its recordsets, whose statement handles belong to it. Opening a recordset describes the columns
// and fetches the first row; after that row holds the current record and atEnd tells that there is
// none. Going back to the start runs the stored query again. Failures come back as false or null,
// with the reason in the caller's DSDiagnostic if one was given.
struct DSConnection {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
};

// The struct has no destructor, so stmt is released by DSCloseRecordset and not by deleting the
// struct. The columns are described once, at opening, and reused when the query is run again.
struct DSRecordset {
  DSConnection* connection = nullptr;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  std::string query;
  std::vector<DSColumn> columns;
  std::vector<DSValue> row;
  bool atEnd = true;
};

namespace {

// Takes the first diagnostic record of the handle, with the SQLSTATE as source. The old content is
// wiped first, so present stays false when the driver has nothing to say; some callers test that
// and fall back to Fail.
void Diagnose(SQLSMALLINT handleType, SQLHANDLE handle, DSDiagnostic* d) {
  if (!d) return;
  *d = DSDiagnostic();
  SQLCHAR state[8] = {};
  SQLCHAR message[1024] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (handle && SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, 1, state, &native, message,
                                            static_cast<SQLSMALLINT>(sizeof message), &length))) {
    d->present = true;
    d->source = reinterpret_cast<char*>(state);
    d->description = reinterpret_cast<char*>(message);
    d->native = native;
  }
}

// For failures that have no driver record to quote; native is set to -1.
void Fail(DSDiagnostic* d, const char* description) {
  if (!d) return;
  *d = DSDiagnostic();
  d->present = true;
  d->source = "datasource";
  d->description = description;
  d->native = -1;
}

// The sign matters for the integer types alone. A type without a case becomes DS_TYPE_EMPTY, which
// ReadValue then reads as text.
int AdoType(SQLSMALLINT sqlType, bool isUnsigned) {
  switch (sqlType) {
    case SQL_SMALLINT:
      return isUnsigned ? DS_TYPE_UNSIGNEDSMALLINT : DS_TYPE_SMALLINT;
    case SQL_INTEGER:
      return isUnsigned ? DS_TYPE_UNSIGNEDINT : DS_TYPE_INTEGER;
    case SQL_TINYINT:
      return isUnsigned ? DS_TYPE_UNSIGNEDTINYINT : DS_TYPE_TINYINT;
    case SQL_BIGINT:
      return isUnsigned ? DS_TYPE_UNSIGNEDBIGINT : DS_TYPE_BIGINT;
    case SQL_BIT:
      return DS_TYPE_BOOLEAN;
    case SQL_REAL:
      return DS_TYPE_SINGLE;
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return DS_TYPE_DOUBLE;
    case SQL_DECIMAL:
      return DS_TYPE_DECIMAL;
    case SQL_NUMERIC:
      return DS_TYPE_NUMERIC;
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return DS_TYPE_DBDATE;
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return DS_TYPE_DBTIME;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return DS_TYPE_DBTIMESTAMP;
    case SQL_GUID:
      return DS_TYPE_GUID;
    case SQL_CHAR:
      return DS_TYPE_CHAR;
    case SQL_WCHAR:
      return DS_TYPE_WCHAR;
    case SQL_VARCHAR:
      return DS_TYPE_VARCHAR;
    case SQL_LONGVARCHAR:
      return DS_TYPE_LONGVARCHAR;
    case SQL_WVARCHAR:
      return DS_TYPE_VARWCHAR;
    case SQL_WLONGVARCHAR:
      return DS_TYPE_LONGVARWCHAR;
    case SQL_BINARY:
      return DS_TYPE_BINARY;
    case SQL_VARBINARY:
      return DS_TYPE_VARBINARY;
    case SQL_LONGVARBINARY:
      return DS_TYPE_LONGVARBINARY;
    default:
      return DS_TYPE_EMPTY;
  }
}

// The calendar date and time of an OLE Automation date (days from
// 30 December 1899), to the second.
SQL_TIMESTAMP_STRUCT Timestamp(double oleDate) {
  const double whole = std::floor(oleDate);
  // Rounding to whole seconds can reach a full day, which is why the quotient is carried into
  // days. For 2.75 this gives 64800 seconds, or 18:00; for 1.999999 it gives 86400, which becomes
  // day 2 at 00:00:00.
  int64_t seconds = static_cast<int64_t>(std::llround((oleDate - whole) * 86400.0));
  int64_t days = static_cast<int64_t>(whole) + seconds / 86400;
  seconds %= 86400;
  int year = 0, month = 0, day = 0;
  DSCalendarDate(days, &year, &month, &day);
  SQL_TIMESTAMP_STRUCT ts{};
  ts.year = static_cast<SQLSMALLINT>(year);
  ts.month = static_cast<SQLUSMALLINT>(month);
  ts.day = static_cast<SQLUSMALLINT>(day);
  ts.hour = static_cast<SQLUSMALLINT>(seconds / 3600);
  ts.minute = static_cast<SQLUSMALLINT>(seconds % 3600 / 60);
  ts.second = static_cast<SQLUSMALLINT>(seconds % 60);
  return ts;
}

// Reads a long value in pieces; false at a failure.
bool ReadLong(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, DSValue* value) {
  char chunk[4096];
  value->bytes.clear();
  // Repeated SQLGetData calls on one column continue where the last one stopped, and the indicator
  // gives the length left before the call. A text of 10000 bytes arrives as 4095, 4095 and 1810
  // bytes, the last with SQL_SUCCESS.
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(stmt, column, cType, chunk, sizeof chunk, &indicator);
    if (rc == SQL_NO_DATA) return true;
    if (!SQL_SUCCEEDED(rc)) return false;
    if (indicator == SQL_NULL_DATA) {
      value->kind = DSValue::Null;
      return true;
    }
    // A text chunk ends in a zero the driver adds.
    const size_t room = cType == SQL_C_CHAR ? sizeof chunk - 1 : sizeof chunk;
    // An unknown total or one larger than the buffer means that the chunk was filled completely.
    size_t got = indicator == SQL_NO_TOTAL || indicator < 0 || static_cast<size_t>(indicator) > room
                     ? room
                     : static_cast<size_t>(indicator);
    value->bytes.append(chunk, got);
    if (rc == SQL_SUCCESS) return true;
  }
}

// Gathers the digits into one integer and counts those after the point: "-12.50" gives magnitude
// 1250, scale 2 and sign 0x80. The caller passes a fresh decimal, since the sign is set here but
// not cleared.
void ParseDecimal(const std::string& text, DSDecimal* decimal) {
  uint64_t magnitude = 0;
  int scale = 0;
  bool fraction = false;
  for (char c : text) {
    if (c == '-') decimal->sign = 0x80;
    if (c == '.') fraction = true;
    if (c < '0' || c > '9') continue;
    // Digits beyond what 64 bits hold are rounded away.
    if (magnitude > UINT64_MAX / 10 - 1) {
      // Dropping a fraction digit without raising the scale costs precision only. A whole digit
      // cannot be dropped without changing the size of the number, so the magnitude is pinned at
      // its maximum instead.
      if (!fraction) magnitude = UINT64_MAX;
      continue;
    }
    magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    if (fraction) ++scale;
  }
  decimal->scale = static_cast<uint8_t>(scale);
  // The lowest byte goes first: 1250 is stored as E2 04 followed by zeros.
  for (int i = 0; i < 8; ++i) decimal->magnitude[i] = static_cast<uint8_t>(magnitude >> (8 * i));
}

// The column's type picks the C type asked of the driver, which does the conversion. Short values
// share the result checks at the end, while text and binary values return straight from ReadLong,
// which handles null itself.
bool ReadValue(SQLHSTMT stmt, SQLUSMALLINT column, int type, DSValue* value) {
  *value = DSValue();
  SQLLEN indicator = 0;
  SQLRETURN rc;
  switch (type) {
    case DS_TYPE_SMALLINT:
    case DS_TYPE_INTEGER:
    case DS_TYPE_BOOLEAN:
    case DS_TYPE_TINYINT:
    case DS_TYPE_UNSIGNEDTINYINT:
    case DS_TYPE_UNSIGNEDSMALLINT:
    case DS_TYPE_UNSIGNEDINT:
    case DS_TYPE_BIGINT:
    case DS_TYPE_UNSIGNEDBIGINT: {
      SQLBIGINT n = 0;
      rc = SQLGetData(stmt, column, SQL_C_SBIGINT, &n, sizeof n, &indicator);
      value->kind = DSValue::Integer;
      value->integer = n;
      // ADO's Boolean true is -1.
      if (type == DS_TYPE_BOOLEAN && n) value->integer = -1;
      break;
    }
    case DS_TYPE_SINGLE:
    case DS_TYPE_DOUBLE:
    case DS_TYPE_CURRENCY: {
      double d = 0;
      rc = SQLGetData(stmt, column, SQL_C_DOUBLE, &d, sizeof d, &indicator);
      value->kind = DSValue::Real;
      value->real = d;
      break;
    }
    case DS_TYPE_DATE:
    case DS_TYPE_DBDATE:
    case DS_TYPE_DBTIME:
    case DS_TYPE_DBTIMESTAMP: {
      SQL_TIMESTAMP_STRUCT ts{};
      rc = SQLGetData(stmt, column, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator);
      value->kind = DSValue::Date;
      const double seconds = ts.hour * 3600.0 + ts.minute * 60.0 + ts.second + ts.fraction / 1e9;
      // Days and the fraction of a day form one number, so 18:00 adds 0.75. ODBC counts the
      // fraction field in billionths of a second. A year of 0 is taken as no date, leaving the
      // time of day alone.
      value->real = (ts.year ? static_cast<double>(DSSerialDay(ts.year, ts.month, ts.day)) : 0.0) + seconds / 86400.0;
      break;
    }
    case DS_TYPE_DECIMAL:
    case DS_TYPE_NUMERIC: {
      char text[128] = {};
      rc = SQLGetData(stmt, column, SQL_C_CHAR, text, sizeof text, &indicator);
      value->kind = DSValue::Decimal;
      // A null leaves the buffer without a number to parse.
      if (SQL_SUCCEEDED(rc) && indicator != SQL_NULL_DATA) ParseDecimal(text, &value->decimal);
      break;
    }
    case DS_TYPE_BINARY:
    case DS_TYPE_VARBINARY:
    case DS_TYPE_LONGVARBINARY:
      value->kind = DSValue::Bytes;
      return ReadLong(stmt, column, SQL_C_BINARY, value);
    default:
      value->kind = DSValue::Text;
      return ReadLong(stmt, column, SQL_C_CHAR, value);
  }
  if (rc == SQL_NO_DATA) return true;
  if (!SQL_SUCCEEDED(rc)) return false;
  // The kind was set before the driver reported a null, so the whole value is put back to its
  // default.
  if (indicator == SQL_NULL_DATA) *value = DSValue();
  return true;
}

// Reaching the end counts as success: the answer is true with atEnd set and row emptied. False
// means that the driver failed, so callers must look at both.
bool Fetch(DSRecordset* r, DSDiagnostic* d) {
  SQLRETURN rc = SQLFetch(r->stmt);
  if (rc == SQL_NO_DATA) {
    r->atEnd = true;
    r->row.clear();
    return true;
  }
  if (!SQL_SUCCEEDED(rc)) {
    Diagnose(SQL_HANDLE_STMT, r->stmt, d);
    return false;
  }
  r->atEnd = false;
  r->row.resize(r->columns.size());
  // Columns are read in ascending order, which many drivers demand of SQLGetData; ODBC numbers
  // them from 1.
  for (size_t i = 0; i < r->columns.size(); ++i)
    if (!ReadValue(r->stmt, static_cast<SQLUSMALLINT>(i + 1), r->columns[i].type, &r->row[i])) {
      Diagnose(SQL_HANDLE_STMT, r->stmt, d);
      return false;
    }
  return true;
}

bool Execute(DSRecordset* r, DSDiagnostic* d) {
  // Closes the open cursor but keeps the statement handle. Running the query with a cursor still
  // open would be refused as an invalid cursor state.
  SQLFreeStmt(r->stmt, SQL_CLOSE);
  if (!SQL_SUCCEEDED(SQLExecDirect(r->stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(r->query.c_str())),
                                   static_cast<SQLINTEGER>(r->query.size())))) {
    Diagnose(SQL_HANDLE_STMT, r->stmt, d);
    return false;
  }
  return Fetch(r, d);
}

// Frees the statement on every way out of a function. Whoever wants to keep the handle sets stmt
// to null here first, as DSOpenRecordset does.
struct StatementOwner {
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  ~StatementOwner() {
    if (stmt) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
};

// The text of column `column` of every row of a catalogue statement.
bool CatalogueTexts(SQLHSTMT stmt, std::initializer_list<SQLUSMALLINT> columns,
                    std::vector<std::vector<std::string>>* rows, DSDiagnostic* d) {
  for (;;) {
    SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) return true;
    if (!SQL_SUCCEEDED(rc)) {
      Diagnose(SQL_HANDLE_STMT, stmt, d);
      return false;
    }
    std::vector<std::string> row;
    // The column numbers should be listed in ascending order, for the same reason as in Fetch. A
    // null field arrives as an empty string.
    for (SQLUSMALLINT column : columns) {
      DSValue value;
      if (!ReadLong(stmt, column, SQL_C_CHAR, &value)) {
        Diagnose(SQL_HANDLE_STMT, stmt, d);
        return false;
      }
      row.push_back(value.bytes);
    }
    rows->push_back(row);
  }
}

bool NewStatement(DSConnection* c, StatementOwner* owner, DSDiagnostic* d) {
  if (!c || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, c->dbc, &owner->stmt))) {
    if (c) Diagnose(SQL_HANDLE_DBC, c->dbc, d);
    // Without a connection there is no handle to ask for a reason, and a driver may give none, so
    // both cases get a general message.
    if (!c || !d || !d->present) Fail(d, "no statement could be made on the connection");
    // Keeps the owner from freeing a handle that was not made.
    owner->stmt = SQL_NULL_HSTMT;
    return false;
  }
  return true;
}

}  // namespace

DSConnection* DSConnect(const std::string& connectionString, DSDiagnostic* d, bool readOnly) {
  auto c = std::make_unique<DSConnection>();
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &c->env))) {
    c->env = SQL_NULL_HENV;
    Fail(d, "the ODBC driver manager could not be started");
    return nullptr;
  }
  // The version has to be declared before a connection handle is allocated, or the driver manager
  // rejects that call.
  SQLSetEnvAttr(c->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, c->env, &c->dbc))) {
    c->dbc = SQL_NULL_HDBC;
    Diagnose(SQL_HANDLE_ENV, c->env, d);
    // DSDisconnect frees the handles that exist so far and the struct, so the smart pointer must
    // let go of it first.
    DSDisconnect(c.release());
    return nullptr;
  }
  // A driver that honours the hint refuses every write.
  SQLSetConnectAttr(c->dbc, SQL_ATTR_ACCESS_MODE,
                    reinterpret_cast<SQLPOINTER>(readOnly ? SQL_MODE_READ_ONLY : SQL_MODE_READ_WRITE), 0);
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  // SQL_DRIVER_NOPROMPT rules out a login dialog, so the connection string has to be complete.
  SQLRETURN rc = SQLDriverConnect(
      c->dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
      static_cast<SQLSMALLINT>(connectionString.size()), out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
  // The completed string the driver hands back may hold the password.
  std::memset(out, 0, sizeof out);
  if (!SQL_SUCCEEDED(rc)) {
    Diagnose(SQL_HANDLE_DBC, c->dbc, d);
    if (d && !d->present) Fail(d, "the data source could not be connected");
    DSDisconnect(c.release());
    return nullptr;
  }
  c->connected = true;
  return c.release();
}

void DSDisconnect(DSConnection* c) {
  if (!c) return;
  // ODBC wants the reverse of the opening order: disconnect, then free the connection, then the
  // environment. The flag skips the first step for a connection that was not established.
  if (c->connected) SQLDisconnect(c->dbc);
  if (c->dbc) SQLFreeHandle(SQL_HANDLE_DBC, c->dbc);
  if (c->env) SQLFreeHandle(SQL_HANDLE_ENV, c->env);
  delete c;
}

// Answers an empty string without a connection or when the driver does not tell.
std::string DSDriverName(DSConnection* c) {
  SQLCHAR name[256] = {};
  SQLSMALLINT length = 0;
  if (!c || !SQL_SUCCEEDED(SQLGetInfo(c->dbc, SQL_DRIVER_NAME, name, sizeof name, &length))) return "";
  return reinterpret_cast<char*>(name);
}

bool DSListTables(DSConnection* c, std::vector<DSTable>* tables, DSDiagnostic* d) {
  StatementOwner s;
  if (!NewStatement(c, &s, d)) return false;
  // Null for catalogue, schema, name and type sets no filter.
  if (!SQL_SUCCEEDED(SQLTables(s.stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0))) {
    Diagnose(SQL_HANDLE_STMT, s.stmt, d);
    return false;
  }
  std::vector<std::vector<std::string>> rows;
  // Columns 3 and 4 of the SQLTables result are the table name and the table type. The caller's
  // list is cleared after this succeeded, so a failure leaves it as it was.
  if (!CatalogueTexts(s.stmt, {3, 4}, &rows, d)) return false;
  tables->clear();
  for (auto& row : rows) tables->push_back({row[0], row[1]});
  return true;
}

bool DSListColumnNames(DSConnection* c, std::vector<std::string>* names, DSDiagnostic* d) {
  StatementOwner s;
  if (!NewStatement(c, &s, d)) return false;
  if (!SQL_SUCCEEDED(SQLColumns(s.stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0))) {
    Diagnose(SQL_HANDLE_STMT, s.stmt, d);
    return false;
  }
  std::vector<std::vector<std::string>> rows;
  // Column 4 of the SQLColumns result is the column name. No table is given, so a name that occurs
  // in two tables is listed twice.
  if (!CatalogueTexts(s.stmt, {4}, &rows, d)) return false;
  names->clear();
  for (auto& row : rows) names->push_back(row[0]);
  return true;
}

std::string DSQuoteIdentifier(DSConnection* c, const std::string& name) {
  SQLCHAR quote[8] = {};
  SQLSMALLINT length = 0;
  char q = '"';
  // A driver without quoting answers a blank; then, as after a failed query or a longer quote
  // string, the double quote is used.
  if (c && SQL_SUCCEEDED(SQLGetInfo(c->dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length)) && length == 1 &&
      quote[0] != ' ')
    q = static_cast<char>(quote[0]);
  std::string quoted(1, q);
  for (char ch : name) {
    quoted += ch;
    // A quote character inside the name is doubled, so a"b becomes "a""b" and does not end the
    // identifier early.
    if (ch == q) quoted += q;
  }
  quoted += q;
  return quoted;
}

DSRecordset* DSOpenRecordset(DSConnection* c, const std::string& query, DSDiagnostic* d) {
  StatementOwner s;
  if (!NewStatement(c, &s, d)) return nullptr;
  auto r = std::make_unique<DSRecordset>();
  r->connection = c;
  r->query = query;
  // Both hold the handle for now, but s alone frees it if a later step returns early.
  r->stmt = s.stmt;
  if (!SQL_SUCCEEDED(SQLExecDirect(r->stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(query.c_str())),
                                   static_cast<SQLINTEGER>(query.size())))) {
    Diagnose(SQL_HANDLE_STMT, r->stmt, d);
    return nullptr;
  }
  SQLSMALLINT count = 0;
  SQLNumResultCols(r->stmt, &count);
  for (SQLSMALLINT i = 1; i <= count; ++i) {
    SQLCHAR name[256] = {};
    SQLSMALLINT nameLength = 0, sqlType = 0, decimals = 0, nullable = 0;
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(r->stmt, static_cast<SQLUSMALLINT>(i), name, sizeof name, &nameLength, &sqlType,
                                      &size, &decimals, &nullable))) {
      Diagnose(SQL_HANDLE_STMT, r->stmt, d);
      return nullptr;
    }
    // The attribute call is not checked, so a driver that does not answer leaves the column
    // signed.
    SQLLEN isUnsigned = SQL_FALSE;
    SQLColAttribute(r->stmt, static_cast<SQLUSMALLINT>(i), SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
    r->columns.push_back(
        {reinterpret_cast<char*>(name), AdoType(sqlType, isUnsigned == SQL_TRUE), static_cast<int64_t>(size)});
  }
  if (!Fetch(r.get(), d)) return nullptr;
  // From here the recordset owns the statement; without this line s would free it on return.
  s.stmt = SQL_NULL_HSTMT;
  return r.release();
}

// Binds the parameters to the statement's question marks in order and runs it once. The row count
// is optional and is written after success.
bool DSExecute(DSConnection* c, const std::string& statement, const std::vector<DSParameter>& parameters, int64_t* rows,
               DSDiagnostic* d) {
  StatementOwner s;
  if (!NewStatement(c, &s, d)) return false;
  if (!SQL_SUCCEEDED(SQLPrepare(s.stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement.c_str())),
                                static_cast<SQLINTEGER>(statement.size())))) {
    Diagnose(SQL_HANDLE_STMT, s.stmt, d);
    return false;
  }
  // The bound buffers must stay where they are until the statement ran.
  std::vector<SQLLEN> lengths(parameters.size());
  std::vector<SQL_TIMESTAMP_STRUCT> timestamps(parameters.size());
  std::vector<SQL_DATE_STRUCT> dates(parameters.size());
  for (size_t i = 0; i < parameters.size(); ++i) {
    const DSParameter& p = parameters[i];
    const auto number = static_cast<SQLUSMALLINT>(i + 1);
    // These defaults serve the null parameter, for which just the length marker matters.
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
    SQLULEN size = 1;
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
    switch (p.kind) {
      case DSParameter::Null:
        lengths[i] = SQL_NULL_DATA;
        break;
      case DSParameter::Integer:
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        size = 19;
        // The driver gets the address of the caller's own value and reads it when the statement
        // runs, so the parameters must not change in between.
        data = const_cast<int64_t*>(&p.integer);
        break;
      case DSParameter::Real:
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        size = 15;
        data = const_cast<double*>(&p.real);
        break;
      case DSParameter::Text:
      case DSParameter::Bytes: {
        const bool text = p.kind == DSParameter::Text;
        cType = text ? SQL_C_CHAR : SQL_C_BINARY;
        // Values above 4000 bytes are declared as the long types; one of exactly 4000 still goes
        // as VARCHAR or VARBINARY.
        sqlType =
            p.bytes.size() > 4000 ? (text ? SQL_LONGVARCHAR : SQL_LONGVARBINARY) : (text ? SQL_VARCHAR : SQL_VARBINARY);
        // An empty value keeps a column size of 1, while its length of 0 tells the driver that it
        // holds nothing.
        size = p.bytes.empty() ? 1 : p.bytes.size();
        data = const_cast<char*>(p.bytes.data());
        bufferLength = static_cast<SQLLEN>(p.bytes.size());
        lengths[i] = static_cast<SQLLEN>(p.bytes.size());
        break;
      }
      case DSParameter::Date: {
        // The time is rounded before it is dropped, so 1.999999 is bound as day 2.
        const SQL_TIMESTAMP_STRUCT ts = Timestamp(p.real);
        dates[i] = {ts.year, ts.month, ts.day};
        cType = SQL_C_TYPE_DATE;
        sqlType = SQL_TYPE_DATE;
        size = 10;
        data = &dates[i];
        break;
      }
      case DSParameter::Timestamp:
        timestamps[i] = Timestamp(p.real);
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        // The 19 characters of "yyyy-mm-dd hh:mm:ss"; digits stays 0 because Timestamp keeps no
        // fraction.
        size = 19;
        data = &timestamps[i];
        break;
    }
    if (!SQL_SUCCEEDED(SQLBindParameter(s.stmt, number, SQL_PARAM_INPUT, cType, sqlType, size, digits, data,
                                        bufferLength, &lengths[i]))) {
      Diagnose(SQL_HANDLE_STMT, s.stmt, d);
      return false;
    }
  }
  SQLRETURN rc = SQLExecute(s.stmt);
  // A statement that changed no row answers "no data".
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    Diagnose(SQL_HANDLE_STMT, s.stmt, d);
    if (d && !d->present) Fail(d, "the statement failed");
    return false;
  }
  // Reports 0 when nothing changed or the driver gives no count.
  if (rows) {
    SQLLEN changed = 0;
    *rows = rc == SQL_NO_DATA || !SQL_SUCCEEDED(SQLRowCount(s.stmt, &changed)) ? 0 : changed;
  }
  return true;
}

// Accepts null. It has to run before DSDisconnect, which does not know of open recordsets.
void DSCloseRecordset(DSRecordset* r) {
  if (!r) return;
  if (r->stmt) SQLFreeHandle(SQL_HANDLE_STMT, r->stmt);
  delete r;
}

// Unlike its neighbours, this needs a recordset that is not null.
const std::vector<DSColumn>& DSColumns(const DSRecordset* r) { return r->columns; }

bool DSAtEnd(const DSRecordset* r) { return !r || r->atEnd; }

bool DSMoveNext(DSRecordset* r, DSDiagnostic* d) {
  if (!r) {
    Fail(d, "no recordset");
    return false;
  }
  // Moving on from the end is no error and stays at the end, so a loop must stop on DSAtEnd and
  // not on the answer.
  if (r->atEnd) return true;
  return Fetch(r, d);
}

bool DSMoveFirst(DSRecordset* r, int64_t rows, DSDiagnostic* d) {
  if (!r) {
    Fail(d, "no recordset");
    return false;
  }
  if (!Execute(r, d)) return false;
  // Execute has already fetched the first row, so rows is the number to skip: 3 lands on the
  // fourth. Running out of rows on the way still answers true.
  for (int64_t i = 0; i < rows && !r->atEnd; ++i)
    if (!Fetch(r, d)) return false;
  return true;
}

// The pointer leads into the current row, so the next move overwrites or removes the value; copy
// what must last. Null is returned at the end or for a column out of range.
const DSValue* DSGetValue(const DSRecordset* r, int column) {
  if (!r || r->atEnd || column < 0 || static_cast<size_t>(column) >= r->row.size()) return nullptr;
  return &r->row[static_cast<size_t>(column)];
}
