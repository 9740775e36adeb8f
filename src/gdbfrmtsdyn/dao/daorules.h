// The DAO plug-in's rules that need no open data source: what a data-set
// name opens, the workbook and Paradox connection ladders, which tables
// become layers and under which names, column types, dates and new tables.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum DAOSourceKind { DAO_SOURCE_NONE, DAO_SOURCE_ODBC, DAO_SOURCE_ACCESS, DAO_SOURCE_EXCEL, DAO_SOURCE_PARADOX };

// The column types of the plug-in's layer records.
enum DAOType {
  DAO_BOOLEAN = 1,
  DAO_BYTE = 2,
  DAO_INTEGER = 3,
  DAO_LONG = 4,
  DAO_CURRENCY = 5,
  DAO_SINGLE = 6,
  DAO_DOUBLE = 7,
  DAO_DATE = 8,
  DAO_BINARY = 9,
  DAO_TEXT = 10,
  DAO_LONGBINARY = 11,
  DAO_MEMO = 12,
  DAO_GUID = 15
};

// Login values an "ODBC" name leaves out (the environment's, upper case).
struct DAOLogin {
  std::string user, password, database, dataSource;
};

struct DAOName {
  DAOSourceKind kind = DAO_SOURCE_NONE;
  int format = 0;
  std::string kindText;    // "odbc", or the extension as written
  std::string database;    // the file, or the directory of a Paradox table
  std::string handleName;  // never holds the password
  std::string connection;  // ODBC: holds the password, never traced or shown
  bool hasTable = false;   // ODBC: the T= value (or a bare word)
  std::string table;
};

enum { DAO_NAME_NONE = 0, DAO_NAME_OK = 1, DAO_NAME_WRONG_SYMBOL = -1, DAO_NAME_REFUSED = -2 };

// DAO_NAME_NONE for a name that is none of the plug-in's (no report);
// DAO_NAME_WRONG_SYMBOL for an ODBC word of an unknown key; DAO_NAME_REFUSED,
// with the reason, for a login value that would change what the connection
// says (';', '{', '}') or that does not fit its piece (63 characters).
int DAOParseName(const char* path, const char* currentDirectory, const DAOLogin& defaults, DAOName* out,
                 std::string* reason);

// The connection attempts of a workbook, in order: the version text and
// the name spelled for it ("" for a spelling the name cannot take).
struct DAOAttempt {
  std::string connect;
  std::string name;
};
std::vector<DAOAttempt> DAOExcelAttempts(const std::string& name);
std::vector<DAOAttempt> DAOParadoxAttempts(const std::string& directory);
// The index of the first attempt that `open` accepts, -1 when none does.
int DAOFirstOpened(const std::vector<DAOAttempt>& attempts, const std::function<bool(const DAOAttempt&)>& open);

// Table attributes as the catalogue's kind gives them: 0 for a table,
// a system value for a system table, -1 for a kind that is no table (views
// are queries, not tables).
int64_t DAOTableAttributes(const std::string& catalogueKind);
// Whether a table becomes a layer; `sheets` are the workbook's table names.
bool DAOIsLayerTable(const std::string& name, int64_t attributes, bool excel, const std::vector<std::string>& sheets);
// A layer's name: a workbook sheet without its '$' and quotes, an ODBC
// table without its owner.
std::string DAOLayerName(const std::string& table, DAOSourceKind kind, bool odbcTable);
std::string DAOWithoutOwner(const std::string& table);

// A source column's type (DS_TYPE_...) as the plug-in's column type; 0 for
// a type it gives no field type.
int DAOTypeOfColumn(int sourceType);
struct DAOFieldRule {
  int type = 0;  // GDB_FIELD_..., 0 for none
  int width = 0;
};
DAOFieldRule DAOFieldRuleFor(int daoType, int64_t size);
// The display width of a long text column from values of its first rows.
int DAOTextDisplayWidth(const std::vector<std::string>& values);

std::string DAOFormatDate(double oleDate);

// ---- new tables --------------------------------------------------------------------

// Whether Create takes a path: it names a kind of data set the plug-in knows.
bool DAOCreateNameKnown(const char* path);
// The report for a table name a new table cannot take, "" when it can.
std::string DAOTableNameProblem(const std::string& name, const std::string& kindText);
// The column of a new table for a field: its type (0: no column), size and
// SQL type.
struct DAOColumnSpec {
  int type = 0;
  int size = -1;
  std::string sql;
};
DAOColumnSpec DAOColumnFor(int fieldType, int width, const std::string& kindText);
std::string DAOFieldNameFor(const std::string& name, const std::string& kindText);
// A text as written: an empty text as one blank, a longer one cut to the width.
std::string DAOTextToWrite(const char* text, int width, const std::string& kindText);
