// The ADO plug-in's rules that need no open data source: how a data-set
// name becomes a connection, which tables are offered, how a column
// becomes a field and how values and geometry blobs are converted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/datasource/datasource.h"

struct GDBField;
struct GDBVertex;

// What an "ODBC:" data-set name gives.
struct ADOODBCName {
  std::string connection;  // holds the password: never traced or shown
  std::string handleName;  // the name as passed, without its p= item
  bool hasTable = false;
  std::string table;
  bool hasCondition = false;
  std::string condition;
};

enum { ADO_NAME_INVALID = 0, ADO_NAME_OK = 1, ADO_NAME_REFUSED = -1 };

// ADO_NAME_INVALID for a name that is none of the plug-in's (no handle,
// no report); ADO_NAME_REFUSED, with the reason, for a value that would
// change what the connection string says (';', '{', '}') or that is longer
// than a piece holds (63 characters): such a value is refused, not cut.
int ADOParseODBCName(const char* name, ADOODBCName* out, std::string* reason);

// 1 to offer a table of the source, 0 to skip it.
int ADOIsLayerTable(const char* sourceName, const char* tableName, const char* tableType);

// Where a layer's projection comes from: its lon/lat (or longitude/
// latitude) fields, its x/y (or morton) fields naming a VEMBL study area,
// and, whatever those say, the spatial driver's OBJ_LOC columns.
enum { ADO_PROJECTION_NONE, ADO_PROJECTION_GEOGRAPHIC, ADO_PROJECTION_STUDY_AREA };
int ADOProjectionRule(bool geographicFields, bool studyAreaFields, const char* sourceName, int spatialFlag);

// A user's condition must stay one read-only condition: no ';', "--" or
// "/*" outside quoted text and balanced quotes.
bool ADOConditionIsSafe(const std::string& condition);

// Field rules by ADO type code.
struct ADOFieldRule {
  int type = 0;       // GDB_FIELD_..., 0 for a column of no field type of its own
  int width = 0;      // String fields: their display width
  bool ring = false;  // the RING_STAR column, the field "RingStart"
  bool geometry = false;
};
ADOFieldRule ADOFieldRuleFor(const char* columnName, int adoType, int64_t actualSize);
bool ADOIsTextType(int adoType);

std::string ADOFormatDate(double oleDate);
// Puts a column's value into its field by the column's ADO type: a GUID
// as a placeholder text, a Null (and a type without a field type of its
// own) leaving the field as the empty record has it.
void ADOPutValue(int adoType, const DSValue& value, GDBField* field);
double ADODecimalAsDouble(const DSDecimal& decimal);
double ADOCurrencyAsDouble(int64_t tenThousandths);

// The ring starts of an OBJ_LOC blob's points by the plug-in's rule: a
// point equal to the first of its ring, and not the last point, closes
// the ring; the next point's index is a ring start.
std::vector<int32_t> ADORingStarts(const uint8_t* blob, size_t size);

// ---- writing rows -----------------------------------------------------------------

// A column's value in a statement: the SQL in its place ("?" or
// "polyline(?)") with the parameter bound there. A kept column is left as
// it is stored: out of an UPDATE's assignments, NULL in a new row, and
// out of the conditions that find a row.
struct ADOValue {
  bool keep = false;
  std::string sql = "?";
  DSParameter parameter;
  // A floating-point condition holds within this much (drivers hand out
  // fewer digits than they store); negative: exact.
  double tolerance = -1.0;
};

// How one column takes part in writing.
struct ADOColumnRole {
  int type = 0;                // ADO type code
  bool geometry = false;       // the OBJ_LOC column
  bool writeGeometry = false;  // the layer reads its geometry, so a shape carries it
  bool ring = false;           // the RING_STAR column, filled from the geometry on reading
};

// The polyline function's points: x, a blank and y of each point in
// millionths (truncated toward zero), the points separated by ", ".
std::string ADOPolylinePoints(const GDBVertex* vertices, int count);
std::string ADOPolylinePointsOfBlob(const uint8_t* blob, size_t size);

// An OLE Automation date of a date text "Y-M-D" or "Y-M-D H:M:S";
// false when the text is neither.
bool ADOParseDate(const char* text, double* oleDate, bool* hasTime);

// The new value of a column from a shape's field (`text` for the text
// and date fields, `integer` and `real` for the numbers).
ADOValue ADONewValue(const ADOColumnRole& role, const char* text, int64_t integer, double real,
                     const GDBVertex* vertices, int vertexCount);
// The value a row holds now, as the condition that finds the row.
ADOValue ADOCurrentValue(const ADOColumnRole& role, const DSValue& value);

struct ADOStatement {
  std::string text;
  std::vector<DSParameter> parameters;
};

// `table` and `names` are quoted identifiers. Update and delete give
// false when no condition could be made (they would reach every row), and
// update also when nothing is to be assigned.
ADOStatement ADOInsertStatement(const std::string& table, const std::vector<ADOValue>& values);
bool ADOUpdateStatement(const std::string& table, const std::vector<std::string>& names,
                        const std::vector<ADOValue>& values, const std::vector<ADOValue>& current, ADOStatement* out);
bool ADODeleteStatement(const std::string& table, const std::vector<std::string>& names,
                        const std::vector<ADOValue>& current, ADOStatement* out);
